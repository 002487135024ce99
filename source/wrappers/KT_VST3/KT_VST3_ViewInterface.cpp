/*
 * Embeds the editor window in a host's X11 window and carries sizes, keys, parameter edits and
 * preset names between host, editor and engine. attached checks its preconditions, moves the timer
 * work onto the host's run loop and only then builds the window; removed undoes this in reverse
 * and also serves as the cleanup for failed openings and for destruction. Edits in the editor go
 * to the engine first and then to the host's component handler under the parameter's published
 * index. The component, the frame and the window can each be absent, so methods test them before
 * use.
 */
#include "KT_VST3_ViewInterface.h"

#include "KT_AudioMan.h"
#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_Log.h"
#include "KT_ModuleLock.h"
#include "KT_PresetListBase.h"
#include "KT_ProcessDescription.h"
#include "KT_ScopeExit.h"
#include "KT_FxpProgram.h"
#include "KT_TimerWork.h"
#include "KT_VST3_HostRunLoop.h"
#include "KT_VST3_Processor.h"
#include "KT_ViewMan.h"
#include "KT_VSTKeys.h"
#include "PlatformRunLoop.h"
#include "YzoParameter.h"

#include <cmath>
#include <cstring>

using namespace Steinberg;

// The component is held as a plain pointer without a reference of its own; forgetComponent clears
// it, which is why later uses test it for null.
KT_VST3_ViewInterface::KT_VST3_ViewInterface(KT_VST3_Processor* component)
    : mComponent(component)
{
}

KT_VST3_ViewInterface::~KT_VST3_ViewInterface()
{
    debugPrint("KT_VST3_ViewInterface::~KT_VST3_ViewInterface()");
    debugPrint("KT_VST3_ViewInterface::setFrame. frame == nullptr %d", 1);
    // Covers a last release that comes without a prior removed. It has to run here, while the
    // window and loop members still exist.
    if (mAttached || mWindow)
        removed();
    mPlugFrame = nullptr;
}

// Each successful answer adds a reference that the caller must release. FUnknown is reachable
// through two bases, so a request for it is answered with the IPlugView pointer, giving one
// identity for the object.
tresult KT_VST3_ViewInterface::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPlugView::iid)) {
        addRef();
        *obj = static_cast<IPlugView*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, IPlugViewContentScaleSupport::iid)) {
        addRef();
        *obj = static_cast<IPlugViewContentScaleSupport*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 KT_VST3_ViewInterface::addRef()
{
    return uint32(mRefCount.fetch_add(1) + 1);
}

// The count starts at 1 for the creator. The lock is held around the delete because the destructor
// may tear down a whole editor; the result comes from the local copy, as the members are gone by
// then.
uint32 KT_VST3_ViewInterface::release()
{
    const int32_t left = mRefCount.fetch_sub(1) - 1;
    if (left == 0) {
        const KT_ModuleLock lock;
        delete this;
    }
    return uint32(left);
}

tresult KT_VST3_ViewInterface::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultOk : kResultFalse;
}

// The first candidate that answers for IRunLoop wins. The caller gets a borrowed pointer:
// FUnknownPtr gives up its own reference when the loop body ends.
Linux::IRunLoop* KT_VST3_ViewInterface::findHostRunLoop()
{
    FUnknown* candidates[] = { mPlugFrame.get(), mComponent ? mComponent->getComponentHandler() : nullptr,
        mComponent ? mComponent->getHostContext() : nullptr };
    for (FUnknown* candidate : candidates) {
        if (!candidate)
            continue;
        FUnknownPtr<Linux::IRunLoop> loop(candidate);
        if (loop)
            return loop.get();
    }
    return nullptr;
}

tresult KT_VST3_ViewInterface::attached(void* parent, FIDString type)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_ViewInterface::attached", kResultFalse, [&] {
        // An editor that fails while it is built is taken down again: the timer work goes back where it ran.
        bool done = false;
        // Acts only when attach throws, since a normal return sets done, even with kResultFalse.
        // mEditorLoop tells whether the timer work had already moved; before that there is nothing
        // to take down.
        const KT_STD::ScopeExit undo([this, &done] {
            if (!done && mEditorLoop)
                removed();
        });
        const tresult result = attach(parent, type);
        done = true;
        return result;
    });
}

