#pragma once
// Unpacking archives into plain folders and packing folders (or archives)
// into zip archives, each a job on a worker thread that shares a
// PackThreadContext with the editor. Nothing is ever written outside the
// target folder or beside the destination archive, and every job ends with
// its progress finished and its context Finished, however it ends.
#include "KT_ArchiveJobs.h"

#include <boost/filesystem/path.hpp>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace KT_FileArchive {

/** A source and where it goes: (archive, target folder) when unpacking, (source, destination folder) when packing. */
using PathPair = std::pair<boost::filesystem::path, boost::filesystem::path>;

/** Creates the folder with its parents when nothing is there. [worker] True when the path is then a folder.
    Throws boost's filesystem error when the file system refuses. */
bool ensureDestinationFolder(const boost::filesystem::path& folder);

/** Asks on the GUI thread whether the existing item at path is replaced ("Replace", "Skip"); text may name it as
    "{filename}". Sets overwriteMode to Replace, else Skip (also when the question is withdrawn). [worker] */
void askReplaceOrSkip(PackThreadContext& context, const std::string& title, const std::string& text,
                      const boost::filesystem::path& path, int style);

/** The file name without its last extension. [any] */
std::string stemOf(const boost::filesystem::path& path);

// ---------------------------------------------------------------- unpacking

/** Starts unpackToFolders on a new thread, which the caller stores in the context. [main]
    Throws std::system_error when no thread can start. */
std::thread startUnpackThread(const std::vector<boost::filesystem::path>& archives,
                              const std::optional<boost::filesystem::path>& destination, Verbose verbose,
                              std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<PackThreadContext> context);

/** Unpacks each archive into a folder named after its stem, beside it or in the destination (made when missing).
    A source that would be unpacked into itself is refused. [worker] True when all went well. Never throws. */
bool unpackToFolders(const std::vector<boost::filesystem::path>& archives,
                     const std::optional<boost::filesystem::path>& destination, Verbose verbose,
                     std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<PackThreadContext> context);

/** Unpacks every pair: existing targets are asked about (Ask), moved to the Trash (Replace, Delete) or left (Skip,
    Stop); only entries whose names stay inside the target are written. [worker] Never throws; always ends Finished. */
bool unpackJob(const std::vector<PathPair>& pairs, Verbose verbose, std::shared_ptr<KT_DisplayInfo::Progress> progress,
               std::shared_ptr<PackThreadContext> context);

// ---------------------------------------------------------------- packing

/** Packs each source into destination (made when missing) or beside it. [worker]
    Never throws; always ends Finished. */
bool packFromPaths(Type type, const std::vector<boost::filesystem::path>& sources,
                   const std::optional<boost::filesystem::path>& destination, Verbose verbose,
                   std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<PackThreadContext> context);

/** Packs every pair into "<destination>/<name><extension>", hidden entries and links left out. An existing archive is
    asked about (Ask), left (Skip, Stop) or replaced only once the new one is complete (the old one to the Trash).
    A pair that fails leaves no partial archive; the others go on. [worker] True when every pair was packed.
    Never throws; always ends Finished. */
bool packJob(Type type, const std::vector<PathPair>& pairs, Verbose verbose,
             std::shared_ptr<KT_DisplayInfo::Progress> progress, std::shared_ptr<PackThreadContext> context);

} // namespace KT_FileArchive
