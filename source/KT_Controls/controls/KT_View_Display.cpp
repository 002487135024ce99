/*
 * Shows a parameter's value as text or through a graphic and lets the user change it by menu,
 * drag, wheel, stepping or painting. Port 0 holds either an integer, whose names and range are
 * captured on connection, or a reference, whose value is the id of another parameter. User changes
 * leave through sendValue and ParameterValueSet, which also refreshes the shared display record;
 * incoming values arrive in setParameterValue. For a reference, mouseDown, mouseDrag and endBeam
 * stretch a beam to another control, and its state lives in statics shared by all displays. A
 * client pane can follow the value with its layers.
 */
#include "KT_View_Display.h"
#include "KT_Console.h"

#include "KT_MenuPortNames.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_NumberText.h"
#include "KT_ViewControlVisit.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Pane.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kValueKinds[] = { KT_parameter::kKindInteger, KT_parameter::kKindReference };
constexpr int32_t kMeterKinds[] = { KT_parameter::kKindMeter };
constexpr int32_t kTargetKinds[] = { KT_parameter::kKindContinuous, KT_parameter::kKindInteger };
// Port 0 carries the value, port 1 a meter reading polled by timer, and port 2 a parameter offered
// to others by findMetaTargetParameter. The third number must match the length of the kind list
// beside it.
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "integer", 2, kValueKinds },
    { 1, "meter", 1, kMeterKinds },
    { 2, "target", 2, kTargetKinds },
};
// The order must match the Colour enum below, whose entries index mColours.
constexpr char kColourNames[][32] = { "Background", "Border", "Text", "TextInactive" };
enum Colour { kBackground, kBorder, kText, kTextInactive };
constexpr char kGraphicNames[][32] = { "DisplayBackground", "DisplayValue" };
enum Graphic { kGraphicBackground, kGraphicValue };
constexpr KT_View_Property::ItemName kDragModeNames[] = { "auto", "force drag", "force menu", "" };

constexpr uint32_t kAlwaysSend = 0x80000000u; // no tick in menus, every choice sent
constexpr uint32_t kMenuParameter = 0x4;      // second flag word
constexpr uint32_t kMatrixTargetMarks = 0x10000 | 0x20000;
constexpr int kModuleOffered = 0x100; // module menu group word: its parameters are offered for assignment
// handleMenuItem splits a menu item's id into a command in the low 16 bits and a value above them.
// The kCommand constants are such commands; kLearn and kUnlearn are values that go with
// kCommandSetting.
constexpr int kCommandSetting = 5;
constexpr int kCommandAttach = 16;
constexpr int kCommandApplyValue = 27;
constexpr int kLearn = 200;
constexpr int kUnlearn = 201;
// In automatic drag mode a range of 0 to 49 still opens a menu, while 0 to 50 is dragged.
constexpr int kAutoDragRange = 49;
// The context menu lists the values of a range such as 0 to 39, but not of 0 to 40 unless mIterate
// is set.
constexpr int kContextMenuValueRange = 40;
constexpr size_t kNameLength = 31;

bool isCalled(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

// Halves go upward for negative numbers too: 2.5 becomes 3 and -2.5 becomes -2. The value -1,
// which stands for an empty reference, stays -1.
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

KT_View_Interface* viewInterfaceOf(KT_ViewMan* viewMan) { return viewMan ? viewMan->getViewInterface() : nullptr; }

/** A module's menu group word: its group number in the low byte (the engine's number at +60 of the module
    record) and bit 0x100 while the editor marks the module as in use. */
int moduleMenuGroup(KT_View_Interface* vi, const KT_ModuleInfo* module)
{
    if (!vi || !module)
        return 0;
    return (module->circuitIndex & 0xFF) | (vi->isModuleFlagSet(module->shortNames) ? kModuleOffered : 0);
}

// Copies at most size characters, so a fixed text field filled to its last byte needs no
// terminator.
std::string cell(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

// The search resumes behind the inserted text, so a value that contains the key is not replaced
// again. The key must not be empty.
void replaceAll(std::string& text, const std::string& key, const std::string& value)
{
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

/** A companion's submenu title: the text after the last "#<digit> " marker, else the long name. */
std::string companionTitle(const char* longName)
{
    const std::string name = cell(longName, sizeof KT_parameter::longName);
    size_t start = std::string::npos;
    // "Mod #2 Depth" yields "Depth". Later markers overwrite start, so the last one wins, and a
    // marker with nothing after it does not count.
    for (size_t i = 0; i + 3 < name.size(); ++i)
        if (name[i] == '#' && name[i + 1] < ':' && name[i + 2] == ' ')
            start = i + 3;
    return start == std::string::npos ? name : name.substr(start);
}

} // namespace

// One target and one rectangle serve all displays, so there is a single beam at a time. endBeam
// clears the target when the beam ends.
KT_ControlRef<KT_ViewControl> KT_View_Display::sBeamTarget;
KT_Rect KT_View_Display::sBeamRect;

KT_View_Display::KT_View_Display(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_Display>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 3;
    d.portDescriptors = kPorts;
    d.numColours = 4;
    d.colourNames = kColourNames;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    setWheelEnabled(true);
}

KT_View_Display::~KT_View_Display()
{
    // A display going away mid-drag (the editor closing) leaves the on-top list; the tree may be half gone,
    // so the overlay panes are left as they are.
    if (mBeamActive && mView) {
        mView->removeOnTop(this);
        sBeamTarget.reset();
    }
    // Undoes the setTimerClient(true) made when a meter was connected, so that the timer does not
    // call into a destroyed display.
    if (isTimerClient())
        setTimerClient(false);
}

KT_View_Pane* KT_View_Display::getClientPane() const { return mClientPane.get(); }

void KT_View_Display::setClientPane(KT_View_Pane* pane) { mClientPane.reset(pane); }

void KT_View_Display::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Display>, int(sizeof(KT_View_Display)),
        64, 12, 0x1100, 0);
}

