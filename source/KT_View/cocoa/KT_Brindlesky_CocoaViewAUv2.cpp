/*
 * Joins a platform host view to the plug-in's view manager: setAU builds the interface and view
 * manager for an audio unit, embed puts the view into a host window, and the handlers turn paint,
 * mouse, key and window events into view manager calls. The platform counts y upwards and the view
 * manager downwards, so coordinates are flipped with mWindowHeight on the way. Damage gathers in
 * mUpdateRects through flippedUpdateRegion until drawRect paints it. The interface and the view
 * manager are deleted here only while their responsibility flags are set.
 */
#include "KT_Brindlesky_CocoaViewAUv2.h"

#include "AUListener.h"
#include "AudioComponent.h"
#include "CFString.h"
#include "KT_CG_Context.h"
#include "KT_CocoaDragDrop.h"
#include "KT_CocoaImage.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_Cursor.h"
#include "KT_ViewControl.h"
#include "KT_Log.h"
#include "KT_PrivateViewProtocol.h"
#include "KT_ProcessDescription.h"
#include "KT_View_Interface.h"
#include "PlatformCursor.h"
#include "PlatformImage.h"
#include "PlatformNativeUI.h"
#include "PlatformX11Clipboard.h"
#include "PlatformX11Drag.h"
#include "PlatformRunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {
// Shared by all views of the process and read by setAU; while it is null, setAU goes on with a
// null interface.
KT_Brindlesky_CocoaViewAUv2::ViewInterfaceFactory sFactory = nullptr;

float area(const KT_Rect& r)
{
    return r.w * r.h;
}

// The result also covers the gap between the two, which is what the merge test in
// flippedUpdateRegion measures.
KT_Rect unionOf(const KT_Rect& a, const KT_Rect& b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    return { left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top };
}

cg::Rect toCG(const KT_Rect& r)
{
    return { r.x, r.y, r.w, r.h };
}

void parameterListener(void*, void*, const AudioUnitParameter* parameter, AudioUnitParameterValue value)
{
    // The change is only logged; a missing parameter shows as -1.
    debugPrint("ParamID %d Value %f\n", parameter ? static_cast<int>(parameter->mParameterID) : -1,
        static_cast<double>(value));
}
} // namespace

// What the drag logic asks of the view and its view manager.
class KT_Brindlesky_CocoaViewAUv2::DragHostImpl : public KT_Cocoa::DragHost {
public:
    explicit DragHostImpl(KT_Brindlesky_CocoaViewAUv2& view) : mView(view) {}

    KT_DragDrop::Session* currentDragSession() override
    {
        // The view manager is looked up at each call and not kept, because setAU and setViewMan
        // replace it during the life of this object and it can be null in between.
        return mView.mViewMan ? mView.mViewMan->getDragSession() : nullptr;
    }
    KT_Clipboard::Clipboard& ownClipboard() override { return KT_Clipboard::processClipboard(); }
    void beginDropSession(KT_DragDrop::SessionCore& core) override
    {
        if (mView.mViewMan)
            mView.mViewMan->beginDropSession(&core);
    }
    int dragUpdated(KT_DragDrop::Session* session) override
    {
        return mView.mViewMan ? mView.mViewMan->dragUpdated(session) : 0;
    }
    void dragExited(KT_DragDrop::Session* session) override
    {
        if (mView.mViewMan)
            mView.mViewMan->dragExited(session);
    }
    int performDrop(KT_DragDrop::Session* session) override
    {
        return mView.mViewMan ? mView.mViewMan->performDrop(session) : 0;
    }
    void dropConcluded() override
    {
        if (mView.mViewMan)
            mView.mViewMan->dropConcluded();
    }
    void dragSessionEnded(KT_DragDrop::Session* session, cg::Point point) override
    {
        if (mView.mViewMan)
            mView.mViewMan->dragSessionEnded(session, { static_cast<float>(point.x), static_cast<float>(point.y) });
    }
    void feedbackChanged(KT_DragDrop::Session* session) override
    {
        if (KT_ViewControl* root = mView.mViewMan ? mView.mViewMan->getRootControl() : nullptr)
            root->sendMessage(0, kMessageDropFeedback, 0, session);
    }
    // mouseUp returns early when it drops a desktop drag and leaves the button set. Through this
    // hook the drag logic can reset it; while it reads 1, rightMouseDown refuses a press.
    void clearMouseButton() override { mView.mCurrentMouseButton = 0; }
    KT_DragDrop::SessionCore::Point globalToLocal(cg::Point windowPoint) override
    {
        const vec2 p = mView.globalToLocal({ static_cast<float>(windowPoint.x), static_cast<float>(windowPoint.y) });
        return { p.x, p.y };
    }
    cg::Point screenToView(cg::Point screenPoint) override
    {
        // Screen to window (the origin without a window), window to view, then flipped.
        const cg::Rect window = mView.mView->hasWindow() ? mView.mView->windowFrame() : cg::Rect {};
        const cg::Rect inWindow = mView.mView->frameInWindow();
        // With the window at (100, 200), the view at (10, 20) inside it and a height of 400, the
        // screen point (150, 260) becomes x = 150 - 100 - 10 = 40 and y = 400 - (260 - 200 - 20) =
        // 360.
        return { screenPoint.x - window.x - inWindow.x, mView.mWindowHeight - (screenPoint.y - window.y - inWindow.y) };
    }
    uint32_t currentModifierFlags() override { return mView.currentModifierFlags(); }

private:
    /** The feedback display redraws on this message. */
    static constexpr int kMessageDropFeedback = 62;
    KT_Brindlesky_CocoaViewAUv2& mView;
};

