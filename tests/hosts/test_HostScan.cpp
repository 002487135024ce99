// A host's plug-in scan in a process of its own, as hosts scan: load the built module, read what a scanner
// lists (name, maker, version, buses), make one instance and let go of it. The test runs this program again
// with --scan <format> [<end>] in a fresh home and reads what the scan left on standard error: a clean scan leaves
// nothing in the host's terminal, and the engine's whole log is in its log file (<end> ends the scan with its
// instance still engaged: "exit" or "_exit"). With --editor it opens the
// CLAP editor once (an X server needed), as a user does before the next scan; with --session a user's first
// session in it: the preset browser opened and a preset saved; with --font-host a host whose own toolkit uses
// fontconfig around the editor's life and ends it as it exits.
#include "ChildProcess.h"
#include "ClapHost.h"
#include "IComponent.h"
#include "ModuleLoading.h"
#include "ProductSkin.h"
#include "TestHome.h"
#include "VST2Records.h"
#include "VST3HostObjects.h"
#include "VST3Module.h"
#include "X11Keys.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What every format must report: the project's one version.
const std::string kVersion = BRINDLESKY_VERSION_TEXT;

// ---- the scans (in the child process); each prints "<name>|<maker>|<version>" and returns the exit code

// How a scan ends: "return" lets go of its instance and the module and returns from main; "exit" and "_exit" end
// the process while the instance is still made and engaged, as scanners that quit fast do: exit runs the static
// destructors, _exit nothing at all.
const char* gScanEnd = "return";

void endHereUnlessReturning(int code)
{
    std::fflush(stdout);
    if (std::strcmp(gScanEnd, "exit") == 0)
        std::exit(code);
    if (std::strcmp(gScanEnd, "_exit") == 0)
        _exit(code);
}

VstIntPtr vst2HostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), "Scanner");
        return 1;
    default:
        return 0;
    }
}

int scanVST2()
{
    void* handle = dlopen(KT_VST2_MODULE, kt_test::moduleLoadFlags());
    if (!handle)
        return 10;
    auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain"));
    AEffect* effect = entry ? entry(vst2HostCallback) : nullptr;
    if (!effect)
        return 11;
    const auto call = [&](VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    };
    call(effOpen);
    char name[256] = {}, maker[256] = {}, product[256] = {};
    call(effGetEffectName, 0, 0, name);
    call(effGetVendorString, 0, 0, maker);
    call(effGetProductString, 0, 0, product);
    call(effGetPlugCategory);
    call(effGetVstVersion);
    char canDo[] = "receiveVstMidiEvent";
    call(effCanDo, 0, 0, canDo);
    // The vendor version is packed a byte a part; scanners print it as major.minor.patch.
    const VstIntPtr packed = call(effGetVendorVersion);
    std::printf("%s|%s|%d.%d.%d\n", name, maker, int((packed >> 16) & 0xff), int((packed >> 8) & 0xff),
                int(packed & 0xff));
    endHereUnlessReturning(0);
    call(effClose);
    return dlclose(handle) == 0 ? 0 : 12;
}

int scanVST3()
{
    using namespace Steinberg;
    vst3_host::LoadedModule module;
    module.load();
    if (!module.factory)
        return 20;
    int code = 0;
    {
        PFactoryInfo factoryInfo;
        void* object = nullptr;
        if (module.factory->getFactoryInfo(&factoryInfo) != kResultOk
            || module.factory->queryInterface(IPluginFactory2::iid, &object) != kResultOk)
            return 21;
        IPtr<IPluginFactory2> factory2 = owned(static_cast<IPluginFactory2*>(object));
        PClassInfo2 info;
        if (module.factory->countClasses() < 1 || factory2->getClassInfo2(0, &info) != kResultOk)
            return 22;
        if (module.factory->createInstance(info.cid, Vst::IComponent::iid, &object) != kResultOk)
            return 23;
        IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
        IPtr<vst3_host::HostApplication> app = owned(new vst3_host::HostApplication("Scanner"));
        if (component->initialize(static_cast<Vst::IHostApplication*>(app.get())) != kResultOk)
            code = 24;
        for (auto direction : { Vst::kInput, Vst::kOutput }) {
            Vst::BusInfo bus {};
            if (component->getBusCount(Vst::kAudio, direction) > 0)
                component->getBusInfo(Vst::kAudio, direction, 0, bus);
        }
        std::printf("%s|%s|%s\n", info.name, factoryInfo.vendor, info.version);
        endHereUnlessReturning(code);
        component->terminate();
    }
    return module.unload() ? code : 25;
}

