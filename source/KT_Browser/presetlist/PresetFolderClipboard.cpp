// Folders on the clipboard: the item a folder drag or copy puts there and the
// content its promise makes when the receiver asks for it.

#include "PresetFolderClipboard.h"

#include "KT_Clipboard.h"
#include "KT_DataFolders.h"
#include "KT_ArchiveJobs.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_DragDrop.h"
#include "KT_FileNames.h"
#include "KT_Log.h"
#include "KT_PresetModuleNames.h"
#include "KT_PresetCompatibility.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"
#include "PresetFolderPacking.h"
#include "PresetListCompatibility.h"
#include "PresetListItem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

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

namespace {

namespace fs = std::filesystem;

bool pathExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

/** Whether the folder lists a preset that lies in dir or below it. */
bool listsPresetsInside(PresetFolder& folder, const fs::path& dir)
{
    std::error_code error;
    const fs::path inside = fs::weakly_canonical(dir, error);
    if (error)
        return false;
    for (const PresetListItem& row : folder.getPresets()) {
        const fs::path rowDir = fs::weakly_canonical(row.getFSPath(), error);
        if (error)
            continue;
        const fs::path relative = rowDir.lexically_relative(inside);
        if (!relative.empty() && *relative.begin() != "..")
            return true;
    }
    return false;
}

/** The name in the destination, else the first free "<name> 2", "<name> 3", ... */
fs::path freeNameBeside(const fs::path& destination, const std::string& name)
{
    fs::path target = destination / name;
    for (int n = 2; pathExists(target); ++n)
        target = destination / (name + " " + std::to_string(n));
    return target;
}

/** The file name in the destination, else the first free "<stem> 2<extension>", ... */
fs::path freeFileNameBeside(const fs::path& destination, const std::string& name)
{
    const fs::path file(name);
    fs::path target = destination / name;
    for (int n = 2; pathExists(target); ++n)
        target = destination / (file.stem().string() + " " + std::to_string(n) + file.extension().string());
    return target;
}

} // namespace

std::string PresetFolder::fulfillPromise(const KT_Clipboard::Item& item, int type, const std::string& destination)
{
    std::string name = getExportName();
    if (const std::string* dropName = item.userValue<std::string>(KT_Clipboard::kUD_DropName))
        name = *dropName;
    if (type == KT_Clipboard::kFolderPacked) {
        // Nobody is asked for an archive: a taken name gives "<name> 2.zip"; a failed archive is removed and
        // answers nothing, so the receiver is never handed a partial file.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0)
            name.resize(name.size() - 4);
        return PresetFolderPacking::packFolder(*this, destination, name);
    }
    if (type != KT_Clipboard::kFolder && type != KT_Clipboard::kFavourites) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: folder '{}' can't make content of clipboard type {}.", getName(), type).c_str());
        return {};
    }
    // The name comes with the item: one clean component, so nothing lands outside the destination.
    name = PresetFolderPacking::cleanName(name);
    const fs::path dir(destination);
    fs::path target = dir / name;
    bool replacing = false;
    if (pathExists(target)) {
        ModulePresetList* list = getPresetList();
        const auto fill = [&](const char* text) {
            const std::vector<std::pair<const char*, std::string>> values
                = { { "type", type == KT_Clipboard::kFolder ? "Folder" : "File" }, { "path", destination }, { "name", name } };
            return list ? list->fillText(text, values) : std::string(text);
        };
        // Replacing a folder that holds the very presets being exported would delete them.
        std::vector<std::string> buttons = { "Replace", "Keep Both", "Stop" };
        if (type == KT_Clipboard::kFolder && listsPresetsInside(*this, target))
            buttons.erase(buttons.begin());
        const std::string answer = KT_FileArchive::showMessageBox(
            list ? list->getViewManager() : nullptr, fill("{type} already exists"),
            fill("At '{path}' {type} '{name}' already exists"), buttons, 2);
        // Only an answer that names what to do writes anything; no answer keeps the existing file.
        if (answer != "Keep Both" && answer != "Replace")
            return {};
        if (answer == "Keep Both")
            target = type == KT_Clipboard::kFolder ? freeNameBeside(dir, name) : freeFileNameBeside(dir, name);
        else if (answer == "Replace" && buttons.front() == "Replace")
            replacing = true;
    }
    if (!replacing)
        return exportContent(item, type, target.string()) ? target.string() : std::string();

    // The new content is made beside the old one first; only once it is whole does the old one go.
    const fs::path made = freeNameBeside(dir, ".new." + name);
    if (!exportContent(item, type, made.string())) {
        std::error_code error;
        fs::remove_all(made, error);
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: '{}' was kept: its replacement could not be written.", target.string()).c_str());
        return {};
    }
    const fs::path aside = freeNameBeside(dir, ".delete." + name);
    std::error_code error;
    fs::rename(target, aside, error);
    if (!error)
        fs::rename(made, target, error);
    if (error) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: could not replace '{}': {}", target.string(), error.message()).c_str());
        std::error_code ignored;
        if (!pathExists(target))
            fs::rename(aside, target, ignored);
        fs::remove_all(made, ignored);
        return {};
    }
    fs::remove_all(aside, error);
    return target.string();
}

