// The segment envelope's block input, usage profiles, gestures, menus, magnifier link and setup lines.

#include "KT_View_SegmentEnvelope.h"

#include "KT_DisplayRecord.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Low 16 bits of the ids built in showShapeMenu; the shape number plus one sits above them.
// Square, shape 1, becomes 0x20005, and handleMenuItem takes it apart again.
constexpr int kMenuCommand = 5;
// Menu tag of the edit menu. It differs from the tag 0 used by the shape menu, so handleMenuItem
// can tell which of the two a choice came from.
constexpr int kEditMenuNumber = 0x7fffffff;
constexpr KT_View_Property::ItemName kProfileNames[] = { "select only", "level+select", "hover tools", "mouse all",
    "mouse+menu", "" };

// Which gestures each usage profile makes live, in the order of the behaviour flags.
struct ProfileFlags {
    // kProfiles fills these members by position, so adding or moving a flag here means changing
    // every row of that table in the same way.
    bool hoverHighlight, showHandles, showTools, handlesFollowMouse, bodyDragsCurve, contextMenuShapes,
        wheelRatchet, contextDragsRatchet, wheelShape;
};
// Indexed by mUsageProfile, so the rows must stay in the order of kProfileNames. Row 3, for
// instance, is "mouse all": handles, body drags for the curve, ratchet drags with control held,
// and the wheel stepping the shape.
constexpr ProfileFlags kProfiles[] = {
    { true, false, false, false, false, false, false, false, false },
    { true, true, false, true, false, false, false, false, false },
    { false, true, true, true, false, false, false, false, false },
    { false, true, false, false, true, false, false, true, true },
    { false, true, false, false, true, true, true, false, false },
};

} // namespace

// Copies the property records into the caller's array, stopping at capacity, and returns how many
// were written. Each record is made with the address of its member, so the control must outlive
// the records.
int KT_View_SegmentEnvelope::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    P own[6] = {
        P::make("usage profile", P::kInt, &mUsageProfile, 0, 4, 2, kProfileNames),
        P::make("handle width", P::kFloat, &mHandleWidth, 8, 100, 20),
        P::make("handle height", P::kFloat, &mHandleHeight, 4, 100, 10),
        // The default is what a new control holds, so a setup that leaves it out reloads the same size.
        P::make("tool size", P::kFloat, &mToolSize, 10, 100, 10),
        P::make("magnify inset", P::kFloat, &mMagnifyInset, 0, 200, 40),
        P::make("hexagonClip", P::kFloat, &mHexagonClip, 0, 50, 0),
    };
    // Indices 1 to 5 refer to positions in the array above; a property inserted in the middle
    // shifts which ones get whole steps and which gets the 0.1 step.
    for (int i = 1; i < 5; ++i)
        own[i].step = 1;
    own[5].step = 0.1f;
    int count = 0;
    for (const P& record : own)
        if (records && count < capacity)
            records[count++] = record;
    return count;
}

// Copies one table row into the live gesture flags that the mouse handlers test. mouseEnter runs
// it, so a profile changed while the pointer was elsewhere is in force before the next press. A
// number outside 0 to 4 leaves the flags as they were.
void KT_View_SegmentEnvelope::applyUsageProfile()
{
    if (mUsageProfile < 0 || mUsageProfile > 4)
        return;
    const ProfileFlags& f = kProfiles[mUsageProfile];
    mHoverHighlight = f.hoverHighlight;
    mShowHandles = f.showHandles;
    mShowTools = f.showTools;
    mHandlesFollowMouse = f.handlesFollowMouse;
    mBodyDragsCurve = f.bodyDragsCurve;
    mContextMenuShapes = f.contextMenuShapes;
    mWheelRatchet = f.wheelRatchet;
    mContextDragsRatchet = f.contextDragsRatchet;
    mWheelShape = f.wheelShape;
    mToolsFollowMouse = false;
}

// Engine and listeners ---------------------------------------------------------------------------------

