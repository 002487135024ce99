#include "VST3Strings.h"

namespace Steinberg {

namespace {
template <class To, class From, class Convert>
void copyField(To* dst, const From* src, int32 capacity, Convert convert)
{
    if (!dst || capacity <= 0)
        return;
    int32 i = 0;
    if (src)
        for (; i < capacity - 1 && src[i]; ++i)
            dst[i] = convert(src[i]);
    dst[i] = 0;
}
} // namespace

void str8ToStr16(char16* dst, const char8* src, int32 capacity)
{
    copyField(dst, src, capacity, [](char8 c) { return static_cast<char16>(static_cast<uint8>(c)); });
}

void str16ToStr8(char8* dst, const char16* src, int32 capacity)
{
    copyField(dst, src, capacity, [](char16 c) { return static_cast<char8>(c & 0xFF); });
}

void strncpy8(char8* dst, const char8* src, int32 capacity)
{
    copyField(dst, src, capacity, [](char8 c) { return c; });
}

void strncpy16(char16* dst, const char16* src, int32 capacity)
{
    copyField(dst, src, capacity, [](char16 c) { return c; });
}

} // namespace Steinberg
