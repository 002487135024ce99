// The generic EQ view's model over the test EQ module: ports, band layouts from the "EQ Mode" value
// names, the meter poll and the value read-out.

#include "KT_View_GenericEQ_View.h"

#include "GenericEQFixture.h"
#include "KT_DisplayRecord.h"
#include "KT_RecordingContext.h"
#include "KT_ViewMan.h"
#include "KT_View_Property.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using View = KT_View_GenericEQ_View;

class GenericEQTest : public GenericEQFixture {
protected:
    // The mode names are a parameter so that a derived fixture can build the test module with
    // other names before the view is bound to it.
    explicit GenericEQTest(std::vector<std::string> modes = standardModes())
        : GenericEQFixture(std::move(modes))
    {
    }
};

/** What the log says while f runs. */
template <class F>
std::string logged(F f)
{
    LogCapture log;
    f();
    return log.take();
}

// Mode 0 has a name the view knows and mode 1 has not, so the default mode, 1, lands on the
// unknown one.
class GenericEQUnknownMode : public GenericEQTest {
protected:
    GenericEQUnknownMode()
        : GenericEQTest({ "4 Peaks", "Tilted" })
    {
    }
};

} // namespace

TEST_F(GenericEQTest, RegistryRowPortsSlotsAndStartingValues)
{
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("GenericEQ_View", nullptr));
    auto* view = dynamic_cast<View*>(made.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(made->getPosition()->w, 221);
    EXPECT_EQ(made->getPosition()->h, 117);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test; the rest of the name is left open.
    EXPECT_EQ(std::string(made->getName()).rfind("EQ_Generic_View ", 0), 0u);
    ASSERT_EQ(made->getNumPorts(), 52);
    // Ports count bands from 0 and names from 1: the gains start at 8, so band8 is 8 + 7 = 15, and
    // its Q is 16 + 7 = 23. A meter port lies 25 above its set port: 23 + 25 = 48, 24 + 25 = 49.
    const struct {
        int port;
        const char* name;
        int kind;
    } ports[] = { { 0, "Freq band1", 1 }, { 15, "Gain band8", 1 }, { 23, "Q band8", 1 }, { 24, "Output Gain", 1 },
        { 25, "Freq band1 M", 3 }, { 48, "Q band8 M", 3 }, { 49, "Output Gain M", 3 }, { 50, "EQ Mode", 0 },
        { 51, "EQ Actions", 0 } };
    for (const auto& p : ports) {
        const KT_PortDescriptor* d = made->getPortDescriptor(p.port);
        ASSERT_NE(d, nullptr) << p.port;
        EXPECT_STREQ(d->name, p.name);
        ASSERT_EQ(d->numKinds, 1);
        EXPECT_EQ(d->kinds[0], p.kind) << p.name;
    }
    EXPECT_STREQ(made->getColourSlotName(31), "GainHanlde");
    EXPECT_STREQ(made->getGraphicSlotName(4), "Highpass (SVG-Anim)");

    // Frequencies spread 0, 100, 50, ...; the six-band fallback until a mode applies.
    EXPECT_EQ(view->getFrequency(0), 0);
    EXPECT_EQ(view->getFrequency(1), 100);
    // The starting values fit 100 divided by the band index, 100 / 2 = 50 and 100 / 7 = 14.29;
    // band 0 can't follow that and starts at 0.
    EXPECT_FLOAT_EQ(view->getFrequency(7), 100.0f / 7);
    EXPECT_EQ(view->getBandCount(), 6);
    EXPECT_EQ(view->getCurrentMode(), -1);

    // Only the band values and the output gain can be read back, from the view's own store.
    set(View::kQ + 2, 42);
    set(View::kOutputGain, -3);
    EXPECT_EQ(*static_cast<const float*>(eq->getPortValue(View::kQ + 2)), 42);
    EXPECT_EQ(*static_cast<const float*>(eq->getPortValue(View::kOutputGain)), -3);
    // Meter and mode ports give null rather than a value, so a caller has to test the pointer
    // before reading through it.
    EXPECT_EQ(eq->getPortValue(View::kFreqM), nullptr);
    EXPECT_EQ(eq->getPortValue(View::kMode), nullptr);
}

