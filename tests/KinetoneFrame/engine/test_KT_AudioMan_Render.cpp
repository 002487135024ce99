// The render loop on the small product: the 16-sample latency buffer across odd host blocks, the direct path,
// the latency emergency, mono outputs, cleaning, the preset fade, bypass, the general path's routing, meters,
// reset, the latency-matched bypass, the multi-channel renderer and the engine's side of the MIDI queue.
#include "SmallProduct.h"

#include "KT_InterComObject.h"
#include "KT_MidiEvent.h"
#include "KT_ParaMan.h"
#include "KT_Preferences.h"
#include "KT_PresetAdapter.h"

#include "KT_LogHost.h"
#include "KT_LogRestart.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

/** Takes MIDI events and records them with their offsets. */
class KeysModule : public SourceModule {
public:
    explicit KeysModule(KT_AudioMan* owner)
        : SourceModule(owner, "Keys: Keys")
    {
        configure(KT_AudioObject::kKindMidiEvents, 0, 1, 0, 0);
        numModSources = 0;
    }
    bool receiveMidiEvent(KT_MidiEvent* event, int* offset) override
    {
        received.push_back({ event->type, *offset });
        if (duringRender)
            duringRender();
        return true;
    }
    std::vector<std::pair<int, int>> received;
    std::function<void()> duringRender; // what another thread of the host does while this event renders
};

/** The log as it is inside a host, from construction to take(): what reaches the host's terminal (warnings and
    errors alone) and what the log file gets (everything). */
class HostLog {
public:
    HostLog()
    {
        mEnvironment.unset("BRINDLESKY_LOG");
        mEnvironment.set("XDG_STATE_HOME", mFolder.string());
        KT_STD::setLogInsideHost(true);
        KT_STD::restartLog();
        testing::internal::CaptureStderr();
    }
    ~HostLog()
    {
        if (!mTaken)
            testing::internal::GetCapturedStderr();
        KT_STD::setLogInsideHost(false);
        KT_STD::restartLog();
    }
    /** The host's terminal and the log file. */
    std::pair<std::string, std::string> take()
    {
        mTaken = true;
        std::string terminal = testing::internal::GetCapturedStderr();
        KT_STD::restartLog();
        std::ifstream in(mFolder.path() / "y-zo/Brindlesky.log", std::ios::binary);
        return { terminal, std::string(std::istreambuf_iterator<char>(in), {}) };
    }

private:
    kt_test::TempFolder mFolder { "kt_host_log" };
    kt_test::EnvironmentChange mEnvironment;
    bool mTaken = false;
};

/** Counts the engine timer's work as it passes the idle-time hook, and can hold one pass there until
    released: the other thread's tick then finds the work running. */
class IdleGate {
public:
    void pass()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        ++passes;
        if (++inside > most)
            most = inside;
        if (mHoldNext) {
            mHoldNext = false;
            mHolding = true;
            mChanged.notify_all();
            mChanged.wait(lock, [this] { return !mHolding; });
        }
        --inside;
    }
    void holdNext()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHoldNext = true;
    }
    bool waitHolding()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(20), [this] { return mHolding; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHolding = false;
        mChanged.notify_all();
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return passes;
    }
    int mostAtOnce()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return most;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int passes = 0;
    int inside = 0;
    int most = 0;
    bool mHoldNext = false;
    bool mHolding = false;
};

class Product : public SmallProduct {
public:
    explicit Product(bool keys = false)
        : mKeys(keys)
    {
    }
    void createModules() override
    {
        SmallProduct::createModules();
        if (mKeys) {
            keys = new KeysModule(this);
            addModule(keys);
        }
    }
    bool setMidiProgram(int program, char*) override
    {
        programs.push_back(program);
        return program < 100;
    }
    void handleIdleTime(float) override
    {
        if (idleGate)
            idleGate->pass();
    }
    KT_PresetAdapter* findPresetAdapter(const char*) override { return adapter; }
    KeysModule* keys = nullptr;
    std::vector<int> programs;
    IdleGate* idleGate = nullptr;
    KT_PresetAdapter* adapter = nullptr; // offered for the presets of every other product

private:
    bool mKeys;
};

/** A host driving the engine: stereo (or more) buffers, a running input signal, the collected output. */
class Host {
public:
    Host(KT_AudioMan& engine, int inputs, int outputs)
        : mEngine(engine)
        , mInputs(size_t(inputs))
        , mOutputs(size_t(outputs))
    {
    }
    /** Renders n samples of in[c](t) and appends what comes out. */
    void block(int n, float (*signal)(int channel, long t))
    {
        KT_ProcessInfo* info = mEngine.getProcessInfo();
        for (size_t c = 0; c < mInputs.size(); ++c) {
            mInputs[c].resize(size_t(n));
            for (int i = 0; i < n; ++i)
                mInputs[c][size_t(i)] = signal(int(c), mTime + i);
            info->inputs[c] = mInputs[c].data();
        }
        for (size_t c = 0; c < mOutputs.size(); ++c) {
            mOutputs[c].assign(size_t(n), -7.0f);
            info->outputs[c] = mOutputs[c].data();
        }
        info->numSamples = n;
        mEngine.render();
        for (size_t c = 0; c < mOutputs.size(); ++c)
            collected[c].insert(collected[c].end(), mOutputs[c].begin(), mOutputs[c].end());
        mTime += n;
    }
    std::vector<float>& output(int c) { return mOutputs[size_t(c)]; }
    std::vector<float> collected[16];

private:
    KT_AudioMan& mEngine;
    std::vector<std::vector<float>> mInputs;
    std::vector<std::vector<float>> mOutputs;
    long mTime = 0;
};

