#pragma once
// Immutable UTF-16 strings and the conversions to and from 8-bit encodings.

#include "CFBase.h"

#include <string>

struct CFStringObject;
using CFStringRef = const CFStringObject*;

using CFStringEncoding = uint32_t;
inline constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

/** The system's 8-bit encoding: Mac OS Roman, single-byte, the same on every machine. [any] */
CFStringEncoding CFStringGetSystemEncoding();

/** A new string holding a copy of numChars UTF-16 units. [any] Null when chars is null and numChars > 0. */
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);

/** A new string from numBytes bytes in the given encoding. [any]
    Null when the bytes are not valid in it (malformed UTF-8) or the encoding is unknown. */
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);

/** Number of UTF-16 units in the string (0 for null). [any] */
CFIndex CFStringGetLength(CFStringRef string);

/** Copies the units of range into buffer, which holds range.length units. [any]
    A range outside the string copies only the part inside it. */
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);

/** Converts the units of range to encoding and writes at most maxBufLen bytes into buffer
    (only counts when buffer is null); returns the number of units converted and stores the
    number of bytes in *usedBufLen when given. [any]
    A character the encoding cannot hold becomes lossByte; with lossByte 0 the conversion stops there. */
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen);

/** The kind of string objects. [any] */
CFTypeID CFStringGetTypeID();

/** A new string from a NUL-terminated text in the given encoding. [any] Null as CFStringCreateWithBytes. */
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text, CFStringEncoding encoding);

/** Writes the string NUL-terminated into buffer (bufferSize bytes) in the given encoding. [any]
    False, with an empty buffer, when it does not fit or a character cannot be converted. */
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);

/** A string that lives for the whole process, one per distinct text (CFSTR). [any] */
#define CFSTR(text) (::platform::constantString("" text ""))

namespace platform {

/** The interned, never released string of a UTF-8 text. [any] */
CFStringRef constantString(const char* text);

/** The string as UTF-8 (empty for null). [any] */
std::string toUTF8(CFStringRef string);

/** The Unicode code point of a Mac OS Roman byte. [any] */
uint16_t macRomanToUnicode(uint8_t byte);

/** The Mac OS Roman byte of a BMP code point; false when the encoding cannot hold it. [any] */
bool unicodeToMacRoman(uint16_t codePoint, uint8_t& byte);

} // namespace platform
