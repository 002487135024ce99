#include "CFDictionary.h"

#include "CFArray.h"
#include "CFData.h"
#include "CFNumber.h"
#include "CFString.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

size_t combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// A hash that agrees with CFEqual: keys that are equal hash alike.
size_t keyHash(CFTypeRef key)
{
    const CFTypeID type = CFGetTypeID(key);
    if (type == CFStringGetTypeID()) {
        const auto string = static_cast<CFStringRef>(key);
        const CFIndex length = CFStringGetLength(string);
        size_t h = std::hash<CFIndex>()(length);
        UniChar chunk[64];
        for (CFIndex at = 0; at < length; at += 64) {
            const CFIndex n = std::min<CFIndex>(64, length - at);
            CFStringGetCharacters(string, CFRange { at, n }, chunk);
            h = combine(h, std::hash<std::u16string_view>()(std::u16string_view(reinterpret_cast<const char16_t*>(chunk), size_t(n))));
        }
        return h;
    }
    if (type == CFNumberGetTypeID()) {
        // Numbers are equal by their double value: every not-a-number alike, and -0 as 0.
        double v = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(key), kCFNumberDoubleType, &v);
        if (std::isnan(v))
            return 0x7ff8;
        return std::hash<double>()(v == 0 ? 0.0 : v);
    }
    if (type == CFDataGetTypeID()) {
        const auto data = static_cast<CFDataRef>(key);
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                                                              size_t(CFDataGetLength(data))));
    }
    // Equal containers hold equally many values; they are seldom keys, so their count is hash enough.
    if (type == CFArrayGetTypeID())
        return size_t(CFArrayGetCount(static_cast<CFArrayRef>(key)));
    if (type == CFDictionaryGetTypeID())
        return size_t(CFDictionaryGetCount(static_cast<CFDictionaryRef>(key)));
    // Any other object equals only itself.
    return std::hash<CFTypeRef>()(key);
}

struct KeyHash {
    size_t operator()(CFTypeRef key) const { return keyHash(key); }
};

struct KeyEqual {
    bool operator()(CFTypeRef a, CFTypeRef b) const { return CFEqual(a, b); }
};

} // namespace

// The entries in insertion order, and an index from each key (by value) to its entry, so a lookup costs the
// same in a dictionary of ten keys and one of a hundred thousand.
struct CFDictionaryObject : CFObject {
    std::vector<std::pair<CFTypeRef, CFTypeRef>> mEntries;
    std::unordered_map<CFTypeRef, size_t, KeyHash, KeyEqual> mIndex;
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
        const auto it = mIndex.find(key);
        return it == mIndex.end() ? nullptr : &mEntries[it->second];
    }
    void add(CFTypeRef key, CFTypeRef value)
    {
        mIndex.emplace(key, mEntries.size());
        mEntries.emplace_back(key, value);
    }
    void remove(CFTypeRef key)
    {
        const auto it = mIndex.find(key);
        if (it == mIndex.end())
            return;
        const size_t at = it->second;
        mIndex.erase(it);
        CFRelease(mEntries[at].first);
        CFRelease(mEntries[at].second);
        mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& [k, i] : mIndex)
            if (i > at)
                --i;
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
    if (capacity > 0) {
        dict->mEntries.reserve(static_cast<size_t>(capacity));
        dict->mIndex.reserve(static_cast<size_t>(capacity));
    }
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
    dict->add(CFRetain(key), value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key)
{
    if (dict && key)
        dict->remove(key);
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
