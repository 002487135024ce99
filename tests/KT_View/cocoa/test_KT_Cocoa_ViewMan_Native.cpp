// The editor window's native controls through a scripted port: the in-place
// field and the text panel ending in the control's buffer, Return and Escape
// while they are open, pop-up menus from the menu table with the choice handed
// to the owner; and the drag sessions the view manager keeps over the host
// view's session core.

#include "CocoaFixture.h"

#include "KT_CocoaDragDrop.h"
#include "KT_DragDrop.h"
#include "KT_ViewControl.h"
#include "PlatformDragging.h"
#include "PlatformNativeUI.h"

#include <cstring>

using platform::Event;
using platform::EventType;

namespace {

// Stands in for the control that owns a text entry or a menu: it keeps what the view manager
// reports back, so that a case can compare the whole sequence of answers and not just the last
// one.
class NamedControl : public KT_ViewControl {
public:
    NamedControl(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
    }
    const char* getTypeName() const override { return "Named"; }
    // Only the value of a rename's end is kept, 0 where the input was ended normally and 1 where
    // it was cancelled. Each message still goes on to the base class, so the control behaves as an
    // ordinary one.
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == kMessageRenameEnded)
            endings.push_back(value);
        KT_ViewControl::receiveMessage(sender, message, value, data);
    }
    // The index is recorded before the answer is given, so a choice the control declines shows up
    // in chosen as well.
    bool handleMenuItem(vec2, int, int index, const KT_MenuItem*) override
    {
        chosen.push_back(index);
        return handles;
    }
    std::vector<int> endings;
    std::vector<int> chosen;
    // Set to false to make the control decline the choice; popUpMenu then prints its complaint to
    // stdout.
    bool handles = true;
};

// Source side of a drag with a single text item. The same text must turn up as the string on the
// platform session's pasteboard once the drag has started.
class ListInitiator : public KT_Clipboard::Initiator {
public:
    std::string getDragLabel() override { return "presets"; }
    void writeItems(KT_Clipboard::Clipboard* clipboard) override
    {
        KT_Clipboard::Item item;
        item.addString("Warm Tape", KT_Clipboard::kText);
        clipboard->addItem(item);
    }
    int getAllowedOperations() override { return KT_Clipboard::kOperationCopy; }
};

// Location is in view units with the origin at the bottom left. The time matters as much as the
// place, because an armed drag compares it with that of the press.
Event mouse(EventType type, double x, double y, double time)
{
    Event e;
    e.type = type;
    e.location = { x, y };
    e.clickCount = 1;
    e.timestamp = time;
    return e;
}

} // namespace

class CocoaNative : public CocoaFixture {
protected:
    // The base set-up comes first because view and viewMan are used right after it. The scripted
    // port is shared with the view, so a case can queue answers beforehand and read the recorded
    // frames, panels and menus afterwards.
    void SetUp() override
    {
        CocoaFixture::SetUp();
        ui = std::make_shared<platform::ScriptedNativeUI>();
        view->setNativeUI(ui);
        control = std::make_unique<NamedControl>(viewMan, KT_Rect { 10, 20, 100, 30 });
        std::snprintf(buffer, sizeof buffer, "%s", "Delay");
    }
    // The control was built on viewMan, so it goes before the base fixture is taken down. Left to
    // the member's own destructor it would go only after that.
    void TearDown() override
    {
        control.reset();
        CocoaFixture::TearDown();
    }
    std::shared_ptr<platform::ScriptedNativeUI> ui;
    std::unique_ptr<NamedControl> control;
    // The view manager writes a committed text straight into this array, so it has to outlive the
    // entry; being a member, it does.
    char buffer[32] {};
};

