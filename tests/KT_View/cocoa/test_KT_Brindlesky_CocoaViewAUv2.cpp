// The host view over the off-screen port: events into view-manager calls, the
// collection of update regions and how drawRect paints them, the window's
// comings and goings, cursors and the Audio Unit set-up.

#include "CocoaFixture.h"

#include "AUHost.h"
#include "KT_Brindlesky_CocoaViewFactoryAUv2.h"
#include "KT_Cursor.h"
#include "KT_Graphic.h"
#include "KinetoneAU.h"
#include "LogCapture.h"
#include "PlatformCursor.h"

#include <cmath>

using platform::Event;
using platform::EventType;

namespace {
// The location has its origin at the bottom left, as the platform delivers it; the view manager
// gets y counted from the top.
Event mouse(EventType type, double x, double y, int clicks = 1, uint32_t flags = 0, double time = 0)
{
    Event e;
    e.type = type;
    e.location = { x, y };
    e.clickCount = clicks;
    e.modifierFlags = flags;
    e.timestamp = time;
    return e;
}

// With no key code given, the view has just the UTF-8 text to go by.
Event key(const std::string& text, uint16_t code = platform::kKeyCodeNone, uint32_t flags = 0)
{
    Event e;
    e.type = EventType::KeyDown;
    e.characters = text;
    e.keyCode = code;
    e.modifierFlags = flags;
    return e;
}

Event wheel(double dy, double dx = 0, uint32_t flags = 0)
{
    Event e;
    e.type = EventType::ScrollWheel;
    // 470 from the bottom is 10 from the top in the view of height 480, which the wheel test
    // checks.
    e.location = { 10, 470 };
    e.deltaY = dy;
    e.deltaX = dx;
    e.modifierFlags = flags;
    return e;
}

// A square graphic that draws nothing, enough to serve as the picture of a custom cursor.
class Picture : public KT_Graphic {
public:
    Picture(KT_ViewMan* viewMan, const char* name, float size)
        : KT_Graphic(viewMan, 0)
        , mSize(size)
    {
        setName(name);
    }
    float getWidth() override { return mSize; }
    float getHeight() override { return mSize; }
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override { }
    void draw(KT_Context*, const KT_Rect&, float) override { }

private:
    float mSize;
};
} // namespace

class HostView : public CocoaFixture {
protected:
    void SetUp() override
    {
        CocoaFixture::SetUp();
        ASSERT_TRUE(port().attachToParent(0));
        // Attaching may reach the view manager as well; the tests count from an empty log.
        viewMan->calls.clear();
    }
    std::vector<std::string> callNames() const
    {
        std::vector<std::string> names;
        for (const auto& c : viewMan->calls)
            names.push_back(c.what);
        return names;
    }
};

TEST_F(HostView, ClicksArriveFlippedWithModifierBits)
{
    port().injectEvent(mouse(EventType::LeftMouseDown, 10, 400, 1, platform::kModifierShift | platform::kModifierCommand));
    ASSERT_EQ(viewMan->calls.size(), 1u);
    EXPECT_EQ(viewMan->calls[0].what, "down");
    EXPECT_EQ(viewMan->calls[0].point.x, 10);
    EXPECT_EQ(viewMan->calls[0].point.y, 80); // 480 - 400
    // Shift is bit 1 and Command bit 8, so the two together arrive as 9.
    EXPECT_EQ(viewMan->calls[0].modifiers, 1 | 8);
    EXPECT_EQ(view->getMouseDragType(), 1u);
    port().injectEvent(mouse(EventType::LeftMouseUp, 12, 398));
    EXPECT_EQ(callNames(), (std::vector<std::string> { "down", "up" }));
    EXPECT_EQ(view->getCurrentMouseButton(), 0);
}

TEST_F(HostView, DoubleClicksExceptWithControl)
{
    // A double click arrives as one call in place of the press, and the release that follows it is
    // not handed on.
    port().injectEvent(mouse(EventType::LeftMouseDown, 10, 10, 2));
    port().injectEvent(mouse(EventType::LeftMouseUp, 10, 10, 2));
    // With Control held, a click count of 2 still gives a plain press, carrying the Control bit 2.
    port().injectEvent(mouse(EventType::LeftMouseDown, 10, 10, 2, platform::kModifierControl));
    EXPECT_EQ(callNames(), (std::vector<std::string> { "double", "down" }));
    EXPECT_EQ(viewMan->calls[1].modifiers, 2);
}