int scanCLAP()
{
    void* handle = dlopen(KT_CLAP_MODULE, kt_test::moduleLoadFlags());
    if (!handle)
        return 30;
    const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
    if (!entry || !entry->init(KT_CLAP_MODULE))
        return 31;
    int code = 0;
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    const clap_plugin_descriptor_t* descriptor
        = factory && factory->get_plugin_count(factory) > 0 ? factory->get_plugin_descriptor(factory, 0) : nullptr;
    if (!descriptor) {
        code = 32;
    } else {
        clap_test::FakeHost host("Scanner");
        const clap_plugin_t* plugin = factory->create_plugin(factory, host.clapHost(), descriptor->id);
        if (!plugin || !plugin->init(plugin))
            code = 33;
        std::printf("%s|%s|%s\n", descriptor->name, descriptor->vendor, descriptor->version);
        endHereUnlessReturning(code);
        if (plugin)
            plugin->destroy(plugin);
    }
    entry->deinit();
    return dlclose(handle) == 0 ? code : 34;
}

// The CLAP editor made on the product's skin, given the host's loop for a moment and closed again; 77 without an
// X server.
int openEditor()
{
    if (!std::getenv("DISPLAY"))
        return 77;
    void* handle = dlopen(KT_CLAP_MODULE, kt_test::moduleLoadFlags());
    if (!handle)
        return 40;
    const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
    if (!entry || !entry->init(KT_CLAP_MODULE))
        return 41;
    int code = 0;
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    {
        clap_test::FakeHost host("Editor");
        const clap_plugin_t* plugin = factory ? factory->create_plugin(factory, host.clapHost(), "com.y-zo.Brindlesky")
                                              : nullptr;
        if (!plugin)
            return 42;
        clap_test::Instance instance(host, plugin);
        const auto* gui = instance.init() ? instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI) : nullptr;
        if (!gui || !gui->create(plugin, CLAP_WINDOW_API_X11, false)) {
            code = 43;
        } else {
            instance.runMainLoop(0.5);
            gui->destroy(plugin);
        }
    }
    entry->deinit();
    return dlclose(handle) == 0 ? code : 44;
}

// ---- the CLAP editor in a window of the host's (in the child process), for the sessions below

// The host's window for the editor, mapped at the editor's size.
xcb_window_t makeHostWindow(xcb_connection_t* connection)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1040, 410, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return window;
}

// The module loaded and its entry initialised, as a host does before it makes an instance; null on failure.
const clap_plugin_entry_t* loadClapModule(void*& handle)
{
    handle = dlopen(KT_CLAP_MODULE, kt_test::moduleLoadFlags());
    const auto* entry = handle ? static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry")) : nullptr;
    return entry && entry->init(KT_CLAP_MODULE) ? entry : nullptr;
}

// The product's plug-in made by the loaded module's factory for the host; null on failure.
const clap_plugin_t* makeProductPlugin(const clap_plugin_entry_t* entry, clap_test::FakeHost& host)
{
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    return factory ? factory->create_plugin(factory, host.clapHost(), "com.y-zo.Brindlesky") : nullptr;
}

// The instance's editor made in the host's window and shown; null when a step fails.
const clap_plugin_gui_t* showEditor(clap_test::Instance& instance, xcb_window_t parent)
{
    const auto* gui = instance.init() ? instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI) : nullptr;
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    if (!gui || !gui->create(instance.plugin, CLAP_WINDOW_API_X11, false) || !gui->set_parent(instance.plugin, &window))
        return nullptr;
    gui->show(instance.plugin);
    return gui;
}

