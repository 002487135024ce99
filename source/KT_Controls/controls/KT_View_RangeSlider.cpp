/*
 * Draws and edits a value range on one track: a lower and an upper handle with a bar between them,
 * upright or lying. Mouse drags and the plus and minus keys on a handle or the bar go through
 * applyDrag, which works from the values stored at the start of the move; clients, wheel, double
 * click, auto slide and meters go through SetMinMax, which checks or shifts the request. Zoom and
 * scroll are a second form of the same range: updateZoomPorts derives them from the two ends and
 * rebuildFromZoom goes the other way, with mOwnWrite keeping the one from setting off the other.
 * Slider and clients point at each other, so either destructor clears the link on the other side.
 */
#include "KT_View_RangeSlider.h"

#include "KT_BuiltinControls.h"
#include "KT_ControlHelpers.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kRangeKinds[] = { KT_parameter::kKindContinuous };
constexpr int32_t kMeterKinds[] = { KT_parameter::kKindMeter };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Min Value", 1, kRangeKinds },
    { 1, "Max Value", 1, kRangeKinds },
    { 2, "Zoom", 1, kRangeKinds },
    { 3, "Scroll", 1, kRangeKinds },
    { 4, "Fixed Max", 1, kMeterKinds },
    { 5, "Fixed Bar", 1, kMeterKinds },
};
constexpr char kColourNames[][32] = { "Background", "Border", "Value", "Bar", "Shade" };
constexpr char kGraphicNames[][32] = { "SliderBackground", "SliderMin", "SliderMax", "FixedMax" };
// Each enum indexes the name table above it and the matching mColours or mGraphics slots, so
// entries must be added at the same place in both.
enum Colour { kBackground, kBorder, kValue, kBar, kShade };
enum Graphic { kSliderBackground, kSliderMin, kSliderMax, kFixedMaxGraphic };
constexpr int kKeyDelete = 8;
constexpr int kKeyUp = 30;
constexpr int kKeyDown = 31;

unsigned low32(const void* p) { return unsigned(reinterpret_cast<uintptr_t>(p) & 0xffffffffu); }

// All four edges count as inside, so a rectangle of no height or width still accepts a point
// exactly on its line.
bool inside(const KT_Rect& r, vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

} // namespace

// Client ---------------------------------------------------------------------------------------------

iRangeSliderClient::~iRangeSliderClient()
{
    if (mSlider)
        mSlider->connectClient(this, false);
}

void iRangeSliderClient::attachSlider(KT_View_RangeSlider* slider, bool attach)
{
    if (attach) {
        debugPrint("RangeSlider %X", low32(slider));
        // A client belongs to one slider at a time: moving to a new one clears its slot in the old
        // one, which would otherwise go on calling it.
        if (mSlider && mSlider != slider)
            mSlider->removeFromSlots(this);
        mSlider = slider;
    } else if (mSlider == slider) {
        // A detach that names a slider other than the current one is ignored, so a late call from
        // a former slider cannot cut the present link.
        debugPrint("RangeSlider %X -> NULL", low32(slider));
        mSlider = nullptr;
    }
}

void iRangeSliderClient::updateSlider(float minimum, float maximum)
{
    // Passing itself as sender makes SetMinMax refresh the bounds from this client first and leave
    // it out of the notification, so it gets no echo of its own change.
    if (mSlider)
        mSlider->SetMinMax(this, minimum, maximum);
}

// Slider ---------------------------------------------------------------------------------------------

KT_View_RangeSlider::KT_View_RangeSlider(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_RangeSlider>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    // The counts are given apart from the tables, so a new port, colour or graphic needs its count
    // raised here too.
    d.numPorts = 6;
    d.portDescriptors = kPorts;
    d.numColours = 5;
    d.colourNames = kColourNames;
    d.numGraphics = 4;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
}

KT_View_RangeSlider::~KT_View_RangeSlider()
{
    // Clients may outlive the slider; without this their destructor would call connectClient on a
    // dead object.
    for (iRangeSliderClient* client : mClients)
        if (client && client->mSlider == this)
            client->mSlider = nullptr;
}

void KT_View_RangeSlider::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_RangeSlider>,
        int(sizeof(KT_View_RangeSlider)), 24, 103, 0x1700, 1);
}

