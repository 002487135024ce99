#include "Brindlesky_ColorTable.h"

#include "KT_Vec4.h"

#include <cstdint>
#include <cstring>

float Brindlesky_fastLog2(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int exponent = static_cast<int>((bits >> 23) & 0xff);
    const uint32_t mantissaBits = (bits & 0x7fffff) | 0x3f800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    return static_cast<float>(exponent - 128) + ((-0.33333334f * m + 2.0f) * m - 0.6666667f);
}

void Brindlesky_Color::blend(Brindlesky_Color* out, const Brindlesky_Color& lower, const Brindlesky_Color& upper,
                             float x)
{
    float a[kFields];
    float b[kFields];
    std::memcpy(a, &lower, sizeof a);
    std::memcpy(b, &upper, sizeof b);
    const float w = 1.0f - x;
    const KT_Vec4 wv = KT_vec4(w);
    float r[kFields];
    int f = 0;
    for (; f + 4 <= kFields; f += 4) {
        const KT_Vec4 lo = KT_loadUnaligned(a + f);
        KT_storeUnaligned(r + f, lo + (KT_loadUnaligned(b + f) - lo) * wv);
    }
    for (; f < kFields; ++f)
        r[f] = a[f] + (b[f] - a[f]) * w;
    std::memcpy(out, r, sizeof r);
}
