// The shadow and noise filters.

#include "KT_ViewGraphicFilters.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DrawMath.h"
#include "KT_FilterPixels.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ViewMan.h"

#include <cmath>
#include <iterator>

namespace {

constexpr char kShadowColourNames[][32] = { "Highlight" };
constexpr char kNoiseColourNames[][32] = { "NoiseGradient" };
constexpr float kPi = 3.1415927f;

/** The whole part of a strength, times 255 (large settings held where the level saturates anyway). */
int wholeStrength(float strength)
{
    // The clamp comes before the multiplication, so the largest result is 65536 * 255 = 16711680,
    // which still fits an int. The fraction is dropped first: 2.75 gives 2 * 255 = 510, and a
    // strength below 1 gives 0.
    return KT_Draw::truncClamp(strength, 0, 65536) * 255;
}

} // namespace

// Shadow filter -----------------------------------------------------------------------------------------------

KT_View_Shadow::KT_View_Shadow(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_View_GraphicFilter(viewMan, bounds, kTypeName, 1, kShadowColourNames)
{
    mCreator = &create;
}

KT_View_Shadow::~KT_View_Shadow()
{
    // The filter owns the mask from the first successful fitMask until here. It comes from the
    // tracked allocator, so it has to go back through trackedFree.
    if (mask)
        KT_STD::trackedFree(mask, __FILE__, __LINE__);
}

KT_GuiObject* KT_View_Shadow::create(void* viewMan, const float* bounds)
{
    return KT_BuiltinControls::create<KT_View_Shadow>(viewMan, bounds);
}

void KT_View_Shadow::registerType()
{
    bindFilterType(kTypeName, &create, int(sizeof(KT_View_Shadow)));
}

int KT_View_Shadow::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // The records carry the addresses of this control's fields, so they are of use only while the
    // control lives. The array itself is local, and copyRecords hands its contents to the caller.
    const P own[] = {
        record("angle", P::kFloat, &angle, 0, 360, 45, 5),
        record("distance", P::kFloat, &distance, 0, 20, 3, 1),
        record("blur", P::kFloat, &blur, 0, 1, 0.5f, 0.01f),
        record("alpha", P::kFloat, &alpha, 0, 1, 0.8f, 0.01f),
        record("inside", P::kBool, &inside, 0, 1, 1, 1),
        record("ParentBounds", P::kBool, &parentBounds, 0, 1, 1, 1),
        record("highLight", P::kFloat, &highLight, 0, 4, 0, 0.01f),
        record("shade", P::kFloat, &shade, 0, 4, 0, 0.01f),
        record("depth", P::kFloat, &depth, 0, 1, 0.5f, 0.01f),
        record("softness", P::kFloat, &softness, 0, 1, 0.5f, 0.01f),
    };
    return copyRecords(records, capacity, own, int(std::size(own)));
}

const KT_Rect* KT_View_Shadow::getPaintBounds()
{
    return parentBounds ? parentBoundsOrOwn() : getPosition();
}

void KT_View_Shadow::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    // The shadow may fall anywhere in the parent, so the parent's area decides, whatever the paint bounds.
    if (passesGate(*parentBoundsOrOwn(), clip))
        if (KT_Context* target = chooseTarget(context))
            paintShadow(target);
    // The base call stands outside the gate and comes last: the shadow is already in the target
    // when the base paints, and a shadow that was skipped does not stop the rest of the tree.
    KT_ViewControl::paintTree(context, clip, drawSelf, drawOverlays, withSiblings);
}

// Makes the mask hold one byte per pixel of a width by height bitmap. A mask of the right size is
// kept with its old contents, so callers must refill it before reading. On false the mask is null
// and both sizes are 0; the pointer and the sizes must change together, because the first test
// relies on them agreeing.
bool KT_View_Shadow::fitMask(int width, int height)
{
    if (mask && maskWidth == width && maskHeight == height)
        return true;
    if (width > 0 && height > 0) {
        try {
            // The old mask goes once the new one exists.
            mask = static_cast<uint8_t*>(
                KT_STD::trackedReplace(mask, size_t(width) * size_t(height), 16, __FILE__, __LINE__));
            maskWidth = width;
            maskHeight = height;
            return true;
        } catch (...) {
            // No shadow for this paint.
        }
    }
    // Reached for a size that is not positive and for a failed allocation. In both cases a mask of
    // the former size would not match the bitmap.
    if (mask)
        KT_STD::trackedFree(mask, __FILE__, __LINE__);
    mask = nullptr;
    maskWidth = maskHeight = 0;
    return false;
}

// Fills the mask with the picture's alpha and then walks it along a light direction, given as a
// fraction of a full turn. The alpha is copied anew on every call, since the highlight, shade and
// shadow passes share the one mask.
void KT_View_Shadow::prepareLightMask(KT_Context* context, float turn)
{
    const KT_FilterPixels::Bitmap bitmap = KT_FilterPixels::bitmapOf(context);
    if (bitmap.empty() || !fitMask(bitmap.width, bitmap.height))
        return;
    KT_FilterPixels::copyAlpha(bitmap, mask, 0, 0);
    // The two steps form a vector of length 2. An angle of 45 degrees is a turn of 0.125 and gives
    // about 1.41 for both; adding half a turn flips both signs.
    const float hx = 2 * std::sin(2 * kPi * turn);
    const float vy = 2 * std::cos(2 * kPi * turn);
    debugPrint("h/v %f %f", double(hx), double(vy));
    KT_FilterPixels::walkLightMask(mask, maskWidth, maskHeight, hx, vy, depth, softness);
}

