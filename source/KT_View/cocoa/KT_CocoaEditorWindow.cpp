/*
 * Joins a host view and a view manager by raw pointers, has the GUI sized before embedding, and on
 * closing destroys the view before the manager.
 */
#include "KT_CocoaEditorWindow.h"

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_View_Interface.h"

KT_CocoaEditorWindow::KT_CocoaEditorWindow(KT_View_Interface* viewInterface, void* hostEditor,
    const KT_ProcessDescription& info, const Options& options)
    : mViewInterface(viewInterface)
{
    mView = std::make_unique<KT_Brindlesky_CocoaViewAUv2>(options.frame, options.backend);
    mView->setViewInterface(viewInterface, false);
    mViewMan = new KT_Cocoa_ViewMan(viewInterface, 0, hostEditor, mView.get());
    // Must precede setUpGUI, which picks the skin folder once from this value; empty falls back to
    // the product's folder.
    mViewMan->setDataFolder(options.dataFolder);
    mView->setViewMan(mViewMan, false);
    mViewMan->setPluginInfo(info);
    mViewMan->setUpGUI(info, mGuiBounds);
    if (options.embedNow)
        mEmbedded = mView->embed(options.parentWindow, &mGuiBounds);
}

KT_CocoaEditorWindow::~KT_CocoaEditorWindow()
{
    mView->removeFromSuperview();
    mView->setViewInterface(nullptr, false);
    mView->setViewMan(nullptr, false);
    mView.reset();
    if (mViewInterface)
        mViewInterface->releaseModulePresetLists();
    mViewMan->beforeDelete();
    // Also invalidates the run-loop timer, whose callback holds this raw pointer.
    delete mViewMan;
}

void KT_CocoaEditorWindow::tick(int n)
{
    for (int i = 0; i < n; ++i) {
        mView->platformView().processPendingEvents();
        // Called directly, so exceptions reach the caller instead of being logged as on the timer
        // path.
        KT_Cocoa_ViewMan::viewTimerFired(mViewMan);
    }
    mView->platformView().displayIfNeeded();
}
