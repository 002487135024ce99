// Wave, Spectrum and Phase, and the frame interpolation of Interpolate.
#include "KT_FFT.h"
#include "KT_math.h"
#include "LogCapture.h"
#include "WavetableFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Checks what Wave, Spectrum and Phase formulas and Interpolate leave in the frames. Each test
// runs a short script from text and compares samples with values worked out by hand, or turns a
// frame back into a spectrum with KT_FFT and looks at the level of single bins. In the
// interpolation tests, Wave lines first prepare the two end frames, and the Interpolate line after
// them reads these and fills the frames between, so the order of the script lines matters.
constexpr int N = KT_WavLoader::kFrameSize;

TEST(WaveCommands, PhaseRampsForwardAndBackward)
{
    LogCapture quiet;
    ScriptRun forward = runScript("Wave Value='phase'", 2);
    ASSERT_EQ(forward.result, 0);
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(forward.frame(f)[0], 0.0f);
        // phase is index / 2048, so a cycle stops one step short of 1. The fraction 2047 / 2048 is
        // exact in float, which allows an exact comparison.
        EXPECT_EQ(forward.frame(f)[N - 1], 2047.0f / 2048.0f);
    }
    ScriptRun backward = runScript("Wave Value='phase' Direction=bwd", 1);
    ASSERT_EQ(backward.result, 0);
    EXPECT_EQ(backward.frame(0)[N - 1], 0.0f);
    EXPECT_EQ(backward.frame(0)[0], 2047.0f / 2048.0f);
}

TEST(WaveCommands, ResultsAreClampedAndWarmedUp)
{
    LogCapture quiet;
    // Clamping comes after blending: Sub takes 2047 from 0 at the last sample, and -2047 becomes
    // -16. The linear envelope has reached 2047 / 2048 there, and env(-1), a time before its
    // start, gives L0.
    const struct {
        const char* line;
        float first, last;
    } cases[] = {
        { "Wave Value='20'", 16, 16 },
        { "Wave Value='-20'", -16, -16 },
        // The warm-up pass counts value up to 2048 unclamped, so the real pass starts above 16.
        { "Wave Value='value+1'", 16, 16 },
        { "Wave Value='index' Blend=Sub", 0, -16 },
        { "Wave Value='main_fi(1, 0)'", 0, 0 }, // frame 1 is outside a one-frame loader
        { "Wave Value='main_fi(0, index + 1) + 1'", 1, 1 },
        { "Envelope L1=1 T1=2048\nWave Value='env(index)'", 0, 2047.0f / 2048.0f },
        { "Envelope Curve=quadric L1=1 T1=2048\nWave Value='env(index)'", 0, float(1 - std::pow(1 - 2047.0 / 2048, 2)) },
        { "Envelope L0=0.5 T1=0\nWave Value='env(-1)'", 0.5f, 0.5f },
    };
    for (const auto& c : cases) {
        ScriptRun r = runScript(c.line, 1);
        ASSERT_EQ(r.result, 0) << c.line;
        EXPECT_FLOAT_EQ(r.frame(0)[0], c.first) << c.line;
        EXPECT_FLOAT_EQ(r.frame(0)[N - 1], c.last) << c.line;
    }
}

TEST(WaveCommands, FailuresEndTheRun)
{
    LogCapture log;
    const struct {
        const char* script;
        int result;
    } cases[] = {
        { "Wave Value='log(0)'", 11 },
        { "Wave Value='sqrt(-1)'", 10 },
        { "Wave Value='unknown'", 9 },
        { "Spectrum Lowest=5 Highest=2 Value='1'", 9 },
    };
    // The first line fills the frame with 0.5, so an untouched sample 5 proves that the failing
    // line wrote nothing there. The message is the same for all four, and only the result code
    // separates log(0) from sqrt(-1).
    for (const auto& c : cases) {
        ScriptRun r = runScript(std::string("Wave Value='0.5'\n") + c.script, 1);
        EXPECT_EQ(r.result, c.result) << c.script;
        EXPECT_EQ(r.message(), "Error in Line 2: Parse error ()") << c.script;
        EXPECT_EQ(r.frame(0)[5], 0.5f) << c.script; // the failing frame keeps its samples
    }
    EXPECT_NE(log.take().find("Error: highestBin 2 < lowestBin 5"), std::string::npos);
}

