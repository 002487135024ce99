// The view manager's flat menu table: begin, add entries and submenus, show a
// menu model, hand the choice on and end. The table holds 16,384 entries of 32
// bytes, entry 0 being the top menu; a full table overwrites its last entry.

#include "KT_ViewMan.h"
#include "KT_Console.h"

#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_Menu.h"
#include "KT_MenuTable.h"
#include "KT_ViewControl.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kOwnedTextSize = 64;

/** A tracked copy of at most 63 characters, terminated. */
const char* copyMenuText(const char* text)
{
    auto* copy = static_cast<char*>(KT_STD::trackedAlloc(kOwnedTextSize, 1, __FILE__, __LINE__));
    std::snprintf(copy, kOwnedTextSize, "%s", text ? text : "");
    return copy;
}

void freeOwnedText(KT_MenuItem& entry)
{
    if ((entry.flags & KT_ViewMan::kFlagCopyText) && entry.text)
        KT_STD::trackedFree(const_cast<char*>(entry.text), __FILE__, __LINE__);
    entry.text = nullptr;
    entry.flags = 0;
}

} // namespace

void KT_ViewMan::freeMenuTexts(bool log)
{
    if (!mMenuTable)
        return;
    for (int i = 0; i <= mMenuItemCount; ++i) {
        KT_MenuItem& entry = mMenuTable[size_t(i)];
        if (!(entry.flags & kFlagCopyText))
            continue;
        if (log)
            debugPrint("KT_ViewMan::endMenu() freeing %s", entry.text ? entry.text : "");
        freeOwnedText(entry);
    }
}

void KT_ViewMan::beginMenu(KT_ViewControl* owner, vec2 position, int menuId)
{
    if (!mMenuTable)
        mMenuTable = std::make_unique<KT_MenuItem[]>(kMenuTableSize);
    // A menu that was never ended must not leak its copies.
    freeMenuTexts(false);
    mMenuOpen = true;
    mMenuControl = owner;
    mMenuPoint = position;
    mMenuItemCount = 0;
    mSubMenuCount = 0;
    mMenuTable[0] = KT_MenuItem { "MainMenu", kFlagSubMenu, menuId, nullptr, nullptr };
    mLastMenuItemWasSeparator = true;
}

int KT_ViewMan::nextMenuIndex()
{
    if (!mMenuTable)
        mMenuTable = std::make_unique<KT_MenuItem[]>(kMenuTableSize);
    const int old = mMenuItemCount++;
    if (old >= kMaxMenuItems) {
        KT_STD::consolePrintf("WARNING: more than max MenuItems! (%d)\n", kMenuTableSize);
        KT_STD::consoleFlush();
        mMenuItemCount = kMaxMenuItems;
    }
    return mMenuItemCount;
}

int KT_ViewMan::addMenuItem(int menu, int id, const char* text, KT_Graphic* icon, int flags, void* data)
{
    const bool separator = (flags & kFlagSeparator) != 0;
    if (separator && mLastMenuItemWasSeparator)
        return 0;
    mLastMenuItemWasSeparator = separator;
    const int index = nextMenuIndex();
    KT_MenuItem& entry = mMenuTable[size_t(index)];
    // An overwritten last entry gives its copy back.
    freeOwnedText(entry);
    entry.text = (flags & kFlagCopyText) ? copyMenuText(text) : text;
    entry.flags = (flags & ~0xFFFF) | (menu & 0xFFFF);
    entry.id = id;
    entry.data = data;
    entry.icon = icon;
    return index;
}

int KT_ViewMan::addSubMenu(int parent, const char* title, KT_Graphic* icon, bool copyText)
{
    const int index = nextMenuIndex();
    const int old = mSubMenuCount++;
    if (old >= kMaxSubMenus) {
        KT_STD::consolePrintf("WARNING: more than max SubMenus!\n");
        KT_STD::consoleFlush();
        mSubMenuCount = kMaxSubMenus;
    }
    KT_MenuItem& entry = mMenuTable[size_t(index)];
    freeOwnedText(entry);
    entry.text = copyText ? copyMenuText(title) : title;
    entry.flags = (parent & 0xFFFF) | kFlagSubMenu | (copyText ? kFlagCopyText : 0);
    entry.id = mSubMenuCount;
    entry.data = nullptr;
    entry.icon = icon;
    return mSubMenuCount;
}

void KT_ViewMan::sortMenus()
{
    debugPrint("KT_ViewMan::sortMenus() is not yet ready to go (Cocoa menu Index bug)");
}

int KT_ViewMan::showMenu(KT_Menu::Menu&& menu, int n)
{
    int counter = 0;
    menu.buildEntries(this, 0, kModelMenuTag, &counter);
    // The entries live on the heap: the texts the table borrows stay where they are.
    mShownMenu = std::make_unique<KT_Menu::Menu>(std::move(menu));
    return popUpMenu(0, n);
}

int KT_ViewMan::showMenuAt(vec2 position, int n, KT_Menu::Menu&& menu)
{
    beginMenu(nullptr, position, 0);
    return showMenu(std::move(menu), n);
}

int KT_ViewMan::popUpMenu(int, int)
{
    // No window to show the menu in: nothing is chosen.
    endMenu();
    return 0;
}

bool KT_ViewMan::performMenu(KT_ViewControl* owner, vec2 position, int menuId, int index, const KT_MenuItem* entry)
{
    if (mShownMenu) {
        // A callback may show another menu: the model runs from here, not from the member it may replace.
        std::unique_ptr<KT_Menu::Menu> model = std::move(mShownMenu);
        const bool handled = model->perform(entry ? entry->id : menuId);
        if (!mShownMenu)
            mShownMenu = std::move(model);
        if (!owner || handled)
            return true;
    } else if (!owner) {
        return false;
    }
    if (entry && (entry->flags & kFlagAllSelected) && owner->isSelected()) {
        bool any = false;
        for (KT_ViewControl* c = mEditSelection; c; c = c->getNextSelected())
            any = c->handleMenuItem(position, menuId, index, entry) || any;
        if (any)
            return true;
    }
    return owner->handleMenuItem(position, menuId, index, entry);
}

void KT_ViewMan::endMenu()
{
    freeMenuTexts(true);
    mMenuOpen = false;
    mShownMenu.reset();
}

KT_MenuTable* KT_ViewMan::findMenuTable(const char* menuName)
{
    return KT_MenuTable::find(mPluginInfo.sub, menuName ? menuName : "");
}

std::span<const KT_MenuItem> KT_ViewMan::getMenuItems() const
{
    if (!mMenuTable)
        return {};
    return { mMenuTable.get() + 1, size_t(mMenuItemCount) };
}

const KT_MenuItem& KT_ViewMan::getMenuEntry(int index) const
{
    static const KT_MenuItem none;
    if (!mMenuTable)
        return none;
    return mMenuTable[size_t(index >= 0 && index < kMenuTableSize ? index : 0)];
}
