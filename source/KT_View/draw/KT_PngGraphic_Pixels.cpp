// The pixel pass of PNG graphics: graphics gamma and image adjustments on the
// decoded, premultiplied pixels, once per decoded file.
#include "KT_PngGraphic.h"

#include "KT_DrawMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Integer part of a table entry limited to a byte; NaN and negative values give 0.
uint8_t saturateByte(double v)
{
    return static_cast<uint8_t>(KT_Draw::truncClamp(v, 0, 255));
}

uint8_t unitToByte(float x)
{
    // Adding 0.5 turns the later truncation into rounding to nearest: 0.5 gives 128.
    return saturateByte(static_cast<double>(x) * 255.0 + 0.5);
}

void shiftHSV(uint8_t* p, float hueShift, float saturationShift, float valueShift)
{
    const float r = p[0] / 255.0f;
    const float g = p[1] / 255.0f;
    const float b = p[2] / 255.0f;
    const float max = std::max({ r, g, b });
    const float delta = max - std::min({ r, g, b });
    // Black has no saturation; the test avoids dividing by zero.
    const float s = max > 0.0f ? delta / max : 0.0f;
    const float hue = KT_Draw::hueDegrees(r, g, b, max, delta);
    const float S = KT_Draw::clamp01(s + saturationShift * 0.01f);
    const float V = KT_Draw::clamp01(max + valueShift * 0.01f);
    // A grey has no hue, so all three channels take the value and the sector arithmetic is
    // skipped.
    if (S <= 0.0f) {
        p[0] = p[1] = p[2] = unitToByte(V);
        return;
    }
    // Only an overshoot is wrapped: 350 + 30 = 380 becomes 20. A negative sum stays: -30 gives
    // position -0.5, sector -1 and fraction 0.5.
    float h = hueShift + hue;
    if (h > 360.0f)
        h -= 360.0f;
    const float position = h >= 360.0f ? 0.0f : h / 60.0f;
    // Rounded down, so a hue just below 0 lands in the last sector, where it belongs.
    const float sector = std::floor(position);
    const float f = position - sector;
    float rgb[3];
    KT_Draw::hsvToRgb(KT_Draw::truncClamp(sector, -1, 6), f, S, V, rgb);
    for (int c = 0; c < 3; ++c)
        p[c] = unitToByte(KT_Draw::clamp01(rgb[c]));
}

} // namespace

void KT_PngGraphic::processPixels(uint8_t* pixels, size_t count, float gammaFactor)
{
    if (!pixels)
        return;
    // Settled before the early return below, so the flag is right even when no pixel is changed.
    mHasAlpha = false;
    for (size_t i = 0; i < count; ++i)
        if (pixels[i * 4 + 3] != 255) {
            mHasAlpha = true;
            break;
        }
    // Leaving here also spares unadjusted pixels the rounding of the trip to straight colour and
    // back.
    if (std::fabs(gammaFactor - 1.0f) <= 0.001f && !hasAdjustments())
        return;

    // The curve and the HSV shift are not linear, so they must see straight colour; premultiplied
    // values would shift differently at each alpha.
    if (mHasAlpha)
        for (size_t i = 0; i < count; ++i) {
            uint8_t* p = pixels + i * 4;
            const unsigned a = p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = KT_Draw::unpremultiplyByte(static_cast<int>(a), p[c]);
        }

    // Three units of exposure double the colour: 2^(3/3) = 2.
    const double k = static_cast<double>(std::pow(2.0f, getAdjustment(kExposure) / 3.0f));
    const double o = getAdjustment(kOffset);
    // The lower limit keeps the divisor above zero. With a gamma sum of 2, no exposure and no
    // offset, entry 64 becomes sqrt(64/255) * 255, about 127.7, stored as 128.
    const double exponent = 1.0 / std::max(0.001, static_cast<double>(getAdjustment(kGamma) + gammaFactor));
    uint8_t table[256];
    // A negative offset can make the base negative, where pow gives NaN for a fractional exponent;
    // saturateByte turns that into 0.
    for (int i = 0; i < 256; ++i)
        table[i] = saturateByte(std::pow((i * k + o) / 255.0, exponent) * 255.0 + 0.5);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    }

    const float hueShift = getAdjustment(kHue);
    const float saturationShift = getAdjustment(kSaturation);
    const float valueShift = getAdjustment(kValue);
    if (hueShift != 0.0f || saturationShift != 0.0f || valueShift != 0.0f)
        for (size_t i = 0; i < count; ++i)
            shiftHSV(pixels + i * 4, hueShift, saturationShift, valueShift);

    if (mHasAlpha)
        for (size_t i = 0; i < count; ++i) {
            uint8_t* p = pixels + i * 4;
            const unsigned a = p[3];
            // Restores premultiplied form with the untouched alpha: colour 200 at alpha 128 gives
            // 25727 >> 8 = 100. The result cannot exceed alpha.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>((p[c] * a + 127) >> 8);
        }
}
