/*
 * Passes mouse, wheel and key input on to two linked controls, so that one gesture moves both,
 * control 1 mirrored if wanted. A press fixes the start point, the mirroring and which control is
 * blocked, and the drags and the release that follow rely on those values. Links are set by name
 * through setProperty or picked from the edit menu; either may be empty, so each use tests for
 * null. Presses, drags and wheel turns restart a countdown that timer runs down, with a repaint
 * when it ends.
 */
#include "KT_View_ControlLink.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Knob.h"
#include "KT_View_Property.h"
#include "KT_View_Slider.h"
#include "KT_parameter.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr int32_t kIntegerKind[] = { 0 };
constexpr KT_PortDescriptor kPorts[] = { { 0, "dummyParam", 1, kIntegerKind } };
// The order gives the graphic indices: draw fetches the background as 0 and the active state as 1.
constexpr char kGraphicNames[][32] = { "ControlLinkBackground", "ControlLinkActiveState" };
constexpr int kFlagCheckedItem = 0x40000;

/** A knob's or slider's port-0 parameter; null for other controls. */
KT_parameter* linkableParameter(KT_ViewControl* control)
{
    if (!dynamic_cast<KT_View_Knob*>(control) && !dynamic_cast<KT_View_Slider*>(control))
        return nullptr;
    return control->getParamInfo(0);
}

// All four edges count as inside, so a point on an edge shared by both controls is inside each;
// callers settle that by asking control 1 first.
bool inside(const KT_ViewControl* control, vec2 p)
{
    const KT_Rect* r = control->getPosition();
    return p.x >= r->x && p.x <= r->x + r->w && p.y >= r->y && p.y <= r->y + r->h;
}

} // namespace

KT_View_ControlLink::KT_View_ControlLink(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_ControlLink>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numGraphics = 2;
    d.graphicNames = kGraphicNames;
    // timer needs regular calls to run mActiveCountdown down.
    d.timerClient = true;
    initSlots(d);
}

void KT_View_ControlLink::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_ControlLink>,
        int(sizeof(KT_View_ControlLink)), 28, 28, 0x1700, 1);
}

// Any number other than 1 means the second link, and a null control clears the link.
void KT_View_ControlLink::setLinkedControl(int which, KT_ViewControl* control)
{
    (which == 1 ? mLinked1 : mLinked2).reset(control);
}

// Fills at most capacity records and returns how many it wrote: a capacity of 2 yields the first
// two, and a null array yields 0.
int KT_View_ControlLink::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const P own[] = {
        P::make("isMidiLearnable", P::kBool, &mIsMidiLearnable, 0, 1, 1),
        P::make("switchProportionalCtrl", P::kBool, &mSwitchProportionalCtrl, 0, 1, 0),
        P::make("forwardRightClick", P::kBool, &mForwardRightClick, 0, 1, 0),
    };
    int filled = 0;
    for (; records && filled < int(std::size(own)) && filled < capacity; ++filled)
        records[filled] = own[filled];
    return filled;
}

// Tells which linked control has a visible, active modulation handle under the point, or 0 for
// neither. Control 1 wins if both do, so at most one control is blocked as a result.
int KT_View_ControlLink::findModulationHandleHit(vec2 point)
{
    const auto hits = [point](KT_ViewControl* control) {
        auto* client = dynamic_cast<KT_View_ModClient*>(control);
        if (!client || !inside(client, point))
            return false;
        return client->hitsModulationHandle(point) && client->isVisible(false) && client->isModulated();
    };
    if (hits(mLinked1.get()))
        return kHitControl1;
    if (hits(mLinked2.get()))
        return kHitControl2;
    return 0;
}

// Mouse -------------------------------------------------------------------------------------------

