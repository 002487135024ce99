/*
 * Draws three experimental shapes straight from their editable fields. The two line tests map
 * percentage points into the rectangle on each draw and keep nothing between draws. The cell shape
 * does keep state: its grid is seeded at construction, advanced by step and painted cell by cell.
 * Its draw therefore changes the shape as well as showing it, in the order reseed, step, paint.
 * The counter that paces the steps is shared by all cell shapes.
 */
#include "KT_ShapeTest.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_FastRandom.h"
#include "KT_LineOutline.h"
#include "KT_Log.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Draws left before the next generation. A step sets it to 5, five draws count it down to 0, and
// the sixth steps again. Only the shape being drawn at that moment advances.
int sGenerationCounter = 0;

// The ten point records x1, y1 ... x5, y5 of the test shapes, in percent.
int pointProperties(KT_View_Property* table, float* x, float* y)
{
    static constexpr const char* kNames[][2] = { { "x1", "y1" }, { "x2", "y2" }, { "x3", "y3" }, { "x4", "y4" },
        { "x5", "y5" } };
    for (int k = 0; k < 5; ++k) {
        const float initial = float(k) * 25;
        table[2 * k] = KT_Shape::floatProperty(kNames[k][0], &x[k], 0, 100, initial, 1);
        table[2 * k + 1] = KT_Shape::floatProperty(kNames[k][1], &y[k], 0, 100, initial, 1);
    }
    return 10;
}

// In a rectangle at x = 10 and 200 wide, a stored 25 gives 10 + 50 = 60.
vec2 testPoint(const KT_Rect& r, const float* x, const float* y, int k)
{
    return { r.x + x[k] * r.w * 0.01f, r.y + y[k] * r.h * 0.01f };
}

} // namespace

// --- mitre test ---

int KT_MiterTest::getProperties(KT_View_Property* records, int capacity)
{
    KT_View_Property table[11];
    pointProperties(table, x, y);
    table[10] = floatProperty("Line Width", &lineWidth, 1, 100, 10, 1);
    return copyProperties(records, capacity, table, 11);
}

void KT_MiterTest::draw(KT_Context* context, const KT_Rect& r, KT_Colour* colourOverride, KT_Colour*, float, float,
    float opacity)
{
    if (!context)
        return;
    KT_ShapeColours colours(context, opacity);
    if (colours.skip())
        return;
    KT_Colour* colour = colours.take(colourOverride ? colourOverride : mColours[0]);
    if (!colour)
        return;
    if (diagnostics())
        r.print("painting Miter Test");
    context->setColour(colour);
    vec2 points[5];
    for (int k = 0; k < 5; ++k)
        points[k] = testPoint(r, x, y, k);
    KT_OutlineParams style;
    style.capStyle = KT_OutlineParams::kRoundCap;
    style.joinStyle = KT_OutlineParams::kMiter;
    style.miterLimit = 3;
    std::vector<vec2> outline;
    outlinePolyline(style, points, 5, outline, false, lineWidth);
    // The whole outline is printed as soon as one of its points lies within the first 20 pixels
    // both ways, which limits the log to shapes near the origin.
    if (diagnostics() && std::any_of(outline.begin(), outline.end(), [](const vec2& p) { return p.x < 20 && p.y < 20; }))
        for (const vec2& p : outline)
            debugPrint("%f %f", double(p.x), double(p.y));
    context->fillPath(outline);
    // The stroke's own contour, one pixel wide, in orange.
    context->setColourRGBA(1, 0.5f, 0, 1);
    std::vector<vec2> contour;
    // The outline is itself traced as a closed line of width 1. With fewer than two points there
    // is nothing to trace and the contour stays empty.
    if (outline.size() >= 2)
        outlinePolyline(style, outline.data(), int(outline.size()), contour, true, 1);
    context->fillPath(contour);
}

// --- ring test ---

int KT_RingTest::getProperties(KT_View_Property* records, int capacity)
{
    KT_View_Property table[12];
    pointProperties(table, x, y);
    table[10] = floatProperty("Line Width", &lineWidth, 1, 100, 1.4f, 0.1f);
    table[11] = floatProperty("Radius", &radius, 1, 100, 1, 0.1f);
    return copyProperties(records, capacity, table, 12);
}

void KT_RingTest::draw(KT_Context* context, const KT_Rect& r, KT_Colour* colourOverride, KT_Colour*, float, float,
    float opacity)
{
    if (!context)
        return;
    KT_ShapeColours colours(context, opacity);
    if (colours.skip())
        return;
    KT_Colour* colour = colours.take(colourOverride ? colourOverride : mColours[0]);
    if (!colour)
        return;
    if (diagnostics())
        r.print("painting Ring Test");
    context->setColour(colour);
    // Only the third point, index 2, places the circle; the other four are editable but do not
    // affect the drawing. Radius and line width are passed on unscaled, not as percentages of the
    // rectangle.
    context->strokeCircle(testPoint(r, x, y, 2), radius, lineWidth);
}

