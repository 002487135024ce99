// The X11 port's in-place field and text panel against a real X server (Xvfb
// in the test run): the host connection types into the view's window, whose
// keys reach the port as the editor's host view hands them on, and clicks the
// field's and panel's own windows.
#include "PlatformDrawnText.h"
#include "PlatformHostView.h"
#include "PlatformNativeUI.h"
#include "PlatformRunLoop.h"

#include "X11TestHost.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace platform;

namespace {

/** The host view's part: keys go to the port first, as the editor's host view does. */
struct KeysToPort : HostViewDelegate {
    NativeUIPort* port = nullptr;
    std::vector<std::string> unused;
    int draws = 0;
    void drawRect(HostView&, const cg::Rect&, const std::vector<cg::Rect>&, cg::Port&) override { ++draws; }
    bool keyDown(HostView&, const Event& event) override
    {
        if (port->keyDown(event))
            return true;
        unused.push_back(event.characters);
        return false;
    }
};

Event typed(const std::string& text)
{
    Event e;
    e.type = EventType::KeyDown;
    e.characters = text;
    e.charactersIgnoringModifiers = text;
    return e;
}

} // namespace

class X11DrawnText : public X11HostFixture {
protected:
    void SetUp() override
    {
        connectHost(400, 300);
        if (!host)
            return;
        port = X11NativeUI::create();
        ASSERT_NE(port, nullptr);
        view = HostView::create(HostView::Backend::X11, 400, 300);
        ASSERT_NE(view, nullptr);
        keys.port = port.get();
        view->setDelegate(&keys);
        ASSERT_TRUE(view->attachToParent(parent));
        viewWindow = xcb_window_t(view->nativeHandle());
    }
    void TearDown() override
    {
        if (port)
            port->closeText();
        port.reset();
        view.reset();
        disconnectHost();
    }
    /** The action: records the tag and closes, as the view manager does. */
    std::function<void(int)> recorder()
    {
        return [this](int tag) {
            tags.push_back(tag);
            port->closeText();
        };
    }
    /** Waits until the shown window is viewable, so clicks reach it. */
    xcb_window_t shownWindow()
    {
        const xcb_window_t w = port->textWindow();
        pumpUntil([&] {
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(host, xcb_get_window_attributes(host, w), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
            return viewable;
        });
        return w;
    }
    void click(xcb_window_t w, int16_t x, int16_t y, uint16_t state = 0)
    {
        sendButtonTo(w, true, 1, x, y, state, 0);
        sendButtonTo(w, false, 1, x, y, state, 0);
    }

    // Before the port: it may still point at them while the test ends.
    TextField field;
    TextView textView;
    std::unique_ptr<X11NativeUI> port;
    std::unique_ptr<HostView> view;
    KeysToPort keys;
    xcb_window_t viewWindow = 0;
    std::vector<int> tags;
};

TEST_F(X11DrawnText, TheFieldSitsOverTheFrameTakesKeysAndEndsWithItsTags)
{
    if (!host)
        return;
    ASSERT_TRUE(port->showsText());
    field.setMaxLength(31);
    field.setText("ab");
    FieldStyle style;
    style.background[0] = style.background[1] = 0; // blue: the field's own pixels are told apart
    port->showTextField(*view, field, { 20, 150, 120, 24 }, style, recorder());
    const xcb_window_t w = shownWindow();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(childrenOf(viewWindow), std::vector<xcb_window_t> { w });
    const WindowGeometry g = geometryOf(w);
    EXPECT_EQ(g.x, 20);
    EXPECT_EQ(g.y, 300 - 174) << "the frame's origin is at the bottom left";
    EXPECT_EQ(g.width, 120);
    EXPECT_EQ(g.height, 24);
    EXPECT_TRUE(field.isFirstResponder());
    ASSERT_TRUE(pumpUntil([&] {
        xcb_aux_sync();
        return pixelAt(w, 117, 3) == 0x0000FFu;
    }));

    // Keys typed into the view's window edit the field: BackSpace, letters, Left, then a click at the field's
    // start puts the insertion point before everything.
    sendKeyTo(viewWindow, XK_BackSpace);
    typeTo(viewWindow, "xy");
    sendKeyTo(viewWindow, XK_Left);
    typeTo(viewWindow, "z");
    ASSERT_TRUE(pumpUntil([&] { return field.text() == "axzy"; })) << field.text();
    click(w, 1, 12);
    ASSERT_TRUE(pumpUntil([&] { return field.insertionPoint() == 0; }));
    // Text beyond ASCII arrives as the key's UTF-8 text.
    EXPECT_TRUE(port->keyDown(typed("\xC3\xA9")));
    EXPECT_EQ(field.text(), "\xC3\xA9" "axzy");
    // Shortcuts on Control (the Command bit) select all.
    sendKeyTo(viewWindow, XK_a, XCB_MOD_MASK_CONTROL);
    ASSERT_TRUE(pumpUntil([&] { return field.selectedRange().length == field.text().size(); }));
    EXPECT_TRUE(keys.unused.empty());

    sendKeyTo(viewWindow, XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return !tags.empty(); }));
    EXPECT_EQ(tags, std::vector<int> { kNativeActionCommit });
    EXPECT_EQ(port->textWindow(), 0u);
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(viewWindow).empty());

    // Escape cancels; Tab commits the in-place field; keys after the close go on to the editor.
    for (const auto& [keysym, tag] : { std::pair<uint32_t, int> { XK_Escape, kNativeActionCancel }, { XK_Tab, kNativeActionCommit } }) {
        tags.clear();
        port->showTextField(*view, field, { 20, 150, 120, 24 }, style, recorder());
        sendKeyTo(viewWindow, keysym);
        ASSERT_TRUE(pumpUntil([&] { return !tags.empty(); }));
        EXPECT_EQ(tags, std::vector<int> { tag });
    }
    typeTo(viewWindow, "q");
    ASSERT_TRUE(pumpUntil([&] { return !keys.unused.empty(); }));
    EXPECT_EQ(keys.unused, std::vector<std::string> { "q" });
}

