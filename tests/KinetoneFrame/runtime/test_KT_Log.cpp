#include "KT_Log.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(KT_Log, FailedAssertThrowsItsText)
{
    try {
        KT_ASSERT(1 == 2);
        FAIL() << "no throw";
    } catch (const char* text) {
        EXPECT_NE(std::strstr(text, "Assert failed at "), nullptr);
        EXPECT_NE(std::strstr(text, "\"1 == 2\""), nullptr);
    }
}
