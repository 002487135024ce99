// Shifting, growing and matching the point selection, and reading it back as runs.
// On a closed curve the first and last point stand for one place of a periodic
// wave, so the selection wraps from one end to the other.
#include "KT_UnorderedSpline.h"

#include "KT_Log.h"

#include <bitset>

namespace UnoSpline {

// The segment flag on point i stands for the segment from i to i + 1, so it goes when that start
// point is deselected. Selecting a point does not set it: getSelectedRuns derives it later from
// both ends.
void Array::setSelected(int i, bool on)
{
    Points[i].set(PointFlag_Selected, on);
    if (!on)
        Points[i].set(PointFlag_SegmentSelected, false);
}

int Array::countSelected() const
{
    int count = 0;
    for (int i = 0; i < numPoints; ++i)
        count += Points[i].has(PointFlag_Selected);
    return count;
}

// Modes 0 to 3 leave at least one point selected: when the result would be empty, a point at the
// end the movement enters from is selected, with its twin on a closed curve. Mode 4 has no such
// fallback. An empty curve or a mode outside 0 to 4 changes nothing.
void Array::changeSelection(int mode)
{
    const int n = numPoints;
    if (n <= 0 || mode < 0 || mode > 4)
        return;
    const bool closed = isClosed();
    const int begin = rangeBegin(), end = rangeEnd();
    // Snapshot from before any change. The shifts and grow right read their neighbours here, since
    // flags already rewritten in the same loop would otherwise carry on along the curve. Bitset
    // indexing is unchecked, so numPoints must not exceed kCapacity.
    std::bitset<kCapacity> old;
    for (int i = 0; i < n; ++i)
        old[i] = Points[i].has(PointFlag_Selected);
    auto sel = [this](int i) { return Points[i].has(PointFlag_Selected); };

    switch (mode) {
    case 0: // shift left
        for (int i = 0; i <= n - 2; ++i) {
            setSelected(i, old[i + 1]);
            if (i == 0 && closed)
                setSelected(n - 1, old[1]);
        }
        // Point 0 and point n - 1 are one place, so what stood at 0 moves to n - 2, not to n - 1.
        // With five points and 0 and 4 selected, only 3 is selected afterwards. With two points
        // both are ends and both take old[0].
        if (closed) {
            if (n >= 2)
                setSelected(n - 2, old[0]);
            if (n == 2)
                setSelected(n - 1, old[0]);
        } else {
            setSelected(n - 1, false);
        }
        if (countSelected() == 0) {
            setSelected(n - 1, true);
            if (closed)
                setSelected(0, true);
        }
        return;
    case 1: { // shift right
        // The point left of the seam moves onto both ends at once. With five points and only 3
        // selected, 4 and 0 become selected. It is read from the snapshot because the loop below
        // overwrites that state.
        const bool wrap = closed && n >= 3 && old[n - 2];
        for (int i = begin; i < end; ++i)
            setSelected(i, i == begin ? false : bool(old[i - 1]));
        setSelected(0, false);
        if (closed) {
            setSelected(n - 1, false);
            if (wrap) {
                setSelected(n - 1, true);
                setSelected(0, true);
            }
        }
        if (countSelected() == 0) {
            setSelected(0, true);
            if (closed)
                setSelected(n - 1, true);
        }
        return;
    }
    case 2: // grow left
        if (closed) {
            const bool first = sel(0) || (n >= 2 && sel(1));
            setSelected(0, first);
            setSelected(n - 1, first);
            for (int i = 1; i <= n - 2; ++i)
                setSelected(i, sel(i) || sel(i + 1));
        } else {
            // Going upwards reads i + 1 before the loop rewrites it, so the selection grows by a
            // single point: with only 3 selected, 2 and 3 result. Going downwards would spread it
            // to the start of the curve.
            for (int i = 0; i <= n - 2; ++i)
                setSelected(i, sel(i) || sel(i + 1));
        }
        if (countSelected() == 0) {
            setSelected(n - 1, true);
            if (closed)
                setSelected(0, true);
        }
        return;
    case 3: // grow right
        // Starting one past begin keeps the i - 1 lookup inside the working range. With only 2
        // selected, 3 joins it and 4 does not, because old[3] is still false.
        for (int i = begin + 1; i < end; ++i)
            setSelected(i, old[i] || old[i - 1]);
        if (countSelected() == 0) {
            setSelected(0, true);
            if (closed)
                setSelected(n - 1, true);
        }
        return;
    default: { // select similar
        // Depends on segment flags being up to date. A selected point whose segment is selected
        // opens a run, and the run closes with the first point lacking that flag, which is its end
        // point: flags on 2 and 3 give the run 2, 3, 4. A run therefore holds at least two points.
        // One still open at the end of the range is dropped.
        std::vector<int> run, singles;
        for (int i = begin; i < end; ++i) {
            const Point& q = Points[i];
            if (run.empty()) {
                if (!q.has(PointFlag_Selected))
                    continue;
                if (q.has(PointFlag_SegmentSelected))
                    run.push_back(q.getIndexUnsorted());
                else
                    singles.push_back(q.getIndexUnsorted());
            } else {
                run.push_back(q.getIndexUnsorted());
                if (!q.has(PointFlag_SegmentSelected)) {
                    selectSimilarShapes(run);
                    run.clear();
                }
            }
        }
        // Singles wait until the scan is over, so points they select are not picked up as further
        // references.
        if (!singles.empty())
            selectSimilarPoints(singles);
        return;
    }
    }
}

namespace {

// Translates an unsorted index back into the current position in Points by linear search. The
// first match wins, and -1 means no point carries it.
int positionOf(const Array& a, int indexUnsorted)
{
    for (int i = 0; i < a.numPoints; ++i) {
        if (a.Points[i].getIndexUnsorted() == indexUnsorted)
            return i;
    }
    return -1;
}

// Distance between the directions of two vectors, or -1 when either is too short to have one.
float directionDistance(const vec2& a, const vec2& b)
{
    if (a.length() <= 0.001f || b.length() <= 0.001f)
        return -1;
    // The result runs from 0 for equal directions to 2 for opposite ones. The limit of 0.2 used by
    // selectSimilarPoints corresponds to about 11.5 degrees.
    return (a.unit() - b.unit()).length();
}

} // namespace

// Compares each unselected point with each reference on the incoming and the outgoing side, by
// handle and by direction to the neighbour. A side is compared only if neither point is flagged as
// the end that lacks it. Points already selected are skipped, so a match with one reference
// survives a mismatch with the next.
void Array::selectSimilarPoints(const std::vector<int>& indices)
{
    const int n = numPoints;
    for (const int value : indices) {
        const int ref = positionOf(*this, value);
        if (ref < 0)
            continue;
        debugPrint("index_ref %d", ref);
        const Point& r = Points[ref];
        for (int i = 0; i < n; ++i) {
            debugPrint("p %d", i);
            Point& q = Points[i];
            if (q.has(PointFlag_Selected))
                continue;
            bool similar = true;
            if (!q.has(PointFlag_First) && !r.has(PointFlag_First)) {
                if ((q.IV - r.IV).length() > 0.1f) {
                    debugPrint("Hier1");
                    similar = false;
                }
                if (i >= 1 && ref >= 1) {
                    const float d = directionDistance(r.position() - Points[ref - 1].position(),
                                                      q.position() - Points[i - 1].position());
                    if (d >= 0) {
                        debugPrint("Hier2 %f", d);
                        if (d > 0.2f)
                            similar = false;
                    }
                }
            }
            if (!q.has(PointFlag_Last) && !r.has(PointFlag_Last)) {
                if ((q.OV - r.OV).length() > 0.1f) {
                    debugPrint("Hier3");
                    similar = false;
                }
                if (i <= n - 2 && ref <= n - 2) {
                    const float d = directionDistance(Points[ref + 1].position() - r.position(),
                                                      Points[i + 1].position() - q.position());
                    if (d >= 0) {
                        debugPrint("Hier4 %f", d);
                        if (d > 0.2f)
                            similar = false;
                    }
                }
            }
            if (similar) {
                q.flags |= PointFlag_Selected;
                debugPrint("SELECTING %d", i);
            } else {
                // The point is already unselected here, so the effect is to clear a segment flag
                // left on it.
                setSelected(i, false);
            }
        }
    }
}

// Takes unsorted indices and overwrites them with positions, so the caller's list is changed, and
// only partly if a point is missing. A copy matches when it is the same run of points moved
// elsewhere; handles are not compared, and scaled copies fail.
void Array::selectSimilarShapes(std::vector<int>& indices)
{
    const int count = int(indices.size());
    for (int& v : indices) {
        v = positionOf(*this, v);
        if (v < 0) {
            debugPrint(KT_LogLevel::warning, "selectSimilarShapes: a point of the shape is missing");
            return;
        }
    }
    float tolerance = 0;
    if (count >= 2) {
        float length = 0;
        for (int j = 1; j < count; ++j)
            length += (Points[indices[j]].position() - Points[indices[j - 1]].position()).length();
        // One percent of the mean distance between neighbours: a run of three points whose two
        // chords add up to 0.5 gets a tolerance of 0.0025.
        tolerance = length * 0.01f / float(count - 1);
    }
    // The start whose copy would end on the last point is not tried.
    for (int s = 0; s <= numPoints - count - 1; ++s) {
        bool match = true;
        if (count >= 2) {
            // The shift that puts the first point on the start being tried. Every later point has
            // to show the same shift within the tolerance.
            const vec2 e = Points[s].position() - Points[indices[0]].position();
            for (int j = 1; j < count && match; ++j) {
                const vec2 offset = Points[s + j].position() - Points[indices[j]].position();
                match = (offset - e).length() <= tolerance;
            }
        }
        if (!match)
            continue;
        debugPrint("found similar shape");
        for (int k = s; k < s + count; ++k) {
            Points[k].flags |= PointFlag_Selected;
            debugPrint("P %d", k);
        }
    }
}

// Refreshes the segment flags, then appends pairs of first and last point to runs without clearing
// it. True means the whole curve is meant, either because no segment is selected or because every
// point is. Otherwise the pairs hold unsorted indices: with 1, 2, 3 and 5 selected out of six, 1
// to 3 forms a pair and the lone 5 is left out.
bool Array::getSelectedRuns(std::vector<int>& runs)
{
    const int n = numPoints;
    int segments = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const bool both = Points[i].has(PointFlag_Selected) && Points[i + 1].has(PointFlag_Selected);
        Points[i].set(PointFlag_SegmentSelected, both);
        segments += both;
    }
    if (segments == 0 || countSelected() == n) {
        if (n >= 2) {
            runs.push_back(0);
            runs.push_back(n - 1);
        }
        return true;
    }
    int first = -1, last = -1;
    auto close = [&] {
        if (first >= 0 && last > first) {
            runs.push_back(Points[first].getIndexUnsorted());
            runs.push_back(Points[last].getIndexUnsorted());
        }
        first = -1;
    };
    for (int i = rangeBegin(), e = rangeEnd(); i < e; ++i) {
        if (Points[i].has(PointFlag_Selected)) {
            if (first < 0)
                first = i;
            last = i;
        } else {
            close();
        }
    }
    // A run that reaches the end of the range meets no unselected point to close it, so it is
    // closed here.
    close();
    return false;
}

// An empty curve or selection yields 0 and true. False means x lies on no selected point or
// segment, and then *value is left alone. A null value pointer turns the call into a plain test.
bool Array::valueAtSelectedX(float x, float* value) const
{
    auto give = [value](float v) {
        if (value)
            *value = v;
        return true;
    };
    if (numPoints <= 0 || countSelected() == 0)
        return give(0);
    // The last match wins where several selected points share an x: with a step from 0.2 to 0.8 at
    // that place, the result is 0.8.
    int at = -1;
    for (int i = rangeBegin(), e = rangeEnd(); i < e; ++i) {
        if (Points[i].has(PointFlag_Selected) && Points[i].x == x)
            at = i;
    }
    if (at >= 0)
        return give(Points[at].y);
    for (int i = 0; i + 1 < numPoints; ++i) {
        const Point& a = Points[i];
        const Point& b = Points[i + 1];
        // Strict comparisons suffice because exact hits on a selected point of the working range
        // were answered above.
        if (a.x < x && x < b.x && a.has(PointFlag_Selected) && b.has(PointFlag_Selected))
            return give(evaluate(true, x));
    }
    return false;
}

} // namespace UnoSpline
