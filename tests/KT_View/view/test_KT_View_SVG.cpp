/*
 * Checks how an SVG graphic turns document text or a file into shape records, and how those
 * records are drawn. Text goes through the constructor or loadFromText; draw then fits the records
 * to a target rectangle, and CapturingContext keeps the resulting paths so that coordinates,
 * colours and widths can be compared as numbers. One case paints a real bitmap instead and reads
 * its pixels. A graphic built on a path reads its file when records are first asked for or when a
 * preload message finds it used, so the order of construction, markUsed and access matters. A load
 * that fails must leave the earlier records and size in place.
 */
#include "KT_View_SVG.h"

#include "ShapeFixture.h"
#include "TempFolder.h"
#include "ViewFixture.h"

#include "KT_SoftwareContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <thread>

namespace {

// Wraps shape markup in an svg root. The size text is inserted as it stands, so a caller can add
// further root attributes, such as the viewBox in the damaged-document test.
std::string doc(const std::string& body, const std::string& size = "width='100' height='100'")
{
    return "<svg xmlns='http://www.w3.org/2000/svg' " + size + ">" + body + "</svg>";
}

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Three key frames at heights 0, 10 and 20. A line is kept as a cubic with three more points, so
// the frames hold 1 + 2 * 3 = 7, 7 and 1 + 3 * 3 = 10 points; the longer last one provokes the
// size warning.
const char* const kMorphWave = "<g id='morph-wave' fill='none' stroke='black'>"
                               "<path d='M0 0 L10 0 L20 0'/><path d='M0 10 L10 10 L20 10'/>"
                               "<path d='M0 20 L10 20 L20 20 L30 20'/></g>";

class SvgGraphicTest : public ViewFixture {
protected:
    std::unique_ptr<KT_View_SVG> fileGraphic(const std::string& name, const std::string& text)
    {
        // The constructor does not read the file; a later access or a preload does.
        return std::make_unique<KT_View_SVG>(viewMan.get(), 0, writeTempFile(folder.path(), name, text).c_str());
    }
    const kt_test::TempFolder folder { "kt_svg" };
};

} // namespace

TEST(SvgGraphic, MorphLayerBlendsItsKeyFrames)
{
    LogCapture log;
    KT_View_SVG g(doc(kMorphWave));
    const std::string warnings = log.take();
    ASSERT_EQ(g.getRecords().size(), 1u);
    const auto& layer = g.getRecords()[0];
    EXPECT_TRUE(layer.isMorph);
    EXPECT_EQ(layer.paths.size(), 3u);
    EXPECT_EQ(layer.morphPointCount, 7);
    EXPECT_EQ(countOf(warnings, "WARNING: morph-wave has morph layer with paths of different size - some poinst "
                                "will be discarted"),
        1);

    struct Case {
        float value;
        float y; // every blended point lies at this height
    };
    // Values from 0 to 1 run across the two gaps between three frames: 0.75 * 2 = 1.5 is halfway
    // from height 10 to height 20, which is 15. Values past either end stick to that end's frame,
    // and NAN counts as 0.
    const Case cases[] = { { 0, 0 }, { 0.5f, 10 }, { 0.75f, 15 }, { 1, 20 }, { 7, 20 }, { -3, 0 }, { NAN, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CapturingContext context;
        g.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, c.value, 0, 1);
        ASSERT_EQ(context.paths.size(), 1u); // the stroke only
        const KT_SegmentArray& s = context.paths[0].segments;
        ASSERT_EQ(s.size(), 3u); // two segments of the seven points, then the break
        EXPECT_EQ(s[0].p0, vec2(0, c.y));
        EXPECT_EQ(s[1].p3, vec2(20, c.y));
        EXPECT_TRUE(s[2].isMarker());
        EXPECT_FALSE(context.paths[0].closed);
    }
}

