// The skin editor's labs as kt_snapshot --group skinlabs draws them (the graphic control over a two-layer
// stack, the graphics lab at zoom exponent 4 with a sample text, the cursor list with a selected row and its
// detail view), compared with a golden PNG within GoldenImage.h's default tolerance.

#include "GroupGolden.h"
#include "KtSkinLabsSample.h"

TEST(SkinLabsGroup, GraphicControlLabAndCursorPair)
{
    EXPECT_TRUE(groupMatchesGolden(KtSkinLabsSample::kWidth, KtSkinLabsSample::kHeight, false, "skin_labs.png",
        [](KT_ViewMan& viewMan, const std::string&) { KtSkinLabsSample::build(viewMan); }));
}
