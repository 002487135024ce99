// Graphics: names, tree rules, summed adjustments, setup lines, the pixel pass
// of PNG graphics and the frame selection of multi-frame graphics.
#include "KT_IViewServices.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_ObjectHost.h"
#include "KT_PngGraphic.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// One recorded drawing request. viaDraw tells which entry point was used: draw() receives no angle
// or alpha, so those entries carry the fixed values 0 and 1.
struct DrawCall {
    std::string frame;
    float value, angle, alpha;
    bool viaDraw;
};
using DrawLog = std::vector<DrawCall>;

// A plain graphic that records what it is asked to draw.
class TestGraphic : public KT_Graphic {
public:
    // The log is borrowed, not owned, and must outlive the drawing calls. With the default null
    // log nothing is recorded, which suits the tests that only look at the tree.
    TestGraphic(const char* name, DrawLog* log = nullptr, int theme = 0)
        : KT_Graphic(nullptr, theme)
        , mLog(log)
    {
        // Runs after the base constructor and so replaces the default name that it assigned. A
        // null name ends up as an empty string.
        setName(name);
    }
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float value, float angle, float alpha) override
    {
        if (mLog)
            mLog->push_back({ getName(), value, angle, alpha, false });
    }
    void draw(KT_Context*, const KT_Rect&, float value) override
    {
        // Does not forward to drawFrame(), so one request leaves exactly one entry and the two
        // entry points stay distinguishable in the log.
        if (mLog)
            mLog->push_back({ getName(), value, 0, 1, true });
    }
    int unloads = 0;
    bool failUnload = false;
    bool unload(bool follow) override
    {
        ++unloads;
        // The base call stands on the left of the ||, so its walk over the tree still happens when
        // failUnload is set. A true result from either side is passed on.
        return KT_Graphic::unload(follow) || failUnload;
    }

private:
    DrawLog* mLog;
};

// A PNG graphic without a platform: loading marks the image present.
class TestPng : public KT_PngGraphic {
public:
    explicit TestPng(const char* file, KT_IViewServices* viewMan = nullptr)
        : KT_PngGraphic(viewMan, file, 0)
    {
    }
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override {}
    bool hasImage() const override { return loaded; }
    // Assigns and negates in one expression: loaded becomes true and the result is false. It
    // leaves loads alone, so that counter reflects loadIfNeeded() calls alone.
    bool ensureLoaded() override { return !(loaded = true); }
    // Counts each call, even when the image is already present, so a test can see whether the
    // message handler skipped the call.
    void loadIfNeeded() override
    {
        loaded = true;
        ++loads;
    }
    bool loaded = false;
    int loads = 0;
};

// Sends a message whose data pointer is an open FILE and returns the text that the graphic wrote
// to it. The stream is told of one byte less than the zeroed buffer holds, so the text stays
// terminated even when it fills the stream.
std::string written(KT_Graphic& g, int message = KT_Graphic::kMessageWriteSetup)
{
    char buffer[2048] = {};
    std::FILE* f = fmemopen(buffer, sizeof(buffer) - 1, "w");
    g.receiveMessage(nullptr, message, 0, f);
    // Closing flushes the stream into the buffer, so it has to come before the buffer is read.
    std::fclose(f);
    return buffer;
}

TEST(KT_Graphic, ConstructionDefaults)
{
    // The counter is shared by all graphics and depends on which tests ran before, so it is
    // compared with a value read here instead of a fixed number.
    const int counter = KT_Graphic::graphicCounter();
    TestGraphic g("x");
    EXPECT_EQ(KT_Graphic::graphicCounter(), counter + 1);
    TestGraphic unnamed(nullptr);
    EXPECT_STREQ(unnamed.getName(), "");
    EXPECT_EQ(g.getFlags() & KT_Graphic::kFlagGraphic, KT_Graphic::kFlagGraphic);
    EXPECT_EQ(g.getWidth(), 256);
    EXPECT_EQ(g.getHeight(), 256);
    EXPECT_TRUE(g.isScalable());
    EXPECT_FALSE(g.hasAlpha());
    EXPECT_EQ(g.getGraphicClass(), KT_Graphic::kClassPlain);
    EXPECT_STREQ(g.getTypeName(), "no type");
}