TEST(SvgGraphic, ConsecutiveShapesOfOneNameAndStyleMerge)
{
    // A shape joins the record before it when both name and paint agree. The two a rectangles
    // share one record, the nameless one is named after its index 1, and the two b rectangles stay
    // apart because red and blue differ, which gives four records.
    const KT_View_SVG g(doc("<rect id='a' width='1' height='1' fill='red'/><rect id='a' x='2' width='1' height='1' fill='red'/>"
                            "<rect width='1' height='1'/>"
                            "<rect id='b' width='1' height='1' fill='red'/><rect id='b' width='1' height='1' fill='blue'/>"));
    ASSERT_EQ(g.getRecords().size(), 4u);
    EXPECT_STREQ(g.getRecords()[0].name, "a");
    EXPECT_EQ(g.getRecords()[0].paths.size(), 2u);
    EXPECT_STREQ(g.getRecords()[1].name, "SVG Shape 1");
    EXPECT_STREQ(g.getRecords()[2].name, "b");
    EXPECT_STREQ(g.getRecords()[3].name, "b");
}

TEST(SvgGraphic, PlacementInTheTargetRectangle)
{
    struct Case {
        const char* parameter;
        float value;
        KT_Rect expected; // where the document's 100 x 50 rectangle lands in 200 x 200
    };
    // The axis scales are 200 / 100 = 2 and 200 / 50 = 4. The default takes the smaller, so the
    // height is 100 and (200 - 100) / 2 = 50 lies above it. borderX 1 leaves a width scale of 1,
    // hence 100 x 50 at (50, 75). A shiftX of 0.5 moves the shape by 0.5 * 2 = 1.
    const Case cases[] = {
        { nullptr, 0, { 0, 50, 200, 100 } },    // uniform scale 2, centred vertically
        { "flexRatio", 1, { 0, 0, 200, 200 } }, // scales 2 and 4
        { "borderX", 1, { 50, 75, 100, 50 } },  // sx halves to 1, uniform 1, centred
        { "shiftX", 0.5f, { 1, 50, 200, 100 } },    // in document units times the scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter ? c.parameter : "defaults");
        KT_View_SVG g(doc("<rect width='100' height='50' stroke='black' stroke-width='2'/>", "width='100' height='50'"));
        if (c.parameter)
            g.setProperty(c.parameter, 0, std::to_string(c.value).c_str());
        CapturingContext context;
        g.draw(&context, KT_Rect { 0, 0, 200, 200 }, nullptr, nullptr, 0, 0, 1);
        // The rectangle has no fill attribute and SVG's default fill is black, so there is a fill
        // first and the stroke second.
        ASSERT_EQ(context.paths.size(), 2u);
        const KT_SegmentArray& s = context.paths[0].segments;
        EXPECT_EQ(s[0].p0, vec2(c.expected.x, c.expected.y));
        EXPECT_EQ(s[1].p0, vec2(c.expected.right(), c.expected.y));
        EXPECT_EQ(s[2].p0, vec2(c.expected.right(), c.expected.bottom()));
        // The closing segment back to the start, then the break.
        EXPECT_EQ(s[3].p3, vec2(c.expected.x, c.expected.y));
        EXPECT_TRUE(s[4].isMarker());
        EXPECT_TRUE(context.paths[1].closed);
    }
    KT_View_SVG g(doc("<rect width='100' height='50' stroke='black' stroke-width='2'/>", "width='100' height='50'"));
    g.setProperty("flexRatio", 0, "1");
    CapturingContext context;
    g.draw(&context, KT_Rect { 0, 0, 200, 200 }, nullptr, nullptr, 0, 0, 1);
    EXPECT_FLOAT_EQ(context.paths[1].width, 4); // stroke widths follow the smaller scale
}

