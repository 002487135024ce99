/*
 * Checks how parameter values become display texts, from single unit converters up to references
 * and value lists. Many tests describe a parameter with record, wrap a number with i or f and hand
 * both to convertByUnit. There the unit code picks the converter, and the parameter's kind decides
 * whether the number is treated as an integer or a float. A Result keeps value, unit and format
 * apart until toString joins them. Tests that need lookups fill a TableProvider first and take
 * parameter pointers only after the last add, since its vectors may move when they grow.
 */
#include "KT_IParameterProvider.h"
#include "KT_ModuleInfo.h"
#include "KT_ValueToString.h"
#include "KT_parameter.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace KT_ValueToString;

namespace {

constexpr int kInt = KT_parameter::kKindInteger;
constexpr int kFloat = KT_parameter::kKindContinuous;
constexpr int kMeter = KT_parameter::kKindMeter;

// A provider over hand-made tables, answering value texts the way the engine does: value-list entries
// for "Custom" (unit 10) integer parameters, the unit's converter for everything else.
class TableProvider : public KT_IParameterProvider {
public:
    // Overwrites ParamID with the position in the table, so the returned id serves as index for
    // getParamInfo and as the value of a reference. The module index is not checked, which lets a
    // test add a parameter whose module does not exist. A later add may move the storage and leave
    // earlier pointers from getParamInfo dangling.
    int add(KT_parameter parameter, int moduleIndex, std::vector<std::string> valueNames = {})
    {
        parameter.ParamID = static_cast<int32_t>(mParameters.size());
        parameter.moduleIndex = moduleIndex;
        mParameters.push_back(parameter);
        // Pushed for each parameter, even with no names, so that both vectors share one index;
        // getValueString relies on this.
        mValueNames.push_back(std::move(valueNames));
        return parameter.ParamID;
    }
    void addModule(const char* shortName, int moduleIndex)
    {
        KT_ModuleInfo info {};
        // strncpy writes no terminator when the name fills the field. Shorter names are padded
        // with zeros.
        std::strncpy(info.shortNames, shortName, sizeof info.shortNames);
        info.moduleIndex = moduleIndex;
        info.reserved = -1;
        mModules.push_back(info);
    }
    // Writable access, like parameter below, lets a test overwrite fields after the entry was
    // added.
    KT_ModuleInfo& module(size_t i) { return mModules[i]; }
    KT_parameter& parameter(int id) { return mParameters[static_cast<size_t>(id)]; }

