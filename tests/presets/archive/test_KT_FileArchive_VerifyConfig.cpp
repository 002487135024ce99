/*
 * Writes manifests into a folder, loads it with the folder reader and compares what verifyConfig
 * reports with exact texts. Most manifests come from one good text in which a single key is
 * replaced or removed, so a reported problem can be traced to that key. A table pairs each
 * manifest with the problems it must give. Texts that can't be used as a manifest at all are
 * tested separately, because they must end the checks with a single problem.
 */
#include "ArchiveFixture.h"
#include "KT_FileArchive_Verify.h"

using namespace archive_test;
using kt_test::TestHome;

namespace {

struct ConfigCase {
    const char* what;
    std::string manifest; // empty: no config.json at all
    // Compared as a whole, so order counts and an extra problem fails the case too.
    std::vector<std::string> problems;
    // Each of these must occur somewhere in the report; other lines are allowed.
    std::vector<std::string> someManifestLines;
};

// The two helpers below edit this as plain text. They need it without spaces around colons and
// commas, without nested objects or escaped quotes, and with "revision" as the last key.
const std::string kGood = R"({"type":"yzo-soundset","manufacturer":"y-zo","main_product":"Brindlesky",)"
                          R"("sub_product":["Pads","Keys"],"min_product_version":"10.20.30","title":"Pads",)"
                          R"("copyright":"2026","revision":3})";

std::string with(const std::string& key, const std::string& value)
{
    // The good manifest with one key's JSON value replaced (or added).
    std::string text = kGood;
    const std::string quoted = "\"" + key + "\":";
    const size_t at = text.find(quoted);
    // An unknown key is added at the end: the closing brace is cut off and put back behind the new
    // pair, so "author" follows "revision":3 after a comma.
    if (at == std::string::npos)
        return text.substr(0, text.size() - 1) + "," + quoted + value + "}";
    size_t end = at + quoted.size();
    int depth = 0;
    bool inString = false;
    // Finds the end of the old value. Commas inside quotes or brackets don't count, so for
    // "sub_product" the scan passes the one between "Pads" and "Keys" and stops at the one after
    // the closing bracket. For the last key it stops at the brace.
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '"')
            inString = !inString;
        else if (!inString && c == '[')
            ++depth;
        else if (!inString && c == ']')
            --depth;
        else if (!inString && depth == 0 && (c == ',' || c == '}'))
            break;
    }
    return text.substr(0, at + quoted.size()) + value + text.substr(end);
}

std::string without(const std::string& key)
{
    // Setting the value to 0 first gives every key the same short form, whatever its value was.
    std::string text = with(key, "0");
    const size_t at = text.find("\"" + key + "\":0");
    // The 4 covers two quotes, the colon and the 0, so "manufacturer" with its twelve letters
    // loses 16 characters.
    text.erase(at, key.size() + 4);
    // One comma has to go with the key to keep the JSON valid: the one after it, or for the last
    // key, "revision", the one before it.
    if (text[at] == ',')
        text.erase(at, 1);
    else if (text[at - 1] == ',')
        text.erase(at - 1, 1);
    return text;
}

// Belongs to values without foreign characters but with the wrong grouping, such as "1..2", and to
// the empty text. A comma or letter gives a different message.
std::string formatProblem(const std::string& value)
{
    return "config: key 'min_product_version' value '" + value + "' has not the correct format of 'x', 'x.x' or 'x.x.x'";
}

