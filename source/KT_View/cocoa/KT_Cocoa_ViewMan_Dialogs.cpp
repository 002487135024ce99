// Described dialogs over the editor window: the box lies on top of the control
// tree, laid out in the editor's points (origin bottom left, as the drawing port
// takes them) and drawn at the GUI scale, so its text is the size of the text
// around it; the host view routes clicks to it while it is up.

#include "KT_Cocoa_ViewMan.h"

#include "KT_Brindlesky_CocoaViewAUv2.h"
#include "KT_CG_Context.h"
#include "KT_DialogBuilder.h"
#include "KT_DialogDrawing.h"
#include "KT_DialogHost.h"
#include "KT_HiddenEditors.h"

KT_Rect KT_Cocoa_ViewMan::DialogSurface::frame() const
{
    if (!mOwner.mHostView)
        return {};
    const cg::Rect f = mOwner.mHostView->platformView().frame();
    const double scale = mOwner.dialogScale();
    return { 0, 0, static_cast<float>(f.w / scale), static_cast<float>(f.h / scale) };
}

void KT_Cocoa_ViewMan::DialogSurface::addDialogBox(KT_Dialog::DrawnBox& box)
{
    shown = &box;
    mOwner.redrawDialog();
}

void KT_Cocoa_ViewMan::DialogSurface::removeDialogBox(KT_Dialog::DrawnBox& box)
{
    if (shown != &box)
        return;
    shown = nullptr;
    mOwner.redrawDialog();
}

KT_Dialog::DialogView* KT_Cocoa_ViewMan::getDialogView()
{
    // Nothing is drawn for the user to answer over a window the host hid.
    if (!mHostView || KT_HiddenEditors::isHidden(this))
        return nullptr;
    if (!mDialogSurface)
        mDialogSurface = std::make_unique<DialogSurface>(*this);
    return mDialogSurface.get();
}

const KT_Dialog::DrawnBox* KT_Cocoa_ViewMan::getDialogBox() const
{
    return mDialogSurface ? mDialogSurface->shown : nullptr;
}

void KT_Cocoa_ViewMan::redrawDialog()
{
    if (mHostView)
        mHostView->platformView().setNeedsDisplay();
}

void KT_Cocoa_ViewMan::drawDialogOver()
{
    const KT_Dialog::DrawnBox* box = getDialogBox();
    if (!box || !mContext || !mContext->getPort())
        return;
    cg::Port& port = *mContext->getPort();
    const float scale = dialogScale();
    port.saveGState();
    port.scaleCTM(scale, scale);
    KT_Dialog::drawDialogBox(*box, port);
    port.restoreGState();
}

float KT_Cocoa_ViewMan::dialogScale() const
{
    return getGuiScale() > 0 ? getGuiScale() : 1.0f;
}

bool KT_Cocoa_ViewMan::handleModalKey(int key, int modifiers)
{
    const bool boxUp = getDialogBox() != nullptr;
    const bool taken = KT_ViewMan::handleModalKey(key, modifiers);
    // Typing, the focus ring and the box's leaving all show.
    if (boxUp)
        redrawDialog();
    return taken;
}

bool KT_Cocoa_ViewMan::dialogTextKeyDown(const platform::Event& event)
{
    KT_Dialog::Delegate* dialog = getDialogBox() ? getModalHandler() : nullptr;
    if (!dialog || !dialog->handleTextKeyDown(event))
        return false;
    redrawDialog();
    return true;
}

bool KT_Cocoa_ViewMan::handleModalMouseDown(float x, float y)
{
    const bool boxUp = getDialogBox() != nullptr;
    // The host view's pixels to the box's points.
    const float scale = dialogScale();
    const bool taken = KT_ViewMan::handleModalMouseDown(x / scale, y / scale);
    if (boxUp)
        redrawDialog();
    return taken;
}

bool KT_Cocoa_ViewMan::scrollDialog(float x, float y, float delta)
{
    const float scale = dialogScale();
    const bool taken = handleModalScrollWheel(x / scale, y / scale, delta);
    if (getDialogBox())
        redrawDialog();
    return taken;
}