// Keys as the server delivers them, with their modifier state: Control moves and deletes by word and runs the
// edit shortcuts, Shift selects, and no Control or Alt chord is typed as its letter; the keys the field leaves
// (the chords, F keys, Page Up) reach the editor's host view as unused, and the field stays open for them.
TEST_F(X11DrawnText, ControlAndShiftKeysEditTheFieldAndChordsAreNeverTyped)
{
    if (!host)
        return;
    constexpr uint16_t kControl = XCB_MOD_MASK_CONTROL;
    constexpr uint16_t kShift = XCB_MOD_MASK_SHIFT;
    constexpr uint16_t kAlt = XCB_MOD_MASK_1;
    struct XKey {
        uint32_t keysym;
        uint16_t state = 0;
    };
    struct Case {
        const char* what;
        std::string start;
        std::vector<XKey> keys;
        std::string text;
        std::vector<std::string> unused;
    } cases[] = {
        { "Ctrl+Left, then typing", "ab", { { XK_Left, kControl }, { XK_c } }, "cab", {} },
        { "Ctrl+BackSpace deletes a word", "one two", { { XK_BackSpace, kControl } }, "one ", {} },
        { "Ctrl+Shift+Left selects a word", "one two", { { XK_Left, kControl | kShift }, { XK_x } }, "one x", {} },
        { "Shift+Home selects to the start", "abc", { { XK_Left }, { XK_Home, kShift }, { XK_x } }, "xc", {} },
        { "Ctrl+A selects all", "initialize", { { XK_a, kControl }, { XK_x } }, "x", {} },
        { "chords and keys without use go on", "ab", { { XK_s, kControl }, { XK_s, kAlt }, { XK_F5 }, { XK_Prior } }, "ab",
            { "s", "s", "", "" } },
    };
    field.setMaxLength(63);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tags.clear();
        keys.unused.clear();
        field.setText(c.start);
        port->showTextField(*view, field, { 20, 150, 200, 24 }, FieldStyle {}, recorder());
        ASSERT_NE(shownWindow(), 0u);
        for (const XKey& k : c.keys)
            sendKeyTo(viewWindow, k.keysym, k.state);
        sendKeyTo(viewWindow, XK_Return); // after every key above: the field was open for all of them
        ASSERT_TRUE(pumpUntil([&] { return !tags.empty(); }));
        EXPECT_EQ(tags, std::vector<int> { kNativeActionCommit });
        EXPECT_EQ(field.text(), c.text);
        EXPECT_EQ(keys.unused, c.unused);
    }
}

