// The folder pane over a small preset tree (a selected row, open and closed triangles, the scroll bar)
// compared with a golden PNG: the group kt_snapshot --group presetbrowser writes.

#include "GroupGolden.h"
#include "KtPresetBrowserSample.h"

TEST(PresetBrowserGolden, FolderPaneWithSelectionTrianglesAndScrollBar)
{
    EXPECT_TRUE(groupMatchesGolden(KtPresetBrowserSample::kWidth, KtPresetBrowserSample::kHeight, false,
        "preset_pane.png",
        [](KT_ViewMan& viewMan, const std::string& folder) { KtPresetBrowserSample::build(viewMan, folder); }));
}
