/*
 * Drives the audio engine through its host-facing duties without building the product's full
 * module tree. A test subclass runs just the engage steps for preferences and timer, and a
 * settable tree latency stands in for real modules. Host callbacks are recorded in a list, so the
 * tests can count timer ticks and latency reports, while log output is captured to check warnings.
 * The timer is either pumped through the run loop of the engaging thread or stepped by calling
 * timerTick directly. The message test attaches a small hand-made tree to check how text is
 * routed.
 */
#include "SmallProduct.h"
#include "KT_AudioMan.h"
#include "KT_AudioObject.h"
#include "KT_FileLock.h"
#include "KT_FourCC.h"
#include "KT_InstanceRecs.h"
#include "KT_InterComObject.h"
#include "KT_ObjectHost.h"
#include "KT_PluginDefinition.h"
#include "KT_Preferences.h"
#include "KT_PreferencesAudio.h"

#include "LogCapture.h"
#include "PlatformRunLoop.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kCode = kSmallProductCode;

void defineProduct()
{
    defineSmallProduct();
}

// The small product with access to the engine's engage steps that do not need the module tree.
class TestProduct : public SmallProduct {
public:
    explicit TestProduct(int32_t code = kCode)
        : SmallProduct(code)
    {
    }
    // Shortened engage: it sets the engaging state, loads the preferences, starts the timer and
    // then sets the engaged state. No modules are created, so a test that needs a tree calls
    // setTree afterwards.
    void engageWithoutTree()
    {
        engineState = kStateEngaging;
        // The record's preferences are set before loadPreferences runs. An engine whose code has
        // no record skips this step.
        if (KT_InstanceRec* record = getInstanceRecord())
            record->preferences = KT_PreferencesAudio::getInstance(&description);
        loadPreferences();
        startEngineTimer();
        engineState = kStateEngaged;
    }
    // Installs a hand-made tree in place of the one a full engage would build. The root is given
    // the engine's host, and com becomes the engine's message module.
    void setTree(KT_AudioObject* root, KT_InterComObject* com)
    {
        mainCircuit = root;
        interCom = com;
        root->setHost(host);
    }
    // Latency in samples that the tree claims to have. Tests change it between ticks to make the
    // engine see a new value.
    int latencyOfTree = 0;
    int getLatency() override { return latencyOfTree; }
};

using Calls = HostCalls;

void recordCall(int32_t code, int32_t value, void* user)
{
    recordHostCall(code, value, user);
}

// Target list for recordCallNullUser, which gets no user pointer to find it by. A test must set it
// before the engine can call back.
Calls* sNullUserCalls = nullptr;
void recordCallNullUser(int32_t code, int32_t value, void*)
{
    sNullUserCalls->list.push_back({ code, value });
}

// Module without parameters that keeps each message it receives as "subject|text".
class Module : public KT_AudioObject {
public:
    Module(KT_AudioMan* owner, const char* name)
        : KT_AudioObject(owner, name)
    {
    }
    int getParamStructSize() override { return 0; }
    int getParamValuesSize() override { return 0; }
    void receiveCom(const char* subject, const char* text) override { received.push_back(std::string(subject) + "|" + text); }
    std::vector<std::string> received;
};

} // namespace

