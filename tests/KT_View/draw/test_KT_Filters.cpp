/*
 * Runs whole-bitmap filters on tiny pictures and checks the resulting bytes, often down to the
 * rounding of the integer arithmetic. The fixture tests share a 5 x 3 context and refill it before
 * a new case, because the filters work in place and a second call starts from the first one's
 * result. Blur and noise tests create contexts of their own size. Colours are stored multiplied by
 * alpha, which is why several expected values are scaled by the pixel's alpha.
 */
#include "KT_FastRandom.h"
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Takes a snapshot that later filter calls do not change. The row length is counted in pixels of
// four bytes, and the context must have a bitmap.
std::vector<uint8_t> bytesOf(KT_Context& c)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(c.getBitmap());
    return { b, b + static_cast<size_t>(c.getRowLength()) * static_cast<size_t>(c.getHeight()) * 4 };
}

class Filters : public testing::Test {
protected:
    KT_SoftwareContext c { 5, 3 };
};

} // namespace

TEST_F(Filters, FadeScalesEveryByteClearsBelowOneStepAndKeepsFromOne)
{
    fillAll(c, { 200, 100, 2, 255 });
    // Strength 1 has to bypass the multiplication: (255 x 200) >> 8 would already turn 200 into
    // 199.
    c.fadeBitmap(1.0f);
    EXPECT_EQ(pixelAt(c, 1, 1), (Pixel { 200, 100, 2, 255 }));
    c.fadeBitmap(0.5f); // X = 127: (127 x b) >> 8
    EXPECT_EQ(pixelAt(c, 1, 1), (Pixel { 99, 49, 0, 126 }));
    // 0.001 x 255 is less than one step, so the factor becomes 0 and the picture is cleared.
    c.fadeBitmap(0.001f);
    EXPECT_EQ(pixelAt(c, 4, 2), (Pixel { 0, 0, 0, 0 }));
}

TEST_F(Filters, MaskWithAlphaKeepsInvertsOrWeighs)
{
    KT_SoftwareContext mask(3, 3); // smaller than the bitmap: only the common area changes
    fillAll(mask, { 0, 0, 0, 255 });
    struct Case {
        bool invert;
        float amount;
        Pixel inside;
    };
    const Case cases[] = {
        { false, 1.0f, { 200, 100, 50, 255 } },
        { true, 1.0f, { 0, 0, 0, 0 } },
        { false, 0.5f, { 99, 49, 24, 127 } }, // (d x (255 x 127 + 255) + 255) >> 16
    };
    for (const Case& k : cases) {
        fillAll(c, { 200, 100, 50, 255 });
        c.maskWithAlpha(&mask, k.invert, k.amount);
        // At amount 0.5 the factor is 255 x 127 + 255 = 32640, and (200 x 32640 + 255) >> 16 = 99.
        // Pixel (4, 2) lies outside the 3 x 3 mask and keeps its value even when the mask is
        // inverted.
        EXPECT_EQ(pixelAt(c, 2, 2), k.inside);
        EXPECT_EQ(pixelAt(c, 4, 2), (Pixel { 200, 100, 50, 255 }));
    }
    setPixel(mask, 0, 0, { 0, 0, 0, 100 });
    fillAll(c, { 200, 100, 50, 255 });
    c.maskWithAlpha(&mask, false, 1.0f);
    // The added 255 matters: 100 x 100 = 10000 alone would give 39 after the shift, with it the
    // result is 40.
    EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 79, 40, 20, 100 })); // (d x 100 + 255) >> 8
}

TEST_F(Filters, ChannelCopies)
{
    KT_SoftwareContext source(5, 3);
    setPixel(source, 1, 1, { 9, 9, 9, 77 });
    fillAll(c, { 30, 40, 0, 255 });
    setPixel(c, 2, 2, { 255, 255, 255, 255 });
    setPixel(c, 3, 2, { 90, 80, 70, 0 });
    c.greyFromColourLength();
    // The grey is the length of the colour vector: sqrt(30² + 40²) = 50.
    EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 50, 50, 50, 255 }));
    EXPECT_EQ(pixelAt(c, 2, 2), (Pixel { 255, 255, 255, 255 })); // 441 is limited, not wrapped
    EXPECT_EQ(pixelAt(c, 3, 2), (Pixel { 90, 80, 70, 0 }));      // alpha 0 stays as it is
    setPixel(c, 0, 0, { 60, 1, 2, 255 });
    c.alphaFromRed();
    EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 60, 1, 2, 60 }));
    // Red is 90 here, yet the alpha stays 0: a transparent pixel is not made visible.
    EXPECT_EQ(pixelAt(c, 3, 2)[3], 0);
    c.copyAlphaAsGrey(&source);
    EXPECT_EQ(pixelAt(c, 1, 1), (Pixel { 77, 77, 77, 77 }));
    // The source is transparent here, so the old pixel is overwritten with zeros rather than kept.
    EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 0, 0, 0, 0 }));
}

