/*
 * Checks the verification rules in isolation, without the job, its thread or its report. A table
 * of small archives is run through applyVerifyRules with a scanner that judges by file name, so
 * the expected findings depend on entry names and a few flags rather than on a real plug-in. The
 * remaining tests cover what that table replaces or cannot show well: the default scanner and
 * product lookup, the keys that pair presets with previews, and the cross checks on tables filled
 * by hand.
 */
#include "ArchiveFixture.h"
#include "VerifyFixture.h"

#include <map>

using namespace archive_test;
using kt_test::TestHome;
using KT_FileArchive::VerifyResult;

namespace {

// One row of the rule table. It is filled by position, and trailing members fall back to their
// defaults, so a row that needs factoryContent or pathHasExtension has to spell out subProducts
// first.
struct RuleCase {
    // Shown through SCOPED_TRACE, so that a failure names its row.
    const char* what;
    std::vector<ZipItem> entries;
    std::vector<std::string> problems; // compared as a set
    std::vector<std::string> manifest; // compared as a set
    // The product folders that count as listed. Rows override it with an empty list or with a
    // product that has no definition.
    std::vector<std::string> subProducts = {"Pads", "FX"};
    bool factoryContent = false;
    // Tells the rules that the path is an archive and not a folder. The test loads a zip either
    // way, so this flag alone makes the difference.
    bool pathHasExtension = false;
};

// A scanner that reads the verdict from the file name: "other*" another product, "module*" another module,
// "support*" a support file, "odd*" an unrecognised file; everything else fits.
KT_FileArchive::PresetScan scanByName(const std::string& name, const char*, size_t, const std::string&,
                                      const std::string&, bool, bool)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is used.
    const std::string file = name.substr(name.rfind('/') + 1);
    // The number is the verdict and the text is the name that was found, which the rules quote in
    // their message: {1, "Keys"} becomes "wrong product name, found: 'Keys'". File contents are
    // ignored here.
    if (file.rfind("other", 0) == 0)
        return {1, "Keys"};
    if (file.rfind("module", 0) == 0)
        return {2, "Echo"};
    if (file.rfind("support", 0) == 0)
        return {3, ""};
    if (file.rfind("odd", 0) == 0)
        return {4, ""};
    return {0, ""};
}

const std::string kPreset = presetText();

