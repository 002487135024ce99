// The effect's life as a host sees it: the entry, the record it returns, the
// identity answers, the arrangement negotiation, the engine's calls back and
// the unique-ID choice from the definition table.
#include "VST2TestHost.h"

#include <thread>

#include "KT_PluginDefinition.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <stdexcept>

using namespace vst2_test;

// Each field of the record is compared with the engine or a fixed value, so a wrong field shows
// here before a host sees it.
TEST_F(HostedVST2, EntryReturnsTheProductsRecord)
{
    EXPECT_EQ(aeffect->magic, kEffectMagic);
    EXPECT_EQ(aeffect->uniqueID, 2035708526);
    EXPECT_EQ(aeffect->numInputs, 2);
    EXPECT_EQ(aeffect->numOutputs, 2);
    EXPECT_EQ(aeffect->numPrograms, 1);
    EXPECT_EQ(aeffect->numParams, engine->getNumParameters(true));
    // Without this check the comparison above would also pass if both the record and the engine
    // counted zero parameters.
    EXPECT_GT(aeffect->numParams, 0);
    // Compared for equality, not bit by bit, so an additional flag, such as the one that marks a
    // synth, fails the test too.
    EXPECT_EQ(aeffect->flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsHasEditor);
    EXPECT_EQ(aeffect->initialDelay, VstInt32(engine->getPluginConfig()->latencySamples));
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(dispatch(effGetVstVersion), 2400);
    // The version is packed one byte per part: 1.2.3 would give 0x010203, which is 66051. Minor
    // and patch must stay below 256 or they spill into the part above.
    EXPECT_EQ(dispatch(effGetVendorVersion),
        (BRINDLESKY_VERSION_MAJOR << 16) | (BRINDLESKY_VERSION_MINOR << 8) | BRINDLESKY_VERSION_PATCH);
    EXPECT_EQ(text(effGetEffectName), "Brindlesky");
    EXPECT_EQ(text(effGetProductString), "Brindlesky " BRINDLESKY_VERSION_TEXT);
    EXPECT_EQ(text(effGetVendorString), "y-zo");
    // The temporary string lives until the whole expression ends, so the effect has 64 writable
    // bytes during the call. An answer of 0 tells a shell-aware host that there is no further
    // plug-in to list.
    EXPECT_EQ(dispatch(effShellGetNextPlugin, 0, 0, std::string(64, 'x').data()), 0);
    EXPECT_STREQ(engine->getHostName(), "FakeHost");
    EXPECT_STREQ(engine->getPluginAPI(), "VST2");
    EXPECT_EQ(engine->getEngineState(), KT_AudioMan::kStateEngaged);
    EXPECT_EQ(effect->getCurrentProgramName(), "initialize");
}

TEST_F(HostedVST2, HostsBeforeVST2GetNothing)
{
    // The fixture has already built its own effect, so the changed version only concerns the entry
    // calls below. The second of them passes no callback at all, and the entry must give up
    // without calling through it.
    gHost.version = 0;
    EXPECT_EQ(KT_VST_pluginMain(hostCallback), nullptr);
    EXPECT_EQ(KT_VST_pluginMain(nullptr), nullptr);
}

namespace {

// Stands in for the engine factory and throws on each call, so construction fails at the point
// where the effect needs its engine.
KT_AudioMan* failingEngine(int32_t) { throw std::runtime_error("no engine today"); }

} // namespace

TEST_F(HostedVST2, AFailedConstructionAnswersNullAndThrowsNothing)
{
    // The factory is set on the class, not on an instance, so it takes effect with the next
    // construction. The fixture's effect already has its engine.
    KT_VST_base::setEngineFactory(failingEngine);
    // Both checks below are needed: if the entry threw, this pointer would stay null and the
    // second check alone would still pass. An exception must not cross the C entry into the host.
    AEffect* none = nullptr;
    EXPECT_NO_THROW(none = KT_VST_pluginMain(hostCallback));
    EXPECT_EQ(none, nullptr);
}

