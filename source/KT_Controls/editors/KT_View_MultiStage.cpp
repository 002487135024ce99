/*
 * Shows envelopes as curves over a time axis: the current one with its dots, the other connected
 * and active ones as a backdrop behind it. Engine blocks arrive through setParameterValue, which
 * copies them into local records, and drawing reads those records, not the engine's memory. Drag
 * mode and snap values belong to the current envelope, so a change of current envelope on a layer
 * switch is followed by unpackSettings. The playing position takes another route: the timer polls
 * it and asks for a redraw once it has moved far enough. Segment counts and loop indexes come from
 * outside and are bounded before they index the points.
 */
#include "KT_View_MultiStage.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DrawMath.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_SplineArray.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t kStructureKinds[] = { 0x504 };
constexpr int32_t kMeterKinds[] = { KT_parameter::kKindMeter };
// Data and phase ports alternate in groups of four, so an envelope's number is not its port
// number: MSEG5 sits on port 8 and its phase on port 12. Code that goes from one to the other uses
// kDataPort, kPhasePort or envelopeOfDataPort.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "MSEG1", 1, kStructureKinds }, { 1, "MSEG2", 1, kStructureKinds }, { 2, "MSEG3", 1, kStructureKinds },
    { 3, "MSEG4", 1, kStructureKinds }, { 4, "Phase1", 1, kMeterKinds }, { 5, "Phase2", 1, kMeterKinds },
    { 6, "Phase3", 1, kMeterKinds }, { 7, "Phase4", 1, kMeterKinds }, { 8, "MSEG5", 1, kStructureKinds },
    { 9, "MSEG6", 1, kStructureKinds }, { 10, "MSEG7", 1, kStructureKinds }, { 11, "MSEG8", 1, kStructureKinds },
    { 12, "Phase5", 1, kMeterKinds }, { 13, "Phase6", 1, kMeterKinds }, { 14, "Phase7", 1, kMeterKinds },
    { 15, "Phase8", 1, kMeterKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Dot", "Line", "Text", "SelectDot", "Grid",
    "SelectLoop", "LoopRegion", "ShadeEnv", "LoopPoint", "PhaseLine", "OffLine", "Fill" };
constexpr char kGraphicNames[][32] = { "Background", "EnvDrag0", "EnvDrag1", "EnvDrag2", "MultiEnv" };
constexpr KT_View_Property::ItemName kDotShapes[] = { "square", "circle", "" };
constexpr int kMessageModuleState = 36;

// A drawable start value: one point per time unit at level 0, with 16 segments using points 0 to
// 16 and a loop from point 4 to point 12.
KT_MultiStageEnvelope freshEnvelope()
{
    KT_MultiStageEnvelope e {};
    e.numSegments = 16;
    e.loopStart = 4;
    e.loopEnd = 12;
    for (int i = 0; i < 32; ++i)
        e.points[i] = { float(i), 0, 0, -0.3f };
    return e;
}

// Linear blend: c = 0 gives from, c = 1 gives to. c is not clamped, so a value above 1 runs past
// the target.
vec2 toward(vec2 from, vec2 to, float c) { return { from.x + (to.x - from.x) * c, from.y + (to.y - from.y) * c }; }

} // namespace

bool KT_MultiStageEnvelope::isEditable() const
{
    // The upper limits are inclusive because n segments have n + 1 points: with 16 segments, index
    // 16 is the last point and a valid loop end.
    return numSegments >= 0 && numSegments <= kMaxSegments && loopStart >= 0 && loopStart <= numSegments
        && loopEnd >= 0 && loopEnd <= numSegments;
}

void KT_View_MultiStage::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_MultiStage>, int(sizeof(KT_View_MultiStage)),
        200, 100, 0x1700, 5);
}

KT_View_MultiStage::KT_View_MultiStage(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_MultiStage>;
    setDefaultName("MultiStage");
    initSlots(KT_EditorControlSetup::timerClient(kPorts, kColourNames, kGraphicNames));
    // Every record is filled before the engine has sent anything, so a first draw finds valid
    // counts and loop indexes.
    mEnvelopes.fill(freshEnvelope());
    updateGraphArea();
}

