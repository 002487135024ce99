/*
 * Checks the export and import of favourite marks through a preset database, and the reading of a
 * favourites file's header alone. Set-up scans four presets into a new database, so the tests can
 * look up ids and set marks at once. A file comes either from the database's own exporter or from
 * JSON written by hand, and goes back in through import() or readFavouritesFileHeader. The tests
 * use one path for it, where a later write replaces the earlier text.
 */
#include "DatabaseFixture.h"
#include "KT_FavouritesFile.h"

namespace fs = std::filesystem;

namespace {

using namespace kt_test;
using KT_Presets::Database;

class FavouritesFile : public PresetDatabase {
protected:
    std::unique_ptr<Database> db;
    std::string file = home.path() + "/marks.yzo-fav";

    void SetUp() override
    {
        // Must come before the first open, which reads it. The count of eight includes the junk
        // mark 0, so the named marks run from 1 to 7.
        write(tagsPath, "Favourites: 8\nFeatures:\n'Arp'\n");
        for (const char* name : { "Bass/a.z2i", "Bass/b.z2i", "Bass/c.z2i", "d.fxp" })
            write(root / name, preset(""));
        db = make();
        open(*db);
        // The ids exist only once the scan has stored its rows.
        waitIdle(*db);
    }
    int64_t id(const std::string& name, const std::string& ext = ".z2i", const std::string& folder = "/User/Bass")
    {
        // A preset that is not found gives -2 instead of an exception from an empty optional.
        return db->findPresetID(name, ext, folder).value_or(-2);
    }
    std::optional<std::string> import(std::optional<int> readMark = std::nullopt, std::optional<int> applyMark = std::nullopt)
    {
        // readMark picks the mark to take from the file and applyMark the one to set in its place.
        // A refusal is reported apart from an error, and even the broken files here must not count
        // as refused.
        const KT_Presets::FavouritesImport done
            = db->readFavouritesFile(file, "y-zo", "Brindlesky", "Brindlesky", readMark, applyMark);
        EXPECT_FALSE(done.refused);
        return done.error;
    }
};

TEST_F(FavouritesFile, ExportWritesEveryFavouriteMarkButJunk)
{
    // Two presets share mark 3, one is junk and c stays unmarked, so both filled and empty lists
    // are written.
    db->setFavouriteMark(id("a"), 3);
    db->setFavouriteMark(id("d", ".fxp", "/User"), 3);
    db->setFavouriteMark(id("b"), 0);
    EXPECT_EQ(db->writeFavouritesFile(file, "y-zo", "Brindlesky", "Brindlesky"), std::nullopt);
    const std::string text = PresetDatabase::readText(file);
    // rfind with position 0 matches only at the start of the text, which makes this a prefix test.
    EXPECT_EQ(text.rfind("{\n    \"file_type\": \"favourites\",\n    \"main_product\": \"Brindlesky\",\n", 0), 0u) << text;
    EXPECT_NE(text.find("        \"Favourite 1\": [],\n"), std::string::npos);
    EXPECT_NE(text.find("\"Favourite 7\": []"), std::string::npos);
    EXPECT_EQ(text.find("Favourite 8"), std::string::npos);
    EXPECT_EQ(text.find("Junk"), std::string::npos);
    EXPECT_NE(text.find("{\n                \"db_path\": \"/User/Bass\",\n                \"extension\": \".z2i\",\n"
                        "                \"name\": \"a\"\n            }"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.back(), '\n');
    const KT_Presets::FavouritesFileHeader header = KT_Presets::readFavouritesFileHeader(file);
    EXPECT_EQ(header.subProduct, "Brindlesky");
    // Empty marks are listed too: only 3 holds presets here.
    EXPECT_EQ(header.marks, std::vector<int>({ 1, 2, 3, 4, 5, 6, 7 }));

    // Asked for by number, the junk mark is exported, and alone.
    EXPECT_EQ(db->writeFavouritesFile(file, "y-zo", "Brindlesky", "Brindlesky", 0), std::nullopt);
    EXPECT_EQ(KT_Presets::readFavouritesFileHeader(file).marks, std::vector<int>({ 0 }));
    EXPECT_NE(db->writeFavouritesFile(home.path() + "/no/folder/x.yzo-fav", "y-zo", "Brindlesky", "Brindlesky"),
              std::nullopt);
}

TEST_F(FavouritesFile, ImportAppliesTheMarksOfItsOwnProductOnly)
{
    // The marks set beforehand show that an import replaces them: b goes from 5 to 3, while a
    // stays at 3.
    db->setFavouriteMark(id("a"), 3);
    db->setFavouriteMark(id("b"), 5);
    write(file, R"({"manufacturer": "y-zo", "main_product": "Brindlesky", "sub_product": "Other",
                    "tag-category-fav": {"Favourite 3": [{"db_path": "/User/Bass", "name": "C", "extension": ".z2i"}]}})");
    EXPECT_EQ(import(), "sub product is Other, but expected Brindlesky.");
    EXPECT_EQ(db->getFavouriteMark(id("c")), std::nullopt);

    // The capital C finds preset c, but the folder /user/Bass does not match /User/Bass. That
    // entry is only logged, and the import goes on to mark 7 without an error.
    write(file, R"({"manufacturer": "y-zo", "main_product": "Brindlesky", "sub_product": "Brindlesky",
                    "tag-category-fav": {"Favourite 3": [{"db_path": "/User/Bass", "name": "a", "extension": ".z2i"},
                                                         {"db_path": "/User/Bass", "name": "b", "extension": ".z2i"},
                                                         {"db_path": "/User/Bass", "name": "C", "extension": ".z2i"},
                                                         {"db_path": "/user/Bass", "name": "c", "extension": ".z2i"}],
                                         "Favourite 7": [{"db_path": "/User", "name": "d", "extension": ".fxp"}]}})");
    LogCapture log;
    EXPECT_EQ(import(), std::nullopt);
    EXPECT_EQ(db->getFavouriteMark(id("a")), 3);
    EXPECT_EQ(db->getFavouriteMark(id("b")), 3);
    EXPECT_EQ(db->getFavouriteMark(id("c")), 3) << "names match without case";
    EXPECT_NE(log.take().find("Error: file '/user/Bass/c.z2i' not found. Can not apply Favourite 3."), std::string::npos);
    EXPECT_EQ(db->getFavouriteMark(id("d", ".fxp", "/User")), 7);