TEST_F(HostedVST2, HostWithoutProductStringIsNamedByItsProcess)
{
    // The host's name is taken while the effect is constructed, so the fixture's instance has to
    // go and a new one be made once the product string is empty.
    close();
    gHost.product.clear();
    create();
    // The process name depends on the program running the tests. The test therefore asks only for
    // some name that is not the fixture's product string.
    EXPECT_STRNE(engine->getHostName(), "");
    EXPECT_STRNE(engine->getHostName(), "FakeHost");
}

TEST_F(HostedVST2, CanDoAnswersTheFormatsStrings)
{
    for (const char* yes : { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "2in2out",
                             "plugAsChannelInsert", "plugAsSend" })
        EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>(yes)), 1) << yes;
    // In VST 2 an answer of 0 means "don't know", while -1 would be a firm no. The last string is
    // a known one with a letter added, so a comparison by prefix would fail here.
    for (const char* other : { "offline", "sendVstEvents", "bypass", "", "receiveVstEventsX" })
        EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>(other)), 0) << other;
}

TEST_F(HostedVST2, StartsWithStereoArrangementsAndNegotiatesWithinTheBus)
{
    // The effect answers with pointers to arrangement records: the address of the input pointer
    // travels in the value argument, that of the output pointer in the pointer argument. The
    // setter uses the same two places for the host's records.
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    ASSERT_EQ(dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
    ASSERT_TRUE(in && out);
    EXPECT_EQ(in->numChannels, 2);
    EXPECT_EQ(in->type, kSpeakerArrStereo);
    EXPECT_EQ(out->type, kSpeakerArrStereo);

    // Six input channels are more than the bus holds: a stereo input comes back with a refusal.
    VstSpeakerArrangement six {}, stereo {};
    six.type = kSpeakerArr51;
    six.numChannels = 6;
    stereo.type = kSpeakerArrStereo;
    stereo.numChannels = 2;
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&six), &stereo), 0);
    // The refused call must leave usable records behind: the input has to read as two stereo
    // channels, not as the six that were asked for.
    dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out);
    EXPECT_EQ(in->numChannels, 2);
    EXPECT_EQ(in->type, kSpeakerArrStereo);

    // A speaker type and an unusual output arrangement are set so that the test sees the host's
    // details kept, not just a channel count of two.
    VstSpeakerArrangement hostIn = stereo, hostOut = stereo;
    hostIn.speakers[0].type = kSpeakerL;
    hostOut.type = kSpeakerArrStereoSide;
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&hostIn), &hostOut), 1);
    dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out);
    EXPECT_EQ(in->speakers[0].type, kSpeakerL);
    EXPECT_EQ(out->type, kSpeakerArrStereoSide);
    EXPECT_TRUE(effect->isSurroundAware());

    // Too many outputs, or a missing record.
    six.type = kSpeakerArr51;
    // The output was left as side stereo by the accepted call above. After this refusal it reads
    // plain stereo, so a refusal puts the default in place and does not keep the earlier
    // agreement.
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereo), &six), 0);
    dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out);
    EXPECT_EQ(out->numChannels, 2);
    EXPECT_EQ(out->type, kSpeakerArrStereo);
    // A value of 0 is a null input record; the call must answer 0 even though the output record is
    // valid.
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, 0, &stereo), 0);
}

TEST_F(HostedVST2, ArrangementTypesFollowTheChannelCount)
{
    // Entry n - 1 belongs to n channels. Nine and ten channels share the last type, so the table
    // repeats it.
    const VstInt32 expected[] = { kSpeakerArrMono, kSpeakerArrStereo, kSpeakerArr30Music, kSpeakerArr40Music,
                                  kSpeakerArr50, kSpeakerArr51, kSpeakerArr70Music, kSpeakerArr71Music,
                                  kSpeakerArr81Music, kSpeakerArr81Music };
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(KT_VST_base::arrangementTypeFor(n), expected[n - 1]) << n;
    // Zero and eleven lie just outside the table on either side, and both fall back to the
    // user-defined type.
    EXPECT_EQ(KT_VST_base::arrangementTypeFor(0), kSpeakerArrUserDefined);
    EXPECT_EQ(KT_VST_base::arrangementTypeFor(11), kSpeakerArrUserDefined);
}