TEST(AudioMan, TestProductDescribesItselfAndEngagesOnAPumpedThread)
{
    TempHome home;
    defineProduct();
    Calls calls;
    // The engine is created, engaged and disengaged on this one thread, because the timer runs on
    // the run loop of the thread that engages.
    std::thread engaging([&] {
        TestProduct engine;
        // Set before engaging, so that the first tick is already counted.
        engine.setHostCallback(recordCall, &calls);
        engine.setHostName("Live");
        engine.setPluginAPI("CLAP");
        const double engaged = platform::RunLoop::now();
        engine.engageWithoutTree();
        const KT_ProcessDescription* config = engine.getPluginConfig();
        EXPECT_STREQ(config->name, "Brindlesky 1.0.2");
        EXPECT_STREQ(config->manufacturer, "y-zo");
        EXPECT_STREQ(config->sub, "Brindlesky");
        EXPECT_EQ(config->latencySamples, 16u);
        EXPECT_FALSE(config->isSynth);
        EXPECT_FALSE(config->editorEnabled);
        // Read byte by byte, 0x010002 is the 1.0.2 that also appears in the name.
        EXPECT_EQ(config->Version, 0x10002u);
        EXPECT_EQ(engine.getEngineProperty(KT_AudioMan::kPropertyBaseLatency), 1); // "BaseLatencyBuffer16" YES
        EXPECT_EQ(engine.getNumInstances(), 1);

        // The first tick at once, then one every 50 ms: a busy machine makes them late, never early.
        const double deadline = engaged + 60;
        // Waits for eight ticks instead of a fixed time, with 60 seconds as the limit, so a slow
        // machine does not fail the test.
        while (calls.count(KT_HostCode::kTimerTick) < 8 && platform::RunLoop::now() < deadline)
            platform::RunLoop::current().runFor(0.05, platform::RunLoopMode::Default);
        engine.disengage();
        const double elapsed = platform::RunLoop::now() - engaged;
        const int ticks = calls.count(KT_HostCode::kTimerTick);
        EXPECT_GE(ticks, 8);
        // Upper limit for a timer that is never early: after 0.42 s it is 1 + 8 = 9 ticks.
        EXPECT_LE(ticks, 1 + int(elapsed / 0.05)) << "after " << elapsed << " s";
        // 0.12 s would leave room for two more ticks if disengage had left the timer running.
        platform::RunLoop::current().runFor(0.12, platform::RunLoopMode::Default);
        EXPECT_EQ(calls.count(KT_HostCode::kTimerTick), ticks);
    });
    engaging.join();
    EXPECT_EQ(KT_InstanceRecs::find(kCode)->numInstances, 0);
    EXPECT_NE(KT_InstanceRecs::find(kCode)->preferences, nullptr); // kept for the next instance of the code
}

TEST(AudioMan, TimerTicksTheHostOnlyWithAUserPointer)
{
    TempHome home;
    defineProduct();
    Calls calls;
    // Must be in place before engaging, since the callback dereferences it.
    sNullUserCalls = &calls;
    TestProduct engine;
    engine.setHostCallback(recordCallNullUser, nullptr);
    engine.engageWithoutTree();
    engine.timerTick();
    EXPECT_EQ(calls.count(KT_HostCode::kTimerTick), 0);
    // Together with the base latency of 16 this gives the 26 that is reported. The second tick
    // sees no further change and reports nothing.
    engine.latencyOfTree = 10;
    engine.timerTick(); // sees the new latency
    engine.timerTick(); // other codes still reach it
    EXPECT_EQ(calls.count(KT_HostCode::kLatencyChanged), 1);
    EXPECT_EQ(calls.list.back().second, 26);
}

// A preference change a write kept while another writer held the file goes in at the timer's next tick after
// that writer lets go, and not before.
TEST(AudioMan, TheTimerStoresAPreferenceKeptWhileAnotherWriterHeldTheFile)
{
    TempHome home;
    defineProduct();
    TestProduct engine;
    engine.engageWithoutTree();
    const auto product = KT_Preferences::ProductNames::of(*engine.getPluginConfig());
    // Preferences are stored below the temporary home, in a folder named after the manufacturer.
    const std::filesystem::path file = std::filesystem::path(home.path()) / ".local/share/y-zo"
        / KT_Preferences::preferencesFileName(product);
    const auto stored = [&] {
        return kt_test::TestHome::readFile(file).find("AllViews:Graphics Gamma:dark") != std::string::npos;
    };
    KT_FileLock other(file.string() + ".lock"); // its own open file: it holds off this process's writers too
    ASSERT_TRUE(other.lock());
    // Captures what is logged while the file is held, during the blocked store and the tick after
    // it.
    LogCapture log;
    // The lock is held here, so the change is kept in memory as owed. The tick that follows tries
    // again and must leave it owed.
    KT_Preferences::storePreference(product, "AllViews", "Graphics Gamma", "dark", 0);
    engine.timerTick();
    EXPECT_FALSE(stored()) << "written while another writer held the file";
    other.unlock();
    engine.timerTick();
    EXPECT_TRUE(stored());
    // Once written, the change must no longer be owed, or later ticks would store it again.
    EXPECT_FALSE(KT_Preferences::hasOwed(product));
    engine.disengage();
}