void KT_View_SegmentEnvelope::setParameterValue(int port, const void* value)
{
    checkSource();
    // sendAndRedraw passes mEnvelope itself out as the value, so the same pointer can come back in
    // here; copying a block onto itself with memcpy is undefined, hence the test.
    if (port == 0 && value && value != mEnvelope) {
        const KT_parameter* p = mPorts[0].parameter;
        // The parameter's max serves as the block size in bytes. With no parameter bound there is
        // nothing to check against, and our own size is assumed.
        const float declared = p ? p->max : float(sizeof(KT_SegmentEnvelopeData));
        // A short block would leave the rest of ours stale and a long one would not fit: only a whole
        // block is taken, and only its own 904 bytes.
        if (declared >= float(sizeof(KT_SegmentEnvelopeData)))
            std::memcpy(mEnvelope, value, sizeof(KT_SegmentEnvelopeData));
        else
            debugPrint(KT_LogLevel::warning, "KT_View_SegmentEnvelope: refused a block of %d bytes, expected %d",
                std::isfinite(declared) ? int(declared) : -1, int(sizeof(KT_SegmentEnvelopeData)));
    }
    KT_ViewControl::setParameterValue(port, value);
    if (port == 0)
        invalidate();
    updateShapeListeners();
}

// Makes the three linked controls act as radio buttons for the selected segment's shape. Shape 1
// sends 0, 1, 0; with no segment selected the shape counts as -1 and all three receive 0.
void KT_View_SegmentEnvelope::updateShapeListeners()
{
    // Setting a linked control can call back into listenerValueChanged. The flag makes that call
    // return early, otherwise the echo would be taken for a user's choice and write the block
    // again.
    mUpdatingListeners = true;
    const int s = mSelectedSegment;
    const int shape = s >= 0 && s < kSlots ? mEnvelope->shape[s] : -1;
    for (int i = 0; i < 3; ++i)
        if (KT_ViewControlPort* port = mListeners[i])
            if (port->owner && port->descriptor) {
                const float v = shape == i ? 1.0f : 0.0f;
                port->owner->setParameterValue(port->descriptor->index, &v);
            }
    mUpdatingListeners = false;
}

// Takes a click on one of the three shape buttons. Only a nonzero value changes the segment; a
// zero, meaning the lit button was switched off, falls through to updateShapeListeners, which
// lights it again so that one shape stays chosen.
void KT_View_SegmentEnvelope::listenerValueChanged(int slot, const void* value)
{
    checkSource();
    if (mUpdatingListeners)
        return;
    const float v = value ? *static_cast<const float*>(value) : 0;
    if (v != 0 && slot >= 0 && slot < 3) {
        if (mSelectedSegment < 0 || mSelectedSegment >= kSlots)
            debugPrint("KT_View_SegmentEnvelope::listenerValueChanged but selectedSegment is -1");
        else {
            // Comes before the write, while the block still holds the old shape.
            recordUndo();
            mEnvelope->shape[mSelectedSegment] = slot;
            if (mPorts[0].parameter)
                ParameterValueSet(0, mEnvelope);
            redrawLinked();
        }
    }
    updateShapeListeners();
}

void KT_View_SegmentEnvelope::recordUndo()
{
    if (mView && mPorts[0].parameter)
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Parameter", mPorts[0].parameter, this));
}

// A magnifier and its source draw the same block, so an edit made in either one has to repaint the
// other as well.
void KT_View_SegmentEnvelope::redrawLinked()
{
    invalidate();
    if (mMagnifySource)
        mMagnifySource->invalidate();
    if (mMagnifier)
        mMagnifier->invalidate();
}

// Last step of an edit: the changed block goes out through port 0, then the linked views repaint.
// Without a bound parameter the edit stays local but is still drawn.
void KT_View_SegmentEnvelope::sendAndRedraw()
{
    if (mPorts[0].parameter)
        ParameterValueSet(0, mEnvelope);
    redrawLinked();
}

// Puts a name and value into display record 0 of the view. Callers scale the value first, so a max
// of 0.85 arrives as 85. Without a view, a record or a parameter nothing is shown.
void KT_View_SegmentEnvelope::showSegmentValue(const char* name, float value)
{
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    const KT_parameter* p = mPorts[0].parameter;
    if (!record || !p)
        return;
    KT_View_Interface* vi = mView->getViewInterface();
    record->source = vi ? vi->getModuleInfo(p->moduleIndex) : nullptr;
    record->setName(name);
    char text[64];
    std::snprintf(text, sizeof text, "%s", KT_STD::DecimalText(value, 6).c_str());
    record->setValue(text);
    mView->commitDisplayRecord(0, true);
}

// Magnifier ------------------------------------------------------------------------------------------

