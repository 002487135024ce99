#pragma once
// Parameter values as display text. A converter turns one value of a parameter
// into a Result: a value text, a unit text and a format ("{value}{unit}") that
// joins them. Wrappers show the texts apart (a VST 2 display and label) or
// joined; the editor picks converters by name, the engine by unit code.

#include "KT_NameCell.h"

#include <cstdint>
#include <string>
#include <vector>

class KT_IParameterProvider;
struct KT_parameter;

namespace KT_ValueToString {

// Bits of the flags handed through from the caller of a value-text operation.
constexpr int kFlagFine = 0x1; // Mix and Balance show decimals (float values only)
constexpr int kFlagNoUnitScaling = 0x2; // Hertz and Milliseconds never switch to "kHz" / "s"
constexpr int kFlagGeneric = 0x4; // Mix and Balance print the plain number, as the base converter does

/** A tagged number: tag 0 holds an int, tag 1 the bits of a float. */
struct Value {
    static constexpr int32_t kInteger = 0;
    static constexpr int32_t kFloat = 1;

    int32_t tag = kFloat;
    union {
        int32_t intValue;
        float floatValue;
    };

    Value()
        : intValue(0)
    {
    }
    static Value fromInt(int32_t v)
    {
        Value out;
        out.tag = kInteger;
        out.intValue = v;
        return out;
    }
    static Value fromFloat(float v)
    {
        Value out;
        out.tag = kFloat;
        out.floatValue = v;
        return out;
    }
    /** The value as a float (an int is converted). [any] */
    float asFloat() const { return tag == kInteger ? static_cast<float>(intValue) : floatValue; }
    /** The value as an int: a float is rounded to the nearest whole number, halves away from zero, and
        held to the int range (NaN gives 0). [any] */
    int32_t asInt() const;
};
static_assert(sizeof(Value) == 8);

/** Three zero-terminated texts of at most 94 characters each: value, unit and format. A plain record
    with the texts inline, so a conversion hands back no allocated memory. */
struct Result {
    static constexpr int kTextSize = 95;
    static constexpr const char* kDefaultFormat = "{value}{unit}";

    char value[kTextSize];
    char unit[kTextSize];
    char format[kTextSize];

    /** Empty value and unit texts with the format "{value}{unit}". [any] */
    Result();
    /** Copies the three texts, each cut to 94 characters (null counts as empty). [any] */
    Result(const char* valueText, const char* unitText, const char* formatText);
    /** The given value and unit texts (cut to 94 characters) with the format "{value}{unit}". [any] */
    Result(const char* valueText, const char* unitText);

    /** The value text. [any] */
    std::string getValue() const { return value; }
    /** The unit text. [any] */
    std::string getUnit() const { return unit; }
    /** The format text filled with the named arguments value and unit; a format the formatter refuses
        gives the value text followed by the unit text. [any] */
    std::string toString() const;
};
static_assert(sizeof(Result) == 285);

/** The generic converter ("%d" and "%.2f", no unit) and the base of every other one. Converters are
    immutable after construction; every operation may be called from any thread. */
class Converter {
public:
    /** A converter that keeps a copy of the name. [any] */
    explicit Converter(const char* name);
    virtual ~Converter();

    /** A copy of the name (the editor's registry finds converters by it). [any] */
    std::string getName() const;

    /** The texts of a value of the described parameter, by the parameter's kind: floats through
        floatToString, integers through intToString, a reference by the referenced module's and
        parameter's names ("none" for -1); an unknown kind gives "unknown value", a missing description
        or value, or a reference the provider does not know, the empty result. [any] */
    virtual Result valueToString(KT_IParameterProvider* provider, const KT_parameter* parameter, const Value* value,
                                 int flags) const;
    /** The texts of an integer value. [any] */
    virtual Result intToString(int value, int flags) const;
    /** The texts of a float value. [any] */
    virtual Result floatToString(int flags, float value) const;

    /** Reads a raw 32-bit parameter word (an int for kinds 0 and 5, else a float) and converts it with
        valueToString; a data block (kind 4), a missing description or a missing word gives the empty
        result. [any] */
    Result rawValueToString(KT_IParameterProvider* provider, const KT_parameter* parameter, const void* raw,
                            int flags) const;

private:
    std::string mName;
};

/** Ratios: the number followed by " : 1". */
class RatioConverter : public Converter {
public:
    RatioConverter();
    Result intToString(int value, int flags) const override;
    Result floatToString(int flags, float value) const override;
};

/** Frequencies in "Hz", switching to "kHz" from 1000 up. */
class HertzConverter : public Converter {
public:
    HertzConverter();
    Result intToString(int value, int flags) const override;
    Result floatToString(int flags, float value) const override;
};

/** Times in "ms", switching to "s" from 1000 up. */
class MillisecondsConverter : public Converter {
public:
    MillisecondsConverter();
    Result intToString(int value, int flags) const override;
    Result floatToString(int flags, float value) const override;
};

/** Percentages: the number followed by "%". */
class PercentConverter : public Converter {
public:
    PercentConverter();
    Result intToString(int value, int flags) const override;
    Result floatToString(int flags, float value) const override;
};

/** The wet share in percent shown as "dry:wet" (25 gives "75:25"). */
class MixConverter : public Converter {
public:
    MixConverter();
    Result intToString(int value, int flags) const override;
    Result floatToString(int flags, float value) const override;
};

/** A balance from 0 (left) through 50 (centre) to 100 (right) shown as the two sides' levels in percent,
    each at most 100 ("100 : 50" for 25). */
class BalanceConverter : public Converter {
public:
    BalanceConverter();
    Result intToString(int value, int flags) const override;
    Result floatToString(int flags, float value) const override;
};

/** Levels in "dB" with two decimals. */
class DecibelConverter : public Converter {
public:
    DecibelConverter();
    Result intToString(int value, int flags) const override;
    Result floatToString(int flags, float value) const override;
};

/** MIDI note numbers as note names ("C4" for 60). */
class NoteConverter : public Converter {
public:
    NoteConverter();
    Result intToString(int value, int flags) const override;
    Result floatToString(int flags, float value) const override;
};

/** Tape speeds in "ips". */
class IpsConverter : public Converter {
public:
    IpsConverter();
    Result intToString(int value, int flags) const override;
    Result floatToString(int flags, float value) const override;
};

/** Integers as one of two texts: the off text up to 0, the on text above. The texts are not copied and
    must outlive the converter. */
class BooleanConverter : public Converter {
public:
    BooleanConverter(const char* name, const char* offText, const char* onText);
    Result intToString(int value, int flags) const override;

private:
    const char* mOffText;
    const char* mOnText;
};

/** Shows nothing, whatever the value. */
class EmptyConverter : public Converter {
public:
    EmptyConverter();
    Result valueToString(KT_IParameterProvider* provider, const KT_parameter* parameter, const Value* value,
                         int flags) const override;
};

/** The texts of a value from the converter that the parameter's unit code selects (the generic one for
    codes without a converter of their own), built as a local object. [any] */
Result convertByUnit(KT_IParameterProvider* provider, const KT_parameter* parameter, const Value* value, int flags);

/** The value texts of every whole value of an integer parameter, from its truncated minimum to its
    truncated maximum, each asked of the provider and cut to 31 characters; none when the minimum lies
    above the maximum or the provider or description is missing. [any] */
std::vector<KT_NameCell> getValueStrings(KT_IParameterProvider* provider, const KT_parameter* parameter, int flags);

} // namespace KT_ValueToString
