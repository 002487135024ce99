// The platform context against the recording port: which port calls, in which order, with which
// arguments.
#include "../../KinetoneFrame/runtime/LogCapture.h"

#include "KT_CG_Context.h"
#include "KT_Font.h"
#include "KT_IViewServices.h"

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "PlatformCG.h"
#include "TempFolder.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace {

// Drives KT_CG_Context against a port that records its calls as text, so a change in order,
// rounding or argument shows up as a different string. The fixture attaches the port with height
// 200 and scale 1; the platform's y axis points up, so a point at y is recorded at 200 - y. Tests
// that examine one operation clear the record after their set-up, because set-up calls may be
// recorded too. The later tests build their own contexts: without a port, with a bitmap, or with
// callbacks that lend a port. The last test starts this program again and judges the child by its
// output and exit status.
struct WindowContext : testing::Test {
    TempHome home;
    cg::RecordingPort port;
    KT_CG_Context context { nullptr, nullptr, nullptr };
    void SetUp() override { context.setCGContextRef(&port, 200, 1); }
    const std::vector<std::string>& calls() { return port.calls(); }
    std::string first() { return calls().empty() ? "" : calls().front(); }
    std::string last() { return calls().empty() ? "" : calls().back(); }
    bool has(const std::string& call) { return std::find(calls().begin(), calls().end(), call) != calls().end(); }
};

TEST_F(WindowContext, RectangleConversionRoundsOnlyAtOtherScales)
{
    // At scale 1 nothing is rounded: x is 1.2 + 10 = 11.2. A rectangle is placed by its lower
    // edge, so y is 200 - 3.4 - 7.8 = 188.8.
    context.setOffset(10, 0);
    const KT_Rect r { 1.2f, 3.4f, 5.6f, 7.8f };
    cg::Rect unscaled = context.toCGRect(r);
    EXPECT_FLOAT_EQ(float(unscaled.x), 11.2f);
    EXPECT_FLOAT_EQ(float(unscaled.y), 188.8f);
    EXPECT_FLOAT_EQ(float(unscaled.w), 5.6f);
    EXPECT_FLOAT_EQ(float(unscaled.h), 7.8f);

    // Scale 2 gives x 1.2 x 2 + 10 = 12.4, rounded to 12, and y 200 - 6.8 - 15.6 = 177.6, rounded
    // to 178. The height used for flipping is still the port's 200, not the 400 passed here.
    context.setScale(2, 400, 400);
    cg::Rect scaled = context.toCGRect(r);
    EXPECT_EQ(scaled.x, 12);
    EXPECT_EQ(scaled.y, 178);
    EXPECT_EQ(scaled.w, 11);
    EXPECT_EQ(scaled.h, 16);

    // Points are never rounded; the offset is added unscaled.
    cg::Point p = context.toCGPoint({ 1.25f, 3.5f });
    // 1.25 x 2 + 10 = 12.5 keeps its fraction, where a rectangle edge would have been rounded.
    EXPECT_DOUBLE_EQ(p.x, 12.5);
    EXPECT_DOUBLE_EQ(p.y, 193);
}

TEST_F(WindowContext, BuildPathIgnoresTheOffset)
{
    // Any use of this offset would show: x must come out as 1 x 2 = 2, not 52, and y as 200 - 2 =
    // 198.
    context.setOffset(50, 60);
    context.setScale(2, 400, 400);
    KT_SegmentArray segments { { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } } };
    context.buildPath(segments, true);
    // Index 0 is skipped because the path opens with beginPath. The segment ends at x 8 and not on
    // its start at x 2, so closing adds a line back before closePath.
    EXPECT_EQ(calls()[1], "moveTo 2 198");
    EXPECT_EQ(calls()[2], "curveTo 4 198 6 198 8 198");
    EXPECT_EQ(calls()[3], "lineTo 2 198");
    EXPECT_EQ(calls()[4], "closePath");
}