TEST(AudioMan, LatencyReportFollowsTheHostName)
{
    TempHome home;
    defineProduct();
    struct Case {
        const char* host;
        int mask;
    };
    // The host name has to match exactly: "Cubase" gives 24, but "Cubase 12" gives 1 like other
    // hosts.
    for (const Case& c : { Case { "Cubase", 24 }, Case { "Nuendo", 24 }, Case { "Cubase 12", 1 }, Case { "Live", 1 } }) {
        Calls calls;
        TestProduct engine;
        engine.setHostName(c.host);
        EXPECT_EQ(engine.getLatencyReportMask(), c.mask) << c.host;
        engine.setHostCallback(recordCall, &calls);
        engine.engageWithoutTree();
        // This tick runs with the unchanged latency of 16 and must not produce a report, as the
        // counts below show.
        engine.timerTick();
        engine.latencyOfTree = 100;
        engine.timerTick();
        engine.timerTick();
        EXPECT_EQ(engine.getPluginConfig()->latencySamples, 116u);
        // With mask 24 the new latency of 116 is known to the engine but held back from the host.
        // With mask 1 it is reported at the first tick that sees it, and not again at the second.
        EXPECT_EQ(calls.count(KT_HostCode::kLatencyChanged), c.mask == 24 ? 0 : 1) << c.host;
        // A transport change releases the report that was held back. Hosts that already had theirs
        // get no second one, so both kinds end at one.
        engine.notifyTransportChanged();
        engine.timerTick();
        EXPECT_EQ(calls.count(KT_HostCode::kLatencyChanged), 1) << c.host;
        engine.disengage();
    }
}

TEST(AudioMan, IdentityNamesAndProperties)
{
    TempHome home;
    defineProduct();
    TestProduct engine;
    // A name of 200 characters is cut to 127.
    engine.setHostName(std::string(200, 'h').c_str());
    EXPECT_EQ(std::string(engine.getHostName()), std::string(127, 'h'));
    EXPECT_STREQ(engine.getPluginAPI(), "unknown");
    EXPECT_TRUE(engine.isNotBitwig());
    engine.setHostName("Bitwig Studio");
    EXPECT_FALSE(engine.isNotBitwig());

    // Neither 12 nor -1 is a usable property index: the write is dropped and reading 12 gives 0.
    engine.setEngineProperty(12, 5);
    engine.setEngineProperty(-1, 5);
    EXPECT_EQ(engine.getEngineProperty(12), 0);
    engine.setLatency(10);
    EXPECT_EQ(engine.getPluginConfig()->latencySamples, 10u);
    // Switching the property on adds 16 samples to the 10 set before, without another call to
    // setLatency.
    engine.setEngineProperty(KT_AudioMan::kPropertyBaseLatency, 1);
    EXPECT_EQ(engine.getPluginConfig()->latencySamples, 26u);
    engine.setEngineProperty(KT_AudioMan::kPropertyEditorEnable, 1);
    EXPECT_TRUE(engine.getPluginConfig()->editorEnabled);

    LogCapture log;
    // 7A is the character code of z, so the log shows the unknown code in hexadecimal. The engine
    // is still constructed and has a default of two channels per bus.
    TestProduct unknown(fourCC("zzzz"));
    EXPECT_NE(log.take().find("ALERT! No plug-in definition for Plug-In ID 7A7A7A7A"), std::string::npos);
    EXPECT_EQ(unknown.getPluginConfig()->channelsPerBusMax, 2u);
}

