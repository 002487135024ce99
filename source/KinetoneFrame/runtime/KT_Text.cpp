/*
 * Quotes, splits, trims and shortens text byte by byte, with no state kept between calls. The
 * bytes it tests for are all ASCII, so the bytes of multi-byte UTF-8 characters pass through
 * escaping, trimming and case changes as they are. The escaping half is a pair: escape() adds
 * backslashes, and unescapeInto() takes them out for both unescape(), which works in the caller's
 * buffer, and unescapeString(), which fills a new string. A change to the set of escaped
 * characters has to be made on both sides.
 */
#include "KT_Text.h"

#include <cstring>

namespace KT_STD {

std::string escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 2);
    char previous = 0;
    for (char c : text) {
        char code = 0;
        switch (c) {
        case '\t': code = 't'; break;
        case '\n': code = 'n'; break;
        case '\r': code = 'r'; break;
        case '"':
        case '\'':
        case '\\': code = c; break;
        // "*/" would close the meta-data comment block a value is written into.
        case '/': code = previous == '*' ? c : 0; break;
        default: break;
        }
        previous = c;
        if (code) {
            out += '\\';
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// Unescapes src[0, length) (stopping at a zero byte) into dst and returns the
// number of bytes written. dst may equal src: an escape never grows, so the
// write position never passes the read position.
size_t unescapeInto(const char* src, size_t length, char* dst, char lineEnd)
{
    size_t in = 0, out = 0;
    // The letter ('n' or 'r') of an escape that just produced a line end;
    // its partner right after it completes one line break.
    char lineBreak = 0;
    // Two breaks stay two: in \r\n\r\n the first \r writes a line end, \n completes it and clears
    // lineBreak, then the second pair does the same. \n\n also gives two, because equal letters do
    // not pair.
    while (in < length && src[in] != 0) {
        const char c = src[in++];
        if (c != '\\') {
            dst[out++] = c;
            lineBreak = 0;
            continue;
        }
        // A backslash as the last byte reads as 0 here, lands in the default case and is kept.
        const char e = in < length ? src[in] : 0;
        switch (e) {
        case '"':
        case '\'':
        case '\\':
        case '/':
            dst[out++] = e;
            ++in;
            lineBreak = 0;
            break;
        case 't':
            dst[out++] = '\t';
            ++in;
            lineBreak = 0;
            break;
        case 'n':
        case 'r':
            ++in;
            if (lineBreak && lineBreak != e) {
                lineBreak = 0; // second half of a pair: the break is already written
            } else {
                dst[out++] = lineEnd;
                lineBreak = e;
            }
            break;
        // The position stays on the character after the backslash, so the next round copies it, or
        // ends the loop at the end of the text.
        default:
            // Not an escape: keep the backslash and read what follows normally.
            dst[out++] = '\\';
            lineBreak = 0;
            break;
        }
    }
    return out;
}

bool isBlank(char c, bool alsoLineEnds)
{
    return c == ' ' || c == '\t' || (alsoLineEnds && (c == '\n' || c == '\r'));
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

char* unescape(char* text)
{
    if (!text)
        return text;
    text[unescapeInto(text, std::strlen(text), text, '\r')] = 0;
    return text;
}

std::string unescapeString(const char* text, size_t length, char lineEnd)
{
    if (!text)
        return {};
    // Sized for the worst case, since unescaping cannot lengthen the text, then cut to the bytes
    // written.
    std::string out(length, '\0');
    out.resize(unescapeInto(text, length, out.data(), lineEnd));
    return out;
}

// With ',' and '\\', the text a\,b,c gives "a\,b" and "c". An empty text gives one empty piece,
// and a trailing separator a last empty one, unless skipEmpty is set.
std::vector<std::string> split(const std::string& text, char separator, char escape, bool skipEmpty)
{
    std::vector<std::string> pieces;
    auto add = [&](size_t from, size_t to) {
        if (to > from || !skipEmpty)
            pieces.emplace_back(text, from, to - from);
    };
    bool escaped = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!escaped && c == separator) {
            add(start, i);
            start = i + 1;
        }
        // Updated after the separator test, so the flag describes the character before c. Two
        // escape characters in a row cancel out and a separator after them splits; escape 0 turns
        // the mechanism off.
        if (escape != 0)
            escaped = (c == escape) ? !escaped : false;
    }
    add(start, text.size());
    return pieces;
}

std::string trim(const std::string& text, bool alsoLineEnds)
{
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin], alsoLineEnds))
        ++begin;
    // Stops at begin, so a text of blanks gives "" and end never falls below begin.
    while (end > begin && isBlank(text[end - 1], alsoLineEnds))
        --end;
    return text.substr(begin, end - begin);
}

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

