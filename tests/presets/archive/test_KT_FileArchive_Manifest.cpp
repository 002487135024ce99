/*
 * Checks how the config.json of a sound set becomes typed values, and how install records are
 * named, written and read back. The manifest tests write a config.json into a new folder, load it,
 * and compare the values in userData, the answer of loadConfig and the captured log text. The
 * record tests go through the receipts folder below a test home: some write with
 * writeInstallRecord and compare the file, others place a file by hand and see what
 * readInstallRecord and installDates make of it. Two small tests between them cover splitting text
 * by a regex and copying fixed-size name cells.
 */
#include "ArchiveFixture.h"
#include "KT_InstallRecord.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

using namespace archive_test;
using kt_test::TestHome;

namespace {

// The initialiser of dir uses home, so home must stay declared before it: members are initialised
// in order of declaration.
class Manifest : public testing::Test {
protected:
    kt_test::TestHome home;
    stdfs::path dir = home.root() / "sets";

    // A folder sound set holding only the manifest text; the log of loading it.
    std::unique_ptr<KT_FileArchive::DIR::Reader> load(const std::string& manifest, std::string* logged = nullptr,
                                                       bool* result = nullptr)
    {
        // The counter is static and goes on across tests, so two loads in one test get two
        // folders, such as Set1 and Set2, and no manifest overwrites an earlier one.
        static int n = 0;
        const stdfs::path folder = dir / ("Set" + std::to_string(++n));
        TestHome::writeFile(folder / "config.json", manifest);
        auto reader = std::make_unique<KT_FileArchive::DIR::Reader>();
        LogCapture log;
        // load is expected to succeed even for the manifests that loadConfig refuses. A bad
        // config.json does not make the sound set unreadable, which is why the two answers are
        // kept apart.
        EXPECT_TRUE(reader->load(folder.string()));
        // Since load reads the manifest as well, the captured text holds the messages of two
        // passes. Tests should search it for a line and not count lines.
        const bool again = reader->loadConfig(); // the same answer as inside load
        std::string text = log.take();
        if (logged)
            *logged = text;
        if (result)
            *result = again;
        return reader;
    }
};

// Major goes to bit 16 and up, minor to bit 8 and up, patch to the lowest bits: "1.2.3" is 1*65536
// + 2*256 + 3 = 66051, and missing parts count as 0.
TEST_F(Manifest, VersionsPackSixteenEightEightBits)
{
    // For "1.300" the minor part 300 is 0x12C, which shifted by 8 is 0x12C00 and already covers
    // bit 16. The expected result stays 0x12C00, where plain addition of the major part would give
    // 0x22C00. A letter after digits is dropped ("1a" reads as 1), but a part without leading
    // digits stores nothing and is logged. Four parts or an empty text store nothing and stay
    // silent.
    struct Case {
        const char* value;
        std::optional<uint32_t> stored;
        bool logs;
    } cases[] = {
        {"1.2.3", 66051u, false},  {"2", 131072u, false},     {"1.300", 0x12C00u, false}, {"1a", 0x10000u, false},
        {"1.2.3.4", std::nullopt, false}, {"", std::nullopt, false}, {"1.x", std::nullopt, true}, {".5", std::nullopt, true},
    };
    for (const Case& c : cases) {
        std::string logged;
        // The value is pasted into the JSON unescaped, so a new case must not hold a quote or a
        // backslash.
        auto reader = load(std::string(R"({"type":"yzo-soundset","min_product_version":")") + c.value + "\"}", &logged);
        const uint32_t* value = reader->userValue<uint32_t>("min_product_version");
        // This has to be an ASSERT, as the lines below dereference both the pointer and the
        // optional on the strength of it.
        ASSERT_EQ(value != nullptr, c.stored.has_value()) << c.value;
        if (value) {
            EXPECT_EQ(*value, *c.stored) << c.value;
        }
        // Searching for the bare key name catches a message of whatever wording, so the silent
        // cases prove that neither the exception line nor a "missed key" warning was written.
        const bool logsVersion = logged.find("min_product_version") != std::string::npos;
        EXPECT_EQ(logsVersion, c.logs) << c.value << "\n" << logged;
        if (c.logs) {
            EXPECT_NE(logged.find(fmt::format("key 'min_product_version' value '{}' creates exception: '", c.value)),
                      std::string::npos)
                << logged;
        }
    }
}

TEST_F(Manifest, SoundSetKeysAreReadByTypeWithTheirMessages)
{
    std::string logged;
    bool result = false;
    auto reader = load(R"({"type":"yzo-soundset","manufacturer":"y-zo","main_product":7,"sub_product":"S",
                           "title":"T","revision":2.5,"author":["x"],"install_nks_content":""})",
                       &logged, &result);
    // Keys of a wrong type are logged and left out, yet the manifest as a whole still counts as
    // read.
    EXPECT_TRUE(result);
    EXPECT_EQ(*reader->userValue<std::string>("manufacturer"), "y-zo");
    // A plain string is accepted for sub_product and stored as a list of one, so readers of the
    // key deal with a single type.
    EXPECT_EQ(*reader->userValue<std::vector<std::string>>("sub_product"), std::vector<std::string> {"S"});
    EXPECT_FALSE(reader->userValue<std::string>("main_product"));
    // 2.5 is not rounded to an integer; the key is dropped.
    EXPECT_FALSE(reader->userValue<int>("revision"));
    // An empty string is a value too: the key is present, unlike one that was missing from the
    // manifest.
    EXPECT_TRUE(reader->userValue<std::string>("install_nks_content"));
    const std::string path = reader->path.string();
    for (const std::string& line : {
             fmt::format("Error: config file of {} key 'main_product' is not of type string.", path),
             fmt::format("Error: config file of {} key 'revision' is not of type integer.", path),
             fmt::format("Error: config file of {} key 'author' is not of type string.", path),
             fmt::format("Warning: {} missed key 'copyright' in config file.", path),
             fmt::format("Warning: {} missed key 'min_product_version' in config file.", path),
         })
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    EXPECT_EQ(reader->getTitle(), "T");
}