TEST_F(HostView, OneButtonIsIgnoredWhileTheOtherIsDown)
{
    port().injectEvent(mouse(EventType::LeftMouseDown, 10, 10));
    // Both right-button events fall inside the left press and are dropped, so the left release
    // still finds its own button down.
    port().injectEvent(mouse(EventType::RightMouseDown, 10, 10));
    port().injectEvent(mouse(EventType::RightMouseUp, 10, 10));
    port().injectEvent(mouse(EventType::LeftMouseUp, 10, 10));
    EXPECT_EQ(callNames(), (std::vector<std::string> { "down", "up" }));

    viewMan->calls.clear();
    port().injectEvent(mouse(EventType::RightMouseDown, 20, 20));
    EXPECT_EQ(viewMan->calls[0].modifiers, 2) << "the right button forces Control";
    // The three left events, the drag included, are dropped while the right button is held. The
    // one drag logged below is the right button's.
    port().injectEvent(mouse(EventType::LeftMouseDown, 20, 20));
    port().injectEvent(mouse(EventType::LeftMouseDragged, 25, 20));
    port().injectEvent(mouse(EventType::LeftMouseUp, 20, 20));
    port().injectEvent(mouse(EventType::RightMouseDragged, 30, 20));
    port().injectEvent(mouse(EventType::RightMouseUp, 30, 20));
    EXPECT_EQ(callNames(), (std::vector<std::string> { "down", "drag", "up" }));
    EXPECT_EQ(view->getCurrentMouseButton(), 0);

    // A refused press leaves no button down.
    viewMan->acceptDown = false;
    // The press is offered and refused, so the view must forget the button; otherwise the next
    // press of the other one would be ignored.
    port().injectEvent(mouse(EventType::RightMouseDown, 20, 20));
    EXPECT_EQ(view->getCurrentMouseButton(), 0);
}

TEST_F(HostView, DragsFollowTheGlobalPointerOutsideTheView)
{
    port().injectEvent(mouse(EventType::LeftMouseDown, 100, 100));
    port().injectEvent(mouse(EventType::LeftMouseDragged, -50, 600)); // left of and above the window
    ASSERT_EQ(callNames(), (std::vector<std::string> { "down", "drag" }));
    EXPECT_EQ(viewMan->calls[1].point.x, -50);
    // 480 - 600 gives -120. Points outside the view are passed on as they are, not clamped to its
    // edges.
    EXPECT_EQ(viewMan->calls[1].point.y, -120);
}

TEST_F(HostView, WheelStepsWithAndWithoutRaster)
{
    struct Case {
        const char* raster;
        double dy, dx;
        uint32_t flags;
        bool arrives;
        float delta;
    };
    // With the raster off the delta is rounded to whole steps: 0.1 becomes 0 and is not sent, 0.5
    // becomes 1. With it on, a small movement is raised to a full step with its sign kept, so -0.1
    // gives -1, while 2.5 passes unrounded. Shift adds the horizontal part: 1 + 1.5 = 2.5.
    const Case cases[] = {
        { "NO", 0.1, 0, 0, false, 0 },
        { "NO", 0.5, 0, 0, true, 1 },
        { "NO", -0.5, 0, 0, true, -1 },
        { "YES", 0.1, 0, 0, true, 1 },
        { "YES", -0.1, 0, 0, true, -1 },
        { "YES", 2.5, 0, 0, true, 2.5f },
        { "YES", -2.5, 0, 0, true, -2.5f },
        { "YES", 0, 0, 0, false, 0 },
        { "YES", 0, 3, 0, false, 0 },                         // horizontal alone: nothing
        { "YES", 0, 3, platform::kModifierShift, true, 3 },   // with Shift it adds to the vertical
        { "YES", 1, 1.5, platform::kModifierShift, true, 2.5f },
    };
    for (const Case& c : cases) {
        viewMan->setPreference("All", "MouseWheel Raster", c.raster, 0, 0, false);
        // Cleared per case, so an event that should not arrive is seen as an empty log.
        viewMan->calls.clear();
        port().injectEvent(wheel(c.dy, c.dx, c.flags));
        SCOPED_TRACE(std::string(c.raster) + " " + std::to_string(c.dy) + " " + std::to_string(c.dx));
        ASSERT_EQ(viewMan->calls.size(), c.arrives ? 1u : 0u);
        if (c.arrives) {
            EXPECT_EQ(viewMan->calls[0].value, c.delta);
            EXPECT_EQ(viewMan->calls[0].point.y, 10);
        }
    }
}