// The records point straight at the members, so they must not be used after the control is gone.
// Returns the number written: records beyond the capacity are dropped, and a null array gives 0.
int KT_View_RangeSlider::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    KT_View_Property own[6] = {
        P::make("triangle Height", P::kFloat, &mTriangleHeight, 3, 16, 6),
        P::make("Glue Distance", P::kFloat, &mGlueDistance, 3, 24, 6),
        P::make("Vertical", P::kBool, &mVertical, 0, 1, 1),
        P::make("Flip Triangles", P::kBool, &mFlipTriangles, 0, 1, 0),
        P::make("Drag Middle", P::kBool, &mDragMiddle, 0, 1, 0),
        P::make("Slidable", P::kBool, &mSlidable, 0, 1, 0),
    };
    for (int i : { 3, 4, 5 })
        own[i].step = 0;
    int count = 0;
    for (const KT_View_Property& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

// Geometry ---------------------------------------------------------------------------------------------

float KT_View_RangeSlider::trackLength() const
{
    // One triangle height is kept free at both ends because the handles lie outside the range. A
    // height of 212 with triangles of 6 leaves a track of 200. A very small control gives 0 or
    // less, which callers that divide by the length must check.
    return (mVertical ? mBounds.h : mBounds.w) - 2 * mTriangleHeight;
}

float KT_View_RangeSlider::trackStart() const { return (mVertical ? mBounds.y : mBounds.x) + mTriangleHeight; }

float KT_View_RangeSlider::positionOf(float value) const
{
    // A scale of no width places every value at the track's low end.
    const float r = scaleWidth();
    // The scale starts at 0, not at a port's minimum. An upright track is turned over, as y grows
    // downwards: with start 6, length 200 and scale 100, the value 25 lies at 6 + 200 * 0.75 =
    // 156.
    const float f = r != 0 ? value / r : 0.0f;
    return trackStart() + trackLength() * (mVertical ? 1 - f : f);
}

KT_Rect KT_View_RangeSlider::getMinHandleRect() const
{
    // The handle touches the value's position with one edge and extends away from the range:
    // downwards when upright, to the left otherwise. The maximum handle extends the opposite way,
    // so the two do not overlap even when both values are equal.
    const float p = positionOf(mMin), t = mTriangleHeight;
    const KT_Rect& b = mBounds;
    return mVertical ? KT_Rect { b.x, p, b.w, t } : KT_Rect { p - t, b.y, t, b.h };
}

KT_Rect KT_View_RangeSlider::getMaxHandleRect() const
{
    const float p = positionOf(mMax), t = mTriangleHeight;
    const KT_Rect& b = mBounds;
    return mVertical ? KT_Rect { b.x, p - t, b.w, t } : KT_Rect { p, b.y, t, b.h };
}

KT_Rect KT_View_RangeSlider::getRangeRect() const
{
    const float a = positionOf(mMin), c = positionOf(mMax);
    const KT_Rect& b = mBounds;
    // On an upright track the larger value has the smaller coordinate, so the ends are sorted to
    // keep the height from going negative.
    const float lo = std::min(a, c), hi = std::max(a, c);
    return mVertical ? KT_Rect { b.x, lo, b.w, hi - lo } : KT_Rect { lo, b.y, hi - lo, b.h };
}

float KT_View_RangeSlider::minCentre() const
{
    return positionOf(mMin) + (mVertical ? mTriangleHeight / 2 : -mTriangleHeight / 2);
}

float KT_View_RangeSlider::maxCentre() const
{
    return positionOf(mMax) + (mVertical ? -mTriangleHeight / 2 : mTriangleHeight / 2);
}

float KT_View_RangeSlider::currentMin()
{
    // The connected parameter's value wins over the member, which may lag behind it; the member
    // serves when no parameter is connected or no value is available.
    const void* v = mPorts[kPortMin].parameter ? getPortValue(kPortMin) : nullptr;
    return v ? *static_cast<const float*>(v) : mMin;
}

float KT_View_RangeSlider::currentMax()
{
    const void* v = mPorts[kPortMax].parameter ? getPortValue(kPortMax) : nullptr;
    return v ? *static_cast<const float*>(v) : mMax;
}

// Ports ------------------------------------------------------------------------------------------------

void KT_View_RangeSlider::send(int port, float value) { ParameterValueSet(port, &value); }

void KT_View_RangeSlider::connectParameterPort(int port, KT_parameter* parameter)
{
    KT_ViewControl::connectParameterPort(port, parameter);
    // Disconnecting, with a null parameter, leaves the last limits and value in place, so the
    // control stays usable without ports.
    if (!parameter || (port != kPortMin && port != kPortMax))
        return;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const auto* value = vi ? static_cast<const float*>(vi->getParameterValue(parameter->ParamID)) : nullptr;
    if (port == kPortMin) {
        mMinLower = parameter->min;
        mMinUpper = parameter->max;
        if (value)
            mMin = *value;
    } else {
        mMaxLower = parameter->min;
        mMaxUpper = parameter->max;
        if (value)
            mMax = *value;
    }
}

void KT_View_RangeSlider::setParameterValue(int port, const void* value)
{
    KT_ViewControl::setParameterValue(port, value);
    if (!value)
        return;
    const float v = *static_cast<const float*>(value);
    const KT_parameter* p = port >= 0 && port < getNumPorts() ? mPorts[port].parameter : nullptr;
    if (port == kPortMin) {
        mMin = v;
    } else if (port == kPortMax) {
        mMax = v;
    } else if (port == kPortZoom && !mOwnWrite && p) {
        // A twentieth of the parameter's maximum is one zoom step, that is one halving of the
        // range. With a maximum of 1, the value 0.1 gives exponent 2 and so a quarter of the
        // scale. mOwnWrite blocks values that updateZoomPorts is just sending, which would
        // otherwise rebuild the range with its small correction included.
        const float unit = 0.05f * p->max;
        if (unit != 0) {
            mZoomExponent = v / unit;
            rebuildFromZoom();
        }
    } else if (port == kPortScroll && !mOwnWrite && p) {
        const float span = p->max - p->min;
        if (span != 0) {
            mScrollPosition = (v - p->min) / span;
            rebuildFromZoom();
        }
    }
}

void KT_View_RangeSlider::rebuildFromZoom()
{
    // f is the visible share of the scale and c the share left out before it. Exponent 1 and
    // scroll position 0.5 on a scale of 100 give f = 0.5 and c = 0.25, hence 25 to 75. Only the
    // members change here; neither the value ports nor the clients are told.
    const float f = std::exp2(-mZoomExponent);
    const float c = (1 - f) * mScrollPosition;
    mMin = c * scaleWidth();
    mMax = (f + c) * scaleWidth();
    invalidate();
}

void KT_View_RangeSlider::updateZoomPorts()
{
    const KT_parameter* zoom = mPorts[kPortZoom].parameter;
    const KT_parameter* scroll = mPorts[kPortScroll].parameter;
    const double r = scaleWidth();
    if (!zoom || !scroll || !(r > 0))
        return;
    // The ends are shrunk slightly and 0.01 is added to the width, so that an empty range still
    // has a finite logarithm while the full scale still comes out at about zoom 0. For 25 to 75 of
    // 100, a is 24.9975 and s is 50.005, giving an exponent just under 1 and a position of 0.5.
    const double k = (r - 0.01) / r;
    const double a = k * mMin;
    const double b = k * mMax;
    const double s = b + 0.01 - a;
    if (!(s > 0))
        return;
    const double zoomValue = std::log2(r / s) * 0.05 * zoom->max;
    // At full width there is nothing to scroll and r - s would be a zero divisor, so the position
    // is set to 0.
    const double position = s == r ? 0.0 : a / (r - s);
    const double scrollValue = scroll->min + (double(scroll->max) - scroll->min) * position;
    mOwnWrite = true;
    send(kPortZoom, float(zoomValue));
    send(kPortScroll, float(scrollValue));
    mOwnWrite = false;
}

// Range and clients ---------------------------------------------------------------------------------

void KT_View_RangeSlider::tellClients(const void* except)
{
    for (iRangeSliderClient* client : mClients)
        if (client && client != except)
            client->rangeChanged(mMin, mMax);
}

bool KT_View_RangeSlider::hasClient(const iRangeSliderClient* client) const
{
    return client && std::find(mClients.begin(), mClients.end(), client) != mClients.end();
}

void KT_View_RangeSlider::takeBoundsFrom(iRangeSliderClient* client)
{
    // The limits are staggered by the minimum width so that the ends cannot close up further: a
    // maximum of 100 with a width of 10 lets the lower end run from 0 to 90 and the upper from 10
    // to 100.
    mMinSpan = client->getMinimumSpan();
    mMinLower = 0;
    mMinUpper = client->getRangeMaximum() - mMinSpan;
    mMaxLower = mMinSpan;
    mMaxUpper = client->getRangeMaximum();
}

void KT_View_RangeSlider::SetMinMax(const void* sender, float a, float b)
{
    // -1 stands for no fixed maximum. Otherwise the upper end is replaced whatever was asked for,
    // and the lower end is pulled down if it would lie above it.
    if (mFixedMax != -1) {
        b = mFixedMax;
        a = std::min(a, mFixedMax);
    }
    // The sender is matched by address, so a client has to pass its iRangeSliderClient pointer;
    // another base pointer of the same object can differ and would not be found.
    for (iRangeSliderClient* client : mClients)
        if (client && client == sender) {
            takeBoundsFrom(client);
            break;
        }
    const KT_parameter* lower = mPorts[kPortMin].parameter;
    const KT_parameter* upper = mPorts[kPortMax].parameter;
    if (lower && upper) {
        // With both value ports connected, a request outside the parameters' ranges is refused
        // whole, not clipped, and nothing changes. The negated form also refuses values that are
        // not numbers.
        if (!(a >= lower->min && b <= upper->max)) {
            debugPrint("KT_View_RangeSlider::SetMinMax not in Range...");
            return;
        }
        send(kPortMin, a);
        send(kPortMax, b);
        mMin = a;
        mMax = b;
        tellClients(sender);
        return;
    }
    // Without both ports, a request past a limit is moved back, keeping the width the range has
    // now. With 20 to 60 stored and a limit of 100, asking for 70 to 110 gives 60 to 100.
    const float span = mMax - mMin;
    if (a < mMinLower) {
        a = mMinLower;
        b = mMinLower + span;
    }
    if (b > mMaxUpper) {
        b = mMaxUpper;
        a = mMaxUpper - span;
    }
    // Catches what shifting could not fit, such as a stored width greater than the limits, which
    // would push the lower end below 0.
    if (!(a >= 0 && b <= mMaxUpper)) {
        debugPrint("KT_View_RangeSlider::SetMinMax not in Range... !(paramInfoUpper && paramInfoLower)");
        return;
    }
    mMin = a;
    mMax = b;
    tellClients(sender);
    invalidate();
}

void KT_View_RangeSlider::removeFromSlots(const iRangeSliderClient* client)
{
    // Slots are emptied but not closed up, so the other clients keep the index that
    // outputProperties writes as their id.
    for (iRangeSliderClient*& slot : mClients)
        if (slot == client)
            slot = nullptr;
}

void KT_View_RangeSlider::connectClient(iRangeSliderClient* client, bool connect)
{
    if (!client)
        return;
    if (connect)
        debugPrint("inConnect! %X", low32(client));
    else
        debugPrint("disconnecting");
    // Clearing first keeps a client that is connected again from holding two slots.
    removeFromSlots(client);
    if (client->mSlider == this) {
        debugPrint("disConnect!");
        client->mSlider = nullptr;
    }
    if (!connect)
        return;
    auto free = std::find(mClients.begin(), mClients.end(), nullptr);
    // With every slot taken, the client is not connected, and a link it has to another slider
    // stays as it was.
    if (free == mClients.end())
        return;
    client->attachSlider(this, true);
    *free = client;
    // A new client sets the limits, and the range opens to its full extent. This reset is not sent
    // to the ports or reported to the clients.
    takeBoundsFrom(client);
    mMin = mMinLower;
    mMax = mMaxUpper;
    invalidate();
}

// Dragging ---------------------------------------------------------------------------------------------

void KT_View_RangeSlider::setKeyFocus(int focus, bool redraw)
{
    if (redraw)
        invalidate();
    mKeyFocus = focus;
    setKeyFocusPort(focus);
}

bool KT_View_RangeSlider::mouseDown(vec2 point, int modifiers)
{
    // With both the width and the upper end fixed, nothing is left to drag.
    if (mFixedBar > 0 && mFixedMax > 0)
        return false;
    // A new press stops a running slide. The distance is cleared as well because doubleClick reads
    // it to tell whether the press paged the range.
    mSliding = false;
    mSlideDistance = 0;
    setKeyFocus(kFocusZoom, false);
    const float c = axisOf(point);
    const float dMin = std::fabs(c - minCentre());
    const float dMax = std::fabs(c - maxCentre());
    // The nearer handle is taken if it lies within the glue distance; at equal distance the
    // minimum handle wins.
    if (dMin > dMax) {
        if (dMax < mGlueDistance) {
            mDragMode = kDragMax;
            setKeyFocus(kFocusMax, true);
        } else {
            mDragMode = kDragNone;
        }
    } else if (dMin < mGlueDistance) {
        mDragMode = kDragMin;
        setKeyFocus(kFocusMin, true);
    } else {
        mDragMode = kDragNone;
    }
    const bool inRange = inside(getRangeRect(), point);
    // Comes after the handle test on purpose: inside the bar, moving the whole range takes
    // precedence even close to a handle.
    if (mDragMiddle && inRange) {
        mDragMode = kDragRange;
        setKeyFocus(kFocusRange, mKeyFocus != kFocusRange);
    }
    if (mSlidable && mDragMode == kDragNone) {
        // A press beside the range pages it by its own width towards the pointer, as a scroll bar
        // does.
        const float span = currentMax() - currentMin();
        const bool belowMin = mVertical ? c > minCentre() : c < minCentre();
        const bool aboveMax = mVertical ? c < maxCentre() : c > maxCentre();
        if (belowMin)
            startAutoSlide(-span);
        else if (aboveMax)
            startAutoSlide(span);
    }
    // With a fixed width, grabbing one handle has to move both ends.
    if (mFixedBar > 0 && mDragMode != kDragNone)
        mDragMode = kDragRange;
    // With a fixed upper end, only a drag of the minimum handle is let through.
    if (mFixedMax > 0 && mDragMode != kDragMin)
        mDragMode = kDragNone;
    if (!inRange)
        mFullRange = false;
    // The drag is measured from these values and this point, not step by step, so rounding does
    // not add up and the range follows again as soon as the pointer comes back from beyond a
    // limit.
    mDragStartMin = currentMin();
    mDragStartMax = currentMax();
    mDragStartPoint = point;
    mFine = (modifiers & kModShift) != 0;
    mDragging = true;
    return true;
}

void KT_View_RangeSlider::mouseDrag(vec2 point, int)
{
    const float length = trackLength();
    if (!(length > 0))
        return;
    // Upwards or to the right is positive. On a track of 200 and a scale of 100, 20 pixels up give
    // +10, or +0.1 when shift was held at the press; changing shift during the drag has no effect.
    float delta = scaleWidth() * (axisOf(mDragStartPoint) - axisOf(point)) / length;
    if (!mVertical)
        delta = -delta;
    if (mFine)
        delta *= 0.01f;
    applyDrag(mDragMode, delta);
    tellClients(nullptr);
    updateZoomPorts();
}

void KT_View_RangeSlider::mouseUp(vec2, int) { mDragging = false; }

void KT_View_RangeSlider::applyDrag(int mode, float delta)
{
    const float a0 = mDragStartMin, b0 = mDragStartMax;
    float gap = 0;
    // The smallest distance between the ends, in order of precedence: the fixed width, the
    // client's minimum width, or the stagger of the limits if it is the same at both ends. Limits
    // of 0 to 90 and 10 to 100 give 10; two equal ranges give 0.
    if (mFixedBar >= 0)
        gap = mFixedBar;
    else if (mMinSpan > 0)
        gap = mMinSpan;
    else if (mMaxLower - mMinLower == mMaxUpper - mMinUpper)
        gap = mMaxLower - mMinLower;
    const bool moveMin = mode == kDragRange || mode == kDragMin;
    const bool moveMax = mode == kDragRange || mode == kDragMax;
    // The leading end moves first and shortens delta if it hits its limit, so the other end
    // follows by the same amount. Moving 20 to 50 by -30 with a limit of 0 puts the lower end at
    // 0, cuts delta to -20 and gives 0 to 30, with the width kept.
    if (delta < 0) {
        if (moveMin) {
            float m = a0 + delta;
            if (m < mMinLower) {
                m = mMinLower;
                delta = mMinLower - a0;
            }
            send(kPortMin, m);
            mMin = m;
        }
        if (moveMax) {
            const float below = mode == kDragRange ? mMin : a0;
            const float m = std::max({ b0 + delta, below + gap, mMaxLower });
            send(kPortMax, m);
            mMax = m;
        }
    } else {
        if (moveMax) {
            float m = b0 + delta;
            if (m > mMaxUpper) {
                m = mMaxUpper;
                delta = mMaxUpper - b0;
            }
            send(kPortMax, m);
            mMax = m;
        }
        if (moveMin) {
            // When the range moves, the upper end has already been updated and is the reference;
            // when only the lower end moves, it is the value from the start of the drag.
            const float above = mode == kDragRange ? mMax : b0;
            const float m = std::min({ a0 + delta, above - gap, mMinUpper });
            send(kPortMin, m);
            mMin = m;
        }
    }
}

// Auto slide, double click, wheel and keys -------------------------------------------------------------

void KT_View_RangeSlider::startAutoSlide(float distance)
{
    debugPrint("startAutoSlide %f", double(distance));
    mSlideDistance = distance;
    const float lo = currentMin(), hi = currentMax();
    // The target is where the upper end stops; the lower end follows from the stored width. For 10
    // to 40 paged by -30 with a limit of 0, the lower end would reach -20, so the target becomes 0
    // - 10 + 40 = 30 and the slide ends at 0 to 30.
    mSlideTarget = hi + distance;
    if (mSlideTarget > mMaxUpper)
        mSlideTarget = mMaxUpper;
    if (lo + distance < mMinLower)
        mSlideTarget = mMinLower - lo + hi;
    mSlideSpan = hi - lo;
    if (!isTimerClient())
        setTimerClient(true);
    mSliding = true;
}

void KT_View_RangeSlider::autoSlideStep()
{
    // Each tick covers 16 percent of the distance. An unshortened slide is at 96 percent after six
    // ticks, and the seventh would overshoot, so it lands exactly on the target and ends the
    // slide.
    float lo = currentMin() + 0.16f * mSlideDistance;
    float hi = currentMax() + 0.16f * mSlideDistance;
    if ((mSlideDistance > 0 && hi > mSlideTarget) || (mSlideDistance <= 0 && hi < mSlideTarget)) {
        lo = mSlideTarget - mSlideSpan;
        hi = mSlideTarget;
        mSliding = false;
    }
    SetMinMax(this, lo, hi);
    updateZoomPorts();
}

void KT_View_RangeSlider::doubleClick(vec2 point, int)
{
    // If the press paged the range, the double click instead centres it on the clicked value. Near
    // an end it is moved in with its width kept: a width of 20 clicked at 95 with a limit of 100
    // gives 80 to 100.
    if (mSlidable && mDragMode == kDragNone && mSlideDistance != 0) {
        mSliding = false;
        const float s = currentMax() - currentMin();
        const float length = trackLength();
        const float f = length > 0 ? (axisOf(point) - trackStart()) / length : 0.0f;
        const float o = scaleWidth() * (mVertical ? 1 - f : f);
        float lo = o + s / 2 > mMaxUpper ? mMaxUpper - s : o - s / 2;
        float hi;
        if (lo < mMinLower) {
            lo = mMinLower;
            hi = mMinLower + s;
        } else {
            hi = std::min(mMaxUpper, o + s / 2);
        }
        SetMinMax(this, lo, hi);
    } else if (inside(getRangeRect(), point)) {
        // Double clicks inside the range switch between the full extent and the range saved before
        // it. The wheel or a press outside the range clears the flag, so the next double click
        // saves afresh.
        if (mFullRange) {
            mFullRange = false;
            SetMinMax(this, mSavedMin, mSavedMax);
        } else {
            mSavedMin = mMin;
            mSavedMax = mMax;
            mFullRange = true;
            SetMinMax(this, mMinLower, mMaxUpper);
        }
    }
    updateZoomPorts();
}

void KT_View_RangeSlider::mouseWheel(float amount, int modifiers)
{
    mFullRange = false;
    // A drag computes from its starting values and would overwrite the wheel's change at the next
    // move.
    if (mDragging)
        return;
    // One unit of the wheel is one percent of the upper end's travel: 0.9 for limits of 10 to 100.
    float delta = (mMaxUpper - mMaxLower) * amount / 100;
    if (modifiers & kModShift)
        delta *= 0.01f;
    SetMinMax(this, mMin + delta, mMax + delta);
    updateZoomPorts();
}

void KT_View_RangeSlider::recordKeyUndo()
{
    // Must run before the values change. The open gesture flag lets a run of key presses share one
    // undo entry for the two ends, zoom and scroll.
    if (!mView || mView->moveGestureOpen)
        return;
    for (int port = kPortMin; port <= kPortScroll; ++port)
        addParameterUndo(port);
    mView->moveGestureOpen = true;
}

bool KT_View_RangeSlider::handleKeyEvent(int code, int modifiers)
{
    const float step = (modifiers & kModShift) ? 0.01f : 1.0f;
    switch (code) {
    case kKeyDelete:
        recordKeyUndo();
        mMin = mMinLower;
        mMax = mMaxUpper;
        send(kPortMin, mMin);
        send(kPortMax, mMax);
        return true;
    case 'l':
        setKeyFocus(kFocusMin, true);
        return true;
    case 'u':
        setKeyFocus(kFocusMax, true);
        return true;
    case 'z':
        setKeyFocus(kFocusZoom, true);
        return true;
    case 's':
        setKeyFocus(kFocusRange, true);
        return true;
    case '+':
    case '-': {
        recordKeyUndo();
        // applyDrag works from the start values, so each key press makes the current range its
        // starting point.
        mDragStartMin = mMin;
        mDragStartMax = mMax;
        const float d = code == '+' ? step : -step;
        if (mKeyFocus == kFocusMin) {
            applyDrag(kDragMin, d);
        } else if (mKeyFocus == kFocusMax) {
            applyDrag(kDragMax, d);
        } else if (mKeyFocus == kFocusRange) {
            applyDrag(kDragRange, d);
        } else {
            debugPrint("Zoom?");
            // One step up halves the visible range. Unlike in updateZoomPorts, mOwnWrite is not
            // set, so a value that returns through setParameterValue does rebuild the range.
            mZoomExponent += d;
            // The port carries the exponent in the zoom parameter's units, as it is read back.
            const KT_parameter* zoom = mPorts[kPortZoom].parameter;
            send(kPortZoom, zoom ? mZoomExponent * 0.05f * zoom->max : mZoomExponent);
        }
        invalidate();
        return true;
    }
    default:
        break;
    }
    if ((modifiers & kModOption) && (code == kKeyUp || code == kKeyDown)) {
        setKeyFocus(code == kKeyUp ? kFocusMax : kFocusMin, true);
        return true;
    }
    const bool handled = KT_ViewControl::handleKeyEvent(code, modifiers);
    // The inherited key handling knows nothing of the other end. If the focused end has passed it,
    // it is set back to meet it.
    if (handled && mMin > mMax) {
        if (mKeyFocus == kFocusMax) {
            mMax = mMin;
            send(kPortMax, mMax);
        } else if (mKeyFocus == kFocusMin) {
            mMin = mMax;
            send(kPortMin, mMin);
        }
    }
    return handled;
}

// Timer ------------------------------------------------------------------------------------------------

void KT_View_RangeSlider::timer()
{
    if (mSliding)
        autoSlideStep();
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    auto meter = [&](int port) -> const float* {
        const KT_parameter* p = mPorts[port].parameter;
        return p && vi ? static_cast<const float*>(vi->getParameterValue(p->ParamID)) : nullptr;
    };
    if (const float* fixed = meter(kPortFixedMax); fixed && *fixed != mFixedMax) {
        const float v = *fixed;
        // Stored before the call because SetMinMax puts mFixedMax in place of the upper end it is
        // given. The lower end moves by the same amount: 20 to 60 with a fixed maximum of 80
        // becomes 40 to 80.
        mFixedMax = v;
        if (v != -1 && v != mMax)
            SetMinMax(this, v - mMax + mMin, v);
        invalidate();
    }
    if (const float* bar = meter(kPortFixedBar); bar && *bar != mFixedBar) {
        const float u = *bar;
        mFixedBar = u;
        if (mMax - mMin != u) {
            // The upper end is held and the lower one set from the width, unless that passes the
            // limit, in which case both move up: an upper end of 30 with a width of 50 gives -20
            // to 30, then 0 to 50.
            float lo = mMax - u, hi = mMax;
            if (lo < mMinLower) {
                hi += mMinLower - lo;
                lo = mMinLower;
            }
            SetMinMax(this, lo, hi);
        }
        invalidate();
    }
}

// Setup and menus --------------------------------------------------------------------------------------

void KT_View_RangeSlider::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    if (!file)
        return;
    for (int i = 0; i < kMaxClients; ++i) {
        // Clients are saved by control name, so one that is not a control has nothing to be found
        // by again and is left out.
        auto* control = dynamic_cast<KT_ViewControl*>(mClients[size_t(i)]);
        if (!control)
            continue;
        debugPrint("Name %d %s", i, control->getName());
        std::fprintf(file, "\nPROPERTY control='%s' name='client' id='%d' value='%s'", getName(), i, control->getName());
    }
}

