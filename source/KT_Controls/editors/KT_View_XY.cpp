/*
 * Turns mouse positions on a two-axis pad into parameter values and draws the handle where the
 * current values lie. Connecting a port copies the parameter's range into the pad; mouse handling
 * and the double click send values out through ParameterValueSet, and setParameterValue stores the
 * values draw reads back through normalised. The context menu can also start a wizard, which
 * points the meta slots of the pad's two sources at parameters of several modules. For that the
 * pad needs the number read from its X parameter's name, so port 0 has to be connected before the
 * wizard can do its work.
 */
#include "KT_View_XY.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"
#include "KT_PadDrawing.h"
#include "KT_Menu.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kContinuous[] = { KT_parameter::kKindContinuous, KT_parameter::kKindContinuous2 };
// The port numbers 0 and 1 are the ones tested in connectParameterPort and setParameterValue and
// passed to ParameterValueSet, so they must change together.
constexpr KT_PortDescriptor kPorts[] = { { 0, "X Value", 2, kContinuous }, { 1, "Y Value", 2, kContinuous } };
// The order follows the enum Colour of the class, and kGraphicNames follows the enum Graphic: draw
// indexes mColours and mGraphics with those values.
constexpr char kColourNames[][32] = { "Background", "Border", "Value" };
constexpr char kGraphicNames[][32] = { "XYBackground", "XYPuck" };

} // namespace

void KT_View_XY::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_EditorControlSetup::create<KT_View_XY>, int(sizeof(KT_View_XY)), 167,
        167, 0x1700, 1);
}

KT_View_XY::KT_View_XY(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_EditorControlSetup::create<KT_View_XY>;
    setDefaultName(kTypeName);
    initSlots(KT_PadDrawing::untimed(kPorts, kColourNames, kGraphicNames));
}

// Linear: in the range -100 ... 100 the value 50 gives 150 / 200 = 0.75. A reversed range works as
// well, since both differences change sign.
float KT_View_XY::normalised(float value, float minimum, float maximum)
{
    // A range with equal ends has no position to divide into: the handle rests at its start.
    return maximum != minimum ? (value - minimum) / (maximum - minimum) : 0.0f;
}

// A null parameter leaves the last range, default and pad number in place; the base class is told
// in either case.
void KT_View_XY::connectParameterPort(int port, KT_parameter* parameter)
{
    if (parameter && port == 0) {
        mXMin = parameter->min;
        mXMax = parameter->max;
        mXDefault = parameter->defaultValue;
        int n = 0;
        // "X_3" gives pad 3. A name of another form, or the number 0, keeps the earlier number,
        // which is -1 at first and makes runXYWizard refuse the pad.
        if (std::sscanf(parameter->shortName, "X_%d", &n) == 1 && n != 0)
            mPadNumber = n;
    } else if (parameter && port == 1) {
        mYMin = parameter->min;
        mYMax = parameter->max;
        mYDefault = parameter->defaultValue;
    }
    KT_ViewControl::connectParameterPort(port, parameter);
}

void KT_View_XY::setParameterValue(int port, const void* value)
{
    // The value arrives as untyped memory holding a float. Null leaves the stored position alone
    // but is still passed on to the base class.
    if (value && port == 0)
        std::memcpy(&mX, value, sizeof mX);
    else if (value && port == 1)
        std::memcpy(&mY, value, sizeof mY);
    KT_ViewControl::setParameterValue(port, value);
}

void KT_View_XY::doubleClick(vec2, int)
{
    float x = mXDefault, y = mYDefault;
    ParameterValueSet(0, &x);
    ParameterValueSet(1, &y);
}

bool KT_View_XY::mouseDown(vec2 point, int modifiers)
{
    mDown = point;
    // With Control held the press opens the menu and the handle stays put; false tells the caller
    // that there was no view to show it in or that showMenuAt returned 0.
    if (modifiers & kModControl) {
        if (!mView)
            return false;
        KT_Menu::Menu menu(mView);
        addMIDIandLockMenuToMenu(&menu);
        // Comes after the MIDI and lock items because the wizard's part starts with its own
        // separator.
        addXYWizardMenu(menu);
        return mView->showMenuAt(point, modifiers, std::move(menu)) != 0;
    }
    // A plain press is handled as a drag to the same point, which is what makes the handle jump to
    // the mouse.
    mouseDrag(point, modifiers);
    return true;
}

void KT_View_XY::mouseDrag(vec2 point, int)
{
    const KT_Rect& b = mBounds;
    // The travel starts 3 inside the edge and is 7 shorter than the pad, matching the small square
    // in draw. In a pad 167 wide an offset of 83 gives 80 / 160 = 0.5. The clamp keeps a drag that
    // leaves the pad at the end of the range.
    const float tx = std::clamp((point.x - (b.x + 3)) / (b.w - 7), 0.0f, 1.0f);
    // Screen y grows downwards while the Y value grows upwards, hence the 1 - here and again in
    // draw.
    const float ty = std::clamp(1 - (point.y - (b.y + 3)) / (b.h - 7), 0.0f, 1.0f);
    float x = mXMin + tx * (mXMax - mXMin);
    float y = mYMin + ty * (mYMax - mYMin);
    // Each axis is sent only when its value differs from the stored one, so moving along one axis
    // sends no repeated value for the other.
    if (x != mX)
        ParameterValueSet(0, &x);
    if (y != mY)
        ParameterValueSet(1, &y);
}

