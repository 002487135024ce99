/*
 * Checks the platform layer's folder lookup, file URLs, string ordering, process information,
 * trashing and program launching. Tests that touch the environment or disk first build a TestHome,
 * then change variables or files through it before calling the function under test, because the
 * results depend on what is set at that moment. The launching tests put small shell scripts on
 * PATH that record their arguments in a file. A launched script runs on its own, so the test polls
 * for that file and compares its text with the expected argument list.
 */
#include "PlatformFileManager.h"
#include "PlatformFolders.h"
#include "PlatformProcessInfo.h"
#include "PlatformStringCompare.h"
#include "PlatformURL.h"
#include "PlatformWorkspace.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using namespace platform;
using kt_test::TestHome;

namespace {

// A program on a test PATH that writes its arguments ("a|b|") to <out>/<name>.txt and exits with status.
void fakeProgram(const fs::path& bin, const std::string& name, const fs::path& out, int status = 0)
{
    // The text goes to a .tmp file first and is then renamed, so a test polling for the final name
    // can't read a half-written record. printf repeats its format for each argument: "a b" and "c"
    // become "a b|c|", which keeps argument boundaries visible. mv has an absolute path because
    // some tests set PATH to the fake folder alone.
    const std::string file = (out / (name + ".txt")).string();
    TestHome::writeFile(bin / name, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + file + ".tmp\"\n/bin/mv \"" + file + ".tmp\" \"" + file
            + "\"\nexit " + std::to_string(status) + "\n");
    // A program found through PATH must have its execute bit set.
    chmod((bin / name).c_str(), 0755);
}

// What the fake program was started with; empty when it was not started within waitMs (a minute by default:
// a busy machine only starts it later; 0 looks once).
std::string startedWith(const fs::path& out, const std::string& name, int waitMs = 60000)
{
    const fs::path file = out / (name + ".txt");
    // Looks every 10 ms: 60000 allows 6000 sleeps, 300 allows 30, and 0 skips the loop.
    for (int i = 0; i < waitMs / 10 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A program started without arguments would still record "|", so an empty string can't be
    // confused with that case.
    return fs::exists(file) ? TestHome::readFile(file) : std::string();
}

// Gives the first folder of the list, or an empty string for an empty list, where front() would be
// undefined. A lookup that finds nothing then shows up as a failed comparison.
std::string first(SearchPathDirectory d, SearchPathDomain dom)
{
    auto v = searchPathForDirectories(d, dom);
    return v.empty() ? std::string() : v.front();
}

} // namespace

// User folders hang off the data home or the home folder, Local ones off the machine-wide data
// folder.
TEST(PlatformFolders, MapToXdgFolders)
{
    TestHome t;
    using D = SearchPathDirectory;
    using M = SearchPathDomain;
    EXPECT_EQ(first(D::ApplicationSupport, M::User), t.dataHome.string());
    EXPECT_EQ(first(D::Library, M::User), (t.dataHome / "Library").string());
    EXPECT_EQ(first(D::Documentation, M::User), (t.dataHome / "doc").string());
    EXPECT_EQ(first(D::Desktop, M::User), (t.home / "Desktop").string());
    EXPECT_EQ(first(D::Downloads, M::User), (t.home / "Downloads").string());
    EXPECT_EQ(first(D::ApplicationSupport, M::Local), t.localData.string());
    EXPECT_EQ(first(D::Library, M::Local), (t.localData / "Library").string());
    // Desktop exists only per user, so Local gives an empty list instead of an invented path. The
    // Network domain is empty for all five folders tried below.
    EXPECT_TRUE(searchPathForDirectories(D::Desktop, M::Local).empty());
    for (D d : {D::Library, D::ApplicationSupport, D::Desktop, D::Downloads, D::Documentation})
        EXPECT_TRUE(searchPathForDirectories(d, M::Network).empty());
}

TEST(PlatformFolders, DefaultsWithoutXdgVariables)
{
    TestHome t;
    t.unset("XDG_DATA_HOME");
    t.unset("XDG_DATA_DIRS");
    // With XDG_DATA_HOME unset, the user's folder is derived from the home folder.
    EXPECT_EQ(first(SearchPathDirectory::ApplicationSupport, SearchPathDomain::User), (t.home / ".local/share").string());
    EXPECT_EQ(first(SearchPathDirectory::ApplicationSupport, SearchPathDomain::Local), "/usr/local/share");
    // The list splits into "relative/ignored", an empty entry and the local data folder. The first
    // two are not absolute paths and are skipped, so the third becomes the first result.
    t.set("XDG_DATA_DIRS", "relative/ignored::" + t.localData.string());
    EXPECT_EQ(first(SearchPathDirectory::ApplicationSupport, SearchPathDomain::Local), t.localData.string());
}

// Every domain in search order: the user's data folder first, then each machine-wide one; the XDG default list when
// XDG_DATA_DIRS names no absolute folder.
TEST(PlatformFolders, AllDomainsListTheUsersFolderThenEachDataDir)
{
    TestHome t;
    using D = SearchPathDirectory;
    // These must match the folders the lookup reads from XDG_DATA_DIRS, in the same order, because
    // each one yields one result.
    const std::vector<std::string> dirs { t.localData.string(), (t.root() / "usr/share").string() };
    EXPECT_EQ(searchPathForDirectories(D::ApplicationSupport, SearchPathDomain::All),
              (std::vector<std::string> { t.dataHome.string(), dirs[0], dirs[1] }));
    EXPECT_EQ(searchPathForDirectories(D::Library, SearchPathDomain::All),
              (std::vector<std::string> { (t.dataHome / "Library").string(), dirs[0] + "/Library", dirs[1] + "/Library" }));
    // Desktop has no machine-wide counterpart, so even All gives a single entry.
    EXPECT_EQ(searchPathForDirectories(D::Desktop, SearchPathDomain::All),
              (std::vector<std::string> { (t.home / "Desktop").string() }));
    // Neither the relative entry nor the empty one after the colon is usable, so the whole default
    // list applies. A relative XDG_DATA_HOME is ignored in the same way.
    t.set("XDG_DATA_DIRS", "relative/ignored:");
    t.set("XDG_DATA_HOME", "relative");
    EXPECT_EQ(searchPathForDirectories(D::ApplicationSupport, SearchPathDomain::All),
              (std::vector<std::string> { (t.home / ".local/share").string(), "/usr/local/share", "/usr/share" }));
}

TEST(PlatformFolders, UserDirsFileNamesDesktopAndDownloads)
{
    TestHome t;
    // The variable decides as long as there is no user-dirs.dirs file.
    t.set("XDG_DESKTOP_DIR", (t.root() / "envDesktop").string());
    EXPECT_EQ(first(SearchPathDirectory::Desktop, SearchPathDomain::User), (t.root() / "envDesktop").string());
    // The variable is still set here, so the next result shows that the file takes precedence, and
    // that it is read again after an earlier lookup. $HOME at the start of a value is expanded,
    // while an absolute value is used unchanged.
    TestHome::writeFile(t.configHome / "user-dirs.dirs",
                        "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOWNLOAD_DIR=\"/elsewhere/dl\"\n");
    EXPECT_EQ(first(SearchPathDirectory::Desktop, SearchPathDomain::User), (t.home / "Schreibtisch").string());
    EXPECT_EQ(first(SearchPathDirectory::Downloads, SearchPathDomain::User), "/elsewhere/dl");
}

TEST(PlatformURL, FileUrlsEscapeAndRoundTrip)
{
    TestHome t;
    // The "ü" is two bytes in UTF-8 and becomes %C3%BC. "#" and "?" must be escaped too, or they
    // would start a fragment or a query. The slashes stay, as they separate the path's parts.
    const URL u = URL::fileURLWithPath("/a b/ü#?.txt", false);
    EXPECT_EQ(u.absoluteString(), "file:///a%20b/%C3%BC%23%3F.txt");
    EXPECT_EQ(u.path().value(), "/a b/ü#?.txt");
    EXPECT_EQ(URL::fileURLWithPath("/x", true).absoluteString(), "file:///x/");
    // Without the second argument, the trailing slash depends on whether the path is an existing
    // folder.
    EXPECT_EQ(URL::fileURLWithPath(t.home.string()).absoluteString().back(), '/'); // asks the disk
    // Only file URLs have a path here. The cut-off escape "%2" also gives no value instead of
    // being passed on literally, and a "localhost" host is dropped.
    EXPECT_FALSE(URL("https://example.org/a").path().has_value());
    EXPECT_FALSE(URL("file:///bad%2").path().has_value());
    EXPECT_EQ(URL("file://localhost/p").path().value(), "/p");
}

TEST(PlatformStringCompare, FinderLikeOrder)
{
    constexpr unsigned k833 = kCaseInsensitive | kNumeric | kWidthInsensitive | kForcedOrdering;
    // Pins the numeric value of the combination, so a changed flag value that alters the sum stops
    // the build.
    static_assert(k833 == 833);
    // Numeric comparison puts 2 before 10, and a string that is a prefix of the other sorts first.
    // When the strings are equal under the loose rules, forced ordering compares bytes: "file007"
    // against "file7" is decided by '0' before '7', giving -1. The full-width letter starts with a
    // byte above 'P', giving 1.
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"Preset 2", "Preset 10", -1},
        {"Preset 10", "Preset 2", 1},
        {"preset", "Preset B", -1},
        {"abc", "ABD", -1},
        {"Ｐreset", "Preset", 1},   // width-insensitive, then forced order by bytes
        {"file007", "file7", -1},   // equal value, forced order decides
        {"same", "same", 0},
        {"a", "", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareStrings(c.a, c.b, k833), c.expected) << c.a << " vs " << c.b;
    // Without forced ordering, strings that differ only in case stay equal.
    EXPECT_EQ(compareStrings("ABC", "abc", kCaseInsensitive), 0);
    // Character by character, '2' is greater than the '1' of "10", so the order flips.
    EXPECT_EQ(compareStrings("Preset 2", "Preset 10", 0), 1); // plain order without numeric
}

