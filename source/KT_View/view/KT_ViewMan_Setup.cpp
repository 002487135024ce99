// Which setup scripts exist, how the view chooses and reads them, and how it
// writes the edited setup back: the main skin, themes, the default file, pane
// templates and the built-in error screen.

#include "KT_ViewMan.h"
#include "KT_Console.h"

#include "KT_Colour.h"
#include "KT_ControlsRegistrar.h"
#include "KT_ConstantTables.h"
#include "KT_Context.h"
#include "KT_Cursor.h"
#include "KT_DataFolders.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_FileView.h"
#include "KT_FilesystemSupport.h"
#include "KT_Graphic.h"
#include "KT_Locale.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_PreferencesView.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"
#include "KT_View_Label.h"
#include "KT_View_Pane.h"
#include "KT_ValueToString.h"
#include "KT_parameter.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// saveSetupAs writes this marker in place of the pane's name, and loadSetupPlaceholder replaces it
// with the name of the pane the template is loaded into.
constexpr const char* kPlaceholder = "*placeholder*";
constexpr const char* kNoResources = "Installation Issue: No GUI resources";
// The index is the scale step plus 5: step 0 gives index 5 and 1.0, step 3 gives index 8 and 1.3.
// Entries must stay in the order of kEditorScaleNames, as applyInitialGuiScale uses one index for
// both.
constexpr float kGuiScales[16] = { 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f,
    1.8f, 1.9f, 2.0f };



// This goes through parseGuiScript like any setup file, so the colours and the pane must stand
// before the lines that use them. loadFallbackSetup relies on the names of the pane and labels and
// on the size of 600 by 400.
const char kFallbackScript[] =
    "COLOUR name='defaultBackground' rgba='c0c0c0ff'\n"
    "COLOUR name='defaultBorder' rgba='000000ff'\n"
    "COLOUR name='defaultText' rgba='000000ff'\n"
    "CONTROL type='Pane' name='MsgPane' bounds='0.00 0.00 600.00 400.00' parent='root' layerMask='ffffffff'\n"
    "PROPERTY control='MsgPane' name='colours' id='0' value='defaultBackground'\n"
    "PROPERTY control='MsgPane' name='colours' id='1' value='defaultBorder'\n"
    "PROPERTY control='MsgPane' name='colours' id='2' value='none'\n"
    "PROPERTY control='MsgPane' name='colours' id='3' value='none'\n"
    "PROPERTY control='MsgPane' name='layer' id='0' value='Layer 1'\n"
    "CONTROL type='Label' name='Message3' bounds='000.00 000.00 600.00 100.00' parent='MsgPane' layerMask='ffffffff'\n"
    "CONTROL type='Label' name='Message' bounds='000.00 100.00 600.00 100.00' parent='MsgPane' layerMask='ffffffff'\n"
    "CONTROL type='Label' name='Message2' bounds='000.00 200.00 600.00 50.00' parent='MsgPane' layerMask='ffffffff'\n"
    "CONTROL type='Label' name='Message4' bounds='000.00 250.00 600.00 50.00' parent='MsgPane' layerMask='ffffffff'";

const char kBannerTop[] = "\n\n/********************************************************";
const char kBannerBlank[] = "\n*                                                       *";
const char kBannerBottom[] = "\n********************************************************/";

// The title has to bring its own leading line break and the star at both ends, since it is written
// between the blank rows as it stands.
void writeBanner(std::FILE* file, const char* title, bool cursors = false)
{
    std::fputs(kBannerTop, file);
    std::fputs(kBannerBlank, file);
    std::fputs(title, file);
    std::fputs(kBannerBlank, file);
    std::fputs(kBannerBottom, file);
    if (cursors)
        std::fputs("\n\n", file);
}

/** Every occurrence of the marker replaced; text a replacement put in is not searched again. */
std::string replacePlaceholder(const std::string& text, const std::string& parent, bool& found)
{
    std::string out;
    found = false;
    size_t from = 0;
    for (size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, from)) {
        out.append(text, from, at - from);
        out += parent;
        from = at + std::strlen(kPlaceholder);
        found = true;
    }
    // This adds what follows the last marker. Without any marker it copies the whole text, and
    // found stays false.
    out.append(text, from, std::string::npos);
    return out;
}

std::string subName(const KT_ProcessDescription& info)
{
    // The length is bounded by the field size, so a name that fills the field without a
    // terminating zero is still read correctly.
    return std::string(info.sub, strnlen(info.sub, sizeof info.sub));
}

// The loop covers the siblings and the recursion covers the children, so a call with the root
// reaches the whole tree.
void clearEditModeMarks(KT_ViewControl* control)
{
    for (KT_ViewControl* c = control; c; c = c->nextControl()) {
        c->setEditState(c->getEditState() & ~KT_ViewControl::kEditMode);
        // The state is read back after clearing, so an entry is logged just for a control that
        // still reports the bit.
        if (c->getEditState() & KT_ViewControl::kEditMode)
            debugPrint("EDITABLE: %s", c->getName());
        clearEditModeMarks(c->firstChildControl());
    }
}

// Grows extent to cover the descendants; the caller must fill it with a real rectangle first.
// Positions are compared as they are, without adding a parent's origin.
void uniteWithDescendants(KT_ViewControl* control, KT_Rect& extent)
{
    for (KT_ViewControl* c = control->firstChildControl(); c; c = c->nextControl()) {
        const KT_Rect* b = c->getPosition();
        // The right and bottom edges are taken before x and y move, because they depend on the old
        // origin. With extent 0 0 100 50 and a child at 90 -10 30 20, the edges are 120 and 50, y
        // becomes -10 and the result is 0 -10 120 60.
        const float right = std::max(extent.x + extent.w, b->x + b->w);
        const float bottom = std::max(extent.y + extent.h, b->y + b->h);
        extent.x = std::min(extent.x, b->x);
        extent.y = std::min(extent.y, b->y);
        extent.w = right - extent.x;
        extent.h = bottom - extent.y;
        uniteWithDescendants(c, extent);
    }
}

} // namespace

