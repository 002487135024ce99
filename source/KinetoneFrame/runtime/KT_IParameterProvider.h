#pragma once
// The parameter access interface through which wrappers, value converters and
// the editor read an instance's parameters. The audio manager implements it over
// its own tables; every editor view interface implements it over the copies it
// holds of them.

#include "KT_ValueToString.h"

struct KT_ModuleInfo;
struct KT_parameter;

class KT_IParameterProvider {
public:
    virtual ~KT_IParameterProvider() = default;

    /** The description of a parameter by internal index, or by published index when published is set;
        null for an unknown index. [any] */
    virtual const KT_parameter* getParamInfo(int index, bool published) = 0;
    /** The number of all parameters. [any] */
    virtual int getNumParameters() = 0;
    /** The number of published parameters (published set) or of all. [any] */
    virtual int getNumPublishedParameters(bool published) = 0;
    /** The number of modules. [any] */
    virtual int getNumModules() = 0;
    /** The information record of the module with that index; null for an unknown index. [any] */
    virtual const KT_ModuleInfo* getModuleInfo(int moduleIndex) = 0;
    /** The information record of the module one of whose short names equals the name exactly; null
        when none does. [any] */
    virtual const KT_ModuleInfo* findModuleInfo(const char* name) = 0;
    /** Whether the instance has a bypass parameter of its own. [any] */
    virtual bool hasBypassParameter() = 0;
    /** The current value of a parameter (internal or published index), in its own units; 0 for an unknown
        index. [any] */
    virtual float getParameterValue(int index, bool published) = 0;
    /** Sets a parameter (internal or published index) in its own units; an unknown index changes nothing.
        [main] [audio] */
    virtual void setParameterValue(int index, bool published, float value) = 0;
    /** The display texts of the given value of a parameter (internal index); the empty result for an
        unknown parameter. [any] */
    virtual KT_ValueToString::Result getValueString(int index, const KT_ValueToString::Value* value, int flags) = 0;
    /** The display texts of a parameter's current value (internal index); the empty result for an unknown
        parameter. [any] */
    virtual KT_ValueToString::Result getParameterValueString(int index, int flags) = 0;
    /** The display texts of a parameter's current value in one of its alternative representations; the
        empty result for an unknown parameter or alternative. [any] */
    virtual KT_ValueToString::Result getParameterAlternativeValueString(int index, int alternative, int flags) = 0;
    /** The display texts of the given value in one of the parameter's alternative representations; the
        empty result for an unknown parameter or alternative. [any] */
    virtual KT_ValueToString::Result getAlternativeValueString(int index, const KT_ValueToString::Value* value,
                                                               int alternative, int flags) = 0;
};

/** The parameter of the module with that short name whose short name (or, for a parameter with aliases, one
    of its names) equals name exactly; none when the provider has no such module or parameter. [any] */
const KT_parameter* KT_findParameter(KT_IParameterProvider* provider, const char* module, const char* name);
