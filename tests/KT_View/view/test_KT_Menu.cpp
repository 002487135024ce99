/*
 * Checks how menus are filled, shown and answered, both as the flat entry table in the view
 * manager and as a KT_Menu model that is written into that table. The flat way runs from
 * beginMenu() through the add calls to popUpMenu() or endMenu(), and entry 0 belongs to the menu
 * itself. A model is moved into showMenuAt() or showMenu(), which builds the entries, gets a
 * choice and runs the chosen action. No real menu opens: choose() installs a function that picks
 * an entry by its text, and it must be set before the menu is shown.
 */
#include "ViewFixture.h"

#include "KT_Menu.h"
#include "KT_ViewMan.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class MenuModel : public ViewFixture {
protected:
    /** Every entry from 1 to the count: "menu id text flags" (flags without the menu number). */
    std::vector<std::string> table()
    {
        std::vector<std::string> out;
        for (const KT_MenuItem& item : viewMan->getMenuItems()) {
            char line[160];
            // The low 16 bits of the flags hold the number of the menu an entry belongs to. They
            // are printed as the first number and masked out of the last, which is in hexadecimal.
            std::snprintf(line, sizeof line, "%d %d %s %x", item.menuNumber(), item.id, item.text ? item.text : "(null)",
                unsigned(item.flags & ~0xFFFF));
            out.push_back(line);
        }
        return out;
    }
    /** Pops the menu up, choosing the entry with that text (none when empty). */
    void choose(const std::string& text)
    {
        // The text is captured by value, because the chooser stays installed and runs after
        // choose() has returned. It gives the index of the first match, or -1 for a dismissed
        // menu.
        viewMan->setMenuChooser([text](std::span<const KT_MenuItem> items) {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].text && text == items[i].text)
                    return int(i);
            return -1;
        });
    }
};

/** Answers every menu item it is offered and counts them. */
class MenuControl : public TestControl {
public:
    using TestControl::TestControl;
    bool handleMenuItem(vec2, int menuTag, int chosenIndex, const KT_MenuItem* item) override
    {
        // A null item is recorded as id -1. The call is recorded before answering, so a refused
        // question is counted as well.
        calls.push_back({ menuTag, chosenIndex, item ? item->id : -1 });
        return answer;
    }
    struct Call {
        int tag, index, id;
    };
    std::vector<Call> calls;
    bool answer = false;
};

} // namespace

// A separator is refused as the first entry and directly after another one. The add call then
// returns 0, which cannot be mistaken for a new entry, because index 0 is taken by the menu's own
// entry with its tag as id.
TEST_F(MenuModel, SeparatorsNeverLeadOrRepeat)
{
    viewMan->beginMenu(nullptr, { 0, 0 }, 5);
    EXPECT_TRUE(viewMan->isMenuOpen());
    EXPECT_STREQ(viewMan->getMenuEntry(0).text, "MainMenu");
    EXPECT_EQ(viewMan->getMenuEntry(0).id, 5);
    EXPECT_EQ(viewMan->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr), 0);
    EXPECT_EQ(viewMan->addMenuItem(0, 7, "A", nullptr, 0, nullptr), 1);
    EXPECT_EQ(viewMan->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr), 2);
    EXPECT_EQ(viewMan->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr), 0);
    EXPECT_EQ(viewMan->addMenuItem(0, 8, "B", nullptr, 0, nullptr), 3);
    EXPECT_EQ(table(), (std::vector<std::string> { "0 7 A 0", "0 0 - 80000", "0 8 B 0" }));
    viewMan->endMenu();
    EXPECT_FALSE(viewMan->isMenuOpen());
}

