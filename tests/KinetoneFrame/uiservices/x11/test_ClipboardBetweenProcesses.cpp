// Copy in one editor process, paste in another, over the X server's CLIPBOARD:
// the peer program copies a preset file with its descriptors; this process's
// paste session reads it back as the peer's instance described it.
#include "KT_Clipboard.h"
#include "KT_CocoaClipboard.h"
#include "PlatformX11Clipboard.h"
#include "../../../support/TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

/** The peer program, with pipes to its stdin and from its stdout. */
class Peer {
public:
    bool start(const std::string& presetPath)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        for (int fd : { in[0], in[1], out[0], out[1] })
            posix_spawn_file_actions_addclose(&actions, fd);
        std::string program = KT_CLIPBOARD_PEER;
        char* argv[] = { program.data(), const_cast<char*>(presetPath.c_str()), nullptr };
        const int error = posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        mStdin = in[1];
        mStdout = out[0];
        if (error != 0)
            mPid = -1;
        return error == 0;
    }
    /** Reads the peer's output until the line arrives; false when it ends or the time is up first. */
    bool waitForLine(const std::string& line, int timeoutMs)
    {
        std::string text;
        while (text.find(line + "\n") == std::string::npos) {
            pollfd fd { mStdout, POLLIN, 0 };
            if (poll(&fd, 1, timeoutMs) != 1)
                return false;
            char buffer[256];
            const ssize_t n = read(mStdout, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            text.append(buffer, size_t(n));
        }
        return true;
    }
    /** Closes the peer's stdin, which ends it; its exit status. */
    int finish()
    {
        if (mStdin >= 0)
            close(mStdin);
        mStdin = -1;
        int status = -1;
        if (mPid > 0 && waitpid(mPid, &status, 0) == mPid)
            status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        mPid = -1;
        return status;
    }
    ~Peer()
    {
        finish();
        if (mStdout >= 0)
            close(mStdout);
    }

private:
    pid_t mPid = -1;
    int mStdin = -1;
    int mStdout = -1;
};

std::vector<std::pair<int, int>> kindsAndTypes(const KT_Clipboard::Item& item)
{
    std::vector<std::pair<int, int>> out;
    for (const KT_Clipboard::Item::Entry& entry : item.getEntries())
        out.emplace_back(entry.kind, entry.type);
    return out;
}

} // namespace

TEST(ClipboardBetweenProcesses, APresetCopiedInOneEditorIsPastedInAnother)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY unset); the x11 tests run under xvfb-run";
    std::shared_ptr<platform::X11ClipboardBridge> bridge = platform::X11ClipboardBridge::general();
    if (!bridge)
        GTEST_SKIP() << "no X server reachable";
    bridge->setSynchronizeTimeout(30); // a loaded machine may be slow to schedule the peer

    const kt_test::TempFolder folder("kt_clipboard_x11");
    const fs::path preset = folder / "My Lead.z2i";
    std::ofstream(preset) << "/*@Meta\n*/\n";

    Peer peer;
    ASSERT_TRUE(peer.start(preset.string()));
    ASSERT_TRUE(peer.waitForLine("published", 60000)) << "the peer did not take the clipboard";

    KT_Clipboard::Clipboard clipboard;
    auto seen = std::make_shared<long>(0);
    {
        KT_Cocoa::PasteSession paste(&clipboard, seen);
        const std::vector<KT_Clipboard::Item>& items = paste.getClipboard().getItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(kindsAndTypes(items[0]),
            (std::vector<std::pair<int, int>> { { KT_Clipboard::kFileKind, KT_Clipboard::kZ2IPreset },
                { KT_Clipboard::kStringKind, KT_Clipboard::kProduct },
                { KT_Clipboard::kStringKind, KT_Clipboard::kSubProduct },
                { KT_Clipboard::kStringKind, KT_Clipboard::kShortModuleType } }));
        EXPECT_EQ(items[0].getPath().value_or(KT_Clipboard::Path()).string(), preset.string());
        EXPECT_EQ(items[0].getString(KT_Clipboard::kProduct), "Brindlesky");
        EXPECT_EQ(items[0].getString(KT_Clipboard::kSubProduct), "Brindlesky Stereo");
        EXPECT_EQ(items[0].getString(KT_Clipboard::kShortModuleType), "main");
    }
    // Nobody copied since: the next paste keeps what was read.
    const uint64_t changes = clipboard.getChangeCount();
    { KT_Cocoa::PasteSession again(&clipboard, seen); }
    EXPECT_EQ(clipboard.getChangeCount(), changes);

    EXPECT_EQ(peer.finish(), 0);
}