TEST_F(Manifest, TypeDecidesWhichKeysAreRead)
{
    // The keys come without braces so that the blocks below can put different types in front of
    // the same text.
    const std::string allKeys = R"("title":"T","language":"de","revision":3,"manufacturer":"m")";
    {
        std::string logged;
        bool result = false;
        auto reader = load("{" + allKeys + "}", &logged, &result);
        EXPECT_TRUE(result);
        EXPECT_NE(logged.find(fmt::format("Error: config file of '{}' hasn't required key 'type'.", reader->path.string())),
                  std::string::npos);
        // Without a type the error is logged, but the sound set keys are still read: title is
        // stored, while language, a key read for yzo-locale, is not.
        EXPECT_TRUE(reader->userValue<std::string>("title"));
        EXPECT_FALSE(reader->userValue<std::string>("language"));
    }
    {
        bool result = false;
        auto reader = load(R"({"type":"yzo-locale",)" + allKeys + "}", nullptr, &result);
        EXPECT_TRUE(result);
        // The two are language and revision. Neither title and manufacturer nor the type itself
        // ends up in userData.
        EXPECT_EQ(reader->userData.size(), 2u);
        EXPECT_EQ(*reader->userValue<std::string>("language"), "de");
        EXPECT_EQ(*reader->userValue<int>("revision"), 3);
    }
    {
        // Starts as true, the opposite of the expected answer, so the check below cannot pass on a
        // value that load left untouched.
        bool result = true;
        auto reader = load(R"({"type":"other",)" + allKeys + "}", nullptr, &result);
        EXPECT_FALSE(result);
        EXPECT_TRUE(reader->userData.empty());
    }
}

TEST_F(Manifest, MalformedManifestsLogAndKeepWhatWasRead)
{
    // In the first case manufacturer and main_product are stored before the number inside
    // sub_product stops the reading, so 2 keys remain and the half-read list is not among them.
    // The others fail before a key is stored: cut-off JSON, a root that is not an object, and a
    // comment, which the JSON parser rejects by default.
    struct Case {
        std::string manifest;
        size_t keysKept;
    } cases[] = {
        {R"({"type":"yzo-soundset","manufacturer":"m","main_product":"p","sub_product":["a",1]})", 2},
        {"{\"type\": ", 0},
        {"[1,2]", 0},
        {"{/* comment */ \"title\":\"x\"}", 0},
    };
    for (const Case& c : cases) {
        std::string logged;
        bool result = true;
        auto reader = load(c.manifest, &logged, &result);
        EXPECT_FALSE(result) << c.manifest;
        EXPECT_NE(logged.find("Error: config file malformed - "), std::string::npos) << c.manifest;
        EXPECT_EQ(reader->userData.size(), c.keysKept) << c.manifest;
    }
}

TEST_F(Manifest, TitleFallsBackToTheFileNameAndAWrongTypeThrows)
{
    makeZip(home.root() / "Example.yzo-soundset", {{"config.json", R"({"type":"yzo-soundset"})"}});
    auto reader = KT_FileArchive::createReader((home.root() / "Example.yzo-soundset").string());
    ASSERT_TRUE(reader->load((home.root() / "Example.yzo-soundset").string()));
    // The fallback is the file name with its extension, not the stem.
    EXPECT_EQ(reader->getTitle(), "Example.yzo-soundset");
    // userData holds boost::any values, so the int is accepted here and the mismatch shows up when
    // getTitle casts it. The file name is a fallback for a missing title, not for one of the wrong
    // type.
    reader->userData["title"] = 5;
    EXPECT_THROW(reader->getTitle(), boost::bad_any_cast);
}

