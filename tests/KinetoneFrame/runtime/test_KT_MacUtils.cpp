/*
 * Checks the desktop helpers against a private home folder and a replaced xdg-open, so no real
 * file manager starts. KT_MacUtils calls launch the opener found on PATH, FakeOpener's script
 * writes down the URL, and take() waits for it and compares nothing itself. The other cases cover
 * locks, links, the trash, the language setting, and URL and string conversion.
 */
#include "KT_Cocoa.h"
#include "KT_MacUtils.h"

#include "LogCapture.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using kt_test::TestHome;

namespace {

// A stand-in opener on PATH that records the URL it was given.
class FakeOpener {
public:
    explicit FakeOpener(TestHome& t) : mOut(t.root() / "opened.txt")
    {
        const fs::path bin = t.root() / "bin";
        // The URL is written to a second name and then moved into place, so take() never sees a
        // half-written file.
        TestHome::writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + mOut.string() + ".tmp\"\nmv \"" +
                                                  mOut.string() + ".tmp\" \"" + mOut.string() + "\"\n");
        chmod((bin / "xdg-open").c_str(), 0755);
        // The script's folder comes first so that it wins over an installed xdg-open; the system
        // folders stay because the script needs mv.
        t.set("PATH", bin.string() + ":/usr/bin:/bin");
    }
    std::string take()
    {
        // The opener runs as a process of its own, so its file may appear late: 6000 waits of 10
        // ms allow about a minute. Removing the file afterwards makes the next call wait for the
        // next URL.
        for (int i = 0; i < 6000 && !fs::exists(mOut); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string text = TestHome::readFile(mOut);
        fs::remove(mOut);
        return text;
    }

private:
    fs::path mOut;
};

std::string folderURL(const fs::path& p)
{
    return KT_Cocoa::pathToURL(p.string(), true).absoluteString();
}

} // namespace

TEST(KT_MacUtils, UnfairLockGuardReleasesOnException)
{
    KT_MacUtils::UnfairLock lock;
    try {
        auto guard = lock.lock_guarded();
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    auto again = lock.lock_guarded(); // would hang if the first guard had not released it
    SUCCEED();
}

TEST(KT_MacUtils, ResolveSystemLink)
{
    TestHome t;
    // Both flags start opposite to the expected result, so the checks fail if the function leaves
    // them alone.
    bool isLink = true, isFolder = false;
    const boost::filesystem::path folder(t.home.string()), file((t.home / "f").string());
    EXPECT_EQ(resolveSystemLink(folder, isLink, isFolder).value(), folder);
    EXPECT_FALSE(isLink);
    EXPECT_TRUE(isFolder);
    TestHome::writeFile(t.home / "f", "x");
    EXPECT_EQ(resolveSystemLink(file, isLink, isFolder).value(), file);
    EXPECT_FALSE(isLink);
    EXPECT_FALSE(isFolder);
    LogCapture log;
    EXPECT_FALSE(resolveSystemLink(folder / "missing", isLink, isFolder));
    EXPECT_NE(log.take().find("Error: Could not resolveSystemLink, file '" + (folder / "missing").string() + "' does not exist."),
              std::string::npos);
}

TEST(KT_MacUtils, FinderOperationsOpenTheRightFolder)
{
    TestHome t;
    FakeOpener opener(t);
    const fs::path folder = t.home / "Presets", file = folder / "a.z2i";
    TestHome::writeFile(file, "x");
    EXPECT_TRUE(KT_MacUtils::showInFinder(folder.string()));
    EXPECT_EQ(opener.take(), folderURL(folder));
    // Revealing shows an item within its parent, so a folder leads to the home above it, while
    // showInFinder() opened the folder itself.
    EXPECT_TRUE(KT_MacUtils::revealInFinder(folder.string()));
    EXPECT_EQ(opener.take(), folderURL(t.home));
    EXPECT_TRUE(KT_MacUtils::showInFinder(file.string()));
    EXPECT_EQ(opener.take(), folderURL(folder));
    fs::remove(file);
    // The file is gone but its folder is still there, which is enough; below, "gone" itself is
    // missing and the call fails.
    EXPECT_TRUE(KT_MacUtils::revealInFinder(file.string()));
    EXPECT_EQ(opener.take(), folderURL(folder));
    EXPECT_FALSE(KT_MacUtils::revealInFinder((t.home / "gone/x").string()));
    TestHome::writeFile(file, "x");
    EXPECT_TRUE(KT_MacUtils::openWithDefaultApp(file.string()));
    EXPECT_EQ(opener.take(), "file://" + platform::percentEscapePath(file.string()));
}

TEST(KT_MacUtils, MoveToTrash)
{
    TestHome t;
    TestHome::writeFile(t.home / "old.z2i", "x");
    EXPECT_TRUE(KT_MacUtils::moveToTrash((t.home / "old.z2i").string()));
    EXPECT_TRUE(fs::exists(t.dataHome / "Trash/files/old.z2i"));
    EXPECT_TRUE(fs::exists(t.dataHome / "Trash/info/old.z2i.trashinfo"));
    EXPECT_FALSE(KT_MacUtils::moveToTrash((t.home / "old.z2i").string()));
}

TEST(KT_MacUtils, SystemFacts)
{
    TestHome t;
    // These two take precedence over LANG, and an empty value counts as unset.
    t.set("LC_ALL", "");
    t.set("LC_MESSAGES", "");
    t.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(KT_MacUtils::getLanguageCode(), "de");
    EXPECT_FALSE(KT_MacUtils::getOSVersion().empty());
    EXPECT_FALSE(KT_MacUtils::getProcessName().empty());
    EXPECT_FALSE(KT_MacUtils::getBundlePath().empty());
    EXPECT_EQ(KT_MacUtils::getBundlePath(), KT_MacUtils::getBundlePath());
}

TEST(KT_Cocoa, UrlsAndStrings)
{
    EXPECT_EQ(KT_Cocoa::urlToPath(platform::URL("file:///Users/a%20b/x.z2i")), "/Users/a b/x.z2i");
    EXPECT_EQ(KT_Cocoa::urlToPath(platform::URL("https://example.org/x")), "");
    // The trailing slash that marks a folder survives the way to a URL and back.
    EXPECT_EQ(KT_Cocoa::urlToPath(KT_Cocoa::pathToURL("/a b/", true)), "/a b/");
    // An e followed by a combining acute accent has to come out composed, as the single character
    // U+00E9, which is C3 A9 in UTF-8.
    const UniChar decomposed[] = {'e', 0x0301};
    CFStringRef s = CFStringCreateWithCharacters(nullptr, decomposed, 2);
    EXPECT_EQ(KT_Cocoa::toString(s), "\xC3\xA9");
    CFRelease(s);
    EXPECT_EQ(KT_Cocoa::toString(nullptr), "");
    // Digits compare as numbers: 2 comes before 10, although the character '2' sorts after '1'.
    EXPECT_LT(KT_Cocoa::localizedCompare("Preset 2", "Preset 10"), 0);
    EXPECT_EQ(KT_Cocoa::localizedCompare("x", "x"), 0);
}
