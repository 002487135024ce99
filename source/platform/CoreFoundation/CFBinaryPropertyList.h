#pragma once
// Between the property-list files: the reader of the binary form ("bplist00").
// Not for users of the port: they call CFPropertyListCreateWithData.
#include "CFBase.h"

#include <cstddef>
#include <string>

/** Whether the bytes begin like a binary property list. [any] */
bool isBinaryPropertyList(const UInt8* bytes, size_t size);

/** A new property list read from a binary property list; null with the reason in error when the bytes are
    damaged, hold an object kind a property list cannot (UIDs, sets, dates), nest deeper than 512 levels or
    refer to themselves. Every read stays inside the bytes. [any] */
CFTypeRef readBinaryPropertyList(const UInt8* bytes, size_t size, std::string& error);
