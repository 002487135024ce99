#pragma once
// Curve-set selectors built by code, for kt_snapshot and the golden test: one
// selector per select-line style (0 to 3, top to bottom), each with four curves
// at 0, 30, 65 and 100; the one at 65 selected, the one at 30 hovered (drawn
// enlarged on top). The previews are set directly, as the engine would send the
// curves.

#include "KT_Colour.h"
#include "KT_UnorderedSpline.h"
#include "KT_ViewMan.h"
#include "KtCurveEditorSample.h"
#include "KT_View_UnoSplineSelect.h"

namespace KtCurveSelectSample {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 4 * 110;

/** The points with curved handles. */
inline UnoSpline::Array sampleCurve(std::initializer_list<vec2> points)
{
    UnoSpline::Array a = KtCurveEditorSample::samplePoints(points);
    for (int i = 0; i < a.numPoints; ++i) {
        a.Points[i].OV = { 0.2f, 0.8f };
        a.Points[i].IV = { 0.8f, 0.9f };
    }
    return a;
}

/** Adds the four selectors to the view manager as root controls. [main] */
inline void build(KT_ViewMan& viewMan)
{
    using UnoSpline::CurvePosition;
    const UnoSpline::Array curves[4] = {
        sampleCurve({ { 0, 0 }, { 1, 1 } }),
        sampleCurve({ { 0, 1 }, { 0.5f, 0.2f }, { 1, 0.6f } }),
        sampleCurve({ { 0, 0.5f }, { 0.25f, 1 }, { 0.75f, 0 }, { 1, 0.5f } }),
        sampleCurve({ { 0, 0.1f }, { 2, 0.9f }, { 4, 0.3f } }),
    };
    for (int style = 0; style < 4; ++style) {
        const KT_Rect bounds { 10, 5 + 110.0f * float(style), 300, 100 };
        auto* selector = new KT_View_UnoSplineSelect(&viewMan, &bounds);
        viewMan.addControl(selector, nullptr);
        selector->setVisible(true, -1, false);
        selector->setEditState(0);
        selector->selectLineStyle = style;
        selector->legendDivisions = 4;
        selector->maxPreviewsWidth = 70;
        selector->minPreviewsWidth = 50;
        CurvePosition block[KT_View_UnoSplineSelect::kMaxSlots] = {
            { 0, CurvePosition::kActive }, { 30, CurvePosition::kActive },
            { 65, CurvePosition::kActive | CurvePosition::kSelected }, { 100, CurvePosition::kActive } };
        selector->setParameterValue(KT_View_UnoSplineSelect::kPortPositions, block);
        for (int i = 0; i < 4; ++i)
            selector->setPreview(i, curves[i]);
        // Lay the previews out and let them reach their places, then hover the second one.
        for (int pass = 0; pass < 2; ++pass) {
            selector->computeGeometry();
            selector->layoutPreviews({ bounds.x, bounds.y + 50, bounds.w, 50 });
            for (int tick = 0; tick < 16; ++tick)
                selector->timer();
        }
        const KT_Rect& hovered = selector->previewRect(1);
        selector->mouseMoved({ hovered.x + hovered.w / 2, hovered.y + hovered.h / 2 });
    }
}

} // namespace KtCurveSelectSample