TEST_F(HostView, KeysAsTheViewManagerKnowsThem)
{
    struct Case {
        Event event;
        int key;
    };
    // The characters are tried first, and the key code decides when they are empty or cannot be
    // converted. The arrows become 28 to 31 and both delete keys become 8. For é the byte 0x8E is
    // 142, which as a signed char is 142 - 256 = -114.
    const Case cases[] = {
        { key("a"), 'a' },
        { key("\x7f", platform::kKeyCodeDelete), 8 },      // BackSpace
        { key("\x7f", platform::kKeyCodeForwardDelete), 8 },
        { key("", platform::kKeyCodeLeftArrow), 28 },
        { key("", platform::kKeyCodeRightArrow), 29 },
        { key("", platform::kKeyCodeUpArrow), 30 },
        { key("", platform::kKeyCodeDownArrow), 31 },
        { key("\x03", platform::kKeyCodeKeypadEnter), 3 },
        { key("\r", platform::kKeyCodeReturn), 13 },
        { key("\xC3\xA9"), static_cast<signed char>(0x8E) }, // é: Mac OS Roman 0x8E, negative
        { key("\xD0\x96"), 0 },                               // not in Mac OS Roman, no key code
        { key("\xD0\x96", platform::kKeyCodeLeftArrow), 28 }, // then the key code decides
        { key("", 127), 8 },
    };
    for (const Case& c : cases) {
        viewMan->calls.clear();
        port().injectEvent(c.event);
        ASSERT_EQ(viewMan->calls.size(), 1u);
        EXPECT_EQ(viewMan->calls[0].value, c.key) << c.event.characters << " " << c.event.keyCode;
    }
    port().injectEvent(key("z", platform::kKeyCodeNone, platform::kModifierCommand | platform::kModifierOption));
    // Command is 8 and Option 4, so the modifiers are 12.
    EXPECT_EQ(viewMan->calls.back().modifiers, 8 | 4);
}

TEST_F(HostView, KeysTheViewManagerDoesNotUseGoOnToTheHost)
{
    port().injectEvent(key("a")); // the stand-in view manager takes every key
    EXPECT_TRUE(port().keysPassedOn().empty());
    viewMan->routeKeys = true; // the real one: no control selected, no use for a plain "q"
    port().injectEvent(key("q"));
    ASSERT_EQ(port().keysPassedOn().size(), 1u);
    EXPECT_EQ(port().keysPassedOn()[0].characters, "q");

    // An entry or a dialog up keeps every key, used or not: none becomes a host shortcut.
    for (const int entry : { KT_ViewMan::kTextInputInplace, KT_ViewMan::kTextInputPanel, KT_ViewMan::kTextInputModal }) {
        viewMan->setTextInputState(entry);
        port().injectEvent(key("q"));
    }
    viewMan->setTextInputState(KT_ViewMan::kTextInputNone);
    viewMan->setInputBlocked(true); // a dialog or a question
    port().injectEvent(key("q"));
    viewMan->setInputBlocked(false);
    // Still the one key from before: three typed during the entry states and one while input was
    // blocked have added nothing.
    EXPECT_EQ(port().keysPassedOn().size(), 1u);
    port().injectEvent(key("q"));
    EXPECT_EQ(port().keysPassedOn().size(), 2u) << "with the entry gone the host gets its keys again";
}

