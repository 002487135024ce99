/*
 * Turns mouse, wheel and key events into edits of a control's parameters or, in edit mode, into
 * moves and resizes of the control itself. A press runs from dispatchMouseDown through the drags
 * to dispatchMouseUp, with host gestures and undo steps opened at its start and closed by
 * endPress; wheel movement has its own begin and end pair. Keys pass through handleKeyEvent to one
 * of three handlers picked by the parameter's kind, and the values they produce reach the
 * parameter through applyKeyValue. Typed text lives in file statics that all controls share, so a
 * mouse press on one control also ends an entry begun in another.
 */
#include "KT_ViewControl.h"

#include "KT_Clipboard.h"
#include "KT_DisplayRecord.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_MenuTable.h"
#include "KT_ModuleInfo.h"
#include "KT_NumberText.h"
#include "KT_Printf.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Typing shared by all controls: at most 10 characters of a number or a value name.
char sTyped[16] = {};
// True while the next key may continue the text in sTyped. When it is false the old text is stale,
// and handleKeyEvent or acceptsKeyFocus empties the buffer before anything reads it.
bool sTypingActive = false;

constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 3;
constexpr int kKeyReturn = 13;
// Parameters with this flag get no value undo step from the press, wheel or key paths here.
constexpr uint32_t kNoUndo = 0x20000000u;
// A press on a parameter with this flag records the state of the control as one step, in place of
// a step for the single value.
constexpr uint32_t kStateUndo = 0x40000000u;

// Used for the wheel. Unlike addParameterUndo it does not look at kStateUndo, so such a parameter
// still gets a value step here.
bool takesValueUndo(const KT_parameter* p)
{
    return p && !(p->flags & kNoUndo) && p->kind() <= 5 && p->kind() != KT_parameter::kKindMeter;
}

size_t typedLength()
{
    return std::strlen(sTyped);
}

// Further characters are dropped silently at ten. A minus sign put in front later makes eleven,
// which still leaves room for the terminator in the 16 bytes.
void appendTyped(char c)
{
    const size_t n = typedLength();
    if (n < 10) {
        sTyped[n] = c;
        sTyped[n + 1] = 0;
    }
}

// The session stays in a local because the clipboard reference obtained from it is used until the
// item has been added.
void copyToClipboard(KT_ViewMan* viewMan, const std::string& text)
{
    if (!viewMan)
        return;
    auto session = viewMan->createCopySession();
    KT_Clipboard::Item item;
    item.addString(text, KT_Clipboard::kText);
    KT::Copy::getClipboard(session).addItem(item);
}

// A missing view manager and a clipboard without text both give an empty string, so callers need
// just one path for "nothing to paste".
std::string clipboardText(KT_ViewMan* viewMan)
{
    if (!viewMan)
        return {};
    auto session = viewMan->createPasteSession();
    return KT::Paste::getClipboard(session).getString(KT_Clipboard::kText).value_or(std::string());
}

// The modifiers must equal Command exactly; with Shift or Option held as well, the key is not
// taken as a copy. Both letter cases count.
bool isCopy(int code, int modifiers)
{
    return modifiers == KT_ViewControl::kModCommand && (code == 'C' || code == 'c');
}

bool isPaste(int code, int modifiers)
{
    return modifiers == KT_ViewControl::kModCommand && (code == 'V' || code == 'v');
}

} // namespace

// Drops just the flag. The characters stay in sTyped until the next key or focus query finds the
// flag off and empties them.
void KT_ViewControl::resetTyping()
{
    sTypingActive = false;
}

