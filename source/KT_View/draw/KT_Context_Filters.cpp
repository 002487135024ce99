// KT_Context: bitmap filters on the premultiplied software bitmap.

#include "KT_Context.h"

#include "KT_DrawMath.h"
#include "KT_FastRandom.h"
#include "KT_ScanConverter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstring>

using KT_Draw::hsvToRgb;
using KT_Draw::storeByte;
using KT_Draw::truncClamp;

namespace {

// floor((255 v + floor(v / 2)) / a) for every alpha a and value v <= a, one row per alpha.
struct UnpremultiplyTable {
    // One entry for alpha 0 plus a + 1 entries for each alpha from 1 to 255 makes 32896.
    std::array<uint8_t, 32896> values {};
    // The last row starts at 32640, which still fits 16 bits.
    std::array<int16_t, 256> rowOffset {};

    UnpremultiplyTable()
    {
        int offset = 1; // alpha 0: one entry 0
        for (int a = 1; a < 256; ++a) {
            rowOffset[static_cast<size_t>(a)] = static_cast<int16_t>(offset);
            // Adding v / 2 before the division nudges the result upwards: a = 128, v = 64 gives
            // 16352 / 128 = 127, and v = a gives exactly 255.
            for (int v = 0; v <= a; ++v)
                values[static_cast<size_t>(offset + v)] = static_cast<uint8_t>((255 * v + v / 2) / a);
            offset += a + 1;
        }
    }

    // A colour above its alpha (a pixel that is not premultiplied) reads as its alpha.
    uint8_t operator()(int a, int v) const
    {
        // Without the limit, a value above its alpha would read from the next row or, for alpha
        // 255, past the table.
        return values[static_cast<size_t>(rowOffset[static_cast<size_t>(a)] + std::min(v, a))];
    }
};

const UnpremultiplyTable kUnpremultiply;

} // namespace

// Gives other files access to the table, which is private to this one. Both arguments must lie in
// 0 ... 255. The table is a namespace-level object, so static initialisers elsewhere must not
// count on it being ready.
uint8_t KT_Draw::unpremultiplyByte(int alpha, int value)
{
    return kUnpremultiply(alpha, value);
}

namespace {

// Stores a straight colour value premultiplied by an 8-bit alpha: v limited to 0 ... 1 (NaN gives 0).
inline uint8_t premultiplied(float v, float a8)
{
    if (!(v > 0.0f))
        return 0;
    return storeByte(std::min(v, 1.0f) * a8);
}

// One one-pole pass over count pixels, step pixels apart; k may change linearly by kStep per pixel.
void onePole(uint8_t* p, int count, ptrdiff_t step, float k, float kStep)
{
    // The state starts at 0, so a pass fades in from transparent: with k = 0.5 a row of 200s
    // becomes 100, 150, 175. It is kept as float, so the rounding of stored bytes does not feed
    // back into later pixels.
    float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int i = 0; i < count; ++i, p += step, k += kStep) {
        s0 += k * (static_cast<float>(p[0]) - s0);
        s1 += k * (static_cast<float>(p[1]) - s1);
        s2 += k * (static_cast<float>(p[2]) - s2);
        s3 += k * (static_cast<float>(p[3]) - s3);
        p[0] = storeByte(s0);
        p[1] = storeByte(s1);
        p[2] = storeByte(s2);
        p[3] = storeByte(s3);
    }
}

} // namespace

// Scales all four channels alike, which keeps the bitmap premultiplied. An alpha of 0.5 gives X =
// 127, so 200 becomes 99.
void KT_Context::fadeBitmap(float alpha)
{
    if (!mBitmap)
        return;
    const int X = truncClamp(static_cast<double>(alpha) * 255.0, 0, 255);
    if (X < 1) {
        clearBitmap();
        return;
    }
    // Full alpha must skip the loop, since (255 * 255) >> 8 would lower 255 to 254.
    if (X >= 255)
        return;
    uint8_t* b = reinterpret_cast<uint8_t*>(mBitmap);
    const size_t n = static_cast<size_t>(mRowLength) * static_cast<size_t>(mHeight) * 4;
    const uint16_t x = static_cast<uint16_t>(X);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>((x * b[i]) >> 8);
}

