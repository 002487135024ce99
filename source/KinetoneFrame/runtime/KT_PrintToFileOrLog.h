#pragma once
// Messages with "{}" placeholders (fmt), written to a given stream or, with
// none, handed to the log as finished text.
#include "KT_Log.h"

#include <fmt/core.h>

#include <cstdio>

namespace KT_STD::detail {
void printToFileOrLog(KT_LogLevel level, std::FILE* stream, fmt::string_view format, fmt::format_args args) noexcept;
}

/** Formats with fmt into stream followed by a line feed, or logs the text unchanged when stream is null.
    [any] A formatting failure is logged, never thrown. */
template <class... T>
void printToFileOrLog(std::FILE* stream, fmt::format_string<T...> format, T&&... args) noexcept
{
    KT_STD::detail::printToFileOrLog(KT_LogLevel::info, stream, format, fmt::make_format_args(args...));
}

/** As above; a message to the log has the given level. [any] */
template <class... T>
void printToFileOrLog(KT_LogLevel level, std::FILE* stream, fmt::format_string<T...> format, T&&... args) noexcept
{
    KT_STD::detail::printToFileOrLog(level, stream, format, fmt::make_format_args(args...));
}
