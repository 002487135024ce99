/*
 * Exercises soundset verification from the outside: test folders and zips go in, and the report
 * text, collected findings, opened reports, packed file and progress come out. The fixture builds
 * a context whose openReport service only records paths, so no viewer starts. Some tests go
 * through run(), which starts the worker and ticks until the context is finalized; others call
 * verifyJob directly and read the context afterwards. The context carries the results and state
 * between the job and the assertions, so it has to be inspected after the job has ended.
 */
#include "ArchiveFixture.h"
#include "JobFixture.h"
#include "VerifyFixture.h"

#include <fstream>
#include <random>

using namespace archive_test;
using kt_test::TestHome;
using KT_FileArchive::VerifyThreadContext;

namespace {

// Builds the config.json text. The version goes in verbatim, so a malformed one such as "1..2"
// reaches the verifier unchanged. With withSubProduct false the key disappears entirely instead of
// becoming an empty list.
std::string manifest(const std::string& version = "1.2", bool withSubProduct = true)
{
    return std::string(R"({"type":"yzo-soundset","manufacturer":"y-zo","main_product":"Brindlesky",)") +
           (withSubProduct ? R"("sub_product":["Pads"],)" : "") + R"("min_product_version":")" + version +
           R"(","title":"Pads","author":"Jane","revision":1})";
}

class VerifyJob : public testing::Test {
protected:
    TestHome home;
    // Initialised from home, so it must stay declared after it.
    stdfs::path sounds = home.root() / "Sounds";
    std::shared_ptr<RecordingProgress> progress = std::make_shared<RecordingProgress>();
    // Filled by the openReport lambda in context(), in call order. The lambda holds a pointer to
    // this fixture, so a context must not be used after its test has ended.
    std::vector<std::string> opened;

    void SetUp() override
    {
        registerFixtureProducts();
        stdfs::create_directories(sounds);
    }

    // A non-zero verifyOnly asks for checks without packing; it also has the reports of passing
    // paths opened, which otherwise happens for failing ones only.
    std::shared_ptr<VerifyThreadContext> context(int verifyOnly)
    {
        auto ctx = std::make_shared<VerifyThreadContext>();
        ctx->overwriteMode = KT_FileArchive::Ask;
        ctx->verifyOnly = verifyOnly;
        ctx->productInfo.subProduct = "Pads";
        // Returns true so that the caller sees the report as opened.
        ctx->services.openReport = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
        return ctx;
    }

    // Runs the job on its worker the way the drop target does, until the context has been finalized.
    std::shared_ptr<VerifyThreadContext> run(const std::vector<stdfs::path>& paths, int verifyOnly = 0,
                                             KT_FileArchive::Verbose verbose = KT_FileArchive::Quiet)
    {
        auto ctx = context(verifyOnly);
        // The job takes boost paths while the tests work with stdfs, so the list is converted
        // element by element.
        std::vector<boost::filesystem::path> list(paths.begin(), paths.end());
        // The thread is stored in the context itself, so the ticking below has both the worker and
        // its results at hand.
        ctx->thread = std::make_unique<std::thread>(
            KT_FileArchive::startVerifyThread(KT_FileArchive::SoundSet, list, verbose, progress, ctx));
        // Nothing may be read from the results before this returns, since until then the worker
        // may still be writing them. The two checks after it hold for every run: one finished call
        // in total, and one result per path, including paths that could not be read.
        EXPECT_TRUE(tickUntilDone(*ctx));
        EXPECT_EQ(progress->finished(), 1);
        EXPECT_EQ(ctx->results.size(), paths.size());
        return ctx;
    }

    stdfs::path makeFolder(const std::string& name, const std::string& config, const std::string& preset)
    {
        const stdfs::path folder = sounds / name;
        TestHome::writeFile(folder / "config.json", config);
        TestHome::writeFile(folder / preset, presetText());
        return folder;
    }

    static std::string report(const stdfs::path& path)
    {
        // The suffix is appended to the complete path, so the log lies beside the folder or
        // archive: "Sounds/Pads" gives "Sounds/Pads.yzo-soundset-log.txt", and a zip keeps its own
        // extension in front of the suffix.
        return TestHome::readFile(path.string() + ".yzo-soundset-log.txt");
    }
};

