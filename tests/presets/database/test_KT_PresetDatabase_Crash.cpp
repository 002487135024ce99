// A process killed at any point of a scan loses nothing that was committed:
// the next opening recovers with a full scan, and every mark survives.

#include "DatabaseFixture.h"

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a scan in a separate helper process, kills it with SIGKILL once it reports that it has
// stopped at a chosen stage, then examines the database file twice: first over a plain SQLite
// connection, then through a Database that has to recover it. Helper owns the process and the pipe
// its report arrives on. The test runs once per stage name, and the helper must be dead before the
// file is looked at.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using namespace kt_test;
using KT_Presets::Database;

// Starts the helper with its standard output on a pipe.
struct Helper {
    pid_t pid = -1;
    int out = -1;

    // On a failed pipe or spawn pid is -1, which the test checks before it reads or kills.
    Helper(const std::vector<std::string>& args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        // argv only points into args, so those strings must live until posix_spawn returns.
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end closed, a helper that dies early gives end of file, so
        // line() returns at once instead of waiting out its minute.
        close(fds[1]);
        out = fds[0];
    }
    ~Helper()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
    }
    /** The first line it writes, waiting at most a minute. */
    std::string line()
    {
        std::string text;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p { out, POLLIN, 0 };
            if (poll(&p, 1, 200) <= 0)
                continue;
            char c;
            if (read(out, &c, 1) != 1)
                break;
            if (c == '\n')
                return text;
            text += c;
        }
        return text;
    }
    // Needs a started helper, as kill with -1 would signal every process it may reach. Waiting
    // reaps the child, so its file locks are gone on return; resetting pid keeps the destructor
    // from signalling a reused number.
    void killNow()
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

class PresetDatabaseCrash : public PresetDatabase, public testing::WithParamInterface<const char*> {};

TEST_P(PresetDatabaseCrash, AKilledScanLosesNothingCommitted)
{
    for (int i = 0; i < 12; ++i)
        write(root / ("Bank" + std::to_string(i % 3)) / ("p" + std::to_string(i) + ".z2i"),
              preset("Author:\n'A" + std::to_string(i) + "'\n\nFeatures:\n'Arp'\n"));
    std::map<std::string, int> marks;
    {
        auto db = make();
        open(*db);
        waitIdle(*db);
        // Even presets get marks 0 and 2 in turn (p4 gets 0, p6 gets 2), so a stored 0 must stay
        // distinct from no mark.
        for (int i = 0; i < 12; i += 2) {
            const std::string folder = "/User/Bank" + std::to_string(i % 3);
            const std::string name = "p" + std::to_string(i);
            db->setFavouriteMark(*db->findPresetID(name, ".z2i", folder), i % 4);
            marks[folder + "/" + name] = i % 4;
        }
    }
    for (int i = 12; i < 15; ++i)
        write(root / "New" / ("n" + std::to_string(i) + ".z2i"), preset(""));

    const std::string stage = GetParam();
    {
        Helper helper({ KT_CRASH_HELPER, dbPath, root.string(), tagsPath, mappingPath, stage });
        ASSERT_GT(helper.pid, 0);
        ASSERT_EQ(helper.line(), "stopped") << stage;
        helper.killNow();
    }
    {
        // What was committed before the kill is there before any recovery.
        KT_Sqlite::Database raw(dbPath);
        // Only the last stage shows the three new files; rows still being inserted roll back to
        // 12. The std::string makes this compare text, not pointers.
        EXPECT_EQ(KT_Sqlite::queryInt64(raw, "SELECT count(*) FROM main.presets;"), stage == std::string("committed") ? 15 : 12);
        EXPECT_EQ(KT_Sqlite::queryInt64(raw, "SELECT scan FROM main.globals;"), 2);
    }

    auto db = make();
    LogCapture log;
    open(*db);
    waitIdle(*db);
    EXPECT_NE(log.take().find("ALERT! Recovering database from crash or misbehaving host..."), std::string::npos);
    EXPECT_EQ(rows(*db, "PRAGMA integrity_check;"), Rows({ "ok" }));
    EXPECT_EQ(rows(*db, "SELECT count(*), count(DISTINCT presetID) FROM main.presets;"), Rows({ "15|15" }));
    // The three files in New have no features, so the count stays at the first 12.
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM main.tagMap WHERE tagID = 30000;"), Rows({ "12" }));
    for (const auto& [path, mark] : marks) {
        const fs::path p(path);
        const auto id = db->findPresetID(p.filename().string(), ".z2i", p.parent_path().string());
        ASSERT_TRUE(id.has_value()) << path;
        EXPECT_EQ(db->getFavouriteMark(*id), mark) << path << " after a kill at " << stage;
    }
    EXPECT_EQ(rows(*db, "SELECT scan FROM main.globals;"), Rows({ "0" }));
}

INSTANTIATE_TEST_SUITE_P(Stages, PresetDatabaseCrash, testing::Values("walked", "parsed", "inserting", "committed"));

} // namespace
