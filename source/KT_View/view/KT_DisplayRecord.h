#pragma once
// One record of the editor's status displays: the value hint (record 0) and the
// UI editor's bounds hint (record 1). Texts are cut to 31 characters.

#include <cstdint>
#include <string>

struct KT_DisplayRecord {
    const void* source = nullptr; // value hints: the module record; bounds hint: the control
    int32_t state = 0;
    char extra[32] = {};
    char value[32] = {};
    char name[32] = {};

    void setName(const char* text);
    /** Sets the value text and clears the extra text. */
    void setValue(const char* text);
    /** The same; the text's length, or 0 when it was cut. */
    int setValue(const std::string& text);
};
