#pragma once
// The colour view's workbench for the snapshot tool and the golden image test:
// a colour view in main-editor mode over a three-element gradient with its
// handles shown (the second one hovered), the palette it creates beside itself
// with every editable colour as a swatch, and one row of channel sliders per
// element cloned from a sample slider that draws the channel it is bound to.

#include "KT_Colour.h"
#include "KT_ColourChannelSlider.h"
#include "KT_Context.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_View_ColourView.h"
#include "KT_View_Palette.h"
#include "KtSnapshotGroups.h"

namespace KtColourGroup {

constexpr int kWidth = 713;
constexpr int kHeight = 542;

using KtSnapshotGroups::add;
using KtSnapshotGroups::colour;

/** The bench the view lays itself out in: a dark panel. */
class Bench : public KT_ViewControl {
public:
    Bench(KT_ViewMan* viewMan, const KT_Rect* bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setDefaultName("ColourBench");
    }
    const char* getTypeName() const override { return "ColourBench"; }
    void draw(KT_Context* context) override
    {
        context->setColourRGBA8(0x2a2d33ffu);
        context->fillRect(mBounds);
    }
};

/** A channel slider as the edit mode's: a track with a bar as long as the bound channel's value. */
class SampleSlider : public KT_ViewControl, public iColourChannelSlider {
public:
    SampleSlider(KT_ViewMan* viewMan, const KT_Rect* bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setDefaultName("SampleSlider");
        mCreator = [](void* view, const float* b) -> KT_GuiObject* {
            const KT_Rect rect { b[0], b[1], b[2], b[3] };
            return new SampleSlider(static_cast<KT_ViewMan*>(view), &rect);
        };
    }
    const char* getTypeName() const override { return "SampleSlider"; }
    void setColourChannel(KT_ViewControl*, KT_Colour* colour, int channel) override
    {
        mColour = colour;
        mChannel = channel;
        invalidate();
    }
    void draw(KT_Context* context) override
    {
        const KT_Rect track { mBounds.x, mBounds.y + 2, mBounds.w, mBounds.h - 4 };
        context->setColourRGBA8(0x15171bffu);
        context->fillRect(track);
        if (!mColour)
            return;
        const float values[] = { mColour->red, mColour->green, mColour->blue, mColour->alpha, mColour->location,
            mColour->hue / 360, mColour->saturation, mColour->value };
        const uint32_t tints[] = { 0xe04040ffu, 0x40c040ffu, 0x4060e0ffu, 0xc0c0c0ffu, 0xe09020ffu };
        const float v = mChannel >= 0 && mChannel < 8 ? values[mChannel] : 0;
        context->setColourRGBA8(tints[mChannel >= 0 && mChannel < 5 ? mChannel : 3]);
        context->fillRect({ track.x + 1, track.y + 1, (track.w - 2) * (v < 0 ? 0 : v > 1 ? 1 : v), track.h - 2 });
    }

private:
    KT_Colour* mColour = nullptr;
    int mChannel = 0;
};

/** Builds the workbench into a headless view manager (which holds no colours yet). [main] */
inline void build(KT_ViewMan& viewMan)
{
    // The editor's fixed colours the palette and the swatches use: editable, immutable.
    const std::pair<const char*, uint32_t> fixed[] = { { "black", 0x000000ffu }, { "white", 0xffffffffu },
        { "grey20", 0x202020ffu }, { "grey40", 0x404040ffu }, { "grey60", 0x606060ffu }, { "greyA0", 0xa0a0a0ffu },
        { "trans black", 0x00000080u }, { "trans white", 0xffffff80u }, { "invisible", 0x00000000u },
        { "orange", 0xff8800ffu } };
    for (auto [name, rgba] : fixed)
        colour(viewMan, name, rgba)->setEditFlags(true, true, false);
    colour(viewMan, "Sky", 0x3d8fe0ffu);
    colour(viewMan, "Moss", 0x5f8f3affu);
    colour(viewMan, "Ember", 0xd8502affu);
    colour(viewMan, "Glass", 0xffffff60u);
    colour(viewMan, "WireC1", 0xff8800ffu);
    KT_Colour* dusk = colour(viewMan, "Dusk", 0x1b2a6bffu);
    const std::pair<uint32_t, float> elements[] = { { 0xc04080ffu, 0.45f }, { 0xffd070ffu, 1 } };
    for (auto [rgba, location] : elements) {
        auto* e = new KT_Colour(&viewMan, nullptr, rgba);
        dusk->add(e);
        e->setLocation(location);
        e->isElement = true;
    }

    auto* bench = add<Bench>(viewMan, nullptr, { 0, 0, 200, 200 });
    auto* prototype = add<SampleSlider>(viewMan, bench, { 124, 12, 120, 14 });
    prototype->setName("*i*ColSlider_1_1");
    auto* view = add<KT_View_ColourView>(viewMan, bench, { 12, 12, 100, 100 });
    view->setColour(nullptr, 0);
    view->setMainEditor(true);
    view->selectColour(dusk, true);
    view->mouseMoved({ 50, 50 });
    const std::vector<vec2>& handles = view->layoutElementHandles();
    if (handles.size() > 1)
        view->mouseMoved(handles[1]);
    if (KT_View_Palette* palette = view->getPalette()) {
        palette->updateLayout();
        for (int tick = 0; tick < 40; ++tick)
            palette->timer();
    }
}

} // namespace KtColourGroup
