/*
 * Keeps control types in a linked list of owned record copies and converters in an owned vector,
 * both searched linearly by name. The single registry is made on first request, filled by the hook
 * and only then published through the static pointer. Pointers handed out by the lookups stay
 * valid until the registry is destroyed, because entries are never removed one by one.
 */
#include "KT_ControlsRegistrar.h"

#include "KT_Log.h"
#include "KT_ObjectHost.h"
#include "KT_ValueToString.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
// The registry is main-thread only, like every editor. The hook is set by engine constructors, which hosts
// may run on any thread.
std::atomic<KT_ControlsRegistrarHook> sCreateHook { nullptr };
KT_View_ControlsRegistrar* sRegistrar = nullptr;
// Destroying a registry does not lower this, so after one destroy and a second creation it reads
// 2.
int sCreationCount = 0;
} // namespace

// Leaves instanceSize and menuGroup at 0; registerControlType fills them in on its own copy. A
// null name becomes an empty one.
KT_ControlTypeRecord KT_ControlTypeRecord::make(const char* name, float width, float height, uint32_t labelFlags,
    KT_ControlTypeCreator creator)
{
    KT_ControlTypeRecord record;
    std::snprintf(record.name, sizeof record.name, "%s", name ? name : "");
    record.defaultWidth = width;
    record.defaultHeight = height;
    record.labelFlags = labelFlags;
    record.creator = creator;
    return record;
}

KT_View_ControlsRegistrar::KT_View_ControlsRegistrar()
    : mObjectHost(new KT_ObjectHost(256))
{
}

KT_View_ControlsRegistrar::~KT_View_ControlsRegistrar()
{
    while (mFirst) {
        // The link is read before the record that holds it is deleted.
        KT_ControlTypeRecord* next = mFirst->next;
        delete mFirst;
        mFirst = next;
    }
    for (KT_ValueToString::Converter* converter : mConverters)
        delete converter;
    delete mObjectHost;
}

void KT_View_ControlsRegistrar::registerControlType(const KT_ControlTypeRecord& type, int instanceSize,
    int menuGroup)
{
    for (const KT_ControlTypeRecord* r = mFirst; r; r = r->next) {
        if (std::strncmp(r->name, type.name, sizeof r->name) == 0) {
            debugPrint("warning: control type already registered (call will be ignored. This might be ok, if "
                       "multiple ui instances are initialized)");
            return;
        }
    }
    auto* record = new KT_ControlTypeRecord(type);
    // A template filled without make might lack the terminator, and the strcmp in
    // findControlTypeInfo depends on it.
    record->name[sizeof record->name - 1] = 0;
    // The copy brings along the template's own link, which must not lead out of this list.
    record->next = nullptr;
    record->instanceSize = instanceSize;
    record->menuGroup = menuGroup;
    if (mLast)
        mLast->next = record;
    else
        mFirst = record;
    // Appending at the tail keeps registration order, which decides the match in getInstanceSize
    // when several types share a creator.
    mLast = record;
}

KT_ControlTypeRecord* KT_View_ControlsRegistrar::findControlTypeInfo(const char* name)
{
    // A null name skips the search and ends in the same warning, with an empty name.
    for (KT_ControlTypeRecord* r = mFirst; r && name; r = r->next)
        if (std::strcmp(r->name, name) == 0)
            return r;
    debugPrint(KT_LogLevel::warning, "WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: %s", name ? name : "");
    return nullptr;
}

int KT_View_ControlsRegistrar::getNumControlTypes() const
{
    int count = 0;
    for (const KT_ControlTypeRecord* r = mFirst; r; r = r->next)
        ++count;
    return count;
}

int KT_View_ControlsRegistrar::getInstanceSize(KT_ControlTypeCreator creator) const
{
    // A null creator is refused in the loop condition; otherwise it would match a record
    // registered without one.
    for (const KT_ControlTypeRecord* r = mFirst; r && creator; r = r->next)
        if (r->creator == creator)
            return r->instanceSize;
    return 0;
}

// The caller must not use the pointer after this call unless it looks the converter up again,
// since a duplicate is already deleted by then.
void KT_View_ControlsRegistrar::registerValueToStringObject(KT_ValueToString::Converter* converter)
{
    if (!converter)
        return;
    if (findValueToStringObject(converter->getName().c_str())) {
        debugPrint("warning: ValueToStringObject already registered (call will be ignored. This might be ok, if "
                   "multiple ui instances are initialized)");
        // Handed over either way: a refused duplicate would otherwise leak.
        delete converter;
        return;
    }
    mConverters.push_back(converter);
}

const KT_ValueToString::Converter* KT_View_ControlsRegistrar::findValueToStringObject(const char* name) const
{
    if (!name)
        return nullptr;
    for (const KT_ValueToString::Converter* c : mConverters)
        if (c->getName() == name)
            return c;
    return nullptr;
}

std::vector<const KT_ValueToString::Converter*> KT_View_ControlsRegistrar::getValueToStringObjects() const
{
    // Copies only the pointers; the registry still owns the converters.
    return { mConverters.begin(), mConverters.end() };
}

void setControlsRegistrarCreateHook(KT_ControlsRegistrarHook hook)
{
    sCreateHook = hook;
}

KT_View_ControlsRegistrar* getControlsRegistrar()
{
    if (!sRegistrar) {
        auto* registrar = new KT_View_ControlsRegistrar();
        ++sCreationCount;
        debugPrint("KT_View_ControlsRegistrar instanceCounter: %d", sCreationCount);
        // The hook must work on the registry it is passed. sRegistrar is still null here, so
        // calling getControlsRegistrar from inside the hook would start making another one.
        if (KT_ControlsRegistrarHook hook = sCreateHook.load())
            hook(registrar);
        sRegistrar = registrar;
    }
    return sRegistrar;
}

void destroyControlsRegistrar()
{
    delete sRegistrar;
    sRegistrar = nullptr;
}

int getControlsRegistrarCount()
{
    return sCreationCount;
}