// ---- a user's session in the CLAP editor (in the child process): the first browser open of a fresh home and a
// preset saved from the editor; an X server needed

// The editor window's parts, clicked and typed into as the host's window system hands a user's input on.
class EditorInput {
public:
    explicit EditorInput(xcb_connection_t* connection)
        : mConnection(connection)
        , mScreen(xcb_setup_roots_iterator(xcb_get_setup(connection)).data)
    {
    }
    void click(xcb_window_t window, int16_t x, int16_t y)
    {
        for (const bool press : { true, false }) {
            xcb_button_press_event_t e {};
            e.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
            e.detail = 1;
            e.time = ++mTime;
            e.root = mScreen->root;
            e.event = window;
            e.event_x = x;
            e.event_y = y;
            e.state = press ? 0 : XCB_BUTTON_MASK_1;
            e.same_screen = 1;
            xcb_send_event(mConnection, 0, window, press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                reinterpret_cast<const char*>(&e));
        }
        xcb_flush(mConnection);
    }
    /** A press and release of the key giving the keysym without modifiers; false when no key gives it. */
    bool key(xcb_window_t window, uint32_t keysym)
    {
        const xcb_keycode_t code = kt_test::keycodeOf(mConnection, keysym);
        if (!code)
            return false;
        kt_test::sendKeyPressAndRelease(mConnection, mScreen->root, window, code, 0, 0, 0, mTime);
        xcb_flush(mConnection);
        return true;
    }
    xcb_screen_t* screen() const { return mScreen; }

private:
    xcb_connection_t* mConnection;
    xcb_screen_t* mScreen;
    uint32_t mTime = 1000;
};

// The plug-in's log file inside a host, as it stands.
std::string hostLog()
{
    const char* home = std::getenv("HOME");
    return kt_test::readWholeFile(fs::path(home ? home : "") / ".local/state/y-zo/Brindlesky.log");
}

// The preset files below the user's data folder.
std::vector<fs::path> savedPresets()
{
    std::vector<fs::path> found;
    const char* data = std::getenv("XDG_DATA_HOME");
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(data ? data : "", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".z2i")
            found.push_back(it->path());
    return found;
}

// The product's skin and locale are installed in the data folder. The editor opens in a window of the host's (its
// preset list opens the preset database and reads the preset map), the browser's button opens and closes the
// preset browser, the save button asks for a name and Return saves under the proposed one; then the host's loop
// runs until the file observer has seen the save's files. Exit codes: 77 without an X server, 50 and up for a step
// that did not come.
int runSession()
{
    if (!std::getenv("DISPLAY"))
        return 77;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 77;
    EditorInput input(connection);
    const xcb_window_t parent = makeHostWindow(connection);
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = loadClapModule(handle);
    if (!entry)
        return 50;
    int code = 0;
    {
        clap_test::FakeHost host("Session");
        const clap_plugin_t* plugin = makeProductPlugin(entry, host);
        if (!plugin)
            return 51;
        clap_test::Instance instance(host, plugin);
        const clap_plugin_gui_t* gui = showEditor(instance, parent);
        if (!gui)
            return 52;
        xcb_window_t editor = 0;
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr)) {
            if (xcb_query_tree_children_length(tree) == 1)
                editor = xcb_query_tree_children(tree)[0];
            free(tree);
        }
        // Each step waits for what it brings about; the bound is for a step that never comes.
        const auto until = [&](const std::function<bool()>& done) {
            for (int slice = 0; slice < 600; ++slice) {
                if (done())
                    return true;
                instance.runMainLoop(0.1);
            }
            return done();
        };
        const auto logged = [](const std::string& text) {
            return [text] { return hostLog().find(text) != std::string::npos; };
        };
        if (!editor) {
            code = 53;
        } else {
            instance.runMainLoop(0.3);
            input.click(editor, 727, 22); // the browser's button beside the preset name
            if (!until(logged("nksmap file ")))
                code = 54;
            input.click(editor, 727, 22);
            input.click(editor, 755, 22); // the save button
            // Return takes the proposed name once the dialog is up (before, the editor passes it on).
            if (!code && !until([&] {
                    input.key(editor, 0xff0d);
                    instance.runMainLoop(0.3);
                    return !savedPresets().empty();
                }))
                code = 55;
            // The save's own files as the file observer saw them (made, renamed, gone) are in the log.
            if (!code && !until(logged(".z2i.")))
                code = 56;
        }
        gui->destroy(plugin);
    }
    entry->deinit();
    xcb_destroy_window(connection, parent);
    xcb_disconnect(connection);
    return dlclose(handle) == 0 ? code : 58;
}