TEST_F(Filters, SmoothingDirectionsAndOnePoleArithmetic)
{
    auto spot = [this] {
        c.clearBitmap();
        setPixel(c, 2, 1, { 200, 200, 200, 200 });
    };
    spot();
    // Each step halves the distance to the next pixel, with truncation. Left to right gives 0 0
    // 100 50 25. The way back starts from 0 at the right end: 25 / 2 = 12, (12 + 50) / 2 = 31, (31
    // + 100) / 2 = 65, then 32 and 16.
    c.smoothBitmap(0.5f, 1.0f); // rows only: 0 0 200 0 0 becomes 16 32 65 31 12
    EXPECT_EQ(pixelAt(c, 0, 1)[0], 16);
    EXPECT_EQ(pixelAt(c, 1, 1)[0], 32);
    EXPECT_EQ(pixelAt(c, 2, 1)[0], 65);
    EXPECT_EQ(pixelAt(c, 3, 1)[0], 31);
    EXPECT_EQ(pixelAt(c, 4, 1)[0], 12);
    EXPECT_EQ(pixelAt(c, 2, 0)[0], 0);
    spot();
    c.smoothBitmap(0.5f, 0.5f); // columns only
    EXPECT_EQ(pixelAt(c, 1, 1)[0], 0);
    EXPECT_GT(pixelAt(c, 2, 0)[0], 0);
    spot();
    c.smoothBitmap(0.5f, 0.0f); // both
    EXPECT_GT(pixelAt(c, 1, 0)[0], 0);

    spot();
    c.smearBitmap(0.5f, 0, 0, 0); // left to right only: 0 0 100 50 25
    EXPECT_EQ(pixelAt(c, 1, 1)[0], 0);
    EXPECT_EQ(pixelAt(c, 2, 1)[0], 100);
    EXPECT_EQ(pixelAt(c, 4, 1)[0], 25);
    spot();
    c.smearEdges(0.5f, 0, 0, 0, 0.5f, 0, 0, 0); // a constant strength is the plain smear
    EXPECT_EQ(pixelAt(c, 4, 1)[0], 25);
}

TEST_F(Filters, BrightnessContrastAndGamma)
{
    fillAll(c, { 128, 64, 10, 255 });
    setPixel(c, 0, 0, { 0, 0, 0, 0 });
    const std::vector<uint8_t> before = bytesOf(c);
    c.adjustBrightnessContrast(0, 0);
    for (int x = 1; x < 5; ++x)
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(pixelAt(c, x, 2)[static_cast<size_t>(ch)], before[static_cast<size_t>(x) * 4 + ch + 40], 1);
    EXPECT_EQ(pixelAt(c, 1, 0), pixelAt(c, 4, 2)); // the same change everywhere
    EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 0, 0, 0, 0 }));
    c.adjustBrightnessContrast(1, 0);
    EXPECT_EQ(pixelAt(c, 2, 2), (Pixel { 255, 255, 255, 255 }));

    fillAll(c, { 255, 100, 0, 255 });
    c.applyGamma(1);
    EXPECT_EQ(pixelAt(c, 3, 1), (Pixel { 254, 100, 0, 255 })); // (t x A + 127) >> 8
    // The curve works on the colour divided by alpha: 64 / 128 = 0.5, whose square root is 0.707
    // or 180 of 255. Multiplied back, (180 x 128 + 127) >> 8 = 90.
    fillAll(c, { 64, 64, 64, 128 }); // straight 0.5: gamma 2 gives 0.707
    c.applyGamma(2);
    EXPECT_EQ(pixelAt(c, 3, 1), (Pixel { 90, 90, 90, 128 }));
}

TEST(FiltersBlur, KeepsTheMassAndIsSymmetric)
{
    KT_SoftwareContext c(31, 31);
    setPixel(c, 15, 15, { 255, 255, 255, 255 });
    c.gaussianBlur(3);
    EXPECT_EQ(pixelAt(c, 12, 15), pixelAt(c, 18, 15));
    EXPECT_EQ(pixelAt(c, 15, 12), pixelAt(c, 15, 18));
    EXPECT_LT(pixelAt(c, 15, 15)[3], 255);
    EXPECT_GT(pixelAt(c, 15, 15)[3], pixelAt(c, 16, 15)[3]);
    EXPECT_EQ(pixelAt(c, 15, 19)[3], 0); // 3 taps each way
    // The single opaque pixel counts as area 1. The tolerance leaves room for rounding over the up
    // to 7 x 7 pixels it is spread across.
    EXPECT_NEAR(alphaArea(c), 1.0, 0.2);
}

TEST(FiltersBlur, OversizedRadiusAndBitmapsStayInTheirBuffers)
{
    KT_SoftwareContext wide(5000, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 4985; x < 4995; ++x)
            setPixel(wide, x, y, { 255, 255, 255, 255 });
    wide.gaussianBlur(1000);
    EXPECT_GT(pixelAt(wide, 4990, 1)[3], 0);
    // The nearest painted column is 4985, 25 pixels away, so a radius of 1000 must have been
    // limited.
    EXPECT_EQ(pixelAt(wide, 4960, 1)[3], 0); // at most 15 pixels away
    wide.gaussianBlur(NAN);
}