// Empty pieces survive at the start and in the middle but not at the end, so "5." and "5" give the
// same list and the input cannot be rebuilt from its pieces.
TEST(SplitByRegex, KeepsInnerEmptyPiecesButNoEmptyLastPiece)
{
    const std::regex dot("[.]");
    using V = std::vector<std::string>;
    EXPECT_EQ(splitByRegex("1.2.3", dot), (V {"1", "2", "3"}));
    EXPECT_EQ(splitByRegex("1..2", dot), (V {"1", "", "2"}));
    EXPECT_EQ(splitByRegex(".5", dot), (V {"", "5"}));
    EXPECT_EQ(splitByRegex("5.", dot), (V {"5"}));
    EXPECT_EQ(splitByRegex("abc", dot), (V {"abc"}));
    EXPECT_EQ(splitByRegex("", dot), V {});
}

TEST(ProductInfo, CopiesTheNameCells)
{
    // assign accepts a struct declared right here, so it depends on these member names and not on
    // one particular description type.
    struct Description {
        char manufacturer[32] = "y-zo";
        char main[32] = "Main";
        char sub[32];
        bool isSynth = true;
    } description;
    std::memset(description.sub, 'S', sizeof description.sub); // a full cell has no terminating zero
    KT_FileArchive::ProductInfo info;
    info.assign(description);
    EXPECT_EQ(info.manufacturer, "y-zo");
    EXPECT_EQ(info.mainProduct, "Main");
    // The copy must stop at the end of the cell, here after 32 characters, as well as at a zero,
    // as in "y-zo" above.
    EXPECT_EQ(info.subProduct, std::string(32, 'S'));
    EXPECT_TRUE(info.isSynth);
}

// Calls to the record functions pass no folder, so receipts has to mirror the place they derive
// from manufacturer and product.
class InstallRecord : public testing::Test {
protected:
    kt_test::TestHome home;
    stdfs::path receipts = home.localData / "y-zo" / "Prod" / "Receipts";
};

TEST_F(InstallRecord, WritesSortedKeysWithFourSpacesAndNoFinalNewline)
{
    // Keys are sorted by character code, so the capital L comes before the small letters and
    // Finished before Started, although the dates are passed as start, then finish.
    ASSERT_TRUE(KT_FileArchive::writeInstallRecord("y-zo", "Prod", "Sub", 66051, "Bass Set", 4, {100, 160}));
    const std::string text = TestHome::readFile(receipts / "Bass Set.json");
    EXPECT_EQ(text, "{\n"
                    "    \"LastInstallDateFinished\": 160,\n"
                    "    \"LastInstallDateStarted\": 100,\n"
                    "    \"main_product\": \"Prod\",\n"
                    "    \"manufacturer\": \"y-zo\",\n"
                    "    \"min_product_version\": 66051,\n"
                    "    \"revision\": 4,\n"
                    "    \"sub_product\": \"Sub\",\n"
                    "    \"title\": \"Bass Set\"\n"
                    "}");
    EXPECT_EQ(KT_FileArchive::installDates(KT_FileArchive::readInstallRecord("y-zo", "Prod", "Bass Set")),
              std::make_pair(uint64_t(100), uint64_t(160)));
}

// No record and a root that is not an object give 0 for both dates. A start without a finish gives
// a window that ends where it begins, 100 to 100.
TEST_F(InstallRecord, DatesDefaultWhenMissing)
{
    using nlohmann::json;
    using P = std::pair<uint64_t, uint64_t>;
    EXPECT_EQ(KT_FileArchive::installDates(KT_FileArchive::readInstallRecord("y-zo", "Prod", "None")), P(0, 0));
    EXPECT_EQ(KT_FileArchive::installDates(json::parse(R"({"LastInstallDateStarted": 100})")), P(100, 100));
    EXPECT_EQ(KT_FileArchive::installDates(json::parse(R"([1])")), P(0, 0));
}

