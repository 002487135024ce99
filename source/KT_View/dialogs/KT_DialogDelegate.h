#pragma once
// The builder a described dialog is measured, built and shown through. The
// layout asks it for natural sizes and metrics; the front end gives it the
// frame and the controls with their final rectangles (the dialog's own
// coordinates: origin top left, y downwards) and shows it. While the dialog is
// up the view manager holds the builder as its modal handler and hands it the
// editor's keys; the builder reports the user's choice once through its result
// callback. Main thread only.

#include "KT_DialogDescription.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {
struct Event;
}

namespace KT_Dialog {

/** (action, values of the tagged controls). */
using ResultCallback = std::function<void(const std::string& action, const Values& values)>;

/** What the layout reads of a builder. */
struct Metrics {
    /** Padding of every control without its own (the root excepted). */
    Padding defaultPadding { 2, 2, 2, 2 };
    Alignment defaultVAlign = Alignment::Center;
    Alignment defaultHAlign = Alignment::Center;
    /** Padding of a root stack without its own. */
    Padding rootPadding { 16, 16, 16, 16 };
    /** Multiplies the description's own "Width" and "Height" (nothing else). */
    float unitScale = 1.0f;
};

class Delegate {
public:
    virtual ~Delegate() = default;

    /** The dialog's frame in host-area coordinates and its title; before any control is added. [main] */
    virtual void beginDialog(const KT_Rect& frame, const std::string& title) = 0;
    /** Natural sizes (width and height of the result) of the controls showing the text. [main] */
    virtual KT_Rect measureLabel(const std::string& text) = 0;
    virtual KT_Rect measureButton(const std::string& text) = 0;
    virtual KT_Rect measureCheckBox(const std::string& text) = 0;
    virtual KT_Rect measureTextInput(const std::string& text) = 0;
    virtual KT_Rect measureMultilineTextInput(const std::string& text) = 0;
    virtual KT_Rect measureTextView(const std::string& text) = 0;
    /** Adds a control at a rectangle of the dialog. [main] */
    virtual void addLabel(const KT_Rect& rect, const std::string& text) = 0;
    virtual void addButton(const KT_Rect& rect, const std::string& text, const std::string& action, bool isDefault,
        std::optional<int> tabIndex) = 0;
    virtual void addCheckBox(const KT_Rect& rect, const std::string& value, const std::string& tag,
        const std::string& text, std::optional<int> tabIndex) = 0;
    /** maxTextSize bounds the text's UTF-8 bytes (less one); 0 is no limit. */
    virtual void addTextInput(const KT_Rect& rect, const std::string& text, const std::string& tag, int maxTextSize,
        const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex) = 0;
    virtual void addMultilineTextInput(const KT_Rect& rect, const std::string& text, const std::string& tag,
        int maxTextSize, const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex) = 0;
    virtual void addTextView(const KT_Rect& rect, const std::string& text) = 0;
    /** Puts the built dialog on screen. [main] */
    virtual void showDialog() = 0;
    virtual const Metrics& getMetrics() const = 0;
    /** A key (first character; 9 Tab, 13 Return, 25 back tab, 27 Escape, 32 Space) with modifier bits (1
        Shift, 4 Option) while the dialog is up: whether it was used. The builder may end the dialog here, which
        destroys it. [main] */
    virtual bool handleKeyEvent(unsigned key, unsigned modifiers)
    {
        (void)key;
        (void)modifiers;
        return false;
    }

    /** A key-down as the platform delivers it, offered first to the text field or view that holds the dialog's
        key focus (the window's first responder sees a key before the editor view does): whether the text used
        it. A key it leaves comes on through handleKeyEvent as the view manager reads it. [main] */
    virtual bool handleTextKeyDown(const platform::Event& event)
    {
        (void)event;
        return false;
    }
    /** A click at a point of the editor view (its own units, origin bottom left) while the dialog is up:
        whether it was used. The builder may end the dialog here, which destroys it. [main] */
    virtual bool handleMouseDown(float x, float y)
    {
        (void)x;
        (void)y;
        return false;
    }

    /** The wheel turned by delta lines (positive: up) over a point of the editor view (its own units, origin
        bottom left) while the dialog is up: whether it was used. [main] */
    virtual bool handleScrollWheel(float x, float y, float delta)
    {
        (void)x;
        (void)y;
        (void)delta;
        return false;
    }

    /** Called at most once, when the dialog closes; may be empty. */
    ResultCallback resultCallback;
    /** The editor view hosting the dialog; zeros until the builder sets it. */
    KT_Rect hostArea;
};

} // namespace KT_Dialog