// Returns the resize handle under p, or -1 for the interior and for border stretches between
// handles. Handles count clockwise from the top left: 0, 2, 4 and 6 are corners, 1, 3, 5 and 7 the
// middles of the top, right, bottom and left sides. In a 100 by 50 box at 0/0, the point 50/48
// lies in the middle zone 47 to 54 and the bottom zone 43 to 50, which gives handle 5.
int KT_ViewControl::handleAt(const KT_Rect& b, vec2 p)
{
    // Handles are 7 units wide, or 5 once either side is 14 or less; c is the distance from the
    // middle of a side back to the start of its handle.
    const float s = (b.w > 14 && b.h > 14) ? 7.0f : 5.0f;
    const float c = s == 7.0f ? 3.0f : 2.0f;
    if (p.x >= b.x + s && p.x <= b.x + b.w - s && p.y >= b.y + s && p.y <= b.y + b.h - s)
        return -1;
    auto in = [](float v, float from, float to) { return v >= from && v <= to; };
    const bool left = in(p.x, b.x, b.x + s);
    const bool right = in(p.x, b.x + b.w - s, b.x + b.w);
    const bool top = in(p.y, b.y, b.y + s);
    const bool bottom = in(p.y, b.y + b.h - s, b.y + b.h);
    const bool midX = in(p.x, b.x + b.w / 2 - c, b.x + b.w / 2 - c + s);
    const bool midY = in(p.y, b.y + b.h / 2 - c, b.y + b.h / 2 - c + s);
    // Tested in this order: bottom centre, right middle, left middle, top centre, then the corners.
    const struct {
        int handle;
        bool hit;
    } order[] = { { 5, midX && bottom }, { 3, right && midY }, { 7, left && midY }, { 1, midX && top },
        { 0, left && top }, { 2, right && top }, { 6, left && bottom }, { 4, right && bottom } };
    // The first hit wins, which matters on small controls where zones overlap. In a 10 by 10 box
    // at 0/0, the point 4/9 is in the bottom left corner (0 to 5) and in the bottom middle (3 to
    // 8), and the middle handle 5 is returned.
    for (const auto& o : order)
        if (o.hit)
            return o.handle;
    return -1;
}

// Each side has one bit: 2 left, 4 top, 8 right, 16 bottom. A corner combines two, so handle 4,
// right and bottom, gives 8 | 16 = 24, and editDrag can treat the sides independently. A handle
// outside 0 to 7 gives no bits.
int KT_ViewControl::handleDragBits(int handle)
{
    static constexpr int kBits[8] = { 6, 4, 12, 8, 24, 16, 18, 2 };
    return handle >= 0 && handle < 8 ? kBits[handle] : 0;
}

// The result says whether the port's parameter qualifies for a value step. It is true even without
// a view, when there is nowhere to record one.
bool KT_ViewControl::addParameterUndo(int port)
{
    KT_ViewControlPort* record = getPort(port);
    KT_parameter* p = record ? record->parameter : nullptr;
    if (!p || (p->flags & (kNoUndo | kStateUndo)) || p->kind() == KT_parameter::kKindMeter || p->kind() > 5)
        return false;
    if (mView)
        mView->addUndo(new KT_ViewControl_ParameterUndoPort(mView, "Change Parameter", port, this));
    return true;
}

// Begins or ends host gestures for the ports that have a parameter. The begin and end calls have
// to cover the same set of ports, so automatableOnly must match how the gestures were opened.
void KT_ViewControl::setGestures(bool begin, bool automatableOnly)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    for (int i = 0; vi && i < mNumPorts; ++i) {
        const KT_parameter* p = mPorts[i].parameter;
        if (p && (!automatableOnly || (p->flags & KT_parameter::kAutomatable)))
            vi->setParameterGesture(p->ParamID, begin);
    }
}

