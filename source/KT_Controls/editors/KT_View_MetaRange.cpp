/*
 * Lets the user set how far a source moves a target parameter to either side, and shows both
 * values live. The two depths arrive as port values, while the target arrives as an index on a
 * third port and is looked up in the view interface, after which its range rescales both depths.
 * Target and source values are not ports of this control, so the timer polls them and repaints on
 * a change. A press records the part hit, its start value and its limits, and drags compute from
 * that record. Depth edits leave through the ports, target edits through the view interface by
 * parameter ID.
 */
#include "KT_View_MetaRange.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_XY.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kContinuous[] = { KT_parameter::kKindContinuous };
constexpr int32_t kReference[] = { KT_parameter::kKindReference };
// The ids and the order match the Port enum, as the names below follow the Colour and Graphic
// enums that index the slots when drawing.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Upper", 1, kContinuous }, { 1, "Lower", 1, kContinuous }, { 2, "Param", 1, kReference } };
constexpr char kColourNames[][32] = { "Background", "Border", "Value", "MetaLine" };
constexpr char kGraphicNames[][32] = { "MetaRangeBackground", "MetaRangeUpper", "MetaRangeLower", "MetaUniPolar",
    "MetaBiPolar" };
// Indexed by the first digit of the slot number minus one, so the order matters.
constexpr const char* kSources[] = { "X_1", "Y_1", "X_2", "Y_2", "X_3", "Y_3", "X_4", "Y_4" };

float squared(vec2 a, vec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// Rounds down to a whole device pixel: 10.3 at scale 2 becomes 20.6, then 20, then 10.0. A scale
// of zero or less leaves the value alone and avoids the division.
float snap(float v, float scale) { return scale > 0 ? std::floor(v * scale) / scale : v; }

} // namespace

void KT_View_MetaRange::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_MetaRange>,
        int(sizeof(KT_View_MetaRange)), 167, 167, 0x1700, 6);
}

KT_View_MetaRange::KT_View_MetaRange(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_MetaRange>;
    setDefaultName(kTypeName);
    initSlots(KT_EditorControlSetup::timerClient(kPorts, kColourNames, kGraphicNames));
}

void KT_View_MetaRange::addControl(KT_ViewControl* child, int layers, bool)
{
    // The caller's last argument is ignored; children are added with true in its place.
    KT_ViewControl::addControl(child, layers, true);
}