// With records null this counts the entries; otherwise it fills what fits and returns no more than
// capacity. If the base class supplies 10 and capacity is 12, two of the six own records are
// written and 12 is returned, against 16 for the counting call.
int KT_View_Display::getProperties(KT_View_Property* records, int capacity)
{
    int count = KT_FontControl::getProperties(records, capacity);
    using P = KT_View_Property;
    const KT_View_Property own[] = {
        P::make("Value Menu upside down", P::kBool, &mValueMenuUpsideDown, 0, 1, 0),
        P::make("Sort Menu alphabetically", P::kBool, &mSortMenuAlphabetically, 0, 1, 0),
        P::make("normedMouseTravel", P::kInt, &mNormedMouseTravel, 0, 100, 0),
        P::make("inactiveValue", P::kInt, &mInactiveValue, -100, 100, 0),
        P::make("only On-Off Feedback", P::kBool, &mOnlyOnOffFeedback, 0, 1, 0),
        P::make("Drag Mode", P::kInt, &mDragMode, 0, 2, 0, kDragModeNames),
    };
    for (const KT_View_Property& record : own) {
        if (records && count < capacity)
            records[count] = record;
        ++count;
    }
    return records ? std::min(count, capacity) : count;
}

bool KT_View_Display::isReference() const
{
    const KT_parameter* p = mPorts[0].parameter;
    return p && p->kind() == KT_parameter::kKindReference;
}

// Takes what later methods need from the parameter at connection time. A meter starts the timer;
// an integer supplies range, default and value names. A reference leaves mValueNames empty, which
// sends the text methods on to referenceText. A null parameter skips both branches and keeps the
// captured data.
void KT_View_Display::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port == 1 && parameter) {
        mMeterMin = parameter->min;
        mMeterMax = parameter->max;
        mMeterValue = 0;
        setTimerClient(true);
    } else if (port == 0 && parameter) {
        mValueNames.clear();
        if (parameter->kind() == KT_parameter::kKindInteger) {
            mMin = parameter->min;
            mMax = parameter->max;
            mDefault = parameter->defaultValue;
            // A modulation source list with a maximum above 5, or a parameter marked as a menu,
            // overrides whatever drag mode was set before.
            if (((parameter->flags & KT_parameter::kModSource) && parameter->max > 5)
                || (parameter->flags2 & kMenuParameter))
                mDragMode = kMenuForce;
            for (std::string& name : knobValueNames(mView, parameter))
                mValueNames.push_back(name.substr(0, kNameLength));
        }
    }
    KT_FontControl::connectParameterPort(port, parameter);
}

void KT_View_Display::setParameterValue(int port, const void* value)
{
    KT_FontControl::setParameterValue(port, value);
    if (port != 0 || !value)
        return;
    mValue = *static_cast<const float*>(value);
    if (KT_View_Pane* pane = mClientPane.get()) {
        // The layer is the value's distance from the minimum, rounded: value 3 with minimum 1
        // selects layer 2. Values without a matching layer leave the pane alone, and the message
        // goes out just when the layer really changes.
        const int layer = int(mValue - mMin + 0.5f);
        if (layer != pane->getCurrentLayer() && layer >= 0 && layer < pane->getNumLayers()) {
            pane->selectLayer(layer);
            sendMessage(0, kMessageLayerSwitched, 0, nullptr);
        }
    }
}

void KT_View_Display::sendValue(float value) { ParameterValueSet(0, &value); }

void KT_View_Display::ParameterValueSet(int port, const void* value)
{
    // publish reads mValue, so it comes after the base class has handled the new value.
    KT_FontControl::ParameterValueSet(port, value);
    if (mPorts[0].parameter)
        publish();
}

// Turns a parameter id into "module: parameter". -1 gives "none", and an id that leads to no
// parameter or module gives an empty text.
std::string KT_View_Display::referenceText(float value) const
{
    if (value == -1)
        return "none";
    KT_View_Interface* vi = viewInterfaceOf(mView);
    const KT_parameter* p = vi ? vi->getParamInfo(roundHalfUp(value), false) : nullptr;
    const KT_ModuleInfo* module = p && vi ? vi->getModuleInfo(p->moduleIndex) : nullptr;
    if (!p || !module)
        return "";
    return cell(module->shortNames, sizeof module->shortNames) + ": " + cell(p->longName, sizeof p->longName);
}

// Writes the module, name and value text into display record 0 and then commits it, so the record
// is complete when it is announced. The text is the value's name if there is one, else the
// referenced parameter, else the rounded number.
void KT_View_Display::publish()
{
    KT_parameter* p = mPorts[0].parameter;
    KT_View_Interface* vi = viewInterfaceOf(mView);
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    if (!p || !record)
        return;
    record->source = vi ? vi->getModuleInfo(p->moduleIndex) : nullptr;
    record->setName(p->longName);
    std::string text;
    const double position = std::floor(double(mValue) - double(mMin) + 0.5);
    if (!mValueNames.empty() && position >= 0 && position < double(mValueNames.size()))
        text = mValueNames[size_t(position)];
    else if (isReference())
        text = referenceText(mValue);
    else
        text = std::to_string(roundHalfUp(mValue));
    record->setValue(text.c_str());
    mView->commitDisplayRecord(0, 1);
}

bool KT_View_Display::mouseEnter(vec2)
{
    KT_parameter* p = mPorts[0].parameter;
    if (!p)
        return true;
    // A hidden parameter is turned away before publish, so the shared record keeps what it showed.
    if (p->flags & KT_parameter::kHidden)
        return false;
    publish();
    return true;
}

std::string KT_View_Display::valueText() const
{
    if (!mValueNames.empty()) {
        // A value outside the range captured at binding time has no name: nothing is drawn for it.
        const float position = std::trunc(mValue - mMin);
        return position >= 0 && position < float(mValueNames.size()) ? mValueNames[size_t(position)] : "";
    }
    if (isReference())
        return referenceText(mValue);
    // An integer without names shows no text here, whereas publish falls back to its number.
    return "";
}

