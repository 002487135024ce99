// The component helpers: buses and their info records, activation,
// arrangements, processing set-up, host context and peer connection.
#include "AudioEffect.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Each test gets a fresh effect with two audio inputs, one audio output, one event input and no
// event output. The tests' indices and counts rest on this set and its order: audio input 2, for
// example, is used as the first missing one, so a bus added here changes what they must expect.
class EffectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // owned takes over the reference that new gives, so the count stays at one and the IPtr
        // drops it when the fixture goes.
        effect = owned(new AudioEffect);
        effect->addAudioInput(u"Audio Input", SpeakerArr::kStereo);
        // The one bus with an explicit type. The others rely on the default, which the bus table
        // below expects to be kMain.
        effect->addAudioInput(u"Audio Sidechain", SpeakerArr::kStereo, kAux);
        effect->addAudioOutput(u"Audio Output", SpeakerArr::kStereo);
        effect->addEventInput(u"Midi In", 16);
    }
    IPtr<AudioEffect> effect;
};

} // namespace

TEST_F(EffectFixture, BusInfoRecordsDescribeEachDeclaredBus)
{
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 2);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kOutput), 0);
    // An unknown media type counts as having no buses; it is not an error.
    EXPECT_EQ(effect->getBusCount(7, kInput), 0);

    struct Case {
        MediaType type;
        BusDirection dir;
        int32 index;
        const char16_t* name;
        int32 channels;
        BusType busType;
    };
    // For audio buses the channel count follows from the arrangement, two for stereo; for the
    // event bus it is the 16 given at declaration.
    const Case cases[] = {
        {kAudio, kInput, 0, u"Audio Input", 2, kMain},
        {kAudio, kInput, 1, u"Audio Sidechain", 2, kAux},
        {kAudio, kOutput, 0, u"Audio Output", 2, kMain},
        {kEvent, kInput, 0, u"Midi In", 16, kMain},
    };
    for (const Case& c : cases) {
        BusInfo info;
        // The record starts as garbage, so a field that getBusInfo leaves unwritten shows up as a
        // wrong value. With a zeroed record, a missing name terminator or a forgotten zero field
        // could pass unnoticed.
        std::memset(&info, 0xAB, sizeof(info));
        ASSERT_EQ(effect->getBusInfo(c.type, c.dir, c.index, info), kResultOk);
        EXPECT_EQ(info.mediaType, c.type);
        EXPECT_EQ(info.direction, c.dir);
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(std::u16string(info.name), c.name);
        EXPECT_EQ(info.busType, c.busType);
        // The flags must equal kDefaultActive exactly, for the aux bus too. This describes the bus
        // and is not its current state: the sidechain reports the flag yet is inactive until
        // activateBus is called.
        EXPECT_EQ(info.flags, BusInfo::kDefaultActive);
    }
    BusInfo info{};
    // Three ways to miss: one past the last output, a negative index, and index 0 in a direction
    // that has no buses at all.
    EXPECT_EQ(effect->getBusInfo(kAudio, kOutput, 1, info), kInvalidArgument);
    EXPECT_EQ(effect->getBusInfo(kAudio, kInput, -1, info), kInvalidArgument);
    EXPECT_EQ(effect->getBusInfo(kEvent, kOutput, 0, info), kInvalidArgument);
}

TEST_F(EffectFixture, ActivateBusMarksOnlyExistingBuses)
{
    EXPECT_FALSE(effect->getAudioInput(1)->isActive());
    EXPECT_EQ(effect->activateBus(kAudio, kInput, 1, true), kResultTrue);
    EXPECT_TRUE(effect->getAudioInput(1)->isActive());
    EXPECT_EQ(effect->activateBus(kAudio, kInput, 1, false), kResultTrue);
    EXPECT_FALSE(effect->getAudioInput(1)->isActive());
    // Index 2 is one past the two audio inputs, and there is no event output, so neither call has
    // a bus to mark.
    EXPECT_EQ(effect->activateBus(kAudio, kInput, 2, true), kInvalidArgument);
    EXPECT_EQ(effect->activateBus(kEvent, kOutput, 0, true), kInvalidArgument);
}

