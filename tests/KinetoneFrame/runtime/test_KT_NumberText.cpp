#include "KT_NumberText.h"
#include "KT_ThreadName.h"

#include <gtest/gtest.h>

#include <cerrno>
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
    const std::pair<int, const char*> cases[] = {
        { 60, "C4" }, { 69, "A4" }, { 0, "C-1" }, { -1, "B-2" }, { 127, "G9" }, { 61, "C#4" }, { -12, "C-2" },
        { -13, "B-3" }, { 11, "B-1" }, { 12, "C0" },
    };
    for (const auto& [note, name] : cases)
        EXPECT_EQ(KT_STD::noteName(note), name) << note;
}

TEST(KT_NumberText, SignificantDigits)
{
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
    EXPECT_EQ(huge.find("inf"), std::string::npos) << huge;
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00") << huge;
}

TEST(KT_NumberText, PaddedCounters)
{
    EXPECT_EQ(KT_STD::toStringPadded(5, 3, '0'), "005");
    EXPECT_EQ(KT_STD::toStringPadded(1234, 3, '0'), "1234");
    EXPECT_EQ(KT_STD::toStringPadded(7, 4, ' '), "   7");
    EXPECT_EQ(KT_STD::toStringPadded(7, 0, '0'), "7");
}

TEST(KT_ThreadName, NamesTheCallingThreadAndCutsLongNames)
{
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
    worker.join();
}
