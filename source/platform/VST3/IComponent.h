#pragma once
// The processing component's host-facing face: controller class, I/O mode,
// buses, activation and state.
#include "IPluginBase.h"

namespace Steinberg {
class IBStream;
namespace Vst {

/** One bus of the component. 276 bytes. */
struct BusInfo {
    enum BusFlags : uint32 { kDefaultActive = 1, kIsControlVoltage = 2 };

    MediaType mediaType;
    BusDirection direction;
    /** Audio: the number of channels; events: the number of MIDI channels. */
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};

/** 12 bytes. */
struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    /** -1: all channels. */
    int32 channel;
};

class IComponent : public IPluginBase {
public:
    /** The class id of a separate controller; a single-component object fails. [main] */
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

    VST3_DECLARE_IID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

} // namespace Vst
} // namespace Steinberg
