// The product's own skin, as the build makes it, opened off-screen on the
// product engine the way a host editor opens it: no error screen and a quiet
// setup reader, every line of the script applied (every control made, every
// PARAMETER line bound to what it names), every automatable parameter of the
// product's modules reachable, each control moving its parameter, the layout
// inside the editor's size at GUI scale 1 and 2, the preset browser's pane
// opened and closed by its button over the product's preset database, and the
// pictures against golden PNGs; a preset saved from the editor by an ordinary user.

#include "Brindlesky_AudioMan.h"
#include "Brindlesky_EditorControls.h"
#include "GoldenImage.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_DataFolders.h"
#include "KT_DialogBuilder.h"
#include "KT_MessageBox.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_FourCC.h"
#include "KT_Layout.h"
#include "KT_PresetDatabase.h"
#include "KT_StateButton.h"
#include "KT_PresetManagerImpl.h"
#include "KT_Tags.h"
#include "KT_View_Button.h"
#include "KT_View_Pane.h"
#include "KT_View_PresetInspector.h"
#include "KT_View_ValueDisplay.h"
#include "ModulePresetList.h"
#include "PlatformHostView.h"
#include "PresetFolder.h"
#include "PresetListItem.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ModuleInfo.h"
#include "KT_NumberText.h"
#include "KT_ScriptLine.h"
#include "KT_ViewControl.h"
#include "KT_parameter.h"
#include "KtEditorSnapshot.h"

#include "LogCapture.h"
#include "NumericLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string dataPath(const std::string& name)
{
    const char* root = std::getenv("KT_TEST_DATA");
    return (fs::path(root ? root : ".") / "data" / name).string();
}

// What the skin's lines ask for, read with the editor's own line reader.
struct ScriptControl {
    std::string type, name, parent;
};
struct ScriptBinding {
    std::string control, port, module, parameter;
};
struct Script {
    std::vector<ScriptControl> controls;
    std::vector<ScriptBinding> bindings;
};

std::string attribute(KT_SetupLine& line, const char* name)
{
    const char* value = getSetupAttribute(line, name, KT_SetupValue::Text, nullptr);
    return value ? value : "";
}

Script readScript(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    Script script;
    auto line = std::make_unique<KT_SetupLine>();
    for (int at = 0; at < int(s.size());) {
        at = readSetupLine(at, s.c_str(), int(s.size()), *line);
        const std::string keyword = line->keyword();
        if (keyword == "CONTROL")
            script.controls.push_back({ attribute(*line, "type"), attribute(*line, "name"), attribute(*line, "parent") });
        else if (keyword == "PARAMETER")
            script.bindings.push_back({ attribute(*line, "control"), attribute(*line, "port"),
                attribute(*line, "module"), attribute(*line, "parameter") });
    }
    return script;
}

// The setup reader's, the view's and the controls' complaints; none may appear while the skin loads. (The
// engine's own lines about files a fresh home lacks, MIDI assignments and the locale, are not the skin's.)
// The built skin and locale archive, or the copies an unprivileged run staged where its account can read them
// (the build folder may lie where that account cannot enter).
const char* builtFile(const char* stagedName, const char* built)
{
    const char* staged = std::getenv(stagedName);
    return staged && *staged ? staged : built;
}
const char* builtSkin()
{
    return builtFile("KT_STAGED_BRINDLESKY_SKIN", KT_BRINDLESKY_SKIN);
}

const char* const kComplaints[] = { "ERROR(KT_ViewMan", "ERROR(setUpGUI", "ERROR(KT_FontControl", "ERROR: control type",
    "ERROR: setup file", "made no control", "WARNING", "CONSISTENCY ERROR", "no target", "wrong port", "wrong parameter type",
    "failed to connect", "Font unavailable", "Crazy Bounds", "WOOOPS", "Error! loading", "leaves the Scripts folder",
    "Installation Issue", "sqlite error", "Preset Database not accessible" };

// The modules the product adds; the core and host-modulation modules have their own views.
const std::set<std::string> kProductModules = { "Delay", "LFO", "ENV", "Hold" };

KT_ViewControl* findControl(KT_ViewMan& view, const std::string& name)
{
    return dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(view.getRootControl(), name.c_str()));
}

template <class C>
C* find(KT_ViewMan& view, const char* name)
{
    return dynamic_cast<C*>(findControl(view, name));
}

void collectPorts(KT_ViewControl* control, std::vector<std::pair<KT_ViewControl*, int>>& ports)
{
    for (KT_ViewControl* c = control; c; c = c->nextControl()) {
        for (int i = 0; i < c->getNumPorts(); ++i)
            if (c->getPort(i)->parameter)
                ports.emplace_back(c, i);
        collectPorts(c->firstChildControl(), ports);
    }
}