TEST_F(GenericEQTest, PropertiesFollowTheFontOnes)
{
    KT_View_Property records[KT_View_Property::kTableSize];
    const int n = eq->getProperties(records, KT_View_Property::kTableSize);
    // Stops the test on a wrong count, because the checks below read up to index 11 and need
    // twelve filled records.
    ASSERT_EQ(n, 12);
    EXPECT_STREQ(records[4].name, "MeterLineWidth");
    EXPECT_EQ(*static_cast<float*>(records[4].value), 1.0f); // starts apart from its default 0.1
    EXPECT_STREQ(records[6].name, "HandleSize");
    EXPECT_EQ(records[6].minimum, 5);
    EXPECT_STREQ(records[11].name, "BandOutlineCompleteEQ");
    EXPECT_EQ(records[11].kind, KT_View_Property::kBool);
}

TEST_F(GenericEQTest, ModeNamesRegisterLayouts)
{
    // The capture has to exist before the port is connected, since the layouts are built and
    // logged during that call.
    LogCapture log;
    eq->connectParameterPort(View::kMode, param("EQ Mode"));
    const std::string text = log.take();
    ASSERT_NE(eq->getParamInfo(View::kMode), nullptr);
    ASSERT_EQ(eq->getConfigurations().size(), 6u) << text;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(eq->getConfigurations()[size_t(i)]->id, i);
    EXPECT_NE(text.find("addFilterConfigurationForName is called with id 3 and string LP-BP-BP-HP"), std::string::npos);
    EXPECT_NE(text.find("adding configuration for id 5, Panned Bandpasses"), std::string::npos);
    EXPECT_TRUE(eq->hasFormantLayout());
    // Binding hands over the engine's value, the default 1.
    EXPECT_EQ(eq->getCurrentMode(), 1);
    EXPECT_EQ(types(), (std::vector<int> { 2, 0, 0, 4 }));

    // The logged name of mode 3, LP-BP-BP-HP, matches its types 3, 1, 1, 5. Fractions are rounded
    // to the nearest mode: 2.4 gives mode 2 with its six bands. The rows made of types 1, 3 and 5
    // report separate bands, those of 0, 2 and 4 do not.
    const struct {
        float value;
        std::vector<int> types;
        bool separate;
    } cases[] = {
        { 3, { 3, 1, 1, 5 }, true },
        { 0, { 0, 0, 0, 0 }, false },
        { 2.4f, { 2, 0, 0, 0, 0, 4 }, false },
        { 4.6f, { 1, 1, 1, 1 }, true }, // rounded to 5
        { 4, { 1, 1, 1, 1 }, true },
    };
    for (const auto& c : cases) {
        set(View::kMode, c.value);
        EXPECT_EQ(types(), c.types) << c.value;
        EXPECT_EQ(eq->hasSeparateBands(), c.separate) << c.value;
    }
    // Modes 5 and 4 share the types 1, 1, 1, 1, so the loop can't tell whether the last row took
    // effect; the mode number can.
    EXPECT_EQ(eq->getCurrentMode(), 4);
}

TEST_F(GenericEQTest, ModeBeforeBindingWaitsForTheLayouts)
{
    EXPECT_NE(logged([&] { set(View::kMode, 3); }).find("no ports yet?"), std::string::npos);
    // The value is kept as pending instead of being dropped, while the band count stays at the
    // fallback's six.
    EXPECT_EQ(eq->getPendingMode(), 3);
    EXPECT_EQ(eq->getBandCount(), 6);
    KT_RecordingContext context;
    // Every draw tries again while unbound.
    EXPECT_NE(logged([&] { eq->draw(&context); }).find("no ports yet?"), std::string::npos);
    EXPECT_FALSE(eq->configurationsBuilt());
}

TEST_F(GenericEQUnknownMode, UnknownNamesFallBackToSixBands)
{
    const std::string text = logged([&] { eq->connectParameterPort(View::kMode, param("EQ Mode")); });
    EXPECT_NE(text.find("Error: no configuration found for mode: Tilted."), std::string::npos);
    // The unknown name adds no layout, so the list is shorter than the list of modes and mode 1
    // has no entry to find.
    EXPECT_EQ(eq->getConfigurations().size(), 1u);
    EXPECT_FALSE(eq->hasFormantLayout());
    // The default 1 is "Tilted": the fallback, logged.
    EXPECT_NE(text.find("no matching filter configuration found for mode: 1. will use 6 band as fallback"),
        std::string::npos);
    EXPECT_EQ(types(), (std::vector<int> { 2, 0, 0, 0, 0, 4 }));

    set(View::kMode, 0);
    EXPECT_EQ(types(), (std::vector<int> { 0, 0, 0, 0 }));
    // The current mode again changes nothing and logs nothing.
    EXPECT_EQ(logged([&] { set(View::kMode, 0); }).find("configuration"), std::string::npos);
    EXPECT_EQ(types(), (std::vector<int> { 0, 0, 0, 0 }));
}

