#pragma once
// Two meta XY pads for the snapshot tool and the golden image test, over the test engine's "Test" module
// (X on "Float", Y on "Level"): one in the pan-and-width display, one with the grab handle at rest and its
// quadrant indicators lit by the targets' deflection.

#include "KT_View_Interface.h"
#include "KT_View_MetaXY.h"
#include "KtKeyboardSample.h"

namespace KtMetaXYSample {

inline constexpr int kWidth = 140;
inline constexpr int kHeight = 70;

inline KT_View_MetaXY* pad(KT_ViewMan& viewMan, const KT_Rect& bounds, const char* mode)
{
    using KtKeyboardSample::box;
    auto* p = new KT_View_MetaXY(&viewMan, &bounds);
    viewMan.addControl(p, nullptr);
    p->setVisible(true, -1, false);
    p->setEditState(0);
    p->setProperty("displayMode", 0, mode);
    p->setGraphic(box(viewMan, "xy back", bounds.w, bounds.h, 0x2A2E36FF, 0x707880FF), KT_View_MetaXY::kBackground);
    KT_View_Interface* vi = viewMan.getViewInterface();
    if (KT_parameter* x = vi->findParameter("Test", "Float"))
        p->connectParameterPort(0, x);
    if (KT_parameter* y = vi->findParameter("Test", "Level"))
        p->connectParameterPort(4, y);
    return p;
}

inline void build(KT_ViewMan& viewMan)
{
    using KtKeyboardSample::box;
    using KtKeyboardSample::colour;
    KT_View_MetaXY::registerType();
    KT_View_Interface* vi = viewMan.getViewInterface();
    const float pan = 3, width = 0.6f;
    if (KT_parameter* x = vi->findParameter("Test", "Float"))
        vi->view_setParameter(x->ParamID, &pan);
    if (KT_parameter* y = vi->findParameter("Test", "Level"))
        vi->view_setParameter(y->ParamID, &width);

    KT_View_MetaXY* panWidth = pad(viewMan, { 5, 5, 60, 60 }, "1");
    panWidth->setColour(colour(viewMan, "xy info", 0x60C0F0FF), 0);
    panWidth->setProperty("displayPaddingHigh", 0, "8");
    panWidth->setProperty("displayPaddingSides", 0, "4");

    KT_View_MetaXY* grab = pad(viewMan, { 75, 5, 60, 60 }, "2");
    grab->setGraphic(box(viewMan, "xy handle", 16, 16, 0xF0A030FF, 0x402000FF), KT_View_MetaXY::kGrabFeedback);
    for (int q = 0; q < 4; ++q)
        grab->setGraphic(box(viewMan, "xy quadrant", 30, 30, 0x80E06060, 0x80E060FF), KT_View_MetaXY::kIndicator1 + q);
    for (int tick = 0; tick < 7; ++tick)
        grab->timer();
}

} // namespace KtMetaXYSample