TEST_F(EffectFixture, BusArrangementsApplyOnlyWhenCountsMatch)
{
    // Two inputs and one output match the declared counts. That is enough for acceptance, although
    // mono and 5.1 differ from the stereo the buses were declared with.
    SpeakerArrangement ins[] = {SpeakerArr::kMono, SpeakerArr::kStereo};
    SpeakerArrangement outs[] = {SpeakerArr::k51};
    EXPECT_EQ(effect->setBusArrangements(ins, 2, outs, 1), kResultTrue);
    SpeakerArrangement arr = 0;
    EXPECT_EQ(effect->getBusArrangement(kInput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    EXPECT_EQ(effect->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::k51);
    BusInfo info{};
    effect->getBusInfo(kAudio, kOutput, 0, info);
    // The info record follows the new arrangement: the output was declared with two channels and
    // k51 has six speakers.
    EXPECT_EQ(info.channelCount, 6);

    SpeakerArrangement stereo[] = {SpeakerArr::kStereo};
    // One arrangement for two inputs is refused as a whole. Input 0 must still be mono from the
    // first call; stereo here would mean that buses were changed before the counts were checked.
    EXPECT_EQ(effect->setBusArrangements(stereo, 1, stereo, 1), kResultFalse);
    EXPECT_EQ(effect->getBusArrangement(kInput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    // 99 is a marker: a refused query, be it for output 1 or for direction 2, must leave the
    // caller's variable as it was.
    arr = 99;
    EXPECT_EQ(effect->getBusArrangement(kOutput, 1, arr), kResultFalse);
    EXPECT_EQ(effect->getBusArrangement(2, 0, arr), kResultFalse);
    EXPECT_EQ(arr, 99u);
}

TEST_F(EffectFixture, SetupProcessingRefuses64BitSamplesAndKeepsTheLastGoodSetup)
{
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    EXPECT_EQ(effect->setupProcessing(setup), kResultOk);
    // Rate and block size both differ from the accepted set-up, so storing the refused one would
    // show in either check below.
    ProcessSetup wide{kOffline, kSample64, 256, 96000.0};
    EXPECT_EQ(effect->setupProcessing(wide), kResultFalse);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 48000.0);
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 512);
    EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(effect->getTailSamples(), kNoTail);
    EXPECT_EQ(effect->getLatencySamples(), 0u);
}

TEST_F(EffectFixture, AsksForTheTransportFieldsATempoSyncedEffectReads)
{
    const uint32 flags = effect->getProcessContextRequirements();
    // Each flag is tested alone and printed on failure, so the missing one can be told. Further
    // flags in the answer do no harm.
    for (uint32 need : {IProcessContextRequirements::kNeedTempo, IProcessContextRequirements::kNeedTimeSignature,
             IProcessContextRequirements::kNeedProjectTimeMusic, IProcessContextRequirements::kNeedBarPositionMusic,
             IProcessContextRequirements::kNeedCycleMusic, IProcessContextRequirements::kNeedTransportState})
        EXPECT_TRUE(flags & need) << need;
}

TEST_F(EffectFixture, SingleComponentHasNoControllerClass)
{
    TUID cid = {};
    EXPECT_EQ(effect->getControllerClassId(cid), kResultFalse);
    // Sixteen different bytes, so a short or shifted copy fails the memcmp.
    const TUID other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    effect->setControllerClass(other);
    EXPECT_EQ(effect->getControllerClassId(cid), kResultTrue);
    EXPECT_EQ(std::memcmp(cid, other, 16), 0);
}

TEST_F(EffectFixture, HostContextIsHeldFromInitializeToTerminate)
{
    // A second effect serves as the context because its reference count can be read. The cast
    // through FObject picks one of its several FUnknown bases; a direct conversion would be
    // ambiguous.
    IPtr<AudioEffect> host = owned(new AudioEffect);
    EXPECT_EQ(effect->initialize(static_cast<FObject*>(host.get())), kResultOk);
    // One reference belongs to the local IPtr, the other to the initialized effect.
    EXPECT_EQ(host->getRefCount(), 2u);
    EXPECT_EQ(effect->getHostContext(), static_cast<FUnknown*>(static_cast<FObject*>(host.get())));
    // A second initialize before terminate is refused. The count of 1 after terminate shows that
    // this call left no extra reference behind.
    EXPECT_EQ(effect->initialize(static_cast<FObject*>(host.get())), kResultFalse);
    EXPECT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(effect->getHostContext(), nullptr);
    EXPECT_EQ(host->getRefCount(), 1u);
    // terminate also drops the declared buses, so the two audio inputs from SetUp are gone.
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
}

TEST_F(EffectFixture, OnePeerConnectsAndOnlyItDisconnects)
{
    IPtr<AudioEffect> peer = owned(new AudioEffect);
    IPtr<AudioEffect> stranger = owned(new AudioEffect);
    EXPECT_EQ(effect->connect(nullptr), kInvalidArgument);
    EXPECT_EQ(effect->connect(peer.get()), kResultOk);
    EXPECT_EQ(peer->getRefCount(), 2u);
    // The place is taken until the first peer disconnects, even for a valid pointer.
    EXPECT_EQ(effect->connect(stranger.get()), kResultFalse);
    // A refused disconnect must keep the real peer connected, or the disconnect of peer right
    // after it would fail.
    EXPECT_EQ(effect->disconnect(stranger.get()), kResultFalse);
    EXPECT_EQ(effect->disconnect(peer.get()), kResultOk);
    EXPECT_EQ(peer->getRefCount(), 1u);
    EXPECT_EQ(effect->getPeer(), nullptr);
    EXPECT_EQ(effect->notify(nullptr), kInvalidArgument);
}