bool KT_View_ControlLink::mouseDown(vec2 point, int modifiers)
{
    KT_ViewControl* one = mLinked1.get();
    KT_ViewControl* two = mLinked2.get();
    mPressed = true;
    mActiveCountdown = kActiveTicks;
    mDownPoint = mLastPoint = point;
    // True when exactly one of the Command key and mSwitchProportionalCtrl is on; with both on the
    // controls move the same way. It is settled here for the whole gesture, so releasing the key
    // midway changes nothing.
    mInverted = ((modifiers & kModCommand) != 0) != mSwitchProportionalCtrl;
    if (modifiers & kModControl) {
        mRightClickMode = true;
        mPressed = false;
        // One control gets the click, the one under the point, with control 1 asked first. The
        // mode is cleared again before returning, so it doesn't hold back later drags.
        if (mForwardRightClick) {
            if (one && inside(one, point))
                one->mouseDown(point, modifiers);
            else if (two && inside(two, point))
                two->mouseDown(point, modifiers);
            invalidate();
            mRightClickMode = false;
            return false;
        }
        // mRightClickMode stays set on this path, which makes dragBoth ignore movement until
        // mouseUp or the next press clears it.
        if ((one || two) && mView) {
            mView->beginMenu(this, point, 0);
            addMIDIandLockMenu(0);
            mView->popUpMenu(0, 0);
            return false;
        }
        mRightClickMode = false;
        return false;
    }
    mRightClickMode = false;
    const int hit = findModulationHandleHit(point);
    // The blocks are crossed: a hit on control 1's handle blocks control 2, so a modulation handle
    // is worked alone instead of dragging the other control along.
    mBlock1 = (hit & kHitControl2) != 0;
    mBlock2 = (hit & kHitControl1) != 0;
    bool taken = false;
    try {
        if (one && !mBlock1)
            taken = one->dispatchMouseDown(point, modifiers) || taken;
        if (two && !mBlock2)
            taken = two->dispatchMouseDown(point, modifiers) || taken;
    } catch (...) {
        // The control that failed ended its own press; the one that took the press before it ends its too,
        // else its host gesture would stay open with no release to come.
        mRightClickMode = mPressed = false;
        // An exception returned from here is dropped, as the one being handled is thrown on below.
        releaseLinked(point, modifiers, true);
        throw;
    }
    invalidate();
    // Neither control took the press, so it isn't held as a gesture.
    if (!taken)
        mRightClickMode = mPressed = false;
    return taken;
}

// Moves both controls for mouseDrag and, one last time, for mouseUp. Blocked controls stay still.
void KT_View_ControlLink::dragBoth(vec2 point, int modifiers)
{
    if (mRightClickMode)
        return;
    mActiveCountdown = kActiveTicks;
    mLastPoint = point;
    // Mirroring reflects the point through the press point. Pressed at (100, 50) and dragged to
    // (110, 30), control 1 sees (90, 70) while control 2 sees the real point.
    if (KT_ViewControl* one = mLinked1.get(); one && !mBlock1)
        one->mouseDrag(mInverted ? vec2 { 2 * mDownPoint.x - point.x, 2 * mDownPoint.y - point.y } : point, modifiers);
    if (KT_ViewControl* two = mLinked2.get(); two && !mBlock2)
        two->mouseDrag(point, modifiers);
    invalidate();
}

void KT_View_ControlLink::mouseDrag(vec2 point, int modifiers) { dragBoth(point, modifiers); }

void KT_View_ControlLink::mouseUp(vec2 point, int modifiers)
{
    // Each linked control's press ends even when the last drag or the other control's release throws; the
    // first throw goes on once both have ended.
    std::exception_ptr failure;
    try {
        dragBoth(point, modifiers);
    } catch (...) {
        failure = std::current_exception();
    }
    // Has to follow dragBoth, which reads mRightClickMode to ignore the release that ends a menu
    // click.
    mRightClickMode = mPressed = false;
    const std::exception_ptr released = releaseLinked(point, modifiers, false);
    invalidate();
    // When both the drag and a release threw, the drag's exception is the one passed on.
    if (failure || released)
        std::rethrow_exception(failure ? failure : released);
}

