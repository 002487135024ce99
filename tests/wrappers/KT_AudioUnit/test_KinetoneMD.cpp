// The music device as a host drives it: its bus layout and checks, rendering with the floating-point
// mode restored, note tracking with the extra note-offs of a reset, and its differences in state,
// parameters and properties.
#include "AUHost.h"
#include "CFData.h"
#include "CFNumber.h"
#include "KT_AudioMan.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"
#include "KinetoneAU_MD.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

using namespace authost;

namespace {

class MusicDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        md = static_cast<KinetoneMD*>(unit.get()->mAU);
        engine = md->core().audioMan();
        ASSERT_NE(engine, nullptr);
    }
    TempHome home;
    ManualClock clock;
    Unit unit { &KinetoneMDFactory, kMusicDevice };
    KinetoneMD* md = nullptr;
    KT_AudioMan* engine = nullptr;
};

} // namespace

TEST_F(MusicDevice, HasNoInputBusAndPublishesItsPairs)
{
    EXPECT_STREQ(engine->getPluginAPI(), "AU MusicDevice");
    EXPECT_EQ(engine->getRenderMode(), 0);
    UInt32 count = 9;
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_ElementCount, count, kAudioUnitScope_Input), noErr);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_ElementCount, count, kAudioUnitScope_Output), noErr);
    EXPECT_EQ(count, 1u);
    std::vector<unsigned char> bytes;
    ASSERT_EQ(unit.read(kAudioUnitProperty_SupportedNumChannels, bytes), noErr);
    ASSERT_EQ(bytes.size(), 2 * sizeof(AUChannelInfo));
    const auto* pairs = reinterpret_cast<const AUChannelInfo*>(bytes.data());
    EXPECT_EQ(pairs[0].inChannels, 2);
    EXPECT_EQ(pairs[0].outChannels, 2);
    EXPECT_EQ(pairs[1].inChannels, 0);
    EXPECT_EQ(pairs[1].outChannels, 2);
    UInt32 instruments = 7;
    ASSERT_EQ(unit.readValue(kMusicDeviceProperty_InstrumentCount, instruments), noErr);
    EXPECT_EQ(instruments, 0u);
}

