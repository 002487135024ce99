#include "PresetFolderPacking.h"

#include "KT_FileArchive.h"
#include "KT_FileNames.h"
#include "KT_Log.h"
#include "PresetFolder.h"

#include <fmt/format.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace PresetFolderPacking {

std::string cleanName(const std::string& name)
{
    std::string clean = KT_STD::makeValidFileName(name);
    if (!clean.empty() && clean.front() == '.')
        clean.front() = '_';
    const size_t first = clean.find_first_not_of(" \t\r\n");
    const size_t last = clean.find_last_not_of(" \t\r\n");
    clean = first == std::string::npos ? std::string() : clean.substr(first, last - first + 1);
    return clean.empty() ? "folder" : clean;
}

std::string packFolder(PresetFolder& folder, const std::string& destination)
{
    return packFolder(folder, destination, folder.getExportName());
}

std::string packFolder(PresetFolder& folder, const std::string& destination, const std::string& archiveStem)
{
    // An archive never replaces another: the first free "<name>.zip", "<name> 2.zip", ...
    const std::string stem = cleanName(archiveStem);
    std::string target = (fs::path(destination) / (stem + ".zip")).string();
    std::error_code error;
    for (int n = 2; fs::exists(fs::symlink_status(target, error)); ++n)
        target = (fs::path(destination) / (stem + " " + std::to_string(n) + ".zip")).string();
    std::unique_ptr<KT_FileArchive::Writer> writer = KT_FileArchive::createWriter(KT_FileArchive::Zip);
    if (!writer || target.empty() || !writer->create(target)) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: could not create zip archive at '{}'.", target).c_str());
        return {};
    }
    bool complete = true;
    // The writer reads the bytes when it closes the archive: they live until then.
    std::deque<std::vector<char>> contents;
    std::deque<std::pair<PresetFolder*, std::string>> pending { { &folder, cleanName(folder.getName()) } };
    while (!pending.empty()) {
        auto [current, entry] = pending.front();
        pending.pop_front();
        complete = writer->addDirectory(entry) && complete;
        // A virtual folder can list presets of several directories that share a file name.
        std::set<std::string> taken;
        for (const PresetListItem& row : current->getPresets()) {
            const std::string stem = cleanName(row.getName());
            std::string name = stem + row.getExtension();
            for (int n = 2; taken.count(name); ++n)
                name = stem + " " + std::to_string(n) + row.getExtension();
            taken.insert(name);
            std::ifstream in(row.getPath(), std::ios::binary);
            std::vector<char>& bytes
                = contents.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.is_open() || in.bad()) {
                debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: pack failed, could not read '{}'.", row.getPath()).c_str());
                complete = false;
                continue;
            }
            complete = writer->addData(entry + "/" + name, bytes, false) && complete;
        }
        for (const auto& child : current->getChildren())
            pending.emplace_back(child.get(), entry + "/" + cleanName(child->getName()));
    }
    complete = writer->close() && complete;
    if (!complete) {
        debugPrint(KT_LogLevel::error, "%s", fmt::format("ERROR: pack failed, could not write '{}' completely.", target).c_str());
        fs::remove(target, error);
        return {};
    }
    return target;
}

} // namespace PresetFolderPacking
