/*
 * Describes buses to the host: the base fills the fields common to both kinds, and the audio and
 * event buses add their channel count before calling it.
 */
#include "Bus.h"

#include "SpeakerArrangement.h"
#include "VST3Strings.h"

namespace Steinberg::Vst {

Bus::Bus(const TChar* name, BusType busType, int32 flags) : mName(name ? name : u""), mBusType(busType), mFlags(flags)
{
}

bool Bus::getInfo(BusInfo& info) const
{
    strncpy16(info.name, mName.c_str(), 128);
    info.busType = mBusType;
    // The media type and direction are not written here; the BusList holds them, not the bus.
    info.flags = static_cast<uint32>(mFlags);
    return true;
}

AudioBus::AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arr)
    : Bus(name, busType, flags), mSpeakerArr(arr)
{
}

bool AudioBus::getInfo(BusInfo& info) const
{
    // Worked out from the current arrangement on each call, so a change through setArrangement
    // shows at once; stereo gives 2.
    info.channelCount = SpeakerArr::getChannelCount(mSpeakerArr);
    return Bus::getInfo(info);
}

EventBus::EventBus(const TChar* name, BusType busType, int32 flags, int32 channelCount)
    : Bus(name, busType, flags), mChannelCount(channelCount)
{
}

bool EventBus::getInfo(BusInfo& info) const
{
    info.channelCount = mChannelCount;
    return Bus::getInfo(info);
}

Bus* BusList::busAt(int32 index) const
{
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int32>(size()))
        return nullptr;
    return (*this)[static_cast<size_t>(index)].get();
}

} // namespace Steinberg::Vst
