#pragma once
// A palette, a sticker and a graphics plotter for the snapshot tool and the
// golden image test, over the headless test engine with its "Plot" module: a
// palette of two groups (a stack of drawing tools with its arrow, a selected
// toggle and a value; three colour swatches drawn as icons), a sticker with
// its text over a PNG note picture, and a plotter drawing four pictures of a
// scene written into the "Plot" data block.

#include "KT_CG_Context.h"
#include "KT_CG_Graphic.h"
#include "KT_GraphicsScene.h"
#include "KT_Headless_View_Interface.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_View_GraphicsPlotter.h"
#include "KT_View_Palette.h"
#include "KT_View_Sticker.h"
#include "KT_parameter.h"
#include "KtDisplayGroup.h"
#include "KtPngWriter.h"
#include "PlatformURL.h"

#include <string>

namespace KtPaletteGroup {

constexpr int kWidth = 260;
constexpr int kHeight = 130;

using KtDisplayGroup::colour;
using KtDisplayGroup::place;
using KtDisplayGroup::shape;

/** The owner of the palette's items: a control of no size that only fills the items. */
class SampleClient : public KT_ViewControl, public iPaletteClient {
public:
    SampleClient(KT_ViewMan* viewMan, const KT_Rect* bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setDefaultName("PaletteSample");
        fill();
    }
    const char* getTypeName() const override { return "PaletteSample"; }
    /** The items stay as made: nothing to refresh. */
    void setupPaletteItems() override {}
    void paletteItemClicked(int, int, int) override {}
    using KT_Tree::add; // the tree's own form stays callable beside this one

private:
    void fill()
    {
        mPaletteGroupNames = { "Tools", "Colours" };
        add(1, 0, "Pen", PaletteItem::kToggle).stackHead = true;
        mPaletteItems.back().shownInStack = true;
        add(2, 0, "Brush", PaletteItem::kToggle).stackMember = true;
        add(3, 0, "Grid", PaletteItem::kSelectableToggle).selected = true;
        PaletteItem& size = add(4, 0, "Size", PaletteItem::kInteger);
        size.max = 9;
        size.value = 4;
        for (const char* name : { "Red", "Green", "Blue" })
            add(10 + int(mPaletteItems.size()), 1, name, PaletteItem::kPlain).draggable = true;
    }
    PaletteItem& add(int id, int group, const char* label, int type)
    {
        PaletteItem& item = mPaletteItems.emplace_back();
        item.id = id;
        item.group = group;
        item.setLabel(label);
        item.type = type;
        item.visible = item.available = true;
        return item;
    }
};

/** Builds the group into the view manager of a headless test engine made with its "Plot" module; the note
    picture is written into the folder, which must exist. [main] */
inline void build(KT_ViewMan& viewMan, const std::string& folder)
{
    KT_Colour* dark = colour(viewMan, "palDark", 0x23272eff);
    KT_Colour* cell = colour(viewMan, "palCell", 0x3a404aff);
    KT_Colour* lit = colour(viewMan, "palLit", 0x3c8ce0ff);
    KT_Colour* text = colour(viewMan, "palText", 0xd8dde3ff);
    KT_Colour* head = colour(viewMan, "palHead", 0x4a5260ff);
    for (auto [name, rgba] : { std::pair { "Red", 0xd04040ffu }, { "Green", 0x40b050ffu }, { "Blue", 0x4060d0ffu } }) {
        KT_Colour* swatch = colour(viewMan, (std::string("pal") + name).c_str(), rgba);
        shape(viewMan, (std::string("Palette_") + name).c_str(), 20, 20, swatch, dark);
    }

    // The palette: lay it out, then let the timer bring every cell in.
    auto* palette = place<KT_View_Palette>(viewMan, { 8, 8, 110, 114 });
    palette->setName("SamplePalette");
    const std::pair<KT_Colour*, int> slots[] = { { dark, KT_View_Palette::kColourBackground },
        { text, KT_View_Palette::kColourBorder }, { head, KT_View_Palette::kColourHeaderBack },
        { cell, KT_View_Palette::kColourCellBack }, { lit, KT_View_Palette::kColourCellBackSelect },
        { text, KT_View_Palette::kColourHeaderText } };
    for (auto [c, slot] : slots)
        palette->setColour(c, slot);
    palette->setProperty("Cell Width", 0, "24");
    palette->setProperty("Cell Height", 0, "24");
    palette->setProperty("Heading Height", 0, "16");
    palette->setProperty("Heading Font Size", 0, "10");
    palette->setProperty("Label Inset X", 0, "1");
    palette->setProperty("Label Inset Y", 0, "1");
    auto* client = place<SampleClient>(viewMan, { 0, 0, 0, 0 });
    palette->attachClient(client, true);
    for (int tick = 0; tick < 40; ++tick)
        palette->timer();

    // The sticker over its note picture.
    const std::string notePath = folder + "/01_Note.png";
    {
        KT_CG_Context note(112, 44);
        note.setColourRGBA(0.98f, 0.88f, 0.4f, 1);
        note.fillRect({ 0, 0, 112, 44 });
        note.setColourRGBA(0.85f, 0.7f, 0.25f, 1);
        note.fillRect({ 92, 0, 20, 20 });
        writePng(notePath.c_str(), note);
    }
    auto* notes = new KT_MultiFrameGraphic(&viewMan, 0);
    notes->setName("StickerNotes");
    notes->add(new KT_CG_Graphic(&viewMan, platform::URL::fileURLWithPath(notePath, false), 0));
    viewMan.addGraphic(notes);
    auto* sticker = place<KT_View_Sticker>(viewMan, { 132, 8, 112, 44 });
    sticker->setGraphic(notes, KT_View_Sticker::kGraphicBackground);
    sticker->setProperty("FontSize", 0, "12");
    sticker->setProperty("FontVOffset", 0, "0");
    sticker->setParameterValue(KT_View_Sticker::kPortText, "Take two");

    // The plotter: four pictures of a scene in the engine's data block.
    auto* plotter = place<KT_View_GraphicsPlotter>(viewMan, { 132, 62, 112, 60 });
    plotter->setColour(cell, 0);
    plotter->setGraphic(shape(viewMan, "plotDot", 14, 14, lit, text), 0);
    plotter->setGraphic(shape(viewMan, "plotBar", 10, 30, head, text), 1);
    KT_parameter* data = viewMan.getViewInterface()->findParameter("Plot", "Data");
    plotter->connectParameterPort(0, data);
    if (auto* scene = static_cast<KT_GraphicsScene*>(
            const_cast<void*>(viewMan.getViewInterface()->getParameterValue(data ? data->ParamID : -1)))) {
        scene->clear();
        scene->add({ 0.2f, 0.5f, 1, 1, 1 });
        scene->add({ 0.45f, 0.5f, 0, 1, 1 });
        scene->add({ 0.7f, 0.5f, 0, 0.5f, 1.5f });
        scene->add({ 0.9f, 0.3f, 1, 0.7f, 0.6f });
    }
}

} // namespace KtPaletteGroup
