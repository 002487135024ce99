/*
 * Tests how buttons bind to named actions that other controls offer, and what becomes of a binding
 * when it is performed, written out, toggled from a menu or left without its provider. Pager
 * offers actions that move its page counter, so the effect of a press can be read as a number.
 * ActionButton takes a "provider->action" string through setProperty, and mouseDown performs
 * whatever is bound. The fixture puts both kinds of control under one panel. Tests name a pager
 * and offer its actions before setting the property, because they read the bindings straight
 * afterwards.
 */
#include "View_ButtonAction.h"

#include "KT_Menu.h"

#include "ViewFixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A provider control with a page counter and actions that move it; "next Page" may be offered twice.
class Pager : public KT_ViewControl, public View_AbstractButtonActionProvider {
public:
    Pager(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
        setDefaultName("Pager");
    }
    const char* getTypeName() const override { return "TestPager"; }
    View_AbstractButtonActionProvider* getButtonActionProvider() override { return this; }
    // The provider name follows the control name, so setName("Browser") makes this pager reachable
    // as "Browser->..." and gives its actions ids such as "Browser:next Page".
    const char* getProviderName() override { return getName(); }
    // Pagers share this type name, so an action offered by type has the id "TestPager:..."
    // whichever pager offers it.
    const char* getProviderType() override { return getTypeName(); }

    // Adds a signed step to the counter of its pager. It keeps a plain pointer, so it must not be
    // performed after that pager is gone.
    class Step : public View_ButtonAction {
    public:
        Step(Pager* pager, const char* name, int step, bool byType)
            : View_ButtonAction(pager, name, byType)
            , mPager(pager)
            , mStep(step)
        {
        }
        void perform() override { mPager->page += mStep; }

    private:
        Pager* mPager;
        int mStep;
    };
    View_ButtonAction* offer(const char* name, int step, bool byType = false)
    {
        // Ownership moves into addAction; the returned pointer lets tests compare bindings by
        // identity and must not be followed once the pager is deleted.
        return addAction(std::make_unique<Step>(this, name, step, byType));
    }

    int page = 0;
};

// A button that binds through its "buttonAction" property and performs on a press.
class ActionButton : public KT_ViewControl, public View_ButtonActionClient {
public:
    ActionButton(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
        setDefaultName("Button");
    }
    const char* getTypeName() const override { return "TestActionButton"; }
    const char* getClientName() override { return getName(); }
    void setProperty(const char* name, int id, const char* value) override
    {
        if (name && std::strcmp(name, "buttonAction") == 0)
            setButtonActionProperty(mView, value);
        // The base class sees every property, including "buttonAction" after it has been handled
        // above.
        KT_ViewControl::setProperty(name, id, value);
    }
    bool mouseDown(vec2, int) override
    {
        performButtonActions(mView);
        return true;
    }
};

class ButtonActions : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        panel = make({ 0, 0, 400, 400 });
    }
    template <class C>
    C* place(const KT_Rect& bounds, KT_ViewControl* parent)
    {
        auto* control = new C(viewMan.get(), bounds);
        // The raw pointer is handed to the parent here. A test that deletes a control itself calls
        // remove() first.
        parent->addControl(control, -1, false);
        control->setVisible(true, -1, false);
        control->setEditState(0);
        return control;
    }
    Pager* pager(const char* name)
    {
        auto* p = place<Pager>({ 0, 0, 100, 100 }, panel);
        p->setName(name);
        return p;
    }
    TestControl* panel = nullptr;
};

// One property value binds both "next Page" actions in the order they were offered. A press takes
// the page from 0 to 1 + 10 = 11; if "previous Page" were bound as well, the result would be 10.
TEST_F(ButtonActions, EveryActionOfTheNameBindsAndAPressPerformsThemInOrder)
{
    Pager* p = pager("Browser");
    View_ButtonAction* first = p->offer("next Page", 1);
    p->offer("previous Page", -1);
    View_ButtonAction* second = p->offer("next Page", 10);
    auto* button = place<ActionButton>({ 0, 0, 20, 20 }, panel);

    button->setProperty("buttonAction", 0, "Browser->next Page");
    EXPECT_EQ(button->getBoundButtonActions(), (std::vector<View_ButtonAction*> { first, second }));
    button->mouseDown({ 1, 1 }, 0);
    EXPECT_EQ(p->page, 11);
    EXPECT_EQ(first->getId(), "Browser:next Page");
    EXPECT_EQ(p->offer("by type", 0, true)->getId(), "TestPager:by type");

    // The pager has offered four actions by now, counting "by type" from the expectation above.
    // Appending them to a list that already holds one gives 5, while replacing its content would
    // give 4.
    std::vector<View_ButtonAction*> listed { first };
    p->getButtonActions(listed);
    EXPECT_EQ(listed.size(), 5u) << "appended, not replaced";
}