TEST(WaveCommands, FiltersTakeOneSlotPerCallAndKeepTheirState)
{
    LogCapture quiet;
    // The leading 0 makes the joined calls a valid sum. Multiplying that sum by 0 below removes
    // its value but keeps its 16 filter slots in use, so the frame shows the 17th call alone. The
    // second Wave line gets a slot again, which means the slots are counted per formula.
    std::string sixteen = "0";
    for (int i = 0; i < 16; ++i)
        sixteen += "+lowpass(1, 0.5, 0)";
    // The 17th call finds no slot and answers 0; a single call settles towards its input.
    ScriptRun r = runScript("Wave Value='(" + sixteen + ")*0 + lowpass(1, 0.5, 0)'\n"
                            "Wave Start=0 End=0 Target=Aux1 Value='lowpass(1, 0.5, 0)'",
                            1);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.frame(0)[100], 0.0f);
    EXPECT_NEAR(r.frame(0, KT_WavLoader::Aux1)[N - 1], 1.0f, 1e-3);
    EXPECT_GT(r.frame(0, KT_WavLoader::Aux1)[0], 0.5f); // state carried over from the warm-up pass
    EXPECT_NE(r.frame(0, KT_WavLoader::Aux1)[0], 0.0f);
}

TEST(SpectrumCommands, WriteMagnitudesAndPhases)
{
    LogCapture quiet;
    ScriptRun r = runScript("Spectrum Value='select((index == 3), 0.5, 0)'", 1);
    ASSERT_EQ(r.result, 0);
    for (int i : { 0, 100, 777 }) // 0.5 sin(2 pi 3 n / N), the phase of a silent bin being 0
        EXPECT_NEAR(r.frame(0)[i], 0.5 * std::sin(2 * M_PI * 3 * i / N), 1e-5) << i;

    ScriptRun phase = runScript("Spectrum Value='select((index == 3), 0.5, 0)'\nPhase Lowest=2 Highest=1023 "
                                "Value='select((index == 3), pi/2, 0)'",
                                1);
    ASSERT_EQ(phase.result, 0);
    // Highest=1023 is cut to 1022 because of the shift by one: 1022 already reaches entry 1023,
    // the last below N / 2 = 1024. Bin 4 is silent, so its new phase is not heard; pi/2 on bin 3
    // would have made a cosine that starts at 0.5 and not at 0.
    EXPECT_EQ(phase.loader->highestBin, 1022);
    // Phase works on the entries one above the bins it names: index 3 wrote bin 4's phase, bin 3 got 0.
    for (int i : { 0, 100 })
        EXPECT_NEAR(phase.frame(0)[i], 0.5 * std::sin(2 * M_PI * 3 * i / N), 1e-5) << i;
}

TEST(Interpolate, CrossfadeFillsTheFramesBetween)
{
    LogCapture quiet;
    ScriptRun r = runScript("Wave Start=4 End=4 Value='1'\nInterpolate Start=0 End=4", 5);
    ASSERT_EQ(r.result, 0);
    // The divisor is the distance plus one: frame f gets t = f / 5, so frame 3 holds 0.6 and not
    // 0.75. The end frames keep their own samples, hence the step from 0.6 to 1.
    const float expected[] = { 0, 0.2f, 0.4f, 0.6f, 1 };
    for (int f = 0; f < 5; ++f)
        EXPECT_FLOAT_EQ(r.frame(f)[9], expected[f]) << f;
    ScriptRun reversed = runScript("Wave Start=2 End=2 Value='1'\nInterpolate Start=2 End=0 Type=Switch", 3);
    EXPECT_FLOAT_EQ(reversed.frame(1)[0], 2.0f / 3.0f); // t = 1/3 measured from frame 2
    // Neighbouring frames have nothing between them, so both stay as they were.
    ScriptRun neighbours = runScript("Wave Start=1 End=1 Value='1'\nInterpolate Start=0 End=1", 2);
    EXPECT_EQ(neighbours.frame(0)[0], 0.0f);
    EXPECT_EQ(neighbours.frame(1)[0], 1.0f);
}

TEST(Interpolate, SpectrumOfEqualFramesReproducesThem)
{
    LogCapture quiet;
    // The first Wave fills all three frames and the second clears frame 1, so whatever is found
    // there comes from Interpolate. The offset of 0.1 has to return as well, unlike with ZeroPhase
    // below.
    for (const char* type : { "Spectrum", "Morph1", "Morph2" }) {
        ScriptRun r = runScript("Wave Value='0.3*sin(2*pi*5*phase + 1) + 0.2*sin(2*pi*9*phase) + 0.1'\n"
                                "Wave Start=1 End=1 Value='0'\nInterpolate Start=0 End=2 Type="
                                    + std::string(type),
                                3);
        ASSERT_EQ(r.result, 0);
        for (int i = 0; i < N; i += 97)
            EXPECT_NEAR(r.frame(1)[i], r.frame(0)[i], 2e-4) << type << " sample " << i;
    }
    ScriptRun zero = runScript("Wave Value='0.5*sin(2*pi*4*phase + 1) + 0.25'\nWave Start=1 End=1 Value='0'\n"
                               "Interpolate Start=0 End=2 Type=ZeroPhase",
                               3);
    ASSERT_EQ(zero.result, 0);
    // All phases 0: 0.5 sin(2 pi 4 n / N), and no mean.
    for (int i : { 0, 64, 300 })
        EXPECT_NEAR(zero.frame(1)[i], 0.5 * std::sin(2 * M_PI * 4 * i / N), 2e-4) << i;
}