TEST_F(HostView, EcoRegionsGoToThePlatformCutToTheViewSize)
{
    // Flushes what is already pending, so the region below is the sole dirty rectangle.
    port().displayIfNeeded();
    view->flippedUpdateRegion({ 100, 10, 2000, 20 });
    ASSERT_EQ(port().dirtyRects().size(), 1u);
    const cg::Rect r = port().dirtyRects()[0];
    // The width is cut to the view's, not its position; the platform clips what lies beyond.
    EXPECT_EQ(r.x, 100);
    // The region covers 10 to 30 from the top, so its lower edge lies 480 - 30 = 450 above the
    // bottom.
    EXPECT_EQ(r.y, 480 - 30);
    // The width of 2000 is first cut to 480; starting at 100, that leaves 480 - 100 = 380 inside
    // the view.
    EXPECT_EQ(r.w, 380);
    // In this mode regions go straight to the platform and none is collected.
    EXPECT_EQ(view->getNumUpdateRects(), 0);
}

TEST_F(HostView, SmoothRegionsMergeAndOverflow)
{
    setStrategy("SMOOTH");
    view->setFrame({ 0, 0, 480, 480 });
    port().displayIfNeeded();
    viewMan->painted.clear();
    view->flippedUpdateRegion({ 0, 0, 10, 10 });
    view->flippedUpdateRegion({ 5, 0, 10, 10 }); // union 15 x 10 = 150 <= 1.1 x 200
    ASSERT_EQ(view->getNumUpdateRects(), 1);
    EXPECT_EQ(view->getUpdateRect(0), (KT_Rect { 0, 0, 15, 10 }));
    // Merging this one would need a union of 110 x 110 = 12100, far above 1.1 x (150 + 100) = 275,
    // so it gets a slot of its own.
    view->flippedUpdateRegion({ 100, 100, 10, 10 });
    EXPECT_EQ(view->getNumUpdateRects(), 2);

    // Thirty more regions fill the 32 slots. Neighbours stay apart, as two of them would need 25 x
    // 5 = 125 against a limit of 1.1 x 50 = 55.
    for (int i = 2; i < 32; ++i)
        view->flippedUpdateRegion({ 20.f * i, 300, 5, 5 });
    EXPECT_EQ(view->getNumUpdateRects(), 32);
    view->flippedUpdateRegion({ 0, 400, 5, 5 });
    // A count of 33, one more than the slots, marks the overflow; there is no 33rd rectangle to
    // read.
    EXPECT_EQ(view->getNumUpdateRects(), 33);
    // The whole view is redrawn as one rectangle and the collection starts again.
    viewMan->painted.clear();
    port().displayIfNeeded();
    EXPECT_EQ(viewMan->painted, (std::vector<KT_Rect> { { 0, 0, 480, 480 } }));
    EXPECT_EQ(view->getNumUpdateRects(), 0);
}

TEST_F(HostView, DrawRectPaintsCollectedRegionsWhenTheEdgesCoincide)
{
    setStrategy("SMOOTH");
    view->flippedUpdateRegion({ 0, 0, 10, 10 });
    view->flippedUpdateRegion({ 100, 50, 20, 30 });
    view->flippedUpdateRegion({ 200, 60, 5, 5 });
    ASSERT_EQ(view->getNumUpdateRects(), 3);
    viewMan->painted.clear();
    // A rectangle whose edges are those of collected regions: each region on its own, slot 0 first, then
    // from the last.
    const cg::Rect spanning { 0, 480 - 80, 205, 80 };
    // Flipped, this rectangle runs from 0 to 205 across and 0 to 80 down. Left and top are the
    // first region's edges, the bottom is the second's (50 + 30) and the right is the third's (200
    // + 5).
    view->drawRect(port(), spanning, { spanning }, port().port());
    EXPECT_EQ(viewMan->painted,
        (std::vector<KT_Rect> { { 0, 0, 10, 10 }, { 200, 60, 5, 5 }, { 100, 50, 20, 30 } }));
    EXPECT_EQ(view->getNumUpdateRects(), 0);

    view->flippedUpdateRegion({ 0, 0, 10, 10 });
    viewMan->painted.clear();
    const cg::Rect other { 1, 470, 9, 10 };
    // The left edge is 1 where the collected region starts at 0, so the edges do not match and the
    // platform's rectangle is painted itself.
    view->drawRect(port(), other, { other }, port().port());
    EXPECT_EQ(viewMan->painted, (std::vector<KT_Rect> { { 1, 0, 9, 10 } }));
    EXPECT_EQ(view->getNumUpdateRects(), 1) << "the collection stays for a later draw";

    // Several platform rectangles are painted as they are, flipped.
    viewMan->painted.clear();
    view->drawRect(port(), { 0, 0, 480, 480 }, { { 0, 470, 10, 10 }, { 50, 0, 10, 10 } }, port().port());
    EXPECT_EQ(viewMan->painted, (std::vector<KT_Rect> { { 0, 0, 10, 10 }, { 50, 470, 10, 10 } }));
    // The damage covered the whole view, and the region left over from the draw before is no
    // longer waiting.
    EXPECT_EQ(view->getNumUpdateRects(), 0);
}

