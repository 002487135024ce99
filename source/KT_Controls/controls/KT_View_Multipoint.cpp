/*
 * Draws and edits sixteen waves, as curves of points with tensions or as rows of plain values,
 * with mMode choosing which. Values arriving on the ports are checked, then copied into mCurves
 * and mValues or used to move the wave position and the mode. Mouse edits change those same blocks
 * in place and send the whole block back through its port. Curve coordinates run from 0 to 1 in x
 * and -1 to 1 in y, and become pixels inside plotRect. A gesture runs mouseDown, mouseDrag,
 * mouseUp, and the later calls rely on the state the press left behind. Changed waves are reported
 * to an attached order strip.
 */
#include "KT_View_Multipoint.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_PathSimplify.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_MultiOrder.h"
#include "KT_View_MultipointShape.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kCurveKinds[] = { 516 };
constexpr int32_t kValueKinds[] = { 1028 };
constexpr int32_t kSelectKinds[] = { 1 };
constexpr int32_t kModeKinds[] = { 0 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Curve", 1, kCurveKinds },
    { 1, "Wavetables", 1, kValueKinds },
    { 2, "Select", 1, kSelectKinds },
    { 3, "Mode", 1, kModeKinds },
};
// The constructor passes the count 8 by hand and the drawing code reads the slots by index, so a
// new name means changing numColours too, and reordering names changes what each slot colours.
constexpr char kColourNames[][32] = { "Background", "Border", "Dot", "Line", "Text", "SelectDot", "MorphCurve",
    "Curve Fill" };
constexpr char kGraphicNames[][32] = { "Background" };
// The position is the stored value: drawDot paints a circle for 1 and a square otherwise, matching
// the 0 to 1 range in getProperties.
constexpr KT_View_Property::ItemName kDotShapes[] = { "square", "circle", "" };

} // namespace

KT_View_Multipoint::KT_View_Multipoint(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_Multipoint>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 4;
    d.portDescriptors = kPorts;
    d.numColours = 8;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    // Every wave starts with the same four points. Their x values rise from 0, an order that
    // dragTo preserves by swapping and that the segment drawing needs, since it joins point s to
    // point s + 1.
    mCurves.pointCount = 4;
    const float xs[4] = { 0, 0.1f, 0.5f, 0.9f }, ys[4] = { 0, 0.5f, 0, -0.5f };
    for (int w = 0; w < kWaves; ++w)
        for (int p = 0; p < 4; ++p) {
            mCurves.x[w][p] = xs[p];
            mCurves.y[w][p] = ys[p];
        }
}

KT_View_Multipoint::~KT_View_Multipoint() = default;

void KT_View_Multipoint::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Multipoint>,
        int(sizeof(KT_View_Multipoint)), 200, 100, 0x1700, 3);
}

