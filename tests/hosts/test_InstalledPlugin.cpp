// The plug-in as a user install leaves it (tests/tools/user_install.cmake puts it into KT_INSTALL_HOME and
// KT_INSTALL_DATA): the editor opened through the installed Brindlesky.clap in a fake host reads its skin and locale
// from the user's data folder; the installed VST 3 bundle loaded for a user without any data folder of the product
// (as a bundle copied on its own) reads them from its Contents/Resources. Neither shows the error screen or the missing-locale box. Skips without an X
// server.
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
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE(factory, nullptr);
    {
        clap_test::FakeHost clapHost;
        const clap_plugin_t* plugin = factory->create_plugin(factory, clapHost.clapHost(), "com.y-zo.Brindlesky");
        ASSERT_NE(plugin, nullptr);
        clap_test::Instance instance(clapHost, plugin);
        ASSERT_TRUE(instance.init());
        ASSERT_TRUE(instance.activate(48000, 512));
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
        expectInstalledDataRead(log.take(), fs::path(KT_INSTALL_DATA) / "y-zo/Brindlesky");
        EXPECT_EQ(width, 1040u) << "the product's skin, not the error screen";
        EXPECT_EQ(height, 410u);
        instance.deactivate();
    }
    entry->deinit();
}

TEST_F(InstalledPlugin, TheVST3BundleCopiedAloneReadsTheDataItCarries)
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    // A user with no data folder of the product anywhere: the bundle is all there is.
    kt_test::TestHome home;
    const fs::path bundle = KT_VST3_BUNDLE;
    vst3_host::LoadedModule module;
    module.load();
    ASSERT_NE(module.factory, nullptr);
    {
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
        // The module names its bundle by its real path, links resolved.
        expectInstalledDataRead(log.take(), fs::canonical(bundle) / "Contents/Resources");
        component->terminate();
    }
    module.unload();
}
