#include "PlatformCursor.h"
#include "PlatformHostView.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

std::string str(const cg::Rect& r)
{
    char buf[96];
    snprintf(buf, sizeof buf, "%g %g %g %g", r.x, r.y, r.w, r.h);
    return buf;
}

// Records what the view tells it, one line per call; drawRect fills the dirty rectangle red.
struct Recorder : HostViewDelegate {
    std::vector<std::string> calls;
    std::vector<Event> events;
    bool fill = true;
    void note(const std::string& s, const Event* e = nullptr)
    {
        calls.push_back(s);
        if (e)
            events.push_back(*e);
    }
    void drawRect(HostView&, const cg::Rect& dirty, const std::vector<cg::Rect>& rects, cg::Port& port) override
    {
        std::string line = "draw " + str(dirty) + " |";
        for (const cg::Rect& r : rects)
            line += " [" + str(r) + "]";
        note(line);
        if (!fill)
            return;
        port.setFillRGBA(1, 0, 0, 1);
        port.fillRect({ 0, 0, 1000, 1000 }); // clipped to dirty by the view
    }
    void mouseDown(HostView&, const Event& e) override { note("down " + std::to_string(e.clickCount), &e); }
    void mouseUp(HostView&, const Event& e) override { note("up " + std::to_string(e.clickCount), &e); }
    void rightMouseDown(HostView&, const Event& e) override { note("rdown " + std::to_string(e.clickCount), &e); }
    void mouseMoved(HostView&, const Event& e) override { note("moved", &e); }
    bool keyDown(HostView&, const Event& e) override
    {
        note("key " + e.characters, &e);
        return e.characters != "u"; // "u" stands for a key the editor has no use for
    }
    void keyUp(HostView&, const Event& e) override { note("key-up " + e.characters, &e); }
    bool keepsKeyboard(HostView&) override { return keeps; }
    bool keeps = false; // an entry or a dialog is open
    void windowDidBecomeKey(HostView&) override { note("key-window"); }
    void windowDidResignKey(HostView&) override { note("resign-key"); }
    void mouseDownInWindowOutsideView(HostView&, const Event& e) override { note("outside", &e); }
    void viewWillMoveToWindow(HostView&, bool in) override { note(in ? "will-enter" : "will-leave"); }
    void viewDidMoveToWindow(HostView& v) override { note(v.hasWindow() ? "did-enter" : "did-leave"); }
};

struct OffscreenView : ::testing::Test {
    OffscreenHostView view { 100, 50 };
    Recorder rec;
    double keyNow = 100; // the clock a key's wait for its copy is measured by; it moves only when a test moves it
    void SetUp() override
    {
        view.setDelegate(&rec);
        view.setKeyClock([this] { return keyNow; });
    }
    void attach()
    {
        ASSERT_TRUE(view.attachToParent(0));
        view.displayIfNeeded();
        rec.calls.clear();
    }
    const uint8_t* pixel(const std::vector<uint8_t>& px, int x, int yFromTop)
    {
        return &px[(size_t(yFromTop) * 100 + x) * 4];
    }
    Event mouse(EventType type, double x, double y, double t, int button = 0)
    {
        Event e;
        e.type = type;
        e.location = { x, y };
        e.timestamp = t;
        e.buttonNumber = button;
        return e;
    }
};

