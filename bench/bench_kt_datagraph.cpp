// One update of a data graph of 800 x 300 GUI points with an oscilloscope bound: the trail step of the
// graph mode over the whole off-screen bitmap (pixel rule and smear), then the new trace, at GUI scale
// 1 and 2 ("glow" and "wind"). The view timer runs at 50 Hz: a pass must stay well under 20 ms, and
// under 5 ms at scale 1 so several graphs fit one tick.

#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KtDataGraphSample.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_DataGraphPass(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const float scale = float(state.range(1));
    KtDataGraphSample::Engine engine;
    engine.engage();
    {
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        viewMan.setGuiScale(scale);
        auto* g = KtDisplayGroup::place<KT_View_DataGraph>(viewMan, { 0, 0, 800, 300 });
        KtDataGraphSample::bind(viewMan, g, KT_View_DataGraph::kPortScope, "Scope");
        for (int i = 0; i < 512; ++i)
            engine.graphs->scope[i] = uint8_t(128 + 100 * std::sin(float(i) * 0.05f));
        KT_View_DataGraph::graphMode = mode;
        g->renderOffscreen(true);
        for (auto _ : state) {
            KT_View_DataGraph::graphMode = mode;
            g->renderOffscreen(true);
            benchmark::DoNotOptimize(g->getOffScreenContext()->getBitmap());
        }
        state.SetLabel(mode == 2 ? "glow" : "wind");
    }
    engine.disengage();
}
BENCHMARK(BM_DataGraphPass)->Args({ 2, 1 })->Args({ 2, 2 })->Args({ 4, 1 })->Args({ 4, 2 })->Unit(benchmark::kMillisecond);

} // namespace