// Contrast as the accessibility guidelines measure it: the relative luminances of two sRGB colours, the
// lighter plus 0.05 over the darker plus 0.05 (1 for equal colours, 21 for black on white).
double luminance(const uint8_t* rgb)
{
    double sum = 0;
    const double weights[3] = { 0.2126, 0.7152, 0.0722 };
    for (int ch = 0; ch < 3; ++ch) {
        const double c = rgb[ch] / 255.0;
        sum += weights[ch] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double contrast(const uint8_t* a, const uint8_t* b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/** The contrast of a text drawn in a rectangle of the picture (pixels): the most common colour there is
    what lies behind the text, the pixel standing out most from it the text's full ink (anti-aliased edges
    only lie between the two). */
double textContrast(KT_Context& picture, int x0, int y0, int x1, int y1)
{
    std::map<uint32_t, int> counts;
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<const uint8_t*>(picture.getBitmap() + size_t(y) * size_t(picture.getRowLength()) + x);
    };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint32_t key = 0;
            std::memcpy(&key, pixel(x, y), 4);
            ++counts[key];
        }
    if (counts.empty())
        return 0;
    const auto ground = std::max_element(
        counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    uint8_t behind[4];
    std::memcpy(behind, &ground->first, 4);
    double best = 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            best = std::max(best, contrast(pixel(x, y), behind));
    return best;
}

class BrindleskySkin : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        Brindlesky_registerEditorControls();
        engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        // The editor may add folders to the skin folder: it opens a copy of the built one.
        skin = fs::path(home.path()) / "skin";
        fs::copy(builtSkin(), skin, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        viewInterface.reset();
        engine->disengage();
    }
    std::unique_ptr<KT_CocoaEditorWindow> open()
    {
        KT_CocoaEditorWindow::Options options;
        options.backend = platform::HostView::Backend::Offscreen;
        options.dataFolder = skin.string();
        return std::make_unique<KT_CocoaEditorWindow>(viewInterface.get(), nullptr, *engine->getPluginConfig(), options);
    }
    /** The "Presets" database once its first scan has ended, the editor ticking meanwhile (at most 30 s);
        null when the editor's list is not the preset manager's or has no database. */
    KT_Presets::Database* scannedDatabase(KT_CocoaEditorWindow& editor)
    {
        auto* presets = dynamic_cast<ModulePresetList*>(viewInterface->getModulePresetList("Presets"));
        KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (db && db->getState() != 6 && std::chrono::steady_clock::now() < until)
            editor.tick(1);
        return db;
    }
    /** The "Presets" database of a view interface once it is ready (state 6), the editor ticking meanwhile (at
        most 60 s); null when there is none by then. */
    static KT_Presets::Database* readyDatabase(KT_View_Interface& vi, KT_CocoaEditorWindow& editor)
    {
        auto* presets = dynamic_cast<ModulePresetList*>(vi.getModulePresetList("Presets"));
        KT_Presets::Database* db = nullptr;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (presets && !(db = presets->getDatabase(1)) && std::chrono::steady_clock::now() < until)
            editor.tick(1);
        return db;
    }
    void setGuiScale(float step)
    {
        // The instance's own size: "GScSet" on, "GScale" the step from 100 % in tenths.
        engine->setParameterValue(engine->findParameter("PCore", "GScSet")->ParamID, false, 1);
        engine->setParameterValue(engine->findParameter("PCore", "GScale")->ParamID, false, step);
    }

    TempHome home;
    std::unique_ptr<Brindlesky_AudioMan> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    fs::path skin;
};

} // namespace

TEST_F(BrindleskySkin, OpensQuietlyAndEveryLineOfTheScriptTakes)
{
    const Script script = readScript(skin / "Scripts" / "Brindlesky.txt");
    ASSERT_GT(script.controls.size(), 20u);
    LogCapture log;
    auto editor = open();
    editor->tick(2);
    const std::string text = log.take();
    ASSERT_TRUE(editor->isEmbedded());
    KT_ViewMan& view = editor->viewMan();
    EXPECT_EQ(view.getErrorPane(), nullptr);
    EXPECT_EQ(editor->guiBounds().w, 1040);
    EXPECT_EQ(editor->guiBounds().h, 410);
    for (const char* complaint : kComplaints)
        EXPECT_EQ(text.find(complaint), std::string::npos) << complaint << " in:\n" << text;

    // A type the registry does not know makes no control and says nothing: every named control must exist,
    // inside the editor's area.
    const KT_Rect area = *view.getRootControl()->getPosition();
    for (const ScriptControl& line : script.controls) {
        KT_ViewControl* control = findControl(view, line.name);
        ASSERT_NE(control, nullptr) << line.type << " '" << line.name << "'";
        EXPECT_STREQ(control->getTypeName(), line.type.c_str()) << line.name;
        const KT_Rect* b = control->getPosition();
        EXPECT_TRUE(b->x >= area.x && b->y >= area.y && b->x + b->w <= area.x + area.w
                    && b->y + b->h <= area.y + area.h)
            << line.name << " lies outside the editor";
    }
    // A renamed parameter leaves its control unbound: every PARAMETER line must reach what it names.
    for (const ScriptBinding& line : script.bindings) {
        KT_ViewControl* control = findControl(view, line.control);
        ASSERT_NE(control, nullptr) << line.control;
        const KT_ViewControlPort* port = control->findPort(line.port.c_str());
        ASSERT_NE(port, nullptr) << line.control << " has no port " << line.port;
        ASSERT_NE(port->parameter, nullptr) << line.control << " unbound: " << line.module << "." << line.parameter;
        EXPECT_EQ(port->parameter, viewInterface->findParameter(line.module.c_str(), line.parameter.c_str()))
            << line.control;
    }
}

