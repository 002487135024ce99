/*
 * Checks how a value display turns the parameter on its port 0 into text, and how its format,
 * alternative units, timer and properties behave. The fixture hands out visible displays with
 * nothing connected; a test then sets properties, connects a parameter and changes the value in
 * the engine. Results are read back as value text, recorded draw calls, written property lines or
 * menu items. Type registration runs ahead of the base set-up, and the last test relies on it to
 * create a control by its type name.
 */
#include "KT_RecordingContext.h"
#include "KT_ValueToString.h"
#include "KT_View_ValueDisplay.h"

#include "ViewFixture.h"

#include <cmath>

namespace {

class ValueDisplays : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_ValueDisplay::registerType();
        ViewFixture::SetUp();
    }
    // Port 0 stays unconnected here, so a test can set properties or alter the parameter first and
    // then see what the connection itself changes. The display is handed to viewMan, and the tests
    // do not delete it.
    KT_View_ValueDisplay* display()
    {
        const KT_Rect bounds { 0, 0, 64, 12 };
        auto* d = new KT_View_ValueDisplay(viewMan.get(), &bounds);
        viewMan->addControl(d, nullptr);
        d->setVisible(true, -1, false);
        d->setEditState(0);
        return d;
    }
    // Writes to the engine and not to the display, which has to pick the value up by itself. The
    // name must exist, since the lookup result is dereferenced.
    void setEngine(const char* name, float value) { engine->setParameterValue(param(name)->ParamID, false, value); }
    std::vector<std::string> drawnTexts(KT_View_ValueDisplay* d)
    {
        KT_RecordingContext context;
        d->draw(&context);
        std::vector<std::string> texts;
        // rfind with position 0 can match only at the start, so this is a prefix test and other
        // drawing calls are dropped.
        for (const std::string& call : context.calls())
            if (call.rfind("drawText", 0) == 0)
                texts.push_back(call);
        return texts;
    }
};

TEST_F(ValueDisplays, NumbersAndTimesByTheirFormat)
{
    // With "Seconds", values below one are shown in milliseconds: 0.25 becomes 250 and, with two
    // decimals, "250.00ms". The value 1.0 already counts as seconds, and zero falls on the
    // millisecond side.
    struct Case {
        const char* format;
        int decimals;
        float value;
        const char* text;
    } cases[] = {
        { "Seconds", 2, 0.25f, "250.00ms" },
        { "Seconds", 2, 1.5f, "1.50s" },
        { "Seconds", 0, 1.0f, "1s" },
        { "Seconds", 1, 0.0f, "0.0ms" },
        { "None", 3, -2.5f, "-2.500" },
        { "None", 0, 4.0f, "4" },
        { "Bogus", 1, 4.0f, "4.0" }, // an unknown format name is format 0
    };
    // One display serves all the cases. Properties persist between them, so each case sets both
    // the format and the decimals.
    KT_View_ValueDisplay* d = display();
    d->connectParameterPort(0, param("Float"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.text);
        d->setProperty("Text Format", 0, c.format);
        d->setProperty("Decimal Places", 0, std::to_string(c.decimals).c_str());
        setEngine("Float", c.value);
        EXPECT_EQ(d->getValueText(), c.text);
    }
    // Starting from a format other than 0 makes the check meaningful: the unknown name must reset
    // it, not merely leave it alone.
    d->setProperty("Text Format", 0, "Seconds");
    d->setProperty("Text Format", 0, "Alternative"); // only the spelling the format list uses counts
    EXPECT_EQ(d->getTextFormat(), 0);
}

