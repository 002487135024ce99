// The segment envelope editor over the "Wave" test module's 904-byte block: the block and its spans, the
// segment shapes and ratchets, the polygons, the gestures under the usage profiles, the magnifier link,
// the setup lines, damaged blocks, and the wave and envelope editors' golden picture.

#include "KT_View_SegmentEnvelope.h"

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_RecordingContext.h"
#include "KtEnvelopeSample.h"
#include "LogCapture.h"
#include "ViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using Env = KT_View_SegmentEnvelope;

/** A button that records what the envelope pushes to it. */
class Button : public TestControl {
public:
    using TestControl::TestControl;
    // Reads the value as a float, which is what the shape buttons get when the envelope reports
    // which of them is on.
    void setParameterValue(int, const void* value) override { state = *static_cast<const float*>(value); }
    // Starts at -1, which is neither off (0) nor on (1), so a button that was never pushed to
    // cannot pass for one that was switched.
    float state = -1;
};

// Holds one engine, one interface over it, one view manager over that, and a main control bound to
// the "Wave" module's "SegEnv" parameter. Tests that need more controls get them from make(), so
// every control made that way works on the same engine parameter.
class SegmentEnvelopeTest : public ::testing::Test {
protected:
    // The order matters: each object is built on a raw pointer to the one before it, and the
    // engine's block is filled before the control is connected, so that both sides start from the
    // same fresh values.
    void SetUp() override
    {
        Env::registerType();
        engine = std::make_unique<KtWaveEngine::Engine>();
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        // The engine's block starts as a fresh control's.
        const KT_SegmentEnvelopeData fresh = KT_SegmentEnvelopeData::fresh();
        std::memcpy(engine->wave->envelope, &fresh, sizeof fresh);
        // 320 wide: 10 pixels a slot; segment 4g covers x 40 g ... 40 g + 40.
        env = make({ 0, 0, 320, 150 }, "Env");
    }
    // Takes the objects down in the reverse order of SetUp, because the view manager still points
    // to the interface and the interface to the engine. The engine is disengaged last, when
    // nothing uses it any more.
    void TearDown() override
    {
        viewMan.reset();
        viewInterface.reset();
        engine->disengage();
    }
    // Places the control in the view manager and binds it to the shared parameter. The caller gets
    // a plain pointer and does not delete it.
    Env* make(const KT_Rect& bounds, const char* name)
    {
        Env* e = KtEnvelopeSample::place<Env>(*viewMan, bounds, name);
        e->connectParameterPort(0, viewInterface->findParameter("Wave", "SegEnv"));
        return e;
    }
    // Gives the block the control is editing, by reference, so a test can set up a value directly.
    // Such a write does not go through a gesture; engineBlock() is what shows whether an edit was
    // sent.
    KT_SegmentEnvelopeData& data() { return env->envelope(); }
    // Copies the bytes out of the engine, so the result is a snapshot: call it again after a
    // further edit.
    KT_SegmentEnvelopeData engineBlock()
    {
        KT_SegmentEnvelopeData d;
        std::memcpy(&d, engine->wave->envelope, sizeof d);
        return d;
    }
    // Draws into a recorder and counts the calls whose text begins with "strokeCurrentPath"; rfind
    // with position 0 is a prefix test. A control showing the whole fresh block gives 8, one
    // stroke for each active segment.
    int strokes(Env* e)
    {
        KT_RecordingContext context;
        e->draw(&context);
        return int(std::count_if(context.calls().begin(), context.calls().end(),
            [](const std::string& call) { return call.rfind("strokeCurrentPath", 0) == 0; }));
    }

    // Members are destroyed from the last to the first, so this declaration order also keeps the
    // engine alive longest should TearDown not run.
    std::unique_ptr<KtWaveEngine::Engine> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
    Env* env = nullptr;
};