TEST_F(BrindleskySkin, EveryAutomatableParameterHasAControlThatMovesIt)
{
    auto editor = open();
    editor->tick(1);
    std::vector<std::pair<KT_ViewControl*, int>> ports;
    collectPorts(editor->viewMan().getRootControl(), ports);
    std::map<int, std::pair<KT_ViewControl*, int>> byParameter;
    for (const auto& [control, port] : ports)
        byParameter.emplace(control->getPort(port)->parameter->ParamID, std::make_pair(control, port));

    int checked = 0;
    for (int i = 0; i < viewInterface->getNumParameters(); ++i) {
        const KT_parameter* p = viewInterface->getParamInfo(i, false);
        const KT_ModuleInfo* module = p ? viewInterface->getModuleInfo(p->moduleIndex) : nullptr;
        if (!module || !kProductModules.count(module->shortNames))
            continue;
        if (!(p->flags & KT_parameter::kAutomatable) || (p->flags & KT_parameter::kHidden))
            continue;
        const auto found = byParameter.find(p->ParamID);
        ASSERT_NE(found, byParameter.end()) << module->shortNames << "." << p->shortName << " has no control";
        // The control's own way to the engine, as a drag or a click ends: a value away from the current one.
        auto [control, port] = found->second;
        const float before = engine->getParameterValue(p->ParamID, false);
        const float wanted = before == p->max ? p->min : p->max;
        control->sendParameterValue(port, &wanted);
        EXPECT_EQ(engine->getParameterValue(p->ParamID, false), wanted) << module->shortNames << "." << p->shortName;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

TEST_F(BrindleskySkin, ScalesWithTheGuiSize)
{
    for (const auto& [step, scale] : { std::pair { 0.0f, 1 }, std::pair { 10.0f, 2 } }) {
        setGuiScale(step);
        auto editor = open();
        EXPECT_EQ(editor->guiBounds().w, 1040 * scale);
        EXPECT_EQ(editor->guiBounds().h, 410 * scale);
        EXPECT_EQ(editor->view().platformView().frame().w, 1040 * scale);
    }
}

// The preset browser: hidden when the editor opens, shown and hidden again by the folder button beside the
// preset name, over the product's own "Presets" list whose database read the skin's tag vocabulary, with
// the columns and the modes the browser's buttons switch.
TEST_F(BrindleskySkin, PresetBrowserPaneOpensOverTheProductsPresetDatabase)
{
    LogCapture log;
    auto editor = open();
    editor->tick(1);
    KT_ViewMan& view = editor->viewMan();
    auto* pane = find<KT_View_Pane>(view, "BrowserPane");
    auto* opener = find<KT_View_Button>(view, "PresetBrowse");
    ASSERT_TRUE(pane && opener);
    ASSERT_EQ(opener->getClientPane(), pane);
    EXPECT_FALSE(pane->isVisible(false));

    auto* presets = dynamic_cast<ModulePresetList*>(viewInterface->getModulePresetList("Presets"));
    ASSERT_NE(presets, nullptr) << "the editor's preset list is not the preset manager's";
    KT_Presets::Database* db = presets->getDatabase(0);
    ASSERT_NE(db, nullptr);
    for (const char* category : { "Categories", "Features", "Character" })
        EXPECT_NE(db->getTagsDescription().findGroupByNameOrAlt(category), nullptr) << category;

    ASSERT_TRUE(KtEditorSnapshot::click(*editor, "PresetBrowse"));
    editor->tick(1);
    EXPECT_TRUE(pane->isVisible(false));
    ASSERT_EQ(scannedDatabase(*editor), db);
    ASSERT_EQ(db->getState(), 6) << "the first scan did not end";
    editor->tick(2);

    // The directory mode: the folder column shown, the tag filter not; the inspector fills its column.
    auto* directory = find<KT_View_Button>(view, "_DirectoryButton");
    auto* search = find<KT_View_Button>(view, "_SearchButton");
    auto* folders = find<KT_Layout::Stack>(view, "_PresetManagerFrameStack");
    auto* tags = find<KT_Layout::Stack>(view, "_TagFilterFrameStack");
    ASSERT_TRUE(directory && search && folders && tags);
    EXPECT_TRUE(directory->isOn());
    EXPECT_FALSE(search->isOn());
    EXPECT_TRUE(folders->isActive());
    EXPECT_FALSE(tags->isActive());
    auto* inspector = find<KT_View_PresetInspector>(view, "_PresetInspectorView");
    auto* inspectorColumn = find<KT_Layout::Stack>(view, "_PresetInspectorStack");
    ASSERT_TRUE(inspector && inspectorColumn);
    EXPECT_GT(inspector->getPosition()->w, 200);
    EXPECT_EQ(inspector->getPosition()->w, inspectorColumn->getPosition()->w);
    for (KT_ViewControl* row = inspector->firstChildControl() ? inspector->firstChildControl()->firstChildControl()
                                                              : nullptr;
         row; row = row->nextControl())
        EXPECT_GT(row->getPosition()->w, 150) << row->getName() << " keeps the width it was made with";
    auto* indicator = find<KT_StateButton::Control>(view, "_DatabaseUpdateIndicator");
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->text, "ready");

    ASSERT_TRUE(KtEditorSnapshot::click(*editor, "_SearchButton"));
    editor->tick(2);
    EXPECT_TRUE(search->isOn());
    EXPECT_TRUE(tags->isActive());
    EXPECT_FALSE(folders->isActive());

    ASSERT_TRUE(KtEditorSnapshot::click(*editor, "PresetBrowse"));
    editor->tick(1);
    EXPECT_FALSE(pane->isVisible(false));
    const std::string text = log.take();
    for (const char* complaint : kComplaints)
        EXPECT_EQ(text.find(complaint), std::string::npos) << complaint << " in:\n" << text;
}

// A tags database built first with another skin (the test skin, which defines no tags: only a favourites
// category with one mark) and kept in the user's database folder is rebuilt when the product's skin opens:
// the browser shows the Tags branch with the product's categories and its three favourites.
TEST_F(BrindleskySkin, TheTagsDatabaseFollowsTheSkinItServes)
{
    {
        // Another process on another skin: its own preset manager and view interface, gone before the
        // product's editor opens, as a snapshot tool run from a terminal would be.
        struct OtherManager {
            KT_PresetManager& installed = KT_PresetManager::getInstance();
            KT_PresetManagerImpl manager;
            OtherManager() { KT_PresetManager::setInstance(&manager); }
            ~OtherManager() { KT_PresetManager::setInstance(&installed); }
        } other;
        const fs::path testSkin = fs::path(home.path()) / "test-skin";
        fs::copy(KT_TEST_SKIN, testSkin, fs::copy_options::recursive);
        auto otherInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        {
            KT_CocoaEditorWindow::Options options;
            options.backend = platform::HostView::Backend::Offscreen;
            options.dataFolder = testSkin.string();
            KT_CocoaEditorWindow editor(otherInterface.get(), nullptr, *engine->getPluginConfig(), options);
            editor.tick(1);
            KT_Presets::Database* db = readyDatabase(*otherInterface, editor);
            ASSERT_NE(db, nullptr);
            ASSERT_EQ(db->getTagsDescription().groups.size(), 1u) << "the test skin's database holds more than favourites";
        }
        otherInterface.reset();
    }

    auto editor = open();
    editor->tick(1);
    // The rebuilt vocabulary has a new creation stamp: the database scans again before it is ready.
    KT_Presets::Database* db = readyDatabase(*viewInterface, *editor);
    ASSERT_NE(db, nullptr);
    auto* presets = dynamic_cast<ModulePresetList*>(viewInterface->getModulePresetList("Presets"));
    ASSERT_NE(presets, nullptr);
    const auto names = [](const PresetFolder* parent) {
        std::vector<std::string> children;
        for (const auto& child : parent->getChildren())
            children.push_back(child->getDisplayName());
        return children;
    };
    const PresetFolder* tags = presets->getRootFolder()->find("Tags", false);
    ASSERT_NE(tags, nullptr) << "no Tags branch";
    EXPECT_EQ(names(tags), (std::vector<std::string> { "Categories", "Application", "Character", "[no Tags] (*)" }));
    const PresetFolder* favourites = presets->getRootFolder()->find("Favourites", false);
    ASSERT_NE(favourites, nullptr);
    EXPECT_EQ(names(favourites).size(), 3u);
}

// Hosts built on Qt take LC_NUMERIC from the user's desktop. Under a comma locale the product's skin reads
// to the same layout, the editor writes the same skin script, the same preferences and the same ".repatch"
// as under the C locale, and a float preference written under one reads back under the other.
TEST_F(BrindleskySkin, NumbersAreTheSameUnderACommaLocale)
{
    if (!kt_test::NumericLocale(kt_test::kCommaLocale).set())
        GTEST_SKIP() << kt_test::kCommaLocale << " is not installed";
    struct Session {
        std::vector<std::string> layout;
        std::string script, preferences, repatch; // the preferences file as the session left it
        float read = -1;
    };
    // A control made without a name is named after its type and a serial number ("Layout-Stack 245", a
    // label's first text "Label 317"), and the browser's panes make theirs again whenever the preset database
    // tells them something: how often depends on the worker's timing, not on the locale.
    const auto withoutSerials = [](const std::string& text) {
        static const std::regex serial("([A-Za-z][A-Za-z-]*) [0-9]+('|$)");
        return std::regex_replace(text, serial, "$1 #$2", std::regex_constants::format_default);
    };
    const auto session = [&](const char* locale, const char* written, float value, const char* read) {
        const kt_test::NumericLocale numbers(locale);
        EXPECT_TRUE(numbers.set());
        Session result;
        fs::remove_all(skin);
        fs::copy(builtSkin(), skin, fs::copy_options::recursive);
        {
            auto editor = open();
            editor->tick(1);
            // The preset database opens and scans on its worker, and the browser's panes fill in when it has
            // and they are shown: each session shows the browser once the scan has ended, so both see the same
            // panes.
            EXPECT_NE(readyDatabase(*viewInterface, *editor), nullptr);
            KT_Presets::Database* db = scannedDatabase(*editor);
            EXPECT_TRUE(db && db->getState() == 6) << "the first scan did not end";
            EXPECT_TRUE(KtEditorSnapshot::click(*editor, "PresetBrowse"));
            editor->tick(2);
            KT_ViewMan& view = editor->viewMan();
            std::vector<KT_ViewControl*> controls { view.getRootControl() };
            for (size_t i = 0; i < controls.size(); ++i) {
                const KT_Rect* b = controls[i]->getPosition();
                result.layout.push_back(withoutSerials(controls[i]->getName() ? controls[i]->getName() : "") + " "
                    + KT_STD::DecimalText(b->x, 3).c_str() + " " + KT_STD::DecimalText(b->y, 3).c_str() + " "
                    + KT_STD::DecimalText(b->w, 3).c_str() + " " + KT_STD::DecimalText(b->h, 3).c_str());
                for (KT_ViewControl* c = controls[i]->firstChildControl(); c; c = c->nextControl())
                    controls.push_back(c);
            }
            EXPECT_EQ(view.getPreferenceFloat("LocaleTest", written, 0, value, 1), value);
            result.read = view.getPreferenceFloat("LocaleTest", read, 0, -1.0f, 1);
            // The skin as the skin editor holds it (every line editable, so every line is written back).
            const std::string script = view.getSetupPath();
            view.loadSetup(script, 1, nullptr);
            editor->tick(1);
            view.saveGuiScript();
            std::ifstream in(script, std::ios::binary);
            result.script = withoutSerials(std::string(std::istreambuf_iterator<char>(in), {}));
            const std::vector<uint8_t> patch = viewInterface->exportJukeboxPatch();
            result.repatch.assign(patch.begin(), patch.end());
        }
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(home.path(), error))
            if (entry.path().filename().string().ends_with(".Preferences.txt")) { // not the lock file beside it
                std::ifstream in(entry.path(), std::ios::binary);
                result.preferences.assign(std::istreambuf_iterator<char>(in), {});
            }
        return result;
    };
    // Each session reads the value the one before wrote under the other locale.
    const Session c = session("C", "Half", 0.5f, "None");
    const Session comma = session(kt_test::kCommaLocale, "Quarter", 0.25f, "Half");
    const Session back = session("C", "Three Quarters", 0.75f, "Quarter");
    EXPECT_EQ(comma.read, 0.5f);
    EXPECT_EQ(back.read, 0.25f);
    for (const char* line : { "LocaleTest:Half:0.500000'", "LocaleTest:None:-1.000000'" })
        EXPECT_NE(c.preferences.find(line), std::string::npos) << line << " in:\n" << c.preferences;
    for (const char* line : { "LocaleTest:Half:0.500000'", "LocaleTest:Quarter:0.250000'" })
        EXPECT_NE(comma.preferences.find(line), std::string::npos) << line << " in:\n" << comma.preferences;
    // The first line that differs, for a readable failure.
    const auto difference = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
            if (i >= a.size() || i >= b.size() || a[i] != b[i])
                return "line " + std::to_string(i) + ": '" + (i < a.size() ? a[i] : "") + "' / '"
                    + (i < b.size() ? b[i] : "") + "'";
        return std::string();
    };
    const auto lines = [](const std::string& text) {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    };
    EXPECT_EQ(difference(comma.layout, c.layout), "");
    EXPECT_GT(c.layout.size(), 20u);
    EXPECT_EQ(difference(lines(comma.script), lines(c.script)), "");
    for (const char* written : { "bounds='", "name='FontSize' id='0' value='10.50'" })
        EXPECT_NE(c.script.find(written), std::string::npos) << written << " in:\n" << c.script;
    EXPECT_EQ(comma.repatch, c.repatch);
}

