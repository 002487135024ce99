#pragma once
// The framework's own printf and scan engine: a small fixed set of
// conversions (%d %u %x %X %c %s %S %f %.Nf %M %m %%), no widths, flags or
// length modifiers, and a number formatter with its own rounding.
//
// Every call gathers its arguments into a KT_PrintArgs list first. The
// template front ends below record each argument's kind, so a format that
// needs more arguments than it was given throws "Error in getNextInt" (or
// ...Double / ...Ptr) instead of reading stray memory.
#include "KT_PrintArgs.h"

#include <cstdarg>
#include <cstddef>
#include <type_traits>

namespace KT_STD {

/** Fills the list from a C va_list as the format asks (scanMode: every conversion takes a pointer). [any]
    The caller must pass what the format asks for; prefer the typed front ends. */
void collectPrintArgs(KT_PrintArgs& out, const char* format, va_list args, bool scanMode);

/** Formats into target, which the caller makes large enough; returns the characters before the terminator.
    [any] Throws a const char* when the list runs short (target then holds the text so far, terminated). */
int sprintv(char* target, const char* format, KT_PrintArgs list);

/** Formats into target of size bytes (terminator included), cutting the text to fit; returns the characters
    before the terminator. [any] Throws a const char* when the list runs short. */
int sprintv(char* target, size_t size, const char* format, KT_PrintArgs list);

/** Typed front end into a caller's buffer (a char* the caller makes large enough, or a char array, which
    bounds itself). [any] Null target or format: logged, returns 0. Throws a const char* when the format
    needs more arguments than given. */
template <class T, class... A>
    requires std::is_same_v<std::decay_t<T>, char*>
int sprintv(T&& target, const char* format, const A&... args)
{
    KT_PrintArgs list;
    detail::fillPrintArgs(list, args...);
    if constexpr (std::is_array_v<std::remove_reference_t<T>>)
        return sprintv(target, sizeof(target), format, list);
    else
        return sprintv(target, format, list);
}
/** Typed front end, bounded by size; use this for text that comes from outside. [any] As above. */
template <class... A>
int sprintv(char* target, size_t size, const char* format, const A&... args)
{
    KT_PrintArgs list;
    detail::fillPrintArgs(list, args...);
    return sprintv(target, size, format, list);
}

/** Writes one number with decimals digits after the point (ties to even, no terminator except after "beyond");
    returns the characters written. [any] Decimals above 19 are taken as 19; needs 32 bytes of room. */
int formatDouble(char* out, const double* value, int decimals);

/** Reads one number (comma as decimal point when allowComma), stores it as float and returns the characters
    consumed. [any] No digits: stores 0. */
int parseFloat(const char* text, float* out, bool allowComma);

/** The scanner over a list of targets; returns the number of conversions performed. [any]
    Throws "Error in getNextPtr" when the targets run short or do not fit the conversion. */
int scanv(const char* text, const char* format, KT_PrintArgs targets);

} // namespace KT_STD

/** Parses text as format says into the targets (int*, unsigned*, float*, char*, char arrays, KT_ScanText);
    returns the number of conversions performed. [any] A %s target must carry its size (an array or
    KT_ScanText) and is cut to fit. Throws "Error in getNextPtr" when the targets run short. */
template <class... A>
int SScanf(const char* text, const char* format, A&&... targets)
{
    static_assert(sizeof...(A) <= KT_PrintArgs::kMaxArgs, "at most 100 targets");
    KT_PrintArgs list;
    (KT_STD::detail::addScanTarget(list, static_cast<A&&>(targets)), ...);
    return KT_STD::scanv(text, format, list);
}
