#include "KT_Locale.h"

#include "KT_Dialog.h"
#include "KT_Exec.h"
#include "KT_FileArchive.h"
#include "KT_FileView.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"

#include <boost/filesystem.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <set>

namespace fs = boost::filesystem;
using json = nlohmann::json;

// The English tables built into the program, in reading order, ended by a null (KT_Locale_EnglishTables.cpp).
extern const char* const kKtEnglishTables[];

namespace {

void logLine(const std::string& line) { debugPrint("%s", line.c_str()); }

// The platform table this build reads over the common one.
constexpr const char* kPlatformTable = "strings_linux.json";
constexpr const char* kPlatformTables[] = { "strings_mac.json", "strings_linux.json", "strings_win.json" };
constexpr const char* kArchiveExtension = ".yzo-locale";
constexpr int kRevision = 16742;
constexpr size_t kPendingViews = 100;
// The tag of the missing-locale message: the address of an object of this file.
const char kMissingLocaleTag = 0;

json parseBytes(const KT_FileView::Buffer& bytes, const json::parser_callback_t& callback = nullptr)
{
    const char* begin = bytes.data();
    return json::parse(begin, begin + bytes.size(), callback, true, false);
}

std::map<std::string, std::string> toTextMap(const json& object)
{
    if (!object.is_object())
        throw std::runtime_error("not a json object");
    std::map<std::string, std::string> map;
    for (const auto& [key, value] : object.items())
        map.emplace(key, value.get<std::string>()); // a member that is not a text throws
    return map;
}

std::string fileName(const std::string& entry) { return fs::path(entry).filename().string(); }
std::string parentPath(const std::string& entry) { return fs::path(entry).parent_path().generic_string(); }

// Entries a locale source leaves out: any component beginning with ".", or "__MACOSX" first.
bool ignoredSourceEntry(const fs::path& relative)
{
    bool first = true;
    for (const fs::path& part : relative) {
        const std::string s = part.string();
        if ((!s.empty() && s[0] == '.' && s != "." && s != "..") || (first && s == "__MACOSX"))
            return true;
        first = false;
    }
    return false;
}

bool conformingLocaleName(const std::string& name)
{
    return name.size() == 2 || (name.size() == 5 && name[2] == '_');
}

} // namespace

// ---------------------------------------------------------------------------------------------------

class KT_Locale::Impl {
public:
    explicit Impl(Services s) : services(std::move(s)) {}

    std::atomic<int32_t> selected { -1 };
    std::vector<std::string> names { "en" };
    int32_t sourceMode = 0;
    Services services;
    std::map<std::string, std::string> strings;
    int64_t lastMouseDownCount = -1;

    std::string selectedName() const
    {
        const int32_t index = selected.load();
        return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : std::string();
    }

    std::optional<fs::path> localeFolder() const
    {
        return services.localeFolder ? services.localeFolder() : std::nullopt;
    }

    void set(const std::string& name);
    std::unique_ptr<KT_FileArchive::Reader> getReader();
    void readStrings(KT_FileArchive::Reader& reader);
    void buildFromSource(std::vector<std::string>& errors);
    void rebuildWhenClicked();
};

void KT_Locale::Impl::set(const std::string& name)
{
    int32_t index = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            index = static_cast<int32_t>(i);
    selected.exchange(index);
    if (auto reader = getReader()) {
        readStrings(*reader);
        return;
    }
    if (!services.jobs)
        return;
    KT_Exec::Job job;
    job.tag = &kMissingLocaleTag;
    job.mode = KT_Exec::kNewest;
    job.action = [](KT_ViewMan*) {
        KT_Dialog::showMessageBox("Installation Error!",
            "Could not find Locale files.\n Please reinstall or contact y-zo support.", KT_Dialog::kButtonOk,
            KT_Dialog::kStyleCritical);
        return KT_Exec::Done;
    };
    services.jobs->add(std::move(job));
}

void KT_Locale::Impl::rebuildWhenClicked()
{
    if (!sourceMode || !services.mouseDownCount)
        return;
    const int64_t count = services.mouseDownCount();
    if (count == lastMouseDownCount)
        return;
    lastMouseDownCount = count;
    std::vector<std::string> errors;
    buildFromSource(errors);
    if (errors.empty())
        return;
    const std::string report = joinReport(errors);
    logLine(report);
    if (services.showDialog)
        services.showDialog("KT_Locale.report", { { "ReportText", report } });
}