// Ardour's VST 3 window hands every key it is sent back to the editor's window: typing into the field there
// gives exactly the typed text, and a key the field does not use (F5) reaches the host once.
TEST_F(X11DrawnText, InAHostThatHandsKeysBackTheFieldGetsExactlyTheTypedText)
{
    if (!host)
        return;
    listenToKeys(parent);
    field.setMaxLength(31);
    port->showTextField(*view, field, { 20, 150, 120, 24 }, FieldStyle {}, recorder());
    ASSERT_NE(shownWindow(), 0u);
    typeTo(viewWindow, "fi");
    sendKeyTo(viewWindow, XK_F5);
    typeTo(viewWindow, "rst");
    size_t handedBack = 0;
    ASSERT_TRUE(pumpUntil([&] {
        handedBack += handKeysBack(viewWindow);
        return field.text() == "first" && handedBack >= 2;
    })) << field.text();
    ASSERT_TRUE(settle(*view, [&] { return keys.draws; }));
    EXPECT_EQ(handKeysBack(viewWindow), 0u) << "a key went round";
    ASSERT_TRUE(settle(*view, [&] { return keys.draws; }));
    EXPECT_EQ(field.text(), "first");
    EXPECT_EQ(keys.unused, std::vector<std::string> { "" }) << "F5 once";
}

TEST_F(X11DrawnText, AFieldDragSelectsAndTheFilterStillHolds)
{
    if (!host)
        return;
    field.setMaxLength(4);
    field.setText("abcd");
    port->showTextField(*view, field, { 0, 0, 200, 30 }, FieldStyle {}, recorder());
    const xcb_window_t w = shownWindow();
    // Press at the start, drag to the far right: everything is selected.
    sendButtonTo(w, true, 1, 1, 15, 0, 0);
    sendMotionTo(w, 190, 15, XCB_BUTTON_MASK_1, 0);
    sendButtonTo(w, false, 1, 190, 15, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return field.selectedRange().length == 4; }));
    EXPECT_EQ(field.selectedRange().location, 0u);
    // Full at four bytes: a fifth letter is refused, and the field keeps the key.
    sendKeyTo(viewWindow, XK_Right);
    typeTo(viewWindow, "e");
    sendKeyTo(viewWindow, XK_BackSpace);
    ASSERT_TRUE(pumpUntil([&] { return field.text() == "abc"; })) << field.text();
    EXPECT_TRUE(keys.unused.empty());
}

