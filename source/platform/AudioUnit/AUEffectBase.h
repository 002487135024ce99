#pragma once
// The effect base: one input bus and one output bus, a channel-pair check at
// initialisation, in-place processing when the channel counts agree, and the
// host bypass (while bypassed the input is passed through and the unit's
// processing is not called).

#include "AUBase.h"

namespace ausdk {

class AUEffectBase : public AUBase {
public:
    /** An effect with one input and one output bus. [main] */
    AUEffectBase(AudioComponentInstance instance, bool inProcessesInPlace = true);

    /** Refuses with kAudioUnitErr_FormatNotSupported a channel pair SupportedNumChannels does not allow
        (without a table: input and output must agree). [main] */
    OSStatus Initialize() override;
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32& outDataSize, bool& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData) override;
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         const void* inData, UInt32 inDataSize) override;
    /** Pulls the main input and calls ProcessBufferLists (or passes the input through while bypassed). [audio]
        kAudioUnitErr_NoConnection without an input, or the pull's status. */
    OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames) override;
    /** Processes one block; the base copies the input to the output. [audio] */
    virtual OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& inBuffer,
                                        AudioBufferList& outBuffer, UInt32 frames);
    bool SupportsTail() override { return true; }

    bool ProcessesInPlace() const { return mProcessesInPlace; }
    void SetProcessesInPlace(bool inPlace) { mProcessesInPlace = inPlace; }
    bool IsBypassEffect() const { return mBypassEffect; }
    void SetBypassEffect(bool bypass) { mBypassEffect = bypass; }

    /** True when (in, out) is allowed by the pairs (wildcards -1 and -2 as the platform defines them). [any] */
    static bool ChannelPairAllowed(const AUChannelInfo* pairs, UInt32 count, SInt16 in, SInt16 out);

private:
    bool mProcessesInPlace;
    bool mBypassEffect = false;
};

} // namespace ausdk
