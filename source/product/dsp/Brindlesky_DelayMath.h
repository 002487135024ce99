#pragma once
// The delay's fast arithmetic: a polynomial 2^x and log2 on the float bit
// fields, dB and gain conversions built on them, the one-pole coefficients and
// the trapezoidal state-variable filter every filter of the delay uses. Each
// operation has a scalar and a four-lane form that give the same bits lane by
// lane, so vector loops and their scalar remainders agree exactly.

#include "KT_Vec4.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

typedef int32_t Brindlesky_Vec4i __attribute__((vector_size(16)));

namespace Brindlesky_DelayMath {

template <class To, class From>
inline To bitCast(From v)
{
    static_assert(sizeof(To) == sizeof(From));
    To t;
    std::memcpy(&t, &v, sizeof t);
    return t;
}
inline uint32_t bitsOf(float v) { return bitCast<uint32_t>(v); }
inline float floatOf(uint32_t b) { return bitCast<float>(b); }
inline Brindlesky_Vec4i bitsOf(KT_Vec4 v) { return bitCast<Brindlesky_Vec4i>(v); }
inline KT_Vec4 floatOf(Brindlesky_Vec4i b) { return bitCast<KT_Vec4>(b); }

/** Lane-wise minimum and maximum; a NaN in a yields b. [any] */
inline KT_Vec4 vmin(KT_Vec4 a, KT_Vec4 b)
{
    return a < b ? a : b;
}
inline KT_Vec4 vmax(KT_Vec4 a, KT_Vec4 b)
{
    return a > b ? a : b;
}
inline KT_Vec4 vabs(KT_Vec4 a)
{
    return floatOf(bitsOf(a) & 0x7FFFFFFF);
}
/** Lane-wise square root, correctly rounded as std::sqrt. [any] */
inline KT_Vec4 vsqrt(KT_Vec4 a)
{
#if defined(__SSE__)
    return bitCast<KT_Vec4>(_mm_sqrt_ps(bitCast<__m128>(a)));
#else
    return KT_Vec4 { std::sqrt(a[0]), std::sqrt(a[1]), std::sqrt(a[2]), std::sqrt(a[3]) };
#endif
}
/** x held to [lo, hi] by one maximum and one minimum instruction, never a branch; a NaN x gives lo. [any] */
inline float clampFast(float x, float lo, float hi)
{
    x = x > lo ? x : lo;
    return x < hi ? x : hi;
}
inline double clampFast(double x, double lo, double hi)
{
    x = x > lo ? x : lo;
    return x < hi ? x : hi;
}
inline KT_Vec4 vclamp(KT_Vec4 x, float lo, float hi)
{
    return vmin(vmax(x, KT_vec4(lo)), KT_vec4(hi));
}

// The exponent argument is kept where the result is a normal float; inside it nothing changes.
constexpr float kPow2Min = -126.0f;
constexpr float kPow2Max = 127.0f;
constexpr float kRoundBias = 12582912.0f; // 1.5 * 2^23: adding it leaves the rounded integer in the low bits
constexpr uint32_t kRoundBiasBits = 0x4B400000u;

/** Fast 2^x: the polynomial ((0.07944023609 f + 0.2244943381) f + 0.6960656643) f + 1 of the fraction, the
    integer part added to the exponent field; x is held to [-126, 127] (a NaN counts as -126). [any] */
inline float fastPow2(float x)
{
    x = x > kPow2Min ? x : kPow2Min;
    x = x < kPow2Max ? x : kPow2Max;
    const float t = (x - 0.5f) + kRoundBias;
    const int32_t r = static_cast<int32_t>(bitsOf(t) - kRoundBiasBits);
    const float f = x - static_cast<float>(r);
    const float p = ((0.07944023609f * f + 0.2244943381f) * f + 0.6960656643f) * f + 1.0f;
    return floatOf(bitsOf(p) + (static_cast<uint32_t>(r) << 23));
}

inline KT_Vec4 fastPow2(KT_Vec4 x)
{
    x = x > KT_vec4(kPow2Min) ? x : KT_vec4(kPow2Min);
    x = x < KT_vec4(kPow2Max) ? x : KT_vec4(kPow2Max);
    const KT_Vec4 t = (x - 0.5f) + kRoundBias;
    const Brindlesky_Vec4i r = bitsOf(t) - static_cast<int32_t>(kRoundBiasBits);
    const KT_Vec4 f = x - __builtin_convertvector(r, KT_Vec4);
    const KT_Vec4 p = ((0.07944023609f * f + 0.2244943381f) * f + 0.6960656643f) * f + 1.0f;
    return floatOf(bitsOf(p) + (r << 23));
}

/** Fast log2 for x > 0: (exponent - 128) + ((-1/3 m + 2) m - 2/3) with the mantissa m in [1, 2); 0 for x <= 0
    or NaN. [any] */
inline float fastLog2(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    const uint32_t b = bitsOf(x);
    const float m = floatOf((b & 0x7FFFFFu) | 0x3F800000u);
    return static_cast<float>(static_cast<int32_t>((b >> 23) & 0xFFu) - 128) + ((-0.33333334f * m + 2.0f) * m - 0.6666667f);
}

inline KT_Vec4 fastLog2(KT_Vec4 x)
{
    const Brindlesky_Vec4i b = bitsOf(x);
    const KT_Vec4 m = floatOf((b & 0x7FFFFF) | 0x3F800000);
    const KT_Vec4 e = __builtin_convertvector(((b >> 23) & 0xFF) - 128, KT_Vec4);
    const KT_Vec4 v = e + ((-0.33333334f * m + 2.0f) * m - 0.6666667f);
    return x > 0.0f ? v : KT_vec4(0.0f);
}

constexpr float kDBToLog2 = 0.16562499f;
constexpr float kLog2ToDB = 6.0377364f;

/** Gain of x dB by the fast 2^x; 0 below -120 dB (and for NaN). [any] */
inline float dBToGain(float dB)
{
    return dB >= -120.0f ? fastPow2(dB * kDBToLog2) : 0.0f;
}

inline KT_Vec4 dBToGain(KT_Vec4 dB)
{
    const KT_Vec4 g = fastPow2(dB * kDBToLog2);
    return dB >= -120.0f ? g : KT_vec4(0.0f);
}

/** dB of a gain by the fast log2; a gain below 1e-8 (or NaN) reads -160 dB. [any] */
inline float gainToDB(float gain)
{
    return gain >= 1e-8f ? fastLog2(gain) * kLog2ToDB : -160.0f;
}

inline KT_Vec4 gainToDB(KT_Vec4 gain)
{
    const KT_Vec4 dB = fastLog2(gain) * kLog2ToDB;
    return gain >= 1e-8f ? dB : KT_vec4(-160.0f);
}

/** One-pole coefficient that settles to 1 % in samples samples. [any] */
inline float settleCoefficient(float samples)
{
    return 1.0f - std::exp(-4.6051702f / samples);
}

/** One-pole coefficient of a cutoff of hz at rate. [any] */
inline float cutoffCoefficient(float hz, float rate)
{
    return 1.0f - std::exp(-6.2831855f * hz / rate);
}

/** Integrators of a four-lane trapezoidal state-variable filter. */
struct SVFState {
    KT_Vec4 s1;
    KT_Vec4 s2;
};

/** Outputs of one filter step. */
struct SVFOut {
    KT_Vec4 band;
    KT_Vec4 low;
};

/** Coefficients of a four-lane trapezoidal state-variable filter (k = 1 / Q per lane). */
struct SVFCoefficients {
    KT_Vec4 a1;
    KT_Vec4 a2;
    KT_Vec4 a3;
    KT_Vec4 k;