TEST_F(OffscreenView, DamageListClipsMergesContainedAndCollapsesPastItsLimit)
{
    struct Case {
        const char* name;
        std::vector<cg::Rect> added;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        { "clipped to the bounds", { { 90, 40, 30, 30 } }, { "90 40 10 10" } },
        { "outside and empty ones dropped", { { 200, 0, 5, 5 }, { 10, 10, 0, 5 }, { -10, -10, 5, 5 } }, {} },
        { "a contained one adds nothing", { { 0, 0, 50, 50 }, { 10, 10, 5, 5 } }, { "0 0 50 50" } },
        { "a containing one replaces", { { 10, 10, 5, 5 }, { 60, 10, 5, 5 }, { 0, 0, 50, 50 } },
            { "60 10 5 5", "0 0 50 50" } },
        { "separate ones kept in order", { { 0, 0, 5, 5 }, { 20, 0, 5, 5 } }, { "0 0 5 5", "20 0 5 5" } },
    };
    for (const Case& c : cases) {
        OffscreenHostView v(100, 50);
        for (const cg::Rect& r : c.added)
            v.setNeedsDisplayInRect(r);
        std::vector<std::string> got;
        for (const cg::Rect& r : v.dirtyRects())
            got.push_back(str(r));
        EXPECT_EQ(got, c.expected) << c.name;
    }

    OffscreenHostView many(100, 50);
    for (int i = 0; i < 33; ++i)
        many.setNeedsDisplayInRect({ double(i * 3), double(i % 2), 1, 1 });
    ASSERT_EQ(many.dirtyRects().size(), 1u);
    EXPECT_EQ(str(many.dirtyRects()[0]), "0 0 97 2");
}

TEST_F(OffscreenView, DrawsOnlyInAWindowWithABottomLeftOriginClippedToTheDamage)
{
    view.setNeedsDisplayInRect({ 0, 0, 10, 5 });
    view.displayIfNeeded();
    EXPECT_TRUE(rec.calls.empty()) << "no drawing outside a window";
    EXPECT_EQ(view.pixels().size(), 0u);

    ASSERT_TRUE(view.attachToParent(0)); // entering a window dirties the whole view
    rec.calls.clear();
    view.displayIfNeeded();
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], "draw 0 0 100 50 | [0 0 100 50]");

    OffscreenHostView fresh(100, 50);
    Recorder r2;
    fresh.setDelegate(&r2);
    ASSERT_TRUE(fresh.attachToParent(0));
    r2.fill = false;
    fresh.displayIfNeeded();
    r2.calls.clear();
    r2.fill = true;
    fresh.setNeedsDisplayInRect({ 0, 0, 10, 5 });
    fresh.setNeedsDisplayInRect({ 50, 40, 10, 10 });
    fresh.displayIfNeeded();
    ASSERT_EQ(r2.calls.size(), 1u);
    EXPECT_EQ(r2.calls[0], "draw 0 0 60 50 | [0 0 10 5] [50 40 10 10]");
    const std::vector<uint8_t> px = fresh.pixels();
    ASSERT_EQ(px.size(), 100u * 50 * 4);
    EXPECT_EQ(pixel(px, 0, 49)[0], 255) << "y 0 is the bottom row";
    EXPECT_EQ(pixel(px, 80, 0)[0], 0) << "right of the dirty bounds lies outside the clip";
    EXPECT_EQ(pixel(px, 30, 20)[0], 0) << "between the two damaged rectangles lies outside the clip";
    EXPECT_EQ(pixel(px, 55, 5)[0], 255) << "inside the second damaged rectangle";
    EXPECT_TRUE(fresh.dirtyRects().empty());
}

TEST_F(OffscreenView, DisplayIfNeededInRectDrawsTheDamageItMeetsAndKeepsTheRest)
{
    attach();
    view.setNeedsDisplayInRect({ 0, 0, 10, 10 });
    view.setNeedsDisplayInRect({ 80, 30, 10, 10 });
    view.displayIfNeededInRect({ 0, 0, 20, 20 });
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], "draw 0 0 10 10 | [0 0 10 10]");
    ASSERT_EQ(view.dirtyRects().size(), 1u);
    EXPECT_EQ(str(view.dirtyRects()[0]), "80 30 10 10");

    rec.calls.clear();
    view.display();
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], "draw 0 0 100 50 | [0 0 100 50]");
}

TEST_F(OffscreenView, WindowMovesAndKeyStateReachTheDelegateOnce)
{
    ASSERT_TRUE(view.attachToParent(0));
    EXPECT_FALSE(view.attachToParent(0));
    view.setKey(true);
    view.setKey(true);
    view.setKey(false);
    view.makeKey();
    view.detach();
    view.detach();
    view.setKey(true); // outside a window: no key state
    EXPECT_EQ(rec.calls, (std::vector<std::string> { "will-enter", "did-enter", "key-window", "resign-key",
                             "key-window", "will-leave", "did-leave" }));
    EXPECT_FALSE(view.isKeyWindow());
    EXPECT_EQ(view.screen(), nullptr);
}

