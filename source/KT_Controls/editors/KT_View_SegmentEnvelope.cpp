// The segment envelope's block, geometry, segment shapes and drawing.

#include "KT_View_SegmentEnvelope.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_RectPath.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kDataKinds[] = { 4 };
constexpr int32_t kButtonKinds[] = { 0 };
constexpr KT_PortDescriptor kPorts[] = { { 0, "Envelope", 1, kDataKinds } };
// The listener order matches the shape values that buildSegmentCurve reads: 1 is the square, 2 the
// triangle, and 0, like other values, gives the saw.
constexpr KT_PortDescriptor kListeners[] = {
    { 0, "Saw Shape", 1, kButtonKinds },
    { 1, "Square Shape", 1, kButtonKinds },
    { 2, "Triangle Shape", 1, kButtonKinds },
};
// The order must follow the Colour enum in the header, because drawing looks colours up by its
// values, such as mColours[kTool].
constexpr char kColourNames[][32] = { "Background", "Border", "SeglineLeft", "SeglineRight", "Line",
    "LineSelected", "Fill", "Tool", "ToolSelected" };
constexpr char kGraphicNames[][32] = { "Background" };

KT_CubicSegment piece(vec2 a, vec2 b, vec2 c, vec2 d) { return { a, b, c, d }; }

} // namespace

KT_SegmentEnvelopeData KT_SegmentEnvelopeData::fresh()
{
    // The braces zero the whole block, so shape starts at 0 (saw) and the reserved words are
    // defined; the loop sets only what differs from zero or needs stating.
    KT_SegmentEnvelopeData d {};
    for (int s = 0; s < kSlots; ++s) {
        d.active[s] = s % 4 == 0 ? 1 : 0;
        d.curve[s] = -1 + float(s) / 16;
        d.min[s] = 0;
        d.max[s] = 1;
        d.ratchet[s] = 1;
    }
    return d;
}

// Counts from s without asking whether s itself is active. With slot 6 inactive and slot 7 active,
// s = 5 gives groupEnd 8 and a span of 2; an index outside the block gives 0.
int KT_SegmentEnvelopeData::span(int s) const
{
    if (s < 0 || s >= kSlots)
        return 0;
    const int groupEnd = (s / 4) * 4 + 4;
    int n = 1;
    while (s + n < groupEnd && !segmentActive(s + n))
        ++n;
    return n;
}

KT_View_SegmentEnvelope::KT_View_SegmentEnvelope(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
    , mData(KT_SegmentEnvelopeData::fresh())
{
    mCreator = &KT_EditorControlSetup::create<KT_View_SegmentEnvelope>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    // The counts must agree with the tables above and with the Colour enum; a new colour or
    // listener means changing the table and its count together.
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numListeners = 3;
    d.listenerDescriptors = kListeners;
    d.numColours = 9;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    initSlots(d);
}

KT_View_SegmentEnvelope::~KT_View_SegmentEnvelope()
{
    // A magnifier left behind must stop reading this control's block: it goes back to its own.
    if (KT_View_SegmentEnvelope* m = mMagnifier.get())
        if (m->mEnvelope == &mData) {
            // No redraw request from here: the whole tree may be going down with this control.
            m->mMagnifySource.reset();
            m->mEnvelope = &m->mData;
            m->mMagnifyStep = -1;
            m->mSelectedSegment = -1;
        }
    // The source may have been given another magnifier since, so its link is cleared only while it
    // still names this control.
    if (KT_View_SegmentEnvelope* source = mMagnifySource.get())
        if (source->mMagnifier.get() == this)
            source->mMagnifier.reset();
}

void KT_View_SegmentEnvelope::checkSource()
{
    // A borrowed block lives inside the source control, so once the source reference is empty
    // mEnvelope must not be read again. The step and selection go with it, since they referred to
    // the source's segments.
    if (mEnvelope != &mData && !mMagnifySource) {
        mEnvelope = &mData;
        mMagnifyStep = -1;
        mSelectedSegment = -1;
        invalidate();
    }
}

void KT_View_SegmentEnvelope::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_SegmentEnvelope>,
        int(sizeof(KT_View_SegmentEnvelope)), 256, 64, 0x1700, 3);
}

// Geometry -------------------------------------------------------------------------------------------

