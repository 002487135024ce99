#pragma once
// Assorted widgets for the snapshot tool and the golden image test, over the headless test engine: a scroll
// view over a stacked rack of four items, scrolled a little, with its rounded thumb; a module selector shown
// in its pane with three groups (two modules of the engine free in the last); an encoder light as a lit ring
// and as a pad; and two file pads, one holding a path and one empty.

#include "KT_Animation.h"
#include "KT_Colour.h"
#include "KT_FilePad.h"
#include "KT_RecordingContext.h"
#include "KT_View_EncoderRGB.h"
#include "KT_View_ModuleSelector.h"
#include "KT_View_ScrollView.h"
#include "KtRackGroup.h"

#include <cstring>
#include <vector>

namespace KtAssortedSample {

inline constexpr int kWidth = 420;
inline constexpr int kHeight = 140;

inline void build(KT_ViewMan& viewMan)
{
    using KtRackGroup::block;
    using KtRackGroup::colour;
    using KtRackGroup::place;
    auto* root = place<KT_View_Pane>(viewMan, { 0, 0, float(kWidth), float(kHeight) });

    // A scroll view over a stacked rack.
    auto* scroll = place<KT_View_ScrollView>(viewMan, { 10, 10, 110, 120 }, root);
    scroll->setColour(colour(viewMan, "sv back", 0xE8E8F0FF), 0);
    scroll->setColour(colour(viewMan, "sv frame", 0x404860FF), 1);
    scroll->setColour(colour(viewMan, "sv track", 0xD0D0D8FF), 2);
    scroll->setColour(colour(viewMan, "sv handle", 0x5060A0FF), 4);
    auto* rack = place<KT_View_StackedRack>(viewMan, { 10, 10, 94, 120 }, scroll);
    const uint32_t fills[] = { 0xE07050FF, 0x70B060FF, 0x5080D0FF, 0xD0B040FF };
    const char* names[] = { "Rack Delay", "Rack Chorus", "Rack Reverb", "Rack Drive" };
    for (int i = 0; i < 4; ++i)
        block(viewMan, { 10, 10, 78, 40 }, colour(viewMan, names[i], fills[i]), rack)->setName(names[i]);
    scroll->setupFinished();
    rack->receiveMessage(nullptr, KT_ViewControl::kMessagePreferencesChanged, 0, nullptr);
    rack->setItems({ "Delay", "Chorus", "Reverb", "Drive" }, KT_View_StackedRack::Immediate);
    rack->setVisible(true, -1, false);
    scroll->mouseWheel(-30, 0);

    // A module selector in its pane, shown for installing.
    static KT_parameter grid("Grid", "Grid Structure", 1284, 0, 0, 780, 0);
    auto* selectorPane = place<KT_View_Pane>(viewMan, { 130, 10, 130, 120 }, root);
    auto* selector = place<KT_View_ModuleSelector>(viewMan, { 130, 10, 130, 120 }, selectorPane);
    selector->setColour(colour(viewMan, "ms back", 0x303440FF), 0);
    selector->setColour(colour(viewMan, "ms header", 0x505868FF), 2);
    selector->setColour(colour(viewMan, "ms header text", 0xF0F0F0FF), 3);
    selector->setColour(colour(viewMan, "ms line", 0x90A0B0FF), 5);
    const uint32_t states[] = { 0x606060FF, 0x808080FF, 0xB0B0B0FF, 0x3070C0FF, 0x80B0F0FF, 0xFFFFFFFF };
    for (int i = 0; i < 6; ++i)
        selector->setColour(colour(viewMan, "ms state", states[i]), 6 + i);
    std::vector<uint8_t> block780(780, 0);
    const uint32_t code = KT_View_ModuleSelector::kGridCode;
    const int32_t columns = 4, rows = 1;
    std::memcpy(block780.data(), &code, 4);
    std::memcpy(block780.data() + 4, &columns, 4);
    std::memcpy(block780.data() + 8, &rows, 4);
    std::memcpy(block780.data() + 12 + 5 * 12, "Test", 4); // row 1: free
    std::memcpy(block780.data() + 12 + 6 * 12, "Keys", 4);
    selector->getPort(0)->parameter = &grid;
    selector->setParameterValue(0, block780.data());
    selector->setParameterValue(1, "Sources,Effects");
    static KT_RecordingContext measuring;
    KT_Context* before = viewMan.getContext();
    viewMan.setContext(&measuring);
    selector->setupFinished();
    // A rebuild pass gives every button the same width.
    selector->receiveMessage(nullptr, KT_View_ModuleSelector::kMessagePresetsRefresh, 0, nullptr);
    selector->prepareLayout();
    viewMan.setContext(before);
    selector->state = KT_View_ModuleSelector::kInstall;
    selector->showAnimated();
    viewMan.getAnimationManager().finishAll();

    // Encoders: a lit ring, pressed; a pad at rest.
    const float red = 0.9f, green = 0.4f, blue = 0.1f;
    auto* ring = place<KT_View_EncoderRGB>(viewMan, { 275, 10, 50, 50 }, root);
    auto* pad = place<KT_View_EncoderRGB>(viewMan, { 340, 10, 50, 50 }, root);
    for (auto* e : { ring, pad }) {
        e->setParameterValue(KT_View_EncoderRGB::kRed, &red);
        e->setParameterValue(KT_View_EncoderRGB::kGreen, &green);
        e->setParameterValue(KT_View_EncoderRGB::kBlue, &blue);
    }
    ring->mouseDown({ 300, 35 }, 2);
    pad->setProperty("Pad Mode", 0, "YES");

    // File pads: one holding a path (grey), one empty (black).
    auto* loaded = place<KT_FilePad>(viewMan, { 275, 80, 40, 40 }, root);
    loaded->handOn("/samples/kick.wav");
    place<KT_FilePad>(viewMan, { 340, 80, 40, 40 }, root);
}

} // namespace KtAssortedSample
