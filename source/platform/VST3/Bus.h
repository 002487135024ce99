#pragma once
// The buses a component declares: audio buses with a speaker arrangement,
// event buses with a number of MIDI channels, kept in one list per media type
// and direction.
#include "IComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Steinberg::Vst {

class Bus {
public:
    Bus(const TChar* name, BusType busType, int32 flags);
    virtual ~Bus() = default;

    bool isActive() const { return mActive; }
    void setActive(bool state) { mActive = state; }
    const std::u16string& getName() const { return mName; }
    void setName(const TChar* name) { mName = name ? name : u""; }
    BusType getBusType() const { return mBusType; }
    int32 getFlags() const { return mFlags; }
    /** Fills the name, bus type and flags of info. [main] */
    virtual bool getInfo(BusInfo& info) const;

private:
    std::u16string mName;
    BusType mBusType;
    int32 mFlags;
    bool mActive = false;
};

class AudioBus : public Bus {
public:
    AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arr);

    SpeakerArrangement getArrangement() const { return mSpeakerArr; }
    void setArrangement(SpeakerArrangement arr) { mSpeakerArr = arr; }
    /** Also the channel count of the arrangement. [main] */
    bool getInfo(BusInfo& info) const override;

private:
    SpeakerArrangement mSpeakerArr;
};

class EventBus : public Bus {
public:
    EventBus(const TChar* name, BusType busType, int32 flags, int32 channelCount);

    int32 getChannelCount() const { return mChannelCount; }
    /** Also the number of MIDI channels. [main] */
    bool getInfo(BusInfo& info) const override;

private:
    int32 mChannelCount;
};

class BusList : public std::vector<std::unique_ptr<Bus>> {
public:
    BusList(MediaType type, BusDirection direction) : mType(type), mDirection(direction) {}
    MediaType getType() const { return mType; }
    BusDirection getDirection() const { return mDirection; }
    /** The bus at index, or null. */
    Bus* busAt(int32 index) const;

private:
    MediaType mType;
    BusDirection mDirection;
};

} // namespace Steinberg::Vst