TEST(SvgGraphic, ColourSlotsRecolourEvenWithoutDocumentPaint)
{
    KT_View_SVG g(doc("<rect id='first' width='10' height='10' fill='red'/>"
                      "<rect id='a name longer than twenty-two' width='10' height='10' fill='none' stroke='blue'/>"
                      "<rect id='hidden' width='10' height='10' display='none'/>"));
    // Each record has two slots, the stroke at 2 * index and the fill at 2 * index + 1. The hidden
    // rectangle keeps its pair, so slot numbers do not depend on visibility: 3 * 2 = 6.
    EXPECT_EQ(g.getNumColours(), 6);
    char name[64];
    g.getColourName(1, name, sizeof name);
    // An asterisk marks a slot the document itself paints. Names are cut to 22 characters before
    // the suffix, so the word fill or stroke survives a long id.
    EXPECT_STREQ(name, "first fill*");
    g.getColourName(0, name, sizeof name);
    EXPECT_STREQ(name, "first stroke");
    g.getColourName(3, name, sizeof name);
    EXPECT_STREQ(name, "a name longer than twe fill");
    g.getColourName(2, name, sizeof name);
    EXPECT_STREQ(name, "a name longer than twe stroke*");

    KT_Colour green(nullptr, "green", 0x00ff00ff);
    g.setColour(3, &green); // record 1's fill, which the document leaves unpainted
    CapturingContext context;
    g.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 0.5f);
    ASSERT_EQ(context.paths.size(), 3u); // fill of record 0, fill and stroke of record 1; the hidden one not
    EXPECT_TRUE(context.paths[0].fill);
    EXPECT_FLOAT_EQ(context.paths[0].colour[0], 1);
    EXPECT_FLOAT_EQ(context.paths[0].colour[3], 0.5f); // the opacity reaches the document colours
    EXPECT_TRUE(context.paths[1].fill);
    EXPECT_EQ(context.paths[1].colour, (std::array<float, 4> { 0, 1, 0, 0.5f }));
    EXPECT_FALSE(context.paths[2].fill);

    // Drawn alone, record 1 takes slots 0 and 1.
    g.setVisibleShape(1);
    CapturingContext alone;
    g.draw(&alone, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 1);
    // The green sits in slot 3, which record 1 does not read while drawn alone, so its fill falls
    // back to the document's none and only the blue stroke is left.
    ASSERT_EQ(alone.paths.size(), 1u);
    EXPECT_FALSE(alone.paths[0].fill);
    EXPECT_FLOAT_EQ(alone.paths[0].colour[2], 1);
    // Opacity back at 1 restores the document colour's alpha.
    g.setVisibleShape(-1);
    CapturingContext again;
    g.draw(&again, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 1);
    EXPECT_FLOAT_EQ(again.paths[0].colour[3], 1);
}

