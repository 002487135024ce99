// Editing the generic EQ view: a 221 x 117 view at (0, 0) at scale 1, so a band at frequency f and gain
// g has its handle box centred on (10 + 2 f, 58.5 - 2 g), 11.5 pixels wide and high; the output-gain
// box spans x 201..221 and, at 0 dB, y 48..68.

#include "KT_View_GenericEQ_View.h"

#include "GenericEQFixture.h"
#include "KT_Menu.h"
#include "KT_UndoObject.h"
#include "KT_ViewMan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using View = KT_View_GenericEQ_View;

// Shared helpers for the tests below: values are placed first, a mouse position is worked out from
// them, and then the mouse or menu calls are made. The expected numbers follow from 2 pixels per
// unit of frequency and 2 pixels per dB.
class GenericEQEdit : public GenericEQFixture {
protected:
    /** Bands 1 to 4 at the frequencies and gains, with Q 50. */
    void place(std::initializer_list<std::pair<float, float>> bands)
    {
        // The list fills the bands from the first one on, one port offset per entry. Bands beyond
        // the end of the list keep the values they had.
        int k = 0;
        for (const auto& b : bands) {
            set(View::kFreq + k, b.first);
            set(View::kGain + k, b.second);
            set(View::kQ + k, 50);
            ++k;
        }
    }
    // Frequency 60 and gain 6 give (130, 46.5). Screen y grows downwards, so a higher gain means a
    // smaller y.
    static vec2 handleOf(float frequency, float gain) { return { 10 + 2 * frequency, 58.5f - 2 * gain }; }
    void bindModes(int mode)
    {
        eq->connectParameterPort(View::kMode, param("EQ Mode"));
        eq->connectParameterPort(View::kActions, param("EQ Actions"));
        set(View::kMode, float(mode));
    }
    static std::vector<std::string> texts(const KT_Menu::Menu& menu)
    {
        std::vector<std::string> out;
        for (const auto& item : menu.getEntries()) {
            auto* sub = dynamic_cast<const KT_Menu::Menu*>(item.get());
            // A submenu is recognised first and marked with ">". An entry without text becomes
            // "-", so separators stay visible in the expected lists.
            out.push_back(sub ? ">" + sub->getTitle() : item->getText().empty() ? "-" : item->getText());
        }
        return out;
    }
};

} // namespace

TEST_F(GenericEQEdit, PressesPickTheLowerBandThenTheGainTriangle)
{
    // The third handle is centred on (130, 46.5) with a half size of 5.75, so an offset of 5.75
    // lies exactly on the edge and 6 is just past it. A press that hits nothing is still reported
    // as handled and leaves the selection at -1.
    place({ { 30, 0 }, { 30, 0 }, { 60, 6 }, { 90, -6 } });
    const struct {
        vec2 at;
        int modifiers;
        int selected;
        bool handled;
    } cases[] = {
        { handleOf(30, 0), 0, 0, true }, // two handles on top of each other: the lower band
        { handleOf(60, 6) + vec2 { 5.75f, 5.75f }, 0, 2, true }, // the border counts
        { handleOf(60, 6) + vec2 { 6, 0 }, 0, -1, true },
        { { 210, 50 }, 0, 6, true }, // the output gain: the band count
        { { 120, 110 }, 0, -1, true }, // nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eq->mouseDown(c.at, c.modifiers), c.handled) << c.at.x << "," << c.at.y;
        EXPECT_EQ(eq->getSelectedBand(), c.selected) << c.at.x << "," << c.at.y;
        // The release clears the selection, so each case starts without one left over from the
        // case before.
        eq->mouseUp(c.at, 0);
        EXPECT_EQ(eq->getSelectedBand(), -1);
    }
}

TEST_F(GenericEQEdit, DragsAreRelativeToThePressAndClamped)
{
    // Modifier 1 is the fine step, 2 edits Q, and 3 is both. Normally 40 pixels give 20 units of
    // frequency and 30 pixels give 30 of Q; fine mode gives 0.01 per pixel for either, hence 50.4
    // and 49.7.
    struct Case {
        const char* name;
        int modifiers;
        vec2 by;
        float frequency, gain, q;
    } cases[] = {
        { "right 40", 0, { 40, 0 }, 70, 0, 50 },
        { "fine right 40", 1, { 40, 0 }, 50.4f, 0, 50 },
        { "up 10", 0, { 0, -10 }, 50, 5, 50 },
        { "far up", 0, { 0, -500 }, 50, 24, 50 },
        { "far left", 0, { -500, 0 }, 0, 0, 50 },
        { "Q down 30", 2, { 0, 30 }, 50, 0, 20 },
        { "fine Q down 30", 3, { 0, 30 }, 50, 0, 49.7f },
        { "Q far down", 2, { 0, 300 }, 50, 0, 0 },
    };
    for (const Case& c : cases) {
        // The previous case moved the band, so it goes back to 50 before every press.
        place({ { 50, 0 } });
        const vec2 start = handleOf(50, 0);
        ASSERT_TRUE(eq->mouseDown(start, c.modifiers)) << c.name;
        // If the view added each offset to the current value, right 40 would end at 50 + 10 + 20 =
        // 80. Measured from the press it ends at 70.
        eq->mouseDrag(start + c.by * 0.5f, c.modifiers); // an intermediate step changes nothing at the end
        eq->mouseDrag(start + c.by, c.modifiers);
        eq->mouseUp(start + c.by, c.modifiers);
        EXPECT_NEAR(eq->getFrequency(0), c.frequency, 1e-4) << c.name;
        EXPECT_NEAR(eq->getGain(0), c.gain, 1e-4) << c.name;
        EXPECT_NEAR(eq->getQ(0), c.q, 1e-4) << c.name;
    }
}

