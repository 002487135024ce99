// KT_Context: per-pixel blend modes and bitmap-to-bitmap compositing.

#include "KT_Context.h"

#include "KT_DrawMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using KT_Draw::truncClamp;

namespace {

// Adds two coverages and takes off their product, so 128 with 128 gives 256 - 64 = 192. The shift
// divides by 256 rather than 255, so 255 with 255 gives 510 - 254 = 256, which would wrap to 0 in
// a byte without the limit.
inline int darkenAlpha(int sA, int dA)
{
    return std::min(255, sA + dA - ((sA * dA + 127) >> 8));
}

} // namespace

// Blends one premultiplied source pixel into dst in place; channel 3 is alpha. Modes 0 to 3, 11
// and 12 finish in the first switch, mode 10 returns early, and modes 4 to 9 work out each colour
// and then share one alpha formula. Any other mode leaves dst as it is.
void pixelBlend(uint8_t dst[4], const uint8_t src[4], int mode)
{
    const int sA = src[3];
    const int dA = dst[3];
    switch (mode) {
    case 0:
    case 1:
        // Source over destination. The scaled destination is at most 255 - sA, so the sum fits a
        // byte as long as no source colour exceeds its alpha.
        for (int i = 0; i < 4; ++i)
            dst[i] = static_cast<uint8_t>(((dst[i] * (255 - sA) + 127) >> 8) + src[i]);
        return;
    case 2:
        for (int i = 0; i < 4; ++i)
            dst[i] = static_cast<uint8_t>(((src[i] + 255 - sA) * dst[i] + 127) >> 8);
        return;
    case 3:
        for (int i = 0; i < 3; ++i) {
            const int s = src[i], d = dst[i];
            // The terms reduce to s * dA + d * (255 - s), so sA cancels out of the colour. With s
            // = d = 128 and dA = 255 the result is 191.
            dst[i] = static_cast<uint8_t>((dA * sA + d * (255 - sA) + (s - sA) * (dA - d) + 127) >> 8);
        }
        dst[3] = static_cast<uint8_t>((dA * sA + (255 - sA) * dA + 127) >> 8);
        return;
    case 11:
        // A fully transparent source clears the destination here, so this mode has to be handled
        // before the sA == 0 exit below.
        for (int i = 0; i < 4; ++i)
            dst[i] = static_cast<uint8_t>((dst[i] * sA + 127) >> 8);
        return;
    case 12:
        for (int i = 0; i < 4; ++i)
            dst[i] = static_cast<uint8_t>((dst[i] * (255 - sA) + 127) >> 8);
        return;
    default:
        break;
    }
    // Past this point sA is at least 1, which the division by sA in mode 7 depends on.
    if (mode < 4 || mode > 10 || sA == 0)
        return;
    if (mode == 10) {
        // The destination's grey level, weighted 1:2:1, scales the source colour. Destination
        // alpha is left alone because this mode returns before the shared alpha step.
        const int L = (dst[0] + 2 * dst[1] + dst[2]) >> 2;
        for (int i = 0; i < 3; ++i)
            dst[i] = static_cast<uint8_t>((dst[i] * (255 - sA) + src[i] * L) >> 8);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const int s = src[i], d = dst[i];
        int r = d;
        switch (mode) {
        case 4:
            // The destination picks the formula: below half of its alpha the colours multiply,
            // from half upwards they screen.
            if (2 * d < dA)
                r = ((2 * d + 255 - dA) * s + d * (255 - sA)) >> 8;
            else
                r = (d * (255 - sA) + sA * dA + 127 + s * (255 - dA) + 2 * (s - sA) * (dA - d)) >> 8;
            break;
        case 5:
            // Each colour is multiplied by the other pixel's alpha so that both are compared on
            // one scale. The last two terms add the share that only one of the pixels covers.
            r = (std::min(s * dA, d * sA) + s * (255 - dA) + d * (255 - sA) + 127) >> 8;
            break;
        case 6:
            r = (std::max(s * dA, d * sA) + s * (255 - dA) + d * (255 - sA) + 127) >> 8;
            break;
        case 7:
            // With both alphas 255, s = 128 and d = 64, q is 128, the divisor 127 and r 128, so a
            // half-bright source doubles the destination. Once the two colours together reach full
            // brightness, the other branch gives the saturated value without dividing.
            if (d * sA + s * dA < sA * dA) {
                const int q = (256 * s) / sA;
                const int divisor = std::max(1, 255 - q); // at least 1 for every premultiplied pixel
                r = (d * sA) / divisor + ((s * (255 - dA) + d * (255 - sA) + 127) >> 8);
            } else {
                r = (sA * dA + 127 + s * (255 - dA) + d * (255 - sA)) >> 8;
            }
            break;
        case 8: {
            const int t = s * dA + d * sA - sA * dA;
            // A source channel of 0 above a brighter-than-alpha destination burns to the plain mix.
            if (t > 0 && s > 0)
                r = (s * (255 - dA) + d * (255 - sA) + (t * sA) / s + 127) >> 8;
            else
                r = (s * (255 - dA) + d * (255 - sA)) >> 8;
            break;
        }
        case 9:
            // For opaque pixels this is the absolute difference: 200 and 50 give 250 - 100 = 150.
            r = s + d - ((2 * std::min(s * dA, d * sA) + 127) >> 8);
            break;
        default:
            break;
        }
        dst[i] = static_cast<uint8_t>(r);
    }
    dst[3] = static_cast<uint8_t>(darkenAlpha(sA, dA));
}

