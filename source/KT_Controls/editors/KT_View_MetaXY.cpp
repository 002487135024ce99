/*
 * Turns pointer, wheel and double-click input into values for eight parameter ports, the first
 * four on the X axis and the last four on Y. connectParameterPort caches each target's limits and
 * picks the axis step; mouseDown captures start values, and mouseDrag computes new values from
 * those. Values are read back from the engine through controlValue whenever they are needed, so
 * drawing and the wheel follow changes made elsewhere. The edit menu packs a command and a value
 * into each item id, which handleMenuItem unpacks. Assignment from the selection is a broadcast
 * whose answers come back through receiveMessage while a file-wide mode is set.
 */
#include "KT_View_MetaXY.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DisplayRecord.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_ValueToString.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kTargetKinds[] = { KT_parameter::kKindContinuous, KT_parameter::kKindContinuous2 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "MetaX Value1", 2, kTargetKinds }, { 1, "MetaX Value2", 2, kTargetKinds },
    { 2, "MetaX Value3", 2, kTargetKinds }, { 3, "MetaX Value4", 2, kTargetKinds },
    { 4, "MetaY Value1", 2, kTargetKinds }, { 5, "MetaY Value2", 2, kTargetKinds },
    { 6, "MetaY Value3", 2, kTargetKinds }, { 7, "MetaY Value4", 2, kTargetKinds },
};
constexpr char kColourNames[][32] = { "DisplayInfoColour" };
constexpr char kGraphicNames[][32] = { "MetaXYBackground", "MetaXYActiveState", "MetaXYGrabFeedback",
    "MetaXYIndicator1", "MetaXYIndicator2", "MetaXYIndicator3", "MetaXYIndicator4" };
// Alternates X and Y ports, so the first target of both axes is handled before the second of
// either.
constexpr int kPortOrder[8] = { 0, 4, 1, 5, 2, 6, 3, 7 };
constexpr int kCommandOptions = 5;
constexpr int kCommandMenu = 16;
// Values of command 16: the display modes are 3 to 5; the converter submenus use their own values.
constexpr int kValueNoneX = 7, kValueConverterX = 8, kValueNoneY = 11, kValueConverterY = 12;
constexpr int kAnswerX = 'X';

int sAssignmentMode = 0; // 0 none, 1 X, 2 Y: only while an assignment broadcast runs

} // namespace

// Picks the step by range alone. A range of 2000 gives 10 for X and 20 for Y; a range of 600 gives
// 10 for X, but Y has no rule below 640 and falls back to the shared small table, which gives 4.
std::array<float, 2> KT_View_MetaXY::stepsForRange(float r)
{
    if (r > 10000)
        return { 200, 200 };
    // The X and Y thresholds differ in the middle rows; each axis takes its own first rule that holds.
    auto x = [r]() -> float {
        if (r > 5000) return 100;
        if (r > 2500) return 50;
        if (r > 500) return 10;
        return 0;
    }();
    auto y = [r]() -> float {
        if (r > 6400) return 100;
        if (r > 1500) return 20;
        if (r > 640) return 10;
        return 0;
    }();
    // The order of the tests matters: the upper limits are tried first, then the lower ones from
    // the smallest up. A range of 1 gives 0.04, 10 gives 0.2, 50 gives 0.4, and anything from 75
    // to 130 gives 1.
    auto small = [r]() -> float {
        if (r > 190) return 4;
        if (r > 130) return 2;
        if (r < 8) return 0.04f;
        if (r < 16) return 0.2f;
        if (r < 75) return 0.4f;
        return 1;
    }();
    // A zero from either axis rule means that no rule held, so 0 must not be used as a real step
    // in those rules.
    return { x > 0 ? x : small, y > 0 ? y : small };
}

void KT_View_MetaXY::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_MetaXY>, int(sizeof(KT_View_MetaXY)),
        28, 28, 0x1700, 5);
}

