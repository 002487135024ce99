#include "KT_StateEnvelope.h"

#include "../../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace KT_StateEnvelope;

namespace {

// Blobs live in exactly-sized heap vectors, so a read past the end is caught by the address sanitizer.
using Blob = std::vector<uint8_t>;

void append(Blob& blob, const std::string& text)
{
    blob.insert(blob.end(), text.begin(), text.end());
}

void appendBytes(Blob& blob, std::initializer_list<uint8_t> bytes)
{
    blob.insert(blob.end(), bytes);
}

void appendZeros(Blob& blob, size_t n)
{
    blob.insert(blob.end(), n, 0);
}

// A state text as the engine writes it: header line, enough text, NUL, padding.
std::string stateText()
{
    return "#KT=Brindlesky 1.0.2\n" + std::string(180, 'p') + "\n/*@Meta\nauthor: x\n@Meta*/\n";
}

Blob ownState(const std::string& program)
{
    Blob blob;
    append(blob, "#pgm=" + program + "\n" + stateText());
    appendZeros(blob, 1 + (4 - (blob.size() + 1) % 4) % 4);
    return blob;
}

Blob vstwWrapped(bool bigEndianSize)
{
    Blob blob;
    append(blob, "VstW");
    if (bigEndianSize)
        appendBytes(blob, {0, 0, 0, 8});
    else
        appendBytes(blob, {8, 0, 0, 0});
    appendBytes(blob, {0, 0, 0, 1, 0, 0, 0, 0}); // version and bypass words of the wrapper
    const Blob inner = ownState("Warm");
    blob.insert(blob.end(), inner.begin(), inner.end());
    return blob;
}

// A VST 2 file header: "CcnK", size, kind, then the rest of a header of headerSize bytes.
Blob vst2File(const char* kind, size_t headerSize, const std::string& text)
{
    Blob blob;
    append(blob, "CcnK");
    appendBytes(blob, {0, 0, 1, 0});
    append(blob, kind);
    appendZeros(blob, headerSize - 12);
    append(blob, text);
    blob.push_back(0);
    return blob;
}

struct StartCase
{
    const char* name;
    Blob blob;
    size_t start;
};

size_t startOf(const Blob& blob)
{
    LogCapture quiet;
    return findStateStart(blob.data(), blob.size());
}

} // namespace

TEST(KT_StateEnvelope, FindStateStartTable)
{
    TempHome home;
    std::vector<StartCase> cases;
    cases.push_back({"own VST 3 state", ownState("Warm Tape"), 0});
    {
        Blob b;
        appendBytes(b, {0x10, 0x02, 0, 0});
        append(b, stateText());
        b.push_back(0);
        cases.push_back({"length word in front", b, 4});
    }
    cases.push_back({"VstW, size little-endian", vstwWrapped(false), 16});
    cases.push_back({"VstW, size big-endian", vstwWrapped(true), 16});
    cases.push_back({"VST 2 bank", vst2File("FBCh", 160, stateText()), 160});
    cases.push_back({"VST 2 program, long text", vst2File("FPCh", 60, stateText()), 60});
    {
        // VstW around a bank file: the bank header counts from the wrapped chunk.
        Blob b;
        append(b, "VstW");
        appendBytes(b, {8, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0});
        const Blob bank = vst2File("FBCh", 160, stateText());
        b.insert(b.end(), bank.begin(), bank.end());
        cases.push_back({"VstW around a bank", b, 176});
    }
    {
        // A short program text: the four-byte rule (the "CcnK" string is 4 bytes), then the marker scan finds #KT=.
        Blob b = vst2File("FPCh", 60, "#KT=short");
        appendZeros(b, 200);
        cases.push_back({"VST 2 program, short text", b, 60});
    }
    {
        // Damaged leading bytes: "#pgm=" anywhere in the range wins over an earlier "/*@Meta".
        Blob b;
        appendBytes(b, {1, 2, 3, 4, 5, 6, 7, 0});
        append(b, "/*@Meta\n@Meta*/\n");
        appendBytes(b, {9, 0});
        append(b, "#pgm=x\n" + stateText());
        b.push_back(0);
        cases.push_back({"damaged, #pgm= beats /*@Meta", b, 26});
    }
    {
        Blob b;
        appendBytes(b, {1, 2, 3, 4, 5, 6, 7, 0});
        append(b, "zz/*@meta" + std::string(150, 'q'));
        b.push_back(0);
        append(b, "#KT=" + std::string(20, 'k'));
        appendZeros(b, 60);
        cases.push_back({"damaged, lower-case meta beats #KT=", b, 10});
    }
    {
        // The marker begins inside the last 32 bytes: not found, the four-byte rule stands.
        Blob b;
        appendBytes(b, {1, 2, 0, 0});
        appendZeros(b, 150);
        append(b, "#pgm=late\n");
        appendZeros(b, 10);
        cases.push_back({"marker in the last 32 bytes", b, 4});
    }

    for (const StartCase& c : cases)
        EXPECT_EQ(startOf(c.blob), c.start) << c.name;
}

