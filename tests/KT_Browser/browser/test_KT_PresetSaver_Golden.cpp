// A patch saver and two module savers (a name, "none") compared with a golden PNG: the group
// kt_snapshot --group presetsaver writes.

#include "GroupGolden.h"
#include "KtPresetSaverSample.h"

TEST(PresetSaverGolden, PatchSaverAndModuleSaversWithAndWithoutAName)
{
    EXPECT_TRUE(groupMatchesGolden(KtPresetSaverSample::kWidth, KtPresetSaverSample::kHeight, false,
        "preset_saver.png", [](KT_ViewMan& viewMan, const std::string&) { KtPresetSaverSample::build(viewMan); }));
}