TEST_F(ButtonActions, BadValuesAndMissingProvidersAreLoggedAndBindNothing)
{
    pager("Browser")->offer("next Page", 1);
    const struct {
        const char* value;
        const char* log;
    } cases[] = {
        { "Browser next Page",
          "View_ButtonActionClient::setButtonActionProperty no delimiter '->' found, will ignore: Browser next Page" },
        { "Browse->next Page", "Okay.. provider control with name Browse totally not found.." },
        { "", "no delimiter '->' found, will ignore: " },
    };
    for (const auto& c : cases) {
        // A new button for each case keeps the bindings and property value of one case out of the
        // next.
        auto* button = place<ActionButton>({ 0, 0, 20, 20 }, panel);
        LogCapture log;
        button->setProperty("buttonAction", 0, c.value);
        EXPECT_NE(log.take().find(c.log), std::string::npos) << c.value;
        EXPECT_TRUE(button->getBoundButtonActions().empty()) << c.value;
        // The property keeps the text it was given even though nothing was bound.
        EXPECT_EQ(button->getButtonActionProperty(), c.value);
    }
}

// The names offered and set here are 26 letters plus 4 digits, exactly 30 characters, while both
// halves of the property value have 33. They match only after the cut. The second action has 29
// characters and must not match as a prefix: the press gives page 1, not 6.
TEST_F(ButtonActions, BothNamesAreCutToThirtyCharacters)
{
    Pager* p = pager("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    p->offer("abcdefghijklmnopqrstuvwxyz0123", 1);
    p->offer("abcdefghijklmnopqrstuvwxyz012", 5);
    auto* button = place<ActionButton>({ 0, 0, 20, 20 }, panel);
    button->setProperty("buttonAction", 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456->abcdefghijklmnopqrstuvwxyz0123456");
    EXPECT_EQ(button->getProviderControlName(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    EXPECT_EQ(button->getActionName(), "abcdefghijklmnopqrstuvwxyz0123");
    ASSERT_EQ(button->getBoundButtonActions().size(), 1u);
    button->mouseDown({ 1, 1 }, 0);
    EXPECT_EQ(p->page, 1);
}

TEST_F(ButtonActions, AnActionWhoseProviderWasDeletedIsDroppedNotCalled)
{
    Pager* p = pager("Browser");
    p->offer("next Page", 1);
    auto* button = place<ActionButton>({ 0, 0, 20, 20 }, panel);
    button->setProperty("buttonAction", 0, "Browser->next Page");
    ASSERT_EQ(button->getBoundButtonActions().size(), 1u);
    p->remove();
    // The button still has its binding when the pager goes, so the press below has to notice the
    // loss before it performs anything.
    delete p;

    LogCapture log;
    button->mouseDown({ 1, 1 }, 0);
    EXPECT_NE(log.take().find("an action of Browser->next Page is no longer held by a control, dropped"),
        std::string::npos);
    EXPECT_TRUE(button->getBoundButtonActions().empty());
}


// Lines come out in the order of binding, not of offering, and reading them in that order rebuilds
// the same list. The action with "->" in its own name is logged and left out of the output, though
// it can still be bound by a property value.
TEST_F(ButtonActions, WrittenLinesReadBackToTheSameBindings)
{
    Pager* browser = pager("Browser");
    View_ButtonAction* next = browser->offer("next Page", 1);
    Pager* info = pager("Info");
    View_ButtonAction* init = info->offer("init plugin state", 0, true);
    View_ButtonAction* odd = info->offer("to->there", 0);
    auto* button = place<ActionButton>({ 0, 0, 20, 20 }, panel);
    button->setName("Go");
    button->addButtonAction(init);
    button->addButtonAction(next);
    button->addButtonAction(odd);

    LogCapture log;
    const std::string text = written([&](std::FILE* f) { button->writeButtonActions(f, viewMan.get()); });
    // Addressed by type or not, the line names the provider control.
    EXPECT_EQ(text,
        "\nPROPERTY control='Go' name='buttonAction' id='0' value='Info->init plugin state'"
        "\nPROPERTY control='Go' name='buttonAction' id='0' value='Browser->next Page'");
    // The log is taken once and kept, since two messages are looked for in it.
    const std::string logged = log.take();
    EXPECT_NE(logged.find("You shall not use \"->\""), std::string::npos);
    EXPECT_NE(logged.find("provider: to->there"), std::string::npos);

    auto* copy = place<ActionButton>({ 0, 0, 20, 20 }, panel);
    copy->setProperty("buttonAction", 0, "Info->init plugin state");
    // Setting the property again adds a binding and keeps the earlier one, which is what lets
    // several written lines restore several actions.
    copy->setProperty("buttonAction", 0, "Browser->next Page");
    EXPECT_EQ(copy->getBoundButtonActions(), (std::vector<View_ButtonAction*> { init, next }));

    // A second "->" belongs to the action name.
    auto* third = place<ActionButton>({ 0, 0, 20, 20 }, panel);
    third->setProperty("buttonAction", 0, "Info->to->there");
    EXPECT_EQ(third->getBoundButtonActions(), (std::vector<View_ButtonAction*> { odd }));

    // An action whose provider is gone is not written (its names can no longer be read).
    info->remove();
    delete info;
    // The button was bound to three actions. Two of them belonged to the deleted provider, which
    // leaves one line.
    EXPECT_EQ(written([&](std::FILE* f) { button->writeButtonActions(f, viewMan.get()); }),
        "\nPROPERTY control='Go' name='buttonAction' id='0' value='Browser->next Page'");
}

// Five actions are offered: one is dropped as a repeat of the same by-type id and one because its
// provider has the button's name, so three entries remain. Only the entry for the action already
// bound is checked.
TEST_F(ButtonActions, TheMenuListsEachOfferedActionOnceAndTogglesIt)
{
    Pager* a = pager("InfoA");
    View_ButtonAction* initA = a->offer("init plugin state", 0, true);
    View_ButtonAction* pageA = a->offer("next Page", 1);
    Pager* b = pager("InfoB");
    b->offer("init plugin state", 0, true); // same type: listed once
    View_ButtonAction* pageB = b->offer("next Page", 10); // another control: listed
    auto* button = place<ActionButton>({ 0, 0, 20, 20 }, panel);
    button->setName("Go");
    Pager* own = pager("Go"); // a provider named like the button is never listed
    // The step of 100 would show up in the page of this pager if the action were ever performed.
    own->offer("self", 100);
    button->addButtonAction(pageB);

    auto texts = [&](KT_Menu::Menu& menu) {
        std::vector<std::pair<std::string, bool>> out;
        // The actions sit in a submenu that is the first entry of the menu; at(0) throws if
        // nothing was added.
        auto* sub = dynamic_cast<KT_Menu::Menu*>(menu.getEntries().at(0).get());
        for (const auto& item : sub->getEntries())
            if (auto* action = dynamic_cast<KT_Menu::Action*>(item.get()))
                out.emplace_back(action->getText(), action->isChecked());
        return out;
    };
    KT_Menu::Menu menu;
    button->addButtonActionsMenu(&menu, viewMan.get());
    using L = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(texts(menu), (L { { "TestPager:init plugin state", false }, { "InfoA:next Page", false },
                               { "InfoB:next Page", true } }));

    // Choosing a checked entry unbinds it; choosing it again appends it, so the order changes.
    button->addButtonAction(pageA);
    auto choose = [&](const char* text) {
        // The menu is built anew for each choice, so its check marks and toggles start from the
        // current bindings.
        KT_Menu::Menu m;
        button->addButtonActionsMenu(&m, viewMan.get());
        auto* sub = dynamic_cast<KT_Menu::Menu*>(m.getEntries().at(0).get());
        for (const auto& item : sub->getEntries())
            if (auto* action = dynamic_cast<KT_Menu::Action*>(item.get()); action && action->getText() == text)
                action->trigger();
    };
    // The button holds pageB, pageA here. Unchecking pageB leaves pageA; the next two choices
    // append pageB and then initA. The shared "TestPager" entry therefore binds the action of the
    // first pager that offered it.
    choose("InfoB:next Page");
    EXPECT_EQ(button->getBoundButtonActions(), (std::vector<View_ButtonAction*> { pageA }));
    choose("InfoB:next Page");
    choose("TestPager:init plugin state");
    EXPECT_EQ(button->getBoundButtonActions(), (std::vector<View_ButtonAction*> { pageA, pageB, initA }));
    button->mouseDown({ 1, 1 }, 0);
    EXPECT_EQ(a->page, 1);
    EXPECT_EQ(b->page, 10);
    EXPECT_EQ(own->page, 0);
}

} // namespace
