// Menu models shown through the flat menu table: each action becomes an item
// that carries it, so the same pop-up (a window's, or the headless chooser)
// serves both kinds of menu.

#include "KT_Menu.h"
#include "KT_ViewMan.h"

namespace {

void addEntries(KT_ViewMan& viewMan, int menuNumber, const KT_Menu::Menu& menu)
{
    for (const KT_Menu::Menu::Entry& entry : menu.getEntries()) {
        if (entry.subMenu) {
            const int sub = viewMan.addSubMenu(menuNumber, entry.subMenu->getTitle().c_str(), 0, true);
            addEntries(viewMan, sub, *entry.subMenu);
        } else if (KT_Menu::Action* action = entry.action.get()) {
            int flags = KT_ViewMan::kFlagMenuAction | KT_ViewMan::kFlagCopyText;
            if (action->isCheckable())
                flags |= KT_ViewMan::kFlagCheckable | (action->isChecked() ? KT_ViewMan::kFlagChecked : 0);
            if (!action->isEnabled())
                flags |= KT_ViewMan::kFlagDisabled;
            viewMan.addMenuItem(menuNumber, 0, action->getText().c_str(), action->getIcon(), flags, action);
        } else {
            viewMan.addMenuItem(menuNumber, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        }
    }
}

} // namespace

int KT_ViewMan::showMenu(std::unique_ptr<KT_Menu::Menu> menu, int)
{
    if (!menu)
        return 0;
    // Held here while it is up (an action may show another menu), then kept for callers to look at.
    std::unique_ptr<KT_Menu::Menu> shown = std::move(menu);
    addEntries(*this, 0, *shown);
    const bool outer = mShowingMenuModel;
    mShowingMenuModel = true;
    const int result = popUpMenu();
    mShowingMenuModel = outer;
    mShownMenu = std::move(shown);
    return result;
}

int KT_ViewMan::showMenuAt(vec2 point, int modifiers, std::unique_ptr<KT_Menu::Menu> menu)
{
    beginMenu(nullptr, point, 0);
    return showMenu(std::move(menu), modifiers);
}
