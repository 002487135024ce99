/*
 * Keeps one engine and the host's parameter objects in step. EffectInit creates both; afterwards
 * host changes enter through UpdateParameterNormalizedValue, while engine changes come back
 * through audioManHostCallback and are pushed to the host or, for unpublished parameters, to the
 * editor. hostSetGuard stops a host change from echoing back. Editor notices raised off the main
 * thread wait in a queue that the engine's timer tick empties. The engine pointer is null before
 * EffectInit and after Uninitialize, so the methods that can run then test it.
 */
#include "KT_AAX_Parameters.h"

#include "Brindlesky_AudioMan.h"
#include "KT_AAX_CStateDisplayDelegate.h"
#include "KT_AAX_Describe.h"
#include "KT_AAX_ViewLink.h"
#include "KT_FourCC.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_NameCell.h"
#include "KT_NumberText.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"
#include "KT_ValueToString.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const AAX_CTypeID KT_AAX_Parameters::kChunkID = uint32_t(fourCC("y-zo"));
const AAX_CTypeID KT_AAX_Parameters::kManufacturerID = uint32_t(fourCC("ZEvA"));

namespace {

constexpr const char* kMasterBypassID = "MasterBypassID";
// Flag bit of an engine parameter whose change by the host makes every published value be pushed
// to the host again.
constexpr uint32_t kRepublishAll = 0x2000;

bool isStepped(int kind)
{
    return kind == KT_parameter::kKindInteger || kind == KT_parameter::kKindReference;
}

bool isContinuous(int kind)
{
    return kind == KT_parameter::kKindContinuous || kind == KT_parameter::kKindContinuous2;
}

/** Copies a display result's whole text into the host text, cut to maxLength characters. */
void setCut(AAX_CString* out, const std::string& text, int32_t maxLength)
{
    // A negative limit copies the whole text. With limit 5, "-12.50" becomes "-12.5"; limit 0
    // gives an empty text.
    if (maxLength >= 0 && text.size() > size_t(maxLength)) out->Set(text.substr(0, size_t(maxLength)).c_str());
    else out->Set(text.c_str());
}

} // namespace

KT_AAX_Parameters::KT_AAX_Parameters(const KT_PluginDefinition* definition)
{
    KT_AAX::ensureDefinitions();
    if (!definition) definition = &getPluginDefinitions()[0];
    pluginCode = uint32_t(definition->pluginCode);
    debugPrint("inPlugDef name %s sub %s", definition->name, definition->name);
}

KT_AAX_Parameters::~KT_AAX_Parameters()
{
    // Uninitialize leaves the pointer null, so this runs only when the instance goes without it.
    if (engine) {
        // Unhooked first: nothing the engine does while it goes calls back into these closing parameters.
        engine->setHostCallback(nullptr, nullptr);
        engine->disengage();
        delete engine;
        engine = nullptr;
    }
}

std::string KT_AAX_Parameters::parameterID(int publishedIndex)
{
    char buffer[32];
    // Index 26 becomes "1a"; parseParameterID turns it back.
    std::snprintf(buffer, sizeof buffer, "%x", unsigned(publishedIndex));
    return buffer;
}

const char* KT_AAX_Parameters::formatParameterID(const KT_parameter* parameter)
{
    thread_local char buffer[32];
    // A null parameter gives "0", the same text as published index 0, so the caller can't tell the
    // two apart from the result.
    std::snprintf(buffer, sizeof buffer, "%x", unsigned(parameter ? parameter->publishedIndex : 0));
    return buffer;
}

int KT_AAX_Parameters::parseParameterID(const char* id)
{
    unsigned value = 0;
    // Reading stops at the first character that is no hex digit: "1a" gives 1, then 1 * 16 + 10 =
    // 26. A text that starts with another character gives 0, which is also a valid index.
    for (const char* c = id; c && *c; ++c) {
        int digit;
        if (*c >= '0' && *c <= '9') digit = *c - '0';
        else if (*c >= 'a' && *c <= 'f') digit = *c - 'a' + 10;
        else if (*c >= 'A' && *c <= 'F') digit = *c - 'A' + 10;
        else break;
        // A text too long for any index names no parameter (it would wrap onto a small one).
        if (value > (0x7fffffffu - unsigned(digit)) / 16) return -1;
        // The check above keeps the result within int: "7fffffff" is the largest id accepted, and
        // "80000000" already answers -1.
        value = value * 16 + unsigned(digit);
    }
    return int(value);
}

