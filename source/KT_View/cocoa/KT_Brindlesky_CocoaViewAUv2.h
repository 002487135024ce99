#pragma once
// The view every plug-in format puts into the host's window. It owns no drawing
// or control logic: it turns the window's events into calls on the view
// manager, collects the regions the view manager wants redrawn and paints them
// through the view manager when the window draws. The Audio Unit path lets it
// build (and own) its view interface and view manager; the other formats hand
// it theirs. Main thread only.

#include "AUCocoaUIView.h"
#include "KT_Rect.h"
#include "KT_Vec.h"
#include "PlatformHostView.h"

#include <cstdint>
#include <memory>

class KT_Cocoa_ViewMan;
class KT_Cursor;
namespace KT_Clipboard {
class Initiator;
}
namespace KT_Cocoa {
class SessionCoreCocoa;
}
namespace KT_DragDrop {
class SessionCore;
}
namespace platform {
class DraggingSession;
class NativeUIPort;
class X11ClipboardBridge;
class X11DragBridge;
class X11DragSource;
}
class KT_View_Interface;
struct KT_DisplayRefresh;
struct OpaqueAudioComponentInstance;
struct AUListenerBase;

class KT_Brindlesky_CocoaViewAUv2 : public platform::HostViewDelegate, public AUCocoaUIView {
public:
    using AudioUnitRef = OpaqueAudioComponentInstance*;
    /** Makes the view interface of an Audio Unit's editor for the view; installed by the Audio Unit
        editor layer (tests install a stand-in). */
    using ViewInterfaceFactory = KT_View_Interface* (*)(KT_Brindlesky_CocoaViewAUv2* view, AudioUnitRef unit);
    static constexpr int kMaxUpdateRects = 32;
    static constexpr int kUpdateOverflow = 33;

    /** initWithFrame: a view of the frame's size outside any window, on the backend (an X11 view falls
        back to an off-screen one, logged, when there is no display). [main] */
    explicit KT_Brindlesky_CocoaViewAUv2(const KT_Rect& frame,
        platform::HostView::Backend backend = platform::HostView::Backend::Offscreen);
    /** dealloc: removes the parameter listener; a view manager or view interface the view is responsible
        for is torn down and deleted. [main] */
    ~KT_Brindlesky_CocoaViewAUv2() override;
    KT_Brindlesky_CocoaViewAUv2(const KT_Brindlesky_CocoaViewAUv2&) = delete;
    KT_Brindlesky_CocoaViewAUv2& operator=(const KT_Brindlesky_CocoaViewAUv2&) = delete;

    static void setViewInterfaceFactory(ViewInterfaceFactory factory);
    static ViewInterfaceFactory getViewInterfaceFactory();

    platform::HostView& platformView() override { return *mView; }
    /** addSubview: as the host does it, embed with the view's own frame. [main] False when it cannot, or when
        embedding throws (logged). */
    bool addToParent(uint64_t parentWindow) override;

    // Set-up and ownership
    /** The Audio Unit set-up: listener, plug-in description, own view interface and view manager, GUI
        set-up and frame, the present preset. [main] */
    void setAU(AudioUnitRef unit);
    AudioUnitRef getAU() const { return mAU; }
    /** A different view manager the view is responsible for is torn down and deleted first. [main] */
    void setViewMan(KT_Cocoa_ViewMan* viewMan, bool responsibleForFree);
    void setViewInterface(KT_View_Interface* viewInterface, bool responsibleForFree);
    KT_Cocoa_ViewMan* getViewMan() const { return mViewMan; }
    KT_View_Interface* getViewInterface() const { return mViewInterface; }
    /** Enters the parent window (an X11 window id; 0: a window of its own) and sizes the view to the
        bounds; a view already in a window moves into the new parent. False when the window cannot be made
        or moved. [main] */
    bool embed(uint64_t parentWindow, const KT_Rect* bounds);
    /** Sizes the view to the rectangle (the view manager must be set). [main] */
    void initFrame(const KT_Rect* rect);
    /** setFrame: the view's new size; the collected regions give way to one region of the whole view. */
    void setFrame(const KT_Rect& frame);
    void setResized(float height) { mWindowHeight = height; }
    /** Leaves the window. [main] */
    void removeFromSuperview() override;
    void setlayerDrawingProperties();