KT_View_MetaXY::KT_View_MetaXY(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_MetaXY>;
    setDefaultName(kTypeName);
    initSlots(KT_EditorControlSetup::timerClient(kPorts, kColourNames, kGraphicNames));
    // These limits stand for a port until a parameter is connected, which keeps the clamps and
    // range divisions defined for unbound ports.
    mMin.fill(-100);
    mMax.fill(100);
}

// Copies at most capacity records and returns how many were copied, so a smaller capacity cuts the
// list at its end. The records point at the live fields, which lets the base write them directly;
// setProperty therefore clamps them again afterwards.
int KT_View_MetaXY::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    P own[6] = {
        P::make("displayMode", P::kInt, &mDisplayMode, 0, 3, 0),
        // The constructor's 1.5 is the default, so a reload in display mode 0 keeps it.
        P::make("displayLineWidth", P::kFloat, &mDisplayLineWidth, 0.1f, 5, 1.5f),
        P::make("displayPaddingSides", P::kFloat, &mDisplayPaddingSides, 0, 50, 0),
        P::make("displayPaddingHigh", P::kFloat, &mDisplayPaddingHigh, 0, 50, 0),
        P::make("sensitivityX", P::kFloat, &mSensitivityX, 0.1f, 10, 1),
        P::make("sensitivityY", P::kFloat, &mSensitivityY, 0.1f, 10, 1),
    };
    const float steps[6] = { 1, 0.01f, 0.1f, 0.1f, 0.1f, 0.1f };
    int count = 0;
    for (int i = 0; i < 6; ++i) {
        own[i].step = steps[i];
        if (records && count < capacity)
            records[count++] = own[i];
    }
    return count;
}

