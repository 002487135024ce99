#pragma once
// Assorted widgets for the snapshot tool and the golden image test, over the headless test engine: a scroll
// view over a stacked rack of four items, scrolled a little, with its rounded thumb; a module selector shown
// in its pane with three groups (two modules of the engine free in the last); an encoder light as a lit ring
// and as a pad; two file pads, one holding a path and one empty; and a preferences menu over a few
// preferences of the editor's store in three groups, the second collapsed.

#include "KT_Animation.h"
#include "KT_Colour.h"
#include "KT_FilePad.h"
#include "KT_RecordingContext.h"
#include "KT_View_EncoderRGB.h"
#include "KT_View_ModuleSelector.h"
#include "KT_View_PreferencesMenu.h"
#include "KT_ViewMan.h"
#include "KT_View_ScrollView.h"
#include "KtRackGroup.h"

#include <cstring>
#include <utility>
#include <vector>

namespace KtAssortedSample {

inline constexpr int kWidth = 640;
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

    // A preferences menu: "Audio" (defined by a setup line), "Wire" collapsed, "AllViews".
    static const char kYesNo[][32] = { "YES", "NO" };
    static const char kWeights[][32] = { "slim", "normal", "fat" };
    static const char kSizes[][32] = { "50%", "100%", "150%" };
    auto offer = [&](const char* section, const char* name, const char* value, const char (*options)[32], int n) {
        viewMan.setPreference(section, name, value, 0, 1, false);
        KT_PreferenceDeclaration d;
        d.options = options;
        d.numOptions = n;
        viewMan.setPreferenceGUIInfo(section, name, 0, d);
    };
    offer("AllViews", "DefaultUISize", "100%", kSizes, 3);
    offer("AllViews", "Animate", "YES", kYesNo, 2);
    offer("Wire", "WireWeight", "normal", kWeights, 3);
    offer("AudioPrefs", "BaseLatencyBuffer16", "NO", kYesNo, 2);
    offer("AudioPrefs", "Oversampling", "maybe", kYesNo, 2);
    auto* prefs = place<KT_View_PreferencesMenu>(viewMan, { 405, 10, 230, 120 }, root);
    prefs->setColour(colour(viewMan, "pm pane", 0x283038FF), KT_View_PreferencesMenu::kBackgroundScrollPane);
    prefs->setColour(colour(viewMan, "pm border", 0x8090A0FF), KT_View_PreferencesMenu::kBorder);
    prefs->setColour(colour(viewMan, "pm cell", 0x404C58FF), KT_View_PreferencesMenu::kBackground);
    prefs->setColour(colour(viewMan, "pm text", 0xF0D070FF), KT_View_PreferencesMenu::kText);
    prefs->setColour(colour(viewMan, "pm header", 0x5A6878FF), KT_View_PreferencesMenu::kHeaderColour);
    prefs->setColour(colour(viewMan, "pm header text", 0xFFFFFFFF), KT_View_PreferencesMenu::kHeaderTextColour);
    prefs->setColour(colour(viewMan, "pm name", 0xD8E0E8FF), KT_View_PreferencesMenu::kPropertyNameColour);
    prefs->setColour(colour(viewMan, "pm track", 0x1C2228FF), KT_View_PreferencesMenu::kScrollbarBG);
    prefs->setColour(colour(viewMan, "pm thumb", 0x90A8C0FF), KT_View_PreferencesMenu::kScrollbarHandle);
    for (const auto& [name, value] : { std::pair { "headerHeight", "15" }, { "gapYRow", "5" }, { "gapXColumn", "6" },
             { "propertyNameWidth", "90" }, { "valueWidth", "60" }, { "showExpandButtons", "1" },
             { "HLUnderscoreLength", "30" }, { "AddToGroup", "AudioPrefs->Audio" },
             { "PreferenceDisplayName", "BaseLatencyBuffer16->Base Latency" },
             { "ValueDisplayName", "All:YES->on" }, { "ValueDisplayName", "All:NO->off" } })
        prefs->setProperty(name, 0, value);
    prefs->setVisible(true, -1, false);
    for (auto& group : prefs->getGroups())
        group.expanded = group.name != "Wire";
}

} // namespace KtAssortedSample