float ramp(int channel, long t)
{
    return (channel == 0 ? 1.0f : -1.0f) * float(t + 1) / 8192.0f;
}

float one(int, long)
{
    return 1.0f;
}

// A 220 Hz sine at -12 dBFS.
float sine(int, long t)
{
    return 0.25f * float(std::sin(2.0 * M_PI * 220.0 * double(t) / 48000.0));
}

/** An adapter for another product's presets whose reading fails as it begins. */
class FailingAdapter : public KT_PresetAdapter {
public:
    FailingAdapter()
        : KT_PresetAdapter("Elsewhere")
    {
    }
    int beginModule(const char*) override { return 0; }
    const char* translateName(const char* line) override { return line; }
    void finish() override {}
    bool usesDefaults() override { return true; }
    void begin() override { fail(); }
    void setVersion(int) override {}
    std::function<void()> fail;
};

/** The engine's state, and the same state as another product's, which the engine reads through its adapter. */
void ownAndForeignState(KT_AudioMan& engine, std::string& own, std::string& foreign)
{
    int length = -1;
    const char* state = engine.getStateInfo(length, false, nullptr);
    ASSERT_TRUE(state && length > 0);
    own.assign(state, size_t(length));
    foreign = own;
    const size_t product = foreign.find("#KT=");
    ASSERT_NE(product, std::string::npos) << own;
    foreign.replace(product, foreign.find('\n', product) - product, "#KT=Elsewhere");
}

class Rendering : public ::testing::Test {
protected:
    void engage(int channels = 2, bool keys = false)
    {
        KT_PluginDefinition d;
        d.type = KT_PluginDefinition::kDelay;
        d.pluginCode = kSmallProductCode;
        d.name = "Brindlesky";
        d.makerName = "y-zo";
        d.inputBusses = 1;
        d.channelsPerBusMax = channels;
        d.channelsPerBusMin = channels;
        d.outputBusses = 1;
        setPluginDefinition(0, d);
        engine = std::make_unique<Product>(keys);
        engine->engage();
        info = engine->getProcessInfo();
        info->sampleRate = 48000.0f;
        info->sampleRateDouble = 48000.0;
        info->sampleTime = 1.0f / 48000.0f;
        info->sampleTimeDouble = 1.0 / 48000.0;
    }
    void latencyBuffer(bool on) { engine->setPreference("BaseLatencyBuffer16", on ? "YES" : "NO"); }

    TempHome home;
    std::unique_ptr<Product> engine;
    KT_ProcessInfo* info = nullptr;
};

} // namespace

TEST_F(Rendering, LatencyBufferCarriesOddBlocksWithSixteenSamplesOfDelay)
{
    engage();
    Host host(*engine, 2, 2);
    struct Step {
        int n, carry, held;
    };
    // The counts after each block; carry + held is always 16.
    const Step steps[] = { { 16, 0, 16 }, { 20, 12, 4 }, { 5, 7, 9 }, { 2, 5, 11 }, { 100, 1, 15 },
                           { 1, 0, 16 },  { 63, 1, 15 }, { 64, 1, 15 }, { 65, 0, 16 }, { 4096, 0, 16 }, { 7, 9, 7 } };
    long total = 0;
    for (const Step& s : steps) {
        host.block(s.n, ramp);
        total += s.n;
        EXPECT_EQ(engine->getCarryCount(), s.carry) << s.n;
        EXPECT_EQ(engine->getHeldInputCount(), s.held) << s.n;
    }
    ASSERT_EQ(long(host.collected[0].size()), total);
    for (long t = 0; t < total; ++t) {
        const float expected0 = t < 16 ? 0.0f : ramp(0, t - 16);
        const float expected1 = t < 16 ? 0.0f : ramp(1, t - 16);
        ASSERT_FLOAT_EQ(host.collected[0][size_t(t)], expected0) << t;
        ASSERT_FLOAT_EQ(host.collected[1][size_t(t)], expected1) << t;
    }
}

