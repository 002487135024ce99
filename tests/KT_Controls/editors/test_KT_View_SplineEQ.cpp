// The spline EQ view over the test EQ module. Bounds 216 x 116 at (0, 0) give the plot (8, 8, 200, 100):
// the 0 dB line at y 58, +12 dB at y 8, -12 dB at y 108.

#include "KT_View_SplineEQ.h"

#include "EQModuleFixture.h"
#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_FastMath.h"
#include "KT_RecordingContext.h"
#include "KT_ViewMan.h"
#include "KtSplineEQSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kX0 = 8, kY0 = 8, kW = 200, kH = 100;

enum Port { kFreq1 = 0, kGain1 = 8, kQ1 = 16, kGlobalGain = 24, kSnapshotMorph = 25 };

// The registry row must be bound before the editor is made.
struct RegisterSplineEQ {
    RegisterSplineEQ() { KT_View_SplineEQ::registerType(); }
};

class SplineEQTest : public ::testing::Test, private RegisterSplineEQ, public EQModuleFixture {
protected:
    void SetUp() override
    {
        const KT_Rect bounds { 0, 0, 216, 116 };
        eq = new KT_View_SplineEQ(viewMan.get(), &bounds);
        viewMan->addControl(eq, nullptr);
        eq->setVisible(true, -1, false);
        eq->setEditState(0);
    }
    void connect()
    {
        for (int b = 0; b < 4; ++b) {
            const std::string n = std::to_string(b + 1);
            eq->connectParameterPort(kFreq1 + b, param("Freq Band " + n));
            eq->connectParameterPort(kGain1 + b, param("Gain Band " + n));
            eq->connectParameterPort(kQ1 + b, param("Q Band " + n));
        }
        eq->connectParameterPort(kGlobalGain, param("Global Gain"));
        // Binding hands over the engine's zeros (55 Hz, Q 0.1): spread the bands out again.
        const float frequencies[] = { 100, 500, 2000, 10000 };
        for (int b = 0; b < 4; ++b) {
            set(kFreq1 + b, KT_View_SplineEQ::hertzToPitch(frequencies[b]));
            set(kQ1 + b, eq->percentFromQ(1));
        }
    }
    void set(int port, float v) { eq->setParameterValue(port, &v); }
    /** Draws into a recording context and returns its calls. */
    std::vector<std::string> draw()
    {
        KT_RecordingContext context;
        eq->draw(&context);
        return context.calls();
    }
    const KT_View_SplineEQ::SplineEQBand& band(int b) { return eq->getBands()[size_t(b)]; }
    vec2 handle(int b) { return eq->getHandles()[size_t(b)]; }

    KT_View_SplineEQ* eq = nullptr;
};

std::vector<std::string> callsStartingWith(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0)
            out.push_back(c);
    return out;
}

} // namespace

TEST_F(SplineEQTest, RegistryRowPortsAndSlots)
{
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("SplineEQ_View", nullptr));
    auto* view = dynamic_cast<KT_View_SplineEQ*>(made.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(made->getPosition()->w, 221);
    EXPECT_EQ(made->getPosition()->h, 117);
    EXPECT_EQ(std::string(made->getName()).rfind("EQ_Spline_View ", 0), 0u);
    ASSERT_EQ(made->getNumPorts(), 27);
    const struct {
        int port;
        const char* name;
    } names[] = { { 0, "Freq Band 1" }, { 7, "Freq Band 8" }, { 8, "Gain Band 1" }, { 23, "Q Band 8" },
        { 24, "Global Gain" }, { 25, "Snapshot Morph" }, { 26, "Morph Gain 1" } };
    for (const auto& n : names)
        EXPECT_STREQ(made->getPortDescriptor(n.port)->name, n.name) << n.port;
    EXPECT_STREQ(made->getColourSlotName(0), "Background");
    EXPECT_STREQ(made->getColourSlotName(KT_View_SplineEQ::kHandle1 + 3), "Handle4");
    EXPECT_STREQ(made->getColourSlotName(26), "HoveredFill4");
    EXPECT_EQ(made->getColourSlotName(27), nullptr);
    EXPECT_STREQ(made->getGraphicSlotName(0), "Background");
    EXPECT_EQ(made->getPortValue(0), nullptr);

    const int types[] = { KT_View_SplineEQ::kLowShelf, KT_View_SplineEQ::kPeak, KT_View_SplineEQ::kPeak,
        KT_View_SplineEQ::kHighShelf };
    const float freqs[] = { 100, 500, 2000, 10000 };
    ASSERT_EQ(view->getBands().size(), 4u);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(view->getBands()[size_t(b)].type, types[b]);
        EXPECT_EQ(view->getBands()[size_t(b)].frequency, freqs[b]);
        EXPECT_EQ(view->getBands()[size_t(b)].index, b);
    }
    EXPECT_EQ(view->getMinFrequency(), 20);
    EXPECT_EQ(view->getMaxFrequency(), 20000);
}

