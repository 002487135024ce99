// Panes: painting through their own off-screen bitmap (children draw into it, effect children rewrite
// it, it reaches the editor's context after the last of them) and surfaces; layers, pages and visibility;
// the background; the GUI and edit menus; overlays, clickThrough, embedding, cloning and rounded panes.

#include "KT_Colour.h"
#include "KT_ModuleInfo.h"
#include "KT_RecordingContext.h"
#include "KT_SoftwareContext.h"
#include "KT_ShapeRect.h"
#include "KT_ViewMan.h"
#include "KT_View_Pane.h"

#include "../draw/RasterTestSupport.h"
#include "ViewFixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

/** Fills its bounds with one colour and notes the context it painted into; with the effect flag it
    instead inverts the red of the bitmap it is given, as an image filter would. */
class Painter : public KT_ViewControl {
public:
    // The effect flag goes in through the descriptor's extraFlags and initSlots, and draw() finds
    // it again in the inherited flags. The pane sees an ordinary child apart from that bit.
    Painter(KT_ViewMan* viewMan, const KT_Rect& bounds, uint32_t rgba, bool effect)
        : KT_ViewControl(viewMan, &bounds)
        , mRgba(rgba)
    {
        KT_ControlClassDescriptor d;
        d.extraFlags = effect ? 0x8000 : 0;
        initSlots(d);
    }
    const char* getTypeName() const override { return "Painter"; }
    void draw(KT_Context* context) override
    {
        paintedInto = context;
        ++draws;
        if (!(flags & 0x8000)) {
            context->setColourRGBA8(mRgba);
            context->fillRect(mBounds);
        } else if (uint8_t* p = reinterpret_cast<uint8_t*>(context->getBitmap())) {
            // Subtracts red from alpha instead of from 255, which keeps premultiplied pixels
            // valid: an opaque red of 0x20 becomes 0xdf, and an empty pixel stays 0. The row
            // length is counted in pixels of four bytes. A context without a bitmap is left alone.
            for (int i = 0; i < context->getRowLength() * context->getHeight(); ++i)
                p[i * 4] = uint8_t(p[i * 4 + 3] - p[i * 4]);
        }
    }
    // Compared by address only, to tell whether a child was painted off screen or straight onto
    // the window. It keeps its value between paints, so a test that paints twice clears it in
    // between.
    KT_Context* paintedInto = nullptr;
    int draws = 0;

private:
    uint32_t mRgba;
};

// Holds one pane of 40 x 30 at (10, 20) and a 100 x 100 window to paint it onto. The window is
// larger than the pane on all sides, so pixels outside the pane can be checked as well.
class PaneOffscreen : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        const KT_Rect bounds { 10, 20, 40, 30 };
        pane = new KT_View_Pane(viewMan.get(), &bounds);
        viewMan->addControl(pane, nullptr);
        pane->setVisible(true, -1, false);
        // Leaving edit mode is essential here: a pane in edit mode ignores its off-screen bitmap,
        // and the tests below would see plain painting.
        pane->setEditState(0);
    }
    // Children paint in the order in which they are added, so the order of add() calls in a test
    // decides which of them come before the last effect.
    Painter* add(const KT_Rect& bounds, uint32_t rgba, bool effect = false)
    {
        auto* p = new Painter(viewMan.get(), bounds, rgba, effect);
        pane->addControl(p, -1, false);
        p->setVisible(true, -1, false);
        p->setEditState(0);
        return p;
    }
    void paint() { pane->paintTree(&window, { 0, 0, 100, 100 }, true, true, false); }

    KT_View_Pane* pane = nullptr;
    KT_SoftwareContext window { 100, 100 };
};

} // namespace

TEST_F(PaneOffscreen, ContextFollowsThePanesSizeAndPositionOnlyWhileSwitchedOn)
{
    EXPECT_EQ(pane->getOffScreenContext(), nullptr);
    pane->setProperty("useOffscreen", 0, "YES");
    KT_Context* own = pane->getOffScreenContext();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getWidth(), 40);
    EXPECT_EQ(own->getHeight(), 30);
    // The origin is the pane's position negated, so children go on drawing in editor coordinates:
    // x = 15 lands in column 5 of a bitmap that starts at x = 10.
    EXPECT_EQ(own->getOrigin().x, -10);
    EXPECT_EQ(own->getOrigin().y, -20);
    pane->moveBy(false, false, 5, 5);
    pane->setSize(60, 10);
    // Moving and resizing adjust the existing context rather than replacing it, so the pointer
    // stays the same while its width, height and origin follow the pane.
    EXPECT_EQ(pane->getOffScreenContext(), own);
    EXPECT_EQ(own->getWidth(), 60);
    EXPECT_EQ(own->getHeight(), 10);
    EXPECT_EQ(own->getOrigin().x, -15);
    EXPECT_NE(written([&](std::FILE* f) { pane->outputProperties(f); }).find("name='useOffscreen' id='0' value='YES'"),
        std::string::npos);
    // Switching off takes the context away and also removes the property from the output, since
    // only the state "YES" is written for it.
    pane->setProperty("useOffscreen", 0, "NO");
    EXPECT_EQ(pane->getOffScreenContext(), nullptr);
    EXPECT_EQ(written([&](std::FILE* f) { pane->outputProperties(f); }).find("useOffscreen"), std::string::npos);
}

TEST_F(PaneOffscreen, ChildrenUpToTheLastEffectPaintOffScreenTheRestOntoTheContext)
{
    pane->setUseOffscreen(true);
    Painter* below = add({ 10, 20, 20, 30 }, 0x204060ff);
    Painter* effect = add({ 10, 20, 40, 30 }, 0, true);
    // Added after the effect, so it must not be touched by it. It still lies inside the area that
    // the effect covers, which is what gives the pixel at (45, 25) its meaning.
    Painter* above = add({ 40, 20, 10, 10 }, 0x00ff00ff);
    paint();
    EXPECT_EQ(below->paintedInto, pane->getOffScreenContext());
    EXPECT_EQ(effect->paintedInto, pane->getOffScreenContext());
    EXPECT_EQ(above->paintedInto, &window);
    EXPECT_EQ(pixelAt(window, 15, 25), (Pixel { 0xff - 0x20, 0x40, 0x60, 0xff })); // drawn, then rewritten
    EXPECT_EQ(pixelAt(window, 35, 25), (Pixel { 0, 0, 0, 0 }));                    // the pane's empty part
    EXPECT_EQ(pixelAt(window, 45, 25), (Pixel { 0, 0xff, 0, 0xff }));              // painted live, not rewritten
    EXPECT_EQ(pixelAt(window, 5, 25), (Pixel { 0, 0, 0, 0 }));                     // outside the pane
    // A second paint starts from a cleared bitmap.
    paint();
    EXPECT_EQ(pixelAt(window, 15, 25), (Pixel { 0xff - 0x20, 0x40, 0x60, 0xff }));
}

TEST_F(PaneOffscreen, WithoutEffectChildrenThePictureIsCompositedAfterAllChildren)
{
    pane->setUseOffscreen(true);
    Painter* child = add({ 10, 20, 20, 30 }, 0x204060ff);
    paint();
    EXPECT_EQ(child->paintedInto, pane->getOffScreenContext());
    // The window shows the child's colour unchanged: going through the bitmap alone adds nothing
    // to an opaque pixel.
    EXPECT_EQ(pixelAt(window, 15, 25), (Pixel { 0x20, 0x40, 0x60, 0xff }));
}

TEST_F(PaneOffscreen, EditModeOrSwitchedOffPaintsStraightOntoTheContext)
{
    Painter* child = add({ 10, 20, 20, 30 }, 0x204060ff);
    paint();
    EXPECT_EQ(child->paintedInto, &window);
    pane->setUseOffscreen(true);
    pane->setEditState(KT_ViewControl::kEditMode);
    // Clears the address left by the first paint. Without this, the last check would pass even if
    // the second paint never reached the child.
    child->paintedInto = nullptr;
    paint();
    EXPECT_EQ(child->paintedInto, &window);
}