TEST_F(WindowContext, BuildPathJoinsGapsAndClosesEachSubPath)
{
    KT_SegmentArray segments {
        { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } },
        { { 5, 0 }, { 6, 0 }, { 7, 0 }, { 0, 0 } }, // gap: a line to 5,0; ends on the start: no closing line
        { kBreakMarker, kBreakMarker, kBreakMarker, kBreakMarker },
        { { 0, 10 }, { 1, 10 }, { 2, 10 }, { 3, 10 } },
    };
    // The break segment adds no drawing call of its own; it closes the first sub-path and makes
    // the next segment begin with moveTo. The second sub-path ends at 3,10 and not at 0,10, so it
    // does get a closing line, unlike the first.
    context.buildPath(segments, true);
    std::vector<std::string> expected { "beginPath", "moveTo 0 200", "curveTo 1 200 2 200 3 200", "lineTo 5 200",
        "curveTo 6 200 7 200 0 200", "closePath", "moveTo 0 190", "curveTo 1 190 2 190 3 190", "lineTo 0 190",
        "closePath" };
    EXPECT_EQ(calls(), expected);
}

TEST_F(WindowContext, FillsAreBracketedBySaveAndRestoreOtherDrawingIsNot)
{
    // The colour is set before the record is cleared; otherwise a call made by the setter could
    // come first and hide whether the fill opens with saveGState.
    context.setColourRGBA(1, 0, 0, 1);
    port.clearCalls();
    std::vector<vec2> triangle { { 0, 0 }, { 10, 0 }, { 0, 10 } };
    context.fillPath(triangle);
    EXPECT_EQ(first(), "saveGState");
    EXPECT_EQ(last(), "restoreGState");
    EXPECT_TRUE(has("fillPath"));
    EXPECT_TRUE(has("addLines 3 0,200 10,200 0,190"));

    port.clearCalls();
    KT_SegmentArray segments { { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 3 } } };
    context.fillCurrentPath(segments);
    EXPECT_EQ(first(), "saveGState");
    EXPECT_EQ(last(), "restoreGState");

    // The name labels a failing case. The lambdas capture by reference, so the triangle and the
    // segments must live until the loop below has run.
    struct Case {
        const char* name;
        std::function<void()> draw;
    };
    std::vector<Case> cases {
        { "fillRect", [&] { context.fillRect({ 1, 2, 3, 4 }); } },
        { "fillArc", [&] { context.fillArc({ 50, 50 }, 5, 10, 0, 90); } },
        { "drawLine", [&] { context.drawLine({ 0, 0 }, { 5, 5 }, 1); } },
        { "strokePath", [&] { context.strokePath(triangle.data(), 3, true, 2); } },
        { "strokeRect", [&] { context.strokeRect({ 1, 2, 3, 4 }, 1); } },
        { "strokeCurrentPath", [&] { context.strokeCurrentPath(segments, false, 1); } },
    };
    for (const Case& c : cases) {
        port.clearCalls();
        c.draw();
        EXPECT_FALSE(has("saveGState")) << c.name;
        EXPECT_FALSE(has("restoreGState")) << c.name;
        // Without this check a case that drew nothing would pass the two checks above.
        EXPECT_FALSE(calls().empty()) << c.name;
    }
}

TEST_F(WindowContext, FillRectUsesThePlatformRectangle)
{
    // The lower edge is 200 - 2 - 4 = 194. The exact list also shows that a plain colour needs no
    // path, only the blend mode and one call.
    context.fillRect({ 1, 2, 3, 4 });
    std::vector<std::string> expected { "setBlendMode normal", "fillRect 1 194 3 4" };
    EXPECT_EQ(calls(), expected);
}

TEST_F(WindowContext, RunsAreFilledAsOnePathAndStrokedOneByOne)
{
    const vec2 points[] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, kBreakMarker, { 20, 0 }, { -10000, 0 }, { 30, 10 } };
    // The count of 7 includes the marker, which leaves two runs of three points. Both are closed
    // as sub-paths of one path, hence two closePath calls but a single fillPath.
    context.fillPath(points, 7, nullptr);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "fillPath"), 1);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "closePath"), 2);
    EXPECT_TRUE(has("addLines 3 20,200 -10000,200 30,190")); // one coordinate at -10000 is a point

    port.clearCalls();
    // A stroke is issued for each run, and with closing off no run is joined back to its start.
    context.strokePath(points, 7, false, 2);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "strokePath"), 2);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "closePath"), 0);
    EXPECT_TRUE(has("setMiterLimit 3"));
    EXPECT_TRUE(has("setLineWidth 2"));
}

