// The engine's value text: a parameter's value as display text (value name, module text or unit
// converter), its alternative representations, and typed host or editor text read back as a value.
// Everything here reads the table without a lock, writes nothing and allocates nothing, since some
// hosts ask for display text on the audio thread.
#include "KT_AudioMan.h"

#include "KT_AudioObject.h"
#include "KT_Log.h"
#include "KT_ParaMan.h"
#include "KT_parameter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

using KT_ValueToString::Result;
using KT_ValueToString::Value;

namespace {

// Typed text longer than this is cut: no number or value name needs more.
constexpr size_t kMaxTypedText = 255;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

/** A whole number held to the int range; NaN gives 0. */
int toIntClamped(double x)
{
    if (std::isnan(x))
        return 0;
    x = std::clamp(x, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    return int(x);
}

/** floor(value + 0.5) for the integer kinds, carried as a float. */
float wholeForKind(const KT_parameter& p, float value)
{
    const int kind = p.kind();
    if (kind == KT_parameter::kKindInteger || kind == KT_parameter::kKindReference)
        return std::floor(value + 0.5f);
    return value;
}

/** The value as an int the way value names are looked up: a float rounded half away from zero by adding
    just under a half with its sign, then truncated; none for NaN or infinity. */
std::optional<int> valueNameNumber(const Value& value)
{
    if (value.tag == Value::kInteger)
        return value.intValue;
    const float f = value.floatValue;
    if (!std::isfinite(f))
        return std::nullopt;
    return toIntClamped(std::trunc(f + std::copysign(0.49999997f, f)));
}

/** The number of the record's alternatives, held to the eight places it has. */
int alternativeCount(const KT_parameter& p) { return std::clamp(int(p.numAlternatives), 0, 8); }

bool hasAlternative(const KT_parameter& p, int alternative)
{
    const int count = alternativeCount(p);
    return std::find(p.alternatives, p.alternatives + count, alternative) != p.alternatives + count;
}

/** A cell's text length, never reading past the cell. */
size_t cellLength(const KT_NameCell& cell) { return strnlen(cell.text, KT_NameCell::kSize); }

/** (x - minimum) / (maximum - minimum) held to 0..1; 0 for an empty range. */
double normalize(double x, const KT_parameter& p)
{
    const double range = double(p.max) - double(p.min);
    if (range == 0.0 || !std::isfinite(range))
        return 0.0;
    return std::clamp((x - double(p.min)) / range, 0.0, 1.0);
}

/** Reads a decimal number from the start of the text (blanks skipped, one '+' allowed, trailing characters
    ignored); none when the text does not start with a finite number in the double range. */
std::optional<double> readDouble(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    double x = 0.0;
    const auto [at, error] = std::from_chars(begin, end, x, std::chars_format::general);
    if (error != std::errc() || at == begin || !std::isfinite(x))
        return std::nullopt;
    return x;
}

/** Reads a decimal integer from the start of the text (blanks skipped, one sign, trailing characters
    ignored); a number past the 64-bit range is held to it. None when the text does not start with one. */
std::optional<long long> readInteger(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    long long n = 0;
    const auto [at, error] = std::from_chars(begin, end, n);
    if (at == begin)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return *begin == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    if (error != std::errc())
        return std::nullopt;
    return n;
}

} // namespace

int KT_AudioMan::getValueStrings(int index, const KT_NameCell** names, bool published)
{
    if (names)
        *names = nullptr;
    if (!mParaMan || !names)
        return 0;
    return getValueStrings(published ? getInternalIndex(index) : index, names);
}

const char* KT_AudioMan::getParameterValueListEntry(int index, bool published)
{
    static constexpr const char* kNone = "n/a";
    const KT_NameCell* cells = nullptr;
    const int count = getValueStrings(index, &cells, published);
    const KT_parameter* p = mParaMan ? mParaMan->getParamInfo(published ? getInternalIndex(index) : index) : nullptr;
    if (!p || count <= 0 || !cells)
        return kNone;
    const double position = std::trunc(double(getParameterValue(index, published)) - double(p->min));
    if (!(position >= 0.0 && position < double(count)))
        return kNone;
    return cells[int(position)].text;
}

Result KT_AudioMan::getParameterValueString(int index, int flags)
{
    const KT_parameter* p = mParaMan ? mParaMan->getParamInfo(index) : nullptr;
    if (!p || p->kind() == KT_parameter::kKindData)
        return Result();
    const Value value = Value::fromFloat(wholeForKind(*p, getParameterValue(index, false)));
    return getValueString(index, &value, flags);
}

Result KT_AudioMan::getValueString(int index, const Value* value, int flags)
{
    const KT_parameter* p = mParaMan ? mParaMan->getParamInfo(index) : nullptr;
    if (!p || !value)
        return Result();
    if (p->unit == 10) {
        if (p->kind() == KT_parameter::kKindInteger) {
            const KT_NameCell* cells = nullptr;
            const int count = getValueStrings(index, &cells);
            const std::optional<int> n = valueNameNumber(*value);
            if (n && count > 0 && cells && std::isfinite(p->min)) {
                const long long position = (long long)*n - (long long)toIntClamped(p->min);
                if (position >= 0 && position < count) {
                    char text[KT_NameCell::kSize + 1] {};
                    std::memcpy(text, cells[position].text, cellLength(cells[position]));
                    return Result(text, "");
                }
            }
        }
        if (KT_AudioObject* module = getModule(p->moduleIndex))
            return module->getValueString(p->indexInModule, value, flags);
    }
    return KT_ValueToString::convertByUnit(this, p, value, flags);
}

Result KT_AudioMan::getParameterAlternativeValueString(int index, int alternative, int flags)
{
    const KT_parameter* p = mParaMan ? mParaMan->getParamInfo(index) : nullptr;
    if (!p)
        return Result();
    if (p->kind() != KT_parameter::kKindData) {
        const Value value = Value::fromFloat(wholeForKind(*p, getParameterValue(index, false)));
        return getAlternativeValueString(index, &value, alternative, flags);
    }
    // A data parameter shows its data as text, at most as long as its maximum says.
    char text[Result::kTextSize] {};
    const auto* data = static_cast<const char*>(getParameterValueComplex(index));
    const size_t limit = p->max > 0.0f ? size_t(std::min(p->max, float(Result::kTextSize - 1))) : 0;
    if (data && limit > 0)
        std::memcpy(text, data, strnlen(data, limit));
    return Result(text, "");
}

Result KT_AudioMan::getAlternativeValueString(int index, const Value* value, int alternative, int flags)
{
    const KT_parameter* p = mParaMan ? mParaMan->getParamInfo(index) : nullptr;
    KT_AudioObject* module = p ? getModule(p->moduleIndex) : nullptr;
    if (!module || !value || !hasAlternative(*p, alternative))
        return Result();
    return module->getAlternativeValueString(p->indexInModule, value, alternative, flags);
}

Result KT_AudioMan::getDisplayString(int index, int flags)
{
    return getDisplayStringForValue(index, nullptr, flags);
}

Result KT_AudioMan::getDisplayStringForValue(int index, const Value* value, int flags)
{
    const KT_parameter* p = mParaMan ? mParaMan->getParamInfo(index) : nullptr;
    if (!p)
        return Result();
    int convertUnits = 0;
    const int count = alternativeCount(*p);
    if (count > 0 && getPreferenceValue("Convert Units", convertUnits) && convertUnits != 0) {
        const int alternative = *std::min_element(p->alternatives, p->alternatives + count);
        return value ? getAlternativeValueString(p->ParamID, value, alternative, flags)
                     : getParameterAlternativeValueString(p->ParamID, alternative, flags);
    }
    return value ? getValueString(p->ParamID, value, flags) : getParameterValueString(p->ParamID, flags);
}

int KT_AudioMan::getValueForValueString(int index, const char* text, bool published)
{
    if (!mParaMan)
        return 0;
    const int internal = published ? getInternalIndex(index) : index;
    const KT_parameter* p = mParaMan->getParamInfo(internal);
    const KT_NameCell* cells = nullptr;
    const int count = getValueStrings(internal, &cells);
    if (!p || count <= 0 || !cells) {
        debugPrint(KT_LogLevel::warning, "ALERT: KT_AudioMan::getValueForValueString Param %d has no value strings", index);
        return 0;
    }
    const char* wanted = text ? text : "";
    const size_t length = strnlen(wanted, KT_NameCell::kSize);
    for (int i = 0; i < count; ++i) {
        if (cellLength(cells[i]) == length && wanted[length] == 0
            && std::memcmp(cells[i].text, wanted, length) == 0)
            return toIntClamped(double(toIntClamped(p->min)) + i);
    }
    debugPrint(KT_LogLevel::warning, "ALERT: KT_AudioMan::getValueForValueString Param %d has no value %s", index, wanted);
    return 0;
}

std::optional<float> KT_AudioMan::getValueForText(int index, std::string_view text, bool published, bool normalized)
{
    const KT_parameter* p = getParamInfo(index, published);
    if (!p || p->kind() == KT_parameter::kKindData)
        return std::nullopt;
    const float current = getParameterValue(p->ParamID, false);
    const double low = p->min, high = p->max;
    if (!(low <= high))
        return std::nullopt;

    char typed[kMaxTypedText + 1] {};
    size_t length = std::min(text.size(), kMaxTypedText);
    std::memcpy(typed, text.data(), length);

    switch (p->kind()) {
    case KT_parameter::kKindContinuous:
    case KT_parameter::kKindContinuous2: {
        // The unit the display shows ("2,5 ms") is not part of the number; decimal commas are points.
        const Result shown = getParameterValueString(p->ParamID, 0);
        const std::string_view unit(shown.unit);
        const std::string_view view(typed, length);
        if (!unit.empty()) {
            if (const size_t at = view.find(unit); at != std::string_view::npos) {
                std::memmove(typed + at, typed + at + unit.size(), length - at - unit.size());
                length -= unit.size();
            }
        }
        std::replace(typed, typed + length, ',', '.');
        const std::optional<double> x = readDouble(typed, typed + length);
        if (!x)
            return std::nullopt;
        const double clamped = std::clamp(*x, low, high);
        return float(normalized ? normalize(clamped, *p) : clamped);
    }
    case KT_parameter::kKindInteger: {
        const std::string_view view(typed, length);
        const auto result = [&](double whole) { return float(normalized ? normalize(whole, *p) : whole); };
        if (view == "+" || view == "-") {
            const double step = std::isfinite(current) ? double(current) + (view == "+" ? 1.0 : -1.0) : low;
            return result(std::trunc(std::clamp(step, low, high)));
        }
        const KT_NameCell* cells = nullptr;
        const int count = getValueStrings(p->ParamID, &cells);
        for (int i = 0; cells && i < count; ++i) {
            const size_t cellSize = cellLength(cells[i]);
            if (cellSize == length && strncasecmp(cells[i].text, typed, length) == 0)
                return result(double(toIntClamped(low)) + i);
        }
        const std::optional<long long> n = readInteger(typed, typed + length);
        if (!n)
            return std::nullopt;
        const double whole = std::clamp(double(*n), double(toIntClamped(low)), double(toIntClamped(high)));
        return result(whole);
    }
    default:
        return std::nullopt;
    }
}
