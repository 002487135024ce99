/*
 * Fills polygons by recording, for each bitmap row, how coverage changes from pixel to pixel, then
 * summing those changes from left to right while painting. scanConvert queues the edges of the
 * sub-paths, sorts them by x, has rasteriseEdge break them into cells, and hands each non-empty
 * row to paintRow, which paints runs of equal coverage. The bitmap, clip and shading fields must
 * be set before the call. The edge list and cell rows are members that get emptied but keep their
 * memory, and painting relies on a row holding just the current fill's cells.
 */
#include "KT_ScanConverter.h"

#include "KT_Context.h"
#include "KT_DrawMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using KT_Draw::div255;
using KT_Draw::truncClamp;

KT_SoftwareRenderer::KT_SoftwareRenderer()
{
    outline.capStyle = KT_OutlineParams::kButt;
    outline.joinStyle = KT_OutlineParams::kMiter;
    outline.miterLimit = 3.0f;
}

void KT_ScanConverter::addEdge(const vec2* points, int a, int b)
{
    const vec2& pa = points[a];
    const vec2& pb = points[b];
    // A horizontal edge spans no height, so it changes no coverage.
    if (pa.y == pb.y)
        return;
    if (pa.y < clipTop && pb.y < clipTop)
        return;
    if (pa.y >= clipBottom && pb.y >= clipBottom)
        return;
    // A delta acts on pixels from its x rightwards, so an edge wholly right of the clip has no
    // visible effect.
    if (pa.x >= clipRight && pb.x >= clipRight)
        return;
    // Edges left of the clip stay: they carry winding into the visible pixels.
    edges.push_back({ pa.x + pb.x, static_cast<int16_t>(a), static_cast<int16_t>(b) });
}

// Adds a change of coverage that holds from pixel X to the end of the row. A row in use starts
// with a sentinel cell at clipLeft, so paintRow begins with the winding of everything further
// left.
void KT_ScanConverter::addCell(int X, int Y, float v)
{
    if (v == 0.0f || X >= clipRight || Y < clipTop || Y >= clipBottom)
        return;
    std::vector<Cell>& row = rows[static_cast<size_t>(Y - clipTop)];
    if (row.empty())
        row.push_back({ clipLeft, 0.0f });
    if (X <= clipLeft) {
        row.front().delta += v; // everything left of the clip accumulates in the sentinel
        return;
    }
    const size_t n = row.size();
    // Successive pieces of an edge write to X and X + 1, so the last two cells are the likely
    // matches. Other duplicates may stay in the row, because paintRow adds up cells of equal x
    // before it paints.
    if (n > 2) {
        if (row[n - 1].x == X) {
            row[n - 1].delta += v;
            return;
        }
        if (row[n - 2].x == X) {
            row[n - 2].delta += v;
            return;
        }
    }
    row.push_back({ X, v });
}

// The piece must lie within one pixel column and one row. The area to its right inside the pixel
// goes to X and the rest to X + 1, so the two sum to the full signed height. From (3.2, 5) to
// (3.6, 6), m is 3.4, pixel 3 gets 0.6 and pixel 4 gets 0.4.
void KT_ScanConverter::addPiece(int X, int Y, double x1, double y1, double x2, double y2, float sign)
{
    const double dy = std::fabs(y2 - y1);
    const double m = (x1 + x2) * 0.5;
    const float inPixel = static_cast<float>(sign * dy * (X + 1 - m));
    addCell(X, Y, inPixel);
    addCell(X + 1, Y, static_cast<float>(sign * dy) - inPixel);
}

void KT_ScanConverter::addLeftSpan(double y0, double y1, float sign)
{
    const double lo = std::min(y0, y1);
    const double hi = std::max(y0, y1);
    for (int Y = static_cast<int>(std::floor(lo)); Y < hi; ++Y) {
        const double h = std::min<double>(Y + 1, hi) - std::max<double>(Y, lo);
        if (h > 0.0)
            addCell(clipLeft, Y, static_cast<float>(sign * h));
    }
}

