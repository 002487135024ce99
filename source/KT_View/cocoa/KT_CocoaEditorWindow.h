#pragma once
// How the AAX, CLAP, VST 2 and VST 3 editors open and close the editor window:
// the host view, a view manager over the editor's view interface handed to the
// view without ownership, the plug-in description, the GUI set-up and the
// embedding into the host's parent window; closing takes both objects back and
// tears them down. (The Audio Unit path lets the view build its own: setAU.)

#include "KT_Rect.h"
#include "PlatformHostView.h"

#include <cstdint>
#include <memory>
#include <string>

class KT_Brindlesky_CocoaViewAUv2;
class KT_Cocoa_ViewMan;
class KT_View_Interface;
struct KT_ProcessDescription;

class KT_CocoaEditorWindow {
public:
    struct Options {
        /** The view's frame before the GUI is sized (the CLAP editor gives the definition's size). */
        KT_Rect frame { 0, 0, 480, 480 };
        platform::HostView::Backend backend = platform::HostView::Backend::Offscreen;
        /** The host's parent window (X11 window id; 0: a window of the editor's own). */
        uint64_t parentWindow = 0;
        /** False: the view stays outside any window until the host names the parent (the CLAP editor). */
        bool embedNow = true;
        /** A skin folder to read instead of the product's data folder (tools). */
        std::string dataFolder;
    };

    /** Opens the editor over the view interface (not owned) for the host editor object. [main] */
    KT_CocoaEditorWindow(KT_View_Interface* viewInterface, void* hostEditor, const KT_ProcessDescription& info,
        const Options& options);
    /** Closes it: the view leaves its window, gives both objects back and goes; the preset lists are
        released and the view manager torn down and deleted. [main] */
    ~KT_CocoaEditorWindow();
    KT_CocoaEditorWindow(const KT_CocoaEditorWindow&) = delete;
    KT_CocoaEditorWindow& operator=(const KT_CocoaEditorWindow&) = delete;

    KT_Brindlesky_CocoaViewAUv2& view() { return *mView; }
    KT_Cocoa_ViewMan& viewMan() { return *mViewMan; }
    /** The GUI bounds setUpGUI gave. */
    const KT_Rect& guiBounds() const { return mGuiBounds; }
    /** Whether the view entered the host's window. */
    bool isEmbedded() const { return mEmbedded; }
    /** Runs the view timer's tick n times and draws what became dirty. [main] */
    void tick(int n);

private:
    KT_View_Interface* mViewInterface;
    std::unique_ptr<KT_Brindlesky_CocoaViewAUv2> mView;
    KT_Cocoa_ViewMan* mViewMan = nullptr;
    KT_Rect mGuiBounds;
    bool mEmbedded = false;
};
