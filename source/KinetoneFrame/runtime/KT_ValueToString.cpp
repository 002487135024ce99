/*
 * Turns parameter values into display text, held as separate value, unit and format fields in a
 * Result. convertByUnit() picks a converter from the parameter's unit code;
 * Converter::valueToString() then picks the integer, float or reference path from the parameter's
 * kind, and the unit's own intToString() or floatToString() writes the text. rawValueToString()
 * enters the same path from untyped memory. Result::toString() joins the fields at the end, and
 * getValueStrings() lists the texts of a whole range by asking the provider for each step.
 */
#include "KT_ValueToString.h"

#include "KT_IParameterProvider.h"
#include "KT_ModuleInfo.h"
#include "KT_NumberText.h"
#include "KT_parameter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace KT_ValueToString {

namespace {

// One byte of each field is kept for the terminator.
constexpr size_t kMaxLength = Result::kTextSize - 1;

// The field must hold Result::kTextSize bytes. maxLength can lower the limit but not raise it, and
// a null text is stored as "".
void copyText(char* field, const char* text, size_t maxLength = kMaxLength)
{
    if (!text)
        text = "";
    const size_t length = strnlen(text, std::min(maxLength, kMaxLength));
    std::memcpy(field, text, length);
    field[length] = 0;
}

// Formats straight into a result field; longer texts are cut at 94 characters.
template <typename... Args>
void formatInto(char* field, fmt::format_string<Args...> format, Args&&... args)
{
    // format_to_n() writes no terminator and reports the length the full text would have had, so
    // the size is clamped before it serves as an index.
    const auto out = fmt::format_to_n(field, kMaxLength, format, std::forward<Args>(args)...);
    field[std::min(out.size, kMaxLength)] = 0;
}

Result withUnit(const std::string& valueText, const char* unitText)
{
    return Result(valueText.c_str(), unitText);
}

// The base converter's number with a unit of its own.
Result withUnit(Result result, const char* unitText)
{
    copyText(result.unit, unitText);
    return result;
}

// Whole numbers of a float, held to the int range; values from hosts and presets may be anything.
int32_t saturate(float whole)
{
    if (std::isnan(whole))
        return 0;
    // The largest int32_t has no exact float, so the upper test uses 2^31 with >=. The lower
    // limit, -2^31, is exact and may go through the cast. Outside these bounds the cast would be
    // undefined.
    if (whole >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (whole < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

// Drops the fraction toward zero: 7.9 gives 7 and -0.5 gives 0.
int32_t truncated(float value) { return saturate(std::trunc(value)); }

// Takes 64 bits so that the absolute value of the smallest int can be represented.
bool belowThousand(int64_t value) { return std::llabs(value) < 1000; }

// The unit code of the parameter description.
enum UnitCode {
    // These numbers are compared with the unit field of a parameter, so they must keep their
    // values. 0 is left free: convertByUnit() uses it for a null parameter.
    kUnitRatio = 1,
    kUnitMix = 2,
    kUnitPercent = 3,
    kUnitHertz = 4,
    kUnitMilliseconds = 5,
    kUnitDecibel = 6,
    kUnitInchPerSecond = 7,
    kUnitNote = 8,
    kUnitBalance = 9,
};

// "Module: Parameter" for a parameter that names another one by its global index.
Result referenceToString(KT_IParameterProvider* provider, int32_t index)
{
    // Index -1 is a valid "no target" and is shown as "none"; a target or module that cannot be
    // found gives an empty result instead.
    if (index == -1)
        return Result("none", "");
    if (!provider)
        return Result();
    const KT_parameter* target = provider->getParamInfo(index, false);
    if (!target)
        return Result();
    const KT_ModuleInfo* module = provider->getModuleInfo(target->moduleIndex);
    if (!module)
        return Result();
    Result result;
    // The lengths are bounded by the arrays, so a name that fills its field without a terminator
    // is still read correctly.
    const std::string_view moduleName(module->shortNames, strnlen(module->shortNames, sizeof module->shortNames));
    const std::string_view parameterName(target->longName, strnlen(target->longName, sizeof target->longName));
    formatInto(result.value, "{}: {}", moduleName, parameterName);
    return result;
}

// Hertz and Milliseconds: the small unit below 1000 (or when scaling is off), the large one from there.
Result scaledInt(int value, int flags, const char* smallUnit, const char* largeUnit)
{
    // 999 stays in the small unit; 1500 is passed on as 1.5 with the large one. Negative values
    // switch by magnitude, so -1500 scales too.
    if (belowThousand(value) || (flags & kFlagNoUnitScaling))
        return withUnit(KT_STD::toStringFixed(0, static_cast<float>(value)), smallUnit);
    return withUnit(KT_STD::toStringSignificant(3, static_cast<float>(value) / 1000.0f), largeUnit);
}

// The comparison is written negated so that NaN, which fails every ordered comparison, takes the
// small-unit branch.
Result scaledFloat(float value, int flags, const char* smallUnit, const char* largeUnit)
{
    // The switch tests the unrounded value: 999.9 stays "1000" in the small unit.
    if (!(std::fabs(value) >= 1000.0f) || (flags & kFlagNoUnitScaling))
        return withUnit(KT_STD::toStringSignificant(3, value), smallUnit);
    return withUnit(KT_STD::toStringSignificant(3, value / 1000.0f), largeUnit);
}

} // namespace

// --- Value ---

int32_t Value::asInt() const
{
    // A float is rounded to the nearest whole number, halves away from zero (2.5 gives 3, -2.5
    // gives -3), unlike truncated(), which the mix and note texts use.
    return tag == kInteger ? intValue : saturate(std::round(floatValue));
}

// --- Result ---

Result::Result()
    : Result("", "", kDefaultFormat)
{
}

// Copies the three texts into the result's own fields, so the arguments, often temporary strings,
// need not outlive the call.
Result::Result(const char* valueText, const char* unitText, const char* formatText)
{
    copyText(value, valueText);
    copyText(unit, unitText);
    copyText(format, formatText);
}

Result::Result(const char* valueText, const char* unitText)
    : Result(valueText, unitText, kDefaultFormat)
{
}

std::string Result::toString() const
{
    // The format is data known only at run time and names its arguments {value} and {unit}. If fmt
    // rejects it, the two texts are joined directly with nothing between them.
    try {
        return fmt::format(fmt::runtime(format), fmt::arg("value", value), fmt::arg("unit", unit));
    } catch (const fmt::format_error&) {
        return std::string(value) + unit;
    }
}

// --- Converter ---

Converter::Converter(const char* name)
    : mName(name ? name : "")
{
}

Converter::~Converter() = default;

std::string Converter::getName() const { return mName; }

// Mind the argument order below: floatToString() takes the flags first, intToString() takes them
// last. Numbers convert silently, so swapped arguments would still compile.
Result Converter::valueToString(KT_IParameterProvider* provider, const KT_parameter* parameter, const Value* value,
                                int flags) const
{
    if (!parameter || !value)
        return Result();
    switch (parameter->kind()) {
    case KT_parameter::kKindContinuous:
    case KT_parameter::kKindContinuous2:
    case KT_parameter::kKindMeter:
        return floatToString(flags, value->asFloat());
    case KT_parameter::kKindInteger:
        return intToString(value->asInt(), flags);
    // The value here is the index of another parameter, so the converter's own unit plays no part.
    case KT_parameter::kKindReference:
        return referenceToString(provider, value->asInt());
    default:
        return Result("unknown value", "");
    }
}

// The plain number without a unit. Other converters call this and add their unit, or fall back to
// it when kFlagGeneric is set.
Result Converter::intToString(int value, int) const
{
    Result result;
    formatInto(result.value, "{}", value);
    return result;
}

Result Converter::floatToString(int, float value) const
{
    Result result;
    formatInto(result.value, "{:.2f}", value);
    return result;
}

// The raw memory must hold a 32-bit integer for the integer and reference kinds and a float for
// the others; this choice has to agree with the kinds in valueToString(). Data parameters have no
// single value and give an empty result.
Result Converter::rawValueToString(KT_IParameterProvider* provider, const KT_parameter* parameter, const void* raw,
                                   int flags) const
{
    if (!parameter || !raw || parameter->kind() == KT_parameter::kKindData)
        return Result();
    Value value;
    if (parameter->kind() == KT_parameter::kKindInteger || parameter->kind() == KT_parameter::kKindReference) {
        value.tag = Value::kInteger;
        // memcpy reads the value without asking for alignment or a matching type behind raw.
        std::memcpy(&value.intValue, raw, sizeof value.intValue);
    } else {
        value.tag = Value::kFloat;
        std::memcpy(&value.floatValue, raw, sizeof value.floatValue);
    }
    return valueToString(provider, parameter, &value, flags);
}

// --- Ratio ---

RatioConverter::RatioConverter()
    : Converter("ratio")
{
}

Result RatioConverter::intToString(int value, int flags) const
{
    // The unit carries its own spaces, so a value of 4 gives "4" and " : 1".
    return withUnit(Converter::intToString(value, flags), " : 1");
}

Result RatioConverter::floatToString(int, float value) const
{
    return withUnit(KT_STD::toStringSignificant(3, value), " : 1");
}

// --- Hertz ---

HertzConverter::HertzConverter()
    : Converter("hertz")
{
}

Result HertzConverter::intToString(int value, int flags) const { return scaledInt(value, flags, "Hz", "kHz"); }

Result HertzConverter::floatToString(int flags, float value) const
{
    return scaledFloat(value, flags, "Hz", "kHz");
}

// --- Milliseconds ---

MillisecondsConverter::MillisecondsConverter()
    : Converter("msec")
{
}

Result MillisecondsConverter::intToString(int value, int flags) const { return scaledInt(value, flags, "ms", "s"); }

Result MillisecondsConverter::floatToString(int flags, float value) const
{
    return scaledFloat(value, flags, "ms", "s");
}

// --- Percent ---

PercentConverter::PercentConverter()
    : Converter("percent")
{
}

Result PercentConverter::intToString(int value, int flags) const
{
    return withUnit(Converter::intToString(value, flags), "%");
}

// Two decimals from the base converter, whatever the size of the value; 12.5 gives "12.50" and
// "%".
Result PercentConverter::floatToString(int flags, float value) const
{
    return withUnit(Converter::floatToString(flags, value), "%");
}

// --- Mix ---

MixConverter::MixConverter()
    : Converter("mix")
{
}

Result MixConverter::intToString(int value, int flags) const
{
    if (flags & kFlagGeneric)
        return Converter::intToString(value, flags);
    Result result;
    // Dry part first: 30 gives "70:30". The subtraction runs in 64 bits, so no int value can
    // overflow it.
    formatInto(result.value, "{}:{}", 100 - int64_t { value }, value);
    return result;
}

Result MixConverter::floatToString(int flags, float value) const
{
    if (flags & kFlagGeneric)
        return Converter::floatToString(flags, value);
    Result result;
    if (flags & kFlagFine) {
        formatInto(result.value, "{:.2f}:{:.2f}", 100.0f - value, value);
    } else {
        // The value is cut to a whole number before the subtraction, so both parts add up to 100:
        // 30.75 gives "70:30", where the fine form gives "69.25:30.75".
        const int64_t wet = truncated(value);
        formatInto(result.value, "{}:{}", 100 - wet, wet);
    }
    return result;
}

// --- Balance ---

BalanceConverter::BalanceConverter()
    : Converter("balance")
{
}

Result BalanceConverter::intToString(int value, int flags) const
{
    if (flags & kFlagGeneric)
        return Converter::intToString(value, flags);
    // Each side stays at 100 until the value passes the centre: 50 gives "100 : 100", 25 gives
    // "100 : 50" and 75 gives "50 : 100". There is no lower limit, so 120 gives "-40 : 100". 64
    // bits keep the doubling from overflowing.
    const int64_t v = value;
    Result result;
    formatInto(result.value, "{} : {}", std::min<int64_t>(200 - 2 * v, 100), std::min<int64_t>(2 * v, 100));
    return result;
}

Result BalanceConverter::floatToString(int flags, float value) const
{
    if (flags & kFlagGeneric)
        return Converter::floatToString(flags, value);
    // The same law as in intToString(). The coarse text rounds each side to the nearest whole
    // number, halves upward: 24.9 gives 49.8 on the right and is shown as "100 : 50".
    const float left = std::min(2.0f * (100.0f - value), 100.0f);
    const float right = std::min(2.0f * value, 100.0f);
    Result result;
    if (flags & kFlagFine)
        formatInto(result.value, "{:.1f} : {:.1f}", left, right);
    else
        formatInto(result.value, "{} : {}", saturate(std::floor(left + 0.5f)), saturate(std::floor(right + 0.5f)));
    return result;
}

// --- Decibel ---

DecibelConverter::DecibelConverter()
    : Converter("dbval")
{
}

Result DecibelConverter::intToString(int value, int flags) const
{
    return withUnit(Converter::intToString(value, flags), "dB");
}

// Fixed at two decimals and independent of the flags.
Result DecibelConverter::floatToString(int, float value) const
{
    return withUnit(KT_STD::toStringFixed(2, value), "dB");
}

// --- Note ---

NoteConverter::NoteConverter()
    : Converter("note")
{
}

Result NoteConverter::intToString(int value, int) const { return withUnit(KT_STD::noteName(value), ""); }

// The fraction is dropped, not rounded, so 60.9 is named like note 60.
Result NoteConverter::floatToString(int, float value) const
{
    return withUnit(KT_STD::noteName(truncated(value)), "");
}

// --- Ips ---

IpsConverter::IpsConverter()
    : Converter("ips")
{
}

Result IpsConverter::intToString(int value, int flags) const
{
    return withUnit(Converter::intToString(value, flags), "ips");
}

Result IpsConverter::floatToString(int, float value) const
{
    return withUnit(KT_STD::toStringFixed(2, value), "ips");
}

// --- Boolean ---

BooleanConverter::BooleanConverter(const char* name, const char* offText, const char* onText)
    : Converter(name)
    , mOffText(offText)
    , mOnText(onText)
{
}

// Zero and negative values show the off text.
Result BooleanConverter::intToString(int value, int) const { return Result(value > 0 ? mOnText : mOffText, ""); }

// --- Empty ---

EmptyConverter::EmptyConverter()
    : Converter("empty")
{
}

// Replaces the whole conversion, so neither the kind of the parameter nor a null argument matters.
Result EmptyConverter::valueToString(KT_IParameterProvider*, const KT_parameter*, const Value*, int) const
{
    return Result();
}

// --- Free functions ---

Result convertByUnit(KT_IParameterProvider* provider, const KT_parameter* parameter, const Value* value, int flags)
{
    // The converters are temporaries that live until the call returns; that is enough because the
    // Result holds its text itself.
    const auto convert = [&](const Converter& converter) {
        return converter.valueToString(provider, parameter, value, flags);
    };
    switch (parameter ? parameter->unit : 0) {
    case kUnitRatio:
        return convert(RatioConverter());
    case kUnitMix:
        return convert(MixConverter());
    case kUnitPercent:
        return convert(PercentConverter());
    case kUnitHertz:
        return convert(HertzConverter());
    case kUnitMilliseconds:
        return convert(MillisecondsConverter());
    case kUnitDecibel:
        return convert(DecibelConverter());
    case kUnitInchPerSecond:
        return convert(IpsConverter());
    case kUnitNote:
        return convert(NoteConverter());
    case kUnitBalance:
        return convert(BalanceConverter());
    default:
        // Also reached with a null parameter, for which valueToString() returns an empty result.
        return convert(Converter("generic"));
    }
}

// Cell i holds the text for the whole number first + i, both ends included: a range of 0 to 3
// gives four cells. A null argument or a reversed range gives an empty list.
std::vector<KT_NameCell> getValueStrings(KT_IParameterProvider* provider, const KT_parameter* parameter, int flags)
{
    std::vector<KT_NameCell> cells;
    if (!provider || !parameter)
        return cells;
    // Held in 64 bits so that the count cannot overflow and the loop can step past the largest int
    // and end.
    const int64_t first = truncated(parameter->min);
    const int64_t last = truncated(parameter->max);
    if (first > last)
        return cells;
    cells.reserve(static_cast<size_t>(last - first + 1));
    for (int64_t i = first; i <= last; ++i) {
        const Value value = Value::fromInt(static_cast<int32_t>(i));
        // The text comes from the provider rather than from convertByUnit(), so the list shows
        // whatever the provider answers for that value.
        const Result text = provider->getValueString(parameter->ParamID, &value, flags);
        KT_NameCell cell;
        copyName(cell.text, text.value);
        cells.push_back(cell);
    }
    return cells;
}

} // namespace KT_ValueToString