void KT_View_RangeSlider::setProperty(const char* name, int id, const char* value)
{
    // The id is not used here: the client takes the first free slot. A name that is not found
    // falls through to the inherited handling, while an object found that is no client is logged
    // and the property dropped.
    if (name && value && std::strcmp(name, "client") == 0 && mView && mView->getRootControl()) {
        if (KT_GuiObject* found = KT_GuiObject::findByName(mView->getRootControl(), value)) {
            if (auto* client = dynamic_cast<iRangeSliderClient*>(found))
                connectClient(client, true);
            else
                debugPrint("NULL -> iRangeSliderClient* client = dynamic_cast<iRangeSliderClient*>( inClient );");
            return;
        }
    }
    KT_ViewControl::setProperty(name, id, value);
}

bool KT_View_RangeSlider::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    const int sub = mView->addSubMenu(0, "Range Slider Clients", nullptr, false);
    int visited = 0, found = 0;
    // Depth first: the control, its children, then its next sibling.
    std::vector<KT_ViewControl*> pending { mView->getRootControl() };
    while (!pending.empty()) {
        KT_ViewControl* control = pending.back();
        pending.pop_back();
        if (!control)
            continue;
        ++visited;
        // The sibling goes on the stack before the child, so the child comes off first. Both are
        // pushed before the disposed test, so the walk goes on past a control that is not offered.
        pending.push_back(control->nextControl());
        pending.push_back(control->firstChildControl());
        auto* client = dynamic_cast<iRangeSliderClient*>(control);
        if (!client || control->isDisposed())
            continue;
        ++found;
        // The item carries the iRangeSliderClient pointer, not the control's, because
        // handleMenuItem casts the data straight back to that type.
        mView->addMenuItem(sub, kCommandClient, control->getName(), nullptr,
            hasClient(client) ? KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked : 0, client);
    }
    debugPrint("RangeSlider_MenuMaker visitied %d controls, found %d sliders", visited, found);
    return endEditMenu(ownMenu);
}

