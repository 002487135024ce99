#pragma once
// The least form of the editor's menu model: a menu built in memory with
// actions (text, check mark, enabled state, icon, callback), separators and
// submenus, sorted and merged before it is shown. A chosen action runs its
// callback. The view manager's menu presenter builds on this shape. Main
// thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KT_Graphic;
class KT_ViewMan;

namespace KT_Menu {

class Menu;

class Action {
public:
    Action(std::string text, std::function<void()> callback);
    /** Makes the action tickable, ticked or not. [main] */
    void setChecked(bool checked);
    bool isChecked() const { return mChecked; }
    bool isCheckable() const { return mCheckable; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }
    void setIcon(KT_Graphic* icon) { mIcon = icon; }
    KT_Graphic* getIcon() const { return mIcon; }
    const std::string& getText() const { return mText; }
    /** Runs the callback of a chosen action. [main] */
    void trigger();

private:
    std::string mText;
    std::function<void()> mCallback;
    KT_Graphic* mIcon = nullptr;
    bool mChecked = false;
    bool mCheckable = false;
    bool mEnabled = true;
};

class Menu {
public:
    /** One entry: an action, a submenu or a separator (neither). */
    struct Entry {
        std::unique_ptr<Action> action;
        std::unique_ptr<Menu> subMenu;
        bool isSeparator() const { return !action && !subMenu; }
        const std::string& text() const;
    };

    /** A menu of the view manager (texts translated unless raw; none without one). [main] */
    explicit Menu(KT_ViewMan* viewMan, std::string title = {});
    /** Appends an action and returns it (owned by the menu). [main] */
    Action* addAction(const char* text, bool raw, std::function<void()> callback);
    /** Appends an empty submenu and returns it. [main] */
    Menu* addSubMenu(const char* title, bool raw);
    /** Appends a prepared menu as a submenu. [main] */
    Menu* addSubMenu(std::unique_ptr<Menu> menu);
    void addSeparator();
    /** Orders the entries by text, ignoring ASCII case. [main] */
    void sort();
    /** Mode 1: moves the other menu's entries to the end of this one. [main] */
    void mergeItems(Menu& other, int mode);

    const std::string& getTitle() const { return mTitle; }
    const std::vector<Entry>& getEntries() const { return mEntries; }
    /** The first action or submenu with that text, searched in this menu only; null when none. */
    Action* findAction(const std::string& text) const;
    Menu* findSubMenu(const std::string& title) const;

private:
    std::string translated(const char* text, bool raw) const;

    KT_ViewMan* mViewMan = nullptr;
    std::string mTitle;
    std::vector<Entry> mEntries;
};

} // namespace KT_Menu
