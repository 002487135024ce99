#pragma once
// The host state envelope shared by the VST 2 chunk, the VST 3 component state
// and the CLAP state: an optional program line "#pgm=<name>\n", then the
// engine's state text, then one or more NUL bytes.
//
//   offset 0      "#pgm="          (only when the writer adds the program line)
//   offset 5      program name     n bytes, no terminator
//   offset 5 + n  '\n'
//   6 + n (or 0)  state text       first line "#KT=", meta block "/*@Meta"
//   end           NUL, then zero bytes up to a multiple of 4
//
// Every reader here takes the blob as bytes of a given length and never reads
// outside them: a blob without its terminator, or with header words that point
// past its end, is measured against the length, not against a NUL.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace KT_StateEnvelope {

/** The program line's tag. */
inline constexpr char kProgramTag[] = "#pgm=";
inline constexpr size_t kProgramTagLength = 5;

/** Header buffer sizes the writers format "#pgm=" + name into (terminator included). */
inline constexpr size_t kVST3HeaderSize = 128;
inline constexpr size_t kVST2HeaderSize = 64;

/** The longest program name each header keeps: size - tag - terminator (122 for VST 3, 58 for VST 2). */
inline constexpr size_t kVST3ProgramNameLimit = kVST3HeaderSize - kProgramTagLength - 1;
inline constexpr size_t kVST2ProgramNameLimit = kVST2HeaderSize - kProgramTagLength - 1;

/** Longest program name the VST 3 reader logs, and the one the VST 2 reader applies. */
inline constexpr size_t kVST3LoggedNameLimit = 28;
inline constexpr size_t kVST2ReadNameLimit = 255;

/** Bytes from offset up to the first NUL, stopping at length; 0 when offset is at or beyond length. [any] */
size_t boundedStringLength(const void* data, size_t length, size_t offset);

/** True when the four bytes at offset spell tag in either byte order ("VstW" or "WtsV"). [any]
    False when the four bytes do not lie inside length. */
bool hasMarker(const void* data, size_t length, size_t offset, const char (&tag)[5]);

/** Writes "#pgm=" + name into target, the name cut (never inside a UTF-8 sequence) so that the whole line
    and its terminator fit targetSize bytes; returns the line's length without terminator. [any]
    A null name counts as empty; a targetSize below 6 writes only a terminator (when targetSize > 0) and returns 0. */
size_t formatProgramHeader(char* target, size_t targetSize, const char* name);

/** When the blob begins with "#pgm=", copies the name (up to the line feed, a NUL or the end of the blob, at most
    maxNameBytes bytes) into name, terminates it and returns true; otherwise writes "" and returns false. [any]
    name must hold maxNameBytes + 1 bytes. */
bool readProgramName(const void* data, size_t length, char* name, size_t maxNameBytes);

/** Where a program line lies in a blob: the tag's offset, and the name as [nameBegin, nameEnd) with nameEnd at its line feed. */
struct ProgramLine
{
    size_t tagOffset = 0;
    size_t nameBegin = 0;
    size_t nameEnd = 0;
};

/** The first "#pgm=" of the blob that has a line feed somewhere after it (the CLAP reader's rule); none when the
    blob has no "#pgm=" or no line feed after the first one. [any] */
std::optional<ProgramLine> findProgramLine(const void* data, size_t length);

/** The four-byte rule: 4 when the string at offset 0 is shorter than 5 bytes (a 4-byte length word in front of the
    text), else 0; never more than length. [any] */
size_t fourByteRuleOffset(const void* data, size_t length);

// The VST 3 reader's search for where the state text begins in a blob a host handed back: through a "VstW" wrapper
// header, a VST 2 bank ("CcnK"/"FBCh", 160 bytes) or program ("FPCh", 60 bytes) header, a 4-byte length word, and
// finally a scan for "#pgm=", "/*@Meta", "/*@meta" or "#KT=" in damaged data; logs each finding and, for a large
// blob whose text at the start is empty, a diagnostic dump. initialRestore only goes into the log. [main]
// Never reads outside length; a header that points past the end is ignored. The result is always below length
// (0 for an empty blob).
size_t findStateStart(const void* data, size_t length, bool initialRestore = false);

} // namespace KT_StateEnvelope
