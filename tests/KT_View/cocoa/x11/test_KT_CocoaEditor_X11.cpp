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
#include "PlatformRunLoop.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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

class X11Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server (DISPLAY unset); the x11 tests run under xvfb-run";
        host = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(host))
            GTEST_SKIP() << "no X server reachable";
        screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
        parent = xcb_generate_id(host);
        const uint32_t values[] = { screen->white_pixel };
        xcb_create_window(host, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0, 400, 300, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(host, parent);
        sync();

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
        if (!host)
            return;
        viewInterface.reset();
        if (engine)
            engine->disengage();
        xcb_destroy_window(host, parent);
        xcb_disconnect(host);
    }
    void sync() { free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr)); }
    bool pumpUntil(const std::function<bool()>& done)
    {
        const double deadline = platform::RunLoop::now() + 5;
        while (!done()) {
            if (platform::RunLoop::now() > deadline)
                return false;
            platform::RunLoop::current().runFor(0.01);
        }
        return true;
    }
    std::vector<xcb_window_t> childrenOf(xcb_window_t w)
    {
        std::vector<xcb_window_t> out;
        if (xcb_query_tree_reply_t* t = xcb_query_tree_reply(host, xcb_query_tree(host, w), nullptr)) {
            const xcb_window_t* c = xcb_query_tree_children(t);
            out.assign(c, c + xcb_query_tree_children_length(t));
            free(t);
        }
        return out;
    }
    uint32_t pixelAt(xcb_window_t w, int x, int y)
    {
        xcb_get_image_reply_t* r = xcb_get_image_reply(
            host, xcb_get_image(host, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
        if (!r)
            return 0xDEADBEEF;
        uint32_t v = 0;
        std::memcpy(&v, xcb_get_image_data(r), 4);
        free(r);
        return v & 0xFFFFFF;
    }
    void sendButton(xcb_window_t win, bool press, int16_t x, int16_t y)
    {
        xcb_button_press_event_t e {};
        e.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
        e.detail = 1;
        e.time = press ? 1000 : 1050;
        e.root = screen->root;
        e.event = win;
        e.event_x = x;
        e.event_y = y;
        e.same_screen = 1;
        xcb_send_event(host, 0, win, press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
            reinterpret_cast<const char*>(&e));
        xcb_flush(host);
    }

    TempHome home;
    xcb_connection_t* host = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t parent = 0;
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
        sync();
        return pixelAt(win, 150, 90) == 0x203040u;
    }));
    EXPECT_EQ(pixelAt(win, 20, 20), 0xC0A040u);

    auto* control = new ClickControl(&editor.viewMan(), { 80, 5, 15, 15 });
    editor.viewMan().getEditRoot()->addControl(control, -1, false);
    control->setVisible(true, -1, false);
    control->setEditState(0);
    sendButton(win, true, 85, 10);
    sendButton(win, false, 85, 10);
    ASSERT_TRUE(pumpUntil([&] { return !control->clicks.empty(); }));

    EXPECT_EQ(editor.viewMan().getNumViewsOfPlugin(), 1);
    editor.view().removeFromSuperview();
    EXPECT_EQ(editor.viewMan().getNumViewsOfPlugin(), 0) << "windowDetached ran";
    sync();
    EXPECT_TRUE(childrenOf(parent).empty());
}
