// The product's editor controls over the product engine: the sticker type the engine registers makes
// stickers once the editor bound it (also in a registry made after the last editor closed), and the
// graphics plotter bound to the delay's sync display draws its markers.

#include "Brindlesky_AudioMan.h"
#include "Brindlesky_Delay.h"
#include "Brindlesky_EditorControls.h"
#include "KT_FourCC.h"
#include "KT_Graphic.h"
#include "KT_Headless_ViewMan.h"
#include "KT_Headless_View_Interface.h"
#include "KT_RecordingContext.h"
#include "KT_View_DataGraph.h"
#include "KT_View_GraphicsPlotter.h"
#include "KT_View_PreferencesMenu.h"
#include "KT_View_Sticker.h"
#include "KT_parameter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class Counted : public KT_Graphic {
public:
    Counted(KT_ViewMan* viewMan, int& draws)
        : KT_Graphic(viewMan, 0)
        , mDraws(draws)
    {
    }
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override { ++mDraws; }

private:
    int& mDraws;
};

class EditorControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brindlesky_registerDefinitions();
        Brindlesky_registerEditorControls();
        engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
        engine->engage();
        open();
    }
    void TearDown() override
    {
        close();
        engine->disengage();
    }
    void open()
    {
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    }
    void close()
    {
        viewMan.reset();
        viewInterface.reset();
    }

    TempHome home;
    std::unique_ptr<Brindlesky_AudioMan> engine;
    std::unique_ptr<KT_Headless_View_Interface> viewInterface;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
};

} // namespace

TEST_F(EditorControls, TheProductsStickerTypeMakesStickersInEveryRegistry)
{
    for (int opening = 0; opening < 2; ++opening) {
        KT_ViewControl* control = viewMan->createControl("Sticker", nullptr);
        auto* sticker = dynamic_cast<KT_View_Sticker*>(control);
        ASSERT_NE(sticker, nullptr) << opening;
        EXPECT_EQ(sticker->getPosition()->w, 64);
        EXPECT_EQ(sticker->getPosition()->h, 12);
        delete control;
        // The last editor closing takes the registry with it; the next one makes a new one.
        close();
        open();
    }
    KT_ViewControl* plotter = viewMan->createControl("GraphicsScene", nullptr);
    EXPECT_NE(dynamic_cast<KT_View_GraphicsPlotter*>(plotter), nullptr);
    delete plotter;
    KT_ViewControl* graph = viewMan->createControl("DataGraph", nullptr);
    ASSERT_NE(dynamic_cast<KT_View_DataGraph*>(graph), nullptr);
    EXPECT_EQ(graph->getPosition()->w, 128);
    delete graph;
}

TEST_F(EditorControls, EveryRegisteredTypeMakesItsOwnControlInTheRegistrysOrder)
{
    std::vector<std::string> names, placeholders;
    for (KT_ControlTypeRecord* r = viewMan->getControlTypeList(); r; r = r->next) {
        names.push_back(r->name);
        KT_ViewControl* control = viewMan->createControl(r->name, nullptr);
        ASSERT_NE(control, nullptr) << r->name;
        // The registry's stand-in keeps a skin whole but draws and does nothing.
        if (std::string(typeid(*control).name()).find("Placeholder") != std::string::npos)
            placeholders.push_back(r->name);
        delete control;
    }
    EXPECT_EQ(placeholders, std::vector<std::string> {});
    ASSERT_GE(names.size(), 88u);
    EXPECT_EQ(names.front(), "Sticker") << "the product's type comes first";
    const std::vector<std::string> rows = { "BumpFilter", "Button On-Off", "CollPane", "ColourView", "CompositeView" };
    EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.begin() + 6), rows);
    for (const char* type : { "EQ6_View", "KeyboardV2", "MultiStage", "MetaXY", "ShapeEditView", "UnoSplineWave",
             "UnoSplineSelect", "Shadow", "Wire In", "Wire Out", "NodeView", "CursorsDetailView" })
        EXPECT_NE(std::find(names.begin(), names.end(), type), names.end()) << type;
}

TEST_F(EditorControls, ThePlotterDrawsTheDelaysSyncMarkers)
{
    const KT_Rect bounds { 0, 0, 300, 40 };
    auto* plotter = new KT_View_GraphicsPlotter(viewMan.get(), &bounds);
    viewMan->addControl(plotter, nullptr);
    plotter->setVisible(true, -1, false);
    plotter->setEditState(0);
    int draws = 0;
    for (int slot = 0; slot < 12; ++slot) {
        auto* graphic = new Counted(viewMan.get(), draws);
        viewMan->addGraphic(graphic);
        plotter->setGraphic(graphic, slot);
    }
    plotter->connectParameterPort(0, viewInterface->findParameter("Delay", "SDisp"));
    ASSERT_NE(plotter->getParamInfo(0), nullptr);
    engine->getDelay()->delayWholeNotes = 0.25f;
    KT_RecordingContext context;
    plotter->draw(&context);
    EXPECT_EQ(draws, 7);
    // The new scene asked for a redraw; the plotter's tick takes the mark, the next tick finds none.
    const int before = viewMan->getInvalidateCount();
    plotter->timer();
    plotter->timer();
    EXPECT_EQ(viewMan->getInvalidateCount(), before + 1);
}

TEST_F(EditorControls, ThePreferencesMenuTypeMakesPreferencesMenus)
{
    KT_ViewControl* control = viewMan->createControl("PreferencesMenu", nullptr);
    ASSERT_NE(dynamic_cast<KT_View_PreferencesMenu*>(control), nullptr);
    EXPECT_EQ(control->getPosition()->w, 217);
    EXPECT_EQ(control->getPosition()->h, 12);
    delete control;
}
