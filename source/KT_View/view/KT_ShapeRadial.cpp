/*
 * Draws four shapes from stored numbers and a rectangle: an arc whose angles, radii and colour
 * follow the value, a ring of tick marks, a turning triangle, and a polygon with rounded corners
 * and bowed edges. Stored numbers can come from setup text without a range check, so counts pass
 * through countOf before they size a loop. Sizes are fractions or percentages of the rectangle,
 * and helpers turn them into points or arc segments that the context fills. Angles of the arc and
 * the ticks start at the top; the star's start at the right.
 */
#include "KT_ShapeRadial.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_IViewServices.h"
#include "KT_Log.h"
#include "KT_NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

// The point at angle degrees (0 up, clockwise) and distance r from c.
vec2 polar(const vec2& c, float degrees, float r)
{
    const float a = radians(degrees);
    return { c.x + r * std::sin(a), c.y - r * std::cos(a) };
}

// A setup value used as a count: truncated, within [low, high]; not a number gives low.
int countOf(float v, int low, int high)
{
    // The negated test also catches a value that is not a number, and both limits are checked
    // before the conversion, which is undefined for a float outside int. Within -1 to 100, 5.9
    // gives 5 and 250 gives 100.
    if (!(v >= float(low)))
        return low;
    return v >= float(high) ? high : int(v);
}

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace

// --- circ ---

KT_ShapeCirc::KT_ShapeCirc(KT_IViewServices* viewMan, int pathIndex)
    : KT_Shape(viewMan, pathIndex)
{
    setDefaultName("Circ");
    for (int k = 0; k < 4 && viewMan; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "defaultCirc%d", k + 1);
        mColours[k] = viewMan->findColour(name);
    }
}

int KT_ShapeCirc::getProperties(KT_View_Property* records, int capacity)
{
    // Each record points at a member, so the table itself can be a local. A kInt record needs an
    // int32_t behind it, because adjustParameter writes through that type.
    const KT_View_Property table[] = {
        floatProperty("Rotate Min", &rotateMin, -360, 360, -135, 1),
        floatProperty("Angle Min", &angleMin, -360, 360, 1, 1),
        floatProperty("Inner Min", &innerMin, 0, 1, 0.4f, 0.01f),
        floatProperty("Outer Min", &outerMin, 0, 1, 0.45f, 0.01f),
        floatProperty("Rotate Max", &rotateMax, -360, 360, -135, 1),
        floatProperty("Angle Max", &angleMax, -360, 360, 270, 1),
        floatProperty("Inner Max", &innerMax, 0, 1, 0.4f, 0.01f),
        floatProperty("Outer Max", &outerMax, 0, 1, 0.45f, 0.01f),
        floatProperty("OptionSize", &optionSize, 0, 100, 50, 1),
        KT_View_Property::make("Shape Option", KT_View_Property::kInt, &shapeOption, 0, 4, 0),
    };
    return copyProperties(records, capacity, table, int(std::size(table)));
}

void KT_ShapeCirc::getColourName(int i, char* buffer, int size)
{
    if (!buffer || size <= 0 || i < 0 || i >= 4)
        return;
    static constexpr const char* kArc[] = { "Start", "Mid", "End", "Pip" };
    static constexpr const char* kValueArc[] = { "Outer", "Inner", "none", "none" };
    if (shapeOption == 0)
        std::snprintf(buffer, size_t(size), "%s", kArc[i]);
    else if (shapeOption == 1)
        std::snprintf(buffer, size_t(size), "%s", kValueArc[i]);
    else
        KT_Shape::getColourName(i, buffer, size);
}

