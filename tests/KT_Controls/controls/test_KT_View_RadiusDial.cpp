// The radius dial: polar placement, the double-click zones, angle and ball
// drags with wrapping, drag steps by range and the meters' thresholds.

#include "KT_ShapeRect.h"
#include "KT_View_RadiusDial.h"

#include "ViewFixture.h"

#include <cmath>

namespace {

// The 64 x 64 dial puts its centre at (32, 32), and a 16 x 16 graphic rests with its corner at
// (24, 24), as (64 - 16) / 2 = 24. That same 24 is how far the graphic can travel from its resting
// place, and the placing and ball tests build on these numbers.
class RadiusDial : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        const KT_Rect bounds { 0, 0, 64, 64 };
        dial = new KT_View_RadiusDial(viewMan.get(), &bounds);
        viewMan->addControl(dial, nullptr);
        dial->setVisible(true, -1, false);
        dial->setEditState(0);
    }
    /** A 16 x 16 ball graphic. */
    void addBall()
    {
        auto* ball = new KT_RoundRect(viewMan.get(), 0);
        ball->setName("rdBall");
        ball->setWidth(16);
        ball->setHeight(16);
        viewMan->addGraphic(ball);
        // A test calls this before its first press, because the ball decides what a drag does:
        // without it every press starts drag mode 0, with it a press on the ball starts mode 1.
        dial->setGraphic(ball, KT_View_RadiusDial::kGraphicBall);
    }

    KT_View_RadiusDial* dial = nullptr;
};

TEST_F(RadiusDial, DoubleClickZonesSetFixedPairsCornersFirst)
{
    struct Case {
        vec2 at;
        float angle, radius;
    };
    const Case cases[] = {
        { { 2, 2 }, 0, 100 },      // top-left corner
        { { 32, 32 }, 0, 0 },      // centre
        { { 62, 2 }, 25, 100 },    // top-right
        { { 62, 62 }, 50, 100 },   // bottom-right
        { { 2, 62 }, 75, 100 },    // bottom-left
        { { 22, 22 }, 0, 100 },    // in both the top-left and the centre zone: the corner wins
    };
    for (const Case& c : cases) {
        // Neither 33 nor 44 occurs in the table, so a double click that changed nothing would fail
        // on both values.
        const float start[2] = { 33, 44 };
        dial->setParameterValue(0, &start[0]);
        dial->setParameterValue(1, &start[1]);
        dial->doubleClick(c.at, 0);
        EXPECT_FLOAT_EQ(dial->getAngle(), c.angle) << c.at.x << "," << c.at.y;
        EXPECT_FLOAT_EQ(dial->getRadius(), c.radius) << c.at.x << "," << c.at.y;
    }
    // The loop leaves the last fixed pair in the dial, so the start pair has to be set again
    // before checking that a miss keeps it.
    const float start[2] = { 33, 44 };
    dial->setParameterValue(0, &start[0]);
    dial->setParameterValue(1, &start[1]);
    dial->doubleClick({ 32, 7 }, 0); // in no zone
    EXPECT_FLOAT_EQ(dial->getAngle(), 33);
    EXPECT_FLOAT_EQ(dial->getRadius(), 44);
}

TEST_F(RadiusDial, AngleZeroPointsUpLeftAndTurnsClockwise)
{
    struct Case {
        float angle;
        float dx, dy; // direction of the graphic from its resting place
    };
    const float s = std::sqrt(0.5f);
    // A full turn is 100 units, so 25 is a quarter turn. At radius 100 the graphic moves 24 pixels
    // along a diagonal, about 17 on each axis.
    for (const Case c : { Case { 0, -s, -s }, Case { 25, s, -s }, Case { 50, s, s }, Case { 75, -s, s } }) {
        KT_Rect r;
        ASSERT_TRUE(dial->place(16, 16, c.angle, 100, r));
        EXPECT_NEAR(r.x - 24, c.dx * 24, 1e-3) << c.angle;
        EXPECT_NEAR(r.y - 24, c.dy * 24, 1e-3) << c.angle;
    }
    KT_Rect r;
    ASSERT_TRUE(dial->place(16, 16, 10, 50, r));
    EXPECT_NEAR(std::hypot(r.x - 24, r.y - 24), 12, 1e-3) << "half the radius, half the way out";
}

