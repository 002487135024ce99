#pragma once
// The words an NKS file may use for its sound information's types and
// modes, by kind (0 instrument, any other value effect) and version index
// (0 NKS 1.0, 1 NKS 1.5, 2 NKS 2.0; any other index has no words). Compile-
// time tables; both tests may run on any thread.

#include <string_view>

/** Whether (category, sub-category) is a type of that kind and version; compared byte for byte, and an empty
    sub-category matches only a type that stands alone. [any] */
bool isValidNKSType(std::string_view category, std::string_view subCategory, int kind, int version);

/** Whether the mode is one of that kind and version; an empty mode never is. [any] */
bool isValidNKSMode(std::string_view mode, int kind, int version);
