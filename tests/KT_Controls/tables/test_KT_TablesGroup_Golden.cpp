// The tables drawn off screen and compared with a golden PNG (see GoldenImage.h for the tolerance;
// KT_UPDATE_GOLDENS=1 rewrites it): a MIDI assignment pane with a 14-bit row, a following row and its new
// row, a modulation table with one row without depth, and the MIDI-learn overlay over a knob.

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_FontControl.h"
#include "KtLitSample.h"
#include "KtTablesSample.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path testData()
{
    const char* root = std::getenv("KT_TEST_DATA");
    return fs::path(root ? root : ".");
}

class TablesGolden : public ViewFixture {};

TEST_F(TablesGolden, MidiPaneModulationTableAndLearnOverlay)
{
    const fs::path fonts = fs::path(home.path()) / "Fonts";
    fs::create_directories(fonts);
    fs::copy_file(testData() / ".." / ".." / "KT_View" / "draw_platform" / "data" / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
    viewMan->setPath(KT_FontControl::kPathFonts, fonts.string());
    KtTablesSample::build(*viewMan);
    const int w = KtTablesSample::kWidth, h = KtTablesSample::kHeight;
    KT_CG_Context context(w, h);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(w), float(h) });
    viewMan->getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
    KtLitSample::paintOnTop(*viewMan, context); // the overlay pass
    // Text and anti-aliased edges may round apart by 3 of 255 per channel; at most 0.2 % of the pixels may
    // differ more.
    const GoldenTolerance tolerance { 3, 0.002 };
    EXPECT_TRUE(matchesGolden(context, (testData() / "data" / "golden" / "tables.png").string(), tolerance));
}

} // namespace
