#pragma once
// The audio face of the component: speaker arrangements, sample size,
// latency, processing set-up and the per-block process call.
#include "FUnknown.h"

namespace Steinberg::Vst {

class IParameterChanges;
class IEventList;
struct ProcessContext;

/** 24 bytes. */
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

/** One bus's buffers. 24 bytes. */
struct AudioBusBuffers {
    /** May be 0 when the host only flushes parameters. */
    int32 numChannels;
    /** Bit n: channel n is silent (a hint). */
    uint64 silenceFlags;
    /** One pointer per channel; may be null pointers for inactive buses. */
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

/** One block. 80 bytes. Every pointer may be null. */
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    /** 0: parameter flush only. */
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

/** getTailSamples answers. */
inline constexpr uint32 kNoTail = 0;
inline constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

class IAudioProcessor : public FUnknown {
public:
    /** kResultTrue when accepted as offered, kResultFalse when refused or adapted. [main] */
    virtual tresult setBusArrangements(
        SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    /** kResultTrue for a supported SymbolicSampleSizes value. [main] */
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    /** Called while inactive. [main] */
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    /** [main] or [audio], while active. */
    virtual tresult setProcessing(TBool state) = 0;
    /** [audio] */
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

    VST3_DECLARE_IID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

class IProcessContextRequirements : public FUnknown {
public:
    enum Flags : uint32 {
        kNeedSystemTime = 1 << 0,
        kNeedContinousTimeSamples = 1 << 1,
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedCycleMusic = 1 << 4,
        kNeedSamplesToNextClock = 1 << 5,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedChord = 1 << 8,
        kNeedFrameRate = 1 << 9,
        kNeedTransportState = 1 << 10,
    };
    /** The ProcessContext fields the plug-in reads (Flags). [main] */
    virtual uint32 getProcessContextRequirements() = 0;

    VST3_DECLARE_IID(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
};

class IAudioPresentationLatency : public FUnknown {
public:
    virtual tresult setAudioPresentationLatencySamples(BusDirection dir, int32 busIndex, uint32 latencyInSamples) = 0;

    VST3_DECLARE_IID(0x309ECE78, 0xEB7D4FAE, 0x8B2225D9, 0x09FD08B6);
};

} // namespace Steinberg::Vst
