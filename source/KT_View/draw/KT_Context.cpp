/*
 * Keeps a context's drawing state and owns the pixel memory the state applies to. Each base colour
 * setter passes through setColourRGBA, which fills mOwnColour and selects it; setColour may then
 * redirect the selection to a named colour. The clip is held in logical units, so setSize divides
 * by the scale already in force, and setScale replaces the clip outright. setClipRect can then
 * only narrow it, with saveState and restoreState bracketing such narrowing.
 */
#include "KT_Context.h"

#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ScanConverter.h"

#include <cmath>
#include <cstring>

KT_Context::KT_Context()
{
    mPathBuffer.reserve(4000); // ordinary strokes and shapes never reallocate
    // Inside a constructor this runs the base version even for a derived context; the zero sizes
    // give the empty clip.
    setScale(1.0f, 0.0f, 0.0f);
}

KT_Context::~KT_Context()
{
    mRenderer.reset();
    if (mBitmap)
        KT_STD::trackedFree(mBitmap, __FILE__, __LINE__);
}

void KT_Context::setSize(int width, int height)
{
    mClipRect = { 0.0f, 0.0f, static_cast<float>(width) / mScale, static_cast<float>(height) / mScale };
    // Widened to 64 bits before multiplying, so large sizes cannot overflow int. The comparison is
    // with the last size set: after 100x100 and then 50x50, a 60x60 request allocates anew, as
    // 3600 exceeds 2500.
    const int64_t oldPixels = static_cast<int64_t>(mRowLength) * mHeight;
    mWidth = width;
    mRowLength = width;
    mHeight = height;
    const int64_t newPixels = static_cast<int64_t>(width) * height;
    // Kept pixels are not rearranged: going from 200x100 to 100x200 reads the old data with the
    // new row length.
    if (newPixels <= oldPixels)
        return; // the bitmap only grows
    try {
        // Zeroed; the old bitmap goes once the new one exists.
        mBitmap = static_cast<uint32_t*>(
            KT_STD::trackedReplace(mBitmap, static_cast<size_t>(newPixels) * 4, 16, __FILE__, __LINE__));
    } catch (...) {
        // Drawing never throws: the context goes on without a bitmap.
        if (mBitmap)
            KT_STD::trackedFree(mBitmap, __FILE__, __LINE__);
        // With the sizes at zero, the next setSize with a positive area counts as growth and tries
        // to allocate again.
        mBitmap = nullptr;
        mWidth = mRowLength = mHeight = 0;
    }
}

void KT_Context::setOrigin(float x, float y)
{
    mOrigin = { x, y };
}

void KT_Context::setScale(float scale, float deviceWidth, float deviceHeight)
{
    mScale = scale;
    mClipRect = { 0.0f, 0.0f, deviceWidth / scale, deviceHeight / scale };
}

void KT_Context::setBlendMode(int mode)
{
    if (mode != 0)
        mBlendMode = mode;
}

