/*
 * Turns pointer, wheel and menu input into values for the knob. The modulation client is asked
 * first in the press, drag, wheel and double-click handlers, and when it takes the event the
 * knob's value handling is skipped. mouseDown picks the mode and stores the origin, start value
 * and fine flag; mouseDrag derives a target from them, by angle or by vertical travel, and fits it
 * to the range and quantize step. The wheel either feeds a running drag, steps the value directly,
 * or plays a short press and drag of its own. Menu commands copy the current value into the knob's
 * settings.
 */
#include "KT_View_Knob.h"

#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_ValueToString.h"
#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Numbering starts at 1 and must follow the order of kOptionTexts, which is indexed with command -
// 1.
enum OptionCommand { kTouchSelect = 1, kToCustomScale, kToCustomSnap, kToQuantise, kToModulo, kToPointerRadius,
    kToPointerSize };
constexpr const char* kOptionTexts[] = { "touchSelect", "Value To CustomScale", "Value To CustomSnap",
    "Value To Quantise", "Value To Modulo", "Value To PointerRadius", "Value To PointerSize" };
constexpr int kMaxSteps = 1 << 20;

/** Adds step to c while the test holds, at most kMaxSteps times and only while c moves: a step too small
    for the numbers it is added to would otherwise never arrive. */
template <typename Test>
float stepWhile(float c, float step, Test test)
{
    for (int i = 0; i < kMaxSteps && test(c); ++i) {
        const float next = c + step;
        if (next == c)
            break;
        c = next;
    }
    return c;
}

// The comparison is exact, and 0 counts as a multiple of any non-zero step. Callers check that the
// divisor is not 0.
bool isWholeMultiple(float value, float of)
{
    const float ratio = value / of;
    return ratio == std::floor(ratio);
}

} // namespace

float KT_View_Knob::angleOfPoint(vec2 point) const
{
    const KT_Rect& b = mBounds;
    const float cx = std::trunc(b.x + b.w / 2);
    const float cy = std::trunc(b.y + b.h / 2);
    const float dx = std::trunc(point.x) - cx;
    const float dy = std::trunc(point.y) - cy;
    // The swapped atan2 arguments put zero straight down, and the 30 degrees move it to the start
    // of the sweep at the lower left. Left of the centre reads 60, above it 150 (the middle of the
    // sweep), right of it 240 and below it 330.
    float a = std::atan2(dx, dy) * (-180.0f / std::numbers::pi_v<float>) - 30.0f;
    if (a < 0)
        a += 360;
    if (a > 360)
        a -= 360;
    // Ten degrees beyond either end still count as that end, so a slight overshoot does not drop
    // into the dead zone. What remains above 300 is the gap from 310 to 350.
    if (a > 350)
        a = 0;
    if (a > 300 && a < 310)
        a = 300;
    return a;
}

float KT_View_Knob::valueFromPoint(vec2 point) const
{
    const float a = angleOfPoint(point);
    // In the gap at the bottom there is no matching value, so the current one is returned.
    if (a > 300)
        return mValue;
    const float w = mMax - mMin;
    const float v = a / 300.0f * w + mMin;
    // Narrow ranges get a finer grid. On a range of 0 to 10, an angle of 100 gives 3.33, which is
    // cut to 3.25. The cut goes towards zero, so the grid is anchored at 0 and not at the minimum.
    const float quantum = w < 25 ? 0.25f : w < 50 ? 0.5f : 1.0f;
    return std::trunc(v / quantum) * quantum;
}