void KT_View_SegmentEnvelope::setMagnifyStep(KT_View_SegmentEnvelope* source, int step)
{
    debugPrint("KT_View_SegmentEnvelope::setMagnifyStep %d", step);
    // The previous source must drop its pointer to us before we move on, or two sources would both
    // drive this one magnifier.
    if (KT_View_SegmentEnvelope* old = mMagnifySource.get())
        if (old != source && old->mMagnifier.get() == this)
            old->mMagnifier.reset();
    mMagnifySource.reset(source);
    mMagnifyStep = step;
    mSelectedSegment = step;
    mEnvelope = source ? &source->mData : &mData;
    if (step >= 0) {
        reveal();
        invalidate();
        updateShapeListeners();
    }
}

// Moves a magnifier and its source to segment s together, so both show the same selection and
// shape buttons. It uses the source without a test: callers must have checked mMagnifySource.
void KT_View_SegmentEnvelope::selectForMagnifier(int s)
{
    KT_View_SegmentEnvelope* source = mMagnifySource.get();
    source->mSelectedSegment = s;
    setMagnifyStep(source, s);
    invalidate();
    source->invalidate();
    updateShapeListeners();
    source->updateShapeListeners();
}

// Sets the control that shows one segment of this one enlarged. Choosing itself counts as choosing
// none, since a control linked to itself would be its own source.
void KT_View_SegmentEnvelope::setMagnifier(KT_View_SegmentEnvelope* magnifier)
{
    if (magnifier == this)
        magnifier = nullptr;
    mMagnifier.reset(magnifier);
    // Linked at once, so the magnifier never reads a block whose owner forgot it.
    if (magnifier)
        magnifier->setMagnifyStep(this, mMagnifyStep);
}

// Mouse ------------------------------------------------------------------------------------------------

bool KT_View_SegmentEnvelope::mouseEnter(vec2 point)
{
    applyUsageProfile();
    mouseMoved(point);
    return true;
}

// Tracks the segment and part under the pointer and repaints on a change rather than on each move.
// The part matters only while the profile shows handles or tools; in the other profiles the
// segment alone decides.
void KT_View_SegmentEnvelope::mouseMoved(vec2 point)
{
    checkSource();
    const int before = mHoverSegment;
    mHoverSegment = findSegmentAt(point);
    if (mShowHandles || mShowTools) {
        const int part = hitTestSegment(point, mHoverSegment);
        if (part != mHoverPart) {
            mHoverPart = part;
            invalidate();
        }
    } else if (before != mHoverSegment)
        invalidate();
}

void KT_View_SegmentEnvelope::mouseExit()
{
    mHoverSegment = -1;
    invalidate();
}

// Decides what the gesture will drag and stores its starting value; mouseDrag then does the
// editing. Returning true starts a drag.
bool KT_View_SegmentEnvelope::mouseDown(vec2 point, int modifiers)
{
    checkSource();
    mHoverSegment = -1;
    mDownPoint = point;
    mDragPart = None;
    const int s = findSegmentAt(point);
    // In a magnifier, a press on a segment other than the one shown just switches to that segment.
    // No drag starts, so the same press can't also alter a value.
    if (s != mMagnifyStep && mMagnifySource) {
        if (s < 0)
            return false;
        selectForMagnifier(s);
        return false;
    }
    mClickedSegment = s;
    mDragPart = hitTestSegment(point, s);
    // With control held, the ratchet drag wins over the shape menu, and the menu wins over the
    // curve drag, whatever part was hit.
    if (modifiers & kModControl) {
        if (mContextDragsRatchet)
            mDragPart = RatchetTool;
        else if (mContextMenuShapes)
            return showShapeMenu(point);
        else if (mDragPart == None && mBodyDragsCurve)
            mDragPart = CurveTool;
    } else if (mDragPart == None && mBodyDragsCurve)
        mDragPart = CurveTool;
    mDragAcrossSegments = false;
    const float H = mBounds.h;
    const bool known = s >= 0 && s < kSlots;
    switch (mDragPart) {
    case None:
        if (!mMagnifier)
            return false;
        // Nothing to edit under the pointer, but a magnifier is linked: the drag picks the segment
        // it shows. Calling mouseDrag at once makes a plain click select too.
        mDragPart = MagnifierSelect;
        mDragAcrossSegments = true;
        mouseDrag(point, modifiers);
        return true;
    case MaxHandle:
        // Start values are kept in pixels, the stored value times the height, so mouseDrag can add
        // the pointer's travel to them directly. A max of 0.75 at height 200 starts at 150.
        mDragStartValue = known ? H * mEnvelope->max[s] : 0;
        mDragAcrossSegments = mHandlesFollowMouse;
        break;
    case MinHandle:
        mDragStartValue = known ? H * mEnvelope->min[s] : 0;
        mDragAcrossSegments = mHandlesFollowMouse;
        break;
    case ShapeTool:
        // Starts in the middle of the current shape's band, so the drag begins on that shape.
        mDragStartValue = known ? H * (float(std::clamp(mEnvelope->shape[s], 0, 2)) + 0.5f) : 0;
        mDragAcrossSegments = mToolsFollowMouse;
        break;
    case CurveTool:
        mDragStartValue = known ? H * mEnvelope->curve[s] : 0;
        // Fixed at the press, so the direction of the curve drag can't flip halfway through the
        // gesture.
        mDragRising = known && mEnvelope->max[s] < mEnvelope->min[s];
        mDragAcrossSegments = mToolsFollowMouse;
        break;
    case RatchetTool:
        mDragStartValue = known ? H * mEnvelope->ratchet[s] : 0;
        mDragAcrossSegments = mToolsFollowMouse;
        break;
    default:
        break;
    }
    mHoverSegment = -1;
    redrawLinked();
    return true;
}

