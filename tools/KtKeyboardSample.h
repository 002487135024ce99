#pragma once
// Both on-screen keyboards for the snapshot tool and the golden image test, over the test engine's "Keys"
// module, both showing the same held notes (a C major chord, C sharp, E minor and the top C): the outline
// keyboard with its meter edge on middle C; the image keyboard below it with its key images drawn in
// code and the C major scale shown by the dots of its lowest octave.

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Keyboard.h"
#include "KT_View_KeyboardV2.h"
#include "KT_parameter.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

namespace KtKeyboardSample {

inline constexpr int kWidth = 380;
inline constexpr int kHeight = 150;

/** A graphic of a given size painted by a function into the rectangle it is drawn in, at the alpha. */
class PaintedGraphic : public KT_Graphic {
public:
    using Painter = std::function<void(KT_Context&, const KT_Rect&)>;
    PaintedGraphic(KT_ViewMan* viewMan, const char* name, float width, float height, Painter painter)
        : KT_Graphic(viewMan, 0)
        , mPainter(std::move(painter))
    {
        setName(name);
        setWidth(width);
        setHeight(height);
    }
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float, float, float alpha) override
    {
        if (context && alpha > 0)
            mPainter(*context, rect);
    }
    void draw(KT_Context* context, const KT_Rect& rect, float value) override
    {
        drawFrame(context, rect, 0, 0, value, 0, 1);
    }

private:
    Painter mPainter;
};

inline KT_Graphic* box(KT_ViewMan& viewMan, const char* name, float w, float h, uint32_t fill, uint32_t edge)
{
    auto* g = new PaintedGraphic(&viewMan, name, w, h, [fill, edge](KT_Context& c, const KT_Rect& r) {
        c.setColourRGBA8(fill);
        c.fillRect(r);
        c.setColourRGBA8(edge);
        c.strokeRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1 }, 1);
    });
    viewMan.addGraphic(g);
    return g;
}

inline KT_Colour* colour(KT_ViewMan& viewMan, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    return c;
}

inline void bind(KT_ViewMan& viewMan, KT_ViewControl* control, int port, const char* parameter)
{
    if (KT_parameter* p = viewMan.getViewInterface()->findParameter("Keys", parameter))
        control->connectParameterPort(port, p);
}

inline void holdNotes(KT_ViewMan& viewMan, std::initializer_list<int> notes)
{
    uint8_t block[KT_HeadlessTestProduct::kKeyStateBytes] = {};
    for (int n : notes)
        block[n / 8] |= uint8_t(1 << (n % 8));
    if (KT_parameter* p = viewMan.getViewInterface()->findParameter("Keys", "KeyState"))
        viewMan.getViewInterface()->view_setParameter(p->ParamID, block);
}

template <class C>
C* add(KT_ViewMan& viewMan, const KT_Rect& bounds)
{
    auto* control = new C(&viewMan, &bounds);
    viewMan.addControl(control, nullptr);
    control->setVisible(true, -1, false);
    control->setEditState(0);
    // The meters stay unbound: the engine writes them from its audio side, so the keyboards keep their
    // start values (middle C).
    bind(viewMan, control, 2, "Key");
    bind(viewMan, control, 3, "Vel");
    bind(viewMan, control, 4, "KeyState");
    return control;
}

inline void build(KT_ViewMan& viewMan)
{
    KT_View_Keyboard::registerType();
    KT_View_KeyboardV2::registerType();

    // The outline keyboard: 36 white keys of 10 pixels.
    auto* plain = add<KT_View_Keyboard>(viewMan, { 10, 8, 360, 60 });
    plain->setColour(colour(viewMan, "keys back", 0xFBF8F0FF), KT_View_Keyboard::kBackground);
    plain->setColour(colour(viewMan, "keys border", 0x404040FF), KT_View_Keyboard::kBorder);
    KT_Graphic* whitePressed = box(viewMan, "key white pressed", 9, 59, 0x8FB8E8FF, 0x305080FF);
    KT_Graphic* blackPressed = box(viewMan, "key black pressed", 6, 39, 0x2050A0FF, 0x102040FF);
    for (int p = 0; p < 12; ++p)
        plain->setGraphic((0xAB5 >> p & 1) ? whitePressed : blackPressed, KT_View_Keyboard::kKeyFirstPitch + p);
    plain->setGraphic(whitePressed, KT_View_Keyboard::kKeyTopC);

    // The image keyboard: a drawn background of 36 keys of 10 x 62, black keys 6 x 40.
    auto* images = add<KT_View_KeyboardV2>(viewMan, { 10, 80, 360, 62 });
    auto* background = new PaintedGraphic(&viewMan, "keys v2 background", 360, 62, [](KT_Context& c, const KT_Rect& r) {
        c.setColourRGBA8(0xFFFFFFFF);
        c.fillRect(r);
        c.setColourRGBA8(0x303030FF);
        c.strokeRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1 }, 1);
        const float white = r.w / 36, octave = 7 * white;
        for (int i = 1; i < 36; ++i)
            c.drawLine({ r.x + float(i) * white + 0.5f, r.y }, { r.x + float(i) * white + 0.5f, r.y + r.h }, 1);
        for (int o = 0; o < 5; ++o)
            for (float centre : { 0.13f, 0.30f, 0.55f, 0.71f, 0.87f })
                c.fillRect({ r.x + float(o) * octave + centre * octave - 3, r.y, 6, 40 });
    });
    viewMan.addGraphic(background);
    images->setGraphic(background, KT_View_KeyboardV2::kKeyboardBackground);
    images->setGraphic(box(viewMan, "key_wp", 10, 62, 0xF0C080FF, 0x805020FF), KT_View_KeyboardV2::kKeyWhite);
    KT_Graphic* whiteOn = box(viewMan, "v2 white pressed", 10, 62, 0xF0C080FF, 0x805020FF);
    KT_Graphic* blackOn = box(viewMan, "v2 black pressed", 6, 40, 0xC06010FF, 0x603008FF);
    for (int p = 0; p < 12; ++p)
        images->setGraphic((0xAB5 >> p & 1) ? whiteOn : blackOn, KT_View_KeyboardV2::kKeyFirstPitch + p);
    images->setColour(colour(viewMan, "keys dots", 0x10A040FF), KT_View_KeyboardV2::kQuantize);
    bind(viewMan, images, KT_View_KeyboardV2::kQuantizeBits, "Quantize");
    images->updateKeyGeometry();
    const float major = 0xAB5;
    images->setParameterValue(KT_View_KeyboardV2::kQuantizeBits, &major);

    holdNotes(viewMan, { 48, 52, 55, 61, 96, 64, 67, 71 });
    plain->timer();
    images->timer();
}

} // namespace KtKeyboardSample
