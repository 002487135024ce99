#pragma once
// Buttons and parameter displays for the snapshot tool and the golden image
// test, over the headless test engine: three radio buttons under a master on
// "Preset" (the middle one lit), a lit button without a parameter, a push
// button drawn off, a value display on "Int", a source display on "Source", a
// parameter reference showing "none" and one showing "Test: Float" with its
// inactive colour, and a display drawing a rounded frame graphic.

#include "KT_Colour.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ShapeRect.h"
#include "KT_ViewMan.h"
#include "KT_View_Button.h"
#include "KT_View_Display.h"
#include "KT_parameter.h"
#include "KtDisplayGroup.h"

#include <string>

namespace KtButtonGroup {

constexpr int kWidth = 240;
constexpr int kHeight = 120;

using KtDisplayGroup::colour;
using KtDisplayGroup::place;

struct Style {
    KT_Colour* back;
    KT_Colour* lit;
    KT_Colour* border;
    KT_Colour* text;
    KT_Colour* litText;
};

inline KT_View_Button* button(KT_ViewMan& viewMan, const KT_Rect& bounds, const char* text, const Style& s)
{
    auto* b = place<KT_View_Button>(viewMan, bounds);
    b->setColour(s.back, 0);
    b->setColour(s.border, 1);
    b->setColour(s.text, 2);
    b->setColour(s.lit, 3);
    b->setColour(s.litText, 4);
    b->setButtonAction(0, text, false);
    return b;
}

inline KT_View_Display* display(KT_ViewMan& viewMan, const KT_Rect& bounds, const char* parameter, float value,
    const Style& s)
{
    auto* d = place<KT_View_Display>(viewMan, bounds);
    d->setColour(s.back, 0);
    d->setColour(s.border, 1);
    d->setColour(s.text, 2);
    d->setProperty("FontSize", 0, "10");
    d->connectParameterPort(0, viewMan.getViewInterface()->findParameter("Test", parameter));
    d->setParameterValue(0, &value);
    return d;
}

/** Builds the group into the view manager of a headless test engine. [main] */
inline void build(KT_ViewMan& viewMan)
{
    const Style s { colour(viewMan, "btnBack", 0x2a3038ff), colour(viewMan, "btnLit", 0x3c8ce0ff),
        colour(viewMan, "btnBorder", 0x8a949eff), colour(viewMan, "btnText", 0xc8d0d8ff),
        colour(viewMan, "btnLitText", 0xffffffff) };

    // Radio buttons: a master on "Preset" and three slaves; the value 1 lights the middle one.
    KT_View_Button* master = button(viewMan, { 10, 10, 50, 16 }, "Master", s);
    master->setName("Master");
    master->setMasterFlag(true);
    master->connectParameterPort(0, viewMan.getViewInterface()->findParameter("Test", "Preset"));
    const char* labels[] = { "A", "B", "C" };
    for (int i = 0; i < 3; ++i) {
        KT_View_Button* slave = button(viewMan, { 70 + 30.0f * float(i), 10, 26, 16 }, labels[i], s);
        slave->setMaster(master);
        slave->setOnValue(float(i));
    }
    const float one = 1;
    master->setParameterValue(0, &one);

    button(viewMan, { 170, 10, 60, 16 }, "Lit", s)->setState(KT_View_Button::kOnValue);
    button(viewMan, { 170, 32, 60, 16 }, "Push", s)->setProperty("PushOnly", 1, "Yes");

    display(viewMan, { 10, 40, 64, 16 }, "Int", 42, s);
    display(viewMan, { 80, 40, 80, 16 }, "Source", 3, s);
    display(viewMan, { 10, 64, 64, 16 }, "Ref", -1, s);
    const int floatId = viewMan.getViewInterface()->findParameter("Test", "Float")->ParamID;
    KT_View_Display* reference = display(viewMan, { 80, 64, 90, 16 }, "Ref", float(floatId), s);
    reference->setColour(colour(viewMan, "btnInactive", 0xf0a020ff), 3);
    reference->setProperty("inactiveValue", 0, std::to_string(floatId).c_str());

    // A display drawing its value as a graphic instead of text.
    auto* frame = new KT_RoundRect(&viewMan, 0);
    frame->setName("btnFrame");
    frame->setWidth(60);
    frame->setHeight(20);
    frame->setColour(0, s.lit);
    frame->setColour(1, s.border);
    viewMan.addGraphic(frame);
    KT_View_Display* graphic = display(viewMan, { 10, 90, 60, 20 }, "Int", 10, s);
    graphic->setGraphic(frame, 1);
}

} // namespace KtButtonGroup
