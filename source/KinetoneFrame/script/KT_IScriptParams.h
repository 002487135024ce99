#pragma once
// What the preset script reaches of an engine: modules and parameters by name or
// number, parameter descriptions and values, and the reading position of the
// preset text being read. The core parameter module "PCore" implements it; the
// script layer sits below the engine layer and knows the engine only through
// this. Lookups may move search cursors of the implementation, so none of these
// operations is const.

struct KT_parameter;
class KT_AudioObjectMethod;

class KT_IScriptParams {
public:
    virtual ~KT_IScriptParams() = default;

    /** The index of the module whose short name is name, or -1. [reader] */
    virtual int findModuleIndex(const char* name) = 0;
    /** The global index of the parameter of that module whose long name is name, or -1. [reader] */
    virtual int findParameterIndex(int moduleIndex, const char* name) = 0;
    /** The number of parameters of the engine. [reader] */
    virtual int getParameterCount() const = 0;
    /** The description of the parameter with that global index, or null when there is none. [reader] */
    virtual const KT_parameter* getParamInfo(int globalIndex) = 0;
    /** The parameter's current value (0 for an unknown index); published: the index is a published one.
        [reader] */
    virtual float getParameterValue(int index, bool published) = 0;
    /** Writes a value through the parameter module's checked path (range check, smoothing, module
        reaction); immediate skips smoothing. [reader] Unknown index: nothing happens. */
    virtual void setParameterValue(int globalIndex, bool immediate, float value, float sampleRate) = 0;
    /** Clears the preset reader's pending mark (flag 0x4000000) of the parameter. [reader] */
    virtual void clearPendingMark(int globalIndex) = 0;

    /** The number of modules of the engine. [reader] */
    virtual int getNumModules() = 0;
    /** The module's name ("Delay: Delay"), or null when there is no module with that index. [reader] */
    virtual const char* getModuleName(int moduleIndex) = 0;
    /** Whether the module takes part in rendering now. [reader] False for an unknown module. */
    virtual bool isModuleActive(int moduleIndex) = 0;
    /** The module's number of parameters, -1 for an unknown module. [reader] */
    virtual int getModuleNumParameters(int moduleIndex) = 0;
    /** The global index of the module's first parameter, -1 for an unknown module. [reader] */
    virtual int getModuleParameterBase(int moduleIndex) = 0;

    /** The number of modulation sources. [reader] */
    virtual int getNumModSources() const = 0;
    /** The index of the modulation source of that name, or -1. [reader] */
    virtual int findModSource(const char* name) = 0;

    /** The read position in the preset text being read. [reader] */
    virtual int getReadPosition() const = 0;
    /** Moves the read position in the preset text being read. [reader] */
    virtual void setReadPosition(int position) = 0;

    // Hooks of data parameters (kind 4): a module may read, write or call a named value of its data.
    // The base module answers none of them.
    /** Reads a named value of a data parameter into out. [reader] False when the module has none. */
    virtual bool readNamedValue(int /*moduleIndex*/, int /*indexInModule*/, const char* const* /*segments*/,
                                int /*count*/, float* /*out*/)
    {
        return false;
    }
    /** Writes a named value of a data parameter. [reader] False when the module has none. */
    virtual bool writeNamedValue(int /*moduleIndex*/, int /*indexInModule*/, const char* const* /*segments*/,
                                 int /*count*/, float /*value*/)
    {
        return false;
    }
    /** A new method object of the module for the name's segments after the module (the keyword manager
        takes ownership), or null. [reader] The base module offers none. */
    virtual KT_AudioObjectMethod* findMethod(int /*moduleIndex*/, const char* const* /*segments*/, int /*count*/)
    {
        return nullptr;
    }
    /** Calls a named method of a data parameter. [reader] False when the module has none. */
    virtual bool callNamedMethod(int /*moduleIndex*/, int /*indexInModule*/, const char* const* /*segments*/,
                                 int /*count*/, const float* /*arguments*/, int /*argumentCount*/)
    {
        return false;
    }
};
