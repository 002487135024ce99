#pragma once
// What the browser and the inspector share about searches: a new search of
// the history becomes the list's selected folder.

#include "ModulePresetList.h"
#include "PresetFolder.h"

#include <memory>

namespace KT_BrowserSearch {

/** Selects the first search folder below the list's root that holds the item (notifying); nothing when
    none does. [main] */
inline void selectSearchFolder(ModulePresetList& list, const KT_Presets::SearchItem* item)
{
    if (!item || !list.getRootFolder())
        return;
    PresetFolder* folder = list.getRootFolder()->findFolderIf([item](const PresetFolder& f) {
        auto* search = dynamic_cast<const PresetSearchItemFolder*>(&f);
        return search && search->getItem().get() == item;
    });
    if (folder)
        list.setSelectedFolder(folder, true);
}

} // namespace KT_BrowserSearch
