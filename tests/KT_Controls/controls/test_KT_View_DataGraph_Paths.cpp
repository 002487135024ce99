// The data graph's path builders over synthetic blocks: scope traces, curve records (polylines, envelopes,
// thick lines, the peak display, ribbons), point clouds and the spectrum analyser, and the two outline
// algorithms of the ribbons.

#include "DataGraphFixture.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Paths = DataGraphFixture;
using G = KT_View_DataGraph;

bool isSeparator(vec2 p) { return p.x == G::kSeparator && p.y == G::kSeparator; }

TEST_F(Paths, ScopeTracesMapLevelBytesAcrossTheWidth)
{
    GraphProbe* g = graph({ 40, 20, 515, 256 });
    g->connectParameterPort(G::kPortScope, gp(GraphModule::kScope));
    for (int i = 0; i < 512; ++i)
        data().scope[i] = uint8_t(i % 256);
    g->calculatePath();
    ASSERT_EQ(g->pointCount[0], 512);
    EXPECT_EQ(g->renderMode, 1);
    EXPECT_FLOAT_EQ(g->points[0].x, 2);
    EXPECT_NEAR(g->points[511].x, 2 + 511, 0.01);
    EXPECT_FLOAT_EQ(g->points[0].y, 256);            // level 0 at the bottom
    EXPECT_NEAR(g->points[255].y, 0, 0.001);         // level 255 at the top
    // In "fast" a graph without a curve record still draws relative to itself.
    G::graphMode = 1;
    g->calculatePath();
    EXPECT_FLOAT_EQ(g->points[0].x, 2);
}

TEST_F(Paths, PolylineCurvesWithAnAbsentSecondCurve)
{
    GraphProbe* g = graph({ 100, 50, 201, 101 });
    g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
    curveRecord(2, 5, [](int c, int s) { return c == 1 && s == 0 ? G::kSeparator : 0.25f * float(s); });
    g->calculatePath();
    EXPECT_EQ(g->curveCount, 2);
    EXPECT_EQ(g->pathStart[0], 0);
    EXPECT_EQ(g->pointCount[0], 5);
    EXPECT_EQ(g->pathStart[1], 6);
    EXPECT_EQ(g->pointCount[1], 0);
    EXPECT_TRUE(isSeparator(g->points[5]));
    EXPECT_TRUE(isSeparator(g->points[6]));
    EXPECT_FALSE(g->needsRecalc);
    // "glow": relative to the control, from (0.5, 0.5); sample 1 at the top, 0 at the bottom.
    EXPECT_FLOAT_EQ(g->points[0].x, 0.5f);
    EXPECT_FLOAT_EQ(g->points[0].y, 100.5f);
    EXPECT_FLOAT_EQ(g->points[4].x, 200.5f);
    EXPECT_FLOAT_EQ(g->points[4].y, 0.5f);
    // "eco" with a curve record: editor coordinates.
    G::graphMode = 0;
    g->calculatePath();
    EXPECT_FLOAT_EQ(g->points[0].x, 100.5f);
    EXPECT_FLOAT_EQ(g->points[0].y, 150.5f);
}

TEST_F(Paths, CurveRecordsBeyondTheBlockOrTheBufferAreCut)
{
    LogCapture quiet;
    GraphProbe* g = graph({ 0, 0, 201, 101 });
    g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
    // Nine curves of a million samples: four curves, as many samples as the block holds.
    curveRecord(0, 0, [](int, int) { return 0.0f; });
    put<int32_t>(0, 9);
    put<int32_t>(4, 1000000);
    g->calculatePath();
    EXPECT_EQ(g->curveCount, 4);
    const int room = (GraphModule::kCurveBytes - 384) / 16;
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g->pointCount[c], room);
    // A peak display of 5000 peaks (17 points each) stops at the end of the 32768-point buffer.
    curveRecord(0, 0, [](int, int) { return 0.0f; }, 5);
    put<int32_t>(0, 3);
    put<int32_t>(4, 5000);
    for (int s = 0; s < 5000; ++s)
        put<float>(384 + 4 * (5000 + size_t(s)), 1.0f);
    g->calculatePath();
    EXPECT_EQ(g->pointCount[0], 15000);
    EXPECT_EQ(g->pathStart[2] + g->pointCount[2], 32768);
}

