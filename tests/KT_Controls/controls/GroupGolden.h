#pragma once
// A group of controls built into a headless editor over the test engine (with the test fonts), painted on
// white off-screen and compared with a golden PNG of the test data (see GoldenImage.h for the tolerance).

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_FontControl.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

/** Builds the group (build(viewMan, folder): a scratch folder that exists), paints it and compares it with
    data/golden/<golden>. keys: the test engine with its key modules. */
template <class Build>
::testing::AssertionResult groupMatchesGolden(int width, int height, bool keys, const std::string& golden, Build build)
{
    namespace fs = std::filesystem;
    TempHome home;
    const char* data = std::getenv("KT_TEST_DATA");
    const fs::path testData = data ? data : ".";
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "not drawn";
    KT_HeadlessTestProduct engine(0, 1, keys);
    engine.engage();
    {
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        const fs::path fonts = fs::path(home.path()) / "Fonts";
        fs::create_directories(fonts);
        fs::copy_file(testData / ".." / ".." / "KT_View" / "draw_platform" / "data" / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
        viewMan.setPath(KT_FontControl::kPathFonts, fonts.string());
        build(viewMan, home.path());
        KT_CG_Context context(width, height);
        context.setColourRGBA(1, 1, 1, 1);
        context.fillRect({ 0, 0, float(width), float(height) });
        viewMan.getRootControl()->paintTree(&context, { 0, 0, float(width), float(height) }, true, true, true);
        result = matchesGolden(context, (testData / "data" / "golden" / golden).string());
    }
    engine.disengage();
    return result;
}