bool KT_ViewControl::dispatchMouseDown(vec2 point, int modifiers)
{
    // A press whose end never came (its release went to a platform drag, a host's loop) ends before this one
    // begins: its host gestures are ended, not forgotten, and its undo step does not take this press's edits.
    endPress();
    resetTyping();
    mMouseDownPoint = point;
    mLastModifiers = modifiers;
    if (isEditModeOn()) {
        // Clears the low 16 bits, where the resize bits of an earlier drag live, before this press
        // sets its own. The mode flags tested below have to lie above them to survive this.
        mEditState &= ~0xffff;
        if (modifiers & kModControl)
            return false; // the UI editor's menu belongs to the editor's own issue
        if (mEditState & kEditClickThrough) {
            debugPrint(KT_LogLevel::warning, "Achtung! KT_EditMode_ClickThru should not be sued by any Control. See comments in "
                       "KT_ViewTools!");
            mouseDown(point, modifiers);
        }
        showBoundsHint();
        // Leaves before an undo step is recorded. It also rules out resizing, since the handle
        // test comes later.
        if (mEditState & kEditNotMovable)
            return false;
        // editDrag works from these bounds plus the whole distance since the press, so rounding
        // and snapping do not add up from one drag event to the next.
        mDragStartBounds = mBounds;
        // Without a selection the control records its own move or resize, as the drag moves it alone.
        KT_ViewControl* recorder = mView && mView->getEditSelection() ? mView->getEditSelection() : this;
        const int handle = handleAt(mBounds, point);
        // When one of these conditions fails the press falls through to a move, so grabbing a
        // handle of a control that may not be resized drags it instead.
        if (!(mEditState & kEditNotResizable) && mView && mView->isResizeAllowed() && handle >= 0) {
            recorder->addEditUndo("resize", 0, false, false);
            mEditState |= handleDragBits(handle);
            return true;
        }
        recorder->addEditUndo("move", 1, false, false);
        mEditState |= kEditDragMove;
        return true;
    }

    // From here the press is open: however it goes on (refused, the control's mouseDown throwing, its release,
    // a release lost), it ends through endPress, which ends just the host gestures begun here.
    mMouseIsDown = true;
    mPressGestures.clear();
    try {
        KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
        for (int i = 0; i < mNumPorts; ++i) {
            KT_parameter* p = mPorts[i].parameter;
            if (!p)
                continue;
            if (vi && (p->flags & KT_parameter::kAutomatable)) {
                // Noted before the host is called: if that call throws, endPress in the catch
                // block still ends this gesture.
                mPressGestures.push_back(p->ParamID);
                vi->setParameterGesture(p->ParamID, true);
            }
            // Such a parameter ends the loop. Ports after it get neither a gesture nor an undo
            // step, while those before it keep what they were given.
            if (p->flags & kStateUndo) {
                if (mView)
                    mView->addUndo(new KT_ViewControl_StateUndo(mView, "preset", this));
                break;
            }
            addParameterUndo(i);
        }
        // A disabled control still claims the press and leaves it open; dispatchMouseUp skips its
        // mouseUp too but reaches endPress.
        if (!mEnabled)
            return true;
        if (!mouseDown(point, modifiers)) {
            endPress();
            return false;
        }
    } catch (...) {
        endPress();
        throw;
    }
    return true;
}

// Does nothing unless a press is open, so the several paths that may end one can all call it
// without ending a gesture twice.
void KT_ViewControl::endPress()
{
    if (!mMouseIsDown)
        return;
    mMouseIsDown = false;
    std::vector<int> begun;
    // The list is emptied before the host is called, so a nested call that starts or ends a press
    // cannot disturb the loop or repeat these ids.
    begun.swap(mPressGestures);
    if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr)
        for (const int id : begun)
            vi->setParameterGesture(id, false);
    if (mView)
        mView->commitUndo();
}

// Each step is the difference between where the dragged edge should be and where mBounds has it
// now. With a start x of 10 and a drag of 7, the target is 17; if the grid turns that into 20, the
// control moves by 10. At the next event, 18 snaps to 20 again and the move is 0.
void KT_ViewControl::editDrag(vec2 point)
{
    const vec2 d = point - mMouseDownPoint;
    // With a selection the first selected control carries out the change for all of it, but the
    // distances are still measured on this control, the one under the mouse.
    KT_ViewControl* first = mView ? mView->getEditSelection() : nullptr;
    KT_ViewControl* target = first ? first : this;
    const bool withSelected = first != nullptr;
    auto snap = [&](vec2 p) {
        vec2 offset;
        if (mView)
            mView->snapToGrid(p, offset);
        return p + offset;
    };
    const vec2 origin { mDragStartBounds.x + d.x, mDragStartBounds.y + d.y };
    // Moves and left or top drags snap the top left point, right and bottom drags this one, so the
    // edge being pulled is the one that meets the grid.
    const vec2 corner { mDragStartBounds.x + mDragStartBounds.w + d.x, mDragStartBounds.y + mDragStartBounds.h + d.y };
    if (mEditState & kEditDragMove) {
        const vec2 p = snap(origin);
        target->moveBy(false, withSelected, p.x - mBounds.x, p.y - mBounds.y);
    }
    if (mEditState & kEditDragLeft) {
        const vec2 p = snap(origin);
        // changeBounds takes amounts that count outward, hence the minus sign for left and top:
        // pulling the left edge from 10 to 4 gives -(4 - 10) = 6 units of growth.
        target->changeBounds(withSelected, -(p.x - mBounds.x), 0, 0, 0);
    }
    if (mEditState & kEditDragTop) {
        const vec2 p = snap(origin);
        target->changeBounds(withSelected, 0, -(p.y - mBounds.y), 0, 0);
    }
    if (mEditState & kEditDragRight) {
        const vec2 p = snap(corner);
        target->changeBounds(withSelected, 0, 0, p.x - (mBounds.x + mBounds.w), 0);
    }
    if (mEditState & kEditDragBottom) {
        const vec2 p = snap(corner);
        target->changeBounds(withSelected, 0, 0, 0, p.y - (mBounds.y + mBounds.h));
    }
    // Comes last so that the hint shows the bounds after this event's changes.
    commitBoundsHint(true);
}

