#pragma once
// The abstract drawing context every control, pane and graph draws through.
//
// It carries the device-independent drawing state (colour, clip, origin, scale,
// font, blend mode, tint) and an optional software bitmap of its own: 32-bit
// pixels, bytes red, green, blue, alpha in memory order, premultiplied, rows top
// to bottom without gaps. Coordinates are logical (GUI) units: origin is added
// and scale applied to reach device pixels; the clip stays in logical units.
// Drawing operations never throw and never report failure: one that lacks what it
// needs does nothing. A context is used by one thread at a time (the main thread
// while painting); nothing in it is locked.
//
// The base implements a complete software renderer into that bitmap: an
// anti-aliased polygon filler (non-zero rule, exact-area coverage), strokes and
// shapes built on it, thirteen per-pixel blend modes with bitmap compositing,
// bitmap filters and text fitting. A platform context overrides what it draws
// itself and hands off-screen work back to these implementations.

#include "KT_Colour.h"
#include "KT_Rect.h"
#include "KT_SplineArray.h"
#include "KT_Vec.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_Font;
class KT_SoftwareRenderer;

/** A per-pixel colour source for fills: a caller's object, valid for one fill. */
class KT_FillPattern {
public:
    virtual ~KT_FillPattern() = default;
    /** Sets colour (a copy of the fill colour on entry) to the colour at a device position less the
        origin. [main] */
    virtual void colourAt(const vec2* position, KT_Colour* colour) = 0;
};

/** Blends one premultiplied source pixel into a destination pixel in place by blend mode 0 to 12;
    other modes leave the destination unchanged. [any] */
void pixelBlend(uint8_t dst[4], const uint8_t src[4], int mode);

/** An object a context can hold in its attachment or item list. */
class KT_IContextClient {
public:
    virtual ~KT_IContextClient() = default;
    /** Told once when the object is attached to a context. [main] */
    virtual void attachedToContext() {}
    /** Told once when the object is added to a context's items. [main] */
    virtual void addedToContext() {}
};

class KT_Context {
public:
    static constexpr int kMaxAttachments = 32;
    static constexpr int kMaxItems = 256;
    static constexpr int kSavedStates = 8; // record 0 stays empty: seven nested saves
    static constexpr float kDefaultSimplifyTolerance = 0.125f;
    static constexpr int kMaxFillPoints = 32768; // edge records index points with 16 bits
    static constexpr float kMaxBlurRadius = 15.4f; // 31 taps

    /** Scale 1, blend mode 1 (normal), font size 9, an empty clip, no bitmap. [main] */
    KT_Context();
    KT_Context(const KT_Context&) = delete;
    KT_Context& operator=(const KT_Context&) = delete;
    /** Frees the bitmap through the tracked allocator. [main] */
    virtual ~KT_Context();

    /** Whether the context can draw (a platform context: whether one is attached). [main] */
    virtual bool isValid() = 0;
    /** Obtains the platform context before a paint pass; nothing in the base. [main] */
    virtual void beginDrawing() {}
    /** Hands the platform context back after a paint pass; nothing in the base. [main] */
    virtual void endDrawing() {}
    /** Clip := the whole size; grows the software bitmap (zeroed) when the pixel count rises, keeps it
        (and its pixels) otherwise. A failed allocation leaves the context without a bitmap. [main] */
    virtual void setSize(int width, int height);
    virtual void setOrigin(float x, float y);
    virtual void setScale(float scale, float deviceWidth, float deviceHeight);
    virtual float getScale() { return mScale; }
    /** Stores the mode unless it is 0 ("selected": keep the current one). [main] */
    virtual void setBlendMode(int mode);
    virtual int getBlendMode() { return mBlendMode; }

