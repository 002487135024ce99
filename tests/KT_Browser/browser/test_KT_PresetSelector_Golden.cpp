// Two preset selectors over a fixture folder (two columns in the vertical layout with its scroll bar, the
// horizontal layout scrolled by a column; selected, favourite and junk rows) compared with a golden PNG:
// the group kt_snapshot --group presetselector writes.

#include "GroupGolden.h"
#include "KtPresetSelectorSample.h"

TEST(PresetSelectorGolden, VerticalAndHorizontalLayoutsWithMarksAndScrollBars)
{
    EXPECT_TRUE(groupMatchesGolden(KtPresetSelectorSample::kWidth, KtPresetSelectorSample::kHeight, false,
        "preset_selector.png",
        [](KT_ViewMan& viewMan, const std::string& folder) { KtPresetSelectorSample::build(viewMan, folder); }));
}