// Turns the pointer's vertical travel since the press into a new value for one segment. It works
// from the stored start value, not from the last step, so rounding doesn't build up. Example:
// start 150, height 200, pointer 20 up gives 170 / 200 = 0.85.
void KT_View_SegmentEnvelope::mouseDrag(vec2 point, int)
{
    checkSource();
    const float dy = mDownPoint.y - point.y;
    int t = mClickedSegment;
    // The target follows the pointer. A slot that isn't active stands for the nearest active one
    // to its left: with slots 0 and 4 active, a pointer over slot 6 edits 4. Outside the row, or
    // before the first active slot, t stays -1 and nothing is edited.
    if (mDragAcrossSegments) {
        const float u = slotWidth(), x0 = rowStart();
        t = -1;
        int last = -1;
        for (int s = 0; s < kSlots; ++s) {
            if (mEnvelope->segmentActive(s))
                last = s;
            if (point.x >= x0 + float(s) * u && point.x < x0 + float(s + 1) * u) {
                t = last;
                break;
            }
        }
    }
    if (t < 0 || t >= kSlots)
        return;
    const float H = mBounds.h;
    // Written this way round so that NaN is refused along with zero and negative heights; H is a
    // divisor below.
    if (!(H > 0))
        return;
    // Steps per unit of value. Taller controls get finer steps, 1/100, 1/200 or 1/400, so a step
    // stays at about a pixel or more of travel up to a height of 400.
    const float S = H < 200 ? 100.0f : H < 400 ? 200.0f : 400.0f;
    auto quantise = [&](float value) { return std::floor(value / H * S + 0.5f) / S; };
    const float v = quantise(mDragStartValue + dy);
    KT_SegmentEnvelopeData& e = *mEnvelope;
    switch (mDragPart) {
    case MaxHandle:
        e.max[t] = std::clamp(v, 0.0f, 1.0f);
        showSegmentValue("Max", e.max[t] * 100);
        break;
    case MinHandle:
        e.min[t] = std::clamp(v, 0.0f, 1.0f);
        showSegmentValue("Min", e.min[t] * 100);
        break;
    case ShapeTool: {
        // The limit stays just under 3 so that the conversion to int gives at most 2, the last
        // shape. At height 100, shape 1 starts at 150 pixels, and 50 up gives 2.0, shape 2.
        const float w = std::clamp(v, 0.0f, 2.999f);
        e.shape[t] = int(w);
        updateShapeListeners();
        showSegmentValue("Shape", w);
        break;
    }
    case CurveTool:
        // When max was below min at the press, the travel is subtracted, so dragging up lowers the
        // curve value instead of raising it.
        e.curve[t] = std::clamp(mDragRising ? quantise(mDragStartValue - dy) : v, -1.0f, 1.0f);
        showSegmentValue("Curve", e.curve[t] * 100);
        break;
    case RatchetTool:
        // A full height of travel changes the ratchet by 1, so going from 1 to 4 takes three
        // heights.
        e.ratchet[t] = std::clamp(v, 1.0f, 4.0f);
        showSegmentValue("Ratchet", e.ratchet[t]);
        break;
    case MagnifierSelect:
        if (mMagnifier) {
            mSelectedSegment = t;
            mHoverSegment = -1;
            mMagnifier->setMagnifyStep(this, t);
            updateShapeListeners();
            invalidate();
        }
        // Picking a segment changes no data, so the block isn't sent.
        return;
    default:
        return;
    }
    sendAndRedraw();
}