void KT_View_MetaRange::connectParameterPort(int port, KT_parameter* parameter)
{
    if (parameter && port == kLower) {
        mLowerMin = parameter->min;
        mLowerMax = parameter->max;
        mLowerDefault = parameter->defaultValue;
    } else if (parameter && port == kUpper) {
        mUpperMin = parameter->min;
        mUpperMax = parameter->max;
        mUpperDefault = parameter->defaultValue;
        int n = 0;
        KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
        // The tens digit selects the source: "ML35" gives 35, 35 / 10 is 3, and index 2 is "X_2".
        // A name that does not fit leaves the earlier source in place.
        if (vi && std::sscanf(parameter->shortName, "ML%d", &n) == 1 && n >= 10 && n <= 89 && n / 10 >= 1
            && n / 10 <= 8)
            mSource = vi->findParameter("PCore", kSources[n / 10 - 1]);
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

// Yields 0 when the parameter, the view interface or the value is absent, so callers need no
// checks of their own.
float KT_View_MetaRange::readValue(const KT_parameter* p)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const void* value = p && vi ? vi->getParameterValue(p->ParamID) : nullptr;
    float v = 0;
    if (value)
        std::memcpy(&v, value, sizeof v);
    return v;
}

// Changes only this control's own state; the engine's depth parameters are not touched.
void KT_View_MetaRange::resetRanges()
{
    mUpperMin = mLowerMin = -100;
    mUpperMax = mLowerMax = 100;
    mUpperDefault = mLowerDefault = 0;
    mUpper = mLower = 0;
    mTarget = nullptr;
}

void KT_View_MetaRange::setParameterValue(int port, const void* value)
{
    invalidate();
    float v = 0;
    if (value)
        std::memcpy(&v, value, sizeof v);
    if (port == kLower) {
        mLower = v;
        KT_ViewControl::setParameterValue(port, value);
        return;
    }
    if (port == kUpper) {
        mUpper = v;
        KT_ViewControl::setParameterValue(port, value);
        return;
    }
    if (port != kParam)
        return;
    // NaN and negative indexes mean no target. The test must come before the cast below, since
    // converting NaN to int is undefined.
    if (!value || std::isnan(v) || v < 0) {
        resetRanges();
        return;
    }
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    mTarget = vi ? vi->getParamInfo(int(v), false) : nullptr;
    if (!mTarget)
        return;
    // Exact symmetry is required: -100 to 100 counts as bipolar, -64 to 63 does not. The result
    // picks the sliding graphic.
    mBipolar = -mTarget->min == mTarget->max;
    // A depth is an offset, so it may span the target's whole width either way: a target of 0 to 1
    // gives depths of -1 to 1, one of -64 to 64 gives -128 to 128.
    const float r = mTarget->max - mTarget->min;
    mUpperMin = mLowerMin = -r;
    mUpperMax = mLowerMax = r;
    mUpperDefault = mLowerDefault = 0;
    mTargetValue = readValue(mTarget);
    // The depths follow the target's width in the engine too; the engine stores the new bounds so that
    // its threads clamping against them meanwhile never read a half-written value.
    for (int p : { int(kUpper), int(kLower) })
        if (KT_parameter* depth = getParamInfo(p))
            vi->setParameterRange(depth->ParamID, -r, r, 0);
    // Depths kept from a wider target may lie outside the new range, so they are clamped before
    // being handed on.
    mUpper = std::clamp(mUpper, -r, r);
    mLower = std::clamp(mLower, -r, r);
    KT_ViewControl::setParameterValue(kUpper, &mUpper);
    KT_ViewControl::setParameterValue(kLower, &mLower);
}

void KT_View_MetaRange::timer()
{
    if (!mTarget || !isVisible(false))
        return;
    bool changed = false;
    const float target = readValue(mTarget);
    if (target != mTargetValue) {
        mTargetValue = target;
        changed = true;
    }
    if (mSource) {
        const float source = readValue(mSource);
        if (source != mSourceValue) {
            mSourceValue = source;
            changed = true;
        }
    }
    if (changed)
        invalidate();
}

float KT_View_MetaRange::depthX(float value, float minimum, float maximum) const
{
    // The 3.5 margin is half a triangle's width and keeps the marker inside the strip. At width
    // 167 the travel is 160, and a fraction of 0.5 lands at 83.5, the exact centre.
    return mBounds.x + 3.5f + KT_View_XY::normalised(value, minimum, maximum) * (mBounds.w - 7);
}

bool KT_View_MetaRange::targetRect(KT_Rect& out)
{
    KT_Graphic* g = mTarget ? mGraphics[mBipolar ? kBiPolar : kUniPolar] : nullptr;
    if (!g)
        return false;
    const float w = g->getWidth(), h = g->getHeight();
    const float t = KT_View_XY::normalised(mTargetValue, mTarget->min, mTarget->max);
    // The graphic moves against the value, so that the point at fraction t of its width sits on
    // the centre line. With t 0.25 and width 160 it starts 40 left of the centre.
    out = { mBounds.x + mBounds.w / 2 - t * w, mBounds.y + (mBounds.h - h) / 2, w, h };
    return true;
}

int KT_View_MetaRange::hitTest(vec2 m)
{
    const KT_Rect& b = mBounds;
    const float d0 = squared(m, { depthX(mUpper, mUpperMin, mUpperMax), b.y });
    const float d1 = squared(m, { depthX(mLower, mLowerMin, mLowerMax), b.y + b.h });
    // Only the nearer triangle is tested, within 10 units of the middle of its base (100 squared);
    // a tie goes to the lower one. Both come before the graphic, which can lie beneath them.
    if (d1 > d0) {
        if (d0 < 100)
            return kUpperTriangle;
    } else if (d1 < 100) {
        return kLowerTriangle;
    }
    KT_Rect r;
    if (targetRect(r) && m.x >= r.x && m.x <= r.x + r.w && m.y >= r.y && m.y <= r.y + r.h)
        return kTargetGraphic;
    return kNone;
}

bool KT_View_MetaRange::mouseDown(vec2 point, int modifiers)
{
    mDown = point;
    // Shift is read once at the press; changing it during the drag has no effect.
    mFine = (modifiers & kModShift) != 0;
    mDragPart = hitTest(point);
    switch (mDragPart) {
    case kUpperTriangle:
        mDragStart = mUpper;
        mDragMin = mUpperMin;
        mDragMax = mUpperMax;
        return true;
    case kLowerTriangle:
        mDragStart = mLower;
        mDragMin = mLowerMin;
        mDragMax = mLowerMax;
        return true;
    case kTargetGraphic:
        mDragStart = mTargetStart = mTargetValue;
        mDragMin = mTarget->min;
        mDragMax = mTarget->max;
        return true;
    default:
        return false;
    }
}

// Does not update the stored target value; the timer picks up the change and repaints.
void KT_View_MetaRange::sendTarget(float value)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi || !mTarget)
        return;
    vi->view_setParameter(mTarget->ParamID, &value);
    vi->extern_setParameter(mTarget->ParamID, &value, false);
}

