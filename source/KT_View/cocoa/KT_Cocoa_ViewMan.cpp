#include "KT_Cocoa_ViewMan.h"

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CG_Context.h"
#include "KT_Cursor.h"
#include "KT_DataFolders.h"
#include "KT_Log.h"
#include "KT_PresetListBase.h"
#include "PlatformWorkspace.h"
#include "PlatformNativeUI.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"
#include "PlatformRunLoop.h"

#include <malloc.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace {
int sLiveCount = 0;
std::function<KT_DisplayRefresh()> sRefreshSource;

// Called by whoever drives the loop, often the host itself (an Audio Unit or AAX host's main loop): what the
// editor's tick throws is logged and goes no further.
void timerCallback(platform::RunLoopTimer&, void* context)
{
    KT_STD::runCatchingExceptions("KT_Cocoa_ViewMan::viewTimerFired",
        [context] { KT_Cocoa_ViewMan::viewTimerFired(context); });
}

// The product folder the editor reads its skin from: the first installed data folder holding the setup script.
// Without one anywhere, the machine-wide folder as before (the user's where that cannot be written), so the
// editor shows the missing skin as such.
std::optional<std::string> skinFolder(const KT_ProcessDescription& info)
{
    const std::string maker = KT_DataFolders::nameCell(info.manufacturer);
    const std::string product = KT_DataFolders::nameCell(info.main);
    const std::string sub = KT_DataFolders::nameCell(info.sub);
    auto found = KT_DataFolders::findInstalledData(maker, product, boost::filesystem::path("Scripts") / (sub + ".txt"));
    if (!found)
        found = KT_DataFolders::writableProductDirectory(0, maker, product, sub);
    if (!found)
        return std::nullopt;
    return found->string();
}
} // namespace

KT_Cocoa_ViewMan::KT_Cocoa_ViewMan(KT_View_Interface* viewInterface, int reserved, void* hostEditor,
    KT_Brindlesky_CocoaViewAUv2* hostView)
    : KT_ViewMan(viewInterface, reserved, hostEditor)
    , mHostView(hostView)
{
    // The host view binds its port for each paint pass; the context never asks for one itself.
    mContext = std::make_unique<KT_CG_Context>(
        [](KT_CG_Context*, void*) -> cg::Port* { return nullptr; }, [](cg::Port*, void*) {}, hostView);
    setContext(mContext.get());
    // The first colour-space switch asks for the image load.
    mImageLoadRequestDefault = false;
    ++sLiveCount;
    if (hostView)
        editorOpened();
}

KT_Cocoa_ViewMan::~KT_Cocoa_ViewMan()
{
    if (mViewTimer) {
        mViewTimer->invalidate();
        mViewTimer.reset();
        debugPrint("ViewTimer removed!");
    }
    // The base tear-down may still paint or ask for the context: keep it valid until then.
    tearDown();
    setContext(nullptr);
    mContext.reset();
    --sLiveCount;
    // The editor's controls, images and caches are freed by now, but the allocator keeps the pages (in the
    // main arena and the image loader's) for later use: the host would see the instance hold what the editor
    // took until it closes. They go back to the system here.
    malloc_trim(0);
}

void KT_Cocoa_ViewMan::forgetHostView(const KT_Brindlesky_CocoaViewAUv2* view)
{
    if (!view || view != mHostView)
        return;
    // The native controls were shown over the view and the drag session runs over its core.
    closeNativeTextInput();
    releaseDragSession();
    // A dialog drawn over the view goes with it, unanswered; later questions get the safe answer.
    if (getDialogBox())
        releaseModalHandler();
    editorClosed();
    mHostView = nullptr;
    if (mContext->getPort())
        mContext->setCGContextRef(nullptr, mContext->getFlipHeight(), mContext->getDeviceScale());
}

int KT_Cocoa_ViewMan::getLiveCount()
{
    return sLiveCount;
}

void KT_Cocoa_ViewMan::setUpGUI(const KT_ProcessDescription& info, KT_Rect& guiBounds)
{
    debugPrint("setUpGUI");
    updateColorSpace();
    std::optional<std::string> folder;
    if (!mDataFolder.empty())
        folder = mDataFolder;
    else
        folder = skinFolder(info);
    if (folder) {
        const std::string& base = *folder;
        createFolder(base, "Scripts", kPathScripts);
        createFolder(base, "Images", kPathImages);
        createFolder(base, "Fonts", kPathFonts);
    } else {
        debugPrint(KT_LogLevel::error, "ERROR(setUpGUI): could not create pathes.");
    }
    KT_Rect bounds {};
    initialize(bounds);
    guiBounds = bounds;
    debugPrint("guiBounds: %d %d", static_cast<int>(bounds.w), static_cast<int>(bounds.h));

    const int fps = getDisplayRefreshRate();
    if (mViewTimer)
        mViewTimer->invalidate();
    mViewTimer = std::make_unique<platform::RunLoopTimer>(platform::RunLoop::now() + static_cast<double>(0.3f),
        static_cast<double>(1.0f / static_cast<float>(fps)), timerCallback, this);
    platform::RunLoop::current().addTimer(*mViewTimer, platform::RunLoopMode::Default);
    debugPrint("ViewTimer started (%d FPS).", fps);
}