float KT_View_SegmentEnvelope::slotWidth() const
{
    // Not magnified, the 32 slots share the full width, 1/32 each.
    if (mMagnifyStep < 0)
        return mBounds.w * 0.03125f;
    // Magnified, four slots fill the width left between two margins of b pixels. At width 400 and
    // inset 40, a is 100 and b is 40, so a slot is 80 wide, four take 320 and 40 remain on each
    // side. Capping b at a quarter of the width keeps the slots at least an eighth of the width
    // wide.
    const float a = mBounds.w * 0.25f;
    const float b = std::min(a, mMagnifyInset);
    return float(double(a) - 0.5 * double(b));
}

float KT_View_SegmentEnvelope::rowStart() const
{
    if (mMagnifyStep < 0)
        return mBounds.x;
    // This is the x of slot 0, which is usually off to the left when magnified: the row is shifted
    // so that the shown group begins right after the margin. With 80-pixel slots, inset 40 and
    // step 5, the row starts at x - 280 and slot 4 lands at x + 40.
    const float b = std::min(mBounds.w * 0.25f, mMagnifyInset);
    return mBounds.x + b - float(mMagnifyStep / 4) * 4 * slotWidth();
}

KT_Rect KT_View_SegmentEnvelope::getSegmentRect(int s, int* span) const
{
    if (!mEnvelope->segmentActive(s)) {
        debugPrint("!Envelope->segmentActive( inSegment ) %d", s);
        debugPrint(KT_LogLevel::error, "Assert failed at source/KT_View/Controls/KT_View_SegmentEnvelope line 373: \"segment inactive?!?\"");
        if (span)
            *span = 0;
        // The clamp keeps the empty rectangle's position on the row even for an index outside the
        // block.
        return { rowStart() + float(std::clamp(s, 0, kSlots)) * slotWidth(), mBounds.y, 0, mBounds.h };
    }
    const int n = mEnvelope->span(s);
    if (span)
        *span = n;
    const float u = slotWidth();
    return { rowStart() + float(s) * u, mBounds.y, u * float(n), mBounds.h };
}

KT_Rect KT_View_SegmentEnvelope::getToolRect(int s, int tool) const
{
    const KT_Rect r = getSegmentRect(s);
    const float t = mToolSize;
    if (tool < ShapeTool || tool > RatchetTool) {
        debugPrint(KT_LogLevel::error, "Assert failed at source/KT_View/Controls/KT_View_SegmentEnvelope line %d: \"Tool for what?!?\"",
            mToolsStacked ? 431 : 464);
        return { r.x, r.y, 0, 0 };
    }
    const int k = tool - ShapeTool;
    // Three squares leave four equal gaps. With a height of 70 and a tool size of 10 the gap is
    // 10, so the stacked tools start 10, 30 and 50 pixels below the top.
    const float c = (r.h - 3 * t) * 0.25f;
    if (mToolsStacked)
        return { r.x + (r.w - t) * 0.5f, r.y + float(k + 1) * c + float(k) * t, t, t };
    const float d = (r.w - 3 * t) * 0.25f;
    // Side by side, the tools avoid the curve's levels: near the top by default, at the bottom
    // when a level is above 0.7, and in the middle when the other level is also below 0.3. Levels
    // 1 and 0 thus give the middle, 1 and 0.5 the bottom.
    float offset = c;
    const float hi = mEnvelope->max[s], lo = mEnvelope->min[s];
    if (hi > 0.7f || lo > 0.7f)
        offset = (hi < 0.3f || lo < 0.3f) ? (r.h - t) * 0.5f : r.h - t - c;
    return { r.x + float(k + 1) * d + float(k) * t, r.y + offset, t, t };
}

