#pragma once
// The generic EQ view for the snapshot tool and the golden image test: two views of the default size
// one above the other, the six-band layout with a raised low shelf, two boosted and two cut peaks and a
// lowered high shelf, band 3 selected. The upper view has the four band-shape families as multi-frame SVG
// graphics (four frames each, narrowing with Q); the lower one has none and draws the analytic shapes.

#include "KT_Colour.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_RecordingContext.h"
#include "KT_ViewMan.h"
#include "KT_View_GenericEQ_View.h"
#include "KT_View_SVG.h"

#include <cstdio>
#include <string>

namespace KtGenericEQSample {

inline constexpr int kWidth = 221;
inline constexpr int kHeight = 234;

/** An SVG document of 100 x 100 units holding one open path. */
inline std::string shapeDocument(const std::string& pathData)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
           "<path d='" + pathData + "' fill='none' stroke='black'/></svg>";
}

/** Path data of frame j (0 to 3) of a family: "Peaking", "Shelving", "Bandpass" or "Highpass". */
inline std::string shapePath(const std::string& family, int j)
{
    char d[160];
    if (family == "Peaking")
        std::snprintf(d, sizeof d, "M0,100 C%d,100 %d,0 50,0 C%d,0 %d,100 100,100", 10 + 8 * j, 35 + 3 * j,
            65 - 3 * j, 90 - 8 * j);
    else if (family == "Shelving")
        std::snprintf(d, sizeof d, "M0,100 L%d,100 C50,100 50,0 %d,0 L100,0", 25 + 5 * j, 75 - 5 * j);
    else if (family == "Bandpass")
        std::snprintf(d, sizeof d, "M0,100 C%d,100 %d,0 50,0 C%d,0 %d,100 100,100", 20 + 6 * j, 40 + 2 * j,
            60 - 2 * j, 80 - 6 * j);
    else
        std::snprintf(d, sizeof d, "M0,100 C%d,100 %d,0 50,0 L100,0", 20 + 5 * j, 35 + 3 * j);
    return d;
}

/** A multi-frame graphic of the family's frames "frame0" ... (frames in name order). */
inline KT_MultiFrameGraphic* shapeGraphic(KT_ViewMan& viewMan, const std::string& family, int frames = 4)
{
    auto* graphic = new KT_MultiFrameGraphic(&viewMan, 0);
    graphic->setName((family + " shapes").c_str());
    for (int j = 0; j < frames; ++j) {
        auto* frame = new KT_View_SVG(shapeDocument(shapePath(family, j)));
        frame->setName(("frame" + std::to_string(j)).c_str());
        graphic->add(frame);
    }
    viewMan.addGraphic(graphic);
    return graphic;
}

/** Puts the four families into the view's shape slots. */
inline void addShapeGraphics(KT_ViewMan& viewMan, KT_View_GenericEQ_View* eq)
{
    for (const char* family : { "Peaking", "Shelving", "Bandpass", "Highpass" })
        eq->setGraphicForSlotName(shapeGraphic(viewMan, family), (std::string(family) + " (SVG-Anim)").c_str());
}

inline void colour(KT_ViewMan& viewMan, KT_ViewControl* control, const char* slot, const std::string& name,
    uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name.c_str(), rgba);
    viewMan.addColour(c);
    control->setColourForSlotName(c, slot);
}

inline KT_View_GenericEQ_View* makeView(KT_ViewMan& viewMan, float top, bool withShapes)
{
    const KT_Rect bounds { 0, top, float(kWidth), 117 };
    auto* eq = new KT_View_GenericEQ_View(&viewMan, &bounds);
    viewMan.addControl(eq, nullptr);
    eq->setVisible(true, -1, false);
    eq->setEditState(0);
    const std::string id = std::to_string(int(top));
    colour(viewMan, eq, "Background", "geq background " + id, 0x202428FF);
    colour(viewMan, eq, "Border", "geq border " + id, 0x606870FF);
    colour(viewMan, eq, "Value", "geq value " + id, 0xF0F0A0FF);
    colour(viewMan, eq, "Meter", "geq meter " + id, 0x60C0F0C0);
    colour(viewMan, eq, "EQ_NeutralLine", "geq neutral " + id, 0x808080FF);
    colour(viewMan, eq, "EQ_HandleOutline", "geq handle outline " + id, 0xFFFFFFFF);
    colour(viewMan, eq, "GainHanlde", "geq gain handle " + id, 0xE0E0E0FF);
    const uint32_t hues[6] = { 0xE0503000, 0x40B04000, 0x3070E000, 0xC040C000, 0xE0C03000, 0x30C0C000 };
    for (int b = 0; b < 6; ++b) {
        const std::string n = std::to_string(b + 1);
        colour(viewMan, eq, ("EQ_Handle" + n).c_str(), "geq handle " + n + " " + id, hues[b] | 0xFF);
        colour(viewMan, eq, ("EQ_Fill" + n).c_str(), "geq fill " + n + " " + id, hues[b] | 0x40);
        colour(viewMan, eq, ("EQ_Outline" + n).c_str(), "geq outline " + n + " " + id, hues[b] | 0xFF);
    }
    eq->setProperty("BandOutlineWidth", 0, "1");
    if (withShapes)
        addShapeGraphics(viewMan, eq);

    // Frequency, gain and Q per band; the meter ports report the same.
    const float bands[6][3] = { { 12, 6, 40 }, { 30, 9, 50 }, { 45, -8, 80 }, { 60, 5, 20 }, { 75, -10, 60 },
        { 88, -6, 30 } };
    for (int b = 0; b < 6; ++b)
        for (int k = 0; k < 3; ++k) {
            eq->setParameterValue(b + 8 * k, &bands[b][k]);
            eq->setParameterValue(KT_View_GenericEQ_View::kFreqM + b + 8 * k, &bands[b][k]);
        }
    const float outputGain = 4;
    eq->setParameterValue(KT_View_GenericEQ_View::kOutputGain, &outputGain);
    eq->setSelectedBand(2);
    return eq;
}

inline KT_View_GenericEQ_View* build(KT_ViewMan& viewMan)
{
    KT_View_GenericEQ_View::registerType();
    makeView(viewMan, 117, false);
    return makeView(viewMan, 0, true);
}

} // namespace KtGenericEQSample
