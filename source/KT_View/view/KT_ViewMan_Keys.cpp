// Key input: the modal text input, the undo shortcuts, the UI editor's
// shortcut table, the current control, arrow-key navigation between controls,
// the jump to the preset selector and finally the view's key receiver.

#include "KT_ViewMan.h"
#include "KT_Console.h"

#include "KT_EditCell.h"
#include "KT_GuiObject.h"
#include "KT_Log.h"
#include "KT_ObjectHost.h"
#include "KT_RootView.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"
#include "KT_View_PresetSelectorBase.h"
#include "KT_parameter.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEscape = 27;
// Arrow codes run 28 to 31 without a gap, ordered left, right, up, down. isArrow tests them as a
// range, and navigate and editorKey use key - kKeyLeft as a table index, so the order must not
// change.
constexpr int kKeyLeft = 28;
constexpr int kKeyRight = 29;
constexpr int kKeyUp = 30;
constexpr int kKeyDown = 31;

bool isArrow(int key)
{
    return key >= kKeyLeft && key <= kKeyDown;
}

} // namespace

// Last resort for keys that nothing else took. mKeyCapture is separate from mSelectedControl;
// without one the key counts as unhandled (0).
int KT_ViewMan::sendKeyToFocus(int key, int modifiers)
{
    return mKeyCapture ? int(mKeyCapture->handleKeyEvent(key, modifiers)) : 0;
}

void KT_ViewMan::setKeyControlEnabled(bool on)
{
    setPreference("AllViews", "KeyControl", on ? "YES" : "NO", 0, 1, true);
}

int KT_ViewMan::handleKeyEvent(int key, int modifiers)
{
    // Tested before the busy flag, so modal input still gets its keys when it was opened from
    // inside a key handler.
    if (mInputBlocked) {
        debugPrint("handleKeyEventDuringModal...");
        return handleModalKey(key, modifiers) ? 1 : 0;
    }
    if (mKeyEventBusy) {
        debugPrint("not taking Key Event");
        return 0;
    }
    debugPrint("KT_ViewMan::handleKeyEvent - '%d' - %d", int(static_cast<signed char>(key)), modifiers);
    // Held until keyEvent returns: a key arriving from within a handler is turned away above with
    // 0.
    const auto busy = busyScope(mKeyEventBusy);
    const auto phase = phaseScope();
    mInputPhase = 8;
    mLastModifiers = modifiers;
    return keyEvent(key, modifiers);
}

int KT_ViewMan::keyEvent(int key, int modifiers)
{
    // Refuses every key, the undo shortcuts included, while the partial rectangle has a width.
    if (mPartialRect.w > 0)
        return 0;
    // Keeps undo, navigation and editor keys from changing controls in the middle of a mouse
    // gesture.
    if (mTracking) {
        KT_STD::consolePrintf("no key events while mousing please!\n");
        KT_STD::consoleFlush();
        return 0;
    }
    if (modifiers & KT_ViewControl::kModCommand) {
        // Both cases are accepted because Shift, which turns undo into redo, may change the
        // letter. Other Command combinations fall through to the code below.
        if (key == 'Z' || key == 'z') {
            (modifiers & KT_ViewControl::kModShift) ? redo() : undo();
            return 1;
        }
        if (key == 'u') {
            undo();
            return 1;
        }
        if (key == 'r') {
            redo();
            return 1;
        }
    }
    // In the editor, keys end here: neither arrow navigation nor mKeyCapture is reached.
    if (mPluginInfo.editorEnabled)
        return editorKey(key, modifiers);
    if (!mSelectedControl)
        return sendKeyToFocus(key, modifiers);
    // The selected control is offered arrows even with key control off. If it takes one, the
    // anchor and last direction stay as they were.
    if ((isKeyControlEnabled() || isArrow(key)) && mSelectedControl->dispatchKeyEvent(key, modifiers))
        return 1;
    if (!mKeyAnchor)
        mKeyAnchor = mSelectedControl;
    // An arrow counts as handled even if navigate finds no neighbour.
    if (isArrow(key)) {
        navigate(key, modifiers);
        return 1;
    }
    // A plain "p" only: with Command or Control held it is one of the host's shortcuts.
    if (key == 'p' && !(modifiers & (KT_ViewControl::kModCommand | KT_ViewControl::kModControl)))
        return jumpToPresetSelector();
    // Ends the run of arrows, so the next one anchors at the control selected by then.
    mLastArrowDirection = 0;
    return sendKeyToFocus(key, modifiers);
}