TEST_F(OffscreenView, KeysTheDelegateDoesNotUseGoOnToTheHost)
{
    attach();
    for (const char* text : { "a", "u", "b", "u" }) {
        Event e;
        e.type = EventType::KeyDown;
        e.characters = text;
        view.injectEvent(e);
    }
    Event up;
    up.type = EventType::KeyUp;
    up.characters = "u";
    view.injectEvent(up);
    ASSERT_EQ(view.keysPassedOn().size(), 2u) << "only the unused key-downs";
    EXPECT_EQ(view.keysPassedOn()[0].characters, "u");

    OffscreenHostView bare(10, 10); // no delegate: every key is the host's
    ASSERT_TRUE(bare.attachToParent(0));
    Event e;
    e.type = EventType::KeyDown;
    e.characters = "a";
    bare.injectEvent(e);
    EXPECT_EQ(bare.keysPassedOn().size(), 1u);
}

// A key a host offers through its format's call meets the rule of the window's own key events; a host that hands
// the window-system event on as well gets one key for the pair, whichever way comes first.
TEST_F(OffscreenView, KeysAHostOffersFollowTheWindowsRuleAndAPairActsOnce)
{
    attach();
    const auto key = [](EventType type, const char* text, const char* plain = nullptr) {
        Event e;
        e.type = type;
        e.characters = text;
        e.charactersIgnoringModifiers = plain ? plain : text;
        return e;
    };
    const auto acted = [&](const std::string& call) { return std::count(rec.calls.begin(), rec.calls.end(), call); };

    EXPECT_TRUE(view.hostKey(key(EventType::KeyDown, "a")));
    EXPECT_FALSE(view.hostKey(key(EventType::KeyDown, "u"))) << "unused: the host's shortcut";
    EXPECT_TRUE(view.hostKey(key(EventType::KeyUp, "a"))) << "its press was used";
    EXPECT_FALSE(view.hostKey(key(EventType::KeyUp, "u")));
    rec.keeps = true; // an entry is open: every key is the editor's, and acts there
    EXPECT_TRUE(view.hostKey(key(EventType::KeyDown, "u")));
    EXPECT_TRUE(view.hostKey(key(EventType::KeyUp, "u")));
    EXPECT_EQ(acted("key u"), 2);
    rec.keeps = false;
    EXPECT_FALSE(view.hostKey(key(EventType::MouseMoved, "")));

    // The host's call first, then its copy as a window event: one key, the copy answered as the call was.
    rec.calls.clear();
    EXPECT_FALSE(view.hostKey(key(EventType::KeyDown, "u")));
    view.injectEvent(key(EventType::KeyDown, "u"));
    EXPECT_EQ(acted("key u"), 1);
    EXPECT_EQ(view.keysPassedOn().size(), 1u) << "unused as the call said";
    // The window's event first (Shift+B), then the host's call naming it "B": one key.
    view.injectEvent(key(EventType::KeyDown, "B", "b"));
    EXPECT_TRUE(view.hostKey(key(EventType::KeyDown, "B")));
    EXPECT_EQ(acted("key B"), 1);
    // Two presses of one key the same way are two keys; so is a pair split by a click.
    EXPECT_TRUE(view.hostKey(key(EventType::KeyDown, "b")));
    EXPECT_TRUE(view.hostKey(key(EventType::KeyDown, "b")));
    view.injectEvent(mouse(EventType::LeftMouseDown, 5, 5, 10));
    view.injectEvent(key(EventType::KeyDown, "b"));
    EXPECT_EQ(acted("key b"), 3);
    // Another key between does not split a pair.
    view.injectEvent(key(EventType::KeyDown, "c"));
    EXPECT_TRUE(view.hostKey(key(EventType::KeyDown, "d")));
    EXPECT_TRUE(view.hostKey(key(EventType::KeyDown, "c")));
    EXPECT_EQ(acted("key c"), 1);

    OffscreenHostView bare(10, 10); // no delegate: the host keeps its keys
    ASSERT_TRUE(bare.attachToParent(0));
    EXPECT_FALSE(bare.hostKey(key(EventType::KeyDown, "a")));
}

