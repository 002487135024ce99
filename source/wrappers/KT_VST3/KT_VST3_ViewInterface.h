#pragma once
// The editor a VST 3 host receives from createView: the host-facing plug-in
// view (X11 embedding, size protocol with the host's frame, keys) and, through
// its third base, the editor's bridge to the component's engine and the host's
// automation. One object per component serves every opening of the editor.
//
// While attached, the view's X connection and timer live on the run loop of
// the thread that attached it, and the host's Linux run loop (asked on the
// frame, else the component handler, else the host context) drives that loop
// together with the instance's timer work; after removed the work goes back
// where it ran before.

#include "IPlugView.h"
#include "KT_Base_View_Interface.h"
#include "KT_Rect.h"
#include "PlatformHostView.h"

#include <atomic>
#include <memory>

class KT_CocoaEditorWindow;
class KT_VST3_Processor;
class KT_VST3_HostRunLoop;

class KT_VST3_ViewInterface : public Steinberg::IPlugView,
                              public Steinberg::IPlugViewContentScaleSupport,
                              public KT_Base_View_Interface {
public:
    using tresult = Steinberg::tresult;

    /** The component's view, with the component's reference (count 1). [main] */
    explicit KT_VST3_ViewInterface(KT_VST3_Processor* component);

    // FUnknown
    tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;

    // IPlugView
    /** kResultOk only for "X11EmbedWindowID". */
    tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
    /** Builds the editor inside the parent X11 window (the id as the pointer) and hands the host's loop the
        editor's and the instance's timer work. kResultFalse, nothing built, for another type, without a
        host run loop, when the window cannot be made (no display) or when building it throws (logged). [main] */
    tresult attached(void* parent, Steinberg::FIDString type) override;
    /** Tears the editor down, unregisters from the host's loop and gives the timer work back. [main] */
    tresult removed() override;
    tresult onWheel(float) override { return Steinberg::kResultOk; }
    /** A key the host offers, as a key event of the editor's view, which answers as for the window's own key
        events: while an entry, a dialog or a question is open every key is used there (kResultOk); otherwise
        kResultFalse when the editor does not use it, so the host runs its shortcut. A key-up is used while
        the keyboard is kept or when its press was. kResultFalse while no editor is attached. [main] */
    tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    tresult getSize(Steinberg::ViewRect* size) override;
    tresult onSize(Steinberg::ViewRect* newSize) override;
    tresult onFocus(Steinberg::TBool) override { return Steinberg::kResultOk; }
    tresult setFrame(Steinberg::IPlugFrame* frame) override;
    tresult canResize() override { return Steinberg::kResultFalse; }
    tresult checkSizeConstraint(Steinberg::ViewRect*) override { return Steinberg::kResultOk; }
    // IPlugViewContentScaleSupport: the editor scales by its own GUI-scale preference.
    tresult setContentScaleFactor(float) override { return Steinberg::kResultFalse; }

    // The editor's side
    KT_AudioMan* getAudioMan() override;
    /** The editor's own size changed: the host's frame is asked to resize, then the view follows. [main] */
    void resizeHostView(float width, float height) override;
    /** The engine takes the value; an automatable parameter reaches the host as performEdit. [main] */
    void view_setParameter(int id, const void* value) override;
    /** Only while attached. [main] */
    void extern_setParameter(int id, const void* value, bool isAutomationIndex) override;
    /** Integer parameters rounded to whole numbers. [main] */
    const void* getParameterValue(int id) override;
    using KT_View_Interface::getParameterValue;
    /** beginEdit / endEdit of automatable parameters. [main] */
    void setParameterGesture(int id, bool begin) override;
    void* getNativeView() override;
    /** The host takes NKS preset files. [main] */
    bool canSaveNKS() const override { return true; }
    /** The state chosen in a preset list, with the module selected for it; then the controls follow. [main] */
    bool setStateInfo(const void* data, int size, const char* moduleName) override;
    void nativePresetChanged(int preset) override;
    /** The "PFile" text's name and extension to the "Presets" list. [main] */
    void presentPresetChanged() override;
    /** The host named the program: the "Presets" list shows it. [main] */
    void externSetPresetName(const char* name) override;

    /** The component is going: nothing reaches it any more. [main] */
    void forgetComponent() { mComponent = nullptr; }
    /** The editor window while attached, else null (tests). */
    KT_CocoaEditorWindow* getEditorWindow() const { return mWindow.get(); }
    bool isAttached() const { return mAttached; }
    const KT_Rect& getViewRect() const { return mViewRect; }
    /** The key event of what onKeyDown or onKeyUp is given: the virtual key code (from 128 on, the ASCII
        digits and capitals, a capital typed as its small letter without Shift), else the character. [any] */
    static platform::Event keyEvent(bool down, Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers);

protected:
    /** The component handler's setDirty(true), where the handler is a second-version one. [main] */
    void markHostStateDirty() override;

private:
    ~KT_VST3_ViewInterface() override;
    /** The work of attached, which catches what it throws. */
    tresult attach(void* parent, Steinberg::FIDString type);
    void setNativeViewSize(float width, float height);
    Steinberg::Linux::IRunLoop* findHostRunLoop();

    std::atomic<int32_t> mRefCount { 1 };
    KT_VST3_Processor* mComponent;
    Steinberg::IPtr<Steinberg::IPlugFrame> mPlugFrame;
    KT_Rect mViewRect { 0, 0, 1040, 410 };
    bool mAttached = false;
    std::unique_ptr<KT_CocoaEditorWindow> mWindow;
    Steinberg::IPtr<KT_VST3_HostRunLoop> mEditorLoop;
};