TEST_F(GenericEQTest, BandValueReadOut)
{
    // Twelve steps of frequency make an octave above 55 Hz: 36 gives 55 * 2^3 = 440, and 77 gives
    // 55 * 2^(77/12), about 4699, shown as 4.70 kHz. Hertz are printed whole, kilohertz and
    // decibels with two decimals.
    const struct {
        float frequency;
        float gain;
        const char* text;
    } cases[] = {
        { 36, 0, "0.00 dB @ 440 Hz" },
        { 77, 0, "0.00 dB @ 4.70 kHz" },
        { 0, 0, "0.00 dB @ 55 Hz" },
        { 12, -3.5f, "-3.50 dB @ 110 Hz" },
        { 100, 24, "24.00 dB @ 17.74 kHz" },
        { 1e30f, 0, "0.00 dB @ 1000000.06 kHz" }, // far out of range: held, not undefined
    };
    eq->setSelectedBand(2);
    for (const auto& c : cases) {
        set(View::kFreq + 2, c.frequency);
        set(View::kGain + 2, c.gain);
        // The text is made from the values the view holds, so both are set first. Index 2 is shown
        // as "Band 3".
        eq->showBandValue(2);
        const KT_DisplayRecord* r = viewMan->getDisplayRecord(0);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->name, "Band 3");
        EXPECT_STREQ(r->value, c.text) << c.frequency;
        EXPECT_EQ(r->state, 1);
    }
}

TEST_F(GenericEQTest, MeterPortsAreClampedAndPolled)
{
    // The port is bound before the values are pushed because the poll further down reads the meter
    // through this connection.
    eq->connectParameterPort(View::kGainM, param("Gain band1 M"));
    set(View::kGainM, 30);
    EXPECT_EQ(eq->getGainM(0), 24);
    set(View::kGainM, -30);
    EXPECT_EQ(eq->getGainM(0), -24);
    // Values on the other ports are taken as they come.
    set(View::kGain, 30);
    EXPECT_EQ(eq->getGain(0), 30);

    engine->module->setMeter(7.5f);
    eq->timer();
    // 7.5 was set only in the module, and the view still held -24, so the new value can only have
    // come in through the timer.
    EXPECT_EQ(eq->getGainM(0), 7.5f);
    // "Output Gain M" keeps what was pushed; the poll leaves it alone.
    set(View::kOutputGainM, 4);
    eq->timer();
    EXPECT_EQ(eq->getOutputGainM(), 4);
}

TEST_F(GenericEQTest, ScaleFollowsTheBounds)
{
    eq->changeBounds(false, 0, 0, 221, 117); // edges move outward: 442 x 234
    // The scale is the size over the default one: 442 / 221 and 234 / 117 both give 2.
    EXPECT_FLOAT_EQ(eq->getScaleX(), 2);
    EXPECT_FLOAT_EQ(eq->getScaleY(), 2);
    // The factors multiply the present scale instead of replacing it: 2 * 0.5 = 1 across and 2 *
    // 0.25 = 0.5 down.
    eq->scaleBy(false, false, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(eq->getScaleX(), 1);
    EXPECT_FLOAT_EQ(eq->getScaleY(), 0.5f);
}

TEST_F(GenericEQTest, HertzAndPositionsMeetAtTheNotes)
{
    const struct {
        float position, hertz;
    } cases[] = { { 0, 55 }, { 36, 440 }, { 48, 880 }, { 100, 17740.0f } };
    for (const auto& c : cases) {
        // The tolerance is relative, a thousandth of the pitch: 0.055 Hz at 55 but 17.74 Hz at the
        // top. The way back is held to a fixed 0.15 of a position.
        EXPECT_NEAR(View::positionToHertz(c.position), c.hertz, c.hertz * 0.001f) << c.position;
        EXPECT_NEAR(View::hertzToPosition(c.hertz), c.position, 0.15f) << c.hertz; // the fast logarithm's error
    }
    // No tolerance here: 440 Hz has to return exactly 36, where the loop above would let 35.9
    // pass.
    EXPECT_EQ(View::hertzToPosition(440), 36);
}
