/*
 * Implements reference counting and value comparison for untyped references by casting them to
 * CFObject and calling its virtual methods.
 */
#include "CFBase.h"

static const CFObject* object(CFTypeRef ref)
{
    return static_cast<const CFObject*>(ref);
}

CFTypeRef CFRetain(CFTypeRef ref)
{
    if (ref)
        object(ref)->mRetainCount.fetch_add(1, std::memory_order_relaxed);
    return ref;
}

void CFRelease(CFTypeRef ref)
{
    if (!ref)
        return;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes other threads' writes before their releases visible to the
    // destructor.
    if (object(ref)->mRetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object(ref);
}

CFIndex CFGetRetainCount(CFTypeRef ref)
{
    return ref ? object(ref)->mRetainCount.load(std::memory_order_relaxed) : 0;
}

CFTypeID CFGetTypeID(CFTypeRef ref)
{
    return ref ? object(ref)->typeID() : 0;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b)
{
    if (a == b)
        return true;
    if (!a || !b || object(a)->typeID() != object(b)->typeID())
        return false;
    return object(a)->equals(*object(b));
}

namespace platform {

std::weak_ordering valueOrder(CFTypeRef a, CFTypeRef b)
{
    if (a == b)
        return std::weak_ordering::equivalent;
    if (!a || !b)
        return a ? std::weak_ordering::greater : std::weak_ordering::less;
    // Kinds must differ here or match below, because order casts its argument to its own type.
    if (const auto kinds = object(a)->typeID() <=> object(b)->typeID(); kinds != 0)
        return kinds;
    return object(a)->order(*object(b));
}

} // namespace platform