TEST_F(PaneOffscreen, AnAreaAwayFromThePanePaintsNothing)
{
    pane->setUseOffscreen(true);
    Painter* child = add({ 10, 20, 20, 30 }, 0x204060ff);
    // The area starts at (60, 60), while the pane ends at (50, 50), so the two do not meet.
    pane->paintTree(&window, { 60, 60, 10, 10 }, true, true, false);
    EXPECT_EQ(child->paintedInto, nullptr);
}

TEST_F(PaneOffscreen, TheCacheSparesTheChildrenBeforeTheLastEffectUntilUncached)
{
    pane->setUseOffscreen(true);
    Painter* graphic = add({ 10, 20, 20, 30 }, 0x204060ff);
    Painter* filter = add({ 10, 20, 40, 30 }, 0, true);
    Painter* knob = add({ 40, 20, 10, 10 }, 0x00ff00ff);
    // Joins the three counters into one string of digits, in the order graphic, filter, knob. This
    // reads correctly as long as each count stays below ten.
    auto draws = [&] {
        return std::to_string(graphic->draws) + std::to_string(filter->draws) + std::to_string(knob->draws);
    };
    paint();
    EXPECT_EQ(draws(), "111");
    EXPECT_TRUE(pane->isCacheValid());
    paint();
    EXPECT_EQ(draws(), "112") << "the cached image shows the graphic and the filter";
    // The red is still inverted once. If the filter had run again over the cached picture, the
    // value would be back at 0x20.
    EXPECT_EQ(pixelAt(window, 15, 25), (Pixel { 0xff - 0x20, 0x40, 0x60, 0xff }));
    pane->uncache();
    paint();
    EXPECT_EQ(draws(), "223");
    // With caching off, both of the next paints run all the children, so each counter rises by
    // two: 2, 2, 3 become 4, 4, 5.
    pane->setProperty("keepOffscreenCached", 0, "NO");
    paint();
    paint();
    EXPECT_EQ(draws(), "445");
    pane->setEditState(KT_ViewControl::kEditMode);
    paint();
    EXPECT_FALSE(pane->isCacheValid()) << "edit mode paints the ordinary way";
}

TEST_F(PaneOffscreen, ALiveSurfaceCompositesWhatCameBeforeAndDrawsTheRestStraightInItsBlendMode)
{
    pane->setUseOffscreen(true);
    Painter* first = add({ 10, 20, 10, 10 }, 0x204060ff);
    Painter* second = add({ 20, 20, 10, 10 }, 0x402060ff);
    // The surface itself is only 5 x 5, yet it works on the whole pane: getPaintBounds() below
    // returns the very address of the pane's position, not the surface's own bounds.
    const KT_Rect at { 10, 20, 5, 5 };
    auto* surface = new KT_View_Surface(viewMan.get(), &at);
    pane->addControl(surface, -1, false);
    surface->setVisible(true, -1, false);
    surface->setEditState(0);
    surface->setProperty("compositing", 0, "live drawing");
    surface->setProperty("BlendMode", 0, "multiply");
    EXPECT_EQ(surface->getCompositing(), KT_View_Surface::kLiveDrawing);
    EXPECT_EQ(surface->getPaintBounds(), pane->getPosition());
    Painter* after = add({ 30, 20, 10, 10 }, 0xff0000ff);

    // Records the blend modes that are set while painting and passes them on, so that the pixels
    // still come out right.
    struct Modes : KT_SoftwareContext {
        using KT_SoftwareContext::KT_SoftwareContext;
        void setBlendMode(int mode) override
        {
            seen.push_back(mode);
            KT_SoftwareContext::setBlendMode(mode);
        }
        std::vector<int> seen;
    } editor { 100, 100 };
    // Mode 1 stands for whatever the editor had set before. The list is cleared afterwards, so it
    // holds only what the paint itself sets.
    editor.setBlendMode(1);
    editor.seen.clear();
    pane->paintTree(&editor, { 0, 0, 100, 100 }, true, true, false);
    EXPECT_EQ(first->paintedInto, pane->getOffScreenContext());
    EXPECT_EQ(second->paintedInto, pane->getOffScreenContext());
    EXPECT_EQ(after->paintedInto, &editor);
    EXPECT_EQ(pixelAt(editor, 15, 25), (Pixel { 0x20, 0x40, 0x60, 0xff })) << "the first two, composited";
    // Checks coverage only: the colour at this spot depends on the multiply mode, which is tested
    // through the recorded modes instead.
    EXPECT_EQ(pixelAt(editor, 35, 25)[3], 0xff);
    ASSERT_FALSE(editor.seen.empty());
    // Looks for mode 2, the number that "multiply" is set as, anywhere in the list, so other mode
    // changes around it do not matter.
    EXPECT_NE(std::find(editor.seen.begin(), editor.seen.end(), 2), editor.seen.end());
    EXPECT_EQ(editor.getBlendMode(), 1) << "restored when the pane is done";
}

TEST_F(PaneOffscreen, BufferSurfacesEachCollectTheirGroup)
{
    pane->setUseOffscreen(true);
    // A surface takes the children added after it, up to the next surface. The tests therefore
    // have to call this in turn with add(), as is done below.
    auto surface = [&](const char* mode) {
        const KT_Rect at { 10, 20, 5, 5 };
        auto* s = new KT_View_Surface(viewMan.get(), &at);
        pane->addControl(s, -1, false);
        s->setVisible(true, -1, false);
        s->setEditState(0);
        s->setProperty("compositing", 0, mode);
        return s;
    };
    KT_View_Surface* a = surface("offscreen buffer");
    Painter* inA = add({ 10, 20, 10, 10 }, 0x204060ff);
    KT_View_Surface* b = surface("offscreen buffer");
    Painter* inB = add({ 30, 20, 10, 10 }, 0xff0000ff);
    paint();
    ASSERT_NE(a->getOffScreenContext(), nullptr);
    ASSERT_NE(b->getOffScreenContext(), nullptr);
    EXPECT_EQ(inA->paintedInto, a->getOffScreenContext());
    EXPECT_EQ(inB->paintedInto, b->getOffScreenContext());
    // Two composites (buffer into the pane, pane onto the window) may round alpha by one.
    auto near = [](Pixel got, Pixel want) {
        // Compares as int, because the difference of two bytes could otherwise turn out wrong when
        // the first is the smaller one. A deviation of one is accepted in each channel.
        for (int i = 0; i < 4; ++i)
            if (std::abs(int(got[i]) - int(want[i])) > 1)
                return false;
        return true;
    };
    EXPECT_TRUE(near(pixelAt(window, 15, 25), { 0x20, 0x40, 0x60, 0xff }));
    EXPECT_TRUE(near(pixelAt(window, 35, 25), { 0xff, 0, 0, 0xff }));
    EXPECT_TRUE(a->mCacheValid && b->mCacheValid);

    const KT_Rect loose { 0, 0, 5, 5 };
    // A surface made without a pane has no size to take over. Asking it for a context must leave
    // it without one and log a line instead of following the null parent.
    KT_View_Surface orphan(viewMan.get(), &loose);
    LogCapture log;
    orphan.addOffScreenContext();
    EXPECT_EQ(orphan.getOffScreenContext(), nullptr);
    EXPECT_NE(log.take().find("KT_View_Surface::addOffScreenContext() with parent NULL"), std::string::npos);
}

namespace {

/** Notes the layer broadcasts (message 46) and the graphic changes (55) that reach it. */
class LayerWatcher : public TestControl {
public:
    using TestControl::TestControl;
    // Keeps the value of a layer message but the data pointer of a graphic message, because that
    // is where each of them carries its content. Everything is then handed on to the base, so the
    // watcher still behaves like a normal control.
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == KT_View_Pane::kMessageLayerApplied)
            layers.push_back(value);
        if (message == KT_ViewControl::kMessageGraphicChanged)
            graphics.push_back(data);
        TestControl::receiveMessage(sender, message, value, data);
    }
    std::vector<int> layers;
    std::vector<void*> graphics;
};

