#include "Parameter.h"

#include "VST3Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Steinberg::Vst {

Parameter::Parameter() { std::memset(&mInfo, 0, sizeof(mInfo)); }

Parameter::Parameter(const ParameterInfo& info) : mInfo(info), mValueNormalized(info.defaultNormalizedValue) {}

Parameter::Parameter(const TChar* title, ParamID tag, const TChar* units, ParamValue defaultValueNormalized,
    int32 stepCount, int32 flags, UnitID unitID, const TChar* shortTitle)
    : Parameter()
{
    mInfo.id = tag;
    strncpy16(mInfo.title, title, 128);
    strncpy16(mInfo.shortTitle, shortTitle, 128);
    strncpy16(mInfo.units, units, 128);
    mInfo.stepCount = stepCount;
    mInfo.defaultNormalizedValue = defaultValueNormalized;
    mInfo.flags = flags;
    mInfo.unitId = unitID;
    mValueNormalized = defaultValueNormalized;
}

Parameter::~Parameter() = default;

bool Parameter::setNormalized(ParamValue v)
{
    v = std::clamp(v, 0.0, 1.0);
    if (v == mValueNormalized)
        return false;
    mValueNormalized = v;
    return true;
}

void Parameter::toString(ParamValue valueNormalized, String128 string) const
{
    char text[128];
    std::snprintf(text, sizeof(text), "%.*f", std::clamp(mPrecision, 0, 16), toPlain(valueNormalized));
    str8ToStr16(string, text, 128);
}

bool Parameter::fromString(const TChar* string, ParamValue& valueNormalized) const
{
    if (!string)
        return false;
    char text[128];
    str16ToStr8(text, string, sizeof(text));
    char* end = nullptr;
    const double plain = std::strtod(text, &end);
    if (end == text || !std::isfinite(plain))
        return false;
    valueNormalized = toNormalized(plain);
    return true;
}

ParamValue Parameter::toPlain(ParamValue valueNormalized) const { return valueNormalized; }

ParamValue Parameter::toNormalized(ParamValue plainValue) const { return plainValue; }

ParameterContainer::ParameterContainer() = default;
ParameterContainer::~ParameterContainer() = default;

Parameter* ParameterContainer::addParameter(Parameter* p)
{
    IPtr<Parameter> held = owned(p);
    if (!p || mById.count(p->getInfo().id))
        return nullptr;
    mById.emplace(p->getInfo().id, mParams.size());
    mParams.push_back(std::move(held));
    return p;
}

Parameter* ParameterContainer::addParameter(const ParameterInfo& info) { return addParameter(new Parameter(info)); }

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return mParams[static_cast<size_t>(index)].get();
}

Parameter* ParameterContainer::getParameter(ParamID id) const
{
    auto it = mById.find(id);
    return it == mById.end() ? nullptr : mParams[it->second].get();
}

void ParameterContainer::removeAll()
{
    mById.clear();
    mParams.clear();
}

} // namespace Steinberg::Vst
