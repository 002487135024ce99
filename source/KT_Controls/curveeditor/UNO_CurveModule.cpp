/*
 * Reads names out of a descriptor whose character fields may be unterminated or hold an unsuitable
 * format. Both functions empty the output first and fill it only after the field has passed its
 * check, so after a failure the caller holds an empty string.
 */
#include "UNO_CurveModule.h"

#include <cstdio>
#include <cstring>

namespace UnoSpline {

bool curveModuleName(const CurveModuleDescriptor& d, char (&out)[9])
{
    out[0] = 0;
    const void* end = std::memchr(d.moduleName, 0, sizeof d.moduleName);
    if (!end)
        return false;
    std::memcpy(out, d.moduleName, sizeof d.moduleName);
    out[8] = 0;
    return true;
}

bool curveParameterName(const CurveModuleDescriptor& d, int number, char (&out)[32], const char** reason)
{
    out[0] = 0;
    auto fail = [&](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    const char* format = d.curveNameFormat;
    if (!std::memchr(format, 0, sizeof d.curveNameFormat))
        return fail("the name format has no end within its field");
    int conversions = 0;
    for (const char* c = format; *c; ++c) {
        if (*c != '%')
            continue;
        if (c[1] == '%') {
            // Steps onto the second percent sign so the loop does not take it for a new
            // conversion: "%%%d" counts as one.
            ++c;
            continue;
        }
        ++c;
        while (*c && std::strchr("-+ 0#", *c))
            ++c;
        while (*c >= '0' && *c <= '9')
            ++c;
        // Precision, "*" and length modifiers also end up here, so "%.2d" and "%ld" are refused.
        // The end is tested first because strchr also finds the terminating NUL.
        if (!*c || !std::strchr("diu", *c))
            return fail("the name format has a conversion other than an integer one");
        ++conversions;
    }
    if (conversions != 1)
        return fail("the name format needs exactly one integer conversion");
    // The format was checked above: one int conversion, so the number is all it reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::snprintf(out, sizeof out, format, number);
#pragma GCC diagnostic pop
    if (written < 0) {
        out[0] = 0;
        return fail("the name format did not format");
    }
    return true;
}

} // namespace UnoSpline
