/*
 * Reads item attributes, moves items into a freedesktop trash and tells whether a folder ignores
 * case, all through direct POSIX and Linux calls. trashItem normalises the path and tries the home
 * trash first; only when the move fails because the item is on another file system does it find
 * that file system's top folder and use a trash there. Both attempts share moveIntoTrash, which
 * claims a free name by creating the info record before it moves the item. The case query asks the
 * file system type first and the folder's attribute flags second, unless a replacement answer is
 * installed in the shared override.
 */
#include "PlatformFileManager.h"

#include "PlatformFolders.h"
#include "PlatformURL.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Creates each missing level in turn: "/a/b" makes "/a", then "/a/b". The search starts at index 1
// so that a leading slash does not yield an empty first part.
bool makeFolders(const std::string& path, mode_t mode)
{
    if (path.empty())
        return false;
    for (size_t pos = 1;; ++pos) {
        pos = path.find('/', pos);
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        if (pos == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir gives when a plain file has the name, so the final check confirms
    // that the path really is a folder.
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Expects an absolute path without a trailing slash: "/a/b" gives "/a", and "/a" gives "/".
std::string parentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The mount point of a path's file system: the highest ancestor on the same device.
std::string topDirectory(const std::string& path)
{
    struct stat st{};
    // Starts from the containing folder, since the item may be a link whose target lies on another
    // device. For "/mnt/usb/docs/a.txt" the climb goes from "/mnt/usb/docs" to "/mnt/usb" and
    // stops there if "/mnt" is on a different device. An empty result means the containing folder
    // could not be read.
    std::string current = parentOf(path);
    if (stat(current.c_str(), &st) != 0)
        return {};
    const dev_t device = st.st_dev;
    while (current != "/") {
        const std::string up = parentOf(current);
        if (stat(up.c_str(), &st) != 0 || st.st_dev != device)
            break;
        current = up;
    }
    return current;
}

// Local time without a zone, such as 2024-05-01T09:30:00; its 19 characters fit the buffer.
std::string deletionDate()
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Reserves a name in trash/info with O_EXCL (the freedesktop rule), writes
// the record and moves the item into trash/files. Returns the errno of the
// move on failure (0 on success).
int moveIntoTrash(const std::string& item, const std::string& trash, const std::string& recordedPath)
{
    const std::string files = trash + "/files", info = trash + "/info";
    // Zero means success to the caller, so a failure that left errno at zero is turned into EIO.
    if (!makeFolders(files, 0700) || !makeFolders(info, 0700))
        return errno ? errno : EIO;
    const std::string base = item.substr(item.find_last_of('/') + 1);
    // The counter goes before the last extension: a second "photo.tar.gz" becomes
    // "photo.tar.2.gz". A leading dot does not start an extension, so a second ".profile" becomes
    // ".profile.2".
    const size_t dot = base.find_last_of('.');
    const std::string stem = (dot == std::string::npos || dot == 0) ? base : base.substr(0, dot);
    const std::string ext = (dot == std::string::npos || dot == 0) ? std::string() : base.substr(dot);
    const std::string record = "[Trash Info]\nPath=" + percentEscapePath(recordedPath) + "\nDeletionDate=" + deletionDate() + "\n";
    for (int n = 1; n < 100000; ++n) {
        const std::string name = n == 1 ? base : stem + "." + std::to_string(n) + ext;
        const std::string infoFile = info + "/" + name + ".trashinfo";
        const int fd = open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        const bool written = write(fd, record.data(), record.size()) == ssize_t(record.size());
        close(fd);
        struct stat st{};
        const std::string target = files + "/" + name;
        // rename would silently replace an existing file, so the target must be free. lstat makes
        // a dangling link count as taken too.
        if (!written || lstat(target.c_str(), &st) == 0) {
            unlink(infoFile.c_str());
            if (!written)
                return EIO;
            continue; // a stray file without its record: take the next name
        }
        if (rename(item.c_str(), target.c_str()) == 0)
            return 0;
        // Saved before unlink can overwrite it; trashItem needs to see EXDEV to pick the other
        // trash.
        const int err = errno;
        unlink(infoFile.c_str());
        return err;
    }
    return EEXIST;
}

} // namespace

std::optional<FileAttributes> attributesOfItem(const std::string& path)
{
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileAttributes a;
    a.posixPermissions = st.st_mode & 07777;
    // Both lookups share this buffer, which works because the owner name is copied into its string
    // before the group lookup overwrites it. When a lookup fails, the name stays empty and the
    // other attributes are still returned.
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* pwFound = nullptr;
    if (getpwuid_r(st.st_uid, &pw, buffer.data(), buffer.size(), &pwFound) == 0 && pwFound)
        a.ownerAccountName = pwFound->pw_name;
    group gr{};
    group* grFound = nullptr;
    if (getgrgid_r(st.st_gid, &gr, buffer.data(), buffer.size(), &grFound) == 0 && grFound)
        a.groupOwnerAccountName = grFound->gr_name;
    return a;
}

bool trashItem(const std::string& path)
{
    if (path.empty())
        return false;
    std::string item = path;
    // The prefix tests and the trash record below need an absolute path.
    if (item[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            return false;
        item = std::string(cwd) + "/" + item;
    }
    // With a trailing slash the base name would be empty, and lstat would follow a link to a
    // folder instead of examining the link. "/" stays as it is and is refused below for its empty
    // base name.
    while (item.size() > 1 && item.back() == '/')
        item.pop_back();
    const std::string base = item.substr(item.find_last_of('/') + 1);
    struct stat st{};
    if (base.empty() || base == "." || base == ".." || lstat(item.c_str(), &st) != 0)
        return false;

    const auto dataHome = searchPathForDirectories(SearchPathDirectory::ApplicationSupport, SearchPathDomain::User);
    if (dataHome.empty())
        return false;
    const std::string homeTrash = dataHome.front() + "/Trash";
    // Comparing with the slash included matches whole path components: "/data" holds
    // "/data/share/Trash" because the first 6 characters are "/data/", while "/dat" does not
    // match.
    if (item == homeTrash || homeTrash.compare(0, item.size() + 1, item + "/") == 0)
        return false; // the Trash itself, or a folder holding it
    const int err = moveIntoTrash(item, homeTrash, item);
    if (err == 0)
        return true;
    // Only a cross-device failure is worth a second attempt; others, such as missing permission,
    // end here.
    if (err != EXDEV)
        return false;
    // Another file system: its own trash, with the path relative to its top.
    const std::string top = topDirectory(item);
    if (top.empty())
        return false;
    const std::string trash = (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(getuid());
    // With top "/mnt/usb", the item "/mnt/usb/docs/a.txt" is cut at index 9 and recorded as
    // "docs/a.txt". For "/" only the one slash is dropped.
    const std::string relative = item.substr(top == "/" ? 1 : top.size() + 1);
    return moveIntoTrash(item, trash, relative) == 0;
}

namespace {

// Holds the replacement answer shared by the query and its test setter. Being a function-local
// static, it is constructed on first use, whatever the initialisation order of other files.
std::function<std::optional<int>(const std::string&)>& caseSensitivityOverride()
{
    static std::function<std::optional<int>(const std::string&)> answer;
    return answer;
}

constexpr long kVfatMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
#ifndef FS_CASEFOLD_FL
// Fallback for kernel headers that do not define this flag.
constexpr long FS_CASEFOLD_FL = 0x40000000;
#endif

} // namespace

std::optional<int> volumeIsCaseSensitive(const std::string& path)
{
    if (const auto& answer = caseSensitivityOverride())
        return answer(path);
    // The folder holding the item decides: a case-folded folder ignores case on any volume.
    struct stat st {};
    std::string folder = path;
    // An existing folder answers for itself; a file or a path that does not exist yet is answered
    // by its parent. "/mnt/a.txt" asks "/mnt", "/a" asks "/", and a bare "a.txt" asks the current
    // folder.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        const size_t slash = path.find_last_of('/');
        folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    }
    struct statfs volume {};
    if (::statfs(folder.c_str(), &volume) != 0)
        return std::nullopt;
    // Decided by volume type alone, before the folder is opened, so these volumes need no
    // attribute flags.
    if (long(volume.f_type) == kVfatMagic || long(volume.f_type) == kExfatMagic)
        return 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    int flags = 0;
    // A failed request is not an error here: known stays false and the result is 1. Only a folder
    // that cannot be examined or opened gives no answer.
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    // File systems without attribute flags (tmpfs, some network file systems) do not fold case.
    if (known && (flags & FS_CASEFOLD_FL))
        return 0;
    return 1;
}

void setVolumeCaseSensitivityForTests(std::function<std::optional<int>(const std::string& path)> answer)
{
    caseSensitivityOverride() = std::move(answer);
}

} // namespace platform
