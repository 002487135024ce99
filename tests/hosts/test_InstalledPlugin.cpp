// The plug-in as installs leave it. The user install (tests/tools/user_install.cmake puts it into KT_INSTALL_HOME
// and KT_INSTALL_DATA): the editor opened through the installed Brindlesky.clap in a fake host reads its skin and
// locale from the user's data folder; the installed VST 3 bundle loaded for a user without any data folder of the
// product (as a bundle copied on its own) reads them from its Contents/Resources. The machine-wide install (made
// here by the build's install script into a scratch prefix, as the package lays it out: the module once, as the
// CLAP file, the VST 3 name a link to it): the VST 3 loaded through its link reads the data its bundle carries, and
// a host loading both formats through their names in one process gets one image that serves both, and either
// format can let go while the other goes on. Neither shows the error screen or the missing-locale box. Skips without an X server.
#include "ChildProcess.h"
#include "ClapHost.h"
#include "IComponent.h"
#include "IPluginFactory.h"
#include "ModuleLoading.h"
#include "ProductSkin.h"
#include "TestHome.h"
#include "VST3HostFrame.h"
#include "VST3HostObjects.h"
#include "VST3Module.h"
#include "X11TestHost.h"
#include "../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

/** What an editor's log says about where it read its data from, and whether it missed any. */
void expectInstalledDataRead(const std::string& log, const fs::path& productFolder)
{
    EXPECT_NE(log.find("LOADING " + (productFolder / "Scripts/Brindlesky.txt").string()), std::string::npos) << log;
    EXPECT_EQ(kt_test::skinComplaint(log), "");
    for (const char* missing : { "KT_Locale::getReader", "Installation Error", "could not create pathes" })
        EXPECT_EQ(log.find(missing), std::string::npos) << missing << "\n" << log;
}

/** The CLAP plug-in of a loaded clap_entry: one instance activated, a block processed, its editor opened in the
    parent window and closed; the editor's log is checked against the data folder it must read. */
void runClapInstance(const clap_plugin_entry_t* entry, xcb_window_t parent, const fs::path& productFolder)
{
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE(factory, nullptr);
    clap_test::FakeHost clapHost;
    const clap_plugin_t* plugin = factory->create_plugin(factory, clapHost.clapHost(), "com.y-zo.Brindlesky");
    ASSERT_NE(plugin, nullptr);
    clap_test::Instance instance(clapHost, plugin);
    ASSERT_TRUE(instance.init());
    ASSERT_TRUE(instance.activate(48000, 512));
    clap_test::AudioBlock audio(256, 2, false);
    audio.input(0)[0] = 1.0f;
    clap_test::InputEvents in;
    clap_test::OutputEvents out;
    EXPECT_NE(instance.process(audio, 256, in, out), CLAP_PROCESS_ERROR);
    const auto* gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
    LogCapture log;
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui->get_size(plugin, &width, &height));
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    ASSERT_TRUE(gui->set_parent(plugin, &window));
    instance.runMainLoop(0.5);
    gui->destroy(plugin);
    expectInstalledDataRead(log.take(), productFolder);
    EXPECT_EQ(width, 1040u) << "the product's skin, not the error screen";
    EXPECT_EQ(height, 410u);
    instance.deactivate();
}

/** The VST 3 plug-in of a loaded module: one component initialised, its editor opened in the parent window and
    closed; the editor's log is checked against the data folder it must read. */
void runVST3Instance(vst3_host::LoadedModule& module, xcb_window_t parent, const fs::path& productFolder)
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    ASSERT_NE(module.factory, nullptr);
    PClassInfo info {};
    ASSERT_EQ(module.factory->getClassInfo(0, &info), kResultOk);
    void* object = nullptr;
    ASSERT_EQ(module.factory->createInstance(info.cid, IComponent::iid, &object), kResultOk);
    IPtr<IComponent> component = owned(static_cast<IComponent*>(object));
    IPtr<vst3_host::HostApplication> app = owned(new vst3_host::HostApplication("Fake Host"));
    ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(app.get())), kResultOk);
    FUnknownPtr<IEditController> controller(component.get());
    ASSERT_TRUE(controller);
    IPtr<vst3_host::HostRunLoop> loop = owned(new vst3_host::HostRunLoop);
    IPtr<vst3_host::HostFrame> frame = owned(new vst3_host::HostFrame(loop));
    LogCapture log;
    {
        IPtr<IPlugView> view;
        ViewRect size {};
        ASSERT_NO_FATAL_FAILURE(vst3_host::openEditor(controller, frame.get(), uint32_t(parent), view, size));
        loop->runUntil([] { return false; }, 0.5);
        EXPECT_EQ(size.getWidth(), 1040);
        EXPECT_EQ(size.getHeight(), 410);
        view->removed();
        view->setFrame(nullptr);
    }
    expectInstalledDataRead(log.take(), productFolder);
    component->terminate();
}