TEST_F(GenericEQEdit, OptionMovesAllBandsEachClampedOnItsOwn)
{
    place({ { 10, 0 }, { 50, 20 }, { 95, -4 }, { 60, 0 } });
    ASSERT_TRUE(eq->mouseDown(handleOf(50, 20), 4));
    // 20 pixels right and 10 up are +10 in frequency and +5 dB for each band. Band 3 would reach
    // 105 and stops at 100, band 2 would reach 25 dB and stops at 24, and neither limit holds back
    // the other bands.
    eq->mouseDrag(handleOf(50, 20) + vec2 { 20, -10 }, 4);
    const float frequencies[] = { 20, 60, 100, 70 };
    const float gains[] = { 5, 24, 1, 5 };
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(eq->getFrequency(k), frequencies[k]) << k;
        EXPECT_FLOAT_EQ(eq->getGain(k), gains[k]) << k;
    }
    // The read-out follows the pressed band.
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->name, "Band 2");
}

TEST_F(GenericEQEdit, OutputGainStepsByTheMouseAndStopsAt36)
{
    place({ { 10, 0 }, { 20, 0 }, { 30, 0 }, { 40, 0 } }); // band 2 starts at 100, under the triangle
    ASSERT_TRUE(eq->mouseDown({ 210, 58 }, 0));
    // Two steps of 10 pixels up add 5 dB each, giving 10. The later jump of 238 pixels would add
    // 119 dB and ends at the limit of 36.
    eq->mouseDrag({ 210, 48 }, 0);
    eq->mouseDrag({ 210, 38 }, 0);
    EXPECT_FLOAT_EQ(eq->getOutputGain(), 10);
    eq->mouseDrag({ 210, -200 }, 0);
    EXPECT_FLOAT_EQ(eq->getOutputGain(), 36);
    eq->mouseUp({ 210, -200 }, 0);
    // Drawn and hit at +24 at most: the box now spans y 0..20.
    EXPECT_TRUE(eq->mouseDown({ 210, 5 }, 0));
    // A box that followed the full +36 dB would be centred at 58 - 72 = -14, above the view, and
    // the press at y 5 would miss it.
    EXPECT_EQ(eq->getSelectedBand(), 6);
}

TEST_F(GenericEQEdit, CommandClickResendsTheStoredValuesUnhandled)
{
    eq->connectParameterPort(View::kGain + 1, param("Gain Band 2"));
    engine->setParameterValue(param("Gain Band 2")->ParamID, false, 0);
    // The view holds 7 while the engine holds 0 (as after a dropped value).
    set(View::kGain + 1, 7);
    // Modifier 8 is the command key. The point lies on no handle, so the resend doesn't depend on
    // hitting a band.
    EXPECT_FALSE(eq->mouseDown({ 120, 110 }, 8));
    EXPECT_EQ(engineValue("Gain Band 2"), 7);
    EXPECT_EQ(eq->getSelectedBand(), -1);
}

TEST_F(GenericEQEdit, DoubleClickResetsOnlyTheGainInOneUndoStep)
{
    // Gain and Q are both bound, so a reset that also touched Q could reach the engine; Q must
    // still be 50 afterwards.
    eq->connectParameterPort(View::kGain + 2, param("Gain Band 3"));
    eq->connectParameterPort(View::kQ + 2, param("Q Band 3"));
    place({ { 20, 0 }, { 40, 0 }, { 60, 6 } });
    const float six = 6;
    // Hands 6 to the engine as the value that undo has to restore. This must not create an undo
    // step itself, which the next check confirms.
    eq->ParameterValueSet(View::kGain + 2, &six);
    ASSERT_EQ(viewMan->getUndoHistorySize(), 0);
    eq->doubleClick(handleOf(60, 6), 0);
    EXPECT_EQ(eq->getGain(2), 0);
    EXPECT_EQ(engineValue("Gain Band 3"), 0);
    EXPECT_EQ(eq->getQ(2), 50);
    EXPECT_EQ(eq->getFrequency(2), 60);
    ASSERT_EQ(viewMan->getUndoHistorySize(), 1);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "Change Parameter");
    viewMan->undo();
    EXPECT_EQ(engineValue("Gain Band 3"), 6);
    // Off every handle nothing changes.
    eq->doubleClick({ 120, 110 }, 0);
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
}