    // Reads mark 7 only and applies it as 2, so d changes from 7 to 2.
    EXPECT_EQ(import(7, 2), std::nullopt);
    EXPECT_EQ(db->getFavouriteMark(id("d", ".fxp", "/User")), 2);
}

TEST_F(FavouritesFile, BrokenFilesEndTheImportWithAnError)
{
    struct Case {
        const char* text;
        const char* start;
    };
    const Case cases[] = {
        { nullptr, "Error reading favourites file " },
        { "", "Error reading favourites file " },
        { "{\"manufacturer\": 3}", "Error reading favourites file " },
        { "[1, 2]", "Error reading favourites file " },
        { R"({"manufacturer": "y-zo", "main_product": "Brindlesky", "sub_product": "Brindlesky",
             "tag-category-fav": {"Junk": [7]}})",
          "Error reading favourites file " },
    };
    for (const Case& c : cases) {
        // Clears the previous case's file, so that the null text really means a missing file.
        fs::remove(file);
        if (c.text)
            write(file, c.text);
        const auto error = import();
        ASSERT_TRUE(error.has_value()) << (c.text ? c.text : "(missing)");
        EXPECT_EQ(error->rfind(c.start, 0), 0u) << *error;
    }
}

TEST_F(FavouritesFile, HeadersListTheirMarksInKeyOrder)
{
    write(file, R"({"manufacturer": "y-zo", "main_product": "Brindlesky", "sub_product": "Brindlesky",
                    "tag-category-fav": {"Other": [], "Junk": [], "Favourite 2": []}})");
    const KT_Presets::FavouritesFileHeader header = KT_Presets::readFavouritesFileHeader(file);
    // Sorted by key the order is Favourite 2, Junk, Other, the reverse of the file. Junk reads as
    // 0 and an unknown key as -1.
    EXPECT_EQ(header.marks, std::vector<int>({ 2, 0, -1 }));
    EXPECT_FALSE(header.error);
    write(file, R"({"manufacturer": "y-zo", "main_product": 5})");
    const KT_Presets::FavouritesFileHeader broken = KT_Presets::readFavouritesFileHeader(file);
    // Fields read before the bad one keep their values.
    EXPECT_EQ(broken.manufacturer, "y-zo");
    ASSERT_TRUE(broken.error);
    EXPECT_EQ(broken.error->rfind("Error scanning favourites file " + file + " - ", 0), 0u);
}

} // namespace
