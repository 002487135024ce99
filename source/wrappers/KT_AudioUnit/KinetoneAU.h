#pragma once
// The bundle's Audio Unit effect (an effect that also takes MIDI). Each
// instance owns one engine; see KT_AUCore for what it shares with the music
// device. Hosts reach it through KinetoneAUFactory.

#include "AUMIDIEffectBase.h"
#include "KT_AUUnit.h"

class KinetoneAU : public KT_AUUnit<ausdk::AUMIDIEffectBase> {
public:
    /** Builds the unit (in-place processing allowed) and its engaged engine for the component instance. [main]
        Throws what the engine throws. */
    explicit KinetoneAU(AudioComponentInstance instance);
    /** Saves the MIDI settings of the product's last instance, disengages and deletes the engine. [main] */
    ~KinetoneAU() override;

    /** Checks the channel configuration (-10875 for a zero or too large output, or an input that is zero or
        larger than the output), names an unnamed sidechain, sets the sample rate and resets the engine; then
        the effect base's pair check (-10868); once initialised, parameter changes wait for the blocks. [main] */
    OSStatus Initialize() override;
    /** Sets the sample rate and resets the engine, for any scope and element. [main] [audio] */
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    /** Processes one block: the render body. [audio] noErr. */
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& inBuffer,
                                AudioBufferList& outBuffer, UInt32 frames) override;
    /** -10876 without a connected main input; pulls the sidechain; then the effect base's render
        (a failure is logged as "error %d"). [audio] */
    OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames) override;
    /** The engine's latency in seconds (logged). [main] */
    Float64 GetLatency() override;
    UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;
    /** -10849 while initialised; -10878 for channel counts outside 1..max or an output beyond the buses. [main] */
    OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                const AudioStreamBasicDescription& previous,
                                const AudioStreamBasicDescription& format) override;
    /** Note-offs for notes 0 to 127 of the channel. [audio] */
    OSStatus HandleAllNotesOff(UInt8 channel) override;

    /** The render body, also exported under this name: buffers into the process record, the musical
        context, one engine render. [audio] Allocates nothing, takes no lock. */
    void ProcessBufferLists16742(AudioUnitRenderActionFlags& flags, const AudioBufferList& inBuffer,
                                 AudioBufferList& outBuffer, UInt32 frames) noexcept;
};

/** The component factory of the effect: a plug-in interface whose open builds a KinetoneAU. [main] */
extern "C" void* KinetoneAUFactory(const AudioComponentDescription* description);
