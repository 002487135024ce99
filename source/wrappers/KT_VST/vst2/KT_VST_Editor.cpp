/*
 * Runs the editor inside a VST 2 host's window and carries edits between its controls, the engine
 * and the host. Opening builds the view interface and then the window on top of it; closing takes
 * them down in reverse. An edit goes to the engine first and then, for an automatable parameter,
 * to the host as a value from 0 to 1. The host's idle calls drive the timer work, the opening
 * thread's event loop and any pending resize. The open flag guards idling and closing, so it has
 * to change together with the window and the timer takeover.
 */
#include "KT_VST_Editor.h"
#include "KT_Console.h"

#include "KT_AudioMan.h"
#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_FxpProgram.h"
#include "KT_Log.h"
#include "KT_ModuleLock.h"
#include "KT_PresetListBase.h"
#include "KT_ProcessDescription.h"
#include "KT_TimerWork.h"
#include "KT_VSTKeys.h"
#include "KT_VST_base.h"
#include "KT_ViewControl.h"
#include "KT_parameter.h"
#include "PlatformRunLoop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- view interface ----

KT_VST_View_Interface::KT_VST_View_Interface(KT_VST_Editor* editor)
    : mEditor(editor)
{
}

KT_VST_View_Interface::~KT_VST_View_Interface()
{
    debugPrint("KT_VST_View_Interface::~KT_VST_View_Interface()");
    debugPrint("Complete: KT_VST_View_Interface::~KT_VST_View_Interface");
}

// Null when any link of the chain is missing; setStateInfo then loads nothing.
KT_AudioMan* KT_VST_View_Interface::getAudioMan()
{
    return mEditor && mEditor->getVstEffect() ? mEditor->getVstEffect()->getEngine() : nullptr;
}

void KT_VST_View_Interface::resizeHostView(float width, float height)
{
    mEditor->editorResized(int(width), int(height));
}

void KT_VST_View_Interface::view_setParameter(int id, const void* value)
{
    float v = 0;
    // The engine takes the edit before the host hears of it. A data block gives no record here, so
    // it is not sent as automation.
    const KT_parameter* p = applyToEngine(id, value, v);
    if (p && (p->flags & KT_parameter::kAutomatable)) {
        // Hosts take automation as 0..1: a value beyond the range is sent at its end.
        const float range = p->max - p->min;
        // With a range of -12 to 12, a value of 6 is sent as 18 / 24 = 0.75, and 15 is held at 1.
        // The test for a zero range prevents a division by zero.
        const float normalised = range != 0 ? std::clamp((v - p->min) / range, 0.0f, 1.0f) : p->min;
        mEditor->getVstEffect()->editorSetParameter(p->publishedIndex, normalised);
    }
    // Reached for data blocks and parameters that are not automatable too, since those can also
    // change what the project has to save.
    editorEdited(id);
    KT_View_Interface::view_setParameter(id, value);
}

void KT_VST_View_Interface::markHostStateDirty()
{
    // Made wherever the edit or the timer pass runs: it goes out inside the host's next call off its audio thread.
    if (KT_VST_base* effect = mEditor ? mEditor->getVstEffect() : nullptr)
        effect->oweHost(KT_VST_base::kMarkUpdateDisplay);
}

void KT_VST_View_Interface::setParameterGesture(int id, bool begin)
{
    const KT_parameter* p = getParamInfo(id, false);
    if (!p || !(p->flags & KT_parameter::kAutomatable))
        return;
    if (begin)
        mEditor->getVstEffect()->editorBeginEdit(p->publishedIndex);
    else
        mEditor->getVstEffect()->editorEndEdit(p->publishedIndex);
}

bool KT_VST_View_Interface::setStateInfo(const void* data, int size, const char* moduleName)
{
    KT_AudioMan* engine = getAudioMan();
    if (!engine || !data || size <= 0)
        return false;
    selectModuleForState(moduleName, true);
    const bool loaded = engine->setStateInfo(data, size, false);
    markHostStateDirty();
    // Runs after a refused load as well, so the module selection does not stay on this module; an
    // early return above would leave it there.
    selectModuleForState(moduleName, false);
    return loaded;
}

