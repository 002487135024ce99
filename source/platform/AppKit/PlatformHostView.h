#pragma once
// The host-window port: the NSView/NSWindow/NSEvent/NSScreen operations the
// editor's host view needs, as one small interface with two implementations.
//
// Usage
//   auto view = platform::HostView::create(platform::HostView::Backend::X11, 480, 480);
//   view->setDelegate(&myDelegate);         // events, drawRect, window moves go there
//   view->attachToParent(parentXid);         // X11: child of the host's window (0: own top-level);
//                                            // off-screen: a fake window and screen
//   view->setNeedsDisplayInRect({x, y, w, h}); // bottom-left origin, like every point here
//   ...                                      // X11 draws on the next pass of the run loop;
//                                            // off-screen draws when display() is called
//   view->detach();                          // viewWillMoveToWindow(false) on the delegate
//
// Coordinates keep the platform's origin at the bottom left: event locations are
// view points (y up from the view's bottom edge), redraw rectangles and the
// rectangles handed to drawRect likewise; screen points (mouseLocation, frames)
// are y up from the screen's bottom edge. Backing scale is 1.
//
// Threads: a view belongs to the thread that made it; the X11 form reads its
// connection from a RunLoopSource of RunLoop::current() of that thread (added
// for RunLoopMode::Common) and draws from a timer of the same loop, so hosts
// pump that loop. The editor's own view timer is a RunLoopTimer the view
// manager adds to the same loop in RunLoopMode::Default.
//
// Events are NSEvent-like records: modifier flags with the platform's bits
// (X Control gives Command, Alt Option, Super Control), click counts counted by
// the port, wheel steps of +-1 per notch, platform key codes for the keys that
// have no text (arrows 123-126) and text for the others (BackSpace and Delete
// as "\x7f", keypad Enter as "\x03").

#include "PlatformCG.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Cursor;

/** Modifier flag bits of events (the platform's values). */
enum ModifierFlag : uint32_t {
    kModifierCapsLock = 0x10000,
    kModifierShift = 0x20000,
    kModifierControl = 0x40000,
    kModifierOption = 0x80000,
    kModifierCommand = 0x100000,
};

/** Platform key codes of the keys the editor tells apart by code. */
enum KeyCode : uint16_t {
    kKeyCodeReturn = 36,
    kKeyCodeTab = 48,
    kKeyCodeSpace = 49,
    kKeyCodeDelete = 51, // BackSpace
    kKeyCodeEscape = 53,
    kKeyCodeKeypadEnter = 76,
    kKeyCodeForwardDelete = 117,
    kKeyCodeHome = 115,
    kKeyCodePageUp = 116,
    kKeyCodeEnd = 119,
    kKeyCodePageDown = 121,
    kKeyCodeLeftArrow = 123,
    kKeyCodeRightArrow = 124,
    kKeyCodeDownArrow = 125,
    kKeyCodeUpArrow = 126,
    kKeyCodeNone = 0xFFFF,
};

enum class EventType {
    LeftMouseDown,
    LeftMouseUp,
    LeftMouseDragged,
    RightMouseDown,
    RightMouseUp,
    RightMouseDragged,
    OtherMouseDown,
    OtherMouseUp,
    MouseMoved,
    MouseEntered,
    MouseExited,
    ScrollWheel,
    KeyDown,
    KeyUp,
};

/** One input event (NSEvent). */
struct Event {
    EventType type = EventType::MouseMoved;
    /** View point, origin bottom left (convertPoint:fromView:nil of the window location). */
    cg::Point location;
    /** Window point, origin bottom left of the window's content. */
    cg::Point locationInWindow;
    uint32_t modifierFlags = 0;
    /** 1 for a single click, 2 for a double click ... (mouse-downs and ups); 0 otherwise. */
    int clickCount = 0;
    /** Seconds; only differences matter. */
    double timestamp = 0;
    /** Wheel steps: deltaY > 0 away from the user (button 4), deltaX > 0 to the left (button 6). */
    double deltaX = 0;
    double deltaY = 0;
    /** Key text in UTF-8 (empty for keys without text); X Control (Command) does not turn letters into
        control characters. */
    std::string characters;
    /** The key's text without Shift (charactersIgnoringModifiers). */
    std::string charactersIgnoringModifiers;
    uint16_t keyCode = kKeyCodeNone;
    /** The key ended a dead-key or compose sequence of the window's keyboard: characters (and keyCode) are what
        the sequence composed, charactersIgnoringModifiers still the text of the key pressed. */
    bool composed = false;
    /** 0 left, 1 right, 2 middle, 3 and up further buttons. */
    int buttonNumber = 0;
};