void KT_Cocoa_ViewMan::viewTimerFired(void* viewMan)
{
    if (!viewMan)
        return;
    if (sLiveCount == 0) {
        debugPrint("BAD TIMER AFTER ALL VIEWS CLOSED");
        return;
    }
    static_cast<KT_Cocoa_ViewMan*>(viewMan)->update();
}

void KT_Cocoa_ViewMan::update()
{
    KT_ViewMan::update();
    if (mHostView)
        mHostView->doTimerBasedUpdate();
    updateColorSpace();
}

// Refresh rate ----------------------------------------------------------------------------------------------

int KT_Cocoa_ViewMan::framesPerSecond(const KT_DisplayRefresh& refresh)
{
    // Truncated toward zero; a rate that is not a number counts as none.
    int rate = std::isfinite(refresh.rate) && refresh.rate < 1e6 && refresh.rate > -1e6
        ? static_cast<int>(refresh.rate)
        : 0;
    if (rate < 1 && refresh.hasNominalPeriod && !refresh.periodIndefinite && refresh.periodValue != 0) {
        const double r = static_cast<double>(refresh.periodScale) / static_cast<double>(refresh.periodValue);
        rate = std::isfinite(r) && r < 1e6 && r > -1e6 ? static_cast<int>(r) : 0;
    }
    return rate < 12 ? 12 : (rate > 120 ? 120 : rate);
}

void KT_Cocoa_ViewMan::setDisplayRefreshSource(std::function<KT_DisplayRefresh()> source)
{
    sRefreshSource = std::move(source);
}

int KT_Cocoa_ViewMan::getDisplayRefreshRate()
{
    KT_DisplayRefresh refresh;
    if (sRefreshSource)
        refresh = sRefreshSource();
    else if (mHostView)
        refresh = mHostView->displayRefresh();
    else
        refresh.rate = 60;
    return framesPerSecond(refresh);
}

// Colour space -----------------------------------------------------------------------------------------------

void KT_Cocoa_ViewMan::updateColorSpace()
{
    const cg::ColorSpace* space = nullptr;
    if (!mHostView || !mHostView->screenColorSpace(space))
        return;
    applyScreenColorSpace(space);
}

void KT_Cocoa_ViewMan::applyScreenColorSpace(const cg::ColorSpace* space)
{
    if (space != mColorSpace) {
        mColorSpace = space;
        if (!space)
            return;
        KT_CG_Context::setScreenColourSpace(space);
        if (space->name.empty()) {
            debugPrint("Switching to unnamed ColorSpace");
            return;
        }
        debugPrint("Switching to ColorSpace %s ", space->name.c_str());
        colourProfileChanged();
    } else if (!space) {
        debugPrint("can't update ColorSpace - no object yet");
    }
}

// Update strategy -----------------------------------------------------------------------------------------------

namespace {
bool sStrategy = false;
int sStrategyCountdown = 0;
} // namespace

bool KT_Cocoa_ViewMan::getViewUpdateStrategy()
{
    if (sStrategyCountdown-- <= 1) {
        selectImageLayerCaching();
        const char* value = getPreferenceOrDefault("AllViews", "Cocoa View Updates", 0, "ECO", 0);
        const std::string text = value ? value : "";
        if (text == "SMOOTH") {
            if (!sStrategy)
                debugPrint("Cocoa draws optimized (artifacts? issues?)");
            sStrategy = true;
        } else if (text == "ECO" || text == "AUTO") {
            if (sStrategy)
                debugPrint("Cocoa schedules rectangles itself");
            sStrategy = false;
        } else {
            debugPrint(KT_LogLevel::warning, "Unknown COCOA_VIEW_UPDATE_STRATEGY: %s", text.c_str());
        }
        sStrategyCountdown = kStrategyRereadCalls;
    }
    return sStrategy;
}

void KT_Cocoa_ViewMan::resetViewUpdateStrategy()
{
    sStrategy = false;
    sStrategyCountdown = 0;
}

// Contexts and cursors -------------------------------------------------------------------------------------------

KT_Context* KT_Cocoa_ViewMan::getContext()
{
    return mContext.get();
}