int KT_View_MultiStage::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    P own[5] = {
        P::make("layerOffset", P::kInt, &mLayerOffset, 0, 28, 0),
        P::make("alpha icon off", P::kFloat, &mAlphaIconOff, 0, 100, 100),
        P::make("line width", P::kFloat, &mLineWidth, 1, 10, 1),
        P::make("dot size", P::kFloat, &mDotSize, 3, 10, 5),
        P::make("dot shape", P::kInt, &mDotShape, 0, 1, 0, kDotShapes),
    };
    // These indexes are positions in the table above, line width and dot size. A record inserted
    // before them would shift the finer step to the wrong property.
    own[2].step = 0.1f;
    own[3].step = 0.1f;
    // The result is the number of records written, not the number available: capacity 3 gives the
    // first three, and null records give 0.
    int count = 0;
    for (const P& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

// Reverse lookup of kDataPort. Phase ports and unknown numbers give -1, which callers use to tell
// envelope data from the rest.
int KT_View_MultiStage::envelopeOfDataPort(int port) const
{
    for (int e = 0; e < kEnvelopes; ++e)
        if (kDataPort[e] == port)
            return e;
    return -1;
}

// A module state message carries the envelope's name as a terminated string: "MSEG3" with value 0
// marks envelope index 2 inactive. Names of unconnected envelopes are ignored. The base class
// receives the message in either case.
void KT_View_MultiStage::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageModuleState && data) {
        const char* name = static_cast<const char*>(data);
        for (int e = 0; e < kEnvelopes; ++e) {
            char wanted[8];
            std::snprintf(wanted, sizeof wanted, "MSEG%d", e + 1);
            if (std::strcmp(name, wanted) != 0 || !mPorts[kDataPort[e]].parameter)
                continue;
            if (mActive[size_t(e)] != value) {
                mActive[size_t(e)] = value;
                invalidate();
            }
        }
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_View_MultiStage::connectParameterPort(int port, KT_parameter* parameter)
{
    // The lowest connected envelope becomes current: connecting MSEG3 first selects index 2, MSEG1
    // then selects 0, and MSEG2 after that changes nothing. The scan includes the port itself, so
    // replacing the parameter on an occupied port keeps the selection. It must run before the base
    // class is handed the new parameter, or the port could count as occupied already.
    const int e = envelopeOfDataPort(port);
    if (parameter && e >= 0) {
        bool earlier = false;
        for (int i = 0; i <= e; ++i)
            earlier |= mPorts[kDataPort[i]].parameter != nullptr;
        if (!earlier)
            mCurrent = e;
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_MultiStage::setParameterValue(int port, const void* value)
{
    const int e = envelopeOfDataPort(port);
    // Phase ports stop here; their value is fetched by the timer instead.
    if (e < 0)
        return;
    KT_ViewControl::setParameterValue(port, value);
    KT_MultiStageEnvelope& record = mEnvelopes[size_t(e)];
    // The caller may pass the local record itself. There is nothing to copy then, and memcpy must
    // not be given overlapping ranges.
    if (value == &record)
        return;
    const KT_parameter* p = mPorts[port].parameter;
    if (!value || !p) {
        KT_STD::consolePrintf("KT_View_MultiStage::setParameterValue ( int inNumPort, void* inValue ) value NULL\n");
        return;
    }
    // The engine's block is as long as the parameter says, and the record holds 560 bytes.
    const size_t size = size_t(std::min(KT_Draw::truncClamp(p->max, 0, kRecordSize), kRecordSize));
    // A block shorter than the record replaces just its beginning; the rest keeps its earlier
    // contents.
    std::memcpy(&record, value, size);
    // The settings are read from the current envelope whichever record has just arrived, so data
    // for another envelope does not bring in that envelope's drag mode or snaps.
    unpackSettings();
}

void KT_View_MultiStage::unpackSettings()
{
    // Bits 0 to 2 hold the drag mode, bits 8 to 14 the unit snap and bits 16 to 22 the value snap:
    // 0x00050402 gives mode 2, unit snap 4 and value snap 5. Modes 3 to 7 become 2, because the
    // mode indexes the three drag icons.
    const uint32_t s = current().settings;
    mDragMode = std::min(2, int(s & 7));
    mUnitSnap = float(s >> 8 & 0x7f);
    mValueSnap = float(s >> 16 & 0x7f);
}

void KT_View_MultiStage::packSettings()
{
    // Inverse of unpackSettings. Snaps lose their fraction, and bits outside the three fields are
    // written as 0. The drag mode goes in unmasked, so it has to stay within its three bits.
    current().settings = uint32_t(KT_Draw::truncClamp(mValueSnap, 0, 127)) << 16
        | uint32_t(KT_Draw::truncClamp(mUnitSnap, 0, 127)) << 8 | uint32_t(mDragMode);
}

void KT_View_MultiStage::setVisible(bool visible, int layers, bool withSiblings)
{
    KT_ViewControl::setVisible(visible, layers, withSiblings);
    // The lowest set layer bit picks the envelope: with mLayerOffset 4 and mask 0x40, bit 6 gives
    // index 2, which is MSEG3. Hiding the view, or having layer 0 set, counts as bit 0. An index
    // out of range or an unconnected envelope leaves the selection as it was.
    const uint32_t mask = uint32_t(getLayerMask());
    int b = mask ? std::countr_zero(mask) : 32;
    if (!visible || (mask & 1))
        b = 0;
    const int e = b - mLayerOffset;
    if (e >= 0 && e < kEnvelopes && mPorts[kDataPort[e]].parameter) {
        mCurrent = e;
        unpackSettings();
    }
}

void KT_View_MultiStage::timer()
{
    if (!isVisible(true) || mPointerMode == 0)
        return;
    const KT_parameter* p = mPorts[kPhasePort[mCurrent]].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const void* value = p && vi ? vi->getParameterValue(p->ParamID) : nullptr;
    if (!value)
        return;
    float phase;
    std::memcpy(&phase, value, sizeof phase);
    // mPhase changes only when the threshold is passed, so slow movement adds up until it shows.
    // In mode 1, a stored 2.0 ignores 2.05 but redraws at 2.15; other non-zero modes follow five
    // times finer.
    const float threshold = mPointerMode == 1 ? 0.1f : 0.02f;
    if (std::fabs(phase - mPhase) > threshold) {
        mPhase = phase;
        invalidate();
    }
}

void KT_View_MultiStage::updateGraphArea()
{
    // Margins are 5 pixels left and right, 12 above for the loop band and 16 below for the icon
    // strip. A view 100 high has its graph from 12 to 84.
    mX0 = mBounds.x + 5;
    mY0 = mBounds.y + 12;
    mW = mBounds.w - 10;
    mH = mBounds.h - 28;
}

// Starts from the thirds of the straight line, then lets the curve value of larger magnitude act
// alone; b wins a tie. b pulls both handles to the same corner and gives a bow, a pulls them to
// opposite corners and gives an S. From (0,0) to (30,30) with a = 0 and b = 0.5, the handles move
// from (10,10) and (20,20) to (20,5) and (25,10).
void KT_View_MultiStage::controlPoints(vec2 p0, vec2 p1, float a, float b, vec2& c1, vec2& c2)
{
    c1 = toward(p0, p1, 0.33333f);
    c2 = toward(p0, p1, 0.66667f);
    const vec2 lateCorner { p1.x, p0.y }, earlyCorner { p0.x, p1.y };
    if (std::fabs(a) <= std::fabs(b)) {
        const float c = std::fabs(b);
        const vec2 corner = b >= 0 ? lateCorner : earlyCorner;
        c1 = toward(c1, corner, c);
        c2 = toward(c2, corner, c);
    } else {
        const float c = std::fabs(a);
        c1 = toward(c1, a >= 0 ? earlyCorner : lateCorner, c);
        c2 = toward(c2, a >= 0 ? lateCorner : earlyCorner, c);
    }
}

// The caller sets the line colour first and must keep segments within the array, since point index
// segments is read too.
void KT_View_MultiStage::drawEnvelope(KT_Context* context, const KT_MultiStageEnvelope& env, int segments, bool isCurrent)
{
    for (int i = 0; i < segments; ++i) {
        const KT_MultiStagePoint& a = env.points[i];
        const KT_MultiStagePoint& b = env.points[i + 1];
        KT_CubicSegment s;
        s.p0 = { timeToX(a.time), levelToY(a.level) };
        s.p3 = { timeToX(b.time), levelToY(b.level) };
        controlPoints(s.p0, s.p3, a.curveA, a.curveB, s.c1, s.c2);
        const bool selected = isCurrent && i == mSelectedSegment && mColours[kSelectDot];
        if (selected)
            context->setColour(mColours[kSelectDot]);
        KT_SegmentArray path { s };
        context->strokeCurrentPath(path, false, mLineWidth);
        // Segments are stroked one by one so that the selected one can have its own colour; the
        // line colour is put back here for those that follow.
        if (selected) {
            KT_Colour* line = !mActive[size_t(mCurrent)] && mColours[kOffLine] ? mColours[kOffLine] : mColours[kLine];
            if (line)
                context->setColour(line);
        }
    }
}

void KT_View_MultiStage::drawFill(KT_Context* context, const KT_MultiStageEnvelope& env, int segments)
{
    // Without a segment path.back() below would have no element, and without a positive time
    // extent there is no area to fill.
    if (segments <= 0 || !(env.points[segments].time > env.points[0].time))
        return;
    KT_SegmentArray path;
    for (int i = 0; i < segments; ++i) {
        KT_CubicSegment s;
        s.p0 = { timeToX(env.points[i].time), levelToY(env.points[i].level) };
        s.p3 = { timeToX(env.points[i + 1].time), levelToY(env.points[i + 1].level) };
        controlPoints(s.p0, s.p3, env.points[i].curveA, env.points[i].curveB, s.c1, s.c2);
        path.push_back(s);
    }
    // Closes the outline down the right side, along the bottom and up the left side. A side is
    // left out where the curve already ends on the bottom edge, as its length would be zero.
    const float bottom = mY0 + mH;
    const vec2 last = path.back().p3, first = path.front().p0;
    if (last.y != bottom)
        path.push_back(makeStraightSegment(last, { last.x, bottom }));
    path.push_back(makeStraightSegment({ last.x, bottom }, { first.x, bottom }));
    if (first.y != bottom)
        path.push_back(makeStraightSegment({ first.x, bottom }, first));
    context->setColour(mColours[kFill]);
    context->fillCurrentPath(path);
}

void KT_View_MultiStage::drawBands(KT_Context* context)
{
    const float bx = mBounds.x, by = mBounds.y, bw = mBounds.w, bh = mBounds.h;
    KT_Colour* back = mColours[kBackground];
    const KT_MultiStageEnvelope& env = current();
    // Both loop indexes address the point array below, so they are tested against its last index,
    // 32, first. A bad index gives a plain background without a loop marker.
    const bool loopKnown = env.loopStart >= 0 && env.loopStart <= 32 && env.loopEnd >= 0 && env.loopEnd <= 32;
    if (!mColours[kLoopRegion] || !loopKnown) {
        context->setColour(back);
        context->fillRect(mBounds);
    } else {
        KT_Colour* marker = (mDragState == kLoopStartDrag || mDragState == kLoopEndDrag) && mColours[kSelectLoop]
            ? mColours[kSelectLoop]
            : mColours[kLoopRegion];
        const float xs = timeToX(env.points[env.loopStart].time), xe = timeToX(env.points[env.loopEnd].time);
        // A loop of no length has no region to fill, so a triangle pointing at its position stands
        // in. The 8 pixel allowance keeps it while part of it still shows at an edge.
        if (env.loopStart == env.loopEnd) {
            context->setColour(back);
            context->fillRect({ bx, by, bw, 12 });
            if (bx - 8 < xs && xs < bx + bw + 8) {
                context->setColour(marker);
                const vec2 triangle[3] = { { xs - 8, by + 2 }, { xs, by + 11 }, { xs + 8, by + 2 } };
                context->fillPath(triangle, 3, nullptr);
            }
        } else {
            // The band is painted in up to three pieces: with the view from 0 to 200 and the loop
            // from 50 to 120, background to 50, marker to 120, background to 200. A visible loop
            // gets at least 2 pixels so that it does not vanish when zoomed out.
            if (xs > bx) {
                context->setColour(back);
                context->fillRect({ bx, by, std::min(bw, xs - bx), 12 });
            }
            if (xe > bx && xs < bx + bw) {
                const float left = std::max(bx, xs);
                context->setColour(marker);
                context->fillRect({ left, by, std::max(2.0f, std::min(bx + bw, xe) - left), 12 });
            }
            const float regionEnd = std::max(bx, xe);
            if (regionEnd < bx + bw) {
                context->setColour(back);
                context->fillRect({ regionEnd, by, bx + bw - regionEnd, 12 });
            }
        }
    }
    if (mColours[kGrid]) {
        context->setColour(mColours[kGrid]);
        context->drawLine({ bx + 1.5f, by + 11.5f }, { bx + bw - 0.5f, by + 11.5f }, 0.5f);
    }
    context->setColour(back);
    context->fillRect({ bx, by + 12, bw, bh - 12 });
    if (mColours[kGrid]) {
        context->setColour(mColours[kGrid]);
        context->drawLine({ bx + 1.5f, by + bh - 15.5f }, { bx + bw - 0.5f, by + bh - 15.5f }, 0.5f);
    }
}

void KT_View_MultiStage::drawGrid(KT_Context* context)
{
    context->setFontSize(9);
    // The view never leaves 0 ... 128 units, but the loop is bounded all the same.
    const int first = KT_Draw::truncClamp(mOffset, -1000, 1000);
    const int last = KT_Draw::truncClamp(mOffset + mSpan, -1000, 1000);
    int stride = 1;
    int c = last - first;
    // Doubles the label spacing for wide views to keep the numbers apart: a span of 24 labels
    // every unit, 30 every 2nd, and 100 every 8th, as the count goes 100, 50, 25, 12.
    if (c > 24) {
        int before;
        do {
            before = c;
            stride *= 2;
            c /= 2;
        } while (before > 49);
    }
    for (int i = first; i <= last; ++i) {
        const float x = timeToX(float(i));
        const bool major = i % stride == 0;
        if (mColours[kGrid]) {
            context->setColour(mColours[kGrid]);
            context->drawLine({ x + 0.5f, mY0 + mH + 0.5f }, { x + 0.5f, major ? mY0 - 11.5f : mY0 + 0.5f }, 0.5f);
        }
        // Labels count from 1, so unit 0 reads "1". None is started in the last 16 pixels, where
        // it would run past the graph.
        if (major && x <= mX0 + mW - 16) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", i + 1);
            if (mColours[kText])
                context->setColour(mColours[kText]);
            const KT_Rect r { x + 3.5f, mY0 - 12, 32, 12 };
            context->drawText(text, &r, 0, 0);
        }
    }
}

void KT_View_MultiStage::drawPoints(KT_Context* context, const KT_MultiStageEnvelope& env, int points)
{
    const float half = mDotSize / 2;
    for (int i = 0; i < points; ++i) {
        const vec2 p { timeToX(env.points[i].time), levelToY(env.points[i].level) };
        // Skips a dot only when it lies wholly outside the graph area; one that is partly inside
        // is still drawn.
        if (p.x + half < mX0 || p.x - half > mX0 + mW || p.y + half < mY0 || p.y - half > mY0 + mH)
            continue;
        KT_Colour* colour = mColours[kDot];
        // Selection takes precedence over the loop colour, so a selected loop point shows as
        // selected.
        if (i == mSelectedPoint && mColours[kSelectDot])
            colour = mColours[kSelectDot];
        else if ((i == env.loopStart || i == env.loopEnd) && mColours[kLoopPoint])
            colour = mColours[kLoopPoint];
        if (colour)
            context->setColour(colour);
        if (mDotShape == 1)
            context->fillCircle(p, half);
        else
            context->fillRect({ p.x - half, p.y - half, mDotSize, mDotSize });
    }
}

void KT_View_MultiStage::draw(KT_Context* context)
{
    if (!context)
        return;
    // A running drag is advanced before painting. The position is the press point plus the whole
    // mouse travel since then, not a sum of steps: pressed at 40 with the mouse at 300, now at
    // 310, gives 50.
    if (mDragState != kNone && mView) {
        const vec2 now = mView->getLastMousePoint();
        trackMouse({ mDown.x + now.x - mDownMouse.x, mDown.y + now.y - mDownMouse.y }, false);
    }
    const float bx = mBounds.x, by = mBounds.y, bh = mBounds.h;
    context->saveState();
    context->setClipRect(mBounds);
    if (KT_Graphic* g = mGraphics[kGraphicBackground])
        g->draw(context, mBounds, 1);
    // The bounds may have changed since the last frame, and the bands, grid and dots below are
    // placed from this area.
    updateGraphArea();
    for (int i = 0; i < 3; ++i) {
        KT_Graphic* g = mGraphics[kEnvDrag0 + i];
        if (i == mDragMode || !g)
            continue;
        mIconRects[size_t(i)] = { bx + 10 + float(i) * g->getWidth(), by + bh - g->getHeight() - 3, g->getWidth(), g->getHeight() };
        g->drawFrame(context, mIconRects[size_t(i)], 0, 0, 1, 0, mAlphaIconOff / 100);
    }
    if (mColours[kBackground])
        drawBands(context);
    if (mPointerMode != 0 && mColours[kPhaseLine] && mPhase >= 0) {
        // Whole pixel plus a half centres the 1 pixel line on a pixel column, so it stays sharp:
        // 34.8 becomes 34.5.
        const float x = std::trunc(timeToX(mPhase)) + 0.5f;
        context->setColour(mColours[kPhaseLine]);
        context->drawLine({ x, mY0 + 1.5f }, { x, by + bh - 19 }, 1);
    }
    if (mColours[kBorder]) {
        context->setColour(mColours[kBorder]);
        context->strokeRect({ bx + 0.5f, by + 0.5f, mBounds.w - 1, bh - 1 }, 0.8f);
    }
    if (KT_Graphic* g = mGraphics[kEnvDrag0 + mDragMode]) {
        mIconRects[size_t(mDragMode)] = { bx + 10 + float(mDragMode) * g->getWidth(), by + bh - g->getHeight() - 3,
            g->getWidth(), g->getHeight() };
        g->draw(context, mIconRects[size_t(mDragMode)], 1);
    }
    const KT_MultiStageEnvelope& env = current();
    int segments = env.numSegments;
    // The count comes straight from the engine's block and would index past the points. Too large
    // a count is logged and drawn as 4 segments; a negative one becomes 0.
    if (segments > KT_MultiStageEnvelope::kMaxSegments) {
        KT_STD::consolePrintf("oh - env[ %d ].numSegments %d\n", mCurrent, segments);
        segments = 4;
    }
    segments = std::max(0, segments);
    if (mColours[kFill])
        drawFill(context, env, segments);
    drawGrid(context);
    if (mColours[kShadeEnv])
        context->setColour(mColours[kShadeEnv]);
    for (int e = 0; e < kEnvelopes; ++e) {
        const KT_MultiStageEnvelope& other = mEnvelopes[size_t(e)];
        if (e == mCurrent || !mPorts[kDataPort[e]].parameter || !mActive[size_t(e)])
            continue;
        // Here an oversized count drops the envelope for this frame instead of shortening it, as
        // it is just backdrop.
        if (other.numSegments > KT_MultiStageEnvelope::kMaxSegments) {
            KT_STD::consolePrintf("env[ %d ].numSegments %d\n", e, other.numSegments);
            continue;
        }
        drawEnvelope(context, other, std::max(0, other.numSegments), false);
    }
    // The backdrop has changed the colour, so the current envelope's own is set again. It is drawn
    // last to lie on top.
    KT_Colour* line = !mActive[size_t(mCurrent)] && mColours[kOffLine] ? mColours[kOffLine] : mColours[kLine];
    if (line)
        context->setColour(line);
    drawEnvelope(context, env, segments, true);
    // n segments have n + 1 dots, so a count of 0 still shows one; a negative count shows none.
    drawPoints(context, env, env.numSegments >= 0 ? segments + 1 : 0);
    context->restoreState();
}
