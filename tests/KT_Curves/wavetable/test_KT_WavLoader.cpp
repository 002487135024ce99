// The loader's run, random generator, blend modes and the frame and curve
// commands (Info, NumFrames, Seed, Move, Normalize, Curve, PX).
#include "KT_UnorderedSpline.h"
#include "LogCapture.h"
#include "WavetableFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int N = KT_WavLoader::kFrameSize;

// Fills frame f of the main table with the value f + 1 (a script of Wave lines).
std::string numberedFrames(int count)
{
    // Values start at 1, so a frame the script never filled, which stays 0, cannot be mistaken for
    // a numbered one.
    std::string s;
    for (int f = 0; f < count; ++f)
        s += "Wave Start=" + std::to_string(f) + " End=" + std::to_string(f) + " Value='" + std::to_string(f + 1) + "'\n";
    return s;
}

TEST(KT_WavLoader, CapacityBoundsTheFrames)
{
    LogCapture quiet;
    // Both numbers exceed the capacity of 1: the frame count is cut from 8 to 1, and the wave that
    // should start at frame 5 lands in frame 0.
    ScriptRun r = runScript("NumFrames = 8\nWave Start=5 Value='1'", 1);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.loader->frameCount, 1);
    EXPECT_EQ(r.frame(0)[0], 1.0f);
    // The values on either side of the accepted range 1 to 256. The run is refused before a table
    // exists.
    for (int capacity : { 0, -1, 257 }) {
        ScriptRun refused = runScript("Info='x'", capacity);
        EXPECT_EQ(refused.result, 8) << capacity;
        EXPECT_EQ(refused.loader->mainTable, nullptr);
    }
    ScriptRun empty = runScript("// nothing\n", 4);
    ASSERT_EQ(empty.result, 0);
    // All three tables start silent. frame(4, t) is the end of the fourth and last frame.
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(std::all_of(empty.frame(0, t), empty.frame(4, t), [](float v) { return v == 0; }));
}

TEST(KT_WavLoader, RandomTablesFollowTheSeed)
{
    LogCapture quiet;
    // A script without a Seed line uses the default seed. The exact numbers pin the generator, so
    // changing it or the order of its draws alters what existing scripts produce.
    ScriptRun fresh = runScript("Info='x'", 1);
    EXPECT_FLOAT_EQ(fresh.loader->frameRandom[0], 0.21941459f);
    ScriptRun seeded = runScript("Seed value=7", 1);
    EXPECT_FLOAT_EQ(seeded.loader->frameRandom[0], 0.14392233f);
    // Seeding twice has to restart the sequence, not continue it.
    ScriptRun twice = runScript("Seed value=7\nSeed value=7", 1);
    EXPECT_TRUE(std::equal(std::begin(seeded.loader->sampleRandom), std::end(seeded.loader->sampleRandom),
                           std::begin(twice.loader->sampleRandom)));
    ScriptRun rand1 = runScript("Seed value=3\nWave Value='rand'", 2);
    ScriptRun rand2 = runScript("Seed value=3\nWave Value='rand'", 2);
    EXPECT_TRUE(std::equal(rand1.frame(0), rand1.frame(2), rand2.frame(0)));
    EXPECT_NE(rand1.frame(0)[0], rand1.frame(0)[1]); // a new number at every evaluation
}

