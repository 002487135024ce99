// Everything that turns a name from an archive or a manifest into a place on
// disk goes through here, so a crafted archive cannot write outside the
// folder it is unpacked or installed into.
#include "KT_FileArchive.h"
#include "KT_FileMessages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

std::optional<fs::path> safeDestination(const fs::path& root, const Entry& entry)
{
    std::string reason = refusalOf(entry);
    fs::path destination;
    if (reason.empty()) {
        fs::path base = root.lexically_normal();
        if (base.filename() == "." && base.has_parent_path())
            base = base.parent_path(); // a root written with a trailing '/'
        destination = (base / entry.name).lexically_normal();
        const fs::path inside = destination.lexically_relative(base);
        if (inside.empty() || inside == "." || *inside.begin() == "..")
            reason = "it leaves the destination folder";
    }
    if (!reason.empty()) {
        KT_STD::logMessage("ERROR: archive entry '{}' refused, {}.", entry.name, reason);
        return std::nullopt;
    }
    return destination;
}

bool writeNewFile(const fs::path& destination, const char* data, uint64_t size, std::string& error)
{
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    uint64_t done = 0;
    int failure = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(std::min<uint64_t>(size - done, 1u << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        done += uint64_t(n);
    }
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        error = std::strerror(failure);
        ::unlink(destination.c_str());
        return false;
    }
    return true;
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
