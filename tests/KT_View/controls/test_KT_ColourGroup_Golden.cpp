// The colour view's workbench (a gradient with its handles, the palette of colour swatches and the rows
// of channel sliders) drawn off-screen and compared with a golden PNG (see GoldenImage.h for the
// tolerance): the group kt_snapshot --group colours writes.

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_FontControl.h"
#include "KtColourGroup.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(ColourGroup, GradientHandlesPaletteAndSliders)
{
    TempHome home;
    const char* data = std::getenv("KT_TEST_DATA");
    const fs::path testData = data ? data : ".";
    KT_HeadlessTestProduct engine(0, 1, false);
    engine.engage();
    {
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        const fs::path fonts = fs::path(home.path()) / "Fonts";
        fs::create_directories(fonts);
        fs::copy_file(testData / ".." / "draw_platform" / "data" / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
        viewMan.setPath(KT_FontControl::kPathFonts, fonts.string());
        KtColourGroup::build(viewMan);
        const int w = KtColourGroup::kWidth, h = KtColourGroup::kHeight;
        KT_CG_Context context(w, h);
        context.setColourRGBA(1, 1, 1, 1);
        context.fillRect({ 0, 0, float(w), float(h) });
        viewMan.getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
        EXPECT_TRUE(matchesGolden(context, (testData / "data" / "golden" / "colour_group.png").string()));
    }
    engine.disengage();
}
