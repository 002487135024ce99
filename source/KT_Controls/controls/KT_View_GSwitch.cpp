/*
 * Offers the editor's appearance settings in one pop-up menu: GUI file, scale, text antialiasing
 * and gamma. A click builds the menu afresh from the view's current state, so the ticks are up to
 * date, and handleMenuItem applies the choice. The two share nothing but the item id, which
 * carries a value and a command, so both must agree on how a value is numbered. File and scale
 * choices are also written to parameters; antialiasing and gamma go to the view alone.
 */
#include "KT_View_GSwitch.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_ConstantTables.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kTextKind[] = { 1540 };
constexpr int32_t kIntegerKind[] = { 0 };
constexpr KT_PortDescriptor kPorts[] = { { 0, "File", 1, kTextKind }, { 1, "Scale", 1, kIntegerKind } };
constexpr char kColourNames[][32] = { "Background", "Border" };
constexpr char kGraphicNames[][32] = { "GSwitchBackground" };

// Puts the value above the 16-bit command, so value 6 adds 393216. The value must stay below 32768
// or the sum no longer fits an int.
constexpr int itemId(int value, int command) { return value * 65536 + command; }
// The same literals as the editor's scale steps, so a chosen factor compares equal to the GUI scale.
constexpr float kScaleFactors[KT_View_GSwitch::kNumSizes] = { 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f,
    1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f };

/** A full-path entry is current when its path is the current GUI file's, any other by the file name. */
bool isCurrentGuiFile(const KT_ViewMan* view, const KT_ScriptRecord& script)
{
    const std::string& current = view->getPath(KT_ViewMan::kPathSetup);
    if (script.themeIndex != 0)
        return script.file.string() == current;
    return KT_ViewMan::fileNamePart(script.file.string()) == KT_ViewMan::fileNamePart(current);
}

// The fallback "YES" makes antialiasing count as on when no preference is stored. The comparison
// is exact, so any other spelling counts as off.
bool antialiasingOn(KT_ViewMan* view)
{
    const char* value = view->getPreferenceOrDefault("AllViews", "Text Antialiasing", 0, "YES", 1);
    return value && std::strcmp(value, "YES") == 0;
}

} // namespace

KT_View_GSwitch::KT_View_GSwitch(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_GSwitch>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 2;
    d.portDescriptors = kPorts;
    d.numColours = 2;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    // The control binds its own ports by module and parameter name, once initSlots has set them
    // up. A parameter that isn't found leaves its port unbound.
    if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr) {
        if (KT_parameter* file = vi->findParameter("PCore", "GFile"))
            connectParameterPort(0, file);
        if (KT_parameter* scale = vi->findParameter("PCore", "GScale"))
            connectParameterPort(1, scale);
    }
}

void KT_View_GSwitch::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_GSwitch>, int(sizeof(KT_View_GSwitch)),
        16, 16, 0x1100, 5);
}

bool KT_View_GSwitch::mouseDown(vec2 point, int)
{
    if (!mView)
        return false;
    mView->beginMenu(this, point, 0);
    constexpr int kCheck = KT_ViewMan::kFlagCheckable;
    const auto checked = [](bool on) { return kCheck | (on ? KT_ViewMan::kFlagChecked : 0); };
    const int files = mView->getNumScripts();
    // The value in the id is the script's index, which handleMenuItem hands to selectTheme and
    // getScript.
    for (int i = 0; i < files; ++i)
        mView->addMenuItem(0, itemId(i, kCommandGuiFile), mView->getScript(i)->name.c_str(), nullptr,
            checked(isCurrentGuiFile(mView, *mView->getScript(i))), nullptr);
    if (files > 0) {
        mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        // This shares the command of the file entries, so kMakeDefault must never equal a script
        // index in use.
        mView->addMenuItem(0, itemId(kMakeDefault, kCommandGuiFile), "make default", nullptr, 0, nullptr);
        mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    }
    const KT_ViewControl* root = mView->getRootControl();
    // The sizes shown come from the root control's rectangle, or from this control's own when
    // there is no root. A root of 1000 x 600 at factor 1.5 reads "1500 x 900"; fractions of a
    // pixel are cut off.
    const KT_Rect& r = root ? *root->getPosition() : mBounds;
    const float scale = mView->getGuiScale();
    for (int i = 0; i < kNumSizes; ++i) {
        const float f = kScaleFactors[i];
        // The text is kept in a member because only its character pointer is passed on, and a
        // local string would be gone after this pass of the loop.
        mSizeTexts[i] = std::string(kEditorScaleNames[i].text) + " - " + std::to_string(int(r.w * f)) + " x "
            + std::to_string(int(r.h * f));
        // Values start at 1, one above the table index, and handleMenuItem subtracts it again.
        mView->addMenuItem(0, itemId(i + 1, kCommandSize), mSizeTexts[i].c_str(), nullptr, checked(f == scale),
            nullptr);
    }
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    mView->addMenuItem(0, kCommandAntialiasing, "Text Antialiasing", nullptr,
        checked(antialiasingOn(mView)), nullptr);
    const int gamma = mView->addSubMenu(0, "Gamma", nullptr, false);
    const int current = mView->getGraphicsGamma();
    // An entry with empty text ends the table; the index itself is the gamma setting.
    for (int j = 0; kGammaNames[j].text[0]; ++j)
        mView->addMenuItem(gamma, itemId(j, kCommandGamma), kGammaNames[j].text, nullptr, checked(j == current), nullptr);
    return mView->popUpMenu(0, 0) != 0;
}

