// The shadow filter's masks: the light mask that climbs from the edges facing the light, its blur, and the
// highlight, shade and drop-shadow passes that read it.

#include "KT_FilterPixels.h"

#include "KT_DrawMath.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace KT_FilterPixels {

namespace {

/** One walk of a running value along count bytes stride apart: it follows each byte by k (by softness x k
    while above it) and restarts at a 0 byte. */
void walkLight(uint8_t* start, int count, std::ptrdiff_t stride, float k, float softness)
{
    float s = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t& byte = start[i * stride];
        const float v = byte;
        if (byte == 0) {
            s = 0;
            continue;
        }
        s += (v - s) * (s <= v ? k : softness * k);
        byte = KT_Draw::storeByte(s);
    }
}

/** One walk of a running value that follows each byte by k; each byte becomes the value times gain. */
void walkBlur(uint8_t* start, int count, std::ptrdiff_t stride, float k, float gain)
{
    float s = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t& byte = start[i * stride];
        s += (float(byte) - s) * k;
        byte = KT_Draw::storeByte(s * gain);
    }
}

/** The strength of a pixel's light from its mask byte and alpha: 0 ... 255. */
inline int lightLevel(int mask, int alpha, int wholeStrength)
{
    const int64_t h = int64_t(((255 - mask) * alpha) >> 8) * wholeStrength;
    return h > 65535 ? 255 : int(h >> 8);
}

inline uint8_t byteOf(int v) { return uint8_t(std::clamp(v, 0, 255)); }

/** Calls pass (pixel, light level) for every pixel whose mask byte is not 255. */
template <class Pass>
void forLitPixels(const Bitmap& bitmap, const uint8_t* mask, int wholeStrength, Pass pass)
{
    if (bitmap.empty() || !mask)
        return;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            const int m = mask[size_t(y) * size_t(bitmap.width) + size_t(x)];
            if (m == 255)
                continue;
            uint8_t* px = bitmap.at(x, y);
            pass(px, lightLevel(m, px[3], wholeStrength));
        }
}

} // namespace

void copyAlpha(const Bitmap& bitmap, uint8_t* mask, int dx, int dy)
{
    if (bitmap.empty() || !mask)
        return;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            const int sx = x + dx, sy = y + dy;
            const bool inside = sx >= 0 && sx < bitmap.width && sy >= 0 && sy < bitmap.height;
            mask[size_t(y) * size_t(bitmap.width) + size_t(x)] = inside ? bitmap.at(sx, sy)[3] : 0;
        }
}

void walkLightMask(uint8_t* mask, int width, int height, float hx, float vy, float depth, float softness)
{
    if (!mask || width <= 0 || height <= 0)
        return;
    if (hx != 0) {
        const float k = hx > 0 ? 1 - depth * std::min(hx, 1.0f) : 1 + std::max(hx, -1.0f) * depth;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = mask + size_t(y) * size_t(width);
            if (hx > 0)
                walkLight(row, width, 1, k, softness);
            else
                walkLight(row + width - 1, width, -1, k, softness);
        }
    }
    if (vy != 0) {
        const float k = vy > 0 ? 1 - depth * std::min(vy, 1.0f) : 1 + std::max(vy, -1.0f) * depth;
        for (int x = 0; x < width; ++x) {
            if (vy > 0)
                walkLight(mask + x, height, width, k, softness);
            else
                walkLight(mask + size_t(height - 1) * size_t(width) + size_t(x), height, -std::ptrdiff_t(width), k,
                    softness);
        }
    }
}

void blurMask(uint8_t* mask, int width, int height, float k, float gain)
{
    if (!mask || width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = mask + size_t(y) * size_t(width);
        walkBlur(row, width, 1, k, gain);
        walkBlur(row + width - 1, width, -1, k, gain);
    }
    for (int x = 0; x < width; ++x) {
        walkBlur(mask + x, height, width, k, gain);
        walkBlur(mask + size_t(height - 1) * size_t(width) + size_t(x), height, -std::ptrdiff_t(width), k, gain);
    }
}

void highlightFromMask(const Bitmap& bitmap, const uint8_t* mask, int wholeStrength, const KT_Colour& colour)
{
    if (bitmap.empty() || !mask)
        return;
    // The colour scaled by each of the 256 strengths, looked up per pixel.
    std::array<std::array<int, 4>, 256> scaled;
    for (int l = 0; l < 256; ++l) {
        const KT_Colour::Bytes x = colour.getRGBA8At(float(l) / 255.0f);
        for (int c = 0; c < 4; ++c)
            scaled[size_t(l)][size_t(c)] = (x[size_t(c)] * l + 127) >> 8;
    }
    forLitPixels(bitmap, mask, wholeStrength, [&scaled](uint8_t* px, int level) {
        const int a = px[3];
        const auto& colourBytes = scaled[size_t(level)];
        const int v = colourBytes[3];
        for (int c = 0; c < 3; ++c)
            px[c] = byteOf(((255 - v) * px[c] + v * a + (colourBytes[size_t(c)] - v) * (a - px[c]) + 127) >> 8);
        px[3] = byteOf((255 * a + 127) >> 8);
    });
}

void shadeFromMask(const Bitmap& bitmap, const uint8_t* mask, int wholeStrength)
{
    forLitPixels(bitmap, mask, wholeStrength, [](uint8_t* px, int level) {
        const int t = 255 - level;
        for (int c = 0; c < 3; ++c)
            px[c] = uint8_t((px[c] * t + 127) >> 8);
        px[3] = uint8_t((px[3] * 255 + 127) >> 8);
    });
}

void shadowUnder(const Bitmap& bitmap, const uint8_t* mask)
{
    if (bitmap.empty() || !mask)
        return;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            uint8_t* px = bitmap.at(x, y);
            const int m = mask[size_t(y) * size_t(bitmap.width) + size_t(x)];
            px[3] = uint8_t(px[3] + (((255 - px[3]) * m + 127) >> 8));
        }
}

} // namespace KT_FilterPixels