TEST_F(GenericEQEdit, MenuListsCopyPasteClearFormantsModesAndActions)
{
    bindModes(3); // "LP-BP-BP-HP": four bands, and the formant layouts are registered
    std::unique_ptr<KT_Menu::Menu> menu = eq->buildContextMenu();
    EXPECT_EQ(texts(*menu),
        (std::vector<std::string> { "Copy", "Paste", "-", "Clear", ">Preset Formants", "-", "-", "4 Peaks",
            "LS-Peak-Peak-HS", "LS-P-P-P-P-HS", "LP-BP-BP-HP", "4 Bandpasses", "Panned Bandpasses", "-", "boost", "-",
            "cut" }));
    EXPECT_TRUE(menu->findAction("LP-BP-BP-HP")->isChecked());
    EXPECT_FALSE(menu->findAction("4 Peaks")->isChecked());
    const KT_Menu::Menu* formants = menu->findSubMenu("Preset Formants");
    ASSERT_NE(formants, nullptr);
    ASSERT_EQ(formants->getNumItems(), 15);
    EXPECT_EQ(texts(*formants).front(), "Child A");
    EXPECT_EQ(texts(*formants).back(), "Male U");

    // Six bands: no formants.
    set(View::kMode, 2);
    // The number of bands is read when a menu is built. The menu made earlier in mode 3 stays
    // alive and is triggered below.
    EXPECT_EQ(eq->buildContextMenu()->findSubMenu("Preset Formants"), nullptr);

    // The lambda ends the capture before the checks run, while its text is kept in the returned
    // string.
    const std::string log = [&] {
        LogCapture capture;
        menu->findAction("4 Peaks")->trigger();
        menu->findAction("cut")->trigger();
        return capture.take();
    }();
    EXPECT_NE(log.find("handled perform menu is called. switching eq mode to 0"), std::string::npos);
    // "cut" is number 3 because the separators count as well: "-" is 0, "boost" 1, "-" 2, "cut" 3.
    EXPECT_NE(log.find("handled eqAction is called. Action 3"), std::string::npos);
    EXPECT_EQ(engineValue("EQ Mode"), 0);
    EXPECT_EQ(engineValue("EQ Actions"), 0); // the trigger falls back to none
    EXPECT_EQ(types(), (std::vector<int> { 0, 0, 0, 0 }));
}

TEST_F(GenericEQEdit, MaleESetsFourBands)
{
    bindModes(4);
    eq->fillFormantPresets();
    eq->applyFormantPreset("Male E");
    EXPECT_FLOAT_EQ(eq->getFrequency(0), 34.30078125f);
    EXPECT_EQ(eq->getGain(0), 0);
    EXPECT_EQ(eq->getQ(0), 70);
    // Presets are compared as positions on the frequency axis, not in hertz, so 2800 Hz is
    // converted first.
    EXPECT_FLOAT_EQ(eq->getFrequency(3), View::hertzToPosition(2800));
    EXPECT_EQ(eq->getGain(3), -12);
    EXPECT_EQ(eq->getQ(3), 47);
    EXPECT_EQ(eq->getFrequency(4), 25); // bands 5 to 8 untouched

    LogCapture capture;
    // An unknown preset name is logged and leaves the bands as they were.
    eq->applyFormantPreset("Robot");
    EXPECT_NE(capture.take().find("not in it?!?"), std::string::npos);
    EXPECT_EQ(eq->getGain(3), -12);
}

TEST_F(GenericEQEdit, CopyPasteAndClearUseBoundPortsOnly)
{
    eq->connectParameterPort(View::kGain, param("Gain Band 1"));
    eq->connectParameterPort(View::kQ, param("Q Band 1"));
    place({ { 40, 5 } });
    set(View::kGain + 1, 9); // unbound: copied as 0, never pasted
    // This menu is built before the copy, and its Paste action is still the one triggered later.
    // The enabled state is checked on a newly built menu.
    std::unique_ptr<KT_Menu::Menu> menu = eq->buildContextMenu();
    menu->findAction("Copy")->trigger();
    ASSERT_TRUE(View::copyBufferFilled());
    // The copy buffer is static, so all views share it. It is indexed by port, and an unbound port
    // is stored as 0 rather than as the value the view holds.
    EXPECT_EQ(View::getCopyBuffer()[View::kGain], 5);
    EXPECT_EQ(View::getCopyBuffer()[View::kQ], 50);
    EXPECT_EQ(View::getCopyBuffer()[View::kGain + 1], 0);
    EXPECT_TRUE(eq->buildContextMenu()->findAction("Paste")->isEnabled());

    menu->findAction("Clear")->trigger();
    EXPECT_EQ(eq->getGain(0), 0);
    EXPECT_EQ(eq->getQ(0), 0);
    // Neither Clear nor Paste touches an unbound port, so the 9 survives both, although the buffer
    // holds 0 for it.
    EXPECT_EQ(eq->getGain(1), 9);
    menu->findAction("Paste")->trigger();
    EXPECT_EQ(eq->getGain(0), 5);
    EXPECT_EQ(eq->getQ(0), 50);
    EXPECT_EQ(engineValue("Gain Band 1"), 5);
    EXPECT_EQ(eq->getGain(1), 9);
}
