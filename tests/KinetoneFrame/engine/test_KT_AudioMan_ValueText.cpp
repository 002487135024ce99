// Value text of an engaged small product: value names, module texts and unit converters as display text,
// alternative representations, the "Convert Units" display, and typed text read back as values.
#include "SmallProduct.h"

#include "KT_ParaMan.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <memory>
#include <string>

namespace {

using KT_ValueToString::Result;
using KT_ValueToString::Value;

/** The gain stage with module texts of its own: "mod" for its value, "alt<n>" in alternative n. */
class TextGain : public GainModule {
public:
    explicit TextGain(KT_AudioMan* owner)
        : GainModule(owner)
    {
    }
    // Encodes the module's own parameter index and the value as an integer, so a test can tell
    // from the text that the module was asked and with what. Index 1 and value 9 give "mod1:9"
    // with the unit "u".
    Result getValueString(int index, const Value* value, int) override
    {
        const std::string text = "mod" + std::to_string(index) + ":" + std::to_string(value->asInt());
        return Result(text.c_str(), "u");
    }
    Result getAlternativeValueString(int index, const Value* value, int alternative, int) override
    {
        // The order is alternative, index, value: alternative 3 of parameter 0 at 20 reads
        // "alt3:0:20". The unit is empty, which sets it apart from the ordinary module text.
        const std::string text
            = "alt" + std::to_string(alternative) + ":" + std::to_string(index) + ":" + std::to_string(value->asInt());
        return Result(text.c_str(), "");
    }
};

// The small product with TextGain as its gain stage and with the "Convert Units" preference under
// the control of the test.
class TextProduct : public SmallProduct {
public:
    void createModules() override
    {
        gain = new TextGain(this);
        addModule(gain);
    }
    // Answers "Convert Units" from the field below while stored is false. Other keys, and this one
    // too once stored is true, go to the base class.
    bool getPreferenceValue(const char* key, int& value) override
    {
        if (stored || std::string(key) != "Convert Units")
            return SmallProduct::getPreferenceValue(key, value);
        value = convertUnits;
        return true;
    }
    // At 0 the display keeps the ordinary text; at 2 it shows an alternative.
    int convertUnits = 0;
    bool stored = false; // every preference from the product's preference store
};

// An engaged TextProduct with one parameter of each sort: level is continuous, mode has named
// integer values, and text is a data block. The tests change the parameter records directly
// through getParamInfo, and each test gets an engine of its own.
class ValueText : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineSmallProduct();
        engine = std::make_unique<TextProduct>();
        // The parameters are looked up after engaging. The assertions on the indices come before
        // the records are dereferenced, and a fatal failure here keeps the test body from running.
        engine->engage();
        level = engine->param("Gain", "Level");
        mode = engine->param("Gain", "Mode");
        text = engine->param("Gain", "Text");
        ASSERT_GE(level, 0);
        ASSERT_GE(mode, 0);
        ASSERT_GE(text, 0);
        // Level: a delay time in milliseconds; Mode: names "Off", "Low", "Mid", "High" from 1 up.
        KT_parameter* l = engine->getParamInfo(level);
        l->unit = 5;
        l->min = 0.0f;
        l->max = 100.0f;
        KT_parameter* m = engine->getParamInfo(mode);
        ASSERT_EQ(m->unit, 10);
        // With a minimum of 1 the name for a value stands at value minus 1: 2 gives the second
        // name, "Low", and 4 the last, "High".
        m->min = 1.0f;
        m->max = 4.0f;
    }
    std::string shown(const Result& r) { return r.toString(); }
    /** Level at 20 with the alternatives 3 and 1. */
    KT_parameter* levelWithAlternatives()
    {
        KT_parameter* l = engine->getParamInfo(level);
        l->alternatives[0] = 3;
        l->alternatives[1] = 1;
        l->numAlternatives = 2;
        engine->setParameterValue(level, false, 20.0f);
        return l;
    }

    // Declared before the engine and therefore destroyed after it, so the temporary home outlasts
    // the engine's shutdown.
    TempHome home;
    std::unique_ptr<TextProduct> engine;
    int level = -1, mode = -1, text = -1;
};

