#pragma once
// Watches folder trees and tells listeners of each change (created, removed,
// modified, renamed, moved), one batch at a time, on the main thread.
// Symbolically linked folders inside the trees are watched too, and their
// changes are reported under the path through the link.
#include <boost/filesystem/path.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct FSEventStreamObject; // the event stream, private to the implementation

namespace KT_FilesystemObserver {

/** (resolved target, link path) for each linked folder found under the watched paths. */
using LinkMapping = std::vector<std::pair<boost::filesystem::path, boost::filesystem::path>>;

/** Item kinds handed to the listeners. */
inline constexpr int kKindFile = 0;
inline constexpr int kKindFolder = 1;

/** Receives the changes of one batch between eventsBegin and eventsEnd. [main] Paths are the ones the listener knows (through links). */
class Listener {
public:
    virtual void itemCreated(const boost::filesystem::path& path, int kind) = 0;
    virtual void itemRemoved(const boost::filesystem::path& path, int kind) = 0;
    virtual void itemModified(const boost::filesystem::path& path, int kind) = 0;
    /** Changed name within its folder; newPath is empty when the batch could not pair the halves. */
    virtual void itemRenamed(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath, int kind) = 0;
    virtual void itemMoved(const boost::filesystem::path& oldPath, const boost::filesystem::path& newPath, int kind) = 0;
    /** A batch of calls follows. */
    virtual void eventsBegin() = 0;
    /** The batch is over; rescanNeeded means it was not decoded completely and the listener must re-read its folders. */
    virtual void eventsEnd(bool rescanNeeded) = 0;

protected:
    ~Listener() = default; // listeners are never deleted through this interface
};

/** An observer of folder trees with a list of listeners it does not own. */
class Observer {
public:
    virtual ~Observer();

    /** Starts watching exactly these paths, replacing what was watched. [main] False when nothing is watched. */
    virtual bool observe(const std::vector<boost::filesystem::path>& paths) = 0;
    /** The same for one path. [main] */
    virtual bool observe(const boost::filesystem::path& path);
    /** Stops watching. [main] Always true. */
    virtual bool stop() = 0;
    /** Appends a listener unless it is registered already. [main] */
    virtual void addListener(Listener* listener);
    /** Removes a listener; one that is not registered is ignored. A removed listener hears nothing more, even within the current batch. [main] */
    virtual void removeListener(Listener* listener);
    /** Watches the same folders again, picking up links made or removed since. [main] May throw what resolving a path throws. */
    virtual bool update() = 0;

    /** The registered listeners in order. [main] */
    const std::vector<Listener*>& listeners() const noexcept { return mListeners; }

protected:
    std::vector<Listener*> mListeners;
};

/** The observer over the system's file events, delivered on the main run loop. */
class FSEventObserver : public Observer {
public:
    /** Makes an idle observer without listeners; latency is how long events may collect before a batch goes out. [main] */
    static std::unique_ptr<FSEventObserver> create(bool reportOwnChanges, double latencySeconds);
    /** Stops a running stream; listeners are not told. [main] */
    ~FSEventObserver() override;

    using Observer::observe;
    /** Starts a stream over the existing folders among the paths and the targets of links below them. [main]
     *  False, with no stream running, when a path is missing, the walk fails or the stream cannot start; throws only what resolving a path throws. */
    bool observe(const std::vector<boost::filesystem::path>& paths) override;
    /** Stops and frees the stream; observed folders and link mapping stay. [main] Always true. */
    bool stop() override;
    /** observe with the stored observed folders. [main] Throws what observe throws. */
    bool update() override;

    bool isRunning() const noexcept { return mStream != nullptr; }
    double latency() const noexcept { return mLatency; }
    bool reportsOwnChanges() const noexcept { return mReportOwnChanges; }
    /** The existing folders among the paths last given to observe. [main] */
    const std::vector<boost::filesystem::path>& observedFolders() const noexcept { return mObservedFolders; }
    /** The linked folders found by the last observe. [main] */
    const LinkMapping& linkMapping() const noexcept { return mLinkMapping; }

private:
    FSEventObserver(bool reportOwnChanges, double latencySeconds);

    FSEventStreamObject* mStream = nullptr;
    double mLatency = 0;
    bool mReportOwnChanges = false;
    std::vector<boost::filesystem::path> mObservedFolders;
    LinkMapping mLinkMapping;
};

namespace detail {

/** Walks the trees under the paths and returns what the stream must watch: the paths that are no links, then the targets of the links found (each target once); fills the mapping. [any]
 *  Empty, with the error logged and the mapping empty, when the walk fails (a missing path); throws only what resolving a path throws. */
std::vector<boost::filesystem::path> getSymLinkPathsAndUpdateMapping(const std::vector<boost::filesystem::path>& paths, LinkMapping& mapping);

/** The path under which listeners know a reported path: the first link whose target folder contains it replaces that target; unchanged when none does. [any] */
boost::filesystem::path mapToObservedPath(const boost::filesystem::path& reported, const LinkMapping& mapping);

/** The names of the known event flags set in the word, in bit order, joined by ", "; unknown bits are logged. [any] */
std::string flagNames(uint32_t flags);

/** Decodes one batch of (path, flags, id) into listener calls of the observer given as info. [main] Never throws. */
void fsEventCallback(const FSEventStreamObject* stream, void* info, size_t count, const char* const* paths,
                     const uint32_t* flags, const uint64_t* ids) noexcept;

} // namespace detail
} // namespace KT_FilesystemObserver
