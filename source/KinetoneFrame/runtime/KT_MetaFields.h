#pragma once
// The fields of a preset text's meta block (from "/*@Meta" to its end mark): each entry is a key with its
// colon and a value between single quotes ("Author:\n'...'\n\n"). One walk finds the fields where the writer
// puts them, so a field's text never stands in for a key, whatever names, colons or quotes it holds.

#include <cstddef>
#include <string>
#include <string_view>

namespace KT_STD {

/** Where one field's value lies: the bytes between its quotes, as stored (escapes not undone). */
struct MetaValue {
    bool found = false;
    size_t begin = 0;
    size_t end = 0;
};

/// Walks the entries of the meta block from `from` (just behind its "@Meta" mark) and, for each of the count
/// keys (each with its colon, as "Author:"), gives the value of its first entry. A key counts only where an
/// entry starts: a run of letters ending in the colon, outside every value; after the colon blanks, control
/// characters and bytes from 0x7F are skipped up to the opening quote (anything else: that entry has no
/// value), and the value runs to the next quote not escaped by a backslash (a backslash takes the byte after
/// it). The walk stops at the block's end mark ("*/" outside a value) and at a value that is never closed.
/// Returns the offset of the end mark, or npos when the walk reached the end of the text without one. [any]
size_t findMetaValues(std::string_view text, size_t from, const std::string_view* keys, MetaValue* values,
                      size_t count);

/// Copy of a list value (Categories, Features, Character) with the backslash, the single quote and a slash
/// right after a star escaped (KT_STD::escape's forms), so that the value between its quotes reads back
/// exactly and never closes the block. Everything else stays as it is, so ordinary tag lists are written
/// unchanged. [any] Never fails.
std::string escapeMetaList(const std::string& text);

} // namespace KT_STD
