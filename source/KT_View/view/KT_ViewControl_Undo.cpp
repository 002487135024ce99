#include "KT_ViewControl_Undo.h"
#include "KT_PresetListBase.h"

#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kSource = "source/KT_View/view/KT_ViewControl_Undo";

bool isNumericKind(int kind)
{
    return kind == 0 || kind == 1 || kind == 2 || kind == 5;
}

KT_View_Interface* viewInterfaceOf(KT_ViewMan* viewMan)
{
    return viewMan ? viewMan->getViewInterface() : nullptr;
}

uint8_t* copyBlock(const void* data, int length)
{
    auto* block = static_cast<uint8_t*>(KT_STD::trackedAlloc(size_t(length), 16, kSource, __LINE__));
    if (block && data)
        std::memcpy(block, data, size_t(length));
    else if (block)
        std::memset(block, 0, size_t(length));
    return block;
}

void freeBlock(uint8_t*& block)
{
    if (block)
        KT_STD::trackedFree(block, kSource, __LINE__);
    block = nullptr;
}

} // namespace

KT_ViewControl_ParameterUndo::KT_ViewControl_ParameterUndo(KT_ViewMan* viewMan, const char* name,
    KT_parameter* parameter, KT_ViewControl* control)
    : KT_ViewControl_ParameterUndo(viewMan, name, control)
{
    mParameter = parameter;
    captureBefore();
}

KT_ViewControl_ParameterUndo::KT_ViewControl_ParameterUndo(KT_ViewMan* viewMan, const char* name,
    KT_ViewControl* control)
    : KT_UndoObject(name)
    , mView(viewMan)
    , mControl(control)
{
    mViewMan = viewMan;
}

KT_ViewControl_ParameterUndo::~KT_ViewControl_ParameterUndo()
{
    freeBlock(mBlockBefore);
    freeBlock(mBlockAfter);
}

void KT_ViewControl_ParameterUndo::captureBefore()
{
    KT_parameter* p = parameter();
    KT_View_Interface* vi = viewInterfaceOf(mView);
    if (!p || !vi)
        return;
    const void* value = vi->getParameterValue(p->ParamID);
    if (isNumericKind(p->kind())) {
        mBefore = value ? *static_cast<const float*>(value) : 0.0f;
    } else if (p->kind() == KT_parameter::kKindData) {
        mBlockLength = static_cast<int>(p->max);
        if (mBlockLength > 0)
            mBlockBefore = copyBlock(value, mBlockLength);
    }
}

float KT_ViewControl_ParameterUndo::currentValue() const
{
    KT_View_Interface* vi = viewInterfaceOf(mView);
    KT_parameter* p = parameter();
    const void* value = vi && p ? vi->getParameterValue(p->ParamID) : nullptr;
    return value ? *static_cast<const float*>(value) : 0.0f;
}

bool KT_ViewControl_ParameterUndo::finish()
{
    KT_parameter* p = parameter();
    if (!p)
        return true;
    if (isNumericKind(p->kind())) {
        mAfter = currentValue();
        return mAfter != mBefore || std::isnan(mAfter) || std::isnan(mBefore);
    }
    if (p->kind() != KT_parameter::kKindData)
        return true;
    if (mBlockLength <= 0 || !mBlockBefore)
        return false;
    KT_View_Interface* vi = viewInterfaceOf(mView);
    const void* now = vi ? vi->getParameterValue(p->ParamID) : nullptr;
    if (!now || std::memcmp(now, mBlockBefore, size_t(mBlockLength)) == 0)
        return false;
    freeBlock(mBlockAfter);
    mBlockAfter = copyBlock(now, mBlockLength);
    return true;
}

void KT_ViewControl_ParameterUndo::apply(bool before)
{
    KT_parameter* p = parameter();
    KT_View_Interface* vi = viewInterfaceOf(mView);
    if (p && vi) {
        if (isNumericKind(p->kind())) {
            const float value = before ? mBefore : mAfter;
            vi->view_setParameter(p->ParamID, &value);
        } else if (p->kind() == KT_parameter::kKindData) {
            if (uint8_t* block = before ? mBlockBefore : mBlockAfter)
                vi->view_setParameter(p->ParamID, block);
        }
    }
    if (KT_ViewControl* control = mControl.get())
        control->reveal();
}

void KT_ViewControl_ParameterUndo::undo()
{
    apply(true);
}

void KT_ViewControl_ParameterUndo::redo()
{
    apply(false);
}

KT_ViewControl_ParameterUndoPort::KT_ViewControl_ParameterUndoPort(KT_ViewMan* viewMan, const char* name, int port,
    KT_ViewControl* control)
    : KT_ViewControl_ParameterUndo(viewMan, name, control)
    , mPort(port)
{
    captureBefore();
}

KT_parameter* KT_ViewControl_ParameterUndoPort::parameter() const
{
    KT_ViewControl* control = mControl.get();
    KT_ViewControlPort* port = control ? control->getPort(mPort) : nullptr;
    return port ? port->parameter : nullptr;
}

float KT_ViewControl_ParameterUndoPort::currentValue() const
{
    KT_ViewControl* control = mControl.get();
    KT_ViewControlPort* port = control ? control->getPort(mPort) : nullptr;
    return port ? port->cache.f : 0.0f;
}