void KT_View_MetaRange::mouseDrag(vec2 point, int)
{
    if (mDragPart == kNone || (mDragPart == kTargetGraphic && !mTarget))
        return;
    const float moved = point.x - mDown.x;
    if (mFine) {
        // Fine drags count whole pixels from the press at 0.01 each, so 25 pixels right add 0.25
        // to a depth. The target's sign is reversed because its graphic slides against its value.
        const float pixels = std::floor(moved + 0.5f) * (mDragPart == kTargetGraphic ? -1.0f : 1.0f);
        float v = std::clamp(mDragStart + pixels * 0.01f, mDragMin, mDragMax);
        if (mDragPart == kTargetGraphic)
            sendTarget(v);
        else
            ParameterValueSet(mDragPart, &v);
        return;
    }
    if (mDragPart == kTargetGraphic) {
        if (moved == 0)
            return;
        // A drag across the full travel covers the full range: at width 167, 40 pixels right on a
        // target of 0 to 1 lower it by 0.25.
        const float v = std::clamp(mTargetStart - moved * (mTarget->max - mTarget->min) / (mBounds.w - 7),
            mTarget->min, mTarget->max);
        if (v != mTargetValue)
            sendTarget(v);
        return;
    }
    // Coarse depth drags follow the pointer's position, not its movement, so the triangle jumps to
    // it. At width 167, 43 from the left edge gives 0.25, which is -50 in a range of -100 to 100.
    // Beyond the ends the depth stays at its limit.
    const float t = std::clamp((point.x - (mBounds.x + 3)) / (mBounds.w - 7), 0.0f, 1.0f);
    float v = mDragMin + t * (mDragMax - mDragMin);
    if (v != (mDragPart == kUpperTriangle ? mUpper : mLower))
        ParameterValueSet(mDragPart, &v);
}

void KT_View_MetaRange::mouseMoved(vec2 point)
{
    const int part = hitTest(point);
    // Sends the depth once on entering a triangle, not on each move within it. Leaving the control
    // clears the part, so coming back sends again.
    if (part == mHovered)
        return;
    mHovered = part;
    if (part == kUpperTriangle)
        sendParameterValue(kUpper, &mUpper);
    else if (part == kLowerTriangle)
        sendParameterValue(kLower, &mLower);
}

bool KT_View_MetaRange::mouseEnter(vec2 point)
{
    mouseMoved(point);
    return true;
}

void KT_View_MetaRange::mouseExit() { mHovered = kNone; }

void KT_View_MetaRange::doubleClick(vec2, int)
{
    if (isEditModeOn()) {
        // The buffer is shared by all instances, so text left from an earlier entry is cleared
        // first.
        std::memset(sTextInput, 0, sizeof sTextInput);
        if (mView)
            mView->openTextInputPanel(this, int(sizeof sTextInput), sTextInput, nullptr, 0);
        return;
    }
    if (!mTarget)
        sDoubleClickCounter = 0;
    const float tv = mTargetValue;
    float upper = mUpperDefault, lower = mLowerDefault;
    // Step 0 sends the defaults; the next two send the distances from the target's value to its
    // ends. For a target of 0 to 1 at 0.25, step 1 sets upper -0.25 and lower 0.75, and step 2
    // swaps them. Without a target the cycle restarts and sends the defaults.
    if (mTarget && sDoubleClickCounter == 1) {
        upper = mTarget->min - tv;
        lower = mTarget->max - tv;
    } else if (mTarget && sDoubleClickCounter == 2) {
        lower = mTarget->min - tv;
        upper = mTarget->max - tv;
    }
    ParameterValueSet(kUpper, &upper);
    ParameterValueSet(kLower, &lower);
    sDoubleClickCounter = sDoubleClickCounter <= 1 ? sDoubleClickCounter + 1 : 0;
}

