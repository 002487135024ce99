/*
 * Decides where the entries of a sound set are installed. The constructor resolves a fixed table
 * of top-level folders for each sub product, find() looks up a row, and mapEntry() turns an
 * archive entry name into a destination root and a relative path. installsNksContent() uses the
 * same map to tell whether NKS folders take part, a result that fits mapEntry's nksGate.
 */
#include "KT_FolderMap.h"
#include "KT_DataFolders.h"
#include "KT_FileArchive.h"
#include "KT_FileMessages.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace KT_FileArchive {

// Values follow the order of Entry: name, domain, folder kind, content class. The last two stay
// empty here and are filled in per sub product.
const std::vector<FolderMap::Entry> FolderMap::contentFolders = {
    {"Presets", 0, 1, 2, {}, {}},      {"NKS Presets", 1, 3, 2, {}, {}}, {"NKS Previews", 1, 3, 3, {}, {}},
    {"Documentation", 1, 12, 1, {}, {}}, {"Modules", 1, 2, 1, {}, {}},   {"Wavetables", 1, 15, 1, {}, {}},
    {"Tunefiles", 1, 5, 0, {}, {}},
};

FolderMap::FolderMap(const std::string& manufacturer, const std::string& mainProduct, const std::vector<std::string>& subProducts)
{
    // Rows are the outer loop, so entries keep table order and, within a row, the order of
    // subProducts. Two sub products give up to 14 entries; an empty list gives an empty map.
    for (const Entry& row : contentFolders) {
        for (const std::string& sub : subProducts) {
            // This sub product keeps its data under its own product name.
            const std::string product = (mainProduct == "TundrelVast" && sub == "Tundrel2") ? sub : mainProduct;
            std::optional<fs::path> folder = SFindDirectory(row.folderKind, row.domain, manufacturer, product, sub, kFolderComposeOnly);
            if (!folder) {
                KT_STD::logMessage(KT_LogLevel::warning, "FolderMap: Can't find mapping for sub-dir {}.", row.subDir);
                continue;
            }
            Entry entry = row;
            entry.folder = folder->string();
            entry.subProduct = sub;
            entries.push_back(std::move(entry));
        }
    }
}

const FolderMap::Entry* FolderMap::find(const std::string& subDir, const std::string& subProduct) const
{
    for (const Entry& entry : entries) {
        if (entry.subDir != subDir)
            continue;
        // Shared content skips this test, so the first sub product that resolved supplies its
        // folder.
        if ((entry.contentClass == 2 || entry.contentClass == 3) && entry.subProduct != subProduct)
            continue;
        return &entry;
    }
    return nullptr;
}

std::optional<std::pair<std::string, std::string>> mapEntry(const FolderMap& map, const std::string& name,
                                                            const std::vector<std::string>&, bool nksGate)
{
    std::vector<std::string> parts;
    // Splits at each slash; even an empty name yields one part, so parts[0] is valid.
    for (size_t start = 0;;) {
        const size_t end = name.find('/', start);
        parts.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::string& first = parts[0];
    const std::string second = parts.size() > 1 ? parts[1] : std::string();
    if (!nksGate && (first == "NKS Presets" || first == "NKS Previews"))
        return std::nullopt;
    const FolderMap::Entry* match = map.find(first, second);
    if (!match)
        return std::nullopt;
    const bool perSubProduct = match->contentClass == 2 || match->contentClass == 3;
    // With only the top folder named, second is empty, so this is reached only if the map holds an
    // empty sub product name.
    if (perSubProduct && name == match->subDir)
        return std::nullopt;
    std::string relative = parts.size() > 1 ? name.substr(first.size() + 1) : std::string();
    // Previews go into a ".previews" folder beside the presets: "NKS Previews/A/Bass/x.ogg" gives
    // "A/Bass/.previews/x.ogg". Other names are taken as folders, so "NKS Previews/A/Bass" gives
    // "A/Bass/.previews".
    if (match->contentClass == 3) {
        const fs::path rel(relative);
        if (rel.extension() == ".ogg")
            relative = (rel.parent_path() / ".previews" / rel.filename()).generic_string();
        else
            relative = (rel / ".previews").generic_string();
    }
    return std::make_pair(match->folder, relative);
}

bool installsNksContent(const Reader& reader, const FolderMap& map, const std::vector<std::string>& subProducts)
{
    // The key's presence is enough; its value is not looked at.
    if (reader.userData.count("install_nks_content"))
        return true;
    for (const std::string& sub : subProducts) {
        const FolderMap::Entry* entry = map.find("NKS Presets", sub);
        boost::system::error_code ec;
        // A link counts even if its target is missing, while a failed query counts as no folder.
        if (entry && fs::symlink_status(entry->folder, ec).type() != fs::file_not_found && !ec)
            return true;
    }
    return false;
}

std::vector<std::string> subProductsOf(const Reader& reader)
{
    const auto* list = reader.userValue<std::vector<std::string>>("sub_product");
    return list ? *list : std::vector<std::string>();
}

} // namespace KT_FileArchive
