#pragma once
// A fake Audio Unit host living in the test process: it makes units through
// the bundle's factories, feeds the main input from a render callback, offers
// (or withholds) the musical-context callbacks, renders into its own buffers
// and reads properties the way a host does (the size first, then the data).

#include "AudioComponent.h"
#include "CFDate.h"
#include "KT_AudioMan.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace authost {

inline constexpr OSType kSubType = fourCharCode("yVrn");
inline constexpr OSType kMaker = fourCharCode("ZEvA");
inline constexpr AudioComponentDescription kEffect { kAudioUnitType_MusicEffect, kSubType, kMaker, 0, 0 };
// The music device is published as an instrument-type unit with the product's codes.
inline constexpr AudioComponentDescription kMusicDevice { kAudioUnitType_MusicDevice, kSubType, kMaker, 0, 0 };

/** A stereo (or mono) signal the host hands to the unit's input. */
struct InputSource {
    float level = 0.5f;
    UInt32 buffersOffered = 0; // 0: as many as the bus asks for
    static OSStatus render(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                           AudioBufferList* io)
    {
        auto* s = static_cast<InputSource*>(self);
        if (s->buffersOffered)
            io->mNumberBuffers = std::min(io->mNumberBuffers, s->buffersOffered);
        for (UInt32 b = 0; b < io->mNumberBuffers; ++b)
            for (UInt32 i = 0; i < frames; ++i)
                static_cast<float*>(io->mBuffers[b].mData)[i] = s->level;
        return noErr;
    }
};

/** The host's transport as its callbacks report it. */
struct Transport {
    bool playing = false;
    bool cycling = false;
    double cycleStart = 0, cycleEnd = 0;
    double beat = 0, tempo = 120;
    float numerator = 4;
    UInt32 denominator = 4;
    double downBeat = 0;

    static OSStatus beatAndTempo(void* self, Float64* beat, Float64* tempo)
    {
        auto* t = static_cast<Transport*>(self);
        if (beat)
            *beat = t->beat;
        if (tempo)
            *tempo = t->tempo;
        return noErr;
    }
    static OSStatus timeLocation(void* self, UInt32* toNext, Float32* num, UInt32* den, Float64* downBeat)
    {
        auto* t = static_cast<Transport*>(self);
        EXPECT_EQ(toNext, nullptr) << "the samples to the next beat are not asked for";
        *num = t->numerator;
        *den = t->denominator;
        *downBeat = t->downBeat;
        return noErr;
    }
    static OSStatus state(void* self, Boolean* playing, Boolean* changed, Float64* sample, Boolean* cycling,
                          Float64* start, Float64* end)
    {
        auto* t = static_cast<Transport*>(self);
        *playing = t->playing;
        if (changed)
            *changed = false;
        if (sample)
            *sample = 0;
        *cycling = t->cycling;
        *start = t->cycleStart;
        *end = t->cycleEnd;
        return noErr;
    }
};

/** Buffers the host renders into: n channels of frames samples. */
struct HostBuffers {
    HostBuffers(UInt32 channels, UInt32 frames)
        : samples(channels, std::vector<float>(frames, -9.0f))
        , storage(audioBufferListSize(channels > 0 ? channels : 1))
    {
        list()->mNumberBuffers = channels;
        for (UInt32 c = 0; c < channels; ++c)
            list()->mBuffers[c] = { 1, frames * 4, samples[c].data() };
    }
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(storage.data()); }
    std::vector<std::vector<float>> samples;
    std::vector<unsigned char> storage;
};

/** One unit made through a factory, disposed at the end. */
class Unit {
public:
    Unit(AudioComponentFactoryFunction factory, const AudioComponentDescription& description)
    {
        EXPECT_EQ(AudioComponentInstanceNewWithFactory(factory, &description, &mUnit), noErr);
    }
    ~Unit()
    {
        if (mUnit)
            AudioComponentInstanceDispose(mUnit);
    }
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    AudioUnit get() const { return mUnit; }
    void dispose()
    {
        AudioComponentInstanceDispose(mUnit);
        mUnit = nullptr;
    }