TEST_F(MusicDevice, OnlyAStereoOutputIsAccepted)
{
    EXPECT_EQ(unit.setChannels(kAudioUnitScope_Output, 1), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(unit.setChannels(kAudioUnitScope_Output, 2, 0, 96000), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
    EXPECT_EQ(engine->getProcessInfo()->sampleRateInt, 96000);
    EXPECT_EQ(unit.setChannels(kAudioUnitScope_Output, 2, 0, 48000), noErr) << "no refusal while initialised";
}

TEST_F(MusicDevice, RendersIntoTheOutputWithTheHostsFloatingPointModeRestored)
{
    ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
    const unsigned before = _mm_getcsr();
    HostBuffers out(2, 512);
    ASSERT_EQ(unit.render(out, 512), noErr);
    EXPECT_EQ(_mm_getcsr(), before);
    KT_ProcessInfo* info = engine->getProcessInfo();
    EXPECT_EQ(info->numSamples, 512);
    EXPECT_EQ(info->tempo, 120.0);
    EXPECT_EQ(info->QuartersPerBar, 4.0f);
    EXPECT_EQ(info->outputs[0], out.samples[0].data());
    EXPECT_EQ(info->outputs[1], out.samples[1].data());
    EXPECT_EQ(info->inputs[0], nullptr);
    HostBuffers mono(1, 512);
    ASSERT_EQ(unit.render(mono, 512), noErr);
    EXPECT_EQ(info->outputs[0], info->outputs[1]);
}

TEST_F(MusicDevice, ResetReleasesEveryHeldNote)
{
    ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
    ASSERT_EQ(MusicDeviceMIDIEvent(unit.get(), 0x91, 60, 100, 0), noErr);
    ASSERT_EQ(MusicDeviceMIDIEvent(unit.get(), 0x91, 60, 90, 8), noErr);
    ASSERT_EQ(MusicDeviceMIDIEvent(unit.get(), 0x81, 60, 0, 16), noErr);
    EXPECT_EQ(md->heldCount(1, 60), 1);
    EXPECT_EQ(md->soundingCount(1), 1);
    ASSERT_EQ(MusicDeviceMIDIEvent(unit.get(), 0x82, 61, 0, 0), noErr);
    EXPECT_EQ(md->heldCount(2, 61), 0) << "a stop for a note never started leaves the count at zero";
    EXPECT_EQ(md->soundingCount(2), 0);
    LogCapture capture;
    ASSERT_EQ(AudioUnitReset(unit.get(), kAudioUnitScope_Global, 0), noErr);
    EXPECT_EQ(capture.take().find("mismatches"), std::string::npos);
    EXPECT_EQ(md->heldCount(1, 60), 0);
    EXPECT_EQ(md->soundingCount(1), 0);
}

TEST_F(MusicDevice, AllSoundOffReleasesTheChannelAndAllNotesOffLeavesTheCounts)
{
    ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
    MusicDeviceMIDIEvent(unit.get(), 0x93, 40, 100, 0);
    MusicDeviceMIDIEvent(unit.get(), 0x93, 41, 100, 0);
    ASSERT_EQ(MusicDeviceMIDIEvent(unit.get(), 0xB3, 123, 0, 0), noErr);
    EXPECT_EQ(md->heldCount(3, 40), 1) << "all notes off is one engine event, not 128 note-offs";
    LogCapture capture;
    ASSERT_EQ(MusicDeviceMIDIEvent(unit.get(), 0xB3, 120, 0, 0), noErr);
    EXPECT_NE(capture.take().find("Y_ZO HandleAllSoundOff"), std::string::npos);
    EXPECT_EQ(md->heldCount(3, 40), 0);
    EXPECT_EQ(md->soundingCount(3), 0);
}

TEST_F(MusicDevice, ParameterInfoAlwaysReadsThePublishedList)
{
    AudioUnitParameterInfo info {};
    UInt32 size = sizeof info;
    EXPECT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 10000, &info,
                                   &size),
              kAudioUnitErr_InvalidParameter);
    ASSERT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 0, &info, &size),
              noErr);
    EXPECT_TRUE(info.flags & kAudioUnitParameterFlag_HasCFNameString);
    CFRelease(info.cfNameString);
}

TEST_F(MusicDevice, RestoreWithAnImportIdDoesNotLoadTheState)
{
    CFPropertyListRef saved = nullptr;
    UInt32 size = sizeof saved;
    ASSERT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &saved, &size),
              noErr);
    auto dict = static_cast<CFDictionaryRef>(saved);
    ASSERT_NE(CFDictionaryGetValue(dict, CFSTR("KT_STATE")), nullptr);
    const int id = publishedContinuous(*engine);
    ASSERT_GE(id, 0);
    const KT_parameter* p = engine->getParamInfo(id, true);
    const float before = engine->getParameterValue(id, true);
    const float moved = before == p->max ? p->min : p->max;
    engine->setParameterValue(id, true, moved);

    CFMutableDictionaryRef imported = CFDictionaryCreateMutableCopy(nullptr, 0, dict);
    const int32_t importID = 3;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &importID);
    CFDictionarySetValue(imported, CFSTR("KT_IMPORT_ID"), n);
    CFDictionaryRemoveValue(imported, CFSTR("name"));
    LogCapture capture;
    ASSERT_EQ(unit.write(kAudioUnitProperty_ClassInfo, imported), noErr);
    const std::string text = capture.take();
    EXPECT_NE(text.find("KinetoneMD::RestoreState"), std::string::npos);
    EXPECT_EQ(engine->getParameterValue(id, true), moved);

    ASSERT_EQ(unit.write(kAudioUnitProperty_ClassInfo, dict), noErr);
    EXPECT_FLOAT_EQ(engine->getParameterValue(id, true), before);
    CFRelease(n);
    CFRelease(imported);
    CFRelease(saved);
}
