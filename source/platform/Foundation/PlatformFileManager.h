#pragma once
// Stand-in for the NSFileManager operations the framework uses: an item's
// attributes and moving an item to the Trash (freedesktop Trash).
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

} // namespace platform
