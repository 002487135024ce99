#include "KT_AudioObject.h"
#include "KT_View_RangeSlider.h"

#include "ViewFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

/** A view that shows the part 0..1 of its content, at least 0.01 of it, and keeps what it is told. */
class WindowView : public TestControl, public iRangeSliderClient {
public:
    using TestControl::TestControl;
    float getRangeMinimum() override { return 0; }
    float getRangeMaximum() override { return 1; }
    float getMinimumSpan() override { return 0.01f; }
    void rangeChanged(float minimum, float maximum) override { told.push_back({ minimum, maximum }); }
    std::vector<std::pair<float, float>> told;
};

class RangeSliders : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_RangeSlider::registerType();
        ViewFixture::SetUp();
    }
    /** A vertical slider 24 x 112 at the origin: with the default triangle height of 6 its track is 100
        pixels long, so a value v of the scale 0..100 lies at y = 106 - v. */
    KT_View_RangeSlider* slider(float x = 0)
    {
        const KT_Rect bounds { x, 0, 24, 112 };
        auto* s = new KT_View_RangeSlider(viewMan.get(), &bounds);
        viewMan->addControl(s, nullptr);
        s->setVisible(true, -1, false);
        s->setEditState(0);
        return s;
    }
    WindowView* window(const char* name)
    {
        auto* w = new WindowView(viewMan.get(), KT_Rect { 100, 0, 50, 50 });
        viewMan->addControl(w, nullptr);
        w->setName(name);
        return w;
    }
    /** Presses at y, drags to each point in turn and releases. */
    void drag(KT_View_RangeSlider* s, float y, std::initializer_list<float> to, int modifiers = 0)
    {
        EXPECT_TRUE(s->mouseDown({ 12, y }, modifiers));
        for (float t : to)
            s->mouseDrag({ 12, t }, modifiers);
        s->mouseUp({ 12, to.size() ? *(to.end() - 1) : y }, modifiers);
    }
    void setMeter(float value)
    {
        KT_AudioObject* module = engine->findModule("Test");
        ASSERT_NE(module, nullptr);
        *static_cast<float*>(module->getParameterPointer(KT_HeadlessTestProduct::kMeter)) = value;
    }
};

TEST_F(RangeSliders, HandlesAreGrabbedByDistanceAndDraggedWithinTheScale)
{
    KT_View_RangeSlider* s = slider();
    s->SetMinMax(nullptr, 40, 50);
    // Centres: minimum 66 + 3, maximum 56 - 3; a click at 61 is as far from both: the minimum wins.
    ASSERT_TRUE(s->mouseDown({ 12, 61 }, 0));
    EXPECT_EQ(s->getDragMode(), KT_View_RangeSlider::kDragMin);
    s->mouseDrag({ 12, 71 }, 0); // 10 pixels down
    EXPECT_FLOAT_EQ(s->getMinimum(), 30);
    s->mouseDrag({ 12, 200 }, 0);
    EXPECT_FLOAT_EQ(s->getMinimum(), 0); // stops at the floor
    s->mouseDrag({ 12, 0 }, 0);
    EXPECT_FLOAT_EQ(s->getMinimum(), 50); // never past the maximum
    s->mouseUp({ 12, 0 }, 0);

    s->SetMinMax(nullptr, 40, 50);
    ASSERT_TRUE(s->mouseDown({ 12, 50 }, KT_ViewControl::kModShift));
    EXPECT_EQ(s->getDragMode(), KT_View_RangeSlider::kDragMax);
    s->mouseDrag({ 12, -50 }, KT_ViewControl::kModShift); // 100 pixels up, a hundredth as far
    EXPECT_FLOAT_EQ(s->getMaximum(), 51);
    s->mouseUp({}, 0);

    ASSERT_TRUE(s->mouseDown({ 12, 20 }, 0)); // beyond the glue distance of both
    EXPECT_EQ(s->getDragMode(), KT_View_RangeSlider::kDragNone);
    s->mouseUp({}, 0);

    // "Drag Middle": a click inside the range drags it whole, its span kept at either end.
    s->setProperty("Drag Middle", 0, "YES");
    s->SetMinMax(nullptr, 20, 60);
    drag(s, 66, { 116 });
    EXPECT_FLOAT_EQ(s->getMinimum(), 0);
    EXPECT_FLOAT_EQ(s->getMaximum(), 40);
    drag(s, 86, { -100 });
    EXPECT_FLOAT_EQ(s->getMinimum(), 60);
    EXPECT_FLOAT_EQ(s->getMaximum(), 100);
}