// Lays each piece out as eight numbers: start, two control points and end, x before y. One piece
// therefore compares against 8 expected numbers and two pieces against 16, so a wrong piece count
// shows up as a wrong size.
std::vector<float> flat(const KT_CubicSegment* pieces, int n)
{
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
        for (const vec2& p : { pieces[i].p0, pieces[i].c1, pieces[i].c2, pieces[i].p3 }) {
            out.push_back(p.x);
            out.push_back(p.y);
        }
    return out;
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want, const char* what)
{
    // Leaves this helper when the sizes differ, which keeps the loop inside both vectors. The
    // calling test goes on with its next case.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << what << " at " << i;
}

} // namespace

TEST_F(SegmentEnvelopeTest, FreshBlockLayoutAndSpans)
{
    // The header takes 8 bytes and each array 32 slots of 4 bytes, so the offsets rise by 128: 8,
    // 136, 264 and so on. The last array starts at 776 and ends at 904, the size of the whole
    // block.
    EXPECT_EQ(offsetof(KT_SegmentEnvelopeData, shape), 8u);
    EXPECT_EQ(offsetof(KT_SegmentEnvelopeData, active), 136u);
    EXPECT_EQ(offsetof(KT_SegmentEnvelopeData, curve), 264u);
    EXPECT_EQ(offsetof(KT_SegmentEnvelopeData, min), 392u);
    EXPECT_EQ(offsetof(KT_SegmentEnvelopeData, max), 520u);
    EXPECT_EQ(offsetof(KT_SegmentEnvelopeData, ratchet), 648u);
    EXPECT_EQ(offsetof(KT_SegmentEnvelopeData, reserved1), 776u);
    const KT_SegmentEnvelopeData& d = env->ownData();
    for (int s = 0; s < 32; ++s) {
        EXPECT_EQ(d.active[s], s % 4 == 0 ? 1 : 0);
        // Runs from -1 in slot 0 to 0.9375 in slot 31. Sixteenths are exact in a float, so a plain
        // equality check is enough.
        EXPECT_EQ(d.curve[s], -1 + float(s) / 16);
        EXPECT_EQ(d.min[s], 0);
        EXPECT_EQ(d.max[s], 1);
        EXPECT_EQ(d.ratchet[s], 1);
        EXPECT_EQ(d.shape[s], 0);
    }
    // A copy, so that switching slots on below leaves the control's own block as it was.
    KT_SegmentEnvelopeData e = d;
    // A span is the distance to the next active slot. With 0 and 4 active, slot 0 spans 4;
    // switching slot 2 on cuts that to 2, and slot 3 then leaves slot 2 with a span of 1.
    EXPECT_EQ(e.span(0), 4);
    e.active[2] = 1;
    EXPECT_EQ(e.span(0), 2);
    EXPECT_EQ(e.span(2), 2);
    e.active[3] = 1;
    EXPECT_EQ(e.span(2), 1);
    EXPECT_EQ(e.span(3), 1);
    // The created control is not added to the tree, so the test owns it and the pointer deletes
    // it.
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("SegmentEnvelope", nullptr));
    ASSERT_NE(dynamic_cast<Env*>(made.get()), nullptr);
    EXPECT_EQ(made->getPosition()->w, 256);
    EXPECT_EQ(made->getPosition()->h, 64);
    EXPECT_EQ(made->getNumListeners(), 3);
}