TEST(Interpolate, PeakMorphMovesThePeakAlongALogPath)
{
    LogCapture quiet;
    ScriptRun r = runScript("Wave Start=0 End=0 Value='0.5*sin(2*pi*4*phase)'\n"
                            "Wave Start=2 End=2 Value='0.5*sin(2*pi*16*phase)'\nInterpolate Start=0 End=2 Type=Morph2",
                            3);
    ASSERT_EQ(r.result, 0);
    // 2^11 = 2048 = N gives the FFT size. spectrum_magnitude works in place, and afterwards entry
    // k holds the level of bin k.
    KT_FFT fft;
    alignas(16) float spectrum[N];
    fft.FFT(11, r.frame(1), spectrum);
    KT_math::spectrum_magnitude(spectrum, N);
    // 2^(2 + 2/3) = 6.35: split over bins 6 and 7 by 0.65 and 0.35 of the level.
    const double p = std::exp2(2 + 2.0 / 3.0);
    // Frame 1 has t = 1 / (2 + 1) = 1/3, and the path runs in log2 from 2 (bin 4) to 4 (bin 16),
    // which gives 2 + 2/3. The nearer bin gets the larger share: 7 - 6.35 = 0.65 for bin 6.
    EXPECT_NEAR(spectrum[6], 0.5 * (7 - p), 1e-3);
    EXPECT_NEAR(spectrum[7], 0.5 * (p - 6), 1e-3);
    // Silence at both original bins tells a moved peak from a mere crossfade, which would leave
    // part of the level at 4 and 16.
    EXPECT_LT(spectrum[4], 1e-3);
    EXPECT_LT(spectrum[16], 1e-3);

    // With a threshold above every peak, nothing is moved: the magnitudes are interpolated in place.
    ScriptRun none = runScript("Wave Start=0 End=0 Value='0.5*sin(2*pi*4*phase)'\n"
                               "Wave Start=2 End=2 Value='0.5*sin(2*pi*16*phase)'\n"
                               "Interpolate Start=0 End=2 Type=Morph1 Threshold=20",
                               3);
    fft.FFT(11, none.frame(1), spectrum);
    KT_math::spectrum_magnitude(spectrum, N);
    // With t = 1/3, bin 4 keeps 2/3 of 0.5, about 0.333, and bin 16 gets 1/3 of it, about 0.167.
    EXPECT_NEAR(spectrum[4], 0.5 * 2 / 3, 1e-3);
    EXPECT_NEAR(spectrum[16], 0.5 / 3, 1e-3);

    // Peaks on one side only are placed alone with their own scale.
    ScriptRun oneSided = runScript("Wave Start=0 End=0 Value='0.5*sin(2*pi*4*phase)'\n"
                                   "Interpolate Start=0 End=2 Type=Morph2",
                                   3);
    fft.FFT(11, oneSided.frame(1), spectrum);
    KT_math::spectrum_magnitude(spectrum, N);
    // Frame 2 is silent, so the peak has no partner to move towards: it stays on bin 4 and fades
    // by 1 - t = 2/3.
    EXPECT_NEAR(spectrum[4], 0.5 * 2 / 3, 1e-3);
}

TEST(Interpolate, UnevenPeakCountsShareTheFewerPeaks)
{
    LogCapture quiet;
    // Three peaks face one here. The second Interpolate runs from frame 4 back to frame 0, so the
    // side with the single peak comes first.
    for (const char* weighting : { "None", "Level", "Distance", "Both" }) {
        ScriptRun r = runScript("Wave Start=0 End=0 Value='0.4*sin(2*pi*4*phase) + 0.2*sin(2*pi*10*phase) + "
                                "0.1*sin(2*pi*30*phase)'\nWave Start=4 End=4 Value='0.5*sin(2*pi*8*phase)'\n"
                                "Interpolate Start=0 End=4 Type=Morph1 Weighting="
                                    + std::string(weighting) + "\nInterpolate Start=4 End=0 Type=Morph2 Target=Main",
                                5);
        ASSERT_EQ(r.result, 0) << weighting;
        for (int f = 1; f < 4; ++f) {
            const float* s = r.frame(f);
            // The sources stay within 0.7, so a bound of 2 leaves room for peaks that add up but
            // catches a runaway scale; the isfinite test catches a division by zero.
            EXPECT_TRUE(std::all_of(s, s + N, [](float v) { return std::isfinite(v) && std::fabs(v) < 2; }))
                << weighting << " frame " << f;
        }
    }
}

} // namespace
