// Mouse, wheel and hover input: window points become GUI points, the control
// under the pointer takes the event, the UI editor turns clicks into selection
// and wheel events stay with the control of an open wheel gesture.

#include "KT_ViewMan.h"

#include "KT_Log.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"
#include "KT_View_TreeLevel.h"
#include "KT_parameter.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// One drag is passed to a control at a time in the whole process.
bool sDragInProgress = false;

/** Nearest whole number, halves away from zero, in single precision. */
float roundAway(float v)
{
    // The constant is the largest float below 0.5. With 0.5 itself, an input of 0.49999997 would
    // add up to 1 and round the wrong way. Exact halves still go outward, because the sum rounds
    // up: 2.5 gives 3 and -2.5 gives -3.
    return std::trunc(v + std::copysign(0.49999997f, v));
}

bool hasSelectedBit(const KT_ViewControl* c)
{
    return (c->getEditState() & KT_ViewControl::kEditSelected) != 0;
}

int depthOf(const KT_ViewControl* c)
{
    // Counts the parents above the control, so the root has depth 0. Null gives 0 as well, so
    // callers must rule it out before comparing depths.
    int depth = 0;
    for (const KT_ViewControl* p = c ? c->parentControl() : nullptr; p; p = p->parentControl())
        ++depth;
    return depth;
}

// The skin's tree view, when it has one, lists the level of the control an edit-mode click selected.
void followInTreeView(KT_ViewControl* root, KT_ViewControl* selected)
{
    // The tree shows the level the control belongs to, which is its parent's. A control without a
    // parent has no such level, and the tree stays as it is.
    KT_ViewControl* parent = selected->parentControl();
    if (!root || !parent)
        return;
    auto* view = dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(root, "*i*TreeView"));
    if (auto* tree = dynamic_cast<KT_View_TreeLevel*>(view)) {
        tree->setOpenLevel(parent);
        view->invalidate();
    }
}

} // namespace

vec2 KT_ViewMan::globalToLocal(vec2 point) const
{
    // The origin is in window units, so it is taken off before scaling. With an origin of 10 and a
    // scale of 2, a window x of 51 becomes 41, then 20.5, then 21.
    point.x -= mOrigin.x;
    point.y -= mOrigin.y;
    if (mGuiScale != 1) {
        point.x *= mInverseGuiScale;
        point.y *= mInverseGuiScale;
    }
    return { roundAway(point.x), roundAway(point.y) };
}

vec2 KT_ViewMan::localToGlobal(vec2 point) const
{
    return { point.x + mOrigin.x, point.y + mOrigin.y };
}

