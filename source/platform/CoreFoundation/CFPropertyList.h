#pragma once
// Property lists: trees of dictionaries, arrays, strings, data, numbers and
// booleans, written as XML property-list text and read from it or from the
// binary form "bplist00" (both are found in ".aupreset" files). Reading XML uses
// expat; entity declarations are refused.

#include "CFBase.h"
#include "CFData.h"
#include "CFString.h"

using CFPropertyListRef = CFTypeRef;

using CFPropertyListFormat = CFIndex;
inline constexpr CFPropertyListFormat kCFPropertyListXMLFormat_v1_0 = 100;
inline constexpr CFPropertyListFormat kCFPropertyListBinaryFormat_v1_0 = 200;

using CFOptionFlags = unsigned long;
inline constexpr CFOptionFlags kCFPropertyListImmutable = 0;

/** The XML text of a property list. [any] Null, with a new description string in *error when given,
    when the tree holds an object that cannot be written (an unknown kind, a non-string key), nests deeper
    than the readers take (512 levels) or the format is not XML. Numbers are written the same whatever the
    locale. */
CFDataRef CFPropertyListCreateData(CFAllocatorRef alloc, CFPropertyListRef plist, CFPropertyListFormat format,
                                   CFOptionFlags options, CFStringRef* error);

/** A new property list read from XML property-list text or a binary property list ("bplist00"; *format
    tells which). [any] Null, with a new description string in *error when given, for text that is not
    well-formed XML, not a property list or holds bad values, for lists nested deeper than 512 levels, and
    for damaged binary lists, ones holding dates, UIDs or sets, and ones whose shared objects or depth would
    expand them, as a tree or as XML text, far past their size. */
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef alloc, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFStringRef* error);
