// The class layer seen from a host: every call goes through the AEffect
// record's function pointers, and every call back is recorded.
#include "AEffEditor.h"
#include "AudioEffectX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One callback from the effect to the host, with its arguments as they arrived.
struct HostCall {
    AEffect* effect;
    VstInt32 opcode, index;
    VstIntPtr value;
    void* ptr;
    float opt;
};
// The host callback is a plain function without a context argument, so its log has to be global.
// SetUp empties it before each test.
std::vector<HostCall> gHostCalls;
VstTimeInfo gTime {};

// Logs every call before answering, so opcodes that fall through to the default 0 can still be
// checked.
VstIntPtr recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    gHostCalls.push_back({ effect, opcode, index, value, ptr, opt });
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetTime:
        // The address travels as an integer, so the caller gets a pointer to gTime itself and sees
        // later changes to it.
        return reinterpret_cast<VstIntPtr>(&gTime);
    case audioMasterGetProductString:
        // Writes nine bytes including the terminator, so the caller's buffer must hold at least
        // that many.
        std::strcpy(static_cast<char*>(ptr), "FakeHost");
        return 1;
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelOffline;
    case audioMasterCanDo:
        // Answers 1 for the one supported string and -1 for others.
        return std::string(static_cast<char*>(ptr)) == "sizeWindow" ? 1 : -1;
    default:
        return 0;
    }
}

// Lives outside Probe, so a deletion can still be seen once the object is gone.
int gDestroyed = 0;
std::vector<std::string> gLastSeen; // what the last deleted effect had seen

struct KeyEditor : AEffEditor {
    using AEffEditor::AEffEditor;
    // The order is top, left, bottom, right, so this is 1040 wide and 410 high.
    ERect rect { 0, 0, 410, 1040 };
    VstKeyCode lastKey {};
    // Lends out the editor's own member, so the pointer is valid only as long as the editor.
    bool getRect(ERect** r) override
    {
        *r = &rect;
        return true;
    }
    bool open(void* parent) override
    {
        // This class keeps no open state of its own, so isOpen() relies on the base call.
        AEffEditor::open(parent);
        return true;
    }
    bool onKeyDown(VstKeyCode& key) override
    {
        lastKey = key;
        return true;
    }
};

// Records what reached each operation; throws where asked to.
struct Probe : AudioEffectX {
    explicit Probe(audioMasterCallback host) : AudioEffectX(host, 1, 3) {}
    ~Probe() override
    {
        // The log is copied out because the member dies with the object. The counter also tells
        // TearDown that there is nothing left to close.
        ++gDestroyed;
        gLastSeen = seen;
    }
    std::vector<std::string> seen;
    bool throwInProcess = false;
    // Both arrangements are owned by the probe: matchArrangement fills them and close() gives them
    // back.
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;