// Multiplies all four channels by the mask's alpha, or its inverse, times amount. Only the area
// common to both bitmaps changes. An amount of 0 clears that area rather than leaving it unmasked.
void KT_Context::maskWithAlpha(KT_Context* mask, bool invert, float amount)
{
    if (!mBitmap || !mask || !mask->getBitmap())
        return;
    const int w = std::min(mWidth, mask->getWidth());
    const int h = std::min(mHeight, mask->getHeight());
    const uint32_t X = static_cast<uint32_t>(truncClamp(static_cast<double>(amount) * 255.0, 0, 255));
    const uint32_t* maskBits = mask->getBitmap();
    const int maskRow = mask->getRowLength();
    for (int y = 0; y < h; ++y) {
        uint8_t* d = reinterpret_cast<uint8_t*>(mBitmap + static_cast<size_t>(y) * static_cast<size_t>(mRowLength));
        const uint8_t* m = reinterpret_cast<const uint8_t*>(maskBits + static_cast<size_t>(y) * static_cast<size_t>(maskRow));
        for (int x = 0; x < w; ++x, d += 4) {
            const uint32_t mA = m[static_cast<size_t>(x) * 4 + 3];
            if (invert) {
                // Two 8-bit factors are combined here, hence the shift by 16 instead of 8. The
                // largest product is below 2^24, well inside 32 bits.
                const uint32_t f = (255 - mA) * X + 255;
                for (int c = 0; c < 4; ++c)
                    d[c] = static_cast<uint8_t>((d[c] * f + 255) >> 16);
            } else if (X == 255) {
                // At full amount one 8-bit factor is enough, and adding 255 makes mask alpha 255
                // exact: (200 * 255 + 255) >> 8 is 200.
                for (int c = 0; c < 4; ++c)
                    d[c] = static_cast<uint8_t>((d[c] * mA + 255) >> 8);
            } else {
                const uint32_t f = mA * X + 255;
                for (int c = 0; c < 4; ++c)
                    d[c] = static_cast<uint8_t>((d[c] * f + 255) >> 16);
            }
        }
    }
}

// Writes the source's alpha into all four bytes of each pixel, so alpha 80 becomes 80, 80, 80, 80,
// a valid premultiplied grey. Pixels outside the common area keep their content.
void KT_Context::copyAlphaAsGrey(KT_Context* source)
{
    if (!mBitmap || !source || !source->getBitmap())
        return;
    const int w = std::min(mWidth, source->getWidth());
    const int h = std::min(mHeight, source->getHeight());
    for (int y = 0; y < h; ++y) {
        uint8_t* d = reinterpret_cast<uint8_t*>(mBitmap + static_cast<size_t>(y) * static_cast<size_t>(mRowLength));
        const uint8_t* s = reinterpret_cast<const uint8_t*>(source->getBitmap() + static_cast<size_t>(y) * static_cast<size_t>(source->getRowLength()));
        for (int x = 0; x < w; ++x)
            std::memset(d + static_cast<size_t>(x) * 4, s[static_cast<size_t>(x) * 4 + 3], 4);
    }
}

// Replaces each colour by the length of its RGB vector, so 30, 40, 0 becomes 50, and leaves alpha
// alone. The pixels are walked as one run of mWidth * mHeight, which presumes rows without
// padding.
void KT_Context::greyFromColourLength()
{
    if (!mBitmap)
        return;
    uint8_t* p = reinterpret_cast<uint8_t*>(mBitmap);
    const size_t n = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    for (size_t i = 0; i < n; ++i, p += 4) {
        if (p[3] == 0)
            continue;
        const float r = p[0], g = p[1], b = p[2];
        p[0] = p[1] = p[2] = storeByte(std::sqrt(r * r + g * g + b * b));
    }
}

// Pixels with alpha 0 stay transparent whatever their red value. When red, green and blue are
// equal, as greyFromColourLength() leaves them, the result is a premultiplied grey.
void KT_Context::alphaFromRed()
{
    if (!mBitmap)
        return;
    uint8_t* p = reinterpret_cast<uint8_t*>(mBitmap);
    const size_t n = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    for (size_t i = 0; i < n; ++i, p += 4)
        if (p[3] != 0)
            p[3] = p[0];
}

