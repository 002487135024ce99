/*
 * Renders one fixed picture of connected controls, with no window and no input. Control starts in
 * draw, which makes an engine, puts a view interface and a view manager on top of it, lets build
 * fill the manager, paints the tree into a bitmap and hands that to a callback. Engine and
 * controls meet in the parameters: build writes values through the view interface and connects
 * control ports to the same parameters. The views depend on the engine, so they live in a narrower
 * scope than it does.
 */
#pragma once
// The pads and small graphical editors for the snapshot tool and the golden image test, over the test
// engine with the core module's meta slots and the module "Pads": an XY pad, a meta range on the pad's
// first X slot (target "Level"), a multi XY pad with three handles, the scale editor in both modes and a
// "2x2" segment selector with lit segments and a meter.

#include "KT_AudioObject.h"
#include "KT_CG_Context.h"
#include "KT_HeadlessPadsProduct.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_View_MetaRange.h"
#include "KT_View_MultiXY.h"
#include "KT_View_Scale4.h"
#include "KT_View_SegmentSelector.h"
#include "KT_View_XY.h"
#include "KtKeyboardSample.h"

#include <cstring>
#include <functional>

namespace KtXYSample {

// Everything build places must fit in here: the furthest right edge is 165 + 130 = 295 and the
// lowest is 100 + 45 = 145, which leaves a margin of 5 on both sides.
inline constexpr int kWidth = 300;
inline constexpr int kHeight = 150;

// Works for a class C that can be constructed from a view manager pointer and a rectangle pointer.
// The null parent puts the control at the top level, and the typed pointer is returned so the
// caller can go on to colours, properties and ports.
template <class C>
C* add(KT_ViewMan& viewMan, const KT_Rect& bounds)
{
    auto* c = new C(&viewMan, &bounds);
    viewMan.addControl(c, nullptr);
    c->setVisible(true, -1, false);
    c->setEditState(0);
    return c;
}

// Expects a view manager whose interface belongs to an engaged engine with the modules named
// below. Parameter values are mostly written before the ports are connected.
inline void build(KT_ViewMan& viewMan)
{
    using KtKeyboardSample::box;
    using KtKeyboardSample::colour;
    KT_View_Interface* vi = viewMan.getViewInterface();
    auto param = [vi](const char* module, const char* name) { return vi->findParameter(module, name); };
    // Skips a parameter that was not found. The value is passed by address, so this helper suits
    // only parameters held as a single float.
    auto set = [vi](KT_parameter* p, float v) {
        if (p)
            vi->view_setParameter(p->ParamID, &v);
    };
    set(param("PCore", "X_1"), 40);
    set(param("PCore", "Y_1"), -20);

    auto* pad = add<KT_View_XY>(viewMan, { 5, 5, 60, 60 });
    pad->setColour(colour(viewMan, "xy back", 0x20242CFF), KT_View_XY::kBackground);
    pad->setColour(colour(viewMan, "xy edge", 0x8890A0FF), KT_View_XY::kBorder);
    pad->setColour(colour(viewMan, "xy value", 0xF0C040FF), KT_View_XY::kValue);
    pad->connectParameterPort(0, param("PCore", "X_1"));
    pad->connectParameterPort(1, param("PCore", "Y_1"));

    auto* range = add<KT_View_MetaRange>(viewMan, { 5, 72, 150, 20 });
    range->setColour(colour(viewMan, "mr back", 0x303440FF), KT_View_MetaRange::kBackground);
    range->setColour(colour(viewMan, "mr edge", 0x8890A0FF), KT_View_MetaRange::kBorder);
    range->setColour(colour(viewMan, "mr value", 0xF0C040FF), KT_View_MetaRange::kValue);
    range->setColour(colour(viewMan, "mr line", 0x60E0A0FF), KT_View_MetaRange::kMetaLine);
    range->setGraphic(box(viewMan, "mr slider", 10, 12, 0x4080C0FF, 0xC0E0FFFF), KT_View_MetaRange::kUniPolar);
    // The target slot stores the ParamID of another parameter as a float, so the number is looked
    // up here and not written as a constant.
    if (KT_parameter* level = param("Test", "Level"))
        set(param("PCore", "MT11"), float(level->ParamID));
    set(param("Test", "Level"), 0.3f);
    range->connectParameterPort(0, param("PCore", "ML11"));
    range->connectParameterPort(1, param("PCore", "MR11"));
    range->connectParameterPort(2, param("PCore", "MT11"));
    float upper = 0.6f, lower = -0.3f;
    // These two values go straight to the control's ports and not through the engine's parameters.
    range->ParameterValueSet(KT_View_MetaRange::kUpper, &upper);
    range->ParameterValueSet(KT_View_MetaRange::kLower, &lower);
    range->timer();

    auto* multi = add<KT_View_MultiXY>(viewMan, { 75, 5, 80, 60 });
    multi->setGraphic(box(viewMan, "mxy back", 80, 60, 0x282C34FF, 0x606878FF), 0);
    multi->setProperty("Handle Radius", 0, "6");
    const float spots[3][2] = { { -60, 50 }, { 20, -10 }, { 80, 70 } };
    const uint32_t tints[3] = { 0xE05050FF, 0x50C0E0FF, 0xE0E060FF };
    char name[8];
    for (int i = 0; i < 3; ++i) {
        // One buffer serves both names, so the X lookups must be finished before the Y name
        // overwrites it. For i = 1 it holds "X2" with value 20, then "Y2" with value -10.
        std::snprintf(name, sizeof name, "X%d", i + 1);
        set(param("Pads", name), spots[i][0]);
        multi->connectParameterPort(multi->xPort(i), param("Pads", name));
        std::snprintf(name, sizeof name, "Y%d", i + 1);
        set(param("Pads", name), spots[i][1]);
        multi->connectParameterPort(multi->yPort(i), param("Pads", name));
        if (i < 2)
            multi->setColour(colour(viewMan, "mxy handle", tints[i]), i);
    }

    // Key scale 36 -> 40, 60 -> 100, 84 -> 127, 100 -> 90; velocity 0 -> 20, 40 -> 60, 90 -> 110, 127 -> 127.
    const uint8_t block[16] = { 100, 84, 60, 36, 90, 127, 100, 40, 127, 90, 40, 0, 127, 110, 60, 20 };
    // The block is four groups of four bytes, each running from the last point to the first: key
    // inputs, key outputs, velocity inputs, velocity outputs. Key 60 -> 100 is therefore bytes 2
    // and 6, and velocity 40 -> 60 is bytes 10 and 14. It is passed as raw bytes, which the float
    // helper above cannot do.
    if (KT_parameter* p = param("Pads", "Scale"))
        vi->view_setParameter(p->ParamID, block);
    // Both editors connect to the same parameter and so show the same block; the second sits 65
    // lower, at y = 70.
    for (int mode = 0; mode < 2; ++mode) {
        auto* scale = add<KT_View_Scale4>(viewMan, { 165, 5 + 65.0f * float(mode), 130, 60 });
        scale->setColour(colour(viewMan, "sc back", 0x1C2028FF), KT_View_Scale4::kBackground);
        scale->setColour(colour(viewMan, "sc edge", 0x8890A0FF), KT_View_Scale4::kBorder);
        scale->setColour(colour(viewMan, "sc fill", 0x3060A080), KT_View_Scale4::kFill);
        scale->setColour(colour(viewMan, "sc line", 0x90C0FFFF), KT_View_Scale4::kLine);
        scale->setColour(colour(viewMan, "sc dot", 0xFFFFFFFF), KT_View_Scale4::kDot);
        if (mode == 1) {
            scale->setProperty("scaleVal", 0, "YES");
            scale->setProperty("dot shape", 0, "circle");
        }
        scale->connectParameterPort(0, param("Pads", "Scale"));
    }

    auto* selector = add<KT_View_SegmentSelector>(viewMan, { 5, 100, 150, 45 });
    selector->setColour(colour(viewMan, "seg back", 0x181A20FF), KT_View_SegmentSelector::kBackground);
    selector->setColour(colour(viewMan, "seg edge", 0x8890A0FF), KT_View_SegmentSelector::kBorder);
    const uint32_t rows[4] = { 0xFF6040FF, 0x40C0FFFF, 0x80FF60FF, 0xFFE040FF };
    const char* selects[4] = { "SelA", "SelB", "SelC", "SelD" };
    // Each row's eight bits travel as an ordinary float number, for example 0b10110001 as 177,
    // which a float holds exactly.
    const float bits[4] = { 0b10110001, 0b01001110, 0b11110000, 0b00001111 };
    for (int r = 0; r < 4; ++r) {
        // Relies on the four row colour slots having consecutive numbers from kRow1, in the same
        // order as ports 0 to 3.
        selector->setColour(colour(viewMan, "seg row", rows[r]), KT_View_SegmentSelector::kRow1 + r);
        set(param("Pads", selects[r]), bits[r]);
        selector->connectParameterPort(r, param("Pads", selects[r]));
    }
    selector->setProperty("handle width", 0, "70");
    selector->setProperty("handle height", 0, "70");
    selector->setProperty("pinch X", 0, "10");
    // Meters are the engine's to write: the sample puts the value where the engine keeps it.
    if (KT_parameter* m = param("Pads", "MetB"))
        if (KT_AudioMan* engine = vi->getAudioMan())
            *static_cast<float*>(engine->getModule(m->moduleIndex)->getParameterPointer(m->indexInModule)) = 2;
    selector->connectParameterPort(5, param("Pads", "MetB"));
    selector->setProperty("soft fade", 0, "0");
    selector->timer();
}

/** Renders the group on white over its own engine and hands the picture to the writer. [main] */
inline bool draw(const std::function<bool(KT_Context&)>& write)
{
    KT_HeadlessPadsProduct engine;
    engine.engage();
    // Declared outside the inner scope so the callback's result outlives the bitmap.
    bool written = false;
    {
        // The inner scope destroys the bitmap, the view manager and the view interface, in that
        // order, before the engine is disengaged.
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        build(viewMan);
        KT_CG_Context context(kWidth, kHeight);
        context.setColourRGBA(1, 1, 1, 1);
        context.fillRect({ 0, 0, float(kWidth), float(kHeight) });
        viewMan.getRootControl()->paintTree(&context, { 0, 0, float(kWidth), float(kHeight) }, true, true, true);
        // The bitmap exists only until the scope closes, so the callback must finish with it
        // before returning and must not keep the reference.
        written = write(context);
    }
    engine.disengage();
    return written;
}

} // namespace KtXYSample