/** A screen (NSScreen): frame and visible frame in screen points, its colour space. */
struct Screen {
    cg::Rect frame;
    cg::Rect visibleFrame;
    const cg::ColorSpace* colorSpace = nullptr;
};

/** The process-wide sRGB colour space (named "sRGB"), the colour space of every screen by default. [any] */
const cg::ColorSpace* sRGBColorSpace();

/** What the display link reports as the nominal refresh period: value / scale seconds. */
struct NominalPeriod {
    int64_t value = 1;
    int32_t scale = 60;
    bool indefinite = false;
};

/** The main display (CGMainDisplayID), asked for its refresh rate whichever screen shows a view. */
struct MainDisplay {
    /** The current mode's rate in Hz: X11 RandR's current mode of the first CRTC in use; 0 when none is
        reported (no X server, no RandR). Overridden by setMainDisplayOverride. [main] */
    static double refreshRate();
    /** The nominal period. This platform has no display link: 1/60 s unless overridden. [main] */
    static NominalPeriod nominalPeriod();
    /** Tests: replaces both answers until clearOverride. [main] */
    static void setOverride(double refreshRate, NominalPeriod period);
    static void clearOverride();
};

/** Maps the times a window system stamps its input with (seconds on its own clock) onto the key clock. The two
    clocks run at one rate, apart by an offset nobody tells: an event is read no sooner than it was stamped, so
    each event read bounds the offset from above (the key clock when it is read, less its stamp), and the smallest
    bound is the closest, that of an event read at once. The bounds of the last two spans of a minute count: a
    drift between two machines' clocks (a remote X server's) is followed, and a window system's clock that wraps
    or starts again maps its stamps into the past for two minutes at most, where they are taken for none.
    [main] */
class EventClock {
public:
    static constexpr double kSpan = 60;
    /** An event the window system stamped at stamp was read at now (key clock). */
    void read(double stamp, double now);
    /** The stamp on the key clock; none before an event was read. */
    std::optional<double> toKeyClock(double stamp) const;
    void reset() { *this = EventClock(); }

private:
    /** The smallest bound of the span under way and of the span before it. */
    std::optional<double> mCurrent;
    std::optional<double> mPrevious;
    double mSpanStart = 0;
};

class HostView;

/** What the view hears (the NSView overrides of the host view). Every member has an empty default. */
class HostViewDelegate {
public:
    virtual ~HostViewDelegate() = default;

    /** Draws: dirty is the bounding rectangle, rects the list being drawn (getRectsBeingDrawn:), both
        bottom-left view points; the port draws into the view (device units, y up), clipped to the rects
        (not to their bounding rectangle: what lies between them stays as it is). */
    virtual void drawRect(HostView& view, const cg::Rect& dirty, const std::vector<cg::Rect>& rects, cg::Port& port);

    virtual void mouseDown(HostView& view, const Event& event);
    virtual void mouseDragged(HostView& view, const Event& event);
    virtual void mouseUp(HostView& view, const Event& event);
    virtual void rightMouseDown(HostView& view, const Event& event);
    virtual void rightMouseDragged(HostView& view, const Event& event);
    virtual void rightMouseUp(HostView& view, const Event& event);
    virtual void otherMouseDown(HostView& view, const Event& event);
    virtual void otherMouseUp(HostView& view, const Event& event);
    /** Pointer moves without a button; only while the window accepts mouse-moved events. */
    virtual void mouseMoved(HostView& view, const Event& event);
    /** The pointer enters or leaves the view's bounds (the tracking rectangle). */
    virtual void mouseEntered(HostView& view, const Event& event);
    virtual void mouseExited(HostView& view, const Event& event);
    virtual void scrollWheel(HostView& view, const Event& event);
    /** True when the editor used the key; a key it did not use goes on to the host (X11: the parent
        window gets the key event, and its release with it). The default uses none. */
    virtual bool keyDown(HostView& view, const Event& event);
    virtual void keyUp(HostView& view, const Event& event);
    /** True while the editor shows what keeps the keyboard (a text entry, a dialog, a question): a key it did
        not use then goes to no host window and the keyboard focus stays with the view, so the entry neither
        ends nor turns the next letters into host shortcuts. Asked before keyDown, so the key that ends the
        entry or answers the dialog is kept too. The default keeps none. */
    virtual bool keepsKeyboard(HostView& view);