/** A pane with three layers and one child on each (masks 1, 2, 4), visible, out of edit mode. */
class PaneLayers : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        const KT_Rect bounds { 0, 0, 200, 200 };
        pane = new KT_View_Pane(viewMan.get(), &bounds);
        viewMan->addControl(pane, nullptr);
        pane->setVisible(true, -1, false);
        pane->setEditState(0);
        // Naming a layer creates it. Layer 0 exists from the start under the name "Layer 1", so
        // these two lines bring the count to three.
        pane->setProperty("layer", 1, "Two");
        pane->setProperty("layer", 2, "Three");
        for (int i = 0; i < 3; ++i) {
            children[i] = new TestControl(viewMan.get(), { 10, 10, 20, 20 });
            children[i]->setEditState(0);
            // Child i is put on layer i alone, since a mask has one bit per layer. Exactly one
            // digit of shown() is therefore 1 while the pane itself is visible.
            pane->addControl(children[i], 1 << i, false);
        }
        // Made without the pane as its parent, so the messages it notes are those that go out to
        // other controls, not just to the pane's children.
        watcher = make<LayerWatcher>({ 300, 300, 5, 5 });
    }
    /** Which of the three children are visible, as "100" for the first alone. */
    std::string shown() const
    {
        std::string s;
        for (auto* c : children)
            s += c->isVisible(false) ? '1' : '0';
        return s;
    }
    // Writes straight into the module's memory, as audio code would do with a meter. Nobody is
    // told about it, so the pane can learn of the change only when its timer runs.
    void setMeter(float v)
    {
        const KT_parameter* p = param("Meter");
        *static_cast<float*>(engine->getModule(p->moduleIndex)->getParameterPointer(p->indexInModule)) = v;
    }

    KT_View_Pane* pane = nullptr;
    TestControl* children[3] = {};
    LayerWatcher* watcher = nullptr;
};

} // namespace

TEST_F(PaneLayers, AnIntegerParameterShowsOneLayerAtATimeTruncatedAndZeroOutsideTheCount)
{
    pane->connectParameterPort(0, param("Int")); // the engine's 50 is outside the count: layer 0
    EXPECT_EQ(shown(), "100");
    struct Case {
        float value;
        int layer;
        const char* shown;
    } cases[] = { { 2, 2, "001" }, { 5, 0, "100" }, { 1.9f, 1, "010" }, { -1, 0, "100" }, { 2.99f, 2, "001" } };
    for (const Case& c : cases) {
        pane->setParameterValue(0, &c.value);
        EXPECT_EQ(pane->getCurrentLayer(), c.layer) << c.value;
        EXPECT_EQ(shown(), c.shown) << c.value;
    }
    watcher->layers.clear();
    // Unlike a value that comes in from the engine, a layer chosen on the pane goes out to the
    // parameter, and it is announced once.
    pane->selectLayer(1);
    EXPECT_FLOAT_EQ(engineValue("Int"), 1) << "a selected layer is written to the parameter";
    EXPECT_EQ(watcher->layers, std::vector<int>({ 1 }));
    EXPECT_EQ(shown(), "010");
}

TEST_F(PaneLayers, AMeterIsPolledRoundedAndAnnouncesOnlyChanges)
{
    pane->connectParameterPort(0, param("Meter"));
    // Connecting a meter is what makes the pane a timer client; the test does not register it.
    EXPECT_TRUE(pane->isTimerClient());
    // A meter is rounded, where the integer parameter above is truncated: 0.4 gives layer 0, but
    // 0.6 already gives layer 1.
    setMeter(0.4f);
    pane->timer();
    EXPECT_EQ(pane->getCurrentLayer(), 0);
    watcher->layers.clear();
    setMeter(0.6f);
    pane->timer();
    EXPECT_EQ(pane->getCurrentLayer(), 1);
    EXPECT_EQ(shown(), "010");
    // Neither this tick nor the one after the move to 0.7 finds a different layer. The watcher is
    // therefore left with the single announcement from 0.6.
    pane->timer();
    setMeter(0.7f); // the same layer
    pane->timer();
    EXPECT_EQ(watcher->layers, std::vector<int>({ 1 }));
}

TEST_F(PaneLayers, AChildAddedForAllLayersLandsOnTheCurrentOneAlone)
{
    // No parameter is bound here; the value alone switches the pane to layer 2. A child added with
    // -1 then gets the mask 1 << 2 = 4, not all the bits.
    const float two = 2;
    pane->setParameterValue(0, &two);
    auto* current = new TestControl(viewMan.get(), { 0, 0, 5, 5 });
    pane->addControl(current, -1, false);
    EXPECT_EQ(current->getLayerMask(), 4);
    EXPECT_TRUE(current->isVisible(false));
    auto* other = new TestControl(viewMan.get(), { 0, 0, 5, 5 });
    pane->addControl(other, 1, false);
    EXPECT_FALSE(other->isVisible(false));
    // With the pane hidden, even a child on the current layer is added invisible, so it cannot
    // show up ahead of its parent.
    pane->setVisible(false, -1, false);
    auto* underHidden = new TestControl(viewMan.get(), { 0, 0, 5, 5 });
    pane->addControl(underHidden, -1, false);
    EXPECT_FALSE(underHidden->isVisible(false));
}

TEST_F(PaneLayers, AHideOnInitPaneOpensOnlyWhenAskedAlone)
{
    const KT_Rect bounds { 20, 20, 50, 50 };
    auto* inner = new KT_View_Pane(viewMan.get(), &bounds);
    inner->setProperty("hideOnInit", 0, "YES");
    inner->setEditState(0);
    pane->addControl(inner, 1, false);
    // Showing the parent would normally show the children of its current layer. The inner pane is
    // one of them and still has to stay closed.
    pane->setVisible(true, -1, false);
    EXPECT_FALSE(inner->isVisible(false));
    // The preferences message goes to both panes, because either could bring the inner one up: the
    // parent by refreshing its layer, the inner pane by refreshing itself.
    pane->receiveMessage(viewMan.get(), KT_ViewControl::kMessagePreferencesChanged, 0, nullptr);
    inner->receiveMessage(viewMan.get(), KT_ViewControl::kMessagePreferencesChanged, 0, nullptr);
    EXPECT_FALSE(inner->isVisible(false));
    watcher->layers.clear();
    // Opening by showPane is the deliberate way. It also announces the pane's current layer, 0,
    // and is remembered, so the same message no longer hides the pane.
    inner->showPane(true, -1);
    EXPECT_TRUE(inner->isVisible(false));
    EXPECT_EQ(watcher->layers, std::vector<int>({ 0 }));
    inner->receiveMessage(viewMan.get(), KT_ViewControl::kMessagePreferencesChanged, 0, nullptr);
    EXPECT_TRUE(inner->isVisible(false)) << "a pane a control opened stays open";
    inner->showPane(false, -1);
    inner->receiveMessage(viewMan.get(), KT_ViewControl::kMessagePreferencesChanged, 0, nullptr);
    EXPECT_FALSE(inner->isVisible(false));
}

TEST_F(PaneLayers, ACollapsiblePaneAtTheBottomGivesItsHeightToItsParentOnce)
{
    // The temporary array lives until the end of the full expression, which is long enough for the
    // call. The pane takes the lowest 40 units of its 200-unit parent.
    auto* bottom = static_cast<KT_View_Pane*>(KT_View_Pane::createCollapsible(viewMan.get(),
        std::array<float, 4> { 0, 160, 200, 40 }.data()));
    pane->addControl(bottom, 1, false);
    EXPECT_STREQ(bottom->getTypeName(), "CollPane");
    // The name "-" for layer 0 collapses the pane. Its 40 units are taken off the parent, 200 - 40
    // = 160, and an ordinary name gives them back.
    bottom->setProperty("layer", 0, "-");
    EXPECT_TRUE(bottom->isCollapsed());
    EXPECT_FLOAT_EQ(pane->getPosition()->h, 160);
    bottom->setProperty("layer", 0, "Open");
    EXPECT_FALSE(bottom->isCollapsed());
    EXPECT_FLOAT_EQ(pane->getPosition()->h, 200);
    // The pane is already open, so another name must not add its height a second time.
    bottom->setProperty("layer", 0, "Open again");
    EXPECT_FLOAT_EQ(pane->getPosition()->h, 200) << "within the 5-pixel tolerance nothing grows";
}

