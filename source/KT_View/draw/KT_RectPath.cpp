/*
 * Computes closed outlines directly from a rectangle's corners. The last point does not repeat the
 * first, so the consumer has to join them. The plain and cut-corner builders append to a vector
 * and leave earlier points in place, while the rounded one writes from index 0 of the caller's
 * buffer. The cut-corner outline gets its points by intersecting lines, and where the cuts land
 * decides how many points it has.
 */
#include "KT_RectPath.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void makeRectPath(std::vector<vec2>& points, const KT_Rect& r)
{
    points.push_back({ r.x, r.y + r.h });
    points.push_back({ r.x + r.w, r.y + r.h });
    points.push_back({ r.x + r.w, r.y });
    points.push_back({ r.x, r.y });
}

namespace {

// Where the line through a with direction da meets the line through b with direction db, solved along
// the first line. Parallel lines give the midpoint of a and aEnd when they coincide, else the origin.
vec2 rayIntersect(vec2 a, vec2 da, vec2 aEnd, vec2 b, vec2 db)
{
    const double denominator = double(da.x) * db.y - double(da.y) * db.x;
    const vec2 ab = b - a;
    if (std::fabs(denominator) < 1e-5) {
        debugPrint("KT_ShapeHexaRect !vec2RayIntersect");
        const double c1 = double(ab.x) * da.y - double(ab.y) * da.x;
        const double c2 = double(ab.x) * db.y - double(ab.y) * db.x;
        if (std::fabs(c1) < 1e-5 && std::fabs(c2) < 1e-5)
            return (a + aEnd) * 0.5f;
        return { 0, 0 };
    }
    const double t = (double(ab.x) * db.y - double(ab.y) * db.x) / denominator;
    return { float(a.x + da.x * t), float(a.y + da.y * t) };
}

} // namespace

int makeHexaRectPath(std::vector<vec2>& points, const KT_Rect& r, float p)
{
    if (!(p > 0))
        return 0;
    const float x1 = r.x + 1, y1 = r.y + 1;
    const float xr = r.x + r.w - 1, yb = r.y + r.h - 1;
    // For a 102 x 42 rectangle at 0, 0 and p = 20, e is 20 and a is (21, 1). The cut drops 20 to
    // the centre line while moving about 11.5 left, so tip.x is about 9.5 and six points result.
    // With p = 10, tip.x is about -0.5, left of x1 = 1, and eight result.
    const float e = float(double(r.w - 2) * (double(p) * 0.01));
    const vec2 a { x1 + e, y1 }, b { xr - e, y1 };
    const vec2 a2 { x1 + e, yb }, b2 { xr - e, yb };

    const vec2 cut { -0.49999982f, 0.8660255f };
    const vec2 centre { x1 + (r.w - 2) * 0.5f, y1 + (r.h - 2) * 0.5f };
    const vec2 tip = rayIntersect(a, cut, a + cut, centre, { -1, 0 });
    const vec2 tip2 { x1 + xr - tip.x, tip.y };

    if (tip.x >= x1 && tip.x <= xr && tip.y >= y1 && tip.y <= yb) {
        for (vec2 q : { a, tip, a2, b2, tip2, b })
            points.push_back(q);
        return 6;
    }
    const vec2 side { 0, r.h - 2 };
    const vec2 left { x1, y1 }, right { xr, y1 };
    // The cuts pass the sides before they meet, so each one ends where it crosses the vertical
    // side line.
    const vec2 l1 = rayIntersect(tip, a - tip, a, left, side);
    const vec2 l2 = rayIntersect(tip, a2 - tip, a2, left, side);
    const vec2 r1 = rayIntersect(tip2, b - tip2, b, right, side);
    const vec2 r2 = rayIntersect(tip2, b2 - tip2, b2, right, side);
    for (vec2 q : { l1, l2, a2, b2, r2, r1, b, a })
        points.push_back(q);
    return 8;
}

int makeRoundRectPath(vec2* points, const KT_Rect& r, float radius)
{
    if (!(radius >= 2)) {
        points[0] = { r.x, r.y };
        points[1] = { r.x, r.y + r.h };
        points[2] = { r.x + r.w, r.y + r.h };
        points[3] = { r.x + r.w, r.y };
        return 4;
    }
    // Limiting the radius before the conversion keeps a huge value from overflowing int, and the
    // cap of 63 keeps 4n within 252.
    const int n = std::clamp(int(std::min(radius, 64.0f)), 2, 63);
    // Dividing by n - 1 puts k = 0 and k = n - 1 exactly on the two ends of the quarter circle.
    const float step = float(std::numbers::pi / 2) / float(n - 1);
    for (int k = 0; k < n; ++k) {
        const float a = float(k) * step;
        const float s = std::sin(a) * radius;
        const float c = std::cos(a) * radius;
        points[k] = { r.x + radius - c, r.y + radius - s };
        points[n + k] = { r.x + r.w - radius + s, r.y + radius - c };
        points[2 * n + k] = { r.x + r.w - radius + c, r.y + r.h - radius + s };
        points[3 * n + k] = { r.x + radius - s, r.y + r.h - radius + c };
    }
    return 4 * n;
}