// Every text on the main page stands out from what is drawn behind it by at least 4.5:1, measured on the
// pixels at GUI scale 2 (where a stroke is wide enough to reach its full colour): the labels, the value
// fields and menus, the preset name, and each switch's text both off and lit (a lit switch once drew its
// text dark on its dark amber field).
TEST_F(BrindleskySkin, EveryTextReadsAgainstWhatIsBehindItLitOrNot)
{
    const Script script = readScript(skin / "Scripts" / "Brindlesky.txt");
    const std::set<std::string> texts = { "Label", "ValueDisplay", "Display", "InfoDisplay" };
    setGuiScale(10);
    auto editor = open();
    editor->tick(3);
    KT_ViewMan& view = editor->viewMan();
    std::vector<KT_View_Button*> switches;
    for (const ScriptControl& line : script.controls)
        if (line.type == "Button On-Off" && line.parent == "Brindlesky")
            if (auto* button = find<KT_View_Button>(view, line.name.c_str()); button && button->getGraphic(3))
                switches.push_back(button);
    ASSERT_GE(switches.size(), 5u) << "Bypass, Freeze, Panic, MIDI keys and Invert FB";

    constexpr int kScale = 2;
    for (const bool lit : { false, true }) {
        for (KT_View_Button* button : switches) {
            const float value = lit ? 1.0f : 0.0f;
            button->sendParameterValue(0, &value);
        }
        editor->tick(3);
        std::unique_ptr<KT_CG_Context> picture = KtEditorSnapshot::capture(*editor);
        ASSERT_TRUE(picture);
        for (KT_View_Button* button : switches) {
            ASSERT_EQ(button->isOn(), lit) << button->getName();
            // The text lies in the middle of the switch: right of the lamp, left of the rounded end.
            const KT_Rect b = *button->getPosition();
            const double measured = textContrast(*picture, int((b.x + b.h + 4) * kScale), int((b.y + 3) * kScale),
                int((b.x + b.w - b.h / 2) * kScale), int((b.y + b.h - 3) * kScale));
            EXPECT_GE(measured, 4.5) << button->getName() << (lit ? " lit" : " off");
        }
        if (lit)
            continue;
        int measuredTexts = 0;
        for (const ScriptControl& line : script.controls) {
            // The background picture is a label without a text.
            if (!texts.count(line.type) || line.parent != "Brindlesky" || line.name == "Background")
                continue;
            KT_ViewControl* control = findControl(view, line.name);
            ASSERT_NE(control, nullptr) << line.name;
            const KT_Rect b = *control->getPosition();
            const double measured = textContrast(*picture, int(b.x * kScale), int(b.y * kScale),
                int((b.x + b.w) * kScale), int((b.y + b.h) * kScale));
            EXPECT_GE(measured, 4.5) << line.type << " '" << line.name << "'";
            ++measuredTexts;
        }
        EXPECT_GT(measuredTexts, 40);
    }
}