// The default name uses the counter as it stood before the construction: if it reads 5 here, the
// two graphics are "Shape 5" and "Shape 6". Plain never calls setName(), so the constructor's name
// is what gets checked.
TEST(KT_Graphic, DefaultNameCountsGraphics)
{
    struct Plain : KT_Graphic {
        Plain() : KT_Graphic(nullptr, 3) {}
        void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override {}
    };
    const int counter = KT_Graphic::graphicCounter();
    Plain a;
    Plain b;
    EXPECT_EQ(std::string(a.getName()), "Shape " + std::to_string(counter));
    EXPECT_EQ(std::string(b.getName()), "Shape " + std::to_string(counter + 1));
    EXPECT_EQ(a.getTheme(), 3);
}

// The name is the file text without its last four characters, whatever they are, provided that it
// is longer than four: "abcde" becomes "a", while "abcd" stays whole. The longest text in the
// table has 30 characters and still yields a 26-character name.
TEST(KT_PngGraphic, NamesFromTheFileText)
{
    struct Case {
        const char* file;
        std::string name;
    };
    const std::string forty(40, 'k');
    const int counter = KT_Graphic::graphicCounter();
    for (const Case& c : { Case { "knob.png", "knob" }, Case { "abcd", "abcd" }, Case { "abcde", "a" },
             Case { "", "" }, Case { "exactly_thirty_chars_long_.png", "exactly_thirty_chars_long_" } }) {
        TestPng png(c.file);
        EXPECT_EQ(png.getName(), c.name) << c.file;
        EXPECT_STREQ(png.getFileName(), c.file);
        EXPECT_EQ(png.getGraphicClass(), KT_Graphic::kClassPng);
        EXPECT_STREQ(png.getTypeName(), "png");
        EXPECT_EQ(png.getCount(), 1);
        EXPECT_EQ(png.getPixelHeight(), 1);
    }
    // Forty characters are too many for a name, so a numbered one is used instead. Five graphics
    // were built in the loop and this is the sixth. Unlike "Shape" names, this number includes the
    // graphic's own construction.
    TestPng longName(forty.c_str());
    EXPECT_EQ(longName.getName(), "png " + std::to_string(counter + 6)); // the counter after its own construction
    // The stored file text is limited to 63 characters, and the rest is dropped.
    const std::string seventy(70, 'f');
    TestPng cut(seventy.c_str());
    EXPECT_EQ(std::string(cut.getFileName()), std::string(63, 'f'));
}

TEST(KT_Graphic, ChildrenMustBeGraphics)
{
    TestGraphic parent("parent");
    KT_GuiObject stranger;
    LogCapture log;
    // The stranger lives on the stack, which works because add() refuses it and the parent never
    // takes it over. The accepted child below is allocated with new and left to the tree.
    parent.add(&stranger);
    EXPECT_NE(log.take().find("TROUBLE in KT_Graphic::add! you can only add KT_Graphics as children of "
                              "KT_Graphic.. right? call will be ignored"),
        std::string::npos);
    EXPECT_EQ(parent.firstChild, nullptr);
    parent.add(new TestGraphic("child"));
    EXPECT_STREQ(parent.firstChild->getName(), "child");
}

// The list is a (theme 0, with a child inner of theme 1), b (theme 0) and inner (theme 2). Name
// and theme must both match, and the search covers children as well as following siblings, so the
// two graphics called inner are told apart by theme alone.
TEST(KT_Graphic, FindGraphicByNameAndTheme)
{
    auto* first = new TestGraphic("a", nullptr, 0);
    first->add(new TestGraphic("inner", nullptr, 1));
    first->addSibling(new TestGraphic("b", nullptr, 0));
    first->addSibling(new TestGraphic("inner", nullptr, 2));
    // Owning the first node is enough, since the child and the siblings hang from it.
    std::unique_ptr<KT_Graphic> list(first);
    EXPECT_EQ(list->findGraphic("b", 0)->getName(), std::string("b"));
    EXPECT_EQ(list->findGraphic("inner", 1)->getTheme(), 1);
    EXPECT_EQ(list->findGraphic("inner", 2)->getTheme(), 2);
    // The name exists, but only with theme 0, so a request for theme 1 finds nothing. A null name
    // is accepted and also finds nothing.
    EXPECT_EQ(list->findGraphic("b", 1), nullptr);
    EXPECT_EQ(list->findGraphic(nullptr, 0), nullptr);
}