    // Queries
    int getMenuResult();
    void parseMenu(int tag) { mMenuResult = tag; }
    const platform::Event* getCurrentEvent() const { return mCurrentEvent; }
    /** Window point (origin bottom left) to GUI point. [main] */
    vec2 globalToLocal(vec2 windowPoint);
    vec2 localToNSView(vec2 point) const { return { point.x, mWindowHeight - point.y }; }
    /** The largest view size whose window still fits the screen's visible area; (-1, -1) outside a window
        or screen. [main] */
    vec2 viewSafeSize();
    /** After each view-manager tick: the collected regions become drawing. [main] */
    void doTimerBasedUpdate();
    /** Marks a device region (origin top left) for redrawing, collected by the view in SMOOTH mode. */
    void flippedUpdateRegion(const KT_Rect& region);

    // For the view manager
    /** The main display's refresh. [main] */
    KT_DisplayRefresh displayRefresh() const;
    /** The colour space of the window's screen; false outside a window or without a screen. [main] */
    bool screenColorSpace(const cg::ColorSpace*& space) const;
    /** The pointer's position in screen points, origin bottom left. [main] */
    vec2 globalMouseLocation() const;
    /** Makes the cursor the current one (system cursors by their theme name, custom cursors from their
        graphic's pixels). [main] */
    void showCursor(const KT_Cursor& cursor);

    // Native controls
    /** The port menus, the in-place field and the text panel show through: the one set, else, over an X11
        window, one of the view's display made at first use; null when there is none. [main] */
    platform::NativeUIPort* nativeUI();
    void setNativeUI(std::shared_ptr<platform::NativeUIPort> port) { mNativeUI = std::move(port); }
    /** The modifier keys held now (platform flags). [main] */
    uint32_t currentModifierFlags() const;

    // Drag and drop
    /** Arms a drag of the initiator's items from the GUI point (setInitiator:point:); the session core. */
    KT_DragDrop::SessionCore* setInitiator(KT_Clipboard::Initiator* initiator, vec2 point);
    /** The view's drag source and drop target. */
    KT_Cocoa::SessionCoreCocoa& sessionCore() { return *mSessionCore; }
    /** The platform drag this view started and that has not ended; null when none. The pointer's moves and
        the drop drive it (tests, or the desktop's drag protocol). */
    platform::DraggingSession* draggingSession();

    // State, for tests and the drag code
    int getNumUpdateRects() const { return mNumUpdateRects; }
    const KT_Rect& getUpdateRect(int i) const { return mUpdateRects[i]; }
    int getCurrentMouseButton() const { return mCurrentMouseButton; }
    uint32_t getMouseDragType() const { return mMouseDragType; }
    float getWindowHeight() const { return mWindowHeight; }
    bool usesLayeredRendering() const { return mUseLayeredRendering; }
    int getRedrawDebugCounter() const { return mRedrawDebugCounter; }

