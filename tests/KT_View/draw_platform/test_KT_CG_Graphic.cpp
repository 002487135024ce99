// PNG graphics of the platform back end: names from the file URL, the image
// cache shared by graphics of one file, the graphics gamma, failures, reloading
// and drawing.
#include "../../KinetoneFrame/runtime/LogCapture.h"

#include "KT_CG_Context.h"
#include "KT_CG_Graphic.h"
#include "KT_IViewServices.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_ObjectHost.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks PNG graphics with real files: a test writes pictures below a temporary home, builds
// graphics on their URLs and looks at pixels, log text or counters. This stub view supplies gamma,
// profile count, colour space and host through public fields, which tests change between calls to
// steer the next load. A graphic decodes its file when the image is first needed, and graphics of
// one file share the result through a cache. The cache and its counters are static, so the
// expected counts rely on earlier graphics being gone. The view is declared before the graphics
// and so outlives them.
class StubView : public KT_IViewServices {
public:
    KT_Colour* findColour(const char*) override { return nullptr; }
    int getGraphicsGamma() override { return gamma; }
    int getColourProfileUpdates() override { return profileUpdates; }
    const cg::ColorSpace* getColourSpace() override { return space; }
    bool isGuiEditorSetup() override { return guiEditor; }
    KT_ObjectHost* getObjectHost() override { return host; }
    int gamma = 2;
    int profileUpdates = 0;
    const cg::ColorSpace* space = nullptr;
    bool guiEditor = false;
    KT_ObjectHost* host = nullptr;
};

class Files {
public:
    Files() : mDir(mHome.path() + "/images/") { std::filesystem::create_directories(mDir); }
    // Writes straight RGBA pixels as a PNG file and returns its URL.
    platform::URL png(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba)
    {
        png_image image;
        // The structure must be zeroed before use, and libpng refuses it unless the version is
        // set. The pixel vector has to hold w x h x 4 bytes; the zero row stride passed below
        // means rows without gaps.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(w);
        image.height = static_cast<png_uint_32>(h);
        image.format = PNG_FORMAT_RGBA;
        EXPECT_TRUE(png_image_write_to_file(&image, (mDir + name).c_str(), 0, rgba.data(), 0, nullptr));
        return url(name);
    }
    platform::URL text(const std::string& name, const char* contents)
    {
        // The temporary stream closes at the end of this statement, so the contents are on disk
        // before the URL is returned.
        std::ofstream(mDir + name) << contents;
        return url(name);
    }
    // Builds the URL without touching the disk, so it also serves for files that do not exist.
    platform::URL url(const std::string& name) const { return platform::URL::fileURLWithPath(mDir + name, false); }

private:
    // Must stay above mDir, which is initialised from its path; members are built in the order of
    // declaration.
    TempHome mHome;
    std::string mDir;
};

std::vector<uint8_t> pixelsOf(const cg::ImageRef& image)
{
    // A missing image gives an empty vector, so a comparison fails instead of reading through
    // null.
    return image ? std::vector<uint8_t>(image->pixels(), image->pixels() + image->width() * image->height() * 4)
                 : std::vector<uint8_t>();
}

size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search resumes one character further on, so overlapping matches count too: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(KT_CG_Graphic, NamesFromTheFileURL)
{
    Files files;
    struct Case {
        std::string file;
        std::string name;
        std::string fileName;
    };
    const std::string forty = std::string(36, 'k') + ".png";
    // An expected name is the file name less its last four characters, cut to 30: "a.png" gives
    // "a", the 40-character name leaves 36 and then 30, and "abc" is too short and gives an empty
    // name. The non-ASCII name is replaced by "not yet", which the same rule turns into "not".
    for (const Case& c : { Case { "a.png", "a", "a.png" }, Case { "knob.png", "knob", "knob.png" },
             Case { forty, forty.substr(0, 30), forty }, Case { "abc", "", "abc" },
             Case { "\xC3\xA9t\xC3\xA9.png", "not", "not yet" } }) {
        // No file was written and there is no view, so this works only because the constructor
        // takes the names from the URL and loads nothing.
        KT_CG_Graphic g(nullptr, files.url(c.file), 0);
        EXPECT_EQ(g.getName(), c.name) << c.file;
        EXPECT_EQ(g.getFileName(), c.fileName) << c.file;
        EXPECT_FALSE(g.hasImage());
        EXPECT_STREQ(g.getTypeName(), "png");
    }
    EXPECT_EQ(KT_CG_Graphic::liveImageCount(), 0);
}

