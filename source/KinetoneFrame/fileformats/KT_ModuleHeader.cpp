/*
 * Reads the module and product a preset text names and judges whether they fit a list that expects
 * another pair. Parsing sends each key through one search that steps over the meta block, then
 * normalises the names, because the compatibility checks compare them exactly. Two main modules
 * are decided by the one-way product aliases, other pairs by equality or the sibling records. The
 * answers 0, 1 and 2 are the numbers of kNoError, kIncompatibleProduct and kIncompatibleModule in
 * KT_Clipboard::Error.
 */
#include "KT_ModuleHeader.h"

#include "KT_Parser.h"
#include "KT_PresetModuleNames.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace KT_Parser {

namespace {

// An empty product field matches every product. Two empty module fields accept any module, as long
// as both sides name the same one.
struct SiblingRecord {
    std::string sourceProduct;
    std::string acceptingProduct;
    std::string sourceModule;
    std::string acceptingModule;
};

const std::map<std::string, std::string>& productRenames()
{
    static const std::map<std::string, std::string> renames = { { "Marrow Quill", "MarrowQuill" } };
    return renames;
}

// (source product, accepting product): a main preset of the source is taken where the other is expected.
const std::vector<std::pair<std::string, std::string>>& productAliases()
{
    // Pairs run one way and are not chained: "CorvaneCM" fits "Corvane" but not the reverse, and
    // "Tundrelette" reaches "TundrelHZ" through its own entry, not by way of "Tundrel2".
    static const std::vector<std::pair<std::string, std::string>> aliases = {
        { "Tundrel2", "TundrelHZ" },   { "Tundrelette", "Tundrel2" }, { "Tundrelette", "TundrelHZ" },
        { "TundrelCM", "Tundrel2" },   { "TundrelCM", "TundrelHZ" },  { "Marvatz", "MirefoldVA" },
        { "DrumVane", "Corvane" },     { "CorvaneCM", "Corvane" },
    };
    return aliases;
}

const std::vector<SiblingRecord>& siblingModules()
{
    static const std::vector<SiblingRecord> records = {
        { "TundrelHZ", "Tundrel2", "", "" },    { "Tundrel2", "TundrelHZ", "", "" },
        { "TundrelHZ", "Tundrelette", "", "" }, { "Tundrelette", "TundrelHZ", "", "" },
        { "Tundrel2", "Tundrelette", "", "" },  { "Tundrelette", "Tundrel2", "", "" },
        { "TundrelHZ", "Tundrify", "", "" },    { "Tundrify", "TundrelHZ", "", "" },
        { "Tundrify", "Tundrel2", "", "" },     { "Tundrel2", "Tundrify", "", "" },
        { "Tundrify", "Tundrelette", "", "" },  { "Tundrelette", "Tundrify", "", "" },
        { "", "", "Tuning", "Tuning" },
    };
    return records;
}

} // namespace

bool findHeaderValue(std::string_view text, std::string_view key, std::string& value)
{
    // An author or description may name a header line in its text: the meta block (also behind a format's
    // own bytes or a program line) is passed over.
    const size_t upper = text.find("/*@Meta"), lower = text.find("/*@meta");
    // npos is the largest size_t, so the minimum is the header that comes first, or npos when
    // there is neither.
    const size_t block = std::min(upper, lower);
    // getMetaBlockEnd counts from the block's start, so block is added back. For a block without
    // an end mark it gives 0; blockEnd then equals block and nothing is passed over.
    const size_t blockEnd = block == std::string_view::npos ? block : block + getMetaBlockEnd(text.substr(block));
    size_t at = text.find(key);
    if (at != std::string_view::npos && block != std::string_view::npos && at >= block && at < blockEnd)
        at = text.find(key, blockEnd);
    if (at == std::string_view::npos)
        return false;
    const size_t start = at + key.size();
    if (start >= text.size())
        return false;
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
        return false;
    value.assign(text.substr(start, end - start));
    return true;
}

bool parseModuleHeader(std::string_view text, std::string& module, std::string& product)
{
    std::string value;
    module = findHeaderValue(text, "#cm=", value) ? presetModuleShortName(value) : std::string();
    // Cleared first because a failed search leaves its output unchanged. A "#KT=" line with
    // nothing behind it still counts as found, so the "M=" line is not consulted then.
    product.clear();
    if (!findHeaderValue(text, "#KT=", product))
        findHeaderValue(text, "\nM=", product);
    const auto renamed = productRenames().find(product);
    if (renamed != productRenames().end())
        product = renamed->second;
    return true;
}

int productsCompatible(const std::string& expected, const std::string& fileProduct)
{
    if (expected == fileProduct)
        return 0;
    const auto& aliases = productAliases();
    const bool alias = std::any_of(aliases.begin(), aliases.end(), [&](const auto& pair) {
        return pair.first == fileProduct && pair.second == expected;
    });
    return alias ? 0 : 1;
}

int modulesCompatible(const std::string& expectedProduct, const std::string& fileProduct,
                      const std::string& expectedModule, const std::string& fileModule)
{
    // Main presets are judged by product in checkModuleCompatibility, so even two main modules
    // give 2 when this is called directly.
    if (fileModule == "main")
        return 2;
    if (expectedProduct == fileProduct && expectedModule == fileModule)
        return 0;
    // One fitting record is enough. A "Tundrify" preset fits a "Tundrel2" list of the same module
    // through their record, and the last record lets "Tuning" fit "Tuning" between any two
    // products.
    for (const SiblingRecord& r : siblingModules()) {
        if (!r.acceptingProduct.empty() && r.acceptingProduct != expectedProduct)
            continue;
        if (!r.sourceProduct.empty() && r.sourceProduct != fileProduct)
            continue;
        const bool named = r.acceptingModule == expectedModule && r.sourceModule == fileModule;
        const bool same = expectedModule == fileModule && r.acceptingModule.empty() && r.sourceModule.empty();
        if (named || same)
            return 0;
    }
    return 2;
}

int checkModuleCompatibility(const std::string& expectedProduct, const std::string& fileProduct,
                             const std::string& expectedModule, const std::string& fileModule)
{
    if (expectedModule == "main" && fileModule == "main")
        return productsCompatible(expectedProduct, fileProduct);
    return modulesCompatible(expectedProduct, fileProduct, expectedModule, fileModule);
}

bool productAcceptsFile(int listType, const std::string& extension, const std::string& product,
                        const std::string& module)
{
    if (listType != 6 || product != "Glisk" || module != "main")
        return false;
    std::string lower = extension;
    // Lowers A to Z only, so the result does not depend on the locale: ".WAV" becomes ".wav" and
    // other bytes stay as they are.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return lower == ".wav" || lower == ".qzm";
}

} // namespace KT_Parser
