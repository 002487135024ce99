/*
 * Checks how KT_Locale picks a language, loads string tables from an installed archive, and builds
 * such archives from a source folder on the Desktop. The fixture replaces the outside world with
 * callbacks and a job list in Services, all working on a temporary folder. Tests either install an
 * archive directly or write a source tree, then construct a KT_Locale and call set, which loads
 * the tables that translate reads. Results are checked through translated text, archive entries,
 * queued jobs, shown dialogs and the captured log.
 */
#include "KT_Locale.h"

#include "KT_Exec.h"
#include "KT_FileArchive.h"
#include "KT_FileView.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fs = boost::filesystem;
using json = nlohmann::json;

namespace {

// Creates missing parent folders and replaces an existing file. Binary mode keeps damaged samples
// byte for byte.
void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path.string(), std::ios::binary) << text;
}

// Failures come back as marker texts, so a missing archive or entry shows up as a readable
// mismatch in the comparing test.
std::string readEntry(const fs::path& archive, const std::string& name)
{
    auto reader = KT_FileArchive::createReader(archive);
    if (!reader || !reader->load(archive))
        return "<no archive>";
    const auto file = reader->getFile(name);
    return file ? std::string(file->data(), file->size()) : "<no entry>";
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A Desktop and a Locale folder of their own; archives written straight with the archive layer's writer. A home
// of its own too: a rebuilt archive sends the one it replaces to the user's Trash, which must not be the real one.
class Locale : public ::testing::Test {
protected:
    TempHome home;
    // The callbacks capture the fixture and read its members when called, so a test can change the
    // language or click count after the services are set up.
    void SetUp() override
    {
        fs::create_directories(desktop());
        fs::create_directories(localeFolder());
        services.localeFolder = [this] { return std::optional<fs::path>(localeFolder()); };
        services.desktopFolder = [this] { return std::optional<fs::path>(desktop()); };
        services.mouseDownCount = [this] { return clicks; };
        services.showDialog = [this](const std::string& name, const std::map<std::string, std::string>& overrides) {
            shownDialogs.emplace_back(name, overrides);
        };
        // The tests do not run this list, so queued jobs stay in it and can be counted.
        services.jobs = &jobs;
        services.languageCode = [this] { return language; };
    }
    fs::path desktop() const { return root / "Desktop"; }
    fs::path localeFolder() const { return root / "Locale"; }
    // While this folder exists a KT_Locale works in source mode and builds archives itself;
    // without it the installed archives are used.
    fs::path source() const { return desktop() / "Locale_Source"; }

    // Replaces any archive of the same name. The assertions end just this helper when they fail,
    // not the calling test.
    void installArchive(const std::map<std::string, std::string>& entries, const std::string& name = "en")
    {
        const fs::path path = localeFolder() / (name + ".yzo-locale");
        fs::remove(path);
        auto writer = KT_FileArchive::createWriter(KT_FileArchive::Locale);
        ASSERT_TRUE(writer && writer->create(path));
        std::vector<KT_FileView::String> views;
        // Reserving up front keeps the views already handed to the writer at their addresses while
        // more are added.
        views.reserve(entries.size());
        for (const auto& [entry, text] : entries) {
            views.emplace_back(std::string(text));
            ASSERT_TRUE(writer->addFileView(entry, views.back(), true));
        }
        ASSERT_TRUE(writer->close());
    }

    // Besides valid strings this source holds deliberate trouble: "OK" twice in one file, "Save"
    // in both the common and the Linux strings, platform files left with 1 and 3 keys of their
    // own, a hidden file among the dialogs, and a strings.json whose content must not reach the
    // archive.
    void writeEnglishSource()
    {
        write(source() / "en" / "config.json", R"({ "type": "yzo-locale", "title": "English", "revision": 1 })");
        write(source() / "en" / "strings" / "a.json", R"({ "OK": "OK", "Cancel": "Cancel", "OK": "Second" })");
        write(source() / "en" / "strings" / "b.json", R"({ "Save": "Save" })");
        write(source() / "en" / "strings_linux.json", R"({ "Save": "Store", "Quit": "Quit" })");
        write(source() / "en" / "strings_mac.json", R"({ "Quit": "Quit", "Hide": "Hide", "Zoom": "Zoom" })");
        write(source() / "en" / "dialogs" / "Ask.json", R"({ "Type": "Dialog" })");
        write(source() / "en" / "dialogs" / ".DS_Store", "junk");
        write(source() / "en" / "strings.json", R"({ "stale": "ignored" })");
    }

    // Must stay declared before root, which is initialized from it.
    kt_test::TempFolder temp { "kt_locale" };
    fs::path root { temp.string() };
    KT_Locale::Services services;
    KT_Exec::JobList jobs;
    int64_t clicks = 0;
    std::string language = "en";
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> shownDialogs;
};

} // namespace