TEST_F(Rendering, GainModuleScalesTheSignal)
{
    engage();
    engine->setParameterValue(engine->param("Gain", "Level"), false, 0.5f);
    Host host(*engine, 2, 2);
    host.block(64, one);
    host.block(64, one);
    for (float v : host.output(0))
        EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(Rendering, WithoutTheLatencyBufferBlocksOfSixteensRenderDirectly)
{
    engage();
    latencyBuffer(false);
    EXPECT_EQ(engine->getPluginConfig()->latencySamples, 0u);
    Host host(*engine, 2, 2);
    host.block(256, ramp);
    for (int t = 0; t < 256; ++t)
        ASSERT_FLOAT_EQ(host.output(1)[size_t(t)], ramp(1, t)) << t;
    EXPECT_EQ(engine->getCarryCount(), 0);

    // A block that is no multiple of 16 switches the buffer on for good; the timer work then tells the host
    // and the editor, once.
    LogCapture log;
    EXPECT_EQ(engine->getHostLatency(), 0u);
    host.block(500, ramp);
    EXPECT_EQ(engine->getHostLatency(), 16u) << "the host reads the buffer's latency from the block that needs it";
    host.block(500, ramp);
    EXPECT_EQ(engine->getEngineProperty(KT_AudioMan::kPropertyBaseLatency), 1);
    engine->timerTick();
    engine->timerTick();
    const std::string text = log.take();
    EXPECT_NE(text.find("resetting base latency pref because num samples = 500"), std::string::npos);
    EXPECT_EQ(text.find("resetting base latency", text.find("num samples = 500") + 1), std::string::npos);
    EXPECT_EQ(engine->getEngineProperty(KT_AudioMan::kPropertyBaseLatency), 1);
    EXPECT_EQ(engine->getPluginConfig()->latencySamples, 16u);
    KT_InterComPollLock poll;
    EXPECT_STREQ(static_cast<const char*>(engine->getInterCom()->getParameterData(KT_InterComObject::kParamTransmit)),
                 "\\@ViewMan\\#COM_LATENCY_EMERGENCY\\+reset");
}

// An instance removed before the engine timer ticked still stores what the switch asked for, so the next
// instance starts with the buffer on.
TEST_F(Rendering, ABaseLatencySwitchNoTickFollowedUpIsStoredAtDisengage)
{
    engage();
    latencyBuffer(false);
    {
        Host host(*engine, 2, 2);
        host.block(100, ramp);
    }
    LogCapture log;
    engine->disengage();
    EXPECT_NE(log.take().find("resetting base latency pref because num samples = 100"), std::string::npos);
    engine.reset();
    engage();
    EXPECT_EQ(engine->getEngineProperty(KT_AudioMan::kPropertyBaseLatency), 1);
    EXPECT_EQ(engine->getHostLatency(), 16u);
}

// The preference file as the editor leaves it after the user set the buffer ("NO" or "YES"), beside an editor
// record.
void storeTheBuffer(const char* value)
{
    PrefRec records[2] {};
    const auto set = [](PrefRec& r, const char* type, const char* key, const char* value) {
        std::snprintf(r.type, sizeof r.type, "%s", type);
        std::snprintf(r.key, sizeof r.key, "%s", key);
        std::snprintf(r.value, sizeof r.value, "%s", value);
    };
    set(records[0], "MainView", "Scale", "100%");
    set(records[1], "AudioPrefs", "BaseLatencyBuffer16", value);
    records[0].next = &records[1];
    const KT_Preferences::ProductNames product { "y-zo", "Brindlesky", "Brindlesky" };
    KT_Preferences::writePreferences(KT_Preferences::preferencesFileName(product).c_str(), records, product, "Jo");
}

// Every "type:key:value" the preference file holds, and its author.
std::vector<std::string> storedPreferences()
{
    struct Reader : KT_IPreferencesStorage {
        void setPreference(const char* type, const char* key, const char* value, int, int, bool) override
        {
            lines.push_back(std::string(type) + ":" + key + ":" + value);
        }
        PrefRec* getPreference(const char*, const char*, int) override { return nullptr; }
        void setAuthor(const char* text) override { lines.push_back(std::string("author ") + text); }
        std::vector<std::string> lines;
    } reader;
    KT_Preferences::readPreferences(KT_Preferences::ProductNames { "y-zo", "Brindlesky", "Brindlesky" }, &reader);
    return reader.lines;
}

// With the buffer off and a host whose blocks are no multiple of 16, the timer pass stores the switch whether or
// not an editor is open: the next instance starts with the buffer on, so it has nothing to switch and its host
// nothing to restart for.
TEST_F(Rendering, TheBaseLatencySwitchIsStoredForTheNextInstance)
{
    storeTheBuffer("NO");
    engage();
    EXPECT_EQ(engine->getEngineProperty(KT_AudioMan::kPropertyBaseLatency), 0);
    {
        Host host(*engine, 2, 2);
        host.block(100, ramp);
    }
    engine->timerTick();
    EXPECT_EQ(storedPreferences(),
              (std::vector<std::string> { "author Jo", "MainView:Scale:100%", "AudioPrefs:BaseLatencyBuffer16:YES" }));
    engine->disengage();
    engine.reset();

    HostCalls calls;
    LogCapture log;
    engage();
    engine->setHostCallback(recordHostCall, &calls);
    EXPECT_EQ(engine->getEngineProperty(KT_AudioMan::kPropertyBaseLatency), 1);
    EXPECT_EQ(engine->getHostLatency(), 16u);
    {
        Host host(*engine, 2, 2);
        host.block(100, ramp);
    }
    engine->timerTick();
    engine->timerTick();
    EXPECT_EQ(calls.count(KT_HostCode::kLatencyChanged), 0);
    EXPECT_EQ(log.take().find("resetting base latency"), std::string::npos);
    KT_InterComPollLock poll;
    EXPECT_EQ(engine->getInterCom()->getParameterData(KT_InterComObject::kParamTransmit), nullptr)
        << "no notice for the editor";
}

// The latency the host reads when it activates the engine is the one engage ended with: ticks, a reset and a
// transport change after it report nothing while the latency stays as it is, whatever the buffer's preference.
TEST_F(Rendering, ALatencyThatDidNotChangeIsNotReported)
{
    for (const char* stored : { "NO", "YES" }) {
        storeTheBuffer(stored);
        engage();
        HostCalls calls;
        engine->setHostCallback(recordHostCall, &calls);
        const uint32_t read = engine->getHostLatency();
        EXPECT_EQ(engine->getPluginConfig()->latencySamples, read) << stored;
        engine->timerTick();
        engine->reset();
        engine->notifyTransportChanged();
        for (int i = 0; i < 25; ++i)
            engine->timerTick();
        EXPECT_EQ(calls.count(KT_HostCode::kLatencyChanged), 0) << stored;
        EXPECT_EQ(engine->getHostLatency(), read) << stored;
        engine->disengage();
        engine.reset();
    }
}

TEST_F(Rendering, MonoOutputSumsBothChannelsAtHalfLevel)
{
    engage();
    Host host(*engine, 2, 1);
    host.block(48, [](int c, long) { return c == 0 ? 0.75f : 0.25f; });
    host.block(48, [](int c, long) { return c == 0 ? 0.75f : 0.25f; });
    // The first block ramps from full to the halved level; the second runs at it.
    for (int t = 48; t < 96; ++t)
        ASSERT_NEAR(host.collected[0][size_t(t)], 0.5f, 1e-5f) << t;
}

TEST_F(Rendering, NonFiniteCircuitOutputReachesTheHostAsZero)
{
    engage();
    latencyBuffer(false);
    Host host(*engine, 2, 2);
    host.block(64, [](int c, long t) {
        return t % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                          : (c == 0 ? std::numeric_limits<float>::infinity() : 1e-42f);
    });
    for (int c = 0; c < 2; ++c)
        for (float v : host.output(c))
            ASSERT_EQ(v, 0.0f);
}

TEST_F(Rendering, StateLoadMutesWithADecayingTailThenFadesIn)
{
    // Every path that renders ends with the fade, and every one fades what the circuit hears with it.
    struct Path {
        const char* name;
        int channels;
        bool latencyBuffer;
    };
    for (const Path& path : { Path { "stereo, latency buffer", 2, true }, Path { "stereo, direct", 2, false },
                              Path { "four channels, latency buffer", 4, true } }) {
        SCOPED_TRACE(path.name);
        engage(path.channels);
        latencyBuffer(path.latencyBuffer);
        Host host(*engine, path.channels, path.channels);
        host.block(64, one);
        host.block(64, one);
        ASSERT_FLOAT_EQ(host.output(0).back(), 1.0f);
        engine->beginStateLoad();
        engine->endStateLoad();
        // Three blocks of tail only: 0.99 per sample from the last output value.
        float tail = 1.0f;
        for (int b = 0; b < 3; ++b) {
            host.block(64, one);
            for (int i = 0; i < 64; ++i) {
                tail *= 0.99f;
                ASSERT_NEAR(host.output(0)[size_t(i)], tail, 1e-5f) << b << " " << i;
            }
        }
        EXPECT_EQ(engine->getPresetFadeStage(), 4);
        // The fourth fades in by 0.0005 per sample over the still decaying tail, and the circuit hears its input
        // rising with it (silence before): what passes straight through rises twice faded.
        host.block(64, one);
        for (int i = 0; i < 64; ++i) {
            tail *= 0.99f;
            const float gain = 0.0005f * float(i + 1);
            ASSERT_NEAR(host.output(0)[size_t(i)], tail + gain * gain, 1e-6f) << i;
        }
        for (int b = 0; b < 40; ++b)
            host.block(64, one);
        EXPECT_FLOAT_EQ(host.output(0).back(), 1.0f);
        engine->disengage();
    }
}

// A load whose reading throws, whatever it throws, answers that it did not load and ends the mute it began: the
// sound is back within the fade's length, and again after a good load. Nothing reaches the load's caller.
TEST_F(Rendering, ALoadThatThrowsEndsItsMute)
{
    struct Throw {
        const char* what;
        std::function<void()> fail;
    };
    const Throw throws[] = {
        { "an assertion's text, as memory runs out", [] { throw "Assert failed: \"buffer\""; } },
        { "a number", [] { throw 7; } },
        { "a standard exception", [] { throw std::runtime_error("no memory"); } },
    };
    struct Load {
        const char* what;
        bool (*load)(KT_AudioMan&, const std::string&);
    };
    const Load loads[] = {
        { "a state restore",
          [](KT_AudioMan& e, const std::string& s) { return e.setStateInfo(s.data(), int(s.size()), false); } },
        { "a host's whole state",
          [](KT_AudioMan& e, const std::string& s) { return e.restoreHostState(s.data(), int(s.size()), false); } },
    };
    // The tail's three blocks and the fade-in's 2000 samples, in blocks of 64.
    constexpr int kFadeBlocks = 3 + 2000 / 64 + 1;
    for (const Load& load : loads) {
        for (const Throw& t : throws) {
            SCOPED_TRACE(testing::Message() << load.what << ", throwing " << t.what);
            engage();
            Host host(*engine, 2, 2);
            const auto loudestAfterTheFade = [&] {
                for (int b = 0; b < kFadeBlocks; ++b)
                    host.block(64, sine);
                float loudest = 0.0f;
                for (int b = 0; b < 4; ++b) {
                    host.block(64, sine);
                    for (float v : host.output(0))
                        loudest = std::max(loudest, std::fabs(v));
                }
                return loudest;
            };
            ASSERT_GT(loudestAfterTheFade(), 0.2f);
            std::string own, foreign;
            ASSERT_NO_FATAL_FAILURE(ownAndForeignState(*engine, own, foreign));

            FailingAdapter adapter;
            adapter.fail = t.fail;
            engine->adapter = &adapter;
            bool threw = false;
            bool loaded = true;
            try {
                loaded = load.load(*engine, foreign);
            } catch (...) {
                threw = true;
            }
            engine->adapter = nullptr;
            EXPECT_FALSE(threw);
            EXPECT_FALSE(loaded);
            EXPECT_GT(loudestAfterTheFade(), 0.2f) << "silent after the failed load";
            EXPECT_TRUE(load.load(*engine, own));
            EXPECT_GT(loudestAfterTheFade(), 0.2f) << "silent after a good load";
            engine->disengage();
        }
    }
}

// A reading that throws ends what it began: the engine is no longer loading, so a rename is reported to the
// host; smoothing runs again, so a knob move ramps; the read position is the one from before.
TEST_F(Rendering, AReadingThatThrowsEndsWhatItBegan)
{
    struct Throw {
        const char* what;
        std::function<void()> fail;
    };
    const Throw throws[] = {
        { "a standard exception, which the load answers", [] { throw std::runtime_error("no memory"); } },
        { "an assertion's text, as memory runs out", [] { throw "Assert failed: \"buffer\""; } },
    };
    for (const Throw& t : throws) {
        SCOPED_TRACE(t.what);
        engage();
        std::vector<int> reports;
        engine->setHostCallback(
            [](int32_t code, int32_t, void* user) { static_cast<std::vector<int>*>(user)->push_back(code); },
            &reports);
        KT_ParaMan* core = engine->getParaMan();
        ASSERT_NE(core, nullptr);
        int knob = -1;
        for (int i = 0; i < engine->getNumParameters(false) && knob < 0; ++i) {
            const KT_parameter* p = engine->getParamInfo(i, false);
            if (p && p->kind() == KT_parameter::kKindContinuous && p->max > p->min
                && core->getBlock()->smoothingIndex[i] >= 0)
                knob = i;
        }
        ASSERT_GE(knob, 0) << "the product has no smoothed knob";
        const KT_parameter& p = *engine->getParamInfo(knob, false);
        Host host(*engine, 2, 2);
        host.block(64, one);

        std::string own, foreign;
        ASSERT_NO_FATAL_FAILURE(ownAndForeignState(*engine, own, foreign));
        const int position = core->getReadPosition();

        FailingAdapter adapter;
        adapter.fail = t.fail;
        engine->adapter = &adapter;
        for (int load = 0; load < 2; ++load) { // two of them: each left the engine one reading deeper
            try {
                EXPECT_FALSE(engine->restoreHostState(foreign.data(), int(foreign.size()), false));
            } catch (...) {
            }
        }
        engine->adapter = nullptr;
        host.block(64, one);
        EXPECT_FALSE(core->mLoading.load());
        EXPECT_EQ(core->getReadPosition(), position);

        reports.clear();
        engine->setPresetName("Renamed");
        EXPECT_EQ(std::count(reports.begin(), reports.end(), 2), 1) << "the rename is not reported";

        engine->setParameterValue(knob, false, p.max);
        for (int b = 0; b < 200; ++b)
            host.block(64, one);
        ASSERT_FLOAT_EQ(core->getBlock()->values[knob], p.max);
        const float target = p.min + 0.25f * (p.max - p.min);
        engine->setParameterValue(knob, false, target);
        host.block(64, one);
        const float stepped = core->getBlock()->values[knob];
        EXPECT_GT(stepped, target + 0.1f * (p.max - p.min)) << "the knob jumped to its value";
        EXPECT_LT(stepped, p.max);
        engine->disengage();
    }
}

TEST_F(Rendering, BypassLeavesTheHostBuffersAlone)
{
    engage();
    Host host(*engine, 2, 2);
    engine->setBypass(true);
    host.block(64, one);
    for (float v : host.output(0))
        EXPECT_EQ(v, -7.0f);
    engine->setBypass(false);
    host.block(64, one);
    EXPECT_FLOAT_EQ(host.output(0).back(), 1.0f);
}

TEST_F(Rendering, RoutingFollowsTheHostsChannels)
{
    engage(4);
    struct Case {
        int inputs, outputs;
        bool monoAlias;
        float layout;
        int even;
        std::vector<float> positions;
    };
    const Case cases[] = {
        { 4, 4, false, 0.0f, 1, { -1, 1, 0, 0, -2, 2, -3, 3 } },
        { 5, 6, false, 1.0f, 0, { -1, 1, 0, -2, 2, -3, 3, -4 } },
        { 2, 2, false, 3.0f, 0, { -1, 1 } },
        { 2, 2, true, 7.0f, 0, { 0, 0, 0, 0 } },
    };
    float buffers[16][64] {};
    for (const Case& k : cases) {
        for (int c = 0; c < 16; ++c) {
            info->inputs[c] = c < k.inputs ? buffers[c] : nullptr;
            info->outputs[c] = c < k.outputs ? buffers[c] : nullptr;
        }
        if (k.monoAlias)
            info->outputs[1] = info->outputs[0];
        info->numInputs = k.inputs;
        info->numOutputs = k.monoAlias ? 1 : k.outputs;
        engine->handleMultichannelSettings(info->inputs, info->outputs);
        EXPECT_EQ(engine->getLayoutCode(), k.layout) << k.inputs;
        EXPECT_EQ(info->hintEvenSurround, k.even) << k.inputs;
        EXPECT_EQ(info->hintMonoOutput, k.monoAlias ? 1 : 0);
        for (size_t c = 0; c < k.positions.size(); ++c)
            EXPECT_EQ(info->channelPositions[c], k.positions[c]) << k.inputs << " channel " << c;
        if (k.layout == 3.0f) {
            EXPECT_EQ(engine->getPassThrough()[2], 1);
        }
        if (k.monoAlias) {
            EXPECT_EQ(engine->getOutputMap()[1], 0);
        }
    }
}

TEST_F(Rendering, FourChannelEngineDelaysEveryRoutedAndPassedChannelBySixteen)
{
    engage(4);
    // Outputs 0 and 2 only: the stereo case, output 2 a pass-through of input 2.
    std::vector<float> in[4], out0(48, -7.0f), out2(48, -7.0f);
    for (int c = 0; c < 4; ++c) {
        in[c].resize(48);
        for (int i = 0; i < 48; ++i)
            in[c][size_t(i)] = float(c * 100 + i + 1);
        info->inputs[c] = in[c].data();
    }
    info->outputs[0] = out0.data();
    info->outputs[2] = out2.data();
    info->numSamples = 48;
    engine->render();
    for (int i = 0; i < 48; ++i) {
        EXPECT_FLOAT_EQ(out0[size_t(i)], i < 16 ? 0.0f : float(i - 15)) << i;
        EXPECT_FLOAT_EQ(out2[size_t(i)], i < 16 ? 0.0f : float(200 + i - 15)) << i;
    }
}

TEST_F(Rendering, MetersFollowLevelsAndPeaksInDecibels)
{
    engage();
    Host host(*engine, 2, 2);
    float* outPeak = static_cast<float*>(engine->getCoreParameterStorage("outPeak"));
    float* inPeak = static_cast<float*>(engine->getCoreParameterStorage("inPeak"));
    for (int b = 0; b < 200; ++b)
        host.block(64, one);
    EXPECT_NEAR(*outPeak, 0.0f, 1e-3f);
    EXPECT_NEAR(*inPeak, 0.0f, 1e-3f);
    EXPECT_NEAR(engine->getOutputMeter(0), std::sqrt(0.03f) / 0.07f, 1e-3f);
    EXPECT_EQ(engine->getOutputMeter(5), -1.0f);
    for (int b = 0; b < 200; ++b)
        host.block(64, [](int, long) { return 0.5f; });
    EXPECT_NEAR(*outPeak, -6.0377364f, 1e-3f);
    for (int b = 0; b < 400; ++b)
        host.block(64, [](int, long) { return 0.0f; });
    EXPECT_NEAR(engine->getOutputMeter(0), std::sqrt(1.1920929e-07f) / 0.07f, 1e-4f);
    EXPECT_LT(*outPeak, -100.0f);
}

TEST_F(Rendering, ResetForgetsTheHeldSamplesOnce)
{
    engage();
    Host host(*engine, 2, 2);
    host.block(20, one);
    ASSERT_EQ(engine->getCarryCount(), 12);
    engine->reset();
    EXPECT_EQ(engine->getCarryCount(), 0);
    EXPECT_EQ(engine->getHeldInputCount(), 16);
    host.block(16, one);
    for (float v : host.output(0))
        EXPECT_EQ(v, 0.0f); // the delays were cleared
}

TEST_F(Rendering, BypassDelayLinesMatchTheReportedLatency)
{
    engage();
    engine->createInputDelays();
    std::vector<float> in(32), out(32);
    for (int i = 0; i < 32; ++i)
        in[size_t(i)] = float(i + 1);
    info->inputs[0] = in.data();
    info->outputs[0] = out.data();
    info->numSamples = 32;
    engine->writeInputDelays();
    engine->renderBypass(); // continues the line: exactly the latency of 16 samples
    // The stream is 1..32 twice; sample 32 + i of it comes out as sample 32 + i - 16.
    for (int i = 0; i < 32; ++i)
        EXPECT_FLOAT_EQ(out[size_t(i)], float((32 + i - 16) % 32 + 1)) << i;
    EXPECT_EQ(engine->getOutputMeter(0), 0.0f);
    EXPECT_EQ(engine->getOutputMeter(1), -1.0f);
}

TEST_F(Rendering, MultiChannelRendererKeepsSixteenSamplesInFlight)
{
    engage();
    KT_MultiChannelRenderer& r = *engine->getMultiChannelRenderer();
    std::vector<float> out0(72), out1(72);
    info->outputs[0] = out0.data();
    info->outputs[1] = out1.data();
    info->numSamples = 64;
    engine->renderMultiChannel();
    EXPECT_EQ(r.inLatencyCounter, 0);
    EXPECT_EQ(r.outLatencyCounter, 16);
    info->numSamples = 72;
    engine->renderMultiChannel();
    EXPECT_EQ(r.inLatencyCounter, 8);
    EXPECT_EQ(r.outLatencyCounter, 8);

    // A level change from 100 to 50 percent over four samples.
    for (auto& row : r.outLatencyBuffer)
        std::fill(std::begin(row), std::end(row), 1.0f);
    r.inLatencyCounter = 0;
    r.outLatencyCounter = 16;
    r.level = 1.0f;
    r.outputLevelPercent = 50.0f;
    r.entry = {};
    info->numSamples = 4;
    r.render(engine.get(), info);
    EXPECT_FLOAT_EQ(out0[0], 0.875f);
    EXPECT_FLOAT_EQ(out0[1], 0.75f);
    EXPECT_FLOAT_EQ(out0[2], 0.625f);
    EXPECT_FLOAT_EQ(out0[3], 0.5f);
}

TEST_F(Rendering, QueuedEventsReachTheModulesAtTheirOffsets)
{
    engage(2, true);
    Host host(*engine, 2, 2);
    // Queued outside a render: 23 samples of input delay with the latency buffer on and no carry.
    EXPECT_TRUE(engine->addMidiEventValues(KT_MidiEvent::kNote, 0, 10, 60, 100));
    EXPECT_FALSE(engine->addMidiEventValues(KT_MidiEvent::kParameterChange + 31, 0, 0, 0, 0));
    const uint8_t bend[] = { 0xE0, 0x00, 0x40 };
    EXPECT_EQ(engine->addRawMidi(bend, 80), 3);
    host.block(64, one);
    ASSERT_EQ(engine->keys->received.size(), 1u);
    EXPECT_EQ(engine->keys->received[0], std::make_pair(int(KT_MidiEvent::kNote), 33));
    host.block(64, one);
    ASSERT_EQ(engine->keys->received.size(), 2u);
    EXPECT_EQ(engine->keys->received[1], std::make_pair(int(KT_MidiEvent::kPitchBend), 80 + 23 - 64));

    // A parameter change event applies at once.
    const int level = engine->param("Gain", "Level");
    engine->addMidiEventValues(KT_MidiEvent::kParameterChange, level, 0, 0.25f, 0);
    EXPECT_FLOAT_EQ(engine->getParameterValue(level, false), 0.25f);
}

TEST_F(Rendering, AFullQueueRefusesTheEvent)
{
    engage(2, true);
    LogCapture log;
    for (int i = 0; i < 3072; ++i)
        ASSERT_TRUE(engine->addMidiEventValues(KT_MidiEvent::kNote, 0, 0, 60, 0));
    EXPECT_FALSE(engine->addMidiEventValues(KT_MidiEvent::kNote, 0, 0, 60, 0));
    EXPECT_NE(log.take().find("BAD! difference between write and after-write pointer"), std::string::npos);
}

TEST_F(Rendering, ProgramChangesTellTheHostThatEveryValueChanged)
{
    engage();
    HostCalls calls;
    engine->setHostCallback(recordHostCall, &calls);
    const uint8_t change[] = { 0xC0, 0x05 };
    const uint8_t unknown[] = { 0xC0, 0x70 };
    EXPECT_EQ(engine->addRawMidi(change, 0), 2);
    EXPECT_EQ(engine->addRawMidi(unknown, 0), 2);
    EXPECT_EQ(engine->programs, (std::vector<int> { 5, 112 }));
    EXPECT_EQ(calls.count(KT_HostCode::kAllParametersChanged), 1);
}

// A host that asks for the state, or loads one, while its audio thread renders does nothing wrong (Ardour does
// both): the lines that note it are the log file's, and the host's terminal stays quiet.
TEST_F(Rendering, StateCallsBesideTheRenderStayOffTheHostsTerminal)
{
    engage(2, true);
    Host host(*engine, 2, 2);
    int length = 0;
    const char* text = engine->getStateInfo(length, false, nullptr);
    const std::string state(text, size_t(length));
    struct Case {
        const char* line;
        std::function<void()> duringRender;
        bool loading; // a load is under way as the block starts
    };
    const Case cases[] = {
        { "ALERT getStateInfo INTERRUPTS RENDER", [&] { engine->getStateInfo(length, false, nullptr); }, false },
        { "ALERT PRESET INTERRUPTS RENDER", [&] { engine->setStateInfo(state.data(), int(state.size()), false); },
          false },
        { "ALERT RENDER INTERRUPTS PRESET", nullptr, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HostLog log;
        engine->keys->duringRender = c.duringRender;
        if (c.loading)
            engine->beginStateLoad();
        ASSERT_TRUE(engine->addMidiEventValues(KT_MidiEvent::kNote, 0, 0, 60, 100));
        host.block(64, one);
        host.block(64, one);
        if (c.loading)
            engine->endStateLoad();
        const auto [terminal, file] = log.take();
        EXPECT_NE(file.find(c.line), std::string::npos) << file;
        EXPECT_EQ(terminal, "");
    }
}

// The first block of an offline render runs the engine timer's work on the audio thread. It must never run
// beside the main thread's tick, must not wait for it, and must leave the wrapper's main-thread callbacks
// (the idle step, the timer code) to the main thread.
class OfflineRenderTick : public Rendering {
protected:
    void SetUp() override
    {
        engage();
        engine->idleGate = &gate;
        engine->setRenderMode(1);
        engine->setHostCallback(recordHostCall, &calls);
        engine->setIdleCallback([](void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }, &idleSteps);
    }
    // Runs work on a thread of its own while the gate holds the other tick; false when the work did not
    // finish in time (it waited for that tick). The gate is released either way.
    bool finishes(const std::function<void()>& work)
    {
        auto done = std::async(std::launch::async, work);
        const bool finished = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        gate.release();
        done.wait();
        return finished;
    }

    IdleGate gate;
    HostCalls calls;
    std::atomic<int> idleSteps { 0 };
};

TEST_F(OfflineRenderTick, IsSkippedNotWaitedForWhileTheTimerIsInside)
{
    gate.holdNext();
    std::thread timer([this] { engine->timerTick(); });
    ASSERT_TRUE(gate.waitHolding());
    Host host(*engine, 2, 2);
    const bool rendered = finishes([&] { host.block(64, one); });
    timer.join();
    EXPECT_TRUE(rendered) << "the render waited for the main thread's tick";
    EXPECT_EQ(gate.count(), 1) << "the render's tick ran beside the timer";
    EXPECT_EQ(gate.mostAtOnce(), 1);
    EXPECT_EQ(idleSteps.load(), 1);
    EXPECT_EQ(calls.count(KT_HostCode::kTimerTick), 1);
}

TEST_F(OfflineRenderTick, LeavesTheWrapperCallbacksToTheMainThreadAndHoldsOffItsTick)
{
    gate.holdNext();
    Host host(*engine, 2, 2);
    std::thread audio([&] { host.block(64, one); });
    ASSERT_TRUE(gate.waitHolding());
    // The main thread's tick while the render's tick is inside: skipped at once.
    EXPECT_TRUE(finishes([this] { engine->timerTick(); })) << "the timer waited for the render's tick";
    audio.join();
    EXPECT_EQ(gate.count(), 1);
    EXPECT_EQ(gate.mostAtOnce(), 1);
    EXPECT_EQ(idleSteps.load(), 0) << "the wrapper's idle step ran on the audio thread";
    EXPECT_EQ(calls.count(KT_HostCode::kTimerTick), 0);

    // The next main-thread tick brings them; later blocks do not tick.
    engine->timerTick();
    host.block(64, one);
    EXPECT_EQ(gate.count(), 2);
    EXPECT_EQ(idleSteps.load(), 1);
    EXPECT_EQ(calls.count(KT_HostCode::kTimerTick), 1);
}

TEST_F(OfflineRenderTick, TheTimerAndTheRenderNeverTickAtOnce)
{
    // Both sides run freely: a main-thread timer ticking without pause against the first blocks of fresh
    // engines. Under the thread sanitizer this also shows any field the two ticks share unguarded.
    for (int round = 0; round < 8; ++round) {
        engage();
        engine->idleGate = &gate;
        engine->setRenderMode(1);
        std::atomic<bool> stop { false };
        std::thread timer([&] {
            while (!stop.load())
                engine->timerTick();
        });
        Host host(*engine, 2, 2);
        host.block(64, one);
        stop = true;
        timer.join();
    }
    EXPECT_EQ(gate.mostAtOnce(), 1);
}