TEST_F(HostView, EcoDrawRectPaintsTheDirtyRectangleFlipped)
{
    viewMan->painted.clear();
    view->drawRect(port(), { 10, 400, 30, 20 }, { { 10, 400, 30, 20 } }, port().port());
    // A dirty rectangle without width and with no list paints the whole view instead of nothing.
    // The one before it flips to 480 - (400 + 20) = 60.
    view->drawRect(port(), { 10, 400, 0, 20 }, {}, port().port());
    EXPECT_EQ(viewMan->painted, (std::vector<KT_Rect> { { 10, 60, 30, 20 }, { 0, 0, 480, 480 } }));
}

// Damage spread over the view is painted rectangle by rectangle, so what lies between is not drawn under the
// clip; rectangles that meet, or that fill most of their bounds, are painted as the bounds (no pixel twice).
TEST_F(HostView, EcoDrawRectPaintsDamageSpreadApartRectangleByRectangle)
{
    struct Case {
        const char* what;
        cg::Rect dirty;
        std::vector<cg::Rect> rects;
        std::vector<KT_Rect> painted;
    };
    // The corners cover 200 of 230400 pixels and are painted singly. The touching pair shares just
    // the point 10, 10 and covers half of its bounds, yet that contact is enough to join them. The
    // last pair has a gap of 5 but covers 900 + 1000 = 1900 of 2000, so the bounds are painted.
    const Case cases[] = {
        { "two corners", { 0, 0, 480, 480 }, { { 0, 470, 10, 10 }, { 470, 0, 10, 10 } },
            { { 0, 0, 10, 10 }, { 470, 470, 10, 10 } } },
        { "overlapping", { 0, 440, 50, 40 }, { { 0, 460, 30, 20 }, { 20, 440, 30, 30 } }, { { 0, 0, 50, 40 } } },
        { "touching", { 0, 0, 480, 20 }, { { 0, 0, 10, 10 }, { 10, 10, 470, 10 } }, { { 0, 460, 480, 20 } } },
        { "filling their bounds", { 0, 460, 100, 20 }, { { 0, 460, 45, 20 }, { 50, 460, 50, 20 } },
            { { 0, 0, 100, 20 } } },
    };
    for (const Case& c : cases) {
        viewMan->painted.clear();
        view->drawRect(port(), c.dirty, c.rects, port().port());
        EXPECT_EQ(viewMan->painted, c.painted) << c.what;
    }
}

TEST_F(HostView, MenuResultIsReadOnce)
{
    view->parseMenu(7);
    // Reading the result sets it back to 0, so one menu choice cannot be acted on twice.
    EXPECT_EQ(view->getMenuResult(), 7);
    EXPECT_EQ(view->getMenuResult(), 0);
}

TEST_F(HostView, SafeSizeNeedsAWindowOnAScreen)
{
    EXPECT_EQ(view->viewSafeSize(), (vec2 { 1920, 1050 }));
    vec2 size;
    EXPECT_TRUE(viewMan->getSafeSize(size));
    port().setHasScreen(false);
    // A size of -1, -1 stands for none; the view manager turns it into a false return.
    EXPECT_EQ(view->viewSafeSize(), (vec2 { -1, -1 }));
    EXPECT_FALSE(viewMan->getSafeSize(size));
    // The screen is put back first, so the second failure comes from the missing window alone.
    port().setHasScreen(true);
    port().detach();
    EXPECT_EQ(view->viewSafeSize(), (vec2 { -1, -1 }));
}

