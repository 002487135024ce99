#pragma once
// Key-value maps; keys are compared by value (CFEqual), and a dictionary
// retains its keys and values. Insertion order is kept, so written property
// lists list keys in the order they were set; the keys are indexed in the
// order of their values (platform::valueOrder).

#include "CFBase.h"

#include <cstdint>

struct CFDictionaryObject;
using CFDictionaryRef = const CFDictionaryObject*;
using CFMutableDictionaryRef = CFDictionaryObject*;

/** Callbacks are not modelled: every dictionary retains its keys and values. */
struct CFDictionaryKeyCallBacks {
    CFIndex version;
};
struct CFDictionaryValueCallBacks {
    CFIndex version;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

/** The kind of dictionary objects. [any] */
CFTypeID CFDictionaryGetTypeID();

/** A new, empty mutable dictionary. [any] */
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef alloc, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);

/** A new mutable dictionary holding the entries of another (shallow). [any] */
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef alloc, CFIndex capacity, CFDictionaryRef source);

/** Sets (or replaces) the value of a key; both are retained. [any] Nothing for null arguments. */
void CFDictionarySetValue(CFMutableDictionaryRef dict, const void* key, const void* value);

/** Removes a key and its value. [any] */
void CFDictionaryRemoveValue(CFMutableDictionaryRef dict, const void* key);

/** The value of a key, not retained for the caller; null when absent. [any] */
const void* CFDictionaryGetValue(CFDictionaryRef dict, const void* key);

/** True when the key is present. [any] */
Boolean CFDictionaryContainsKey(CFDictionaryRef dict, const void* key);

/** Number of entries (0 for null). [any] */
CFIndex CFDictionaryGetCount(CFDictionaryRef dict);

/** Fills keys and values (each optional, room for the count) in insertion order. [any] */
void CFDictionaryGetKeysAndValues(CFDictionaryRef dict, const void** keys, const void** values);

namespace platform {

/** How many key comparisons lookups in the dictionary, and comparisons of it with another, have made so far;
    it grows with n log n of the keys read, whichever keys a file holds. [any] 0 for null. */
uint64_t dictionaryKeyComparisons(CFDictionaryRef dict);

} // namespace platform
