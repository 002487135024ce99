// The radio group: cells from the maxima's set bits, clicks flipping the bit of their cell, drawing each
// cell from the bit its click flips, the lowest half cell and double clicks.

#include "KT_View_Radio.h"

#include "KT_Colour.h"
#include "KT_RecordingContext.h"

#include "ViewFixture.h"

#include <string>

namespace {

TEST(RadioBits, FlagCountsAndFlippedBitsFollowTheSetBitsOfTheMaximum)
{
    EXPECT_EQ(KT_View_Radio::countFlagBits(1), 1);
    EXPECT_EQ(KT_View_Radio::countFlagBits(7.9f), 3);
    EXPECT_EQ(KT_View_Radio::countFlagBits(5), 2);
    EXPECT_EQ(KT_View_Radio::countFlagBits(0), 0);
    EXPECT_EQ(KT_View_Radio::countFlagBits(-3), 1);
    struct Case {
        int value, maximum, n, expected;
    };
    const Case cases[] = {
        { 0, 1, 0, 1 }, { 1, 1, 0, 0 }, { 0, 3, 1, 2 }, { 0, 5, 1, 4 }, { 4, 5, 1, 0 }, { 0, 0x28, 0, 8 },
        { 0, -1, 31, int(0x80000000u) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KT_View_Radio::flipBitForMaxValue(c.value, c.maximum, c.n), c.expected) << c.maximum << " " << c.n;
    LogCapture log;
    EXPECT_EQ(KT_View_Radio::flipBitForMaxValue(3, 5, 2), 3);
    EXPECT_NE(log.take().find("can't flipBitForMaxValue"), std::string::npos);
}

class Radios : public ViewFixture {
protected:
    /** A group of 30 x 90 bound to "Int" (maximum 1) and "Preset" (the given maximum), both 0. */
    KT_View_Radio* group(float presetMax)
    {
        param("Int")->max = 1;
        param("Preset")->max = presetMax;
        const KT_Rect bounds { 0, 0, 30, 90 };
        auto* radio = new KT_View_Radio(viewMan.get(), &bounds);
        viewMan->addControl(radio, nullptr);
        radio->setVisible(true, -1, false);
        radio->setEditState(0);
        radio->connectParameterPort(0, param("Int"));
        radio->connectParameterPort(1, param("Preset"));
        const float zero = 0;
        radio->ParameterValueSet(0, &zero);
        radio->ParameterValueSet(1, &zero);
        return radio;
    }
    /** A click in cell i of n at its top (hit-test cells are 90 / (n + 0.5) high). */
    void click(KT_View_Radio* radio, float y) { EXPECT_FALSE(radio->mouseDown({ 15, y }, 0)); }
};

TEST_F(Radios, TheTopCellSwitchesTheFirstParameterAndTheOthersFlipTheSecondsBits)
{
    KT_View_Radio* radio = group(3);
    EXPECT_EQ(radio->getCellCount(), 3);
    click(radio, 5);
    EXPECT_FLOAT_EQ(engineValue("Int"), 1);
    click(radio, 5);
    EXPECT_FLOAT_EQ(engineValue("Int"), 0);
    click(radio, 30);
    EXPECT_FLOAT_EQ(engineValue("Preset"), 1);
    click(radio, 55);
    EXPECT_FLOAT_EQ(engineValue("Preset"), 3);
    EXPECT_EQ(radio->getCombinedValue(), 6);
    click(radio, 30);
    EXPECT_FLOAT_EQ(engineValue("Preset"), 2);
    // The lowest half cell is beyond the last hit-test cell.
    click(radio, 85);
    EXPECT_FLOAT_EQ(engineValue("Preset"), 2);
    EXPECT_FLOAT_EQ(engineValue("Int"), 0);
    // A double click is one more click.
    radio->doubleClick({ 15, 5 }, 0);
    EXPECT_FLOAT_EQ(engineValue("Int"), 1);
}

TEST_F(Radios, EachCellShowsTheBitItsClickFlips)
{
    KT_View_Radio* radio = group(5); // bits 0 and 2: cells 1 and 2 of the group
    EXPECT_EQ(radio->getCellCount(), 3);
    click(radio, 55);
    EXPECT_FLOAT_EQ(engineValue("Preset"), 4);
    KT_Colour back(viewMan.get(), "back", 0x0000FFFF), hilite(viewMan.get(), "hilite", 0xFF0000FF),
        text(viewMan.get(), "text", 0x00FF00FF);
    radio->setColour(&back, 0);
    radio->setColour(&hilite, 3);
    radio->setColour(&text, 2);
    KT_RecordingContext context;
    radio->draw(&context);
    std::string calls;
    for (const std::string& call : context.calls())
        calls += call + "\n";
    // Cells of 30 high: the top two off, the last (bit 2 of "Preset") on.
    EXPECT_NE(calls.find("setColourRGBA 0 0 1 1\nfillRect 0 0 30 30"), std::string::npos) << calls;
    EXPECT_NE(calls.find("setColourRGBA 0 0 1 1\nfillRect 0 30 30 30"), std::string::npos) << calls;
    EXPECT_NE(calls.find("setColourRGBA 1 0 0 1\nfillRect 0 60 30 30"), std::string::npos) << calls;
    EXPECT_NE(calls.find("drawText 'On' 0 58 30 30"), std::string::npos) << calls;
    EXPECT_NE(calls.find("drawText 'Off' 0 28 30 30"), std::string::npos) << calls;
}

TEST_F(Radios, WithoutBoundPortsThereAreNoCellsAndClicksDoNothing)
{
    const KT_Rect bounds { 0, 0, 30, 90 };
    auto* radio = new KT_View_Radio(viewMan.get(), &bounds);
    viewMan->addControl(radio, nullptr);
    EXPECT_EQ(radio->getCellCount(), 0);
    EXPECT_FALSE(radio->mouseDown({ 15, 5 }, 0));
    KT_RecordingContext context;
    radio->draw(&context);
    for (const std::string& call : context.calls())
        EXPECT_EQ(call.find("drawText"), std::string::npos);
}

} // namespace
