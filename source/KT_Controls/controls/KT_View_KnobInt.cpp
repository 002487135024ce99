/*
 * Drives a stepped integer control from pointer, wheel, menu and setup text. User changes go
 * through send() into ParameterValueSet, which runs the base operation and then publishes the
 * value's name or number. Values coming in through setParameterValue are rounded into mValue, from
 * which drawing, menus and drags start. Drags are computed from the state mouseDown stored (origin
 * and start value), so mouseDown has to come before mouseDrag. The range and name list are taken
 * when an integer parameter is connected to port 0; until then the header's defaults apply.
 */
#include "KT_View_KnobInt.h"

#include "KT_ControlHelpers.h"
#include "KT_MenuPortNames.h"

#include "KT_BuiltinControls.h"
#include "KT_ConstantTables.h"
#include "KT_Context.h"
#include "KT_DisplayRecord.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_NumberText.h"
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
#include <memory>

namespace {

constexpr int32_t kValueKinds[] = { KT_parameter::kKindInteger, KT_parameter::kKindContinuous2 };
constexpr int32_t kTargetKinds[] = { KT_parameter::kKindContinuous, KT_parameter::kKindInteger };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Knob Value", 2, kValueKinds },
    { 1, "Mod Target", 2, kTargetKinds },
};
constexpr char kGraphicNames[][32] = { "KnobBackground", "KnobForeGround", "KnobForePointer" };
enum Graphic { kBackground, kForeground, kPointer };
constexpr uint32_t kTopFlag = 0x80000000u;

const KT_View_Property::ItemName* blendNames()
{
    // The shared blend-name table is reinterpreted rather than copied, so its rows must keep the
    // memory layout of ItemName.
    return reinterpret_cast<const KT_View_Property::ItemName*>(kBlendModeNames);
}

int scanInt(const char* text)
{
    int n = 0;
    // Null or non-numeric text gives 0, so a bad setup value replaces the old one instead of
    // leaving it.
    return text && std::sscanf(text, "%d", &n) == 1 ? n : 0;
}

float scanFloat(const char* text)
{
    return KT_STD::leadingDecimal(text);
}

// Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

} // namespace

KT_View_KnobInt::KT_View_KnobInt(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_KnobInt>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 2;
    d.portDescriptors = kPorts;
    d.numGraphics = 3;
    d.graphicNames = kGraphicNames;
    // The descriptor is a local, but the port and graphic tables it points to are static and
    // outlive this call.
    initSlots(d);
    setWheelEnabled(true);
}

KT_View_KnobInt::~KT_View_KnobInt() = default;

void KT_View_KnobInt::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_KnobInt>, int(sizeof(KT_View_KnobInt)), 28, 28, 0x1700, 1);
}