KT_Context* KT_Cocoa_ViewMan::createContext(const KT_Rect& rect)
{
    // Pictures are sized in points and drawn at the GUI scale, as the base's; sizes from setup texts are cut
    // to what a bitmap can hold.
    const float scale = getGuiScale();
    auto pixels = [scale](float points) {
        const float v = points * scale;
        return v > 0 && v < 16384 ? static_cast<int>(v) : (v >= 16384 ? 16384 : 0);
    };
    const int width = pixels(rect.w);
    const int height = pixels(rect.h);
    auto* context = new KT_CG_Context(width, height);
    context->setScale(scale, static_cast<float>(width), static_cast<float>(height));
    return context;
}

void KT_Cocoa_ViewMan::repaint()
{
    if (KT_ViewControl* root = getRootControl()) {
        KT_Rect bounds;
        root->getBounds(bounds);
        invalidateRect(bounds);
    }
}

KT_Cursor* KT_Cocoa_ViewMan::setCursor(KT_Cursor* cursor)
{
    KT_Cursor* previous = KT_ViewMan::setCursor(cursor);
    if (cursor != previous) {
        KT_Cursor* shown = cursor ? cursor : getDefaultCursor();
        if (shown && mHostView)
            mHostView->showCursor(*shown);
    }
    return previous;
}

bool KT_Cocoa_ViewMan::getSafeSize(vec2& size)
{
    if (!mHostView)
        return false;
    const vec2 safe = mHostView->viewSafeSize();
    if (safe.x == -1)
        return false;
    size = safe;
    return true;
}

vec2 KT_Cocoa_ViewMan::getMouseLocation()
{
    if (!mHostView)
        return {};
    const vec2 p = mHostView->globalMouseLocation();
    const float scale = mContext->getScale();
    const float flip = mContext->getFlipHeight();
    return { p.x / scale, (flip - p.y) / scale };
}

// Input ------------------------------------------------------------------------------------------------------------

bool KT_Cocoa_ViewMan::inPlaceTextInputActive() const
{
    return getTextInputTarget() != nullptr;
}

bool KT_Cocoa_ViewMan::handleMouseDown(vec2& point, int modifiers)
{
    if (!mPresetsChecked) {
        mPresetsChecked = true;
        refreshPresetList();
    }
    if (inPlaceTextInputActive())
        abortTextInput(false);
    return KT_ViewMan::handleMouseDown(point, modifiers);
}

void KT_Cocoa_ViewMan::handleMouseMoved(vec2 point)
{
    if (!inPlaceTextInputActive())
        KT_ViewMan::handleMouseMoved(point);
}

void KT_Cocoa_ViewMan::handlePresetNameChanged()
{
    KT_ViewControl* head = getDisplayChainHead();
    if (!head) {
        debugPrint("void KT_Cocoa_ViewMan::handlePresetNameChanged displayChain == NULL");
        return;
    }
    KT_PresetListBase* list = getViewInterface() ? getViewInterface()->getModulePresetList("Presets") : nullptr;
    const std::string name = list ? list->getCurrentPresetName() : std::string();
    head->receiveMessage(this, 64, 0, const_cast<char*>(name.c_str()));
}

void KT_Cocoa_ViewMan::openTextEditor()
{
    debugPrint("KT_Cocoa_ViewMan::openTextEditor");
    // The setup script the skin was read from, in the user's text editor.
    const std::string& path = getSetupPath();
    if (path.empty()) {
        debugPrint("no setup script to edit");
        return;
    }
    if (!platform::openTextFileForEditing(path))
        debugPrint(KT_LogLevel::error, "cannot open %s for editing: no desktop opener (xdg-open), and no $VISUAL or $EDITOR with a terminal",
            path.c_str());
}

void KT_Cocoa_ViewMan::refreshPresetList()
{
    if (KT_View_Interface* vi = getViewInterface())
        if (KT_PresetListBase* list = vi->getModulePresetList("Presets"))
            list->updateFromDatabase();
}

bool KT_Cocoa_ViewMan::keepsKeyboard() const
{
    // A dialog, a question and the native field and panels block input; the view manager's own entry sets
    // its state.
    return isInputBlocked() || getTextInputState() != kTextInputNone || mNativeShown;
}

void KT_Cocoa_ViewMan::windowDidBecomeKey()
{
    mPresetsChecked = true;
    refreshPresetList();
}

void KT_Cocoa_ViewMan::windowDidResignKey()
{
    mPresetsChecked = false;
    if (inPlaceTextInputActive())
        abortTextInput(false);
}

void KT_Cocoa_ViewMan::mouseDownOutsideView()
{
    windowDidResignKey();
}

void KT_Cocoa_ViewMan::dropConcluded()
{
    refreshPresetList();
}
