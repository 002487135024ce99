#pragma once
// Real-valued FFT into the framework's packed spectrum, and back.
//
// Packed spectrum of N = 2^order floats (X_k the plain DFT of the N samples):
//   [0]              2 * X_0 / N            (the mean, doubled)
//   [1 .. N/2-1]     2 * Re(X_k) / N
//   [N/2]           -2 * X_{N/2} / N        (the Nyquist value)
//   [N/2+1 .. N-1]  -2 * Im(X_k) / N        for k = 1 .. N/2-1
// so a component A * sin(2*pi*k*n/N + phi) gives [k] = A sin(phi) and
// [N/2 + k] = A cos(phi), and IFFT(FFT(x)) restores x.
#include <cstdint>

class KT_FFT {
public:
    static constexpr int kMinOrder = 3;
    static constexpr int kMaxOrder = 14;
    /** Floats in each of the two work buffers. */
    static constexpr int kWorkBufferSize = 2048;

    /** Clears the flags, allocates the work buffers and scratch, and makes the process-wide plans on first use.
     * [main, worker] Out of memory throws (std::bad_alloc, or the tracked allocator's failed assertion). */
    KT_FFT();
    /** Frees the work buffers and scratch. [main, worker] */
    ~KT_FFT();
    KT_FFT(const KT_FFT&) = delete;
    KT_FFT& operator=(const KT_FFT&) = delete;

    /** Hands out the two work buffers of kWorkBufferSize floats (16-byte aligned) and the upper half of the second.
     * [any] Never fails. */
    void getWorkBuffers(float*& first, float*& second, float*& secondUpper) const;

    /** Forward transform of 2^order samples (16-byte aligned) into the packed spectrum; input and output may be the
     * same array. [any, one thread per object at a time] A misaligned input fails the framework assertion; an order
     * outside 3..14 writes nothing. */
    void FFT(int32_t order, const float* input, float* output);

    /** Inverse transform of a packed spectrum into 2^order samples; spectrum and output may be the same array.
     * [any, one thread per object at a time] An order outside 3..14 writes nothing. */
    void IFFT(int32_t order, const float* spectrum, float* output);

    /** Three flags for the classes built on this one; the transforms never read them. */
    uint8_t mFlags[3];

private:
    float* mWorkBuffer1;
    float* mWorkBuffer2;
    // Aligned scratch for the largest order, so the transforms allocate nothing.
    float* mScratchReal;
    float* mScratchComplex;
};
