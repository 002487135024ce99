/*
 * Checks how a control's setup is written as text records and applied again: properties, colour
 * and graphic slots, prototype, listeners and parameter bindings. The test control exposes four of
 * its members through a property table that both directions use, writing with outputProperties and
 * reading with setProperty. Names link the records to each other, so controls, colours and
 * converters have to be registered before a record refers to them. Records that do not fit are
 * ignored or logged and leave existing bindings alone.
 */
#include "KT_Colour.h"
#include "KT_ValueToString.h"

#include "ViewFixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

/** The test control with a property table of each kind. */
class PropertyControl : public TestControl {
public:
    using TestControl::TestControl;
    // Fills the caller's array with one record per member and returns how many it wrote, or 0 if
    // the array is too small for all four. The records point into this control, so a write through
    // them changes the member directly and they must not outlive it.
    int getProperties(KT_View_Property* records, int capacity) override
    {
        if (capacity < 4)
            return 0;
        // Each record is reset before it is filled, so fields not set here are zero and a short
        // name is followed by zeros.
        auto fill = [&](int i, const char* name, int32_t kind, void* value, float def, float step, int32_t cap) {
            records[i] = KT_View_Property {};
            records[i].kind = kind;
            std::strncpy(records[i].name, name, 31);
            records[i].value = value;
            records[i].maximum = 100;
            records[i].defaultValue = def;
            records[i].step = step;
            records[i].capacity = cap;
        };
        // The step also decides how the value is written: with 0.01 a quarter comes out as 0.25,
        // with 0.001 as 0.25000.
        fill(0, "Gain", KT_View_Property::kFloat, &gain, 0, 0.01f, 0);
        fill(1, "Fine", KT_View_Property::kFloat, &fine, 0, 0.001f, 0);
        fill(2, "Shown", KT_View_Property::kBool, &shown, 1, 1, 0);
        // The capacity is the size of the whole buffer, terminator included, so at most 7
        // characters fit.
        fill(3, "Caption", KT_View_Property::kText, caption, 0, 0, sizeof(caption));
        return 4;
    }
    // Keeps the names in order of arrival, so a test can see which records were reported and which
    // ended earlier.
    void propertyChanged(const char* name) override { changed.emplace_back(name); }

    float gain = 0;
    float fine = 0;
    bool shown = true;
    char caption[8] = "";
    std::vector<std::string> changed;
};

class Setup : public ViewFixture {
protected:
    // Sets edit state 0 on purpose: a prototype record has no effect in this state, and the test
    // for it switches to edit mode itself.
    PropertyControl* add(const char* name, KT_ViewControl* parent = nullptr)
    {
        auto* control = new PropertyControl(viewMan.get(), KT_Rect { 0, 0, 20, 20 });
        control->setName(name);
        if (parent)
            parent->addControl(control, -1, false);
        else
            viewMan->addControl(control, nullptr);
        control->setEditState(0);
        return control;
    }
};

TEST_F(Setup, PropertyRecordsAreWrittenWhenNotDefaultAndTextsAlways)
{
    PropertyControl* c = add("Knob");
    // All numbers and switches are at their defaults and are left out. The caption is written even
    // though it is empty.
    EXPECT_EQ(written([&](std::FILE* f) { c->outputProperties(f); }),
        "\nPROPERTY control='Knob' name='Caption' id='0' value=''");
    c->gain = 0.25f;
    c->fine = 0.25f;
    c->shown = false;
    std::strcpy(c->caption, "Hi");
    EXPECT_EQ(written([&](std::FILE* f) { c->outputProperties(f); }),
        "\nPROPERTY control='Knob' name='Gain' id='0' value='0.25'"
        "\nPROPERTY control='Knob' name='Fine' id='0' value='0.25000'"
        "\nPROPERTY control='Knob' name='Shown' id='0' value='NO'"
        "\nPROPERTY control='Knob' name='Caption' id='0' value='Hi'");
    c->outputProperties(nullptr); // nothing, no crash
}