bool KT_View_RangeSlider::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    if (menuTag == kEditMenuTag && (item->id & 0xffff) == kCommandClient) {
        auto* client = static_cast<iRangeSliderClient*>(item->data);
        // Choosing a checked client disconnects it, an unchecked one connects it.
        connectClient(client, !hasClient(client));
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// Drawing ----------------------------------------------------------------------------------------------

void KT_View_RangeSlider::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect& b = mBounds;
    drawPlainBox(context, b, mGraphics[kSliderBackground], mColours[kBackground], mColours[kBorder]);
    const KT_Rect range = getRangeRect();
    // Shades the two parts outside the range, before the handles so that these stay on top. A part
    // is empty or negative when the range reaches that end and is then skipped.
    if (mColours[kShade]) {
        context->setColour(mColours[kShade]);
        const std::array<KT_Rect, 2> parts = mVertical
            ? std::array<KT_Rect, 2> { KT_Rect { b.x, b.y, b.w, range.y - b.y },
                  KT_Rect { b.x, range.y + range.h, b.w, b.y + b.h - range.y - range.h } }
            : std::array<KT_Rect, 2> { KT_Rect { b.x, b.y, range.x - b.x, b.h },
                  KT_Rect { range.x + range.w, b.y, b.x + b.w - range.x - range.w, b.h } };
        for (const KT_Rect& part : parts)
            if (part.w > 0 && part.h > 0)
                context->fillRect(part);
    }
    if (mColours[kBar]) {
        context->setColour(mColours[kBar]);
        context->fillRect(range);
    }
    const bool focused = mView && mView->getSelectedControl() == this && mView->isKeyControlEnabled();
    auto focusFrame = [&](const KT_Rect& r) {
        context->setColourRGBA(1, 1, 1, 0.25f);
        context->strokeRect(r, 1);
    };
    // Corners in screen terms: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    auto triangle = [&](const KT_Rect& r, int c0, int c1, int c2) {
        if (!mColours[kValue])
            return;
        const vec2 corners[4] = { { r.x, r.y }, { r.x + r.w, r.y }, { r.x, r.y + r.h }, { r.x + r.w, r.y + r.h } };
        const vec2 points[3] = { corners[c0], corners[c1], corners[c2] };
        context->setColour(mColours[kValue]);
        context->fillPath(points, 3, nullptr);
    };
    enum { TL, TR, BL, BR };
    const KT_Rect minRect = getMinHandleRect();
    if (focused && (mKeyFocus == kFocusMin || mKeyFocus == kFocusRange))
        focusFrame(minRect);
    // Without a graphic the handle is a right triangle with one full side against the range.
    // Flipping moves only the outer corner to the other end of the opposite side.
    if (mGraphics[kSliderMin])
        mGraphics[kSliderMin]->drawFrame(context, minRect, 0, 0, 1, 0, 1);
    else if (mVertical)
        mFlipTriangles ? triangle(minRect, BL, TL, TR) : triangle(minRect, BR, TL, TR);
    else
        mFlipTriangles ? triangle(minRect, BL, BR, TR) : triangle(minRect, TL, BR, TR);
    const KT_Rect maxRect = getMaxHandleRect();
    if (focused && (mKeyFocus == kFocusMax || mKeyFocus == kFocusRange))
        focusFrame(maxRect);
    // A fixed maximum of 0 counts as set here. Without a graphic of its own, the fixed state looks
    // like the normal handle.
    KT_Graphic* maxGraphic = mFixedMax >= 0 && mGraphics[kFixedMaxGraphic] ? mGraphics[kFixedMaxGraphic]
                                                                            : mGraphics[kSliderMax];
    if (maxGraphic)
        maxGraphic->drawFrame(context, maxRect, 0, 0, 1, 0, 1);
    else if (mVertical)
        mFlipTriangles ? triangle(maxRect, TL, BL, BR) : triangle(maxRect, TR, BL, BR);
    else
        mFlipTriangles ? triangle(maxRect, BR, TL, BL) : triangle(maxRect, TR, TL, BL);
}