TEST_F(PaneLayers, APlainClickOnAPageLayerShowsThatPage)
{
    const KT_parameter* page = viewInterface->findParameter("PCore", "PAGE");
    ASSERT_NE(page, nullptr);
    for (const auto& [name, expected] : std::vector<std::pair<const char*, float>> {
             { "#page2", 2 }, { "#page0", 0 }, { "#pagex", 0 }, { "#page3b", 0 }, { "Page 4", 0 } }) {
        // Starts each name from page 0, so a page set by the previous case cannot be taken for the
        // result of this one. "#page3b" must not be read as page 3: the rest after "#page" has to
        // be a number as a whole.
        engine->setParameterValue(page->ParamID, false, 0);
        pane->setProperty("layer", 0, name);
        pane->mouseDown({ 50, 50 }, 0);
        EXPECT_FLOAT_EQ(engine->getParameterValue(page->ParamID, false), expected) << name;
        // With the control key the press opens the context menu instead and leaves the page
        // parameter as it is.
        pane->mouseDown({ 50, 50 }, KT_ViewControl::kModControl);
        EXPECT_FLOAT_EQ(engine->getParameterValue(page->ParamID, false), expected) << "context click " << name;
    }
}

TEST_F(PaneLayers, ALayerNameSelectsTheLayerOrLightsATab)
{
    pane->setProperty("layer", 3, "Four");
    // The message value says on or off and data carries the name; the cast only drops const from
    // the literal.
    pane->receiveMessage(nullptr, KT_View_Pane::kMessageSelectLayerByName, 0, const_cast<char*>("Four"));
    EXPECT_EQ(pane->getCurrentLayer(), 0) << "value 0 selects nothing";
    pane->receiveMessage(nullptr, KT_View_Pane::kMessageSelectLayerByName, 1, const_cast<char*>("Four"));
    EXPECT_EQ(pane->getCurrentLayer(), 3);
    // Without a colour in slot 2 the name switches the layer but lights nothing.
    EXPECT_EQ(pane->getHighlight(), uint32_t(KT_View_Pane::kHighlightOff));

    auto* light = new KT_Colour(viewMan.get(), "Light", 0xff0000ff);
    viewMan->addColour(light);
    // Colour 2 is the light. Once it is set, the same message also sets the highlight, and value 0
    // puts the highlight out without going back to the earlier layer.
    pane->setColour(light, 2);
    pane->selectLayer(0);
    pane->receiveMessage(nullptr, KT_View_Pane::kMessageSelectLayerByName, 1, const_cast<char*>("Three"));
    EXPECT_EQ(pane->getCurrentLayer(), 2);
    EXPECT_EQ(pane->getHighlight(), 2u);
    pane->receiveMessage(nullptr, KT_View_Pane::kMessageSelectLayerByName, 0, const_cast<char*>("Three"));
    EXPECT_EQ(pane->getHighlight(), uint32_t(KT_View_Pane::kHighlightOff));
    EXPECT_EQ(pane->getCurrentLayer(), 2);
    // "Layer 1" is the default name of layer 0. Its index is lit while layer 2 stays in view,
    // which makes layer 0 the exception to the switching seen above.
    pane->receiveMessage(nullptr, KT_View_Pane::kMessageSelectLayerByName, 1, const_cast<char*>("Layer 1"));
    EXPECT_EQ(pane->getHighlight(), 0u);
    EXPECT_EQ(pane->getCurrentLayer(), 2) << "layer 0 only lights";
}

TEST_F(PaneLayers, LayerNamesAreCutAndNoThirtyThirdLayerExists)
{
    const std::string longName(40, 'n');
    // Naming the last possible layer raises the count to 32 at once, although the layers between
    // were not named. The name keeps 31 of its 40 characters.
    pane->setProperty("layer", 31, longName.c_str());
    EXPECT_EQ(pane->getNumLayers(), 32);
    EXPECT_EQ(std::string(pane->getLayerName(31)), longName.substr(0, 31));
    // Both indexes lie just outside 0 to 31. They are ignored rather than clamped, so the count
    // stays as it is and the names are not stored.
    pane->setProperty("layer", 32, "past");
    pane->setProperty("layer", -1, "before");
    EXPECT_EQ(pane->getNumLayers(), 32);
    EXPECT_EQ(pane->getLayerName(32), nullptr);
    pane->selectNextLayer();
    EXPECT_EQ(pane->getNumLayers(), 32);
}

TEST_F(PaneLayers, ARevealedChildShowsItsLowestLayer)
{
    auto* onTwoAndThree = new TestControl(viewMan.get(), { 0, 0, 5, 5 });
    // The mask 6 covers layers 1 and 2, but not layer 0, which is showing. Revealing the child
    // goes to the lowest set bit, layer 1.
    pane->addControl(onTwoAndThree, 2 | 4, false);
    onTwoAndThree->requestReveal();
    EXPECT_EQ(pane->getCurrentLayer(), 1);
    onTwoAndThree->requestReveal();
    EXPECT_EQ(pane->getCurrentLayer(), 1) << "already shown";
}

TEST(ControlRef, ReadsAsNoneOnceTheControlIsDeleted)
{
    const KT_Rect bounds { 0, 0, 10, 10 };
    // Built without a view manager, so the references must work from the control alone.
    auto* pane = new KT_View_Pane(nullptr, &bounds);
    KT_ControlRef<KT_View_Pane> ref(pane), copy;
    copy = ref;
    EXPECT_EQ(ref.get(), pane);
    delete pane;
    // Both references turn to null by themselves, including the one that was assigned from the
    // other. They can therefore be held across anything that may delete the control, and must be
    // read again through get() after it.
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(copy);
    KT_ControlRef<KT_View_Pane> none;
    EXPECT_EQ(none.get(), nullptr);
}

TEST_F(PaneLayers, AMovablePaneStopsAtItsParentsEdgesAndARackMemberMovesPastVisibleSiblings)
{
    const float w = 50, h = 40;
    auto* mover = static_cast<KT_View_Pane*>(KT_View_Pane::create(viewMan.get(),
        std::array<float, 4> { 10, 10, w, h }.data()));
    pane->addControl(mover, 1, false);
    mover->setProperty("movable", 0, "YES");
    EXPECT_TRUE(mover->mouseDown({ 20, 20 }, 0));
    // The drag is far beyond the edge and the result is limited: the parent is 200 wide and the
    // pane 50, so x ends at 150. Dragging to negative positions ends at 0 in both directions.
    mover->mouseDrag({ 500, 20 }, 0);
    EXPECT_FLOAT_EQ(mover->getPosition()->x, 200 - w) << "the right edge stops on the parent's";
    mover->mouseDrag({ -500, -500 }, 0);
    EXPECT_FLOAT_EQ(mover->getPosition()->x, 0);
    EXPECT_FLOAT_EQ(mover->getPosition()->y, 0);
    mover->mouseUp({ 0, 0 }, 0);

    // Siblings in order: the three children, the mover, then a rack member; the hidden ones are passed by.
    auto* member = static_cast<KT_View_Pane*>(KT_View_Pane::create(viewMan.get(),
        std::array<float, 4> { 0, 100, 100, 30 }.data()));
    pane->addControl(member, 1, false);
    member->setProperty("RackMember", 0, "YES");
    // The member covers y = 100 to 130. A press 3 units below its top moves it up by one place,
    // and one 3 units above its bottom (127) moves it down. The press returns false in each case,
    // so no drag follows.
    EXPECT_FALSE(member->mouseDown({ 5, 103 }, 0));
    EXPECT_EQ(member->nextControl(), mover) << "before the nearest visible previous sibling";
    EXPECT_FALSE(member->mouseDown({ 5, 127 }, 0));
    EXPECT_EQ(member->nextControl(), nullptr) << "after the nearest visible following sibling";
    // The member is already last in the order, so there is no sibling left to move past.
    EXPECT_FALSE(member->mouseDown({ 5, 127 }, 0));
    EXPECT_EQ(member->nextControl(), nullptr) << "no visible sibling below: nothing moves";
}

