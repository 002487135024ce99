#include "PlatformCpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
#define KT_X86 1
#endif

namespace platform {

CpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) noexcept
{
    CpuidRegs r{0, 0, 0, 0};
#ifdef KT_X86
    if (leaf <= uint32_t(__get_cpuid_max(leaf & 0x80000000u, nullptr)))
        __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
    (void)subleaf;
#endif
    return r;
}

uint64_t xgetbv(uint32_t index) noexcept
{
#ifdef KT_X86
    if (!(cpuid(1).ecx & (1u << 27))) // OSXSAVE
        return 0;
    uint32_t lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(index));
    return (uint64_t(hi) << 32) | lo;
#else
    (void)index;
    return 0;
#endif
}

namespace {

int detectLevel() noexcept
{
    const CpuidRegs one = cpuid(1);
    if (!(one.edx & (1u << 0)))
        return 0; // no FPU: treat as nothing
    if (!(one.edx & (1u << 25)))
        return 0;
    if (!(one.edx & (1u << 26)))
        return 1;
    if (!(one.ecx & (1u << 0)))
        return 2;
    if (!(one.ecx & (1u << 9)))
        return 3;
    if (!(one.ecx & (1u << 19)))
        return 4;
    if (!(one.ecx & (1u << 20)))
        return 5;
    if (!(one.ecx & (1u << 27)) || !(one.ecx & (1u << 28)))
        return 6;
    const uint64_t xcr0 = xgetbv(0);
    if ((xcr0 & 6) != 6) // the OS saves XMM and YMM state
        return 6;
    const CpuidRegs seven = cpuid(7);
    if (!(seven.ebx & (1u << 5)) || !(one.ecx & (1u << 12))) // AVX2, FMA3
        return 7;
    if (!(seven.ebx & (1u << 16)) || (xcr0 & 0xE0) != 0xE0) // AVX-512F and opmask/ZMM state
        return 8;
    const bool dq = seven.ebx & (1u << 17), bw = seven.ebx & (1u << 30), vl = seven.ebx & (1u << 31);
    return (dq && bw && vl) ? 10 : 9;
}

} // namespace

int instructionSetLevel() noexcept
{
    static const int level = detectLevel();
    return level;
}

uint32_t readMxcsr() noexcept
{
#ifdef KT_X86
    return _mm_getcsr();
#else
    return 0;
#endif
}

void writeMxcsr(uint32_t value) noexcept
{
#ifdef KT_X86
    _mm_setcsr(value);
#else
    (void)value;
#endif
}

} // namespace platform
