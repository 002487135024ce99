// Parameter changes made off the audio thread while it processes: they wait for the audio thread's next
// block, which applies them (module reactions included); the smoothing list stays the audio thread's.
// The threaded cases run under ThreadSanitizer too (tools/run-tsan-tests.sh).
#include "KT_ParaMan.h"
#include "LogCapture.h"
#include "../../support/WorkerThread.h"
#include "CoreTestEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <latch>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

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
    /** The state text as a save writes it now. */
    std::string savedText()
    {
        int length = 0;
        const char* text = core->getSetting(&length, true, nullptr);
        return text ? std::string(text) : std::string();
    }
    /** A value block as a host hands it back (records of index and value, then the closing record). */
    static std::vector<uint8_t> valueBlock(const std::vector<std::pair<int, float>>& values)
    {
        std::vector<uint8_t> block;
        auto put = [&block](uint32_t word, int bytes) {
            for (int b = 0; b < bytes; ++b)
                block.push_back(uint8_t(word >> (8 * b)));
        };
        for (const auto& [index, v] : values) {
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            put(4, 2);
            put(uint32_t(index), 2);
            put(bits, 4);
        }
        put(0, 4);
        return block;
    }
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
    kt_test::WorkerThread audio;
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

// Whatever thread a change comes from, the last one made stands: in the module, in getParameterValue and in a
// saved state, also after the next block. The main thread's change (the editor's, or a load's) waits for the
// audio thread; the audio thread's own (host automation, a flush) applies at once.
TEST_F(HandOver, TheLastChangeStandsWhicheverThreadMadeIt)
{
    struct Case {
        const char* name;
        bool blockFirst; // false: the host has started processing, no block has run yet
        bool byLoad;     // the main thread's change is a load's value block (with its stop of the smoothing)
        bool audioLast;
        float expected;
    };
    const Case cases[] = {
        { "main then audio", true, false, true, 60 },
        { "audio then main", true, false, false, 30 },
        { "main then audio, before the first block", false, false, true, 60 },
        { "audio then main, before the first block", false, false, false, 30 },
        { "a load then audio, while the load waits", true, true, true, 60 },
        { "audio then a load", true, true, false, 30 },
    };
    const std::vector<uint8_t> load = valueBlock({ { global(cut), 30 }, { global(mode), 5 } });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->processingStopped();
        core->setParam(global(cut), true, 40, 48000);
        core->setParam(global(mode), true, 0, 48000);
        core->processingStarted();
        if (c.blockFirst)
            audioBlock();
        auto mainChange = [&] {
            if (c.byLoad)
                core->setParameterChunk(load.data());
            else
                core->setParam(global(cut), true, 30, 48000);
        };
        auto audioChange = [&] { audio.run([&] { core->setParam(global(cut), true, 60, 48000); }); };
        if (c.audioLast) {
            mainChange();
            audioChange();
        } else {
            audioChange();
            mainChange();
        }
        EXPECT_EQ(core->getParameterValue(global(cut), false), c.expected) << "before the next block";
        for (int block = 0; block < 2; ++block) {
            audioBlock();
            EXPECT_EQ(module->storedFloat(cut), c.expected) << "after block " << block;
            EXPECT_EQ(core->getParameterValue(global(cut), false), c.expected);
        }
        const std::string expectedLine = "Cut=" + std::to_string(int(c.expected)) + ".00\n";
        EXPECT_NE(savedText().find(expectedLine), std::string::npos) << savedText();
        if (c.byLoad) {
            EXPECT_TRUE(moduleHeard(mode, 5)) << "the load's other values still apply";
        }
        module->setCalls.clear();
    }
}

// A host ramp started on the audio thread while a load's stop of the smoothing still waits comes after that
// stop: it runs to its target instead of freezing where it began while getParameterValue reports the target.
TEST_F(HandOver, ARampStartedWhileALoadWaitsRunsToItsTarget)
{
    audioBlock();
    const std::vector<uint8_t> load = valueBlock({ { global(cut), 30 } });
    core->setParameterChunk(load.data());
    audio.run([&] { core->setParam(global(gain), false, 80, 48000); });
    for (int block = 0; block < 60; ++block)
        audioBlock();
    EXPECT_EQ(value(global(gain)), 80.0f);
    EXPECT_EQ(core->getParameterValue(global(gain), false), 80.0f);
    EXPECT_EQ(module->storedFloat(cut), 30.0f);
}