TEST_F(RadiusDial, AnAngleDragWrapsPastTheMaximumAndBelowZero)
{
    ASSERT_TRUE(dial->mouseDown({ 32, 32 }, 0));
    EXPECT_EQ(dial->getDragMode(), 0) << "without a ball graphic every drag turns the angle";
    // Nothing has set the dial yet, so it starts at angle 50 and radius 50. A pixel is worth 0.5
    // here: 120 pixels up give 50 + 60 = 110, which wraps to 10.
    dial->mouseDrag({ 32, 32 - 120 }, 0); // +60
    EXPECT_FLOAT_EQ(dial->getAngle(), 10);
    // The distance counts from the press and not from the last drag point: 50 - 60 = -10 wraps to
    // 90.
    dial->mouseDrag({ 32, 32 + 120 }, 0); // -60 from the start
    EXPECT_FLOAT_EQ(dial->getAngle(), 90);
    // The release applies its own position too: 2 pixels above the press give 50 + 1 = 51,
    // whatever the drags before it did.
    dial->mouseUp({ 32, 32 - 2 }, 0);
    EXPECT_FLOAT_EQ(dial->getAngle(), 51);
    EXPECT_FLOAT_EQ(dial->getRadius(), 50);
}

TEST_F(RadiusDial, DragStepsFollowTheAngleRange)
{
    struct Case {
        float range, step;
    };
    // The pairs 321 and 320, 131 and 130, 75 and 74 sit on either side of a limit, so moving one
    // of these limits by a unit shows up here.
    for (const Case c : { Case { 400, 4 }, Case { 321, 4 }, Case { 320, 3 }, Case { 191, 3 }, Case { 131, 2 },
             Case { 130, 1 }, Case { 100, 1 }, Case { 75, 1 }, Case { 74, 0.4f }, Case { 15, 0.2f },
             Case { 7, 0.04f } })
        EXPECT_FLOAT_EQ(KT_View_RadiusDial::dragStepFor(c.range), c.step) << c.range;
    dial->connectParameterPort(0, param("Float")); // -10 ... 10
    EXPECT_FLOAT_EQ(dial->getAngleStep(), 0.4f);
}

TEST_F(RadiusDial, TheBallFollowsThePointerAndStopsAtTheRim)
{
    addBall();
    // Angle 50 and radius 50 put the ball's centre 12 pixels towards the lower right of the dial's centre.
    const float off = 12 * std::sqrt(0.5f);
    const vec2 ball { 32 + off, 32 + off };
    ASSERT_TRUE(dial->mouseDown(ball, 0));
    EXPECT_EQ(dial->getDragMode(), 1);
    // The pointer leaves along the ball's own diagonal, so the angle stays at 50 while the radius
    // stops at 100.
    dial->mouseDrag(ball + vec2 { 150, 150 }, 0);
    EXPECT_FLOAT_EQ(dial->getRadius(), 100);
    EXPECT_NEAR(dial->getAngle(), 50, 1e-3);
    // The pointer is now 100 left of and 150 below the centre, which is an angle of about 71.9 and
    // not exactly 75, hence the wide tolerance.
    dial->mouseDrag({ 32 - 100, 32 + off + 150 - off }, 0); // far out to the lower left
    EXPECT_FLOAT_EQ(dial->getRadius(), 100);
    EXPECT_NEAR(dial->getAngle(), 75, 5);
}

TEST_F(RadiusDial, AnAngleMaximumOfZeroNeitherLoopsNorPlaces)
{
    KT_parameter flat("Flat", "Flat", KT_parameter::kKindContinuous, 0, 0, 0, 0);
    flat.ParamID = -1; // no engine parameter: only the range reaches the dial
    dial->connectParameterPort(0, &flat);
    // With a maximum of 0, taking the maximum off again and again would never bring 150 into
    // range, so the value has to come back unchanged.
    EXPECT_FLOAT_EQ(dial->wrapAngle(150), 150);
    KT_Rect r;
    EXPECT_FALSE(dial->place(16, 16, 10, 10, r));
    dial->mouseDown({ 32, 32 }, 0);
    dial->mouseDrag({ 32, -400 }, 0); // returns
}

TEST_F(RadiusDial, MetersRedrawOnlyOnChangesAboveTheirThresholds)
{
    KT_parameter* meter = param("Meter");
    dial->connectParameterPort(KT_View_RadiusDial::kAngleMeter, meter);
    // The engine writes its meters itself.
    auto* value = static_cast<float*>(engine->getModule(meter->moduleIndex)->getParameterPointer(meter->indexInModule));
    ASSERT_EQ(dial->getAngleMeter(), 0);
    *value = 0.005f;
    dial->timer();
    EXPECT_EQ(dial->getAngleMeter(), 0) << "0.005 is below the angle meter's 0.01";
    *value = 0.5f;
    // The jump from the shown 0 to 0.5 is well over the threshold, so this tick takes the value
    // over.
    dial->timer();
    EXPECT_FLOAT_EQ(dial->getAngleMeter(), 0.5f);
}

} // namespace