bool KT_View_Knob::mouseDown(vec2 point, int modifiers)
{
    if (MC_beginDepthDrag(point, modifiers))
        return true;
    mOriginY = point.y;
    mLastPoint = point;
    // The flag is static and so shared by all knobs; a press clears it before the ring test may
    // set it again.
    sAbsoluteMode = false;
    KT_parameter* menu = mPorts[1].parameter;
    if ((modifiers & kModControl) && !menu)
        return performContextMenu(point, modifiers) != 0;
    // An inactive Menu entry turns a plain click into a menu click, so the user can pick another
    // entry.
    if ((modifiers & kModControl) || !mMenu.active)
        return performContextMenu_withMenuInfo(point, modifiers, menu) != 0;
    if (menu && mTouchSelect && mView)
        if (const char* name = mMenu.currentName())
            mView->selectPage(name);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (KT_parameter* p = mPorts[0].parameter; p && vi) {
        const KT_ModuleInfo* module = vi->getModuleInfo(p->moduleIndex);
        // For a module whose short name begins with "MM", the value of its "Source" parameter is
        // broadcast as the modulation index; 0 or less sends nothing.
        if (module && std::strncmp(module->shortNames, "MM", 2) == 0)
            if (KT_parameter* source = vi->findParameter(module->shortNames, "Source")) {
                const int index = int(vi->getParameterValue(source->ParamID, false));
                if (index > 0)
                    sendMessage(kMessageClass, kMessageModulation, index, nullptr);
            }
    }
    if (modifiers & kModOption) {
        applyValue(mDefault);
        return false;
    }
    const bool fine = (modifiers & kModShift) || mCustomScale == 0.01f;
    const KT_Rect& b = mBounds;
    const long dx = long(point.x) - long(b.x + b.w / 2);
    const long dy = long(point.y) - long(b.y + b.h / 2);
    const long half = long(b.w / 2);
    mFine = fine;
    // The ring is what lies outside a circle of half the width. With a width of 100, an offset of
    // 40 by 40 gives 3200 against 2500 and is in the ring. On the sweep the value jumps to the
    // angle; in the gap the press becomes a fine drag.
    if (mRadialExtent != 0 && dx * dx + dy * dy > long((b.w / 2) * (b.w / 2)) && half >= 0) {
        if (angleOfPoint(point) <= 300) {
            applyValue(valueFromPoint(point));
            sAbsoluteMode = true;
        } else {
            mFine = true;
        }
    }
    // Read after the ring branch, because a jump there may have changed the value from which
    // relative drags start.
    mStartValue = mValue;
    const float parameterValue = toParameterValue(0, mValue, 0);
    sendParameterValue(0, &parameterValue);
    mPressed = true;
    return true;
}

void KT_View_Knob::mouseDrag(vec2 point, int)
{
    if (MC_adjustMatrixParameter(point))
        return;
    const float q = dragQuantum();
    mLastPoint = point;
    const float d = mOriginY - point.y;
    // Fine mode wins over the ring, so a Shift press there still drags by vertical travel.
    if (sAbsoluteMode && !mFine) {
        const float t = valueFromPoint(point);
        // The value moves by whole steps and keeps its offset from the grid: step 5, value 7 and
        // angle value 16 give 7 + (3 - 1) * 5 = 17.
        const float target = q == 0 ? t : mValue + (std::floor(t / q) - std::floor(mValue / q)) * q;
        if (target != mValue)
            applyValue(target);
        return;
    }
    const float w = mMax - mMin;
    float t;
    bool ordinary = false;
    if (mFine) {
        // One pixel is worth 0.01, or a whole unit when the drag step is above 9.
        t = mStartValue + (mDragStep > 9 ? d : 0.01f * d);
    } else {
        ordinary = true;
        float delta;
        // A custom scale is value per pixel and takes precedence over the travel setting. Example:
        // range width 40, scale 0.25 and 7 pixels give 1.75, cut to 1.5 on the 0.5 grid.
        if (mCustomScale != 0) {
            const float e = w < 11 ? 0.1f : w < 25 ? 0.2f : w < 50 ? 0.5f : 1.0f;
            // Cut towards zero to a multiple of e; the small slack keeps 1.5 / 0.5 from landing on 2.9999.
            delta = std::trunc(d * mCustomScale / e + (d >= 0 ? 1e-4f : -1e-4f)) * e;
        } else if (mMouseTravel != 0) {
            // The travel is a percentage of the root control's height that covers the full range:
            // 50 percent of 600 is 300 pixels, so 30 pixels on a range of 100 give 10. Without a
            // root the drag moves nothing.
            KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
            const float h = root ? root->getPosition()->h : 0;
            delta = h > 0 ? d / (float(mMouseTravel) / 100.0f * h) * w : 0;
        } else {
            delta = d * 0.5f * mDragStep;
        }
        t = mStartValue + delta;
        // On a snap value up to three moves are swallowed. The origin stays put, so the next
        // accepted move includes the travel made meanwhile.
        if (mCustomSnap != 0 && isWholeMultiple(mValue, mCustomSnap) && mSnapHold > 0) {
            --mSnapHold;
            return;
        }
    }
    bool clamped = false;
    // Ordinary drags with a step of 6 or more skip the clamp, since landing on the range end would
    // take the value off its grid; they are brought back by whole steps below.
    if (!(ordinary && q >= 6)) {
        const float c = std::clamp(t, mMin, mMax);
        clamped = c != t;
        t = c;
    }
    if (t != mValue) {
        // Rounds to two decimals with halves away from zero, the same on both sides of it.
        t = std::copysign(std::round(std::fabs(t) * 100.0f) / 100.0f, t);
        if (q == 0 || mFine) {
            applyValue(t);
        } else if (clamped) {
            // Reaching an end sets exactly that end, even if it is off the grid.
            mValue = t;
            applyValue(t);
        } else {
            const float target = t;
            float c = mValue;
            // Walks from the current value in whole steps without passing the target: value 3,
            // step 2 and target 7.5 end at 7, and target 0.5 ends at 1. At most one of the two
            // loops moves.
            c = stepWhile(c, -q, [&](float v) { return v - q >= target; });
            c = stepWhile(c, q, [&](float v) { return v + q <= target; });
            if (q >= 6) {
                // Range 0 to 100, step 30, value 90 and target 130: the walk reaches 120 and this
                // takes it back to 90.
                c = stepWhile(c, q, [&](float v) { return v < mMin; });
                c = stepWhile(c, -q, [&](float v) { return v > mMax; });
            }
            mValue = c;
            applyValue(c);
        }
    }
    // Arms the hold again whenever the move ended on a snap value, fine moves included.
    if (mCustomSnap != 0 && isWholeMultiple(mValue, mCustomSnap))
        mSnapHold = 3;
}

