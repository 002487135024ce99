/*
 * Keeps four bus lists, one for each pairing of audio or event with input or output, and answers
 * the host's bus questions from them. The add methods fill the lists; counting, describing and
 * activating go through getBusList to choose the list, then busAt to choose the bus. The lists own
 * their busses, so a pointer from an add or get method must not be used once its list is cleared,
 * which terminate also does.
 */
#include "Component.h"

#include <cstring>

namespace Steinberg::Vst {

Component::Component() = default;
Component::~Component() = default;

tresult Component::initialize(FUnknown* context) { return ComponentBase::initialize(context); }

// The controller class id is left in place, so it still answers after a later initialize, while
// the busses have to be added again.
tresult Component::terminate()
{
    removeAllBusses();
    return ComponentBase::terminate();
}

tresult Component::getControllerClassId(TUID classId)
{
    // One non-zero byte is enough to count as set; with 16 zero bytes classId is left unwritten.
    for (char c : mControllerClass)
        if (c != 0) {
            std::memcpy(classId, mControllerClass, sizeof(TUID));
            return kResultTrue;
        }
    return kResultFalse;
}

tresult Component::setIoMode(IoMode) { return kNotImplemented; }

int32 Component::getBusCount(MediaType type, BusDirection dir)
{
    const BusList* list = getBusList(type, dir);
    return list ? static_cast<int32>(list->size()) : 0;
}

tresult Component::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
    const BusList* list = getBusList(type, dir);
    const Bus* bus = list ? list->busAt(index) : nullptr;
    if (!bus)
        return kInvalidArgument;
    // Cleared first so that whatever bus->getInfo does not fill reads as zero; clearing later
    // would wipe the type and direction. On the failure path above, info stays untouched.
    std::memset(&info, 0, sizeof(info));
    info.mediaType = type;
    info.direction = dir;
    bus->getInfo(info);
    return kResultTrue;
}

tresult Component::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult Component::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = getBusList(type, dir);
    Bus* bus = list ? list->busAt(index) : nullptr;
    if (!bus)
        return kInvalidArgument;
    // TBool is an integer, so any non-zero value, not just 1, activates the bus.
    bus->setActive(state != 0);
    return kResultTrue;
}

tresult Component::setActive(TBool) { return kResultOk; }

tresult Component::setState(IBStream*) { return kNotImplemented; }

tresult Component::getState(IBStream*) { return kNotImplemented; }

namespace {
template <class B, class... Args>
B* addBus(BusList& list, Args&&... args)
{
    auto bus = std::make_unique<B>(std::forward<Args>(args)...);
    // Taken before the move, because the unique_ptr is null afterwards.
    B* raw = bus.get();
    list.push_back(std::move(bus));
    return raw;
}
} // namespace

AudioBus* Component::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
    // The constructor order differs from this method's: the arrangement goes last, after type and
    // flags.
    return addBus<AudioBus>(mAudioInputs, name, busType, flags, arr);
}

AudioBus* Component::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
    return addBus<AudioBus>(mAudioOutputs, name, busType, flags, arr);
}

EventBus* Component::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
    return addBus<EventBus>(mEventInputs, name, busType, flags, channels);
}

EventBus* Component::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
    return addBus<EventBus>(mEventOutputs, name, busType, flags, channels);
}

// The cast is unchecked: it relies on this list holding AudioBus objects only, as addAudioInput
// ensures. A null from busAt stays null.
AudioBus* Component::getAudioInput(int32 index) const { return static_cast<AudioBus*>(mAudioInputs.busAt(index)); }

AudioBus* Component::getAudioOutput(int32 index) const { return static_cast<AudioBus*>(mAudioOutputs.busAt(index)); }

EventBus* Component::getEventInput(int32 index) const { return static_cast<EventBus*>(mEventInputs.busAt(index)); }

void Component::removeAudioBusses()
{
    mAudioInputs.clear();
    mAudioOutputs.clear();
}

void Component::removeEventBusses()
{
    mEventInputs.clear();
    mEventOutputs.clear();
}

void Component::removeAllBusses()
{
    removeAudioBusses();
    removeEventBusses();
}

const BusList* Component::getBusList(MediaType type, BusDirection dir) const
{
    if (type == kAudio)
        return dir == kInput ? &mAudioInputs : dir == kOutput ? &mAudioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &mEventInputs : dir == kOutput ? &mEventOutputs : nullptr;
    return nullptr;
}

BusList* Component::getBusList(MediaType type, BusDirection dir)
{
    // The cast to const selects the other overload; without it this method would call itself
    // forever. Casting const away again is allowed because this object is not const here.
    return const_cast<BusList*>(static_cast<const Component*>(this)->getBusList(type, dir));
}

void Component::setControllerClass(const TUID cid) { std::memcpy(mControllerClass, cid, sizeof(TUID)); }

tresult Component::queryInterface(const TUID iid, void** obj)
{
    if (queryAs<IComponent>(this, iid, obj))
        return kResultOk;
    return ComponentBase::queryInterface(iid, obj);
}

} // namespace Steinberg::Vst