KT_Brindlesky_CocoaViewAUv2::KT_Brindlesky_CocoaViewAUv2(const KT_Rect& frame, platform::HostView::Backend backend)
{
    mView = platform::HostView::create(backend, frame.w, frame.h);
    // The frame, window and event code uses mView without a null check, so a backend that cannot
    // be created is replaced by an off-screen view.
    if (!mView) {
        debugPrint("no display for the editor window: drawing off-screen");
        mView = platform::HostView::create(platform::HostView::Backend::Offscreen, frame.w, frame.h);
    }
    mView->setDelegate(this);
    mWindowHeight = static_cast<float>(frame.h);
    // The host comes before the session core, which is built on a reference to it.
    mDragHost = std::make_unique<DragHostImpl>(*this);
    mSessionCore = std::make_unique<KT_Cocoa::SessionCoreCocoa>(*mDragHost);
}

KT_Brindlesky_CocoaViewAUv2::~KT_Brindlesky_CocoaViewAUv2()
{
    // A drag still running ends while the view manager can still hear of it.
    mDragSource.reset();
    // The drag source was created from this session and so goes first, in the same order as in
    // draggingSession.
    mDraggingSession.reset();
    mDropBridge.reset();
    removeListeners();
    releaseViewMan();
    // An owned view manager is already gone and its pointer null, so one still set here is
    // borrowed. It may live on and must drop its pointer to this view.
    if (mViewMan)
        mViewMan->forgetHostView(this);
    mViewMan = nullptr;
    // The current cursor must outlive its use: a custom one of this view gives way to the arrow.
    if (mCursor && platform::Cursor::current() == mCursor.get())
        platform::Cursor::system(platform::SystemCursor::Arrow)->set();
    mCursor.reset();
    // The view manager was built with this interface, so the interface is deleted only after
    // releaseViewMan has run.
    if (mViewInterface && mResponsibleForViewInterface)
        delete mViewInterface;
    mViewInterface = nullptr;
    if (mView) {
        // The delegate is cleared first, so nothing the host view does while it closes calls into
        // a half-destroyed object.
        mView->setDelegate(nullptr);
        mView.reset();
    }
}

void KT_Brindlesky_CocoaViewAUv2::setViewInterfaceFactory(ViewInterfaceFactory factory)
{
    sFactory = factory;
}

KT_Brindlesky_CocoaViewAUv2::ViewInterfaceFactory KT_Brindlesky_CocoaViewAUv2::getViewInterfaceFactory()
{
    return sFactory;
}

void KT_Brindlesky_CocoaViewAUv2::releaseViewMan()
{
    // A borrowed view manager stays in place. Callers rely on this: mViewMan is null afterwards if
    // it was owned and unchanged if it was not.
    if (!mViewMan || !mResponsibleForViewMan)
        return;
    // The interface gives up its preset lists while the view manager still exists; beforeDelete
    // then runs on the complete object, ahead of the destructor.
    if (mViewInterface)
        mViewInterface->releaseModulePresetLists();
    mViewMan->beforeDelete();
    delete mViewMan;
    mViewMan = nullptr;
}

// Set-up ------------------------------------------------------------------------------------------------

void KT_Brindlesky_CocoaViewAUv2::addListeners()
{
    AUParameterListenerRef listener = nullptr;
    // The listener runs on the current thread's run loop with a notification interval of 0.1
    // seconds. If creation fails, the member stays null and the editor works on without it.
    if (AUListenerCreate(parameterListener, this, &platform::RunLoop::current(), platform::RunLoopMode::Default,
            0.1f, &listener)
        == noErr)
        mParameterListener = listener;
}

void KT_Brindlesky_CocoaViewAUv2::removeListeners()
{
    if (!mParameterListener) {
        debugPrint("no listeners to be removed");
        return;
    }
    AUListenerDispose(mParameterListener);
    mParameterListener = nullptr;
}

// Binds the view to a unit and rebuilds what depends on it: listener, view manager, interface and
// frame size. It may be called again with another unit, and with null, which still builds a GUI
// but adds no listener.
void KT_Brindlesky_CocoaViewAUv2::setAU(AudioUnitRef unit)
{
    if (mAU)
        removeListeners();
    mAU = unit;
    if (unit)
        addListeners();

    // The structure starts zeroed and a failed read is only logged, so the set-up below goes on
    // with an empty description.
    KT_ProcessDescription description {};
    UInt32 size = sizeof description;
    if (!unit
        || AudioUnitGetProperty(unit, KT_ViewProtocol::AU::k_ProcessDescription, kAudioUnitScope_Global, 0,
               &description, &size)
            != noErr)
        debugPrint(KT_LogLevel::error, "unable to retrieve plugin info...\n");

    // A view manager owned from an earlier unit goes first; an interface owned from it once its successor exists,
    // so a factory that throws leaves the view holding the old one.
    releaseViewMan();
    KT_View_Interface* made = sFactory ? sFactory(this, unit) : nullptr;
    if (mViewInterface && mResponsibleForViewInterface)
        delete mViewInterface;
    mViewInterface = made;
    mResponsibleForViewInterface = true;
    mViewMan = new KT_Cocoa_ViewMan(mViewInterface, 0, this, this);
    mResponsibleForViewMan = true;
    mViewMan->setPluginInfo(description);
    // The size starts at zero; setUpGUI receives it by reference, and the frame and mWindowHeight
    // are taken from it afterwards.
    KT_Rect bounds {};
    mViewMan->setUpGUI(description, bounds);
    initFrame(&bounds);
    mWindowHeight = bounds.h;

    if (unit) {
        // The name in the returned preset carries a reference that the caller has to release.
        // Nothing else is done with the preset here.
        AUPreset preset {};
        UInt32 presetSize = sizeof preset;
        if (AudioUnitGetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset,
                &presetSize)
                == noErr
            && preset.presetName)
            CFRelease(preset.presetName);
    }
    if (mViewInterface)
        mViewInterface->presentPresetChanged();
}

