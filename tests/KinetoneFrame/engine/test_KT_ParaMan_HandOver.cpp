// Parameter changes made off the audio thread while it processes: they wait for the audio thread's next
// block, which applies them (module reactions included); the smoothing list stays the audio thread's.
// The threaded cases run under ThreadSanitizer too (tools/run-tsan-tests.sh).
#include "KT_ParaMan.h"
#include "LogCapture.h"
#include "CoreTestEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace {

// One worker thread that runs what it is given and waits for the next job: the engine's audio thread.
class AudioThread {
public:
    AudioThread()
        : worker([this] { loop(); })
    {
    }
    ~AudioThread()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        worker.join();
    }
    /** Runs job on the worker and returns once it has run. */
    void run(std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock(mutex);
        pending = std::move(job);
        wake.notify_all();
        wake.wait(lock, [this] { return !pending; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || pending; });
            if (quit)
                return;
            pending();
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    bool quit = false;
    std::thread worker;
};

// A smoothed "Gain" (0..100), a plain float "Cut" (0..100) and an integer "Mode" (0..7) without storage, so
// the module hears each of its changes.
class HandOver : public testing::Test {
protected:
    void SetUp() override
    {
        CoreTestModule& m = engine.addModule("Filter: Filter");
        gain = m.add(makeParam("Gain", "Gain", 1, 0, 100, 0, 0x2 | 0x4));
        cut = m.add(makeParam("Cut", "Cut", 1, 0, 100, 40, 0x4));
        mode = m.add(makeParam("Mode", "Mode", 0, 0, 7, 0, 0x4), false);
        engine.create(0, 0, 0);
        engine.engage();
        core = engine.core.get();
        module = engine.modules[0];
    }
    int global(int i) const { return engine.globalIndex(1, i); }
    void audioBlock()
    {
        audio.run([this] { engine.runBlock(); });
    }
    float value(int index) const { return core->getBlock()->values[index]; }
    bool moduleHeard(int i, float v) const
    {
        for (const auto& call : module->setCalls)
            if (call.first == i && call.second == v)
                return true;
        return false;
    }

    TempHome home;
    CoreTestEngine engine;
    KT_ParaMan* core = nullptr;
    CoreTestModule* module = nullptr;
    AudioThread audio;
    int gain = 0, cut = 0, mode = 0;
};

} // namespace

