/*
 * Checks how folder names are cleaned and how a virtual folder is packed into a zip archive.
 * packFolder returns the path of a new archive, or an empty string when a preset cannot be read,
 * and it numbers names that are taken, both inside the archive and in the destination.
 */
#include "PresetListFixture.h"

#include "KT_FileArchive.h"
#include "PresetFolderPacking.h"

using namespace kt_test;

TEST(PresetFolderPacking, NamesBecomeOneSafeComponent)
{
    struct Case {
        const char* name;
        const char* clean;
    };
    // Separators become spaces, outer blanks are trimmed, and a leading dot turns into an
    // underscore, so ".." gives "_.". A name with nothing left becomes "folder".
    const Case cases[] = { { "Bass", "Bass" }, { ".Hidden", "_Hidden" }, { "  ", "folder" }, { "", "folder" },
                           { "a/b\\c", "a b c" }, { "..", "_." }, { " Pads ", "Pads" } };
    for (const Case& c : cases)
        EXPECT_EQ(PresetFolderPacking::cleanName(c.name), c.clean) << c.name;
    const std::string outside = PresetFolderPacking::cleanName("../../x");
    EXPECT_EQ(outside.find('/'), std::string::npos);
    EXPECT_NE(outside.substr(0, 2), "..");
}

TEST_F(PresetListTest, AVirtualFolderPacksItsPresetsWithFreeNames)
{
    write(presets / "A/Pad.z2i", "a");
    write(presets / "B/Pad.z2i", "b");
    auto list = makeFileList({ KT_Presets::PresetRecord { 1, "Pad", ".z2i", (presets / "A").string(), "/A" },
                               KT_Presets::PresetRecord { 2, "Pad", ".z2i", (presets / "B").string(), "/B" } });
    PresetFolder* favourites = list->getRootFolder()->find("Favourites");
    favourites->addChild(std::make_unique<FixedFolder>("../../x", std::vector<KT_Presets::PresetRecord> {
                                                                       { 3, "Lead", ".z2i", (presets / "A").string(), "/A" } }));
    write(presets / "A/Lead.z2i", "lead");
    const fs::path out = fs::path(home.path()) / "out";
    fs::create_directories(out);

    const std::string first = PresetFolderPacking::packFolder(*favourites, out.string());
    EXPECT_EQ(first, (out / "Favourites.zip").string());
    // The expected entry is built with cleanName as well, so it follows the cleaning rule instead
    // of repeating its result.
    const std::string inner = PresetFolderPacking::cleanName("../../x");
    EXPECT_EQ(archiveEntries(first), (std::vector<std::string> { "Favourites", "Favourites/Pad 2.z2i", "Favourites/Pad.z2i",
                                                          "Favourites/" + inner, "Favourites/" + inner + "/Lead.z2i" }));
    EXPECT_EQ(PresetFolderPacking::packFolder(*favourites, out.string()), (out / "Favourites 2.zip").string());

    PresetFolder* outsider = favourites->find("../../x");
    EXPECT_EQ(fs::path(PresetFolderPacking::packFolder(*outsider, out.string())).parent_path(), out)
        << "the archive stays in the destination";

    // One unreadable preset fails the whole archive.
    fs::remove(presets / "B/Pad.z2i");
    LogCapture log;
    EXPECT_EQ(PresetFolderPacking::packFolder(*favourites, out.string()), "");
    EXPECT_NE(log.take().find("ERROR: pack failed"), std::string::npos);
    // The first two calls took "Favourites.zip" and "Favourites 2.zip", so this is the name the
    // failed attempt would have used.
    EXPECT_FALSE(fs::exists(out / "Favourites 3.zip")) << "a partial archive is removed";
}