    const KT_parameter* getParamInfo(int index, bool) override
    {
        // Null for an index outside the table, negative ones included; a reference to parameter 77
        // or -2 ends here.
        return index >= 0 && index < getNumParameters() ? &mParameters[static_cast<size_t>(index)] : nullptr;
    }
    int getNumParameters() override { return static_cast<int>(mParameters.size()); }
    int getNumPublishedParameters(bool) override { return getNumParameters(); }
    int getNumModules() override { return static_cast<int>(mModules.size()); }
    bool hasBypassParameter() override { return false; }
    float getParameterValue(int, bool) override { return 0.0f; }
    void setParameterValue(int, bool, float) override { }
    const KT_ModuleInfo* getModuleInfo(int moduleIndex) override
    {
        // Matches the stored index and not the position: a module added second may well carry
        // index 3.
        for (const KT_ModuleInfo& info : mModules) {
            if (info.moduleIndex == moduleIndex)
                return &info;
        }
        return nullptr;
    }
    const KT_ModuleInfo* findModuleInfo(const char* name) override
    {
        for (const KT_ModuleInfo& info : mModules) {
            // The compare stops at the field size, so a name that fills the field without a
            // terminator can still match.
            if (std::strncmp(info.shortNames, name, sizeof info.shortNames) == 0)
                return &info;
        }
        return nullptr;
    }
    Result getValueString(int index, const Value* value, int flags) override
    {
        const KT_parameter* parameter = getParamInfo(index, false);
        if (!parameter)
            return Result();
        const std::vector<std::string>& names = mValueNames[static_cast<size_t>(index)];
        if (parameter->unit == 10 && !names.empty()) {
            // The first name belongs to the parameter's minimum: with minimum 1, the value 3 would
            // pick the third name, at position 2.
            const long position = value->asInt() - static_cast<long>(parameter->min);
            // A value outside the list falls through to the unit converter and shows as a number.
            if (position >= 0 && position < static_cast<long>(names.size()))
                return Result(names[static_cast<size_t>(position)].c_str(), "");
        }
        // Passes itself on so that a reference parameter can look up its target here.
        return convertByUnit(this, parameter, value, flags);
    }
    Result getParameterValueString(int, int) override { return Result(); }
    Result getParameterAlternativeValueString(int, int, int) override { return Result(); }
    Result getAlternativeValueString(int, const Value*, int, int) override { return Result(); }

private:
    std::vector<KT_parameter> mParameters;
    // Runs parallel to mParameters; an empty entry means the parameter has no value list.
    std::vector<std::vector<std::string>> mValueNames;
    std::vector<KT_ModuleInfo> mModules;
};

// A description shaped like the product's: module parameters with their unit codes and ranges.
KT_parameter record(const char* shortName, const char* longName, int kind, int unit, float min, float max)
{
    return KT_parameter(shortName, longName, kind, unit, min, max, min);
}

// One conversion: a description of the given unit and kind, a value, flags, and the expected texts.
struct Case {
    const char* what;
    // Codes as the tests use them: 0 generic, 1 ratio, 2 mix, 3 percent, 4 hertz, 5 milliseconds,
    // 6 decibel, 7 ips, 8 note, 9 balance, 10 custom. Codes outside the known ones, such as 99 or
    // -1, convert as generic.
    int unit;
    int kind;
    Value value;
    int flags;
    const char* valueText;
    const char* unitText;
};

// i and f set only the tag of the value. Which text comes out depends on the kind of the
// parameter, so tests mix the two freely.
Value i(int v) { return Value::fromInt(v); }
Value f(float v) { return Value::fromFloat(v); }

void expectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // The range is the same for all cases and does not limit the text: a value of 1.0e20
        // prints as 2147483647, well above this maximum.
        const KT_parameter parameter = record("P", "Parameter", c.kind, c.unit, -1.0e9f, 1.0e9f);
        // A null provider is enough because these cases hold no references, the one kind that
        // needs a lookup.
        const Result result = convertByUnit(nullptr, &parameter, &c.value, c.flags);
        EXPECT_STREQ(result.value, c.valueText) << c.what;
        EXPECT_STREQ(result.unit, c.unitText) << c.what;
        EXPECT_STREQ(result.format, "{value}{unit}") << c.what;
        // The default format puts no space between the parts, so "1.50" and "kHz" give "1.50kHz".
        // A unit that needs space around it carries it in its own text, as " : 1" does.
        EXPECT_EQ(result.toString(), std::string(c.valueText) + c.unitText) << c.what;
    }
}

class ValueToStringTest : public ::testing::Test {
protected:
    TempHome home; // a description that logs must not reach the real Desktop
};

} // namespace