TEST_F(WindowContext, VectorFillNeedsThreePoints)
{
    // Two points enclose no area, so the vector overload returns before it reaches the port; not
    // even saveGState is recorded.
    std::vector<vec2> two { { 0, 0 }, { 1, 1 } };
    context.fillPath(two);
    EXPECT_TRUE(calls().empty());
}

TEST_F(WindowContext, BlendModeMapping)
{
    // The index is the mode. Modes 0 and 1 are both normal, 2 to 10 have their own blend, and 11
    // to 13 fall back to normal.
    const char* expected[] = { "normal", "normal", "multiply", "screen", "overlay", "darken", "lighten",
        "colourDodge", "colourBurn", "difference", "colour", "normal", "normal", "normal" };
    for (int mode = 0; mode <= 13; ++mode) {
        port.clearCalls();
        context.applyBlendMode(mode);
        EXPECT_EQ(first(), std::string("setBlendMode ") + expected[mode]) << mode;
    }
    port.clearCalls();
    // A negative mode must give normal as well, so both ends of the range are covered.
    context.applyBlendMode(-1);
    EXPECT_EQ(first(), "setBlendMode normal");
}

TEST_F(WindowContext, FillArcAngles)
{
    // The sweep is taken from the normalised angles, so -90 to 270 is an empty sweep and not a
    // full circle.
    context.fillArc({ 50, 50 }, 5, 10, -90, 270); // both normalise to the same angle: nothing filled
    EXPECT_FALSE(has("fillPath"));
    port.clearCalls();
    // With inner radius 0 the shape has no inner arc, so exactly one addArc is expected. The
    // centre y of 50 becomes 150. The comparison is textual, so even the minus sign of the zero
    // end angle is part of the expectation.
    context.fillArc({ 50, 50 }, 0, 10, 0, 90);
    // 0 degrees points up: platform angle pi/2; 90 degrees (3 o'clock) is platform angle 0.
    EXPECT_TRUE(has("addArc 50 150 10 1.57080 -0.00000 1"));
    EXPECT_EQ(std::count_if(calls().begin(), calls().end(), [](const std::string& c) { return c.rfind("addArc", 0) == 0; }), 1);
    EXPECT_EQ(last(), "fillPath");
}

TEST_F(WindowContext, GradientFillsFromTopToBottomOfThePathBox)
{
    // The look-up finds nothing, so the gradient keeps the colours set on it below.
    struct : KT_IViewServices {
        KT_Colour* findColour(const char*) override { return nullptr; }
    } services;
    KT_Colour gradient(&services, "Sky");
    gradient.setRGBAf(1, 0, 0, 1);
    // Created with new because it is handed to the gradient by add; the test does not delete it.
    auto* second = new KT_Colour();
    second->setRGBAf(0, 0, 1, 1);
    second->setLocation(1);
    gradient.add(second);
    context.setColour(&gradient);
    port.clearCalls();
    // The path box runs from y 0 to 20, which is 200 down to 180 on the platform. The path becomes
    // a clip for the gradient, so no fillPath may appear.
    context.fillRect({ 0, 0, 10, 20 });
    EXPECT_TRUE(has("clip"));
    EXPECT_TRUE(has("drawLinearGradient 2 [1 0 0 1 @0] [0 0 1 1 @1] from 0,200 to 0,180"));
    EXPECT_FALSE(has("fillPath"));

    // Gradient strokes take the platform's outline path, also on an off-screen context.
    KT_CG_Context offscreen(20, 20);
    cg::RecordingPort offscreenPort;
    // Set before the recording port is attached, so this also shows that the gradient colour
    // survives a change of port.
    offscreen.setColour(&gradient);
    offscreen.setCGContextRef(&offscreenPort, 20, 1);
    const vec2 line[] = { { 0, 0 }, { 10, 10 } };
    offscreen.strokePath(line, 2, false, 2);
    const auto& c = offscreenPort.calls();
    EXPECT_NE(std::find(c.begin(), c.end(), "replacePathWithStrokedPath"), c.end());
}