TEST_F(Setup, PrototypeAndListenerRecordsComeFirst)
{
    PropertyControl* root = add("Root");
    PropertyControl* source = add("Source", root);
    PropertyControl* follower = add("Follower", root);
    follower->setPrototype(source);
    follower->setListener(0, source->getPort(1));
    const std::string text = written([&](std::FILE* f) { follower->outputProperties(f); });
    // Searching backwards from position 0 matches at the start only, so this proves the order and
    // not just the presence of the two records. Listener slots have names of their own: slot 0 is
    // "Follow", while port 0 is "Value".
    EXPECT_EQ(text.rfind("\nPROPERTY control='Follower' name='prototype' id='0' value='Source'"
                         "\nLISTENER control='Follower' port='Follow' listento='Source' extport='Other'",
                  0),
        0u)
        << text;
}

TEST_F(Setup, TheTreeWalkLeavesOutAnImmutableControlWithItsChildrenNotItsSiblings)
{
    PropertyControl* root = add("Root");
    PropertyControl* locked = add("Locked", root);
    PropertyControl* lockedChild = add("LockedChild", locked);
    add("After", root);
    // The second flag makes the control immutable. The walk then skips its whole branch but goes
    // on with the next sibling, "After".
    locked->setEditFlags(true, true, false);
    lockedChild->setEditFlags(true, false, false); // mutable itself, still left out with its parent
    const std::string text = written([&](std::FILE* f) { root->outputPropertiesTree(f); });
    EXPECT_NE(text.find("control='Root'"), std::string::npos);
    EXPECT_NE(text.find("control='After'"), std::string::npos);
    EXPECT_EQ(text.find("control='Locked'"), std::string::npos);
    EXPECT_EQ(text.find("control='LockedChild'"), std::string::npos);
}

TEST_F(Setup, PropertyInputByKind)
{
    PropertyControl* c = add("Knob");
    c->setProperty("Gain", 0, "0.5");
    c->setProperty("Fine", 0, "nan");
    c->setProperty("Shown", 0, "yes"); // only exactly YES is true
    c->setProperty("Caption", 0, "a caption longer than the buffer");
    c->setProperty("Unknown", 0, "1");
    EXPECT_EQ(c->gain, 0.5f);
    // NaN is taken over as it is. It equals nothing, itself included, so it needs isnan instead of
    // a comparison.
    EXPECT_TRUE(std::isnan(c->fine));
    EXPECT_FALSE(c->shown);
    EXPECT_STREQ(c->caption, "a capti");
    // The unknown name is reported as well, so propertyChanged does not tell that a record was
    // found in the table.
    EXPECT_EQ(c->changed, (std::vector<std::string> { "Gain", "Fine", "Shown", "Caption", "Unknown" }));
    c->setProperty("Shown", 0, "YES");
    EXPECT_TRUE(c->shown);
}

TEST_F(Setup, ColourAndGraphicSlotsStayWithinTheirCount)
{
    auto* red = new KT_Colour(viewMan.get(), "red", 0xFF0000FF);
    viewMan->addColour(red);
    PropertyControl* c = add("Knob");
    c->setProperty("colours", 1, "red");
    EXPECT_EQ(c->getColour(1), red);
    // The valid slots are 0 and 1, so both 2 and -1 must be refused before they are used as an
    // index.
    c->setProperty("colours", 2, "red"); // one past the two slots
    c->setProperty("colours", -1, "red");
    c->setProperty("graphics", 1, "none");
    // The word "none" empties a slot; it is also what the writer puts down for an empty one, so
    // such records read back correctly.
    c->setProperty("colours", 1, "none");
    EXPECT_EQ(c->getColour(1), nullptr);
    EXPECT_TRUE(c->changed.empty()); // slot records end without propertyChanged
}

TEST_F(Setup, APrototypeRecordAppliesOnlyInEditMode)
{
    PropertyControl* root = add("Root");
    PropertyControl* source = add("Source", root);
    PropertyControl* c = add("Knob", root);
    c->setProperty("prototype", 0, "Source");
    // Outside edit mode the record is not applied, yet the name is still passed to
    // propertyChanged.
    EXPECT_EQ(c->getPrototype(), nullptr);
    EXPECT_EQ(c->changed, std::vector<std::string> { "prototype" });

    c->setEditState(KT_ViewControl::kEditMode);
    c->setProperty("prototype", 0, "Source");
    EXPECT_EQ(c->getPrototype(), source);
    LogCapture log;
    // A name of two characters is rejected with an error that states its length.
    c->setProperty("prototype", 0, "So");
    EXPECT_NE(log.take().find("ERROR: Control 'Knob' Property 'prototype' has of size 2"), std::string::npos);
}