std::vector<std::string> trimAll(const std::vector<std::string>& list, bool alsoLineEnds, bool dropEmpty)
{
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const auto& s : list) {
        std::string t = trim(s, alsoLineEnds);
        if (!dropEmpty || !t.empty())
            out.push_back(std::move(t));
    }
    return out;
}

const char* fileNameOf(const char* path)
{
    if (!path)
        return "";
    const char* name = path;
    // Starting at index 1 keeps a leading separator in the name: "/abc" is returned whole. Because
    // of the p[1] test "a/b/" gives "b/". The result points into path and lives as long as it
    // does.
    for (const char* p = path + (path[0] ? 1 : 0); *p; ++p) {
        if ((*p == '/' || *p == '\\') && p[1] != 0)
            name = p + 1;
    }
    return name;
}

// For "song.wav" and "aif,wav" the dot is looked for at 8 - 3 - 1 = 4; "aif" fails, "wav" matches
// and leaves "song". At most one extension is cut, and blanks in the list count as part of an
// entry.
void removeExtension(char* path, const char* extensionList)
{
    if (!path || !extensionList)
        return;
    constexpr size_t kMaxEntry = 30;
    const size_t pathLength = std::strlen(path);
    const char* entry = extensionList;
    while (true) {
        const char* comma = std::strchr(entry, ',');
        const size_t entryLength = comma ? size_t(comma - entry) : std::strlen(entry);
        // Empty entries would match a bare trailing dot; over-long ones are not extensions we write.
        if (entryLength > 0 && entryLength <= kMaxEntry && entryLength < pathLength) {
            // Stays inside path because entryLength is below pathLength.
            char* dot = path + pathLength - entryLength - 1;
            if (*dot == '.' && std::memcmp(dot + 1, entry, entryLength) == 0) {
                *dot = 0;
                return;
            }
        }
        if (!comma)
            return;
        entry = comma + 1;
    }
}

int findString(const char* needle, const char* text)
{
    if (!needle || !text || !*needle)
        return -1;
    const char* hit = std::strstr(text, needle);
    return hit ? int(hit - text) : -1;
}

int matchAbbreviation(const char* name, const char* abbreviation)
{
    if (!name || !abbreviation)
        return 0;
    if (lowerAscii(name[0]) != lowerAscii(abbreviation[0]))
        return 0;
    // The first characters are equal here, so an empty abbreviation gets this far only with an
    // empty name, and that counts as a match.
    if (abbreviation[0] == 0 || abbreviation[1] == 0)
        return 1;
    // Each letter takes its earliest place after the previous one: "atk" in "Attack" matches at 0,
    // 1 and 5 and returns 5.
    int i = 0; // index in name of the last matched character
    for (const char* a = abbreviation + 1; *a; ++a) {
        const char want = lowerAscii(*a);
        do {
            ++i;
            if (name[i] == 0)
                return 0;
        } while (lowerAscii(name[i]) != want);
    }
    return i;
}

char toUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

char* toUpperCase(char* text)
{
    if (text) {
        for (char* p = text; *p; ++p)
            *p = toUpper(*p);
    }
    return text;
}

// The source and target must not overlap, as the pieces are copied with memcpy.
int abbreviate(char* target, const char* text, int maxLength)
{
    if (maxLength <= 0 || !target)
        return 0;
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    if (length <= size_t(maxLength)) {
        std::memcpy(target, text, length + 1);
        return int(length);
    }
    if (maxLength <= 7) {
        std::memcpy(target, text, size_t(maxLength));
        target[maxLength] = 0;
        return maxLength;
    }
    // With maxLength 10, head is 5 and tail 2, which with the three dots makes 10. From 8 up, tail
    // is at least 1.
    const int head = maxLength / 2;
    const int tail = maxLength - head - 3;
    std::memcpy(target, text, size_t(head));
    std::memcpy(target + head, "...", 3);
    std::memcpy(target + head + 3, text + length - size_t(tail), size_t(tail));
    target[maxLength] = 0;
    return maxLength;
}

} // namespace KT_STD