// --- cell shape ---

KT_CellShape::KT_CellShape(KT_IViewServices* viewMan, int pathIndex)
    : KT_Shape(viewMan, pathIndex)
    , mGrid(size_t(kSize * kSize))
{
    // Gives step and cell a filled grid even before the first draw. That draw seeds again, because
    // restart begins at 1 and its reference at 0.
    seed();
}

void KT_CellShape::resetGenerationCounter()
{
    // At 0 the next draw of a cell shape makes a generation at once.
    sGenerationCounter = 0;
}

int KT_CellShape::getProperties(KT_View_Property* records, int capacity)
{
    // radius2's default is its initial value, so 20 survives a write and a read.
    const KT_View_Property table[] = {
        floatProperty("radius1", &radius1, 1, 50, 10, 1),
        floatProperty("radius2", &radius2, 1, 50, 20, 1),
        floatProperty("weight1", &weight1, 1, 50, 1, 1),
        floatProperty("weight2", &weight2, 1, 50, 1, 1),
        floatProperty("offset", &offset, -10, 10, 0, 0.1f),
        floatProperty("restart", &restart, -10, 10, 0, 0.1f),
    };
    return copyProperties(records, capacity, table, int(std::size(table)));
}

void KT_CellShape::seed()
{
    for (float& v : mGrid)
        v = KT_FastRandom::next();
}

void KT_CellShape::step()
{
    const std::vector<float> previous = mGrid;
    // Setup values are not limited: the neighbourhood is (at most the whole grid).
    const double reach = std::trunc(double(radius1) + double(radius2));
    // A NaN or infinite sum gives no neighbourhood, as converting it to int would be undefined.
    // Half the grid is the limit because offsets from -128 to 127 reach each row and column once;
    // a larger reach would count cells twice after wrapping.
    const int E = std::isfinite(reach) ? int(std::clamp(reach, 0.0, double(kSize / 2))) : 0;
    const double activator = std::trunc(double(radius1) * double(radius1));
    struct Offset {
        int k, l;
        float weight;
    };
    std::vector<Offset> neighbourhood;
    // With the default radii E is 30, giving about 2,800 offsets for each of the 65,536 cells, so
    // the cost grows with the square of the radii. Offset (10, 0) has squared distance 100 and
    // adds weight1; (10, 1) has 101 and subtracts weight2.
    for (int k = -E; k < E; ++k)
        for (int l = -E; l < E; ++l)
            if (k * k + l * l <= E * E)
                neighbourhood.push_back({ k, l, double(k * k + l * l) <= activator ? weight1 : -weight2 });

    std::vector<float> sums(mGrid.size());
    double total = 0;
    for (int i = 0; i < kSize; ++i)
        for (int j = 0; j < kSize; ++j) {
            float s = 0;
            for (const Offset& o : neighbourhood)
                s += o.weight * previous[size_t(((i + o.l) & (kSize - 1)) * kSize + ((j + o.k) & (kSize - 1)))];
            sums[size_t(i * kSize + j)] = s;
            total += double(s);
        }
    // Cells are compared with the average sum of the grid, so offset shifts the balance: a higher
    // one lets fewer cells grow. With offset 0 a grid that is 0 everywhere stays so until it is
    // seeded again.
    const double threshold = double(offset) + total / double(kSize * kSize);
    for (size_t n = 0; n < mGrid.size(); ++n) {
        // A full step up or down followed by the limits leaves each cell at exactly 0 or 1 once
        // the grid lies within that range. The NaN test is needed because clamp would pass a NaN
        // on.
        const float v = previous[n] + (double(sums[n]) > threshold ? 1.0f : -1.0f);
        mGrid[n] = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    }
}

void KT_CellShape::draw(KT_Context* context, const KT_Rect& r, KT_Colour*, KT_Colour*, float, float, float)
{
    // restart works as a trigger: a value other than the reference seeds once and is then put back
    // to 0. This comes before the step so that a due generation starts from the new grid.
    if (restart != mRestartReference) {
        seed();
        restart = mRestartReference;
    }
    if (sGenerationCounter-- <= 0) {
        step();
        sGenerationCounter = 5;
    }
    // Tested only here, so a draw without a context still seeds, counts and steps.
    if (!context)
        return;
    const float cw = r.w / kSize, ch = r.h / kSize;
    for (int i = 0; i < kSize; ++i)
        for (int j = 0; j < kSize; ++j) {
            const float v = cell(i, j);
            context->setColourRGBA(v, v, v, 1);
            context->fillRect({ r.x + float(j) * cw, r.y + float(i) * ch, cw, ch });
        }
}
