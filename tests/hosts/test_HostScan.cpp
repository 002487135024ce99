// A host's plug-in scan in a process of its own, as hosts scan: load the built module, read what a scanner
// lists (name, maker, version, buses), make one instance and let go of it. The test runs this program again
// with --scan <format> in a fresh home and reads what the scan left on standard error: a clean scan leaves
// nothing in the host's terminal, and the engine's whole log is in its log file. With --editor it opens the
// CLAP editor once (an X server needed), as a user does before the next scan.
#include "ChildProcess.h"
#include "ClapHost.h"
#include "IComponent.h"
#include "ModuleLoading.h"
#include "ProductSkin.h"
#include "TestHome.h"
#include "VST2Records.h"
#include "VST3HostObjects.h"
#include "VST3Module.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What every format must report: the project's one version.
const std::string kVersion = BRINDLESKY_VERSION_TEXT;

// ---- the scans (in the child process); each prints "<name>|<maker>|<version>" and returns the exit code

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
        component->terminate();
        std::printf("%s|%s|%s\n", info.name, factoryInfo.vendor, info.version);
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
        if (plugin)
            plugin->destroy(plugin);
        std::printf("%s|%s|%s\n", descriptor->name, descriptor->vendor, descriptor->version);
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

// Once the editor has been opened, the home holds what it stored (preferences of the editor beside the engine's,
// a preset database): still a normal state, so the scans after it say nothing in the host's terminal. A real
// failure does reach it, whatever words it starts with.
TEST(HostScanAfterTheEditor, StaysQuietButAFailureReachesTheTerminal)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "opening the editor needs an X server";
    kt_test::TestHome home;
    home.unset("BRINDLESKY_LOG");
    kt_test::installProductSkin(home.dataHome);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path logFile = home.home / ".local/state/y-zo/Brindlesky.log";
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

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--editor") == 0)
        return openEditor();
    if (argc == 3 && std::strcmp(argv[1], "--scan") == 0) {
        const std::string format = argv[2];
        const int code = format == "vst2" ? scanVST2() : format == "vst3" ? scanVST3() : format == "clap" ? scanCLAP() : 2;
        std::fflush(stdout);
        return code;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
