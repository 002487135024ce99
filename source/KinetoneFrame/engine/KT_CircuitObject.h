#pragma once
// An audio module that holds other modules and runs them: one slot record per
// child (or per instance of a child that runs once per channel group), a
// processing order, an "Active" switch per child that asks for one with a
// bypass crossfade, modulated children run on a private copy of their
// parameter values, and the list of active modules the main circuit walks.

#include "KT_AudioObject.h"
#include "KT_parameter.h"

#include <cstdint>
#include <vector>

class KT_ParameterProcessor;

class KT_CircuitObject : public KT_AudioObject {
public:
    static constexpr int kMaxRoutingParameters = 8;
    static constexpr int kMaxActiveEntries = 63;
    static constexpr uint8_t kEndOfList = 255;
    static constexpr int kSnapshotBytes = 8192;

    /** The state block: the current sub-block, then where a subclass keeps its own state. */
    struct State {
        int32_t count;
        int32_t start;
        void* extension;
    };
    /** A switch parameter's storage and the slot it switches. */
    struct Switch {
        int32_t value;
        int32_t slotNumber;
    };
    /** The fixed fields of the values block; switch records, slot records and the order follow. */
    struct Values {
        int32_t numSlots;
        int32_t orderCount;
        KT_ModuleSlot* slots;
        int32_t* order;
        int32_t circuitIndex;
        int32_t routingValues[kMaxRoutingParameters];
        int32_t numSwitches;
        uint8_t activeList[64];
        uint8_t runFlags[64];
        Switch* switches;
        uint8_t* end;
    };
    struct RoutingEntry {
        int choices;
        const KT_NameCell* valueNames;
        KT_parameter description;
    };

    /** A circuit offering channels audio channels to its children, their channel numbers shifted by
        channelOffset. [main] */
    KT_CircuitObject(KT_AudioMan* owner, const char* name, int channels, int channelOffset);
    /** Frees the parameter table, then the module tree part. [main] */
    ~KT_CircuitObject() override;

    /** Message 16 refetches process functions (of the slots whose values are data, or of all for null). */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** Adds a child; one needing more channels than the circuit has, or more slots than the values block
        can list, is logged and refused (the caller keeps it). [main] */
    void add(KT_Tree* child) override;
    int getParamStructSize() override;
    int getParamValuesSize() override;
    /** Fetches the process function of every slot that has none. [main] */
    void resetVoices() override;
    KT_parameter* getOwnParameterInfo(int index) override;
    int getValueStrings(int index, const KT_NameCell** out) override;
    void* getParameterPointer(int index) override;
    /** A routing change goes to the owner; a switch change starts or stops the child's crossfade. [main]
        [audio] */
    void setParameter(const int* index, float* value, int* extra) override;
    KT_ProcessFunction getProcessFunction(KT_ProcessInfo* info) override;
    /** Builds the parameter table, lays out the values block and fills the slots. [main] */
    void resetState(KT_ProcessInfo* info) override;
    bool isActiveInCircuit(int moduleIndex) override;

    virtual void setSplitChannels(int split);
    virtual void setSyncTrigger(bool on);
    /** Adds a routing parameter of choices values; returns its number, or −1 (logged) past 8. [main] */
    virtual int addRoutingParameter(int choices, const char* name, int defaultValue);
    /** The value names of routing parameter k (the table must outlive the circuit). [main] */
    virtual void setRoutingValueNames(int routing, const KT_NameCell* names);
    virtual int getRoutingValue(int routing);
    /** Sets the length of the processing order; 0 starts a new order for setModule. [main] */
    virtual void setOrderCount(int count);
    /** Appends the child of that full name to the processing order with the given channels. [main] */
    virtual void setModule(const char* fullName, int inputChannel, int outputChannel);
    virtual int getChannelOffset();
    virtual void setChannelOffset(int offset);
    /** Rebuilds the active list of the circuit whose slot is given (and of circuits inside it) and lets
        the parameter processors refresh their slots. [audio] */
    virtual void collectActiveModules(KT_ModuleSlot* ownSlot, KT_ProcessInfo* info);
    /** Lets the processors that target module modulate values; returns the processor to undo with. [audio] */
    virtual KT_ParameterProcessor* applyModulation(int start, int count, KT_AudioObject* module, void* values,
                                                   int voice, KT_ProcessInfo* info);
    /** Restores what the processors wrote, from processor back along the chain. [audio] */
    virtual void undoModulation(KT_AudioObject* module, KT_ParameterProcessor* processor);

    /** Runs one module's sub-block: snapshot or modulation, crossfade or process function, source values.
        [audio] */
    void runModule(int start, int count, KT_ModuleSlot* slot, KT_ProcessInfo* info);
    /** One sub-block of a fading slot, mixing the module's output with its dry input. [audio] */
    void bypassCrossfade(int start, int count, KT_ModuleSlot* slot, KT_ProcessInfo* info);
    /** Copies the last value of each of the module's source sections into the current-value table. [audio] */
    static void captureSourceValues(KT_AudioObject* module, int start, int count, KT_ProcessInfo* info);

    /** The values block the circuit runs on. [any] */
    Values* values() const { return reinterpret_cast<Values*>(paramValues); }
    int getNumRoutingParameters() const { return static_cast<int>(routingParameters.size()); }

    int capacity = 0;
    int channelOffset = 0;
    int numSlots = 0;
    int numActiveSwitches = 0;
    int numCircuitParameters = 0;
    std::vector<RoutingEntry> routingParameters;
    int splitChannels = 0;
    bool syncTrigger = false;
    KT_parameter* parameterTable = nullptr;
    int parameterTableRows = 0;
    KT_ProcessInfo* processInfo = nullptr;

protected:
    /** The size of the circuit's own values block, without a subclass's fields. [main] */
    int circuitValuesSize() const;

private:
    static void processCircuit(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info);
    void switchSlot(KT_ModuleSlot* slot, bool on);
    int slotsOf(KT_AudioObject* child) const;
};

/** The modulation buffer (16 floats per section) and the table of current modulation values. [audio] */
float* modulationSections(KT_ProcessInfo* info);
float* currentModulationValues(KT_ProcessInfo* info);

/** Replaces zeros, denormals, infinities and NaNs in count values by +0. [audio] */
void flushNonFinite(float* buffer, const int* count);
/** The same on groups of four floats (16-byte aligned). [audio] */
void flushNonFiniteBlocks(float* buffer, int groups);
