#pragma once
// Walks over the editor's control tree and hides the overlay panes that must
// not cover a drag. Main thread only.

#include <cstdint>
#include <functional>

class KT_ViewControl;
class KT_ViewMan;
class KT_View_Pane;
namespace KT_Menu {
class Menu;
}

/** Calls the visitor for the control, then depth first for its subtree, then for its following siblings and
    theirs; a null start visits nothing. The visitor must not change the tree. [main] */
void visitViewControls(KT_ViewControl* start, const std::function<void(KT_ViewControl*)>& visitor);

/** For "PresetBrowserOVL" (flag 1), "TagPane" (flag 2) and "GeneralLinkOVL" (flag 0) under the root: while
    shown is true a visible one is hidden and its flag set; when shown is false a hidden one whose flag is set
    is shown again and its flag cleared. memory is the caller's own three flags. [main] */
void hideOverlayPanes(uint8_t memory[3], bool shown, KT_ViewMan* viewMan);

/** The "Attach Pane" submenu of the control's UI-editor menu: every other pane of its host with two layers
    or more, current ticked; a choice goes to choose and the control is redrawn. [main] */
void addAttachPaneActions(KT_ViewControl* control, KT_Menu::Menu* menu,
    const std::function<void(KT_View_Pane*)>& choose, KT_View_Pane* current);