TEST_F(RangeSliders, ClientsSetTheScaleKeepTheirSpanAndHearOfEveryOtherChange)
{
    KT_View_RangeSlider* s = slider();
    WindowView* a = window("A");
    WindowView* b = window("B");
    s->connectClient(a, true);
    s->connectClient(b, true);
    EXPECT_EQ(a->getSlider(), s);
    EXPECT_FLOAT_EQ(s->getCeiling(), 1);
    EXPECT_FLOAT_EQ(s->getMinimum(), 0);
    EXPECT_FLOAT_EQ(s->getMaximum(), 1);
    EXPECT_TRUE(a->told.empty());

    // The minimum handle stops a minimum span below the maximum; a drag tells every client.
    s->SetMinMax(nullptr, 0.5f, 0.6f);
    a->told.clear();
    b->told.clear();
    drag(s, 106 - 50 + 3, { 0 });
    EXPECT_FLOAT_EQ(s->getMinimum(), 0.59f);
    EXPECT_FALSE(a->told.empty());
    EXPECT_FALSE(b->told.empty());

    // A client's own change reaches the other clients only.
    a->told.clear();
    b->told.clear();
    a->updateSlider(0.2f, 0.4f);
    EXPECT_FLOAT_EQ(s->getMinimum(), 0.2f);
    EXPECT_TRUE(a->told.empty());
    ASSERT_EQ(b->told.size(), 1u);
    EXPECT_FLOAT_EQ(b->told[0].second, 0.4f);

    // Connecting a client of another slider moves it; a ninth client finds no slot.
    // Kept out of the tree, so that the test can destroy it.
    const KT_Rect otherBounds { 30, 0, 24, 112 };
    auto* other = new KT_View_RangeSlider(viewMan.get(), &otherBounds);
    other->connectClient(a, true);
    EXPECT_FALSE(s->hasClient(a));
    EXPECT_EQ(a->getSlider(), other);
    std::vector<std::unique_ptr<WindowView>> many;
    for (int i = 0; i < 8; ++i) {
        many.push_back(std::make_unique<WindowView>(viewMan.get(), KT_Rect { 0, 0, 10, 10 }));
        other->connectClient(many.back().get(), true);
    }
    EXPECT_FALSE(other->hasClient(many.back().get()));
    EXPECT_EQ(many.back()->getSlider(), nullptr);
    many.clear(); // clients leave as they go
    EXPECT_TRUE(other->hasClient(a));

    // A slider that goes first leaves its clients without a slider.
    delete other;
    EXPECT_EQ(a->getSlider(), nullptr);
}

TEST_F(RangeSliders, AFixedMaximumPinsTheMaximumAndAFixedBarSetsTheSpan)
{
    KT_View_RangeSlider* s = slider();
    s->SetMinMax(nullptr, 20, 40);
    s->connectParameterPort(KT_View_RangeSlider::kPortFixedMax, param("Meter"));
    KT_parameter* meter = param("Meter");
    meter->max = 100;
    setMeter(80);
    s->timer();
    EXPECT_FLOAT_EQ(s->getFixedMax(), 80);
    EXPECT_FLOAT_EQ(s->getMinimum(), 60);
    EXPECT_FLOAT_EQ(s->getMaximum(), 80);
    // Only the minimum handle can be grabbed; any requested maximum becomes the fixed one.
    ASSERT_TRUE(s->mouseDown({ 12, 106 - 80 - 3 }, 0));
    EXPECT_EQ(s->getDragMode(), KT_View_RangeSlider::kDragNone);
    s->mouseUp({}, 0);
    ASSERT_TRUE(s->mouseDown({ 12, 106 - 60 + 3 }, 0));
    EXPECT_EQ(s->getDragMode(), KT_View_RangeSlider::kDragMin);
    s->mouseUp({}, 0);
    s->SetMinMax(nullptr, 10, 30);
    EXPECT_FLOAT_EQ(s->getMaximum(), 80);
    EXPECT_FLOAT_EQ(s->getMinimum(), 10);
    // -1 releases it.
    setMeter(-1);
    s->timer();
    s->SetMinMax(nullptr, 10, 30);
    EXPECT_FLOAT_EQ(s->getMaximum(), 30);

    // A fixed bar of 25 resizes the range below its maximum, moving the maximum up at the floor.
    KT_View_RangeSlider* bar = slider(30);
    bar->SetMinMax(nullptr, 10, 20);
    bar->connectParameterPort(KT_View_RangeSlider::kPortFixedBar, param("Meter"));
    setMeter(25);
    bar->timer();
    EXPECT_FLOAT_EQ(bar->getMinimum(), 0);
    EXPECT_FLOAT_EQ(bar->getMaximum(), 25);
    // With both fixed above 0 clicks are ignored.
    bar->connectParameterPort(KT_View_RangeSlider::kPortFixedMax, param("Meter"));
    bar->timer();
    EXPECT_FALSE(bar->mouseDown({ 12, 90 }, 0));
}

