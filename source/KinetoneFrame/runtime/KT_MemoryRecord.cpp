#include "KT_MemoryRecord.h"

#include "CFBase.h"
#include "KT_Log.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

// The record is shared by every thread that builds or tears down objects. It takes no
// lock: slots are claimed and cleared with compare-and-swap, the counts are atomic, and
// the cursor is only a hint where the next search starts.

namespace {

enum : int { kDead = 0, kClearing = 1, kAlive = 2 };

constexpr size_t kHeaderBytes = 24;
// Written into the header's spare word; a pointer without it did not come from us.
constexpr uint32_t kBlockMark = 0x4B544D42;

struct Record {
    std::atomic<void*> table[KT_MemoryRecord::kSlotCount] = {};
    std::atomic<int> cursor{0};
    std::atomic<int> tracked{0};
    std::atomic<int> allocations{0};
    std::atomic<int> frees{0};

    // Runs at unload, registered by the static initialiser of this file.
    ~Record() { KT_MemoryRecord::closeDown(); }

    void clear()
    {
        for (auto& slot : table)
            slot.store(nullptr, std::memory_order_relaxed);
        cursor.store(0, std::memory_order_relaxed);
        tracked.store(0, std::memory_order_relaxed);
        allocations.store(0, std::memory_order_relaxed);
        frees.store(0, std::memory_order_relaxed);
    }

    void insert(void* block)
    {
        const int start = cursor.load(std::memory_order_relaxed);
        for (int step = 1; step <= KT_MemoryRecord::kSlotCount; ++step) {
            const int i = (start + step) % KT_MemoryRecord::kSlotCount;
            void* expected = nullptr;
            if (table[i].load(std::memory_order_relaxed) == nullptr &&
                table[i].compare_exchange_strong(expected, block, std::memory_order_acq_rel)) {
                cursor.store(i, std::memory_order_relaxed);
                tracked.fetch_add(1, std::memory_order_relaxed);
                return;
            }
        }
        // Table full: the block works but is not recorded.
    }