namespace {

bool exportFolderContent(PresetFolder& folder, const std::string& destination, size_t maxLength)
{
    const fs::path dir(destination);
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: could not create folder '{}': {}", destination, error.message()).c_str());
        return false;
    }
    bool complete = true;
    const auto copy = [&](const fs::path& source, const fs::path& target) {
        std::error_code failed;
        // copy_options::none never replaces a file that is there.
        fs::copy_file(source, target, fs::copy_options::none, failed);
        if (failed) {
            debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: could not copy '{}' to '{}': {}", source.string(), target.string(),
                                         failed.message())
                                 .c_str());
            complete = false;
        }
    };
    std::vector<fs::path> aside;
    for (const PresetListItem& row : folder.getPresets()) {
        const fs::path source(row.getPath());
        const fs::path target = dir / source.filename();
        std::error_code same;
        if (fs::equivalent(source, target, same))
            continue;
        if (pathExists(target))
            aside.push_back(source);
        else
            copy(source, target);
    }
    for (const auto& child : folder.getChildren())
        complete = exportFolderContent(*child, (dir / PresetFolderPacking::cleanName(child->getExportName())).string(),
                                       maxLength)
            && complete;
    for (const fs::path& source : aside) {
        try {
            const boost::filesystem::path target = KT_STD::nextFreeName(
                destination, source.stem().string(), maxLength, source.extension().string(), ' ', 2);
            if (target.empty()) {
                complete = false;
                continue;
            }
            copy(source, target.string());
        } catch (const std::exception& e) {
            debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: could not copy '{}': {}", source.string(), e.what()).c_str());
            complete = false;
        }
    }
    return complete;
}

} // namespace

bool PresetFolder::exportContent(const KT_Clipboard::Item&, int, const std::string& destination)
{
    const ModulePresetList* list = getPresetList();
    return exportFolderContent(*this, destination,
                               list && list->getMaxNameLength() > 0 ? size_t(list->getMaxNameLength()) : SIZE_MAX);
}

KT_DragDrop::DropFeedback PresetFolder::getDropOperation(KT_DragDrop::Session&)
{
    return {};
}

std::vector<std::string> PresetFolder::handleDrop(KT_DragDrop::Session&)
{
    return {};
}

