// The control link: both controls follow one drag, Command or "switchProportionalCtrl" turns control 1
// round, a press on one control's modulation handle reaches that control only, typing reaches control 1
// and Enter copies its value to control 2, the active graphic's countdown, the setup lines.

#include "KT_View_ControlLink.h"

#include "KT_View_Knob.h"
#include "KT_View_Slider.h"

#include "ViewFixture.h"

#include <stdexcept>
#include <string>

namespace {

/** A test control whose press or release throws when it is told to. */
class Throwing : public TestControl {
public:
    using TestControl::TestControl;
    bool mouseDown(vec2 point, int modifiers) override
    {
        if (throwsAt == "down")
            throw std::runtime_error("the press failed");
        return TestControl::mouseDown(point, modifiers);
    }
    void mouseUp(vec2, int) override
    {
        if (throwsAt == "up")
            throw std::runtime_error("the release failed");
    }
    std::string throwsAt;
};

class Links : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        const KT_Rect rootBounds { 0, 0, 300, 300 };
        root = new TestControl(viewMan.get(), rootBounds);
        viewMan->addControl(root, nullptr);
        root->setVisible(true, -1, false);
        root->setEditState(0);
        param("Level")->min = -10;
        param("Level")->max = 10;
        knob = place<KT_View_Knob>({ 0, 0, 48, 48 }, root);
        knob->setName("LinkedKnob");
        knob->connectParameterPort(0, param("Float"));
        slider = place<KT_View_Slider>({ 12, 0, 24, 103 }, root);
        slider->setName("LinkedSlider");
        slider->connectParameterPort(0, param("Level"));
        link = place<KT_View_ControlLink>({ 0, 0, 48, 103 }, root);
        link->setLinkedControl(1, knob);
        link->setLinkedControl(2, slider);
    }
    /** Values of the knob's and the slider's parameters after a drag of the link by dy pixels. */
    std::pair<float, float> drag(float dy, int modifiers)
    {
        const float f0 = engineValue("Float"), l0 = engineValue("Level");
        const vec2 press { 24, 24 }; // the knob's centre, on the slider too
        link->mouseDown(press, modifiers);
        link->mouseDrag({ press.x, press.y + dy / 2 }, modifiers);
        link->mouseUp({ press.x, press.y + dy }, modifiers);
        return { engineValue("Float") - f0, engineValue("Level") - l0 };
    }

    TestControl* root = nullptr;
    KT_View_Knob* knob = nullptr;
    KT_View_Slider* slider = nullptr;
    KT_View_ControlLink* link = nullptr;
};

TEST_F(Links, ADragMovesBothAndCommandTurnsControlOneRound)
{
    auto [knobUp, sliderUp] = drag(-20, 0);
    EXPECT_GT(knobUp, 0);
    EXPECT_GT(sliderUp, 0);
    auto [knobCommand, sliderCommand] = drag(-20, KT_ViewControl::kModCommand);
    EXPECT_LT(knobCommand, 0);
    EXPECT_GT(sliderCommand, 0);
    link->setProperty("switchProportionalCtrl", 0, "YES");
    auto [knobSwitched, sliderSwitched] = drag(-20, KT_ViewControl::kModCommand);
    EXPECT_GT(knobSwitched, 0);
    EXPECT_GT(sliderSwitched, 0);
}

TEST_F(Links, APressOnControlTwosModulationHandleDragsOnlyControlTwo)
{
    slider->setDepthParameter(param("Depth"));
    const vec2 spot = slider->getSpotCentre();
    EXPECT_EQ(link->findModulationHandleHit(spot), KT_View_ControlLink::kHitControl2);
    EXPECT_EQ(link->findModulationHandleHit({ 24, 90 }), 0);
    const float f0 = engineValue("Float");
    link->mouseDown(spot, 0);
    link->mouseDrag({ spot.x, spot.y - 20 }, 0);
    link->mouseUp({ spot.x, spot.y - 20 }, 0);
    EXPECT_FLOAT_EQ(engineValue("Float"), f0);
}

