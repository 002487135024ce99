// The key focus frame: following the view manager's selected control, gliding
// or jumping, leaving the overlay list, the brackets and the keyboard-control
// toggle.

#include "KT_Colour.h"
#include "KT_KeyFocusVisualizer.h"
#include "KT_RecordingContext.h"
#include "KT_ViewMan.h"

#include "ViewFixture.h"

#include <cmath>

namespace {

// Fixture with one focus frame and two targets that differ in both position and size, so a move
// from a to b changes x, y, width and height together. Tests drive the frame by hand: focus()
// changes the selection and each frame->timer() call is one tick.
class FocusFrame : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        const KT_Rect bounds { 0, 0, 64, 64 };
        frame = new KT_KeyFocusVisualizer(viewMan.get(), &bounds);
        viewMan->addControl(frame, nullptr);
        frame->setVisible(true, -1, false);
        frame->setEditState(0);
        a = make({ 100, 100, 40, 20 });
        b = make({ 200, 150, 60, 30 });
        // The bound parameter sets a and b apart from the plain control used further down, which
        // has none and gets only a transparent frame.
        for (TestControl* c : { a, b })
            c->connectParameterPort(0, viewInterface->findParameter("Test", "Int"));
        // Needed by the tests that expect a frame: with keyboard control off, a tick drops the
        // target and takes the frame off the overlay list.
        viewMan->setKeyControlEnabled(true);
    }
    void focus(KT_ViewControl* c, bool byMouse = false) { viewMan->setSelectedControl(c, byMouse); }
    // Grows the control's rectangle by e on each side, so width and height gain 2e: a at 100, 100,
    // 40, 20 with e = 5 becomes 95, 95, 50, 30.
    static KT_Rect widened(const KT_ViewControl* c, float e)
    {
        const KT_Rect* p = c->getPosition();
        return { p->x - e, p->y - e, p->w + 2 * e, p->h + 2 * e };
    }
    static void expectRect(const KT_Rect& r, const KT_Rect& e)
    {
        EXPECT_FLOAT_EQ(r.x, e.x);
        EXPECT_FLOAT_EQ(r.y, e.y);
        EXPECT_FLOAT_EQ(r.w, e.w);
        EXPECT_FLOAT_EQ(r.h, e.h);
    }
    // The frame counts as shown when it is in the view manager's on-top list; a negative index
    // means it is not there.
    bool shown() const { return viewMan->findOnTop(frame) >= 0; }

    KT_KeyFocusVisualizer* frame = nullptr;
    TestControl* a = nullptr;
    TestControl* b = nullptr;
};

TEST_F(FocusFrame, ControlsNoLongerDrawTheirOwnFocusMark)
{
    EXPECT_FALSE(viewMan->showsFocusMarks());
}

TEST_F(FocusFrame, TheFirstFrameAppearsAtOnceAroundTheFocusedControl)
{
    // At one percent per tick a glide would need 100 ticks, so progress 1 after a single tick
    // proves that the first appearance does not glide.
    frame->speed = 1;
    focus(a);
    frame->timer();
    EXPECT_TRUE(shown());
    EXPECT_EQ(frame->getFocusTarget(), a);
    EXPECT_FLOAT_EQ(frame->getProgress(), 1);
    expectRect(frame->getCurrentRect(), widened(a, 5));
    KT_Rect reported;
    frame->getBounds(reported);
    expectRect(reported, widened(a, 5)); // the frame, not the control
}

TEST_F(FocusFrame, KeyMovesGlideBySpeedPercentPerTick)
{
    struct Case {
        float speed;
        int ticks;
    };
    // The tick count is 100 / speed rounded up: at 8 percent, 12 ticks reach 96 percent and the
    // 13th ends the move exactly on the target.
    for (const Case c : { Case { 8, 13 }, Case { 100, 1 }, Case { 50, 2 } }) {
        frame->speed = c.speed;
        focus(a);
        // Thirty ticks are more than the slowest case needs, so the frame rests on a before the
        // timed move to b starts. From the second case on it has to travel back from b first.
        for (int i = 0; i < 30; ++i)
            frame->timer();
        focus(b);
        for (int i = 0; i < c.ticks - 1; ++i)
            frame->timer();
        // A move of one tick has no state in between to look at.
        if (c.ticks > 1) {
            EXPECT_LT(frame->getProgress(), 1) << c.speed;
            EXPECT_GT(frame->getCurrentRect().x, widened(a, 5).x) << c.speed;
            EXPECT_LT(frame->getCurrentRect().x, widened(b, 5).x) << c.speed;
        }
        frame->timer();
        EXPECT_FLOAT_EQ(frame->getProgress(), 1) << c.speed;
        expectRect(frame->getCurrentRect(), widened(b, 5));
    }
}

