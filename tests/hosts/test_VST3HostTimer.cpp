// The engine's timer work in a VST 3 host that opens no editor: a host that
// lends no run loop hears latency changes from the module's private message
// thread; a host whose handler or context offers its Linux run loop hears
// them from inside that loop's callbacks, and no thread starts. The thread
// ends with the last instance, so the module can be unloaded.
#include "IComponent.h"
#include "IPluginFactory.h"
#include "ModuleLoading.h"
#include "QualitySwitch.h"
#include "ThreadCensus.h"
#include "VST3HostObjects.h"

#include "../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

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

using ModuleEntryFn = bool (*)(void*);
using ModuleExitFn = bool (*)();
using GetFactoryFn = IPluginFactory* (*)();

std::string modulePath()
{
    const std::filesystem::path bundle = KT_VST3_BUNDLE;
    return (bundle / "Contents" / KT_MODULE_ARCH / (bundle.stem().string() + ".so")).string();
}

class VST3HostTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = dlopen(modulePath().c_str(), kt_test::moduleLoadFlags());
        ASSERT_NE(handle, nullptr) << dlerror();
        auto entry = reinterpret_cast<ModuleEntryFn>(dlsym(handle, "ModuleEntry"));
        exit = reinterpret_cast<ModuleExitFn>(dlsym(handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<GetFactoryFn>(dlsym(handle, "GetPluginFactory"));
        ASSERT_TRUE(entry && exit && getFactory);
        ASSERT_TRUE(entry(handle));
        factory = getFactory();
        ASSERT_NE(factory, nullptr);
        ASSERT_EQ(factory->getClassInfo(0, &classInfo), kResultOk);
    }
    void TearDown() override { unload(); }

    // Everything a host lets go of before it unloads the module; true when dlclose succeeded.
    bool unload()
    {
        if (!handle)
            return true;
        if (factory)
            factory->release();
        factory = nullptr;
        if (exit)
            exit();
        const bool closed = dlclose(handle) == 0;
        handle = nullptr;
        return closed;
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
        ASSERT_EQ(i.processor->setProcessing(true), kResultOk);
        IPtr<vst3_host::ParameterChanges> changes = owned(new vst3_host::ParameterChanges);
        int32 index = 0;
        IParamValueQueue* queue = changes->addParameterData(ParamID(100000 + quality), index);
        ASSERT_NE(queue, nullptr);
        queue->addPoint(0, 1.0, index);
        std::vector<float> left(64), right(64);
        float* channels[] = {left.data(), right.data()};
        AudioBusBuffers output{};
        output.numChannels = 2;
        output.channelBuffers32 = channels;
        AudioBusBuffers input = output;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = 64;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = changes.get();
        ASSERT_EQ(i.processor->process(data), kResultOk);
    }

    TempHome home;
    void* handle = nullptr;
    ModuleExitFn exit = nullptr;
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
