#pragma once
// Helpers of the software renderer's tests: pixel access and counting on a
// software context.

#include "KT_SoftwareContext.h"

#include <array>
#include <cstdint>
#include <cstring>

using Pixel = std::array<uint8_t, 4>;

inline Pixel pixelAt(KT_Context& c, int x, int y)
{
    Pixel p;
    std::memcpy(p.data(), c.getBitmap() + static_cast<size_t>(y) * static_cast<size_t>(c.getRowLength()) + x, 4);
    return p;
}

inline void setPixel(KT_Context& c, int x, int y, const Pixel& p)
{
    std::memcpy(c.getBitmap() + static_cast<size_t>(y) * static_cast<size_t>(c.getRowLength()) + x, p.data(), 4);
}

inline void fillAll(KT_Context& c, const Pixel& p)
{
    for (int y = 0; y < c.getHeight(); ++y)
        for (int x = 0; x < c.getWidth(); ++x)
            setPixel(c, x, y, p);
}

/** Number of pixels whose alpha satisfies the predicate. */
template <typename Predicate>
int countAlpha(KT_Context& c, Predicate predicate)
{
    int n = 0;
    for (int y = 0; y < c.getHeight(); ++y)
        for (int x = 0; x < c.getWidth(); ++x)
            n += predicate(pixelAt(c, x, y)[3]) ? 1 : 0;
    return n;
}

/** Sum of all alpha values divided by 255: the painted area of an opaque fill. */
inline double alphaArea(KT_Context& c)
{
    double sum = 0;
    for (int y = 0; y < c.getHeight(); ++y)
        for (int x = 0; x < c.getWidth(); ++x)
            sum += pixelAt(c, x, y)[3];
    return sum / 255.0;
}
