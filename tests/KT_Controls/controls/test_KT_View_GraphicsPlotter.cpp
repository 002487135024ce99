// The graphics plotter over a data block holding a scene record: redraw on the changed mark, placement,
// order and opacity of the pictures, and records that break the rules.

#include "KT_Colour.h"
#include "KT_Graphic.h"
#include "KT_GraphicsScene.h"
#include "KT_RecordingContext.h"
#include "KT_View_GraphicsPlotter.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

/** A 40 x 20 picture that notes where and how it is drawn, in one shared list. */
class Picture : public KT_Graphic {
public:
    struct Draw {
        std::string name;
        KT_Rect rect;
        float alpha;
    };
    Picture(KT_ViewMan* viewMan, const char* name, std::vector<Draw>& log)
        : KT_Graphic(viewMan, 0)
        , mLog(log)
    {
        setName(name);
        setWidth(40);
        setHeight(20);
    }
    void drawFrame(KT_Context*, const KT_Rect& rect, int, int, float, float, float alpha) override
    {
        mLog.push_back({ getName(), rect, alpha });
    }

private:
    std::vector<Draw>& mLog;
};

class Plotter : public ViewFixture {
protected:
    void SetUp() override
    {
        engine = std::make_unique<KT_HeadlessTestProduct>(0, 1, true);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        root = make({ 0, 0, 400, 400 });
        plotter = place<KT_View_GraphicsPlotter>({ 100, 50, 200, 100 }, root);
        for (int i = 0; i < 3; ++i) {
            pictures[i] = new Picture(viewMan.get(), ("P" + std::to_string(i)).c_str(), draws);
            viewMan->addGraphic(pictures[i]);
            plotter->setGraphic(pictures[i], i);
        }
    }
    /** The engine's block the plotter reads, as a scene record (the block is larger). */
    KT_GraphicsScene& bind()
    {
        KT_parameter* data = viewInterface->findParameter("Plot", "Data");
        plotter->connectParameterPort(0, data);
        return *static_cast<KT_GraphicsScene*>(const_cast<void*>(viewInterface->getParameterValue(data->ParamID)));
    }
    void paint()
    {
        KT_RecordingContext context;
        plotter->draw(&context);
    }

    TestControl* root = nullptr;
    KT_View_GraphicsPlotter* plotter = nullptr;
    Picture* pictures[3] = {};
    std::vector<Picture::Draw> draws;
};

} // namespace

TEST_F(Plotter, AChangedSceneIsRedrawnOnceAndTheMarkCleared)
{
    KT_GraphicsScene& scene = bind();
    scene.clear();
    const int before = viewMan->getInvalidateCount();
    plotter->timer();
    EXPECT_EQ(viewMan->getInvalidateCount(), before + 1);
    EXPECT_EQ(scene.changed, 0);
    plotter->timer();
    EXPECT_EQ(viewMan->getInvalidateCount(), before + 1);
    // Unbound, the timer does nothing and only the background is drawn.
    plotter->connectParameterPort(0, nullptr);
    scene.changed = 1;
    plotter->timer();
    EXPECT_EQ(scene.changed, 1);
}

TEST_F(Plotter, PicturesAreCentredOnTheirPositionsScaledAndLayeredInOrder)
{
    KT_GraphicsScene& scene = bind();
    scene.clear();
    scene.add({ 0, 0, 0, 1, 1 });        // on the top-left corner
    scene.add({ 0.5f, 0.5f, 1, 0, 2 });  // in the middle, twice the size, transparent
    scene.add({ 0.5f, 0.5f, 2, 0.5f, 1 });
    scene.add({ 0.5f, 0.5f, 7, 1, 1 });  // an empty slot
    paint();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].name, "P0");
    EXPECT_EQ(draws[0].rect, (KT_Rect { 80, 40, 40, 20 }));
    EXPECT_EQ(draws[0].alpha, 1);
    EXPECT_EQ(draws[1].rect, (KT_Rect { 160, 80, 80, 40 }));
    EXPECT_EQ(draws[1].alpha, 0);
    EXPECT_EQ(draws[2].name, "P2"); // the later item on top
    EXPECT_EQ(draws[2].alpha, 0.5f);
}

TEST_F(Plotter, ItemsOutsideTheSlotsAndCountsAboveSixteenAreNotRead)
{
    KT_GraphicsScene& scene = bind();
    scene.clear();
    for (int i = 0; i < KT_GraphicsScene::kMaxMarkers; ++i)
        scene.add({ 0.5f, 0.5f, i % 2 ? 20 : 0, 1, 1 });
    scene.markers[2].graphic = -1;
    scene.count = 1000; // a writer gone wrong: the block behind the record is not read
    paint();
    EXPECT_EQ(draws.size(), 7u);
}

TEST_F(Plotter, TheBackgroundIsFilledWhenItHasAColour)
{
    auto* back = new KT_Colour(viewMan.get(), "plotBack", 0x102030ff);
    viewMan->addColour(back);
    plotter->setColour(back, 0);
    KT_RecordingContext context;
    plotter->draw(&context);
    const auto& calls = context.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fillRect 100 50 200 100"), calls.end());
    EXPECT_STREQ(plotter->getGraphicSlotName(19), "Graphic 20");
}