// The checks up to the thread test come before any timer work moves or a window is made, so a
// refusal there needs no cleanup. Later failures go through removed.
tresult KT_VST3_ViewInterface::attach(void* parent, FIDString type)
{
    const KT_ModuleLock lock;
    debugPrint("KT_VST3_ViewInterface::attached");
    if (isPlatformTypeSupported(type) != kResultOk) {
        debugPrint("KT_VST3_ViewInterface::attached: unsupported parent type %s", type ? type : "(null)");
        return kResultFalse;
    }
    if (!mComponent || !mComponent->getAudioMan()) {
        debugPrint("KT_VST3_ViewInterface::attached: the component has no engine");
        return kResultFalse;
    }
    if (mWindow)
        removed();
    Linux::IRunLoop* hostLoop = findHostRunLoop();
    if (!hostLoop) {
        debugPrint("KT_VST3_ViewInterface::attached: the host lends no Linux run loop; no editor");
        return kResultFalse;
    }
    // Compares the loops by address: the calling thread's loop has to be the very one that the
    // timer work uses.
    if (&platform::RunLoop::current() != &KT_TimerWork::loop()) {
        debugPrint("KT_VST3_ViewInterface::attached: called off the main thread; no editor");
        return kResultFalse;
    }

    KT_ProcessDescription description {};
    getProcessDescription(description);
    KT_CocoaEditorWindow::Options options;
    options.backend = platform::HostView::Backend::X11;
    options.parentWindow = uint64_t(reinterpret_cast<uintptr_t>(parent));
    // The host's loop takes the work first: the view timer and the X connection go onto the loop it drives.
    auto editorLoop = owned(new KT_VST3_HostRunLoop(hostLoop));
    // On refusal mEditorLoop is still null, so a later removed does not try to give back work that
    // was never taken.
    if (!mComponent->editorTakesTimerWork(editorLoop.get(), 1.0 / 60.0)) {
        debugPrint(KT_LogLevel::error, "KT_VST3_ViewInterface::attached: the host's run loop refused the editor's handlers");
        return kResultFalse;
    }
    // Set before the window is built, because the cleanup in attached looks at mEditorLoop if the
    // constructor throws. With mAttached already true, extern_setParameter also passes values on
    // during construction.
    mEditorLoop = editorLoop;
    mAttached = true;
    mWindow = std::make_unique<KT_CocoaEditorWindow>(static_cast<KT_View_Interface*>(this), this, description,
        options);
    // The window object can exist without having entered the parent, so this is tested after
    // construction and everything is taken down again.
    if (!mWindow->isEmbedded() || mWindow->view().platformView().backend() != platform::HostView::Backend::X11) {
        debugPrint(KT_LogLevel::error, "KT_VST3_ViewInterface::attached: the editor could not enter the host's window");
        removed();
        return kResultFalse;
    }
    mViewRect = mWindow->guiBounds();
    resizeHostView(mViewRect.w, mViewRect.h);
    // Opened only once the window stands; removed closes it before the window goes.
    mComponent->editorNotices().open(true);

    const std::string name = currentPresetName();
    debugPrint("presentPresetChanged(); from attach Editor %s", name.c_str());
    presentPresetChanged();
    debugPrint("/ presentPresetChanged(); from attach Editor %s", name.c_str());
    mWindow->viewMan().handlePresetNameChanged();
    debugPrint("/ handlePresetNameChanged(); from attach Editor %s", name.c_str());
    return kResultOk;
}