TEST_F(Links, TypingReachesControlOneAndEnterCopiesItsValue)
{
    const float level = engineValue("Level");
    link->handleKeyEvent('5', 0);
    EXPECT_FLOAT_EQ(engineValue("Level"), level);
    EXPECT_TRUE(link->handleKeyEvent(13, 0));
    EXPECT_FLOAT_EQ(engineValue("Float"), 5);
    EXPECT_FLOAT_EQ(engineValue("Level"), 5);
}

TEST_F(Links, TheActiveGraphicStaysThreeTicksAfterTheLastWheelStep)
{
    link->mouseWheel(1, 0);
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_TRUE(link->isActive()) << tick;
        link->timer();
    }
    EXPECT_FALSE(link->isActive());
}

TEST_F(Links, SetupLinesNameTheLinkedControlsAndAMissingOneIsReported)
{
    link->setProperty("isMidiLearnable", 1, "no");
    const std::string text = written([&](std::FILE* f) { link->outputProperties(f); });
    EXPECT_NE(text.find("name='linkedControl1' id='1' value='LinkedKnob'"), std::string::npos) << text;
    EXPECT_NE(text.find("name='linkedControl2' id='1' value='LinkedSlider'"), std::string::npos);
    EXPECT_NE(text.find("name='isMidiLearnable' id='1' value='no'"), std::string::npos);
    testing::internal::CaptureStdout();
    link->setProperty("linkedControl2", 1, "Gone");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("WOOOPS... " + std::string(link->getName())
                  + " wants linkedControl2 Gone, but it doesn't exist..."),
        std::string::npos);
    EXPECT_EQ(link->getLinkedControl(2), nullptr);
    link->setProperty("linkedControl2", 1, "LinkedSlider");
    EXPECT_EQ(link->getLinkedControl(2), slider);
}

TEST_F(Links, ADeletedLinkedControlIsForgotten)
{
    slider->remove();
    delete slider;
    EXPECT_EQ(link->getLinkedControl(2), nullptr);
    drag(-10, 0); // reaches the knob alone
}

} // namespace

// One linked control failing at its press or its release leaves the other's press ended all the same: its host
// gesture ends and it is no longer mouse down, and the failure goes on to the caller.
TEST_F(Links, AControlThatFailsLeavesTheOthersPressEnded)
{
    auto* failing = make<Throwing>({ 0, 0, 48, 103 }, root);
    failing->connectParameterPort(0, param("Int"));
    const struct {
        const char* throwsAt;
        int failingLink; // the failing control is linked control 1 or 2; the knob is the other
    } cases[] = { { "down", 2 }, { "up", 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.throwsAt);
        link->setLinkedControl(c.failingLink, failing);
        link->setLinkedControl(3 - c.failingLink, knob);
        failing->throwsAt = c.throwsAt;
        viewInterface->gestures.clear();
        if (c.failingLink == 2) {
            EXPECT_THROW(link->dispatchMouseDown({ 24, 24 }, 0), std::runtime_error);
        } else {
            ASSERT_TRUE(link->dispatchMouseDown({ 24, 24 }, 0));
            EXPECT_THROW(link->dispatchMouseUp({ 24, 24 }, 0), std::runtime_error);
        }
        for (const char* name : { "Float", "Int" }) {
            std::vector<bool> gestures;
            for (const auto& g : viewInterface->gestures)
                if (g.id == param(name)->ParamID)
                    gestures.push_back(g.begin);
            EXPECT_EQ(gestures, (std::vector<bool> { true, false })) << name;
        }
        EXPECT_FALSE(knob->isMouseDown());
        EXPECT_FALSE(failing->isMouseDown());
        EXPECT_FALSE(link->isMouseDown());
        EXPECT_FALSE(viewMan->hasUndoGroupOpen());
    }
}
