// Modulation assigners drawn off-screen and compared with a golden PNG (see GoldenImage.h for the tolerance;
// KT_UPDATE_GOLDENS=1 rewrites it): one drags its beam onto a knob it modulates, one shows its hover cross hair,
// one stands for a source the editor does not know.

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_Colour.h"
#include "KT_FontControl.h"
#include "KT_View_Knob.h"
#include "KT_View_ModAssigner.h"
#include "KtControlSamples.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Falls back to the working directory when KT_TEST_DATA is not set.
fs::path testData()
{
    const char* root = std::getenv("KT_TEST_DATA");
    return fs::path(root ? root : ".");
}

class AssignerGolden : public ViewFixture {
protected:
    // Builds its own engine, view interface and view manager instead of calling
    // ViewFixture::SetUp. The order matters, as each object takes a pointer to the one before it.
    void SetUp() override
    {
        engine = std::make_unique<KT_HeadlessTestProduct>(2);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        const fs::path fonts = fs::path(home.path()) / "Fonts";
        fs::create_directories(fonts);
        // copy_file throws if the font is missing, so a wrong data path fails the test here and
        // not later as a picture mismatch.
        fs::copy_file(testData() / ".." / ".." / "KT_View" / "draw_platform" / "data" / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
        viewMan->setPath(KT_FontControl::kPathFonts, fonts.string());
    }
    KT_Colour* colour(const char* name, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    }
    // Makes a 64 by 14 assigner at x = 8. Callers choose only the row, the modulation source and
    // the caption, so the three differ in the picture by these and by their mouse state.
    KT_View_ModAssigner* assigner(float y, const char* source, const char* text)
    {
        const KT_Rect bounds { 8, y, 64, 14 };
        auto* a = new KT_View_ModAssigner(viewMan.get(), &bounds);
        viewMan->addControl(a, nullptr);
        a->setVisible(true, -1, false);
        a->setEditState(0);
        a->setProperty("font", 0, "DejaVuSans");
        a->setProperty("FontSize", 0, "10");
        a->setProperty("FontVOffset", 0, "0");
        a->setProperty("ModSource", 0, source);
        a->setProperty("Display Text", 0, text);
        a->setColour(colour("assignerBack", 0x303848ff), KT_View_ModAssigner::kColourBackground);
        a->setColour(colour("assignerText", 0xf0f0f0ff), KT_View_ModAssigner::kColourText);
        return a;
    }
};

} // namespace

TEST_F(AssignerGolden, ABeamOntoAModulatedKnobAHoverCrossHairAndAnUnknownSource)
{
    const KtControlSamples samples = makeControlSamples(*viewMan, home.path());
    // The returned pointers are dropped: drawing code can reach these two colours only through the
    // view manager.
    colour("ModMatrixBeamOver", 0xe07010ff);
    colour("white", 0xffffffff);
    KT_CG_Context context(200, 100);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, 200, 100 });

    KT_parameter* value = param("Float");
    // With a range of 0 to 100, the value of 50 set below puts the knob at the middle of its
    // travel.
    value->min = 0;
    value->max = 100;
    value->flags |= KT_parameter::kMidiLearnable;
    const KT_Rect knobBounds { 130, 40, 48, 48 };
    auto* knob = new KT_View_Knob(viewMan.get(), &knobBounds);
    viewMan->addControl(knob, nullptr);
    knob->setVisible(true, -1, false);
    knob->setEditState(0);
    knob->connectParameterPort(0, value);
    knob->setGraphic(samples.knobBackground, 0);
    const float half = 50;
    knob->ParameterValueSet(0, &half);
    // Fills the first modulation slot. The destination is the ID of the knob's own parameter,
    // passed as a float; the isModulated() check below depends on this link.
    engine->setParameterValue(viewInterface->findParameter("MM1", "Source")->ParamID, false, 1);
    engine->setParameterValue(viewInterface->findParameter("MM1", "Dest1")->ParamID, false, float(value->ParamID));
    engine->setParameterValue(viewInterface->findParameter("MM1", "Depth1")->ParamID, false, 40);

    KT_View_ModAssigner* dragging = assigner(8, "LFO1", "LFO1");
    KT_View_ModAssigner* hovered = assigner(30, "ENV1", "ENV1");
    hovered->setProperty("mouseOverAlign", 0, "left");
    // The point lies inside the second assigner, which covers x 8 to 72 and y 30 to 44.
    hovered->mouseEnter({ 12, 36 });
    assigner(52, "gone", "gone");

    // Pressed inside the first assigner and dragged to 150, 60, which is inside the knob's 130 to
    // 178 by 40 to 88. The asserts confirm the drop target and the modulation before any pixels
    // are compared.
    ASSERT_TRUE(dragging->mouseDown({ 40, 15 }, 0));
    dragging->mouseDrag({ 150, 60 }, 0);
    ASSERT_EQ(dragging->getDropTarget(), knob);
    ASSERT_TRUE(knob->isModulated());
    viewMan->getRootControl()->paintTree(&context, { 0, 0, 200, 100 }, true, true, true);
    // Comes after the tree so that the beam lies over the knob and the other controls.
    dragging->drawOnTop(&context);

    // Text and anti-aliased edges may round apart by 3 of 255 per channel; at most 0.2 % of the pixels may
    // differ more.
    const GoldenTolerance tolerance { 3, 0.002 };
    EXPECT_TRUE(matchesGolden(context, (testData() / "data" / "golden" / "mod_assigner.png").string(), tolerance));
    // Released only after the comparison, because the picture needs the drag still in progress.
    dragging->mouseUp({ 150, 60 }, 0);
}