// Runs each pass forwards and then backwards, so that the shift of the first is countered by the
// second. An amount of 0 gives k = 1, which reproduces the input.
void KT_Context::smoothBitmap(float amount, float direction)
{
    if (!mBitmap)
        return;
    const float k = 1.0f - amount;
    // Splits direction into thirds: the lowest smooths rows and columns, the middle one columns
    // only, the top one rows only. A direction of 0.5 gives 1.5 and so mode 1. Mode 3 would fail
    // both bit tests below and do nothing, so it is folded into 2.
    int mode = truncClamp(static_cast<double>(direction) * 3.0, 0, 3);
    if (mode == 3)
        mode = 2;
    uint8_t* b = reinterpret_cast<uint8_t*>(mBitmap);
    const ptrdiff_t row = static_cast<ptrdiff_t>(mRowLength) * 4;
    if ((mode & 1) == 0) {
        for (int y = 0; y < mHeight; ++y) {
            onePole(b + y * row, mWidth, 4, k, 0.0f);
            onePole(b + y * row + (mWidth - 1) * 4, mWidth, -4, k, 0.0f);
        }
    }
    if ((mode & 2) == 0) {
        for (int x = 0; x < mWidth; ++x) {
            onePole(b + x * 4, mHeight, row, k, 0.0f);
            onePole(b + (mHeight - 1) * row + x * 4, mHeight, -row, k, 0.0f);
        }
    }
}

// Smears inwards from each edge with a strength that changes linearly from the start value at that
// edge to the end value at the opposite one. The passes run one after another, each on the result
// of the one before.
void KT_Context::smearEdges(float leftStart, float rightStart, float topStart, float bottomStart, float leftEnd,
    float rightEnd, float topEnd, float bottomEnd)
{
    if (!mBitmap)
        return;
    uint8_t* b = reinterpret_cast<uint8_t*>(mBitmap);
    const ptrdiff_t row = static_cast<ptrdiff_t>(mRowLength) * 4;
    const float w = static_cast<float>(mWidth);
    const float h = static_cast<float>(mHeight);
    // The step raises k as the strength falls: from 0.9 to 0 over 100 pixels, k starts at 0.1 and
    // grows by 0.009 per pixel.
    if (leftStart > 0.0f || leftEnd > 0.0f)
        for (int y = 0; y < mHeight; ++y)
            onePole(b + y * row, mWidth, 4, 1.0f - leftStart, (leftStart - leftEnd) / w);
    if (rightStart > 0.0f || rightEnd > 0.0f)
        for (int y = 0; y < mHeight; ++y)
            onePole(b + y * row + (mWidth - 1) * 4, mWidth, -4, 1.0f - rightStart, (rightStart - rightEnd) / w);
    if (topStart > 0.0f || topEnd > 0.0f)
        for (int x = 0; x < mWidth; ++x)
            onePole(b + x * 4, mHeight, row, 1.0f - topStart, (topStart - topEnd) / h);
    if (bottomStart > 0.0f || bottomEnd > 0.0f)
        for (int x = 0; x < mWidth; ++x)
            onePole(b + (mHeight - 1) * row + x * 4, mHeight, -row, 1.0f - bottomStart, (bottomStart - bottomEnd) / h);
}

// Constant-strength counterpart of smearEdges(). Each side is a single pass, so it leaves a
// one-sided trail: left drags colour to the right, top drags it downwards. Sides at 0 or below are
// skipped.
void KT_Context::smearBitmap(float left, float right, float top, float bottom)
{
    if (!mBitmap)
        return;
    uint8_t* b = reinterpret_cast<uint8_t*>(mBitmap);
    const ptrdiff_t row = static_cast<ptrdiff_t>(mRowLength) * 4;
    if (left > 0.0f)
        for (int y = 0; y < mHeight; ++y)
            onePole(b + y * row, mWidth, 4, 1.0f - left, 0.0f);
    if (right > 0.0f)
        for (int y = 0; y < mHeight; ++y)
            onePole(b + y * row + (mWidth - 1) * 4, mWidth, -4, 1.0f - right, 0.0f);
    if (top > 0.0f)
        for (int x = 0; x < mWidth; ++x)
            onePole(b + x * 4, mHeight, row, 1.0f - top, 0.0f);
    if (bottom > 0.0f)
        for (int x = 0; x < mWidth; ++x)
            onePole(b + (mHeight - 1) * row + x * 4, mHeight, -row, 1.0f - bottom, 0.0f);
}

// Works on straight colour, stretching it around 0.5 and then shifting it. With contrast 1 and
// brightness 0, a value of 0.75 becomes 0.25 * 2 + 0.5 = 1.
void KT_Context::adjustBrightnessContrast(float brightness, float contrast)
{
    if (!mBitmap)
        return;
    const float factor = contrast + 1.0f;
    const float offset = brightness + 0.5f;
    uint8_t* p = reinterpret_cast<uint8_t*>(mBitmap);
    const size_t n = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    for (size_t i = 0; i < n; ++i, p += 4) {
        const float a = static_cast<float>(p[3]) / 255.0f;
        const float a8 = static_cast<float>(truncClamp(a * 255.0f, 0, 255));
        for (int c = 0; c < 3; ++c) {
            // With alpha 0 this is NaN or infinite. No special case is needed, because
            // premultiplied() turns NaN into 0 and multiplies anything else by an alpha of 0.
            const float u = (static_cast<float>(p[c]) / 255.0f) / a;
            p[c] = premultiplied((u - 0.5f) * factor + offset, a8);
        }
        p[3] = static_cast<uint8_t>(a8);
    }
}