// ---- a host that uses fontconfig itself (in the child process): its toolkit holds the configuration before
// the module loads and after it is gone, and ends the library at exit; an X server needed

// The font file fontconfig finds for a family in a configuration, as a toolkit asks; empty when none.
std::string toolkitFontFile(FcConfig* config, const char* family)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// The host's toolkit starts fontconfig and keeps a reference to its configuration; the CLAP editor is shown in a
// window of the host's, drawn for a moment and closed, and the module unloaded; the toolkit still finds its fonts,
// and at exit lets go of its configuration and ends the library, as toolkits do. Exit codes: 77 without an X
// server, 60 and up for a step that failed; a fontconfig torn down under the host aborts the process.
int runFontHost()
{
    if (!std::getenv("DISPLAY"))
        return 77;
    if (!FcInit())
        return 60;
    static FcConfig* toolkitConfig = FcConfigReference(nullptr);
    std::atexit([] {
        FcConfigDestroy(toolkitConfig);
        FcFini();
    });
    const std::string before = toolkitFontFile(toolkitConfig, "sans-serif");
    if (before.empty())
        return 61;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 77;
    const xcb_window_t parent = makeHostWindow(connection);
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = loadClapModule(handle);
    if (!entry)
        return 62;
    int code = 0;
    {
        clap_test::FakeHost host("Font Host");
        const clap_plugin_t* plugin = makeProductPlugin(entry, host);
        if (!plugin)
            return 63;
        clap_test::Instance instance(host, plugin);
        if (const clap_plugin_gui_t* gui = showEditor(instance, parent)) {
            instance.runMainLoop(0.5);
            gui->hide(plugin);
            gui->destroy(plugin);
        } else {
            code = 64;
        }
    }
    entry->deinit();
    if (dlclose(handle) != 0)
        code = 65;
    xcb_destroy_window(connection, parent);
    xcb_disconnect(connection);
    // The toolkit draws on with the fonts it found before.
    if (!code && toolkitFontFile(toolkitConfig, "sans-serif") != before)
        code = 66;
    return code;
}

// ---- the tests (in the parent process)

class HostScan : public testing::TestWithParam<const char*> {
protected:
    // A fresh home without a Desktop log file, as a host's scanner process runs: nothing in the environment asks
    // for the whole log on standard error.
    void SetUp() override { home.unset("BRINDLESKY_LOG"); }

    kt_test::TestHome home;
};

TEST_P(HostScan, LeavesTheHostsTerminalQuietAndItsWholeLogInTheLogFile)
{
    const kt_test::ChildResult scan
        = kt_test::runChild({ fs::read_symlink("/proc/self/exe").string(), "--scan", GetParam() }, home.root());
    ASSERT_EQ(scan.status, 0) << scan.err;
    EXPECT_EQ(scan.out, "Brindlesky|y-zo|" + kVersion + "\n");
    // Not one line: a first run (no MIDI assignments, no stored preferences) is no warning.
    EXPECT_EQ(scan.err, "");
    const fs::path logFile = home.home / ".local/state/y-zo/Brindlesky.log";
    const std::string log = kt_test::readWholeFile(logFile);
    EXPECT_EQ(log.rfind("log path:'" + logFile.string() + "'\n", 0), 0u) << log;
    EXPECT_GT(std::count(log.begin(), log.end(), '\n'), 5) << "the engine's own lines are in the file";
}

