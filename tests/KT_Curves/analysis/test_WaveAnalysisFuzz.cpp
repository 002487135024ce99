// Damaged and odd recordings through the whole analysis and every selection
// mode: each ends with one of the documented exceptions or with frames inside
// the signal and finite spectra.

#include "FrameSelection.h"
#include "WaveAnalysis.h"

#include "AnalysisChecks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>

using namespace TestSignals;

namespace {

// Texts are matched exactly, spelling included, so rewording a message in the analysis means
// changing it here too.
const std::set<std::string> kAnalysisMessages {
    "Your Fs_ or FFTLen are below 1, which is illegal",
    "Your Signal contains NaNs or inf values, which is generally considered a bad move",
    "Your Signal is digital silence, which is not particularily useful as wavetable",
};

// All random choices come from one generator, so adding or removing a draw changes every later
// recording and setting. The standard fixes neither the distributions' algorithms nor the order in
// which a call's arguments are evaluated, so the same seed can give other data with another
// toolchain.
class Fuzzer {
public:
    explicit Fuzzer(uint32_t seed)
        : mRandom(seed)
    {
    }

    // Gives 0 to n − 1. n must be at least 1, because n − 1 wraps to the largest size for 0 and
    // the result would be useless as an index.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(mRandom); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(mRandom); }
    template <class T> T pick(std::initializer_list<T> list)
    {
        return *(list.begin() + static_cast<std::ptrdiff_t>(below(list.size())));
    }

    std::vector<double> recording()
    {
        switch (below(8)) {
        case 0: // noise of any length and scale
            return noise(below(6000), static_cast<uint32_t>(below(1u << 30)), uniform(1e-3, 10.0));
        case 1: { // a few samples
            std::vector<double> x(below(14));
            // About one value in three is zero, so leading and trailing zeros and wholly silent
            // recordings turn up.
            for (double& v : x)
                v = below(3) ? uniform(-1, 1) : 0.0;
            return x;
        }
        case 2: // constant
            return std::vector<double>(below(9000), pick({ 0.25, -3.0, 1e-300 }));
        case 3: { // spikes in silence
            std::vector<double> x(below(6000) + 1, 0.0);
            // The count is drawn once, from 0 to 5, and spikes may land on the same sample. With
            // none or a single one left, the analysis is expected to report silence.
            for (int k = 0, count = static_cast<int>(below(6)); k < count; ++k)
                x[below(x.size())] = uniform(-1, 1);
            return x;
        }
        case 4: { // huge and tiny values side by side
            std::vector<double> x = saw(below(5000), uniform(4.0, 900.0));
            for (double& v : x)
                v *= below(50) ? 1e300 : DBL_MAX;
            // An empty wave has no index to draw. The value written is the smallest positive
            // double: not zero, yet it vanishes when divided by a peak near 1e300.
            if (!x.empty())
                x[below(x.size())] = 4.9e-324;
            return x;
        }
        case 5: { // non-finite samples in a pitched wave
            // The added 1 guarantees a sample to overwrite.
            std::vector<double> x = saw(below(6000) + 1, uniform(20.0, 400.0));
            x[below(x.size())] = pick({ std::numeric_limits<double>::quiet_NaN(),
                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() });
            return x;
        }
        case 6: { // pitched pieces stitched at random, with silent gaps
            std::vector<double> x;
            for (int k = 0, count = static_cast<int>(below(4)) + 1; k < count; ++k) {
                const auto piece = below(2) ? sine(below(2500), uniform(4.0, 2500.0), uniform(0.01, 1.0))
                                            : saw(below(2500), uniform(4.0, 2500.0));
                x.insert(x.end(), piece.begin(), piece.end());
                x.insert(x.end(), below(300), 0.0);
            }
            return x;
        }
        default: { // a square wave with period changes: many equal samples for end matching
            std::vector<double> x(below(6000));
            double period = uniform(20.0, 600.0);
            for (std::size_t i = 0; i < x.size(); ++i) {
                // The phase is still counted from sample 0, so a new period usually also makes the
                // wave jump within its cycle.
                if (i % 2000 == 1999)
                    period = uniform(20.0, 600.0);
                x[i] = std::fmod(static_cast<double>(i), period) < period / 2 ? 1.0 : -1.0;
            }
            return x;
        }
        }
    }

private:
    std::mt19937 mRandom;
};

bool hasNonFinite(const std::vector<double>& x)
{
    for (double v : x)
        if (!std::isfinite(v))
            return true;
    return false;
}

void checkSelection(WaveAnalysis& a, Fuzzer& f)
{
    // One analysis object goes through all twelve combinations in turn, so anything a selection
    // changes in it carries over to the next.
    for (int mode : { 0, 1, 2, 3, 4, 5 })
        for (int allFrames : { 0, 1 }) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " all " << allFrames);
            const uint64_t count = f.below(20);
            const uint32_t bins = f.pick<uint32_t>({ 1, 16, 256 });
            FrameSelection s;
            try {
                s = selectFrames(a, count, bins, allFrames, mode);
            } catch (const std::invalid_argument& e) {
                // Only modes 1 and 2 may refuse a signal for having too few frames; in any other
                // mode this exception is a failure.
                EXPECT_TRUE(mode == 1 || mode == 2);
                EXPECT_STREQ(e.what(), "The Signal is too short for this mode");
                continue;
            }
            ASSERT_EQ(s.scores.size(), s.indices.size());
            // Fewer picks than asked for are allowed, since a mode can run out of frames to
            // choose.
            ASSERT_LE(s.indices.size(), count);
            for (uint64_t i : s.indices) {
                ASSERT_LT(i, a.frames.size());
                // With allFrames at 0, only frames whose pitch bit is set may be picked.
                if (allFrames == 0) {
                    EXPECT_TRUE(a.pitchFound[i]);
                }
            }
            for (double score : s.scores)
                EXPECT_TRUE(std::isfinite(score));
            // The signal has been scaled to a peak of 1; the extra 1e-12 leaves room for rounding.
            for (const auto& frame : extractFrames(a, s.indices, f.pick<std::size_t>({ 0, 7, 64 })))
                for (double v : frame)
                    ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0 + 1e-12);
            // Exactly 1 is excluded, so even a frame starting near the end of a long signal must
            // not round up to it as a float.
            for (float p : framePositions(a, s.indices))
                ASSERT_TRUE(p >= 0.0f && p < 1.0f);
        }
}

} // namespace