TEST_F(Locale, SystemLanguageSelectsFromTheFixedList)
{
    for (const char* code : { "de", "zh-Hans", "fr_FR", "", "en", "en_GB" }) {
        SCOPED_TRACE(code);
        language = code;
        LogCapture capture;
        KT_Locale locale(services);
        EXPECT_EQ(locale.getSelectedName(), "en");
        // Codes of five characters are cut to their first two, so "fr_FR" is logged as "fr";
        // "zh-Hans" has seven and is logged whole.
        const std::string used = std::string(code).size() == 5 ? std::string(code).substr(0, 2) : code;
        EXPECT_NE(capture.take().find("KT_Locale: System Locale '" + used + "' selected Locale 'en'"), std::string::npos);
        EXPECT_FALSE(locale.isSourceMode());
    }
}

TEST_F(Locale, ConstructionLoadsNoTableAndSetDoes)
{
    installArchive({ { "config.json", R"({ "type": "yzo-locale" })" }, { "strings.json", R"({ "Cancel": "Abbrechen" })" } });
    LogCapture capture;
    KT_Locale locale(services);
    // The constructor selects a name but leaves the table empty until set is called.
    EXPECT_EQ(locale.tableSize(), 0u);
    // An unknown name falls back to 'en' and still loads that table.
    locale.set("xx");
    EXPECT_EQ(locale.getSelectedName(), "en");
    EXPECT_EQ(locale.translate("Cancel"), "Abbrechen");
}

TEST_F(Locale, UnknownKeysReturnThemselvesAndLogEveryTime)
{
    installArchive({ { "config.json", R"({ "type": "yzo-locale" })" }, { "strings.json", R"({ "a": "b" })" } });
    KT_Locale locale(services);
    locale.set("en");
    LogCapture capture;
    EXPECT_EQ(locale.translate("Missing {name}"), "Missing {name}");
    EXPECT_EQ(locale.translate("Missing {name}"), "Missing {name}");
    // A miss is not remembered, so two lookups of the same key give two log entries.
    EXPECT_EQ(count(capture.take(), "ERROR(KT_Locale): String 'Missing {name}' is not in string table of locale 'en'."), 2u);
    // The number beside the text decides: 1 looks it up, 0 returns it as it stands. Without a
    // locale the text also comes back unchanged.
    EXPECT_EQ(KT_Locale::translateMarked({ "a", 1 }, &locale), "b");
    EXPECT_EQ(KT_Locale::translateMarked({ "a", 0 }, &locale), "a");
    EXPECT_EQ(KT_Locale::translateMarked({ "a", 1 }, nullptr), "a");
}

// Keys whose English text differs from the key must read as English whether or not an archive is installed,
// and an installed table still wins over the built-in text.
TEST_F(Locale, BuiltInEnglishIsTheFallback)
{
    ASSERT_NE(KT_Locale::englishText("folder empty"), nullptr);
    EXPECT_EQ(*KT_Locale::englishText("folder empty"), "This folder holds no presets");
    EXPECT_EQ(*KT_Locale::englishText("updating database..."), "Updating the preset database\u2026");
    EXPECT_EQ(KT_Locale::englishText("no such key"), nullptr);

    {
        SCOPED_TRACE("no archive installed");
        KT_Locale locale(services);
        locale.set("en");
        LogCapture capture;
        EXPECT_EQ(locale.translate("folder empty"), "This folder holds no presets");
        // With no table loaded the built-in text is used without an error; a key unknown to both
        // is still logged below.
        EXPECT_EQ(capture.take().find("is not in string table"), std::string::npos);
        LogCapture second;
        EXPECT_EQ(locale.translate("no such key"), "no such key");
        EXPECT_NE(second.take().find("String 'no such key' is not in string table"), std::string::npos);
    }
    {
        SCOPED_TRACE("an installed table that lacks the key, and one that has it");
        installArchive({ { "config.json", R"({ "type": "yzo-locale" })" }, { "strings.json", R"({ "a": "b" })" } });
        KT_Locale locale(services);
        locale.set("en");
        LogCapture capture;
        EXPECT_EQ(locale.translate("folder empty"), "This folder holds no presets");
        // Once a table is loaded, a key it lacks is logged even though the built-in text is found.
        EXPECT_NE(capture.take().find("String 'folder empty' is not in string table of locale 'en'."), std::string::npos);
        installArchive({ { "config.json", R"({ "type": "yzo-locale" })" },
            { "strings.json", R"({ "folder empty": "Leerer Ordner" })" } });
        // Setting the name already selected reads the archive again, which is how the new table
        // gets in.
        locale.set("en");
        EXPECT_EQ(locale.translate("folder empty"), "Leerer Ordner");
    }
}

