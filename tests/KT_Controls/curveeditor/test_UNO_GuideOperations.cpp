/*
 * Runs the guide commands of the curve editor by tool code and compares the y values they leave
 * behind. The fixture hands the controller a pointer to its guide curve, so a test only assigns
 * new points to the guide or the main curve, runs a code and reads the changed curve back. With
 * editGuide off the main curve acts on the guide; with it on the roles swap. Which segments act
 * depends on the selection, and without one the whole curve is used.
 */
#include "CommandFixture.h"
#include "UNO_ToolCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UnoSpline;

class GuideOperations : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        controller.guides[0] = &guide;
        controller.guideVisible = true;
        curve = makeCurve({ { 0, 0.5f }, { 1, 0.5f } }); // the edited curve
    }
    Array guide;
};

TEST_F(GuideOperations, PointwiseOperationsAgainstAConstantCurve)
{
    struct Case {
        int code;
        std::vector<float> expected;
    };
    // With the curve flat at 0.5, a guide value g becomes min(g, 0.5) for MaxTo, max(g, 0.5) for
    // MinTo, g * 0.5 for ScaleBelow and 0.5 + g * 0.5 for ScaleAbove. The guide's 0.8 therefore
    // gives 0.5, 0.8, 0.4 and 0.9.
    const Case cases[] = {
        { ToolCode::MaxTo, { 0.2f, 0.5f, 0.5f } },
        { ToolCode::MinTo, { 0.5f, 0.8f, 0.6f } },
        { ToolCode::ScaleBelow, { 0.1f, 0.4f, 0.3f } },
        { ToolCode::ScaleAbove, { 0.6f, 0.9f, 0.8f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToolCode::name(c.code));
        // Each command changes the guide in place, so every case needs a new one.
        guide = makeCurve({ { 0, 0.2f }, { 0.5f, 0.8f }, { 1, 0.6f } });
        EXPECT_TRUE(run(c.code));
        const std::vector<float> y = ys(guide);
        for (size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], c.expected[i], 1e-6);
        EXPECT_TRUE(selectedPoints(curve).empty()); // the whole-curve fallback deselects again
        EXPECT_FLOAT_EQ(curve.Points[1].x, 1);
    }
}

TEST_F(GuideOperations, ScaleAboveMapsZeroToTheCurveAndKeepsOne)
{
    guide = makeCurve({ { 0, 0 }, { 1, 1 } });
    run(ToolCode::ScaleAbove);
    EXPECT_NEAR(guide.Points[0].y, 0.5f, 1e-6);
    EXPECT_NEAR(guide.Points[1].y, 1, 1e-6);
}

TEST_F(GuideOperations, TheEditedCurveIsStretchedOntoTheOthersExtent)
{
    curve = makeCurve({ { 0, 0.2f }, { 1, 0.6f } });
    guide = makeCurve({ { 0, 1 }, { 2, 1 }, { 4, 1 } });
    run(ToolCode::MaxTo);
    // x 2 is halfway along the guide's extent of 4, so it is compared with the curve at x 0.5,
    // which is 0.4.
    EXPECT_NEAR(guide.Points[1].y, 0.4f, 1e-5); // the middle of the stretched line
    EXPECT_FLOAT_EQ(curve.Points[1].x, 1);
}

TEST_F(GuideOperations, AKnotSharedByTwoSelectedSegmentsIsScaledOnce)
{
    curve = makeCurve({ { 0, 0.5f }, { 0.5f, 0.5f }, { 1, 0.5f } });
    guide = makeCurve({ { 0, 0.8f }, { 0.5f, 0.8f }, { 1, 0.8f } });
    // Nothing is selected, so both segments act and the middle knot belongs to each. Scaling it
    // once gives 0.8 * 0.5 = 0.4; scaling it per segment would give 0.2.
    run(ToolCode::ScaleBelow);
    EXPECT_EQ(ys(guide), (std::vector<float> { 0.4f, 0.4f, 0.4f }));
}

TEST_F(GuideOperations, NonNeighbouringSelectedPointsChangeNothing)
{
    curve = makeCurve({ { 0, 0.5f }, { 0.5f, 0.5f }, { 1, 0.5f } });
    // No segment has both ends selected, yet a selection exists, so the whole-curve fallback must
    // not step in either.
    selectPoints(curve, { 0, 2 });
    guide = makeCurve({ { 0, 0.9f }, { 0.5f, 0.9f }, { 1, 0.9f } });
    for (int code : { ToolCode::MaxTo, ToolCode::MinTo, ToolCode::ScaleBelow, ToolCode::ScaleAbove })
        run(code);
    EXPECT_EQ(ys(guide), (std::vector<float> { 0.9f, 0.9f, 0.9f }));
}