TEST_F(MenuModel, AFullTableWarnsAndOverwritesItsLastEntry)
{
    viewMan->beginMenu(nullptr, { 0, 0 }, 0);
    // The table has 16384 places and entry 0 is in use, so 16383 items fit. One more returns the
    // last index again instead of failing, and its data replaces what was there.
    for (int i = 1; i <= 16383; ++i)
        ASSERT_EQ(viewMan->addMenuItem(0, i, "x", nullptr, 0, nullptr), i);
    testing::internal::CaptureStdout();
    EXPECT_EQ(viewMan->addMenuItem(0, 99999, "last", nullptr, KT_ViewMan::kFlagCopyText, nullptr), 16383);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: more than max MenuItems! (16384)\n");
    EXPECT_EQ(viewMan->getMenuEntry(16383).id, 99999);
    // The owned copy of an overwritten entry is given back, not leaked.
    testing::internal::CaptureStdout();
    viewMan->addMenuItem(0, 5, "again", nullptr, KT_ViewMan::kFlagCopyText, nullptr);
    // The text is not needed, but the capture has to be ended: gtest allows only one capture of
    // stdout at a time.
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(viewMan->getMenuEntry(16383).text, "again");
    viewMan->endMenu();

    viewMan->beginMenu(nullptr, { 0, 0 }, 0);
    for (int i = 1; i <= 255; ++i)
        ASSERT_EQ(viewMan->addSubMenu(0, "sub", nullptr, false), i);
    testing::internal::CaptureStdout();
    // The extra submenu shares number 255 with the last one but still gets an entry of its own,
    // the 256th. Items added under that number cannot tell the two apart.
    EXPECT_EQ(viewMan->addSubMenu(0, "one more", nullptr, false), 255);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: more than max SubMenus!\n");
    EXPECT_EQ(viewMan->getMenuEntry(256).id, 255);
    viewMan->endMenu();
}

TEST_F(MenuModel, OwnedTextsAreCutCopiesFreedAtTheEnd)
{
    const std::string longText(100, 'a');
    std::string borrowed = "borrowed";
    viewMan->beginMenu(nullptr, { 0, 0 }, 0);
    const int owned = viewMan->addMenuItem(0, 1, longText.c_str(), nullptr, KT_ViewMan::kFlagCopyText, nullptr);
    const int plain = viewMan->addMenuItem(0, 2, borrowed.c_str(), nullptr, 0, nullptr);
    const int sub = viewMan->addSubMenu(0, "Title", nullptr, true);
    EXPECT_EQ(std::strlen(viewMan->getMenuEntry(owned).text), 63u);
    // Compares the addresses, not the characters: without kFlagCopyText the table keeps the
    // caller's pointer, so the string has to live as long as the entry is read.
    EXPECT_EQ(viewMan->getMenuEntry(plain).text, borrowed.c_str());
    EXPECT_EQ(viewMan->getMenuEntry(3).flags, KT_ViewMan::kFlagSubMenu | KT_ViewMan::kFlagCopyText);
    // For a submenu, the entry's id holds the submenu's number, which is also what addSubMenu()
    // returned.
    EXPECT_EQ(viewMan->getMenuEntry(3).id, sub);

    LogCapture log;
    viewMan->endMenu();
    const std::string text = log.take();
    EXPECT_NE(text.find("KT_ViewMan::endMenu() freeing " + longText.substr(0, 63)), std::string::npos);
    EXPECT_NE(text.find("KT_ViewMan::endMenu() freeing Title"), std::string::npos);
    EXPECT_EQ(text.find("freeing borrowed"), std::string::npos);
    // Ending the menu clears the pointer and the flags of an entry that owned its text, so the
    // copy cannot be freed twice. The borrowed pointer stays in the table as it was.
    EXPECT_EQ(viewMan->getMenuEntry(owned).text, nullptr);
    EXPECT_EQ(viewMan->getMenuEntry(owned).flags, 0);
    EXPECT_EQ(viewMan->getMenuEntry(plain).text, borrowed.c_str());

    LogCapture sorting;
    viewMan->sortMenus();
    EXPECT_NE(sorting.take().find("KT_ViewMan::sortMenus() is not yet ready to go (Cocoa menu Index bug)"),
        std::string::npos);
}

TEST_F(MenuModel, AModelGetsOneIdCounterForTheWholeTree)
{
    KT_Menu::Menu menu(viewMan.get());
    std::vector<std::string> ran;
    menu.addAction("A", [&] { ran.push_back("A"); });
    menu.addAction("B", [&] { ran.push_back("B"); });
    // The submenu belongs to the menu, and the returned pointer is only for filling it.
    KT_Menu::Menu* s = menu.addSubMenu("S", false);
    s->addAction("C", [&] { ran.push_back("C"); });
    bool handledSeen = false;
    menu.setCallback([&](bool handled) { handledSeen = handled; });
    choose("C");
    // The model is moved in, so the test must not use menu afterwards. What the actions did is
    // read from ran and handledSeen, which the callbacks hold by reference.
    viewMan->showMenuAt({ 3, 4 }, 0, std::move(menu));
    EXPECT_EQ(ran, std::vector<std::string> { "C" });
    EXPECT_TRUE(handledSeen);
    EXPECT_FALSE(viewMan->isMenuOpen());
    EXPECT_EQ(viewMan->getShownMenu(), nullptr);

    KT_Menu::Menu again(viewMan.get());
    again.addAction("A", [] { });
    again.addAction("B", [] { });
    again.addSubMenu("S", false)->addAction("C", [] { });
    viewMan->setMenuChooser({});
    viewMan->beginMenu(nullptr, { 0, 0 }, 0);
    int counter = 0;
    // An action's id is the tag plus 65536 times a counter that runs on through the submenus: 37,
    // then 65573 for B, then 131109 for C. The submenu entry has its own number, 1, as id and uses
    // up no count, so the counter ends at 3. Because ids do not start again in a submenu,
    // findItem() on the top menu can find C by its id alone.
    again.buildEntries(viewMan.get(), 0, KT_ViewMan::kModelMenuTag, &counter);
    EXPECT_EQ(table(), (std::vector<std::string> { "0 37 A 0", "0 65573 B 0", "0 1 S 110000", "1 131109 C 0" }));
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(again.findItem(131109)->getText(), "C");
    EXPECT_EQ(again.findItem(4), nullptr);
    viewMan->endMenu();
}