// In the expected points x runs from 0 to 1 over the segment and y is the level. Saw is one piece
// falling from 1 to 0, whose control points move to the upper right corner at curve 1 and to the
// lower left at -1. Square uses the curve as its high share: half at 0, all at 1, none at -1, and
// a part of no width gives no piece. Triangle is two pieces meeting at (0.5, 1).
TEST_F(SegmentEnvelopeTest, ShapesInUnitCoordinates)
{
    KT_SegmentEnvelopeData d = KT_SegmentEnvelopeData::fresh();
    KT_CubicSegment p[32];
    const struct {
        int shape;
        float curve;
        std::vector<float> points;
    } cases[] = {
        { 0, 0, { 0, 1, 0.25f, 0.75f, 0.75f, 0.25f, 1, 0 } },
        { 0, 1, { 0, 1, 1, 1, 1, 1, 1, 0 } },
        { 0, -1, { 0, 1, 0, 0, 0, 0, 1, 0 } },
        { 7, 0, { 0, 1, 0.25f, 0.75f, 0.75f, 0.25f, 1, 0 } }, // an unknown shape draws as Saw
        { 1, -1, { 0, 0, 0.5f, 0, 0.5f, 0, 1, 0 } },
        { 1, 1, { 0, 1, 0.5f, 1, 0.5f, 1, 1, 1 } },
        { 1, 0, { 0, 1, 0.25f, 1, 0.25f, 1, 0.5f, 1, 0.5f, 0, 0.75f, 0, 0.75f, 0, 1, 0 } },
        { 2, 0.5f, { 0, 0, 0.25f, 0, 0.25f, 1, 0.5f, 1, 0.5f, 1, 0.75f, 1, 0.75f, 0, 1, 0 } },
        { 2, -1, { 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 1, 0.5f, 1, 0.5f, 0, 0.5f, 0, 1, 0 } },
    };
    for (const auto& c : cases) {
        d.shape[1] = c.shape;
        d.curve[1] = c.curve;
        // Segment 1 is not active in a fresh block, so the curve is built from the slot's values
        // whatever its active flag says. The return value is the number of pieces written to the
        // buffer.
        const int n = Env::buildSegmentCurve(p, d, 1);
        expectNear(flat(p, n), c.points, ("shape " + std::to_string(c.shape) + " curve " + std::to_string(c.curve)).c_str());
    }
}

TEST_F(SegmentEnvelopeTest, RatchetsRepeatHoldAndShrink)
{
    KT_SegmentEnvelopeData d = KT_SegmentEnvelopeData::fresh();
    d.curve[0] = 0;
    // A minimum above 0 makes the hold level visible in the results: a hold starts at 0.2, while a
    // copy of the shape starts at 1.
    d.min[0] = 0.2f;
    KT_CubicSegment p[32];
    // Collects just the starts and the final end, which is enough to see where copies and holds
    // begin. It reads the last piece, so it needs at least one piece to have been built.
    auto ends = [&](float ratchet) {
        d.ratchet[0] = ratchet;
        const int n = Env::buildSegmentCurve(p, d, 0);
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(p[i].p0.x);
            out.push_back(p[i].p0.y);
        }
        out.push_back(p[n - 1].p3.x);
        return out;
    };
    // Starts (x, y) of each piece, then the last end x.
    expectNear(ends(2), { 0, 1, 0.5f, 1, 1 }, "two whole copies");
    // A ratchet with a fraction mixes copies and holds: 1.25 gives the shape three quarters of the
    // width, and 2.5 splits the width into thirds with the hold in the middle. In the 3.75 case
    // further down, half height means 0.2 + 0.5 * (1 - 0.2) = 0.6.
    expectNear(ends(1.25f), { 0, 1, 0.75f, 0.2f, 1 }, "the shape in 0.75 and a hold");
    expectNear(ends(2.5f), { 0, 1, 1.0f / 3, 0.2f, 2.0f / 3, 1, 1 }, "copy, hold, copy");
    // 3.75: four copies, the last at half height about the end level.
    expectNear(ends(3.75f), { 0, 1, 0.25f, 1, 0.5f, 1, 0.75f, 0.6f, 1 }, "the last copy at half height");
    // Far above 4 the copies stop when the buffer is full.
    d.shape[0] = 1;
    // Square at curve 0 takes two pieces a copy, so 1000 copies would need 2000 pieces. The result
    // has to stay within the 32 that the array holds.
    d.ratchet[0] = 1000;
    EXPECT_LE(Env::buildSegmentCurve(p, d, 0), 32);
}

