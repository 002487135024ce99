/*
 * Drives FSEventStream over a temporary folder with real file operations and checks the paths,
 * flags and batching that come out. The stream is scheduled on the main run loop, so batches
 * arrive only while a test pumps it, and the recorded data needs no lock. A test prepares files,
 * starts the stream, makes changes, pumps until an expected event is seen, and then inspects what
 * was collected. Anything done before the start should leave no event. To prove absence, tests
 * look for empty flags after a later event has arrived, or pump for a short quiet spell.
 */
#include "PlatformFSEvents.h"
#include "PlatformRunLoop.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using platform::RunLoop;
using platform::RunLoopMode;

namespace {

struct Event {
    std::string path;
    FSEventStreamEventFlags flags;
    FSEventStreamEventId id;
};
using Batch = std::vector<Event>;

// A stream over one temporary folder that records its batches.
class FSEventsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Events are matched by comparing path strings, so links in the temporary path are
        // resolved here once, before root is used.
        root = fs::canonical(home.root()) / "watched";
        fs::create_directories(root);
    }
    void TearDown() override { release(); }

    // Static because the stream takes a plain function; the fixture comes back through info. Paths
    // are copied into strings, so the recorded batches do not depend on the callback's arrays.
    static void record(ConstFSEventStreamRef, void* info, size_t n, const char* const* paths,
                       const FSEventStreamEventFlags* flags, const FSEventStreamEventId* ids)
    {
        auto* self = static_cast<FSEventsTest*>(info);
        Batch b;
        for (size_t i = 0; i < n; ++i)
            b.push_back({paths[i], flags[i], ids[i]});
        self->batches.push_back(b);
        // Runs after the batch is stored and as the last step, because the hook may release the
        // very stream that is calling.
        if (self->onBatch)
            self->onBatch();
    }

    // The order is fixed: a stream that is not scheduled on a loop refuses to start. False means
    // that either creation or start failed; after a failed start the stream still exists, and
    // TearDown releases it.
    bool start(double latency = 0, FSEventStreamCreateFlags flags = kFSEventStreamCreateFlagFileEvents)
    {
        stream = FSEventStreamCreate(record, this, {root.string()}, kFSEventStreamEventIdSinceNow, latency, flags);
        if (!stream)
            return false;
        FSEventStreamScheduleWithRunLoop(stream, RunLoop::main(), RunLoopMode::Default);
        return FSEventStreamStart(stream);
    }
    void release()
    {
        if (stream) {
            FSEventStreamStop(stream);
            FSEventStreamInvalidate(stream);
            FSEventStreamRelease(stream);
            // Clearing the pointer makes a second call do nothing, so TearDown is harmless after a
            // test has released the stream itself.
            stream = nullptr;
        }
    }

    // Pumps the main loop until the condition holds or a generous deadline passes.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 60)
    {
        const double deadline = RunLoop::now() + seconds;
        // Done is tested before each pump and once more after the loop, so a condition met by the
        // last pump still counts.
        while (!done() && RunLoop::now() < deadline)
            RunLoop::main().runFor(0.01);
        return done();
    }
    // Pumps until nothing more arrives for a short quiet spell (used only to show absence).
    void settle() { RunLoop::main().runFor(0.2); }

    // Every event seen so far for a path, flags or-ed across batches.
    FSEventStreamEventFlags flagsOf(const fs::path& p) const
    {
        // A path that was never reported gives 0, which the tests use to prove absence.
        FSEventStreamEventFlags f = 0;
        for (const Batch& b : batches)
            for (const Event& e : b)
                if (e.path == p.string())
                    f |= e.flags;
        return f;
    }
    // All wanted bits have to be present, and extra ones are ignored: Created | IsDir is not
    // satisfied by Created alone. The bits may come from different batches.
    bool seen(const fs::path& p, FSEventStreamEventFlags wanted) const { return (flagsOf(p) & wanted) == wanted; }

    kt_test::TestHome home;
    fs::path root;
    FSEventStreamRef stream = nullptr;
    std::vector<Batch> batches;
    std::function<void()> onBatch;
};

