/*
 * Checks pixel blending byte for byte, then the copying of one context onto another. The first
 * part runs pixelBlend over a table with one expected pixel per mode. The second calls drawContext
 * on a small gradient source and reads single target pixels to see which source pixel landed
 * where. Exact equality is used throughout, so a change in rounding shows up as a failure.
 */
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct BlendCase {
    Pixel dst;
    Pixel src;
    // The index is the mode number, so the order of a row matters. The entries for 0 and 1 fit src
    // + ((dst * (255 - srcAlpha) + 127) >> 8): with dst 200, src 0 and alpha 128 that is (200 *
    // 127 + 127) >> 8 = 99. The entries for 12 hold the second term alone.
    Pixel expected[14]; // modes 0 to 13 (13: not a mode, unchanged)
};

// Worked out from the integer rules of each mode.
const BlendCase kCases[] = {
    { { 60, 120, 200, 255 }, { 100, 50, 0, 128 },
        { { 130, 110, 99, 255 }, { 130, 110, 99, 255 }, { 53, 83, 99, 254 }, { 136, 146, 199, 254 },
            { 76, 106, 172, 255 }, { 60, 109, 99, 255 }, { 129, 120, 199, 255 }, { 157, 159, 199, 255 },
            { 32, 59, 99, 255 }, { 100, 70, 200, 255 }, { 78, 83, 99, 255 }, { 30, 60, 100, 127 },
            { 30, 60, 99, 127 }, { 60, 120, 200, 255 } } },
    { { 30, 200, 90, 160 }, { 120, 10, 200, 220 },
        { { 124, 37, 212, 242 }, { 124, 37, 212, 242 }, { 18, 35, 83, 159 }, { 91, 198, 144, 159 },
            { 76, 234, 213, 243 }, { 74, 37, 164, 243 }, { 124, 203, 212, 243 }, { 105, 169, 224, 243 },
            { 48, 157, 158, 243 }, { 98, 198, 135, 243 }, { 65, 32, 113, 160 }, { 26, 172, 77, 137 },
            { 4, 27, 12, 22 }, { 30, 200, 90, 160 } } },
    { { 0, 0, 0, 0 }, { 80, 160, 240, 255 },
        { { 80, 160, 240, 255 }, { 80, 160, 240, 255 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 80, 159, 239, 255 },
            { 80, 159, 239, 255 }, { 80, 159, 239, 255 }, { 80, 159, 239, 255 }, { 79, 159, 239, 255 },
            { 80, 160, 240, 255 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
    // A transparent source: 255/256 scaling in 1, 2, 3 and 12, nothing in 4 to 10, cleared by 11.
    { { 200, 100, 50, 255 }, { 0, 0, 0, 0 },
        { { 199, 100, 50, 254 }, { 199, 100, 50, 254 }, { 199, 100, 50, 254 }, { 199, 100, 50, 254 },
            { 200, 100, 50, 255 }, { 200, 100, 50, 255 }, { 200, 100, 50, 255 }, { 200, 100, 50, 255 },
            { 200, 100, 50, 255 }, { 200, 100, 50, 255 }, { 200, 100, 50, 255 }, { 0, 0, 0, 0 },
            { 199, 100, 50, 254 }, { 200, 100, 50, 255 } } },
};

} // namespace

TEST(PixelBlend, EveryModeFollowsItsIntegerRule)
{
    for (const BlendCase& c : kCases) {
        for (int mode = 0; mode < 14; ++mode) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " dst " << int(c.dst[0]) << " src " << int(c.src[0]));
            // The blend overwrites its destination, so each mode needs a fresh copy.
            Pixel d = c.dst;
            pixelBlend(d.data(), c.src.data(), mode);
            EXPECT_EQ(d, c.expected[mode]);
        }
    }
}

TEST(PixelBlend, BurnAndDodgeStayDefinedForPixelsThatAreNotPremultiplied)
{
    for (int mode : { 7, 8 }) {
        // Colour 250 over alpha 10 cannot occur in premultiplied data, and the source has both a
        // zero channel and one above its alpha. Just the resulting alpha is compared: 10 + 40 -
        // ((10 * 40 + 127) >> 8) = 48.
        Pixel d { 250, 250, 250, 10 };
        const Pixel s { 0, 255, 90, 40 };
        pixelBlend(d.data(), s.data(), mode); // must not divide by zero
        EXPECT_EQ(d[3], 48);
    }
}