TEST_F(ValueText, IntegerValuesShowTheirNamesAndTheNamesGiveTheValues)
{
    engine->setParameterValue(mode, false, 2.0f);
    EXPECT_EQ(shown(engine->getParameterValueString(mode, 0)), "Low");
    EXPECT_STREQ(engine->getParameterValueListEntry(mode, false), "Low");
    EXPECT_STREQ(engine->getParameterValueString(mode, 0).unit, "");
    // 2.6 is rounded to 3 and shows "Mid"; cutting off the fraction would give "Low".
    const Value four = Value::fromFloat(4.0f), whole = Value::fromInt(3), nearly = Value::fromFloat(2.6f);
    EXPECT_EQ(shown(engine->getValueString(mode, &four, 0)), "High");
    EXPECT_EQ(shown(engine->getValueString(mode, &whole, 0)), "Mid");
    EXPECT_EQ(shown(engine->getValueString(mode, &nearly, 0)), "Mid");
    // A value without a name (and a value that is no number) goes to the owning module.
    const Value beyond = Value::fromFloat(9.0f), nan = Value::fromFloat(std::nanf(""));
    // 9 minus the minimum 1 is 8, beyond the four names, so TextGain answers. For the value that
    // is no number just the unit is checked, which is enough to show that the module was asked.
    EXPECT_EQ(shown(engine->getValueString(mode, &beyond, 0)), "mod1:9u");
    EXPECT_STREQ(engine->getValueString(mode, &nan, 0).unit, "u");

    // The reverse lookup adds the minimum back: "Mid" is at position 2 and gives 3.
    EXPECT_EQ(engine->getValueForValueString(mode, "Mid", false), 3);
    EXPECT_EQ(engine->getValueForValueString(mode, "High", false), 4);
    LogCapture log;
    // This lookup respects case, unlike getValueForText, which accepts "mId". A failed lookup
    // gives 0, here outside the range from 1 to 4, and the log tells an unknown name from a
    // parameter without names.
    EXPECT_EQ(engine->getValueForValueString(mode, "mid", false), 0);
    EXPECT_EQ(engine->getValueForValueString(level, "Mid", false), 0);
    const std::string lines = log.take();
    EXPECT_NE(lines.find("ALERT: KT_AudioMan::getValueForValueString Param " + std::to_string(mode) + " has no value mid"),
              std::string::npos);
    EXPECT_NE(lines.find("ALERT: KT_AudioMan::getValueForValueString Param " + std::to_string(level)
                         + " has no value strings"),
              std::string::npos);
}

TEST_F(ValueText, ListEntryOutsideTheNamesIsNotAvailable)
{
    KT_parameter* m = engine->getParamInfo(mode);
    // The range now admits 9 while there are still four names, so position 8 has no entry.
    m->max = 9.0f;
    engine->setParameterValue(mode, false, 9.0f);
    EXPECT_STREQ(engine->getParameterValueListEntry(mode, false), "n/a");
    EXPECT_STREQ(engine->getParameterValueListEntry(level, false), "n/a");
    EXPECT_STREQ(engine->getParameterValueListEntry(100000, false), "n/a");
    const KT_NameCell* cells = nullptr;
    // The count follows the names and not the widened range. For an unknown parameter the count is
    // 0 and the pointer, still set from this call, is reset to null.
    EXPECT_EQ(engine->getValueStrings(mode, &cells, false), 4);
    EXPECT_STREQ(cells[0].text, "Off");
    EXPECT_EQ(engine->getValueStrings(100000, &cells, true), 0);
    EXPECT_EQ(cells, nullptr);
}

TEST_F(ValueText, ContinuousValuesUseTheUnitConverter)
{
    engine->setParameterValue(level, false, 20.0f);
    const Result r = engine->getParameterValueString(level, 0);
    EXPECT_STREQ(r.unit, "ms");
    // Looks just for the digits, so the test does not depend on how many decimals the converter
    // writes.
    EXPECT_NE(std::string(r.value).find("20"), std::string::npos);
    // The same through the interface the editor and the wrappers hold.
    KT_IParameterProvider* provider = engine.get();
    EXPECT_EQ(shown(provider->getParameterValueString(level, 0)), shown(r));
}

