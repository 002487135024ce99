// Who runs the component's timer work when no editor is open: the host's run
// loop where the handler or the context offers one, else the module's private
// thread, which also carries out what the audio thread asks of the timer.
#include "VST3TestComponent.h"

#include "KT_MessageThread.h"
#include "KT_ModuleLock.h"
#include "PlatformRunLoop.h"

#include "../../hosts/ThreadCensus.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Owner = KT_TimerWork::Owner;

using kt_test::eventually;

namespace {
// These tests need the private thread; the other tests of this program tick the engine themselves and must
// not find it running beside them afterwards (the setting is the process's).
struct PrivateThreadOn {
    PrivateThreadOn() { KT_TimerWork::setPrivateThreadEnabled(true); }
    ~PrivateThreadOn() { KT_TimerWork::setPrivateThreadEnabled(false); }
};
} // namespace

TEST(VST3ComponentTimer, TheHostsLoopIsPreferredAndThePrivateThreadTakesWhatIsLeft)
{
    const PrivateThreadOn privateThread;
    defineSmallProduct();
    TempHome home;
    const struct {
        const char* name;
        bool handlerLoop, contextLoop;
        Owner owner;
    } cases[] = {
        {"the handler's loop", true, false, Owner::HostLoop},
        {"the context's loop", false, true, Owner::HostLoop},
        {"both: the handler's", true, true, Owner::HostLoop},
        {"no loop", false, false, Owner::PrivateThread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IPtr<vst3_host::HostRunLoop> handlerLoop = owned(new vst3_host::HostRunLoop);
        IPtr<vst3_host::HostRunLoop> contextLoop = owned(new vst3_host::HostRunLoop);
        IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication(
            "Fake Host", c.contextLoop ? contextLoop : IPtr<vst3_host::HostRunLoop>()));
        IPtr<vst3_host::ComponentHandler> handler = owned(
            new vst3_host::ComponentHandler(c.handlerLoop ? handlerLoop : IPtr<vst3_host::HostRunLoop>()));
        IPtr<TestComponent> component = owned(new TestComponent);
        ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(host.get())), kResultOk);
        EXPECT_EQ(component->getTimerOwner(), Owner::None) << "nothing settled before the handler";
        ASSERT_EQ(component->setComponentHandler(handler.get()), kResultOk);
        EXPECT_EQ(component->getTimerOwner(), c.owner);
        EXPECT_EQ(handlerLoop->timerCount(), c.handlerLoop ? 1u : 0u);
        EXPECT_EQ(contextLoop->timerCount(), c.contextLoop && !c.handlerLoop ? 1u : 0u);
        EXPECT_EQ(KT_MessageThread::isRunning(), c.owner == Owner::PrivateThread);
        EXPECT_EQ(component->terminate(), kResultOk);
        EXPECT_EQ(handlerLoop->timerCount() + contextLoop->timerCount(), 0u);
        EXPECT_EQ(handlerLoop->eventHandlerCount() + contextLoop->eventHandlerCount(), 0u);
        EXPECT_FALSE(KT_MessageThread::isRunning());
    }
}

TEST(VST3ComponentTimer, AHostWithoutAHandlerGetsThePrivateThreadWhenProcessingIsSetUp)
{
    const PrivateThreadOn privateThread;
    defineSmallProduct();
    TempHome home;
    IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication("Fake Host"));
    IPtr<TestComponent> component = owned(new TestComponent);
    ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(host.get())), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    ASSERT_EQ(component->setupProcessing(setup), kResultOk);
    EXPECT_EQ(component->getTimerOwner(), Owner::PrivateThread);
    component = nullptr; // destroyed without terminate: the thread goes too
    EXPECT_FALSE(KT_MessageThread::isRunning());
}

TEST(VST3ComponentTimer, AMidiSettingsSaveAskedForOnTheAudioThreadIsCarriedOut)
{
    const PrivateThreadOn privateThread;
    defineSmallProduct();
    TempHome home;
    int saves = 0; // written by the timer work under the module lock
    IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication("Fake Host"));
    IPtr<TestComponent> component = owned(new TestComponent);
    component->saves = &saves;
    ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(host.get())), kResultOk);
    IPtr<vst3_host::ComponentHandler> handler = owned(new vst3_host::ComponentHandler);
    ASSERT_EQ(component->setComponentHandler(handler.get()), kResultOk);
    ASSERT_EQ(component->getTimerOwner(), Owner::PrivateThread);

    // MIDI learn on the audio thread only asks for the save.
    std::thread audio([&] { component->engine()->requestMidiSettingsSave(); });
    audio.join();
    EXPECT_TRUE(eventually([&] {
        const KT_ModuleLock lock;
        return saves > 0;
    }));
    EXPECT_EQ(component->terminate(), kResultOk);
}

