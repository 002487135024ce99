// Everything that turns a name from an archive or a manifest into a place on
// disk goes through here, so a crafted archive cannot write outside the
// folder it is unpacked or installed into.
#include "KT_FileArchive.h"
#include "KT_FileMessages.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace KT_FileArchive {

std::string ProductInfo::cell(const char* text)
{
    return std::string(text, strnlen(text, 32));
}

namespace {

bool isDriveLike(const std::string& component)
{
    return component.size() == 2 && component[1] == ':' && std::isalpha(static_cast<unsigned char>(component[0]));
}

// The reason a name is refused, or empty when it may be used.
std::string refusalOf(const Entry& entry)
{
    const std::string& name = entry.name;
    if (entry.kind == Entry::Kind::Link)
        return "it is a link";
    if (name.empty())
        return "it is empty";
    if (name.find('\0') != std::string::npos)
        return "it holds a NUL";
    if (name.front() == '/' || name.front() == '\\')
        return "it is absolute";
    size_t start = 0;
    bool first = true;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string component = name.substr(start, end - start);
        if (component.empty())
            return "it has an empty component";
        if (component == "..")
            return "it has a '..' component";
        if (first && isDriveLike(component))
            return "it starts with a drive";
        first = false;
        start = end + 1;
    }
    return {};
}

fs::path normalRoot(const fs::path& root)
{
    fs::path base = root.lexically_normal();
    if (base.filename() == "." && base.has_parent_path())
        base = base.parent_path(); // a root written with a trailing '/'
    return base;
}

} // namespace

std::optional<fs::path> safeDestination(const fs::path& root, const Entry& entry)
{
    std::string reason = refusalOf(entry);
    fs::path destination;
    if (reason.empty()) {
        const fs::path base = normalRoot(root);
        destination = (base / entry.name).lexically_normal();
        const fs::path inside = destination.lexically_relative(base);
        if (inside.empty() || inside == "." || *inside.begin() == "..")
            reason = "it leaves the destination folder";
    }
    if (!reason.empty()) {
        KT_STD::logMessage(KT_LogLevel::error, "ERROR: archive entry '{}' refused, {}.", entry.name, reason);
        return std::nullopt;
    }
    return destination;
}

namespace {

int createNewFile(const fs::path& destination)
{
    return ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Writes every byte; 0, or the error number of the failed write.
int writeAll(int fd, const char* data, uint64_t size)
{
    uint64_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(std::min<uint64_t>(size - done, 1u << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += uint64_t(n);
    }
    return 0;
}

// Closes the new file; when anything failed (an earlier error number, or the close itself) it is removed.
bool finishNewFile(int fd, const fs::path& destination, int failure, bool removeAnyway, std::string& error)
{
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
        error = std::strerror(failure);
    if (failure != 0 || removeAnyway) {
        ::unlink(destination.c_str());
        return false;
    }
    return true;
}

} // namespace

bool writeNewFile(const fs::path& destination, const char* data, uint64_t size, std::string& error)
{
    const int fd = createNewFile(destination);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    return finishNewFile(fd, destination, writeAll(fd, data, size), false, error);
}

StreamResult streamToNewFile(const fs::path& destination, EntryStream& stream, uint64_t size,
                             const PieceListener& onPiece, std::string& error)
{
    const int fd = createNewFile(destination);
    if (fd < 0) {
        error = std::strerror(errno);
        return StreamResult::CreateFailed;
    }
    // One piece on the heap, whatever the entry's size.
    const std::unique_ptr<char[]> piece(new char[kStreamPieceSize]);
    StreamResult result = StreamResult::Written;
    int failure = 0;
    for (uint64_t done = 0;;) {
        const int64_t n = stream.read(piece.get(), kStreamPieceSize);
        if (n == 0)
            break;
        if (n < 0) {
            result = StreamResult::ReadFailed;
            break;
        }
        if ((failure = writeAll(fd, piece.get(), uint64_t(n))) != 0) {
            result = StreamResult::WriteFailed;
            break;
        }
        done += uint64_t(n);
        if (onPiece && !onPiece(done, size)) {
            result = StreamResult::Stopped;
            break;
        }
    }
    if (!finishNewFile(fd, destination, failure, result != StreamResult::Written, error) &&
        result == StreamResult::Written)
        result = StreamResult::WriteFailed;
    return result;
}

std::string createParentsInside(const fs::path& root, const fs::path& path, std::set<fs::path>* made)
{
    const fs::path base = normalRoot(root);
    const fs::path inside = path.lexically_normal().parent_path().lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..")
        return fmt::format("'{}' is not inside '{}'", path, root);
    fs::path folder = base;
    for (const fs::path& component : inside) {
        if (component == ".")
            continue;
        folder /= component;
        boost::system::error_code ec;
        const fs::file_type type = fs::symlink_status(folder, ec).type();
        if (type == fs::directory_file)
            continue;
        if (type != fs::file_not_found)
            return fmt::format("'{}' is in the way and not a folder", folder);
        if (!fs::create_directory(folder, ec) && ec)
            return ec.message();
        if (made)
            made->insert(folder);
    }
    return {};
}

bool hasHiddenComponent(const std::string& name)
{
    for (size_t start = 0; start < name.size();) {
        if (name[start] == '.')
            return true;
        const size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return false;
}

std::optional<std::string> titleAsFileName(const std::string& title)
{
    std::string name;
    name.reserve(title.size());
    for (char c : title) {
        const auto u = static_cast<unsigned char>(c);
        name += (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) ? '_' : c;
    }
    const size_t firstNonDot = name.find_first_not_of('.');
    if (firstNonDot == std::string::npos)
        return std::nullopt;
    return name.substr(firstNonDot);
}

} // namespace KT_FileArchive