TEST_F(Locale, PlatformTableOverridesAndDamagedTablesKeepWhatWasLoaded)
{
    installArchive({ { "config.json", R"({ "type": "yzo-locale" })" }, { "strings.json", R"({ "Save": "Save", "Quit": "Quit" })" },
        { "strings_linux.json", R"({ "Save": "Store" })" }, { "strings_mac.json", R"({ "Quit": "Mac Quit" })" } });
    KT_Locale locale(services);
    locale.set("en");
    // The Linux table replaces the common "Save", while the mac table is ignored and "Quit" keeps
    // its common text.
    EXPECT_EQ(locale.translate("Save"), "Store");
    EXPECT_EQ(locale.translate("Quit"), "Quit");

    struct Case {
        const char* what;
        std::string common;
        std::string platform;
        const char* save;
    };
    // The order matters, as all cases share one locale. The first three fail to load and must keep
    // "Store" from the archive above; the last one replaces it, so it has to come last. There the
    // platform table breaks off after a complete "Save", yet "P" is not taken: a table counts as a
    // whole or not at all.
    const Case cases[] = {
        { "a broken common table keeps the old one", R"({ "Save": "x", )", R"({})", "Store" },
        { "not an object", R"([1, 2])", R"({})", "Store" },
        { "a member that is no text", R"({ "Save": 3 })", R"({})", "Store" },
        { "a broken platform table adds nothing", R"({ "Save": "New" })", R"({ "Save": "P", "x": )", "New" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installArchive({ { "config.json", R"({ "type": "yzo-locale" })" }, { "strings.json", c.common },
            { "strings_linux.json", c.platform } });
        LogCapture capture;
        locale.set("en");
        EXPECT_EQ(locale.translate("Save"), c.save);
        EXPECT_NE(capture.take().find("ERROR(readStrings): Could not read '"), std::string::npos);
    }
}

TEST_F(Locale, MissingArchiveQueuesTheInstallationMessage)
{
    LogCapture capture;
    KT_Locale locale(services);
    locale.set("en");
    locale.set("en");
    // Each set queues its own message, even for the same name.
    EXPECT_EQ(jobs.size(), 2u);
    EXPECT_NE(capture.take().find("ERROR(KT_Locale::getReader): error while loading dialogs '" + (localeFolder() / "en.yzo-locale").string() + "'."),
        std::string::npos);
    EXPECT_EQ(locale.getReader(), nullptr);
    // Empties the callback, so the folder cannot be asked for at all. This has a log message of
    // its own, distinct from a missing archive.
    services.localeFolder = nullptr;
    KT_Locale noFolder(services);
    LogCapture second;
    EXPECT_EQ(noFolder.getReader(), nullptr);
    EXPECT_NE(second.take().find("ERROR(KT_Locale::getReader): can't access locale dir."), std::string::npos);
}

TEST_F(Locale, BuildFromTheDesktopSource)
{
    writeEnglishSource();
    // Folders starting with an underscore or a dot are skipped silently, while "abc" is reported
    // as a bad locale name.
    fs::create_directories(source() / "_drafts");
    fs::create_directories(source() / ".git");
    fs::create_directories(source() / "abc");
    LogCapture capture;
    // Construction alone builds the archive; set is not called in this test.
    KT_Locale locale(services);
    const std::string log = capture.take();
    EXPECT_TRUE(locale.isSourceMode());
    const fs::path archive = localeFolder() / "en.yzo-locale";
    ASSERT_TRUE(fs::exists(archive));
    const json config = json::parse(readEntry(archive, "config.json"));
    // The build writes its own revision over the 1 in the source, while the title is carried over.
    EXPECT_EQ(config["revision"], 16742);
    EXPECT_EQ(config["title"], "English");
    // Both files of the strings folder are merged with sorted keys and an indent of four. For the
    // duplicate "OK" the first text wins, not "Second", and "stale" is absent.
    EXPECT_EQ(readEntry(archive, "strings.json"), "{\n    \"Cancel\": \"Cancel\",\n    \"OK\": \"OK\",\n    \"Save\": \"Save\"\n}");
    // "Save" is already a common key, so it is reported and left out of the Linux table, leaving
    // "Quit".
    EXPECT_EQ(json::parse(readEntry(archive, "strings_linux.json")), json({ { "Quit", "Quit" } }));
    EXPECT_EQ(readEntry(archive, "dialogs/Ask.json"), R"({ "Type": "Dialog" })");
    EXPECT_EQ(readEntry(archive, "dialogs/.DS_Store"), "<no entry>");
    EXPECT_NE(log.find("ERROR: File 'strings/a.json' has duplicate key 'OK'."), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: File 'strings_linux.json' has duplicate key 'Save'."), std::string::npos);
    EXPECT_NE(log.find("ERROR: Number of keys in 'strings_"), std::string::npos) << "1 and 3 keys beyond the common ones";
    EXPECT_NE(log.find("ERROR: Name of locale directory 'abc' does not conform to locale name format."), std::string::npos);
    EXPECT_EQ(log.find("_drafts"), std::string::npos);
    EXPECT_EQ(log.find(".git"), std::string::npos);
    // No file with the temporary suffix may remain beside the finished archive.
    EXPECT_FALSE(fs::exists(localeFolder() / "en.yzo-locale.building"));
}

TEST_F(Locale, ASourceWithoutManifestLeavesTheInstalledArchive)
{
    installArchive({ { "config.json", R"({ "type": "yzo-locale" })" }, { "strings.json", R"({ "Keep": "Kept" })" } });
    // Strings without a config.json: the build must give up before it touches the installed
    // archive.
    write(source() / "en" / "strings" / "a.json", R"({ "OK": "OK" })");
    LogCapture capture;
    KT_Locale locale(services);
    EXPECT_NE(capture.take().find("ERROR: locale source 'en' has no 'config.json' file."), std::string::npos);
    EXPECT_EQ(readEntry(localeFolder() / "en.yzo-locale", "strings.json"), R"({ "Keep": "Kept" })");
    EXPECT_FALSE(fs::exists(localeFolder() / "en.yzo-locale.building"));
}

TEST_F(Locale, ReferenceComparison)
{
    // The same object goes through both calls: the first locale fills it, and the next is compared
    // with it. English therefore has to be built first.
    KT_Locale_Private::Reference reference;
    std::vector<std::string> errors;
    write(root / "src" / "en" / "config.json", R"({ "type": "yzo-locale" })");
    write(root / "src" / "en" / "strings" / "a.json", R"({ "One": "One", "Two": "Two" })");
    write(root / "src" / "de" / "config.json", R"({ "type": "yzo-locale" })");
    write(root / "src" / "de" / "strings" / "a.json", R"({ "One": "Eins", "Three": "Drei" })");
    write(root / "src" / "de" / "strings" / "extra.json", R"({ "Four": "Vier" })");
    EXPECT_TRUE(KT_Locale::createLocaleFiles(root / "src" / "en", localeFolder(), errors, reference));
    EXPECT_EQ(reference.name, "en");
    EXPECT_TRUE(errors.empty());
    // Differences from the reference are reported but do not fail the build.
    EXPECT_TRUE(KT_Locale::createLocaleFiles(root / "src" / "de", localeFolder(), errors, reference));
    // Sorted so that the test does not depend on the order in which differences are found. A file
    // unknown to the reference gives one entry for the whole file; its key "Four" is not listed
    // separately.
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string> { "Locale 'de' file 'strings/a.json' has key 'Three'that is not in reference locale.",
                          "Locale 'de' file 'strings/a.json' is missing key 'Two'.",
                          "Locale 'de' file 'strings/extra.json' no longer exists in reference locale." }));
    EXPECT_EQ(KT_Locale::joinReport({ "a", "b" }), "ERROR: a\nERROR: b\n");
}

