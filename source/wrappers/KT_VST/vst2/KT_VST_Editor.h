#pragma once
// The VST 2 editor: the host's editor opcodes (rectangle, open into the host's
// parent X11 window, close, idle, keys) and, while open, the editor window
// over a KT_VST_View_Interface, the bridge that turns edits into engine values
// and host automation. The host's idle calls drive the editor and the
// instance's timer work while it is open; when they stop for a second the
// module's private thread takes the work back until they come again.

#include "AEffEditor.h"
#include "KT_Base_View_Interface.h"

#include <memory>

class KT_CocoaEditorWindow;
namespace platform {
class RunLoop;
}
class KT_VST_Editor;
class KT_VST_base;

/** The editor's bridge to the effect's engine and the host. Main thread. */
class KT_VST_View_Interface : public KT_Base_View_Interface {
public:
    explicit KT_VST_View_Interface(KT_VST_Editor* editor);
    ~KT_VST_View_Interface() override;

    KT_AudioMan* getAudioMan() override;
    /** The editor's size changes: the host's window follows. [main] */
    void resizeHostView(float width, float height) override;
    /** The engine takes the value; an automatable parameter reaches the host as audioMasterAutomate with
        its normalised value, where the host takes the editor's edits (KT_VST_base::editorBeginEdit). [the
        editor's thread] */
    void view_setParameter(int id, const void* value) override;
    /** A gesture's begin or end of an automatable parameter, where the host takes the editor's edits. [the
        editor's thread] */
    void setParameterGesture(int id, bool begin) override;
    void* getNativeView() override { return nullptr; }
    /** The host takes NKS preset files. [main] */
    bool canSaveNKS() const override { return true; }
    /** The engine loads the state chosen in a preset list (the module selected for it), then the host
        refreshes. [main] */
    bool setStateInfo(const void* data, int size, const char* moduleName) override;
    /** The view reconnects and shows the name; the effect keeps it as its program name. [main] */
    void nativePresetChanged(int preset) override;
    /** The "PFile" text's name and extension (split at its last dot) to the "Presets" list. [main] */
    void presentPresetChanged() override;
    /** The host named the program: a different name reaches the "Presets" list. [main] */
    void externSetPresetName(const char* name) override;

protected:
    /** The effect's program name; "" for "...". */
    std::string hostProgramName() override;
    /** Owes the host audioMasterUpdateDisplay (it reads the instance anew and takes its project as changed),
        sent inside its next call off its processing thread. [any] */
    void markHostStateDirty() override;

private:
    KT_VST_Editor* mEditor;
};

class KT_VST_Editor : public AEffEditor {
public:
    /** The editor of the effect; registers itself with it (the effect owns it). [main] */
    explicit KT_VST_Editor(KT_VST_base* effect);
    /** Closes an open editor. [main] */
    ~KT_VST_Editor() override;

    /** Hands out the editor's own rectangle: zero before the first open, the GUI's size after. [main] */
    bool getRect(ERect** rect) override;
    /** Builds the editor in the parent X11 window (the id as the pointer) and asks the host for its size.
        False, nothing left behind, when the window cannot be made (no display, not a window). [main] */
    bool open(void* parentWindow) override;
    /** Tears the editor down; the timer work goes back to the private thread. Nothing when closed. [main] */
    void close() override;
    bool isOpen() override { return mOpen; }
    /** One pass of the editor's and the instance's run-loop work; the editor's window and view timer run
        only from the thread that opened it. [the opening thread] */
    void idle() override;
    /** A key the host offers: the record's virtual key or, without one, its character, with its modifiers,
        as a key event of the editor's view (KT_VSTKeys), which answers as for the window's own key events:
        while an entry, a dialog or a question is open every key is used there; otherwise false when the
        editor does not use it, so the host handles it (its shortcuts among them). False while closed. [main] */
    bool onKeyDown(VstKeyCode& key) override;
    /** The key's release, answered used while an entry or dialog keeps the keyboard or when its press was. */
    bool onKeyUp(VstKeyCode& key) override;
    bool setKnobMode(VstInt32) override { return false; }

    KT_VST_base* getVstEffect() const { return mEffect; }
    /** The editor rectangle follows; the host's answer to sizeWindow. [main] */
    bool setViewSize(int width, int height);
    /** A size the host was told while it may not have taken it yet (at open, after an editor-started
        resize): the host is asked again for the editor rectangle, then the editor ticks. Run by the next
        idle call. [main] */
    void applyPendingResize();
    /** The whole editor rectangle is drawn again at the next tick; nothing while closed. [main] */
    void repaintEditor();
    /** The editor changed its own size: the rectangle follows, the host is asked at once and again at the
        next idle call, and the editor is drawn anew; the same size again only repaints. [main] */
    void editorResized(int width, int height);
    bool isResizePending() const { return mResizePending; }
    /** Null while closed. */
    KT_VST_View_Interface* getViewInterface() const { return mViewInterface.get(); }
    KT_CocoaEditorWindow* getEditorWindow() const { return mWindow.get(); }

private:
    bool offerKey(bool down, const VstKeyCode& key);

    KT_VST_base* mEffect;
    ERect mRect {};
    bool mOpen = false;
    bool mResizePending = false;
    /** The loop of the thread that opened the editor: its window and view timer live there. */
    platform::RunLoop* mOpenLoop = nullptr;
    std::unique_ptr<KT_VST_View_Interface> mViewInterface;
    std::unique_ptr<KT_CocoaEditorWindow> mWindow;
};
