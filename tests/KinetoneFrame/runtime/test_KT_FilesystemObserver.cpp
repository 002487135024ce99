// The observer end to end: real changes in a temporary folder, watched with
// latency 0, delivered by pumping the main run loop.
#include "ObserverFixture.h"

#include <sys/stat.h>

using namespace kt_test;
using KT_FilesystemObserver::LinkMapping;
using KT_FilesystemObserver::detail::getSymLinkPathsAndUpdateMapping;
using KT_FilesystemObserver::detail::mapToObservedPath;
namespace fs = std::filesystem;

namespace {
using Calls = std::vector<std::string>;
}

// The number after "end" tells the listener whether a rescan is needed: 0 when the whole batch was
// understood, 1 when something in it was not.
TEST_F(ObserverTest, NewFileWrittenInOneGoIsOneCreation)
{
    ASSERT_TRUE(observer->observe(bfs::path(root)));
    EXPECT_TRUE(observer->isRunning());
    write(root + "/a.txt", "hello");
    ASSERT_TRUE(nextBatch());
    EXPECT_EQ(listener.calls, (Calls{"begin", "created file " + root + "/a.txt", "end 0"}));
}

// The first write comes before observe, so the creation lies outside the watch and only the second
// write is heard.
TEST_F(ObserverTest, FileSavedInPlaceIsModified)
{
    write(root + "/a.txt", "one");
    ASSERT_TRUE(observer->observe(bfs::path(root)));
    write(root + "/a.txt", "two");
    ASSERT_TRUE(nextBatch());
    EXPECT_EQ(listener.calls, (Calls{"begin", "modified file " + root + "/a.txt", "end 0"}));
}

// A changed name within one parent folder is a rename, while a changed parent folder is a move.
// The listener keeps adding to its calls, so they are cleared before each new step.
TEST_F(ObserverTest, RenameInOneFolderAndMoveToASibling)
{
    fs::create_directories(root + "/one");
    fs::create_directories(root + "/two");
    write(root + "/one/a.txt");
    write(root + "/one/m.txt");
    ASSERT_TRUE(observer->observe(bfs::path(root)));

    fs::rename(root + "/one/a.txt", root + "/one/b.txt");
    ASSERT_TRUE(nextBatch());
    EXPECT_EQ(listener.calls, (Calls{"begin", "renamed file " + root + "/one/a.txt " + root + "/one/b.txt", "end 0"}));

    listener.calls.clear();
    fs::rename(root + "/one/m.txt", root + "/two/m.txt");
    ASSERT_TRUE(nextBatch());
    EXPECT_EQ(listener.calls, (Calls{"begin", "moved file " + root + "/one/m.txt " + root + "/two/m.txt", "end 0"}));

    listener.calls.clear();
    // The folder still holds m.txt, yet one call for the folder is expected and none for the file
    // inside it. A listener has to carry the new prefix over to the contents itself.
    fs::rename(root + "/two", root + "/three");
    ASSERT_TRUE(nextBatch());
    EXPECT_EQ(listener.calls, (Calls{"begin", "renamed dir " + root + "/two " + root + "/three", "end 0"}));
}

// A change of mode matches none of the listener's item calls, so the batch holds no item and ends
// with 1. The log names the event that was left over.
TEST_F(ObserverTest, LonePermissionChangeAsksForARescan)
{
    write(root + "/a.txt");
    ASSERT_TRUE(observer->observe(bfs::path(root)));
    LogCapture log;
    chmod((root + "/a.txt").c_str(), 0600);
    ASSERT_TRUE(nextBatch());
    EXPECT_EQ(listener.calls, (Calls{"begin", "end 1"}));
    // The match stops at "(0x" because the event id follows there, and for a real event the system
    // chooses it.
    EXPECT_NE(log.take().find("unprocessed fs event #0:'" + root + "/a.txt' - ItemInodeMetaMod, ItemIsFile (0x"), std::string::npos);
}

