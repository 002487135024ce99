/*
 * Plays mouse gestures against the tool that drags one bezier handle and the tool that rotates the
 * handles of selected points. Points store their handles relative to the box of the adjoining
 * segment, so angles and lengths are measured only after a copy of the curve has been converted to
 * absolute handles. The rotate tool has three ways of working: a drag turns, a plain click aligns,
 * and a drag with Option smooths.
 */
#include "CurveFixture.h"
#include "GestureDriver.h"
#include "HintCheck.h"
#include "LogCapture.h"
#include "UNO_HandleTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace UnoSpline;

namespace {

vec2 view(const Array& a, float x, float y)
{
    return GestureDriver::curveToView(a, { x, y });
}

// Degrees from straight down through +x to straight up.
double angleOf(vec2 v)
{
    // Negating y puts zero at straight down: (0, -1) gives 0, (1, 0) gives 90, (1, 1) gives 135
    // and (0, 1) gives 180. The handles of the rising curve start on its diagonal, hence the 135
    // in the rotation tests.
    return std::atan2(double(v.x), -double(v.y)) * 180.0 / std::numbers::pi;
}

vec2 absoluteOut(const Array& a, int i)
{
    // The conversion rewrites every handle, so it runs on a copy and the curve under test keeps
    // its relative ones.
    Array copy = a;
    makeHandlesAbsolute(copy);
    return copy.Points[i].OV;
}

vec2 absoluteIn(const Array& a, int i)
{
    Array copy = a;
    makeHandlesAbsolute(copy);
    return copy.Points[i].IV;
}

Array rising()
{
    // Both segments are boxes of 0.5 by 0.5, and only the middle point, which has a handle on each
    // side, is selected.
    Array a = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    selectPoints(a, { 1 });
    return a;
}

const vec2 kDown { 200, 100 };

} // namespace

TEST(PointHandleTool, HandleFollowsTheMouseInsideItsBoxAndStopsAtTheCorners)
{
    // Side 3 is the out handle and side 2 the in handle. The relative value is the target's offset
    // from the box's start divided by the box's size: (0.6, 0.7) in the box from (0.5, 0.5) to (1,
    // 1) gives (0.1 / 0.5, 0.2 / 0.5) = (0.2, 0.4). Targets outside are clamped per axis to 0 ..
    // 1.
    const struct {
        int side;
        vec2 target;
        vec2 relative;
    } cases[] = {
        { 3, { 0.6f, 0.7f }, { 0.2f, 0.4f } }, // inside the box of segment 1 -> 2
        { 3, { 5, 5 }, { 1, 1 } },             // far beyond the next point: the box's corner
        { 3, { 5, -5 }, { 1, 0 } },
        { 2, { -3, 2 }, { 0, 1 } },            // in handle, box of segment 0 -> 1
        { 2, { 0.25f, 0.1f }, { 0.5f, 0.2f } },
    };
    for (const auto& c : cases) {
        Array a = rising();
        UNO_PointHandle_Tool tool;
        GestureDriver d(a);
        // The press position is the same for both sides; the hit passed at the end names the point
        // and the handle.
        d.gesture(tool, kDown, view(a, c.target.x, c.target.y), 3, false, false,
                  { GestureDriver::HitKind::Handle, 1, c.side });
        const vec2 h = c.side == 3 ? a.Points[1].OV : a.Points[1].IV;
        EXPECT_NEAR(h.x, c.relative.x, 1e-5) << c.side << " " << c.target.x;
        EXPECT_NEAR(h.y, c.relative.y, 1e-5) << c.side << " " << c.target.x;
    }
}

TEST(PointHandleTool, AnIndexOutsideTheCurveChangesNothing)
{
    // One below the first index, one past the last of three points, and one far beyond.
    for (int index : { -1, 3, 300 }) {
        Array a = rising();
        const Array before = a;
        UNO_PointHandle_Tool tool;
        GestureDriver(a).gesture(tool, kDown, { 300, 0 }, 2, false, false, { GestureDriver::HitKind::Handle, index, 3 });
        for (int i = 0; i < a.numPoints; ++i) {
            EXPECT_EQ(a.Points[i].OV, before.Points[i].OV) << index;
            EXPECT_EQ(a.Points[i].IV, before.Points[i].IV) << index;
        }
    }
}

