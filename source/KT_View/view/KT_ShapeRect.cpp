/*
 * Turns stored border, radius and cut sizes into pixel geometry on each draw, then fills and
 * strokes it through the context. The rounded and captioned shapes pass their rectangle through
 * RectSizes, which limits border and radius before an outline is built, while the swatch limits
 * its own border and the hexagonal shape builds its points in buildPath. Where a part accepts a
 * colour override it wins over the shape's slot, and a part left without a colour is not drawn.
 * Adjusting a parameter and reading a setup only change the public fields; no geometry is kept
 * between draws, so the next draw picks the new sizes up.
 */
#include "KT_ShapeRect.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kBorderUnit = 25;  // pixels per unit of border
constexpr float kRadiusUnit = 100; // pixels per unit of radius

// Border and corner radius in pixels for a rectangle, each at most half its sides.
struct RectSizes {
    float b;
    float R;
    bool rounded;
    KT_Rect inset; // the outline rectangle, half a border inside
    float D;       // the outline's corner radius

    // The limits make the inner rectangle shrink to nothing rather than turn negative. With the
    // default border 0.1 and radius 0.1, a 100 by 40 rectangle gives b = 2.5, R = 10, an inset of
    // 97.5 by 37.5 and D = 8.75. At a height of 4 the border would need 5 pixels, so b drops to 2.
    RectSizes(const KT_Rect& r, float border, float radius)
    {
        b = border * kBorderUnit;
        if (r.h < 2 * b)
            b = r.h / 2;
        if (r.w < 2 * b)
            b = r.w / 2;
        R = radius * kRadiusUnit;
        if (r.h < 2 * R)
            R = r.h / 2;
        if (r.w < 2 * R)
            R = r.w / 2;
        rounded = R >= 1; // the radius cut to a whole number is not 0
        // A stroke of width b is centred on its path, so a path half a border inside keeps the
        // whole stroke within r.
        inset = { r.x + b / 2, r.y + b / 2, r.w - b, r.h - b };
        // The stroke reaches b / 2 beyond the path, so the visible outer corner gets radius D + b
        // / 2 = R.
        D = R - b / 2;
    }
};

// A line-line intersection for the hexagon's cuts; parallel lines give the segment's middle when they
// coincide, else the origin, with the log line the shape keeps for it.
vec2 intersect(const vec2& a, const vec2& b, const vec2& c, const vec2& d, const char* label)
{
    // Solves a + ab * t = c + cd * s by cross products. Both lines count as endless: t is not
    // limited to 0 to 1, so the result may lie outside the segments.
    const vec2 ab = b - a, cd = d - c;
    const float denominator = ab.cross(cd);
    // A cross product near 0 means parallel directions, and the division below would give a huge
    // or infinite t.
    if (std::fabs(denominator) < 1e-5f) {
        debugPrint("KT_ShapeHexaRect !vec2RayIntersect%s", label);
        const bool coincide = std::fabs((c - a).cross(ab)) < 1e-5f && std::fabs((d - a).cross(ab)) < 1e-5f;
        return coincide ? (a + b) * 0.5f : vec2 {};
    }
    const float t = (c - a).cross(cd) / denominator;
    return a + ab * t;
}

} // namespace

// --- rounded rectangle ---

KT_RoundRect::KT_RoundRect(KT_IViewServices* viewMan, int pathIndex)
    : KT_Shape(viewMan, pathIndex)
{
    setDefaultName("Rounded Rect");
}

// The notification follows the base call, so listeners are told only after the slot has been
// handled.
void KT_RoundRect::setColour(int i, KT_Colour* colour)
{
    KT_Shape::setColour(i, colour);
    sendGraphicChanged();
}

// The inverse of the scaling in RectSizes: a 5 pixel border is stored as 0.2 and a 30 pixel radius
// as 0.3. Nothing is limited here; the limits depend on the rectangle and are applied at each
// draw.
void KT_RoundRect::setSizesInPixels(float borderPixels, float radiusPixels)
{
    border = borderPixels / kBorderUnit;
    radius = radiusPixels / kRadiusUnit;
}