TEST_F(ValueText, UnknownParametersAndDataBlocksGiveTheEmptyResult)
{
    const Value v = Value::fromFloat(1.0f);
    // The data block has a valid index but gives the same empty result as an unknown one; its text
    // is reached through the alternative string instead. The format keeps its default even when
    // value and unit are empty.
    for (const Result& r : { engine->getParameterValueString(-1, 0), engine->getValueString(100000, &v, 0),
                             engine->getParameterValueString(text, 0), engine->getDisplayString(-5, 0),
                             engine->getAlternativeValueString(-1, &v, 1, 0) }) {
        EXPECT_STREQ(r.value, "");
        EXPECT_STREQ(r.unit, "");
        EXPECT_STREQ(r.format, "{value}{unit}");
    }
}

TEST_F(ValueText, DataBlocksShowTheirTextAsAlternativeCutToTheirMaximum)
{
    engine->setParameterValueComplex(text, "hello", 6);
    EXPECT_EQ(shown(engine->getParameterAlternativeValueString(text, 0, 0)), "hello");
    // The maximum limits the characters shown and not the stored data: 3 leaves "hel" of "hello",
    // and 0 leaves nothing.
    engine->getParamInfo(text)->max = 3.0f;
    EXPECT_EQ(shown(engine->getParameterAlternativeValueString(text, 0, 0)), "hel");
    engine->getParamInfo(text)->max = 0.0f;
    EXPECT_EQ(shown(engine->getParameterAlternativeValueString(text, 0, 0)), "");
}

TEST_F(ValueText, AlternativesAreFormattedByTheModuleOnlyWhenTheRecordHasThem)
{
    KT_parameter* l = levelWithAlternatives();
    EXPECT_EQ(shown(engine->getParameterAlternativeValueString(level, 3, 0)), "alt3:0:20");
    // The record lists 3 and 1. Alternative 2 is not among them, so TextGain is not asked and the
    // text stays empty.
    EXPECT_EQ(shown(engine->getParameterAlternativeValueString(level, 2, 0)), "");
    // A count beyond the record's eight places reads only those.
    l->numAlternatives = 1000;
    const Value v = Value::fromFloat(5.0f);
    // Alternative 1 stands in the second place and is still found with the oversized count.
    EXPECT_EQ(shown(engine->getAlternativeValueString(level, &v, 1, 0)), "alt1:0:5");
}

TEST_F(ValueText, ConvertUnitsShowsTheSmallestAlternative)
{
    levelWithAlternatives();
    const Value v = Value::fromFloat(7.0f);
    EXPECT_STREQ(engine->getDisplayString(level, 0).unit, "ms");
    engine->convertUnits = 2;
    // Of the alternatives 3 and 1 the smaller is shown, with the stored value 20. The next call
    // formats the value 7 it is given and leaves the stored one out.
    EXPECT_EQ(shown(engine->getDisplayString(level, 0)), "alt1:0:20");
    EXPECT_EQ(shown(engine->getDisplayStringForValue(level, &v, 0)), "alt1:0:7");
    // Without alternatives the ordinary text stays.
    engine->setParameterValue(mode, false, 2.0f);
    EXPECT_EQ(shown(engine->getDisplayString(mode, 0)), "Low");
}

TEST_F(ValueText, ConvertUnitsFollowsTheStoredPreference)
{
    levelWithAlternatives();
    // From here on the preference is read through SmallProduct, so the setPreference calls below
    // take effect.
    engine->stored = true;
    const std::string plain = shown(engine->getParameterValueString(level, 0));
    ASSERT_EQ(shown(engine->getDisplayString(level, 0)), plain); // "off" by default
    struct Case {
        const char* member;
        bool converted;
    } const cases[] = { { "converted only", true }, { "display both", true },
                        { "sometimes", true }, // no member of that name: the preference stays
                        { "off", false } };
    // The rows build on each other and their order matters: the unknown member "sometimes" is
    // expected to show the conversion because "display both" was set just before it.
    for (const Case& c : cases) {
        engine->setPreference("Convert Units", c.member);
        EXPECT_EQ(shown(engine->getDisplayString(level, 0)), c.converted ? "alt1:0:20" : plain) << c.member;
    }
}

