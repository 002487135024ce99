// The engine's timer work in a VST 3 host that opens no editor: a host that
// lends no run loop hears latency changes from the module's private message
// thread; a host whose handler or context offers its Linux run loop hears
// them from inside that loop's callbacks, and no thread starts. The thread
// ends with the last instance, so the module can be unloaded. A MIDI program
// change marks the project once, from the host's loop.
#include "IComponent.h"
#include "IPluginFactory.h"
#include "MidiPrograms.h"
#include "ModuleLoading.h"
#include "QualitySwitch.h"
#include "ThreadCensus.h"
#include "VST3HostObjects.h"
#include "VST3Module.h"

#include "../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using kt_test::eventually;
using kt_test::kMessageThreadName;
using kt_test::threadsNamed;

namespace {

class VST3HostTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        module.load();
        factory = module.factory;
        ASSERT_NE(factory, nullptr);
        handle = module.handle;
        ASSERT_EQ(factory->getClassInfo(0, &classInfo), kResultOk);
    }
    void TearDown() override { unload(); }

    // Everything a host lets go of before it unloads the module; true when dlclose succeeded.
    bool unload()
    {
        factory = nullptr;
        handle = nullptr;
        return module.unload();
    }

    struct Instance {
        IPtr<IComponent> component;
        IPtr<IEditController> controller;
        IPtr<IAudioProcessor> processor;
    };

    // Creates and initialises one instance as hosts do, up to activation.
    Instance open(IHostApplication* host, IComponentHandler* handler)
    {
        Instance i;
        void* obj = nullptr;
        if (factory->createInstance(classInfo.cid, IComponent::iid, &obj) != kResultOk)
            return i;
        i.component = owned(static_cast<IComponent*>(obj));
        EXPECT_EQ(i.component->initialize(host), kResultOk);
        FUnknownPtr<IEditController> controller(i.component.get());
        FUnknownPtr<IAudioProcessor> processor(i.component.get());
        i.controller = controller;
        i.processor = processor;
        EXPECT_EQ(i.controller->setComponentHandler(handler), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
        EXPECT_EQ(i.processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(i.component->setActive(true), kResultOk);
        return i;
    }
    static void close(Instance& i)
    {
        if (!i.component)
            return;
        i.component->setActive(false);
        EXPECT_EQ(i.component->terminate(), kResultOk);
        i.controller->setComponentHandler(nullptr);
        i = Instance();
    }

    // Switches the delay to high quality (more latency) in one processed block, as host automation would.
    void raiseQuality(Instance& i)
    {
        ASSERT_GE(quality, 0);
        vst3_host::processOneChange(i.processor.get(), ParamID(100000 + quality), 1.0);
    }

    TempHome home;
    vst3_host::LoadedModule module;
    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
    PClassInfo classInfo{};
    int quality = -1;
};

} // namespace

TEST_F(VST3HostTimer, WithoutAHostLoopTheLatencyChangeComesFromThePrivateThread)
{
    quality = kt_test::qualityEngineIndex(handle);
    IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication("Fake Host"));
    IPtr<vst3_host::ComponentHandler> handler = owned(new vst3_host::ComponentHandler);
    Instance instance = open(host.get(), handler.get());
    ASSERT_TRUE(instance.component);
    EXPECT_TRUE(eventually([] { return threadsNamed(kMessageThreadName) == 1; })) << "one private thread";
    const uint32 before = instance.processor->getLatencySamples();

    raiseQuality(instance);
    vst3_host::ComponentHandler::Call restart;
    ASSERT_TRUE(eventually([&] { return handler->findRestart(kLatencyChanged, &restart); }))
        << "the latency change reaches the host with no loop pumped by it";
    EXPECT_EQ(restart.thread, kMessageThreadName);
    EXPECT_FALSE(restart.insideHostLoop);
    EXPECT_GT(instance.processor->getLatencySamples(), before);

    // A second instance shares the thread.
    Instance second = open(host.get(), handler.get());
    EXPECT_EQ(threadsNamed(kMessageThreadName), 1);
    close(instance);
    EXPECT_EQ(threadsNamed(kMessageThreadName), 1) << "the thread stays while an instance needs it";
    close(second);
    EXPECT_EQ(threadsNamed(kMessageThreadName), 0) << "joined when the last instance terminates";
    EXPECT_TRUE(unload()) << "no thread is left inside the module";
    EXPECT_EQ(threadsNamed(kMessageThreadName), 0);
}