    /** Selects a colour: null paints opaque black; a temporary colour is copied (a temporary gradient
        loses its gradient, with a log line); a named colour is kept by pointer. [main] */
    virtual void setColour(KT_Colour* colour);
    /** Selects the colour's value at a gradient position with its alpha scaled (null: black). [main] */
    virtual void setColourAt(KT_Colour* colour, float position, float alphaScale);
    /** Selects 0xRRGGBBAA. [main] */
    virtual void setColourRGBA8(uint32_t rgba);
    /** Writes the components into the context's own colour and selects it. [main] */
    virtual void setColourRGBA(float r, float g, float b, float a);
    virtual void setTintReference(KT_Colour* reference) { mTintReference = reference; }
    /** The colour tinted by the tint reference, in the context's tint buffer; the selection stays. [main] */
    virtual KT_Colour* tintColour(const KT_Colour* colour);

    /** Strokes the points with colour, then selects the previous colour again. [main] */
    virtual void strokeOutline(const vec2* points, int count, bool closed, KT_Colour* colour, float width);
    /** Copies the points into the path buffer and strokes them (nothing below 2 points). [main] */
    virtual void strokePath(const vec2* points, int count, bool closed, float width);
    /** Simplifies path in place, outlines it (butt caps, miter joins, limit 3) and fills the outline. [main] */
    virtual void strokePath(std::vector<vec2>& path, bool closed, float width);
    /** Fills closed sub-paths (separated by kBreakMarker) anti-aliased by the non-zero rule into the
        software bitmap, with pattern as per-pixel colour source when given; nothing without a bitmap,
        below 3 points or for more than kMaxFillPoints points (logged). [main] */
    virtual void fillPath(const vec2* points, int count, KT_FillPattern* pattern);
    /** As above with the selected colour; without a bitmap it only logs. [main] */
    virtual void fillPath(std::vector<vec2>& path);
    /** Strokes an open line; nothing for points closer than 0.2. [main] */
    virtual void drawLine(const vec2& from, const vec2& to, float width);
    /** Strokes the rectangle's edges, or fills it grown by width / 2 when width exceeds a side. [main] */
    virtual void strokeRect(const KT_Rect& rect, float width);
    /** Fills the rectangle; nothing for w <= 0.1 or h < 0.01. [main] */
    virtual void fillRect(const KT_Rect& rect);
    /** Fills a ring sector; degrees start at 12 o'clock and run clockwise. [main] */
    virtual void fillArc(const vec2& centre, float innerRadius, float outerRadius, float startDegrees,
        float endDegrees);
    /** Strokes a circle of 4 to 256 points (4 per unit of radius up to 64 a quarter). [main] */
    virtual void strokeCircle(const vec2& centre, float radius, float width);
    /** Fills a circle of 4 to 256 points. [main] */
    virtual void fillCircle(const vec2& centre, float radius);
    /** Strokes a segment array, thinned to the clip's horizontal range; nothing for a transparent plain
        colour. [main] */
    virtual void strokeCurrentPath(KT_SegmentArray& path, bool closed, float width);
    /** Fills a segment array closed sub-path by sub-path; nothing for a transparent plain colour. [main] */
    virtual void fillCurrentPath(KT_SegmentArray& path);
    /** The scratch path callers may fill (4000 points reserved). [main] */
    virtual vec2* getPathPoints() { return mPathBuffer.data(); }
    virtual std::vector<vec2>& getPathBuffer() { return mPathBuffer; }
    virtual int getFilledPointCount() { return mFilledPointCount; }
    virtual int getRemovedPointCount() { return mRemovedPointCount; }
    virtual float getSimplifyTolerance() { return mSimplifyTolerance; }
    virtual void setSimplifyTolerance(float tolerance) { mSimplifyTolerance = tolerance; }
    /** Pixels painted by fills since the last reset; 0 before the first fill. [main] */
    virtual int getPaintedPixelCount();
    virtual void resetPaintedPixelCount();

