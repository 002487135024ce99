/*
 * Watches folder trees through inotify and hands the changes, merged per path, to a callback on a
 * run loop. FSEventStreamCreate only stores settings; scheduling must come before
 * FSEventStreamStart, which opens the inotify descriptor, watches the trees and attaches the run
 * loop source. When the descriptor becomes readable, drain turns raw events into the pending
 * batch, and deliver passes that batch on at once or from a timer, depending on the latency and
 * the no-defer flag. The watch map ties inotify descriptors to folder paths, so it has to follow
 * each rename, removal and new folder, or later events would carry wrong paths. Stopping,
 * invalidating and releasing all go through close, which also drops undelivered events.
 */
#include "PlatformFSEvents.h"

#include "PlatformRunLoop.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {

// Ids grow across every stream of the process, as the system's do.
std::atomic<FSEventStreamEventId> sLastEventId{0};

// IN_ONLYDIR makes inotify refuse anything that is not a folder, so a root that is a plain file,
// or a folder replaced by a file after it was listed, gets no watch.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The size check keeps "/" itself intact: "/data//" becomes "/data", while "/" stays "/".
std::string withoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Strictly below: a folder is not under itself. The separator test keeps siblings apart, so
// "/a/bc" is not under "/a/b" although the prefix matches.
bool isUnder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Uses lstat so that the link itself is examined, not its target. A path that no longer exists
// gives false, which is why removals consult the links set instead.
bool isLink(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

struct FSEventStreamObject {
    FSEventStreamCallback callback = nullptr;
    void* info = nullptr;
    std::vector<std::string> roots;
    double latency = 0;
    FSEventStreamCreateFlags flags = 0;

    platform::RunLoop* loop = nullptr;
    platform::RunLoopMode mode{};
    // Negative while stopped; FSEventStreamStart and drain use this as the running test.
    int fd = -1;
    std::unique_ptr<platform::RunLoopSource> source;
    std::unique_ptr<platform::RunLoopTimer> timer;

    std::unordered_map<int, std::string> watches; // descriptor -> folder path
    std::unordered_set<std::string> links;        // symbolic links seen in the trees, so removals keep their kind

    struct Pending {
        std::string path;
        FSEventStreamEventFlags flags;
        FSEventStreamEventId id;
    };
    std::vector<Pending> pending; // one entry per path, flags merged, in order of first change
    // Maps a path to its position in pending. The positions hold because entries are only
    // appended, and both containers are emptied together.
    std::unordered_map<std::string, size_t> pendingIndex;
    // Far enough in the past that the first event of a no-defer stream finds its latency already
    // over.
    double lastDelivery = -1e300;

    // Depth of callback calls now on the stack. It is a count, not a flag, because a callback that
    // runs the loop itself can cause a nested delivery.
    int delivering = 0;
    bool releasePending = false;

    ~FSEventStreamObject() { close(); }

    // Can be repeated, and leaves the settings and roots in place so the stream can be started
    // again. The timer and source hold this object as their context and the source was built on
    // the descriptor, so both go before the descriptor is closed.
    void close()
    {
        timer.reset();
        source.reset();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        watches.clear();
        links.clear();
        pending.clear();
        pendingIndex.clear();
    }

    // An id of zero asks for the next process-wide one, so real ids start at 1. A repeated path
    // keeps its place but takes the newer id: "a" created (id 5), "b" created (6), "a" modified
    // (7) gives "a" with Created|Modified and id 7, then "b" with id 6. Ids within a batch
    // therefore need not ascend.
    void add(const std::string& path, FSEventStreamEventFlags f, FSEventStreamEventId id = 0)
    {
        if (!id)
            id = ++sLastEventId;
        auto [it, inserted] = pendingIndex.emplace(path, pending.size());
        if (inserted)
            pending.push_back({path, f, id});
        else {
            pending[it->second].flags |= f;
            pending[it->second].id = id;
        }
    }

    bool isRoot(const std::string& path) const
    {
        for (const std::string& r : roots)
            if (r == path)
                return true;
        return false;
    }

    // Watches a folder and every real folder below it. With reportContents,
    // what the folders already hold is reported as created: a folder that
    // just appeared may have been filled before its watch existed.
    void watchTree(const std::string& top, bool followTop, bool reportContents)
    {
        std::unordered_set<int> visited;
        std::deque<std::string> queue{top};
        bool first = true;
        while (!queue.empty()) {
            const std::string folder = queue.front();
            queue.pop_front();
            // Only the top may be reached through a link, and only when the caller asks for it, as
            // for roots. Below it, a folder swapped for a link after being listed is refused
            // instead of followed out of the tree.
            const uint32_t mask = kWatchMask | (first && followTop ? 0u : uint32_t(IN_DONT_FOLLOW));
            first = false;
            const int wd = inotify_add_watch(fd, folder.c_str(), mask);
            // inotify returns the same descriptor when the same folder is added twice, so a repeat
            // within this walk is recognised here and not listed again.
            if (wd < 0 || !visited.insert(wd).second)
                continue;
            auto known = watches.find(wd);
            if (known != watches.end() && known->second != folder)
                continue; // the same folder under another watched path: watched there already
            // A folder already known under this same path is still listed again. The rescan after
            // an overflow depends on that to find new subfolders inside folders that were watched
            // all along.
            watches[wd] = folder;
            DIR* dir = opendir(folder.c_str());
            if (!dir)
                continue;
            while (dirent* e = readdir(dir)) {
                if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
                    continue;
                const std::string child = folder + "/" + e->d_name;
                unsigned char type = e->d_type;
                // Some file systems do not fill in the entry type. lstat keeps a link to a folder
                // classed as a link, so it is not queued; an entry that vanished meanwhile is
                // skipped.
                if (type == DT_UNKNOWN) {
                    struct stat st{};
                    if (lstat(child.c_str(), &st) != 0)
                        continue;
                    type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
                }
                // Whatever is neither folder nor link, such as a socket or pipe, counts as a file.
                FSEventStreamEventFlags kind = kFSEventStreamEventFlagItemIsFile;
                if (type == DT_DIR) {
                    kind = kFSEventStreamEventFlagItemIsDir;
                    queue.push_back(child);
                } else if (type == DT_LNK) {
                    kind = kFSEventStreamEventFlagItemIsSymlink;
                    links.insert(child);
                }
                // An item created after the watch was set may be both listed here and reported by
                // inotify; add merges the two into one entry if they fall in the same batch.
                if (reportContents)
                    add(child, kFSEventStreamEventFlagItemCreated | kind);
            }
            closedir(dir);
        }
    }

    // Without this, folders moved out of the trees would go on reporting under their old paths.
    // Events still queued for a removed descriptor, including its IN_IGNORED, find no entry in
    // handle and are dropped.
    void forgetTree(const std::string& folder)
    {
        for (auto it = watches.begin(); it != watches.end();) {
            if (it->second == folder || isUnder(it->second, folder)) {
                inotify_rm_watch(fd, it->first);
                it = watches.erase(it);
            } else
                ++it;
        }
    }

    // inotify watches follow the folder, not its name, so only the stored paths change. Renaming
    // "/a/b" to "/a/c" turns "/a/b/x" into "/a/c" plus "/x".
    void renameTree(const std::string& from, const std::string& to)
    {
        for (auto& [wd, path] : watches)
            if (path == from || isUnder(path, from))
                path = to + path.substr(from.size());
        // New names are collected apart, since inserting into the set during the loop could rehash
        // it and invalidate the iterator.
        std::unordered_set<std::string> moved;
        for (auto it = links.begin(); it != links.end();) {
            if (isUnder(*it, from)) {
                moved.insert(to + it->substr(from.size()));
                it = links.erase(it);
            } else
                ++it;
        }
        links.insert(moved.begin(), moved.end());
    }

    void overflowed()
    {
        // Events were lost: tell the callback to rescan, and pick up the
        // folders that appeared meanwhile so later changes are seen.
        for (const std::string& r : roots)
            add(r, kFSEventStreamEventFlagMustScanSubDirs | kFSEventStreamEventFlagKernelDropped);
        for (const std::string& r : roots)
            watchTree(r, true, false);
    }

    // Reads every queued inotify event into the pending batch.
    void drain()
    {
        struct MoveHalf {
            std::string path;
            bool isDir;
        };
        // Lives for one drain only, so a rename is paired when both halves are read in the same
        // drain. If the second half arrives later, the folder has been forgotten by then and
        // handle watches it anew as one moved in.
        std::unordered_map<uint32_t, MoveHalf> movedFrom; // by cookie
        alignas(inotify_event) char buffer[64 * 1024];
        while (fd >= 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break; // EAGAIN: drained
            for (ssize_t off = 0; off < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buffer + off);
                // Records vary in length: len counts the name with its zero padding, and is 0 when
                // there is no name. A 16-byte header with a name padded to 16 bytes advances by
                // 32.
                off += ssize_t(sizeof(inotify_event) + ev->len);
                handle(*ev, movedFrom);
            }
        }
        // The other half never came: moved out of the watched trees.
        for (auto& [cookie, half] : movedFrom)
            if (half.isDir)
                forgetTree(half.path);
    }

    // A template because the map's value type is local to drain and cannot be named here.
    template <class Moves> void handle(const inotify_event& ev, Moves& movedFrom)
    {
        // Must come before the lookup: an overflow event belongs to no watch and carries
        // descriptor -1.
        if (ev.mask & IN_Q_OVERFLOW) {
            overflowed();
            return;
        }
        auto w = watches.find(ev.wd);
        if (w == watches.end())
            return;
        // The kernel has already dropped this watch, because its folder was deleted or unmounted,
        // so only the map entry is left to remove.
        if (ev.mask & IN_IGNORED) {
            watches.erase(w);
            return;
        }
        const bool isDir = (ev.mask & IN_ISDIR) != 0;
        if (ev.len == 0 || ev.name[0] == 0) {
            // The watched folder itself: its parent's watch reports it, except for a root.
            if (!isRoot(w->second))
                return;
            FSEventStreamEventFlags f = 0;
            if (ev.mask & IN_DELETE_SELF)
                f = kFSEventStreamEventFlagItemRemoved;
            else if (ev.mask & IN_MOVE_SELF)
                f = kFSEventStreamEventFlagItemRenamed;
            else if (ev.mask & IN_ATTRIB)
                f = kFSEventStreamEventFlagItemInodeMetaMod;
            // An unmount sets none of the bits above, so f stays zero and nothing is reported.
            if (f)
                add(w->second, f | kFSEventStreamEventFlagItemIsDir);
            return;
        }
        const std::string path = w->second + "/" + ev.name;
        const bool gone = (ev.mask & (IN_DELETE | IN_MOVED_FROM)) != 0;
        FSEventStreamEventFlags kind = kFSEventStreamEventFlagItemIsFile;
        if (isDir)
            kind = kFSEventStreamEventFlagItemIsDir;
        else if (gone ? links.erase(path) > 0 : isLink(path)) {
            kind = kFSEventStreamEventFlagItemIsSymlink;
            if (!gone)
                links.insert(path);
        }

        if (ev.mask & IN_CREATE) {
            add(path, kFSEventStreamEventFlagItemCreated | kind);
            if (isDir)
                watchTree(path, false, true);
        } else if (ev.mask & IN_DELETE) {
            add(path, kFSEventStreamEventFlagItemRemoved | kind);
        } else if (ev.mask & IN_MODIFY) {
            add(path, kFSEventStreamEventFlagItemModified | kind);
        } else if (ev.mask & IN_ATTRIB) {
            add(path, kFSEventStreamEventFlagItemInodeMetaMod | kind);
        } else if (ev.mask & IN_MOVED_FROM) {
            add(path, kFSEventStreamEventFlagItemRenamed | kind);
            movedFrom[ev.cookie] = {path, isDir};
        } else if (ev.mask & IN_MOVED_TO) {
            // Both halves of one rename carry consecutive ids.
            add(path, kFSEventStreamEventFlagItemRenamed | kind);
            auto from = movedFrom.find(ev.cookie);
            if (from != movedFrom.end()) {
                if (isDir)
                    renameTree(from->second.path, path);
                // Taking the half out matters: drain forgets the tree of each folder left in the
                // map.
                movedFrom.erase(from);
            } else if (isDir) {
                watchTree(path, false, false); // moved in from outside
            }
        }
    }

    // Hands the pending batch to the callback. False when the stream was
    // released inside the callback and is gone.
    bool deliver()
    {
        if (pending.empty())
            return true;
        // The swap gives the callback a batch of its own. Its path pointers stay valid even if the
        // callback stops the stream, and events added by a nested drain go into the next batch.
        std::vector<Pending> batch;
        batch.swap(pending);
        pendingIndex.clear();
        std::vector<const char*> paths;
        std::vector<FSEventStreamEventFlags> flagWords;
        std::vector<FSEventStreamEventId> ids;
        for (const Pending& p : batch) {
            paths.push_back(p.path.c_str());
            flagWords.push_back(p.flags);
            ids.push_back(p.id);
        }
        lastDelivery = platform::RunLoop::now();
        ++delivering;
        callback(this, info, batch.size(), paths.data(), flagWords.data(), ids.data());
        --delivering;
        // Only the outermost delivery frees the object. After that no member may be touched, so
        // callers return straight away.
        if (releasePending && !delivering) {
            delete this;
            return false;
        }
        return true;
    }

    static void timerFired(platform::RunLoopTimer&, void* context)
    {
        // Drains first so that changes queued since the last read join this batch.
        auto* self = static_cast<FSEventStreamObject*>(context);
        self->drain();
        self->deliver();
    }

    static void readable(platform::RunLoopSource&, int, short, void* context)
    {
        auto* self = static_cast<FSEventStreamObject*>(context);
        self->drain();
        if (self->pending.empty())
            return;
        const double now = platform::RunLoop::now();
        const bool noDefer = (self->flags & kFSEventStreamCreateFlagNoDefer) != 0;
        // No-defer with latency 2 and the last delivery at 10: an event at 12.5 is delivered at
        // once, one at 11 waits until 12. Without no-defer, the event at 11 waits until 13.
        if (self->latency <= 0 || (noDefer && now - self->lastDelivery >= self->latency)) {
            self->deliver();
            return;
        }
        if (self->timer && self->timer->isValid())
            return; // a delivery is already due
        const double due = noDefer ? self->lastDelivery + self->latency : now + self->latency;
        self->timer = std::make_unique<platform::RunLoopTimer>(due, 0.0, timerFired, self);
        self->loop->addTimer(*self->timer, self->mode);
    }
};

