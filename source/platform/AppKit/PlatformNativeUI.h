#pragma once
// The native controls the editor shows over its host view: pop-up menus, the
// in-place text field and the text-input panel (a box with a field or a text
// view, labels and buttons). The port shows them; their logic (filters,
// shortcuts, commands, the Option key in menus) stays in the text and menu
// classes. A scripted port answers from a queue in tests; the X11 port draws
// them with the editor's drawing layer. Main thread only.

#include "PlatformCG.h"
#include "PlatformHostView.h"
#include "PlatformMenu.h"
#include "PlatformTextInput.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/** One record of a panel description (type 0 ends the list). */
struct PanelItem {
    /** 1 the box; 2, 3 push button; 4, 6, 7 field with a label; 5, 8, 9, 10 text view with a label; 11 label;
        larger values are skipped. */
    int type = 0;
    /** Panel units, origin at the panel's top left; for the box its content size. */
    double x = 0, y = 0, width = 0, height = 0;
    std::string title;
    int tag = 0;
};

/** A control of a laid-out panel. */
struct PanelControl {
    enum class Kind { Button, Field, TextView, Label };
    Kind kind = Kind::Label;
    /** In the box's content view, origin bottom left. */
    cg::Rect frame;
    std::string title;
    int tag = 0;
    /** The record the control comes from. */
    size_t record = 0;
};

/** A panel laid out over a host view of size W x H. */
struct PanelLayout {
    /** The box in the host view: origin ((W - w) / 2 - 9, (H - h) / 2 + 13), size (w + 18, h + 26). */
    cg::Rect box;
    std::string title;
    std::vector<PanelControl> controls;
    /** Indexes into controls: each control's next key view (a loop once it holds two or more); -1 none. */
    std::vector<int> nextKeyView;
    int firstKeyView = -1;
    int lastKeyView = -1;
};

/** Lays out the records up to the first of type 0 (records before the box are skipped: they have no panel
    to go into). None without a box. [any] */
std::optional<PanelLayout> layoutPanel(const std::vector<PanelItem>& items, double hostWidth, double hostHeight);

/** How the in-place field looks. */
struct FieldStyle {
    std::string fontName = "LucidaGrande";
    double fontSize = 12;
    /** RGBA 0..1. */
    double text[4] = { 0, 0, 0, 1 };
    double background[4] = { 1, 1, 1, 1 };
    /** The insertion point (white when the control gives none). */
    double cursor[4] = { 1, 1, 1, 1 };
    /** 0 left, 1 centred, 2 right. */
    int alignment = 0;
};

/** The tags a native control sends its action with: 2 commit (Return, Tab, Apply), 1 cancel (Escape,
    Cancel). */
inline constexpr int kNativeActionCommit = 2;
inline constexpr int kNativeActionCancel = 1;

/** The port the editor shows native controls through. */
class NativeUIPort {
public:
    virtual ~NativeUIPort() = default;
    /** Shows the menu at a screen point (with `positioned` under the pointer, or as a context menu) and runs a
        nested loop in the event-tracking mode until it closes; tells the delegate it opened and closed. The tag
        of the chosen item; 0 when dismissed. [main] */
    virtual int popUpMenu(HostView& view, const std::shared_ptr<Menu>& menu, MenuDelegate* delegate, const MenuItem* positioned,
        cg::Point screenLocation) = 0;
    /** Shows the field over the view at a frame (view units, origin bottom left) as first responder; the port
        sends `action` with a tag when editing ends. [main] */
    virtual void showTextField(HostView& view, TextField& field, cg::Rect frame, const FieldStyle& style,
        std::function<void(int tag)> action) = 0;
    /** Shows a laid-out panel with its field or text view; buttons and the field send `action`. [main] */
    virtual void showPanel(HostView& view, const PanelLayout& layout, TextEditing* text,
        std::function<void(int tag)> action) = 0;
    /** Removes whatever field or panel is shown. [main] */
    virtual void closeText() = 0;
    /** Whether fields and panels are shown (a port that shows only menus answers false). */
    virtual bool showsText() const { return true; }
    /** A key-down of the host view while a field or panel is shown: the port's control with the key focus
        takes it first (it is the first responder). Whether it used the key; unused keys go on to the
        editor. [main] */
    virtual bool keyDown(const Event& /*event*/) { return false; }
    /** The editor's GUI scale: menus and panels shown from now on are drawn that much larger, so their text
        is the size of the editor's (a panel's layout stays in points: the view's pixels divided by it). A
        field is given its frame and font size already scaled. [main] */
    void setScale(double scale) { mScale = scale > 0 ? scale : 1; }
    double scale() const { return mScale; }

protected:
    double mScale = 1;
};

