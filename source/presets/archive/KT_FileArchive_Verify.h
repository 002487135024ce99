#pragma once
// Verifying sound sets before they are packed: the manifest key by key, each
// entry by the rules of its top-level folder, and presets against their NKS
// presets and previews per product. Every finding is a line of the path's
// VerifyResult; a report file is written beside each verified path.
#include "KT_FileArchive_Jobs.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace KT_FileArchive {

/** The findings of one verified path; it passes when problems is empty. Lines keep the order they were added in. */
struct VerifyResult {
    std::string path;
    std::vector<std::string> problems;
    std::vector<std::string> manifest;
};

/** How a preset file fits a product and module: 0 it fits, 1 the same module kind for another product (named),
    2 another module kind or product (named), 3 a support file, 4 not recognised. */
struct PresetScan {
    int kind = 4;
    std::string name;
};

/** What the rules ask of the preset layer, the preset manager and the plug-in definitions. The defaults: presets
    classified by their bytes (KT_Parser::scanPresetData), no module short names (the editor's job gives the
    preset manager's), products looked up in the plug-in definition table. */
struct VerifyServices {
    /** (entry name, bytes, size, product, module short name, NKS files accepted, Audio Unit presets accepted). */
    std::function<PresetScan(const std::string&, const char*, size_t, const std::string&, const std::string&, bool, bool)>
        scanPresetData;
    /** The short name of the module whose preset folder has this name; none when not known. */
    std::function<std::optional<std::string>(const std::string&)> moduleShortName;
    /** Whether the product is an effect; none when the bundle has no plug-in of that name. */
    std::function<std::optional<bool>(const std::string&)> isEffectProduct;
    /** Opens a report with the desktop's application for it. */
    std::function<bool(const std::string&)> openReport;

    VerifyServices();
};

/** The context of the verify-then-pack job. */
class VerifyThreadContext : public PackThreadContext {
public:
    /** Writes each result's report beside its path and opens those with problems (all with verifyOnly). [main] */
    void finalize() override;

    ProductInfo productInfo;
    std::vector<VerifyResult> results;
    int verifyOnly = 1;
    KT_ViewMan* viewMan = nullptr;
    VerifyServices services;
};

/** The text without leading and trailing white space of the global locale; bytes of 128 and above never count. [any] */
std::string trimmedText(const std::string& text);

/** A file name's extension: from its last '.' to its end (".DS_Store" is all extension, "." and ".." have none). [any] */
std::string fileExtension(const std::string& fileName);

/** Checks the manifest "config.json" of a loaded reader key by key. [worker] Never throws. */
void verifyConfig(Reader& reader, VerifyResult& result);

/** Starts verifyThenPack on a new thread, which the caller stores in the context. [main]
    Throws std::system_error when no thread can start. */
std::thread startVerifyThread(Type type, const std::vector<boost::filesystem::path>& paths, Verbose verbose,
                              std::shared_ptr<KT_DisplayInfo::Progress> progress,
                              std::shared_ptr<VerifyThreadContext> context);

/** Verifies every path and, when all pass and verifyOnly is 0, packs them beside themselves. [worker]
    Never throws; always ends Finished. */
void verifyThenPack(Type type, const std::vector<boost::filesystem::path>& paths, Verbose verbose,
                    std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<VerifyThreadContext> context);

/** Verifies every path into the context's results; ends the job itself when verifyOnly is not 0. [worker]
    True when no path has problems. Never throws. */
bool verifyJob(const std::vector<boost::filesystem::path>& paths, Verbose verbose,
               std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<VerifyThreadContext> context);

/** Writes one report: heading, problems, "manifest:" and the manifest lines, each written literally. [any] */
void writeVerifyReport(const VerifyResult& result, std::FILE* stream);

// ---------------------------------------------------------------- rules

/** Product name to content keys, for one product group. */
using ContentTable = std::map<std::string, std::set<std::string>>;

/** The presets, NKS presets and NKS previews of one product group. */
struct ProductGroupTables {
    ContentTable presets;
    ContentTable nksPresets;
    ContentTable nksPreviews;
};

/** What the entry rules need to know of one verified path. */
struct VerifyInputs {
    std::vector<std::string> subProducts;
    bool factoryContent = false;
    bool pathHasExtension = false;
    std::string title;
    std::string expectedProduct; // the running product's sub-product name
};

/** The product folder of an entry under category: problems for a file directly in the category or a product folder
    (unless factoryContent) or a product not listed. [any] True when it added a problem; else product is set. */
bool checkProductFolder(const std::vector<std::string>& subProducts, const std::string& name, VerifyResult& result,
                        const std::string& category, std::string& product, bool factoryContent);

/** The entry name below its first two components without one extension (two with twoExtensions). [any] */
std::string contentKey(const std::string& name, bool twoExtensions);

/** The names that occur more than once among (preset name, content key) pairs, with their counts, in name order. [any] */
std::vector<std::pair<std::string, int>> countNameOccurrences(const std::vector<std::pair<std::string, std::string>>& keys);

/** The cross-checks of one product group: previews per product, unique preset names, presets against NKS presets,
    NKS presets against previews. [any] */
void checkNksCounterparts(VerifyResult& result, const ProductGroupTables& tables, const std::vector<std::string>& subProducts);

/** Applies the entry rules to every entry of a loaded reader, then the cross-checks of both product groups. [worker]
    Throws what reading an entry throws. Stops early when stop returns true. */
void applyVerifyRules(Reader& reader, const VerifyInputs& inputs, const VerifyServices& services, VerifyResult& result,
                      const std::function<void(size_t index, size_t count)>& beforeEntry = {},
                      const std::function<bool()>& stop = {});

} // namespace KT_FileArchive
