/*
 * Implements arrays as heap objects around a vector in which each element carries one reference
 * owned by the array. Appending takes that reference and the destructor gives it back. CFEqual and
 * platform::valueOrder reach the overrides here through CFObject and are called again for each
 * element, so nested arrays compare by content.
 */
#include "CFArray.h"

#include <vector>

struct CFArrayObject : CFObject {
    std::vector<CFTypeRef> mValues;
    ~CFArrayObject() override
    {
        for (CFTypeRef v : mValues)
            CFRelease(v);
    }
    CFTypeID typeID() const override { return CFArrayGetTypeID(); }
    bool equals(const CFObject& other) const override
    {
        // The cast is valid only for another array; CFEqual matches the type IDs before calling.
        const auto& o = static_cast<const CFArrayObject&>(other);
        if (o.mValues.size() != mValues.size())
            return false;
        for (size_t i = 0; i < mValues.size(); ++i)
            if (!CFEqual(mValues[i], o.mValues[i]))
                return false;
        return true;
    }
    std::weak_ordering order(const CFObject& other) const override
    {
        const auto& o = static_cast<const CFArrayObject&>(other);
        // Length decides before content, so any one-element array sorts before any two-element
        // one. The loop below then runs only at equal sizes, which keeps i in range for both.
        if (const auto sizes = mValues.size() <=> o.mValues.size(); sizes != 0)
            return sizes;
        for (size_t i = 0; i < mValues.size(); ++i)
            if (const auto values = platform::valueOrder(mValues[i], o.mValues[i]); values != 0)
                return values;
        return std::weak_ordering::equivalent;
    }
};

const CFArrayCallBacks kCFTypeArrayCallBacks = { 0 };

CFTypeID CFArrayGetTypeID()
{
    return 19;
}

CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex count, const CFArrayCallBacks* callBacks)
{
    if (count < 0 || (!values && count > 0))
        return nullptr;
    CFMutableArrayRef array = CFArrayCreateMutable(alloc, count, callBacks);
    // Null entries are skipped by CFArrayAppendValue, so {a, null, b} gives an array of two values
    // with b at index 1.
    for (CFIndex i = 0; i < count; ++i)
        CFArrayAppendValue(array, values[i]);
    return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks*)
{
    auto* array = new CFArrayObject();
    if (capacity > 0)
        array->mValues.reserve(static_cast<size_t>(capacity));
    return array;
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value)
{
    if (array && value)
        array->mValues.push_back(CFRetain(value));
}

CFIndex CFArrayGetCount(CFArrayRef array)
{
    return array ? static_cast<CFIndex>(array->mValues.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
    if (!array || index < 0 || index >= static_cast<CFIndex>(array->mValues.size()))
        return nullptr;
    return array->mValues[static_cast<size_t>(index)];
}