    /** The view's window became key (X11: FocusIn) or resigned key (FocusOut). */
    virtual void windowDidBecomeKey(HostView& view);
    virtual void windowDidResignKey(HostView& view);
    /** A mouse-down in one of the editor's own windows outside this view (the local monitor). */
    virtual void mouseDownInWindowOutsideView(HostView& view, const Event& event);
    /** A press in the view lost the pointer before its release: the view will not hear that release (X11:
        another client's grab took the pointer or the keyboard, the window was unmapped or left its parent,
        or a pointer event shows the button up with no release seen). Once per lost press. */
    virtual void pressLost(HostView& view);

    /** Before the view enters a window (inWindow true) or leaves it (false). */
    virtual void viewWillMoveToWindow(HostView& view, bool inWindow);
    /** After the view entered or left a window. */
    virtual void viewDidMoveToWindow(HostView& view);
};

/** The view in the host's window (NSView with its NSWindow). */
class HostView {
public:
    enum class Backend {
        Offscreen,
        X11,
    };

    /** A view of width x height points outside any window. X11 needs a reachable display (DISPLAY):
        null when none. [main] */
    static std::unique_ptr<HostView> create(Backend backend, double width, double height);

    virtual ~HostView();
    HostView(const HostView&) = delete;
    HostView& operator=(const HostView&) = delete;

    virtual Backend backend() const = 0;

    void setDelegate(HostViewDelegate* delegate) { mDelegate = delegate; }
    HostViewDelegate* delegate() const { return mDelegate; }

    // Window attachment ------------------------------------------------------

    /** Enters a window: X11 makes a child window of the parent window (an XID; 0: a top-level window of
        its own at the view's size, with the view at its bottom left) and maps it; off-screen makes a fake
        window of the view's size on the fake screen. viewWillMoveToWindow(true) comes first,
        viewDidMoveToWindow after. False (and no change) when the window cannot be made or the view is
        already in one. [main] */
    virtual bool attachToParent(uint64_t parentWindow) = 0;
    /** Moves the view's window, as it stands, into another parent window (an XID; the one it is in: nothing
        to do). False, nothing changed, outside a window, for a window of its own or when the parent cannot
        take it. [main] */
    virtual bool reparent(uint64_t parentWindow) = 0;
    /** Leaves the window (removeFromSuperview): viewWillMoveToWindow(false), the window goes,
        viewDidMoveToWindow. Nothing outside a window. [main] */
    virtual void detach() = 0;
    virtual bool hasWindow() const = 0;
    /** The screen of the window; null outside a window. [main] */
    virtual const Screen* screen() const = 0;
    /** The window's frame in screen points (the content: there is no title bar to count). [main] */
    virtual cg::Rect windowFrame() const = 0;
    /** The view's frame in its window's content view (convertRect:toView:). [main] */
    virtual cg::Rect frameInWindow() const = 0;
    /** Whether the window is key (has the keyboard focus). [main] */
    virtual bool isKeyWindow() const = 0;
    /** Asks for the keyboard focus (makeFirstResponder:). [main] */
    virtual void makeKey() = 0;
    /** The platform window handle: X11 the view's XID, off-screen 0. [main] */
    virtual uint64_t nativeHandle() const = 0;

    // Geometry ---------------------------------------------------------------

    /** The view's frame: origin in its superview (always 0, 0 here), size in points. [main] */
    cg::Rect frame() const { return { 0, 0, mWidth, mHeight }; }
    /** Resizes the view (and a top-level window of its own); everything becomes dirty. [main] */
    virtual void setFrameSize(double width, double height) = 0;
    double backingScaleFactor() const { return 1.0; }

    // Redraw -----------------------------------------------------------------