void KT_ColourSwatch::draw(KT_Context* context, const KT_Rect& rect, KT_Colour* fill, KT_Colour* outline, float,
    float, float)
{
    if (!context)
        return;
    fill = fill ? fill : getColour(0);
    outline = outline ? outline : getColour(1);
    // For a 100 by 60 cell with the default percentages the side is 42, left is 29 and top is 3
    // from the cell's corner. A border of 2.5 then leaves a check 37 wide.
    const float side = (rect.w > rect.h ? rect.h : rect.w) * sizePercent / 100;
    const float left = rect.x + (rect.w - side) / 2;
    const float top = rect.y + topPercent * rect.h / 100;
    const float b = std::min(border * kBorderUnit, side / 2);
    if (fill) {
        const KT_Rect square { left + b, top + b, side - 2 * b, side - 2 * b };
        const float half = square.w / 2;
        // The check goes down first, a full square and then two diagonal quarters in the other
        // colour, so that a translucent fill lets it show through.
        context->setColourRGBA8(0xFFFFFFFFu);
        context->fillRect(square);
        context->setColourRGBA8(0x000000FFu);
        context->fillRect({ square.x, square.y, half, half });
        context->fillRect({ square.x + half, square.y + half, half, half });
        context->setColour(fill);
        context->fillRect(square);
    }
    if (outline) {
        context->setColour(outline);
        context->strokeRect({ left + b / 2, top + b / 2, side - b, side - b }, b);
    }
}

const char* KT_RoundRect::getParameterName(int i)
{
    return i == 0 ? "border" : i == 1 ? "radius" : "huh?";
}

// A delta of 5 moves a value by 0.05, which is 1.25 pixels of border or 5 pixels of radius. An
// index other than 0 or 1 changes nothing, but the hint is still shown with a null value and the
// name "huh?".
void KT_RoundRect::adjustParameter(int i, float delta)
{
    float* value = i == 0 ? &border : i == 1 ? &radius : nullptr;
    if (value)
        *value = std::clamp(*value + delta * 0.01f, 0.0f, 1.0f);
    showParameterHint(getParameterName(i), value);
}

void KT_RoundRect::writeSetup(std::FILE* file)
{
    if (!file)
        return;
    KT_Shape::writeSetup(file);
    writeValueLines(file, { { "border", &border }, { "radius", &radius } });
}

// The names must stay the same as in writeSetup, or a saved size is not found again when the setup
// is read.
void KT_RoundRect::setProperty(const char* name, int id, const char* value)
{
    KT_Shape::setProperty(name, id, value);
    readValueLine(name, value, { { "border", &border }, { "radius", &radius } });
}

void KT_RoundRect::draw(KT_Context* context, const KT_Rect& r, KT_Colour* fillOverride, KT_Colour* outlineOverride,
    float, float, float opacity)
{
    if (!context)
        return;
    KT_ShapeColours colours(context, opacity);
    if (colours.skip())
        return;
    if (fillOverride && diagnostics())
        debugPrint("inBG != nullptr");
    KT_Colour* fill = fillOverride ? fillOverride : mColours[0];
    if (fill && opacity < 1 && diagnostics())
        debugPrint("making a copy of BG");
    fill = colours.take(fill);
    // Fill and outline both go through take, so the opacity handling covers the override colours
    // as well as the slots.
    KT_Colour* outline = colours.take(outlineOverride ? outlineOverride : mColours[1]);

    const RectSizes s(r, border, radius);
    if (s.rounded) {
        vec2 points[256];
        const int count = makeRoundRectPath(points, s.inset, s.D);
        // The fill uses the same path as the stroke and so reaches the middle of the border. The
        // outline has to be drawn afterwards to cover that overlap. The square case below insets
        // its fill by the whole border instead, so nothing overlaps there.
        if (fill) {
            context->setColour(fill);
            context->fillPath(points, count, nullptr);
        }
        if (outline) {
            context->setColour(outline);
            context->strokePath(points, count, true, s.b);
        }
    } else {
        if (fill) {
            context->setColour(fill);
            context->fillRect({ r.x + s.b, r.y + s.b, r.w - 2 * s.b, r.h - 2 * s.b });
        }
        if (outline) {
            context->setColour(outline);
            context->strokeRect(s.inset, s.b);
        }
    }
}

// --- captioned rectangle ---

KT_CaptionRect::KT_CaptionRect(KT_IViewServices* viewMan, int pathIndex)
    : KT_Shape(viewMan, pathIndex)
{
    setDefaultName("Captioned Rect");
}

const char* KT_CaptionRect::getParameterName(int i)
{
    return i == 0 ? "border" : i == 1 ? "radius" : i == 2 ? "caption" : "huh?";
}

