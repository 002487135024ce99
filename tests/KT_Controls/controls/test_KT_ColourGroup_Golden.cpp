// The colour view's workbench (a gradient with its handles, the palette of colour swatches and the rows
// of channel sliders) compared with a golden PNG: the group kt_snapshot --group colours writes.

#include "GroupGolden.h"
#include "KtColourGroup.h"

TEST(ColourGroup, GradientHandlesPaletteAndSliders)
{
    EXPECT_TRUE(groupMatchesGolden(KtColourGroup::kWidth, KtColourGroup::kHeight, false, "colour_group.png",
        [](KT_ViewMan& viewMan, const std::string&) { KtColourGroup::build(viewMan); }));
}