    /** Adds a rectangle (bottom-left view points) to the damage list, clipped to the bounds. [main] */
    void setNeedsDisplayInRect(const cg::Rect& rect);
    /** setNeedsDisplay: YES: the whole bounds. [main] */
    void setNeedsDisplay() { setNeedsDisplayInRect(frame()); }
    /** Draws the damaged part of rect now (displayIfNeededInRectIgnoringOpacity:). [main] */
    void displayIfNeededInRect(const cg::Rect& rect);
    /** Draws every pending rectangle now (displayIfNeeded). Nothing outside a window. [main] */
    void displayIfNeeded();
    /** Marks the whole view dirty and draws it now (display). [main] */
    void display();
    /** The pending damage list (bottom-left view points). [main] */
    const std::vector<cg::Rect>& dirtyRects() const { return mDirty; }
    /** The view's pixels as drawn so far (premultiplied RGBA, rows top to bottom; X11: its back buffer),
        for screenshots; empty before the view was first in a window. [main] */
    virtual std::vector<uint8_t> pixels() = 0;

    // Input state --------------------------------------------------------------

    /** The pointer's position in screen points, origin bottom left (NSEvent mouseLocation). [main] */
    virtual cg::Point mouseLocation() const = 0;
    /** Whether pointer moves without a button reach mouseMoved (the window's acceptsMouseMovedEvents). */
    bool acceptsMouseMovedEvents() const { return mAcceptsMouseMoved; }
    void setAcceptsMouseMovedEvents(bool on) { mAcceptsMouseMoved = on; }

    /** Shows the cursor while the pointer is over this view (null: the default arrow). [main] */
    virtual void setCursor(const Cursor* cursor) = 0;
    /** The modifier keys held now (NSEvent modifierFlags): X11 asks the server; off-screen, the flags of
        the last event handed to the view. [main] */
    virtual uint32_t currentModifierFlags() const { return mModifierFlags; }

    /** Runs the connection's pending events now (X11); nothing off-screen. For tools and tests that do not
        pump the run loop. [main] */
    virtual void processPendingEvents() {}

    // Keys a host offers -------------------------------------------------------

    /** A key-down or key-up the host offers through its plug-in format's call (VST 2's effEditKeyDown and
        effEditKeyUp, VST 3's onKeyDown and onKeyUp) rather than as an event of the view's window. It follows
        the window's key events' rule: while the delegate keeps the keyboard (an entry, a dialog) every key is
        used and acts there; otherwise the delegate's keyDown answers. A key-up is used while the keyboard is
        kept or when its press was. A host may hand a key on both ways (its call, and the window-system event
        sent on to the view), in any order: an event meeting a waiting copy of the other way (the same key and
        direction) is answered as that copy was and does not act again. While the window holds a dead-key or
        compose sequence a key-down of the host waits for the window's event of it, which acts in its place:
        the window's keyboard knows what the sequence composes, the host's copy only the plain key. Two
        copies pair when they were pressed, or came, at most kKeyCopyWait apart: the host's call counts as
        pressed when it comes, the window's event when its window system stamped it (mapped onto the key
        clock), so a window's copy read late, behind a busy main thread, still finds the host's. Whether the
        view used the key. [main] */
    bool hostKey(const Event& event);

    /** How far apart (seconds) the two ways' copies of a key may be pressed, or come. */
    static constexpr double kKeyCopyWait = 0.5;
    /** How long (seconds) a host's key waits for a window's copy that tells when it was pressed: such a copy
        may be read late. A window's stamp further back than this is taken for none. */
    static constexpr double kKeyCopyLate = 5;
    /** Tests: the clock the waits are measured by (seconds; null: the steady clock). What was learnt of the
        window system's clock against the old one is forgotten. [main] */
    void setKeyClock(std::function<double()> clock)
    {
        mKeyClock = std::move(clock);
        mEventClock.reset();
    }

protected:
    HostView(double width, double height);
    /** Draws the given damage through the delegate into the port (clipped to the damaged rectangles). */
    void drawInto(cg::Port& port, std::vector<cg::Rect> rects);
    /** Subclass hook: draw these rectangles now and show them. */
    virtual void drawNow(std::vector<cg::Rect> rects) = 0;
    /** Subclass hook: something was added to the damage list (X11 schedules a pass). */
    virtual void damageAdded() {}
    /** Tells the delegate that the window became key (true) or resigned key. */
    void tellKeyChange(bool key);
    /** Routes an event to the delegate by type (mouse-moved only while accepted). False only for a key-down
        the host should get: the delegate did not use it and keeps no entry or dialog open (or there is no
        delegate). A key event whose copy the host offered through hostKey is answered as that copy was and not
        acted on again. */
    bool dispatch(const Event& event);
    void setSize(double width, double height);
    /** Whether the window holds a dead-key or compose sequence under way for the delegate (it took the
        sequence's first key): its next key events carry what the sequence composes. */
    virtual bool composing() const { return false; }
    /** The buttons of the view's presses under way (went down in it, release not come): bit 0 left, 1 right,
        2 and up the other buttons by number. */
    uint32_t pressedButtons() const { return mPressedButtons; }
    /** The press under way lost the pointer: it is over without its release, and the delegate hears
        pressLost. Nothing without a press. */
    void losePress();
    /** The clock the waits for a key's copy are measured by, in seconds. */
    double keyClockNow() const;
    /** When (key clock) the window system says a key event of the window was pressed: its stamp through
        mEventClock, which a backend teaches with the events its window system stamped; none when unknown. */
    virtual std::optional<double> pressedOnKeyClock(const Event& event) const
    {
        return mEventClock.toKeyClock(event.timestamp);
    }

