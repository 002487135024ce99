/*
 * Turns a flat table into a tree of menus and keeps an open tree in step with the Option key. The
 * tag ties the two together: a built item carries its table index, and the tracker finds items
 * again by that index, so both need the same table. The delegate repeats the key check through a
 * run loop observer that lives from menuWillOpen to menuDidClose.
 */
#include "PlatformMenu.h"

#include "PlatformRunLoop.h"

#include <array>

namespace platform {

namespace {
constexpr const char* kMenuTitle = "y-zo Menu";
}

std::shared_ptr<MenuItem> MenuItem::separator()
{
    auto item = std::make_shared<MenuItem>(std::string());
    item->mSeparator = true;
    return item;
}

void Menu::insertItem(std::shared_ptr<MenuItem> item, size_t index)
{
    if (!item)
        return;
    // An index past the end appends: with 3 items, index 10 inserts at 3.
    mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(std::min(index, mItems.size())), std::move(item));
    ++mLayouts;
}

void Menu::removeItemAt(size_t index)
{
    if (index < mItems.size()) {
        mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(index));
        ++mLayouts;
    }
}

MenuItem* Menu::itemWithTag(int tag) const
{
    for (const std::shared_ptr<MenuItem>& item : mItems)
        if (item->tag == tag)
            return item.get();
    return nullptr;
}

MenuItem* Menu::findItemWithTag(int tag) const
{
    if (MenuItem* item = itemWithTag(tag))
        return item;
    for (const std::shared_ptr<MenuItem>& item : mItems)
        if (item->submenu)
            if (MenuItem* found = item->submenu->findItemWithTag(tag))
                return found;
    return nullptr;
}

BuiltMenu buildMenuFromTable(const std::vector<MenuTableEntry>& table, int selected)
{
    std::array<std::shared_ptr<Menu>, 256> menus;
    std::array<size_t, 256> counters {};
    BuiltMenu built;
    built.root = std::make_shared<Menu>(kMenuTitle);
    built.root->autoenablesItems = false;
    menus[0] = built.root;
    for (size_t i = 1; i < table.size(); ++i) {
        const MenuTableEntry& entry = table[i];
        const size_t number = entry.flags & kMenuNumberMask;
        // An entry of a menu no entry opened would be lost; it goes to the root instead.
        const size_t parentNumber = menus[number] ? number : 0;
        Menu& parent = *menus[parentNumber];
        std::shared_ptr<MenuItem> item;
        if (entry.flags & kMenuSeparator) {
            item = MenuItem::separator();
        } else {
            item = std::make_shared<MenuItem>(entry.text != nullptr ? entry.text : "<nullptr>");
            item->image = entry.icon;
        }
        item->tag = static_cast<int>(i);
        // The loop starts at 1, so a selected of 0 matches nothing. The pointer does not own the
        // item; it lasts only as long as the tree does.
        if (static_cast<int>(i) == selected)
            built.itemToPlace = item.get();
        // An entry sent to the root uses the root's counter and so lands after the entries already
        // there.
        parent.insertItem(item, counters[parentNumber]++);
        item->enabled = (entry.flags & kMenuDisabled) == 0;
        item->hidden = (entry.flags & kMenuOptionOnly) != 0;
        item->on = (entry.flags & kMenuChecked) != 0;
        // Id 0 would replace the root and 256 would run past the array, so such an entry stays a
        // plain item. With id 5, later entries whose low byte is 5 go into the new menu.
        if ((entry.flags & kMenuOpensSubmenu) && entry.id > 0 && entry.id < 256) {
            auto submenu = std::make_shared<Menu>(kMenuTitle);
            submenu->autoenablesItems = false;
            menus[static_cast<size_t>(entry.id)] = submenu;
            item->submenu = submenu;
        }
    }
    return built;
}

bool MenuOptionTracker::update(Menu& root, const std::vector<MenuTableEntry>& table, bool optionDown)
{
    // The state starts as not pressed, so a first call with the key up changes nothing and relies
    // on the builder having hidden the Option-only items.
    if (optionDown == mOptionPressed)
        return false;
    mOptionPressed = optionDown;
    for (size_t i = 0; i < table.size(); ++i) {
        const uint32_t flags = table[i].flags;
        if (!(flags & (kMenuOptionOnly | kMenuHiddenWithOption)))
            continue;
        MenuItem* item = root.findItemWithTag(static_cast<int>(i));
        if (item == nullptr)
            continue;
        // With both flags set, Option-only wins.
        item->hidden = (flags & kMenuOptionOnly) ? !optionDown : optionDown;
    }
    if (!root.items().empty()) {
        // This copy keeps the item alive while it is out of the menu. The removal and the
        // insertion each raise layoutCount.
        std::shared_ptr<MenuItem> last = root.items().back();
        root.removeItemAt(root.items().size() - 1);
        root.addItem(last);
    }
    return true;
}

MenuDelegate::MenuDelegate(std::vector<MenuTableEntry> table, std::function<bool()> optionDown)
    : mTable(std::move(table))
    , mOptionDown(std::move(optionDown))
{
}

MenuDelegate::~MenuDelegate()
{
    // The observer's callback captures this, so it has to go before the members it uses.
    menuDidClose();
}

void MenuDelegate::menuWillOpen(std::shared_ptr<Menu> menu)
{
    mMenu = std::move(menu);
    updateMenu();
    // Opening again without a close swaps the menu but keeps the one observer.
    if (!mObserver) {
        mObserver = std::make_unique<RunLoopObserver>([this] { updateMenu(); });
        RunLoop::current().addObserver(*mObserver, RunLoopMode::Common);
    }
}

void MenuDelegate::updateMenu()
{
    if (mMenu && mOptionDown)
        mTracker.update(*mMenu, mTable, mOptionDown());
}

void MenuDelegate::menuDidClose()
{
    if (mObserver) {
        mObserver->invalidate();
        mObserver.reset();
    }
}

} // namespace platform
