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
// the editor, drawn as the instance's message boxes are. --x11 yes that cannot
// open a window (no display, or one that refuses the connection) fails, and
// writes nothing.

#include "Brindlesky_AudioMan.h"
#include "Brindlesky_EditorControls.h"
#include "KT_DataFolders.h"
#include "KT_FourCC.h"
#include "KT_Headless_View_Interface.h"
#include "KtEditorSnapshot.h"
#include "KtPngWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The folder of the locale archives this build made (the build defines it).
#ifndef KT_SNAPSHOT_LOCALE
#define KT_SNAPSHOT_LOCALE ""
#endif

namespace KtEditorSnapshot {

/** The editor reads its locale from the product's installed data, and the tool's own home holds none: it gets the
    archives of the skin folder's Locale (an installed data folder holds them there), else those this build made
    (localeBuilt), copied into the home's Locale folder, not linked, as the editor rebuilds archives there from a
    locale source on the Desktop and must not write into the skin. Without either the editor says that its locale
    is missing, as it does in a host. [main] */
inline void provideLocale(const std::string& skin, const std::string& localeBuilt, const KT_ProcessDescription& info)
{
    namespace fs = std::filesystem;
    const auto archives = [](const fs::path& folder) {
        std::vector<fs::path> found;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".yzo-locale" && it->is_regular_file(error))
                found.push_back(it->path());
        return found;
    };
    std::vector<fs::path> found = archives(fs::path(skin) / "Locale");
    if (found.empty() && !localeBuilt.empty())
        found = archives(localeBuilt);
    if (found.empty())
        return;
    const auto home = SFindDirectory(23, 0, KT_DataFolders::nameCell(info.manufacturer),
        KT_DataFolders::nameCell(info.main), "", kFolderCreate);
    if (!home) {
        std::fprintf(stderr, "kt_snapshot: no Locale folder could be made in the tool's home\n");
        return;
    }
    for (const fs::path& archive : found) {
        std::error_code error;
        fs::copy_file(archive, fs::path(home->string()) / archive.filename(), fs::copy_options::overwrite_existing,
            error);
        if (error)
            std::fprintf(stderr, "kt_snapshot: cannot copy %s into the tool's home: %s\n", archive.c_str(),
                error.message().c_str());
    }
}

/** Names on standard error the argument a command line cannot take (an option that is not among the known ones, or
    one of them without a value or with one it does not take); 2, the exit code of a bad command line, whose usage
    the caller prints. [main] */
inline int refuseArgument(const std::string& option, const char* value, std::initializer_list<std::string_view> known)
{
    if (std::find(known.begin(), known.end(), option) == known.end())
        std::fprintf(stderr, "kt_snapshot: unknown option '%s'\n", option.c_str());
    else if (!value)
        std::fprintf(stderr, "kt_snapshot: %s needs a value\n", option.c_str());
    else
        std::fprintf(stderr, "kt_snapshot: %s cannot be '%s'\n", option.c_str(), value);
    return 2;
}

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
    const auto refuse = [&](int i) {
        return refuseArgument(argv[i], i + 1 < argc ? argv[i + 1] : nullptr,
                              { "--editor", "--out", "--ticks", "--x11", "--scale", "--press", "--question" });
    };
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return refuse(i);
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
            return refuse(i);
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
    provideLocale(skin, KT_SNAPSHOT_LOCALE, *engine.getPluginConfig());
    bool written = false;
    {
        KT_Headless_View_Interface viewInterface(&engine);
        const auto backend = x11 ? platform::HostView::Backend::X11 : platform::HostView::Backend::Offscreen;
        const Shot shot = shoot(viewInterface, *engine.getPluginConfig(), skin, ticks, backend, press, question);
        if (shot.embedded && shot.backend != backend) {
            const char* display = std::getenv("DISPLAY");
            const char* authority = std::getenv("XAUTHORITY");
            std::fprintf(stderr,
                "kt_snapshot: --x11 yes: no window could be opened on the display '%s' (DISPLAY): no X server "
                "there, or it refused the connection (its cookie is read from '%s', XAUTHORITY); nothing "
                "written\n",
                display ? display : "", authority ? authority : "");
        } else if (!shot.context)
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
