/*
 * Picks frames from an analysis, then copies or locates them by index. selectFrames first brings
 * the spectra to the requested bin count, then either ranks stored typicality totals (mode 0) or
 * hands the spectra to a selector. When only pitch-found frames compete, the choice is made on
 * positions in the compacted list, which are mapped back to frame indices before returning. The
 * analysis caches spectra and totals between calls.
 */
#include "FrameSelection.h"

#include "FourierResampling.h"
#include "FrameDissimilarity.h"
#include "WaveAnalysis.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

std::vector<double> weightsFor(const WaveAnalysis& analysis)
{
    return aWeightingBinWeights(static_cast<uint32_t>(analysis.spectra.rows()), analysis.sampleRate);
}

// Records the bin count the totals were made with, so selectMostTypical can tell when the spectra
// have since changed.
void scoreFrames(WaveAnalysis& analysis, uint32_t binCount)
{
    computeTotalDissVectors(analysis, weightsFor(analysis));
    analysis.scoredBinCount = binCount;
}

// Positions in the pitch-found list become frame indices.
void mapToPitchedFrames(FrameSelection& selection, const std::vector<int32_t>& pitched)
{
    for (uint64_t& index : selection.indices)
        index = static_cast<uint64_t>(pitched[static_cast<std::size_t>(index)]);
}

// The sort is ascending, so the best n sit at the end: values {0.5, 3, 1} with n = 2 give
// positions {2, 1} and scores {1, 3}. allFrames doubles as the kind of vector, so a value other
// than 0 or 1 yields an empty selection.
FrameSelection selectMostTypical(WaveAnalysis& analysis, uint64_t n, uint32_t binCount, int allFrames)
{
    if (binCount != analysis.scoredBinCount)
        scoreFrames(analysis, binCount);
    const std::vector<double> v = get_TotalDissVector(analysis, allFrames);
    n = std::min<uint64_t>(n, v.size());
    const std::vector<uint64_t> order = argsortStable(v);
    FrameSelection out;
    out.indices.assign(order.end() - static_cast<std::ptrdiff_t>(n), order.end());
    for (uint64_t p : out.indices)
        out.scores.push_back(v[p]);
    // Must follow the score lookup, since v is indexed by list position, not by frame.
    if (allFrames == 0)
        mapToPitchedFrames(out, indicesOfSetBits(analysis.pitchFound));
    return out;
}

} // namespace

FrameSelection selectFrames(
    WaveAnalysis& analysis, uint64_t count, uint32_t binCount, int allFrames, int mode)
{
    if (binCount != analysis.spectra.rows())
        analysis.computeSpectra(binCount);
    // Capped by all frames, not by the pitch-found ones: with 10 frames, 4 of them pitched, and
    // count 6, modes 1 and 2 still throw when allFrames is 0.
    const uint64_t n = std::min<uint64_t>({ count, analysis.frames.size(), analysis.maxFrames });
    switch (mode) {
    case 0:
        return selectMostTypical(analysis, n, binCount, allFrames);
    case 1:
        return runSelectionMode(analysis, selectPerGroup, n, allFrames);
    case 2:
        return runSelectionMode(analysis, selectChained, n, allFrames);
    case 3:
        return runSelectionMode(analysis, selectBySubdivision, n, allFrames);
    default:
        return runSelectionMode(analysis, selectBetweenEnds, n, allFrames);
    }
}

std::vector<double> get_TotalDissVector(WaveAnalysis& analysis, int kind)
{
    // Checks only for emptiness; the comparison of bin counts is done in selectMostTypical.
    if (analysis.totalDissAll.empty())
        scoreFrames(analysis, static_cast<uint32_t>(analysis.spectra.rows()));
    switch (kind) {
    case 1:
        return analysis.totalDissAll;
    case 0:
        return analysis.totalDissPitched;
    default:
        debugPrint(KT_LogLevel::warning, "get_TotalDissVector: missing case!");
        return {};
    }
}

FrameSelection runSelectionMode(
    const WaveAnalysis& analysis, const FrameSelector& selector, uint64_t count, int allFrames)
{
    const std::vector<double> weights = weightsFor(analysis);
    if (allFrames != 0)
        return selector(analysis.spectra, weights, count);
    const std::vector<int32_t> pitched = indicesOfSetBits(analysis.pitchFound);
    // Copies the pitched columns side by side, so the selector sees them as neighbours. With
    // pitched = {2, 5, 7}, its picks {0, 2} become frames {2, 7}.
    const Eigen::MatrixXd candidates = analysis.spectra(Eigen::all, pitched);
    FrameSelection out = selector(candidates, weights, count);
    mapToPitchedFrames(out, pitched);
    return out;
}

std::vector<std::vector<double>> extractFrames(
    const WaveAnalysis& analysis, const std::vector<uint64_t>& indices, std::size_t length)
{
    std::vector<std::vector<double>> out;
    out.reserve(indices.size());
    for (uint64_t index : indices) {
        const auto [start, end] = analysis.frames.at(index);
        std::vector<double> frame(analysis.signal.begin() + static_cast<std::ptrdiff_t>(start),
            analysis.signal.begin() + static_cast<std::ptrdiff_t>(end));
        // Resampling comes before normalising because it can shift the peak.
        if (length != 0)
            frame = resampleFourier(frame, length);
        if (!frame.empty()) {
            const double mean
                = std::accumulate(frame.begin(), frame.end(), 0.0) / static_cast<double>(frame.size());
            double peak = 0.0;
            // The peak is measured after the mean is removed: {0, 0, 3, 1} has mean 1, becomes
            // {-1, -1, 2, 0} and ends as {-0.5, -0.5, 1, 0}.
            for (double& v : frame) {
                v -= mean;
                peak = std::max(peak, std::fabs(v));
            }
            // A constant frame has no peak to scale to and stays at 0.
            if (peak > 0.0)
                for (double& v : frame)
                    v /= peak;
        }
        out.push_back(std::move(frame));
    }
    return out;
}

// Answers in the order of indices; a frame starting at sample 441 of 44100 gives 0.01.
std::vector<float> framePositions(const WaveAnalysis& analysis, const std::vector<uint64_t>& indices)
{
    std::vector<float> out;
    out.reserve(indices.size());
    const auto length = static_cast<float>(analysis.signal.size());
    for (uint64_t index : indices)
        out.push_back(static_cast<float>(analysis.frames.at(index).first) / length);
    return out;
}
