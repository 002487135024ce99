/*
 * Draws a rotary control and handles its value, hit area and skin settings. Connecting port 0
 * copies the parameter's range, later values land in mValue, and valuePosition turns them into a
 * sweep position that draw passes to the background, foreground and pointer pictures. Port 1 feeds
 * mMenu, whose active flag decides whether that position follows the value or the default. The
 * modulation arc shares the angle mapping but computes its own linear position. Settings written
 * by outputSetup are read back by setProperty under the same names.
 */
#include "KT_View_Knob.h"

#include "KT_BuiltinControls.h"
#include "KT_ConstantTables.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_NumberText.h"
#include "KT_ValueToString.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Label.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

bool KT_View_Knob::sAbsoluteMode = false;

namespace {

constexpr int32_t kValueKinds[] = { KT_parameter::kKindContinuous, KT_parameter::kKindContinuous2 };
constexpr int32_t kMenuKinds[] = { KT_parameter::kKindInteger };
// The third number must equal the length of the kinds array beside it.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Knob Value", 2, kValueKinds },
    { 1, "Menu", 1, kMenuKinds },
};
// The order must match the Graphic enum, which indexes mGraphics.
constexpr char kGraphicNames[][32] = { "KnobBackground", "KnobForeGround", "KnobForePointer" };
enum Graphic { kBackground, kForeground, kPointer };
const KT_View_Property::ItemName* blendNames()
{
    // The cast relies on the name table having exactly the memory layout of ItemName.
    return reinterpret_cast<const KT_View_Property::ItemName*>(kBlendModeNames);
}

/** Radians of a sweep position, clockwise from straight up. */
float angleOfPosition(float p) { return (p - 0.5f) * 300.0f * std::numbers::pi_v<float> / 180.0f; }

float scanFloat(const char* text)
{
    return KT_STD::leadingDecimal(text);
}

} // namespace

KT_View_Knob::KT_View_Knob(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_View_ModClient(viewMan, bounds)
{
    mCreator = &KT_View_Knob::create;
    setDefaultName(kTypeName);
    // The counts must agree with kPorts and kGraphicNames. Both tables are static, so pointers to
    // them stay valid after this local descriptor is gone.
    KT_ControlClassDescriptor d;
    d.numPorts = 2;
    d.portDescriptors = kPorts;
    d.numGraphics = 3;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    setWheelEnabled(true);
}

KT_View_Knob::~KT_View_Knob() = default;

KT_GuiObject* KT_View_Knob::create(void* viewMan, const float* bounds)
{
    // Expects four floats: x, y, width and height.
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new KT_View_Knob(static_cast<KT_ViewMan*>(viewMan), &rect);
}

void KT_View_Knob::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &create, int(sizeof(KT_View_Knob)), 48, 48, 0x1700, 1);
}

// The first match wins, so the large limits must go from high to low and the small ones from low
// to high. A range of 100 gives 1, 48 gives 0.4, and exactly 8 gives 0.2 because the limits
// themselves are excluded.
float KT_View_Knob::dragStepForWidth(float w)
{
    if (w > 4000)
        return 40;
    if (w > 1000)
        return 10;
    if (w > 190)
        return 4;
    if (w > 130)
        return 2;
    if (w < 8)
        return 0.04f;
    if (w < 16)
        return 0.2f;
    if (w < 75)
        return 0.4f;
    return 1;
}

