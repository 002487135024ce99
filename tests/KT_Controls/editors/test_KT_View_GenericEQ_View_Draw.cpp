// The generic EQ view's drawing: band curves from multi-frame SVG shapes (frame choice by Q, gain
// scaling, mirroring), the summed and meter curves of joined and separate layouts, the analytic fallback,
// outline colours, handles and the golden image of the snapshot sample.

#include "KT_View_GenericEQ_View.h"

#include "GenericEQFixture.h"
#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_Colour.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_RecordingContext.h"
#include "KT_UnorderedSpline.h"
#include "KT_View_SVG.h"
#include "KtGenericEQSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using View = KT_View_GenericEQ_View;

class GenericEQDrawTest : public GenericEQFixture {
protected:
    void shapes() { KtGenericEQSample::addShapeGraphics(*viewMan, eq); }
    KT_Colour* colour(const char* slot, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), (std::string("test ") + slot).c_str(), rgba);
        viewMan->addColour(c);
        eq->setColourForSlotName(c, slot);
        return c;
    }
    void band(int b, float frequency, float gain, float q)
    {
        set(View::kFreq + b, frequency);
        set(View::kGain + b, gain);
        set(View::kQ + b, q);
    }
    /** changeBounds moves the edges by the given amounts. */
    void resize(float width, float height)
    {
        KT_Rect r;
        eq->getBounds(r);
        eq->changeBounds(false, 0, 0, width - r.w, height - r.h);
    }
    std::vector<std::string> draw()
    {
        KT_RecordingContext context;
        eq->draw(&context);
        return context.calls();
    }
    static int count(const std::vector<std::string>& calls, const std::string& prefix)
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    const UnoSpline::Point& extreme(bool lowest) const
    {
        const UnoSpline::Array& c = eq->getWorkingCurve();
        const UnoSpline::Point* best = &c.Points[0];
        for (int i = 1; i < c.numPoints; ++i)
            if (lowest ? c.Points[i].y < best->y : c.Points[i].y > best->y)
                best = &c.Points[i];
        return *best;
    }
};

// Five peaking frames whose peak moves right from frame to frame, so the frame used shows in the peak's x.
TEST_F(GenericEQDrawTest, QPicksTheFramesAndMorphsBetweenNeighbours)
{
    auto* graphic = new KT_MultiFrameGraphic(viewMan.get(), 0);
    graphic->setName("moving peaks");
    for (int j = 0; j < 5; ++j) {
        auto* frame = new KT_View_SVG(KtGenericEQSample::shapeDocument("M0,100 L" + std::to_string(30 + 10 * j) + ",0 L100,100"));
        frame->setName(("frame" + std::to_string(j)).c_str());
        graphic->add(frame);
    }
    viewMan->addGraphic(graphic);
    eq->setGraphicForSlotName(graphic, "Peaking (SVG-Anim)");
    // The curve spans 400 pixels around the handle (f 50 at x 110): frame peak x m lands at -90 + (m + 0.5) 200.
    const struct {
        float q, peakX;
    } cases[] = { { 0, 70 }, { 50, 110 }, { 62.5f, 120 }, { 100, 150 }, { 130, 150 }, { -10, 70 } };
    for (const auto& c : cases) {
        band(1, 50, 12, c.q);
        ASSERT_TRUE(eq->makeSpline(1, false)) << c.q;
        EXPECT_NEAR(extreme(true).x, c.peakX, 1e-3) << "Q " << c.q;
        EXPECT_NEAR(extreme(true).y, 58 - 24, 1e-3) << "Q " << c.q;
    }
    EXPECT_EQ(eq->getShapeCount(View::kPeaking), 5);
}

