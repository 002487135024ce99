#include "KT_ViewControl.h"
#include "KT_Console.h"

#include "KT_DisplayRecord.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_ValueToString.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool isNumericKind(int kind)
{
    return kind == 0 || kind == 1 || kind == 2 || kind == 5;
}

} // namespace

bool KT_ViewControlPort::acceptsKind(int32_t type) const
{
    for (int i = 0; descriptor && i < descriptor->numKinds; ++i)
        if (descriptor->kinds[i] == type || descriptor->kinds[i] == (type & 0xff))
            return true;
    return false;
}

void KT_ViewControl::connectParameterPort(int port, KT_parameter* parameter)
{
    if (port < 0 || port >= mNumPorts)
        return;
    KT_ViewControlPort& record = mPorts[port];
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!parameter) {
        if (vi)
            vi->connect(&record, -1, false);
        record.parameter = nullptr;
        return;
    }
    if (!record.acceptsKind(parameter->type)) {
        KT_STD::consolePrintf("trying to connect wrong parameter type! %s %d %s\n", getName(), port, parameter->longName);
        return;
    }
    record.owner = this;
    if (parameter->kind() == KT_parameter::kKindMeter) {
        record.parameter = parameter;
    } else {
        if (!vi || !vi->connect(&record, parameter->ParamID, true)) {
            debugPrint(KT_LogLevel::error, "Error: KT_ViewControl::connectParameterPort failed to connect the parameter, will simply "
                       "return. param: %s",
                parameter->longName);
            return;
        }
        record.parameter = parameter;
        if (parameter->type != KT_parameter::kTypeHiddenBlock)
            if (const void* value = vi->getParameterValue(parameter->ParamID))
                setParameterValue(port, value);
    }
    bool lowerBound = false;
    for (int i = 0; i < port; ++i)
        lowerBound = lowerBound || mPorts[i].parameter;
    if (!lowerBound)
        setLabelText(parameter->longName);
}

void KT_ViewControl::reassignPorts(int moduleIndex, bool withSiblings)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    const KT_ModuleInfo* module = vi ? vi->getModuleInfo(moduleIndex) : nullptr;
    for (int i = 0; module && i < mNumPorts; ++i) {
        KT_parameter* old = mPorts[i].parameter;
        if (!old)
            continue;
        if (KT_parameter* found = vi->findParameter(module->shortNames, old->shortName)) {
            KT_STD::consolePrintf("%s port %d reassigned to %s:%s\n", getName(), i, module->shortNames, found->longName);
            connectParameterPort(i, nullptr);
            connectParameterPort(i, found);
        }
    }
    if (KT_ViewControl* child = firstChildControl())
        child->reassignPorts(moduleIndex, true);
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->reassignPorts(moduleIndex, true);
}

KT_ViewControlPort* KT_ViewControl::findPort(const char* name)
{
    for (int i = 0; name && i < mNumPorts; ++i)
        if (mPorts[i].descriptor && std::strncmp(mPorts[i].descriptor->name, name, 32) == 0)
            return &mPorts[i];
    return nullptr;
}

KT_ViewControlPort* KT_ViewControl::getPort(int i)
{
    return i >= 0 && i < mNumPorts ? &mPorts[i] : nullptr;
}

void KT_ViewControl::addPortListener(int port, bool add)
{
    if (KT_ViewControlPort* record = getPort(port))
        record->listenerCount += add ? 1 : -1;
}

const void* KT_ViewControl::getPortValue(int port)
{
    KT_ViewControlPort* record = getPort(port);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!record || !record->parameter || !vi)
        return nullptr;
    return vi->getParameterValue(record->parameter->ParamID);
}

void* KT_ViewControl::getPortValueCache(int port)
{
    KT_ViewControlPort* record = getPort(port);
    if (!record || !record->parameter || !isNumericKind(record->parameter->kind()))
        return nullptr;
    return &record->cache;
}

KT_MenuTable* KT_ViewControl::getValueNames(int)
{
    return nullptr;
}

void KT_ViewControl::setParameterValue(int port, const void* value)
{
    KT_ViewControlPort* record = getPort(port);
    if (!record)
        return;
    if (record->parameter && isNumericKind(record->parameter->kind()) && value)
        std::memcpy(&record->cache, value, 4);
    if (record->listenerCount != 0)
        sendMessage(kFlagControl, kMessagePortValue, port, const_cast<void*>(value));
    invalidate();
}

void KT_ViewControl::ParameterValueSet(int port, const void* value)
{
    setParameterValue(port, value);
    KT_ViewControlPort* record = getPort(port);
    if (!record || !record->parameter || !value)
        return;
    if (record->parameter->kind() == KT_parameter::kKindData) {
        sendParameterValue(port, value);
        setParameterValue(port, value);
        return;
    }
    float v = toParameterValue(port, *static_cast<const float*>(value), 0);
    sendParameterValue(port, &v);
    setParameterValue(port, &v);
}

void KT_ViewControl::sendParameterValue(int port, const void* value)
{
    KT_ViewControlPort* record = getPort(port);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!record || !record->parameter || !vi)
        return;
    vi->view_setParameter(record->parameter->ParamID, value);
    showValueHint(port, value);
}