// Moves the selection to a neighbour in the arrow's direction. The anchor is the control where the
// run along one axis began, and it holds the row or column steady across controls of uneven size
// or position. Needs mSelectedControl and an arrow key.
void KT_ViewMan::navigate(int key, int modifiers)
{
    static constexpr int kDirections[] = { 1, 3, 2, 4 }; // left, right, up, down by key
    // Directions are 1 left, 2 up, 3 right, 4 down, so odd means horizontal. Example: up is key
    // 30, index 2, direction 2.
    const int direction = kDirections[key - kKeyLeft];
    const bool horizontal = direction == 1 || direction == 3;
    const bool lastHorizontal = mLastArrowDirection == 1 || mLastArrowDirection == 3;
    // Only a new run or a change of axis moves the anchor; Left after Right keeps it.
    if (mLastArrowDirection == 0 || horizontal != lastHorizontal)
        mKeyAnchor = mSelectedControl;
    mLastArrowDirection = direction;

    const KT_Rect c = *mSelectedControl->getPosition();
    const KT_Rect a = *mKeyAnchor->getPosition();
    KT_KeyNavigationSearch search;
    // Position along the axis comes from the current control, the band across it from the anchor.
    // With an anchor at y 10, height 20, and a current control at y 14, height 40, Right still
    // searches y 10, height 20.
    search.horizontal = { c.x, a.y, c.w, a.h };
    search.vertical = { a.x, c.y, a.w, c.h };
    search.skip = mSelectedControl;
    visitControlsForKeyNavigation(mRoot, search);
    static constexpr int kSlots[] = { 0, KT_KeyNavigationSearch::kLeft, KT_KeyNavigationSearch::kUp,
        KT_KeyNavigationSearch::kRight, KT_KeyNavigationSearch::kDown };
    // The walk serves four directions at once; only this one's slot is read.
    KT_ViewControl* best = search.best[kSlots[direction]];
    KT_ViewControl* hit = nullptr;
    if (best) {
        const KT_Rect& r = *best->getPosition();
        // Whatever hitTest finds at the candidate's centre gets selected, which need not be the
        // candidate. A rectangle at 40, 10 sized 20 by 30 is probed at 50, 25.
        hit = hitTest({ r.x + r.w / 2, r.y + r.h / 2 });
    }
    if (!hit) {
        sendKeyToFocus(key, modifiers);
        return;
    }
    // Sends the first port's parameter its own current value again before the selection moves.
    // Skipped without a port, parameter, interface or value.
    if (hit->getNumPorts() > 0)
        if (KT_parameter* p = hit->getParamInfo(0); p && mViewInterface)
            if (const void* value = mViewInterface->getParameterValue(p->ParamID))
                mViewInterface->view_setParameter(p->ParamID, value);
    setSelectedControl(hit, false);
    hit->invalidate();
}

int KT_ViewMan::jumpToPresetSelector()
{
    if (!mObjectHost)
        return 0;
    for (int i = 0; i < mObjectHost->getCount(); ++i) {
        const KT_ObjectHost::Entry& entry = mObjectHost->getEntries()[i];
        if (entry.object == this || !(entry.flags & KT_GuiObject::kFlagGuiObject))
            continue;
        auto* selector = dynamic_cast<KT_View_PresetSelectorBase*>(entry.object);
        if (!selector)
            continue;
        const char* module = selector->getModuleName();
        debugPrint("KT_View_PresetSelector %s has Module %s", selector->getName(), module);
        if (std::strcmp(module, "Presets") == 0) {
            // Nothing touches the registry past this point: selecting may register objects.
            setSelectedControl(nullptr, false);
            selector->reveal();
            setSelectedControl(selector, false);
            return 1;
        }
    }
    return 0;
}

// Depth first: siblings by loop, children by recursion, each parent offered before its children. A
// null first ends a branch.
void KT_ViewMan::visitControlsForKeyNavigation(KT_ViewControl* first, KT_KeyNavigationSearch& search)
{
    for (KT_ViewControl* c = first; c; c = c->nextControl()) {
        offerKeyNavigationCandidate(search, c);
        visitControlsForKeyNavigation(c->firstChildControl(), search);
    }
}

KT_ViewControl* KT_ViewMan::findPane(const char* name)
{
    return mRoot ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(mRoot, name)) : nullptr;
}

// Returns whether the pane is now visible, not whether the call worked: hiding it and a null pane
// both give false.
bool KT_ViewMan::togglePane(KT_ViewControl* pane, bool raise)
{
    if (!pane)
        return false;
    if (pane->isVisible(false)) {
        pane->invalidate();
        pane->setVisible(false, -1, false);
        return false;
    }
    pane->makeLast();
    pane->setVisible(true, -1, false);
    if (raise)
        pane->setZOrder(100);
    pane->invalidate();
    return true;
}

