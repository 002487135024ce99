#pragma once
// Copies between 8-bit and UTF-16 fixed fields as the interface's text
// fields need them: widening each byte to one code unit and back.
#include "VST3Types.h"

namespace Steinberg {

/** Copies src into dst (capacity code units, NUL included), widening each byte; cut to fit. [any] */
void str8ToStr16(char16* dst, const char8* src, int32 capacity);
/** Copies src into dst (capacity bytes, NUL included) keeping the low byte of each code unit; cut to fit. [any] */
void str16ToStr8(char8* dst, const char16* src, int32 capacity);
/** Copies src into dst (capacity bytes, NUL included); cut to fit. [any] */
void strncpy8(char8* dst, const char8* src, int32 capacity);
/** Copies src into dst (capacity code units, NUL included); cut to fit. [any] */
void strncpy16(char16* dst, const char16* src, int32 capacity);

} // namespace Steinberg