void KT_ShapeCirc::writeSetup(std::FILE* file)
{
    if (!file)
        return;
    KT_Shape::writeSetup(file);
    // The position in these arrays is the id in the setup line. setProperty lists the members in
    // the same order; changing one without the other would load values into the wrong members.
    const float angles[] = { rotateMin, angleMin, rotateMax, angleMax };
    const float radii[] = { innerMin, outerMin, innerMax, outerMax };
    for (int i = 0; i < 4; ++i)
        std::fprintf(file, "\nGR_PROPERTY graphic='%s' name='angles' id='%d' value='%s'", getName(), i,
            KT_STD::DecimalText(angles[i], 2).c_str());
    for (int i = 0; i < 4; ++i)
        std::fprintf(file, "\nGR_PROPERTY graphic='%s' name='radius' id='%d' value='%s'", getName(), i,
            KT_STD::DecimalText(radii[i], 2).c_str());
}

void KT_ShapeCirc::setProperty(const char* name, int id, const char* value)
{
    KT_Shape::setProperty(name, id, value);
    if (!name || !value || id < 0 || id > 3)
        return;
    float* angles[] = { &rotateMin, &angleMin, &rotateMax, &angleMax };
    float* radii[] = { &innerMin, &outerMin, &innerMax, &outerMax };
    float* target = std::strcmp(name, "angles") == 0 ? angles[id] : std::strcmp(name, "radius") == 0 ? radii[id] : nullptr;
    if (!target)
        return;
    KT_STD::scanDecimal(value, *target);
}

void KT_ShapeCirc::draw(KT_Context* context, const KT_Rect& r, KT_Colour*, KT_Colour*, float v, float, float opacity)
{
    if (!context)
        return;
    if (shapeOption == 1) {
        drawValueArc(context, r, v);
        return;
    }
    if (opacity == 0)
        return;
    const vec2 c { r.x + 0.5f * r.w, r.y + 0.5f * r.h };
    // The radii are fractions of the full shorter side, so 0.5 reaches the edge: with a side of
    // 100, 0.45 is a radius of 45.
    const float s = std::min(r.w, r.h);
    const float inner = s * lerp(innerMin, innerMax, v);
    const float outer = s * lerp(outerMin, outerMax, v);

    // Slots 0, 1 and 2 form two blends that meet at v 0.5: v 0.25 is halfway from 0 to 1, v 0.75
    // halfway from 1 to 2. The swap leaves a lone colour in a, so the plain-colour branch needs no
    // second case.
    KT_Colour* a = v < 0.5f ? mColours[0] : mColours[1];
    KT_Colour* b = v < 0.5f ? mColours[1] : mColours[2];
    const float t = v < 0.5f ? 2 * v : 2 * (v - 0.5f);
    if (!a)
        std::swap(a, b);
    if (a && b)
        context->setColourRGBA(lerp(a->red, b->red, t), lerp(a->green, b->green, t), lerp(a->blue, b->blue, t),
            lerp(a->alpha * opacity, b->alpha * opacity, t));
    else if (a)
        context->setColourRGBA(a->red, a->green, a->blue, a->alpha * opacity);
    else
        context->setColourRGBA(0, 0, 0, 1);

    // The sweep is added to the turned start: from -135 with a sweep of 270 the end is 135. A
    // negative sweep puts end below start, so fillArc gets them sorted, while the pip uses end
    // itself and stays at the moving end.
    const float start = lerp(rotateMin, rotateMax, v);
    const float end = start + lerp(angleMin, angleMax, v);
    context->fillArc(c, inner, outer, std::min(start, end), std::max(start, end));
    if (KT_Colour* pip = mColours[3]) {
        context->setColourRGBA(pip->red, pip->green, pip->blue, pip->alpha * opacity);
        context->drawLine(polar(c, end, inner), polar(c, end, outer), 1);
    }
}

