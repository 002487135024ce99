/*
 * Checks the helpers that turn numbers into text and back, and the one that names a thread,
 * against tables of inputs and exact results. Two roundings live side by side here: the display
 * writers push a half away from zero, while DecimalText sends the exact halves in its table to the
 * even digit. The reading functions also differ when there is no number: readDecimal stores 0 and
 * reports length 0, scanDecimal leaves its target alone, and leadingDecimal returns a fallback.
 */
#include "KT_NumberText.h"
#include "KT_ThreadName.h"
#include "NumericLocale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// A digit count (significant or after the point), a value and its text.
struct Case {
    int digits;
    float value;
    const char* text;
};

} // namespace

TEST(KT_NumberText, NoteNames)
{
    // The octave is the note divided by 12, rounded down, minus one: 60 / 12 - 1 = 4. Rounding
    // down matters below zero: -1 belongs to octave -2 as its last note, B, where a division that
    // truncates would put it in octave -1.
    const std::pair<int, const char*> cases[] = {
        { 60, "C4" }, { 69, "A4" }, { 0, "C-1" }, { -1, "B-2" }, { 127, "G9" }, { 61, "C#4" }, { -12, "C-2" },
        { -13, "B-3" }, { 11, "B-1" }, { 12, "C0" },
    };
    for (const auto& [note, name] : cases)
        EXPECT_EQ(KT_STD::noteName(note), name) << note;
}