// The caption is stored in pixels, so it takes delta unscaled, unlike the other two: a delta of 3
// makes 12 into 15, and the result stays within 5 to 100.
void KT_CaptionRect::adjustParameter(int i, float delta)
{
    float* value = i == 0 ? &border : i == 1 ? &radius : i == 2 ? &caption : nullptr;
    if (i == 2)
        caption = std::clamp(caption + delta, 5.0f, 100.0f);
    else if (value)
        *value = std::clamp(*value + delta * 0.01f, 0.0f, 1.0f);
    showParameterHint(getParameterName(i), value);
}

void KT_CaptionRect::writeSetup(std::FILE* file)
{
    if (!file)
        return;
    KT_Shape::writeSetup(file);
    writeValueLines(file, { { "border", &border }, { "radius", &radius }, { "caption", &caption } });
}

void KT_CaptionRect::setProperty(const char* name, int id, const char* value)
{
    KT_Shape::setProperty(name, id, value);
    readValueLine(name, value, { { "border", &border }, { "radius", &radius }, { "caption", &caption } });
}

void KT_CaptionRect::draw(KT_Context* context, const KT_Rect& r, KT_Colour* bodyOverride,
    KT_Colour* captionOverride, float, float, float)
{
    if (!context)
        return;
    KT_Colour* body = bodyOverride ? bodyOverride : mColours[0];
    KT_Colour* band = captionOverride ? captionOverride : mColours[1];
    KT_Colour* edge = mColours[2];
    KT_Colour* lowerEdge = mColours[3];
    const RectSizes s(r, border, radius);

    if (!s.rounded) {
        const KT_Rect inner { r.x + s.b, r.y + s.b, r.w - 2 * s.b, r.h - 2 * s.b };
        // The caption counts from the border's inner edge here. In a rectangle 40 high with a 2.5
        // border the inner height is 35, so a caption of 12 leaves 23 for the body. A caption
        // taller than the inside takes all of it and the body is left out.
        const float bandHeight = std::min(inner.h, caption);
        if (band) {
            context->setColour(band);
            context->fillRect({ inner.x, inner.y, inner.w, bandHeight });
        }
        if (body && inner.h - bandHeight > 0) {
            context->setColour(body);
            context->fillRect({ inner.x, inner.y + bandHeight, inner.w, inner.h - bandHeight });
        }
        // Slot 3 only splits a border that slot 2 has switched on; with slot 2 empty there is no
        // border at all.
        if (!edge)
            return;
        const KT_Rect& o = s.inset;
        if (!lowerEdge) {
            context->setColour(edge);
            context->strokeRect(o, s.b);
            return;
        }
        // Two open lines that share the bottom-left and top-right corners. The lower one is drawn
        // second and so lies on top where they meet.
        const vec2 upper[] = { { o.x, o.bottom() }, { o.x, o.y }, { o.right(), o.y } };
        const vec2 lower[] = { { o.x, o.bottom() }, { o.right(), o.bottom() }, { o.right(), o.y } };
        context->setColour(edge);
        context->strokePath(upper, 3, false, s.b);
        context->setColour(lowerEdge);
        context->strokePath(lower, 3, false, s.b);
        return;
    }

    vec2 P[256];
    const int count = makeRoundRectPath(P, s.inset, s.D);
    // Points per corner: the outline is taken as four equal runs, the first two along the top and
    // the last two along the bottom.
    const int n = count / 4;
    if (body || band) {
        // Corners in outline order; a corner-less outline lists its corners in another order.
        vec2 corners[4];
        const vec2* c = P;
        if (count == 4) {
            corners[0] = P[0];
            corners[1] = P[3];
            corners[2] = P[2];
            corners[3] = P[1];
            c = corners;
        }
        // H counts down from the outline's first point, which lies below the top by the corner
        // radius, hence the subtraction of D. With caption 12 and D = 8.75, H is 3.25. With
        // caption 5 it would be -3.75, and the minimum of 1 keeps the dividing line below that
        // point so the band does not fold over itself.
        const float H = std::max(1.0f, std::min(r.h - s.D, caption - s.D));
        const float yc = c[0].y + H;
        // Holds half of a 256 point outline plus the two points of the dividing line.
        vec2 part[256 / 2 + 2];
        // Band and body each take one half of the outline and close it along the same line at yc,
        // so they meet without gap or overlap.
        if (band) {
            std::copy(c, c + 2 * n, part);
            part[2 * n] = { c[2 * n - 1].x, yc };
            part[2 * n + 1] = { c[0].x, yc };
            context->setColour(band);
            context->fillPath(part, 2 * n + 2, nullptr);
        }
        if (body) {
            part[0] = { c[0].x, yc };
            part[1] = { c[2 * n - 1].x, yc };
            std::copy(c + 2 * n, c + 4 * n, part + 2);
            context->setColour(body);
            context->fillPath(part, 2 * n + 2, nullptr);
        }
    }
    if (!edge)
        return;
    if (!lowerEdge) {
        context->setColour(edge);
        context->strokePath(P, count, true, s.b);
        return;
    }
    if (count == 4) {
        const vec2 upper[] = { P[0], P[1], P[2] };
        const vec2 lower[] = { P[2], P[3], P[0] };
        context->setColour(edge);
        context->strokePath(upper, 3, false, s.b);
        context->setColour(lowerEdge);
        context->strokePath(lower, 3, false, s.b);
        return;
    }
    // Split at the middles of the bottom-left and the top-right corners.
    const int g = count / 8;
    vec2 half[256 / 2 + 1];
    for (int k = 0; k <= 2 * n; ++k)
        half[k] = P[(count - g + k) % count];
    context->setColour(edge);
    context->strokePath(half, 2 * n + 1, false, s.b);
    for (int k = 0; k <= 2 * n; ++k)
        half[k] = P[(2 * n - g + k) % count];
    context->setColour(lowerEdge);
    context->strokePath(half, 2 * n + 1, false, s.b);
}