TEST(AudioMan, MessagesReachModulesByNameAndTheEngineByKind)
{
    TempHome home;
    defineProduct();
    TestProduct engine;
    engine.engageWithoutTree();
    auto* root = new Module(&engine, "main: Main Output");
    auto* core = new Module(&engine, "PCore: Core");
    auto* com = new KT_InterComObject(&engine, "iCom: InterCom", 64, 512);
    root->add(core);
    core->add(com);
    engine.setTree(root, com);

    // In the message text, \@ starts the addressee, \# the subject and \+ the content. The
    // addressee is the part of the module name before the colon.
    com->setParameterComplex(KT_InterComObject::kParamMessage, "\\@PCore\\#lock Parameter\\+12", 0);
    ASSERT_EQ(core->received.size(), 1u);
    EXPECT_EQ(core->received[0], "lock Parameter|12");
    // The message is cleared once it has been delivered.
    EXPECT_EQ(com->getMessageSubject(), nullptr);

    LogCapture log;
    // Several addressees are separated by commas. An unknown one is logged and does not keep the
    // message from the others, so PCore now has two.
    com->setParameterComplex(KT_InterComObject::kParamMessage, "\\@Nobody,PCore\\#s\\+t", 0);
    EXPECT_NE(log.take().find("KT_InterComObject::setParameterComplex addressee not found for name: \"Nobody\""),
              std::string::npos);
    EXPECT_EQ(core->received.size(), 2u);
    // Text put into the transmit parameter is not delivered to modules, so PCore's count stays at
    // two.
    com->setParameterComplex(KT_InterComObject::kParamTransmit, "\\@PCore\\#s\\+t", 0);
    EXPECT_EQ(core->received.size(), 2u);

    // AudioMan addresses the engine itself, which has no module of that name in this tree. Setting
    // the preference to NO also clears the matching engine property at once.
    com->setParameterComplex(KT_InterComObject::kParamMessage,
                             "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+BaseLatencyBuffer16:NO", 0);
    EXPECT_EQ(engine.getEngineProperty(KT_AudioMan::kPropertyBaseLatency), 0);
    com->setParameterComplex(KT_InterComObject::kParamMessage,
                             "\\@AudioMan\\#COM_REQUEST_AUDIO_PREF\\+BaseLatencyBuffer16", 0);
    // The request is answered by one message waiting in the queue.
    EXPECT_EQ(*static_cast<float*>(com->getParameterPointer(KT_InterComObject::kParamQueued)), 1.0f);
    // The limits follow from the constructor arguments 64 and 512; the message maximum is 511, one
    // less than its buffer size.
    EXPECT_EQ(com->getOwnParameterInfo(KT_InterComObject::kParamQueued)->max, 64.0f);
    EXPECT_EQ(com->getOwnParameterInfo(KT_InterComObject::kParamMessage)->max, 511.0f);
    // Held while the answer is read from the transmit parameter.
    KT_InterComPollLock poll;
    EXPECT_STREQ(static_cast<const char*>(com->getParameterData(KT_InterComObject::kParamTransmit)),
                 "\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+BaseLatencyBuffer16:NO");
}

TEST(AudioMan, TeardownLeavesNoLiveObject)
{
    TempHome home;
    defineProduct();
    auto* engine = new TestProduct;
    KT_ObjectHost* own = engine->host;
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->getHostName(), "AudioHost");
    // The engine itself is the one object its host counts before any modules exist.
    EXPECT_EQ(own->getCount(), 1);
    LogCapture log;
    // Deleted by hand so that teardown runs while the log is captured. Objects left over would be
    // logged with the word "still".
    delete engine;
    EXPECT_EQ(log.take().find("still"), std::string::npos);
    EXPECT_EQ(KT_InstanceRecs::find(kCode)->numInstances, 0);
}
