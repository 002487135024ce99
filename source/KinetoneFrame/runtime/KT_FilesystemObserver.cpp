/*
 * Runs a file event stream over a set of folder trees and keeps what is needed to translate its
 * events back to the paths listeners know. Starting a watch records the folders, ends the previous
 * stream, resolves linked folders into extra watch targets and schedules a new stream on the main
 * run loop. The stream carries a raw pointer to the observer, through which the event callback
 * reaches the listeners and the link mapping. That pointer is why the stream has to end before the
 * observer does.
 */
#include "KT_FilesystemObserver.h"

#include "KT_FileMessages.h"
#include "KT_FilesystemSupport.h"
#include "PlatformFSEvents.h"
#include "PlatformRunLoop.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace KT_FilesystemObserver {

// ---------------------------------------------------------------- Observer

Observer::~Observer() = default;

bool Observer::observe(const fs::path& path)
{
    return observe(std::vector<fs::path>{path});
}

void Observer::addListener(Listener* listener)
{
    if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void Observer::removeListener(Listener* listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end())
        mListeners.erase(it);
}

// ---------------------------------------------------------------- FSEventObserver

namespace {

// A path whose status query throws is logged and left out, so one unreadable path does not cost
// the others. Links to folders count as folders, since both queries follow links.
std::vector<fs::path> filterForDirs(const std::vector<fs::path>& paths)
{
    std::vector<fs::path> dirs;
    for (const fs::path& p : paths) {
        try {
            if (fs::exists(p) && fs::is_directory(p))
                dirs.push_back(p);
        } catch (const std::exception& e) {
            KT_STD::logMessage(KT_LogLevel::error, "error during filterForDirs for path '{}': {}", p, e.what());
        }
    }
    return dirs;
}

} // namespace

FSEventObserver::FSEventObserver(bool reportOwnChanges, double latencySeconds)
    : mLatency(latencySeconds), mReportOwnChanges(reportOwnChanges)
{
}

std::unique_ptr<FSEventObserver> FSEventObserver::create(bool reportOwnChanges, double latencySeconds)
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<FSEventObserver>(new FSEventObserver(reportOwnChanges, latencySeconds));
}

FSEventObserver::~FSEventObserver()
{
    stop();
}

bool FSEventObserver::observe(const std::vector<fs::path>& paths)
{
    // Stored before anything can fail, so update() can try again after an observe that returned
    // false.
    mObservedFolders = filterForDirs(paths);
    if (mStream)
        stop();
    const std::vector<fs::path> watch = detail::getSymLinkPathsAndUpdateMapping(paths, mLinkMapping);
    if (watch.empty())
        return false;

    std::vector<std::string> texts;
    try {
        for (const fs::path& p : watch)
            texts.push_back(p.string());
    } catch (const std::exception&) {
        return false;
    }
    FSEventStreamCreateFlags flags = kFSEventStreamCreateFlagNoDefer | kFSEventStreamCreateFlagFileEvents;
    if (!mReportOwnChanges)
        flags |= kFSEventStreamCreateFlagIgnoreSelf;
    // Passes this as the info pointer that fsEventCallback casts back to FSEventObserver. Starting
    // from now keeps earlier changes out of the first batch.
    FSEventStreamRef stream =
        FSEventStreamCreate(detail::fsEventCallback, this, texts, kFSEventStreamEventIdSinceNow, mLatency, flags);
    if (!stream)
        return false;
    FSEventStreamScheduleWithRunLoop(stream, platform::RunLoop::main(), platform::RunLoopMode::Default);
    if (!FSEventStreamStart(stream)) {
        // Nothing could be watched (the folders vanished meanwhile): stay idle.
        FSEventStreamInvalidate(stream);
        FSEventStreamRelease(stream);
        return false;
    }
    // Set only once the stream has started, so isRunning() and stop() never see a half-built one.
    mStream = stream;
    return true;
}

bool FSEventObserver::stop()
{
    if (mStream) {
        // The stream must be stopped before it is invalidated and invalidated before it is
        // released. Clearing the pointer afterwards makes a second stop() do nothing.
        FSEventStreamStop(mStream);
        FSEventStreamInvalidate(mStream);
        FSEventStreamRelease(mStream);
        mStream = nullptr;
    }
    return true;
}

bool FSEventObserver::update()
{
    // observe() overwrites mObservedFolders while still using its argument, so it gets a copy that
    // stays fixed throughout the call.
    const std::vector<fs::path> folders = mObservedFolders;
    return observe(folders);
}

// ---------------------------------------------------------------- links

namespace detail {

std::vector<fs::path> getSymLinkPathsAndUpdateMapping(const std::vector<fs::path>& paths, LinkMapping& mapping)
{
    mapping.clear();
    boost::system::error_code error;
    const std::vector<KT_FilesystemSupport::DirEntry> links = KT_FilesystemSupport::collectDirectories(
        paths, error, [](const KT_FilesystemSupport::DirEntry& e) { return e.isSymlink && !e.seenBefore; });
    if (error) {
        KT_STD::logMessage(KT_LogLevel::error, "Error collecting sym links: {}", error.message());
        return {};
    }
    std::vector<fs::path> watch;
    for (const fs::path& p : paths) {
        // A given path that is itself a collected link is left out here, because its target is
        // added below.
        const bool isLink = std::any_of(links.begin(), links.end(),
                                        [&](const KT_FilesystemSupport::DirEntry& e) { return e.path == p; });
        if (!isLink)
            watch.push_back(p);
    }
    for (const KT_FilesystemSupport::DirEntry& e : links) {
        watch.push_back(e.canonicalPath);
        mapping.emplace_back(e.canonicalPath, e.path);
    }
    return watch;
}

fs::path mapToObservedPath(const fs::path& reported, const LinkMapping& mapping)
{
    const std::string& text = reported.native();
    // The first matching entry wins. With target /Vol/Drums and link /a/Link, /Vol/Drums/kick.wav
    // leaves the rest /kick.wav and becomes /a/Link/kick.wav.
    for (const auto& [target, link] : mapping) {
        const std::string& prefix = target.native();
        if (prefix.empty() || text.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = text.substr(prefix.size());
        // Only a whole folder name matches: "/a/Drums" does not contain "/a/Drums Extra/kick".
        if (!rest.empty() && rest.front() != '/' && prefix.back() != '/')
            continue;
        if (rest.empty())
            return link;
        if (rest.front() == '/')
            return fs::path(link.native() + rest);
        // Reached only when the target ends in a slash, which the cut removed from the rest; it
        // has to be put back.
        return fs::path(link.native() + "/" + rest);
    }
    return reported;
}

} // namespace detail
} // namespace KT_FilesystemObserver
