// Drops over the view: the control under the drag point that takes drops is
// told when the drag enters, moves over and leaves it, and takes the drop.

#include "KT_ViewMan.h"

#include "KT_Dialog.h"
#include "KT_DragDrop.h"
#include "KT_FileTypes.h"
#include "KT_Log.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"

namespace {

KT_DragDrop::Receiver* receiverOf(KT_ViewControl* control)
{
    return dynamic_cast<KT_DragDrop::Receiver*>(control);
}

} // namespace

int KT_ViewMan::dragUpdated(KT_DragDrop::Session* session)
{
    if (!session)
        return 0;
    if (mDropReceiver) {
        session->setFeedback(mDropReceiver->dragUpdated(session));
        return session->getOperation();
    }
    KT_DragDrop::Receiver* previous = receiverOf(mSelectedControl);
    KT_ViewControl* hit = mRoot ? mRoot->findControlAt({ session->getX(), session->getY() }, false, nullptr) : nullptr;
    KT_DragDrop::Receiver* next = receiverOf(hit);
    if (next && next == previous) {
        session->setFeedback(next->dragUpdated(session));
    } else if (next != previous) {
        // The view's own drag leaves its source for another control: the press it came from is over.
        endDraggedPress(mLastMouse);
        if (previous) {
            session->clearFeedback();
            previous->dragExited(session);
        }
        mSelectedControl = hit;
        if (next) {
            next->dragEntered(session);
            session->setFeedback(next->dragUpdated(session));
        }
    }
    if (!next)
        session->clearFeedback();
    return session->getOperation();
}

int KT_ViewMan::performDrop(KT_DragDrop::Session* session)
{
    if (!session)
        return 0;
    // A box is up (and its caller may wait in a nested loop): a drop could put another box over it, which would
    // leave the first unanswered.
    if (mModalHandler || KT_Dialog::isMessageBoxOpen()) {
        debugPrint("KT_ViewMan::performDrop: refused while a dialog is up");
        return 0;
    }
    if (mDropReceiver)
        return mDropReceiver->handleDrop(session) ? 1 : 0;
    KT_ViewControl* hit = mRoot ? mRoot->findControlAt({ session->getX(), session->getY() }, false, nullptr) : nullptr;
    KT_DragDrop::Receiver* receiver = receiverOf(hit);
    return receiver && receiver->handleDrop(session) ? 1 : 0;
}

void KT_ViewMan::dragExited(KT_DragDrop::Session* session)
{
    if (!session)
        return;
    if (mDropReceiver)
        mDropReceiver->dragExited(session);
    if (KT_DragDrop::Receiver* receiver = receiverOf(mSelectedControl))
        receiver->dragExited(session);
    // The drag left: no text and no operation stay shown.
    session->setFeedback(KT_DragDrop::DropFeedback { 0, std::string(), std::string(), std::string(), 0 });
    endDraggedPress(mLastMouse);
}

void KT_ViewMan::dragSessionEnded(KT_DragDrop::Session* session, vec2 endPoint)
{
    endDraggedPress(globalToLocal(endPoint));
    mSelectedControl = nullptr;
    handleMouseMoved(endPoint);
    // A drag out of a preset list may have moved or copied its files: the lists of that module reread them.
    if (!session || !mViewInterface)
        return;
    if (KT_Clipboard::Initiator* initiator = session->getClipboard().getInitiator())
        mViewInterface->refreshModulePresetLists(initiator->getDragLabel().c_str());
}

KT_DragDrop::Session* KT_ViewMan::beginDragSession(KT_Clipboard::Initiator*, vec2)
{
    return nullptr;
}

KT_DragDrop::Session* KT_ViewMan::beginDropSession(KT_DragDrop::SessionCore*)
{
    return nullptr;
}

KT_DragDrop::Session* KT_ViewMan::replaceDragSession(KT_DragDrop::SessionCore* core)
{
    mDragSession = std::make_unique<KT_DragDrop::Session>(core);
    mHovered = nullptr;
    mLastHover = { -1, -1 };
    mHoverAccepted = false;
    setCursor(nullptr);
    return mDragSession.get();
}

void KT_ViewMan::releaseDragSession()
{
    mDragSession.reset();
}

void KT_ViewMan::addFilesToClipboard(const std::vector<std::string>& paths, KT_Clipboard::Clipboard& clipboard)
{
    for (const std::string& path : paths) {
        const KT_Parser::TypeScanResult scan = KT_Parser::determinteTypeFromFile(path, std::string(mPluginInfo.sub));
        if (scan.type == KT_Clipboard::kNone)
            continue;
        KT_Clipboard::Item item;
        item.addFile(path, scan.type);
        item.setUserData(KT_Clipboard::kUD_DropSource, KT_Clipboard::kExternal);
        if (!scan.product.empty())
            item.addString(scan.product, KT_Clipboard::kSubProduct);
        if (!scan.module.empty())
            item.addString(scan.module, KT_Clipboard::kShortModuleType);
        clipboard.addItem(item);
    }
}