// A mapping entry holds the link's target first and the link's own path second. The write happens
// at outside/sub/p.txt; the prefix "outside" is exchanged for root/link and the rest, sub/p.txt,
// is kept.
TEST_F(ObserverTest, ChangesBehindALinkAreReportedThroughTheLink)
{
    fs::create_directories(at("outside/sub"));
    fs::create_directory_symlink(at("outside"), root + "/link");
    ASSERT_TRUE(observer->observe(bfs::path(root)));
    ASSERT_EQ(observer->linkMapping().size(), 1u);
    EXPECT_EQ(observer->linkMapping()[0].first.string(), at("outside"));
    EXPECT_EQ(observer->linkMapping()[0].second.string(), root + "/link");

    write(at("outside/sub/p.txt"));
    ASSERT_TRUE(nextBatch());
    EXPECT_EQ(listener.calls, (Calls{"begin", "created file " + root + "/link/sub/p.txt", "end 0"}));
}

// The write goes to real/p.txt, but the caller asked for "alias" and must get paths that start
// with it. The given path therefore needs a mapping entry too, not just the links found below it.
TEST_F(ObserverTest, AWatchedPathThatIsALinkIsHeardUnderItsOwnName)
{
    fs::create_directories(at("real"));
    fs::create_directory_symlink(at("real"), at("alias"));
    ASSERT_TRUE(observer->observe(bfs::path(at("alias"))));
    write(at("real/p.txt"));
    ASSERT_TRUE(nextBatch());
    EXPECT_EQ(listener.calls, (Calls{"begin", "created file " + at("alias/p.txt"), "end 0"}));
}

// The link mapping is built by observe and update and does not follow the disk in between. A link
// made later stays unknown until update is called.
TEST_F(ObserverTest, UpdatePicksUpALinkMadeSince)
{
    fs::create_directories(at("later"));
    ASSERT_TRUE(observer->observe(bfs::path(root)));
    EXPECT_TRUE(observer->linkMapping().empty());
    fs::create_directory_symlink(at("later"), root + "/link");
    // This batch has to be taken and cleared first; otherwise the link's own creation would stand
    // among the calls expected for q.txt.
    ASSERT_TRUE(nextBatch()); // the link itself appears
    listener.calls.clear();

    ASSERT_TRUE(observer->update());
    EXPECT_EQ(observer->linkMapping().size(), 1u);
    write(at("later/q.txt"));
    ASSERT_TRUE(nextBatch());
    EXPECT_EQ(listener.calls, (Calls{"begin", "created file " + root + "/link/q.txt", "end 0"}));
}

// A plain file in the list is dropped silently, while a path that does not exist makes the whole
// call fail.
TEST_F(ObserverTest, ObserveKeepsOnlyExistingFoldersAndFailsOnAMissingPath)
{
    write(root + "/file.txt");
    ASSERT_TRUE(observer->observe(std::vector<bfs::path>{root, root + "/file.txt"}));
    EXPECT_EQ(observer->observedFolders(), std::vector<bfs::path>{root});

    LogCapture log;
    EXPECT_FALSE(observer->observe(std::vector<bfs::path>{root, root + "/missing"}));
    EXPECT_NE(log.take().find("Error collecting sym links: "), std::string::npos);
    // The failed call has ended the stream that was running before, but the stored folders are
    // still those of the last successful call. That is what lets update start again without being
    // given a list.
    EXPECT_FALSE(observer->isRunning());
    EXPECT_EQ(observer->observedFolders(), std::vector<bfs::path>{root});

    // update watches the stored folders again.
    EXPECT_TRUE(observer->update());
    EXPECT_TRUE(observer->isRunning());
}

// An empty list returns false because nothing is being watched afterwards, yet it still ends the
// earlier stream. The stop calls then return true although nothing runs, so a caller may stop
// twice.
TEST_F(ObserverTest, EmptyListStopsARunningStream)
{
    ASSERT_TRUE(observer->observe(bfs::path(root)));
    EXPECT_FALSE(observer->observe(std::vector<bfs::path>{}));
    EXPECT_FALSE(observer->isRunning());
    write(root + "/a.txt");
    platform::RunLoop::main().runFor(0.2); // only shows that nothing arrives
    EXPECT_EQ(listener.calls, Calls{});
    EXPECT_TRUE(observer->stop());
    EXPECT_TRUE(observer->stop());
}