// One typed text and the value it should give. The integer flag picks mode instead of level,
// normalized asks for the position within the range from 0 to 1, and an empty expectation means
// that the text is refused.
struct TextCase {
    const char* what;
    bool integer;
    const char* text;
    bool normalized;
    std::optional<float> expected;
};

TEST_F(ValueText, TypedTextGivesValues)
{
    engine->setParameterValue(level, false, 20.0f);
    // "+" and "-" step from this current value: plus stays at the maximum 4, and minus gives 3.
    engine->setParameterValue(mode, false, 4.0f);
    // Normalized results are (value - min) / (max - min): 25 in 0 to 100 gives 0.25, and "Low",
    // value 2 in 1 to 4, gives 1/3. Finite numbers outside the range are clamped, whereas "1e999",
    // "inf" and "nan" give no value.
    const TextCase cases[] = {
        { "decimal comma and unit", false, "2,5 ms", false, 2.5f },
        { "unit before the number", false, "ms 12", false, 12.0f },
        { "leading blanks and plus", false, "  +7.25xyz", false, 7.25f },
        { "clamped to the maximum", false, "1e9", false, 100.0f },
        { "clamped to the minimum", false, "-3", false, 0.0f },
        { "normalized", false, "25", true, 0.25f },
        { "letters only", false, "abc", false, std::nullopt },
        { "empty", false, "", false, std::nullopt },
        { "beyond double range", false, "1e999", false, std::nullopt },
        { "infinity", false, "inf", false, std::nullopt },
        { "not a number", false, "nan", false, std::nullopt },
        { "plus at the maximum", true, "+", false, 4.0f },
        { "minus", true, "-", false, 3.0f },
        { "name ignoring case", true, "mId", false, 3.0f },
        { "last name", true, "HIGH", false, 4.0f },
        { "name normalized", true, "Low", true, 1.0f / 3.0f },
        { "number clamped", true, " 99 apples", false, 4.0f },
        { "huge number clamped", true, "-99999999999999999999999", false, 1.0f },
        { "number normalized", true, "3", true, 2.0f / 3.0f },
        { "no number", true, "loud", false, std::nullopt },
    };
    for (const TextCase& c : cases) {
        const std::optional<float> got = engine->getValueForText(c.integer ? mode : level, c.text, false, c.normalized);
        // Stops the test on a mismatch, so the expected value is not dereferenced below when it is
        // empty.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.expected) << c.what;
        }
    }
}

TEST_F(ValueText, TypedTextForIntegersFromZeroNormalizes)
{
    KT_parameter* m = engine->getParamInfo(mode);
    m->min = 0.0f;
    m->max = 10.0f;
    EXPECT_FLOAT_EQ(engine->getValueForText(mode, "7", false, true).value_or(-1.0f), 0.7f);
    // Minimum and maximum are now equal, so the width to divide by is zero; the result must be 0.
    // The fallback of -1 keeps "no value" apart from a real 0.
    m->max = 0.0f;
    EXPECT_FLOAT_EQ(engine->getValueForText(mode, "7", false, true).value_or(-1.0f), 0.0f);
}

TEST_F(ValueText, TypedTextThatCannotBeAValue)
{
    EXPECT_FALSE(engine->getValueForText(text, "hello", false, false));
    // A run of 100000 digits is clamped to the maximum 100, whereas the short text "1e999" in the
    // table above is refused.
    const std::string huge(100000, '7');
    EXPECT_FLOAT_EQ(engine->getValueForText(level, huge, false, false).value_or(-1.0f), 100.0f);
    // The explicit length keeps the zero byte and the "x" inside the string. The number before
    // them still counts: 5 is clamped to mode's maximum 4.
    const std::string embedded("5\0x", 3);
    EXPECT_FLOAT_EQ(engine->getValueForText(mode, embedded, false, false).value_or(-1.0f), 4.0f);
    LogCapture log;
    EXPECT_FALSE(engine->getValueForText(100000, "1", false, false));
    EXPECT_FALSE(engine->getValueForText(100000, "1", true, false));
    log.take();
}

} // namespace
