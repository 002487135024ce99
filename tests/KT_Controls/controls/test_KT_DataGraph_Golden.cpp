// Data graphs drawn as the snapshot tool draws them (kt_snapshot --group graphs), compared with golden PNGs
// (see GoldenImage.h for the tolerance): the analyser's off-screen bitmap after four "glow" passes, and the
// four sample graphs painted through the off-screen platform context.

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_FontControl.h"
#include "KtDataGraphSample.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The engine is a member, while each test keeps its view interface and view manager as locals.
// They are destroyed when the test body ends, before TearDown disengages the engine they were
// built on.
class DataGraphGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static state that other tests may have changed; both pictures depend on starting from
        // the same mode.
        KT_View_DataGraph::graphMode = 2;
        engine.engage();
    }
    void TearDown() override
    {
        KT_View_DataGraph::graphMode = 2;
        engine.disengage();
    }
    fs::path testData() const
    {
        const char* data = std::getenv("KT_TEST_DATA");
        return data ? data : ".";
    }
    TempHome home;
    KtDataGraphSample::Engine engine;
};

TEST_F(DataGraphGolden, TheAnalyserGlowsAfterAFewPasses)
{
    LogCapture quiet;
    KT_Headless_View_Interface viewInterface(&engine);
    KT_Headless_ViewMan viewMan(&viewInterface);
    KT_View_DataGraph* g = KtDataGraphSample::analyser(viewMan, engine, { 0, 0, 300, 129 }, 4);
    KT_Context* picture = g->getOffScreenContext();
    // Asserts rather than expects, because the next lines dereference the picture.
    ASSERT_NE(picture, nullptr);
    // The bitmap is as wide as the control, one pixel per unit, so the comparison does not depend
    // on a display scale.
    ASSERT_EQ(picture->getWidth(), 300);
    // Sets its own tolerance: 2 steps per channel, with one pixel in a thousand allowed to differ
    // more.
    EXPECT_TRUE(matchesGolden(*picture, (testData() / "data" / "golden" / "datagraph_spectrum.png").string(),
        { .channel = 2, .pixelShare = 0.001 }));
}

TEST_F(DataGraphGolden, FourGraphsMatchTheirGolden)
{
    LogCapture quiet;
    KT_Headless_View_Interface viewInterface(&engine);
    KT_Headless_ViewMan viewMan(&viewInterface);
    const fs::path fonts = fs::path(home.path()) / "Fonts";
    fs::create_directories(fonts);
    fs::copy_file(testData() / ".." / ".." / "KT_View" / "draw_platform" / "data" / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
    // The font is copied and its folder set before the graphs are built and painted, so their text
    // comes from this file and not from what the machine has installed.
    viewMan.setPath(KT_FontControl::kPathFonts, fonts.string());
    KtDataGraphSample::build(viewMan, engine);
    const int w = KtDataGraphSample::kWidth, h = KtDataGraphSample::kHeight;
    KT_CG_Context context(w, h);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(w), float(h) });
    // Paints from the root control down, so all the sample graphs land in one picture over the
    // white ground.
    viewMan.getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
    EXPECT_TRUE(matchesGolden(context, (testData() / "data" / "golden" / "datagraph_group.png").string()));
}

} // namespace
