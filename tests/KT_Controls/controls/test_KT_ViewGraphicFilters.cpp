// The image-filter controls in a pane that renders off screen: which of the drawing context's operations
// run, in which order and with which arguments; which bitmap a filter works on; the gate; and their
// property records.

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_RecordingContext.h"
#include "KT_SoftwareContext.h"
#include "KT_ViewGraphicFilters.h"
#include "KT_View_Pane.h"

#include "../../KT_View/draw/RasterTestSupport.h"
#include "ViewFixture.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

/** A software context that notes the filter operations asked of it (and still runs them). */
class FilterLog : public KT_SoftwareContext {
public:
    using KT_SoftwareContext::KT_SoftwareContext;
    // Of the overrides here, only setBlendMode and fillPath go on to the software context. The
    // others stop at the note, so the bitmap shows no trace of them and a test has to read calls
    // instead.
    void adjustBrightnessContrast(float b, float c) override { note("brightnessContrast", b, c); }
    void applyGamma(float g) override { note("gamma", g); }
    void gaussianBlur(float r) override { note("blur", r); }
    void addNoise(float amount, float seed) override { note("noise", amount, seed); }
    void adjustHSV(float h, float s, float v) override { note("hsv", h, s, v); }
    void setBlendMode(int mode) override
    {
        note("blendMode", float(mode));
        KT_SoftwareContext::setBlendMode(mode);
    }
    void fillPath(const vec2* points, int count, KT_FillPattern* pattern) override
    {
        // Opposite corners of a rectangle are points 0 and 2, so these two describe a four-point
        // fill completely. The path must have at least three points, since points[2] is read
        // without a look at count.
        note("fill", float(count), points[0].x, points[0].y, points[2].x, points[2].y);
        KT_SoftwareContext::fillPath(points, count, pattern);
    }
    void fadeBitmap(float a) override { note("fade", a); }

    // One line per operation, in the order the filter asked for them. Nothing clears the list, so
    // a context that is painted on twice holds the calls of both paints.
    std::vector<std::string> calls;

private:
    // NAN marks an argument that was not given and is skipped below. A NaN that a filter really
    // passed would therefore be missing from the line instead of showing up as a number.
    void note(const char* name, float a, float b = NAN, float c = NAN, float d = NAN, float e = NAN)
    {
        std::string line = name;
        char number[32];
        for (float v : { a, b, c, d, e })
            if (!std::isnan(v)) {
                // %g keeps six significant digits and drops trailing zeros. That hides the error
                // of float values, so 0.3f gives "0.3" and 1.05f gives "1.05", and whole numbers
                // appear without a point, as in "noise 0.3 7005".
                std::snprintf(number, sizeof number, " %g", double(v));
                line += number;
            }
        calls.push_back(line);
    }
};

/** A parent whose off-screen context is whatever the test hands it. */
class Holder : public KT_ViewControl {
public:
    Holder(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
        mIsContainer = true;
    }
    const char* getTypeName() const override { return "Holder"; }
    // Null until a test sets the pointer, which stands for a parent without an off-screen context.
    // Holder does not delete the context, so the test keeps it alive for as long as a paint may
    // ask for it.
    KT_Context* getOffScreenContext() override { return offScreen; }
    KT_Context* offScreen = nullptr;
};

