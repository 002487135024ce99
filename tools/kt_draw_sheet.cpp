// Renders a test sheet of the software renderer (rectangles, circles, arcs,
// strokes with joins and caps, a gradient, every blend mode, every filter) and
// writes it as a PNG with straight (un-premultiplied) colours, so that a person
// can look at what the renderer draws.
//
//   kt_draw_sheet [output.png]      (default: kt_draw_sheet.png)

#include "KT_Colour.h"
#include "KT_IViewServices.h"
#include "KT_LineOutline.h"
#include "KT_SoftwareContext.h"
#include "KtPngWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Stands in for the view that KT_Colour is constructed with. Every lookup by name yields null, so
// the sheet depends on no skin.
class NoViewServices : public KT_IViewServices {
public:
    KT_Colour* findColour(const char*) override { return nullptr; }
};


// A small picture for the blend and filter swatches: a colour wheel of sectors on a ring.
void swatch(KT_Context& c)
{
    // The same tile is reused for each swatch, so what the previous blend or filter left behind
    // has to go first.
    c.clearBitmap();
    for (int i = 0; i < 6; ++i) {
        const float hue = static_cast<float>(i) / 6.0f;
        // With i as the sector number, red is |i-3|-1, green 2-|i-2| and blue 2-|i-4|, each
        // limited to 0..1. Sector 0 gives 1, 0, 0 (red), sector 1 gives 1, 1, 0 (yellow) and
        // sector 3 gives 0, 1, 1 (cyan).
        c.setColourRGBA(std::fabs(hue * 6 - 3) - 1 > 0 ? std::min(1.0f, std::fabs(hue * 6 - 3) - 1) : 0,
            std::max(0.0f, std::min(1.0f, 2 - std::fabs(hue * 6 - 2))), std::max(0.0f, std::min(1.0f, 2 - std::fabs(hue * 6 - 4))), 1);
        c.fillArc({ 40, 40 }, 12, 34, static_cast<float>(i) * 60, static_cast<float>(i + 1) * 60);
    }
    // Partly transparent white, so that blends and filters also meet an alpha between 0 and 1. Its
    // radius of 10 leaves a gap of 2 pixels to the ring.
    c.setColourRGBA(1, 1, 1, 0.8f);
    c.fillCircle({ 40, 40 }, 10);
}

} // namespace