TEST_F(GenericEQDrawTest, GainScalesThePeakFromTheCentreLevel)
{
    shapes();
    const struct {
        float height, gain, lowestY, highestY;
    } cases[] = {
        { 117, 12, 34, 58 },      // centre (117 - 1) / 2, 2 pixels per dB
        { 117, 0, 58, 58 },       // flat on the centre
        { 117, -12, 58, 82 },     // a dip, not flipped
        { 234, 12, 68.5f, 116.5f }, // twice as high: 4 pixels per dB
    };
    for (const auto& c : cases) {
        resize(221, c.height);
        band(1, 50, c.gain, 40);
        ASSERT_TRUE(eq->makeSpline(1, false));
        const UnoSpline::Array& curve = eq->getWorkingCurve();
        EXPECT_NEAR(extreme(true).y, c.lowestY, 1e-3) << c.height << " " << c.gain;
        EXPECT_NEAR(extreme(false).y, c.highestY, 1e-3) << c.height << " " << c.gain;
        // Cut to the curve span x0 .. x0 + 200.
        EXPECT_NEAR(curve.Points[0].x, 10, 1e-3);
        EXPECT_NEAR(curve.Points[curve.numPoints - 1].x, 210, 1e-3);
    }
}

TEST_F(GenericEQDrawTest, LowShelfMirrorsTheShelvingFrames)
{
    shapes();
    // The six-band fallback layout: band 1 a low shelf, band 6 a high shelf.
    ASSERT_EQ(types(), (std::vector<int> { 2, 0, 0, 0, 0, 4 }));
    const struct {
        int band;
        float leftY, rightY;
    } cases[] = { { 0, 34, 58 }, { 5, 58, 34 } };
    for (const auto& c : cases) {
        band(c.band, 50, 12, 0);
        ASSERT_TRUE(eq->makeSpline(c.band, false));
        const UnoSpline::Array& curve = eq->getWorkingCurve();
        EXPECT_NEAR(curve.evaluate(true, 12), c.leftY, 1e-3) << c.band;
        EXPECT_NEAR(curve.evaluate(true, 208), c.rightY, 1e-3) << c.band;
    }
}

// Pass types put their pass level on the gain line (2 pixels per dB from the centre) and fall below it;
// the low-pass uses the high-pass frames mirrored.
TEST_F(GenericEQDrawTest, PassTypesSitOnTheGainLine)
{
    shapes();
    eq->connectParameterPort(View::kMode, param("EQ Mode"));
    set(View::kMode, 3); // LP-BP-BP-HP
    ASSERT_EQ(types(), (std::vector<int> { 3, 1, 1, 5 }));
    const struct {
        int band;
        float x, passY, stopX;
    } cases[] = { { 3, 208, 46, 12 }, { 0, 12, 46, 208 } };
    for (const auto& c : cases) {
        band(c.band, 50, 6, 0);
        ASSERT_TRUE(eq->makeSpline(c.band, false));
        const UnoSpline::Array& curve = eq->getWorkingCurve();
        EXPECT_NEAR(curve.evaluate(true, c.x), c.passY, 1e-3) << c.band;
        EXPECT_GT(curve.evaluate(true, c.stopX), c.passY + 50) << c.band;
    }
}

TEST_F(GenericEQDrawTest, SeparateLayoutsDrawNoSumsAndOutlineTheMeterBands)
{
    shapes();
    colour("Value", 0xFFFFFFFF);
    colour("Meter", 0x00FF00FF);
    eq->connectParameterPort(View::kMode, param("EQ Mode"));
    const struct {
        int mode;
        int summedStrokes, meterOutlines;
    } cases[] = { { 0, 2, 0 }, { 3, 0, 4 }, { 4, 0, 4 } };
    for (const auto& c : cases) {
        set(View::kMode, float(c.mode));
        ASSERT_EQ(eq->hasSeparateBands(), c.mode >= 3);
        const std::vector<std::string> calls = draw();
        // The summed curves are stroked with MeterLineWidth 1, the outlines with BandOutlineWidth 0.1.
        const int summed = int(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("strokePath", 0) == 0 && call.size() > 4 && call.compare(call.size() - 4, 4, " 0 1") == 0;
        }));
        EXPECT_EQ(summed, c.summedStrokes) << c.mode;
        EXPECT_EQ(count(calls, "strokeCurrentPath"), c.meterOutlines) << c.mode;
        EXPECT_EQ(count(calls, "fillCurrentPath"), 0) << c.mode;
    }
}

