/*
 * Delivers message text to the log or to a stdio stream as one line, falling back to the unfilled
 * message when formatting throws.
 */
#include "KT_FileMessages.h"

#include "KT_Log.h"

namespace KT_STD {

void logText(KT_LogLevel level, const std::string& text) noexcept
{
    // Passed as an argument, so a "%" in a path is printed, not read as a format.
    debugPrint(level, "%s", text.c_str());
}

void printPathMessage(std::FILE* stream, std::string_view message, const boost::filesystem::path& path,
                      std::string_view a, std::string_view b, std::string_view c) noexcept
{
    std::string text;
    try {
        text = fmt::vformat(message, fmt::make_format_args(path, a, b, c));
    } catch (...) {
        text.assign(message);
    }
    if (stream) {
        std::fputs(text.c_str(), stream);
        std::fputc('\n', stream);
    } else {
        logText(text);
    }
}

} // namespace KT_STD