void writeText(const fs::path& p, const std::string& text)
{
    // The temporary stream is closed at the end of the statement, so the file is created, written
    // and closed when the function returns. An existing file is truncated.
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace

TEST_F(FSEventsTest, CreateRefusesWhatItCannotServe)
{
    // Creation itself refuses an empty path list, a null callback and a start id in the past.
    EXPECT_EQ(FSEventStreamCreate(record, this, {}, kFSEventStreamEventIdSinceNow, 0, 0), nullptr);
    EXPECT_EQ(FSEventStreamCreate(nullptr, this, {root.string()}, kFSEventStreamEventIdSinceNow, 0, 0), nullptr);
    EXPECT_EQ(FSEventStreamCreate(record, this, {root.string()}, 0, 0, 0), nullptr); // no history kept

    // A missing folder does not fail creation; it shows only at the start. The first start fails
    // for want of a schedule, the second because the folder is not there.
    FSEventStreamRef s = FSEventStreamCreate(record, this, {(root / "missing").string()}, kFSEventStreamEventIdSinceNow, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(FSEventStreamStart(s)) << "not scheduled";
    FSEventStreamScheduleWithRunLoop(s, RunLoop::main(), RunLoopMode::Default);
    EXPECT_FALSE(FSEventStreamStart(s)) << "nothing to watch";
    FSEventStreamRelease(s);
}

TEST_F(FSEventsTest, NewFileWrittenInOneGoIsOneMergedEvent)
{
    ASSERT_TRUE(start());
    writeText(root / "a.txt", "hello");
    ASSERT_TRUE(pumpUntil([&] { return seen(root / "a.txt", kFSEventStreamEventFlagItemModified); }));
    // Creating, writing and closing are separate steps for the kernel, but they have to arrive as
    // one event with the flags combined. The sizes are asserted first because the next check
    // indexes into the batch.
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 1u);
    EXPECT_EQ(batches[0][0].flags, kFSEventStreamEventFlagItemCreated | kFSEventStreamEventFlagItemModified |
                                       kFSEventStreamEventFlagItemIsFile);
}

TEST_F(FSEventsTest, EachKindOfChangeHasItsFlags)
{
    // Made before the start, so no Created flag may appear in the exact comparisons below.
    writeText(root / "old.txt", "x");
    writeText(root / "keep.txt", "x");
    writeText(root / "gone.txt", "x");
    fs::create_directory(root / "sub");
    ASSERT_TRUE(start());

    fs::rename(root / "old.txt", root / "new.txt");
    fs::remove(root / "gone.txt");
    chmod((root / "keep.txt").c_str(), 0600);
    fs::remove(root / "sub");
    // The folder is removed last, so once its event is in, the events of the earlier changes
    // should be in as well.
    ASSERT_TRUE(pumpUntil([&] { return flagsOf(root / "sub") != 0; }));

    const FSEventStreamEventFlags file = kFSEventStreamEventFlagItemIsFile;
    EXPECT_EQ(flagsOf(root / "old.txt"), kFSEventStreamEventFlagItemRenamed | file);
    EXPECT_EQ(flagsOf(root / "new.txt"), kFSEventStreamEventFlagItemRenamed | file);
    EXPECT_EQ(flagsOf(root / "gone.txt"), kFSEventStreamEventFlagItemRemoved | file);
    EXPECT_EQ(flagsOf(root / "keep.txt"), kFSEventStreamEventFlagItemInodeMetaMod | file);
    EXPECT_EQ(flagsOf(root / "sub"), kFSEventStreamEventFlagItemRemoved | kFSEventStreamEventFlagItemIsDir);

    // The halves of the rename come in order, old name first, and ids grow.
    std::vector<Event> all;
    for (const Batch& b : batches)
        all.insert(all.end(), b.begin(), b.end());
    // The rename was the first change made, so its two halves have to be the first two events.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].path, (root / "old.txt").string());
    EXPECT_EQ(all[1].path, (root / "new.txt").string());
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_GT(all[i].id, all[i - 1].id);
}

TEST_F(FSEventsTest, NewFolderIsWatchedAndWhatItHoldsIsReported)
{
    ASSERT_TRUE(start());
    fs::create_directories(root / "new/deeper");
    // The file may be written before the stream has a watch on the new folders, so their contents
    // have to be found when the folders are discovered.
    writeText(root / "new/deeper/p.txt", "x");
    ASSERT_TRUE(pumpUntil([&] { return seen(root / "new/deeper/p.txt", kFSEventStreamEventFlagItemCreated); }));
    EXPECT_TRUE(seen(root / "new", kFSEventStreamEventFlagItemCreated | kFSEventStreamEventFlagItemIsDir));
    EXPECT_TRUE(seen(root / "new/deeper", kFSEventStreamEventFlagItemCreated | kFSEventStreamEventFlagItemIsDir));

    // The new folders are watched from now on.
    writeText(root / "new/deeper/q.txt", "y");
    ASSERT_TRUE(pumpUntil([&] { return seen(root / "new/deeper/q.txt", kFSEventStreamEventFlagItemCreated); }));
}

TEST_F(FSEventsTest, FolderRenamedInsideKeepsItsWatchUnderTheNewName)
{
    fs::create_directories(root / "a/inner");
    fs::create_directories(root / "b");
    ASSERT_TRUE(start());
    fs::rename(root / "a", root / "b/a2");
    ASSERT_TRUE(pumpUntil([&] { return seen(root / "b/a2", kFSEventStreamEventFlagItemRenamed); }));
    // The file goes into a nested folder on purpose: renaming a has to update the paths of
    // everything below it, not just its own.
    writeText(root / "b/a2/inner/x.txt", "x");
    ASSERT_TRUE(pumpUntil([&] { return seen(root / "b/a2/inner/x.txt", kFSEventStreamEventFlagItemCreated); }));
    // A stale stored path would report the new file under the folder's old name.
    EXPECT_EQ(flagsOf(root / "a/inner/x.txt"), 0u);
}

TEST_F(FSEventsTest, FolderMovedOutIsNoLongerReportedAndOneMovedInIs)
{
    // A sibling of root: not watched, but close enough for a plain rename to move folders in and
    // out.
    const fs::path outside = root.parent_path() / "outside";
    fs::create_directories(root / "leaving");
    fs::create_directories(outside / "arriving/inner");
    ASSERT_TRUE(start());
    fs::rename(root / "leaving", outside / "left");
    fs::rename(outside / "arriving", root / "arrived");
    ASSERT_TRUE(pumpUntil([&] { return seen(root / "arrived", kFSEventStreamEventFlagItemRenamed); }));
    EXPECT_TRUE(seen(root / "leaving", kFSEventStreamEventFlagItemRenamed | kFSEventStreamEventFlagItemIsDir));
    // What a moved-in folder held before is not news; only the folder is.
    EXPECT_EQ(flagsOf(root / "arrived/inner"), 0u);

    // Written before y.txt, so if the departed folder were still watched, its event should be
    // recorded by the time y.txt is seen.
    writeText(outside / "left/x.txt", "x");
    writeText(root / "arrived/inner/y.txt", "y");
    ASSERT_TRUE(pumpUntil([&] { return seen(root / "arrived/inner/y.txt", kFSEventStreamEventFlagItemCreated); }));
    // The search is by file name, because a leftover watch could report the file under the
    // folder's former path.
    for (const Batch& b : batches)
        for (const Event& e : b)
            EXPECT_EQ(e.path.find("x.txt"), std::string::npos) << e.path;
}

TEST_F(FSEventsTest, LinksAreReportedAsLinksAndNotEntered)
{
    // The target lies outside root, so its contents could be reported only by following the link.
    const fs::path target = root.parent_path() / "target";
    fs::create_directories(target);
    ASSERT_TRUE(start());
    fs::create_directory_symlink(target, root / "link");
    ASSERT_TRUE(pumpUntil([&] { return flagsOf(root / "link") != 0; }));
    EXPECT_EQ(flagsOf(root / "link"), kFSEventStreamEventFlagItemCreated | kFSEventStreamEventFlagItemIsSymlink);

    // Written while the link still exists; the removal after it gives the test an event to wait
    // for.
    writeText(target / "inside.txt", "x");
    fs::remove(root / "link");
    ASSERT_TRUE(pumpUntil([&] { return seen(root / "link", kFSEventStreamEventFlagItemRemoved); }));
    // Created is still present because flagsOf merges the flags of all batches.
    EXPECT_EQ(flagsOf(root / "link"), kFSEventStreamEventFlagItemCreated | kFSEventStreamEventFlagItemRemoved |
                                          kFSEventStreamEventFlagItemIsSymlink);
    EXPECT_EQ(flagsOf(root / "link/inside.txt"), 0u);
}

TEST_F(FSEventsTest, LatencyCollectsChangesIntoOneBatch)
{
    // Both files are written well within the 0.3 s latency, so they have to share a batch with one
    // merged event each.
    ASSERT_TRUE(start(0.3));
    writeText(root / "one.txt", "1");
    writeText(root / "two.txt", "2");
    ASSERT_TRUE(pumpUntil([&] { return !batches.empty(); }));
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].size(), 2u);
}

