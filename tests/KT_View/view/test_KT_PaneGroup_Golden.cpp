// The panes' test skin as kt_snapshot --group panes draws it (a two-layer pane on each layer, a lit tab,
// an off-screen pane with a multiplying surface, a rounded pane), compared with a golden PNG (see
// GoldenImage.h for the tolerance).

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KtPaneSample.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST_F(ViewFixture, PaneGroupMatchesItsGolden)
{
    LogCapture quiet;
    KT_ViewControl* root = KtPaneSample::build(*viewMan);
    auto pane = [&](const char* name) { return dynamic_cast<KT_View_Pane*>(KT_GuiObject::findByName(root, name)); };
    ASSERT_NE(pane("PagesBack"), nullptr);
    EXPECT_EQ(pane("PagesFront")->getCurrentLayer(), 0);
    EXPECT_EQ(pane("PagesBack")->getCurrentLayer(), 1);
    EXPECT_NE(pane("Blend")->getOffScreenContext(), nullptr);
    EXPECT_EQ(pane("Tab")->getHighlight(), 0u);
    ASSERT_NE(pane("Round"), nullptr);

    KT_CG_Context context(KtPaneSample::kWidth, KtPaneSample::kHeight);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(KtPaneSample::kWidth), float(KtPaneSample::kHeight) });
    root->paintTree(&context, { 0, 0, float(KtPaneSample::kWidth), float(KtPaneSample::kHeight) }, true, true, false);
    quiet.take();
    const char* data = std::getenv("KT_TEST_DATA");
    EXPECT_TRUE(matchesGolden(context, (fs::path(data ? data : ".") / "data" / "golden" / "pane_group.png").string()));
}
