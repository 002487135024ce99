#include "Brindlesky_ValueTexts.h"

#include "KT_ControlsRegistrar.h"
#include "KT_IParameterProvider.h"
#include "KT_NumberText.h"
#include "KT_ValueToString.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using KT_ValueToString::Converter;
using KT_ValueToString::Result;

/** The value with that many decimals; a value that rounds to zero shows no minus sign. */
std::string fixed(double value, int decimals, bool sign = false)
{
    const double scale = std::pow(10.0, decimals);
    if (std::fabs(value) * scale < 0.5)
        value = 0.0;
    const std::string digits(KT_STD::DecimalText(value, decimals).view());
    return sign && !std::signbit(value) ? "+" + digits : digits;
}

/** A number, scaled and given a fixed count of decimals, followed by its unit. */
class UnitConverter : public Converter {
public:
    UnitConverter(const char* name, const char* unit, int decimals, double scale = 1.0, bool sign = false)
        : Converter(name), mUnit(unit), mDecimals(decimals), mScale(scale), mSign(sign)
    {
    }
    Result floatToString(int, float value) const override
    {
        return Result(fixed(value * mScale, mDecimals, mSign).c_str(), mUnit);
    }
    Result intToString(int value, int flags) const override { return floatToString(flags, float(value)); }

private:
    const char* mUnit;
    int mDecimals;
    double mScale;
    bool mSign;
};

/** The LFO's rate position 0..100 as its frequency: 0.05 Hz at 0, 1 Hz at 50, 20 Hz at 100. */
class LfoRateConverter : public Converter {
public:
    LfoRateConverter() : Converter("bsLfoRate") { }
    Result floatToString(int, float value) const override
    {
        const double x = value * 0.01;
        const double hz = std::pow(10.0, x > 0 ? 2.60206 * std::fmin(x, 1.0) - 1.30103 : -1.30103);
        return Result(fixed(hz, hz < 10 ? 2 : 1).c_str(), " Hz");
    }
    Result intToString(int value, int flags) const override { return floatToString(flags, float(value)); }
};

/** The delay time meter (seconds) in "ms" below a second, else in "s"; while the delay runs on a note of
    the tempo (a synced time base, no rate offset, no note control) the note's name follows. */
class DelayTimeConverter : public Converter {
public:
    DelayTimeConverter() : Converter("bsDelayTime") { }

    Result valueToString(KT_IParameterProvider* provider, const KT_parameter* parameter,
                         const KT_ValueToString::Value* value, int flags) const override
    {
        Result result = Converter::valueToString(provider, parameter, value, flags);
        if (!provider || !parameter || !value)
            return result;
        // The last synced entry of the time-base list is "2/1"; the ones after it are fixed times.
        constexpr int kLastSyncedTimeBase = 16;
        const int timeBase = sibling(provider, *parameter, "TimeB");
        const int rate = sibling(provider, *parameter, "DlyRate");
        const int noteControl = sibling(provider, *parameter, "NoteCtr");
        if (timeBase < 0 || rate < 0 || noteControl < 0)
            return result;
        const float base = provider->getParameterValue(timeBase, false);
        const bool onANote = base <= kLastSyncedTimeBase + 0.5f && provider->getParameterValue(rate, false) == 0.0f
            && provider->getParameterValue(noteControl, false) <= 0.5f;
        const std::string note = onANote ? provider->getParameterValueString(timeBase, 0).toString() : "";
        // Before the first block has run the meter is 0: the note alone, or nothing, but never "0 ms".
        if (!(value->asFloat() > 0.0f))
            return Result(note.c_str(), "");
        if (note.empty())
            return result;
        const std::string text = note + "  " + result.value + result.unit;
        return Result(text.c_str(), "");
    }
    Result floatToString(int, float seconds) const override
    {
        if (!(seconds > 0.0f))
            return Result();
        if (seconds < 1.0f)
            return Result(fixed(seconds * 1000.0, seconds < 0.1f ? 1 : 0).c_str(), " ms");
        return Result(fixed(seconds, 2).c_str(), " s");
    }

private:
    /** The id of the parameter of that short name in the same module; -1 when there is none. */
    static int sibling(KT_IParameterProvider* provider, const KT_parameter& of, const char* name)
    {
        const int count = provider->getNumParameters();
        for (int i = 0; i < count; ++i) {
            const KT_parameter* p = provider->getParamInfo(i, false);
            if (p && p->moduleIndex == of.moduleIndex && std::strcmp(p->shortName, name) == 0)
                return i;
        }
        return -1;
    }
};

} // namespace

void Brindlesky_ValueTexts::registerConverters(KT_View_ControlsRegistrar* registrar)
{
    if (!registrar || registrar->findValueToStringObject("bsDelayTime"))
        return;
    registrar->registerValueToStringObject(new UnitConverter("bsPercent", "%", 0));
    registrar->registerValueToStringObject(new UnitConverter("bsDecibel", " dB", 1));
    registrar->registerValueToStringObject(new UnitConverter("bsDegrees", "\xC2\xB0", 0));
    registrar->registerValueToStringObject(new UnitConverter("bsOctaves", " oct", 2, 0.02, true));
    registrar->registerValueToStringObject(new UnitConverter("bsColour", "", 1));
    registrar->registerValueToStringObject(new LfoRateConverter());
    registrar->registerValueToStringObject(new DelayTimeConverter());
}
