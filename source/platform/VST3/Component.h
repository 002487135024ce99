#pragma once
// The processing component helper: the bus lists and the IComponent answers
// built on them. A single-component object has no separate controller class.
#include "Bus.h"
#include "ComponentBase.h"
#include "IComponent.h"
#include "SpeakerArrangement.h"

namespace Steinberg::Vst {

class Component : public ComponentBase, public IComponent {
public:
    Component();
    ~Component() override;

    /** [main] */
    tresult initialize(FUnknown* context) override;
    /** Removes every bus, then drops the host context. [main] */
    tresult terminate() override;

    /** The separate controller's class id when one was set, else kResultFalse. [main] */
    tresult getControllerClassId(TUID classId) override;
    /** kNotImplemented. [main] */
    tresult setIoMode(IoMode mode) override;
    /** [main] */
    int32 getBusCount(MediaType type, BusDirection dir) override;
    /** kInvalidArgument for an unknown list or index. [main] */
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    /** kNotImplemented. [main] */
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    /** kInvalidArgument for an unknown list or index. [main] */
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    /** kResultOk. [main] */
    tresult setActive(TBool state) override;
    /** kNotImplemented here. [main] */
    tresult setState(IBStream* state) override;
    /** kNotImplemented here. [main] */
    tresult getState(IBStream* state) override;

    /** Adds an audio input bus (default active). [main] */
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
        int32 flags = BusInfo::kDefaultActive);
    /** Adds an audio output bus (default active). [main] */
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
        int32 flags = BusInfo::kDefaultActive);
    /** Adds an event input bus of channels MIDI channels (default active). [main] */
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
        int32 flags = BusInfo::kDefaultActive);
    /** Adds an event output bus. [main] */
    EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType busType = kMain,
        int32 flags = BusInfo::kDefaultActive);
    /** The audio input or output bus at index, or null. [any] */
    AudioBus* getAudioInput(int32 index) const;
    AudioBus* getAudioOutput(int32 index) const;
    /** The event input bus at index, or null. [any] */
    EventBus* getEventInput(int32 index) const;
    /** [main] */
    void removeAudioBusses();
    void removeEventBusses();
    void removeAllBusses();
    /** The bus list of a media type and direction, or null. [any] */
    BusList* getBusList(MediaType type, BusDirection dir);
    const BusList* getBusList(MediaType type, BusDirection dir) const;
    /** Sets the class id getControllerClassId reports. [main] */
    void setControllerClass(const TUID cid);

    /** Answers IComponent, then the ComponentBase interfaces. [any] */
    tresult queryInterface(const TUID iid, void** obj) override;
    VST3_REFCOUNT_METHODS(ComponentBase)
    VST3_OBJECT(Component, ComponentBase)

protected:
    BusList mAudioInputs{kAudio, kInput};
    BusList mAudioOutputs{kAudio, kOutput};
    BusList mEventInputs{kEvent, kInput};
    BusList mEventOutputs{kEvent, kOutput};
    TUID mControllerClass = {};
};

} // namespace Steinberg::Vst
