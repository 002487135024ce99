// Damaged outside files the preset database reads: preset meta-data blocks
// (full and single-file scans), legacy favourite lists and favourites
// exchange files. Every outcome is a completed scan or a reported error; the
// database stays whole.

#include "DatabaseFixture.h"
#include "KT_FavouritesFile.h"

#include <random>

namespace fs = std::filesystem;

namespace {

using namespace kt_test;
using KT_Presets::Database;

// Feeds randomly damaged text to the scans, to single-file adding and to the favourites reader,
// then checks the database through SQL. The damage comes from one function that edits a
// well-formed sample, driven by a generator with a fixed seed in each test, so a failing run can
// be repeated. Expected row counts are taken from the files on disk, because damage can leave a
// file empty and such a file gets no row.
const std::string kPreset = "/*@Meta\n\nAuthor:\n'Jane \\'J\\' Doe'\n\nBank:\n'[no Bank]'\n\nDescription:\n'Warm\\nwide'\n\n"
                            "Categories:\n'Bass: Synth Bass, Bass: Sub Bass'\n\nFeatures:\n'Arp, Gate'\n\n*/\n#pgm=x\n";

const std::string kFavourites = R"({"file_type": "favourites", "manufacturer": "y-zo", "main_product": "Brindlesky",
 "sub_product": "Brindlesky", "tag-category-fav": {"Favourite 1": [{"db_path": "/User", "name": "p0", "extension": ".z2i"}],
 "Junk": [{"db_path": "/User", "name": "p1", "extension": ".z2i"}]}})";

// Applies one to five edits, each to the result of the one before: overwrite a byte, insert a
// special one, erase up to 15, cut off the rest, or repeat up to 29 bytes from earlier in the
// text. The modulo on raw mt19937 output gives the same sequence with every standard library,
// which the distribution classes do not promise.
std::string damage(std::string text, std::mt19937& random)
{
    // The length is given because the list holds a zero byte, at which a plain C string would end.
    static const std::string special("/*@:,'\\\n\r\"{}[]\0\x80\xff", 17);
    const int edits = 1 + static_cast<int>(random() % 5);
    for (int e = 0; e < edits; ++e) {
        // The position may equal the size, so text can also be added at the end; insert, erase and
        // substr accept that, but a larger value would throw. Overwriting needs a real byte, hence
        // its extra check.
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 5) {
        case 0:
            if (at < text.size())
                text[at] = static_cast<char>(random());
            break;
        case 1: text.insert(at, 1, special[random() % special.size()]); break;
        case 2: text.erase(at, random() % 16); break;
        // A cut at position 0 empties the text, which is where the empty files come from.
        case 3: text = text.substr(0, at); break;
        default: text.insert(at, text.substr(at / 2, random() % 30)); break;
        }
    }
    return text;
}

class DamagedPresetFiles : public PresetDatabase {};

TEST_F(DamagedPresetFiles, ScansReadWhatTheyCanAndFinish)
{
    std::mt19937 random(4242);
    for (int i = 0; i < 120; ++i)
        write(root / ("Bank" + std::to_string(i % 4)) / ("p" + std::to_string(i) + ".z2i"), damage(kPreset, random));
    // These two stay undamaged in the root folder. They share their names with files in Bank0 and
    // Bank1, so the later query for p0 also has to name the path.
    write(root / "p0.z2i", kPreset);
    write(root / "p1.z2i", kPreset);
    write(root / "Junk.db.txt", damage("/Bank1/\np1.z2i\np5.z2i\n", random));
    // The explicit length of 7 keeps the leading zero byte; the broken lines stand before the list
    // that names a preset.
    write(root / "Favourites.db.txt", std::string("\0\xff/\n/\n\n", 7) + damage("/Bank2/\np2.z2i\n", random));
    auto db = make();
    LogCapture log;
    open(*db);
    waitIdle(*db);
    EXPECT_EQ(db->getState(), 6);
    EXPECT_FALSE(db->hasUpdateFailed());
    EXPECT_EQ(rows(*db, "SELECT scan FROM main.globals;"), Rows({ "0" }));
    EXPECT_EQ(rows(*db, "PRAGMA integrity_check;"), Rows({ "ok" }));
    // Each file but the empty ones has its row, whatever its block held.
    int nonEmpty = 2;
    // Starts from 2 for the intact root files, which the parent check leaves out here so that they
    // are not counted twice.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        nonEmpty += entry.path().extension() == ".z2i" && entry.path().parent_path() != root && fs::file_size(entry.path()) > 0;
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.presets;"), Rows({ std::to_string(nonEmpty) }));
    // Escapes are undone (an escaped line break is a line feed in the database), the placeholder bank is none.
    EXPECT_EQ(rows(*db, "SELECT author, bank, desc FROM main.presets WHERE name = 'p0' AND path = '/User';"),
              Rows({ "Jane 'J' Doe||Warm\nwide" }));

    // Single files read the same damaged texts one by one.
    for (int i = 0; i < 60; ++i) {
        const fs::path file = root / "Single" / ("s" + std::to_string(i) + ".z2i");
        write(file, damage(kPreset, random));
        db->addPreset(file.string(), 0, false);
    }
    EXPECT_EQ(rows(*db, "PRAGMA integrity_check;"), Rows({ "ok" }));
    // Counts rows that share a presetID, so 0 means adding files singly never reused an ID.
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.presets WHERE presetID IN (SELECT presetID FROM main.presets GROUP BY "
                        "presetID HAVING count(*) > 1);"),
              Rows({ "0" }));
}