void KT_ScanConverter::rasteriseEdge(vec2 pa, vec2 pb)
{
    double ax = pa.x, ay = pa.y, bx = pb.x, by = pb.y;
    if (std::fabs(ax - bx) < 0.01)
        ax = bx = (ax + bx) * 0.5;
    // Downward edges count +1 and upward ones -1. The later swap of left and right ends does not
    // touch this sign.
    float sign = 1.0f;
    if (by < ay) {
        std::swap(ax, bx);
        std::swap(ay, by);
        sign = -1.0f;
    }
    if (!(by > ay))
        return;
    double k = (bx - ax) / (by - ay);
    // Nearly vertical edges become exactly vertical, which sends them down the short branch below
    // and avoids a very steep dydx.
    if (std::fabs(k) < 0.001) {
        ax = bx = (ax + bx) * 0.5;
        k = 0.0;
    }
    const double top = clipTop;
    const double bottom = clipBottom;
    if (ay < top) {
        ax += (top - ay) * k;
        ay = top;
    }
    if (by > bottom) {
        bx -= (by - bottom) * k;
        by = bottom;
    }
    if (std::floor(ay) >= std::ceil(by))
        return;

    if (k == 0.0) {
        if (ax >= clipRight)
            return;
        int X = clipLeft; // left of the clip: all of it goes to the sentinel
        float f = 1.0f;
        if (ax >= clipLeft) {
            X = static_cast<int>(ax);
            // f is the share of the pixel to the right of the edge. With ax = 5.25, X is 5 and f
            // is 0.75, so pixel 5 gets 0.75 of the height and pixel 6 the remaining 0.25.
            f = X < ax ? static_cast<float>(1.0 - (ax - X)) : 1.0f;
        }
        const int yEnd = static_cast<int>(std::ceil(by));
        for (int Y = static_cast<int>(std::floor(ay)); Y < yEnd; ++Y) {
            const float h = static_cast<float>(std::min<double>(Y + 1, by) - std::max<double>(Y, ay));
            addCell(X, Y, sign * f * h);
            addCell(X + 1, Y, sign * (1.0f - f) * h);
        }
        return;
    }

    // Walk from the left end to the right end, split at every column and row boundary.
    double px = ax, py = ay, qx = bx, qy = by;
    if (px > qx) {
        std::swap(px, qx);
        std::swap(py, qy);
    }
    const int dirY = qy > py ? 1 : -1;
    const double dydx = (qy - py) / (qx - px);
    double x = px, y = py;
    // Left of the clip only the height covered in each row matters, so that part goes to the
    // sentinels and the walk resumes on the clip's left border.
    if (x < clipLeft) {
        const double xe = std::min<double>(qx, clipLeft);
        const double ye = xe >= qx ? qy : py + (xe - px) * dydx;
        addLeftSpan(y, ye, sign);
        if (xe >= qx)
            return;
        x = xe;
        y = ye;
    }
    if (x >= clipRight)
        return;
    int X = static_cast<int>(std::floor(x));
    // A start exactly on a row boundary belongs to the row the walk is about to enter: y = 7 gives
    // row 7 going down and row 6 going up.
    int Y = dirY > 0 ? static_cast<int>(std::floor(y)) : static_cast<int>(std::ceil(y)) - 1;
    for (;;) {
        if (X >= clipRight || Y < clipTop || Y >= clipBottom)
            break;
        const double xb = X + 1;
        const double yb = dirY > 0 ? Y + 1 : Y;
        const bool endHere = qx <= xb;
        const double cx = endHere ? qx : xb;
        // Computed from the start point, not from the previous piece, so rounding errors do not
        // add up along the edge.
        const double cy = endHere ? qy : py + (xb - px) * dydx;
        const bool rowFirst = dirY > 0 ? cy > yb : cy < yb;
        double x2 = cx, y2 = cy;
        if (rowFirst) {
            y2 = yb;
            // Rounding could place the crossing outside the current piece; the clamp keeps x from
            // running backwards.
            x2 = std::clamp(px + (yb - py) / dydx, x, cx);
        }
        addPiece(X, Y, x, y, x2, y2, sign);
        if (rowFirst) {
            Y += dirY;
        } else if (endHere) {
            break;
        } else {
            ++X;
            // The edge passes exactly through a pixel corner, so column and row change together.
            if (cy == yb)
                Y += dirY;
        }
        x = x2;
        y = y2;
    }
}

