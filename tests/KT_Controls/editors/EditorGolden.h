#pragma once
// Paints the editor's control tree on white into a w x h picture and compares it with a golden PNG of this
// folder's data/golden (within 3 steps on at most 0.2 % of the pixels: anti-aliased edges may round apart).

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_ViewMan.h"

#include <cstdlib>
#include <filesystem>
#include <string>

inline ::testing::AssertionResult treeMatchesGolden(KT_ViewMan& viewMan, int w, int h, const char* name)
{
    KT_CG_Context context(w, h);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(w), float(h) });
    viewMan.getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
    const char* root = std::getenv("KT_TEST_DATA");
    const std::filesystem::path golden = std::filesystem::path(root ? root : ".") / "data" / "golden" / name;
    return matchesGolden(context, golden.string(), GoldenTolerance { 3, 0.002 });
}