TEST_F(CocoaNative, InPlaceFieldEndsInTheBufferOrLeavesItAlone)
{
    struct Case {
        const char* typed;
        uint16_t key;
        const char* buffer;
        int ending;
    };
    const Case cases[] = {
        { "Echo", platform::kKeyCodeReturn, "Echo", 0 },
        { "Echo", platform::kKeyCodeTab, "Echo", 0 },
        { "Echo", platform::kKeyCodeEscape, "Delay", 1 },
        // A line break is refused by the field: the text stays as it was and is taken as it is.
        { "a\nb", platform::kKeyCodeReturn, "Delay", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::snprintf(buffer, sizeof buffer, "%s", "Delay");
        control->endings.clear();
        // The answer is queued before the field opens and used up during startTextInputInplace.
        // The entry is therefore already over when the call returns, and the checks can follow at
        // once.
        ui->fieldAnswers.push_back({ c.typed, c.key });
        viewMan->startTextInputInplace(control.get(), sizeof buffer, buffer, nullptr);
        EXPECT_STREQ(buffer, c.buffer);
        EXPECT_EQ(control->endings, std::vector<int>({ c.ending }));
        EXPECT_EQ(viewMan->getTextInputState(), KT_ViewMan::kTextInputNone);
        EXPECT_FALSE(viewMan->isInputBlocked());
        EXPECT_EQ(viewMan->getNativeTextField(), nullptr);
    }
    ASSERT_EQ(ui->fieldFrames.size(), 4u);
    // Over the control's bounds in view units, origin at the bottom left of the 480-unit view.
    EXPECT_EQ(ui->fieldFrames[0].x, 10);
    // The control's rectangle counts from the top: its lower edge is at 20 + 30 = 50, which is 480
    // - 50 = 430 from the bottom.
    EXPECT_EQ(ui->fieldFrames[0].y, 480 - 50);
    EXPECT_EQ(ui->fieldFrames[0].w, 100);
    EXPECT_EQ(ui->fieldFrames[0].h, 30);
}

TEST_F(CocoaNative, ReturnAndEscapeEndAnOpenField)
{
    // Four bytes take "Del" with its terminator, and 4 is also the length handed over below. One
    // byte is kept for the terminator, hence a maximum of 3 characters.
    std::memcpy(buffer, "Del", 4);
    viewMan->startTextInputInplace(control.get(), 4, buffer, nullptr);
    platform::TextField* field = viewMan->getNativeTextField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->maxLength(), 3);
    EXPECT_EQ(field->text(), "Del");
    EXPECT_EQ(viewMan->getTextInputState(), KT_ViewMan::kTextInputInplace);
    EXPECT_TRUE(viewMan->isInputBlocked());
    field->setText("abcdef");
    viewMan->commitTextInput(13, 0);
    EXPECT_STREQ(buffer, "abc") << "cut to whole characters below the buffer's length";
    EXPECT_EQ(control->endings, std::vector<int>({ 0 }));

    std::snprintf(buffer, sizeof buffer, "%s", "Delay");
    viewMan->startTextInputInplace(control.get(), sizeof buffer, buffer, nullptr);
    viewMan->getNativeTextField()->setText("Tape");
    viewMan->cancelTextInput(27, 0);
    EXPECT_STREQ(buffer, "Delay");
    // The list was not cleared after the first field, so it holds both endings in order: 0 from
    // the commit, 1 from the cancel.
    EXPECT_EQ(control->endings, std::vector<int>({ 0, 1 }));
    EXPECT_EQ(ui->closes, 2);
    // Nothing open: Return and Escape change nothing.
    viewMan->commitTextInput(13, 0);
    viewMan->cancelTextInput(27, 0);
    EXPECT_EQ(control->endings.size(), 2u);
}