TEST_F(VerifyJob, APassingFolderGetsItsReportAndIsPacked)
{
    const stdfs::path pads = makeFolder("Pads", manifest(), "Presets/Pads/Bank/Warm.z2i");
    // The trailing slash is deliberate input. It survives in the report heading and the progress
    // message, yet the log and the package must still be named after "Pads" and lie next to the
    // folder, not inside it.
    auto ctx = run({pads.string() + "/"});
    const std::string text = report(pads);
    const std::string head = "verify for path " + pads.string() + "/ passed.\n\nmanifest:\n\n'config.json' found.\n";
    // Only the beginning of the report is pinned; the remaining manifest lines may change without
    // breaking this test.
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("preset 'Presets/Pads/Bank/Warm.z2i' (verified)\n"), std::string::npos);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(stdfs::exists(sounds / "Pads.yzo-soundset"));
    const std::vector<std::string> messages = progress->messages();
    // The first four messages are fixed in order and the last one is checked separately, so
    // messages in between are free to vary.
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 4),
              (std::vector<std::string> {"verifying '" + pads.string() + "/'", "preparing verify", "verifying config file",
                                         "verifying files"}));
    EXPECT_EQ(messages.back(), "soundset 'Pads' packed");
    EXPECT_EQ(ctx->state.load(), KT_FileArchive::ThreadContext::Finished);
}

TEST_F(VerifyJob, AFailingFolderGetsAnExactReportIsOpenedAndNothingIsPacked)
{
    // Two independent mistakes: the doubled dot in the version, and a preset lying directly in the
    // product folder without a bank folder. The findings are compared as a vector, so the config
    // problem has to come before the file problem.
    const stdfs::path pads = makeFolder("Pads", manifest("1..2"), "Presets/Pads/Warm.z2i");
    auto ctx = run({pads});
    const KT_FileArchive::VerifyResult& result = ctx->results.at(0);
    const std::vector<std::string> problems = {
        "config: key 'min_product_version' value '1..2' has not the correct format of 'x', 'x.x' or 'x.x.x'",
        "'Presets/Pads/Warm.z2i' requires a subfolder."};
    EXPECT_EQ(result.problems, problems);
    std::string expected = "verify for path " + pads.string() + " reported 2 problem(s):\n\n" + problems[0] + "\n" +
                           problems[1] + "\n\n\nmanifest:\n\n";
    // The manifest lines are taken from the result itself. This pins the layout of the report,
    // including the blank lines, but not which manifest lines the verifier produces.
    for (const std::string& line : result.manifest)
        expected += line + "\n";
    EXPECT_EQ(report(pads), expected);
    EXPECT_EQ(opened, std::vector<std::string> {pads.string() + ".yzo-soundset-log.txt"});
    EXPECT_FALSE(stdfs::exists(sounds / "Pads.yzo-soundset"));
}

// A path that passes is still not packed when another path of the same run fails, while its report
// is written as usual.
TEST_F(VerifyJob, OfTwoPathsOnlyTheFailingReportOpensAndNothingIsPacked)
{
    const stdfs::path good = makeFolder("Good", manifest(), "Presets/Pads/Bank/Warm.z2i");
    const stdfs::path bad = makeFolder("Bad", manifest(), "Presets/Warm.z2i");
    run({good, bad});
    // rfind with position 0 can match at the very start only, so this is a prefix test that leaves
    // the rest of the report open.
    EXPECT_EQ(report(good).rfind("verify for path " + good.string() + " passed.", 0), 0u);
    EXPECT_EQ(report(bad).rfind("verify for path " + bad.string() + " reported 1 problem(s):", 0), 0u);
    EXPECT_EQ(opened, std::vector<std::string> {bad.string() + ".yzo-soundset-log.txt"});
    EXPECT_FALSE(stdfs::exists(sounds / "Good.yzo-soundset"));
    EXPECT_FALSE(stdfs::exists(sounds / "Bad.yzo-soundset"));
}