void KT_ViewControl::dispatchMouseDrag(vec2 point, int modifiers)
{
    // Edit mode is tested before mEnabled, so a disabled control can still be moved and resized.
    if (isEditModeOn()) {
        editDrag(point);
        return;
    }
    if (mEnabled)
        mouseDrag(point, modifiers);
}

void KT_ViewControl::dispatchMouseUp(vec2 point, int modifiers)
{
    // An edit press returns from dispatchMouseDown before mMouseIsDown is set, so its release has
    // drag bits to clear but no open press to end.
    if (isEditModeOn()) {
        mEditState &= ~kEditDragBits;
        return;
    }
    // The press ends however the control's own mouse-up ends: a throw from it leaves no host gesture open, no
    // button held down and no undo step unfinished.
    if (mEnabled) {
        try {
            mouseUp(point, modifiers);
        } catch (...) {
            endPress();
            throw;
        }
    }
    endPress();
}

void KT_ViewControl::dispatchDoubleClick(vec2 point, int modifiers)
{
    mInDoubleClick = true;
    if (mEnabled)
        doubleClick(point, modifiers);
    mInDoubleClick = false;
}

bool KT_ViewControl::dispatchKeyEvent(int code, int modifiers)
{
    return mEnabled ? handleKeyEvent(code, modifiers) : false;
}

// The base version passes the wheel up to the parent; a control without a parent drops it.
void KT_ViewControl::mouseWheel(float amount, int modifiers)
{
    if (KT_ViewControl* p = parentControl())
        p->mouseWheel(amount, modifiers);
}

void KT_ViewControl::beginWheelGesture()
{
    mWheelGestureOpen = true;
    // During a press the gestures and undo steps of that press are already open, so no second set
    // is begun.
    if (mMouseIsDown || !mWheelEnabled)
        return;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    for (int i = 0; vi && i < mNumPorts; ++i) {
        KT_parameter* p = mPorts[i].parameter;
        if (!p)
            continue;
        // Covers automatable and other parameters alike, which is why endWheelGesture passes false
        // for automatableOnly. mView needs no test in this loop, since vi is non-null just when
        // there is a view.
        vi->setParameterGesture(p->ParamID, true);
        if (takesValueUndo(p))
            mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Wheel Parameter", p, this));
    }
}

void KT_ViewControl::endWheelGesture()
{
    if (mWheelGestureOpen && mWheelEnabled) {
        setGestures(false, false);
        if (mView)
            mView->commitUndo();
    }
    mWheelGestureOpen = false;
}

// Besides answering, this empties stale typed text, so focus arriving at a control starts a new
// entry. Port 0 alone decides the answer, and a parameter whose min equals its max is refused
// because no key could change it.
bool KT_ViewControl::acceptsKeyFocus()
{
    if (mView && !mView->isKeyControlEnabled())
        return false;
    if (!sTypingActive)
        sTyped[0] = 0;
    if (mIsContainer || !mNumPorts)
        return false;
    const KT_parameter* p = mPorts[0].parameter;
    if (!p)
        return false;
    const int kind = p->kind();
    return (kind == 0 || kind == 1 || kind == 5) && !(p->flags & KT_parameter::kNoKeyboardOrLearnMenu)
        && p->min != p->max;
}