int KT_View_SegmentEnvelope::hitTestSegment(vec2 p, int s) const
{
    if (s < 0 || s >= kSlots || !mEnvelope->segmentActive(s))
        return None;
    // None is also the answer for a point on the segment's body, so it does not tell a caller that
    // the point lies outside.
    const KT_Rect r = getSegmentRect(s);
    if (p.x < r.x || p.x > r.x + r.w || p.y < r.y || p.y > r.y + r.h)
        return None;
    const float hw = mHandleWidth, hh = mHandleHeight;
    // Handles are tested before tools and so win where they overlap. Their boxes get 4 pixels of
    // slack above and below, to make a thin handle easier to hit.
    if (mShowHandles) {
        const float y0 = r.y + (1 - mEnvelope->max[s]) * (r.h - hh) - 4;
        const float y1 = r.y + (1 - mEnvelope->min[s]) * (r.h - hh) - 4;
        if (p.x <= r.x + hw && p.y >= y0 && p.y <= y0 + hh + 8)
            return MaxHandle;
        if (p.x >= r.x + r.w - hw && p.x <= r.x + r.w && p.y >= y1 && p.y <= y1 + hh + 8)
            return MinHandle;
    }
    if (!mShowTools)
        return None;
    for (int tool = ShapeTool; tool <= RatchetTool; ++tool) {
        const KT_Rect t = getToolRect(s, tool);
        if (p.x >= t.x && p.x <= t.x + t.w && p.y >= t.y && p.y <= t.y + t.h)
            return tool;
    }
    return None;
}

int KT_View_SegmentEnvelope::findSegmentAt(vec2 p) const
{
    if (p.y < mBounds.y || p.y > mBounds.y + mBounds.h)
        return -1;
    const float u = slotWidth(), x0 = rowStart();
    // An inactive slot belongs to the last active one before it, so the search remembers that one
    // while walking right. Before the first active slot the result is -1, and on a shared border
    // the left slot wins.
    int last = -1;
    for (int s = 0; s < kSlots; ++s) {
        if (mEnvelope->segmentActive(s))
            last = s;
        const float xs = x0 + float(s) * u;
        if (p.x >= xs && p.x <= xs + u)
            return last;
    }
    return -1;
}

// Shapes ---------------------------------------------------------------------------------------------

int KT_View_SegmentEnvelope::buildSegmentCurve(KT_CubicSegment* out, const KT_SegmentEnvelopeData& data, int s)
{
    if (s < 0 || s >= kSlots)
        return 0;
    const float M = data.max[s], N = data.min[s], C = data.curve[s], R = data.ratchet[s];
    int n = 0;
    if (data.shape[s] == 1) {
        // The curve sets how much of the square is high: -1 gives 0, 0 gives half and 1 gives all.
        // At either end one of the two pieces would have no width and is left out.
        const float g = 0.5f * C + 0.5f;
        if (g > 0)
            out[n++] = piece({ 0, M }, { 0.5f * g, M }, { 0.5f * g, M }, { std::min(g, 1.0f), M });
        if (g < 1) {
            const float g0 = std::max(g, 0.0f);
            const float b = g0 + 0.5f * (1 - g0);
            out[n++] = piece({ g0, N }, { b, N }, { b, N }, { 1, N });
        }
    } else if (data.shape[s] == 2) {
        // A positive curve rounds the triangle, with level tangents at the base and the peak. Zero
        // takes the other branch, where the control points fall on the end points and both sides
        // are straight; towards -1 they move to the base under the peak and sharpen it.
        if (C > 0) {
            const float h = 0.5f * C;
            out[n++] = piece({ 0, N }, { h, N }, { 0.5f - h, M }, { 0.5f, M });
            out[n++] = piece({ 0.5f, M }, { 0.5f + h, M }, { 1 - h, N }, { 1, N });
        } else {
            const float k = std::fabs(C), h = 0.5f * k, P = M + (N - M) * k;
            out[n++] = piece({ 0, N }, { h, N }, { 0.5f, P }, { 0.5f, M });
            out[n++] = piece({ 0.5f, M }, { 0.5f, P }, { 1 - h, N }, { 1, N });
        }
    } else {
        // With k = 0 the control points lie on the straight line from max to min. As k grows both
        // slide towards one corner: (1, max) for a positive curve, which stays high and falls
        // late, or (0, min) for a negative one, which falls early.
        const float k = std::fabs(C), T = C > 0 ? M : N, gx = C > 0 ? 1.0f : 0.0f;
        const float m1 = N + 0.75f * (M - N), m3 = N + 0.25f * (M - N);
        out[n++] = piece({ 0, M }, { (gx - 0.25f) * k + 0.25f, (T - m1) * k + m1 },
            { (gx - 0.75f) * k + 0.75f, (T - m3) * k + m3 }, { 1, N });
    }
    if (R > 1)
        n = applyRatchet(out, n, R, N);
    return n;
}