// The step belongs to the axis, not the port, so the parameter connected last on an axis decides
// the drag speed of all four of its ports. Connecting a 0 to 1 parameter to port 2 sets mStepX to
// 0.04, for instance. A null parameter leaves the cached limits and the step as they were.
void KT_View_MetaXY::connectParameterPort(int port, KT_parameter* parameter)
{
    if (parameter && port >= 0 && port < 8) {
        mStart[size_t(port)] = 0;
        mMin[size_t(port)] = parameter->min;
        mMax[size_t(port)] = parameter->max;
        const auto steps = stepsForRange(parameter->max - parameter->min);
        (port < 4 ? mStepX : mStepY) = steps[port < 4 ? 0 : 1];
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_MetaXY::setParameterValue(int, const void*)
{
    if (mDisplayMode == kPanWidth)
        invalidate();
}

// Reads the engine's current value rather than a cached one. A missing view interface, a missing
// value or a data-kind parameter gives 0, like an unbound port. The port indexes mPorts unchecked,
// so it must be 0 to 7.
float KT_View_MetaXY::controlValue(int port)
{
    const KT_parameter* p = mPorts[port].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const void* value = p && vi ? vi->getParameterValue(p->ParamID) : nullptr;
    // A non-null value implies a non-null p, because the lookup above runs only with a parameter;
    // that is what allows p->kind() here.
    if (!value || p->kind() == KT_parameter::kKindData)
        return 0;
    float v;
    std::memcpy(&v, value, sizeof v);
    return toParameterValue(port, v, 1);
}

void KT_View_MetaXY::send(int port, float value) { ParameterValueSet(port, &value); }

// The converter is held once per axis, at port 0 for X and port 4 for Y, so ports 1 to 3 and 5 to
// 7 borrow it. Without a converter the info display is left untouched.
void KT_View_MetaXY::showValue(int port, float value)
{
    const KT_parameter* p = mPorts[port].parameter;
    const KT_ValueToString::Converter* converter = mPorts[port < 4 ? 0 : 4].converter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    if (!p || !converter || !vi || !record)
        return;
    record->source = vi->getModuleInfo(p->moduleIndex);
    record->setName(p->longName);
    record->setValue(converter->rawValueToString(vi, p, &value, 0).toString());
    mView->commitDisplayRecord(0, true);
}

bool KT_View_MetaXY::mouseDown(vec2 point, int modifiers)
{
    // In the grab display only a press on the centred handle starts a drag. With a handle 40 wide
    // the radius is 20, so a press 12 across and 16 down from the centre, at distance 20, still
    // counts. A press outside returns true but leaves mGrabbed false, which makes mouseDrag ignore
    // the moves that follow.
    if (mDisplayMode == kGrabDisplay) {
        KT_Graphic* handle = mGraphics[kGrabFeedback];
        const float radius = handle ? handle->getWidth() / 2 : 30;
        const float cx = mBounds.x + mBounds.w / 2, cy = mBounds.y + mBounds.h / 2;
        if (std::hypot(point.x - cx, point.y - cy) > radius)
            return true;
    }
    mGrabbed = true;
    mDown = mCurrent = point;
    // Start values are captured once per press. The drag always adds its whole distance to them,
    // so a value pushed past its limit comes back at the same pointer position where it left.
    for (int port : kPortOrder)
        if (mPorts[port].parameter)
            mStart[size_t(port)] = controlValue(port);
    // The command key is read only in this display mode; a press in another mode does not change
    // mInvert.
    if (mDisplayMode == kNoDisplay)
        mInvert = (modifiers & kModCommand) != 0;
    mFine = (modifiers & kModShift) != 0;
    invalidate();
    return true;
}

void KT_View_MetaXY::mouseDrag(vec2 point, int)
{
    if (mDisplayMode == kGrabDisplay && !mGrabbed)
        return;
    mCurrent = point;
    // The vertical difference is taken the other way round, so that moving up raises the value
    // although y grows downwards.
    float dx = point.x - mDown.x, dy = mDown.y - point.y;
    // With a step of 4 and sensitivity 1, a 10 pixel move gives 10 * 0.5 * 4 = 20, or 10 * 0.04 =
    // 0.4 in fine mode. The 0.01 floor keeps small ranges movable: a step of 0.04 would otherwise
    // give only 0.0004 per pixel.
    if (mFine) {
        dx *= std::max(0.01f, mStepX * 0.01f);
        dy *= std::max(0.01f, mStepY * 0.01f);
    } else {
        dx *= 0.5f * mStepX;
        dy *= 0.5f * mStepY;
    }
    dx *= mSensitivityX;
    dy *= mSensitivityY;
    // Each pass serves one X port and its Y partner. With mInvert set, the odd passes (ports 1, 5,
    // 3 and 7) run against the others, so paired targets move apart.
    for (int j = 0; j < 4; ++j) {
        const float sign = (j & 1) && mInvert ? -1.0f : 1.0f;
        for (int port : { j, 4 + j }) {
            if (!mPorts[port].parameter)
                continue;
            // Each port is clamped to its own limits, so one target reaching its end does not stop
            // the rest.
            const float v = std::clamp(mStart[size_t(port)] + sign * (port < 4 ? dx : dy), mMin[size_t(port)],
                mMax[size_t(port)]);
            send(port, v);
            showValue(port, v);
        }
    }
    invalidate();
}

void KT_View_MetaXY::mouseUp(vec2 point, int modifiers)
{
    // The release position is applied as a last drag step. This has to come before mGrabbed is
    // cleared, since mouseDrag does nothing in the grab display without it.
    mouseDrag(point, modifiers);
    mGrabbed = false;
    invalidate();
}

// Works from the present engine value instead of mStart, so notches add up. The amount uses only
// the Y step, without the sensitivity: a delta of 1 at step 4 moves 4, or 0.04 with shift. The
// command key turns ports 5 and 7 the other way, as the inverted drag does.
void KT_View_MetaXY::mouseWheel(float delta, int modifiers)
{
    const float step = modifiers & kModShift ? std::max(0.01f, mStepY * 0.01f) : mStepY;
    const float amount = delta * step;
    for (int port = 4; port < 8; ++port) {
        if (!mPorts[port].parameter)
            continue;
        const bool against = (modifiers & kModCommand) && (port == 5 || port == 7);
        send(port, std::clamp(controlValue(port) + (against ? -amount : amount), mMin[size_t(port)], mMax[size_t(port)]));
    }
    invalidate();
}

void KT_View_MetaXY::doubleClick(vec2, int)
{
    // In the pan-and-width display the Y targets toggle between their ends. The first loop sends
    // the Y values held in mStart and looks for a target at its maximum; the second sends X to its
    // defaults and every Y target to one end. With targets of 0 to 100, starts of 100 and 40 send
    // both to 0, while 60 and 40 send both to 100.
    if (mDisplayMode == kPanWidth) {
        bool atMaximum = false;
        for (int port = 4; port < 8; ++port) {
            const KT_parameter* p = mPorts[port].parameter;
            if (!p)
                continue;
            addParameterUndo(port);
            send(port, toParameterValue(port, mStart[size_t(port)], 1));
            atMaximum |= mStart[size_t(port)] == p->max;
        }
        for (int port : kPortOrder) {
            const KT_parameter* p = mPorts[port].parameter;
            if (!p)
                continue;
            if (port < 4) {
                addParameterUndo(port);
                send(port, p->defaultValue);
            } else {
                // There is no undo call here because the first loop already made it for these
                // ports.
                send(port, atMaximum ? p->min : p->max);
            }
        }
    } else if (mDisplayMode != kNothingExtra) {
        for (int port : kPortOrder) {
            if (const KT_parameter* p = mPorts[port].parameter) {
                addParameterUndo(port);
                send(port, p->defaultValue);
            }
        }
    }
    invalidate();
}

// Fades the handle back in after a release. From 0 the level jumps to 0.58 and then gains 0.08 a
// tick, reaching 1 on the seventh; after that the early return stops further redraws.
void KT_View_MetaXY::timer()
{
    if (mDisplayMode != kGrabDisplay || mGrabbed || mHandleLevel >= 1)
        return;
    mHandleLevel = std::min(1.0f, std::max(mHandleLevel, 0.5f) + 0.08f);
    invalidate();
}

// Scales a port's value for the pan-and-width drawing. With limits of -100 to 100, an X value of
// 50 gives 0.5, so X runs from -1 to 1 around the centre. With limits of 0 to 100, a value of 25
// gives 0.25 on either axis.
float KT_View_MetaXY::position(int port, bool yAxis)
{
    const float range = mMax[size_t(port)] - mMin[size_t(port)];
    // A target without range sits in the middle rather than dividing by zero.
    if (!(range != 0))
        return 0;
    const float v = controlValue(port);
    if (mMin[size_t(port)] < 0)
        return yAxis ? v / range * 0.5f : v / (range * 0.5f);
    return (v - mMin[size_t(port)]) / range;
}

void KT_View_MetaXY::draw(KT_Context* context)
{
    if (!context)
        return;
    if (KT_Graphic* g = mGraphics[kBackground])
        g->draw(context, mBounds, 1);
    if (KT_Graphic* g = mGraphics[kActiveState]; g && mGrabbed)
        g->draw(context, mBounds, 1);
    if (mDisplayMode == kPanWidth) {
        float pan = 0, width = 0;
        // Each bound port overwrites its axis result, so the highest-numbered bound port of an
        // axis is the one displayed. An axis without targets stays at 0.
        for (int port = 0; port < 8; ++port)
            if (mPorts[port].parameter)
                (port < 4 ? pan : width) = position(port, port >= 4);
        // The width is cut to the room left beside the pan position. Pan 0.5 with width 0.8 gives
        // w = 0.5, so left is 0.5 and right is 1 on the 0 to 1 scale.
        const float w = std::min(1 - std::fabs(pan), width);
        const float left = std::max(-1.0f, pan - w) * 0.5f + 0.5f, right = std::min(1.0f, pan + w) * 0.5f + 0.5f;
        const float s = mDisplayPaddingSides, lw = mDisplayLineWidth, p = mDisplayPaddingHigh;
        // Maps 0 to 1 into the padded area and keeps half a line width clear, so the stroke stays
        // inside. With bounds from 0 to 100, padding 10 and line width 2, the ends 0 and 1 land on
        // 11 and 89. Padding wider than the control can make lo exceed hi; std::clamp requires
        // ordered limits, hence the min and max.
        auto toX = [&](float f) {
            const float lo = mBounds.x + s + lw / 2, hi = mBounds.x + mBounds.w - s - lw / 2;
            return std::clamp((mBounds.w - 2 * s) * f + mBounds.x + s, std::min(lo, hi), std::max(lo, hi));
        };
        const float xl = toX(left), xr = toX(right);
        KT_Colour* colour = mColours[0];
        if (colour)
            context->setColour(colour);
        const float top = mBounds.y + p, bottom = mBounds.y + mBounds.h - p;
        context->drawLine({ xl, top }, { xl, bottom }, lw);
        // When the two edges are no more than a line width apart, they are shown as one line
        // without a fill.
        if (xr - xl > lw) {
            context->drawLine({ xr, top }, { xr, bottom }, lw);
            if (colour) {
                if (colour->getNumElements() >= 2)
                    context->setColourAt(colour, xr - xl, 1);
                else
                    context->setColourAt(colour, 0, 0.4f);
                context->fillRect({ xl, top, xr - xl, bottom - top });
            }
        }
    } else if (mDisplayMode == kGrabDisplay) {
        if (KT_Graphic* handle = mGraphics[kGrabFeedback]) {
            const float size = handle->getWidth();
            if (mGrabbed) {
                // The handle follows the pointer and fades with the distance from the press: full
                // at 0, half at 25 pixels and gone from 50 on.
                const float alpha = 1 - std::min(50.0f, std::hypot(mCurrent.x - mDown.x, mCurrent.y - mDown.y)) / 50;
                if (alpha > 0)
                    handle->drawFrame(context, { mCurrent.x - size / 2, mCurrent.y - size / 2, size, size }, 0, 0, 1, 0, alpha);
                // Clearing the level here makes the timer's fade start from the beginning once the
                // handle is released.
                mHandleLevel = 0;
            } else if (mHandleLevel > 0) {
                const float cx = mBounds.x + mBounds.w / 2, cy = mBounds.y + mBounds.h / 2;
                handle->drawFrame(context, { cx - size / 2, cy - size / 2, size, size }, 0, 0, 1, 0, mHandleLevel);
            }
        }
        // For each axis the target furthest from the middle of its range wins, with its sign kept.
        // A value of 25 in 0 to 100 counts as -0.5.
        float deflection[2] = { 0, 0 };
        for (int port = 0; port < 8; ++port) {
            const float range = mMax[size_t(port)] - mMin[size_t(port)];
            if (!mPorts[port].parameter || !(range != 0))
                continue;
            const float d = (controlValue(port) - mMin[size_t(port)]) / range * 2 - 1;
            float& axis = deflection[port < 4 ? 0 : 1];
            if (std::fabs(d) > std::fabs(axis))
                axis = d;
        }
        const float x = deflection[0], y = deflection[1];
        // The order is top left, top right, bottom left, bottom right, matching q % 2 and q / 2
        // below. With x and y both 0.5, only the top right lights, at 1; with x at 0 and y at 0.5,
        // both top quadrants light at 0.5. Negative results are skipped by the test in the loop.
        const float alphas[4] = { std::min(1.0f, y - x), std::min(1.0f, y + x), std::min(1.0f, -y - x), std::min(1.0f, x - y) };
        const float hw = mBounds.w / 2, hh = mBounds.h / 2;
        for (int q = 0; q < 4; ++q) {
            KT_Graphic* g = mGraphics[kIndicator1 + q];
            if (g && alphas[q] > 0)
                g->drawFrame(context, { mBounds.x + float(q % 2) * hw, mBounds.y + float(q / 2) * hh, hw, hh }, 0, 0, 0, 0,
                    alphas[q]);
        }
    }
}

void KT_View_MetaXY::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    // In kNoDisplay nothing beyond the base's lines is written, so paddings, line width and
    // sensitivities are not stored in that mode either.
    if (!file || mDisplayMode == kNoDisplay)
        return;
    const char* name = getName();
    std::fprintf(file, "\nPROPERTY control='%s' name='displayMode' id='0' value='%d'", name, int(mDisplayMode));
    std::fprintf(file, "\nPROPERTY control='%s' name='displayLineWidth' id='0' value='%s'", name,
        KT_STD::DecimalText(mDisplayLineWidth, 6).c_str());
    std::fprintf(file, "\nPROPERTY control='%s' name='displayPaddingHigh' id='0' value='%s'", name,
        KT_STD::DecimalText(mDisplayPaddingHigh, 6).c_str());
    std::fprintf(file, "\nPROPERTY control='%s' name='displayPaddingSides' id='0' value='%s'", name,
        KT_STD::DecimalText(mDisplayPaddingSides, 6).c_str());
    // The sensitivities are stored under other names than in the property table. setProperty
    // matches these longer names itself, so the two places must change together.
    std::fprintf(file, "\nPROPERTY control='%s' name='controlSensitivityX' id='0' value='%s'", name,
        KT_STD::DecimalText(mSensitivityX, 6).c_str());
    std::fprintf(file, "\nPROPERTY control='%s' name='controlSensitivityY' id='0' value='%s'", name,
        KT_STD::DecimalText(mSensitivityY, 6).c_str());
}

void KT_View_MetaXY::setProperty(const char* name, int id, const char* value)
{
    // Text that fails to parse leaves the field as it was. An out-of-range value is pulled in
    // rather than refused: displayMode 7 becomes 3.
    if (name && value) {
        float f;
        int i;
        if (std::strcmp(name, "displayMode") == 0 && std::sscanf(value, "%d", &i) == 1)
            mDisplayMode = std::clamp(i, 0, 3);
        else if (std::strcmp(name, "controlSensitivityX") == 0 && KT_STD::scanDecimal(value, f))
            mSensitivityX = std::clamp(f, 0.1f, 10.0f);
        else if (std::strcmp(name, "controlSensitivityY") == 0 && KT_STD::scanDecimal(value, f))
            mSensitivityY = std::clamp(f, 0.1f, 10.0f);
    }
    // The table entries are applied by the base; they are kept within their ranges.
    KT_ViewControl::setProperty(name, id, value);
    mDisplayMode = std::clamp(int(mDisplayMode), 0, 3);
    mDisplayLineWidth = std::clamp(mDisplayLineWidth, 0.1f, 5.0f);
    mDisplayPaddingSides = std::clamp(mDisplayPaddingSides, 0.0f, 50.0f);
    mDisplayPaddingHigh = std::clamp(mDisplayPaddingHigh, 0.0f, 50.0f);
    mSensitivityX = std::clamp(mSensitivityX, 0.1f, 10.0f);
    mSensitivityY = std::clamp(mSensitivityY, 0.1f, 10.0f);
    invalidate();
}

bool KT_View_MetaXY::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // Passing false lets the base add its entries to the menu already begun here, and leaves
    // closing it to endEditMenu below.
    KT_ViewControl::performEditMenu(point, false);
    KT_ViewMan& v = *mView;
    v.addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int modes = v.addSubMenu(0, "Display Mode", nullptr, false);
    const char* names[3] = { "no display", "pan width", "grab feedback" };
    // The id holds the value in its upper 16 bits and the command in the lower 16. Pan width is
    // mode 1, so its value is 4 and its id 0x40010; handleMenuItem takes the 3 off again.
    for (int m = 0; m < 3; ++m)
        v.addMenuItem(modes, ((m + 3) << 16) | kCommandMenu, names[m], nullptr,
            KT_ViewMan::kFlagCheckable | (mDisplayMode == m ? KT_ViewMan::kFlagChecked : 0), nullptr);
    // These ids are command 5 with value 1 for X and 2 for Y.
    v.addMenuItem(0, 0x10005, "Selection 2 X", nullptr, 0, nullptr);
    v.addMenuItem(0, 0x20005, "Selection 2 Y", nullptr, 0, nullptr);
    // The converter entries carry their own command-16 values, apart from the display modes' 3 to 5.
    const struct {
        const char* title;
        int port, none, chosen;
    } axes[2] = { { "Value To String X", 0, kValueNoneX, kValueConverterX },
        { "Value To String Y", 4, kValueNoneY, kValueConverterY } };
    for (const auto& axis : axes) {
        v.addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        const KT_ValueToString::Converter* current = mPorts[axis.port].converter;
        const int sub = v.addSubMenu(0, axis.title, nullptr, false);
        v.addMenuItem(sub, (axis.none << 16) | kCommandMenu, "None", nullptr,
            KT_ViewMan::kFlagCheckable | (current ? 0 : KT_ViewMan::kFlagChecked), nullptr);
        for (const KT_ValueToString::Converter* c : v.getValueToStringObjects()) {
            // Converters are matched by name rather than by address, and the chosen entry carries
            // its converter pointer as the item's data.
            const bool ticked = current && current->getName() == c->getName();
            v.addMenuItem(sub, (axis.chosen << 16) | kCommandMenu, c->getName().c_str(), nullptr,
                KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagCopyText | (ticked ? KT_ViewMan::kFlagChecked : 0),
                const_cast<KT_ValueToString::Converter*>(c));
        }
    }
    return endEditMenu(ownMenu);
}