AAX_IParameter* KT_AAX_Parameters::hostParameter(int publishedIndex) const
{
    return mParameterManager.GetParameterByID(parameterID(publishedIndex).c_str());
}

void KT_AAX_Parameters::pushValue(AAX_IParameter* parameter, const KT_parameter* info, float value)
{
    if (!parameter || !info) return;
    // Stepped values are rounded with floor(value + 0.5), so 2.5 becomes 3 and -1.6 becomes -2,
    // where a plain cast would give -1. A kind in neither group is left unwritten.
    const int kind = info->kind();
    if (isContinuous(kind)) parameter->SetValueWithFloat(value);
    else if (isStepped(kind)) parameter->SetValueWithInt32(int32_t(std::floor(value + 0.5f)));
}

AAX_Result KT_AAX_Parameters::EffectInit()
try {
    debugPrint("EffectInit");
    masterBypassID.Set(kMasterBypassID);
    auto* bypass = new AAX_CParameter<bool>(kMasterBypassID, AAX_CString("Master Bypass"), false,
                                            AAX_CBinaryTaperDelegate<bool>(),
                                            AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
    bypass->SetNumberOfSteps(2);
    bypass->SetType(AAX_eParameterType_Discrete);
    mParameterManager.AddParameter(bypass);

    // Recorded before the callback is set, because notifyView compares against it to choose
    // between direct delivery and the queue.
    mainThread = std::this_thread::get_id();
    engine = new Brindlesky_AudioMan(int32_t(pluginCode));
    engine->setPluginAPI("AAX");
    engine->engage();
    engine->setHostName("Pro Tools");
    // Engine notices can arrive from here on, though the host parameters are only created below.
    // Until one exists hostParameter answers null and pushValue returns without writing.
    engine->setHostCallback(&KT_AAX_Parameters::audioManHostCallback, this);

    const KT_ProcessDescription* config = engine->getPluginConfig();
    const int count = engine->getNumParameters(true);
    for (int k = 0; k < count; ++k) {
        const KT_parameter* info = engine->getParamInfo(k, true);
        // The id comes from k, not from a running count, so a meter at index 2 leaves the ids "0",
        // "1", "3".
        if (!info || info->kind() == KT_parameter::kKindMeter) continue;
        std::string name = info->longName;
        if (config->prefixParameterNames) {
            const KT_ModuleInfo* module = engine->getModuleInfo(info->moduleIndex);
            // The name array may be filled to its end without a terminating zero, so the length is
            // bounded by the array size. A module "Filter" and a parameter "Cutoff" give
            // "Filter:Cutoff".
            if (module) name = std::string(module->shortNames, strnlen(module->shortNames, sizeof module->shortNames)) + ":" + name;
        }
        const std::string id = parameterID(k);
        const float value = engine->getParameterValue(k, true);
        AAX_IParameter* parameter = nullptr;
        if (isStepped(info->kind())) {
            const KT_NameCell* names = nullptr;
            const int named = engine->getValueStrings(k, &names, true);
            const int32_t low = int32_t(info->min), high = int32_t(info->max);
            // Stepped parameters with value names display those names; without names the number
            // itself is shown.
            if (named > 0 && names) {
                parameter = new AAX_CParameter<int32_t>(id.c_str(), AAX_CString(name.c_str()), int32_t(value),
                                                        AAX_CStateTaperDelegate<int32_t>(low, high),
                                                        KT_AAX_CStateDisplayDelegate<int32_t>(named, names, low), true);
            } else {
                parameter = new AAX_CParameter<int32_t>(id.c_str(), AAX_CString(name.c_str()), int32_t(value),
                                                        AAX_CLinearTaperDelegate<int32_t>(low, high, 1),
                                                        AAX_CNumberDisplayDelegate<int32_t>(2, 0), true);
            }
            // Both ends count as steps: a range of 0 to 3 has 4.
            parameter->SetNumberOfSteps(uint32_t(int32_t(info->max - info->min + 1.0f)));
            parameter->SetType(AAX_eParameterType_Discrete);
        } else {
            // Every kind that is not stepped ends up here as a float parameter, including kinds
            // pushValue never writes.
            parameter = new AAX_CParameter<float>(id.c_str(), AAX_CString(name.c_str()), value,
                                                  AAX_CLinearTaperDelegate<float>(info->min, info->max, 0.0f),
                                                  AAX_CNumberDisplayDelegate<float>(2, 0), true);
            // A hundred steps per unit: a range of -12 to 12 gets 2400.
            parameter->SetNumberOfSteps(uint32_t(int32_t((info->max - info->min) * 100.0f)));
        }
        mParameterManager.AddParameter(parameter);
    }

    reportLatency();
    engine->createInputDelays();
    debugPrint("done EffectInit");
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::EffectInit");
}

AAX_Result KT_AAX_Parameters::Uninitialize()
try {
    debugPrint("KT_AAX_Parameters::Uninitialize  1 ");
    if (engine) {
        // No render runs any more: what still waited for a block goes in before the engine goes.
        engine->processingStopped();
        if (engine->getNumInstances() == 1) engine->saveMidiSettings();
        engine->disengage();
        delete engine;
        // Later calls see null and do without the engine, and the destructor finds nothing left to
        // delete.
        engine = nullptr;
    }
    stateBlob.clear();
    stateKept = false;
    debugPrint("KT_AAX_Parameters::Uninitialize  2 ");
    // The base class is taken down last, once the engine that is mirrored into its parameters is
    // gone.
    const AAX_Result result = AAX_CEffectParameters::Uninitialize();
    debugPrint("KT_AAX_Parameters::Uninitialize  3 ");
    return result;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::Uninitialize");
}

AAX_Result KT_AAX_Parameters::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const
try {
    debugPrint("ResetFieldData");
    if (!engine) {
        debugPrint(KT_LogLevel::error, "Failed acquiring AudioMan!");
        return AAX_ERROR_INVALID_FIELD_INDEX;
    }
    // Only the private-data field is filled here; the engine is not touched for another one.
    if (field != 4) return AAX_ERROR_INVALID_FIELD_INDEX;
    if (!mController) {
        debugPrint(KT_LogLevel::error, "Failed acquiring AAX Controller!");
        return AAX_ERROR_INVALID_FIELD_INDEX;
    }
    // The host builds the algorithm's data anew and no render of it runs meanwhile: the thread that rendered
    // before stops counting as the audio thread and what waited for its blocks goes in now; from here on,
    // changes from any thread wait for the new algorithm's blocks.
    engine->processingStopped();
    float rate = 1.0f;
    mController->GetSampleRate(&rate);
    // Written as a negated comparison so that NaN is caught as well as zero and negative rates.
    // The fallback of 1 keeps the divisions below finite.
    if (!(rate > 0.0f)) rate = 1.0f;
    // The rate fields are written before reset, so the engine starts anew with the new rate
    // already in place.
    if (KT_ProcessInfo* info = engine->getProcessInfo()) {
        info->sampleRate = rate;
        info->sampleTime = 1.0f / rate;
        info->sampleRateDouble = double(rate);
        info->sampleTimeDouble = 1.0 / double(rate);
        info->sampleRateInt = int32_t(rate);
    }
    engine->reset();
    engine->processingStarted();
    // The field is an array of 8-byte pointers: size 16 fills two slots, and a remainder below 8
    // bytes is left unwritten. Null data fills none, yet the engine has been reset all the same.
    const uint32_t copies = data ? size / 8 : 0;
    debugPrint("KT_AAX_Parameters::ResetFieldData AudioMen: %d", int(size / 8));
    // The slots hold base class pointers, so whoever reads the field has to read KT_AudioMan*, not
    // the derived type.
    auto** slots = static_cast<KT_AudioMan**>(data);
    for (uint32_t i = 0; i < copies; ++i) slots[i] = engine;
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::ResetFieldData");
}

AAX_Result KT_AAX_Parameters::UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource)
try {
    AAX_IParameter* parameter = mParameterManager.GetParameterByID(id);
    if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->UpdateNormalizedValue(value);
    // The bypass has to be recognised before the id is parsed: "M" is no hex digit, so
    // parseParameterID would answer 0 and the change would land on the first published parameter.
    if (masterBypassID == id) {
        bypassChanged = true;
    } else if (engine) {
        const int k = parseParameterID(id);
        // While this is set, the engine's code 1 callback is not mirrored back to the host. Codes
        // 2 and 3 still pass.
        hostSetGuard = true;
        engine->setParameterValueNormalized(k, true, float(value));
        hostSetGuard = false;
        // Bypass changes are not counted here, only in the base class counter below.
        ++changesSinceChunk;
        const KT_parameter* info = engine->getParamInfo(k, true);
        // Runs after the guard is cleared and refreshes all published host parameters, so values
        // the engine changed along with this one show up too.
        if (info && (info->flags & kRepublishAll)) UpdateParametersInHost();
    }
    ++mNumPlugInChanges;
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::UpdateParameterNormalizedValue");
}

