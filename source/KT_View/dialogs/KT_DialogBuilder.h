#pragma once
// The editor-drawn builder of described dialogs. The dialog is a box with
// rounded corners over the editor view, holding the editor's own widgets:
// labels, push buttons, check boxes, the single-line text field and the
// multi-line text view of the text classes, and a read-only scrolling text.
// It ends through a control's action, Return or Escape: the box is removed,
// the view manager destroys the builder, then the result callback runs once.
// Main thread only.

#include "KT_DialogDelegate.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class TextEditing;
}
class KT_Brindlesky_DialogControllerAUv2;

namespace KT_Dialog {

class Host;
class DialogView;

/** A widget of a drawn dialog. Frames are in the box's content coordinates, origin bottom left. */
struct DrawnControl {
    enum class Kind { Label, PushButton, CheckBox, TextField, TextView, ScrollText, List };
    Kind kind = Kind::Label;
    KT_Rect frame;
    /** Label, button and check-box title; the text of a scrolling text. */
    std::string title;
    /** Check box: 1 on, 0 off. */
    int state = 0;
    /** The number of records before it; -1 for none. */
    int tag = -1;
    /** "\r" makes Return press it. */
    std::string keyEquivalent;
    /** The field or view of the text kinds. */
    std::unique_ptr<platform::TextEditing> text;
    DrawnControl* nextKeyView = nullptr;
    /** The control's action (sent with itself); none for labels and scrolling texts. */
    std::function<void(DrawnControl&)> action;

    /** List: the number of rows, the text of a row (asked only for the rows shown), the first row shown and
        the selected row (-1 for none). */
    size_t rowCount = 0;
    std::function<std::string(size_t row)> rowText;
    size_t firstRow = 0;
    long selectedRow = -1;
    /** List: what type-ahead has typed so far and when the last letter came (seconds). */
    std::string typed;
    double typedAt = -1;
    static constexpr float kRowHeight = 18;
    static constexpr float kScrollBarWidth = 12;
    /** List: how many whole rows its frame shows. */
    size_t visibleRows() const;
    /** List: the first row moved so that the selected row is shown; the first row kept in range. */
    void scrollToSelection();
    /** List: scrolls by rows (negative: up), kept in range. */
    void scrollBy(long rows);
    /** List: selects a row (clamped) and shows it. */
    void selectRow(long row);
    /** List: the row of a point in the box's content coordinates; -1 outside the rows. */
    long rowAt(float x, float y) const;
    /** List: the scroll bar's track and thumb (empty when every row is shown). */
    KT_Rect scrollTrack() const;
    KT_Rect scrollThumb() const;

    DrawnControl();
    ~DrawnControl();
    /** Push buttons and check boxes: what a focused "NSButton itself" was. */
    bool isButton() const { return kind == Kind::PushButton || kind == Kind::CheckBox; }
    /** The text of the field or view; empty for other kinds. */
    std::string stringValue() const;
};

/** The dialog's box: its frame in the editor view (origin bottom left), its look and its widgets. */
struct DrawnBox {
    KT_Rect frame;
    std::string title;
    float cornerRadius = 12;
    float borderWidth = 4;
    /** The content's origin in box units: controls are drawn shifted by its negation. */
    float boundsOriginX = -8;
    float boundsOriginY = -12;
    std::vector<std::unique_ptr<DrawnControl>> subviews;
    /** The control holding the keyboard focus (the window's first responder); null for none. */
    DrawnControl* firstResponder = nullptr;

    /** The box's next and previous key views from the first responder (as the window selects them). [main] */
    void selectNextKeyView();
    void selectPreviousKeyView();
};

namespace Impl {

/** One control that can end the dialog or reports a value. */
struct ControlRecord {
    /** 2 push button, 3 check box, 4 text input, 5 multiline text input. */
    uint32_t kind = 0;
    DrawnControl* view = nullptr;
    std::optional<std::string> valueKey;
    std::optional<std::string> action;
    std::function<std::string()> getValue;
};

/** The builder over the editor view of a host. */
class CocoaDelegate : public Delegate {
public:
    CocoaDelegate(Host* host, ResultCallback callback);
    ~CocoaDelegate() override;

