#pragma once
// What the core parameter module asks of the engine that owns it beyond what
// every module's owner offers (process record, host notification) and what the
// module tree answers itself (modules, their parameters and sources): the
// engine's identity, its preferences and levels, and the few engine operations
// a core parameter triggers. The audio manager implements it next to
// KT_AudioMan; tests implement it with a small engine of their own.

#include <string>

class KT_PresetAdapter;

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
    /** The product's hook at the end of the parameter-table build. [main] */
    virtual void setupParameters() = 0;
    /** Rebuild the modulation routing before the next render. [any] */
    virtual void requestModulationUpdate() = 0;
    virtual void removeMidiAssign(int parameter) = 0;
    virtual void setMidiLearnParameter(int parameter) = 0;
    virtual void addMidiLearnParameter(int parameter) = 0;
    virtual void clearMidiAssigns() = 0;

    // Preset text.
    /** The engine's own feature tags for the preset being read, which the preference "Auto Tag Features" may
        put in place of the preset's; empty when the engine offers none (the base offers none). [main] */
    virtual std::string getAutomaticFeatureText() { return {}; }
    /** The preset adapter registered for presets of the named product, or null. [main] An engine that keeps
        no adapters answers null. */
    virtual KT_PresetAdapter* findPresetAdapter(const char* productName)
    {
        (void)productName;
        return nullptr;
    }
};
