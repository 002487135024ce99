#include "CFDictionary.h"

#include <utility>
#include <vector>

struct CFDictionaryObject : CFObject {
    std::vector<std::pair<CFTypeRef, CFTypeRef>> mEntries;
    ~CFDictionaryObject() override
    {
        for (auto& [k, v] : mEntries) {
            CFRelease(k);
            CFRelease(v);
        }
    }
    CFTypeID typeID() const override { return CFDictionaryGetTypeID(); }
    bool equals(const CFObject& other) const override
    {
        const auto& o = static_cast<const CFDictionaryObject&>(other);
        if (o.mEntries.size() != mEntries.size())
            return false;
        for (auto& [k, v] : mEntries)
            if (!CFEqual(v, CFDictionaryGetValue(&o, k)))
                return false;
        return true;
    }
    std::pair<CFTypeRef, CFTypeRef>* find(CFTypeRef key)
    {
        for (auto& entry : mEntries)
            if (CFEqual(entry.first, key))
                return &entry;
        return nullptr;
    }
};

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = { 0 };
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = { 0 };

CFTypeID CFDictionaryGetTypeID()
{
    return 18;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity, const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*)
{
    auto* dict = new CFDictionaryObject();
    if (capacity > 0)
        dict->mEntries.reserve(static_cast<size_t>(capacity));
    return dict;
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity, CFDictionaryRef source)
{
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(alloc, capacity, nullptr, nullptr);
    if (source)
        for (auto& [k, v] : source->mEntries)
            CFDictionarySetValue(dict, k, v);
    return dict;
}

void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value)
{
    if (!dict || !key || !value)
        return;
    CFRetain(value);
    if (auto* entry = dict->find(key)) {
        CFRelease(entry->second);
        entry->second = value;
        return;
    }
    dict->mEntries.emplace_back(CFRetain(key), value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key)
{
    if (!dict)
        return;
    for (auto it = dict->mEntries.begin(); it != dict->mEntries.end(); ++it) {
        if (CFEqual(it->first, key)) {
            CFRelease(it->first);
            CFRelease(it->second);
            dict->mEntries.erase(it);
            return;
        }
    }
}

const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key)
{
    if (!dict || !key)
        return nullptr;
    auto* entry = const_cast<CFDictionaryObject*>(dict)->find(key);
    return entry ? entry->second : nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dict, const void* key)
{
    return CFDictionaryGetValue(dict, key) != nullptr;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dict)
{
    return dict ? static_cast<CFIndex>(dict->mEntries.size()) : 0;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values)
{
    if (!dict)
        return;
    for (size_t i = 0; i < dict->mEntries.size(); ++i) {
        if (keys)
            keys[i] = dict->mEntries[i].first;
        if (values)
            values[i] = dict->mEntries[i].second;
    }
}