// getAdjustment() returns the graphic's own amount plus those of its parents: for exposure 3 +
// (-3) = 0, for hue 0 + 20 = 20. The indexes 6 and -1 both yield 0.
TEST(KT_Graphic, AdjustmentsAddUpAlongTheParents)
{
    auto multi = std::make_unique<KT_MultiFrameGraphic>(nullptr, 0);
    auto* frame = new TestGraphic("frame");
    multi->add(frame);
    frame->setAdjustment(KT_Graphic::kExposure, 3);
    multi->setAdjustment(KT_Graphic::kExposure, -3);
    multi->setAdjustment(KT_Graphic::kHue, 20);
    EXPECT_EQ(frame->getAdjustment(KT_Graphic::kExposure), 0);
    EXPECT_EQ(frame->getAdjustment(KT_Graphic::kHue), 20);
    EXPECT_EQ(frame->getAdjustment(6), 0);
    EXPECT_EQ(frame->getAdjustment(-1), 0);

    // With hue back at 0, the frame's exposure sum is 3 - 3 = 0, yet hasAdjustments() still
    // answers true. It looks at the sums along the parents too, so opposite amounts that cancel
    // out in the frame do not hide the parent's.
    multi->setAdjustment(KT_Graphic::kHue, 0);
    LogCapture log;
    EXPECT_TRUE(frame->hasAdjustments()); // the parent's own sum is -3
    const std::string text = log.take();
    EXPECT_NE(text.find(" Adjustment 0 = -3.0"), std::string::npos);
    // Both amounts must go back to 0: clearing the parent alone would leave the frame with its own
    // 3.
    multi->setAdjustment(KT_Graphic::kExposure, 0);
    frame->setAdjustment(KT_Graphic::kExposure, 0);
    EXPECT_FALSE(frame->hasAdjustments());
}

// Each markUsed() raises the graphic's own count, but the children are marked only on the first
// use, so after two calls the counts are 2 and 1.
TEST(KT_Graphic, UseMarksChildrenOnce)
{
    TestGraphic parent("parent");
    auto* child = new TestGraphic("child");
    parent.add(child);
    parent.markUsed(nullptr);
    parent.markUsed(nullptr);
    EXPECT_EQ(parent.getUseCount(), 2u);
    EXPECT_EQ(child->getUseCount(), 1u);
}

TEST(KT_Graphic, UnloadWalksChildrenAndSiblings)
{
    auto* first = new TestGraphic("a");
    auto* child = new TestGraphic("child");
    auto* sibling = new TestGraphic("b");
    first->add(child);
    first->addSibling(sibling);
    std::unique_ptr<KT_Graphic> list(first);
    // A failing sibling makes the reach of each unload() visible in its return value, where true
    // stands for a failure.
    sibling->failUnload = true;
    // Without the follow flag the walk takes in the graphic and its child but stops short of the
    // sibling, whose failure therefore does not show.
    EXPECT_FALSE(list->unload(false));
    EXPECT_EQ(child->unloads, 1);
    EXPECT_EQ(sibling->unloads, 0);
    EXPECT_TRUE(list->unload(true));
    EXPECT_EQ(sibling->unloads, 1);
    // The sibling still has failUnload set, so the result of release() does not reflect that
    // failure.
    EXPECT_FALSE(list->release(true));
}

