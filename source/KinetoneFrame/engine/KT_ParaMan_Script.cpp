/*
 * Looks modules up by number and passes each request on to the module object found, so nothing is
 * cached here and every call sees the engine's current modules. A number without a module gives
 * null, false or -1 instead of a call. Named reads, writes and method calls share one helper that
 * turns the script's split path into the name given to the module's hook.
 */
#include "KT_ParaMan.h"

#include "KT_parameter.h"

#include <cstring>
#include <string>

// What the preset script reaches through the keyword manager: modules and parameters of this engine by
// name or number. Module names are matched against display names ("Core" for "PCore: Core").

int KT_ParaMan::getNumModules()
{
    return countModules();
}

const char* KT_ParaMan::getModuleName(int module)
{
    KT_AudioObject* object = moduleAt(module);
    return object ? object->getName() : nullptr;
}

bool KT_ParaMan::isModuleActive(int module)
{
    KT_AudioObject* object = moduleAt(module);
    return object && object->isActiveInCircuit(-1);
}

// -1 means there is no such module, which keeps it apart from a module that reports 0 parameters.
int KT_ParaMan::getModuleNumParameters(int module)
{
    KT_AudioObject* object = moduleAt(module);
    return object ? object->getNumParameters(false) : -1;
}

int KT_ParaMan::getModuleParameterBase(int module)
{
    KT_AudioObject* object = moduleAt(module);
    return object ? object->getParameterBase() : -1;
}

int KT_ParaMan::findModSource(const char* name)
{
    if (!name || !mSourceRecords)
        return -1;
    for (int i = 0; i < mNumSources; ++i) {
        // The length test refuses a name as long as the field or longer, which strncmp would
        // otherwise accept on its leading characters alone.
        if (std::strncmp(mSourceRecords[i].name, name, sizeof mSourceRecords[i].name) == 0
            && std::strlen(name) < sizeof mSourceRecords[i].name)
            return i;
    }
    return -1;
}

// Takes a data parameter out of the set writeComplexParameters would write; an index without a
// parameter is ignored.
void KT_ParaMan::clearPendingMark(int index)
{
    if (KT_parameter* p = getParamInfo(index))
        markFlags(*p, KT_parameter::kPending, false);
}

namespace {

// The segments after module and parameter, joined by dots: the name a module's data hook takes.
std::string hookName(const char* const* segments, int count)
{
    // Segments {"Osc", "Wave", "points", "3"} with count 4 give "points.3"; a count of 2 or less
    // gives an empty name.
    std::string name;
    for (int k = 2; k < count; ++k) {
        if (k > 2)
            name += '.';
        name += segments[k];
    }
    return name;
}

} // namespace

// The joined name lives only until the hook returns.
bool KT_ParaMan::readNamedValue(int module, int indexInModule, const char* const* segments, int count, float* out)
{
    KT_AudioObject* object = moduleAt(module);
    return object && out && object->readObjectValue(indexInModule, hookName(segments, count).c_str(), out) != 0;
}

bool KT_ParaMan::writeNamedValue(int module, int indexInModule, const char* const* segments, int count,
                                 float value)
{
    KT_AudioObject* object = moduleAt(module);
    return object && object->writeObjectValue(indexInModule, hookName(segments, count).c_str(), &value) != 0;
}

bool KT_ParaMan::callNamedMethod(int module, int indexInModule, const char* const* segments, int count,
                                 const float* arguments, int argumentCount)
{
    (void)argumentCount;
    KT_AudioObject* object = moduleAt(module);
    return object
        && object->callObjectMethod(indexInModule, hookName(segments, count).c_str(), const_cast<float*>(arguments))
        != 0;
}