std::string KT_ViewMan::fileNamePart(const std::string& path)
{
    // Both separators count on every platform: 'Skins\Dark/a.txt' gives 'a.txt'. A path that ends
    // in a separator gives an empty name.
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The result is empty while no Scripts folder is set, and callers check for that before they touch
// the file.
std::string KT_ViewMan::defaultFilePath() const
{
    const std::string& scripts = getPath(kPathScripts);
    if (scripts.empty())
        return std::string();
    return (fs::path(scripts) / (subName(mPluginInfo) + "default.txt")).string();
}

void KT_ViewMan::setScriptPathDefault(int index, const char* fileName)
{
    const std::string& scripts = getPath(kPathScripts);
    // A path that is already set is kept, and without a Scripts folder the entry stays empty.
    if (getPath(index).empty() && !scripts.empty())
        setPath(index, (fs::path(scripts) / fileName).string());
}

// Reads one setup file into the view and shows the built-in error screen if it cannot be read. An
// editable of -1 with an empty path selects the configured setup and makes it editable; otherwise
// any value but 0 means editable.
void KT_ViewMan::loadSetup(const std::string& givenPath, int editable, const char* placeholderParent)
{
    // The argument may refer to a stored path, as it does in applyTheme, so the work is done on a
    // copy.
    std::string path = givenPath;
    if (editable == -1 && path.empty()) {
        path = getPath(kPathSetup);
        if (path.empty()) {
            debugPrint(KT_LogLevel::error, "ERROR(KT_ViewMan::loadSetup): view setup path invalid.");
            loadFallbackSetup(kNoResources, false);
            return;
        }
        editable = 1;
    }
    debugPrint("LOADING %s", path.c_str());
    resetScriptReader();
    KT_FileView::FileMap map(path);
    // saveGuiScript writes to mSetupPath. A template loaded into a pane must not change it, or the
    // next save would overwrite the template with the whole skin.
    if (!placeholderParent)
        mSetupPath = path;
    if (!map.data() || map.size() == 0) {
        debugPrint(KT_LogLevel::warning, "ALERT Installation Issue: No GUI resources");
        loadFallbackSetup(kNoResources, false);
        return;
    }
    // The parser takes its length as an int, so larger files are turned away before the
    // conversion.
    if (map.size() >= 0x7fffffff) {
        loadFallbackSetup("Installation Issue: GUI Script empty", false);
        return;
    }
    const std::string text(map.data(), static_cast<size_t>(map.size()));
    // Unlike mSetupPath, this is set once the file has proved readable, so after a failed load it
    // still names the earlier setup.
    if (!placeholderParent)
        mSetupName = path;
    loadSetupPlaceholder(text, editable, placeholderParent);
}

void KT_ViewMan::loadSetupPlaceholder(const std::string& text, int editable, const char* placeholderParent)
{
    std::string script = text;
    if (placeholderParent) {
        bool found = false;
        script = replacePlaceholder(text, placeholderParent, found);
        // A template without the marker is not read at all, since nothing in it would tie its
        // controls to the requested parent.
        if (!found) {
            debugPrint(KT_LogLevel::warning, "'*placeholder*' not found but parent set in loadSetup!");
            return;
        }
    }
    // The size is checked again because putting in a long parent name can make the text grow.
    if (script.size() >= 0x7fffffff)
        return;
    parseGuiScript(script.c_str(), static_cast<int>(script.size()), editable != 0);
    if (mEditRootView)
        mEditRootView->setVisible(true, -1, false);
}

// True means that an inject path was set and loading was started; loadSetup does not report
// whether the file could be read.
bool KT_ViewMan::injectSetup(int editable, const char* placeholderParent)
{
    const std::string path = getPath(kPathInject);
    if (path.empty()) {
        debugPrint(KT_LogLevel::error, "ERROR(KT_ViewMan::injectSetup): could not load inject file.");
        return false;
    }
    loadSetup(path, editable, placeholderParent);
    return true;
}

void KT_ViewMan::includeSetup(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    debugPrint("filename %s", name.c_str());
    std::string path;
    // The name 'default' stands for a choice, not a file. A theme yields a path that can be used
    // as it is, while index 0 may yield a bare file name that is joined to the Scripts folder.
    if (name == "default") {
        std::string chosen;
        // mThemeIndex has to be current before the file is read, as the graphics created from it
        // take this index.
        mThemeIndex = selectScriptFromPreference(chosen);
        if (mThemeIndex != 0 || chosen.empty() || fs::path(chosen).is_absolute())
            path = chosen;
        else if (!getPath(kPathScripts).empty())
            path = (fs::path(getPath(kPathScripts)) / chosen).string();
    } else if (!getPath(kPathScripts).empty()) {
        path = (fs::path(getPath(kPathScripts)) / name).string();
    }
    debugPrint("loadSetup %s", path.c_str());
    // If no Scripts folder is set, the path may still be empty here. The editable argument is 0 or
    // 1 and not -1, so loadSetup does not switch to the configured setup.
    loadSetup(path, mEditorMode ? 1 : 0, nullptr);
}

// Returns null if the interface, the parameter or its value is missing, or if no script bears that
// name, so the caller can move on to its next source.
const KT_ScriptRecord* KT_ViewMan::findEngineScript() const
{
    const KT_parameter* p = mViewInterface ? mViewInterface->findParameter("PCore", "GFile") : nullptr;
    const auto* value = p ? static_cast<const char*>(mViewInterface->getParameterValue(p->ParamID)) : nullptr;
    // The value is read up to 256 characters, so a missing terminating zero cannot carry the read
    // further.
    return value ? findScript(std::string(value, strnlen(value, 256)).c_str()) : nullptr;
}

// The engine's choice comes first, then the user's default skin, then the default file. path
// receives the file and the return value is its theme index.
int KT_ViewMan::selectScriptFromPreference(std::string& path)
{
    if (const KT_ScriptRecord* script = findEngineScript()) {
        debugPrint("!KT_STD::Strcmp( G_File, AScript->name ) %s", script->name.c_str());
        path = script->file.string();
        return script->themeIndex;
    }
    if (const char* preferred = getPreference("AllViews", "DefaultSkin", 0)) {
        if (const KT_ScriptRecord* script = findScript(preferred)) {
            path = script->file.string();
            debugPrint("will load %s, because it's set as user preference default skin", path.c_str());
            return script->themeIndex;
        }
    }
    // For a sub name of 'Abc' this is 'Abcdefault.txt', without a folder; includeSetup adds that.
    path = subName(mPluginInfo) + "default.txt";
    return 0;
}

void KT_ViewMan::scanScripts()
{
    const auto themes = SFindDirectory(22, 1, KT_DataFolders::nameCell(mPluginInfo.manufacturer),
        KT_DataFolders::nameCell(mPluginInfo.main), KT_DataFolders::nameCell(mPluginInfo.sub), kFolderMustExist);
    if (!themes)
        return;
    const std::string scriptName = subName(mPluginInfo) + ".txt";
    std::error_code error;
    // Numbering starts at 1 because index 0 marks scripts that belong to no theme folder.
    int themeIndex = 1;
    for (fs::directory_iterator it(themes->string(), error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory(error))
            continue;
        const fs::path folder = it->path();
        const fs::path scripts = folder / "Scripts";
        // A theme folder without a Scripts folder gets an empty one, so this scan can write to
        // disk.
        if (!fs::exists(scripts, error))
            fs::create_directory(scripts, error);
        const fs::path script = scripts / scriptName;
        if (!fs::is_regular_file(script, error))
            continue;
        addScript(script, folder.filename().string(), themeIndex, fs::exists(folder / "EditorSetup.txt", error));
        loadImages((folder / "Images").string(), themeIndex);
        // Just folders with a script take a number: if A, B and C are met in this order and B has
        // none, A is 1 and C is 2. The directory order is not defined, so an index should not be
        // stored as a lasting name for a theme; use the script name.
        ++themeIndex;
    }
}

void KT_ViewMan::loadImages(const std::string&, int)
{
}

// Removes the loaded skin and puts an empty edit root view in its place, ready for the next
// loadSetup. The undo history and the pointers to controls are dropped before the tree is deleted.
void KT_ViewMan::clearSetup()
{
    if (getUndoHistory() || hasUndoGroupOpen()) {
        flushUndo();
        mTimerHead = nullptr;
        rebuildDisplayChain();
    }
    freeOnTopLists();
    mSelectedControl = nullptr;
    mCurrentPage.clear();
    if (mEditRootView) {
        KT_ViewControl* old = mEditRootView;
        // The member is cleared before the delete, so code that runs while the tree is taken down
        // finds null and not a dying control.
        mEditRootView = nullptr;
        mErrorPane = nullptr;
        // The view is unhooked from its parent first, so the remaining tree keeps no link to
        // deleted memory.
        old->remove();
        delete old;
        rebuildTimerChain();
    }
    const KT_Rect* area = mRoot ? mRoot->getPosition() : nullptr;
    // The new view takes the size of the root, or 0 by 0 when there is none; fitToSkin sets the
    // size later outside the editor.
    const KT_Rect bounds { 0, 0, area ? area->w : 0, area ? area->h : 0 };
    auto* rootView = new KT_RootView(this, &bounds);
    mEditRootView = rootView;
    // With an existing root the view becomes its first child, ahead of the editor's tool controls.
    // Otherwise it becomes the root itself.
    if (mRoot) {
        mRoot->addControl(rootView, -1, true);
        rootView->makeFirst();
    } else {
        addControl(rootView, nullptr);
    }
    rebuildDisplayChain();
}

// Measures the skin with all its descendants, moves it so that the top left corner of that area
// lies on the origin, and sizes both root views to it. Without a loaded skin nothing changes.
void KT_ViewMan::fitToSkin(float originX, float originY, KT_Rect* viewRect)
{
    KT_ViewControl* skin = mEditRootView ? mEditRootView->firstChildControl() : nullptr;
    if (!skin)
        return;
    KT_Rect extent = *skin->getPosition();
    uniteWithDescendants(skin, extent);
    // A descendant that reaches out to x = -10 makes the skin move right by 10 when the origin is
    // 0.
    skin->moveBy(false, false, originX - extent.x, originY - extent.y);
    for (KT_ViewControl* c : { mRoot, mEditRootView }) {
        if (!c)
            continue;
        // changeBounds gets differences here: a root 600 wide with an extent of 800 receives 200.
        c->changeBounds(false, 0, 0, extent.w - c->getPosition()->w, extent.h - c->getPosition()->h);
    }
    // The caller's rectangle is scaled while the controls stay unscaled: an extent of 600 at scale
    // 1.5 gives a width of 900.
    if (viewRect) {
        viewRect->w = extent.w * getGuiScale();
        viewRect->h = extent.h * getGuiScale();
    }
}

// Replaces the loaded skin by the script at this list position, which is not the same thing as its
// theme index. Returns false and leaves the skin alone if there is no such entry.
bool KT_ViewMan::applyTheme(int index)
{
    // Drawing is off while the tree is torn down and rebuilt. Every return path has to switch it
    // on again, or the view stays blank.
    mAbsolutelyNoDrawing = true;
    const KT_ScriptRecord* script = getScript(index);
    if (!script) {
        mAbsolutelyNoDrawing = false;
        return false;
    }
    // Scripts read below can add records through ALTERNATIVE lines, so the entry is copied before
    // loading starts.
    const KT_ScriptRecord entry = *script;
    clearSetup();
    if (entry.themeIndex != 0) {
        mThemeIndex = entry.themeIndex;
        loadSetup(entry.file.string(), mEditorMode ? 1 : 0, nullptr);
    } else {
        mThemeIndex = 0;
        // The chosen file also becomes the configured setup path, which makeDefaultTheme reads
        // later. Without a Scripts folder the earlier setup path is loaded again.
        if (!getPath(kPathScripts).empty())
            setPath(kPathSetup, (fs::path(getPath(kPathScripts)) / entry.file).string());
        loadSetup(getPath(kPathSetup), mEditorMode ? 1 : 0, nullptr);
    }
    // In the editor the window keeps its size, so fitting is left out.
    if (!mEditorMode) {
        const KT_Rect* area = mRoot ? mRoot->getPosition() : nullptr;
        fitToSkin(area ? area->x : 0, area ? area->y : 0, nullptr);
        if (mRoot)
            mRoot->setVisible(true, -1, true);
    }
    if (mRoot)
        mRoot->sendMessage(KT_ViewControl::kFlagControl, KT_ViewControl::kMessagePreferencesChanged, 0,
            reinterpret_cast<void*>(static_cast<intptr_t>(mUiOpenCount)));
    KT_STD::consolePrintf("done loading '%s'\n", getPath(kPathSetup).c_str());
    // Both chains are rebuilt from the new controls before drawing is allowed again.
    rebuildDisplayChain();
    rebuildTimerChain();
    mAbsolutelyNoDrawing = false;
    scheduleModulatorActivityUpdate(false);
    return true;
}

// Writes a default file of one line that leads to the current skin, and stores the skin's name as
// the user's preference. readDefaultScriptName reads the same line back, so the two must agree on
// its exact form.
void KT_ViewMan::makeDefaultTheme()
{
    const std::string defaultFile = defaultFilePath();
    if (defaultFile.empty()) {
        debugPrint(KT_LogLevel::error, "Not a valid script path, can't make default");
        return;
    }
    std::string line;
    std::string preference;
    if (mThemeIndex != 0) {
        // The entry at the list position equal to the theme index, as applyTheme addresses entries.
        const KT_ScriptRecord* script = getScript(mThemeIndex);
        if (!script) {
            debugPrint(KT_LogLevel::error, "Not a valid script, can't make default");
            return;
        }
        line = "THEME name='" + script->name + "'\n";
        preference = script->name;
    } else {
        const std::string& loaded = getPath(kPathSetup);
        std::error_code error;
        // The default file must not be made to include itself. equivalent also recognises the same
        // file under another spelling of its path; it gives false on an error, and the plain
        // comparison then still catches identical text.
        if (loaded.empty() || fs::equivalent(loaded, defaultFile, error) || loaded == defaultFile) {
            debugPrint(KT_LogLevel::error, "Couldn't make default: Editor opened on default theme...");
            return;
        }
        const std::string file = fileNamePart(loaded);
        // A loaded path that ends in 'Abc.txt' gives the line INCLUDE filename='Abc.txt'; the
        // folder is left out because includeSetup adds it.
        line = "INCLUDE filename='" + file + "'\n";
        preference = getScriptNameForFile(file);
    }
    std::FILE* out = std::fopen(defaultFile.c_str(), "wb+");
    if (!out) {
        debugPrint(KT_LogLevel::error, "couldn't write: '%s'", defaultFile.c_str());
        return;
    }
    std::fputs(line.c_str(), out);
    std::fclose(out);
    if (mThemeIndex != 0)
        debugPrint("new default theme: '%s'", preference.c_str());
    else
        debugPrint("new default: '%s'", fileNamePart(getPath(kPathSetup)).c_str());
    // If no record matches the file, the name is empty and the earlier preference remains.
    // selectScriptFromPreference asks that preference before it turns to the default file.
    if (!preference.empty())
        setPreferenceSilently("AllViews", "DefaultSkin", preference.c_str(), 0, 1, true);
}

bool KT_ViewMan::readDefaultScriptName(std::string& name) const
{
    const std::string defaultFile = defaultFilePath();
    std::error_code error;
    if (defaultFile.empty() || !fs::is_regular_file(defaultFile, error))
        return false;
    std::ifstream in(defaultFile, std::ios::binary);
    std::string first;
    std::getline(in, first);
    // Just the first line matters, cut to 255 characters.
    if (first.size() > 255)
        first.resize(255);
    // The file is opened as binary, so a Windows line ending leaves its carriage return in the
    // line.
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    const bool theme = first.rfind("THEME", 0) == 0;
    const std::string prefix = theme ? "THEME name='" : "INCLUDE filename='";
    if (first.rfind(prefix, 0) != 0)
        return false;
    // In THEME name='Dark' the prefix is 12 characters long and the closing quote is at 16, which
    // gives the 4 characters of Dark. Without a closing quote the rest of the line is taken.
    const std::string scanned = first.substr(prefix.size(), first.find('\'', prefix.size()) - prefix.size());
    for (const KT_ScriptRecord& r : mScripts) {
        // A THEME line may give the record's name or its file, while an INCLUDE line is matched by
        // file alone.
        if ((theme && (r.name == scanned || r.file == scanned)) || (!theme && r.file == scanned)) {
            name = r.name;
            return true;
        }
    }
    return false;
}

// The whole stored path must match, so a bare file name finds just records that were registered
// without a folder. No match gives an empty string.
std::string KT_ViewMan::getScriptNameForFile(const fs::path& file) const
{
    for (const KT_ScriptRecord& r : mScripts)
        if (r.file == file)
            return r.name;
    return std::string();
}

const KT_ScriptRecord* KT_ViewMan::findScriptForPreference() const
{
    const std::string file = fileNamePart(mSetupName);
    for (const KT_ScriptRecord& r : mScripts) {
        // Theme scripts share one file name, as scanScripts looks for the same name in every
        // folder, so they must match by full path. For the others the file name is enough.
        if (r.themeIndex != 0 ? r.file == mSetupName : fileNamePart(r.file.string()) == file)
            return &r;
    }
    return nullptr;
}

// Writes the view as a script that parseGuiScript can read back. The order of the sections
// matters: colours, graphics, cursors and controls have to exist before the lines that name them.
void KT_ViewMan::saveGuiScript()
{
    if (mEditRootView)
        mEditRootView->sendMessage(KT_ViewControl::kFlagControl, KT_ViewControl::kMessageAnnounceDisposal, 0, nullptr);
    debugPrint("saving to %s", mSetupPath.c_str());
    // The script is made in memory and replaces the file whole: a failed write leaves the old skin as it was.
    char* bytes = nullptr;
    size_t size = 0;
    // The stream allocates the buffer itself. An empty setup path leaves the file null and ends
    // the save here.
    std::FILE* file = mSetupPath.empty() ? nullptr : open_memstream(&bytes, &size);
    if (!file) {
        debugPrint("Contact us - I'll have our support team assigned to you");
        return;
    }
    writePreferenceDefaults(file);
    if (mColoursHead) {
        writeBanner(file, "\n*\t\t\t\t\t   Colours                           *");
        for (KT_Tree* c = mColoursHead; c; c = c->next)
            c->receiveMessage(this, KT_Colour::kMessageWriteSetup, 0, file);
    }
    if (mGraphics) {
        writeBanner(file, "\n*\t\t\t\t\t Graphics                            *");
        for (KT_Tree* g = mGraphics; g; g = g->next)
            g->receiveMessage(this, KT_Graphic::kMessageWriteSetup, 0, file);
        // The second pass starts after each graphic has had its first, so lines written now can
        // refer to any graphic in the list.
        for (KT_Tree* g = mGraphics; g; g = g->next)
            g->receiveMessage(this, KT_Graphic::kMessageWriteSetupSecondPass, 0, file);
    }
    if (!mCursors.empty()) {
        writeBanner(file, "\n*                       Cursors                         *", true);
        const std::vector<std::string> used = KT_Cursor::collectCursorNames(mRoot);
        // Cursors that no control in the tree uses are left out of the file. The binary search
        // needs the collected names in sorted order.
        for (const auto& [name, cursor] : mCursors)
            if (std::binary_search(used.begin(), used.end(), name))
                cursor.outputSetup(file);
    }
    KT_ViewControl* first = mEditRootView ? mEditRootView->firstChildControl() : nullptr;
    if (first) {
        writeBanner(file, "\n*\t\t\t\t\t Controls                            *");
        // The controls are written as a complete tree before any property, since a PROPERTY or
        // LISTENER line has no effect while its control does not exist.
        first->outputSetupTree(file);
    }
    if (first || mEditRootView) {
        writeBanner(file, "\n*\t\t\t\t\tProperties                           *");
        // The root view writes its own listener lines (second pass), though it has no CONTROL line.
        if (mEditRootView)
            mEditRootView->receiveMessage(this, 41, 0, file);
        if (first)
            first->outputPropertiesTree(file);
    }
    std::fprintf(file, "\n\nV_PROPERTY name='ObjectInstance' id='0' value='%d'", mObjectInstance);
    // The buffer and its size are final once the stream is closed, so the text is copied after
    // this. The buffer then belongs to this method, which frees it.
    std::fclose(file);
    const std::string text(bytes ? bytes : "", size);
    std::free(bytes);
    std::string error;
    if (KT_FilesystemSupport::replaceFile(mSetupPath, text, error) != KT_FilesystemSupport::ReplaceResult::replaced) {
        debugPrint(KT_LogLevel::error, "ERROR(KT_ViewMan::saveGuiScript): %s not saved: %s", mSetupPath.c_str(), error.c_str());
        KT_Dialog::showPlainMessageBox(this, translate("Skin Not Saved"),
            translate("The skin could not be saved; the file keeps its previous contents.") + "\n\n" + error,
            KT_Dialog::kButtonOk, KT_Dialog::kStyleCritical);
        // The undo history survives a failed save; it is cleared below once the file has been
        // replaced.
        return;
    }
    if (getUndoHistory() || hasUndoGroupOpen()) {
        flushUndo();
        rebuildTimerChain();
    }
}

void KT_ViewMan::writePreferenceDefaults(std::FILE* file)
{
    // Without an instance record or preferences, the script simply has no default lines.
    const KT_ViewInstanceRecord* record = findInstanceRecord();
    if (record && record->preferences)
        record->preferences->outputDefaults(file);
}

// Writes the children of a pane as a template next to the current setup. The pane itself is not
// written, because the template is meant to be loaded into another one.
void KT_ViewMan::saveSetupAs(KT_ViewControl* pane)
{
    if (!pane)
        return;
    const std::string paneName = pane->getName();
    // The name becomes part of a file name, so one with a slash or two dots is refused before a
    // path is built.
    if (paneName.find('/') != std::string::npos || paneName.find("..") != std::string::npos) {
        debugPrint(KT_LogLevel::error, "ERROR(KT_ViewMan::saveSetupAs): pane name '%s' is no file name; not saved", paneName.c_str());
        return;
    }
    // The last four characters are cut off as the extension: 'Skins/Abc.txt' and the pane 'Knobs'
    // give 'Skins/AbcKnobs.txt'. A setup path of four characters or fewer leaves an empty base,
    // and no file is opened.
    const std::string base = mSetupPath.size() >= 4 ? mSetupPath.substr(0, mSetupPath.size() - 4) : std::string();
    const std::string path = base + paneName + ".txt";
    if (path.size() > 511) {
        debugPrint(KT_LogLevel::error, "ERROR(KT_ViewMan::saveSetupAs): template name too long; not saved");
        return;
    }
    debugPrint("saving to %s", path.c_str());
    std::FILE* file = base.empty() ? nullptr : std::fopen(path.c_str(), "wb+");
    if (!file) {
        debugPrint("Contact us - I'll have our support team assigned to you");
        return;
    }
    if (KT_ViewControl* first = pane->firstChildControl()) {
        // The pane bears the marker as its name while its children are written, so lines that name
        // it as parent carry the marker. The real name must be put back afterwards, or lookups by
        // name would miss the pane.
        pane->setName(kPlaceholder);
        writeBanner(file, "\n*\t\t\t\t\t Controls                           *");
        first->outputSetupTree(file);
        writeBanner(file, "\n*\t\t\t\t\tProperties                           *");
        first->outputPropertiesTree(file);
        pane->setName(paneName.c_str());
    }
    std::fclose(file);
}

// Builds the error screen from the script held in memory, so it needs no file and still works when
// the skin files are absent. A null reason shows as 'unspecified error'.
void KT_ViewMan::loadFallbackSetup(const char* reason, bool centre)
{
    // The size of the array includes the terminating zero, which is not part of the script.
    parseGuiScript(kFallbackScript, static_cast<int>(sizeof kFallbackScript - 1), false);
    struct Text {
        const char* label;
        std::string text;
        float size;
    };
    const Text texts[] = { { "Message", reason ? reason : "unspecified error", 20 },
        { "Message2", "please run the installer again", 20 },
        { "Message4", "please contact " + KT_DataFolders::nameCell(mPluginInfo.manufacturer) + " support by e-mail", 12 },
        { "Message3", subName(mPluginInfo), 20 } };
    for (const Text& t : texts) {
        auto* label = mRoot ? dynamic_cast<KT_View_Label*>(KT_GuiObject::findByName(mRoot, t.label)) : nullptr;
        // A label that cannot be found is passed over, and the remaining texts are still set.
        if (!label)
            continue;
        label->setText(t.text.c_str());
        label->setFontSize(t.size);
    }
    auto* pane = mRoot ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(mRoot, "MsgPane")) : nullptr;
    if (centre && pane && mRoot) {
        const KT_Rect* area = mRoot->getPosition();
        // The pane is 600 by 400 in the script above; in a root 800 wide it moves right by 100.
        pane->moveBy(false, false, (area->w - 600) / 2, (area->h - 400) / 2);
    }
    mErrorPane = mRoot ? dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(mRoot, "Message3")) : nullptr;
}