TEST_F(RangeSliders, SlidingByASpanAndDoubleClicks)
{
    KT_View_RangeSlider* s = slider();
    s->setProperty("Slidable", 0, "YES");
    s->SetMinMax(nullptr, 10, 30);
    ASSERT_TRUE(s->mouseDown({ 12, 20 }, 0)); // above the maximum handle: slide up by the span
    s->mouseUp({ 12, 20 }, 0);
    EXPECT_TRUE(s->isSliding());
    for (int tick = 1; tick <= 6; ++tick) {
        s->timer();
        EXPECT_TRUE(s->isSliding()) << tick;
        EXPECT_NEAR(s->getMinimum(), 10 + 0.16 * 20 * tick, 1e-4) << tick;
    }
    s->timer();
    EXPECT_FALSE(s->isSliding());
    EXPECT_FLOAT_EQ(s->getMinimum(), 30);
    EXPECT_FLOAT_EQ(s->getMaximum(), 50);

    // A double click right after such a click centres the range on it instead.
    ASSERT_TRUE(s->mouseDown({ 12, 106 - 5 }, 0)); // below the minimum: a slide down (shortened at the floor)
    s->doubleClick({ 12, 106 - 5 }, 0);
    EXPECT_FALSE(s->isSliding());
    EXPECT_FLOAT_EQ(s->getMinimum(), 0);
    EXPECT_FLOAT_EQ(s->getMaximum(), 20);
    s->mouseUp({}, 0);

    // A double click inside the range shows everything, a second one restores it; a press outside the
    // range in between forgets the saved range.
    KT_View_RangeSlider* plain = slider(30);
    plain->SetMinMax(nullptr, 40, 60);
    plain->doubleClick({ 42, 56 }, 0);
    EXPECT_TRUE(plain->isFullRangeShown());
    EXPECT_FLOAT_EQ(plain->getMaximum(), 100);
    plain->doubleClick({ 42, 56 }, 0);
    EXPECT_FLOAT_EQ(plain->getMinimum(), 40);
    EXPECT_FLOAT_EQ(plain->getMaximum(), 60);
    plain->doubleClick({ 42, 56 }, 0);
    ASSERT_TRUE(plain->mouseDown({ 42, 2 }, 0)); // in the margin above the full range
    EXPECT_FALSE(plain->isFullRangeShown());
    plain->mouseUp({}, 0);

    // The wheel moves the range by a hundredth of the scale per step.
    plain->SetMinMax(nullptr, 40, 60);
    plain->mouseWheel(2, 0);
    EXPECT_FLOAT_EQ(plain->getMinimum(), 42);
    plain->mouseWheel(100, KT_ViewControl::kModShift);
    EXPECT_FLOAT_EQ(plain->getMinimum(), 43);
}