TEST_F(PaneLayers, ANewPaneWritesTheTableEntriesWhoseDefaultsDifferFromItsStart)
{
    const std::string lines = written([&](std::FILE* f) { pane->outputProperties(f); });
    // These entries are written although the test never set them, because their starting value
    // differs from the default in the table. The names in the next list are at their default and
    // stay absent.
    for (const char* expected : { "name='BlendMode' id='0' value='normal'", "name='Radius' id='0' value='12.00'",
             "name='isAboveOverlays' id='0' value='NO'" })
        EXPECT_NE(lines.find(expected), std::string::npos) << expected << " in " << lines;
    for (const char* absent : { "Inset", "keepOffscreenCached", "filtersOnBackground", "Z Layer" })
        EXPECT_EQ(lines.find(absent), std::string::npos) << absent;

    pane->setProperty("clickThrough", 0, "YES");
    pane->setProperty("movable", 0, "maybe");
    const std::string setup = written([&](std::FILE* f) { pane->outputSetup(f); });
    EXPECT_NE(setup.find("name='layer' id='2' value='Three'"), std::string::npos);
    EXPECT_NE(setup.find("name='clickThrough' id='0' value='YES'"), std::string::npos);
    EXPECT_EQ(setup.find("movable"), std::string::npos) << "only YES switches on";
    // clickThrough appears in the setup output and in the property output. Reading both back sets
    // the same value twice, which does no harm.
    EXPECT_NE(written([&](std::FILE* f) { pane->outputProperties(f); }).find("name='clickThrough' id='0' value='YES'"),
        std::string::npos) << "written by both passes";
}

TEST_F(PaneLayers, TheBackgroundLightsAsTabAndTheBlendModeHoldsOnlyWhileThePanePaints)
{
    auto colour = [&](const char* name, uint32_t rgba) {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    };
    // Slot 0 fills the pane, slot 1 draws its border and slot 2 is the light for a tab.
    pane->setColour(colour("Back", 0x112233ff), 0);
    pane->setColour(colour("Edge", 0x445566ff), 1);
    auto has = [](const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    KT_RecordingContext rec;
    pane->draw(&rec);
    EXPECT_TRUE(has(rec.calls(), "fillRect 0 0 200 200"));
    // The border is moved in by half a unit on each side, so a 200-unit pane is stroked from 0.5
    // with a size of 199.
    EXPECT_TRUE(has(rec.calls(), "strokeRect 0.5 0.5 199 199 0.8"));

    pane->setColour(colour("Light", 0xff0000ff), 2);
    pane->receiveMessage(nullptr, KT_View_Pane::kMessageSelectLayerByName, 1, const_cast<char*>("Two"));
    rec.clearCalls();
    pane->draw(&rec);
    EXPECT_TRUE(has(rec.calls(), "strokePath 48 1 2")) << "radius 12: 12 points a corner";
    // A radius of 0 replaces the rounded path with a plain rectangle filled in the light colour,
    // red here.
    pane->setProperty("Radius", 0, "0");
    rec.clearCalls();
    pane->draw(&rec);
    EXPECT_FALSE(has(rec.calls(), "strokePath 48 1 2"));
    EXPECT_TRUE(has(rec.calls(), "setColourRGBA 1 0 0 1"));
    EXPECT_TRUE(has(rec.calls(), "fillRect 0 0 200 200"));

    // A radius past half the side is cut to it: a 10-high pane strokes corners of radius 4.
    const KT_Rect thinBounds { 0, 0, 200, 10 };
    auto* thin = new KT_View_Pane(viewMan.get(), &thinBounds);
    // The pane is on layer 1 and thus hidden, which does not matter here: draw() is called
    // directly and does not ask for visibility.
    pane->addControl(thin, 2, false);
    thin->setColour(colour("Light2", 0xff0000ff), 2);
    thin->setProperty("Radius", 0, "30");
    thin->receiveMessage(nullptr, KT_View_Pane::kMessageSelectLayerByName, 1, const_cast<char*>("Layer 1"));
    rec.clearCalls();
    thin->draw(&rec);
    // Four corners of four points give 16, against 48 at radius 12, so the points per corner
    // follow the radius actually used and not the 30 that was set.
    EXPECT_TRUE(has(rec.calls(), "strokePath 16 1 2"));

    // Blend modes while painting: 0 keeps the context's, 2 is set and then restored.
    const KT_Rect loneBounds { 0, 0, 50, 50 };
    auto* lone = new KT_View_Pane(viewMan.get(), &loneBounds);
    viewMan->addControl(lone, nullptr);
    lone->setVisible(true, -1, false);
    lone->setEditState(0);
    // The first "setBlendMode 3" in each list is the test's own call. For "selected" just the
    // restoring call follows; for "multiply" mode 2 comes between the two.
    for (const auto& [mode, expected] : std::vector<std::pair<const char*, std::vector<std::string>>> {
             { "selected", { "setBlendMode 3", "setBlendMode 3" } }, { "multiply", { "setBlendMode 3", "setBlendMode 2", "setBlendMode 3" } } }) {
        KT_RecordingContext paint;
        paint.setBlendMode(3);
        lone->setProperty("BlendMode", 0, mode);
        lone->paintTree(&paint, { 0, 0, 400, 400 }, true, false, false);
        std::vector<std::string> modes;
        for (const std::string& call : paint.calls())
            if (call.rfind("setBlendMode", 0) == 0)
                modes.push_back(call);
        EXPECT_EQ(modes, expected) << mode;
    }
}

namespace {

/** The pane's menus answered by a scripted chooser that picks an entry by its text. */
class PaneMenus : public PaneLayers {
protected:
    // Installs a chooser that first copies the menu into shown and then answers with the index of
    // the entry with this text. Entries that open a submenu are skipped, as they can share a text
    // with a real one. A text that is not in the menu gives -1, so pick("nothing") only records.
    // The pointer is stored, not the characters, so the text must outlive the menu calls.
    void pick(const char* text)
    {
        viewMan->setMenuChooser([this, text](std::span<const KT_MenuItem> items) {
            shown.assign(items.begin(), items.end());
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].text && std::strcmp(items[i].text, text) == 0 && !(items[i].flags & KT_ViewMan::kFlagSubMenu))
                    return static_cast<int>(i);
            return -1;
        });
    }
    // Returns a pointer into shown, which is valid only until the next menu replaces the list.
    const KT_MenuItem* entry(const char* text) const
    {
        for (const KT_MenuItem& item : shown)
            if (item.text && std::strcmp(item.text, text) == 0)
                return &item;
        return nullptr;
    }
    float core(const char* name)
    {
        // A parameter that does not exist reads as -99, a value no test expects, so a wrong name
        // fails the check instead of crashing.
        const KT_parameter* p = viewInterface->findParameter("PCore", name);
        return p ? engine->getParameterValue(p->ParamID, false) : -99;
    }
    // Hides the method shown() inherited from PaneLayers. In these tests the name means the
    // entries of the last menu.
    std::vector<KT_MenuItem> shown;
};

} // namespace

TEST_F(PaneMenus, GuiSizesNameTheirPixelsAndStopAtTheSafeSizeUnlessShiftIsHeld)
{
    ASSERT_EQ(viewMan->getRootControl(), pane);
    pane->setSize(600, 400);
    // At 600 x 400 the 150% entry needs 900 x 600 and fits into 1000 x 700, while 200% needs 1200
    // x 800 and is disabled.
    viewMan->setSafeSize(1000, 700);
    pick("nothing");
    pane->mouseDown({ 5, 5 }, KT_ViewControl::kModControl);
    ASSERT_NE(entry("150% - 900 x 600"), nullptr);
    EXPECT_FALSE(entry("150% - 900 x 600")->flags & KT_ViewMan::kFlagDisabled);
    ASSERT_NE(entry("200% - 1200 x 800"), nullptr);
    EXPECT_TRUE(entry("200% - 1200 x 800")->flags & KT_ViewMan::kFlagDisabled);
    EXPECT_TRUE(entry("100% - 600 x 400")->flags & KT_ViewMan::kFlagChecked);
    // With shift held as well, the size that was too large can be chosen again.
    pane->mouseDown({ 5, 5 }, KT_ViewControl::kModControl | KT_ViewControl::kModShift);
    EXPECT_FALSE(entry("200% - 1200 x 800")->flags & KT_ViewMan::kFlagDisabled);
    EXPECT_NE(entry("Text Antialiasing"), nullptr);
    EXPECT_NE(entry("neutral"), nullptr);

    pick("70% - 420 x 280");
    pane->mouseDown({ 5, 5 }, KT_ViewControl::kModControl);
    // The scale is kept as a step and not as a factor: 70% is stored as -3, and GScSet notes that
    // a scale was chosen. The view manager itself then holds the factor 0.7.
    EXPECT_FLOAT_EQ(core("GScale"), -3);
    EXPECT_FLOAT_EQ(core("GScSet"), 1);
    EXPECT_FLOAT_EQ(viewMan->getGuiScale(), 0.7f);

    pane->setProperty("disableStandardMenu", 0, "YES");
    // Emptied first, so that an empty list afterwards proves the chooser was not called at all.
    shown.clear();
    EXPECT_FALSE(pane->mouseDown({ 5, 5 }, KT_ViewControl::kModControl));
    EXPECT_TRUE(shown.empty());
}