// Ends the press on each unblocked control and returns the first exception instead of throwing, so
// that a failure in control 1 can't keep control 2 from its release. With onlyPressed set,
// controls that hold no press are passed over.
std::exception_ptr KT_View_ControlLink::releaseLinked(vec2 point, int modifiers, bool onlyPressed)
{
    std::exception_ptr failure;
    // Read from the press, since a control that was blocked then has no press to end.
    const bool blocked[] = { mBlock1, mBlock2 };
    KT_ViewControl* const linked[] = { mLinked1.get(), mLinked2.get() };
    for (int i = 0; i < 2; ++i) {
        if (!linked[i] || blocked[i] || (onlyPressed && !linked[i]->isMouseDown()))
            continue;
        try {
            linked[i]->dispatchMouseUp(point, modifiers);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    return failure;
}

void KT_View_ControlLink::doubleClick(vec2 point, int modifiers)
{
    const int hit = findModulationHandleHit(point);
    // Stored in the members, as for a press, so that a drag or release after the double click
    // keeps to the same control.
    mBlock1 = (hit & kHitControl2) != 0;
    mBlock2 = (hit & kHitControl1) != 0;
    if (KT_ViewControl* one = mLinked1.get(); one && !mBlock1)
        one->dispatchDoubleClick(point, modifiers);
    if (KT_ViewControl* two = mLinked2.get(); two && !mBlock2)
        two->dispatchDoubleClick(point, modifiers);
    invalidate();
}

void KT_View_ControlLink::mouseWheel(float amount, int modifiers)
{
    mActiveCountdown = kActiveTicks;
    // A wheel event brings no point, so the view's last mouse point stands in. The hit stays local
    // and leaves a running press's blocks untouched; without a view both controls turn.
    const int hit = mView ? findModulationHandleHit(mView->getLastMousePoint()) : 0;
    // The blocks cross as for a press: a wheel over one control's handle turns only that control.
    if (KT_ViewControl* one = mLinked1.get(); one && !(hit & kHitControl2))
        one->mouseWheel(mSwitchProportionalCtrl ? -amount : amount, modifiers);
    if (KT_ViewControl* two = mLinked2.get(); two && !(hit & kHitControl1))
        two->mouseWheel(amount, modifiers);
    invalidate();
}

bool KT_View_ControlLink::mouseEnter(vec2 point)
{
    if (KT_ViewControl* one = mLinked1.get())
        one->mouseEnter(point);
    if (KT_ViewControl* two = mLinked2.get())
        two->mouseEnter(point);
    return true;
}

void KT_View_ControlLink::mouseExit()
{
    if (KT_ViewControl* one = mLinked1.get())
        one->mouseExit();
    if (KT_ViewControl* two = mLinked2.get())
        two->mouseExit();
}

// Control 1 sees the key first. Number entry ends there, Return copies the result to control 2,
// and other keys go on to control 2 even if control 1 used them. The base class is asked when
// neither handled the key.
bool KT_View_ControlLink::handleKeyEvent(int code, int modifiers)
{
    KT_ViewControl* one = mLinked1.get();
    KT_ViewControl* two = mLinked2.get();
    bool handled = false;
    if (one && one->handleKeyEvent(code, modifiers)) {
        handled = true;
        // Typed number entry stays with control 1 ("-" too: it either starts a negative number or is
        // control 1's own step).
        const bool typing = (code >= '0' && code <= '9') || code == '.' || code == ';' || code == '-';
        if (typing)
            return true;
        // Return has just completed the entry in control 1, so its value is copied and control 2
        // doesn't get the key. If a parameter or the value is missing, control 2 receives the key
        // as usual.
        if (code == 13) {
            KT_parameter* target = two ? two->getParamInfo(0) : nullptr;
            const void* value = one->getParamInfo(0) ? one->getPortValue(0) : nullptr;
            if (target && value) {
                // Port 0 of control 1 must hold a float for this read to be valid.
                const float v = *static_cast<const float*>(value);
                debugPrint("setting %s to %f", target->shortName, double(v));
                two->ParameterValueSet(0, &v);
                return true;
            }
        }
    }
    if (two && two->handleKeyEvent(code, modifiers))
        handled = true;
    return handled || KT_ViewControl::handleKeyEvent(code, modifiers);
}

void KT_View_ControlLink::timer()
{
    // Repaints just on the step to 0. From 2, the first tick gives 1 without a repaint, the second
    // gives 0 with one, and later ticks do nothing.
    if (mActiveCountdown > 0 && --mActiveCountdown == 0)
        invalidate();
}

// Menus -------------------------------------------------------------------------------------------

std::vector<KT_parameter*> KT_View_ControlLink::menuParameters()
{
    // Holds none, one or two parameters, as linked controls other than knobs and sliders are left
    // out.
    std::vector<KT_parameter*> list;
    for (KT_ViewControl* c : { mLinked1.get(), mLinked2.get() })
        if (KT_parameter* p = c ? linkableParameter(c) : nullptr)
            list.push_back(p);
    // Sorted by short name, so the menu order doesn't depend on which control is linked first.
    if (list.size() == 2 && std::strcmp(list[1]->shortName, list[0]->shortName) < 0)
        std::swap(list[0], list[1]);
    return list;
}

void KT_View_ControlLink::addMIDIandLockMenu(int menu)
{
    std::vector<KT_parameter*> list = menuParameters();
    addMIDIandLockMenuItems(menu, mView, list.data(), int(list.size()));
}

bool KT_View_ControlLink::performEditMenu(vec2 point, bool ownMenu)
{
    // The menu couldn't be begun, so nothing is added and endEditMenu isn't called.
    if (!beginEditMenu(point, ownMenu))
        return true;
    // Passes false because the menu has been begun above and is ended at the bottom of this
    // method.
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    // The two submenu tags are kept because handleMenuItem tells by them which link a chosen
    // control is for.
    mLinkMenu1 = mView->addSubMenu(0, "Linked Control 1", nullptr, false);
    sendMessage(kFlagControl, kMessageLinkMenu, mLinkMenu1, mLinked1.get());
    mLinkMenu2 = mView->addSubMenu(0, "Linked Control 2", nullptr, false);
    sendMessage(kFlagControl, kMessageLinkMenu, mLinkMenu2, mLinked2.get());
    return endEditMenu(ownMenu);
}

bool KT_View_ControlLink::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    // An item id packs the command in its low 16 bits and a value in the high 16: 0x00050003 would
    // be command 3 with value 5. The unsigned shift keeps a set top bit from making the value
    // negative.
    const int command = item->id & 0xffff;
    const int value = int(unsigned(item->id) >> 16);
    // The value must be one of the submenu tags stored by performEditMenu. Zero is refused, so a
    // tag of 0 can't match.
    if (command == kCommandLink && (menuTag == kEditMenuTag || menuTag == 0)
        && (value == mLinkMenu1 || value == mLinkMenu2) && value != 0) {
        // The cast is unchecked, so a link item's data has to be a KT_ViewControl pointer or null;
        // null removes the link.
        auto* control = static_cast<KT_ViewControl*>(item->data);
        const int which = value == mLinkMenu1 ? 1 : 2;
        setLinkedControl(which, control);
        debugPrint("linked control %d: %s", which, control ? control->getName() : "");
        invalidate();
        return true;
    }
    if (command == kCommandLock && menuTag == 0) {
        // A checked item means locked, so choosing it unlocks. Both parameters get the same new
        // state, even if they differed before.
        const bool lock = (item->flags & kFlagCheckedItem) == 0;
        KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
        for (KT_ViewControl* c : { mLinked1.get(), mLinked2.get() })
            if (KT_parameter* p = c && vi ? linkableParameter(c) : nullptr) {
                vi->lockParameter(p, lock);
                c->invalidate();
            }
        invalidate();
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// Drawing and setup -------------------------------------------------------------------------------

void KT_View_ControlLink::draw(KT_Context* context)
{
    if (KT_Graphic* back = getGraphic(0))
        back->draw(context, mBounds, 1);
    if (KT_Graphic* active = getGraphic(1); active && isActive())
        active->draw(context, mBounds, 1);
}

void KT_View_ControlLink::drawMidiAssignIndicator(KT_Context* context)
{
    if (!mIsMidiLearnable)
        return;
    // One indicator stands for the pair: control 1's if linked, else control 2's, and this
    // control's own when there is no link.
    if (KT_ViewControl* linked = mLinked1 ? mLinked1.get() : mLinked2.get())
        linked->drawMidiAssignIndicator(context);
    else
        KT_ViewControl::drawMidiAssignIndicator(context);
}

void KT_View_ControlLink::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    if (!file)
        return;
    // Links are saved by control name, the form that setProperty looks up again on loading.
    if (KT_ViewControl* one = mLinked1.get())
        std::fprintf(file, "\nPROPERTY control='%s' name='linkedControl1' id='1' value='%s'", getName(), one->getName());
    if (KT_ViewControl* two = mLinked2.get())
        std::fprintf(file, "\nPROPERTY control='%s' name='linkedControl2' id='1' value='%s'", getName(), two->getName());
    // Written just when off, matching setProperty, which acts on "no" alone for this name.
    if (!mIsMidiLearnable)
        std::fprintf(file, "\nPROPERTY control='%s' name='isMidiLearnable' id='1' value='no'", getName());
}

void KT_View_ControlLink::setProperty(const char* name, int id, const char* value)
{
    if (name && value) {
        for (int which : { 1, 2 }) {
            char key[32];
            std::snprintf(key, sizeof key, "linkedControl%d", which);
            if (std::strcmp(name, key) != 0)
                continue;
            // The name is looked up at once, so the control must already be in the tree. An
            // unknown name is reported on the console and leaves the link empty, even if it was
            // set before.
            KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
            auto* control = dynamic_cast<KT_ViewControl*>(root ? KT_GuiObject::findByName(root, value) : nullptr);
            if (!control)
                KT_STD::consolePrintf("WOOOPS... %s wants %s %s, but it doesn't exist...\n", getName(), key, value);
            setLinkedControl(which, control);
        }
        if (std::strcmp(name, "isMidiLearnable") == 0 && std::strcmp(value, "no") == 0)
            mIsMidiLearnable = false;
    }
    // The base class gets each property, including those handled above and calls with a null name
    // or value.
    KT_ViewControl::setProperty(name, id, value);
}

// Appends to the caller's list without clearing it, control 1's parameters first. Unlike
// menuParameters it isn't limited to knobs and sliders.
void KT_View_ControlLink::getAssignableParameters(std::vector<KT_parameter*>& list)
{
    if (KT_ViewControl* one = mLinked1.get())
        one->getAssignableParameters(list);
    if (KT_ViewControl* two = mLinked2.get())
        two->getAssignableParameters(list);
}