TEST(WaveAnalysisFuzz, DamagedRecordingsThrowTheirMessageOrGiveFramesInsideTheSignal)
{
    Fuzzer f(20261214);
    int analysed = 0;
    testing::internal::CaptureStdout(); // the pitch detector's silence notes
    for (int round = 0; round < 90; ++round) {
        SCOPED_TRACE(round);
        const std::vector<double> x = f.recording();
        const uint32_t rate = f.pick<uint32_t>({ 44100, 48000, 8000, 1, 25, 192000, 4294967295u, 0 });
        const uint32_t bins = f.pick<uint32_t>({ 1024, 256, 16, 1, 0 });
        const double tolerance = f.pick({ 0.04, 0.0, 0.5, -1.0, std::numeric_limits<double>::quiet_NaN() });
        try {
            WaveAnalysis a(x, f.pick<uint32_t>({ 32, 4, 0, 1000 }), rate, bins, tolerance);
            // Getting here means the constructor accepted the input, which it must not do for a
            // zero setting or a non-finite sample.
            EXPECT_FALSE(rate == 0 || bins == 0 || hasNonFinite(x));
            checkAnalysis(a, bins);
            checkSelection(a, f);
            // A failed ASSERT inside checkSelection leaves only that function, so the round is
            // still counted.
            ++analysed;
        } catch (const std::runtime_error& e) {
            // std::invalid_argument is not a runtime_error, so one thrown outside the selection
            // call escapes this handler and fails the test.
            EXPECT_EQ(kAnalysisMessages.count(e.what()), 1u) << e.what();
            // Bad settings are reported first, so the non-finite message is certain only when both
            // are valid.
            if (rate != 0 && bins != 0 && hasNonFinite(x)) {
                EXPECT_STREQ(e.what(),
                    "Your Signal contains NaNs or inf values, which is generally considered a bad move");
            }
        }
    }
    testing::internal::GetCapturedStdout();
    // Without a minimum, the test could pass with nearly every round rejected and the frame checks
    // hardly run.
    EXPECT_GT(analysed, 25);
}

TEST(WaveAnalysisFuzz, TolerancesBeyondAWholePeriodStillEndInsideTheSignal)
{
    // The alignment search may reach further than a period; no shift may take
    // a frame before the signal or a step back to where it began.
    for (double tolerance : { 1.0, 3.0, 1e300, std::numeric_limits<double>::infinity() }) {
        SCOPED_TRACE(tolerance);
        const WaveAnalysis a(joined({ saw(900, 37.5), sine(700, 61.0) }), 32, 44100, 64, tolerance);
        checkAnalysis(a, 64);
        // The 1600 samples hold about 24 periods of 37.5 and 11 of 61, so more than ten frames
        // shows that a huge tolerance does not cut the framing short.
        EXPECT_GT(a.frames.size(), 10u);
    }
}