TEST(KT_NumberText, SignificantDigits)
{
    // The integer digits are taken off the digit count and the rest become decimals: 123.456 with
    // 4 digits has three before the point, so one decimal is left. A lone 0 before the point
    // counts as a digit, the sign does not, and integer digits are never dropped (12345 with 3).
    // The count is taken before rounding, so 9.996 keeps two decimals and becomes 10.00.
    const Case cases[] = {
        { 4, 123.456f, "123.5" },
        { 3, 5.0f, "5.00" },
        { 3, 12345.0f, "12345" },
        { 3, 0.012345f, "0.01" },
        { 3, 0.0f, "0.00" },
        { 3, 0.125f, "0.13" },
        { 3, -0.125f, "-0.13" },
        { 2, 2.5f, "2.5" },
        { 1, 2.5f, "3" },
        { 1, -2.5f, "-3" },
        { 3, 9.996f, "10.00" },
        { 3, -42.25f, "-42.3" },
        { 0, 7.0f, "7" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KT_STD::toStringSignificant(c.digits, c.value), c.text) << c.digits << " " << c.value;
}

TEST(KT_NumberText, FixedDecimalsRoundHalvesAwayFromZero)
{
    // 0.125, 0.375, 1.25 and 2.5 are exact in binary, so they are true halves and show the
    // rounding rule itself. A negative digit count acts like 0.
    const Case cases[] = {
        { 2, 3.14159f, "3.14" },
        { 2, 0.125f, "0.13" },
        { 2, -0.125f, "-0.13" },
        { 2, 0.375f, "0.38" },
        { 0, 2.5f, "3" },
        { 0, 0.5f, "1" },
        { 0, -2.5f, "-3" },
        { 1, 1.25f, "1.3" },
        { 2, 9.999f, "10.00" },
        { 3, 1.0f, "1.000" },
        { -1, 2.4f, "2" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KT_STD::toStringFixed(c.digits, c.value), c.text) << c.digits << " " << c.value;

    // Scaling a huge value for the rounding must not overflow into "inf".
    const std::string huge = KT_STD::toStringFixed(2, 3.0e38f);
    // 3.0e38 times 100 is beyond the largest float, about 3.4e38, so the scaling cannot be done in
    // float.
    EXPECT_EQ(huge.find("inf"), std::string::npos) << huge;
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00") << huge;
}

TEST(KT_NumberText, PaddedCounters)
{
    // The width is a minimum: longer numbers are written whole, and width 0 adds nothing.
    EXPECT_EQ(KT_STD::toStringPadded(5, 3, '0'), "005");
    EXPECT_EQ(KT_STD::toStringPadded(1234, 3, '0'), "1234");
    EXPECT_EQ(KT_STD::toStringPadded(7, 4, ' '), "   7");
    EXPECT_EQ(KT_STD::toStringPadded(7, 0, '0'), "7");
}

// Decimal numbers in files and settings are written and read with a point whatever LC_NUMERIC says, and a
// comma an earlier build wrote under a comma locale still reads; each case runs under the C locale and, when
// it is installed, under a comma locale.
TEST(KT_NumberText, DecimalsIgnoreTheNumberLocale)
{
    struct Written {
        double value;
        int decimals;
        const char* text;
    };
    // Halves differ from toStringFixed here: 0.125 gives 0.12 and 2.5 gives 2. A negative value
    // that rounds to zero keeps its sign, and 1.0e300 changes to exponent form where 1.0e20 is
    // still written out.
    const Written written[] = {
        { 0.5, 6, "0.500000" }, { -2.0, 2, "-2.00" }, { 160.0, 2, "160.00" }, { 0.125, 2, "0.12" },
        { 0.375, 2, "0.38" }, { 9.999, 2, "10.00" }, { 2.5, 0, "2" }, { -0.001, 2, "-0.00" },
        { 1.0e20, 1, "100000000000000000000.0" }, { 1.0e300, 2, "1.00e+300" },
        { std::numeric_limits<double>::infinity(), 2, "inf" },
    };
    struct Read {
        const char* text;
        float value;
        size_t length; // characters read, 0 for no number
    };
    // The length includes leading blanks, so "  3.5 4.5" gives 2 + 3 = 5. A comma counts as the
    // decimal mark when digits stand on both sides of it, and a second mark ends the number.
    // Overflow and underflow still report their full length, so the length, not the value, tells
    // "1e-99" from "abc".
    const Read read[] = {
        { "0.5", 0.5f, 3 }, { "12,5", 12.5f, 4 }, { "-0,25", -0.25f, 5 }, { "+7,25", 7.25f, 5 },
        { "  3.5 4.5", 3.5f, 5 }, { "1,5,0", 1.5f, 3 }, { "1.5,0", 1.5f, 3 }, { "1e3", 1000.0f, 3 },
        { "2,5e3", 2.5f, 3 }, // a comma locale's fixed notation has no exponent
        { "7,", 7.0f, 1 }, { "7, 8", 7.0f, 1 }, { "abc", 0.0f, 0 }, { "", 0.0f, 0 }, { "+-1", 0.0f, 0 },
        { ",5", 0.0f, 0 }, { "1e99", std::numeric_limits<float>::infinity(), 4 },
        { "-1e99", -std::numeric_limits<float>::infinity(), 5 }, { "1e-99", 0.0f, 5 }, { "0x10", 0.0f, 1 },
    };
    for (const char* locale : { "C", kt_test::kCommaLocale }) {
        const kt_test::NumericLocale numbers(locale);
        // A locale that is not installed is skipped without a failure, so a pass on such a machine
        // says nothing about commas.
        if (!numbers.set())
            continue;
        SCOPED_TRACE(locale);
        for (const Written& w : written) {
            const KT_STD::DecimalText text(w.value, w.decimals);
            EXPECT_STREQ(text.c_str(), w.text) << w.value;
            EXPECT_EQ(text.view().size(), std::strlen(w.text));
        }
        for (const Read& r : read) {
            // Starting at -1 proves that readDecimal writes 0 even when it finds no number.
            float value = -1;
            EXPECT_EQ(KT_STD::readDecimal(r.text, value), r.length) << r.text;
            EXPECT_EQ(value, r.value) << r.text;
        }
        double wide = 0;
        EXPECT_EQ(KT_STD::readDecimal("1e400", wide), 5u);
        EXPECT_EQ(wide, std::numeric_limits<double>::infinity());
        EXPECT_EQ(KT_STD::readDecimal("0,1", wide), 3u);
        // The exact comparison shows that the comma path keeps double precision; 0.1 read through
        // a float would not be equal.
        EXPECT_EQ(wide, 0.1);

        // What display texts show goes through the same writer.
        EXPECT_EQ(KT_STD::toStringFixed(2, 0.5f), "0.50");
    }
}

TEST(KT_NumberText, ScanningKeepsTheTargetWhenThereIsNoNumber)
{
    // Both failing calls, the null text included, must leave this 4; text behind a number, such as
    // " pt", does not make a scan fail.
    float target = 4.0f;
    EXPECT_FALSE(KT_STD::scanDecimal("none", target));
    EXPECT_FALSE(KT_STD::scanDecimal(nullptr, target));
    EXPECT_EQ(target, 4.0f);
    EXPECT_TRUE(KT_STD::scanDecimal("9,5 pt", target));
    EXPECT_EQ(target, 9.5f);
    EXPECT_EQ(KT_STD::leadingDecimal("x", 3.0f), 3.0f);
    EXPECT_EQ(KT_STD::leadingDecimal(nullptr), 0.0f);
}

TEST(KT_ThreadName, NamesTheCallingThreadAndCutsLongNames)
{
    // The names are set on a worker so the thread running the tests keeps its own. Linux allows 15
    // bytes plus the terminator, and pthread_setname_np refuses a longer name instead of cutting
    // it, so the cut has to come first.
    std::thread worker([] {
        EXPECT_EQ(KT_STD::setThreadName("y-zo preset scan"), 0); // 16 bytes, one over the limit
        char name[32] = {};
        ASSERT_EQ(pthread_getname_np(pthread_self(), name, sizeof(name)), 0);
        EXPECT_STREQ(name, "y-zo preset sca");
        EXPECT_EQ(KT_STD::setThreadName("short"), 0);
        ASSERT_EQ(pthread_getname_np(pthread_self(), name, sizeof(name)), 0);
        EXPECT_STREQ(name, "short");
        EXPECT_EQ(KT_STD::setThreadName(nullptr), EINVAL);
    });
    // The join must come before the thread object goes away, since destroying a joinable
    // std::thread ends the program.
    worker.join();
}
