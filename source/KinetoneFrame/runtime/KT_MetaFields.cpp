#include "KT_MetaFields.h"

#include "KT_Text.h"

#include <algorithm>

namespace KT_STD {

namespace {

constexpr size_t kNone = std::string_view::npos;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What may stand between a key's colon and its opening quote: line ends, blanks, and bytes of a
// non-breaking space or another encoding's blank.
bool isFiller(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b <= ' ' || b >= 0x7F;
}

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

bool isEndMark(std::string_view text, size_t at)
{
    return at + 1 < text.size() && text[at] == '*' && text[at + 1] == '/';
}

size_t pastBlanks(std::string_view text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at;
}

// Whether only blanks and tabs stand between `at` and a line end, the block's end mark or the text's end: a
// blank an editor leaves behind a closing quote keeps that quote at the line's edge.
bool onlyBlanksToLineEnd(std::string_view text, size_t at)
{
    at = pastBlanks(text, at);
    return at >= text.size() || isLineEnd(text[at]) || isEndMark(text, at);
}

// Whether the quote at `quote` stands where every writer ends a field: a line end, then an empty line or the
// text's end (or the text ends right there).
bool endsMetaField(std::string_view text, size_t quote)
{
    size_t at = quote + 1;
    if (at < text.size()) {
        if (!isLineEnd(text[at]))
            return false;
        // CR LF and LF CR are one line end.
        const bool pair = at + 1 < text.size() && isLineEnd(text[at + 1]) && text[at + 1] != text[at];
        at += pair ? 2 : 1;
    }
    return at >= text.size() || isLineEnd(text[at]);
}

// Whether a quote at its line's edge stands between `at` (no backslash escaping it) and the line's end: one with
// only blanks and tabs behind it up to the line end, an end mark or the text's end, or an escaped one where
// every writer ends a field. Where one does, the value closes on that line behind `at`: at the last of them,
// the only one with none behind it. The look stops at the first, so quotes that each look on to the next read
// the line once.
bool edgeQuoteBehind(std::string_view text, size_t at)
{
    bool escaped = false;
    for (; at < text.size() && !isLineEnd(text[at]); ++at) {
        if (text[at] == '\'' && (escaped ? endsMetaField(text, at) : onlyBlanksToLineEnd(text, at + 1)))
            return true;
        escaped = text[at] == '\\' && !escaped;
    }
    return false;
}

// Whether the quote at `at` closes a value: a list's (and a block reader's text) at its quote mark, an engine
// text's at a quote no backslash escapes or an escaped one where every writer ends a field.
bool closesValue(std::string_view text, size_t at, bool byQuoteMark, bool escaped)
{
    if (byQuoteMark)
        return isMetaQuoteMark(text, at, escaped);
    return text[at] == '\'' && (!escaped || endsMetaField(text, at));
}

// Whether only blanks and tabs stand between a line end (or the text's start) and `at`.
bool startsLine(std::string_view text, size_t at)
{
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t'))
        --at;
    return at == 0 || isLineEnd(text[at - 1]);
}

// The closing quote of a value whose text starts at `at`, or the end mark that ends it first. npos when
// neither comes.
size_t closingQuote(std::string_view text, size_t at, bool list)
{
    bool escaped = false;
    for (; at < text.size(); ++at) {
        if (isEndMark(text, at)) {
            const size_t close = metaValueCloseBehindEndMark(text, at, list, escaped);
            return close == kNone ? at : close;
        }
        if (closesValue(text, at, list, escaped))
            return at;
        escaped = text[at] == '\\' && !escaped;
    }
    return kNone;
}

} // namespace

size_t findMetaValues(std::string_view text, size_t from, const std::string_view* keys, MetaValue* values,
                      size_t count)
{
    for (size_t k = 0; k < count; ++k)
        values[k] = MetaValue();
    size_t at = from;
    while (at < text.size()) {
        if (isEndMark(text, at))
            return at;
        // A key starts a word: "XAuthor:" is no Author.
        if (!isLetter(text[at]) || (at > from && isLetter(text[at - 1]))) {
            ++at;
            continue;
        }
        const size_t word = at;
        while (at < text.size() && isLetter(text[at]))
            ++at;
        if (at >= text.size() || text[at] != ':')
            continue;
        const std::string_view key = text.substr(word, ++at - word);
        size_t quote = at;
        while (quote < text.size() && isFiller(text[quote]))
            ++quote;
        if (quote >= text.size() || text[quote] != '\'')
            continue; // a key without a value; whatever follows is read as entries again
        const size_t close = closingQuote(text, quote + 1, !isMetaTextKey(key.substr(0, key.size() - 1)));
        if (close == kNone)
            break;
        for (size_t k = 0; k < count; ++k) {
            if (!values[k].found && keys[k] == key) {
                values[k] = { true, quote + 1, close };
                break;
            }
        }
        if (text[close] != '\'')
            return close; // the value ran to the block's end mark
        at = close + 1;
    }
    // A hand edit the walk cannot end (a quote closing a value past an end mark inside its line, with no end
    // mark outside a value behind it): the body still lies behind the block's first end mark.
    return text.find("*/", from);
}

bool isMetaTextKey(std::string_view name)
{
    return name == "Author" || name == "Bank" || name == "Usage" || name == "Description";
}

bool isMetaQuoteMark(std::string_view text, size_t quote, bool escaped)
{
    if (quote >= text.size() || text[quote] != '\'')
        return false;
    if (escaped)
        return endsMetaField(text, quote);
    if (quote > 0 && isLineEnd(text[quote - 1]))
        return true;
    const size_t next = pastBlanks(text, quote + 1);
    if (!isEndMark(text, next))
        return next >= text.size() || isLineEnd(text[next]);
    // The end mark behind it ends the value only where the value does not close later on that line; where it
    // does, the mark and this quote are the value's text.
    return !edgeQuoteBehind(text, next + 2);
}

size_t metaValueCloseBehindEndMark(std::string_view text, size_t mark, bool byQuoteMark, bool escaped)
{
    if (startsLine(text, mark))
        return kNone;
    for (size_t at = mark; at < text.size() && !isLineEnd(text[at]); ++at) {
        if (closesValue(text, at, byQuoteMark, escaped))
            return at;
        escaped = text[at] == '\\' && !escaped;
    }
    return kNone;
}

bool escapesBlank(char code) { return code == 't' || code == 'n' || code == 'r'; }

size_t findMetaBlock(std::string_view text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        at = text.find("/*@", at);
        if (at == kNone)
            break;
        const std::string_view mark = text.substr(at + 2, 5);
        if ((at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') && (mark == "@Meta" || mark == "@meta"))
            return at + 7;
    }
    const size_t upper = text.find("@Meta");
    const size_t lower = text.find("@meta");
    const size_t first = std::min(upper, lower);
    return first == kNone ? kNone : first + 5;
}

std::string escapeMetaList(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (isLineEnd(c)) {
            out += c == '\n' ? "\\n" : "\\r";
        } else {
            if (c == '\\' || c == '\'' || c == '/')
                out += '\\';
            out += c;
        }
    }
    return out;
}

std::string unescapeMetaValue(std::string_view value, char lineBreak)
{
    return unescapeString(value.data(), value.size(), lineBreak);
}

} // namespace KT_STD