int KT_View_SegmentEnvelope::applyRatchet(KT_CubicSegment* pieces, int n, float R, float base)
{
    constexpr int kCapacity = 32;
    // Written as a negated comparison so that a NaN ratchet also leaves the pieces as they are.
    if (!(R > 1) || n <= 0)
        return n;
    // h is the number of copies, c the width of a flat hold at base level placed after copy
    // holdAfter, and e the height of copy number partial. The ranges join smoothly: at 1.5 the
    // hold fills the second half, and just above it that half becomes a second copy growing from
    // zero height, full at 2. Above 4 the ratchet is rounded, so 4.6 gives 5 copies.
    int h = 1, holdAfter = 0, partial = 0;
    float c = 0, e = 1;
    if (R <= 1.5f) {
        h = 1, c = R - 1, holdAfter = 1;
    } else if (R <= 2) {
        h = 2, partial = 2, e = 2 * (R - 1.5f);
    } else if (R <= 2.5f) {
        h = 2, c = 2 * (R - 2) / 3, holdAfter = 1;
    } else if (R <= 3) {
        h = 3, partial = 2, e = 2 * (R - 2.5f);
    } else if (R <= 3.5f) {
        h = 3, c = (R - 3) / 2, holdAfter = 3;
    } else if (R <= 4) {
        h = 4, partial = 4, e = 2 * (R - 3.5f);
    } else {
        h = int(std::min(R + 0.5f, float(kCapacity)));
    }
    // The h copies and the hold together fill the unit width. For a ratchet of 1.25, c is 0.25 and
    // the single copy takes 0.75.
    const float scale = (1 - c) / float(h);
    for (int i = 0; i < n; ++i)
        for (vec2* p : { &pieces[i].p0, &pieces[i].c1, &pieces[i].c2, &pieces[i].p3 })
            p->x *= scale;
    KT_CubicSegment unit[kCapacity];
    // The scaled first copy is kept apart because pieces grows in place while later copies are
    // made from it.
    std::copy(pieces, pieces + n, unit);
    int count = n;
    for (int rep = 1; rep <= h; ++rep) {
        if (rep > 1) {
            // Only whole copies are added, and the count stays within the 32 pieces that the
            // caller's array must hold.
            if (count + n > kCapacity)
                break;
            // Each copy starts where the last piece ended, which is the end of the hold when one
            // was just added.
            const float x0 = pieces[count - 1].p3.x;
            for (int i = 0; i < n; ++i) {
                KT_CubicSegment q = unit[i];
                for (vec2* p : { &q.p0, &q.c1, &q.c2, &q.p3 }) {
                    p->x += x0;
                    // Only the height above base shrinks: with base 0.2 and e 0.5, a level of 1
                    // becomes 0.6.
                    if (rep == partial)
                        p->y = base + (p->y - base) * e;
                }
                pieces[count++] = q;
            }
        }
        if (rep == holdAfter && count < kCapacity) {
            const float x0 = pieces[count - 1].p3.x;
            pieces[count++] = piece({ x0, base }, { x0 + c / 3, base }, { x0 + 2 * c / 3, base }, { x0 + c, base });
        }
    }
    return count;
}

// Polygons --------------------------------------------------------------------------------------------

namespace {

// Where the line through a along da meets the line through b along db; false when they are parallel.
bool rayIntersect(vec2 a, vec2 da, vec2 b, vec2 db, vec2& out)
{
    const float det = da.x * db.y - da.y * db.x;
    // Parallel lines leave out untouched, so callers supply their own fallback.
    if (std::fabs(det) < 1e-12f) {
        debugPrint("KT_ShapeHexaRect !vec2RayIntersect");
        return false;
    }
    const float t = ((b.x - a.x) * db.y - (b.y - a.y) * db.x) / det;
    out = { a.x + da.x * t, a.y + da.y * t };
    return true;
}

// Gives the point where the line from one corner to the next meets the vertical at x; a vertical
// line has no such point and gets a midpoint at the first corner's height.
vec2 crossAt(vec2 from, vec2 to, float x)
{
    vec2 out { x, from.y };
    if (!rayIntersect(from, { to.x - from.x, to.y - from.y }, { x, 0 }, { 0, 1 }, out))
        out = { (from.x + x) / 2, from.y };
    return out;
}

} // namespace