TEST(SvgGraphic, PaintsDocumentAndSlotColoursIntoABitmap)
{
    KT_View_SVG g(doc("<rect id='back' width='100' height='100' fill='#ff0000'/>"
                      "<circle id='dot' cx='50' cy='50' r='20' fill='blue'/>"));
    KT_Colour green(nullptr, "green", 0x00ff00ff);
    g.setColour(3, &green); // the dot's fill
    KT_SoftwareContext context(100, 100);
    g.draw(&context, KT_Rect { 0, 0, 100, 100 }, nullptr, nullptr, 0, 0, 1);
    auto pixel = [&](int x, int y) {
        // The row length counts pixels, not bytes, so the offset is taken before the cast; the
        // four bytes are then red, green, blue and alpha.
        const auto* bytes = reinterpret_cast<const uint8_t*>(context.getBitmap() + y * context.getRowLength() + x);
        return std::array<int, 4> { bytes[0], bytes[1], bytes[2], bytes[3] };
    };
    EXPECT_EQ(pixel(5, 5), (std::array<int, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ(pixel(50, 50), (std::array<int, 4> { 0, 255, 0, 255 }));
    EXPECT_EQ(pixel(95, 50), (std::array<int, 4> { 255, 0, 0, 255 }));
}

TEST(SvgGraphic, DamagedDocumentsDrawOrChangeNothing)
{
    const std::string good = doc(std::string(kMorphWave)
        + "<g id='morph-b' fill='red'><path d='M0 0 C1 1 2 2 3 3 Z'/><path d='M0 0 L5 5 L6 6 L7 7 Z'/></g>"
          "<rect id='r' width='10' height='5' rx='2' fill='blue' display='none'/>",
        "width='50' height='30' viewBox='0 0 25 15'");
    KT_View_SVG g(good);
    // The fixed seed makes a failing round repeatable. Each round damages a new copy of the good
    // text, so damage does not pile up, while the graphic carries its state over: a refused load
    // must keep whatever the last accepted one left.
    std::mt19937 random(99);
    for (int round = 0; round < 400; ++round) {
        std::string damaged = good;
        for (int i = 0; i < 3; ++i)
            damaged[random() % damaged.size()] = char(random() & 0xff);
        const size_t before = g.getRecords().size();
        const float width = g.getWidth();
        LogCapture log;
        if (!g.loadFromText(damaged)) {
            EXPECT_EQ(g.getRecords().size(), before);
            EXPECT_EQ(g.getWidth(), width);
        }
        for (const KT_View_SVG::ShapeRecord& r : g.getRecords()) {
            if (!r.isMorph)
                continue;
            // A morph layer blends the same number of points from its paths, so a count above the
            // shortest path would read past its end.
            for (const KT_View_SVG::PathRecord& p : r.paths)
                ASSERT_LE(r.morphPointCount, int(p.points.size()));
        }
        CapturingContext context;
        for (float value : { 0.0f, 0.3f, 0.5f, 1.0f })
            g.draw(&context, KT_Rect { 0, 0, 60, 40 }, nullptr, nullptr, value, 0, 0.5f);
    }
}

TEST_F(SvgGraphicTest, ParametersAdjustedReadAndWritten)
{
    auto g = fileGraphic("placed.svg", doc("<rect id='r' width='10' height='10'/>"));
    EXPECT_STREQ(g->getName(), "placed.svg");
    EXPECT_EQ(g->getNumParameters(), 5);
    EXPECT_STREQ(g->getParameterName(4), "flexRatio");
    EXPECT_EQ(g->findParameter("borderX"), 0);
    EXPECT_EQ(g->findParameter("BorderX"), -1);

    g->setProperty("borderX", 0, "0.98");
    // Five steps up from 0.98 would pass the upper limit, so the value stops at 1.
    g->adjustParameter(0, 5);
    EXPECT_FLOAT_EQ(g->getParameterValue(0), 1.0f);
    const KT_DisplayRecord* hint = viewMan->getDisplayRecord(1);
    // An adjustment also fills a display record: the parameter's name and new number as its value,
    // and the graphic as its source.
    EXPECT_STREQ(hint->value, "borderX: 1.00");
    EXPECT_STREQ(hint->name, "RRParam");
    EXPECT_EQ(hint->source, g.get());
    g->adjustParameter(9, 5); // unknown index: nothing changes, the record is still committed
    EXPECT_STREQ(hint->value, "borderX: 1.00");

    g->setProperty("shiftY", 0, "0.25");
    EXPECT_FLOAT_EQ(g->getParameterValue(3), 0.25f);
    g->setProperty("shiftY", 0, "abc");
    // Text that is no number reads as 0 and replaces the old 0.25 instead of leaving it.
    EXPECT_FLOAT_EQ(g->getParameterValue(3), 0.0f);

    viewMan->addColour(new KT_Colour(viewMan.get(), "Sky", 0x3080ffff));
    g->setProperty("colour", 1, "Sky");
    // The slots are 0 and 1, so id 2 is outside and is dropped; that is why the written text has a
    // single colour line.
    g->setProperty("colour", 2, "Sky"); // one record: two slots
    EXPECT_EQ(g->getColour(1), viewMan->findColour("Sky"));
    const std::string text = written([&](std::FILE* f) { g->writeSetup(f); });
    EXPECT_NE(text.find("GRAPHIC name='placed.svg' path='0' type='scalable vector graphic'"), std::string::npos);
    EXPECT_NE(text.find("GR_PROPERTY graphic='placed.svg' name='colour' id='1' value='Sky'"), std::string::npos);
    EXPECT_NE(text.find("GR_PROPERTY graphic='placed.svg' name='borderX' id='0' value='1.00'"), std::string::npos);
    EXPECT_NE(text.find("GR_PROPERTY graphic='placed.svg' name='flexRatio' id='0' value='0.00'"), std::string::npos);
    EXPECT_EQ(countOf(text, "name='colour'"), 1);
}

TEST_F(SvgGraphicTest, FailedLoadsChangeNothing)
{
    auto g = fileGraphic("good.svg", doc("<rect id='keep' width='10' height='10'/>", "width='40' height='30'"));
    ASSERT_EQ(g->getRecords().size(), 1u);
    // A wrong closing tag, a root other than svg and an empty text all end in the same error,
    // which carries the graphic's name.
    for (const std::string& bad : { std::string("<svg><g></svg>"), std::string("<html/>"), std::string() }) {
        LogCapture log;
        EXPECT_FALSE(g->loadFromText(bad));
        EXPECT_NE(log.take().find("ERROR: SVG text for good.svg not read"), std::string::npos);
    }
    {
        LogCapture log;
        const std::string missing = (folder / "no-such.svg").string();
        EXPECT_FALSE(g->loadFromFile(missing.c_str()));
        EXPECT_NE(log.take().find(missing), std::string::npos);
        EXPECT_FALSE(g->loadFromFile(writeTempFile(folder.path(), "cut.svg", "<svg><rect").c_str()));
    }
    ASSERT_EQ(g->getRecords().size(), 1u);
    EXPECT_STREQ(g->getRecords()[0].name, "keep");
    EXPECT_FLOAT_EQ(g->getWidth(), 40);
    EXPECT_TRUE(g->loadFromText(doc("<rect id='new' width='1' height='1'/>")));
    EXPECT_STREQ(g->getRecords()[0].name, "new");
    EXPECT_FLOAT_EQ(g->getWidth(), 100);

    LogCapture log;
    KT_View_SVG empty(viewMan.get(), 0, (folder / "absent.svg").c_str());
    EXPECT_TRUE(empty.getRecords().empty()); // read at first need
    EXPECT_NE(log.take().find("absent.svg not loaded"), std::string::npos);
    EXPECT_EQ(empty.getNumColours(), 0);
    CapturingContext context;
    empty.draw(&context, KT_Rect { 0, 0, 10, 10 }, nullptr, nullptr, 0, 0, 1);
    EXPECT_TRUE(context.paths.empty());
}

TEST_F(SvgGraphicTest, FileIsReadOnPreloadFromAnyThread)
{
    const std::string text = doc("<rect id='a' width='10' height='10' fill='red'/>", "width='40' height='30'");
    struct Case {
        bool used;
        int loadedBefore; // images the pass has loaded already
        bool loads;
    };
    // A preload reads the file only for a used graphic, and only while the pass has loaded fewer
    // than ten: 9 still loads, 10 does not.
    for (const Case& c : { Case { false, 0, false }, Case { true, 10, false }, Case { true, 9, true } }) {
        auto g = fileGraphic("preload.svg", text);
        EXPECT_FALSE(g->isLoaded());
        if (c.used)
            g->markUsed(nullptr);
        int count = c.loadedBefore;
        std::thread loader([&] { g->receiveMessage(nullptr, KT_Graphic::kMessagePreload, 0, &count); });
        loader.join();
        EXPECT_EQ(g->isLoaded(), c.loads);
        EXPECT_EQ(count, c.loadedBefore + (c.loads ? 1 : 0));
        EXPECT_EQ(g->getRecords().size(), 1u); // the main thread reads it when needed
    }
    // The loader reads while the main thread needs the records: one document, and both sides see it.
    for (int round = 0; round < 20; ++round) {
        auto g = fileGraphic("race.svg", text);
        g->markUsed(nullptr);
        int count = 0;
        std::thread loader([&] { g->receiveMessage(nullptr, KT_Graphic::kMessagePreload, 0, &count); });
        // This asks for the records while the loader may be in the middle of reading, so it must
        // see a whole document and not a partial one; one record gives two slots.
        const int colours = g->getNumColours();
        loader.join();
        EXPECT_EQ(colours, 2);
        EXPECT_EQ(g->getRecords().size(), 1u);
        EXPECT_FLOAT_EQ(g->getWidth(), 40);
        // The loader adds 1 only if it did the reading; when the main thread got there first,
        // count stays 0.
        EXPECT_LE(count, 1);
    }
}
