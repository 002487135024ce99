/*
 * Copies, moves, creates, lists and walks files and folders, and swaps in new file contents whole.
 * A move first tries a rename and falls back on copy plus delete when source and target lie on
 * different file systems. The copy in turn gathers the tree before it creates anything, and hands
 * single files to a helper that refuses an existing target. Creating a folder ends with the
 * permission repair. The mode for a new file is worked out from the text of the process's status.
 * The functions share no variables, so calls need no set order.
 */
#include "KT_FilesystemSupport.h"

#include "KT_Cocoa.h"
#include "KT_FileMessages.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;
using boost::system::error_code;

namespace KT_FilesystemSupport {
namespace {

// Goes by the leading dot alone; an empty name counts as visible.
bool isHidden(const std::string& name)
{
    return !name.empty() && name[0] == '.';
}

// Boost 1.74 copies with copy_file_range and gives up with EXDEV where the
// kernel refuses that call across file systems; copy those bytes here instead.
void copyFileNoOverwrite(const fs::path& source, const fs::path& target)
{
    try {
        // With no options set, an existing target is an error, which is what keeps the
        // no-overwrite rule on this path.
        fs::copy_file(source, target, fs::copy_options::none);
        return;
    } catch (const fs::filesystem_error& e) {
        if (e.code() != boost::system::errc::cross_device_link)
            throw;
        boost::system::error_code ec;
        // Without this removal the O_EXCL open below would fail with EEXIST on the leftover.
        fs::remove(target, ec); // the empty file boost left behind
    }
    const auto fail = [&](int err) {
        // Throws the same exception type as boost's own copy, so the caller handles both ways of
        // copying in one catch.
        throw fs::filesystem_error("copy_file", source, target, boost::system::error_code(err, boost::system::system_category()));
    };
    struct stat st{};
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0 || fstat(in, &st) != 0) {
        // Saved before close, which may set errno itself and hide the real reason.
        const int err = errno;
        if (in >= 0)
            close(in);
        fail(err);
    }
    // O_EXCL makes the kernel refuse a target that appeared in the meantime, a link included. The
    // source's mode still passes through the process's mask: 0666 under mask 022 gives 0644.
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int err = errno;
        close(in);
        fail(err);
    }
    char buffer[65536];
    int err = 0;
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        // One write may take fewer bytes than asked, so the rest goes out in further rounds: of
        // 65536 bytes with 4096 taken, the next write starts at buffer + 4096. An interrupted
        // write is simply repeated.
        for (ssize_t done = 0; done < n && !err;) {
            const ssize_t w = write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno != EINTR)
                err = errno;
            else if (w > 0)
                done += w;
        }
        if (err)
            break;
    }
    close(in);
    // Some file systems report a failed write no earlier than at close. An error from the loop
    // came first and is kept.
    if (close(out) != 0 && !err)
        err = errno;
    if (err)
        fail(err);
}

} // namespace

bool copy(const fs::path& from, const fs::path& to)
{
    try {
        error_code ec;
        if (!fs::exists(from, ec))
            return false;
        if (fs::symlink_status(to, ec).type() != fs::file_not_found && !ec)
            return false; // never overwrite, not even a dangling link
        if (!fs::is_directory(from)) {
            copyFileNoOverwrite(from, to);
            return true;
        }
        // Collect first, create afterwards: a failure or a link loop found
        // while reading leaves nothing behind.
        struct Work {
            // A folder still to be read, with the place its contents go to. Each one carries its
            // own ancestor list because folders on different branches have different ones.
            fs::path source, target;
            std::vector<fs::path> ancestors; // canonical folders above, to catch links looping back
        };
        // The root's canonical path is the first ancestor, so a link back to the root is caught
        // too. With /a copied and /a/b/up linking to /a, the entry up meets the ancestors /a and
        // /a/b, finds /a and throws. A link to a folder outside that chain is copied as a folder
        // of its own.
        std::vector<Work> stack{{from, to, {fs::canonical(from)}}};
        // Holds parents before their children: the new root goes in first, and a subfolder is
        // added while its parent, already listed, is being read. The creation loop relies on this
        // order.
        std::vector<fs::path> folders{to};
        std::vector<std::pair<fs::path, fs::path>> files;
        while (!stack.empty()) {
            Work work = std::move(stack.back());
            stack.pop_back();
            for (const fs::directory_entry& entry : fs::directory_iterator(work.source)) {
                const fs::path target = work.target / entry.path().filename();
                // The status follows links, so a link to a folder is walked like a folder, and a
                // link to a file is copied as the file it names.
                if (!fs::is_directory(entry.status())) {
                    files.emplace_back(entry.path(), target);
                    continue;
                }
                const fs::path canonical = fs::canonical(entry.path());
                if (std::find(work.ancestors.begin(), work.ancestors.end(), canonical) != work.ancestors.end())
                    throw std::runtime_error(fmt::format("link cycle at '{}'", entry.path()));
                std::vector<fs::path> ancestors = work.ancestors;
                ancestors.push_back(canonical);
                stack.push_back({entry.path(), target, std::move(ancestors)});
                folders.push_back(target);
            }
        }
        // Makes one level per call, so the parent of the new root must exist already. Since
        // reading has ended by now, a target inside the source tree is not picked up as part of
        // the source.
        for (const fs::path& folder : folders)
            fs::create_directory(folder);
        for (const auto& [source, target] : files)
            copyFileNoOverwrite(source, target);
        return true;
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "Could not copy {} to {} - {}.", from, to, e.what());
        return false;
    }
}

