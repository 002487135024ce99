/*
 * Turns sampled curves into closed outlines that can be filled as ribbons of varying thickness.
 * buildRibbons reads samples out of a data block, maps them to screen points and hands a curve to
 * buildRibbonOutline, or to buildBandOutline when its points come as two interleaved edges. Both
 * walk the interior vertices, let widthAt choose the half width and join place the side points,
 * then append the second side backwards to the first. The outlines go one after another into
 * points, with a separator after each.
 */
#include "KT_View_DataGraph.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct Vertex {
    vec2 n1, n2;
    vec2 u1, u2;
};

// Neighbouring points must differ, or unit() has no direction to work with. A normal is the
// direction turned by a quarter: (x, y) becomes (-y, x).
Vertex vertexAt(vec2 d, vec2 e, vec2 f)
{
    Vertex v;
    v.u1 = (e - d).unit();
    v.u2 = (f - e).unit();
    v.n1 = { -v.u1.y, v.u1.x };
    v.n2 = { -v.u2.y, v.u2.x };
    return v;
}

// Half width at a vertex; with depth 0 the result is hw whatever the form. In form 1 with depth
// 0.5, two level segments give (1 + 1) * (1 + 1) * 0.5 + 1 = 3 times hw, while upright ones stay
// at hw.
float widthAt(Vertex& v, int f, float hw, float depth, bool band)
{
    switch (f) {
    case 1:
        return ((v.u1.x + v.u2.x) * (v.u1.x + v.u2.x) * depth + 1) * hw;
    case 2:
        if (band)
            return (std::sqrt(std::fabs(v.u1.x - v.u2.y)) * depth + 1) * hw;
        // Replaces both normals so that the ribbon is offset vertically. This changes v, so
        // widthAt has to run before join or the end points use the normals.
        v.n1 = v.n2 = { 0, 1 };
        return hw;
    case 3:
        return (std::fabs(v.u1.x - v.u2.y) * depth + 1) * hw;
    case 4:
        return ((v.u1.x - v.u2.y) * (v.u1.x - v.u2.y) * depth + 1) * hw;
    default:
        return hw;
    }
}

/** The join points of one side (s = +1 or -1) of a vertex of width w. */
void join(std::vector<vec2>& out, vec2 d, vec2 e, const Vertex& v, float w, float s)
{
    const vec2 m = (v.n1 + v.n2).unit();
    // H is w divided by the cosine of half the turning angle: at a right angle w = 3 gives 4.24.
    // Above 3 the outer side gets two points, a flat corner, instead of one long spike.
    const float H = w / std::sqrt((v.n1.dot(v.n2) + 1) / 2);
    const float outer = (e + m - d).length() > (e - m - d).length() ? 1.0f : -1.0f;
    if (H > 3 && s == outer) {
        out.push_back(e + v.n1 * (s * w));
        out.push_back(e + v.n2 * (s * w));
    } else {
        out.push_back(e + m * (s * H));
    }
}

/** Repeated points have no direction: they are dropped before outlining. */
std::vector<vec2> withoutRepeats(const std::vector<vec2>& input, size_t stride)
{
    std::vector<vec2> out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i)
        if (i < stride || input[i] != out[out.size() - stride])
            out.push_back(input[i]);
    return out;
}

} // namespace

// input and out must be different vectors, since out is cleared first. If two or fewer points
// remain without repeats, out stays empty. Three points with single joins give six: three along
// the left side and three back along the right.
void KT_View_DataGraph::buildRibbonOutline(const std::vector<vec2>& input, std::vector<vec2>& out, int f, float w,
    float depth)
{
    out.clear();
    const std::vector<vec2> p = withoutRepeats(input, 1);
    const int N = int(p.size());
    if (N <= 2)
        return;
    const float hw = w / 2;
    std::vector<vec2> left, right;
    for (int i = 1; i <= N - 2; ++i) {
        const vec2 d = p[size_t(i - 1)], e = p[size_t(i)], fp = p[size_t(i + 1)];
        Vertex v = vertexAt(d, e, fp);
        const float width = widthAt(v, f, hw, depth, false);
        if (i == 1) {
            left.push_back(d + v.n1 * hw);
            right.push_back(d - v.n1 * hw);
        }
        join(left, d, e, v, width, 1);
        join(right, d, e, v, width, -1);
        if (i == N - 2) {
            left.push_back(fp + v.n2 * width);
            right.push_back(fp - v.n2 * width);
        }
    }
    out = std::move(left);
    out.insert(out.end(), right.rbegin(), right.rend());
}

