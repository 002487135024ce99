// The editor window in a real X server (Xvfb in the test run): a second
// connection plays the host, makes the parent window, clicks into the editor
// and reads its pixels back.

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewControl.h"

#include "LogCapture.h"
#include "X11TestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {
class ClickControl : public KT_ViewControl {
public:
    ClickControl(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, &bounds)
    {
    }
    const char* getTypeName() const override { return "Click"; }
    bool mouseDown(vec2 point, int) override
    {
        clicks.push_back(point);
        return true;
    }
    std::vector<vec2> clicks;
};
} // namespace

class X11Editor : public X11HostFixture {
protected:
    void SetUp() override
    {
        connectHost(400, 300);
        if (!host)
            return;
        engine = std::make_unique<KT_HeadlessTestProduct>();
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        std::snprintf(info.sub, sizeof info.sub, "%s", "Brindlesky");
        info.editorEnabled = false;
        skin = fs::path(home.path()) / "skin";
        const char* data = std::getenv("KT_TEST_DATA");
        fs::copy(fs::path(data ? data : ".") / "data" / "skin", skin, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        viewInterface.reset();
        if (engine)
            engine->disengage();
        disconnectHost();
    }

    TempHome home;
    std::unique_ptr<KT_HeadlessTestProduct> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    KT_ProcessDescription info {};
    fs::path skin;
};

TEST_F(X11Editor, EmbedsPaintsTakesAClickAndDetaches)
{
    KT_CocoaEditorWindow::Options options;
    options.backend = platform::HostView::Backend::X11;
    options.parentWindow = parent;
    options.dataFolder = skin.string();
    KT_CocoaEditorWindow editor(viewInterface.get(), nullptr, info, options);
    ASSERT_TRUE(editor.isEmbedded());
    ASSERT_EQ(editor.view().platformView().backend(), platform::HostView::Backend::X11);
    const auto win = static_cast<xcb_window_t>(editor.view().platformView().nativeHandle());
    EXPECT_EQ(childrenOf(parent), std::vector<xcb_window_t> { win });
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(host, xcb_get_geometry(host, win), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 160) << "the GUI size";
    EXPECT_EQ(g->height, 100);
    free(g);

    // The exposed window is painted through the view manager: the skin's background and its box.
    ASSERT_TRUE(pumpUntil([&] {
        xcb_aux_sync();
        return pixelAt(win, 150, 90) == 0x203040u;
    }));
    EXPECT_EQ(pixelAt(win, 20, 20), 0xC0A040u);

    auto* control = new ClickControl(&editor.viewMan(), { 80, 5, 15, 15 });
    editor.viewMan().getEditRoot()->addControl(control, -1, false);
    control->setVisible(true, -1, false);
    control->setEditState(0);
    sendButtonTo(win, true, 1, 85, 10, 0, 1000);
    sendButtonTo(win, false, 1, 85, 10, 0, 1050);
    ASSERT_TRUE(pumpUntil([&] { return !control->clicks.empty(); }));

    EXPECT_EQ(editor.viewMan().getNumViewsOfPlugin(), 1);
    editor.view().removeFromSuperview();
    EXPECT_EQ(editor.viewMan().getNumViewsOfPlugin(), 0) << "windowDetached ran";
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(parent).empty());
}
