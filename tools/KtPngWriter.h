#pragma once
// PNG output of the drawing tools: a context's premultiplied bitmap written with
// straight colours, so that a person can look at what was drawn.

#include "KT_Context.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

/** Writes the context's bitmap as a PNG file with straight colours; false (with a message) on error. */
inline bool writePng(const char* path, KT_Context& c)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "PNG error writing %s\n", path);
        return false;
    }
    png_init_io(png, f);
    const int w = c.getWidth();
    const int h = c.getHeight();
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = reinterpret_cast<const uint8_t*>(c.getBitmap() + static_cast<size_t>(y) * static_cast<size_t>(c.getRowLength()));
        for (int x = 0; x < w * 4; x += 4) {
            const int a = src[x + 3];
            for (int ch = 0; ch < 3; ++ch)
                row[static_cast<size_t>(x + ch)] = a ? static_cast<uint8_t>(std::min(255, (src[x + ch] * 255 + a / 2) / a)) : 0;
            row[static_cast<size_t>(x + 3)] = static_cast<uint8_t>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}