TEST_F(HostView, LeavingTheWindowDetachesTheView)
{
    EXPECT_EQ(viewMan->getNumViewsOfPlugin(), 1);
    port().detach();
    EXPECT_EQ(viewMan->getNumViewsOfPlugin(), 0) << "windowDetached gives the view's count back";
    // Attaching again counts the view once more, so the count follows the window both ways.
    ASSERT_TRUE(port().attachToParent(0));
    EXPECT_EQ(viewMan->getNumViewsOfPlugin(), 1);
}

TEST_F(HostView, FocusAndOutsideClicksReachTheViewManager)
{
    port().setKey(true);
    EXPECT_TRUE(viewMan->presetsChecked());
    port().setKey(false);
    EXPECT_FALSE(viewMan->presetsChecked());
    // Gaining the key state sets the flag again, which gives the outside click below something to
    // clear.
    port().setKey(true);
    // At x = 600 the click lies right of the 480 wide view. It clears the flag but is not handed
    // on as a press.
    port().injectEvent(mouse(EventType::LeftMouseDown, 600, 10)); // outside the view
    EXPECT_FALSE(viewMan->presetsChecked());
    EXPECT_TRUE(viewMan->calls.empty());
}

// Under some formats the window's events come straight from the host's loop: a failing view manager is logged
// and the host's call returns; a press it interrupted leaves no button down, so the next click works.
TEST_F(HostView, WhatTheViewManagerThrowsStopsAtTheViewAndTheNextEventWorks)
{
    struct Case {
        const char* call;
        Event event;
        const char* where;
    };
    // Each row gives the call that throws, the event leading to it and the view method expected in
    // the log. Left and right presses reach the same call through different methods.
    const Case cases[] = {
        { "down", mouse(EventType::LeftMouseDown, 10, 10), "mouseDown" },
        { "double", mouse(EventType::LeftMouseDown, 10, 10, 2), "mouseDown" },
        { "down", mouse(EventType::RightMouseDown, 10, 10), "rightMouseDown" },
        { "wheel", wheel(3), "scrollWheel" },
        { "key", key("a"), "keyDown" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call + std::string(" ") + c.where);
        viewMan->throwOn = c.call;
        viewMan->calls.clear();
        LogCapture log;
        port().injectEvent(c.event);
        // The log is taken before the checks, so what they print themselves is not mixed into it.
        const std::string text = log.take();
        EXPECT_NE(text.find(std::string("KT_Brindlesky_CocoaViewAUv2::") + c.where + ": caught exception: the view "
                                                                                       "manager failed"),
            std::string::npos)
            << text;
        // Button, drag type and current event are set while a press is handled; all three must be
        // back at rest after the throw.
        EXPECT_EQ(view->getCurrentMouseButton(), 0);
        EXPECT_EQ(view->getMouseDragType(), 0u);
        EXPECT_EQ(view->getCurrentEvent(), nullptr);
        EXPECT_TRUE(port().keysPassedOn().empty()) << "a key the view failed on is not the host's shortcut too";

        viewMan->throwOn.clear();
        viewMan->calls.clear();
        // A full left click follows each failure. Had the right button stayed down after its case,
        // this press would be ignored and the log would be empty.
        port().injectEvent(mouse(EventType::LeftMouseDown, 20, 20));
        port().injectEvent(mouse(EventType::LeftMouseUp, 20, 20));
        EXPECT_EQ(callNames(), (std::vector<std::string> { "down", "up" }));
    }

    // The paint entry throws by itself and not through record, so it is tried apart from the event
    // cases.
    viewMan->throwOn = "paint";
    LogCapture log;
    view->drawRect(port(), { 10, 400, 30, 20 }, { { 10, 400, 30, 20 } }, port().port());
    EXPECT_NE(log.take().find("KT_Brindlesky_CocoaViewAUv2::drawRect: caught exception"), std::string::npos);
}