// Hertz and milliseconds switch to the larger unit from 1000 on, by size and not by sign, unless
// kFlagNoUnitScaling is set. The choice is made before rounding: 999.9 stays in Hz although it
// prints as "1000". Their floats lose decimals as they grow: 1.50, then 20.0, then 440. Decibel,
// percent and generic floats keep two decimals.
TEST_F(ValueToStringTest, UnitConvertersGiveTheirTexts)
{
    // Mix shows 100 - v against v, and a float is cut to a whole number first: 33.7 becomes 33,
    // giving "67:33". Balance doubles each side and caps it at 100: for 25 the left side is 2 * 75
    // = 150, shown as 100, and the right is 50. There is no lower cap, so 120 gives 2 * (100 -
    // 120) = -40. Balance rounds where mix truncates: 37.3 doubles to 74.6 and shows 75. Notes
    // truncate too, so 61.9 is still note 61, C#4.
    expectCases({
        { "Hertz int 999", 4, kInt, i(999), 0, "999", "Hz" },
        { "Hertz int 1000", 4, kInt, i(1000), 0, "1.00", "kHz" },
        { "Hertz int 1500", 4, kInt, i(1500), 0, "1.50", "kHz" },
        { "Hertz int -1500", 4, kInt, i(-1500), 0, "-1.50", "kHz" },
        { "Hertz int 1500 unscaled", 4, kInt, i(1500), kFlagNoUnitScaling, "1500", "Hz" },
        { "Hertz float 999.9", 4, kFloat, f(999.9f), 0, "1000", "Hz" },
        { "Hertz float 20000", 4, kFloat, f(20000.0f), 0, "20.0", "kHz" },
        { "Hertz float 0.5", 4, kFloat, f(0.5f), 0, "0.50", "Hz" },
        { "Hertz float 12345 unscaled", 4, kFloat, f(12345.0f), kFlagNoUnitScaling, "12345", "Hz" },
        { "Hertz meter 440", 4, kMeter, f(440.0f), 0, "440", "Hz" },
        { "Milliseconds float 1500", 5, kFloat, f(1500.0f), 0, "1.50", "s" },
        { "Milliseconds int 250", 5, kInt, i(250), 0, "250", "ms" },
        { "Milliseconds float 12.34", 5, kFloat, f(12.34f), 0, "12.3", "ms" },
        { "Milliseconds float 2000 unscaled", 5, kFloat, f(2000.0f), kFlagNoUnitScaling, "2000", "ms" },
        { "Mix int 25", 2, kInt, i(25), 0, "75:25", "" },
        { "Mix float 33.7", 2, kFloat, f(33.7f), 0, "67:33", "" },
        { "Mix float 33.7 fine", 2, kFloat, f(33.7f), kFlagFine, "66.30:33.70", "" },
        { "Mix float 33.7 generic", 2, kFloat, f(33.7f), kFlagGeneric, "33.70", "" },
        { "Mix int 25 fine is whole", 2, kInt, i(25), kFlagFine, "75:25", "" },
        { "Mix int 25 generic", 2, kInt, i(25), kFlagGeneric, "25", "" },
        { "Mix float -0.5 truncates toward zero", 2, kFloat, f(-0.5f), 0, "100:0", "" },
        { "Balance int 50", 9, kInt, i(50), 0, "100 : 100", "" },
        { "Balance int 0", 9, kInt, i(0), 0, "100 : 0", "" },
        { "Balance int 100", 9, kInt, i(100), 0, "0 : 100", "" },
        { "Balance int 25", 9, kInt, i(25), 0, "100 : 50", "" },
        { "Balance int 120 not clamped below", 9, kInt, i(120), 0, "-40 : 100", "" },
        { "Balance int 25 generic", 9, kInt, i(25), kFlagGeneric, "25", "" },
        { "Balance float 62.5", 9, kFloat, f(62.5f), 0, "75 : 100", "" },
        { "Balance float 62.5 fine", 9, kFloat, f(62.5f), kFlagFine, "75.0 : 100.0", "" },
        { "Balance float 37.3 rounds", 9, kFloat, f(37.3f), 0, "100 : 75", "" },
        { "Balance float 62.5 generic", 9, kFloat, f(62.5f), kFlagGeneric, "62.50", "" },
        { "Ratio int 4", 1, kInt, i(4), 0, "4", " : 1" },
        { "Ratio float 2.5", 1, kFloat, f(2.5f), 0, "2.50", " : 1" },
        { "Ratio float 12.34", 1, kFloat, f(12.34f), 0, "12.3", " : 1" },
        { "Decibel float -6.0206", 6, kFloat, f(-6.0206f), 0, "-6.02", "dB" },
        { "Decibel float 0.125 rounds away", 6, kFloat, f(0.125f), 0, "0.13", "dB" },
        { "Decibel int -12", 6, kInt, i(-12), 0, "-12", "dB" },
        { "Percent float 50", 3, kFloat, f(50.0f), 0, "50.00", "%" },
        { "Percent int 7", 3, kInt, i(7), 0, "7", "%" },
        { "Note int 60", 8, kInt, i(60), 0, "C4", "" },
        { "Note float 61.9", 8, kFloat, f(61.9f), 0, "C#4", "" },
        { "Note int -1", 8, kInt, i(-1), 0, "B-2", "" },
        { "Ips float 7.5", 7, kFloat, f(7.5f), 0, "7.50", "ips" },
        { "Ips int 15", 7, kInt, i(15), 0, "15", "ips" },
        { "Generic float", 0, kFloat, f(1.0f / 3.0f), 0, "0.33", "" },
        { "Generic int", 0, kInt, i(-42), 0, "-42", "" },
        { "Custom falls back to generic", 10, kFloat, f(2.5f), 0, "2.50", "" },
        { "Unknown unit code is generic", 99, kInt, i(3), 0, "3", "" },
        { "Negative unit code is generic", -1, kFloat, f(3.0f), 0, "3.00", "" },
    });
}

