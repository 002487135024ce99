#include "KT_BinaryChunk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string encode(const std::vector<uint8_t>& input)
{
    std::vector<char> out(binaryChunkEncodedBound(input.size()) + 1, 0);
    const int n = encodeBinaryChunk(out.data(), input.data(), int(input.size()));
    EXPECT_LE(size_t(n), binaryChunkEncodedBound(input.size()));
    // Nothing written past the reported length: the buffer is still zero-filled there.
    for (size_t k = size_t(n); k < out.size(); ++k)
        EXPECT_EQ(out[k], 0) << "at " << k;
    return std::string(out.data(), size_t(n));
}

std::string withoutLineFeeds(const std::string& text)
{
    std::string s;
    for (char c : text)
        if (c != '\n')
            s += c;
    return s;
}

// A block made of a body ("reference table ! data") with its correct checksum.
std::string block(const std::string& body)
{
    int32_t sum = '?';
    for (char c : body)
        if (static_cast<unsigned char>(c) > 0x20)
            sum = int32_t(uint32_t(sum) + uint8_t(c));
    return "?" + body + "=" + std::to_string(sum);
}

std::string repeated(const std::string& s, int times)
{
    std::string out;
    for (int k = 0; k < times; ++k)
        out += s;
    return out;
}

struct Decoded {
    bool ok;
    std::vector<uint8_t> bytes;
    std::string printed;
};

Decoded decode(const std::string& text, int expected, uint8_t fill = 0xEE)
{
    Decoded d;
    d.bytes.assign(size_t(expected > 0 ? expected : 0), fill);
    testing::internal::CaptureStdout();
    d.ok = decodeBinaryChunk(d.bytes.data(), text.c_str(), expected);
    d.printed = testing::internal::GetCapturedStdout();
    return d;
}

// Ten empty reference words and the byte values 0 to 25 as reference bytes: what an input without runs gets.
const std::string kPlainTable = [] {
    std::string s;
    for (int w = 0; w < 10; ++w)
        s += "aaaaaaaa:";
    for (int b = 0; b < 26; ++b) {
        s += char('a' + (b >> 4));
        s += char('a' + (b & 15));
        s += b == 25 ? '!' : ':';
    }
    return s;
}();

} // namespace

TEST(BinaryChunk, EmptyInputWritesTheBareTablesAndCannotBeDecoded)
{
    const std::string text = encode({});
    EXPECT_EQ(withoutLineFeeds(text), block(kPlainTable));
    const Decoded d = decode(text, 0);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.printed, "BUG! - bytesExpanded > maxBytes 0 : 0 at 0 of 0/n");
}

TEST(BinaryChunk, ZeroRunsUseTheEmptyWordOrTheFirstReferenceByte)
{
    const std::string words = withoutLineFeeds(encode(std::vector<uint8_t>(4096, 0)));
    EXPECT_EQ(words, block(kPlainTable + "q1023"));
    const std::string bytes = withoutLineFeeds(encode(std::vector<uint8_t>(4095, 0)));
    EXPECT_EQ(bytes.substr(bytes.find('!') + 1, 6), "A4094=");
    // Byte 0 has the most runs: it heads the reference bytes; the others follow in byte order.
    EXPECT_EQ(bytes.substr(91, 9), "aa:ab:ac:");
}

TEST(BinaryChunk, LinesHoldSixtyFourCharactersAndTheChecksumCountsAllButLineFeeds)
{
    std::mt19937 random(7);
    for (int length : { 0, 1, 5, 100, 777 }) {
        std::vector<uint8_t> input(static_cast<size_t>(length));
        for (uint8_t& b : input)
            b = uint8_t(random() % 40);
        const std::string text = encode(input);
        SCOPED_TRACE(length);
        size_t start = 0;
        for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
            EXPECT_EQ(lf - start, 64u);
            start = lf + 1;
        }
        EXPECT_LE(text.size() - start, 64u);
        const std::string flat = withoutLineFeeds(text);
        const size_t equals = flat.find('=');
        EXPECT_EQ(flat, block(flat.substr(1, equals - 1)));
    }
}

TEST(BinaryChunk, FrequentWordsAndBytesGetReferences)
{
    // The word 01 02 03 04 appears three times, 05 06 07 08 twice; runs of 0x7F are counted once per run.
    const std::vector<uint8_t> input = { 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 0x7F, 0x7F, 0x7F, 0x7F };
    const std::string flat = withoutLineFeeds(encode(input));
    EXPECT_EQ(flat.substr(0, 19), "?abacadae:afagahai:");
    const std::string data = flat.substr(flat.find('!') + 1, flat.find('=') - flat.find('!') - 1);
    // Word 0, word 1, word 0 twice more (count 1 after it), word 1; the 0x7F word is no reference word, but
    // 0x7F keeps the only run left after the words are subtracted: reference byte A, three repeats.
    EXPECT_EQ(data, "qrq1rA3");
}

