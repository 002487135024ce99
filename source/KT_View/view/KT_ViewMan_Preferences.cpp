// The view's own preferences (skin choice, gamma, the view settings and the engine preferences it shows),
// their registration with the plug-in's preference store and the reactions to their changes; the view
// settings that depend on them.

#include "KT_ViewMan.h"

#include "KT_ConstantTables.h"
#include "KT_Context.h"
#include "KT_DataFolders.h"
#include "KT_GuiObject.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_MIDIAssign.h"
#include "KT_MidiControllerNames.h"
#include "KT_Preferences.h"
#include "KT_PreferencesView.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_PresetListBase.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Declares the preferences of the view, fills in missing values in the store and reacts when one
// changes. getPreferences builds the declarations, registerViewsPreferenceListeners stores
// defaults and registers this view as listener, and notifyPreferenceChanged then acts on each
// change. The kind of a declaration decides the route: kind 3 is passed on to the engine as a
// message, the others are handled in the view. The skin choice is one static object used by all
// views, so its texts are written anew on each call. The methods at the end read or apply single
// settings.
constexpr int kMaxSkinChoices = 20;

KT_PreferenceDeclaration describe(const char* category, const char* name, const char* value, int kind, int flag,
    const KT_NameCell* choices, int count)
{
    KT_PreferenceDeclaration d;
    // The names are copied into the declaration, but options below is only a pointer, so the table
    // of choices has to outlive every copy of the declaration.
    copyName(d.section, category);
    copyName(d.name, name);
    copyName(d.defaultValue, value);
    d.id = 0;
    d.kind = kind;
    d.flag = flag;
    d.scope = KT_PreferenceDeclaration::kScopeAll;
    // The cast treats the table as rows of 32 characters, so a KT_NameCell must be exactly that
    // size for the second and later rows to be found.
    d.options = reinterpret_cast<const char(*)[32]>(choices);
    d.numOptions = count;
    return d;
}

template <size_t N>
KT_PreferenceDeclaration describe(const char* category, const char* name, const char* value, int kind, int flag,
    const KT_NameCell (&choices)[N])
{
    // The count comes from the array type, so adding a row to a table needs no change here.
    return describe(category, name, value, kind, flag, choices, static_cast<int>(N));
}

KT_PreferenceDeclaration describeController(const char* name, const char* value)
{
    const std::vector<KT_NameCell>& cells = getMidiControllerOptionList();
    KT_PreferenceDeclaration d;
    copyName(d.section, "AudioPrefs");
    copyName(d.name, name);
    copyName(d.defaultValue, value);
    d.kind = 3;
    d.flag = 1;
    d.scope = KT_PreferenceDeclaration::kScopeAll;
    // Points into the vector returned by reference above; the declaration is valid only as long as
    // that vector is neither changed nor destroyed.
    d.options = reinterpret_cast<const char(*)[32]>(cells.data());
    d.numOptions = static_cast<int32_t>(cells.size());
    return d;
}

// The skin choice, shared by every view of the process; remade when the number of scripts changes.
struct SkinChoice {
    // description.options points at these rows. They belong to the static object, so declarations
    // handed out by getPreferences can go on using them after the call.
    char options[kMaxSkinChoices][32] = {};
    KT_PreferenceDeclaration description;
    // Stays false until a view with at least two scripts has been seen; notifyPreferenceChanged
    // does not search the rows before that.
    bool made = false;
};

SkinChoice& skinChoice()
{
    static SkinChoice choice;
    return choice;
}