void KT_View_Knob::mouseUp(vec2, int)
{
    mPressed = false;
    MC_endDepthDrag();
}

void KT_View_Knob::doubleClick(vec2 point, int)
{
    if (MC_resetDepth(point))
        return;
    if (mPorts[0].parameter && mView)
        mView->addUndo(new KT_ViewControl_ParameterUndoPort(mView, "Change Parameter", 0, this));
    const float q = mQuantizeStep;
    if (!mUseModulo || q <= 0) {
        applyValue(mDefault);
        return;
    }
    // In modulo mode the reset goes to the nearest value a whole number of steps from the default.
    // Default 0, step 12 and value 31 give 36; with a maximum of 35 the last loop takes it back to
    // 24.
    const float v = mValue;
    float d = mDefault;
    d = stepWhile(d, -q, [&](float x) { return x >= v + q / 2; });
    d = stepWhile(d, q, [&](float x) { return v - q / 2 >= x; });
    d = stepWhile(d, q, [&](float x) { return x < mMin; });
    d = stepWhile(d, -q, [&](float x) { return x > mMax; });
    applyValue(d);
}

void KT_View_Knob::mouseWheel(float amount, int modifiers)
{
    if (MC_adjustDepthByWheel(amount, modifiers) || !mMenu.active)
        return;
    if (KT_parameter* p = mPorts[0].parameter; p && mView && !mView->parameterGesturePending) {
        mView->addUndo(new KT_ViewControl_ParameterUndo(mView, "Change Parameter", p, this));
        mView->parameterGesturePending = true;
    }
    if (mPressed) {
        // Shifting the origin keeps the wheel's part in later drag moves; replaying the last point
        // applies it at once.
        mOriginY += 0.2f * amount;
        mouseDrag(mLastPoint, 0);
        return;
    }
    if (modifiers & kModShift) {
        const float t = std::clamp(amount > 0 ? mValue + 0.01f : mValue - 0.01f, mMin, mMax);
        if (t != mValue)
            applyValue(t);
        return;
    }
    if (const float q = dragQuantum(); q != 0) {
        const float t = amount > 0 ? mValue + q : mValue - q;
        // A step that would leave the range is dropped, not clamped, so the value stays on its
        // grid.
        if (t >= mMin && t <= mMax)
            applyValue(t);
        return;
    }
    const float scale = mCustomScale;
    // The custom scale is suspended so that the played drag uses the travel or drag step, and a
    // scale of 0.01 does not make it fine. It must be restored after both outcomes of mouseDown.
    mCustomScale = 0;
    const KT_Rect& b = mBounds;
    const vec2 centre { std::trunc(b.x + b.w / 2), std::trunc(b.y + b.h / 2) };
    // The centre lies outside the ring, so this is a relative drag of 2 pixels per unit of amount.
    // With a drag step of 1 and no travel setting, an amount of 1 adds 1.
    if (mouseDown(centre, 0))
        mouseDrag({ centre.x, centre.y - 2 * amount }, 0);
    mPressed = false;
    mCustomScale = scale;
}

