// Folders on the clipboard: the item a folder drag or copy puts there and the
// content its promise makes when the receiver asks for it.

#include "PresetFolderClipboard.h"

#include "KT_Clipboard.h"
#include "KT_DataFolders.h"
#include "KT_Dialog.h"
#include "KT_Log.h"
#include "KT_PresetModuleNames.h"
#include "KT_PresetCompatibility.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"
#include "PresetFolderPacking.h"
#include "PresetListCompatibility.h"
#include "PresetListItem.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

void appendWithModuleInfo(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Item item, const PresetFolder& folder)
{
    // The module information has to be added before the item is moved into the clipboard. A folder
    // outside a list's tree is still added, only without it.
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

// Kind 2 promises a packed archive; every other kind promises the folder itself and adds its tree
// path as a string, from which findPromisedFolder finds the folder again.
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

// A file folder has a real directory, so kinds 0 and 1 hand over its path directly and nothing has
// to be made later. Kind 2 promises an archive as in the base class, and any other kind adds
// nothing to the clipboard.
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
    // Only the archive is made here; any other type is logged and answered with an empty string.
    if (type != KT_Clipboard::kFolderPacked) {
        debugPrint("%s", fmt::format("ERROR: folder '{}' can't make content of clipboard type {}.", getName(), type).c_str());
        return {};
    }
    // Nobody is asked for an archive: a taken name gives "<name> 2.zip"; a failed archive is removed and
    // answers nothing, so the receiver is never handed a partial file.
    std::string stem = getExportName();
    if (const std::string* dropName = item.userValue<std::string>(KT_Clipboard::kUD_DropName)) {
        stem = *dropName;
        // packedFolderItem stored the drop name with ".zip", while packFolder is given the bare
        // stem: "Bass.zip" becomes "Bass". The size test leaves a name that is nothing but ".zip"
        // as it is, so the stem never becomes empty by this cut.
        if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".zip") == 0)
            stem.resize(stem.size() - 4);
    }
    return PresetFolderPacking::packFolder(*this, destination, stem);
}

namespace PresetFolderClipboard {

PresetFolder* findPromisedFolder(const KT_Clipboard::Item& item, const ModulePresetList& list)
{
    // Zero means compatible. The check comes before the lookup, so a tree path from an unsuitable
    // module is never resolved in this list's tree.
    if (item.checkCompatibility(list) != 0 || !list.getRootFolder())
        return nullptr;
    // Items without this string give null, among them packed folders and the plain directories
    // that PresetFileFolder puts on the clipboard.
    const std::optional<std::string> treePath = item.getString(KT_Clipboard::kFolderDBPath);
    return treePath ? list.getRootFolder()->findDBPathInPresets(*treePath) : nullptr;
}

std::vector<std::string> collectPromisedFolderPresetPaths(const KT_Clipboard::Item& item, const ModulePresetList& list)
{
    std::vector<std::string> paths;
    PresetFolder* folder = findPromisedFolder(item, list);
    if (!folder)
        return paths;
    auto addRows = [&paths](PresetFolder& from) {
        for (const PresetListItem& row : from.getPresets())
            paths.push_back(row.getPath());
    };
    // Takes the folder's own rows first and then those of its direct children; deeper folders are
    // left out. A folder with 3 presets and two children with 2 and 4 gives 9 paths, in that
    // order.
    addRows(*folder);
    for (const auto& child : folder->getChildren())
        addRows(*child);
    return paths;
}

// Stops at the first file that doesn't fit and shows one message for the whole drop. With kinds 0,
// 3, 2, 5 the third file brings up the "different module" text and the fourth is never scanned. An
// empty list passes.
bool checkDroppedPresetFiles(const ModulePresetList& list, const std::vector<std::string>& files)
{
    const std::string product = KT_Parser::runningSubProduct(list);
    const std::string module = KT_Parser::presetModuleShortName(list.getShortName());
    for (const std::string& file : files) {
        const int kind = KT_Parser::scanFileForProduct(file, product, module, false, true).kind;
        if (kind == 0 || kind == 3)
            continue;
        const char* text = kind == 1   ? "Presets in drag are designed for a different product."
                           : kind == 2 ? "Presets in drag are designed for a different module."
                           : kind == 5 ? "Files can't be accessed."
                                       : "Files of unknown format.";
        KT_Dialog::showMessageBox("Drag & Drop Error", text, KT_Dialog::kButtonOk, KT_Dialog::kStyleInformational);
        return false;
    }
    return true;
}

namespace {

// Made once per process with mkdtemp: a fixed name in the shared temporary folder could be another
// user's folder or a link planted there.
std::string privatePromiseFolder()
{
    // The static runs its initialiser once, and later calls get the same folder. If it throws,
    // nothing is stored and the next call tries again.
    static const std::string folder = [] {
        // An empty TMPDIR counts as unset.
        const char* tmpdir = std::getenv("TMPDIR");
        const std::string base = tmpdir && *tmpdir ? std::string(tmpdir) : KT_STD::getTempFolder();
        std::string pattern = (std::filesystem::path(base) / "kt_promised_XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy of the
        // pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            throw std::runtime_error(fmt::format("mkdtemp failed: {}", std::strerror(errno)));
        return std::string(buffer.data());
    }();
    return folder;
}

} // namespace

std::string getPromisedFavouritesFile(KT_Clipboard::Item& item)
{
    const KT_Clipboard::Item::Entry* entry = item.findEntry({ KT_Clipboard::kFileKind, { KT_Clipboard::kFavourites }, {} });
    if (!entry)
        return {};
    // A file that already exists is answered by its own path; nothing is copied to the temporary
    // folder.
    if (!entry->promised) {
        const KT_Clipboard::Path* path = boost::get<KT_Clipboard::Path>(&entry->value);
        return path ? path->string() : std::string();
    }
    // An item whose promise was already kept answers the same path again, without asking the
    // promiser or clearing the folder a second time.
    if (const std::string* made = item.userValue<std::string>(KT_Clipboard::kUD_PromisedPath))
        return *made;
    // Declared outside the try block so the error message can name it; it is still empty there if
    // making the folder is what failed.
    std::string folder;
    try {
        folder = privatePromiseFolder();
        // Each promise replaces the previous one's file.
        for (const auto& old : std::filesystem::directory_iterator(folder))
            std::filesystem::remove_all(old.path());
        const std::optional<KT_Clipboard::Path> made = item.getPromisedFile(folder, KT_Clipboard::kFavourites);
        if (!made)
            return {};
        // Remembered only after success, so a failed attempt can be repeated with the same item.
        item.setUserData(KT_Clipboard::kUD_PromisedPath, made->string());
        return made->string();
    } catch (const std::exception& e) {
        debugPrint("%s", fmt::format("ERROR: Can't create temp file {} - {}", folder, e.what()).c_str());
        return {};
    }
}

} // namespace PresetFolderClipboard
