/*
 * Pins down the text form of a curve, its exact reading, and the readable dump as source lines.
 * Each float is written as its 32 bits taken as a signed integer in hex, with a minus sign for a
 * negative one. This keeps every bit, so values are compared through their bits wherever -0.0 or a
 * NaN may occur. The reader gets a begin and an end pointer, accepts the whole range or refuses
 * it, and leaves the output untouched on refusal.
 */
#include "CurveFixture.h"
#include "LogCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <limits>
#include <random>
#include <string>

using namespace UnoSpline;

TEST(CurveText, TheRampAsTheShapesStoreIt)
{
    // The first point has no incoming handle and the last no outgoing one, so each line omits that
    // field. 3F800000 is 1.0, 3EAAAAAB is one third and 3F2AAAAB two thirds. The blank before each
    // line break belongs to the format.
    Array ramp;
    ramp.insertPoint(makePoint(0, 1), -1);
    ramp.insertPoint(makePoint(1, 0), -1);
    EXPECT_EQ(ramp.curveToText(false, 1), "// y-zo Bezier Curve\n// Version 1.0\nCurve ID = 1\n"
                                          "PX XY = '0/3F800000' OV = '3EAAAAAB/3EAAAAAB' \n"
                                          "PX XY = '3F800000/0' IV = '3F2AAAAB/3F2AAAAB' \n");
    // An empty curve still gives the header, and the ID is decimal with its sign.
    EXPECT_EQ(Array().curveToText(false, -3), "// y-zo Bezier Curve\n// Version 1.0\nCurve ID = -3\n");
}

TEST(CurveText, FieldsPerPoint)
{
    struct Case {
        uint16_t flags;
        vec2 xy;
        std::string line;
    };
    // The bits of -1.0 are BF800000; read as a signed integer that is minus 40800000. For -0.0 the
    // bits are 80000000, the smallest integer, which has no positive counterpart and still must
    // print as -80000000.
    const Case cases[] = {
        { PointFlag_First | PointFlag_Last, { 0.5f, 1 }, "PX XY = '3F000000/3F800000' \n" },
        { PointFlag_First | PointFlag_Last | PointFlag_HasMV, { 0, 0 }, "PX XY = '0/0' MV = '3F800000/-40800000' \n" },
        { 0, { -0.0f, 1 }, "PX XY = '-80000000/3F800000' IV = '3F2AAAAB/3F2AAAAB' OV = '3EAAAAAB/3EAAAAAB' \n" },
    };
    for (const Case& c : cases) {
        Point p = makePoint(c.xy.x, c.xy.y, c.flags);
        // Set in every case, so its absence from a line is due to the missing flag and not to a
        // zero value.
        p.MV = { 1, -1 };
        EXPECT_EQ(p.toText(), c.line);
    }
}

TEST(CurveText, SelectedOnlyWritesTheSelectionOrEverything)
{
    Array a = makeCurve({ { 0, 0 }, { 0.25f, 1 }, { 0.5f, 0 }, { 1, 1 } });
    // Three lines of header are taken off, which leaves one line per point.
    auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n') - 3; };
    // With nothing selected, asking for the selection writes all four points instead of an empty
    // curve.
    EXPECT_EQ(lines(a.curveToText(true, 1)), 4);
    selectPoints(a, { 1, 3 });
    const std::string text = a.curveToText(true, 1);
    EXPECT_EQ(lines(text), 2);
    EXPECT_NE(text.find("PX XY = '3E800000/3F800000'"), std::string::npos);
    EXPECT_EQ(lines(a.curveToText(false, 1)), 4);
}

TEST(CurveTextValues, ReadBackBitForBit)
{
    float x = 7;
    const char* const text = "-80000000";
    ASSERT_TRUE(readCurveValue(text, text + 9, x));
    EXPECT_EQ(bitsOf(x), 0x80000000u); // -0.0, not 0
    vec2 v;
    const std::string field = "-80000000/3F800000";
    ASSERT_TRUE(readCurveValuePair(field.data(), field.data() + field.size(), v));
    EXPECT_EQ(bitsOf(v.x), 0x80000000u);
    EXPECT_EQ(v.y, 1.0f);
    // Lower-case digits are read as well, although the writer uses upper case.
    const std::string lower = "3eaaaaab/-40800000";
    ASSERT_TRUE(readCurveValuePair(lower.data(), lower.data() + lower.size(), v));
    EXPECT_EQ(v, vec2(1.0f / 3.0f, -1.0f));

    // Every pattern written reads back to the same bits, NaNs and infinities included.
    std::mt19937 random(11);
    // The fixed seed repeats the same patterns in every run. The listed ones are zeros, NaNs, both
    // infinities and the smallest denormal, which random numbers would seldom hit.
    std::vector<uint32_t> patterns { 0, 0x80000000u, 0x7FC00001u, 0xFFFFFFFFu, 0x7F800000u, 0xFF800000u, 1 };
    for (int i = 0; i < 2000; ++i)
        patterns.push_back(uint32_t(random()));
    for (uint32_t bits : patterns) {
        // The complement in y gives the two halves different bits, so swapped or shared values
        // would show.
        Point p = makePoint(std::bit_cast<float>(bits), std::bit_cast<float>(~bits), PointFlag_First | PointFlag_Last);
        const std::string line = p.toText();
        const size_t open = line.find('\'');
        const size_t close = line.find('\'', open + 1);
        ASSERT_NE(close, std::string::npos);
        vec2 read;
        ASSERT_TRUE(readCurveValuePair(line.data() + open + 1, line.data() + close, read)) << line;
        // A NaN is unequal to itself, so a comparison as floats would fail here even after a
        // perfect read.
        EXPECT_EQ(bitsOf(read.x), bits) << line;
        EXPECT_EQ(bitsOf(read.y), ~bits) << line;
    }
}

