/*
 * Checks how archive entry names are turned into data folders on disk, and when NKS content is let
 * through. The map is built once from manufacturer, product and sub-products, and mapEntry then
 * splits a name into a target folder and the rest of the path. Expected folders are composed with
 * SFindDirectory, so the tests pin the choice of folder and not the layout of the disk.
 */
#include "ArchiveFixture.h"
#include "KT_DataFolders.h"
#include "KT_FolderMap.h"

using namespace archive_test;
using KT_FileArchive::FolderMap;

namespace {

class FolderMapTest : public testing::Test {
protected:
    // The order of these members matters: home is set up before the map is built, and the map's
    // initialiser reads subs.
    kt_test::TestHome home;
    std::vector<std::string> subs {"S", "T"};
    FolderMap map {"y-zo", "Prod", subs};

    static std::string folder(int kind, int domain, const std::string& sub, const std::string& product = "Prod")
    {
        // The result is dereferenced unchecked, so only combinations that can be resolved may be
        // passed in.
        return SFindDirectory(kind, domain, "y-zo", product, sub, kFolderComposeOnly)->string();
    }
    std::optional<std::string> destination(const std::string& name, bool gate = true) const
    {
        auto mapped = KT_FileArchive::mapEntry(map, name, subs, gate);
        if (!mapped)
            return std::nullopt;
        // An empty rest means the entry is the folder itself, so no slash is appended: "Modules"
        // gives the bare folder.
        return mapped->second.empty() ? mapped->first : mapped->first + "/" + mapped->second;
    }
};

TEST_F(FolderMapTest, EntriesFollowRowsThenSubProducts)
{
    // Each row produces one entry per sub-product, so two sub-products and seven rows give 14.
    // Without sub-products there are none.
    ASSERT_EQ(map.entries.size(), 14u);
    EXPECT_EQ(map.entries[0].subDir, "Presets");
    EXPECT_EQ(map.entries[0].subProduct, "S");
    EXPECT_EQ(map.entries[1].subProduct, "T");
    EXPECT_EQ(map.entries[13].subDir, "Tunefiles");
    EXPECT_EQ(map.find("Presets", "T")->folder, folder(1, 0, "T"));
    // Modules do not depend on the sub-product: any name finds the first entry of that row. The
    // pointer refers into map.entries.
    EXPECT_EQ(map.find("Modules", "anything"), &map.entries[8]);
    EXPECT_EQ(map.find("presets", "S"), nullptr);
    EXPECT_TRUE(FolderMap("y-zo", "Prod", {}).entries.empty());
}

TEST_F(FolderMapTest, EntryNamesMapToTheirDataFolders)
{
    // The first component is replaced by the folder and the rest is kept, so
    // 'Presets/T/Bank/y.z2i' ends in "/T/Bank/y.z2i". Previews additionally get ".previews"
    // inserted after the bank folder. A bare "Presets" has no destination, as it names no
    // sub-product.
    struct Case {
        std::string name;
        std::optional<std::string> destination;
    } cases[] = {
        {"Presets/S/x", folder(1, 0, "S") + "/S/x"},
        {"Presets/T/Bank/y.z2i", folder(1, 0, "T") + "/T/Bank/y.z2i"},
        {"Presets/Other/x", std::nullopt},
        {"presets/S/x", std::nullopt},
        {"Presets", std::nullopt},
        {"NKS Presets", std::nullopt},
        {"Modules", folder(2, 1, "S")},
        {"Modules/Echo/a", folder(2, 1, "S") + "/Echo/a"},
        {"NKS Previews/S/Bank/a.nksf.ogg", folder(3, 1, "S") + "/S/Bank/.previews/a.nksf.ogg"},
        {"NKS Previews/S/Bank", folder(3, 1, "S") + "/S/Bank/.previews"},
        {"NKS Presets/T/p.nksf", folder(3, 1, "T") + "/T/p.nksf"},
        {"Documentation/manual.pdf", folder(12, 1, "S") + "/manual.pdf"},
        {"Tunefiles/a.tun", folder(5, 1, "S") + "/a.tun"},
        {"readme.txt", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(destination(c.name), c.destination) << c.name;
    // A closed gate holds back both NKS trees and leaves ordinary presets alone.
    EXPECT_FALSE(destination("NKS Presets/T/p.nksf", false));
    EXPECT_FALSE(destination("NKS Previews/S/Bank/a.nksf.ogg", false));
    EXPECT_TRUE(destination("Presets/S/x", false));
}

TEST_F(FolderMapTest, OneSubProductIsLookedUpUnderItsOwnName)
{
    // The first sub-product doubles as its own product name, while the second stays under the main
    // product. Modules follow the first sub-product and so take over its special product as well.
    FolderMap special("y-zo", "TundrelVast", {"Tundrel2", "Other"});
    EXPECT_EQ(special.find("Presets", "Tundrel2")->folder, folder(1, 0, "Tundrel2", "Tundrel2"));
    EXPECT_EQ(special.find("Presets", "Other")->folder, folder(1, 0, "Other", "TundrelVast"));
    EXPECT_EQ(special.find("Modules", "")->folder, folder(2, 1, "Tundrel2", "Tundrel2"));
}

TEST_F(FolderMapTest, UnresolvableRowsAreLoggedPerSubProduct)
{
    // Must be in place before the map is built, because the constructor does the logging. A row
    // that cannot be resolved gets no entry, so find returns null.
    LogCapture log;
    FolderMap bad("y-zo", "Prod", {"../evil"});
    const std::string logged = log.take();
    EXPECT_NE(logged.find("FolderMap: Can't find mapping for sub-dir Presets."), std::string::npos);
    EXPECT_EQ(bad.find("Presets", "../evil"), nullptr);
}

TEST_F(FolderMapTest, TheNksGateIsTheKeyElseAnExistingNksFolder)
{
    stdfs::create_directories(home.root() / "set");
    kt_test::TestHome::writeFile(home.root() / "set" / "config.json", R"({"type":"yzo-soundset"})");
    KT_FileArchive::DIR::Reader reader;
    reader.load((home.root() / "set").string());
    // Neither the key nor an NKS folder exists yet, so the gate is closed. Creating the folder for
    // T opens it, but only when T is among the sub-products asked for.
    EXPECT_FALSE(KT_FileArchive::installsNksContent(reader, map, subs));
    stdfs::create_directories(folder(3, 1, "T"));
    EXPECT_TRUE(KT_FileArchive::installsNksContent(reader, map, subs));
    EXPECT_FALSE(KT_FileArchive::installsNksContent(reader, map, {"S"}));
    // The key takes precedence over the folder test: S has no NKS folder, yet the result is true,
    // and the text "no" is not read as a refusal.
    reader.userData["install_nks_content"] = std::string("no");
    EXPECT_TRUE(KT_FileArchive::installsNksContent(reader, map, {"S"}));
}

} // namespace
