#pragma once
// Patch cables for the snapshot tool and the golden image test, over the test engine's "Wires" module:
// two source jacks, an input jack (the boss) wired to the first, one stacked on its plug and one wired to
// the second, all in the "natural" weight drawn from the cable cache; below them one strip per other
// weight, each in another transparency.

#include "KT_CG_Context.h"
#include "KT_HeadlessTestProduct.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_View_Interface.h"
#include "KT_View_Wire.h"
#include "KtKeyboardSample.h"

#include <chrono>
#include <functional>
#include <string>

namespace KtWireSample {

inline constexpr int kWidth = 240;
inline constexpr int kHeight = 200;

/** Builds the jacks and waits for their cached cables; the strips are painted by paint. */
inline void build(KT_ViewMan& viewMan, KT_ViewControl* root)
{
    using KtKeyboardSample::colour;
    KT_View_WireOut::registerType();
    KT_View_WireIn::setConstructionSeed(0);
    KT_View_WireIn::setWireColourCounter(0);
    setWireWeight(kWireNatural);
    setWireTransparency(kWireSolid);
    // The strand colours are the process's, and a solid cable keeps the edge alpha of the last see-through
    // one: the picture starts from the opaque edge of a fresh process, whatever was painted before.
    wireStrandColour(0)->alpha = 1.0f;
    KT_View_Interface* vi = viewMan.getViewInterface();
    KT_Colour* ring = colour(viewMan, "jack ring", 0x30343CFF);
    KT_Colour* inner = colour(viewMan, "jack inner", 0xC0C8D0FF);
    auto place = [&](KT_ViewControl* jack) {
        root->addControl(jack, -1, false);
        jack->setVisible(true, -1, false);
        jack->setEditState(0);
        jack->setColour(ring, 0);
        jack->setColour(inner, 1);
        return jack;
    };
    auto source = [&](const KT_Rect& r, const char* name) {
        auto* jack = new KT_View_WireOut(&viewMan, &r);
        place(jack);
        jack->setName(name);
        return jack;
    };
    auto input = [&](const KT_Rect& r, const char* selector) {
        auto* jack = new KT_View_WireIn(&viewMan, &r);
        place(jack);
        jack->connectParameterPort(0, vi->findParameter("Wires", selector));
        return jack;
    };
    source({ 20, 10, 24, 24 }, "Wire@1");
    source({ 190, 10, 24, 24 }, "Wire@2");
    KT_View_WireIn* boss = input({ 30, 100, 24, 24 }, "Sel1");
    boss->connectParameterPort(1, vi->findParameter("Wires", "WireSeq"));
    boss->connectParameterPort(2, vi->findParameter("Wires", "WireCol"));
    KT_View_WireIn* stacked = input({ 100, 110, 24, 24 }, "Sel2");
    KT_View_WireIn* other = input({ 170, 100, 24, 24 }, "Wide");
    root->sendMessage(0, KT_View_WireIn::kMessageViewInitialized, 0, nullptr);
    const float one = 1, two = 2;
    boss->ParameterValueSet(0, &one);
    stacked->ParameterValueSet(0, &one);
    other->ParameterValueSet(0, &two);
    boss->setProperty("WireColor", 0, "0");
    stacked->setProperty("WireColor", 0, "2");
    other->setProperty("WireColor", 0, "4");
    const std::string sequence = std::string(stacked->getWireId()) + ">" + boss->getWireId() + ":";
    boss->setParameterValue(1, sequence.c_str());
    boss->timer();
    for (KT_View_WireIn* jack : { boss, stacked, other }) {
        jack->requestPaintWireJob();
        jack->waitForPaintJob(std::chrono::seconds(20));
    }
}

/** Paints the tree, the cables on top and the weight strips on white. */
inline void paint(KT_ViewMan& viewMan, KT_Context& context)
{
    using KtKeyboardSample::colour;
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(kWidth), float(kHeight) });
    const KT_Rect all { 0, 0, float(kWidth), float(kHeight) };
    viewMan.getRootControl()->paintTree(&context, all, true, true, true);
    if (KT_ViewControl* const* onTop = viewMan.getOnTopList())
        for (int i = 0; i < KT_ViewMan::kMaxOnTop && onTop[i]; ++i)
            onTop[i]->drawOnTop(&context);
    KT_Colour* strip = colour(viewMan, "wire strip", 0x3080E0FF);
    for (int weight = kWireThick; weight <= kWireHair; ++weight) {
        setWireWeight(weight);
        setWireTransparency(weight);
        const float y = 150 + 12 * float(weight);
        vec2 points[kMaxWirePoints];
        int count = 0;
        calculateWirePath(points, { 10, y }, { 230, y + 4 }, count);
        paintWire(all, &context, points, count, strip);
    }
    setWireWeight(kWireNatural);
    setWireTransparency(kWireSolid);
}

/** The picture over a fresh test engine with the wire module. */
inline bool draw(const std::function<bool(KT_Context&)>& use)
{
    KT_HeadlessTestProduct engine(0, 1, false, true);
    engine.engage();
    bool result = false;
    {
        KT_Headless_View_Interface viewInterface(&engine);
        KT_Headless_ViewMan viewMan(&viewInterface);
        if (!viewMan.findColour("WireC1"))
            viewMan.registerBuiltinControls();
        KT_Rect area { 0, 0, float(kWidth), float(kHeight) };
        auto* root = new KT_View_WireOut(&viewMan, &area); // a plain holder: never dragged
        viewMan.addControl(root, nullptr);
        root->setVisible(true, -1, false);
        root->setEditState(0);
        build(viewMan, root);
        KT_CG_Context context(kWidth, kHeight);
        paint(viewMan, context);
        result = use(context);
        killWirePaintWorker();
    }
    engine.disengage();
    return result;
}

} // namespace KtWireSample