// The curve is computed once for all 256 levels and then looked up per channel. Each colour is
// divided by its alpha before the lookup and multiplied again afterwards, so translucent pixels
// follow the same curve as opaque ones. With gamma 2, level 64 maps to 128.
void KT_Context::applyGamma(float gamma)
{
    if (!mBitmap)
        return;
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(truncClamp(std::pow(i / 255.0, 1.0 / gamma) * 255.0 + 0.5, 0, 255));
    uint8_t* p = reinterpret_cast<uint8_t*>(mBitmap);
    const size_t n = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    for (size_t i = 0; i < n; ++i, p += 4) {
        const int A = p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((table[kUnpremultiply(A, p[c])] * A + 127) >> 8);
    }
}

// Blurs rows, then columns, with one normalised kernel; splitting the blur this way costs two
// short sums per pixel instead of a square of taps. Pixels outside the bitmap count as
// transparent, so the borders fade.
void KT_Context::gaussianBlur(float radius)
{
    if (!mBitmap)
        return;
    // Radii beyond 31 taps are blurred with the widest kernel; NaN blurs with the narrowest.
    const float sized = std::min(kMaxBlurRadius, std::max(1.0f, std::isnan(radius) ? 1.0f : radius));
    // The lower limit of 1 keeps sigma and r above 0, and r is used as a divisor in the ring
    // below. The kernel has 31 entries, so kMaxBlurRadius must keep r at 15 or less. A radius of 3
    // gives 7 taps and a sigma of 1.
    const int r = static_cast<int>(0.5f + sized);
    const float sigma = sized / 3.0f;
    float kernel[31];
    float sum = 0.0f;
    for (int i = -r; i <= r; ++i) {
        const float v = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma)) / std::sqrt(6.2831855f * sigma * sigma);
        kernel[i + r] = v;
        sum += v;
    }
    // Dividing by the sum makes the weights add up to 1, so flat areas keep their level.
    for (int i = 0; i <= 2 * r; ++i)
        kernel[i] /= sum;

    // Both passes run taps outside and contiguous samples inside, so that the inner loops vectorise.
    // Rows: a float copy padded by r zero pixels on each side, and an accumulator row.
    KT_SoftwareRenderer& renderer = this->renderer();
    const size_t rowFloats = static_cast<size_t>(mWidth) * 4;
    const size_t padded = rowFloats + static_cast<size_t>(2 * r) * 4;
    std::vector<float>& line = renderer.lineBuffer;
    // One buffer holds the padded input row followed by the accumulator. It only grows, and the
    // pointers are taken after the resize because that may move the data.
    if (line.size() < padded + rowFloats)
        line.resize(padded + rowFloats);
    float* in = line.data();
    float* acc = line.data() + padded;
    uint8_t* b = reinterpret_cast<uint8_t*>(mBitmap);
    const size_t rowBytes = static_cast<size_t>(mRowLength) * 4;
    // Clearing the margins once is enough, as each row overwrites only the part between them.
    std::fill(in, in + static_cast<size_t>(r) * 4, 0.0f);
    std::fill(in + static_cast<size_t>(r) * 4 + rowFloats, in + padded, 0.0f);
    for (int y = 0; y < mHeight; ++y) {
        uint8_t* row = b + static_cast<size_t>(y) * rowBytes;
        for (size_t j = 0; j < rowFloats; ++j)
            in[static_cast<size_t>(r) * 4 + j] = row[j];
        std::fill(acc, acc + rowFloats, 0.0f);
        // Tap t reads the input shifted by t pixels, so tap r lines up with the output pixel.
        for (int t = 0; t <= 2 * r; ++t) {
            const float kv = kernel[t];
            const float* src = in + static_cast<size_t>(t) * 4;
            for (size_t j = 0; j < rowFloats; ++j)
                acc[j] += kv * src[j];
        }
        for (size_t j = 0; j < rowFloats; ++j)
            row[j] = storeByte(acc[j]);
    }
    // Columns, row by row in place: the r rows above keep their unblurred copies in a ring.
    std::vector<uint8_t>& ring = renderer.ringBuffer;
    // Later rows can still be read from the bitmap itself, so only the r rows above need saving.
    if (ring.size() < rowFloats * static_cast<size_t>(r))
        ring.resize(rowFloats * static_cast<size_t>(r));
    for (int y = 0; y < mHeight; ++y) {
        std::fill(acc, acc + rowFloats, 0.0f);
        for (int t = -r; t <= r; ++t) {
            const int source = y + t;
            if (source < 0 || source >= mHeight)
                continue; // rows outside count as 0
            // Rows above have already been overwritten with blurred values, so they come from the
            // ring. The current row and those below are still untouched in the bitmap.
            const uint8_t* src = t < 0 ? ring.data() + static_cast<size_t>(source % r) * rowFloats
                                       : b + static_cast<size_t>(source) * rowBytes;
            const float kv = kernel[t + r];
            for (size_t j = 0; j < rowFloats; ++j)
                acc[j] += kv * static_cast<float>(src[j]);
        }
        uint8_t* row = b + static_cast<size_t>(y) * rowBytes;
        // Has to come after the sum and before the write-back. The slot taken belongs to row y -
        // r, which is no longer needed: with r = 3, row 5 replaces row 2 in slot 2.
        std::memcpy(ring.data() + static_cast<size_t>(y % r) * rowFloats, row, rowFloats);
        for (size_t j = 0; j < rowFloats; ++j)
            row[j] = storeByte(acc[j]);
    }
}

