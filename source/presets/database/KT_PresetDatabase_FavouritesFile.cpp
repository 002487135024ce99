/*
 * Exchanges favourite marks with a JSON file: the header names manufacturer, main product and sub
 * product, and "tag-category-fav" holds a list of presets under the name of each mark. Writing
 * queries the presets mark by mark and replaces the file as a whole. Reading checks the header
 * first, then applies the entries inside one changeMarks call, and presets not stored yet go to
 * oweFavouriteMark. The header can also be read alone, which is how the file type registered with
 * KT_Parser gets its sub product.
 */
#include "KT_FavouriteNames.h"
#include "KT_FavouritesFile.h"
#include "KT_FileTypes.h"
#include "KT_FilesystemSupport.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PrintToFileOrLog.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace KT_Presets {

namespace {

using json = nlohmann::json;

// A file that cannot be opened gives an empty stream, on which the parser throws just as it does
// on bad JSON. Callers therefore need one catch for both cases.
json parseFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return json::parse(in);
}

// Array elements, the values of an object, a single value as one element, nothing for null.
std::vector<json> elementsOf(const json& value)
{
    if (value.is_null())
        return {};
    if (value.is_array() || value.is_object()) {
        std::vector<json> all;
        for (const auto& element : value)
            all.push_back(element);
        return all;
    }
    return { value };
}

// A missing key, or a document that is not an object, gives a shared null value instead of an
// exception. The reference otherwise points into doc, which has to outlive it.
const json& member(const json& doc, const char* key)
{
    static const json none;
    const auto found = doc.find(key);
    return found == doc.end() ? none : *found;
}

} // namespace

// Returns nothing on success, otherwise the error text, which has already been printed.
std::optional<std::string> Database::Impl::writeFavouritesFile(const std::string& path, const std::string& manufacturer,
                                                               const std::string& mainProduct,
                                                               const std::string& subProduct, std::optional<int> mark)
{
    try {
        json doc = json::object();
        doc["file_type"] = "favourites";
        doc["manufacturer"] = manufacturer;
        doc["main_product"] = mainProduct;
        doc["sub_product"] = subProduct;
        std::vector<int> marks;
        if (mark) {
            marks.push_back(*mark);
        } else if (!mTags.groups.empty()) {
            // Starts at 1, so mark 0 is written only when asked for by number. With 6 tags and no
            // mark given, the file gets marks 1 to 5.
            for (int m = 1; m < static_cast<int>(mTags.groups.front()->tags.size()); ++m)
                marks.push_back(m);
        }
        for (int m : marks) {
            const BoundQuery query = presetsWithTagQuery(mTags.getFavouriteTagID(static_cast<std::size_t>(m)), true, std::nullopt);
            json& entries = doc["tag-category-fav"][favouriteName(m)];
            // Set to an array before the query runs, so a mark without presets is written as []
            // and not as null.
            entries = json::array();
            for (const auto& record : queryPresetsWithBindings(query.sql, query.bindings, {}))
                entries.push_back({ { "db_path", record->dbPath }, { "name", record->name }, { "extension", record->extension } });
        }
        // Written whole through a temporary file: a failure leaves the old file, never half a document.
        std::string error;
        if (KT_FilesystemSupport::replaceFile(path, doc.dump(4) + "\n", error) != KT_FilesystemSupport::ReplaceResult::replaced) {
            const std::string text = fmt::format("ERROR: Could not open/create file at '{}' - {}", path, error);
            printToFileOrLog(nullptr, "{}", text);
            return text;
        }
    } catch (const std::exception& e) {
        // Also reached when a path or name is not valid UTF-8, since dump throws on such text.
        const std::string text = fmt::format("Error writing favourties file to {} - {}", path, e.what());
        printToFileOrLog(nullptr, "{}", text);
        return text;
    }
    return std::nullopt;
}

