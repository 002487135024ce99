// A Linux VST 2 host's session with the built module: dlopen the shared
// object where VST 2 hosts look for it, find the entry under each of its
// names, answer the version query with 2400, and drive one instance through
// open, sample rate, block size, resume, processing with transport and MIDI,
// parameters, programs, chunks, suspend and close, checking every answer;
// and a session with the audio thread and the main thread at work at once.
#include "MidiPrograms.h"
#include "ModuleLoading.h"
#include "QualitySwitch.h"
#include "StateChecks.h"
#include "ThreadCensus.h"
#include "ThreadedSession.h"
#include "VST2Records.h"
#include "../support/TestHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The plug-in calls back from the host's threads and from its own message thread: every record is taken under
// the host's lock.
struct HostState {
    VstIntPtr versionAnswer = kVstVersion;
    VstTimeInfo time {};
    std::map<VstInt32, int> calls;
    std::vector<AEffect*> effectsSeen;
    // The thread of each audioMasterIOChanged and audioMasterUpdateDisplay, and whether it came inside a
    // dispatcher call of that thread.
    std::vector<std::string> ioChangedThreads;
    std::vector<std::string> updateDisplayThreads;
};
HostState gHost;
std::mutex gHostMutex;
// The host's dispatcher call this thread is in, if any.
thread_local bool tInsideCall = false;

int callsOf(VstInt32 opcode)
{
    std::lock_guard<std::mutex> lock(gHostMutex);
    return gHost.calls[opcode];
}

HostState hostSnapshot()
{
    std::lock_guard<std::mutex> lock(gHostMutex);
    return gHost;
}

VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    std::lock_guard<std::mutex> lock(gHostMutex);
    ++gHost.calls[opcode];
    gHost.effectsSeen.push_back(effect);
    switch (opcode) {
    case audioMasterVersion:
        return gHost.versionAnswer;
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), "Fake VST2 Host");
        return 1;
    case audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), "y-zo tests");
        return 1;
    case audioMasterGetTime:
        return reinterpret_cast<VstIntPtr>(&gHost.time);
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelRealtime;
    case audioMasterIOChanged:
    case audioMasterUpdateDisplay: {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        const std::string where = std::string(name) + (tInsideCall ? "" : " outside a call");
        (opcode == audioMasterIOChanged ? gHost.ioChangedThreads : gHost.updateDisplayThreads).push_back(where);
        return 1;
    }
    case audioMasterCanDo:
        return -1;
    default:
        return 0;
    }
}

class VST2Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        gHost = HostState();
        gHost.time.sampleRate = 48000.0;
        gHost.time.tempo = 97.0;
        gHost.time.timeSigNumerator = 3;
        gHost.time.timeSigDenominator = 4;
        gHost.time.flags = kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid;

        handle = dlopen(KT_VST2_MODULE, kt_test::moduleLoadFlags());
        ASSERT_NE(handle, nullptr) << dlerror();
        entry = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override
    {
        if (handle) {
            EXPECT_EQ(dlclose(handle), 0);
        }
    }
    AEffect* open()
    {
        AEffect* effect = entry(hostCallback);
        if (!effect)
            return nullptr;
        EXPECT_EQ(effect->magic, kEffectMagic);
        effect->user = this; // hosts keep their own pointer here
        call(effect, effOpen);
        return effect;
    }
    static VstIntPtr call(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                          void* ptr = nullptr, float opt = 0.0f)
    {
        const bool outer = !tInsideCall;
        tInsideCall = true;
        const VstIntPtr answer = effect->dispatcher(effect, opcode, index, value, ptr, opt);
        tInsideCall = !outer;
        return answer;
    }
    // A MIDI program change, as a host's audio thread sends it before a block.
    static void sendProgramChange(AEffect* effect, int program)
    {
        VstMidiEvent change {};
        change.type = kVstMidiType;
        change.byteSize = sizeof change;
        change.midiData[0] = char(0xC0);
        change.midiData[1] = char(program);
        VstEvents events {};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&change);
        call(effect, effProcessEvents, 0, 0, &events);
    }
    // The host's save of the bank (its project's state) or of the program, and its restore.
    static std::string chunk(AEffect* effect, bool program = false)
    {
        void* data = nullptr;
        const VstIntPtr size = call(effect, effGetChunk, program ? 1 : 0, 0, &data);
        return data && size > 0 ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
    }
    static bool restore(AEffect* effect, const std::string& bytes, bool program = false)
    {
        std::vector<char> hostCopy(bytes.begin(), bytes.end());
        return call(effect, effSetChunk, program ? 1 : 0, VstIntPtr(hostCopy.size()), hostCopy.data()) == 1;
    }
    static std::string text(AEffect* effect, VstInt32 opcode, VstInt32 index = 0)
    {
        char buffer[128];
        std::memset(buffer, 0, sizeof buffer);
        call(effect, opcode, index, 0, buffer);
        return buffer;
    }

    // The engine keeps preferences under the user's folders: a fresh home, which outlives the module.
    kt_test::TestHome home;
    void* handle = nullptr;
    VstPluginMainProc entry = nullptr;
};

} // namespace