TEST(KT_CG_Graphic, TwoGraphicsOfOneFileDecodeOnce)
{
    Files files;
    const platform::URL url = files.png("knob.png", 2, 1, { 200, 100, 50, 255, 0, 0, 0, 0 });
    StubView view;
    KT_CG_Graphic::restartPreRenderLog(); // earlier pictures of this process may have used up the line
    LogCapture log;
    KT_CG_Graphic first(&view, url, 0);
    KT_CG_Graphic second(&view, url, 1);
    // Asking for the width loads the image, so the first graphic decodes here and the second finds
    // the result in the cache.
    EXPECT_EQ(first.getWidth(), 2);
    EXPECT_EQ(second.getWidth(), 2);
    EXPECT_EQ(second.getHeight(), 1);
    EXPECT_EQ(first.getImage(), second.getImage());
    EXPECT_EQ(KT_CG_Graphic::cachedImageCount(), 1);
    // The second pixel was written with alpha 0, and the graphic that did not decode the file must
    // know about it as well.
    EXPECT_TRUE(second.hasAlpha());
    const std::string text = log.take();
    EXPECT_EQ(countOf(text, "PreRenderImage - ColorSpace"), 1u);
    // The second graphic never decoded the file itself.
    EXPECT_EQ(countOf(text, "Pic knob.png has been craeted using other ColourSpace"), 1u);
    EXPECT_EQ(countOf(text, "has wrong ColourSpace"), 0u);
}

TEST(KT_CG_Graphic, CachedImageKeepsTheFirstDecodersProcessing)
{
    Files files;
    const platform::URL url = files.png("grey.png", 1, 1, { 128, 128, 128, 255 });
    StubView bright;
    bright.gamma = 0; // factor 1.3
    StubView dark;
    dark.gamma = 4;
    KT_CG_Graphic first(&bright, url, 0);
    ASSERT_TRUE(first.getImage());
    // Gamma is applied with exponent 1 / 1.3: 255 x (128 / 255)^0.769 is about 150. Alpha is left
    // alone.
    EXPECT_EQ(pixelsOf(first.getImage()), (std::vector<uint8_t> { 150, 150, 150, 255 }));
    KT_CG_Graphic second(&dark, url, 0);
    // The dark view alone would give 108; 150 shows that the pixels came from the cache with the
    // first graphic's gamma already in them.
    EXPECT_EQ(pixelsOf(second.getImage()), (std::vector<uint8_t> { 150, 150, 150, 255 }));
    // unload drops the cached image and decodes again with the graphic's own gamma (exponent 1 / 0.8).
    EXPECT_FALSE(second.unload(false));
    EXPECT_EQ(pixelsOf(second.getImage()), (std::vector<uint8_t> { 108, 108, 108, 255 }));
}

TEST(KT_CG_Graphic, GammaTableAndAdjustmentsApplyToDecodedPixels)
{
    EXPECT_EQ(KT_CG_Graphic::gammaFactor(0), 1.3f);
    EXPECT_EQ(KT_CG_Graphic::gammaFactor(1), 1.15f);
    EXPECT_EQ(KT_CG_Graphic::gammaFactor(2), 1.0f);
    EXPECT_EQ(KT_CG_Graphic::gammaFactor(3), 0.9f);
    EXPECT_EQ(KT_CG_Graphic::gammaFactor(4), 0.8f);
    // An index outside the table gives the neutral factor 1.
    EXPECT_EQ(KT_CG_Graphic::gammaFactor(7), 1.0f);

    Files files;
    StubView view;
    KT_CG_Graphic g(&view, files.png("g.png", 2, 1, { 100, 100, 100, 255, 128, 64, 255, 128 }), 0);
    // Set before the first getImage, so it is in place when the file is decoded. The stub's
    // default gamma of 2 is neutral, which leaves saturation as the only change.
    g.setAdjustment(KT_Graphic::kSaturation, 50);
    // Pixel 2 decodes premultiplied as (64, 32, 128, 128): unpremultiplied (127, 63, 255), saturation up
    // and premultiplied again by 256.
    const std::vector<uint8_t> pixels = pixelsOf(g.getImage());
    ASSERT_EQ(pixels.size(), 8u);
    // A grey has saturation 0. Raised by half with the brightest channel kept at 100, the other
    // two fall to 100 x 0.5 = 50, and red is the channel that stays.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t> { 100, 50, 50, 255 }));
    EXPECT_EQ(pixels[7], 128);
    // Blue is 255 before premultiplying, and 255 x 128 / 256 = 127.5 is cut to 127, one less than
    // the 128 decoded.
    EXPECT_EQ(pixels[6], 127);
    EXPECT_LT(pixels[4], 64);
    EXPECT_LT(pixels[5], 32);
}

