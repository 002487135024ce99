#pragma once
// Stand-in for NSString's compare:options:locale: on UTF-8 texts.
#include <string_view>

namespace platform {

/** Compare options, the bit values of the system's option word. */
enum CompareOptions : unsigned {
    kCaseInsensitive = 1,
    kNumeric = 64,            // digit runs compared by value
    kWidthInsensitive = 256,  // full-width and compatibility forms equal their plain forms
    kForcedOrdering = 512,    // texts that differ never compare equal
};

/** Compares two UTF-8 texts with the option bits: -1, 0 or 1. [any] Invalid UTF-8 is compared byte by byte. */
int compareStrings(std::string_view a, std::string_view b, unsigned options);

} // namespace platform