// The tips lie at mid height, and the slanted sides run half the height divided by the root of 3
// sideways. At 100 x 40 that run is 11.5, more than the inset of 10, so both tips would leave the
// bounds; each is cut into two points, which turns 6 points into 8.
TEST_F(SegmentEnvelopeTest, HexagonBackgroundAndClip)
{
    const struct {
        KT_Rect bounds;
        size_t points;
    } cases[] = { { { 10, 20, 100, 40 }, 8 }, { { 10, 20, 400, 100 }, 6 } };
    for (const auto& c : cases) {
        Env* e = make(c.bounds, "Hex");
        e->setHexagonClip(10);
        std::vector<vec2> polygon;
        e->makeBackgroundHexagon(polygon);
        ASSERT_EQ(polygon.size(), c.points);
        if (c.points == 8) {
            EXPECT_NEAR(polygon[2].x, 110, 1e-4) << "cut at the right side";
            EXPECT_NEAR(polygon[7].x, 10, 1e-4) << "cut at the left side";
        } else {
            // The left tip at 400 x 100: the inset is a tenth of the width, 40, and the side runs
            // back 50 / 1.732 = 28.9, so the tip is at x = 10 + 40 - 28.9 = 21.1, inside the
            // bounds and not cut.
            EXPECT_NEAR(polygon[5].x, 10 + 40 - 50 / std::sqrt(3.0f), 1e-3);
            EXPECT_NEAR(polygon[5].y, 70, 1e-4);
        }
        std::vector<vec2> clip;
        e->makeClipPolygon(clip);
        // The clip polygon is cut by the same rule, so it has as many points as the background.
        EXPECT_EQ(clip.size(), c.points);
    }
    std::vector<vec2> none;
    env->makeBackgroundHexagon(none);
    EXPECT_TRUE(none.empty());
}

// A level moves by the dragged distance over the control's height. 15 pixels up give 15 / 150 =
// 0.1 and 15 / 300 = 0.05; at 301 the plain quotient would be 0.0498, and the expected 0.55 shows
// that the result is rounded to a step.
TEST_F(SegmentEnvelopeTest, HandleDragsQuantiseByHeight)
{
    const struct {
        float height, expected;
    } cases[] = { { 150, 0.6f }, { 300, 0.55f }, { 301, 0.55f } };
    for (const auto& c : cases) {
        Env* e = make({ 0, 0, 320, c.height }, "Levels");
        e->envelope().max[4] = 0.5f;
        // Moves the pointer over segment 4, which covers x 40 to 80, before its handle is looked
        // for.
        e->mouseMoved({ 45, 75 });
        // The Max handle's box: x up to 20 from the segment start, y around (1 - 0.5) (H - 10).
        const vec2 grab { 45, (c.height - 10) / 2 + 5 };
        ASSERT_EQ(e->hitTestSegment(grab, 4), Env::MaxHandle);
        ASSERT_TRUE(e->mouseDown(grab, 0));
        e->mouseDrag(grab - vec2 { 0, 15 }, 0);
        EXPECT_NEAR(e->envelope().max[4], c.expected, 1e-6) << c.height;
        e->mouseUp(grab - vec2 { 0, 15 }, 0);
        // Fetched after the mouse is up, to show that the new level reached the engine and not
        // just the control.
        KT_SegmentEnvelopeData sent = engineBlock();
        EXPECT_NEAR(sent.max[4], c.expected, 1e-6);
        if (c.height == 150) {
            EXPECT_STREQ(viewMan->getDisplayRecord(0)->name, "Max");
            // The read-out is in percent, so a level of 0.6 shows as 60. atof reads the leading
            // number and ignores whatever text follows it.
            EXPECT_NEAR(std::atof(viewMan->getDisplayRecord(0)->value), 60, 1e-3);
        }
    }
}