bool move(const fs::path& from, const fs::path& to)
{
    int err = 0;
    // The kernel checks the target and renames in one step, so no other process can slip a file in
    // between.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without no-replace renames: check, then rename.
        struct stat st{};
        // Looks at the link itself, so a dangling link also counts as an existing target.
        if (lstat(to.c_str(), &st) == 0)
            err = EEXIST;
        else if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
        else
            err = errno;
    }
    // Tested after the fallback because the plain rename above may also end in EXDEV.
    if (err == EXDEV) {
        // The copy refuses an existing target itself, so the no-replace rule holds across volumes
        // as well. The qualified name is needed: the path arguments would otherwise bring
        // boost::filesystem::copy into the lookup too.
        if (!KT_FilesystemSupport::copy(from, to))
            return false;
        error_code ec;
        // Reached after a complete copy, so a failed copy costs no source data. If the removal
        // fails, the result is false although the new copy is in place.
        fs::remove_all(from, ec);
        return !ec;
    }
    if (err == EEXIST || err == ENOTEMPTY)
        KT_STD::logMessage(KT_LogLevel::error, "Could not move {} to {} - {}.", from, to, "the target exists");
    return false;
}

bool createDirectory(const fs::path& path)
{
    try {
        if (fs::exists(path) && !fs::is_directory(path))
            return false;
        if (!fs::exists(path))
            fs::create_directories(path);
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "Could not create dir at {} - {}.", path, e.what());
        return false;
    }
    // Runs for a folder that was there before as well, so success also means that the owner has
    // full access.
    return fixPermissions(path);
}

bool fixPermissions(const fs::path& path)
{
    try {
        const fs::file_status st = fs::status(path);
        // Changes nothing when the owner bits are complete. add_perms adds to the present bits
        // instead of replacing them: 0550 becomes 0750, with the group's bits kept.
        if ((st.permissions() & fs::owner_all) != fs::owner_all)
            fs::permissions(path, fs::add_perms | fs::owner_all);
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "Error: Failed to fix permissions for '{}': {}", path, e.what());
        return false;
    }
    return true;
}

std::string permsToString(unsigned bits)
{
    // This value has each named bit set, so it must be caught before the bit tests or all the
    // names would come out.
    if (bits == 0xFFFF)
        return "perms_not_known";
    if (bits == 0)
        return "no_perms";
    std::string out;
    struct Who {
        unsigned all;
        const char *allName, *read, *write, *exe;
    } const whos[] = {
        {0700, "owner_all ", "owner_read ", "owner_write ", "owner_exe "},
        {070, "group_all ", "group_read ", "group_write ", "group_exe "},
        {07, "others_all ", "others_read ", "others_write ", "others_exe "},
    };
    // A full triple gets one name, a partial one a name per bit. For 0750 the owner's 0700 is
    // complete and gives "owner_all ", the group's 050 gives "group_read group_exe ", and the
    // others add nothing.
    for (const Who& w : whos) {
        if ((bits & w.all) == w.all) {
            out += w.allName;
            continue;
        }
        const unsigned r = w.all & 0444, x = w.all & 0111, wr = w.all & 0222;
        if (bits & r)
            out += w.read;
        if (bits & wr)
            out += w.write;
        if (bits & x)
            out += w.exe;
    }
    const std::pair<unsigned, const char*> extras[] = {
        {0x4000, "symlink_perms "}, {04000, "set_uid_on_exe "}, {02000, "set_gid_on_exe "},
        {01000, "sticky_bit "},     {0x1000, "add_perms "},     {0x2000, "remove_perms "},
    };
    for (const auto& [bit, name] : extras)
        if (bits & bit)
            out += name;
    return out;
}

