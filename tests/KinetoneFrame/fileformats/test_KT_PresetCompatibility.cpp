/*
 * Checks how preset files, folders of them and raw preset bytes are judged against the product and
 * module of the list that would take them. Each test writes small files through the fixture, or
 * cuts a text in memory, and compares the verdict with a fixed expectation. A scan yields a
 * numeric kind and a name, and the path check reduces the same judgement to a clipboard error, so
 * the table pins both for each row.
 */
#include "FileTypesFixture.h"
#include "KT_PresetCompatibility.h"

using namespace KT_Parser;
using kt_test::FileTypes;
namespace fs = std::filesystem;

TEST_F(FileTypes, PresetFilesAreJudgedForAList)
{
    struct Case {
        const char* name;
        std::string content;
        const char* product;
        const char* module;
        // Kinds 0 and 3 pair with no error, 1 with a wrong product, 2 with a wrong module, and 4
        // and 5 with an incompatible file. Renumbering the kinds breaks these rows.
        int kind;
        // The mismatching product or module as the preset gives it. Row f differs in product but
        // is asked for a module other than main, so it expects kind 2 and both parts, "Other:LFO";
        // row n, asked for main, expects kind 1 and "Other".
        const char* resultName;
        KT_Clipboard::Error answer;
    };
    const Case cases[] = {
        { "a.z2i", "#KT=Brindlesky\n#cm=main\n", "Brindlesky", "Presets", 2, "main", KT_Clipboard::kIncompatibleModule },
        { "b.z2i", "#KT=Brindlesky\n#cm=main\n", "Brindlesky", "main", 0, "", KT_Clipboard::kNoError },
        { "c.z2i", "#KT=Tundrel2\n#cm=main\n", "TundrelHZ", "main", 0, "", KT_Clipboard::kNoError },
        { "d.z2i", "#KT=Other\n#cm=main\n", "Brindlesky", "main", 1, "Other", KT_Clipboard::kIncompatibleProduct },
        { "e.z2i", "#KT=Brindlesky\n#cm=LFO\n", "Brindlesky", "main", 2, "LFO", KT_Clipboard::kIncompatibleModule },
        { "f.z2i", "#KT=Other\n#cm=LFO\n", "Brindlesky", "LFO 1", 2, "Other:LFO", KT_Clipboard::kIncompatibleModule },
        { "g.z2i", "#KT=Tundrify\n#cm=LFO\n", "Tundrel2", "LFO", 0, "", KT_Clipboard::kNoError },
        { "h.z2i.bak", "#KT=Brindlesky\n#cm=main\n", "Brindlesky", "main", 0, "", KT_Clipboard::kNoError },
        { "i.tun", "x", "Brindlesky", "Tuning", 0, "", KT_Clipboard::kNoError },
        { "j.tun", "x", "Brindlesky", "main", 2, "Tuning", KT_Clipboard::kIncompatibleModule },
        { "k.wav", "RIFF", "Glisk", "main", 3, "", KT_Clipboard::kNoError },
        { "l.QZM", "x", "Glisk", "main", 3, "", KT_Clipboard::kNoError },
        { "m.wav", "RIFF", "Brindlesky", "main", 4, "", KT_Clipboard::kIncompatibleFile },
        { "n.fxp", "CcnK#KT=Other\n#cm=LFO\n", "Brindlesky", "main", 1, "Other", KT_Clipboard::kIncompatibleProduct },
        { "o.aupreset", kt_test::auPreset("1114796907"), "Brindlesky", "main", 0, "", KT_Clipboard::kNoError },
        { "p.aupreset", kt_test::auPreset("1198289771"), "Brindlesky", "main", 1, "", KT_Clipboard::kIncompatibleProduct },
        { "q.nksf", "#KT=Brindlesky\n#cm=main\n", "Brindlesky", "main", 4, "", KT_Clipboard::kIncompatibleFile },
        { "r.z2i", "", "Brindlesky", "main", 5, "", KT_Clipboard::kIncompatibleFile },
    };
    for (const Case& c : cases) {
        const std::string path = file(c.name, c.content);
        const PresetScanResult r = scanFileForProduct(path, c.product, c.module, false, true);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.name, c.resultName) << c.name;
        EXPECT_EQ(checkPathCompatibility(path, c.product, c.module), c.answer) << c.name;
    }
    // With the two flags swapped, this extension is judged by its product; row q, with the table's
    // flags, gets kind 4.
    const std::string nks = file("s.nksf", "#KT=Other\n#cm=main\n");
    EXPECT_EQ(scanFileForProduct(nks, "Brindlesky", "main", true, false).kind, 1);
    EXPECT_EQ(scanFileForProduct(nks, "Other", "main", true, false).kind, 0);
    EXPECT_EQ(scanFileForProduct((dir / "missing.z2i").string(), "Brindlesky", "main", false, true).kind, 5);
}

TEST_F(FileTypes, FoldersAreJudgedByTheirVisibleFiles)
{
    file("hidden/.DS_Store", "x");
    file("hidden/__MACOSX/._a.z2i", "x");
    EXPECT_EQ(checkDirectoryCompatibility((dir / "hidden").string(), "Brindlesky", "main"), KT_Clipboard::kNoError);
    fs::create_directories(dir / "empty");
    EXPECT_EQ(checkPathCompatibility((dir / "empty").string(), "Brindlesky", "main"), KT_Clipboard::kNoError);

    // The bad file sits in a sibling subfolder of a good one: the search must descend, and one
    // unsuitable file refuses the whole folder.
    file("mixed/a/good.z2i", "#KT=Brindlesky\n#cm=main\n");
    file("mixed/b/notes.txt", "x");
    EXPECT_EQ(checkPathCompatibility((dir / "mixed").string(), "Brindlesky", "main"), KT_Clipboard::kIncompatibleFile);
    file("other/x.z2i", "#KT=Other\n#cm=main\n");
    EXPECT_EQ(checkDirectoryCompatibility((dir / "other").string(), "Brindlesky", "main"),
              KT_Clipboard::kIncompatibleProduct);
    // A folder that does not exist counts as an empty one, whereas a missing file scans as kind 5.
    EXPECT_EQ(checkDirectoryCompatibility((dir / "nothing").string(), "Brindlesky", "main"), KT_Clipboard::kNoError);
}

TEST_F(FileTypes, DamagedPresetTextsAreJudgedWithoutReadingPastTheirEnd)
{
    const std::string text = "#KT=Brindlesky\r\n#cm=main\r\n";
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        // A copy of exactly cut bytes, so a read past it shows under the sanitizer.
        std::vector<char> bytes(text.begin(), text.begin() + long(cut));
        const PresetScanResult r
            = scanPresetData("x.z2i", bytes.empty() ? nullptr : bytes.data(), cut, "Brindlesky", "main", false, true);
        // The text has 26 bytes, so cuts 25 and 26 match: the carriage return after "main" is
        // enough to end the value. At 24 the module has no line end yet and the kind is 2, as it
        // is for no bytes at all.
        EXPECT_EQ(r.kind, cut + 1 >= text.size() ? 0 : 2) << cut;
    }
}