/** A port that answers from scripts: menus with an entry tag, fields with a text and a key, panels with a
    text and a button. What was shown is recorded. */
class ScriptedNativeUI : public NativeUIPort {
public:
    struct FieldAnswer {
        /** Typed into the field through its filter (a refused text leaves the field as it was). */
        std::string text;
        /** Return, Tab or Escape. */
        uint16_t keyCode = kKeyCodeReturn;
    };
    struct PanelAnswer {
        std::string text;
        /** The button pressed (its tag). */
        int button = kNativeActionCommit;
    };
    std::deque<int> menuAnswers;
    std::deque<FieldAnswer> fieldAnswers;
    std::deque<PanelAnswer> panelAnswers;

    /** Recorded shows. */
    std::vector<std::string> shownMenus; // the root menu's titles of visible items, joined by "|"
    std::vector<cg::Rect> fieldFrames;
    std::vector<PanelLayout> panels;
    int closes = 0;

    int popUpMenu(HostView& view, const std::shared_ptr<Menu>& menu, MenuDelegate* delegate, const MenuItem* positioned,
        cg::Point screenLocation) override;
    void showTextField(HostView& view, TextField& field, cg::Rect frame, const FieldStyle& style,
        std::function<void(int tag)> action) override;
    void showPanel(HostView& view, const PanelLayout& layout, TextEditing* text,
        std::function<void(int tag)> action) override;
    void closeText() override { ++closes; }
};

/** The X11 port: a menu is an override-redirect window at the pointer, drawn with cairo at a font size of
    kMenuFontSize points at the port's scale, tracked in a nested run of the current loop in the event-tracking
    mode until an entry is clicked, Escape is pressed, a click with any button lands outside it (in the editor,
    in the host's windows or in another program's) or its grab is lost. While open it holds the pointer and the
    keyboard (X grabs on the root menu's window), as the desktop's menus do: the click that closes it, press and
    release, reaches nothing under it. A press under way when it opens (the click that opened it) keeps the
    pointer until its button is up, and the menu takes it then; a pointer or keyboard another program holds
    closes the menu at once with nothing chosen. Both are given back before popUpMenu returns, however it ended.
    Hovering (or clicking) an entry with a submenu opens the submenu in its own window beside it; an entry chosen
    there ends the whole menu with its tag. The in-place field and the panel are child windows of the host view's
    window, drawn by PlatformDrawnText.h: keys reach them through the host view (keyDown), clicks and drags in
    them place the insertion point, select, and press the panel's buttons. */
class X11NativeUI : public NativeUIPort {
public:
    static constexpr double kMenuFontSize = 13;
    static constexpr double kRowHeight = 20;
    static constexpr double kSeparatorHeight = 8;

    /** Null without a display. [main] */
    static std::unique_ptr<X11NativeUI> create(const char* display = nullptr);
    ~X11NativeUI() override = default;
    /** The window of the menu open now at a depth (0 the root, 1 its open submenu, ...; 0 when none), for
        tests that click it. [any] */
    virtual uint32_t openMenuWindow(size_t depth = 0) const = 0;
    /** Dismisses the open menu (as Escape does). [any] */
    virtual void cancelTracking() = 0;
    /** Whether the open menu holds the pointer and the keyboard now (false when none is open). [any] */
    virtual bool holdsInput() const = 0;
    /** The row rectangle of the visible item with the tag in the open menus (pixels of the window that shows
        it, origin top left). [main] */
    virtual std::optional<cg::Rect> rowOf(int tag) const = 0;
    /** The window of the shown field or panel; 0 when none. [main] */
    virtual uint32_t textWindow() const = 0;
};

} // namespace platform
