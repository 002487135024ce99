// Turns one batch of raw file events into listener calls: clean changes in
// batch order, the two halves of renames and moves paired, noise dropped.
#include "KT_FilesystemObserver.h"

#include "KT_FileMessages.h"
#include "PlatformFSEvents.h"

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <exception>

namespace fs = boost::filesystem;

namespace KT_FilesystemObserver {
namespace {

// The index of a name is the bit number of its flag, so the order matters and a new name can only
// go at the position of its bit.
constexpr const char* kFlagNames[] = {
    "MustScanSubDirs", "UserDropped",       "KernelDropped", "EventIdsWrapped",   "HistoryDone",      "RootChanged",
    "Mount",           "Unmount",           "ItemCreated",   "ItemRemoved",       "ItemInodeMetaMod", "ItemRenamed",
    "ItemModified",    "ItemFinderInfoMod", "ItemChangeOwner", "ItemXattrMod",    "ItemIsFile",       "ItemIsDir",
    "ItemIsSymlink",   "ItemIsOwnEvent",    "ItemIsHardLink", "ItemIsLastHardLink", "ItemCloned",
};
constexpr int kKnownFlagCount = int(sizeof kFlagNames / sizeof kFlagNames[0]);
// 23 names give the mask 0x7fffff; a bit above it is reported as unmapped by flagNames().
constexpr uint32_t kKnownFlags = (1u << kKnownFlagCount) - 1;

// Dropped marks a record that was merged into another one. It stays in the vector, so pointers and
// loops over the records remain valid, and delivery skips it.
enum class Change { Created = 0, Removed = 1, Modified = 2, Renamed = 3, Moved = 4, Dropped = 5 };

struct Record {
    Change type;
    int kind;
    fs::path path;
    // Whether the path was there when the event was decoded. For a rename this tells the new name
    // (true) from the old one (false).
    bool exists;
    fs::path secondPath;
    bool hasSecondPath = false;
};

// Tallies of the raw event types, taken before pairing changes any record. Renames are split by
// whether their path exists, which is what pairRenames() decides on.
struct Counters {
    int created = 0, removed = 0, modified = 0, renameExisting = 0, renameMissing = 0;
    bool any() const { return created || removed || modified || renameExisting || renameMissing; }
};

// Status queries of the decoder count every error as "not there".
bool pathExists(const fs::path& p)
{
    boost::system::error_code ec;
    return fs::exists(p, ec);
}

bool isDirectory(const fs::path& p)
{
    boost::system::error_code ec;
    return fs::is_directory(p, ec);
}

// The file (or a folder on its way) no longer exists.
bool isGone(const boost::system::error_code& ec)
{
    return ec == boost::system::errc::no_such_file_or_directory || ec == boost::system::errc::not_a_directory;
}

bool has(uint32_t flags, uint32_t bit)
{
    return (flags & bit) != 0;
}

// Text for the log when a listener throws; a dropped record gives an empty string.
std::string describe(const Record& r)
{
    const char* kind = r.kind == kKindFolder ? "dir" : "file";
    switch (r.type) {
    case Change::Created: return fmt::format("{} '{}' created.", kind, r.path);
    case Change::Removed: return fmt::format("{} '{}' removed.", kind, r.path);
    case Change::Modified: return fmt::format("{} '{}' modified.", kind, r.path);
    case Change::Renamed: return fmt::format("{} '{}' renamed to '{}'.", kind, r.path, r.secondPath);
    case Change::Moved: return fmt::format("{} '{}' moved to '{}'.", kind, r.path, r.secondPath);
    case Change::Dropped: break;
    }
    return {};
}

// Trusts the file and folder flags first and asks the disk only when neither is set, as for a
// symbolic link. A path that is gone can no longer be asked, so the link mapping decides, with
// file as the fallback.
int kindOf(uint32_t flags, const fs::path& observed, const LinkMapping& mapping)
{
    if (has(flags, kFSEventStreamEventFlagItemIsFile))
        return kKindFile;
    if (has(flags, kFSEventStreamEventFlagItemIsDir))
        return kKindFolder;
    std::string text = observed.native();
    // Mapping entries are compared as whole paths, so a trailing slash would hide a match. The
    // length test keeps the root path "/" intact.
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const fs::path p(text);
    if (!pathExists(p)) {
        // A removed link to a folder.
        const bool wasLink = std::any_of(mapping.begin(), mapping.end(), [&](const auto& m) { return m.second == p; });
        return wasLink ? kKindFolder : kKindFile;
    }
    return isDirectory(p) ? kKindFolder : kKindFile;
}

// Pairs the halves of renames: a rename record whose path exists holds a new
// name, one whose path is gone an old name. False when the batch cannot be
// read with certainty.
bool pairRenames(std::vector<Record>& records, const Counters& c)
{
    const int E = c.renameExisting, M = c.renameMissing;
    if (E == 0 && M == 0)
        return true;
    // With only one sort of half, the other end lies outside the watched trees or this batch.
    // Names that exist are taken as arrivals and become Created; names that are gone become
    // Removed.
    if (M == 0 || E == 0) {
        for (Record& r : records)
            if (r.type == Change::Renamed)
                r.type = M == 0 ? Change::Created : Change::Removed;
        return true;
    }
    // Unequal counts leave at least one half without a partner. No record has been changed yet at
    // this point.
    if (E != M)
        return false;
    if (E == 1) {
        Record* existing = nullptr;
        Record* missing = nullptr;
        for (Record& r : records)
            if (r.type == Change::Renamed)
                (r.exists ? existing : missing) = &r;
        // A single pair within one folder is a rename, such as /a/kick.wav to /a/snare.wav. The
        // pointers are tested because the exists field comes from a later disk query than the
        // counters. A pair in different folders falls through to the move search.
        if (existing && missing && existing->path.parent_path() == missing->path.parent_path()) {
            missing->secondPath = existing->path;
            missing->hasSecondPath = true;
            existing->type = Change::Dropped;
            return true;
        }
    }
    // Several pairs, or one across folders, are matched by file name: /a/kick.wav gone and
    // /b/kick.wav present make one move. The old name's record carries the result, so the move is
    // reported at its place in the batch.
    for (Record& from : records) {
        if (from.type != Change::Renamed || from.exists)
            continue;
        Record* to = nullptr;
        int matches = 0;
        for (Record& r : records)
            if (r.type == Change::Renamed && r.exists && r.path.filename() == from.path.filename()) {
                to = &r;
                ++matches;
            }
        // Two arrivals with the same file name are ambiguous, and none means the name changed too.
        // Pairs made in earlier rounds stay as they are; the records not yet paired remain Renamed
        // with an empty second path.
        if (matches != 1)
            return false;
        from.type = Change::Moved;
        from.secondPath = to->path;
        from.hasSecondPath = true;
        to->type = Change::Dropped;
    }
    return true;
}

// Calls every listener that was registered when the batch began and still is.
template <class Call>
void toEachListener(const Observer& observer, const std::vector<Listener*>& atBegin, const std::string& what, Call call)
{
    for (Listener* l : atBegin) {
        // Fetched anew for each listener, because the previous call may have added or removed
        // some.
        const auto& now = observer.listeners();
        if (std::find(now.begin(), now.end(), l) == now.end())
            continue;
        // Caught per listener, so one that throws does not keep the call from those after it.
        try {
            call(*l);
        } catch (...) {
            KT_STD::logMessage(KT_LogLevel::error, "ERROR: Caught exception while handling file event [{}]: {}", what,
                               KT_STD::currentExceptionText());
        }
    }
}

void decode(FSEventObserver& observer, size_t count, const char* const* paths, const uint32_t* flagWords,
            const uint64_t* ids)
{
    // A reference into the observer, read only while records are being built. No listener runs
    // during that phase, so none can replace the mapping under it.
    const LinkMapping& mapping = observer.linkMapping();
    std::vector<Record> records;
    Counters c;
    bool rescan = false;

    for (size_t i = 0; i < count; ++i) {
        const fs::path reported(paths[i]);
        if (reported.filename() == ".DS_Store")
            continue;
        const fs::path observed = detail::mapToObservedPath(reported, mapping);
        // Built for every event that gets this far, not just for the message below, so unknown
        // bits are logged even when the event itself is understood.
        const std::string names = detail::flagNames(flagWords[i]);
        uint32_t flags = flagWords[i];
        const int kind = kindOf(flags, observed, mapping);

        // A link that was both created and removed within the batch keeps only the flag that fits
        // its present state. Otherwise the next test would discard the event.
        if (has(flags, kFSEventStreamEventFlagItemIsSymlink) && has(flags, kFSEventStreamEventFlagItemCreated) &&
            has(flags, kFSEventStreamEventFlagItemRemoved))
            flags &= pathExists(reported) ? ~kFSEventStreamEventFlagItemRemoved : ~kFSEventStreamEventFlagItemCreated;
        if (has(flags, kFSEventStreamEventFlagItemCreated) && has(flags, kFSEventStreamEventFlagItemRemoved))
            continue;

        Change type;
        // One event may carry several flags, and the order of these branches decides which counts.
        // Created together with Modified gives a single Created record, and Modified together with
        // Renamed gives Modified.
        if (has(flags, kFSEventStreamEventFlagItemCreated)) {
            if (kind == kKindFile) {
                // The error_code form keeps a vanished file from throwing, which would abandon the
                // whole batch in fsEventCallback().
                boost::system::error_code ec;
                const auto size = fs::file_size(observed, ec);
                if (ec) {
                    if (isGone(ec))
                        // Made and taken away again before it was looked at (a save's temporary file, renamed at
                        // once): an ordinary event, and what became of it comes in events of its own.
                        KT_STD::logMessage("'{}' was created and is gone again.", observed);
                    else
                        KT_STD::logMessage(KT_LogLevel::warning,
                                           "possible problem observing '{}': error accessing file size - '{}'.", observed,
                                           ec.message());
                    continue;
                }
                if (size == 0) {
                    // Not written yet: the write that follows reports it.
                    if (has(flags, kFSEventStreamEventFlagItemModified))
                        KT_STD::logMessage("possible problem observing '{}': file created and modified.", observed);
                    continue;
                }
            }
            type = Change::Created;
            ++c.created;
        } else if (has(flags, kFSEventStreamEventFlagItemCloned)) {
            type = Change::Created;
            ++c.created;
        } else if (has(flags, kFSEventStreamEventFlagItemRemoved)) {
            type = Change::Removed;
            ++c.removed;
        } else if (has(flags, kFSEventStreamEventFlagItemModified)) {
            type = Change::Modified;
            ++c.modified;
        } else if (has(flags, kFSEventStreamEventFlagItemRenamed)) {
            type = Change::Renamed;
            ++(pathExists(observed) ? c.renameExisting : c.renameMissing);
        } else if (!has(flags, kFSEventStreamEventFlagItemFinderInfoMod) && !has(flags, kFSEventStreamEventFlagItemXattrMod)) {
            KT_STD::logMessage("unprocessed fs event #{}:'{}' - {} ({:#x})", i, observed, names, ids[i]);
            rescan = true;
            continue;
        } else {
            continue; // only Finder information or extended attributes changed
        }
        records.push_back({type, kind, observed, pathExists(observed), {}, false});
    }

    // A batch of pure noise ends here without eventsBegin or eventsEnd. When only a rescan is
    // needed, listeners still get both, with no item calls between them.
    if (!rescan && !c.any())
        return;
    // A failed pairing does not stop delivery: the records go out as they stand, and
    // eventsEnd(true) tells listeners to re-read their folders.
    if (!pairRenames(records, c)) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Can not process fs events. Non conclusive or unknown operation. Need rescan!");
        rescan = true;
    }
    if (c.modified > 0 && c.created > 0) {
        // A new file's own writes are part of its creation.
        for (Record& m : records) {
            if (m.type != Change::Modified)
                continue;
            const bool created = std::any_of(records.begin(), records.end(), [&](const Record& r) {
                return r.type == Change::Created && r.path == m.path;
            });
            if (created)
                m.type = Change::Dropped;
        }
    }

