// The encoder light: the wheel's wrapping detents, the engine's position, the button with its release
// countdown and latch, the colour polled from three meters, and its two looks.

#include "KT_View_EncoderRGB.h"

#include "KT_RecordingContext.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cmath>

namespace {

/** Records what the encoder sends instead of reaching an engine. */
class Encoder : public KT_View_EncoderRGB {
public:
    Encoder(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_View_EncoderRGB(viewMan, &bounds)
    {
    }
    // Nothing is passed on to the base class, so the list holds the encoder's own sends in their
    // order, and a state change seen after a send comes from the encoder itself.
    void ParameterValueSet(int port, const void* value) override
    {
        // The value arrives as an untyped pointer and is read as a float here; storing a copy
        // keeps the record good after the caller's variable is gone.
        sent.push_back({ port, *static_cast<const float*>(value) });
    }
    std::vector<std::pair<int, float>> sent;
};

using Sent = std::vector<std::pair<int, float>>;

class Encoders : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        encoder = make<Encoder>({ 0, 0, 64, 64 });
    }
    Encoder* encoder = nullptr;
};

TEST_F(Encoders, TheWheelWrapsIntoTwentyFourDetentsAndSendsEachStep)
{
    struct Case {
        int from, steps, to;
    };
    // Worked modulo 24: 5 + 50 = 55, less 48 gives 7; 2 - 30 = -28, plus 48 gives 20, so negative
    // sums must also land in 0 to 23. Zero steps stay on 9 and still send it.
    const Case cases[] = { { 5, 50, 7 }, { 2, -30, 20 }, { 23, 1, 0 }, { 0, -1, 23 }, { 9, 0, 9 } };
    for (const Case& c : cases) {
        const float start = float(c.from);
        encoder->setParameterValue(KT_View_EncoderRGB::kPosition, &start);
        encoder->sent.clear();
        LogCapture log;
        encoder->mouseWheel(float(c.steps), 0);
        EXPECT_EQ(encoder->getDetent(), c.to) << c.from << ' ' << c.steps;
        EXPECT_EQ(encoder->sent, (Sent { { 0, float(c.to) } }));
        EXPECT_NE(log.take().find("KT_View_EncoderRGB::mouseWheel " + std::to_string(c.to) + "."), std::string::npos);
    }
    // The engine's position is rounded, not wrapped, until the next step.
    const float engine = 23.5f;
    encoder->setParameterValue(KT_View_EncoderRGB::kPosition, &engine);
    // 24 is one past the last detent. Only this check shows the missing wrap, as the step below
    // ends on 1 from 24 and from 0 alike.
    EXPECT_EQ(encoder->getDetent(), 24);
    encoder->mouseWheel(1, 0);
    EXPECT_EQ(encoder->getDetent(), 1);
}

TEST_F(Encoders, AHeldPressReleasesAfterThreeTicksAndAgainOnMouseUp)
{
    EXPECT_FALSE(encoder->mouseDown({ 10, 10 }, 0));
    EXPECT_TRUE(encoder->isPressed());
    encoder->timer();
    encoder->timer();
    EXPECT_EQ(encoder->sent, (Sent { { 4, 1 } }));
    encoder->timer();
    EXPECT_FALSE(encoder->isPressed());
    encoder->mouseUp({ 10, 10 }, 0);
    // Port 4 carries 1 for a press and 0 for a release. The mouse up sends its 0 although the
    // third tick has already released the button, so a receiver has to accept a repeated 0.
    EXPECT_EQ(encoder->sent, (Sent { { 4, 1 }, { 4, 0 }, { 4, 0 } }));
    EXPECT_FALSE(encoder->acceptsDoubleClick());
}

TEST_F(Encoders, AControlClickLatchesAndTheNextClickReleasesOnlyOnItsMouseUp)
{
    EXPECT_TRUE(encoder->mouseDown({ 10, 10 }, 2));
    encoder->mouseUp({ 10, 10 }, 2);
    // Five ticks are more than the three that end a plain press, so a latched one is shown to
    // ignore the countdown.
    for (int i = 0; i < 5; ++i)
        encoder->timer();
    EXPECT_TRUE(encoder->isPressed());
    EXPECT_EQ(encoder->sent, (Sent { { 4, 1 } }));
    EXPECT_TRUE(encoder->mouseDown({ 10, 10 }, 0)); // only unlatches
    EXPECT_EQ(encoder->sent.size(), 1u);
    encoder->mouseUp({ 10, 10 }, 0);
    EXPECT_FALSE(encoder->isPressed());
    EXPECT_EQ(encoder->sent, (Sent { { 4, 1 }, { 4, 0 } }));
}

TEST_F(Encoders, TheRingAndThePadShowTheColourOfTheMeters)
{
    const float red = 0.8f, blue = 0.25f;
    encoder->setParameterValue(KT_View_EncoderRGB::kRed, &red);
    encoder->setParameterValue(KT_View_EncoderRGB::kBlue, &blue);
    auto callsOf = [&](bool pad, bool pressed) {
        encoder->setProperty("Pad Mode", 0, pad ? "YES" : "NO");
        // The press goes through the mouse handlers and only on a change, so the state carries
        // over from one call of the lambda to the next.
        if (pressed != encoder->isPressed()) {
            if (pressed)
                encoder->mouseDown({}, 0);
            else
                encoder->mouseUp({}, 0);
        }
        KT_RecordingContext context;
        encoder->draw(&context);
        return context.calls();
    };
    auto has = [](const std::vector<std::string>& calls, const char* call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    const auto ring = callsOf(false, false);
    // A stroke 6 wide at radius 25.8 reaches out to 28.8, the radius of the filled circle when
    // pressed. Green was never set and counts as 0.
    EXPECT_TRUE(has(ring, "strokeCircle 32 32 25.8 6"));
    EXPECT_TRUE(has(ring, "setColourRGBA 0.8 0 0.25 1"));
    EXPECT_TRUE(has(callsOf(false, true), "fillCircle 32 32 28.8"));
    const auto pad = callsOf(true, false);
    // A 4 wide stroke centred on a rectangle inset by 2 covers 0 to 4, which leaves 56 x 56 for
    // the fainter fill; pressed, the fill takes all 64.
    EXPECT_TRUE(has(pad, "strokeRect 2 2 60 60 4"));
    EXPECT_TRUE(has(pad, "setColourRGBA 0.8 0 0.25 0.3"));
    EXPECT_TRUE(has(pad, "fillRect 4 4 56 56"));
    EXPECT_TRUE(has(callsOf(true, true), "fillRect 0 0 64 64"));
}

} // namespace