// A question over the product's editor: the box drawn in the editor's middle over its controls, at GUI
// scale 2 twice as large as at 1 (its text the size of the editor's own).
TEST_F(BrindleskySkin, AQuestionOverTheEditorMatchesTheGolden)
{
    for (const auto& [step, scale] : { std::pair { 0.0f, 1 }, std::pair { 10.0f, 2 } }) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        setGuiScale(step);
        KtEditorSnapshot::Shot shot = KtEditorSnapshot::shoot(*viewInterface, *engine->getPluginConfig(),
            skin.string(), 3, platform::HostView::Backend::Offscreen, {}, true);
        ASSERT_TRUE(shot.context);
        ASSERT_EQ(shot.context->getWidth(), 1040 * scale);
        const std::string file = std::string("golden/brindlesky_question") + (scale == 2 ? "@2x" : "") + ".png";
        EXPECT_TRUE(matchesGolden(*shot.context, dataPath(file), { 8, 0.01 }));
    }
}

// The same question at GUI scale 1 and 2 as drawn: the focus ring stands round the button Return presses (the safe
// "Cancel"), and round no other button.
TEST_F(BrindleskySkin, TheQuestionsFocusRingIsRoundTheButtonReturnPresses)
{
    for (const auto& [step, scale] : { std::pair { 0.0f, 1 }, std::pair { 10.0f, 2 } }) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        setGuiScale(step);
        auto editor = open();
        editor->tick(1);
        ASSERT_TRUE(KtEditorSnapshot::askOverwriteQuestion(*editor));
        editor->tick(2);
        const KT_Dialog::DrawnBox* box = editor->viewMan().getDialogBox();
        ASSERT_NE(box, nullptr);
        std::unique_ptr<KT_CG_Context> picture = KtEditorSnapshot::capture(*editor);
        ASSERT_TRUE(picture);
        const float height = float(picture->getHeight()) / float(scale); // the view in points
        std::vector<std::string> ringed, defaults;
        for (const auto& control : box->subviews) {
            if (control->kind != KT_Dialog::DrawnControl::Kind::PushButton)
                continue;
            if (control->keyEquivalent == "\r")
                defaults.push_back(control->title);
            // The ring is two points wide just outside the button's edge; without it the box's grey shows there.
            const KT_Rect& f = control->frame;
            const float left = box->frame.x - box->boundsOriginX + f.x;
            const float middle = height - (box->frame.y - box->boundsOriginY + f.y + f.h / 2);
            const int x = int(std::floor((left - 1) * float(scale))), y = int(middle * float(scale));
            ASSERT_TRUE(x >= 0 && y >= 0 && x < picture->getWidth() && y < picture->getHeight()) << control->title;
            const auto* rgba = reinterpret_cast<const uint8_t*>(
                picture->getBitmap() + size_t(y) * size_t(picture->getRowLength()) + size_t(x));
            if (std::abs(int(rgba[2]) - int(rgba[0])) > 100) // the accent colour, not a grey
                ringed.push_back(control->title);
        }
        EXPECT_EQ(defaults, (std::vector<std::string> { "Cancel" }));
        EXPECT_EQ(ringed, defaults);
    }
}

// Every value a user reads carries its unit, from the converters the skin's displays name; the delay time
// shows the note it runs on before the first block has given its time in milliseconds.
TEST_F(BrindleskySkin, ValuesShowTheirUnits)
{
    auto editor = open();
    editor->tick(2);
    KT_ViewMan& view = editor->viewMan();
    const std::pair<const char*, const char*> cases[] = { { "RateValue", "+0.00 oct" }, { "RegenValue", "50%" },
        { "TapLValue", "100%" }, { "WidthValue", "100%" }, { "ColourValue", "3.0" }, { "SatValue", "50%" },
        { "BrightValue", "0%" }, { "DuckThrValue", "0.0 dB" }, { "LfoRateValue", "1.00 Hz" },
        { "LfoEnvValue", "0%" }, { "LfoPhaseValue", "90\xC2\xB0" }, { "LfoDepthValue", "0%" },
        { "InGainValue", "0.0 dB" }, { "MixValue", "50%" }, { "OutGainValue", "0.0 dB" }, { "DelayTime", "1/8 dot" } };
    for (const auto& [name, text] : cases) {
        auto* display = find<KT_View_ValueDisplay>(view, name);
        ASSERT_NE(display, nullptr) << name;
        EXPECT_EQ(display->getValueText(), text) << name;
    }
}