TEST_F(RangeSliders, BoundRangeZoomAndScrollPorts)
{
    KT_View_RangeSlider* s = slider();
    KT_parameter* lower = param("Level");
    KT_parameter* upper = param("Width");
    s->connectParameterPort(KT_View_RangeSlider::kPortMin, lower);
    s->connectParameterPort(KT_View_RangeSlider::kPortMax, upper);
    EXPECT_FLOAT_EQ(s->getCeiling(), 1);
    s->SetMinMax(nullptr, 0.25f, 0.75f);
    EXPECT_FLOAT_EQ(engineValue("Level"), 0.25f);
    EXPECT_FLOAT_EQ(engineValue("Width"), 0.75f);
    s->SetMinMax(nullptr, 0.5f, 2); // beyond the maximum's parameter: refused
    EXPECT_FLOAT_EQ(s->getMinimum(), 0.25f);

    KT_parameter* zoom = param("Depth");
    zoom->max = 20;
    KT_parameter* scroll = param("Float");
    scroll->min = 0;
    scroll->max = 1;
    s->connectParameterPort(KT_View_RangeSlider::kPortZoom, zoom);
    s->connectParameterPort(KT_View_RangeSlider::kPortScroll, scroll);
    WindowView* client = window("W");
    s->connectClient(client, true);
    s->SetMinMax(nullptr, 0.25f, 0.5f);
    s->updateZoomPorts();
    // A quarter of the scale: zoom log2(4) in units of 0.05 x 20; scroll 0.25 / 0.75 of the way.
    EXPECT_NEAR(engineValue("Depth"), 2, 0.05);
    EXPECT_NEAR(engineValue("Float"), 1.0 / 3, 0.01);
    EXPECT_FLOAT_EQ(s->getMinimum(), 0.25f); // its own writes did not come back
    EXPECT_FLOAT_EQ(s->getMaximum(), 0.5f);

    // The engine's zoom does come back, and clients are not told.
    client->told.clear();
    const float one = 1;
    s->setParameterValue(KT_View_RangeSlider::kPortZoom, &one);
    EXPECT_FLOAT_EQ(s->getZoomExponent(), 1);
    EXPECT_FLOAT_EQ(s->getMaximum() - s->getMinimum(), 0.5f);
    EXPECT_TRUE(client->told.empty());

    // Keys: "+" with the zoom focused raises the zoom port; with the whole range focused it moves both.
    EXPECT_TRUE(s->handleKeyEvent('z', 0));
    EXPECT_TRUE(s->handleKeyEvent('+', 0));
    EXPECT_FLOAT_EQ(s->getZoomExponent(), 2);
    EXPECT_NEAR(engineValue("Depth"), 2, 1e-5);
    EXPECT_TRUE(s->handleKeyEvent(8, 0)); // delete: the whole scale
    EXPECT_FLOAT_EQ(s->getMinimum(), 0);
    EXPECT_FLOAT_EQ(s->getMaximum(), 1);
}

TEST_F(RangeSliders, ClientLinesTheEditMenuAndAScaleOfNoWidth)
{
    KT_View_RangeSlider* s = slider();
    s->setName("Zoomer");
    WindowView* a = window("CurveA");
    window("CurveB");
    s->setProperty("client", 0, "CurveA");
    EXPECT_TRUE(s->hasClient(a));
    const std::string lines = written([&](std::FILE* f) { s->outputProperties(f); });
    EXPECT_NE(lines.find("\nPROPERTY control='Zoomer' name='client' id='0' value='CurveA'"), std::string::npos)
        << lines;
    s->setProperty("client", 0, "Zoomer"); // a control but no client: logged and ignored
    EXPECT_FALSE(s->hasClient(nullptr));

    std::vector<std::pair<std::string, int>> entries;
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        int chosen = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            entries.emplace_back(items[i].text ? items[i].text : "", items[i].flags);
            if (items[i].text && std::string(items[i].text) == "CurveB")
                chosen = int(i);
        }
        return chosen;
    });
    s->performEditMenu({ 5, 5 }, true);
    viewMan->setMenuChooser({});
    bool listedA = false;
    for (const auto& [text, flags] : entries)
        if (text == "CurveA")
            listedA = (flags & KT_ViewMan::kFlagChecked) != 0;
    EXPECT_TRUE(listedA);
    EXPECT_EQ(entries.size(), 4u); // title, the submenu, two clients
    auto* b = dynamic_cast<WindowView*>(KT_GuiObject::findByName(viewMan->getRootControl(), "CurveB"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(s->hasClient(b));

    // A client whose full range is 0: positions stay finite and drags change nothing.
    struct Empty : WindowView {
        using WindowView::WindowView;
        float getRangeMaximum() override { return 0; }
        float getMinimumSpan() override { return 0; }
    } empty(viewMan.get(), KT_Rect { 0, 0, 10, 10 });
    KT_View_RangeSlider* flat = slider(30);
    flat->connectClient(&empty, true);
    EXPECT_TRUE(std::isfinite(flat->getMaxHandleRect().y));
    drag(flat, 50, { 10 });
    EXPECT_FLOAT_EQ(flat->getMaximum(), 0);
    flat->connectClient(&empty, false);

    KT_ViewControl* made = viewMan->createControl("RangeSlider", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "RangeSlider");
    EXPECT_EQ(made->getPosition()->w, 24);
    EXPECT_EQ(made->getPosition()->h, 103);
    delete made;
}

} // namespace