void KT_ShapeCirc::drawValueArc(KT_Context* context, const KT_Rect& r, float v)
{
    const vec2 c { r.x + r.w / 2, r.y + r.h / 2 };
    const float s = std::min(r.w, r.h);
    // Both bands share the middle radius m. With a side of 100, Inner Min 0.4 and Outer Min 0.45
    // the radii are 40 and 45, m is 42.5 and the band 5; an OptionSize of 50 makes the second band
    // 2.5 wide, drawn over the first.
    const float rIn = innerMin * s, rOut = outerMin * s;
    const float m = (rIn + rOut) / 2;
    const float band = std::fabs(rOut - rIn);
    // Rotate Min is where the travel starts, Angle Min where it ends.
    const float a = lerp(rotateMin, angleMin, v);
    if (mColours[0]) {
        context->setColourAt(mColours[0], v, 1);
        drawArcBand(context, c, rotateMin, a, m, band);
    }
    if (mColours[1]) {
        context->setColourAt(mColours[1], v, 1);
        drawArcBand(context, c, rotateMin, a, m, band * optionSize * 0.01f);
    }
}

// Builds one closed outline: the outer edge from start to end, a half circle around the band's
// end, the inner edge back, and a half circle around its start. The caps turn the same way as the
// sweep, which makes them bulge outwards in either direction.
void drawArcBand(KT_Context* context, const vec2& c, float start, float end, float m, float t)
{
    const float sweep = end - start;
    const float cap = sweep >= 0 ? 180.0f : -180.0f;
    KT_SegmentArray path;
    const vec2 first = polar(c, start, m + t / 2);
    // Each arc starts where the previous one really ended, so rounding opens no gap; the last
    // point is then set to the first to close the outline.
    auto from = [&]() { return path.empty() ? first : path.back().p3; };
    appendArcSegments(path, c, first, sweep);
    appendArcSegments(path, polar(c, end, m), from(), cap);
    appendArcSegments(path, c, from(), -sweep);
    appendArcSegments(path, polar(c, start, m), from(), cap);
    if (path.empty())
        return;
    path.back().p3 = first;
    context->fillCurrentPath(path);
}

// --- tick ring ---

KT_ShapeTickRing::KT_ShapeTickRing(KT_IViewServices* viewMan, int pathIndex)
    : KT_Shape(viewMan, pathIndex)
{
    setDefaultName("Tick Ring");
}

int KT_ShapeTickRing::getProperties(KT_View_Property* records, int capacity)
{
    // Defaults equal the initial values, so values at their default survive a write and a read.
    const KT_View_Property table[] = {
        floatProperty("minAngle", &minAngle, -360, 360, -150, 1),
        floatProperty("maxAngle", &maxAngle, -360, 360, 150, 1),
        floatProperty("numTicks", &numTicks, 2, 100, 5, 1),
        floatProperty("numDivs", &numDivs, 0, 10, 0, 1),
        floatProperty("innerRadius", &innerRadius, 0, 100, 50, 1),
        floatProperty("outerRadius", &outerRadius, 0, 100, 70, 1),
        floatProperty("tickWidth", &tickWidth, 0.1f, 10, 2, 0.1f),
        floatProperty("divWidth", &divWidth, 1, 100, 1, 1),
        floatProperty("divLen", &divLen, 0, 100, 0, 1),
        floatProperty("shape", &shape, 0, 1, 0, 1),
    };
    return copyProperties(records, capacity, table, int(std::size(table)));
}