void KT_View_Display::iterateStep()
{
    KT_parameter* p = mPorts[0].parameter;
    // Steps by one and wraps: in a range of 0 to 3, the step after 3 gives 4, which is above the
    // maximum and becomes 0.
    float next = float(roundHalfUp(mValue + 1));
    if (p && next > p->max)
        next = p->min;
    sendValue(next);
}

// Decides what a press starts. With the control modifier it opens a context menu. Otherwise a
// reference starts a beam, and an integer steps, starts a drag or opens the value menu, tried in
// that order. A range with a single value offers nothing to change and refuses the press.
bool KT_View_Display::mouseDown(vec2 point, int modifiers)
{
    KT_parameter* p = mPorts[0].parameter;
    if (!p || p->min == p->max)
        return false;
    const int kind = p->kind();
    if (modifiers & kModControl) {
        if (kind == KT_parameter::kKindInteger)
            return showValueContextMenu(point, modifiers) != 0;
        if (kind == KT_parameter::kKindReference)
            return performContextMenu_Parameter(point, modifiers) != 0;
        return false;
    }
    if (kind == KT_parameter::kKindReference) {
        mLastMousePoint = point;
        mBeamStart = { mBounds.x + mBounds.w / 2, mBounds.y + mBounds.h / 2 };
        mBeamActive = true;
        // Placed on top, the display can paint its beam across the whole editor through drawOnTop,
        // beyond its own rectangle.
        if (mView)
            mView->setOnTop(this, true, true);
        updateBeamRect(true);
        if (mView)
            mView->invalidateRect(sBeamRect);
        return true;
    }
    if (kind != KT_parameter::kKindInteger)
        return false;
    if (mIterate) {
        iterateStep();
        return true;
    }
    if (mDragMode == kDragForce || (mDragMode == kDragAuto && mMax - mMin > kAutoDragRange)) {
        mLastMousePoint = point;
        mDragging = true;
        return true;
    }
    if (!mView)
        return false;
    KT_Menu::Menu menu(mView);
    addValueMenu(&menu);
    return mView->showMenuAt(point, modifiers, std::move(menu)) != 0;
}

// Carries on what mouseDown began: a beam looks for a target under the mouse, a value drag changes
// the value, and in iterate mode the value is painted onto sibling displays.
void KT_View_Display::mouseDrag(vec2 point, int)
{
    if (mBeamActive) {
        hideOverlayPanes(mHiddenOverlays, true, mView);
        // Covers the beam as it was, with the old mouse point and old target, before both change.
        // The later call with false adds the new position, so a single invalidation erases the old
        // beam and shows the new one.
        updateBeamRect(true);
        mLastMousePoint = point;
        sBeamTarget.reset();
        KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
        KT_ViewControl* found = root ? root->findControlAt(point, false, nullptr) : nullptr;
        KT_parameter* own = mPorts[0].parameter;
        if (found && found != this) {
            // A control counts as a target if it has a learnable parameter, accepts a source of
            // kind 1, or accepts this display's own parameter as a source of kind 4.
            KT_parameter* meta = found->findMetaTargetParameter(1, nullptr, nullptr);
            if ((meta && (meta->flags & KT_parameter::kMidiLearnable)) || found->acceptsModSource(1, nullptr, nullptr)
                || (own && found->acceptsModSource(4, nullptr, &own->ParamID)))
                sBeamTarget.reset(found);
        }
        updateBeamRect(false);
        if (mView)
            mView->invalidateRect(sBeamRect);
        return;
    }
    if (mDragging) {
        float dy = point.y - mLastMousePoint.y;
        KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
        // mNormedMouseTravel is the percentage of the root's height that spans the full range. At
        // 50 with a height of 800 and a range of 100, a move of 40 pixels gives 40 / 400 * 100 =
        // 10. At 0, one pixel is one unit.
        if (mNormedMouseTravel != 0 && root && root->getPosition()->h > 0)
            dy = dy / (float(mNormedMouseTravel) / 100.0f * root->getPosition()->h) * (mMax - mMin);
        // Smaller moves leave mLastMousePoint alone and so add up until they reach one unit. y
        // grows downward, which is why dragging up raises the value.
        if (std::fabs(dy) >= 1) {
            mLastMousePoint = point;
            sendValue(std::clamp(mValue - dy, mMin, mMax));
        }
        return;
    }
    if (!mIterate)
        return;
    // Painting: dragging over displays of the same size and kind gives them this display's value.
    KT_ViewControl* parent = parentControl();
    KT_ViewControl* first = parent ? parent->firstChildControl() : nullptr;
    KT_ViewControl* other = first ? first->findControlAt(point, false, nullptr) : nullptr;
    if (!other || other == this || other->parentControl() != parent)
        return;
    // Size, minimum, maximum and the first letter of the short name must all agree before a
    // sibling takes over the value.
    const KT_Rect* a = other->getPosition();
    const KT_parameter* mine = mPorts[0].parameter;
    const KT_parameter* theirs = other->getParamInfo(0);
    if (a->w == mBounds.w && a->h == mBounds.h && mine && theirs && mine->min == theirs->min
        && mine->max == theirs->max && mine->shortName[0] == theirs->shortName[0])
        other->ParameterValueSet(0, &mValue);
}

void KT_View_Display::mouseUp(vec2 point, int)
{
    if (mBeamActive)
        endBeam(point);
}

// Finishes the beam and, if there is a target, makes the connection. The rectangle is computed
// while the target is still set, so the area to repaint includes its frame; the target is cleared
// at the very end.
void KT_View_Display::endBeam(vec2)
{
    hideOverlayPanes(mHiddenOverlays, false, mView);
    updateBeamRect(true);
    mBeamActive = false;
    if (mView) {
        mView->removeOnTop(this);
        mView->invalidateRect(sBeamRect);
    }
    KT_ViewControl* target = sBeamTarget.get();
    KT_parameter* own = mPorts[0].parameter;
    if (target && own) {
        KT_parameter* meta = target->findMetaTargetParameter(1, nullptr, nullptr);
        // Without a learnable-style parameter of its own, the target receives this display's
        // parameter as a source. Otherwise the link is stored on this side: the target's id
        // becomes the value, so id 42 is sent as 42.0.
        if (!meta && target->acceptsModSource(4, nullptr, &own->ParamID)) {
            target->assignModSource(4, nullptr, &own->ParamID);
        } else if (meta && (meta->flags & KT_parameter::kMidiLearnable)) {
            const float index = float(meta->ParamID);
            if (index != mValue)
                sendValue(index);
        }
    }
    sBeamTarget.reset();
}