TEST_F(InstallRecord, DatesAreIntegersInRangeElseNoneWithALogLine)
{
    using P = std::pair<uint64_t, uint64_t>;
    // The limit is turned into JSON text so that one case sits exactly on it and passes, while
    // limit + 1 fails.
    const std::string latest = std::to_string(KT_FileArchive::kLatestInstallDate);
    // The JSON type counts as well as the value: 100.0 is refused although it is whole, and
    // 18446744073709551615 parses as an unsigned integer but lies above the limit. A bad start
    // discards a good finish, whereas a bad finish leaves the start in use.
    struct Case {
        std::string started, finished; // JSON texts; empty leaves the key out
        P dates;
        bool logged;
    } cases[] = {
        {"100", "160", P(100, 160), false},
        {"0", "", P(0, 0), false},
        {latest, latest, P(KT_FileArchive::kLatestInstallDate, KT_FileArchive::kLatestInstallDate), false},
        // a bad start: no window at all
        {"100.5", "160", P(0, 0), true},
        {"100.0", "160", P(0, 0), true},
        {"1e300", "160", P(0, 0), true},
        {"-5", "160", P(0, 0), true},
        {"-1e300", "160", P(0, 0), true},
        {"18446744073709551615", "160", P(0, 0), true},
        {std::to_string(KT_FileArchive::kLatestInstallDate + 1), "160", P(0, 0), true},
        {"\"100\"", "160", P(0, 0), true},
        {"true", "160", P(0, 0), true},
        {"null", "160", P(0, 0), true},
        // a bad finish: the window ends where it began
        {"100", "1e300", P(100, 100), true},
        {"100", "-1", P(100, 100), true},
        {"100", "160.25", P(100, 100), true},
        {"100", "\"x\"", P(100, 100), true},
        {"100", "[160]", P(100, 100), true},
    };
    for (const Case& c : cases) {
        std::string text = "{";
        if (!c.started.empty())
            text += "\"LastInstallDateStarted\": " + c.started;
        // The comma belongs to the second key, so a case with a finish needs a start as well, or
        // the text would not be valid JSON.
        if (!c.finished.empty())
            text += ", \"LastInstallDateFinished\": " + c.finished;
        text += "}";
        // Written by hand because writeInstallRecord takes integer dates and could not produce
        // most of these texts. The file's stem is the title that the read below asks for.
        TestHome::writeFile(receipts / "Dated.json", text);
        LogCapture log;
        P dates;
        ASSERT_NO_THROW(dates = KT_FileArchive::installDates(KT_FileArchive::readInstallRecord("y-zo", "Prod", "Dated")))
            << text;
        EXPECT_EQ(dates, c.dates) << text;
        const std::string logged = log.take();
        // The searched text stops before Started or Finished, so it matches a warning about either
        // key.
        EXPECT_EQ(logged.find("WARNING: install record key 'LastInstallDate") != std::string::npos, c.logged)
            << text << "\n" << logged;
    }
    // A date made in memory as a signed integer obeys the same range.
    EXPECT_EQ(KT_FileArchive::installDates(nlohmann::json{{"LastInstallDateStarted", int64_t(7)}}), P(7, 7));
    // Positive and of a valid type, but above kLatestInstallDate, so it gives no window.
    EXPECT_EQ(KT_FileArchive::installDates(nlohmann::json{{"LastInstallDateStarted", INT64_MAX}}), P(0, 0));
}

TEST_F(InstallRecord, TitlesBecomeOneFileNameInTheReceiptsFolder)
{
    // Leading dots are dropped, and slashes, backslashes and control characters become
    // underscores. "../../evil" loses its first two dots and has both slashes replaced, which
    // leaves "_.._evil". Where nothing remains, as with "..", there is no file name and so no
    // path.
    struct Case {
        std::string title;
        std::optional<std::string> file;
    } cases[] = {
        {"../../evil", "_.._evil.json"},  {"a/b\\c", "a_b_c.json"}, {"..", std::nullopt},
        {"", std::nullopt},               {".hidden", "hidden.json"}, {std::string("x\ny\x7f", 4), "x_y_.json"},
    };
    for (const Case& c : cases) {
        auto path = KT_FileArchive::installRecordPath("y-zo", "Prod", c.title);
        ASSERT_EQ(path.has_value(), c.file.has_value()) << c.title;
        if (path) {
            // Whatever the title holds, the record must land directly in the receipts folder.
            EXPECT_EQ(path->parent_path().string(), receipts.string());
            EXPECT_EQ(path->filename().string(), *c.file);
        }
    }
    EXPECT_FALSE(KT_FileArchive::writeInstallRecord("y-zo", "Prod", "S", 0, "..", 0, {1, 2}));
    // A title that is not UTF-8 is still written.
    EXPECT_TRUE(KT_FileArchive::writeInstallRecord("y-zo", "Prod", "S", 0, "caf\xe9", 0, {1, 2}));
}

TEST_F(InstallRecord, AFailedWriteIsReported)
{
    // A folder with something in it stands where the record should go, so the file can be neither
    // written nor moved into place.
    stdfs::create_directories(receipts / "T.json" / "inside");
    LogCapture log;
    EXPECT_FALSE(KT_FileArchive::writeInstallRecord("y-zo", "Prod", "S", 0, "T", 0, {5, 6}));
    EXPECT_NE(log.take().find("ERROR: Could not write install record"), std::string::npos);
    EXPECT_TRUE(stdfs::exists(receipts / "T.json" / "inside"));
    // What stands there is no record.
    EXPECT_FALSE(KT_FileArchive::readInstallRecord("y-zo", "Prod", "T"));
}

} // namespace
