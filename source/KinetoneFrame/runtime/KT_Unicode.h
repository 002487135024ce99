#pragma once
// UTF-8 text operations that need to know about code points: cutting at
// grapheme-cluster boundaries, normalisation, 8-bit code pages, control
// characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace KT_STD {

/** Longest prefix of whole grapheme clusters shorter than limit bytes. [any]
    Throws the UTF-8 decoder's exceptions (all derived from std::exception) on text that is not valid UTF-8. */
std::string truncateUTF8Clusters(const std::string& text, size_t limit);

/** The characters of UTF-8 text as a reader counts them: grapheme clusters, so an accent stored as a letter and a
    combining mark counts once. A byte that does not start valid UTF-8 counts as one character. [any] */
size_t countUTF8Clusters(std::string_view text);

/** Bytes of the longest beginning of text made of whole characters (as countUTF8Clusters counts them) that
    fits in room bytes: where a fixed buffer cuts a text, it never cuts inside a letter. [any] Never fails. */
size_t utf8PrefixWithin(std::string_view text, size_t room);

/** Bytes of the first count characters of text (as countUTF8Clusters counts them); the whole text when it has
    no more. [any] Never fails. */
size_t utf8PrefixOfCharacters(std::string_view text, size_t count);

/** NFD of text, cut like truncateUTF8Clusters(). [any] Invalid UTF-8 or null gives "". */
std::string truncateUTF8(const char* text, size_t limit);

/** truncateUTF8() of text.c_str(). [any] Invalid UTF-8 gives "". */
std::string truncateUTF8String(const std::string& text, size_t limit);

/** Canonical decomposition (NFD) of text. [any] Invalid UTF-8 or null gives "". */
std::string toNFD(const char* text);

/** Canonical composition (NFC) of text. [any] Invalid UTF-8 or null gives "". */
std::string toNFC(const char* text);

/** Code pages convertToUTF8() knows; any other number copies bytes unchanged. */
inline constexpr int kCodePageMacRoman = 1;
inline constexpr int kCodePageWindows1252 = 2;

/** 8-bit text up to its terminator converted to UTF-8 from codePage. [any] Null gives "". */
std::string convertToUTF8(const char* text, int codePage);

/** length bytes of 8-bit text converted to UTF-8 from codePage (zero bytes give nothing in known code pages). [any] */
std::string convertToUTF8(const char* bytes, size_t length, int codePage);

/** Removes in place every code point of category Zl, Zp, Cc, Cf, Cs or Co; bytes that are not valid UTF-8 are kept. [any] */
void removeControlCharacters(std::string& text);

/** True when no code point in the first length bytes is of category Zl, Zp, Cc, Cf, Cs or Co (invalid bytes are passed over). [any] */
bool isFreeOfControlCharacters(const char* text, long length);

} // namespace KT_STD