// The host pauses the blocks (still active) and its audio thread ends; the system gives the next thread it
// starts the same id. That thread is not the audio thread: its changes wait for the next block like any
// other, and the next block (on whatever thread) applies them.
TEST_F(HandOver, AThreadGivenTheEndedAudioThreadsIdDoesNotCountAsIt)
{
    core->processingStarted();
    std::thread::id ended;
    std::thread first([&] {
        engine.runBlock();
        core->setParam(global(cut), true, 20, 48000); // the audio thread's own change applies at once
        core->processingPaused();
        ended = std::this_thread::get_id();
    });
    first.join();
    ASSERT_EQ(module->storedFloat(cut), 20.0f);

    // A joined thread's id goes to a later thread; try a few in case another thread took it meanwhile.
    bool reused = false;
    for (int attempt = 0; attempt < 32 && !reused; ++attempt) {
        bool handsOver = false;
        std::thread later([&] {
            reused = std::this_thread::get_id() == ended;
            handsOver = core->handsOver();
            core->setParam(global(cut), true, 25, 48000);
        });
        later.join();
        EXPECT_TRUE(handsOver);
        EXPECT_EQ(module->storedFloat(cut), 20.0f) << "nothing applied beside the next block";
        EXPECT_EQ(core->getParameterValue(global(cut), false), 25.0f);
    }
    audioBlock();
    EXPECT_EQ(module->storedFloat(cut), 25.0f);
    if (!reused)
        GTEST_SKIP() << "this thread library gave none of 32 later threads the ended audio thread's id, so the "
                        "reused id could not be tried";
}

// A host that stops processing an instance it never activated, or one it deactivated already: no block
// comes, so a change made on the main thread afterwards must apply at once, module reaction included.
TEST_F(HandOver, APauseWithoutProcessingLeavesChangesDirect)
{
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        { "never activated", [] {} },
        { "deactivated", [this] {
              core->processingStarted();
              audioBlock();
              core->processingStopped();
          } },
    };
    float next = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        audio.run([&] { core->processingPaused(); });
        EXPECT_FALSE(core->handsOver());
        core->setParam(global(cut), true, next, 48000);
        EXPECT_EQ(module->storedFloat(cut), next);
        core->setParam(global(mode), true, next / 10, 48000);
        EXPECT_TRUE(moduleHeard(mode, next / 10)) << "the module reacts at once";
        next += 10;
    }
}

// After a pause the same thread (alive) waits too, until a block names the audio thread again.
TEST_F(HandOver, AfterAPauseTheNextBlockNamesTheAudioThreadAgain)
{
    audioBlock();
    audio.run([&] { core->processingPaused(); });
    bool handsOver = false;
    audio.run([&] {
        handsOver = core->handsOver();
        core->setParam(global(cut), true, 15, 48000);
    });
    EXPECT_TRUE(handsOver);
    EXPECT_EQ(module->storedFloat(cut), 40.0f);
    core->setParam(global(mode), true, 2, 48000); // the main thread still waits as well
    EXPECT_FALSE(moduleHeard(mode, 2));
    audioBlock();
    EXPECT_EQ(module->storedFloat(cut), 15.0f);
    EXPECT_TRUE(moduleHeard(mode, 2));
    audio.run([&] { core->setParam(global(cut), true, 16, 48000); });
    EXPECT_EQ(module->storedFloat(cut), 16.0f);
}

