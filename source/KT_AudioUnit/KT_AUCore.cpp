/*
 * Ties an Audio Unit to its engine: creates and tears down the engine, passes it the sample rate,
 * and turns its notifications into Audio Unit ones. createEngine registers hostCallback with this
 * object as user data, so the engine must not outlive it. The methods that read mAudioMan after
 * creation test it for null, which is its state once destroyEngine has begun.
 */
#include "KT_AUCore.h"

#include "AUListener.h"
#include "Brindlesky_AudioMan.h"
#include "CFDate.h"
#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_PrivateViewProtocol.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include <string>

namespace {

// The host's process name, asked once per loaded bundle.
const std::string& hostProcessName()
{
    // Initialised on the first call, which the language makes thread-safe. The string then lives
    // until exit, so the c_str() given to the engine stays valid.
    static const std::string name = KT_MacUtils::getProcessName();
    return name;
}

} // namespace

KT_AUCore::KT_AUCore(ausdk::AUBase& unit, Kind kind)
    : mUnit(unit)
    , mKind(kind)
{
}

void KT_AUCore::createEngine(const char* pluginAPI)
{
    mUnit.SetAFactoryPresetAsCurrent({ 0, CFSTR("initialize") });
    Brindlesky_registerDefinitions();
    mAudioMan = new Brindlesky_AudioMan(static_cast<int32_t>(mUnit.GetComponentDescription().componentSubType));
    mAudioMan->setHostCallback(&KT_AUCore::hostCallback, this);
    mAudioMan->setHostName(hostProcessName().c_str());
    mAudioMan->setPluginAPI(pluginAPI);
    mPreparedState.clear();
    mStatePrepared = false;
    mAudioMan->engage();
    // Straight into the SDK's store: nothing is sent back to the engine.
    const int published = mAudioMan->getNumParameters(true);
    // The published index doubles as the Audio Unit parameter ID; hostCallback relies on the same
    // numbering through publishedIndex.
    for (int i = 0; i < published; ++i)
        mUnit.Globals()->SetParameter(static_cast<AudioUnitParameterID>(i), mAudioMan->getParameterValue(i, true));
}

void KT_AUCore::recordCreationTime()
{
    mCreationTime = CFAbsoluteTimeGetCurrent();
}

void KT_AUCore::destroyEngine(const char* deletingText, const char* deletedText) noexcept
{
    try {
        debugPrint(deletingText);
        KT_AudioMan* engine = mAudioMan;
        // Cleared before the teardown starts, so a callback from the dying engine finds null in
        // hostCallback and returns.
        mAudioMan = nullptr;
        if (engine) {
            // Only the last instance writes the MIDI settings, and it does so before disengage.
            if (engine->getNumInstances() == 1)
                engine->saveMidiSettings();
            engine->disengage();
            delete engine;
        }
        debugPrint(deletedText);
    } catch (...) {
        debugPrint("ALERT: exception while deleting the Audio Unit's engine");
    }
}

KT_ProcessDescription* KT_AUCore::description() const
{
    return mAudioMan ? mAudioMan->getPluginConfig() : nullptr;
}

void KT_AUCore::setSampleRate(double sampleRate)
{
    KT_ProcessInfo* info = mAudioMan ? mAudioMan->getProcessInfo() : nullptr;
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!info || !(sampleRate > 0))
        return;
    info->sampleRateDouble = sampleRate;
    info->sampleRate = static_cast<float>(sampleRate);
    info->sampleTimeDouble = 1.0 / sampleRate;
    info->sampleTime = 1.0f / static_cast<float>(sampleRate);
    // The fraction is cut off, not rounded: 44100.5 is stored as 44100.
    info->sampleRateInt = static_cast<int32_t>(static_cast<float>(sampleRate));
}

void KT_AUCore::presentPresetChanged(const char* name)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    // Bytes that are not valid UTF-8 give null and are read as MacRoman instead; a lone 0x8A, for
    // example, becomes "ä".
    if (!text)
        text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingMacRoman);
    setPresentPreset(text);
    if (text)
        CFRelease(text);
}

void KT_AUCore::setPresentPreset(CFStringRef name)
{
    // By Audio Unit convention a negative number marks a preset that is not one of the factory's.
    const AUPreset preset { -1, name };
    // The qualified name calls the base version directly, bypassing any override in the unit's own
    // class.
    mUnit.AUBase::SetProperty(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset, sizeof preset);
    // Listeners of either property hear of the change: an open editor follows the present preset.
    mUnit.PropertyChanged(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0);
    mUnit.PropertyChanged(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0);
}

void KT_AUCore::hostCallback(int32_t code, int32_t value, void* user)
{
    auto* core = static_cast<KT_AUCore*>(user);
    KT_AudioMan* engine = core ? core->mAudioMan : nullptr;
    if (!engine)
        return;
    try {
        switch (code) {
        case KT_HostCode::kParameterChanged: {
            // The engine reports its full index, while the host knows the published one, so the ID
            // below comes from publishedIndex and not from value.
            KT_parameter* p = engine->getParamInfo(value, false);
            if (!p)
                return;
            if (p->flags & KT_parameter::kAutomatable) {
                const AudioUnitParameter parameter { core->mUnit.GetComponentInstance(),
                                                     static_cast<AudioUnitParameterID>(p->publishedIndex),
                                                     kAudioUnitScope_Global, 0 };
                // With no listener named as the sender, every listener of the parameter is
                // notified.
                AUParameterSet(nullptr, nullptr, &parameter, engine->getParameterValue(value, false), 0);
            } else {
                // Not automatable, so it is announced as a property whose ID carries the index:
                // value 5 gives k_ComplexValue + 5.
                core->mUnit.PropertyChanged(KT_ViewProtocol::AU::k_ComplexValue + static_cast<uint32_t>(value),
                                            kAudioUnitScope_Global, 0);
            }
            return;
        }
        case KT_HostCode::kAllParametersChanged: {
            char name[256] = {};
            engine->getPresetName(name, sizeof name);
            core->presentPresetChanged(name);
            return;
        }
        case KT_HostCode::kLatencyChanged:
            core->mUnit.PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
            return;
        default: return;
        }
    } catch (...) {
        debugPrint("ALERT: exception in the Audio Unit host callback, code %d", code);
    }
}
