#include "KT_Menu.h"

#include "KT_ViewMan.h"

#include <algorithm>
#include <cctype>

namespace KT_Menu {

Action::Action(std::string text, std::function<void()> callback)
    : mText(std::move(text))
    , mCallback(std::move(callback))
{
}

void Action::setChecked(bool checked)
{
    mCheckable = true;
    mChecked = checked;
}

void Action::trigger()
{
    if (mCallback && mEnabled)
        mCallback();
}

const std::string& Menu::Entry::text() const
{
    static const std::string none;
    return action ? action->getText() : subMenu ? subMenu->getTitle() : none;
}

Menu::Menu(KT_ViewMan* viewMan, std::string title)
    : mViewMan(viewMan)
    , mTitle(std::move(title))
{
}

std::string Menu::translated(const char* text, bool raw) const
{
    const std::string plain = text ? text : "";
    return raw || !mViewMan ? plain : mViewMan->translate(plain.c_str());
}

Action* Menu::addAction(const char* text, bool raw, std::function<void()> callback)
{
    Entry entry;
    entry.action = std::make_unique<Action>(translated(text, raw), std::move(callback));
    mEntries.push_back(std::move(entry));
    return mEntries.back().action.get();
}

Menu* Menu::addSubMenu(const char* title, bool raw)
{
    return addSubMenu(std::make_unique<Menu>(mViewMan, translated(title, raw)));
}

Menu* Menu::addSubMenu(std::unique_ptr<Menu> menu)
{
    Entry entry;
    entry.subMenu = std::move(menu);
    mEntries.push_back(std::move(entry));
    return mEntries.back().subMenu.get();
}

void Menu::addSeparator()
{
    mEntries.emplace_back();
}

void Menu::sort()
{
    auto lower = [](const std::string& text) {
        std::string out = text;
        for (char& c : out)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::stable_sort(mEntries.begin(), mEntries.end(),
        [&](const Entry& a, const Entry& b) { return lower(a.text()) < lower(b.text()); });
}

void Menu::mergeItems(Menu& other, int mode)
{
    if (mode != 1 || &other == this)
        return;
    for (Entry& entry : other.mEntries)
        mEntries.push_back(std::move(entry));
    other.mEntries.clear();
}

Action* Menu::findAction(const std::string& text) const
{
    for (const Entry& entry : mEntries)
        if (entry.action && entry.action->getText() == text)
            return entry.action.get();
    return nullptr;
}

Menu* Menu::findSubMenu(const std::string& title) const
{
    for (const Entry& entry : mEntries)
        if (entry.subMenu && entry.subMenu->getTitle() == title)
            return entry.subMenu.get();
    return nullptr;
}

} // namespace KT_Menu
