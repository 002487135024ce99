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

// Shadow filter ------------------------------------------------------------------------------------------

/** mask(x, y) := alpha of the bitmap pixel (x + dx, y + dy), 0 outside; the mask has the bitmap's width and
    height. [main] */
void copyAlpha(const Bitmap& bitmap, uint8_t* mask, int dx, int dy);
/** Lets the mask climb slowly from the edges facing the light: rows walked from the left (hx > 0) or the
    right (hx < 0), then columns from the top (vy > 0) or the bottom (vy < 0), a running value following
    each byte by a factor from depth (more slowly still, by softness, while it falls behind a peak); a 0 byte
    restarts the walk. [main] */
void walkLightMask(uint8_t* mask, int width, int height, float hx, float vy, float depth, float softness);
/** Smooths the mask by running values along each row from the left and the right, then each column from
    the top and the bottom, each walk scaling by gain. [main] */
void blurMask(uint8_t* mask, int width, int height, float k, float gain);
/** Lightens each pixel whose mask byte is below 255 towards the colour (at the gradient position of its
    strength), limited by the pixel's alpha; strength = (255 - mask) x alpha x wholeStrength. [main] */
void highlightFromMask(const Bitmap& bitmap, const uint8_t* mask, int wholeStrength, const KT_Colour& colour);
/** Darkens each pixel whose mask byte is below 255 by its strength, computed as for the highlight. [main] */
void shadeFromMask(const Bitmap& bitmap, const uint8_t* mask, int wholeStrength);
/** Lays a black shadow of the mask's opacity under the picture: only alpha grows. [main] */
void shadowUnder(const Bitmap& bitmap, const uint8_t* mask);

// Noise filter -------------------------------------------------------------------------------------------

/** Two-dimensional gradient noise on a lattice of 256 entries, about -0.7 ... 0.7. The tables are built
    once per process at the first call, from the C library's `random` as it stands then. [main] */
double perlinNoise2(double x, double y);

struct NoiseSettings {
    int octaves = 8;
    double alpha = 2; // each octave's contribution divided by this once more
    double beta = 2;  // each octave's frequency multiplied by this
    double zoomX = 1;
    double zoomY = 1;
};
using NoiseFunction = double (*)(double x, double y);

/** Fills the picture with the fractal sum of the noise, stretched between the smallest sum (1 at most) and
    the largest (0 at least): grey, or the gradient colour at that position, scaled by each pixel's alpha,
    which stays. Pixel (x, y) samples at (x, y) / max(width, height) times the zoom. [main] */
void fillNoise(const Bitmap& bitmap, const NoiseSettings& settings, const KT_Colour* gradient,
    NoiseFunction noise = perlinNoise2);

} // namespace KT_FilterPixels