// A converter named on the skin's PARAMETER line (valuestring) gives the value its unit, whatever the format;
// the parameter itself keeps its own description.
TEST_F(ValueDisplays, TheSkinsConverterGivesTheUnit)
{
    KT_View_ValueDisplay* d = display();
    d->setProperty("Text Format", 0, "Seconds");
    d->connectParameterPort(0, param("Float"));
    const KT_ValueToString::PercentConverter percent;
    // The port holds a plain pointer to a local object, so it is set back to nullptr before the
    // test ends.
    d->getPort(0)->converter = &percent;
    setEngine("Float", 0.25f);
    // The converter adds the unit without scaling: 0.25 stays 0.25 and does not become 25. Once it
    // is removed, the "Seconds" format applies again.
    EXPECT_EQ(d->getValueText(), "0.25%");
    d->getPort(0)->converter = nullptr;
    EXPECT_EQ(d->getValueText(), "250ms");
}

TEST_F(ValueDisplays, ATextParameterAlwaysShowsItsText)
{
    KT_View_ValueDisplay* d = display();
    d->setProperty("Text Format", 0, "Seconds");
    viewInterface->setStringParameterById(param("Text")->ParamID, "words");
    d->connectParameterPort(0, param("Text"));
    // Connecting a text parameter replaces the "Seconds" format chosen earlier. Setting "None"
    // afterwards must not hide the text either.
    EXPECT_EQ(d->getTextFormat(), KT_View_ValueDisplay::kFormatGeneric);
    EXPECT_EQ(d->getValueText(), "words");
    d->setProperty("Text Format", 0, "None");
    EXPECT_EQ(d->getValueText(), "words");
    const auto texts = drawnTexts(d);
    ASSERT_EQ(texts.size(), 1u);
    // Only the start is compared, because the recorded call may go on with its other arguments.
    EXPECT_EQ(texts[0].rfind("drawText 'words'", 0), 0u) << texts[0];

    KT_View_ValueDisplay* unbound = display();
    EXPECT_EQ(unbound->getValueText(), "");
    EXPECT_TRUE(drawnTexts(unbound).empty());
}

