#pragma once
// The audio processor helper: a Component that is also the IAudioProcessor
// and tells the host which transport fields it reads.
#include "Component.h"
#include "IAudioProcessor.h"
#include "ProcessContext.h"

namespace Steinberg::Vst {

class AudioEffect : public Component, public IAudioProcessor, public IProcessContextRequirements {
public:
    AudioEffect();
    ~AudioEffect() override;

    /** Applies the arrangements when their counts match the audio bus lists (kResultTrue), else
        kResultFalse and nothing changes. [main] */
    tresult setBusArrangements(
        SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts) override;
    /** The arrangement of the audio bus at index; kResultFalse for another direction or index. [main] */
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    /** kResultTrue for 32-bit samples only. [main] */
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    /** 0. [main] */
    uint32 getLatencySamples() override;
    /** Keeps the set-up; kResultFalse for a sample size canProcessSampleSize refuses. [main] */
    tresult setupProcessing(ProcessSetup& setup) override;
    /** kResultOk. [main] [audio] */
    tresult setProcessing(TBool state) override;
    /** kNotImplemented here. [audio] */
    tresult process(ProcessData& data) override;
    /** kNoTail. [main] */
    uint32 getTailSamples() override;
    /** The flags set with setProcessContextRequirements: tempo, time signature, project time and bar
        position, cycle and transport state unless changed. [main] */
    uint32 getProcessContextRequirements() override;
    void setProcessContextRequirements(uint32 flags) { mProcessContextRequirements = flags; }

    /** The set-up the host gave last. [any] */
    const ProcessSetup& getProcessSetup() const { return mProcessSetup; }

    /** Answers IAudioProcessor and IProcessContextRequirements, then the Component interfaces. [any] */
    tresult queryInterface(const TUID iid, void** obj) override;
    VST3_REFCOUNT_METHODS(Component)
    VST3_OBJECT(AudioEffect, Component)

protected:
    ProcessSetup mProcessSetup{kRealtime, kSample32, 1024, 44100.0};
    uint32 mProcessContextRequirements;
};

} // namespace Steinberg::Vst
