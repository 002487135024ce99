#include "Brindlesky_ColorTable.h"

#include "Brindlesky_DelayMath.h"
#include "KT_Vec4.h"

#include <cstring>

float Brindlesky_fastLog2(float v)
{
    return Brindlesky_DelayMath::fastLog2(v);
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
