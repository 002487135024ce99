/*
 * Implements a menu tree in which each menu owns its entries and hands out plain pointers to them.
 * Building walks the tree depth first, gives every action an id from one shared counter and writes
 * the entries to the view manager's table. perform and findItem later search the tree for such an
 * id, so a build has to come before a choice can be matched. Sorting, merging and moving a menu
 * shift only the owning pointers, so pointers to its entries stay valid.
 */
#include "KT_Menu.h"

#include "KT_ViewMan.h"

#include <algorithm>
#include <strings.h>

namespace KT_Menu {

// Action -------------------------------------------------------------------------------------------

Action::Action(std::string text, KT_Graphic* icon, std::function<void()> callback)
    : Item(std::move(text), icon)
    , mCallback(std::move(callback))
{
}

Action::~Action()
{
    // Members are destroyed in reverse order of declaration, which would take the alternate first;
    // this releases the callback and what it captured before that.
    mCallback = nullptr;
    mAlternate.reset();
}

bool Action::perform(int id)
{
    if (id == mId) {
        // The mark flips before the callback runs, so isChecked called from there gives the new
        // state.
        if (mFlags & kCheckable)
            mFlags ^= kChecked;
        if (mCallback)
            mCallback();
        return true;
    }
    return mAlternate ? mAlternate->perform(id) : false;
}

Item* Action::findItem(int id)
{
    if (id == mId)
        return this;
    return mAlternate ? mAlternate->findItem(id) : nullptr;
}

void Action::build(KT_ViewMan* viewMan, int menuNumber, int tag, int* counter)
{
    // The counter fills the part above the low 16 bits and the tag is masked to stay below it.
    // Counter 3 with tag 2 gives 196610, and an alternate built next gets 4 * 65536 + 2 = 262146.
    mId = (*counter * 65536) + (tag & 0xFFFF);
    ++*counter;
    viewMan->addMenuItem(menuNumber, mId, mText.c_str(), mIcon, mFlags, nullptr);
    if (mAlternate)
        mAlternate->build(viewMan, menuNumber, tag, counter);
}

void Action::setEnabled(bool enabled)
{
    mFlags = enabled ? mFlags & ~kDisabled : mFlags | kDisabled;
}

void Action::setCheckable()
{
    // This also clears an existing check mark, so setChecked(true) belongs after it.
    mFlags = (mFlags | kCheckable) & ~kChecked;
}

void Action::setChecked(bool checked)
{
    mFlags = checked ? mFlags | kCheckable | kChecked : (mFlags | kCheckable) & ~kChecked;
}

void Separator::build(KT_ViewMan* viewMan, int menuNumber, int, int*)
{
    viewMan->addMenuItem(menuNumber, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
}

// Menu ---------------------------------------------------------------------------------------------

Menu::Menu(int tag)
    : Item(std::string(), nullptr)
    , mTag(tag)
{
}

Menu::Menu(KT_ViewMan* viewMan, int tag)
    : Item(std::string(), nullptr)
    , mViewMan(viewMan)
    , mTag(tag)
{
}

Menu::Menu(KT_ViewMan* viewMan, std::string title, bool raw, KT_Graphic* icon, int tag)
    : Item(std::string(), icon)
    , mViewMan(viewMan)
    , mTag(tag)
{
    // The title is set in the body because translated reads mViewMan, which is not yet initialized
    // while the Item base is constructed.
    mText = translated(std::move(title), raw);
}

// The entries keep their addresses, but a pointer to the old menu does not follow to the new one.
Menu::Menu(Menu&& other) noexcept
    : Item(std::move(other.mText), other.mIcon)
    , mEntries(std::move(other.mEntries))
    , mViewMan(other.mViewMan)
    , mTag(other.mTag)
    , mCallback(std::move(other.mCallback))
{
    other.mEntries.clear();
}

Menu::~Menu()
{
    mCallback = nullptr;
    mEntries.clear();
}

std::string Menu::translated(std::string text, bool raw) const
{
    return raw || !mViewMan ? text : mViewMan->translate(text.c_str());
}

void Menu::addSeparator()
{
    mEntries.push_back(std::make_unique<Separator>());
}

Action* Menu::addAction(std::string text, bool raw, KT_Graphic* icon, std::function<void()> callback)
{
    auto action = std::make_unique<Action>(translated(std::move(text), raw), icon, std::move(callback));
    // The pointer is taken before the move, which leaves action null. The object lives on the
    // heap, so growth of the vector does not move it.
    Action* result = action.get();
    mEntries.push_back(std::move(action));
    return result;
}

Action* Menu::addAction(std::string text, bool raw, std::function<void()> callback)
{
    return addAction(std::move(text), raw, nullptr, std::move(callback));
}

Action* Menu::addAction(std::string text, KT_Graphic* icon, std::function<void()> callback)
{
    return addAction(std::move(text), false, icon, std::move(callback));
}

Action* Menu::addAction(std::string text, std::function<void()> callback)
{
    return addAction(std::move(text), false, nullptr, std::move(callback));
}

Action* Menu::addAlternateAction(Action* main, std::string text, std::function<void()> callback)
{
    if (!main)
        return nullptr;
    main->mAlternate = std::make_unique<Action>(translated(std::move(text), false), nullptr, std::move(callback));
    // The two alternate flags exclude each other on an action; its other flags are kept.
    main->mFlags = (main->mFlags | Action::kHasAlternate) & ~Action::kIsAlternate;
    Action* alternate = main->mAlternate.get();
    alternate->mFlags = (alternate->mFlags | Action::kIsAlternate) & ~Action::kHasAlternate;
    return alternate;
}

Menu* Menu::addSubMenu(std::string title, bool raw, KT_Graphic* icon)
{
    // The submenu gets the same view manager, so texts added to it are translated in the same way.
    auto menu = std::make_unique<Menu>(mViewMan, std::move(title), raw, icon, 2);
    Menu* result = menu.get();
    mEntries.push_back(std::move(menu));
    return result;
}

Menu* Menu::addSubMenu(Menu&& menu)
{
    // Later additions have to go through the returned pointer, since the argument has given up its
    // entries.
    auto sub = std::make_unique<Menu>(std::move(menu));
    Menu* result = sub.get();
    mEntries.push_back(std::move(sub));
    return result;
}

void Menu::mergeItems(Menu& other, int mode)
{
    // Merging a menu with itself would append to the vector being iterated and then clear it.
    if (&other == this)
        return;
    if (mode == 1) {
        for (auto& entry : other.mEntries)
            mEntries.push_back(std::move(entry));
    } else {
        // To put the other entries first, this menu's are appended to them and the vectors
        // swapped: [A, B] merged with [C] becomes [C, A, B].
        for (auto& entry : mEntries)
            other.mEntries.push_back(std::move(entry));
        mEntries.swap(other.mEntries);
    }
    // In both modes the other vector now holds only emptied pointers, which a later walk over its
    // entries would dereference.
    other.mEntries.clear();
}

void Menu::buildEntries(KT_ViewMan* viewMan, int menuNumber, int tag, int* counter)
{
    for (auto& entry : mEntries)
        entry->build(viewMan, menuNumber, tag, counter);
}

bool Menu::perform(int id)
{
    bool handled = false;
    for (auto& entry : mEntries)
        if (entry->perform(id)) {
            handled = true;
            break;
        }
    // Each submenu that is asked reports its own answer, so one searched in vain hears false even
    // if a later entry takes the id. Entries behind the one that handled it are not asked.
    if (mCallback)
        mCallback(handled);
    return handled;
}

Item* Menu::findItem(int id)
{
    for (auto& entry : mEntries)
        if (Item* found = entry->findItem(id))
            return found;
    return nullptr;
}

void Menu::build(KT_ViewMan* viewMan, int menuNumber, int tag, int* counter)
{
    // The submenu receives a table number but no action id, so findItem never returns a menu.
    const int number = viewMan->addSubMenu(menuNumber, mText.c_str(), mIcon, true);
    buildEntries(viewMan, number, tag, counter);
}

void Menu::sort(bool recursive)
{
    // Entries such as "Open" and "open" compare equal and keep their order. Separators have an
    // empty text and therefore gather at the front.
    std::stable_sort(mEntries.begin(), mEntries.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a->getText().c_str(), b->getText().c_str()) < 0;
    });
    if (recursive)
        for (auto& entry : mEntries)
            entry->sort(true);
}

Action* Menu::findAction(const std::string& text) const
{
    // The comparison is case-sensitive and uses the stored text, which is the translated one where
    // translation applied. Alternates are not searched.
    for (const auto& entry : mEntries)
        if (auto* action = dynamic_cast<Action*>(entry.get()); action && action->getText() == text)
            return action;
    return nullptr;
}

Menu* Menu::findSubMenu(const std::string& title) const
{
    for (const auto& entry : mEntries)
        if (auto* menu = dynamic_cast<Menu*>(entry.get()); menu && menu->getTitle() == title)
            return menu;
    return nullptr;
}

} // namespace KT_Menu