// Filters rows and then columns, each in both directions, and leaves alpha unchanged. An amount of
// 0 reproduces the input.
void KT_Context::highPassBitmap(float amount)
{
    if (!mBitmap)
        return;
    const float e = 1.0f - amount;
    auto pass = [e, amount](uint8_t* p, int count, ptrdiff_t step) {
        float y0 = 0, y1 = 0, y2 = 0;
        for (int i = 0; i < count; ++i, p += step) {
            // The previous output is subtracted, so flat areas are damped: with amount 0.5 a run
            // of 200s gives 100, 50, 75 and settles near 67.
            y0 = e * static_cast<float>(p[0]) - amount * y0;
            y1 = e * static_cast<float>(p[1]) - amount * y1;
            y2 = e * static_cast<float>(p[2]) - amount * y2;
            p[0] = storeByte(y0);
            p[1] = storeByte(y1);
            p[2] = storeByte(y2);
        }
    };
    uint8_t* b = reinterpret_cast<uint8_t*>(mBitmap);
    const ptrdiff_t row = static_cast<ptrdiff_t>(mRowLength) * 4;
    for (int y = 0; y < mHeight; ++y) {
        pass(b + y * row, mWidth, 4);
        pass(b + y * row + (mWidth - 1) * 4, mWidth, -4);
    }
    for (int x = 0; x < mWidth; ++x) {
        pass(b + x * 4, mHeight, row);
        pass(b + (mHeight - 1) * row + x * 4, mHeight, -row);
    }
}

namespace {

// Adds A x noise(state) to red, green and blue of every pixel, rows top to bottom.
template <typename Noise>
void addNoiseWith(uint32_t* bitmap, int width, int height, KT_FastRandomState& state, Noise noise)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(bitmap);
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i, p += 4) {
        const float m = fastRandomMantissa(state.step());
        // Scaling by alpha leaves fully transparent pixels unchanged and weakens the noise on
        // translucent ones. One value serves all three colours, so they are shifted equally.
        const float add = static_cast<float>(p[3]) * noise(m);
        for (int c = 0; c < 3; ++c)
            p[c] = storeByte(std::clamp(static_cast<float>(p[c]) + add, 0.0f, 255.0f));
    }
}

} // namespace

// Uses a generator of its own, started from the whole part of seed, so seeds 3.2 and 3.9 start
// alike. The strength grows with the square of amount: 1 gives 0.36 and 0.5 gives 0.09.
void KT_Context::addNoise(float amount, float seed)
{
    if (!mBitmap)
        return;
    const float k = (amount * 0.6f) * (amount * 0.6f);
    KT_FastRandomState state;
    state.r = 0;
    // The conversion to unsigned comes before the multiplication so that overflow wraps instead of
    // being undefined.
    state.s = static_cast<uint32_t>(truncClamp(seed, INT32_MIN, INT32_MAX)) * 286734u;
    addNoiseWith(mBitmap, mWidth, mHeight, state, [k](float m) { return (m - 1.5f) * k; });
}