void KT_View_XY::mouseUp(vec2 point, int modifiers) { mouseDrag(point, modifiers); }

void KT_View_XY::draw(KT_Context* context)
{
    const KT_Rect& b = mBounds;
    KT_PadDrawing::drawBackdrop(context, b, mColours[kBackground], mColours[kBorder], mGraphics[kXYBackground]);
    const float nx = normalised(mX, mXMin, mXMax), ny = normalised(mY, mYMin, mYMax);
    if (KT_Graphic* puck = mGraphics[kXYPuck]) {
        const float w = puck->getWidth(), h = puck->getHeight();
        // The image travels over the pad size less its own size, so it stays wholly inside for
        // values within the range: 17 wide in a pad of 167, it starts at 75 for nx = 0.5.
        puck->draw(context, { b.x + nx * (b.w - w), b.y + (1 - ny) * (b.h - h), w, h }, 1);
    } else if (KT_Colour* c = mColours[kValue]) {
        context->setColour(c);
        context->strokeRect({ b.x + nx * (b.w - 7) + 0.5f, b.y + (1 - ny) * (b.h - 7) + 0.5f, 6, 6 }, 0.8f);
    }
}

void KT_View_XY::addControl(KT_ViewControl* child, int layers, bool)
{
    // Passes true whatever the caller gave for the last argument.
    KT_ViewControl::addControl(child, layers, true);
}

bool KT_View_XY::offersWizard()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return false;
    KT_ProcessDescription description;
    vi->getProcessDescription(description);
    // The whole name must match, case included.
    return std::strcmp(description.sub, kWizardProduct) == 0;
}

namespace {

// One target of an axis: the parameter's name within a module, and how far the source moves it, up
// and down, in percent of the target's width.
struct WizardEntry {
    const char* parameter;
    float up, down;
};

// The label is both the menu text and the text written to "XY%dL"; the title goes to "XY%dT". Each
// module can take one slot on either axis.
struct Wizard {
    const char* label;
    const char* title;
    const char* modules[4];
    WizardEntry x, y;
};

// addXYWizardMenu and runXYWizard use the index in this table as the wizard number and have the
// count 4 built in, so a new row needs changes there too.
constexpr Wizard kWizards[] = {
    { "Filters", "Cutoff & Resonance", { "VCF1", "VCF2", "VCF3", "VCF4" }, { "Res", 50, -100 }, { "Cut", 50, -50 } },
    { "FilterMod", "Filter Modulation", { "VCF1", "VCF2", "VCF3", "VCF4" }, { "FM1", 25, -50 }, { "FM2", 25, -25 } },
    { "EnvSpeed", "Envelope Decay & Release Times", { "ENV1", "ENV2", "ENV3", "ENV4" }, { "Dec", 50, -50 },
        { "Rel", 50, -25 } },
    { "EnvDyn", "Envelope Velocity & Sustain", { "ENV1", "ENV2", "ENV3", "ENV4" }, { "Vel", 50, -50 },
        { "Sus", 50, -50 } },
};

/** The core module's meta-slot parameter of the format ("MT%d%d" ...) for source and slot. */
KT_parameter* metaParameter(KT_View_Interface& vi, const char* format, int source, int slot)
{
    char name[32];
    // Source 3 and slot 2 turn "MT%d%d" into "MT32"; both numbers run from 1 to 8, so the two
    // digits stay unambiguous.
    std::snprintf(name, sizeof name, format, source, slot);
    return vi.findParameter("PCore", name);
}

/** Sets the value in the engine and shows it in every control bound to the parameter. */
void write(KT_View_Interface& vi, const KT_parameter& p, float value)
{
    vi.view_setParameter(p.ParamID, &value);
    vi.extern_setParameter(p.ParamID, &value, false);
}

float currentValue(KT_View_Interface& vi, const KT_parameter& p)
{
    float value = 0;
    if (const void* v = vi.getParameterValue(p.ParamID))
        std::memcpy(&value, v, sizeof value);
    return value;
}

/** Writes the text into the text parameter of "TMas" named by the format with the pad number, when it exists. */
void writeText(KT_View_Interface& vi, const char* format, int pad, const char* text)
{
    char name[32];
    std::snprintf(name, sizeof name, format, pad);
    const KT_parameter* p = vi.findParameter("TMas", name);
    if (!p || p->kind() != KT_parameter::kKindData || p->max < 1)
        return;
    // The parameter's max is its size in bytes. The block has that full size and starts as zeros,
    // and one byte less than that is copied, so the text always ends in NUL: with max 4, "Filters"
    // becomes "Fil".
    std::vector<char> block(size_t(p->max), '\0');
    std::memcpy(block.data(), text, std::min(std::strlen(text), block.size() - 1));
    vi.view_setParameter(p->ParamID, block.data());
    vi.extern_setParameter(p->ParamID, block.data(), false);
}

/** Writes -1 into the targets of the source from slot first to 8; false when one is missing. */
bool clearTargets(KT_View_Interface& vi, int source, int first)
{
    // With first above 8 there is nothing to clear and the result is true. When a target is
    // missing, the slots before it have already been set to -1.
    for (int k = first; k <= 8; ++k) {
        const KT_parameter* target = metaParameter(vi, "MT%d%d", source, k);
        if (!target)
            return false;
        write(vi, *target, -1);
    }
    return true;
}

} // namespace