void KT_View_Display::doubleClick(vec2, int)
{
    KT_parameter* p = mPorts[0].parameter;
    if (!p || p->kind() != KT_parameter::kKindInteger)
        return;
    if (mIterate)
        iterateStep();
    // mDragging was set by the press before, so a double click on a dragged display returns it to
    // the rounded default.
    if (mDragging)
        sendValue(float(roundHalfUp(mDefault)));
}

void KT_View_Display::mouseWheel(float amount, int)
{
    KT_parameter* p = mPorts[0].parameter;
    if (!p || !mView)
        return;
    // One undo entry covers the whole wheel gesture. It is created before the value changes, and
    // the pending flag on the view manager keeps further wheel steps from adding more.
    if (!mView->parameterGesturePending) {
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Parameter", p, this));
        mView->parameterGesturePending = true;
    }
    if (p->kind() != KT_parameter::kKindInteger || (p->flags & kAlwaysSend) || amount == 0)
        return;
    const int step = amount > 0 ? 1 : -1;
    int next = roundHalfUp(mValue) + step;
    // allowedSources is a bit mask of 32-bit words: value 37 is bit 5 of word 1. The wheel passes
    // over values whose bit is clear, so with 3 and 5 offered, one step up from 3 gives 5. If
    // nothing is offered before the end of the range, the value stays.
    if (p->sourcesRestricted) {
        // Values outside the mask's 0..127 count as not offered.
        auto offered = [p](int v) { return v >= 0 && v < 128 && (p->allowedSources[v / 32] >> (v % 32)) & 1u; };
        while (!offered(next)) {
            if ((step > 0 && next >= p->max) || (step < 0 && next <= mMin))
                return;
            next += step;
        }
    } else {
        next = std::clamp(next, int(p->min), int(p->max));
    }
    if (float(next) != mValue)
        sendValue(float(next));
}

// Polls the meter and repaints when the reading has changed. A NaN reading counts as changed on
// each tick.
void KT_View_Display::timer()
{
    if (!isVisible(false) || !mPorts[1].parameter)
        return;
    const void* current = getPortValue(1);
    if (!current)
        return;
    float v;
    std::memcpy(&v, current, sizeof v);
    if (v != mMeterValue || std::isnan(v) || std::isnan(mMeterValue)) {
        mMeterValue = v;
        invalidate();
    }
}

// Fills the menu with the value names and returns whether an entry was added. Names equal to
// "#hidden" and values barred by allowedSources are left out.
bool KT_View_Display::addValueMenu(KT_Menu::Menu* menu)
{
    KT_parameter* p = mPorts[0].parameter;
    if (!menu || !p || mValueNames.empty())
        return false;
    const int low = int(mMin);
    const int high = int(mMax);
    const int current = roundHalfUp(mValue);
    bool any = false;
    for (int i = 0; i <= high - low; ++i) {
        // With a range of 1 to 4 upside down, the first pass gives v = 4 at position 3. The action
        // passes that position, and setValueByIndex adds the minimum to get back to 4.
        const int v = mValueMenuUpsideDown ? high - i : low + i;
        const size_t position = size_t(v - low);
        if (position >= mValueNames.size() || mValueNames[position] == "#hidden")
            continue;
        if (p->sourcesRestricted && !(v >= 0 && v < 128 && ((p->allowedSources[v / 32] >> (v % 32)) & 1u)))
            continue;
        KT_Menu::Action* action
            = menu->addAction(mValueNames[position], true, [this, v, low] { setValueByIndex(v - low, nullptr); });
        if (v == current && !(p->flags & kAlwaysSend))
            action->setChecked(true);
        any = true;
    }
    return any;
}

int KT_View_Display::showValueContextMenu(vec2 point, int modifiers)
{
    if (!mView)
        return 0;
    KT_Menu::Menu menu(mView);
    if (mIterate || mMax - mMin < kContextMenuValueRange) {
        addValueMenu(&menu);
        menu.addSeparator();
    }
    addMIDIandLockMenuToMenu(&menu);
    return mView->showMenuAt(point, modifiers, std::move(menu));
}

// What index means depends on the parameter. For this display's integer it is the distance from
// the minimum, for its reference a parameter id or kUnassign, and for another parameter the
// distance from that one's own minimum.
void KT_View_Display::setValueByIndex(int index, KT_parameter* parameter)
{
    KT_parameter* p = mPorts[0].parameter;
    KT_View_Interface* vi = viewInterfaceOf(mView);
    if (!p)
        return;
    // Another parameter is set directly at the engine and leaves this display's value untouched.
    // addModMatrixOptions uses this way for the settings next to a matrix target.
    if (parameter && parameter != p) {
        debugPrint("Display sets alien parameter!");
        if (parameter->kind() == KT_parameter::kKindData) {
            debugPrint(KT_LogLevel::warning, "ALERT! InfoDisplay sets value for unknown parameter (nullptr or complex)");
            return;
        }
        const float value = float(index) + parameter->min;
        debugPrint("InfoDisplay sets alien parameter value %d for %s", int(value), parameter->longName);
        if (vi)
            vi->view_setParameter(parameter->ParamID, &value);
        invalidate();
        return;
    }
    float next;
    if (p->kind() == KT_parameter::kKindReference) {
        if (index == kUnassign) {
            next = -1;
            // Clearing a reference also returns the settings that belong to its matrix slot to
            // their defaults.
            resetModMatrixSlot();
        } else {
            if (index <= 0)
                resetModMatrixSlot();
            next = float(index);
        }
    } else {
        next = float(roundHalfUp(double(index) + double(mMin)));
    }
    // An unchanged value is normally not sent again; kAlwaysSend parameters get each choice, even
    // a repeated one.
    if (next != mValue || (p->flags & kAlwaysSend))
        sendValue(next);
    if (KT_View_Pane* pane = mClientPane.get())
        if (index >= 0 && index < pane->getNumLayers() && index != pane->getCurrentLayer())
            pane->selectLayer(index);
}

