/*
 * Implements byte buffers as heap objects that own a vector, copying bytes in and comparing them
 * by value for CFEqual and platform::valueOrder.
 */
#include "CFData.h"

#include <cstring>
#include <vector>

struct CFDataObject : CFObject {
    std::vector<UInt8> mBytes;
    CFTypeID typeID() const override { return CFDataGetTypeID(); }
    bool equals(const CFObject& other) const override
    {
        return mBytes == static_cast<const CFDataObject&>(other).mBytes;
    }
    std::weak_ordering order(const CFObject& other) const override
    {
        // Lexicographic, unlike arrays, which compare length first: {2} sorts after {1, 9}, and
        // {1} before {1, 9}.
        return mBytes <=> static_cast<const CFDataObject&>(other).mBytes;
    }
};

CFTypeID CFDataGetTypeID()
{
    return 20;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    // Null bytes with length 0 pass and give an empty object.
    if (length < 0 || (!bytes && length > 0))
        return nullptr;
    auto* data = new CFDataObject();
    data->mBytes.assign(bytes, bytes + length);
    return data;
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity)
{
    auto* data = new CFDataObject();
    if (capacity > 0)
        data->mBytes.reserve(static_cast<size_t>(capacity));
    return data;
}

void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length)
{
    // The source must not lie inside data's own buffer, which vector::insert does not allow.
    if (data && bytes && length > 0)
        data->mBytes.insert(data->mBytes.end(), bytes, bytes + length);
}

CFIndex CFDataGetLength(CFDataRef data)
{
    return data ? static_cast<CFIndex>(data->mBytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef data)
{
    return data && !data->mBytes.empty() ? data->mBytes.data() : nullptr;
}