AAX_Result KT_AAX_Parameters::GenerateCoefficients()
try {
    if (!bypassChanged) return AAX_SUCCESS;
    AAX_IParameter* bypass = mParameterManager.GetParameterByID(masterBypassID.Get());
    bool on = false;
    if (!bypass || !bypass->GetValueAsBool(&on)) return AAX_SUCCESS;
    // Posted as a four-byte 0 or 1, not as a bool, so the algorithm has to read field 0 at that
    // width.
    const int32_t packet = on ? 1 : 0;
    if (!mController || mController->PostPacket(0, &packet, sizeof packet) != AAX_SUCCESS) return AAX_ERROR_NULL_OBJECT;
    // Cleared only after a successful post; each earlier return leaves the change pending for the
    // next call.
    bypassChanged = false;
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::GenerateCoefficients");
}

AAX_Result KT_AAX_Parameters::GetParameterStringFromValue(AAX_CParamID id, double value, AAX_CString* text,
                                                          int32_t maxLength) const
try {
    if (!text) return AAX_ERROR_NULL_OBJECT;
    if (masterBypassID == id) return AAX_CEffectParameters::GetParameterStringFromValue(id, value, text, maxLength);
    const int k = parseParameterID(id);
    const KT_parameter* info = engine ? engine->getParamInfo(k, true) : nullptr;
    if (!info) return AAX_ERROR_INVALID_PARAMETER_ID;
    // Data parameters show the normalised value itself with two decimals, not scaled to min and
    // max. One character of maxLength is kept back here: with 4, "0.50" is cut to "0.5".
    if (info->kind() == KT_parameter::kKindData) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", KT_STD::DecimalText(value, 2).c_str());
        setCut(text, buffer, maxLength > 0 ? maxLength - 1 : 0);
        return AAX_SUCCESS;
    }
    // Linear mapping onto the engine's range: with min -12 and max 12, 0.75 gives 6.
    const float plain = float(double(info->min) + (double(info->max) - double(info->min)) * value);
    const KT_ValueToString::Value typed = KT_ValueToString::Value::fromFloat(plain);
    // Formats the given value without setting it, so the engine's current value stays as it is.
    setCut(text, engine->getDisplayStringForValue(info->ParamID, &typed, 0).toString(), maxLength);
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::GetParameterStringFromValue");
}