std::vector<std::string> list(const fs::path& folder, int form, bool allEntries, int sorted)
{
    std::vector<std::string> out;
    try {
        error_code ec;
        if (!fs::is_directory(folder, ec))
            return out;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Compares the first eight characters, so a longer name that begins with "__MACOSX" is
            // left out as well.
            if (isHidden(name) || name.compare(0, 8, "__MACOSX") == 0)
                continue;
            if (!allEntries && !fs::is_regular_file(entry.status()))
                continue;
            // The stem drops the last extension alone: "kit.tar.gz" gives "kit.tar".
            if (form == 0)
                out.push_back(entry.path().stem().string());
            else if (form == 1)
                out.push_back(name);
            else
                out.push_back(entry.path().string());
        }
        // Sorts the strings as they were built for the form, so full paths are compared with their
        // folder part. A failure while reading jumps past this, and the entries gathered until
        // then stay in directory order.
        if (sorted == 1)
            std::stable_sort(out.begin(), out.end(),
                             [](const std::string& a, const std::string& b) { return KT_Cocoa::localizedCompare(a, b) < 0; });
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR[KT_FilesystemSupport::list]: {}", e.what());
    }
    return out;
}

int countEntries(const fs::path& folder, bool allEntries)
{
    error_code ec;
    if (!fs::is_directory(folder, ec))
        return 0;
    int count = 0;
    fs::directory_iterator it(folder, ec);
    // The error-code form of increment keeps a read error from throwing; ec is tested before the
    // iterator is compared or used.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (isHidden(it->path().filename().string()))
            continue;
        // Kept apart from ec so that one entry whose status cannot be read does not end the count.
        error_code statusError;
        if (!allEntries && !fs::is_regular_file(it->status(statusError)))
            continue;
        ++count;
    }
    if (ec)
        KT_STD::logMessage(KT_LogLevel::error, "ERROR[KT_FilesystemSupport::countEntries]: {}", ec.message());
    return count;
}

std::vector<DirEntry> collectDirectories(const std::vector<fs::path>& roots, error_code& error,
                                         const std::function<bool(const DirEntry&)>& filter)
{
    error.clear();
    // First in, first out gives the breadth-first order: the roots come before their subfolders,
    // so a folder reachable by several ways is recorded as new under the path met first.
    std::deque<fs::path> queue;
    for (const fs::path& root : roots) {
        error_code ec;
        const fs::file_status st = fs::status(root, ec);
        if (!ec && st.type() == fs::file_not_found)
            ec = make_error_code(boost::system::errc::no_such_file_or_directory);
        if (ec) {
            error = ec;
            return {};
        }
        // A root that exists but is no folder is passed over without an error.
        if (fs::is_directory(st))
            queue.push_back(root);
    }
    std::vector<DirEntry> recorded;
    while (!queue.empty()) {
        const fs::path folder = queue.front();
        queue.pop_front();
        error_code ec;
        const fs::file_status linkStatus = fs::symlink_status(folder, ec);
        if (ec) {
            error = ec;
            return {};
        }
        const fs::path canonical = fs::canonical(folder);
        const bool seen = std::any_of(recorded.begin(), recorded.end(),
                                      [&](const DirEntry& d) { return d.canonicalPath == canonical; });
        // Recorded before the seen test, so a repeat shows up in the result but is not entered
        // again; that ends link loops. With /a/up linking to /a, the walk records /a, then /a/up
        // as a seen symlink, and stops there.
        recorded.push_back({fs::is_symlink(linkStatus), seen, folder, canonical});
        if (seen)
            continue;
        fs::directory_iterator it(folder, ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            error_code statusError;
            const fs::file_status st = it->status(statusError);
            // A dangling link or an entry that vanished meanwhile is simply no folder.
            if (statusError && st.type() != fs::file_not_found) {
                error = statusError;
                return {};
            }
            if (fs::is_directory(st))
                queue.push_back(it->path());
        }
        // A folder that cannot be opened or read is skipped.
    }
    if (!filter)
        return recorded;
    // The filter sees the finished walk, so rejecting a folder does not drop its subfolders. It
    // may also drop a folder's first record and keep a later one marked seenBefore.
    std::vector<DirEntry> kept;
    for (DirEntry& d : recorded)
        if (filter(d))
            kept.push_back(std::move(d));
    return kept;
}

} // namespace KT_FilesystemSupport

