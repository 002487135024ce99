/*
 * Turns a block of bytes into printable text that opens with '?' and closes with '=' and a decimal
 * checksum, and turns such text back into bytes. The encoder ranks the frequent four-byte words
 * and single bytes, writes both tables, then writes the data as letters that refer to them, each
 * item followed by a decimal count when it repeats. The decoder checks the sum before it reads the
 * tables, then expands the items up to the size its caller expects. Letter ranges, table sizes and
 * the span of the checksum are shared by both directions, so they must change together.
 */
#include "KT_BinaryChunk.h"
#include "KT_Console.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kNumWords = 10;
constexpr int kNumBytes = 26;
constexpr int kLineLength = 64;
// Fifteen digits stay below 10^15, so the decoder's long long count cannot overflow; a sixteenth
// digit is taken as the start of the next item, which has to be a letter.
constexpr int kMaxDigits = 15;
constexpr int kMaxGroup = 15;

bool isBlank(unsigned char c)
{
    // Zero is not blank, so a loop that skips blanks stops at the terminator.
    return c >= 0x01 && c <= 0x20;
}

// Writes characters with a line feed after every 64th of a line and keeps the checksum of what it wrote.
class LetterWriter {
public:
    explicit LetterWriter(char* out) : mOut(out) {}
    void put(char c)
    {
        mOut[mLength++] = c;
        // The line feed below bypasses the sum and the decoder skips blanks, so text whose lines
        // are broken elsewhere still passes the check.
        mSum += uint32_t(static_cast<unsigned char>(c));
        if (++mColumn == kLineLength) {
            mOut[mLength++] = '\n';
            mColumn = 0;
        }
    }
    void byteLetters(uint8_t b)
    {
        // High half first, in the letters 'a' to 'p': 0x3F becomes "dp". The decoder's (c - 1) &
        // 15 undoes it: 'd' is 0x64 and gives 3, 'p' is 0x70 and gives 15.
        put(char('a' + (b >> 4)));
        put(char('a' + (b & 15)));
    }
    void number(uint32_t n)
    {
        char digits[16];
        const int count = std::snprintf(digits, sizeof digits, "%u", n);
        for (int k = 0; k < count; ++k)
            put(digits[k]);
    }
    void checksum()
    {
        // Taken before the '=' is put, because the decoder sums only up to that character. A sum
        // of 2^31 or more prints as a negative number; the decoder formats its own sum the same
        // way and compares the digits.
        const int32_t sum = static_cast<int32_t>(mSum);
        put('=');
        char digits[16];
        const int count = std::snprintf(digits, sizeof digits, "%d", sum);
        for (int k = 0; k < count; ++k)
            put(digits[k]);
    }
    int length() const { return mLength; }

private:
    char* mOut;
    int mLength = 0;
    int mColumn = 0;
    uint32_t mSum = 0;
};

// Eight bytes for every four of input, so the list needs at most 2 * length bytes plus the
// alignment gap, which fits in a buffer of binaryChunkEncodedBound bytes.
struct WordEntry {
    uint32_t word;
    uint32_t first;
};

struct RankedWord {
    uint8_t bytes[4] = {};
    uint32_t count = 0;
    uint32_t first = 0;
};