TEST_F(GenericEQDrawTest, EmptyShapeSetsUseTheFallbackAndAreLookedForAgain)
{
    colour("Value", 0xFFFFFFFF);
    colour("EQ_Fill2", 0xFF000080);
    {
        LogCapture log;
        const std::vector<std::string> calls = draw();
        EXPECT_NE(log.take().find("can't spline band 1 for 301 points"), std::string::npos);
        EXPECT_EQ(count(calls, "fillPath 303"), 1); // the analytic band, N + 2 points
        EXPECT_EQ(count(calls, "fillCurrentPath"), 0);
    }
    EXPECT_FALSE(eq->makeSpline(1, false));

    // A frame that is not SVG is skipped; the set is read again the next time a band needs it.
    KT_MultiFrameGraphic* peaks = KtGenericEQSample::shapeGraphic(*viewMan, "Peaking", 3);
    auto* notSvg = new KT_MultiFrameGraphic(viewMan.get(), 0);
    notSvg->setName("a frame");
    peaks->add(notSvg);
    eq->setGraphicForSlotName(peaks, "Peaking (SVG-Anim)");
    LogCapture log;
    const std::vector<std::string> calls = draw();
    EXPECT_NE(log.take().find("not a SVG: Peaking shapes frame 0"), std::string::npos);
    EXPECT_EQ(eq->getShapeCount(View::kPeaking), 3);
    EXPECT_EQ(count(calls, "fillCurrentPath"), 1);
    EXPECT_EQ(count(calls, "fillPath 303"), 0);
    // Shelves still have no shapes and stay analytic.
    EXPECT_FALSE(eq->makeSpline(0, false));
}

