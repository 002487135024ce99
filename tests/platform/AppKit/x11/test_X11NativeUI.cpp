// The X11 pop-up menu against a real X server (Xvfb in the test run): another
// client clicks the override-redirect window while the menu's nested loop runs.
#include "PlatformHostView.h"
#include "PlatformNativeUI.h"
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace platform;

namespace {

void click(xcb_connection_t* c, xcb_window_t window, int16_t x, int16_t y)
{
    for (bool press : { true, false }) {
        xcb_button_press_event_t e {};
        e.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
        e.detail = 1;
        e.event = window;
        e.event_x = x;
        e.event_y = y;
        e.same_screen = 1;
        xcb_send_event(c, 0, window, press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
            reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c);
}

uint16_t heightOf(xcb_connection_t* c, xcb_window_t w)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const uint16_t h = g ? g->height : 0;
    std::free(g);
    return h;
}

class X11Menu : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server (DISPLAY unset); the x11 tests run under xvfb-run";
        port = X11NativeUI::create();
        if (!port)
            GTEST_SKIP() << "no X server reachable";
        user = xcb_connect(nullptr, nullptr);
        view = HostView::create(HostView::Backend::Offscreen, 100, 100);
    }
    /** Dismisses a menu nobody managed to click, so a failing test ends. */
    std::thread watchdog()
    {
        return std::thread([this] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!done)
                port->cancelTracking();
        });
    }
    std::atomic<bool> done { false };
    void TearDown() override
    {
        if (user)
            xcb_disconnect(user);
    }
    /** Waits (bounded) for the menu window to be shown on the server, so clicks reach it. */
    xcb_window_t waitForMenu()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (const xcb_window_t w = port->openMenuWindow()) {
                xcb_get_window_attributes_reply_t* a
                    = xcb_get_window_attributes_reply(user, xcb_get_window_attributes(user, w), nullptr);
                const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(a);
                if (viewable)
                    return w;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return port->openMenuWindow();
    }
    std::unique_ptr<X11NativeUI> port;
    xcb_connection_t* user = nullptr;
    std::unique_ptr<HostView> view;
    std::vector<MenuTableEntry> table { {}, { "First", 0, 0, nullptr }, { "Second", 0, 0, nullptr },
        { "Expert", kMenuOptionOnly, 0, nullptr }, { "Simple", kMenuHiddenWithOption, 0, nullptr } };
};

} // namespace

TEST_F(X11Menu, AClickedEntryIsChosenAndAClickOutsideDismisses)
{
    BuiltMenu built = buildMenuFromTable(table, 0);
    MenuDelegate delegate(table, [] { return false; });
    // The view timer (Default) pauses while the menu tracks.
    int viewTicks = 0;
    RunLoopTimer viewTimer(RunLoop::now(), 0.005, [](RunLoopTimer&, void* n) { ++*static_cast<int*>(n); }, &viewTicks);
    RunLoop::current().addTimer(viewTimer, RunLoopMode::Default);

    std::thread dog = watchdog();
    std::thread clicker([&] {
        const xcb_window_t w = waitForMenu();
        click(user, w, 30, int16_t(4 + X11NativeUI::kRowHeight + 5)); // the second row
    });
    EXPECT_EQ(port->popUpMenu(*view, built.root, &delegate, nullptr, { 200, 300 }), 2);
    clicker.join();
    EXPECT_EQ(viewTicks, 0);
    EXPECT_EQ(port->openMenuWindow(), 0u);
    EXPECT_FALSE(delegate.isObserving()) << "closed";

    std::thread outside([&] {
        const xcb_window_t w = waitForMenu();
        click(user, w, -5, -5);
    });
    EXPECT_EQ(port->popUpMenu(*view, built.root, &delegate, built.root->findItemWithTag(1), { 200, 300 }), 0);
    outside.join();
    done = true;
    dog.join();
    RunLoop::current().removeTimer(viewTimer, RunLoopMode::Default);
}

TEST_F(X11Menu, HoldingOptionShowsTheExpertEntryWhileOpen)
{
    // Without an Option-hidden entry the menu grows by one row when Option goes down.
    const std::vector<MenuTableEntry> growing(table.begin(), table.begin() + 4);
    BuiltMenu built = buildMenuFromTable(growing, 0);
    std::atomic<bool> option { false };
    MenuDelegate delegate(growing, [&] { return option.load(); });
    std::thread dog = watchdog();
    std::thread user([&] {
        const xcb_window_t w = waitForMenu();
        const uint16_t before = heightOf(this->user, w);
        option = true;
        // The menu lays itself out anew before the next wait; a tracking loop with nothing to do waits at once,
        // so poke it with a motion-free expose until the window has grown.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (heightOf(this->user, w) == before && std::chrono::steady_clock::now() < deadline) {
            xcb_expose_event_t e {};
            e.response_type = XCB_EXPOSE;
            e.window = w;
            xcb_send_event(this->user, 0, w, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char*>(&e));
            xcb_flush(this->user);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Rows now: First, Second, Expert.
        click(this->user, w, 30, int16_t(4 + 2 * X11NativeUI::kRowHeight + 5));
    });
    EXPECT_EQ(port->popUpMenu(*view, built.root, &delegate, nullptr, { 100, 500 }), 3);
    user.join();
    done = true;
    dog.join();
    EXPECT_FALSE(built.root->findItemWithTag(3)->hidden);
}
