// The rendering port: cairo with a y-up user space (the surface is flipped once).
#include "PlatformCG.h"
#include "PlatformCGFont.h"

#include <cairo.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cg {

namespace {

// cairo's pixel library sets up its tables when it is loaded and never frees them: a host that unloads a
// plug-in carrying this code would lose them with every unload. Keeping that one library loaded for the
// life of the process (it is already loaded as cairo's dependency) keeps the tables in use.
const bool gPixmanKept = dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
cairo_operator_t toOperator(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    }
    return CAIRO_OPERATOR_OVER;
}

// Swaps bytes 0 and 2 of every pixel: RGBA memory order <-> cairo's native ARGB32 on little-endian.
void swapRedBlue(uint8_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const uint8_t r = pixels[0];
        pixels[0] = pixels[2];
        pixels[2] = r;
    }
}
} // namespace

// What a graphics state holds beyond cairo's own: colours (cairo has one source), the global alpha,
// the font size, and the outline path a gradient stroke fills.
struct GState {
    double fill[4] = { 0, 0, 0, 1 };
    double stroke[4] = { 0, 0, 0, 1 };
    double alpha = 1;
    double fontSize = 12;
    bool outlinePath = false; // the current path stands for its stroke outline
    cairo_path_t* outlineClip = nullptr; // the clip is that outline (shared, owned by the state that made it)
    double outlineWidth = 1;
    bool ownsOutline = false;
};

struct CairoPort::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    uint8_t* rgba = nullptr; // caller memory, RGBA between operations
    size_t pixelCount = 0;
    std::vector<GState> states { GState() };
    Point textPosition;

    GState& state() { return states.back(); }
    // Caller memory is turned into cairo's layout only around operations that draw.
    void enter()
    {
        if (rgba) {
            swapRedBlue(rgba, pixelCount);
            cairo_surface_mark_dirty(surface);
        }
    }
    void leave()
    {
        if (rgba) {
            cairo_surface_flush(surface);
            swapRedBlue(rgba, pixelCount);
        }
    }
    void paintSource(const double c[4])
    {
        cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3] * state().alpha);
    }
    void init(int height)
    {
        cr = cairo_create(surface);
        cairo_matrix_t flip;
        cairo_matrix_init(&flip, 1, 0, 0, -1, 0, height);
        cairo_set_matrix(cr, &flip);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
};

CairoPort::CairoPort(int width, int height, const ColorSpace* space)
    : mImpl(std::make_unique<Impl>())
    , mWidth(width)
    , mHeight(height)
    , mSpace(space)
{
    mImpl->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    mImpl->init(height);
}

CairoPort::CairoPort(uint8_t* rgbaPixels, int width, int height, const ColorSpace* space)
    : mImpl(std::make_unique<Impl>())
    , mWidth(width)
    , mHeight(height)
    , mSpace(space)
{
    mImpl->rgba = rgbaPixels;
    mImpl->pixelCount = size_t(width) * height;
    mImpl->surface = cairo_image_surface_create_for_data(rgbaPixels, CAIRO_FORMAT_ARGB32, width, height, width * 4);
    mImpl->init(height);
}

CairoPort::CairoPort(cairo_surface_t* surface, int width, int height, const ColorSpace* space)
    : mImpl(std::make_unique<Impl>())
    , mWidth(width)
    , mHeight(height)
    , mSpace(space)
{
    mImpl->surface = cairo_surface_reference(surface);
    mImpl->init(height);
}

CairoPort::~CairoPort()
{
    for (GState& s : mImpl->states)
        if (s.ownsOutline)
            cairo_path_destroy(s.outlineClip);
    cairo_destroy(mImpl->cr);
    cairo_surface_destroy(mImpl->surface);
}

bool CairoPort::isValid() const
{
    return cairo_status(mImpl->cr) == CAIRO_STATUS_SUCCESS;
}

