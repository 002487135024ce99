// Batches handed straight to the decoder, for the cases the file system will
// not produce on request (Finder flags, unknown bits, ambiguous moves).
#include "ObserverFixture.h"
#include "PlatformFSEvents.h"

#include <stdexcept>
#include <utility>

using namespace kt_test;
using KT_FilesystemObserver::detail::flagNames;
using KT_FilesystemObserver::detail::fsEventCallback;

namespace {

// One flag word holds both what happened and what kind of item it happened to, so a batch entry
// reads as change | kind.
constexpr uint32_t kCreated = kFSEventStreamEventFlagItemCreated, kRemoved = kFSEventStreamEventFlagItemRemoved,
                   kModified = kFSEventStreamEventFlagItemModified, kRenamed = kFSEventStreamEventFlagItemRenamed,
                   kFile = kFSEventStreamEventFlagItemIsFile, kDir = kFSEventStreamEventFlagItemIsDir,
                   kLink = kFSEventStreamEventFlagItemIsSymlink;

// Uses the fixture's observer and listener but no running stream. The decoder is called directly,
// so the listener's calls are complete when send returns and no run loop has to be pumped.
class BatchTest : public ObserverTest {
protected:
    // Splits the events into the three parallel arrays that the callback takes. The path pointers
    // refer to the strings in events, which the caller keeps alive until the call is over.
    void send(const std::vector<std::pair<std::string, uint32_t>>& events)
    {
        std::vector<const char*> paths;
        std::vector<uint32_t> flags;
        std::vector<uint64_t> ids;
        for (const auto& [p, f] : events) {
            paths.push_back(p.c_str());
            flags.push_back(f);
            // The ids count up from 0x100: the size is read before the element is added, so the
            // first event gets 0x100 and the second 0x101. Log messages can then be compared with
            // a known id.
            ids.push_back(0x100 + ids.size());
        }
        fsEventCallback(nullptr, observer.get(), events.size(), paths.data(), flags.data(), ids.data());
    }
    using Calls = std::vector<std::string>;
};

} // namespace

// A batch made up only of noise does not even produce "begin" and "end", so a listener is not
// woken for it. A file both created and removed within one event comes to nothing, and a new empty
// file is passed over.
TEST_F(BatchTest, NoiseCallsNoListener)
{
    write(at("a.txt"));
    const struct {
        const char* name;
        std::vector<std::pair<std::string, uint32_t>> batch;
    } cases[] = {
        {"empty batch", {}},
        {".DS_Store", {{at(".DS_Store"), kCreated | kModified | kFile}, {at("x/.DS_Store"), kRemoved | kFile}}},
        {"Finder information", {{at("a.txt"), kFSEventStreamEventFlagItemFinderInfoMod | kFile}}},
        {"extended attributes", {{at("a.txt"), kFSEventStreamEventFlagItemXattrMod | kFSEventStreamEventFlagItemInodeMetaMod | kFile}}},
        {"created and removed", {{at("gone.txt"), kCreated | kRemoved | kFile}}},
        {"new empty file", {{at("empty.txt"), kCreated | kFile}}},
    };
    // The file must exist with size 0 here; the last case is about an empty file, not a missing
    // one.
    write(at("empty.txt"), "");
    for (const auto& c : cases) {
        listener.calls.clear();
        send(c.batch);
        EXPECT_EQ(listener.calls, Calls{}) << c.name;
    }
}

// The calls come in the order of the events. cloned.txt is never written, so a clone is reported
// without its size being read, unlike a plain creation. The kind of the deleted folder can only
// come from its flag, as nothing is left to look at.
TEST_F(BatchTest, CreationsAndChanges)
{
    write(at("new.txt"), "data");
    write(at("old.txt"), "data");
    std::filesystem::create_directories(at("folder"));
    send({{at("new.txt"), kCreated | kModified | kFile},
          {at("folder"), kCreated | kDir},
          {at("old.txt"), kModified | kFile},
          {at("cloned.txt"), kFSEventStreamEventFlagItemCloned | kFile},
          {at("deleted"), kRemoved | kDir}});
    EXPECT_EQ(listener.calls, (Calls{"begin", "created file " + at("new.txt"), "created dir " + at("folder"),
                                     "modified file " + at("old.txt"), "created file " + at("cloned.txt"),
                                     "removed dir " + at("deleted"), "end 0"}));
}

// The modification stands before the creation on purpose. To drop it, the decoder must know about
// the creation later in the batch, so it cannot decide event by event.
TEST_F(BatchTest, WritesOfANewFileAreNoSeparateChange)
{
    write(at("new.txt"), "data");
    // The same path twice (two reported paths can map to one observed path).
    send({{at("new.txt"), kModified | kFile}, {at("new.txt"), kCreated | kFile}});
    EXPECT_EQ(listener.calls, (Calls{"begin", "created file " + at("new.txt"), "end 0"}));
}

