/*
 * Measures and searches host state blobs as raw bytes of a known length, and writes or reads the
 * name line in front of the state text. Small bounded helpers carry the length checks, and the
 * larger functions build on them. The main path is findStateStart: it moves one offset past a
 * wrapper, then past a bank or program header or a length word, and falls back to a search for
 * known markers when little text follows. Nothing is kept between calls, and the input is not
 * changed.
 */
#include "KT_StateEnvelope.h"

#include "KT_Log.h"

#include <cstring>
#include <string_view>

namespace KT_StateEnvelope {

namespace {

const uint8_t* bytesOf(const void* data)
{
    return static_cast<const uint8_t*>(data);
}

uint32_t readLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}

bool matchesAt(const uint8_t* data, size_t length, size_t offset, const char* text, size_t textLength)
{
    // Comparing with length - offset, once offset <= length is known, avoids the sum offset +
    // textLength, which could wrap round.
    return offset <= length && textLength <= length - offset && std::memcmp(data + offset, text, textLength) == 0;
}

// A UTF-8 continuation byte (10xxxxxx) cannot start a character.
bool isContinuationByte(char c)
{
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

} // namespace

size_t boundedStringLength(const void* data, size_t length, size_t offset)
{
    if (data == nullptr || offset >= length)
        return 0;
    const void* end = std::memchr(bytesOf(data) + offset, 0, length - offset);
    return end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - bytesOf(data)) - offset
                          : length - offset;
}

bool hasMarker(const void* data, size_t length, size_t offset, const char (&tag)[5])
{
    if (data == nullptr || offset > length || length - offset < 4)
        return false;
    const uint8_t* p = bytesOf(data) + offset;
    return (p[0] == uint8_t(tag[0]) && p[1] == uint8_t(tag[1]) && p[2] == uint8_t(tag[2]) && p[3] == uint8_t(tag[3]))
           || (p[0] == uint8_t(tag[3]) && p[1] == uint8_t(tag[2]) && p[2] == uint8_t(tag[1]) && p[3] == uint8_t(tag[0]));
}

size_t formatProgramHeader(char* target, size_t targetSize, const char* name)
{
    if (target == nullptr || targetSize == 0)
        return 0;
    if (targetSize < kProgramTagLength + 1) {
        target[0] = 0;
        return 0;
    }
    if (name == nullptr)
        name = "";
    size_t nameLength = std::strlen(name);
    const size_t room = targetSize - kProgramTagLength - 1;
    // The byte at the cut decides: with targetSize 8 there is room for 2 bytes, and in "aé" the
    // byte at index 2 is a continuation byte, so the cut moves back to 1 and the line becomes
    // "#pgm=a".
    if (nameLength > room) {
        nameLength = room;
        // Never leave half a character at the end of the name.
        while (nameLength > 0 && isContinuationByte(name[nameLength]))
            --nameLength;
    }
    std::memcpy(target, kProgramTag, kProgramTagLength);
    std::memcpy(target + kProgramTagLength, name, nameLength);
    target[kProgramTagLength + nameLength] = 0;
    return kProgramTagLength + nameLength;
}

bool readProgramName(const void* data, size_t length, char* name, size_t maxNameBytes)
{
    if (name == nullptr)
        return false;
    // Written before the checks, so that the caller finds an empty string when false is returned
    // below.
    name[0] = 0;
    const uint8_t* bytes = bytesOf(data);
    if (bytes == nullptr || !matchesAt(bytes, length, 0, kProgramTag, kProgramTagLength))
        return false;
    size_t n = 0;
    for (size_t i = kProgramTagLength; i < length && n < maxNameBytes; ++i) {
        const uint8_t c = bytes[i];
        if (c == '\n' || c == 0)
            break;
        name[n++] = static_cast<char>(c);
    }
    name[n] = 0;
    return true;
}

std::optional<ProgramLine> findProgramLine(const void* data, size_t length)
{
    const uint8_t* bytes = bytesOf(data);
    if (bytes == nullptr || length < kProgramTagLength)
        return std::nullopt;
    for (size_t p = 0; p + kProgramTagLength <= length; ++p) {
        if (std::memcmp(bytes + p, kProgramTag, kProgramTagLength) != 0)
            continue;
        const size_t nameBegin = p + kProgramTagLength;
        const void* lf = std::memchr(bytes + nameBegin, '\n', length - nameBegin);
        // A later tag would have no line feed behind it either, so the search can stop here.
        if (lf == nullptr)
            return std::nullopt;
        return ProgramLine{p, nameBegin, static_cast<size_t>(static_cast<const uint8_t*>(lf) - bytes)};
    }
    return std::nullopt;
}

size_t fourByteRuleOffset(const void* data, size_t length)
{
    // A little-endian length word of 300 is the bytes 2C 01 00 00, a string of 2, so the text is
    // taken to start at 4. A blob of 4 bytes or fewer gives 0, since offset 4 would not lie inside
    // it.
    const size_t offset = boundedStringLength(data, length, 0) < 5 ? 4 : 0;
    return offset < length ? offset : 0;
}

