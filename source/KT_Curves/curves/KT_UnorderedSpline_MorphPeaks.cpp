// The peaks-and-valleys morph: extrema of both curves paired in order, the index
// runs between them filled with matches.
#include "KT_UnorderedSpline_Morphing.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>

namespace UnoSpline {

using Extremum = PeaksAndValleys_Morph::Extremum;

// highest and lowest hold the candidate of the current climb or fall; -10 and 10 mean that there
// is none, which works as long as y stays well inside -9 to 9. A candidate is emitted when the
// direction turns, so peaks and valleys alternate in the list. The y values 0, 1, 0 give a peak at
// 1 and a valley at 2; point 0 equals the last value and adds no entry.
void PeaksAndValleys_Morph::findExtrema(const Array& a, std::vector<Extremum>& list)
{
    list.clear();
    const int n = std::clamp(a.numPoints, 0, int(Array::kCapacity));
    if (n == 0)
        return;
    list.reserve(size_t(n) + 2); // extrema alternate: at most one per point and the closing one
    // The scan runs once round the cycle: it starts from the last value and closes with a value beyond any y,
    // so an extremum still pending at the end is emitted.
    float previous = a.Points[n - 1].y;
    bool lastUp = false;
    float highest = -10, lowest = 10;
    int highestAt = 0, lowestAt = 0;
    for (int i = 0; i <= n; ++i) {
        const float current = i < n ? a.Points[i].y : (lastUp ? -9.0f : 9.0f);
        // Equal neighbours enter neither branch, so a plateau keeps the index where it was
        // reached, and i - 1 is its last index once the value changes.
        if (previous > current) {
            if (highest > current) {
                list.push_back({ highestAt, i - 1, highest, true });
                highest = -10;
            }
            if (current < lowest) {
                lowest = current;
                lowestAt = i;
            }
            lastUp = false;
        } else if (previous < current) {
            if (lowest < current) {
                list.push_back({ lowestAt, i - 1, lowest, false });
                lowest = 10;
            }
            if (current > highest) {
                highest = current;
                highestAt = i;
            }
            lastUp = true;
        }
        previous = current;
    }
    // A flat curve ends up here: lowest is still 10, which is not below the closing 9, so the scan
    // emitted nothing.
    if (list.empty())
        list.push_back({ 0, 0, a.Points[0].y, true });
    if (list.size() == 1)
        list.push_back({ n - 1, n - 1, a.Points[n - 1].y, false });
}

bool PeaksAndValleys_Morph::reduceExtrema(std::vector<Extremum>& list)
{
    const int size = int(list.size());
    if (size == 0)
        return false;
    auto value = [&](int i) { return list[size_t((i % size + size) % size)].value; };
    int peak = -1, valley = -1;
    float peakProminence = 100, valleyProminence = 100;
    for (int i = 0; i < size; ++i) {
        // The distance from the mean of both cyclic neighbours: a peak of 0.6 between valleys of
        // 0.2 and 0.4 scores 0.3. The strict comparison below keeps the first of equals.
        const float prominence = std::fabs(value(i) - (value(i - 1) + value(i + 1)) / 2);
        float& best = list[size_t(i)].peak ? peakProminence : valleyProminence;
        if (prominence < best) {
            best = prominence;
            (list[size_t(i)].peak ? peak : valley) = i;
        }
    }
    auto atEnd = [&](int i) { return i == 0 || i == size - 1; };
    // An inner extremum is taken before one at an end of the list. When both are inner or both at
    // an end, the smaller prominence goes, and a tie takes the valley.
    const bool removePeak = (peak >= 0 && !atEnd(peak) && valley >= 0 && atEnd(valley))
        || (valleyProminence > peakProminence && (valley < 0 || atEnd(valley) || !atEnd(peak)));
    const int removed = removePeak ? peak : valley;
    if (removed < 0)
        return false; // nothing measurable (values that are not numbers)
    // Dropping an end entry leaves the rest alternating, so there is nothing to merge.
    if (atEnd(removed)) {
        list.erase(list.begin() + removed);
        return true;
    }
    // An inner extremum goes with the one after it; the one before spans both and keeps the more extreme value.
    Extremum& before = list[size_t(removed - 1)];
    const Extremum& after = list[size_t(removed + 1)];
    // Removing a peak joins two valleys, so the lower value stays: valley 0.2, peak 0.3, valley
    // 0.1 become one valley of 0.1, from the start of the first to the end of the second.
    before.value = removePeak ? std::min(before.value, after.value) : std::max(before.value, after.value);
    before.last = after.last;
    list.erase(list.begin() + removed, list.begin() + removed + 2);
    return true;
}

namespace {

int peakCount(const std::vector<Extremum>& list)
{
    return int(std::count_if(list.begin(), list.end(), [](const Extremum& e) { return e.peak; }));
}

int nearestIndex(float v)
{
    return int(std::floor(v + 0.5f));
}

// Walks the running position (s, t) to (a, b) in whole steps, one match per step of the longer run.
class Connector {
public:
    explicit Connector(UNO_MorphLogic::morphData& data) : mData(data) {}

