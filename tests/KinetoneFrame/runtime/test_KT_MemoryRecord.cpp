/*
 * Exercises the tracked heap: trackedAlloc() puts a header before each block and enters it in a
 * table of fixed size, and trackedFree() looks it up, takes it out and releases it.
 * KT_MemoryRecord keeps the counts for the whole process, so most cases compare two snapshots
 * through since(). Two of them call closeDown() first to begin from a cleared record. Messages are
 * read back through LogCapture, and failed allocations arrive as a thrown text.
 */
#include "KT_MemoryRecord.h"

#include "CFString.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <thread>
#include <vector>

namespace {

class TrackedAlloc : public testing::Test {
protected:
    TempHome mHome;
};

// Every count but the cursor, as a difference from a starting snapshot.
struct Delta {
    int tracked, allocations, frees, active;
};

// The counters run on from test to test, so a difference is what a case can rely on.
Delta since(const KT_MemoryRecord::Counts& a)
{
    const auto b = KT_MemoryRecord::counts();
    return Delta{b.tracked - a.tracked, b.allocations - a.allocations, b.frees - a.frees, b.active - a.active};
}

// The header ends where the block begins: the tag pointer lies 24 bytes before it, the size 16
// bytes before it and a 32-bit zero 8 bytes before it.
const char* tagOf(const void* block)
{
    const char* raw;
    // Copied instead of read through a pointer, since a block asked for with alignment 1 need not
    // suit a pointer-sized read.
    std::memcpy(&raw, static_cast<const char*>(block) - 24, sizeof raw);
    return raw;
}

size_t sizeOf(const void* block)
{
    size_t size;
    std::memcpy(&size, static_cast<const char*>(block) - 16, sizeof size);
    return size;
}

} // namespace

TEST_F(TrackedAlloc, ZeroSizeReturnsNullAndLogsOneLine)
{
    const auto before = KT_MemoryRecord::counts();
    LogCapture log;
    EXPECT_EQ(KT_STD::trackedAlloc(0, 16, "/src/Foo.cpp", 12), nullptr);
    const std::string out = log.take();
    EXPECT_NE(out.find("Allocating 0 bytes in /src/Foo.cpp - 12"), std::string::npos) << out;
    // Nothing was handed out, so the call must leave the counts as they were.
    const Delta d = since(before);
    EXPECT_EQ(d.allocations, 0);
    EXPECT_EQ(d.active, 0);
}

TEST_F(TrackedAlloc, BlocksAreAlignedAndTaggedWithFileAndLine)
{
    struct Case { const char* path; const char* tag; };
    // The tag is what follows the last separator that counts, slash or backslash, then "-" and the
    // line. In "ab/cd/" the slash at index 5 ends the path and is passed over, so the one at index
    // 2 makes the cut and "cd/" remains.
    const Case cases[] = {
        {"/src/KinetoneFrame/Foo.cpp", "Foo.cpp-12"},
        {"C:\\src\\Bar.cpp", "Bar.cpp-12"},
        {"Plain.cpp", "Plain.cpp-12"},
        {"/Root.cpp", "/Root.cpp-12"}, // separators in the first two places do not count
        {"a/b.cpp", "a/b.cpp-12"},
        {"ab/cd/", "cd/-12"},          // nor one in the last place
    };
    // The header has to keep its distance of 24 bytes for each alignment, with the padding placed
    // before it.
    for (const size_t alignment : {size_t(1), size_t(8), size_t(16), size_t(64), size_t(4096)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " align " + std::to_string(alignment));
            void* block = KT_STD::trackedAlloc(100, alignment, c.path, 12);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
            EXPECT_STREQ(tagOf(block), c.tag);
            EXPECT_EQ(sizeOf(block), 100u);
            // Starts at 1 so that the check depends on what the copy brings in.
            uint32_t zero = 1;
            std::memcpy(&zero, static_cast<char*>(block) - 8, sizeof zero);
            EXPECT_EQ(zero, 0u);
            std::memset(block, 0xAB, 100); // ASan: the whole block is ours
            KT_STD::trackedFree(block, __FILE__, __LINE__);
        }
    }
}

