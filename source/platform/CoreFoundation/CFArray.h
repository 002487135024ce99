#pragma once
// Ordered lists of objects; an array retains what it holds.

#include "CFBase.h"

struct CFArrayObject;
using CFArrayRef = const CFArrayObject*;
using CFMutableArrayRef = CFArrayObject*;

/** Callbacks are not modelled: every array retains its values. */
struct CFArrayCallBacks {
    CFIndex version;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

/** The kind of array objects. [any] */
CFTypeID CFArrayGetTypeID();

/** A new array of count values, each retained. [any] Null when values is null and count > 0. */
CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex count, const CFArrayCallBacks* callBacks);

/** A new, empty mutable array. [any] */
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef alloc, CFIndex capacity, const CFArrayCallBacks* callBacks);

/** Appends a value and retains it. [any] Nothing for a null array or value. */
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);

/** Number of values (0 for null). [any] */
CFIndex CFArrayGetCount(CFArrayRef array);

/** The value at index, not retained for the caller; null outside the array. [any] */
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
