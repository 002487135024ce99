#pragma once
// Stand-in for NSURL as far as the framework uses it: file URLs with percent
// escapes ("file:///path/with%20space").
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class URL {
public:
    URL() = default;
    /** Wraps an absolute URL text as given. [any] */
    explicit URL(std::string absoluteString) : mText(std::move(absoluteString)) {}

    /** A file URL for a path (made absolute against the current folder); folders end in "/". isDirectory absent asks the file system. [any] Empty URL when the path is empty. */
    static URL fileURLWithPath(const std::string& path, std::optional<bool> isDirectory = std::nullopt);

    const std::string& absoluteString() const noexcept { return mText; }
    bool empty() const noexcept { return mText.empty(); }
    /** True for "file://" URLs. [any] */
    bool isFileURL() const noexcept;
    /** The path of a file URL with its escapes removed; nothing for other URLs. [any] */
    std::optional<std::string> path() const;

private:
    std::string mText;
};

/** Value of one hexadecimal digit (0-9, a-f, A-F); -1 for any other character. [any] */
int hexDigitValue(char c) noexcept;
/** Percent-escapes every byte outside the unreserved set and "/". [any] */
std::string percentEscapePath(std::string_view path);
/** Removes percent escapes; nothing when an escape is malformed. [any] */
std::optional<std::string> removePercentEscapes(std::string_view text);

} // namespace platform