TEST_F(Setup, ASmallTreeWritesItsControlSlotAndParameterRecordsAndReadsThemBack)
{
    auto* red = new KT_Colour(viewMan.get(), "red", 0xFF0000FF);
    viewMan->addColour(red);
    const KT_ValueToString::Converter percent("Percent");
    viewMan->addValueToStringObject(&percent);

    PropertyControl* panel = add("Panel");
    // The panel is moved before the knob is created, so the knob's place comes from its own move
    // alone. It ends at 110, 62 and is written relative to its parent as 10, 12.
    panel->moveBy(false, false, 100, 50);
    PropertyControl* knob = add("Knob", panel);
    knob->moveBy(false, false, 110, 62);
    // The mask is written in hexadecimal without a prefix, as 1a.
    knob->setLayerMask(0x1A);
    knob->setColour(red, 1);
    knob->connectParameter("Value", "Test", "Int", "Percent");
    knob->connectParameter("Other", "Test", "Float", nullptr);
    ASSERT_EQ(knob->getParamInfo(0), param("Int"));

    const std::string text = written([&](std::FILE* f) { knob->outputSetup(f); });
    EXPECT_EQ(text,
        "\n\nCONTROL type='Test' name='Knob' bounds='10.00 12.00 20.00 20.00' parent='Panel' layerMask='1a'"
        "\nPROPERTY control='Knob' name='colours' id='0' value='none'"
        "\nPROPERTY control='Knob' name='colours' id='1' value='red'"
        "\nPROPERTY control='Knob' name='graphics' id='0' value='none'"
        "\nPARAMETER control='Knob' port='Value' module='Test' parameter='Int' valuestring='Percent'"
        "\nPARAMETER control='Knob' port='Other' module='Test' parameter='Float'");

    // The records applied to a fresh control restore its slots and bindings.
    PropertyControl* copy = add("Copy", panel);
    copy->setProperty("colours", 1, "red");
    copy->connectParameter("Value", "Test", "Int", "Percent");
    copy->connectParameter("Other", "Test", "Float", nullptr);
    EXPECT_EQ(copy->getColour(1), red);
    EXPECT_EQ(copy->getParamInfo(0), param("Int"));
    // The converter is found by its registered name, so the copy's port points to the same object
    // and does not make its own. A null name leaves the port without one.
    EXPECT_EQ(copy->getPort(0)->converter, &percent);
    EXPECT_EQ(copy->getParamInfo(1), param("Float"));
    EXPECT_EQ(copy->getPort(1)->converter, nullptr);
}

TEST_F(Setup, ParameterRecordsThatMissChangeNothing)
{
    PropertyControl* knob = add("Knob");
    knob->connectParameter("Value", "Test", "Int", nullptr);
    const struct {
        const char* port;
        const char* parameter;
        const char* log;
    } cases[] = {
        { "value", "Float", "KT_ViewControl::connectParameter wrong port!" },
        { "Value", "Nope", "KT_ViewControl::connectParameter no target -> 'Test' 'Nope'!!!" },
    };
    for (const auto& c : cases) {
        LogCapture log;
        knob->connectParameter(c.port, "Test", c.parameter, nullptr);
        EXPECT_NE(log.take().find(c.log), std::string::npos) << c.log;
        // Checked after every miss: the binding to "Int" made at the start must survive both a
        // wrong port and an unknown parameter.
        EXPECT_EQ(knob->getParamInfo(0), param("Int"));
    }
}

TEST_F(Setup, AControlWithoutATypeOnlyNotesItselfOnStandardOutput)
{
    class Untyped : public PropertyControl {
    public:
        using PropertyControl::PropertyControl;
        // Without a type name there is nothing to write as the type of a CONTROL record, so the
        // file stays empty and the note goes to standard output, which is captured separately.
        const char* getTypeName() const override { return ""; }
    };
    auto* c = new Untyped(viewMan.get(), KT_Rect { 0, 0, 5, 5 });
    c->setName("Ghost");
    viewMan->addControl(c, nullptr);
    testing::internal::CaptureStdout();
    const std::string text = written([&](std::FILE* f) { c->outputSetupTree(f); });
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\n# unspecified control Ghost"), std::string::npos);
    EXPECT_EQ(text, "");
}

} // namespace