// The ten most frequent aligned words whose bytes are not all equal, by count and then by first position.
// The words are sorted in the (zero-filled) output buffer, which is cleared again afterwards.
void chooseWords(char* scratch, const uint8_t* input, int length, RankedWord (&ranked)[kNumWords])
{
    const int words = length / 4;
    auto* entries = reinterpret_cast<WordEntry*>(
        (reinterpret_cast<uintptr_t>(scratch) + alignof(WordEntry) - 1) & ~uintptr_t(alignof(WordEntry) - 1));
    int used = 0;
    for (int w = 0; w < words; ++w) {
        const uint8_t* b = input + 4 * w;
        if (b[0] == b[1] && b[1] == b[2] && b[2] == b[3])
            continue;
        uint32_t word;
        std::memcpy(&word, b, 4);
        entries[used++] = WordEntry { word, uint32_t(w) };
    }
    // Brings equal words together with the lowest position in front, so one pass can count each
    // group and take its first position from the group's first entry.
    std::sort(entries, entries + used, [](const WordEntry& a, const WordEntry& b) {
        return a.word != b.word ? a.word < b.word : a.first < b.first;
    });
    // Two different words never share a first position, so the ranking has no ties and does not
    // depend on the numeric order of the words. An empty slot has count 0 and loses to any word.
    auto better = [](uint32_t count, uint32_t first, const RankedWord& r) {
        return count > r.count || (count == r.count && r.count > 0 && first < r.first);
    };
    for (int k = 0; k < used;) {
        int end = k + 1;
        while (end < used && entries[end].word == entries[k].word)
            ++end;
        const uint32_t count = uint32_t(end - k);
        const uint32_t first = entries[k].first;
        if (better(count, first, ranked[kNumWords - 1])) {
            int slot = kNumWords - 1;
            while (slot > 0 && better(count, first, ranked[slot - 1])) {
                ranked[slot] = ranked[slot - 1];
                --slot;
            }
            ranked[slot].count = count;
            ranked[slot].first = first;
            std::memcpy(ranked[slot].bytes, &entries[k].word, 4);
        }
        k = end;
    }
    // The encoder writes no terminator of its own. Short text may end inside the area used here,
    // and leftover entries would then follow it.
    std::memset(scratch, 0, reinterpret_cast<char*>(entries + used) - scratch);
}

} // namespace

size_t binaryChunkEncodedBound(size_t length)
{
    // Each data byte costs at most two characters, since a repeat count never has more digits than
    // the repeats it stands for. The 181 are '?' (1), ten words of 9, 26 bytes of 3, '=' (1) and
    // up to 11 checksum characters. The return value adds the line feeds and one byte for a
    // terminator.
    const size_t characters = 2 * length + 181;
    return characters + characters / kLineLength + 1;
}

int encodeBinaryChunk(char* output, const uint8_t* input, int length)
{
    if (length < 0)
        length = 0;
    RankedWord words[kNumWords];
    chooseWords(output, input, length, words);

    uint32_t runs[256] = {};
    for (int p = 0; p < length; ++p) {
        if (p == 0 || input[p] != input[p - 1])
            ++runs[input[p]];
    }

    LetterWriter out(output);
    out.put('?');
    for (const RankedWord& w : words) {
        for (int k = 0; k < 4; ++k) {
            out.byteLetters(w.bytes[k]);
            // Runs inside a ranked word are expected to go out as part of its letter, so they are
            // discounted before the single bytes compete for the 26 capitals.
            if (k == 0 || w.bytes[k] != w.bytes[k - 1])
                runs[w.bytes[k]] -= w.count;
        }
        out.put(':');
    }

    int order[256];
    for (int b = 0; b < 256; ++b)
        order[b] = b;
    // Stable, so bytes with equal counts keep ascending order and the same input gives the same
    // table.
    std::stable_sort(order, order + 256, [&runs](int a, int b) { return runs[a] > runs[b]; });
    int letterOf[256];
    std::fill(std::begin(letterOf), std::end(letterOf), -1);
    for (int k = 0; k < kNumBytes; ++k) {
        letterOf[order[k]] = k;
        out.byteLetters(uint8_t(order[k]));
        out.put(k == kNumBytes - 1 ? '!' : ':');
    }

    // Word letters appear only when the length is a multiple of four. The search below then tries
    // every byte position, not just the aligned ones.
    const bool tryWords = length % 4 == 0;
    int previous = -1;
    uint32_t repeat = 0;
    // Writes the copies beyond the first. For the bytes 7 7 7 9 9 all run counts drop to 0 after
    // the word discount, so 7 gets 'H' and 9 gets 'J', and the data is "H2J1".
    auto flush = [&]() {
        if (repeat > 0)
            out.number(repeat);
        repeat = 0;
    };
    for (int p = 0; p < length;) {
        int match = -1;
        if (tryWords && length - p >= 4) {
            for (int w = 0; w < kNumWords && match < 0; ++w) {
                // Slots left empty hold four zero bytes and are in the written table too, so with
                // fewer than ten ranked words a zero word matches the first empty slot.
                if (std::memcmp(input + p, words[w].bytes, 4) == 0)
                    match = w;
            }
        }
        if (match >= 0) {
            flush();
            out.put(char('q' + match));
            int next = p + 4;
            if (length - p >= 8) {
                // Counts whole words after the first: 1 2 3 4 1 2 3 4 becomes "q1".
                uint32_t following = 0;
                while (length - next >= 4 && std::memcmp(input + next, words[match].bytes, 4) == 0) {
                    ++following;
                    next += 4;
                }
                if (following > 0)
                    out.number(following);
            }
            p = next;
            // A number after a word letter counts words, so the next byte must get its own letter
            // even when it equals the word's last byte.
            previous = -1;
            continue;
        }
        const uint8_t b = input[p];
        if (b == previous) {
            ++repeat;
        } else {
            flush();
            if (letterOf[b] >= 0)
                out.put(char('A' + letterOf[b]));
            else
                out.byteLetters(b);
            previous = b;
        }
        ++p;
    }
    flush();
    out.checksum();
    return out.length();
}