bool KT_View_Knob::mouseEnter(vec2)
{
    KT_parameter* p = mPorts[0].parameter;
    if (p && (p->flags & KT_parameter::kHidden))
        return false;
    const float value = toParameterValue(0, mValue, 0);
    showValueHint(0, &value);
    return true;
}

bool KT_View_Knob::acceptsKeyFocus() { return mMenu.active && KT_View_ModClient::acceptsKeyFocus(); }

int KT_View_Knob::showMenuAt(vec2 point, int modifiers, std::unique_ptr<KT_Menu::Menu> menu)
{
    return mView ? mView->showMenuAt(point, modifiers, std::move(*menu)) : 0;
}

int KT_View_Knob::performContextMenu_withMenuInfo(vec2 point, int modifiers, KT_parameter* menuParameter)
{
    auto menu = std::make_unique<KT_Menu::Menu>(mView);
    if (menuParameter && !mMenu.names.empty()) {
        const int first = int(std::trunc(menuParameter->min));
        const int last = int(std::trunc(menuParameter->max));
        const int current = int(std::trunc(mMenu.value));
        // Names are indexed from the truncated minimum, and the shorter of range and list ends the
        // loop. With a minimum of 1, the third name sends 3 to port 1.
        for (int i = first; i <= last && i - first < int(mMenu.names.size()); ++i) {
            KT_Menu::Action* action = menu->addAction(mMenu.names[size_t(i - first)].c_str(), true, [this, i] {
                const float v = float(i);
                ParameterValueSet(1, &v);
            });
            action->setChecked(i == current);
        }
        menu->addSeparator();
    }
    addMIDIandLockMenuToMenu(menu.get());
    addMetaAssignMenu(menu.get());
    return showMenuAt(point, modifiers, std::move(menu));
}

int KT_View_Knob::performContextMenu(vec2 point, int modifiers)
{
    if (!mPorts[0].parameter)
        return 0;
    auto menu = std::make_unique<KT_Menu::Menu>(mView);
    addMIDIandLockMenuToMenu(menu.get());
    addMetaAssignMenu(menu.get());
    // The modulation menu is merged only when it has entries, so no separator is left dangling at
    // the end.
    if (std::unique_ptr<KT_Menu::Menu> modulation = MC_createMenu(mPorts[0].parameter);
        modulation && !modulation->getEntries().empty()) {
        menu->addSeparator();
        menu->mergeItems(*modulation, 1);
    }
    return showMenuAt(point, modifiers, std::move(menu));
}

bool KT_View_Knob::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_View_ModClient::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    for (int command = kTouchSelect; command <= kToPointerSize; ++command) {
        int flags = 0;
        if (command == kTouchSelect)
            flags = KT_ViewMan::kFlagCheckable | (mTouchSelect ? KT_ViewMan::kFlagChecked : 0);
        // The command sits in the upper 16 bits and the group in the lower 16; handleMenuItem
        // takes them apart the same way.
        mView->addMenuItem(0, (command << 16) | kCommandOptions, kOptionTexts[command - 1], nullptr, flags, nullptr);
    }
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    addValueToStringMenu(0, "Value To String", kCommandConverter);
    return endEditMenu(ownMenu);
}

bool KT_View_Knob::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // A menu closed without a choice counts as handled and is not passed to the base.
    if (chosenIndex == 0 || !item)
        return true;
    if (menuTag == kEditMenuTag && (item->id & 0xffff) == kCommandOptions) {
        switch ((item->id >> 16) & 0xff) {
        case kTouchSelect:
            mTouchSelect = !mTouchSelect;
            break;
        case kToCustomScale:
            mCustomScale = mValue;
            break;
        case kToCustomSnap:
            mCustomSnap = mValue;
            break;
        // Quantise and Modulo share one step and differ in the flag alone, so choosing one
        // replaces the other.
        case kToQuantise:
            mQuantizeStep = mValue;
            mUseModulo = false;
            break;
        case kToModulo:
            mQuantizeStep = mValue;
            mUseModulo = true;
            break;
        case kToPointerRadius:
            mPointerRadius = mValue;
            break;
        case kToPointerSize:
            mPointerSize = mValue;
            break;
        default:
            break;
        }
        invalidate();
        return true;
    }
    if (menuTag == kEditMenuTag && (item->id & 0xffff) == kCommandConverter) {
        mPorts[0].converter = static_cast<KT_ValueToString::Converter*>(item->data);
        invalidate();
        return true;
    }
    return KT_View_ModClient::handleMenuItem(point, menuTag, chosenIndex, item);
}
