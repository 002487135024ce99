#include "KT_HiddenEditors.h"

#include "KT_ViewMan.h"

#include <map>

namespace KT_HiddenEditors {

namespace {

// The hidden editors, each with whether it was open (asked over) when hidden.
std::map<const KT_ViewMan*, bool>& hidden()
{
    static std::map<const KT_ViewMan*, bool> instance;
    return instance;
}

} // namespace

void setHidden(KT_ViewMan& viewMan, bool hide)
{
    auto& editors = hidden();
    const auto found = editors.find(&viewMan);
    if (hide) {
        if (found != editors.end())
            return;
        const bool wasOpen = viewMan.isEditorOpen();
        viewMan.editorClosed();
        editors.emplace(&viewMan, wasOpen);
        return;
    }
    if (found == editors.end())
        return;
    const bool wasOpen = found->second;
    editors.erase(found);
    // A view that went while hidden has no dialog view: it stays closed.
    if (wasOpen && viewMan.getDialogView())
        viewMan.editorOpened();
}

bool isHidden(const KT_ViewMan* viewMan) { return hidden().count(viewMan) != 0; }

void forget(const KT_ViewMan* viewMan) { hidden().erase(viewMan); }

} // namespace KT_HiddenEditors
