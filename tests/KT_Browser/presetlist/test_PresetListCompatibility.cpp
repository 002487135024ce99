/*
 * Checks how an item is matched against a preset list. addModuleInfo writes the list's descriptors
 * into an item and checkCompatibility compares them with a list; KT_Parser::checkCompatibility
 * does the same but falls back to the file or folder at a path when the item has no module type.
 * The texts it compares come from getString, which can also read them from a file.
 */
#include "PresetListFixture.h"

#include "KT_Clipboard.h"
#include "PresetListCompatibility.h"

using namespace kt_test;

namespace {

// Turns the entries into type and text pairs that can be compared in order. It works only for
// items made of strings: boost::get throws on an entry that holds anything else.
std::vector<std::pair<int, std::string>> strings(const KT_Clipboard::Item& item)
{
    std::vector<std::pair<int, std::string>> out;
    for (const KT_Clipboard::Item::Entry& e : item.getEntries())
        out.emplace_back(e.type, boost::get<std::string>(e.value));
    return out;
}

} // namespace

TEST_F(PresetListTest, ItemsCarryTheDescriptorsOfTheirList)
{
    setProduct(*viewMan, "Brindlesky FX", "Brindlesky");
    TestList patches(viewMan.get(), "Presets", "main", 0);
    TestList lfo(viewMan.get(), "LFO 1", "LFO", 2);
    TestList tuning(viewMan.get(), "Tuning", "Tuning", 4);
    // The types are compared as plain numbers, so renumbering the constants fails here. The third
    // entry is the short module type: "LFO 1" is the list's title, but "LFO" is what gets written.
    // The tuning list leaves out both product entries, so its items are not tied to a product.
    const std::vector<std::pair<int, std::string>> expected[] = {
        { { 27, "Brindlesky FX" }, { 28, "Brindlesky" }, { 29, "main" } },
        { { 27, "Brindlesky FX" }, { 28, "Brindlesky" }, { 29, "LFO" } },
        { { 29, "Tuning" } },
    };
    const TestList* lists[] = { &patches, &lfo, &tuning };
    for (int i = 0; i < 3; ++i) {
        KT_Clipboard::Item item;
        item.addModuleInfo(*lists[i]);
        EXPECT_EQ(strings(item), expected[i]) << i;
    }
}

TEST_F(PresetListTest, AnItemWithAModuleTypeIsJudgedByItsDescriptors)
{
    struct Case {
        const char* listSub;
        const char* listShort;
        const char* itemSub; // null: no sub-product entry
        const char* itemModule; // null: no module type entry
        KT_Clipboard::Error answer;
    };
    // The product rule is not symmetric: a "TundrelHZ" list takes "Tundrel2" items, but not the
    // other way round. A foreign product is reported as a product misfit for a "main" list and as
    // a module misfit for an "LFO" list. A tuning item needs no product at all, and an item with
    // no descriptors except the product is an incompatible file.
    const Case cases[] = {
        { "Brindlesky", "main", "Brindlesky", "main", KT_Clipboard::kNoError },
        { "Brindlesky", "main", "Other", "main", KT_Clipboard::kIncompatibleProduct },
        { "TundrelHZ", "main", "Tundrel2", "main", KT_Clipboard::kNoError },
        { "Tundrel2", "main", "TundrelHZ", "main", KT_Clipboard::kIncompatibleProduct },
        { "Brindlesky", "main", "Brindlesky", "LFO", KT_Clipboard::kIncompatibleModule },
        { "Brindlesky", "LFO", "Brindlesky", "LFO", KT_Clipboard::kNoError },
        { "Brindlesky", "LFO", "Other", "LFO", KT_Clipboard::kIncompatibleModule },
        { "Brindlesky", "Tuning", nullptr, "Tuning", KT_Clipboard::kNoError },
        { "Brindlesky", "Tuning", "Brindlesky", "LFO", KT_Clipboard::kIncompatibleModule },
        { "Brindlesky", "main", nullptr, nullptr, KT_Clipboard::kIncompatibleFile },
    };
    for (const Case& c : cases) {
        setProduct(*viewMan, "Main", c.listSub);
        // The list type has to match the short name: 0 for "main", 4 for "Tuning" and 2 for the
        // remaining "LFO".
        const int type = std::string(c.listShort) == "main" ? 0 : std::string(c.listShort) == "Tuning" ? 4 : 2;
        TestList list(viewMan.get(), c.listShort, c.listShort, type);
        KT_Clipboard::Item item;
        // Differs from the product "Main" set above in each case, so the rows expecting kNoError
        // show that only the sub-product counts.
        item.addString("Ignored", KT_Clipboard::kProduct);
        if (c.itemSub)
            item.addString(c.itemSub, KT_Clipboard::kSubProduct);
        if (c.itemModule)
            item.addString(c.itemModule, KT_Clipboard::kShortModuleType);
        const std::string trace = std::string(c.listSub) + "/" + c.listShort + " <- " + (c.itemSub ? c.itemSub : "-")
                                  + "/" + (c.itemModule ? c.itemModule : "-");
        EXPECT_EQ(item.checkCompatibility(list), c.answer) << trace;
        // The descriptors decide even when the path would say otherwise.
        if (c.itemModule) {
            // The file does not exist, so judging by the path could not give kNoError. The row
            // without a module type is skipped because the path would be used there.
            EXPECT_EQ(KT_Parser::checkCompatibility(item, list, (presets / "missing.z2i").string()), c.answer)
                << trace;
        }
    }
}