void KT_View_DataGraph::buildBandOutline(const std::vector<vec2>& input, std::vector<vec2>& out, int f, float w,
    float depth)
{
    out.clear();
    const int N = int(input.size());
    if (N <= 5)
        return;
    // Even indices form one edge and odd ones the other. With N = 7, K is 2: the edges use 0, 2, 4
    // and 1, 3, 5, and the leftover point is ignored.
    const int K = N / 2 - 1;
    const float hw = w / 2;
    std::vector<vec2> first, second;
    auto edge = [&](std::vector<vec2>& list, int offset, float s) {
        for (int i = 1; i <= K - 1; ++i) {
            const vec2 d = input[size_t(2 * i - 2 + offset)], e = input[size_t(2 * i + offset)],
                       fp = input[size_t(2 * i + 2 + offset)];
            if (d == e || e == fp)
                continue;
            Vertex v = vertexAt(d, e, fp);
            const float width = widthAt(v, f, hw, depth, true);
            if (i == 1)
                list.push_back(input[size_t(offset)] + v.n1 * (s * hw));
            join(list, d, e, v, width, s);
            if (i == K - 1)
                list.push_back(input[size_t(2 * K + offset)] + v.n2 * (s * width));
        }
    };
    edge(first, 0, 1);
    edge(second, 1, -1);
    out = std::move(first);
    out.insert(out.end(), second.rbegin(), second.rend());
}

void KT_View_DataGraph::buildRibbons(const unsigned char* block, int curves, int n, float xs, float ys, float w1,
    float h1)
{
    logFrequencyAxis = hasSpectrum = false;
    const float W = lineWidthGraph, D = offsetFunctionDepth * 0.01f;
    int index = 0;
    std::vector<vec2> raw, outline;
    auto sampleAt = [&](int c, int s) {
        float v;
        std::memcpy(&v, block + kCurveHeader + 4 * (size_t(c) * size_t(n) + size_t(s)), sizeof v);
        return v;
    };
    for (int c = 0; c < curves && index < kMaxPoints; ++c) {
        curvePoints[c].clear();
        int32_t style, kind;
        uint64_t declared;
        std::memcpy(&style, block + 352 + 4 * c, 4);
        std::memcpy(&kind, block + 368 + 4 * c, 4);
        std::memcpy(&declared, block + 176 + 8 * c, 8);
        int count = n;
        float step = w1 / float(n - 1);
        if (style == 3) {
            logFrequencyAxis = hasSpectrum = true;
        } else if (style == 0) {
            // A curve may fill fewer than its n slots; the step then stretches it over the full
            // width. With w1 = 200, 101 samples lie 2 apart and 51 lie 4 apart. A declared count
            // above n falls back to n.
            if (declared > uint64_t(std::max(n, 0))) {
                debugPrint("more samples than expected: %d vs %d", int(declared), n);
            } else {
                count = int(declared);
                step = w1 / float(count - 1);
            }
        }
        pathStart[c] = index;
        pointCount[c] = 0;
        outline.clear();
        if (count > 0 && sampleAt(c, 0) != kSeparator) {
            raw.clear();
            for (int i = 0; i < count; ++i)
                raw.push_back({ xs + float(i) * step, ys + h1 - sampleAt(c, i) * h1 });
            if (kind == 4) {
                buildBandOutline(raw, outline, offsetFunction, W, D);
            } else {
                // The comparison is false for NaN as well, so such a y also becomes 5000.
                for (vec2& p : raw)
                    p.y = p.y <= 5000 ? p.y : 5000;
                // renderFilledPaths takes its dots and the area under the curve from curvePoints.
                // A band leaves the list empty and so gets neither.
                curvePoints[c] = raw;
                const float spacing = mBounds.w / float(raw.size());
                buildRibbonOutline(curvePoints[c], outline, offsetFunction, spacing > pointThreshold ? W * 0.25f : W, D);
            }
        }
        // One slot is held back so that the separator still fits when a long outline is cut short.
        const int room = kMaxPoints - 1 - index;
        const int taken = std::clamp(int(outline.size()), 0, std::max(room, 0));
        std::copy_n(outline.begin(), taken, points.begin() + index);
        index += taken;
        pointCount[c] = taken;
        if (index < kMaxPoints)
            points[size_t(index++)] = { kSeparator, kSeparator };
    }
    endCurvePaths(index, 2);
}
