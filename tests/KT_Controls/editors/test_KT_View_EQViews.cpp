#include "KT_View_EQViews.h"

#include "EditorGolden.h"
#include "KT_Menu.h"
#include "KtEQViewsSample.h"
#include "KT_RecordingContext.h"
#include "KtKeyboardSample.h"

#include "ViewFixture.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

template <class Base>
class View : public Base {
public:
    View(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : Base(viewMan, &bounds)
    {
    }
};

// Views of the default 221 x 117: point i at x 10 + 2i, the middle at y 58.
class EQViewTest : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_EQ6_View::registerType();
        KT_View_EQView::registerType();
        ViewFixture::SetUp();
        eq6 = make<View<KT_View_EQ6_View>>({ 0, 0, 221, 117 });
        eq = make<View<KT_View_EQView>>({ 0, 0, 221, 117 });
    }
    std::vector<std::string> menuTexts(KT_EQBandView& view)
    {
        std::vector<std::string> texts;
        const std::unique_ptr<KT_Menu::Menu> menu = view.buildContextMenu();
        for (const auto& item : menu->getEntries())
            texts.push_back(item->getText());
        return texts;
    }
    void choose(KT_EQBandView& view, const std::string& text)
    {
        std::unique_ptr<KT_Menu::Menu> menu = view.buildContextMenu();
        KT_Menu::Action* action = menu->findAction(text);
        ASSERT_NE(action, nullptr) << text;
        action->trigger();
    }
    KT_Graphic* handle(float size) { return KtKeyboardSample::box(*viewMan, "handle", size, size, 0xFFFFFFFF, 0); }
    View<KT_View_EQ6_View>* eq6 = nullptr;
    View<KT_View_EQView>* eq = nullptr;
};

KT_parameter modeParameter(float max)
{
    return KT_parameter("Mode", "Mode", KT_parameter::kKindInteger, 0, 0, max, 0);
}

} // namespace

TEST_F(EQViewTest, PasteOnAFreshProcessGivesTheStartBuffer)
{
    choose(*eq6, "Paste");
    const float expected6[19] = { 20, 0, 50, 40, 0, 25, 60, 0, 25, 80, 0, 50 };
    for (int k = 0; k < 19; ++k)
        EXPECT_EQ(eq6->value(k), expected6[k]) << k;
    choose(*eq, "Paste");
    const float expected4[13] = { 20, 0, 50, 40, 0, 25, 60, 0, 25, 80, 0, 50, 0 };
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(eq->value(k), expected4[k]) << k;
    // Copy then paste restores; the buffer is the class's, shared by its views.
    const float moved = 77;
    eq6->ParameterValueSet(3, &moved);
    choose(*eq6, "Copy");
    auto* other = make<View<KT_View_EQ6_View>>({ 0, 0, 221, 117 });
    choose(*other, "Paste");
    EXPECT_EQ(other->value(3), 77);
    // Put the shared buffer back for the other tests of this process.
    choose(*eq6, "Clear");
    const float start[19] = { 20, 0, 50, 40, 0, 25, 60, 0, 25, 80, 0, 50 };
    std::copy(std::begin(start), std::end(start), KT_View_EQ6_View::sharedCopyBuffer());
}

TEST_F(EQViewTest, MenusFollowTheModePort)
{
    EXPECT_EQ(menuTexts(*eq6), (std::vector<std::string> { "Copy", "Paste", "", "Clear" }));
    KT_parameter three = modeParameter(3);
    three.ParamID = param("Int")->ParamID;
    eq6->connectParameterPort(38, &three);
    EXPECT_EQ(menuTexts(*eq6).back(), "EQ");

    eq->connectParameterPort(26, &three);
    EXPECT_EQ(menuTexts(*eq).size(), 5u + 4u);
    KT_parameter four = modeParameter(4);
    four.ParamID = param("Int")->ParamID;
    eq->connectParameterPort(26, &four);
    std::vector<std::string> texts = menuTexts(*eq);
    EXPECT_EQ(texts.back(), "Panned BPs");
    // The check follows the mode at once, before the engine answers.
    choose(*eq, "Peaks");
    EXPECT_EQ(eq->getEQMode(), 1);
    std::unique_ptr<KT_Menu::Menu> menu = eq->buildContextMenu();
    EXPECT_TRUE(menu->findAction("Peaks")->isChecked());
    EXPECT_FALSE(menu->findAction("EQ")->isChecked());
    const float five = 5.4f;
    eq->setParameterValue(26, &five);
    menu = eq->buildContextMenu();
    for (const char* name : { "EQ", "Peaks", "Filter LP-BP-BP-HP", "Bandpasses", "Panned BPs" })
        EXPECT_FALSE(menu->findAction(name)->isChecked()) << name;
}

