#pragma once
// Numbers (integers kept as 64-bit, reals as double) and the two booleans.

#include "CFBase.h"

struct CFNumberObject;
using CFNumberRef = const CFNumberObject*;
struct CFBooleanObject;
using CFBooleanRef = const CFBooleanObject*;

using CFNumberType = CFIndex;
inline constexpr CFNumberType kCFNumberSInt8Type = 1;
inline constexpr CFNumberType kCFNumberSInt16Type = 2;
inline constexpr CFNumberType kCFNumberSInt32Type = 3;
inline constexpr CFNumberType kCFNumberSInt64Type = 4;
inline constexpr CFNumberType kCFNumberFloat32Type = 5;
inline constexpr CFNumberType kCFNumberFloat64Type = 6;
inline constexpr CFNumberType kCFNumberIntType = 9;
inline constexpr CFNumberType kCFNumberLongType = 10;
inline constexpr CFNumberType kCFNumberLongLongType = 11;
inline constexpr CFNumberType kCFNumberFloatType = 12;
inline constexpr CFNumberType kCFNumberDoubleType = 13;

/** The kind of number objects. [any] */
CFTypeID CFNumberGetTypeID();

/** A new number from the value valuePtr points to, read as theType. [any] Null for an unknown type. */
CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType theType, const void* valuePtr);

/** Writes the number as theType into valuePtr. [any]
    False when the value had to be changed (a fraction dropped, out of range) or the type is unknown. */
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);

/** True for a number made from a float or double. [any] */
Boolean CFNumberIsFloatType(CFNumberRef number);

/** The kind of boolean objects. [any] */
CFTypeID CFBooleanGetTypeID();

/** The two boolean objects; they live for the whole process. */
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;

/** The value of a boolean object (false for null). [any] */
Boolean CFBooleanGetValue(CFBooleanRef boolean);