// The main page, the browser on its folders and the browser searching by tags, each at GUI scale 1 and 2,
// against golden PNGs; text and round edges may rasterise a little differently between cairo builds.
TEST_F(BrindleskySkin, PicturesMatchTheGoldens)
{
    struct Page {
        const char* name;
        std::vector<const char*> clicks;
    };
    const Page pages[] = { { "editor", {} }, { "browser", { "PresetBrowse" } },
        { "browser_search", { "PresetBrowse", "_SearchButton" } } };
    for (const auto& [step, scale] : { std::pair { 0.0f, 1 }, std::pair { 10.0f, 2 } }) {
        setGuiScale(step);
        for (const Page& page : pages) {
            SCOPED_TRACE(std::string(page.name) + " at scale " + std::to_string(scale));
            auto editor = open();
            editor->tick(3);
            for (const char* name : page.clicks) {
                ASSERT_TRUE(KtEditorSnapshot::click(*editor, name));
                // The pictures are taken once the first scan has ended, so the indicator says "ready".
                KT_Presets::Database* db = scannedDatabase(*editor);
                ASSERT_TRUE(db && db->getState() == 6);
                editor->tick(3);
            }
            std::unique_ptr<KT_CG_Context> picture = KtEditorSnapshot::capture(*editor);
            ASSERT_TRUE(picture);
            ASSERT_EQ(picture->getWidth(), 1040 * scale);
            ASSERT_EQ(picture->getHeight(), 410 * scale);
            const std::string file = std::string("golden/brindlesky_") + page.name + (scale == 2 ? "@2x" : "") + ".png";
            EXPECT_TRUE(matchesGolden(*picture, dataPath(file), { 8, 0.01 }));
        }
    }
}

namespace {

platform::Event keyEvent(const std::string& text)
{
    platform::Event e;
    e.type = platform::EventType::KeyDown;
    e.characters = text;
    e.charactersIgnoringModifiers = text;
    return e;
}

/** The user at the editor's off-screen window: clicks controls where they are drawn, types into what has the
    keyboard focus, and reads the box drawn over the editor. */
class User {
public:
    /** A user of the editor drawn at the GUI scale. */
    explicit User(KT_CocoaEditorWindow& editor, float scale = 1)
        : mEditor(editor)
        , mPort(dynamic_cast<platform::OffscreenHostView&>(editor.view().platformView()))
        , mScale(scale)
    {
    }
    /** A press and release in the control's middle (the view's origin is at its bottom left, its points the GUI's
        times the scale). */
    bool click(const char* name)
    {
        KT_ViewControl* control = findControl(mEditor.viewMan(), name);
        if (!control)
            return false;
        const KT_Rect b = *control->getPosition();
        platform::Event e;
        e.location = { (b.x + b.w / 2) * mScale, mPort.frame().h - (b.y + b.h / 2) * mScale };
        e.clickCount = 1;
        e.timestamp = mTime += 1;
        e.type = platform::EventType::LeftMouseDown;
        mPort.injectEvent(e);
        e.timestamp = mTime += 0.1;
        e.type = platform::EventType::LeftMouseUp;
        mPort.injectEvent(e);
        return true;
    }
    void type(const std::string& text)
    {
        for (const char c : text)
            mPort.injectEvent(keyEvent(std::string(1, c)));
    }
    void pressReturn() { mPort.injectEvent(keyEvent("\r")); }
    const KT_Dialog::DrawnBox* box() const { return mEditor.viewMan().getDialogBox(); }
    /** The focused field's text; empty without one. */
    std::string focusedText() const
    {
        const KT_Dialog::DrawnBox* b = box();
        return b && b->firstResponder ? b->firstResponder->stringValue() : std::string();
    }
    /** Empties the focused field the way a user does, one Backspace a character. */
    void clearField()
    {
        for (size_t n = focusedText().size(); n > 0; --n)
            mPort.injectEvent(keyEvent("\x08"));
    }

private:
    KT_CocoaEditorWindow& mEditor;
    platform::OffscreenHostView& mPort;
    float mScale;
    double mTime = 0;
};

/** The top bar's preset name as drawn: its ink's first and last rows in points from the editor's top (the view's
    pixels over the GUI scale), the rows with the text's pale ink inside the field's border, on its dark ground. */
struct Ink {
    float top = 0, bottom = 0;
    float height() const { return bottom - top; }
    float middle() const { return (top + bottom) / 2; }
};
std::optional<Ink> presetNameInk(KT_CocoaEditorWindow& editor, float scale)
{
    KT_ViewControl* field = findControl(editor.viewMan(), "PresetName");
    std::unique_ptr<KT_CG_Context> picture = KtEditorSnapshot::capture(editor);
    if (!field || !picture || picture->getWidth() != int(1040 * scale))
        return std::nullopt;
    const KT_Rect b = *field->getPosition();
    const int x0 = int((b.x + 2) * scale), x1 = int((b.x + b.w - 2) * scale);
    const int y0 = int((b.y + 2) * scale), y1 = int((b.y + b.h - 2) * scale);
    int top = y1, bottom = y0 - 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto* rgba = reinterpret_cast<const uint8_t*>(
                picture->getBitmap() + size_t(y) * size_t(picture->getRowLength()) + size_t(x));
            if (rgba[0] > 0x80 && rgba[1] > 0x80 && rgba[2] > 0x80) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    if (top > bottom)
        return std::nullopt;
    return Ink { float(top) / scale, float(bottom + 1) / scale };
}

/** The height of the top bar's preset name as drawn, in points; 0 when nothing is drawn there. */
float presetNameInkHeight(KT_CocoaEditorWindow& editor, float scale)
{
    const std::optional<Ink> ink = presetNameInk(editor, scale);
    return ink ? ink->height() : 0;
}

} // namespace