std::unique_ptr<KT_FileArchive::Reader> KT_Locale::Impl::getReader()
{
    try {
        rebuildWhenClicked();
        const auto folder = localeFolder();
        if (!folder) {
            logLine("ERROR(KT_Locale::getReader): can't access locale dir.");
            return nullptr;
        }
        const fs::path path = *folder / (selectedName() + kArchiveExtension);
        auto reader = KT_FileArchive::createReader(path);
        if (!reader) {
            logLine(fmt::format("ERROR(KT_Locale::getReader): can't create reader for dialogs '{}'.", path.string()));
            return nullptr;
        }
        if (!reader->load(path)) {
            logLine(fmt::format("ERROR(KT_Locale::getReader): error while loading dialogs '{}'.", path.string()));
            return nullptr;
        }
        if (sourceMode || strings.empty())
            readStrings(*reader);
        return reader;
    } catch (const std::exception& e) {
        logLine(fmt::format("ERROR(KT_Locale::getReader): {}", e.what()));
        return nullptr;
    }
}

// The new table replaces the old one only when "strings.json" parsed; a platform table adds its members only
// when it parsed whole.
void KT_Locale::Impl::readStrings(KT_FileArchive::Reader& reader)
{
    const std::string locale = selectedName();
    const auto readTable = [&](const char* name) -> std::optional<std::map<std::string, std::string>> {
        const auto file = reader.getFile(name);
        if (!file)
            return std::nullopt;
        try {
            return toTextMap(parseBytes(*file));
        } catch (const std::exception& e) {
            logLine(fmt::format("ERROR(readStrings): Could not read '{}' file in locale '{}'. Parse error: {}", name,
                locale, e.what()));
            return std::nullopt;
        }
    };
    auto table = readTable("strings.json");
    if (!table)
        return;
    if (auto platform = readTable(kPlatformTable))
        for (auto& [key, text] : *platform)
            (*table)[key] = std::move(text);
    strings = std::move(*table);
}