void KT_Brindlesky_CocoaViewAUv2::setViewMan(KT_Cocoa_ViewMan* viewMan, bool responsibleForFree)
{
    // An owned view manager that is replaced is torn down like one that goes with the view; one the host
    // editor takes back no longer refers to this view.
    if (mViewMan && mViewMan != viewMan) {
        // releaseViewMan nulls an owned view manager, so an unchanged pointer means that the old
        // one was borrowed and still exists. Only then may it be called; an owned one has been
        // deleted by now.
        KT_Cocoa_ViewMan* old = mViewMan;
        releaseViewMan();
        if (mViewMan == old)
            old->forgetHostView(this);
    }
    mResponsibleForViewMan = responsibleForFree;
    mViewMan = viewMan;
}

void KT_Brindlesky_CocoaViewAUv2::setViewInterface(KT_View_Interface* viewInterface, bool responsibleForFree)
{
    mViewInterface = viewInterface;
    mResponsibleForViewInterface = responsibleForFree;
}

bool KT_Brindlesky_CocoaViewAUv2::addToParent(uint64_t parentWindow)
{
    // An exception during embedding turns into the answer false, so the caller sees an ordinary
    // failure.
    return KT_STD::answerCatchingExceptions(
        "KT_Brindlesky_CocoaViewAUv2::addToParent", false, [&] { return embed(parentWindow, nullptr); });
}

bool KT_Brindlesky_CocoaViewAUv2::embed(uint64_t parentWindow, const KT_Rect* bounds)
{
    if (mView->hasWindow()) {
        // A host may hand the editor another window: it moves there, or the host hears that it did not.
        if (!mView->reparent(parentWindow)) {
            debugPrint(KT_LogLevel::error, "ERROR: the editor could not move into the host's new window");
            return false;
        }
    } else if (!mView->attachToParent(parentWindow)) {
        debugPrint(KT_LogLevel::error, "ERROR: the editor could not enter the host's window");
        return false;
    }
    // Files dragged from other programs arrive through the desktop's drag protocol; copy and paste go through
    // its clipboard.
    if (mView->backend() == platform::HostView::Backend::X11 && mView->nativeHandle() != 0) {
        // Both bridges are made once and kept, so a later move into another window does not
        // register the view a second time.
        if (!mDropBridge)
            mDropBridge = platform::X11DragBridge::create(mView->nativeHandle(), *mSessionCore);
        if (!mClipboardBridge)
            mClipboardBridge = platform::X11ClipboardBridge::general();
    }
    // addToParent passes null bounds, for which initFrame returns at once and the view keeps its
    // present size.
    initFrame(bounds);
    return true;
}

void KT_Brindlesky_CocoaViewAUv2::initFrame(const KT_Rect* rect)
{
    if (!mViewMan || !rect)
        return;
    if (mViewMan->drawsAsynchronously()) {
        debugPrint("Cocoa draws asynchronously");
        setlayerDrawingProperties();
    } else {
        debugPrint("Cocoa doesn't draw asynchronously");
    }
    // Only the size is taken over; the x and y of the given rectangle are ignored.
    setFrame({ 0, 0, rect->w, rect->h });
}

void KT_Brindlesky_CocoaViewAUv2::setlayerDrawingProperties()
{
    // The platform view always draws through its own buffer; only the strategy is asked, as before.
    if (mViewMan)
        mViewMan->getViewUpdateStrategy();
    mUseLayeredRendering = true;
}

void KT_Brindlesky_CocoaViewAUv2::setFrame(const KT_Rect& frame)
{
    mView->setFrameSize(frame.w, frame.h);
    // Rectangles collected for the old size no longer fit, so they are dropped and one region
    // covering the whole new frame takes their place.
    mNumUpdateRects = 0;
    flippedUpdateRegion({ 0, 0, frame.w, frame.h });
}

void KT_Brindlesky_CocoaViewAUv2::removeFromSuperview()
{
    KT_STD::runCatchingExceptions(
        "KT_Brindlesky_CocoaViewAUv2::removeFromSuperview", [this] { mView->detach(); });
}

// Native controls and drags ---------------------------------------------------------------------------------

platform::NativeUIPort* KT_Brindlesky_CocoaViewAUv2::nativeUI()
{
    // The tried flag keeps a failed creation from being repeated at each call; the answer then
    // stays null, as it does for views off the X11 backend. takesKey reads mNativeUI directly, so
    // a key press does not create it.
    if (!mNativeUI && !mNativeUITried && mView->backend() == platform::HostView::Backend::X11) {
        mNativeUITried = true;
        mNativeUI = platform::X11NativeUI::create();
    }
    return mNativeUI.get();
}

uint32_t KT_Brindlesky_CocoaViewAUv2::currentModifierFlags() const
{
    return mView->currentModifierFlags();
}

KT_DragDrop::SessionCore* KT_Brindlesky_CocoaViewAUv2::setInitiator(KT_Clipboard::Initiator* initiator, vec2 point)
{
    return mSessionCore->setInitiator(initiator, { point.x, point.y });
}

platform::DraggingSession* KT_Brindlesky_CocoaViewAUv2::draggingSession()
{
    // An ended drag is cleared on the next question, so callers ask here and do not read
    // mDraggingSession. In tests of the form mDragSource && draggingSession(), this call may
    // destroy the source just tested, but it then answers null and the branch is not taken.
    if (mDraggingSession && mDraggingSession->isEnded()) {
        mDragSource.reset();
        mDraggingSession.reset();
    }
    return mDraggingSession.get();
}

// Queries -----------------------------------------------------------------------------------------------

int KT_Brindlesky_CocoaViewAUv2::getMenuResult()
{
    // Reading uses the result up: a second call answers 0 until a new result is stored.
    const int result = mMenuResult;
    mMenuResult = 0;
    return result;
}