// An ordinary user saves a sound from the product's editor: the save control beside the preset name asks for
// a name, the preset lands in the user's own "User" folder (which the browser lists), and a second save under
// that name asks first; Return there keeps the file. Run as an ordinary account (the build's
// brindlesky_editor_unprivileged test) the machine-wide folder belongs to another account and is not written.
TEST_F(BrindleskySkin, APresetSavedFromTheEditorLandsInTheUsersFolderAndATakenNameAsksFirst)
{
    const KT_ProcessDescription& product = *engine->getPluginConfig();
    fs::path machine;
    if (const char* foreign = std::getenv("KT_TEST_FOREIGN_FOLDER"); foreign && ::geteuid() != 0) {
        machine = SFindProductDirectory(1, 1, &product, kFolderComposeOnly)->string();
        // The engine, engaged as this account in a home of its own, may have made the folder already.
        fs::remove_all(machine);
        fs::create_directories(machine.parent_path());
        fs::create_directory_symlink(foreign, machine);
    } else {
        // Root writes everywhere: the machine-wide folders lie below a plain file, which not even root can
        // make a folder in, as the ordinary user cannot make one in /usr/local/share.
        std::ofstream(fs::path(home.path()) / "blocked");
        setenv("XDG_DATA_DIRS", (home.path() + "/blocked/share").c_str(), 1);
    }
    const fs::path userFolder = SFindProductDirectory(1, 0, &product, kFolderComposeOnly)->string();
    // The plug-in installed for this user: the save dialog comes with the locale.
    const auto locale = SFindProductDirectory(23, 0, &product, kFolderCreate);
    ASSERT_TRUE(locale);
    fs::copy_file(builtFile("KT_STAGED_LOCALE_ARCHIVE", KT_LOCALE_ARCHIVE), fs::path(locale->string()) / "en.yzo-locale");
    auto editor = open();
    editor->tick(1);
    KT_Presets::Database* db = scannedDatabase(*editor);
    ASSERT_TRUE(db && db->getState() == 6) << "the first scan did not end";
    auto* presets = dynamic_cast<ModulePresetList*>(viewInterface->getModulePresetList("Presets"));
    ASSERT_NE(presets, nullptr);
    User user(*editor);

    // The save control opens the save dialog, its name field focused with a proposal in it.
    ASSERT_TRUE(user.click("PresetSave"));
    ASSERT_NE(user.box(), nullptr) << "no save dialog";
    EXPECT_FALSE(user.focusedText().empty());
    user.clearField();
    user.type("First");
    user.pressReturn();
    EXPECT_EQ(user.box(), nullptr);
    const fs::path first = userFolder / "First.z2i"; // the tree's "User" folder
    ASSERT_TRUE(fs::is_regular_file(first)) << "not in the user's folder " << userFolder;
    if (!machine.empty()) {
        EXPECT_FALSE(fs::exists(machine / "First.z2i"));
    }
    std::ifstream in(first, std::ios::binary);
    const std::string saved { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };

    // The browser's tree has the folder and its list the preset, current.
    ASSERT_TRUE(user.click("PresetBrowse"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto listed = [&] {
        const auto& rows = presets->getRows();
        return std::any_of(rows.begin(), rows.end(), [](const PresetListItem& row) { return row.getName() == "First"; });
    };
    while (!listed() && std::chrono::steady_clock::now() < until)
        editor->tick(1);
    EXPECT_TRUE(listed());
    const auto* userNode = dynamic_cast<PresetFileFolder*>(presets->getRootFolder()->find("User", true));
    ASSERT_NE(userNode, nullptr);
    EXPECT_EQ(fs::path(userNode->getFSPath()), userFolder);
    EXPECT_EQ(presets->getCurrentPresetName(), "First");
    ASSERT_TRUE(user.click("PresetBrowse"));

    // A changed sound saved under the taken name: the question is drawn, and Return keeps the file as it was.
    const KT_parameter* regen = engine->findParameter("Delay", "Regen");
    ASSERT_NE(regen, nullptr);
    engine->setParameterValue(regen->ParamID, false, regen->max);
    std::vector<std::string> asked;
    KT_Dialog::setAlertAnswerer([&](const KT_Dialog::Alert&) {
        if (asked.empty() && user.box()) {
            asked.push_back(user.box()->title);
            user.pressReturn();
        }
        return -1;
    });
    ASSERT_TRUE(user.click("PresetSave"));
    ASSERT_NE(user.box(), nullptr);
    EXPECT_NE(user.focusedText(), "First") << "the proposal is a free name";
    user.clearField();
    user.type("First");
    user.pressReturn();
    KT_Dialog::setAlertAnswerer(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string> { "File already exists" }));
    EXPECT_EQ(user.box(), nullptr);
    std::ifstream again(first, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), saved);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(first.parent_path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string> { "First.z2i" })) << "a backup or a second file was written";
}

