#pragma once
// The spline EQ view for the snapshot tool and the golden image test: its default size, a raised low
// shelf, a boosted and a cut peak, a lowered high shelf; the boosted peak hovered (no label without a font).

#include "KT_Colour.h"
#include "KT_RecordingContext.h"
#include "KT_ViewMan.h"
#include "KT_View_SplineEQ.h"

namespace KtSplineEQSample {

inline constexpr int kWidth = 221;
inline constexpr int kHeight = 117;

inline void colour(KT_ViewMan& viewMan, KT_ViewControl* control, int slot, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    control->setColour(c, slot);
}

inline KT_View_SplineEQ* build(KT_ViewMan& viewMan)
{
    KT_View_SplineEQ::registerType();
    const KT_Rect bounds { 0, 0, float(kWidth), float(kHeight) };
    auto* eq = new KT_View_SplineEQ(&viewMan, &bounds);
    viewMan.addControl(eq, nullptr);
    eq->setVisible(true, -1, false);
    eq->setEditState(0);

    const uint32_t hues[4] = { 0xE0503000, 0x40B04000, 0x3070E000, 0xC040C000 };
    for (int b = 0; b < 4; ++b) {
        const std::string n = std::to_string(b + 1);
        colour(viewMan, eq, KT_View_SplineEQ::kHandle1 + b, ("eq handle " + n).c_str(), hues[b] | 0xFF);
        colour(viewMan, eq, KT_View_SplineEQ::kCurve1 + b, ("eq curve " + n).c_str(), hues[b] | 0xC0);
        colour(viewMan, eq, KT_View_SplineEQ::kFill1 + b, ("eq fill " + n).c_str(), hues[b] | 0x40);
        colour(viewMan, eq, KT_View_SplineEQ::kHoveredHandle1 + b, ("eq hover handle " + n).c_str(), 0x202020FF);
        colour(viewMan, eq, KT_View_SplineEQ::kHoveredCurve1 + b, ("eq hover curve " + n).c_str(), hues[b] | 0xFF);
        colour(viewMan, eq, KT_View_SplineEQ::kHoveredFill1 + b, ("eq hover fill " + n).c_str(), hues[b] | 0x80);
    }
    colour(viewMan, eq, KT_View_SplineEQ::kZeroLine, "eq zero line", 0x808080FF);
    colour(viewMan, eq, KT_View_SplineEQ::kMixedCurve, "eq mixed", 0xF0F0A0FF);

    const struct {
        int port;
        float value;
    } values[] = { { 8, 6 }, { 9, 9 }, { 10, -8 }, { 11, -5 }, { 17, 30 }, { 18, 70 },
        { 1, KT_View_SplineEQ::hertzToPitch(300) }, { 2, KT_View_SplineEQ::hertzToPitch(3000) } };
    for (const auto& v : values)
        eq->setParameterValue(v.port, &v.value);
    // Handles exist from the first drawing on; then the mouse rests on the boosted peak.
    KT_RecordingContext first;
    eq->draw(&first);
    eq->mouseMoved(eq->getHandles()[1]);
    return eq;
}

} // namespace KtSplineEQSample
