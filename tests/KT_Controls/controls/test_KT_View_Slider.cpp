/*
 * Drives a slider the way a user, the host and a setup file would, and checks the parameter value,
 * the attached pane or the written text that results. Each test gets its slider from the fixture's
 * helper, which prepares a named parameter, adds the slider to the headless view manager and
 * connects the parameter to port 0. Mouse and wheel calls then go straight to the control, and the
 * result is read back from the slider or, for modulation depth, from the engine. Sliders made on
 * the same parameter name within a test share that parameter and its range.
 */
#include "KT_View_Slider.h"

#include "ViewFixture.h"

#include <cstring>

namespace {

/** Stands in for a pane with layers: it remembers the layer it was told to show. */
class LayeredPane : public KT_ViewControl {
public:
    // Passes no bounds to the base class: the tests look only at which layer was chosen, not at
    // any geometry.
    LayeredPane(KT_ViewMan* viewMan, int layers)
        : KT_ViewControl(viewMan, nullptr)
        , mLayers(layers)
    {
    }
    const char* getTypeName() const override { return "Pane"; }
    int getNumLayers() const override { return mLayers; }
    void selectLayer(int layer) override { shown = layer; }
    // Starts at -1, which is no layer index, so a pane that was never told anything cannot pass
    // for one showing layer 0.
    int shown = -1;

private:
    int mLayers;
};

class Sliders : public ViewFixture {
protected:
    // The type is registered before the base fixture is set up; the last test depends on it when
    // it creates a slider by its type name.
    void SetUp() override
    {
        KT_View_Slider::registerType();
        ViewFixture::SetUp();
    }
    // Writes the range into the parameter before connecting it, so the slider meets the final
    // limits. The default becomes the minimum; a test that wants another default changes the
    // parameter afterwards and connects it again.
    KT_View_Slider* slider(const char* parameter, float min, float max, const KT_Rect& bounds = { 0, 0, 24, 103 })
    {
        KT_parameter* p = param(parameter);
        p->min = min;
        p->max = max;
        p->defaultValue = min;
        auto* s = new KT_View_Slider(viewMan.get(), &bounds);
        viewMan->addControl(s, nullptr);
        s->setVisible(true, -1, false);
        s->setEditState(0);
        s->connectParameterPort(0, p);
        return s;
    }
    // Reports a value on port 0 directly to the slider, without a mouse gesture. The slider gets
    // the address of the local argument, which is valid only during the call.
    void set(KT_View_Slider* s, float v) { s->ParameterValueSet(0, &v); }
};

TEST_F(Sliders, DragStepsAndPositions)
{
    KT_View_Slider* s = slider("Level", 0, 1);
    // Over a range of 0 to 1, one drag unit is worth 1/200, so 200 units cover the range.
    EXPECT_FLOAT_EQ(s->getDragStep(), 1.0f / 200);
    const KT_Rect box { 0, 0, 24, 100 };
    KT_View_Slider* stepped = slider("Int", 0, 3, box);
    // The four values share the 100 pixels in equal bands of 25, with the largest at the top: y =
    // 24 is still in the band of 3, 26 falls into that of 2, and 74 and 76 lie either side of the
    // border between 1 and 0.
    const std::pair<float, float> cases[] = { { 1, 3 }, { 24, 3 }, { 26, 2 }, { 74, 1 }, { 76, 0 }, { 99, 0 } };
    for (auto [y, value] : cases)
        EXPECT_FLOAT_EQ(stepped->positionToValue({ 12, y }), value) << y;
    // A press on an integer slider positions the value.
    EXPECT_TRUE(stepped->mouseDown({ 12, 10 }, 0));
    EXPECT_FLOAT_EQ(stepped->getSliderValue(), 3);
    stepped->mouseDrag({ 12, 90 }, 0);
    EXPECT_FLOAT_EQ(stepped->getSliderValue(), 0);
    stepped->mouseUp({ 12, 90 }, 0);
}

TEST_F(Sliders, IterativeModeStepsTwoStateParametersByClicks)
{
    KT_View_Slider* s = slider("Int", 0, 1);
    // The preference is matched by its option text, and the mode applies here to a parameter that
    // has just the two states 0 and 1.
    s->notifyPreferenceChanged("Iterative Mode", "Only Buttons");
    ASSERT_EQ(s->getIterativeMode(), KT_View_Slider::kIterativeOnlyButtons);
    set(s, 0);
    // The click is near the bottom, where positioning would give 0. Getting 1 shows that the click
    // advanced the state instead, and false means that no drag begins. The second click wraps from
    // 1 back to 0.
    EXPECT_FALSE(s->mouseDown({ 12, 100 }, 0));
    EXPECT_FLOAT_EQ(s->getSliderValue(), 1);
    EXPECT_FALSE(s->mouseDown({ 12, 100 }, 0));
    EXPECT_FLOAT_EQ(s->getSliderValue(), 0);
    // A text that is not one of the options switches the mode off, whatever it was before.
    s->notifyPreferenceChanged("Iterative Mode", "Sometimes");
    EXPECT_EQ(s->getIterativeMode(), KT_View_Slider::kIterativeOff);
    EXPECT_TRUE(s->mouseDown({ 12, 2 }, 0)); // positions the value
    EXPECT_FLOAT_EQ(s->getSliderValue(), 1);

    std::vector<KT_PreferenceDeclaration> declared;
    s->getPreferences(declared);
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_STREQ(declared[0].section, "Slider");
    EXPECT_STREQ(declared[0].name, "Iterative Mode");
    EXPECT_EQ(declared[0].numOptions, 3);
    EXPECT_STREQ(declared[0].options[1], "Only Buttons");
}

TEST_F(Sliders, TheWheelStepsByTheRange)
{
    KT_View_Slider* unit = slider("Level", 0, 1);
    set(unit, 0.5f);
    unit->mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(unit->getSliderValue(), 0.51f);
    // Only the sign of the wheel movement counts: -3 takes one step of 0.01 back from 0.51 to 0.5,
    // not three.
    unit->mouseWheel(-3, 0);
    EXPECT_FLOAT_EQ(unit->getSliderValue(), 0.5f);

    // On the integer parameter a wheel step is a whole unit, although a hundredth of the range
    // would be 1.27.
    KT_View_Slider* midi = slider("Int", 0, 127);
    set(midi, 64);
    midi->mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(midi->getSliderValue(), 65);
}

TEST_F(Sliders, ReturnToZeroAfterADragButNotAfterADepthDrag)
{
    KT_View_Slider* s = slider("Level", 0, 1);
    // The helper set the default to the minimum, 0. A default of 0.25 shows that the slider
    // returns to the parameter's default and not to literal zero; the second connect follows the
    // change so that the slider works with it.
    param("Level")->defaultValue = 0.25f;
    s->connectParameterPort(0, param("Level"));
    s->setProperty("wantRTZ", 0, "YES");
    set(s, 0.8f);
    ASSERT_TRUE(s->mouseDown({ 12, 50 }, 0));
    s->mouseDrag({ 12, 40 }, 0);
    s->mouseUp({ 12, 40 }, 0);
    EXPECT_FLOAT_EQ(s->getSliderValue(), 0.25f);

    KT_parameter* depth = param("Depth");
    depth->max = 100;
    // The message names the modulated parameter by its id and carries the depth parameter as data.
    // From here on the slider has a spot, and a drag that starts on it changes the depth.
    s->receiveMessage(nullptr, KT_View_ModClient::kMessageModulation, param("Level")->ParamID, depth);
    ASSERT_TRUE(s->isModulated());
    set(s, 0.8f);
    const vec2 spot = s->getSpotCentre();
    ASSERT_TRUE(s->mouseDown(spot, 0));
    s->mouseDrag({ spot.x, spot.y - 10 }, 0);
    EXPECT_FLOAT_EQ(engine->getParameterValue(depth->ParamID, false), 10); // 1 per pixel
    s->mouseUp({ spot.x, spot.y - 10 }, 0);
    // The return property is still on, yet the value stays at 0.8, because the drag that ended was
    // moving the depth and not the slider's value.
    EXPECT_FLOAT_EQ(s->getSliderValue(), 0.8f);

    // With shift held at the press, the same 10 pixels add 0.1 instead of 10, so the depth goes
    // from 10 to 10.1. The modifier is passed only to the press, and the drag keeps to it.
    ASSERT_TRUE(s->mouseDown(spot, KT_ViewControl::kModShift));
    s->mouseDrag({ spot.x, spot.y - 10 }, 0);
    EXPECT_NEAR(engine->getParameterValue(depth->ParamID, false), 10.1, 1e-4);
    s->mouseUp({ spot.x, spot.y - 10 }, 0);
}

TEST_F(Sliders, SnapPointsPickTheNearerNeighbourAndTheLowerOnATie)
{
    KT_View_Slider* s = slider("Level", 0, 1, { 0, 0, 200, 24 });
    s->setProperty("direction", 0, "horizontal");
    ASSERT_FALSE(s->isVertical());
    // The block is 16 fixed slots followed by a 64-bit count. The slots not filled stay zero, and
    // the count alone decides how many are read.
    uint8_t block[16 * sizeof(KT_SnapPoint) + sizeof(int64_t)] = {};
    KT_SnapPoint points[2] = { { 0.2f, "low" }, { 0.6f, "high" } };
    std::memcpy(block, points, sizeof points);
    int64_t count = 2;
    std::memcpy(block + 16 * sizeof(KT_SnapPoint), &count, sizeof count);
    s->setSnapPoints(KT_View_Slider::readSnapPoints(block, sizeof block));
    ASSERT_EQ(s->getSnapPoints().size(), 2u);
    EXPECT_FLOAT_EQ(s->getSnapPoints()[0].position, 0.6f); // largest first
    // The ends of the range take part as neighbours. 0.45 is 0.15 from 0.6 but 0.25 from 0.2; 0.4
    // is 0.2 from both and goes down; 0.9 is nearer to 1 than to 0.6, and 0.05 nearer to 0 than to
    // 0.2.
    const std::pair<float, float> cases[] = { { 0.45f, 0.6f }, { 0.4f, 0.2f }, { 0.9f, 1 }, { 0.05f, 0 },
        { 0.15f, 0.2f } };
    for (auto [v, snapped] : cases)
        EXPECT_FLOAT_EQ(s->snap(v), snapped) << v;

    // Damaged blocks: a count above 16 reads 16, a negative count none, a short block none.
    count = 1000;
    std::memcpy(block + 16 * sizeof(KT_SnapPoint), &count, sizeof count);
    EXPECT_EQ(KT_View_Slider::readSnapPoints(block, sizeof block).size(), 16u);
    count = -4;
    std::memcpy(block + 16 * sizeof(KT_SnapPoint), &count, sizeof count);
    EXPECT_TRUE(KT_View_Slider::readSnapPoints(block, sizeof block).empty());
    EXPECT_TRUE(KT_View_Slider::readSnapPoints(block, sizeof block - 1).empty());
    // A null block gives no points even when the size passed with it is a full one.
    EXPECT_TRUE(KT_View_Slider::readSnapPoints(nullptr, sizeof block).empty());
}

TEST_F(Sliders, AttachedPanesFollowTheValue)
{
    KT_View_Slider* s = slider("Level", 0, 1);
    auto* pane = new LayeredPane(viewMan.get(), 4);
    pane->setName("Pages");
    viewMan->addControl(pane, nullptr);
    // Attached with -1, the pane lands in slot 0, as the property line and the slot checks below
    // show. Its 4 layers make 3 the highest index.
    s->getLayerSelection().attachPane(pane, -1);
    EXPECT_EQ(s->getLayerSelection().highestLayer, 3);
    // The layer is the value times the highest layer, rounded: 0.16 * 3 = 0.48 gives 0, 0.17 * 3 =
    // 0.51 gives 1, and the half at 0.5 * 3 = 1.5 goes up to 2.
    const std::pair<float, int> cases[] = { { 0, 0 }, { 0.16f, 0 }, { 0.17f, 1 }, { 0.49f, 1 }, { 0.5f, 2 },
        { 0.83f, 2 }, { 0.84f, 3 }, { 1, 3 } };
    for (auto [v, layer] : cases) {
        set(s, v);
        EXPECT_EQ(pane->shown, layer) << v;
    }
    s->setName("Fader");
    const std::string lines = written([&](std::FILE* f) { s->outputProperties(f); });
    EXPECT_NE(lines.find("\nPROPERTY control='Fader' name='clientpane' id='0' value='Pages'"), std::string::npos);

    // The "Attach Pane" item detaches the pane again; a converter item leaves the panes alone.
    KT_MenuItem converter;
    converter.id = (1 << 16) | KT_View_Slider::kCommandConverter;
    EXPECT_TRUE(s->handleMenuItem({}, KT_ViewControl::kEditMenuTag, 1, &converter));
    EXPECT_EQ(s->getLayerSelection().clientPanes[0], pane);
    KT_MenuItem attach;
    attach.id = LayerSelectionExtension::kCommandAttachPane;
    // Choosing a pane that is already attached toggles it off, which empties its slot instead of
    // adding it a second time.
    attach.data = pane;
    EXPECT_TRUE(s->handleMenuItem({}, KT_ViewControl::kEditMenuTag, 1, &attach));
    EXPECT_EQ(s->getLayerSelection().clientPanes[0], nullptr);
}

TEST_F(Sliders, SetupLinesAndTheRegistryRow)
{
    KT_View_Slider* s = slider("Level", 0, 1);
    s->setName("S");
    // The reversed order mirrors the normalised value, so a value of 0.25 reads as 0.75 further
    // down.
    s->setProperty("order", 0, "upsideDown");
    const std::string lines = written([&](std::FILE* f) { s->outputSetup(f); });
    EXPECT_NE(lines.find("\nPROPERTY control='S' name='direction' id='0' value='vertical'"), std::string::npos);
    EXPECT_NE(lines.find("\nPROPERTY control='S' name='order' id='0' value='upsideDown'"), std::string::npos);
    set(s, 0.25f);
    EXPECT_FLOAT_EQ(s->getNormalizedValue(), 0.75f);

    KT_ViewControl* made = viewMan->createControl("Slider", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "Slider");
    EXPECT_EQ(made->getPosition()->h, 103);
    // The test holds this control itself and has not added it to the view manager, so it deletes
    // it here.
    delete made;
}

} // namespace
