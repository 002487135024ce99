// The log opens once per process: each case sets up its Desktop and restarts
// the log before its first message, and closes it again at the end.
#include "KT_FileMessages.h"
#include "KT_Log.h"
#include "KT_LogHost.h"
#include "KT_LogRestart.h"
#include "KT_PrintToFileOrLog.h"
#include "../../support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each case a home of its own: HOME points into a temporary folder and the XDG variables
// that could lead elsewhere are unset, so the log's search for a folder stays inside it. The
// Desktop starts out empty; a case that wants a log file there has to call useOptInFolder() before
// its first message.
class LogTest : public testing::Test {
protected:
    void SetUp() override
    {
        mDesktop = mHome / "Desktop";
        fs::create_directories(mDesktop);
        mEnvironment.set("HOME", mHome.string());
        mEnvironment.unset("XDG_CONFIG_HOME");
        mEnvironment.unset("XDG_DESKTOP_DIR");
        mEnvironment.unset("XDG_STATE_HOME");
        // Has to come after the environment is set, because the first message after a restart
        // decides where the log goes.
        KT_STD::restartLog();
    }
    // Runs before the members are destroyed, so the log file is closed while the home folder still
    // exists.
    void TearDown() override { KT_STD::restartLog(); }

    void useOptInFolder() { fs::create_directories(mDesktop / "y-zo-log"); }
    fs::path optInLog() const { return mDesktop / "y-zo-log" / "Brindlesky.log"; }

    // A file that does not exist reads as an empty string, so a missing log shows up as a failed
    // comparison.
    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // mHome is initialised from mTemp, so mTemp must stay declared before it.
    kt_test::TempFolder mTemp { "kt_log" };
    fs::path mHome = mTemp.path();
    kt_test::EnvironmentChange mEnvironment;
    fs::path mDesktop;
};

} // namespace

