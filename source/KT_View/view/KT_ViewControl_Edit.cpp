#include "KT_ViewControl.h"

#include "KT_ViewControl_Undo.h"
#include "KT_ViewMan.h"

void KT_ViewControl::setEditMode(bool on)
{
    mEditState = on ? (mEditState | kEditMode) : (mEditState & ~kEditMode);
    if (KT_ViewControl* child = firstChildControl())
        child->setEditMode(on);
    if (KT_ViewControl* sibling = nextControl())
        sibling->setEditMode(on);
    invalidate();
}

void KT_ViewControl::setDisposeFlag(bool on, bool withSiblings)
{
    mEditState = on ? (mEditState | kEditDisposed) : (mEditState & ~kEditDisposed);
    if (KT_ViewControl* child = firstChildControl())
        child->setDisposeFlag(on, true);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->setDisposeFlag(on, true);
}

void KT_ViewControl::deleteWithUndo()
{
    addEditUndo("delete control", 4, false, false);
}

void KT_ViewControl::addEditUndo(const char* name, int type, bool withChildren, bool withSiblings)
{
    KT_UndoObject* record = nullptr;
    if (type == 0 || type == 1)
        record = new KT_ViewControl_BoundsUndo(name, this, type == 0);
    else if (type == 4)
        record = new KT_ViewControl_DeleteUndo(name, this);
    if (record) {
        if (mView)
            mView->addUndo(record);
        else
            delete record;
    }
    if (withChildren)
        if (KT_ViewControl* child = firstChildControl())
            child->addEditUndo(name, type, true, true);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->addEditUndo(name, type, withChildren, true);
    if (mNextSelected)
        mNextSelected->addEditUndo(name, type, false, false);
}
