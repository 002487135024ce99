#pragma once
// A group of display controls for the snapshot tool and the golden image test,
// over the headless test engine (its module "Test" with a meter and a 16-byte
// record): meters (a bar, a bar from the centre, a vertical bar with a handle,
// a row of running-light lamps, multi-meter lines), a wavetable selector with a
// current table, and a hotspot over its background graphic.

#include "KT_Colour.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ShapeRect.h"
#include "KT_ViewMan.h"
#include "KT_View_Hotspot.h"
#include "KT_View_Meter.h"
#include "KT_View_WavetableSelector.h"
#include "KT_parameter.h"

#include <cstring>

namespace KtDisplayGroup {

constexpr int kWidth = 240;
constexpr int kHeight = 120;

inline KT_Colour* colour(KT_ViewMan& viewMan, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    return c;
}

template <class C>
C* place(KT_ViewMan& viewMan, const KT_Rect& bounds)
{
    auto* c = new C(&viewMan, &bounds);
    viewMan.addControl(c, nullptr);
    c->setVisible(true, -1, false);
    c->setEditState(0);
    return c;
}

inline KT_View_Meter* meter(KT_ViewMan& viewMan, const KT_Rect& bounds, float value, KT_Colour* back,
    KT_Colour* bar)
{
    auto* m = place<KT_View_Meter>(viewMan, bounds);
    m->setColour(back, 0);
    m->setColour(bar, 2);
    m->connectParameterPort(KT_View_Meter::kPortValue, viewMan.getViewInterface()->findParameter("Test", "Meter"));
    m->setParameterValue(KT_View_Meter::kPortValue, &value);
    return m;
}

/** A rounded rectangle of the size in the two colours, in the view's graphics. */
inline KT_RoundRect* shape(KT_ViewMan& viewMan, const char* name, float width, float height, KT_Colour* fill,
    KT_Colour* outline)
{
    auto* r = new KT_RoundRect(&viewMan, 0);
    r->setName(name);
    r->setWidth(width);
    r->setHeight(height);
    r->setColour(0, fill);
    r->setColour(1, outline);
    viewMan.addGraphic(r);
    return r;
}

/** Builds the group into the view manager of a headless test engine. [main] */
inline void build(KT_ViewMan& viewMan)
{
    KT_Colour* back = colour(viewMan, "dispBack", 0x20262cff);
    KT_Colour* border = colour(viewMan, "dispBorder", 0x8a949eff);
    KT_Colour* green = colour(viewMan, "dispGreen", 0x40c060ff);
    KT_Colour* amber = colour(viewMan, "dispAmber", 0xf0a020ff);
    KT_Colour* text = colour(viewMan, "dispText", 0xe8ecf0ff);
    KT_Colour* lineColours[] = { green, amber, colour(viewMan, "dispRed", 0xe04040ff),
        colour(viewMan, "dispBlue", 0x4080f0ff) };

    // Two bars, and an upright bar with a handle.
    meter(viewMan, { 10, 10, 103, 16 }, 0.6f, back, green)->setColour(border, 1);
    meter(viewMan, { 10, 32, 103, 16 }, 0.3f, back, amber)->setColour(border, 1);
    KT_View_Meter* upright = meter(viewMan, { 124, 10, 16, 60 }, 0.75f, back, green);
    upright->setProperty("direction", 0, "vertical");
    upright->setGraphic(shape(viewMan, "dispHandle", 16, 6, text, border), 2);

    // A row of four lamps, each the duplicate of the one before; the value lights the third.
    KT_View_Meter* lamp = meter(viewMan, { 10, 56, 22, 14 }, 0.6f, back, amber);
    lamp->setProperty("RunningLight", 0, "Yes");
    lamp->setProperty("runningRange", 0, "0.25");
    for (int i = 1; i < 4; ++i) {
        auto* next = place<KT_View_Meter>(viewMan, { 10.0f + 26.0f * float(i), 56, 22, 14 });
        next->setColour(back, 0);
        next->setColour(amber, 2);
        lamp->copySettingsTo(next);
        const float v = 0.6f;
        next->setParameterValue(KT_View_Meter::kPortValue, &v);
        lamp = next;
    }

    // Four level lines of a multi-meter record, full scale 200.
    auto* lines = place<KT_View_Meter>(viewMan, { 150, 10, 80, 60 });
    lines->setColour(back, 0);
    lines->setColour(border, 1);
    for (int i = 0; i < 4; ++i)
        lines->setColour(lineColours[i], 2 + i);
    lines->setProperty("direction", 0, "vertical");
    KT_parameter* record = viewMan.getViewInterface()->findParameter("Test", "Record");
    lines->connectParameterPort(KT_View_Meter::kPortMultiMeter, record);
    if (auto* bytes = static_cast<uint8_t*>(
            const_cast<void*>(viewMan.getViewInterface()->getParameterValue(record->ParamID)))) {
        const uint8_t levels[8] = { 180, 120, 60, 20, 255, 255, 255, 255 };
        const int32_t divisor = 200;
        std::memcpy(bytes, levels, 8);
        std::memcpy(bytes + 8, &divisor, 4);
    }
    lines->timer();

    // A selector showing a table embedded in the preset.
    auto* selector = place<KT_View_WavetableSelector>(viewMan, { 10, 80, 103, 30 });
    selector->setProperty("font", 0, "DejaVuSans");
    selector->setFontSize(10);
    selector->setFontVOffset(0);
    selector->setColour(back, 0);
    selector->setColour(border, 1);
    selector->setColour(text, 2);
    KT_WaveFileRecord current {};
    std::strcpy(current.text, "Analog/Bright Saw.wav");
    std::memcpy(current.tag, "rDFS", 4);
    current.location = KT_WaveFileRecord::kLocationEmbedded;
    selector->setParameterValue(KT_View_WavetableSelector::kPortFile, &current);

    // A hotspot over its background graphic.
    auto* spot = place<KT_View_Hotspot>(viewMan, { 124, 80, 24, 24 });
    spot->setGraphic(shape(viewMan, "dispHotSpot", 24, 24, amber, border), 0);
}

} // namespace KtDisplayGroup
