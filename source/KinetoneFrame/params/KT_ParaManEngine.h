#pragma once
// What the core parameter module asks of the engine that owns it: the engine's
// identity and process record, the module tree as seen through global parameter
// indices and module indices, and the few engine operations a core parameter
// triggers. The audio manager implements it; tests implement it with a small
// engine of their own.

#include <cstdint>

struct KT_parameter;
struct KT_ProcessInfo;
struct KT_NameCell;

class KT_ParaManEngine {
public:
    virtual ~KT_ParaManEngine() = default;

    // Identity.
    /** The host's name as the wrapper gave it ("Live", "Bitwig Studio"), empty when unknown. [any] */
    virtual const char* getHostName() = 0;
    /** The plug-in API name of the running wrapper ("VST3", "AUv2 *"). [any] */
    virtual const char* getPluginAPI() = 0;
    /** The plug-in description's sub name (used in log lines). [any] */
    virtual const char* getPluginSubName() = 0;
    /** The plug-in description's maximum channels per bus. [any] */
    virtual int getChannelsPerBusMax() = 0;
    /** Whether the plug-in description declares modulation sources. [any] */
    virtual bool hasModSources() = 0;
    /** The engine's process record. [any] */
    virtual KT_ProcessInfo* getProcessInfo() = 0;
    /** The number of modulation sources of the engine (source 0 "none" included). [main] */
    virtual int getNumModSources() = 0;
    /** The integer value of an audio preference, when it exists. [main] */
    virtual bool getPreferenceValue(const char* key, int& value) = 0;
    /** The engine's storage of one of the core parameters it keeps ("MidiLed", "ChanMet", "inVU", "inPeak",
        "outVU", "outPeak", "ModGrps", "EditorW", "EditorH"), or null. [main] */
    virtual void* getCoreParameterStorage(const char* shortName) = 0;
    /** Input (or output) level of channel 0 to 31, negative for a channel without level. [any] */
    virtual float getInputLevel(int channel) = 0;
    virtual float getOutputLevel(int channel) = 0;

    // Engine operations.
    /** Reports a change to the host callback (1 parameter, 2 all values, 8 controller assignment). [any] */
    virtual void notifyHost(int code, int value) = 0;
    /** The product's hook at the end of the parameter-table build. [main] */
    virtual void setupParameters() = 0;
    /** Rebuild the modulation routing before the next render. [any] */
    virtual void requestModulationUpdate() = 0;
    virtual void removeMidiAssign(int parameter) = 0;
    virtual void setMidiLearnParameter(int parameter) = 0;
    virtual void addMidiLearnParameter(int parameter) = 0;
    virtual void clearMidiAssigns() = 0;
    /** Broadcasts a numbered message to the engine's modules (13: fill the modulation-source records given
        as data; 99: a new program given as value). [main] */
    virtual void sendMessage(int message, int value, void* data) = 0;

    // The module tree by global parameter index (in module order, the core module first).
    /** Parameters of the whole tree. [main] */
    virtual int getTreeParameterCount() = 0;
    /** Copies the description of a global index (module index and index in module set); false when the
        tree has no such parameter. [main] */
    virtual bool copyParameterInfo(int index, KT_parameter& out) = 0;
    /** The storage the owning module reads for a global index, or null. [main] */
    virtual void* findParameterPointer(int index) = 0;

    // Modules by module index.
    virtual int getNumModules() = 0;
    /** Whether a module with that index exists. [any] */
    virtual bool moduleExists(int module) = 0;
    /** Display name (after "short: ") and group number of a module's information record; null when none. [any] */
    virtual const char* getModuleDisplayName(int module) = 0;
    virtual int getModuleGroup(int module) = 0;
    /** Full name of a module for log lines ("Delay: Delay"), empty when none. [any] */
    virtual const char* getModuleFullName(int module) = 0;
    /** Whether a module takes part in rendering or carries object flag 0x20; a missing module counts as in
        use. [any] */
    virtual bool isModuleInUse(int module) = 0;
    virtual bool isModuleAlwaysActive(int module) = 0;
    virtual int getModuleAutomationID(int module) = 0;
    virtual void setModuleParameterBase(int module, int base) = 0;
    virtual int getModuleParameterBase(int module) = 0;
    virtual int getModuleParameterCount(int module) = 0;
    virtual int getModuleNumVoices(int module) = 0;
    virtual int getModuleNumModSources(int module) = 0;
    virtual int getModuleFirstModSource(int module) = 0;
    /** The module's reaction to a change of its parameter (it may change the value). [any] */
    virtual void moduleSetParameter(int module, int indexInModule, float* value, float* extra) = 0;
    virtual void moduleSetParameterComplex(int module, int indexInModule, const void* data, int length) = 0;
    /** The module's storage of one of its parameters, or null. [any] */
    virtual void* moduleParameterPointer(int module, int indexInModule) = 0;
    /** The module's value names of one of its parameters. [main] */
    virtual int moduleValueStrings(int module, int indexInModule, const KT_NameCell** names) = 0;
    /** Sends message 16 to a module (value: its index, data: its parameter values). [any] */
    virtual void moduleProcessChanged(int module) = 0;
};
