// Crafted and damaged archives, manifests and install records: refused or
// reported, never a crash, nothing written outside the destination.
#include "ArchiveFixture.h"
#include "KT_FileView.h"
#include "KT_InstallRecord.h"

#include <nlohmann/json.hpp>
#include <random>

using namespace archive_test;
using kt_test::TestHome;
using KT_FileArchive::Entry;

namespace {

TEST(EntryNames, UnsafeNamesAreRefusedAndLogged)
{
    const boost::filesystem::path root("/dest/root");
    // A missing destination means that the name must be refused. "a/../b" would stay inside the
    // root but is refused all the same, while "..x" and "y.." pass because just a whole ".."
    // component counts. The name with a NUL is built with its length, since otherwise it would end
    // after the "a".
    struct Case {
        std::string name;
        Entry::Kind kind;
        std::optional<std::string> destination;
    } cases[] = {
        {"Presets/a.z2i", Entry::Kind::File, "/dest/root/Presets/a.z2i"},
        {"a/./b", Entry::Kind::File, "/dest/root/a/b"},
        {"..x/y..", Entry::Kind::File, "/dest/root/..x/y.."},
        {"../x", Entry::Kind::File, std::nullopt},
        {"/x", Entry::Kind::File, std::nullopt},
        {"a/../../x", Entry::Kind::File, std::nullopt},
        {"a/../b", Entry::Kind::File, std::nullopt},
        {"..\\x", Entry::Kind::File, std::nullopt},
        {"a//b", Entry::Kind::File, std::nullopt},
        {"", Entry::Kind::Folder, std::nullopt},
        {".", Entry::Kind::Folder, std::nullopt},
        {"C:/x", Entry::Kind::File, std::nullopt},
        {std::string("a\0b", 3), Entry::Kind::File, std::nullopt},
        {"link", Entry::Kind::Link, std::nullopt},
    };
    for (const Case& c : cases) {
        Entry entry;
        entry.name = c.name;
        entry.kind = c.kind;
        // One capture per case, so that an error logged for an earlier name can't satisfy a later
        // check.
        LogCapture log;
        auto destination = KT_FileArchive::safeDestination(root, entry);
        const std::string logged = log.take();
        // Stops here on a mismatch, because the next step reads the expected value whenever a
        // destination was returned.
        ASSERT_EQ(destination.has_value(), c.destination.has_value()) << c.name;
        if (destination) {
            EXPECT_EQ(destination->string(), *c.destination);
        } else {
            EXPECT_NE(logged.find("ERROR: archive entry '"), std::string::npos) << c.name;
        }
    }
    Entry entry;
    entry.name = "x";
    // A root that ends in a slash must not give a doubled slash in the result.
    EXPECT_EQ(KT_FileArchive::safeDestination("/dest/root/", entry)->string(), "/dest/root/x");
}

// Gives each test its own home folder to write archives into.
class Damaged : public testing::Test {
protected:
    kt_test::TestHome home;
    // Has to stay below the home member: members are initialised in the order of their
    // declaration, and this one reads the home's root.
    stdfs::path dir = home.root();
};

TEST_F(Damaged, LinkEntriesAreListedAsLinks)
{
    // The last flag marks the item as a link, and its content is then the link's target. The
    // second item shows that an ordinary neighbour keeps its own kind.
    makeZip(dir / "l.zip", {{"evil", "/etc/passwd", false, true}, {"plain", "x"}});
    KT_FileArchive::ZIP::Reader reader;
    ASSERT_TRUE(reader.load((dir / "l.zip").string()));
    EXPECT_EQ(reader.getEntries()[0].kind, Entry::Kind::Link);
    EXPECT_EQ(reader.getEntries()[1].kind, Entry::Kind::File);
}

TEST_F(Damaged, EntriesWhoseRecordedSizeOrCrcLieGiveNoFile)
{
    // Each item records a size or a CRC that its data does not have. "short" holds 10 bytes and
    // records 4, "long" holds 4 and records 4096. "empty" records 0x40 although the CRC of no
    // bytes is 0.
    struct Case {
        RawItem item;
        const char* message;
        // Needed for the entry that records 1000000000 bytes. That is above the 67108864 bytes
        // allowed in memory, so getFile refuses it at once, but below the 1073741824 bytes allowed
        // for an entry, so extract starts and fails on the length it really gets. The "huge" entry
        // is above both limits and gives one message for both ways.
        const char* extractMessage = nullptr; // when streaming to a file logs otherwise
    } cases[] = {
        {{"short", "0123456789", 4u, std::nullopt}, "Decompressed lenght is"},
        {{"long", "0123", 4096u, std::nullopt}, "Decompressed lenght is"},
        {{"far too long", "0123", 1000000000u, std::nullopt}, "more than the 67108864 bytes read into memory",
         "but expected 1000000000."},
        {{"crc", "0123", std::nullopt, 0x1234u}, "ERROR: while loading file crc"},
        {{"empty", "", std::nullopt, 0x40u}, "ERROR: while loading file empty"},
        {{"huge", "0123", 0xFFFFFFF0u, std::nullopt}, "bytes, more than the 1073741824 bytes allowed"},
    };
    for (const Case& c : cases) {
        // The second item is sound, so the test can show that a refused entry leaves the reader
        // usable for the others.
        TestHome::writeFile(dir / "lie.zip", rawZip({c.item, {"good", "fine"}}));
        KT_FileArchive::ZIP::Reader reader;
        ASSERT_TRUE(reader.load((dir / "lie.zip").string()));
        LogCapture log;
        EXPECT_FALSE(reader.getFile(c.item.name)) << c.item.name;
        EXPECT_NE(log.take().find(c.message), std::string::npos) << c.item.name;
        std::optional<KT_FileView::Buffer> good = reader.getFile("good");
        ASSERT_TRUE(good);
        EXPECT_EQ(std::string(good->data(), good->size()), "fine");
        LogCapture extractLog;
        EXPECT_FALSE(reader.extract(c.item.name, (dir / "out").string()));
        EXPECT_NE(extractLog.take().find(c.extractMessage ? c.extractMessage : c.message), std::string::npos)
            << c.item.name;
        // A failed extract must leave no partial file behind. All cases use this same path, so a
        // leftover would also show up in the cases after it.
        EXPECT_FALSE(stdfs::exists(dir / "out"));
    }
}

// Every byte position of a small archive is damaged in turn (and random runs of bytes): loading and reading every
// listed entry never crashes and never yields bytes that fail their recorded CRC.
TEST_F(Damaged, FuzzedZipsAreReadSafely)
{
    std::vector<ZipItem> items = {{"config.json", R"({"type":"yzo-soundset","title":"T","sub_product":["S"]})"},
                                  {"Presets/", "", true},
                                  {"Presets/S/a.z2i", std::string(300, 'a') + "tail"},
                                  {"Presets/S/b.z2i", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"}};
    makeZip(dir / "good.zip", items);
    const std::string original = TestHome::readFile(dir / "good.zip");
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(57);
    auto check = [&](const std::string& bytes) {
        TestHome::writeFile(dir / "bad.zip", bytes);
        KT_FileArchive::ZIP::Reader reader;
        LogCapture log;
        // Refusing the whole archive is a valid outcome; the checks below apply to archives that
        // still load.
        if (!reader.load((dir / "bad.zip").string()))
            return;
        for (const Entry& entry : reader.getEntries()) {
            std::optional<KT_FileView::Buffer> file = reader.getFile(entry.name);
            // The recorded CRC may itself be the damaged part. Then getFile has to return nothing,
            // because any bytes it returns are compared with that value.
            if (file && entry.kind == Entry::Kind::File) {
                EXPECT_EQ(KT_FileView::crc32(*file), entry.crc) << entry.name;
            }
        }
        // The title is read for its side of the parsing alone: the manifest may be damaged, and no
        // particular result is expected.
        reader.getTitle();
    };
    for (size_t i = 0; i < original.size(); ++i) {
        std::string bytes = original;
        // Flipping all eight bits makes sure that the byte differs from the original one.
        bytes[i] = char(bytes[i] ^ 0xFF);
        check(bytes);
    }
    for (int round = 0; round < 200; ++round) {
        std::string bytes = original;
        const size_t at = random() % bytes.size();
        const size_t length = 1 + random() % 8;
        // The run is cut off at the end of the archive: with 500 bytes, a start at 497 and a
        // length of 8, bytes 497 to 499 are changed.
        for (size_t k = at; k < std::min(bytes.size(), at + length); ++k)
            bytes[k] = char(random());
        // Every fifth round also cuts the archive to a random shorter length, which can be 0.
        if (round % 5 == 0)
            bytes.resize(random() % bytes.size());
        check(bytes);
    }
}

TEST_F(Damaged, FuzzedManifestsNeverThrow)
{
    const std::string manifest = R"({"type":"yzo-soundset","manufacturer":"m","main_product":"p","sub_product":["a","b"],)"
                                 R"("min_product_version":"1.2.3","title":"T","revision":3,"install_nks_content":"1"})";
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        std::string text = manifest;
        // One to four edits are stacked on a fresh copy of the manifest, so some texts stay close
        // to valid JSON and get further into the reader than noise would.
        const int edits = 1 + int(random() % 4);
        for (int k = 0; k < edits; ++k) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
            // The literal has 13 characters, so index 13 picks its closing NUL as a fourteenth
            // choice. The rest is JSON punctuation, a digit, a letter, a space and a byte that is
            // not valid UTF-8 by itself.
            case 0: text[at] = "{}[]\":,.0a\\ \x80"[random() % 14]; break;
            // Near the end fewer characters are removed than asked for, as erase stops at the end
            // of the text.
            case 1: text.erase(at, 1 + random() % 5); break;
            default: text.insert(at, 1, char(random()));
            }
            // Keeps at least one character, because the next edit takes a remainder by the text's
            // size.
            if (text.empty())
                text = "{";
        }
        TestHome::writeFile(dir / "m" / "config.json", text);
        KT_FileArchive::DIR::Reader reader;
        LogCapture log;
        EXPECT_NO_THROW(reader.load((dir / "m").string()));
        // Called whether or not load succeeded, so reading the manifest has to cope with a reader
        // that refused its folder.
        EXPECT_NO_THROW(reader.loadConfig());
    }
}

// A damaged record may be read without an error or raise a JSON exception. Any other exception
// leaves the loop uncaught and fails the test.
TEST_F(Damaged, DamagedInstallRecordsRaiseOnlyJsonErrors)
{
    // The folders here have to match the three names passed to readInstallRecord below, or the
    // damaged text would not be the one that is read.
    const stdfs::path receipts = home.localData / "y-zo" / "P" / "Receipts";
    // The texts go from unparsable, through valid JSON of the wrong type, to fields with wrong
    // values. The last one is given its length, since without it the string would end at the first
    // NUL and repeat the empty case.
    const std::string texts[] = {"", "{", "null", "[]", "{\"LastInstallDateStarted\": -1}",
                                 "{\"LastInstallDateStarted\": {}}", "{\"LastInstallDateStarted\": 1, \"LastInstallDateFinished\": \"x\"}",
                                 std::string("\0\0\0", 3)};
    for (const std::string& text : texts) {
        TestHome::writeFile(receipts / "T.json", text);
        try {
            KT_FileArchive::installDates(KT_FileArchive::readInstallRecord("y-zo", "P", "T"));
        } catch (const nlohmann::json::exception&) {
        }
    }
}

} // namespace
