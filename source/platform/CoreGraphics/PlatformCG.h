#pragma once
// The drawing port: the CoreGraphics/CoreText operations the editor's platform
// context uses, as one small C++ interface. Coordinates are device units with y
// upwards (origin bottom left), as on the platform; implementations that draw
// into y-down memory flip once at the surface and flip glyphs and images
// locally. Two implementations: RecordingPort (the calls as text lines, for
// tests) and CairoPort (draws with cairo). Ports are used by one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _cairo_surface; // cairo_surface_t

namespace cg {

struct Point {
    double x = 0;
    double y = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

/** The platform blend modes the editor maps its own modes to. */
enum class BlendMode { Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, Difference, Color };
const char* blendModeName(BlendMode mode);

enum class LineJoin { Miter, Round, Bevel };

/** A named colour space; only identity matters (which space an image was made in). */
struct ColorSpace {
    std::string name;
    /** The process-wide device RGB space. [any] */
    static const ColorSpace* deviceRGB();
};

struct GradientStop {
    double r = 0, g = 0, b = 0, a = 1;
    double location = 0;
};

/** A premultiplied RGBA image (bytes red, green, blue, alpha; rows top to bottom), immutable once made.
    Shared by std::shared_ptr: holding one is holding a reference. */
class Image {
public:
    using Release = std::function<void(uint8_t*)>;
    /** Takes over pixels (width x 4 bytes per row); release frees them when the image goes. */
    Image(int width, int height, uint8_t* pixels, Release release, bool hasAlpha, const ColorSpace* space);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    const uint8_t* pixels() const { return mPixels; }
    /** Whether the image carries alpha (premultiplied-last); false: alpha is ignored (skip-last). */
    bool hasAlpha() const { return mHasAlpha; }
    const ColorSpace* colorSpace() const { return mSpace; }
    /** Platform-private cache of a drawable form (the cairo surface). */
    void* drawable() const;
    /** The drawable form resampled once to width x height pixels and kept with the image (the last few sizes),
        so an image drawn smaller or larger than its pixels is not resampled on every paint; null when it cannot
        be made. [main] */
    void* scaledDrawable(int width, int height) const;

private:
    struct Scaled {
        int width = 0;
        int height = 0;
        void* surface = nullptr;
    };
    static constexpr int kScaledForms = 4;
    int mWidth;
    int mHeight;
    uint8_t* mPixels;
    Release mRelease;
    bool mHasAlpha;
    const ColorSpace* mSpace;
    mutable void* mDrawable = nullptr;
    mutable Scaled mScaled[kScaledForms];
    mutable int mNextScaled = 0;
};
using ImageRef = std::shared_ptr<const Image>;

/** Decodes a PNG file into a premultiplied RGBA image (straight 8-bit values premultiplied as
    (c x a + 127) / 255, rounded to nearest); null when the file is missing or not a PNG. [any] */
ImageRef decodePNG(const std::string& path, std::string* error = nullptr);

/** A font face loaded from a file (the platform font): FreeType for outlines, HarfBuzz for shaping. */
class Font {
public:
    /** The first face of a font file; null when the file cannot be read or is no font. The faces of the
        process are shared by path (a bounded number of files; beyond it each call loads anew): an editor
        opened again finds its fonts, and the text caches behind them, as the last one left them. [any] */
    static std::shared_ptr<Font> createFromFile(const std::string& path);
    ~Font();
    const std::string& path() const { return mPath; }
    struct Impl;
    Impl& impl() const { return *mImpl; }

private:
    Font() = default;
    static std::shared_ptr<Font> load(const std::string& path);
    std::string mPath;
    std::unique_ptr<Impl> mImpl;
};
using FontRef = std::shared_ptr<Font>;

/** Where fontconfig finds a face for a family name (an unknown name gives its sans-serif default);
    empty when fontconfig finds none. [main] */
std::string findFontFile(const std::string& family);

/** A font at a size (the text font). */
class TextFont {
public:
    /** The face at size points (0 or less: 12); null for a null face. [main] */
    static std::shared_ptr<TextFont> create(FontRef face, double size);
    /** The face fontconfig finds for the family name, at size; null when none. [main] */
    static std::shared_ptr<TextFont> createWithName(const std::string& family, double size);
    const FontRef& face() const { return mFace; }
    double size() const { return mSize; }

private:
    TextFont(FontRef face, double size) : mFace(std::move(face)), mSize(size) {}
    FontRef mFace;
    double mSize;
};
using TextFontRef = std::shared_ptr<TextFont>;

/** One shaped line of text in one font and colour. */
class TextLine {
public:
    struct Glyph {
        uint32_t index;
        double x; // pen position from the line start, device units
        double y; // upwards
    };
    /** Shapes UTF-8 text; null for an empty text or a null font. [main] */
    static std::shared_ptr<TextLine> create(const std::string& text, TextFontRef font, const double rgba[4]);
    /** Typographic bounds: answers the width (sum of advances) and sets ascent and descent (both
        positive). [main] */
    double typographicBounds(double* ascent, double* descent) const;
    const std::string& text() const { return mText; }
    const std::vector<Glyph>& glyphs() const { return mGlyphs; }
    const TextFontRef& font() const { return mFont; }
    const double* colour() const { return mColour; }

private:
    TextLine() = default;
    std::string mText;
    TextFontRef mFont;
    double mColour[4] = { 0, 0, 0, 1 };
    std::vector<Glyph> mGlyphs;
    double mWidth = 0;
    double mAscent = 0;
    double mDescent = 0;
};
using TextLineRef = std::shared_ptr<TextLine>;

/** The drawing context of the platform (CGContextRef). Paths are built in device units and used up
    by fill, stroke and clip. A graphics state holds the transform, clip, colours, line settings, blend
    mode, alpha, font size and shadow. */
class Port {
public:
    virtual ~Port() = default;

