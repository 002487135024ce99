#include "ClapFactories.h"
#include "ClapLayoutRecords.h"

#include <gtest/gtest.h>

extern "C" const KtClapLayoutEntry ktClapLayoutFromC[];

namespace {

#define KT_CXX_ENTRY(T) { #T, sizeof(T), alignof(T) },
const KtClapLayoutEntry kLayoutFromCxx[] = { KT_CLAP_RECORDS(KT_CXX_ENTRY) { nullptr, 0, 0 } };

// Hosts are often written in C: a record that C lays out differently (a C++-only type, a bool that is not
// one byte) would pass the C++ assertions and still break them.
TEST(ClapLayout, CAndCxxLayEveryRecordOutAlike)
{
    int i = 0;
    for (; kLayoutFromCxx[i].name; ++i) {
        ASSERT_NE(ktClapLayoutFromC[i].name, nullptr);
        ASSERT_STREQ(ktClapLayoutFromC[i].name, kLayoutFromCxx[i].name);
        EXPECT_EQ(ktClapLayoutFromC[i].size, kLayoutFromCxx[i].size) << kLayoutFromCxx[i].name;
        EXPECT_EQ(ktClapLayoutFromC[i].align, kLayoutFromCxx[i].align) << kLayoutFromCxx[i].name;
    }
    EXPECT_EQ(ktClapLayoutFromC[i].name, nullptr);
    EXPECT_GT(i, 60);
}

} // namespace