TEST_F(WindowContext, ShadowPushesOneStateOnly)
{
    context.setShadow(true);
    // A repeated switch-on must not push again: one switch-off pops a single state, and a second
    // push would leave the port's stack unbalanced.
    context.setShadow(true);
    std::vector<std::string> on { "saveGState", "setShadow 3 -3 3 0 0 0 0.75" };
    EXPECT_EQ(calls(), on);
    port.clearCalls();
    context.setShadow(false);
    context.setShadow(false);
    EXPECT_EQ(calls(), std::vector<std::string> { "restoreGState" });
}

TEST_F(WindowContext, StateAndClipFollowTheBase)
{
    context.saveState();
    context.setClipRect({ 0, 0, 10, 10 });
    // The exact list shows that the clip is not sent again after restoreGState, which already
    // brings back the port's earlier clip.
    context.restoreState();
    std::vector<std::string> expected { "saveGState", "clipToRect 0 190 10 10", "restoreGState" };
    EXPECT_EQ(calls(), expected);
}

TEST_F(WindowContext, OriginTranslatesByTheChange)
{
    context.setOrigin(5, 7);
    // Translations add up on the port, so only the difference may be sent: 6 - 5 = 1 and 10 - 7 =
    // 3, with y negated. Sending 6 and 10 again would move the origin to 11, 17.
    context.setOrigin(6, 10);
    std::vector<std::string> expected { "translateCTM 5 -7", "translateCTM 1 -3" };
    EXPECT_EQ(calls(), expected);
}

TEST_F(WindowContext, ImageIsTurnedAboutTheRectangleCentre)
{
    uint8_t pixel[4] = { 255, 0, 0, 255 };
    cg::Image image(1, 1, pixel, nullptr, false, cg::ColorSpace::deviceRGB());
    // The origin moves to the centre, 5 across and 200 - 10 = 190 up, then turns, and the image is
    // drawn from -5,-10 so that it lies around that point. Translation, rotation and alpha stay
    // inside the saved state; the blend mode is set before it.
    context.drawCGImage(&image, { 0, 0, 10, 20 }, 90, 0.5f);
    std::vector<std::string> expected { "setBlendMode normal", "saveGState", "translateCTM 5 190",
        "rotateCTM 1.5708", "setAlpha 0.5", "drawImage 1x1 -5 -10 10 20", "restoreGState" };
    EXPECT_EQ(calls(), expected);
}

TEST(KT_CG_ContextNoPort, OperationsLogAndKeepTheBaseBookkeeping)
{
    TempHome home;
    KT_CG_Context context(nullptr, nullptr, nullptr);
    // Starts the clip at width 100, so the 5 checked at the end can only come from setClipRect.
    context.setClipRectRaw({ 0, 0, 100, 100 });
    LogCapture log;
    context.setCGContextRef(nullptr, 100, 1);
    std::vector<vec2> triangle { { 0, 0 }, { 10, 0 }, { 0, 10 } };
    context.fillPath(triangle);
    context.drawLine({ 0, 0 }, { 1, 1 }, 1);
    context.strokePath(triangle.data(), 3, false, 1);
    context.strokeRect({ 0, 0, 1, 1 }, 1);
    context.fillRect({ 0, 0, 1, 1 });
    context.fillArc({ 0, 0 }, 1, 2, 0, 90);
    context.setFontSize(14);
    context.setClipRect({ 0, 0, 5, 5 });
    context.saveState();
    context.restoreState();
    context.drawCGImage(nullptr, { 0, 0, 1, 1 });
    const std::string text = log.take();
    // Checks that each message is present, not in which order they came.
    for (const char* line : { "NULL - setCGContextRef", "NULL - fillPath", "NULL - drawLine", "NULL - strokePath",
             "NULL - strokeRect", "NULL - fillRect", "NULL - fillArc", "NULL - setFontSize", "NULL - setClipRect",
             "NULL - saveState", "NULL - restoreState", "NULL - drawCGImage" })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The font size and the clip are kept by the context itself, so they must change even when
    // there is no port to tell.
    EXPECT_EQ(context.getFontSize(), 14);
    EXPECT_EQ(context.getClipRect()->w, 5);
}