int KT_ViewMan::editorKey(int key, int modifiers)
{
    int result = 0;
    auto toggle = [&](const char* name, const char* opening, const char* missingOut, const char* missingLog) {
        if (opening)
            debugPrint("%s", opening);
        KT_ViewControl* pane = findPane(name);
        if (!pane) {
            if (missingOut) {
                KT_STD::consolePrintf("%s\n", missingOut);
                KT_STD::consoleFlush();
            }
            if (missingLog)
                debugPrint("%s", missingLog);
            return 0;
        }
        togglePane(pane, true);
        return 1;
    };
    // The inspector is raised before it is toggled; other panes are raised when shown.
    auto shown = [&](const char* name, bool inspector) -> int {
        // Gives -1 for a missing pane, so callers can tell that from a toggle, which gives 1
        // whether it shows or hides.
        KT_ViewControl* pane = findPane(name);
        if (!pane)
            return -1;
        if (inspector && pane->getZOrder() <= 99)
            pane->setZOrder(100);
        const bool nowShown = togglePane(pane, !inspector);
        if (nowShown && mEditRootView)
            mEditRootView->receiveMessage(this, 75, 0, &mUiOpenCount);
        return 1;
    };
    switch (key) {
    case kKeyBackspace:
        if (mEditSelection) {
            // Closes the pending arrow move first, so that move and deletion are separate undo
            // steps.
            if (moveGestureOpen)
                commitUndo();
            mEditSelection->deleteWithUndo();
            selectOnly(nullptr);
            result = 1;
        }
        break;
    case kKeyTab:
        if (mEditSelection && !hasMultipleEditSelection()) {
            KT_ViewControl* from = mEditSelection;
            KT_ViewControl* parent = from->parentControl();
            KT_ViewControl* c = from;
            for (;;) {
                // Steps to the next sibling, wrapping to the parent's first child, and passes over
                // hidden ones. With A, B hidden and C, Tab goes from A to C, then back to A.
                // Arriving at the start again changes nothing.
                c = c->nextControl() ? c->nextControl() : parent ? parent->firstChildControl() : nullptr;
                if (!c || c == from || c->isVisible(true))
                    break;
            }
            if (c && c != from) {
                selectControl(from, false);
                selectControl(c, true);
                result = 1;
            }
        }
        break;
    case kKeyEscape:
        setEditMode(!isEditMode());
        result = 1;
        break;
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown:
        if (mEditSelection) {
            // Only the first arrow of a gesture records undo: three presses of Right move x by 3
            // under one "move" entry.
            if (!moveGestureOpen)
                mEditSelection->addEditUndo("move", 1, false, false);
            static constexpr float kSteps[][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
            mEditSelection->moveBy(false, true, kSteps[key - kKeyLeft][0], kSteps[key - kKeyLeft][1]);
            moveGestureOpen = true;
            result = 1;
        }
        break;
    case 'C':
        result = toggle("*i*Colours", "opening Colours Panel!", "no ColoursPane detected!", nullptr);
        break;
    case 'c':
        result = toggle("*i*GradientLab", "opening ColourLab!", "no colourlab detected!", nullptr);
        break;
    case 'd':
        if (KT_ViewControl* pane = findPane("editInfoPane")) {
            togglePane(pane, false);
            result = 1;
        }
        break;
    case 'f':
        mFirstClickEnabled = !mFirstClickEnabled;
        // Returns directly, bypassing the undo commit and repaint after the switch.
        return 1;
    case 'g':
        if (mEditRootView) {
            mEditRootView->receiveMessage(this, 65, 0, nullptr);
            result = 1;
        }
        break;
    case 'h':
        mPropagation = !mPropagation;
        result = 1;
        break;
    case 'i':
        result = shown("*i*Inspector", true) > 0 ? 1 : 0;
        break;
    case 'k':
        result = toggle("editCursorViewPane", "opening Cursors View!", nullptr, "no editCursorViewPane detected!\n");
        break;
    case 'p':
        result = toggle("*i*GraphicsLab", "opening Pictures!", "no GraphicsLab detected!", nullptr);
        break;
    case 's':
        result = toggle("editShapeLabPane", nullptr, nullptr, nullptr);
        break;
    case 't':
        result = toggle("*i*TreeViewPane", "opening Tree View!", nullptr, "no TreeViewPane detected!\n");
        break;
    case 'x':
        // Gives the cell the address of mCloningMode and its range before the pane is toggled; a
        // missing cell is skipped.
        if (auto* cell = dynamic_cast<iEditIntCell*>(findPane("*i*CloneMode")))
            cell->bindInt(mEditRootView, nullptr, &mCloningMode, cloningModeNames, 0, kNumCloningModes - 1);
        if (shown("*i*XFormTools", false) < 0)
            debugPrint("no XForms tool available");
        else
            result = 1;
        break;
    default:
        result = mSelectedControl ? int(mSelectedControl->handleKeyEvent(key, modifiers)) : 0;
        break;
    }
    // Closes a group the key left open, except during an arrow move, which must stay open for
    // further arrows to join.
    if (hasUndoGroupOpen() && !moveGestureOpen)
        commitUndo();
    if (mDirtyStarted)
        paint(nullptr);
    return result;
}