// Properties are set from text, read back through the getters and records, then written as setup
// lines. Text that is rejected leaves the earlier value in place, so height stays at its default
// of 256, and an unknown property name has no effect.
TEST(KT_Graphic, SetupLinesAndProperties)
{
    TestGraphic g("Dial");
    g.setPathIndex(2);
    g.setProperty("width", 0, "40.5");
    g.setProperty("height", 0, "0");   // ignored: not above 0
    g.setProperty("height", 0, "abc"); // ignored: unreadable
    g.setProperty("scalable", 0, "no");
    g.setProperty("Exposure", 0, "1.5");
    g.setProperty("Nothing", 0, "7");
    EXPECT_EQ(g.getWidth(), 40.5f);
    EXPECT_EQ(g.getHeight(), 256);
    EXPECT_FALSE(g.isScalable());
    EXPECT_EQ(g.getOwnAdjustment(KT_Graphic::kExposure), 1.5f);

    KT_View_Property records[8];
    // There is room for eight records and five are filled. The smaller capacity further down cuts
    // the list to two, so the result is the number of records written, not the number that exist.
    ASSERT_EQ(g.getProperties(records, 8), 5);
    const char* names[] = { "Exposure", "Offset", "Gamma", "Hue", "Saturation" };
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(records[i].name, names[i]);
        EXPECT_EQ(records[i].kind, KT_View_Property::kFloat);
    }
    EXPECT_EQ(g.getProperties(records, 2), 2);

    // Writing the setup also logs a line for each adjustment written, so the capture has to start
    // before written() is called.
    LogCapture log;
    // Width, height and scalable are written even where they hold the default, as height does
    // here. Of the five adjustments only Exposure differs from 0, and it is the only one that gets
    // a line.
    EXPECT_EQ(written(g),
        "\n\nGRAPHIC name='Dial' path='2' type='no type'"
        "\nGR_PROPERTY graphic='Dial' name='width' id='0' value='40.50'"
        "\nGR_PROPERTY graphic='Dial' name='height' id='0' value='256.00'"
        "\nGR_PROPERTY graphic='Dial' name='scalable' id='0' value='no'"
        "\nGR_PROPERTY graphic='Dial' name='Exposure' id='0' value='1.50'");
    EXPECT_NE(log.take().find("0 Dial Property Exposure"), std::string::npos);
    // A plain graphic has its whole setup in the first pass and adds nothing in the second.
    EXPECT_EQ(written(g, KT_Graphic::kMessageWriteSetupSecondPass), "");
    g.setEditFlags(false, true, false);
    EXPECT_EQ(written(g), ""); // immutable: built in
}

// The names are compared first, with case, up to the empty entry that ends the list. Text that
// matches no name is read as a number: " 7" gives 7 although the list has just two names, while
// "3x" has a trailing letter and gives -1. A null list skips the name step.
TEST(KT_View_Property, FindEnumIndex)
{
    const KT_View_Property::ItemName items[] = { "off", "on", "" };
    EXPECT_EQ(KT_View_Property::findEnumIndex(items, "on"), 1);
    EXPECT_EQ(KT_View_Property::findEnumIndex(items, "On"), -1);
    EXPECT_EQ(KT_View_Property::findEnumIndex(items, " 7"), 7);
    EXPECT_EQ(KT_View_Property::findEnumIndex(items, ""), 0);
    EXPECT_EQ(KT_View_Property::findEnumIndex(nullptr, "3x"), -1);
}

TEST(KT_PngGraphic, SetupAndPreloadMessages)
{
    TestPng png("knob.png");
    EXPECT_EQ(written(png), ""); // PNG graphics write no setup lines
    // The message's data pointer leads to a counter shared by the graphics of one preload pass. A
    // graphic loads only if it has been used, has no image yet and the counter is below ten, and
    // it then adds one to the counter.
    int loaded = 0;
    png.receiveMessage(nullptr, KT_Graphic::kMessagePreload, 0, &loaded);
    EXPECT_EQ(png.loads, 0); // unused graphics are not preloaded
    png.markUsed(nullptr);
    loaded = 10;
    png.receiveMessage(nullptr, KT_Graphic::kMessagePreload, 0, &loaded);
    EXPECT_EQ(png.loads, 0); // this pass has loaded its ten
    // One load is still free in this pass, so the graphic loads and brings the counter to ten.
    loaded = 9;
    png.receiveMessage(nullptr, KT_Graphic::kMessagePreload, 0, &loaded);
    EXPECT_EQ(png.loads, 1);
    EXPECT_EQ(loaded, 10);
    // The counter is back at 0 and the graphic is in use, so the image already present is the one
    // thing left that can prevent a load.
    loaded = 0;
    png.receiveMessage(nullptr, KT_Graphic::kMessagePreload, 0, &loaded);
    EXPECT_EQ(png.loads, 1); // already has its image
}

// The child is in the tree but is not found, because the search follows the sibling chain and does
// not descend.
TEST(KT_PngGraphic, FindByFileNameSearchesSiblingsOnly)
{
    auto* first = new TestPng("a.png");
    first->add(new TestPng("child.png"));
    first->addSibling(new TestPng("b.png"));
    std::unique_ptr<KT_Graphic> list(first);
    EXPECT_STREQ(first->findByFileName("b.png")->getName(), "b");
    EXPECT_EQ(first->findByFileName("child.png"), nullptr);
}

// ---- pixel pass ----

struct PixelCase {
    const char* what;
    float gammaFactor;
    int adjustment;
    float amount;
    std::vector<uint8_t> in, out;
};

