/*
 * Checks the stored preset rows against the files on disk: which presetID a file gets and keeps,
 * which marks and tags hang on it, and how names and paths are looked up. A test usually writes
 * files below the fixture's root, opens a database, lets its scan finish, then changes files or
 * rows. Results are read both through the Database calls and by direct SQL, so a wrong row shows
 * even when a getter hides it. Files written after the opening reach the table only through a
 * rescan or a single-file call.
 */
#include "DatabaseFixture.h"

namespace fs = std::filesystem;

namespace {

using namespace kt_test;
using Rows = std::vector<std::string>;
using KT_Presets::Database;

class PresetRows : public PresetDatabase {
protected:
    // Waits for the opening scan, so files written before this call have their rows when it
    // returns.
    std::unique_ptr<Database> opened()
    {
        auto db = make();
        open(*db);
        waitIdle(*db);
        return db;
    }
    // A missing preset fails the test but lets it go on with -2; gtest's fatal ASSERT cannot be
    // used in a function that returns a value.
    int64_t id(Database& db, const std::string& name, const std::string& ext = ".z2i", const std::string& folder = "/User")
    {
        const auto found = db.findPresetID(name, ext, folder);
        EXPECT_TRUE(found.has_value()) << name << ext;
        return found.value_or(-2);
    }
    // Tests compare this stored counter before and after a call to tell a real write from a call
    // that left the rows alone.
    static int64_t changes(Database& db) { return KT_Sqlite::queryInt64(db.getSqliteDatabase(), "SELECT dbcc FROM main.globals;"); }
    // A failed ASSERT here leaves only this helper; the calling test continues.
    void rescan(Database& db)
    {
        ASSERT_TRUE(db.startScan(false, false, false));
        waitIdle(db);
    }
};

// A full rescan keeps the presetID of every preset whose path is unchanged, and its marks with it; a removed
// preset's ID is not given to a new one.
TEST_F(PresetRows, MarksAndIDsSurviveARescan)
{
    write(root / "a.z2i", preset("Author:\n'A'\n"));
    write(root / "b.z2i", preset("Author:\n'B'\n"));
    write(root / "c.z2i", preset("Author:\n'C'\n"));
    write(root / "c.fxp", "fxp");
    auto db = opened();
    db->setFavouriteMark(id(*db, "b"), 2);
    db->setFavouriteMark(id(*db, "c"), 1);
    db->setFavouriteMark(id(*db, "c", ".fxp"), 3);
    // This mark goes with the file removed below: four marks are set, three remain, and the new
    // preset must not inherit the 0.
    db->setFavouriteMark(id(*db, "a"), 0);
    const Rows before = rows(*db, "SELECT presetID, name, format FROM main.presets WHERE name <> 'a' ORDER BY presetID;");
    // Read while a's row still exists. The new ID must be greater than this maximum, which rules
    // out reuse of a's ID whichever one it had.
    const Rows ids = rows(*db, "SELECT max(presetID) FROM main.presets;");
    fs::remove(root / "a.z2i");
    // The name sorts before the others, so IDs dealt out again in name order would shift and
    // differ from the earlier rows.
    write(root / "0.z2i", preset("Author:\n'first'\n"));
    rescan(*db);
    EXPECT_EQ(db->getFavouriteMark(id(*db, "b")), 2);
    EXPECT_EQ(db->getFavouriteMark(id(*db, "c")), 1);
    EXPECT_EQ(db->getFavouriteMark(id(*db, "c", ".fxp")), 3);
    EXPECT_EQ(db->getFavouriteMark(id(*db, "0")), std::nullopt);
    EXPECT_EQ(rows(*db, "SELECT presetID, name, format FROM main.presets WHERE name <> '0' ORDER BY presetID;"), before);
    EXPECT_EQ(rows(*db, "SELECT presetID > " + ids.front() + " FROM main.presets WHERE name = '0';"), Rows({ "1" }));
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.tagMap WHERE tagID < 10000;"), Rows({ "3" }));
}

// A new database has no favourites dump before its first full scan: that scan has nothing to empty and says so
// by saying nothing (it used to log an sqlite error on every first opening).
TEST_F(PresetRows, TheFirstScanOfANewDatabaseLogsNoError)
{
    write(root / "a.z2i", preset("Author:\n'A'\n"));
    // Capture must begin before the database is opened, because the messages in question would
    // come from the first scan.
    LogCapture log;
    auto db = opened();
    const std::string text = log.take();
    EXPECT_EQ(text.find("sqlite error"), std::string::npos) << text;
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.presets;"), Rows({ "1" }));
}

TEST_F(PresetRows, TheRestoreFindsBackslashPathsAndDropsUnknownMarks)
{
    write(root / "Bank/a.z2i", preset(""));
    write(root / "Bank/b.z2i", preset(""));
    auto db = opened();
    // The C++ escapes leave single backslashes, which SQLite stores as they are, so the path is
    // \User\Bank while the preset's row has /User/Bank.
    KT_Sqlite::execute(db->getSqliteDatabase(),
                       "CREATE TABLE main.favDump(path TEXT, name TEXT, format INT, tagID INT);"
                       "INSERT INTO main.favDump VALUES('\\User\\Bank', 'a', 1, 2), ('/User/Bank', 'b', 1, 4);");
    db->impl().restoreFavourites(false);
    EXPECT_EQ(db->getFavouriteMark(id(*db, "a", ".z2i", "/User/Bank")), 2);
    EXPECT_EQ(db->getFavouriteMark(id(*db, "b", ".z2i", "/User/Bank")), std::nullopt) << "only marks 0 .. 3 exist";
}

TEST_F(PresetRows, LegacyListsMarkTheirPresetsOfANewDatabase)
{
    write(root / "Bank/A.z2i", preset(""));
    write(root / "Bank/B.z2i", preset(""));
    write(root / "Bank/C.z2i", preset(""));
    // A folder line applies to the names after it. This list mixes a CRLF with a tab as
    // separators, while the next one uses plain LF and names a file that does not exist, which
    // must not stop the other entries.
    write(root / "Junk.db.txt", "/Bank/\r\nB.z2i\tC.z2i");
    write(root / "Favourites.db.txt", "/Bank/\nA.z2i\nB.z2i\nMissing.z2i\n");
    auto db = opened();
    EXPECT_EQ(db->getFavouriteMark(id(*db, "A", ".z2i", "/User/Bank")), 1);
    // B is in both lists: junk gives it 0, then favourites replaces that with 1.
    EXPECT_EQ(db->getFavouriteMark(id(*db, "B", ".z2i", "/User/Bank")), 1) << "favourites are read after junk";
    EXPECT_EQ(db->getFavouriteMark(id(*db, "C", ".z2i", "/User/Bank")), 0) << "the last line needs no line end";
    // Only a new database reads them.
    db->setFavouriteMark(id(*db, "A", ".z2i", "/User/Bank"), -1);
    // The list file still names A, so a mark coming back here would mean the rescan had read the
    // list again.
    rescan(*db);
    EXPECT_EQ(db->getFavouriteMark(id(*db, "A", ".z2i", "/User/Bank")), std::nullopt);
}

TEST_F(PresetRows, FavouriteMarksAreOneRowBelow10000)
{
    write(root / "a.z2i", preset(""));
    auto db = opened();
    const int64_t a = id(*db, "a");
    int64_t before = changes(*db);
    db->setFavouriteMark(a, -1);
    EXPECT_EQ(changes(*db), before) << "removing no mark counts nothing";
    db->setFavouriteMark(a, 2);
    db->setFavouriteMark(a, 2);
    EXPECT_EQ(changes(*db), before + 2) << "the same mark again still updates";
    db->setFavouriteMark(a, 3);
    // Marks 2, 2 and 3 were set in turn and a single row is left: a new mark replaces the old one.
    EXPECT_EQ(rows(*db, "SELECT tagID FROM main.tagMap;"), Rows({ "3" }));
    db->setFavouriteMark(a, 9);
    EXPECT_EQ(db->getFavouriteMark(a), 3) << "no such mark: nothing changes";
    write(root / "b.z2i", preset(""));
    const int64_t b = *db->addPreset((root / "b.z2i").string(), 0, false);
    db->setFavouriteMark(b, 0);
    db->copyFavouriteMark(a, b);
    EXPECT_EQ(db->getFavouriteMark(b), 3);
    db->setFavouriteMark(b, 0);
    db->clearFavourites();
    // Without arguments the call removes marks such as a's 3 but keeps 0; mark 0 goes only when
    // the list passed names it, as below.
    EXPECT_EQ(db->getFavouriteMark(a), std::nullopt);
    EXPECT_EQ(db->getFavouriteMark(b), 0) << "junk stays";
    db->clearFavourites(std::vector<int>({ 0 }));
    EXPECT_EQ(db->getFavouriteMark(b), std::nullopt);
}

TEST_F(PresetRows, CategoryTagsAreLimitedToTen)
{
    write(root / "a.z2i", preset(""));
    auto db = opened();
    const int64_t a = id(*db, "a");
    // Fills the category with exactly ten tags, 20003 to 20012.
    for (int64_t tag = 20003; tag < 20013; ++tag)
        ASSERT_TRUE(db->addTag(a, tag)) << tag;
    EXPECT_FALSE(db->addTag(a, 20001)) << "an eleventh";
    EXPECT_FALSE(db->addTag(a, 20003)) << "also one it has";
    EXPECT_TRUE(db->addTag(a, 30000)) << "a top-level category's tag";
    EXPECT_FALSE(db->addTag(a, -1));
    EXPECT_TRUE(db->hasTag(a, 20005));
    // Ten tags of the 20000 range plus 30000; the limit of ten holds per category, not for this
    // sum.
    EXPECT_EQ(db->countCategoryTags(a), 11);
    const auto meta = db->getMetaData(a);
    EXPECT_EQ(meta->tagsByCategory.at(2).size(), 10u);
    EXPECT_EQ(meta->tagsByCategory.at(3), std::vector<int64_t>({ 30000 }));
    // Both ends of the range are included: 20003 to 20007 are five tags, so 11 becomes 6.
    EXPECT_TRUE(db->removeTagsInRange(a, 20003, 20007));
    EXPECT_EQ(db->countCategoryTags(a), 6);
    EXPECT_TRUE(db->removeTag(a, 30000));
    EXPECT_FALSE(db->hasTag(a, 30000));
    const int64_t before = changes(*db);
    // Five tags are left in the category, so a repeated tag succeeds here, whereas the same kind
    // of repeat was refused when it was full.
    EXPECT_TRUE(db->addTag(a, 20008)) << "present already";
    EXPECT_EQ(changes(*db), before) << "nothing written";
}

TEST_F(PresetRows, LookupsAndPaths)
{
    write(root / "Bass/Deep One.z2i", preset(""));
    auto db = opened();
    // The name is compared without regard to case and the extension may come with text before its
    // dot, but the folder must match in case, as the next line shows.
    EXPECT_TRUE(db->findPresetID("deep ONE", "x.z2i", "/User/Bass").has_value());
    EXPECT_FALSE(db->findPresetID("Deep One", ".z2i", "/User/bass").has_value());
    EXPECT_FALSE(db->findPresetID("Deep One", ".fxp", "/User/Bass").has_value());
    EXPECT_EQ(db->findPresetIDs("Deep One", "z2i").size(), 1u);
    EXPECT_EQ(db->findPresetIDForFile((root / "Bass/Deep One.z2i").string()), id(*db, "Deep One", ".z2i", "/User/Bass"));
    EXPECT_EQ(db->getPresetPath(id(*db, "Deep One", ".z2i", "/User/Bass")), "/User/Bass");

    const std::string r = root.string();
    EXPECT_EQ(db->fsPathToDBPath(r + "/Bass/x.z2i"), "/User/Bass/x.z2i");
    EXPECT_EQ(db->fsPathToDBPath(r), "/User");
    EXPECT_EQ(db->fsPathToDBPath(r + "2/x.z2i"), "") << "a sibling whose name begins with the root's is no root";
    EXPECT_EQ(db->dbPathToFSPath("/User/Bass"), r + "/Bass");
    // /Users only shares its first letters with the mapped /User; a mapping must end at a path
    // separator.
    EXPECT_EQ(db->dbPathToFSPath("/Users/Bass"), "");
}

TEST_F(PresetRows, SingleFilesAndRescans)
{
    write(root / "Pads/a.z2i", preset("Author:\n'Jane'\n"));
    write(root / "Pads/b.z2i", preset("Author:\n'Joe'\n"));
    auto db = opened();
    const int64_t a = id(*db, "a", ".z2i", "/User/Pads");
    db->setFavouriteMark(a, 2);
    write(root / "Pads/a.z2i", preset("Author:\n'Jane'\n\nFeatures:\n'Gate'\n"));
    EXPECT_EQ(db->rescanPreset(a, (root / "Pads/a.z2i").string(), true), a);
    EXPECT_EQ(db->getFavouriteMark(a), 2);
    // The rewritten file's 'Gate' feature arrives as tag 30001, while the favourite mark, which is
    // not in the file, survives the rescan.
    EXPECT_TRUE(db->hasTag(a, 30001));

    write(root / "Pads/new.z2i", preset("Author:\n'New'\n"));
    EXPECT_EQ(db->addPreset((root / "Pads/new.z2i").string(), 0, false), 2) << "after a scan of 2 presets";
    write(root / "Pads/._c.z2i", preset(""));
    struct Counting : RecordingDelegate {
        int presets = 0;
        void handlePresetsChanged(Database*) override { ++presets; }
    } counting;
    // Registered after new.z2i was added, so the counts below start from zero.
    db->addDelegate(&counting);
    EXPECT_EQ(db->addPreset((root / "Pads/._c.z2i").string(), 0, false), std::nullopt);
    EXPECT_EQ(counting.presets, 0);
    write(root / "Pads/fav.z2i", preset("Favourites: 3\n"));
    EXPECT_EQ(db->addPreset((root / "Pads/fav.z2i").string(), 0, false), std::nullopt)
        << "a single file whose block fails is not written";
    // The two refusals differ: ._c.z2i notifies nobody, while the file with the failing block
    // still causes one notification.
    EXPECT_EQ(counting.presets, 1);

    std::vector<std::pair<int, int>> calls;
    db->rescanPresetFiles({ (root / "Pads/unknown.z2i").string(), (root / "Pads/b.z2i").string() }, {},
                          [&](int last, int index) { calls.emplace_back(last, index); });
    // Two paths give a last index of 1, and the one call made is for index 0; index 1 is not
    // reported.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>({ { 1, 0 } })));
    // The delegate is declared after db and so destroyed before it; it has to be unregistered
    // while it still exists.
    db->removeDelegate(&counting);

    EXPECT_TRUE(db->deletePreset(a, false));
    EXPECT_EQ(db->findPresetIDForFile((root / "Pads/a.z2i").string()), std::nullopt);
    // Both the favourite mark and the feature tag go with the preset's row.
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.tagMap WHERE presetID = " + std::to_string(a) + ";"), Rows({ "0" }));
    EXPECT_TRUE(db->deletePreset(12345, true)) << "nothing to delete still completes";
}

TEST_F(PresetRows, AFullScanWritesWhatASingleScanRefuses)
{
    write(root / "fav.z2i", preset("Author:\n'Jane'\n\nFavourites: 3\n"));
    auto db = opened();
    // The same Favourites block makes addPreset return no ID, yet here the row is stored together
    // with the author read from the file.
    EXPECT_EQ(rows(*db, "SELECT name, author FROM main.presets;"), Rows({ "fav|Jane" }));
}

TEST_F(PresetRows, AnEmptyTableGivesTheFirstAddedPresetID1)
{
    auto db = opened();
    write(root / "a.z2i", preset(""));
    // The ID is not the row count plus one: an empty table gives 1, but two scanned presets are
    // followed by 2.
    EXPECT_EQ(db->addPreset((root / "a.z2i").string(), 0, false), 1);
}

TEST_F(PresetRows, MetaDataColumnsAndRenames)
{
    write(root / "a.z2i", preset("Author:\n'Jane'\n\nBank:\n'Old'\n"));
    write(root / "b.z2i", preset("Bank:\n'Old'\n"));
    auto db = opened();
    const int64_t a = id(*db, "a");
    db->updateBankName(kMetaDataBank, "Old", "New");
    // The value New exists only as a bank, so an update aimed at another column must leave it
    // alone.
    db->updateBankName(kMetaDataUsage, "New", "Other");
    // DISTINCT returns one row only if both presets were changed.
    EXPECT_EQ(rows(*db, "SELECT DISTINCT bank FROM main.presets;"), Rows({ "New" }));
    db->setMetaData(a, kMetaDataDescription, "warm");
    LogCapture log;
    db->setMetaData(a, static_cast<KT_PresetMetaDataType>(5), "x");
    // Type 5 has no column name to print, hence the two spaces in the expected message.
    EXPECT_NE(log.take().find("could not change field  to 'x' for presetID"), std::string::npos);
    db->renamePreset(a, "renamed");
    db->setPresetPath(a, "/User/Elsewhere");
    // Author, description and bank must come through the refused write, the rename and the path
    // change untouched.
    EXPECT_EQ(rows(*db, "SELECT name, path, author, desc, bank FROM main.presets WHERE presetID = " + std::to_string(a) + ";"),
              Rows({ "renamed|/User/Elsewhere|Jane|warm|New" }));
}

} // namespace
