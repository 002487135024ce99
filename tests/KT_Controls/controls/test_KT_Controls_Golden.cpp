// Knobs and a slider dressed with sample images, drawn off-screen and compared with a golden PNG (see
// GoldenImage.h for the tolerance; KT_UPDATE_GOLDENS=1 rewrites it).

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_Colour.h"
#include "KT_View_Knob.h"
#include "KT_View_Slider.h"
#include "KtControlSamples.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string goldenPath(const std::string& name)
{
    // The variable may be unset, and a string or path must not be built from a null pointer, so
    // the working directory stands in.
    const char* root = std::getenv("KT_TEST_DATA");
    return (std::filesystem::path(root ? root : ".") / "data" / "golden" / name).string();
}

class ControlGolden : public ViewFixture {
protected:
    KT_Colour* colour(const char* name, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    }
    template <typename Control>
    Control* place(const KT_Rect& bounds, const char* parameter)
    {
        // The control has no parent and its port 0 is bound here, so the value the test sends to
        // port 0 afterwards belongs to the named parameter.
        auto* c = new Control(viewMan.get(), &bounds);
        viewMan->addControl(c, nullptr);
        c->setVisible(true, -1, false);
        c->setEditState(0);
        c->connectParameterPort(0, param(parameter));
        return c;
    }
};

} // namespace

TEST_F(ControlGolden, KnobsAtThreeValuesAModulatedKnobAndASlider)
{
    const KtControlSamples samples = makeControlSamples(*viewMan, home.path());
    KT_CG_Context context(250, 110);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, 250, 110 });

    KT_parameter* value = param("Float");
    // The range is set before any knob is bound, so that 0, 50 and 100 are the lower end, the
    // middle and the upper end.
    value->min = 0;
    value->max = 100;
    const float positions[] = { 0, 50, 100 };
    for (int i = 0; i < 3; ++i) {
        // The knobs start at x = 8, 64 and 120; each is 48 wide, which leaves gaps of 8 and ends
        // the row at 168, clear of the slider at 200.
        auto* knob = place<KT_View_Knob>({ 8 + 56.0f * float(i), 8, 48, 48 }, "Float");
        knob->setGraphic(samples.knobBackground, 0);
        knob->setGraphic(samples.knobCap, 1);
        knob->setGraphic(samples.knobPointer, 2);
        knob->setProperty("pointerSize", 0, "16");
        knob->setProperty("pointerRadius", 0, "75");
        knob->ParameterValueSet(0, &positions[i]);
        knob->draw(&context);
    }

    // Registered by name only and never handed to the knob, unlike the slider's colours further
    // down.
    colour("ModMatrixBeamOver", 0xe07010ff);
    auto* modulated = place<KT_View_Knob>({ 8, 60, 48, 48 }, "Level");
    modulated->setGraphic(samples.knobBackground, 0);
    const float level = 0.25f;
    modulated->ParameterValueSet(0, &level);
    KT_parameter* depth = param("Depth");
    // The maximum is set before the value, so that the depth of 40 lies inside the range.
    depth->max = 100;
    engine->setParameterValue(depth->ParamID, false, 40);
    // The message names the modulated parameter by its ParamID and carries the depth parameter as
    // data; it has to arrive before the knob is drawn.
    modulated->receiveMessage(nullptr, KT_View_ModClient::kMessageModulation, param("Level")->ParamID, depth);
    modulated->draw(&context);
    // The overlay is a pass of its own, and as the controls are drawn directly here, the test must
    // call it after draw.
    modulated->drawPostOverlay(&context);

    auto* slider = place<KT_View_Slider>({ 200, 8, 24, 96 }, "Width");
    slider->setGraphic(samples.sliderHandle, 2);
    slider->setColour(colour("sliderBorder", 0x303040ff), 1);
    slider->setColour(colour("sliderBar", 0x40a040ff), 2);
    const float width = 0.6f;
    slider->ParameterValueSet(0, &width);
    slider->draw(&context);

    // Anti-aliased edges may round apart by 3 of 255 per channel; at most 0.2 % of the pixels may differ more.
    const GoldenTolerance tolerance { 3, 0.002 };
    // The picture has 250 x 110 = 27500 pixels, so up to 55 of them may exceed the channel
    // tolerance.
    EXPECT_TRUE(matchesGolden(context, goldenPath("controls.png"), tolerance));
}
