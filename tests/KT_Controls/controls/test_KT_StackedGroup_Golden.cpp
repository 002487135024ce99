// A group of standard controls in a fitting stack, drawn off-screen and compared with a golden PNG (see
// GoldenImage.h for the tolerance): it guards the layout arithmetic and the controls' drawing together.

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_FontControl.h"
#include "KtSnapshotGroups.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path testData()
{
    const char* root = std::getenv("KT_TEST_DATA");
    return fs::path(root ? root : ".");
}

class StackedGroup : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        const fs::path fonts = fs::path(home.path()) / "Fonts";
        fs::create_directories(fonts);
        fs::copy_file(testData() / ".." / ".." / "KT_View" / "view" / "data" / "DejaVuSansMono.ttf", fonts / "DejaVuSansMono.ttf");
        fs::copy_file(testData() / ".." / ".." / "KT_View" / "draw_platform" / "data" / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
        viewMan->setPath(KT_FontControl::kPathFonts, fonts.string());
    }
};

} // namespace

TEST_F(StackedGroup, HeaderLabelsSeparatorButtonsProgressAndHintInAFittingStack)
{
    KT_Layout::Stack* stack = KtSnapshotGroups::buildStackedGroup(*viewMan);
    KT_CG_Context context(240, 160);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, 240, 160 });
    stack->paintTree(&context, { 0, 0, 240, 160 }, true, true, false);
    // 6 + 16 + 4 + 16 + 4 + 16 + 4 + 6 + 4 + 18 + 4 + 18 + 4 + 18 + 6
    EXPECT_EQ(stack->getPosition()->h, 144);
    EXPECT_TRUE(matchesGolden(context, (testData() / "data" / "golden" / "stacked_group.png").string()));
}