TEST_F(TrackedAlloc, FreshBlocksReadAsZeroEvenWhereMemoryIsReused)
{
    for (int round = 0; round < 4; ++round) {
        auto* block = static_cast<unsigned char*>(KT_STD::trackedAlloc(256, 16, __FILE__, __LINE__));
        ASSERT_NE(block, nullptr);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(block[i], 0) << "byte " << i << " in round " << round;
        std::memset(block, 0xCD, 256); // dirty it for the next round's malloc to hand back
        KT_STD::trackedFree(block, __FILE__, __LINE__);
    }
}

TEST_F(TrackedAlloc, CountsFollowAllocationsAndFrees)
{
    const auto before = KT_MemoryRecord::counts();
    void* a = KT_STD::trackedAlloc(10, 16, __FILE__, __LINE__);
    void* b = KT_STD::trackedAlloc(20, 16, __FILE__, __LINE__);
    void* c = KT_STD::trackedAlloc(30, 16, __FILE__, __LINE__);
    // Remembered to show below that frees in reverse order bring the cursor back step by step.
    const int slotOfC = KT_MemoryRecord::counts().cursor;
    void* d = KT_STD::trackedAlloc(40, 16, __FILE__, __LINE__);
    KT_STD::trackedFree(d, __FILE__, __LINE__);
    Delta n = since(before);
    // Four blocks were allocated and d is freed again, so a, b and c remain: active is allocations
    // minus frees, 4 - 1 = 3.
    EXPECT_EQ(n.tracked, 3);
    EXPECT_EQ(n.allocations, 4);
    EXPECT_EQ(n.frees, 1);
    EXPECT_EQ(n.active, 3);
    EXPECT_TRUE(KT_MemoryRecord::counts().alive);

    // Freed in reverse order of allocation, each block sits next to the cursor.
    KT_STD::trackedFree(c, __FILE__, __LINE__);
    EXPECT_EQ(KT_MemoryRecord::counts().cursor, slotOfC);
    KT_STD::trackedFree(b, __FILE__, __LINE__);
    EXPECT_EQ(KT_MemoryRecord::counts().cursor, slotOfC - 1);
    KT_STD::trackedFree(a, __FILE__, __LINE__);
    n = since(before);
    EXPECT_EQ(n.tracked, 0);
    EXPECT_EQ(n.frees, 4);
    EXPECT_EQ(n.active, 0);
}

TEST_F(TrackedAlloc, NullFreeIsLoggedAndIgnored)
{
    const auto before = KT_MemoryRecord::counts();
    LogCapture log;
    KT_STD::trackedFree(nullptr, "Foo.cpp", 7);
    EXPECT_NE(log.take().find("freeing NULL in Foo.cpp 7"), std::string::npos);
    const Delta d = since(before);
    // A null pointer must not count as a free, or active would drop below the number of blocks
    // really in use.
    EXPECT_EQ(d.frees, 0);
    EXPECT_EQ(d.active, 0);
}

TEST_F(TrackedAlloc, FullTableLeavesTheBlockUnrecordedButUsable)
{
    std::vector<void*> blocks;
    // Blocks that are already tracked take up slots, so just the rest of the table is filled.
    const int start = KT_MemoryRecord::counts().tracked;
    for (int i = start; i < KT_MemoryRecord::kSlotCount; ++i)
        blocks.push_back(KT_STD::trackedAlloc(8, 16, __FILE__, __LINE__));
    ASSERT_EQ(KT_MemoryRecord::counts().tracked, KT_MemoryRecord::kSlotCount);

    void* extra = KT_STD::trackedAlloc(64, 16, __FILE__, __LINE__);
    ASSERT_NE(extra, nullptr);
    std::memset(extra, 1, 64);
    // The block exists but has no entry, so the table's count stays at its limit.
    EXPECT_EQ(KT_MemoryRecord::counts().tracked, KT_MemoryRecord::kSlotCount);

    LogCapture log;
    // The lookup fails and is logged, yet the block is still released, because its header marks it
    // as one of trackedAlloc()'s own. The zeroed buffer in the next test has no such mark and is
    // left alone.
    KT_STD::trackedFree(extra, "Late.cpp", 3); // LeakSanitizer checks it is released
    EXPECT_NE(log.take().find("free on non-existant memory block Late.cpp"), std::string::npos);

    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) // reverse: each is found at once
        KT_STD::trackedFree(*it, __FILE__, __LINE__);
    EXPECT_EQ(KT_MemoryRecord::counts().tracked, start);
}

