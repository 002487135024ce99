#pragma once
// What the pads and scale and segment editors share when they are made and drawn: a class descriptor
// without the view timer, and the plain backdrop (fill, half-pixel border, stretched graphic). Main thread.

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_EditorControlSetup.h"
#include "KT_Graphic.h"

namespace KT_PadDrawing {

/** The descriptor of a control that is not a timer client. */
template <std::size_t Ports, std::size_t Colours, std::size_t Graphics>
KT_ControlClassDescriptor untimed(const KT_PortDescriptor (&ports)[Ports], const char (&colours)[Colours][32],
    const char (&graphics)[Graphics][32])
{
    KT_ControlClassDescriptor d = KT_EditorControlSetup::timerClient(ports, colours, graphics);
    d.timerClient = false;
    return d;
}

/** Fills the bounds with the background colour, strokes the border half a pixel in at width 0.8 and
    draws the graphic over the bounds, each only when set. [main] */
inline void drawBackdrop(KT_Context* context, const KT_Rect& b, KT_Colour* background, KT_Colour* border,
    KT_Graphic* graphic)
{
    if (background) {
        context->setColour(background);
        context->fillRect(b);
    }
    if (border) {
        context->setColour(border);
        context->strokeRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1 }, 0.8f);
    }
    if (graphic)
        graphic->draw(context, b, 1);
}

} // namespace KT_PadDrawing
