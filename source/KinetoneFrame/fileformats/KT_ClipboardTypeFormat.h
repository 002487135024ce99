/*
 * Lets fmt print a clipboard type by passing its name to the string formatter.
 */
#pragma once
// Writing a clipboard type into a log text: its enumerator name.

#include "KT_ClipboardTypes.h"

#include <fmt/format.h>

template <>
struct fmt::formatter<KT_Clipboard::Type> : fmt::formatter<fmt::string_view> {
    constexpr auto parse(fmt::format_parse_context& ctx) -> decltype(ctx.begin())
    {
        auto it = ctx.begin();
        // Accepts only "{}" and "{:s}". The inherited parse is not called, so the base formatter
        // keeps its default settings and a width is refused.
        if (it != ctx.end() && *it == 's')
            ++it;
        if (it != ctx.end() && *it != '}')
            throw fmt::format_error("invalid type specifier");
        return it;
    }
    template <typename Context>
    auto format(KT_Clipboard::Type type, Context& ctx) const -> decltype(ctx.out())
    {
        return fmt::formatter<fmt::string_view>::format(KT_Clipboard::typeName(type), ctx);
    }
};