TEST_F(CocoaNative, AClickInTheViewCommitsTheFieldAClickOutsideDropsTheEdit)
{
    struct Case {
        const char* what;
        bool inView;
        const char* buffer;
    } cases[] = {
        // The view takes the key focus: the field's editing ends, which commits.
        { "click in the view", true, "Tape" },
        // Another window of the editor: the input ends as it was, without the edit.
        { "click outside the view", false, "Delay" },
    };
    ASSERT_TRUE(port().attachToParent(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::snprintf(buffer, sizeof buffer, "%s", "Delay");
        control->endings.clear();
        viewMan->startTextInputInplace(control.get(), sizeof buffer, buffer, nullptr);
        ASSERT_NE(viewMan->getNativeTextField(), nullptr);
        viewMan->getNativeTextField()->setText("Tape");
        // The point (300, 300) is inside the view but clear of the field, which covers x 10 to 110
        // and y 430 to 460. With x at -20 the click falls left of the view.
        port().injectEvent(mouse(EventType::LeftMouseDown, c.inView ? 300 : -20, 300, 1));
        port().injectEvent(mouse(EventType::LeftMouseUp, c.inView ? 300 : -20, 300, 1.1));
        EXPECT_STREQ(buffer, c.buffer);
        // Both ways report 0, even where the edit was dropped. Only the buffer tells them apart,
        // so an ending of 0 does not prove that new text was written.
        EXPECT_EQ(control->endings, std::vector<int>({ 0 }));
        EXPECT_EQ(viewMan->getTextInputState(), KT_ViewMan::kTextInputNone);
    }
}

TEST_F(CocoaNative, SingleLinePanelIsCentredAndExcludedFromRedraws)
{
    viewMan->openTextInputPanel(control.get(), sizeof buffer, buffer, nullptr, 0);
    const platform::PanelLayout* panel = viewMan->getNativePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->box.x, (480 - 300) / 2.0 - 9);
    EXPECT_EQ(panel->box.y, (480 - 104) / 2.0 + 13);
    EXPECT_EQ(panel->box.w, 318);
    EXPECT_EQ(panel->box.h, 130);
    EXPECT_EQ(viewMan->getTextInputState(), KT_ViewMan::kTextInputPanel);
    EXPECT_TRUE(viewMan->isInputBlocked());
    EXPECT_EQ(viewMan->getNativeTextField()->text(), "Delay");

    // Under the panel nothing is asked to redraw; beside it everything is.
    viewMan->requested.clear();
    // Counted from the top, the panel covers x 81 to 399 and y 149 to 279, so this rectangle, x
    // 100 to 120 and y 200 to 220, lies wholly beneath it. The same rectangle is painted again
    // after the commit, when it must be requested.
    const KT_Rect under { 100, 200, 20, 20 };
    viewMan->paint(&under);
    EXPECT_TRUE(viewMan->requested.empty());

    viewMan->getNativeTextField()->setText("Tape Echo");
    viewMan->commitTextInput(13, 0);
    EXPECT_STREQ(buffer, "Tape Echo");
    EXPECT_EQ(viewMan->getNativePanel(), nullptr);
    EXPECT_FALSE(viewMan->isInputBlocked());
    viewMan->paint(&under);
    EXPECT_FALSE(viewMan->requested.empty());
}

TEST_F(CocoaNative, PanelButtonsCommitOrCancel)
{
    ui->panelAnswers.push_back({ "Tape", platform::kNativeActionCancel });
    viewMan->openTextInputPanel(control.get(), sizeof buffer, buffer, nullptr, 0);
    EXPECT_STREQ(buffer, "Delay");
    // The last argument of 1 asks for the multi-line form, which keeps the line break that the
    // in-place field refuses and is taller, 226 against 130.
    ui->panelAnswers.push_back({ "two\nlines", platform::kNativeActionCommit });
    viewMan->openTextInputPanel(control.get(), sizeof buffer, buffer, nullptr, 1);
    EXPECT_STREQ(buffer, "two\nlines");
    EXPECT_EQ(control->endings, std::vector<int>({ 1, 0 }));
    ASSERT_EQ(ui->panels.size(), 2u);
    EXPECT_EQ(ui->panels[1].box.h, 226);
}

TEST_F(CocoaNative, MultiLinePanelEndsOnlyThroughItsButtons)
{
    viewMan->openTextInputPanel(control.get(), sizeof buffer, buffer, nullptr, 1);
    ASSERT_NE(viewMan->getNativeTextView(), nullptr);
    EXPECT_EQ(viewMan->getNativeTextView()->text(), "Delay");
    // The state stays at none although a panel is open, so Return and Escape find no input to end.
    // Whether this form is up can be seen from getNativePanel, not from the state.
    EXPECT_EQ(viewMan->getTextInputState(), KT_ViewMan::kTextInputNone);
    viewMan->commitTextInput(13, 0);
    viewMan->cancelTextInput(27, 0);
    EXPECT_NE(viewMan->getNativePanel(), nullptr);
    EXPECT_TRUE(control->endings.empty());
    // Opening another entry closes the panel first.
    viewMan->startTextInputInplace(control.get(), sizeof buffer, buffer, nullptr);
    EXPECT_EQ(viewMan->getNativePanel(), nullptr);
    EXPECT_NE(viewMan->getNativeTextField(), nullptr);
}

