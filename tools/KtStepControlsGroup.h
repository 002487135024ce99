#pragma once
// The stepped, recording and range controls dressed with the sample knob images
// and skin colours, for the snapshot tool (kt_snapshot --group steps) and the
// golden test: both draw the same tree. The controls are unbound and take their
// values directly, so the group draws the same over any engine.

#include "KT_Colour.h"
#include "KT_ViewMan.h"
#include "KT_View_FaderBox.h"
#include "KT_View_KnobInt.h"
#include "KT_View_RangeSlider.h"
#include "KT_View_Rec_Knob.h"
#include "KtControlSamples.h"

namespace KtStepControlsGroup {

constexpr int kWidth = 240;
constexpr int kHeight = 160;

template <class C>
C* place(KT_ViewMan& viewMan, const KT_Rect& bounds)
{
    auto* c = new C(&viewMan, &bounds);
    viewMan.addControl(c, nullptr);
    c->setVisible(true, -1, false);
    c->setEditState(0);
    return c;
}

inline KT_Colour* colour(KT_ViewMan& viewMan, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    return c;
}

/** Two rotary switches, two record knobs, a fader box with a marked fader and three range sliders. */
inline void build(KT_ViewMan& viewMan, const KtControlSamples& samples)
{
    const float switchValues[] = { 0, 66 };
    for (int i = 0; i < 2; ++i) {
        auto* s = place<KT_View_KnobInt>(viewMan, { 8 + 36.0f * float(i), 8, 28, 28 });
        s->setGraphic(samples.knobBackground, 0);
        s->setGraphic(samples.knobCap, 1);
        s->setProperty("angleValue1", 0, "10");
        s->setProperty("angleValueN", 0, "90");
        s->setParameterValue(0, &switchValues[i]);
    }
    const float recordValues[] = { 25, 100 };
    for (int i = 0; i < 2; ++i) {
        auto* r = place<KT_View_Rec_Knob>(viewMan, { 80 + 36.0f * float(i), 8, 28, 28 });
        r->setGraphic(samples.knobBackground, 0);
        r->setGraphic(samples.knobCap, 1);
        r->setParameterValue(0, &recordValues[i]);
    }

    auto* box = place<KT_View_FaderBox>(viewMan, { 8, 48, 161, 103 });
    box->setColour(colour(viewMan, "stepsBoxBack", 0x20262cff), 0);
    box->setColour(colour(viewMan, "stepsBoxBorder", 0x5a6470ff), 1);
    box->setColour(colour(viewMan, "stepsBoxValue", 0x40a040ff), 2);
    box->setColour(colour(viewMan, "stepsBoxHilite", 0xe07010ff), 3);
    for (int i = 0; i < KT_View_FaderBox::kMaxFaders; ++i) {
        const float v = i == 5 ? 0.0f : float((i * 7) % 16) / 15.0f;
        box->setParameterValue(i + 1, &v);
    }
    box->setHiliteStep(5);

    KT_Colour* back = colour(viewMan, "stepsRangeBack", 0xe8ebeeff);
    KT_Colour* border = colour(viewMan, "stepsRangeBorder", 0x5a6470ff);
    KT_Colour* handle = colour(viewMan, "stepsRangeHandle", 0x2f7dd1ff);
    KT_Colour* bar = colour(viewMan, "stepsRangeBar", 0xa9c8ecff);
    KT_Colour* shade = colour(viewMan, "stepsRangeShade", 0xc4c9cfff);
    auto dress = [&](KT_View_RangeSlider* s, float lo, float hi) {
        s->setColour(back, 0);
        s->setColour(border, 1);
        s->setColour(handle, 2);
        s->setColour(bar, 3);
        s->setColour(shade, 4);
        s->SetMinMax(nullptr, lo, hi);
    };
    dress(place<KT_View_RangeSlider>(viewMan, { 180, 48, 24, 103 }), 25, 70);
    auto* flipped = place<KT_View_RangeSlider>(viewMan, { 210, 48, 24, 103 });
    flipped->setProperty("Flip Triangles", 0, "YES");
    dress(flipped, 0, 40);
    auto* across = place<KT_View_RangeSlider>(viewMan, { 152, 8, 82, 28 });
    across->setProperty("Vertical", 0, "NO");
    dress(across, 30, 80);
}

} // namespace KtStepControlsGroup