class InstalledPlugin : public X11HostFixture {
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(KT_INSTALL_HOME) / ".clap/Brindlesky.clap"))
            GTEST_SKIP() << "no user install (the brindlesky_user_install test makes it)";
        connectHost(1200, 600);
    }
    void TearDown() override { disconnectHost(); }
};

/** The machine-wide install of the built plug-in in a scratch prefix (removed with the scratch home), made by the
    build's install script for each test, with a home and data folders of its own that name neither /usr/share
    nor the prefix. */
class MachineWideInstall : public X11HostFixture {
protected:
    kt_test::TestHome home;
    fs::path prefix;
    fs::path clap, vst3Bundle, vst3Module;

    void SetUp() override
    {
        connectHost(1200, 600);
        if (HasFatalFailure() || IsSkipped())
            return;
        prefix = fs::canonical(home.root()) / "prefix";
        // One component at a time, so each writes a manifest of its own name into the build folder.
        for (const char* component : { "Unspecified", "skin", "locale" }) {
            const kt_test::ChildResult installed = kt_test::runChild(
                { KT_CMAKE_COMMAND, "-DBRINDLESKY_INSTALL=system", "-DCMAKE_INSTALL_PREFIX=" + prefix.string(),
                  std::string("-DCMAKE_INSTALL_COMPONENT=") + component, "-P", KT_BUILD_DIR "/cmake_install.cmake" },
                home.root());
            ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
        }
        clap = prefix / "lib/clap/Brindlesky.clap";
        vst3Bundle = prefix / "lib/vst3/Brindlesky.vst3";
        vst3Module = vst3Bundle / "Contents" / KT_MODULE_ARCH / "Brindlesky.so";
        ASSERT_TRUE(fs::is_symlink(vst3Module));
        ASSERT_TRUE(fs::equivalent(vst3Module, clap));
    }
    void TearDown() override { disconnectHost(); }
    /** Whether the process holds an image of the module. */
    bool moduleLoaded() const
    {
        void* handle = dlopen(clap.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }
};

} // namespace

TEST_F(InstalledPlugin, TheInstalledClapFindsItsSkinAndLocaleInTheUsersDataFolder)
{
    // The install's own home and data folder; no machine-wide data at all.
    kt_test::TestHome scratch;
    scratch.set("HOME", KT_INSTALL_HOME);
    scratch.set("XDG_DATA_HOME", KT_INSTALL_DATA);
    const std::string clap = (fs::path(KT_INSTALL_HOME) / ".clap/Brindlesky.clap").string();
    void* handle = dlopen(clap.c_str(), kt_test::moduleLoadFlags());
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->init(clap.c_str()));
    runClapInstance(entry, parent, fs::path(KT_INSTALL_DATA) / "y-zo/Brindlesky");
    entry->deinit();
}

TEST_F(InstalledPlugin, TheVST3BundleCopiedAloneReadsTheDataItCarries)
{
    // A user with no data folder of the product anywhere: the bundle is all there is.
    kt_test::TestHome home;
    vst3_host::LoadedModule module;
    module.load();
    // Named by the path it was loaded by: the scratch folder may be a link (tests/tools/user_install.cmake).
    runVST3Instance(module, parent, fs::path(KT_VST3_BUNDLE) / "Contents/Resources");
    module.unload();
}

TEST_F(MachineWideInstall, TheVST3LoadedThroughItsLinkReadsTheDataOfItsBundle)
{
    // The link's bundle, not the folder of the CLAP file it points to.
    vst3_host::LoadedModule module;
    ASSERT_NO_FATAL_FAILURE(module.load(vst3Module.string()));
    runVST3Instance(module, parent, vst3Bundle / "Contents/Resources");
    EXPECT_TRUE(module.unload());
}

TEST_F(MachineWideInstall, TheClapAndTheVST3InOneProcessShareTheImageAndBothUnload)
{
    // A host with the default data folders, here the prefix's: the image takes the name it was first opened by,
    // the CLAP file's, whose folder is no bundle.
    home.set("XDG_DATA_DIRS", (prefix / "share").string());
    const fs::path productFolder = prefix / "share/y-zo/Brindlesky";
    void* clapHandle = dlopen(clap.c_str(), kt_test::moduleLoadFlags());
    ASSERT_NE(clapHandle, nullptr) << dlerror();
    const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(clapHandle, "clap_entry"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->init(clap.c_str()));
    vst3_host::LoadedModule vst3;
    ASSERT_NO_FATAL_FAILURE(vst3.load(vst3Module.string()));
    EXPECT_EQ(vst3.handle, clapHandle) << "one image for both names";

    runClapInstance(entry, parent, productFolder);
    runVST3Instance(vst3, parent, productFolder);

    // Either format lets go while the other goes on working. (The image itself stays while this thread lives:
    // the module's thread-local objects of the main thread hold it until their destructors have run.)
    EXPECT_TRUE(vst3.unload());
    EXPECT_TRUE(moduleLoaded());
    runClapInstance(entry, parent, productFolder);
    entry->deinit();
    EXPECT_EQ(dlclose(clapHandle), 0);
}