    virtual void setFont(KT_Font* font) { mFont = font; }
    virtual void setFontSize(float size) { mFontSize = size; }
    /** floor(font size x scale). [main] */
    virtual float getScaledFontSize();
    /** Width of the text in device pixels; 0 in the base. [main] */
    virtual float getTextWidth(const char* text);
    /** Width of the text in logical units. [main] */
    virtual float getTextWidth(const std::string& text);
    /** The text shortened with "..." in its middle until its width less 8 fits maxWidth (device
        pixels); the result lives in the context's text buffer until the next call. [main] */
    virtual const char* fitText(const char* text, float maxWidth);
    /** The text cut at its front behind "..." until its width less 8 fits maxWidth. [main] */
    virtual std::string truncateText(const char* text, float maxWidth);
    /** The text when it fits maxWidth (logical units), else as much of its front as fits followed by an
        ellipsis ("…"), cut between whole UTF-8 characters with trailing blanks dropped; "…" alone when
        nothing fits. [main] */
    std::string elideEnd(const std::string& text, float maxWidth);
    virtual void setTextOffset(float x, float y) { mTextOffset = { x, y }; }
    virtual void setTextAntialiasing(bool on) { mTextAntialiasing = on; }
    /** drawText, but only on a context without a software bitmap. [main] */
    virtual void drawTextWithoutBitmap(const char* text, const KT_Rect* rect, int alignment, int verticalAlignment);
    /** Alignment 0 left or top, 1 centre, 2 right or bottom; nothing in the base. [main] */
    virtual void drawText(const char* text, const KT_Rect* rect, int alignment, int verticalAlignment);
    /** Word-wraps the text into rect, one drawText per line; answers the height used. Stops after 2000
        lines with a log line. [main] */
    virtual float drawTextWrapped(const char* text, const KT_Rect* rect, int alignment, float lineHeight);

    virtual void setClipRectRaw(const KT_Rect& rect) { mClipRect = rect; }
    /** Intersects the clip with rect (logical units); disjoint rectangles or NaN empty it. [main] */
    virtual void setClipRect(const KT_Rect& rect);
    virtual KT_Rect* getClipRect() { return &mClipRect; }
    /** Saves the clip (only the clip); seven nested saves fit. [main] */
    virtual void saveState();
    /** Restores the clip of the matching save; an unmatched restore empties it. [main] */
    virtual void restoreState();
    virtual void setUserValue(int value) { mUserValue = value; }

    /** Draws this context's picture into target scaled to rect (target pixels, offset by the target's
        origin) with a blend mode (0: the target's); in the base only when both own bitmaps. [main] */
    virtual void drawContext(KT_Context* target, const KT_Rect* rect, int blendMode);
    /** The software form of drawContext: copy, nearest or bilinear path, cut to the target's clip. [main] */
    virtual void compositeBitmap(KT_Context* target, const KT_Rect* rect, int blendMode);
    virtual uint32_t* getBitmap() { return mBitmap; }
    virtual int getWidth() { return mWidth; }
    virtual int getRowLength() { return mRowLength; }
    virtual int getHeight() { return mHeight; }
    virtual int getBitmapWidth() { return mWidth; }
    virtual int getBitmapRowLength() { return mRowLength; }
    virtual int getBitmapHeight() { return mHeight; }
    virtual void setOffset(float x, float y) { mOffset = { x, y }; }
    /** Zeroes the software bitmap when there is one. [main] */
    virtual void clearBitmap();

    // Bitmap filters: they work in place on the premultiplied pixels and do nothing without a
    // bitmap. Results are stored truncated and limited to 0 ... 255. [main]

