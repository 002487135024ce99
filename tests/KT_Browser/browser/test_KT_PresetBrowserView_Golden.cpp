// The whole preset browser (folder pane, selector, inspector with its tag sections) over a scanned preset
// database, compared with a golden PNG: the group kt_snapshot --group presetbrowserview writes. Tolerance:
// GoldenImage.h's default, a channel may differ by 3 of 255 and at most 0.2 % of the pixels by more.

#include "GroupGolden.h"
#include "KtPresetBrowserViewSample.h"

TEST(PresetBrowserGolden, WholeBrowserOverADatabase)
{
    EXPECT_TRUE(groupMatchesGolden(KtPresetBrowserViewSample::kWidth, KtPresetBrowserViewSample::kHeight, false,
        "preset_browser.png", [](KT_ViewMan& viewMan, const std::string& folder) {
            KtPresetBrowserViewSample::build(viewMan, folder);
        }));
}