// Called by the host, by attach, by the cleanup in attached and by the destructor. Each step tests
// its own member, so a repeated call finds nothing left to tear down.
tresult KT_VST3_ViewInterface::removed()
{
    return KT_STD::answerCatchingExceptions("KT_VST3_ViewInterface::removed", kResultFalse, [&] {
        const KT_ModuleLock lock;
        debugPrint("KT_VST3_ViewInterface::removed ()");
        mAttached = false;
        if (mComponent)
            mComponent->editorNotices().open(false);
        if (mWindow) {
            // The window goes first, while the host's loop still serves it; only afterwards is the
            // timer work handed back and the loop detached.
            mWindow.reset();
            debugPrint("KT_VST3_ViewInterface::removed: delete cocoaView");
        } else {
            debugPrint("but there is no cocoaview");
        }
        // Unregistered through the kept reference: the host may have taken its frame away first.
        if (mEditorLoop) {
            if (mComponent)
                mComponent->editorGivesTimerWorkBack();
            // Also done when the component has been forgotten, so the host's loop does not keep
            // handlers of a closed editor.
            mEditorLoop->detach();
            mEditorLoop = nullptr;
        }
        setFrame(nullptr);
        return kResultOk;
    });
}

// A character given by the host wins over the key code. Without one, codes from VKEY_FIRST_ASCII
// count up from '0': first + 2 gives '2', and first + 17 gives 'A', which becomes 'a' unless Shift
// is held. Lower codes pass through as virtual keys.
platform::Event KT_VST3_ViewInterface::keyEvent(bool down, char16 key, int16 keyCode, int16 modifiers)
{
    int virtualKey = keyCode;
    char32_t character = key;
    if (keyCode >= VKEY_FIRST_ASCII) {
        virtualKey = 0;
        if (character == 0) {
            character = char32_t(keyCode - VKEY_FIRST_ASCII + '0');
            if (character >= 'A' && character <= 'Z' && !(modifiers & kShiftKey))
                character += 'a' - 'A';
        }
    }
    return KT_VSTKeys::keyEvent(down, virtualKey, character, modifiers);
}

tresult KT_VST3_ViewInterface::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_ViewInterface::onKeyDown", kResultFalse, [&] {
        const KT_ModuleLock lock;
        debugPrint(
            "Steinberg::tresult PLUGIN_API KT_VST3_ViewInterface::onKeyDown modifier %d", int(modifiers));
        if (!mWindow)
            return kResultFalse;
        const bool used = mWindow->view().platformView().hostKey(keyEvent(true, key, keyCode, modifiers));
        return used ? kResultOk : kResultFalse;
    });
}

tresult KT_VST3_ViewInterface::onKeyUp(char16 key, int16 keyCode, int16 modifiers)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_ViewInterface::onKeyUp", kResultFalse, [&] {
        const KT_ModuleLock lock;
        if (!mWindow)
            return kResultFalse;
        const bool used = mWindow->view().platformView().hostKey(keyEvent(false, key, keyCode, modifiers));
        return used ? kResultOk : kResultFalse;
    });
}

// Also answers before an editor exists, with the initial rectangle of the member. Origin and size
// are turned into edges, cut to whole numbers.
tresult KT_VST3_ViewInterface::getSize(ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    size->left = int32(mViewRect.x);
    size->top = int32(mViewRect.y);
    size->right = int32(mViewRect.x + mViewRect.w);
    size->bottom = int32(mViewRect.y + mViewRect.h);
    return kResultOk;
}

tresult KT_VST3_ViewInterface::onSize(ViewRect* r)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_ViewInterface::onSize", kResultFalse, [&] {
        if (!r)
            return kInvalidArgument;
        const KT_ModuleLock lock;
        debugPrint("onSize. %d %d %d %d", r->left, r->right, r->top, r->bottom);
        // Edges become origin and size: left 10 and right 810 give x 10 and width 800. Stored even
        // without a window, so getSize reports it.
        mViewRect = { float(r->left), float(r->top), float(r->right - r->left), float(r->bottom - r->top) };
        if (mWindow)
            mWindow->view().setFrame(mViewRect);
        return kResultOk;
    });
}

// The smart pointer holds a reference on the frame until another frame or null replaces it;
// removed passes null to let it go.
tresult KT_VST3_ViewInterface::setFrame(IPlugFrame* frame)
{
    debugPrint("KT_VST3_ViewInterface::setFrame. frame == nullptr %d", frame ? 0 : 1);
    if (frame != mPlugFrame.get())
        mPlugFrame = frame;
    return kResultOk;
}

KT_AudioMan* KT_VST3_ViewInterface::getAudioMan()
{
    return mComponent ? mComponent->getAudioMan() : nullptr;
}

