#pragma once
// Between the property-list files: the reader of the binary form ("bplist00").
// Not for users of the port: they call CFPropertyListCreateWithData.
#include "CFBase.h"

#include <cstddef>
#include <cstdint>
#include <string>

/** The deepest a property list may nest, in levels of values (the top value is level 1, what a container holds
    one level below it). Both readers refuse deeper lists and the writer refuses to write them, so whatever
    one reader takes the other reads back. */
inline constexpr int kPropertyListMaxDepth = 512;

/** Whether the bytes begin like a binary property list. [any] */
bool isBinaryPropertyList(const UInt8* bytes, size_t size);

/** A new property list read from a binary property list; null with the reason in error when the bytes are
    damaged, hold an object kind a property list cannot (UIDs, sets, dates), nest deeper than
    kPropertyListMaxDepth levels, refer to themselves or share objects so often that writing them out where they
    are referenced would take far more than the objects themselves, or whose XML text, indented by depth, would.
    Every read stays inside the bytes. [any] */
CFTypeRef readBinaryPropertyList(const UInt8* bytes, size_t size, std::string& error);

/** The bytes CFPropertyListCreateData would write for the tree as XML, indentation included (0 for an object
    it cannot write). Each object is measured once however often the tree shares it. Saturates at UINT64_MAX. [any] */
uint64_t propertyListXmlSize(CFTypeRef plist);

inline uint64_t saturatingAdd(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
