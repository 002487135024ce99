#pragma once
// A group of racks and small controls for the snapshot tool and the golden
// image test, over the headless test engine: a rack of three units scrolled a
// little with its scroll bar, a stacked rack of three items in a pane, a layer
// selector over a four-layer pane (the third layer current), a radio group over
// a switch and two flag bits, an active control link and a GUI size switch,
// and two status displays: one showing a message, one a job's progress.

#include "KT_Colour.h"
#include "KT_DisplayInfo.h"
#include "KT_StringProvider.h"
#include "KT_Headless_View_Interface.h"
#include "KT_ShapeRect.h"
#include "KT_ViewMan.h"
#include "KT_View_ControlLink.h"
#include "KT_View_GSwitch.h"
#include "KT_View_InfoDisplay.h"
#include "KT_View_Label.h"
#include "KT_View_LayerSelector.h"
#include "KT_View_Pane.h"
#include "KT_View_Rack.h"
#include "KT_View_Radio.h"
#include "KT_View_StackedRack.h"
#include "KT_parameter.h"

#include <memory>
#include <string>

namespace KtRackGroup {

constexpr int kWidth = 520;
constexpr int kHeight = 170;

inline KT_Colour* colour(KT_ViewMan& viewMan, const char* name, uint32_t rgba)
{
    auto* c = new KT_Colour(&viewMan, name, rgba);
    viewMan.addColour(c);
    return c;
}

/** A visible control out of edit mode in the parent (at the top for none). */
template <class C>
C* place(KT_ViewMan& viewMan, const KT_Rect& bounds, KT_ViewControl* parent = nullptr, int layers = -1)
{
    auto* c = new C(&viewMan, &bounds);
    if (parent)
        parent->addControl(c, layers, false);
    else
        viewMan.addControl(c, nullptr);
    c->setVisible(true, -1, false);
    c->setEditState(0);
    return c;
}

/** A plain block of colour without text. */
inline KT_View_Label* block(KT_ViewMan& viewMan, const KT_Rect& bounds, KT_Colour* fill, KT_ViewControl* parent,
    int layers = -1)
{
    auto* label = new KT_View_Label(&viewMan, &bounds);
    label->setText("");
    label->setColour(fill, 0);
    label->setEditState(0);
    parent->addControl(label, layers, false);
    return label;
}

inline KT_RoundRect* shape(KT_ViewMan& viewMan, const char* name, float size, KT_Colour* fill, KT_Colour* outline)
{
    auto* r = new KT_RoundRect(&viewMan, 0);
    r->setName(name);
    r->setWidth(size);
    r->setHeight(size);
    r->setColour(0, fill);
    r->setColour(1, outline);
    viewMan.addGraphic(r);
    return r;
}

/** A fixed text handed to a status display. */
class Text : public KT_StringProvider {
public:
    explicit Text(std::string text) : mText(std::move(text)) {}
    std::string getString() override { return mText; }

private:
    std::string mText;
};

/** Builds the group into the view manager of a headless test engine. [main] */
inline void build(KT_ViewMan& viewMan)
{
    KT_Colour* back = colour(viewMan, "rkBack", 0x20262cff);
    KT_Colour* border = colour(viewMan, "rkBorder", 0x8a949eff);
    KT_Colour* bar = colour(viewMan, "rkBar", 0xc8d0d8ff);
    KT_Colour* hilite = colour(viewMan, "rkHilite", 0xf0a020ff);
    KT_Colour* units[] = { colour(viewMan, "rkGreen", 0x40c060ff), colour(viewMan, "rkBlue", 0x4080f0ff),
        colour(viewMan, "rkRed", 0xe04040ff), colour(viewMan, "rkViolet", 0xa060d0ff) };

    // The whole picture is the root's; the rest lies in it.
    auto* root = place<KT_View_Pane>(viewMan, { 0, 0, float(kWidth), float(kHeight) });
    root->setColour(colour(viewMan, "rkPaper", 0xf4f2eeff), 0);

    // A rack of three 60-high units in 150: the scroll bar shows, the rack scrolled 20 down.
    auto* rack = place<KT_View_Rack>(viewMan, { 10, 10, 120, 150 }, root);
    rack->setColour(back, 0);
    rack->setColour(border, 1);
    rack->setColour(border, 2);
    rack->setColour(bar, 3);
    for (int i = 0; i < 3; ++i)
        block(viewMan, { 10, 10, 108, 56 }, units[i], rack);
    for (int i = 0; i < 40; ++i)
        rack->layoutUnits();
    rack->mouseWheel(-1, 0);
    for (int i = 0; i < 40; ++i)
        rack->layoutUnits();

    // A vertical stacked rack of three items of different heights in a pane.
    auto* holder = place<KT_View_Pane>(viewMan, { 140, 10, 120, 150 }, root);
    auto* stacked = place<KT_View_StackedRack>(viewMan, { 140, 10, 120, 150 }, holder);
    stacked->setDirection(KT_View_StackedRack::kVertical);
    stacked->setColour(back, 0);
    stacked->setColour(border, 1);
    const char* names[] = { "Rack Delay", "Rack Chorus", "Rack Reverb", "Rack Spare" };
    const float heights[] = { 30, 46, 22, 30 };
    for (int i = 0; i < 4; ++i)
        block(viewMan, { 140, 10, 104, heights[i] }, units[i], stacked)->setName(names[i]);
    stacked->setItems({ "Delay", "Chorus", "Reverb" }, KT_View_StackedRack::Immediate);
    stacked->setVisible(true, -1, false);

    // A layer selector over a pane of four layers, the third one current.
    auto* pages = place<KT_View_Pane>(viewMan, { 270, 34, 160, 40 }, root);
    for (int i = 0; i < 4; ++i) {
        pages->setProperty("layer", i, std::string(1, char('A' + i)).c_str());
        block(viewMan, { 270, 34, 160, 40 }, units[i], pages, 1 << i);
    }
    auto* selector = place<KT_View_LayerSelector>(viewMan, { 270, 10, 160, 16 }, root);
    selector->setColour(back, 0);
    selector->setColour(border, 1);
    selector->setColour(hilite, 3);
    selector->attachPane(pages, 0);
    pages->selectLayer(2);

    // A radio group: a switch (maximum 1) on, then two flag bits (maximum 3) of which the second is on.
    KT_View_Interface* vi = viewMan.getViewInterface();
    KT_parameter* onOff = vi->findParameter("Test", "Int");
    KT_parameter* flags = vi->findParameter("Test", "Preset");
    onOff->max = 1;
    flags->max = 3;
    auto* radio = place<KT_View_Radio>(viewMan, { 440, 10, 30, 90 }, root);
    radio->setColour(back, 0);
    radio->setColour(border, 1);
    radio->setColour(hilite, 3);
    radio->connectParameterPort(0, onOff);
    radio->connectParameterPort(1, flags);
    const float one = 1, two = 2;
    radio->ParameterValueSet(0, &one);
    radio->ParameterValueSet(1, &two);

    // A control link in use, and the GUI size switch.
    auto* link = place<KT_View_ControlLink>(viewMan, { 480, 10, 28, 28 }, root);
    link->setGraphic(shape(viewMan, "rkLinkBack", 28, back, border), 0);
    link->setGraphic(shape(viewMan, "rkLinkActive", 28, hilite, border), 1);
    link->mouseWheel(1, 0);
    auto* sw = place<KT_View_GSwitch>(viewMan, { 486, 50, 16, 16 }, root);
    sw->setColour(units[1], 0);
    sw->setColour(border, 1);

    // Two status displays: a message, and a job at its second of three items.
    KT_Colour* ink = colour(viewMan, "rkInk", 0x1a1a1aff);
    auto* message = place<KT_View_InfoDisplay>(viewMan, { 270, 84, 160, 30 }, root);
    message->setColour(units[0], 0);
    message->setColour(border, 1);
    message->setColour(ink, 2);
    Text text("3 presets dropped");
    message->receiveMessage(nullptr, KT_View_InfoDisplay::kMessageText, 0, &text);
    auto* progress = place<KT_View_InfoDisplay>(viewMan, { 270, 122, 160, 38 }, root);
    progress->setColour(units[3], 0);
    progress->setColour(border, 1);
    progress->setColour(ink, 2);
    auto job = std::make_shared<KT_DisplayInfo::Progress>();
    job->addMessage("Tapes");
    job->setTotal(3);
    job->setCurrent(2);
    job->setProgress(60);
    progress->receiveMessage(nullptr, KT_View_InfoDisplay::kMessageProgress, 0, &job);
    progress->timer();
}

} // namespace KtRackGroup