const std::vector<ConfigCase>& configCases()
{
    static const std::vector<ConfigCase> cases = {
        {"a good manifest", kGood, {},
         {"'config.json' found.", "config: key 'type' has value 'yzo-soundset'.",
          "config: key 'sub_product' has values: ['Pads', 'Keys'].", "config: key 'min_product_version' has value '10.20.30'.",
          "config: key 'author' not set.", "config: key 'copyright' has value '2026'.", "config: key 'revision' has value '3'."}},
        {"one sub-product as a text", with("sub_product", R"("Pads")"), {}, {"config: key 'sub_product' has value 'Pads'."}},
        {"doubled dot", with("min_product_version", R"("1..2")"), {formatProblem("1..2")}, {}},
        {"trailing dot", with("min_product_version", R"("1.2.")"), {formatProblem("1.2.")}, {}},
        {"leading dot", with("min_product_version", R"(".1")"), {formatProblem(".1")}, {}},
        {"four groups", with("min_product_version", R"("1.2.3.4")"), {formatProblem("1.2.3.4")}, {}},
        {"empty version", with("min_product_version", R"("")"), {formatProblem("")}, {}},
        {"comma", with("min_product_version", R"("1,2")"),
         {"config: key 'min_product_version' has invalid string value '1,2'."}, {}},
        {"letter", with("min_product_version", R"("1.x")"),
         {"config: key 'min_product_version' has invalid string value '1.x'."}, {}},
        {"version as a number", with("min_product_version", "1"),
         {"config: key 'min_product_version' is not of type string."}, {}},
        {"title to trim", with("title", R"(" Pads")"),
         {"config: key 'title' has value ' Pads' which should be trimmed to 'Pads'."}, {}},
        {"author not a text", with("author", "[]"), {"config: key 'author' is not of type string."}, {}},
        {"fractional revision", with("revision", "2.5"), {"config: key 'revision' is not of type integer."}, {}},
        {"sub-product of another type", with("sub_product", "5"), {"config: wrong type of key 'sub_product'."}, {}},
        {"missing required keys", without("manufacturer"), {"config: missing key 'manufacturer'."}, {}},
        {"missing revision", without("revision"), {"config: missing key 'revision'."}, {}},
        {"no manifest", "", {"config: file 'config.json' not found"}, {}},
    };
    return cases;
}

TEST(VerifyConfig, ChecksEveryKeyInOrder)
{
    TestHome home;
    for (const ConfigCase& c : configCases()) {
        SCOPED_TRACE(c.what);
        // Reused for each case and emptied first, so the case without a manifest doesn't find the
        // file of the one before.
        const stdfs::path set = home.root() / "set";
        stdfs::remove_all(set);
        stdfs::create_directories(set);
        if (!c.manifest.empty())
            TestHome::writeFile(set / "config.json", c.manifest);
        KT_FileArchive::DIR::Reader reader;
        ASSERT_TRUE(reader.load(set.string()));
        // A new result per case keeps problems of earlier cases out of the comparison.
        KT_FileArchive::VerifyResult result;
        KT_FileArchive::verifyConfig(reader, result);
        EXPECT_EQ(result.problems, c.problems);
        for (const std::string& line : c.someManifestLines)
            EXPECT_NE(std::find(result.manifest.begin(), result.manifest.end(), line), result.manifest.end()) << line;
    }
}

TEST(VerifyConfig, AMalformedManifestEndsTheChecksWithOneProblem)
{
    TestHome home;
    // Two of these are valid JSON and still count as malformed: a number among the sub-products,
    // and an array where an object is needed. The empty text is an existing but empty file, unlike
    // the missing one in the table above.
    const std::vector<std::string> damaged = {with("sub_product", R"(["Pads", 1])"), "{\"type\":", "[1, 2]", "",
                                              "{\"type\":\"yzo-soundset\"} // comment"};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        const stdfs::path set = home.root() / "set";
        stdfs::remove_all(set);
        TestHome::writeFile(set / "config.json", text);
        KT_FileArchive::DIR::Reader reader;
        ASSERT_TRUE(reader.load(set.string()));
        KT_FileArchive::VerifyResult result;
        KT_FileArchive::verifyConfig(reader, result);
        // Has to stop the test, since the next line reads the first problem.
        ASSERT_EQ(result.problems.size(), 1u);
        // With position 0, rfind only tests whether the text starts this way. The rest of the
        // message is left open because it may differ between inputs.
        EXPECT_EQ(result.problems[0].rfind("config: file malformed: '", 0), 0u) << result.problems[0];
    }
}

} // namespace
