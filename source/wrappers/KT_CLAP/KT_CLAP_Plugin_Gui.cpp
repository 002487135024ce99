// The CLAP plug-in's editor: created with the GUI loaded and its run-loop work
// handed to the host (its descriptor watch, else a timer, else the module's
// private thread), embedded when the host names its X11 window, sized by the
// skin alone, and torn down with nothing left in the host's window or loop.
#include "KT_CLAP_Plugin.h"

#include "Brindlesky_EditorControls.h"
#include "KT_AudioMan.h"
#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CLAP_EditorLoop.h"
#include "KT_CLAP_View_Interface.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_HiddenEditors.h"
#include "KT_Log.h"
#include "KT_ModuleLock.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessDescription.h"
#include "PlatformRunLoop.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kDefaultWidth = 1040;
constexpr float kDefaultHeight = 410;

} // namespace

KT_Brindlesky_CocoaViewAUv2* KT_CLAP_Plugin::editorView() const noexcept
{
    return editorWindow ? &editorWindow->view() : nullptr;
}

bool KT_CLAP_Plugin::guiIsApiSupported(const char* api, bool isFloating)
{
    return !isFloating && api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0;
}

bool KT_CLAP_Plugin::guiCreate(const char* api, bool isFloating)
{
    if (!guiIsApiSupported(api, isFloating) || !audioMan)
        return false;
    const KT_ModuleLock lock;
    if (&platform::RunLoop::current() != &KT_TimerWork::loop()) {
        debugPrint("KT_CLAP_Plugin::guiCreate: called off the process's main thread; no editor");
        return false;
    }
    Brindlesky_registerEditorControls();
    if (!viewInterface)
        viewInterface = std::make_unique<KT_CLAP_View_Interface>(this);
    const KT_ProcessDescription description = *audioMan->getPluginConfig();
    KT_CocoaEditorWindow::Options options;
    options.backend = platform::HostView::Backend::X11;
    options.embedNow = false;
    options.frame = { 0, 0, kDefaultWidth, kDefaultHeight };
    if (const KT_PluginDefinition* definition = findPluginDefinitionByName(description.sub);
        definition && definition->editorWidth > 0 && definition->editorHeight > 0)
        options.frame = { 0, 0, float(definition->editorWidth), float(definition->editorHeight) };

    // The host's loop takes the work first: the view timer and the X connection go onto the loop it drives.
    editorLoop = std::make_unique<KT_CLAP_EditorLoop>(host());
    if (!editorWork.useEditorLoop(editorLoop.get(), 1.0 / 60.0)) {
        debugPrint("KT_CLAP_Plugin::guiCreate: the host watches no descriptor and lends no timer; the editor "
                   "runs on the module's own thread");
        editorWork.usePrivateThread();
    }
    editorWindow = std::make_unique<KT_CocoaEditorWindow>(viewInterface.get(), viewInterface.get(), description,
        options);
    if (editorWindow->view().platformView().backend() != platform::HostView::Backend::X11) {
        debugPrint("KT_CLAP_Plugin::guiCreate: no X11 display; no editor");
        guiDestroy();
        return false;
    }
    viewInterface->presentPresetChanged();
    editorWindow->viewMan().handlePresetNameChanged();
    editorNotices.open(true);
    return true;
}

void KT_CLAP_Plugin::guiDestroy()
{
    const KT_ModuleLock lock;
    editorNotices.open(false);
    // The window takes the view manager down (preset lists released first) before the interface goes; the
    // events it still held back go with it.
    editorWindow.reset();
    viewInterface.reset();
    editorWork.stop();
    editorLoop.reset();
}

bool KT_CLAP_Plugin::guiGetSize(uint32_t* width, uint32_t* height)
{
    const KT_ModuleLock lock;
    KT_Rect size { 0, 0, kDefaultWidth, kDefaultHeight };
    if (editorWindow) {
        KT_Rect measured;
        if (editorWindow->viewMan().getInitialWindowSize(measured))
            size = measured;
    }
    *width = uint32_t(std::floor(size.w));
    *height = uint32_t(std::floor(size.h));
    return true;
}

bool KT_CLAP_Plugin::guiGetResizeHints(clap_gui_resize_hints_t* hints)
{
    uint32_t width = 0, height = 0;
    if (!hints || !guiGetSize(&width, &height))
        return false;
    hints->can_resize_horizontally = false;
    hints->can_resize_vertically = false;
    hints->preserve_aspect_ratio = true;
    hints->aspect_ratio_width = width;
    hints->aspect_ratio_height = height;
    return true;
}

bool KT_CLAP_Plugin::guiSetSize(uint32_t width, uint32_t height)
{
    const KT_ModuleLock lock;
    if (KT_Brindlesky_CocoaViewAUv2* view = editorView()) {
        view->setFrame({ 0, 0, float(width), float(height) });
        view->setResized(float(height));
    }
    return true;
}

bool KT_CLAP_Plugin::guiSetParent(const clap_window_t* window)
{
    const KT_ModuleLock lock;
    if (!viewInterface || !editorWindow) {
        hostMisbehaving("Host called guiCocoaAttach in the wrong order. Please call guiCreate() before "
                        "guiCocoaAttach()!");
        return false;
    }
    if (window->api && std::strcmp(window->api, CLAP_WINDOW_API_X11) != 0) {
        hostMisbehaving("clap_plugin_gui.set_parent() was called with a window of another api");
        return false;
    }
    KT_Rect bounds {};
    editorWindow->viewMan().getInitialWindowSize(bounds);
    if (!editorWindow->view().embed(uint64_t(window->x11), &bounds)) {
        debugPrint(KT_LogLevel::error, "KT_CLAP_Plugin::guiSetParent: the editor could not enter the host's window");
        return false;
    }
    return true;
}

bool KT_CLAP_Plugin::guiShow()
{
    const KT_ModuleLock lock;
    if (editorWindow)
        KT_HiddenEditors::setHidden(editorWindow->viewMan(), false);
    return true;
}

bool KT_CLAP_Plugin::guiHide()
{
    const KT_ModuleLock lock;
    // The host keeps the editor and calls its timer or descriptor on: a question drawn now would wait in a
    // nested loop inside that call, with nothing able to show the window again.
    if (editorWindow)
        KT_HiddenEditors::setHidden(editorWindow->viewMan(), true);
    return true;
}

void KT_CLAP_Plugin::onPosixFd(int fd, clap_posix_fd_flags)
{
    if (editorLoop && editorLoop->owns(fd))
        KT_TimerWork::runPass();
}