    virtual void saveGState() = 0;
    virtual void restoreGState() = 0;
    virtual void translateCTM(double dx, double dy) = 0;
    /** Scales what is drawn from now on (paths, line widths and text alike) until the state is restored. */
    virtual void scaleCTM(double sx, double sy) = 0;
    virtual void rotateCTM(double radians) = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual void setStrokeRGBA(double r, double g, double b, double a) = 0;
    virtual void setFillRGBA(double r, double g, double b, double a) = 0;
    virtual void setBlendMode(BlendMode mode) = 0;
    virtual void setShouldAntialias(bool on) = 0;
    virtual void setLineWidth(double width) = 0;
    virtual void setLineJoin(LineJoin join) = 0;
    virtual void setMiterLimit(double limit) = 0;
    /** Shadow under what is drawn next, until the state is restored. */
    virtual void setShadow(double dx, double dy, double blur, const double rgba[4], const ColorSpace* space) = 0;

    virtual void beginPath() = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) = 0;
    /** A new sub-path through the points (move to the first, lines to the others). */
    virtual void addLines(const Point* points, int count) = 0;
    /** An arc about (cx, cy); clockwise as seen with y upwards. */
    virtual void addArc(double cx, double cy, double radius, double start, double end, bool clockwise) = 0;
    virtual void closePath() = 0;
    /** Bounding box of the current path (an outline path: of the outline). */
    virtual Rect pathBoundingBox() = 0;
    /** The current path becomes the outline a stroke with the current line settings would fill. */
    virtual void replacePathWithStrokedPath() = 0;
    /** Fills the current path by the non-zero rule and clears it. */
    virtual void fillPath() = 0;
    virtual void strokePath() = 0;
    virtual void fillRect(const Rect& rect) = 0;
    virtual void clipToRect(const Rect& rect) = 0;
    /** Narrows the clip to the current path and clears it. */
    virtual void clip() = 0;
    /** Paints a linear gradient through the clip, the last colour continued past the end. */
    virtual void drawLinearGradient(const GradientStop* stops, int count, Point start, Point end) = 0;

    virtual void setFontSize(double size) = 0;
    virtual void setTextMatrixIdentity() = 0;
    virtual void setTextPosition(double x, double y) = 0;
    /** Draws the line with its baseline start at the text position. */
    virtual void drawTextLine(const TextLine& line) = 0;
    /** Draws the image scaled into the rectangle (its top row at the rectangle's top). */
    virtual void drawImage(const Image& image, const Rect& rect) = 0;
    /** A copy of the pixels of a bitmap port; null for other ports. */
    virtual ImageRef createImageSnapshot() { return nullptr; }
};

/** A port that draws nothing and records every call, one line each ("fillRect 1 2 3 4"). */
class RecordingPort : public Port {
public:
    const std::vector<std::string>& calls() const { return mCalls; }
    void clearCalls() { mCalls.clear(); }

