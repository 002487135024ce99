// The host's view of the product's state: what one instance hands out, another instance takes back and
// hands out again unchanged, and the values it holds follow; a load or program change while the host plays is
// heard without a click, also one delay time later when the first new repeat comes.
#include "EngagedEngine.h"

#include "KT_BinaryChunk.h"
#include "KT_DataFolders.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Brindlesky_AudioMan> engaged() { return engagedEngine(); }

std::string stateOf(Brindlesky_AudioMan& engine) { return stateText(engine, true, "#hdr"); }

TEST(ProductHostState, StateOfOneInstanceRestoresAnother)
{
    TempHome home;
    Brindlesky_registerDefinitions();
    auto first = engaged();
    auto second = engaged();
    const int regen = first->getParameterID("Delay", "Regen");
    const int mix = first->getParameterID("Delay", "Mix");
    ASSERT_GE(regen, 0);
    ASSERT_GE(mix, 0);
    const KT_parameter* t = first->getParamInfo(regen);
    const KT_parameter* m = first->getParamInfo(mix);
    first->setParameterValue(regen, false, t->min + 0.25f * (t->max - t->min));
    first->setParameterValue(mix, false, m->min + 0.75f * (m->max - m->min));
    first->setPresetName("Echoes.z2i");

    const std::string saved = stateOf(*first);
    second->setStateInfo(saved.data(), int(saved.size()), true);
    EXPECT_NEAR(second->getParameterValue(regen, false), first->getParameterValue(regen, false), 0.01f * (t->max - t->min));
    EXPECT_NEAR(second->getParameterValue(mix, false), first->getParameterValue(mix, false), 0.01f * (m->max - m->min));
    EXPECT_EQ(second->getPresetFileName(), "Echoes");
    EXPECT_EQ(stateOf(*second), saved);
    second->disengage();
    first->disengage();
}

/** The records of a state's binary section, as its "$$$$" line declares them and its block decodes them. */
std::vector<uint8_t> sectionRecords(const std::string& state)
{
    const size_t marker = state.find("$$$$");
    if (marker == std::string::npos) {
        ADD_FAILURE() << "no binary section in the state";
        return {};
    }
    const int declared = std::atoi(state.c_str() + marker + 4);
    std::vector<uint8_t> records(size_t(std::max(declared, 0)));
    EXPECT_TRUE(decodeBinaryChunk(records.data(), state.c_str() + marker, declared));
    return records;
}

/** A binary section declaring `declared` bytes whose block encodes records. */
std::string binarySection(int declared, const std::vector<uint8_t>& records)
{
    std::string block(binaryChunkEncodedBound(records.size()), '\0');
    block.resize(size_t(encodeBinaryChunk(block.data(), records.data(), int(records.size()))));
    return "$$$$" + std::to_string(declared) + "\n" + block + "\n";
}

