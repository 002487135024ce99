// Meters, a wavetable selector and a hotspot drawn off-screen and compared with a golden PNG (see
// GoldenImage.h for the tolerance): the same group that kt_snapshot --group display writes.

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_FontControl.h"
#include "KtButtonGroup.h"
#include "KtDisplayGroup.h"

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

class DisplayGroup : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        KT_View_WavetableSelector::releaseSharedTree();
        const fs::path fonts = fs::path(home.path()) / "Fonts";
        fs::create_directories(fonts);
        fs::copy_file(testData() / ".." / ".." / "KT_View" / "draw_platform" / "data" / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
        viewMan->setPath(KT_FontControl::kPathFonts, fonts.string());
    }
    void TearDown() override
    {
        KT_View_WavetableSelector::releaseSharedTree();
        ViewFixture::TearDown();
    }
};

} // namespace

TEST_F(DisplayGroup, MetersSelectorAndHotspot)
{
    KtDisplayGroup::build(*viewMan);
    const int w = KtDisplayGroup::kWidth, h = KtDisplayGroup::kHeight;
    KT_CG_Context context(w, h);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(w), float(h) });
    viewMan->getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
    EXPECT_TRUE(matchesGolden(context, (testData() / "data" / "golden" / "display_group.png").string()));
}

// Radio buttons under a master, lit and unlit buttons, value, source and reference displays and a display
// drawing a graphic: the group kt_snapshot --group buttons writes.
TEST_F(DisplayGroup, ButtonsAndParameterDisplays)
{
    KtButtonGroup::build(*viewMan);
    const int w = KtButtonGroup::kWidth, h = KtButtonGroup::kHeight;
    KT_CG_Context context(w, h);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(w), float(h) });
    viewMan->getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
    EXPECT_TRUE(matchesGolden(context, (testData() / "data" / "golden" / "button_group.png").string()));
}