TEST(KT_PngGraphic, PixelPass)
{
    // Gamma raises each channel to 1 / factor: 128 / 255 = 0.502, to the power 1 / 1.3, is 0.588,
    // which gives 150. Saturation 50 on grey 100 keeps the maximum and halves the other two
    // channels, because grey has hue 0, which is red. Value 10 adds a tenth of 255, so 100 becomes
    // 125.5 and is stored as 126. Results above 255 are clamped. In the transparent case the
    // offset is too small to change a byte but still leaves the neutral path: 64 / 128 of 255 is
    // 127.5, times 128 / 256 is 63.75, stored as 63.
    const PixelCase cases[] = {
        { "neutral keeps premultiplied values", 1.0f, -1, 0, { 10, 20, 30, 40, 100, 100, 100, 255 },
            { 10, 20, 30, 40, 100, 100, 100, 255 } },
        { "gamma factor within 0.001 is neutral", 1.0009f, -1, 0, { 128, 128, 128, 255 }, { 128, 128, 128, 255 } },
        { "gamma factor 1.3", 1.3f, -1, 0, { 128, 0, 255, 255 }, { 150, 0, 255, 255 } },
        { "gamma factor 0.8", 0.8f, -1, 0, { 128, 64, 255, 255 }, { 108, 45, 255, 255 } },
        { "saturation on grey", 1.0f, KT_Graphic::kSaturation, 50, { 100, 100, 100, 255 }, { 100, 50, 50, 255 } },
        { "value lifts grey", 1.0f, KT_Graphic::kValue, 10, { 100, 100, 100, 255 }, { 126, 126, 126, 255 } },
        { "hue turns red to green", 1.0f, KT_Graphic::kHue, 120, { 255, 0, 0, 255 }, { 0, 255, 0, 255 } },
        { "hue below zero wraps into the last sector", 1.0f, KT_Graphic::kHue, -30, { 255, 0, 0, 255 },
            { 255, 0, 128, 255 } },
        { "offset in 1/255 steps", 1.0f, KT_Graphic::kOffset, 10, { 0, 100, 250, 255 }, { 10, 110, 255, 255 } },
        { "exposure 3 doubles", 1.0f, KT_Graphic::kExposure, 3, { 50, 128, 0, 255 }, { 100, 255, 0, 255 } },
        { "transparent: unpremultiplied, adjusted, premultiplied by 256", 1.0f, KT_Graphic::kOffset, 0.0001f,
            { 64, 0, 128, 128, 5, 5, 5, 0 }, { 63, 0, 127, 128, 0, 0, 0, 0 } },
    };
    for (const PixelCase& c : cases) {
        TestPng png("p.png");
        if (c.adjustment >= 0)
            png.setAdjustment(c.adjustment, c.amount);
        // The pass works in place, so it gets a copy and the table entry stays unchanged.
        std::vector<uint8_t> pixels = c.in;
        // The length is counted in pixels, not bytes: eight bytes are two pixels.
        png.processPixels(pixels.data(), pixels.size() / 4, c.gammaFactor);
        EXPECT_EQ(pixels, c.out) << c.what;
    }
}

// A single alpha below 255, even 254, sets the flag, and the opaque pixel after it does not clear
// it again. Both runs use neutral settings, so alpha is checked even when no colour has to change.
TEST(KT_PngGraphic, PixelPassRecordsTransparency)
{
    TestPng png("p.png");
    std::vector<uint8_t> opaque { 1, 2, 3, 255 };
    png.processPixels(opaque.data(), 1, 1.0f);
    EXPECT_FALSE(png.hasAlpha());
    std::vector<uint8_t> clear { 0, 0, 0, 254, 1, 2, 3, 255 };
    png.processPixels(clear.data(), 2, 1.0f);
    EXPECT_TRUE(png.hasAlpha());
}

// The frame has no adjustment of its own. The 50 comes from its parent, and the result equals that
// of the same saturation set directly on a graphic.
TEST(KT_PngGraphic, PixelPassUsesParentAdjustments)
{
    KT_MultiFrameGraphic multi(nullptr, 0);
    auto* frame = new TestPng("f.png");
    multi.add(frame);
    multi.setAdjustment(KT_Graphic::kSaturation, 50);
    std::vector<uint8_t> pixel { 100, 100, 100, 255 };
    frame->processPixels(pixel.data(), 1, 1.0f);
    EXPECT_EQ(pixel, (std::vector<uint8_t> { 100, 50, 50, 255 }));
}