// Builds small control trees for the tests: holder() or offscreenPane() makes a parent at the top
// level, and addFilter() puts a filter into it. Both parent and filter are left visible and out of
// edit mode, the state in which filters run. The tests then mostly call paintTree on the filter
// itself, so parents left over from earlier calls in the same test do not take part.
class Filters : public ViewFixture {
protected:
    void SetUp() override
    {
        // The type names are registered so that createControl can make the four filters from a
        // string. The colour further down has to wait until after the base SetUp, because it needs
        // viewMan.
        KT_View_StandardFilter::registerType();
        KT_View_BumpFilter::registerType();
        KT_View_Shadow::registerType();
        KT_View_PNoise::registerType();
        ViewFixture::SetUp();
        // The editor's built-in white, which the shadow's highlight falls back on.
        viewMan->addColour(new KT_Colour(viewMan.get(), "white", 0xffffffff));
    }
    template <class C>
    C* addFilter(KT_ViewControl* parent, const KT_Rect& bounds = { 12, 24, 20, 10 })
    {
        // The default bounds lie well inside the default parent and are smaller than it, so a
        // result that covers the whole parent cannot come from the filter's own rectangle.
        // Visibility and edit state are set last; a test that wants the filter blocked changes one
        // of them afterwards.
        auto* filter = new C(viewMan.get(), &bounds);
        parent->addControl(filter, -1, false);
        filter->setVisible(true, -1, false);
        filter->setEditState(0);
        return filter;
    }
    Holder* holder(const KT_Rect& bounds = { 10, 20, 40, 30 })
    {
        // The default rectangle spans x 10 to 50 and y 20 to 50. Its size of 40 x 30 is what the
        // contexts in the tests are matched against, and its offset from zero makes a mix-up of
        // window and bitmap coordinates visible.
        auto* h = new Holder(viewMan.get(), bounds);
        viewMan->addControl(h, nullptr);
        h->setVisible(true, -1, false);
        h->setEditState(0);
        return h;
    }
    KT_View_Pane* offscreenPane(const KT_Rect& bounds = { 10, 20, 40, 30 })
    {
        auto* pane = new KT_View_Pane(viewMan.get(), &bounds);
        viewMan->addControl(pane, nullptr);
        pane->setVisible(true, -1, false);
        pane->setEditState(0);
        // Gives the pane a picture of its own, which the filters inside it work on before the pane
        // shows it in the window.
        pane->setUseOffscreen(true);
        return pane;
    }
    /** The calls a standard filter in a 40 x 30 parent makes on a painted context of the parent's size. */
    std::vector<std::string> standardCalls(const std::function<void(KT_View_StandardFilter&)>& set)
    {
        Holder* parent = holder();
        // The position (5, 7) has two different coordinates, so the expected noise seed tells x
        // from y: 7 x 1000 + 5 = 7005.
        auto* filter = addFilter<KT_View_StandardFilter>(parent, { 5, 7, 20, 10 });
        set(*filter);
        // The size has to equal the parent's 40 x 30. With any other size the filter would turn to
        // the parent's off-screen context, which is null here, and calls would stay empty.
        FilterLog painted(40, 30);
        // Shifts the parent's corner at (10, 20) to bitmap pixel (0, 0), as for a context that
        // holds just the parent's area.
        painted.setOrigin(-10, -20);
        filter->paintTree(&painted, { 0, 0, 100, 100 }, true, true, false);
        return painted.calls;
    }
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(Filters, StandardFilterRunsOnlyTheStepsItsSettingsAskFor)
{
    // A row changes the settings of a fresh filter and lists the calls expected in full, so an
    // extra step fails the row as much as a missing one. The first row pins the neutral state:
    // without a colour in its slot the filter does not fill, although its blend mode starts as
    // overlay. Settings that share an operation share a call: brightness with contrast, and hue
    // with saturation and value. Hue is converted to degrees, so 0.5 x 360 = 180.
    struct Case {
        const char* what;
        std::function<void(KT_View_StandardFilter&)> set;
        Calls calls;
    };
    const Case cases[] = {
        { "initial values", [](auto&) {}, {} },
        { "brightness", [](auto& f) { f.brightness = 0.25f; }, { "brightnessContrast 0.25 0" } },
        { "contrast", [](auto& f) { f.contrast = -0.5f; }, { "brightnessContrast 0 -0.5" } },
        { "gamma", [](auto& f) { f.gamma = 1.5f; }, { "gamma 1.5" } },
        { "gauss 1 does not blur", [](auto& f) { f.gauss = 1; }, {} },
        { "gauss above 1 blurs", [](auto& f) { f.gauss = 1.05f; }, { "blur 1.05" } },
        // seeded by the filter's own position (5, 7), not the parent's
        { "noise", [](auto& f) { f.noise = 0.3f; }, { "noise 0.3 7005" } },
        { "hue in turns", [](auto& f) { f.hue = 0.5f; }, { "hsv 180 0 0" } },
        // saturation and value pass as the deltas the context adds
        { "saturation", [](auto& f) { f.saturation = 0.25f; }, { "hsv 0 0.25 0" } },
        { "value", [](auto& f) { f.value = -0.5f; }, { "hsv 0 0 -0.5" } },
        { "fade", [](auto& f) { f.alpha = 0.5f; }, { "fade 0.5" } },
        { "everything in order",
            [](auto& f) {
                // One setting per operation is enough to see the whole sequence. The overlay fill
                // is left out here; the next test shows that it comes before the fade.
                f.brightness = 0.1f;
                f.gamma = 0.5f;
                f.gauss = 2;
                f.noise = 1;
                f.value = 0.5f;
                f.alpha = 0.25f;
            },
            { "brightnessContrast 0.1 0", "gamma 0.5", "blur 2", "noise 1 7005", "hsv 0 0 0.5", "fade 0.25" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew in the loop, so the start and finish messages must come from this row's
        // paint. They are expected even in rows where no operation runs.
        LogCapture log;
        EXPECT_EQ(standardCalls(c.set), c.calls);
        const std::string text = log.take();
        EXPECT_NE(text.find("start standard"), std::string::npos);
        EXPECT_NE(text.find("finish standard"), std::string::npos);
    }
}

TEST_F(Filters, StandardOverlayFillsTheParentWithItsBlendModeAndRestoresTheContexts)
{
    KT_Colour red(viewMan.get(), "filterRed", 0xff0000ff);
    LogCapture log;
    const Calls calls = standardCalls([&](KT_View_StandardFilter& f) {
        f.setColour(&red, 0);
        f.blendMode = 2;
        f.alpha = 0.5f;
    });
    // The fill covers the parent, not the filter: from (10, 20) to (10 + 40, 20 + 30) = (50, 50),
    // in window coordinates. Blend mode 1 is set again before the fade, so later drawing is not
    // blended with the filter's mode.
    EXPECT_EQ(calls, (Calls { "blendMode 2", "fill 4 10 20 50 50", "blendMode 1", "fade 0.5" }));
    const std::string text = log.take();
    // The logged origin is the one standardCalls gave the painted context, which shows that the
    // filter worked on that context.
    EXPECT_NE(text.find("useContext->originX -10.00"), std::string::npos) << text;
}

TEST_F(Filters, StandardFilterInAnOffscreenPaneChangesThePanesPicture)
{
    KT_View_Pane* pane = offscreenPane();
    // Colour values read red, green, blue, alpha from the highest byte down, so 0x0000ffff is the
    // opaque blue that the pixels below are compared with.
    KT_Colour blue(viewMan.get(), "filterBlue", 0x0000ffff);
    auto* filter = addFilter<KT_View_StandardFilter>(pane);
    filter->setColour(&blue, 0);
    filter->blendMode = 1; // normal: the overlay covers the pane
    KT_SoftwareContext window(100, 100);
    LogCapture quiet;
    pane->paintTree(&window, { 0, 0, 100, 100 }, true, true, false);
    // The pane covers pixels 10 to 49 across and 20 to 49 down, as the far edges 50 are exclusive.
    // The first two checks are its outermost corners, and the last two lie one pixel beyond its
    // right and left edges, where the window stays empty.
    EXPECT_EQ(pixelAt(window, 10, 20), (Pixel { 0, 0, 255, 255 }));
    EXPECT_EQ(pixelAt(window, 49, 49), (Pixel { 0, 0, 255, 255 }));
    EXPECT_EQ(pixelAt(window, 50, 49), (Pixel { 0, 0, 0, 0 }));
    EXPECT_EQ(pixelAt(window, 9, 20), (Pixel { 0, 0, 0, 0 }));
}

TEST_F(Filters, TheTargetIsThePaintedContextOnlyAtTheParentsSizeElseTheParentsOffscreenContext)
{
    KT_Colour white(viewMan.get(), "filterWhite", 0xffffffff);
    Holder* parent = holder();
    auto* filter = addFilter<KT_View_StandardFilter>(parent);
    // A colour gives the filter an overlay to fill. Without it the settings would be neutral and
    // an empty call list would prove nothing.
    filter->setColour(&white, 0);
    filter->blendMode = 1;
    // One context has exactly the parent's size and the other is a single pixel wider, which is
    // already enough to rule it out as the target.
    FilterLog offScreen(40, 30), other(41, 30);
    LogCapture log;
    // A painted context of another size: the parent has none, so only the normal paint runs, silently.
    filter->paintTree(&other, { 0, 0, 100, 100 }, true, true, false);
    EXPECT_TRUE(other.calls.empty());
    // With the parent's off-screen context, that one is filtered.
    parent->offScreen = &offScreen;
    filter->paintTree(&other, { 0, 0, 100, 100 }, true, true, false);
    EXPECT_TRUE(other.calls.empty());
    EXPECT_FALSE(offScreen.calls.empty());
    // Covers both paints so far. Neither the parent without an off-screen context nor the one with
    // a usable context may produce the message.
    const std::string first = log.take();
    EXPECT_EQ(first.find("Standard on NULL"), std::string::npos);
    // An off-screen context without a bitmap is logged and left alone.
    KT_RecordingContext noBitmap;
    parent->offScreen = &noBitmap;
    // A fresh capture, so the message has to come from the paint with the context that has no
    // bitmap.
    LogCapture second;
    filter->paintTree(&other, { 0, 0, 100, 100 }, true, true, false);
    EXPECT_NE(second.take().find("Standard on NULL"), std::string::npos);
    EXPECT_TRUE(noBitmap.calls().empty());
}

TEST_F(Filters, TheGateNeedsVisibilityNoEditModeAndAnAreaThatMeetsTheParent)
{
    struct Case {
        const char* what;
        // The area handed to paintTree is compared with the parent's bounds, and a shared edge
        // counts as meeting. An area starting at x = 50 touches the right edge and passes, while
        // 50.5 fails; one from y = 10 with height 10 ends at 20 and touches the top edge. The
        // touching areas lie away from the filter itself, so a test against the filter's own
        // bounds would reject them.
        KT_Rect region;
        bool visible, editMode, filters;
    };
    // The parent spans x 10 ... 50, y 20 ... 50.
    const Case cases[] = {
        { "inside", { 0, 0, 100, 100 }, true, false, true },
        { "touching the right edge", { 50, 20, 5, 5 }, true, false, true },
        { "touching the top edge", { 10, 10, 5, 10 }, true, false, true },
        { "beside the right edge", { 50.5f, 20, 5, 5 }, true, false, false },
        { "hidden", { 0, 0, 100, 100 }, false, false, false },
        { "in edit mode", { 0, 0, 100, 100 }, true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Holder* parent = holder();
        auto* filter = addFilter<KT_View_StandardFilter>(parent);
        // Gamma alone leads to exactly one call, so the number of calls tells whether the gate was
        // open.
        filter->gamma = 2;
        // addFilter leaves the filter visible and out of edit mode; a row takes back at most one
        // of the two, so a closed gate has a single cause.
        if (!c.visible)
            filter->setVisible(false, -1, false);
        if (c.editMode)
            filter->setEditState(KT_ViewControl::kEditMode);
        FilterLog painted(40, 30);
        LogCapture quiet;
        filter->paintTree(&painted, c.region, true, true, false);
        EXPECT_EQ(painted.calls.size(), c.filters ? 1u : 0u);
    }
}

TEST_F(Filters, BumpLightsOnlyTheParentsOffscreenBitmap)
{
    Holder* parent = holder();
    auto* bump = addFilter<KT_View_BumpFilter>(parent);
    // The painted context has the parent's size on purpose. The standard filter would accept it as
    // its target, but the bump filter must leave it alone.
    KT_SoftwareContext painted(40, 30), offScreen(40, 30);
    for (KT_SoftwareContext* c : { &painted, &offScreen })
        for (int i = 0; i < 40 * 30; ++i)
            c->getBitmap()[i] = 0xff0080ffu; // bytes 255, 128, 0, 255
    {
        // The block ends this capture before the next one starts, so the silent paint and the
        // logged one are judged separately.
        LogCapture log;
        bump->paintTree(&painted, { 0, 0, 100, 100 }, true, true, false);
        EXPECT_EQ(log.take().find("bump"), std::string::npos); // no parent context: nothing, silently
    }
    EXPECT_EQ(pixelAt(painted, 20, 15), (Pixel { 255, 128, 0, 255 }));
    parent->offScreen = &offScreen;
    LogCapture log;
    bump->paintTree(&painted, { 0, 0, 100, 100 }, true, true, false);
    const std::string text = log.take();
    EXPECT_NE(text.find("start bump"), std::string::npos);
    EXPECT_NE(text.find("finish bump"), std::string::npos);
    EXPECT_EQ(pixelAt(painted, 20, 15), (Pixel { 255, 128, 0, 255 }));
    // Flat areas have no relief to light, but the pass still scales the bytes: (255 x 255) >> 8 =
    // 254 and (128 x 255) >> 8 = 127, while 0 stays 0. The slight loss is what shows that this
    // bitmap was worked on.
    EXPECT_EQ(pixelAt(offScreen, 20, 15), (Pixel { 254, 127, 0, 254 }));

    KT_RecordingContext noBitmap;
    parent->offScreen = &noBitmap;
    LogCapture none;
    bump->paintTree(&painted, { 0, 0, 100, 100 }, true, true, false);
    EXPECT_NE(none.take().find("Bump on NULL"), std::string::npos);
}

TEST_F(Filters, CreatedByTypeNameWithTheirFlagNameAndPaintBounds)
{
    Holder* parent = holder();
    for (const char* type : { "StandardFilter", "BumpFilter", "Shadow", "PNoise" }) {
        SCOPED_TRACE(type);
        const KT_Rect bounds { 1, 2, 3, 4 };
        KT_ViewControl* filter = viewMan->createControl(type, &bounds);
        ASSERT_NE(filter, nullptr);
        EXPECT_STREQ(filter->getTypeName(), type);
        // The name is the type, a space and the control's id, so a Shadow with id 12 would be
        // "Shadow 12".
        EXPECT_EQ(std::string(filter->getName()), std::string(type) + " " + std::to_string(filter->getId()));
        EXPECT_TRUE(filter->getFlags() & KT_View_GraphicFilter::kFlagImageFilter);
        // Without a parent the filter can only report its own position. Once it is added, the same
        // call gives the parent's bounds, so the two checks have to stay on either side of
        // addControl.
        EXPECT_EQ(filter->getPaintBounds(), filter->getPosition());
        parent->addControl(filter, -1, false);
        EXPECT_EQ(filter->getPaintBounds(), parent->getPosition());
    }
}

TEST_F(Filters, PropertyRecordsReadAndWriteTheSettings)
{
    Holder* parent = holder();
    auto* standard = addFilter<KT_View_StandardFilter>(parent);
    auto* bump = addFilter<KT_View_BumpFilter>(parent);
    // Initial values that differ from the records' defaults are written: the overlay's blend mode, and the
    // bump filter's strengths.
    LogCapture quiet;
    const std::string fresh = written([&](std::FILE* f) { standard->outputProperties(f); })
        + written([&](std::FILE* f) { bump->outputProperties(f); });
    EXPECT_NE(fresh.find("name='Colour BlendMode' id='0' value='overlay'"), std::string::npos);
    // A setting is left out of the record while it equals the record's default, as gauss does
    // here. The last check of this test finds it written once it has been changed.
    EXPECT_EQ(fresh.find("name='gauss'"), std::string::npos);
    EXPECT_NE(fresh.find("name='highLight' id='0' value='1.00'"), std::string::npos);
    EXPECT_NE(fresh.find("name='shade' id='0' value='1.00'"), std::string::npos);

    standard->setProperty("hue", 0, "0.5");
    // Blend modes are stored by name and held as numbers: "multiply" becomes 2, the value the
    // overlay test sets directly.
    standard->setProperty("Colour BlendMode", 0, "multiply");
    standard->setProperty("gauss", 0, "2.5");
    bump->setProperty("shade", 0, "0.25");
    // The values 0.5, 2.5 and 0.25 have exact binary forms, so comparing floats with EXPECT_EQ is
    // sound here.
    EXPECT_EQ(standard->hue, 0.5f);
    EXPECT_EQ(standard->blendMode, 2);
    EXPECT_EQ(standard->gauss, 2.5f);
    EXPECT_EQ(bump->shade, 0.25f);
    EXPECT_NE(written([&](std::FILE* f) { standard->outputProperties(f); }).find("name='gauss' id='0' value='2.50'"),
        std::string::npos);
}

namespace {

/** A 20 x 20 transparent picture with an opaque grey square from (5, 5) to (8, 8). */
void square(KT_Context& c)
{
    for (int y = 5; y < 9; ++y)
        for (int x = 5; x < 9; ++x)
            setPixel(c, x, y, { 100, 100, 100, 255 });
}

std::vector<uint8_t> bytesOf(KT_Context& c)
{
    // The row length counts pixels, hence the factor 4 for bytes. The bytes are copied, so the
    // result can be returned from a function whose context ends with it.
    const auto* b = reinterpret_cast<const uint8_t*>(c.getBitmap());
    return { b, b + size_t(c.getRowLength()) * size_t(c.getHeight()) * 4 };
}

} // namespace

TEST_F(Filters, ShadowDropsAHardShadowByTheWholePixelsOfItsOffset)
{
    struct Case {
        float angle;
        // At 45 degrees the square at 5 to 8 moves by two to 7 to 10, so (10, 10) is covered and
        // (11, 11) is clear. At 180 it moves up three to rows 2 to 5, and at 0 down three to rows
        // 8 to 11, with row 12 clear. The logged offset has the opposite sign of the visible
        // movement.
        int shadowX, shadowY; // a pixel the shadow covers beyond the square
        int clearX, clearY;   // and one it does not
        const char* logged;
    };
    const Case cases[] = {
        { 45, 10, 10, 11, 11, "painting Shadow -2 -2" }, // 3 x sin 45 = 2.12: two pixels right and down
        { 180, 5, 2, 5, 9, "painting Shadow 0 3" },       // upwards
        { 0, 8, 11, 8, 12, "painting Shadow 0 -3" },      // straight down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Holder* parent = holder({ 0, 0, 20, 20 });
        auto* shadow = addFilter<KT_View_Shadow>(parent, { 0, 0, 5, 5 });
        shadow->alpha = 1;
        // Without blur the shadow has sharp edges, so a pixel is either fully covered or untouched
        // and the offset can be checked to the pixel.
        shadow->blur = 0;
        shadow->distance = 3;
        shadow->angle = c.angle;
        KT_SoftwareContext picture(20, 20);
        square(picture);
        LogCapture log;
        shadow->paintTree(&picture, { 0, 0, 20, 20 }, true, true, false);
        EXPECT_NE(log.take().find(c.logged), std::string::npos);
        EXPECT_EQ(pixelAt(picture, c.shadowX, c.shadowY), (Pixel { 0, 0, 0, 254 })); // (255 x 255 + 127) >> 8
        EXPECT_EQ(pixelAt(picture, c.clearX, c.clearY), (Pixel { 0, 0, 0, 0 }));
        EXPECT_EQ(pixelAt(picture, 6, 6), (Pixel { 100, 100, 100, 255 })); // the picture itself stays
        // The mask is as wide as the parent's picture, 20, and not as the filter, which is only 5
        // wide.
        EXPECT_EQ(shadow->getMaskWidth(), 20);
    }
}

TEST_F(Filters, ShadowCountsOnlyTheWholePartOfItsStrengths)
{
    // Paints a new filter on a new picture per call, so two results can differ only through the
    // two arguments.
    auto paint = [&](float highLight, float alpha) {
        Holder* parent = holder({ 0, 0, 20, 20 });
        auto* shadow = addFilter<KT_View_Shadow>(parent);
        shadow->alpha = alpha;
        shadow->highLight = highLight;
        shadow->depth = 0.5f;
        KT_SoftwareContext picture(20, 20);
        square(picture);
        setPixel(picture, 12, 12, { 40, 40, 40, 200 }); // not opaque, outside the square
        LogCapture quiet;
        shadow->paintTree(&picture, { 0, 0, 20, 20 }, true, true, false);
        return bytesOf(picture);
    };
    KT_SoftwareContext original(20, 20);
    square(original);
    setPixel(original, 12, 12, { 40, 40, 40, 200 });
    // highLight 0.5: no light, yet its pass rounds every pixel the mask does not hold at 255 by 255/256.
    const std::vector<uint8_t> half = paint(0.5f, 0);
    const auto at = [](const std::vector<uint8_t>& b, int x, int y) {
        // Takes 20 pixels per row with no padding, which must match the row length that bytesOf
        // copied.
        const size_t i = (size_t(y) * 20 + size_t(x)) * 4;
        return Pixel { b[i], b[i + 1], b[i + 2], b[i + 3] };
    };
    // The rounding is (v x 255 + 127) >> 8. Alpha 200 gives 51127 >> 8 = 199, while 40 gives 10327
    // >> 8 = 40, so a dark colour survives the pass unchanged and only the alpha shows it.
    EXPECT_EQ(at(half, 12, 12), (Pixel { 40, 40, 40, 199 }));
    EXPECT_EQ(at(half, 6, 6), (Pixel { 100, 100, 100, 254 }));  // inside the square the mask climbs below 255
    EXPECT_EQ(at(half, 0, 0), (Pixel { 0, 0, 0, 0 }));
    // 1 and 1.9 light alike, and more than nothing.
    const std::vector<uint8_t> one = paint(1, 0);
    // Both strengths have the whole part 1, so the two pictures must agree in every byte.
    EXPECT_EQ(one, paint(1.9f, 0));
    EXPECT_GT(at(one, 5, 6)[0], 100);
    EXPECT_NE(one, half);
    // alpha 0 draws no drop shadow: nothing appears outside the picture.
    EXPECT_EQ(at(one, 10, 10), (Pixel { 0, 0, 0, 0 }));
}

TEST_F(Filters, ShadowHighlightTakesItsColourSlotElseWhite)
{
    Holder* parent = holder({ 0, 0, 20, 20 });
    auto* shadow = addFilter<KT_View_Shadow>(parent);
    // Turns the drop shadow off, so a change in the square comes from the light alone.
    shadow->alpha = 0;
    shadow->highLight = 4;
    shadow->depth = 1;
    KT_SoftwareContext white(20, 20), red(20, 20);
    square(white);
    square(red);
    LogCapture quiet;
    // Slot 0 is still empty in this paint, so the light takes the colour named "white" that SetUp
    // added. The same filter then paints the second picture with only the slot changed.
    shadow->paintTree(&white, { 0, 0, 20, 20 }, true, true, false);
    KT_Colour redColour(viewMan.get(), "shadowRed", 0xff0000ff);
    shadow->setColour(&redColour, 0);
    shadow->paintTree(&red, { 0, 0, 20, 20 }, true, true, false);
    const Pixel w = pixelAt(white, 5, 5), r = pixelAt(red, 5, 5);
    EXPECT_GT(w[1], 200); // lit towards white
    EXPECT_GT(r[0], 200); // lit towards red
    // Red light has no green in it, so the green channel must end lower than under white light,
    // starting from the same grey of 100.
    EXPECT_LT(r[1], w[1]);
}

TEST_F(Filters, ShadowGateUsesTheParentsBoundsAndLogsAMissingBitmap)
{
    Holder* parent = holder({ 0, 0, 20, 20 });
    auto* shadow = addFilter<KT_View_Shadow>(parent, { 0, 0, 5, 5 });
    // Narrows the paint bounds to the filter's 5 x 5 corner. The gate is not narrowed with them:
    // the area at (15, 15) misses that corner but lies in the 20 x 20 parent, and the shadow is
    // still painted.
    shadow->parentBounds = false;
    EXPECT_EQ(shadow->getPaintBounds(), shadow->getPosition());
    KT_SoftwareContext picture(20, 20);
    square(picture);
    {
        LogCapture log;
        shadow->paintTree(&picture, { 15, 15, 5, 5 }, true, true, false); // misses the filter, meets the parent
        EXPECT_NE(log.take().find("painting Shadow"), std::string::npos);
    }
    KT_RecordingContext noBitmap;
    parent->offScreen = &noBitmap;
    // One pixel wider than the parent, so it is not taken as the target and the shadow falls back
    // on the parent's off-screen context, which has no bitmap.
    KT_SoftwareContext other(21, 20);
    LogCapture log;
    shadow->paintTree(&other, { 0, 0, 20, 20 }, true, true, false);
    EXPECT_NE(log.take().find("KT_View_Shadow::paintShadow without OffScreenContext"), std::string::npos);
}

TEST_F(Filters, NoiseFillsTheParentsOffscreenBitmapAlikeInTwoFiltersAndKeepsTransparency)
{
    auto paint = [&](bool transparentHalf) {
        Holder* parent = holder({ 0, 0, 40, 20 });
        auto* noise = addFilter<KT_View_PNoise>(parent);
        noise->zoomX = 3;
        noise->zoomY = 3;
        KT_SoftwareContext offScreen(40, 20);
        // Starts from opaque black. With transparentHalf set, the columns from 20 on get alpha 0,
        // where the noise must leave nothing behind.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                setPixel(offScreen, x, y, { 0, 0, 0, uint8_t(transparentHalf && x >= 20 ? 0 : 255) });
        parent->offScreen = &offScreen;
        KT_SoftwareContext painted(40, 20); // the parent's size, yet the noise takes the off-screen bitmap
        LogCapture log;
        noise->paintTree(&painted, { 0, 0, 40, 20 }, true, true, false);
        const std::string text = log.take();
        EXPECT_NE(text.find("start perlin"), std::string::npos);
        EXPECT_NE(text.find("finish perlin"), std::string::npos);
        EXPECT_EQ(bytesOf(painted), std::vector<uint8_t>(40 * 20 * 4, 0));
        // The parent outlives this call while offScreen does not, so the pointer is cleared before
        // the context goes out of scope.
        parent->offScreen = nullptr;
        return bytesOf(offScreen);
    };
    const std::vector<uint8_t> first = paint(false), second = paint(false);
    EXPECT_EQ(first, second);
    // Tracks the extremes over the whole picture. The noise is stretched so that its lowest value
    // becomes 0 and its highest 255, and both must occur.
    int darkest = 255, brightest = 0;
    for (size_t i = 0; i < first.size(); i += 4) {
        EXPECT_EQ(first[i], first[i + 1]);
        EXPECT_EQ(first[i + 3], 255);
        darkest = std::min<int>(darkest, first[i]);
        brightest = std::max<int>(brightest, first[i]);
    }
    EXPECT_EQ(darkest, 0);     // stretched over the range
    EXPECT_EQ(brightest, 255);
    const std::vector<uint8_t> halfClear = paint(true);
    for (size_t i = 0; i < halfClear.size(); i += 4) {
        // Turns the byte offset into a column: byte 260 is pixel 65, and 65 % 40 = 25 lies in the
        // transparent half. The OR is 0 only if red and alpha are both 0, and ASSERT stops at the
        // first bad pixel instead of reporting hundreds.
        if ((i / 4) % 40 >= 20) {
            ASSERT_EQ(halfClear[i] | halfClear[i + 3], 0) << i / 4;
        }
    }

    Holder* parent = holder({ 0, 0, 40, 20 });
    auto* noise = addFilter<KT_View_PNoise>(parent);
    KT_RecordingContext noBitmap;
    parent->offScreen = &noBitmap;
    LogCapture log;
    // The context without a bitmap serves as both the painted one and the parent's, so there is no
    // usable picture on either side.
    noise->paintTree(&noBitmap, { 0, 0, 40, 20 }, true, true, false);
    EXPECT_NE(log.take().find("Perlin on NULL"), std::string::npos);
}

TEST_F(Filters, ShadowAndNoisePropertyRecords)
{
    Holder* parent = holder();
    auto* shadow = addFilter<KT_View_Shadow>(parent);
    auto* noise = addFilter<KT_View_PNoise>(parent);
    LogCapture quiet;
    // Initial values that differ from the records' defaults: "inside" (false, default true), depth and
    // softness (0, default 0.5).
    const std::string fresh = written([&](std::FILE* f) { shadow->outputProperties(f); })
        + written([&](std::FILE* f) { noise->outputProperties(f); });
    EXPECT_NE(fresh.find("name='inside'"), std::string::npos);
    EXPECT_NE(fresh.find("name='depth' id='0' value='0.00'"), std::string::npos);
    // The angle and the octaves start at their records' defaults, so neither is written until it
    // is changed.
    EXPECT_EQ(fresh.find("name='angle'"), std::string::npos);
    EXPECT_EQ(fresh.find("name='Octaves'"), std::string::npos);
    shadow->setProperty("angle", 0, "90");
    shadow->setProperty("ParentBounds", 0, "NO");
    noise->setProperty("Octaves", 0, "3");
    noise->setProperty("Alpha", 0, "1.5");
    EXPECT_EQ(shadow->angle, 90);
    EXPECT_FALSE(shadow->parentBounds);
    EXPECT_EQ(noise->octaves, 3);
    EXPECT_EQ(noise->noiseAlpha, 1.5f);
    // Has to be checked before ParentBounds is set to "NO" on the noise filter. Up to then it
    // paints in the parent's bounds, and afterwards in its own position.
    EXPECT_EQ(noise->getPaintBounds(), parent->getPosition());
    noise->setProperty("ParentBounds", 0, "NO");
    EXPECT_EQ(noise->getPaintBounds(), noise->getPosition());
}