void KT_VST3_ViewInterface::setNativeViewSize(float width, float height)
{
    if (mWindow)
        mWindow->view().setFrame({ 0, 0, width, height });
}

// Without a frame nothing is resized, not even the editor's view. The rectangle is read again
// after the call, so a size the host wrote into it is the one the view takes.
void KT_VST3_ViewInterface::resizeHostView(float width, float height)
{
    if (!mPlugFrame)
        return;
    ViewRect rect(0, 0, int32(width), int32(height));
    mPlugFrame->resizeView(this, &rect);
    setNativeViewSize(float(rect.right), float(rect.bottom));
}

// applyToEngine fills v with the value for the host and returns null when there is no parameter to
// report. The host needs it normalized: 2.5 in a range of 0 to 10 is sent as 0.25. The last two
// calls run in either case.
void KT_VST3_ViewInterface::view_setParameter(int id, const void* value)
{
    float v = 0;
    if (const KT_parameter* p = applyToEngine(id, value, v)) {
        Vst::IComponentHandler* handler = mComponent ? mComponent->getComponentHandler() : nullptr;
        if ((p->flags & KT_parameter::kAutomatable) && handler)
            handler->performEdit(Vst::ParamID(p->publishedIndex), YzoParameter::normalize(*p, v));
        touchSelectPage(id, &v);
    }
    editorEdited(id);
    KT_View_Interface::view_setParameter(id, value);
}

void KT_VST3_ViewInterface::markHostStateDirty()
{
    if (Vst::IComponentHandler* handler = mComponent ? mComponent->getComponentHandler() : nullptr)
        KT_VST3_Processor::markDirty(handler);
}

void KT_VST3_ViewInterface::extern_setParameter(int id, const void* value, bool isAutomationIndex)
{
    if (mAttached)
        KT_View_Interface::extern_setParameter(id, value, isAutomationIndex);
}

const void* KT_VST3_ViewInterface::getParameterValue(int id)
{
    const void* value = KT_Base_View_Interface::getParameterValue(id);
    const KT_parameter* p = getParamInfo(id, false);
    if (p && p->kind() == KT_parameter::kKindInteger && value == &mValueScratch)
        mValueScratch = std::floor(mValueScratch + 0.5f);
    return value;
}

// Uses the same id as performEdit in view_setParameter, so the host can tie the begin, the edits
// and the end together.
void KT_VST3_ViewInterface::setParameterGesture(int id, bool begin)
{
    const KT_parameter* p = getParamInfo(id, false);
    Vst::IComponentHandler* handler = mComponent ? mComponent->getComponentHandler() : nullptr;
    if (!p || !(p->flags & KT_parameter::kAutomatable) || !handler)
        return;
    if (begin)
        handler->beginEdit(Vst::ParamID(p->publishedIndex));
    else
        handler->endEdit(Vst::ParamID(p->publishedIndex));
}

void* KT_VST3_ViewInterface::getNativeView()
{
    return mWindow ? &mWindow->view() : nullptr;
}

// The controls are refreshed only after a successful load; on failure they keep what they show.
bool KT_VST3_ViewInterface::setStateInfo(const void* data, int size, const char* moduleName)
{
    debugPrint("KT_VST3_ViewInterface::setStateInfo called! inModuleName %s", moduleName ? moduleName : "");
    if (!loadStateForModule(data, size, moduleName))
        return false;
    refreshAllControls();
    return true;
}

void KT_VST3_ViewInterface::nativePresetChanged(int)
{
    debugPrint("KT_VST3_ViewInterface::nativePresetChanged");
    presentPresetChanged();
}

void KT_VST3_ViewInterface::presentPresetChanged()
{
    presentPresetFileWithDot();
}

// A null name or a missing list skips only the list; the view manager, if there is one, is told
// either way.
void KT_VST3_ViewInterface::externSetPresetName(const char* name)
{
    if (KT_PresetListBase* list = getModulePresetList("Presets"); list && name)
        list->presentPresetChanged(name, ".fxp");
    if (mViewMan)
        mViewMan->handlePresetNameChanged();
    debugPrint("externSetPresetName");
}