    void open() override { seen.push_back("open"); }
    void close() override
    {
        seen.push_back("close");
        deallocateArrangement(&in);
        deallocateArrangement(&out);
    }
    void suspend() override { seen.push_back("suspend"); }
    void resume() override { seen.push_back("resume"); }
    // Fills only the first channel and ignores the inputs, so tests may pass the same buffers for
    // both.
    void processReplacing(float**, float** outputs, VstInt32 frames) override
    {
        if (throwInProcess)
            throw std::runtime_error("render fault");
        for (VstInt32 i = 0; i < frames; ++i)
            outputs[0][i] = 1.0f;
    }
    // Only logs the call and stores no value, so getParameter is unaffected by it.
    void setParameter(VstInt32 index, float value) override { seen.push_back("set " + std::to_string(index) + " " + std::to_string(value)); }
    float getParameter(VstInt32 index) override
    {
        // A negative index gives the tests a way to raise an exception from a getter. Other
        // indices give a quarter per step, such as 0.5 for index 2.
        if (index < 0)
            throw std::out_of_range("index");
        return 0.25f * float(index);
    }
    VstInt32 getChunk(void** data, bool isPreset) override
    {
        // Static, because the host reads the block after this call has returned.
        static char block[] = "state";
        *data = block;
        // Six is "state" with its terminator. The different size for a preset shows which kind was
        // asked for.
        return isPreset ? 3 : 6;
    }
    VstInt32 setChunk(void*, VstInt32 size, bool isPreset) override
    {
        seen.push_back("setChunk " + std::to_string(size) + (isPreset ? " preset" : " bank"));
        return 1;
    }
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override
    {
        // Both numbers go into the text, so swapped arguments would be visible in the result.
        vst2CopyText(text, ("c" + std::to_string(category) + "i" + std::to_string(index)).c_str(), kVstMaxProgNameLen);
        return true;
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override
    {
        // If the input arrangement can't be matched, the output is left as it was.
        return matchArrangement(&in, input) && matchArrangement(&out, output);
    }
    // Hands out the owned records without copying, so the pointers must not be used after close().
    bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) override
    {
        *input = in;
        *output = out;
        return true;
    }
    VstInt32 canDo(char* text) override { return std::string(text) == "receiveVstEvents" ? 1 : -1; }
    VstInt32 processEvents(VstEvents* events) override
    {
        // Reads the list without a null check, so a null pointer has to be stopped before it gets
        // here.
        seen.push_back("events " + std::to_string(events->numEvents));
        return 1;
    }
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
    {
        // Throws for this single combination of opcode and index; other calls take the normal
        // route through the base class.
        if (opcode == effGetVendorVersion && index == 99)
            throw std::logic_error("dispatch fault");
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }
};

// Gives each test a fresh effect and talks to it as a host would, through the record's function
// pointers.
class HostedEffect : public ::testing::Test {
protected:
    void SetUp() override
    {
        gHostCalls.clear();
        gDestroyed = 0;
        // Held by a plain pointer because effClose deletes the object, and a second owner would
        // delete it again.
        probe = new Probe(recordingHost);
        effect = probe->getAeffect();
    }
    void TearDown() override
    {
        // Closes only when the test has not done so itself, as the record is gone after the first
        // close.
        if (!gDestroyed)
            dispatch(effClose);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    Probe* probe = nullptr;
    AEffect* effect = nullptr;
};

} // namespace

TEST_F(HostedEffect, RecordCarriesMagicCountsAndTheFlagsSet)
{
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->object, probe);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 3);
    // No flag is set by construction, so the ones checked below come from the setters.
    EXPECT_EQ(effect->flags, 0);
    EXPECT_FLOAT_EQ(effect->ioRatio, 1.0f);

    probe->setUniqueID(vst2FourCC('y', 'V', 'r', 'n'));
    probe->setNumInputs(2);
    probe->setNumOutputs(2);
    probe->setNumParams(7);
    probe->setInitialDelay(16);
    probe->canProcessReplacing(true);
    probe->programsAreChunks(true);
    probe->isSynth(false);
    probe->noTail(false);
    // The four characters are packed with the first in the highest byte: 0x79, 0x56, 0x72 and 0x6E
    // give 0x7956726E, which is 2035708526.
    EXPECT_EQ(effect->uniqueID, 2035708526);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numParams, 7);
    EXPECT_EQ(effect->initialDelay, 16);
    // An exact comparison, so clearing the synth and tail flags must neither set another bit nor
    // remove these two.
    EXPECT_EQ(effect->flags, effFlagsCanReplacing | effFlagsProgramChunks);
    probe->noTail(true);
    probe->isSynth(true);
    EXPECT_EQ(effect->flags & (effFlagsNoSoundInStop | effFlagsIsSynth), effFlagsNoSoundInStop | effFlagsIsSynth);
    // The reported category follows the synth flag set just above.
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategSynth);

    // The editor flag follows the pointer: setting an editor raises it, and setting null clears
    // it.
    probe->setEditor(new KeyEditor(probe));
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    probe->setEditor(nullptr);
    EXPECT_FALSE(effect->flags & effFlagsHasEditor);
}

