#pragma once
// The 32-byte name cell in which option lists, value lists and menus of the
// framework pass short texts around (a list pointer plus a count).

struct KT_NameCell {
    static constexpr int kSize = 32;
    char text[kSize];
};
static_assert(sizeof(KT_NameCell) == 32);

/** Copies at most 31 characters of the text into a 32-byte cell and always terminates it; bytes after the
    terminator keep their contents. A null text counts as empty. [any] */
void copyName(char* cell, const char* text);