TEST(KT_WavLoader, BlendModes)
{
    // Where the order of the operands matters, t is the target and s the source: Sub gives 0.5 -
    // -0.25 = 0.75.
    const struct {
        int mode;
        float t, s, expected;
    } cases[] = {
        { KT_WavLoader::Replace, 0.5f, -0.25f, -0.25f },
        { KT_WavLoader::Add, 0.5f, -0.25f, 0.25f },
        { KT_WavLoader::Sub, 0.5f, -0.25f, 0.75f },
        { KT_WavLoader::Multiply, 0.5f, -0.25f, -0.125f },
        { KT_WavLoader::MultiplyAbs, 0.5f, -0.25f, 0.125f },
        { KT_WavLoader::Divide, 0.9f, -0.5f, -0.75f }, // sign(s) (1 - (1 - |s|)^2), t unused
        { KT_WavLoader::DivideAbs, -0.5f, 0.5f, -0.75f },
        { KT_WavLoader::Min, 0.5f, -0.25f, -0.25f },
        { KT_WavLoader::Max, 0.5f, -0.25f, 0.5f },
    };
    for (const auto& c : cases) {
        // A copy, because blendSamples writes its result over the target.
        float t = c.t;
        KT_WavLoader::blendSamples(&t, &c.s, 1, c.mode);
        EXPECT_FLOAT_EQ(t, c.expected) << c.mode;
    }
    // A count of zero must leave the target alone.
    float untouched = 3;
    const float s = 1;
    KT_WavLoader::blendSamples(&untouched, &s, 0, KT_WavLoader::Replace);
    EXPECT_EQ(untouched, 3);
}

TEST(KT_WavLoader, MoveCopiesWithoutReadingOverwrittenFrames)
{
    LogCapture quiet;
    // One move goes down and one goes up, over overlapping frames. Start and End may come in
    // either order, so 3 to 1 means frames 1 to 3. In the upward move a plain ascending copy would
    // read frame 1 after overwriting it and give 1, 1, 1 in place of 1, 2, 3.
    const struct {
        const char* line;
        int firstTarget;
        std::vector<float> moved; // the values (old frame + 1) that land from firstTarget on
        int untouchedFrom; // the first frame after the moved ones, which keeps its own value
    } cases[] = {
        { "Move Start=3 End=1 To=0", 0, { 2, 3, 4 }, 3 },
        { "Move Start=0 End=2 To=1", 1, { 1, 2, 3 }, 4 },
    };
    for (const auto& c : cases) {
        ScriptRun r = runScript(numberedFrames(6) + c.line, 6);
        ASSERT_EQ(r.result, 0);
        for (size_t i = 0; i < c.moved.size(); ++i)
            EXPECT_EQ(r.frame(c.firstTarget + int(i))[7], c.moved[i]) << c.line << " frame " << c.firstTarget + int(i);
        EXPECT_EQ(r.frame(c.untouchedFrom)[7], float(c.untouchedFrom + 1)) << c.line;
    }
    // The span is cut where the target would pass the last frame.
    ScriptRun cut = runScript(numberedFrames(10) + "Move Start=0 End=9 To=250");
    ASSERT_EQ(cut.result, 0);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(cut.frame(250 + i)[0], float(i + 1));
    // The source frames outside the target keep their values.
    EXPECT_EQ(cut.frame(9)[0], 10.0f);
}

TEST(KT_WavLoader, NormalizeMeasuresEachFrameOrTheWholeRange)
{
    LogCapture quiet;
    // A silent frame has a peak of 0, and the result must stay 0, not become NaN through a
    // division by it.
    ScriptRun silent = runScript("Normalize Metric=peak", 2);
    ASSERT_EQ(silent.result, 0);
    EXPECT_EQ(silent.frame(0)[0], 0.0f);
    // -6.0206 dB is a factor of 0.5. Each frame gets its own gain here, 2 for the peak of 0.25 and
    // 1 for the peak of 0.5, so both end at 0.5.
    ScriptRun each = runScript("Wave End=0 Value='0.25*sin(2*pi*phase)'\nWave Start=1 Value='0.5'\n"
                               "Normalize Metric=peak dB=-6.0206",
                               2);
    ASSERT_EQ(each.result, 0);
    EXPECT_NEAR(*std::max_element(each.frame(0), each.frame(1)), 0.5f, 1e-4);
    EXPECT_NEAR(each.frame(1)[3], 0.5f, 1e-4);
    // With Base=All one gain serves both frames: 1 / 0.5 = 2, which keeps their ratio and gives
    // 0.5 and 1.
    ScriptRun all = runScript("Wave End=0 Value='0.25'\nWave Start=1 Value='0.5'\nNormalize Metric=peak Base=All", 2);
    ASSERT_EQ(all.result, 0);
    EXPECT_FLOAT_EQ(all.frame(0)[0], 0.5f);
    EXPECT_FLOAT_EQ(all.frame(1)[0], 1.0f);
    // A square wave of 1 and -1 has an RMS of 1, so raising it to 6.0206 dB doubles it.
    ScriptRun rms = runScript("Wave Value='select((index < 1024), 1, -1)'\nNormalize dB=6.0206", 1);
    EXPECT_NEAR(rms.frame(0)[0], 2.0f, 1e-3);
}