void KT_ShapeTickRing::draw(KT_Context* context, const KT_Rect& r, KT_Colour* colourOverride, KT_Colour*, float,
    float, float opacity)
{
    if (!context)
        return;
    KT_ShapeColours colours(context, opacity);
    if (colours.skip())
        return;
    KT_Colour* colour = colours.take(colourOverride ? colourOverride : mColours[0]);
    const vec2 c { r.x + r.w / 2, r.y + r.h / 2 };
    const float u = r.w / 2;
    // Setup values are not limited: the drawing is.
    const int ticks = countOf(numTicks, -1, 100) - 1;
    // Ticks become gaps and divisions become steps per gap: 5 ticks with 1 division are 4 gaps of
    // 2 steps, so 8 steps and 9 marks. A setting of -1 or less, or not a number, ends below 1 and
    // leaves before the division by count.
    const int divisions = countOf(numDivs, -1, 10) + 1;
    if (ticks < 1 || divisions < 1)
        return;
    const int count = ticks * divisions;
    const float step = (maxAngle - minAngle) / float(count);
    // -1 and 2 are kinds for which makeTickPath answers 0 points.
    const int kind = countOf(shape, -1, 2);
    float angle = minAngle;
    for (int i = 0; i <= count; ++i) {
        const bool main = i % divisions == 0;
        const float inner = innerRadius * u / 100;
        const float outer = main ? outerRadius * u / 100 : divLen / 100 * outerRadius * u / 100;
        const float width = main ? tickWidth * u / 100 : divWidth / 100 * tickWidth * u / 100;
        vec2 points[50];
        const int n = makeTickPath(points, kind, c, angle, outer, inner, width);
        if (colour) {
            context->setColourAt(colour, float(i) / float(count), 1);
            context->fillPath(points, n, nullptr);
        }
        angle += step;
    }
}

int makeTickPath(vec2* points, int shape, const vec2& c, float angle, float a, float b, float width)
{
    const float t = radians(angle);
    const vec2 d { std::sin(t), -std::cos(t) };
    if (shape == 0) {
        const vec2 pb = c + d * b;
        const vec2 pa = c + d * a;
        const float side = radians(angle + 90);
        const vec2 o = vec2 { std::sin(side), -std::cos(side) } * (width / 2);
        points[0] = pb + o;
        points[1] = pb - o;
        points[2] = pa - o;
        points[3] = pa + o;
        return 4;
    }
    // Here a is the radius of a dot centred at distance b, and width is unused. The corner count
    // follows the size, 2 * a held to 5 to 30, so a radius of 10 gives 20. The upper limit keeps
    // the points inside the caller's array of 50.
    if (shape == 1) {
        const vec2 centre = c + d * b;
        const int n = countOf(2 * a, 5, 30);
        for (int k = 0; k < n; ++k)
            points[k] = polar(centre, float(k) * 360.0f / float(n), a);
        return n;
    }
    return 0;
}

// --- rotating triangle ---

int KT_ShapeRotateTri::getProperties(KT_View_Property* records, int capacity)
{
    const KT_View_Property table[] = {
        floatProperty("minAngle", &minAngle, -360, 360, -150, 1),
        floatProperty("maxAngle", &maxAngle, -360, 360, 150, 1),
        floatProperty("innerRadius", &innerRadius, 0, 100, 50, 1),
        floatProperty("outerRadius", &outerRadius, 0, 100, 70, 1),
        floatProperty("arrowAngle", &arrowAngle, 1, 120, 60, 1),
    };
    return copyProperties(records, capacity, table, int(std::size(table)));
}

int KT_ShapeRotateTri::buildPath(vec2* points, const KT_Rect& r, int capacity, float v, float)
{
    if (!points || capacity < 3)
        return 0;
    // Subtracting 90 moves zero from the right, as cos and sin have it, to the top.
    const float theta = radians(lerp(minAngle, maxAngle, v) - 90);
    const vec2 c { r.x + r.w / 2, r.y + r.h / 2 };
    const float R = outerRadius * (r.w / 2) * 0.01f;
    // L is the length of the two sides leaving the tip, not the height. With a width of 100,
    // outerRadius 70 and innerRadius 50, R is 35 and L is 10; an arrowAngle of 60 puts the base
    // about 26.3 from the centre.
    const float L = R - (r.w / 2) * innerRadius * 0.01f;
    const float half = radians(arrowAngle / 2);
    const vec2 tip = c + vec2 { std::cos(theta), std::sin(theta) } * R;
    points[0] = tip - vec2 { std::cos(theta - half), std::sin(theta - half) } * L;
    points[1] = tip;
    points[2] = tip - vec2 { std::cos(theta + half), std::sin(theta + half) } * L;
    return 3;
}

