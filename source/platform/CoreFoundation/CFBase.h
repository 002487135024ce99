#pragma once
// Core Foundation's reference-counted object model, as far as the framework uses it.

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>

using CFIndex = long;
using Boolean = unsigned char;
using UInt8 = uint8_t;
using UniChar = uint16_t;
using CFTypeID = unsigned long;

struct CFRange {
    CFIndex location;
    CFIndex length;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

/** Base of every object handed out as a Core Foundation reference. */
struct CFObject {
    CFObject() = default;
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
    virtual ~CFObject() = default;
    /** The object's kind (the CF*GetTypeID values). */
    virtual CFTypeID typeID() const = 0;
    /** Value equality with another object of the same kind; identity by default. */
    virtual bool equals(const CFObject& other) const { return this == &other; }
    /** A total order among objects of the same kind that agrees with equals (equal objects are equivalent);
        by identity by default. */
    virtual std::weak_ordering order(const CFObject& other) const
    {
        return std::compare_three_way()(static_cast<const void*>(this), static_cast<const void*>(&other));
    }
    mutable std::atomic<long> mRetainCount{1}; // changed only through CFRetain/CFRelease
};

// Any Core Foundation reference; every one points at a CFObject.
using CFTypeRef = const void*;

struct CFAllocatorObject;
using CFAllocatorRef = const CFAllocatorObject*;
/** Allocators are not modelled: every object comes from the C++ heap. */
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

/** Adds one reference to the object and returns it. [any] A null reference is returned unchanged. */
CFTypeRef CFRetain(CFTypeRef object);

/** Drops one reference; the last one destroys the object. [any] A null reference is ignored. */
void CFRelease(CFTypeRef object);

/** The object's current number of references (0 for null). [any] */
CFIndex CFGetRetainCount(CFTypeRef object);

/** The object's kind, to compare with CFStringGetTypeID() and its siblings (0 for null). [any] */
CFTypeID CFGetTypeID(CFTypeRef object);

/** True when both references are null, the same object, or equal values of the same kind. [any] */
Boolean CFEqual(CFTypeRef a, CFTypeRef b);

namespace platform {

/** A total order of values that agrees with CFEqual: null first, then by kind, then by value (objects of kinds
    compared by identity, by identity). Dictionaries index their keys with it, so a lookup costs a logarithm of
    comparisons whatever the keys are. [any] */
std::weak_ordering valueOrder(CFTypeRef a, CFTypeRef b);

} // namespace platform
