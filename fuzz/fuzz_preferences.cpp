// Preference files: the product's file in the maker's folder, read as the engine reads it at engage
// into the product's audio preferences.
#include "FuzzSupport.h"

#include "KT_DataFolders.h"
#include "KT_Preferences.h"
#include "KT_PreferencesAudio.h"
#include "KT_ProcessDescription.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Brindlesky_AudioMan& engine = kt_fuzz::engine();
    const KT_ProcessDescription* description = engine.getPluginConfig();
    static const std::string path = [description] {
        const auto product = KT_Preferences::ProductNames::of(*description);
        const auto folder = SFindDirectory(8, 0, product.manufacturer, product.main, product.sub, kFolderCreate);
        return folder ? (*folder / KT_Preferences::preferencesFileName(product)).string() : std::string();
    }();
    KT_PreferencesAudio* preferences = KT_PreferencesAudio::getInstance(description);
    if (path.empty() || !preferences)
        return 0;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    preferences->readStoredPreferences();
    return 0;
}