TEST_F(FSEventsTest, OverflowAsksForARescanAndWatchesFoldersMadeMeanwhile)
{
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    limitFile >> limit;
    // The limit stays 0 when the file cannot be read; a very large limit would need too many
    // changes to overflow the queue.
    if (limit <= 0 || limit > 200000)
        GTEST_SKIP() << "inotify queue limit " << limit;
    writeText(root / "a", "");
    writeText(root / "b", "");
    ASSERT_TRUE(start());
    // Alternate two files so the kernel cannot fold equal neighbours.
    for (long i = 0; i <= limit; ++i)
        chmod((root / (i % 2 ? "a" : "b")).c_str(), i % 4 < 2 ? 0600 : 0644);
    // Made when the queue is already full, so its own event is lost and only a rescan can discover
    // the folder.
    fs::create_directory(root / "late");
    ASSERT_TRUE(pumpUntil([&] { return seen(root, kFSEventStreamEventFlagMustScanSubDirs); }));
    EXPECT_TRUE(seen(root, kFSEventStreamEventFlagKernelDropped));

    // An event from inside shows that the rescan also placed a watch on the folder.
    writeText(root / "late/x.txt", "x");
    ASSERT_TRUE(pumpUntil([&] { return seen(root / "late/x.txt", kFSEventStreamEventFlagItemCreated); }));
}

