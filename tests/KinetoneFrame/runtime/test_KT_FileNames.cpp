/*
 * Tries the rules for naming files: finding a free name by counting, joining folder, name and
 * extension, replacing forbidden characters, and telling blank text. One search takes the
 * numbering rule from its caller and reports failure as an empty optional with a log line. The
 * other reads the number at the end of the name, keeps within a byte limit and reports failure as
 * an empty path. Taken names are real files in a temporary folder, so they must be made before the
 * call.
 */
#include "KT_FileNames.h"
#include "KT_Text.h"
#include "LogCapture.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = boost::filesystem;

namespace {

// A fresh folder inside a temporary home (which also keeps the log on standard error).
class FileNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = fs::path(mHome.path()) / "names";
        fs::create_directories(mFolder);
    }
    // The stream is a temporary, so the file is closed and on disk when the function returns.
    void touch(const std::string& name) { std::ofstream((mFolder / name).string()) << "x"; }
    std::string folder() const { return mFolder.string(); }
    std::string nameOf(const fs::path& path) const { return path.filename().string(); }

    TempHome mHome;
    fs::path mFolder;
};

std::string numbered(int n)
{
    return "File " + std::to_string(n);
}

} // namespace

TEST_F(FileNamesTest, UniquePathTakesFirstNameWhileFree)
{
    auto path = KT_STD::uniquePath(folder(), "File", numbered, 2);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, fs::path(folder()) / "File");
}

// The plain name is tried first, then the rule from the start number on: 2 and 3 are taken, so 4
// is the answer.
TEST_F(FileNamesTest, UniquePathCountsPastTakenNames)
{
    touch("File");
    touch("File 2");
    touch("File 3");
    auto path = KT_STD::uniquePath(folder(), "File", numbered, 2);
    ASSERT_TRUE(path);
    EXPECT_EQ(nameOf(*path), "File 4");
}

// 9999 is the last number allowed and is still tried. The next test takes it too, and the search
// then fails.
TEST_F(FileNamesTest, UniquePathTriesNumber9999)
{
    touch("File");
    auto path = KT_STD::uniquePath(folder(), "File", numbered, 9999);
    ASSERT_TRUE(path);
    EXPECT_EQ(nameOf(*path), "File 9999");
}

TEST_F(FileNamesTest, UniquePathFailsWhenRangeIsUsedUp)
{
    touch("File");
    touch("File 9999");
    LogCapture capture;
    auto path = KT_STD::uniquePath(folder(), "File", numbered, 9999);
    const std::string log = capture.take();
    EXPECT_FALSE(path);
    EXPECT_NE(log.find("ERROR[KT_STD::uniquePath(" + folder() + ",File)]: too many files '"), std::string::npos)
        << log;
}

// A start above 9999 is refused before the plain name is looked at, which is why even "Free" gives
// nothing.
TEST_F(FileNamesTest, UniquePathWithStartBeyondRangeFailsEvenForFreeOrTakenName)
{
    for (int start : { 10000, 10001, 20000 }) {
        LogCapture capture;
        EXPECT_FALSE(KT_STD::uniquePath(folder(), "Free", numbered, start)) << start;
        EXPECT_NE(capture.take().find("too many files"), std::string::npos);
    }
    touch("Taken");
    LogCapture capture;
    EXPECT_FALSE(KT_STD::uniquePath(folder(), "Taken", numbered, 10001));
}

TEST_F(FileNamesTest, UniquePathReportsNameRuleErrorsAsFailure)
{
    touch("File");
    LogCapture capture;
    // The plain name is taken, so the rule is called and throws. The exception does not reach the
    // caller: it becomes a log line and an empty result.
    auto path = KT_STD::uniquePath(folder(), "File", [](int) -> std::string { throw std::runtime_error("rule broke"); }, 2);
    const std::string log = capture.take();
    EXPECT_FALSE(path);
    EXPECT_NE(log.find("rule broke"), std::string::npos) << log;
}

TEST_F(FileNamesTest, UniquePathReportsFileSystemErrorsAsFailure)
{
    // A name longer than the file system allows makes the status query fail.
    LogCapture capture;
    auto path = KT_STD::uniquePath(folder(), std::string(300, 'n'), numbered, 2);
    const std::string log = capture.take();
    EXPECT_FALSE(path);
    EXPECT_NE(log.find("ERROR[KT_STD::uniquePath("), std::string::npos) << log;
}

TEST_F(FileNamesTest, NextFreeNameCases)
{
    touch("Preset 05");
    touch("Preset 06");
    touch("Take 007");
    touch("Mix-2b 5");
    touch("Preset");
    touch("Preset 2");
    touch("Song 9.z2i");
    struct Case {
        const char* name;
        const char* extension;
        const char* expected;
    };
    // Only digits at the very end count as the number, and their width is kept: "Preset 05" goes
    // past 05 and 06 to 07. A numbered name that is free is returned unchanged, as "Take 099" is.
    // A name without a number always gets one, even when free itself: "My Preset" becomes "My
    // Preset 2". In "A 1x" the digit is not at the end, so a new number is added.
    const Case cases[] = {
        { "Preset 05", "", "Preset 07" },
        { "Take 007", "", "Take 008" },
        { "Mix-2b 5", "", "Mix-2b 6" },
        { "Preset 3", "", "Preset 3" },
        { "Preset", "", "Preset 3" },
        { "My Preset", "", "My Preset 2" },
        { "Preset ", "", "Preset 3" },
        { "Song 9", ".z2i", "Song 10.z2i" },
        { "Take 099", "", "Take 099" },
        { "Naïve 1", "", "Naïve 1" },
        { "A 1x", "", "A 1x 2" },
    };
    for (const Case& c : cases) {
        // SIZE_MAX means no length limit in practice, so no prefix is cut here.
        const fs::path path = KT_STD::nextFreeName(folder(), c.name, SIZE_MAX, c.extension, ' ', 2);
        EXPECT_EQ(path, fs::path(folder()) / c.expected) << c.name;
    }
}

