// A preset load through the engine's reader (setStateInfo) of a small engaged product, with and without twenty
// script lines that each ask for an int or float array of 99,999,999 elements: every one is refused, so the
// load stays a matter of milliseconds and of no more memory than its text.
#include "SmallProduct.h"
#include "../tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string presetText(int scriptLines)
{
    std::string text = "#cm=Gain\nLevel=0.5\n";
    for (int k = 0; k < scriptLines; ++k)
        text += std::string("<? ") + (k % 2 ? "float" : "int") + " a" + std::to_string(k) + "[99999999]; ?>\n";
    return text + "Mode=2\n";
}

void loadPreset(benchmark::State& state)
{
    // The engine keeps its preferences below HOME: a folder of the run's own. Its log folder there takes the
    // log (the compiler logs every step) unless an earlier benchmark of the program has opened it already.
    kt_test::TempFolder folder { "kt_bench" };
    std::filesystem::create_directories(folder / "Desktop/y-zo-log");
    kt_test::EnvironmentChange home;
    home.set("HOME", folder.string());
    home.set("XDG_CONFIG_HOME", (folder / ".config").string());
    home.set("XDG_DESKTOP_DIR", (folder / "Desktop").string());
    defineSmallProduct();
    auto product = std::make_unique<SmallProduct>();
    product->engage();
    const int level = product->param("Gain", "Level");
    const std::string text = presetText(int(state.range(0)));
    for (auto _ : state) {
        product->setParameterValue(level, false, 1.0f);
        product->setStateInfo(text.data(), int(text.size()), false);
    }
    if (product->getParameterValue(level, false) != 0.5f)
        state.SkipWithError("the preset's values did not load");
}

} // namespace

BENCHMARK(loadPreset)->Arg(0)->Arg(20)->ArgName("scriptLines")->Unit(benchmark::kMicrosecond);