TEST(HandleRotateTool, OneTravelUnitTurnsByThirtyDegreesKeepingLengths)
{
    Array a = rising();
    const vec2 P = a.Points[1].position();
    // Lengths are taken before the gesture because it changes the curve.
    const float outLength = (absoluteOut(a, 1) - P).length();
    const float inLength = (P - absoluteIn(a, 1)).length();
    UNO_HandleRotate_Tool tool;
    GestureDriver(a).gesture(tool, kDown, kDown - vec2 { 0, 200 }, 7); // 200 px upwards
    EXPECT_NEAR(angleOf(absoluteOut(a, 1) - P), 135.0 + 30.0, 1e-3);
    // The in handle is measured from the handle to the point, so both directions run towards
    // rising x and collinear handles share one angle.
    EXPECT_NEAR(angleOf(P - absoluteIn(a, 1)), 135.0 + 30.0, 1e-3);
    EXPECT_NEAR((absoluteOut(a, 1) - P).length(), outLength, 1e-5);
    EXPECT_NEAR((P - absoluteIn(a, 1)).length(), inLength, 1e-5);

    // Downwards the other way.
    Array b = rising();
    GestureDriver(b).gesture(tool, kDown, kDown + vec2 { 0, 100 }, 2);
    EXPECT_NEAR(angleOf(absoluteOut(b, 1) - P), 135.0 - 15.0, 1e-3);
}

TEST(HandleRotateTool, NeverTurnsPastStraightUpOrDown)
{
    // 600 px upwards would turn by 90 degrees from 135 to 225 and stops at 180; 2000 px downwards
    // would turn by 300 and stops at 0.
    const struct {
        float pixels;
        double angle;
    } cases[] = { { -600, 180.0 }, { -100000, 180.0 }, { 2000, 0.0 } };
    for (const auto& c : cases) {
        Array a = rising();
        const vec2 P = a.Points[1].position();
        UNO_HandleRotate_Tool tool;
        LogCapture log;
        GestureDriver(a).gesture(tool, kDown, kDown + vec2 { 0, c.pixels }, 3);
        log.take();
        EXPECT_NEAR(angleOf(absoluteOut(a, 1) - P), c.angle, 1e-3) << c.pixels;
        EXPECT_NEAR(angleOf(P - absoluteIn(a, 1)), c.angle, 1e-3) << c.pixels;
    }
}

TEST(HandleRotateTool, ZeroLengthHandlesStay)
{
    Array a = rising();
    a.Points[1].OV = { 0, 0 }; // on the point itself
    // (1, 1) is the far corner of the box before the point, which is the point itself, so neither
    // handle has a direction to turn.
    a.Points[1].IV = { 1, 1 };
    UNO_HandleRotate_Tool tool;
    GestureDriver d(a);
    d.gesture(tool, kDown, kDown - vec2 { 0, 150 }, 2);
    EXPECT_EQ(a.Points[1].OV, (vec2 { 0, 0 }));
    EXPECT_EQ(a.Points[1].IV, (vec2 { 1, 1 }));
    d.down(tool, kDown);
    d.up(kDown); // a click aligns; zero-length handles are left alone
    EXPECT_EQ(a.Points[1].OV, (vec2 { 0, 0 }));
    EXPECT_EQ(a.Points[1].IV, (vec2 { 1, 1 }));
}