size_t findStateStart(const void* data, size_t length, bool initialRestore)
{
    const uint8_t* bytes = bytesOf(data);
    if (bytes == nullptr || length == 0)
        return 0;

    // b is where the text is believed to start; the steps below move it only to offsets inside the
    // blob, which callers rely on.
    size_t b = 0;
    // A VST 3 host's wrapper around an older chunk: its size word, stored in
    // either byte order, says how far the chunk lies behind the 8-byte header.
    if (hasMarker(bytes, length, 0, "VstW") && length >= 8) {
        uint32_t size = readLE32(bytes + 4);
        // A size of 8 stored big-endian reads here as 0x08000000; the shift brings back 8, and the
        // chunk then starts at 16.
        if (size >= (1u << 24))
            size >>= 24;
        const size_t start = size_t(size) + 8;
        if (start < length)
            b = start;
        else
            debugPrint(KT_LogLevel::warning, "VstW header size %d points beyond the state of %d bytes, ignored", int(size), int(length));
    }

    if (hasMarker(bytes, length, b, "CcnK")) {
        if (hasMarker(bytes, length, b + 8, "FBCh")) {
            if (b + 160 < length) {
                b += 160;
                debugPrint("FXB Bank Offset measured %d, strlen %d", int(b), int(boundedStringLength(bytes, length, b)));
            } else {
                debugPrint("FXB Bank header of 160 bytes does not fit the state of %d bytes", int(length - b));
                // The four-byte rule measures from offset 0, so it applies only while no wrapper
                // has moved b.
                if (b == 0)
                    b = fourByteRuleOffset(bytes, length);
            }
        } else if (hasMarker(bytes, length, b + 8, "FPCh")) {
            const size_t textLength = boundedStringLength(bytes, length, b + 60);
            debugPrint("FXP Preset Offset measured %d, strlen %d", 60, int(textLength));
            // The program header is skipped only when more than 100 bytes of text follow it; a
            // shorter text leaves the choice to the later steps.
            if (textLength > 100)
                b += 60;
            else if (b == 0)
                b = fourByteRuleOffset(bytes, length);
        } else if (b == 0) {
            b = fourByteRuleOffset(bytes, length);
        }
    } else if (b == 0) {
        b = fourByteRuleOffset(bytes, length);
    }

    if (boundedStringLength(bytes, length, b) < 100 && b + 99 < length) {
        debugPrint("somehow still not a valid y-zo state after %d offset - trying alternatives", int(b));
        static const char* const kMarkers[] = {"#pgm=", "/*@Meta", "/*@meta", "#KT="};
        if (length > 32 && b < length - 32) {
            // A marker counts when it starts before the last 32 bytes; it may run into them.
            const std::string_view blob(reinterpret_cast<const char*>(bytes), length);
            const size_t end = length - 32;
            for (const char* marker : kMarkers) {
                const size_t p = blob.find(marker, b);
                // For an absent marker find returns npos, the largest size_t, so this one
                // comparison rejects that case too.
                if (p < end) {
                    debugPrint("alternative successful: found '%s' after %d bytes", marker, int(p));
                    b = p;
                    break;
                }
            }
        }
    }

    debugPrint("setting stateinfo startOffset %d streamLength %d inSong %d", int(b), int(length), int(initialRestore));

    const size_t textLength = boundedStringLength(bytes, length, b);
    debugPrint("strlen of state %d", int(textLength));
    if (length > 300 && textLength == 0) {
        // The dump reads 64 words, 256 bytes, which the length above 300 guarantees.
        for (size_t w = 0; w < 64; w += 4)
            debugPrint("%X %X %X %X", readLE32(bytes + 4 * w), readLE32(bytes + 4 * (w + 1)),
                       readLE32(bytes + 4 * (w + 2)), readLE32(bytes + 4 * (w + 3)));
        // One pass: the string at an offset ends where the string at any earlier offset of the same run
        // ends, so each run is measured once, not again from every offset inside it.
        const size_t rest = length - b;
        size_t stringEnd = b;
        // rest > 100 is tested first because rest - 100 would wrap round for a smaller rest.
        for (size_t k = 0; rest > 100 && k < rest - 100; ++k) {
            const size_t at = b + k;
            if (bytes[at] == 0)
                continue;
            if (stringEnd <= at)
                stringEnd = at + boundedStringLength(bytes, length, at);
            // With b at 0 and a length of 1000, a string from 40 to 950 counts, as 910 > 860. The
            // find is only logged; b stays as it is.
            if (stringEnd - at > length - 100 - k) {
                debugPrint("found possible state after %d bytes", int(k));
                break;
            }
        }
    }
    return b;
}

} // namespace KT_StateEnvelope