TEST(KT_WavLoader, CurveAndPointCommands)
{
    LogCapture quiet;
    // The first PX stands before any Curve line and is dropped without failing the run, which is
    // why three points remain from four lines.
    ScriptRun r = runScript("PX XY='3F800000/0'\nCurve ID=2 MorphPosition=0.5\nPX XY='3F800000/0'\nPX XY='0/3F800000' "
                            "MV='bad'\nCurve ID=2\nPX XY='-40800000/0'",
                            1);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.loader->curves.size(), 1u); // the second Curve ID=2 selects the first
    const UnoSpline::Array& c = *r.loader->curves[0];
    EXPECT_EQ(c.curveID, 2);
    EXPECT_EQ(c.morphLogic, 4);
    EXPECT_EQ(r.loader->morphPositions[2], 0.0f); // the later line reset MorphPosition
    ASSERT_EQ(c.numPoints, 3);
    // The minus stands for the two's complement of the pattern: -0x40800000 = 0xBF800000 = -1.0.
    EXPECT_EQ(c.Points[0].x, -1.0f);
    // The points come out ordered by x, although the script gives them as 1, 0, -1.
    EXPECT_EQ(c.Points[1].x, 0.0f);
    EXPECT_EQ(c.Points[1].y, 1.0f);
    EXPECT_EQ(c.Points[2].x, 1.0f);
    // An unreadable MV leaves the vector at zero and the flag unset, while the point itself is
    // kept.
    EXPECT_EQ(c.Points[1].MV.x, 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(c.Points[i].has(UnoSpline::PointFlag_HasMV));
}

TEST(KT_WavLoader, InfoTextTooLongKeepsRunning)
{
    LogCapture quiet;
    // 255 characters are one too many and 254 still fit. The overrun is reported in message, which
    // otherwise carries the info text, but it does not end the run: the NumFrames line after it
    // still takes effect.
    const std::string text(255, 'i');
    ScriptRun r = runScript("Info value='" + text + "'\nNumFrames=2", 4);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.message(), "Error in Line 1: Text too long for info field ()");
    EXPECT_EQ(r.loader->frameCount, 2);
    ScriptRun fits = runScript("Info value='" + std::string(254, 'i') + "'", 4);
    EXPECT_EQ(fits.message(), std::string(254, 'i'));
}

TEST(KT_WavLoader, ErrorLineIsCutToTheField)
{
    LogCapture quiet;
    ScriptRun r = runScript("Interpolate Type=" + std::string(900, 'q'), 1);
    EXPECT_EQ(r.result, 8);
    EXPECT_EQ(r.message().size(), 255u);
    // rfind with position 0 matches at the start of the text only, so this is a prefix check.
    EXPECT_EQ(r.message().rfind("Error in Line 1: ERROR: Unidentified value 'qqq", 0), 0u);
}

TEST(KT_WavLoader, ProgressRunsThroughTheLines)
{
    LogCapture quiet;
    KT_WavLoader loader;
    // Starts outside the range of progress values, so a run that never wrote it would show.
    float progress = -1;
    ASSERT_EQ(loader.run(1, N, "Info='a'\nInfo='b'", &progress), 0);
    EXPECT_FLOAT_EQ(progress, 0.8f);
}

} // namespace