int main(int argc, char** argv)
{
    const char* out = argc > 1 ? argv[1] : "kt_draw_sheet.png";
    // The size is repeated in the background fill below and in the closing message; change all
    // three together.
    KT_SoftwareContext sheet(1040, 410);
    sheet.setColourRGBA(0.93f, 0.93f, 0.9f, 1);
    sheet.fillRect({ 0, 0, 1040, 410 });

    // Row 1: rectangles, circles, arcs, a gradient.
    sheet.setColourRGBA(0.1f, 0.3f, 0.8f, 1);
    sheet.fillRect({ 10, 10, 60, 40 });
    sheet.setColourRGBA(0.8f, 0.2f, 0.1f, 0.6f);
    // The half-pixel position puts the edges between pixels, which shows how they are smoothed,
    // and the 0.6 alpha lets the blue rectangle show through where the two overlap.
    sheet.fillRect({ 40.5f, 30.5f, 60, 40 });
    sheet.setColourRGBA(0, 0, 0, 1);
    sheet.strokeRect({ 120, 10, 60, 60 }, 1);
    sheet.strokeRect({ 130.5f, 20.5f, 40, 40 }, 3);
    sheet.setColourRGBA(0.2f, 0.6f, 0.2f, 1);
    sheet.fillCircle({ 230, 40 }, 30);
    sheet.setColourRGBA(0.1f, 0.1f, 0.1f, 1);
    sheet.strokeCircle({ 300, 40 }, 28, 2.5f);
    sheet.fillCircle({ 300, 40 }, 2);
    sheet.setColourRGBA(0.9f, 0.5f, 0.1f, 1);
    sheet.fillArc({ 370, 45 }, 0, 32, 0, 90);
    sheet.fillArc({ 370, 45 }, 15, 32, 135, 300);
    // Declared before the gradient that is given its address, so it is destroyed after it.
    NoViewServices view;
    KT_Colour gradient(&view, "GRADIENT");
    gradient.setRGBA(0x2040FFFF);
    auto* mid = new KT_Colour(&view, "mid", 0xFFFFFFFF);
    mid->setLocation(0.5f);
    auto* end = new KT_Colour(&view, "end", 0xFF4020FF);
    end->setLocation(1.0f);
    gradient.add(mid);
    gradient.add(end);
    sheet.setColour(&gradient);
    sheet.fillRect({ 420, 10, 80, 70 });

    // Strokes: miter, bevel and round joins with butt, square and round caps.
    sheet.setColourRGBA(0.1f, 0.1f, 0.1f, 1);
    const vec2 zig[] = { { 520, 70 }, { 545, 15 }, { 570, 70 }, { 585, 30 }, { 600, 40 } };
    sheet.strokePath(zig, 5, false, 6);
    KT_OutlineParams params;
    std::vector<vec2> outline;
    const int caps[] = { KT_OutlineParams::kButt, KT_OutlineParams::kSquare, KT_OutlineParams::kRoundCap };
    const int joins[] = { KT_OutlineParams::kMiter, KT_OutlineParams::kBevel, KT_OutlineParams::kRoundJoin };
    // Caps and joins are paired by index, so three of the nine combinations appear: butt with
    // miter, square with bevel, round with round.
    for (int i = 0; i < 3; ++i) {
        params.capStyle = caps[i];
        params.joinStyle = joins[i];
        const float x = 630.0f + static_cast<float>(i) * 80.0f;
        const vec2 line[] = { { x, 70 }, { x + 25, 20 }, { x + 55, 65 } };
        outlinePolyline(params, line, 3, outline, false, 12);
        sheet.setColourRGBA(0.3f, 0.3f, 0.6f, 1);
        sheet.fillPath(outline.data(), static_cast<int>(outline.size()), nullptr);
        // The bare path goes on top as a thin yellow line, so that one can see how far the caps
        // reach past its ends and how each join fills the corner.
        sheet.setColourRGBA(1, 1, 0, 1);
        sheet.strokePath(line, 3, false, 1);
    }
    sheet.setColourRGBA(0.6f, 0.1f, 0.4f, 1);
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 3.1415927f / 12.0f;
        sheet.drawLine({ 960, 45 }, { 960 + 35 * std::cos(a), 45 - 35 * std::sin(a) }, 0.5f + static_cast<float>(i) * 0.25f);
    }

    // Row 2: every blend mode of a swatch over a striped background.
    KT_SoftwareContext tile(80, 80);
    for (int mode = 0; mode <= 12; ++mode) {
        const float x = 10.0f + static_cast<float>(mode) * 78.0f;
        for (int s = 0; s < 4; ++s) {
            sheet.setColourRGBA(s % 2 ? 0.15f : 0.7f, 0.45f, s % 2 ? 0.7f : 0.2f, s == 3 ? 0.4f : 1.0f);
            sheet.fillRect({ x, 110.0f + static_cast<float>(s) * 20.0f, 74, 20 });
        }
        swatch(tile);
        // The stripes are 74 wide and the tile 80, so starting 3 to the left centres the swatch.
        // Its ring reaches 34 from the centre and so stays within its own stripes, although
        // neighbouring tiles overlap by 2 pixels.
        const KT_Rect r { x - 3, 110, 80, 80 };
        // Mode 0 is replaced by 1, so the first two tiles are drawn with the same mode.
        tile.drawContext(&sheet, &r, mode == 0 ? 1 : mode);
    }

    // Row 3: every filter on the swatch (one tile each), plus a scaled-up composite.
    struct Filter {
        const char* name;
        void (*apply)(KT_SoftwareContext&, KT_SoftwareContext&);
    };
    static KT_SoftwareContext mask(80, 80);
    mask.clearBitmap();
    mask.setColourRGBA(0, 0, 0, 1);
    // The disc's edge at radius 25 falls inside the swatch's ring (12 to 34), so the mask and its
    // inverse each keep part of the ring. All filters share this mask, so none of them should
    // write to it.
    mask.fillCircle({ 40, 40 }, 25);
    const Filter filters[] = {
        { "fade", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.fadeBitmap(0.5f); } },
        { "mask", [](KT_SoftwareContext& c, KT_SoftwareContext& m) { c.maskWithAlpha(&m, false, 1); } },
        { "mask inverted", [](KT_SoftwareContext& c, KT_SoftwareContext& m) { c.maskWithAlpha(&m, true, 1); } },
        { "alpha as grey", [](KT_SoftwareContext& c, KT_SoftwareContext& m) { c.copyAlphaAsGrey(&m); } },
        { "grey", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.greyFromColourLength(); } },
        { "alpha from red", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.alphaFromRed(); } },
        { "smooth", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.smoothBitmap(0.8f, 0); } },
        { "smear edges", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.smearEdges(0.9f, 0, 0.9f, 0, 0, 0, 0, 0); } },
        { "smear", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.smearBitmap(0.9f, 0, 0, 0); } },
        { "contrast", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.adjustBrightnessContrast(0.1f, 1); } },
        { "gamma", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.applyGamma(2.2f); } },
        { "blur", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.gaussianBlur(6); } },
        { "high pass", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.highPassBitmap(0.5f); } },
        { "noise", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.addNoise(1, 7); } },
        { "shared noise", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.addSharedNoise(0.3f); } },
        { "colourise", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.colouriseBitmap(200, 0.8f); } },
        { "hsv", [](KT_SoftwareContext& c, KT_SoftwareContext&) { c.adjustHSV(120, -0.2f, 0); } },
    };
    int i = 0;
    for (const Filter& f : filters) {
        // Twelve tiles to a row: filter 12 wraps to x 10, y 310. The second row has room for ten,
        // the tenth ending at x 855, before it would run into the large composite at 860.
        const float x = 10.0f + static_cast<float>(i % 12) * 85.0f;
        const float y = 215.0f + static_cast<float>(i / 12) * 95.0f;
        // Drawn afresh for each filter, otherwise the effects would pile up from tile to tile.
        swatch(tile);
        f.apply(tile, mask);
        const KT_Rect r { x, y, 80, 80 };
        tile.drawContext(&sheet, &r, 1);
        ++i;
    }
    swatch(tile);
    // The 80 by 80 tile is stretched by 2 across and 1.25 down, so the wheel comes out as an
    // ellipse and shows each axis being scaled by its own factor.
    const KT_Rect big { 860, 300, 160, 100 };
    tile.drawContext(&sheet, &big, 1);

    if (!writePng(out, sheet))
        return 1;
    std::printf("kt_draw_sheet: wrote %s (1040 x 410)\n", out);
    return 0;
}
