/*
 * Checks how a file on disk gets its type, product and module, from its extension and, for preset
 * formats, from its content. Files are written through the fixture, whose plug-in table turns an
 * Audio Unit subtype number into a product name. An optional product argument can rule out a
 * preset that belongs to another product. Favourites need a reader function installed beforehand,
 * and the Audio Unit scanner is also called directly on damaged buffers.
 */
#include "FileTypesFixture.h"
#include "KT_FileTypes.h"

using namespace KT_Parser;
using namespace KT_Clipboard;
using kt_test::FileTypes;
namespace fs = std::filesystem;

TEST_F(FileTypes, FilesAreTypedByTheirScanners)
{
    struct Case {
        const char* name;
        std::string content;
        std::optional<std::string> product;
        Type type;
        const char* fileProduct;
        const char* module;
    };
    const std::string main = "#KT=Brindlesky\n#cm=main\n";
    // The extension is matched without regard to case here. A result of kNone can still carry what
    // was read: f.fxp names Other although Brindlesky was wanted, while the refused l.aupreset
    // reports nothing. The wanted product does not rule out a .z2i file, as e.z2i shows. Subtype
    // 1114796907 is looked up in the plug-in table and gives Brindlesky; a negative number, one
    // beyond 32 bits, or one that runs into the end of the file gives no type. Sound, image and
    // tuning files are typed without valid content.
    const Case cases[] = {
        { "a.Z2I", main, std::nullopt, kZ2IPreset, "Brindlesky", "main" },
        { "b.z2i", "#KT=Brindlesky\n#cm=LFO 2\n", std::nullopt, kModulePreset, "Brindlesky", "LFO" },
        { "c.z2i", "#KT=Brindlesky\n#cm=Tuning\n", std::nullopt, kTune, "Brindlesky", "Tuning" },
        { "d.z2i", "#KT=Brindlesky\n", std::nullopt, kNone, "Brindlesky", "" },
        { "e.z2i", main, std::string("Other"), kZ2IPreset, "Brindlesky", "main" },
        { "f.fxp", "CcnK....#KT=Other\n#cm=main\n", std::string("Brindlesky"), kNone, "Other", "main" },
        { "g.fxp", "CcnK....#KT=Brindlesky\n#cm=main\n", std::string("Brindlesky"), kVST2Preset, "Brindlesky", "main" },
        { "h.vstpreset", main, std::nullopt, kVST3Preset, "Brindlesky", "main" },
        { "i.fxp", "#KT=Brindlesky\n#cm=LFO\n", std::nullopt, kNone, "Brindlesky", "LFO" },
        { "j.tfx", main, std::nullopt, kNone, "Brindlesky", "main" },
        { "k.aupreset", kt_test::auPreset("1114796907"), std::nullopt, kAUPreset, "Brindlesky", "main" },
        { "l.aupreset", kt_test::auPreset("1114796907"), std::string("Glisk"), kNone, "", "" },
        { "m.aupreset", kt_test::auPreset("1198289771"), std::string("Glisk"), kAUPreset, "Glisk", "main" },
        { "n.aupreset", kt_test::auPreset("-1114796907"), std::nullopt, kNone, "", "" },
        { "o.aupreset", kt_test::auPreset("99999999999"), std::nullopt, kNone, "", "" },
        { "p.aupreset", "<key>subtype</key><integer>1114796907", std::nullopt, kNone, "", "" },
        { "q.aupreset", "short", std::nullopt, kNone, "", "" },
        { "r.wav", "", std::nullopt, kWav_Audio, "", "" },
        { "s.svg", "not svg", std::string("Other"), kSVG_Image, "", "" },
        { "t.json", "", std::nullopt, kJSON, "", "" },
        { "u.xml", "", std::nullopt, kXML, "", "" },
        { "v.tun", "garbage", std::nullopt, kTune, "", "Tuning" },
        { "w.zip", "", std::nullopt, kFolderPacked, "", "" },
        { "x.MIDI", "", std::nullopt, kMidiFile, "", "" },
        { "y.txt", "text", std::nullopt, kNone, "", "" },
        { "noextension", "#cm=main\n", std::nullopt, kNone, "", "" },
        { "z.yzo-fav", "{}", std::nullopt, kNone, "", "" },
    };
    for (const Case& c : cases) {
        const TypeScanResult r = determinteTypeFromFile(file(c.name, c.content), c.product);
        EXPECT_EQ(r.type, c.type) << c.name;
        EXPECT_EQ(r.product, c.fileProduct) << c.name;
        EXPECT_EQ(r.module, c.module) << c.name;
    }
}

TEST_F(FileTypes, FoldersWinAndMissingPathsAreLogged)
{
    // A folder with an archive's extension must be found to be a folder before its name is looked
    // at.
    fs::create_directories(dir / "x.zip");
    EXPECT_EQ(determinteTypeFromFile((dir / "x.zip").string()).type, kFolder);

    LogCapture log;
    const TypeScanResult missing = determinteTypeFromFile((dir / "gone.z2i").string());
    EXPECT_EQ(missing.type, kNone);
    EXPECT_TRUE(missing.product.empty() && missing.module.empty());
    EXPECT_NE(log.take().find("Error(determinteTypeFromFile): can't find file path:" + (dir / "gone.z2i").string()),
              std::string::npos);
}

TEST_F(FileTypes, FavouritesFilesNeedTheirHeaderReader)
{
    const std::string path = file("f.yzo-fav", "{}");
    // The reader's answer becomes the product: a name that differs from the wanted one, or no name
    // at all, leaves the file untyped.
    setFavouritesHeaderReader([](const std::string&) -> std::optional<std::string> { return "Brindlesky"; });
    EXPECT_EQ(determinteTypeFromFile(path).type, kFavourites);
    EXPECT_EQ(determinteTypeFromFile(path).product, "Brindlesky");
    EXPECT_EQ(determinteTypeFromFile(path, std::string("Glisk")).type, kNone);
    setFavouritesHeaderReader([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    EXPECT_EQ(determinteTypeFromFile(path).type, kNone);
    // The reader is set globally, so it is taken out again before other tests run.
    setFavouritesHeaderReader(nullptr);
}

TEST_F(FileTypes, DamagedAudioUnitPresetsNeverMatch)
{
    // Cuts of a valid preset at every length, and bytes of every value after the integer tag.
    const std::string valid = kt_test::auPreset("1114796907");
    // The buffer continues behind the cut, so a scanner reading past the given length would find
    // the closing tag and accept too early.
    for (size_t cut = 0; cut < valid.size(); ++cut) {
        const TypeScanResult r = scanAudioUnitPresetData(valid.data(), cut, std::nullopt);
        // A single character behind the digits is enough: the preset counts from the cut that
        // includes the < of the closing tag. Before that the number might still go on.
        const bool complete = cut > valid.find("</integer>");
        EXPECT_EQ(r.type == kAUPreset, complete) << cut;
    }
    // Digits are among these bytes too; they form a number that nothing ends, which gives no type
    // either.
    for (int byte = 0; byte < 256; ++byte) {
        std::string text = "<key>subtype</key><integer>";
        text += char(byte);
        EXPECT_EQ(scanAudioUnitPresetData(text.data(), text.size(), std::nullopt).type, kNone) << byte;
    }
    EXPECT_EQ(scanAudioUnitPresetData(nullptr, 0, std::nullopt).type, kNone);
}