TEST_F(SplineEQTest, PortValuesSetTheBands)
{
    using Band = KT_View_SplineEQ::SplineEQBand;
    const struct {
        int port;
        float value;
        int band;
        float Band::*field;
        float want;
    } cases[] = {
        { kFreq1, 36, 0, &Band::frequency, 440 },
        { kFreq1, 0, 0, &Band::frequency, 55 },
        { kFreq1 + 3, 24, 3, &Band::frequency, 220 },
        { kFreq1 + 3, 24, 3, &Band::pitch, 24 },
        { kQ1 + 1, 50, 1, &Band::q, 4 },
        { kQ1 + 1, 0, 1, &Band::q, 0.1f },
        { kQ1 + 1, 100, 1, &Band::q, 12 },
        { kQ1 + 1, 100, 1, &Band::qPercent, 0 }, // a Q value leaves the stored percent alone
        { kGain1 + 2, -7.5f, 2, &Band::gain, -7.5f },
    };
    for (const auto& c : cases) {
        set(c.port, c.value);
        EXPECT_NEAR(band(c.band).*c.field, c.want, 1e-3) << c.port << " " << c.value;
    }
}

TEST_F(SplineEQTest, PortsOfMissingBandsAreIgnored)
{
    std::vector<KT_View_SplineEQ::SplineEQBand> before = eq->getBands();
    for (int port : { 4, 7, 12, 15, 20, 23 })
        set(port, 60);
    for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(eq->getBands()[b].frequency, before[b].frequency);
        EXPECT_EQ(eq->getBands()[b].gain, before[b].gain);
        EXPECT_EQ(eq->getBands()[b].q, before[b].q);
    }
}

TEST_F(SplineEQTest, GlobalGainMovesEverythingAndMorphLogs)
{
    draw();
    const vec2 before = handle(1);
    set(kGlobalGain, 12);
    EXPECT_FLOAT_EQ(eq->getGlobalOffset(), -kH / 2);
    const std::vector<std::string> calls = draw();
    EXPECT_FLOAT_EQ(handle(1).y, before.y - kH / 2);
    char zeroLine[80];
    std::snprintf(zeroLine, sizeof zeroLine, "drawLine %g %g %g %g 2", double(kX0), double(kY0), double(kX0 + kW),
        double(kY0));
    EXPECT_NE(std::find(calls.begin(), calls.end(), zeroLine), calls.end());
    set(kGlobalGain, -12);
    EXPECT_FLOAT_EQ(eq->getGlobalOffset(), kH / 2);

    LogCapture log;
    set(kSnapshotMorph, 0.5f);
    EXPECT_NE(log.take().find("MORPH: 0.5"), std::string::npos);
}

