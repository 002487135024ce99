/*
 * Scores how unlike frames are and turns the scores into typicality values. Bin weights come
 * first, one per spectrum row; each pair of frames is then compared by weighted bin ratios, and
 * the distances are summed per frame and inverted. The sums are kept twice, over all frames and
 * over pitch-found frames alone, and both results are stored in the analysis.
 */
#include "FrameDissimilarity.h"

#include "WaveAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Rows must stay in ascending order of centreHz, because rowFor only walks forward.
struct Band {
    double centreHz;
    double gainDb;
};

// Third-octave centres and their A-weighting; the last row catches everything
// above 20 kHz.
constexpr std::array<Band, 37> kBands { {
    { 6.3, -85.4 },
    { 8, -77.6 },
    { 10, -70.4 },
    { 12.5, -63.6 },
    { 16, -56.4 },
    { 20, -50.5 },
    { 25, -44.7 },
    { 31.5, -39.4 },
    { 40, -34.6 },
    { 50, -30.2 },
    { 63, -26.2 },
    { 80, -22.5 },
    { 100, -19.1 },
    { 125, -16.1 },
    { 160, -13.4 },
    { 200, -10.9 },
    { 250, -8.6 },
    { 315, -6.6 },
    { 400, -4.8 },
    { 500, -3.2 },
    { 630, -1.9 },
    { 800, -0.8 },
    { 1000, 0 },
    { 1250, 0.6 },
    { 1600, 1.0 },
    { 2000, 1.2 },
    { 2500, 1.3 },
    { 3150, 1.2 },
    { 4000, 1.0 },
    { 5000, 0.5 },
    { 6300, -0.1 },
    { 8000, -1.1 },
    { 10000, -2.5 },
    { 12500, -4.3 },
    { 16000, -6.6 },
    { 20000, -9.3 },
    { 96000, -90 },
} };

// A third-octave band reaches from its centre to centre · 10^(1/20).
constexpr double kUpperEdgeRatio = 1.1220184543019633;

double upperEdge(std::size_t row)
{
    return kBands[row].centreHz * kUpperEdgeRatio;
}
// The gain is a power level, hence the division by 10: 0 dB gives 1 and -90 dB gives 1e-9.
double bandPower(std::size_t row)
{
    return std::pow(10.0, kBands[row].gainDb / 10.0);
}

// The first row from `row` on whose upper edge is not below f; bins above the
// last edge stay in the last row.
std::size_t rowFor(double f, std::size_t row)
{
    while (row + 1 < kBands.size() && upperEdge(row) < f)
        ++row;
    return row;
}

// Sums {1, 2, 4} become {3.04, 2.04, 0.04}: the order is reversed, and the factor 1.01 keeps the
// largest sum's result above 0 unless all sums are 0.
std::vector<double> invertedTotals(const std::vector<double>& sums)
{
    if (sums.empty())
        return {};
    const double largest = *std::max_element(sums.begin(), sums.end());
    std::vector<double> out(sums.size());
    for (std::size_t i = 0; i < sums.size(); ++i)
        out[i] = 1.01 * largest - sums[i];
    return out;
}

} // namespace

// Walks the bins upwards and closes a group whenever the band changes. Four bins at 8000 Hz lie at
// 0, 1000, 2000 and 3000 Hz and fall into the rows 6.3, 1000, 2000 and 3150, one bin each. Bands
// that no bin hits are skipped and their power is not handed on.
std::vector<double> aWeightingBinWeights(uint32_t binCount, double sampleRate)
{
    std::vector<double> weights(binCount, 0.0);
    if (binCount == 0)
        return weights;
    const auto frequency = [&](std::size_t j) {
        return static_cast<double>(j) * sampleRate / (2.0 * static_cast<double>(binCount));
    };
    std::size_t row = rowFor(frequency(0), 0);
    std::size_t start = 0;
    std::size_t count = 0;
    // Needs count == end - start and at least one bin; bin 0 lies at 0 Hz and cannot close a
    // group, so count is at least 1 here.
    const auto share = [&](std::size_t end) {
        const double each = bandPower(row) / static_cast<double>(count);
        std::fill(weights.begin() + static_cast<std::ptrdiff_t>(start),
            weights.begin() + static_cast<std::ptrdiff_t>(end), each);
    };
    for (std::size_t j = 0; j < binCount; ++j) {
        const double f = frequency(j);
        if (f > upperEdge(row) && row + 1 < kBands.size()) {
            share(j);
            row = rowFor(f, row);
            start = j;
            count = 0;
        }
        ++count;
    }
    // The loop closes a group only when the next one begins, so the last one is closed here.
    share(binCount);
    return weights;
}

// Symmetric in a and b. Values 0.5 and 2 at weight 0.1 add 0.4, and equal values still add their
// weight, so identical frames score the sum of the weights, not 0. The ratio presumes entries
// above 0.
double frameDissimilarity(
    const Eigen::MatrixXd& spectra, Eigen::Index a, Eigen::Index b, const std::vector<double>& weights)
{
    const auto rows = spectra.rows();
    const double* colA = spectra.col(a).data();
    const double* colB = spectra.col(b).data();
    double sum = 0.0;
    for (Eigen::Index r = 0; r < rows; ++r) {
        const double x = colA[r];
        const double y = colB[r];
        sum += weights[static_cast<std::size_t>(r)] * (std::max(x, y) / std::min(x, y));
    }
    return sum;
}

void computeTotalDissVectors(WaveAnalysis& analysis, const std::vector<double>& weights)
{
    const std::size_t count = analysis.frames.size();
    std::vector<double> all(count, 0.0);
    std::vector<double> pitched(count, 0.0);
    for (std::size_t a = 0; a < count; ++a)
        for (std::size_t b = a + 1; b < count; ++b) {
            const double d = frameDissimilarity(
                analysis.spectra, static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b), weights);
            // Each pair is visited once and credited to both frames, which relies on the distance
            // being symmetric.
            all[a] += d;
            all[b] += d;
            if (analysis.pitchFound[a] && analysis.pitchFound[b]) {
                pitched[a] += d;
                pitched[b] += d;
            }
        }
    // Drops the frames without pitch before inverting, so the maximum comes from pitch-found
    // frames only. Entry i belongs to the i-th set bit, not to frame i.
    std::vector<double> compact;
    for (int32_t i : indicesOfSetBits(analysis.pitchFound))
        compact.push_back(pitched[static_cast<std::size_t>(i)]);
    analysis.totalDissAll = invertedTotals(all);
    analysis.totalDissPitched = invertedTotals(compact);
}

std::vector<int32_t> indicesOfSetBits(const std::vector<bool>& bits)
{
    std::vector<int32_t> out;
    out.reserve(bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            out.push_back(static_cast<int32_t>(i));
    return out;
}
