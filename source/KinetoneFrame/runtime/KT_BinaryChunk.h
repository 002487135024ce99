#pragma once
// The letter codec of the preset text's binary section: data blocks written as
// printable letters and digits. Ten frequent 4-byte words and 26 frequent byte
// values get one-letter references, every other byte two nibble letters
// ('a' to 'p'), any item a decimal repeat count, and a decimal checksum closes
// the block: "?" reference table "!" data "=" checksum, with a line feed after
// every 64 characters.

#include <cstddef>
#include <cstdint>

/** The most characters encodeBinaryChunk writes for length input bytes, line feeds included. [any] */
size_t binaryChunkEncodedBound(size_t length);

/** Encodes length bytes as letters into output and returns the number of characters written (line feeds
    included); writes no terminator. [any] The output must hold binaryChunkEncodedBound(length) bytes and be
    zero-filled; the function allocates nothing and cannot fail. */
int encodeBinaryChunk(char* output, const uint8_t* input, int length);

/** Decodes the block that starts at the first "?" of the zero-terminated text into at most expected bytes
    of output. [any] False for a missing or damaged block (a checksum mismatch is found before any byte is
    written); the reasons are printed on the standard output, bytes the data does not reach are left as they
    were, and nothing is ever read beyond the text's terminator or written beyond expected bytes. */
bool decodeBinaryChunk(uint8_t* output, const char* text, int expected);