// The top bar's preset name at GUI sizes 100 and 160 %, whichever way it came: a first save from the save control
// (the plug-in's name stood there before), a second save, loads, a step to the next preset, a rename, and a name
// told twice before the editor's first draw (from the preset list, then
// the wrapper). Its size follows the name alone: each stands as high as the same name told once to a freshly opened
// editor at that GUI size. A short name stands big (the field's size 11 times its big scale 1.5), one of more than
// 26 characters at 1.15 times the field's size; the paths go from short to long names and back.
TEST_F(BrindleskySkin, ThePresetNamesSizeFollowsTheNameAloneWhicheverWayItCame)
{
    const KT_ProcessDescription& product = *engine->getPluginConfig();
    const auto locale = SFindProductDirectory(23, 0, &product, kFolderCreate);
    ASSERT_TRUE(locale);
    fs::copy_file(builtFile("KT_STAGED_LOCALE_ARCHIVE", KT_LOCALE_ARCHIVE), fs::path(locale->string()) / "en.yzo-locale",
        fs::copy_options::overwrite_existing);
    struct Seen {
        std::string path, name;
        float scale, height;
    };
    std::vector<Seen> seen;
    const std::vector<std::pair<float, float>> sizes { { 0.0f, 1.0f }, { 6.0f, 1.6f } };
    // Capitals and ascenders, no descender, in both: 10 characters, and 30.
    const auto shortName = [](float step) { return "Dub Echo " + std::to_string(int(step)); };
    const auto longName = [](float step) { return "Rolled Tail Like A Dark Hall " + std::to_string(int(step)); };
    for (const auto& [step, scale] : sizes) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        setGuiScale(step);
        auto editor = open();
        editor->tick(1);
        ASSERT_TRUE(scannedDatabase(*editor)) << "no preset database";
        auto* presets = dynamic_cast<ModulePresetList*>(viewInterface->getModulePresetList("Presets"));
        ASSERT_NE(presets, nullptr);
        User user(*editor, scale);
        const auto measure = [&](const std::string& path, const std::string& name) {
            editor->tick(2);
            EXPECT_EQ(presets->getCurrentPresetName(), name) << path;
            seen.push_back({ path, name, scale, presetNameInkHeight(*editor, scale) });
        };
        const auto save = [&](const std::string& name) {
            ASSERT_TRUE(user.click("PresetSave"));
            ASSERT_NE(user.box(), nullptr) << "no save dialog";
            user.clearField();
            user.type(name);
            user.pressReturn();
            ASSERT_EQ(user.box(), nullptr);
        };
        const auto rowNamed = [&](const std::string& name) -> const PresetListItem* {
            for (const PresetListItem& row : presets->getRows())
                if (row.getName() == name)
                    return &row;
            return nullptr;
        };
        const auto load = [&](const std::string& name) {
            const PresetListItem* row = rowNamed(name);
            if (!row) { // the list may not have read the new files yet
                presets->refreshPresetList(true);
                editor->tick(2);
                row = rowNamed(name);
            }
            ASSERT_TRUE(row) << name << " is not in the list";
            presets->loadPreset(*row);
        };
        const std::string tag = std::to_string(int(step));
        save(shortName(step));
        measure("a first save", shortName(step));
        save(longName(step));
        measure("a second save", longName(step));
        load(shortName(step));
        measure("a load", shortName(step));
        ASSERT_TRUE(user.click("PresetNext"));
        editor->tick(2);
        ASSERT_NE(presets->getCurrentPresetName(), shortName(step)) << "the step went nowhere";
        measure("a step", presets->getCurrentPresetName());
        load(longName(step));
        measure("a load of a long name", longName(step));
        const PresetListItem* current = rowNamed(longName(step));
        ASSERT_TRUE(current);
        ASSERT_TRUE(presets->renamePreset(*current, "Renamed " + tag));
        measure("a rename", "Renamed " + tag);
        // An editor opening on a preset a host loaded.
        editor.reset();
        editor = open();
        presets = dynamic_cast<ModulePresetList*>(viewInterface->getModulePresetList("Presets"));
        ASSERT_NE(presets, nullptr);
        presets->presentPresetChanged("Told Twice", "z2i"); // as a host's preset load hands it over
        editor->tick(1);
        editor->viewMan().handlePresetNameChanged(); // the wrapper, as its editor opens
        measure("a name told twice", "Told Twice");
    }

    // The height each name is given: told once to a freshly opened editor at each GUI size.
    std::map<std::pair<std::string, float>, float> given;
    for (const auto& [step, scale] : sizes) {
        setGuiScale(step);
        for (const Seen& s : seen) {
            if (s.scale != scale || given.count({ s.name, scale }))
                continue;
            auto editor = open();
            editor->tick(1);
            auto* presets = dynamic_cast<ModulePresetList*>(viewInterface->getModulePresetList("Presets"));
            ASSERT_NE(presets, nullptr);
            presets->presentPresetChanged(s.name.c_str(), "z2i");
            editor->tick(2);
            given[{ s.name, scale }] = presetNameInkHeight(*editor, scale);
        }
    }
    for (const Seen& s : seen) {
        const float own = given[{ s.name, s.scale }];
        EXPECT_FLOAT_EQ(s.height, own)
            << s.path << " at " << s.scale << ": \"" << s.name << "\" drawn at another size than its own";
    }
    constexpr float kFieldSize = 11.0f, kBig = kFieldSize * 1.5f, kLong = kFieldSize * 1.15f;
    for (const auto& [step, scale] : sizes) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const float big = given[{ shortName(step), scale }], small = given[{ longName(step), scale }];
        EXPECT_GT(big, 0.6f * kBig);
        EXPECT_LT(big, 0.9f * kBig);
        EXPECT_GT(small, 0.6f * kLong);
        EXPECT_LT(small, 0.9f * kLong);
        ASSERT_GT(small, 0);
        EXPECT_NEAR(big / small, kBig / kLong, 0.12f);
    }
}

// The loaded preset's name in the top bar as drawn at GUI sizes 100, 160 and 200 %. An editor that opens hears the
// name from the preset list and once more from its wrapper before it first draws; the name stands at its big size
// times the GUI size, in the middle of its field.
TEST_F(BrindleskySkin, ThePresetNameIsDrawnAtTheGuiSizeInTheMiddleOfItsField)
{
    for (const auto& [step, scale] : { std::pair { 0.0f, 1.0f }, std::pair { 6.0f, 1.6f }, std::pair { 10.0f, 2.0f } }) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        setGuiScale(step);
        auto editor = open();
        auto* presets = dynamic_cast<ModulePresetList*>(viewInterface->getModulePresetList("Presets"));
        ASSERT_NE(presets, nullptr);
        presets->presentPresetChanged("Dub Echo", "z2i"); // as a host's preset load hands it over
        editor->tick(1);
        editor->viewMan().handlePresetNameChanged(); // the wrapper, as its editor opens
        editor->tick(2);
        KT_ViewControl* field = findControl(editor->viewMan(), "PresetName");
        ASSERT_NE(field, nullptr);
        const std::optional<Ink> ink = presetNameInk(*editor, scale);
        ASSERT_TRUE(ink) << "no name drawn";
        // "Dub Echo" has capitals and no descender: its ink is about three quarters of the font's size high.
        const float big = 11.0f * 1.5f; // the skin's size for the field times its big scale
        EXPECT_GT(ink->height(), 0.6f * big);
        EXPECT_LT(ink->height(), 0.9f * big);
        const KT_Rect b = *field->getPosition();
        EXPECT_NEAR(ink->middle(), b.y + b.h / 2, 0.15f * b.h) << "top " << ink->top << " bottom " << ink->bottom;
    }
}
