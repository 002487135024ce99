/*
 * Gives a component default audio-processor behaviour: bus arrangements are checked against the
 * existing bus lists, 32-bit set-ups are accepted and kept, and the wanted transport fields are
 * reported from a mask set at construction. Latency, tail and the processing switch get neutral
 * answers, while process reports that it is not implemented, so a derived effect has to override
 * it to make sound. Interfaces not answered here are passed on to Component.
 */
#include "AudioEffect.h"

namespace Steinberg::Vst {

// Hosts built on newer interface versions fill only the transport fields a
// plug-in asks for; a tempo-synchronised effect needs these from the start.
static constexpr uint32 kDefaultContextRequirements = IProcessContextRequirements::kNeedTempo
    | IProcessContextRequirements::kNeedTimeSignature | IProcessContextRequirements::kNeedProjectTimeMusic
    | IProcessContextRequirements::kNeedBarPositionMusic | IProcessContextRequirements::kNeedCycleMusic
    | IProcessContextRequirements::kNeedTransportState;

AudioEffect::AudioEffect() : mProcessContextRequirements(kDefaultContextRequirements) {}

AudioEffect::~AudioEffect() = default;

tresult AudioEffect::setBusArrangements(
    SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts)
{
    // Both counts are compared before any bus is written, so a refusal cannot leave the inputs
    // changed and the outputs not. The match also keeps every index in the loops below within its
    // list.
    if (numIns != static_cast<int32>(mAudioInputs.size()) || numOuts != static_cast<int32>(mAudioOutputs.size()))
        return kResultFalse;
    // A null array is accepted with a count of 0, because its loop then never reads it.
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    for (int32 i = 0; i < numIns; ++i)
        getAudioInput(i)->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        getAudioOutput(i)->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    const AudioBus* bus = dir == kInput ? getAudioInput(index) : dir == kOutput ? getAudioOutput(index) : nullptr;
    if (!bus)
        return kResultFalse;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult AudioEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 AudioEffect::getLatencySamples() { return 0; }

tresult AudioEffect::setupProcessing(ProcessSetup& setup)
{
    // This is a virtual call: a derived class that also accepts 64-bit samples there widens what
    // is accepted here too. A refused set-up leaves the previous one in place.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    mProcessSetup = setup;
    return kResultOk;
}

tresult AudioEffect::setProcessing(TBool) { return kResultOk; }

tresult AudioEffect::process(ProcessData&) { return kNotImplemented; }

uint32 AudioEffect::getTailSamples() { return kNoTail; }

uint32 AudioEffect::getProcessContextRequirements() { return mProcessContextRequirements; }

tresult AudioEffect::queryInterface(const TUID iid, void** obj)
{
    if (queryAs<IAudioProcessor>(this, iid, obj) || queryAs<IProcessContextRequirements>(this, iid, obj))
        return kResultOk;
    return Component::queryInterface(iid, obj);
}

} // namespace Steinberg::Vst