void KT_ScanConverter::scanConvert(const vec2* P, int n)
{
    if (n < 3 || !bitmap || clipRight <= clipLeft || clipBottom <= clipTop)
        return;
    const size_t rowCount = static_cast<size_t>(clipBottom - clipTop + 1);
    if (rows.size() < rowCount)
        rows.resize(rowCount);

    int i = 0;
    while (i < n && isBreakMarker(P[i]))
        ++i;
    if (n - i < 3)
        return;
    float left = P[i].x, right = P[i].x, topY = P[i].y, bottomY = P[i].y;
    int start = i;
    int previous = i;
    // Running on to i == n lets the same branch close the last sub-path.
    for (++i; i <= n; ++i) {
        if (i == n || isBreakMarker(P[i])) {
            addEdge(P, previous, start);
            // A new sub-path needs at least two points after the marker. With n = 10 and a marker
            // at index 8, point 9 is ignored and the list ends.
            if (i < n && i + 2 < n) {
                start = previous = ++i;
                left = std::min(left, P[i].x);
                right = std::max(right, P[i].x);
                topY = std::min(topY, P[i].y);
                bottomY = std::max(bottomY, P[i].y);
                continue;
            }
            break;
        }
        left = std::min(left, P[i].x);
        right = std::max(right, P[i].x);
        topY = std::min(topY, P[i].y);
        bottomY = std::max(bottomY, P[i].y);
        addEdge(P, previous, i);
        previous = i;
    }
    bounds = { left, topY, right - left, bottomY - topY };

    // Going from left to right makes cells arrive almost in order of x, which addCell's merging
    // and paintRow's insertion sort depend on for speed.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.key < b.key; });
    for (const Edge& e : edges)
        rasteriseEdge(P[e.from], P[e.to]);
    edges.clear();

    // The limits reach one row beyond the clip on each side, so bounds wholly above or below it
    // leave yMax < yMin and nothing is painted.
    const int yMin = std::max(clipTop, truncClamp(bounds.y, clipTop - 1, clipBottom));
    const int yMax = std::min(clipBottom - 1, truncClamp(static_cast<double>(bounds.y) + bounds.h, clipTop - 1, clipBottom));
    if (yMax < yMin)
        return;

    // Gradient from the top of the bounds (t = 0) to their bottom (t = 1), one colour per row.
    gradientDevice[0] = { bounds.x, bounds.y };
    gradientDevice[1] = { bounds.x, bounds.y + bounds.h };
    double t = 0.0, tStep = 0.0;
    if (shading == kGradient && yMax > yMin) {
        const double gx = gradientDevice[1].x - gradientDevice[0].x;
        const double gy = gradientDevice[1].y - gradientDevice[0].y;
        const double g2 = gx * gx + gy * gy;
        if (g2 > 0.0) {
            // The axis is vertical, so this reduces to (yMin - top) / height. Bounds from y = 10
            // with height 20 and a first visible row of 15 give t = 0.25 and a step of 0.05 per
            // row.
            t = ((0.0 - gradientDevice[0].x) * gx + (yMin - gradientDevice[0].y) * gy) / g2;
            tStep = gy / g2;
        }
    }
    uint8_t packed[4] = {};
    auto pack = [&packed](const KT_Colour& c) {
        packed[0] = static_cast<uint8_t>(truncClamp(c.red * 255.0f, 0, 255));
        packed[1] = static_cast<uint8_t>(truncClamp(c.green * 255.0f, 0, 255));
        packed[2] = static_cast<uint8_t>(truncClamp(c.blue * 255.0f, 0, 255));
        packed[3] = static_cast<uint8_t>(truncClamp(c.alpha * 255.0f, 0, 255));
    };
    if (colour && shading != kGradient)
        pack(*colour);
    // t advances in the loop header, so rows skipped as empty still move the gradient on.
    for (int Y = yMin; Y <= yMax; ++Y, t += tStep) {
        std::vector<Cell>& cells = rows[static_cast<size_t>(Y - clipTop)];
        if (cells.empty())
            continue;
        if (shading == kGradient && colour) {
            mRowColour.setFromColourAt(*colour, static_cast<float>(t), 1.0f);
            pack(mRowColour);
        }
        paintRow(Y, cells, packed);
        cells.clear();
    }
}