TEST_F(Paths, TheEnvelopeThinsToColumnsOfWindowExtremes)
{
    GraphProbe* g = graph({ 0, 0, 201, 101 });
    g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
    g->setProperty("PolygonLine", 0, "1");
    g->setProperty("xResolution", 0, "0.5");
    curveRecord(1, 2000, [](int, int s) { return float(s) / 2000; });
    g->calculatePath();
    // S = 400 columns, window 35 samples, 4.9125 samples per column.
    ASSERT_EQ(g->pointCount[0], 800);
    EXPECT_EQ(g->renderMode, 2);
    const auto y = [](float v) { return (1 - v) * 100 + 0.5f; };
    // Column 10 starts at sample 49: its window reaches sample 83; the lower edge keeps the previous
    // column's minimum (sample 44).
    EXPECT_FLOAT_EQ(g->points[10].x, 0.5f + 10 * 0.5f);
    EXPECT_NEAR(g->points[10].y, y(83.0f / 2000) - 1.2f, 1e-4);
    EXPECT_NEAR(g->points[799 - 10].y, y(44.0f / 2000) + 1.2f, 1e-4);
    EXPECT_TRUE(isSeparator(g->points[800]));
}

TEST_F(Paths, ThickLinesWidenTheirMinMaxPairsByTheKernel)
{
    GraphProbe* g = graph({ 0, 0, 101, 101 });
    g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
    g->setProperty("PolygonLine", 0, "2");
    // 50 pairs on 100 pixels: every step emits a column.
    curveRecord(1, 100, [](int, int s) { return s % 2 ? 0.6f : 0.4f; });
    g->calculatePath();
    const int M = int(100 * 0.5f);
    ASSERT_EQ(g->pointCount[0], 2 * M);
    EXPECT_EQ(g->renderMode, 2);
    // A steady band: the upper edge lies above 0.6 by the kernel's widest tap, the lower below 0.4.
    const float top = (1 - 0.6f - 1.0f / 100) * 100 + 0.5f, bottom = (1 - 0.4f + 1.0f / 100) * 100 + 0.5f;
    EXPECT_NEAR(g->points[10].y, top, 1e-3);
    EXPECT_NEAR(g->points[2 * M - 1 - 10].y, bottom, 1e-3);
    for (int i = 0; i < 2 * M; ++i)
        EXPECT_FALSE(isSeparator(g->points[size_t(i)]));
}

TEST_F(Paths, StyleFiveShowsThePeakDisplayForGood)
{
    GraphProbe* g = graph({ 0, 0, 201, 101 });
    g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
    // Three rows of 3: positions, amplitudes (the middle entry is no peak), decays.
    const float rows[3][3] = { { 0, 0.5f, 1 }, { 1, 0, 0.5f }, { 0.1f, 0.1f, 0.2f } };
    curveRecord(3, 3, [&](int c, int s) { return rows[c][s]; }, 5);
    g->calculatePath();
    EXPECT_EQ(g->pointCount[0], 6);     // two peaks: base, top, separator
    EXPECT_EQ(g->pointCount[1], 22);    // two decay curves of 10 points and a separator
    EXPECT_EQ(g->pointCount[2], 9);     // two decay lines, the axis line
    EXPECT_EQ(g->pathStart[1], 6);
    EXPECT_EQ(g->pathStart[2], 28);
    // The first peak's base and top: maxP 1, base(0) = (0.5, 60.5), stick 0.3 x h1 up.
    EXPECT_FLOAT_EQ(g->points[0].x, 0.5f);
    EXPECT_FLOAT_EQ(g->points[0].y, 60.5f);
    EXPECT_FLOAT_EQ(g->points[1].y, 60.5f - 30);
    // The record's style no longer matters: the peak display stays.
    put<int32_t>(352, 0);
    g->calculatePath();
    EXPECT_EQ(g->pointCount[1], 22);
}

TEST_F(Paths, PointCloudsReadHalfTheMaximumInPairsAndDropOutliers)
{
    GraphProbe* g = graph({ 0, 0, 200, 100 });
    g->connectParameterPort(G::kPortPoints, gp(GraphModule::kPoints));
    const float pairs[8] = { 100, 0, 99.9f, -99.9f, 0, 0, 50, 50 };
    std::memcpy(data().points, pairs, sizeof pairs);
    g->calculatePath();
    // Maximum 7: three pairs; the fourth is past the block.
    ASSERT_EQ(g->pointCount[0], 2);
    EXPECT_EQ(g->renderMode, 0);
    EXPECT_NEAR(g->points[0].x, 99.9f + 100, 1e-3);
    EXPECT_NEAR(g->points[0].y, -99.9f / 2 + 50, 1e-3);
    EXPECT_FLOAT_EQ(g->points[1].x, 100);
}

