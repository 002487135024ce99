// MIDI programs of the product: a program change gives every value the program's file gives when it is
// loaded, those of the modules its sound uses and those of modules the sound before left idle alike; a state
// text taken while the audio thread changes programs holds one program.
#include "EngagedEngine.h"

#include "KT_DataFolders.h"
#include "KT_ParaMan.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kNotInPrograms = KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu
    | KT_parameter::kKeptByPresets;

std::unique_ptr<Brindlesky_AudioMan> engaged() { return engagedEngine(); }

std::string stateOf(Brindlesky_AudioMan& engine) { return stateText(engine, false, nullptr); }

void set(Brindlesky_AudioMan& engine, const char* module, const char* name, float value)
{
    const int index = engine.getParameterID(module, name);
    ASSERT_GE(index, 0) << module << " " << name;
    engine.setParameterValue(index, false, value);
}

// The values a program stands for: every value a preset carries.
std::vector<float> valuesOf(Brindlesky_AudioMan& engine)
{
    KT_ParaMan* core = engine.getParaMan();
    std::vector<float> values;
    for (int i = 0; i < core->getParameterCount(); ++i) {
        const KT_parameter& p = *core->getParamInfo(i);
        const int kind = p.kind();
        const bool value = kind == KT_parameter::kKindInteger || kind == KT_parameter::kKindContinuous
            || kind == KT_parameter::kKindContinuous2;
        values.push_back(value && !(p.flags & kNotInPrograms) ? engine.getParameterValue(i, false) : 0.0f);
    }
    return values;
}

// The engaged product in a temporary home, with its "MIDI Programs" folder made.
class ProductMidiPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        engine = engaged();
        const auto folder = SFindProductDirectory(24, 1, engine->getPluginConfig(), kFolderCreate);
        ASSERT_TRUE(folder);
        programs = folder->string();
    }
    void TearDown() override { engine->disengage(); }

    TempHome home;
    std::unique_ptr<Brindlesky_AudioMan> engine;
    fs::path programs;
};

TEST_F(ProductMidiPrograms, AProgramChangeGivesTheValuesALoadOfItsFileGives)
{
    // "A Still" leaves the LFO unheard, as the default sound does; "B Moving" moves the repeats with the LFO
    // and sets its own values. The LFO is idle in the circuit either way: the delay hears its rows directly.
    const std::string still = stateOf(*engine);
    set(*engine, "Delay", "LFODpt", 40.0f);
    set(*engine, "LFO", "Rate", 70.0f);
    set(*engine, "LFO", "Stereo", 126.0f);
    set(*engine, "LFO", "FMod", 40.0f);
    const std::string moving = stateOf(*engine);
    std::ofstream(programs / "A Still.z2i", std::ios::binary) << still;
    std::ofstream(programs / "B Moving.z2i", std::ios::binary) << moving;

    // What a load of each file gives.
    std::vector<std::vector<float>> loaded;
    for (const char* file : { "A Still.z2i", "B Moving.z2i" }) {
        auto reference = engaged();
        ASSERT_TRUE(reference->loadPreset((programs / file).string()));
        loaded.push_back(valuesOf(*reference));
        reference->disengage();
    }
    ASSERT_NE(loaded[0], loaded[1]);

    // The list is built while the engine holds the still sound; each change goes from the other program.
    ASSERT_TRUE(engine->loadPreset((programs / "A Still.z2i").string()));
    engine->createMidiPrograms();
    KT_ParaMan* core = engine->getParaMan();
    for (int program : { 1, 0, 1 }) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(engine->setMidiProgram(program));
        const std::vector<float> now = valuesOf(*engine);
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_FLOAT_EQ(now[i], loaded[size_t(program)][i])
                << engine->getModule(core->getParamInfo(int(i))->moduleIndex)->getName() << " "
                << core->getParamInfo(int(i))->longName;
    }
}