// Looks a dragged source up among the value names and returns its position, not its value. Kind 0
// searches for the plain name, kind 4 for "module:parameter" built from short names, without the
// space that referenceText inserts.
int KT_View_Display::findValueForSource(int kind, const char* name, const KT_parameter* parameter)
{
    KT_parameter* p = mPorts[0].parameter;
    if (!p || mValueNames.empty())
        return kNotFound;
    std::string wanted;
    if (kind == 0 && name) {
        if (p->flags & KT_parameter::kModSource)
            return kNotFound;
        wanted = name;
    } else if (kind == 4 && parameter) {
        KT_View_Interface* vi = viewInterfaceOf(mView);
        const KT_ModuleInfo* module = vi ? vi->getModuleInfo(parameter->moduleIndex) : nullptr;
        wanted = (module ? cell(module->shortNames, sizeof module->shortNames) : std::string()) + ":"
            + cell(parameter->shortName, sizeof parameter->shortName);
    } else {
        return kNotFound;
    }
    auto found = std::find(mValueNames.begin(), mValueNames.end(), wanted);
    return found == mValueNames.end() ? kNotFound : int(found - mValueNames.begin());
}

namespace {
const KT_parameter* offeredParameter(int kind, const int* sourceRecord)
{
    // A parameter offered as a source arrives as a pointer to its first field, its id.
    return kind == 4 && sourceRecord ? reinterpret_cast<const KT_parameter*>(sourceRecord) : nullptr;
}
} // namespace

bool KT_View_Display::acceptsModSource(int kind, const char* name, const int* sourceRecord)
{
    return KT_FontControl::acceptsModSource(kind, name, sourceRecord)
        || findValueForSource(kind, name, offeredParameter(kind, sourceRecord)) != kNotFound;
}

void KT_View_Display::assignModSource(int kind, const char* name, const int* sourceRecord)
{
    // An own value name takes precedence; the base class gets the source when no name matches.
    const int position = findValueForSource(kind, name, offeredParameter(kind, sourceRecord));
    if (position == kNotFound) {
        KT_FontControl::assignModSource(kind, name, sourceRecord);
        return;
    }
    // Positions count the value names, which start at the minimum.
    sendValue(mMin + float(position));
}

KT_parameter* KT_View_Display::findMetaTargetParameter(int kind, const char* name, const int* sourceRecord)
{
    // A beam asks with kind 1 and no further details. The parameter on port 2 then answers, so a
    // beam dropped here reaches that parameter.
    if (kind == 1 && !name && !sourceRecord && mPorts[2].parameter)
        return mPorts[2].parameter;
    return KT_FontControl::findMetaTargetParameter(kind, name, sourceRecord);
}

void KT_View_Display::draw(KT_Context* context)
{
    if (!context)
        return;
    // Nothing at all is painted at the default value, not even the background.
    if (mInvisibleDefault && float(roundHalfUp(mValue)) == mDefault)
        return;
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    const KT_Rect& b = mBounds;
    if (KT_Graphic* g = mGraphics[kGraphicBackground])
        g->draw(context, b, 1);
    if (KT_Colour* fill = mColours[kBackground]) {
        context->setColour(fill);
        context->fillRect(b);
    }
    if (KT_Colour* border = mColours[kBorder]) {
        context->setColour(border);
        context->strokeRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1 }, 1);
    }
    if (KT_Graphic* g = mGraphics[kGraphicValue]) {
        // Position of the value graphic between 0 and 1. A meter from -60 to 0 reading -15 gives
        // 45 / 60 = 0.75; a range without extent gives 0 instead of a division by zero. The on-off
        // form knows just 0 at the default and 1 elsewhere. The graphic takes the place of the
        // text.
        float position;
        if (mOnlyOnOffFeedback)
            position = float(roundHalfUp(mValue)) == mDefault ? 0.0f : 1.0f;
        else if (mPorts[1].parameter)
            position = mMeterMax != mMeterMin ? (mMeterValue - mMeterMin) / (mMeterMax - mMeterMin) : 0.0f;
        else
            position = mMax != mMin ? (mValue - mMin) / (mMax - mMin) : 0.0f;
        g->draw(context, b, position);
        return;
    }
    if (mOnlyOnOffFeedback)
        return;
    KT_Colour* text = mColours[kText];
    // The inactive colour needs both a matching value and a filled colour slot; otherwise the
    // normal text colour stays.
    if (mValue == float(mInactiveValue) && mColours[kTextInactive])
        text = mColours[kTextInactive];
    if (text)
        context->setColour(text);
    else
        context->setColourRGBA8(0xFF);
    const KT_Rect textRect { b.x, b.y + mFontVOffset, b.w, b.h };
    const std::string shown = valueText();
    if (!shown.empty())
        context->drawText(shown.c_str(), &textRect, mFontAlignment, mFontVAlignment);
}

void KT_View_Display::copySettingsTo(KT_ViewControl* target)
{
    KT_FontControl::copySettingsTo(target);
    // A target of another class gets the base class settings and nothing more.
    auto* copy = dynamic_cast<KT_View_Display*>(target);
    if (!copy)
        return;
    copy->mIterate = mIterate;
    copy->mDragMode = mDragMode;
    copy->mInvisibleDefault = mInvisibleDefault;
    copy->mValueMenuUpsideDown = mValueMenuUpsideDown;
    copy->mSortMenuAlphabetically = mSortMenuAlphabetically;
    copy->mOnlyOnOffFeedback = mOnlyOnOffFeedback;
}