// Applies the release point as one last drag step, in case the pointer moved after the last drag
// event.
void KT_View_SegmentEnvelope::mouseUp(vec2 point, int modifiers) { mouseDrag(point, modifiers); }

// In a magnifier this straightens the segment by setting its curve to 0; elsewhere it swaps max
// and min, which reverses the segment. As with a press, another segment in a magnifier is only
// selected.
void KT_View_SegmentEnvelope::doubleClick(vec2 point, int)
{
    checkSource();
    const int s = findSegmentAt(point);
    if (s != mMagnifyStep && mMagnifySource) {
        if (s >= 0)
            selectForMagnifier(s);
        return;
    }
    if (s < 0)
        return;
    addParameterUndo(0);
    if (mMagnifySource)
        mEnvelope->curve[s] = 0;
    else
        std::swap(mEnvelope->max[s], mEnvelope->min[s]);
    sendAndRedraw();
}

void KT_View_SegmentEnvelope::mouseWheel(float amount, int modifiers)
{
    checkSource();
    // One undo entry covers a whole run of wheel events: the flag, kept on the view, holds back
    // further entries until it is cleared.
    if ((mWheelShape || mWheelRatchet) && mPorts[0].parameter && mView && !mView->parameterGesturePending) {
        recordUndo();
        mView->parameterGesturePending = true;
    }
    const int s = mView ? findSegmentAt(mView->getLastMousePosition()) : -1;
    if (s < 0)
        return;
    const int dir = amount > 0 ? 1 : -1;
    if (mWheelShape) {
        // Steps around the three shapes. The extra + 3 is needed because % keeps the sign in C++:
        // from shape 0 downwards, -1 % 3 is -1, and (-1 + 3) % 3 gives 2.
        mEnvelope->shape[s] = ((std::clamp(mEnvelope->shape[s], 0, 2) + dir) % 3 + 3) % 3;
        sendAndRedraw();
        showSegmentValue("Shape", float(dir));
        updateShapeListeners();
    }
    if (mWheelRatchet) {
        const float step = (modifiers & kModShift) ? 0.01f : 0.1f;
        mEnvelope->ratchet[s] = std::clamp(mEnvelope->ratchet[s] + float(dir) * step, 1.0f, 4.0f);
        sendAndRedraw();
        showSegmentValue("Ratchet", mEnvelope->ratchet[s]);
    }
}

// Keys and menus ----------------------------------------------------------------------------------------

bool KT_View_SegmentEnvelope::handleKeyEvent(int code, int modifiers)
{
    checkSource();
    // Holds undo to one entry while the view's moveGestureOpen flag is set, so key repeats don't
    // fill the undo list.
    auto keyUndo = [&] {
        if (mView && !mView->moveGestureOpen) {
            addParameterUndo(0);
            mView->moveGestureOpen = true;
        }
    };
    if (code == 8 || code == 13) {
        keyUndo();
        return true;
    }
    if (code == '+' || code == '-') {
        keyUndo();
        invalidate();
        return true;
    }
    // Steps to the neighbouring active segment, 29 forwards and 28 backwards. With slots 0, 4 and
    // 8 active and 4 selected, they go to 8 and 0. With nothing selected, forwards takes the first
    // active slot and backwards finds none.
    if ((code == 28 || code == 29) && (modifiers & kModOption)) {
        const int sel = mSelectedSegment;
        int previous = -1, next = -1;
        for (int s = 0; s < kSlots; ++s)
            if (mEnvelope->segmentActive(s)) {
                if (sel >= 0 && s < sel)
                    previous = s;
                if (next < 0 && (sel < 0 || s > sel))
                    next = s;
            }
        const int slot = code == 29 ? next : previous;
        // At either end there is nowhere to go, but the key still counts as used.
        if (slot < 0)
            return true;
        if (mMagnifySource)
            selectForMagnifier(slot);
        else if (mMagnifier) {
            mSelectedSegment = slot;
            mMagnifier->setMagnifyStep(this, slot);
            invalidate();
            mMagnifier->invalidate();
            updateShapeListeners();
            mMagnifier->updateShapeListeners();
        }
        return true;
    }
    return KT_ViewControl::handleKeyEvent(code, modifiers);
}

