/*
 * Both operations ignore their arguments and return an empty vector, leaving list, folder and
 * clipboard as they were.
 */
#include "KT_PresetListClipboard.h"

namespace KT_PresetListClipboard {

std::vector<std::string> copyToClipboard(ModulePresetList&, const std::vector<std::string>&, KT_Clipboard::Clipboard&)
{
    return {};
}

std::vector<std::string> copyFromClipboard(ModulePresetList&, PresetFolder*, const KT_Clipboard::Clipboard&)
{
    return {};
}

} // namespace KT_PresetListClipboard