TEST(BinaryChunk, TheExampleItemsDecode)
{
    // A5 = reference byte 0 six times, cb = 0x21, q = reference word 0, ha3 = 0x70 four times.
    const std::string text = block("hgfedcba:bc!A5cbqha3");
    const Decoded d = decode(text, 15);
    ASSERT_TRUE(d.ok) << d.printed;
    const std::vector<uint8_t> expected = { 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x21, 0x76, 0x54, 0x32, 0x10,
                                            0x70, 0x70, 0x70, 0x70 };
    EXPECT_EQ(d.bytes, expected);
}

TEST(BinaryChunk, EveryInputSurvivesTheRoundTrip)
{
    std::mt19937 random(1234);
    for (int length : { 1, 2, 3, 4, 5, 7, 8, 12, 63, 64, 65, 255, 1000, 4096, 20000 }) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            std::vector<uint8_t> input(static_cast<size_t>(length));
            for (size_t k = 0; k < input.size(); ++k) {
                switch (pattern) {
                case 0: input[k] = uint8_t(random()); break;                      // noise
                case 1: input[k] = uint8_t(random() % 3); break;                  // few values, runs
                case 2: input[k] = uint8_t((k / 4) % 5 == 0 ? 0 : k % 4 + 1); break; // repeated words
                default: input[k] = uint8_t(k % 7 < 5 ? 0xFF : k); break;         // long runs
                }
            }
            SCOPED_TRACE(std::to_string(length) + " pattern " + std::to_string(pattern));
            const Decoded d = decode(encode(input), length);
            ASSERT_TRUE(d.ok) << d.printed;
            EXPECT_EQ(d.bytes, input);
        }
    }
}

TEST(BinaryChunk, DamagedBlocksFailWithoutWriting)
{
    const std::vector<uint8_t> input = { 9, 8, 7, 6, 5, 4, 3, 2, 1 };
    const std::string text = encode(input);

    std::string changed = text;
    changed[text.find('!') + 1] = changed[text.find('!') + 1] == 'A' ? 'B' : 'A';
    Decoded d = decode(changed, 9);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.printed.rfind("Checksum mismatch: ", 0), 0u);
    EXPECT_EQ(d.bytes, std::vector<uint8_t>(9, 0xEE));

    // Blanks and line feeds anywhere carry no meaning, and text before the block is skipped.
    std::string spaced = "$$$$9\n";
    for (char c : text) {
        spaced += c;
        spaced += c == '?' ? "\n" : " ";
    }
    d = decode(spaced, 9);
    EXPECT_TRUE(d.ok) << d.printed;
    EXPECT_EQ(d.bytes, input);

    struct Case {
        const char* name;
        std::string text;
        const char* printed;
    };
    const Case cases[] = {
        { "no block", "no question mark", "" },
        { "no end", "?aa!A", "" },
        { "checksum cut", text.substr(0, text.find('=') + 2), "" },
        { "table open", block("aa:ab"), "reached EOF too early!" },
        { "too many bytes", block(repeated("aa:", 27) + "!A"), "more than 26 reference bytes!" },
        { "too many words", block(repeated("bbbbbbbb:", 11) + "!q"), "more than 10 reference longs!" },
        { "group of sixteen", block(std::string(16, 'a') + "!A"), "" },
        { "count first", block("aa!5A"), "BUG! - Number identifier omitted by previous action/n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d = decode(c.text, 4);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.printed, c.printed);
    }
}

TEST(BinaryChunk, OutputNeverGrowsPastTheExpectedSize)
{
    // Six bytes of data into four: four are written, and the block fails because it does not end there.
    Decoded d = decode(block("bc!A5"), 4, 0);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.bytes, std::vector<uint8_t>(4, 0x12));
    EXPECT_EQ(d.printed.rfind("BUG! - bytesExpanded > maxBytes ", 0), 0u);

    // A block that ends early succeeds and leaves the rest as it was.
    d = decode(block("bc!A1"), 4, 0);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, (std::vector<uint8_t> { 0x12, 0x12, 0, 0 }));

    // Fifteen-digit counts are bounded by the room left, not walked: a walked count would take days, so
    // the run's time-out fails it; nothing here is timed.
    d = decode(block("bc!A999999999999999"), 8, 0);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.bytes, std::vector<uint8_t>(8, 0x12));
    d = decode(block("bc!A99999999999999"), 1 << 20, 0);
    EXPECT_FALSE(d.ok);

    // A count that fills the output exactly ends there.
    d = decode(block("bc!A7"), 8, 0);
    EXPECT_TRUE(d.ok) << d.printed;
}
