// Loads a skin folder into a headless editor on the product engine, prints the
// control tree the setup script built and writes the setup back, as the in-app
// editor's save does: a quick check that a skin reads whole and saves alike.
//
//   kt_skin <skin folder> [--sub name] [--out file] [--quiet]
//
// The folder holds "Scripts" (the main script "<sub>.txt", by default the
// product's sub name) and may hold "Images" and "Fonts". Without --out the
// setup is written back into the script it came from.

#include "Brindlesky_AudioMan.h"
#include "KT_FourCC.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ViewControl.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

void printTree(KT_ViewControl* control, int depth)
{
    for (KT_ViewControl* c = control; c; c = c->nextControl()) {
        const KT_Rect* b = c->getPosition();
        std::printf("%*s%s '%s' %.2f %.2f %.2f %.2f layers %x\n", depth * 2, "", c->getTypeName(), c->getName(),
            static_cast<double>(b->x), static_cast<double>(b->y), static_cast<double>(b->w), static_cast<double>(b->h),
            static_cast<unsigned>(c->getLayerMask()));
        printTree(c->firstChildControl(), depth + 1);
    }
}

int usage()
{
    std::fprintf(stderr, "usage: kt_skin <skin folder> [--sub name] [--out file] [--quiet]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder;
    std::string sub;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sub" && i + 1 < argc)
            sub = argv[++i];
        else if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--quiet")
            std::freopen("/dev/null", "w", stderr); // the editor's log
        else if (folder.empty() && arg[0] != '-')
            folder = arg;
        else
            return usage();
    }
    if (folder.empty())
        return usage();
    namespace fs = std::filesystem;
    if (!fs::is_directory(fs::path(folder) / "Scripts")) {
        std::fprintf(stderr, "kt_skin: %s has no Scripts folder\n", folder.c_str());
        return 1;
    }

    Brindlesky_registerDefinitions();
    Brindlesky_AudioMan engine(fourCC("yVrn"));
    engine.engage();
    int result = 0;
    {
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        KT_ProcessDescription info;
        viewInterface.getProcessDescription(info);
        if (!sub.empty())
            std::snprintf(info.sub, sizeof info.sub, "%s", sub.c_str());
        viewMan.setPluginInfo(info);
        viewMan.setPath(KT_ViewMan::kPathScripts, (fs::path(folder) / "Scripts").string());
        for (const auto& [slot, name] : { std::pair { KT_ViewMan::kPathImages, "Images" }, std::pair { KT_ViewMan::kPathFonts, "Fonts" } })
            if (fs::is_directory(fs::path(folder) / name))
                viewMan.setPath(slot, (fs::path(folder) / name).string());
        // Read as the in-app editor reads a skin: editable, so that the whole setup is written back.
        viewMan.setEditorMode(true);
        KT_Rect area { 0, 0, 1040, 410 };
        viewMan.initialize(area);
        const std::string setup = viewMan.getSetupPath();
        std::printf("skin %s\n", setup.c_str());
        if (viewMan.getErrorPane()) {
            std::fprintf(stderr, "kt_skin: the skin could not be read (error screen shown)\n");
            result = 1;
        } else {
            printTree(viewMan.getEditRoot(), 0);
            if (!out.empty())
                viewMan.setSetupPath(out);
            viewMan.saveGuiScript();
            std::printf("written %s\n", viewMan.getSetupPath().c_str());
        }
        viewMan.beforeDelete();
    }
    engine.disengage();
    return result;
}
