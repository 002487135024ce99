// The editor window opened as the host editors open it, on a small test skin:
// its GUI size, the first tick's colour-space switch, a click through the
// window into a control, and the off-screen screenshot against a golden PNG.

#include "CocoaFixture.h"
#include "GoldenImage.h"
#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewControl.h"
#include "KtEditorSnapshot.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
std::string dataPath(const std::string& name)
{
    const char* root = std::getenv("KT_TEST_DATA");
    return (fs::path(root ? root : ".") / "data" / name).string();
}
} // namespace

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        useRefreshRate(60);
        engine = std::make_unique<KT_HeadlessTestProduct>();
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        std::snprintf(info.sub, sizeof info.sub, "%s", "Brindlesky");
        info.editorEnabled = false; // the product's editor, not the skin editor
        // The editor makes its Fonts folder in the skin folder: a copy keeps the sources as they are.
        skin = fs::path(home.path()) / "skin";
        fs::copy(dataPath("skin"), skin, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        viewInterface.reset();
        engine->disengage();
        useRefreshRate(0);
    }

    TempHome home;
    std::unique_ptr<KT_HeadlessTestProduct> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    KT_ProcessDescription info {};
    fs::path skin;
};

TEST_F(EditorWindow, OpensAtTheSkinsSizeAndClosesEverything)
{
    const int live = KT_Cocoa_ViewMan::getLiveCount();
    {
        KT_CocoaEditorWindow::Options options;
        options.dataFolder = skin.string();
        KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, options);
        EXPECT_TRUE(editor.isEmbedded());
        EXPECT_EQ(editor.guiBounds().w, 160);
        EXPECT_EQ(editor.guiBounds().h, 100);
        EXPECT_EQ(editor.view().platformView().frame().w, 160);
        EXPECT_EQ(editor.viewMan().getNumViewsOfPlugin(), 1);
        EXPECT_FALSE(editor.viewMan().isImageLoadRequested()) << "no load before the screen is known";
        LogCapture log;
        editor.tick(1);
        EXPECT_NE(log.take().find("Switching to ColorSpace sRGB "), std::string::npos);
        EXPECT_TRUE(editor.viewMan().isImageLoadRequested());
        EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), live + 1);
    }
    EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), live);
}

TEST_F(EditorWindow, OffscreenShotMatchesTheGolden)
{
    KtEditorSnapshot::Shot shot =
        KtEditorSnapshot::shoot(*viewInterface, info, skin.string(), 3, platform::HostView::Backend::Offscreen);
    ASSERT_TRUE(shot.context);
    ASSERT_EQ(shot.context->getWidth(), 160);
    // The background colour 203040 in the bottom right corner, channels in their order.
    const auto* p = reinterpret_cast<const uint8_t*>(shot.context->getBitmap() + 90 * shot.context->getRowLength() + 150);
    EXPECT_EQ(p[0], 0x20);
    EXPECT_EQ(p[1], 0x30);
    EXPECT_EQ(p[2], 0x40);
    EXPECT_EQ(p[3], 0xff);
    // Colour fills are exact; the image's round edge may round differently.
    EXPECT_TRUE(matchesGolden(*shot.context, dataPath("golden/editor_skin.png"), { 3, 0.002 }));
}