    bool remove(void* block)
    {
        const int start = cursor.load(std::memory_order_relaxed);
        int i = start;
        for (int step = 0; step < KT_MemoryRecord::kSlotCount; ++step) {
            i = (start - step + KT_MemoryRecord::kSlotCount) % KT_MemoryRecord::kSlotCount;
            void* expected = block;
            if (table[i].load(std::memory_order_relaxed) == block &&
                table[i].compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) {
                cursor.store(i, std::memory_order_relaxed);
                tracked.fetch_sub(1, std::memory_order_relaxed);
                return true;
            }
        }
        cursor.store(i, std::memory_order_relaxed);
        return false;
    }
};

constinit Record sRecord;
constinit std::atomic<int> sActive{0};
constinit std::atomic<int> sState{kDead};
// Counts down to the allocation a test makes fail; 0 or less: no failure is set.
constinit std::atomic<long> sFailCountdown{0};

bool failsForTest()
{
    if (sFailCountdown.load(std::memory_order_relaxed) <= 0)
        return false;
    return sFailCountdown.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

// The first allocation after load or unload clears the record; concurrent first
// allocations wait for that one clear.
void makeAlive()
{
    for (;;) {
        int state = sState.load(std::memory_order_acquire);
        if (state == kAlive)
            return;
        if (state == kDead &&
            sState.compare_exchange_weak(state, kClearing, std::memory_order_acq_rel)) {
            sRecord.clear();
            sState.store(kAlive, std::memory_order_release);
            return;
        }
        std::this_thread::yield();
    }
}

// The text after the last '/' or '\'; a separator in the first two places or the last
// place does not count.
const char* fileNamePart(const char* path)
{
    const size_t length = std::strlen(path);
    const char* name = path;
    for (size_t i = 2; i + 1 < length; ++i)
        if (path[i] == '/' || path[i] == '\\')
            name = path + i + 1;
    return name;
}

bool isPowerOfTwo(size_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

struct Header {
    char* raw;
    size_t size;
    uint32_t zero;
    uint32_t mark;
};
static_assert(sizeof(Header) == kHeaderBytes);

Header readHeader(const void* block)
{
    Header h;
    std::memcpy(&h, static_cast<const char*>(block) - kHeaderBytes, sizeof h);
    return h;
}

} // namespace

namespace KT_STD {

void* trackedAlloc(size_t size, size_t alignment, const char* sourceFile, int line)
{
    if (!sourceFile)
        sourceFile = "";
    if (size == 0) {
        debugPrint("Allocating 0 bytes in %s - %d", sourceFile, line);
        return nullptr;
    }
    KT_ASSERT(isPowerOfTwo(alignment));

    const char* name = fileNamePart(sourceFile);
    const size_t nameLength = std::strlen(name);
    char lineText[16];
    const size_t lineLength = static_cast<size_t>(std::to_chars(lineText, lineText + sizeof lineText, line).ptr - lineText);
    const size_t tagLength = nameLength + 1 + lineLength;

    // Tag, terminator, header and the worst alignment gap; a size that would wrap the
    // total is out of memory, not a small block.
    const size_t extra = tagLength + 27 + 2 * alignment;
    const bool fits = alignment <= SIZE_MAX / 4 && size <= SIZE_MAX - extra;
    char* raw = fits && !failsForTest() ? static_cast<char*>(std::malloc(size + extra)) : nullptr;
    KT_ASSERT(raw != nullptr && "Out of Memory?");

    makeAlive();
    sActive.fetch_add(1, std::memory_order_relaxed);

    // The tag "<file>-<line>".
    std::memcpy(raw, name, nameLength);
    raw[nameLength] = '-';
    std::memcpy(raw + nameLength + 1, lineText, lineLength);
    raw[tagLength] = 0;
    const uintptr_t firstFree = reinterpret_cast<uintptr_t>(raw) + tagLength + 1 + kHeaderBytes;
    const uintptr_t aligned = (firstFree + alignment - 1) & ~(uintptr_t(alignment) - 1);
    char* block = raw + (aligned - reinterpret_cast<uintptr_t>(raw));
    const Header header{raw, size, 0, kBlockMark};
    std::memcpy(block - kHeaderBytes, &header, sizeof header);
    // Callers rely on fresh blocks reading as zero (parameter tables, buffers).
    std::memset(block, 0, size);

    sRecord.allocations.fetch_add(1, std::memory_order_relaxed);
    sRecord.insert(block);
    return block;
}

void trackedFree(void* block, const char* sourceFile, int line)
{
    if (!sourceFile)
        sourceFile = "";
    if (!block) {
        debugPrint("freeing NULL in %s %d", sourceFile, line);
        return;
    }
    const Header header = readHeader(block);
    if (header.mark != kBlockMark || header.zero != 0) {
        // Not one of ours: releasing it through a made-up header would corrupt the heap.
        debugPrint("free on non-existant memory block %s", sourceFile);
        return;
    }

    const int remaining = sActive.fetch_sub(1, std::memory_order_relaxed) - 1;
    if (sState.load(std::memory_order_acquire) == kAlive) {
        sRecord.frees.fetch_add(1, std::memory_order_relaxed);
        if (!sRecord.remove(block))
            debugPrint("free on non-existant memory block %s", sourceFile);
    } else if (remaining == 0) {
        debugPrint("0 allocations left, all memory purged.");
    } else {
        const int before = remaining + 1;
        if ((before <= 100 && remaining % 10 == 0) || before <= 5 || remaining % 100 == 0)
            debugPrint("%d late free %X - %s", remaining,
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(block) & 0xFFFFFFFFu),
                       header.raw);
    }
    std::free(header.raw);
}

void* trackedReplace(void* old, size_t size, size_t alignment, const char* sourceFile, int line)
{
    void* block = trackedAlloc(size, alignment, sourceFile, line);
    if (old)
        trackedFree(old, sourceFile, line);
    return block;
}

} // namespace KT_STD

void qz_CF_Release(const void* reference, const char* sourceFile, int line)
{
    if (!reference) {
        debugPrint("qz_CF_Releaseing NULL in %s %d", sourceFile ? sourceFile : "", line);
        return;
    }
    CFRelease(reference);
}

KT_MemoryRecord::Counts KT_MemoryRecord::counts()
{
    return Counts{sRecord.tracked.load(std::memory_order_relaxed),
                  sRecord.allocations.load(std::memory_order_relaxed),
                  sRecord.frees.load(std::memory_order_relaxed),
                  sRecord.cursor.load(std::memory_order_relaxed),
                  sActive.load(std::memory_order_relaxed),
                  sState.load(std::memory_order_acquire) == kAlive};
}

void KT_MemoryRecord::failAllocation(long n)
{
    sFailCountdown.store(n > 0 ? n : 0, std::memory_order_release);
}

bool KT_MemoryRecord::failurePending()
{
    return sFailCountdown.load(std::memory_order_acquire) > 0;
}

void KT_MemoryRecord::closeDown()
{
    int state = kAlive;
    if (sState.compare_exchange_strong(state, kDead, std::memory_order_acq_rel))
        debugPrint("KT_MemoryRecord closing down with %d allocations vs %d freed",
                   sRecord.allocations.load(std::memory_order_relaxed),
                   sRecord.frees.load(std::memory_order_relaxed));
}