TEST(DataGraphPlot, PointsAreTruncatedOntoPixelsAndSkippedOffTheBitmap)
{
    uint32_t pixels[4 * 5] = {};
    const vec2 points[] = { { -0.5f, 3 }, { -1, 3 }, { 3.9f, 4.9f }, { 4, 0 }, { 1, 5 } };
    G::plotPoints(pixels, 4, 5, 4, points, 5);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&pixels[3 * 4 + 0]);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int> { 100, 255, 100, 255 }));
    EXPECT_NE(pixels[4 * 4 + 3], 0u);
    int lit = 0;
    for (uint32_t p : pixels)
        lit += p != 0;
    EXPECT_EQ(lit, 2);
}

// ---- Spectrum --------------------------------------------------------------------------------------

TEST(DataGraphLevels, DecibelsComeFromTheFloatsBits)
{
    struct Case {
        float magnitude;
        float db;
    };
    for (const Case& c : { Case { 1.0f, 0 }, Case { 0.5f, -6.0377364f }, Case { 2.0f, 6.0377364f },
             Case { 9e-9f, -160 }, Case { 0, -160 }, Case { -1, -160 } })
        EXPECT_NEAR(G::levelDb(c.magnitude), c.db, 1e-5) << c.magnitude;
    // Between powers of two it follows 20 log10 within a few hundredths of a decibel.
    EXPECT_NEAR(G::levelDb(0.7071068f), -3.0103f, 0.06);
}

class Spectrum : public DataGraphFixture {
protected:
    void record(int samples, float rate, const std::function<float(int)>& re)
    {
        auto& b = data().spectrum;
        std::fill(b.begin(), b.end(), 0);
        std::memcpy(b.data(), &samples, 4);
        std::memcpy(b.data() + 4, &rate, 4);
        for (int k = 0; k < 4096; ++k) {
            const float v = re(k);
            std::memcpy(b.data() + 8 + 4 * size_t(k), &v, 4);
        }
        std::memcpy(b.data() + 32776, "Input", 6);
    }
};