// Continues the shared random sequence: the state is loaded, advanced once per pixel and stored
// back, so the next user carries on from there. Strength is linear in amount here, and a mantissa
// of 1.5 gives no change, as in addNoise().
void KT_Context::addSharedNoise(float amount)
{
    if (!mBitmap)
        return;
    KT_FastRandomState state = KT_FastRandom::load();
    addNoiseWith(mBitmap, mWidth, mHeight, state, [amount](float m) { return (m - 1.0f) * 2.0f * amount - amount; });
    KT_FastRandom::store(state);
}

// Gives all pixels one hue and saturation and keeps each pixel's own brightness, taken from its
// largest straight channel.
void KT_Context::colouriseBitmap(float hueDegrees, float saturation)
{
    if (!mBitmap)
        return;
    const float S = std::max(0.0f, saturation);
    // Hues outside 0 ... 360, and NaN, count as 0. A hue of 90 gives 1.5, which is sector 1 with f
    // = 0.5; both are the same for all pixels and so are computed once.
    float h = hueDegrees >= 360.0f || !(hueDegrees > 0.0f) ? 0.0f : hueDegrees / 60.0f;
    const int sector = static_cast<int>(h);
    const float f = h - static_cast<float>(sector);
    uint8_t* p = reinterpret_cast<uint8_t*>(mBitmap);
    const size_t n = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    float rgb[3];
    for (size_t i = 0; i < n; ++i, p += 4) {
        const float a = static_cast<float>(p[3]) / 255.0f;
        const float V = static_cast<float>(std::max({ p[0], p[1], p[2] })) / 255.0f / a;
        hsvToRgb(sector, f, S, V, rgb);
        const float a8 = static_cast<float>(truncClamp(a * 255.0f, 0, 255));
        for (int c = 0; c < 3; ++c)
            p[c] = premultiplied(rgb[c], a8);
        p[3] = static_cast<uint8_t>(a8);
    }
}

// Converts each pixel to straight HSV, applies the three changes and converts back, premultiplying
// with the alpha that is then stored.
void KT_Context::adjustHSV(float hueShift, float saturationDelta, float valueDelta)
{
    if (!mBitmap)
        return;
    uint8_t* p = reinterpret_cast<uint8_t*>(mBitmap);
    const size_t n = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    float rgb[3];
    for (size_t i = 0; i < n; ++i, p += 4) {
        const float a = static_cast<float>(p[3]) / 255.0f;
        const float r = static_cast<float>(p[0]) / 255.0f / a;
        const float g = static_cast<float>(p[1]) / 255.0f / a;
        const float b = static_cast<float>(p[2]) / 255.0f / a;
        const float mx = std::max({ r, g, b });
        const float mn = std::min({ r, g, b });
        const float delta = mx - mn;
        float hue = 0.0f;
        if (delta > 0.0f) {
            if (mx == r)
                hue = 60.0f * std::fmod((g - b) / delta + 6.0f, 6.0f);
            else if (mx == g)
                hue = 60.0f * ((b - r) / delta + 2.0f);
            else
                hue = 60.0f * ((r - g) / delta + 4.0f);
        }
        float sat = mx > 0.0f ? delta / mx : 0.0f;
        hue += hueShift;
        // One turn is enough for shifts of up to 360 degrees either way, so 10 shifted by -30
        // becomes 340. Whatever is still out of range after it is treated as hue 0.
        if (hue < 0.0f)
            hue += 360.0f;
        else if (hue > 360.0f)
            hue -= 360.0f;
        sat = std::clamp(sat + saturationDelta, 0.0f, 1.0f);
        const float val = std::clamp(mx + valueDelta, 0.0f, 1.0f);
        const float hh = hue >= 360.0f || !(hue > 0.0f) ? 0.0f : hue / 60.0f;
        const int sector = static_cast<int>(hh);
        // Fully transparent pixels can yield NaN through the division by alpha, and clamp() lets
        // NaN through, so it is replaced here before the conversion.
        hsvToRgb(sector, hh - static_cast<float>(sector), std::isnan(sat) ? 0.0f : sat, std::isnan(val) ? 0.0f : val, rgb);
        const float a8 = static_cast<float>(truncClamp(a * 255.0f, 0, 255));
        for (int c = 0; c < 3; ++c)
            p[c] = premultiplied(rgb[c], a8);
        p[3] = static_cast<uint8_t>(a8);
    }
}
