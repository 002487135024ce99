/*
 * Converts the engine's data blocks into the points buffer, plus a start index and a point count
 * for each path. calculatePath picks a builder by graphType; for curve data, buildCurves first
 * decodes the block's header and limits the counts, then hands over to a builder chosen by
 * polygonLine. Those builders share the PathWriter bounds check, put kSeparator points between
 * paths and finish in endCurvePaths, which settles renderMode and needsRecalc. The frequency
 * range, offsets and scales stored on the way are the ones the pointer conversions use.
 */
#include "KT_View_DataGraph.h"

#include "KT_Log.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Limits the debug message below to one in 101 calls: it prints at 0, is set to 100 and then
// counts down. The counter is shared by all graphs.
int sNoGraphCountdown = 0;

/** Engine blocks carry no alignment promise: fields are copied out. */
template <class T>
T readField(const unsigned char* block, size_t offset)
{
    T value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

float sample(const unsigned char* block, int n, int curve, int s)
{
    // Samples follow the header curve after curve, so n is the distance between rows as well as
    // their length. With n = 512, sample 3 of curve 1 lies 4 * (512 + 3) = 2060 bytes past the
    // header. Nothing is checked here; callers keep the indices inside the block.
    return readField<float>(block, size_t(KT_View_DataGraph::kCurveHeader) + 4 * (size_t(curve) * size_t(n) + size_t(s)));
}

} // namespace

// Where paths start: at the view's corner in graph modes 0 and 1 with the value port bound,
// otherwise at (0, 0). Builders and curveInView must agree on this, or hovering would miss the
// curve.
vec2 KT_View_DataGraph::origin()
{
    if (graphMode <= 1 && bound(kPortValue))
        return { mBounds.x, mBounds.y };
    return { 0, 0 };
}

// Returns a shifted copy in view coordinates. The shift is zero if origin() is already the view's
// corner and equals the corner otherwise, so callers can compare the points with the pointer in
// either case.
std::vector<vec2> KT_View_DataGraph::curveInView(int c)
{
    std::vector<vec2> points = curvePoints[c];
    const vec2 shift = vec2 { mBounds.x, mBounds.y } - origin();
    for (vec2& p : points)
        p = p + shift;
    return points;
}

void KT_View_DataGraph::calculatePath()
{
    switch (graphType) {
    case GraphType_HorizontalPath:
        buildCurves();
        break;
    case GraphType_ScopeMinMax:
        buildScope();
        break;
    case GraphType_AnalyserSpectrum2048:
        buildSpectrumPath();
        break;
    case GraphType_PointCloud:
        buildPointCloud();
        break;
    default:
        if (sNoGraphCountdown < 1) {
            debugPrint("KT_View_DataGraph::calculatePath() with GraphType == GraphType_NoGraph");
            sNoGraphCountdown = 100;
        } else {
            --sNoGraphCountdown;
        }
        break;
    }
}

void KT_View_DataGraph::buildScope()
{
    KT_ASSERT(bound(kPortScope) && "graphType == GraphType_ScopeMinMax but no parameter");
    const auto* bytes = static_cast<const unsigned char*>(portData(kPortScope));
    const float capacity = getParamInfo(kPortScope)->max;
    if (!bytes || capacity < float(kScopeBytes)) {
        // A block smaller than a trace would be read past its end.
        needsRecalc = true;
        return;
    }
    unsigned char levels[kScopeBytes];
    // The trace is copied first, so the loop works on a local snapshot. Each byte then indexes
    // levelToY, which must cover all 256 values.
    std::memcpy(levels, bytes, sizeof levels);
    const float x0 = origin().x;
    // Leaves a margin of two pixels on both sides: with a width of 515 the step is 1, point 0 sits
    // at x0 + 2 and point 511 at x0 + 513.
    const float step = (mBounds.w - 4) / 511.0f;
    float x = x0 + 2;
    for (int i = 0; i < kScopeBytes; ++i) {
        points[size_t(i)] = { x, levelToY[levels[i]] };
        x += step;
    }
    pathStart[0] = 0;
    pointCount[0] = kScopeBytes;
    renderMode = 1;
}