TEST(KT_StateEnvelope, FindStateStartLogsWhatItFound)
{
    TempHome home;
    const Blob bank = vst2File("FBCh", 160, stateText());
    LogCapture log;
    EXPECT_EQ(findStateStart(bank.data(), bank.size(), true), 160u);
    const std::string text = log.take();
    EXPECT_NE(text.find("FXB Bank Offset measured 160, strlen"), std::string::npos) << text;
    EXPECT_NE(text.find("setting stateinfo startOffset 160 streamLength " + std::to_string(bank.size()) + " inSong 1"),
        std::string::npos)
        << text;
}

// Headers that point past the data, data without any terminator and tiny blobs must never be read beyond
// their length (the address sanitizer fails the test otherwise) and must give a start inside the blob.
TEST(KT_StateEnvelope, FindStateStartStaysInsideTheData)
{
    TempHome home;
    std::vector<Blob> blobs;
    for (size_t n = 0; n <= 12; ++n)
        blobs.push_back(Blob(n, 'x'));
    {
        Blob b;
        append(b, "VstW");
        appendBytes(b, {0xFF, 0xFF, 0xFF, 0x00}); // 16777215: far beyond the blob
        append(b, std::string(400, 'a'));
        blobs.push_back(b);
    }
    {
        Blob b;
        append(b, "VstW");
        appendBytes(b, {0, 0, 0, 200});
        append(b, "CcnK");
        blobs.push_back(b);
    }
    {
        Blob b;
        append(b, "CcnK");
        appendBytes(b, {0, 0, 1, 0});
        append(b, "FBCh");
        append(b, std::string(100, 'b')); // bank header cut short, no NUL anywhere
        blobs.push_back(b);
    }
    {
        Blob b;
        append(b, "CcnK");
        appendBytes(b, {0, 0, 1, 0});
        append(b, "FPCh");
        append(b, std::string(52, 'c')); // program header exactly 60 bytes, nothing after it
        blobs.push_back(b);
    }
    {
        Blob b(600, 0); // large and empty: the diagnostic dump and scan
        b[400] = 'z';
        blobs.push_back(b);
    }
    blobs.push_back(Blob(2000, 'n')); // no NUL at all
    for (const Blob& b : blobs) {
        const size_t start = startOf(b);
        if (b.empty())
            EXPECT_EQ(start, 0u);
        else
            EXPECT_LT(start, b.size()) << "blob of " << b.size() << " bytes";
    }
    // A wrapper that points outside the data is ignored: its size word is logged, the rest is read from 0.
    LogCapture log;
    EXPECT_EQ(findStateStart(blobs[13].data(), blobs[13].size()), 0u);
    EXPECT_NE(log.take().find("VstW header size 16777215 points beyond the state"), std::string::npos);
}

// Megabytes of damaged state: runs of one letter between zero bytes. Every offset of such a run starts a
// string, so a search that measured from each offset would take time growing with the square of the
// length; these must finish with the start and the diagnostic found at the right places.
TEST(KT_StateEnvelope, FindStateStartOverMegabytesOfDamagedState)
{
    TempHome home;
    constexpr size_t kRun = size_t(4) << 20;
    struct Case {
        const char* name;
        Blob blob;
        size_t start;
        std::string logged; // the diagnostic's finding, empty when it finds nothing
    };
    auto make = [](std::initializer_list<std::pair<char, size_t>> runs) {
        Blob b;
        for (const auto& [c, n] : runs)
            b.insert(b.end(), n, uint8_t(c));
        return b;
    };
    const Case cases[] = {
        { "run ending before the last 100 bytes", make({ { 0, 8 }, { 'a', kRun }, { 0, 128 } }), 4, "" },
        { "run reaching the end", make({ { 0, 8 }, { 'a', kRun } }), 4, "found possible state after 4 bytes" },
        { "second run reaching the end", make({ { 0, 8 }, { 'a', kRun / 2 }, { 0, 1 }, { 'b', kRun / 2 } }), 4,
          "found possible state after " + std::to_string(kRun / 2 + 5) + " bytes" },
        { "marker deep inside", make({ { 0, 8 }, { 'a', 50 }, { 0, 1 }, { 'a', kRun }, { '#', 1 }, { 'K', 1 },
                                       { 'T', 1 }, { '=', 1 }, { 'x', 200 }, { 0, 4 } }),
          8 + 50 + 1 + kRun, "" },
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(findStateStart(c.blob.data(), c.blob.size()), c.start) << c.name;
        const std::string text = log.take();
        if (c.logged.empty())
            EXPECT_EQ(text.find("found possible state"), std::string::npos) << c.name;
        else
            EXPECT_NE(text.find(c.logged), std::string::npos) << c.name << "\n" << text;
    }
}

