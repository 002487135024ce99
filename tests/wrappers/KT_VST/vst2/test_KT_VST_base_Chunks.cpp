// The state chunk: what getChunk hands out for a bank and for a program, and
// what setChunk accepts, renames and passes on as the initial restore, and
// memory running out under each of the host's chunk calls.
#include "VST2TestHost.h"

#include "../../../hosts/OutOfMemorySweep.h"

#include "KT_parameter.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace vst2_test;

namespace {

class Chunks : public HostedVST2 {
protected:
    std::string chunk(bool isPreset)
    {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
        EXPECT_GT(size, 0);
        EXPECT_NE(data, nullptr);
        return data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
    }
    // Hands the host's bytes over in a buffer of exactly their size, as a host's own memory would be.
    VstIntPtr restore(const std::string& bytes, bool isPreset = false)
    {
        auto copy = std::make_unique<char[]>(bytes.size());
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        return dispatch(effSetChunk, isPreset ? 1 : 0, VstIntPtr(bytes.size()), copy.get());
    }
    const KT_parameter* firstContinuous()
    {
        for (int i = 0; i < engine->getNumParameters(true); ++i) {
            const KT_parameter* p = engine->getParamInfo(i, true);
            if (p && p->kind() == KT_parameter::kKindContinuous)
                return p;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(Chunks, BankChunkCarriesTheProgramLineAndProgramChunkDoesNot)
{
    char name[] = "Tape Echo";
    dispatch(effSetProgramName, 0, 0, name);
    const std::string bank = chunk(false);
    EXPECT_EQ(bank.rfind("#pgm=Tape Echo\n", 0), 0u) << bank.substr(0, 40);
    const std::string preset = chunk(true);
    EXPECT_NE(preset.rfind("#pgm=", 0), 0u);
    EXPECT_NE(preset.find("#KT="), std::string::npos);
    EXPECT_EQ(bank.substr(bank.find('\n') + 1, 20), preset.substr(0, 20));
}

TEST_F(Chunks, BankChunkNamesTheProgramAsTheHostSeesIt)
{
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    dispatch(effSetProgramName, 0, 0, const_cast<char*>(thirty.c_str()));
    EXPECT_EQ(chunk(false).rfind("#pgm=ABCDEFGHIJKLMNOPQRST...\n", 0), 0u);
}

TEST_F(Chunks, ChunksRestoreTheState)
{
    const KT_parameter* p = firstContinuous();
    ASSERT_NE(p, nullptr);
    const float saved = p->min + 0.25f * (p->max - p->min);
    engine->setParameterValue(p->ParamID, false, saved);
    char name[] = "Saved";
    dispatch(effSetProgramName, 0, 0, name);
    for (const bool isPreset : { false, true }) {
        const std::string state = chunk(isPreset);
        engine->setParameterValue(p->ParamID, false, p->max);
        char other[] = "Other";
        dispatch(effSetProgramName, 0, 0, other);
        EXPECT_EQ(restore(state, isPreset), 1);
        EXPECT_NEAR(engine->getParameterValue(p->ParamID, false), saved, 1e-4f) << isPreset;
        // Only the bank chunk names the program.
        EXPECT_EQ(effect->getCurrentProgramName(), isPreset ? "Other" : "Saved");
    }
}

TEST_F(Chunks, ShortAndDamagedChunksAreRefusedAndChangeNothing)
{
    const KT_parameter* p = firstContinuous();
    ASSERT_NE(p, nullptr);
    engine->setParameterValue(p->ParamID, false, p->max);
    engine->stateLoads.clear();
    EXPECT_EQ(restore("#pgm=a\nx"), 0); // 8 bytes
    EXPECT_EQ(dispatch(effSetChunk, 0, 100, nullptr), 0);
    EXPECT_EQ(dispatch(effSetChunk, 0, 0, std::string("abc").data()), 0);
    EXPECT_TRUE(engine->stateLoads.empty());
    EXPECT_EQ(effect->getCurrentProgramName(), "initialize");
    EXPECT_FLOAT_EQ(engine->getParameterValue(p->ParamID, false), p->max);

    // 9 bytes reach the engine; cut short (no terminator) they are refused, the program keeps its name.
    EXPECT_EQ(restore("#pgm=a\nxy"), 0);
    ASSERT_EQ(engine->stateLoads.size(), 1u);
    EXPECT_EQ(engine->stateLoads[0].length, 9);
    EXPECT_EQ(effect->getCurrentProgramName(), "initialize");
    EXPECT_EQ(restore(std::string("#pgm=a\nx\0", 9)), 1);
    EXPECT_EQ(effect->getCurrentProgramName(), "a");
    EXPECT_FLOAT_EQ(engine->getParameterValue(p->ParamID, false), p->max) << "a state that names no value";
}

TEST_F(Chunks, OnlyRestoresWithinOneAndAHalfSecondsAreInitial)
{
    const std::string state = chunk(false);
    engine->stateLoads.clear();
    gClockSeconds = 1001.0;
    restore(state);
    gClockSeconds = 1002.0;
    restore(state);
    ASSERT_EQ(engine->stateLoads.size(), 2u);
    EXPECT_TRUE(engine->stateLoads[0].initial);
    EXPECT_FALSE(engine->stateLoads[1].initial);
    EXPECT_EQ(engine->stateLoads[0].length, int(state.size()));
}

TEST_F(Chunks, ProgramLineNamesTheProgramWithinItsLimits)
{
    const std::string longName(300, 'p');
    restore("#pgm=" + longName + "\n#KT=1\n" + std::string(1, '\0'));
    EXPECT_EQ(std::string(effect->getCurrentProgramName()), longName.substr(0, 63));

    // A chunk cut inside its program line is refused: the program keeps its name.
    restore("#pgm=Unterminated name");
    EXPECT_EQ(std::string(effect->getCurrentProgramName()), longName.substr(0, 63));
}

// Hosts take audioMasterUpdateDisplay as a changed project: restoring what the host holds itself, a new
// program name included, sends none (a project just opened would ask to be saved).
TEST_F(Chunks, ARestoreNeverAsksTheHostToRefresh)
{
    const std::string preset = chunk(true);
    gHost.calls.clear();
    for (const std::string& name : { std::string(), std::string(effect->getCurrentProgramName()), std::string("Other") }) {
        SCOPED_TRACE(name);
        restore(name.empty() ? preset : "#pgm=" + name + "\n" + preset);
        EXPECT_EQ(gHost.calls[audioMasterUpdateDisplay], 0);
    }
    EXPECT_EQ(effect->getCurrentProgramName(), "Other");
}

// A name the host gives the program is what a bank chunk saves until the engine renames its preset (the editor
// loads one, or a program change): then the chunk and the host name the engine's preset. Hosts take
// audioMasterUpdateDisplay as a changed project: a rename to the name the host already sees sends none.
TEST_F(Chunks, AGivenNameHoldsUntilTheEngineRenamesItsPreset)
{
    char given[] = "Tape Echo";
    dispatch(effSetProgramName, 0, 0, given);
    dispatch(effIdle);
    EXPECT_EQ(chunk(false).rfind("#pgm=Tape Echo\n", 0), 0u);
    gHost.calls.clear();
    engine->setPresetName("Loaded.z2i");
    dispatch(effIdle);
    EXPECT_EQ(gHost.calls[audioMasterUpdateDisplay], 1);
    EXPECT_EQ(effect->getCurrentProgramName(), "Loaded");
    EXPECT_EQ(chunk(false).rfind("#pgm=Loaded\n", 0), 0u);
    engine->setPresetName("Loaded");
    dispatch(effIdle);
    EXPECT_EQ(gHost.calls[audioMasterUpdateDisplay], 1) << "the same name again is no news";
    dispatch(effSetProgramName, 0, 0, given);
    EXPECT_EQ(chunk(false).rfind("#pgm=Tape Echo\n", 0), 0u);
}

// The program's name is kept in 63 bytes and shown to the host in 23: both cut between letters.
TEST_F(Chunks, ANameIsCutBetweenLetters)
{
    std::string name = "a";
    for (int i = 0; i < 30; ++i)
        name += "\u20ac"; // three bytes each
    dispatch(effSetProgramName, 0, 0, name.data());
    EXPECT_EQ(effect->getCurrentProgramName(), name.substr(0, 1 + 20 * 3));
    char shown[kVstMaxProgNameLen] = {};
    dispatch(effGetProgramName, 0, 0, shown);
    const std::string hostForm = name.substr(0, 1 + 6 * 3) + "...";
    EXPECT_EQ(std::string(shown), hostForm);
    EXPECT_EQ(chunk(false).rfind("#pgm=" + hostForm + "\n", 0), 0u);
}

// ---- running out of memory

namespace {

/** An effect as a host has it between blocks: opened, set up and switched on; it goes as the host switches it
    off and closes it. */
class HostedEffect : public kt_test::HostedInstance {
public:
    HostedEffect()
    {
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(effSetBlockSize, 0, kBlock);
        dispatch(effMainsChanged, 0, 1);
    }
    ~HostedEffect() override
    {
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
    }
    KT_AudioMan& engine() override
    {
        return *static_cast<KT_VST_base*>(AudioEffect::fromAeffect(aeffect))->getEngine();
    }
    // The host's bank chunk, in a buffer of exactly its size.
    bool restore(const std::string& state, bool first) override
    {
        if (!first)
            gClockSeconds += 2.0;
        std::vector<char> copy(state.begin(), state.end());
        return dispatch(effSetChunk, 0, VstIntPtr(copy.size()), copy.data()) != 0;
    }
    std::optional<std::string> save() override
    {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
        if (size <= 0 || !data)
            return std::nullopt;
        return std::string(static_cast<const char*>(data), size_t(size));
    }
    void process(const KT_parameter* moved, float to) override
    {
        if (moved && moved->max > moved->min)
            aeffect->setParameter(aeffect, moved->publishedIndex, (to - moved->min) / (moved->max - moved->min));
        float in[2][kBlock] {}, out[2][kBlock] {};
        float* ins[2] = { in[0], in[1] };
        float* outs[2] = { out[0], out[1] };
        aeffect->processReplacing(aeffect, ins, outs, kBlock);
    }
    // A rename reaches the host in its next call off the audio thread, as a display to update.
    size_t presetNotices() override
    {
        dispatch(effIdle);
        const std::lock_guard<std::mutex> lock(gHostMutex);
        return size_t(gHost.calls[audioMasterUpdateDisplay]);
    }
    size_t caughtThrows() override { return size_t(static_cast<RecordingEngine&>(engine()).restoreThrows); }

private:
    static constexpr int kBlock = 64;
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
    }
    AEffect* aeffect = KT_VST_pluginMain(hostCallback);
};

} // namespace

// Each grown state through the host's restore and save of bank chunks (see kt_test::sweep).
TEST_F(Chunks, EachAllocationOfAHostsChunkCallMayFailAndTheEffectStaysWhole)
{
    close();
    kt_test::SweptStates states;
    {
        HostedEffect source;
        states = kt_test::sweptStates(source);
    }
    kt_test::sweepEach([] { return std::make_unique<HostedEffect>(); },
                       kt_test::restoresAndSaves("VST 2 effSetChunk", "VST 2 effGetChunk", states));
}
