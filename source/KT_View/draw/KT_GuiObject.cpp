/*
 * Gives tree objects a bounded name, an id from their view manager and edit flags, and walks the
 * tree to change flags, log or find objects. The walks go through firstChild and next: a child
 * call covers that child's following siblings as well, so starting at the first child reaches the
 * whole subtree.
 */
#include "KT_GuiObject.h"

#include "KT_IViewServices.h"
#include "KT_Log.h"

#include <cstdio>
#include <cstring>

KT_GuiObject::KT_GuiObject(KT_IViewServices* viewMan)
    : mViewMan(viewMan)
{
    flags = kInitialFlags;
    mId = viewMan ? viewMan->nextId() : 0;
}

void KT_GuiObject::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageMarker)
        debugPrint("\xC2\xA7\xC2\xA7\xC2\xA7 \xC2\xB6\xC2\xB6\xC2\xB6 \xC2\xA7\xC2\xA7\xC2\xA7");
    KT_Tree::receiveMessage(sender, message, value, data);
}

void KT_GuiObject::setName(const char* name)
{
    if (!name) {
        mName[0] = 0;
        return;
    }
    // strncpy writes no terminator when the name fills the 31 bytes, hence the explicit zero in
    // the last one.
    std::strncpy(mName, name, sizeof(mName) - 1);
    mName[sizeof(mName) - 1] = 0;
}

void KT_GuiObject::setEditFlags(bool editable, bool immutable, bool withFollowingSiblings)
{
    // Clears both edit bits before setting them anew; the message-class bits in the same word must
    // survive.
    flags = (flags & ~(kFlagEditable | kFlagImmutable)) | (editable ? kFlagEditable : 0)
        | (immutable ? kFlagImmutable : 0);
    // The first child passes the bits on to its own following siblings: the whole subtree changes.
    if (auto* child = dynamic_cast<KT_GuiObject*>(firstChild))
        child->setEditFlags(editable, immutable, true);
    if (withFollowingSiblings)
        if (auto* sibling = dynamic_cast<KT_GuiObject*>(next))
            sibling->setEditFlags(editable, immutable, true);
}

void KT_GuiObject::receiveCom(const char*, const char*)
{
}

void KT_GuiObject::dump()
{
    debugPrint("%s @ %X", mName, static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    if (auto* child = dynamic_cast<KT_GuiObject*>(firstChild))
        child->dump();
    if (auto* sibling = dynamic_cast<KT_GuiObject*>(next))
        sibling->dump();
}

int KT_GuiObject::getProperties(KT_View_Property*, int)
{
    return 0;
}

void KT_GuiObject::setDefaultName(const char* base)
{
    char name[64];
    // The id comes last, so a base of 31 or more characters pushes it out of the stored name.
    std::snprintf(name, sizeof name, "%s %d", base ? base : "", mId);
    setName(name);
}

KT_GuiObject* KT_GuiObject::findByName(KT_Tree* start, const char* text)
{
    if (!text)
        return nullptr;
    // Siblings in a loop, children by recursion: long sibling lists do not nest calls.
    for (KT_Tree* node = start; node; node = node->next) {
        auto* object = dynamic_cast<KT_GuiObject*>(node);
        // Stored names end after 31 characters, so a longer text finds nothing, not even the
        // object that was named with it.
        if (object && std::strncmp(object->mName, text, sizeof object->mName) == 0
            && std::strlen(text) < sizeof object->mName)
            return object;
        if (KT_GuiObject* found = findByName(node->firstChild, text))
            return found;
    }
    return nullptr;
}
