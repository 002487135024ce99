// The lit scene's test skin as kt_snapshot --group lit draws it: the off-screen pane's light, ground, bevelled
// box and sphere (a golden PNG of the pane alone), and the whole group with the key focus frame around the
// radius dial, the snapshot dial and the order strip (see GoldenImage.h for the tolerance).

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KtLitSample.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class LitGroup : public ViewFixture {
protected:
    void SetUp() override
    {
        KtLitSample::registerTypes();
        ViewFixture::SetUp();
    }
};

TEST_F(LitGroup, TheLitPaneMatchesItsGolden)
{
    LogCapture quiet;
    KT_ViewControl* root = KtLitSample::build(*viewMan);
    auto* pane = dynamic_cast<KT_View_Pane*>(KT_GuiObject::findByName(root, "Lit"));
    ASSERT_NE(pane, nullptr);
    int lights = 0, primitives = 0;
    for (KT_ViewControl* c = pane->firstChildControl(); c; c = c->nextControl()) {
        lights += dynamic_cast<KT_ViewLight*>(c) != nullptr;
        primitives += dynamic_cast<KT_ViewPrimitive*>(c) != nullptr;
    }
    EXPECT_EQ(lights, 1);
    EXPECT_EQ(primitives, 3);

    const float w = float(KtLitSample::kPaneWidth), h = float(KtLitSample::kPaneHeight);
    KT_CG_Context context(KtLitSample::kPaneWidth, KtLitSample::kPaneHeight);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, w, h });
    root->paintTree(&context, { 0, 0, w, h }, true, true, false);
    quiet.take();
    const char* data = std::getenv("KT_TEST_DATA");
    EXPECT_TRUE(matchesGolden(context, (fs::path(data ? data : ".") / "data" / "golden" / "lit_pane.png").string(),
        { .channel = 3, .pixelShare = 0.002 }));
}

TEST_F(LitGroup, TheWholeGroupMatchesItsGolden)
{
    LogCapture quiet;
    KT_ViewControl* root = KtLitSample::build(*viewMan);
    auto* frame = dynamic_cast<KT_KeyFocusVisualizer*>(KT_GuiObject::findByName(root, "KeyFocus"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFocusTarget(), KT_GuiObject::findByName(root, "Dial"));
    auto* strip = dynamic_cast<KT_View_MultiOrder*>(KT_GuiObject::findByName(root, "Order"));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->getClient(), nullptr);
    EXPECT_FALSE(strip->isFlagged(15)) << "every thumbnail fetched";

    const float w = float(KtLitSample::kWidth), h = float(KtLitSample::kHeight);
    KT_CG_Context context(KtLitSample::kWidth, KtLitSample::kHeight);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, w, h });
    root->paintTree(&context, { 0, 0, w, h }, true, true, true);
    KtLitSample::paintOnTop(*viewMan, context);
    quiet.take();
    const char* data = std::getenv("KT_TEST_DATA");
    EXPECT_TRUE(matchesGolden(context, (fs::path(data ? data : ".") / "data" / "golden" / "lit_group.png").string()));
}

} // namespace