TEST_F(PaneMenus, EnumerateAndIntegerizeWalkTheTree)
{
    const KT_Rect b { 0, 0, 300, 300 };
    auto* main = new KT_View_Pane(viewMan.get(), &b);
    main->setName("Main");
    main->setEditState(KT_ViewControl::kEditMode);
    viewMan->addControl(main, nullptr);
    // Reports any type name it is given, since the generated names and the rounding both depend on
    // the type.
    struct Typed : TestControl {
        Typed(KT_ViewMan* v, const KT_Rect& r, const char* type) : TestControl(v, r), mType(type) {}
        const char* getTypeName() const override { return mType; }
        const char* mType;
    };
    auto* knob = new Typed(viewMan.get(), { 10.6f, 20.2f, 30.7f, 31.4f }, "Knob");
    auto* label = new Typed(viewMan.get(), { 50, 50, 40.9f, 20.2f }, "Label");
    auto* slider = new Typed(viewMan.get(), { 70, 70, 10, 10 }, "Slider");
    for (KT_ViewControl* c : std::initializer_list<KT_ViewControl*> { knob, label, slider })
        main->addControl(c, -1, false);
    pick("enumerate children");
    main->performEditMenu({ 1, 1 }, true);
    // A name is made of the pane's name, two letters of the type and a running number that counts
    // across all types: Main + Kn + 0.
    EXPECT_STREQ(knob->getName(), "MainKn0");
    EXPECT_STREQ(label->getName(), "MainLa1");
    EXPECT_STREQ(slider->getName(), "MainSl2");

    int counter = 7;
    // The pane name has 30 characters, so the usual form would lose its number to the limit of 31.
    // The type letters and number then come first, "Sl7" and 28 times "p", and the cut falls on
    // the pane name.
    const std::string longPane(30, 'p');
    KT_View_Pane::enumerateChildren(slider, longPane.c_str(), counter);
    EXPECT_EQ(std::string(slider->getName()), ("Sl7" + longPane).substr(0, 31));

    pick("integerize children");
    main->performEditMenu({ 1, 1 }, true);
    // Positions are cut to whole units (10.6 to 10), while sizes are rounded (30.7 to 31). A label
    // is the exception, its width of 40.9 being cut to 40.
    EXPECT_EQ(*knob->getPosition(), (KT_Rect { 10, 20, 31, 31 }));
    EXPECT_EQ(*label->getPosition(), (KT_Rect { 50, 50, 40, 20 }));

    pick("un-cache");
    main->setUseOffscreen(true);
    main->performEditMenu({ 1, 1 }, true);
    EXPECT_FALSE(main->isCacheValid());
    pick("multiply");
    main->performEditMenu({ 1, 1 }, true);
    EXPECT_NE(written([&](std::FILE* f) { main->outputProperties(f); }).find("name='BlendMode' id='0' value='multiply'"),
        std::string::npos);
    pick("collapsible");
    main->performEditMenu({ 1, 1 }, true);
    EXPECT_STREQ(main->getTypeName(), "CollPane");
}

TEST_F(PaneMenus, GuiFilesHeadTheContextMenuWithTheLoadedOneCheckedAndChoosingOneIsKept)
{
    pane->setSize(200, 100);
    pick("nothing");
    // A single GUI file gives nothing to choose from, so the menu starts with the sizes. The
    // second file added below brings up the list.
    viewMan->addScript("Plain.txt", "Plain", 0, false);
    pane->mouseDown({ 5, 5 }, KT_ViewControl::kModControl);
    ASSERT_FALSE(shown.empty());
    EXPECT_STREQ(shown[0].text, "50% - 100 x 50") << "one GUI file: no file list";

    const std::string theme = "/themes/Dark/Scripts/Dark.txt";
    viewMan->addScript(theme, "Dark", 1, false);
    struct Case {
        std::string loaded;
        bool plainChecked, darkChecked;
    };
    // A plain script is the loaded one by its file name, a theme only by its whole path.
    for (const Case& c : { Case { "/any/folder/Plain.txt", true, false }, Case { theme, false, true },
             Case { "/other/Dark.txt", false, false } }) {
        // Only the loaded path changes between the cases. "/other/Dark.txt" has the same file name
        // as the theme but another folder, and so checks neither entry.
        viewMan->setPath(KT_ViewMan::kPathSetup, c.loaded);
        pane->mouseDown({ 5, 5 }, KT_ViewControl::kModControl);
        ASSERT_GE(shown.size(), 4u);
        EXPECT_STREQ(shown[0].text, "Plain");
        EXPECT_STREQ(shown[1].text, "Dark");
        EXPECT_EQ((shown[0].flags & KT_ViewMan::kFlagChecked) != 0, c.plainChecked) << c.loaded;
        EXPECT_EQ((shown[1].flags & KT_ViewMan::kFlagChecked) != 0, c.darkChecked) << c.loaded;
        EXPECT_STREQ(shown[3].text, "make default");
    }

    pick("Dark");
    pane->mouseDown({ 5, 5 }, KT_ViewControl::kModControl);
    // The menu does not load the theme on the spot: it leaves the index pending and stores the
    // name in GFile.
    EXPECT_EQ(viewMan->getPendingThemeIndex(), 1);
    const KT_parameter* file = viewInterface->findParameter("PCore", "GFile");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(static_cast<const char*>(viewInterface->getParameterValue(file->ParamID)), "Dark");

    LogCapture log;
    pick("make default");
    pane->mouseDown({ 5, 5 }, KT_ViewControl::kModControl);
    EXPECT_NE(log.take().find("can't make default"), std::string::npos) << "reaches the view's default writer";

    // Under the MIDI-learn overlay the menu keeps the files and sizes only.
    make({ 0, 0, 5, 5 }, pane)->setName("MidiLearnPane");
    pick("nothing");
    pane->mouseDown({ 5, 5 }, KT_ViewControl::kModControl);
    EXPECT_STREQ(shown[0].text, "Plain");
    EXPECT_EQ(entry("make default"), nullptr);
    EXPECT_EQ(entry("Text Antialiasing"), nullptr);
    EXPECT_EQ(entry("Gamma"), nullptr);
    EXPECT_NE(entry("100% - 200 x 100"), nullptr);
}

