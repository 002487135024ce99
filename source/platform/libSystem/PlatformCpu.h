#pragma once
// The processor's CPUID/XGETBV instructions and the MXCSR control word.
// On processors other than x86-64 the queries answer "nothing supported".
#include <cstdint>

namespace platform {

struct CpuidRegs {
    uint32_t eax, ebx, ecx, edx;
};

/** Runs CPUID for a leaf and sub-leaf. [any] All zero where the instruction does not exist. */
CpuidRegs cpuid(uint32_t leaf, uint32_t subleaf = 0) noexcept;

/** Reads an extended control register with XGETBV; 0 when the OS has not enabled XSAVE. [any] */
uint64_t xgetbv(uint32_t index) noexcept;

/** Instruction-set level: 0 none, 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1, 6 SSE4.2, 7 AVX, 8 AVX2, 9 AVX-512F, 10 AVX-512 F+BW+DQ+VL; computed once per process. [any] */
int instructionSetLevel() noexcept;

/** MXCSR bits flush-to-zero (0x8000) and denormals-are-zero (0x0040). */
constexpr uint32_t kMxcsrFlushToZero = 0x8000;
constexpr uint32_t kMxcsrDenormalsAreZero = 0x0040;

/** Reads the calling thread's MXCSR; 0 off x86. [any] */
uint32_t readMxcsr() noexcept;
/** Writes the calling thread's MXCSR; no effect off x86. [any] */
void writeMxcsr(uint32_t value) noexcept;

/** Sets FTZ and DAZ for its scope and restores the previous MXCSR afterwards. [audio] Allocates nothing. */
class DenormalsOff {
public:
    DenormalsOff() noexcept : mSaved(readMxcsr()) { writeMxcsr(mSaved | kMxcsrFlushToZero | kMxcsrDenormalsAreZero); }
    ~DenormalsOff() { writeMxcsr(mSaved); }
    DenormalsOff(const DenormalsOff&) = delete;
    DenormalsOff& operator=(const DenormalsOff&) = delete;

private:
    uint32_t mSaved;
};

} // namespace platform