// ---- multi-frame graphics ----

std::unique_ptr<KT_MultiFrameGraphic> filmstrip(const char* name, int frames, DrawLog* log)
{
    auto multi = std::make_unique<KT_MultiFrameGraphic>(nullptr, 0);
    multi->setName(name);
    for (int i = frames - 1; i >= 0; --i) { // added out of order on purpose
        char frameName[32];
        std::snprintf(frameName, sizeof frameName, "f%02d", i);
        multi->add(new TestGraphic(frameName, log));
    }
    return multi;
}

TEST(KT_MultiFrameGraphic, NameSetsRotationAndLED)
{
    // One object is renamed instead of building a second, because the outcome of the second name
    // depends on what the first one left behind.
    KT_MultiFrameGraphic g(nullptr, 0);
    g.setName("Knob_rot270");
    EXPECT_EQ(g.getRotation(), 270);
    EXPECT_FALSE(g.isLED());
    g.setName("Lamp_LED_rot0");
    EXPECT_EQ(g.getRotation(), 270); // never cleared; 0 is not taken
    EXPECT_TRUE(g.isLED());
    EXPECT_STREQ(g.getTypeName(), "multi");
}

TEST(KT_MultiFrameGraphic, FramesStayInNameOrder)
{
    KT_MultiFrameGraphic g(nullptr, 0);
    // The pointer is kept to tell the two frames called "b" apart. This one is added last and must
    // end up behind the equal name already there, at index 2, but ahead of "c".
    auto* secondB = new TestGraphic("b");
    for (KT_Graphic* frame : { static_cast<KT_Graphic*>(new TestGraphic("b")), static_cast<KT_Graphic*>(new TestGraphic("a")),
             static_cast<KT_Graphic*>(new TestGraphic("c")), static_cast<KT_Graphic*>(secondB) })
        g.add(frame);
    std::string order;
    for (KT_Tree* node = g.firstChild; node; node = node->next) {
        order += node->getName();
        EXPECT_EQ(node->parent, &g);
    }
    EXPECT_EQ(order, "abbc");
    EXPECT_EQ(g.getFrame(2), secondB);
    EXPECT_EQ(g.getFrameCount(), 4);
    EXPECT_EQ(g.indexOfFrame("c"), 3);
    EXPECT_EQ(g.indexOfFrame("z"), -1);
    EXPECT_STREQ(g.findFrame("c")->getName(), "c");
    char name[32];
    // An index past the end is limited to the last frame, so 99 gives "c". Without frames the name
    // is empty and getFrame() returns null.
    g.getFrameName(99, name);
    EXPECT_STREQ(name, "c");

    KT_GuiObject stranger;
    LogCapture log;
    g.add(&stranger); // refused even when frames exist
    EXPECT_NE(log.take().find("TROUBLE in KT_Graphic::add!"), std::string::npos);
    EXPECT_EQ(g.getFrameCount(), 4);

    KT_MultiFrameGraphic empty(nullptr, 0);
    EXPECT_EQ(empty.getFrame(0), nullptr);
    empty.getFrameName(0, name);
    EXPECT_STREQ(name, "");
}

// With 31 frames, x = value * 30 and neighbouring frames are 270 / 30 = 9 degrees apart. The two
// frames around x are drawn, each turned by (index - x) * 9. The lower one has full alpha and the
// upper one the fraction of x. At 0.5, x is exactly 15, so f16 is still drawn, with alpha 0.
TEST(KT_MultiFrameGraphic, RotationCrossFade)
{
    DrawLog log;
    auto knob = filmstrip("Knob_rot270", 31, &log);
    knob->drawFrame(nullptr, {}, 0, 0, 0.5f, 0, 1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].frame, "f15");
    EXPECT_FLOAT_EQ(log[0].angle, 0);
    EXPECT_FLOAT_EQ(log[0].alpha, 1);
    EXPECT_EQ(log[1].frame, "f16");
    EXPECT_FLOAT_EQ(log[1].angle, 9);
    EXPECT_FLOAT_EQ(log[1].alpha, 0);

    log.clear();
    knob->drawFrame(nullptr, {}, 0, 0, 0.25f, 0, 1); // x = 7.5
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].frame, "f07");
    EXPECT_FLOAT_EQ(log[0].angle, -4.5f);
    EXPECT_FLOAT_EQ(log[1].angle, 4.5f);
    EXPECT_FLOAT_EQ(log[1].alpha, 0.5f);

    // At either end one frame is enough, and it is drawn through draw() without rotation or
    // fading.
    for (float t : { 0.0f, 1.0f }) {
        log.clear();
        knob->drawFrame(nullptr, {}, 0, 0, t, 0, 1);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].frame, t == 0 ? "f00" : "f30");
        EXPECT_TRUE(log[0].viaDraw);
    }
}

