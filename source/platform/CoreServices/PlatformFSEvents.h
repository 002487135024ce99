#pragma once
// Stand-in for the FSEvents streams of CoreServices, as far as the framework
// uses them: a stream watches folder trees and hands batches of
// (path, flags, event id) to its callback on the run loop it is scheduled on.
// Under it: inotify, one watch per folder, added as folders appear.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class RunLoop;
enum class RunLoopMode;
} // namespace platform

using FSEventStreamEventFlags = uint32_t;
using FSEventStreamEventId = uint64_t;
using FSEventStreamCreateFlags = uint32_t;

struct FSEventStreamObject;
using FSEventStreamRef = FSEventStreamObject*;
using ConstFSEventStreamRef = const FSEventStreamObject*;

/** Receives one batch: for each event its path (UTF-8), its merged flags and its id. */
using FSEventStreamCallback = void (*)(ConstFSEventStreamRef stream, void* info, size_t numEvents,
                                       const char* const* eventPaths, const FSEventStreamEventFlags* eventFlags,
                                       const FSEventStreamEventId* eventIds);

// Stream creation flags.
inline constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagNone = 0x00;
inline constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagUseCFTypes = 0x01; // not supported
/** Deliver the first event after a quiet spell at once, then collect for the latency. */
inline constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagNoDefer = 0x02;
inline constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagWatchRoot = 0x04; // not supported
/** Accepted, but inotify cannot tell this process's changes from others': all are reported. */
inline constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagIgnoreSelf = 0x08;
/** Events per item (the only granularity this stand-in has). */
inline constexpr FSEventStreamCreateFlags kFSEventStreamCreateFlagFileEvents = 0x10;

inline constexpr FSEventStreamEventId kFSEventStreamEventIdSinceNow = 0xFFFFFFFFFFFFFFFFull;

// Event flags, bit for bit as FSEvents numbers them.
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagNone = 0x00000000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagMustScanSubDirs = 0x00000001;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagUserDropped = 0x00000002;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagKernelDropped = 0x00000004;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagEventIdsWrapped = 0x00000008;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagHistoryDone = 0x00000010;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagRootChanged = 0x00000020;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagMount = 0x00000040;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagUnmount = 0x00000080;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemCreated = 0x00000100;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemRemoved = 0x00000200;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemInodeMetaMod = 0x00000400;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemRenamed = 0x00000800;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemModified = 0x00001000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemFinderInfoMod = 0x00002000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemChangeOwner = 0x00004000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemXattrMod = 0x00008000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemIsFile = 0x00010000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemIsDir = 0x00020000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemIsSymlink = 0x00040000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagOwnEvent = 0x00080000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemIsHardlink = 0x00100000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemIsLastHardlink = 0x00200000;
inline constexpr FSEventStreamEventFlags kFSEventStreamEventFlagItemCloned = 0x00400000;

/** Makes an unscheduled, unstarted stream over folder trees; only events from now on are reported. [any]
 *  Null when no path or no callback is given, or sinceWhen asks for history (none is kept). */
FSEventStreamRef FSEventStreamCreate(FSEventStreamCallback callback, void* info, const std::vector<std::string>& pathsToWatch,
                                     FSEventStreamEventId sinceWhen, double latencySeconds, FSEventStreamCreateFlags flags);

/** Makes the loop deliver the stream's batches while it runs in the mode. [the loop's thread] */
void FSEventStreamScheduleWithRunLoop(FSEventStreamRef stream, platform::RunLoop& loop, platform::RunLoopMode mode);

/** Starts watching every folder under the paths (links to folders inside are reported, not entered). [the loop's thread]
 *  False when the stream is not scheduled, inotify cannot be opened or no path could be watched. */
bool FSEventStreamStart(FSEventStreamRef stream);

/** Stops watching; events not yet delivered are dropped. [the loop's thread] */
void FSEventStreamStop(FSEventStreamRef stream);

/** Takes the stream off its loop for good. [the loop's thread] */
void FSEventStreamInvalidate(FSEventStreamRef stream);

/** Frees the stream; inside its own callback the freeing waits until the callback returns. [the loop's thread] */
void FSEventStreamRelease(FSEventStreamRef stream);