    void beginDialog(const KT_Rect& frame, const std::string& title) override;
    KT_Rect measureLabel(const std::string& text) override;
    KT_Rect measureButton(const std::string& text) override;
    KT_Rect measureCheckBox(const std::string& text) override;
    KT_Rect measureTextInput(const std::string& text) override;
    KT_Rect measureMultilineTextInput(const std::string& text) override;
    KT_Rect measureTextView(const std::string& text) override;
    void addLabel(const KT_Rect& rect, const std::string& text) override;
    void addButton(const KT_Rect& rect, const std::string& text, const std::string& action, bool isDefault,
        std::optional<int> tabIndex) override;
    void addCheckBox(const KT_Rect& rect, const std::string& value, const std::string& tag, const std::string& text,
        std::optional<int> tabIndex) override;
    void addTextInput(const KT_Rect& rect, const std::string& text, const std::string& tag, int maxTextSize,
        const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex) override;
    void addMultilineTextInput(const KT_Rect& rect, const std::string& text, const std::string& tag, int maxTextSize,
        const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex) override;
    void addTextView(const KT_Rect& rect, const std::string& text) override;
    void showDialog() override;
    const Metrics& getMetrics() const override { return mMetrics; }
    bool handleKeyEvent(unsigned key, unsigned modifiers) override;
    /** The focused field or text view takes the key as the editor's drawn fields do (edit shortcuts, moving and
        selecting, deleting, typing; a Command, Option or Control chord is never typed); Return, Tab and Escape
        are left to handleKeyEvent. [main] */
    bool handleTextKeyDown(const platform::Event& event) override;
    /** A push button under the point sends its action, a check box toggles, a field or text view takes the
        focus; every click is taken while the box is shown (the editor under it is blocked). [main] */
    bool handleMouseDown(float x, float y) override;
    /** The wheel over a list scrolls it three rows per line. [main] */
    bool handleScrollWheel(float x, float y, float delta) override;

    /** Adds a list of rows (texts asked for lazily) that reports its selected row under tag + "Row" and ends the
        dialog with action when a row is opened (Return, a click on the selected row); it takes the focus when
        the dialog shows. Keys: arrows, Page Up/Down, Home/End, type-ahead on the rows' first letters. [main] */
    DrawnControl& addList(const KT_Rect& rect, size_t rowCount, std::function<std::string(size_t)> rowText,
        const std::string& tag, const std::string& action);

    /** Ends the dialog with the sender's action (a control's action, Return or Space); nothing for a sender
        without a record or without an action to report. May destroy this delegate. [main] */
    void activate(DrawnControl& sender);
    /** Escape: activates the first "Cancel" or "No" record that is not the default view. [main] */
    void cancel();

    /** The box while it is built or shown; null once the dialog ended. */
    DrawnBox* box() const;
    const std::vector<ControlRecord>& records() const { return mControls; }
    DrawnControl* defaultView() const { return mDefaultView; }

private:
    KT_Rect flipped(const KT_Rect& rect, float height) const;
    const ControlRecord* recordOf(const DrawnControl* view) const;
    bool editText(DrawnBox& root, DrawnControl& responder, unsigned key, unsigned modifiers);
    bool listKey(DrawnControl& list, unsigned key);
    /** The box content coordinates of a point of the editor view. */
    std::pair<float, float> toContent(float x, float y) const;
    DrawnControl& addToRoot(std::unique_ptr<DrawnControl> control, bool tagged);
    void enterKeyOrder(DrawnControl* view, std::optional<int> tabIndex);
    Values collectValues() const;

    std::unique_ptr<KT_Brindlesky_DialogControllerAUv2> mController;
    Host* mViewMan = nullptr;
    DialogView* mHostView = nullptr;
    Metrics mMetrics;
    DrawnControl* mDefaultView = nullptr;
    KT_Rect mDialogFrame;
    std::vector<ControlRecord> mControls;
    DrawnControl* mLastKeyView = nullptr;
    DrawnControl* mFirstKeyView = nullptr;
    std::map<int, DrawnControl*> mKeyOrder;
    bool mShown = false;
    /** The default view is a multi-line input's scroll view, which matches no record. */
    bool mDefaultIsScrollView = false;
    /** Controls added before beginDialog had a box for them. */
    std::vector<std::unique_ptr<DrawnControl>> mOrphans;
};

/** A new builder for the host's editor view and the callback. [main] */
std::unique_ptr<Delegate> makeDelegate(Host* host, ResultCallback callback);

} // namespace Impl
} // namespace KT_Dialog