// Fills the container with one control for each suitable parameter of the module, from left to
// right in rows. A parameter that is skipped leaves no gap, because x moves on after a control has
// been placed.
void KT_ViewMan::createParameterControls(KT_ViewControl* container, int moduleIndex)
{
    if (!container || !mViewInterface || !mRegistrar)
        return;
    // The row ends 12 short of the container's right edge, the same margin as on the left.
    const float limit = container->getPosition()->w - 12;
    float x = 12;
    float y = 12;
    float tallest = 0;
    for (int index = 0; index < mViewInterface->getNumParameters(); ++index) {
        debugPrint("ParamID %d", index);
        const KT_parameter* info = mViewInterface->getParamInfo(index, false);
        if (!info || (info->flags & (1u << 8)) || (info->flags & (1u << 28)) || info->moduleIndex != moduleIndex)
            continue;
        debugPrint("Parameter %s", info->longName);
        // The interface's own record, which the ports bind to.
        KT_parameter* p = const_cast<KT_parameter*>(info);
        if (!p)
            continue;
        // The kind is the low byte of the type, and kinds other than 0, 1 and 2 get no control.
        const int kind = p->type & 0xff;
        const char* type = nullptr;
        if (kind == 1 || kind == 2) {
            type = "Knob";
        } else if (kind == 0) {
            // Kind 0 becomes a button if its range is 0 to 1 and the value 1 reads 'On'; otherwise
            // it becomes a display.
            const KT_ValueToString::Value one = KT_ValueToString::Value::fromFloat(1.0f);
            const KT_ValueToString::Result on = mViewInterface->getValueString(index, &one, 0);
            type = p->min == 0 && p->max == 1 && std::strcmp(on.value, "On") == 0 ? "Button On-Off" : "Display";
        }
        if (!type)
            continue;
        KT_ControlTypeRecord* record = mRegistrar->findControlTypeInfo(type);
        if (!record || !record->creator)
            continue;
        // In a container 300 wide the limit is 288. Controls 80 wide sit at 12, 104 and 196; the
        // next would start at 288 and end at 368, so it starts a new row. With a height of 100
        // that row is at y = 136.
        if (x + record->defaultWidth > limit) {
            x = 12;
            y += tallest + 24;
        }
        tallest = std::max(tallest, record->defaultHeight);
        const KT_Rect bounds { x, y, record->defaultWidth, record->defaultHeight };
        KT_ViewControl* control = createControl(type, &bounds);
        if (!control)
            continue;
        container->addControl(control, -1, true);
        // Just bits 8 to 13 of the flags are passed on, and a record with none of them set gets no
        // label.
        if (record->labelFlags & 0x3f00)
            control->createLabel(static_cast<int>(record->labelFlags & 0x3f00));
        if (control->getNumPorts() > 0)
            control->connectParameterPort(0, p);
        control->setEditMode(true);
        control->setVisible(true, -1, false);
        x += record->defaultWidth + 12;
    }
}