TEST_F(LogTest, OptInFolderGetsTheLogAndLineFeedsOnlyWhereMissing)
{
    useOptInFolder();
    // The notices are written while the first message opens the log, so the capture has to start
    // before that message.
    testing::internal::CaptureStderr();
    debugPrint("abc");
    const std::string notices = testing::internal::GetCapturedStderr();
    EXPECT_NE(notices.find("checking deskTopFile at: "), std::string::npos);
    EXPECT_NE(notices.find("no deskTopFile found\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(mDesktop / "Brindlesky.log"));

    debugPrint("def\n");
    // A carriage return counts as a line end too: no line feed is added, and the 600 x's follow
    // directly after "ghi\r" in the file.
    debugPrint("ghi\r");
    debugPrint(""); // writes nothing at all
    const std::string long600(600, 'x');
    debugPrint("%s", long600.c_str());
    const std::string exact251(251, 'y'); // a piece cut at the length limit still ends the line
    debugPrint(exact251.c_str());
    // "%%" gives a single percent sign and a null string is written as NULL instead of being read.
    debugPrint("%d%%|%s|", 42, static_cast<const char*>(nullptr));
    EXPECT_EQ(read(optInLog()), "abc\ndef\nghi\r" + long600 + "\n" + exact251 + "\n42%|NULL|\n");
}

TEST_F(LogTest, DesktopFileIsEmptiedByTheFirstMessage)
{
    { std::ofstream(mDesktop / "Brindlesky.log") << "old run\n"; }
    useOptInFolder(); // the Desktop file wins
    testing::internal::CaptureStderr();
    debugPrint("fresh %d", 1);
    const std::string notices = testing::internal::GetCapturedStderr();
    EXPECT_NE(notices.find("deskTopFile found at: "), std::string::npos);
    // Comparing the whole file shows that "old run" is gone and that the notices did not go into
    // it.
    EXPECT_EQ(read(mDesktop / "Brindlesky.log"), "fresh 1\n");
    EXPECT_FALSE(fs::exists(optInLog()));
}

TEST_F(LogTest, WithoutOptInMessagesGoToStandardError)
{
    testing::internal::CaptureStderr();
    // %M writes a note number as a name with its octave: 60 is 5 × 12 + 0, hence C5.
    debugPrint("to stderr %M", 60);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("to stderr C5\n"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(mDesktop));
}

TEST_F(LogTest, TheUsersDesktopSettingComesFirst)
{
    const fs::path other = mHome / "Schreibtisch";
    fs::create_directories(other / "y-zo-log");
    fs::create_directories(mHome / ".config");
    // XDG_CONFIG_HOME is unset, so the setting is looked up below ~/.config, and $HOME in it
    // stands for the test's home. The temporary stream closes at the end of this statement, so the
    // file is complete before the first message looks for it.
    std::ofstream(mHome / ".config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    useOptInFolder();
    debugPrint("where");
    EXPECT_EQ(read(other / "y-zo-log" / "Brindlesky.log"), "where\n");
    EXPECT_FALSE(fs::exists(optInLog()));
}

TEST_F(LogTest, MessagesAfterTheFirst100001AreDropped)
{
    useOptInFolder();
    // Numbering starts at 0, so m100000 is the 100001st message and the last one kept; m100001 is
    // the one that must be missing.
    for (int i = 0; i < 100002; ++i)
        debugPrint("m%d", i);
    const std::string text = read(optInLog());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100001);
    EXPECT_NE(text.find("\nm100000\n"), std::string::npos);
    EXPECT_EQ(text.find("m100001"), std::string::npos);
}

TEST_F(LogTest, FloatChecksReportBeforeTheMessage)
{
    useOptInFolder();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    debugPrint("a=%f.", nan);
    // 1e300 is a finite double but lies beyond the float range of about 3.4e38, so it counts as
    // infinite here.
    debugPrint("b=%f.", 1e300);
    // Negative zero loses its sign and causes no report.
    debugPrint("c=%f.", -0.0);
    // 1e-40 is an ordinary double, but as a float it falls below the smallest normal value of
    // about 1.2e-38, hence the denormal report.
    debugPrint("d=%.1f.", 1e-40);
    // A large value is reported but still printed in full.
    debugPrint("e=%f.", 250000.5);
    const float vec[4] = {1.0f, 2.5f, std::numeric_limits<float>::quiet_NaN(), -3.0f};
    // %v takes a pointer to four floats. The one NaN among them gives one report for the vector,
    // with another place name than the %f checks use.
    debugPrint("v=%v.", vec);
    const std::string text = read(optInLog());
    const std::string expected = "test_Float NaN at check printfdouble\na=NaN.\n"
                                 "test_Float infinity at check printfdouble\nb=inf.\n"
                                 "c=0.00.\n"
                                 "test_Float denormal at check printfdouble\nd=0.0.\n"
                                 "test_Float BIGZAHL at 250000.500000 - printfdouble\ne=250000.50.\n"
                                 "test_Float NaN at check logging\nv=1.00 2.50 NaN -3.00.\n";
    EXPECT_EQ(text, expected);
}

TEST_F(LogTest, UnknownConversionsDropThreeCharacters)
{
    useOptInFolder();
    debugPrint("a%ldb%d", 5); // "%ld" vanishes and takes no argument
    // Just two characters are left after "end", so dropping three has to stop at the end of the
    // format.
    debugPrint("end%l");
    EXPECT_EQ(read(optInLog()), "ab5\nend\n");
}

TEST_F(LogTest, ArgumentFaultsAreLoggedNotThrown)
{
    useOptInFolder();
    // The second conversion has no argument. What was formatted up to there, "n=5 ", is still
    // written and gets its line end, then the error line follows, and the "!" after the faulty
    // conversion is lost.
    debugPrint("n=%d %s!", 5);
    // An argument of the wrong type ends the message the same way as a missing one.
    debugPrint("t=%s", 7);
    debugPrint("after");
    EXPECT_EQ(read(optInLog()), "n=5 \n"
                                "ERROR debugPrint: Error in getNextPtr in format \"n=%d %s!\"\n"
                                "t=\n"
                                "ERROR debugPrint: Error in getNextPtr in format \"t=%s\"\n"
                                "after\n");
}

TEST_F(LogTest, FailedAssertLogsAndThrowsTheSameText)
{
    useOptInFolder();
    // The pointer is read after the handler has ended, so the thrown text has to outlive the
    // throw.
    const char* thrown = nullptr;
    try {
        // The failed expression becomes part of the message, so its "%d" must pass through as
        // plain text and not ask for an argument.
        KT_ASSERT(1 == 2 && "100%d");
    } catch (const char* text) {
        thrown = text;
    }
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(std::strncmp(thrown, "Assert failed at ", 17), 0);
    EXPECT_NE(std::strstr(thrown, "test_KT_Log.cpp line "), nullptr);
    EXPECT_NE(std::strstr(thrown, ": \"1 == 2 && \"100%d\"\""), nullptr);
    EXPECT_EQ(read(optInLog()), std::string(thrown) + "\n");
    KT_ASSERT(2 == 2); // a passing check does nothing
}

TEST_F(LogTest, PrintToFileOrLog)
{
    useOptInFolder();
    // A null file sends the text to the log. Placeholders are the fmt kind, so "%d" is ordinary
    // text and has to arrive unchanged.
    printToFileOrLog(nullptr, "{} is 100%d done", "copy");
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    printToFileOrLog(f, "x={}", 5);
    std::rewind(f);
    char buf[16] = {};
    // Three characters and the added line feed make 4 bytes. The buffer was zeroed and one byte is
    // held back, so it stays terminated.
    EXPECT_EQ(std::fread(buf, 1, sizeof buf - 1, f), 4u);
    EXPECT_STREQ(buf, "x=5\n");
    std::fclose(f);
    EXPECT_EQ(read(optInLog()), "copy is 100%d done\n");
}

TEST_F(LogTest, LongRunOfConversionsStaysInThePieceBuffer)
{
    useOptInFolder();
    std::string f;
    for (int i = 0; i < 40; ++i)
        f += "%f%M";
    // 40 × ("1234567.25" + "G#10") with no character between them.
    [&]<size_t... I>(std::index_sequence<I...>) {
        // Even places carry the number for %f, odd places the note for %M: 128 is 10 × 12 + 8,
        // hence G#10. Each pair gives 14 characters, so the message is 560 long and has to be
        // split between conversions, as no plain text lies between them.
        debugPrint(f.c_str(), (I % 2 ? 128.0 : 1234567.25)...);
    }(std::make_index_sequence<80>());
    std::string line;
    for (int i = 0; i < 40; ++i)
        line += "1234567.25G#10";
    // The reports come out as they happen, between the pieces of the message.
    std::string text = read(optInLog());
    const std::string report = "test_Float BIGZAHL at 1234567.250000 - printfdouble\n";
    int reports = 0;
    // A report can land in the middle of the message, so each is cut out wherever it stands; what
    // remains must be the unbroken line.
    for (size_t at; (at = text.find(report)) != std::string::npos; ++reports)
        text.erase(at, report.size());
    EXPECT_EQ(reports, 40);
    EXPECT_EQ(text, line + "\n");
}

TEST_F(LogTest, FirstMessagesFromManyThreads)
{
    useOptInFolder();
    constexpr int kThreads = 8, kEach = 2000;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Holding the threads back until all are started makes their first messages compete
            // for opening the log.
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                debugPrint("thread %d message %d\n", t, i);
        });
    go = true;
    for (auto& th : threads)
        th.join();
    const std::string text = read(optInLog());
    std::istringstream in(text);
    int lines = 0;
    // A line that starts with anything else would mean that two messages were mixed. The 8 × 2000
    // messages stay below the limit of 100001, so none may be missing.
    for (std::string l; std::getline(in, l); ++lines)
        EXPECT_EQ(l.rfind("thread ", 0), 0u) << l;
    EXPECT_EQ(lines, kThreads * kEach);
}