TEST_F(X11DrawnText, ThePanelSitsInTheMiddleAndItsButtonsAct)
{
    if (!host)
        return;
    const std::vector<PanelItem> items {
        { 1, 0, 0, 300, 104, "text input", 0 },
        { 4, 12, 36, 276, 24, "text input", kNativeActionCommit },
        { 2, 192, 72, 96, 24, "Apply", kNativeActionCommit },
        { 3, 96, 72, 96, 24, "Cancel", kNativeActionCancel },
    };
    const std::optional<PanelLayout> layout = layoutPanel(items, 400, 300);
    ASSERT_TRUE(layout);
    // The buttons' centres in the panel window (origin top left).
    auto centre = [&](const char* title) {
        for (const PanelControl& c : layout->controls)
            if (c.title == title && c.kind == PanelControl::Kind::Button) {
                const cg::Rect r = panelControlRect(c);
                return std::pair<int16_t, int16_t> { int16_t(r.x + r.w / 2), int16_t(layout->box.h - (r.y + r.h / 2)) };
            }
        return std::pair<int16_t, int16_t> { -1, -1 };
    };
    field.setMaxLength(31);
    field.setText("Delay");

    struct Case {
        const char* what;
        const char* pressOn;
        const char* releaseOn;
        std::vector<int> tags;
    } cases[] = {
        { "Apply commits", "Apply", "Apply", { kNativeActionCommit } },
        { "Cancel cancels", "Cancel", "Cancel", { kNativeActionCancel } },
        { "a press that leaves the button does nothing", "Apply", "Cancel", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tags.clear();
        field.setText("Delay");
        port->showPanel(*view, *layout, &field, recorder());
        const xcb_window_t w = shownWindow();
        const WindowGeometry g = geometryOf(w);
        EXPECT_EQ(g.x, (400 - 300) / 2 - 9);
        EXPECT_EQ(g.y, 300 - ((300 - 104) / 2 + 13 + 130));
        EXPECT_EQ(g.width, 318);
        EXPECT_EQ(g.height, 130);
        EXPECT_TRUE(field.isFirstResponder()) << "the field starts with the key focus";
        const auto [px, py] = centre(c.pressOn);
        const auto [rx, ry] = centre(c.releaseOn);
        sendButtonTo(w, true, 1, px, py, 0, 0);
        sendButtonTo(w, false, 1, rx, ry, 0, 0);
        // A click at the field's start after them: once it is through, so are they.
        const PanelControl& fieldControl = layout->controls[size_t(layout->firstKeyView)];
        const cg::Rect f = panelControlRect(fieldControl);
        click(w, int16_t(f.x + 1), int16_t(layout->box.h - (f.y + f.h / 2)));
        ASSERT_TRUE(pumpUntil([&] { return !tags.empty() || field.insertionPoint() == 0; }));
        EXPECT_EQ(tags, c.tags);
        port->closeText();
    }

    // From the keyboard: typing edits the field, Tab moves the focus along the loop field, Apply, Cancel;
    // Space presses the focused button.
    tags.clear();
    field.setText("Delay");
    port->showPanel(*view, *layout, &field, recorder());
    typeTo(viewWindow, "2");
    sendKeyTo(viewWindow, XK_Tab);
    sendKeyTo(viewWindow, XK_Tab);
    sendKeyTo(viewWindow, XK_space);
    ASSERT_TRUE(pumpUntil([&] { return !tags.empty(); }));
    EXPECT_EQ(field.text(), "Delay2");
    EXPECT_EQ(tags, std::vector<int> { kNativeActionCancel }) << "the second Tab reached Cancel";
}

TEST_F(X11DrawnText, TheMultiLinePanelKeepsReturnAndEscapeAndEndsOnlyByItsButtons)
{
    if (!host)
        return;
    const std::vector<PanelItem> items {
        { 1, 0, 0, 300, 200, "text input", 0 },
        { 5, 12, 36, 276, 112, "text input", 0 },
        { 2, 192, 168, 96, 24, "Apply", kNativeActionCommit },
        { 3, 96, 168, 96, 24, "Cancel", kNativeActionCancel },
    };
    const std::optional<PanelLayout> layout = layoutPanel(items, 400, 300);
    ASSERT_TRUE(layout);
    textView.setText("one");
    port->showPanel(*view, *layout, &textView, recorder());
    sendKeyTo(viewWindow, XK_Return);
    typeTo(viewWindow, "two");
    sendKeyTo(viewWindow, XK_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !keys.unused.empty(); }));
    EXPECT_EQ(textView.text(), "one\ntwo");
    EXPECT_EQ(keys.unused, std::vector<std::string> { "\x1b" }) << "Escape goes on to the editor";
    EXPECT_TRUE(tags.empty());
    // Tab leaves the text view for Apply, where Return presses it.
    sendKeyTo(viewWindow, XK_Tab);
    sendKeyTo(viewWindow, XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return !tags.empty(); }));
    EXPECT_EQ(tags, std::vector<int> { kNativeActionCommit });
    EXPECT_EQ(textView.text(), "one\ntwo");
}

// At the editor's GUI scale 2 the panel, laid out in points, covers twice its box in pixels and its buttons
// are found where they are drawn.
TEST_F(X11DrawnText, AtGuiScaleTwoThePanelIsTwiceAsLargeAndItsButtonsAct)
{
    if (!host)
        return;
    const std::vector<PanelItem> items {
        { 1, 0, 0, 140, 60, "text input", 0 },
        { 2, 40, 30, 96, 24, "Apply", kNativeActionCommit },
    };
    const std::optional<PanelLayout> layout = layoutPanel(items, 200, 150); // the 400 x 300 view in points
    ASSERT_TRUE(layout);
    port->setScale(2);
    port->showPanel(*view, *layout, &field, recorder());
    const xcb_window_t w = shownWindow();
    const WindowGeometry g = geometryOf(w);
    EXPECT_EQ(g.x, int(2 * layout->box.x));
    EXPECT_EQ(g.width, int(2 * layout->box.w));
    EXPECT_EQ(g.height, int(2 * layout->box.h));
    const PanelControl& apply = layout->controls.back();
    ASSERT_EQ(apply.title, "Apply");
    const cg::Rect r = panelControlRect(apply);
    click(w, int16_t(2 * (r.x + r.w / 2)), int16_t(2 * (layout->box.h - (r.y + r.h / 2))));
    ASSERT_TRUE(pumpUntil([&] { return !tags.empty(); }));
    EXPECT_EQ(tags, std::vector<int> { kNativeActionCommit });
}