TEST_F(HostView, CursorsBecomeThePlatformsCurrentCursor)
{
    // The System cursors are looked up by name below, so they have to be registered first.
    viewMan->registerBuiltinControls();
    viewMan->setCursor(viewMan->getCursor("System.PointingHand"));
    ASSERT_NE(platform::Cursor::current(), nullptr);
    EXPECT_EQ(platform::Cursor::current()->themeName(), "hand2");
    viewMan->setCursor(viewMan->getCursor("System.DragMove"));
    EXPECT_EQ(platform::Cursor::current()->themeName(), "left_ptr");
    // DragMove already ended on left_ptr. Going through another cursor makes the null call the one
    // that brings left_ptr back.
    viewMan->setCursor(viewMan->getCursor("System.Crosshair"));
    viewMan->setCursor(nullptr); // the default cursor
    EXPECT_EQ(platform::Cursor::current()->themeName(), "left_ptr");

    auto* picture = new Picture(viewMan, "HandPic", 12);
    viewMan->addGraphic(picture);
    // The picture is 12 wide and the cursor is declared as 16 x 16; the width of 16 checked below
    // shows that the declared size counts.
    viewMan->addCursor(KT_Cursor(std::string("Hand"), picture, { 3, 4 }, { 16, 16 }, true));
    viewMan->setCursor(viewMan->getCursor("Hand"));
    const platform::Cursor* custom = platform::Cursor::current();
    ASSERT_NE(custom, nullptr);
    EXPECT_FALSE(custom->isSystem());
    EXPECT_EQ(custom->width(), 16);
    EXPECT_EQ(custom->hotSpot().x, 3);
    EXPECT_EQ(custom->hotSpot().y, 4);
    // The current cursor is shared by the whole process, so the default is put back before the
    // picture's view manager goes.
    viewMan->setCursor(nullptr);
}

namespace {
// Static because the interface factory is handed just the view and the unit. A test fills it
// before the factory can run and empties it at the end.
std::unique_ptr<KT_HeadlessTestProduct> sStandInEngine;
// Makes a new interface on each call, which the view that asked for it then frees.
KT_View_Interface* standInInterface(KT_Brindlesky_CocoaViewAUv2*, KT_Brindlesky_CocoaViewAUv2::AudioUnitRef)
{
    return new KT_Headless_View_Interface(sStandInEngine.get());
}
} // namespace

TEST(HostViewAudioUnit, SetAUBuildsAndDeallocFreesItsOwnViewManager)
{
    TempHome home;
    sStandInEngine = std::make_unique<KT_HeadlessTestProduct>();
    sStandInEngine->engage();
    KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(standInInterface);
    {
        authost::Unit unit { &KinetoneAUFactory, authost::kEffect };
        auto view = std::make_unique<KT_Brindlesky_CocoaViewAUv2>(KT_Rect { 0, 0, 480, 480 });
        // The live count is static, so the checks compare with this starting value instead of with
        // fixed numbers.
        const int before = KT_Cocoa_ViewMan::getLiveCount();
        view->setAU(unit.get());
        ASSERT_NE(view->getViewMan(), nullptr);
        EXPECT_NE(view->getViewInterface(), nullptr);
        EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), before + 1);
        EXPECT_NE(view->getViewMan()->getViewTimer(), nullptr);
        EXPECT_EQ(view->getWindowHeight(), view->platformView().frame().h);
        {
            LogCapture log;
            // The view is freed while the log is captured, since the message looked for would come
            // from removing its listener.
            view.reset();
            EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), before);
            EXPECT_EQ(log.take().find("no listeners to be removed"), std::string::npos)
                << "the unit's listener was made and removed";
        }

        // A later unit whose interface cannot be made: the view keeps the one it has and frees it once, as it goes.
        view = std::make_unique<KT_Brindlesky_CocoaViewAUv2>(KT_Rect { 0, 0, 480, 480 });
        view->setAU(unit.get());
        KT_View_Interface* first = view->getViewInterface();
        KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(
            [](KT_Brindlesky_CocoaViewAUv2*, KT_Brindlesky_CocoaViewAUv2::AudioUnitRef) -> KT_View_Interface* {
                // A plain string is thrown, not a std::exception, which is why the check below
                // accepts a throw of whatever type.
                throw "Out of Memory?";
            });
        EXPECT_ANY_THROW(view->setAU(unit.get()));
        // The failed second set-up must not have replaced or freed the first interface; the
        // pointer is compared to prove it.
        EXPECT_EQ(view->getViewInterface(), first);
        view.reset();
        // Back at the starting count, so neither the first nor the failed set-up left a view
        // manager behind.
        EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), before);
    }
    // The factory is static as well and would otherwise still point at the throwing lambda in
    // later tests.
    KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(nullptr);
    sStandInEngine->disengage();
    sStandInEngine.reset();
}