TEST_F(Locale, SourceModeRebuildsOncePerClickAndShowsTheReport)
{
    writeEnglishSource();
    LogCapture capture;
    KT_Locale locale(services);
    locale.set("en");
    EXPECT_EQ(shownDialogs.size(), 1u) << "the first lookup after construction rebuilds";
    // Stops the test before the first element is read, since the expectation above lets it go on.
    ASSERT_FALSE(shownDialogs.empty());
    EXPECT_EQ(shownDialogs[0].first, "KT_Locale.report");
    EXPECT_NE(shownDialogs[0].second.at("ReportText").find("ERROR: File 'strings/a.json' has duplicate key 'OK'.\n"),
        std::string::npos);
    locale.translate("OK");
    EXPECT_EQ(shownDialogs.size(), 1u) << "no new click: no rebuild";
    write(source() / "en" / "strings" / "b.json", R"({ "Save": "Sichern" })");
    // A changed click count is what allows the next lookup to rebuild; without it the edited file
    // would go unnoticed and "Save" would keep its old text.
    ++clicks;
    EXPECT_EQ(locale.translate("Save"), "Sichern");
    EXPECT_EQ(shownDialogs.size(), 2u) << "the platform tables still differ";
}

// Damaged string files, manifests and archives: logged or reported, never a crash, never an exception.
TEST_F(Locale, DamagedInputsNeverThrow)
{
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(99);
    // One valid table, then values of the wrong type, a top level that is no object, a lone
    // surrogate escape, empty and cut-off text, bytes that are not UTF-8, and a duplicate key.
    const std::string samples[] = { R"({ "a": "b" })", R"({ "a": null })", R"([1])", R"("text")", R"({ "a": { "b": "c" } })",
        R"({ "a": "\ud800" })", "", "{", "\xff\xfe{}", R"({ "a": "b", "a": "c" })" };
    const auto pick = [&] { return samples[random() % std::size(samples)]; };
    LogCapture capture;
    for (int round = 0; round < 40; ++round) {
        fs::remove_all(source());
        // A nonzero remainder keeps the manifest valid in about three rounds of four, so that many
        // rounds get past it to the damaged strings.
        write(source() / "en" / "config.json", random() % 4 ? R"({ "type": "yzo-locale" })" : pick());
        write(source() / "en" / "strings" / "a.json", pick());
        write(source() / "en" / "strings" / "b.json", pick());
        write(source() / "en" / "strings_linux.json", pick());
        write(source() / "de" / "strings" / "a.json", pick());
        write(source() / "de" / "config.json", pick());
        // A new locale each round, because construction builds from the source just written.
        EXPECT_NO_THROW({
            KT_Locale locale(services);
            locale.set("en");
            locale.translate("a");
            locale.getReader();
        });
    }
    // Without the source folder the locale leaves source mode and has to read the installed
    // archive, which would otherwise be rebuilt over the damage.
    fs::remove_all(source());
    // A damaged installed archive: cut short, or random bytes.
    installArchive({ { "config.json", R"({ "type": "yzo-locale" })" }, { "strings.json", R"({ "a": "b" })" } });
    const fs::path path = localeFolder() / "en.yzo-locale";
    std::string bytes;
    {
        std::ifstream in(path.string(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (int round = 0; round < 20; ++round) {
        std::string damaged = bytes;
        // Odd rounds cut the archive to a random shorter length, possibly 0; even rounds overwrite
        // up to eight random bytes. Each round starts from the intact copy, so damage does not add
        // up.
        if (round % 2)
            damaged.resize(random() % damaged.size());
        else
            for (int k = 0; k < 8; ++k)
                damaged[random() % damaged.size()] = static_cast<char>(random());
        write(path, damaged);
        EXPECT_NO_THROW({
            KT_Locale locale(services);
            locale.set("en");
            locale.translate("a");
        });
    }
    capture.take();
}