namespace {

class Composite : public testing::Test {
protected:
    KT_SoftwareContext source { 4, 4 };
    KT_SoftwareContext target { 10, 10 };
    void SetUp() override
    {
        // The first two channels encode the position as 60 times x and 60 times y, so a pixel read
        // from the target tells its source coordinates. The largest value, 3 x 60 = 180, still
        // fits a byte.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                setPixel(source, x, y, { static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 60), 10, 255 });
        fillAll(target, { 5, 5, 5, 255 });
    }
};

} // namespace

TEST_F(Composite, OpaqueSourceOneToOneReplacesTheDestination)
{
    // The rectangle covers columns 3 to 6 and rows 2 to 5, so (7, 5) and (2, 2) are the first
    // pixels outside it.
    const KT_Rect r { 3, 2, 4, 4 };
    source.drawContext(&target, &r, 1);
    EXPECT_EQ(pixelAt(target, 3, 2), (Pixel { 0, 0, 10, 255 }));
    EXPECT_EQ(pixelAt(target, 6, 5), (Pixel { 180, 180, 10, 255 }));
    EXPECT_EQ(pixelAt(target, 7, 5), (Pixel { 5, 5, 5, 255 }));
    EXPECT_EQ(pixelAt(target, 2, 2), (Pixel { 5, 5, 5, 255 }));
}

TEST_F(Composite, TargetOriginOffsetsAndItsClipCutsWithTheSourceAligned)
{
    target.setOrigin(1, 0);
    // The clip counts in target pixels and is not moved by the origin. Cutting off columns 3 and 4
    // must not shift the image: column 5 still shows source column 5 - 3 = 2, hence 120.
    target.setClipRect({ 5, 0, 10, 10 });
    const KT_Rect r { 2, 2, 4, 4 }; // target columns 3 to 6, of which 5 and 6 are visible
    source.drawContext(&target, &r, 0);
    EXPECT_EQ(pixelAt(target, 4, 3), (Pixel { 5, 5, 5, 255 }));
    EXPECT_EQ(pixelAt(target, 5, 3), (Pixel { 120, 60, 10, 255 }));
    EXPECT_EQ(pixelAt(target, 6, 3), (Pixel { 180, 60, 10, 255 }));
}

TEST_F(Composite, SlightlyOffSizeTakesTheNearestPathAndDoubleSizeTheBilinearPath)
{
    // At 4.1 units wide the exact source values come through, where interpolation would mix
    // neighbouring columns.
    const KT_Rect near { 0, 0, 4.1f, 4 };
    source.drawContext(&target, &near, 1);
    EXPECT_EQ(pixelAt(target, 1, 1), (Pixel { 60, 60, 10, 255 }));
    EXPECT_EQ(pixelAt(target, 3, 3), (Pixel { 180, 180, 10, 255 }));

    // Over a fully transparent target the result is the weighted source alone, which makes the
    // weights readable.
    fillAll(target, { 0, 0, 0, 0 });
    const KT_Rect twice { 0, 0, 8, 8 };
    source.drawContext(&target, &twice, 1);
    // (1, 1) samples source (0.5, 0.5): fx = fy = 127, weights 64, 63, 63, 63 of 255
    const Pixel p = pixelAt(target, 1, 1);
    EXPECT_EQ(p[3], 253); // the weights sum to slightly less than 255
    EXPECT_EQ(p[0], 30);  // 2 x ((63 x 60 + 127) >> 8)
    // One weight of 254 gives an alpha of (254 x 255 + 127) >> 8 = 253, so even an opaque source
    // ends slightly below 255 here.
    EXPECT_EQ(pixelAt(target, 0, 0), (Pixel { 0, 0, 10, 253 })); // w00 = 254
}

TEST_F(Composite, NothingWithoutBitmapsOrVisibleArea)
{
    // A context built without a size is tried both as source and as target; neither call may touch
    // the pixels.
    KT_SoftwareContext empty;
    const KT_Rect r { 0, 0, 4, 4 };
    empty.drawContext(&target, &r, 1);
    source.drawContext(&empty, &r, 1);
    const KT_Rect outside { 20, 20, 4, 4 };
    source.drawContext(&target, &outside, 1);
    // This one ends at -6 + 4 = -2, before the first column and row.
    const KT_Rect negative { -6, -6, 4, 4 };
    source.drawContext(&target, &negative, 1);
    EXPECT_EQ(pixelAt(target, 0, 0), (Pixel { 5, 5, 5, 255 }));
}
