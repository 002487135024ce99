/*
 * Checks that EntryInitCounter runs the first-init and last-deinit work once per nesting of init
 * and deinit pairs. The two callbacks count their calls in file-level variables, which all tests
 * share, so each test resets them before its first init.
 */
#include "ClapEntryInit.h"

#include <gtest/gtest.h>

namespace {

int sInits = 0;
int sDeinits = 0;
bool sInitSucceeds = true;

bool firstInit(const char*)
{
    // Counted before the answer is given, so a refused attempt shows too: the second test ends
    // with 2, one refused and one accepted.
    ++sInits;
    return sInitSucceeds;
}
void lastDeinit() { ++sDeinits; }

TEST(ClapEntryInit, NestedPairsDoTheWorkOnce)
{
    clap::helpers::EntryInitCounter counter;
    sInits = sDeinits = 0;
    sInitSucceeds = true;

    EXPECT_TRUE(counter.init("/x.clap", firstInit));
    EXPECT_TRUE(counter.init("/x.clap", firstInit));
    EXPECT_EQ(sInits, 1);
    EXPECT_EQ(counter.count(), 2);
    counter.deinit(lastDeinit);
    EXPECT_EQ(sDeinits, 0);
    counter.deinit(lastDeinit);
    EXPECT_EQ(sDeinits, 1);
    counter.deinit(lastDeinit); // unpaired: ignored
    EXPECT_EQ(sDeinits, 1);

    // A new nesting does the work again.
    EXPECT_TRUE(counter.init(nullptr, firstInit));
    EXPECT_EQ(sInits, 2);
    counter.deinit(lastDeinit);
    EXPECT_EQ(sDeinits, 2);
}

TEST(ClapEntryInit, AFailedFirstInitCountsNothingAndIsTriedAgain)
{
    clap::helpers::EntryInitCounter counter;
    sInits = sDeinits = 0;
    sInitSucceeds = false;
    EXPECT_FALSE(counter.init("/x.clap", firstInit));
    EXPECT_EQ(counter.count(), 0);
    // The failed init left the count at 0, so this deinit has no partner and must not reach the
    // callback.
    counter.deinit(lastDeinit);
    EXPECT_EQ(sDeinits, 0);
    sInitSucceeds = true;
    EXPECT_TRUE(counter.init("/x.clap", firstInit));
    EXPECT_EQ(sInits, 2);
    counter.deinit(lastDeinit);
    EXPECT_EQ(sDeinits, 1);
}

} // namespace
