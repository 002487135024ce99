/*
 * Runs recording as a small state machine: a Command press requests it, the first tick while the
 * knob is visible turns the request into recording, and the release ends it. Drags and ticks meet
 * in recordStep, which writes only when the step or the value differs from the last pair written.
 * A plain drag sets the Value port instead. Drags are measured from the press, so mouseDown has to
 * store the origin, start value and fine flag before mouseDrag runs.
 */
#include "KT_View_Rec_Knob.h"

#include "KT_View_Knob.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kValueKinds[] = { KT_parameter::kKindContinuous, KT_parameter::kKindContinuous2 };
constexpr int32_t kMenuKinds[] = { KT_parameter::kKindInteger };
constexpr int32_t kStepKinds[] = { KT_parameter::kKindMeter };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Value", 2, kValueKinds },
    { 1, "Menu", 1, kMenuKinds },
    { 2, "RecParam", 2, kValueKinds },
    { 3, "RecStep", 1, kStepKinds },
};
constexpr char kGraphicNames[][32] = { "Rec_KnobBackground", "Rec_KnobForeGround" };
enum Graphic { kBackground, kForeground };
constexpr int kOffsetItems = 16;
constexpr int kMenuValueNothing = 200;

/** (v - min) / (max - min), the width taken as 1 when it is 0, as the knob draws it. */
float positionIn(float v, float min, float max)
{
    // A reversed range works too, since both differences change sign: 25 in 100..0 gives -75 /
    // -100 = 0.75. The result is not clamped.
    const float w = max - min;
    return (v - min) / (w == 0 ? 1.0f : w);
}

} // namespace

KT_View_Rec_Knob::KT_View_Rec_Knob(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_Rec_Knob>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 4;
    d.portDescriptors = kPorts;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    d.timerClient = true;
    initSlots(d);
}

KT_View_Rec_Knob::~KT_View_Rec_Knob() = default;

void KT_View_Rec_Knob::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Rec_Knob>, int(sizeof(KT_View_Rec_Knob)), 28, 28, 0x1700, 1);
}

float KT_View_Rec_Knob::dragStepForWidth(float w, bool fineSteps)
{
    // The knob's table without its steps of 10 and 40, and fine steps only for parameters that ask.
    if (w > 190)
        return 4;
    if (w > 130)
        return 2;
    return fineSteps ? KT_View_Knob::dragStepForWidth(w) : 1.0f;
}