TEST_F(VST3HostTimer, AnOfferedHostLoopRunsTheWorkAndNoThreadStarts)
{
    const struct {
        const char* name;
        bool byHandler; // else by the host context given to initialize
    } cases[] = {{"offered by the component handler", true}, {"offered by the host context", false}};
    quality = kt_test::qualityEngineIndex(handle); // before the instances: its VST 2 effect uses the thread
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IPtr<vst3_host::HostRunLoop> loop = owned(new vst3_host::HostRunLoop);
        IPtr<vst3_host::HostApplication> host =
            owned(new vst3_host::HostApplication("Fake Host", c.byHandler ? IPtr<vst3_host::HostRunLoop>() : loop));
        IPtr<vst3_host::ComponentHandler> handler =
            owned(new vst3_host::ComponentHandler(c.byHandler ? loop : IPtr<vst3_host::HostRunLoop>()));
        Instance instance = open(host.get(), handler.get());
        ASSERT_TRUE(instance.component);
        EXPECT_EQ(loop->timerCount(), 1u);
        EXPECT_EQ(loop->timerInterval(0), 50u) << "the engine timer's interval";
        EXPECT_EQ(loop->eventHandlerCount(), 1u) << "the module's one descriptor";

        raiseQuality(instance);
        ASSERT_TRUE(loop->runUntil([&] { return handler->findRestart(kLatencyChanged); }, 20.0));
        vst3_host::ComponentHandler::Call restart;
        ASSERT_TRUE(handler->findRestart(kLatencyChanged, &restart));
        EXPECT_TRUE(restart.insideHostLoop) << "announced from inside the host's loop callbacks";
        EXPECT_EQ(restart.thread, vst3_host::currentThreadName());
        EXPECT_EQ(threadsNamed(kMessageThreadName), 0) << "no private thread";

        close(instance);
        EXPECT_EQ(loop->timerCount(), 0u) << "unregistered by terminate";
        EXPECT_EQ(loop->eventHandlerCount(), 0u);
    }
    EXPECT_EQ(threadsNamed(kMessageThreadName), 0);
}

// A MIDI program change the host passes to process is the user's choice of sound: the plug-in marks the project
// once (setDirty, after the restart that has the host read the values anew), from inside the host's loop on its
// main thread, never from the audio thread; a program the plug-in does not hold marks nothing.
TEST_F(VST3HostTimer, AProgramChangeTakenMarksTheProjectOnceFromTheHostsLoop)
{
    kt_test::installMidiPrograms(std::filesystem::path(home.path()) / "usr/local/share", "#KT=1\n");
    IPtr<vst3_host::HostRunLoop> loop = owned(new vst3_host::HostRunLoop);
    IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication("Fake Host"));
    IPtr<vst3_host::ComponentHandler> handler = owned(new vst3_host::ComponentHandler(loop));
    Instance instance = open(host.get(), handler.get());
    ASSERT_TRUE(instance.component);
    const auto restarts = [&] {
        size_t n = 0;
        for (const auto& call : handler->recorded())
            n += call.text.rfind("restart ", 0) == 0;
        return n;
    };
    const struct {
        const char* what;
        int program;
        size_t marks; // so far
    } cases[] = { { "a program the folder does not hold", 9, 0 }, { "the folder's program", 0, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = restarts();
        std::thread audio([&] {
            pthread_setname_np(pthread_self(), "host audio");
            vst3_host::processOneChange(instance.processor.get(), ParamID(400001), c.program / 127.0);
        });
        audio.join();
        ASSERT_TRUE(loop->runUntil([&] { return restarts() > before; }, 20.0)) << "the values are read anew";
        loop->runUntil([] { return false; }, 0.2); // more ticks: no second mark comes
        EXPECT_EQ(handler->dirtyMarkCalls().size(), c.marks);
    }
    for (const auto& mark : handler->dirtyMarkCalls()) {
        EXPECT_TRUE(mark.insideHostLoop);
        EXPECT_EQ(mark.thread, vst3_host::currentThreadName());
    }
    close(instance);
}

TEST_F(VST3HostTimer, InstancesMadeAndDestroyedOnTwoThreadsLeaveNoThreadBehind)
{
    IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication("Fake Host"));
    std::atomic<int> made{0};
    auto churn = [&] {
        IPtr<vst3_host::ComponentHandler> handler = owned(new vst3_host::ComponentHandler);
        for (int round = 0; round < 8; ++round) {
            Instance instance = open(host.get(), handler.get());
            if (instance.component)
                ++made;
            close(instance);
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    EXPECT_EQ(made, 16);
    EXPECT_EQ(threadsNamed(kMessageThreadName), 0);
    EXPECT_TRUE(unload());
    EXPECT_EQ(threadsNamed(kMessageThreadName), 0);
}