TEST(HandleRotateTool, ClickMakesPeaksHorizontalAndSlopesCollinear)
{
    Array peak = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    // In absolute terms the handles start at (0.4, 0.9) and (0.65, 0.8), both off the horizontal
    // through the peak.
    peak.Points[1].IV = { 0.8f, 0.9f };
    peak.Points[1].OV = { 0.3f, 0.2f };
    selectPoints(peak, { 1 });
    UNO_HandleRotate_Tool tool;
    GestureDriver d(peak);
    d.down(tool, kDown);
    d.up(kDown);
    EXPECT_NEAR(absoluteIn(peak, 1).y, 1.0f, 1e-6);
    EXPECT_NEAR(absoluteOut(peak, 1).y, 1.0f, 1e-6);
    // Each handle must stay on its own side of the point, not merely reach the right height.
    EXPECT_LT(absoluteIn(peak, 1).x, 0.5f);
    EXPECT_GT(absoluteOut(peak, 1).x, 0.5f);

    Array slope = makeCurve({ { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 } });
    // The directions start as (0.25, 0.05) and (0.1, 0.3), whose cross product is 0.07, so the
    // handles are visibly bent before the click.
    slope.Points[1].IV = { 0.5f, 0.9f };
    slope.Points[1].OV = { 0.2f, 0.6f };
    selectPoints(slope, { 1 });
    const vec2 P = slope.Points[1].position();
    const float li = (P - absoluteIn(slope, 1)).length(), lo = (absoluteOut(slope, 1) - P).length();
    GestureDriver e(slope);
    e.down(tool, kDown);
    e.up(kDown);
    const vec2 u = P - absoluteIn(slope, 1), w = absoluteOut(slope, 1) - P;
    EXPECT_NEAR(u.x * w.y - u.y * w.x, 0.0f, 1e-6); // collinear
    EXPECT_NEAR(u.length(), li, 1e-5);
    EXPECT_NEAR(w.length(), lo, 1e-5);

    // Unselected points and the curve's ends are left alone.
    Array unselected = makeCurve({ { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    unselected.Points[1].IV = { 0.8f, 0.9f };
    selectPoints(unselected, { 0, 2 });
    GestureDriver f(unselected);
    f.down(tool, kDown);
    f.up(kDown);
    EXPECT_EQ(unselected.Points[1].IV, (vec2 { 0.8f, 0.9f }));
}

TEST(HandleRotateTool, OptionSmoothsWithTensionFromTheVerticalDrag)
{
    // The tension is 0.5 plus the upward pixels divided by 200, clamped to 0 .. 1: -50 gives 0.25,
    // while 400 would give 2.5 and ends at 1.
    const struct {
        float pixels; // upwards
        float tension;
    } cases[] = { { 0, 0.5f }, { 100, 1.0f }, { 400, 1.0f }, { -100, 0.0f }, { -50, 0.25f } };
    for (const auto& c : cases) {
        Array a = makeCurve({ { 0, 0 }, { 0.3f, 0.8f }, { 0.6f, 0.2f }, { 1, 1 } });
        selectPoints(a, { 1, 2 });
        // The reference comes from smoothing each selected point directly and then sanitizing, and
        // it is compared without a tolerance.
        Array expected = a;
        expected.smoothPoint(1, c.tension);
        expected.smoothPoint(2, c.tension);
        expected.sanitize();
        UNO_HandleRotate_Tool tool;
        GestureDriver d(a);
        d.down(tool, kDown, false, true);
        d.drag(kDown - vec2 { 0, c.pixels });
        d.up(kDown - vec2 { 0, c.pixels });
        for (int i = 0; i < a.numPoints; ++i) {
            EXPECT_EQ(a.Points[i].IV, expected.Points[i].IV) << c.pixels << " " << i;
            EXPECT_EQ(a.Points[i].OV, expected.Points[i].OV) << c.pixels << " " << i;
        }
    }
    // With Option a click does nothing.
    UNO_HandleRotate_Tool tool;
    tool.setModifiers(false, true);
    EXPECT_FALSE(tool.completesOnClick());
}

TEST(HandleRotateTool, ClipHandlesShortensAlongTheHandleAndLogsDisorder)
{
    Array a = makeCurve({ { 0, 0 }, { 1, 1 } });
    // Absolute handles: the out handle of point 0 reaches to x 2, the in handle of point 1 to x -1.
    a.Points[0].OV = { 2, 1 };
    a.Points[1].IV = { -1, 0.5f };
    UNO_HandleRotate_Tool::clipHandles(a);
    // Both handles are twice as long in x as the segment allows, so each is halved from its own
    // point: (2, 1) becomes (1, 0.5), and the offset (-2, -0.5) from (1, 1) becomes (-1, -0.25).
    // Clamping x alone would change the handle's direction.
    EXPECT_NEAR(a.Points[0].OV.x, 1.0f, 1e-6);
    EXPECT_NEAR(a.Points[0].OV.y, 0.5f, 1e-6);
    EXPECT_NEAR(a.Points[1].IV.x, 0.0f, 1e-6);
    EXPECT_NEAR(a.Points[1].IV.y, 0.75f, 1e-6);

    // The first point lies to the right of the second, which has to be reported in the log.
    Array b = makeCurve({ { 1, 0 }, { 0, 1 } });
    LogCapture log;
    UNO_HandleRotate_Tool::clipHandles(b);
    EXPECT_NE(log.take().find("order issue"), std::string::npos);
}

TEST(HandleTools, CursorsHintsAndCapabilities)
{
    UNO_PointHandle_Tool handle;
    UNO_HandleRotate_Tool rotate;
    // For a hit code that a tool does not serve, the expected answer is the arrow cursor and a
    // null hint.
    expectHints({
        { &handle, HitCode_Point, "System.PointingHand", "Click & drag: Move bezier handle to change curvature." },
        { &handle, HitCode_Handle, "System.Arrow", nullptr },
        { &rotate, HitCode_Point, "UnoSplineWave.HandleRotate",
          "Click & drag: Rotate point handles (multiple if selected)." },
        { &rotate, HitCode_Segment, "System.Arrow", nullptr },
    });
    EXPECT_FALSE(handle.restoresBeforeDrag());
    EXPECT_TRUE(handle.honoursAxisLock());
    EXPECT_TRUE(rotate.restoresBeforeDrag() && rotate.snapsOnDrag());
}
