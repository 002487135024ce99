// Step editors drawn as the snapshot tool draws them (kt_snapshot --group stepeditor) and compared with a
// golden PNG within the default tolerance of GoldenImage.h (a channel step of 3 in 255 on at most 0.2 % of
// the pixels): stairs and lines with fills, bars with the playing step and a selection, and the wave
// display's trail.

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KtGenericStepSample.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(GenericStepGolden, EachStepModeAndTheWaveDisplayMatchTheirGolden)
{
    TempHome home;
    LogCapture quiet;
    KtGenericStepSample::Engine engine;
    engine.engage();
    {
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        KtGenericStepSample::build(viewMan, engine);
        const int w = KtGenericStepSample::kWidth, h = KtGenericStepSample::kHeight;
        KT_CG_Context context(w, h);
        context.setColourRGBA(1, 1, 1, 1);
        context.fillRect({ 0, 0, float(w), float(h) });
        viewMan.getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
        const char* data = std::getenv("KT_TEST_DATA");
        const fs::path golden = fs::path(data ? data : ".") / "data" / "golden" / "genericstep_group.png";
        EXPECT_TRUE(matchesGolden(context, golden.string()));
    }
    engine.disengage();
}

} // namespace