// Each tool drag is measured from its press point and starts at the value the segment already has.
// The 150-pixel moves go as far as the control is high, which reaches the last shape upwards and
// the first one downwards.
TEST_F(SegmentEnvelopeTest, ToolDragsStartOnTheCurrentValue)
{
    data().shape[8] = 1;
    data().max[8] = 0.7f; // rising, and the Max handle clear of the tools
    data().min[8] = 0.8f;
    env->mouseEnter({ 1, 1 });
    const KT_Rect shapeTool = env->getToolRect(8, Env::ShapeTool);
    const vec2 press { shapeTool.x + 2, shapeTool.y + 2 };
    env->mouseMoved(press);
    ASSERT_TRUE(env->mouseDown(press, 0));
    EXPECT_EQ(env->getDragPart(), Env::ShapeTool);
    env->mouseDrag(press + vec2 { 0, 1 }, 0);
    EXPECT_EQ(data().shape[8], 1) << "a drag begins on the current shape";
    env->mouseDrag(press - vec2 { 0, 150 }, 0);
    EXPECT_EQ(data().shape[8], 2);
    env->mouseDrag(press + vec2 { 0, 150 }, 0);
    EXPECT_EQ(data().shape[8], 0);
    // A rising segment's curve follows the pointer the other way.
    const KT_Rect curveTool = env->getToolRect(8, Env::CurveTool);
    data().curve[8] = 0;
    // The shape drag was not released; this press starts a new drag on the curve tool, and the
    // curve changes from here on.
    env->mouseDown({ curveTool.x + 2, curveTool.y + 2 }, 0);
    env->mouseDrag({ curveTool.x + 2, curveTool.y + 2 - 15 }, 0);
    // 15 pixels of 150 are 0.1. The minimum of 0.8 lies above the maximum of 0.7, so the segment
    // rises and an upward drag lowers the curve.
    EXPECT_NEAR(data().curve[8], -0.1f, 1e-6);
    const KT_Rect ratchetTool = env->getToolRect(8, Env::RatchetTool);
    env->mouseDown({ ratchetTool.x + 2, ratchetTool.y + 2 }, 0);
    env->mouseDrag({ ratchetTool.x + 2, ratchetTool.y + 2 - 600 }, 0);
    // 600 pixels is four times the control's height, yet the ratchet stops at its upper limit of
    // 4.
    EXPECT_EQ(data().ratchet[8], 4);
}

// The magnifier draws the group at its step together with the neighbours that exist: two strokes
// at either end of the block (steps 0 and 28) and three in between. Selection runs both ways,
// since keys and clicks in the main control move the magnifier and a click in the magnifier moves
// the main control's selection.
TEST_F(SegmentEnvelopeTest, MagnifierShowsOneGroupAndFollowsTheSelection)
{
    Env* magnifier = make({ 0, 160, 320, 100 }, "Mag");
    env->setMagnifier(magnifier);
    EXPECT_EQ(magnifier->getMagnifySource(), env);
    EXPECT_EQ(&magnifier->envelope(), &env->envelope()) << "one block";
    const struct {
        int step, drawn;
    } cases[] = { { 0, 2 }, { 28, 2 }, { 8, 3 } };
    for (const auto& c : cases) {
        magnifier->setMagnifyStep(env, c.step);
        EXPECT_EQ(strokes(magnifier), c.drawn) << c.step;
    }
    // Step 0: the group fills 40 ... 280; the margin beside group 0 finds nothing.
    magnifier->setMagnifyStep(env, 0);
    EXPECT_EQ(magnifier->findSegmentAt({ 20, 200 }), -1);
    EXPECT_EQ(magnifier->findSegmentAt({ 100, 200 }), 0);
    // The right margin shows the next group, so a point there finds segment 4.
    EXPECT_EQ(magnifier->findSegmentAt({ 300, 200 }), 4);
    EXPECT_EQ(strokes(env), 8);

    // Option-arrows walk the active slots; the first press without a selection takes the first.
    env->setSelectedSegment(-1);
    EXPECT_TRUE(env->handleKeyEvent(29, KT_ViewControl::kModOption));
    EXPECT_EQ(env->getSelectedSegment(), 0);
    EXPECT_EQ(magnifier->getMagnifyStep(), 0);
    // Code 29 steps forward and 28 steps back. The key counts as handled even where there is
    // nowhere to go.
    EXPECT_TRUE(env->handleKeyEvent(28, KT_ViewControl::kModOption));
    EXPECT_EQ(magnifier->getMagnifyStep(), 0) << "nothing before the first";
    env->handleKeyEvent(29, KT_ViewControl::kModOption);
    EXPECT_EQ(magnifier->getMagnifyStep(), 4);
    // A click in the magnifier's margin selects the neighbour group's segment.
    magnifier->mouseDown({ 300, 200 }, 0);
    EXPECT_EQ(magnifier->getMagnifyStep(), 8);
    EXPECT_EQ(env->getSelectedSegment(), 8);
    // Under "select only" a body drag in the main control selects what the pointer crosses.
    env->setUsageProfile(Env::kSelectOnly);
    env->applyUsageProfile();
    // x = 5 lies in segment 0 and x = 125 in slot 12, as a slot is 10 pixels wide. The magnifier
    // ends on the segment under the last drag point.
    ASSERT_TRUE(env->mouseDown({ 5, 75 }, 0));
    env->mouseDrag({ 125, 75 }, 0);
    EXPECT_EQ(magnifier->getMagnifyStep(), 12);

    // Without a magnifier the arrows change nothing.
    Env* alone = make({ 0, 0, 320, 150 }, "Alone");
    EXPECT_TRUE(alone->handleKeyEvent(29, KT_ViewControl::kModOption));
    EXPECT_EQ(alone->getSelectedSegment(), -1);
    EXPECT_FALSE(alone->mouseDown({ 5, 75 }, 0)) << "a body click without magnifier is not taken";
}

