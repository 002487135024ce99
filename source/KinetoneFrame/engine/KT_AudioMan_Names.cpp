// Short controller names: the hooks from which the NKS export and the editor
// build controller labels of at most 8 characters.
#include "KT_AudioMan.h"

#include "KT_AudioObject.h"
#include "KT_Log.h"
#include "KT_Unicode.h"
#include "KT_parameter.h"

#include <cstring>

namespace {

// Counted in characters as KT_STD::countUTF8Clusters returns them, not in bytes: a name with
// accented letters may take more than 8 bytes and still fit.
constexpr size_t kShortNameLength = 8;

} // namespace

KT_NameMap KT_AudioMan::getNameMap()
{
    return {};
}

std::vector<std::string> KT_AudioMan::getNameList()
{
    return {};
}

KT_ModuleNameLists KT_AudioMan::getModuleNameLists()
{
    KT_ModuleNameLists lists;
    for (int i = 0; i < getNumModules(); ++i)
        if (KT_AudioObject* module = getModule(i))
            lists.emplace(module->getDisplayName(), module->getModuleLabel());
    return lists;
}

// Tries three sources in turn: the module's own short-name map, the parameter's long name if it
// fits, then the name as given. The last one is not shortened, so callers can receive more than 8
// characters; a null parameter name gives an empty string.
std::string KT_AudioMan::getParamStr8(const char* moduleName, const char* parameterName)
{
    const std::string given = parameterName ? parameterName : "";
    KT_AudioObject* module = findModule(moduleName);
    if (!module) {
        debugPrint(KT_LogLevel::error, "ERROR: KT_AudioMan::getParamStr8 -> module not found for long name %s",
                   moduleName ? moduleName : "");
        return given;
    }
    // Held in a local because the iterator found in it is read afterwards.
    const std::map<std::string, std::string> names = module->getShortParameterNames();
    if (auto it = names.find(given); it != names.end())
        return it->second;
    // findParameter logs a parameter the module does not have.
    const KT_parameter* p = findParameter(module->getModuleIndex(), given.c_str());
    if (!p)
        return given;
    // The length is bounded by the field size, so a long name that fills the field without a
    // terminator is still read correctly.
    std::string longName(p->longName, strnlen(p->longName, sizeof p->longName));
    if (KT_STD::countUTF8Clusters(longName) <= kShortNameLength) // characters as a reader counts them
        return longName;
    debugPrint(KT_LogLevel::warning, "WARNING: KT_AudioMan::getParamStr8 -> orig param name too long %s", p->longName);
    return given;
}

KT_ModuleNameMaps KT_AudioMan::getModuleNameMaps()
{
    KT_ModuleNameMaps maps;
    for (int i = 0; i < getNumModules(); ++i) {
        KT_AudioObject* module = getModule(i);
        if (!module)
            continue;
        const std::string display = module->getDisplayName();
        // Keyed by display name and parameter name together, since two modules may use the same
        // parameter name.
        for (auto& [key, value] : module->getShortParameterNames())
            maps.emplace(std::make_pair(display, key), value);
    }
    return maps;
}

KT_NameTable KT_AudioMan::takeNameTable(KT_NameTable table)
{
    return table;
}