void KT_ShapeRotateTri::draw(KT_Context* context, const KT_Rect& r, KT_Colour* colourOverride, KT_Colour*, float v,
    float secondValue, float opacity)
{
    if (!context)
        return;
    KT_ShapeColours colours(context, opacity);
    if (colours.skip())
        return;
    KT_Colour* colour = colours.take(colourOverride ? colourOverride : mColours[0]);
    vec2 points[4];
    const int n = buildPath(points, r, 4, v, secondValue);
    if (colour) {
        context->setColour(colour);
        context->fillPath(points, n, nullptr);
    }
}

// --- star ---

KT_ShapeStar::KT_ShapeStar(KT_IViewServices* viewMan, int pathIndex)
    : KT_Shape(viewMan, pathIndex)
{
    setDefaultName("Star Shape");
}

const char* KT_ShapeStar::getParameterName(int i)
{
    static constexpr const char* kNames[] = { "minAngle", "maxAngle", "numEdges", "cornerRadius", "edgeBow", "outline" };
    return i >= 0 && i < 6 ? kNames[i] : "huh?";
}

void KT_ShapeStar::adjustParameter(int i, float delta)
{
    struct Limit {
        float* value;
        float low, high;
    };
    // The order matches getParameterName. Delta is added without a step size, so numEdges can hold
    // a fraction, which drawing cuts off: 5.4 draws 5 corners. An index outside leaves value null,
    // and the hint then gets no new value text.
    const Limit limits[] = { { &minAngle, -360, 360 }, { &maxAngle, -360, 360 }, { &numEdges, 3, 23 },
        { &cornerRadius, 0, 50 }, { &edgeBow, 0, 100 }, { &outlineWidth, 0, 100 } };
    float* value = nullptr;
    if (i >= 0 && i < 6) {
        value = limits[i].value;
        *value = std::clamp(*value + delta, limits[i].low, limits[i].high);
    }
    showParameterHint(getParameterName(i), value);
}

void KT_ShapeStar::writeSetup(std::FILE* file)
{
    if (!file)
        return;
    KT_Shape::writeSetup(file);
    // These names must match the list in setProperty; the width is stored as "outlineWidth" though
    // the parameter is called "outline".
    writeValueLines(file, { { "minAngle", &minAngle }, { "maxAngle", &maxAngle }, { "numEdges", &numEdges },
        { "cornerRadius", &cornerRadius }, { "edgeBow", &edgeBow }, { "outlineWidth", &outlineWidth } });
}

void KT_ShapeStar::setProperty(const char* name, int id, const char* value)
{
    KT_Shape::setProperty(name, id, value);
    readValueLine(name, value, { { "minAngle", &minAngle }, { "maxAngle", &maxAngle }, { "numEdges", &numEdges },
        { "cornerRadius", &cornerRadius }, { "edgeBow", &edgeBow }, { "outlineWidth", &outlineWidth } });
}

int KT_ShapeStar::makeOutline(vec2* points, const KT_Rect& r, float v) const
{
    const int corners = countOf(numEdges, 0, kMaxCorners);
    const float half = r.w / 2;
    // An edgeBow of 0 gives exactly 1, which means straight edges; 50 with 5 corners gives 1.5.
    const float bow = edgeBow * 0.002f * float(corners) + 1;
    return makeStarPath(points, corners, r.x + r.w / 2, r.y + r.h / 2, half, cornerRadius * half * 0.01f, bow,
        radians(lerp(minAngle, maxAngle, v)));
}