TEST(PlatformProcessInfo, LanguageCodeFromTheEnvironment)
{
    TestHome t;
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as unset. The
    // code is what stands before the region, so "pt_BR@euro" gives "pt". The "C" locale maps to
    // "en", but with nothing set the result is empty.
    struct Case {
        const char *all, *messages, *lang, *expected;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR", "it_IT", "de"},
        {"", "fr_FR.UTF-8", "it_IT", "fr"},
        {"", "", "pt_BR@euro", "pt"},
        {"", "", "C.UTF-8", "en"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        t.set("LC_ALL", c.all);
        t.set("LC_MESSAGES", c.messages);
        t.set("LANG", c.lang);
        EXPECT_EQ(currentLanguageCode(), c.expected);
    }
}

TEST(PlatformProcessInfo, NamesTheProcessAndSystem)
{
    // Only the first six characters, "test_p", are compared, so the test binary's name must begin
    // with them.
    EXPECT_EQ(processName().substr(0, 6), std::string("test_plat_foundation").substr(0, 6));
    EXPECT_FALSE(operatingSystemVersionString().empty());
}

TEST(PlatformFileManager, AttributesOfAnItem)
{
    TestHome t;
    const fs::path file = t.home / "f";
    TestHome::writeFile(file, "x");
    // Set explicitly, so the umask of the test run has no influence on the expected mode.
    chmod(file.c_str(), 0640);
    auto a = attributesOfItem(file.string());
    ASSERT_TRUE(a);
    // Only the permission bits are reported, without the file type bits that stat keeps in the
    // same number.
    EXPECT_EQ(a->posixPermissions, 0640u);
    EXPECT_FALSE(a->ownerAccountName.empty());
    EXPECT_FALSE(attributesOfItem((t.home / "missing").string()));
}

TEST(PlatformFileManager, TrashKeepsARecordAndNeverOverwrites)
{
    TestHome t;
    const fs::path file = t.home / "My Preset.z2i";
    // The same name is trashed twice with different content, "v0" and "v1", so the checks below
    // can tell which file ended up under which name.
    for (int round = 0; round < 2; ++round) {
        TestHome::writeFile(file, "v" + std::to_string(round));
        ASSERT_TRUE(trashItem(file.string()));
        EXPECT_FALSE(fs::exists(file));
    }
    const fs::path trash = t.dataHome / "Trash";
    EXPECT_EQ(TestHome::readFile(trash / "files/My Preset.z2i"), "v0");
    // On a name clash the number goes before the extension, so the file keeps its type.
    EXPECT_EQ(TestHome::readFile(trash / "files/My Preset.2.z2i"), "v1");
    const std::string info = TestHome::readFile(trash / "info/My Preset.z2i.trashinfo");
    // rfind with position 0 tests whether the text starts with this header.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    // The path is percent-encoded and the date line follows it directly.
    EXPECT_NE(info.find("My%20Preset.z2i\nDeletionDate="), std::string::npos) << info;
    // The record carries the same number as its file, which keeps the two paired.
    EXPECT_TRUE(fs::exists(trash / "info/My Preset.2.z2i.trashinfo"));

    const fs::path folder = t.home / "Folder";
    fs::create_directories(folder / "inner");
    // The last component of a path ending in a slash is empty, so the slash must be dropped before
    // the name in the trash is formed. The folder moves with its content.
    EXPECT_TRUE(trashItem(folder.string() + "/"));
    EXPECT_TRUE(fs::is_directory(trash / "files/Folder/inner"));

    // A missing item, the trash folder itself, which can't be moved into itself, and an empty path
    // are all refused.
    EXPECT_FALSE(trashItem((t.home / "missing").string()));
    EXPECT_FALSE(trashItem(trash.string()));
    EXPECT_FALSE(trashItem(""));
}

TEST(PlatformWorkspace, OpenerIsStartedWithoutAShell)
{
    TestHome t;
    const fs::path bin = t.root() / "bin";
    const fs::path out = t.root() / "args.txt";
    // This script calls mv by its bare name, so PATH below must include the system folders as
    // well.
    TestHome::writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + out.string() + ".tmp\"\nmv \"" +
                                              out.string() + ".tmp\" \"" + out.string() + "\"\n");
    chmod((bin / "xdg-open").c_str(), 0755);
    t.set("PATH", bin.string() + ":/usr/bin:/bin");
    // If a shell ever interpreted this name, the command substitution would run and leave a file
    // called "pwned".
    const std::string nasty = (t.home / "$(touch pwned); x.txt").string();
    ASSERT_TRUE(openURL(URL::fileURLWithPath(nasty, false)));
    // Waits up to 6000 times 10 ms, one minute, for the renamed file.
    for (int i = 0; i < 6000 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The single "|" at the end shows that the whole URL arrived as one argument.
    EXPECT_EQ(TestHome::readFile(out), URL::fileURLWithPath(nasty, false).absoluteString() + "|");
    // touch would create the file in the working folder of whichever process ran it, so both
    // likely places are checked.
    EXPECT_FALSE(fs::exists(t.home / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST(PlatformWorkspace, NoOpenerMeansFalse)
{
    TestHome t;
    // No opener can be found in this folder, so the calls must report failure instead of claiming
    // a start.
    t.set("PATH", (t.root() / "empty").string());
    EXPECT_FALSE(openURL(URL::fileURLWithPath("/tmp", true)));
    EXPECT_FALSE(selectFile("/tmp/x", "/tmp"));
    EXPECT_FALSE(selectFile("", ""));
}

TEST(PlatformWorkspace, RevealSelectsTheItemThroughTheFileManagerServiceElseOpensItsFolder)
{
    struct Case {
        const char* name;
        bool sessionBus;
        int serviceStatus; // gdbus's exit status: 0 the file manager took the call
        bool expectCall, expectFolder;
    };
    // The service is asked first. The folder is opened when that call exits with a nonzero status
    // or when there is no session bus to ask, and selectFile returns true in all three cases.
    const Case cases[] = {
        { "offered", true, 0, true, false },
        { "no one offers the service", true, 1, true, true },
        { "no session bus", false, 0, false, true },
    };
    for (const Case& c : cases) {
        TestHome t;
        const fs::path bin = t.root() / "bin", out = t.root() / "out";
        fs::create_directories(out);
        fakeProgram(bin, "gdbus", out, c.serviceStatus);
        fakeProgram(bin, "xdg-open", out);
        t.set("PATH", bin.string() + ":/usr/bin:/bin");
        // A session bus can also be found through this folder, which would defeat the case without
        // one.
        t.unset("XDG_RUNTIME_DIR");
        if (c.sessionBus)
            t.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
        else
            t.unset("DBUS_SESSION_BUS_ADDRESS");
        const fs::path item = t.home / "it's [here].txt";
        TestHome::writeFile(item, "x");
        ASSERT_TRUE(selectFile(item.string(), t.home.string())) << c.name;
        // An expected start ends the wait as soon as it is recorded. A start that must not happen
        // can't be waited for, so it gets 300 ms to show up.
        const std::string folder = startedWith(out, "xdg-open", c.expectFolder ? 60000 : 300);
        // When no call is expected, the folder opener has already been awaited, so a single look
        // is enough.
        const std::string call = startedWith(out, "gdbus", c.expectCall ? 60000 : 0);
        if (c.expectCall) {
            // The URL is escaped, and the GVariant literal escapes what is left.
            const std::string url = URL::fileURLWithPath(item.string()).absoluteString();
            // The item is passed as an array with one quoted string, followed by an empty startup
            // ID.
            EXPECT_EQ(call, "call|--session|--timeout|5|--dest|org.freedesktop.FileManager1|--object-path|"
                            "/org/freedesktop/FileManager1|--method|org.freedesktop.FileManager1.ShowItems|['"
                    + url + "']|''|")
                << c.name;
            EXPECT_EQ(url.find_first_of("' []"), std::string::npos) << url;
        } else {
            EXPECT_EQ(call, "") << c.name;
        }
        // The folder is opened by its URL with a trailing slash, and an empty record means the
        // opener was not started.
        EXPECT_EQ(folder, c.expectFolder ? URL::fileURLWithPath(t.home.string(), true).absoluteString() + "|" : "")
            << c.name;
    }
}

TEST(PlatformWorkspace, TextFilesOpenInTheDesktopsEditorElseTheUsersInATerminal)
{
    struct Case {
        const char* name;
        const char* display;
        bool opener, terminal;
        const char* visual;
        const char* editor;
        const char* expectProgram; // null: nothing is started
        const char* expectArgs; // before the path
    };
    const Case cases[] = {
        { "the desktop's opener first", ":0", true, true, "vim", "nano", "xdg-open", nullptr },
        { "VISUAL before EDITOR", ":0", false, true, "vim -p", "nano", "x-terminal-emulator", "-e|vim|-p|" },
        { "EDITOR without VISUAL", ":0", false, true, "", "nano", "x-terminal-emulator", "-e|nano|" },
        { "no editor set", ":0", false, true, "", "", nullptr, nullptr },
        { "no terminal", ":0", false, false, "vim", "", nullptr, nullptr },
        { "no desktop at all", "", true, true, "vim", "", nullptr, nullptr },
    };
    for (const Case& c : cases) {
        TestHome t;
        const fs::path bin = t.root() / "bin", out = t.root() / "out";
        fs::create_directories(out);
        if (c.opener)
            fakeProgram(bin, "xdg-open", out);
        if (c.terminal)
            fakeProgram(bin, "x-terminal-emulator", out);
        // With neither fake program requested, nothing else has created this folder.
        fs::create_directories(bin);
        // The fake folder alone is searched, so programs installed on the machine can't change the
        // outcome.
        t.set("PATH", bin.string());
        // An empty DISPLAY together with an unset WAYLAND_DISPLAY means there is no desktop, and
        // then nothing may start even though the opener and terminal exist.
        t.set("DISPLAY", c.display);
        t.unset("WAYLAND_DISPLAY");
        t.set("VISUAL", c.visual);
        t.set("EDITOR", c.editor);
        const fs::path script = t.home / "$(touch pwned) skin.txt";
        TestHome::writeFile(script, "x");
        // The return value must agree with whether a program is started.
        EXPECT_EQ(openTextFileForEditing(script.string()), c.expectProgram != nullptr) << c.name;
        if (!c.expectProgram)
            continue;
        // The opener receives a URL, the terminal the plain path after the editor's words. "vim
        // -p" is split into two arguments, giving "-e|vim|-p|" and then the path, whose spaces
        // must not split it.
        const std::string expected = c.expectArgs
            ? std::string(c.expectArgs) + script.string() + "|"
            : URL::fileURLWithPath(script.string(), false).absoluteString() + "|";
        EXPECT_EQ(startedWith(out, c.expectProgram), expected) << c.name;
        EXPECT_FALSE(fs::exists(t.home / "pwned")) << c.name;
    }
}
