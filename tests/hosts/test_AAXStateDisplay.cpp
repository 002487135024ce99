// The display delegate of stepped parameters with value names.
#include "KT_AAX_CStateDisplayDelegate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {
KT_NameCell cell(const char* text)
{
    // The zeroed cell and the limit of one less than its size keep the text terminated; a longer
    // name is cut.
    KT_NameCell c {};
    std::strncpy(c.text, text, sizeof c.text - 1);
    return c;
}
} // namespace

TEST(AAXStateDisplay, NamesFromTheFirstStateOnAndBack)
{
    const KT_NameCell names[] = { cell("Off"), cell("Slow"), cell("Fast") };
    // With 2 as the first state, value 2 shows names[0] and value 4 shows names[2].
    const KT_AAX_CStateDisplayDelegate<int32_t> delegate(3, names, 2);
    // The checks run on the clone, so one that lost its names or its first state would fail.
    std::unique_ptr<AAX_IDisplayDelegate<int32_t>> copy(delegate.Clone());

    const std::pair<int32_t, const char*> shown[] = { { 2, "Off" }, { 3, "Slow" }, { 4, "Fast" } };
    for (const auto& [value, name] : shown) {
        AAX_CString text;
        EXPECT_TRUE(copy->ValueToString(value, &text));
        EXPECT_STREQ(text.Get(), name);
        EXPECT_TRUE(copy->ValueToString(value, 2, &text)) << "the full name whatever the limit";
        EXPECT_STREQ(text.Get(), name);
        int32_t back = -1;
        EXPECT_TRUE(copy->StringToValue(AAX_CString(name), &back));
        EXPECT_EQ(back, value);
    }
    AAX_CString untouched("keep");
    // 1 and 5 lie just outside the states 2 to 4.
    EXPECT_FALSE(copy->ValueToString(1, &untouched));
    EXPECT_FALSE(copy->ValueToString(5, &untouched));
    EXPECT_STREQ(untouched.Get(), "keep");
    int32_t back = -1;
    EXPECT_FALSE(copy->StringToValue(AAX_CString("fast"), &back)) << "names compare exactly";
    // A failed lookup still writes its output: the first state, 2, replaces the -1.
    EXPECT_EQ(back, 2);
}
