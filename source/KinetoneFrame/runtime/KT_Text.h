#pragma once
// Byte-wise text helpers shared across the framework (ASCII rules only; see
// KT_Unicode.h for operations that know about code points).

#include <cstddef>
#include <string>
#include <vector>

namespace KT_STD {

/** Copy of text with tab, LF, CR, '"', '\'', '\\' and a '/' right after a '*' written as backslash escapes, so the
 *  copy never closes a comment block. [any] Never fails. */
std::string escape(const std::string& text);

/** Reverses escape() in place (\n and \r give CR; an \r\n or \n\r pair gives one) and terminates the text; returns text. [any] Null passes through. */
char* unescape(char* text);

/** The rules of unescape() on at most length bytes (a zero byte also ends the text) into a new string, except that
 *  line breaks become lineEnd (LF unless given). [any] Null gives "". */
std::string unescapeString(const char* text, size_t length, char lineEnd = '\n');

/** Splits at separator, except after an odd run of escape characters (kept in the pieces); skipEmpty drops empty pieces. [any] */
std::vector<std::string> split(const std::string& text, char separator, char escape, bool skipEmpty);

/** Removes leading and trailing spaces and tabs (and LF/CR with alsoLineEnds). [any] */
std::string trim(const std::string& text, bool alsoLineEnds);

/** True when text is empty or spaces only (tabs and line ends are not blank). [any] */
bool isBlank(const std::string& text);

/** trim() of each element in order; dropEmpty leaves out elements that trim to nothing. [any] */
std::vector<std::string> trimAll(const std::vector<std::string>& list, bool alsoLineEnds, bool dropEmpty);

/** Pointer into path after its last '/' or '\\' (one at index 0 or at the very end does not count); the whole path when none. [any] Null gives "". */
const char* fileNameOf(const char* path);

/** Cuts path's extension in place when it is one of the comma-separated extensionList (no dots, case-sensitive, entries over 30 characters ignored). [any] */
void removeExtension(char* path, const char* extensionList);

/** Index of the first occurrence of needle in text; -1 when absent, or needle is empty, null or longer than text. [any] */
int findString(const char* needle, const char* text);

/** Case-insensitive abbreviation match: 0 when no match, 1 for a one-character abbreviation, else the name index completing the match. [any] */
int matchAbbreviation(const char* name, const char* abbreviation);

/** ASCII upper case of c; every other byte unchanged. [any] */
char toUpper(char c);

/** toUpper() of every byte of text in place; returns text. [any] Null passes through. */
char* toUpperCase(char* text);

/** Writes text shortened to maxLength bytes (middle "..." above 7, else cut) and terminates it; returns the length written.
    target must hold min(maxLength, strlen(text)) + 1 bytes. [any] maxLength <= 0 writes nothing and returns 0. */
int abbreviate(char* target, const char* text, int maxLength);

} // namespace KT_STD
