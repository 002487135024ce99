/*
 * Holds a module's preset change from presentPresetChanged until applyPendingPreset makes it
 * current, and creates such lists under a shortened module name.
 */
#include "ModulePresetList.h"

#include <cctype>

ModulePresetList::ModulePresetList(KT_ViewMan* viewMan_, const char* moduleName_, const char* shortName, int type_,
    int flags_)
    : moduleName(moduleName_ ? moduleName_ : "")
    , presetModuleShortName(KT_PresetManager::presetModuleShortName(shortName))
    , type(type_)
    , flags(flags_)
    , viewMan(viewMan_)
{
}

void ModulePresetList::presentPresetChanged(const char* name, const char* extension)
{
    // A second change before applyPendingPreset replaces the first.
    pendingName = name ? name : "";
    pendingExtension = extension ? extension : "";
    pending = true;
}

bool ModulePresetList::applyPendingPreset()
{
    if (!pending)
        return false;
    pending = false;
    currentPresetName = pendingName;
    currentPresetExtension = pendingExtension;
    // An extension "abc" becomes ".abc", while an empty one stays empty.
    if (!currentPresetExtension.empty() && currentPresetExtension[0] != '.')
        currentPresetExtension.insert(0, ".");
    return true;
}

KT_PresetManager& KT_PresetManager::getInstance()
{
    static KT_PresetManager instance;
    return instance;
}

ModulePresetList* KT_PresetManager::createModulePresetList(KT_ViewMan* viewMan, const char* moduleName,
    const char* shortName, int type, int flags)
{
    if (!moduleName || !*moduleName)
        return nullptr;
    // The manager keeps no pointer to the new list; it belongs to the caller.
    return new ModulePresetList(viewMan, moduleName, shortName ? shortName : moduleName, type, flags);
}

std::string KT_PresetManager::presetModuleShortName(const char* moduleName)
{
    std::string name = moduleName ? moduleName : "";
    // "Synth /Lead" is cut to "Synth " and then trimmed to "Synth"; a name that begins with a
    // slash gives an empty one.
    const size_t slash = name.find('/');
    if (slash != std::string::npos)
        name.resize(slash);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
    return name;
}