vec2 KT_Brindlesky_CocoaViewAUv2::globalToLocal(vec2 windowPoint)
{
    // First from the window into the view, then flipped, then through the view manager's own
    // mapping if there is one. With the view at (10, 20) and a height of 400, the window point
    // (50, 120) becomes (40, 400 - 100) = (40, 300).
    const cg::Rect f = mView->frameInWindow();
    vec2 p { static_cast<float>(windowPoint.x - f.x), mWindowHeight - static_cast<float>(windowPoint.y - f.y) };
    return mViewMan ? mViewMan->globalToLocal(p) : p;
}

vec2 KT_Brindlesky_CocoaViewAUv2::viewSafeSize()
{
    // The largest size the view can take on its screen once the part of the window around it is
    // subtracted. A visible frame of 1920 x 1080, a window of 820 x 640 and a view of 800 x 600
    // give 1900 x 1040. Without a window or screen both values are -1.
    const platform::Screen* screen = mView->hasWindow() ? mView->screen() : nullptr;
    if (!screen)
        return { -1, -1 };
    const cg::Rect visible = screen->visibleFrame;
    const cg::Rect v = mView->frameInWindow();
    const cg::Rect w = mView->windowFrame();
    return { static_cast<float>(visible.w - (w.w - v.w)), static_cast<float>(visible.h - (w.h - v.h)) };
}

KT_DisplayRefresh KT_Brindlesky_CocoaViewAUv2::displayRefresh() const
{
    KT_DisplayRefresh refresh;
    refresh.rate = platform::MainDisplay::refreshRate();
    const platform::NominalPeriod period = platform::MainDisplay::nominalPeriod();
    // This is set in any case; a display without a definite period is marked by periodIndefinite
    // instead, so a reader has to look at that flag before using value and scale.
    refresh.hasNominalPeriod = true;
    refresh.periodValue = period.value;
    refresh.periodScale = period.scale;
    refresh.periodIndefinite = period.indefinite;
    return refresh;
}

bool KT_Brindlesky_CocoaViewAUv2::screenColorSpace(const cg::ColorSpace*& space) const
{
    // On false the caller's pointer is left untouched.
    const platform::Screen* screen = mView->hasWindow() ? mView->screen() : nullptr;
    if (!screen)
        return false;
    space = screen->colorSpace;
    return true;
}

vec2 KT_Brindlesky_CocoaViewAUv2::globalMouseLocation() const
{
    // This is the position as the platform reports it, neither flipped nor made relative to the
    // view.
    const cg::Point p = mView->mouseLocation();
    return { static_cast<float>(p.x), static_cast<float>(p.y) };
}

void KT_Brindlesky_CocoaViewAUv2::showCursor(const KT_Cursor& cursor)
{
    // DragMove shares the arrow. A system name missing from this table finds no entry, and the
    // cursor on screen stays as it is.
    static const struct {
        const char* name;
        platform::SystemCursor kind;
    } kSystem[] = {
        { "System.Arrow", platform::SystemCursor::Arrow },
        { "System.DragMove", platform::SystemCursor::Arrow },
        { "System.DragCopy", platform::SystemCursor::DragCopy },
        { "System.DragLink", platform::SystemCursor::DragLink },
        { "System.NotAllowed", platform::SystemCursor::OperationNotAllowed },
        { "System.ResizeLeftRight", platform::SystemCursor::ResizeLeftRight },
        { "System.ResizeUpDown", platform::SystemCursor::ResizeUpDown },
        { "System.PointingHand", platform::SystemCursor::PointingHand },
        { "System.Crosshair", platform::SystemCursor::Crosshair },
        { "System.ContextualMenu", platform::SystemCursor::ContextualMenu },
        { "System.ClosedHand", platform::SystemCursor::ClosedHand },
        { "System.OpenHand", platform::SystemCursor::OpenHand },
    };
    std::shared_ptr<const platform::Cursor> shown;
    if (cursor.isSystemCursor()) {
        for (const auto& entry : kSystem)
            if (cursor.getName() == entry.name)
                shown = platform::Cursor::system(entry.kind);
    } else if (KT_Graphic* graphic = cursor.getGraphic()) {
        bool hasSize = false;
        // hasSize tells whether the cursor states a size of its own, and it is passed on with the
        // size so that the image is made accordingly.
        const vec2 size = cursor.getExplicitSize(hasSize);
        if (auto image = KT_Cocoa::create(graphic, size, hasSize)) {
            const vec2 hotspot = cursor.getHotspot();
            shown = platform::Cursor::createWithImage(*image, { hotspot.x, hotspot.y });
        }
    }
    // A cursor without a platform form shows nothing new.
    if (!shown)
        return;
    // It is set before the move empties the local pointer. The member keeps the cursor alive while
    // it is in use and lets the destructor recognise it as this view's.
    shown->set();
    mCursor = std::move(shown);
}

// Update regions ---------------------------------------------------------------------------------------------

void KT_Brindlesky_CocoaViewAUv2::flippedUpdateRegion(const KT_Rect& region)
{
    // The region comes in top-down coordinates. Its width and height are limited to those of the
    // view, while x and y are taken as given.
    const cg::Rect frame = mView->frame();
    KT_Rect r = region;
    if (frame.w <= r.w)
        r.w = static_cast<float>(frame.w);
    if (frame.h <= r.h)
        r.h = static_cast<float>(frame.h);
    // Without an update strategy the platform collects the damage itself and mUpdateRects is not
    // used. The flip turns y = 30 with height 50 in a view 400 high into 400 - 80 = 320.
    if (!mViewMan || !mViewMan->getViewUpdateStrategy()) {
        mView->setNeedsDisplayInRect({ r.x, mWindowHeight - (r.y + r.h), r.w, r.h });
        return;
    }
    // A full list is given up: the count takes the overflow mark, the whole frame is invalidated,
    // and drawRect then paints what the platform asks for and ignores the stored rectangles.
    if (mNumUpdateRects >= kMaxUpdateRects) {
        mNumUpdateRects = kUpdateOverflow;
        mView->setNeedsDisplayInRect(frame);
        return;
    }
    for (int i = 0; i < mNumUpdateRects; ++i) {
        const KT_Rect u = unionOf(mUpdateRects[i], r);
        // Two rectangles merge if their common bounds are at most 10 percent larger than their
        // areas together. Two 10 x 10 squares side by side give 220 against 200 and merge; with a
        // gap of 10 between them the bounds are 300 and they stay apart.
        if ((area(mUpdateRects[i]) + area(r)) * 1.1f >= area(u)) {
            // The last entry fills the freed slot, so the order is not kept. The union goes
            // through the whole method again because it may now merge with others; each round
            // starts with one entry fewer, so the recursion ends.
            --mNumUpdateRects;
            if (i != mNumUpdateRects)
                mUpdateRects[i] = mUpdateRects[mNumUpdateRects];
            flippedUpdateRegion(u);
            return;
        }
    }
    mUpdateRects[mNumUpdateRects++] = r;
    mView->displayIfNeededInRect({ r.x, mWindowHeight - (r.y + r.h), r.w, r.h });
    mView->setNeedsDisplay();
}