TEST_F(HostedEffect, OpcodesReachTheirOperationsWithTheirArgumentRoles)
{
    dispatch(effOpen);
    // The value selects the operation: 1 resumes and 0 suspends.
    dispatch(effMainsChanged, 0, 1);
    dispatch(effMainsChanged, 0, 0);
    // The sample rate travels in the float argument, the block size in the integer value.
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effSetBlockSize, 0, 512);
    EXPECT_FLOAT_EQ(probe->getSampleRate(), 48000.0f);
    EXPECT_EQ(probe->getBlockSize(), 512);

    void* data = nullptr;
    // Index 0 asks for the bank and 1 for a preset. The return value is the block's size in bytes,
    // and its address is stored through the pointer argument.
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, &data), 6);
    EXPECT_STREQ(static_cast<char*>(data), "state");
    EXPECT_EQ(dispatch(effGetChunk, 1, 0, &data), 3);
    // The size is passed as the value. Probe never reads the data, so 40 and 41 may exceed the
    // real block and simply identify each call in the log.
    EXPECT_EQ(dispatch(effSetChunk, 1, 40, data), 1);
    EXPECT_EQ(dispatch(effSetChunk, 0, 41, data), 1);

    char name[kVstMaxProgNameLen] = {};
    // The program index is the index argument and the category is the value, hence "c-1i5" for 5
    // and -1.
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 5, -1, name), 1);
    EXPECT_STREQ(name, "c-1i5");

    VstMidiEvent midi {};
    midi.type = kVstMidiType;
    VstEvents events {};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&midi);
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &events), 1);

    EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstEvents")), 1);
    EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>("offline")), -1);
    EXPECT_EQ(dispatch(effGetVstVersion), kVstVersion);
    EXPECT_EQ(dispatch(effIdentify), vst2FourCC('N', 'v', 'E', 'f'));
    EXPECT_EQ(dispatch(effCanBeAutomated, 2), 1);
    EXPECT_EQ(dispatch(effGetTailSize), 0);
    // Double precision is declined with 0, single precision accepted with 1.
    EXPECT_EQ(dispatch(effSetProcessPrecision, 0, kVstProcessPrecision64), 0);
    EXPECT_EQ(dispatch(effSetProcessPrecision, 0, kVstProcessPrecision32), 1);

    // Only operations that write to the log appear, in call order. Queries such as getChunk and
    // canDo leave no entry.
    const std::vector<std::string> expected = { "open", "resume", "suspend", "setChunk 40 preset", "setChunk 41 bank",
                                                "events 1" };
    EXPECT_EQ(probe->seen, expected);
}

TEST_F(HostedEffect, NullHostPointersAreAnsweredWithoutReachingTheEffect)
{
    // dispatch() passes a null pointer by default, so each of these opcodes would otherwise hand
    // null to code that reads or writes through it.
    for (VstInt32 opcode : { effGetProgramName, effGetParamName, effGetParamDisplay, effGetParamLabel, effGetChunk,
                             effProcessEvents, effGetEffectName, effGetVendorString, effGetProductString, effCanDo,
                             effGetProgramNameIndexed, effGetSpeakerArrangement, effShellGetNextPlugin })
        EXPECT_EQ(dispatch(opcode), 0) << opcode;
    // A negative size with null data must be turned away before setChunk, which would have logged
    // it.
    EXPECT_EQ(dispatch(effSetChunk, 0, -5, nullptr), 0);
    EXPECT_TRUE(probe->seen.empty());
}