void KT_View_KnobInt::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageLinkMenu) {
        addToLinkMenu(this, value, data);
        return;
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

// Fills in this class's six records without asking the base. The return value is the number
// written: 0 for a null buffer, and no more than capacity. The records hold pointers to the
// members, so they must not outlive the control.
int KT_View_KnobInt::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    KT_View_Property own[6] = {
        P::make("foreGroundBlend", P::kInt, &mForeGroundBlend, 0, 12, 0, blendNames()),
        P::make("pointerBlend", P::kInt, &mPointerBlend, 0, 12, 0, blendNames()),
        P::make("constSteps", P::kInt, &mConstSteps, 0, 1, 1),
        P::make("stepSize", P::kInt, &mStepSize, 1, 400, 20),
        P::make("angleValue1", P::kFloat, &mAngleValue1, 0, 100, 0),
        P::make("angleValueN", P::kFloat, &mAngleValueN, 0, 100, 100),
    };
    own[1].step = 0.01f;
    own[4].step = 0.5f;
    own[5].step = 0.5f;
    int count = 0;
    for (const KT_View_Property& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

void KT_View_KnobInt::connectParameterPort(int port, KT_parameter* parameter)
{
    // A parameter of another kind, or null, leaves the previous range, default and names in place;
    // the base call still happens.
    if (port == 0 && parameter && parameter->kind() == KT_parameter::kKindInteger) {
        mMin = int(parameter->min);
        mMax = int(parameter->max);
        mDefault = int(parameter->defaultValue);
        mNames = knobValueNames(mView, parameter);
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_KnobInt::setParameterValue(int port, const void* value)
{
    if (port != 0)
        return;
    KT_ViewControl::setParameterValue(port, value);
    // The port's own value is preferred after the base call, and the argument is the fallback. If
    // both are null, mValue keeps its last value.
    const void* current = getPortValue(0);
    const void* from = current ? current : value;
    if (from)
        mValue = roundHalfUp(toParameterValue(0, *static_cast<const float*>(from), 1));
}

// The display text is built from mValue and not from the value argument, so it is published after
// the base has handled the change.
void KT_View_KnobInt::ParameterValueSet(int port, const void* value)
{
    KT_ViewControl::ParameterValueSet(port, value);
    if (mPorts[0].parameter)
        publishDisplayRecord();
}

void KT_View_KnobInt::send(float target) { ParameterValueSet(0, &target); }

void KT_View_KnobInt::publishDisplayRecord()
{
    KT_parameter* p = mPorts[0].parameter;
    if (!p)
        return;
    // The list index is the distance from the parameter's minimum: with minimum 1 and value 3 the
    // entry is 2, the third name. A value outside the list is shown as its number.
    const double entry = std::floor(double(mValue) - double(p->min) + 0.5);
    if (entry >= 0 && entry < double(mNames.size()))
        publishValueDisplay(mView, p, mNames[size_t(entry)].c_str());
    else
        publishValueDisplay(mView, p, std::to_string(mValue).c_str());
}

float KT_View_KnobInt::framePosition() const
{
    const int w = width();
    // An empty range divides by 1 instead of 0. Example: range 0 to 4, value 1 and angle values 10
    // and 90 give t = 0.25 and a position of 0.1 + 0.25 * 0.8 = 0.3.
    const float t = float(mValue - mMin) / float(w == 0 ? 1 : w);
    const float a1 = mAngleValue1 / 100;
    const float aN = mAngleValueN / 100;
    return a1 + t * (aN - a1);
}

void KT_View_KnobInt::draw(KT_Context* context)
{
    if (!context)
        return;
    const KT_Rect& b = mBounds;
    const float position = framePosition();
    // The background does not follow the value; it goes first so that the foreground and then the
    // pointer land on top of it.
    if (mGraphics[kBackground])
        mGraphics[kBackground]->drawFrame(context, b, 0, 0, 1, 0, 1);
    auto withBlend = [&](int32_t blend, KT_Graphic* graphic) {
        if (!graphic)
            return;
        // The context is shared with later drawing, so the old blend mode is put back. A blend of
        // 0 draws with the mode already set.
        const int old = context->getBlendMode();
        if (blend > 0)
            context->setBlendMode(blend);
        graphic->drawFrame(context, b, 0, 0, position, 0, 1);
        if (blend > 0)
            context->setBlendMode(old);
    };
    withBlend(mForeGroundBlend, mGraphics[kForeground]);
    withBlend(mPointerBlend, mGraphics[kPointer]);
}

bool KT_View_KnobInt::mouseDown(vec2 point, int modifiers)
{
    if (modifiers & kModControl)
        return performContextMenu(point, modifiers) != 0;
    mOrigin = point;
    mLastPoint = point;
    // Taken before anything is sent, because the drag adds its whole travel to this value.
    mStartValue = mValue;
    if (modifiers & kModOption) {
        // The reset is complete in itself: mPressed stays as it was and false is returned.
        send(toParameterValue(0, float(mDefault), 1));
        return false;
    }
    // The value is sent unchanged, which also publishes its display through ParameterValueSet when
    // a parameter is bound.
    send(float(mValue));
    mPressed = true;
    return true;
}

// With constSteps on, the step size is the travel for one step; with it off, it is the travel for
// the whole range. A step size of 40 on a range of 0 to 4 means 40 pixels per step in the first
// case and 10 in the second.
float KT_View_KnobInt::pixelsPerStep() const
{
    if (mConstSteps != 0)
        return float(mStepSize);
    const int w = width();
    return float(mStepSize) / float(w > 0 ? w : 1);
}

float KT_View_KnobInt::dragTarget() const
{
    // The distance counts from the press, not from the last move, so rounding errors do not add
    // up. Upward travel is positive: start 2, 40 pixels per step and 60 pixels up give 3.5. The
    // fraction is left in; rounding happens in setParameterValue.
    const float d = mOrigin.y - mLastPoint.y;
    const float perStep = pixelsPerStep();
    // A step size of 0 (a setup text that did not parse) would divide by zero: the drag then moves nothing.
    const float steps = perStep > 0 ? d / perStep : 0;
    return std::clamp(float(mStartValue) + steps, float(mMin), float(mMax));
}

void KT_View_KnobInt::mouseDrag(vec2 point, int)
{
    mLastPoint = point;
    send(dragTarget());
}

void KT_View_KnobInt::mouseUp(vec2, int) { mPressed = false; }

void KT_View_KnobInt::mouseWheel(float amount, int)
{
    const int n = int(amount);
    debugPrint("Wheel: %d", n);
    // The pending flag lets a run of wheel events share one undo entry, which is queued before the
    // value changes.
    if (KT_parameter* p = mPorts[0].parameter; p && mView && !mView->parameterGesturePending) {
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Parameter", p, this));
        mView->parameterGesturePending = true;
    }
    if (mPressed) {
        // During a drag the start value moves instead of the current one; otherwise the next
        // mouseDrag would recompute from the old start and lose the wheel step. Only the sign of
        // amount counts.
        mStartValue = std::clamp(mStartValue + (amount > 0 ? 1 : -1), mMin, mMax);
        send(dragTarget());
        return;
    }
    send(float(std::clamp(mValue + (amount > 0 ? 1 : -1), mMin, mMax)));
}

void KT_View_KnobInt::doubleClick(vec2, int)
{
    if (mPorts[0].parameter && mView)
        mView->addUndo(new KT_ViewControl_ParameterUndoPort(mView, "Change Parameter", 0, this));
    send(toParameterValue(0, float(mDefault), 1));
}

bool KT_View_KnobInt::mouseEnter(vec2)
{
    KT_parameter* p = mPorts[0].parameter;
    if (!p)
        return true;
    // A hidden parameter publishes nothing and refuses the pointer, whereas an unbound control
    // accepts it.
    if (p->flags & KT_parameter::kHidden)
        return false;
    publishDisplayRecord();
    return true;
}

KT_parameter* KT_View_KnobInt::findMetaTargetParameter(int kind, const char* name, const int* sourceRecord)
{
    // The second port answers only a request with neither a name nor a source record; a named
    // request goes to the base even when the port is bound.
    if (kind == 1 && !name && !sourceRecord && mPorts[1].parameter)
        return mPorts[1].parameter;
    return KT_ViewControl::findMetaTargetParameter(kind, name, sourceRecord);
}

// The result says whether port 0 is bound, not whether entries were added: an empty name list
// still returns true.
bool KT_View_KnobInt::addValueMenu(KT_Menu::Menu* menu)
{
    KT_parameter* p = mPorts[0].parameter;
    if (!p)
        return false;
    const int a = int(p->min);
    const int b = int(p->max);
    if (!menu || mNames.empty() || a > b)
        return true;
    // With the top flag set, the current entry is left unticked and choosing it sends the value
    // again.
    const bool resend = (p->flags & kTopFlag) != 0;
    const int current = roundHalfUp(mValue) - a;
    for (int i = 0; i <= b - a && i < int(mNames.size()); ++i) {
        const std::string& name = mNames[size_t(i)];
        // The index still advances past a hidden name, so later names keep their values.
        if (name == "#hidden")
            continue;
        // The action captures the index and reads the port again when chosen, so an unbound port
        // does nothing. With an integer minimum of 2, index 3 sends 5.
        KT_Menu::Action* action = menu->addAction(name, true, [this, i] {
            KT_parameter* bound = mPorts[0].parameter;
            if (!bound)
                return;
            const float base = bound->kind() == KT_parameter::kKindInteger ? float(int(bound->min)) : 0.0f;
            const float v = std::floor(base + float(i) + 0.5f);
            if (v != float(mValue) || (bound->flags & kTopFlag)) {
                debugPrint("KT_View_KnobInt::ParameterValueSet ( 0, &inValue ); %f", double(v));
                send(v);
            }
        });
        if (i == current && !resend)
            action->setChecked(true);
    }
    return true;
}

int KT_View_KnobInt::performContextMenu(vec2 point, int modifiers)
{
    KT_Menu::Menu menu(mView);
    // The width test comes before the call because addValueMenu fills the menu. A range of 0 to
    // 39, which is 40 values, is still listed.
    if (mPorts[0].parameter && width() <= kMaxMenuWidth && addValueMenu(&menu))
        menu.addSeparator();
    addMIDIandLockMenuToMenu(&menu);
    return mView ? mView->showMenuAt(point, modifiers, std::move(menu)) : 0;
}

void KT_View_KnobInt::addControl(KT_ViewControl* child, int layers, bool offsetByParent)
{
    KT_ViewControl::addControl(child, layers, offsetByParent);
    const long entry = long(mValue) - long(mMin);
    auto* label = dynamic_cast<KT_View_Label*>(child);
    // Without a name for the current value the label keeps its own text and is not locked.
    if (label && entry >= 0 && entry < long(mNames.size())) {
        label->setTextLocked(true);
        label->setText(mNames[size_t(entry)].c_str());
    }
}

void KT_View_KnobInt::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    if (!file)
        return;
    const char* name = getName();
    // The property names written here must match the strings setProperty compares, or saved
    // settings will not load again.
    std::fprintf(file, "\nPROPERTY control='%s' name='constSteps' id='0' value='%d'", name, int(mConstSteps));
    std::fprintf(file, "\nPROPERTY control='%s' name='stepSize' id='0' value='%d'", name, int(mStepSize));
    std::fprintf(file, "\nPROPERTY control='%s' name='angleValue1' id='0' value='%s'", name,
        KT_STD::DecimalText(mAngleValue1, 2).c_str());
    std::fprintf(file, "\nPROPERTY control='%s' name='angleValueN' id='0' value='%s'", name,
        KT_STD::DecimalText(mAngleValueN, 2).c_str());
}

void KT_View_KnobInt::setProperty(const char* name, int id, const char* value)
{
    // The base sees the property first, whatever its name; the four names below are then handled
    // here as well. Values are stored without a range check.
    KT_ViewControl::setProperty(name, id, value);
    if (!name)
        return;
    if (std::strcmp(name, "constSteps") == 0)
        mConstSteps = scanInt(value);
    else if (std::strcmp(name, "stepSize") == 0)
        mStepSize = scanInt(value);
    else if (std::strcmp(name, "angleValue1") == 0)
        mAngleValue1 = scanFloat(value);
    else if (std::strcmp(name, "angleValueN") == 0)
        mAngleValueN = scanFloat(value);
}

bool KT_View_KnobInt::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // The base gets false because the menu has already been begun here; the caller's ownMenu is
    // used again for ending it.
    KT_ViewControl::performEditMenu(point, false);
    return endEditMenu(ownMenu);
}
