#pragma once
// Three curve editors ("UnoSplineWave") built by code, for kt_snapshot --group unosplinewave and the golden
// test: from top to bottom in edit, shapes and morph mode, each with its palette to the right. The edit
// curve is a curved wave with two selected points; the guide and shape items carry their curve icons.

#include "KT_Colour.h"
#include "KT_UnorderedSplineEditor.h"
#include "KT_ViewMan.h"
#include "KT_View_Palette.h"
#include "KtCurveEditorSample.h"
#include "UNO_ToolCode.h"

#include <utility>

namespace KtUnoSplineWaveSample {

inline constexpr int kRowHeight = 170;
inline constexpr int kWidth = 720;
inline constexpr int kHeight = 3 * kRowHeight;

inline KT_Colour* colour(KT_ViewMan& viewMan, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    return c;
}

/** Adds the three editors and their palettes to the view manager as root controls. [main] */
inline void build(KT_ViewMan& viewMan)
{
    using E = KT_UnorderedSplineEditor;
    const std::pair<int, KT_Colour*> editorColours[] = {
        { E::kColourBackground, colour(viewMan, "usw.back", 0x1e2228ffu) },
        { E::kColourBorder, colour(viewMan, "usw.border", 0x2c323bffu) },
        { E::kColourGrid, colour(viewMan, "usw.grid", 0x3a424dffu) },
        { E::kColourGridThick, colour(viewMan, "usw.gridThick", 0x56606effu) },
        { E::kColourLine, colour(viewMan, "usw.line", 0xe8c050ffu) },
        { E::kColourLineSelect, colour(viewMan, "usw.lineSelect", 0xff7040ffu) },
        { E::kColourDot, colour(viewMan, "usw.dot", 0xf0f0f0ffu) },
        { E::kColourDotSelect, colour(viewMan, "usw.dotSelect", 0xff7040ffu) },
        { E::kColourGuideCurve1, colour(viewMan, "usw.guide1", 0x60b0ffffu) },
    };
    KT_Colour* dark = colour(viewMan, "uswPal.dark", 0x23272effu);
    KT_Colour* cell = colour(viewMan, "uswPal.cell", 0x3a404affu);
    KT_Colour* lit = colour(viewMan, "uswPal.lit", 0x3c8ce0ffu);
    KT_Colour* text = colour(viewMan, "uswPal.text", 0xd8dde3ffu);
    KT_Colour* head = colour(viewMan, "uswPal.head", 0x4a5260ffu);
    const int modes[3] = { ToolCode::Edit, ToolCode::Shapes, ToolCode::Morph };
    for (int row = 0; row < 3; ++row) {
        const float top = 10.0f + float(kRowHeight * row);
        const KT_Rect bounds { 10, top, 300, 150 };
        auto* editor = new KT_UnorderedSplineEditor(&viewMan, &bounds);
        viewMan.addControl(editor, nullptr);
        editor->setVisible(true, -1, false);
        editor->setEditState(0);
        for (auto [slot, c] : editorColours)
            editor->setColour(c, slot);
        UnoSpline::Array wave = KtCurveEditorSample::samplePoints({ { 0, 0.5f }, { 0.25f, 0.95f }, { 0.5f, 0.5f },
                                                                   { 0.75f, 0.1f }, { 1, 0.5f } });
        for (int i = 0; i < wave.numPoints; ++i) {
            wave.Points[i].OV = { 0.35f, 0.6f };
            wave.Points[i].IV = { 0.65f, 1.0f };
        }
        wave.Points[1].flags |= UnoSpline::PointFlag_Selected;
        wave.Points[2].flags |= UnoSpline::PointFlag_Selected;
        editor->editCurve = wave;
        editor->guideCurves[0] = KtCurveEditorSample::samplePoints({ { 0, 0 }, { 1, 1 } });
        // The shapes load with the controller's first colours; the icons follow at the first check.
        editor->shapesController.setupColours(&viewMan, nullptr, 0);
        editor->handleToolCode(modes[row], 1);
        editor->updateIcons();
        const KT_Rect paletteBounds { 320, top, 390, 150 };
        auto* palette = new KT_View_Palette(&viewMan, &paletteBounds);
        viewMan.addControl(palette, nullptr);
        palette->setVisible(true, -1, false);
        palette->setEditState(0);
        const std::pair<KT_Colour*, int> slots[] = { { dark, KT_View_Palette::kColourBackground },
            { text, KT_View_Palette::kColourBorder }, { head, KT_View_Palette::kColourHeaderBack },
            { cell, KT_View_Palette::kColourCellBack }, { lit, KT_View_Palette::kColourCellBackSelect },
            { text, KT_View_Palette::kColourHeaderText } };
        for (auto [c, slot] : slots)
            palette->setColour(c, slot);
        palette->setProperty("Cell Width", 0, "44");
        palette->setProperty("Cell Height", 0, "22");
        palette->setProperty("Heading Height", 0, "12");
        palette->setProperty("Heading Font Size", 0, "9");
        // The mode, the grid, the guides and the shapes.
        palette->setVisibleGroups((1u << 2) | (1u << 3) | (1u << 4) | (1u << 5));
        palette->attachClient(editor, true);
        for (int tick = 0; tick < 40; ++tick)
            palette->timer();
    }
}

} // namespace KtUnoSplineWaveSample
