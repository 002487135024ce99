#include "FrameSelectionModes.h"

#include "FrameDissimilarity.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

const char* const kTooShort = "The Signal is too short for this mode";

using Range = std::pair<uint64_t, uint64_t>; // first and last frame, inclusive

class Distances {
public:
    Distances(const Eigen::MatrixXd& spectra, const std::vector<double>& weights)
        : mSpectra(spectra)
        , mWeights(weights)
    {
    }
    double operator()(uint64_t a, uint64_t b) const
    {
        return frameDissimilarity(
            mSpectra, static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b), mWeights);
    }

private:
    const Eigen::MatrixXd& mSpectra;
    const std::vector<double>& mWeights;
};

// The largest value of s[lo … hi]; the first of equal values wins.
uint64_t argmax(const std::vector<double>& s, uint64_t lo, uint64_t hi)
{
    uint64_t best = lo;
    for (uint64_t i = lo + 1; i <= hi; ++i)
        if (s[i] > s[best])
            best = i;
    return best;
}

// Adds every pair's distance within [lo, hi] to both frames' sums.
void addPairSums(std::vector<double>& s, uint64_t lo, uint64_t hi, const Distances& distance)
{
    for (uint64_t m = lo; m <= hi; ++m)
        for (uint64_t j = m + 1; j <= hi; ++j) {
            const double d = distance(m, j);
            s[m] += d;
            s[j] += d;
        }
}

// Group g of count over frames frames: the first frames % count groups hold one frame more.
Range group(uint64_t g, uint64_t frames, uint64_t count)
{
    const uint64_t q = frames / count;
    const uint64_t r = frames % count;
    return { g * q + std::min(g, r), (g + 1) * q + std::min(g + 1, r) - 1 };
}

FrameSelection scoredPicks(std::vector<uint64_t> picks, const std::vector<double>& s)
{
    std::sort(picks.begin(), picks.end());
    FrameSelection out;
    for (uint64_t p : picks)
        out.scores.push_back(s[p]);
    out.indices = std::move(picks);
    return out;
}

// Queues the parts of [lo, hi] left and right of the pick that hold at least two frames.
void queueSides(std::deque<Range>& queue, Range range, uint64_t pick)
{
    if (pick >= range.first + 2)
        queue.emplace_back(range.first, pick - 1);
    if (range.second >= pick + 2)
        queue.emplace_back(pick + 1, range.second);
}

template <class T> std::vector<uint64_t> stableOrder(const std::vector<T>& values)
{
    std::vector<uint64_t> order(values.size());
    std::iota(order.begin(), order.end(), uint64_t { 0 });
    std::stable_sort(order.begin(), order.end(), [&](uint64_t a, uint64_t b) {
        const T x = values[a];
        const T y = values[b];
        if constexpr (std::is_floating_point_v<T>)
            return x < y || (!std::isnan(x) && std::isnan(y));
        else
            return x < y;
    });
    return order;
}

// Count consecutive groups, one pick each: the frame most unlike the rest of
// its group, or, chained, after the first group the frame most unlike the
// previous pick.
FrameSelection selectInGroups(
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, uint64_t count, bool chained)
{
    const auto frames = static_cast<uint64_t>(spectra.cols());
    if (frames < count)
        throw std::invalid_argument(kTooShort);
    if (count == 0)
        return {};
    const Distances distance(spectra, weights);
    std::vector<double> s(frames, 0.0);
    std::vector<uint64_t> picks;
    for (uint64_t g = 0; g < count; ++g) {
        const auto [lo, hi] = group(g, frames, count);
        if (g == 0 || !chained)
            addPairSums(s, lo, hi, distance);
        else
            for (uint64_t h = lo; h <= hi; ++h)
                s[h] = distance(picks.back(), h);
        picks.push_back(argmax(s, lo, hi));
    }
    return scoredPicks(std::move(picks), s);
}

