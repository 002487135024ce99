/*
 * Builds one picture by hanging two tables, a knob and an overlay under a single root pane, in
 * that order. build passes both tables through styleTable, so they share one look, and then sets
 * the properties peculiar to each. What the tables show comes from outside the view tree: build
 * writes to the assignment map of the preferences view and to parameters of the view interface.
 * The engine behind that interface must therefore have the parameters "Level", "Source" and
 * "Float" in "Test", as their lookups are used without a null check.
 */
#pragma once
// The tables for the snapshot tool and the golden image test, over the headless
// test engine: a MIDI assignment pane with two rows and its new row, a
// modulation table watching source 1 with the engine's own source parameter,
// and the MIDI-learn overlay washing a knob it marks as learnable.

#include "KT_Colour.h"
#include "KT_MIDIAssign.h"
#include "KT_PreferencesView.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Knob.h"
#include "KT_View_MidiAssignMenu.h"
#include "KT_View_MidiLearnPane.h"
#include "KT_View_ModulationTable.h"
#include "KT_View_Pane.h"
#include "KT_parameter.h"

#include <mutex>
#include <utility>

namespace KtTablesSample {

// The bounds in build are plain numbers fitted to this size: the tables run from x 4 to 434 of
// 440.
constexpr int kWidth = 440;
constexpr int kHeight = 220;

// Makes and registers a new colour on each call, even for a name used before: styleTable runs for
// two tables, so "tableBack" is registered twice.
inline KT_Colour* colour(KT_ViewMan& viewMan, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    return c;
}

// Works through the common table base and expects a table that already hangs in the tree. Numbers
// go in as text because setProperty takes strings.
inline void styleTable(KT_ViewMan& viewMan, KT_View_AbstractTableControl* t)
{
    t->setVisible(true, -1, false);
    t->setEditState(0);
    t->setProperty("font", 0, "DejaVuSans");
    t->setProperty("FontSize", 0, "9");
    t->setProperty("FontVOffset", 0, "0");
    t->setProperty("maxDisplayedRows", 0, "3");
    t->setProperty("gapYRow", 0, "3");
    t->setProperty("headerFontSize", 0, "8");
    t->setProperty("headerOffsetY", 0, "14");
    t->setProperty("offsetYToolbar", 0, "4");
    t->setProperty("offsetXRowIndex", 0, "40");
    t->setColourForSlotName(colour(viewMan, "tableBack", 0x202830ff), "Background");
    t->setColourForSlotName(colour(viewMan, "tableBorder", 0x607080ff), "Border");
    t->setColourForSlotName(colour(viewMan, "tableText", 0xe8e8e8ff), "Text");
    t->setColourForSlotName(colour(viewMan, "tableGrey", 0x383c40ff), "BackgroundInactive");
    t->setColourForSlotName(colour(viewMan, "tableGreyText", 0x9098a0ff), "TextInactive");
    t->setColourForSlotName(colour(viewMan, "tableHeader", 0x203040ff), "HeaderTextColour");
    t->setColourForSlotName(colour(viewMan, "tableCurrent", 0x305080ff), "currentRowBG");
    t->setColourForSlotName(colour(viewMan, "tableHandle", 0x90a0b0ff), "ScrollbarHandle");
}

inline void build(KT_ViewMan& viewMan)
{
    KT_View_Interface* vi = viewMan.getViewInterface();
    // The returned pointer is dropped here: the colour is only registered under its name, not
    // given to a control.
    colour(viewMan, "white", 0xffffffff);
    // One root holds everything, as a skin's root view does: the overlay collects what lies below it there.
    const KT_Rect rootBounds { 0, 0, float(kWidth), float(kHeight) };
    auto* root = new KT_View_Pane(&viewMan, &rootBounds);
    viewMan.addControl(root, nullptr);
    root->setVisible(true, -1, false);
    root->setEditState(0);

    const float midiBounds[4] = { 4, 4, 430, 12 };
    auto* midi = static_cast<KT_View_MidiAssignMenu*>(KT_View_MidiAssignMenu::create(&viewMan, midiBounds));
    root->addControl(midi, -1, false);
    styleTable(viewMan, midi);
    const std::pair<const char*, const char*> widths[] = { { "widthParamName", "100" }, { "widthChannel", "30" },
        { "widthControllerNr", "40" }, { "widthMode", "50" }, { "widthResolution", "80" }, { "widthAddButton", "40" },
        { "widthDeleteAll", "60" }, { "offsetXDeleteAll", "10" } };
    for (const auto& [name, width] : widths)
        midi->setProperty(name, 0, width);
    // Without a preferences view or its map the rows are skipped and the rest is still built. The
    // lock is held over both additions.
    if (MidiAssignMap* map = viewMan.getPreferencesView() ? viewMan.getPreferencesView()->getMidiAssignMap() : nullptr) {
        std::lock_guard lock(map->getMutex());
        MidiAssignMap::Assign a {};
        a.channel = 1;
        a.controller = 7;
        a.parameter = vi->findParameter("Test", "Level")->ParamID;
        a.mode = 1;
        a.controllerType = 3;
        map->addAssign(a);
        // The record is reused, so the second assignment keeps the parameter of the first:
        // controller 7 on channel 1 and controller 74 on channel 2 both drive "Level".
        a.channel = 2;
        a.controller = 74;
        a.mode = 7;
        a.controllerType = 2;
        map->addAssign(a);
    }
    midi->setNewRowVisible(true);

    const float modBounds[4] = { 4, 116, 430, 12 };
    auto* mod = static_cast<KT_View_ModulationTable*>(KT_View_ModulationTable::create(&viewMan, modBounds));
    root->addControl(mod, -1, false);
    styleTable(viewMan, mod);
    mod->setProperty("widthParameter", 0, "130");
    mod->setProperty("widthMod Depth", 0, "90");
    mod->setProperty("widthMod Depth 2", 0, "70");
    mod->setColourForSlotName(colour(viewMan, "tableMeter", 0x40a060ff), "ValueMeter");
    mod->setColourForSlotName(colour(viewMan, "tableSlider", 0xf0c040ff), "SliderHandle");
    // Index 1 is the second name, so the list must hold at least two; with fewer the watched
    // source stays as it was.
    if (mod->getSourceNames().size() > 1)
        mod->setProperty("watchedModSource", 0, mod->getSourceNames()[1].text);
    const float one = 1;
    vi->view_setParameter(vi->findParameter("Test", "Source")->ParamID, &one);
    // Comes after the watched source and the engine's "Source" value are both set, so the refresh
    // finds them in place.
    mod->refreshRows();

    // The last byte is the alpha: 0x3f is 63 of 255, about a quarter, 0x5f about 37 %, and 0xff is
    // opaque.
    colour(viewMan, "CC unset", 0x00ff003f);
    colour(viewMan, "CC set", 0x00ff005f);
    colour(viewMan, "CC select", 0x00ff00ff);
    KT_parameter* level = vi->findParameter("Test", "Float");
    // Adds the flag and keeps the others. It is set on the parameter itself, not on the knob, and
    // before the overlay exists.
    level->flags |= KT_parameter::kMidiLearnable;
    const KT_Rect knobBounds { 300, 88, 24, 24 };
    auto* knob = new KT_View_Knob(&viewMan, &knobBounds);
    root->addControl(knob, -1, false);
    knob->setVisible(true, -1, false);
    knob->setEditState(0);
    knob->connectParameterPort(0, level);
    // Spans x 270 to 390 and y 84 to 116, so it covers the whole knob at x 300 to 324 and y 88 to
    // 112.
    const KT_Rect overlayBounds { 270, 84, 120, 32 };
    auto* overlay = new KT_View_MidiLearnPane(&viewMan, &overlayBounds);
    root->addControl(overlay, -1, false);
    overlay->setEditState(0);
    overlay->setColour(colour(viewMan, "learnWash", 0x10305080), 0);
    // Shown last, when its colour is set and the connected knob is already in the tree.
    overlay->setVisible(true, -1, false);
}

} // namespace KtTablesSample
