/*
 * Describes an engine parameter to the host and converts its values between the normalized 0 to 1
 * form, plain numbers and text. The constructor fills the host description from the record; the
 * static conversions need only a record, so the editor uses them without building an object.
 */
#include "YzoParameter.h"

#include "KT_Log.h"
#include "KT_NumberText.h"
#include "VST3Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace Steinberg;
using namespace Steinberg::Vst;

YzoParameter::YzoParameter(const KT_parameter& record)
    : mRecord(record)
{
    const bool automatable = (record.flags & KT_parameter::kAutomatable) != 0;
    // Other parameters are offset to stay apart from the published indices: engine id 7 becomes
    // 100007.
    mInfo.id = automatable ? ParamID(record.publishedIndex) : ParamID(100000 + record.ParamID);
    // Steps are one fewer than values: 0 to 4 has 4 steps and 5 values.
    mInfo.stepCount = record.kind() == KT_parameter::kKindInteger ? int32(record.max - record.min) : 0;
    mInfo.flags = automatable ? ParameterInfo::kCanAutomate : 0;
    // Unit 0 is the root, so module 0 belongs to unit 1.
    mInfo.unitId = record.moduleIndex + 1;
    mInfo.defaultNormalizedValue = record.min == record.max ? 0.0 : normalize(record, record.defaultValue);
    str8ToStr16(mInfo.title, record.longName, 61);
    str8ToStr16(mInfo.shortTitle, record.shortName, 33);
    mInfo.units[0] = 0;
    mValueNormalized = toNormalized(record.defaultValue);
}

double YzoParameter::normalize(const KT_parameter& record, double plain)
{
    // An empty range would divide by zero below.
    if (record.min == record.max)
        return 0.0;
    return std::clamp((plain - record.min) / (double(record.max) - record.min), 0.0, 1.0);
}

// Does not clamp: an input above 1 lands beyond the maximum.
double YzoParameter::denormalize(const KT_parameter& record, double normalized)
{
    if (record.min == record.max)
        return record.min;
    return float(record.min + (record.max - record.min) * float(normalized));
}

ParamValue YzoParameter::toPlain(ParamValue v) const
{
    if (mRecord.kind() != KT_parameter::kKindInteger)
        return denormalize(mRecord, v);
    if (mInfo.stepCount == 0)
        return mRecord.min;
    const double range = double(mRecord.max) - mRecord.min;
    if (range != double(mInfo.stepCount))
        debugPrint(KT_LogLevel::warning, "ALERT! VST3 toPlain stepCount != (double)info.stepCount for Param %s", mRecord.longName);
    // Gives each whole value an equal share: for 0 to 4, 0.5 gives floor(2.5) = 2. At 1.0 the
    // product is 5, which min holds at 4.
    return mRecord.min + std::floor(std::min(range, (range + 1.0) * v));
}

ParamValue YzoParameter::toNormalized(ParamValue p) const
{
    return normalize(mRecord, p);
}

void YzoParameter::toString(ParamValue v, String128 string) const
{
    str8ToStr16(string, KT_STD::DecimalText(toPlain(v), 2).c_str(), 128);
}

bool YzoParameter::fromString(const TChar* string, ParamValue& valueNormalized) const
{
    if (!string)
        return false;
    char text[129];
    str16ToStr8(text, string, sizeof text);
    double number = 0;
    if (KT_STD::readDecimal(text, number) == 0)
        return false;
    // A number outside the range is clamped, so "12" for 0 to 10 gives 1.0.
    valueNormalized = toNormalized(number);
    return true;
}
