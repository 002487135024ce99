#pragma once
// The editor's menu model: a tree of menus, actions (with an optional
// alternate shown while Option is held) and separators built in memory with
// callbacks, sorted and merged before it is shown. Showing builds the tree into
// the view manager's flat menu table (KT_ViewMan::showMenu), giving every action
// the id (counter * 65536) + (tag & 0xFFFF) with one counter for the whole tree;
// the choice comes back as that id through perform. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KT_Graphic;
class KT_ViewMan;

namespace KT_Menu {

class Action;
class Menu;

/** One entry of a menu: a text and an optional icon. */
class Item {
public:
    virtual ~Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    /** Runs the entry with that id; whether one handled it. [main] */
    virtual bool perform(int id) = 0;
    /** The entry with that id in this entry or below it; null when none. [main] */
    virtual Item* findItem(int id) = 0;
    /** Writes the entry into the view manager's menu table under the menu number. [main] */
    virtual void build(KT_ViewMan* viewMan, int menuNumber, int tag, int* counter) = 0;
    /** Orders the entries below this one; nothing for a plain entry. [main] */
    virtual void sort(bool recursive) { (void)recursive; }

    const std::string& getText() const { return mText; }
    KT_Graphic* getIcon() const { return mIcon; }
    void setIcon(KT_Graphic* icon) { mIcon = icon; }

protected:
    Item(std::string text, KT_Graphic* icon)
        : mText(std::move(text))
        , mIcon(icon)
    {
    }

    std::string mText;
    KT_Graphic* mIcon = nullptr;
};

class Action : public Item {
public:
    static constexpr int kCheckable = 0x20000;
    static constexpr int kChecked = 0x40000;
    static constexpr int kDisabled = 0x400000;
    static constexpr int kIsAlternate = 0x800000;
    static constexpr int kHasAlternate = 0x1000000;

    Action(std::string text, KT_Graphic* icon, std::function<void()> callback);
    ~Action() override;

    /** With its own id: a checkable action flips its check mark, the callback runs, true; else the
        alternate's answer (false without one). [main] */
    bool perform(int id) override;
    Item* findItem(int id) override;
    /** Takes the next id of the counter and adds the entry, then its alternate, to the menu. [main] */
    void build(KT_ViewMan* viewMan, int menuNumber, int tag, int* counter) override;

    void setEnabled(bool enabled);
    void setCheckable();
    /** Makes the action checkable, checked or not. [main] */
    void setChecked(bool checked);
    bool isEnabled() const { return (mFlags & kDisabled) == 0; }
    bool isCheckable() const { return (mFlags & kCheckable) != 0; }
    bool isChecked() const { return (mFlags & kChecked) != 0; }
    int getFlags() const { return mFlags; }
    /** The id the last build gave (0 before). */
    int getId() const { return mId; }
    Action* getAlternate() const { return mAlternate.get(); }
    /** Runs the action as if chosen (perform with its own id). [main] */
    void trigger() { perform(mId); }

private:
    friend class Menu;
    std::function<void()> mCallback;
    std::unique_ptr<Action> mAlternate;
    int mFlags = 0;
    int mId = 0;
};

class Separator : public Item {
public:
    Separator()
        : Item(std::string(), nullptr)
    {
    }
    bool perform(int) override { return false; }
    Item* findItem(int) override { return nullptr; }
    void build(KT_ViewMan* viewMan, int menuNumber, int tag, int* counter) override;
};

class Menu : public Item {
public:
    /** An untitled menu whose texts are not translated. [main] */
    explicit Menu(int tag = 0);
    /** An untitled menu whose entry texts are translated through the view manager. [main] */
    explicit Menu(KT_ViewMan* viewMan, int tag = 0);
    /** A titled menu; the title is translated unless raw or without a view manager. [main] */
    Menu(KT_ViewMan* viewMan, std::string title, bool raw, KT_Graphic* icon, int tag);
    /** Takes over the other menu's title, entries, callback, tag and view manager. [main] */
    Menu(Menu&& other) noexcept;
    ~Menu() override;

    void addSeparator();
    /** Appends an action and returns it (owned by the menu); the text is translated unless raw or without
        a view manager. [main] */
    Action* addAction(std::string text, bool raw, KT_Graphic* icon, std::function<void()> callback);
    Action* addAction(std::string text, bool raw, std::function<void()> callback);
    Action* addAction(std::string text, KT_Graphic* icon, std::function<void()> callback);
    Action* addAction(std::string text, std::function<void()> callback);
    /** Makes a new action (translated text) the main action's alternate, deleting a previous one; the main
        action is marked as having an alternate, the new one as being one. [main] */
    Action* addAlternateAction(Action* main, std::string text, std::function<void()> callback);
    /** Appends an empty titled submenu (tag 2) and returns it. [main] */
    Menu* addSubMenu(std::string title, bool raw, KT_Graphic* icon = nullptr);
    /** Moves a prepared menu into a new submenu appended here and returns it. [main] */
    Menu* addSubMenu(Menu&& menu);
    /** Mode 1: the other menu's entries follow this menu's; else they come first. The other menu is left
        empty. [main] */
    void mergeItems(Menu& other, int mode);
    int getNumItems() const { return static_cast<int>(mEntries.size()); }
    /** Called after every choice with whether an entry handled it. [main] */
    void setCallback(std::function<void(bool)> callback) { mCallback = std::move(callback); }
    /** Builds every entry into the given menu of the table, without an entry for this menu. [main] */
    void buildEntries(KT_ViewMan* viewMan, int menuNumber, int tag, int* counter);

    /** Offers the id to the entries in order until one takes it; the callback hears the answer. [main] */
    bool perform(int id) override;
    /** The first entry with that id, nested submenus searched depth first. [main] */
    Item* findItem(int id) override;
    /** Adds a submenu (copied title) to the parent menu and builds every entry into it. [main] */
    void build(KT_ViewMan* viewMan, int menuNumber, int tag, int* counter) override;
    /** Stable order by text ignoring ASCII case (separators as empty texts); recursive: the submenus
        sort themselves too. [main] */
    void sort(bool recursive) override;

    const std::string& getTitle() const { return mText; }
    const std::vector<std::unique_ptr<Item>>& getEntries() const { return mEntries; }
    int getTag() const { return mTag; }
    KT_ViewMan* getViewMan() const { return mViewMan; }
    /** The first action or submenu with that text, searched in this menu only; null when none. [main] */
    Action* findAction(const std::string& text) const;
    Menu* findSubMenu(const std::string& title) const;

private:
    std::string translated(std::string text, bool raw) const;

    std::vector<std::unique_ptr<Item>> mEntries;
    KT_ViewMan* mViewMan = nullptr;
    int mTag = 0;
    std::function<void(bool)> mCallback;
};

} // namespace KT_Menu
