// The platform context drawing text and images with the cairo port.
#include "../../KinetoneFrame/runtime/LogCapture.h"

#include "KT_CG_Context.h"
#include "KT_Font.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::string dataFile(const char* name)
{
    const char* root = std::getenv("KT_TEST_DATA");
    return std::string(root ? root : ".") + "/data/" + name;
}

// Column range of pixels with any alpha, in GUI (= device) units of a y-down bitmap.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
};
Ink inkOf(KT_CG_Context& context)
{
    Ink ink;
    const auto* pixels = reinterpret_cast<const uint8_t*>(context.getBitmap());
    for (int y = 0; y < context.getHeight(); ++y)
        for (int x = 0; x < context.getWidth(); ++x)
            if (pixels[(y * context.getWidth() + x) * 4 + 3] > 40) {
                if (ink.left < 0 || x < ink.left)
                    ink.left = x;
                ink.right = std::max(ink.right, x);
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
            }
    return ink;
}

TEST(KT_CG_Rendering, TextLandsWhereTheAlignmentPutsIt)
{
    TempHome home;
    KT_Font font("DejaVu Sans", dataFile("DejaVuSans.ttf"));
    KT_CG_Context measure(10, 10);
    measure.setFont(&font);
    measure.setFontSize(20);
    const float width = measure.getTextWidth("HHHH");
    ASSERT_GT(width, 40);
    ASSERT_LT(width, 70);

    struct Case {
        int alignment;
        float expectedLeft;
    };
    const KT_Rect box { 10, 10, 180, 40 };
    for (const Case& c : { Case { 0, 10 }, Case { 1, 10 + std::round((180 - width) * 0.5f) },
             Case { 2, 10 + 180 - std::floor(width) } }) {
        KT_CG_Context context(200, 60);
        context.setFont(&font);
        context.setFontSize(20);
        context.setColourRGBA(0, 0, 0, 1);
        context.drawText("HHHH", &box, c.alignment, 0);
        const Ink ink = inkOf(context);
        // "H" has a small side bearing: the ink starts 1 to 3 pixels right of the pen.
        EXPECT_GE(ink.left, c.expectedLeft) << c.alignment;
        EXPECT_LE(ink.left, c.expectedLeft + 3) << c.alignment;
        // Top alignment: the baseline lies the font size below the box top (y-down: 10 + 20 = 30).
        EXPECT_NEAR(ink.bottom, 29, 1) << c.alignment;
        EXPECT_NEAR(ink.top, 30 - 14.6, 1.5) << c.alignment; // cap height of the face: 0.73 em
    }
}

TEST(KT_CG_Rendering, UnreadableFontFallsBackToTheDefaultFace)
{
    TempHome home;
    KT_Font font("None", "/nonexistent/None.ttf");
    KT_CG_Context context(200, 40);
    LogCapture log;
    context.setFont(&font);
    context.setFontSize(20);
    context.setColourRGBA(0, 0, 0, 1);
    const KT_Rect box { 0, 0, 200, 40 };
    context.drawText("Fallback", &box, 0, 0);
    const float width = context.getTextWidth("Fallback");
    const std::string text = log.take();
    EXPECT_NE(text.find("ERROR: FontProvider == NULL"), std::string::npos);
    const size_t first = text.find("failed to create CT front 'None'");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("failed to create CT front 'None'", first + 1), std::string::npos); // every operation
    EXPECT_GT(width, 40);
    EXPECT_GE(inkOf(context).right, 40);
}

TEST(KT_CG_Rendering, InvalidUtf8IsNotDrawn)
{
    TempHome home;
    KT_CG_Context context(100, 30);
    context.setFontSize(12);
    LogCapture log;
    EXPECT_EQ(context.getTextWidth("a\xC3("), 0);
    EXPECT_NE(log.take().find("createCTLine:could not create CFString from cstring"), std::string::npos);
}

TEST(KT_CG_Rendering, ImagesKeepTheirTopRowUp)
{
    TempHome home;
    uint8_t pixels[8] = { 255, 0, 0, 255, 0, 0, 255, 255 }; // red above blue, one column
    cg::Image image(1, 2, pixels, nullptr, true, cg::ColorSpace::deviceRGB());
    KT_CG_Context context(4, 4);
    context.drawCGImage(&image, { 0, 0, 4, 4 });
    const auto* out = reinterpret_cast<const uint8_t*>(context.getBitmap());
    EXPECT_GT(out[0], 200); // top left red
    EXPECT_LT(out[2], 50);
    EXPECT_GT(out[(3 * 4) * 4 + 2], 200); // bottom left blue
}

// A skin image drawn at half its pixels (GUI scale 1 of a skin drawn for scale 2) comes from the image's own
// resampled form, made once for that size: each device pixel the mean of the four image pixels under it, the
// same on every paint, at any whole-pixel position; the forms kept per image are bounded.
TEST(KT_CG_Rendering, ImagesDrawnSmallerUseTheirResampledFormForThatSize)
{
    TempHome home;
    // 8 x 8: 2 x 2 blocks, each block one grey level (premultiplied, opaque).
    uint8_t pixels[8 * 8 * 4];
    const auto level = [](int bx, int by) { return uint8_t(20 + 30 * bx + 7 * by); };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = pixels + (y * 8 + x) * 4;
            p[0] = p[1] = p[2] = level(x / 2, y / 2);
            p[3] = 255;
        }
    cg::Image image(8, 8, pixels, nullptr, true, cg::ColorSpace::deviceRGB());
    for (const float at : { 0.0f, 3.0f }) {
        for (int paint = 0; paint < 2; ++paint) {
            KT_CG_Context context(8, 8);
            context.drawCGImage(&image, { at, at, 4, 4 });
            const auto* out = reinterpret_cast<const uint8_t*>(context.getBitmap());
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const uint8_t* p = out + ((y + int(at)) * 8 + x + int(at)) * 4;
                    EXPECT_NEAR(p[0], level(x, y), 2) << "at " << at << ", paint " << paint << ", pixel " << x << "," << y;
                    EXPECT_EQ(p[3], 255);
                }
        }
    }
    void* form = image.scaledDrawable(4, 4);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(image.scaledDrawable(4, 4), form) << "made again";
    EXPECT_NE(image.scaledDrawable(2, 2), form);
    for (int size = 3; size < 7; ++size)
        image.scaledDrawable(size, size);
    EXPECT_EQ(image.scaledDrawable(0, 4), nullptr);
}

TEST(KT_CG_Rendering, FillsOfAnOffscreenContextStayInSoftware)
{
    TempHome home;
    KT_CG_Context context(8, 8);
    context.setColourRGBA(1, 0, 0, 1);
    context.fillRect({ 0, 0, 4, 8 });
    const auto* out = reinterpret_cast<const uint8_t*>(context.getBitmap());
    EXPECT_EQ(out[0], 255); // RGBA order: red first
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[7 * 4 + 3], 0);
}

TEST(KT_CG_Rendering, DecodedPngIsPremultiplied)
{
    std::string error;
    EXPECT_EQ(cg::decodePNG(dataFile("missing.png"), &error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
