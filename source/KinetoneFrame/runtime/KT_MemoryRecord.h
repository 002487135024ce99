#pragma once
// Tracked memory: long-lived buffers of the framework and the engine, tagged with the
// allocating source location and counted in one process-wide record.

#include <cstddef>

namespace KT_STD {

/** A block of at least size bytes aligned to alignment (a power of two), tagged "<file>-<line>"
    and recorded as live. [main, worker; never audio]
    Size 0: logs "Allocating 0 bytes in ..." and returns null. Out of memory: a failed assertion
    (logged, then thrown). */
void* trackedAlloc(size_t size, size_t alignment, const char* sourceFile, int line);

/** Releases a block that trackedAlloc returned. [main, worker; never audio]
    Null: logged, nothing else. A block the record does not hold is logged and still released;
    a pointer without the allocator's header mark is logged and left alone. */
void trackedFree(void* block, const char* sourceFile, int line);

/** What growing or renewing a block does: allocates the new block of size bytes (zeroed), then frees old
    (null or a block of trackedAlloc) and returns the new one. [main, worker; never audio]
    The old block is freed only once the new one exists: when the allocation throws, old is left as it was,
    so a caller that assigns the result (and its capacity after it) keeps its old block and size whole.
    The old contents are not copied. */
void* trackedReplace(void* old, size_t size, size_t alignment, const char* sourceFile, int line);

} // namespace KT_STD

/** Releases a Core Foundation reference (CFRelease). [any]
    Null: logs "qz_CF_Releaseing NULL in <file> <line>" and does nothing else. */
void qz_CF_Release(const void* reference, const char* sourceFile, int line);

/** The process-wide record of live tracked blocks. Its destructor runs when the program is
    unloaded and reports the totals; blocks freed after that are reported as late frees. */
class KT_MemoryRecord {
public:
    static constexpr int kSlotCount = 10000;

    struct Counts {
        int tracked;     // live blocks in the table
        int allocations; // since the record was last cleared
        int frees;       // frees of non-null blocks while the record was alive
        int cursor;      // slot of the last insertion or removal
        int active;      // allocations minus frees since the program was loaded
        bool alive;
    };

    /** A snapshot of the record's counts. [any] */
    static Counts counts();

    /** What unloading does: logs "KT_MemoryRecord closing down with %d allocations vs %d freed"
        when the record is alive and marks it not alive. [main] Runs once per process at exit;
        tests call it to stand for unloading. */
    static void closeDown();

    /** For tests of running out of memory: the n-th tracked allocation from now (1: the next one) fails as
        an exhausted heap makes it fail (logged, then thrown); 0 or less disarms. [any] Inert unless set. */
    static void failAllocation(long n);

    /** For tests: whether a failure set by failAllocation is still to come. [any] */
    static bool failurePending();
};