TEST_F(Spectrum, LabelColumnsAndAFlatSpectrumAtZeroDecibels)
{
    GraphProbe* g = graph({ 0, 0, 230, 129 });
    g->connectParameterPort(G::kPortSpectrum, gp(GraphModule::kSpectrum));
    record(2048, 48000, [](int k) { return k < 1024 ? 1.0f : 0.0f; });
    g->calculatePath();
    ASSERT_EQ(g->markCount, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(g->markColumn[i], 12 + 23 * i);
    EXPECT_EQ(g->markColumn[10], 100000);
    ASSERT_EQ(g->pointCount[0], 230);
    // Range 48 over 120 pixels: 0 dB at y0 = 60.
    for (int j : { 0, 100, 229 })
        EXPECT_NEAR(g->points[size_t(j)].y, 60, 1e-3) << j;
    EXPECT_STREQ(g->centreText, "Input");
    // Mark frequencies grow from the minimum 50 Hz up to the 21 kHz end.
    EXPECT_GT(g->markFrequency[0], 50);
    EXPECT_LT(g->markFrequency[9], 21000);
    EXPECT_GT(g->markFrequency[9], g->markFrequency[8]);
}

TEST_F(Spectrum, ALowRateLowersTheTopFrequencyForGood)
{
    LogCapture log;
    GraphProbe* g = graph({ 0, 0, 300, 100 });
    g->connectParameterPort(G::kPortSpectrum, gp(GraphModule::kSpectrum));
    record(2048, 32000, [](int) { return 1.0f; });
    g->calculatePath();
    EXPECT_EQ(g->maxAnalyserFrequency, 16000);
    record(2048, 48000, [](int) { return 1.0f; });
    g->calculatePath();
    EXPECT_EQ(g->maxAnalyserFrequency, 16000);
    // Bad sample counts and rates are replaced and logged once in every 101 records (the countdowns are
    // process-wide, so any 101 consecutive records hold exactly one message each).
    record(64, 5000, [](int) { return 1.0f; });
    for (int i = 0; i < 101; ++i)
        g->calculatePath();
    const std::string text = log.take();
    EXPECT_EQ(occurrences(text, "numSamples 64 in spectrum out of bounds. Set to 2048 default."), 1u);
    EXPECT_EQ(occurrences(text, "sample rate 5000 in spectrum out of bounds."), 1u);
    EXPECT_EQ(g->pointCount[0], 300);
}

TEST_F(Spectrum, ALoudBinShowsAtItsColumnAndHoldsItsPeak)
{
    GraphProbe* g = graph({ 0, 0, 300, 100 });
    g->connectParameterPort(G::kPortSpectrum, gp(GraphModule::kSpectrum));
    // 48 kHz, 2048 samples: bin 400 is 9375 Hz, in the maximum columns.
    record(2048, 48000, [](int k) { return k == 400 ? 4.0f : 0.01f; });
    g->calculatePath();
    int loudest = 0;
    for (int j = 0; j < 300; ++j)
        if (g->spectrumLevel[size_t(j)] > g->spectrumLevel[size_t(loudest)])
            loudest = j;
    EXPECT_NEAR(g->spectrumLevel[size_t(loudest)], G::levelDb(4), 1e-4);
    const float ratio = std::log(9375.0f / 50) / std::log(21000.0f / 50);
    EXPECT_NEAR(float(loudest), 300 * ratio, 1.5f);
    // Quiet again: the peak holds for 200 analyses, then takes the current level.
    record(2048, 48000, [](int) { return 0.01f; });
    for (int i = 0; i < 200; ++i)
        g->calculatePath();
    EXPECT_NEAR(g->spectrumPeak[size_t(loudest)], G::levelDb(4), 1e-4);
    g->calculatePath();
    EXPECT_LT(g->spectrumPeak[size_t(loudest)], -30);
    EXPECT_EQ(g->spectrumPeak[size_t(loudest)], g->spectrumLevel[size_t(loudest)]);
}

TEST_F(Spectrum, WideGraphsAndMissingRecordsStayInsideTheArrays)
{
    LogCapture log;
    GraphProbe* g = graph({ 0, 0, 1500, 100 });
    g->connectParameterPort(G::kPortSpectrum, gp(GraphModule::kSpectrum));
    record(100000, 48000, [](int) { return 1.0f; });
    g->calculatePath();
    EXPECT_EQ(g->markCount, 32);
    EXPECT_EQ(g->markColumn[32], 100000);
    EXPECT_EQ(g->pointCount[0], 1024);
    log.take();
}

// ---- Ribbons ---------------------------------------------------------------------------------------

TEST(DataGraphRibbon, OutlinesOfAStraightLine)
{
    const std::vector<vec2> line { { 0, 0 }, { 1, 0 }, { 2, 0 } };
    std::vector<vec2> out;
    G::buildRibbonOutline(line, out, 0, 2, 0);
    EXPECT_EQ(out, (std::vector<vec2> { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 2, -1 }, { 1, -1 }, { 0, -1 } }));
    // Width function 1 at depth 0.5: the interior and the end cap swell to 3, the start cap keeps 1.
    G::buildRibbonOutline(line, out, 1, 2, 0.5f);
    EXPECT_EQ(out, (std::vector<vec2> { { 0, 1 }, { 1, 3 }, { 2, 3 }, { 2, -3 }, { 1, -3 }, { 0, -1 } }));
    // Too short, and repeated points dropped rather than giving undefined normals.
    G::buildRibbonOutline({ { 0, 0 }, { 1, 0 } }, out, 0, 2, 0);
    EXPECT_TRUE(out.empty());
    G::buildRibbonOutline({ { 0, 0 }, { 1, 0 }, { 1, 0 }, { 2, 0 } }, out, 0, 2, 0);
    EXPECT_EQ(out.size(), 6u);
    for (const vec2& p : out)
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
}

