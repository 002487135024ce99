#pragma once
// The install record: a JSON file per installed sound set, named after its
// title, in the product's receipts folder, holding when installing it began
// and ended.
#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>

namespace KT_FileArchive {

/** The record's path: the machine's receipts folder (created when missing) / title + ".json". [worker] None when the folder is not available or the title gives no file name. */
std::optional<boost::filesystem::path> installRecordPath(const std::string& maker, const std::string& product,
                                                         const std::string& title);
/** The record parsed. [worker] None when there is no regular file; throws the JSON library's error for a damaged one. */
std::optional<nlohmann::json> readInstallRecord(const std::string& maker, const std::string& product, const std::string& title);
/** The latest date a record may hold: the end of the year 9999 UTC, in seconds since 1970. */
constexpr uint64_t kLatestInstallDate = 253402300799;

/** (started, finished) of a record; (0, 0) without one; finished defaults to started. [any]
    A date that is not an integer from 0 to kLatestInstallDate is logged and counts as missing. */
std::pair<uint64_t, uint64_t> installDates(const std::optional<nlohmann::json>& record);
/** Writes a record (keys sorted, 4-space indent, no final newline). [worker] False, the old record kept, when it cannot be written. */
bool writeInstallRecord(const std::string& maker, const std::string& product, const std::string& subProduct,
                        int minProductVersion, const std::string& title, int revision, std::pair<uint64_t, uint64_t> dates);
/** Replaces the title's record with the document. [worker] False, the old record kept, when it cannot be written. */
bool writeJsonFile(const std::string& maker, const std::string& product, const std::string& title, const nlohmann::json& document);

} // namespace KT_FileArchive
