// The manifest "config.json" read into a reader's user data, and the install
// record.
#include "KT_DataFolders.h"
#include "KT_FileArchive.h"
#include "KT_FileMessages.h"
#include "KT_FileView.h"
#include "KT_FilesystemSupport.h"
#include "KT_InstallRecord.h"

#include <boost/any.hpp>
#include <boost/filesystem/operations.hpp>
#include <nlohmann/json.hpp>

namespace fs = boost::filesystem;
using json = nlohmann::json;

std::vector<std::string> splitByRegex(const std::string& text, const std::regex& separator)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    for (std::sregex_token_iterator it(text.begin(), text.end(), separator, -1), end; it != end; ++it)
        pieces.push_back(*it);
    return pieces;
}

namespace KT_FileArchive {
namespace {

const char* const kConfigName = "config.json";

class ManifestReader {
public:
    ManifestReader(Reader& reader, const json& document) : mReader(reader), mDocument(document) {}

    void readString(const char* key)
    {
        const json* value = find(key);
        if (!value)
            return;
        if (!value->is_string()) {
            KT_STD::logMessage(KT_LogLevel::error, "Error: config file of {} key '{}' is not of type string.", mReader.path, key);
            return;
        }
        mReader.userData[key] = value->get<std::string>();
    }

    void readStringList(const char* key)
    {
        const json* value = find(key);
        if (!value)
            return;
        if (value->is_string()) {
            mReader.userData[key] = std::vector<std::string> {value->get<std::string>()};
        } else if (value->is_array()) {
            std::vector<std::string> list;
            for (const json& element : *value)
                list.push_back(element.get<std::string>()); // a non-text element throws: the manifest is malformed
            mReader.userData[key] = list;
        } else {
            KT_STD::logMessage(KT_LogLevel::warning, "Warning: wrong type of key '{}' in config file of archive {}.", key, mReader.path);
        }
    }

    void readVersion(const char* key)
    {
        const json* value = find(key);
        if (!value)
            return;
        if (!value->is_string()) {
            KT_STD::logMessage(KT_LogLevel::error, "Error: key '{}' of config file '{}' is not of type string.", key, mReader.path);
            return;
        }
        const std::string text = value->get<std::string>();
        const std::vector<std::string> pieces = splitByRegex(text, std::regex("[.]"));
        if (pieces.empty() || pieces.size() > 3)
            return;
        try {
            uint32_t packed = 0;
            const int shifts[3] = {16, 8, 0};
            const uint32_t masks[3] = {0xFFFF, 0xFF, 0xFF};
            for (size_t i = 0; i < pieces.size(); ++i)
                packed |= (uint32_t(std::stoi(pieces[i])) & masks[i]) << shifts[i];
            mReader.userData[key] = packed;
        } catch (const std::exception& e) {
            KT_STD::logMessage(KT_LogLevel::error, "Error: config file of {} key '{}' value '{}' creates exception: '{}'.", mReader.path, key,
                               text, e.what());
        }
    }

    void readInteger(const char* key)
    {
        const json* value = find(key);
        if (!value)
            return;
        if (!value->is_number_integer()) {
            KT_STD::logMessage(KT_LogLevel::error, "Error: config file of {} key '{}' is not of type integer.", mReader.path, key);
            return;
        }
        mReader.userData[key] = value->get<int>();
    }

private:
    const json* find(const char* key)
    {
        auto it = mDocument.find(key);
        if (it == mDocument.end()) {
            KT_STD::logMessage(KT_LogLevel::warning, "Warning: {} missed key '{}' in config file.", mReader.path, key);
            return nullptr;
        }
        return &*it;
    }

    Reader& mReader;
    const json& mDocument;
};

void readSoundSetKeys(ManifestReader& keys)
{
    keys.readString("manufacturer");
    keys.readString("main_product");
    keys.readStringList("sub_product");
    keys.readVersion("min_product_version");
    keys.readString("title");
    keys.readString("author");
    keys.readString("copyright");
    keys.readString("description");
    keys.readInteger("revision");
    keys.readString("factory_content");
    keys.readString("install_nks_content");
}

} // namespace

bool Reader::loadConfig()
{
    std::optional<KT_FileView::Buffer> file = getFile(kConfigName);
    if (!file)
        return false;
    try {
        const char* begin = file->data();
        const json document = json::parse(begin, begin + file->size(), nullptr, true, false);
        if (!document.is_object())
            throw std::runtime_error("the manifest is not a JSON object");
        ManifestReader keys(*this, document);
        auto type = document.find("type");
        if (type == document.end() || !type->is_string()) {
            KT_STD::logMessage(KT_LogLevel::error, "Error: config file of '{}' hasn't required key '{}'.", path, "type");
            readSoundSetKeys(keys);
            return true;
        }
        const std::string kind = type->get<std::string>();
        if (kind == "yzo-soundset") {
            readSoundSetKeys(keys);
            return true;
        }
        if (kind == "yzo-locale") {
            keys.readString("language");
            keys.readInteger("revision");
            return true;
        }
        return false;
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "Error: config file malformed - {}", e.what());
        return false;
    }
}