TEST(CurveTextValues, DamagedValuesAreRefused)
{
    const char* const bad[] = { "", "-", "--1", "1G", "0x10", "+1", "100000000", "-100000000", " 1", "1 ", "1/2",
                                "FFFFFFFFF", "123456789ABCDEF0123", "\xff" };
    for (const char* text : bad) {
        // The 42 must survive each refusal, so a reader may store the value only after the last
        // character was accepted.
        float x = 42;
        EXPECT_FALSE(readCurveValue(text, text + std::strlen(text), x)) << text;
        EXPECT_EQ(x, 42.0f);
    }
    float x = 0;
    // The limit is on the value, not on the number of digits: 16 leading zeros are fine, while
    // 100000000 needs 33 bits and is refused above.
    const char* zeros = "00000000000000003F800000";
    EXPECT_TRUE(readCurveValue(zeros, zeros + std::strlen(zeros), x));
    EXPECT_EQ(x, 1.0f);

    // A pair needs exactly one slash with a full value on both sides. One good half is not enough,
    // and then neither component may be written.
    const char* const badPairs[] = { "", "/", "1/", "/1", "1", "1/2/3", "1//2", "1/-", "-/1" };
    for (const char* text : badPairs) {
        vec2 v { 42, 42 };
        EXPECT_FALSE(readCurveValuePair(text, text + std::strlen(text), v)) << text;
        EXPECT_EQ(v, vec2(42, 42));
    }
    vec2 v;
    EXPECT_FALSE(readCurveValuePair(nullptr, nullptr, v));
}

TEST(CurveTextValues, FuzzedFieldsNeverReadOutsideTheText)
{
    // Random and mutated field texts, each in a buffer of exactly its length (AddressSanitizer catches any
    // read past the end); a successful read must be the value of an exact re-encoding.
    std::mt19937 random(3);
    const std::string alphabet = "0123456789ABCDEFabcdef-/ 'xX\n";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = int(random() % 24);
        for (int k = 0; k < length; ++k)
            text += (random() % 8 == 0) ? char(random()) : alphabet[random() % alphabet.size()];
        std::vector<char> exact(text.begin(), text.end());
        vec2 v;
        // An empty text is passed as a null range, which the reader has to refuse without reading.
        const char* begin = exact.empty() ? nullptr : exact.data();
        if (readCurveValuePair(begin, begin + exact.size(), v)) {
            const std::string again = fmt::format("{:X}/{:X}", std::bit_cast<int32_t>(v.x), std::bit_cast<int32_t>(v.y));
            vec2 w;
            ASSERT_TRUE(readCurveValuePair(again.data(), again.data() + again.size(), w)) << text;
            // The accepted text may have leading zeros or lower case, so the texts can differ and
            // only the bits are compared.
            EXPECT_EQ(bitsOf(w.x), bitsOf(v.x)) << text;
            EXPECT_EQ(bitsOf(w.y), bitsOf(v.y)) << text;
        }
    }
}

TEST(CurveDump, SourceLikeLines)
{
    // The dump lists position, incoming handle, outgoing handle and MV, then whether First, Last
    // and HasMV are set, and the point's number. Two decimals turn the thirds into 0.33 and 0.67,
    // so unlike the hex text it does not keep exact values.
    Array a = makeCurve({ { 0, 0.5f }, { 1, 1 } });
    a.Points[1].flags |= PointFlag_HasMV;
    LogCapture log;
    a.dumpAsCode("Morphed");
    // The first message of a process may be preceded by the log's own note on where it writes.
    const std::string text = log.take();
    EXPECT_NE(text.find(
              "Morphed[ 0 ].set( vec2(0.00,0.50), vec2(0.67,0.67), vec2(0.33,0.33), vec2(0.00,0.00), true, false, "
              "false, 0 );\n"
              "Morphed[ 1 ].set( vec2(1.00,1.00), vec2(0.67,0.67), vec2(0.33,0.33), vec2(0.00,0.00), false, true, "
              "true, 1 );\n"
              "Morphed.numPoints = 2;\n"),
              std::string::npos)
        << text;
}