// Enough files for several readers, then the start-up scan that reads the files damaged again since.
TEST_F(DamagedPresetFiles, SeveralReadersAndTheStartUpScanReadWhatTheyCan)
{
    std::mt19937 random(777);
    // Gives the same path for the same number, so the second round overwrites files that already
    // have rows.
    const auto file = [&](int i) { return root / ("Bank" + std::to_string(i % 5)) / ("p" + std::to_string(i) + ".z2i"); };
    const auto check = [&](Database& db) {
        EXPECT_EQ(db.getState(), 6);
        EXPECT_FALSE(db.hasUpdateFailed());
        EXPECT_EQ(rows(db, "PRAGMA integrity_check;"), Rows({ "ok" }));
        int nonEmpty = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            nonEmpty += entry.path().extension() == ".z2i" && fs::file_size(entry.path()) > 0;
        EXPECT_EQ(rows(db, "SELECT count(*), count(DISTINCT presetID) FROM main.presets;"),
                  Rows({ std::to_string(nonEmpty) + "|" + std::to_string(nonEmpty) }));
    };
    for (int i = 0; i < 800; ++i)
        write(file(i), damage(kPreset, random));
    {
        auto db = make();
        open(*db);
        waitIdle(*db);
        check(*db);
    }
    for (int i = 0; i < 800; i += 3) {
        write(file(i), damage(kPreset, random));
        // Moves the time on by three seconds, so a rewritten file differs from its stored time
        // even if both writes fell within one clock step.
        fs::last_write_time(file(i), fs::last_write_time(file(i)) + std::chrono::seconds(3));
    }
    auto db = make();
    open(*db, true);
    waitIdle(*db);
    check(*db);
}

TEST_F(DamagedPresetFiles, FavouritesFilesFailWithAnErrorOrApplyWhatTheyName)
{
    write(root / "p0.z2i", kPreset);
    write(root / "p1.z2i", kPreset);
    auto db = make();
    open(*db);
    waitIdle(*db);
    std::mt19937 random(77);
    const std::string file = home.path() + "/damaged.yzo-fav";
    // Counts the refused files; without at least one, the rounds would not show that the error
    // path was reached.
    int refused = 0;
    LogCapture log;
    // Each round damages a fresh copy of the sample but imports into the same database, so the
    // checks after the loop see the combined effect of all 200.
    for (int round = 0; round < 200; ++round) {
        write(file, damage(kFavourites, random));
        const auto error = db->readFavouritesFile(file, "y-zo", "Brindlesky", "Brindlesky").error;
        refused += error.has_value();
        // The header is read on its own whether or not the import failed, so its range check
        // covers refused files too.
        const KT_Presets::FavouritesFileHeader header = KT_Presets::readFavouritesFileHeader(file);
        for (int mark : header.marks)
            EXPECT_TRUE(mark >= -1 && mark <= 99) << mark;
    }
    EXPECT_GT(refused, 0);
    // No mark is a valid outcome, as the damage may have hit the entry for p1.
    const auto mark = db->getFavouriteMark(*db->findPresetID("p1", ".z2i", "/User"));
    EXPECT_TRUE(!mark || (*mark >= 0 && *mark < 4));
    // Mark rows are those with a tagID below 10000, so a preset's other tags do not count as
    // duplicates.
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM (SELECT presetID FROM main.tagMap WHERE tagID < 10000 GROUP BY presetID "
                        "HAVING count(*) > 1);"),
              Rows({ "0" }))
        << "at most one mark per preset";
}

} // namespace