// A MIDI program change applies its value block on the audio thread while a preset load ends on another thread;
// each makes its own changes jump to their values. Their windows cross here (the program change begins, the load
// ends inside it, the program change ends, then the load): neither may leave the switch on, or every later
// change, the host's automation on the audio thread among them, would jump instead of gliding.
TEST_F(HandOver, AProgramChangeAndALoadWhoseEndsCrossLeaveLaterChangesSmoothed)
{
    audioBlock();
    const std::string preset = savedText();
    const std::vector<uint8_t> program = valueBlock({ { global(cut), 30 }, { global(mode), 5 } });
    std::latch programInside(1), loadEnding(1), programDone(1);
    bool programStopped = false; // the audio thread's own
    std::atomic<bool> loadStopped { false };
    module->onSet = [&](int i) {
        if (i != mode || programStopped) // the module hears "Mode" itself (it has no storage)
            return;
        programStopped = true;
        programInside.count_down();
        loadEnding.wait();
    };
    engine.onMessage = [&](int message, int value) {
        // The load's end (its revision); the program change's own end comes after its stop and is let through.
        if (message != KT_ParaMan::kMessageStateLoad || value == 0 || loadStopped.exchange(true))
            return;
        loadEnding.count_down();
        programDone.wait();
    };
    std::thread loader([&] {
        programInside.wait();
        core->readSetting(preset.c_str(), int(preset.size()), 0);
    });
    audio.run([&] { core->setParameterChunk(program.data()); });
    programDone.count_down();
    loader.join();
    module->onSet = nullptr;
    engine.onMessage = nullptr;
    ASSERT_TRUE(programStopped);
    ASSERT_TRUE(loadStopped);

    EXPECT_FALSE(core->setsImmediately());
    audioBlock(); // applies the load's values and opens the smoothing again
    audio.run([&] { core->setParam(global(gain), false, 80, 48000); });
    audioBlock();
    EXPECT_GT(value(global(gain)), 0.0f);
    EXPECT_LT(value(global(gain)), 80.0f) << "the host's change glides";
    core->setParam(global(gain), false, 20, 48000); // the editor's, handed over
    audioBlock();
    EXPECT_LT(value(global(gain)), 20.0f) << "the editor's change glides";
}

// Value blocks applied back to back on the audio thread must not keep a save from ever taking its view. Here a
// block lands in each of the save's first reads; after those the save holds blocks back while it reads once more:
// a block the audio thread tries meanwhile is refused (its caller keeps it owed) and changes nothing, and the
// view the save keeps has no block applied into it.
TEST_F(HandOver, AfterAFewSpoiledViewsASaveHoldsValueBlocksBackWhileItReads)
{
    audioBlock();
    std::vector<bool> applied;
    const std::vector<uint8_t> blocks[2] = { valueBlock({ { global(cut), 10 }, { global(mode), 1 } }),
                                             valueBlock({ { global(cut), 20 }, { global(mode), 2 } }) };
    module->onActiveAsked = [&] {
        const std::vector<uint8_t>& block = blocks[applied.size() % 2];
        bool taken = false;
        audio.run([&] { taken = core->tryParameterChunk(block.data()); });
        applied.push_back(taken);
    };
    const std::string text = savedText();
    module->onActiveAsked = nullptr;

    const size_t spoiled = size_t(KT_ParaMan::kViewTriesAlone);
    ASSERT_EQ(applied.size(), spoiled + 1);
    for (size_t k = 0; k < spoiled; ++k)
        EXPECT_TRUE(applied[k]) << "read " << k << ": a block lands while the save takes turns with it";
    EXPECT_FALSE(applied[spoiled]) << "the block tried while the save holds blocks back is refused";
    EXPECT_EQ(core->lastSaveViewTries(), int(spoiled) + 1);
    // The last block applied was the one before the refused one; the refused one changed nothing.
    const float cutNow = module->storedFloat(cut);
    EXPECT_EQ(cutNow, spoiled % 2 == 0 ? 20.0f : 10.0f);
    EXPECT_NE(text.find("Cut=" + std::to_string(int(cutNow)) + ".00\n"), std::string::npos) << text;
    audio.run([&] { EXPECT_TRUE(core->tryParameterChunk(blocks[spoiled % 2].data())) << "blocks go in again"; });
    EXPECT_EQ(module->storedFloat(cut), spoiled % 2 == 0 ? 10.0f : 20.0f);
}