void KT_Brindlesky_CocoaViewAUv2::doTimerBasedUpdate()
{
    if (!mViewMan)
        return;
    // Rectangles left from a time when the strategy was on are discarded once it is off.
    if (!mViewMan->getViewUpdateStrategy()) {
        mNumUpdateRects = 0;
        return;
    }
    if (mNumUpdateRects == 0)
        return;
    // drawRect sets the counter back to 0, so 100 means that many timer calls with rectangles
    // waiting and no paint in between. Testing for equality logs it once per such run.
    if (++mRedrawDebugCounter == 100)
        debugPrint("Looks like the rectangle collection aka optimized drawing does not work... switch to "
                   "classic rectangles?");
    if (!mUseLayeredRendering)
        mView->setNeedsDisplay();
}

// Events ------------------------------------------------------------------------------------------------------

// The window's events come from the host's own loop under some formats: nothing the view manager throws may
// go on into it. A press the exception interrupted is forgotten, so the next press starts afresh; its release
// will not be passed on, so the view manager ends the press now (host gestures, undo step).
template <class Work>
void KT_Brindlesky_CocoaViewAUv2::guarded(const char* where, Work&& work)
{
    // True means nothing was thrown. A handler that merely returns early from its work also ends
    // here and keeps its press state.
    if (KT_STD::runCatchingExceptions(where, std::forward<Work>(work)))
        return;
    // The pointer refers to the event of the handler that was interrupted and must not outlive
    // that call.
    mCurrentEvent = nullptr;
    mCurrentMouseButton = 0;
    mMouseDragType = 0;
    if (mViewMan)
        mViewMan->handleMouseLost();
}

// Drawing ------------------------------------------------------------------------------------------------------

bool KT_Brindlesky_CocoaViewAUv2::edgesCoincide(const KT_Rect& d) const
{
    // Tells whether the dirty rectangle is exactly the bounds of the collected ones, each edge
    // being matched by at least one of them. For (0, 0, 100, 50), the rectangles (0, 0, 20, 20)
    // and (80, 30, 20, 20) supply left 0, top 0, right 100 and bottom 50, so the answer is true. A
    // rectangle with NaN or a negative size answers false.
    if (std::isnan(d.x) || std::isnan(d.y) || std::isnan(d.w) || std::isnan(d.h) || d.right() < d.x
        || d.bottom() < d.y)
        return false;
    bool left = false, top = false, right = false, bottom = false;
    for (int i = 0; i < mNumUpdateRects; ++i) {
        const KT_Rect& u = mUpdateRects[i];
        left = left || u.x == d.x;
        top = top || u.y == d.y;
        right = right || u.right() == d.right();
        bottom = bottom || u.bottom() == d.bottom();
    }
    return left && top && right && bottom;
}

bool KT_Brindlesky_CocoaViewAUv2::paintsDamageOnItsOwn(const cg::Rect& dirty, const std::vector<cg::Rect>& rects)
{
    // Small damage spread wide (two meters at opposite corners): every control between the rectangles would be
    // drawn for nothing under the clip. Rectangles that touch or overlap are painted as their bounds, so no
    // pixel is drawn twice.
    if (rects.size() < 2)
        return false;
    double area = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        const cg::Rect& a = rects[i];
        // An empty rectangle rules out separate painting, and the caller paints the bounds.
        if (a.w <= 0 || a.h <= 0)
            return false;
        area += a.w * a.h;
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const cg::Rect& b = rects[j];
            // The comparisons include equality, so rectangles that merely share an edge count as
            // touching.
            if (a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h)
                return false;
        }
    }
    // Separate painting pays only if the pieces cover less than half of the bounds. Two 10 x 10
    // pieces in opposite corners of 100 x 100 give 400 against 10000 and are painted on their own.
    return area * 2 < dirty.w * dirty.h;
}

void KT_Brindlesky_CocoaViewAUv2::paintOne(cg::Port& port, cg::Rect rect, bool flip, bool singleForm)
{
    // For a single rectangle, a width of 0 stands for the whole view.
    if (singleForm && rect.w == 0)
        rect = mView->frame();
    KT_Rect r { static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.w),
        static_cast<float>(rect.h) };
    // The graphics state is saved around each rectangle, so a clip or transform set while painting
    // one does not reach the next. Platform rectangles need flip; those from mUpdateRects are
    // top-down already and are passed without it.
    port.saveGState();
    if (flip)
        r.y = mWindowHeight - (r.y + r.h);
    mViewMan->paintRegion(&r);
    port.restoreGState();
}