TEST(DataGraphRibbon, ARightAngleBevelsItsOuterSide)
{
    std::vector<vec2> out;
    // Right, then down (y grows downwards): the outer side of the corner is the - side.
    G::buildRibbonOutline({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, out, 0, 8, 0);
    // Left list: start cap, one miter point, end cap; right list: start cap, two bevel points, end cap.
    ASSERT_EQ(out.size(), 7u);
    EXPECT_NEAR(out[1].x, 10 - 4, 1e-4);
    EXPECT_NEAR(out[1].y, 4, 1e-4);
    EXPECT_NEAR(out[4].x, 14, 1e-4);
    EXPECT_NEAR(out[4].y, 0, 1e-4);
    EXPECT_NEAR(out[5].x, 10, 1e-4);
    EXPECT_NEAR(out[5].y, -4, 1e-4);
}

TEST(DataGraphRibbon, BandsWidenEachEdgeOutwards)
{
    std::vector<vec2> out;
    G::buildBandOutline({ { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 2, 0 } }, out, 0, 2, 0);
    EXPECT_TRUE(out.empty());
    // Seven points: p0 .. p5 (K = 2), the last point is left out.
    const std::vector<vec2> band { { 0, 10 }, { 0, 0 }, { 1, 10 }, { 1, 0 }, { 2, 10 }, { 2, 0 }, { 3, 99 } };
    G::buildBandOutline(band, out, 0, 2, 0);
    EXPECT_EQ(out, (std::vector<vec2> { { 0, 11 }, { 1, 11 }, { 2, 11 }, { 2, -1 }, { 1, -1 }, { 0, -1 } }));
}

TEST_F(Paths, RibbonCurvesKeepTheirPointsAndThinWhenSparse)
{
    LogCapture quiet;
    GraphProbe* g = graph({ 0, 0, 100, 101 });
    g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
    g->setProperty("PolygonLine", 0, "4");
    g->setProperty("Line Width Graph", 0, "2");
    curveRecord(2, 10, [](int, int) { return 0.5f; }, 3);
    put<int32_t>(368 + 4, 4); // curve 1 is a band
    g->calculatePath();
    EXPECT_TRUE(g->hasSpectrum);
    EXPECT_TRUE(g->logFrequencyAxis);
    ASSERT_EQ(g->curvePoints[0].size(), 10u);
    EXPECT_TRUE(g->curvePoints[1].empty());
    // Spacing 10 above "Point Threshold" 5: the ribbon is a quarter as wide (half width 0.25).
    EXPECT_EQ(g->pointCount[0], 20);
    EXPECT_NEAR(g->points[0].y, g->curvePoints[0][0].y + 0.25f, 1e-4);
    EXPECT_TRUE(isSeparator(g->points[20]));
    EXPECT_EQ(g->pathStart[1], 21);
    EXPECT_EQ(g->renderMode, 2);
    // A style-0 curve declaring more samples than the record holds uses the record's count.
    curveRecord(1, 10, [](int, int) { return 0.5f; }, 0);
    put<uint64_t>(176, 50);
    g->calculatePath();
    EXPECT_EQ(g->curvePoints[0].size(), 10u);
}

} // namespace

namespace {

// Damaged engine blocks: random bytes (and the special values a broken writer leaves) in every record the
// graph reads, built and rendered in each curve display mode; nothing may be read or written out of
// bounds (the sanitizers watch) and every count stays inside the buffer.
TEST_F(Paths, DamagedBlocksNeverLeaveTheirBounds)
{
    LogCapture quiet;
    std::mt19937 random(1234);
    const float specials[] = { std::nanf(""), INFINITY, -INFINITY, -10000.0f, 1e30f, -1e30f, 0, 1 };
    auto scramble = [&](unsigned char* bytes, size_t size) {
        for (size_t i = 0; i + 4 <= size; i += 4) {
            const uint32_t r = random();
            float v;
            if (r % 5 == 0)
                v = specials[(r >> 8) % 8];
            else
                std::memcpy(&v, &r, 4);
            std::memcpy(bytes + i, &v, 4);
        }
    };
    GraphProbe* g = graph({ 30, 20, 241, 97 });
    for (int round = 0; round < 6; ++round) {
        scramble(data().curves.data(), data().curves.size());
        // Plausible counts half of the time, so the builders get past their first checks.
        if (round % 2) {
            put<int32_t>(0, int32_t(random() % 6));
            put<int32_t>(4, int32_t(random() % 700) - 10);
        }
        scramble(data().spectrum.data(), data().spectrum.size());
        scramble(data().scope, sizeof data().scope);
        scramble(reinterpret_cast<unsigned char*>(data().points), sizeof data().points);
        for (const char* line : { "0", "1", "2", "3", "4", "5" }) {
            g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
            g->setProperty("PolygonLine", 0, line);
            G::graphMode = round % 3 == 0 ? 0 : 2;
            g->renderOffscreen(true);
            KT_Context* screen = g->getOffScreenContext();
            if (screen)
                g->draw(screen);
            for (int c = 0; c < 4; ++c) {
                EXPECT_GE(g->pathStart[c], 0);
                EXPECT_LE(g->pathStart[c] + std::max(g->pointCount[c], 0), G::kMaxPoints);
            }
        }
        for (int port : { G::kPortSpectrum, G::kPortScope, G::kPortPoints }) {
            g->connectParameterPort(port, gp(port == G::kPortSpectrum ? GraphModule::kSpectrum
                    : port == G::kPortScope                      ? GraphModule::kScope
                                                                 : GraphModule::kPoints));
            g->renderOffscreen(true);
            EXPECT_LE(g->pointCount[0], G::kMaxPoints);
        }
        g->connectParameterPort(G::kPortPoints, nullptr);
        g->connectParameterPort(G::kPortScope, nullptr);
        g->connectParameterPort(G::kPortSpectrum, nullptr);
    }
}

} // namespace