    /** Multiplies every byte by trunc(alpha x 255) / 256; clears below 1/255, nothing from 1. */
    virtual void fadeBitmap(float alpha);
    /** Scales every byte by the mask's alpha (inverted: by its complement) weighted by amount. */
    virtual void maskWithAlpha(KT_Context* mask, bool invert, float amount);
    /** Every byte := the source pixel's alpha, over the common area. */
    virtual void copyAlphaAsGrey(KT_Context* source);
    /** Red, green and blue := the length of the colour vector, where alpha is not 0. */
    virtual void greyFromColourLength();
    /** Alpha := red, where alpha is not 0. */
    virtual void alphaFromRed();
    /** One-pole smoothing both ways: direction below 1/3 rows and columns, to 2/3 columns, else rows. */
    virtual void smoothBitmap(float amount, float direction);
    /** One-pole passes from each edge whose strength runs linearly from its start to its end value. */
    virtual void smearEdges(float leftStart, float rightStart, float topStart, float bottomStart, float leftEnd,
        float rightEnd, float topEnd, float bottomEnd);
    /** One-pole passes of constant strength from each edge whose value is above 0. */
    virtual void smearBitmap(float left, float right, float top, float bottom);
    virtual void adjustBrightnessContrast(float brightness, float contrast);
    virtual void applyGamma(float gamma);
    /** Separable Gaussian blur; radius limited to 1 ... kMaxBlurRadius. */
    virtual void gaussianBlur(float radius);
    virtual void highPassBitmap(float amount);
    /** Noise on red, green and blue, the same picture for the same seed. */
    virtual void addNoise(float amount, float seed);
    /** Noise from the process-wide fast random state: different on every call. */
    virtual void addSharedNoise(float amount);
    virtual void colouriseBitmap(float hueDegrees, float saturation);
    virtual void adjustHSV(float hueShiftDegrees, float saturationDelta, float valueDelta);

    virtual int getAttachmentCount() { return mAttachmentCount; }
    /** Appends and notifies the object; nothing when 32 are attached. [main] */
    virtual void attach(KT_IContextClient* object);
    virtual KT_IContextClient* getAttachment(int index);
    virtual void clearAttachments() { mAttachmentCount = 0; }
    virtual int getItemCount() { return mItemCount; }
    /** Appends and notifies the object; nothing when 256 are held. [main] */
    virtual void addItem(KT_IContextClient* object);
    virtual KT_IContextClient* getItem(int index);
    virtual void clearItems() { mItemCount = 0; }
    virtual void prepareFill(KT_FillPattern* pattern);

    /** The colour in use, null before the first selection. [main] */
    KT_Colour* getCurrentColour() const { return mCurrentColour; }
    const vec2& getOrigin() const { return mOrigin; }
    float getFontSize() const { return mFontSize; }
    KT_Font* getFont() const { return mFont; }
    const char* getContextName() const { return mName; }

protected:
    /** The software renderer's filler and scratch buffers, made on first use. */
    KT_SoftwareRenderer& renderer();
    /** Transforms, thins and scan-converts a point list (shared by both fillPath forms). */
    void fillDevicePath(const vec2* points, int count, bool checkSubPaths);

    KT_Font* mFont = nullptr;
    float mFontSize = 9.0f;
    vec2 mOrigin;
    vec2 mOffset;
    char mName[36] = "Context";
    std::vector<vec2> mPathBuffer;
    char mTextBuffer[256] = {};
    KT_Colour* mCurrentColour = nullptr;
    KT_Colour* mTintReference = nullptr;
    KT_Colour mOwnColour;
    KT_Colour mTintedColour;
    std::unique_ptr<KT_SoftwareRenderer> mRenderer; // filler and scratch, made by the first use
    int mFilledPointCount = 0;
    int mRemovedPointCount = 0;
    float mSimplifyTolerance = kDefaultSimplifyTolerance;
    int mUserValue = 0;
    int mBlendMode = 1;
    uint32_t* mBitmap = nullptr;
    int mWidth = 0;
    int mRowLength = 0;
    int mHeight = 0;
    std::array<KT_IContextClient*, kMaxAttachments> mAttachments {};
    int mAttachmentCount = 0;
    std::array<KT_IContextClient*, kMaxItems> mItems {};
    int mItemCount = 0;
    int mSavedDepth = 0;
    int mUnsavedDepth = 0; // saves beyond the records, matched by restores that keep the clip
    std::array<KT_Rect, kSavedStates> mSavedStates {};
    KT_Rect mClipRect;
    float mScale = 1.0f;
    vec2 mTextOffset;
    bool mTextAntialiasing = true;
};