TEST_F(Filters, HighPassOfZeroKeepsThePicture)
{
    fillAll(c, { 40, 80, 120, 255 });
    c.highPassBitmap(0);
    EXPECT_EQ(pixelAt(c, 2, 1), (Pixel { 40, 80, 120, 255 }));
    c.highPassBitmap(0.5f); // a flat picture loses its level
    // A flat area has no detail, so subtracting its smoothed copy lowers the colour while alpha
    // stays opaque.
    EXPECT_LT(pixelAt(c, 2, 1)[2], 120);
    EXPECT_EQ(pixelAt(c, 2, 1)[3], 255);
}

TEST_F(Filters, NoiseIsDeterministicForASeedAndSharedNoiseMovesOn)
{
    KT_SoftwareContext a(16, 16), b(16, 16);
    fillAll(a, { 128, 128, 128, 255 });
    fillAll(b, { 128, 128, 128, 255 });
    setPixel(a, 0, 0, { 0, 0, 0, 0 });
    setPixel(b, 0, 0, { 0, 0, 0, 0 });
    a.addNoise(1, 3);
    b.addNoise(1, 3);
    EXPECT_EQ(bytesOf(a), bytesOf(b));
    EXPECT_EQ(pixelAt(a, 0, 0), (Pixel { 0, 0, 0, 0 }));
    int changed = 0;
    for (int x = 0; x < 16; ++x) {
        changed += pixelAt(a, x, 5)[0] != 128 ? 1 : 0;
        EXPECT_EQ(pixelAt(a, x, 5)[3], 255);
        // Starting from 128, the noise stays between about 82 and 174, so no byte reaches the
        // limits of its range.
        EXPECT_NEAR(pixelAt(a, x, 5)[0], 128, 46); // 255 x 0.5 x 0.36
    }
    EXPECT_GT(changed, 8);
    b.addNoise(1, 4);
    EXPECT_NE(bytesOf(a), bytesOf(b));

    // The first pixel of seed 0: s = 859219139, r = 0x8C52F + s.
    KT_SoftwareContext one(1, 1);
    fillAll(one, { 100, 100, 100, 255 });
    one.addNoise(1, 0);
    const uint32_t r = 0x8C52Fu + 859219139u;
    const float u = fastRandomMantissa(r) - 1.5f;
    // One random value serves the whole pixel. Subtracting 1.5 centres it on zero, and the cast
    // truncates the sum.
    EXPECT_EQ(pixelAt(one, 0, 0)[0], static_cast<uint8_t>(100.0f + 255.0f * u * 0.36f));

    fillAll(a, { 128, 128, 128, 255 });
    fillAll(b, { 128, 128, 128, 255 });
    const KT_FastRandomState before = KT_FastRandom::load();
    a.addSharedNoise(0.2f);
    b.addSharedNoise(0.2f);
    EXPECT_NE(bytesOf(a), bytesOf(b));
    // Two calls over 16 x 16 pixels advance the shared state by 2 x 256 steps of the same
    // constant. The unsigned arithmetic wraps on both sides alike, so the comparison holds after
    // an overflow.
    EXPECT_EQ(KT_FastRandom::load().s, before.s + 2u * 256u * 859219139u);
}

TEST_F(Filters, HueOperations)
{
    fillAll(c, { 255, 255, 255, 255 });
    setPixel(c, 1, 1, { 64, 32, 0, 128 });
    c.colouriseBitmap(120, 1);
    EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 0, 255, 0, 255 }));
    // Value is taken relative to alpha: 64 / 128 = 0.5, and full green at that value is stored as
    // 0.5 x 128 = 64.
    EXPECT_EQ(pixelAt(c, 1, 1), (Pixel { 0, 64, 0, 128 })); // value 0.5 at alpha 128

    fillAll(c, { 200, 40, 90, 255 });
    // A full turn of the hue must lead back to the same colour; one step is allowed for the
    // conversion there and back.
    c.adjustHSV(360, 0, 0);
    const Pixel p = pixelAt(c, 2, 2);
    EXPECT_NEAR(p[0], 200, 1);
    EXPECT_NEAR(p[1], 40, 1);
    EXPECT_NEAR(p[2], 90, 1);
    fillAll(c, { 255, 0, 0, 255 });
    // Red turned by 120 degrees is green, and the value drops from 1 to 0.5: 127.5, truncated to
    // 127.
    c.adjustHSV(120, 0, -0.5f);
    EXPECT_EQ(pixelAt(c, 2, 2), (Pixel { 0, 127, 0, 255 }));
}

TEST(FiltersWithoutBitmap, DoNothing)
{
    // The context without a bitmap is used both as target and as mask, and a null source is passed
    // too. Each call must return without creating a bitmap.
    KT_SoftwareContext none;
    KT_SoftwareContext other(2, 2);
    none.fadeBitmap(0.5f);
    none.maskWithAlpha(&other, false, 1);
    other.maskWithAlpha(&none, false, 1);
    other.copyAlphaAsGrey(nullptr);
    none.gaussianBlur(3);
    none.addNoise(1, 1);
    none.adjustHSV(10, 0, 0);
    EXPECT_EQ(none.getBitmap(), nullptr);
}