TEST_F(HostedEffect, ParametersAndProcessGoThroughTheRecord)
{
    effect->setParameter(effect, 2, 0.5f);
    // The 0.5 is 0.25 times index 2, not the value just set, so this checks the getter's route on
    // its own.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 2), 0.5f);
    ASSERT_EQ(probe->seen.size(), 1u);

    float out[4] = {};
    // Both channels share one buffer, which works because Probe writes only the first.
    float* outputs[2] = { out, out };
    effect->processReplacing(effect, outputs, outputs, 4);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    // The legacy accumulating call adds nothing unless the effect takes it over.
    out[0] = 0.0f;
    // A replacing call would put 1.0 back into out[0], so the zero shows that nothing was
    // rendered.
    effect->process(effect, outputs, outputs, 4);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST_F(HostedEffect, ExceptionsStopAtTheBoundary)
{
    probe->throwInProcess = true;
    float buffer[8] = {};
    float* channels[2] = { buffer, buffer };
    // The host calls through a plain function pointer and can't be expected to handle a C++
    // exception, so it must be caught before returning.
    EXPECT_NO_THROW(effect->processReplacing(effect, channels, channels, 8));
    // Zero is the fallback result when the operation throws, for the getter as for the dispatcher.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, -1), 0.0f);
    EXPECT_EQ(dispatch(effGetVendorVersion, 99), 0);
    // A foreign or dead record is refused.
    AEffect stranger {};
    // The real dispatcher is called with an all-zero record. The same opcode gives kVstVersion on
    // the effect's own record, so 0 means it was refused.
    EXPECT_EQ(effect->dispatcher(&stranger, effGetVstVersion, 0, 0, nullptr, 0), 0);
}

TEST_F(HostedEffect, CloseDeletesTheObjectWithItsRecord)
{
    // Both probe and effect dangle after this call, so the checks read only the globals.
    EXPECT_EQ(dispatch(effClose), 1);
    EXPECT_EQ(gDestroyed, 1);
    // Closing logs "close" alone, with no suspend before it.
    EXPECT_EQ(gLastSeen, std::vector<std::string> { "close" });
}

TEST_F(HostedEffect, ArrangementsAreCopiedOwnedAndBounded)
{
    VstSpeakerArrangement hostIn {}, hostOut {};
    hostIn.type = kSpeakerArrStereo;
    hostIn.numChannels = 2;
    // Sets a field of the second speaker, so the test notices a copy that leaves out the
    // per-speaker data.
    hostIn.speakers[1].type = kSpeakerR;
    hostOut.type = kSpeakerArrMono;
    hostOut.numChannels = 1;
    // The input arrangement travels as an integer in the value, the output one in the pointer
    // argument.
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&hostIn), &hostOut), 1);
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    // For the getter both arguments are addresses of pointers, which the effect fills in.
    EXPECT_EQ(dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
    ASSERT_TRUE(in && out);
    // The effect must keep its own copy, as the host's record may go away after the call.
    EXPECT_NE(in, &hostIn);
    EXPECT_EQ(in->type, kSpeakerArrStereo);
    EXPECT_EQ(in->speakers[1].type, kSpeakerR);
    EXPECT_EQ(out->numChannels, 1);

    // Matching a record with itself, and impossible channel counts.
    EXPECT_TRUE(probe->matchArrangement(&probe->in, probe->in));
    EXPECT_EQ(probe->in->numChannels, 2);
    hostIn.numChannels = -1;
    // A refused count must leave the earlier arrangement intact, still with two channels.
    EXPECT_FALSE(probe->matchArrangement(&probe->in, &hostIn));
    EXPECT_EQ(probe->in->numChannels, 2);
    // One channel more than the limit is refused.
    EXPECT_FALSE(probe->allocateArrangement(&probe->out, AudioEffectX::kMaxArrangementChannels + 1));
    ASSERT_TRUE(probe->allocateArrangement(&probe->out, 10));
    EXPECT_EQ(probe->out->numChannels, 10);
    // The arrangement is allocated for ten speakers, past the eight its type declares.
    const auto* speakers = &probe->out->speakers[0];
    EXPECT_EQ(speakers[9].type, kSpeakerUndefined);
}

