/*
 * Copies texts into fixed fields and joins them with fmt, falling back to plain concatenation.
 */
#include "KT_ValueToString.h"

#include <fmt/format.h>

#include <cstring>

namespace KT_ValueToString {

namespace {

void copyText(char* field, const char* text)
{
    if (!text)
        text = "";
    // The scan stops one short of the field size, which leaves room for the terminator.
    const size_t length = strnlen(text, Result::kTextSize - 1);
    std::memcpy(field, text, length);
    field[length] = 0;
}

} // namespace

Result::Result()
    : Result("", "", kDefaultFormat)
{
}

Result::Result(const char* valueText, const char* unitText, const char* formatText)
{
    copyText(value, valueText);
    copyText(unit, unitText);
    copyText(format, formatText);
}

std::string Result::toString() const
{
    try {
        // The format is known only at run time, so a bad one throws here.
        return fmt::format(fmt::runtime(format), fmt::arg("value", value), fmt::arg("unit", unit));
    } catch (const fmt::format_error&) {
        return std::string(value) + unit;
    }
}

} // namespace KT_ValueToString