TEST_F(PaneMenus, TheEditMenuRenamesTheLayerAndReachesTheViewsFileTools)
{
    // The inject file below names its control by type, so the built-in types have to be registered
    // before it is read.
    viewMan->registerBuiltinControls();
    pane->setEditState(KT_ViewControl::kEditMode);
    pane->setName("Deck");
    pane->selectLayer(1);
    // Stands in for the text entry: it receives the current name of the layer and returns the new
    // one.
    viewMan->textChooser = [](KT_ViewControl*, const char* buffer) -> std::optional<std::string> {
        EXPECT_STREQ(buffer, "Two");
        return std::string("Mix");
    };
    pick("rename Two");
    pane->performEditMenu({ 1, 1 }, true);
    ASSERT_NE(entry("rename Two"), nullptr);
    EXPECT_STREQ(pane->getLayerName(1), "Mix");
    EXPECT_EQ(entry("embed to Layer"), nullptr) << "nothing selected";

    // "inject file" reads the inject file with the pane standing for the placeholder parent.
    const std::filesystem::path folder(home.path());
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the menu reads it.
    std::ofstream(folder / "Inject.txt") << "CONTROL type='Pane' name='Injected' bounds='5 5 10 10' parent='*placeholder*'\n";
    viewMan->setPath(KT_ViewMan::kPathInject, (folder / "Inject.txt").string());
    pick("inject file");
    pane->performEditMenu({ 1, 1 }, true);
    auto* injected = dynamic_cast<KT_ViewControl*>(KT_GuiObject::findByName(pane, "Injected"));
    ASSERT_NE(injected, nullptr);
    EXPECT_EQ(injected->parentControl(), pane);

    // "save to file" writes the pane's children beside the loaded setup, named after the pane.
    viewMan->setSetupPath((folder / "Skin.txt").string());
    pick("save to file");
    pane->performEditMenu({ 1, 1 }, true);
    // The file name joins the setup's name, without its extension, and the pane's name: Skin +
    // Deck.
    std::ifstream saved(folder / "SkinDeck.txt");
    const std::string text((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_NE(text.find("name='Injected'"), std::string::npos) << text;
}

TEST_F(PaneMenus, EmbeddingMovesTheSelectedControlsOntoTheCurrentLayerInPlace)
{
    pane->setEditState(KT_ViewControl::kEditMode);
    const KT_Rect boxBounds { 100, 100, 80, 80 };
    auto* box = new KT_View_Pane(viewMan.get(), &boxBounds);
    pane->addControl(box, -1, false);
    box->setEditState(KT_ViewControl::kEditMode);
    box->setProperty("layer", 2, "Three");
    // Embedding uses the layer that is showing at that moment. With layer 2 selected, the embedded
    // controls get the mask 1 << 2 = 4.
    box->selectLayer(2);
    TestControl* a = make({ 20, 30, 10, 10 }, pane);
    TestControl* b = make({ 40, 30, 10, 10 }, pane);
    for (KT_ViewControl* c : { (KT_ViewControl*)a, (KT_ViewControl*)b }) {
        c->setEditState(KT_ViewControl::kEditMode);
        // The second argument adds to the selection, so both controls are selected when the menu
        // opens.
        viewMan->selectControl(c, true);
    }
    LogCapture log;
    pick("embed to Layer");
    box->performEditMenu({ 1, 1 }, true);
    for (KT_ViewControl* c : { (KT_ViewControl*)a, (KT_ViewControl*)b }) {
        EXPECT_EQ(c->parentControl(), box);
        EXPECT_EQ(c->getLayerMask(), 4);
    }
    // Positions are kept relative to the editor and not to the parent, so a change of parent
    // leaves x at 20 although the box starts at 100.
    EXPECT_EQ(a->getPosition()->x, 20) << "keeps its place on the editor";
    const std::string lines = log.take();
    EXPECT_NE(lines.find("wanna send KT_Message_PaneEmbedToLayerReply"), std::string::npos);
    EXPECT_NE(lines.find("sending!"), std::string::npos);
    EXPECT_NE(lines.find(std::string(a->getName()) + " - 20.00 20.00"), std::string::npos) << lines;

    // Refused: from the pane itself, while the pane is selected, and a parent of the pane (it would leave
    // the tree).
    box->receiveMessage(box, KT_View_Pane::kMessageEmbedToLayer, 1, nullptr);
    box->receiveMessage(pane, KT_View_Pane::kMessageEmbedToLayer, 1, nullptr);
    EXPECT_EQ(box->parentControl(), pane);
    TestControl* c = make({ 60, 30, 10, 10 }, pane);
    // Adds the selected bit and keeps the others, so the box stays in edit mode and the selection
    // is the only new reason to refuse.
    box->setEditState(box->getEditState() | KT_ViewControl::kEditSelected);
    box->receiveMessage(c, KT_View_Pane::kMessageEmbedToLayer, 1, nullptr);
    EXPECT_EQ(c->parentControl(), pane);
}

TEST_F(PaneMenus, ReassigningARackMemberNamesItsFirstLayerAfterTheModuleAndAsksItsRack)
{
    // Stands above the member as its parent and keeps the name that comes with the rack message
    // before passing it on.
    class Rack : public KT_View_Pane {
    public:
        using KT_View_Pane::KT_View_Pane;
        void receiveMessage(KT_Object* sender, int message, int value, void* data) override
        {
            if (message == kMessageRackPlace)
                asked = static_cast<const char*>(data);
            KT_View_Pane::receiveMessage(sender, message, value, data);
        }
        std::string asked;
    };
    const KT_Rect rackBounds { 0, 0, 100, 100 }, memberBounds { 10, 10, 50, 50 };
    auto* rack = new Rack(viewMan.get(), &rackBounds);
    viewMan->addControl(rack, nullptr);
    auto* member = new KT_View_Pane(viewMan.get(), &memberBounds);
    rack->addControl(member, -1, false);
    member->setEditState(KT_ViewControl::kEditMode);

    const KT_ModuleInfo* info = viewInterface->getModuleInfo(0);
    ASSERT_NE(info, nullptr);
    const std::string shortName(info->shortNames);
    const KT_MenuItem reassign { .id = 26 }; // module 0
    // Calls the handler directly with a made-up entry, so the check does not depend on which
    // entries the menu would offer.
    member->handleMenuItem({ 1, 1 }, KT_ViewControl::kEditMenuTag, 1, &reassign);
    EXPECT_STREQ(member->getLayerName(0), "Layer 1") << "only a rack member";
    EXPECT_TRUE(rack->asked.empty());
    member->setProperty("RackMember", 0, "YES");
    LogCapture log;
    member->handleMenuItem({ 1, 1 }, KT_ViewControl::kEditMenuTag, 1, &reassign);
    EXPECT_EQ(std::string(member->getLayerName(0)), shortName);
    // The rack receives the module's short name, the same text that became the name of the
    // member's first layer.
    EXPECT_EQ(rack->asked, shortName);
    EXPECT_NE(log.take().find("setting first layer name to " + shortName), std::string::npos);
}

namespace {

/** A pane on the editor's root pane, out of edit mode, with a colour maker. */
class PaneOverlays : public PaneLayers {
protected:
    KT_Colour* colour(const char* name, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    }
    KT_View_Pane* addPane(const KT_Rect& bounds)
    {
        // The pane is added for all layers, which puts it on the layer showing at the time, and it
        // is shown and taken out of edit mode like a pane in use.
        auto* p = new KT_View_Pane(viewMan.get(), &bounds);
        pane->addControl(p, -1, false);
        p->setVisible(true, -1, false);
        p->setEditState(0);
        return p;
    }
};

/** Notes every paint. */
class CountingControl : public TestControl {
public:
    using TestControl::TestControl;
    // Counts without painting or calling the base, so the number tells exactly how many passes
    // reached the control.
    void draw(KT_Context*) override { ++draws; }
    int draws = 0;
};

} // namespace

TEST_F(PaneOverlays, AZLayerPaneIsPaintedByTheOverlayPassAndCoversOnlyWhenOpaque)
{
    KT_View_Pane* over = addPane({ 20, 20, 100, 100 });
    auto* inside = make<CountingControl>({ 30, 30, 10, 10 }, over);
    over->setProperty("Z Layer", 0, "3");
    KT_SoftwareContext window(200, 200);
    pane->paintTree(&window, { 0, 0, 200, 200 }, true, true, false);
    EXPECT_EQ(inside->draws, 0) << "not in the normal pass";
    // After the paint the pane has an index in the list of overlays, and findOnTop returns -1 when
    // it has none. The tree pass skipped the pane together with its children, so the child's
    // counter is still 0.
    EXPECT_EQ(viewMan->findOnTop(over), 0);
    EXPECT_EQ(over->getRegisteredZLayer(), 3);

    over->drawOnTop(&window);
    EXPECT_EQ(inside->draws, 1) << "drawn on top";

    // The first rectangle lies wholly inside the pane; the second starts at x = 10, left of the
    // pane's edge at 20, so it is covered only in part.
    const KT_Rect within { 30, 30, 20, 20 }, across { 10, 30, 20, 20 };
    EXPECT_FALSE(over->coversRect(within)) << "no background";
    // The alpha of 0x80 lets the picture below show through, so whatever lies there still has to
    // be painted.
    over->setColour(colour("Glass", 0xffffff80), 0);
    EXPECT_FALSE(over->coversRect(within)) << "a transparent background";
    over->setColour(colour("Solid", 0x202020ff), 0);
    EXPECT_TRUE(over->coversRect(within));
    EXPECT_FALSE(over->coversRect(across));
    auto* shape = new KT_RoundRect(viewMan.get(), 0);
    viewMan->addGraphic(shape);
    over->setGraphic(shape, 0);
    // Compared with the shape's own hasAlpha(), so the test holds whichever way the shape answers.
    // The solid colour set before no longer counts.
    EXPECT_EQ(over->coversRect(within), !shape->hasAlpha()) << "the graphic decides before the colour";
    over->setVisible(false, -1, false);
    EXPECT_FALSE(over->coversRect(within));
    over->setVisible(true, -1, false);

    // Without a Z layer the pane is no overlay and covers nothing, even while it is visible. The
    // next paint takes it off the list and draws its child in the tree pass again.
    over->setProperty("Z Layer", 0, "0");
    EXPECT_FALSE(over->coversRect(within));
    pane->paintTree(&window, { 0, 0, 200, 200 }, true, true, false);
    EXPECT_EQ(viewMan->findOnTop(over), -1);
    EXPECT_EQ(inside->draws, 2) << "back in the normal pass";
}

TEST_F(PaneOverlays, AClickThroughPaneIsNeverHitItselfOutsideEditMode)
{
    KT_View_Pane* through = addPane({ 20, 20, 100, 100 });
    TestControl* child = make({ 30, 30, 10, 10 }, through);
    through->setProperty("clickThrough", 0, "YES");
    EXPECT_EQ(pane->findControlAt({ 35, 35 }, false, nullptr), child);
    // The point is inside the clickThrough pane but on none of its children, so the search goes on
    // to the pane behind it.
    EXPECT_EQ(pane->findControlAt({ 100, 100 }, false, nullptr), pane);
    through->setEditState(KT_ViewControl::kEditMode);
    EXPECT_EQ(through->findControlAt({ 100, 100 }, false, nullptr), through);
}

TEST_F(PaneOverlays, AnAboveOverlaysPaneHoldsTheDrawingLockWhileShown)
{
    KT_View_Pane* dialog = addPane({ 20, 20, 50, 50 });
    // Hidden before the property is set, so that the lock is counted from the moment of showing
    // and the starting count is 0.
    dialog->setVisible(false, -1, false);
    dialog->setProperty("isAboveOverlays", 0, "YES");
    EXPECT_EQ(viewMan->getDrawingLockCount(), 0);
    dialog->showPane(true, -1);
    // The pane is already shown, so this second call must not take another lock: hiding it once
    // would then leave one behind and drawing would stay blocked.
    dialog->setVisible(true, -1, false);
    EXPECT_EQ(viewMan->getDrawingLockCount(), 1) << "counted once";
    dialog->showPane(false, -1);
    EXPECT_EQ(viewMan->getDrawingLockCount(), 0);
    dialog->showPane(true, -1);
    dialog->remove();
    delete dialog;
    EXPECT_EQ(viewMan->getDrawingLockCount(), 0) << "a pane deleted while shown gives the lock back";
}

TEST_F(PaneOverlays, RoundedPanesShareOneShapeInTheDefaultColoursAndPaintItInTheirOwn)
{
    viewMan->registerBuiltinControls();
    // Both default colours exist before the first rounded pane is created, since the shared shape
    // takes them over at that point.
    KT_Colour* back = colour("defaultBackground", 0x336699ff);
    KT_Colour* border = colour("defaultBorder", 0x000000ff);
    const KT_Rect bounds { 0, 0, 60, 40 };
    KT_ViewControl* first = viewMan->createControl("RoundedPane", &bounds);
    KT_ViewControl* second = viewMan->createControl("RoundedPane", &bounds);
    ASSERT_NE(first, nullptr);
    pane->addControl(first, -1, false);
    pane->addControl(second, -1, false);
    auto* shape = dynamic_cast<KT_RoundRect*>(first->getGraphic(0));
    ASSERT_NE(shape, nullptr);
    EXPECT_STREQ(shape->getName(), "defaultRoundRect");
    EXPECT_EQ(viewMan->findGraphicInTheme("defaultRoundRect"), shape);
    // The second pane finds the shape by its name and uses the same object, so a change to that
    // shape shows in both panes.
    EXPECT_EQ(second->getGraphic(0), shape);
    EXPECT_EQ(shape->getColour(0), back);
    EXPECT_EQ(shape->getColour(1), border);
    // The rounded pane reports itself as a plain "Pane". What makes it round is the graphic's
    // name, which the setup output carries.
    EXPECT_STREQ(first->getTypeName(), "Pane");
    first->setName("Round");
    EXPECT_NE(written([&](std::FILE* f) { first->outputSetup(f); }).find("value='defaultRoundRect'"), std::string::npos);

    // A recoloured shape tells the controls.
    watcher->graphics.clear();
    shape->setColour(0, colour("Other", 0xff0000ff));
    // The message's data is the address of the shape, which lets a control see whether one of its
    // own graphics changed.
    EXPECT_EQ(watcher->graphics, std::vector<void*> { shape });

    // The pane's own colours go into the shape; without them the shape's are used.
    auto* round = static_cast<KT_View_Pane*>(first);
    round->setColour(colour("PaneFill", 0x00ff00ff), 0);
    KT_RecordingContext rec;
    round->draw(&rec);
    EXPECT_NE(std::find(rec.calls().begin(), rec.calls().end(), "setColourRGBA 0 1 0 1"), rec.calls().end());
    // Taking the pane's colour away uncovers the shape's fill again, which is the red set above
    // and not the default background it started with.
    round->setColour(nullptr, 0);
    rec.clearCalls();
    round->draw(&rec);
    EXPECT_NE(std::find(rec.calls().begin(), rec.calls().end(), "setColourRGBA 1 0 0 1"), rec.calls().end());
}

TEST_F(PaneOverlays, AClonedPaneKeepsItsLayersAndRackSettings)
{
    KT_View_Pane* source = addPane({ 20, 20, 50, 50 });
    source->setProperty("layer", 0, "Front");
    source->setProperty("layer", 1, "Back");
    // The name "-" has a meaning of its own for layer 0 only; here, on layer 2, it is a name to be
    // copied like the others.
    source->setProperty("layer", 2, "-");
    source->setProperty("RackMember", 0, "YES");
    source->setCollapsible();
    auto* copy = dynamic_cast<KT_View_Pane*>(source->clone(false, nullptr, 10, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNumLayers(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(copy->getLayerName(i), source->getLayerName(i)) << i;
    EXPECT_TRUE(copy->isCollapsible());
    // The rack setting is read from the clone's setup output, so this also shows that the copy
    // would be saved with it.
    EXPECT_NE(written([&](std::FILE* f) { copy->outputSetup(f); }).find("name='RackMember' id='0' value='YES'"),
        std::string::npos);
}

TEST_F(PaneOverlays, ADoubleClickInEditModeRenamesThePane)
{
    KT_View_Pane* named = addPane({ 20, 20, 50, 50 });
    named->setName("Before");
    // Counts the calls, because an unchanged name alone would not show whether the text entry had
    // been opened.
    int asked = 0;
    viewMan->textChooser = [&](KT_ViewControl*, const char* buffer) -> std::optional<std::string> {
        ++asked;
        EXPECT_STREQ(buffer, "Before");
        return std::string("After");
    };
    named->doubleClick({ 30, 30 }, 0);
    EXPECT_EQ(asked, 0) << "outside edit mode";
    named->setEditState(KT_ViewControl::kEditMode);
    named->doubleClick({ 30, 30 }, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_STREQ(named->getName(), "After");
}