    OSStatus setChannels(AudioUnitScope scope, UInt32 channels, UInt32 element = 0, double rate = 48000)
    {
        const AudioStreamBasicDescription f = makeCanonicalFormat(rate, channels);
        return AudioUnitSetProperty(mUnit, kAudioUnitProperty_StreamFormat, scope, element, &f, sizeof f);
    }
    OSStatus connect(InputSource& source, UInt32 bus = 0)
    {
        const AURenderCallbackStruct cb { &InputSource::render, &source };
        return AudioUnitSetProperty(mUnit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, bus, &cb,
                                    sizeof cb);
    }
    OSStatus offer(Transport& t, bool beat, bool location, bool state)
    {
        const HostCallbackInfo info { &t, beat ? &Transport::beatAndTempo : nullptr,
                                      location ? &Transport::timeLocation : nullptr,
                                      state ? &Transport::state : nullptr };
        return AudioUnitSetProperty(mUnit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &info,
                                    sizeof info);
    }
    OSStatus render(HostBuffers& out, UInt32 frames, UInt32 bus = 0)
    {
        AudioTimeStamp ts;
        ts.mSampleTime = mSampleTime;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        mSampleTime += frames;
        AudioUnitRenderActionFlags flags = 0;
        return AudioUnitRender(mUnit, &flags, &ts, bus, frames, out.list());
    }
    /** The size a host learns first. */
    UInt32 sizeOf(AudioUnitPropertyID id, AudioUnitScope scope = kAudioUnitScope_Global, AudioUnitElement element = 0,
                  Boolean* writable = nullptr, OSStatus* status = nullptr)
    {
        UInt32 size = 0;
        const OSStatus s = AudioUnitGetPropertyInfo(mUnit, id, scope, element, &size, writable);
        if (status)
            *status = s;
        return size;
    }
    /** Reads a property into a buffer of exactly its size (asked first). */
    OSStatus read(AudioUnitPropertyID id, std::vector<unsigned char>& out, AudioUnitScope scope = kAudioUnitScope_Global,
                  AudioUnitElement element = 0)
    {
        OSStatus status = noErr;
        const UInt32 size = sizeOf(id, scope, element, nullptr, &status);
        if (status != noErr)
            return status;
        out.assign(size, 0);
        UInt32 io = size;
        return AudioUnitGetProperty(mUnit, id, scope, element, out.data(), &io);
    }
    template <typename T>
    OSStatus readValue(AudioUnitPropertyID id, T& value, AudioUnitScope scope = kAudioUnitScope_Global,
                       AudioUnitElement element = 0)
    {
        UInt32 io = sizeof value;
        return AudioUnitGetProperty(mUnit, id, scope, element, &value, &io);
    }
    template <typename T>
    OSStatus write(AudioUnitPropertyID id, const T& value, AudioUnitScope scope = kAudioUnitScope_Global,
                   AudioUnitElement element = 0)
    {
        return AudioUnitSetProperty(mUnit, id, scope, element, &value, sizeof value);
    }

private:
    AudioUnit mUnit = nullptr;
    double mSampleTime = 0;
};

/** The full-list index of the first parameter of a kind that is (or is not) automatable, or -1. */
inline int findKind(KT_AudioMan& engine, int kind, bool automatable)
{
    for (int i = 0; i < engine.getNumParameters(false); ++i) {
        const KT_parameter* p = engine.getParamInfo(i, false);
        if (p->kind() == kind && ((p->flags & KT_parameter::kAutomatable) != 0) == automatable)
            return i;
    }
    return -1;
}

/** The published index of the first continuous parameter with a range wider than a point, or -1. */
inline int publishedContinuous(KT_AudioMan& engine)
{
    for (int i = 0; i < engine.getNumParameters(true); ++i) {
        const KT_parameter* p = engine.getParamInfo(i, true);
        if ((p->kind() == KT_parameter::kKindContinuous || p->kind() == KT_parameter::kKindContinuous2)
            && p->max > p->min)
            return i;
    }
    return -1;
}

/** A clock the tests move by hand, for the initial-restore window. */
struct ManualClock {
    static inline CFAbsoluteTime sNow = 800000000.0;
    static CFAbsoluteTime now() { return sNow; }
    ManualClock() { platform::setAbsoluteClock(&now); }
    ~ManualClock() { platform::setAbsoluteClock(nullptr); }
    void advance(double seconds) { sNow += seconds; }
};

} // namespace authost