// The handle sits at the band's frequency and gain; the response meets it there and falls back to the
// zero line away from it; shelves reach their gain at their own end.
TEST_F(SplineEQTest, BandCurvesFollowTheirFilters)
{
    set(kGain1 + 1, 12); // peak at 500 Hz, +12 dB
    set(kGain1 + 0, 6); // low shelf, +6 dB at DC
    set(kGain1 + 3, -6); // high shelf, -6 dB at Nyquist
    draw();
    ASSERT_EQ(eq->getHandles().size(), 4u);
    ASSERT_EQ(eq->getBandCurves().size(), 4u);
    const float lo = fastLog2(20), hi = fastLog2(20000);
    const float hx = kW * (fastLog2(500) - lo) / (hi - lo);
    EXPECT_FLOAT_EQ(handle(1).x, kX0 + hx);
    EXPECT_FLOAT_EQ(handle(1).y, kY0);

    for (const std::vector<vec2>& curve : eq->getBandCurves()) {
        // The first point, one per column 0 ... 199, the last point at the right edge.
        ASSERT_EQ(curve.size(), 202u);
        EXPECT_EQ(curve.front().x, 0);
        EXPECT_EQ(curve.back().x, kW);
        for (size_t i = 1; i + 1 < curve.size(); ++i)
            EXPECT_EQ(curve[i].x, float(i - 1));
    }
    const std::vector<vec2>& peak = eq->getBandCurves()[1];
    const auto top = std::min_element(peak.begin(), peak.end(), [](vec2 a, vec2 b) { return a.y < b.y; });
    EXPECT_NEAR(top->y, 0, 0.5); // the +12 dB line
    EXPECT_NEAR(top->x, hx, 1.5);
    EXPECT_NEAR(peak.front().y, kH / 2, 1);
    EXPECT_NEAR(peak.back().y, kH / 2, 1);

    const std::vector<vec2>& lowShelf = eq->getBandCurves()[0];
    // A gentle shelf (Q 1): at 20 Hz it has nearly reached its +6 dB.
    EXPECT_GT(lowShelf.front().y, kH / 2 - 6 * kH / 24 - 0.5f);
    EXPECT_LT(lowShelf.front().y, kH / 2 - 4 * kH / 24);
    EXPECT_NEAR(lowShelf.back().y, kH / 2, 0.5);
    const std::vector<vec2>& highShelf = eq->getBandCurves()[3];
    EXPECT_NEAR(highShelf.front().y, kH / 2, 0.5);
    // 20 kHz lies below Nyquist: the shelf has not quite reached -6 dB there.
    EXPECT_GT(highShelf.back().y, kH / 2 + 4 * kH / 24);
    EXPECT_LT(highShelf.back().y, kH / 2 + 6 * kH / 24 + 0.5f);
}

// The mixed curve sums the bands' distances from the zero line, column by column.
TEST_F(SplineEQTest, MixedCurveSumsTheBands)
{
    set(kGain1 + 1, 6);
    set(kGain1 + 2, 3);
    set(kFreq1 + 2, KT_View_SplineEQ::hertzToPitch(500));
    const std::vector<std::string> calls = draw();
    std::vector<vec2> mixed;
    eq->sumBandCurves(mixed);
    ASSERT_EQ(mixed.size(), size_t(kW));
    for (int i : { 0, 37, 100, 199 }) {
        float sum = 0;
        for (const std::vector<vec2>& curve : eq->getBandCurves())
            sum += kH / 2 - curve[size_t(i)].y;
        EXPECT_EQ(mixed[size_t(i)].x, float(i));
        EXPECT_FLOAT_EQ(mixed[size_t(i)].y, kH / 2 - sum) << i;
    }
    // Where both peaks meet, the mix rises 9 dB.
    const float hx = eq->getHandles()[1].x - kX0;
    EXPECT_NEAR(mixed[size_t(hx + 1)].y, kH / 2 - 9 * kH / 24, 1);
    // Drawn last: open, 2 wide, one point per column.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "strokePath 200 0 2"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "strokePath 202 0 1"), 4);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fillPath 204"), 4);
}

TEST_F(SplineEQTest, NothingIsHitBeforeTheFirstDraw)
{
    EXPECT_FALSE(eq->mouseDown({ kX0 + 100, kY0 + 50 }, 0));
    eq->mouseMoved({ kX0 + 100, kY0 + 50 });
    EXPECT_FALSE(eq->isHovering());
}

// While the mouse rests on a handle or drags one, engine values change nothing, not even the port cache.
TEST_F(SplineEQTest, HoverAndDragDropEngineValues)
{
    connect();
    draw();
    const vec2 h = handle(1);
    ASSERT_NE(param("Gain Band 2"), nullptr);
    ASSERT_NE(eq->getParamInfo(kGain1 + 1), nullptr);
    ASSERT_NE(eq->getPortValueCache(kGain1 + 1), nullptr);
    eq->mouseMoved(h + vec2 { 3, -3 });
    ASSERT_TRUE(eq->isHovering());
    EXPECT_EQ(eq->getHoveredBand(), 1);
    const float cached = *static_cast<const float*>(eq->getPortValueCache(kGain1 + 1));
    const float frequency = band(1).frequency;
    set(kGain1 + 1, 9);
    set(kFreq1 + 1, 50);
    EXPECT_EQ(band(1).gain, 0);
    EXPECT_EQ(band(1).frequency, frequency);
    EXPECT_EQ(*static_cast<const float*>(eq->getPortValueCache(kGain1 + 1)), cached);

    eq->mouseExit();
    EXPECT_FALSE(eq->isHovering());
    EXPECT_EQ(eq->getHoveredBand(), 1); // the index stays
    set(kGain1 + 1, 9);
    EXPECT_EQ(band(1).gain, 9);

    draw();
    ASSERT_TRUE(eq->mouseDown(handle(1), 0));
    set(kGain1 + 1, -3);
    EXPECT_EQ(band(1).gain, 9);
    eq->mouseUp(handle(1), 0);
    set(kGain1 + 1, -3);
    EXPECT_EQ(band(1).gain, -3);
}