TEST(KT_CG_ContextNoPort, DrawContextFromAWindowContextDrawsNothing)
{
    TempHome home;
    cg::RecordingPort targetPort;
    KT_CG_Context window(nullptr, nullptr, nullptr);
    KT_CG_Context target(nullptr, nullptr, nullptr);
    target.setCGContextRef(&targetPort, 10, 1);
    KT_Rect r { 0, 0, 4, 4 };
    // The target has a working port, so the empty record is due to the source, which has no bitmap
    // to copy.
    window.drawContext(&target, &r, 1);
    EXPECT_TRUE(targetPort.calls().empty());

    KT_CG_Context offscreen(4, 4); // has a bitmap: drawn as an image through the target's port
    offscreen.drawContext(&target, &r, 1);
    ASSERT_FALSE(targetPort.calls().empty());
    // The image's lower edge is 10 - 0 - 4 = 6. Nothing follows drawImage, so this unturned
    // drawing is not closed by restoreGState.
    EXPECT_EQ(targetPort.calls().back(), "drawImage 4x4 0 6 4 4");
}

TEST(KT_CG_ContextCallbacks, AcquireAndRelease)
{
    TempHome home;
    // Lambdas passed as plain function pointers cannot capture locals, so the port and the counter
    // have to be static.
    static cg::RecordingPort port;
    static int released;
    released = 0; // a static for the capture-less callback: counted afresh on every run
    KT_CG_Context context([](KT_CG_Context*, void*) -> cg::Port* { return &port; },
        [](cg::Port* p, void*) { released += p == &port; }, nullptr);
    // Creating the context does not fetch a port; beginDrawing does.
    EXPECT_FALSE(context.isValid());
    context.beginDrawing();
    EXPECT_TRUE(context.isValid());
    context.endDrawing();
    EXPECT_EQ(released, 1);
}

} // namespace

namespace {

/** A font set holding a pattern, made and dropped as a leaking caller of fontconfig would. */
__attribute__((noinline)) void leaveAFontSetBehind()
{
    FcFontSet* set = FcFontSetCreate();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Left Behind"));
    // The set now holds the pattern, and neither is destroyed. On return the last pointer is gone,
    // and as the function is not inlined, the caller's frame is less likely to keep a copy that
    // would make the memory look reachable.
    FcFontSetAdd(set, pattern);
}

} // namespace

// The leak checker the tests run under leaves out only what fontconfig loads for the process when the plug-in first
// looks a font up (its configuration and caches, which it keeps); a pattern or a font set the plug-in left behind
// is reported. Each case runs in a child process of this program, whose leak check ends it.
TEST(FontconfigLeaks, OnlyWhatFontconfigLoadsForTheProcessIsLeftOut)
{
    // The child runs this same test, so this branch must return before the loop below, or children
    // would start further children.
    if (const char* role = std::getenv("KT_FONTCONFIG_LEAK_CHILD")) { // the child
        // Both roles look a font up first, so fontconfig's own lasting data is present in each and
        // only the extra font set differs.
        ASSERT_TRUE(cg::TextFont::createWithName("DejaVu Sans", 12));
        if (std::string(role) == "leak")
            leaveAFontSetBehind();
        return;
    }
    const kt_test::TempFolder folder("fontconfig-leaks");
    for (const std::string role : { "look-up", "leak" }) {
        SCOPED_TRACE(role);
        // Placed ahead of the inherited variables, which are copied so that the child runs under
        // the same settings as this process.
        std::vector<std::string> environment { "KT_FONTCONFIG_LEAK_CHILD=" + role };
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e);
        const kt_test::ChildResult child = kt_test::runChild(
            { std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=FontconfigLeaks.*" },
            folder.path(), environment);
        // The leak check runs at exit, after the test summary, so the child reports a passed test
        // in both roles; only its exit status and error output tell them apart.
        EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
        if (role == "leak") {
            EXPECT_NE(child.status, 0);
            // Both allocations must be named: the set, and the pattern reachable only through it.
            EXPECT_NE(child.err.find("FcFontSetCreate"), std::string::npos) << child.err;
            EXPECT_NE(child.err.find("FcPatternCreate"), std::string::npos) << child.err;
        } else {
            EXPECT_EQ(child.status, 0) << child.err;
            EXPECT_EQ(child.err.find("LeakSanitizer"), std::string::npos) << child.err;
        }
    }
}