TEST_F(TrackedAlloc, ForeignPointerIsReportedNotReleased)
{
    // A zeroed buffer carries no header mark (its "header" lies inside the same buffer).
    alignas(16) static char buffer[64] = {};
    const auto before = KT_MemoryRecord::counts();
    LogCapture log;
    // Starting at 32 puts the 24 header bytes at 8 to 31, inside the buffer, so looking for the
    // mark reads valid memory.
    KT_STD::trackedFree(buffer + 32, "Foo.cpp", 1);
    EXPECT_NE(log.take().find("free on non-existant memory block Foo.cpp"), std::string::npos);
    EXPECT_EQ(since(before).active, 0);
}

TEST_F(TrackedAlloc, OutOfMemoryFailsTheAssertionWithoutCounting)
{
    const auto before = KT_MemoryRecord::counts();
    LogCapture log;
    try {
        // Adding the 24 header bytes alone would wrap round to 15, and the heap would readily
        // grant so small a block.
        KT_STD::trackedAlloc(SIZE_MAX - 8, 16, __FILE__, __LINE__); // would wrap the raw size
        FAIL() << "no throw";
    } catch (const char* text) {
        EXPECT_NE(std::strstr(text, "Out of Memory?"), nullptr);
    }
    EXPECT_NE(log.take().find("Assert failed at "), std::string::npos);
    EXPECT_EQ(since(before).active, 0);
    EXPECT_EQ(since(before).allocations, 0);
}

