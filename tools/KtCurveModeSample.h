#pragma once
// The curve editor's other two modes built by code, for kt_snapshot and the golden test: on the left the
// shapes controller over its grid with a shape being dragged over a block of cells (highlighted), on the
// right the morph controller with its edit curve (one morph vector, hovered), its target, the match lines
// of an eased morph and the result halfway down.

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_UnorderedSpline.h"
#include "KtCurveEditorSample.h"
#include "UNO_Grid.h"
#include "UNO_MorphController.h"
#include "UNO_SelectionTools.h"
#include "UNO_ShapesController.h"
#include "UNO_ToolCode.h"

#include <memory>
#include <utility>
#include <vector>

namespace KtCurveModeSample {

inline constexpr int kWidth = 300;
inline constexpr int kHeight = 130;

/** Draws the sample into the context's top-left kWidth x kHeight pixels. [main] */
inline void draw(KT_Context& context)
{
    using namespace UnoSpline;
    using KtCurveEditorSample::samplePoints;
    std::vector<std::unique_ptr<KT_Colour>> owned;
    KT_Colour* slots[26] = {};
    const std::pair<int, uint32_t> palette[] = {
        { 0, 0x303038ff }, { 2, 0x4a4a55ff }, { 4, 0x40c040ff }, { 5, 0xff8000ff }, { 7, 0x40ff60ff },
        { 8, 0xff9020ff }, { 9, 0xffffffff }, { 10, 0x8080a0ff }, { 19, 0x707080ff },
    };
    for (const auto& [slot, rgba] : palette) {
        owned.push_back(std::make_unique<KT_Colour>(nullptr, "sample", rgba));
        slots[slot] = owned.back().get();
    }
    context.setColourRGBA(0.1f, 0.1f, 0.1f, 1);
    context.fillRect({ 0, 0, float(kWidth), float(kHeight) });

    // Shapes: shape 9 (a bump) dragged from the second column two columns right and one row up.
    Array curve = samplePoints({ { 0, 0.2f }, { 0.5f, 0.6f }, { 1, 0.3f } });
    UNO_Grid_NormalizedAdjustable grid;
    UNO_Shapes_EditController shapes(nullptr);
    shapes.setGrid(&grid);
    shapes.drawProperties[4] = 2;
    shapes.drawProperties[5] = 2;
    shapes.setupColours(nullptr, slots, 26);
    const KT_Rect shapeRect{10, 20, 130, 90};
    shapes.attach(shapeRect, &curve, nullptr, 0, 1);
    shapes.handleToolCode(ToolCode::Shape09, 1);
    auto at = [&](const KT_Rect& r, float x, float y) { return vec2 { r.x + r.w * x, r.y + r.h * (1 - y) }; };
    shapes.mouseDown(at(shapeRect, 0.3f, 0.3f), false, false, false);
    shapes.mouseDrag(at(shapeRect, 0.8f, 0.6f), 0, 0);
    shapes.drawOverlay(context);

    // Morph: an edit curve of x extent 1 above a target of x extent 2, eased, at position 0.5.
    Array edit = samplePoints({ { 0, 0.2f }, { 0.4f, 0.9f }, { 1, 0.4f } });
    Array target = samplePoints({ { 0, 0.7f }, { 0.8f, 0.1f }, { 1.4f, 0.8f }, { 2, 0.3f } });
    edit.Points[1].set(PointFlag_HasMV, true);
    edit.Points[1].MV = { 0.6f, 0.5f };
    UNO_SharedTools shared;
    UNO_Curve_MorphController morph(nullptr);
    morph.sharedTools = &shared;
    morph.setupColours(nullptr, slots, 26);
    morph.handleToolCode(ToolCode::MorphType, 2);
    morph.position = 0.5f;
    const KT_Rect morphRect{160, 10, 130, 110};
    morph.attach(morphRect, &edit, &target, 0, 1);
    morph.handleToolCode(ToolCode::MorphEaseOut, 40);
    morph.attach(morphRect, &edit, &target, 0, 1);
    vec2 hover;
    morph.mouseMoved(at(morph.editView.rect, 0.6f, 0.5f), hover);
    morph.drawOverlay(context);
}

} // namespace KtCurveModeSample
