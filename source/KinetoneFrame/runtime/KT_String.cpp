/*
 * Holds text as a zero-terminated array of 16-bit units that the string owns, and converts it to
 * and from bytes through CFString. Constructors and append functions all end in appendUnits, the
 * one place that grows the array. A string without an array differs from an empty one, whose array
 * holds just the terminator; length(), and with it getBytes and createCFString, asserts that the
 * array exists.
 */
#include "KT_String.h"

#include "CFString.h"
#include "KT_Log.h"

#include <utf8.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

size_t unitCount(const uint16_t* text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

} // namespace

// A null pointer allocates nothing, while "" gets an array with only the terminator.
KT_String::KT_String(const char* text)
{
    if (text)
        appendBytes(text, static_cast<long>(std::strlen(text)));
}

// Reads the text as UTF-8, unlike the char pointer constructor, which uses the system encoding.
// utf8to16 throws on malformed input.
KT_String::KT_String(const std::string& text)
{
    std::u16string units;
    utf8::utf8to16(text.begin(), text.end(), std::back_inserter(units));
    appendUnits(reinterpret_cast<const uint16_t*>(units.c_str()), units.size());
}

KT_String::KT_String(const KT_String& other)
{
    if (other.mText)
        appendUnits(other.mText, unitCount(other.mText));
}

// Copies first and then swaps, so self-assignment works; the old array is freed with the local
// copy.
KT_String& KT_String::operator=(const KT_String& other)
{
    KT_String copy(other);
    std::swap(mText, copy.mText);
    return *this;
}

KT_String::~KT_String()
{
    std::free(mText);
}

long KT_String::length() const
{
    KT_ASSERT(mText != nullptr && "string not valid");
    return static_cast<long>(unitCount(mText));
}

// start counts 16-bit units and must not exceed the length. maxBytes leaves out the terminator, so
// target needs maxBytes + 1 bytes. Characters the system encoding lacks become '?'.
void KT_String::getBytes(char* target, size_t maxBytes, long start) const
{
    CFStringRef string = createCFString();
    const CFIndex length = CFStringGetLength(string);
    CFIndex used = 0;
    CFStringGetBytes(string, CFRangeMake(start, length - start), CFStringGetSystemEncoding(), '?', false,
                     reinterpret_cast<UInt8*>(target), static_cast<CFIndex>(maxBytes), &used);
    target[used] = 0;
    CFRelease(string);
}

// The caller owns the result and must release it with CFRelease.
const CFStringObject* KT_String::createCFString() const
{
    return CFStringCreateWithCharacters(kCFAllocatorDefault, mText, length());
}

void KT_String::append(const KT_String& other)
{
    KT_ASSERT(other.mText != nullptr && "parameter error");
    appendUnits(other.mText, unitCount(other.mText));
}

void KT_String::append(const uint16_t* text)
{
    KT_ASSERT(text != nullptr && "parameter error");
    appendUnits(text, unitCount(text));
}

void KT_String::appendBytes(const char* bytes, long length)
{
    if (length < 0)
        length = 0;
    CFStringRef converted = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes),
                                                    length, CFStringGetSystemEncoding(), false);
    std::vector<uint16_t> units;
    if (converted) {
        units.resize(static_cast<size_t>(CFStringGetLength(converted)));
        CFStringGetCharacters(converted, CFRangeMake(0, CFStringGetLength(converted)), units.data());
        CFRelease(converted);
    } else {
        // Bytes that cannot be decoded become one '?' each, so the length survives but the content
        // does not.
        units.assign(static_cast<size_t>(length), u'?');
    }
    appendUnits(units.data(), units.size());
}

const char* KT_String::describe() const
{
    static constexpr char kPrefix[] = "KT_String:";
    constexpr size_t kPrefixLength = sizeof kPrefix - 1;
    // One buffer per thread: the next call on the same thread overwrites the result, whichever
    // string it is for.
    thread_local char buffer[kPrefixLength + 32 + 1];
    // Copies the prefix with its terminator, so the result is complete even when there is no text
    // to add.
    std::memcpy(buffer, kPrefix, kPrefixLength + 1);
    if (mText)
        getBytes(buffer + kPrefixLength, 32, 0);
    return buffer;
}

// Grows the array by count units and copies them in. On failure the text stays as it was:
// dropping the user's text because an append failed would lose data silently.
bool KT_String::appendUnits(const uint16_t* units, size_t count)
{
    const size_t existing = mText ? unitCount(mText) : 0;
    // The units may lie inside our own array (appending the string to itself), which
    // realloc may move.
    const auto at = reinterpret_cast<uintptr_t>(units);
    const auto begin = reinterpret_cast<uintptr_t>(mText);
    const bool inside = mText && at >= begin && at <= begin + existing * sizeof(uint16_t);
    const size_t offset = inside ? (at - begin) / sizeof(uint16_t) : 0;

    void* grown = nullptr;
    // Keeps the byte count below from wrapping to a small allocation. Appending 3 units to 2 asks
    // for 6, the last for the terminator.
    if (count < SIZE_MAX / sizeof(uint16_t) - existing - 1)
        grown = std::realloc(mText, (existing + count + 1) * sizeof(uint16_t));
    // A failed realloc leaves the old block valid, so mText must not be overwritten before this
    // test.
    if (!grown) {
        debugPrint(KT_LogLevel::error, "ERROR KT_String::append cannot grow the text by %d units; text left unchanged",
                   static_cast<int>(count > INT32_MAX ? INT32_MAX : count));
        return false;
    }
    mText = static_cast<uint16_t*>(grown);
    // Source units inside the array are found again by their offset, as the old pointer may be
    // stale after realloc.
    if (count > 0)
        std::memmove(mText + existing, inside ? mText + offset : units, count * sizeof(uint16_t));
    // Written after the copy, which replaces the old terminator.
    mText[existing + count] = 0;
    return true;
}