KT_ViewControl_BoundsUndo::KT_ViewControl_BoundsUndo(const char* name, KT_ViewControl* control, bool resize)
    : KT_UndoObject(name)
    , mControl(control)
    , mBefore(*control->getPosition())
    , mResize(resize)
{
}

bool KT_ViewControl_BoundsUndo::finish()
{
    KT_ViewControl* control = mControl.get();
    if (!control)
        return false;
    mAfter = *control->getPosition();
    // Written so that a NaN on either side counts as a change.
    return !(mAfter.x == mBefore.x && mAfter.y == mBefore.y && mAfter.w == mBefore.w && mAfter.h == mBefore.h);
}

void KT_ViewControl_BoundsUndo::restore(const KT_Rect& box)
{
    KT_ViewControl* control = mControl.get();
    if (!control)
        return;
    const KT_Rect current = *control->getPosition();
    const float dx = box.x - current.x;
    const float dy = box.y - current.y;
    if (mResize)
        control->changeBounds(false, -dx, -dy, (box.w - current.w) + dx, (box.h - current.h) + dy);
    else
        control->moveBy(false, false, dx, dy);
}

void KT_ViewControl_BoundsUndo::undo()
{
    restore(mBefore);
}

void KT_ViewControl_BoundsUndo::redo()
{
    restore(mAfter);
}

KT_ViewControl_DeleteUndo::KT_ViewControl_DeleteUndo(const char* name, KT_ViewControl* control)
    : KT_UndoObject(name)
    , mControl(control)
    , mParent(control->parentControl())
    , mPrevious(dynamic_cast<KT_ViewControl*>(control->prev))
    , mHadParent(control->parentControl() != nullptr)
{
}

KT_ViewControl_DeleteUndo::~KT_ViewControl_DeleteUndo()
{
    // A done record holds the control out of the tree, alone; so does an undone one whose parent went away
    // meanwhile, as there was nowhere to put the control back.
    KT_ViewControl* control = mControl.get();
    const bool parentGone = mHadParent && !mParent.get();
    if ((mDone || parentGone) && control && !control->parent && !control->prev && !control->next)
        delete control;
}

bool KT_ViewControl_DeleteUndo::finish()
{
    KT_ViewControl* control = mControl.get();
    if (!control)
        return true;
    control->remove();
    control->setDisposeFlag(true, false);
    if (KT_ViewControl* parent = mParent.get())
        parent->invalidate();
    return true;
}

void KT_ViewControl_DeleteUndo::undo()
{
    KT_ViewControl* control = mControl.get();
    if (!control)
        return;
    KT_ViewControl* parent = mParent.get();
    KT_ViewControl* previous = mPrevious.get();
    // The recorded sibling may have left the tree since (deleted by a later step that stays done); linking
    // after it would hang this control on a detached node, so it then comes back as the parent's first.
    const bool previousInPlace = previous && previous->parent == parent && !previous->isDisposed()
        && (parent || previous->prev || previous->next);
    if (previousInPlace) {
        control->insertAfter(previous);
    } else if (parent) {
        if (parent->firstChild) {
            control->insertBefore(parent->firstChild);
        } else {
            parent->firstChild = control;
            control->parent = parent;
        }
    } else if (mHadParent) {
        // The parent went away while the control was out: nowhere to put it back.
        return;
    }
    control->setDisposeFlag(false, false);
    control->invalidate();
}

void KT_ViewControl_DeleteUndo::redo()
{
    finish();
}

KT_ViewControl_StateUndo::KT_ViewControl_StateUndo(KT_ViewMan* viewMan, const char* name, void* owner)
    : KT_UndoObject(name)
    , mView(viewMan)
    , mOwner(owner)
{
    mViewMan = viewMan;
    debugPrint("KT_ViewControl_StateUndo");
    if (mView)
        captureState(mBefore);
}

void KT_ViewControl_StateUndo::captureState(Snapshot& snapshot)
{
    KT_View_Interface* vi = viewInterfaceOf(mView);
    if (!vi)
        return;
    snapshot.state = vi->getStateInfo("Presets");
    if (KT_PresetListBase* list = vi->getModulePresetList("Presets")) {
        snapshot.presetExtension = list->getCurrentPresetExtension();
        snapshot.presetName = list->getCurrentPresetName();
        // Without a selected folder the path keeps what it held.
        if (std::string folder = list->getSelectedFolderTreePath(); !folder.empty())
            snapshot.folderPath = std::move(folder);
    }
}

bool KT_ViewControl_StateUndo::finish()
{
    captureState(mAfter);
    return !mAfter.state.empty();
}

void KT_ViewControl_StateUndo::apply(const Snapshot& snapshot)
{
    KT_View_Interface* vi = viewInterfaceOf(mView);
    if (!vi)
        return;
    vi->setStateInfo(snapshot.state.data(), static_cast<int>(snapshot.state.size()), "Presets");
    // The engine's state holds the preset's record (name and folders); the list follows it, so that the
    // browser shows the preset the state came from, not the one loaded after it.
    if (KT_PresetListBase* list = vi->getModulePresetList("Presets"))
        list->applyPresetChange(snapshot.presetName, snapshot.presetExtension, 0, false);
    mView->requestReconnect();
}

void KT_ViewControl_StateUndo::undo()
{
    apply(mBefore);
}

void KT_ViewControl_StateUndo::redo()
{
    apply(mAfter);
}