void KT_Context::drawContext(KT_Context* target, const KT_Rect* rect, int blendMode)
{
    if (!target || !rect)
        return;
    // Mode 0 means the target's own mode. If that is 0 as well, pixelBlend() treats it like mode
    // 1.
    if (blendMode == 0)
        blendMode = target->getBlendMode();
    if (mBitmap && target->getBitmap())
        compositeBitmap(target, rect, blendMode);
}

// Stretches the whole of this bitmap over rect and blends the visible part into the target. It
// clips first, then takes one of three routes: a direct loop for unscaled mode 1, nearest pixel
// for other unscaled draws, and four-pixel interpolation for everything else.
void KT_Context::compositeBitmap(KT_Context* target, const KT_Rect* rect, int mode)
{
    if (!target || !rect)
        return;
    if (mode == 0)
        mode = target->getBlendMode();
    uint32_t* targetBitmap = target->getBitmap();
    if (!mBitmap || !targetBitmap)
        return;
    const vec2 origin = target->getOrigin();
    // The rectangle is only shifted by the target's origin, while the clip is also multiplied by
    // the target's scale before the two are intersected.
    const KT_Rect R { rect->x + origin.x, rect->y + origin.y, rect->w, rect->h };
    const KT_Rect clip = *target->getClipRect();
    const double ts = target->getScale();
    const double vl = std::floor(std::max<double>(R.x, clip.x * ts));
    const double vt = std::floor(std::max<double>(R.y, clip.y * ts));
    const double vr = std::ceil(std::min<double>(static_cast<double>(R.x) + R.w, (static_cast<double>(clip.x) + clip.w) * ts));
    const double vb = std::ceil(std::min<double>(static_cast<double>(R.y) + R.h, (static_cast<double>(clip.y) + clip.h) * ts));
    // The negated comparisons also end the draw when an edge of the rectangle is NaN.
    if (!(vr - vl > 0.0) || !(vb - vt > 0.0))
        return;

    const int tw = target->getWidth();
    const int th = target->getHeight();
    const int trow = target->getRowLength();
    const int sw = mWidth;
    const int sh = mHeight;
    constexpr int kFar = 1 << 24; // positions beyond any bitmap
    const int rx = truncClamp(R.x, -kFar, kFar);
    const int ry = truncClamp(R.y, -kFar, kFar);
    const int vx = truncClamp(vl, -kFar, kFar);
    const int vy = truncClamp(vt, -kFar, kFar);
    // Columns and rows count from the rectangle's corner: a rectangle at 10 clipped at 14 starts
    // at c0 = 4. The ends c1 and r1 are exclusive.
    const int c0 = vx - rx;
    const int r0 = vy - ry;
    const int c1 = c0 + truncClamp(vr - vl, 0, kFar);
    const int r1 = r0 + truncClamp(vb - vt, 0, kFar);
    const float sx = static_cast<float>(sw) / rect->w;
    const float sy = static_cast<float>(sh) / rect->h;

    // Positions outside the source read as transparent black, so interpolated edges fade out
    // instead of repeating the border pixel.
    auto sourceAt = [this, sw, sh](int x, int y, uint8_t out[4]) {
        if (x < 0 || y < 0 || x >= sw || y >= sh) {
            std::memset(out, 0, 4);
            return;
        }
        std::memcpy(out, mBitmap + static_cast<size_t>(y) * static_cast<size_t>(mRowLength) + static_cast<size_t>(x), 4);
    };
    // Returns null outside the target; the two sampling loops skip those pixels, as the clip may
    // reach beyond the bitmap.
    auto targetAt = [targetBitmap, tw, th, trow](int x, int y) -> uint8_t* {
        if (x < 0 || y < 0 || x >= tw || y >= th)
            return nullptr;
        return reinterpret_cast<uint8_t*>(targetBitmap + static_cast<size_t>(y) * static_cast<size_t>(trow) + static_cast<size_t>(x));
    };

    const bool sameSize = std::fabs(rect->w - static_cast<float>(sw)) <= 0.2f && std::fabs(rect->h - static_cast<float>(sh)) <= 0.2f;
    // The ratio test matters for small bitmaps: a width of 4 drawn at 4.1 is within 0.2 pixels,
    // but sx is about 0.976, so it is sampled instead.
    if (sameSize && std::fabs(sx - 1.0f) < 0.01f && std::fabs(sy - 1.0f) < 0.01f && mode == 1) {
        int colEnd = std::min(c1, sw);
        if (rx + colEnd > tw)
            colEnd -= rx + colEnd - tw;
        int rowEnd = std::min(r1, sh);
        if (ry + rowEnd > th)
            rowEnd -= ry + rowEnd - th;
        // Never read or write outside either bitmap, whatever the clip says.
        const int colStart = std::max({ c0, 0, -rx });
        const int rowStart = std::max({ r0, 0, -ry });
        for (int r = rowStart; r < rowEnd; ++r) {
            const uint8_t* s = reinterpret_cast<const uint8_t*>(mBitmap + static_cast<size_t>(r) * static_cast<size_t>(mRowLength));
            uint8_t* d = reinterpret_cast<uint8_t*>(targetBitmap + static_cast<size_t>(ry + r) * static_cast<size_t>(trow));
            for (int c = colStart; c < colEnd; ++c) {
                const uint8_t* sp = s + static_cast<size_t>(c) * 4;
                uint8_t* dp = d + static_cast<size_t>(rx + c) * 4;
                // Same arithmetic as mode 1 in pixelBlend(), so both have to change together. The
                // loop bounds already keep to both bitmaps, so no pixel is tested here.
                const int rest = 255 - sp[3];
                dp[0] = static_cast<uint8_t>(((dp[0] * rest + 127) >> 8) + sp[0]);
                dp[1] = static_cast<uint8_t>(((dp[1] * rest + 127) >> 8) + sp[1]);
                dp[2] = static_cast<uint8_t>(((dp[2] * rest + 127) >> 8) + sp[2]);
                dp[3] = static_cast<uint8_t>(((dp[3] * rest + 127) >> 8) + sp[3]);
            }
        }
        return;
    }

    uint8_t sample[4];
    if (sameSize) {
        for (int k = 0; r0 + k < r1; ++k) {
            // The added 0.5 turns truncation into rounding to the nearest source row.
            const int syI = truncClamp(static_cast<float>(r0) * sy + 0.5f + static_cast<float>(k) * sy, -1, kFar);
            for (int j = 0; c0 + j < c1; ++j) {
                uint8_t* d = targetAt(vx + j, vy + k);
                if (!d)
                    continue;
                sourceAt(truncClamp(static_cast<float>(c0) * sx + 0.5f + static_cast<float>(j) * sx, -1, kFar), syI, sample);
                pixelBlend(d, sample, mode);
            }
        }
        return;
    }

    uint8_t p00[4], p10[4], p01[4], p11[4];
    for (int k = 0; r0 + k < r1; ++k) {
        // No half-pixel shift is added, so the rectangle's first pixel falls exactly on source
        // pixel 0. The fraction left after y0 becomes a weight from 0 to 255.
        const float y = static_cast<float>(r0) * sy + static_cast<float>(k) * sy;
        const int y0 = truncClamp(y, -1, kFar);
        const int fy = truncClamp((y - static_cast<float>(y0)) * 255.0f, 0, 255);
        for (int j = 0; c0 + j < c1; ++j) {
            uint8_t* d = targetAt(vx + j, vy + k);
            if (!d)
                continue;
            const float x = static_cast<float>(c0) * sx + static_cast<float>(j) * sx;
            const int x0 = truncClamp(x, -1, kFar);
            const int fx = truncClamp((x - static_cast<float>(x0)) * 255.0f, 0, 255);
            sourceAt(x0, y0, p00);
            sourceAt(x0 + 1, y0, p10);
            sourceAt(x0, y0 + 1, p01);
            sourceAt(x0 + 1, y0 + 1, p11);
            // The four weights add up to at most 254, so the rounded sum below stays within a
            // byte.
            const int w00 = ((255 - fx) * (255 - fy)) >> 8;
            const int w10 = (fx * (255 - fy)) >> 8;
            const int w01 = ((255 - fx) * fy) >> 8;
            const int w11 = (fx * fy) >> 8;
            for (int ch = 0; ch < 4; ++ch)
                sample[ch] = static_cast<uint8_t>(((w00 * p00[ch] + 127) >> 8) + ((w10 * p10[ch] + 127) >> 8)
                    + ((w01 * p01[ch] + 127) >> 8) + ((w11 * p11[ch] + 127) >> 8));
            pixelBlend(d, sample, mode);
        }
    }
}
