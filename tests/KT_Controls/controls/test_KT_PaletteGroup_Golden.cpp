// A palette, a sticker over a PNG picture and a graphics plotter drawn off-screen and compared with a
// golden PNG (see GoldenImage.h for the tolerance): the group kt_snapshot --group palette writes.

#include "GroupGolden.h"
#include "KtPaletteGroup.h"

TEST(PaletteGroup, PaletteStickerAndPlotter)
{
    EXPECT_TRUE(groupMatchesGolden(KtPaletteGroup::kWidth, KtPaletteGroup::kHeight, true, "palette_group.png",
        [](KT_ViewMan& viewMan, const std::string& folder) { KtPaletteGroup::build(viewMan, folder); }));
}
