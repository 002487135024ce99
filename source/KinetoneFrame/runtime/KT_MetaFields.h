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
/// value). A text's value (isMetaTextKey) runs to the next quote not escaped by a backslash (a backslash takes
/// the byte after it), or to an escaped one where every writer ends a field; a list's runs to its closing quote
/// mark, as the block reader ends it (isMetaQuoteMark). An end mark ("*/") outside a value ends the walk; one
/// inside a value ends the value and the walk as metaValueCloseBehindEndMark says. Returns the offset of the
/// end mark that ends the walk (the block's first, where the walk meets none), or npos when the text has none
/// behind `from`. [any]
size_t findMetaValues(std::string_view text, size_t from, const std::string_view* keys, MetaValue* values,
                      size_t count);

/// Whether the entry of a key (its name, without the colon) holds a text: Author, Bank, Usage and Description.
/// Every writer escapes a text's quotes and line ends. Every other key holds a list (Favourites a number),
/// which earlier versions wrote unescaped. [any]
bool isMetaTextKey(std::string_view name);

/// Whether the quote at `quote` is a quote mark, which opens or closes a value as the block reader reads it,
/// and which ends a list for every reader. A quote is one at a line's edge: a line end right before it, or
/// after it only blanks and tabs up to a line end, the block's end mark or the text's end (a blank an
/// editor leaves behind a closing quote keeps it one); before an end mark, only where that mark would end
/// the value (metaValueCloseBehindEndMark): no other quote at a line's edge follows on its line, so a tag
/// typed "Rock' */ Dub" in an older list is the list's text; escaped (behind a backslash no other backslash
/// escapes) only where every writer ends a field: a line end, then an empty line or the text's end. Writers
/// escape every quote and line end inside a value, so what they write ends at its own closing quote. Earlier
/// versions wrote tag lists unescaped: a tag may hold an apostrophe ("80's"), and a list whose last tag ends
/// in a backslash ends "\'" before the empty line; both read as they were meant. [any]
bool isMetaQuoteMark(std::string_view text, size_t quote, bool escaped);

/// Where a value goes on behind an end mark ("*/") at `mark` inside it. Every writer puts the block's end mark at
/// a line's start, and earlier versions wrote a "*/" typed into a value as it was, inside the value's line. So a
/// mark with only blanks and tabs before it on its line ends the value and the block; one inside a line ends
/// them only when the value does not close later on that line, so a value a hand edit left open still ends
/// there and the preset's body behind it is read. The value closes at a quote mark (isMetaQuoteMark) when
/// `byQuoteMark`, else at a quote no backslash escapes or an escaped one where every writer ends a field;
/// `escaped`: whether a backslash escapes the mark's star. Returns the offset of the value's closing quote
/// behind the mark, or npos when the mark ends the value. [any]
size_t metaValueCloseBehindEndMark(std::string_view text, size_t mark, bool byQuoteMark, bool escaped);

/// Whether a backslash followed by `code` stands for a blank: a tab or a line break (\t, \n, \r), as
/// unescapeMetaValue reads it. A reader that takes names from the stored text takes such a pair for the blank
/// it stands for, never for its letter. [any]
bool escapesBlank(char code);

/// Where the meta block of a preset text starts: the offset just behind its mark ("@Meta", or "@meta" in
/// texts of the older 8-bit code page). The block opens the text or the line after a leading line (a host's
/// program name), so the first "/*@Meta" or "/*@meta" that starts a line is it, whatever mark a field's text
/// or that leading line holds; a text without one is searched for the first mark of either spelling
/// anywhere (texts written by hand). npos when there is no mark. [any]
size_t findMetaBlock(std::string_view text);

/// Copy of a list value (Categories, Features, Character) with the backslash, the single quote, every slash
/// and the line ends escaped (KT_STD::escape's forms), so that the value between its quotes reads back
/// exactly, never closes the block, never holds a quote at a line's edge, which block readers take for the
/// list's end, and a slash in a tag's name is no separator of a tag from its other name (nor, doubled, a
/// comment) for the preset database's reader. Everything else stays as it is, so ordinary tag lists are
/// written unchanged. [any] Never fails.
std::string escapeMetaList(const std::string& text);

/// A field's value as stored between its quotes, given back as it was typed: the escapes of KT_STD::escape
/// and escapeMetaList are undone once, left to right (a backslash takes the character after it, so "\\n" is
/// a backslash and an n), and a backslash before any other character stays. A line break written as \n or
/// \r, or as a pair of them, becomes lineBreak (the engine keeps a carriage return, the preset database a
/// line feed). Every reader of the block unescapes through this. [any] Never fails.
std::string unescapeMetaValue(std::string_view value, char lineBreak);

} // namespace KT_STD
