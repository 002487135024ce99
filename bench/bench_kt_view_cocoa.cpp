// Repainting the editor window: a 1040 x 410 test skin (a background, a grid of
// 96 filled boxes and 24 images) opened off-screen as a host editor opens it;
// one frame is a whole-window invalidation, the view timer's tick and the
// window's draw. Target: a frame well inside the 60 Hz budget (under 8 ms).

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ProcessDescription.h"
#include "../tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

/** The skin folder, written once into a temporary home. */
fs::path writeSkin(const fs::path& root)
{
    const fs::path skin = root / "skin";
    fs::create_directories(skin / "Scripts");
    fs::create_directories(skin / "Images" / "Controls");
    // KT_BENCH_SKIN_IMAGE must be defined by the build as the path of an image. The copy is called
    // Dot.png because the script's graphics lines ask for 'Dot'.
    fs::copy_file(fs::path(KT_BENCH_SKIN_IMAGE), skin / "Images" / "Controls" / "Dot.png",
        fs::copy_options::overwrite_existing);
    // The stream is closed when the function returns, so the whole script is on disk before the
    // editor is made.
    std::ofstream script(skin / "Scripts" / "Brindlesky.txt");
    script << "COLOUR name='back' rgba='203040ff'\nCOLOUR name='panel' rgba='c0a040ff'\n"
              "CONTROL type='Pane' name='Main' bounds='0 0 1040 410' parent='root'\n"
              "CONTROL type='Label' name='Back' bounds='0 0 1040 410' parent='Main'\n"
              "PROPERTY control='Back' name='colours' id='0' value='back'\n"
              "PROPERTY control='Back' name='labeltext' id='0' value=''\n";
    for (int i = 0; i < 96; ++i) {
        // 16 columns and 6 rows in steps of 64 by 66. Box 95 lands at x = 10 + 15 * 64 = 970 and y
        // = 10 + 5 * 66 = 340, so with its 56 x 30 it still ends inside the 1040 x 410 pane.
        const int x = 10 + (i % 16) * 64, y = 10 + (i / 16) * 66;
        script << "CONTROL type='Label' name='Box" << i << "' bounds='" << x << " " << y << " 56 30' parent='Main'\n"
               << "PROPERTY control='Box" << i << "' name='colours' id='0' value='panel'\n"
               << "PROPERTY control='Box" << i << "' name='labeltext' id='0' value=''\n";
        // Every fourth box gets an image, 24 in all. An offset of 12 centres the 32-wide image
        // under the 56-wide box, and 32 down leaves a gap of 2 below the box and 2 above the next
        // row.
        if (i % 4 == 0)
            script << "CONTROL type='Label' name='Dot" << i << "' bounds='" << x + 12 << " " << y + 32
                   << " 32 32' parent='Main'\nPROPERTY control='Dot" << i
                   << "' name='graphics' id='0' value='Dot'\nPROPERTY control='Dot" << i
                   << "' name='labeltext' id='0' value=''\n";
    }
    return skin;
}

void BM_EditorWindowRepaint(benchmark::State& state)
{
    const kt_test::TempFolder folder("kt_bench_home");
    const std::string home = folder.string();
    // Set before the engine and the editor exist, so that folders they look up through these
    // variables lie in the temporary home. The folder is declared first and therefore outlives
    // everything that uses it.
    kt_test::EnvironmentChange environment;
    environment.set("HOME", home);
    environment.set("XDG_DATA_HOME", home + "/.local/share");
    environment.set("XDG_CONFIG_HOME", home + "/.config");
    const fs::path skin = writeSkin(home);
    {
        KT_HeadlessTestProduct engine;
        // The inner block ends before disengage, so the editor goes first, then the view interface
        // it points to, and both are gone while the engine is still engaged.
        engine.engage();
        {
            KT_Headless_View_Interface viewInterface(&engine);
            KT_ProcessDescription info {};
            std::snprintf(info.sub, sizeof info.sub, "%s", "Brindlesky");
            info.editorEnabled = false;
            KT_CocoaEditorWindow::Options options;
            options.dataFolder = skin.string();
            KT_CocoaEditorWindow editor(&viewInterface, nullptr, info, options);
            // These are the bounds of the script's Main pane. Without this check a skin that
            // failed to load would give a fast but meaningless time.
            if (editor.guiBounds().w != 1040 || editor.guiBounds().h != 410)
                state.SkipWithError("the skin did not load");
            // One tick ahead of the loop keeps the work of the first frame out of the time and out
            // of the draw count.
            editor.tick(1);
            // The cast is unchecked and relies on this editor's platform view being an
            // OffscreenHostView; a change in how the editor is opened must keep that true.
            auto& window = static_cast<platform::OffscreenHostView&>(editor.view().platformView());
            const int drawsBefore = window.drawCount();
            for (auto _ : state) {
                editor.viewMan().invalidateAll();
                editor.tick(1);
            }
            // Each frame must reach the window's draw, or the time means nothing.
            state.counters["draws/frame"] = benchmark::Counter(
                double(window.drawCount() - drawsBefore) / double(std::max<int64_t>(state.iterations(), 1)));
        }
        engine.disengage();
    }
}
BENCHMARK(BM_EditorWindowRepaint)->Unit(benchmark::kMillisecond);

} // namespace