// readMark picks the entries to read and applyMark the mark they receive: with 2 and 4, presets
// listed under mark 2 get mark 4, and without applyMark each keeps its own number. A header that
// does not match sets error before any mark is touched. Refused means the change was not taken on,
// error that reading or applying failed.
FavouritesImport Database::Impl::readFavouritesFile(const std::string& path, const std::string& manufacturer,
                                                    const std::string& mainProduct, const std::string& subProduct,
                                                    std::optional<int> readMark, std::optional<int> applyMark,
                                                    bool replace)
{
    FavouritesImport result;
    json doc;
    try {
        doc = parseFile(path);
        struct Check {
            const char* key;
            const std::string& expected;
            const char* message;
        };
        const Check checks[] = { { "manufacturer", manufacturer, "manufacturer is {}, but expected {}." },
                                 { "main_product", mainProduct, "main product is {}, but expected {}." },
                                 { "sub_product", subProduct, "sub product is {}, but expected {}." } };
        for (const Check& check : checks) {
            const json& value = member(doc, check.key);
            // A missing key compares as null and so differs. Taking a string from it then throws,
            // and the catch below reports a read error instead of a mismatch.
            if (value != json(check.expected)) {
                result.error = fmt::format(fmt::runtime(check.message), value.get<std::string>(), check.expected);
                return result;
            }
        }
    } catch (const std::exception& e) {
        result.error = fmt::format("Error reading favourites file {} - {}", path, e.what());
        return result;
    }
    const KT_Tags::TagGroup* favourites = favouritesCategory();
    std::vector<int> marks;
    if (readMark) {
        marks.push_back(*readMark);
    } else if (favourites) {
        // Starts at 0, unlike the writer's loop, so a file written for mark 0 alone is read back
        // without naming the mark.
        for (int m = 0; m < static_cast<int>(favourites->tags.size()); ++m)
            marks.push_back(m);
    }
    // The cleared marks and the file's marks are one change: a refused or failed import leaves the user's marks
    // as they were, never cleared without the file's.
    try {
        // The function tells changeMarks by its result whether a mark was left for a later scan.
        // The owing flag it receives decides whether marks may be left that way at all.
        result.refused = !changeMarks([&](bool owing) {
            bool kept = false;
            // With applyMark only that one mark is cleared before the file's entries are applied.
            if (replace)
                deleteFavourites(applyMark ? std::optional<std::vector<int>>(std::vector<int> { *applyMark }) : std::nullopt);
            const json& categories = member(doc, "tag-category-fav");
            for (int m : marks) {
                // A target of -1 stands for no mark and is allowed, so an import can also take
                // marks away. With 6 tags, targets -1 to 5 pass and others are skipped.
                const int target = applyMark.value_or(m);
                if (!favourites || target < -1 || target >= static_cast<int>(favourites->tags.size()))
                    continue;
                if (!categories.is_object() || !categories.contains(favouriteName(m)))
                    continue;
                for (const json& entry : elementsOf(categories.at(favouriteName(m)))) {
                    // A missing or non-string field throws, which ends the whole import and not
                    // just this entry.
                    const std::string dbPath = entry.at("db_path").get<std::string>();
                    const std::string name = entry.at("name").get<std::string>();
                    const std::string extension = entry.at("extension").get<std::string>();
                    const std::optional<int64_t> preset = findPresetID(name, extension, dbPath);
                    // A preset a scan stores later takes its mark then.
                    const std::string fsFolder = preset || !owing ? std::string() : dbPathToFSPath(dbPath);
                    // The folder is empty when the preset is stored or when no mark may be owed.
                    // An unknown preset that cannot be owed goes on to the error message, and the
                    // remaining entries are still applied.
                    if (!preset && !fsFolder.empty()
                        && oweFavouriteMark((std::filesystem::path(fsFolder) / (name + extension)).string(), target)) {
                        // For target -1 the call only removes a mark kept earlier, so nothing is
                        // left for a scan to give.
                        kept = kept || target != -1;
                        continue;
                    }
                    if (!preset) {
                        printToFileOrLog(KT_LogLevel::error, nullptr, "Error: file '{}/{}{}' not found. Can not apply {}.",
                                         dbPath, name, extension,
                                         target == 0 ? std::string("Junk") : "Favourite " + std::to_string(target));
                        continue;
                    }
                    // A preset that already has the target mark is not written again.
                    if (getFavouriteMark(*preset) != target)
                        writeFavouriteMark(*favourites, *preset, target);
                }
            }
            incrementChangeCounter();
            return kept;
        });
    } catch (const KT_Sqlite::exceptions::busy&) {
        // This handler has to stand before the general one: a busy database is reported as refused
        // and leaves error unset.
        printToFileOrLog(KT_LogLevel::error, nullptr, "ERROR: the favourite marks were not changed: another program is "
                                                      "writing the preset database");
        result.refused = true;
    } catch (const std::exception& e) {
        result.error = fmt::format("Error reading favourites file {} - {}", path, e.what());
    }
    return result;
}

// Manufacturer and products are required, and a missing one sets error. The mark categories are
// optional. Fields read before a failure stay filled, so callers check error first.
FavouritesFileHeader readFavouritesFileHeader(const std::string& path)
{
    FavouritesFileHeader header;
    try {
        const json doc = parseFile(path);
        header.manufacturer = doc.at("manufacturer").get<std::string>();
        header.mainProduct = doc.at("main_product").get<std::string>();
        header.subProduct = doc.at("sub_product").get<std::string>();
        const json& categories = member(doc, "tag-category-fav");
        if (categories.is_object()) {
            for (const auto& [key, value] : categories.items())
                header.marks.push_back(parseFavouriteName(key));
        } else if (categories.is_array()) {
            // An array has no keys, so the position serves as the mark's name: the first element
            // is read as "0", the second as "1".
            for (std::size_t i = 0; i < categories.size(); ++i)
                header.marks.push_back(parseFavouriteName(std::to_string(i)));
        } else if (!categories.is_null()) {
            header.marks.push_back(parseFavouriteName(""));
        }
    } catch (const std::exception& e) {
        header.error = fmt::format("Error scanning favourites file {} - {}", path, e.what());
    }
    return header;
}

void registerFavouritesFileType()
{
    // The function captures nothing, so it does not depend on any database object being alive when
    // the parser calls it.
    KT_Parser::setFavouritesHeaderReader([](const std::string& path) -> std::optional<std::string> {
        FavouritesFileHeader header = readFavouritesFileHeader(path);
        if (header.error)
            return std::nullopt;
        // The move is written out because a member of a local object is not moved on return by
        // itself.
        return std::move(header.subProduct);
    });
}

// Calls the implementation directly, as readFavouritesFile does below: both turn the exceptions
// they catch into part of their result.
std::optional<std::string> Database::writeFavouritesFile(const std::string& path, const std::string& manufacturer,
                                                         const std::string& mainProduct, const std::string& subProduct,
                                                         std::optional<int> mark)
{
    return mImpl->writeFavouritesFile(path, manufacturer, mainProduct, subProduct, mark);
}

FavouritesImport Database::readFavouritesFile(const std::string& path, const std::string& manufacturer,
                                              const std::string& mainProduct, const std::string& subProduct,
                                              std::optional<int> readMark, std::optional<int> applyMark, bool replace)
{
    return mImpl->readFavouritesFile(path, manufacturer, mainProduct, subProduct, readMark, applyMark, replace);
}

} // namespace KT_Presets