// Adding a listener twice keeps one entry, and removing one that is absent changes nothing. The
// fixture's own listener is first in the list because it was added before the test body ran.
TEST_F(ObserverTest, ListenersAreKeptOnceAndInOrder)
{
    RecordingListener a, b;
    KT_FilesystemObserver::Observer& o = *observer;
    o.addListener(&a);
    o.addListener(&a);
    o.addListener(&b);
    o.removeListener(&b);
    o.removeListener(&b);
    o.addListener(&b);
    using List = std::vector<KT_FilesystemObserver::Listener*>;
    EXPECT_EQ(o.listeners(), (List{&listener, &a, &b}));
    o.removeListener(&a);
    EXPECT_EQ(o.listeners(), (List{&listener, &b}));
    // The observer keeps plain pointers, and a and b end with this function, so both must be taken
    // out before it returns.
    o.removeListener(&b);
}

// Stopping from inside a callback ends the stream but not the batch in progress: the creation and
// the closing "end 0" still arrive, so a listener always gets its matching end.
TEST_F(ObserverTest, ListenerMayStopTheObserverDuringABatch)
{
    ASSERT_TRUE(observer->observe(bfs::path(root)));
    listener.onCall = [&](const std::string& call) {
        if (call == "begin")
            observer->stop();
    };
    write(root + "/a.txt");
    ASSERT_TRUE(nextBatch());
    EXPECT_EQ(listener.calls, (Calls{"begin", "created file " + root + "/a.txt", "end 0"}));
    EXPECT_FALSE(observer->isRunning());
}

TEST(ObserverLinks, OneWatchPerLinkTargetAndTheLinksMapped)
{
    TestHome home;
    // Link targets come back resolved. If the temporary folder itself lay behind a link,
    // unresolved expected paths would differ from them.
    const std::string base = fs::canonical(home.root()).string();
    fs::create_directories(base + "/tree/a");
    fs::create_directories(base + "/target");
    fs::create_directory_symlink(base + "/target", base + "/tree/first");
    fs::create_directory_symlink(base + "/target", base + "/tree/a/second");
    fs::create_directory_symlink(base + "/target", base + "/root-link");

    // The old entry shows that the mapping is replaced and not added to; it must be gone after the
    // call.
    LinkMapping mapping{{"/stale", "/stale"}};
    const auto watch = getSymLinkPathsAndUpdateMapping({base + "/tree"}, mapping);
    // Both links in the tree lead to one target, which is watched once. Only tree/first, the one
    // nearer the top, is mapped, so a change in the target is reported under a single path. The
    // link outside the tree plays no part.
    EXPECT_EQ(watch, (std::vector<bfs::path>{base + "/tree", base + "/target"}));
    EXPECT_EQ(mapping, (LinkMapping{{base + "/target", base + "/tree/first"}}));

    // A given path that is itself a link is replaced by its target.
    const auto direct = getSymLinkPathsAndUpdateMapping({base + "/root-link"}, mapping);
    EXPECT_EQ(direct, std::vector<bfs::path>{base + "/target"});
    EXPECT_EQ(mapping, (LinkMapping{{base + "/target", base + "/root-link"}}));
}

// Entries are tried in order, so the longer "/t/Drums" must stand before "/t" to win. A prefix
// counts only at a folder boundary: "/t2/x" does not match "/t" and comes back unchanged. The
// slash that ends "/u/" is not doubled in "/w/slash/x".
TEST(ObserverLinks, ReportedPathsMapThroughTheFirstMatchingLink)
{
    const LinkMapping mapping{{"/t/Drums", "/w/link"}, {"/t", "/w/all"}, {"/u/", "/w/slash"}};
    const struct {
        const char* reported;
        const char* observed;
    } cases[] = {
        {"/t/Drums", "/w/link"},
        {"/t/Drums/kick.txt", "/w/link/kick.txt"},
        {"/t/Drums Extra/kick.txt", "/w/all/Drums Extra/kick.txt"}, // a longer folder name is another folder
        {"/u/x", "/w/slash/x"},
        {"/t2/x", "/t2/x"},
        {"/other/x", "/other/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapToObservedPath(c.reported, mapping).string(), c.observed) << c.reported;
}