TEST_F(ValueToStringTest, KindDecidesBetweenIntegerAndFloatTexts)
{
    // The integer 3 on a float parameter prints as "3.00", and the float 2.4 on an integer
    // parameter as "2". Data blocks and unknown kinds give "unknown value" without a unit,
    // although their unit code 4 would mean hertz.
    expectCases({
        { "integer-tagged value on a float parameter", 0, kFloat, i(3), 0, "3.00", "" },
        { "float-tagged value on an integer parameter", 0, kInt, f(2.4f), 0, "2", "" },
        { "integer kind rounds halves away from zero", 0, kInt, f(2.5f), 0, "3", "" },
        { "negative halves away from zero", 0, kInt, f(-2.5f), 0, "-3", "" },
        { "XY coordinate is a float", 0, KT_parameter::kKindContinuous2, i(1), 0, "1.00", "" },
        { "meter is a float", 3, kMeter, f(0.5f), 0, "0.50", "%" },
        { "data block has no text", 4, KT_parameter::kKindData, f(1.0f), 0, "unknown value", "" },
        { "refined data block likewise", 4, KT_parameter::kTypeTextBlock, f(1.0f), 0, "unknown value", "" },
        { "unknown kind", 4, 7, f(1.0f), 0, "unknown value", "" },
    });
}

// Hosts and presets can hand any number; none of these may wrap or overflow.
TEST_F(ValueToStringTest, ExtremeValuesStayInRange)
{
    const float nan = std::nanf("");
    // Floats are clamped to the int range and NaN becomes 0, before the arithmetic. The arithmetic
    // itself needs more than 32 bits: mix at INT_MIN is 100 + 2147483648 = 2147483748, and balance
    // at INT_MAX is 2 * (100 - 2147483647) = -4294967094. Balance with a float NaN is different
    // from balance at 0: each side turns into 0 by itself, so it reads "0 : 0" and not "100 : 0".
    expectCases({
        { "float far above the int range", 0, kInt, f(1.0e20f), 0, "2147483647", "" },
        { "float far below the int range", 0, kInt, f(-1.0e20f), 0, "-2147483648", "" },
        { "NaN on an integer parameter", 0, kInt, f(nan), 0, "0", "" },
        { "Mix int minimum", 2, kInt, i(INT_MIN), 0, "2147483748:-2147483648", "" },
        { "Balance int maximum", 9, kInt, i(INT_MAX), 0, "-4294967094 : 100", "" },
        { "Balance int minimum", 9, kInt, i(INT_MIN), 0, "100 : -4294967296", "" },
        { "Hertz int minimum", 4, kInt, i(INT_MIN), 0, "-2147484", "kHz" },
        { "Note float NaN", 8, kFloat, f(nan), 0, "C-1", "" },
        { "Mix float huge", 2, kFloat, f(1.0e20f), 0, "-2147483547:2147483647", "" },
        { "Balance float NaN", 9, kFloat, f(nan), 0, "0 : 0", "" },
    });
}

TEST_F(ValueToStringTest, BooleanConvertersNameTheTwoStates)
{
    const BooleanConverter onOff("onoff", "Off", "On");
    const BooleanConverter bipolar("bipolarUnipolar", "Bipolar", "Unipolar");
    EXPECT_EQ(onOff.getName(), "onoff");
    // The sign decides: zero and below give the first name, anything above gives the second.
    const std::pair<int, const char*> cases[] = { { 0, "Off" }, { -3, "Off" }, { 1, "On" }, { 7, "On" } };
    for (const auto& [value, text] : cases) {
        const Result result = onOff.intToString(value, 0);
        EXPECT_STREQ(result.value, text) << value;
        EXPECT_STREQ(result.unit, "") << value;
    }
    EXPECT_STREQ(bipolar.intToString(1, 0).value, "Unipolar");
    // Floats are printed as numbers.
    EXPECT_STREQ(onOff.floatToString(0, 1.0f).value, "1.00");

    // Through the kind dispatch: a float-tagged 0.6 on an integer parameter rounds to 1.
    const KT_parameter noteControl = record("NoteCtr", "Note Control", kInt, 0, 0, 1);
    const Value value = f(0.6f);
    // Calls the converter directly, because convertByUnit would choose by unit code 0 and print a
    // plain number.
    EXPECT_STREQ(onOff.valueToString(nullptr, &noteControl, &value, 0).value, "On");
}

