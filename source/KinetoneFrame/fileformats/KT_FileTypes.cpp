/*
 * Works out what kind of file or folder a path names. The entry point settles missing paths and
 * folders first, then takes the lowered extension through the registry's rows in order and runs
 * the matching scanner. Some scanners answer from the extension alone, others map the file and
 * read header lines or a plug-in code from it. A scanner's kNone lets the walk go on, and the
 * product and module it found are still handed back. The shared state is the registry, fixed after
 * its first use, and the atomic favourites reader.
 */
#include "KT_FileTypes.h"

#include "KT_FileView.h"
#include "KT_Log.h"
#include "KT_ModuleHeader.h"
#include "KT_PluginDefinition.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <limits>
#include <string_view>

namespace KT_Parser {

namespace {

std::atomic<FavouritesHeaderReader> sFavouritesReader { nullptr };

std::string_view mappedText(const KT_FileView::FileMap& map)
{
    return map.size() ? std::string_view(map.data(), size_t(map.size())) : std::string_view();
}

// The product filter is not applied here, so a preset of another product keeps its type. Without a
// module the type stays kNone, though the product may be set.
TypeScanResult scanPresetText(const std::string& path, std::optional<std::string>)
{
    const KT_FileView::FileMap map { boost::filesystem::path(path) };
    TypeScanResult result;
    parseModuleHeader(mappedText(map), result.module, result.product);
    if (!result.module.empty()) {
        result.type = KT_Clipboard::typeForModuleName(result.module);
        // A main-module text in this format gets the more exact kZ2IPreset; other modules keep the
        // type their name gave.
        if (result.type == KT_Clipboard::kPatch)
            result.type = KT_Clipboard::kZ2IPreset;
    }
    return result;
}

TypeScanResult scanPluginFormat(const std::string& path, std::optional<std::string> product)
{
    const KT_FileView::FileMap map { boost::filesystem::path(path) };
    TypeScanResult result;
    parseModuleHeader(mappedText(map), result.module, result.product);
    if (product && *product != result.product)
        return result;
    // Only a main-module preset is recognised, and its exact type comes from the extension, which
    // must name a kind of kNativePatch.
    if (KT_Clipboard::typeForModuleName(result.module) == KT_Clipboard::kPatch)
        if (const auto type = KT_Clipboard::typeForPath(path))
            if (KT_Clipboard::isKindOf(*type, KT_Clipboard::kNativePatch))
                result.type = *type;
    return result;
}

TypeScanResult scanAudioUnitPreset(const std::string& path, std::optional<std::string> product)
{
    const KT_FileView::FileMap map { boost::filesystem::path(path) };
    return scanAudioUnitPresetData(map.data(), size_t(map.size()), product);
}

TypeScanResult scanTuning(const std::string&, std::optional<std::string>)
{
    return { KT_Clipboard::kTune, "", "Tuning" };
}

TypeScanResult scanFavourites(const std::string& path, std::optional<std::string> product)
{
    // Loaded once, so the null test and the call use the same pointer even when another thread
    // installs a reader in between.
    const FavouritesHeaderReader reader = sFavouritesReader.load();
    const std::optional<std::string> subProduct = reader ? reader(path) : std::nullopt;
    if (!subProduct || (product && *product != *subProduct))
        return {};
    return { KT_Clipboard::kFavourites, *subProduct, "" };
}

// For kinds the extension alone decides: the scanner neither opens the file nor looks at the
// product.
FileTypeScanner fixedType(KT_Clipboard::Type type)
{
    return [type](const std::string&, std::optional<std::string>) { return TypeScanResult { type, "", "" }; };
}

std::optional<uint32_t> readSubtype(std::string_view text)
{
    static constexpr std::string_view kKey = "<key>subtype</key>";
    static constexpr std::string_view kInteger = "<integer>";
    if (text.size() < kKey.size())
        return std::nullopt;
    const size_t key = text.find(kKey);
    if (key == std::string_view::npos)
        return std::nullopt;
    const size_t integer = text.find(kInteger, key + kKey.size());
    if (integer == std::string_view::npos)
        return std::nullopt;
    uint32_t number = 0;
    // The number counts only once a '<' closes it; a text cut off before that gives none. Blanks
    // between digits are skipped, and an element without digits gives 0.
    for (size_t i = integer + kInteger.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<')
            return number;
        if (c == '-')
            return std::nullopt;
        if (c < '0' || c > '9')
            continue;
        const uint32_t digit = uint32_t(c - '0');
        // Tested before multiplying, so the number cannot wrap. After 429496729 a digit 5 passes
        // (4294967290 / 10 = 429496729) and gives 4294967295, while a 6 lowers the limit to
        // 429496728 and is refused.
        if (number > (std::numeric_limits<uint32_t>::max() - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
    }
    return std::nullopt;
}

} // namespace

std::string lowerExtension(const std::string& path)
{
    std::string extension = boost::filesystem::path(path).extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension;
}

TypeScanResult scanAudioUnitPresetData(const char* data, size_t size, const std::optional<std::string>& product)
{
    const std::optional<uint32_t> subtype = data ? readSubtype(std::string_view(data, size)) : std::nullopt;
    if (!subtype)
        return {};
    // A given product is looked up by name and its code compared with the file's; only without one
    // does the code pick the product.
    if (product) {
        const KT_PluginDefinition* record = findPluginDefinitionByName(product->c_str());
        if (record && uint32_t(record->pluginCode) == *subtype)
            return { KT_Clipboard::kAUPreset, *product, "main" };
        return {};
    }
    const KT_PluginDefinition* record = findPluginDefinition(int32_t(*subtype));
    if (!record)
        return {};
    return { KT_Clipboard::kAUPreset, record->name ? record->name : "", "main" };
}

void setFavouritesHeaderReader(FavouritesHeaderReader reader)
{
    sFavouritesReader.store(reader);
}

const std::vector<FileTypeEntry>& fileTypeRegistry()
{
    // The lookup compares these exactly with a lowered extension, so an entry with a capital
    // letter would never match. Row order matters only if two rows share an extension: the later
    // one is tried when the earlier answers kNone.
    static const std::vector<FileTypeEntry> registry = {
        { { ".z2i" }, scanPresetText },
        { { ".fxp", ".vstpreset", ".tfx" }, scanPluginFormat },
        { { ".aupreset" }, scanAudioUnitPreset },
        { { ".yzo-soundset" }, fixedType(KT_Clipboard::kSoundset) },
        { { ".zip" }, fixedType(KT_Clipboard::kFolderPacked) },
        { { ".tun" }, scanTuning },
        { { ".wav" }, fixedType(KT_Clipboard::kWav_Audio) },
        { { ".svg" }, fixedType(KT_Clipboard::kSVG_Image) },
        { { ".qzm" }, fixedType(KT_Clipboard::kQZM_Script) },
        { { ".yzo-fav" }, scanFavourites },
        { { ".mid", ".midi" }, fixedType(KT_Clipboard::kMidiFile) },
        { { ".json" }, fixedType(KT_Clipboard::kJSON) },
        { { ".xml" }, fixedType(KT_Clipboard::kXML) },
    };
    return registry;
}

TypeScanResult determinteTypeFromFile(const std::string& path, std::optional<std::string> product)
{
    const std::string extension = lowerExtension(path);
    try {
        boost::system::error_code error;
        const boost::filesystem::file_status status = boost::filesystem::status(path, error);
        if (error || !boost::filesystem::exists(status)) {
            debugPrint(KT_LogLevel::error, "Error(determinteTypeFromFile): can't find file path:%s", path.c_str());
            return {};
        }
    } catch (const std::exception&) {
        debugPrint(KT_LogLevel::error, "Error(determinteTypeFromFile): exception while accessing path:%s", path.c_str());
        return {};
    }
    bool folder = false;
    try {
        folder = boost::filesystem::is_directory(path);
    } catch (const std::exception&) {
        debugPrint(KT_LogLevel::error, "Error(determinteTypeFromFile): exception while accessing path:%s", path.c_str());
    }
    // Decided before the registry is asked, so a folder named "Bank.zip" is kFolder and not
    // kFolderPacked.
    if (folder)
        return { KT_Clipboard::kFolder, "", "" };

    // Keeps what a scanner learned before answering kNone: a ".fxp" written by "Corvane" but
    // scanned for "Glisk" comes back as kNone with product "Corvane".
    TypeScanResult last;
    for (const FileTypeEntry& row : fileTypeRegistry())
        for (const std::string& candidate : row.extensions) {
            if (candidate != extension)
                continue;
            TypeScanResult result = row.scanner(path, product);
            if (result.type != KT_Clipboard::kNone)
                return result;
            last.product = std::move(result.product);
            last.module = std::move(result.module);
        }
    return last;
}

} // namespace KT_Parser
