#pragma once
// The pixel work of the editor's image-filter controls, done in place on a
// context's software bitmap (premultiplied red, green, blue, alpha bytes):
// relief lighting from the alpha channel, the light and shadow masks of the
// shadow filter, and fractal Perlin noise. The controls decide when each runs
// and with which settings; nothing here allocates. Main thread only.

#include "KT_Colour.h"

#include <cstdint>

class KT_Context;

namespace KT_FilterPixels {

/** A software bitmap seen as bytes: rows of rowLength pixels, width x height of them in use. */
struct Bitmap {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int rowLength = 0;

    bool empty() const { return !pixels || width <= 0 || height <= 0; }
    uint8_t* at(int x, int y) const { return pixels + (size_t(y) * size_t(rowLength) + size_t(x)) * 4; }
};

/** The context's bitmap; empty when it has none. [main] */
Bitmap bitmapOf(KT_Context* context);

/** Lights the bitmap as a relief whose height is its alpha, the light falling from the upper left: row by
    row from the top, each pixel's eight surrounding triangles give its normal (neighbours outside count as
    height 0, neighbours above and to the left are read as already rewritten); a surface facing away from
    the light is darkened by up to shade, one facing it brightened by up to highLight. Every byte passes the
    8-bit rounding even where the surface is flat (255 becomes 254). [main] */
void reliefLight(const Bitmap& bitmap, float highLight, float shade);

} // namespace KT_FilterPixels