TEST_F(ValueToStringTest, ConvertersCarryTheirNames)
{
    // Pairs of std::string hold copies, so the names can still be read in the loop after the
    // temporary converters are gone. A null name reads as empty.
    const std::pair<std::string, std::string> names[] = {
        { Converter("generic").getName(), "generic" },
        { RatioConverter().getName(), "ratio" },
        { HertzConverter().getName(), "hertz" },
        { MillisecondsConverter().getName(), "msec" },
        { PercentConverter().getName(), "percent" },
        { MixConverter().getName(), "mix" },
        { BalanceConverter().getName(), "balance" },
        { DecibelConverter().getName(), "dbval" },
        { NoteConverter().getName(), "note" },
        { IpsConverter().getName(), "ips" },
        { EmptyConverter().getName(), "empty" },
        { Converter(nullptr).getName(), "" },
    };
    for (const auto& [name, expected] : names)
        EXPECT_EQ(name, expected);
}

TEST_F(ValueToStringTest, EmptyConverterShowsNothing)
{
    const EmptyConverter empty;
    const KT_parameter mix = record("Mix", "Mix", kFloat, 2, 0, 100);
    for (int kind : { kInt, kFloat, int(KT_parameter::kKindData), int(KT_parameter::kKindReference) }) {
        KT_parameter parameter = mix;
        parameter.type = kind;
        // With a unit converter, -1 on a reference would show "none" and a data block "unknown
        // value". The empty converter must suppress both.
        const Value value = f(-1.0f);
        const Result result = empty.valueToString(nullptr, &parameter, &value, 0);
        EXPECT_STREQ(result.value, "") << kind;
        EXPECT_STREQ(result.unit, "") << kind;
        EXPECT_STREQ(result.format, "{value}{unit}") << kind;
    }
}

TEST_F(ValueToStringTest, MissingDescriptionOrValueGivesTheEmptyResult)
{
    const HertzConverter hertz;
    const Value value = f(440.0f);
    const KT_parameter rate = record("Rate", "Rate", kFloat, 4, 0, 20000);
    // A missing description and a missing value are treated alike, whether the converter is called
    // directly or through convertByUnit.
    for (const Result& result : { hertz.valueToString(nullptr, nullptr, &value, 0),
                                  hertz.valueToString(nullptr, &rate, nullptr, 0),
                                  convertByUnit(nullptr, nullptr, &value, 0) }) {
        EXPECT_STREQ(result.value, "");
        EXPECT_STREQ(result.unit, "");
        // The format is still the default one. toString is empty because both parts are, not
        // because the format is missing.
        EXPECT_STREQ(result.format, "{value}{unit}");
        EXPECT_EQ(result.toString(), "");
    }
}

TEST_F(ValueToStringTest, RawWordsAreReadByKind)
{
    const MillisecondsConverter msec;
    const KT_parameter time = record("Time", "Time", kFloat, 5, 0, 5000);
    const KT_parameter steps = record("Steps", "Steps", kInt, 5, 0, 5000);
    const KT_parameter data = record("SDisp", "Sync Display", KT_parameter::kKindData, 5, 0, 336);
    const float timeWord = 1500.0f;
    const int32_t stepWord = 250;

    // The pointer has no type of its own, so the parameter's kind alone tells how to read the four
    // bytes. The variable behind it must match: a float for the continuous kind, an int32_t for
    // the integer kind.
    Result result = msec.rawValueToString(nullptr, &time, &timeWord, 0);
    EXPECT_STREQ(result.value, "1.50");
    EXPECT_STREQ(result.unit, "s");
    result = msec.rawValueToString(nullptr, &steps, &stepWord, 0);
    // Read as a float, the same bits would be a number close to zero and not 250.
    EXPECT_STREQ(result.value, "250");
    EXPECT_STREQ(result.unit, "ms");

    // A data block is "unknown value" through valueToString but empty through the raw word.
    const Value value = f(1.0f);
    EXPECT_STREQ(msec.valueToString(nullptr, &data, &value, 0).value, "unknown value");
    for (const Result& empty : { msec.rawValueToString(nullptr, &data, &timeWord, 0),
                                 msec.rawValueToString(nullptr, nullptr, &timeWord, 0),
                                 msec.rawValueToString(nullptr, &time, nullptr, 0) }) {
        EXPECT_STREQ(empty.value, "");
        EXPECT_STREQ(empty.unit, "");
        EXPECT_STREQ(empty.format, "{value}{unit}");
    }
}

