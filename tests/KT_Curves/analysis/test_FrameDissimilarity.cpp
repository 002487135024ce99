/*
 * Checks the road from band weights to typicality scores. aWeightingBinWeights gives a weight per
 * spectrum bin, frameDissimilarity uses the weights to compare two spectrum columns, and
 * computeTotalDissVectors sums those comparisons into a score per frame, once over all frames and
 * once over the pitch-found ones. The spectra are tiny and made by hand, so the expected numbers
 * can be worked out on paper.
 */
#include "FrameDissimilarity.h"

#include "AnalysisRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

// Decibels to a power ratio: -20 gives 0.01.
double power(double db)
{
    return std::pow(10.0, db / 10.0);
}

constexpr double kEdge0 = 6.3 * 1.1220184543019633; // upper edge of the lowest band

} // namespace

TEST(AWeightingBinWeights, BinsShareTheirBandsPower)
{
    // Bins lie rate / (2 · bins) apart, here 44100 / 2048 = 21.5 Hz.
    const std::vector<double> w = aWeightingBinWeights(1024, 44100);
    ASSERT_EQ(w.size(), 1024u);
    // Bin 0 (0 Hz) alone in the 6.3 Hz band, bin 1 (21.5 Hz) alone in the 20 Hz band.
    EXPECT_NEAR(w[0], 2.884e-9, 0.001e-9);
    EXPECT_NEAR(w[1], 8.913e-6, 0.001e-6);
    // Bands without a bin add nothing: at 21.5 Hz spacing the 8 to 16 Hz bands
    // and those at 25, 31.5 and 50 Hz hold none.
    const double dbs[] = { -85.4, -50.5, -34.6, -26.2, -22.5, -19.1, -16.1, -13.4, -10.9, -8.6, -6.6, -4.8,
        -3.2, -1.9, -0.8, 0, 0.6, 1.0, 1.2, 1.3, 1.2, 1.0, 0.5, -0.1, -1.1, -2.5, -4.3, -6.6, -9.3 };
    // The bins of a band divide its power among them, so the sum of all weights is the sum over
    // the bands that hold a bin, however many bins each has.
    double expected = 0.0;
    for (double db : dbs)
        expected += power(db);
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), expected, 1e-12);
}

TEST(AWeightingBinWeights, EdgesHighRatesAndNoBins)
{
    struct Case {
        const char* what;
        uint32_t bins;
        double rate;
        std::vector<double> weights;
    };
    // With 2 bins and a rate of 4 · kEdge0 the spacing is kEdge0 itself, so bin 1 sits exactly on
    // the edge and halves the lowest band with bin 0. With 4 bins at 1e6 the spacing is 125 kHz,
    // and bins 1 to 3 split 1e-9 in three.
    const Case cases[] = {
        { "a bin on an upper edge stays in the lower band", 2, 4 * kEdge0,
            { power(-85.4) / 2, power(-85.4) / 2 } },
        { "just above the edge it is the next band's", 2, 4 * kEdge0 * 1.0001,
            { power(-85.4), power(-77.6) } },
        { "bins above the last edge share the last band", 4, 1e6,
            { power(-85.4), 1e-9 / 3, 1e-9 / 3, 1e-9 / 3 } },
        { "no bins", 0, 44100, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> w = aWeightingBinWeights(c.bins, c.rate);
        ASSERT_EQ(w.size(), c.weights.size());
        // Weights go down to about 1e-10, where an absolute tolerance of 1e-12 would be loose, so
        // the ratio is compared instead.
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i] / c.weights[i], 1.0, 1e-12) << i;
    }
}

TEST(FrameDissimilarity, WeightedRatioOfTheLargerToTheSmallerMagnitude)
{
    const Eigen::MatrixXd s = columns({ { 1.0, 0.5 }, { 0.25, 0.5 }, { 1.0, 0.5 } });
    const std::vector<double> w { 2.0, 3.0 };
    // Bin 0 gives 1.0 / 0.25 = 4 and bin 1 gives 1, weighted 2 and 3. The larger value is always
    // on top, so swapping the frames gives 11 again.
    EXPECT_DOUBLE_EQ(frameDissimilarity(s, 0, 1, w), 2.0 * 4.0 + 3.0 * 1.0);
    EXPECT_DOUBLE_EQ(frameDissimilarity(s, 1, 0, w), 11.0);
    EXPECT_DOUBLE_EQ(frameDissimilarity(s, 0, 2, w), 5.0); // identical: the weights' sum
    EXPECT_EQ(frameDissimilarity(Eigen::MatrixXd(0, 2), 0, 1, {}), 0.0);
}

TEST(ComputeTotalDissVectors, MostTypicalFrameGetsTheLargestValue)
{
    // Weights 1 and 1: equal frames are 2 apart, the odd one 3 from each.
    const std::vector<double> w { 1.0, 1.0 };
    struct Case {
        const char* what;
        Eigen::MatrixXd spectra;
        std::vector<bool> bits;
        std::vector<double> all, pitched;
    };
    // The expected values are the largest sum minus the frame's own sum, plus 0.01 times the
    // largest. In the three-frame case the sums are 2 + 3 = 5, 5 and 3 + 3 = 6, which gives 6 - 5
    // + 0.06 = 1.06 twice and 0.06 for the odd frame.
    const Case cases[] = {
        { "one frame", columns({ { 1, 1 } }), { true }, { 0.0 }, { 0.0 } },
        { "two frames share 0.01 · d", columns({ { 1, 1 }, { 0.5, 1 } }), { true, true }, { 0.03, 0.03 },
            { 0.03, 0.03 } },
        { "the odd third frame gets the smallest value", columns({ { 1, 1 }, { 1, 1 }, { 0.5, 1 } }),
            { true, true, true }, { 1.06, 1.06, 0.06 }, { 1.06, 1.06, 0.06 } },
        { "pitched sums only over pitch-found pairs", columns({ { 1, 1 }, { 1, 1 }, { 0.5, 1 } }),
            { true, false, true }, { 1.06, 1.06, 0.06 }, { 0.03, 0.03 } },
        { "no pitch-found frame", columns({ { 1, 1 }, { 0.5, 1 } }), { false, false }, { 0.03, 0.03 }, {} },
        { "no frames", Eigen::MatrixXd(2, 0), {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaveAnalysis a = analysisWith(c.spectra, c.bits);
        computeTotalDissVectors(a, w);
        ASSERT_EQ(a.totalDissAll.size(), c.all.size());
        // The pitched vector has one entry per pitch-found frame, so its positions are not frame
        // indices.
        ASSERT_EQ(a.totalDissPitched.size(), c.pitched.size());
        for (std::size_t i = 0; i < c.all.size(); ++i)
            EXPECT_NEAR(a.totalDissAll[i], c.all[i], 1e-12) << i;
        for (std::size_t i = 0; i < c.pitched.size(); ++i)
            EXPECT_NEAR(a.totalDissPitched[i], c.pitched[i], 1e-12) << i;
    }
}

TEST(IndicesOfSetBits, AscendingPositions)
{
    EXPECT_EQ(indicesOfSetBits({ true, false, true, true, false }), (std::vector<int32_t> { 0, 2, 3 }));
    EXPECT_TRUE(indicesOfSetBits({ false, false }).empty());
    EXPECT_TRUE(indicesOfSetBits({}).empty());
}