// A new file whose size cannot be read is skipped; only a file that is there and still cannot be measured is a
// possible problem. One gone again before it was looked at (a save's temporary file, renamed at once) is an
// ordinary event.
TEST_F(BatchTest, UnreadableOrEmptyNewFilesAreSkippedAndOnlyAnUnmeasurableOneIsAProblem)
{
    write(at("empty.txt"), "");
    // A folder announced with the file flag is there but has no file size to read, which forces
    // the size error.
    std::filesystem::create_directories(at("said to be a file"));
    LogCapture log;
    // The empty file also carries the modified flag, which is what its message mentions: something
    // was written, yet the size is 0. The two names with a leading dot are not on disk at all.
    send({{at("empty.txt"), kCreated | kModified | kFile},
          {at(".First.z2i.Ab12Cd"), kCreated | kFile},
          {at("gone/.Second.z2i.Ef34Gh"), kCreated | kFile},
          {at("said to be a file"), kCreated | kFile}});
    const std::string text = log.take();
    EXPECT_EQ(listener.calls, Calls{});
    EXPECT_NE(text.find("possible problem observing '" + at("empty.txt") + "': file created and modified."), std::string::npos) << text;
    EXPECT_EQ(text.find("possible problem observing '" + at(".First.z2i.Ab12Cd") + "'"), std::string::npos) << text;
    EXPECT_EQ(text.find("possible problem observing '" + at("gone/.Second.z2i.Ef34Gh") + "'"), std::string::npos) << text;
    EXPECT_NE(text.find("possible problem observing '" + at("said to be a file") + "': error accessing file size - '"),
              std::string::npos) << text;
}

// What lies on disk decides the role of each half: a path that is gone is the old one, a path that
// exists is the new one. A lone half is then a creation if it exists and a removal if it does not.
TEST_F(BatchTest, RenameHalvesArePaired)
{
    std::filesystem::create_directories(at("a"));
    std::filesystem::create_directories(at("b"));
    // Just the new paths are written. The old ones, such as a/old.txt and a/moved.txt, must stay
    // absent, or the halves could not be told apart.
    write(at("a/new.txt"));
    write(at("b/moved.txt"));
    write(at("b/in.txt"));
    const struct {
        const char* name;
        std::vector<std::pair<std::string, uint32_t>> batch;
        // In the last case no two halves fit: a/x.txt is gone but shares neither folder nor name
        // with the others, and the two paths in b both exist. Each is passed on as a rename with
        // an empty second path, and the batch asks for a rescan.
        Calls calls;
    } cases[] = {
        {"rename in one folder", {{at("a/old.txt"), kRenamed | kFile}, {at("a/new.txt"), kRenamed | kFile}},
         {"begin", "renamed file " + at("a/old.txt") + " " + at("a/new.txt"), "end 0"}},
        {"move to another folder", {{at("a/moved.txt"), kRenamed | kFile}, {at("b/moved.txt"), kRenamed | kFile}},
         {"begin", "moved file " + at("a/moved.txt") + " " + at("b/moved.txt"), "end 0"}},
        {"moved in from outside", {{at("b/in.txt"), kRenamed | kFile}}, {"begin", "created file " + at("b/in.txt"), "end 0"}},
        {"moved out", {{at("a/out.txt"), kRenamed | kFile}}, {"begin", "removed file " + at("a/out.txt"), "end 0"}},
        {"halves that do not match", {{at("a/x.txt"), kRenamed | kFile}, {at("b/moved.txt"), kRenamed | kFile}, {at("b/in.txt"), kRenamed | kFile}},
         {"begin", "renamed file " + at("a/x.txt") + " ", "renamed file " + at("b/moved.txt") + " ",
          "renamed file " + at("b/in.txt") + " ", "end 1"}},
    };
    for (const auto& c : cases) {
        listener.calls.clear();
        send(c.batch);
        EXPECT_EQ(listener.calls, c.calls) << c.name;
    }
}

// a/x.txt and b/x.txt are gone, c/x.txt and d/x.txt exist, and all four share a name. Either
// source could belong to either target, so no pairing is certain.
TEST_F(BatchTest, TwoMovesOfEquallyNamedFilesAskForARescan)
{
    for (const char* d : {"a", "b", "c", "d"})
        std::filesystem::create_directories(at(d));
    write(at("c/x.txt"));
    write(at("d/x.txt"));
    LogCapture log;
    send({{at("a/x.txt"), kRenamed | kFile}, {at("c/x.txt"), kRenamed | kFile},
          {at("b/x.txt"), kRenamed | kFile}, {at("d/x.txt"), kRenamed | kFile}});
    EXPECT_NE(log.take().find("ERROR: Can not process fs events. Non conclusive or unknown operation. Need rescan!"), std::string::npos);
    ASSERT_FALSE(listener.calls.empty());
    EXPECT_EQ(listener.calls.front(), "begin");
    EXPECT_EQ(listener.calls.back(), "end 1");
    // Begin, one call for each of the four halves, and end. The calls in between are left open,
    // since the rescan makes up for them.
    EXPECT_EQ(listener.calls.size(), 6u);
}