AAX_Result KT_AAX_Parameters::GetParameterValueString(AAX_CParamID id, AAX_CString* text, int32_t maxLength) const
try {
    if (!text) return AAX_ERROR_NULL_OBJECT;
    if (masterBypassID == id) return AAX_CEffectParameters::GetParameterValueString(id, text, maxLength);
    const int k = parseParameterID(id);
    const KT_parameter* info = engine ? engine->getParamInfo(k, true) : nullptr;
    if (!info) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (info->kind() == KT_parameter::kKindData) {
        char buffer[64];
        std::snprintf(
            buffer, sizeof buffer, "%s", KT_STD::DecimalText(engine->getParameterValue(k, true), 2).c_str());
        setCut(text, buffer, maxLength > 0 ? maxLength - 1 : 0);
        return AAX_SUCCESS;
    }
    // The text comes from the engine's current value, not from the host parameter's copy.
    setCut(text, engine->getDisplayString(info->ParamID, 0).toString(), maxLength);
    return AAX_SUCCESS;
} catch (...) {
    return KT_AAX::faultResult("KT_AAX_Parameters::GetParameterValueString");
}

void KT_AAX_Parameters::UpdateParametersInHost()
{
    debugPrint("KT_AAX_Parameters::UpdateParametersInHost()");
    const int count = engine ? engine->getNumParameters(true) : 0;
    for (int k = 0; k < count; ++k) {
        AAX_IParameter* parameter = hostParameter(k);
        // Published meters have no host parameter, so their index finds null here.
        if (!parameter) continue;
        const KT_parameter* info = engine->getParamInfo(k, true);
        pushValue(parameter, info, engine->getParameterValue(k, true));
    }
    debugPrint("/ KT_AAX_Parameters::UpdateParametersInHost()");
}

