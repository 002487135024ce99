// Platform images of graphics (menus, cursors, drag labels).
#include "../../KinetoneFrame/runtime/LogCapture.h"

#include "KT_CG_Context.h"
#include "KT_CG_Graphic.h"
#include "KT_CocoaImage.h"
#include "PlatformImage.h"

#include <gtest/gtest.h>

namespace {

// A graphic that fills its rectangle red.
class RedGraphic : public KT_Graphic {
public:
    // The name matters to the failure test below, where the log must quote this graphic as 'red'.
    RedGraphic() : KT_Graphic(nullptr, 0) { setName("red"); }
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float, float, float) override
    {
        context->setColourRGBA(1, 0, 0, 1);
        context->fillRect(rect);
    }
};

TEST(KT_CocoaImage, DrawnGraphicRendersAtWholePixels)
{
    TempHome home;
    RedGraphic red;
    // The image reports the fractional size it was asked for, while its bitmap is cut down to
    // whole pixels: 10.7 x 20.2 gives 10 x 20, where rounding would give 11 columns.
    auto image = KT_Cocoa::create(&red, { 10.7f, 20.2f }, true);
    ASSERT_TRUE(image);
    EXPECT_DOUBLE_EQ(image->width(), 10.7f);
    EXPECT_DOUBLE_EQ(image->height(), 20.2f);
    ASSERT_TRUE(image->cgImage());
    EXPECT_EQ(image->cgImage()->width(), 10);
    EXPECT_EQ(image->cgImage()->height(), 20);
    EXPECT_EQ(image->cgImage()->pixels()[0], 255);
    EXPECT_EQ(image->cgImage()->pixels()[3], 255);

    red.setWidth(4);
    red.setHeight(3);
    // With the last argument false the passed 99 x 99 is ignored and the graphic's own 4 x 3
    // counts.
    auto own = KT_Cocoa::create(&red, { 99, 99 }, false);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->width(), 4);
    EXPECT_EQ(own->cgImage()->height(), 3);
}

TEST(KT_CocoaImage, PngGraphicGivesItsOwnImage)
{
    TempHome home;
    // 2 x 2 pixels of 4 bytes make 16; the deleter passed along must match this array new.
    auto* pixels = new uint8_t[16] {};
    auto pictured = std::make_shared<cg::Image>(2, 2, pixels, [](uint8_t* p) { delete[] p; }, true,
        cg::ColorSpace::deviceRGB());
    KT_CG_Graphic graphic(pictured, "cursor");
    auto image = KT_Cocoa::create(&graphic, { 16, 16 }, true);
    ASSERT_TRUE(image);
    // The same image object comes back, not a redrawn copy, so the 2 x 2 pixels stay and 16 is
    // just the reported size.
    EXPECT_EQ(image->cgImage(), pictured);
    EXPECT_EQ(image->width(), 16);
}

TEST(KT_CocoaImage, FailuresAreLoggedAndGiveNothing)
{
    TempHome home;
    EXPECT_EQ(KT_Cocoa::create(nullptr, { 1, 1 }, true), nullptr);

    KT_CG_Graphic missing(nullptr, platform::URL::fileURLWithPath(home.path() + "/none.png", false), 0);
    RedGraphic red;
    LogCapture log;
    EXPECT_EQ(KT_Cocoa::create(&missing, { 8, 8 }, true), nullptr);
    // Half a pixel cuts down to a width of 0, so no bitmap can be made. This logs "create",
    // whereas the graphic without a readable file logs "get".
    EXPECT_EQ(KT_Cocoa::create(&red, { 0.5f, 8 }, true), nullptr);
    const std::string text = log.take();
    EXPECT_NE(text.find("ERROR(KT_Cocoa::create): Could not get CGImageRef from 'none'."), std::string::npos);
    EXPECT_NE(text.find("ERROR(KT_Cocoa::create): Could not create CGImageRef from 'red'."), std::string::npos);
}

} // namespace
