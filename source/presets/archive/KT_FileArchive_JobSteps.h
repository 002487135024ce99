#pragma once
// Steps the unpack and pack jobs share inside the layer.
#include "KT_FileArchive_Jobs.h"

#include <functional>

namespace KT_FileArchive {

/** The path with one trailing '/' removed. [any] */
boost::filesystem::path withoutTrailingSlash(const boost::filesystem::path& path);
/** Whether anything, a dangling link included, is at path. [any] */
bool existsAt(const boost::filesystem::path& path);

/** The frame of a job over pairs: names the thread, counts the steps, runs each pair (an exception fails only that
    pair) until the context is cancelled, and ends the job Finished. [worker] True when every pair succeeded. Never throws. */
bool runPairs(const char* threadName, const char* jobName, const std::vector<PathPair>& pairs,
              const std::shared_ptr<KT_DisplayInfo::Progress>& progress, ThreadContext& context,
              const std::function<bool(const PathPair&, KT_DisplayInfo::Progress&)>& onePair);

} // namespace KT_FileArchive
