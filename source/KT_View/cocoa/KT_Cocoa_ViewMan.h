#pragma once
// The view manager of an editor window: it owns the window drawing context,
// drives the GUI tick from a run-loop timer at the display's refresh rate,
// follows the screen's colour space, turns dirty rectangles into redraw
// requests of the host view and paints the regions the host view asks for, and
// reads the image folders into graphics. Main thread only (the thread whose run
// loop carries the view timer).

#include "KT_ViewMan.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class KT_Brindlesky_CocoaViewAUv2;
class KT_CG_Context;
namespace cg {
struct ColorSpace;
}
namespace platform {
class RunLoopTimer;
class URL;
struct Event;
class NativeUIPort;
class TextEditing;
class TextField;
class TextView;
struct PanelItem;
struct PanelLayout;
}

/** What a display says about its refresh: the mode's rate in Hz (0 when it reports none) and the nominal
    output period of its display link (value / scale seconds), which may be indefinite or missing. */
struct KT_DisplayRefresh {
    double rate = 0;
    bool hasNominalPeriod = false;
    int64_t periodValue = 0;
    int32_t periodScale = 0;
    bool periodIndefinite = false;
};

class KT_Cocoa_ViewMan : public KT_ViewMan {
public:
    static constexpr int kStrategyRereadCalls = 600;
    static constexpr int kMaxFileNameBytes = 63;

    /** A view manager over the view interface for the host view (not owned; may be null in tests): the
        window form of the drawing context, whose port the host view binds for each paint; no image load
        until the screen's colour space is known. Counts the live instance. [main] */
    KT_Cocoa_ViewMan(KT_View_Interface* viewInterface, int reserved, void* hostEditor,
        KT_Brindlesky_CocoaViewAUv2* hostView);
    /** Invalidates and removes the view timer ("ViewTimer removed!"), deletes the context and gives the
        live count back. [main] */
    ~KT_Cocoa_ViewMan() override;

    KT_Brindlesky_CocoaViewAUv2* getHostView() const { return mHostView; }
    /** The host view gives the view manager back or goes: it is no longer asked for anything, and the
        port it bound for painting is let go. [main] */
    void forgetHostView(const KT_Brindlesky_CocoaViewAUv2* view);

    // Start-up and tick
    /** Colour space, the data folder's Scripts, Images and Fonts paths, initialize (the bounds go to
        guiBounds), then the view timer in the current run loop's default mode: first fire 0.3 s from now,
        then every 1/fps s. [main] */
    virtual void setUpGUI(const KT_ProcessDescription& info, KT_Rect& guiBounds);
    /** Reads the Scripts, Images and Fonts of this folder instead of the product's data folder (a skin
        folder opened by the tools); empty: the data folder. Takes effect at setUpGUI. [main] */
    void setDataFolder(const std::string& folder) { mDataFolder = folder; }
    /** The view manager's tick, the host view's timer update, then the colour-space check. [main] */
    void update() override;
    /** The view timer (null before setUpGUI). */
    platform::RunLoopTimer* getViewTimer() const { return mViewTimer.get(); }
    /** The view timer's callback: nothing for a null view manager; with no view manager alive only the
        line "BAD TIMER AFTER ALL VIEWS CLOSED"; else its update. [main] */
    static void viewTimerFired(void* viewMan);
    /** Live KT_Cocoa_ViewMan objects of the process. [main] */
    static int getLiveCount();

    /** The tick rate in frames per second: the display's rate, else the nominal period's, bounded to
        12..120. [main] */
    virtual int getDisplayRefreshRate();
    /** The rate a display's refresh gives, bounded to 12..120. [any] */
    static int framesPerSecond(const KT_DisplayRefresh& refresh);
    /** Replaces how the display's refresh is found (empty: the host window's screen, else 60 Hz); for tests
        and displays that report nothing. [main] */
    static void setDisplayRefreshSource(std::function<KT_DisplayRefresh()> source);

    // Colour space
    /** Follows the screen of the host view's window: a changed colour space becomes the process's screen
        colour space and, when named, asks for an image reload ("Switching to ColorSpace %s "). Nothing
        without a window or screen. [main] */
    virtual void updateColorSpace();
    const cg::ColorSpace* getColorSpace() const { return mColorSpace; }
    /** The colour-space step for a screen's space (null: none known yet): the switch, the log lines and the
        reload request as updateColorSpace. [main] */
    void applyScreenColorSpace(const cg::ColorSpace* space);