std::string Reader::getTitle() const
{
    auto it = userData.find("title");
    if (it == userData.end())
        return path.filename().string();
    return boost::any_cast<std::string>(it->second);
}

// ---------------------------------------------------------------- install record

std::optional<fs::path> installRecordPath(const std::string& maker, const std::string& product, const std::string& title)
{
    const std::optional<std::string> name = titleAsFileName(title);
    if (!name) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: sound set title '{}' gives no file name for its install record.", title);
        return std::nullopt;
    }
    std::optional<fs::path> folder = SFindDirectory(20, 1, maker, product, std::string(), kFolderCreate);
    if (!folder)
        return std::nullopt;
    return *folder / (*name + ".json");
}

std::optional<json> readInstallRecord(const std::string& maker, const std::string& product, const std::string& title)
{
    const std::optional<fs::path> path = installRecordPath(maker, product, title);
    if (!path)
        return std::nullopt;
    boost::system::error_code ec;
    if (fs::status(*path, ec).type() != fs::regular_file || ec)
        return std::nullopt;
    if (fs::file_size(*path, ec) == 0 || ec)
        return json::parse(std::string()); // raises the JSON library's error for an empty record
    KT_FileView::FileMap map(*path);
    return json::parse(map.data(), map.data() + map.size());
}

namespace {

// One date of an install record: a JSON integer from 0 to kLatestInstallDate. Anything else (a fraction, a sign,
// a value beyond the range, text) is logged and counts as no date, so a damaged record cannot widen the window in
// which installed files are taken as unchanged.
std::optional<uint64_t> recordDate(const json& record, const char* key)
{
    auto it = record.find(key);
    if (it == record.end())
        return std::nullopt;
    const json& value = *it;
    std::optional<uint64_t> date;
    if (value.is_number_unsigned())
        date = value.get<uint64_t>();
    else if (value.is_number_integer() && value.get<int64_t>() >= 0)
        date = uint64_t(value.get<int64_t>());
    if (date && *date <= kLatestInstallDate)
        return date;
    KT_STD::logMessage(KT_LogLevel::warning, "WARNING: install record key '{}' has value {}, not a date; taken as none.", key,
                       value.dump(-1, ' ', false, json::error_handler_t::replace));
    return std::nullopt;
}

} // namespace

std::pair<uint64_t, uint64_t> installDates(const std::optional<json>& record)
{
    if (!record || !record->is_object())
        return {0, 0};
    const std::optional<uint64_t> started = recordDate(*record, "LastInstallDateStarted");
    if (!started)
        return {0, 0};
    const std::optional<uint64_t> finished = recordDate(*record, "LastInstallDateFinished");
    return {*started, finished.value_or(*started)};
}

bool writeInstallRecord(const std::string& maker, const std::string& product, const std::string& subProduct,
                        int minProductVersion, const std::string& title, int revision, std::pair<uint64_t, uint64_t> dates)
{
    json record = json::object();
    record["LastInstallDateStarted"] = dates.first;
    record["LastInstallDateFinished"] = dates.second;
    record["manufacturer"] = maker;
    record["main_product"] = product;
    record["sub_product"] = subProduct;
    record["min_product_version"] = minProductVersion;
    record["title"] = title;
    record["revision"] = revision;
    return writeJsonFile(maker, product, title, record);
}

bool writeJsonFile(const std::string& maker, const std::string& product, const std::string& title, const json& document)
{
    const std::optional<fs::path> path = installRecordPath(maker, product, title);
    if (!path)
        return false;
    // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
    const std::string text = document.dump(4, ' ', false, json::error_handler_t::replace);
    std::string error;
    if (KT_FilesystemSupport::replaceFile(*path, text, error) != KT_FilesystemSupport::ReplaceResult::replaced) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Could not write install record {} - {}", *path, error);
        return false;
    }
    return true;
}

} // namespace KT_FileArchive