// The engine tells of a new latency from its own threads (the module's message thread with no editor open): the
// record holds the delay at once, and the host hears audioMasterIOChanged inside its next call.
TEST_F(HostedVST2, LatencyChangeReachesTheHostAsDelayThenIOChangedInsideItsNextCall)
{
    // The new latency is put into the engine's config first; the callback below carries only the
    // code and a 0, so the effect has to read the 123 from the config.
    engine->getPluginConfig()->latencySamples = 123;
    gHost.order.clear();
    std::thread ours([&] { effect->audioManHostCallback(KT_HostCode::kLatencyChanged, 0); });
    // The join orders the other thread's work before the checks, so the delay and the host's
    // record can be read here without a race.
    ours.join();
    EXPECT_EQ(aeffect->initialDelay, 123);
    EXPECT_TRUE(gHost.order.empty()) << "nothing from a thread of ours";
    // Stands for any call the host might make next; its own answer does not matter. The waiting
    // notice is delivered within it, on the host's thread.
    dispatch(effGetProgram);
    EXPECT_EQ(gHost.order, std::vector<VstInt32> { audioMasterIOChanged });
    ASSERT_EQ(gHost.marks.size(), 1u);
    EXPECT_EQ(gHost.marks[0].thread, std::this_thread::get_id());
}

TEST_F(HostedVST2, EngineParameterChangeIsWrittenBackWithoutAutomatingTheHost)
{
    const KT_parameter* p = engine->getParamInfo(0, true);
    ASSERT_NE(p, nullptr);
    const float mid = p->min + 0.5f * (p->max - p->min);
    engine->setParameterValue(p->ParamID, false, mid);
    // Read back instead of taken as the midpoint, so the comparison also holds for a parameter
    // that rounds its values.
    const float before = engine->getParameterValue(p->ParamID, false);
    gHost.calls.clear();
    // The callback takes the engine's parameter ID, not the published index used to look the
    // parameter up.
    effect->audioManHostCallback(KT_HostCode::kParameterChanged, p->ParamID);
    EXPECT_FLOAT_EQ(engine->getParameterValue(p->ParamID, false), before);
    EXPECT_EQ(gHost.calls[audioMasterAutomate], 0);
    EXPECT_EQ(gHost.calls[audioMasterBeginEdit], 0);
    // Unknown engine indices change nothing.
    effect->audioManHostCallback(KT_HostCode::kParameterChanged, 1 << 20);
    EXPECT_EQ(gHost.calls[audioMasterAutomate], 0);
}

TEST_F(HostedVST2, ResumeAndProcessStartRequestARenderModeCheck)
{
    float left[64] = {}, right[64] = {};
    // The same buffers serve as input and output, so the blocks are processed in place, as VST 2
    // hosts may do.
    float* channels[2] = { left, right };
    gHost.processLevel = kVstProcessLevelOffline;
    dispatch(effMainsChanged, 0, 1);
    // Cleared after the resume, so the count below covers the block alone: the resume asks for the
    // check and the next block makes it.
    gHost.calls.clear();
    aeffect->processReplacing(aeffect, channels, channels, 64);
    EXPECT_EQ(gHost.calls[audioMasterGetCurrentProcessLevel], 1);
    EXPECT_EQ(engine->getRenderMode(), 1);
    // While offline the level is read every block, so going real-time switches back at once.
    gHost.processLevel = kVstProcessLevelRealtime;
    aeffect->processReplacing(aeffect, channels, channels, 64);
    EXPECT_EQ(engine->getRenderMode(), 0);
    // The engine is now in real-time mode and nothing has asked for another check, so this block
    // must not query the host.
    gHost.calls.clear();
    aeffect->processReplacing(aeffect, channels, channels, 64);
    EXPECT_EQ(gHost.calls[audioMasterGetCurrentProcessLevel], 0);
    // An unknown level leaves the engine in the unknown mode.
    EXPECT_EQ(dispatch(effStartProcess), 1);
    // The start of processing just above asks for a new check. Without it the level would go
    // unread, as in the block before, and the mode would stay 0.
    gHost.processLevel = 17;
    aeffect->processReplacing(aeffect, channels, channels, 64);
    EXPECT_EQ(engine->getRenderMode(), -1);
    EXPECT_EQ(dispatch(effStopProcess), 1);
}