bool KT_ViewMan::isInPartialRect(vec2 p) const
{
    const KT_Rect& r = mPartialRect;
    // A width of zero or less means there is no partial rectangle. All four edges count as inside.
    return r.w > 0 && p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

KT_ViewControl* KT_ViewMan::hitTest(vec2 point)
{
    return mRoot ? mRoot->findControlAt(point, false, nullptr) : nullptr;
}

void KT_ViewMan::endOpenWheelGesture()
{
    if (!mWheelGestureControl)
        return;
    // The fields are cleared before the control is told, so a call back into the view manager from
    // its handler finds no gesture left to end a second time.
    KT_ViewControl* control = mWheelGestureControl;
    mWheelGestureCountdown = 0;
    mWheelGestureControl = nullptr;
    control->endWheelGesture();
}

// Expects a point already converted to GUI coordinates. A theme index of zero or more means a
// theme change is waiting, and no control may get input until it is done.
bool KT_ViewMan::isRefusedDuringSetup(vec2 point)
{
    if (isInPartialRect(point))
        return true;
    if (mPendingThemeIndex >= 0) {
        debugPrint("omg... handleMouseDown during timed setup");
        return true;
    }
    if (mAbsolutelyNoDrawing) {
        debugPrint("omg... handleMouseDown during absolutelyNoDrawing");
        return true;
    }
    return false;
}

bool KT_ViewMan::hasMidiLearnPane() const
{
    return mRoot && KT_GuiObject::findByName(mRoot, "MidiLearnPane");
}

// Converts the caller's point in place, so it must run exactly once per event. The modifiers are
// stored because drags and releases arrive without any and use those of the press.
void KT_ViewMan::takePointerEvent(vec2& point, int modifiers, int phase)
{
    mInputPhase = phase;
    mLastModifiers = modifiers;
    point = globalToLocal(point);
    mLastMouse = point;
}

// Must be called after every change to the selected bits, or the chain that the edit commands walk
// is out of date. The head is cleared first, so without a root the selection is empty.
void KT_ViewMan::rebuildEditSelection()
{
    // The controls' own walk sets the inside marks below selected controls and links the chain.
    mEditSelection = nullptr;
    KT_ViewControl** tail = &mEditSelection;
    if (mRoot)
        mRoot->setSelection(tail, nullptr, false, false);
}

// Makes the given control the whole edit selection; null clears it. The edit root view is never
// selected, so passing it also just clears.
void KT_ViewMan::selectOnly(KT_ViewControl* control)
{
    // The lambda receives itself as an argument because it can't name itself. It loops over
    // siblings and recurses only into children, so the call depth follows the nesting of the tree
    // and not the number of controls.
    auto clear = [&](auto& self, KT_ViewControl* c) -> void {
        for (; c; c = c->nextControl()) {
            if (hasSelectedBit(c) && c != control) {
                c->setEditState(c->getEditState() & ~KT_ViewControl::kEditSelected);
                c->invalidate();
            }
            self(self, c->firstChildControl());
        }
    };
    clear(clear, mRoot);
    if (control && control != mEditRootView && !hasSelectedBit(control)) {
        control->setEditState(control->getEditState() | KT_ViewControl::kEditSelected);
        control->invalidate();
    }
    rebuildEditSelection();
}

// Returns true when the press is being followed, either by the control or as a drag selection. A
// false return means the drags after it are treated as plain moves.
bool KT_ViewMan::handleMouseDown(vec2& point, int modifiers)
{
    ++mMouseDownCount;
    if (mInputBlocked)
        return false;
    // The same flag guards presses, double clicks and wheel events, so an event that arrives while
    // a control is still handling another, for instance from a nested loop, is turned away.
    if (mKeyEventBusy) {
        debugPrint("not taking handleMouseDown Event");
        return false;
    }
    const auto busy = busyScope(mKeyEventBusy);
    const auto phase = phaseScope();
    takePointerEvent(point, modifiers, 1);
    endOpenWheelGesture();
    if (isRefusedDuringSetup(point))
        return false;
    // This has to come before the new control is set below: the release of an unfinished press
    // goes to the selected control, which must still be the old one.
    endLostPress(point);
    mDragSelecting = false;
    if (mRoot) {
        mLastArrowDirection = 0;
        setSelectedControl(hitTest(point), true);
    }
    KT_ViewControl* control = mSelectedControl;
    if (!control)
        return false;
    // The edit state is read once, before the selection changes, so the later tests see the
    // control as it was when pressed.
    const int state = control->getEditState();
    KT_parameter* parameter = control->getNumPorts() > 0 ? control->getParamInfo(0) : nullptr;
    if (!(state & KT_ViewControl::kEditMode)) {
        // For an automatable parameter the host is asked first. If it takes the press, the control
        // never hears of it and nothing is tracked.
        if (parameter && (parameter->flags & KT_parameter::kAutomatable) && mViewInterface
            && mViewInterface->hostParameterRequest(parameter->ParamID, modifiers))
            return false;
    } else if (!(modifiers & KT_ViewControl::kModControl)) {
        const bool wasSelected = (state & KT_ViewControl::kEditSelected) != 0;
        // Shift toggles the pressed control and starts a sweep, without passing the press on to
        // the control.
        if (modifiers & KT_ViewControl::kModShift) {
            if (control == mEditRootView)
                return false;
            control->setEditState(state ^ KT_ViewControl::kEditSelected);
            control->invalidate();
            rebuildEditSelection();
            // Read after the toggle, so the sweep repeats what the press did: if the press
            // selected the control, dragging adds others, and if it deselected it, dragging
            // removes them.
            mDragSelectAdds = hasSelectedBit(control);
            if (mDragSelectAdds)
                control->updateInspector();
            mDragSelecting = true;
            return true;
        }
        if (wasSelected) {
            // Climbs out of controls nested in a selected one, so the press acts on the outer
            // selected control and not on a part of it.
            while (mSelectedControl->parentControl()
                && (mSelectedControl->getEditState() & KT_ViewControl::kEditInsideSelected))
                mSelectedControl = mSelectedControl->parentControl();
        } else {
            selectOnly(control);
            followInTreeView(mRoot, control);
        }
        if ((modifiers & KT_ViewControl::kModOption) && mEditSelection) {
            // The flag is raised only around the clone call. The copy then becomes the selected
            // control, so the drag that follows moves the copy and leaves the original in place.
            mCloning = (modifiers & KT_ViewControl::kModCommand) != 0;
            KT_ViewControl* copy = cloneSelection();
            mCloning = false;
            if (copy)
                mSelectedControl = copy;
        } else if (wasSelected) {
            if (mFirstClickEnabled)
                debugPrint("firstClickEnabled");
        } else if (mFirstClickEnabled) {
            // The click that selects a control starts a sweep and is not passed on; a later click
            // on the selected control reaches it.
            mDragSelecting = true;
            mDragSelectAdds = true;
            return true;
        }
    }
    // Read again because the climb or the cloning above may have replaced the selected control.
    control = mSelectedControl;
    if (control->isMutable() && !(state & KT_ViewControl::kEditMode))
        selectOnly(control);
    // The control's answer decides whether it gets the following drags and the release.
    mTracking = control->dispatchMouseDown(point, modifiers);
    if (control->getNumPorts() > 0)
        if (KT_parameter* p = control->getParamInfo(0)) {
            // The count only grows, and its remainder picks the slot, so the newest entry
            // overwrites the oldest once the ring is full.
            mRecentParameters[mRecentCount % kRecentParameters] = p;
            ++mRecentCount;
        }
    return mTracking;
}

void KT_ViewMan::handleMouseDrag(vec2& point)
{
    const auto phase = phaseScope();
    mInputPhase = 6;
    if (mDragSelecting) {
        point = globalToLocal(point);
        KT_ViewControl* hit = hitTest(point);
        // Only controls as deep in the tree as the pressed one join the sweep; crossing their
        // children or parents changes nothing.
        if (!hit || hit == mSelectedControl || !mSelectedControl || depthOf(hit) != depthOf(mSelectedControl))
            return;
        const bool selected = hasSelectedBit(hit);
        // The control is already in the state the sweep gives, so toggling it would undo the
        // sweep.
        if (mDragSelectAdds == selected)
            return;
        hit->setEditState(hit->getEditState() ^ KT_ViewControl::kEditSelected);
        hit->invalidate();
        rebuildEditSelection();
        return;
    }
    if (mTracking) {
        if (mInputBlocked)
            return;
        // A control's drag handler may run a loop that delivers more drags. The inner ones are
        // dropped, even for another view, since the flag is shared by the process.
        if (sDragInProgress) {
            debugPrint("MOUSE DRAGS TWICE");
            return;
        }
        const auto dragging = busyScope(sDragInProgress);
        point = globalToLocal(point);
        mLastMouse = point;
        if (mSelectedControl)
            mSelectedControl->dispatchMouseDrag(point, mLastModifiers);
        return;
    }
    // Nobody holds the press, so this is a hover. The point is still in window coordinates here,
    // as handleMouseMoved converts it itself.
    handleMouseMoved(point);
}

void KT_ViewMan::handleMouseUp(vec2& point)
{
    const auto phase = phaseScope();
    mInputPhase = 2;
    // A release without a tracked press has no control to go to, but it still clears the busy flag
    // so that later input is accepted.
    if (!mTracking) {
        mKeyEventBusy = false;
        debugPrint("MouseUp Without Tracking\n");
        return;
    }
    if (mInputBlocked)
        return;
    point = globalToLocal(point);
    mLastMouse = point;
    // Keys are taken again however the control's release ends: a throw from it must not leave them refused.
    const KT_STD::ScopeExit takeKeysAgain([this] { mKeyEventBusy = false; });
    endPress(point);
}

void KT_ViewMan::endPress(vec2 point)
{
    // Tracking ends before the control hears the release: the next press is not handed to a control whose
    // release failed, and a loop the release runs (a menu's, a dialog's) finds no press left to end again.
    KT_ViewControl* control = mTracking ? mSelectedControl : nullptr;
    mTracking = false;
    if (control) {
        try {
            control->dispatchMouseUp(point, mLastModifiers);
        } catch (...) {
            // An open undo group is closed even when the release throws, so that later changes
            // don't join it. The exception then goes on to the caller.
            if (hasUndoGroupOpen())
                commitUndo();
            throw;
        }
    }
    if (hasUndoGroupOpen())
        commitUndo();
}

// For presses whose release never arrived. It relies on mSelectedControl still being the pressed
// control, so call it before choosing another.
void KT_ViewMan::endLostPress(vec2 point)
{
    if (!mTracking)
        return;
    debugPrint("dragging was interrupted. sending mouse up");
    // The failure of a press that is over already stops nothing that comes after it (the next press).
    KT_STD::runCatchingExceptions("KT_ViewMan: the release of an interrupted press", [&] { endPress(point); });
}

void KT_ViewMan::endDraggedPress(vec2 point)
{
    if (!mTracking)
        return;
    // The source control's release went to the platform's drag; what it throws stops neither the drag's end
    // nor the hover found after it.
    KT_STD::runCatchingExceptions("KT_ViewMan: the release of a press a drag took", [&] { endPress(point); });
}

void KT_ViewMan::handleMouseLost()
{
    const auto phase = phaseScope();
    mInputPhase = 2;
    // No position comes with this event, so the last stored one is used, which is already in GUI
    // coordinates.
    endLostPress(mLastMouse);
}

void KT_ViewMan::handleMouseMoved(vec2 point)
{
    if (mInputBlocked)
        return;
    const auto phase = phaseScope();
    const vec2 p = globalToLocal(point);
    endOpenWheelGesture();
    if (isRefusedDuringSetup(p))
        return;
    // A plain move while a press is tracked means its release was missed. The press is ended here,
    // and hovering starts again with the next move.
    if (mTracking && mSelectedControl) {
        endLostPress(p);
        return;
    }
    KT_ViewControl* hit = hitTest(p);
    mLastHover = p;
    if (mHovered) {
        if (mHovered == hit) {
            mInputPhase = 3;
            // A control that declined the enter gets neither moves nor an exit.
            if (mHoverAccepted)
                mHovered->mouseMoved(p);
            return;
        }
        mInputPhase = 5;
        if (mHoverAccepted)
            mHovered->mouseExit();
        mHovered = nullptr;
    }
    if (hit) {
        mInputPhase = 4;
        mHoverAccepted = hit->mouseEnter(p);
        // The control is remembered even if it declined, so it isn't asked again on each move
        // across it.
        mHovered = hit;
    }
}

void KT_ViewMan::handleDoubleClick(vec2& point, int modifiers)
{
    if (mInputBlocked)
        return;
    if (mKeyEventBusy) {
        debugPrint("not taking handleDoubleClick Event");
        return;
    }
    const auto busy = busyScope(mKeyEventBusy);
    mLastModifiers = modifiers;
    point = globalToLocal(point);
    if (KT_ViewControl* hit = hitTest(point)) {
        // In edit mode a double click renames the control, except for labels and controls without
        // a type name, which get the click itself. The null test must come before the string is
        // built from the name.
        const char* type = hit->getTypeName();
        if (!(hit->getEditState() & KT_ViewControl::kEditMode) || !type || !*type || std::string(type) == "Label")
            hit->dispatchDoubleClick(point, modifiers);
        else
            renameInEditor(hit);
    }
    if (hasUndoGroupOpen())
        commitUndo();
}

void KT_ViewMan::handleMouseWheel(vec2& point, int modifiers, float delta)
{
    if (mInputBlocked || mKeyEventBusy)
        return;
    const auto busy = busyScope(mKeyEventBusy);
    const auto phase = phaseScope();
    takePointerEvent(point, modifiers, 7);
    // Fractions are cut toward zero: 1.8 becomes 1, and 0.7 becomes 0.
    const float amount = std::trunc(delta);
    if (!isInPartialRect(point)) {
        bool taken = false;
        // While a gesture is open, its control keeps the wheel as long as the pointer is inside
        // its rectangle, without a new hit test. Once the pointer is outside, the gesture ends and
        // the same event goes to the control found there.
        if (KT_ViewControl* gesture = mWheelGestureControl) {
            const KT_Rect* r = gesture->getPosition();
            if (point.x >= r->x && point.x <= r->x + r->w && point.y >= r->y && point.y <= r->y + r->h) {
                gesture->mouseWheel(amount, modifiers);
                if (gesture->isWheelGestureOpen())
                    mWheelGestureCountdown = 20;
                taken = true;
            } else {
                endOpenWheelGesture();
            }
        }
        if (!taken)
            if (KT_ViewControl* hit = hitTest(point)) {
                hit->beginWheelGesture();
                hit->mouseWheel(amount, modifiers);
                // The control is kept for the next wheel events only if its gesture is still open
                // after the first one.
                if (hit->isWheelGestureOpen())
                    setWheelGestureControl(hit);
            }
        // While a parameter gesture is pending the undo group stays open, so several wheel steps
        // can share one undo.
        if (hasUndoGroupOpen() && !parameterGesturePending)
            commitUndo();
    }
}

void KT_ViewMan::setSelectedControl(KT_ViewControl* control, bool byMouse)
{
    mSelectionByMouse = byMouse;
    KT_ViewControl* old = mSelectedControl;
    // The old control is detached before the commit, so nothing the commit runs finds it still
    // selected. The new one is set only afterwards, and only if there is a root view.
    mSelectedControl = nullptr;
    if (moveGestureOpen || parameterGesturePending)
        commitUndo();
    if (mRoot)
        mSelectedControl = control;
    if (old && old != control && control && old->hasFocusHighlight())
        old->invalidate();
    if (control) {
        if (isKeyControlEnabled() && !(control->getEditState() & KT_ViewControl::kEditMode))
            control->showFocusValue();
        control->showBoundsHint();
    }
}

void KT_ViewMan::selectControl(KT_ViewControl* control, bool select)
{
    // Null clears the whole edit selection and forgets the hover, so the next move enters its
    // control afresh.
    if (!control) {
        selectOnly(nullptr);
        mHovered = nullptr;
        mLastHover = { -1, -1 };
        mHoverAccepted = false;
        return;
    }
    if (!control->isMutable()) {
        debugPrint("Can't select immutable control");
        return;
    }
    if ((control->getEditState() & (KT_ViewControl::kEditNotMovable | KT_ViewControl::kEditNotSelectable))
        || control == mEditRootView)
        return;
    const int state = control->getEditState();
    // Only this control's bit changes and the others stay selected, unlike in selectOnly.
    control->setEditState(select ? state | KT_ViewControl::kEditSelected : state & ~KT_ViewControl::kEditSelected);
    control->invalidate();
    rebuildEditSelection();
}

KT_ViewControl* KT_ViewMan::cloneSelection()
{
    if (!mEditSelection)
        return nullptr;
    // The zero offset puts the copy exactly over its source. The chain is rebuilt afterwards to
    // take in what the cloning changed.
    KT_ViewControl* copy = mEditSelection->clone(false, nullptr, 0, 0);
    rebuildEditSelection();
    return copy;
}

void KT_ViewMan::renameInEditor(KT_ViewControl* control)
{
    // Renaming runs as if the edit menu's item had been chosen, so it shares the control's menu
    // code.
    KT_MenuItem rename { "", 0, 2, nullptr, nullptr };
    control->handleMenuItem(mLastMouse, KT_ViewControl::kEditMenuTag, 1, &rename);
}

const KT_parameter* KT_ViewMan::getRecentParameterInfo(int countBack) const
{
    // Outside the ring, or further back than the clicks so far: nothing.
    if (countBack < 1 || countBack > kRecentParameters || uint32_t(countBack) > mRecentCount)
        return nullptr;
    // With 7 clicks so far, a countBack of 1 reads the slot for index 6, where the seventh was
    // stored. Negative values are ruled out before the unsigned conversion, which would make them
    // huge.
    return mRecentParameters[(mRecentCount - uint32_t(countBack)) % kRecentParameters];
}