INSTANTIATE_TEST_SUITE_P(Formats, HostScan, testing::Values("vst2", "vst3", "clap"));

// A fresh home with the product's skin installed, as after an install; nothing asks for the whole log on standard
// error. This program runs itself in it.
struct InstalledHome {
    kt_test::TestHome home;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path logFile = home.home / ".local/state/y-zo/Brindlesky.log";

    InstalledHome()
    {
        home.unset("BRINDLESKY_LOG");
        kt_test::installProductSkin(home.dataHome);
    }
};

// Once the editor has been opened, the home holds what it stored (preferences of the editor beside the engine's,
// a preset database): still a normal state, so the scans after it say nothing in the host's terminal. A real
// failure does reach it, whatever words it starts with.
TEST(HostScanAfterTheEditor, StaysQuietButAFailureReachesTheTerminal)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "opening the editor needs an X server";
    const InstalledHome installed;
    const kt_test::TestHome& home = installed.home;
    const std::string& self = installed.self;
    const fs::path& logFile = installed.logFile;
    const kt_test::ChildResult editor = kt_test::runChild({ self, "--editor" }, home.root());
    ASSERT_EQ(editor.status, 0) << editor.err;
    const std::string editorLog = kt_test::readWholeFile(logFile);
    ASSERT_NE(editorLog.find("LOADING " + (home.dataHome / "y-zo/Brindlesky/Scripts/Brindlesky.txt").string()),
              std::string::npos) << "the editor opened on the product's skin:\n" << editorLog;

    for (const char* format : { "clap", "vst3", "vst2" }) {
        SCOPED_TRACE(format);
        const kt_test::ChildResult scan = kt_test::runChild({ self, "--scan", format }, home.root());
        ASSERT_EQ(scan.status, 0) << scan.err;
        EXPECT_EQ(scan.err, "");
    }

    // The MIDI assignment file, written as the last instance goes, cannot be written: a folder stands in its place.
    const fs::path assignments = home.dataHome / "y-zo/com.y-zo.Brindlesky.midiassign.txt";
    fs::remove(assignments);
    fs::create_directories(assignments / "in the way");
    for (const char* format : { "clap", "vst3", "vst2" }) {
        SCOPED_TRACE(format);
        const kt_test::ChildResult scan = kt_test::runChild({ self, "--scan", format }, home.root());
        ASSERT_EQ(scan.status, 0) << scan.err;
        // Reading it at start-up fails too; the failed write is the one every format reports.
        EXPECT_NE(scan.err.find("write bytes to midimap file failed a bit\n"), std::string::npos) << scan.err;
    }
}

// A host scans the plug-in in processes of its own before the user's first session, and a scanner may end while
// its instance is still engaged, skipping what a return from main runs. However the scans end, they leave nothing
// of the preset database: the first session's editor makes it and scans every preset, which is no recovery from a
// crash; nor is there one in the session after it, once the first has ended normally.
class HostScanBeforeTheFirstSession : public testing::TestWithParam<const char*> {};