    // Painting
    /** Asks the host view to redraw the GUI rectangle: scaled, grown by one device unit, far edges limited
        to the scaled root, as a top-left region in device units. [main] */
    virtual void invalidateHostRect(const KT_Rect& rect);
    /** The device region invalidateHostRect asks for: the rectangle at the scale, grown by one unit (near
        edges not below 0), far edges not beyond the scaled root's. [any] */
    static KT_Rect hostRegionFor(const KT_Rect& rect, float scale, const KT_Rect& root);
    /** Cuts the rectangle (or, with null, every filled slot of the dirty ring in ring order) around the
        excluded area and asks the host view to redraw the pieces; ring slots of one unit of area or less
        are dropped. Nothing is drawn here. [main] */
    void paint(const KT_Rect* rect) override;
    /** Paints the device region (null: everything) into the window context: clip, the tree unless an
        on-top control covers it, the on-top controls. [main] */
    virtual void paintRegion(const KT_Rect* deviceRegion);
    /** Always true: the host view draws through a layer of its own. */
    virtual bool drawsAsynchronously() const { return true; }
    /** The "Cocoa View Updates" strategy, read from the preference on the first call and every 600th:
        true for "SMOOTH" (the host view collects regions), false for "ECO" and "AUTO"; unknown values
        are logged and change nothing. [main] */
    virtual bool getViewUpdateStrategy();
    /** Forgets the process-wide strategy and its countdown (tests). [main] */
    static void resetViewUpdateStrategy();
    /** Images are drawn directly: the caching mode is 0. [main] */
    virtual int selectImageLayerCaching() { return 0; }
    KT_Context* getContext() override;
    KT_CG_Context* getWindowContext() const { return mContext.get(); }
    /** A new off-screen platform context of the rectangle's whole size (the caller owns it). [main] */
    KT_Context* createContext(const KT_Rect& rect) override;
    void repaint() override;

    // Images
    /** Scans the image folder into the theme's graphics: PNG and SVG files by exact extension, in
        name order; folders give categories, "Animations" and "Stickers" multi-frame groups; second-level
        folders of other sub-products are skipped ("omitting dir %s"). [main] */
    void loadImages(const std::string& folder, int themeIndex) override;
    /** A platform graphic for a PNG file; null when the file name is longer than 63 bytes in Mac OS Roman
        or cannot be written in it. [main] */
    virtual KT_Graphic* createGraphic(const platform::URL& url, int themeIndex);

    // Input and other overrides
    /** Refreshes the preset list once after the focus came, ends an in-place text input, then the base. */
    bool handleMouseDown(vec2& point, int modifiers) override;
    /** Nothing while an in-place text input is active; else the base. [main] */
    void handleMouseMoved(vec2 point) override;
    /** The "Presets" list's current name to the display chain's head (message 64). [main] */
    void handlePresetNameChanged() override;
    /** The base, then the platform cursor follows: null shows the default cursor. [main] */
    KT_Cursor* setCursor(KT_Cursor* cursor) override;
    /** The host view's safe size; false when it has none. [main] */
    bool getSafeSize(vec2& size);
    /** Opens the setup script the skin was read from in the user's text editor (the desktop's opener, else
        $VISUAL or $EDITOR in a terminal); a log line when there is none or nothing can be started. [main] */
    void openTextEditor() override;

    // Native text input and menus (KT_Cocoa_ViewMan_Native.cpp). Without a native-UI port (an off-screen
    // view), or for text with a port that shows only menus, the view manager's own forms serve.
    /** The in-place field over the control: the buffer's text, at most size - 1 bytes of decomposed UTF-8,
        in the control's font size, alignment and colours; input stays blocked until it ends. [main] */
    void startTextInputInplace(KT_ViewControl* control, int size, char* buffer, void* data) override;
    /** The panel over the host view, one line (a field) or several (a text view), with Apply and Cancel;
        the area under it is not redrawn while it is open. [main] */
    void openTextInputPanel(KT_ViewControl* control, int size, char* buffer, void* data, int multiLine) override;
    /** Lays out and shows the panel records (type 0 ends them) after closing any native input. [main] */
    virtual void buildNativePanel(const std::vector<platform::PanelItem>& items);
    /** The native text into the buffer (zeroed first, cut by whole code points), then the input ends as
        taken. [main] */
    virtual void commitNativeTextInput();
    /** Removes the native field or panel and unblocks input. [main] */
    virtual void closeNativeTextInput();
    /** The target hears the end (message 68 with the flag), then the native controls go. [main] */
    void abortTextInput(bool cancelled) override;
    /** Escape: an open in-place field, single-line panel or modal entry ends cancelled. [main] */
    void cancelTextInput(int key, int modifiers) override;
    /** Return: an open in-place field or single-line panel is committed. [main] */
    void commitTextInput(int key, int modifiers) override;
    /** A click in the view takes the key focus from the in-place field: its editing ends, which commits
        it. Nothing without a shown in-place field. [main] */
    void endNativeFieldEditing();
    /** Shows the menu table (the entry of that index under the pointer, else as a context menu) and hands
        the choice to performMenu; an unhandled choice prints "Control doesn't want to handle Menu :-(" on
        standard output. The chosen entry's index, 0 when dismissed. [main] */
    int popUpMenu(int selectedIndex, int n) override;
    /** The native field or text view while one is open (tests and the port). */
    platform::TextField* getNativeTextField() const { return mTextField.get(); }
    platform::TextView* getNativeTextView() const { return mTextView.get(); }
    /** The panel shown; null when none. */
    const platform::PanelLayout* getNativePanel() const { return mPanel.get(); }
    bool isNativeMultiLine() const { return mMultiLine; }