FSEventStreamRef FSEventStreamCreate(FSEventStreamCallback callback, void* info, const std::vector<std::string>& pathsToWatch,
                                     FSEventStreamEventId sinceWhen, double latencySeconds, FSEventStreamCreateFlags flags)
{
    if (!callback || pathsToWatch.empty() || sinceWhen != kFSEventStreamEventIdSinceNow)
        return nullptr;
    auto* s = new FSEventStreamObject();
    s->callback = callback;
    s->info = info;
    for (const std::string& p : pathsToWatch)
        s->roots.push_back(withoutTrailingSeparator(p));
    // Zero, negative and NaN latencies all become 0, which readable treats as immediate delivery.
    s->latency = latencySeconds > 0 ? latencySeconds : 0;
    s->flags = flags;
    return s;
}

// Only records the target; the source is attached in FSEventStreamStart.
void FSEventStreamScheduleWithRunLoop(FSEventStreamRef stream, platform::RunLoop& loop, platform::RunLoopMode mode)
{
    if (!stream)
        return;
    stream->loop = &loop;
    stream->mode = mode;
}

bool FSEventStreamStart(FSEventStreamRef stream)
{
    if (!stream || !stream->loop)
        return false;
    if (stream->fd >= 0)
        return true;
    stream->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (stream->fd < 0)
        return false;
    for (const std::string& root : stream->roots)
        stream->watchTree(root, true, false);
    // One watched folder is enough to start; roots that could not be watched are passed over
    // silently.
    if (stream->watches.empty()) {
        stream->close();
        return false;
    }
    stream->source = std::make_unique<platform::RunLoopSource>(stream->fd, FSEventStreamObject::readable, stream);
    stream->loop->addSource(*stream->source, stream->mode);
    return true;
}

void FSEventStreamStop(FSEventStreamRef stream)
{
    if (stream)
        stream->close();
}

void FSEventStreamInvalidate(FSEventStreamRef stream)
{
    if (!stream)
        return;
    stream->close();
    // Without a loop, FSEventStreamStart refuses to run the stream again unless it is scheduled
    // anew.
    stream->loop = nullptr;
}

void FSEventStreamRelease(FSEventStreamRef stream)
{
    if (!stream)
        return;
    // deliver still uses the object when the callback returns, so here the stream is only closed
    // and marked, and deliver deletes it.
    if (stream->delivering) {
        stream->close();
        stream->releasePending = true;
        return;
    }
    delete stream;
}