TEST_P(HostScanBeforeTheFirstSession, LeavesNoCrashForASessionToRecoverFrom)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "opening the editor needs an X server";
    const InstalledHome installed;
    const kt_test::TestHome& home = installed.home;
    const std::string& self = installed.self;
    for (const char* format : { "clap", "vst3", "vst2" }) {
        SCOPED_TRACE(format);
        const kt_test::ChildResult scan = kt_test::runChild({ self, "--scan", format, GetParam() }, home.root());
        ASSERT_EQ(scan.status, 0) << scan.err;
        EXPECT_EQ(scan.out, "Brindlesky|y-zo|" + kVersion + "\n");
    }
    for (const char* session : { "first", "second" }) {
        SCOPED_TRACE(session);
        const kt_test::ChildResult editor = kt_test::runChild({ self, "--editor" }, home.root());
        const std::string log = kt_test::readWholeFile(installed.logFile);
        ASSERT_EQ(editor.status, 0) << editor.err << "\nthe log file:\n" << log;
        EXPECT_NE(log.find("added folders for 'Presets'"), std::string::npos) << "the database opened:\n" << log;
        EXPECT_EQ(log.find("ALERT! Recovering database"), std::string::npos) << log;
        if (session == std::string("first")) {
            EXPECT_NE(log.find("Preset database created: scanning every preset..."), std::string::npos) << log;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, HostScanBeforeTheFirstSession, testing::Values("return", "exit", "_exit"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.param[0] == '_' ? std::string("underscoreExit") : std::string(info.param);
                         });

// A user's first session in a fresh home with the plug-in installed (skin and locale): the preset browser opened
// for the first time and a preset saved from the editor. All of it is normal work, and the host's terminal stays
// as quiet as after a scan: the preset map read without errors, the save's own temporary file seen by the file
// observer, are the log file's business.
TEST(HostSession, AFirstBrowserOpenAndAPresetSaveLeaveTheHostsTerminalQuiet)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the editor needs an X server";
    kt_test::TestHome home;
    home.unset("BRINDLESKY_LOG");
    // An ordinary account cannot write the machine-wide folders; not even root can make a folder below a plain file.
    std::ofstream(home.root() / "blocked") << "in the way";
    home.set("XDG_DATA_DIRS", (home.root() / "blocked/share").string());
    kt_test::installProductSkin(home.dataHome);
    const fs::path locale = home.dataHome / "y-zo/Brindlesky/Locale";
    fs::create_directories(locale);
    fs::copy_file(KT_LOCALE_ARCHIVE, locale / "en.yzo-locale");
    const kt_test::ChildResult session
        = kt_test::runChild({ fs::read_symlink("/proc/self/exe").string(), "--session" }, home.root());
    const std::string log = kt_test::readWholeFile(home.home / ".local/state/y-zo/Brindlesky.log");
    ASSERT_EQ(session.status, 0) << session.err << "\nthe log file:\n" << log;
    EXPECT_EQ(session.err, "");
    EXPECT_NE(log.find("nksmap file '"), std::string::npos) << "the preset map was read";
}

// A host's own toolkit uses fontconfig before the plug-in's editor is shown and after the module is unloaded, and
// ends it at exit: the plug-in ended nothing of it, so the host draws on and exits normally.
TEST(HostSession, AHostThatUsesFontconfigItselfExitsNormallyAfterTheEditor)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the editor needs an X server";
    kt_test::TestHome home;
    home.unset("BRINDLESKY_LOG");
    kt_test::installProductSkin(home.dataHome);
    const kt_test::ChildResult host
        = kt_test::runChild({ fs::read_symlink("/proc/self/exe").string(), "--font-host" }, home.root());
    EXPECT_EQ(host.status, 0) << "an abnormal end reads -1\n" << host.err;
    const std::string log = kt_test::readWholeFile(home.home / ".local/state/y-zo/Brindlesky.log");
    EXPECT_NE(log.find("LOADING " + (home.dataHome / "y-zo/Brindlesky/Scripts/Brindlesky.txt").string()),
              std::string::npos) << "the editor opened on the product's skin:\n" << log;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--editor") == 0)
        return openEditor();
    if (argc == 2 && std::strcmp(argv[1], "--font-host") == 0)
        return runFontHost();
    if (argc == 2 && std::strcmp(argv[1], "--session") == 0)
        return runSession();
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--scan") == 0) {
        const std::string format = argv[2];
        if (argc == 4)
            gScanEnd = argv[3];
        const int code = format == "vst2" ? scanVST2() : format == "vst3" ? scanVST3() : format == "clap" ? scanCLAP() : 2;
        std::fflush(stdout);
        return code;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
