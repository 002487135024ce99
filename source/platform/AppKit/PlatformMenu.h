#pragma once
// Pop-up menus (NSMenu, NSMenuItem) as a tree the editor builds from its flat
// menu table, and the Option-key rule of an open menu: entries marked
// Option-only show while Option is held, entries marked Option-hidden hide.
// Showing a menu on screen is the native-UI port's job. Main thread only.

#include "PlatformImage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Menu;

class MenuItem {
public:
    /** A separator item (separatorItem). */
    static std::shared_ptr<MenuItem> separator();
    explicit MenuItem(std::string title) : mTitle(std::move(title)) {}

    const std::string& title() const { return mTitle; }
    bool isSeparator() const { return mSeparator; }
    int tag = 0;
    bool enabled = true;
    bool hidden = false;
    /** Check mark. */
    bool on = false;
    std::shared_ptr<const Image> image;
    std::shared_ptr<Menu> submenu;

private:
    std::string mTitle;
    bool mSeparator = false;
};

class Menu {
public:
    explicit Menu(std::string title) : mTitle(std::move(title)) {}
    const std::string& title() const { return mTitle; }
    bool autoenablesItems = true;
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return mItems; }
    void insertItem(std::shared_ptr<MenuItem> item, size_t index);
    void addItem(std::shared_ptr<MenuItem> item) { insertItem(std::move(item), mItems.size()); }
    void removeItemAt(size_t index);
    /** The item with the tag in this menu (itemWithTag:); null when none. */
    MenuItem* itemWithTag(int tag) const;
    /** The item with the tag here, else depth-first in the submenus of the items in item order. */
    MenuItem* findItemWithTag(int tag) const;
    /** Counts layouts: removing and adding the last item again makes an open menu lay itself out anew. */
    int layoutCount() const { return mLayouts; }

private:
    std::string mTitle;
    std::vector<std::shared_ptr<MenuItem>> mItems;
    int mLayouts = 0;
};

/** One entry of the editor's flat menu table as the menu builder reads it. */
struct MenuTableEntry {
    /** Null: the entry has no text (shown as "<nullptr>"). */
    const char* text = nullptr;
    uint32_t flags = 0;
    int id = 0;
    std::shared_ptr<const Image> icon;
};

/** Flag bits of table entries. */
enum MenuFlag : uint32_t {
    kMenuNumberMask = 0xFF, // the menu the entry belongs to (0 the root)
    kMenuOpensSubmenu = 1u << 16, // the submenu's number is the entry's id
    kMenuChecked = 1u << 18,
    kMenuSeparator = 1u << 19,
    kMenuDisabled = 1u << 22,
    kMenuOptionOnly = 1u << 23,
    kMenuHiddenWithOption = 1u << 24,
};

/** The menus built from a table: the root and the item to place under the pointer. */
struct BuiltMenu {
    std::shared_ptr<Menu> root;
    MenuItem* itemToPlace = nullptr;
};

/** Builds the menus from table entries 1 to count (entry 0 is not shown): each goes into the menu its flags
    number, in order, tag = its index; separators; "<nullptr>" for a missing text; disabled, Option-only
    (starts hidden) and checked entries; an entry that opens a submenu makes the menu of its id. Entries of
    menus that no entry opened go to the root. `selected` names the entry to place under the pointer (0:
    none). All menus are titled "y-zo Menu" without automatic enabling. [main] */
BuiltMenu buildMenuFromTable(const std::vector<MenuTableEntry>& table, int selected);

/** The Option key while a menu is open: when it differs from the state applied last, Option-only entries show
    exactly while it is down, Option-hidden ones hide; the root's last item is removed and added again.
    Whether anything was applied. [main] */
class MenuOptionTracker {
public:
    bool update(Menu& root, const std::vector<MenuTableEntry>& table, bool optionDown);
    bool optionPressed() const { return mOptionPressed; }

private:
    bool mOptionPressed = false;
};

class RunLoopObserver;

/** The delegate of an open pop-up menu: applies the Option key when the menu opens and again before each
    wait of the current run loop (an observer in the common modes, so it runs while the menu tracks), until
    the menu closes. */
class MenuDelegate {
public:
    /** The table the menu was built from and how to read the Option key (NSEvent's modifier flags). */
    MenuDelegate(std::vector<MenuTableEntry> table, std::function<bool()> optionDown);
    ~MenuDelegate();
    MenuDelegate(const MenuDelegate&) = delete;
    MenuDelegate& operator=(const MenuDelegate&) = delete;

    /** Keeps the menu, applies the key and adds the observer (once). [main] */
    void menuWillOpen(std::shared_ptr<Menu> menu);
    void updateMenu();
    /** Removes the observer. [main] */
    void menuDidClose();
    const std::shared_ptr<Menu>& menu() const { return mMenu; }
    bool isObserving() const { return mObserver != nullptr; }

private:
    std::vector<MenuTableEntry> mTable;
    std::function<bool()> mOptionDown;
    std::shared_ptr<Menu> mMenu;
    MenuOptionTracker mTracker;
    std::unique_ptr<RunLoopObserver> mObserver;
};

} // namespace platform