    HostViewDelegate* mDelegate = nullptr;
    std::vector<cg::Rect> mDirty;
    double mWidth;
    double mHeight;
    bool mAcceptsMouseMoved = false;
    uint32_t mModifierFlags = 0;
    EventClock mEventClock;

private:
    /** Both ways of a key (the window's event, the host's call) end here: an event paired with a waiting copy
        of the other way is answered as that copy was, else the delegate's rule. */
    bool offerKey(const Event& event, bool fromHost);
    /** The delegate's rule for a key event that acts. */
    bool actOnKey(const Event& event, bool fromHost);
    /** What tells two events of one key apart from another key's: the key code and the key's texts with and
        without modifiers. One way may name the key by either text: the window's event carries both ("!" and
        "1" for Shift+1, "@" and "q" for AltGr+Q), a host's call often only the one it types. The code of a
        window's event that ends a compose sequence is the composed text's, not the pressed key's: it is not
        compared. */
    struct KeyIdentity {
        uint16_t code = kKeyCodeNone;
        bool anyCode = false;
        std::string text;
        std::string plain;
        static KeyIdentity of(const Event& event);
        /** The same code, and a text in common (or none on either side). */
        bool sameKey(const KeyIdentity& other) const;
    };
    /** A key event of one way still waiting for the other way's copy. */
    struct UnpairedKey {
        bool fromHost = false;
        bool down = false;
        KeyIdentity key;
        bool used = false;
        /** A host's key-down kept back while the window composed: it has not acted, its window copy acts. */
        bool held = false;
        /** Key clock: when it was pressed, as far as is known, and when it came. */
        double pressed = 0;
        double arrived = 0;
    };
    /** When a key event was pressed (key clock): a host's call when it comes; a window's event when its stamp
        says, unless that lies after now or more than kKeyCopyLate before (a client's copy stamped on a clock
        of its own, or none), then when it came. */
    double pressTimeOf(const Event& event, bool fromHost, double now) const;
    /** The key events still waiting for their other way's copy are no one's copies any more: the keys go
        another way now (a click, the pointer crossing the view's edge, a change of key state). */
    void forgetUnpairedKeys() { mUnpairedKeys.clear(); }

    /** Oldest first; a window's event stays for kKeyCopyWait seconds at most, a host's for kKeyCopyLate. */
    std::vector<UnpairedKey> mUnpairedKeys;
    /** The buttons (bit per buttonNumber, the first 32) down in the view whose release has not come. */
    uint32_t mPressedButtons = 0;
    /** The keys whose press was used and whose release has not come. */
    std::vector<KeyIdentity> mKeysTaken;
    std::function<double()> mKeyClock;
};

/** Counts clicks: a press of the same button within the double-click interval and a few points of the
    last press continues the count. */
struct ClickCounter {
    double interval = 0.5;  // seconds
    double slop = 4;        // points
    double lastTime = -1e9;
    cg::Point lastWhere;
    int lastButton = -1;
    int count = 0;
    /** The click count of a press. */
    int press(int button, cg::Point where, double time);
};

/** The off-screen view: a cairo image surface in a fake window on a fake screen; tests inject events and
    call display. */
class OffscreenHostView : public HostView {
public:
    OffscreenHostView(double width, double height);
    ~OffscreenHostView() override;