TEST_F(SegmentEnvelopeTest, AMagnifierWhoseSourceGoesUsesItsOwnBlock)
{
    // Controls outside the tree, so each can go on its own.
    const KT_Rect top { 0, 0, 320, 150 }, bottom { 0, 160, 320, 100 };
    auto magnifier = std::make_unique<Env>(viewMan.get(), &bottom);
    auto source = std::make_unique<Env>(viewMan.get(), &top);
    source->setMagnifier(magnifier.get());
    magnifier->setMagnifyStep(source.get(), 4);
    source->envelope().max[4] = 0.25f;
    EXPECT_EQ(magnifier->envelope().max[4], 0.25f);
    // The magnifier has been editing the source's block, so the source must detach itself on its
    // way out. Otherwise the magnifier would go on using freed memory; with the link gone it
    // returns to its own block and shows all 8 segments.
    source.reset();
    EXPECT_EQ(magnifier->getMagnifySource(), nullptr);
    EXPECT_EQ(magnifier->getMagnifyStep(), -1);
    EXPECT_EQ(&magnifier->envelope(), &magnifier->ownData());
    EXPECT_EQ(strokes(magnifier.get()), 8);
    // And the other way round: the source forgets a magnifier that has gone.
    auto second = std::make_unique<Env>(viewMan.get(), &top);
    auto lens = std::make_unique<Env>(viewMan.get(), &bottom);
    second->setMagnifier(lens.get());
    lens.reset();
    EXPECT_EQ(second->getMagnifier(), nullptr);
    // The key handler uses the magnifier link, so this press would reach the deleted control if
    // the link had been kept.
    EXPECT_TRUE(second->handleKeyEvent(29, KT_ViewControl::kModOption));
}