bool KT_View_MetaXY::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    const int command = item->id & 0xffff, value = item->id >> 16;
    if (menuTag == kEditMenuTag) {
        if (command == kCommandMenu) {
            if (value >= 3 && value <= 5) {
                mDisplayMode = value - 3;
                invalidate();
                // A display mode choice is also handed to the base after it is applied, whereas a
                // converter choice ends here.
                return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
            }
            // The cast result is stored only for the two converter values, whose items were given
            // a converter pointer in performEditMenu.
            const auto* converter = static_cast<const KT_ValueToString::Converter*>(item->data);
            if (value == kValueNoneX || value == kValueConverterX)
                mPorts[0].converter = value == kValueNoneX ? nullptr : converter;
            else if (value == kValueNoneY || value == kValueConverterY)
                mPorts[4].converter = value == kValueNoneY ? nullptr : converter;
            else
                return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
            return true;
        }
        if (command == kCommandOptions && (value == 1 || value == 2)) {
            assignFromSelection(value == 2);
            return true;
        }
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    }
    // Outside the edit menu, only the parameter on port 0 takes part in MIDI learn, and without
    // one neither entry does anything.
    if (menuTag == 0 && command == kCommandOptions && mView) {
        if (const KT_parameter* p = mPorts[0].parameter) {
            if (value == 200)
                mView->setMidiLearnParameter(p->ParamID);
            else if (value == 201)
                mView->clearMidiLearn();
        }
    }
    return true;
}