TEST_F(ValueDisplays, TheConnectionTakesTheRangeAndTheSmallestAlternativeUnit)
{
    KT_parameter* p = param("Float");
    // The units are listed out of order and before the connection, which picks the smallest of 6,
    // 4 and 5, not the first.
    p->numAlternatives = 3;
    p->alternatives[0] = 6;
    p->alternatives[1] = 4;
    p->alternatives[2] = 5;
    KT_View_ValueDisplay* d = display();
    d->setProperty("Text Format", 0, "Alterantive");
    d->connectParameterPort(0, p);
    EXPECT_TRUE(d->isTimerClient());
    EXPECT_EQ(d->getShownValue(), p->defaultValue);
    ASSERT_TRUE(d->hasAlternative());
    EXPECT_EQ(d->getAlternativeUnit(), 4);

    // A later "Alt Format" line keeps its unit; an unknown name changes nothing.
    d->setProperty("Alt Format", 1, "Decibel");
    // "Decibel" is unit 6. The unknown name that follows must leave that 6 in place and not fall
    // back to 4.
    d->setProperty("Alt Format", 1, "Furlongs");
    EXPECT_EQ(d->getAlternativeUnit(), 6);
    d->setName("Show");
    const std::string lines = written([&](std::FILE* f) { d->outputProperties(f); });
    // The leading line break proves that the entry starts a line of its own.
    EXPECT_NE(lines.find("\nPROPERTY control='Show' name='Alt Format' id='1' value='Decibel'"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("name='Text Format' id='0' value='Alterantive'"), std::string::npos) << lines;

    // The edit menu lists the units in ascending order, the selected one ticked; choosing one selects it.
    viewMan->beginMenu(d, { 1, 1 }, KT_ViewControl::kEditMenuTag);
    d->performEditMenu({ 1, 1 }, false);
    // These are pointers to the menu's items, not copies, so the menu must not be rebuilt before
    // the last handleMenuItem call below.
    std::vector<const KT_MenuItem*> units;
    for (const KT_MenuItem& item : viewMan->getMenuItems())
        if (item.id == KT_View_ValueDisplay::kMenuAltFormat)
            units.push_back(&item);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_STREQ(units[0]->text, "Hertz");
    EXPECT_STREQ(units[1]->text, "Milliseconds");
    EXPECT_STREQ(units[2]->text, "Decibel");
    EXPECT_TRUE(units[2]->flags & KT_ViewMan::kFlagChecked);
    EXPECT_FALSE(units[0]->flags & KT_ViewMan::kFlagChecked);
    // Units 4, 5 and 6 sit at indices 0, 1 and 2, so units[1] selects 5. The next call passes 0 as
    // its third argument, and the unit stays at 5 although an item is given.
    EXPECT_TRUE(d->handleMenuItem({ 1, 1 }, KT_ViewControl::kEditMenuTag, 2, units[1]));
    EXPECT_EQ(d->getAlternativeUnit(), 5);
    EXPECT_TRUE(d->handleMenuItem({ 1, 1 }, KT_ViewControl::kEditMenuTag, 0, units[0])); // dismissed
    EXPECT_EQ(d->getAlternativeUnit(), 5);
}

TEST_F(ValueDisplays, AlternativeFormatWithoutUnitsLogsAndFallsBackToTheOwnText)
{
    KT_View_ValueDisplay* d = display();
    d->setProperty("Text Format", 0, "Alterantive");
    // Capturing starts just before the connection, the step expected to log the message.
    LogCapture log;
    d->connectParameterPort(0, param("Level"));
    EXPECT_NE(log.take().find("KT_ValueDisplay uses alternative value representation but parameter does not "
                              "provide any"),
        std::string::npos);
    EXPECT_FALSE(d->hasAlternative());
    // The expected text comes from the view interface, so the test does not depend on how the
    // parameter formats its value.
    EXPECT_EQ(d->getValueText(), viewInterface->getParameterValueString(param("Level")->ParamID, 0).toString());
}

TEST_F(ValueDisplays, TheTimerFollowsTheEngineWhileVisible)
{
    KT_View_ValueDisplay* d = display();
    d->connectParameterPort(0, param("Level"));
    setEngine("Level", 0.25f);
    // The timer is called by hand, so each engine change is followed by exactly one poll.
    d->timer();
    EXPECT_EQ(d->getShownValue(), 0.25f);
    setEngine("Level", 0.5f);
    d->timer();
    EXPECT_EQ(d->getShownValue(), 0.5f);
    d->setVisible(false, -1, false);
    setEngine("Level", 0.75f);
    d->timer();
    EXPECT_EQ(d->getShownValue(), 0.5f); // hidden displays do not poll
}

TEST_F(ValueDisplays, PropertiesAndTheRegistryRow)
{
    KT_View_ValueDisplay* d = display();
    KT_View_Property records[KT_View_Property::kTableSize];
    const int count = d->getProperties(records, KT_View_Property::kTableSize);
    ASSERT_EQ(count, 6);
    EXPECT_STREQ(records[4].name, "Decimal Places");
    EXPECT_EQ(records[4].maximum, 10);
    EXPECT_STREQ(records[5].name, "Text Format");
    // Counts the names offered for the text format, which must match the formats the display
    // knows.
    EXPECT_EQ(KT_View_Property::countItems(records[5].itemNames), 4);
    d->setProperty("displayTextSize", 0, "13.5");
    d->setProperty("displayTextAlignment", 0, "2");
    EXPECT_EQ(d->getFontSize(), 13.5f);
    EXPECT_EQ(d->getFontAlignment(), 2);

    // No bounds are passed, so the size of 64 by 12 comes from the control type and not from this
    // test. The control is not added to a view, hence the delete below.
    KT_ViewControl* made = viewMan->createControl("ValueDisplay", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "ValueDisplay");
    EXPECT_EQ(made->getPosition()->w, 64);
    EXPECT_EQ(made->getPosition()->h, 12);
    delete made;
}

} // namespace