// The profile decides what the wheel edits: under kMouseAll it steps the shape and wraps at both
// ends, under kMouseMenu it changes the ratchet and stops at the limit. The same point and wheel
// movement therefore give different edits.
TEST_F(SegmentEnvelopeTest, WheelDoubleClickAndShapeMenuUnderTheProfiles)
{
    auto wheel = [&](vec2 at, float delta, int modifiers) {
        vec2 p = at; // through the view manager, which keeps the pointer of its last event
        viewMan->handleMouseWheel(p, modifiers, delta);
    };
    env->setUsageProfile(Env::kMouseAll);
    env->applyUsageProfile();
    data().shape[4] = 2;
    wheel({ 45, 75 }, 1, 0);
    EXPECT_EQ(data().shape[4], 0) << "Triangle to Saw";
    wheel({ 45, 75 }, -1, 0);
    EXPECT_EQ(data().shape[4], 2) << "Saw to Triangle";
    env->setUsageProfile(Env::kMouseMenu);
    env->applyUsageProfile();
    data().ratchet[4] = 3.995f;
    wheel({ 45, 75 }, 1, KT_ViewControl::kModShift);
    EXPECT_EQ(data().ratchet[4], 4);
    wheel({ 45, 75 }, 1, 0);
    EXPECT_EQ(data().ratchet[4], 4);
    // The context click under "mouse+menu": Saw, Square, Triangle with the current one ticked.
    std::vector<std::pair<std::string, int>> items;
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> list) {
        for (const KT_MenuItem& item : list)
            items.push_back({ item.text, item.flags & KT_ViewMan::kFlagChecked });
        // The answer is an index into the offered list, so 1 picks Square.
        return 1;
    });
    data().shape[4] = 2;
    env->mouseDown({ 45, 75 }, KT_ViewControl::kModControl);
    // The chooser refers to this test's local list, so it is removed as soon as the click is done.
    viewMan->setMenuChooser(nullptr);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].first, "Saw");
    EXPECT_NE(items[2].second, 0);
    EXPECT_EQ(data().shape[4], 1) << "Square chosen";
    // Double-click: a main control swaps Max and Min.
    data().max[4] = 1;
    data().min[4] = 0;
    env->doubleClick({ 45, 75 }, 0);
    EXPECT_EQ(data().max[4], 0);
    EXPECT_EQ(data().min[4], 1);
    EXPECT_EQ(engineBlock().min[4], 1);
}

TEST_F(SegmentEnvelopeTest, ShapeButtonsActAsARadioGroup)
{
    Button* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new Button(viewMan.get(), { 0, 0, 10, 10 });
        viewMan->addControl(buttons[i], nullptr);
        // The listener number is the shape number: 0 Saw, 1 Square, 2 Triangle.
        env->setListener(i, buttons[i]->getPort(0));
    }
    LogCapture log;
    const float on = 1;
    env->listenerValueChanged(1, &on);
    EXPECT_EQ(data().shape[0], 0) << "no selection: nothing changes";
    env->setSelectedSegment(4);
    // A button applies its shape to the selected segment, sends the block to the engine, and tells
    // the buttons which of them is now on.
    env->listenerValueChanged(2, &on);
    EXPECT_EQ(data().shape[4], 2);
    EXPECT_EQ(engineBlock().shape[4], 2);
    EXPECT_EQ(buttons[2]->state, 1);
    EXPECT_EQ(buttons[0]->state, 0);
    const float off = 0;
    env->listenerValueChanged(2, &off);
    EXPECT_EQ(buttons[2]->state, 1) << "switched off while selected: comes back on";
}

TEST_F(SegmentEnvelopeTest, SetupLinesKeepTheMagnifierAndSizes)
{
    Env* magnifier = make({ 0, 160, 320, 100 }, "Lens");
    env->setMagnifier(magnifier);
    const std::string text = written([&](std::FILE* f) { env->outputProperties(f); });
    // The link is saved as the magnifier's name. Reading it back looks that name up, so the named
    // control has to exist by then.
    EXPECT_NE(text.find("PROPERTY control='Env' name='magnifier' id='0' value='Lens'"), std::string::npos) << text;
    EXPECT_EQ(text.find("tool size"), std::string::npos) << "a new control's tool size is the default";
    Env* reread = make({ 0, 0, 320, 150 }, "Reread");
    reread->setProperty("magnifier", 0, "Lens");
    EXPECT_EQ(reread->getMagnifier(), magnifier);
    reread->setProperty("tool size", 0, "24");
    EXPECT_EQ(reread->getToolSize(), 24);
    // A name of another kind of control leaves no magnifier.
    auto* other = new TestControl(viewMan.get(), { 0, 0, 10, 10 });
    other->setName("Plain");
    viewMan->addControl(other, nullptr);
    reread->setProperty("magnifier", 0, "Plain");
    EXPECT_EQ(reread->getMagnifier(), nullptr);
}