// Frees all four ports of the axis first, so the new selection replaces the old targets instead of
// filling gaps. The mode is set only around sendMessage, so only answers arriving during that call
// are accepted. Both axes use the same answer value; the mode alone tells them apart.
void KT_View_MetaXY::assignFromSelection(bool yAxis)
{
    debugPrint(yAxis ? "assign Y from selection\n" : "assign X from selection\n");
    const int first = yAxis ? 4 : 0;
    for (int port = first; port < first + 4; ++port)
        KT_ViewControl::connectParameterPort(port, nullptr);
    sAssignmentMode = yAxis ? 2 : 1;
    sendMessage(kFlagControl, kMessageCollectSelection, kAnswerX, this);
    sAssignmentMode = 0;
}

void KT_View_MetaXY::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    auto* other = dynamic_cast<KT_ViewControl*>(sender);
    // Checking data against this keeps answers meant for another pad out, and other != this stops
    // the pad from binding its own target.
    if (message == kMessageCollectSelection && value == kAnswerX && data == this && other && other != this
        && sAssignmentMode != 0) {
        KT_ViewControlPort* source = other->getNumPorts() > 0 ? other->getPort(0) : nullptr;
        if (source && source->parameter) {
            const int first = sAssignmentMode == 2 ? 4 : 0;
            // Each answer takes the first free port of the axis; once four are bound, further ones
            // are dropped. Going through this class's connectParameterPort also refreshes the
            // limits and the step.
            for (int port = first; port < first + 4; ++port) {
                if (!mPorts[port].parameter) {
                    connectParameterPort(port, source->parameter);
                    break;
                }
            }
        }
        return;
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}