    // A copy, so that a listener added during the batch gets none of its calls; it would otherwise
    // receive items without having seen eventsBegin.
    const std::vector<Listener*> atBegin = observer.listeners();
    toEachListener(observer, atBegin, "eventsBegin", [](Listener& l) { l.eventsBegin(); });
    for (const Record& r : records) {
        if (r.type == Change::Dropped)
            continue;
        // The lambda runs before toEachListener() returns, so capturing the loop's record by
        // reference is enough.
        toEachListener(observer, atBegin, describe(r), [&](Listener& l) {
            switch (r.type) {
            case Change::Created: l.itemCreated(r.path, r.kind); break;
            case Change::Removed: l.itemRemoved(r.path, r.kind); break;
            case Change::Modified: l.itemModified(r.path, r.kind); break;
            case Change::Renamed: l.itemRenamed(r.path, r.secondPath, r.kind); break;
            case Change::Moved: l.itemMoved(r.path, r.secondPath, r.kind); break;
            case Change::Dropped: break;
            }
        });
    }
    toEachListener(observer, atBegin, "eventsEnd", [&](Listener& l) { l.eventsEnd(rescan); });
}

} // namespace

namespace detail {

std::string flagNames(uint32_t flags)
{
    std::string names;
    // Walks upwards from bit 0, so 0x10100 gives "ItemCreated, ItemIsFile".
    for (int bit = 0; bit < kKnownFlagCount; ++bit) {
        if (!(flags & (1u << bit)))
            continue;
        if (!names.empty())
            names += ", ";
        names += kFlagNames[bit];
    }
    if (flags & ~kKnownFlags)
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: flags {:#b} contain unmapped flags {:#x}", flags, flags & ~kKnownFlags);
    return names;
}

void fsEventCallback(const FSEventStreamObject*, void* info, size_t count, const char* const* paths,
                     const uint32_t* flags, const uint64_t* ids) noexcept
{
    // info is the observer that was handed to FSEventStreamCreate; without it there is no one to
    // tell.
    if (!info || count == 0)
        return;
    // The function is noexcept, so an exception getting past this block would terminate the
    // program. Listener exceptions are already handled in toEachListener(); this catches those
    // raised while decoding.
    try {
        decode(*static_cast<FSEventObserver*>(info), count, paths, flags, ids);
    } catch (...) {
        // Never into the event service; what the decoder could not handle is lost with this batch.
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: Caught exception while handling file events: {}", KT_STD::currentExceptionText());
    }
}

} // namespace detail
} // namespace KT_FilesystemObserver
