#pragma once
// Stand-in for the NSFileManager operations the framework uses: an item's
// attributes and moving an item to the Trash (freedesktop Trash).
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct FileAttributes {
    unsigned posixPermissions = 0; // permission bits and set-id/sticky bits (mode & 07777)
    std::string ownerAccountName;  // empty when the user id has no account
    std::string groupOwnerAccountName;
};

/** Attributes of an item (a link itself, not its target); nothing when it cannot be read. [any] */
std::optional<FileAttributes> attributesOfItem(const std::string& path);

/** Moves a file, folder or link to the user's Trash: the home trash ($XDG_DATA_HOME/Trash) or, for an item on another file system, that file system's "$topdir/.Trash-$uid", with a ".trashinfo" record. [main] False, leaving the item in place, on any failure. */
bool trashItem(const std::string& path);

/** The volume's case-sensitivity property for the item's folder: 0 (ignores case) on vfat and exfat volumes and
    in a case-folded folder, 1 otherwise; nothing when it cannot be asked. [any] */
std::optional<int> volumeIsCaseSensitive(const std::string& path);

/** Replaces the answer of volumeIsCaseSensitive for tests; an empty function restores the query. [main] */
void setVolumeCaseSensitivityForTests(std::function<std::optional<int>(const std::string& path)> answer);

} // namespace platform