void KT_View_XY::addXYWizardMenu(KT_Menu::Menu& menu)
{
    if (!offersWizard())
        return;
    menu.addSeparator();
    for (int w = 0; w < 4; ++w)
        menu.addAction(kWizards[w].label, true, [this, w] { runXYWizard(w); });
}

void KT_View_XY::runXYWizard(int wizard)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (wizard < 0 || wizard > 3 || !vi || !offersWizard()) {
        KT_STD::consolePrintf("NO WIZARD SELECTED\n");
        return;
    }
    const Wizard& w = kWizards[wizard];
    // The counts rise only for targets that were found, so an inactive module leaves no gap:
    // without VCF2 the modules VCF1, VCF3 and VCF4 take slots 1, 2 and 3.
    int slots[2] = { 0, 0 }; // X entries, Y entries
    for (const char* module : w.modules) {
        for (int axis = 0; axis < 2; ++axis) {
            const WizardEntry& entry = axis == 0 ? w.x : w.y;
            if (!vi->findModuleInfo(module) || !vi->isModuleFlagSet(module)) {
                KT_STD::consolePrintf("XY Wizard: Module inactive: %s\n", module);
                continue;
            }
            KT_parameter* target = vi->findParameter(module, entry.parameter);
            if (!target) {
                KT_STD::consolePrintf("XY Wizard can't find parameter %s:%s\n", module, entry.parameter);
                continue;
            }
            // Every pad owns two neighbouring sources: pad 1 has 1 for X and 2 for Y, pad 4 has 7
            // and 8. An unset pad number of -1 gives -3 and is refused.
            const int source = 2 * mPadNumber - 1 + axis;
            if (source < 1 || source > 8) {
                KT_STD::consolePrintf("XY Wizard: Meta out of range...");
                return;
            }
            const int k = ++slots[axis];
            KT_parameter* upper = metaParameter(*vi, "ML%d%d", source, k);
            KT_parameter* lower = metaParameter(*vi, "MR%d%d", source, k);
            KT_parameter* slot = metaParameter(*vi, "MT%d%d", source, k);
            if (!upper || !lower || !slot) {
                KT_STD::consolePrintf("XY Wizard: Can't find meta parameters...");
                // Leaving here or at the range test above does not undo the slots written in
                // earlier rounds.
                return;
            }
            KT_STD::consolePrintf("XY Setup: %s - %s - %s -> %s\n", slot->longName, upper->longName, lower->longName,
                target->longName);
            KT_STD::consolePrintf("setting %s to %f -> %s\n", slot->shortName, double(target->ParamID),
                target->longName);
            write(*vi, *slot, float(target->ParamID));
            const float v = currentValue(*vi, *target);
            const float width = target->max - target->min;
            // The depths are offsets in the target's units: give them the target's width first, as the meta
            // range strip does, so that a target wider than the default -100 ... 100 is not cut short.
            vi->setParameterRange(upper->ParamID, -width, width, 0);
            vi->setParameterRange(lower->ParamID, -width, width, 0);
            // The depth is the distance the target can really move from its present value. For a
            // range 0 ... 100 at 80, +50 percent is cut to 100 - 80 = 20, and -100 percent to 0 -
            // 80 = -80.
            write(*vi, *upper, std::clamp(v + width * entry.up / 100, target->min, target->max) - v);
            write(*vi, *lower, std::clamp(v + width * entry.down / 100, target->min, target->max) - v);
        }
    }
    // When an axis found no target, the labels and the remaining slots are left as they were.
    if (slots[0] == 0 || slots[1] == 0)
        return;
    writeText(*vi, "XY%dL", mPadNumber, w.label);
    writeText(*vi, "XY%dT", mPadNumber, w.title);
    // Slots beyond those just filled may still hold targets of an earlier setup: after four X
    // entries, 5 to 8 are cleared.
    if (!clearTargets(*vi, 2 * mPadNumber - 1, slots[0] + 1)) {
        KT_STD::consolePrintf("XY Wizard: Can't find X meta parameters for clearing...");
        return;
    }
    if (!clearTargets(*vi, 2 * mPadNumber, slots[1] + 1))
        KT_STD::consolePrintf("XY Wizard: Can't find Y meta parameters for clearing...");
}