TEST_F(MenuModel, CheckableActionsFlipAndAlternatesAnswerTheirOwnIds)
{
    KT_Menu::Menu menu(nullptr);
    int calls = 0;
    // The menu keeps the action, and the pointer stays good for checking its state.
    KT_Menu::Action* action = menu.addAction("Tick", [&] { ++calls; });
    action->setCheckable();
    int alternateCalls = 0;
    KT_Menu::Action* alternate = menu.addAlternateAction(action, "Tick all", [&] { ++alternateCalls; });
    EXPECT_EQ(action->getFlags() & (KT_Menu::Action::kHasAlternate | KT_Menu::Action::kIsAlternate),
        KT_Menu::Action::kHasAlternate);
    EXPECT_EQ(alternate->getFlags() & (KT_Menu::Action::kHasAlternate | KT_Menu::Action::kIsAlternate),
        KT_Menu::Action::kIsAlternate);
    menu.addSeparator();

    viewMan->beginMenu(nullptr, { 0, 0 }, 0);
    int counter = 0;
    menu.buildEntries(viewMan.get(), 0, 37, &counter);
    EXPECT_EQ(table(), (std::vector<std::string> { "0 37 Tick 1020000", "0 65573 Tick all 800000", "0 0 - 80000" }));
    viewMan->endMenu();

    // The ids are kept in the model, so perform() works after endMenu() has closed the table. A
    // checkable action flips before or after its function on each run, so two runs bring it back
    // to unchecked.
    EXPECT_TRUE(menu.perform(37));
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(menu.perform(37));
    EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(menu.perform(65573)); // through the main action
    EXPECT_EQ(alternateCalls, 1);
    EXPECT_FALSE(menu.perform(0)); // the top menu's id: no action has it
    EXPECT_EQ(menu.findItem(65573), alternate);
}

// Upper and lower case count as equal, and the separator comes first because its text is empty.
// Same and same compare equal, so they must keep the order in which they were added; the pointers
// below check this.
TEST_F(MenuModel, SortingIgnoresCaseAndKeepsEqualTexts)
{
    KT_Menu::Menu menu(nullptr);
    menu.addAction("beta", [] { });
    menu.addAction("Alpha", [] { });
    KT_Menu::Menu* sub = menu.addSubMenu("alpha2", true);
    sub->addAction("z", [] { });
    sub->addAction("Y", [] { });
    KT_Menu::Action* first = menu.addAction("Same", [] { });
    KT_Menu::Action* second = menu.addAction("same", [] { });
    menu.addSeparator();
    auto texts = [](const KT_Menu::Menu& m) {
        std::vector<std::string> out;
        for (const auto& entry : m.getEntries())
            out.push_back(entry->getText());
        return out;
    };
    menu.sort(false);
    EXPECT_EQ(texts(menu), (std::vector<std::string> { "", "Alpha", "alpha2", "beta", "Same", "same" }));
    EXPECT_EQ(menu.getEntries()[4].get(), first);
    EXPECT_EQ(menu.getEntries()[5].get(), second);
    // With false only the top level is sorted. With true the submenus are sorted too, which turns
    // z, Y into Y, z.
    EXPECT_EQ(texts(*sub), (std::vector<std::string> { "z", "Y" }));
    menu.sort(true);
    EXPECT_EQ(texts(*sub), (std::vector<std::string> { "Y", "z" }));
}