void KT_ViewControl::showFocusValue()
{
    const KT_parameter* p = mNumPorts ? mPorts[0].parameter : nullptr;
    if (!p || (p->flags & KT_parameter::kNoKeyboardOrLearnMenu))
        return;
    const int kind = p->kind();
    if (kind == 0 || kind == 1 || kind == 5)
        if (const void* value = getPortValue(0))
            showValueHint(0, value);
}

void KT_ViewControl::showBoundsHint()
{
    if (isEditModeOn())
        commitBoundsHint(false);
}

// Bounds of 10, 20, 100 and 50 read "x/y 10/20 w/h 100x50". Display record 1 holds this hint; the
// key handlers show typed text in record 0.
void KT_ViewControl::commitBoundsHint(bool state)
{
    KT_DisplayRecord* hint = mView ? mView->getDisplayRecord(1) : nullptr;
    if (!hint)
        return;
    std::string text = "x/y ";
    text.append(KT_STD::DecimalText(mBounds.x, 0).view()).append("/").append(KT_STD::DecimalText(mBounds.y, 0).view());
    text.append(" w/h ").append(KT_STD::DecimalText(mBounds.w, 0).view()).append("x");
    text.append(KT_STD::DecimalText(mBounds.h, 0).view());
    hint->source = this;
    hint->setName("Bounds");
    hint->setValue(text.c_str());
    mView->commitDisplayRecord(1, state);
}

// The first key edit adds an undo step and sets moveGestureOpen; while that flag stays set, later
// edits join the same step, so repeated + presses undo together. The value is passed on as given,
// so a range limit is up to the caller.
void KT_ViewControl::applyKeyValue(KT_parameter* p, float value)
{
    if (mView && !mView->moveGestureOpen && p && !(p->flags & (kNoUndo | kStateUndo)) && p->kind() <= 5
        && p->kind() != KT_parameter::kKindMeter) {
        mView->addUndo(new KT_ViewControl_ParameterUndoPort(mView, "Change Parameter", mKeyFocusPort, this));
        mView->moveGestureOpen = true;
    }
    ParameterValueSet(mKeyFocusPort, &value);
}

// Returns whether the key was used. Copy, paste, typing and stepping depend on the parameter:
// references take a "module:name" text, integers with value names take a name, other integers and
// continuous values take a number.
bool KT_ViewControl::handleKeyEvent(int code, int modifiers)
{
    if (!sTypingActive)
        sTyped[0] = 0;
    // Switched off in advance: a handler that wants the typed text kept for the next key has to
    // switch it on again, and every other outcome ends the entry.
    sTypingActive = false;
    debugPrint("inCharCode %d (%X)", code, code);
    if (code == ' ' || !mNumPorts)
        return false;
    // getPort checks the index before mPorts is read with it.
    KT_parameter* p = getPort(mKeyFocusPort) ? mPorts[mKeyFocusPort].parameter : nullptr;
    if (!p)
        return false;
    const int kind = p->kind();
    if (kind == KT_parameter::kKindReference)
        return (p->flags & KT_parameter::kNoKeyboardOrLearnMenu) ? false : handleReferenceKey(code, modifiers, p);
    if (kind >= 2 || (p->flags & KT_parameter::kNoKeyboardOrLearnMenu))
        return false;
    if (kind == KT_parameter::kKindInteger)
        if (KT_MenuTable* names = getValueNames(mKeyFocusPort))
            return handleNamedValueKey(code, modifiers, p, names);
    return handleNumberKey(code, modifiers, p);
}

