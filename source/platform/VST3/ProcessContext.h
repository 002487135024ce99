#pragma once
// Transport and tempo of one block, as the host fills it (only the fields
// whose valid flag is set, and on newer hosts only those asked for through
// IProcessContextRequirements). 112 bytes.
#include "VST3Types.h"

namespace Steinberg::Vst {

/** 4 bytes. */
struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

/** 8 bytes. */
struct FrameRate {
    enum FrameRateFlags : uint32 { kPullDownRate = 1, kDropRate = 2 };
    uint32 framesPerSecond;
    uint32 flags;
};

struct ProcessContext {
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };

    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    /** Nanoseconds. */
    int64 systemTime;
    /** (The field's name is spelled this way in the interface.) */
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    /** Quarter notes of the last bar start. */
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    /** Beats per minute. */
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

} // namespace Steinberg::Vst