bool same(const char* a, const char* b)
{
    // Null equals nothing, not even another null, so a preference that is not stored never counts
    // as a match.
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

// Built once, on the first call. The first number of a row is its kind, and it matters here: rows
// of kind 3 are listened to and sent to the engine, while a row of kind 1 gets a reaction only if
// notifyPreferenceChanged names it, as it does for the gamma.
const std::vector<KT_PreferenceDeclaration>& KT_ViewMan::getViewPreferenceDescriptions()
{
    // In the order the preferences menu lists them.
    static const std::vector<KT_PreferenceDeclaration> listed {
        describe("AudioPrefs", "BaseLatencyBuffer16", "YES", 3, 1, kYesNoNames),
        describe("AudioPrefs", "SmoothMidiCtrls", "LIGHT", 3, 1, kMidiSmoothingNames),
        describeController("Control A Default", "CC 2 Breath"),
        describeController("Control B Default", "CC 11 Expression"),
        describe("AllViews", "Graphics Gamma", "neutral", 1, 1, kGammaNames, kNumGammaNames),
        describe("All", "MouseWheel Raster", "YES", 1, 1, kYesNoNames),
        describe("AllViews", "DefaultUISize", "100%", 1, 0, kEditorScaleNames),
        describe("AllViews", "KeyControl", "NO", 1, 1, kYesNoNames),
        describe("AllViews", "Text Antialiasing", "YES", 1, 1, kYesNoNames),
        describe("AudioPrefs", "NKS Auto Map", "NO", 3, 1, kYesNoNames),
        describe("AudioPrefs", "NKS Colour Fit", "NO", 3, 1, kYesNoNames),
        describe("AudioPrefs", "PrefixParamNamesWithModule", "NO", 3, 1, kYesNoNames),
        describe("AudioPrefs", "ShortModuleName", "NO", 3, 1, kYesNoNames),
    };
    return listed;
}

const std::vector<KT_PreferenceDeclaration>& KT_ViewMan::getUnlistedPreferenceDescriptions()
{
    // Defined beside the listed ones; read by other parts of the editor (the browser's scrolling) or set
    // in the preferences file only.
    static const std::vector<KT_PreferenceDeclaration> unlisted {
        describe("All", "Convert Units", "off", 3, 1, kConvertUnitsNames),
        describe("All", "Scroll Horizontal", "standard", 4, 1, kScrollDirectionNames),
        describe("AudioPrefs", "Output Clipper Algorithm", "Medium", 3, 1, kClipperAlgorithmNames),
        describe("AudioPrefs", "Output Clipper Threshold", "6 dB", 3, 1, kClipperThresholdNames),
        describe("AudioPrefs", "XY Auto Setup", "if empty", 3, 1, kAutoModeNames),
        describe("AudioPrefs", "Auto Tag Features", "never", 3, 1, kAutoModeNames),
        describe("AudioPrefs", "Number Of Threads", "4", 3, 0, kThreadCountNames),
        describe("AudioPrefs", "SequencerAutoRoot", "YES", 3, 1, kYesNoNames),
        describe("AudioPrefs", "HQ Default", "NO", 3, 1, kYesNoNames),
        describe("AudioPrefs", "Sleepy Default", "NO", 3, 1, kYesNoNames),
    };
    return unlisted;
}

void KT_ViewMan::getPreferences(std::vector<KT_PreferenceDeclaration>& descriptions)
{
    SkinChoice& choice = skinChoice();
    int count = 0;
    // Script i fills row i, and notifyPreferenceChanged relies on that when it turns a row back
    // into a script. Counting ends at the first index without a script or at 20.
    for (; count < kMaxSkinChoices; ++count) {
        const KT_ScriptRecord* script = getScript(count);
        if (!script)
            break;
        // At most 30 characters are kept, which leaves room for the terminator in the 32-character
        // row; a name of 35 characters is offered as its first 30.
        std::snprintf(choice.options[count], sizeof choice.options[count], "%.30s", script->name.c_str());
    }
    // With a single script there is nothing to choose, so the preference is left out altogether.
    if (count > 1) {
        if (!choice.made || choice.description.numOptions != count) {
            choice.description = KT_PreferenceDeclaration {};
            copyName(choice.description.section, "AllViews");
            copyName(choice.description.name, "DefaultSkin");
            choice.description.kind = 1;
            choice.description.scope = KT_PreferenceDeclaration::kScopeAll;
            choice.description.options = choice.options;
            choice.description.numOptions = count;
            choice.made = true;
        }
        // Set on each call, because the object is shared and another view may have left its own
        // first script as the default.
        copyName(choice.description.defaultValue, getScript(0)->name.c_str());
        descriptions.push_back(choice.description);
    }
    const auto& listed = getViewPreferenceDescriptions();
    descriptions.insert(descriptions.end(), listed.begin(), listed.end());
}

bool KT_ViewMan::isListeningTo(const char* name)
{
    // These two are handled in the view itself; every other name has to be a listed preference of
    // kind 3.
    if (same(name, "DefaultSkin") || same(name, "Graphics Gamma"))
        return true;
    for (const KT_PreferenceDeclaration& d : getViewPreferenceDescriptions())
        if (d.kind == 3 && same(name, d.name))
            return true;
    return false;
}

void KT_ViewMan::notifyPreferenceChanged(const char* name, const char* value)
{
    if (!name)
        return;
    if (same(name, "DefaultSkin")) {
        const SkinChoice& choice = skinChoice();
        for (int i = 0; choice.made && i < choice.description.numOptions; ++i) {
            if (!same(choice.options[i], value))
                continue;
            // The stored rows are shared, so this view's own list is asked again; it may have no
            // script at that index.
            if (const KT_ScriptRecord* script = getScript(i)) {
                // Saved with the plug-in's state, so the choice comes back with the project.
                if (mViewInterface)
                    mViewInterface->setStringParameterByName("PCore", "GFile", script->name);
                selectTheme(i);
            }
        }
        return;
    }
    if (same(name, "Graphics Gamma")) {
        if (mGraphics) {
            // The lock covers only the unloading; it is released at the end of this block, before
            // the repaint below.
            std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
            mGraphics->unload(true);
        }
        // While the preferences are being read no repaint is started from here; the graphics have
        // been unloaded all the same.
        if (!KT_Preferences::isReading.load())
            repaint();
        return;
    }
    for (const KT_PreferenceDeclaration& d : getViewPreferenceDescriptions()) {
        if (d.kind != 3 || !same(name, d.name) || !mViewInterface)
            continue;
        // Name and value travel as one text, for example "NKS Auto Map:YES". A null value leaves
        // nothing after the colon.
        const std::string text = std::string(name) + ":" + (value ? value : "");
        mViewInterface->sendInterComMessage("AudioMan", "COM_SET_AUDIO_PREF", text.c_str());
    }
}

void KT_ViewMan::registerViewsPreferenceListeners()
{
    KT_PreferencesView* store = getPreferencesView();
    if (!store)
        return;
    std::vector<KT_PreferenceDeclaration> descriptions;
    // Each declaration goes through the same order below: store a value if there is none, attach
    // the description, register the listener, then ask the engine.
    getPreferences(descriptions);
    KT_PresetManager::getInstance().appendPreferenceDescriptions(descriptions);
    for (const KT_PreferenceDeclaration& d : descriptions) {
        if (same(d.name, "DefaultSkin")) {
            // The default for the skin is worked out by defaultSkinName instead of being taken
            // from the declaration, whose default is simply the first script.
            if (!getPreference("AllViews", "DefaultSkin", 0))
                setPreference("AllViews", "DefaultSkin", defaultSkinName().c_str(), 0, 1, false);
        } else if (!getPreference(d.section, d.name, d.id)) {
            if (d.kind == 3)
                setPreferenceSilently(d.section, d.name, d.defaultValue, d.id, d.kind, false);
            else
                setPreference(d.section, d.name, d.defaultValue, d.id, d.kind, false);
        }
        // Comes after the defaults have been stored, so that the lookup can find an entry for a
        // preference that was missing until now.
        KT_PreferencesView::setPreferenceUIInf(store->findPreference(d.section, d.name, d.id), &d);
        // The test for kind 3 also takes in declarations added by the preset manager, whose names
        // isListeningTo does not know.
        if (isListeningTo(d.name) || d.kind == 3)
            registerListenerToPreference(d.section, d.name, d.id, this);
        // Sends the name alone. It follows the registration, so this view is already listening
        // when the engine is asked for its value.
        if (d.kind == 3 && mViewInterface)
            mViewInterface->sendInterComMessage("AudioMan", "COM_REQUEST_AUDIO_PREF", d.name);
    }
}

std::string KT_ViewMan::defaultSkinName()
{
    std::string path;
    selectScriptFromPreference(path);
    // An engine script comes first, then the name filled in from the preference, and last the
    // plug-in's sub name with ".txt" added.
    if (const KT_ScriptRecord* named = findEngineScript())
        return getScriptNameForFile(named->file);
    // rfind with position 0 tests for a prefix, so a longer text that begins with "default.txt"
    // passes as well. Any other name has to be in the script list.
    if (path.rfind("default.txt", 0) == 0 || findScript(path.c_str()))
        return path;
    return KT_DataFolders::nameCell(mPluginInfo.sub) + ".txt";
}

void KT_ViewMan::unregisterViewsPreferenceListeners()
{
    debugPrint("KT_ViewMan::unregisterViewsPreferenceListeners");
    const KT_ViewInstanceRecord* record = findInstanceRecord();
    if (!record || !record->preferences)
        return;
    std::vector<KT_PreferenceDeclaration> descriptions;
    // Builds the declarations afresh instead of keeping a list from the registration; the check in
    // the loop skips those that the store does not hold.
    getPreferences(descriptions);
    for (const KT_PreferenceDeclaration& d : descriptions) {
        // A view that never registered (no editor start) has nothing to take back.
        if (!isListeningTo(d.name) || !record->preferences->findPreference(d.section, d.name, d.id))
            continue;
        debugPrint("unregister %s:%s:'%s' from prefs", getName(), d.section, d.name);
        unregisterListenerToPreference(d.section, d.name, d.id, this);
    }
}

void KT_ViewMan::loadPreferences()
{
    KT_Preferences::readPreferences(&mPluginInfo, getPreferencesStorage());
}

bool KT_ViewMan::addPreferencesPane()
{
    if (!mRoot)
        return false;
    const auto findPane = [this] {
        // The cast is unchecked, so the name "preferencesPane" must belong to a KT_ViewControl. A
        // failed search stays null.
        return static_cast<KT_ViewControl*>(KT_GuiObject::findByName(mRoot, "preferencesPane"));
    };
    // Loaded once at most: later calls find the pane in the tree and only make it visible.
    if (!findPane()) {
        debugPrint("rootControl.name %s", mRoot->getName());
        const char* parent = KT_GuiObject::findByName(mRoot, "MainPane") ? "MainPane" : mRoot->getName();
        // An own copy, so the name passed to the loader does not depend on text held by a control
        // while the setup is loaded.
        const std::string placeholder = parent;
        loadOptionalSetup(getPath(kPathPreferencesMenu), placeholder.c_str());
    }
    KT_ViewControl* pane = findPane();
    if (!pane) {
        debugPrint(KT_LogLevel::warning, "preferencesPane still not loaded!!");
        return false;
    }
    pane->setVisible(true, 1, false);
    return true;
}

void KT_ViewMan::loadMidiAssignments()
{
    const auto path = MidiAssignMap::getFilePath(KT_DataFolders::nameCell(mPluginInfo.manufacturer),
        KT_DataFolders::nameCell(mPluginInfo.main), KT_DataFolders::nameCell(mPluginInfo.sub));
    KT_PreferencesView* store = getPreferencesView();
    // The path is empty when none could be formed. Without a path or a store the assignments stay
    // as they are and an error is logged.
    if (!path || !store) {
        debugPrint(KT_LogLevel::error, "ERROR: Can't load MIDI assign file.");
        return;
    }
    store->loadMidiAssignMap(path->string().c_str(), mViewInterface);
}

// View settings ----------------------------------------------------------------------------------

void KT_ViewMan::setGraphicsGamma(int index)
{
    // A negative level is as undefined as one past the table.
    if (index >= kNumGammaNames || index < 0) {
        debugPrint("inGamma %d", index);
        // The same fallback index that getGraphicsGamma returns for a missing or unknown value.
        index = 2;
    }
    const char* name = kGammaNames[index].text;
    // An unchanged level ends here, which saves unloading all graphics for nothing. If nothing is
    // stored yet the comparison fails and the level is written.
    if (same(getPreference("AllViews", "Graphics Gamma", 0), name)) {
        debugPrint("inGamma == graphicsGamma - %d", index);
        return;
    }
    setPreference("AllViews", "Graphics Gamma", name, 0, 1, true);
    debugPrint("graphics Gamma %s", name);
    if (mGraphics) {
        debugPrint("RELOAD INITIATED");
        std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
        mGraphics->unload(true);
    }
}

int KT_ViewMan::getGraphicsGamma()
{
    const char* value = getPreference("AllViews", "Graphics Gamma", 0);
    if (!value) {
        // Never chosen yet (a first run): the default, without a warning.
        debugPrint("KT_ViewMan::getGraphicsGamma(): no gamma stored yet, the default");
        return 2;
    }
    const int32_t index
        = KT_View_Property::findEnumIndex(reinterpret_cast<const KT_View_Property::ItemName*>(kGammaNames), value);
    // Guards both ends, so callers can use the result as an index into kGammaNames without a check
    // of their own.
    if (index >= 0 && index < kNumGammaNames)
        return index;
    debugPrint(KT_LogLevel::warning, "ALERT! int\tKT_ViewMan::getGraphicsGamma() undefined value");
    return 2;
}

int KT_ViewMan::getConvertUnitsMode()
{
    const char* value = getPreference("All", "Convert Units", 0);
    // The position in the table is the mode. A missing value skips the loop and gives 0, the same
    // as an unknown one.
    for (int i = 0; value && i < static_cast<int>(std::size(kConvertUnitsNames)); ++i)
        if (same(value, kConvertUnitsNames[i].text))
            return i;
    return 0;
}

void KT_ViewMan::setOrigin(float x, float y)
{
    if (mRoot) {
        // Kept relative to the root's own position: with x = 30 and a root at 10 the origin is 20,
        // so a window point at 35 becomes 15. The context below gets the offset as passed in.
        mOriginX = x - mRoot->getPosition()->x;
        mOriginY = y - mRoot->getPosition()->y;
    }
    if (KT_Context* context = getContext())
        context->setOffset(x, y);
}

bool KT_ViewMan::acceptsDoubleClickAt(vec2 windowPoint, int)
{
    if (mInputBlocked)
        return false;
    // Undoes the drawing transform, first the offset and then the scale. With origin 10 and scale
    // 2, a window x of 111 becomes 101, then 50.5, and is rounded to 51.
    vec2 point { windowPoint.x - mOriginX, windowPoint.y - mOriginY };
    if (mGuiScale != 1) {
        point.x *= mInverseGuiScale;
        point.y *= mInverseGuiScale;
    }
    point = { std::round(point.x), std::round(point.y) };
    KT_ViewControl* control = mRoot ? mRoot->findControlAt(point, false, nullptr) : nullptr;
    // Only a control outside edit mode decides for itself. Empty space and controls being edited
    // accept the double click.
    if (control && !(control->getEditState() & KT_ViewControl::kEditMode))
        return control->acceptsDoubleClick();
    return true;
}
