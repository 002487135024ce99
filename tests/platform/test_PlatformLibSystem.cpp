/*
 * Exercises the lock, the named system values and the processor helpers on the running machine.
 * Hardware answers vary, so they are checked by range or against a second source, not against
 * fixed numbers. The tests share no state and can run in any order; the processor tests are built
 * for x86-64 only.
 */
#include "PlatformCpu.h"
#include "PlatformLock.h"
#include "PlatformSysctl.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(PlatformUnfairLock, ExcludesOtherThreads)
{
    platform::UnfairLock lock;
    // A plain long, so updates lost to a failing lock would leave it short of 4 * 20000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.lock();
                ++counter;
                lock.unlock();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    EXPECT_TRUE(lock.tryLock());
    // The lock is not recursive: a second try fails even on the thread that holds it.
    EXPECT_FALSE(lock.tryLock());
    lock.unlock();
}

TEST(PlatformSysctl, AnswersTheNamesTheEngineReads)
{
    int64_t n = 0;
    for (const char* name : {"hw.logicalcpu", "hw.logicalcpu_max", "hw.physicalcpu", "hw.memsize"}) {
        n = 0;
        EXPECT_TRUE(platform::sysctlByName(name, n)) << name;
        EXPECT_GT(n, 0) << name;
    }
    std::string text;
    EXPECT_TRUE(platform::sysctlByName("hw.machine", text));
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(platform::sysctlByName("kern.nothing", n));
    EXPECT_FALSE(platform::sysctlByName("kern.nothing", text));
}

#if defined(__x86_64__)
TEST(PlatformCpu, FeatureBitsAndLevelAgreeOnX86_64)
{
    int64_t bits = 0;
    ASSERT_TRUE(platform::sysctlByName("machdep.cpu.feature_bits", bits));
    EXPECT_TRUE(uint64_t(bits) & (1ull << 26)); // SSE2 is part of x86-64
    // The upper half of the value carries ECX of CPUID leaf 1, which puts its bit 0 at 32.
    EXPECT_EQ((uint64_t(bits) >> 32) & 1, platform::cpuid(1).ecx & 1); // SSE3 at bit 32
    EXPECT_GE(platform::instructionSetLevel(), 2);
    EXPECT_LE(platform::instructionSetLevel(), 10);
}

TEST(PlatformCpu, DenormalsOffSetsAndRestoresMxcsr)
{
    const uint32_t before = platform::readMxcsr();
    {
        platform::DenormalsOff scope;
        const uint32_t inside = platform::readMxcsr();
        EXPECT_EQ(inside & (platform::kMxcsrFlushToZero | platform::kMxcsrDenormalsAreZero),
                  platform::kMxcsrFlushToZero | platform::kMxcsrDenormalsAreZero);
        // volatile keeps the compiler from working out the product itself, where the processor's
        // mode would not apply.
        volatile float tiny = 1e-39f; // a denormal reads as zero
        EXPECT_EQ(tiny * 1.0f, 0.0f);
    }
    EXPECT_EQ(platform::readMxcsr(), before);
}
#endif