TEST_F(FileNamesTest, NextFreeNameKeepsPaddingWhenCounterGrowsPastIt)
{
    touch("Take 9");
    touch("Take 09");
    touch("Take 10");
    // Counting starts at the name's own 9, padded to two digits. "Take 09" and "Take 10" are
    // taken, which leads to 11; the unpadded "Take 9" plays no part.
    EXPECT_EQ(nameOf(KT_STD::nextFreeName(folder(), "Take 09", SIZE_MAX, "", ' ', 2)), "Take 11");
}

TEST_F(FileNamesTest, NextFreeNameWithUnconvertibleCounterKeepsDigitsApart)
{
    touch("Preset 99999999999");
    LogCapture capture;
    // The number is too large for a 32-bit integer. It is then kept as part of the name, and the
    // separator and a fresh counter follow it, so the digits do not run together.
    const fs::path path = KT_STD::nextFreeName(folder(), "Preset 99999999999", SIZE_MAX, "", ' ', 2);
    const std::string log = capture.take();
    EXPECT_EQ(nameOf(path), "Preset 99999999999 2");
    EXPECT_NE(log.find("Can't convert countStr for string 'Preset ':"), std::string::npos) << log;
}

TEST_F(FileNamesTest, NextFreeNameCutsPrefixToFitLength)
{
    // Of the 12 bytes, 10 remain for the prefix: "Very long " and then the 2. The separator is
    // part of what is cut, so it can vanish: with the 4 bytes of ".z2i" only 6 remain, "Very l",
    // and the 2 follows directly.
    const fs::path path = KT_STD::nextFreeName(folder(), "Very long name", 12, "", ' ', 2);
    EXPECT_EQ(nameOf(path), "Very long 2");

    touch("Very long 2");
    EXPECT_EQ(nameOf(KT_STD::nextFreeName(folder(), "Very long name", 12, "", ' ', 2)), "Very long 3");

    const fs::path withExtension = KT_STD::nextFreeName(folder(), "Very long name", 12, ".z2i", ' ', 2);
    EXPECT_EQ(nameOf(withExtension), "Very l2.z2i");
}

TEST_F(FileNamesTest, NextFreeNameCutsWholeCharactersOnly)
{
    // "Äpfel Äpfel " is 14 bytes; a limit of 10 keeps 8 bytes of prefix, which
    // would end inside the second "Ä".
    const fs::path path = KT_STD::nextFreeName(folder(), "Äpfel Äpfel", 10, "", ' ', 2);
    EXPECT_EQ(nameOf(path), "Äpfel 2");
}

TEST_F(FileNamesTest, NextFreeNameRefusesWhenCounterAndExtensionFillTheLimit)
{
    LogCapture capture;
    // The extension takes 4 bytes and the counter 10 takes 2, which uses up the limit of 6 and
    // leaves nothing for the name. An empty path is returned instead of a name made of the number
    // alone.
    const fs::path path = KT_STD::nextFreeName(folder(), "Name", 6, ".z2i", ' ', 10);
    const std::string log = capture.take();
    EXPECT_TRUE(path.empty());
    EXPECT_NE(log.find("nextFreeName"), std::string::npos) << log;

    LogCapture quiet;
    EXPECT_TRUE(KT_STD::nextFreeName(folder(), "Name", 0, "", ' ', 2).empty());
}

TEST(KT_FileNames, MakeFilePathAddsOneDot)
{
    EXPECT_EQ(KT_STD::makeFilePath("/a/b", "Preset", "z2i"), fs::path("/a/b/Preset.z2i"));
    EXPECT_EQ(KT_STD::makeFilePath("/a/b", "Preset", ".z2i"), fs::path("/a/b/Preset.z2i"));
    EXPECT_EQ(KT_STD::makeFilePath("/a/b/", "My.Preset", "z2i"), fs::path("/a/b/My.Preset.z2i"));
}

TEST(KT_FileNames, ValidFileNames)
{
    // Each of these is replaced by one space, so the name keeps its length and neighbouring parts
    // stay apart.
    const std::string forbidden = "\"%*/:<=>?\\|";
    for (char c : forbidden) {
        const std::string name = std::string("a") + c + "b";
        EXPECT_FALSE(KT_STD::isValidFileName(name)) << name;
        EXPECT_EQ(KT_STD::makeValidFileName(name), "a b") << name;
    }
    // An empty name and one with a tab pass, so a caller that cannot use them has to test for them
    // itself.
    for (const char* name : { "a-b", "", "Preset (1) [x] #2 ä", "a\tb" })
        EXPECT_TRUE(KT_STD::isValidFileName(name)) << name;
    EXPECT_EQ(KT_STD::makeValidFileName("a/b:c"), "a b c");
    EXPECT_EQ(KT_STD::makeValidFileName("ä.z2i"), "ä.z2i");
}

// Only spaces count as blank, besides the empty string. A tab or a line break makes the text not
// blank.
TEST(KT_Text, IsBlank)
{
    EXPECT_TRUE(KT_STD::isBlank(""));
    EXPECT_TRUE(KT_STD::isBlank("   "));
    EXPECT_FALSE(KT_STD::isBlank(" \t"));
    EXPECT_FALSE(KT_STD::isBlank("\n"));
    EXPECT_FALSE(KT_STD::isBlank(" a "));
}