bool KT_View_SegmentEnvelope::showShapeMenu(vec2 point)
{
    if (!mView)
        return false;
    mView->beginMenu(this, point, 0);
    const char* names[] = { "Saw", "Square", "Triangle" };
    // -1 matches no entry, so for a slot that isn't active no shape gets a check mark.
    const int current = mEnvelope->segmentActive(mClickedSegment) ? mEnvelope->shape[mClickedSegment] : -1;
    for (int k = 0; k < 3; ++k)
        mView->addMenuItem(0, ((k + 1) << 16) | kMenuCommand, names[k], nullptr,
            KT_ViewMan::kFlagCheckable | (current == k ? KT_ViewMan::kFlagChecked : 0), nullptr);
    return mView->popUpMenu(0, 0) != 0;
}

// Receives the choice from both menus and tells them apart by tag. Index 0 or no item means
// nothing was picked, which still counts as handled.
bool KT_View_SegmentEnvelope::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    if (menuTag == 0 && (item->id & 0xffff) == kMenuCommand) {
        // Reverses the packing in showShapeMenu: 0x20005 gives 2, minus one is shape 1.
        const int k = ((item->id >> 16) & 0xff) - 1;
        if (k >= 0 && k <= 2 && mClickedSegment >= 0 && mClickedSegment < kSlots)
            mEnvelope->shape[mClickedSegment] = k;
        updateShapeListeners();
        sendAndRedraw();
        return true;
    }
    if (menuTag == kEditMenuNumber && item->id == kMagnifierCommand) {
        setMagnifier(dynamic_cast<KT_View_SegmentEnvelope*>(static_cast<KT_ViewControl*>(item->data)));
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}

// Builds the edit menu. With ownMenu true it opens, titles and pops up the menu itself; with false
// it only adds entries to a menu the caller has begun and will show.
bool KT_View_SegmentEnvelope::performEditMenu(vec2 point, bool ownMenu)
{
    if (!mView)
        return false;
    if (ownMenu) {
        mView->beginMenu(this, point, kEditMenuNumber);
        mView->addMenuItem(0, 0, getName(), nullptr, 0, nullptr);
    }
    KT_ViewControl::performEditMenu(point, false);
    // A control that is itself magnifying another gets no such list.
    if (!mMagnifySource) {
        const int sub = mView->addSubMenu(0, "Magnified View", nullptr, false);
        int visited = 0, found = 0;
        std::vector<KT_ViewControl*> stack;
        if (KT_ViewControl* root = mView->getRootControl())
            stack.push_back(root);
        // Walks the whole control tree with its own stack instead of recursion. The sibling is
        // pushed before the child, so children come off first and the list follows the tree's
        // order from the top down.
        while (!stack.empty()) {
            KT_ViewControl* c = stack.back();
            stack.pop_back();
            ++visited;
            if (KT_ViewControl* next = c->nextControl())
                stack.push_back(next);
            if (KT_ViewControl* child = c->firstChildControl())
                stack.push_back(child);
            auto* env = dynamic_cast<KT_View_SegmentEnvelope*>(c);
            if (!env || env == this || (env->getEditState() & kSkipMagnifierList))
                continue;
            ++found;
            mView->addMenuItem(sub, kMagnifierCommand, env->getName(), nullptr,
                env == mMagnifier.get() ? KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked : 0, env);
        }
        debugPrint("Palette_MenuMaker visitied %d controls, found %d Palettes", visited, found);
    }
    if (ownMenu)
        return mView->popUpMenu(0, 0) != 0;
    return true;
}

// Setup lines ------------------------------------------------------------------------------------------

void KT_View_SegmentEnvelope::outputProperties(std::FILE* file)
{
    KT_ViewControl::outputProperties(file);
    if (file && mMagnifier)
        std::fprintf(file, "\nPROPERTY control='%s' name='magnifier' id='%d' value='%s'", getName(), 0,
            mMagnifier->getName());
}

// Restores a saved magnifier link. The named control must already be in the tree when the line is
// applied; if it isn't found, the property is passed to the base class. A found control of another
// type casts to null and clears the link.
void KT_View_SegmentEnvelope::setProperty(const char* name, int id, const char* value)
{
    if (name && value && std::strcmp(name, "magnifier") == 0 && mView) {
        KT_ViewControl* root = mView->getRootControl();
        KT_GuiObject* found = root ? KT_GuiObject::findByName(root, value) : nullptr;
        if (found) {
            setMagnifier(dynamic_cast<KT_View_SegmentEnvelope*>(found));
            return;
        }
    }
    KT_ViewControl::setProperty(name, id, value);
}