TEST_F(VerifyJob, PathsThatCannotBeReadGetASingleProblem)
{
    // Neither path is ever created. The one without an extension is reported as having no archive
    // format, the one ending in .zip as failing to load. Their logs can still be written because
    // the parent folder exists.
    const stdfs::path none = sounds / "Nothing";
    const stdfs::path zip = sounds / "Pads.zip";
    auto ctx = run({none, zip});
    EXPECT_EQ(ctx->results[0].problems,
              std::vector<std::string> {"'" + none.string() + "' has not archive format or doesn't exists."});
    EXPECT_EQ(ctx->results[1].problems, std::vector<std::string> {"'" + zip.string() + "' failed to load."});
    EXPECT_EQ(report(none).rfind("verify for path " + none.string() + " reported 1 problem(s):", 0), 0u);
    EXPECT_EQ(report(zip).rfind("verify for path " + zip.string() + " reported 1 problem(s):", 0), 0u);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(VerifyJob, WithoutSubProductsEveryPresetFailsItsProductFolder)
{
    // One missing key yields three findings: two about the key itself, and one for the preset,
    // because with an empty product list the folder "Pads" matches nothing.
    const stdfs::path pads = makeFolder("Pads", manifest("1.2", false), "Presets/Pads/Bank/Warm.z2i");
    auto ctx = run({pads});
    EXPECT_EQ(asSet(ctx->results[0].problems),
              (std::set<std::string> {"config: missing key 'sub_product'.", "soundset has no key 'sub_product'.",
                                      "in path 'Presets/Pads/Bank/Warm.z2i' product 'Pads' not supported."}));
}

TEST_F(VerifyJob, VerifyOnlyOpensEveryReportWritesLinesLiterallyAndPacksNothing)
{
    // The percent signs and braces would be altered or misread if a report line were used as a
    // format string, so the name must come back character for character.
    const stdfs::path pads = makeFolder("Pads", manifest(), "Presets/Pads/B/100% {x} %s.z2i");
    // Has to exist before the job starts, because the Full verbosity is expected to send the
    // report to the log as well.
    LogCapture log;
    auto ctx = run({pads}, 1, KT_FileArchive::Full);
    const std::string stderrText = log.take();
    EXPECT_TRUE(ctx->results[0].problems.empty());
    EXPECT_NE(report(pads).find("preset 'Presets/Pads/B/100% {x} %s.z2i' (verified)\n"), std::string::npos);
    EXPECT_NE(stderrText.find("verify for path " + pads.string() + " passed."), std::string::npos);
    EXPECT_EQ(opened, std::vector<std::string> {pads.string() + ".yzo-soundset-log.txt"});
    EXPECT_FALSE(stdfs::exists(sounds / "Pads.yzo-soundset"));
}

TEST_F(VerifyJob, AnExceptionEndsOnlyThatPathsChecks)
{
    // The preset precedes readme.txt, so the exception from the scanner strikes before the stray
    // file is reached. B.zip has no preset and therefore never calls the scanner.
    makeZip(sounds / "A.zip", {{"config.json", manifest()}, {"Presets/Pads/B/x.z2i", presetText()}, {"readme.txt", "r"}});
    makeZip(sounds / "B.zip", {{"config.json", manifest()}, {"readme.txt", "r"}});
    auto ctx = context(1);
    int scans = 0;
    ctx->services.scanPresetData = [&scans](const std::string&, const char*, size_t, const std::string&,
                                            const std::string&, bool, bool) -> KT_FileArchive::PresetScan {
        ++scans;
        throw std::runtime_error("boom");
    };
    // Called directly, without startVerifyThread, so the return value can be checked too: it is
    // false here although the state still becomes Finished.
    EXPECT_FALSE(KT_FileArchive::verifyJob({(sounds / "A.zip").string(), (sounds / "B.zip").string()},
                                           KT_FileArchive::Quiet, progress, ctx));
    EXPECT_EQ(ctx->state.load(), KT_FileArchive::ThreadContext::Finished);
    ASSERT_EQ(ctx->results.size(), 2u);
    // The exception is the only problem, so the stray readme.txt in A.zip was not examined.
    // Findings made earlier are kept, as the config.json line below shows.
    EXPECT_EQ(ctx->results[0].problems, std::vector<std::string> {"INTERNAL ERROR: verify exception boom"});
    EXPECT_NE(std::find(ctx->results[0].manifest.begin(), ctx->results[0].manifest.end(), "'config.json' found."),
              ctx->results[0].manifest.end());
    EXPECT_EQ(ctx->results[1].problems, std::vector<std::string> {"'readme.txt' file not recognized"});
    EXPECT_EQ(scans, 1);
}

TEST_F(VerifyJob, ProgressRunsFromZeroToAHundredAndASingleEntryIsAHundred)
{
    makeZip(sounds / "One.zip", {{"config.json", manifest()}});
    makeZip(sounds / "Three.zip", {{"config.json", manifest()}, {"Presets/", "", true}, {"Presets/Pads/", "", true}});
    auto ctx = context(1);
    KT_FileArchive::verifyJob({(sounds / "One.zip").string(), (sounds / "Three.zip").string()}, KT_FileArchive::Quiet,
                              progress, ctx);
    // The first value belongs to One.zip. The other three fit index / (count - 1) * 100 for three
    // entries: 0/2, 1/2 and 2/2. A single entry would divide zero by zero that way, hence its
    // plain 100. Directory entries count like files.
    EXPECT_EQ(progress->values(), (std::vector<float> {100.0f, 0.0f, 50.0f, 100.0f}));
    EXPECT_EQ(progress->steps(), (std::vector<std::string> {"total 2", "current 1", "current 2"}));
}

// Damaged folders and archives: every path ends with findings, none ends the job.
TEST_F(VerifyJob, DamagedSoundSetsEndWithFindingsNeverWithACrash)
{
    // The order of insertion matters, as the checks at the end address results by index: 0 is
    // NoManifest, 1 to 4 the broken configs, 5 Lying.zip, 6 Cut.zip, and 7 to 156 the flipped
    // copies.
    std::vector<stdfs::path> paths;
    TestHome::writeFile(sounds / "NoManifest" / "Presets" / "Pads" / "B" / "x.z2i", presetText());
    paths.push_back(sounds / "NoManifest");
    // In turn: values of the wrong type, an array where an object is needed, JSON that breaks off,
    // and bytes that are not valid UTF-8.
    for (const std::string& config : {std::string(R"({"sub_product":5,"title":7})"), std::string("[]"),
                                      std::string("{\"title\":"), std::string("\xff\xfe{}")}) {
        const stdfs::path folder = sounds / ("Config" + std::to_string(paths.size()));
        TestHome::writeFile(folder / "config.json", config);
        paths.push_back(folder);
    }
    // The extra values on the last two entries make them unreadable while the archive itself still
    // opens. The stream is a temporary, so the file is complete and closed at the end of the
    // statement.
    std::ofstream(sounds / "Lying.zip", std::ios::binary)
        << rawZip({{"config.json", manifest()}, {"Presets/Pads/B/x.z2i", presetText(), std::nullopt, 0x1234u},
                   {"NKS Presets/Pads/B/x.nksf", "nks", 100000u}});
    paths.push_back(sounds / "Lying.zip");
    // Serves only as raw material for the cut and flipped copies and is not verified itself.
    makeZip(sounds / "Good.zip", {{"config.json", manifest()},
                                  {"Presets/", "", true},
                                  {"Presets/Pads/", "", true},
                                  {"Presets/Pads/B/", "", true},
                                  {"Presets/Pads/B/x.z2i", presetText()},
                                  {"NKS Previews/Pads/B/x.nksf.ogg", "ogg"}});
    std::string good;
    {
        std::ifstream in(sounds / "Good.zip", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A zip keeps its central directory at the end, so the first half alone has lost its index.
    std::ofstream(sounds / "Cut.zip", std::ios::binary) << good.substr(0, good.size() / 2);
    paths.push_back(sounds / "Cut.zip");
    // The fixed seed makes the generator deliver the same sequence in each run, so a failure can
    // be repeated.
    std::mt19937 random(59);
    for (int k = 0; k < 150; ++k) {
        std::string bytes = good;
        // One, two or three bytes are replaced, depending on k. A replacement may hit the same
        // spot twice or equal the old byte, so some copies can remain intact.
        for (int flips = 1 + k % 3; flips > 0; --flips)
            bytes[random() % bytes.size()] = char(random());
        const stdfs::path file = sounds / ("Flipped" + std::to_string(k) + ".zip");
        std::ofstream(file, std::ios::binary) << bytes;
        paths.push_back(file);
    }
    auto ctx = context(1);
    std::vector<boost::filesystem::path> list(paths.begin(), paths.end());
    KT_FileArchive::verifyJob(list, KT_FileArchive::Quiet, progress, ctx);
    EXPECT_EQ(ctx->state.load(), KT_FileArchive::ThreadContext::Finished);
    ASSERT_EQ(ctx->results.size(), paths.size());
    for (size_t k = 0; k < paths.size(); ++k) {
        const KT_FileArchive::VerifyResult& result = ctx->results[k];
        // A flipped copy may still pass, so it only has to leave some trace, be it a problem or a
        // manifest line. The seven paths damaged on purpose must report a problem.
        EXPECT_FALSE(result.problems.empty() && result.manifest.empty()) << paths[k];
        if (k < 7) {
            EXPECT_FALSE(result.problems.empty()) << paths[k];
        }
    }
    // Index 5 is Lying.zip. The texts are matched exactly: the first ends with a full stop, the
    // second does not.
    EXPECT_NE(asSet(ctx->results[5].problems).count("'Presets/Pads/B/x.z2i' could not be loaded."), 0u);
    EXPECT_NE(asSet(ctx->results[5].problems).count("'NKS Presets/Pads/B/x.nksf' could not be loaded"), 0u);
    // Without the ticking done in run(), finalizing is left to the test. The opened reports are
    // counted only after it.
    ctx->finalize();
    EXPECT_EQ(opened.size(), paths.size());
}

} // namespace
