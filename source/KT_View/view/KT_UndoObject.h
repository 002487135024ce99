#pragma once
// Undo records: every undoable edit of the editor becomes a tree of them. A
// gesture group is one record (the head) with the further records of the same
// gesture as its children; the history is the chain of groups. A record is made
// before the change, finished (is there a change?) when the gesture ends, and
// undone and redone from the history. Main thread only.

#include "KT_GuiObject.h"

class KT_UndoObject : public KT_GuiObject {
public:
    /** A done record named after the step (cut to 31 characters), of no view manager. [main] */
    explicit KT_UndoObject(const char* name);

    /** Nothing (no record class captures anything here). [main] */
    virtual void prepare();
    /** Records the state after the change; whether anything changed. False here. [main] */
    virtual bool finish();
    /** Restores the state before the change; nothing here. [main] */
    virtual void undo();
    /** Restores the state after the change; nothing here. [main] */
    virtual void redo();

    /** prepare on this record and its grouped records; the rest of the chain too unless onlyThis. */
    void prepareAll(bool onlyThis);
    /** finish on the same walk, every record finished; whether any reported a change. */
    bool finishAll(bool onlyThis);
    /** undo head first, then the grouped records in the order added; the done flags are cleared. */
    void undoAll(bool onlyThis);
    /** redo on the same walk; the done flags are set. */
    void redoAll(bool onlyThis);
    /** Called on a chain's first record: the last done record before the first undone one; null. */
    KT_UndoObject* lastDone();
    /** The first record of the chain whose done flag is clear; null when none. */
    KT_UndoObject* firstUndone();
    bool isDone() const { return mDone; }

protected:
    bool mDone = true;
};
