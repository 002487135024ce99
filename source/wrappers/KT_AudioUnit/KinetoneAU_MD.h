#pragma once
// The bundle's Audio Unit music device: the same engine as the effect, with
// no audio input in the product's layout, several output buses, note
// tracking (so a reset releases every held note) and the music device's own
// channel rules. Hosts reach it through KinetoneMDFactory.

#include "KT_AUUnit.h"
#include "MusicDeviceBase.h"

#include <cstdint>

class KinetoneMD : public KT_AUUnit<ausdk::MusicDeviceBase> {
public:
    static constexpr int kChannels = 16;
    static constexpr int kNotes = 128;

    /** Builds the unit and its engaged engine; mono products get one-channel buses. [main] */
    explicit KinetoneMD(AudioComponentInstance instance);
    ~KinetoneMD() override;

    /** -10868 when the bus configuration fails canInitializeIO; else sets the sample rate and resets the
        engine; once initialised, parameter changes wait for the blocks. [main] */
    OSStatus Initialize() override;
    /** Releases every tracked note, then resets the engine. [main] [audio] */
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    /** The shared properties; the bypass property's answer is logged. [main] */
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData) override;
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         const void* inData, UInt32 inDataSize) override;
    /** The render body; always noErr. [audio] */
    OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames) override;
    /** The engine's latency in seconds. [main] */
    Float64 GetLatency() override;
    UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;
    /** -10878 for channel counts the product's layout does not allow (also while initialised). [main] */
    OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                const AudioStreamBasicDescription& previous,
                                const AudioStreamBasicDescription& format) override;
    /** Queues the note and counts it as held. [audio] */
    OSStatus StartNote(MusicDeviceInstrumentID instrument, MusicDeviceGroupID group, NoteInstanceID* outNoteInstanceID,
                       UInt32 offsetSampleFrame, const MusicDeviceNoteParams& params) override;
    /** Queues the note-off and counts the note as released (never below zero). [audio] */
    OSStatus StopNote(MusicDeviceGroupID group, NoteInstanceID noteInstanceID, UInt32 offsetSampleFrame) override;
    /** One engine event "all notes off". [audio] */
    OSStatus HandleAllNotesOff(UInt8 channel) override;
    /** Note-offs for the channel's notes, one "all notes off" event and an engine reset. [audio] */
    OSStatus HandleAllSoundOff(UInt8 channel) override;

    /** Whether the buses can be initialised as they are. [main] */
    bool canInitializeIO();
    /** The render body, also exported under this name. [audio] Allocates nothing, takes no lock. */
    void Render16742(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames) noexcept;

    /** Started and not yet stopped notes of a channel and note number. [any] */
    uint16_t heldCount(int channel, int note) const { return mNoteCounts[channel & 15][note & 127]; }
    int32_t soundingCount(int channel) const { return mSounding[channel & 15]; }

private:
    uint16_t mNoteCounts[kChannels][kNotes] {};
    int32_t mSounding[kChannels] {};
};

/** The component factory of the music device. [main] */
extern "C" void* KinetoneMDFactory(const AudioComponentDescription* description);
