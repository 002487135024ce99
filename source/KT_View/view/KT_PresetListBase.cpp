/*
 * Hands out the process-wide preset manager, installed or plain, and builds lists that only record
 * what they are asked. A reported preset change is first parked in the list and becomes the
 * current preset in a separate, later call, so the current name stays unchanged in between.
 */
#include "KT_PresetListBase.h"

#include "KT_PresetModuleNames.h"

namespace {
KT_PresetManager* sInstalled = nullptr;
}

KT_LeastPresetList::KT_LeastPresetList(KT_ViewMan* viewMan_, const char* moduleName_, const char* shortName,
    int type_, int flags_)
    : moduleName(moduleName_ ? moduleName_ : "")
    , presetModuleShortName(KT_PresetManager::presetModuleShortName(shortName))
    , type(type_)
    , flags(flags_)
    , viewMan(viewMan_)
{
}

void KT_LeastPresetList::presentPresetChanged(const char* name, const char* extension)
{
    // A second report before the first is applied overwrites it; only the latest counts.
    pendingName = name ? name : "";
    pendingExtension = extension ? extension : "";
    pending = true;
}

bool KT_LeastPresetList::applyPendingPreset()
{
    if (!pending)
        return false;
    // Cleared first, so another call without a new report answers false and changes nothing.
    pending = false;
    currentPresetName = pendingName;
    currentPresetExtension = pendingExtension;
    // "abc" becomes ".abc"; ".abc" and an empty extension stay as they are.
    if (!currentPresetExtension.empty() && currentPresetExtension[0] != '.')
        currentPresetExtension.insert(0, 1, '.');
    return true;
}

KT_PresetManager& KT_PresetManager::getInstance()
{
    static KT_PresetManager plain;
    return sInstalled ? *sInstalled : plain;
}

void KT_PresetManager::setInstance(KT_PresetManager* manager)
{
    sInstalled = manager;
}

KT_PresetListBase* KT_PresetManager::createModulePresetList(KT_ViewMan* viewMan, const char* moduleName,
    const char* shortName, int type, int flags)
{
    if (!moduleName || !*moduleName)
        return nullptr;
    return new KT_LeastPresetList(viewMan, moduleName, shortName ? shortName : moduleName, type, flags);
}

std::string KT_PresetManager::presetModuleShortName(const char* moduleName)
{
    return KT_Parser::presetModuleShortName(moduleName ? moduleName : "");
}