// The records are built from the addresses of members. At most capacity of them are written and
// the number written is returned, so a null array gives 0.
int KT_View_Multipoint::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    P own[3] = {
        P::make("line width", P::kFloat, &mLineWidth, 1, 10, 1),
        P::make("dot size", P::kFloat, &mDotSize, 3, 10, 5),
        P::make("dot shape", P::kInt, &mDotShape, 0, 1, 0, kDotShapes),
    };
    own[0].step = 0.1f;
    own[1].step = 0.1f;
    int count = 0;
    for (const P& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

KT_View_MultiOrder* KT_View_Multipoint::getOrderStrip() const { return mStrip.get(); }

// Does nothing without an attached strip, so callers need not check for one.
void KT_View_Multipoint::markOnStrip(int wave)
{
    if (KT_View_MultiOrder* strip = mStrip.get())
        strip->markPoint(wave);
}

void KT_View_Multipoint::markAll()
{
    for (int w = 0; w < kWaves; ++w)
        markOnStrip(w);
}

// Sends the address of the member block itself, so moving one point passes all waves.
// setParameterValue recognises that address and skips the copy.
void KT_View_Multipoint::sendCurves() { ParameterValueSet(kCurvePort, &mCurves); }
void KT_View_Multipoint::sendValues() { ParameterValueSet(kWavetablesPort, &mValues); }

// The inset of 5 on each side leaves room for half of the largest dot, size 10, when a point sits
// on the edge.
KT_Rect KT_View_Multipoint::plotRect() const
{
    return { mBounds.x + 5, mBounds.y + 5, mBounds.w - 10, mBounds.h - 10 };
}

// Engine to editor ---------------------------------------------------------------------------------

void KT_View_Multipoint::setParameterValue(int port, const void* value)
{
    // The base gets the call for any port number; the range check after it protects the index into
    // mPorts.
    KT_ViewControl::setParameterValue(port, value);
    if (port < 0 || port >= mNumPorts)
        return;
    KT_parameter* parameter = mPorts[port].parameter;
    if (port == kCurvePort || port == kWavetablesPort) {
        void* block = port == kCurvePort ? static_cast<void*>(&mCurves) : static_cast<void*>(&mValues);
        const int blockSize = port == kCurvePort ? int(sizeof mCurves) : int(sizeof mValues);
        // The value is our own block, as when sendCurves or sendValues comes back round, so there
        // is nothing to copy.
        if (value == block)
            return;
        if (!value || !parameter) {
            KT_STD::consolePrintf("KT_View_Multipoint::setParameterValue ( int inNumPort, void* inValue ) value NULL\n");
            return;
        }
        // The declared size comes with the engine's record: a short block would leave stale bytes behind
        // and a long one would run past ours, so only a whole block is taken, and only its own bytes.
        const float declared = parameter->max;
        if (port == kWavetablesPort && declared != float(blockSize))
            KT_STD::consolePrintf("oops... Wavevalues size is %d\n", std::isfinite(declared) ? int(declared) : -1);
        // Written as a negated comparison so that NaN is refused along with sizes that are too
        // small.
        if (!(declared >= float(blockSize))) {
            debugPrint(KT_LogLevel::warning, "KT_View_Multipoint: refused a block of %d bytes on port %d, expected %d",
                std::isfinite(declared) ? int(declared) : -1, port, blockSize);
            return;
        }
        if (port == kCurvePort) {
            int32_t count;
            // The count is read and checked before the block is copied, so a refused block leaves
            // mCurves as it was. Later loops use pointCount as an array limit and depend on this
            // check.
            std::memcpy(&count, static_cast<const char*>(value) + offsetof(MultipointCurves, pointCount), 4);
            if (count < 0 || count > kMaxPoints) {
                debugPrint(KT_LogLevel::warning, "KT_View_Multipoint: refused a curve block with %d points", int(count));
                return;
            }
        }
        std::memcpy(block, value, size_t(blockSize));
        markAll();
        return;
    }
    if (port == kSelectPort) {
        if (!parameter || !value)
            return;
        // Subtracting the minimum makes the position zero-based: with a minimum of 1, a value of 3
        // gives 2. mWavePosition keeps its fraction for the morph curve.
        const float v = *static_cast<const float*>(value) - parameter->min;
        mWavePosition = std::isfinite(v) ? v : 0;
        if (mWaveSource == kFollowSelect) {
            // Rounds to the nearest wave, so 3.7 edits wave index 4 while the morph is drawn
            // between 3 and 4. The clamp below comes before the cast because converting a huge
            // float to int is undefined.
            const float rounded = mWavePosition + (mWavePosition < 0 ? -0.49999997f : 0.49999997f);
            const int r = int(std::clamp(rounded, -1.0f, 16.0f));
            const int wave = std::clamp(r, 0, kWaves - 1);
            if (wave != mCurrentWave) {
                mCurrentWave = wave;
                if (KT_View_MultiOrder* strip = mStrip.get())
                    strip->setSelectedPoint(mCurrentWave);
            }
        }
        invalidate();
        return;
    }
    if (port == kModePort && value) {
        const float v = *static_cast<const float*>(value);
        // The added 0.1 lets a value slightly under a whole number count as that number: 1.95
        // becomes 2.05, truncates to 2 and gives m = 1. Port values 1, 2 and 3 lead to modes 1, 2
        // and 2; everything else, NaN included, leads to 0.
        const int m = std::isfinite(v) ? int(std::clamp(v + 0.1f, -8.0f, 8.0f)) - 1 : -1;
        const int mode = m == 0 ? 1 : (m == 1 || m == 2) ? 2 : 0;
        if (mode == mMode)
            return;
        mMode = mode;
        // waveShape hands the mode on to the blend, so any wave may now look different.
        markAll();
        invalidate();
    }
}

// Waves as drawn -----------------------------------------------------------------------------------

struct KT_View_Multipoint::WaveShape {
    // Segment code reads x and y at segment + 1 with segment up to pointCount - 1, so the wave has
    // to carry a closing entry at index pointCount.
    KT_MultipointShape::Wave wave;
};

// Passing the same wave as partner with fraction 0 gives that wave unmorphed, which is how draw
// gets the current one.
KT_View_Multipoint::WaveShape KT_View_Multipoint::waveShape(int wave, int partner, float fraction) const
{
    WaveShape s;
    s.wave = KT_MultipointShape::blend(mCurves, wave, partner, fraction, mMode == 1);
    return s;
}

void KT_View_Multipoint::morphWave(int& wave, float& fraction) const
{
    // The selector should span the sixteen waves; anything beyond is held at the ends.
    const float p = std::clamp(mWavePosition, 0.0f, float(kWaves - 1));
    // Position 3.7 gives wave 3 and fraction 0.7. At the upper end the result is wave 15 with
    // fraction 0, so callers must wrap or hold wave + 1, and either choice looks the same.
    wave = int(p);
    fraction = p - float(wave);
}

// Samples one segment into pixel points, thins them and returns how many were written to out. The
// result may be 0, so callers must not assume a point per segment.
int KT_View_Multipoint::buildSegmentPolyline(const WaveShape& shape, int segment, vec2* out, int capacity) const
{
    const KT_Rect r = plotRect();
    const KT_MultipointShape::Wave& w = shape.wave;
    const float xa = w.x[segment], xb = w.x[segment + 1];
    const vec2 a { r.x + 0.5f + r.w * xa, r.y + (r.h * w.y[segment] + r.h) / 2 };
    const vec2 b { r.x + 0.5f + r.w * xb, r.y + (r.h * w.y[segment + 1] + r.h) / 2 };
    const float dx = b.x - a.x, dy = b.y - a.y;
    // Skips segments shorter than about a third of a pixel, and NaN coordinates too, since the
    // comparison is negated.
    if (!(dx * dx + dy * dy >= 0.1f)) {
        debugPrint("NOT DRAWING SEGMENT %d", segment);
        return 0;
    }
    vec2 points[32];
    points[0] = a;
    float x = a.x, t = 0;
    // 31 equal steps carry 32 samples from one end of the segment to the other.
    for (int k = 1; k < 32; ++k) {
        x += (b.x - a.x) / 31;
        t += 1.0f / 31;
        const float y = KT_MultipointShape::segmentY(w, segment, t);
        points[k] = { x, r.y + (r.h * y + r.h) / 2 };
    }
    const int c = optimizePath(points, 32, 0.5f, 0.2f);
    if (capacity <= 0)
        return 0;
    // When the points don't fit, just the segment's last one is written, so a path being gathered
    // still reaches the next segment's start.
    if (c >= capacity) {
        out[0] = points[c - 1];
        return 1;
    }
    std::copy(points, points + c, out);
    return c;
}

// Index pointCount is the closing dot: it sits on the right edge at the height of point 0, or at
// mid-height when there are no points. A y of -1 is the top of the plot and +1 the bottom.
vec2 KT_View_Multipoint::pointPosition(int index) const
{
    const KT_Rect r = plotRect();
    const int n = mCurves.pointCount;
    const int w = mCurrentWave;
    if (index >= n) {
        const float y0 = n > 0 ? mCurves.y[w][0] : 0;
        return { r.x + r.w, r.y + (r.h * y0 + r.h) / 2 };
    }
    return { r.x + r.w * mCurves.x[w][index], r.y + (r.h * mCurves.y[w][index] + r.h) / 2 };
}

void KT_View_Multipoint::drawDot(KT_Context* context, int index) const
{
    vec2 c = pointPosition(index);
    if (index >= mCurves.pointCount && mMode == 1)
        c.y = plotRect().y + plotRect().h;
    if (mColours[kDot])
        context->setColour(mColours[kDot]);
    // Set after the plain dot colour so that it wins for selected points. An empty slot leaves the
    // previous colour in force.
    if (mColours[kSelectDot] && isSelected(index))
        context->setColour(mColours[kSelectDot]);
    const float s = mDotSize;
    if (mDotShape == 1)
        context->fillCircle(c, s / 2);
    else
        context->fillRect({ c.x - s / 2, c.y - s / 2, s, s });
}

void KT_View_Multipoint::draw(KT_Context* context)
{
    context->saveState();
    context->setClipRect(mBounds);
    const KT_Rect r = plotRect();
    if (KT_Graphic* background = mGraphics[0])
        background->draw(context, mBounds, 1.0f);
    else {
        if (mColours[kBackground]) {
            context->setColour(mColours[kBackground]);
            context->fillRect(mBounds);
        }
        if (mColours[kBorder]) {
            context->setColour(mColours[kBorder]);
            context->strokeRect({ mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1, mBounds.h - 1 }, 0.8f);
        }
    }
    if (mColours[kText]) {
        char label[32];
        std::snprintf(label, sizeof label, "Wave %d", mCurrentWave + 1);
        context->setColour(mColours[kText]);
        context->setFontSize(32);
        context->drawText(label, &r, 1, 2);
    }
    int w;
    float f;
    morphWave(w, f);
    const int n = mCurves.pointCount;
    if (mMode != 2) {
        const WaveShape current = waveShape(mCurrentWave, mCurrentWave, 0);
        if (mColours[kCurveFill] && n > 0) {
            // Entry 0 is kept free for the baseline point. The limit of 1000 in the loop leaves
            // room in the 1024 entries for the closing one. The buffer is static, so two draws
            // must not overlap.
            static vec2 fill[1024];
            int count = 1;
            for (int s = 0; s < n; ++s)
                count += buildSegmentPolyline(current, s, fill + count, 1000 - count);
            // The count starts at 1, so more than 2 means at least two curve points. The path is
            // then closed down to the middle line, where y is 0.
            if (count > 2) {
                fill[0] = { fill[1].x, r.y + r.h / 2 };
                fill[count] = { fill[count - 1].x, r.y + r.h / 2 };
                context->setColour(mColours[kCurveFill]);
                context->fillPath(fill, count + 1, nullptr);
            }
        }
        // The partner of wave 15 wraps to wave 0, but the fraction is 0 there, so wave 0 adds
        // nothing.
        const WaveShape morph = waveShape(w, (w + 1) % kWaves, f);
        if (mColours[kMorphCurve])
            context->setColour(mColours[kMorphCurve]);
        for (int s = 0; s < n; ++s) {
            const float xa = r.x + r.w * morph.wave.x[s], xb = r.x + r.w * morph.wave.x[s + 1];
            auto yAt = [&](float t) { return r.y + (r.h * KT_MultipointShape::segmentY(morph.wave, s, t) + r.h) / 2; };
            vec2 last { xa, yAt(0) };
            for (int k = 1; k <= 10; ++k) {
                const vec2 next { xa + (xb - xa) * float(k) / 10, yAt(float(k) / 10) };
                context->drawLine(last, next, 1);
                last = next;
            }
        }
        for (int s = 0; s < n; ++s) {
            vec2 line[100];
            int c = buildSegmentPolyline(current, s, line, 100);
            if (c > 1) {
                if (mColours[kLine])
                    context->setColour(mColours[kLine]);
                c = optimizePath(line, c, 0.5f, 0.2f);
                if (c > 1)
                    context->strokePath(line, c, false, mLineWidth);
            }
        }
        // Runs to n inclusive to draw the closing dot, and comes last so that the dots lie over
        // the curves.
        for (int i = 0; i <= n; ++i)
            drawDot(context, i);
    } else {
        // Holds the partner at the last wave so that the lookup in mValues stays inside the array.
        const int partner = std::min(w + 1, kWaves - 1);
        auto xAt = [&](int k) { return r.x + 0.5f + float(k) * r.w / 127; };
        if (mColours[kMorphCurve])
            context->setColour(mColours[kMorphCurve]);
        auto blended = [&](int k) {
            const float a = mValues.values[w][k], b = mValues.values[partner][k];
            return r.y + r.h / 2 + 0.5f - (a + (b - a) * f) * r.h / 2;
        };
        for (int k = 0; k < kValues - 1; ++k)
            context->drawLine({ xAt(k), blended(k) }, { xAt(k + 1), blended(k + 1) }, 1);
        if (mColours[kLine])
            context->setColour(mColours[kLine]);
        // One bar per value from the middle line; positive values go up here, whereas a positive
        // curve y goes down.
        for (int k = 0; k < kValues; ++k)
            context->drawLine({ xAt(k), r.y + r.h / 2 },
                { xAt(k), r.y + r.h / 2 - mValues.values[mCurrentWave][k] * r.h / 2 }, 1);
    }
    if (mRubberBand) {
        if (mColours[kSelectDot])
            context->setColour(mColours[kSelectDot]);
        context->strokeRect(mRect, 1);
    }
    context->restoreState();
}

// Mouse ---------------------------------------------------------------------------------------------

int KT_View_Multipoint::hitTest(vec2 point) const
{
    // Distances are squared, so the reach is about 7.7 pixels. On a tie the lower index wins. The
    // closing dot is tested too, so the result can equal pointCount; -1 means no hit.
    float best = 60;
    int hit = -1;
    for (int i = 0; i <= mCurves.pointCount; ++i) {
        const vec2 p = pointPosition(i);
        const float d = (p.x - point.x) * (p.x - point.x) + (p.y - point.y) * (p.y - point.y);
        if (d < 59 && d < best) {
            best = d;
            hit = i;
        }
    }
    return hit;
}

void KT_View_Multipoint::clearSelection()
{
    mSelection.fill(0);
    mSelectedCount = 0;
}

// Returns true where a drag is to follow, and false after a point is toggled, added or removed.
bool KT_View_Multipoint::mouseDown(vec2 point, int modifiers)
{
    if (mMode == 2)
        return mouseDownValues(point, modifiers);
    mAnchor = mLastDrag = point;
    mDragFlags = 0;
    const int n = mCurves.pointCount;
    const int hit = hitTest(point);
    if (modifiers & kModControl) {
        // Point 0 can't be removed this way, and removal stops at four points. When the conditions
        // for removing or adding fail, the press falls through to the menu.
        if ((modifiers & kModCommand) && hit >= 1 && n > 4) {
            removePoint(hit);
            return false;
        }
        if ((modifiers & kModCommand) && hit < 0 && n < kMaxPoints) {
            const KT_Rect r = plotRect();
            insertPoint((point.x - r.x) / r.w, ((point.y - r.y) / r.h) * 2 - 1);
            return false;
        }
        return showPointMenu(point, hit);
    }
    if (hit >= 0 && (modifiers & kModShift)) {
        int& flag = mSelection[size_t(hit)];
        flag = flag ? 0 : 1;
        mSelectedCount += flag ? 1 : -1;
        invalidate();
        return false;
    }
    if (hit >= 0) {
        // Pressing a point that is already selected keeps the whole selection, so a group can be
        // dragged by any of its members.
        if (!mSelection[size_t(hit)]) {
            clearSelection();
            mSelection[size_t(hit)] = 1;
            mSelectedCount = 1;
        }
        // Bit 1 drags the incoming tension and bit 2 the outgoing one; both may be set. With 0 the
        // points themselves move.
        mDragFlags = ((modifiers & kModOption) ? 1 : 0) | ((modifiers & kModCommand) ? 2 : 0);
        mouseDownCurve(point, modifiers);
        mRubberBand = false;
        invalidate();
        return true;
    }
    // With Shift held, the rubber band adds to the existing selection.
    if (!(modifiers & kModShift))
        clearSelection();
    mRubberBand = true;
    mRect = { point.x, point.y, 0, 0 };
    invalidate();
    return true;
}

// Works out how far the selection may move before one of its points leaves the plot, and stores
// that in mRect as the area the mouse is held to. A point at y 0.5 allows a change from -1.5 to
// 0.5; with several points the tightest limits win.
void KT_View_Multipoint::mouseDownCurve(vec2, int)
{
    const int n = mCurves.pointCount;
    const int w = mCurrentWave;
    float dxMin = -1, dxMax = 1, dyMin = -2, dyMax = 2;
    // Point 0 limits just the vertical travel, because dragTo never moves it sideways.
    if (n >= 1 && mSelection[0]) {
        dyMin = std::max(dyMin, -(1 + mCurves.y[w][0]));
        dyMax = std::min(dyMax, 1 - mCurves.y[w][0]);
    }
    for (int p = 1; p < n; ++p)
        if (mSelection[size_t(p)]) {
            dxMin = std::max(dxMin, -mCurves.x[w][p]);
            dxMax = std::min(dxMax, 1 - mCurves.x[w][p]);
            dyMin = std::max(dyMin, -(1 + mCurves.y[w][p]));
            dyMax = std::min(dyMax, 1 - mCurves.y[w][p]);
        }
    const KT_Rect r = plotRect();
    mRect = { mAnchor.x + dxMin * r.w, mAnchor.y + dyMin * r.h / 2, (dxMax - dxMin) * r.w, (dyMax - dyMin) * r.h / 2 };
}

void KT_View_Multipoint::mouseDrag(vec2 point, int)
{
    // A rubber band goes on even when the mouse hasn't moved: a plain click then still gets its
    // small box from dragTo when mouseUp calls this.
    if (point.x == mLastDrag.x && point.y == mLastDrag.y && !mRubberBand)
        return;
    mLastDrag = point;
    dragTo(point, true);
}

// Swaps a point together with both tensions, so its curve shape travels with it. The selection is
// shared by all waves and is swapped on request.
void KT_View_Multipoint::swapPoints(int wave, int a, int b, bool withSelection)
{
    std::swap(mCurves.x[wave][a], mCurves.x[wave][b]);
    std::swap(mCurves.y[wave][a], mCurves.y[wave][b]);
    std::swap(mCurves.inTension[wave][a], mCurves.inTension[wave][b]);
    std::swap(mCurves.outTension[wave][a], mCurves.outTension[wave][b]);
    if (withSelection)
        std::swap(mSelection[size_t(a)], mSelection[size_t(b)]);
}

void KT_View_Multipoint::dragTo(vec2 point, bool send)
{
    if (mMode == 2) {
        dragValues(point, send);
        return;
    }
    if (mRubberBand) {
        // The extra pixel on each side gives a click without movement a 2 by 2 box that can still
        // catch a point.
        mRect = { std::min(point.x, mAnchor.x) - 1, std::min(point.y, mAnchor.y) - 1,
            std::fabs(mAnchor.x - point.x) + 2, std::fabs(mAnchor.y - point.y) + 2 };
        if (send)
            invalidate();
        return;
    }
    const KT_Rect r = plotRect();
    const int n = mCurves.pointCount;
    const int w = mCurrentWave;
    vec2 delta;
    if (mDragFlags == 0) {
        const vec2 p { std::clamp(point.x, mRect.x, mRect.x + mRect.w), std::clamp(point.y, mRect.y, mRect.y + mRect.h) };
        delta = { mAnchor.x - p.x, mAnchor.y - p.y };
        // 2 marks a selected point that has yet to move and 1 one that is done. The flags travel
        // with swapped points, so each point moves once even when its index changes.
        for (int i = 0; i < n; ++i)
            if (mSelection[size_t(i)])
                mSelection[size_t(i)] = 2;
        for (;;) {
            int i = 0;
            while (i < n && mSelection[size_t(i)] != 2)
                ++i;
            if (i >= n)
                break;
            mSelection[size_t(i)] = 1;
            const float ddx = i == 0 ? 0 : delta.x / r.w;
            float x = mCurves.x[w][i] - ddx;
            // Moving right past a neighbour swaps the two until x is in order again. With points
            // at 0.1 and 0.5 both moving by 0.45, the first lands on 0.55 and passes the second,
            // which then goes to 0.95 and passes it back.
            if (ddx < 0) {
                x = std::min(x, 1.0f);
                while (i < n - 1 && mCurves.x[w][i + 1] < x) {
                    swapPoints(w, i, i + 1, true);
                    ++i;
                }
            } else if (ddx > 0) {
                x = std::max(x, 0.0f);
                while (i > 0 && mCurves.x[w][i - 1] > x) {
                    swapPoints(w, i, i - 1, true);
                    --i;
                }
            }
            mCurves.x[w][i] = x;
            // The height of the plot spans 2 units of y, hence the factor 2: in a plot 200 high,
            // 50 pixels down adds 0.5.
            mCurves.y[w][i] = std::clamp(mCurves.y[w][i] - 2 * delta.y / r.h, -1.0f, 1.0f);
        }
    } else {
        delta = { mAnchor.x - point.x, mAnchor.y - point.y };
        // One pixel changes the tension by 0.01, so moving 20 pixels up lowers it by 0.2.
        const float k = 0.01f * delta.y;
        for (int p = 0; p < n; ++p) {
            if (!mSelection[size_t(p)])
                continue;
            if (mDragFlags & 1)
                mCurves.inTension[w][p] = std::clamp(mCurves.inTension[w][p] - k, -1.0f, 1.0f);
            if (mDragFlags & 2)
                mCurves.outTension[w][p] = std::clamp(mCurves.outTension[w][p] - k, -1.0f, 1.0f);
        }
    }
    mDragging = true;
    if (send)
        sendCurves();
    // The anchor follows the mouse, or its held position when points move, so the next call
    // applies just the new movement. mRect stays put, since it was fixed in absolute pixels at the
    // press.
    mAnchor = { mAnchor.x - delta.x, mAnchor.y - delta.y };
}

void KT_View_Multipoint::mouseUp(vec2 point, int modifiers)
{
    // Applies the final position first, so the selection or thumbnail below reflects where the
    // button was released.
    mouseDrag(point, modifiers);
    mDragging = false;
    if (mRubberBand) {
        const int n = mCurves.pointCount;
        for (int i = 0; i <= n; ++i) {
            const vec2 p = pointPosition(i);
            const int flag = i == n ? 0 : i; // the end point stands for point 0
            // Testing the flag also keeps mSelectedCount right when the box holds both point 0 and
            // the closing dot.
            if (p.x >= mRect.x && p.x <= mRect.x + mRect.w && p.y >= mRect.y && p.y <= mRect.y + mRect.h
                && !mSelection[size_t(flag)]) {
                mSelection[size_t(flag)] = 1;
                ++mSelectedCount;
            }
        }
        invalidate();
    } else
        markOnStrip(mCurrentWave);
    mRubberBand = false;
    mDragFlags = 0;
}

bool KT_View_Multipoint::mouseDownValues(vec2 point, int modifiers)
{
    // -1 means the stroke has no earlier index, so the first value is set without a line leading
    // to it.
    mLastIndex = -1;
    if (modifiers & kModControl)
        return showValuesMenu(point);
    mDragFlags = (modifiers & kModCommand) ? 2 : (modifiers & kModOption) ? 1 : 0;
    const KT_Rect r = plotRect();
    // Still returns true, so a stroke may start outside the plot and begin writing once it enters.
    if (point.x < r.x || point.x > r.x + r.w || point.y < r.y || point.y > r.y + r.h)
        return true;
    // The press and the drag map x alike, so a stroke starts where the drag goes on.
    dragValues(point, true);
    return true;
}

void KT_View_Multipoint::dragValues(vec2 point, bool send)
{
    const KT_Rect r = plotRect();
    // Turns x into one of 128 indices: 10 pixels into a plot 256 wide gives 5. The negated test
    // below also rejects NaN.
    const float u = (point.x - r.x) * 128 / r.w;
    if (!(u >= 0 && u < 128))
        return;
    const int index = int(u);
    // Command writes 0 whatever the height; otherwise the middle line is 0 and the top edge 1.
    const float value = mDragFlags == 2 ? 0 : std::clamp(((r.y + r.h / 2) - point.y) / (r.h / 2), -1.0f, 1.0f);
    float* v = mValues.values[mCurrentWave];
    v[index] = value;
    // Fills the indices a fast mouse jumped over with a straight line. Going from index 10 at
    // value 0 to index 14 at value 1 sets 11, 12 and 13 to 0.25, 0.5 and 0.75.
    if (mLastIndex >= 0 && std::abs(index - mLastIndex) > 1) {
        const int step = index > mLastIndex ? 1 : -1;
        const float from = v[mLastIndex], span = float(index - mLastIndex);
        for (int k = mLastIndex + step; k != index; k += step)
            v[k] = from + (value - from) * float(k - mLastIndex) / span;
    }
    // With Option the start index is kept, so each movement draws a new line from where the stroke
    // began. Values overwritten by earlier movements are not restored.
    if (!(mDragFlags == 1 && mLastIndex >= 0))
        mLastIndex = index;
    if (send)
        sendValues();
}
