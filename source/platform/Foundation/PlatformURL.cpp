#include "PlatformURL.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool unreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~' || c == '/';
}

} // namespace

int hexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentEscapePath(std::string_view path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    // The unsigned type keeps bytes from 0x80 up positive, so both indexes into kHex stay within 0
    // to 15. A space (0x20) becomes "%20".
    for (unsigned char c : path) {
        if (unreserved(c))
            out += char(c);
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> removePercentEscapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A missing digit counts as an invalid one, so a text that ends in "%4" is refused without
        // reading past its end.
        const int hi = i + 1 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hexDigitValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, a slash. Decoded text is not scanned again: "%2541"
        // becomes "%41".
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

URL URL::fileURLWithPath(const std::string& path, std::optional<bool> isDirectory)
{
    if (path.empty())
        return URL();
    std::string absolute = path;
    if (absolute[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            return URL();
        absolute = std::string(cwd) + "/" + absolute;
    }
    bool folder = false;
    if (isDirectory)
        folder = *isDirectory;
    else {
        struct stat st{};
        // stat follows links, so a link to a folder counts as a folder; a path that does not exist
        // counts as a file.
        folder = ::stat(absolute.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (folder && absolute.back() != '/')
        absolute += '/';
    return URL("file://" + percentEscapePath(absolute));
}

bool URL::isFileURL() const noexcept
{
    return mText.compare(0, 7, "file://") == 0;
}

std::optional<std::string> URL::path() const
{
    if (!isFileURL())
        return std::nullopt;
    std::string_view rest(mText);
    rest.remove_prefix(7);
    if (rest.compare(0, 9, "localhost") == 0)
        rest.remove_prefix(9);
    if (rest.empty() || rest[0] != '/')
        return std::nullopt; // a host other than this machine
    return removePercentEscapes(rest);
}

} // namespace platform
