#pragma once
// Both EQ views for the snapshot tool and the golden image test: the six-band view in its EQ mode and the
// four-band view in its filter mode, each with a parameter curve, a meter curve a little apart, band handles
// and the output handle.

#include "KT_View_EQViews.h"
#include "KtKeyboardSample.h"

namespace KtEQViewsSample {

inline constexpr int kWidth = 462;
inline constexpr int kHeight = 127;

template <class View>
View* place(KT_ViewMan& viewMan, const KT_Rect& bounds, int bands)
{
    using KtKeyboardSample::box;
    using KtKeyboardSample::colour;
    auto* view = new View(&viewMan, &bounds);
    viewMan.addControl(view, nullptr);
    view->setVisible(true, -1, false);
    view->setEditState(0);
    view->setColour(colour(viewMan, "eq back", 0x1E2228FF), KT_EQBandView::kBackground);
    view->setColour(colour(viewMan, "eq border", 0x707880FF), KT_EQBandView::kBorder);
    view->setColour(colour(viewMan, "eq value", 0x60D0FFFF), KT_EQBandView::kValue);
    view->setColour(colour(viewMan, "eq meter", 0xF0A03080), KT_EQBandView::kMeter);
    for (int k = 0; k < bands; ++k)
        view->setGraphic(box(viewMan, "eq handle", 9, 9, 0xF0F0F0FF, 0x303030FF), 1 + k);
    view->setGraphic(box(viewMan, "eq gain", 8, 14, 0x80E060FF, 0x303030FF), 1 + bands);
    return view;
}

inline void set(KT_ViewControl* view, int port, float v) { view->setParameterValue(port, &v); }

inline void build(KT_ViewMan& viewMan)
{
    KT_View_EQ6_View::registerType();
    KT_View_EQView::registerType();
    auto* six = place<KT_View_EQ6_View>(viewMan, { 5, 5, 221, 117 }, 6);
    const float gains6[6] = { 6, -8, 10, -4, 7, -6 }, q6[6] = { 50, 30, 80, 60, 20, 40 };
    for (int k = 0; k < 6; ++k) {
        set(six, 6 + k, gains6[k]);
        set(six, 12 + k, q6[k]);
        set(six, 25 + k, gains6[k] * 0.7f); // the meters a little behind
        set(six, 31 + k, q6[k]);
    }
    set(six, 18, 4);
    set(six, 37, 3);

    auto* four = place<KT_View_EQView>(viewMan, { 236, 5, 221, 117 }, 4);
    set(four, 26, 2); // low-pass, band-pass, band-pass, high-pass
    const float gains4[4] = { -10, 6, -4, 8 }, q4[4] = { 40, 70, 20, 90 };
    for (int k = 0; k < 4; ++k) {
        set(four, 4 + k, gains4[k]);
        set(four, 8 + k, q4[k]);
        set(four, 17 + k, gains4[k]);
        set(four, 21 + k, q4[k]);
    }
    set(four, 25, -5);
}

} // namespace KtEQViewsSample