std::vector<uint8_t> CairoPort::rgbaPixels()
{
    std::vector<uint8_t> out(size_t(mWidth) * mHeight * 4);
    if (mImpl->rgba) {
        std::memcpy(out.data(), mImpl->rgba, out.size());
        return out;
    }
    cairo_surface_flush(mImpl->surface);
    const bool inMemory = cairo_surface_get_type(mImpl->surface) == CAIRO_SURFACE_TYPE_IMAGE;
    cairo_surface_t* image = inMemory ? mImpl->surface : cairo_surface_map_to_image(mImpl->surface, nullptr);
    const uint8_t* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const bool opaque = cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32;
    const int rows = std::min(mHeight, cairo_image_surface_get_height(image));
    const int columns = std::min(mWidth, cairo_image_surface_get_width(image));
    for (int y = 0; data && y < rows; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < columns; ++x) {
            uint8_t* p = &out[(size_t(y) * mWidth + x) * 4];
            p[0] = uint8_t(row[x] >> 16);
            p[1] = uint8_t(row[x] >> 8);
            p[2] = uint8_t(row[x]);
            p[3] = opaque ? 255 : uint8_t(row[x] >> 24);
        }
    }
    if (!inMemory)
        cairo_surface_unmap_image(mImpl->surface, image);
    return out;
}

void CairoPort::saveGState()
{
    cairo_save(mImpl->cr);
    GState copy = mImpl->state();
    copy.ownsOutline = false;
    mImpl->states.push_back(copy);
}

void CairoPort::restoreGState()
{
    if (mImpl->states.size() < 2)
        return; // unbalanced: the platform ignores it too
    if (mImpl->state().ownsOutline)
        cairo_path_destroy(mImpl->state().outlineClip);
    mImpl->states.pop_back();
    cairo_restore(mImpl->cr);
}

void CairoPort::translateCTM(double dx, double dy) { cairo_translate(mImpl->cr, dx, dy); }
void CairoPort::scaleCTM(double sx, double sy) { cairo_scale(mImpl->cr, sx, sy); }
void CairoPort::rotateCTM(double radians) { cairo_rotate(mImpl->cr, radians); }
void CairoPort::setAlpha(double alpha) { mImpl->state().alpha = alpha; }
void CairoPort::setStrokeRGBA(double r, double g, double b, double a)
{
    double* c = mImpl->state().stroke;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}
void CairoPort::setFillRGBA(double r, double g, double b, double a)
{
    double* c = mImpl->state().fill;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}