// Writes the settings in the form that setProperty reads back. Flags that are off and a mouse
// travel of 0 are left out.
void KT_View_Display::outputProperties(std::FILE* file)
{
    KT_FontControl::outputProperties(file);
    if (!file)
        return;
    if (KT_View_Pane* pane = mClientPane.get())
        std::fprintf(file, "\nPROPERTY control='%s' name='clientpane' id='1' value='%s'", getName(), pane->getName());
    if (mIterate)
        std::fprintf(file, "\nPROPERTY control='%s' name='iterate' id='1' value='yes'", getName());
    if (mInvisibleDefault)
        std::fprintf(file, "\nPROPERTY control='%s' name='invisibleDefault' id='1' value='yes'", getName());
    if (mNormedMouseTravel != 0)
        std::fprintf(file, "\nPROPERTY control='%s' name='normedMouseTravel' id='0' value='%i'", getName(),
            mNormedMouseTravel);
}

void KT_View_Display::setProperty(const char* name, int id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (isCalled(name, "clientpane")) {
        KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
        // The pane is looked up by name at this moment, so it must already be in the tree. A name
        // that is not found detaches the former pane.
        auto* pane = root && value ? dynamic_cast<KT_View_Pane*>(KT_GuiObject::findByName(root, value)) : nullptr;
        if (!pane)
            KT_STD::consolePrintf("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(), value ? value : "");
        mClientPane.reset(pane);
        // Applies the present value again so that the new pane shows the matching layer at once.
        if (pane && mPorts[0].parameter)
            setParameterValue(0, &mValue);
    } else if (isCalled(name, "iterate")) {
        // The value text is not examined: naming the property switches it on, which fits
        // outputProperties writing it just when it is set.
        mIterate = true;
    } else if (isCalled(name, "forceDrag")) {
        mDragMode = kDragForce;
    } else if (isCalled(name, "invisibleDefault")) {
        mInvisibleDefault = true;
    } else if (isCalled(name, "displayTextAlignment")) {
        std::sscanf(value ? value : "", "%d", &mFontAlignment);
    } else if (isCalled(name, "displayTextVAlignment")) {
        std::sscanf(value ? value : "", "%d", &mFontVAlignment);
    } else if (isCalled(name, "displayTextSize")) {
        KT_STD::scanDecimal(value ? value : "", mFontSize);
    } else if (isCalled(name, "displayTextVOffset")) {
        KT_STD::scanDecimal(value ? value : "", mFontVOffset);
    } else if (isCalled(name, "normedMouseTravel")) {
        // Reset first, because sscanf leaves the variable unchanged when the text holds no number.
        mNormedMouseTravel = 0;
        std::sscanf(value ? value : "", "%d", &mNormedMouseTravel);
    }
}

void KT_View_Display::addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers)
{
    KT_FontControl::addEditMenuItems(menu, point, modifiers);
    if (!menu)
        return;
    menu->addSeparator();
    addAttachPaneActions(this, menu, [this](KT_View_Pane* pane) { mClientPane.reset(pane); }, mClientPane.get());
    menu->addSeparator();
    menu->addAction("iterate", true, [this] { mIterate = !mIterate; })->setChecked(mIterate);
    menu->addAction("invisible Default", true, [this] { mInvisibleDefault = !mInvisibleDefault; })
        ->setChecked(mInvisibleDefault);
}

bool KT_View_Display::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // Passing false lets the base class add its items to the menu already begun here instead of
    // opening one of its own.
    KT_FontControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int panes = mView->addSubMenu(0, "Attach Pane", nullptr, false);
    sendMessage(kFlagControl, kMessageLayerMenu, panes, mClientPane.get());
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, kMenuIterate, "iterate", nullptr,
        KT_ViewMan::kFlagCheckable | (mIterate ? KT_ViewMan::kFlagChecked : 0), nullptr);
    mView->addMenuItem(0, kMenuInvisibleDefault, "invisible Default", nullptr,
        KT_ViewMan::kFlagCheckable | (mInvisibleDefault ? KT_ViewMan::kFlagChecked : 0), nullptr);
    return endEditMenu(ownMenu);
}

bool KT_View_Display::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex != 0 && item) {
        // An id of 131077 is 2 * 65536 + 5: command 5 with value 2, which toggles the invisible
        // default in the edit menu. Items that are not handled here go on to the base class.
        const int command = item->id & 0xFFFF;
        const int value = item->id >> 16; // signed: -1 stands for none
        if (menuTag == kEditMenuTag) {
            if (command == kCommandSetting && value == 1) {
                mIterate = !mIterate;
                return true;
            }
            if (command == kCommandSetting && value == 2) {
                mInvisibleDefault = !mInvisibleDefault;
                return true;
            }
            if (command == kCommandAttach) {
                // data is a plain pointer, so it is first turned back into the control type; the
                // dynamic_cast then yields null if that control is not a pane.
                mClientPane.reset(dynamic_cast<KT_View_Pane*>(static_cast<KT_ViewControl*>(item->data)));
                invalidate();
                return true;
            }
        } else if (menuTag == 0) {
            if (command == kCommandApplyValue) {
                // For a reference, -1 means removing the assignment, while for an integer it is an
                // ordinary index.
                setValueByIndex(value == -1 && isReference() ? kUnassign : value, static_cast<KT_parameter*>(item->data));
                return true;
            }
            KT_parameter* p = mPorts[0].parameter;
            if (command == kCommandSetting && value == kLearn && p && mView) {
                mView->setMidiLearnParameter(p->ParamID);
                return true;
            }
            if (command == kCommandSetting && value == kUnlearn && p && mView) {
                mView->removeMidiAssign(p->ParamID);
                return true;
            }
        }
    }
    return KT_FontControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// Parameter references ----------------------------------------------------------------------------------

bool KT_View_Display::isModMatrixTarget(const KT_parameter* parameter)
{
    KT_View_Interface* vi = viewInterfaceOf(mView);
    // One of the two mark bits is enough, but the module's display name must also begin with M or
    // X.
    if (!parameter || !(parameter->flags & kMatrixTargetMarks) || !vi)
        return false;
    const KT_ModuleInfo* module = vi->getModuleInfo(parameter->moduleIndex);
    return module && (module->displayName[0] == 'M' || module->displayName[0] == 'X');
}