    void add(int sourceIndex, int targetIndex)
    {
        int& count = mData.numInterConnects;
        if (count >= 200)
            debugPrint(KT_LogLevel::warning, "ALERT! numInterConnects >= 100: %d", count);
        KT_ASSERT(count < UNO_MorphLogic::kMaxMatches && "Message numInterConnects");
        mData.matches[count++] = { sourceIndex, targetIndex, 0, 0 };
    }

    void connect(int a, int b)
    {
        // The longer of the two distances sets the step count, and the shorter side repeats
        // indices. From (0, 0) to (4, 2), k is 4 and the target advances by 0.5, which gives (1,
        // 1), (2, 1), (3, 2), (4, 2).
        const int k = std::max(a - nearestIndex(mS), b - nearestIndex(mT));
        if (k == 0)
            return;
        if (k > 0) {
            const float ds = float(a - nearestIndex(mS)) / float(k);
            const float dt = float(b - nearestIndex(mT)) / float(k);
            for (int step = 0; step < k; ++step) {
                mS += ds;
                mT += dt;
                add(nearestIndex(mS), nearestIndex(mT));
            }
        }
        // Snapping to the exact goal keeps rounding errors from carrying over into the next run.
        // When both goals lie behind, this moves the position back without adding a match.
        mS = float(a);
        mT = float(b);
    }

private:
    UNO_MorphLogic::morphData& mData;
    float mS = 0;
    float mT = 0;
};

} // namespace

void PeaksAndValleys_Morph::prepare()
{
    if (!mData) {
        debugPrint("MorphData == nullptr");
        return;
    }
    if (!mData->source)
        debugPrint("MorphData->source == nullptr");
    if (!mData->target)
        debugPrint("MorphData->target == nullptr");
    if (!mData->source || !mData->target)
        return;
    morphData& d = *mData;
    const Array& source = d.sourceCopy;
    const Array& target = d.targetCopy;
    if (target.numPoints <= 1)
        debugPrint("ugh, no points here");
    if (source.numPoints < 2)
        debugPrint("ugh, no points here two");
    debugPrint("L[0].x() is %.7f", target.Points[0].x);
    debugPrint("U[0].x() is %.7f", source.Points[0].x);
    d.numInterConnects = 0;

    std::vector<Extremum> sourceList, targetList;
    findExtrema(source, sourceList);
    findExtrema(target, targetList);
    // One call takes out at most one peak, so the richer list stops at the other's count and does
    // not drop below it. Removing a valley at an end leaves the peak count unchanged, hence the
    // loop.
    while (peakCount(targetList) < peakCount(sourceList) && reduceExtrema(sourceList)) {
    }
    while (peakCount(sourceList) < peakCount(targetList) && reduceExtrema(targetList)) {
    }
    // With equal peak counts, different first kinds mean that one list has an extra leading
    // valley. Without dropping it, peaks would be paired with valleys.
    if (!sourceList.empty() && !targetList.empty() && sourceList.front().peak != targetList.front().peak) {
        std::vector<Extremum>& valleyFirst = sourceList.front().peak ? targetList : sourceList;
        valleyFirst.erase(valleyFirst.begin());
    }
    auto pad = [](std::vector<Extremum>& list, const Array& curve, size_t size) {
        const int last = std::max(curve.numPoints - 1, 0);
        while (list.size() < size)
            list.push_back({ last, last, curve.Points[last].y, false });
    };
    // What one list may still lack is a closing valley, which the curve's last point stands in
    // for.
    const size_t pairs = std::max(sourceList.size(), targetList.size());
    pad(sourceList, source, pairs);
    pad(targetList, target, pairs);

    // The walk starts at (0, 0) but adds matches just for the steps after its start, so the first
    // pair is entered by hand.
    d.matches[d.numInterConnects++] = { 0, 0, 0, 0 };
    Connector walk(d);
    for (size_t i = 0; i < pairs; ++i) {
        const Extremum& s = sourceList[i];
        const Extremum& t = targetList[i];
        walk.connect(s.first, t.first);
        // A plateau on either side gets a run of its own, so its points are matched against the
        // other extremum's extent before the walk heads for the next pair.
        if (s.last != s.first || t.last != t.first)
            walk.connect(s.last, t.last);
    }
    walk.connect(source.numPoints - 1, target.numPoints - 1);
    createMatches(d.matches, d.numInterConnects);
}

} // namespace UnoSpline