// The host's loop calls the component's handlers: what the timer work throws in there is logged and never
// reaches the host, and the component's own work (a MIDI-settings save asked for on the audio thread) still
// runs on a later pass.
TEST(VST3ComponentTimer, AThrowInTheHostLoopsPassIsLoggedAndTheNextPassRuns)
{
    defineSmallProduct();
    TempHome home;
    int saves = 0;
    IPtr<vst3_host::HostRunLoop> loop = owned(new vst3_host::HostRunLoop);
    IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication("Fake Host"));
    IPtr<vst3_host::ComponentHandler> handler = owned(new vst3_host::ComponentHandler(loop));
    IPtr<TestComponent> component = owned(new TestComponent);
    component->saves = &saves;
    ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(host.get())), kResultOk);
    ASSERT_EQ(component->setComponentHandler(handler.get()), kResultOk);
    ASSERT_EQ(component->getTimerOwner(), Owner::HostLoop);

    int fires = 0;
    platform::RunLoopTimer failing(platform::RunLoop::now(), 0.01,
                                   [](platform::RunLoopTimer&, void* context) {
                                       if ((*static_cast<int*>(context))++ == 0)
                                           throw std::runtime_error("editor work failed");
                                   },
                                   &fires);
    KT_TimerWork::loop().addTimer(failing, platform::RunLoopMode::Common);
    LogCapture log;
    bool ran = false;
    EXPECT_NO_THROW(ran = loop->runUntil([&] { return fires >= 1; }, 60.0));
    EXPECT_TRUE(ran);
    component->engine()->requestMidiSettingsSave();
    EXPECT_NO_THROW(ran = loop->runUntil([&] { return fires >= 3 && saves > 0; }, 60.0));
    EXPECT_TRUE(ran) << "later passes run";
    KT_TimerWork::loop().removeTimer(failing, platform::RunLoopMode::Common);
    EXPECT_NE(log.take().find("KT_TimerWork::runPass: caught exception: editor work failed"), std::string::npos);
    EXPECT_EQ(component->terminate(), kResultOk);
}

namespace {

/** A host whose restartComponent hands a call into the plug-in to its UI thread and waits for it, as some hosts
    do; it gives up after a long while, so a plug-in that holds its lock meanwhile fails rather than hangs. */
class WaitingHandler : public vst3_host::ComponentHandler {
public:
    tresult restartComponent(int32 flags) override
    {
        ComponentHandler::restartComponent(flags);
        std::unique_lock<std::mutex> lock(mMutex);
        if (mUI.joinable())
            return kResultOk; // one round is enough
        mUI = std::thread([this] {
            int32 value = 0;
            mComponent->query(nks::kTagRead | 12, sizeof value, &value); // takes the module lock
            std::lock_guard<std::mutex> done(mMutex);
            mUIDone = true;
            mChanged.notify_all();
        });
        mFinishedInside = mChanged.wait_for(lock, std::chrono::seconds(20), [this] { return mUIDone; });
        mReturned = true;
        mChanged.notify_all();
        return kResultOk;
    }
    /** Waits for the first restart to return; whether the UI thread's call finished inside it. */
    bool finishedInside()
    {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mChanged.wait_for(lock, std::chrono::seconds(60), [this] { return mReturned; });
        }
        if (mUI.joinable())
            mUI.join();
        return mFinishedInside;
    }
    TestComponent* mComponent = nullptr;

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::thread mUI;
    bool mUIDone = false;
    bool mReturned = false;
    bool mFinishedInside = false;
};

} // namespace

TEST(VST3ComponentTimer, ARestartGoesOutWithoutTheModuleLockSoTheHostsUIThreadCanCallIn)
{
    const PrivateThreadOn privateThread;
    defineSmallProduct();
    TempHome home;
    IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication("Fake Host"));
    IPtr<TestComponent> component = owned(new TestComponent);
    ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(host.get())), kResultOk);
    IPtr<WaitingHandler> handler = owned(new WaitingHandler);
    handler->mComponent = component.get();
    ASSERT_EQ(component->setComponentHandler(handler.get()), kResultOk);
    ASSERT_EQ(component->getTimerOwner(), Owner::PrivateThread);
    {
        const KT_ModuleLock lock; // a host call on its main thread
        component->engine()->notifyHost(KT_HostCode::kAllParametersChanged, 0);
    }
    // The private thread's timer pass sends the restart; the host's UI thread calls in meanwhile.
    EXPECT_TRUE(handler->finishedInside());
    EXPECT_TRUE(handler->findRestart(kParamValuesChanged));
    EXPECT_EQ(component->terminate(), kResultOk);
}
