#include "KT_GuiObject.h"

#include <cstring>

KT_GuiObject::KT_GuiObject(KT_IViewServices* viewMan)
    : mViewMan(viewMan)
{
}

void KT_GuiObject::setName(const char* name)
{
    if (!name) {
        mName[0] = 0;
        return;
    }
    std::strncpy(mName, name, sizeof(mName) - 1);
    mName[sizeof(mName) - 1] = 0;
}

void KT_GuiObject::setEditFlags(bool editable, bool immutable, bool recursive)
{
    flags = (flags & ~(kFlagEditable | kFlagImmutable)) | (editable ? kFlagEditable : 0)
        | (immutable ? kFlagImmutable : 0);
    if (!recursive)
        return;
    // Each child passes the call on to its own following siblings.
    if (auto* child = dynamic_cast<KT_GuiObject*>(firstChild))
        child->setEditFlags(editable, immutable, true);
    if (auto* sibling = dynamic_cast<KT_GuiObject*>(next))
        sibling->setEditFlags(editable, immutable, true);
}