int KT_ShapeStar::buildPath(vec2* points, const KT_Rect& r, int capacity, float v, float)
{
    if (!points || !(numEdges <= float(capacity)))
        return 0;
    vec2 scratch[kMaxPoints];
    const int count = makeOutline(scratch, r, v);
    // An outline that does not fit, or would fill the room exactly, is replaced by a plain polygon
    // with one point per corner rather than cut off in the middle.
    if (count < capacity) {
        std::copy(scratch, scratch + count, points);
        return count;
    }
    const int corners = countOf(numEdges, 0, capacity);
    const float rotation = radians(lerp(minAngle, maxAngle, v));
    for (int k = 0; k < corners; ++k) {
        const float a = rotation + float(k) * 2 * kPi / float(corners);
        points[k] = { r.x + r.w / 2 + r.w / 2 * std::cos(a), r.y + r.h / 2 + r.w / 2 * std::sin(a) };
    }
    return corners;
}

void KT_ShapeStar::draw(KT_Context* context, const KT_Rect& r, KT_Colour* colourOverride, KT_Colour*, float v, float,
    float opacity)
{
    if (!context)
        return;
    KT_ShapeColours colours(context, opacity);
    if (colours.skip())
        return;
    KT_Colour* fill = colours.take(colourOverride ? colourOverride : mColours[0]);
    KT_Colour* outline = mColours[1];
    vec2 points[kMaxPoints];
    const int count = makeOutline(points, r, v);
    if (fill) {
        context->setColour(fill);
        context->fillPath(points, count, nullptr);
    }
    if (outline) {
        context->setColour(outline);
        context->strokePath(points, count, true, outlineWidth);
    }
}

// Needs room for 20 points per corner: up to 10 on the corner arc and up to 10 on the edge after
// it.
int makeStarPath(vec2* points, int N, float cx, float cy, float R, float c, float e, float phi)
{
    if (N < 1)
        return 0;
    N = std::min(N, KT_ShapeStar::kMaxCorners);
    const float sweep = (kPi - float(N - 2) * kPi / float(N)) * e; // the exterior angle times the bow
    // Points per corner grow with its size, c * e cut to a whole number of at most 10. Below 2 the
    // corner is one sharp point, which also keeps n - 1 from being zero in the divisions below. A
    // rounded corner's centre moves in by c so that its arc still touches R.
    const int n = countOf(c * e, -1, 10);
    const bool rounded = n >= 2;
    const float vertexRadius = rounded ? R - c : R;
    const float w = 2 * kPi / float(N);
    auto along = [](float angle) { return vec2 { std::cos(angle), std::sin(angle) }; };
    int count = 0;
    for (int i = 0; i < N; ++i) {
        const float I = float(i) * w;
        const vec2 V = vec2 { cx, cy } + along(I + phi) * vertexRadius;
        if (!rounded) {
            points[count++] = V;
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const float E = float(j) * sweep / float(n - 1) + I - sweep / 2;
            points[count++] = V + along(E + phi) * c;
        }
        if (!(e > 1))
            continue;
        // The edge to the next corner bows around a centre on the ray through the edge's middle.
        const vec2 P = points[count - 1];
        // The edge's centre B lies on the normal through the corner arc's last point P, which
        // makes the two arcs join smoothly. S is the distance from P along that normal to the ray
        // at angle q, and so the radius of the edge.
        const float E = I + sweep / 2;
        const float q = I + w / 2 + phi;
        const float denominator = std::cos(q) * std::sin(E + phi) - std::sin(q) * std::cos(E + phi);
        const float S = ((P.x - cx) * std::sin(q) - (P.y - cy) * std::cos(q)) / denominator;
        // When normal and ray do not cross, the edge stays straight.
        if (!std::isfinite(S))
            continue;
        const vec2 B = P + along(E + phi) * S;
        // Negative when sweep is larger than w, so the edge turns back: 5 corners with a bow of
        // 1.5 have w 72 and sweep 108 degrees, W is -36, and corner plus edge again turn by 72.
        const float W = w - sweep;
        for (int k = 0; k < n; ++k)
            points[count++] = B + along(I + w / 2 + kPi + phi + float(k) * W / float(n - 1) - W / 2) * S;
    }
    return count;
}
