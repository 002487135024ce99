#pragma once
// The value-to-text result records shared by the engine's modules, the host
// wrappers and the editor: a tagged number in, three texts out (value, unit and
// a "{value}{unit}"-style format that joins them).

#include <cstdint>
#include <string>

namespace KT_ValueToString {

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
};
static_assert(sizeof(Value) == 8);

/** Three zero-terminated texts of at most 94 characters each: value, unit and format. */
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

    /** The value text. [any] */
    std::string getValue() const { return value; }
    /** The unit text. [any] */
    std::string getUnit() const { return unit; }
    /** The format text filled with the named arguments value and unit; a format the formatter refuses
        gives the value text followed by the unit text. [any] */
    std::string toString() const;
};
static_assert(sizeof(Result) == 285);

} // namespace KT_ValueToString
