// The X11 pop-up menu against a real X server (Xvfb in the test run): another
// client clicks the override-redirect window while the menu's nested loop runs.
#include "PlatformHostView.h"
#include "PlatformNativeUI.h"
#include "PlatformRunLoop.h"

#include "X11Keys.h"
#include "X11RealInput.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

void motion(xcb_connection_t* c, xcb_window_t window, int16_t x, int16_t y)
{
    xcb_motion_notify_event_t e {};
    e.response_type = XCB_MOTION_NOTIFY;
    e.event = window;
    e.event_x = x;
    e.event_y = y;
    e.same_screen = 1;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_POINTER_MOTION, reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

/** The middle of a row (rows start 4 pixels down). */
int16_t rowY(int row) { return int16_t(4 + row * X11NativeUI::kRowHeight + X11NativeUI::kRowHeight / 2); }

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry geometryOf(xcb_connection_t* c, xcb_window_t w)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    Geometry r;
    if (g)
        r = { g->x, g->y, g->width, g->height };
    std::free(g);
    return r;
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
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
    xcb_window_t waitForMenu(size_t depth = 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (const xcb_window_t w = port->openMenuWindow(depth)) {
                xcb_get_window_attributes_reply_t* a
                    = xcb_get_window_attributes_reply(user, xcb_get_window_attributes(user, w), nullptr);
                const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(a);
                if (viewable)
                    return w;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return port->openMenuWindow(depth);
    }
    /** Waits (bounded) until no menu is open at the depth. */
    bool waitForClosed(size_t depth)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (port->openMenuWindow(depth) != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return port->openMenuWindow(depth) == 0;
    }
    /** Waits (bounded) until the open menu holds the pointer and the keyboard. */
    bool waitForGrab()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!port->holdsInput() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return port->holdsInput();
    }
    /** A mapped window of the user's own program over the screen's top left that hears its buttons. */
    xcb_window_t makeUserWindow()
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(user)).data;
        const xcb_window_t w = xcb_generate_id(user);
        const uint32_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
        xcb_create_window(user, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 300, 200, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(user, w);
        std::free(xcb_get_input_focus_reply(user, xcb_get_input_focus(user), nullptr));
        return w;
    }
    /** The button events the user's program has heard since the last call, as "press 1", "release 3". */
    std::vector<std::string> userButtons()
    {
        std::vector<std::string> out;
        while (xcb_generic_event_t* e = xcb_poll_for_event(user)) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE)
                out.push_back((type == XCB_BUTTON_PRESS ? "press " : "release ")
                    + std::to_string(reinterpret_cast<xcb_button_press_event_t*>(e)->detail));
            std::free(e);
        }
        return out;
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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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

namespace {

// Root: First, More ▸ (Deep, Further ▸ (Deepest)), Last.
const std::vector<MenuTableEntry> kNested { {}, { "First", 0, 0, nullptr }, { "More", kMenuOpensSubmenu, 1, nullptr },
    { "Deep", 1, 0, nullptr }, { "Further", 1 | kMenuOpensSubmenu, 2, nullptr }, { "Deepest", 2, 0, nullptr },
    { "Last", 0, 0, nullptr } };

} // namespace

TEST_F(X11Menu, HoveringASubmenuEntryOpensItBesideAndItsChoiceReturnsThroughTheRoot)
{
    BuiltMenu built = buildMenuFromTable(kNested, 0);
    MenuDelegate delegate(kNested, [] { return false; });
    std::thread dog = watchdog();
    // Two levels deep: hover More, then Further in the submenu, then click Deepest.
    Geometry root, child, grandchild;
    std::thread user([&] {
        const xcb_window_t w0 = waitForMenu(0);
        root = geometryOf(this->user, w0);
        motion(this->user, w0, 30, rowY(1));
        const xcb_window_t w1 = waitForMenu(1);
        child = geometryOf(this->user, w1);
        // Clicking an entry that opens a submenu does not end the menu.
        click(this->user, w1, 30, rowY(1));
        motion(this->user, w1, 30, rowY(1));
        const xcb_window_t w2 = waitForMenu(2);
        grandchild = geometryOf(this->user, w2);
        click(this->user, w2, 30, rowY(0));
    });
    EXPECT_EQ(port->popUpMenu(*view, built.root, &delegate, nullptr, { 100, 500 }), 5);
    user.join();
    done = true;
    dog.join();
    EXPECT_EQ(port->openMenuWindow(0), 0u);
    EXPECT_EQ(port->openMenuWindow(1), 0u) << "every level closes with the root";
    // Beside the parent, first row level with the entry that opened it.
    EXPECT_EQ(child.x, root.x + root.width - 2);
    EXPECT_EQ(child.y, root.y + int(X11NativeUI::kRowHeight));
    EXPECT_EQ(grandchild.x, child.x + child.width - 2);
    EXPECT_EQ(grandchild.y, child.y + int(X11NativeUI::kRowHeight));
    EXPECT_FALSE(delegate.isObserving());
}

TEST_F(X11Menu, LeavingASubmenuEntryClosesTheSubmenuAndAtTheRightEdgeItOpensLeft)
{
    BuiltMenu built = buildMenuFromTable(kNested, 0);
    MenuDelegate delegate(kNested, [] { return false; });
    std::thread dog = watchdog();
    Geometry root, child;
    bool closedOnLeave = false;
    bool reopened = false;
    std::thread user([&] {
        const xcb_window_t w0 = waitForMenu(0);
        root = geometryOf(this->user, w0);
        motion(this->user, w0, 30, rowY(1));
        child = geometryOf(this->user, waitForMenu(1));
        motion(this->user, w0, 30, rowY(2)); // onto Last
        closedOnLeave = waitForClosed(1);
        motion(this->user, w0, 30, rowY(1));
        reopened = waitForMenu(1) != 0;
        click(this->user, w0, 30, rowY(0)); // First, in the root, with the submenu open
    });
    // Far right: the root is kept on the screen, so the submenu has no room beside it on the right.
    EXPECT_EQ(port->popUpMenu(*view, built.root, &delegate, nullptr, { 100000, 500 }), 1);
    user.join();
    done = true;
    dog.join();
    EXPECT_TRUE(closedOnLeave);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(child.x + child.width - 2, root.x);
}

