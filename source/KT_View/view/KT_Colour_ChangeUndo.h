#pragma once
// The undo record of a colour edit (values, name, edit state): a snapshot of the
// colour when the record is made and another when it is finished. The colour
// view's commands and the edit mode's channel sliders hand these to the view
// manager's history. Main thread only.

#include "KT_Colour.h"
#include "KT_UndoObject.h"

class KT_Colour_ChangeUndo : public KT_UndoObject {
public:
    /** Snapshots the target now; the target is not owned and must outlive the record. [main] */
    KT_Colour_ChangeUndo(KT_Colour* target, const char* name);

    /** Snapshots the target again; whether red, green, blue, alpha, name, mutable or editable changed
        (location, hue, saturation, value or the element flag alone are no change). [main] */
    bool finish() override;
    /** Restores the snapshot taken at construction and tells everyone (message 57). [main] */
    void undo() override;
    /** Restores the snapshot taken at finish and tells everyone (message 57). [main] */
    void redo() override;

    KT_Colour* getTarget() const { return mTarget; }

private:
    static void snapshot(const KT_Colour& from, KT_Colour& into);
    void restore(const KT_Colour& from);

    KT_Colour* mTarget;
    KT_Colour mBefore;
    KT_Colour mAfter;
};
