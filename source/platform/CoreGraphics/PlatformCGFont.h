#pragma once
// Inside of cg::Font, shared by the text and cairo parts of the port only.
#include "PlatformCG.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

struct cg::Font::Impl {
    FT_Face ftFace = nullptr;
    cairo_font_face_t* cairoFace = nullptr; // owns ftFace once made
    hb_font_t* hbFont = nullptr;
    int unitsPerEm = 1000;
};