void KT_Brindlesky_CocoaViewAUv2::drawRect(platform::HostView& view, const cg::Rect& dirty,
    const std::vector<cg::Rect>& rects, cg::Port& port)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::drawRect", [&] {
        mRedrawDebugCounter = 0;
        if (!mViewMan)
            return;
        mWindowHeight = static_cast<float>(view.frame().h);
        KT_CG_Context* context = mViewMan->getWindowContext();
        if (!context)
            return;
        // The context must know port, height and scale before anything is painted. Without a
        // window the scale is 1.
        const float scale = view.hasWindow() ? static_cast<float>(view.backingScaleFactor()) : 1.0f;
        context->setCGContextRef(&port, mWindowHeight, scale);
        mViewMan->runLayoutClients();

        std::vector<cg::Rect> list = rects;
        // The dirty rectangle in top-down coordinates, to be compared with mUpdateRects.
        const KT_Rect d { static_cast<float>(dirty.x), mWindowHeight - static_cast<float>(dirty.y + dirty.h),
            static_cast<float>(dirty.w), static_cast<float>(dirty.h) };
        const bool strategy = mViewMan->getViewUpdateStrategy();
        // With the strategy on but nothing collected, the damage did not come through
        // flippedUpdateRegion, so the platform's list is reduced to its bounds and painted in one
        // go.
        if (strategy && !list.empty() && mNumUpdateRects == 0) {
            debugPrint("taking the big one. count = %d", static_cast<int>(list.size()));
            list.assign(1, dirty);
        }
        if (!strategy) {
            mNumUpdateRects = 0;
            if (paintsDamageOnItsOwn(dirty, list)) {
                for (const cg::Rect& r : list)
                    paintOne(port, r, true, false);
                return;
            }
            paintOne(port, dirty, true, true);
            return;
        }
        // When the platform names several rectangles, they are painted as given and the collected
        // ones are dropped.
        if (list.size() > 1) {
            for (const cg::Rect& r : list)
                paintOne(port, r, true, false);
            mNumUpdateRects = 0;
            return;
        }
        // Nothing usable was collected, so the platform's single rectangle is painted; with an
        // empty list nothing is.
        if (mNumUpdateRects == 0 || mNumUpdateRects == kUpdateOverflow) {
            if (list.size() == 1)
                paintOne(port, list[0], true, true);
            mNumUpdateRects = 0;
            return;
        }
        if (mViewMan->getViewUpdateStrategy()) {
            // The collected rectangles stand in for the dirty one only if their bounds are the
            // same. Otherwise the dirty rectangle itself is painted and the collection is kept,
            // because part of it may lie outside and still wait for a draw.
            if (edgesCoincide(d)) {
                paintOne(port, toCG(mUpdateRects[0]), false, false);
                for (int i = mNumUpdateRects - 1; i >= 1; --i)
                    paintOne(port, toCG(mUpdateRects[i]), false, false);
                mNumUpdateRects = 0;
            } else {
                paintOne(port, toCG(d), false, false);
            }
        } else {
            for (int i = mNumUpdateRects - 1; i >= 0; --i)
                paintOne(port, toCG(mUpdateRects[i]), false, false);
            mNumUpdateRects = 0;
        }
    });
}

// Mouse -------------------------------------------------------------------------------------------------------

vec2 KT_Brindlesky_CocoaViewAUv2::flipped(const cg::Point& viewPoint) const
{
    // In a view 400 high the platform's y = 390, near the top edge, becomes 10.
    return { static_cast<float>(viewPoint.x), static_cast<float>(mWindowHeight - viewPoint.y) };
}

void KT_Brindlesky_CocoaViewAUv2::mouseDown(platform::HostView& view, const platform::Event& event)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::mouseDown", [&] {
        // Only one button is followed at a time: a left press during a right one is ignored, and
        // rightMouseDown does the reverse.
        if (!mViewMan || mCurrentMouseButton == 2)
            return;
        // The dialog receives the point in platform coordinates, not flipped, and no press is
        // recorded for it.
        if (mViewMan->getDialogBox()) {
            // A dialog is up: its box takes the click and nothing under it hears it.
            mViewMan->handleModalMouseDown(static_cast<float>(event.location.x), static_cast<float>(event.location.y));
            return;
        }
        // The view takes the key focus from an in-place field, which ends its editing.
        mViewMan->endNativeFieldEditing();
        mCurrentMouseButton = 1;
        mMouseDragType = 0;
        mCurrentEvent = &event;
        const cg::Point screen = view.mouseLocation();
        mMouseDownLocation = event.location;
        // The offset between screen and view at the press lets mouseDragged work out view
        // positions from the global pointer.
        mMouseLocDifference = { screen.x - event.location.x, screen.y - event.location.y };
        vec2 p = flipped(event.location);
        const int modifiers = modifierBits(event.modifierFlags);
        // Modifier bit 2 is the Control click, which goes on as an ordinary press. So does a
        // double click that the control under the pointer does not accept. After a handled one
        // mMouseDragType stays 0, so neither drags nor the release are passed on.
        if (event.clickCount >= 2 && !(modifiers & 2) && mViewMan->acceptsDoubleClickAt(p, modifiers)) {
            mViewMan->handleDoubleClick(p, modifiers);
            mCurrentEvent = nullptr;
            return;
        }
        // A refused press clears the button again, and its drags and release are then ignored.
        if (mViewMan->handleMouseDown(p, modifiers))
            mMouseDragType = 1;
        else
            mCurrentMouseButton = 0;
        mCurrentEvent = nullptr;
        mMouseDownTime = event.timestamp;
        // Gives the session core the start point and time against which shouldStartDrag later
        // checks the movement.
        mSessionCore->mouseDown(event.location, event.timestamp);
    });
}