TEST_F(FSEventsTest, StoppedStreamDeliversNothingAndMayBeReleasedInItsCallback)
{
    ASSERT_TRUE(start());
    // Stops, invalidates and releases the stream while its own callback is still on the stack.
    onBatch = [&] { release(); };
    writeText(root / "a.txt", "x");
    ASSERT_TRUE(pumpUntil([&] { return !batches.empty(); }));
    EXPECT_EQ(stream, nullptr);
    writeText(root / "b.txt", "x");
    // There is no event to wait for, so a short quiet spell has to show that b.txt is not
    // reported.
    settle();
    EXPECT_EQ(batches.size(), 1u);
}

TEST_F(FSEventsTest, OwnChangesAreReportedEvenWhenAskedToIgnoreThem)
{
    // Passing flags replaces the default, so FileEvents has to be named again.
    ASSERT_TRUE(start(0, kFSEventStreamCreateFlagFileEvents | kFSEventStreamCreateFlagIgnoreSelf));
    writeText(root / "mine.txt", "x");
    ASSERT_TRUE(pumpUntil([&] { return seen(root / "mine.txt", kFSEventStreamEventFlagItemCreated); }));
    // The change is delivered and also not marked as the process's own, so callers cannot rely on
    // either flag to filter their own writes.
    EXPECT_EQ(flagsOf(root / "mine.txt") & kFSEventStreamEventFlagOwnEvent, 0u);
}