bool KT_ViewControl::handleReferenceKey(int code, int modifiers, KT_parameter* p)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return false;
    if (isCopy(code, modifiers)) {
        const void* value = getPortValue(mKeyFocusPort);
        // The parameter's value is the id of another parameter held as a float, hence the
        // rounding. A missing value or an id below 1 means that nothing is referenced.
        const int referenced = value ? static_cast<int>(std::lround(*static_cast<const float*>(value))) : 0;
        if (referenced < 1) {
            copyToClipboard(mView, "none");
            return true;
        }
        const KT_parameter* target = vi->getParamInfo(referenced, false);
        if (!target) {
            debugPrint(KT_LogLevel::warning, "Ouch! Param == nullptr");
            return false;
        }
        const KT_ModuleInfo* module = vi->getModuleInfo(target->moduleIndex);
        if (!module) {
            debugPrint(KT_LogLevel::warning, "Ouch! ModuleInfo == nullptr");
            return false;
        }
        char text[80];
        std::snprintf(text, sizeof text, "%s:%s", module->shortNames, target->shortName);
        copyToClipboard(mView, text);
        return true;
    }
    if (isPaste(code, modifiers)) {
        const std::string text = clipboardText(mView).substr(0, 30);
        // The search starts at index 1 so that the module part has at least one character.
        // "Osc1:Tune" has its colon at 4 and splits into "Osc1" and "Tune".
        const size_t colon = text.size() > 1 ? text.find(':', 1) : std::string::npos;
        if (colon == std::string::npos)
            return false;
        const std::string module = text.substr(0, colon);
        const std::string name = text.substr(colon + 1);
        const KT_parameter* found = vi->findParameter(module.c_str(), name.c_str());
        if (!found)
            return false;
        applyKeyValue(p, static_cast<float>(found->ParamID));
        return true;
    }
    if (code == kKeyBackspace) {
        // Any value below 1 counts as no reference, so this clears it.
        applyKeyValue(p, -1);
        return true;
    }
    return false;
}

// Finds a value by the first letters of its name. Letters change just the preview in the display
// record; the parameter is set on Enter or Return, by a paste, or by a + or - step.
bool KT_ViewControl::handleNamedValueKey(int code, int modifiers, KT_parameter* p, KT_MenuTable* names)
{
    const void* value = getPortValue(mKeyFocusPort);
    const float current = value ? *static_cast<const float*>(value) : 0.0f;
    if (isCopy(code, modifiers)) {
        if (const KT_MenuTable::Entry* entry = value ? names->findEntry(static_cast<int>(std::lround(current))) : nullptr) {
            copyToClipboard(mView, entry->label);
            return true;
        }
        debugPrint(KT_LogLevel::warning, "can't get value for this control");
    }
    if (isPaste(code, modifiers)) {
        const KT_MenuTable::Entry* entry = names->findEntryByTypeAhead(clipboardText(mView));
        if (entry)
            applyKeyValue(p, static_cast<float>(entry->id));
        return entry != nullptr;
    }
    if (code == kKeyEnter || code == kKeyReturn) {
        if (!typedLength())
            return false;
        const KT_MenuTable::Entry* entry = names->findEntryByTypeAhead(sTyped);
        sTypingActive = false;
        if (entry)
            applyKeyValue(p, std::clamp(static_cast<float>(entry->id), p->min, p->max));
        // With text typed, Enter counts as used even if no name matches; the value then stays as
        // it was.
        return true;
    }
    if (code < 33 || code > 127)
        return false;
    debugPrint("oh the char! - %d -> '%s'", static_cast<int>(typedLength()), sTyped);
    // Plus and minus step the value just while nothing is typed. From 5 with a maximum of 8,
    // Option and + gives min(5 + 10, 8) = 8.
    if (!typedLength() && (code == '+' || code == '-')) {
        if (!value) {
            debugPrint("value is NULL");
            return true;
        }
        const float step = (modifiers & kModOption) ? 10.0f : 1.0f;
        applyKeyValue(p, code == '+' ? std::min(current + step, p->max) : std::max(current - step, p->min));
        return true;
    }
    // Within an entry these two are not added; the text so far is looked up again.
    if (code != '+' && code != '-')
        appendTyped(static_cast<char>(code));
    sTypingActive = true;
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    const KT_MenuTable::Entry* entry = names->findEntryByTypeAhead(sTyped);
    // When the new letter spoils a match, it starts a new entry: if "sa" is found but "saq" is
    // not, the buffer is emptied and "q" handled again as a first letter. The repeat has at most
    // one character, so it cannot restart again.
    if (!entry && typedLength() > 1) {
        sTyped[0] = 0;
        sTypingActive = false;
        return handleKeyEvent(code, modifiers);
    }
    if (record) {
        record->source = nullptr;
        record->setName("Value");
        record->setValue(entry ? entry->label.c_str() : "?!?");
    }
    // An unmatched first letter is shown as "?!?" and then forgotten, so the next key begins with
    // an empty buffer.
    if (!entry)
        sTypingActive = false;
    if (mView)
        mView->commitDisplayRecord(0, true);
    invalidate();
    return true;
}