    Backend backend() const override { return Backend::Offscreen; }
    bool attachToParent(uint64_t parentWindow) override;
    /** The fake window has no parent to leave: true while in it. */
    bool reparent(uint64_t) override { return mInWindow; }
    void detach() override;
    bool hasWindow() const override { return mInWindow; }
    const Screen* screen() const override { return mInWindow && mHasScreen ? &mScreen : nullptr; }
    cg::Rect windowFrame() const override;
    cg::Rect frameInWindow() const override { return frame(); }
    bool isKeyWindow() const override { return mInWindow && mKey; }
    void makeKey() override { setKey(true); }
    uint64_t nativeHandle() const override { return 0; }
    void setFrameSize(double width, double height) override;
    cg::Point mouseLocation() const override { return mMouse; }
    void setCursor(const Cursor* cursor) override;

    // Test controls ------------------------------------------------------------

    /** Hands an event to the view as the platform would: the pointer moves to its location, a mouse-down
        with clickCount 0 is counted by the port, a mouse-down outside the view (its location outside the
        bounds) goes to the outside-click monitor instead. The fake window system stamps on the key clock: an
        event's timestamp is when (key clock) its input happened. [main] */
    void injectEvent(Event event);
    /** Key state (FocusIn / FocusOut): a change tells the delegate. [main] */
    void setKey(bool key);
    /** The window loses the pointer as a grab or an unmap takes it: a press under way hears pressLost. [main] */
    void losePointer() { losePress(); }
    /** The fake screen (frame 1920 x 1080, visible frame 1920 x 1050, sRGB) and whether the window has
        one. The main display's refresh rate is set through MainDisplay::setOverride. */
    Screen& fakeScreen() { return mScreen; }
    void setHasScreen(bool has) { mHasScreen = has; }
    /** The window's origin on the fake screen (bottom left). */
    void setWindowOrigin(cg::Point origin) { mWindowOrigin = origin; }
    void setMouseLocation(cg::Point screenPoint) { mMouse = screenPoint; }
    /** The modifier keys held now, without an event. */
    void setModifierFlags(uint32_t flags) { mModifierFlags = flags; }
    /** The cursor last set (null: the default). */
    const Cursor* currentCursor() const { return mCursor; }
    std::vector<uint8_t> pixels() override;
    /** The port the view draws into (its bitmap). */
    cg::CairoPort& port() { return *mPort; }
    /** Number of drawRect passes so far. */
    int drawCount() const { return mDrawCount; }
    /** The key-downs the delegate did not use, in order: what the host's window would have got. */
    const std::vector<Event>& keysPassedOn() const { return mKeysPassedOn; }

protected:
    void drawNow(std::vector<cg::Rect> rects) override;
    std::optional<double> pressedOnKeyClock(const Event& event) const override { return event.timestamp; }

private:
    std::unique_ptr<cg::CairoPort> mPort;
    Screen mScreen;
    cg::Point mWindowOrigin { 100, 100 };
    cg::Point mMouse;
    const Cursor* mCursor = nullptr;
    bool mInWindow = false;
    bool mHasScreen = true;
    bool mKey = false;
    bool mPointerInside = false;
    int mDrawCount = 0;
    ClickCounter mClicks;
    std::vector<Event> mKeysPassedOn;
};

/** X11 translations, shared by the X11 view and its tests. */
namespace x11 {
/** Modifier flags of an X key/button state mask (Shift, Lock, Control -> Command, Mod1 (Alt) -> Option,
    Mod4 (Super) -> Control). */
uint32_t modifierFlags(uint16_t state);
/** Platform key code of an X keysym; kKeyCodeNone when the key has none that matters. */
uint16_t keyCodeForKeysym(uint32_t keysym);
/** The text a key event carries: BackSpace and Delete "\x7f", keypad Enter "\x03", Return "\r", Tab "\t",
    Escape "\x1b", keys without text (arrows, function keys) empty, else the UTF-8 text xkb gives. */
std::string charactersForKey(uint32_t keysym, const std::string& xkbText);
/** Whether the keysym is a modifier key's (Shift, Control, Alt, Super, Meta, Hyper, Caps and Num Lock, the ISO
    level and group keys): a key pressed on its way to a chord. */
bool isModifierKey(uint32_t keysym);
/** Wheel steps of wheel buttons 4-7 (up, down, left, right): deltaY +1 / -1, deltaX +1 / -1; false for
    other buttons. */
bool wheelDelta(int button, double& deltaX, double& deltaY);
} // namespace x11

} // namespace platform