int KT_View_Knob::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // The records point straight at this knob's fields, so they must not be used after it is
    // destroyed. The step assignments below address rows by position; inserting a row midway would
    // shift them.
    KT_View_Property own[12] = {
        P::make("foreGroundBlend", P::kInt, &mForeGroundBlend, 0, 12, 0, blendNames()),
        P::make("pointerBlend", P::kInt, &mPointerBlend, 0, 12, 0, blendNames()),
        P::make("pointerNeedsRotation", P::kBool, &mPointerNeedsRotation, 0, 1, 1),
        P::make("backgroundNeedsValue", P::kBool, &mBackgroundNeedsValue, 0, 1, 1),
        P::make("customScale", P::kFloat, &mCustomScale, 0, 10, 0),
        P::make("customSnap", P::kFloat, &mCustomSnap, 0, 10, 0),
        P::make("radialExtent", P::kFloat, &mRadialExtent, -0.5f, 3, 0),
        P::make("quantize step", P::kFloat, &mQuantizeStep, 0, 20, 0),
        P::make("use modulo", P::kBool, &mUseModulo, 0, 1, 0),
        P::make("normedMouseTravel", P::kInt, &mMouseTravel, 0, 100, 0),
        P::make("MatrixRingRadius", P::kFloat, &mRingRadius, 1, 99, 95),
        P::make("MatrixRingWidth", P::kFloat, &mRingWidth, 1, 99, 4),
    };
    own[1].step = 0.01f;
    for (int i : { 4, 5, 6 })
        own[i].step = 0.01f;
    own[7].step = 0.1f;
    own[11].step = 0.2f;
    int count = KT_View_ModClient::getProperties(records, capacity);
    // Own records follow those of the base. Any that don't fit into the capacity are dropped and
    // not counted.
    for (const KT_View_Property& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

// Range, default and drag step are copied here, so they stay as they were when a null parameter is
// passed. A range of 0 to 200 gives a drag step of 4.
void KT_View_Knob::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port == 0 && parameter) {
        mMin = parameter->min;
        mMax = parameter->max;
        mDefault = parameter->defaultValue;
        mDragStep = dragStepForWidth(mMax - mMin);
    } else if (port == 1 && parameter) {
        mMenu.connect(mView, parameter);
    }
    KT_View_ModClient::connectParameterPort(port, parameter);
}

void KT_View_Knob::setParameterValue(int port, const void* value)
{
    if (port == 0) {
        KT_View_ModClient::setParameterValue(port, value);
        // The port's value is read back after the base has handled it, with the argument as
        // fallback. If both are null, mValue keeps its old value.
        const void* current = getPortValue(0);
        const void* from = current ? current : value;
        if (from)
            mValue = toParameterValue(0, *static_cast<const float*>(from), 1);
        return;
    }
    if (port == 1 && value) {
        // Copied before the base call, so the menu gets the incoming number even if the memory
        // behind the pointer changes.
        const float menuValue = *static_cast<const float*>(value);
        KT_View_ModClient::setParameterValue(port, value);
        mMenu.setValue(menuValue, this);
        return;
    }
    KT_View_ModClient::setParameterValue(port, value);
}

// Zero means no stepping. In modulo mode mQuantizeStep holds the period of a turn, not a step, so
// it must not be used as one.
float KT_View_Knob::dragQuantum() const { return mUseModulo || mQuantizeStep < 0 ? 0.0f : mQuantizeStep; }

float KT_View_Knob::valuePosition() const
{
    const float q = mQuantizeStep;
    const float stepped = dragQuantum();
    const float w = mMax - mMin;
    // An empty range would divide by zero, so it counts as one wide.
    const float wn = w == 0 ? 1.0f : w;
    // An endless knob needs a period; without one it draws as a plain knob.
    const bool modulo = mUseModulo && q > 0;
    // Scales the value so that one period spans the whole range: with 0 to 100, period 25 and
    // value 30, s is 120 and p is 1.2.
    const float s = modulo ? w * mValue / q : mValue;
    float p = (s - mMin) / wn;
    float width = wn;
    if (stepped > 0) {
        if (mMin > 0) {
            // Moves both ends of the range onto the step grid. With 1 to 10 and step 2, a is 11
            // and drops back to 9, b stays 1, and the width becomes 8. This affects just the
            // default's position below; p stays linear.
            const float a = std::trunc((mMax + wn) / stepped + 0.5f) * stepped - std::trunc(wn);
            const float hi = a > mMax ? a - stepped : a;
            const float b = std::trunc((mMin + wn) / stepped + 0.5f) * stepped - std::trunc(wn);
            const float lo = b < mMin ? b + stepped : b;
            width = hi - lo;
        } else {
            // Spreads the steps over the full sweep: with 0 to 4 and step 1, n is 3 and the values
            // 1, 2, 3 and 4 land on 0, 1/3, 2/3 and 1. With fewer than two whole steps, p stays
            // linear and a division by zero is avoided.
            const float n = std::trunc(wn / stepped) - 1;
            if (n > 0) {
                // k counts the whole steps j >= 1 with s > min + j * step.
                const double ratio = (double(s) - mMin) / stepped;
                double k = ratio > 1 ? std::ceil(ratio) - 1 : 0;
                // The division gives an estimate that rounding may put one off; these two loops
                // settle it with the exact float comparison.
                while (k > 0 && !(s > mMin + float(k) * stepped))
                    --k;
                while (s > mMin + float(k + 1) * stepped)
                    ++k;
                p = float(k / n);
            }
        }
    }
    // Wraps into the range above 0 up to 1, so 1.2 becomes 0.2 and a full period shows at 1 rather
    // than 0.
    if (modulo && mPorts[0].parameter && std::isfinite(p))
        p = p - std::ceil(p) + 1;
    // Without an active menu the knob shows its default, whatever mValue holds.
    if (!mMenu.active)
        return width != 0 ? (mDefault - mMin) / width : 0.0f;
    // The ends are pinned, so neither stepping nor wrapping can move them.
    if (mValue == mMin)
        return 0;
    if (mValue == mMax)
        return 1;
    return p;
}

