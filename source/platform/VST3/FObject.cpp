/*
 * Ends the chain of queryInterface, reference counting and class tests that derived helpers
 * forward to. Objects start with a count of 1, owned by their creator.
 */
#include "FObject.h"

namespace Steinberg {

tresult FObject::queryInterface(const TUID iid, void** obj)
{
    // Derived classes pass FUnknown requests down to here, so one object gives the same FUnknown
    // pointer whichever face is asked.
    if (queryAs<FUnknown>(this, iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 FObject::addRef() { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 FObject::release()
{
    // Acquire-release ordering makes other threads' earlier writes visible before the delete. The
    // count is kept in a local because members are gone afterwards.
    const uint32 count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

// The flag is ignored since no base class is left to ask.
bool FObject::isTypeOf(FClassID s, bool) const { return classIDsEqual(s, getFClassID()); }

bool FObject::classIDsEqual(FClassID a, FClassID b)
{
    if (!a || !b)
        return false;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace Steinberg