// At the editor's GUI scale 2 the menu is drawn twice as large, its text the size of the editor's: rows and
// window twice as high, and a click finds the row under it at that size.
TEST_F(X11Menu, AtGuiScaleTwoItIsTwiceAsLargeAndClicksFindItsRows)
{
    BuiltMenu built = buildMenuFromTable(table, 0);
    MenuDelegate delegate(table, [] { return false; });
    Geometry sizes[2];
    std::thread dog = watchdog();
    for (const int scale : { 1, 2 }) {
        port->setScale(scale);
        std::thread clicker([&] {
            const xcb_window_t w = waitForMenu();
            sizes[scale - 1] = geometryOf(user, w);
            // The middle of the second row.
            click(user, w, int16_t(30 * scale), int16_t((4 + 1.5 * X11NativeUI::kRowHeight) * scale));
        });
        EXPECT_EQ(port->popUpMenu(*view, built.root, &delegate, nullptr, { 200, 300 }), 2) << "scale " << scale;
        clicker.join();
    }
    done = true;
    dog.join();
    EXPECT_EQ(sizes[1].height, 2 * sizes[0].height);
    EXPECT_GE(sizes[1].width, 2 * sizes[0].width - 2);
}

// The click that opens a menu may still be down when it shows: the program whose window took the press keeps the
// pointer and gets the release, and the menu takes the pointer once the button is up. Escape then closes it
// with nothing chosen, wherever the keyboard focus is; afterwards another program can take the pointer and the
// keyboard. All through the server's own devices (XTEST).
TEST_F(X11Menu, APressUnderWayKeepsThePointerUntilItsButtonIsUpAndEscapeThenClosesIt)
{
    X11RealInput input(user);
    if (!input.available())
        GTEST_SKIP() << "the X server has no XTEST";
    const xcb_window_t window = makeUserWindow();
    input.pointerTo(50, 50);
    input.button(1, true);
    xcb_set_input_focus(user, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    BuiltMenu built = buildMenuFromTable(table, 0);
    MenuDelegate delegate(table, [] { return false; });
    std::thread dog = watchdog();
    bool heldWhilePressed = true;
    bool tookItAfter = false;
    std::thread hand([&] {
        waitForMenu();
        heldWhilePressed = port->holdsInput();
        input.button(1, false);
        tookItAfter = waitForGrab();
        input.type(kt_test::keycodeOf(user, XK_Escape));
    });
    EXPECT_EQ(port->popUpMenu(*view, built.root, &delegate, nullptr, { 600, 500 }), 0);
    hand.join();
    done = true;
    dog.join();
    EXPECT_FALSE(heldWhilePressed) << "the pointer was the press's";
    EXPECT_TRUE(tookItAfter);
    EXPECT_EQ(userButtons(), (std::vector<std::string> { "press 1", "release 1" }));
    EXPECT_FALSE(port->holdsInput());
    EXPECT_TRUE(input.canGrabPointerAndKeyboard());
}

// A menu that cannot take the pointer or the keyboard (another program holds it) closes at once with nothing
// chosen, and one whose grab is lost while open (another program unmapped its window) closes too; nothing stays
// held either way.
TEST_F(X11Menu, AGrabRefusedOrLostClosesItWithNothingChosen)
{
    X11RealInput input(user);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(user)).data->root;
    BuiltMenu built = buildMenuFromTable(table, 0);
    MenuDelegate delegate(table, [] { return false; });
    std::thread dog = watchdog();
    for (const bool pointer : { true, false }) {
        SCOPED_TRACE(pointer ? "the pointer held" : "the keyboard held");
        uint8_t status = 0xFF;
        if (pointer) {
            xcb_grab_pointer_reply_t* p = xcb_grab_pointer_reply(user,
                xcb_grab_pointer(user, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                    XCB_CURRENT_TIME),
                nullptr);
            status = p ? p->status : status;
            std::free(p);
        } else {
            xcb_grab_keyboard_reply_t* k = xcb_grab_keyboard_reply(user,
                xcb_grab_keyboard(user, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
            status = k ? k->status : status;
            std::free(k);
        }
        ASSERT_EQ(status, XCB_GRAB_STATUS_SUCCESS);
        EXPECT_EQ(port->popUpMenu(*view, built.root, &delegate, nullptr, { 200, 300 }), 0);
        EXPECT_EQ(port->openMenuWindow(), 0u);
        EXPECT_FALSE(delegate.isObserving()) << "closed";
        xcb_ungrab_pointer(user, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(user, XCB_CURRENT_TIME);
        EXPECT_TRUE(input.canGrabPointerAndKeyboard()) << "the menu kept what it took";
    }

    std::thread other([&] {
        const xcb_window_t w = waitForMenu();
        if (waitForGrab())
            xcb_unmap_window(user, w);
        xcb_flush(user);
    });
    EXPECT_EQ(port->popUpMenu(*view, built.root, &delegate, nullptr, { 200, 300 }), 0);
    other.join();
    done = true;
    dog.join();
    EXPECT_EQ(port->openMenuWindow(), 0u);
    EXPECT_TRUE(input.canGrabPointerAndKeyboard());
}
