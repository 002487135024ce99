#pragma once
// File-system operations with a policy of their own: copies never overwrite,
// moves never replace, listings skip hidden entries, walks detect links.
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KT_FilesystemSupport {

/** One folder found by collectDirectories. */
struct DirEntry {
    bool isSymlink = false;             // the folder's own path is a symbolic link
    bool seenBefore = false;            // its canonical path was recorded earlier in the walk
    boost::filesystem::path path;          // how the walk reached it
    boost::filesystem::path canonicalPath; // absolute, links resolved
};

/** Copies a file or a whole folder tree to a new place; never overwrites, refuses a tree whose links loop back into it. [any] False, logged, on failure (what was made before stays). */
bool copy(const boost::filesystem::path& from, const boost::filesystem::path& to);

/** Renames, or copies and deletes across volumes; an existing target is never replaced. [any] False when nothing or not everything was moved. */
bool move(const boost::filesystem::path& from, const boost::filesystem::path& to);

/** Makes sure a folder exists (with its parents) and its owner may use it. [any] False, logged, on failure; false without a message when a non-folder is in the way. */
bool createDirectory(const boost::filesystem::path& path);

/** Gives the owner read, write and execute permission when any is missing. [any] False, logged, on failure. */
bool fixPermissions(const boost::filesystem::path& path);

/** The names of the permission bits, each followed by a blank ("owner_all group_read ..."). [any] */
std::string permsToString(unsigned bits);

/** A folder's entries without hidden ones and "__MACOSX": form 0 names without last extension, 1 file names, other full paths; regular files only unless allEntries; sorted == 1 sorts in Finder order. [any] Empty for a missing folder; a failure logs and gives what was gathered. */
std::vector<std::string> list(const boost::filesystem::path& folder, int form, bool allEntries, int sorted);

/** The number of entries whose name does not begin with "." (regular files only unless allEntries). [any] 0 for a missing folder; a failure logs and gives the count so far, never throws. */
int countEntries(const boost::filesystem::path& folder, bool allEntries);

/** Walks the folder trees under the roots breadth-first through links, recording each folder once as first seen and again (seenBefore) when reached another way. [any] A failure sets error and gives an empty list. */
std::vector<DirEntry> collectDirectories(const std::vector<boost::filesystem::path>& roots, boost::system::error_code& error,
                                         const std::function<bool(const DirEntry&)>& filter = {});

/** How replaceFile ended. */
enum class ReplaceResult {
    replaced,   // the file now holds exactly the new bytes
    notCreated, // no temporary file could be made beside it; nothing changed
    notWritten, // the bytes could not all be written or moved into place; nothing changed
};

/** Gives a file new contents through a temporary file in its folder that is renamed over it, so readers and
    other processes see the old or the new file whole, never a part; a new file gets mode 0644, an existing
    one keeps its mode. [any] On failure the old file stays and error holds the system's reason. */
ReplaceResult replaceFile(const boost::filesystem::path& path, const std::string& bytes, std::string& error);

/** Appends the rest of an open file to text, read to its end: never to a size asked of its path, which another
    writer may have renamed a new file over meanwhile, so the bytes are all this file's. [any] False, errno set,
    on a read error. */
bool readToEnd(std::FILE* file, std::string& text);

/** The permission bits a plain new file gets under the process's file mode mask (0666 less the mask), for a
    file made private by mkstemp that is to look as if made plainly. The mask is read, never set: setting it,
    even for a moment, would change the files the host's other threads make meanwhile. [any] Owner-only (0600)
    when the mask cannot be read: a file is never made wider than the process's mask would have made it. */
unsigned newFileMode();

/** newFileMode() from the text of the process's status ("Umask:\t0022" among its lines); 0600 when the text has
    no readable mask line. [any] */
unsigned newFileModeFromStatus(std::string_view status);

} // namespace KT_FilesystemSupport

/** Whether two existing paths lie on the same volume; nothing when it cannot tell. [any] */
std::optional<bool> pathsOnSameVolume(const boost::filesystem::path& a, const boost::filesystem::path& b);
