/*
 * Starts and ends the engine behind an Audio Unit instance and carries the engine's change reports
 * to the host's listeners. createEngine hooks hostCallback in before it engages the engine, and
 * destroyEngine takes the hook out before it disengages. The callback compares the calling thread
 * with the one that ran createEngine. On that thread parameter and preset changes are announced at
 * once; from another thread they wait in mReports until a timer tick on the first thread runs
 * announceReports. Parameter values are read when they are announced, so a delayed report carries
 * the value of that moment.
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
    // A function-local static is initialised once even when several threads arrive together, and
    // all instances then share the string.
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
    // Must be set before engage: a callback raised while the engine engages already compares its
    // thread with this one.
    mMainThread = std::this_thread::get_id();
    mReports.drop();
    mAudioMan->engage();
    // Straight into the SDK's store: nothing is sent back to the engine.
    const int published = mAudioMan->getNumParameters(true);
    // The published index doubles as the Audio Unit parameter id, the same id announceParameter
    // sends for an automatable parameter.
    for (int i = 0; i < published; ++i)
        mUnit.Globals()->SetParameter(static_cast<AudioUnitParameterID>(i), mAudioMan->getParameterValue(i, true));
}

void KT_AUCore::recordCreationTime()
{
    mCreationTime = CFAbsoluteTimeGetCurrent();
}

void KT_AUCore::destroyEngine(const char* deletingText, const char* deletedText) noexcept
{
    // The method is noexcept, so an exception that got past this block would end the host's
    // process.
    try {
        debugPrint(deletingText);
        KT_AudioMan* engine = mAudioMan;
        // Cleared before the deletion starts, so that audioMan(), description() and hostCallback
        // find no engine rather than one that is half gone.
        mAudioMan = nullptr;
        if (engine) {
            // Unhooked first: nothing the engine does while it goes calls back into a closing unit.
            engine->setHostCallback(nullptr, nullptr);
            // Asked while this engine still exists, so a count of 1 means that no other instance
            // is left.
            if (engine->getNumInstances() == 1)
                engine->saveMidiSettings();
            engine->disengage();
            delete engine;
        }
        debugPrint(deletedText);
    } catch (...) {
        debugPrint(KT_LogLevel::warning, "ALERT: exception while deleting the Audio Unit's engine");
    }
}

KT_ProcessDescription* KT_AUCore::description() const
{
    return mAudioMan ? mAudioMan->getPluginConfig() : nullptr;
}

void KT_AUCore::setSampleRate(double sampleRate)
{
    KT_ProcessInfo* info = mAudioMan ? mAudioMan->getProcessInfo() : nullptr;
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // rates; the old fields then stay as they were.
    if (!info || !(sampleRate > 0))
        return;
    info->sampleRateDouble = sampleRate;
    info->sampleRate = static_cast<float>(sampleRate);
    info->sampleTimeDouble = 1.0 / sampleRate;
    info->sampleTime = 1.0f / static_cast<float>(sampleRate);
    // The integer rate drops any fraction: 44100.5 becomes 44100.
    info->sampleRateInt = static_cast<int32_t>(static_cast<float>(sampleRate));
}

void KT_AUCore::processingStarted()
{
    if (mAudioMan)
        mAudioMan->processingStarted();
}

void KT_AUCore::processingStopped()
{
    if (mAudioMan)
        mAudioMan->processingStopped();
}

void KT_AUCore::presentPresetChanged(const char* name, std::optional<uint64_t> programChanges)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    // Core Foundation returns null for bytes that are not valid UTF-8; the name is then read as
    // Mac Roman.
    if (!text)
        text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingMacRoman);
    setPresentPreset(text, programChanges);
    if (text)
        CFRelease(text);
}

// Keeps the name and the program-change count in step. A caller that read the name earlier passes
// the count belonging to it; otherwise the engine's present count is taken, or 0 without an
// engine.
void KT_AUCore::setPresentPreset(CFStringRef name, std::optional<uint64_t> programChanges)
{
    if (!programChanges && mAudioMan) {
        uint64_t now = 0;
        mAudioMan->settledPresetName(now);
        programChanges = now;
    }
    mPresetProgramChanges = programChanges.value_or(0);
    // A negative number marks a user preset, so the host goes by the name and does not look for a
    // factory preset.
    const AUPreset preset { -1, name };
    // The qualified call goes straight to the SDK's handler and skips an override in the unit's
    // own class.
    mUnit.AUBase::SetProperty(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset, sizeof preset);
    // Listeners of either property hear of the change: an open editor follows the present preset.
    mUnit.PropertyChanged(kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global, 0);
    mUnit.PropertyChanged(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0);
}

void KT_AUCore::announceParameter(int index)
{
    const KT_parameter* p = mAudioMan ? mAudioMan->getParamInfo(index, false) : nullptr;
    if (!p)
        return;
    // Automatable parameters go out under their published index, others as a change of the
    // property k_ComplexValue plus the full-list index. Full-list parameter 12 with published
    // index 5 is sent as parameter 5; were it not automatable, listeners would hear of property
    // k_ComplexValue + 12 and could read the value through getProperty.
    if (p->flags & KT_parameter::kAutomatable) {
        const AudioUnitParameter parameter { mUnit.GetComponentInstance(),
                                             static_cast<AudioUnitParameterID>(p->publishedIndex),
                                             kAudioUnitScope_Global, 0 };
        // With no listener and no object named as the sender, no listener is left out of the
        // notification.
        AUParameterSet(nullptr, nullptr, &parameter, mAudioMan->getParameterValue(index, false), 0);
    } else {
        mUnit.PropertyChanged(KT_ViewProtocol::AU::k_ComplexValue + static_cast<uint32_t>(index),
                              kAudioUnitScope_Global, 0);
    }
}

void KT_AUCore::announcePreset()
{
    // The name is read as one view beside program changes on the render thread; while one is being applied
    // (perhaps below this very call) it is announced at the next tick.
    uint64_t programChanges = 0;
    const std::optional<std::string> name = mAudioMan->settledPresetName(programChanges);
    if (!name) {
        mReports.post(KT_EditorNoticeQueue::kPreset);
        return;
    }
    // The count read together with the name is passed on; taking a new one here could pair this
    // name with a later program.
    presentPresetChanged(name->substr(0, 255).c_str(), programChanges);
}

// Several preset notices collapse into one announcement, made after the parameters. When take
// returns true, the whole full list is announced in addition to the notices handled one by one.
// The engine is not checked here because hostCallback has already done so.
void KT_AUCore::announceReports()
{
    bool preset = false;
    const bool all = mReports.take([&](const KT_EditorNoticeQueue::Notice& notice) {
        if (notice.code == KT_EditorNoticeQueue::kPreset)
            preset = true;
        else
            announceParameter(notice.value);
    });
    if (all) {
        const int count = mAudioMan->getNumParameters(false);
        for (int i = 0; i < count; ++i)
            announceParameter(i);
    }
    if (preset || all)
        announcePreset();
}

void KT_AUCore::hostCallback(int32_t code, int32_t value, void* user)
{
    auto* core = static_cast<KT_AUCore*>(user);
    KT_AudioMan* engine = core ? core->mAudioMan : nullptr;
    if (!engine)
        return;
    // Nothing thrown while announcing may travel back into the engine that made the call; it is
    // logged with its code instead.
    try {
        const bool onMain = std::this_thread::get_id() == core->mMainThread;
        switch (code) {
        case KT_HostCode::kParameterChanged:
            // Listeners take locks and allocate, and an editor's controls belong to the main thread.
            if (!onMain)
                core->mReports.post(KT_EditorNoticeQueue::kParameter, value);
            else
                core->announceParameter(value);
            return;
        case KT_HostCode::kAllParametersChanged:
            if (!onMain)
                core->mReports.post(KT_EditorNoticeQueue::kPreset);
            else
                core->announcePreset();
            return;
        case KT_HostCode::kLatencyChanged:
            core->mUnit.PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
            return;
        case KT_HostCode::kTimerTick:
            // A tick from another thread leaves the queue untouched, so the reports wait for the
            // next one on the main thread.
            if (onMain)
                core->announceReports();
            return;
        default: return;
        }
    } catch (...) {
        debugPrint(KT_LogLevel::warning, "ALERT: exception in the Audio Unit host callback, code %d", code);
    }
}