// Sums the deltas and paints from each cell to the next. A shape covering x from 2.5 to 6 over a
// full row leaves +0.5 at 2, +0.5 at 3 and -1 at 6, or the same with signs reversed: pixel 2 is
// painted at 0.5, pixels 3 to 5 at 1, and nothing from 6 on.
void KT_ScanConverter::paintRow(int Y, std::vector<Cell>& cells, const uint8_t* packed)
{
    // Nearly sorted already (edges go left to right): insertion sort.
    for (size_t i = 1; i < cells.size(); ++i) {
        const Cell c = cells[i];
        size_t j = i;
        while (j > 0 && cells[j - 1].x > c.x) {
            cells[j] = cells[j - 1];
            --j;
        }
        cells[j] = c;
    }
    // Below this point only the clip limits the row and x, so the clip must lie within the bitmap.
    uint8_t* row = reinterpret_cast<uint8_t*>(bitmap) + static_cast<size_t>(Y) * static_cast<size_t>(rowBytes);
    float c = 0.0f;
    const size_t n = cells.size();
    for (size_t i = 0; i < n; ++i) {
        c += cells[i].delta;
        const int x0 = std::max(cells[i].x, clipLeft);
        const int x1 = i + 1 < n ? std::min(cells[i + 1].x, clipRight) : clipRight;
        // Taking the absolute value and capping it at 1 gives the non-zero rule: a sum of 2 or -2,
        // where sub-paths of equal direction overlap, paints like 1. The small threshold skips
        // float residue left after a shape has closed.
        const float coverage = std::fabs(c);
        if (x1 <= x0 || !(coverage > 0.00001f))
            continue;
        if (shading == kColourSource && colourSource)
            paintSourceRun(row, Y, x0, x1, std::min(1.0f, coverage));
        else
            paintRun(row, x0, x1, std::min(1.0f, coverage), packed);
    }
}

void KT_ScanConverter::paintRun(uint8_t* row, int x0, int x1, float coverage, const uint8_t* packed)
{
    paintedPixels += x1 - x0;
    uint8_t* p = row + static_cast<size_t>(x0) * 4;
    const int count = x1 - x0;
    // An opaque, fully covered run replaces the pixels outright, so whole words can be written.
    // memcpy keeps the byte order of packed.
    if (packed[3] == 255 && count > 4 && coverage > 0.999f) {
        uint32_t word;
        std::memcpy(&word, packed, 4);
        uint32_t* w = reinterpret_cast<uint32_t*>(p);
        std::fill(w, w + count, word);
        return;
    }
    // Coverage scales alpha: 0.5 of alpha 128 gives w = 64 and leaves 191 parts of the old pixel.
    // Multiplying the colour by w keeps the bitmap premultiplied.
    const uint32_t w = static_cast<uint32_t>(std::min(255, static_cast<int>(coverage * packed[3])));
    const uint32_t rest = 255 - w;
    // The source part is the same for the whole run.
    const uint32_t s0 = div255(packed[0] * w), s1 = div255(packed[1] * w), s2 = div255(packed[2] * w),
                   s3 = div255(255 * w);
    for (int i = 0; i < count; ++i, p += 4) {
        p[0] = static_cast<uint8_t>(s0 + div255(p[0] * rest));
        p[1] = static_cast<uint8_t>(s1 + div255(p[1] * rest));
        p[2] = static_cast<uint8_t>(s2 + div255(p[2] * rest));
        p[3] = static_cast<uint8_t>(s3 + div255(p[3] * rest));
    }
}

void KT_ScanConverter::paintSourceRun(uint8_t* row, int Y, int x0, int x1, float coverage)
{
    paintedPixels += x1 - x0;
    uint8_t* p = row + static_cast<size_t>(x0) * 4;
    for (int X = x0; X < x1; ++X, p += 4) {
        // colourAt receives this colour to work on, so it is reset for each pixel and does not
        // start from the previous pixel's result.
        mSourceColour.setRGBAf(colour->red, colour->green, colour->blue, colour->alpha);
        const vec2 position { static_cast<float>(X) + sourceOffset.x, static_cast<float>(Y) + sourceOffset.y };
        colourSource->colourAt(&position, &mSourceColour);
        // The fixed 255 in the last place lets the loop below blend alpha with the same formula as
        // the colours.
        const uint32_t S[4] = { static_cast<uint32_t>(truncClamp(mSourceColour.red * 255.0f, 0, 255)),
            static_cast<uint32_t>(truncClamp(mSourceColour.green * 255.0f, 0, 255)),
            static_cast<uint32_t>(truncClamp(mSourceColour.blue * 255.0f, 0, 255)), 255u };
        const int A = truncClamp(mSourceColour.alpha * 255.0f, 0, 255);
        const uint32_t w = static_cast<uint32_t>(std::min(255, static_cast<int>(static_cast<float>(A) * coverage)));
        for (int ch = 0; ch < 4; ++ch)
            p[ch] = static_cast<uint8_t>((p[ch] * (255 - w) + w * S[ch] + 127) >> 8);
    }
}