// Ten frames make nine steps, and value * 9 is rounded: 0.45 gives 4.05 and f04, 0.5 gives 4.5 and
// f05, 1.0 gives f09. The frame receives the original value unchanged.
TEST(KT_MultiFrameGraphic, FilmstripPicksTheNearestFrame)
{
    DrawLog log;
    auto strip = filmstrip("Strip", 10, &log);
    struct Case {
        float t;
        const char* frame;
    };
    for (const Case& c : { Case { 0.45f, "f04" }, Case { 0.5f, "f05" }, Case { 1.0f, "f09" } }) {
        log.clear();
        strip->draw(nullptr, {}, c.t);
        ASSERT_EQ(log.size(), 1u) << c.t;
        EXPECT_EQ(log[0].frame, c.frame) << c.t;
        EXPECT_FLOAT_EQ(log[0].value, c.t);
    }
    log.clear();
    for (float t : { 1.5f, -1.0f, std::nanf("") })
        strip->draw(nullptr, {}, t); // past the frames: nothing
    EXPECT_TRUE(log.empty());
}

TEST(KT_MultiFrameGraphic, FramesDestroyedElsewhereDrawNothing)
{
    DrawLog log;
    auto strip = filmstrip("Strip", 4, &log);
    // Value 1.0 selects index 3, the frame taken out here, and nothing is drawn in its place. The
    // pointer keeps the detached frame alive, so an entry in the log would be possible if the
    // strip still reached it.
    std::unique_ptr<KT_Tree> last(strip->getFrame(3));
    last->remove();
    strip->draw(nullptr, {}, 1.0f);
    EXPECT_TRUE(log.empty());
}

TEST(KT_MultiFrameGraphic, LedCrossFadesByLevel)
{
    DrawLog log;
    auto led = filmstrip("Power_LED", 5, &log);
    KT_ObjectHost host(8);
    struct Listener : KT_Object {
        int changed = 0;
        void receiveMessage(KT_Object*, int message, int, void*) override { changed += message == 55; }
    } listener;
    // The listener needs the control flag and the same host as the graphic, both in place before
    // the level changes, to receive the notification counted here.
    listener.flags = KT_Graphic::kFlagControl;
    listener.setHost(&host);
    led->setHost(&host);
    led->setLEDLevel(0.6f); // x = 2.4
    EXPECT_EQ(listener.changed, 1);
    // The frames follow from the level, 0.6 * 4 = 2.4, and not from the value 0.5 passed here. f02
    // is drawn at 0.5 and f03 at the fraction 0.4 of that, 0.2. The angle 33 is not handed on.
    led->drawFrame(nullptr, {}, 0, 0, 0.5f, 33, 0.2f);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].frame, "f02");
    EXPECT_FLOAT_EQ(log[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(log[0].angle, 0);
    EXPECT_EQ(log[1].frame, "f03");
    EXPECT_NEAR(log[1].alpha, 0.2f, 1e-5f);
    // The graphic was declared before the host and so is destroyed after it. Detaching it here
    // keeps it from holding on to a host that is gone.
    led->setHost(nullptr);
}

// The size comes from the first frame once that frame has its image, and is 256 until then. After
// it has been taken it stays, even when the image goes away again.
TEST(KT_MultiFrameGraphic, TakesTheFirstFrameSize)
{
    KT_MultiFrameGraphic g(nullptr, 0);
    auto* png = new TestPng("a.png");
    png->setWidth(30);
    png->setHeight(40);
    g.add(png);
    EXPECT_EQ(g.getWidth(), 256); // no frame has its image yet
    png->loaded = true;
    EXPECT_EQ(g.getWidth(), 30);
    EXPECT_EQ(g.getHeight(), 40);
    g.markUsed(nullptr);
    png->loaded = false;
    EXPECT_EQ(g.getWidth(), 30);
    EXPECT_EQ(png->getUseCount(), 1u);
}

} // namespace