void KT_View_SegmentEnvelope::makeBackgroundHexagon(std::vector<vec2>& points) const
{
    points.clear();
    if (!(mHexagonClip > 0))
        return;
    const float X = mBounds.x, Y = mBounds.y, W = mBounds.w, H = mBounds.h;
    const float cy = Y + H / 2;
    // The clip is a percentage of the width by which the top and bottom corners move in. The sides
    // then run outwards at 60 degrees to mid-height: for 200 by 100 and a clip of 20, e is 40 and
    // the left tip lies about 11 pixels inside the left edge.
    const float e = float(double(W) * (double(mHexagonClip) * 0.01));
    vec2 vl { X + e, cy };
    if (!rayIntersect({ X + e, Y }, { -0.4999998f, 0.8660255f }, { X, cy }, { 1, 0 }, vl))
        vl = { X + e, cy };
    const vec2 vr { 2 * X + W - vl.x, cy };
    const vec2 tl { X + e, Y }, tr { X + W - e, Y }, br { X + W - e, Y + H }, bl { X + e, Y + H };
    // A tip beyond the bounds is cut off by the vertical edge, giving eight corners instead of
    // six. In the same example a clip of 10 puts the tip about 9 pixels outside.
    if (vl.x < X)
        points = { tl, tr, crossAt(tr, vr, X + W), crossAt(br, vr, X + W), br, bl, crossAt(bl, vl, X),
            crossAt(tl, vl, X) };
    else
        points = { tl, tr, vr, br, bl, vl };
}

void KT_View_SegmentEnvelope::makeClipPolygon(std::vector<vec2>& points) const
{
    points.clear();
    makeHexaRectPath(points, mBounds, mHexagonClip);
}

// Drawing ----------------------------------------------------------------------------------------------

void KT_View_SegmentEnvelope::drawSegment(KT_Context* context, int s)
{
    const KT_Rect r = getSegmentRect(s);
    const KT_Rect& b = mBounds;
    // Mostly of use when magnified, where a neighbouring group's segment can lie wholly outside
    // the control.
    if (r.x + r.w < b.x || b.y + b.h < r.y || b.x + b.w < r.x || r.y + r.h < b.y)
        return;
    if (mColours[kSeglineLeft]) {
        context->setColour(mColours[kSeglineLeft]);
        context->drawLine({ r.x + 0.5f, r.y }, { r.x + 0.5f, r.y + r.h }, 1);
    }
    if (mColours[kSeglineRight]) {
        context->setColour(mColours[kSeglineRight]);
        context->drawLine({ r.x + r.w - 0.5f, r.y }, { r.x + r.w - 0.5f, r.y + r.h }, 1);
    }
    const bool highlighted = mSelectedSegment == s || (mHoverHighlight && mHoverSegment == s && mHoverPart == 0);
    if (mColours[kLine])
        context->setColour(mColours[kLine]);
    if (highlighted && mColours[kLineSelected])
        context->setColour(mColours[kLineSelected]);
    // 32 is the most that buildSegmentCurve returns.
    KT_CubicSegment pieces[32];
    const int n = buildSegmentCurve(pieces, *mEnvelope, s);
    KT_SegmentArray path;
    path.reserve(size_t(n) * 2);
    // Turns y upside down and keeps one pixel free at top and bottom for the 2-pixel stroke: at
    // height 64, level 1 lands at 1 and level 0 at 63.
    auto map = [&](vec2 p) { return vec2 { r.x + r.w * p.x, r.y + r.h - 1 - (r.h - 2) * p.y }; };
    for (int i = 0; i < n; ++i)
        path.push_back({ map(pieces[i].p0), map(pieces[i].c1), map(pieces[i].c2), map(pieces[i].p3) });
    // Neighbouring pieces need not meet; a square, for one, jumps from max to min between two of
    // them.
    closeHolesInSplineArray(path);
    if (mHexagonClip > 0) {
        std::vector<vec2> clip;
        makeClipPolygon(clip);
        if (!clip.empty())
            splitSegmentsAtCrossings(path, clip);
    }
    if (!path.empty())
        context->strokeCurrentPath(path, false, 2);
    if (mHoverSegment == s)
        drawSegmentTools(context, s);
}

