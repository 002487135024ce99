// The step editor's context menu and its menu item codes: the step clipboard,
// shapes, the modifier-draw tools, selection commands, pattern operations,
// quantising and the step counts of table mode.

#include "KT_View_GenericStep.h"

#include "KT_Menu.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// Shared by every step editor of the process; filled by the first Copy.
std::array<float, KT_View_GenericStep::kMaxSteps> sClipboard {};
// Set by copySteps() and reset by clearStepClipboard(); while it is false the context menu has no
// Paste entry.
bool sClipboardFilled = false;

constexpr float kPi = 3.1415927f;

// f turns a position x from 0 to 1 into a level from -1 to 1, and g turns the step count into the
// distance between positions. With 1 / (n - 1) the last step lands on x = 1: five steps from 0 are
// 0.25 apart, and Ramp gives -1, -0.5, 0, 0.5, 1. The periodic shapes use 1 / n, so the last step
// stops short of repeating the first.
struct Shape {
    const char* name;
    float (*f)(float);
    float (*g)(float);
};

// The order is fixed by handleMenuItem(), where codes 50 to 55 pick entries 0 to 5.
const Shape kShapes[] = {
    { "Ramp", [](float x) { return 2 * x - 1; }, [](float n) { return 1 / (n - 1); } },
    { "Triangle", [](float x) { return 1 - 2 * std::fabs(1 - 2 * x); }, [](float n) { return 1 / n; } },
    { "Sine", [](float x) { return std::sin(2 * kPi * x); }, [](float n) { return 1 / n; } },
    { "Cosine", [](float x) { return -std::cos(2 * kPi * x); }, [](float n) { return 1 / n; } },
    { "Root", [](float x) { return 2 * std::sqrt(x) - 1; }, [](float n) { return 1 / (n - 1); } },
    { "Quadric", [](float x) { return 2 * x * x - 1; }, [](float n) { return 1 / (n - 1); } },
};

// A name's index is the value stored in modifierDrawMode, so the order matters.
constexpr const char* kToolNames[] = { "Erase", "Scale", "Shift", "Warp", "Fine" };
// Codes 20 to 25 index this list: 20 gives 4 levels, 25 gives 24.
constexpr int kQuantiseLevels[] = { 4, 6, 8, 12, 16, 24 };
constexpr int kCommandContext = 5;

} // namespace

bool KT_View_GenericStep::stepClipboardFilled()
{
    return sClipboardFilled;
}

void KT_View_GenericStep::clearStepClipboard()
{
    sClipboard.fill(0);
    sClipboardFilled = false;
}

void KT_View_GenericStep::copySteps()
{
    // Runs over the whole buffer so that a short pattern copied after a long one leaves no old
    // values: with 8 steps, entries 8 and up become 0.
    for (int i = 0; i < kMaxSteps; ++i)
        sClipboard[size_t(i)] = i < mNumSteps ? mSteps[size_t(i)] : 0.0f;
    sClipboardFilled = true;
}

// Replaces the whole array but leaves the step count alone: an 8-step copy pasted into 16 steps
// sets the last eight to 0.
void KT_View_GenericStep::pasteSteps()
{
    mSteps = sClipboard;
    addStepsUndo(kPortSteps);
    sendSteps();
}

void KT_View_GenericStep::deselectAll()
{
    for (int i = 0; i < mNumSteps && i < kMaxSteps; ++i)
        mSelected[size_t(i)] = 0;
    mHasSelection = false;
    invalidate();
}

void KT_View_GenericStep::invertSelection()
{
    // Relies on each flag being 0 or 1, the two values that 1 - flag swaps.
    for (int i = 0; i < mNumSteps && i < kMaxSteps; ++i)
        mSelected[size_t(i)] = 1 - mSelected[size_t(i)];
    invalidate();
}

void KT_View_GenericStep::shiftSelection(bool left)
{
    const int n = std::min(mNumSteps, kMaxSteps);
    // The flags in use rotate with wrap-around: 1000 becomes 0001 to the left and 0100 to the
    // right. With no steps the iterators would leave the range, and with one there is nothing to
    // move.
    if (n > 1) {
        if (left)
            std::rotate(mSelected.begin(), mSelected.begin() + 1, mSelected.begin() + n);
        else
            std::rotate(mSelected.begin(), mSelected.begin() + (n - 1), mSelected.begin() + n);
    }
    invalidate();
}

// Replaces the old selection, counting from step 0: every = 3 over 8 steps selects 0, 3 and 6. The
// value must not be 0, as it is a divisor.
void KT_View_GenericStep::selectEvery(int every)
{
    for (int i = 0; i < mNumSteps && i < kMaxSteps; ++i)
        mSelected[size_t(i)] = i % every == 0 ? 1 : 0;
    mHasSelection = true;
    invalidate();
}

