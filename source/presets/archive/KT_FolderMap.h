#pragma once
// Where the top-level folders of a sound set go on this machine, resolved
// once per archive for each of its sub products.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KT_FileArchive {

class Reader;

class FolderMap {
public:
    struct Entry {
        std::string subDir;
        int domain = 0;
        int folderKind = 0;
        int contentClass = 0; // 0 and 1 shared, 2 per sub product, 3 per-sub-product previews
        std::string folder;
        std::string subProduct;
    };

    /** The content folders of a sound set, in lookup order. */
    static const std::vector<Entry> contentFolders;

    /** Resolves every content folder for every sub product, without creating folders. [worker] Unresolved rows are logged. */
    FolderMap(const std::string& manufacturer, const std::string& mainProduct, const std::vector<std::string>& subProducts);

    /** The first entry of that top-level folder (and, for per-sub-product content, that sub product). [any] Null when none. */
    const Entry* find(const std::string& subDir, const std::string& subProduct) const;

    std::vector<Entry> entries;
};

/** Destination root and relative path of an archive entry name; none when the name maps nowhere. [any] */
std::optional<std::pair<std::string, std::string>> mapEntry(const FolderMap& map, const std::string& name,
                                                            const std::vector<std::string>& subProducts, bool nksGate);

/** Whether NKS content is installed: the manifest has "install_nks_content", or an NKS presets folder of one of the sub
    products exists. [worker] */
bool installsNksContent(const Reader& reader, const FolderMap& map, const std::vector<std::string>& subProducts);

/** The reader's "sub_product" list; empty when the manifest has none. [any] */
std::vector<std::string> subProductsOf(const Reader& reader);

} // namespace KT_FileArchive