// Takes ranges breadth first from the first one: scores it, picks its argmax
// and, while the picks number at most count, queues the sides of the pick.
// Ranges already queued are still taken after that; picks beyond count are
// trimmed. A first range that is empty is not taken.
template <class ScoreRange>
FrameSelection pickBreadthFirst(std::vector<uint64_t> picks, Range first, uint64_t count,
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, ScoreRange scoreRange)
{
    std::vector<double> s(static_cast<std::size_t>(spectra.cols()), 0.0);
    std::deque<Range> queue;
    if (first.first <= first.second)
        queue.push_back(first);
    while (!queue.empty()) {
        const Range range = queue.front();
        queue.pop_front();
        scoreRange(s, range);
        const uint64_t pick = argmax(s, range.first, range.second);
        picks.push_back(pick);
        if (picks.size() <= count)
            queueSides(queue, range, pick);
    }
    if (picks.size() > count)
        return trimSelection(std::move(picks), count, spectra, weights);
    return scoredPicks(std::move(picks), s);
}

} // namespace

std::vector<uint64_t> argsortStable(const std::vector<double>& values)
{
    return stableOrder(values);
}

std::vector<uint64_t> argsortStable(const std::vector<uint64_t>& values)
{
    return stableOrder(values);
}

FrameSelection selectPerGroup(
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, uint64_t count)
{
    return selectInGroups(spectra, weights, count, false);
}

FrameSelection selectChained(
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, uint64_t count)
{
    return selectInGroups(spectra, weights, count, true);
}

FrameSelection selectBySubdivision(
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, uint64_t count)
{
    const auto frames = static_cast<uint64_t>(spectra.cols());
    if (frames == 0 || count == 0)
        return {};
    const Distances distance(spectra, weights);
    // A frame's sum keeps the contributions of every range it has been part of.
    return pickBreadthFirst({}, { 0, frames - 1 }, count, spectra, weights,
        [&](std::vector<double>& s, Range range) { addPairSums(s, range.first, range.second, distance); });
}

FrameSelection selectBetweenEnds(
    const Eigen::MatrixXd& spectra, const std::vector<double>& weights, uint64_t count)
{
    const auto frames = static_cast<uint64_t>(spectra.cols());
    if (frames == 0 || count == 0)
        return {};
    if (frames == 1)
        return { { 0.0 }, { 0 } }; // its first and last frame are one
    const Distances distance(spectra, weights);
    // The interior is taken even when it holds a single frame; the ends stay unscored.
    return pickBreadthFirst({ 0, frames - 1 }, { 1, frames - 2 }, count, spectra, weights,
        [&](std::vector<double>& s, Range range) {
            for (uint64_t x = range.first; x <= range.second; ++x)
                s[x] = distance(range.first - 1, x) + distance(range.second + 1, x);
        });
}

FrameSelection trimSelection(std::vector<uint64_t> picks, uint64_t count, const Eigen::MatrixXd& spectra,
    const std::vector<double>& weights)
{
    std::sort(picks.begin(), picks.end());
    const std::size_t n = picks.size();
    const Distances distance(spectra, weights);
    std::vector<double> c(n, 0.0);
    if (n >= 2) {
        std::vector<double> gap(n - 1); // distance of each pick to the next
        for (std::size_t j = 0; j + 1 < n; ++j)
            gap[j] = distance(picks[j], picks[j + 1]);
        c.front() = 2.0 * gap.front();
        c.back() = 2.0 * gap.back();
        for (std::size_t j = 1; j + 1 < n; ++j)
            c[j] = gap[j - 1] + gap[j];
    }
    const std::vector<uint64_t> order = argsortStable(c);
    const std::size_t keep = static_cast<std::size_t>(std::min<uint64_t>(count, n));
    std::vector<uint64_t> taken(order.end() - static_cast<std::ptrdiff_t>(keep), order.end());
    std::sort(taken.begin(), taken.end());
    FrameSelection out;
    for (uint64_t position : taken) {
        out.indices.push_back(picks[position]);
        out.scores.push_back(c[position]);
    }
    return out;
}