namespace PresetFolderClipboard {

PresetFolder* findPromisedFolder(const KT_Clipboard::Item& item, const ModulePresetList& list)
{
    if (item.checkCompatibility(list) != 0 || !list.getRootFolder())
        return nullptr;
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
    addRows(*folder);
    for (const auto& child : folder->getChildren())
        addRows(*child);
    return paths;
}

std::vector<std::string> collectDroppedPresetPaths(KT_DragDrop::Session& session, const ModulePresetList& list,
                                                   bool anyFile)
{
    const auto accept = [anyFile](const std::string& path) {
        const fs::path file(path);
        const std::string name = file.filename().string();
        return name.rfind("._", 0) != 0 && (anyFile || file.extension() == ".z2i");
    };
    std::vector<int> accepted;
    try {
        if (anyFile) {
            accepted = list.getAcceptedClipboardTypes();
        } else {
            const int type = list.getClipboardType();
            accepted = { type == KT_Clipboard::kPatch ? int(KT_Clipboard::kZ2IPreset) : type };
        }
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: no drop for this list: {}", e.what()).c_str());
        return {};
    }
    accepted.push_back(KT_Clipboard::kFolder);

    std::vector<std::string> paths;
    for (const KT_Clipboard::Item& item : session.getClipboard().getItems()) {
        for (const KT_Clipboard::Item::Entry& entry : item.getEntries()) {
            if (entry.kind != KT_Clipboard::kFileKind
                || std::find(accepted.begin(), accepted.end(), int(entry.type)) == accepted.end())
                continue;
            if (entry.type == KT_Clipboard::kFolder && entry.promised) {
                const std::vector<std::string> promised = collectPromisedFolderPresetPaths(item, list);
                paths.insert(paths.end(), promised.begin(), promised.end());
                continue;
            }
            const KT_Clipboard::Path* path = boost::get<KT_Clipboard::Path>(&entry.value);
            if (entry.promised || !path)
                continue;
            if (entry.type == KT_Clipboard::kFolder) {
                if (!list.isPresetInTree(path->string(), accept))
                    continue;
                std::vector<std::string> below;
                std::error_code error;
                fs::recursive_directory_iterator it(path->string(), fs::directory_options::skip_permission_denied, error);
                for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
                    std::error_code typeError;
                    if (it->is_regular_file(typeError) && accept(it->path().string()))
                        below.push_back(it->path().string());
                }
                std::sort(below.begin(), below.end());
                paths.insert(paths.end(), below.begin(), below.end());
                continue;
            }
            if (item.checkCompatibility(list) == 0 && list.isPresetInTree(path->string(), accept))
                paths.push_back(path->string());
        }
    }
    return paths;
}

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
        KT_Dialog::showPlainMessageBox(list.getViewManager(), "Drag & Drop Error", text, KT_Dialog::kButtonOk, KT_Dialog::kStyleInformational);
        return false;
    }
    return true;
}

namespace {

// The folder goes with its last file when the module is unloaded or the process ends: a host session
// leaves nothing behind in the temporary folder. A forked child that ends leaves its parent's folder.
struct PromiseFolder {
    std::string path;
    pid_t owner = getpid();
    ~PromiseFolder()
    {
        std::error_code ignored;
        if (getpid() == owner)
            std::filesystem::remove_all(path, ignored);
    }
};

// Made once per process with mkdtemp: a fixed name in the shared temporary folder could be another
// user's folder or a link planted there.
std::string privatePromiseFolder()
{
    static const PromiseFolder folder { [] {
        const char* tmpdir = std::getenv("TMPDIR");
        const std::string base = tmpdir && *tmpdir ? std::string(tmpdir) : KT_STD::getTempFolder();
        std::string pattern = (std::filesystem::path(base) / "kt_promised_XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            throw std::runtime_error(fmt::format("mkdtemp failed: {}", std::strerror(errno)));
        return std::string(buffer.data());
    }() };
    return folder.path;
}

} // namespace

std::string getPromisedFavouritesFile(KT_Clipboard::Item& item)
{
    const KT_Clipboard::Item::Entry* entry = item.findEntry({ KT_Clipboard::kFileKind, { KT_Clipboard::kFavourites }, {} });
    if (!entry)
        return {};
    if (!entry->promised) {
        const KT_Clipboard::Path* path = boost::get<KT_Clipboard::Path>(&entry->value);
        return path ? path->string() : std::string();
    }
    if (const std::string* made = item.userValue<std::string>(KT_Clipboard::kUD_PromisedPath))
        return *made;
    std::string folder;
    try {
        folder = privatePromiseFolder();
        // Each promise replaces the previous one's file.
        for (const auto& old : std::filesystem::directory_iterator(folder))
            std::filesystem::remove_all(old.path());
        const std::optional<KT_Clipboard::Path> made = item.getPromisedFile(folder, KT_Clipboard::kFavourites);
        if (!made)
            return {};
        item.setUserData(KT_Clipboard::kUD_PromisedPath, made->string());
        return made->string();
    } catch (const std::exception& e) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: Can't create temp file {} - {}", folder, e.what()).c_str());
        return {};
    }
}

} // namespace PresetFolderClipboard
