#include "PresetListCompatibility.h"

#include "KT_Clipboard.h"
#include "KT_ModuleHeader.h"
#include "KT_PresetCompatibility.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const char* pluginName(const ModulePresetList& list, bool sub)
{
    const KT_ViewMan* viewMan = list.getViewManager();
    if (!viewMan)
        return "";
    return sub ? viewMan->getPluginInfo().sub : viewMan->getPluginInfo().main;
}

// The description's names are fixed-size fields: never read past them.
std::string nameField(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::string subProduct(const ModulePresetList& list)
{
    return nameField(pluginName(list, true), sizeof(KT_ProcessDescription::sub));
}

} // namespace


namespace KT_Parser {

std::string runningSubProduct(const ModulePresetList& list)
{
    return subProduct(list);
}

KT_Clipboard::Error checkCompatibility(const KT_Clipboard::Item& item, const ModulePresetList& list,
                                       const std::string& path)
{
    for (const KT_Clipboard::Item::Entry& e : item.getEntries())
        if (e.type == KT_Clipboard::kShortModuleType)
            return static_cast<KT_Clipboard::Error>(item.checkCompatibility(list));
    return checkPathCompatibility(path, subProduct(list), list.getShortName());
}

} // namespace KT_Parser