    /** From the prewarped g = tan(pi fc / rate) and the damping k of every lane. [any] */
    void set(KT_Vec4 g, KT_Vec4 damping)
    {
        k = damping;
        a1 = 1.0f / (1.0f + g * (g + damping));
        a2 = g * a1;
        a3 = g * a2;
    }

    /** One sample: updates the integrators and answers band and low. [audio] */
    SVFOut tick(KT_Vec4 x, SVFState& s) const
    {
        const KT_Vec4 d = x - s.s2;
        const KT_Vec4 band = a1 * s.s1 + a2 * d;
        const KT_Vec4 low = s.s2 + a2 * s.s1 + a3 * d;
        s.s1 = 2.0f * band - s.s1;
        s.s2 = 2.0f * low - s.s2;
        return { band, low };
    }

    /** The high-pass output of a step's input and outputs. [any] */
    KT_Vec4 high(KT_Vec4 x, const SVFOut& o) const { return x - k * o.band - o.low; }
};

/** tan(pi fc / rate): the prewarped gain of a cutoff. [any] */
inline float prewarp(float fc, float rate)
{
    return std::tan(3.14159265f * fc / rate);
}

typedef double Brindlesky_Vec4d __attribute__((vector_size(32)));

/** tan(x) of four floats with |x| < 1.5, in double precision and rounded once, so each lane is the float nearest
    to the tangent (as std::tan gives it, at most one unit in the last place apart). Up to pi / 4 sin / cos of
    their series, beyond it cos / sin of the distance to pi / 2. [any] */
inline KT_Vec4 tanBelowHalfPi(KT_Vec4 x)
{
    const Brindlesky_Vec4d v = __builtin_convertvector(x, Brindlesky_Vec4d);
    const Brindlesky_Vec4d a = v < 0.0 ? -v : v;
    const auto far = a > 0.78539816339744831;
    const Brindlesky_Vec4d r = far ? 1.5707963267948966 - a : a;
    const Brindlesky_Vec4d r2 = r * r;
    // Series to the 13th and 14th power: the next terms are below 3e-14 of the result for r <= pi / 4.
    const Brindlesky_Vec4d sine = r
        * (1.0
           + r2
               * (-1.0 / 6.0
                  + r2
                      * (1.0 / 120.0
                         + r2
                             * (-1.0 / 5040.0
                                + r2 * (1.0 / 362880.0 + r2 * (-1.0 / 39916800.0 + r2 * (1.0 / 6227020800.0)))))));
    const Brindlesky_Vec4d cosine = 1.0
        + r2
            * (-0.5
               + r2
                   * (1.0 / 24.0
                      + r2
                          * (-1.0 / 720.0
                             + r2 * (1.0 / 40320.0 + r2 * (-1.0 / 3628800.0 + r2 * (1.0 / 479001600.0 + r2 * (-1.0 / 87178291200.0)))))));
    const Brindlesky_Vec4d t = far ? cosine / sine : sine / cosine;
    return __builtin_convertvector(v < 0.0 ? -t : t, KT_Vec4);
}

/** The prewarped gains of four cutoffs, lane by lane tan(pi fc / rate) as the scalar form (to one unit in the
    last place); arguments from pi / 2 on (which no cutoff below half the rate gives) or not a number take
    std::tan. [any] */
inline KT_Vec4 prewarp(KT_Vec4 fc, float rate)
{
    const KT_Vec4 x = 3.14159265f * fc / rate;
    const KT_Vec4 a = vabs(x);
    if (!(a[0] < 1.5f && a[1] < 1.5f && a[2] < 1.5f && a[3] < 1.5f))
        return KT_Vec4 { std::tan(x[0]), std::tan(x[1]), std::tan(x[2]), std::tan(x[3]) };
    return tanBelowHalfPi(x);
}

} // namespace Brindlesky_DelayMath
