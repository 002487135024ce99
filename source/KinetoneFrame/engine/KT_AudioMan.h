#pragma once
// The engine of one plug-in instance: what the audio modules ask of their owner
// (parameter records and values by engine-wide index, the module table, the
// process record, the random generator of the parameter randomiser), its
// identity (plug-in code, instance record, host and API names, description),
// its engine properties and preferences, its messages, and its link back to the
// wrapper: the host callback and the engine timer that ticks every 0.05 s on the
// run loop of the thread that engaged it. The parameter operations answer
// neutrally (no parameter, no module) until the parameter table is attached.

#include "KT_EventChains.h"
#include "KT_Object.h"
#include "KT_ProcessDescription.h"

#include <cstdint>

class AudioPrefStandIn;
class KT_AudioObject;
class KT_CircuitObject;
class KT_InterComObject;
class KT_ObjectHost;
struct KT_InstanceRec;
struct KT_ProcessInfo;
struct KT_parameter;
namespace platform {
class RunLoopTimer;
}

/** The wrapper's hook: (code, value, user pointer). */
using KT_HostCallback = void (*)(int32_t code, int32_t value, void* user);
using KT_IdleCallback = void (*)(void* user);

/** Host callback codes. */
namespace KT_HostCode {
inline constexpr int kPageChanged = 0;
inline constexpr int kParameterChanged = 1;
inline constexpr int kAllParametersChanged = 2;
inline constexpr int kLatencyChanged = 3;
inline constexpr int kMidiAssignChanged = 8;
inline constexpr int kTimerTick = 11;
inline constexpr int kTitlesChanged = 12;
} // namespace KT_HostCode

class KT_AudioMan : public KT_Object, public KT_MidiEventChain, public KT_GateEventChain {
public:
    // Engine states.
    static constexpr int kStateConstructed = 0;
    static constexpr int kStateEngaging = 1;
    static constexpr int kStateEngaged = 2;
    // Latency report mask bits: when idle runs.
    static constexpr int kReportEveryTick = 1;
    static constexpr int kReportEvery20thTick = 2;
    static constexpr int kReportAfterReset = 8;
    static constexpr int kReportAfterTransport = 16;
    static constexpr int kNumEngineProperties = 12;
    static constexpr int kNameSize = 128;
    static constexpr double kTimerInterval = 0.05;
    // Engine properties with actions.
    static constexpr int kPropertyEditorEnable = 0;
    static constexpr int kPropertyBaseLatency = 1;
    static constexpr int kPropertyListParameters = 2;
    static constexpr int kPropertyMidiSmoothing = 4;

    /** A bare engine for test doubles of the module tree: no object host, no report; class flags 1. [main] */
    KT_AudioMan();
    /** An engine registered in host; with a null host it logs the host and system report and creates its own
        object host ("AudioHost", 256 objects). [main] */
    KT_AudioMan(KT_ObjectHost* host, int channelCapacity, int voices);
    /** Disengages when not yet closing, releases the instance's share of its record and deletes its own
        object host. [the engaging thread] */
    ~KT_AudioMan() override;

    KT_AudioMan(const KT_AudioMan&) = delete;
    KT_AudioMan& operator=(const KT_AudioMan&) = delete;

    const char* getName() const override;

    /** Handles messages 8 (InterCom subjects for "AudioMan"), 25, 33, 66, 83, 192 and 198, then passes every
        message to the object base. [the sender's thread] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;

    // Lifecycle and host link ---------------------------------------------------------------------------

    /** Marks the engine closing, removes the engine timer and clears the host callback; idempotent.
        [the engaging thread] */
    virtual void disengage();
    /** Stores the wrapper's callback and its user pointer (null clears). [main] */
    virtual void setHostCallback(KT_HostCallback callback, void* user);
    /** Stores the idle callback called at the end of every timer tick. [main] */
    virtual void setIdleCallback(KT_IdleCallback callback, void* user);
    /** Calls the host callback with (code, value, user) when one is set and the engine is engaged; else
        nothing. [any] */
    virtual void notifyHost(int code, int value);
    /** Hook receiving the text of message 198; empty in the base. [main] */
    virtual void setPluginInitState(const char* text);
    /** Stores the latency the modules report and adds the 16-sample base buffer while engine property 1 is
        set; a new total is reported by the next idle. [main] */
    virtual void setLatency(int samples);
    /** The main circuit's latency in samples; 0 without one. [main] */
    virtual int getLatency();
    /** Reports a pending latency change (code 3) when the report mask is not 0. [main] */
    virtual void idle();
    /** Hook for the product's housekeeping with the milliseconds since the previous tick; empty. [main] */
    virtual void handleIdleTime(float milliseconds);
    /** The engine timer's body: idle by the report mask, idle time, latency, the idle and host callbacks
        (code 11 only with a non-null user pointer). [the engaging thread] */
    void timerTick();
    /** The state: 0 constructed, 1 engaging, 2 engaged. [any] */
    int getEngineState() const { return engineState; }
    /** The moments at which idle reports (bits 1, 2, 8, 16). [any] */
    int getLatencyReportMask() const { return reportMask; }
    /** A reset or a transport change happened: the next tick reports latency for masks 8 or 16. [any] */
    void notifyReset() { resetHappened = true; }
    void notifyTransportChanged() { transportChanged = true; }