void KT_View_Knob::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect& b = mBounds;
    const float position = valuePosition();
    if (mGraphics[kBackground])
        mGraphics[kBackground]->drawFrame(context, b, 0, 0, mBackgroundNeedsValue ? position : 1.0f, 0, 1);
    // A blend of 0 leaves the context's mode alone; any higher one is set for this picture and
    // then undone, so it doesn't leak into later drawing.
    auto withBlend = [&](int32_t blend, auto drawIt) {
        const int old = context->getBlendMode();
        if (blend > 0)
            context->setBlendMode(blend);
        drawIt();
        if (blend > 0)
            context->setBlendMode(old);
    };
    if (mGraphics[kForeground])
        withBlend(mForeGroundBlend, [&] { mGraphics[kForeground]->drawFrame(context, b, 0, 0, position, 0, 1); });
    if (mGraphics[kPointer]) {
        withBlend(mPointerBlend, [&] {
            if (mPointerNeedsRotation) {
                // Size is a percentage of the width, radius one of half the width. At width 48,
                // size 10 gives 4.8 and radius 50 gives 12.
                const float size = mPointerSize * b.w * 0.01f;
                const float r = mPointerRadius * b.w * 0.005f;
                const float theta = angleOfPosition(position);
                const vec2 c { b.x + b.w / 2, b.y + b.h / 2 };
                // Centres the picture on the arc point. The cosine is subtracted because y grows
                // downwards.
                const KT_Rect rect { c.x + r * std::sin(theta) - size / 2, c.y - r * std::cos(theta) - size / 2,
                    size, size };
                mGraphics[kPointer]->drawFrame(context, rect, 0, 0, 1, 0, 1);
            } else {
                mGraphics[kPointer]->drawFrame(context, b, 0, 0, position, 0, 1);
            }
        });
    }
    MC_drawMatrixSpot(context);
}

void KT_View_Knob::drawModulationRange(KT_Context* context, float depth, bool, KT_Colour* colour,
    KT_Colour* highlightColour)
{
    const float w = mMax - mMin;
    if (!context || w == 0)
        return;
    const float p0 = (mValue - mMin) / w;
    // A range symmetric about zero halves the depth: 50 moves the end by 0.5 on a 0 to 100 range
    // but by 0.25 on -100 to 100.
    const float amount = (mMin == -mMax ? depth * 0.5f : depth) * 0.01f;
    const float p1 = std::clamp(p0 + amount, 0.0f, 1.0f);
    if (p1 - p0 == 0)
        return;
    const KT_Rect& b = mBounds;
    const float r = mRingRadius * b.w * 0.005f;
    // The count grows with the knob's width: wide knobs draw the arc with the buffer's points.
    const float wanted = std::trunc(std::fabs(p1 - p0) * 3 * r);
    // The cap is applied before the conversion to int and keeps the loop inside the points buffer.
    const int n = int(std::min(wanted, float(kArcPoints)));
    // One point makes no line and would divide by n - 1 = 0 below.
    if (n < 2)
        return;
    vec2 points[kArcPoints];
    const vec2 c { b.x + b.w / 2, b.y + b.h / 2 };
    for (int i = 0; i < n; ++i) {
        const float theta = angleOfPosition(p0 + float(i) * (p1 - p0) / float(n - 1));
        points[i] = { c.x + r * std::sin(theta), c.y - r * std::cos(theta) };
    }
    const float lineWidth = b.w * mRingWidth * 0.01f;
    context->setColour(colour);
    context->strokePath(points, n, false, lineWidth);
    context->setColour(highlightColour);
    // The highlight goes over the first stroke at half its width, leaving the base colour visible
    // as a border.
    context->strokePath(points, n, false, lineWidth / 2);
}

