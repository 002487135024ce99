#pragma once
// Byte buffers (immutable and mutable data objects).

#include "CFBase.h"

struct CFDataObject;
using CFDataRef = const CFDataObject*;
using CFMutableDataRef = CFDataObject*;

/** The kind of data objects. [any] */
CFTypeID CFDataGetTypeID();

/** A new data object holding a copy of length bytes. [any] Null when bytes is null and length > 0. */
CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);

/** A new, empty mutable data object (capacity is a hint). [any] */
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef alloc, CFIndex capacity);

/** Appends length bytes. [any] Nothing for null arguments. */
void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length);

/** Number of bytes (0 for null). [any] */
CFIndex CFDataGetLength(CFDataRef data);

/** The first byte, valid while the object lives and is not changed (null for null or empty data). [any] */
const UInt8* CFDataGetBytePtr(CFDataRef data);
