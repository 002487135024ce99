/*
 * Walks control trees by recursion, and finds three panes by name under the root to hide them or
 * bring them back, recording what it hid in flags that the caller holds between the two calls.
 */
#include "KT_ViewControlVisit.h"

#include "KT_ViewControl.h"
#include "KT_ViewMan.h"

void visitViewControls(KT_ViewControl* start, const std::function<void(KT_ViewControl*)>& visitor)
{
    for (KT_ViewControl* c = start; c; c = c->nextControl()) {
        visitor(c);
        visitViewControls(c->firstChildControl(), visitor);
    }
}

void hideOverlayPanes(uint8_t memory[3], bool shown, KT_ViewMan* viewMan)
{
    KT_ViewControl* root = viewMan ? viewMan->getRootControl() : nullptr;
    if (!root || !memory)
        return;
    static constexpr struct {
        const char* name;
        int flag;
    } kOverlays[] = { { "PresetBrowserOVL", 1 }, { "TagPane", 2 }, { "GeneralLinkOVL", 0 } };
    for (const auto& overlay : kOverlays) {
        auto* control = dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, overlay.name));
        if (!control)
            continue;
        // A second call with shown true finds the pane hidden and leaves its flag set. A pane that
        // was hidden beforehand gets no flag here, so it isn't brought back later.
        if (shown && control->isVisible(false)) {
            control->setVisible(false, -1, false);
            memory[overlay.flag] = 1;
        } else if (!shown && !control->isVisible(false) && memory[overlay.flag]) {
            control->setVisible(true, -1, false);
            memory[overlay.flag] = 0;
        }
    }
}