std::string KT_VST_View_Interface::hostProgramName()
{
    const std::string name = mEditor->getVstEffect()->getCurrentProgramName();
    if (name == "...") {
        debugPrint("Program Name is ...");
        return {};
    }
    return name;
}

void KT_VST_View_Interface::nativePresetChanged(int)
{
    if (mViewMan) {
        mViewMan->requestReconnect();
        mViewMan->handlePresetNameChanged();
    }
    const std::string name = currentPresetName();
    mEditor->getVstEffect()->storeProgramName(name.c_str());
}

void KT_VST_View_Interface::presentPresetChanged()
{
    KT_PresetListBase* list = getModulePresetList("Presets");
    if (!list || !findParameter("PCore", "PFile"))
        return;
    KT_PresetFileName::Split split;
    // The cut to 255 bytes comes before the split, so a longer text can lose its extension and be
    // shown whole. A text of 4 characters or fewer leaves the list as it is.
    if (!KT_PresetFileName::splitVST2(presetFileText().substr(0, 255), split))
        return;
    debugPrint("KT_VST_View_Interface::presentPresetChanged %s %s", split.name.c_str(), split.extension.c_str());
    list->presentPresetChanged(split.name.c_str(), split.extension.c_str());
}

void KT_VST_View_Interface::externSetPresetName(const char* name)
{
    KT_PresetListBase* list = getModulePresetList("Presets");
    if (list && name && list->getCurrentPresetName() != name)
        list->presentPresetChanged(name, "fxp");
    // Runs even when the list is missing or the name is null.
    if (mViewMan)
        mViewMan->handlePresetNameChanged();
}

// ---- editor ----

KT_VST_Editor::KT_VST_Editor(KT_VST_base* effect)
    : AEffEditor(effect)
    , mEffect(effect)
{
    if (effect)
        effect->setEditor(this);
}

KT_VST_Editor::~KT_VST_Editor()
{
    close();
    mOpen = false;
}

bool KT_VST_Editor::getRect(ERect** rect)
{
    *rect = &mRect;
    return true;
}

bool KT_VST_Editor::open(void* parentWindow)
{
    debugPrint("KT_VST_Editor::open");
    if (mOpen)
        close();
    KT_AudioMan* engine = mEffect ? mEffect->getEngine() : nullptr;
    if (!engine || !parentWindow) {
        debugPrint("KT_VST_Editor::open: no engine or no parent window; no editor");
        return false;
    }
    KT_ProcessDescription description = *engine->getPluginConfig();
    // The window is given a raw pointer to this interface, so the interface has to exist first and
    // outlive it.
    mViewInterface = std::make_unique<KT_VST_View_Interface>(this);
    // The host's idle calls take the work first: the view timer and X connection go onto the loop they drive.
    mEffect->editorTakesTimerWork();
    // The window's X connection and view timer go onto the opening thread's loop, which only that thread's
    // idle calls run: some hosts open the editor on an event-loop thread of their own.
    mOpenLoop = &platform::RunLoop::current();
    KT_CocoaEditorWindow::Options options;
    options.backend = platform::HostView::Backend::X11;
    options.parentWindow = uint64_t(reinterpret_cast<uintptr_t>(parentWindow));
    debugPrint("Before ViewMan->initialize()");
    mWindow = std::make_unique<KT_CocoaEditorWindow>(mViewInterface.get(), this, description, options);
    debugPrint("After ViewMan->initialize()");
    if (!mWindow->isEmbedded() || mWindow->view().platformView().backend() != platform::HostView::Backend::X11) {
        debugPrint(KT_LogLevel::error, "KT_VST_Editor::open: the editor could not enter the host's window");
        // close() returns at once unless the editor counts as open; setting the flag lets it drop
        // the window and give back the timer work taken above.
        mOpen = true;
        close();
        return false;
    }
    mOpen = true;
    const std::string name = mEffect->getCurrentProgramName();
    if (name == "..." || name == "initialize") {
        mViewInterface->externSetPresetName("initialize");
    } else {
        mViewInterface->presentPresetChanged();
        mWindow->viewMan().handlePresetNameChanged();
    }
    const KT_Rect& gui = mWindow->guiBounds();
    // setViewSize asks the host for the size now, and the flag makes the next idle call ask once
    // more.
    mResizePending = true;
    setViewSize(int(gui.w), int(gui.h));
    mEffect->setOpenEditorView(mViewInterface.get());
    debugPrint("/ KT_VST_Editor::open");
    return true;
}

