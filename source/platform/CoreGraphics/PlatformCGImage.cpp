// Images: premultiplied RGBA pixels, and PNG decoding with libpng.
#include "PlatformCG.h"

#include <cairo.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

namespace cg {

// Wraps a pixel buffer together with the function that frees it, and builds cairo surfaces from it
// on demand. drawable() converts the pixels once and keeps the result; scaledDrawable() resamples
// that surface and keeps recent sizes in a ring of slots. decodePNG() fills a malloc buffer,
// premultiplies it and hands it to an image that frees it. The image owns its surfaces, so callers
// only borrow the returned pointers.
Image::Image(int width, int height, uint8_t* pixels, Release release, bool hasAlpha, const ColorSpace* space)
    : mWidth(width)
    , mHeight(height)
    , mPixels(pixels)
    , mRelease(std::move(release))
    , mHasAlpha(hasAlpha)
    , mSpace(space)
{
}

Image::~Image()
{
    for (Scaled& form : mScaled)
        if (form.surface)
            cairo_surface_destroy(static_cast<cairo_surface_t*>(form.surface));
    if (mDrawable)
        cairo_surface_destroy(static_cast<cairo_surface_t*>(mDrawable));
    // The release function must match the allocation: free for decoded files, delete[] for port
    // snapshots.
    if (mRelease)
        mRelease(mPixels);
}

void* Image::drawable() const
{
    // A second call returns the kept surface; an image with an empty size yields null.
    if (mDrawable || mWidth <= 0 || mHeight <= 0)
        return mDrawable;
    // cairo's layout: native-endian 32-bit words A R G B; an image without alpha draws opaque.
    cairo_surface_t* surface = cairo_image_surface_create(
        mHasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, mWidth, mHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    uint8_t* out = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < mHeight; ++y) {
        const uint8_t* src = mPixels + static_cast<size_t>(y) * mWidth * 4;
        // Rows are found by cairo's stride, which may be wider than four bytes per pixel.
        auto* dst = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * stride);
        // Bytes 10, 20, 30, 255 become the word 0xFF0A141E.
        for (int x = 0; x < mWidth; ++x, src += 4)
            dst[x] = (uint32_t(mHasAlpha ? src[3] : 255) << 24) | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8)
                | src[2];
    }
    // Tells cairo that the pixels were written behind its back.
    cairo_surface_mark_dirty(surface);
    mDrawable = surface;
    return mDrawable;
}

void* Image::scaledDrawable(int width, int height) const
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // A returned form stays valid until its slot is reused, after kScaledForms further new sizes.
    for (const Scaled& form : mScaled)
        if (form.surface && form.width == width && form.height == height)
            return form.surface;
    auto* source = static_cast<cairo_surface_t*>(drawable());
    if (!source)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(cairo_image_surface_get_format(source), width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // The same filter and edge rule a scaled draw of the image itself uses.
    cairo_t* cr = cairo_create(surface);
    // A 200 pixel wide image asked for at 100 is drawn at scale 0.5.
    cairo_scale(cr, double(width) / mWidth, double(height) / mHeight);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    Scaled& slot = mScaled[mNextScaled];
    // The slots are reused in turn, so the oldest form goes first.
    mNextScaled = (mNextScaled + 1) % kScaledForms;
    if (slot.surface)
        cairo_surface_destroy(static_cast<cairo_surface_t*>(slot.surface));
    slot = { width, height, surface };
    return surface;
}

ImageRef decodePNG(const std::string& path, std::string* error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error)
            *error = png.message;
        return nullptr;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
    png.format = PNG_FORMAT_RGBA;
    const size_t bytes = PNG_IMAGE_SIZE(png);
    // malloc(0) may return null, which would look like lack of memory.
    auto* pixels = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    if (!pixels) {
        png_image_free(&png);
        if (error)
            *error = "out of memory";
        return nullptr;
    }
    if (!png_image_finish_read(&png, nullptr, pixels, 0, nullptr)) {
        if (error)
            *error = png.message;
        std::free(pixels);
        png_image_free(&png);
        return nullptr;
    }
    // Straight alpha from the file, premultiplied here once, rounded to nearest.
    bool hasAlpha = false;
    const size_t count = size_t(png.width) * png.height;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        const unsigned a = p[3];
        // Opaque pixels need no change, and a file with nothing else counts as having no alpha.
        if (a == 255)
            continue;
        hasAlpha = true;
        // 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
    }
    return std::make_shared<Image>(int(png.width), int(png.height), pixels, [](uint8_t* p) { std::free(p); }, hasAlpha,
        ColorSpace::deviceRGB());
}

} // namespace cg