TEST(HostViewAudioUnit, FactoryFoundByItsClassNameMakesTheEditorView)
{
    TempHome home;
    sStandInEngine = std::make_unique<KT_HeadlessTestProduct>();
    sStandInEngine->engage();
    KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(standInInterface);
    // Registration comes first, as the creation below finds the factory by its class name alone.
    KT_Brindlesky_CocoaViewFactoryAUv2::registerFactory();
    {
        std::unique_ptr<AUCocoaUIBase> factory = AUCocoaUICreateFactory("KT_Brindlesky_CocoaViewFactoryAUv2");
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->interfaceVersion(), 0u);
        EXPECT_EQ(factory->description(), "y-zo Cocoa View");

        authost::Unit unit { &KinetoneAUFactory, authost::kEffect };
        const int before = KT_Cocoa_ViewMan::getLiveCount();
        std::unique_ptr<AUCocoaUIView> made = factory->uiViewForAudioUnit(unit.get(), 800, 600);
        ASSERT_NE(made, nullptr);
        // The host's side knows the result by its base type; the cast checks that the editor view
        // is behind it.
        auto* view = dynamic_cast<KT_Brindlesky_CocoaViewAUv2*>(made.get());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getAU(), unit.get());
        ASSERT_NE(view->getViewMan(), nullptr);
        // Copied while the view exists, and compared with the window height the editor reports.
        const auto frame = made->platformView().frame();
        EXPECT_FALSE(frame.w == 800 && frame.h == 600) << "the host's preferred size is not used";
        EXPECT_EQ(view->getWindowHeight(), frame.h) << "the editor sized the view";
        // This frees the view, so the plain pointer taken from it above is not used after this
        // line.
        made.reset();
        EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), before);
    }
    AUCocoaUIUnregisterFactory("KT_Brindlesky_CocoaViewFactoryAUv2");
    KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(nullptr);
    sStandInEngine->disengage();
    sStandInEngine.reset();
}

// An editor whose building throws (a failed assertion's text, here from its bridge) is no view: the host gets
// none, one line tells why, and nothing of the view is left.
TEST(HostViewAudioUnit, AnEditorWhoseBuildingThrowsIsNoViewForTheHost)
{
    TempHome home;
    // No engine is made for this test, because the factory throws before one would be needed.
    KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(
        [](KT_Brindlesky_CocoaViewAUv2*, KT_Brindlesky_CocoaViewAUv2::AudioUnitRef) -> KT_View_Interface* {
            throw "Out of Memory?";
        });
    KT_Brindlesky_CocoaViewFactoryAUv2::registerFactory();
    std::unique_ptr<AUCocoaUIBase> factory = AUCocoaUICreateFactory("KT_Brindlesky_CocoaViewFactoryAUv2");
    authost::Unit unit { &KinetoneAUFactory, authost::kEffect };
    const int before = KT_Cocoa_ViewMan::getLiveCount();
    std::unique_ptr<AUCocoaUIView> made;
    bool threw = false;
    LogCapture log;
    // The throw is caught and noted instead of being asserted on the spot, so the clean-up below
    // runs whatever happens.
    try {
        made = factory->uiViewForAudioUnit(unit.get(), 800, 600);
    } catch (...) {
        threw = true;
    }
    const std::string text = log.take();
    // Both static registrations are undone before the first ASSERT that follows, since a failing
    // one returns at once and would leave them to later tests.
    AUCocoaUIUnregisterFactory("KT_Brindlesky_CocoaViewFactoryAUv2");
    KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(nullptr);
    ASSERT_FALSE(threw) << "the throw left uiViewForAudioUnit into the host";
    EXPECT_EQ(made, nullptr);
    // The thrown string itself has to be in the log line, not just the fact that something was
    // caught.
    EXPECT_NE(text.find("KT_Brindlesky_CocoaViewFactoryAUv2::uiViewForAudioUnit: caught exception: Out of Memory?"),
        std::string::npos)
        << text;
    // The half-built view must take its view manager with it, if it had made one by then.
    EXPECT_EQ(KT_Cocoa_ViewMan::getLiveCount(), before);
}
