/*
 * Stores key-value pairs in a vector in insertion order, beside an ordered map that gives each
 * key's position in that vector. The functions that take a dictionary check it for null, then work
 * on the object, whose find, set and remove look in the map first and go on to the vector. Both
 * must change together, because the map borrows the key pointers that the vector's pairs hold
 * references to. Comparing two dictionaries walks their maps side by side, so insertion order
 * plays no part in the result.
 */
#include "CFDictionary.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

// Several threads may read one dictionary at once; a count they lose between them does not matter, a data race
// would.
void countComparison(std::atomic<uint64_t>& comparisons)
{
    // A separate load and store, not one atomic add: two threads that both read 5 both store 6.
    comparisons.store(comparisons.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Keys in the order of their values. A hash index costs one probe per lookup only while the keys spread over its
// buckets, and a file chooses its keys: an ordered one costs a logarithm of comparisons whatever they are.
struct KeyLess {
    // A pointer, because the map keeps its own copy of the comparator while the count has to land
    // in the dictionary.
    std::atomic<uint64_t>* comparisons;
    bool operator()(CFTypeRef a, CFTypeRef b) const
    {
        countComparison(*comparisons);
        return platform::valueOrder(a, b) < 0;
    }
};

} // namespace

// The entries in insertion order, and an index from each key (by value) to its entry.
struct CFDictionaryObject : CFObject {
    std::vector<std::pair<CFTypeRef, CFTypeRef>> mEntries;
    mutable std::atomic<uint64_t> mComparisons { 0 };
    // Holds no references of its own: a key here stays valid only as long as its pair is in
    // mEntries.
    std::map<CFTypeRef, size_t, KeyLess> mIndex { KeyLess { &mComparisons } };
    ~CFDictionaryObject() override
    {
        for (auto& [k, v] : mEntries) {
            CFRelease(k);
            CFRelease(v);
        }
    }
    CFTypeID typeID() const override { return CFDictionaryGetTypeID(); }
    CFTypeRef valueAt(std::map<CFTypeRef, size_t, KeyLess>::const_iterator it) const
    {
        return mEntries[it->second].second;
    }
    // Both indexes list their keys in the same order, so one walk through both pairs them up: no lookups.
    bool equals(const CFObject& other) const override
    {
        const auto& o = static_cast<const CFDictionaryObject&>(other);
        // Equal sizes also keep b from running past its end, since the loop tests only a.
        if (o.mEntries.size() != mEntries.size())
            return false;
        for (auto a = mIndex.begin(), b = o.mIndex.begin(); a != mIndex.end(); ++a, ++b) {
            countComparison(mComparisons);
            if (platform::valueOrder(a->first, b->first) != 0 || !CFEqual(valueAt(a), o.valueAt(b)))
                return false;
        }
        return true;
    }
    std::weak_ordering order(const CFObject& other) const override
    {
        const auto& o = static_cast<const CFDictionaryObject&>(other);
        // The smaller dictionary comes first, whatever it holds. With equal sizes the first
        // differing pair decides, by key and then by value: {a: 1} comes before {a: 2}.
        if (const auto sizes = mEntries.size() <=> o.mEntries.size(); sizes != 0)
            return sizes;
        for (auto a = mIndex.begin(), b = o.mIndex.begin(); a != mIndex.end(); ++a, ++b) {
            countComparison(mComparisons);
            if (const auto keys = platform::valueOrder(a->first, b->first); keys != 0)
                return keys;
            if (const auto values = platform::valueOrder(valueAt(a), o.valueAt(b)); values != 0)
                return values;
        }
        return std::weak_ordering::equivalent;
    }
    // The pointer leads into the vector, so it goes stale once set adds an entry or remove closes
    // a gap.
    std::pair<CFTypeRef, CFTypeRef>* find(CFTypeRef key)
    {
        const auto it = mIndex.find(key);
        return it == mIndex.end() ? nullptr : &mEntries[it->second];
    }
    // Takes over one reference of value.
    void set(CFTypeRef key, CFTypeRef value)
    {
        // The size before the append is the position the new pair will get. For a key already
        // present the map changes nothing.
        const auto [it, added] = mIndex.try_emplace(key, mEntries.size());
        if (!added) {
            // The new value is in place before the old one is released. The pair keeps its first
            // key object and its place in the order.
            CFRelease(std::exchange(mEntries[it->second].second, value));
            return;
        }
        mEntries.emplace_back(CFRetain(key), value);
    }
    void remove(CFTypeRef key)
    {
        const auto it = mIndex.find(key);
        if (it == mIndex.end())
            return;
        const size_t at = it->second;
        // The index lets go of the key before the release below may free it.
        mIndex.erase(it);
        CFRelease(mEntries[at].first);
        CFRelease(mEntries[at].second);
        mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(at));
        // Later pairs have moved down by one: with A, B, C at 0, 1, 2, removing B puts C at 1, so
        // its number drops from 2 to 1.
        for (auto& [k, i] : mIndex)
            if (i > at)
                --i;
    }
};

// Constants at namespace scope are private to their file by default; the extern declarations in
// the header make these two visible elsewhere.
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
    // Only a hint for the vector. A negative capacity must not reach the cast, which would turn it
    // into a huge size.
    if (capacity > 0)
        dict->mEntries.reserve(static_cast<size_t>(capacity));
    return dict;
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity, CFDictionaryRef source)
{
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(alloc, capacity, nullptr, nullptr);
    // Going through CFDictionarySetValue gives the copy its own references and index, in the
    // source's insertion order.
    if (source)
        for (auto& [k, v] : source->mEntries)
            CFDictionarySetValue(dict, k, v);
    return dict;
}

void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value)
{
    if (!dict || !key || !value)
        return;
    // This reference passes to set, which retains the key itself, and only when the key is new.
    dict->set(key, CFRetain(value));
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
    // The cast is needed because find also serves writers; the lookup changes nothing but the
    // comparison count.
    auto* entry = const_cast<CFDictionaryObject*>(dict)->find(key);
    return entry ? entry->second : nullptr;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef dict, const void* key)
{
    // Null can only mean absent, because CFDictionarySetValue stores no null values.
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

namespace platform {

uint64_t dictionaryKeyComparisons(CFDictionaryRef dict)
{
    return dict ? dict->mComparisons.load(std::memory_order_relaxed) : 0;
}

} // namespace platform