TEST_F(ValueToStringTest, ReferencesNameTheModuleAndParameter)
{
    // The ids follow the order of the add calls: mix is 0, orphan 1 and target 2. Module indexes 0
    // and 3 leave a gap, so a lookup by position would miss "Delay".
    TableProvider provider;
    provider.addModule("PCore", 0);
    provider.addModule("Delay", 3);
    const int mix = provider.add(record("Mix", "Mix", kFloat, 2, 0, 100), 3);
    // Module 9 is never added, so this parameter exists but its module cannot be found.
    const int orphan = provider.add(record("Orphan", "Orphan", kFloat, 0, 0, 1), 9);
    const int target = provider.add(record("ModTgt", "Mod Target", KT_parameter::kKindReference, 0, -1, 64), 0);
    // Taken after the last add; an earlier pointer could be left behind when the vector grows.
    const KT_parameter* reference = provider.getParamInfo(target, false);

    struct RefCase {
        Value value;
        const char* text;
    };
    // The value is the id of another parameter, and -1 means no target. Value 0 therefore finds
    // the mix parameter and its module with index 3, giving "Delay: Mix". If either lookup fails
    // the whole text stays empty, with no half name shown. A float tag makes no difference.
    const RefCase cases[] = {
        { i(-1), "none" },
        { f(-1.0f), "none" },
        { i(mix), "Delay: Mix" },
        { f(static_cast<float>(mix)), "Delay: Mix" },
        { i(orphan), "" }, // its module is unknown
        { i(77), "" }, // no such parameter
        { i(-2), "" },
    };
    for (const RefCase& c : cases) {
        const Result result = convertByUnit(&provider, reference, &c.value, 0);
        EXPECT_STREQ(result.value, c.text) << c.value.asInt();
        EXPECT_STREQ(result.unit, "");
        EXPECT_STREQ(result.format, "{value}{unit}");
    }
    // Without a provider nothing can be looked up; "none" needs no lookup.
    const Value toMix = i(mix);
    const Value none = i(-1);
    EXPECT_STREQ(convertByUnit(nullptr, reference, &toMix, 0).value, "");
    EXPECT_STREQ(convertByUnit(nullptr, reference, &none, 0).value, "none");
}

// Names that fill their fields without a terminator are read only as far as the fields go.
TEST_F(ValueToStringTest, ReferenceNamesAreReadWithinTheirFields)
{
    TableProvider provider;
    provider.addModule("M", 1);
    // Fills the field to its last byte, leaving no terminator; a reader that ran on to the next
    // zero would pick up bytes from the fields behind it.
    std::memset(provider.module(0).shortNames, 'm', sizeof provider.module(0).shortNames);
    const int filled = provider.add(record("Fill", "Fill", kFloat, 0, 0, 1), 1);
    std::memset(provider.parameter(filled).longName, 'p', sizeof provider.parameter(filled).longName);
    // Growing the vector here may move the filled parameter, but its bytes are copied along, so
    // the missing terminator survives.
    const int reference = provider.add(record("Ref", "Reference", KT_parameter::kKindReference, 0, -1, 8), 1);

    const Value value = i(filled);
    const Result result = convertByUnit(&provider, provider.getParamInfo(reference, false), &value, 0);
    // The text uses the long name of the parameter. 32 + 2 + 60 makes 94 characters, just the
    // longest text a Result can hold, so nothing is cut.
    EXPECT_EQ(std::string(result.value), std::string(32, 'm') + ": " + std::string(60, 'p'));
}