void KT_View_Rec_Knob::connectParameterPort(int port, KT_parameter* parameter)
{
    // The limits are copied, not looked up later, so a change in the parameter reaches the knob
    // only at the next connect. A null parameter leaves the old copies in place.
    if (port == kPortValue && parameter) {
        mMin = parameter->min;
        mMax = parameter->max;
        mDefault = parameter->defaultValue;
        mDragStep = dragStepForWidth(mMax - mMin, (parameter->flags & KT_parameter::kFineSteps) != 0);
    } else if (port == kPortMenu && parameter) {
        mMenu.connect(mView, parameter);
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_Rec_Knob::setParameterValue(int port, const void* value)
{
    if (port == kPortValue) {
        if (value)
            mValue = *static_cast<const float*>(value);
        KT_ViewControl::setParameterValue(port, value);
    } else if (port == kPortMenu) {
        const float menuValue = value ? *static_cast<const float*>(value) : mMenu.value;
        KT_ViewControl::setParameterValue(port, value);
        mMenu.setValue(menuValue, this);
    }
}

float KT_View_Rec_Knob::drawPosition() const
{
    // While armed without a RecParam parameter there is no range to show the record value in, so
    // the knob keeps showing its own value.
    if (mArmed != kIdle)
        if (const KT_parameter* rec = mPorts[kPortRecParam].parameter)
            return positionIn(mRecordValue, rec->min, rec->max);
    return positionIn(mValue, mMin, mMax);
}

void KT_View_Rec_Knob::draw(KT_Context* context)
{
    if (!context)
        return;
    if (mGraphics[kBackground])
        mGraphics[kBackground]->drawFrame(context, mBounds, 0, 0, 1, 0, 1);
    if (mGraphics[kForeground])
        mGraphics[kForeground]->drawFrame(context, mBounds, 0, 0, drawPosition(), 0, 1);
}

bool KT_View_Rec_Knob::mouseDown(vec2 point, int modifiers)
{
    mOrigin = point;
    if ((modifiers & kModControl) && !mPorts[kPortMenu].parameter)
        return false;
    if (modifiers & kModCommand) {
        mArmed = kRequested;
        // Forgets the last written pair, so that a new gesture writes on its first tick even when
        // step and value equal those that ended the previous one.
        mLastWrittenValue = 1000;
        mLastWrittenStep = -1;
        // Recording starts from 0, not from the knob's own value, and mFine is cleared, so Shift
        // has no effect on a record drag.
        mStartValue = 0;
        mRecordValue = 0;
        mFine = 0;
        invalidate();
        return true;
    }
    if (modifiers & kModOption) {
        ParameterValueSet(kPortValue, &mDefault);
        return false;
    }
    mFine = (modifiers & kModShift) ? 1 : 0;
    mStartValue = mValue;
    const float value = mValue;
    sendParameterValue(kPortValue, &value);
    return true;
}

void KT_View_Rec_Knob::mouseDrag(vec2 point, int)
{
    // Upward movement is positive because y grows downward. With a drag step of 4, moving up by 20
    // adds 0.5 * 4 * 20 = 40; in fine mode the step is ignored and the same move adds 0.2.
    const float d = mOrigin.y - point.y;
    const float delta = mFine ? 0.01f * d : 0.5f * mDragStep * d;
    if (mArmed != kIdle) {
        const KT_parameter* rec = mPorts[kPortRecParam].parameter;
        if (!rec)
            return;
        // std::clamp needs its lower bound first, hence the min and max for a range that runs
        // backwards.
        mRecordValue = std::clamp(mStartValue + delta, std::min(rec->min, rec->max), std::max(rec->min, rec->max));
        // Before the first tick this returns at once: the drag only stores the value, which the
        // tick then writes.
        recordStep();
        return;
    }
    const float t = std::clamp(mStartValue + delta, std::min(mMin, mMax), std::max(mMin, mMax));
    if (t != mValue)
        ParameterValueSet(kPortValue, &t);
}

void KT_View_Rec_Knob::mouseUp(vec2 point, int modifiers)
{
    // The release point is applied while the knob is still armed; disarming first would send this
    // last movement to the knob's own parameter.
    mouseDrag(point, modifiers);
    mArmed = kIdle;
    invalidate();
}

void KT_View_Rec_Knob::timer()
{
    if (!isVisible(false) || mArmed <= kIdle)
        return;
    mArmed = kRecording;
    const KT_parameter* stepParameter = mPorts[kPortRecStep].parameter;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (stepParameter && vi) {
        const auto* reported = static_cast<const float*>(vi->getParameterValue(stepParameter->ParamID));
        if (reported) {
            // For a meter running from 0 to 15, a report of 3 selects step 4, and a report of 15
            // gives 16, which wraps to 0.
            float s = *reported + 1;
            if (s > stepParameter->max)
                s = stepParameter->min;
            mCurrentStep = int(s);
        }
    }
    recordStep();
}

void KT_View_Rec_Knob::recordStep()
{
    const KT_parameter* rec = mPorts[kPortRecParam].parameter;
    if (!rec || mArmed < kRecording)
        return;
    if (mCurrentStep == mLastWrittenStep && mRecordValue == mLastWrittenValue)
        return;
    mLastWrittenStep = mCurrentStep;
    mLastWrittenValue = mRecordValue;
    // With an offset of 4 and a RecParam id of 100, step 3 writes parameter 112. An offset of 0
    // sends every step to RecParam itself.
    const int id = mCurrentStep * mRecParamOffset + rec->ParamID;
    if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr) {
        const float value = mRecordValue;
        vi->view_setParameter(id, &value);
    }
    invalidate();
}

void KT_View_Rec_Knob::doubleClick(vec2, int) { ParameterValueSet(kPortValue, &mDefault); }

void KT_View_Rec_Knob::addControl(KT_ViewControl* child, int layers, bool offsetByParent)
{
    KT_ViewControl::addControl(child, layers, offsetByParent);
    mMenu.labelChild(child);
}

void KT_View_Rec_Knob::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    if (file)
        std::fprintf(file, "\nPROPERTY control='%s' name='recParamOffset' id='0' value='%d'", getName(),
            mRecParamOffset);
}

void KT_View_Rec_Knob::setProperty(const char* name, int id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name && std::strcmp(name, "recParamOffset") == 0) {
        int n = 0;
        // A missing or non-numeric text resets the offset to 0.
        mRecParamOffset = value && std::sscanf(value, "%d", &n) == 1 ? n : 0;
    }
}

bool KT_View_Rec_Knob::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int sub = mView->addSubMenu(0, "Rec Param Offset", nullptr, false);
    // The item texts must live until the menu ends: a table of fixed texts.
    static const char* const kTexts[kOffsetItems] = { "Param +1", "Param +2", "Param +3", "Param +4", "Param +5",
        "Param +6", "Param +7", "Param +8", "Param +9", "Param +10", "Param +11", "Param +12", "Param +13",
        "Param +14", "Param +15", "Param +16" };
    // Both parts of the id are unpacked in handleMenuItem: the low 16 bits hold the command, the
    // next 8 the value 1 that marks an offset item. The offset itself travels in the data pointer.
    // With an offset outside 1..16 no item is ticked.
    for (intptr_t n = 1; n <= kOffsetItems; ++n)
        mView->addMenuItem(sub, (1 << 16) | kCommandOptions, kTexts[n - 1], nullptr,
            n == mRecParamOffset ? KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked : 0,
            reinterpret_cast<void*>(n));
    return endEditMenu(ownMenu);
}

bool KT_View_Rec_Knob::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    const int command = item->id & 0xffff;
    const int value = (item->id >> 16) & 0xff;
    if (menuTag == kEditMenuTag && command == kCommandOptions && value == 1) {
        mRecParamOffset = int(reinterpret_cast<intptr_t>(item->data));
        return true;
    }
    if (menuTag == 0) {
        if (command == kCommandOptions && value != kMenuValueNothing) {
            // Entries count from 0, so with a menu minimum of 1 the entry with value 3 writes 4.
            const float v = float(value) + mMenu.minimum;
            ParameterValueSet(kPortMenu, &v);
        }
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