// The window's event carries a key's text with and without its modifiers ("!" and "1"), a host's call the text it
// types ("!"): the pair of a shifted, AltGr or accented key is one key too, whichever way comes first, and its
// release one release; the same key pressed again is another key.
TEST_F(OffscreenView, AKeyHandedBothWaysActsOnceWhateverItsModifiersAndScript)
{
    attach();
    rec.keeps = true; // an entry is open: every key acts there
    const struct {
        const char* what;
        const char* text;
        const char* plain;
        const char* hostText;
    } cases[] = {
        { "Shift+1", "!", "1", "!" },
        { "Shift+\u00d6", "\u00d6", "\u00f6", "\u00d6" },
        { "AltGr+Q", "@", "q", "@" },
        { "AltGr+E", "\u20ac", "e", "\u20ac" },
        { "a host naming Shift+1 by its key", "!", "1", "1" },
        { "o", "o", "o", "o" },
    };
    for (const auto& c : cases)
        for (const bool windowFirst : { true, false }) {
            SCOPED_TRACE(std::string(c.what) + (windowFirst ? ", the window's event first" : ", the call first"));
            rec.calls.clear();
            for (int press = 0; press < 2; ++press)
                for (const EventType type : { EventType::KeyDown, EventType::KeyUp }) {
                    Event window;
                    window.type = type;
                    window.characters = c.text;
                    window.charactersIgnoringModifiers = c.plain;
                    Event call = window;
                    call.characters = call.charactersIgnoringModifiers = c.hostText;
                    if (windowFirst)
                        view.injectEvent(window);
                    EXPECT_TRUE(view.hostKey(call));
                    if (!windowFirst)
                        view.injectEvent(window);
                }
            const auto acted = [&](const char* prefix) {
                return std::count_if(rec.calls.begin(), rec.calls.end(),
                    [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
            };
            EXPECT_EQ(acted("key "), 2) << "two presses";
            EXPECT_EQ(acted("key-up "), 2) << "two releases";
        }
}

// A host need not alternate the two ways: it may deliver a whole tap its way before the window's copies come (or
// after them), or a release before its press. Each event pairs with a waiting copy of the other way of the same key
// and direction, so one tap acts once in any order; two taps, or a held key's auto-repeat, act each time; a copy
// that comes after the wait is another key.
TEST_F(OffscreenView, AKeyHandedBothWaysActsOnceInWhateverOrderTheWaysDeliverIt)
{
    attach();
    rec.keeps = true; // an entry is open: every key acts there
    struct Key {
        const char* text; // the window's event's, with and without modifiers; the host's call types text
        const char* plain;
    };
    const Key o { "o", "o" }, shift1 { "!", "1" }, altGrQ { "@", "q" };
    // Steps: W the window's event, H the host's call; + a press, - a release; ~ the wait for a copy passes.
    const struct {
        const char* what;
        Key key;
        const char* steps;
        int presses;
        int releases;
    } cases[] = {
        { "one tap, the host's press first", o, "H+ W+ H- W-", 1, 1 },
        { "one tap, the window's press first", o, "W+ H+ W- H-", 1, 1 },
        { "the host's tap, then the window's", o, "H+ H- W+ W-", 1, 1 },
        { "the window's tap, then the host's", o, "W+ W- H+ H-", 1, 1 },
        { "the host's release before its press", o, "W+ W- H- H+", 1, 1 },
        { "the window's release before its press", o, "H+ W- H- W+", 1, 1 },
        { "Shift+1, the host's tap first", shift1, "H+ H- W+ W-", 1, 1 },
        { "Shift+1, the window's tap first", shift1, "W+ W- H+ H-", 1, 1 },
        { "AltGr+Q, the host's tap first", altGrQ, "H+ H- W+ W-", 1, 1 },
        { "AltGr+Q, the window's tap first", altGrQ, "W+ W- H+ H-", 1, 1 },
        { "two taps, alternating", o, "W+ H+ W- H- H+ W+ H- W-", 2, 2 },
        { "two taps, each way's tap whole", o, "H+ H- W+ W- H+ H- W+ W-", 2, 2 },
        { "two taps, the host's both first", o, "H+ H- H+ H- W+ W- W+ W-", 2, 2 },
        { "two taps the window alone gives", o, "W+ W- W+ W-", 2, 2 },
        { "auto-repeat, the window's presses first", o, "W+ W+ W+ H+ H+ H+ W- H-", 3, 1 },
        { "auto-repeat, interleaved", o, "W+ H+ W+ H+ W+ H+ H- W-", 3, 1 },
        { "a copy after the wait", o, "H+ H- ~ W+ W-", 2, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.calls.clear();
        const std::string steps = c.steps;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] == '~') {
                keyNow += HostView::kKeyCopyWait + 0.01;
                continue;
            }
            if (steps[i] != 'W' && steps[i] != 'H')
                continue;
            Event e;
            e.type = steps[i + 1] == '+' ? EventType::KeyDown : EventType::KeyUp;
            e.characters = c.key.text;
            e.charactersIgnoringModifiers = c.key.plain;
            if (steps[i] == 'W') {
                view.injectEvent(e);
            } else {
                e.charactersIgnoringModifiers = e.characters;
                EXPECT_TRUE(view.hostKey(e)) << "step " << i / 3;
            }
        }
        const auto acted = [&](const char* prefix) {
            return std::count_if(rec.calls.begin(), rec.calls.end(),
                [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
        };
        EXPECT_EQ(acted("key "), c.presses);
        EXPECT_EQ(acted("key-up "), c.releases);
        EXPECT_TRUE(view.keysPassedOn().empty());
        keyNow += HostView::kKeyCopyWait + 0.01; // nothing left waits into the next case
    }
}

// The window's event says when its key was pressed (the fake window system stamps on the key clock), the host's call
// only comes: two copies pair when they were pressed, or came, at most kKeyCopyWait apart. A window's copy read late,
// behind a busy main thread, still pairs with the host's call of the same press; two taps apart are two keys.
TEST_F(OffscreenView, AKeyHandedBothWaysPairsByWhenItWasPressed)
{
    attach();
    rec.keeps = true; // an entry is open: every key acts there
    struct Step {
        char way; // W the window's event, H the host's call
        bool down;
        double at; // when it is handed to the view (key clock, from the case's start)
        double stamped; // the window's: when its window system says it was pressed
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        int presses;
        int releases;
    } cases[] = {
        { "the window's press read 0.6 s late", { { 'H', true, 0, 0 }, { 'W', true, 0.6, 0 } }, 1, 0 },
        { "a whole tap, the window's read 0.6 s late",
            { { 'H', true, 0, 0 }, { 'H', false, 0.1, 0 }, { 'W', true, 0.6, 0 }, { 'W', false, 0.6, 0.1 } }, 1, 1 },
        { "the window's read 4 s late", { { 'H', true, 0, 0 }, { 'W', true, 4, 0 } }, 1, 0 },
        { "two taps 0.6 s apart, one way each", { { 'H', true, 0, 0 }, { 'W', true, 0.6, 0.6 } }, 2, 0 },
        { "two taps 0.6 s apart, the second's window copy late",
            { { 'H', true, 0, 0 }, { 'W', true, 0, 0 }, { 'H', true, 0.6, 0 }, { 'W', true, 1.3, 0.6 } }, 2, 0 },
        { "a window's stamp of another clock counts as its arrival",
            { { 'H', true, 0, 0 }, { 'W', true, 0.6, -10 } }, 2, 0 },
        { "the host's call late after a late window copy: they came together",
            { { 'W', true, 0.3, 0 }, { 'H', true, 0.7, 0 } }, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.calls.clear();
        const double start = keyNow;
        for (const Step& step : c.steps) {
            keyNow = start + step.at;
            Event e;
            e.type = step.down ? EventType::KeyDown : EventType::KeyUp;
            e.characters = e.charactersIgnoringModifiers = "o";
            if (step.way == 'W') {
                e.timestamp = start + step.stamped;
                view.injectEvent(e);
            } else {
                EXPECT_TRUE(view.hostKey(e));
            }
        }
        const auto acted = [&](const char* call) { return std::count(rec.calls.begin(), rec.calls.end(), call); };
        EXPECT_EQ(acted("key o"), c.presses);
        EXPECT_EQ(acted("key-up o"), c.releases);
        keyNow += HostView::kKeyCopyLate + 1; // nothing left waits into the next case
    }
}

// A window system's stamps map onto the key clock by the closest bound of the offset its events gave: the event read
// soonest after its stamp. Bounds older than two spans are forgotten, so the mapping follows a drifting or restarted
// clock.
TEST(EventClock, MapsStampsByTheEventReadSoonestAndForgetsOldSpans)
{
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> reads; // stamp, key clock when read
        double stamp;
        std::optional<double> expected;
    } cases[] = {
        { "nothing read yet", {}, 5, std::nullopt },
        { "one event", { { 10, 110.25 } }, 12, 112.25 },
        { "the event read soonest counts", { { 10, 110.5 }, { 11, 111.125 }, { 12, 112.75 } }, 20, 120.125 },
        { "a bound of the span before still counts", { { 10, 110 }, { 80, 180.5 } }, 100, 200 },
        { "bounds two spans back are forgotten", { { 10, 110 }, { 80, 180.5 }, { 150, 250.5 } }, 200, 300.5 },
        { "a clock that started again maps into the past at first", { { 1000, 1100 }, { 2, 1101 } }, 3, 103 },
        { "and is followed two spans on", { { 1000, 1100 }, { 2, 1101 }, { 70, 1170 }, { 140, 1240 } }, 150,
            1250 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventClock clock;
        for (const auto& [stamp, now] : c.reads)
            clock.read(stamp, now);
        EXPECT_EQ(clock.toKeyClock(c.stamp), c.expected);
    }
}

TEST_F(OffscreenView, ScreenAndWindowGeometry)
{
    EXPECT_EQ(view.screen(), nullptr);
    attach();
    ASSERT_NE(view.screen(), nullptr);
    EXPECT_EQ(view.screen()->colorSpace, sRGBColorSpace());
    EXPECT_EQ(view.screen()->colorSpace->name, "sRGB");
    view.setWindowOrigin({ 300, 200 });
    EXPECT_EQ(str(view.windowFrame()), "300 200 100 50");
    view.injectEvent(mouse(EventType::MouseMoved, 5, 6, 0));
    EXPECT_EQ(view.mouseLocation().x, 305);
    EXPECT_EQ(view.mouseLocation().y, 206);
    view.setHasScreen(false);
    EXPECT_EQ(view.screen(), nullptr);
    view.setFrameSize(40, 30);
    EXPECT_EQ(str(view.frame()), "0 0 40 30");
    view.displayIfNeeded();
    EXPECT_EQ(view.pixels().size(), 40u * 30 * 4);
}

TEST_F(OffscreenView, ClicksAreCountedByButtonTimeAndPlace)
{
    attach();
    struct Step {
        EventType type;
        double x, t;
        int button;
        const char* expected;
    };
    const Step steps[] = {
        { EventType::LeftMouseDown, 10, 0.0, 0, "down 1" },
        { EventType::LeftMouseUp, 10, 0.1, 0, "up 1" },
        { EventType::LeftMouseDown, 11, 0.2, 0, "down 2" }, // within the interval and the slop
        { EventType::LeftMouseUp, 11, 0.25, 0, "up 2" },
        { EventType::LeftMouseDown, 11, 0.3, 0, "down 3" },
        { EventType::LeftMouseDown, 40, 0.4, 0, "down 1" }, // too far away
        { EventType::RightMouseDown, 40, 0.5, 1, "rdown 1" }, // another button
        { EventType::LeftMouseDown, 40, 0.6, 0, "down 1" },
        { EventType::LeftMouseDown, 40, 2.0, 0, "down 1" }, // too late
    };
    for (const Step& s : steps)
        view.injectEvent(mouse(s.type, s.x, 10, s.t, s.button));
    std::vector<std::string> expected;
    for (const Step& s : steps)
        expected.push_back(s.expected);
    EXPECT_EQ(rec.calls, expected);

    Event given = mouse(EventType::LeftMouseDown, 10, 10, 3.0);
    given.clickCount = 2; // a count given with the event stands
    view.injectEvent(given);
    EXPECT_EQ(rec.calls.back(), "down 2");
}

TEST_F(OffscreenView, MouseMovesOnlyWhileAcceptedAndOutsideClicksGoToTheMonitor)
{
    attach();
    view.injectEvent(mouse(EventType::MouseMoved, 5, 5, 0));
    EXPECT_TRUE(rec.calls.empty());
    view.setAcceptsMouseMovedEvents(true);
    view.injectEvent(mouse(EventType::MouseMoved, 5, 5, 0));
    view.injectEvent(mouse(EventType::LeftMouseDown, 150, 10, 1));
    view.injectEvent(mouse(EventType::RightMouseDown, 10, -3, 2, 1));
    EXPECT_EQ(rec.calls, (std::vector<std::string> { "moved", "outside", "outside" }));
    EXPECT_EQ(rec.events[1].location.x, 150);
}

TEST_F(OffscreenView, CursorsAreRecordedAndSystemOnesKeepTheirThemeNames)
{
    attach();
    EXPECT_EQ(view.currentCursor(), Cursor::current());
    auto hand = Cursor::system(SystemCursor::PointingHand);
    hand->set();
    EXPECT_EQ(view.currentCursor(), hand.get());
    EXPECT_EQ(Cursor::current(), hand.get());
    EXPECT_EQ(Cursor::system(SystemCursor::PointingHand), hand) << "one shared cursor per kind";
    EXPECT_TRUE(hand->isSystem());
    EXPECT_EQ(hand->image(), nullptr);

    const std::pair<SystemCursor, const char*> names[] = {
        { SystemCursor::Arrow, "left_ptr" }, { SystemCursor::DragCopy, "copy" }, { SystemCursor::DragLink, "alias" },
        { SystemCursor::OperationNotAllowed, "not-allowed" }, { SystemCursor::ResizeLeftRight, "sb_h_double_arrow" },
        { SystemCursor::ResizeUpDown, "sb_v_double_arrow" }, { SystemCursor::PointingHand, "hand2" },
        { SystemCursor::Crosshair, "crosshair" }, { SystemCursor::ContextualMenu, "context-menu" },
        { SystemCursor::ClosedHand, "grabbing" }, { SystemCursor::OpenHand, "grab" },
    };
    for (const auto& [kind, name] : names)
        EXPECT_EQ(Cursor::system(kind)->themeName(), name);

    uint8_t* px = new uint8_t[4 * 4 * 4]();
    auto pic = std::make_shared<cg::Image>(4, 4, px, [](uint8_t* p) { delete[] p; }, true, sRGBColorSpace());
    auto image = Image::createWithCGImage(pic, 8, 8);
    {
        auto own = Cursor::createWithImage(*image, { 3, 4 });
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(own->isSystem());
        EXPECT_EQ(own->width(), 8);
        EXPECT_EQ(own->hotSpot().y, 4);
        own->set();
        EXPECT_EQ(view.currentCursor(), own.get());
    }
    EXPECT_EQ(Cursor::current(), nullptr) << "a current cursor that goes leaves no dangling pointer";
    EXPECT_EQ(view.currentCursor(), nullptr);
    EXPECT_EQ(Image::createWithCGImage(nullptr, 1, 1), nullptr);
}

TEST(MainDisplay, AnswersTheOverrideUntilCleared)
{
    MainDisplay::setOverride(144, { 1, 120, false });
    EXPECT_EQ(MainDisplay::refreshRate(), 144);
    EXPECT_EQ(MainDisplay::nominalPeriod().scale, 120);
    MainDisplay::setOverride(0, { 0, 0, true });
    EXPECT_EQ(MainDisplay::refreshRate(), 0);
    EXPECT_TRUE(MainDisplay::nominalPeriod().indefinite);
    MainDisplay::clearOverride();
    const NominalPeriod period = MainDisplay::nominalPeriod();
    EXPECT_FALSE(period.indefinite);
    EXPECT_EQ(double(period.value) / period.scale, 1.0 / 60);
}

TEST(X11Input, ModifiersMapControlToCommandAltToOptionSuperToControl)
{
    const std::pair<uint16_t, uint32_t> cases[] = {
        { 0x00, 0 },
        { 0x01, kModifierShift },
        { 0x02, kModifierCapsLock },
        { 0x04, kModifierCommand },
        { 0x08, kModifierOption },
        { 0x40, kModifierControl },
        { 0x10, 0 }, // Num Lock is no modifier here
        { 0x100, 0 }, // button masks neither
        { 0x4D, kModifierShift | kModifierCommand | kModifierOption | kModifierControl },
    };
    for (const auto& [state, flags] : cases)
        EXPECT_EQ(x11::modifierFlags(state), flags) << "state " << state;
    EXPECT_EQ(kModifierShift >> 17, 1u);
    EXPECT_EQ(kModifierCommand >> 17, 8u);
}

TEST(X11Input, KeysGiveTheirCodesAndTexts)
{
    struct Case {
        uint32_t keysym;
        const char* xkbText;
        uint16_t code;
        const char* text;
    };
    const Case cases[] = {
        { XK_Left, "", 123, "" },
        { XK_Right, "", 124, "" },
        { XK_Down, "", 125, "" },
        { XK_Up, "", 126, "" },
        { XK_KP_Up, "", 126, "" },
        { XK_BackSpace, "\b", 51, "\x7f" },
        { XK_Delete, "\x7f", 117, "\x7f" },
        { XK_KP_Enter, "\r", 76, "\x03" },
        { XK_Return, "\r", 36, "\r" },
        { XK_Escape, "\x1b", 53, "\x1b" },
        { XK_F5, "", 96, "" },
        { XK_Shift_L, "", kKeyCodeNone, "" },
        { XK_a, "a", kKeyCodeNone, "a" },
        { XK_a, "\x01", kKeyCodeNone, "" }, // a control character is not the key's text
        { XK_adiaeresis, "\xc3\xa4", kKeyCodeNone, "\xc3\xa4" },
        { XK_KP_5, "5", kKeyCodeNone, "5" },
        { XK_space, " ", 49, " " },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(x11::keyCodeForKeysym(c.keysym), c.code) << std::hex << c.keysym;
        EXPECT_EQ(x11::charactersForKey(c.keysym, c.xkbText), c.text) << std::hex << c.keysym;
    }
}

TEST(X11Input, ModifierKeysAreToldFromKeysOfTheirOwn)
{
    for (const uint32_t keysym : { XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Caps_Lock, XK_Alt_L,
             XK_Meta_R, XK_Super_L, XK_Hyper_R, XK_ISO_Level3_Shift, XK_ISO_Level5_Lock, XK_Mode_switch, XK_Num_Lock })
        EXPECT_TRUE(x11::isModifierKey(keysym)) << std::hex << keysym;
    for (const uint32_t keysym : { XK_s, XK_space, XK_F5, XK_Escape, XK_Return, XK_Left, XK_Delete, XK_KP_Enter,
             XK_Scroll_Lock, XK_ISO_Left_Tab })
        EXPECT_FALSE(x11::isModifierKey(keysym)) << std::hex << keysym;
}

TEST(X11Input, WheelButtonsGiveOneStepEach)
{
    struct Case {
        int button;
        bool wheel;
        double dx, dy;
    };
    const Case cases[] = { { 4, true, 0, 1 }, { 5, true, 0, -1 }, { 6, true, 1, 0 }, { 7, true, -1, 0 },
        { 1, false, 0, 0 }, { 3, false, 0, 0 }, { 8, false, 0, 0 } };
    for (const Case& c : cases) {
        double dx = 9, dy = 9;
        EXPECT_EQ(x11::wheelDelta(c.button, dx, dy), c.wheel) << c.button;
        EXPECT_EQ(dx, c.dx) << c.button;
        EXPECT_EQ(dy, c.dy) << c.button;
    }
}

} // namespace