bool KT_ViewMan::loadOptionalSetup(const std::string& path, const char* placeholderParent)
{
    // A missing file of the editor's own (tools, preferences menu) is no reason for the error screen.
    std::error_code ec;
    // The test comes before loadSetup, which would answer a missing file with the error screen.
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        debugPrint("no setup file '%s'", path.c_str());
        return false;
    }
    // Without a placeholder parent, loadSetup replaces both of these, so they are kept here and
    // put back afterwards.
    const std::string main = mSetupPath;
    const std::string mainName = mSetupName;
    loadSetup(path, 0, placeholderParent);
    // The main setup stays the one that is saved.
    mSetupPath = main;
    mSetupName = mainName;
    return true;
}

void KT_ViewMan::applyInitialGuiScale()
{
    const KT_parameter* scale = mViewInterface ? mViewInterface->findParameter("PCore", "GScale") : nullptr;
    if (!scale) {
        debugPrint("NO GUIScale on init");
        return;
    }
    const KT_parameter* own = mViewInterface->findParameter("PCore", "GScSet");
    const auto setScale = [this](int index) {
        mGuiScale = kGuiScales[index];
        // The inverse is kept beside the scale, so both must change together.
        mInverseGuiScale = 1 / mGuiScale;
        // The context may not exist yet at this point; the stored scale is set either way.
        if (KT_Context* context = getContext())
            context->setScale(mGuiScale, 0, 0);
    };
    // The engine's value counts if the instance has set its own scale, or if the parameter that
    // says so is missing. An engine value of 12 gives 17, which is held at 15 and so at scale 2.0.
    if (!own || mViewInterface->getParameterValue(own->ParamID, false) > 0) {
        // The step runs from -5 to 10; anything the engine holds beyond that stays in the table.
        const int index = std::clamp(static_cast<int>(mViewInterface->getParameterValue(scale->ParamID, false) + 5), 0, 15);
        setScale(index);
        debugPrint("Ignoring GUI scale value from preferences since this instance has an overwrite value. Applying "
                   "%d -> %f",
            index, static_cast<double>(mGuiScale));
        return;
    }
    debugPrint("No instance-specific GUI scale value found. Trying to load default GUI scale from preferences.");
    const char* size = getPreference("AllViews", "DefaultUISize", 0);
    // If the preference is missing or its text is not in the table, the scale stays as it was.
    for (int index = 0; size && index < 16; ++index)
        if (std::strcmp(size, kEditorScaleNames[index].text) == 0) {
            setScale(index);
            debugPrint("Using default GUI scale value on init from preferences. Applying %d -> %f", index,
                static_cast<double>(mGuiScale));
            return;
        }
}