    void saveGState() override;
    void restoreGState() override;
    void translateCTM(double dx, double dy) override;
    void scaleCTM(double sx, double sy) override;
    void rotateCTM(double radians) override;
    void setAlpha(double alpha) override;
    void setStrokeRGBA(double r, double g, double b, double a) override;
    void setFillRGBA(double r, double g, double b, double a) override;
    void setBlendMode(BlendMode mode) override;
    void setShouldAntialias(bool on) override;
    void setLineWidth(double width) override;
    void setLineJoin(LineJoin join) override;
    void setMiterLimit(double limit) override;
    void setShadow(double dx, double dy, double blur, const double rgba[4], const ColorSpace* space) override;
    void beginPath() override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override;
    void addLines(const Point* points, int count) override;
    void addArc(double cx, double cy, double radius, double start, double end, bool clockwise) override;
    void closePath() override;
    Rect pathBoundingBox() override;
    void replacePathWithStrokedPath() override;
    void fillPath() override;
    void strokePath() override;
    void fillRect(const Rect& rect) override;
    void clipToRect(const Rect& rect) override;
    void clip() override;
    void drawLinearGradient(const GradientStop* stops, int count, Point start, Point end) override;
    void setFontSize(double size) override;
    void setTextMatrixIdentity() override;
    void setTextPosition(double x, double y) override;
    void drawTextLine(const TextLine& line) override;
    void drawImage(const Image& image, const Rect& rect) override;

private:
    void record(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::vector<std::string> mCalls;
    std::vector<Point> mPathPoints; // for the bounding box
};

/** A port that draws with cairo into a bitmap: its own, or caller memory in RGBA byte order. */
class CairoPort : public Port {
public:
    /** A cleared bitmap of its own (cairo's native layout). null-safe: check isValid. [main] */
    CairoPort(int width, int height, const ColorSpace* space);
    /** Draws into caller memory: width x height pixels of bytes red, green, blue, alpha, premultiplied,
        rows top to bottom without gaps. The memory is turned into cairo's layout for each drawing
        operation and back after it, so it stays RGBA between calls. [main] */
    CairoPort(uint8_t* rgbaPixels, int width, int height, const ColorSpace* space);
    /** Draws into a cairo surface of width x height it is given (a window's back-buffer pixmap through
        cairo-xcb, say) and holds a reference to it. [main] */
    CairoPort(_cairo_surface* surface, int width, int height, const ColorSpace* space);
    ~CairoPort() override;
    CairoPort(const CairoPort&) = delete;
    CairoPort& operator=(const CairoPort&) = delete;

    bool isValid() const;
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    const ColorSpace* colorSpace() const { return mSpace; }
    /** The pixels as RGBA bytes (premultiplied), rows top to bottom (a surface that is not in memory is
        read through a mapped image). [main] */
    std::vector<uint8_t> rgbaPixels();

    void saveGState() override;
    void restoreGState() override;
    void translateCTM(double dx, double dy) override;
    void scaleCTM(double sx, double sy) override;
    void rotateCTM(double radians) override;
    void setAlpha(double alpha) override;
    void setStrokeRGBA(double r, double g, double b, double a) override;
    void setFillRGBA(double r, double g, double b, double a) override;
    void setBlendMode(BlendMode mode) override;
    void setShouldAntialias(bool on) override;
    void setLineWidth(double width) override;
    void setLineJoin(LineJoin join) override;
    void setMiterLimit(double limit) override;
    void setShadow(double dx, double dy, double blur, const double rgba[4], const ColorSpace* space) override;
    void beginPath() override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override;
    void addLines(const Point* points, int count) override;
    void addArc(double cx, double cy, double radius, double start, double end, bool clockwise) override;
    void closePath() override;
    Rect pathBoundingBox() override;
    void replacePathWithStrokedPath() override;
    void fillPath() override;
    void strokePath() override;
    void fillRect(const Rect& rect) override;
    void clipToRect(const Rect& rect) override;
    void clip() override;
    void drawLinearGradient(const GradientStop* stops, int count, Point start, Point end) override;
    void setFontSize(double size) override;
    void setTextMatrixIdentity() override;
    void setTextPosition(double x, double y) override;
    void drawTextLine(const TextLine& line) override;
    void drawImage(const Image& image, const Rect& rect) override;
    ImageRef createImageSnapshot() override;

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
    int mWidth = 0;
    int mHeight = 0;
    const ColorSpace* mSpace = nullptr;
};

} // namespace cg