namespace {

// Reads the data of a block: a read position that never passes the end position, whitespace skipped.
class LetterReader {
public:
    LetterReader(const char* text, int position) : mText(text), mPosition(position) {}
    // The next non-blank character, or 0 at the terminator (which is not consumed).
    unsigned char next()
    {
        while (isBlank(static_cast<unsigned char>(mText[mPosition])))
            ++mPosition;
        const unsigned char c = static_cast<unsigned char>(mText[mPosition]);
        if (c)
            ++mPosition;
        return c;
    }
    int position() const { return mPosition; }

private:
    const char* mText;
    int mPosition;
};

bool failExpanded(long long produced, int expected, int position, int end)
{
    KT_STD::consolePrintf("BUG! - bytesExpanded > maxBytes %lld : %d at %d of %d/n", produced, expected, position, end);
    return false;
}

} // namespace

// False can leave output partly written once expansion has begun. True with data that ends early
// leaves the remaining bytes as they were.
bool decodeBinaryChunk(uint8_t* output, const char* text, int expected)
{
    if (!text)
        return false;
    if (expected <= 0)
        return failExpanded(0, expected, 0, 0);
    const char* start = std::strchr(text, '?');
    if (!start)
        return false;
    const int begin = int(start - text) + 1;

    // Checksum first: nothing is written for a damaged block.
    int equals = begin;
    // Starts with the '?' because the writer summed it and begin lies just after it.
    uint32_t sum = '?';
    for (; text[equals] && text[equals] != '='; ++equals) {
        const unsigned char c = static_cast<unsigned char>(text[equals]);
        if (!isBlank(c))
            sum += c;
    }
    if (text[equals] != '=')
        return false;
    const int end = equals + 1; // the position after the "="
    {
        char digits[16];
        const int count = std::snprintf(digits, sizeof digits, "%d", static_cast<int32_t>(sum));
        // A line feed can fall among the checksum digits, so they are read with blanks skipped.
        LetterReader check(text, end);
        for (int k = 0; k < count; ++k) {
            const unsigned char c = check.next();
            if (!c)
                return false;
            if (c != static_cast<unsigned char>(digits[k])) {
                KT_STD::consolePrintf("Checksum mismatch: %d\n", static_cast<int32_t>(sum));
                return false;
            }
        }
    }

    // Reference table.
    uint8_t refBytes[kNumBytes] = {};
    uint8_t refWords[kNumWords][4] = {};
    int numBytes = 0, numWords = 0;
    int position = begin;
    uint8_t group[kMaxGroup];
    int groupSize = 0;
    for (;; ++position) {
        const unsigned char c = static_cast<unsigned char>(text[position]);
        if (!c) {
            KT_STD::consolePrintf("reached EOF too early!");
            return false;
        }
        if (isBlank(c))
            continue;
        if (c > 0x60) {
            if (groupSize == kMaxGroup)
                return false;
            group[groupSize++] = uint8_t((c - 1) & 15);
            continue;
        }
        // Any non-blank character up to 0x60 closes a group. Two letters make a byte, eight make a
        // word, and other sizes are dropped.
        if (groupSize == 2) {
            if (numBytes == kNumBytes) {
                KT_STD::consolePrintf("more than 26 reference bytes!");
                return false;
            }
            refBytes[numBytes++] = uint8_t(group[0] << 4 | group[1]);
        } else if (groupSize == 8) {
            if (numWords == kNumWords) {
                KT_STD::consolePrintf("more than 10 reference longs!");
                return false;
            }
            for (int k = 0; k < 4; ++k)
                refWords[numWords][k] = uint8_t(group[2 * k] << 4 | group[2 * k + 1]);
            ++numWords;
        }
        groupSize = 0;
        if (c == '!')
            break;
    }

    // Data. The "=" lies before the terminator, so every read below stops at it or before the terminator.
    LetterReader in(text, position + 1);
    long long produced = 0;
    // The end of a count shows only by reading one character too far; that character is kept here
    // as the start of the next item, and the reader's position is already past it.
    unsigned char pending = 0;
    for (;;) {
        // Past the "=" (normally: it was the character after the last item) the data is complete.
        if (in.position() > equals)
            return true;
        const unsigned char c = pending ? pending : in.next();
        pending = 0;
        if (c == '=') {
            KT_STD::consolePrintf("EEEK! - We've read '?' at %d of %d/n", in.position(), end);
            return true;
        }
        if (c < 'A') {
            KT_STD::consolePrintf("BUG! - Number identifier omitted by previous action/n");
            return false;
        }
        if ((c >= 0x5B && c <= 0x60) || c >= 0x7B)
            continue;
        uint8_t item[4];
        int itemSize = 1;
        if (c <= 'Z') {
            item[0] = refBytes[c - 'A'];
        } else if (c >= 'q') {
            std::memcpy(item, refWords[c - 'q'], 4);
            itemSize = 4;
        } else {
            const unsigned char low = in.next();
            item[0] = uint8_t(((c - 1) & 15) << 4 | ((low - 1) & 15));
        }
        long long repeat = 0;
        int digits = 0;
        unsigned char d = in.next();
        while (d >= '0' && d <= '9' && digits < kMaxDigits) {
            repeat = repeat * 10 + (d - '0');
            ++digits;
            d = in.next();
        }
        pending = d;
        // Never more copies than the output has room for: a count from the text bounds nothing.
        const long long room = (expected - produced + itemSize - 1) / itemSize;
        // One copy more than fits is enough to push produced past expected, so a huge count ends
        // quickly and is still refused. With 8 of 10 bytes produced and a word item, room is (2 +
        // 3) / 4 = 1, so at most two copies are made, and only two more bytes are stored.
        const long long copies = std::min(repeat + 1, room + 1);
        for (long long k = 0; k < copies; ++k) {
            for (int b = 0; b < itemSize; ++b) {
                if (produced < expected)
                    output[produced] = item[b];
                ++produced;
            }
        }
        if (produced >= expected) {
            // The data must end exactly here: the next character is the "=".
            if (produced == expected && pending == '=' && in.position() == end)
                return true;
            return failExpanded(produced, expected, in.position(), end);
        }
    }
}