bool KT_ViewControl::handleNumberKey(int code, int modifiers, KT_parameter* p)
{
    const int kind = p->kind();
    const void* value = getPortValue(mKeyFocusPort);
    const float current = value ? *static_cast<const float*>(value) : 0.0f;
    // Keeps the entry open for the next key and shows it. The parameter is not changed until Enter
    // or Return.
    auto showTyped = [&]() {
        sTypingActive = true;
        debugPrint("%s", sTyped);
        if (KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr) {
            record->source = nullptr;
            record->setName("Number");
            record->setValue(sTyped);
            mView->commitDisplayRecord(0, true);
        }
        invalidate();
        return true;
    };
    if (isCopy(code, modifiers)) {
        if (value) {
            char text[64];
            std::snprintf(text, sizeof text, "%s", KT_STD::DecimalText(current, 6).c_str());
            copyToClipboard(mView, text);
            return true;
        }
        debugPrint(KT_LogLevel::warning, "can't get value for this control");
    }
    if (isPaste(code, modifiers)) {
        float pasted = 0;
        const std::string text = clipboardText(mView);
        // Text that holds no number leaves the parameter alone, yet the key still counts as used.
        if (SScanf(text.c_str(), "%f", &pasted) == 1)
            applyKeyValue(p, pasted);
        return true;
    }
    // Commits the typed number, limited to the range: 250 on a parameter from 0 to 127 sets 127.
    // Integers are read through an int, so no fraction gets into them.
    if ((code == kKeyEnter || code == kKeyReturn) && typedLength()) {
        float typed = 0;
        if (kind == KT_parameter::kKindInteger) {
            int whole = 0;
            SScanf(sTyped, "%d", &whole);
            typed = static_cast<float>(whole);
        } else {
            SScanf(sTyped, "%f", &typed);
        }
        sTyped[0] = 0;
        applyKeyValue(p, std::clamp(typed, p->min, p->max));
        return true;
    }
    // Enter arrives here just when nothing is typed, and then resets to the default as Backspace
    // does. Backspace drops a half-typed number as well, since the entry is not kept open.
    if (code == kKeyBackspace || code == kKeyEnter || code == kKeyReturn) {
        applyKeyValue(p, p->defaultValue);
        return true;
    }
    // Shift wins over Option, but just for continuous parameters; an integer ignores Shift and
    // steps by 10 or 1.
    const float step = (kind == KT_parameter::kKindContinuous && (modifiers & kModShift)) ? 0.01f
        : (modifiers & kModOption)                                                       ? 10.0f
                                                                                         : 1.0f;
    if (code == '+') {
        // Plus takes the sign off a typed negative number, so "-12" becomes "12". In all other
        // cases it steps the value and the entry ends.
        if (typedLength() >= 2 && sTyped[0] == '-') {
            std::memmove(sTyped, sTyped + 1, sizeof sTyped - 1);
            sTyped[sizeof sTyped - 1] = 0;
            return showTyped();
        }
        if (!value) {
            debugPrint("value is NULL");
            return true;
        }
        applyKeyValue(p, std::min(current + step, p->max));
        return true;
    }
    if (code == '-') {
        // Minus after digits flips the sign, "12" to "-12" and back, so a negative number is typed
        // digits first. With an empty buffer the key steps down.
        if (typedLength()) {
            if (sTyped[0] == '-') {
                std::memmove(sTyped, sTyped + 1, sizeof sTyped - 1);
            } else {
                // The regions overlap, so this has to be memmove. Moving one byte less than the
                // buffer keeps the shifted text inside it, and the last byte is made the
                // terminator below.
                std::memmove(sTyped + 1, sTyped, sizeof sTyped - 1);
                sTyped[0] = '-';
            }
            sTyped[sizeof sTyped - 1] = 0;
            return showTyped();
        }
        if (!value) {
            debugPrint("value is NULL");
            return true;
        }
        applyKeyValue(p, std::max(current - step, p->min));
        return true;
    }
    if (code == ',' || code == '.' || (code >= '0' && code <= '9')) {
        // Comma and point both enter a decimal point. Once the text is full the key is still used
        // and the text shown again, but nothing is added.
        if (typedLength() <= 9)
            appendTyped(code == ',' ? '.' : static_cast<char>(code));
        return showTyped();
    }
    return false;
}