TEST(KT_StateEnvelope, FourByteRule)
{
    const struct {
        const char* name;
        Blob blob;
        size_t offset;
    } cases[] = {
        {"text from the start", {'#', 'K', 'T', '=', 'x', 0}, 0},
        {"length word", {0x20, 0, 0, 0, '#', 'K', 'T', '='}, 4},
        {"first string of four bytes", {'a', 'b', 'c', 'd', 0, 'e'}, 4},
        {"first string of five bytes", {'a', 'b', 'c', 'd', 'e', 0}, 0},
        {"blob of four bytes", {0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fourByteRuleOffset(c.blob.data(), c.blob.size()), c.offset) << c.name;
}

TEST(KT_StateEnvelope, ProgramHeaderLimits)
{
    char header[kVST3HeaderSize];
    EXPECT_EQ(formatProgramHeader(header, sizeof header, "Warm Tape"), 14u);
    EXPECT_STREQ(header, "#pgm=Warm Tape");
    EXPECT_EQ(formatProgramHeader(header, sizeof header, nullptr), 5u);
    EXPECT_STREQ(header, "#pgm=");

    EXPECT_EQ(kVST3ProgramNameLimit, 122u);
    EXPECT_EQ(kVST2ProgramNameLimit, 58u);
    const std::string longName(300, 'n');
    EXPECT_EQ(formatProgramHeader(header, sizeof header, longName.c_str()), 127u);
    EXPECT_EQ(std::string(header), "#pgm=" + std::string(122, 'n'));
    char vst2[kVST2HeaderSize];
    EXPECT_EQ(formatProgramHeader(vst2, sizeof vst2, longName.c_str()), 63u);

    // A cut never leaves half a character: "ü" is two bytes and would straddle the limit.
    const std::string accented = std::string(121, 'a') + "\xC3\xBC" + "tail";
    EXPECT_EQ(formatProgramHeader(header, sizeof header, accented.c_str()), 126u);
    EXPECT_EQ(std::string(header), "#pgm=" + std::string(121, 'a'));

    char tiny[4];
    EXPECT_EQ(formatProgramHeader(tiny, sizeof tiny, "x"), 0u);
    EXPECT_STREQ(tiny, "");
}

TEST(KT_StateEnvelope, ReadProgramName)
{
    char name[kVST2ReadNameLimit + 1];
    const Blob own = ownState("Warm Tape");
    EXPECT_TRUE(readProgramName(own.data(), own.size(), name, kVST2ReadNameLimit));
    EXPECT_STREQ(name, "Warm Tape");

    const Blob longLine = ownState(std::string(40, 'L'));
    EXPECT_TRUE(readProgramName(longLine.data(), longLine.size(), name, kVST3LoggedNameLimit));
    EXPECT_EQ(std::string(name), std::string(28, 'L'));

    const Blob noLineFeed = {'#', 'p', 'g', 'm', '=', 'a', 'b'}; // ends without LF or NUL
    EXPECT_TRUE(readProgramName(noLineFeed.data(), noLineFeed.size(), name, kVST2ReadNameLimit));
    EXPECT_STREQ(name, "ab");

    const Blob without = {'#', 'K', 'T', '=', 0};
    EXPECT_FALSE(readProgramName(without.data(), without.size(), name, kVST2ReadNameLimit));
    EXPECT_STREQ(name, "");
    const Blob cutTag = {'#', 'p', 'g'};
    EXPECT_FALSE(readProgramName(cutTag.data(), cutTag.size(), name, kVST2ReadNameLimit));
}

TEST(KT_StateEnvelope, FindProgramLine)
{
    Blob b;
    appendBytes(b, {0x20, 0, 0, 0});
    append(b, "#pgm=Dub Echo\n#KT=");
    auto line = findProgramLine(b.data(), b.size());
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->tagOffset, 4u);
    EXPECT_EQ(std::string(b.begin() + long(line->nameBegin), b.begin() + long(line->nameEnd)), "Dub Echo");

    Blob empty;
    append(empty, "#pgm=\nrest");
    line = findProgramLine(empty.data(), empty.size());
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->nameBegin, line->nameEnd);

    Blob noLineFeed;
    append(noLineFeed, "#KT=x #pgm=never ends");
    EXPECT_FALSE(findProgramLine(noLineFeed.data(), noLineFeed.size()).has_value());
    EXPECT_FALSE(findProgramLine(nullptr, 0).has_value());
}

TEST(KT_StateEnvelope, HelpersMeasureWithinLength)
{
    const Blob b = {'a', 'b', 'c'};
    EXPECT_EQ(boundedStringLength(b.data(), b.size(), 0), 3u);
    EXPECT_EQ(boundedStringLength(b.data(), b.size(), 3), 0u);
    EXPECT_EQ(boundedStringLength(b.data(), b.size(), 99), 0u);
    const Blob w = {'W', 't', 's', 'V', 'V', 's', 't'};
    EXPECT_TRUE(hasMarker(w.data(), w.size(), 0, "VstW"));
    EXPECT_FALSE(hasMarker(w.data(), w.size(), 4, "VstW")); // only three bytes left
    EXPECT_FALSE(hasMarker(w.data(), w.size(), 9, "VstW"));
}