// Both flags on a link contradict each other, so the disk decides. The link that exists is a
// creation, of kind dir because it leads to a folder; the one that is gone is a removal. For a
// plain file the same flags call nobody.
TEST_F(BatchTest, LinkReportedAsCreatedAndRemovedFollowsWhatIsThere)
{
    std::filesystem::create_directories(at("target"));
    std::filesystem::create_directory_symlink(at("target"), at("link"));
    send({{at("link"), kCreated | kRemoved | kLink}, {at("gone"), kCreated | kRemoved | kLink}});
    EXPECT_EQ(listener.calls, (Calls{"begin", "created dir " + at("link"), "removed file " + at("gone"), "end 0"}));
}

// Once a link is deleted, nothing on disk tells whether it led to a folder. The mapping still
// holds root/link as a folder link, so it is "dir"; root/other is not in it and falls back to
// "file".
TEST_F(BatchTest, KindOfARemovedLinkComesFromTheLinkMapping)
{
    std::filesystem::create_directories(at("outside"));
    std::filesystem::create_directory_symlink(at("outside"), root + "/link");
    // Observing has to come before the deletion, because the link enters the mapping only while it
    // exists.
    ASSERT_TRUE(observer->observe(bfs::path(root)));
    std::filesystem::remove(root + "/link");
    send({{root + "/link", kRemoved | kLink}, {root + "/other", kRemoved | kLink}});
    EXPECT_EQ(listener.calls, (Calls{"begin", "removed dir " + root + "/link", "removed file " + root + "/other", "end 0"}));
}

// Here the metadata flag stands alone. Together with the extended attribute flag it counts as
// noise and calls nobody. In the message, #0 is the place in the batch and 0x100 the id given by
// send.
TEST_F(BatchTest, ChangesOfPermissionsAloneAskForARescan)
{
    write(at("a.txt"));
    LogCapture log;
    send({{at("a.txt"), kFSEventStreamEventFlagItemInodeMetaMod | kFile}});
    EXPECT_NE(log.take().find("unprocessed fs event #0:'" + at("a.txt") + "' - ItemInodeMetaMod, ItemIsFile (0x100)"), std::string::npos);
    EXPECT_EQ(listener.calls, (Calls{"begin", "end 1"}));
}

TEST_F(BatchTest, FlagNamesInBitOrderAndUnknownBitsLogged)
{
    EXPECT_EQ(flagNames(0), "");
    EXPECT_EQ(flagNames(kCreated | kModified | kFile), "ItemCreated, ItemModified, ItemIsFile");
    EXPECT_EQ(flagNames(0x1 | 0x400000), "MustScanSubDirs, ItemCloned");
    LogCapture log;
    // An unknown bit is left out of the names and reported in the log. The message shows the whole
    // word in binary, with bit 23 for 0x800000 and bit 9 for the removal, and then the unknown
    // part alone.
    EXPECT_EQ(flagNames(0x800000 | kRemoved), "ItemRemoved");
    EXPECT_NE(log.take().find("ERROR: flags 0b100000000000001000000000 contain unmapped flags 0x800000"), std::string::npos);
}

// The exception is caught around each single call, so the thrower still hears "end 0". Its
// override does not record, which is why the creation is missing from its own list.
TEST_F(BatchTest, AThrowingListenerCostsOnlyItsOwnCall)
{
    struct Thrower : RecordingListener {
        void itemCreated(const bfs::path&, int) override { throw std::runtime_error("boom"); }
    } thrower;
    // Taking the fixture's listener out and adding it again puts it behind the thrower. In the
    // other order it would have been called before the exception and would prove nothing.
    observer->removeListener(&listener);
    observer->addListener(&thrower);
    observer->addListener(&listener);
    write(at("a.txt"));
    LogCapture log;
    send({{at("a.txt"), kCreated | kFile}});
    EXPECT_NE(log.take().find("ERROR: Caught exception while handling file event [file '" + at("a.txt") + "' created.]: boom"),
              std::string::npos);
    EXPECT_EQ(thrower.calls, (Calls{"begin", "end 0"}));
    EXPECT_EQ(listener.calls, (Calls{"begin", "created file " + at("a.txt"), "end 0"}));
    // The thrower is a local object, so the observer must let go of it before the test returns.
    observer->removeListener(&thrower);
}

// The first listener removes the second during "begin", before the second has had its turn. It
// does not hear even that "begin", so membership has to be checked again at the time of each call.
TEST_F(BatchTest, AListenerRemovedDuringABatchHearsNothingMore)
{
    RecordingListener second;
    observer->addListener(&second);
    listener.onCall = [&](const std::string& call) {
        if (call == "begin")
            observer->removeListener(&second);
    };
    write(at("a.txt"));
    send({{at("a.txt"), kCreated | kFile}});
    EXPECT_EQ(second.calls, Calls{});
    EXPECT_EQ(listener.calls, (Calls{"begin", "created file " + at("a.txt"), "end 0"}));
}
