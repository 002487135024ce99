// The step editor's model: construction, properties, engine values, the
// geometry, hover and step hint, and the timer.

#include "KT_View_GenericStep.h"

#include "KT_BuiltinControls.h"
#include "KT_DisplayRecord.h"
#include "KT_FastRandom.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Holds an array of step values, maps it to pixels and back, and keeps it in step with the engine.
// Values arrive through setParameterValue, which copies and clamps them, and leave through
// sendParameterValue, which also refreshes the hint for the step last dragged. The geometry
// helpers share one inner rectangle and a whole-pixel step width, so drawing and hit testing
// agree. The timer polls the engine and asks for a redraw when the playing step, the display
// switch or the wave phase has moved; which ports it reads depends on the display switch and on
// whether step data is bound.
int KT_View_GenericStep::modifierDrawMode = 0;

namespace {

constexpr int32_t kDataKinds[] = { 2308 };
constexpr int32_t kMeterKinds[] = { KT_parameter::kKindMeter };
constexpr int32_t kIntKinds[] = { KT_parameter::kKindInteger };

// The order must match the Port enum, because the code indexes mPorts with those constants.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Steps", 1, kDataKinds },
    { 1, "Meter", 1, kMeterKinds },
    { 2, "NumSteps", 1, kIntKinds },
    { 3, "StepMode", 1, kIntKinds },
    { 4, "WaveMode", 1, kMeterKinds },
    { 5, "WaveVal", 1, kMeterKinds },
};
// The order must match the ColourSlot enum: getColour(kMeter) means the seventh name here.
constexpr char kColourNames[][32] = { "Background", "Border", "Dot", "Line", "Text", "SelectDot", "Meter", "Fill" };
constexpr char kGraphicNames[][32] = { "Background" };
constexpr KT_View_Property::ItemName kDotShapes[] = { "square", "circle", "" };

} // namespace

KT_View_GenericStep::KT_View_GenericStep(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = kNumPorts;
    d.portDescriptors = kPorts;
    d.numColours = 8;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
    // An unbound editor shows a random pattern.
    for (float& v : mSteps)
        v = 2.0f * KT_FastRandom::next() - 1.0f;
    modifierDrawMode = Erase;
}

void KT_View_GenericStep::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_GenericStep>,
        int(sizeof(KT_View_GenericStep)), 132, 68, 0x1700, 3);
}

int KT_View_GenericStep::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // P::make takes no step size, so the lambda adds it to the finished record.
    auto make = [](const char* name, P::Kind kind, void* value, float min, float max, float def, float step,
                    const P::ItemName* items = nullptr) {
        P p = P::make(name, kind, value, min, max, def, items);
        p.step = step;
        return p;
    };
    // The records carry the addresses of this object's own fields, so they must not be used after
    // the editor is gone.
    const P own[] = {
        make("line width", P::kFloat, &mLineWidth, 1, 10, 1, 0.1f),
        make("dot size", P::kFloat, &mDotSize, 3, 10, 5, 0.1f),
        make("dot shape", P::kInt, &mDotShape, 0, 1, 0, 1, kDotShapes),
    };
    int count = 0;
    // Stops at the caller's capacity and returns the number written, not the number available: a
    // capacity of 2 gives 2.
    for (const P& p : own)
        if (count < capacity)
            records[count++] = p;
    return count;
}

// Engine values ------------------------------------------------------------------------------------------------

