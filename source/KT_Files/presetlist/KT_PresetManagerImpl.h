#pragma once
// The process's preset manager once the preset browser is part of the
// plug-in: installed with KT_PresetManager::setInstance, it hands the editor
// the browser's preference descriptions, which the editor registers at its
// start like its own. Lists are still made by the plain manager. Main thread.

#include "KT_PresetListBase.h"

class KT_PresetManagerImpl : public KT_PresetManager {
public:
    /** Appends the eighteen "PresetBrowser" descriptions in the order the preset list holds them. [main] */
    void appendPreferenceDescriptions(std::vector<KT_PreferenceDeclaration>& descriptions) override;
};