TEST(KT_CG_Graphic, OpaqueImageHasNoAlphaAndKeepsItsPixels)
{
    Files files;
    const std::vector<uint8_t> rgba { 10, 20, 30, 255, 200, 150, 100, 255, 1, 2, 3, 255, 255, 255, 255, 255 };
    StubView view;
    KT_CG_Graphic g(&view, files.png("opaque.png", 2, 2, rgba), 0);
    const cg::ImageRef image = g.getImage();
    ASSERT_TRUE(image);
    // The file is written as RGBA, so the result depends on the pixels, which all have alpha 255,
    // and not on the file having an alpha channel.
    EXPECT_FALSE(image->hasAlpha());
    EXPECT_FALSE(g.hasAlpha());
    EXPECT_EQ(pixelsOf(image), rgba); // the pre-render copies exactly; gamma 1 and no adjustments
    EXPECT_EQ(g.getPixelHeight(), 2);
}

TEST(KT_CG_Graphic, UndecodableFileIsLoggedAndRetried)
{
    Files files;
    StubView view;
    KT_CG_Graphic broken(&view, files.text("broken.png", "not a png"), 0);
    LogCapture log;
    EXPECT_EQ(broken.getWidth(), 256); // the constructor's size stays
    EXPECT_EQ(broken.getHeight(), 256);
    EXPECT_TRUE(broken.didLoadFail());
    // The result is true although nothing could be decoded, so it does not tell a caller that an
    // image exists.
    EXPECT_TRUE(broken.ensureLoaded());
    KT_CG_Context context(4, 4);
    broken.draw(&context, { 0, 0, 4, 4 }, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(context.getBitmap()[i], 0u);
    EXPECT_EQ(countOf(log.take(), "Error! loading broken.png failed!"), 4u); // each use tries again

    // A name with non-ASCII characters is not usable in the message, so the failure is logged with
    // a general text instead of the file name.
    KT_CG_Graphic unnamed(&view, files.url("\xC3\xA9.png"), 0);
    LogCapture log2;
    EXPECT_EQ(unnamed.getImage(), nullptr);
    EXPECT_NE(log2.take().find("Error! loading Image failed! debug KT_CG_Graphic::loadImagePNG_withURL"),
        std::string::npos);
    // Failed loads leave no cache entry, so a later use goes back to the file.
    EXPECT_EQ(KT_CG_Graphic::cachedImageCount(), 0);
}

TEST(KT_CG_Graphic, ProfileChangeIsLoggedForCachedImages)
{
    Files files;
    const platform::URL url = files.png("p.png", 1, 1, { 1, 2, 3, 255 });
    StubView view;
    KT_CG_Graphic g(&view, url, 0);
    ASSERT_TRUE(g.getImage());
    view.profileUpdates = 3;
    // Drops the only image of this file, so the next graphic has to decode it under the new count.
    g.release(false);
    EXPECT_EQ(KT_CG_Graphic::cachedImageCount(), 0);
    KT_CG_Graphic other(&view, url, 0);
    ASSERT_TRUE(other.getImage()); // decodes again, recording the current count
    // Capturing starts after that decode, so the text holds only what the cached load below logs.
    LogCapture log;
    // The graphic still carries count 0 from its first decode while the count is now 3, hence "(0
    // - 3)".
    g.loadIfNeeded(); // from the cache, decoded with another count
    const std::string text = log.take();
    EXPECT_NE(text.find("Pic p.png has wrong ColourSpace (0 - 3)"), std::string::npos);
    EXPECT_EQ(text.find("craeted using other ColourSpace"), std::string::npos); // same space as before
}

TEST(KT_CG_Graphic, UnloadTellsTheControlsAndCacheEndsWithTheLastGraphic)
{
    Files files;
    const platform::URL url = files.png("u.png", 1, 1, { 1, 2, 3, 255 });
    KT_ObjectHost host(8);
    struct Listener : KT_Object {
        std::vector<void*> changed;
        void receiveMessage(KT_Object*, int message, int, void* data) override
        {
            // The data pointer is the graphic that changed; it is kept so that the test can check
            // which one was reported.
            if (message == KT_Graphic::kMessageGraphicChanged)
                changed.push_back(data);
        }
    } listener;
    // The change message is meant for controls, so the listener carries their flag and joins the
    // host that the view hands out.
    listener.flags = KT_Graphic::kFlagControl;
    listener.setHost(&host);
    StubView view;
    view.host = &host;
    {
        KT_CG_Graphic g(&view, url, 0);
        EXPECT_FALSE(g.unload(true)); // no image yet: nothing to tell
        EXPECT_TRUE(listener.changed.empty());
        ASSERT_TRUE(g.getImage());
        // With an image present, unload tells the listener once and loads again at once, so the
        // image and its cache entry are there afterwards.
        EXPECT_FALSE(g.unload(true));
        ASSERT_EQ(listener.changed.size(), 1u);
        EXPECT_EQ(listener.changed[0], &g);
        EXPECT_TRUE(g.hasImage());
        EXPECT_EQ(KT_CG_Graphic::cachedImageCount(), 1);
    }
    // The inner scope has destroyed the only graphic, and its image and cache entry must go with
    // it although the view and the host still exist.
    EXPECT_EQ(KT_CG_Graphic::liveImageCount(), 0);
    EXPECT_EQ(KT_CG_Graphic::cachedImageCount(), 0);
}

TEST(KT_CG_Graphic, GuiEditorSetupLoadsWhenUsed)
{
    Files files;
    const platform::URL url = files.png("e.png", 3, 2, std::vector<uint8_t>(24, 255));
    StubView view;
    KT_CG_Graphic plain(&view, url, 0);
    // Outside the editor set-up, marking a graphic as used does not load it.
    plain.markUsed(nullptr);
    EXPECT_FALSE(plain.hasImage());
    view.guiEditor = true;
    KT_CG_Graphic edited(&view, url, 0);
    edited.markUsed(nullptr);
    EXPECT_TRUE(edited.hasImage());
    edited.markUsed(nullptr); // loads again, the earlier image released
    EXPECT_TRUE(edited.hasImage());
}

TEST(KT_CG_Graphic, GraphicFromAnImage)
{
    auto* pixels = new uint8_t[4 * 6] {};
    // The image takes over the pixels and frees them through this callback, which must use
    // delete[] to match the new[] above. The 24 bytes are 3 x 2 pixels of 4 bytes.
    auto image = std::make_shared<cg::Image>(3, 2, pixels, [](uint8_t* p) { delete[] p; }, true,
        cg::ColorSpace::deviceRGB());
    KT_CG_Graphic g(image, std::string(40, 'c'));
    EXPECT_EQ(std::string(g.getName()), std::string(30, 'c'));
    EXPECT_EQ(g.getWidth(), 3);
    EXPECT_EQ(g.getHeight(), 2);
    EXPECT_EQ(g.getImage(), image);
    // This graphic has no file behind it, so once its image is released it cannot be loaded again.
    g.release(false);
    LogCapture log;
    g.loadIfNeeded(); // no file: nothing to load
    EXPECT_FALSE(g.hasImage());
}

TEST(KT_CG_Graphic, DrawsIntoAPlatformContext)
{
    Files files;
    // Red above blue.
    const platform::URL url = files.png("d.png", 1, 2, { 255, 0, 0, 255, 0, 0, 255, 255 });
    StubView view;
    KT_CG_Graphic g(&view, url, 0);
    KT_CG_Context context(4, 4);
    g.draw(&context, { 0, 0, 4, 4 }, 0);
    const auto* out = reinterpret_cast<const uint8_t*>(context.getBitmap());
    // The two rows are stretched to four, so the top left pixel is pure red.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], 0);
    // Row 3 starts at 3 x 4 pixels x 4 bytes = 48, and + 2 picks blue: the bitmap is stored from
    // the top row down.
    EXPECT_EQ(out[(3 * 4) * 4 + 2], 255);

    KT_CG_Context faded(4, 4);
    g.drawFrame(&faded, { 0, 0, 4, 4 }, 0, 0, 0, 0, 0.5f);
    const auto* half = reinterpret_cast<const uint8_t*>(faded.getBitmap());
    // An opaque pixel at opacity 0.5 has alpha of about 127.5; the tolerance allows for rounding.
    EXPECT_NEAR(half[3], 128, 2);
}

TEST(KT_CG_Graphic, MultiFrameGraphicTakesFramesFromFiles)
{
    Files files;
    StubView view;
    KT_MultiFrameGraphic knob(&view, 0);
    knob.setName("Knob_rot90");
    // Added in the wrong order on purpose of the next check: frame 0 must be k0, so frames are
    // ordered by name and not by insertion. The 140 bytes are 5 x 7 x 4.
    knob.add(new KT_CG_Graphic(&view, files.png("k1.png", 5, 7, std::vector<uint8_t>(140, 255)), 0));
    knob.add(new KT_CG_Graphic(&view, files.png("k0.png", 5, 7, std::vector<uint8_t>(140, 255)), 0));
    EXPECT_STREQ(knob.getFrame(0)->getName(), "k0");
    EXPECT_EQ(knob.getWidth(), 256); // no frame loaded yet
    knob.markUsed(nullptr);          // takes the first frame's size, which loads it
    EXPECT_EQ(knob.getWidth(), 5);
    EXPECT_EQ(knob.getHeight(), 7);
    KT_CG_Context context(10, 10);
    knob.draw(&context, { 0, 0, 10, 10 }, 1.0f);
    // A row has 10 x 4 = 40 bytes, so this is the alpha of the pixel in row 5, column 5, next to
    // the centre.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(context.getBitmap())[5 * 40 + 20 + 3], 255);
    EXPECT_TRUE(knob.getFrame(1));
}

TEST(KT_CG_Graphic, PreloadOnAWorkerWhileTheMainThreadDraws)
{
    Files files;
    StubView view;
    std::vector<std::unique_ptr<KT_CG_Graphic>> graphics;
    for (int i = 0; i < 12; ++i) {
        // Twelve graphics share four files, three to a file, so the two threads compete for the
        // same cache entries. The files are all written before the worker starts.
        graphics.push_back(std::make_unique<KT_CG_Graphic>(&view,
            files.png("w" + std::to_string(i % 4) + ".png", 8, 8, std::vector<uint8_t>(256, 200)), 0));
        graphics.back()->markUsed(nullptr);
    }
    std::thread loader([&] {
        // As the image-loader thread: passes of at most ten loads until a pass loads nothing.
        for (;;) {
            int loaded = 0;
            for (auto& g : graphics)
                g->receiveMessage(nullptr, KT_Graphic::kMessagePreload, 0, &loaded);
            // The counter starts at zero for each pass, so the worker ends after a pass in which
            // no graphic had anything to load.
            if (loaded == 0)
                break;
        }
    });
    KT_CG_Context context(8, 8);
    for (int round = 0; round < 20; ++round)
        for (auto& g : graphics) {
            // Drawing loads a missing image on this thread, possibly while the worker is loading
            // the same file.
            g->draw(&context, { 0, 0, 8, 8 }, 0);
            // Releasing halfway forces the following rounds to load again, and may give the worker
            // more to do. It happens in one round only, so the worker does run out of work.
            if (round == 10)
                g->release(false);
        }
    // The worker uses the graphics by reference, so it must have ended before they are checked and
    // destroyed.
    loader.join();
    for (auto& g : graphics)
        EXPECT_EQ(g->getWidth(), 8);
    // There is at most one entry for each of the four files, however the two threads interleaved.
    EXPECT_LE(KT_CG_Graphic::cachedImageCount(), 4);
}

} // namespace
