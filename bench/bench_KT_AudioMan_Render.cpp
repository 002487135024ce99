// One host block of 512 samples through the render loop of a small engaged product (a gain stage, a source
// module, PCore and the message module), with and without the 16-sample latency buffer.
#include "SmallProduct.h"
#include "../tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

struct Engine {
    Engine(bool latencyBuffer)
    {
        home.set("HOME", folder.string());
        defineSmallProduct();
        product = std::make_unique<SmallProduct>();
        product->engage();
        product->setPreference("BaseLatencyBuffer16", latencyBuffer ? "YES" : "NO");
        KT_ProcessInfo* info = product->getProcessInfo();
        info->sampleRate = 48000.0f;
        info->sampleRateDouble = 48000.0;
        info->sampleTime = 1.0f / 48000.0f;
        info->sampleTimeDouble = 1.0 / 48000.0;
        for (int c = 0; c < 2; ++c) {
            in[c].assign(512, 0.25f);
            out[c].assign(512, 0.0f);
            info->inputs[c] = in[c].data();
            info->outputs[c] = out[c].data();
        }
        info->numSamples = 512;
    }
    // The engine keeps its preferences below HOME: a folder of the run's own, which outlives the product.
    kt_test::TempFolder folder { "kt_bench" };
    kt_test::EnvironmentChange home;
    std::unique_ptr<SmallProduct> product;
    std::vector<float> in[2];
    std::vector<float> out[2];
};

void renderBlock(benchmark::State& state)
{
    Engine engine(state.range(0) != 0);
    for (auto _ : state) {
        engine.product->render();
        benchmark::DoNotOptimize(engine.out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}

} // namespace

BENCHMARK(renderBlock)->Arg(1)->Arg(0)->ArgName("latencyBuffer");