TEST_F(SegmentEnvelopeTest, DamagedBlocksAreRefusedOrTakenWhole)
{
    LogCapture log;
    KT_parameter* p = viewInterface->findParameter("Wave", "SegEnv");
    const KT_SegmentEnvelopeData before = data();
    KT_SegmentEnvelopeData changed = before;
    changed.max[0] = 0.3f;
    // The parameter's maximum serves as the size in bytes of the incoming block. One byte short of
    // 904 is refused, and so is the NaN below, which compares false with any size; a larger size
    // is accepted and the first 904 bytes are used.
    p->max = 903;
    env->setParameterValue(0, &changed);
    EXPECT_EQ(data().max[0], 1) << "short block refused";
    p->max = std::numeric_limits<float>::quiet_NaN();
    env->setParameterValue(0, &changed);
    EXPECT_EQ(data().max[0], 1);
    p->max = 5000;
    std::vector<unsigned char> big(5000, 0xEE);
    std::memcpy(big.data(), &changed, sizeof changed);
    env->setParameterValue(0, big.data());
    EXPECT_EQ(data().max[0], 0.3f);
    // The last entry of the block, bytes 900 to 903.
    EXPECT_EQ(data().reserved1[31], 0) << "only the block's own bytes";
    p->max = 904;

    // NaN levels, curves and ratchets, shapes and actives out of range, and random bit flips all draw,
    // hover and edit without a stray read.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    KT_SegmentEnvelopeData odd = before;
    odd.max[0] = nan;
    odd.curve[4] = nan;
    odd.ratchet[8] = nan;
    odd.ratchet[12] = std::numeric_limits<float>::infinity();
    odd.shape[16] = -7;
    odd.active[17] = 99;
    env->setParameterValue(0, &odd);
    env->setHexagonClip(5);
    strokes(env);
    // A fixed seed gives the same sequence of damaged blocks and pointer positions on each run, so
    // a failing round can be repeated.
    std::mt19937 random(904);
    for (int round = 0; round < 100; ++round) {
        KT_SegmentEnvelopeData flipped = before;
        auto* bytes = reinterpret_cast<unsigned char*>(&flipped);
        for (int k = 0; k < 6; ++k) {
            // Picks one of 904 * 8 = 7232 bits; the division below finds its byte and the
            // remainder its place in it. Bit 17, for example, is bit 1 of byte 2.
            const size_t bit = random() % (sizeof flipped * 8);
            bytes[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        }
        env->setParameterValue(0, &flipped);
        // Stays inside the control's 320 x 150 area, so that the gestures meet its segments,
        // handles and tools.
        const vec2 at { float(random() % 320), float(random() % 150) };
        env->mouseMoved(at);
        env->mouseDown(at, 0);
        env->mouseDrag(at - vec2 { 0, 20 }, 0);
        env->mouseUp(at - vec2 { 0, 20 }, 0);
        // Draws in every tenth round. The loop compares no values; it passes by getting through
        // all the rounds.
        if (round % 10 == 0)
            strokes(env);
    }
}

// Needs no fixture, as the sample renders the scene into the bitmap context by itself.
TEST(EnvelopeGroup, WaveAndEnvelopeEditorsMatchTheGolden)
{
    KT_CG_Context context(KtEnvelopeSample::kWidth, KtEnvelopeSample::kHeight);
    KtEnvelopeSample::render(context, KtEnvelopeSample::kWidth, KtEnvelopeSample::kHeight);
    // The picture is looked up below the directory named by KT_TEST_DATA, or below the working
    // directory when that is not set.
    const char* root = std::getenv("KT_TEST_DATA");
    const std::filesystem::path golden = std::filesystem::path(root ? root : ".") / "data" / "golden" / "envelope.png";
    // Within 3 steps on at most 0.2 % of the pixels: anti-aliased edges may round apart.
    EXPECT_TRUE(matchesGolden(context, golden.string(), GoldenTolerance { 3, 0.002 }));
}
