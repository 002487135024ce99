#include "KT_Unicode.h"

#include "CFString.h"

#include <utf8.h>
#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace KT_STD {

namespace {

// Windows-1252 bytes 0x80 to 0x9F (0xA0 to 0xFF are Latin-1). Of the five
// bytes the code page leaves undefined, 0x81, 0x8F, 0x90 and 0x9D read as a
// space and 0x8D as nothing (0).
constexpr char32_t kWindows1252C1[32] = {
    0x20AC, 0x0020, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0020, // 0x88
    0x0020, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020, 0x017E, 0x0178, // 0x98
};

char32_t windows1252ToUnicode(uint8_t byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? kWindows1252C1[byte - 0x80] : byte;
}

char32_t macRomanToUnicode(uint8_t byte)
{
    return platform::macRomanToUnicode(byte);
}

// Cuts valid-or-throwing UTF-8 at the last whole grapheme cluster that keeps
// it shorter than limit bytes. Clusters are copied byte for byte: a decoded
// and re-encoded code point of valid UTF-8 has the same bytes.
std::string cutAtClusters(const char* text, size_t length, size_t limit)
{
    const char* const end = text + length;
    const char* it = text;
    size_t kept = 0;
    utf8proc_int32_t breakState = 0;
    while (it != end) {
        utf8proc_int32_t previous = utf8::next(it, end);
        while (it != end) {
            const char* next = it;
            const utf8proc_int32_t cp = utf8::next(next, end);
            if (utf8proc_grapheme_break_stateful(previous, cp, &breakState))
                break;
            previous = cp;
            it = next;
        }
        const size_t candidate = size_t(it - text);
        if (candidate >= limit)
            break;
        kept = candidate;
    }
    return std::string(text, kept);
}

using MappedText = std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)>;

std::string normalise(const char* text, utf8proc_option_t form)
{
    if (!text)
        return {};
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text), 0, &out,
        utf8proc_option_t(UTF8PROC_NULLTERM | UTF8PROC_STABLE | form));
    MappedText owner(out, &std::free);
    if (n < 0 || !out)
        return {};
    return std::string(reinterpret_cast<const char*>(out), size_t(n));
}

bool isControlCategory(utf8proc_int32_t cp)
{
    // Zl, Zp, Cc, Cf, Cs and Co are the last categories of utf8proc's order.
    return utf8proc_category(cp) >= UTF8PROC_CATEGORY_ZL;
}

// Calls visit(offset, size, isControl) for each code point of the text; a
// byte that does not start valid UTF-8 is reported as one non-control unit.
template <typename Visit>
void walkCodePoints(const char* text, size_t length, Visit&& visit)
{
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text);
    size_t pos = 0;
    while (pos < length) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p + pos, utf8proc_ssize_t(length - pos), &cp);
        if (n <= 0) {
            if (!visit(pos, size_t(1), false))
                return;
            ++pos;
            continue;
        }
        if (!visit(pos, size_t(n), isControlCategory(cp)))
            return;
        pos += size_t(n);
    }
}

// Calls visit(offset) at the start of each character of the text as a reader counts them (a grapheme
// cluster; a byte that does not start valid UTF-8 is a character of its own) until visit answers false.
template <typename Visit>
void forEachCharacter(std::string_view text, Visit&& visit)
{
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_int32_t previous = -1; // none yet, or an invalid byte: the next code point starts a cluster
    utf8proc_int32_t breakState = 0;
    for (size_t pos = 0; pos < text.size();) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(p + pos, utf8proc_ssize_t(text.size() - pos), &cp);
        const bool starts = n <= 0 || previous < 0 || utf8proc_grapheme_break_stateful(previous, cp, &breakState);
        if (starts && !visit(pos))
            return;
        if (n <= 0) {
            ++pos;
            previous = -1;
            breakState = 0;
            continue;
        }
        previous = cp;
        pos += size_t(n);
    }
}

} // namespace

std::string truncateUTF8Clusters(const std::string& text, size_t limit)
{
    return cutAtClusters(text.data(), text.size(), limit);
}

size_t countUTF8Clusters(std::string_view text)
{
    size_t count = 0;
    forEachCharacter(text, [&](size_t) {
        ++count;
        return true;
    });
    return count;
}

size_t utf8PrefixWithin(std::string_view text, size_t room)
{
    if (text.size() <= room)
        return text.size();
    size_t kept = 0;
    forEachCharacter(text, [&](size_t start) {
        // A character ends where the next one starts; the last one ends with the text, which is over room.
        if (start > room)
            return false;
        kept = start;
        return true;
    });
    return kept;
}

size_t utf8PrefixOfCharacters(std::string_view text, size_t count)
{
    size_t seen = 0;
    size_t end = text.size();
    forEachCharacter(text, [&](size_t start) {
        if (seen++ < count)
            return true;
        end = start;
        return false;
    });
    return end;
}

std::string truncateUTF8(const char* text, size_t limit)
{
    const std::string decomposed = toNFD(text);
    try {
        return cutAtClusters(decomposed.data(), decomposed.size(), limit);
    } catch (const std::exception&) {
        return {}; // utf8proc's output is valid UTF-8; kept so this never throws for bad text
    }
}

std::string truncateUTF8String(const std::string& text, size_t limit)
{
    return truncateUTF8(text.c_str(), limit);
}

std::string toNFD(const char* text)
{
    return normalise(text, UTF8PROC_DECOMPOSE);
}

std::string toNFC(const char* text)
{
    return normalise(text, UTF8PROC_COMPOSE);
}

std::string convertToUTF8(const char* text, int codePage)
{
    if (!text)
        return {};
    return convertToUTF8(text, std::strlen(text), codePage);
}

std::string convertToUTF8(const char* bytes, size_t length, int codePage)
{
    if (!bytes || length == 0)
        return {};
    char32_t (*decode)(uint8_t) = nullptr;
    switch (codePage) {
    case kCodePageMacRoman: decode = macRomanToUnicode; break;
    case kCodePageWindows1252: decode = windows1252ToUnicode; break;
    default: return std::string(bytes, length);
    }
    std::string out;
    out.reserve(length + length / 2);
    for (size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0)
            continue;
        if (b < 0x80) {
            out += char(b);
            continue;
        }
        const char32_t cp = decode(b);
        if (cp != 0)
            utf8::append(cp, std::back_inserter(out));
    }
    return out;
}

void removeControlCharacters(std::string& text)
{
    bool found = false;
    walkCodePoints(text.data(), text.size(), [&](size_t, size_t, bool control) {
        found = control;
        return !found;
    });
    if (!found)
        return;
    std::string kept;
    kept.reserve(text.size());
    walkCodePoints(text.data(), text.size(), [&](size_t offset, size_t size, bool control) {
        if (!control)
            kept.append(text, offset, size);
        return true;
    });
    text = std::move(kept);
}

bool isFreeOfControlCharacters(const char* text, long length)
{
    if (!text || length <= 0)
        return true;
    bool free = true;
    walkCodePoints(text, size_t(length), [&](size_t, size_t, bool control) {
        free = !control;
        return free;
    });
    return free;
}

} // namespace KT_STD