// A host changes programs on its audio thread (a MIDI program change before each block) while its main thread
// saves the project. The program's values and data blocks are applied one by one; the save must hold the values
// and data of one program, never some of each. Program B differs from A in a value of every module and in its
// data block (the preset folder each program remembers), so any text taken amid a change shows both. Changes
// back to back must not keep a save from ever settling: each save takes a bounded number of tries, while the
// audio thread goes on changing programs (what a save holds back is applied by the next block).
TEST_F(ProductMidiPrograms, StateTextsTakenWhileTheAudioThreadChangesProgramsHoldOneProgramEach)
{
    std::ofstream(programs / "A.z2i", std::ios::binary) << stateOf(*engine);
    KT_ParaMan* core = engine->getParaMan();
    for (int i = 0; i < core->getParameterCount(); ++i) {
        const KT_parameter& p = *core->getParamInfo(i);
        if (p.kind() == KT_parameter::kKindContinuous && (p.flags & KT_parameter::kAutomatable)
            && !(p.flags & kNotInPrograms))
            engine->setParameterValue(i, false, p.min + 0.37f * (p.max - p.min));
    }
    std::ofstream(programs / "B.z2i", std::ios::binary) << stateOf(*engine);
    engine->createMidiPrograms();

    // The texts of the two programs, taken while nothing runs: the text part and the binary section differ.
    std::string texts[2];
    for (int program : { 0, 1 }) {
        ASSERT_TRUE(engine->setMidiProgram(program));
        texts[program] = stateOf(*engine);
    }
    const auto split = [](const std::string& text) {
        const size_t at = text.find("$$$$");
        return std::make_pair(text.substr(0, at), at == std::string::npos ? std::string() : text.substr(at));
    };
    ASSERT_NE(split(texts[0]).first, split(texts[1]).first);
    ASSERT_NE(split(texts[0]).second, "");
    ASSERT_NE(split(texts[0]).second, split(texts[1]).second);

    std::vector<float> left(64, 0.0f), right(64, 0.0f);
    KT_ProcessInfo* info = engine->getProcessInfo();
    info->inputs[0] = info->outputs[0] = left.data();
    info->inputs[1] = info->outputs[1] = right.data();
    info->numSamples = int(left.size());
    engine->processingStarted();
    engine->render(); // the first block names the audio thread: from now on programs apply there directly
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };
    std::thread audio([&] {
        for (uint8_t program = 1; !stop.load(); program ^= 1) {
            // A burst of program changes before the block, as a sequencer may send them: their values are
            // applied back to back, with hardly a moment between them for a view to settle in.
            for (int k = 0; k < 8; ++k) {
                engine->setMidiProgram(program ^ (k & 1));
                changes.fetch_add(1);
            }
            engine->render();
        }
    });
    while (changes.load() < 2)
        std::this_thread::yield();

    LogCapture log; // every save beside a block notes it in the log
    constexpr int kTexts = 20000;
    int seen[2] = {}, mixedText = 0, mixedBinary = 0, mostTries = 0;
    const int changesBefore = changes.load();
    for (int n = 0; n < kTexts; ++n) {
        const auto [text, binary] = split(stateOf(*engine));
        mostTries = std::max(mostTries, core->lastSaveViewTries());
        int program = -1;
        for (int k : { 0, 1 })
            program = text == split(texts[k]).first ? k : program;
        if (program < 0)
            ++mixedText;
        else if (binary != split(texts[program]).second)
            ++mixedBinary;
        else
            ++seen[program];
    }
    const int changesDuring = changes.load() - changesBefore;
    stop.store(true);
    audio.join();
    engine->processingStopped();
    const std::string said = log.take();
    std::printf("%d state texts beside %d program changes: %d of program A, %d of program B, %d mixed in their "
                "values, %d with the data of the other program; a save took at most %d tries\n",
                kTexts, changes.load(), seen[0], seen[1], mixedText, mixedBinary, mostTries);
    EXPECT_EQ(mixedText, 0);
    EXPECT_EQ(mixedBinary, 0);
    // Every try counts, one refused while a block was being applied too: 8 beside blocks, then, with new blocks
    // held back, a read spoiled by a block the audio thread had begun before, a look refused at its mark and
    // the read that holds.
    EXPECT_LE(mostTries, KT_ParaMan::kViewTriesAlone + 3);
    EXPECT_GT(changesDuring, 0) << "the audio thread went on changing programs while the saves ran";
    EXPECT_FALSE(engine->programOwed()) << "what a save held back was applied";
    EXPECT_EQ(said.find("the save waits until it ends"), std::string::npos)
        << "a save had to wait for a block that did not end";
}

} // namespace