TEST_F(HostedVST2, SampleRateReachesTheProcessRecord)
{
    dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    // The same record is read again after the refused rate, so the last check shows that the
    // earlier rate is still in place.
    const KT_ProcessInfo* info = engine->getProcessInfo();
    EXPECT_DOUBLE_EQ(info->sampleRateDouble, 96000.0);
    EXPECT_FLOAT_EQ(info->sampleRate, 96000.0f);
    EXPECT_DOUBLE_EQ(info->sampleTimeDouble, 1.0 / 96000.0);
    EXPECT_EQ(info->sampleRateInt, 96000);
    // A rate that is no positive number never reaches the engine.
    dispatch(effSetSampleRate, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(info->sampleRateInt, 96000);
}

namespace {

// Sets just the three fields that the table cases vary: kind, code and name.
KT_PluginDefinition record(int32_t type, int32_t code, const char* name)
{
    KT_PluginDefinition r;
    r.type = type;
    r.pluginCode = code;
    r.name = name;
    return r;
}

} // namespace

// Needs no hosted effect, because the choice works on the table it is handed. The instrument flag
// comes back through a reference beside the ID.
TEST(VST2UniqueID, ComesFromRecordZeroOrTheAntiCollideRecord)
{
    constexpr int32_t kEffect = KT_PluginDefinition::kDelay, kSynth = KT_PluginDefinition::kInstrument;
    struct Case {
        const char* what;
        std::vector<KT_PluginDefinition> table;
        int32_t id;
        bool instrument;
    };
    // In the third case the search passes over "Other" and its code 12, reaches the anti-collide
    // record and takes both its code 22 and its kind. In the fourth the same record stands behind
    // an empty one and is not reached, so record 0 keeps its 11.
    const Case cases[] = {
        { "record 0 alone", { record(kEffect, 11, "Brindlesky"), record(0, 0, "") }, 11, false },
        { "record 0 with code 0 ends the search",
          { record(kSynth, 0, "Brindlesky"), record(kEffect, 22, "BrindleskyANTICOLLIDE") }, 0, true },
        { "a later anti-collide record gives id and kind",
          { record(kEffect, 11, "Brindlesky"), record(kEffect, 12, "Other"), record(kSynth, 22, "BrindleskyANTICOLLIDE") },
          22, true },
        { "nothing after the first empty record counts",
          { record(kEffect, 11, "Brindlesky"), record(0, 0, ""), record(kSynth, 22, "BrindleskyANTICOLLIDE") }, 11, false },
        { "record 0 itself anti-collide", { record(kSynth, 33, "BrindleskyANTICOLLIDE"), record(kEffect, 22, "BrindleskyANTICOLLIDE") },
          33, true },
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a call that forgot to set the flag
        // would fail.
        bool instrument = !c.instrument;
        EXPECT_EQ(KT_VST_base::chooseUniqueID(c.table.data(), int(c.table.size()), instrument), c.id) << c.what;
        EXPECT_EQ(instrument, c.instrument) << c.what;
    }
}