bool KT_VST_Editor::setViewSize(int width, int height)
{
    mRect.right = VstInt16(mRect.left + width);
    mRect.bottom = VstInt16(mRect.top + height);
    // mWindow is still null while the window's own constructor runs, so a size request made from
    // there only updates the rectangle and asks the host.
    if (mWindow)
        mWindow->view().setFrame({ 0, 0, float(width), float(height) });
    return mEffect->sizeWindow(width, height);
}

void KT_VST_Editor::close()
{
    if (!mOpen)
        return;
    // Cleared first, so that an idle or close call arriving during the teardown returns at once.
    // The effect then loses its pointer to the view before the view is destroyed, and the window
    // goes before the interface it points to. The timer work is given back last, once nothing of
    // the window is left.
    mOpen = false;
    mResizePending = false;
    mEffect->setOpenEditorView(nullptr);
    mWindow.reset();
    mViewInterface.reset();
    mOpenLoop = nullptr;
    mEffect->editorGivesTimerWorkBack();
    debugPrint("closed editor.");
}

void KT_VST_Editor::idle()
{
    if (!mOpen)
        return;
    KT_TimerWork::editorIdle();
    // The opening loop runs here only when it is not the timer work's own loop and this is the
    // thread it belongs to. If the work above closed the editor, close() has cleared mOpenLoop and
    // mResizePending, and both remaining steps fall away.
    if (mOpenLoop && mOpenLoop != &KT_TimerWork::loop() && mOpenLoop == &platform::RunLoop::current()) {
        const KT_ModuleLock lock;
        mOpenLoop->runUntilIdle(platform::RunLoopMode::Default);
    }
    if (mResizePending)
        applyPendingResize();
}

void KT_VST_Editor::editorResized(int width, int height)
{
    // The view manager re-applies its scale a few ticks after opening with the size the host already
    // has: asking the host again then would make every open look like a resize.
    if (mRect.right - mRect.left != width || mRect.bottom - mRect.top != height) {
        setViewSize(width, height);
        mResizePending = true;
    }
    repaintEditor();
}

void KT_VST_Editor::applyPendingResize()
{
    if (mResizePending) {
        // Cleared before the host is called, so that a resize arriving during sizeWindow sets it
        // again and is served by the next idle call; clearing it afterwards would lose that
        // request.
        mResizePending = false;
        KT_STD::consolePrintf("editVST->sizeWindow ( %d, %d );\n", int(mRect.right), int(mRect.bottom));
        // No audioMasterUpdateDisplay with it: hosts take that as a changed project, and a size is none.
        if (!mEffect->sizeWindow(mRect.right, mRect.bottom))
            KT_STD::consolePrintf("resize failed!\n");
        KT_STD::consoleFlush();
    }
    if (mWindow)
        mWindow->viewMan().update();
}

void KT_VST_Editor::repaintEditor()
{
    // The area is given in the view's own coordinates, so it starts at 0, 0 and takes only its
    // width and height from mRect.
    if (mWindow)
        mWindow->viewMan().invalidateRect({ 0, 0, float(mRect.right - mRect.left), float(mRect.bottom - mRect.top) });
}

bool KT_VST_Editor::onKeyDown(VstKeyCode& key)
{
    return offerKey(true, key);
}

bool KT_VST_Editor::onKeyUp(VstKeyCode& key)
{
    return offerKey(false, key);
}

// Without a window the key is reported as not taken. A negative character is passed as 0, which
// keyEvent reads as no character.
bool KT_VST_Editor::offerKey(bool down, const VstKeyCode& key)
{
    if (!mWindow)
        return false;
    // With its modifiers, or Ctrl+S would reach the editor as a plain "s" and the host's shortcut be lost.
    const platform::Event event = KT_VSTKeys::keyEvent(down, key.virt, char32_t(std::max(0, key.character)), key.modifier);
    return mWindow->view().platformView().hostKey(event);
}
