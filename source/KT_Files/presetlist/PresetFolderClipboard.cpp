// Folders on the clipboard: the item a folder drag or copy puts there and the
// content its promise makes when the receiver asks for it.

#include "KT_Clipboard.h"
#include "KT_Log.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"
#include "PresetFolderPacking.h"

#include <fmt/format.h>

namespace {

void appendWithModuleInfo(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Item item, const PresetFolder& folder)
{
    if (const ModulePresetList* list = folder.getPresetList())
        item.addModuleInfo(*list);
    clipboard.addItem(std::move(item));
}

KT_Clipboard::Item packedFolderItem(const PresetFolder& folder, KT_Clipboard::Promiser* promiser)
{
    KT_Clipboard::Item item;
    item.addPromise(promiser, KT_Clipboard::kFileKind, KT_Clipboard::kFolderPacked);
    // The receiver names the file after this, so it is one clean component like every folder name.
    item.setUserData(KT_Clipboard::kUD_DropName, PresetFolderPacking::cleanName(folder.getExportName()) + ".zip");
    return item;
}

} // namespace

void PresetFolder::addClipboardItem(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Promiser* promiser, int dragKind)
{
    if (dragKind == 2) {
        appendWithModuleInfo(clipboard, packedFolderItem(*this, promiser), *this);
        return;
    }
    KT_Clipboard::Item item;
    item.addPromise(promiser, KT_Clipboard::kFileKind, KT_Clipboard::kFolder);
    item.setUserData(KT_Clipboard::kUD_DropName, PresetFolderPacking::cleanName(getExportName()));
    item.addString(getTreePath(), KT_Clipboard::kFolderDBPath);
    appendWithModuleInfo(clipboard, std::move(item), *this);
}

void PresetFileFolder::addClipboardItem(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Promiser* promiser, int dragKind)
{
    if (dragKind == 2) {
        appendWithModuleInfo(clipboard, packedFolderItem(*this, promiser), *this);
        return;
    }
    if (dragKind != 0 && dragKind != 1)
        return;
    KT_Clipboard::Item item;
    item.addFile(getFSPath(), KT_Clipboard::kFolder);
    appendWithModuleInfo(clipboard, std::move(item), *this);
}

std::string PresetFolder::fulfillPromise(const KT_Clipboard::Item& item, int type, const std::string& destination)
{
    if (type != KT_Clipboard::kFolderPacked) {
        debugPrint("%s", fmt::format("ERROR: folder '{}' can't make content of clipboard type {}.", getName(), type).c_str());
        return {};
    }
    // Nobody is asked for an archive: a taken name gives "<name> 2.zip"; a failed archive is removed and
    // answers nothing, so the receiver is never handed a partial file.
    std::string stem = getExportName();
    if (const std::string* dropName = item.userValue<std::string>(KT_Clipboard::kUD_DropName)) {
        stem = *dropName;
        if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".zip") == 0)
            stem.resize(stem.size() - 4);
    }
    return PresetFolderPacking::packFolder(*this, destination, stem);
}
