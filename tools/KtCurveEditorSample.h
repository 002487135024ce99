#pragma once
// A curve edit controller's overlay built by code, for kt_snapshot and the golden test: an envelope with its
// loop points and handles, two selected points with their handles, a hovered point, the shown guide, the grid
// with labels and a selection rectangle being dragged, on a dark background.

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_UnorderedSpline.h"
#include "UNO_CurveControllers.h"
#include "UNO_Grid.h"
#include "UNO_SelectionTools.h"
#include "UNO_ToolCode.h"

#include <memory>
#include <utility>
#include <vector>

namespace KtCurveEditorSample {

inline constexpr int kWidth = 160;
inline constexpr int kHeight = 130;

inline UnoSpline::Array samplePoints(std::initializer_list<vec2> points)
{
    UnoSpline::Array a;
    for (const vec2& p : points) {
        UnoSpline::Point& q = a.Points[a.numPoints];
        q.x = p.x;
        q.y = p.y;
        q.setIndexUnsorted(a.numPoints++);
    }
    a.Points[0].flags |= UnoSpline::PointFlag_First;
    a.Points[a.numPoints - 1].flags |= UnoSpline::PointFlag_Last;
    return a;
}

/** Draws the sample into the context's top-left kWidth x kHeight pixels. [main] */
inline void draw(KT_Context& context)
{
    using namespace UnoSpline;
    std::vector<std::unique_ptr<KT_Colour>> owned;
    KT_Colour* slots[25] = {};
    const std::pair<int, uint32_t> palette[] = {
        { 0, 0x303038ff },  { 2, 0x4a4a55ff },  { 4, 0x40c040ff },  { 5, 0xff8000ff },  { 6, 0x7070a0ff },
        { 7, 0x40ff60ff },  { 8, 0xff9020ff },  { 9, 0xffffffff },  { 10, 0x6070c0ff }, { 11, 0xffffffa0 },
        { 16, 0x4060ffff }, { 19, 0x707080ff }, { 22, 0x808090ff }, { 23, 0xc0c040ff }, { 24, 0xb0b0b0ff },
    };
    for (const auto& [slot, rgba] : palette) {
        owned.push_back(std::make_unique<KT_Colour>(nullptr, "sample", rgba));
        slots[slot] = owned.back().get();
    }

    Array curve = samplePoints({ { 0, 0.1f }, { 0.25f, 0.7f }, { 0.5f, 0.4f }, { 0.75f, 0.8f }, { 1, 0.2f } });
    curve.curveFlags |= CurveFlag_Envelope;
    curve.Points[1].flags |= PointFlag_LoopStart;
    curve.Points[3].flags |= PointFlag_LoopEnd;
    curve.loopStart = 0.25f;
    curve.loopEnd = 0.75f;
    curve.Points[2].OV = { 0.2f, 0.9f };
    Array guide = samplePoints({ { 0, 0.55f }, { 0.5f, 0.3f }, { 1, 0.6f } });

    UNO_SharedTools shared;
    shared.selectionRectangle.horizontal = 0;
    UNO_Grid_NormalizedAdjustable grid;
    UNO_Curve_EditController controller(nullptr);
    controller.sharedTools = &shared;
    controller.setGrid(&grid);
    controller.drawProperties[4] = 2; // label offsets
    controller.drawProperties[5] = 2;
    controller.attach(KT_Rect{10, 20, 140, 90}, &curve, nullptr, 0, 1);
    controller.guides[0] = &guide;
    controller.setupColours(nullptr, slots, 25);
    controller.handleToolCode(ToolCode::Guide1, 1);
    controller.handleToolCode(ToolCode::EditGuide, 1); // shown, the curve edited
    controller.handleToolCode(ToolCode::Handles, 1);

    auto view = [](float x, float y) { return vec2 { 10 + 140 * x, 20 + 90 * (1 - y) }; };
    controller.mouseDown(view(0.06f, 0.97f), false, false, false);
    controller.mouseDrag(view(0.2f, 0.83f), 0, 0);
    curve.Points[2].set(PointFlag_Selected, true);
    curve.Points[3].set(PointFlag_Selected, true);
    vec2 hover;
    controller.mouseMoved(view(0.25f, 0.7f), hover);

    context.setColourRGBA(0.1f, 0.1f, 0.1f, 1);
    context.fillRect({ 0, 0, float(kWidth), float(kHeight) });
    controller.drawOverlay(context);
}

} // namespace KtCurveEditorSample
