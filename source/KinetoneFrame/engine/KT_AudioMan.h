#pragma once
// The engine of one plug-in instance. So far this holds what the audio modules
// ask of their owner: parameter records and values by engine-wide index, the
// host notification, the module table, the process record and the random
// generator of the parameter randomiser. Every operation answers neutrally
// here (no parameter, no module) until the parameter table and the module
// bookkeeping are built on top of it.

#include "KT_EventChains.h"
#include "KT_Object.h"

#include <cstdint>

class KT_AudioObject;
class KT_CircuitObject;
struct KT_ProcessInfo;
struct KT_parameter;

class KT_AudioMan : public KT_Object, public KT_MidiEventChain, public KT_GateEventChain {
public:
    /** An engine with no process record yet; class flags 1. [main] */
    KT_AudioMan();
    ~KT_AudioMan() override;

    KT_AudioMan(const KT_AudioMan&) = delete;
    KT_AudioMan& operator=(const KT_AudioMan&) = delete;

    const char* getName() const override;

    /** Reports an engine event to the wrapper (code 1: parameter index changed). [main] [audio] The base
        reports nothing. */
    virtual void notifyHost(int code, int value);
    /** Hook: a circuit's routing parameter changed. [main] [audio] Empty in the base. */
    virtual void circuitRoutingChanged(KT_CircuitObject* circuit, int routing, int value);
    /** The process record (null before engage). [any] */
    virtual KT_ProcessInfo* getProcessInfo();
    /** The description of an engine parameter (internal index, or published index when published is
        set); null for an unknown index. [any] */
    virtual KT_parameter* getParamInfo(int index, bool published = false);
    /** The internal index of the parameter with that index within the module of that number; −1 when there
        is none. [any] */
    virtual int findParameterIndex(int moduleIndex, int indexInModule);
    /** Sets an engine parameter. [main] [audio] An unknown index changes nothing. */
    virtual void setParameterValue(int index, bool published, float value);
    /** The current value of an engine parameter; 0 for an unknown index. [any] */
    virtual float getParameterValue(int index, bool published);
    /** The module with that module index; null when there is none. [any] */
    virtual KT_AudioObject* getModule(int index);

    /** One step of the engine's random generator, mapped to [low, high). [main] [audio] */
    float randomInRange(float low, float high);

protected:
    KT_ProcessInfo* processInfo = nullptr;

private:
    uint32_t randomZ = 5687865;
    uint32_t randomW = 65107134;
};