TEST_F(CocoaNative, MenuChoiceGoesToTheOwner)
{
    struct Case {
        int answer;
        bool handles;
        std::vector<int> chosen;
        bool printed;
    };
    // Dismissing the menu still reaches the owner, as index 0, and a separator is treated alike. A
    // declined choice changes only the printed line: popUpMenu returns 2 whether or not the owner
    // handles it.
    const Case cases[] = {
        { 2, true, { 2 }, false },
        { 2, false, { 2 }, true },
        { 0, true, { 0 }, false }, // dismissed
        { 3, true, { 0 }, false }, // a separator cannot be chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        control->chosen.clear();
        control->handles = c.handles;
        ui->menuAnswers.push_back(c.answer);
        viewMan->beginMenu(control.get(), { 5, 5 }, 0);
        viewMan->addMenuItem(0, 1, "Copy", nullptr, 0, nullptr);
        viewMan->addMenuItem(0, 2, "Paste", nullptr, 0, nullptr);
        viewMan->addMenuItem(0, 3, "", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        viewMan->addMenuItem(0, 4, nullptr, nullptr, 0, nullptr);
        // Without Option held this entry is left out of the shown menu, while the one with a null
        // title stays in and is recorded as "<nullptr>".
        viewMan->addMenuItem(0, 5, "Expert", nullptr, KT_ViewMan::kFlagAlternate, nullptr);
        testing::internal::CaptureStdout();
        const int result = viewMan->popUpMenu(0, 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.chosen[0]);
        EXPECT_EQ(control->chosen, c.chosen);
        EXPECT_EQ(out.find("Control doesn't want to handle Menu :-(") != std::string::npos, c.printed) << out;
        EXPECT_FALSE(viewMan->isMenuOpen());
    }
    EXPECT_EQ(ui->shownMenus.back(), "Copy|Paste|-|<nullptr>");
}

TEST_F(CocoaNative, OptionHeldShowsTheOptionOnlyEntries)
{
    port().setModifierFlags(platform::kModifierOption);
    // The answer counts entries as they were added, not rows on show: "Expert" is the only row,
    // yet 2 picks it.
    ui->menuAnswers.push_back(2);
    viewMan->beginMenu(control.get(), { 5, 5 }, 0);
    viewMan->addMenuItem(0, 1, "Simple", nullptr, KT_ViewMan::kFlagHasAlternate, nullptr);
    viewMan->addMenuItem(0, 2, "Expert", nullptr, KT_ViewMan::kFlagAlternate, nullptr);
    viewMan->popUpMenu(0, 0);
    EXPECT_EQ(ui->shownMenus.back(), "Expert");
    EXPECT_EQ(control->chosen, std::vector<int>({ 2 }));
}

TEST_F(CocoaNative, WithoutAPortTheViewManagersOwnFormsServe)
{
    view->setNativeUI(nullptr);
    viewMan->beginMenu(control.get(), { 5, 5 }, 0);
    viewMan->addMenuItem(0, 1, "Copy", nullptr, 0, nullptr);
    // Here the owner hears nothing at all, unlike a menu dismissed through a port, which hands it
    // index 0.
    EXPECT_EQ(viewMan->popUpMenu(1, 0), 0);
    EXPECT_TRUE(control->chosen.empty());
    viewMan->openTextInputPanel(control.get(), sizeof buffer, buffer, nullptr, 0);
    EXPECT_EQ(viewMan->getNativePanel(), nullptr);
    EXPECT_EQ(viewMan->getTextInputOpenCount(), 1);
}

TEST_F(CocoaNative, APortThatShowsOnlyMenusLeavesTextToTheViewManager)
{
    // Menus and text are decided separately: with showsText false the panel falls back to the view
    // manager's own form, counted by getTextInputOpenCount, while the menu below still takes its
    // answer from the port.
    struct MenusOnly : platform::ScriptedNativeUI {
        bool showsText() const override { return false; }
    };
    auto menusOnly = std::make_shared<MenusOnly>();
    view->setNativeUI(menusOnly);
    menusOnly->fieldAnswers.push_back({ "Echo", platform::kKeyCodeReturn });
    viewMan->openTextInputPanel(control.get(), sizeof buffer, buffer, nullptr, 0);
    EXPECT_TRUE(menusOnly->panels.empty());
    EXPECT_EQ(viewMan->getNativePanel(), nullptr);
    EXPECT_EQ(viewMan->getTextInputOpenCount(), 1);
    menusOnly->menuAnswers.push_back(1);
    viewMan->beginMenu(control.get(), { 5, 5 }, 0);
    viewMan->addMenuItem(0, 1, "Copy", nullptr, 0, nullptr);
    EXPECT_EQ(viewMan->popUpMenu(0, 0), 1);
    EXPECT_EQ(control->chosen, std::vector<int>({ 1 }));
}

TEST_F(CocoaNative, ArmedDragStartsAfterDistanceAndTime)
{
    ASSERT_TRUE(port().attachToParent(0));
    ListInitiator initiator;
    struct Case {
        double dx;
        double time;
        bool starts;
    };
    // The move is dx both across and up, so the sums are 24, 8 and 12. The first is far enough but
    // too early at 0.1, the second late enough but too short, and only 12 at 0.3 meets both
    // conditions.
    const Case cases[] = { { 12, 0.1, false }, { 4, 0.5, false }, { 6, 0.3, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        port().injectEvent(mouse(EventType::LeftMouseDown, 50, 50, 0));
        // The session takes its point from the top, so the press at y 50 from the bottom becomes
        // 480 - 50 = 430. The core is a source from this call on, before any platform drag exists.
        KT_DragDrop::Session* session = viewMan->beginDragSession(&initiator, { 50, 430 });
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(viewMan->getDragSession(), session);
        EXPECT_EQ(view->sessionCore().mState, KT_DragDrop::SessionCore::kSource);
        // Horizontal and vertical distances add up.
        port().injectEvent(mouse(EventType::LeftMouseDragged, 50 + c.dx, 50 + c.dx, c.time));
        EXPECT_EQ(view->draggingSession() != nullptr, c.starts);
        if (platform::DraggingSession* drag = view->draggingSession()) {
            EXPECT_EQ(drag->draggingPasteboard().stringForType(platform::kPasteboardTypeString), "Warm Tape");
            drag->cancel({ 0, 0 });
        }
        // The release disarms a drag that never started; one that did start was cancelled above.
        // Either way the core must be idle again, since the next case arms the same view.
        port().injectEvent(mouse(EventType::LeftMouseUp, 50 + c.dx, 50 + c.dx, c.time));
        EXPECT_EQ(view->sessionCore().mState, KT_DragDrop::SessionCore::kIdle);
    }
}

TEST_F(CocoaNative, ForeignDragBecomesTheViewManagersDropSession)
{
    auto item = std::make_shared<platform::PasteboardItem>();
    item->setString(platform::kPasteboardTypeString, "hello");
    auto drag = platform::DraggingSession::beginForeign({ item }, platform::kDragOperationCopy);
    ASSERT_NE(drag, nullptr);
    // The drag is moved over the session core directly, with no mouse events. Entering makes the
    // core a destination and gives the view manager a session whose clipboard reads the foreign
    // item; cancelling brings the core back to idle.
    drag->moveTo(&view->sessionCore(), { 100, 100 }, platform::DraggingContext::OutsideApplication);
    KT_DragDrop::Session* session = viewMan->getDragSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->getClipboard().getString(KT_Clipboard::kText), "hello");
    EXPECT_EQ(view->sessionCore().mState, KT_DragDrop::SessionCore::kDestination);
    drag->cancel({ 0, 0 });
    EXPECT_EQ(view->sessionCore().mState, KT_DragDrop::SessionCore::kIdle);
}
