#pragma once
// An effect that also takes MIDI: the effect base first, the MIDI base second.

#include "AUEffectBase.h"
#include "AUMIDIBase.h"

namespace ausdk {

class AUMIDIEffectBase : public AUEffectBase, public AUMIDIBase {
public:
    AUMIDIEffectBase(AudioComponentInstance instance, bool inProcessesInPlace = false)
        : AUEffectBase(instance, inProcessesInPlace)
        , AUMIDIBase(*static_cast<AUBase*>(this))
    {
    }
    OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame) override
    {
        return AUMIDIBase::MIDIEvent(status, data1, data2, offsetSampleFrame);
    }
    OSStatus SysEx(const UInt8* data, UInt32 length) override { return AUMIDIBase::SysEx(data, length); }
};

} // namespace ausdk