void KT_Context::setColour(KT_Colour* colour)
{
    if (!colour) {
        setColourRGBA(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    // Through the virtual call, so that a back end can mirror the colour.
    setColourRGBA(colour->red, colour->green, colour->blue, colour->alpha);
    if (colour->temporary) {
        mCurrentColour = &mOwnColour;
        if (colour->isGradient()) {
            debugPrint(KT_LogLevel::warning, "temporary colour is gradient, can't paint gradient...");
            KT_STD::printBacktrace();
        }
    } else {
        // Only the pointer is kept, so the colour must outlive its selection, and later changes to
        // it show in drawing.
        mCurrentColour = colour;
    }
}

void KT_Context::setColourAt(KT_Colour* colour, float position, float alphaScale)
{
    if (!colour) {
        setColourRGBA(0.0f, 0.0f, 0.0f, alphaScale);
        return;
    }
    mOwnColour.setFromColourAt(*colour, position, alphaScale);
    setColourRGBA(mOwnColour.red, mOwnColour.green, mOwnColour.blue, mOwnColour.alpha);
}

void KT_Context::setColourRGBA8(uint32_t rgba)
{
    setColourRGBA(static_cast<float>(rgba >> 24) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
        static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f);
}

void KT_Context::setColourRGBA(float r, float g, float b, float a)
{
    mOwnColour.setRGBAf(r, g, b, a);
    mCurrentColour = &mOwnColour;
}

KT_Colour* KT_Context::tintColour(const KT_Colour* colour)
{
    // Every call overwrites the same buffer, so a result holds only until the next call. Without a
    // tint reference it is a plain copy.
    mTintedColour.setRGBAf(colour->red, colour->green, colour->blue, colour->alpha);
    if (mTintReference)
        mTintedColour.tint(*mTintReference);
    return &mTintedColour;
}

void KT_Context::strokeOutline(const vec2* points, int count, bool closed, KT_Colour* colour, float width)
{
    // Bypasses setColour so that mOwnColour stays untouched; previous may point to it and must
    // still find its old channels afterwards.
    KT_Colour* previous = mCurrentColour;
    mCurrentColour = colour;
    strokePath(points, count, closed, width);
    mCurrentColour = previous;
}

float KT_Context::getScaledFontSize()
{
    return std::floor(mFontSize * getScale());
}

float KT_Context::getTextWidth(const char*)
{
    return 0.0f;
}

void KT_Context::drawText(const char*, const KT_Rect*, int, int) {}

float KT_Context::getTextWidth(const std::string& text)
{
    return getTextWidth(text.c_str()) / mScale;
}

void KT_Context::drawTextWithoutBitmap(const char* text, const KT_Rect* rect, int alignment, int verticalAlignment)
{
    if (!mBitmap)
        drawText(text, rect, alignment, verticalAlignment);
}

void KT_Context::setClipRect(const KT_Rect& r)
{
    KT_Rect& c = mClipRect;
    // Both far edges are taken before c.x and c.y move. Clip 0,0,100,50 cut with 80,10,40,20 gives
    // 80,10,20,20.
    const float right = c.x + c.w;
    const float bottom = c.y + c.h;
    // Comparisons with NaN are false, so the disjointness test alone would let it through.
    const bool anyNaN = std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.w) || std::isnan(r.h) || std::isnan(c.x)
        || std::isnan(c.y) || std::isnan(c.w) || std::isnan(c.h);
    if (anyNaN || bottom < r.y || right < r.x || r.x + r.w < c.x || r.y + r.h < c.y) {
        c.w = 0.0f; // touching edges keep a clip of width or height 0
        c.h = 0.0f;
        return;
    }
    c.x = std::max(c.x, r.x);
    c.y = std::max(c.y, r.y);
    c.w = std::min(r.x + r.w, right) - c.x;
    c.h = std::min(r.y + r.h, bottom) - c.y;
}

void KT_Context::saveState()
{
    // Seven saves fill records 1 to 7; deeper ones are only counted, and logged once per overflow.
    if (mSavedDepth + 1 >= kSavedStates) {
        if (mUnsavedDepth++ == 0)
            debugPrint("KT_Context::saveState more than %d nested saves", kSavedStates - 1);
        return;
    }
    mSavedStates[static_cast<size_t>(++mSavedDepth)] = mClipRect;
}

void KT_Context::restoreState()
{
    // The innermost saves are the ones without a record, so their restores come first. After nine
    // saves, two restores leave the clip alone and the third reads record 7.
    if (mUnsavedDepth > 0) {
        --mUnsavedDepth; // its save found no room: the clip stays as it is
        return;
    }
    mClipRect = mSavedStates[static_cast<size_t>(mSavedDepth)];
    if (mSavedDepth > 0)
        --mSavedDepth;
}

void KT_Context::clearBitmap()
{
    if (mBitmap)
        std::memset(mBitmap, 0, static_cast<size_t>(mRowLength) * static_cast<size_t>(mHeight) * 4);
}

namespace {

// Appends to a bounded list and tells the object; a full list refuses.
template <size_t N>
bool appendBounded(std::array<KT_IContextClient*, N>& list, int& count, KT_IContextClient* object)
{
    // A null object still takes a slot, but the false result keeps the caller from notifying it.
    if (count >= static_cast<int>(N))
        return false;
    list[static_cast<size_t>(count++)] = object;
    return object != nullptr;
}

template <size_t N>
KT_IContextClient* entryAt(const std::array<KT_IContextClient*, N>& list, int count, int index)
{
    // Tested against count, not N, because clearing a list resets only its count and leaves old
    // pointers in the slots.
    return index >= 0 && index < count ? list[static_cast<size_t>(index)] : nullptr;
}

} // namespace

void KT_Context::attach(KT_IContextClient* object)
{
    // The object is already in the list when notified. Attaching it twice stores and notifies it
    // twice.
    if (appendBounded(mAttachments, mAttachmentCount, object))
        object->attachedToContext();
}

KT_IContextClient* KT_Context::getAttachment(int index)
{
    return entryAt(mAttachments, mAttachmentCount, index);
}

void KT_Context::addItem(KT_IContextClient* object)
{
    if (appendBounded(mItems, mItemCount, object))
        object->addedToContext();
}

KT_IContextClient* KT_Context::getItem(int index)
{
    return entryAt(mItems, mItemCount, index);
}