TEST_F(HandOver, AChangeFromAnotherThreadWaitsForTheAudioThreadsNextBlock)
{
    audioBlock();
    ASSERT_TRUE(core->handsOver());
    struct Case {
        const char* name;
        int parameter;
        float value;
        float answered; // what getParameterValue says meanwhile
    };
    const Case cases[] = {
        { "smoothed", global(gain), 70, 70 },
        { "plain float", global(cut), 12.5f, 12.5f },
        { "integer, rounded", global(mode), 3.4f, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float before = value(c.parameter);
        module->setCalls.clear();
        core->setParam(c.parameter, true, c.value, 48000);
        EXPECT_EQ(value(c.parameter), before);
        EXPECT_EQ(core->getParameterValue(c.parameter, false), c.answered);
        EXPECT_TRUE(module->setCalls.empty());
        audioBlock();
        EXPECT_EQ(value(c.parameter), c.answered);
        EXPECT_EQ(core->getParameterValue(c.parameter, false), c.answered);
    }
    EXPECT_EQ(module->storedFloat(gain), 70.0f);
    EXPECT_EQ(module->storedFloat(cut), 12.5f);
    EXPECT_TRUE(moduleHeard(mode, 3));
}

TEST_F(HandOver, TheModuleReactsOnTheAudioThread)
{
    audioBlock();
    std::thread::id reactedOn;
    std::thread::id audioId;
    audio.run([&] { audioId = std::this_thread::get_id(); });
    core->setParam(global(mode), true, 5, 48000);
    EXPECT_FALSE(moduleHeard(mode, 5));
    audio.run([&] {
        engine.runBlock();
        if (moduleHeard(mode, 5))
            reactedOn = std::this_thread::get_id();
    });
    EXPECT_EQ(reactedOn, audioId);
}

TEST_F(HandOver, TheLatestOfSeveralWaitingValuesWinsAndRampsOnce)
{
    audioBlock();
    for (float v : { 10.0f, 20.0f, 30.0f })
        core->setParam(global(gain), false, v, 48000);
    EXPECT_EQ(core->getParameterValue(global(gain), false), 30.0f);
    audioBlock();
    EXPECT_EQ(core->getBlock()->activeSmoothing, 1); // one ramp, listed once
    for (int b = 0; b < 60; ++b)
        audioBlock();
    EXPECT_EQ(value(global(gain)), 30.0f);
    EXPECT_EQ(core->getBlock()->activeSmoothing, 0);
}

TEST_F(HandOver, OnTheAudioThreadAndWithProcessingStoppedChangesApplyAtOnce)
{
    audioBlock();
    audio.run([&] { core->setParam(global(cut), true, 60, 48000); });
    EXPECT_EQ(module->storedFloat(cut), 60.0f);

    core->setParam(global(cut), true, 70, 48000);
    EXPECT_EQ(module->storedFloat(cut), 60.0f);
    core->processingStopped(); // applies what waited
    EXPECT_FALSE(core->handsOver());
    EXPECT_EQ(module->storedFloat(cut), 70.0f);
    core->setParam(global(cut), true, 80, 48000);
    EXPECT_EQ(module->storedFloat(cut), 80.0f);
}

// Once the host has started processing, no thread applies directly before the first block names the audio
// thread: a VST 2 host automates from its audio thread while its main thread restores a chunk.
TEST_F(HandOver, AfterProcessingStartedEveryThreadWaitsForTheFirstBlock)
{
    core->processingStarted();
    EXPECT_TRUE(core->handsOver());
    core->setParam(global(cut), true, 30, 48000);
    audio.run([&] {
        EXPECT_TRUE(core->handsOver());
        core->setParam(global(mode), true, 6, 48000);
    });
    EXPECT_EQ(module->storedFloat(cut), 40.0f);
    EXPECT_FALSE(moduleHeard(mode, 6));
    EXPECT_EQ(core->getParameterValue(global(cut), false), 30.0f);
    core->setParameterChunk(nullptr); // a load's stop of the smoothing waits too
    audioBlock();
    EXPECT_EQ(module->storedFloat(cut), 30.0f);
    EXPECT_TRUE(moduleHeard(mode, 6));
    // From now on the audio thread applies its own changes at once.
    audio.run([&] { core->setParam(global(cut), true, 20, 48000); });
    EXPECT_EQ(module->storedFloat(cut), 20.0f);

    // Stopped and started again: the next first block may come on another thread.
    core->processingStopped();
    core->processingStarted();
    core->setParam(global(cut), true, 10, 48000);
    EXPECT_EQ(module->storedFloat(cut), 20.0f);
    core->processingStopped();
    EXPECT_EQ(module->storedFloat(cut), 10.0f);
}

TEST_F(HandOver, ALoadsStopOfTheSmoothingWaitsForTheAudioThread)
{
    audioBlock();
    audio.run([&] { core->setParam(global(gain), false, 50, 48000); });
    audioBlock();
    ASSERT_EQ(core->getBlock()->activeSmoothing, 1);
    core->setParameterChunk(nullptr); // only stops the smoothing
    EXPECT_EQ(core->getBlock()->activeSmoothing, 1);
    audioBlock();
    EXPECT_EQ(core->getBlock()->activeSmoothing, 0);
}

// Two threads set parameters while the audio thread runs blocks: every change lands, none is applied
// twice into the smoothing list, and the last value set is the one that stays.
TEST_F(HandOver, ChangesFromTwoThreadsBesideTheBlocksKeepTheSmoothingListWhole)
{
    audioBlock();
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread blocksThread([&] {
        audio.run([&] {
            while (!done.load() || blocks.load() < 10) {
                engine.runBlock();
                const KT_ParamBlockHeader* b = core->getBlock();
                std::set<int> listed(b->activeList, b->activeList + b->activeSmoothing);
                EXPECT_EQ(int(listed.size()), b->activeSmoothing);
                EXPECT_LE(b->activeSmoothing, 1);
                blocks.fetch_add(1);
            }
        });
    });
    auto setter = [&](int parameter, float offset) {
        for (int i = 0; i < 2000; ++i)
            core->setParam(parameter, (i & 1) != 0, offset + float(i % 50), 48000);
    };
    std::thread other([&] { setter(global(cut), 0); });
    setter(global(gain), 20);
    other.join();
    core->setParam(global(gain), true, 33, 48000);
    core->setParam(global(cut), true, 44, 48000);
    const int seen = blocks.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (blocks.load() < seen + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    const bool reached = blocks.load() >= seen + 2;
    done = true;
    blocksThread.join();
    ASSERT_TRUE(reached);
    EXPECT_EQ(value(global(gain)), 33.0f);
    EXPECT_EQ(module->storedFloat(gain), 33.0f);
    EXPECT_EQ(module->storedFloat(cut), 44.0f);
}