void KT_View_MetaRange::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageTextInput && value == 0 && isEditModeOn()) {
        char* end = nullptr;
        const long n = std::strtol(sTextInput, &end, 10);
        // Text without a leading number is ignored. Entering 35 connects "ML35", "MR35" and
        // "MT35".
        if (end != sTextInput && n >= 11 && n <= 88) {
            char name[16];
            std::snprintf(name, sizeof name, "ML%ld%ld", n / 10, n % 10);
            connectParameter("Upper", "PCore", name, "generic");
            std::snprintf(name, sizeof name, "MR%ld%ld", n / 10, n % 10);
            connectParameter("Lower", "PCore", name, "generic");
            std::snprintf(name, sizeof name, "MT%ld%ld", n / 10, n % 10);
            connectParameter("Param", "PCore", name, "generic");
        }
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_View_MetaRange::draw(KT_Context* context)
{
    const KT_Rect& b = mBounds;
    const float cx = b.x + b.w / 2;
    if (KT_Colour* c = mColours[kBackground]) {
        context->setColour(c);
        context->fillRect(b);
    }
    if (KT_Graphic* g = mGraphics[kRangeBackground])
        g->draw(context, b, 1);
    KT_Rect r;
    if (targetRect(r)) {
        const float scale = context->getScale();
        // Both edges are snapped and the size is taken from their difference, so position and size
        // stay on whole device pixels.
        const float left = snap(r.x, scale), top = snap(r.y, scale);
        const float right = snap(r.x + r.w, scale), bottom = snap(r.y + r.h, scale);
        mGraphics[mBipolar ? kBiPolar : kUniPolar]->draw(context, { left, top, right - left, bottom - top }, 1);
    }
    if (mTarget && mSource && mColours[kMetaLine]) {
        const float s = mSourceValue;
        float q = 0;
        // The source's sign selects the depth, taken as a fraction of its limit. The checks avoid
        // dividing by zero when the target's range has no width.
        if (s >= 0)
            q = mUpperMax != 0 ? mUpper / mUpperMax : 0;
        else
            q = mLowerMin != 0 ? mLower / mLowerMin : 0;
        context->setColour(mColours[kMetaLine]);
        // The factor 0.005 makes a source of 100 at full depth reach half the travel. At width
        // 167, source 50 with half the upper depth gives 50 * 0.5 * 0.005 * 160, or 20 right of
        // centre.
        context->drawLine({ cx, b.y + b.h / 2 }, { cx + s * q * 0.005f * (b.w - 7), b.y + b.h / 2 }, 0.8f);
    }
    if (KT_Colour* c = mColours[kBorder]) {
        context->setColour(c);
        context->strokeRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1 }, 0.8f);
        context->drawLine({ cx, b.y + 0.5f }, { cx, b.y + b.h - 0.5f }, 0.8f);
    }
    // Drawn last so the triangles stay visible over the graphic, the line and the border; both
    // tips end at mid-height.
    if (KT_Colour* c = mColours[kValue]) {
        context->setColour(c);
        const float u = depthX(mUpper, mUpperMin, mUpperMax), l = depthX(mLower, mLowerMin, mLowerMax);
        vec2 top[3] = { { u - 3.5f, b.y }, { u, b.y + b.h / 2 }, { u + 3.5f, b.y } };
        context->fillPath(top, 3, nullptr);
        vec2 bottom[3] = { { l + 3.5f, b.y + b.h }, { l, b.y + b.h / 2 }, { l - 3.5f, b.y + b.h } };
        context->fillPath(bottom, 3, nullptr);
    }
}