// A state with a second binary section behind its own, as two texts joined or a damaged file give: the last
// section that decodes gives the data blocks, and one that does not, however much it declares or how far it
// got, leaves the block that won as it was. The load answers as for one section.
TEST(ProductHostState, ALaterBinarySectionNeverTouchesTheRecordsOfOneThatDecoded)
{
    TempHome home;
    Brindlesky_registerDefinitions();
    const auto stateNamed = [](const char* name) {
        auto engine = engaged();
        engine->setPresetName(name);
        const std::string state = stateOf(*engine);
        engine->disengage();
        return state;
    };
    const std::string first = stateNamed("First.z2i");
    const std::string second = stateNamed("Second.z2i");
    ASSERT_NE(first, second);
    const std::vector<uint8_t> records = sectionRecords(second);
    const int declared = int(sectionRecords(first).size());
    ASSERT_GT(declared, 0);
    std::string damaged = binarySection(400000, records);
    damaged[damaged.find('!') + 1] = damaged[damaged.find('!') + 1] == 'A' ? 'B' : 'A';
    std::vector<uint8_t> longer = records;
    longer.resize(records.size() + 64, 0x5A);
    struct Case {
        const char* what;
        std::string section;
        const std::string& loads;
    };
    const Case cases[] = {
        { "a second declaring more that does not decode", damaged, first },
        { "a second declaring more that decodes", binarySection(400000, records), second },
        { "a second of the same size that fails when it is full", binarySection(declared, longer), first },
    };
    struct Load {
        const char* what;
        std::function<bool(Brindlesky_AudioMan&, const std::string&)> load;
    };
    const Load loads[] = {
        { "setStateInfo",
          [](Brindlesky_AudioMan& e, const std::string& s) {
              e.setStateInfo(s.data(), int(s.size()), false);
              return true;
          } },
        { "restoreHostState",
          [](Brindlesky_AudioMan& e, const std::string& s) { return e.restoreHostState(s.data(), int(s.size()), false); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string joined = first.substr(0, first.find('\0')) + c.section + std::string(1, '\0');
        for (const Load& l : loads) {
            SCOPED_TRACE(l.what);
            auto engine = engaged();
            EXPECT_TRUE(l.load(*engine, joined)); // AddressSanitizer stops the run at a read of a freed block
            EXPECT_EQ(stateOf(*engine), c.loads);
            engine->disengage();
        }
    }
}

// A host playing a steady sine through the product at its defaults (1/8 dotted at 120 BPM), in blocks of one size.
class PlayingHost {
public:
    static constexpr int kRate = 48000;
    static constexpr int kDelay = kRate * 3 / 8; // 1/8 dotted at 120 BPM

    PlayingHost(Brindlesky_AudioMan& engine, int blockSize, double phase)
        : mEngine(engine)
        , mBlock(blockSize)
        , mPhase(phase)
    {
        KT_ProcessInfo* info = engine.getProcessInfo();
        info->sampleRate = float(kRate);
        info->sampleRateDouble = kRate;
        info->sampleRateInt = kRate;
        info->sampleTime = 1.0f / float(kRate);
        info->sampleTimeDouble = 1.0 / kRate;
        info->tempo = 120.0;
        info->QuartersPerBar = 4.0f;
        engine.reset();
        engine.handleIdleTime(0.0f);
        engine.processingStarted();
    }

    // A 220 Hz sine at -12 dBFS, rising over its first 10 ms so that its own start is not a step.
    float input(long t) const
    {
        const double rise = std::min(1.0, double(t) / (kRate / 100));
        return float(0.25 * rise * std::sin(2.0 * M_PI * 220.0 * double(t) / kRate + mPhase));
    }

    // Plays until at least frames have been rendered; before each block, what the host does then.
    void play(long frames, const std::function<void(long)>& beforeBlock = {})
    {
        const size_t n = size_t(mBlock);
        std::vector<float> left(n), right(n), outL(n), outR(n);
        KT_ProcessInfo* info = mEngine.getProcessInfo();
        while (long(output.size()) < frames) {
            const long t0 = long(output.size());
            if (beforeBlock)
                beforeBlock(t0);
            for (int i = 0; i < mBlock; ++i)
                left[size_t(i)] = right[size_t(i)] = input(t0 + i);
            info->inputs[0] = left.data();
            info->inputs[1] = right.data();
            info->outputs[0] = outL.data();
            info->outputs[1] = outR.data();
            info->numSamples = mBlock;
            mEngine.render();
            output.insert(output.end(), outL.begin(), outL.end());
        }
    }

    std::vector<float> output; // the left channel, as the host received it

private:
    Brindlesky_AudioMan& mEngine;
    int mBlock;
    double mPhase;
};

float largestStep(const std::vector<float>& samples, long from, long to)
{
    float largest = 0.0f;
    for (long t = std::max(from, 1L); t < to && t < long(samples.size()); ++t)
        largest = std::max(largest, std::fabs(samples[size_t(t)] - samples[size_t(t - 1)]));
    return largest;
}

float loudest(const std::vector<float>& samples, long from, long to)
{
    float largest = 0.0f;
    for (long t = from; t < to && t < long(samples.size()); ++t)
        largest = std::max(largest, std::fabs(samples[size_t(t)]));
    return largest;
}

// The engaged product in a temporary home, with MIDI programs that hold its defaults.
class ProductPresetFade : public ::testing::Test {
protected:
    void SetUp() override { Brindlesky_registerDefinitions(); }

    std::unique_ptr<Brindlesky_AudioMan> withPrograms()
    {
        auto engine = engaged();
        const auto folder = SFindProductDirectory(24, 1, engine->getPluginConfig(), kFolderCreate);
        EXPECT_TRUE(folder);
        // The list is made only of two or more files: both hold the sound the host plays.
        for (const char* file : { "A Default.z2i", "B Default.z2i" }) {
            if (folder)
                std::ofstream(*folder / file, std::ios::binary) << stateText(*engine, false, nullptr);
        }
        engine->createMidiPrograms();
        return engine;
    }

    TempHome home;
};

TEST_F(ProductPresetFade, ALoadOrProgramChangeWhilePlayingNeverClicksNorOneDelayTimeLater)
{
    enum class Change { load, program };
    // The change comes between two blocks once the repeats are steady; what follows up to three delay times
    // after it is measured, the first new repeats with it.
    for (const Change change : { Change::load, Change::program }) {
        for (const int blockSize : { 64, 256, 333, 1024 }) {
            for (const double phase : { 0.0, M_PI / 2 }) {
                SCOPED_TRACE(testing::Message() << (change == Change::load ? "load" : "program change") << ", blocks of "
                                                << blockSize << ", phase " << phase);
                const long at = (4L * PlayingHost::kDelay + blockSize - 1) / blockSize * blockSize;
                const long end = at + 3L * PlayingHost::kDelay;

                auto steadyEngine = withPrograms();
                PlayingHost steady(*steadyEngine, blockSize, phase);
                steady.play(end + PlayingHost::kDelay);

                auto engine = withPrograms();
                PlayingHost host(*engine, blockSize, phase);
                host.play(end + PlayingHost::kDelay, [&](long t) {
                    if (t != at)
                        return;
                    if (change == Change::load) {
                        const std::string saved = stateText(*engine, true, "#hdr");
                        engine->setStateInfo(saved.data(), int(saved.size()), false);
                    } else {
                        ASSERT_TRUE(engine->setMidiProgram(0));
                    }
                });

                ASSERT_TRUE(std::equal(steady.output.begin(), steady.output.begin() + at, host.output.begin()))
                    << "the two hosts play the same until the change";
                const float steadyStep = largestStep(steady.output, at, end);
                ASSERT_GT(steadyStep, 0.0f);
                EXPECT_LE(largestStep(host.output, at, end), 3.0f * steadyStep)
                    << "largest step " << largestStep(host.output, at, end) / steadyStep
                    << " times the steady output's";
                // The change faded the sound back in: the repeats are heard again.
                EXPECT_GT(loudest(host.output, end, end + PlayingHost::kDelay),
                          0.5f * loudest(steady.output, end, end + PlayingHost::kDelay));
                steadyEngine->disengage();
                engine->disengage();
            }
        }
    }
}

// A program change that comes while a load still reads its text must not end the load's mute: nothing is heard
// until the load is over, then the sound fades in.
TEST_F(ProductPresetFade, AProgramChangeDuringALoadLeavesTheOutputSilentUntilTheLoadEnds)
{
    auto engine = withPrograms();
    PlayingHost host(*engine, 256, 0.0);
    host.play(2L * PlayingHost::kDelay);
    ASSERT_GT(loudest(host.output, PlayingHost::kDelay, 2L * PlayingHost::kDelay), 0.1f);

    engine->beginStateLoad();
    ASSERT_TRUE(engine->setMidiProgram(0));
    const long muted = long(host.output.size());
    host.play(muted + PlayingHost::kDelay);
    // The mute's tail (the last sample before it, 0.99 a sample) is gone after 2048 samples.
    EXPECT_LE(loudest(host.output, muted + 2048, long(host.output.size())), 1e-6f)
        << "sound was heard while the load read";

    engine->endStateLoad();
    const long loaded = long(host.output.size());
    host.play(loaded + 2L * PlayingHost::kDelay);
    EXPECT_GT(loudest(host.output, loaded + PlayingHost::kDelay, loaded + 2L * PlayingHost::kDelay), 0.1f)
        << "the sound came back once the load ended";
    engine->disengage();
}

} // namespace