// An index of 0 or a missing item means nothing was chosen and counts as handled. Choices from the
// edit menu and from menu 0 are told apart by the tag first, since both may use the same command
// numbers.
bool KT_View_GSwitch::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    const int command = item->id & 0xffff;
    // The unsigned shift keeps a value with its top bit set from turning negative.
    const int value = int(unsigned(item->id) >> 16);
    if (menuTag == kEditMenuTag) {
        // These two edit-menu choices are reported as handled without any effect; the rest go to
        // the base.
        if (command == 16 || (command == kCommandSize && value == 1))
            return true;
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    }
    if (menuTag != 0 || !mView)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    switch (command) {
    case kCommandSize: {
        // Guards the table lookup below, which uses value - 1.
        if (value < 1 || value > kNumSizes)
            return false;
        // The parameter counts steps from full size: value 1 stores -5 for factor 0.5, and value
        // 14 stores 8 for factor 1.8.
        const float stored = float(value - 6); // "100%" stores 0
        ParameterValueSet(1, &stored);
        mView->setGuiScale(kScaleFactors[value - 1]);
        return true;
    }
    case kCommandGuiFile:
        // Has to come before selectTheme, which would otherwise receive the marker as an index.
        if (value == kMakeDefault) {
            mView->makeDefaultTheme();
            return true;
        }
        mView->selectTheme(value);
        // The name is stored only if the script exists and the file port was bound in the
        // constructor; the theme has been selected by then in either case.
        if (const KT_ScriptRecord* script = mView->getScript(value))
            if (mPorts[0].parameter)
                if (KT_View_Interface* vi = mView->getViewInterface())
                    vi->setStringParameterByName("PCore", "GFile", script->name);
        return true;
    case kCommandAntialiasing:
        // Writes the opposite of the current state, then repaints so that text already on screen
        // changes too.
        mView->setPreference(
            "AllViews", "Text Antialiasing", antialiasingOn(mView) ? "NO" : "YES", 0, 1, true);
        mView->repaint();
        return true;
    case kCommandGamma: mView->setGraphicsGamma(value); return true;
    default: return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    }
}

// Later layers cover earlier ones: graphic, background fill, border. The border is inset by half a
// pixel so that its one-pixel line stays inside the bounds.
void KT_View_GSwitch::draw(KT_Context* context)
{
    if (KT_Graphic* graphic = getGraphic(0))
        graphic->draw(context, mBounds, 1);
    if (KT_Colour* back = getColour(0)) {
        context->setColour(back);
        context->fillRect(mBounds);
    }
    if (KT_Colour* border = getColour(1)) {
        context->setColour(border);
        context->strokeRect({ mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1, mBounds.h - 1 }, 1);
    }
}

// Adds no items of its own. The base gets false so that it fills the menu begun here, and the
// caller's ownMenu decides how it ends.
bool KT_View_GSwitch::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    return endEditMenu(ownMenu);
}