void KT_View_SegmentEnvelope::drawSegmentTools(KT_Context* context, int s)
{
    // The neighbours visible in the margins are drawn without tools.
    if (mMagnifyStep >= 0 && s != mMagnifyStep)
        return;
    if (!mEnvelope->segmentActive(s)) {
        debugPrint(KT_LogLevel::error, "Assert failed at source/KT_View/Controls/KT_View_SegmentEnvelope line 528: \"why painting tools for these?!?\"");
        return;
    }
    const KT_Rect r = getSegmentRect(s);
    auto toolColour = [&](int part) {
        if (mColours[kTool])
            context->setColour(mColours[kTool]);
        if (mHoverPart == part && mColours[kToolSelected])
            context->setColour(mColours[kToolSelected]);
    };
    if (mShowHandles) {
        const float hw = mHandleWidth, hh = mHandleHeight;
        for (int side = 0; side < 2; ++side) {
            const float level = side == 0 ? mEnvelope->max[s] : mEnvelope->min[s];
            const float x = side == 0 ? r.x : r.x + r.w, dir = side == 0 ? 1.0f : -1.0f;
            const float yt = r.y + (1 - level) * (r.h - hh);
            // The first point is a tip at the segment's edge on the exact level, while the box
            // behind it is kept within the height. At height 64, handle height 10 and level 0.25,
            // the tip is at 48 and the box runs from 40.5 to 50.5.
            vec2 outline[5] = { { x, r.y + (1 - level) * r.h }, { x + dir * hh, yt + hh }, { x + dir * hw, yt + hh },
                { x + dir * hw, yt }, { x + dir * hh, yt } };
            toolColour(side == 0 ? MaxHandle : MinHandle);
            context->fillPath(outline, 5, nullptr);
        }
    }
    if (mShowTools)
        for (int tool = ShapeTool; tool <= RatchetTool; ++tool) {
            toolColour(tool);
            context->fillRect(getToolRect(s, tool));
        }
}

void KT_View_SegmentEnvelope::draw(KT_Context* context)
{
    // Must come first, because everything below reads through mEnvelope.
    checkSource();
    // A magnifier linked with step -1 has no segment to show, so the first draw picks segment 0
    // for both controls and updates the shape buttons of both.
    if (mMagnifySource && mMagnifyStep < 0) {
        debugPrint("magnifier opened and drawing without selection");
        mMagnifySource->mSelectedSegment = 0;
        setMagnifyStep(mMagnifySource.get(), 0);
        mMagnifySource->invalidate();
        mMagnifySource->updateShapeListeners();
        updateShapeListeners();
    }
    context->saveState();
    context->setClipRect(mBounds);
    std::vector<vec2> hexagon;
    if (mHexagonClip > 0)
        makeBackgroundHexagon(hexagon);
    applyUsageProfile();
    if (mColours[kBackground]) {
        context->setColour(mColours[kBackground]);
        if (mHexagonClip > 0 && !hexagon.empty())
            context->fillPath(hexagon);
        else
            context->fillRect(mBounds);
    }
    if (mColours[kBorder]) {
        context->setColour(mColours[kBorder]);
        context->strokeRect({ mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1, mBounds.h - 1 }, 1);
    }
    if (mGraphics[0])
        mGraphics[0]->draw(context, mBounds, 1.0f);
    // Magnified, the segments four slots before and after are drawn too, so that their ends show
    // in the margins. At step 0 the slot -4 is simply skipped, since segmentActive is false
    // outside the block.
    if (mMagnifyStep < 0) {
        for (int s = 0; s < kSlots; ++s)
            if (mEnvelope->segmentActive(s))
                drawSegment(context, s);
    } else
        for (int s : { mMagnifyStep - 4, mMagnifyStep, mMagnifyStep + 4 })
            if (mEnvelope->segmentActive(s))
                drawSegment(context, s);
    if (isEditModeOn() && mHexagonClip > 0) {
        context->setColourRGBA8(0xff8800aa);
        std::vector<vec2> clip;
        makeClipPolygon(clip);
        if (!clip.empty()) {
            context->setColourRGBA8(0xcc00ccaa);
            context->strokePath(clip, true, 2);
        }
    }
    context->restoreState();
}
