/*
 * Finds a parameter by names: the provider turns the module name into an index, then a scan over
 * the parameters returns the first one of that module whose short name matches.
 */
#include "KT_IParameterProvider.h"

#include "KT_ModuleInfo.h"
#include "KT_parameter.h"

#include <cstring>

namespace {

// The short name, or with aliases each of the zero-ended names in the cell, equals name.
bool shortNameMatches(const char* cell, size_t size, bool aliases, const char* name)
{
    const size_t nameLength = std::strlen(name);
    for (size_t at = 0; at < size && cell[at];) {
        // Bounded by the cell's size, so a name that fills the cell without a closing zero is
        // still read correctly.
        const size_t length = strnlen(cell + at, size - at);
        if (nameLength == length && std::memcmp(cell + at, name, length) == 0)
            return true;
        if (!aliases)
            return false;
        // Steps over the zero to the next alias: after "Cut" at 0 the next starts at 4.
        at += length + 1;
    }
    return false;
}

} // namespace

const KT_parameter* KT_findParameter(KT_IParameterProvider* provider, const char* module, const char* name)
{
    if (!provider || !module || !name)
        return nullptr;
    const KT_ModuleInfo* info = provider->findModuleInfo(module);
    if (!info || info->moduleIndex < 0)
        return nullptr;
    const int count = provider->getNumParameters();
    for (int i = 0; i < count; ++i) {
        const KT_parameter* p = provider->getParamInfo(i, false);
        if (p && p->moduleIndex == info->moduleIndex
            && shortNameMatches(p->shortName, sizeof(p->shortName), p->hasAliases != 0, name))
            return p;
    }
    return nullptr;
}