TEST_F(HostedEffect, HostServicesUseTheirOpcodes)
{
    gTime.tempo = 93.0;
    VstTimeInfo* time = probe->getTimeInfo(0xAE06);
    ASSERT_EQ(time, &gTime);
    EXPECT_EQ(gHostCalls.back().opcode, audioMasterGetTime);
    // The requested mask must reach the host unchanged, in the value argument.
    EXPECT_EQ(gHostCalls.back().value, 0xAE06);
    EXPECT_EQ(gHostCalls.back().effect, effect);

    // Starts with other text, so a call that writes nothing can't pass.
    char product[kVstMaxProductStrLen] = "junk";
    EXPECT_TRUE(probe->getHostProductString(product));
    EXPECT_STREQ(product, "FakeHost");
    EXPECT_EQ(probe->getCurrentProcessLevel(), kVstProcessLevelOffline);
    EXPECT_EQ(probe->getMasterVersion(), kVstVersion);
    EXPECT_EQ(probe->canHostDo(const_cast<char*>("sizeWindow")), 1);

    // Drops the earlier calls, so the positions below count from the first of the next six. Each
    // service must make exactly one host call.
    gHostCalls.clear();
    probe->ioChanged();
    probe->updateDisplay();
    probe->beginEdit(4);
    probe->setParameterAutomated(4, 0.75f);
    probe->endEdit(4);
    probe->sizeWindow(1040, 410);
    ASSERT_EQ(gHostCalls.size(), 6u);
    EXPECT_EQ(gHostCalls[0].opcode, audioMasterIOChanged);
    EXPECT_EQ(gHostCalls[1].opcode, audioMasterUpdateDisplay);
    EXPECT_EQ(gHostCalls[2].opcode, audioMasterBeginEdit);
    EXPECT_EQ(gHostCalls[2].index, 4);
    EXPECT_EQ(gHostCalls[3].opcode, audioMasterAutomate);
    EXPECT_FLOAT_EQ(gHostCalls[3].opt, 0.75f);
    EXPECT_EQ(gHostCalls[4].opcode, audioMasterEndEdit);
    EXPECT_EQ(gHostCalls[5].opcode, audioMasterSizeWindow);
    // The width travels as the index and the height as the value.
    EXPECT_EQ(gHostCalls[5].index, 1040);
    EXPECT_EQ(gHostCalls[5].value, 410);
}

TEST_F(HostedEffect, EditorOpcodesReachTheEditor)
{
    // Without an editor the opcode is answered with 0 and nothing is opened.
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234)), 0); // no editor yet
    auto* editor = new KeyEditor(probe);
    probe->setEditor(editor);
    int display = 0;
    // The value carries the host's display, which the editor must remember next to the parent
    // window in the pointer argument.
    EXPECT_EQ(dispatch(effEditOpen, 0, reinterpret_cast<VstIntPtr>(&display), reinterpret_cast<void*>(0x1234)), 1);
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(editor->getHostDisplay(), &display);
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    // Reads the editor's own rectangle through the returned pointer: 1040 minus 0.
    EXPECT_EQ(rect->right - rect->left, 1040);
    // A key press is spread over three arguments: the character in the index, the virtual key in
    // the value and the modifiers as a float.
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', VKEY_ESCAPE, nullptr, float(MODIFIER_SHIFT)), 1);
    EXPECT_EQ(editor->lastKey.character, 'a');
    EXPECT_EQ(editor->lastKey.virt, VKEY_ESCAPE);
    EXPECT_EQ(editor->lastKey.modifier, MODIFIER_SHIFT);
    dispatch(effEditClose);
    EXPECT_FALSE(editor->isOpen());
}

TEST(VST2Text, CopiesAreCutToTheHostBuffer)
{
    char buffer[8];
    // Leaves no terminator in the buffer, so the string checks pass only if the copy writes one
    // itself.
    std::memset(buffer, 'x', sizeof buffer);
    vst2CopyText(buffer, "a much longer name", 8);
    // Eight bytes hold seven characters and the terminator.
    EXPECT_STREQ(buffer, "a much ");
    // A null source must clear the old text, not leave it in place.
    vst2CopyText(buffer, nullptr, 8);
    EXPECT_STREQ(buffer, "");
    // A size of one has room for the terminator alone.
    vst2CopyText(buffer, "abc", 1);
    EXPECT_STREQ(buffer, "");
}