void KT_Brindlesky_CocoaViewAUv2::mouseDragged(platform::HostView& view, const platform::Event& event)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::mouseDragged", [&] {
        if (!mViewMan || mCurrentMouseButton == 2)
            return;
        // The point follows the global mouse position, so a drag goes on outside the view and the window.
        const cg::Point screen = view.mouseLocation();
        // With an offset of (600, 400) from the press, a pointer at (700, 450) on the screen lies
        // at (100, 50) in the view, and a height of 400 flips this to (100, 350).
        vec2 p { static_cast<float>(screen.x - mMouseLocDifference.x),
            static_cast<float>(mWindowHeight - (screen.y - mMouseLocDifference.y)) };
        if (mMouseDragType != 1)
            return;
        // A drag a control armed becomes a platform drag once the pointer moved far and long enough.
        if (!draggingSession() && mSessionCore->mState == KT_DragDrop::SessionCore::kSource
            && mSessionCore->mClipboard.getInitiator() != nullptr
            && mSessionCore->shouldStartDrag(event.location, event.timestamp)) {
            mDraggingSession = mSessionCore->createDragSession();
            // On the desktop the drag goes wherever the pointer goes, other programs' windows included.
            if (mDraggingSession && view.backend() == platform::HostView::Backend::X11)
                mDragSource = platform::X11DragSource::create(*mDraggingSession);
        }
        // While a desktop drag runs, movement goes to its source only and the pressed control
        // hears no more of it. Without a source, as on an off-screen view, the view manager still
        // gets the drag.
        if (mDragSource && draggingSession()) {
            mDragSource->moveTo(screen, event.modifierFlags);
            return;
        }
        mViewMan->handleMouseDrag(p);
    });
}

void KT_Brindlesky_CocoaViewAUv2::mouseUp(platform::HostView&, const platform::Event& event)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::mouseUp", [&] {
        // The mouse-up of a drag on the desktop drops it; the drag's end tells the view manager.
        if (mDragSource && draggingSession()) {
            mDragSource->drop();
            return;
        }
        // The platform keeps the mouse-up of a running drag; one that arrives here ends an armed drag.
        if (!draggingSession())
            mSessionCore->reset();
        if (!mViewMan || mCurrentMouseButton != 1)
            return;
        vec2 p = flipped(event.location);
        if (mMouseDragType == 1) {
            mViewMan->handleMouseUp(p);
            mMouseDragType = 0;
        }
        mCurrentMouseButton = 0;
    });
}

void KT_Brindlesky_CocoaViewAUv2::rightMouseDown(platform::HostView&, const platform::Event& event)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::rightMouseDown", [&] {
        if (!mViewMan || mCurrentMouseButton == 1)
            return;
        mViewMan->endNativeFieldEditing();
        mCurrentMouseButton = 2;
        mCurrentEvent = &event;
        mMouseDragType = 0;
        vec2 p = flipped(event.location);
        // A right click arrives as a Control click.
        if (mViewMan->handleMouseDown(p, modifierBits(event.modifierFlags) | 2))
            mMouseDragType = 1;
        else
            mCurrentMouseButton = 0;
        mCurrentEvent = nullptr;
    });
}

void KT_Brindlesky_CocoaViewAUv2::rightMouseDragged(platform::HostView&, const platform::Event& event)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::rightMouseDragged", [&] {
        // Unlike the left button, a right drag uses the event's own position and does not turn
        // into a desktop drag.
        if (!mViewMan || mCurrentMouseButton != 2 || mMouseDragType != 1)
            return;
        vec2 p = flipped(event.location);
        mViewMan->handleMouseDrag(p);
    });
}

void KT_Brindlesky_CocoaViewAUv2::rightMouseUp(platform::HostView&, const platform::Event& event)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::rightMouseUp", [&] {
        if (!mViewMan || mCurrentMouseButton != 2)
            return;
        if (mMouseDragType == 1) {
            vec2 p = flipped(event.location);
            mViewMan->handleMouseUp(p);
        }
        mCurrentMouseButton = 0;
        mMouseDragType = 0;
    });
}

void KT_Brindlesky_CocoaViewAUv2::mouseMoved(platform::HostView& view, const platform::Event& event)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::mouseMoved", [&] {
        if (!mViewMan)
            return;
        mCurrentEvent = &event;
        const cg::Point screen = view.mouseLocation();
        mMouseLocDifference = { screen.x - event.location.x, screen.y - event.location.y };
        mViewMan->handleMouseMoved(flipped(event.location));
        mCurrentEvent = nullptr;
    });
}

void KT_Brindlesky_CocoaViewAUv2::mouseEntered(platform::HostView& view, const platform::Event&)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::mouseEntered", [&] {
        if (!mViewMan)
            return;
        // The earlier setting is remembered here and put back by mouseExited, so the view changes
        // it only while the pointer is inside.
        mWasAcceptingMouseEvents = view.acceptsMouseMovedEvents();
        view.setAcceptsMouseMovedEvents(true);
    });
}

void KT_Brindlesky_CocoaViewAUv2::mouseExited(platform::HostView& view, const platform::Event&)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::mouseExited", [&] {
        if (!mViewMan)
            return;
        view.setAcceptsMouseMovedEvents(mWasAcceptingMouseEvents);
    });
}

float KT_Brindlesky_CocoaViewAUv2::rasterStep(float v)
{
    // Raises small steps to a full one and leaves larger ones alone: 0.3 gives 1, -0.3 gives -1,
    // 2.5 stays 2.5 and 0 stays 0.
    if (v > 0)
        return std::max(v, 1.0f);
    if (v > -1 && v < 0)
        return -1;
    return v;
}

void KT_Brindlesky_CocoaViewAUv2::scrollWheel(platform::HostView&, const platform::Event& event)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::scrollWheel", [&] {
        if (!mViewMan)
            return;
        if (mViewMan->getDialogBox()) {
            // A dialog is up: its list scrolls and nothing under it hears the wheel.
            if (event.deltaY != 0)
                mViewMan->scrollDialog(static_cast<float>(event.location.x), static_cast<float>(event.location.y),
                    rasterStep(static_cast<float>(event.deltaY)));
            return;
        }
        float d = static_cast<float>(event.deltaY);
        vec2 p = flipped(event.location);
        const int modifiers = modifierBits(event.modifierFlags);
        // With modifier bit 1 held, sideways movement is added to the vertical.
        if (modifiers & 1)
            d = d + static_cast<float>(event.deltaX);
        const char* raster = mViewMan->getPreference("All", "MouseWheel Raster", 0);
        // The preference decides only which movements pass the threshold. A delta of 0.1 becomes 1
        // and passes with "YES" but is dropped without it; a delta of 0.3 passes either way and is
        // sent as 1.
        const float t = raster && std::strcmp(raster, "YES") == 0 ? rasterStep(d) : d;
        // Written as a negation so that NaN, which fails every comparison, is dropped too.
        if (!(std::fabs(t) >= 0.2f))
            return;
        mViewMan->handleMouseWheel(p, modifiers, rasterStep(d));
    });
}