// --- hexagonal rectangle ---

int KT_ShapeHexaRect::getProperties(KT_View_Property* records, int capacity)
{
    const KT_View_Property table[] = { floatProperty("hexOut", &hexOut, 0, 50, 0, 1) };
    return copyProperties(records, capacity, table, 1);
}

// The slanted sides run at 60 degrees from d at the top and bottom to a tip B at half height. For
// 200 by 60 and hexOut 10, d is 20 and the run is 30 * 0.577 = 17.3, so B lies 2.7 inside and six
// points result. With hexOut 5, B falls 7.3 outside, and the tip is cut off along the rectangle's
// side at heights 17.3 and 42.7.
int KT_ShapeHexaRect::buildPath(vec2* points, const KT_Rect& r, int capacity, float, float)
{
    // Eight points and the repeated first one need nine places. The returned count leaves the
    // repeat out.
    if (!points || capacity < 9)
        return 0;
    constexpr float kCos = 0.4999998f; // the cut's direction at 120 degrees
    constexpr float kSin = 0.8660255f;
    const float d = r.w * hexOut * 0.01f;
    const float cy = r.y + r.h / 2;
    const vec2 B { r.x + d - (r.h / 2) * kCos / kSin, cy };
    // B mirrored about the rectangle's vertical middle line.
    const vec2 B2 { 2 * r.x + r.w - B.x, cy };
    const vec2 topLeft { r.x + d, r.y }, topRight { r.x + r.w - d, r.y };
    const vec2 bottomRight { r.x + r.w - d, r.y + r.h }, bottomLeft { r.x + d, r.y + r.h };
    if (B.x >= r.x) {
        const vec2 six[] = { topLeft, topRight, B2, bottomRight, bottomLeft, B, topLeft };
        std::copy(std::begin(six), std::end(six), points);
        return 6;
    }
    const vec2 left0 { r.x, r.y }, left1 { r.x, r.y + r.h };
    const vec2 right0 { r.x + r.w, r.y }, right1 { r.x + r.w, r.y + r.h };
    const vec2 L1 = intersect(topLeft, B, left0, left1, " 2");
    const vec2 L2 = intersect(B, bottomLeft, left0, left1, " 3");
    const vec2 R1 = intersect(topRight, B2, right0, right1, " 4");
    const vec2 R2 = intersect(B2, bottomRight, right0, right1, " 5");
    const vec2 eight[] = { topLeft, topRight, R1, R2, bottomRight, bottomLeft, L2, L1, topLeft };
    std::copy(std::begin(eight), std::end(eight), points);
    return 8;
}

void KT_ShapeHexaRect::draw(KT_Context* context, const KT_Rect& r, KT_Colour* colourOverride, KT_Colour*, float value,
    float secondValue, float opacity)
{
    if (!context)
        return;
    KT_ShapeColours colours(context, opacity);
    if (colours.skip())
        return;
    KT_Colour* colour = colours.take(colourOverride ? colourOverride : mColours[0]);
    vec2 points[10];
    const int count = buildPath(points, r, 10, value, secondValue);
    if (!colour)
        return;
    if (diagnostics())
        r.print("painting KT_ShapeHexaRect");
    context->setColour(colour);
    context->fillPath(points, count, nullptr);
}
