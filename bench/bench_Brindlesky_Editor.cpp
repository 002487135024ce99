// The product's editor on its own skin (as the build makes it), opened off-screen over the product engine
// the way a host editor opens it:
// - an idle view tick (nothing dirty) with the preset browser closed and open; target: the same cost;
// - a full repaint (a whole-window invalidation, the tick and the window's draw) at GUI scale 1 and 2;
//   target: scale 1 costs no more than scale 2, which has four times the pixels;
// - opening the editor up to its first paint; target: under 0.2 s;
// - the heap after opening and closing the editor N times (glibc's mallinfo2): the most in use above what
//   was in use before the first open, and what stays in use after the last close; target: a few MB.

#include "Brindlesky_AudioMan.h"
#include "Brindlesky_EditorControls.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_FourCC.h"
#include "KT_Headless_View_Interface.h"
#include "KtEditorSnapshot.h"
#include "KT_PresetDatabase.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"
#include "../tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh HOME and data folders for the whole program, removed at exit, and a copy of the built skin.
class BenchHome {
public:
    BenchHome()
    {
        setenv("HOME", mPath.c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (mPath + "/Desktop").c_str(), 1);
        setenv("XDG_DATA_HOME", (mPath + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (mPath + "/.config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (mPath + "/usr/local/share").c_str(), 1);
        std::error_code ec;
        fs::copy(KT_BRINDLESKY_SKIN, fs::path(mPath) / "skin", fs::copy_options::recursive, ec);
        mSkin = ec ? std::string() : (fs::path(mPath) / "skin").string();
    }
    const std::string& skin() const { return mSkin; }

private:
    kt_test::TempFolder mFolder { "brindlesky_editor_bench" };
    std::string mPath = mFolder.string();
    std::string mSkin;
};

BenchHome& home()
{
    static BenchHome h;
    return h;
}

// One product engine, engaged, with its view interface, as a host keeps them while the editor comes and goes.
class Instance {
public:
    Instance()
    {
        Brindlesky_registerDefinitions();
        Brindlesky_registerEditorControls();
        engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
    }
    ~Instance()
    {
        viewInterface.reset();
        engine->disengage();
    }
    void setGuiScale(float step)
    {
        engine->setParameterValue(engine->findParameter("PCore", "GScSet")->ParamID, false, 1);
        engine->setParameterValue(engine->findParameter("PCore", "GScale")->ParamID, false, step);
    }
    std::unique_ptr<KT_CocoaEditorWindow> open()
    {
        KT_CocoaEditorWindow::Options options;
        options.backend = platform::HostView::Backend::Offscreen;
        options.dataFolder = home().skin();
        return std::make_unique<KT_CocoaEditorWindow>(viewInterface.get(), nullptr, *engine->getPluginConfig(), options);
    }

    std::unique_ptr<Brindlesky_AudioMan> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
};

/** Opens the browser and ticks until the database's first scan has ended (at most 30 s). */
bool openBrowser(Instance& instance, KT_CocoaEditorWindow& editor)
{
    if (!KtEditorSnapshot::click(editor, "PresetBrowse"))
        return false;
    auto* presets = dynamic_cast<ModulePresetList*>(instance.viewInterface->getModulePresetList("Presets"));
    KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (db && db->getState() != 6 && std::chrono::steady_clock::now() < until)
        editor.tick(1);
    editor.tick(10);
    return db && db->getState() == 6;
}

double residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// N cycles of open, a few ticks and a full paint, close; first of the program, so the first open of the process
// is among them. Counters in MiB above what was in use before the first open: "peak" the most heap in use,
// "first close" the heap after the first cycle (what the process keeps for later editors: the preset database
// it shares), "retained" the heap after the last close; "first open ms" the process's first open up to its first
// paint (fonts, skin images and the preset database all loaded then); "resident" the process's resident size after the last
// close above the one before (what a host's task manager shows).
void BM_EditorOpenCloseMemory(benchmark::State& state)
{
    if (home().skin().empty()) {
        state.SkipWithError("no skin");
        return;
    }
    const int cycles = int(state.range(0));
    constexpr double kMiB = 1024.0 * 1024.0;
    for (auto _ : state) {
        Instance instance;
        malloc_trim(0);
        const size_t before = heapInUse();
        const double residentBefore = residentBytes();
        size_t peak = before, afterFirst = before;
        for (int i = 0; i < cycles; ++i) {
            {
                const auto start = std::chrono::steady_clock::now();
                auto editor = instance.open();
                editor->tick(1);
                if (i == 0)
                    state.counters["first open ms"]
                        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                editor->tick(2);
                editor->viewMan().invalidateAll();
                editor->tick(1);
                peak = std::max(peak, heapInUse());
            }
            if (i == 0)
                afterFirst = heapInUse();
        }
        const size_t after = heapInUse();
        state.counters["peak MiB"] = double(peak - before) / kMiB;
        state.counters["first close MiB"] = (double(afterFirst) - double(before)) / kMiB;
        state.counters["retained MiB"] = (double(after) - double(before)) / kMiB;
        state.counters["resident MiB"] = (residentBytes() - residentBefore) / kMiB;
    }
}
BENCHMARK(BM_EditorOpenCloseMemory)->ArgName("cycles")->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EditorIdleTick(benchmark::State& state)
{
    if (home().skin().empty()) {
        state.SkipWithError("no skin");
        return;
    }
    const bool browser = state.range(0) != 0;
    Instance instance;
    auto editor = instance.open();
    editor->tick(5);
    if (browser && !openBrowser(instance, *editor)) {
        state.SkipWithError("the preset browser did not open over a scanned database");
        return;
    }
    // Let whatever the opening started settle, then nothing is dirty.
    editor->tick(30);
    for (auto _ : state)
        editor->tick(1);
    state.SetLabel(browser ? "browser open" : "browser closed");
}
BENCHMARK(BM_EditorIdleTick)->ArgName("browser")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EditorFullRepaint(benchmark::State& state)
{
    if (home().skin().empty()) {
        state.SkipWithError("no skin");
        return;
    }
    const int scale = int(state.range(0));
    Instance instance;
    instance.setGuiScale(scale == 2 ? 10.0f : 0.0f);
    auto editor = instance.open();
    if (editor->guiBounds().w != 1040 * scale) {
        state.SkipWithError("the editor did not take the GUI scale");
        return;
    }
    editor->tick(30);
    for (auto _ : state) {
        editor->viewMan().invalidateAll();
        editor->tick(1);
    }
    state.counters["pixels"] = double(editor->guiBounds().w) * double(editor->guiBounds().h);
}
BENCHMARK(BM_EditorFullRepaint)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Opening up to the first paint; closing is outside the time. The first open of the process (fonts, the
// preset database) is made before timing starts, as a host's second open would find it.
void BM_EditorOpen(benchmark::State& state)
{
    if (home().skin().empty()) {
        state.SkipWithError("no skin");
        return;
    }
    Instance instance;
    instance.open()->tick(1);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto editor = instance.open();
        editor->tick(1);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        editor.reset();
    }
}
BENCHMARK(BM_EditorOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);


} // namespace