TEST_F(SplineEQTest, DragsSendPitchAndGainClampedToThePlot)
{
    connect();
    draw();
    ASSERT_TRUE(eq->mouseDown(handle(2), 0));
    const struct {
        vec2 to;
        float frequency, gain;
    } cases[] = {
        { { kX0 + kW + 40, kY0 - 30 }, 20000, 12 },
        { { kX0 - 40, kY0 + kH + 30 }, 20, -12 },
        { { kX0 + kW / 2, kY0 + kH / 4 }, 632.5f, 6 },
    };
    const float lo = fastLog2(20), hi = fastLog2(20000);
    for (const auto& c : cases) {
        eq->mouseDrag(c.to, 0);
        // The axis runs on the fast logarithm: its ends land within its error of the range.
        EXPECT_NEAR(band(2).frequency, c.frequency, c.frequency * 0.01f) << c.to.x;
        EXPECT_FLOAT_EQ(band(2).gain, c.gain);
        const float u = std::clamp(c.to.x - kX0, 0.0f, kW);
        const float f = std::exp2((hi - lo) * u / kW + lo);
        EXPECT_FLOAT_EQ(band(2).frequency, f);
        // The engine keeps hundredths.
        EXPECT_NEAR(engineValue("Freq Band 3"), KT_View_SplineEQ::hertzToPitch(f), 0.005);
        EXPECT_FLOAT_EQ(engineValue("Gain Band 3"), c.gain);
        EXPECT_FLOAT_EQ(band(2).pitch, KT_View_SplineEQ::hertzToPitch(f));
    }
    // The pitch sent reads back as (nearly) the same frequency.
    EXPECT_NEAR(KT_View_SplineEQ::pitchToHertz(band(2).pitch), band(2).frequency, band(2).frequency * 0.02f);
    EXPECT_EQ(band(2).type, KT_View_SplineEQ::kPeak);
    EXPECT_NEAR(band(2).q, 1, 1e-4);
    eq->mouseUp({}, 0);
    EXPECT_FALSE(eq->isDragging());
}

TEST_F(SplineEQTest, DoubleClickResetsEveryBandUnderThePointer)
{
    connect();
    set(kFreq1 + 2, KT_View_SplineEQ::hertzToPitch(500));
    set(kFreq1 + 1, KT_View_SplineEQ::hertzToPitch(500));
    const float six = 6;
    eq->ParameterValueSet(kGain1 + 1, &six);
    eq->ParameterValueSet(kGain1 + 2, &six);
    eq->ParameterValueSet(kGain1 + 3, &six);
    draw();
    ASSERT_NEAR(handle(1).x, handle(2).x, 2);
    eq->doubleClick(handle(1) + vec2 { 1, 0 }, 0);
    EXPECT_EQ(band(1).gain, 0);
    EXPECT_EQ(band(2).gain, 0);
    EXPECT_EQ(band(3).gain, 6);
    EXPECT_EQ(engineValue("Gain Band 2"), 0);
    EXPECT_EQ(engineValue("Gain Band 3"), 0);
    EXPECT_EQ(engineValue("Gain Band 4"), 6);
}