TEST_F(ValueToStringTest, ResultCopiesAreBoundedAndTerminated)
{
    const std::string longText(200, 'x');
    const Result result(longText.c_str(), longText.c_str(), longText.c_str());
    // Each of the three texts is cut to 94 characters on its own, and reading them as C strings
    // shows that the terminator is in place.
    EXPECT_EQ(std::string(result.value), std::string(94, 'x'));
    EXPECT_EQ(std::string(result.unit), std::string(94, 'x'));
    EXPECT_EQ(std::string(result.format), std::string(94, 'x'));

    const Result nulls(nullptr, nullptr, nullptr);
    EXPECT_STREQ(nulls.value, "");
    // A format passed as null becomes empty, unlike one left out, which becomes "{value}{unit}".
    EXPECT_STREQ(nulls.format, "");

    const BooleanConverter wordy("wordy", "", longText.c_str());
    // State names go through the same limit, so a long one is cut in the result as well.
    EXPECT_EQ(std::string(wordy.intToString(1, 0).value), std::string(94, 'x'));

    // A text of exactly the longest length must come back whole; a limit that was one too small
    // would show up here.
    const std::string exact(94, 'y');
    EXPECT_EQ(std::string(Result(exact.c_str(), "").value), exact);
}

TEST_F(ValueToStringTest, ResultJoinsThroughItsFormat)
{
    const Result plain("1.50", "kHz");
    EXPECT_EQ(plain.getValue(), "1.50");
    EXPECT_EQ(plain.getUnit(), "kHz");
    EXPECT_EQ(plain.toString(), "1.50kHz");

    // Doubled braces stand for literal ones, so "{{{value}}}" puts the value between a pair of
    // braces. An empty format is valid and gives an empty text, not the fallback. The refused ones
    // are an unclosed brace, an unknown name and an integer format for a text.
    const std::pair<const char*, const char*> formats[] = {
        { "{value} {unit}", "1.50 kHz" },
        { "{unit}: {value}", "kHz: 1.50" },
        { "{value}", "1.50" },
        { "{{{value}}}", "{1.50}" },
        { "", "" },
        // Formats the formatter refuses fall back to value and unit run together.
        { "{value", "1.50kHz" },
        { "{speed}", "1.50kHz" },
        { "{value:d}", "1.50kHz" },
    };
    for (const auto& [format, text] : formats)
        EXPECT_EQ(Result("1.50", "kHz", format).toString(), text) << format;
}

TEST_F(ValueToStringTest, ValueStringsListEveryWholeStep)
{
    TableProvider provider;
    provider.addModule("Delay", 3);
    // Unit 10 with names: the texts exist only in the provider, so the list has to be asked from
    // it and not made by a converter.
    const int duck = provider.add(record("Duck", "Ducking Mode", kInt, 10, 0, 3), 3,
                                  { "Off", "Fast", "Medium", "Slow" });
    const int colour = provider.add(record("Colour", "Colour", kInt, 4, 1, 5), 3);
    // The minimum lies above the maximum, so there is no step to list.
    const int reversed = provider.add(record("Rev", "Reversed", kInt, 0, 2, 1), 3);
    // Minimum and maximum are both 0, which still makes one step, as both ends are included.
    const int wordy = provider.add(record("Wordy", "Wordy", kInt, 10, 0, 0), 3,
                                   { "A value name far longer than a name cell holds" });
    // Cut toward zero, -1.9 and 1.9 become -1 and 1, which leaves three steps. Rounding would give
    // -2 and 2, both outside the range.
    const int fractional = provider.add(record("Frac", "Fraction", kFloat, 0, -1.9f, 1.9f), 3);

    // Fetches the description anew by id on each call, so no pointer is kept while parameters are
    // added.
    auto texts = [&](int id) {
        std::vector<std::string> out;
        for (const KT_NameCell& cell : getValueStrings(&provider, provider.getParamInfo(id, false), 0))
            out.emplace_back(cell.text);
        return out;
    };
    EXPECT_EQ(texts(duck), (std::vector<std::string> { "Off", "Fast", "Medium", "Slow" }));
    // The value text only, not the unit.
    EXPECT_EQ(texts(colour), (std::vector<std::string> { "1", "2", "3", "4", "5" }));
    EXPECT_TRUE(texts(reversed).empty());
    // The name is cut after 31 characters, and the last one kept is a space.
    EXPECT_EQ(texts(wordy), (std::vector<std::string> { "A value name far longer than a " }));
    // Truncated toward zero at both ends; integer-tagged values on a float parameter print as floats.
    EXPECT_EQ(texts(fractional), (std::vector<std::string> { "-1.00", "0.00", "1.00" }));

    // A missing provider or description gives an empty list, even for a parameter that has value
    // names.
    EXPECT_TRUE(getValueStrings(nullptr, provider.getParamInfo(duck, false), 0).empty());
    EXPECT_TRUE(getValueStrings(&provider, nullptr, 0).empty());
}
