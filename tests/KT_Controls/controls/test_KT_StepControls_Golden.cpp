// Rotary switches, record knobs, a fader box with a marked fader and range sliders, drawn off-screen and
// compared with a golden PNG (tolerance below; KT_UPDATE_GOLDENS=1 rewrites it).

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KtStepControlsGroup.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(StepControlsGolden, SwitchesRecordKnobsAFaderBoxAndRangeSliders)
{
    TempHome home;
    KT_HeadlessTestProduct engine;
    engine.engage();
    {
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        KtStepControlsGroup::build(viewMan, makeControlSamples(viewMan, home.path()));
        KT_CG_Context context(KtStepControlsGroup::kWidth, KtStepControlsGroup::kHeight);
        context.setColourRGBA(1, 1, 1, 1);
        context.fillRect({ 0, 0, float(KtStepControlsGroup::kWidth), float(KtStepControlsGroup::kHeight) });
        viewMan.getRootControl()->paintTree(&context,
            { 0, 0, float(KtStepControlsGroup::kWidth), float(KtStepControlsGroup::kHeight) }, true, true, true);
        const char* root = std::getenv("KT_TEST_DATA");
        const std::string golden
            = (std::filesystem::path(root ? root : ".") / "data" / "golden" / "step_controls.png").string();
        // Anti-aliased edges may round apart by 3 of 255 per channel; at most 0.2 % of the pixels may differ more.
        EXPECT_TRUE(matchesGolden(context, golden, GoldenTolerance { 3, 0.002 }));
    }
    engine.disengage();
}