void KT_Locale::Impl::buildFromSource(std::vector<std::string>& errors)
{
    const auto desktop = services.desktopFolder ? services.desktopFolder() : std::nullopt;
    if (!desktop) {
        errors.emplace_back("Can't access desktop dir.");
        return;
    }
    sourceMode = 0;
    const fs::path source = *desktop / "Locale_Source";
    boost::system::error_code ec;
    if (!fs::exists(fs::symlink_status(source, ec)))
        return;
    bool isLink = false, isFolder = false;
    const auto resolved = resolveSystemLink(source, isLink, isFolder);
    if (!resolved) {
        errors.push_back(fmt::format("Can't resolve system link '{}'.", source.string()));
        return;
    }
    if (!fs::is_directory(*resolved, ec)) {
        errors.push_back(fmt::format("Location '{}' is not a directory.", resolved->string()));
        return;
    }
    sourceMode = 1;
    const auto folder = localeFolder();
    if (!folder) {
        errors.emplace_back("Can't access locale dir.");
        return;
    }
    KT_Locale_Private::Reference reference;
    for (fs::directory_iterator it(*resolved, ec), end; !ec && it != end; it.increment(ec)) {
        if (!fs::is_directory(it->path(), ec))
            continue;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name[0] == '_')
            continue;
        if (!conformingLocaleName(name)) {
            errors.push_back(fmt::format("Name of locale directory '{}' does not conform to locale name format.", name));
            continue;
        }
        createLocaleFiles(it->path(), *folder, errors, reference);
        if (reference.files.empty()) {
            errors.push_back(fmt::format("Reference Locale '{}' strings are empty.", reference.name));
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------

namespace {

// One archive build: the key set shared by the locale's string files, the merged common table and the views the
// writer still needs.
struct Build {
    std::string locale;
    fs::path archive;
    std::vector<std::string>& errors;
    KT_Locale_Private::Reference& reference;
    bool isReference = false;
    KT_FileArchive::Writer& writer;
    std::set<std::string> keys;
    std::vector<KT_FileView::String> pending;

    // Drops a member whose key the locale already has, with a message.
    json parseDroppingDuplicates(const KT_FileView::Buffer& bytes, const std::string& file)
    {
        return parseBytes(bytes, [this, &file](int depth, json::parse_event_t event, json& parsed) {
            if (event == json::parse_event_t::key && depth == 1) {
                const std::string key = parsed.get<std::string>();
                if (!keys.insert(key).second) {
                    errors.push_back(fmt::format("File '{}' has duplicate key '{}'.", file, key));
                    return false;
                }
            }
            return true;
        });
    }

    void storeOrCompare(const std::string& entry, const json& parsed)
    {
        if (isReference) {
            reference.files[fs::path(entry)] = toTextMap(parsed);
            return;
        }
        const auto at = reference.files.find(fs::path(entry));
        if (at == reference.files.end()) {
            errors.push_back(fmt::format("Locale '{}' file '{}' no longer exists in reference locale.", locale, entry));
            return;
        }
        const auto mine = toTextMap(parsed);
        for (const auto& [key, text] : at->second)
            if (!mine.count(key))
                errors.push_back(fmt::format("Locale '{}' file '{}' is missing key '{}'.", locale, entry, key));
        for (const auto& [key, text] : mine)
            if (!at->second.count(key))
                errors.push_back(fmt::format("Locale '{}' file '{}' has key '{}'that is not in reference locale.", locale,
                    entry, key));
    }

    void write(const std::string& name, std::string text)
    {
        pending.emplace_back(std::move(text));
        if (!writer.addFileView(name, pending.back(), true))
            errors.push_back(fmt::format("Could not write file '{}' to archive '{}'.", name, archive.string()));
        flushWhenFull();
    }

    void flushWhenFull()
    {
        if (pending.size() >= kPendingViews) {
            writer.flush();
            pending.clear();
        }
    }
};

} // namespace

bool KT_Locale::createLocaleFiles(const fs::path& source, const fs::path& localeFolder, std::vector<std::string>& errors,
    KT_Locale_Private::Reference& reference)
{
    const std::string locale = source.filename().string();
    if (!reference.chosen) {
        reference.chosen = true;
        reference.name = locale;
    }
    const bool isReference = reference.name == locale;

    auto reader = KT_FileArchive::createReader(source);
    if (!reader) {
        errors.push_back(fmt::format("Can't create reader for locale '{}'.", locale));
        return false;
    }
    bool loaded = false;
    try {
        loaded = reader->load(source, KT_FileArchive::Reader::Self,
            [&source](const fs::path& entry) { return ignoredSourceEntry(entry.lexically_relative(source)); });
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded) {
        errors.push_back(fmt::format("Error while loading locale '{}'.", locale));
        return false;
    }

    // Built aside and put in place only when complete, so a failed build leaves the installed archive.
    const fs::path archive = localeFolder / (locale + kArchiveExtension);
    const fs::path building = localeFolder / (locale + kArchiveExtension + ".building");
    boost::system::error_code ec;
    fs::remove(building, ec);
    auto writer = KT_FileArchive::createWriter(KT_FileArchive::Locale);
    if (!writer) {
        errors.push_back(fmt::format("Could not create writer '{}'.", archive.string()));
        return false;
    }
    if (!writer->create(building)) {
        errors.push_back(fmt::format("Could not create file for writer '{}'.", archive.string()));
        return false;
    }
    Build build { locale, archive, errors, reference, isReference, *writer, {}, {} };

    // Pass 1: the common strings, merged.
    json merged;
    for (const auto& entry : reader->getEntries()) {
        if (entry.isFolder() || parentPath(entry.name) != "strings")
            continue;
        const auto bytes = reader->getFile(entry.name);
        if (!bytes)
            continue;
        try {
            const json parsed = build.parseDroppingDuplicates(*bytes, entry.name);
            build.storeOrCompare(entry.name, parsed);
            if (parsed.is_object())
                merged.merge_patch(parsed);
            else
                errors.push_back(fmt::format("String file '{}' in archive '{}' should contain json object.", entry.name,
                    archive.string()));
        } catch (const std::exception& e) {
            errors.push_back(fmt::format("Could not parse string file '{}' in archive '{}' error '{}'.", entry.name,
                archive.string(), e.what()));
        }
    }
    build.write("strings.json", merged.dump(4, ' ', false, json::error_handler_t::replace));

    // Pass 2: every file.
    bool manifest = false;
    std::string recordedTable;
    size_t recordedCount = 0;
    for (const auto& entry : reader->getEntries()) {
        if (entry.isFolder() || entry.size == 0)
            continue;
        const auto bytes = reader->getFile(entry.name);
        if (!bytes) {
            errors.push_back(fmt::format("Could not get file '{}' in archive '{}'.", entry.name, archive.string()));
            continue;
        }
        const std::string name = fileName(entry.name);
        const bool topLevel = parentPath(entry.name).empty();
        if (topLevel && name == "config.json") {
            try {
                json config = parseBytes(*bytes);
                config["revision"] = kRevision;
                build.write(entry.name, config.dump(4, ' ', false, json::error_handler_t::replace));
                manifest = true;
            } catch (const std::exception& e) {
                errors.push_back(fmt::format("Could not parse config file '{}' to archive '{}' error '{}'.", entry.name,
                    archive.string(), e.what()));
            }
        } else if (parentPath(entry.name) == "strings" || (topLevel && name == "strings.json")) {
            continue;
        } else if (topLevel && std::find_if(std::begin(kPlatformTables), std::end(kPlatformTables),
                                   [&name](const char* t) { return name == t; }) != std::end(kPlatformTables)) {
            // Each platform table is checked against the common keys only.
            const std::set<std::string> common = build.keys;
            try {
                const json parsed = build.parseDroppingDuplicates(*bytes, entry.name);
                const size_t count = build.keys.size() - common.size();
                if (count != 0) {
                    if (recordedTable.empty() || count == recordedCount) {
                        recordedTable = entry.name;
                        recordedCount = count;
                    } else {
                        errors.push_back(fmt::format("Number of keys in '{}' count {} and '{}' count {} differ.",
                            recordedTable, recordedCount, entry.name, count));
                    }
                }
                build.storeOrCompare(entry.name, parsed);
                build.write(entry.name, parsed.dump(4, ' ', false, json::error_handler_t::replace));
            } catch (const std::exception& e) {
                errors.push_back(fmt::format("Could not parse string file '{}' in archive '{}' error '{}'.", entry.name,
                    archive.string(), e.what()));
            }
            build.keys = common;
        } else {
            build.pending.emplace_back(std::string(bytes->data(), bytes->size()));
            if (!writer->addFileView(entry.name, build.pending.back(), true))
                errors.push_back(fmt::format("Could not write file '{}' to archive '{}'.", entry.name, archive.string()));
            build.flushWhenFull();
        }
    }

    const bool closed = writer->close();
    build.pending.clear();
    if (!manifest || !closed) {
        if (!manifest)
            errors.push_back(fmt::format("locale source '{}' has no '{}' file.", locale, "config.json"));
        else
            errors.push_back(fmt::format("Could not write file '{}' to archive '{}'.", archive.string(), archive.string()));
        fs::remove(building, ec);
        return false;
    }
    if (fs::exists(archive, ec))
        KT_MacUtils::moveToTrash(archive.string(), false);
    fs::rename(building, archive, ec);
    if (ec) {
        errors.push_back(fmt::format("Could not write file '{}' to archive '{}'.", archive.string(), archive.string()));
        fs::remove(building, ec);
        return false;
    }
    return true;
}

std::string KT_Locale::joinReport(const std::vector<std::string>& errors)
{
    std::string report;
    for (const std::string& message : errors)
        report += fmt::format("ERROR: {}\n", message);
    return report;
}

// ---------------------------------------------------------------------------------------------------

KT_Locale::KT_Locale(Services services)
    : mImpl(std::make_unique<Impl>(std::move(services)))
{
    Impl& d = *mImpl;
    std::string code = d.services.languageCode ? d.services.languageCode() : std::string();
    if (code.size() == 5)
        code = code.substr(0, 2);
    int32_t index = 0;
    if (code.size() == 2)
        for (size_t i = 0; i < d.names.size(); ++i)
            if (d.names[i] == code)
                index = static_cast<int32_t>(i);
    d.selected.exchange(index);
    logLine(fmt::format("KT_Locale: System Locale '{}' selected Locale '{}'", code, d.selectedName()));
    std::vector<std::string> errors;
    try {
        d.buildFromSource(errors);
    } catch (const std::exception& e) {
        errors.push_back(e.what());
    }
    if (!errors.empty())
        logLine(joinReport(errors));
}

KT_Locale::~KT_Locale() = default;

void KT_Locale::set(const std::string& name) { mImpl->set(name); }

std::string KT_Locale::translate(const std::string& key)
{
    Impl& d = *mImpl;
    if (d.sourceMode)
        d.getReader(); // rebuilds and reloads when the user clicked since
    const auto at = d.strings.find(key);
    if (at != d.strings.end())
        return at->second;
    const std::string* english = englishText(key);
    if (!english || !d.strings.empty())
        logLine(fmt::format("ERROR(KT_Locale): String '{}' is not in string table of locale '{}'.", key, d.selectedName()));
    return english ? *english : key;
}

const std::string* KT_Locale::englishText(const std::string& key)
{
    // Read once; a later table's member replaces an earlier one's, as the archive's platform table does.
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> merged;
        for (const char* const* text = kKtEnglishTables; *text; ++text) {
            try {
                for (auto& [k, v] : toTextMap(json::parse(*text, nullptr, true, false)))
                    merged[k] = std::move(v);
            } catch (const std::exception& e) {
                logLine(fmt::format("ERROR(KT_Locale): a built-in English table could not be read: {}", e.what()));
            }
        }
        return merged;
    }();
    const auto at = table.find(key);
    return at != table.end() ? &at->second : nullptr;
}

std::string KT_Locale::translateMarked(const MarkedText& text, KT_Locale* locale)
{
    return locale && text.mark != 0 ? locale->translate(text.text) : text.text;
}

std::unique_ptr<KT_FileArchive::Reader> KT_Locale::getReader() { return mImpl->getReader(); }

std::string KT_Locale::getSelectedName() const { return mImpl->selectedName(); }
bool KT_Locale::isSourceMode() const { return mImpl->sourceMode != 0; }
size_t KT_Locale::tableSize() const { return mImpl->strings.size(); }
