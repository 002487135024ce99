#pragma once
// A "Presets" list whose preset database is ready or not, and a headless view interface that offers it:
// what preset access (and so every drop the editor blocks without it) needs in tests.

#include "KT_Headless_View_Interface.h"
#include "KT_PresetListBase.h"

#include <string>

class PresetsList : public KT_LeastPresetList {
public:
    explicit PresetsList(KT_ViewMan* viewMan) : KT_LeastPresetList(viewMan, "Presets", "Presets", 0, 0) {}
    // Only compared with null: any address stands for the database.
    KT_Presets::Database* getDatabase(int access) override
    {
        return ready && access == 1 ? reinterpret_cast<KT_Presets::Database*>(this) : nullptr;
    }
    bool ready = true;
};

class PresetsInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    KT_PresetListBase* getModulePresetList(const char* name) override
    {
        return presets && std::string(name) == "Presets" ? presets : KT_Headless_View_Interface::getModulePresetList(name);
    }
    KT_PresetListBase* presets = nullptr;
};