// Finds the n-th parameter after the target by id. A reference or a parameter of another module
// ends the slot and raises stop; a mere gap in the ids returns null without stop, so the caller
// can go on to the next one.
KT_parameter* KT_View_Display::companion(int n, const KT_parameter* target, bool& stop)
{
    KT_View_Interface* vi = viewInterfaceOf(mView);
    const KT_parameter* c = vi ? vi->getParamInfo(target->ParamID + n, false) : nullptr;
    if (!c)
        return nullptr;
    if (c->kind() == KT_parameter::kKindReference || c->moduleIndex != target->moduleIndex) {
        stop = true;
        return nullptr;
    }
    return const_cast<KT_parameter*>(c);
}

void KT_View_Display::resetModMatrixSlot()
{
    KT_parameter* p = mPorts[0].parameter;
    KT_View_Interface* vi = viewInterfaceOf(mView);
    if (!p || !vi)
        return;
    if (!isModMatrixTarget(p)) {
        debugPrint("Not a Modmatrix target %s", p->longName);
        return;
    }
    bool stop = false;
    // Up to seven following parameters belong to the slot. For a target with id 40 these are 41 to
    // 47, or just 41 and 42 if 43 is the next reference. Those that are not integers keep their
    // values.
    for (int n = 1; n <= 7 && !stop; ++n) {
        KT_parameter* c = companion(n, p, stop);
        if (!c || c->kind() != KT_parameter::kKindInteger)
            continue;
        const float value = c->defaultValue;
        debugPrint("InfoDisplay defaults alien parameter value %d for %s", int(value), c->longName);
        vi->view_setParameter(c->ParamID, &value);
        invalidate();
    }
}

// Adds one submenu for each integer setting of the slot that has no control of its own in the
// editor. The return value tells whether a submenu was added, so the caller knows if a separator
// is needed.
bool KT_View_Display::addModMatrixOptions(KT_Menu::Menu* menu)
{
    KT_parameter* p = mPorts[0].parameter;
    KT_View_Interface* vi = viewInterfaceOf(mView);
    if (!p || !vi || !isModMatrixTarget(p)) {
        debugPrint("Not a Modmatrix target %s", p ? p->longName : "");
        return false;
    }
    if (!menu)
        return false;
    bool added = false;
    int actions = 0;
    bool stop = false;
    for (int n = 1; n <= 7 && !stop; ++n) {
        KT_parameter* c = companion(n, p, stop);
        if (!c || c->kind() != KT_parameter::kKindInteger || vi->hasConnectedControl(c->ParamID))
            continue;
        KT_Menu::Menu* sub = menu->addSubMenu(companionTitle(c->longName), true);
        added = true;
        const std::vector<std::string> names = knobValueNames(mView, c);
        const int current = roundHalfUp(vi->getParameterValue(c->ParamID, false));
        for (int i = 0; i <= int(c->max - c->min); ++i) {
            const int v = int(c->min) + i;
            std::string text = size_t(i) < names.size() ? names[size_t(i)] : std::to_string(v);
            // Passing c sends setValueByIndex down its way for another parameter, where i is added
            // to the minimum of c.
            sub->addAction(text.substr(0, kNameLength), true, [this, i, c] { setValueByIndex(i, c); })
                ->setChecked(v == current);
            // The limit counts entries across all submenus, and reaching it ends the whole
            // listing.
            if (++actions >= kMaxCompanionActions)
                return true;
        }
    }
    return added;
}

// Builds the menu for choosing the referenced parameter: matrix slot settings, recent parameters,
// the entry for removing the assignment, then the offered parameters by group and module, and last
// the MIDI and lock entries. Returns 0 without a parameter, interface or view manager.
int KT_View_Display::performContextMenu_Parameter(vec2 point, int modifiers)
{
    KT_parameter* p = mPorts[0].parameter;
    KT_View_Interface* vi = viewInterfaceOf(mView);
    if (!p || !vi || !mView)
        return 0;
    const int modules = vi->getNumModules();
    // Rises by at most one per module. Modules in groups 0, 0, 1, 2 take it from -1 to 2, the
    // highest number, as long as groups come in ascending order without gaps.
    int groups = -1;
    for (int m = 0; m < modules; ++m)
        if ((moduleMenuGroup(vi, vi->getModuleInfo(m)) & 0xFF) > groups)
            ++groups;

    KT_Menu::Menu menu(mView);
    if ((p->flags & kMatrixTargetMarks) && addModMatrixOptions(&menu))
        menu.addSeparator();

    const int current = roundHalfUp(mValue);
    auto moduleName = [vi](const KT_parameter* q) {
        const KT_ModuleInfo* module = vi->getModuleInfo(q->moduleIndex);
        return module ? cell(module->displayName, sizeof module->displayName) : std::string();
    };
    KT_Menu::Menu* recent = nullptr;
    for (int k = 0; k < KT_ViewMan::kRecentParameters; ++k) {
        // k = 0 is the oldest of the last ten clicks, then the newest back.
        const KT_parameter* r = mView->getRecentParameterInfo(k == 0 ? KT_ViewMan::kRecentParameters : k);
        if (!r || r->kind() != KT_parameter::kKindContinuous || !(r->flags & KT_parameter::kMidiLearnable))
            continue;
        // The submenu is created with its first entry, so an empty list of recent parameters
        // leaves no trace in the menu.
        if (!recent)
            recent = menu.addSubMenu("Assign Recent", false);
        const int id = r->ParamID;
        recent->addAction(moduleName(r) + ": " + cell(r->longName, sizeof r->longName), true,
                  [this, id] { setValueByIndex(id, nullptr); })
            ->setChecked(id == current);
    }

    if (current == -1) {
        menu.addAction("not assigned", [this] { setValueByIndex(kUnassign, nullptr); })->setChecked(true);
    } else {
        std::string text = translate("Unassign {moduleName}:{parameterName}");
        const KT_parameter* assigned = vi->getParamInfo(current, false);
        // An index that names no parameter shows its number.
        replaceAll(text, "{moduleName}", assigned ? moduleName(assigned) : std::string());
        replaceAll(text, "{parameterName}",
            assigned ? cell(assigned->longName, sizeof assigned->longName) : std::to_string(current));
        menu.addAction(text, true, [this] { setValueByIndex(kUnassign, nullptr); });
    }

    const int parameters = vi->getNumParameters();
    // Walks all parameters once per group, so that the entries of a group stay together behind one
    // separator. The separator waits for the first entry, which keeps empty groups from leaving
    // one behind.
    for (int g = 0; g <= groups; ++g) {
        bool groupStarted = false;
        KT_Menu::Menu* sub = nullptr;
        int subModule = -1;
        for (int id = 0; id < parameters; ++id) {
            const KT_parameter* q = vi->getParamInfo(id, false);
            if (!q || (q->flags & KT_parameter::kInternal) || q->kind() != KT_parameter::kKindContinuous
                || !(q->flags & KT_parameter::kMidiLearnable))
                continue;
            const int word = moduleMenuGroup(vi, vi->getModuleInfo(q->moduleIndex));
            if (!(word & kModuleOffered) || (word & 0xFF) != g)
                continue;
            if (!groupStarted) {
                menu.addSeparator();
                groupStarted = true;
            }
            // A new submenu begins whenever the module changes, which relies on a module's
            // parameters having neighbouring ids.
            if (!sub || subModule != q->moduleIndex) {
                sub = menu.addSubMenu(moduleName(q), true);
                subModule = q->moduleIndex;
            }
            const int qid = q->ParamID;
            sub->addAction(cell(q->longName, sizeof q->longName), true, [this, qid] { setValueByIndex(qid, nullptr); })
                ->setChecked(qid == current);
        }
    }
    menu.addSeparator();
    addMIDIandLockMenuToMenu(&menu);
    return mView->showMenuAt(point, modifiers, std::move(menu));
}