TEST_F(PresetListTest, AnItemWithoutAModuleTypeIsJudgedByItsPath)
{
    setProduct(*viewMan, "Brindlesky", "Brindlesky");
    TestList patches(viewMan.get(), "Presets", "main", 0);
    TestList tuning(viewMan.get(), "Tuning", "Tuning", 4);
    write(presets / "in/good.z2i", "#KT=Brindlesky\n#cm=main\n");
    write(presets / "in/other.z2i", "#KT=Other\n#cm=main\n");
    write(presets / "in/lfo.z2i", "#KT=Brindlesky\n#cm=LFO\n");
    write(presets / "in/scale.tun", "x");
    write(presets / "in/empty.z2i", "");
    write(presets / "in/sound.nksf", "#KT=Brindlesky\n#cm=main\n");
    write(presets / "folder/ok/a.z2i", "#KT=Brindlesky\n#cm=main\n");
    write(presets / "folder/.hidden", "x");
    write(presets / "bad/x.z2i", "#KT=Brindlesky\n#cm=LFO\n");
    struct Case {
        const TestList* list;
        const char* path;
        KT_Clipboard::Error answer;
    };
    // A ".tun" file fits the tuning list by its extension, as its text holds no descriptors, and
    // is a module misfit for the patch list. The ".nksf" file is refused despite matching text. A
    // folder is judged by the presets inside it: "folder" passes through its nested a.z2i in spite
    // of the hidden file, and "bad" takes over the misfit of its only preset.
    const Case cases[] = {
        { &patches, "in/good.z2i", KT_Clipboard::kNoError },
        { &patches, "in/other.z2i", KT_Clipboard::kIncompatibleProduct },
        { &patches, "in/lfo.z2i", KT_Clipboard::kIncompatibleModule },
        { &patches, "in/scale.tun", KT_Clipboard::kIncompatibleModule },
        { &tuning, "in/scale.tun", KT_Clipboard::kNoError },
        { &patches, "in/empty.z2i", KT_Clipboard::kIncompatibleFile },
        { &patches, "in/sound.nksf", KT_Clipboard::kIncompatibleFile },
        { &patches, "folder", KT_Clipboard::kNoError },
        { &patches, "bad", KT_Clipboard::kIncompatibleModule },
    };
    for (const Case& c : cases) {
        KT_Clipboard::Item item;
        const std::string path = (presets / c.path).string();
        // The same clipboard type is used for each path, even for folders and the ".tun" file, so
        // the differing answers come from the path and the list.
        item.addFile(path, KT_Clipboard::kZ2IPreset);
        EXPECT_EQ(KT_Parser::checkCompatibility(item, *c.list, path), c.answer) << c.path;
    }
}

TEST_F(PresetListTest, ItemTextsComeFromTextEntriesThenFromFilesOfTextKinds)
{
    write(presets / "type.txt", "LFO");
    KT_Clipboard::Item item;
    // An item without such an entry gives an empty optional, which differs from the empty string
    // expected below for a file that cannot be read.
    EXPECT_FALSE(item.getString(KT_Clipboard::kShortModuleType, true));
    item.addFile((presets / "type.txt").string(), KT_Clipboard::kShortModuleType);
    EXPECT_EQ(item.getString(KT_Clipboard::kShortModuleType, true), "LFO");
    // Added after the file entry and still preferred, so it is the kind of entry that decides and
    // not the order.
    item.addString("main", KT_Clipboard::kShortModuleType);
    EXPECT_EQ(item.getString(KT_Clipboard::kShortModuleType, true), "main") << "a text entry first";

    KT_Clipboard::Item unreadable;
    unreadable.addFile((presets / "missing.txt").string(), KT_Clipboard::kSubProduct);
    EXPECT_EQ(unreadable.getString(KT_Clipboard::kSubProduct, true), "");

    KT_Clipboard::Item notText;
    notText.addFile((presets / "type.txt").string(), KT_Clipboard::kZ2IPreset);
    // The file is readable, but its type is not one of the text kinds, so its content is not taken
    // for a string.
    EXPECT_FALSE(notText.getString(KT_Clipboard::kZ2IPreset, true));

    KT_Clipboard::Item promised;
    // The producer refuses, so the entry exists but yields nothing. The path handed over below
    // does contain "LFO", which must not be taken for the item's module type.
    promised.addPromisedFile([](KT_Clipboard::Item&, const KT_Clipboard::Path&) { return std::optional<KT_Clipboard::Path>(); },
                            KT_Clipboard::kShortModuleType);
    setProduct(*viewMan, "Brindlesky", "Brindlesky");
    TestList patches(viewMan.get(), "Presets", "main", 0);
    EXPECT_EQ(KT_Parser::checkCompatibility(promised, patches, (presets / "type.txt").string()),
              KT_Clipboard::kIncompatibleFile) << "a promise nobody keeps carries no module type";
}