void KT_ViewControl::showValueHint(int port, const void* value)
{
    KT_ViewControlPort* record = getPort(port);
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!mNumPorts || !record || !record->parameter || !vi || mView->isValueHintSuppressed())
        return;
    const KT_parameter* p = record->parameter;
    const int alternative = getLastModifiers() & 1;
    std::string text;
    if (record->converter) {
        text = record->converter->rawValueToString(vi, p, value, alternative).toString();
    } else {
        if (p->kind() == KT_parameter::kKindData || (p->flags & 0x20000000u) || (p->flags2 & 0x800u))
            return;
        text = vi->getParameterValueString(p->ParamID, alternative).toString();
    }
    KT_DisplayRecord* hint = mView->getDisplayRecord(0);
    if (!hint)
        return;
    hint->source = vi->getModuleInfo(p->moduleIndex);
    hint->setName(p->longName);

    const char* convert = mView->getPreference("All", "Convert Units", 0);
    const int mode = !convert                                       ? 0
        : std::strcmp(convert, "display both") == 0                 ? 1
        : std::strcmp(convert, "converted only") == 0               ? 2
                                                                    : 0;
    std::string second;
    if (mode != 0 && p->numAlternatives > 0) {
        const int count = std::min(p->numAlternatives, 8);
        const int smallest = *std::min_element(p->alternatives, p->alternatives + count);
        second = vi->getParameterAlternativeValueString(p->ParamID, smallest, alternative).toString();
    }
    if (mode == 1 && !second.empty())
        text += " / " + second;
    else if (mode == 2 && !second.empty())
        text = second;
    hint->setValue(text.c_str());
    mView->commitDisplayRecord(0, true);
}

float KT_ViewControl::toParameterValue(int port, float value, int direction)
{
    KT_ViewControlPort* record = getPort(port);
    if (!record || !record->parameter)
        return value;
    const KT_parameter* p = record->parameter;
    const float c = std::fabs(p->curve);
    const float k = direction == 1 ? 1 - c : c;
    const float range = p->max - p->min;
    float t = range == 0 ? 0 : std::clamp((value - p->min) / range, 0.0f, 1.0f);
    auto f = [k](float x) { return x / ((1 - 1 / k) * (x - 1) + x); };
    float h;
    if (p->curve >= 0)
        h = f(t);
    else
        h = t > 0.5f ? f(2 * t - 1) * 0.5f + 0.5f : (1 - f(1 - 2 * t)) * 0.5f;
    float r = range == 0 ? p->min : p->min + range * h;
    if (p->kind() == KT_parameter::kKindInteger || p->kind() == KT_parameter::kKindReference)
        r = std::floor(r + 0.5f);
    // Two decimals, halves away from zero, in single precision as the engine stores them.
    const float magnitude = std::trunc(std::fabs(r) * 100.0f + 0.49999997f) * 0.01f;
    return std::signbit(r) ? -magnitude : magnitude;
}

bool KT_ViewControl::portInRange(int port, const char* message)
{
    if (port >= 0 && port < mNumPorts)
        return true;
    debugPrint(KT_LogLevel::warning, message, port, getName());
    KT_STD::printBacktrace();
    return false;
}

float KT_ViewControl::getValue(int port)
{
    if (!portInRange(port, "KT_ViewControl::getValue( %d ) exceeds port in %s"))
        return 0;
    KT_ViewControlPort& record = mPorts[port];
    if (record.parameter && record.parameter->kind() == KT_parameter::kKindMeter)
        if (const void* value = getPortValue(port))
            std::memcpy(&record.cache, value, 4);
    return record.cache.f;
}

float KT_ViewControl::getMinValue(int port)
{
    if (!portInRange(port, "KT_ViewControl::getMinValue( %d ) exceeds port in %s"))
        return 0;
    return mPorts[port].parameter ? mPorts[port].parameter->min : 0.0f;
}

float KT_ViewControl::getMaxValue(int port)
{
    if (!portInRange(port, "KT_ViewControl::getMaxValue( %d ) exceeds port in %s"))
        return 0;
    return mPorts[port].parameter ? mPorts[port].parameter->max : 1.0f;
}

KT_parameter* KT_ViewControl::getParamInfo(int port)
{
    if (!portInRange(port, "KT_ViewControl::getParamInfo( %d ) exceeds port in %s"))
        return nullptr;
    return mPorts[port].parameter;
}

void KT_ViewControl::setListener(int slot, KT_ViewControlPort* provider)
{
    if (slot < 0 || slot >= mNumListeners)
        return;
    if (KT_ViewControlPort* old = mListeners[slot]; old && old->owner && old->descriptor)
        old->owner->addPortListener(old->descriptor->index, false);
    mListeners[slot] = provider;
    if (provider && provider->owner && provider->descriptor)
        provider->owner->addPortListener(provider->descriptor->index, true);
}

int KT_ViewControl::findListener(const char* name)
{
    for (int i = 0; name && i < mNumListeners; ++i)
        if (std::strncmp(mListenerDescriptors[i].name, name, 32) == 0)
            return i;
    return -1;
}