// Maps pairs from the range -100 to 100 onto the view, with (0, 0) at its centre. A missing block
// gives an empty path.
void KT_View_DataGraph::buildPointCloud()
{
    KT_ASSERT(bound(kPortPoints) && "GraphType == GraphType_PointCloud but no parameter");
    const KT_parameter* p = getParamInfo(kPortPoints);
    const auto* block = static_cast<const unsigned char*>(portData(kPortPoints));
    // The point list's maximum counts its floats: pairs = max / 2, each read inside the block.
    const int pairs = std::clamp(int(p->max * 0.5f), 0, kMaxPoints);
    const float w = mBounds.w, h = mBounds.h;
    int taken = 0;
    for (int i = 0; block && i < pairs; ++i) {
        const float x = readField<float>(block, size_t(i) * 8), y = readField<float>(block, size_t(i) * 8 + 4);
        // Written as a negated range test so that NaN is rejected too. Skipped pairs don't advance
        // taken, which leaves the stored points without gaps.
        if (!(x > -100 && x < 100 && y > -100 && y < 100))
            continue;
        // With w = 400, x = 50 becomes 100 + 200 = 300.
        points[size_t(taken++)] = { x * w / 200 + w / 2, y * h / 200 + h / 2 };
    }
    pathStart[0] = 0;
    pointCount[0] = taken;
    renderMode = 0;
}

// Reads names, offsets, scales, frequency range and title from the block, then builds the path in
// the style polygonLine selects. On a missing or short block it leaves the former picture in place
// and requests another pass through needsRecalc.
void KT_View_DataGraph::buildCurves()
{
    KT_ASSERT(bound(kPortValue) && "GraphType == GraphType_HorizontalPath but no parameter");
    const auto* block = static_cast<const unsigned char*>(portData(kPortValue));
    const size_t capacity = size_t(std::max(0.0f, getParamInfo(kPortValue)->max));
    // The fixed offsets read below, up to the integer at 352, rely on this check alone, so
    // kCurveHeader must reach past the last of them.
    if (!block || capacity < size_t(kCurveHeader)) {
        needsRecalc = true;
        return;
    }
    if (readField<int32_t>(block, 352) == 5)
        polygonLine = 10;
    // More than four curves, or samples past the block, are not read.
    const int curves = std::clamp(readField<int32_t>(block, 0), 0, kMaxCurves);
    int n = readField<int32_t>(block, 4);
    // The peak display reads three rows whatever the curve count says, so its space is worked out
    // with three. For 4096 bytes after the header and two curves, room is 4096 / 8 = 512 samples
    // per row.
    const size_t rows = polygonLine == 10 ? 3 : size_t(std::max(curves, 1));
    const size_t room = (capacity - size_t(kCurveHeader)) / (4 * rows);
    if (n > 0 && size_t(n) > room)
        n = int(room);
    for (int c = 0; c < curves; ++c) {
        // Names sit in slots of 32 bytes. Copying 31 and writing the zero separately keeps the
        // text terminated even if the slot is full.
        std::memcpy(curveName[c], block + 16 + 32 * c, 31);
        curveName[c][31] = 0;
        curveOffset[c] = readField<float>(block, 144 + 4 * size_t(c));
        curveScale[c] = readField<float>(block, 160 + 4 * size_t(c));
    }
    maxFrequency = readField<float>(block, 208);
    minFrequency = readField<float>(block, 212);
    std::memcpy(graphTitle, block + 224, sizeof graphTitle - 1);
    graphTitle[sizeof graphTitle - 1] = 0;
    curveCount = readField<int32_t>(block, 0);
    curveCount = std::clamp(curveCount, 0, kMaxCurves);

    const vec2 o = origin();
    // The half-pixel start and the size reduced by one keep the path within the view: with a width
    // of 101, x runs from 0.5 to 100.5.
    const float w1 = mBounds.w - 1, h1 = mBounds.h - 1;
    const float xs = o.x + 0.5f, ys = o.y + 0.5f;
    switch (polygonLine) {
    case 1:
        buildEnvelope(block, curves, n, xs, ys, w1, h1);
        break;
    case 2:
    case 3:
        buildThickLine(block, curves, n, xs, ys, w1, h1);
        break;
    case 4:
        buildRibbons(block, curves, n, xs, ys, w1, h1);
        break;
    case 10:
        buildPeakDisplay(block, n, xs, ys, w1, h1);
        break;
    default:
        // The step spreads n samples over the full width: 5 samples over 100 pixels are 25 apart.
        // For n = 1 the floating-point division has a zero divisor, but the step is added only
        // after the single point has been placed.
        buildPolyline(block, curves, n, xs, ys, h1, w1 / float(n - 1));
        break;
    }
}