// The table is a local static built on the first call. That happens inside a running test, when
// kPreset has already been initialised.
const std::vector<RuleCase>& ruleCases()
{
    // Expected findings are complete: whatever a row does not list must not be reported. In the
    // factory row the subfolder rule is off, so for 'Presets/Warm.z2i' the second component is
    // taken as the product and 'Warm.z2i' is reported as unsupported. A finding need not exclude a
    // manifest line: 'x .z2i' is reported as untrimmed and still listed as verified. Likewise two
    // presets called 'Lead' are each verified, and the clash is reported once for the name.
    static const std::vector<RuleCase> cases = {
        {"a preset directly in a product folder or in Presets needs a subfolder",
         {{"Presets/Pads/Warm.z2i", kPreset}, {"Presets/Warm.z2i", kPreset}, {"Presets/Pads/Bank/Warm.z2i", kPreset}},
         {"'Presets/Pads/Warm.z2i' requires a subfolder.", "'Presets/Warm.z2i' requires a subfolder."},
         {"preset 'Presets/Pads/Bank/Warm.z2i' (verified)"}},
        {"factory content needs no subfolder but a listed product",
         {{"Presets/Pads/Warm.z2i", kPreset}, {"Presets/Warm.z2i", kPreset}},
         {"in path 'Presets/Warm.z2i' product 'Warm.z2i' not supported."},
         {"preset 'Presets/Pads/Warm.z2i' (verified)"},
         {"Pads", "FX"},
         true},
        {"a product folder not listed", {{"Presets/Keys/B/x.z2i", kPreset}},
         {"in path 'Presets/Keys/B/x.z2i' product 'Keys' not supported."}, {}},
        {"a listed product without a plug-in definition", {{"Presets/Ghost/B/x.z2i", kPreset}},
         {"preset 'Presets/Ghost/B/x.z2i', subproduct Ghost not supported"}, {}, {"Ghost"}},
        {"meta data without author or bank",
         {{"Presets/Pads/B/a.z2i", presetText("", "Factory")}, {"Presets/Pads/B/b.z2i", presetText("Jane", "")}},
         {"preset 'Presets/Pads/B/a.z2i' requires Author name.", "preset 'Presets/Pads/B/b.z2i' requires Bank name."},
         {}},
        {"scan verdicts",
         {{"Presets/Pads/B/other.z2i", kPreset},
          {"Presets/Pads/B/module.z2i", kPreset},
          {"Presets/Pads/B/support.txt", "x"},
          {"Presets/Pads/B/odd.bin", "x"}},
         {"'Presets/Pads/B/other.z2i' wrong product name, found: 'Keys' expected: 'Pads'",
          "'Presets/Pads/B/module.z2i' wrong module name, found: 'Echo' expected: 'Pads'",
          "'Presets/Pads/B/odd.bin' unknown or misplaced file"},
         {"'Presets/Pads/B/support.txt' is support file. Please check if it is required."}},
        {"modules by their short names",
         {{"Modules/Echo/B/a.z2i", kPreset}, {"Modules/Nowhere/a.z2i", kPreset}},
         {"'Modules/Nowhere/a.z2i' could not determine module shortname for 'Nowhere'."},
         {}},
        {"a module without sub-products has an empty product", {{"Modules/Echo/a.z2i", kPreset}},
         {"preset 'Modules/Echo/a.z2i', subproduct  not supported"}, {}, {}},
        {"NKS preset extension by product group",
         {{"NKS Presets/FX/B/x.nksf", "n"}, {"NKS Presets/Pads/B/y.nksfx", "n"}, {"NKS Presets/Pads/B/z.nksf", "n"},
          {"NKS Presets/Pads/B/z.txt", "n"}, {"NKS Presets/Pads/B/other.nksf", "n"}, {"NKS Presets/Pads/B/odd.nksf", "n"}},
         {"'NKS Presets/FX/B/x.nksf' extension should be '.nksfx' but is '.nksf'",
          "'NKS Presets/Pads/B/y.nksfx' extension should be '.nksf' but is '.nksfx'",
          "'NKS Presets/Pads/B/z.txt' unknown or misplaced file",
          "'NKS Presets/Pads/B/other.nksf' wrong product name, found: 'Keys' expected: 'Pads'",
          "'NKS Presets/Pads/B/odd.nksf' unkown or misplaced file"},
         {"nks preset 'NKS Presets/Pads/B/z.nksf' (verified)"}},
        {"presets of the same name in two banks",
         {{"Presets/Pads/B1/Lead.z2i", kPreset}, {"Presets/Pads/B2/Lead.z2i", kPreset}},
         {"preset name 'Lead' is not unique, appears 2 times."},
         {"preset 'Presets/Pads/B1/Lead.z2i' (verified)", "preset 'Presets/Pads/B2/Lead.z2i' (verified)"}},
        {"a preview pairs with the NKS preset of its key",
         {{"NKS Presets/Pads/B/Lead.nksf", "n"}, {"NKS Previews/Pads/B/Lead.nksf.ogg", "o"}},
         {},
         {"nks preset 'NKS Presets/Pads/B/Lead.nksf' (verified)", "nks preview 'NKS Previews/Pads/B/Lead.nksf.ogg' found"}},
        {"a preview elsewhere does not pair",
         {{"NKS Presets/Pads/B/Lead.nksf", "n"}, {"NKS Previews/Pads/C/Lead.nksf.ogg", "o"},
          {"NKS Previews/Pads/Lead.nksf.ogg", "o"}, {"NKS Previews/Pads/B/Lead.ogg", "o"}, {"NKS Previews/Pads/B/a.wav", "o"}},
         {"NKS preset 'B/Lead' has no NKS preview", "NKS preview 'C/Lead' has no NKS preset counterpart",
          "'NKS Previews/Pads/Lead.nksf.ogg' requires a subfolder.",
          "'NKS Previews/Pads/B/Lead.ogg' ogg file requires extension '.nksf.ogg' or '.nksfx.ogg'",
          "'NKS Previews/Pads/B/a.wav' unknown file in directory"},
         {"nks preset 'NKS Presets/Pads/B/Lead.nksf' (verified)", "nks preview 'NKS Previews/Pads/C/Lead.nksf.ogg' found"}},
        {"tune files, documentation and stray files",
         {{"Tunefiles/a.TUN", "t"}, {"Tunefiles/b.tun", "t"}, {"Documentation/readme.md", "d"},
          {"Documentation/guide.pdf", "d"}, {"readme.txt", "r"}, {"config.json", "{}"}},
         {"'Tunefiles/a.TUN' unknown file in directory", "'Documentation/readme.md' unknown or misplaced file",
          "'readme.txt' file not recognized"},
         {"tunefile: 'Tunefiles/b.tun'", "documentation file: 'Documentation/guide.pdf'"}},
        {"names to trim", {{" Presets/Pads/B/x.z2i", kPreset}, {"Tunefiles/ a.tun", "t"}, {"Presets/Pads/B/x .z2i", kPreset}},
         {"file name ' Presets/Pads/B/x.z2i' is not trimmed. Should be 'Presets/Pads/B/x.z2i'",
          "' Presets/Pads/B/x.z2i' file not recognized",
          "tune file name ' a.tun' is not trimmed. Should be 'a.tun'",
          "file name 'x .z2i' is not trimmed. Should be 'x.z2i'"},
         {"tunefile: 'Tunefiles/ a.tun'", "preset 'Presets/Pads/B/x .z2i' (verified)"}},
        {"a folder name to trim", {{"Presets/Pads/B /", "", true}},
         {"directory name 'Presets/Pads/B ' is not trimmed. Should be 'Presets/Pads/B'"}, {}},
        {"wavetables in the title's folder",
         {{"Wavetables/x.wav", "w"}, {"Wavetables/Other/x.wav", "w"}, {"Wavetables/Title/x.wav", "w"},
          {"Wavetables/Title/x.mp3", "w"}},
         {"'Wavetables/x.wav' requires a subfolder.",
          "'Wavetables/Other/x.wav' requires subfolder of same name as soundset: 'Title'.",
          "'Wavetables/Title/x.mp3' unknown or misplaced file"},
         {"wavetable file: 'Wavetables/Title/x.wav'"}},
        {".DS_Store is left alone in a folder", {{".DS_Store", "x"}, {"Presets/.DS_Store", "x"}}, {}, {}},
        {".DS_Store counts in an archive", {{".DS_Store", "x"}}, {"'.DS_Store' file not recognized"}, {}, {"Pads", "FX"},
         false, true},
    };
    // The last two rows use the same file name: .DS_Store is skipped without a word for a folder,
    // but is a stray file once pathHasExtension marks an archive.
    return cases;
}