double KT_ViewMan::secondsSinceStart() const
{
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    // The start must come from the same steady clock, in nanoseconds. The subtraction is done on
    // integers before the conversion, so no precision is lost: a difference of 2,500,000,000 gives
    // 2.5.
    return static_cast<double>(now - mLifeWatchStart) / 1e9;
}

// The "Locale" folder of the first installed data folder that holds a locale archive (the user's install before
// the machine's, the plug-in bundle's last); without any, the machine-wide one if it exists.
static std::optional<boost::filesystem::path> installedLocaleFolder(const KT_ProcessDescription& info)
{
    namespace bfs = boost::filesystem;
    for (const bfs::path& folder : KT_DataFolders::installedDataFolders(KT_DataFolders::nameCell(info.manufacturer),
             KT_DataFolders::nameCell(info.main))) {
        // A folder without a Locale directory sets ec, so the inner loop does not run and the next
        // data folder is tried.
        boost::system::error_code ec;
        for (bfs::directory_iterator it(folder / "Locale", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".yzo-locale")
                return folder / "Locale";
    }
    return SFindProductDirectory(23, 1, &info, kFolderMustExist);
}

// What the locale reads of this editor: the product's Locale folder (installed data), the Desktop, the mouse-down
// count, the dialog entry for its build report and the job list its missing-locale message waits in.
static KT_Locale::Services localeServices(KT_ViewMan& view)
{
    KT_Locale::Services services;
    // The callbacks capture this pointer and run later, so the view has to outlive the locale.
    // That holds as the view owns the locale, and each call sees the view's current state.
    KT_ViewMan* viewMan = &view;
    services.localeFolder = [viewMan] { return installedLocaleFolder(viewMan->getPluginInfo()); };
    services.desktopFolder = [] { return SFindProductDirectory(11, 0, nullptr, kFolderMustExist); };
    services.mouseDownCount = [viewMan] { return static_cast<int64_t>(viewMan->getMouseDownCount()); };
    services.showDialog = [viewMan](const std::string& name, const std::map<std::string, std::string>& overrides) {
        viewMan->showDialog(name.c_str(), {}, overrides);
    };
    services.languageCode = [] { return KT_MacUtils::getLanguageCode(); };
    services.jobs = &view.getJobs();
    return services;
}

// Brings the editor up in a fixed order: preferences, scale and the script list come before the
// control tree, and the tree before the skin. On return viewRect holds the size the window needs.
void KT_ViewMan::initialize(KT_Rect& viewRect)
{
    debugPrint("KT_ViewMan::initialize");
    mLocale = std::make_unique<KT_Locale>(localeServices(*this));
    mLocale->set("en");
    // The record is made here when this is the plug-in's first editor, so the first editor counts too.
    holdInstanceRecord();
    registerBuiltinControls();
    registerViewsPreferenceListeners();
    // Preferences are loaded before the gamma and scale steps below, which read them.
    if (getNumViewsOfPlugin() == 1)
        loadPreferences();
    if (mViewInterface)
        if (const KT_parameter* file = mViewInterface->findParameter("PCore", "GFile"))
            mViewInterface->createModulePresetList("Presets", "main", 0,
                static_cast<int>(static_cast<unsigned>(std::max(file->max, 0.0f))));

    // The position of the name in the table is the gamma index; a name that is not in the table
    // changes nothing.
    const char* gamma = getPreferenceOrDefault("AllViews", "Graphics Gamma", 0, "neutral", 1);
    for (int index = 0; gamma && index < kNumGammaNames; ++index)
        if (std::strcmp(gamma, kGammaNames[index].text) == 0) {
            setGraphicsGamma(index);
            break;
        }
    applyInitialGuiScale();

    if (!getPath(kPathImages).empty())
        loadImages(getPath(kPathImages), 0);
    else
        debugPrint(KT_LogLevel::error, "ERROR(KT_ViewMan::initialize): image path not set.");
    // The theme scripts are registered before any setup is read, because a THEME line can refer
    // just to known scripts.
    scanScripts();

    const bool editorEnabled = mPluginInfo.editorEnabled;
    // The stored editor size replaces the caller's and is cut to whole numbers. This has to happen
    // before the root pane takes its bounds from viewRect.
    if (editorEnabled && mViewInterface) {
        if (const KT_parameter* h = mViewInterface->findParameter("PCore", "EditorH"))
            viewRect.h = static_cast<float>(static_cast<int>(mViewInterface->getParameterValue(h->ParamID, false)));
        if (const KT_parameter* w = mViewInterface->findParameter("PCore", "EditorW"))
            viewRect.w = static_cast<float>(static_cast<int>(mViewInterface->getParameterValue(w->ParamID, false)));
    }
    const KT_Rect rootBounds = viewRect;
    auto* root = new KT_View_Pane(this, &rootBounds);
    root->setName("editRootControl");
    root->setEditState(0);
    root->setColour(nullptr, 0);
    // With no parent given, the pane becomes mRoot, which the rest of this method uses without a
    // check.
    addControl(root, nullptr);

    if (editorEnabled) {
        // The mode is set before the first script is read, since includeSetup uses it to decide
        // whether included controls can be edited.
        mEditorMode = true;
        setScriptPathDefault(kPathEditorSetup, "EditorSetup.txt");
        loadOptionalSetup(getPath(kPathEditorSetup), nullptr);
        // The editor's tool controls are read now and shown on request.
        mRoot->setVisible(true, -1, true);
        // The tools are the first child now; clearSetup below puts the edit root view ahead of
        // them, so they must be hidden before that.
        if (KT_ViewControl* tools = mRoot->firstChildControl())
            tools->setVisible(false, -1, true);
    }
    setScriptPathDefault(kPathPreferencesMenu, "PreferencesMenu.txt");
    setScriptPathDefault(kPathInject, "Inject.txt");
    setScriptPathDefault(kPathSetup, (subName(mPluginInfo) + ".txt").c_str());
    // This creates the edit root view after the editor's own controls have been read. They stay
    // outside it and survive when a later theme change deletes the skin.
    clearSetup();

    if (mEditorMode) {
        // Without a setup path the editor starts with an empty edit root view, while the branch
        // below shows the error screen.
        if (!getPath(kPathSetup).empty())
            loadSetup(getPath(kPathSetup), 1, nullptr);
    } else {
        debugPrint("KT_ViewMan::initialize before loadSetup %f", secondsSinceStart());
        if (!getPath(kPathSetup).empty())
            loadSetup(getPath(kPathSetup), 0, nullptr);
        else
            loadFallbackSetup(kNoResources, false);
        // This writes the scaled size of the skin back to the caller's rectangle.
        fitToSkin(viewRect.x, viewRect.y, &viewRect);
        // Areas marked for redrawing while the skin was read are discarded before the tree is made
        // visible.
        for (KT_Rect& dirty : mDirtyRects)
            dirty = KT_Rect {};
        mDirtyStarted = false;
        debugPrint("KT_ViewMan::initialize after loadSetup %f", secondsSinceStart());
        mRoot->setVisible(true, -1, true);
        clearEditModeMarks(mRoot);
    }

    if (getNumInstances() == 1)
        loadPreferences();
    debugPrint("KT_ViewMan::initialize after loadPreferences %f", secondsSinceStart());
    registerViewsPreferenceListeners();
    debugPrint("KT_ViewMan::initialize before collectPreferencesFromControls %f", secondsSinceStart());
    std::vector<KT_PreferenceDeclaration> registered;
    // The controls from the setup exist by now, so the preferences they declare can be collected.
    mRoot->registerPreferences(true, registered);

    debugPrint("KT_ViewMan::initialize before KT_Message_ViewInitialized %f", secondsSinceStart());
    // The controls are told about the preferences after these have been loaded and registered, so
    // a control that reads one now gets its final value.
    mRoot->sendMessage(0, KT_ViewControl::kMessagePreferencesChanged, mUiOpenCount, nullptr);
    if (mViewInterface)
        mViewInterface->sendInterComMessage("AudioMan", "COM_VIEW_INITIALIZED", "");
    debugPrint("KT_ViewMan::initialize after KT_Message_ViewInitialized %f", secondsSinceStart());

    updateUndoButtons();
    int memory = 0;
    mRoot->sendMessage(KT_ViewControl::kFlagControl, KT_ViewControl::kMessageMemoryStatistic, 0, &memory);
    scheduleModulatorActivityUpdate(true);
    debugPrint("KT_ViewMan::initialize after scheduleModulatorActivityUpdate %f", secondsSinceStart());

    if (getNumInstances() == 1)
        mImageLoadRequested = mImageLoadRequestDefault;
    if (mViewInterface)
        mViewInterface->checkAutomatableParameters();
    debugPrint("KT_ViewMan::initialize ended %f", secondsSinceStart());
    // Edit mode is switched last, when the tree is complete.
    setEditMode(mEditorMode);
}