    // Drag and drop
    /** The host view arms a drag of the initiator's items from the point; a new session over its core
        replaces the current one. Null without a host view. [main] */
    KT_DragDrop::Session* beginDragSession(KT_Clipboard::Initiator* initiator, vec2 point) override;
    /** A new session over the host view's core replaces the current one; the drop target is chosen for
        it. [main] */
    KT_DragDrop::Session* beginDropSession(KT_DragDrop::SessionCore* core) override;

    // Host-view notifications
    /** Whether a text entry (in place, a panel, the modal one), a dialog or a question is up: every key is
        the editor's then, and none goes on to the host. [main] */
    bool keepsKeyboard() const;
    void windowDidBecomeKey();
    void windowDidResignKey();
    void mouseDownOutsideView();
    void dropConcluded();
    bool presetsChecked() const { return mPresetsChecked; }

    /** The mouse position in GUI units from the host view's global position. [main] */
    virtual vec2 getMouseLocation();

    // Described dialogs (KT_Cocoa_ViewMan_Dialogs.cpp): drawn over the tree in points at the GUI scale.
    /** The host view as the view dialogs are drawn over; null without one. [main] */
    KT_Dialog::DialogView* getDialogView() override;
    /** The box of the dialog that is up; null when none. */
    const KT_Dialog::DrawnBox* getDialogBox() const;
    /** The dialog's answer, then the view redraws (the box changed or went). [main] */
    bool handleModalKey(int key, int modifiers) override;
    bool handleModalMouseDown(float x, float y) override;
    /** A key-down while a dialog is up, offered to its focused field or text view before the key goes the view
        manager's way; whether the text used it (the view redraws then). [main] */
    bool dialogTextKeyDown(const platform::Event& event);
    /** The wheel while a dialog is up goes to it (its list scrolls), then the view redraws. [main] */
    bool scrollDialog(float x, float y, float delta);

private:
    /** The host view as dialogs see it: its frame and the box shown over it. */
    class DialogSurface : public KT_Dialog::DialogView {
    public:
        explicit DialogSurface(KT_Cocoa_ViewMan& owner)
            : mOwner(owner)
        {
        }
        KT_Rect frame() const override;
        void addDialogBox(KT_Dialog::DrawnBox& box) override;
        void removeDialogBox(KT_Dialog::DrawnBox& box) override;
        KT_Dialog::DrawnBox* shown = nullptr;

    private:
        KT_Cocoa_ViewMan& mOwner;
    };
    /** Draws the box of the dialog that is up over what the port holds, at the GUI scale. [main] */
    void drawDialogOver();
    /** Host view pixels per dialog point: the GUI scale (1 before one is set). */
    float dialogScale() const;
    void redrawDialog();
    void refreshPresetList();
    void cutAndInvalidate(const KT_Rect& rect);
    bool inPlaceTextInputActive() const;
    platform::NativeUIPort* nativePort();
    /** The port when it shows fields and panels. */
    platform::NativeUIPort* nativeTextPort();
    void nativeAction(int tag);
    /** Closes nothing and shows nothing: the panel's controls made and kept, input blocked, the area under
        it excluded from redraws. False without a box or a host view. */
    bool layoutNativePanel(const std::vector<platform::PanelItem>& items);
    void showNativePanel(platform::NativeUIPort& port);

    std::unique_ptr<KT_CG_Context> mContext;
    KT_Brindlesky_CocoaViewAUv2* mHostView = nullptr;
    std::unique_ptr<platform::RunLoopTimer> mViewTimer;
    bool mPresetsChecked = false;
    std::string mDataFolder;
    const cg::ColorSpace* mColorSpace = nullptr;
    std::unique_ptr<platform::TextField> mTextField;
    std::unique_ptr<platform::TextView> mTextView;
    std::unique_ptr<platform::PanelLayout> mPanel;
    bool mMultiLine = false;
    bool mNativeShown = false;
    std::vector<std::unique_ptr<platform::TextEditing>> mRetired;
    std::unique_ptr<DialogSurface> mDialogSurface;
};