TEST_F(EQViewTest, BandDragsAreAbsoluteAndClamped)
{
    eq->setGraphic(handle(8), 2); // band 1 at (10 + 80, 58)
    ASSERT_TRUE(eq->mouseDown({ 90, 58 }, 0));
    EXPECT_EQ(eq->getSelected(), 1);
    struct Case {
        vec2 point;
        float frequency, gain;
    } cases[] = { { { 60, 10 }, 25, 24 }, { { 60, 106 }, 25, -24 }, { { 5, 0 }, 0, 24 }, { { 215, 200 }, 100, -24 },
        { { 110, 58 }, 50, 0 } };
    for (const Case& c : cases) {
        eq->mouseDrag(c.point, 0);
        EXPECT_EQ(eq->value(1), c.frequency) << c.point.x;
        EXPECT_EQ(eq->value(5), c.gain) << c.point.y;
    }
    eq->mouseUp({ 110, 58 }, 0);
    EXPECT_EQ(eq->getSelected(), -1);
    // The secondary button drags S/Q: one unit a pixel, upwards raises it.
    eq->mouseDown({ 110, 58 }, KT_ViewControl::kModControl);
    eq->mouseDrag({ 110, 38 }, 0);
    EXPECT_EQ(eq->value(9), 20);
    eq->mouseUp({ 110, 38 }, 0);
}

TEST_F(EQViewTest, OutputHandleStopsAt56WhileTheValueGoesTo36)
{
    EXPECT_EQ(KT_EQBandView::outputOffset(24), 48);
    EXPECT_EQ(KT_EQBandView::outputOffset(30), 56);
    EXPECT_EQ(KT_EQBandView::outputOffset(-30), -56);
    eq->setGraphic(handle(10), 5);
    ASSERT_TRUE(eq->mouseDown({ 215, 58 }, KT_ViewControl::kModControl)); // secondary: still the output gain
    EXPECT_EQ(eq->getSelected(), 4);
    eq->mouseDrag({ 215, -200 }, 0);
    EXPECT_EQ(eq->value(12), 36);
    eq->mouseUp({ 215, -200 }, 0);
    // The handle is found where it is drawn: 56 above the middle.
    EXPECT_TRUE(eq->mouseDown({ 215, 58 - 56 }, 0));
    EXPECT_EQ(eq->getSelected(), 4);
    eq->mouseUp({ 215, 58 - 56 }, 0);
}

TEST_F(EQViewTest, LowerBandWinsAndCommandTakesTheMeters)
{
    for (int k = 1; k <= 4; ++k)
        eq->setGraphic(handle(8), k);
    const float same = 40;
    eq->ParameterValueSet(0, &same); // bands 0 and 1 on one spot
    EXPECT_TRUE(eq->mouseDown({ 90, 58 }, 0));
    EXPECT_EQ(eq->getSelected(), 0);
    eq->mouseUp({ 90, 58 }, 0);
    // Without handles nothing is picked; a plain click returns true and a drag changes nothing.
    EXPECT_TRUE(eq6->mouseDown({ 50, 58 }, 0));
    eq6->mouseDrag({ 100, 20 }, 0);
    EXPECT_EQ(eq6->value(2), 40);
    // Command: the meters (unbound: their start values) become the set values.
    EXPECT_FALSE(eq6->mouseDown({ 50, 58 }, KT_ViewControl::kModCommand));
    const float meters[6] = { 20, 40, 60, 80, 20, 40 };
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(eq6->value(k), meters[k]) << k;
    EXPECT_EQ(eq6->value(18), 0);
}

TEST_F(EQViewTest, OutputGainMovesOnlyTheMeterCurve)
{
    std::array<vec2, 101> setCurve, meterCurve;
    const float output = 10;
    eq->setParameterValue(12, &output);  // set output gain
    eq->setParameterValue(25, &output);  // meter output gain
    eq->buildCurve(false, setCurve);
    eq->buildCurve(true, meterCurve);
    EXPECT_EQ(setCurve[50].y, 58);       // flat: zero gains, the plain baseline
    EXPECT_EQ(meterCurve[50].y, 58 - 20); // the baseline moved by twice the meter output gain
    // Filter modes draw from the bottom, the meter output gain joining each band's amount.
    const float filters = 3;
    eq->setParameterValue(26, &filters);
    eq->buildCurve(false, setCurve);
    eq->buildCurve(true, meterCurve);
    EXPECT_GT(setCurve[100].y, 100); // near the bottom baseline (117 - 10), not the middle
    EXPECT_LT(meterCurve[40].y, setCurve[40].y);
    const float negative = -3;
    eq->setParameterValue(26, &negative);
    eq->buildCurve(false, setCurve);
    EXPECT_EQ(setCurve[0].y, 58);
}

TEST_F(EQViewTest, DrawingAndDamagedValues)
{
    auto* colour = new KT_Colour(viewMan.get(), "c", 0x000000FF);
    viewMan->addColour(colour);
    eq6->setColour(colour, KT_EQBandView::kValue);
    eq6->setColour(colour, KT_EQBandView::kMeter);
    KT_RecordingContext rec;
    eq6->draw(&rec);
    int lines = 0;
    for (const std::string& c : rec.calls())
        lines += c.rfind("drawLine", 0) == 0;
    EXPECT_EQ(lines, 200);
    // Engine values far outside or NaN: the curves stay inside their 101 points.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float v : { nan, 1e30f, -1e30f, 150.0f })
        for (int port = 0; port < 39; ++port) {
            eq6->setParameterValue(port, &v);
            eq6->draw(&rec);
        }
}

TEST_F(EQViewTest, BothViewsMatchTheGolden)
{
    eq6->setVisible(false, -1, false);
    eq->setVisible(false, -1, false);
    KtEQViewsSample::build(*viewMan);
    EXPECT_TRUE(treeMatchesGolden(*viewMan, KtEQViewsSample::kWidth, KtEQViewsSample::kHeight, "eq_views.png"));
}
