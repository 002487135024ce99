/*
 * Pins down the exact behaviour of the project's own formatter and scanner, which differ from the
 * C library in many places. Formatting is tested through typed arguments and through a va_list
 * collected into a KT_PrintArgs, and both have to agree on which conversions take an argument.
 * Errors surface in two ways: a malformed precision prints a message and is skipped, while a
 * missing or wrongly typed argument throws a const char*. The scanning tests fix how far each
 * conversion moves through the text and what its return count means.
 */
#include "KT_Printf.h"
#include "KT_String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <string>

namespace {

template <class... A>
std::string format(const char* f, const A&... args)
{
    char buf[512];
    // The array's size travels with its type and bounds the output. The check below ties the
    // returned count to the terminated text for every call made through this helper.
    const int n = KT_STD::sprintv(buf, f, args...);
    EXPECT_EQ(size_t(n), std::strlen(buf)) << f;
    return buf;
}

// Collects through the C va_list path, as a C-style caller would.
std::string formatC(const char* f, ...)
{
    va_list ap;
    va_start(ap, f);
    KT_PrintArgs list;
    // A va_list carries no types, so the format decides what is fetched. The same format must then
    // go to sprintv, or the collected arguments would not match its conversions.
    KT_STD::collectPrintArgs(list, f, ap, false);
    va_end(ap);
    char buf[512];
    KT_STD::sprintv(buf, f, list);
    return buf;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(KT_Printf, IntegerConversions)
{
    char buf[64];
    // The count leaves out the terminator: 2 + 10 + 2 + 4 characters and three bars make 21.
    EXPECT_EQ(KT_STD::sprintv(buf, "%d|%u|%x|%X", -5, 3000000000u, 255, 48879), 21);
    EXPECT_STREQ(buf, "-5|3000000000|ff|BEEF");
    EXPECT_EQ(format("%d", INT_MIN), "-2147483648");
    EXPECT_EQ(format("%d %x %u", 0, 0, -1), "0 0 4294967295");
    EXPECT_EQ(format("%X", -1), "FFFFFFFF");
    // 'A' + 256 is 321, and its low byte is 65, 'A' again.
    EXPECT_EQ(format("[%c]", 'A' + 256), "[A]");
    EXPECT_EQ(format("%d", 0x100000005LL), "5"); // the low half of a wide integer
}

TEST(KT_Printf, Doubles)
{
    // Without a precision, or with a bare point, two decimals are written. Zero decimals cut
    // instead of rounding, so 2.7 gives 2, and "%.-0f" and "%.-f" mean the same. The integer part
    // must fit a 32-bit int: 2147483647.0 is printed, 3000000000.0 becomes "beyond". Negative zero
    // loses its sign, but -0.3 cut to no decimals keeps it as "-0".
    const struct {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"%.2f", 0.125, "0.12"},  {"%.2f", 0.375, "0.38"},  {"%.1f", 1.25, "1.2"},
        {"%.1f", 1.35, "1.4"},    {"%.2f", 9.999, "10.00"}, {"%.2f", 99.999, "100.00"},
        {"%.2f", -9.999, "-10.00"}, {"%.0f", 2.7, "2"},     {"%.0f", 0.3, "0"},
        {"%.0f", -0.3, "-0"},     {"%f", 3000000000.0, "beyond"}, {"%f", -1e10, "-beyond"},
        {"%f", kNaN, "NaN"},      {"%f", -0.0, "0.00"},     {"%f", 1.0 / 3, "0.33"},
        {"%.-0f", 2.7, "2"},      {"%.-f", 2.7, "2"},       {"%.f", 1.5, "1.50"},
        {"%.9f", 0.5, "0.500000000"}, {"%.10f", 1.0 / 3, "0.3333333333"},
        {"%f", 2147483647.0, "2147483647.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.format, c.value), c.expected) << c.format << " of " << c.value;
}

TEST(KT_Printf, FormatDoubleLimits)
{
    char out[40] = {};
    const double big = -1e10;
    EXPECT_EQ(KT_STD::formatDouble(out, &big, 2), 7);
    EXPECT_STREQ(out, "-beyond");
    // More than 19 decimals are taken as 19: ten integer digits, the point and 19 decimals.
    const double v = 2147483646.25;
    // Clearing removes the earlier "-beyond", so the comparison below sees nothing but this call's
    // output.
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(KT_STD::formatDouble(out, &v, 40), 30);
    EXPECT_EQ(std::string(out), "2147483646.2500000000000000000");
}

TEST(KT_Printf, NotesTextsAndPercent)
{
    // Octaves here are one higher than in KT_STD::noteName: 60 / 12 = 5 with nothing taken off, so
    // 60 is C5 and not C4.
    EXPECT_EQ(format("%M", 60), "C5");
    EXPECT_EQ(format("%M", 61), "C#5");
    EXPECT_EQ(format("%M", 0), "C0");
    // Negative notes have no name, but an octave is still written. The letter case of the
    // conversion shows in this placeholder, not in a real note name such as A#5 below.
    EXPECT_EQ(format("%M %m", -3, -3), "N/A-1 n/a-1");
    EXPECT_EQ(format("%m", 70), "A#5");
    EXPECT_EQ(format("<%s>|", static_cast<const char*>(nullptr)), "<NULL>|");
    EXPECT_EQ(format("<%s>", "text"), "<text>");
    EXPECT_EQ(format("100%%"), "100%");
    EXPECT_EQ(format("%ld %d", 7), "ld 7"); // %l takes no argument
    // An unknown conversion loses its percent sign, prints its letter and takes no argument.
    EXPECT_EQ(format("%v%q"), "vq");
}

TEST(KT_Printf, MalformedPrecisionIsReportedAndSkipped)
{
    // The mismatch message goes to standard output, so capturing has to start before the first
    // call. Formatting carries on behind the bad part: "%." is dropped from "a%.xb" and its x is
    // printed as plain text.
    testing::internal::CaptureStdout();
    EXPECT_EQ(format("a%.xb", 1.0), "axb");
    EXPECT_EQ(format("a%.3b", 1.0), "ab");
    EXPECT_EQ(format("a%.-2fb", 1.0), "ab");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "format mismatch error\nformat mismatch error\nformat mismatch error\n");
}

TEST(KT_Printf, MissingOrWrongArgumentsThrow)
{
    char buf[64];
    const struct {
        const char* format;
        const char* thrown;
    } cases[] = {
        {"a%d%d", "Error in getNextInt"},
        {"a%d%f", "Error in getNextDouble"},
        {"a%d%s", "Error in getNextPtr"},
    };
    for (const auto& c : cases) {
        // The fill makes a missing terminator visible: without one the buffer would read
        // "a1ZZZ..." after the throw.
        std::memset(buf, 'Z', sizeof buf);
        try {
            KT_STD::sprintv(buf, c.format, 1);
            ADD_FAILURE() << c.format;
        } catch (const char* text) {
            // What is thrown is a plain const char*, so a handler for std::exception would not
            // catch it.
            EXPECT_STREQ(text, c.thrown);
            EXPECT_STREQ(buf, "a1"); // what was written so far, terminated
        }
    }
    // A number where a text is wanted is refused rather than read as an address.
    EXPECT_THROW(KT_STD::sprintv(buf, "%s", 5), const char*);
    // Numbers convert between the two number kinds.
    EXPECT_EQ(format("%d|%f", 2.9, 3), "2|3.00");
}

TEST(KT_Printf, BoundedTargets)
{
    char small[8];
    // The return value is what was written, not what the whole text would need as with snprintf.
    // The limit includes the terminator, so 8 bytes hold 7 characters and a limit of 1 leaves an
    // empty text.
    EXPECT_EQ(KT_STD::sprintv(small, "%s-%d", "abcdef", 12345), 7); // an array bounds itself
    EXPECT_STREQ(small, "abcdef-");
    char buf[32];
    EXPECT_EQ(KT_STD::sprintv(buf, 4, "%d", 123456), 3);
    EXPECT_STREQ(buf, "123");
    EXPECT_EQ(KT_STD::sprintv(buf, 1, "%d", 1), 0);
    EXPECT_STREQ(buf, "");
    // A null target or a null format gives 0 and does not throw.
    EXPECT_EQ(KT_STD::sprintv(static_cast<char*>(nullptr), "%d", 1), 0);
    EXPECT_EQ(KT_STD::sprintv(buf, static_cast<const char*>(nullptr), 1), 0);
}

TEST(KT_Printf, CollectFromVaList)
{
    EXPECT_EQ(formatC("%d|%u|%x|%X", -5, 3000000000u, 255, 48879), "-5|3000000000|ff|BEEF");
    EXPECT_EQ(formatC("%.3f %s %M %%%c", 2.5, "x", 61, 'q'), "2.500 x C#5 %q");
    // Collecting must pass over %l just as printing does; if it fetched an argument there, the 4
    // would not reach %d.
    EXPECT_EQ(formatC("%ld %d", 4), "ld 4");
}

TEST(KT_Printf, ListHoldsAtMostHundredArguments)
{
    KT_PrintArgs list;
    // Adding to a full list is ignored without an error, so the loss shows up later, when a
    // conversion finds no argument.
    for (int i = 0; i < 150; ++i)
        list.addInt(i);
    EXPECT_EQ(list.count, KT_PrintArgs::kMaxArgs);
    std::string f;
    for (int i = 0; i < 101; ++i)
        f += "%d";
    // The numbers 0 to 99 take 190 characters, so the throw comes from the 101st conversion
    // lacking an argument and not from a lack of room.
    char buf[512];
    EXPECT_THROW(KT_STD::sprintv(buf, f.c_str(), list), const char*);
}

TEST(KT_Printf, ParseFloat)
{
    const struct {
        const char* text;
        bool comma;
        float value;
        int consumed;
    } cases[] = {
        {"12.5e2", false, 1250.0f, 6}, {"5e3", false, 5.0f, 1},     {"-5e3", false, -5000.0f, 4},
        {"1.00e3", false, 1000.0f, 6}, {"5.e3", false, 5000.0f, 4},  {"1.5e+3", false, 1.5f, 4},
        {"12e-", false, 12.0f, 4},     {"3,25", true, 3.25f, 4},     {"3,25", false, 3.0f, 1},
        {"abc", false, 0.0f, 0},       {"-", false, 0.0f, 1},        {"-0.5x", false, -0.5f, 4},
        {"10e400", false, std::numeric_limits<float>::infinity(), 6},
    };
    for (const auto& c : cases) {
        float v = -99;
        EXPECT_EQ(KT_STD::parseFloat(c.text, &v, c.comma), c.consumed) << c.text;
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
    // A fraction longer than double precision stays a number.
    const std::string longFraction = "0." + std::string(400, '1');
    float v = 0;
    EXPECT_EQ(KT_STD::parseFloat(longFraction.c_str(), &v, false), 402);
    EXPECT_FLOAT_EQ(v, 1.0f / 9);
}

TEST(KT_Printf, ScanNumbers)
{
    int i = -1;
    EXPECT_EQ(SScanf("  note 60", "note %d", &i), 1);
    EXPECT_EQ(i, 60);
    EXPECT_EQ(SScanf("abcd 61", "note %d", &i), 1); // format characters are not compared
    EXPECT_EQ(i, 61);
    i = 7;
    // The return value counts conversions carried out, not numbers found: "x" counts as 1 yet
    // leaves the target at 7, whereas a lone minus stores 0. Callers cannot use the count to
    // detect bad input.
    EXPECT_EQ(SScanf("x", "%d", &i), 1);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(SScanf("-", "%d", &i), 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(SScanf("-2147483648", "%d", &i), 1);
    EXPECT_EQ(i, INT_MIN);
    // 4294967301 is 2^32 + 5, which leaves 5.
    EXPECT_EQ(SScanf("4294967301", "%d", &i), 1); // wraps in 32 bits
    EXPECT_EQ(i, 5);
    unsigned u = 0;
    EXPECT_EQ(SScanf("FFFFFFFF", "%x", &u), 1);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    // Hex digits wrap the same way, so the last eight of the eleven remain.
    EXPECT_EQ(SScanf("123456789aB", "%X", &i), 1);
    EXPECT_EQ(i, 0x456789ab);
    float f = 0;
    EXPECT_EQ(SScanf("3,25", "%f", &f), 1);
    EXPECT_FLOAT_EQ(f, 3.25f);
    int a = 0, b = 0;
    EXPECT_EQ(SScanf("12 34", "%d %d", &a, &b), 2);
    EXPECT_EQ(a * 100 + b, 1234);
}

TEST(KT_Printf, ScanTextsAndCharacters)
{
    char name[16];
    int n = 0;
    // The text field must end at the semicolon, or nothing would be left for %d.
    EXPECT_EQ(SScanf("abc;42", "%s;%d", name, &n), 2);
    EXPECT_STREQ(name, "abc");
    EXPECT_EQ(n, 42);
    char small[4];
    char c = 0;
    EXPECT_EQ(SScanf("abcdefg x", "%s %c", small, &c), 2); // cut to fit, the field still passed over
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(c, 'x');
    char heap[3];
    // A pointer does not tell how much room it has; this pair passes the size along, so 3 bytes
    // take two characters and the terminator.
    KT_ScanText sized{heap, sizeof heap};
    EXPECT_EQ(SScanf("hello", "%s", sized), 1);
    EXPECT_STREQ(heap, "he");
    char c1 = 0, c2 = 0;
    EXPECT_EQ(SScanf("AB", "%c%c", &c1, &c2), 2); // %c does not consume
    EXPECT_EQ(c1, 'A');
    EXPECT_EQ(c2, 'A');
    // A bare char* has no known size and is refused, even though it points to a large enough
    // array.
    char* unsized = name;
    EXPECT_THROW(SScanf("abc", "%s", unsized), const char*);
}

TEST(KT_Printf, ScanEdges)
{
    int b = 0;
    EXPECT_EQ(SScanf("12 34", "%d %d", nullptr, &b), 1); // a null target reads nothing
    // The first %d neither stores nor moves on, and the blank in the format then steps over one
    // character, the 1. The second %d therefore starts at the 2.
    EXPECT_EQ(b, 2);
    int i = 0;
    EXPECT_EQ(SScanf("7", "%q%d", &i), 1); // never steps back before the text
    EXPECT_EQ(i, 7);
    // A lone percent sign at the end of the format adds nothing to the count.
    EXPECT_EQ(SScanf("5", "%d%", &i), 1);
    // An empty text gives 0, unlike a text without digits, which still counts.
    EXPECT_EQ(SScanf("", "%d", &i), 0);
    EXPECT_EQ(SScanf("5", "", &i), 0);
    try {
        SScanf("1 2", "%d %d", &i);
        ADD_FAILURE();
    } catch (const char* text) {
        EXPECT_STREQ(text, "Error in getNextPtr");
    }
    float f = 0;
    // The target's type is checked before anything is stored, so an int is never written into a
    // float.
    EXPECT_THROW(SScanf("1", "%d", &f), const char*); // a float is no %d target
}

TEST(KT_Printf, FrameworkStrings)
{
    const KT_String word(std::string("caf\xC3\xA9 \xE4\xB8\x80"));
    EXPECT_EQ(format("<%S>", &word), "<caf\x8E ?>"); // the 8-bit system encoding; '?' where it has no character
    const KT_String empty(std::string(""));
    EXPECT_EQ(format("<%S>", &empty), "<>");
    // A text over 10000 characters is left out entirely, not cut, while one of exactly 10000 is
    // printed whole.
    const KT_String tooLong(std::string(10001, 'a'));
    EXPECT_EQ(format("<%S>", &tooLong), "<>");
    const KT_String limit(std::string(10000, 'b'));
    char big[10016];
    EXPECT_EQ(KT_STD::sprintv(big, "%S", &limit), 10000);
    EXPECT_EQ(format("<%S>", static_cast<const KT_String*>(nullptr)), "<NULL>");
    // A KT_String built from a null text is a different case from a null KT_String pointer: the
    // pointer prints <NULL>, this one throws.
    const KT_String noText(static_cast<const char*>(nullptr));
    char buf[64];
    try {
        KT_STD::sprintv(buf, "%S", &noText);
        ADD_FAILURE();
    } catch (const char* text) {
        // The check looks for one part of the message, so the wording around it may change.
        EXPECT_NE(std::strstr(text, "\"string not valid\""), nullptr);
    }
}