TEST_F(GuideOperations, AddFittingShiftsOrScalesBackIntoRange)
{
    // The edited curve rises from 0.4 to 0.6 (deviation -0.1 .. 0.1).
    curve = makeCurve({ { 0, 0.4f }, { 1, 0.6f } });
    // The sums span 0.8, which fits into 0 .. 1, so a shift is enough. The second case spans 1.4
    // and has to be scaled.
    guide = makeCurve({ { 0, 0 }, { 1, 0.6f } });
    run(ToolCode::AddFitting);
    EXPECT_NEAR(guide.Points[0].y, 0.0f, 1e-6); // -0.1 .. 0.7 shifted up by 0.1
    EXPECT_NEAR(guide.Points[1].y, 0.8f, 1e-6);

    curve = makeCurve({ { 0, 0.3f }, { 1, 0.7f } }); // deviation -0.2 .. 0.2
    guide = makeCurve({ { 0, 0 }, { 1, 1 } });
    run(ToolCode::AddFitting);
    EXPECT_NEAR(guide.Points[0].y, 0, 1e-6); // -0.2 .. 1.2 scaled to 0 .. 1
    EXPECT_NEAR(guide.Points[1].y, 1, 1e-6);
}

TEST_F(GuideOperations, PrintCopiesEachSelectedRun)
{
    curve = makeCurve({ { 0, 0.9f }, { 0.1f, 0.9f }, { 0.2f, 0.9f }, { 0.5f, 0.1f }, { 0.8f, 0.9f }, { 0.9f, 0.9f },
                        { 1, 0.1f } });
    // Two runs, x 0.1 .. 0.2 and 0.8 .. 0.9, kept apart by the unselected point 3.
    selectPoints(curve, { 1, 2, 4, 5 });
    guide = makeCurve({ { 0, 0.3f }, { 0.5f, 0.3f }, { 1, 0.3f } });
    run(ToolCode::PrintTo);
    EXPECT_NEAR(guide.evaluate(true, 0.15f), 0.9f, 1e-5);
    EXPECT_NEAR(guide.evaluate(true, 0.85f), 0.9f, 1e-5);
    EXPECT_NEAR(guide.evaluate(true, 0.5f), 0.3f, 1e-5); // between the runs nothing changes
    EXPECT_EQ(selectedPoints(curve), (std::vector<int> { 1, 2, 4, 5 }));
}

TEST_F(GuideOperations, CutAwayAboveTheEditedCurve)
{
    guide = makeCurve({ { 0, 0.2f }, { 0.5f, 0.9f }, { 1, 0.2f } });
    run(ToolCode::CutAbove);
    // The guide's rising line passes 0.5 near x 0.21, so the samples at 0.25 and 0.75 test the cut
    // between the original points too.
    for (float x : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        EXPECT_LE(guide.evaluate(true, x), 0.5f + 1e-4) << x;
}

TEST_F(GuideOperations, TextsNameTheCurveThatChangesAndEditingTheGuideSwapsTheCurves)
{
    EXPECT_STREQ(controller.guideOperationText(ToolCode::MaxTo), "Max Guide To Curve");
    EXPECT_STREQ(controller.guideOperationText(ToolCode::AddFitting), "Add Curve To Guide");
    EXPECT_EQ(controller.guideOperationText(ToolCode::Copy), nullptr);
    controller.editGuide = true;
    EXPECT_STREQ(controller.guideOperationText(ToolCode::PrintTo), "Print Guide To Curve");
    EXPECT_STREQ(controller.guideOperationText(ToolCode::CutBelow), "Cut Away Curve Below Guide");

    // The guide is edited: it acts on the main curve.
    guide = makeCurve({ { 0, 0.5f }, { 1, 0.5f } });
    curve = makeCurve({ { 0, 0.2f }, { 0.5f, 0.8f }, { 1, 0.6f } });
    run(ToolCode::MaxTo);
    EXPECT_EQ(ys(curve), (std::vector<float> { 0.2f, 0.5f, 0.5f }));
    EXPECT_EQ(ys(guide), (std::vector<float> { 0.5f, 0.5f }));

    // Without a guide nothing happens.
    controller.editGuide = false;
    controller.guides[0] = nullptr;
    // The command still counts as handled when the guide slot is null.
    EXPECT_TRUE(run(ToolCode::MinTo));
    EXPECT_EQ(ys(curve), (std::vector<float> { 0.2f, 0.5f, 0.5f }));
}
