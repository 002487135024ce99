#pragma once
// kt_snapshot --editor on the product engine:
//
//   kt_snapshot --editor skinfolder [--ticks n] [--x11 yes] [--scale 1|2] [--press control] [--question yes]
//               [--out file.png]
//
// opens the product's editor window on the skin folder (Scripts with the setup
// script "Brindlesky.txt", Images, Fonts) as a host editor would, off-screen,
// or with --x11 yes in an X11 window of its own (under xvfb-run without a
// display), runs the view timer's tick n times (1 by default) and writes the
// window as a screenshot; --scale 2 opens it at GUI scale 2 (the instance's own
// size, as the editor's display menu sets it); --press clicks the named controls
// first, in order (comma-separated; "PresetBrowse" opens the preset browser,
// "PresetBrowse,_SearchButton" shows it in its search mode); --question yes
// puts the question asked before a preset is saved over an existing one over
// the editor, drawn as the instance's message boxes are.

#include "Brindlesky_AudioMan.h"
#include "Brindlesky_EditorControls.h"
#include "KT_FourCC.h"
#include "KT_Headless_View_Interface.h"
#include "KtEditorSnapshot.h"
#include "KtPngWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace KtEditorSnapshot {

/** Whether the command line asks for the editor window. */
inline bool isToolCall(int argc, char** argv)
{
    return argc > 1 && std::string(argv[1]) == "--editor";
}

/** The editor window's screenshot for the command line; the exit code (2 for a bad command line, whose usage the
 *  caller prints). [main] */
inline int runTool(int argc, char** argv)
{
    std::string skin, out = "kt_snapshot.png", press;
    int ticks = 1;
    bool x11 = false;
    int scale = 1;
    bool question = false;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return 2;
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--editor")
            skin = value;
        else if (arg == "--out")
            out = value;
        else if (arg == "--ticks" && std::sscanf(value.c_str(), "%d", &ticks) == 1 && ticks > 0 && ticks <= 100000)
            continue;
        else if (arg == "--x11" && (value == "yes" || value == "no"))
            x11 = value == "yes";
        else if (arg == "--scale" && (value == "1" || value == "2"))
            scale = value == "2" ? 2 : 1;
        else if (arg == "--press" && !value.empty())
            press = value;
        else if (arg == "--question" && (value == "yes" || value == "no"))
            question = value == "yes";
        else
            return 2;
    }
    if (!std::filesystem::is_directory(skin)) {
        std::fprintf(stderr, "kt_snapshot: %s is not a folder\n", skin.c_str());
        return 1;
    }
    Brindlesky_registerEditorControls();
    Brindlesky_registerDefinitions();
    Brindlesky_AudioMan engine(fourCC("yVrn"));
    engine.engage();
    if (scale != 1) {
        // "GScale" counts tenths from 100 %; "GScSet" makes it this instance's own size.
        engine.setParameterValue(engine.findParameter("PCore", "GScSet")->ParamID, false, 1);
        engine.setParameterValue(engine.findParameter("PCore", "GScale")->ParamID, false, float(scale * 10 - 10));
    }
    bool written = false;
    {
        KT_Headless_View_Interface viewInterface(&engine);
        const Shot shot = shoot(viewInterface, *engine.getPluginConfig(), skin, ticks,
            x11 ? platform::HostView::Backend::X11 : platform::HostView::Backend::Offscreen, press, question);
        if (!shot.context)
            std::fprintf(stderr, "kt_snapshot: the editor window could not be opened%s\n",
                press.empty() ? "" : (" or has no control " + press).c_str());
        else
            written = writePng(out.c_str(), *shot.context);
    }
    engine.disengage();
    if (written)
        std::printf("kt_snapshot: wrote %s\n", out.c_str());
    return written ? 0 : 1;
}

} // namespace KtEditorSnapshot
