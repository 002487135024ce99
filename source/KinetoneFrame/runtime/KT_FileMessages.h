#pragma once
// Message texts of the file code: "{}" placeholders filled by fmt, paths
// written as their native string (the messages put their own quotes around
// them), the finished text handed to the log as plain text.
#include "KT_Log.h"

#include <boost/filesystem/path.hpp>
#include <cstdio>
#include <fmt/format.h>
#include <string>
#include <string_view>

template <> struct fmt::formatter<boost::filesystem::path> : fmt::formatter<std::string_view> {
    template <class Context> auto format(const boost::filesystem::path& p, Context& ctx) const
    {
        return fmt::formatter<std::string_view>::format(p.native(), ctx);
    }
};

namespace KT_STD {

/** Writes a finished text to the log at the given level. [any] Never throws. */
void logText(KT_LogLevel level, const std::string& text) noexcept;

/** As above, at the info level. [any] Never throws. */
inline void logText(const std::string& text) noexcept
{
    logText(KT_LogLevel::info, text);
}

/** Formats a message and writes it to the log at the given level; a format error logs the bare message text.
    [any] Never throws. */
template <class... Args>
void logMessage(KT_LogLevel level, fmt::format_string<Args...> message, Args&&... args) noexcept
{
    try {
        logText(level, fmt::format(message, std::forward<Args>(args)...));
    } catch (...) {
        const fmt::string_view text = message;
        logText(level, std::string(text.data(), text.size()));
    }
}

/** As above, at the info level. [any] Never throws. */
template <class... Args> void logMessage(fmt::format_string<Args...> message, Args&&... args) noexcept
{
    logMessage(KT_LogLevel::info, message, std::forward<Args>(args)...);
}

/** Formats a message with a path and three texts and writes it to stream followed by a newline, or to the log when stream is null. [any] Never throws. */
void printPathMessage(std::FILE* stream, std::string_view message, const boost::filesystem::path& path,
                      std::string_view a, std::string_view b, std::string_view c) noexcept;

} // namespace KT_STD