TEST_F(VST2Host, ModuleSitsWhereVST2HostsLookWithEveryEntryName)
{
    EXPECT_EQ(fs::path(KT_VST2_MODULE).extension(), ".so");
    for (const char* name : { "VSTPluginMain", "main", "VSTPluginMain16742" }) {
        auto* alias = reinterpret_cast<VstPluginMainProc>(dlsym(handle, name));
        ASSERT_NE(alias, nullptr) << name;
        AEffect* effect = alias(hostCallback);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->uniqueID, 2035708526) << name;
        EXPECT_EQ(call(effect, effClose), 1);
    }
    // The version query comes before the record exists.
    const HostState seen = hostSnapshot();
    ASSERT_FALSE(seen.effectsSeen.empty());
    EXPECT_EQ(seen.effectsSeen.front(), nullptr);
    EXPECT_NE(dlsym(handle, "_ZN11KT_VST_base21processReplacing16742EPPfS1_i"), nullptr);
}

TEST_F(VST2Host, HostsBeforeVST2AreRefused)
{
    gHost.versionAnswer = 0;
    EXPECT_EQ(entry(hostCallback), nullptr);
}

TEST_F(VST2Host, ScanAnswersMatchTheProduct)
{
    // A scanner may read the plug-in's standard output: the module writes nothing there.
    testing::internal::CaptureStdout();
    // Scanners read the version from the effect record or ask for it: the project's version either way, a byte a
    // part.
    constexpr VstInt32 kVersion
        = (BRINDLESKY_VERSION_MAJOR << 16) | (BRINDLESKY_VERSION_MINOR << 8) | BRINDLESKY_VERSION_PATCH;
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(call(effect, effGetVendorVersion), kVersion);
    EXPECT_EQ(effect->version, kVersion);
    EXPECT_EQ(effect->uniqueID, 2035708526);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_GT(effect->numParams, 0);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    EXPECT_FALSE(effect->flags & effFlagsIsSynth);
    EXPECT_FALSE(effect->flags & effFlagsNoSoundInStop);
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    EXPECT_GE(effect->initialDelay, 0);
    EXPECT_EQ(call(effect, effGetVstVersion), 2400);
    EXPECT_EQ(call(effect, effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(text(effect, effGetEffectName), "Brindlesky");
    EXPECT_EQ(text(effect, effGetVendorString), "y-zo");
    EXPECT_EQ(text(effect, effGetProductString), "Brindlesky " BRINDLESKY_VERSION_TEXT);
    for (const char* yes : { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "2in2out",
                             "plugAsChannelInsert", "plugAsSend" })
        EXPECT_EQ(call(effect, effCanDo, 0, 0, const_cast<char*>(yes)), 1) << yes;
    EXPECT_EQ(call(effect, effCanDo, 0, 0, const_cast<char*>("offline")), 0);
    VstPinProperties pin {};
    EXPECT_EQ(call(effect, effGetInputProperties, 0, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Brindlesky-In0");
    EXPECT_EQ(call(effect, effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Brindlesky-Out2");
    EXPECT_EQ(call(effect, effGetOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(callsOf(audioMasterGetProductString), 1);
    EXPECT_EQ(call(effect, effClose), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(VST2Host, OneInstanceLivesThroughASession)
{
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    call(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    call(effect, effSetBlockSize, 0, 256);
    call(effect, effMainsChanged, 0, 1);
    EXPECT_EQ(call(effect, effStartProcess), 1);

    // Parameters: names, texts and values within what the host gave.
    for (VstInt32 i = 0; i < effect->numParams; ++i) {
        char name[24 + 8];
        std::memset(name, '#', sizeof name);
        call(effect, effGetParamName, i, 0, name);
        EXPECT_EQ(name[24], '#') << i;
        EXPECT_NE(std::memchr(name, 0, 24), nullptr) << i;
        char display[24 + 8];
        std::memset(display, '#', sizeof display);
        call(effect, effGetParamDisplay, i, 0, display);
        EXPECT_EQ(display[24], '#') << i;
        const float value = effect->getParameter(effect, i);
        EXPECT_GE(value, 0.0f) << i;
        EXPECT_LE(value, 1.0f) << i;
    }
    effect->setParameter(effect, 0, 1.0f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 1.0f);
    effect->setParameter(effect, 0, 0.0f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.0f);

    // Programs: one, named by the host.
    EXPECT_EQ(call(effect, effGetProgram), 0);
    EXPECT_EQ(text(effect, effGetProgramName), "initialize");
    char name[] = "A program name of thirty chars";
    call(effect, effSetProgramName, 0, 0, name);
    EXPECT_EQ(text(effect, effGetProgramName), "A program name of th...");
    EXPECT_EQ(text(effect, effGetProgramNameIndexed, 0), "A program name of th...");

    // Audio with transport and MIDI: a note and a pitch bend in the first block.
    std::vector<float> inL(256), inR(256), outL(256, 99.0f), outR(256, 99.0f);
    for (size_t i = 0; i < inL.size(); ++i)
        inL[i] = inR[i] = 0.25f * std::sin(0.03f * float(i));
    float* ins[2] = { inL.data(), inR.data() };
    float* outs[2] = { outL.data(), outR.data() };
    VstMidiEvent note {}, bend {};
    note.type = bend.type = kVstMidiType;
    note.byteSize = bend.byteSize = sizeof(VstMidiEvent);
    note.midiData[0] = char(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    bend.midiData[0] = char(0xE0);
    bend.midiData[2] = 0x40;
    bend.deltaFrames = 17;
    VstEvents events {};
    events.numEvents = 2;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    events.events[1] = reinterpret_cast<VstEvent*>(&bend);
    for (int block = 0; block < 16; ++block) {
        if (block == 0) {
            EXPECT_EQ(call(effect, effProcessEvents, 0, 0, &events), 1);
        }
        gHost.time.ppqPos = block * 256.0 * 97.0 / 60.0 / 48000.0;
        effect->processReplacing(effect, ins, outs, 256);
    }
    for (size_t i = 0; i < outL.size(); ++i) {
        ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << i;
        ASSERT_LT(std::fabs(outL[i]), 10.0f) << i;
    }
    EXPECT_GE(callsOf(audioMasterGetTime), 16);
    EXPECT_GE(callsOf(audioMasterGetCurrentProcessLevel), 1);

    // Chunks: the host saves the bank (project) and one program, then restores them.
    effect->setParameter(effect, 0, 1.0f);
    void* data = nullptr;
    const VstIntPtr bankSize = call(effect, effGetChunk, 0, 0, &data);
    ASSERT_GT(bankSize, 8);
    ASSERT_NE(data, nullptr);
    const std::string bank(static_cast<const char*>(data), size_t(bankSize));
    EXPECT_EQ(bank.rfind("#pgm=A program name of th...\n", 0), 0u);
    const VstIntPtr programSize = call(effect, effGetChunk, 1, 0, &data);
    ASSERT_GT(programSize, 8);
    const std::string program(static_cast<const char*>(data), size_t(programSize));
    EXPECT_NE(program.rfind("#pgm=", 0), 0u);

    effect->setParameter(effect, 0, 0.0f);
    char other[] = "other";
    call(effect, effSetProgramName, 0, 0, other);
    std::vector<char> hostCopy(bank.begin(), bank.end());
    EXPECT_EQ(call(effect, effSetChunk, 0, VstIntPtr(hostCopy.size()), hostCopy.data()), 1);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 1.0f);
    EXPECT_EQ(text(effect, effGetProgramName), "A program name of th...");
    effect->setParameter(effect, 0, 0.0f);
    hostCopy.assign(program.begin(), program.end());
    EXPECT_EQ(call(effect, effSetChunk, 1, VstIntPtr(hostCopy.size()), hostCopy.data()), 1);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 1.0f);
    // Too short to hold a state: refused and ignored.
    EXPECT_EQ(call(effect, effSetChunk, 0, 8, hostCopy.data()), 0);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 1.0f);

    EXPECT_EQ(call(effect, effStopProcess), 1);
    call(effect, effMainsChanged, 0, 0);
    EXPECT_EQ(call(effect, effClose), 1);
}

TEST_F(VST2Host, ADamagedChunkIsRefusedAndTheStateStaysAsItWas)
{
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    for (int i = 0; i < effect->numParams; ++i)
        effect->setParameter(effect, i, 0.37f);
    const std::string saved = chunk(effect);
    for (int i = 0; i < effect->numParams; ++i)
        effect->setParameter(effect, i, 0.81f);
    const std::string current = chunk(effect);
    ASSERT_NE(saved, current);
    const auto damaged = kt_test::damagedStates(saved);
    ASSERT_EQ(damaged.size(), 4u);
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(restore(effect, bytes));
        EXPECT_EQ(chunk(effect), current) << "nothing changed";
    }
    EXPECT_TRUE(restore(effect, saved));
    EXPECT_EQ(chunk(effect), saved);
    EXPECT_EQ(call(effect, effClose), 1);
}

// Two binary sections in a bank chunk, as a damaged project or two states joined hold them: the last that decodes
// gives the data blocks, and a later one that fails neither frees nor overwrites what an earlier one gave.
TEST_F(VST2Host, ABankChunkWithTwoBinarySectionsHoldsTheDataOfTheLastThatDecodes)
{
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    kt_test::expectTheWinningSectionLoads(
        chunk(effect), [&](const std::string& bytes) { return restore(effect, bytes); }, [&] { return chunk(effect); });
    EXPECT_EQ(call(effect, effClose), 1);
}

// A refused bank chunk puts back all it read, the preset's texts and program with the values; also one refused
// for want of memory.
TEST_F(VST2Host, ARefusedBankChunkLeavesThePresetsTextsAsTheyWere)
{
    const auto loadAndSave = [&] {
        AEffect* effect = open();
        return std::pair<kt_test::StateLoad, kt_test::StateSave>(
            [effect](const std::string& bytes) { return restore(effect, bytes); }, [effect] { return chunk(effect); });
    };
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    const std::string state = chunk(effect);
    kt_test::expectRefusedStatesChangeNothing(
        state, [&](const std::string& bytes) { return restore(effect, bytes); }, [&] { return chunk(effect); });
    EXPECT_EQ(call(effect, effClose), 1); // the child opens its own, the module's thread ended
    kt_test::expectAStateBeyondTheMemoryLeftChangesNothing(state, loadAndSave);
}

// Texts a preset (a program chunk) brings, longer than an older meta block keeps: whole in the host's bank chunk,
// and whole again in the bank chunk of a fresh instance the host restores from it.
TEST_F(VST2Host, APresetsLongTextsLastThroughTheBankChunk)
{
    for (const auto& [what, texts] : kt_test::longMetaTexts()) {
        SCOPED_TRACE(what);
        AEffect* loader = open();
        AEffect* restored = open();
        ASSERT_TRUE(loader && restored);
        const std::string state = kt_test::withMetaBlock(chunk(loader), kt_test::metaLines(texts));
        EXPECT_TRUE(restore(loader, state.substr(state.find('\n') + 1), true));
        const std::string bank = chunk(loader);
        kt_test::expectMetaTexts(bank, texts);
        EXPECT_TRUE(restore(restored, bank));
        kt_test::expectMetaTexts(chunk(restored), texts);
        EXPECT_EQ(call(loader, effClose), 1);
        EXPECT_EQ(call(restored, effClose), 1);
    }
}

TEST_F(VST2Host, TwoInstancesAreIndependent)
{
    AEffect* first = open();
    AEffect* second = open();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    char a[] = "first";
    char b[] = "second";
    call(first, effSetProgramName, 0, 0, a);
    call(second, effSetProgramName, 0, 0, b);
    EXPECT_EQ(text(first, effGetProgramName), "first");
    EXPECT_EQ(text(second, effGetProgramName), "second");
    first->setParameter(first, 0, 1.0f);
    second->setParameter(second, 0, 0.0f);
    EXPECT_FLOAT_EQ(first->getParameter(first, 0), 1.0f);
    EXPECT_FLOAT_EQ(second->getParameter(second, 0), 0.0f);
    EXPECT_EQ(call(first, effClose), 1);
    EXPECT_EQ(call(second, effClose), 1);
}

// ---------------------------------------------------------------- the engine's timer work without an editor

// With no editor open the engine's timer runs on the module's private thread, where it notices a new latency:
// the host hears audioMasterIOChanged inside its next call on its main thread (an idle call here), never from
// the private thread.
TEST_F(VST2Host, ALatencyChangeWithNoEditorReachesTheHostInsideItsNextCall)
{
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(kt_test::eventually([] { return kt_test::threadsNamed(kt_test::kMessageThreadName) == 1; }));
    const int quality = kt_test::qualityEngineIndex(handle, effect);
    ASSERT_GE(quality, 0);
    char mainThread[16] = {};
    pthread_getname_np(pthread_self(), mainThread, sizeof mainThread);
    effect->setParameter(effect, 10000 + quality, 1.0f);
    ASSERT_TRUE(kt_test::eventually([&] {
        call(effect, effIdle);
        return callsOf(audioMasterIOChanged) > 0;
    })) << "the latency change reaches a host that pumps no loop and opens no editor";
    for (int i = 0; i < 5; ++i)
        call(effect, effIdle);
    EXPECT_EQ(hostSnapshot().ioChangedThreads, std::vector<std::string> { mainThread });
    EXPECT_GT(effect->initialDelay, 0) << "the new latency is in the record before the host is told";
    EXPECT_EQ(call(effect, effClose), 1);
    EXPECT_EQ(kt_test::threadsNamed(kt_test::kMessageThreadName), 0) << "joined when the last instance closes";
    EXPECT_EQ(dlclose(handle), 0);
    handle = nullptr;
    EXPECT_EQ(kt_test::threadsNamed(kt_test::kMessageThreadName), 0);
}

// A MIDI program change the plug-in takes is the user's choice of sound: VST 2 hosts take
// audioMasterUpdateDisplay as a changed project and handle it on their GUI side. With no editor open it comes
// once per program change, inside the host's next call on its main thread (an idle call here), never from
// processEvents on the host's audio thread nor from the module's own thread, whose timer keeps running.
TEST_F(VST2Host, AProgramChangeTakenMarksTheProjectOnceInsideTheHostsNextCall)
{
    {
        AEffect* source = open();
        ASSERT_NE(source, nullptr);
        for (VstInt32 i = 0; i < 4; ++i)
            source->setParameter(source, i, 0.3f);
        void* chunk = nullptr;
        const VstIntPtr size = call(source, effGetChunk, 1, 0, &chunk);
        ASSERT_GT(size, 0);
        const std::string preset(static_cast<const char*>(chunk), size_t(size));
        kt_test::installMidiPrograms(home.localData, preset);
        EXPECT_EQ(call(source, effClose), 1); // the programs are listed as the next first instance opens
    }
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    call(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    call(effect, effSetBlockSize, 0, 256);
    call(effect, effMainsChanged, 0, 1);
    const auto changeProgram = [&](std::vector<int> programs) {
        std::thread audio([&] {
            pthread_setname_np(pthread_self(), "host audio");
            for (const int program : programs) {
                sendProgramChange(effect, program);
                std::vector<float> left(256), right(256);
                float* channels[] = { left.data(), right.data() };
                for (int block = 0; block < 4; ++block)
                    effect->processReplacing(effect, channels, channels, 256);
            }
        });
        audio.join();
    };
    // The host's main thread idles the plug-in until it hears of the change, and a few times more.
    const auto idleUntilMarked = [&](int marks) {
        EXPECT_TRUE(kt_test::eventually([&] {
            call(effect, effIdle);
            return callsOf(audioMasterUpdateDisplay) >= marks;
        }));
        for (int i = 0; i < 5; ++i)
            call(effect, effIdle);
    };
    char mainThread[16] = {};
    pthread_getname_np(pthread_self(), mainThread, sizeof mainThread);

    changeProgram({ 9, 0 }); // one the folder does not hold, then its first program
    EXPECT_NE(text(effect, effGetProgramName).find("Warm"), std::string::npos) << "the program was taken";
    idleUntilMarked(1);
    EXPECT_EQ(hostSnapshot().updateDisplayThreads, std::vector<std::string> { mainThread });
    changeProgram({ 1 });
    EXPECT_NE(text(effect, effGetProgramName).find("Wide"), std::string::npos);
    idleUntilMarked(2);
    call(effect, effMainsChanged, 0, 0);
    EXPECT_EQ(call(effect, effClose), 1);
    EXPECT_EQ(hostSnapshot().updateDisplayThreads, (std::vector<std::string> { mainThread, mainThread }));
}

// The host saves its project on the main thread while its audio thread changes MIDI programs block after block.
// A bank chunk's program line and the state after it come from one view: each chunk is the whole chunk of one
// program, its name line that program's. A name the host gives the program holds until the next program change.
TEST_F(VST2Host, ChunksTakenBesideProgramChangesOnTheAudioThreadNameTheProgramTheyHold)
{
    {
        AEffect* source = open();
        ASSERT_NE(source, nullptr);
        void* chunk = nullptr;
        const VstIntPtr size = call(source, effGetChunk, 1, 0, &chunk);
        ASSERT_GT(size, 0);
        kt_test::installMidiPrograms(home.localData, std::string(static_cast<const char*>(chunk), size_t(size)));
        EXPECT_EQ(call(source, effClose), 1);
    }
    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    call(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    call(effect, effSetBlockSize, 0, 64);
    call(effect, effMainsChanged, 0, 1);
    std::vector<float> left(64), right(64);
    float* channels[] = { left.data(), right.data() };
    const auto changeProgram = [&](int program) {
        sendProgramChange(effect, program);
        effect->processReplacing(effect, channels, channels, 64);
    };
    // What a bank chunk of each program holds while nothing runs.
    std::string saved[2];
    for (const int program : { 0, 1 }) {
        changeProgram(program);
        saved[program] = chunk(effect);
    }
    ASSERT_EQ(saved[0].rfind("#pgm=0:0 Warm\n", 0), 0u) << saved[0].substr(0, 40);
    ASSERT_EQ(saved[1].rfind("#pgm=0:1 Wide\n", 0), 0u) << saved[1].substr(0, 40);

    constexpr int kSaves = 300;
    std::atomic<bool> stop { false };
    std::thread audio([&] {
        pthread_setname_np(pthread_self(), "host audio");
        for (int program = 0; !stop.load(); program ^= 1)
            changeProgram(program);
    });
    int mixed = 0;
    for (int i = 0; i < kSaves; ++i) {
        const std::string bytes = chunk(effect);
        if (bytes != saved[0] && bytes != saved[1] && mixed++ == 0)
            ADD_FAILURE() << "a chunk of no one program: " << bytes.substr(0, 40);
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(mixed, 0);

    // The host's name for the program is saved, and shown, until a program change renames it.
    changeProgram(1);
    char name[] = "Mine";
    call(effect, effSetProgramName, 0, 0, name);
    EXPECT_EQ(chunk(effect).rfind("#pgm=Mine\n", 0), 0u);
    EXPECT_EQ(text(effect, effGetProgramName), "Mine");
    changeProgram(0);
    EXPECT_EQ(chunk(effect), saved[0]);
    EXPECT_EQ(text(effect, effGetProgramName), "0:0 Warm");
    call(effect, effMainsChanged, 0, 0);
    EXPECT_EQ(call(effect, effClose), 1);
}

TEST_F(VST2Host, InstancesOpenedAndClosedOnTwoThreadsLeaveNoThreadBehind)
{
    std::atomic<int> opened { 0 };
    auto churn = [&] {
        for (int round = 0; round < 8; ++round) {
            AEffect* effect = entry(hostCallback);
            if (!effect)
                continue;
            ++opened;
            call(effect, effOpen);
            call(effect, effMainsChanged, 0, 1);
            call(effect, effMainsChanged, 0, 0);
            call(effect, effClose);
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    EXPECT_EQ(opened, 16);
    EXPECT_EQ(kt_test::threadsNamed(kt_test::kMessageThreadName), 0);
}

// ---------------------------------------------------------------- a host working from two threads at once

// The audio thread processes a fixed count of blocks, automating a parameter in each, while the host's main
// thread sets parameters as its own controls do, restores banks and programs, saves the bank and reads values
// round after round until the audio thread is through (the engine's timer runs on the module's private thread
// meanwhile); then the main thread restores the final bank while the audio still runs. The effect afterwards
// saves exactly that bank and sounds as a fresh effect given it.
// A fixture of its own: the ThreadSanitizer run takes these sessions by name, apart from the other VST 2 tests.
class VST2HostThreads : public VST2Host { };

TEST_F(VST2HostThreads, MainThreadWorkDuringPlaybackEndsInTheFinalSettingsAndTheirSound)
{
    constexpr VstInt32 kFrames = 256;
    const auto start = [](AEffect* effect) {
        call(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        call(effect, effSetBlockSize, 0, kFrames);
        call(effect, effMainsChanged, 0, 1);
        call(effect, effStartProcess);
    };

    AEffect* effect = open();
    ASSERT_NE(effect, nullptr);
    std::vector<VstInt32> movable, switches, atMinimum;
    for (VstInt32 i = 0; i < effect->numParams; ++i) {
        const std::string name = text(effect, effGetParamName, i);
        (kt_test::settingsHoldAtMinimum(name) ? atMinimum : kt_test::settingsMayMove(name) ? movable : switches)
            .push_back(i);
    }
    ASSERT_GT(movable.size(), 8u);
    // Three banks to move between (the last is the final one) and a program of the middle one.
    std::vector<std::string> banks { chunk(effect) };
    for (float value : { 0.37f, 0.81f }) {
        for (VstInt32 i : movable)
            effect->setParameter(effect, i, value);
        for (VstInt32 i : atMinimum)
            effect->setParameter(effect, i, 0.0f);
        banks.push_back(chunk(effect));
    }
    ASSERT_NE(banks[1], banks[0]);
    ASSERT_NE(banks[2], banks[1]);
    ASSERT_TRUE(restore(effect, banks[1], false));
    void* data = nullptr;
    const VstIntPtr programSize = call(effect, effGetChunk, 1, 0, &data);
    ASSERT_GT(programSize, 8);
    const std::string program(static_cast<const char*>(data), size_t(programSize));
    const std::string& finalBank = banks.back();
    ASSERT_TRUE(restore(effect, banks[0], false));
    start(effect);

    std::atomic<bool> automationDone { false };
    std::atomic<bool> finalRestored { false };
    std::atomic<int> badBlocks { 0 };
    std::thread audio([&] {
        std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
        float* ins[2] = { inL.data(), inR.data() };
        float* outs[2] = { outL.data(), outR.data() };
        const auto one = [&](int index) {
            kt_test::fillSessionInput(inL.data(), inR.data(), kFrames, index);
            effect->processReplacing(effect, ins, outs, kFrames);
            const auto finite = [](float s) { return std::isfinite(s); };
            if (!std::all_of(outL.begin(), outL.end(), finite) || !std::all_of(outR.begin(), outR.end(), finite))
                ++badBlocks;
        };
        int index = 0;
        for (; index < kt_test::kThreadedBlocks; ++index) {
            // Automation arrives on the audio thread, between blocks.
            effect->setParameter(effect, VstInt32(size_t(index) * 7 % size_t(effect->numParams)),
                float(index % 11) / 10.0f);
            one(index);
        }
        automationDone = true;
        while (!finalRestored.load())
            one(index++);
        for (int settle = 0; settle < kt_test::kSettleBlocks; ++settle)
            one(index++);
    });

    // A bank cut short (no terminator): refused whole, its values and lock marks put back beside the blocks.
    const std::string damaged = banks[1].substr(0, banks[1].size() / 2);
    int round = 0;
    int refused = 0;
    int damagedTaken = 0;
    int damagedTried = 0;
    while (!automationDone.load()) {
        const int step = round++;
        switch (step % 6) {
        case 0:
            refused += !restore(effect, banks[size_t(step / 6) % banks.size()], false);
            break;
        case 1:
            refused += !restore(effect, program, true);
            break;
        case 2:
            refused += chunk(effect).rfind("#pgm=", 0) != 0;
            break;
        case 3:
            // The host's own controls: a few sets, each shown back as the host reads it.
            for (int k = 0; k < 4; ++k) {
                const VstInt32 index = movable[size_t(step + k) % movable.size()];
                effect->setParameter(effect, index, float((step + k) % 13) / 12.0f);
                text(effect, effGetParamDisplay, index);
            }
            break;
        case 4:
            damagedTaken += restore(effect, damaged, false);
            ++damagedTried;
            break;
        default:
            for (VstInt32 i = 0; i < effect->numParams; ++i)
                effect->getParameter(effect, i);
            break;
        }
    }
    // The final settings: the last bank, and the switches banks keep as they are (where automation may have
    // left them on) off again.
    refused += !restore(effect, finalBank, false);
    for (VstInt32 i : switches)
        effect->setParameter(effect, i, 0.0f);
    finalRestored = true;
    audio.join();

    EXPECT_EQ(badBlocks.load(), 0) << "every block's output finite";
    EXPECT_EQ(refused, 0) << "every restore taken, every save whole";
    EXPECT_EQ(damagedTaken, 0) << "a bank cut short is refused";
    EXPECT_GT(damagedTried, 0);
    EXPECT_GT(round, 6) << "the main thread had a few rounds of work beside the audio";
    EXPECT_EQ(chunk(effect), finalBank) << "the effect keeps exactly the bank restored last";

    // The sound from here on: the same as an effect that only ever had the final bank.
    AEffect* reference = open();
    ASSERT_NE(reference, nullptr);
    ASSERT_TRUE(restore(reference, finalBank, false));
    start(reference);
    call(effect, effMainsChanged, 0, 0);
    call(effect, effMainsChanged, 0, 1); // resuming clears what the session left in the delay
    double largest = 0.0;
    double wet = 0.0;
    std::vector<float> inL(kFrames), inR(kFrames), aL(kFrames), aR(kFrames), bL(kFrames), bR(kFrames);
    float* ins[2] = { inL.data(), inR.data() };
    float* outsA[2] = { aL.data(), aR.data() };
    float* outsB[2] = { bL.data(), bR.data() };
    for (int index = 0; index < kt_test::kComparedBlocks; ++index) {
        kt_test::fillSessionInput(inL.data(), inR.data(), kFrames, index);
        effect->processReplacing(effect, ins, outsA, kFrames);
        reference->processReplacing(reference, ins, outsB, kFrames);
        for (size_t i = 0; i < size_t(kFrames); ++i) {
            largest = std::max({ largest, double(std::fabs(aL[i] - bL[i])), double(std::fabs(aR[i] - bR[i])) });
            wet = std::max(wet, double(std::fabs(bL[i] - inL[i])));
        }
    }
    EXPECT_GT(wet, 1e-3) << "the final bank is audible, not a bypass";
    EXPECT_LE(largest, 1e-6) << "the sound after the threaded session is that of the final bank";
    for (AEffect* e : { effect, reference }) {
        call(e, effStopProcess);
        call(e, effMainsChanged, 0, 0);
        EXPECT_EQ(call(e, effClose), 1);
    }
}