    // Identity -----------------------------------------------------------------------------------------

    /** The description of the running plug-in. [any] */
    virtual KT_ProcessDescription* getPluginConfig() { return &description; }
    /** Takes the instance record of the code (counting this instance) and copies the definition record's
        channel fields into the description; an unknown code logs "ALERT! No plug-in definition for Plug-In
        ID %X". [main] */
    virtual void setPluginID(int32_t code);
    virtual int32_t getPluginID() { return pluginCode; }
    /** The record shared by the instances of this code; null without one. [main] */
    virtual KT_InstanceRec* getInstanceRecord();
    /** The live instances of this code; 0 without a record. [main] */
    virtual int getNumInstances();
    /** Stores at most 127 characters; "Cubase" and "Nuendo" set report mask 24, "Bitwig Studio" clears the
        not-Bitwig flag. [main] */
    virtual void setHostName(const char* name);
    virtual const char* getHostName() { return hostName; }
    /** Stores at most 127 characters of the plug-in API name. [main] */
    virtual void setPluginAPI(const char* name);
    virtual const char* getPluginAPI() { return pluginAPI; }
    bool isNotBitwig() const { return notBitwig; }

    // Properties and preferences ---------------------------------------------------------------------

    /** Runs the property's action (0 editor enable, 1 base latency, 2 parameter listing, 4 MIDI smoothing) and
        stores the value; an index outside 0-11 is refused. [main] */
    virtual void setEngineProperty(int index, int value);
    /** The stored value; 0 for an index outside 0-11. [any] */
    virtual int getEngineProperty(int index);
    /** Applies a preference value; a preference with an engine property sets it. An unknown name or value
        is logged. [main] */
    virtual void setPreference(const char* name, const char* value);
    /** The preference, or null (logged without preferences). [main] */
    virtual AudioPrefStandIn* getPreference(const char* name);
    /** Hook after a preference changed; empty. [main] */
    virtual void preferenceChanged(AudioPrefStandIn* preference);
    /** Applies every stored preference to the engine and reloads the state. [main] */
    virtual void loadPreferences();
    /** Writes the current state and reads it back; empty until the state text exists. [main] */
    virtual void reloadState();

    // Messages and render mode ------------------------------------------------------------------------

    /** Queues a message for the editor in the InterCom module; logged without one. [any] */
    virtual void messageToInterCom(const char* addressees, const char* subject, const char* text);
    KT_InterComObject* getInterCom() { return interCom; }
    /** Stores a changed mode, logs it and sends message 111 with it to all objects. [main] */
    virtual void setRenderMode(int mode);
    virtual int getRenderMode() { return renderMode; }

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
    /** The module of the tree whose full name equals the name or whose short name (or an alternative)
        does; null when none does. [main] */
    virtual KT_AudioObject* findModule(const char* name);

    /** One step of the engine's random generator, mapped to [low, high). [main] [audio] */
    float randomInRange(float low, float high);

protected:
    /** Creates the engine timer on the calling thread's run loop (common modes), first fire now. [main] */
    void startEngineTimer();
    void printHostReport();
    void handleInterCom(KT_InterComObject* sender);

    KT_ProcessInfo* processInfo = nullptr;
    KT_ProcessDescription description;
    KT_AudioObject* mainCircuit = nullptr;
    KT_InterComObject* interCom = nullptr;
    KT_ObjectHost* ownHost = nullptr;
    int channelCapacity = 2;
    int numVoices = 0;
    int32_t pluginCode = -1;
    char hostName[kNameSize] = "unknown";
    char pluginAPI[kNameSize] = "unknown";
    bool notBitwig = true;
    int engineProperties[kNumEngineProperties] {};
    int renderMode = -1;
    int moduleCount = 0;

    int engineState = kStateConstructed;
    bool closing = false;
    platform::RunLoopTimer* engineTimer = nullptr;
    uint64_t lastTickNs = 0;
    int tickCountdown = 0;
    int reportMask = kReportEveryTick;
    bool latencyPending = false;
    bool resetHappened = false;
    bool transportChanged = false;
    int latencySeen = 0;
    int latencySet = 0;
    KT_HostCallback hostCallback = nullptr;
    void* hostUser = nullptr;
    KT_IdleCallback idleCallback = nullptr;
    void* idleUser = nullptr;

private:
    uint32_t randomZ = 5687865;
    uint32_t randomW = 65107134;
};