KT_ViewControl* KT_View_Knob::findControlAt(vec2 point, bool relative, KT_ViewControl* best)
{
    KT_ViewControl* found = KT_View_ModClient::findControlAt(point, relative, best);
    // In edit mode, when hidden or with no extent set, the base's answer stands.
    if ((mView && mView->isEditMode()) || (getEditState() & kEditMode) || !isVisible(false) || mRadialExtent == 0)
        return found;
    const KT_Rect& b = mBounds;
    // The extent scales the radius: at width 48, 0.5 gives 36 and -0.5 gives 12.
    const float r = b.w / 2 * (1 + mRadialExtent);
    const long dx = long(point.x) - long(b.x + b.w / 2);
    const long dy = long(point.y) - long(b.y + b.h / 2);
    if (dx * dx + dy * dy < long(r * r))
        return this;
    // The base may have matched the knob's bounds outside the circle; that hit is dropped, while
    // other controls found are kept.
    return found == this ? nullptr : found;
}

void KT_View_Knob::addControl(KT_ViewControl* child, int layers, bool offsetByParent)
{
    KT_View_ModClient::addControl(child, layers, offsetByParent);
    mMenu.labelChild(child);
}

void KT_View_Knob::outputSetup(std::FILE* file)
{
    KT_View_ModClient::outputSetup(file);
    if (!file)
        return;
    const char* name = getName();
    // Only values that differ from the defaults tested here are written, so those numbers must
    // match the knob's initial values.
    if (!mTouchSelect)
        std::fprintf(file, "\nPROPERTY control='%s' name='touchSelect' id='0' value='NO'", name);
    if (mPointerSize != 10)
        std::fprintf(file, "\nPROPERTY control='%s' name='pointerSize' id='0' value='%s'", name,
            KT_STD::DecimalText(mPointerSize, 2).c_str());
    if (mPointerRadius != 50)
        std::fprintf(file, "\nPROPERTY control='%s' name='pointerRadius' id='0' value='%s'", name,
            KT_STD::DecimalText(mPointerRadius, 2).c_str());
    if (mMouseTravel != 0)
        std::fprintf(file, "\nPROPERTY control='%s' name='mouseTravelInPercentageOfUISize' id='0' value='%d'", name,
            int(mMouseTravel));
}

void KT_View_Knob::setProperty(const char* name, int id, const char* value)
{
    KT_View_ModClient::setProperty(name, id, value);
    if (!name)
        return;
    if (std::strcmp(name, "touchSelect") == 0) {
        if (value && std::strcmp(value, "NO") == 0)
            mTouchSelect = false;
    } else if (std::strcmp(name, "quantize") == 0) {
        // Quantize and modulo share mQuantizeStep, so the one set last decides how it is read.
        mQuantizeStep = scanFloat(value);
        mUseModulo = false;
        debugPrint("%s quantise->quantise_mod %f", getName(), double(mQuantizeStep));
    } else if (std::strcmp(name, "modulo") == 0) {
        mQuantizeStep = scanFloat(value);
        debugPrint("%s modulo->quantise_mod %f", getName(), double(mQuantizeStep));
        // A zero leaves the mode flag as it was; valuePosition then draws a plain knob, since it
        // needs a positive period.
        if (mQuantizeStep != 0)
            mUseModulo = true;
    } else if (std::strcmp(name, "pointerSize") == 0) {
        mPointerSize = scanFloat(value);
    } else if (std::strcmp(name, "pointerRadius") == 0) {
        mPointerRadius = scanFloat(value);
    } else if (std::strcmp(name, "mouseTravelInPercentageOfUISize") == 0) {
        int n = 0;
        // Missing or unreadable text gives 0, the value outputSetup leaves out.
        mMouseTravel = value && std::sscanf(value, "%d", &n) == 1 ? n : 0;
    }
}

void KT_View_Knob::getAssignableParameters(std::vector<KT_parameter*>& list)
{
    // Collected separately so that the filter doesn't touch entries the caller already has. Only
    // the port 0 parameter is passed on.
    std::vector<KT_parameter*> all;
    KT_View_ModClient::getAssignableParameters(all);
    for (KT_parameter* p : all)
        if (p && p == mPorts[0].parameter)
            list.push_back(p);
}