void KT_AAX_Parameters::audioManHostCallback(int32_t code, int32_t value, void* user)
{
    // The user pointer is the instance EffectInit registered.
    auto* self = static_cast<KT_AAX_Parameters*>(user);
    if (!self) return;
    switch (code) {
    case 1:
        if (!self->hostSetGuard) self->parameterChangedByEngine(value);
        break;
    case 2:
        // The host parameters are refreshed before the editor hears of the preset change.
        self->UpdateParametersInHost();
        self->notifyView(2, 0);
        break;
    case 3:
        self->reportLatency();
        break;
    case KT_HostCode::kTimerTick:
        // The tick is the one place where notices queued by other threads reach the editor.
        self->deliverViewNotices();
        break;
    default:
        break;
    }
}

void KT_AAX_Parameters::parameterChangedByEngine(int engineIndex)
{
    if (!engine) return;
    // The callback's index counts through the full list, unlike the published index used for host
    // ids, so it is translated below.
    const KT_parameter* info = engine->getParamInfo(engineIndex, false);
    if (!info || info->kind() == KT_parameter::kKindData) return;
    const int published = info->publishedIndex;
    if (published >= 0) {
        // The editor is not told here: a published value reaches it through the host's
        // ParameterUpdated call. For a published meter hostParameter is null and nothing is
        // written.
        pushValue(hostParameter(published), info, engine->getParameterValue(published, true));
    } else {
        notifyView(1, engineIndex);
    }
}

void KT_AAX_Parameters::notifyView(int32_t code, int32_t engineIndex)
{
    if (std::this_thread::get_id() == mainThread) {
        // Without a registered editor the notice is dropped.
        if (!viewLink) return;
        if (code == 2) viewLink->presentPresetChanged();
        else viewLink->extern_setParameter(engineIndex, engine->getParameterValue(engineIndex, false), false);
        return;
    }
    // Only the index is queued, not the value, so the editor later gets the value current at
    // delivery.
    viewNotices.post(code == 2 ? KT_EditorNoticeQueue::kPreset : KT_EditorNoticeQueue::kParameter, engineIndex);
}

void KT_AAX_Parameters::deliverViewNotices()
{
    // Values are read now, and only the editor registered now hears of them: one that left meanwhile
    // gets nothing, its notices are dropped.
    bool presetChanged = false;
    const bool refreshAll = viewNotices.take([&](const KT_EditorNoticeQueue::Notice& notice) {
        if (!viewLink || !engine) return;
        if (notice.code == KT_EditorNoticeQueue::kPreset) {
            // Several preset notices collapse into one call, made after the parameter values have
            // been delivered.
            presetChanged = true;
            return;
        }
        viewLink->extern_setParameter(notice.value, engine->getParameterValue(notice.value, false), false);
    });
    // The queue overflowed and individual notices were lost, so every parameter that could have
    // been among them is sent again.
    if (refreshAll && viewLink && engine) {
        const int count = engine->getNumParameters(false);
        for (int i = 0; i < count; ++i) {
            const KT_parameter* info = engine->getParamInfo(i, false);
            // Published parameters are skipped because their changes travel through the host and
            // never enter this queue.
            if (!info || info->kind() == KT_parameter::kKindData || info->publishedIndex >= 0) continue;
            viewLink->extern_setParameter(i, engine->getParameterValue(i, false), false);
        }
        // A preset notice may have been among the lost ones, so the preset is presented as well.
        presetChanged = true;
    }
    if (presetChanged && viewLink) viewLink->presentPresetChanged();
}

void KT_AAX_Parameters::reportLatency()
{
    if (!engine) return;
    const KT_ProcessDescription* config = engine->getPluginConfig();
    const int latency = int(config->latencySamples);
    debugPrint("%s AAX telling %s about %d samples latency", config->sub, engine->getHostName(), latency);
    // Without a controller the latency is only logged.
    if (mController) mController->SetSignalLatency(latency);
}