// With fewer than three points needsRecalc keeps its value. Two curves without samples write just
// two separators and so don't count as a picture.
void KT_View_DataGraph::endCurvePaths(int written, int mode)
{
    renderMode = mode;
    // Three points, separators included, make a picture: the next pass need not try again.
    if (written >= 3)
        needsRecalc = false;
}

namespace {

/** Appends points to the path buffer, never past its end. */
struct PathWriter {
    std::vector<vec2>& points;
    int index = 0;
    bool put(vec2 p)
    {
        // The writer never grows the vector, so points must already have its full size. Once full,
        // further points are dropped and index stays put, which keeps counts derived from it
        // correct.
        if (index >= int(points.size()))
            return false;
        points[size_t(index++)] = p;
        return true;
    }
    int room() const { return int(points.size()) - index; }
};

} // namespace

// Writes one point per sample, with level 1 at the top and 0 at the bottom. A curve whose first
// sample is kSeparator gets a count of 0 but still writes its separator.
void KT_View_DataGraph::buildPolyline(const unsigned char* block, int curves, int n, float xs, float ys, float h1,
    float step)
{
    // The meter limits are fractions of the sample range: 0.75 of 512 samples is index 384. The
    // result can equal n, one past the last sample.
    meterOnIndex = int(std::clamp(meterOnPosition, 0.0f, 1.0f) * float(n));
    meterOffIndex = int(std::clamp(meterOffPosition, 0.0f, 1.0f) * float(n));
    PathWriter out { points };
    for (int c = 0; c < curves; ++c) {
        pathStart[c] = out.index;
        pointCount[c] = 0;
        if (n > 0 && sample(block, n, c, 0) != kSeparator) {
            // One slot is held back for the separator. With a full buffer the count comes out as
            // -1, hence the max with 0 further down.
            const int count = std::min(n, out.room() - 1);
            float x = xs;
            for (int i = 0; i < count; ++i) {
                out.put({ x, (1 - sample(block, n, c, i)) * h1 + ys });
                x += step;
            }
            pointCount[c] = std::max(count, 0);
        }
        out.put({ kSeparator, kSeparator });
    }
    endCurvePaths(out.index, 1);
}

// Reduces each curve to one minimum and maximum per pixel column and stores both edges as a closed
// outline. Peaks narrower than a column stay visible this way, where picking single samples could
// skip them.
void KT_View_DataGraph::buildEnvelope(const unsigned char* block, int curves, int n, float xs, float ys, float w1,
    float h1)
{
    // A column is at least a 2000th of the width, which limits a curve to about 2000 columns
    // however fine xResolution is.
    const float px = std::max(w1 / 2000.0f, xResolution);
    int columns = w1 > 0 ? int(w1 / px) : 0;
    const int k = w1 > 0 ? int(float(n) * px / w1 * averageFactor) : 0;
    // The step leaves room for the last window of k samples. With 4096 samples, 500 columns, one
    // pixel each, and averageFactor 1, k is 8 and ds is 4088 / 500 = 8.176; the last column starts
    // at sample 4079 and ends before 4087.
    const float ds = columns > 0 ? float(n - k) / float(columns) : 0;
    auto y = [&](float v) { return (1 - v) * h1 + ys; };
    PathWriter out { points };
    for (int c = 0; c < curves; ++c) {
        pathStart[c] = out.index;
        pointCount[c] = 0;
        const int S = std::min(columns, (out.room() - 1) / 2);
        if (n > 0 && S > 0 && sample(block, n, c, 0) != kSeparator) {
            const int start = out.index;
            const float first = sample(block, n, c, 0);
            float prevMax = first, prevMin = first;
            float x = xs, pos = 0;
            for (int j = 0; j < S; ++j) {
                const int p = std::clamp(int(pos), 0, n - 1);
                float hi, lo;
                if (k > 1) {
                    float M = sample(block, n, c, p), m = M;
                    const int end = std::min(p + k, n);
                    for (int s = p + 1; s < end; ++s) {
                        const float v = sample(block, n, c, s);
                        M = std::max(M, v);
                        m = std::min(m, v);
                    }
                    // Widening by the previous column's extent makes neighbours overlap, so a
                    // steep jump leaves no gap. Only the column's own values are remembered, or
                    // the widening would pile up across the curve.
                    hi = std::max(M, prevMax);
                    lo = std::min(m, prevMin);
                    prevMax = M;
                    prevMin = m;
                } else {
                    const float v = sample(block, n, c, p);
                    // With one sample per column, the column spans from the previous sample to
                    // this one: 0.2 followed by 0.8 covers 0.2 to 0.8.
                    hi = std::max(v, prevMax);
                    lo = std::min(v, prevMax);
                    prevMax = prevMin = v;
                }
                // The upper edge fills the slots from the front and the lower edge from the back,
                // which gives one continuous outline. For S = 3, the upper points take slots 0, 1,
                // 2 and the lower ones 5, 4, 3. These writes bypass put, so the limit on S is what
                // keeps them inside the buffer.
                points[size_t(start + j)] = { x - polyXoff, y(hi) - polyYoff };
                points[size_t(start + 2 * S - 1 - j)] = { x + polyXoff, y(lo) + polyYoff };
                x += px;
                pos += ds;
            }
            out.index = start + 2 * S;
            pointCount[c] = 2 * S;
        }
        out.put({ kSeparator, kSeparator });
    }
    endCurvePaths(out.index, 2);
}

