#include "KT_UndoObject.h"

KT_UndoObject::KT_UndoObject(const char* name)
{
    setName(name);
}

void KT_UndoObject::prepare()
{
}

bool KT_UndoObject::finish()
{
    return false;
}

void KT_UndoObject::undo()
{
}

void KT_UndoObject::redo()
{
}

namespace {

KT_UndoObject* asRecord(KT_Tree* node)
{
    return dynamic_cast<KT_UndoObject*>(node);
}

} // namespace

void KT_UndoObject::prepareAll(bool onlyThis)
{
    prepare();
    if (KT_UndoObject* child = asRecord(firstChild))
        child->prepareAll(false);
    if (!onlyThis)
        if (KT_UndoObject* sibling = asRecord(next))
            sibling->prepareAll(false);
}

bool KT_UndoObject::finishAll(bool onlyThis)
{
    bool changed = finish();
    if (KT_UndoObject* child = asRecord(firstChild))
        changed = child->finishAll(false) || changed;
    if (!onlyThis)
        if (KT_UndoObject* sibling = asRecord(next))
            changed = sibling->finishAll(false) || changed;
    return changed;
}

void KT_UndoObject::undoAll(bool onlyThis)
{
    undo();
    if (KT_UndoObject* child = asRecord(firstChild))
        child->undoAll(false);
    if (!onlyThis)
        if (KT_UndoObject* sibling = asRecord(next))
            sibling->undoAll(false);
    mDone = false;
}

void KT_UndoObject::redoAll(bool onlyThis)
{
    redo();
    if (KT_UndoObject* child = asRecord(firstChild))
        child->redoAll(false);
    if (!onlyThis)
        if (KT_UndoObject* sibling = asRecord(next))
            sibling->redoAll(false);
    mDone = true;
}

KT_UndoObject* KT_UndoObject::lastDone()
{
    KT_UndoObject* record = this;
    while (KT_UndoObject* following = asRecord(record->next)) {
        if (!following->mDone)
            break;
        record = following;
    }
    return record->mDone ? record : nullptr;
}

KT_UndoObject* KT_UndoObject::firstUndone()
{
    for (KT_Tree* node = this; node; node = node->next)
        if (KT_UndoObject* record = asRecord(node); record && !record->mDone)
            return record;
    return nullptr;
}
