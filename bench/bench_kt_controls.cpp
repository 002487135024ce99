// Ray tracing the lit test pane (a light, a ground, a bevelled box and a sphere in a 120 x 100 off-screen
// image): one iteration renders the pane's image afresh, as the first paint after a change does. Target:
// well under a 60 Hz frame (16 ms) for this size.

#include "KT_CG_Context.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_View_Pane.h"
#include "KtLitSample.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LitPaneRender(benchmark::State& state)
{
    KtLitSample::registerTypes();
    KT_HeadlessTestProduct engine;
    engine.engage();
    {
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        KT_ViewControl* root = KtLitSample::build(viewMan);
        auto* pane = dynamic_cast<KT_View_Pane*>(KT_GuiObject::findByName(root, "Lit"));
        pane->setProperty("keepOffscreenCached", 0, "NO"); // every paint renders the image again
        const float w = float(KtLitSample::kPaneWidth), h = float(KtLitSample::kPaneHeight);
        KT_CG_Context context(KtLitSample::kPaneWidth, KtLitSample::kPaneHeight);
        for (auto _ : state) {
            pane->paintTree(&context, { 0, 0, w, h }, true, true, false);
            benchmark::DoNotOptimize(context.getBitmap());
        }
        state.SetItemsProcessed(state.iterations() * KtLitSample::kPaneWidth * KtLitSample::kPaneHeight);
    }
    engine.disengage();
}
BENCHMARK(BM_LitPaneRender)->Unit(benchmark::kMillisecond);

} // namespace
