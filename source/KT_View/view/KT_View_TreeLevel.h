#pragma once
// A view that lists one level of the control tree at a time (the skin
// editor's tree graph). The view manager finds it by the name "*i*TreeView"
// and, when an edit-mode click selects a control, opens the level of that
// control's parent, so the list follows the selection. Main thread only.

class KT_ViewControl;

class KT_View_TreeLevel {
public:
    virtual ~KT_View_TreeLevel() = default;
    /** Lists the direct children of the control (not owned; null: the root). */
    virtual void setOpenLevel(KT_ViewControl* level) = 0;
    virtual KT_ViewControl* getOpenLevel() const = 0;
};
