#pragma once
// The tree graph ("TreeGraph"): one level of the skin's own control tree at a
// time, a row per child control that is visible at run time, with an eye that
// hides it in the editor, its type's icon, a thumbnail of where it sits in its
// parent, its name with its parameter's name or label, and its child count.
// Painting across rows hides, shows, selects (through the view manager) or
// deselects; a drag reorders siblings. Named "*i*TreeView" it follows the
// editor's clicks. It owns nothing. Main thread only.

#include "KT_View_RowList.h"
#include "KT_View_TreeLevel.h"

class KT_View_TreeGraph : public KT_View_RowList, public KT_View_TreeLevel {
public:
    static constexpr const char* kTypeName = "TreeGraph";

    /** Binds the type's creator to its registry row (24 x 24). [main] */
    static void registerType();

    KT_View_TreeGraph(KT_ViewMan* viewMan, const KT_Rect* bounds);

    const char* getTypeName() const override { return kTypeName; }
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void draw(KT_Context* context) override;

    /** The listed control at the offset from the top of the rows (depth always 0); null past the list. */
    virtual KT_ViewControl* controlAtRow(int& depth, float y);

    void setOpenLevel(KT_ViewControl* level) override { openLevel = level; }
    /** The open level; the view manager's root view when none is open. */
    KT_ViewControl* getOpenLevel() const override;
    KT_ViewControl* getDraggedControl() const { return dragged; }

    KT_ViewControl* openLevel = nullptr;
    KT_ViewControl* dragged = nullptr;

protected:
    void lookUpTop() override;

private:
    void endGesture();
    void drawThumbnail(KT_Context* context, KT_ViewControl* control, KT_Rect& rect);
    void drawTexts(KT_Context* context, KT_ViewControl* control, KT_Rect& rect);
};