// Builds the menu anew from the current state on each call, so Paste, the selection commands and
// the tool check marks match it. The actions call the step methods directly, without the codes of
// handleMenuItem().
bool KT_View_GenericStep::performContextMenu(vec2 point, unsigned int modifiers)
{
    if (!mView)
        return false;
    const bool tableMode = bound(kPortNumSteps) && mStepsFromTable;
    KT_Menu::Menu menu(mView, 0);
    menu.addAction("Copy", [this] { copySteps(); });
    if (sClipboardFilled)
        menu.addAction("Paste", [this] { pasteSteps(); });
    menu.addSeparator();

    KT_Menu::Menu* shapes = menu.addSubMenu("Shapes", true);
    // The action keeps a reference to the table entry itself, which has static storage and so is
    // still there when the action runs.
    for (const Shape& shape : kShapes)
        shapes->addAction(shape.name, [this, &shape] { applyShape(shape.f, shape.g); });
    if (tableMode)
        shapes->addAction("Spectralize", true, [this] { spectralize(); });
    menu.addSeparator();

    KT_Menu::Menu* tools = menu.addSubMenu("Modifier-Draw", false);
    // The action captures no object: the mode is shared, so a choice made here holds for other
    // step editors too.
    for (int i = 0; i < int(std::size(kToolNames)); ++i)
        tools->addAction(kToolNames[i], true, [i] { modifierDrawMode = i; })->setChecked(modifierDrawMode == i);

    KT_Menu::Menu* selection = menu.addSubMenu("Selection", false);
    if (mHasSelection) {
        selection->addAction("Deselect", [this] { deselectAll(); });
        selection->addAction("Invert", [this] { invertSelection(); });
        selection->addAction("Shift Left", [this] { shiftSelection(true); });
        selection->addAction("Shift Right", [this] { shiftSelection(false); });
    }
    selection->addAction("Select every 2nd", [this] { selectEvery(2); });
    selection->addAction("Select every 3rd", [this] { selectEvery(3); });
    selection->addAction("Select every 4th", [this] { selectEvery(4); });

    menu.addAction("Reverse", [this] { reverseSteps(); });
    menu.addAction("Invert", [this] { invertSteps(); });
    menu.addAction("Randomize", [this] { randomizeSteps(); });
    menu.addAction("Soften", [this] { softenSteps(); });
    menu.addAction("Normalize", [this] { normalizeSteps(); });
    menu.addAction("Make Unipolar", [this] { makeUnipolar(); });
    menu.addAction("Straighten", [this] { straightenSteps(); });
    menu.addAction("Reset", [this] { resetSteps(); });
    menu.addSeparator();
    for (int levels : kQuantiseLevels)
        menu.addAction("Quantise " + std::to_string(levels), [this, levels] { quantiseSteps(levels); });
    if (tableMode) {
        menu.addSeparator();
        for (int i = 0; i < kTableSize; ++i)
            menu.addAction(std::to_string(kStepCountTable[size_t(i)]), true, [this, i] {
                // The undo entry is made before the parameter changes. The value sent is the
                // position in kStepCountTable, not the step count shown as the label.
                addStepsUndo(kPortNumSteps);
                const float index = float(i);
                ParameterValueSet(kPortNumSteps, &index);
            });
    }
    menu.addSeparator();
    addMIDIandLockMenuToMenu(&menu);
    return mView->showMenuAt(point, int(modifiers), std::move(menu)) != 0;
}

// Splits an item id into a command in the low 16 bits and a code in the high 16. For example
// 0x00140005 is command 5 with code 20, which quantises to 4 levels. Other commands and menus go
// to the base class.
bool KT_View_GenericStep::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0)
        return true;
    // Must come before the commands below, since they overwrite mSteps.
    mSnapshot = mSteps;
    const int id = item ? item->id : 0;
    const int command = id & 0xFFFF;
    // The unsigned shift keeps the code at 0 to 65535; a signed one could turn negative when the
    // top bit is set.
    const int code = int(unsigned(id) >> 16);
    if (menuTag == kEditMenuTag) {
        if (command != kCommandContext)
            return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
        if (code == 1)
            copySteps();
        return true;
    }
    if (menuTag != 0 || command != kCommandContext)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    // Codes from 100 up carry a table index, so 103 sends 3.0.
    if (code >= 100) {
        addStepsUndo(kPortNumSteps);
        const float index = float(code - 100);
        ParameterValueSet(kPortNumSteps, &index);
        return true;
    }
    const auto ramp = [](float x) { return x; };
    const auto perStep = [](float n) { return 1 / n; };
    switch (code) {
    case 1: copySteps(); break;
    case 2: pasteSteps(); break;
    case 10: randomizeSteps(); break;
    case 11: softenSteps(); break;
    case 12: normalizeSteps(); break;
    case 13: straightenSteps(); break;
    case 14: resetSteps(); break;
    case 15: reverseSteps(); break;
    case 16: invertSteps(); break;
    case 17: makeUnipolar(); break;
    case 20: case 21: case 22: case 23: case 24: case 25: quantiseSteps(kQuantiseLevels[code - 20]); break;
    case 50: case 51: case 52: case 53: case 54: case 55:
        applyShape(kShapes[code - 50].f, kShapes[code - 50].g);
        break;
    case 56: spectralize(); break;
    case 57: case 58: case 59: applyShape(ramp, perStep); break;
    case 70: deselectAll(); break;
    case 71: invertSelection(); break;
    case 72: shiftSelection(true); break;
    case 73: shiftSelection(false); break;
    // Subtracting 72 turns codes 74, 75 and 76 into intervals of 2, 3 and 4.
    case 74: case 75: case 76: selectEvery(code - 72); break;
    default:
        if (code >= 60 && code <= 69)
            modifierDrawMode = code - 60;
        break;
    }
    return true;
}