// Keys -------------------------------------------------------------------------------------------------------------

int KT_Brindlesky_CocoaViewAUv2::keyFor(const platform::Event& event)
{
    // Reduces the event to one character code. The text is converted to Mac Roman and its first
    // byte taken; if the text is empty, cannot be converted or does not fit the buffer, c stays 0
    // and the key code has to decide.
    char c = 0;
    if (!event.characters.empty()) {
        char buffer[7] = {};
        if (CFStringRef text = CFStringCreateWithCString(nullptr, event.characters.c_str(), kCFStringEncodingUTF8)) {
            if (CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingMacRoman))
                c = buffer[0];
            CFRelease(text);
        }
    }
    // Home, End, Page Up and Page Down as their classic character codes (the dialog's list takes them).
    switch (event.keyCode) {
    case platform::kKeyCodeHome: return 1;
    case platform::kKeyCodeEnd: return 4;
    case platform::kKeyCodePageUp: return 11;
    case platform::kKeyCodePageDown: return 12;
    default: break;
    }
    // Used only when the text gave nothing. The order is not straight: 125 gives 31 and 126 gives
    // 30.
    if (c == 0) {
        switch (event.keyCode) {
        case 123: c = 28; break;
        case 124: c = 29; break;
        case 125: c = 31; break;
        case 126: c = 30; break;
        case 127: c = 8; break;
        default: break;
        }
    }
    // Both delete codes arrive as 8, so the receiver has to know only one.
    if (c == 127)
        c = 8;
    // Mac Roman codes above 127 come out negative: 138 becomes -118. Receivers have to compare
    // with signed values.
    return static_cast<signed char>(c);
}

bool KT_Brindlesky_CocoaViewAUv2::keyDown(platform::HostView&, const platform::Event& event)
{
    // A key whose handling threw was ours: it is answered used, so the host does not act on it as well.
    bool used = true;
    guarded("KT_Brindlesky_CocoaViewAUv2::keyDown", [&] { used = takesKey(event); });
    return used;
}

bool KT_Brindlesky_CocoaViewAUv2::takesKey(const platform::Event& event)
{
    if (!mViewMan)
        return false;
    // Escape ends a drag on the desktop without a drop.
    if (event.keyCode == platform::kKeyCodeEscape && mDragSource && draggingSession()) {
        mDragSource->cancel();
        return true;
    }
    // A shown field or panel is the first responder: it sees the key first; so does a dialog's focused field.
    if (mNativeUI && mNativeUI->keyDown(event))
        return true;
    if (mViewMan->dialogTextKeyDown(event))
        return true;
    // A key the view manager does not take goes on to the host (the superclass's keyDown:).
    return mViewMan->handleKeyEvent(keyFor(event), modifierBits(event.modifierFlags)) != 0;
}

bool KT_Brindlesky_CocoaViewAUv2::keepsKeyboard(platform::HostView&)
{
    // If the question throws, the answer stays false.
    bool keeps = false;
    guarded("KT_Brindlesky_CocoaViewAUv2::keepsKeyboard", [&] { keeps = mViewMan && mViewMan->keepsKeyboard(); });
    return keeps;
}

// Window --------------------------------------------------------------------------------------------------------

void KT_Brindlesky_CocoaViewAUv2::windowDidBecomeKey(platform::HostView&)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::windowDidBecomeKey", [&] {
        if (mViewMan)
            mViewMan->windowDidBecomeKey();
    });
}

void KT_Brindlesky_CocoaViewAUv2::windowDidResignKey(platform::HostView&)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::windowDidResignKey", [&] {
        if (mViewMan)
            mViewMan->windowDidResignKey();
    });
}

void KT_Brindlesky_CocoaViewAUv2::mouseDownInWindowOutsideView(platform::HostView&, const platform::Event&)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::mouseDownInWindowOutsideView", [&] {
        if (mViewMan)
            mViewMan->mouseDownOutsideView();
    });
}

void KT_Brindlesky_CocoaViewAUv2::pressLost(platform::HostView&)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::pressLost", [&] {
        // The running drag owns the press and goes on. Otherwise an armed drag is reset and the
        // view manager told, since no release will follow.
        if (mDragSource && draggingSession())
            return;
        if (!draggingSession())
            mSessionCore->reset();
        mCurrentMouseButton = 0;
        mMouseDragType = 0;
        if (mViewMan)
            mViewMan->handleMouseLost();
    });
}

void KT_Brindlesky_CocoaViewAUv2::viewWillMoveToWindow(platform::HostView& view, bool inWindow)
{
    guarded("KT_Brindlesky_CocoaViewAUv2::viewWillMoveToWindow", [&] {
        if (inWindow) {
            // The call comes before the move, so hasWindow still describes the old state: the
            // connections are built on entering from no window, not on a change from one window to
            // another. A borrowed interface is left alone.
            if (!view.hasWindow() && mViewInterface && mResponsibleForViewInterface)
                mViewInterface->buildNativeConnections();
            if (mViewMan)
                mViewMan->windowAttached();
            return;
        }
        // The reverse of the way in: the view manager lets go of the window before the connections
        // are removed.
        if (mViewMan)
            mViewMan->windowDetached();
        if (mViewInterface && mResponsibleForViewInterface)
            mViewInterface->removeNativeConnections();
    });
}