// The analytic peak eases through a polynomial sine that is good for half a turn only: the shape stays
// between the gain and the baseline, touching the gain at the band and falling to 0 on both sides.
TEST_F(GenericEQDrawTest, FallbackPeakStaysBetweenGainAndBaseline)
{
    for (float q : { 0.0f, 40.0f, 100.0f }) {
        std::vector<vec2> points(301, vec2 { 0, 0 });
        eq->addShapeForType(points.data(), 301, View::kPeak, 150, 24, q);
        float lowest = 0, highest = 0;
        for (const vec2& p : points) {
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
        EXPECT_NEAR(points[150].y, -24, 1e-3) << q;
        EXPECT_GE(lowest, -24.001f) << q;
        EXPECT_LE(highest, 0.001f) << q; // the polynomial sine misses -1 by a hair
        EXPECT_NEAR(points[0].y, 0, 1e-3) << q;
        EXPECT_NEAR(points[300].y, 0, 1e-3) << q;
    }
}

// Shape graphics come from skins: damaged frames are skipped or give a band the analytic shape, and every
// band still draws with finite numbers.
TEST_F(GenericEQDrawTest, DamagedShapeFramesStillDraw)
{
    using KtGenericEQSample::shapeDocument;
    const std::string damaged[] = {
        "",                                                      // no document
        "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0,100 L50,0 L100,100'/></svg>", // no height
        shapeDocument("M0,100 L100,100"),                        // too few points
        shapeDocument("M50,50 L50,50 L50,50 L50,50"),            // one spot
        shapeDocument("M0,100 L50,100 L100,100"),                // flat: reference and peak coincide
        shapeDocument("M0,100 L50,nan L100,100"),                // a number that is none
        shapeDocument("M0,100 L50,0 L100,100 L40,20 L60,0"),     // doubling back
        shapeDocument("M0,100 L50,1e30 L100,100"),               // far off
    };
    colour("Value", 0xFFFFFFFF);
    colour("Meter", 0x00FF00FF);
    for (int g = 0; g < 4; ++g)
        colour(("EQ_Fill" + std::to_string(g + 1)).c_str(), 0xFF000080);
    eq->connectParameterPort(View::kMode, param("EQ Mode"));
    const char* slots[] = { "Peaking (SVG-Anim)", "Shelving (SVG-Anim)", "Bandpass (SVG-Anim)", "Highpass (SVG-Anim)" };
    for (const std::string& text : damaged) {
        for (const char* slot : slots) {
            auto* graphic = new KT_MultiFrameGraphic(viewMan.get(), 0);
            graphic->setName("damaged");
            auto* frame = new KT_View_SVG(text);
            frame->setName("frame0");
            graphic->add(frame);
            viewMan->addGraphic(graphic);
            eq->setGraphicForSlotName(graphic, slot);
        }
        eq->loadFilterShapes();
        for (int mode : { 0, 1, 3 }) {
            set(View::kMode, float(mode));
            for (int b = 0; b < eq->getBandCount(); ++b)
                band(b, 20.0f * float(b), b % 2 ? 9.0f : -9.0f, 50);
            const std::vector<std::string> calls = draw();
            for (const std::string& call : calls)
                EXPECT_EQ(call.find("nan"), std::string::npos) << text << " mode " << mode << ": " << call;
            EXPECT_EQ(count(calls, "fillCurrentPath") + count(calls, "fillPath 303"), eq->getBandCount()) << text;
        }
    }
}

TEST_F(GenericEQDrawTest, CurveBufferFollowsTheWidth)
{
    colour("Value", 0xFFFFFFFF);
    draw();
    EXPECT_EQ(eq->getCurvePoints().size(), 301u);
    resize(442, 117);
    draw();
    EXPECT_EQ(eq->getCurvePoints().size(), 602u);
}

TEST_F(GenericEQDrawTest, UnselectedOutlinesFadeByBrightnessAndBlackStaysOpaque)
{
    shapes();
    colour("Value", 0xFFFFFFFF);
    colour("EQ_Outline2", 0x000000FF);
    colour("EQ_Outline3", 0xFFFFFFFF);
    colour("EQ_Outline4", 0x808080FF);
    eq->setSelectedBand(3);
    const std::vector<std::string> calls = draw();
    std::vector<std::string> before;
    for (size_t i = 1; i < calls.size(); ++i)
        if (calls[i].rfind("strokeCurrentPath", 0) == 0)
            before.push_back(calls[i - 1]);
    // Bands 2 and 3, then the selected band 4 on top with its colour as it is.
    EXPECT_EQ(before, (std::vector<std::string> { "setColourRGBA 0 0 0 1", "setColourRGBA 1 1 1 0.5",
                          "setColourRGBA 0.501961 0.501961 0.501961 1" }));
}

TEST_F(GenericEQDrawTest, HandlesSitHalfAPixelAboveTheirHitBoxes)
{
    band(0, 0, 0, 0);
    band(1, 50, 10, 0);
    const std::vector<std::string> calls = draw();
    // Centre level (117 - 1) / 2 = 58; the hit boxes are centred on 117 / 2.
    EXPECT_EQ(count(calls, "fillCircle 10 58 5"), 1);
    EXPECT_EQ(count(calls, "fillCircle 110 38 5"), 1);
    EXPECT_EQ(count(calls, "fillPath 3"), 1); // the output-gain triangle
}

TEST_F(GenericEQDrawTest, SampleMatchesTheGolden)
{
    eq->setVisible(false, -1, false); // only the sample is painted
    KtGenericEQSample::build(*viewMan);
    const int w = KtGenericEQSample::kWidth, h = KtGenericEQSample::kHeight;
    KT_CG_Context context(w, h);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(w), float(h) });
    viewMan->getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
    const char* root = std::getenv("KT_TEST_DATA");
    const std::filesystem::path golden = std::filesystem::path(root ? root : ".") / "data" / "golden" / "generic_eq.png";
    // Anti-aliased edges may round a few steps apart; at most 0.2 % of the pixels may differ more.
    EXPECT_TRUE(matchesGolden(context, golden.string(), GoldenTolerance { 3, 0.002 }));
}

} // namespace
