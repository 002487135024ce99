/*
 * Keeps objects in a flat array that grows by reallocation and closes a gap with its last entry,
 * so indices and order are not stable. broadcast filters by the flags copied in addObject, not by
 * the object's current ones. Since a receiver can change the array in the middle of a broadcast,
 * no pointer into it may be held across a delivery.
 */
#include "KT_ObjectHost.h"
#include "KT_Console.h"

#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_NameCell.h"
#include "KT_Object.h"

#include <cstdio>
#include <cstring>

namespace {

KT_ObjectHost::Entry* allocateEntries(int capacity)
{
    if (capacity <= 0)
        return nullptr;
    const size_t bytes = static_cast<size_t>(capacity) * sizeof(KT_ObjectHost::Entry);
    auto* entries = static_cast<KT_ObjectHost::Entry*>(KT_STD::trackedAlloc(bytes, 16, __FILE__, __LINE__));
    std::memset(static_cast<void*>(entries), 0, bytes);
    return entries;
}

// The step grows with the size, so that large registries are copied less often: 0 becomes 10, 99
// becomes 109, 100 becomes 200.
int grownCapacity(int capacity)
{
    if (capacity <= 99)
        return capacity + 10;
    if (capacity <= 999)
        return capacity + 100;
    if (capacity <= 9999)
        return capacity + 1000;
    if (capacity <= 99999)
        return capacity + 10000;
    return capacity + 100000;
}

} // namespace

KT_ObjectHost::KT_ObjectHost(int capacity_)
    : capacity(capacity_ > 0 ? capacity_ : 0)
{
    entries = allocateEntries(capacity);
    copyName(name, "ObjectHost");
}

KT_ObjectHost::~KT_ObjectHost()
{
    // The message comes before the array is freed so that the objects, which outlive the registry,
    // drop their host pointer. An override of receiveMessage has to pass message 0 on to the base
    // for that.
    for (int i = 0; i < count; ++i) {
        KT_Object* object = entries[i].object;
        object->receiveMessage(nullptr, KT_Object::kMessageHostGone, 0, this);
        debugPrint("Object still alive while shutting down: %s", object->getName());
    }
    if (entries)
        KT_STD::trackedFree(entries, __FILE__, __LINE__);
}

void KT_ObjectHost::setHostName(const char* newName)
{
    std::memset(name, 0, sizeof(name));
    copyName(name, newName);
}

void KT_ObjectHost::grow()
{
    KT_STD::consolePrintf("Number of Objects exceeded %d. Please increase initial size in KT_Host!\n", capacity);
    const int newCapacity = grownCapacity(capacity);
    Entry* newEntries = allocateEntries(newCapacity);
    // Only the used entries are copied; the rest are zero from the allocation. The old array is
    // freed after the copy has been made.
    if (count > 0)
        std::memcpy(static_cast<void*>(newEntries), entries, static_cast<size_t>(count) * sizeof(Entry));
    if (entries)
        KT_STD::trackedFree(entries, __FILE__, __LINE__);
    entries = newEntries;
    capacity = newCapacity;
}

void KT_ObjectHost::addObject(KT_Object* object)
{
    // One entry is always kept free; a registry made with no room at all grows on its first object.
    if (count >= capacity - 1)
        grow();
    // With a capacity of 10 the tenth object already triggers growth, to 20.
    entries[count].object = object;
    entries[count].flags = object->flags;
    ++count;
}

void KT_ObjectHost::removeObject(KT_Object* object)
{
    for (int i = 0; i < count; ++i) {
        if (entries[i].object == object) {
            // For the last entry this copies it onto itself, and the next line then clears it.
            entries[i] = entries[count - 1];
            entries[count - 1] = Entry {};
            --count;
            break;
        }
    }
    object->host = nullptr;
}

void KT_ObjectHost::broadcast(KT_Object* sender, int mask, int message, int value, void* data)
{
    // count and entries are read anew after every delivery: a receiver may register or remove objects.
    for (int i = 0; i < count; ++i) {
        // Taken by value, because an object registered by the receiver can make the array move
        // while the entry is in use.
        const Entry entry = entries[i];
        if (entry.object == sender)
            continue;
        if (mask == 0 || (mask & entry.flags) != 0)
            entry.object->receiveMessage(sender, message, value, data);
    }
}