// Treats the samples as minimum and maximum pairs and draws them as a band widened by
// lineWidthNormal. Pairs are merged into columns, and each column also takes in the padded extents
// of the preceding ones, which rounds the line's edges.
void KT_View_DataGraph::buildThickLine(const unsigned char* block, int curves, int n, float xs, float ys, float w1,
    float h1)
{
    const int half = n / 2;
    // At most three columns per pixel, and no more columns than pairs. cw is the column width and
    // ps the distance between pairs, both in pixels.
    const float r = std::min(float(half) / w1, 3.0f);
    const float cw = 1 / r, ps = w1 / float(half - 1);
    const int columns = int(float(int(w1)) * r);
    const float L = lineWidthNormal;
    const bool five = polygonLine == 3;
    // Padding for the columns by age, oldest first, divided by the height because it is applied to
    // levels and not to pixels.
    const float t4[] = { 0.5f * L / h1, L / h1, L / h1, 0.5f * L / h1 };
    const float t5[] = { 0.3f / h1, 0.75f * L / h1, L / h1, 0.75f * L / h1, 0.3f / h1 };
    const float* t = five ? t5 : t4;
    const int taps = five ? 5 : 4;
    auto y = [&](float v) { return (1 - v) * h1 + ys; };
    PathWriter out { points };
    std::vector<vec2> upper, lower;
    for (int c = 0; c < curves; ++c) {
        pathStart[c] = out.index;
        pointCount[c] = 0;
        if (half >= 2 && columns > 0 && w1 > 0 && sample(block, n, c, 0) != kSeparator) {
            const int M = std::min(columns, (out.room() - 1) / 2);
            // The start values 100 and -100 lose each min and max against ordinary levels, so an
            // empty history adds nothing to the first columns.
            float histMin[5] = { 100, 100, 100, 100, 100 }, histMax[5] = { -100, -100, -100, -100, -100 };
            float accMin = 100, accMax = -100, pos = 0, x = xs;
            upper.clear();
            lower.clear();
            // The pass at b == half has no pair of its own; it lets a last merged column be
            // written.
            for (int b = 0; b <= half && int(upper.size()) < M; ++b) {
                pos += ps;
                const bool hasPair = b < half;
                const float pMin = hasPair ? sample(block, n, c, 2 * b) : 0;
                const float pMax = hasPair ? sample(block, n, c, 2 * b + 1) : 0;
                // With w1 = 100 and 1001 pairs, ps is 0.1 and cw a third: pairs 0 to 2 merge, and
                // pair 3 reaches 0.4, writes their column and opens the next one. Subtracting cw
                // instead of resetting pos carries the remaining 0.067 over, so the columns don't
                // drift.
                if (pos < cw) {
                    if (hasPair) {
                        accMin = std::min(accMin, pMin);
                        accMax = std::max(accMax, pMax);
                    }
                    continue;
                }
                if (accMin > accMax && hasPair) {
                    // Nothing merged yet (the first column with few pairs per pixel): show this pair.
                    accMin = pMin;
                    accMax = pMax;
                }
                float lo = accMin - t[taps - 1], hi = accMax + t[taps - 1];
                for (int h = 0; h < taps; ++h) {
                    lo = std::min(lo, histMin[h] - t[h]);
                    hi = std::max(hi, histMax[h] + t[h]);
                }
                // The history is shifted only after it was used, and it receives the unpadded
                // extent, so padding is not applied twice.
                for (int h = 0; h + 1 < taps; ++h) {
                    histMin[h] = histMin[h + 1];
                    histMax[h] = histMax[h + 1];
                }
                histMin[taps - 1] = accMin;
                histMax[taps - 1] = accMax;
                upper.push_back({ x, y(hi) });
                lower.push_back({ x, y(lo) });
                x += cw;
                accMin = hasPair ? pMin : 100;
                accMax = hasPair ? pMax : -100;
                pos -= cw;
            }
            for (const vec2& p : upper)
                out.put(p);
            // The lower edge goes in backwards, so that it continues from the right end of the
            // upper edge and closes the band.
            for (auto it = lower.rbegin(); it != lower.rend(); ++it)
                out.put(*it);
            pointCount[c] = int(upper.size() + lower.size());
        }
        out.put({ kSeparator, kSeparator });
    }
    endCurvePaths(out.index, 2);
}

