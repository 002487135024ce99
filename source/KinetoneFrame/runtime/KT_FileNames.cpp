/*
 * Finds names that are still free in a folder and joins or cleans file names. Both searches test
 * candidates on disk through one existence check and return the first free path without creating
 * anything, so the name is not reserved. One search turns every standard exception into a logged
 * empty result, while the other lets file-system errors reach its caller. The joining and cleaning
 * functions work on text alone.
 */
#include "KT_FileNames.h"

#include "KT_Log.h"
#include "KT_NumberText.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <climits>
#include <cstring>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace KT_STD {

namespace {

const char kForbiddenFileNameChars[] = "\"%*/:<=>?\\|";

// A path exists when its status is neither an error nor not-found; other
// errors (no permission to look, name too long) throw.
bool pathExists(const fs::path& path)
{
    const fs::file_type type = fs::status(path).type();
    return type != fs::file_not_found && type != fs::status_error;
}

bool isAsciiDigit(char c)
{
    // A plain range test is independent of the locale and takes negative char values, which the
    // bytes of UTF-8 text can be.
    return c >= '0' && c <= '9';
}

// A cut in the middle of a UTF-8 sequence would leave an invalid name: drop
// the incomplete character as well.
void dropPartialCharacter(std::string& text)
{
    // Steps back over continuation bytes to the lead byte, whose value gives the full length. A
    // text ending in C3 alone has one byte where two are needed, so C3 goes; C3 A9 stays.
    size_t lead = text.size();
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return;
    const unsigned char c = static_cast<unsigned char>(text[lead - 1]);
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (text.size() - (lead - 1) < length)
        text.resize(lead - 1);
}

} // namespace

std::optional<fs::path> uniquePath(const std::string& folder, const std::string& firstName,
                                   const std::function<std::string(int)>& nameRule, int start)
{
    constexpr int kLastNumber = 9999;
    try {
        fs::path candidate = fs::path(folder) / firstName;
        // A start beyond the range fails like an exhausted one instead of
        // handing back the first name untested.
        if (start <= kLastNumber) {
            if (!pathExists(candidate))
                return candidate;
            for (int n = start; n <= kLastNumber; ++n) {
                candidate = fs::path(folder) / nameRule(n);
                if (!pathExists(candidate))
                    return candidate;
            }
        }
        // Caught just below, so exhaustion is logged the same way as a file-system error or an
        // exception from nameRule.
        throw std::runtime_error(fmt::format("too many files '{}'", candidate.string()));
    } catch (const std::exception& e) {
        const std::string text = fmt::format("ERROR[KT_STD::uniquePath({},{})]: {}", folder, firstName, e.what());
        debugPrint(KT_LogLevel::error, "%s", text.c_str());
    }
    return std::nullopt;
}

fs::path nextFreeName(const std::string& folder, const std::string& name, size_t maxLength,
                      const std::string& extension, char separator, int start)
{
    std::string prefix;
    int width = 0;
    int counter = start;

    const size_t cut = name.rfind(separator);
    if (cut != std::string::npos) {
        const std::string digits = name.substr(cut + 1);
        bool allDigits = true;
        for (char c : digits)
            allDigits = allDigits && isAsciiDigit(c);
        if (allDigits) {
            prefix = name.substr(0, cut + 1);
            if (!digits.empty()) {
                // Only a leading zero fixes the width: "007" is followed by "008", while "9" is
                // followed by "10".
                width = digits[0] == '0' ? static_cast<int>(digits.size()) : 0;
                // Digits too large for int make stoi throw: "Take 99999999999" with a space
                // separator and start 2 is then tried as "Take 99999999999 2".
                try {
                    counter = std::stoi(digits);
                } catch (const std::exception& e) {
                    debugPrint(KT_LogLevel::warning, "Can't convert countStr for string '%s':%s", prefix.c_str(), e.what());
                    // The digits stay part of the name; the new counter goes after a separator so it
                    // cannot run into them.
                    prefix = name + separator;
                    width = 0;
                    counter = start;
                }
            }
        }
    }
    // Still empty means no counter was found, since a prefix cut from the name holds at least the
    // separator.
    if (prefix.empty())
        prefix = name + separator;

    for (;;) {
        const std::string number
            = width > 0 ? toStringPadded(counter, width, '0') : std::to_string(counter);
        std::string text = prefix + number + extension;
        // Sizes are bytes and the limit itself is excluded. With maxLength 10, "My Preset " plus
        // "2" has 11 bytes, so the prefix is cut to 8 and "My Prese2" is tried.
        if (maxLength != SIZE_MAX && text.size() >= maxLength) {
            // This check keeps the unsigned subtraction below from wrapping. The shortened prefix
            // stays for later rounds and is cut again when the number gains a digit.
            const size_t fixed = number.size() + extension.size();
            if (fixed >= maxLength) {
                debugPrint("KT_STD::nextFreeName: no name of '%s' fits in %d characters", name.c_str(),
                    static_cast<int>(maxLength));
                return {};
            }
            prefix.resize(maxLength - 1 - fixed);
            dropPartialCharacter(prefix);
            text = prefix + number + extension;
        }
        fs::path path = fs::path(folder) / text;
        if (!pathExists(path))
            return path;
        // The largest counter is still tested before giving up, and incrementing it would
        // overflow.
        if (counter == INT_MAX) {
            debugPrint("KT_STD::nextFreeName: no free name for '%s'", name.c_str());
            return {};
        }
        ++counter;
    }
}

fs::path makeFilePath(const fs::path& folder, const std::string& name, const std::string& extension)
{
    // The extension is appended, not substituted, so dots in the name survive: "Take 1.5" and
    // "wav" give "Take 1.5.wav". An empty extension leaves a trailing dot.
    if (!extension.empty() && extension[0] == '.')
        return folder / (name + extension);
    return folder / (name + "." + extension);
}

bool isValidFileName(const std::string& name)
{
    return name.find_first_of(kForbiddenFileNameChars) == std::string::npos;
}

std::string makeValidFileName(const std::string& name)
{
    std::string out = name;
    // strchr also matches the terminator of the list, so a zero byte is excluded explicitly and
    // stays, as isValidFileName accepts it. The length never changes: "A/B" becomes "A B".
    for (char& c : out)
        if (std::strchr(kForbiddenFileNameChars, c) && c != '\0')
            c = ' ';
    return out;
}

} // namespace KT_STD
