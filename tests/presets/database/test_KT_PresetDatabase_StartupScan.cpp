// The start-up scan of a library scanned before: each kind of change on disk
// is found, only the files it concerns are read, and the rows of the others
// (their IDs, favourite marks and tags) stay as they were. A file of the
// layout before the stored file status opens, upgrades and keeps its marks.

#include "DatabaseFixture.h"

namespace {

using namespace kt_test;

// Each test writes a small library below root, lets a database scan it, and checks the stored rows
// with plain SQL instead of the database's own queries.
class StartupScan : public PresetDatabase {
protected:
    // Opens with "Scan On Startup" and the profile on: every file read leaves a "scan z2i preset" line.
    int openAndCountReads(Database& db)
    {
        // The capture has to exist before open() starts the scan, and the log is taken after
        // waitIdle(). Taken sooner, it could miss reads still under way and the count would be too
        // low.
        LogCapture log;
        EXPECT_TRUE(db.open(tagsPath, mappingPath, true, true, false));
        waitIdle(db);
        const std::string text = log.take();
        int reads = 0;
        // Each search starts one character after the last hit, so one log line is counted once and
        // the loop ends when find() returns npos.
        for (std::size_t at = text.find("scan z2i preset '"); at != std::string::npos;
             at = text.find("scan z2i preset '", at + 1))
            ++reads;
        return reads;
    }
    void library()
    {
        // The expected read counts of the cases rest on this layout: two files in Bank, one in
        // Keys and one in the root. Only c has a category, so it is the one row that gets a tag
        // from its file.
        write(root / "Bank" / "a.z2i", preset("Author:\n'Jane'\n"));
        write(root / "Bank" / "b.z2i", preset("Author:\n'Bob'\n"));
        write(root / "Keys" / "c.z2i", preset("Author:\n'Cy'\n\nCategories:\n'Bass: Synth Bass'\n"));
        write(root / "d.z2i", preset("Author:\n'Dee'\n"));
    }
    // name|folder|author, and the favourite marks and tags by name.
    static Rows content(Database& db)
    {
        // Sorting by path before name puts d first, since "/User" sorts before "/User/Bank" and
        // "/User/Keys". The expected lists below must keep this order.
        return rows(db, "SELECT name, path, author FROM main.presets ORDER BY path, name;");
    }
    static Rows marksAndTags(Database& db)
    {
        // Favourite marks sit in tagMap beside the tags, with the mark as the tagID, so mark 1 on
        // c reads "c|1". The inner join leaves out presets that have neither a mark nor a tag.
        return rows(db, "SELECT p.name, m.tagID FROM main.presets p JOIN main.tagMap m ON m.presetID = p.presetID "
                        "ORDER BY p.name, m.tagID;");
    }
    static std::string idOf(Database& db, const std::string& name)
    {
        // The name is pasted into the SQL text, so it must not contain a single quote. An unknown
        // name gives an empty string, on which std::stoll in the tests would throw.
        const Rows found = rows(db, "SELECT presetID FROM main.presets WHERE name='" + name + "';");
        return found.empty() ? std::string() : found.front();
    }
};

TEST_F(StartupScan, EachChangeOnDiskIsFoundAndOnlyItsFilesAreRead)
{
    struct Case {
        const char* change;
        std::function<void(const fs::path&)> apply;
        // Files the second start has to read, as counted by openAndCountReads(). Finding a deleted
        // file takes no read, so that case expects 0.
        int reads;
        Rows content;
    };
    // A rewrite right after the first scan may get the same time stamp on a coarse file system
    // clock. Moving the time five seconds ahead makes the difference certain.
    const auto later = [](const fs::path& file) {
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    };
    const Rows unchanged { "d|/User|Dee", "a|/User/Bank|Jane", "b|/User/Bank|Bob", "c|/User/Keys|Cy" };
    const Case cases[] = {
        { "nothing", [](const fs::path&) {}, 0, unchanged },
        { "file added", [](const fs::path& r) { write(r / "Bank" / "e.z2i", preset("Author:\n'Eve'\n")); }, 1,
          { "d|/User|Dee", "a|/User/Bank|Jane", "b|/User/Bank|Bob", "e|/User/Bank|Eve", "c|/User/Keys|Cy" } },
        { "edited, same size, new time",
          [&](const fs::path& r) {
              // 'Joan' is as long as 'Jane', so the size stays equal and the file time alone can
              // give the edit away. The next case writes 'Janet', one byte longer, and needs no
              // time shift.
              write(r / "Bank" / "a.z2i", preset("Author:\n'Joan'\n"));
              later(r / "Bank" / "a.z2i");
          },
          1, { "d|/User|Dee", "a|/User/Bank|Joan", "b|/User/Bank|Bob", "c|/User/Keys|Cy" } },
        { "edited, new size", [](const fs::path& r) { write(r / "Bank" / "a.z2i", preset("Author:\n'Janet'\n")); }, 1,
          { "d|/User|Dee", "a|/User/Bank|Janet", "b|/User/Bank|Bob", "c|/User/Keys|Cy" } },
        { "renamed", [](const fs::path& r) { fs::rename(r / "Bank" / "b.z2i", r / "Bank" / "z.z2i"); }, 1,
          { "d|/User|Dee", "a|/User/Bank|Jane", "z|/User/Bank|Bob", "c|/User/Keys|Cy" } },
        { "deleted", [](const fs::path& r) { fs::remove(r / "d.z2i"); }, 0,
          { "a|/User/Bank|Jane", "b|/User/Bank|Bob", "c|/User/Keys|Cy" } },
        { "folder moved",
          [](const fs::path& r) {
              // rename() needs the new parent folder to exist. Both files keep their size and
              // time, yet are expected to be read again because their paths are new, hence 2
              // reads.
              fs::create_directories(r / "Old");
              fs::rename(r / "Bank", r / "Old" / "Bank");
          },
          2, { "d|/User|Dee", "c|/User/Keys|Cy", "a|/User/Old/Bank|Jane", "b|/User/Old/Bank|Bob" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Every case starts from an empty folder and no database. The -wal and -shm side files
        // must go too, because SQLite could otherwise apply an old log to the new file.
        fs::remove_all(root);
        for (const char* suffix : { "", "-wal", "-shm" })
            fs::remove(dbPath + suffix);
        library();
        std::string idA, idC;
        {
            // This database is destroyed at the end of the block, before the disk is changed. The
            // change can then be noticed only by the start-up scan of the next one, which opens
            // the same file.
            auto db = make();
            open(*db);
            waitIdle(*db);
            idA = idOf(*db, "a");
            idC = idOf(*db, "c");
            db->setFavouriteMark(std::stoll(idA), 2);
            db->setFavouriteMark(std::stoll(idC), 1);
        }
        c.apply(root);
        auto db = make();
        EXPECT_EQ(openAndCountReads(*db), c.reads);
        EXPECT_EQ(content(*db), c.content);
        EXPECT_EQ(db->getState(), 6);
        EXPECT_FALSE(db->hasUpdateFailed());
        EXPECT_EQ(rows(*db, "SELECT scan FROM main.globals;"), Rows({ "0" }));
        // The rows that stay keep their IDs and marks; an edited file keeps both, its tags come from the file.
        EXPECT_EQ(idOf(*db, "c"), idC);
        const std::string change = c.change;
        // A moved folder gives a new path to a, so its former ID is not asked for there.
        if (change != "renamed" && change != "folder moved") {
            EXPECT_EQ(idOf(*db, "a"), idA);
        }
        const Rows marks = marksAndTags(*db);
        EXPECT_NE(std::find(marks.begin(), marks.end(), "c|1"), marks.end());
        // rfind with position 0 tests for the prefix "c|". Exactly two rows also rules out that a
        // rescan stored the category tag a second time.
        EXPECT_EQ(std::count_if(marks.begin(), marks.end(), [](const std::string& m) { return m.rfind("c|", 0) == 0; }),
                  2)
            << "the mark and the category tag of c";
        if (change != "folder moved") {
            EXPECT_NE(std::find(marks.begin(), marks.end(), "a|2"), marks.end());
        }
        // Nothing changed: nothing written, so other processes have nothing to reload.
        EXPECT_EQ(rows(*db, "SELECT dbcc FROM main.globals;").front() == "0", change == "nothing");
        // The folder cache follows the disk.
        const Rows folders = rows(*db, "SELECT dbPath FROM main.dirCache ORDER BY dbPath;");
        // The comparison works both ways: the new folder must be cached after the move and must be
        // absent in every other case.
        EXPECT_EQ(std::find(folders.begin(), folders.end(), "/User/Old/Bank") != folders.end(),
                  change == "folder moved");
    }
}

TEST_F(StartupScan, AFileOfTheLayoutWithoutFileStatusUpgradesAndKeepsItsMarks)
{
    // The two runs separate the upgrade from the scan: without the scan the new status columns
    // stay NULL, with it they are filled.
    for (const bool scanOnStartup : { false, true }) {
        SCOPED_TRACE(scanOnStartup);
        fs::remove_all(root);
        for (const char* suffix : { "", "-wal", "-shm" })
            fs::remove(dbPath + suffix);
        library();
        Rows marks, ids;
        {
            auto db = make();
            open(*db);
            waitIdle(*db);
            db->setFavouriteMark(std::stoll(idOf(*db, "a")), 3);
            db->setFavouriteMark(std::stoll(idOf(*db, "c")), 1);
            // Back to the older layout: no file status columns, single-column tag indexes, no name or folder index.
            KT_Sqlite::execute(db->getSqliteDatabase(),
                               "ALTER TABLE presets DROP COLUMN size; ALTER TABLE presets DROP COLUMN mtime;"
                               "DROP INDEX idn; DROP INDEX idf; DROP INDEX idp; DROP INDEX idt;"
                               "CREATE INDEX idp ON tagMap(presetID); CREATE INDEX idt ON tagMap(tagID);");
            // Marks and IDs are taken after the columns are dropped, so they show what the older
            // file really holds when the upgrade begins.
            marks = marksAndTags(*db);
            ids = rows(*db, "SELECT presetID, name FROM main.presets ORDER BY presetID;");
        }
        auto db = make();
        EXPECT_TRUE(db->open(tagsPath, mappingPath, false, scanOnStartup, false));
        waitIdle(*db);
        EXPECT_EQ(db->getState(), 6);
        EXPECT_EQ(marksAndTags(*db), marks);
        EXPECT_EQ(rows(*db, "SELECT presetID, name FROM main.presets ORDER BY presetID;"), ids);
        EXPECT_EQ(rows(*db, "SELECT name FROM pragma_table_info('presets') WHERE name IN ('size', 'mtime') ORDER BY name;"),
                  Rows({ "mtime", "size" }));
        // sqlite_master keeps the text of each CREATE INDEX, so column order and collation are
        // compared literally. The older file already has an idp and an idt with one column each,
        // so an upgrade that looked at names alone would fail here.
        EXPECT_EQ(rows(*db, "SELECT sql FROM main.sqlite_master WHERE type='index' AND name IN ('idn', 'idp', 'idt') "
                            "ORDER BY name;"),
                  Rows({ "CREATE INDEX idn ON presets(name COLLATE NOCASE, format, path)",
                         "CREATE INDEX idp ON tagMap(presetID, tagID)", "CREATE INDEX idt ON tagMap(tagID, presetID)" }));
        // The start-up scan reads the files once to store their status; the next start reads none.
        EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM main.presets WHERE size IS NULL;"), Rows({ scanOnStartup ? "0" : "4" }));
        // The upgraded database is closed first, so the next one starts from what was stored in
        // the file.
        db.reset();
        auto again = make();
        // Without the earlier scan the four rows still have no size, so all four files are read.
        // After it, their status matches the disk and none is.
        EXPECT_EQ(openAndCountReads(*again), scanOnStartup ? 0 : 4);
        EXPECT_EQ(marksAndTags(*again), marks);
    }
}

// Enough files for several readers: every row gets its own file's author and tags, unknown tags are counted once.
TEST_F(StartupScan, AFirstScanReadsManyFilesOnSeveralThreadsIntoTheirOwnRows)
{
    constexpr int kFiles = 1500;
    // File 3, for example, goes to F3 as p3 with author A3 and the tags "Synth Bass, Nope". Odd
    // numbers get Synth Bass, even ones Sub Bass, and multiples of three also the unknown tag.
    for (int i = 0; i < kFiles; ++i)
        write(root / ("F" + std::to_string(i % 9)) / ("p" + std::to_string(i) + ".z2i"),
              preset("Author:\n'A" + std::to_string(i) + "'\n\nCategories:\n'Bass: "
                     + (i % 2 ? "Synth Bass" : "Sub Bass") + (i % 3 ? "" : ", Nope") + "'\n"));
    auto db = make();
    LogCapture log;
    open(*db);
    waitIdle(*db);
    // 1500 / 3 = 500 files name the unknown tag, and one line must give the sum over all readers.
    EXPECT_NE(log.take().find("Dropping tag 'Categories:Bass:Nope' 500 times."), std::string::npos);
    // Author "A17" turns into "p17", which must be the row's own name. A result stored in another
    // file's row would lower the count.
    EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM main.presets WHERE 'p' || substr(author, 2) = name;"),
              Rows({ std::to_string(kFiles) }));
    EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM main.presets p JOIN main.tagMap m ON m.presetID = p.presetID JOIN "
                        "tagsDB.tags t ON t.tagID = m.tagID WHERE t.name = CASE CAST(substr(p.name, 2) AS INT) % 2 "
                        "WHEN 1 THEN 'Synth Bass' ELSE 'Sub Bass' END;"),
              Rows({ std::to_string(kFiles) }));
    // The query above counts one right tag per file. The same total over the whole table shows
    // that no further rows exist, so the unknown tag left none.
    EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM main.tagMap;"), Rows({ std::to_string(kFiles) }));
    EXPECT_EQ(db->getScanProgress(), 1.0f);
}

TEST_F(StartupScan, TheCaseBlindNameLookupUsesItsIndex)
{
    library();
    auto db = make();
    open(*db);
    waitIdle(*db);
    EXPECT_EQ(db->findPresetID("A", ".z2i", "/User/Bank"), db->findPresetID("a", ".z2i", "/User/Bank"));
    // EXPLAIN QUERY PLAN does not run the query, so the placeholders need no values. The
    // comparison must use NOCASE like the index column, or SQLite could not search idn by name;
    // "COVERING" means that presetID comes from the index without a visit to the table.
    const Rows plan = rows(*db, "EXPLAIN QUERY PLAN SELECT presetID FROM main.presets WHERE name=? COLLATE NOCASE AND "
                                "format=? AND path=?;");
    // This is an ASSERT because front() below needs a row. One row also means that the plan has a
    // single step.
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_NE(plan.front().find("SEARCH main.presets USING COVERING INDEX idn"), std::string::npos) << plan.front();
}

} // namespace