TEST_F(MenuModel, MergingAppendsOrPrepends)
{
    auto make = [](std::vector<std::string> texts) {
        KT_Menu::Menu m(nullptr);
        for (const std::string& t : texts)
            m.addAction(t, [] { });
        return m;
    };
    auto texts = [](const KT_Menu::Menu& m) {
        std::vector<std::string> out;
        for (const auto& entry : m.getEntries())
            out.push_back(entry->getText());
        return out;
    };
    KT_Menu::Menu a = make({ "a1", "a2" });
    KT_Menu::Menu b = make({ "b1" });
    // Mode 1 adds the other menu's entries at the end, 0 puts them in front, both in their own
    // order. The entries move over, so the source is empty afterwards.
    a.mergeItems(b, 1);
    EXPECT_EQ(texts(a), (std::vector<std::string> { "a1", "a2", "b1" }));
    EXPECT_EQ(b.getNumItems(), 0);
    KT_Menu::Menu c = make({ "c1", "c2" });
    a.mergeItems(c, 0);
    EXPECT_EQ(texts(a), (std::vector<std::string> { "c1", "c2", "a1", "a2", "b1" }));
    EXPECT_EQ(c.getNumItems(), 0);
}

TEST_F(MenuModel, PerformMenuAsksTheModelThenTheSelectionThenTheOwner)
{
    auto control = [&] {
        auto* c = new MenuControl(viewMan.get(), KT_Rect { 0, 0, 10, 10 });
        viewMan->addControl(c, nullptr);
        return c;
    };
    MenuControl* owner = control();
    MenuControl* other = control();
    owner->setEditState(KT_ViewControl::kEditSelected);
    other->setEditState(KT_ViewControl::kEditSelected);
    // Links the two controls into one selection, which starts at the owner. An entry with
    // kFlagAllSelected is offered along this chain first.
    owner->setNextSelected(other);
    viewMan->setEditSelection(owner);

    // Nobody handles an entry for every selected control: the owner is asked twice.
    KT_MenuItem all { "x", KT_ViewMan::kFlagAllSelected, 9, nullptr, nullptr };
    EXPECT_FALSE(viewMan->performMenu(owner, { 0, 0 }, 4, 1, &all));
    // Asked once as part of the selection and once more as the owner, after nobody in the
    // selection had handled the entry.
    EXPECT_EQ(owner->calls.size(), 2u);
    EXPECT_EQ(other->calls.size(), 1u);
    // A selected control that handles it ends the question.
    other->answer = true;
    owner->calls.clear();
    EXPECT_TRUE(viewMan->performMenu(owner, { 0, 0 }, 4, 1, &all));
    EXPECT_EQ(owner->calls.size(), 1u);

    // Without a model and an owner nothing handles it; a model's action handles it before the owner.
    EXPECT_FALSE(viewMan->performMenu(nullptr, { 0, 0 }, 0, 1, &all));
    KT_Menu::Menu menu(nullptr);
    bool ran = false;
    menu.addAction("m", [&] { ran = true; });
    owner->calls.clear();
    choose("m");
    viewMan->beginMenu(owner, { 0, 0 }, 0);
    viewMan->showMenu(std::move(menu), 0);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(owner->calls.empty());

    // Dismissed: the owner hears index 0 with entry 0.
    choose("");
    viewMan->beginMenu(owner, { 0, 0 }, 12);
    viewMan->addMenuItem(0, 1, "n", nullptr, 0, nullptr);
    viewMan->popUpMenu(0, 0);
    ASSERT_EQ(owner->calls.size(), 1u);
    EXPECT_EQ(owner->calls[0].tag, 12);
    EXPECT_EQ(owner->calls[0].index, 0);
    EXPECT_EQ(owner->calls[0].id, 12);
}

TEST_F(MenuModel, ACallbackMayShowAnotherMenu)
{
    // The inner menu replaces the held model while the outer one still runs its action.
    int inner = 0;
    KT_Menu::Menu outer(viewMan.get());
    outer.addAction("open", [&] {
        KT_Menu::Menu next(viewMan.get());
        next.addAction("open", [&] { ++inner; });
        viewMan->showMenuAt({ 0, 0 }, 0, std::move(next));
    });
    // Both menus have an entry with this text, so the one chooser serves the outer menu and then
    // the one its action shows. The count of 1 proves that the inner action ran once, and
    // afterwards neither model is held any more.
    choose("open");
    viewMan->showMenuAt({ 0, 0 }, 0, std::move(outer));
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(viewMan->getShownMenu(), nullptr);
}