void KT_View_Shadow::blurMask(float k, float gain)
{
    KT_FilterPixels::blurMask(mask, maskWidth, maskHeight, k, gain);
}

// Runs up to three passes over the same bitmap: highlight, shade, then the shadow. Each pass takes
// its mask from the bitmap's alpha as it stands at that moment, so reordering them changes what a
// later pass can see. A setting of 0 skips its pass.
void KT_View_Shadow::paintShadow(KT_Context* context)
{
    const KT_FilterPixels::Bitmap bitmap = KT_FilterPixels::bitmapOf(context);
    if (bitmap.empty()) {
        debugPrint(KT_LogLevel::warning, "KT_View_Shadow::paintShadow without OffScreenContext");
        return;
    }
    if (!fitMask(bitmap.width, bitmap.height))
        return;
    if (highLight > 0) {
        prepareLightMask(context, angle / 360);
        KT_Colour* colour = getColour(0);
        if (!colour && mView)
            colour = mView->findColour("white");
        // With an empty slot and no view to supply white there is no colour, and the highlight is
        // left out.
        if (colour)
            KT_FilterPixels::highlightFromMask(bitmap, mask, wholeStrength(highLight), *colour);
        debugPrint("done painting Highlight %d %d", maskWidth, maskHeight);
    }
    if (shade > 0) {
        // Half a turn further on is the opposite direction, so the shade falls on the side away
        // from the highlight.
        prepareLightMask(context, angle / 360 + 0.5f);
        KT_FilterPixels::shadeFromMask(bitmap, mask, wholeStrength(shade));
        debugPrint("done painting Highlight %d %d", maskWidth, maskHeight);
    }
    if (alpha > 0) {
        // The offsets below need radians. For angle 45 and distance 3 both come to -2.12 and are
        // cut to -2; at distance 1 they are -0.71 and become 0, which leaves the shadow directly
        // under the picture.
        const float theta = angle / 360 * 2 * kPi;
        // Where the mask reads the picture from: the shadow lies the other way.
        const int dx = KT_Draw::truncClamp(-distance * std::sin(theta), -65536, 65536);
        const int dy = KT_Draw::truncClamp(-distance * std::cos(theta), -65536, 65536);
        KT_FilterPixels::copyAlpha(bitmap, mask, dx, dy);
        debugPrint("painting Shadow %d %d", dx, dy);
        // The blur setting is passed inverted, so blur 0 gives a factor of 1 and blur 1 a factor
        // of 0. The shadow's alpha is applied here as the gain, so shadowUnder needs no strength
        // of its own.
        blurMask(1 - blur, alpha);
        KT_FilterPixels::shadowUnder(bitmap, mask);
        debugPrint("done painting Shadow %d %d", maskWidth, maskHeight);
    }
}

// Noise filter ------------------------------------------------------------------------------------------------

KT_View_PNoise::KT_View_PNoise(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_View_GraphicFilter(viewMan, bounds, kTypeName, 1, kNoiseColourNames)
{
    mCreator = &create;
}

KT_GuiObject* KT_View_PNoise::create(void* viewMan, const float* bounds)
{
    return KT_BuiltinControls::create<KT_View_PNoise>(viewMan, bounds);
}

void KT_View_PNoise::registerType()
{
    bindFilterType(kTypeName, &create, int(sizeof(KT_View_PNoise)));
}

int KT_View_PNoise::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    const P own[] = {
        record("Octaves", P::kInt, &octaves, 1, 9, 8, 1),
        record("Alpha", P::kFloat, &noiseAlpha, 0, 9, 2, 0.1f),
        record("Beta", P::kFloat, &beta, 0, 9, 2, 0.1f),
        record("zoomX", P::kFloat, &zoomX, 0, 100, 1, 0.1f),
        record("zoomY", P::kFloat, &zoomY, 0, 100, 1, 0.1f),
        record("ParentBounds", P::kBool, &parentBounds, 0, 1, 1, 1),
    };
    return copyRecords(records, capacity, own, int(std::size(own)));
}

const KT_Rect* KT_View_PNoise::getPaintBounds()
{
    return parentBounds ? parentBoundsOrOwn() : getPosition();
}

void KT_View_PNoise::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    // The gate follows the paint bounds here, unlike the shadow's, so turning parentBounds off
    // limits the noise to repaints that touch the control's own rectangle. Without an off-screen
    // context of the parent there is no noise.
    if (passesGate(*getPaintBounds(), clip))
        if (KT_Context* target = parentOffScreenContext()) {
            const KT_FilterPixels::Bitmap bitmap = KT_FilterPixels::bitmapOf(target);
            if (!bitmap.empty()) {
                debugPrint("start perlin");
                KT_FilterPixels::NoiseSettings settings;
                settings.octaves = octaves;
                settings.alpha = noiseAlpha;
                settings.beta = beta;
                settings.zoomX = zoomX;
                settings.zoomY = zoomY;
                // The fill gets the whole bitmap and not the clip. The slot's colour is handed on
                // as it is, with no fallback to white.
                KT_FilterPixels::fillNoise(bitmap, settings, getColour(0));
                debugPrint("finish perlin");
            } else {
                debugPrint("Perlin on NULL");
            }
        }
    KT_ViewControl::paintTree(context, clip, drawSelf, drawOverlays, withSiblings);
}