namespace {

TEST(KT_WavLoader, FitCurveRoundsAreCappedForPastedScripts)
{
    // An error bound no fit reaches keeps every segment searching for as many rounds as the line asks.
    const std::string wave = "Wave Value='0.5*sin(2*pi*phase) + 0.3*sin(14*pi*phase)'\n";
    LogCapture cappedLog;
    // The count stays below the 32-bit int limit of 2147483647, so the cap is tested and not
    // number parsing.
    ScriptRun capped = runScript(wave + "FitCurve MaxPoints=6 MaxError=-1 MaxRounds=2000000000", 1);
    ASSERT_EQ(capped.result, 0);
    EXPECT_NE(cappedLog.take().find("FitCurve MaxRounds 2000000000 is more than 1000, 1000 used"), std::string::npos);
    // A capture of its own, so the message from the capped run cannot be found in the search
    // below.
    LogCapture boundLog;
    ScriptRun bound = runScript(wave + "FitCurve MaxPoints=6 MaxError=-1 MaxRounds=1000", 1);
    ASSERT_EQ(bound.result, 0);
    EXPECT_EQ(boundLog.take().find("is more than"), std::string::npos) << "the bound itself is no overrun";
    ASSERT_EQ(capped.loader->curves.size(), 1u);
    ASSERT_EQ(bound.loader->curves.size(), 1u);
    // Equal text shows that the capped run did the same work as one asking for 1000 rounds.
    EXPECT_EQ(capped.loader->curves[0]->curveToText(false, 1), bound.loader->curves[0]->curveToText(false, 1));
}

TEST(KT_WavLoader, FitCurveReplacesTheCurveWithAFit)
{
    LogCapture log;
    // The wave goes to Aux1 and leaves the main table silent for the last fit, which names no
    // source. Curve ID=1 appears twice to show whether the fit in between freed that ID.
    ScriptRun r = runScript("Curve ID=1\nPX XY='0/0'\nWave Value='0.5 + 0.4*sin(2*pi*phase)' Target=Aux1\n"
                            "FitCurve ID=1 Source=Aux1 MaxPoints=8 MaxError=0.0001\nCurve ID=1\nFitCurve ID=5 Frame=0",
                            1);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.loader->curves.size(), 3u); // the fit cleared ID 1, so the next Curve ID=1 made a new curve
    const UnoSpline::Array& fitted = *r.loader->curves[0];
    EXPECT_EQ(fitted.curveID, 0);
    EXPECT_GE(fitted.numPoints, 2);
    EXPECT_LE(fitted.numPoints, 8);
    // The reference sine runs at 2039/2048 of x, so x = 0.9 is compared with the phase 0.896.
    // Comparing with x itself would use up part of the tolerance.
    for (float x : { 0.0f, 0.1f, 0.25f, 0.6f, 0.9f })
        EXPECT_NEAR(fitted.evaluate(true, x), 0.5 + 0.4 * std::sin(2 * M_PI * x * 2039 / 2048), 0.02) << x;
    EXPECT_EQ(r.loader->curves[1]->curveID, 1);
    // No PX follows the second Curve ID=1, so the new curve stays empty and the old point at 0/0
    // has not moved into it.
    EXPECT_EQ(r.loader->curves[1]->numPoints, 0);
    // A silent main table fits a flat line.
    const UnoSpline::Array& flat = *r.loader->curves[2];
    EXPECT_EQ(flat.curveID, 0);
    EXPECT_NEAR(flat.evaluate(true, 0.5f), 0.0f, 1e-6);
    const std::string text = log.take();
    EXPECT_NE(text.find("CurveFit"), std::string::npos);
    EXPECT_NE(text.find("Curve ID = 5"), std::string::npos);
}

} // namespace