TEST_F(FocusFrame, TheMovesAreLinear)
{
    frame->speed = 25;
    // Without excess the frame's rectangle equals the control's, so the halfway values are plain
    // averages of the two bounds.
    frame->excess = 0;
    focus(a);
    frame->timer();
    focus(b);
    frame->timer();
    frame->timer();
    // Half-way: x from 100 to 200, width from 40 to 60.
    EXPECT_FLOAT_EQ(frame->getCurrentRect().x, 150);
    EXPECT_FLOAT_EQ(frame->getCurrentRect().w, 50);
}

TEST_F(FocusFrame, AMouseSelectionJumps)
{
    focus(a);
    frame->timer();
    // The second argument marks the selection as made by mouse; one tick must then finish the
    // move, whatever distance lies between a and b.
    focus(b, true);
    frame->timer();
    EXPECT_FLOAT_EQ(frame->getProgress(), 1);
    expectRect(frame->getCurrentRect(), widened(b, 5));
}

TEST_F(FocusFrame, TheFrameGoesWithKeyboardControlOrTheSelection)
{
    focus(a);
    frame->timer();
    ASSERT_TRUE(shown());
    viewMan->setKeyControlEnabled(false);
    frame->timer();
    EXPECT_FALSE(shown());
    EXPECT_EQ(frame->getFocusTarget(), nullptr);

    viewMan->setKeyControlEnabled(true);
    frame->timer();
    ASSERT_TRUE(shown());
    // The selection is not touched while a is hidden, and the frame has to come back by itself on
    // the first tick after a is visible again.
    a->setVisible(false, -1, false);
    frame->timer();
    EXPECT_FALSE(shown()) << "a hidden control takes no frame";

    a->setVisible(true, -1, false);
    frame->timer();
    ASSERT_TRUE(shown());
    // No tick follows this change, so drawOnTop itself has to compare its target with the view
    // manager's selection.
    focus(nullptr);
    KT_RecordingContext context;
    frame->drawOnTop(&context);
    EXPECT_FALSE(shown()) << "drawing releases a target the view manager no longer selects";
}

TEST_F(FocusFrame, ArmsShrinkToFortyPercentOfASmallSide)
{
    frame->excess = 0;
    TestControl* small = make({ 10, 10, 13, 30 });
    focus(small);
    frame->timer();
    vec2 lines[8][2];
    frame->bracketLines(lines);
    // Inner width 13 - 3 = 10: arms of 4; inner height 27: arms of the full 12 (30 > 27, so 10.8).
    EXPECT_FLOAT_EQ(lines[0][1].x - lines[0][0].x, 4);
    EXPECT_FLOAT_EQ(lines[1][1].y - lines[1][0].y, 27 / 2.5f);
    EXPECT_FLOAT_EQ(lines[0][0].x, 11.5f) << "lines are inset by half their width";
    // A smaller corner length caps the arm: 4 is below the 10.8 that the height would allow.
    frame->corner = 4;
    frame->bracketLines(lines);
    EXPECT_FLOAT_EQ(lines[1][1].y - lines[1][0].y, 4);
    EXPECT_FLOAT_EQ(lines[7][0].y - lines[7][1].y, 4);
}

TEST_F(FocusFrame, ATargetThatTakesNoKeyFocusIsFramedTransparent)
{
    auto* colour = new KT_Colour(viewMan.get(), "FrameRed", 0xff0000ff);
    viewMan->addColour(colour);
    KT_RecordingContext context;
    focus(a);
    frame->timer();
    frame->drawOnTop(&context);
    EXPECT_TRUE(context.calls().empty()) << "nothing without a Focus Frame colour";

    frame->setColour(colour, KT_KeyFocusVisualizer::kFocusFrame);
    frame->drawOnTop(&context);
    EXPECT_EQ(context.getCurrentColour(), colour);
    int lines = 0;
    // rfind with position 0 is a prefix test; each matching call adds one.
    for (const std::string& call : context.calls())
        lines += call.rfind("drawLine", 0) == 0;
    EXPECT_EQ(lines, 8);

    // Clicking the frame control itself selects it; it takes no key focus.
    TestControl* plain = make({ 0, 100, 20, 20 });
    focus(plain, true);
    frame->timer();
    EXPECT_EQ(frame->getFocusTarget(), plain);
    context.clearCalls();
    frame->drawOnTop(&context);
    ASSERT_FALSE(context.calls().empty());
    EXPECT_EQ(context.calls().front(), "setColourRGBA 0 0 0 0");
}

TEST_F(FocusFrame, AClickTogglesKeyboardControlAndStartsNoDrag)
{
    // The false result means that no drag starts. SetUp left keyboard control on, so the first
    // click turns it off and the second on again.
    EXPECT_FALSE(frame->mouseDown({ 5, 5 }, 0));
    EXPECT_FALSE(viewMan->isKeyControlEnabled());
    EXPECT_FALSE(frame->mouseDown({ 5, 5 }, 0));
    EXPECT_TRUE(viewMan->isKeyControlEnabled());
    EXPECT_FALSE(frame->acceptsDoubleClick());
}

} // namespace
