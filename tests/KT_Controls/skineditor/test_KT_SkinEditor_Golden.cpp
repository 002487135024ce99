// The skin editor as kt_snapshot --group skineditor draws it (the root view's edit background and grid
// over a small skin, value cells of each kind, a node view and a tree graph), compared with a golden PNG
// within GoldenImage.h's tolerance.

#include "GroupGolden.h"
#include "KtSkinEditorSample.h"

TEST(SkinEditorGroup, RootGridCellsNodeViewAndTreeGraph)
{
    EXPECT_TRUE(groupMatchesGolden(KtSkinEditorSample::kWidth, KtSkinEditorSample::kHeight, false, "skin_editor.png",
        [](KT_ViewMan& viewMan, const std::string&) { KtSkinEditorSample::build(viewMan); }));
    KtSkinEditorSample::settings().tree.reset();
}
