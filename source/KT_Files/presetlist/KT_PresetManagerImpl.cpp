/*
 * Appends copies of the preset browser's preference declarations, in their own order, behind
 * whatever the caller's list already holds.
 */
#include "KT_PresetManagerImpl.h"

#include "KT_View_IPreferenceListener.h"
#include "ModulePresetList.h"

void KT_PresetManagerImpl::appendPreferenceDescriptions(std::vector<KT_PreferenceDeclaration>& descriptions)
{
    const std::vector<KT_PreferenceDeclaration>& browser = ModulePresetList::preferenceDefinitions();
    descriptions.insert(descriptions.end(), browser.begin(), browser.end());
}