TEST_F(SplineEQTest, WheelStepsQPercentOverAHoveredBand)
{
    connect();
    draw();
    const float q = band(1).q;
    eq->mouseWheel(5, 0); // nothing hovered
    EXPECT_EQ(band(1).q, q);

    eq->mouseMoved(handle(1));
    const float start = eq->percentFromQ(q);
    eq->mouseWheel(5, 0);
    EXPECT_FLOAT_EQ(band(1).qPercent, start + 5);
    EXPECT_FLOAT_EQ(band(1).q, eq->qFromPercent(start + 5));
    EXPECT_NEAR(engineValue("Q Band 2"), start + 5, 0.005);
    eq->mouseWheel(-200, 0);
    EXPECT_EQ(band(1).qPercent, 0);
    EXPECT_NEAR(band(1).q, 0.1f, 1e-6);

    eq->mouseExit();
    set(kQ1 + 2, 100);
    draw();
    eq->mouseMoved(handle(2));
    eq->mouseWheel(3, 0);
    EXPECT_EQ(band(2).qPercent, 100);
    EXPECT_NEAR(band(2).q, 12, 1e-4);

    eq->mouseMoved({ kX0 + 190, kY0 + 95 }); // over no handle
    EXPECT_EQ(eq->getHoveredBand(), -1);
    eq->mouseWheel(3, 0);
    EXPECT_EQ(engineValue("Q Band 3"), 100);
}

TEST_F(SplineEQTest, HoveredBandShowsItsFrequencyBesideTheHandle)
{
    connect();
    draw();
    ASSERT_TRUE(eq->mouseDown(handle(3), 0));
    eq->mouseDrag({ kX0 + kW, kY0 + kH / 2 }, 0); // right edge, 0 dB
    eq->mouseUp({}, 0);
    set(kGain1, 9); // the low shelf's handle goes above the centre
    draw();
    struct Case {
        int band;
        bool left;
        float dy; // label y from the centre
    } cases[] = { { 3, true, -20 }, { 0, false, -10 } }; // near the top the label moves down
    for (const Case& c : cases) {
        eq->mouseMoved(handle(c.band));
        ASSERT_EQ(eq->getHoveredBand(), c.band);
        const std::vector<std::string> texts = callsStartingWith(draw(), "drawText");
        ASSERT_EQ(texts.size(), 1u) << c.band;
        const vec2 h = handle(c.band);
        float x = 0, y = 0, w = 0, hh = 0;
        char text[32] = {};
        ASSERT_EQ(std::sscanf(texts[0].c_str(), "drawText '%31[^']' %f %f %f %f", text, &x, &y, &w, &hh), 5);
        // The recording keeps six digits.
        EXPECT_NEAR(x, h.x + (c.left ? -20 : 20), 0.01) << c.band;
        EXPECT_NEAR(y, h.y + c.dy, 0.01) << c.band;
        EXPECT_EQ(w, 20);
        EXPECT_EQ(hh, 10);
        const std::string label = text;
        EXPECT_EQ(label, std::to_string(int(band(c.band).frequency + 0.5f)) + " Hz");
        eq->mouseExit();
    }
}

TEST_F(SplineEQTest, HoveredSampleMatchesTheGolden)
{
    eq->setVisible(false, -1, false); // only the sample is painted
    eq = KtSplineEQSample::build(*viewMan);
    EXPECT_EQ(eq->getHoveredBand(), 1);
    const int w = KtSplineEQSample::kWidth, h = KtSplineEQSample::kHeight;
    KT_CG_Context context(w, h);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(w), float(h) });
    viewMan->getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
    const char* root = std::getenv("KT_TEST_DATA");
    const std::filesystem::path golden = std::filesystem::path(root ? root : ".") / "data" / "golden" / "spline_eq.png";
    // Anti-aliased edges may round a few steps apart; at most 0.2 % of the pixels may differ more.
    EXPECT_TRUE(matchesGolden(context, golden.string(), GoldenTolerance { 3, 0.002 }));
}

// Values from the engine are outside input: wild ones draw without undefined steps.
TEST_F(SplineEQTest, WildValuesStillDraw)
{
    const float nan = std::nanf("");
    draw();
    eq->mouseMoved(handle(2));
    eq->mouseExit(); // band 2 keeps its label, and values come through again
    for (float v : { nan, 1e30f, -1e30f }) {
        for (int port : { kFreq1 + 2, kGain1 + 2, kQ1 + 2, int(kGlobalGain) })
            set(port, v);
        EXPECT_EQ(callsStartingWith(draw(), "drawText").size(), 1u) << v;
        EXPECT_EQ(eq->getBandCurves().size(), 4u) << v;
    }
}