std::optional<bool> pathsOnSameVolume(const fs::path& a, const fs::path& b)
{
    try {
        const fs::path ca = fs::canonical(a), cb = fs::canonical(b);
        struct stat sa{}, sb{};
        // Both paths are already free of links, so lstat describes the files or folders
        // themselves.
        if (lstat(ca.c_str(), &sa) != 0 || lstat(cb.c_str(), &sb) != 0)
            return std::nullopt;
        return sa.st_dev == sb.st_dev;
    } catch (const std::exception& e) {
        KT_STD::logMessage(KT_LogLevel::error, "Error-pathsOnSameVolume: {}", e.what());
    } catch (...) {
    }
    return std::nullopt;
}

namespace KT_FilesystemSupport {

ReplaceResult replaceFile(const fs::path& path, const std::string& bytes, std::string& error)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // The temporary file sits in the target's own folder because a rename cannot cross file
    // systems. mkstemp writes the final name over the X characters, so the string must be
    // changeable.
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return ReplaceResult::notCreated;
    }
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // mkstemp makes the file with owner-only access, so the wanted mode has to be set before the
    // file takes its place.
    bool ok = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    // The data must be on disk before the rename makes it the file, or a crash could leave an empty file.
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        error = std::strerror(errno ? errno : EIO);
    // A close error counts only while nothing failed before, so the first reason stays in error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return ReplaceResult::notWritten;
    }
    return ReplaceResult::replaced;
}

unsigned newFileModeFromStatus(std::string_view status)
{
    // Without a mask that reads whole, the file is the owner's alone: never wider than a strict mask makes it.
    constexpr unsigned kOwnerOnly = 0600;
    constexpr std::string_view kKey = "Umask:";
    for (size_t at = 0; at < status.size();) {
        // On a last line without a line feed, find gives npos and min turns it into the size; at
        // then moves past the end and the loop stops.
        const size_t end = std::min(status.find('\n', at), status.size());
        std::string_view line = status.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, kKey.size()) != kKey)
            continue;
        line.remove_prefix(kKey.size());
        const size_t first = line.find_first_not_of(" \t");
        const size_t last = line.find_last_not_of(" \t\r");
        if (first == std::string_view::npos)
            return kOwnerOnly;
        const char* digits = line.data() + first;
        const char* digitsEnd = line.data() + last + 1;
        unsigned mask = 0;
        const auto [stop, ec] = std::from_chars(digits, digitsEnd, mask, 8);
        // The whole field must be octal digits: "0028" stops at the 8 and falls back to 0600.
        if (ec != std::errc() || stop != digitsEnd)
            return kOwnerOnly;
        // Mask 0022 gives 0666 less 022, which is 0644; mask 0077 gives 0600.
        return 0666 & ~mask & 0777;
    }
    return kOwnerOnly;
}

bool readToEnd(std::FILE* file, std::string& text)
{
    char buffer[4096];
    // fread returns 0 both at the end and on an error; ferror below tells them apart. What was
    // read before an error stays in text.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    return !std::ferror(file);
}

unsigned newFileMode()
{
    // The kernel reports the mask in the process's status ("Umask:\t0022"); umask() can only read it by
    // setting it.
    std::string status;
    // If the file cannot be opened, the text stays empty and the parser answers 0600.
    if (FILE* file = std::fopen("/proc/self/status", "re")) {
        readToEnd(file, status);
        std::fclose(file);
    }
    return newFileModeFromStatus(status);
}

} // namespace KT_FilesystemSupport
