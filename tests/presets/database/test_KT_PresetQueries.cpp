/*
 * Checks the SQL builders of KT_Presets in two ways: by their exact text and bindings, and by
 * running them on a library whose folder names are full of GLOB and quote characters. A builder
 * returns a BoundQuery, whose text and bindings go together into the database's query methods, so
 * the values must be listed in the order of their placeholders. The database tests first map a
 * disk folder to "/User", then open and wait for the scan, since the stored paths they ask for
 * depend on that mapping. The last test moves and removes folders and checks that a neighbour with
 * a similar name is left alone.
 */
#include "DatabaseFixture.h"
#include "KT_PresetQueries.h"

namespace fs = std::filesystem;

namespace {

using namespace kt_test;
using KT_Presets::BoundQuery;
using KT_Presets::Database;
using Names = std::vector<std::string>;

TEST(KT_PresetQueries, FolderConditionsBindTheirPaths)
{
    struct Case {
        const char* folder;
        const char* sql;
        std::vector<std::string> bindings;
    };
    // The first binding finds what lies below the folder; its slash before the star keeps
    // "/User/Bassoon" out of "/User/Bass". GLOB's special characters are each wrapped in brackets,
    // so "[" becomes "[[]" and "?" becomes "[?]". The second binding is compared with "=" and
    // therefore stays unescaped. The two root paths need no binding.
    const Case cases[] = {
        { "/", "p.path GLOB '/*'", {} },
        { "/User/", "p.path GLOB '/*'", {} },
        { "/User/Bass", "(p.path GLOB ? OR p.path = ?)", { "/User/Bass/*", "/User/Bass" } },
        { "/User/Pads [old]", "(p.path GLOB ? OR p.path = ?)", { "/User/Pads [[]old[]]/*", "/User/Pads [old]" } },
        { "/Local/A?", "(p.path GLOB ? OR p.path = ?)", { "/Local/A[?]/*", "/Local/A?" } },
        { "/Local/*", "(p.path GLOB ? OR p.path = ?)", { "/Local/[*]/*", "/Local/*" } },
        { "/User/Rock 'n' Roll", "(p.path GLOB ? OR p.path = ?)", { "/User/Rock 'n' Roll/*", "/User/Rock 'n' Roll" } },
    };
    for (const Case& c : cases) {
        const BoundQuery q = KT_Presets::folderPathCondition(c.folder, "p.path");
        EXPECT_EQ(q.sql, c.sql) << c.folder;
        EXPECT_EQ(q.bindings, c.bindings) << c.folder;
    }
}

TEST(KT_PresetQueries, StatementTexts)
{
    // The limit on tagID belongs to the join condition: in a WHERE clause it would drop presets
    // without such a tag, which the LEFT JOIN keeps with a NULL. Passing false as second argument
    // adds the filter that hides presets marked 0.
    EXPECT_EQ(KT_Presets::presetsQuery({}, true, std::nullopt).sql,
              "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN main.tagMap m ON "
              "m.presetID = p.presetID  AND m.tagID < 10000;");
    EXPECT_EQ(KT_Presets::presetsQuery({}, false, std::nullopt).sql,
              "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN main.tagMap m ON "
              "m.presetID = p.presetID  AND m.tagID < 10000 WHERE p.presetID NOT IN (SELECT m.presetID FROM "
              "main.tagMap m WHERE m.tagID=0);");
    // Placeholders are filled from left to right, so the value of the caller's condition comes
    // before the two of the folder.
    const BoundQuery q = KT_Presets::presetsQuery({ "p.author=?", { "Jane" } }, false, std::string("/User"));
    EXPECT_EQ(q.bindings, (std::vector<std::string>({ "Jane", "/User/*", "/User" })));
    EXPECT_NE(q.sql.find("WHERE p.author=? AND (p.path GLOB ? OR p.path = ?) AND p.presetID NOT IN"), std::string::npos);
    const std::string tag = KT_Presets::presetsWithTagQuery(20001, false, std::nullopt).sql;
    EXPECT_TRUE(tag.ends_with("WHERE m.tagID=20001) AND p.presetID NOT IN (SELECT m.presetID FROM main.tagMap m WHERE "
                              "m.tagID=0);"))
        << tag;
    EXPECT_EQ(KT_Presets::presetsWithTagCountQuery(7, true, std::nullopt).sql,
              "SELECT COUNT(p.presetID) FROM main.presets p WHERE p.presetID IN (SELECT m.presetID FROM main.tagMap m "
              "WHERE m.tagID=7);");
}

class PresetQueries : public PresetDatabase {
protected:
    // The comparator sorts by name, so the expected lists do not depend on the order in which
    // SQLite returns the rows.
    Names names(Database& db, const BoundQuery& q)
    {
        Names out;
        for (const auto& r : db.queryPresetsWithBindings(q.sql, q.bindings,
                                                         [](const auto& a, const auto& b) { return a.name < b.name; }))
            out.push_back(r->name);
        return out;
    }
};

TEST_F(PresetQueries, FoldersTagsAndNames)
{
    // Each awkward folder has a neighbour that a careless pattern would catch: "Bassoon" shares a
    // prefix with "Bass", an unescaped "[old]" matches the "o" of "Pads o", and an unescaped "A?"
    // matches "AB". The name b1 occurs twice for the double name queries.
    for (const char* file : { "Bass/b1.z2i", "Bass/Sub/b2.z2i", "Bassoon/x.z2i", "Pads [old]/p1.z2i",
                              "Pads [old]/More/p2.z2i", "Pads o/q.z2i", "A?/a1.z2i", "AB/a2.z2i", "Rock 'n' Roll/r.z2i",
                              "Twice/b1.z2i" })
        write(root / file, preset("Author:\n'Jane'\n\nFeatures:\n'Gate'\n"));
    auto db = std::make_unique<Database>(dbPath);
    // The mapping has to be known before open() starts the scan, because the rows are stored under
    // "/User" and not under the disk path.
    db->addFolderMapping("/User", root.string());
    open(*db);
    waitIdle(*db);

    struct Case {
        const char* folder;
        Names names;
    };
    const Case cases[] = {
        { "/User/Bass", { "b1", "b2" } },
        { "/User/Pads [old]", { "p1", "p2" } },
        { "/User/A?", { "a1" } },
        { "/User/Rock 'n' Roll", { "r" } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(*db, KT_Presets::presetsQuery({}, true, std::string(c.folder))), c.names) << c.folder;
        const BoundQuery count = KT_Presets::presetsCountQuery({}, true, std::string(c.folder));
        EXPECT_EQ(db->queryCountWithBindings(count.sql, count.bindings), static_cast<int64_t>(c.names.size())) << c.folder;
    }
    EXPECT_EQ(names(*db, KT_Presets::presetsQuery({}, true, std::string("/"))).size(), 10u);

    // Two presets are called b1, so the folder is needed to pick the right one.
    const int64_t b1 = *db->findPresetID("b1", ".z2i", "/User/Bass");
    db->setFavouriteMark(b1, 0);
    const BoundQuery gate = KT_Presets::presetsWithTagQuery(30001, false, std::string("/User/Bass"));
    EXPECT_EQ(names(*db, gate), Names({ "b2" })) << "junk hidden";
    // With true the junk preset counts again: b1 and b2 carry the tag, which gives 2 where the
    // query above gives one name.
    const BoundQuery gateCount = KT_Presets::presetsWithTagCountQuery(30001, true, std::string("/User/Bass"));
    EXPECT_EQ(db->queryCountWithBindings(gateCount.sql, gateCount.bindings), 2);

    // Over the whole library b1 is in Bass and in Twice, so both rows are returned. With a folder
    // given, both copies would have to lie inside it.
    const BoundQuery doubles = KT_Presets::doubleNamesQuery(std::nullopt);
    EXPECT_EQ(names(*db, doubles), Names({ "b1", "b1" }));
    const BoundQuery doubleCount = KT_Presets::doubleNamesCountQuery(std::string("/User/Bass"));
    EXPECT_EQ(db->queryCountWithBindings(doubleCount.sql, doubleCount.bindings), 0) << "only once inside the folder";

    EXPECT_EQ(db->queryStringsWithBindings("SELECT DISTINCT author FROM main.presets WHERE author=?;", { "Jane" }),
              Names({ "Jane" }));
    LogCapture log;
    EXPECT_TRUE(db->queryStrings("SELECT nothing FROM nowhere;").empty());
    EXPECT_EQ(db->queryCount("SELECT nothing FROM nowhere;"), 0) << "logged, not thrown";
    EXPECT_NE(log.take().find("ERROR: preset database queryCount: "), std::string::npos);

    const auto record = db->getPreset(b1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->favourite, 0);
    EXPECT_EQ(record->extension, ".z2i");
    EXPECT_EQ(record->fsPath, (root / "Bass").string());
    const int64_t r = *db->findPresetID("r", ".z2i", "/User/Rock 'n' Roll");
    // Without a mark the record holds -1, which keeps it apart from mark 0, the one that hides a
    // preset.
    EXPECT_EQ(db->getPreset(r)->favourite, -1);
    db->setFavouriteMark(r, 3);
    EXPECT_EQ(db->getPreset(r)->favourite, 3);
    EXPECT_EQ(db->getPreset(99999), nullptr);
}

TEST_F(PresetQueries, MovingAndRemovingFoldersStayInsideThem)
{
    for (const char* file : { "A?/a1.z2i", "A?/Deep/a2.z2i", "AB/b.z2i" })
        write(root / file, preset(""));
    auto db = std::make_unique<Database>(dbPath);
    db->addFolderMapping("/User", root.string());
    open(*db);
    waitIdle(*db);
    EXPECT_TRUE(db->containsFolder((root / "A?/Deep").string()));

    db->moveFolder("/User/A?", "/User/Moved", false);
    // Only the leading folder is replaced, so "/User/A?/Deep" becomes "/User/Moved/Deep". If "?"
    // worked as a wildcard, b would have moved out of "/User/AB" too.
    EXPECT_EQ(rows(*db, "SELECT name, path FROM main.presets ORDER BY name;"),
              Rows({ "a1|/User/Moved", "a2|/User/Moved/Deep", "b|/User/AB" }));
    db->removeFolder("/User/Moved");
    EXPECT_EQ(rows(*db, "SELECT name FROM main.presets;"), Rows({ "b" })) << "removing A? must not remove AB";
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.tagMap;"), Rows({ "0" }));

    // The folder is made on disk after the scan and holds no preset, so the rebuild has to find it
    // by reading the directories.
    fs::create_directories(root / "New/Inner");
    EXPECT_TRUE(db->rebuildFolderCache());
    EXPECT_TRUE(db->containsFolder((root / "New/Inner").string()));
    EXPECT_TRUE(db->hasCachedFolderTree());
    EXPECT_NE(KT_Presets::DirCache::findChildByDBPath(db->getCachedFolderTree(), "User"), nullptr);
}

} // namespace