TEST_F(LogTest, ProcessFunctionsAndBacktrace)
{
    useOptInFolder();
    EXPECT_EQ(KT_STD::getProcessID(), int(getpid()));
    const uint64_t a = KT_STD::absoluteTime();
    EXPECT_GE(KT_STD::absoluteTime(), a);
    KT_STD::printBacktrace();
    const std::string text = read(optInLog());
    // The frames depend on the build and the platform, so just a minimum number of lines is
    // checked.
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 2);
}

// Inside a host the host's terminal gets the warnings and errors alone, whatever their words; the log file gets
// every message. The level is the one the message was written with: a first-run notice that happens to start
// "Warning!" stays off the terminal, a failure that starts with its own words reaches it, and so do the
// failures logged through the fmt helpers and a failed assertion.
TEST_F(LogTest, InsideAHostOnlyWarningsReachStandardError)
{
    const std::string longWarning = "WARNING " + std::string(600, 'w'); // written in several pieces
    const std::string notice = "Warning! no stored preference for \"GUI Scale\" yet";
    // Both calls go through this one place, so they carry the same file and line, and the text
    // from the first call can be expected again in the loop.
    const auto failAssert = [] {
        try {
            KT_ASSERT(std::strlen("x") == 0);
        } catch (const char* text) {
            return std::string(text);
        }
        return std::string();
    };
    testing::internal::CaptureStderr();
    const std::string assertText = failAssert();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(assertText.rfind("Assert failed at ", 0), 0u);
    // Everything the loop logs, in the same order; warnings below holds the messages among them
    // that were written with a warning or error level.
    const std::string all = "first run: nothing saved yet\n" + notice + "\nCan't open midiAssignFile for writing\n"
        "setNumInputs ( 2 );\n" + longWarning + "\nCould not copy a to b - full.\nfile attributes for '/x'\n"
        + assertText + "\n";
    const std::string warnings = "Can't open midiAssignFile for writing\n" + longWarning
        + "\nCould not copy a to b - full.\n" + assertText + "\n";
    const fs::path stateLog = mHome / "state" / "y-zo" / "Brindlesky.log";
    struct Case {
        const char* name;
        bool optIn;           // the user's Desktop log folder exists
        const char* asked;    // BRINDLESKY_LOG
        const char* state;    // XDG_STATE_HOME below the home, null: unset
        std::string stderrText;
        fs::path file;        // where the whole log goes, empty: nowhere
    };
    const Case cases[] = {
        { "the state folder's log", false, nullptr, "state", warnings, stateLog },
        { "the Desktop log folder", true, nullptr, "state", warnings, optInLog() },
        { "asked for on standard error", false, "stderr", "state", all, {} },
        { "under ~/.local/state without XDG_STATE_HOME", false, nullptr, nullptr, warnings,
          mHome / ".local/state/y-zo/Brindlesky.log" },
        { "no writable state folder", false, nullptr, "blocked/state", warnings, {} },
    };
    // No folder can be created below a regular file, not even by root, which a folder without
    // write permission would not guarantee.
    std::ofstream(mHome / "blocked") << "a file where a folder would be";
    KT_STD::setLogInsideHost(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders left by the case before would change where this one's log goes.
        fs::remove_all(mDesktop / "y-zo-log");
        fs::remove_all(mHome / "state");
        fs::remove_all(mHome / ".local");
        if (c.optIn)
            useOptInFolder();
        if (c.asked)
            setenv("BRINDLESKY_LOG", c.asked, 1);
        else
            unsetenv("BRINDLESKY_LOG");
        if (c.state)
            setenv("XDG_STATE_HOME", (mHome / c.state).c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        // The environment is ready now, so the next message picks its destination anew.
        KT_STD::restartLog();
        testing::internal::CaptureStderr();
        debugPrint("first run: nothing saved yet");
        debugPrint("%s", notice.c_str());
        debugPrint(KT_LogLevel::error, "Can't open midiAssignFile for writing");
        debugPrint("setNumInputs ( %d );", 2);
        debugPrint(KT_LogLevel::warning, "%s", longWarning.c_str());
        KT_STD::logMessage(KT_LogLevel::error, "Could not copy {} to {} - {}.", "a", "b", "full");
        KT_STD::logMessage("file attributes for '{}'", "/x");
        failAssert();
        KT_STD::restartLog(); // closes the file
        const std::string err = testing::internal::GetCapturedStderr();
        // When standard error is asked for, other notices may surround the messages, so they are
        // searched for. In the other cases the comparison is exact: one extra line on the host's
        // terminal fails.
        if (c.asked)
            EXPECT_NE(err.find(all), std::string::npos) << err;
        else
            EXPECT_EQ(err, c.stderrText);
        if (!c.file.empty()) {
            const std::string text = read(c.file);
            // The file opens with a line naming its own path, which is skipped here and checked
            // next.
            EXPECT_EQ(text.substr(text.find('\n') + 1), all);
            EXPECT_EQ(text.rfind("log path:'" + c.file.string() + "'", 0), 0u) << text;
        }
        if (c.file != stateLog) {
            EXPECT_FALSE(fs::exists(stateLog));
        }
    }
    KT_STD::setLogInsideHost(false);
    // Set with setenv() and not through mEnvironment, so it has to be removed by hand or later
    // cases would inherit it.
    unsetenv("BRINDLESKY_LOG");
    unsetenv("XDG_STATE_HOME");
}