// Draws peaks in a slanted view as three paths: upright stems, falling curves from their tops, and
// lines on the floor. Row 0 gives a peak's position, row 1 its height and row 2 its sideways
// reach; entries with a height of 0 or less are skipped.
void KT_View_DataGraph::buildPeakDisplay(const unsigned char* block, int n, float xs, float ys, float w1, float h1)
{
    // The first column is the fraction of the way along the sideways vector, the second the
    // fraction of the height left there. The curve thus starts at the stem's top and ends almost
    // on the floor.
    static constexpr float kShape[10][2] = { { 0, 1 }, { 0.022222223f, 0.8547088f }, { 0.06666667f, 0.62438798f },
        { 0.13333334f, 0.38986036f }, { 0.22222222f, 0.20805675f }, { 0.33333334f, 0.09490142f },
        { 0.46666667f, 0.036998305f }, { 0.62222224f, 0.012328467f }, { 0.8f, 0.0035111918f },
        { 1, 0.00085470884f } };
    for (int i = 0; i < 3; ++i)
        pointCount[i] = 0;
    const vec2 sep { kSeparator, kSeparator };
    PathWriter out { points };
    // The floor of 0.1 keeps base() from dividing by zero if no peak is present or all positions
    // are 0.
    float maxP = 0.1f;
    for (int i = 0; i < n; ++i)
        if (sample(block, n, 1, i) > 0)
            maxP = std::max(maxP, sample(block, n, 0, i));
    // Places a position on the slanted floor line: 0 is at the left edge, 0.6 of the way down, and
    // maxP is at half the width on the bottom edge.
    auto base = [&](float p) {
        return vec2 { xs + p * (w1 / 2) / maxP, ys + 0.6f * h1 + p * (0.4f * h1) / maxP };
    };
    auto forPeaks = [&](auto&& f) {
        for (int i = 0; i < n; ++i) {
            const float a = sample(block, n, 1, i);
            if (a > 0)
                f(i, base(sample(block, n, 0, i)), vec2 { 0, -0.3f * h1 * a },
                    vec2 { sample(block, n, 2, i) * w1 / 2, -sample(block, n, 2, i) * h1 / 2 });
        }
    };
    pathStart[0] = out.index;
    forPeaks([&](int, vec2 b, vec2 s, vec2) { out.put(b), out.put(b + s), out.put(sep); });
    // Separators are included in these counts, as each path holds many short strokes. Four peaks
    // give 4 * 3 = 12 points here, 4 * 11 = 44 for the curves and 4 * 3 + 3 = 15 for the floor, if
    // the buffer has room.
    pointCount[0] = out.index - pathStart[0];
    pathStart[1] = out.index;
    forPeaks([&](int, vec2 b, vec2 s, vec2 d) {
        for (const auto& k : kShape)
            out.put(b + s * k[1] + d * k[0]);
        out.put(sep);
    });
    pointCount[1] = out.index - pathStart[1];
    pathStart[2] = out.index;
    forPeaks([&](int, vec2 b, vec2, vec2 d) { out.put(b), out.put(b + d), out.put(sep); });
    // Defaults for the ends of the floor line. The first is replaced only if entry 0 is a peak,
    // the last by the final peak after entry 0, so the line is written even when there are no
    // peaks.
    vec2 first { xs, ys + 0.6f * h1 }, last { xs + w1 / 2, ys + h1 };
    if (n > 0 && sample(block, n, 1, 0) > 0)
        first = base(sample(block, n, 0, 0));
    for (int i = 1; i < n; ++i)
        if (sample(block, n, 1, i) > 0)
            last = base(sample(block, n, 0, i));
    out.put(first), out.put(last), out.put(sep);
    pointCount[2] = out.index - pathStart[2];
    endCurvePaths(out.index, 1);
}