TEST(VerifyRules, EntryRulesAndCrossChecks)
{
    TestHome home;
    // Needed before the rules run, because isEffectProduct keeps its default here and relies on
    // the registered definitions. They make FX an effect, which is why its NKS presets must end in
    // .nksfx, and they leave out "Ghost".
    registerFixtureProducts();
    KT_FileArchive::VerifyServices services;
    services.scanPresetData = scanByName;
    const std::map<std::string, std::string> modules = {{"Echo", "ECHO"}};
    // An unknown folder has to yield nullopt, not an empty string; that is what leads to the
    // "could not determine module shortname" finding for 'Nowhere'. The map is captured by
    // reference and outlives the services' use of it.
    services.moduleShortName = [&modules](const std::string& folder) -> std::optional<std::string> {
        auto it = modules.find(folder);
        return it == modules.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    int n = 0;
    for (const RuleCase& c : ruleCases()) {
        SCOPED_TRACE(c.what);
        // The counter gives each case its own file, so no archive overwrites one written before.
        const stdfs::path zip = home.root() / ("case" + std::to_string(n++) + ".zip");
        makeZip(zip, c.entries);
        KT_FileArchive::ZIP::Reader reader;
        // An assertion, not an expectation: if a zip cannot be loaded the test stops here and
        // later rows are not run.
        ASSERT_TRUE(reader.load(zip.string()));
        KT_FileArchive::VerifyInputs inputs;
        inputs.subProducts = c.subProducts;
        inputs.factoryContent = c.factoryContent;
        inputs.pathHasExtension = c.pathHasExtension;
        // The wavetable row depends on this value, as wavetables are accepted only in a folder
        // named like the soundset.
        inputs.title = "Title";
        inputs.expectedProduct = "Pads";
        // Created anew for each row, since findings are collected in it and would otherwise carry
        // over.
        VerifyResult result;
        KT_FileArchive::applyVerifyRules(reader, inputs, services, result);
        // Comparing sets leaves the order of findings open, and a message reported twice counts as
        // one.
        EXPECT_EQ(asSet(result.problems), asSet(c.problems));
        EXPECT_EQ(asSet(result.manifest), asSet(c.manifest));
    }
}

TEST(VerifyRules, TheDefaultScannerReadsThePresetsAndTheDefinitionsDecideTheGroup)
{
    registerFixtureProducts();
    // Left entirely at its defaults, unlike in the table test, so the real scanner and lookups are
    // under test.
    const KT_FileArchive::VerifyServices services;
    struct Case {
        const char* name;
        std::string bytes;
        // Whether the file is scanned as an NKS preset. It decides which extension fits: the same
        // bytes in a .nksf file give 4 when it is false and 0 when it is true.
        bool nks;
        int kind;
        // The name the scanner is expected to report, empty where there is none to tell.
        const char* found;
    };
    // A minimal preset header whose first line carries the product and whose second line carries
    // the module.
    const std::string pads = "#KT=Pads\n#cm=main\n";
    // The scan below expects product "Pads" and module "main". A header with FX therefore gives 1
    // and the name FX, while the right product with module LFO gives 2 and LFO. An empty file is
    // unrecognised even with the right extension.
    const Case cases[] = {
        { "Presets/P/B/a.z2i", pads, false, 0, "" },
        { "Presets/P/B/renamed.txt.z2i", "just text", false, 2, "" }, // no header: not the main module's
        { "Presets/P/B/other.z2i", "#KT=FX\n#cm=main\n", false, 1, "FX" },
        { "Presets/P/B/module.z2i", "#KT=Pads\n#cm=LFO\n", false, 2, "LFO" },
        { "Presets/P/B/a.nksf", pads, false, 4, "" },
        { "NKS Presets/P/B/a.nksf", pads, true, 0, "" },
        { "Presets/P/B/empty.z2i", "", false, 4, "" },
    };
    for (const Case& c : cases) {
        // Size and data are passed separately, so the scanner has to respect the length; the empty
        // case passes zero.
        const KT_FileArchive::PresetScan scan
            = services.scanPresetData(c.name, c.bytes.data(), c.bytes.size(), "Pads", "main", c.nks, false);
        EXPECT_EQ(scan.kind, c.kind) << c.name;
        EXPECT_EQ(scan.name, c.found) << c.name;
    }
    // The answer has three states: false and true for registered products, nullopt for unknown
    // ones. "pads" is unknown because the lookup respects case.
    EXPECT_EQ(services.isEffectProduct("Pads"), std::optional<bool>(false));
    EXPECT_EQ(services.isEffectProduct("FX"), std::optional<bool>(true));
    EXPECT_EQ(services.isEffectProduct("pads"), std::nullopt);
    // The default knows no short name for "Echo", which is why the table test brings its own map.
    EXPECT_EQ(services.moduleShortName("Echo"), std::nullopt);
}

TEST(VerifyRules, ContentKeysDropTheFirstTwoComponentsAndTheExtensions)
{
    struct Case {
        const char* name;
        // Set for previews, whose names carry two extensions, so that both are removed.
        bool two;
        const char* key;
    };
    // Preset, NKS preset and preview all arrive at "Bank A/Warm", and that shared key is what lets
    // them be paired. 'Warm.nksf.ogg' loses .ogg and then .nksf. The dot in the folder "a.b" is
    // not taken for an extension, and a name of only two components leaves nothing, hence the
    // empty key.
    for (const Case& c : {Case {"Presets/Pads/Bank A/Warm.z2i", false, "Bank A/Warm"},
                          Case {"NKS Presets/Pads/Bank A/Warm.nksf", false, "Bank A/Warm"},
                          Case {"NKS Previews/Pads/Bank A/Warm.nksf.ogg", true, "Bank A/Warm"},
                          Case {"Presets/Pads/a.b/Warm", false, "a.b/Warm"},
                          Case {"Presets/Warm.z2i", false, ""}})
        EXPECT_EQ(KT_FileArchive::contentKey(c.name, c.two), c.key) << c.name;
    // A leading dot counts as the start of the extension here, unlike std::filesystem, which would
    // return an empty one for ".DS_Store".
    EXPECT_EQ(KT_FileArchive::fileExtension(".DS_Store"), ".DS_Store");
    EXPECT_EQ(KT_FileArchive::fileExtension(".."), "");
    EXPECT_EQ(KT_FileArchive::fileExtension("a.b.c"), ".c");
}

TEST(VerifyRules, CrossChecksPairPresetsByNameAndProductsByPreviews)
{
    // Product A covers the item by item checks, B and C have NKS presets without any previews, and
    // D has presets and previews without NKS presets. Presets pair by their last component, so
    // X/Lead can serve B/Lead. Previews need the full key, as X/Lead has in both tables.
    KT_FileArchive::ProductGroupTables tables;
    tables.presets["A"] = {"B/Lead", "B/Pad", "C/Lead"};
    tables.nksPresets["A"] = {"X/Lead", "B/Bass"};
    tables.nksPresets["B"] = {"B/x"};
    tables.nksPresets["C"] = {"B/y"};
    tables.nksPreviews["A"] = {"X/Lead", "B/Extra"};
    tables.presets["D"] = {"B/z"};
    tables.nksPreviews["D"] = {"B/z"};
    VerifyResult result;
    KT_FileArchive::checkNksCounterparts(result, tables, {"A", "B", "C", "D"});
    // B and C share a single message in the plural. Their NKS presets are not additionally listed
    // one by one as lacking a preview.
    const std::set<std::string> expected = {
        "products B, C have no NKS previews",
        "preset name 'Lead' is not unique, appears 2 times.",
        // One of the two Lead presets pairs with X/Lead; which one is not defined.
        "NKS preset 'B/Bass' has no preset counterpart",
        "preset 'B/Pad' has no NKS preset counterpart",
        "NKS preset 'B/Bass' has no NKS preview",
        "NKS preview 'B/Extra' has no NKS preset counterpart",
        "Archive contains y-zo presets and NKS previews for product D, but no NKS presets",
    };
    std::set<std::string> found = asSet(result.problems);
    // erase returns how many elements it removed, so the sum tells how many of the two possible
    // messages were present. Exactly one must be, and taking it out leaves a set that can be
    // compared in full.
    const size_t lonelyLead = found.erase("preset 'B/Lead' has no NKS preset counterpart") +
                              found.erase("preset 'C/Lead' has no NKS preset counterpart");
    EXPECT_EQ(lonelyLead, 1u);
    EXPECT_EQ(found, expected);

    // With C gone only B lacks previews, which switches the message to the singular. D loses its
    // previews and with them its finding.
    tables.nksPresets.erase("C");
    tables.nksPreviews.erase("D");
    VerifyResult one;
    // The product list is empty, so A's pairing and duplicate findings disappear, while the
    // message on missing previews still comes from the tables.
    KT_FileArchive::checkNksCounterparts(one, tables, {});
    EXPECT_EQ(one.problems, std::vector<std::string> {"product B has no NKS previews"});

    // Only names occurring more than once are returned, together with their count: a appears three
    // times, b twice, and the single c is dropped.
    EXPECT_EQ(KT_FileArchive::countNameOccurrences({{"b", "1"}, {"a", "2"}, {"b", "3"}, {"a", "4"}, {"a", "5"}, {"c", "6"}}),
              (std::vector<std::pair<std::string, int>> {{"a", 3}, {"b", 2}}));
}

} // namespace
