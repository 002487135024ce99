// The vector graphics of the fixture skin (every shape class, a recoloured SVG file with a gradient, a stack
// with a blur layer) as kt_snapshot --group vector draws them, compared with a golden PNG (see GoldenImage.h
// for the tolerance).

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_View_StackGraphic.h"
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

} // namespace

TEST_F(ViewFixture, VectorGroupOfTheFixtureSkin)
{
    LogCapture quiet;
    const int cells = KtSnapshotGroups::buildVectorGroup(*viewMan, (testData() / ".." / ".." / "KT_View" / "view" / "data" / "vector").string());
    quiet.take();
    // gauge.svg, HexaRect, Cells, the eight shapes of GRAPHIC lines and the stack.
    EXPECT_EQ(cells, 12);
    auto* stack = dynamic_cast<KT_View_StackGraphic*>(viewMan->findGraphicInTheme("Layers"));
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(stack->getRoot(), nullptr);
    EXPECT_EQ(stack->getRoot()->getNumChildren(), 2);

    KT_CG_Context context(400, 240);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, 400, 240 });
    viewMan->getRootControl()->paintTree(&context, { 0, 0, 400, 240 }, true, true, true);
    EXPECT_TRUE(matchesGolden(context, (testData() / "data" / "golden" / "vector_group.png").string()));
}
