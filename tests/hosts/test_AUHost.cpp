// A fake Audio Unit host that loads the built plug-in module as a host does (dlopen), finds the two
// component factories by name, and plays a short session with each unit through our Audio Unit
// stand-in: create, set formats, initialise, render, save the class-info state, close.
#include "AudioComponent.h"
#include "CFData.h"
#include "../support/TestHome.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr OSType kSubType = fourCharCode("yVrn");
constexpr OSType kMaker = fourCharCode("ZEvA");

fs::path modulePath()
{
    // The module's file name follows the bundle's: Name.vst3 holds Contents/<arch>/Name.so.
    const fs::path bundle = KT_VST3_BUNDLE;
    return bundle / "Contents" / KT_MODULE_ARCH / (bundle.stem().string() + ".so");
}

class AUHostModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = dlopen(modulePath().c_str(), RTLD_LOCAL | RTLD_NOW);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed, so the handle can still be null here.
        // Fixture members are destroyed after TearDown, which is why mHome is still there during
        // the unload.
        if (handle)
            dlclose(handle);
    }
    AudioComponentFactoryFunction factory(const char* name)
    {
        return reinterpret_cast<AudioComponentFactoryFunction>(dlsym(handle, name));
    }

    void* handle = nullptr;
    kt_test::TestHome mHome; // outlives the module
};

// Input source for the effect. It writes one float per frame into each buffer, which suits buffers
// of one channel; an interleaved stereo buffer would be only half filled.
OSStatus silence(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames, AudioBufferList* io)
{
    for (UInt32 b = 0; b < io->mNumberBuffers; ++b)
        for (UInt32 i = 0; i < frames; ++i)
            static_cast<float*>(io->mBuffers[b].mData)[i] = 0.0f;
    return noErr;
}

// One session: formats, initialise, two renders of 512 frames, the saved state, close.
void playSession(AudioComponentFactoryFunction factory, const AudioComponentDescription& description, bool effect)
{
    AudioComponentInstance unit = nullptr;
    // A failed ASSERT leaves only this helper, not the calling test, so the tests call it as their
    // last step.
    ASSERT_EQ(AudioComponentInstanceNewWithFactory(factory, &description, &unit), noErr);
    const AudioStreamBasicDescription stereo = makeCanonicalFormat(48000, 2);
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &stereo,
                                   sizeof stereo),
              noErr);
    // Only the effect takes audio in, so only it needs an input format and a callback to pull
    // from; the music device renders without either.
    if (effect) {
        ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &stereo,
                                       sizeof stereo),
                  noErr);
        const AURenderCallbackStruct input { &silence, nullptr };
        ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &input,
                                       sizeof input),
                  noErr);
    }
    // Formats and callback are set before this call, as an Audio Unit may refuse a format change
    // once initialised.
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    std::vector<float> left(512), right(512);
    // AudioBufferList declares room for one buffer only, so this struct repeats its layout with
    // two. The cast at the render call depends on the count coming first and the buffers directly
    // after it.
    struct {
        UInt32 count = 2;
        AudioBuffer buffers[2];
    } out;
    // One channel per buffer, 512 floats of 4 bytes: 2048 bytes each for left and right.
    out.buffers[0] = { 1, 512 * 4, left.data() };
    out.buffers[1] = { 1, 512 * 4, right.data() };
    AudioTimeStamp ts;
    for (int block = 0; block < 2; ++block) {
        // The blocks join without a gap: sample time 0, then 512.
        ts.mSampleTime = 512.0 * block;
        // Cleared for each block because the render call takes the flags by pointer and may write
        // to them.
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(AudioUnitRender(unit, &flags, &ts, 0, 512, reinterpret_cast<AudioBufferList*>(&out)), noErr);
    }
    // Note on, key 60, velocity 100, at offset 0. It follows the last render, so this checks that
    // the event is accepted, not how it sounds.
    EXPECT_EQ(MusicDeviceMIDIEvent(unit, 0x90, 60, 100, 0), noErr);
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size), noErr);
    // CFDictionaryGetValue lends the data without a reference of its own, so its length must be
    // read before the state is released.
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(state), CFSTR("KT_STATE")));
    ASSERT_NE(data, nullptr);
    EXPECT_GT(CFDataGetLength(data), 0);
    CFRelease(state);
    EXPECT_EQ(AudioUnitUninitialize(unit), noErr);
    EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
}

} // namespace

TEST_F(AUHostModule, ModuleExportsBothFactoriesAndTheRenderBodies)
{
    EXPECT_NE(factory("KinetoneAUFactory"), nullptr);
    EXPECT_NE(factory("KinetoneMDFactory"), nullptr);
    // These are mangled C++ names, which encode class, method and parameter types; changing any of
    // them makes the lookup return null even though the code still builds.
    EXPECT_NE(dlsym(handle, "_ZN10KinetoneAU23ProcessBufferLists16742ERjRK15AudioBufferListRS1_j"), nullptr);
    EXPECT_NE(dlsym(handle, "_ZN10KinetoneMD11Render16742ERjRK14AudioTimeStampj"), nullptr);
}

TEST_F(AUHostModule, EffectPlaysASessionThroughTheModulesFactory)
{
    AudioComponentFactoryFunction make = factory("KinetoneAUFactory");
    ASSERT_NE(make, nullptr);
    // The type in the description has to suit the factory, and the last argument has to suit the
    // type: true feeds silence to the effect's input.
    playSession(make, { kAudioUnitType_MusicEffect, kSubType, kMaker, 0, 0 }, true);
}

TEST_F(AUHostModule, MusicDevicePlaysASessionThroughTheModulesFactory)
{
    AudioComponentFactoryFunction make = factory("KinetoneMDFactory");
    ASSERT_NE(make, nullptr);
    playSession(make, { kAudioUnitType_MusicDevice, kSubType, kMaker, 0, 0 }, false);
}