TEST_F(TrackedAlloc, ASetFailureFailsThatAllocationOnlyAsTheHeapWould)
{
    LogCapture log;
    // Arms the third allocation from here. The first two succeed, the zero-size call in between is
    // not counted, and the next real one throws.
    KT_MemoryRecord::failAllocation(3);
    ASSERT_TRUE(KT_MemoryRecord::failurePending());
    void* first = KT_STD::trackedAlloc(8, 16, __FILE__, __LINE__);
    void* second = KT_STD::trackedAlloc(8, 16, __FILE__, __LINE__);
    EXPECT_EQ(KT_STD::trackedAlloc(0, 16, __FILE__, __LINE__), nullptr) << "a zero size allocates nothing to fail";
    EXPECT_TRUE(KT_MemoryRecord::failurePending());
    // Taken right before the failing call, so the check after it shows that a failed allocation
    // leaves active unchanged.
    const auto before = KT_MemoryRecord::counts();
    bool threw = false;
    try {
        KT_STD::trackedAlloc(8, 16, __FILE__, __LINE__);
    } catch (const char* text) {
        threw = std::strstr(text, "Out of Memory?") != nullptr;
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(since(before).active, 0);
    EXPECT_FALSE(KT_MemoryRecord::failurePending());
    void* after = KT_STD::trackedAlloc(8, 16, __FILE__, __LINE__); // one failure, then the heap again
    EXPECT_NE(after, nullptr);

    KT_MemoryRecord::failAllocation(5);
    KT_MemoryRecord::failAllocation(0); // disarmed: nothing fails
    EXPECT_FALSE(KT_MemoryRecord::failurePending());
    // Six are needed: had the countdown of 5 stayed armed, the fifth of these would fail.
    void* more[6];
    for (void*& b : more)
        b = KT_STD::trackedAlloc(8, 16, __FILE__, __LINE__);
    for (void* b : more)
        KT_STD::trackedFree(b, __FILE__, __LINE__);
    for (void* b : { first, second, after })
        KT_STD::trackedFree(b, __FILE__, __LINE__);
}

TEST_F(TrackedAlloc, AReplacedBlockIsFreedOnlyOnceItsSuccessorExists)
{
    auto* old = static_cast<char*>(KT_STD::trackedAlloc(16, 16, __FILE__, __LINE__));
    std::memcpy(old, "kept as it was", 15);
    const auto before = KT_MemoryRecord::counts();

    // The next allocation is the one for the successor, so trackedReplace() fails before it has
    // given up the old block.
    KT_MemoryRecord::failAllocation(1);
    char* kept = old;
    try {
        // The throw comes before the assignment, so kept still points to the old block. A caller
        // can write this statement without a second pointer because the old block is not freed
        // first.
        kept = static_cast<char*>(KT_STD::trackedReplace(kept, 64, 16, __FILE__, __LINE__));
        ADD_FAILURE() << "no throw";
    } catch (const char*) {
    }
    EXPECT_EQ(kept, old);
    EXPECT_STREQ(kept, "kept as it was"); // still live: AddressSanitizer would see a use after free
    EXPECT_EQ(since(before).active, 0);

    auto* grown = static_cast<unsigned char*>(KT_STD::trackedReplace(kept, 64, 16, __FILE__, __LINE__));
    EXPECT_EQ(since(before).active, 0) << "one block in, one out";
    EXPECT_EQ(sizeOf(grown), 64u);
    // The new block reads as zero throughout: the old text is not carried over, unlike with
    // realloc().
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(grown[i], 0) << i;
    // Size 0 frees the old block and puts nothing in its place. That block was already counted in
    // before, hence -1.
    EXPECT_EQ(KT_STD::trackedReplace(grown, 0, 16, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(since(before).active, -1);
}

TEST_F(TrackedAlloc, LateFreesCountDownAfterCloseDown)
{
    // After a close-down the next allocation clears the record, so the counts below can be exact
    // numbers and not differences.
    KT_MemoryRecord::closeDown(); // whatever came before: start from a cleared record
    std::vector<void*> blocks;
    for (int i = 0; i < 250; ++i)
        blocks.push_back(KT_STD::trackedAlloc(32, 16, "/x/Late.cpp", 40));
    ASSERT_EQ(KT_MemoryRecord::counts().active, 250) << "another test left blocks alive";

    LogCapture log;
    KT_MemoryRecord::closeDown();
    KT_MemoryRecord::closeDown(); // reports once
    for (void* b : blocks)
        KT_STD::trackedFree(b, __FILE__, __LINE__);
    const std::string out = log.take();

    // Matched without relying on line ends, which the log adds.
    std::vector<int> reported;
    // The tag comes from the block, not from the file and line given to trackedFree(), so a late
    // free names the place of the allocation.
    const std::regex late(R"((\d+) late free [0-9A-F]+ - Late\.cpp-40)");
    for (std::sregex_iterator it(out.begin(), out.end(), late), end; it != end; ++it)
        reported.push_back(std::stoi((*it)[1]));
    const std::string closingLine = "KT_MemoryRecord closing down with 250 allocations vs 0 freed";
    const size_t first = out.find(closingLine);
    // Counts the closing line as none, one, or two and more, since the second closeDown() must add
    // no report.
    const int closing = first == std::string::npos ? 0 : out.find(closingLine, first + 1) == std::string::npos ? 1 : 2;
    const std::string purged = "0 allocations left, all memory purged.";
    const size_t purgedAt = out.rfind(purged);
    // Nothing but line ends may follow, so the final message really comes after the last late
    // free.
    const bool purgedLast = purgedAt != std::string::npos &&
                            out.find_first_not_of("\n", purgedAt + purged.size()) == std::string::npos;
    EXPECT_EQ(closing, 1) << out;
    // With 250 blocks going one by one, a full report would flood the log. Lines appear at the
    // hundreds, from 100 down at the tens, and then for each of the last four.
    EXPECT_EQ(reported, (std::vector<int>{200, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 4, 3, 2, 1})) << out;
    EXPECT_TRUE(purgedLast) << out;
    EXPECT_FALSE(KT_MemoryRecord::counts().alive);

    // An allocation after that clears the record and makes it alive again.
    void* again = KT_STD::trackedAlloc(8, 16, __FILE__, __LINE__);
    const auto c = KT_MemoryRecord::counts();
    EXPECT_TRUE(c.alive);
    EXPECT_EQ(c.allocations, 1);
    EXPECT_EQ(c.tracked, 1);
    KT_STD::trackedFree(again, __FILE__, __LINE__);
}

namespace {
void* gKept[2]; // reachable, so LeakSanitizer does not count them at exit
}

// No home of the test's own: the child ends with exit(), which never reaches a test's destructors, so a folder
// it made would stay behind. It writes into the test program's private home, which goes with the program.
TEST(TrackedAllocAtExit, UnloadReportsTotals)
{
    // In this style the child starts the test program afresh and runs just this test, so threads
    // and state from earlier cases play no part.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // closeDown() first gives the child a cleared record. Two blocks are kept and a third is freed
    // at once, hence 3 against 1. The child does not ask for the report itself: it comes while
    // exit() runs, and the text is matched on the child's standard error.
    EXPECT_EXIT(
        {
            KT_MemoryRecord::closeDown();
            gKept[0] = KT_STD::trackedAlloc(8, 16, __FILE__, __LINE__);
            gKept[1] = KT_STD::trackedAlloc(8, 16, __FILE__, __LINE__);
            KT_STD::trackedFree(KT_STD::trackedAlloc(8, 16, __FILE__, __LINE__), __FILE__, __LINE__);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "KT_MemoryRecord closing down with 3 allocations vs 1 freed");
}

TEST_F(TrackedAlloc, ThreadsAllocatingAtOnceKeepTheRecordExact)
{
    const auto before = KT_MemoryRecord::counts();
    constexpr int kThreads = 4, kRounds = 2000, kLive = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            void* live[kLive] = {};
            for (int r = 0; r < kRounds; ++r) {
                // Each thread keeps up to 20 blocks and replaces the oldest, so frees reach
                // entries well behind the newest ones while other threads change the table.
                void*& slot = live[r % kLive];
                // In the first 20 rounds the slot is still null, which is logged but not counted
                // as a free.
                KT_STD::trackedFree(slot, __FILE__, slot ? __LINE__ : -1);
                slot = KT_STD::trackedAlloc(16 + r % 64, 16, __FILE__, __LINE__);
            }
            for (void* b : live)
                KT_STD::trackedFree(b, __FILE__, __LINE__);
        });
    }
    LogCapture log; // the first rounds free null slots, which is logged
    for (auto& t : threads)
        t.join();
    const std::string out = log.take();
    EXPECT_EQ(out.find("non-existant"), std::string::npos) << "a live block went missing from the table";
    const Delta d = since(before);
    EXPECT_EQ(d.tracked, 0);
    EXPECT_EQ(d.allocations, kThreads * kRounds);
    // Per thread, 1980 blocks are freed in the rounds and the last 20 afterwards, which makes
    // 2000, the same as the allocations.
    EXPECT_EQ(d.frees, kThreads * kRounds);
    EXPECT_EQ(d.active, 0);
}

TEST_F(TrackedAlloc, CFReleaseOfNullIsLogged)
{
    LogCapture log;
    // CFRelease() itself must not be given null, so the wrapper has to log and return without
    // calling it.
    qz_CF_Release(nullptr, "View.cpp", 88);
    EXPECT_NE(log.take().find("qz_CF_Releaseing NULL in View.cpp 88"), std::string::npos);

    const UniChar units[] = {'a'};
    CFStringRef s = CFStringCreateWithCharacters(kCFAllocatorDefault, units, 1);
    // Brings the count to 2, so the first release leaves a live string that can still be asked for
    // its count, and the second one ends it.
    CFRetain(s);
    qz_CF_Release(s, __FILE__, __LINE__);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    qz_CF_Release(s, __FILE__, __LINE__);
}