// Computes the area the beam touches. With true it starts afresh and includes the display itself;
// with false it adds to the stored area, so a call with true has to come first.
void KT_View_Display::updateBeamRect(bool includeOwnRectangle)
{
    const float left = std::min(mLastMousePoint.x, mBeamStart.x);
    const float top = std::min(mLastMousePoint.y, mBeamStart.y);
    // Three pixels on each side make room for the thick line. From (40, 90) to a mouse at (100,
    // 50) the result is x 37, y 47, width 66, height 46.
    KT_Rect r { left - 3, top - 3, std::fabs(mLastMousePoint.x - mBeamStart.x) + 6,
        std::fabs(mLastMousePoint.y - mBeamStart.y) + 6 };
    if (includeOwnRectangle)
        r.unite(mBounds);
    // The crosshair's arms reach 15 pixels from the mouse, so 16 covers them.
    r.unite({ mLastMousePoint.x - 16, mLastMousePoint.y - 16, 0, 0 });
    r.unite({ mLastMousePoint.x + 16, mLastMousePoint.y + 16, 0, 0 });
    if (KT_ViewControl* target = sBeamTarget.get()) {
        const KT_Rect* t = target->getPosition();
        r.unite({ t->x - 3, t->y - 3, t->w + 6, t->h + 6 });
    }
    if (includeOwnRectangle)
        sBeamRect = r;
    else
        sBeamRect.unite(r);
}

// Reports the shared beam area instead of the display's own rectangle.
void KT_View_Display::getBounds(KT_Rect& out) const { out = sBeamRect; }

void KT_View_Display::drawBeamCrosshair(KT_Context* context, vec2 point)
{
    if (!context)
        return;
    KT_Colour* out = mView ? mView->findColour("ModMatrixBeamOut") : nullptr;
    // The first pass lays down a wide coloured stroke, the second a thin pale one over it, which
    // gives the lines a bright core. The arms run from 5 to 15 pixels and leave the centre open.
    for (int pass = 0; pass < 2; ++pass) {
        const float width = pass == 0 ? 3.0f : 1.0f;
        if (pass == 1)
            context->setColourRGBA8(0xFFFFFFBB);
        else if (out)
            context->setColour(out);
        else
            context->setColourRGBA8(0x00CCFFDD);
        context->drawLine({ point.x, point.y - 5 }, { point.x, point.y - 15 }, width);
        context->drawLine({ point.x + 5, point.y }, { point.x + 15, point.y }, width);
        context->drawLine({ point.x, point.y + 5 }, { point.x, point.y + 15 }, width);
        context->drawLine({ point.x - 5, point.y }, { point.x - 15, point.y }, width);
        context->strokeCircle(point, 10, width);
    }
}

// Paints the target's highlight first, then the beam and the crosshair, so the beam stays visible
// above the marked control. "ModMatrixBeamOver" is preferred for the highlight, then
// "ModMatrixBeamOut", then the text colour.
void KT_View_Display::drawOnTop(KT_Context* context)
{
    if (!context || !mBeamActive)
        return;
    KT_Colour* out = mView ? mView->findColour("ModMatrixBeamOut") : nullptr;
    KT_Colour* highlight = out ? out : mColours[kText];
    if (KT_ViewControl* target = sBeamTarget.get()) {
        if (KT_Colour* over = mView ? mView->findColour("ModMatrixBeamOver") : nullptr)
            highlight = over;
        if (highlight)
            context->setColour(highlight);
        target->drawKeyFocus(context, false, highlight, nullptr);
    }
    if (out)
        context->setColour(out);
    else
        context->setColourRGBA8(0x00CCFFDD);
    context->drawLine(mLastMousePoint, mBeamStart, 3);
    context->setColourRGBA8(0xFFFFFFBB);
    context->drawLine(mLastMousePoint, mBeamStart, 1);
    drawBeamCrosshair(context, mLastMousePoint);
}
