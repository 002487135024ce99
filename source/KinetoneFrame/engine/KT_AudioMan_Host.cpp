// The engine's link back to its wrapper: host and idle callbacks, the engine
// timer (on the engaging thread's run loop, or the one the wrapper names) and
// latency reporting.
#include "KT_AudioMan.h"

#include "KT_AudioObject.h"
#include "KT_InstanceRecs.h"
#include "KT_Log.h"
#include "KT_Preferences.h"
#include "KT_PreferencesAudio.h"
#include "KT_StopWatch.h"

#include "PlatformClock.h"
#include "PlatformRunLoop.h"

#include <algorithm>
#include <atomic>

namespace {

// Given once per loaded binary, whatever the number of instances.
std::atomic<bool> sRenderAlertGiven { false };
constexpr uint64_t kRenderAlertNs = 2000000000;

// Called by whoever drives the loop, often the host itself (an Audio Unit or AAX host's main loop): what the
// tick throws is logged and goes no further.
void engineTimerCallback(platform::RunLoopTimer&, void* context)
{
    KT_STD::runCatchingExceptions("KT_AudioMan::timerTick", [context] { static_cast<KT_AudioMan*>(context)->timerTick(); });
}

} // namespace

void KT_AudioMan::startEngineTimer()
{
    if (engineTimer || closing)
        return;
    lastTickNs = platform::absoluteTime();
    engineTimer = new platform::RunLoopTimer(platform::RunLoop::now(), kTimerInterval, engineTimerCallback, this);
    platform::RunLoop& loop = timerLoop ? *timerLoop : platform::RunLoop::current();
    loop.addTimer(*engineTimer, platform::RunLoopMode::Common);
}

void KT_AudioMan::disengage()
{
    if (closing)
        return;
    closing = true;
    if (engineTimer) {
        // The timer leaves whichever loop it is on; that waits out a pass in flight on the loop's driver,
        // so no tick starts or runs on this engine once it returns.
        delete engineTimer;
        engineTimer = nullptr;
    }
    // A switch of the base latency buffer no tick followed up yet: the next instance starts with it.
    followBaseLatencySwitch();
    setHostCallback(nullptr, nullptr);
}

void KT_AudioMan::setHostCallback(KT_HostCallback callback, void* user)
{
    hostCallback = callback;
    hostUser = user;
}

void KT_AudioMan::setIdleCallback(KT_IdleCallback callback, void* user)
{
    idleCallback = callback;
    idleUser = user;
}

void KT_AudioMan::notifyHost(int code, int value)
{
    if (hostCallback && engineState == kStateEngaged)
        hostCallback(code, value, hostUser);
}

void KT_AudioMan::setLatency(int samples)
{
    latencySet.store(samples, std::memory_order_relaxed);
    const int total = engineProperties[kPropertyBaseLatency] != 0 ? samples + 16 : samples;
    if (uint32_t(total) != description.latencySamples) {
        description.latencySamples = uint32_t(total);
        latencyPending = true;
    }
}

uint32_t KT_AudioMan::getHostLatency() const noexcept
{
    const int samples = latencySet.load(std::memory_order_relaxed)
        + (engineProperties[kPropertyBaseLatency].load(std::memory_order_relaxed) != 0 ? 16 : 0);
    return uint32_t(std::max(samples, 0));
}

int KT_AudioMan::getLatency()
{
    return mainCircuit ? mainCircuit->getLatency() : 0;
}

void KT_AudioMan::idle()
{
    if (reportMask != 0 && latencyPending) {
        latencyPending = false;
        notifyHost(KT_HostCode::kLatencyChanged, int(description.latencySamples));
    }
}

void KT_AudioMan::handleIdleTime(float) { }

void KT_AudioMan::followBaseLatencySwitch()
{
    if (const int samples = mBaseLatencySwitchedAt.exchange(0, std::memory_order_acquire)) {
        setPreference("BaseLatencyBuffer16", "YES");
        // Stored here, whether or not an editor is open: every instance engaged later reads the file, and one
        // that read the buffer off would switch it again and have its host restart.
        if (const KT_InstanceRec* record = getInstanceRecord(); record && record->preferences)
            record->preferences->storePreference("BaseLatencyBuffer16", "YES");
        setLatency(latencySet);
        debugPrint("resetting base latency pref because num samples = %d", samples);
        messageToInterCom("ViewMan", "COM_LATENCY_EMERGENCY", "reset");
    }
}

void KT_AudioMan::timerTick()
{
    runTimerWork(true);
}

void KT_AudioMan::runTimerWork(bool onMainThread)
{
    // Skipped, not waited for: the audio thread never blocks on the main thread's tick, and a main-thread
    // tick that finds the render's tick running simply comes again 50 ms later.
    if (mTimerWorkRunning.exchange(true, std::memory_order_acquire))
        return;
    if (reportMask & kReportEveryTick)
        idle();
    const int countdown = tickCountdown--;
    if (countdown <= 1) {
        tickCountdown = 20;
        if (reportMask & kReportEvery20thTick)
            idle();
    }
    if (resetHappened.exchange(false) && (reportMask & kReportAfterReset))
        idle();
    if (transportChanged.exchange(false) && (reportMask & kReportAfterTransport))
        idle();
    if (mStopWatch && !sRenderAlertGiven.load(std::memory_order_relaxed) && mStopWatch->running
        && mStopWatch->elapsed() > kRenderAlertNs && !sRenderAlertGiven.exchange(true))
        debugPrint(KT_LogLevel::warning, "ALERT: Render longer than 2 sec. Crash?");
    const uint64_t now = platform::absoluteTime();
    const double elapsedMs = double(now - lastTickNs) * 1e-6;
    lastTickNs = now;
    handleIdleTime(float(elapsedMs));
    // MIDI learn on the audio thread only asks; the file writes happen here.
    if (onMainThread && mMidiSettingsDirty.load(std::memory_order_relaxed))
        saveMidiSettings();

    // Preference files and the editor's message ring are no work for the audio thread's offline tick.
    if (onMainThread) {
        followBaseLatencySwitch();
        // Preference changes a write kept while another process held the file go in once it lets go.
        KT_Preferences::storeOwed();
    }
    const int latency = getLatency();
    if (latency != latencySeen) {
        setLatency(latency);
        latencySeen = latency;
    }
    if (onMainThread) {
        if (idleCallback)
            idleCallback(idleUser);
        if (hostCallback && hostUser)
            hostCallback(KT_HostCode::kTimerTick, 0, hostUser);
    }
    mTimerWorkRunning.store(false, std::memory_order_release);
}
