/*
 * Blends two curves through a list of index pairs, and builds that list in three ways: by index,
 * by nearest x, or by nearest x and y. setCurves fills the shared morphData first; prepare then
 * writes the matches and has createMatches set their roles, and morph reads both for positions
 * between the ends. Matching by nearness looks at the source as moved by applyMorphVectors, while
 * the blend reads the unmoved points. Loading new curves resets the match count, so prepare has to
 * run again before morph.
 */
#include "KT_UnorderedSpline_Morphing.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>

namespace UnoSpline {

namespace {

// A pair that no longer fits the table is dropped without a message, and the count stays at
// kMaxMatches.
void addTo(UNO_MorphLogic::morphData& d, int s, int t)
{
    if (d.numInterConnects < UNO_MorphLogic::kMaxMatches)
        d.matches[d.numInterConnects++] = { s, t, 0, 0 };
}

// Pulls an absolute handle that reaches past the x of the segment's other end back along its own direction to
// that x.
void pullBack(vec2& handle, const vec2& from, float limitX)
{
    // The whole vector is scaled, so the handle's slope stays the same: from x 0.2 with the handle
    // at 0.6 and the limit at 0.4, the fraction is 0.5 and the y offset halves too. A nearly
    // vertical handle is left alone because the division would blow up.
    const float denominator = handle.x - from.x;
    if (std::fabs(denominator) < 1e-7f)
        return;
    const float fraction = (limitX - from.x) / denominator;
    if (fraction >= 0 && fraction <= 1)
        handle = from + (handle - from) * fraction;
}

void keepHandlesInsideSegments(Array& a)
{
    for (int i = 0; i + 1 < a.numPoints; ++i) {
        Point& left = a.Points[i];
        Point& right = a.Points[i + 1];
        if (left.x > right.x)
            debugPrint("order issue");
        if (left.OV.x > right.x)
            pullBack(left.OV, left.position(), right.x);
        if (right.IV.x < left.x)
            pullBack(right.IV, right.position(), left.x);
    }
}

// Looks at all points instead of taking the last one, because index order need not be x order. The
// array must hold at least one point.
float largestX(const Array& a)
{
    float largest = a.Points[0].x;
    for (int i = 1; i < a.numPoints; ++i)
        largest = std::max(largest, a.Points[i].x);
    return largest;
}

} // namespace

void UNO_MorphLogic::morphData::setCurves(const Array& s, const Array& t)
{
    sourceCopy = s;
    targetCopy = t;
    // The pointers name this object's own members, so morph logics work on the copies, and the
    // pointers hold no ownership.
    source = &sourceCopy;
    target = &targetCopy;
    absoluteSource = s;
    absoluteTarget = t;
    makeHandlesAbsolute(absoluteSource);
    makeHandlesAbsolute(absoluteTarget);
    numInterConnects = 0;
}

// The logic keeps a bare pointer and does not delete it, so the data must outlive its use here.
void UNO_MorphLogic::setMorphData(morphData* data)
{
    mData = data;
}

Array* UNO_MorphLogic::getSource()
{
    return mData ? mData->source : nullptr;
}

Array* UNO_MorphLogic::getTarget()
{
    return mData ? mData->target : nullptr;
}

// Also false when no morphData is set, which lets callers use mData without a further check.
bool UNO_MorphLogic::hasCurves()
{
    return getSource() && getTarget();
}

float UNO_MorphLogic::shapeMorphPosition(float p)
{
    if (!mData)
        return p;
    const float easeIn = mData->sourceCopy.morphEaseIn;
    const float easeOut = mData->sourceCopy.morphEaseOut;
    if (easeIn == 0 && easeOut == 0)
        return p;
    // The segment (0, 0), (easeIn, 0), (1 - easeOut, 1), (1, 1) read as y over x.
    const float x1 = easeIn, x2 = 1 - easeOut;
    // The x of a cubic Bezier with control values 0, x1, x2, 1. Newton steps look for the t where
    // it equals p, and the return value is the curve's y at that t. With both eases at 0.5, a
    // position of 0.25 becomes about 0.11. Positions 0 and 1 match at the first test and come back
    // exact, which the comparisons with 0 and 1 in morph rely on.
    auto bx = [&](float t) {
        const float mt = 1 - t;
        return 3 * mt * mt * t * x1 + 3 * mt * t * t * x2 + t * t * t;
    };
    float t = p;
    for (int k = 0; k < 20; ++k) {
        const float f = bx(t) - p;
        if (std::fabs(f) < 0.001f)
            break;
        const float mt = 1 - t;
        const float slope = 3 * mt * mt * x1 + 6 * mt * t * (x2 - x1) + 3 * t * t * (1 - x2);
        t -= f / slope;
        // Restarting just inside the range keeps t off the ends, where the slope is zero if the
        // ease on that side is zero.
        if (t < 0)
            t = 0.001f;
        else if (t > 1)
            t = 0.999f;
    }
    const float mt = 1 - t;
    return 3 * mt * t * t + t * t * t;
}

void UNO_MorphLogic::morphAt(Array& result, float position)
{
    morph(result, shapeMorphPosition(position));
}

void UNO_MorphLogic::morphLoopPoints(float& loopStart, float& loopEnd, float position)
{
    if (!hasCurves())
        return;
    // The same shaping as in morphAt, so the loop points keep pace with the curve. Without curves
    // both arguments stay as they were.
    const float q = shapeMorphPosition(position);
    const Array& s = *getSource();
    const Array& t = *getTarget();
    loopStart = s.loopStart + q * (t.loopStart - s.loopStart);
    loopEnd = s.loopEnd + q * (t.loopEnd - s.loopEnd);
}

void UNO_MorphLogic::morph(Array& result, float q)
{
    if (!hasCurves())
        return;
    result.numPoints = 0;
    if (q == 0) {
        result = *getSource();
        return;
    }
    if (q == 1) {
        result = *getTarget();
        return;
    }
    const bool absolute = mAbsoluteHandles;
    const Array& source = absolute ? mData->absoluteSource : *getSource();
    const Array& target = absolute ? mData->absoluteTarget : *getTarget();
    const int count = std::clamp(mData->numInterConnects, 0, kMaxMatches);
    for (int m = 0; m < count; ++m) {
        // Matches naming a point that either curve lacks are passed over, so they add nothing to
        // the result.
        const Match& match = mData->matches[m];
        if (match.sourceIndex < 0 || match.sourceIndex >= source.numPoints || match.targetIndex < 0
            || match.targetIndex >= target.numPoints)
            continue;
        // Copies, because the roles below overwrite handles. A source point matched to targets 2,
        // 3 and 4 keeps its IV in the first match and its OV in the last, and gives up both in the
        // middle one.
        Point s = source.Points[match.sourceIndex];
        Point t = target.Points[match.targetIndex];
        // A point matched several times hands the handles facing its other matches to its partner's, or, with
        // absolute handles, draws them in onto itself.
        if (match.sourceRole == 1 || match.sourceRole == 2)
            s.OV = absolute ? s.position() : t.OV;
        if (match.sourceRole == 2 || match.sourceRole == 3)
            s.IV = absolute ? s.position() : t.IV;
        // Runs after the source's substitution: with relative handles, where both sides give up
        // the same handle, both end up with the target's.
        if (match.targetRole == 1 || match.targetRole == 2)
            t.OV = absolute ? t.position() : s.OV;
        if (match.targetRole == 2 || match.targetRole == 3)
            t.IV = absolute ? t.position() : s.IV;
        Point p = s;
        p.x = s.x + q * (t.x - s.x);
        p.y = s.y + q * (t.y - s.y);
        p.IV = s.IV + (t.IV - s.IV) * q;
        p.OV = s.OV + (t.OV - s.OV) * q;
        result.insertPoint(p, -1); // a point beyond 256 is dropped
    }
    // Has to wait until the points are inserted, since a handle's limit is the neighbour in the
    // finished order.
    if (absolute) {
        keepHandlesInsideSegments(result);
        makeHandlesRelative(result);
    }
}

void UNO_MorphLogic::applyMorphVectors()
{
    if (!mData)
        return;
    const Array& source = mData->sourceCopy;
    Array& processed = mData->processedSource;
    processed = source;
    const int n = source.numPoints;
    if (n < 1)
        return;
    int anchor = 0;
    int d = 0;
    for (int step = 1; step < n; ++step) {
        // Anchors are looked for in x order, but the stretch below works on index ranges, so a
        // point whose index is not beyond the current anchor is skipped.
        d = source.findNextInX(d);
        if (d <= anchor || d >= n)
            continue;
        const bool last = d == n - 1;
        // The last point closes the stretch once an earlier anchor exists. It keeps its own
        // position, so the curve's end does not move.
        if (!(source.Points[d].has(PointFlag_HasMV) || (last && anchor != 0)))
            continue;
        vec2 moved = source.Points[d].MV;
        if (last) {
            moved = source.Points[d].position();
            mData->sourceCopy.Points[d].MV = moved;
        }
        const float ax = source.Points[anchor].x;
        const float axProcessed = processed.Points[anchor].x;
        // Maps the source span between two anchors onto the moved span, in x only. With an anchor
        // at 0 and a point at 0.5 moved to 0.6, the factor is 1.2 and a point at 0.25 lands on
        // 0.3.
        const float factor = (moved.x - axProcessed) / (source.Points[d].x - ax);
        for (int o = anchor + 1; o < d; ++o)
            processed.Points[o].x = factor * (source.Points[o].x - ax) + axProcessed;
        processed.Points[d].x = moved.x;
        processed.Points[d].y = moved.y;
        anchor = d;
    }
}

namespace {

struct Tally {
    int count, lowest, highest, seen;
};

// Per point of one curve (by source or by target index): its number of matches and its lowest and highest
// partner index.
void tally(Tally* table, const UNO_MorphLogic::Match* matches, int count, bool bySource)
{
    std::fill(table, table + UNO_MorphLogic::kMaxMatches, Tally { 0, 0, 0, 0 });
    for (int m = 0; m < count; ++m) {
        const int key = bySource ? matches[m].sourceIndex : matches[m].targetIndex;
        const int partner = bySource ? matches[m].targetIndex : matches[m].sourceIndex;
        if (key < 0 || key >= UNO_MorphLogic::kMaxMatches)
            continue;
        Tally& e = table[key];
        // The first partner sets both bounds; comparing with the initial 0 would make 0 the lowest
        // partner of every point.
        e.lowest = e.count ? std::min(e.lowest, partner) : partner;
        e.highest = e.count ? std::max(e.highest, partner) : partner;
        ++e.count;
    }
}

} // namespace

// Source roles follow the partner's value, so they do not depend on the order of the list. Target
// roles follow that order, so the source indices of one target point should arrive ascending;
// otherwise a message is logged and the role is set all the same.
void UNO_MorphLogic::createMatches(Match* matches, int count)
{
    count = std::clamp(count, 0, kMaxMatches);
    Tally table[kMaxMatches];
    auto inRange = [](int i) { return i >= 0 && i < kMaxMatches; };

    tally(table, matches, count, true);
    for (int m = 0; m < count; ++m) {
        const int s = matches[m].sourceIndex, t = matches[m].targetIndex;
        if (!inRange(s))
            continue;
        const Tally& e = table[s];
        // When the same pair occurs twice, lowest and highest are equal and both matches get role
        // 1.
        matches[m].sourceRole = e.count == 1 ? 0 : t == e.lowest ? 1 : t == e.highest ? 3 : 2;
    }

    tally(table, matches, count, false);
    for (int m = 0; m < count; ++m) {
        const int s = matches[m].sourceIndex, t = matches[m].targetIndex;
        if (!inRange(t))
            continue;
        Tally& e = table[t];
        // Counts this target's matches so far: (1, 1), (2, 1), (3, 1) get the roles 1, 2 and 3.
        ++e.seen;
        if (e.count == 1) {
            matches[m].targetRole = 0;
            if (s != e.lowest || s != e.highest)
                debugPrint(KT_LogLevel::warning, "createMatches error 1");
        } else if (e.seen == 1) {
            matches[m].targetRole = 1;
            if (s != e.lowest)
                debugPrint(KT_LogLevel::warning, "createMatches error 2");
        } else if (e.seen == e.count) {
            matches[m].targetRole = 3;
            if (s != e.highest)
                debugPrint(KT_LogLevel::warning, "createMatches error 3");
        } else {
            matches[m].targetRole = 2;
            if (s == e.lowest && s == e.highest)
                debugPrint(KT_LogLevel::warning, "createMatches error 4");
        }
    }
}

void PointByPoint_Morph::prepare()
{
    if (!hasCurves())
        return;
    // Reset before the size check, so an empty curve leaves no matches from an earlier call.
    mData->numInterConnects = 0;
    const int ns = mData->sourceCopy.numPoints, nt = mData->targetCopy.numPoints;
    const int longer = std::max(ns, nt), shorter = std::min(ns, nt);
    if (shorter <= 0)
        return;
    // The surplus points of the longer curve all meet the shorter curve's last point.
    for (int i = 0; i < longer; ++i) {
        // Five points against three give the partners 0, 1, 2, 2, 2.
        const int other = std::min(i, shorter - 1);
        if (ns >= nt)
            addTo(*mData, i, other);
        else
            addTo(*mData, other, i);
    }
    createMatches(mData->matches, mData->numInterConnects);
}

namespace {

// Matching by nearness: ClosestX compares x only (scaled to the other curve's width), ClosestXY also y, with x
// weighted so that a step in x counts about three times a step in y.
template <bool kWithY>
void prepareClosest(UNO_MorphLogic::morphData& d)
{
    // Reads processedSource, so applyMorphVectors must have run for the current curves.
    const Array& source = d.processedSource;
    Array& target = d.targetCopy;
    const int ns = source.numPoints, nt = target.numPoints;
    if (ns <= 0 || nt <= 0)
        return;
    const float ws = largestX(source) - source.Points[0].x;
    const float wt = largestX(target) - target.Points[0].x;
    auto distance = [](const Point& from, const Point& to, float ratio) {
        // With a source width of 1 and a target width of 2 the ratio is 2, so a source x of 0.5 is
        // compared with targets around 1.
        const float dx = to.x - from.x * ratio;
        if constexpr (kWithY) {
            const float dy = to.y - from.y;
            return std::sqrt(dy * dy + (3.14f * dx) * (3.14f * dx));
        } else {
            return std::fabs(dx);
        }
    };
    addTo(d, 0, 0);
    // The Selected flag of the target copy serves as the mark for "already matched", so an earlier
    // selection has to go first. The marks stay set afterwards.
    for (int j = 0; j < nt; ++j)
        target.Points[j].flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected));
    // The nearest point of `to` (the lowest index on a tie) to point `from`.
    auto nearest = [&](const Point& from, const Array& to, float ratio) {
        // If no distance is below 1000, index 0 is returned.
        float best = 1000;
        int found = 0;
        for (int k = 0; k < to.numPoints; ++k) {
            const float dist = distance(from, to.Points[k], ratio);
            if (dist < best) {
                best = dist;
                found = k;
            }
        }
        return found;
    };
    for (int i = 1; i <= ns - 2; ++i) {
        const int bestJ = nearest(source.Points[i], target, wt / ws);
        addTo(d, i, bestJ);
        target.Points[bestJ].flags |= PointFlag_Selected;
    }
    // Inner target points that no source point chose look for their own nearest source point, so
    // they are not left out of the blend. These matches come after the others, so a source point's
    // partners may be out of order.
    for (int j = 1; j <= nt - 2; ++j) {
        if (target.Points[j].has(PointFlag_Selected))
            continue;
        addTo(d, nearest(target.Points[j], source, ws / wt), j);
    }
    addTo(d, ns - 1, nt - 1);
}

// data must be the logic's own morph data, since applyMorphVectors fills processedSource there and
// the matching reads it from data.
void prepareClosestLogic(UNO_MorphLogic& logic, UNO_MorphLogic::morphData* data, bool withY)
{
    if (!logic.hasCurves())
        return;
    data->numInterConnects = 0;
    logic.applyMorphVectors();
    if (withY)
        prepareClosest<true>(*data);
    else
        prepareClosest<false>(*data);
    UNO_MorphLogic::createMatches(data->matches, data->numInterConnects);
}

} // namespace

void ClosestX_Morph::prepare()
{
    prepareClosestLogic(*this, mData, false);
}

void ClosestXY_Morph::prepare()
{
    prepareClosestLogic(*this, mData, true);
}

} // namespace UnoSpline