void CairoPort::setBlendMode(BlendMode mode) { cairo_set_operator(mImpl->cr, toOperator(mode)); }
void CairoPort::setShouldAntialias(bool on)
{
    cairo_set_antialias(mImpl->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
void CairoPort::setLineWidth(double width) { cairo_set_line_width(mImpl->cr, width); }
void CairoPort::setLineJoin(LineJoin join)
{
    cairo_set_line_join(mImpl->cr,
        join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
                                : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
}
void CairoPort::setMiterLimit(double limit) { cairo_set_miter_limit(mImpl->cr, limit); }
// cairo has no shadow; the port keeps drawing without one.
void CairoPort::setShadow(double, double, double, const double*, const ColorSpace*) {}

void CairoPort::beginPath()
{
    cairo_new_path(mImpl->cr);
    mImpl->state().outlinePath = false;
}
void CairoPort::moveTo(double x, double y) { cairo_move_to(mImpl->cr, x, y); }
void CairoPort::lineTo(double x, double y) { cairo_line_to(mImpl->cr, x, y); }
void CairoPort::curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y)
{
    cairo_curve_to(mImpl->cr, c1x, c1y, c2x, c2y, x, y);
}
void CairoPort::addLines(const Point* points, int count)
{
    if (count <= 0)
        return;
    cairo_move_to(mImpl->cr, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        cairo_line_to(mImpl->cr, points[i].x, points[i].y);
}
void CairoPort::addArc(double cx, double cy, double radius, double start, double end, bool clockwise)
{
    // y is up in user space, so increasing angles run counter-clockwise as on the platform.
    if (clockwise)
        cairo_arc_negative(mImpl->cr, cx, cy, radius, start, end);
    else
        cairo_arc(mImpl->cr, cx, cy, radius, start, end);
}
void CairoPort::closePath() { cairo_close_path(mImpl->cr); }

Rect CairoPort::pathBoundingBox()
{
    double x0, y0, x1, y1;
    if (mImpl->state().outlinePath)
        cairo_stroke_extents(mImpl->cr, &x0, &y0, &x1, &y1);
    else
        cairo_path_extents(mImpl->cr, &x0, &y0, &x1, &y1);
    return { x0, y0, x1 - x0, y1 - y0 };
}

// cairo cannot turn a stroke into a path: the path is kept and marked, and fill, clip and the
// gradient then stroke it with the line width of this moment.
void CairoPort::replacePathWithStrokedPath()
{
    mImpl->state().outlinePath = true;
    mImpl->state().outlineWidth = cairo_get_line_width(mImpl->cr);
}

void CairoPort::fillPath()
{
    GState& s = mImpl->state();
    mImpl->enter();
    mImpl->paintSource(s.fill);
    if (s.outlinePath) {
        cairo_save(mImpl->cr);
        cairo_set_line_width(mImpl->cr, s.outlineWidth);
        cairo_stroke(mImpl->cr);
        cairo_restore(mImpl->cr);
    } else {
        cairo_fill(mImpl->cr);
    }
    s.outlinePath = false;
    mImpl->leave();
}

void CairoPort::strokePath()
{
    mImpl->enter();
    mImpl->paintSource(mImpl->state().stroke);
    cairo_stroke(mImpl->cr);
    mImpl->state().outlinePath = false;
    mImpl->leave();
}

void CairoPort::fillRect(const Rect& r)
{
    mImpl->enter();
    cairo_save(mImpl->cr);
    cairo_new_path(mImpl->cr);
    cairo_rectangle(mImpl->cr, r.x, r.y, r.w, r.h);
    mImpl->paintSource(mImpl->state().fill);
    cairo_fill(mImpl->cr);
    cairo_restore(mImpl->cr);
    mImpl->leave();
}

void CairoPort::clipToRect(const Rect& r)
{
    // The platform keeps the current path across a rectangle clip; cairo clips with it.
    cairo_path_t* path = cairo_copy_path(mImpl->cr);
    cairo_new_path(mImpl->cr);
    cairo_rectangle(mImpl->cr, r.x, r.y, r.w, r.h);
    cairo_clip(mImpl->cr);
    cairo_append_path(mImpl->cr, path);
    cairo_path_destroy(path);
}

void CairoPort::clip()
{
    GState& s = mImpl->state();
    if (s.outlinePath) {
        if (s.ownsOutline)
            cairo_path_destroy(s.outlineClip);
        s.outlineClip = cairo_copy_path(mImpl->cr);
        s.ownsOutline = true;
        cairo_new_path(mImpl->cr);
        s.outlinePath = false;
        return;
    }
    cairo_clip(mImpl->cr);
}

void CairoPort::drawLinearGradient(const GradientStop* stops, int count, Point start, Point end)
{
    if (count <= 0)
        return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (int i = 0; i < count; ++i)
        cairo_pattern_add_color_stop_rgba(pattern, stops[i].location, stops[i].r, stops[i].g, stops[i].b,
            stops[i].a * mImpl->state().alpha);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    mImpl->enter();
    cairo_set_source(mImpl->cr, pattern);
    GState& s = mImpl->state();
    if (s.outlineClip) {
        cairo_save(mImpl->cr);
        cairo_new_path(mImpl->cr);
        cairo_append_path(mImpl->cr, s.outlineClip);
        cairo_set_line_width(mImpl->cr, s.outlineWidth);
        cairo_stroke(mImpl->cr);
        cairo_restore(mImpl->cr);
    } else {
        cairo_paint(mImpl->cr);
    }
    mImpl->leave();
    cairo_pattern_destroy(pattern);
}

void CairoPort::setFontSize(double size) { mImpl->state().fontSize = size; }
void CairoPort::setTextMatrixIdentity() {}
void CairoPort::setTextPosition(double x, double y) { mImpl->textPosition = { x, y }; }

void CairoPort::drawTextLine(const TextLine& line)
{
    const auto& glyphs = line.glyphs();
    if (glyphs.empty())
        return;
    std::vector<cairo_glyph_t> out(glyphs.size());
    const Point at = mImpl->textPosition;
    for (size_t i = 0; i < glyphs.size(); ++i)
        out[i] = { glyphs[i].index, at.x + glyphs[i].x, at.y + glyphs[i].y };
    mImpl->enter();
    cairo_save(mImpl->cr);
    cairo_set_font_face(mImpl->cr, line.font()->face()->impl().cairoFace);
    // Glyphs are drawn upright in the y-up space: their own y axis is flipped here.
    const double size = line.font()->size();
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, size, 0, 0, -size, 0, 0);
    cairo_set_font_matrix(mImpl->cr, &matrix);
    mImpl->paintSource(line.colour());
    cairo_show_glyphs(mImpl->cr, out.data(), int(out.size()));
    cairo_restore(mImpl->cr);
    mImpl->leave();
}

void CairoPort::drawImage(const Image& image, const Rect& r)
{
    auto* source = static_cast<cairo_surface_t*>(image.drawable());
    if (!source || image.width() <= 0 || image.height() <= 0)
        return;
    mImpl->enter();
    cairo_save(mImpl->cr);
    // The image's first row goes to the top of the rectangle: flip the image locally.
    cairo_translate(mImpl->cr, r.x, r.y + r.h);
    cairo_scale(mImpl->cr, r.w / image.width(), -r.h / image.height());
    int w = image.width(), h = image.height();
    // Drawn upright at a whole number of device pixels other than its own: the image's resampled form for that
    // size, made once and kept with the image, is drawn pixel for pixel instead of resampling on every paint.
    cairo_matrix_t device;
    cairo_get_matrix(mImpl->cr, &device);
    if (device.xy == 0 && device.yx == 0) {
        const double dw = std::fabs(device.xx) * w, dh = std::fabs(device.yy) * h;
        const double sw = std::round(dw), sh = std::round(dh);
        if ((sw != w || sh != h) && sw >= 1 && sh >= 1 && std::fabs(dw - sw) < 1e-6 * dw + 1e-9
            && std::fabs(dh - sh) < 1e-6 * dh + 1e-9) {
            if (auto* scaled = static_cast<cairo_surface_t*>(image.scaledDrawable(int(sw), int(sh)))) {
                cairo_scale(mImpl->cr, w / sw, h / sh);
                source = scaled;
                w = int(sw);
                h = int(sh);
            }
        }
    }
    cairo_set_source_surface(mImpl->cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(mImpl->cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(mImpl->cr), CAIRO_EXTEND_PAD); // edges stay opaque
    cairo_new_path(mImpl->cr);
    cairo_rectangle(mImpl->cr, 0, 0, w, h);
    cairo_clip(mImpl->cr);
    cairo_paint_with_alpha(mImpl->cr, mImpl->state().alpha);
    cairo_restore(mImpl->cr);
    mImpl->leave();
}

ImageRef CairoPort::createImageSnapshot()
{
    std::vector<uint8_t> pixels = rgbaPixels();
    auto* copy = new uint8_t[pixels.size() ? pixels.size() : 1];
    std::memcpy(copy, pixels.data(), pixels.size());
    return std::make_shared<Image>(mWidth, mHeight, copy, [](uint8_t* p) { delete[] p; }, true, mSpace);
}

} // namespace cg