void KT_View_GenericStep::connectParameterPort(int port, KT_parameter* parameter)
{
    if (parameter) {
        // An index parameter is told from a plain step count by its maximum: 17, the last index of
        // the 18-entry table, turns table mode on, while 16 or 128 leaves it off.
        if (port == kPortNumSteps)
            mStepsFromTable = parameter->max > 16 && parameter->max < 32;
        // For step data, max is the size of the block in bytes and a step is a 4-byte float, so 64
        // gives 16 steps. In table mode the count comes from the NumSteps value instead.
        if (port == kPortSteps && !mStepsFromTable)
            // A block larger than the step arrays shows its first 128 values.
            mNumSteps = std::clamp(int(parameter->max) / 4, 0, kMaxSteps);
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_GenericStep::setParameterValue(int port, const void* value)
{
    if (value && port == kPortStepMode) {
        const int mode = int(*static_cast<const float*>(value));
        if (mode != mStepMode) {
            mStepMode = mode;
            invalidate();
        }
    } else if (value && port == kPortNumSteps) {
        // In table mode the value is an index: 11 selects 16 steps and 17 selects 128. Otherwise
        // it is the count itself. Both ways keep mNumSteps within 0..128, which loops that index
        // the step arrays up to mNumSteps rely on.
        int n = int(*static_cast<const float*>(value));
        // Indexes past the table and counts past the step arrays stop at their ends.
        if (mStepsFromTable)
            n = kStepCountTable[size_t(std::clamp(n, 0, kTableSize - 1))];
        else
            n = std::clamp(n, 0, kMaxSteps);
        if (n != mNumSteps) {
            mNumSteps = n;
            // The editor sends mSteps.data() itself, so a value with that address is already in
            // place and needs no copy; memcpy must not be given overlapping ranges either.
            invalidate();
        }
    } else if (value && port == kPortSteps && value != mSteps.data() && bound(kPortSteps)) {
        // Copies at most 512 bytes. A shorter block leaves the steps behind its end as they were.
        const int size = std::clamp(int(mPorts[kPortSteps].parameter->max), 0, kMaxBytes);
        std::memcpy(mSteps.data(), value, size_t(size));
        for (int i = 0; i < size / 4; ++i)
            mSteps[size_t(i)] = std::clamp(mSteps[size_t(i)], -1.0f, 1.0f);
    }
    KT_ViewControl::setParameterValue(port, value);
}

void KT_View_GenericStep::sendParameterValue(int port, const void* value)
{
    if (port != kPortSteps) {
        KT_ViewControl::sendParameterValue(port, value);
        return;
    }
    KT_parameter* p = mPorts[kPortSteps].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!p || !vi || !value)
        return;
    const int size = int(p->max);
    if (size <= kMaxBytes) {
        vi->view_setParameter(p->ParamID, value);
    } else {
        // The engine reads the parameter's whole size: a block larger than the step arrays keeps its tail.
        std::vector<uint8_t> block(size_t(size), 0);
        // The current block is copied first and the edited steps over it. In the other order the
        // old steps would overwrite the edit.
        if (const void* current = vi->getParameterValue(p->ParamID))
            std::memcpy(block.data(), current, size_t(size));
        std::memcpy(block.data(), value, size_t(kMaxBytes));
        vi->view_setParameter(p->ParamID, block.data());
    }
    if (mNumSteps > 0)
        showStepHint(limitStep(mLastDragStep));
}

// Geometry ---------------------------------------------------------------------------------------------------

KT_View_GenericStep::Inner KT_View_GenericStep::inner() const
{
    return { mBounds.x + 5, mBounds.y + 5, mBounds.w - 10, mBounds.h - 10 };
}

float KT_View_GenericStep::stepWidth() const
{
    // Truncating keeps step edges on whole pixels and leaves the rest unused at the right: an
    // inner width of 122 with 16 steps gives 7 pixels each and 10 left over.
    return mNumSteps > 0 ? std::trunc(inner().w / float(mNumSteps)) : 0.0f;
}

float KT_View_GenericStep::xOf(int i) const
{
    return inner().x + float(i) * stepWidth();
}

float KT_View_GenericStep::yOf(float v) const
{
    // Value 1 is the top of the inner area, 0 its middle and -1 its bottom. valueAt is the
    // inverse, so change the two together.
    const Inner in = inner();
    return in.y + in.h / 2 - v * in.h / 2;
}

vec2 KT_View_GenericStep::stepPoint(vec2 point) const
{
    // In Lines the values sit on the left edges of the steps, so adding half a width makes a click
    // pick the nearest point instead of the one to its left.
    if (mStepMode == Lines)
        point.x += stepWidth() / 2;
    return point;
}

int KT_View_GenericStep::stepAt(vec2 point) const
{
    // More steps than pixels give a width of 0: every pixel is one step then, never a division by 0.
    const float width = std::max(stepWidth(), 1.0f);
    const float step = (point.x - inner().x) / width;
    // The clamp comes before the cast because converting a float beyond the int range is
    // undefined. Results can still lie outside the pattern, so callers check them or pass them
    // through limitStep.
    return int(std::clamp(step, -1.0e6f, 1.0e6f));
}

float KT_View_GenericStep::valueAt(vec2 point) const
{
    const Inner in = inner();
    // Not limited: a point above the inner area gives more than 1. An area without height gives 0
    // instead of dividing by zero.
    return in.h > 0 ? (in.y + in.h / 2 - point.y) / (in.h / 2) : 0.0f;
}

int KT_View_GenericStep::limitStep(int step) const
{
    // Without steps the upper bound stays 0, so std::clamp never gets a maximum below its minimum.
    return std::clamp(step, 0, std::max(mNumSteps - 1, 0));
}

// Hover and hint ------------------------------------------------------------------------------------------------

void KT_View_GenericStep::showStepHint(int step)
{
    KT_parameter* p = mPorts[kPortSteps].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    if (!p || !vi || !record || step < 0 || step >= kMaxSteps)
        return;
    record->source = vi->getModuleInfo(p->moduleIndex);
    record->setName("Step Value");
    // Steps are counted from 1 and values shown in percent: index 4 with 0.5 reads as #5= followed
    // by 50.
    std::string text = "#";
    text.append(std::to_string(step + 1)).append("=");
    text.append(KT_STD::DecimalText(100.0f * mSteps[size_t(step)], 2).view());
    record->setValue(text.c_str());
    mView->commitDisplayRecord(0, 1);
}

bool KT_View_GenericStep::mouseEnter(vec2 point)
{
    mouseMoved(point);
    return true;
}

void KT_View_GenericStep::mouseMoved(vec2 point)
{
    if (!bound(kPortSteps) || mNumSteps <= 0)
        return;
    const int step = limitStep(stepAt(point));
    showStepHint(step);
    // The hint is refreshed on each move, but a redraw is requested only when the pointer reaches
    // another step.
    if (step != mHoverStep) {
        mHoverStep = step;
        invalidate();
    }
}

void KT_View_GenericStep::mouseExit()
{
    const bool was = mHoverStep != -1;
    mHoverStep = -1;
    if (was)
        invalidate();
}

// Timer ------------------------------------------------------------------------------------------------------

void KT_View_GenericStep::timer()
{
    if (!isVisible(false))
        return;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return;
    const auto read = [vi, this](int port) { return vi->getParameterValue(mPorts[port].parameter->ParamID, false); };
    if (bound(kPortWaveMode)) {
        const int on = int(read(kPortWaveMode));
        if (on != mStepDisplayOn)
            invalidate();
        mStepDisplayOn = on;
    } else {
        mStepDisplayOn = 1;
    }
    if (mStepDisplayOn) {
        if (bound(kPortMeter)) {
            const KT_parameter* p = mPorts[kPortMeter].parameter;
            float v = read(kPortMeter);
            // A reading above the maximum is shown as the minimum: with a range of 0..15, a 16
            // marks step 0.
            if (v > p->max)
                v = p->min;
            mMeterValue = v;
            if (int(v) != mMeterStep) {
                mMeterStep = int(v);
                invalidate();
            }
        }
        // Matches the choice in draw(): with the display on and step data bound the wave is not
        // drawn, so its ports need no polling.
        if (bound(kPortSteps))
            return;
    }
    if (bound(kPortMeter)) {
        const float phase = read(kPortMeter);
        ++mUnchangedTicks;
        // The comparison is with the last accepted phase, not the last reading, so a slow drift
        // adds up until it passes the threshold.
        if (std::fabs(phase - mWavePhase) > 0.002f) {
            mWavePhase = phase;
            mUnchangedTicks = 0;
            // drawWave ages its trail once per draw, so redraws must go on after the phase stops
            // or the old needles would stay on screen. With a limit of 60 that makes up to 59 more
            // redraws, well above the 8 trail entries.
            invalidate();
        } else if (mUnchangedTicks < mRedrawTickLimit) {
            invalidate();
        }
    }
    if (bound(kPortWaveVal))
        mWaveValue = read(kPortWaveVal);
}