    // The window's events
    void drawRect(platform::HostView& view, const cg::Rect& dirty, const std::vector<cg::Rect>& rects,
        cg::Port& port) override;
    void mouseDown(platform::HostView& view, const platform::Event& event) override;
    void mouseDragged(platform::HostView& view, const platform::Event& event) override;
    void mouseUp(platform::HostView& view, const platform::Event& event) override;
    void rightMouseDown(platform::HostView& view, const platform::Event& event) override;
    void rightMouseDragged(platform::HostView& view, const platform::Event& event) override;
    void rightMouseUp(platform::HostView& view, const platform::Event& event) override;
    void mouseMoved(platform::HostView& view, const platform::Event& event) override;
    void mouseEntered(platform::HostView& view, const platform::Event& event) override;
    void mouseExited(platform::HostView& view, const platform::Event& event) override;
    void scrollWheel(platform::HostView& view, const platform::Event& event) override;
    bool keyDown(platform::HostView& view, const platform::Event& event) override;
    /** While the view manager shows a text entry, a panel or a dialog. */
    bool keepsKeyboard(platform::HostView& view) override;
    void windowDidBecomeKey(platform::HostView& view) override;
    void windowDidResignKey(platform::HostView& view) override;
    void mouseDownInWindowOutsideView(platform::HostView& view, const platform::Event& event) override;
    /** The press's release will not come: the press is forgotten here and ends at the view manager (a drag
        on the desktop ends by its own session). */
    void pressLost(platform::HostView& view) override;
    void viewWillMoveToWindow(platform::HostView& view, bool inWindow) override;

    /** The view manager's modifier bits of platform flags: Shift 1, Control 2, Option 4, Command 8. */
    static int modifierBits(uint32_t flags) { return static_cast<int>((flags >> 17) & 0xF); }
    /** The key the view manager hears for a key event: the first Mac OS Roman byte of its text (signed),
        else by key code (arrows 28 to 31); Delete (127) becomes 8. */
    static int keyFor(const platform::Event& event);
    /** A wheel movement's step: at least one step for any movement between -1 and 1. */
    static float rasterStep(float delta);

private:
    /** Runs one of the window's events; what it throws is logged and stops there. [main] */
    template <class Work>
    void guarded(const char* where, Work&& work);
    /** The key event for the view: a desktop drag, a shown field, a dialog, then the view manager. */
    bool takesKey(const platform::Event& event);
    vec2 flipped(const cg::Point& viewPoint) const;
    void paintOne(cg::Port& port, cg::Rect rect, bool flip, bool singleForm);
    /** Whether the platform's damage rectangles are painted one by one rather than as their bounds: two or more,
        apart from each other, together under half of the bounds. */
    static bool paintsDamageOnItsOwn(const cg::Rect& dirty, const std::vector<cg::Rect>& rects);
    void addListeners();
    void removeListeners();
    void releaseViewMan();
    bool edgesCoincide(const KT_Rect& d) const;

    std::unique_ptr<platform::HostView> mView;
    AudioUnitRef mAU = nullptr;
    AUListenerBase* mParameterListener = nullptr;
    bool mResponsibleForViewMan = false;
    bool mResponsibleForViewInterface = false;
    KT_Cocoa_ViewMan* mViewMan = nullptr;
    KT_View_Interface* mViewInterface = nullptr;
    uint32_t mMouseDragType = 0;
    float mWindowHeight = 0;
    const platform::Event* mCurrentEvent = nullptr;
    int32_t mMenuResult = 0;
    int32_t mCurrentMouseButton = 0;
    cg::Point mMouseLocDifference;
    cg::Point mMouseDownLocation;
    double mMouseDownTime = 0;
    bool mWasAcceptingMouseEvents = false;
    KT_Rect mUpdateRects[kMaxUpdateRects];
    int32_t mNumUpdateRects = 0;
    int32_t mRedrawDebugCounter = 0;
    bool mUseLayeredRendering = false;
    std::shared_ptr<const platform::Cursor> mCursor;
    std::shared_ptr<platform::NativeUIPort> mNativeUI;
    bool mNativeUITried = false;
    class DragHostImpl;
    std::unique_ptr<DragHostImpl> mDragHost;
    std::unique_ptr<KT_Cocoa::SessionCoreCocoa> mSessionCore;
    std::unique_ptr<platform::DraggingSession> mDraggingSession;
    // Drives the running drag on the desktop (X11); goes before the session it points at.
    std::unique_ptr<platform::X11DragSource> mDragSource;
    std::unique_ptr<platform::X11DragBridge> mDropBridge;
    std::shared_ptr<platform::X11ClipboardBridge> mClipboardBridge;
};
