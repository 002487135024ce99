// The component as a whole: construction and teardown, the engine's life from
// initialize to terminate, buses and arrangements, processing set-up, the
// interface answers, the host callback with its restart flags, and the NKS
// property query.
#include "KT_VST3_Processor.h"
#include "KT_Console.h"

#include "KT_ModuleLock.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_ParaMan.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessInfo.h"
#include "KT_ScopeExit.h"
#include "PlatformRunLoop.h"
#include "KT_StateEnvelope.h"
#include "KT_VST3_HostRunLoop.h"
#include "KT_VST3_ViewInterface.h"
#include "KT_VST3ClassID.h"
#include "NKSMetadata.h"
#include "AudioPrefEnum.h"
#include "CFString.h"

#include <cstdio>
#include <cstring>
#include <mutex>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

int64_t wallClockSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// One clock serves all instances in the module. It is atomic because setClock may replace it while
// another thread is reading the time.
std::atomic<KT_VST3_Processor::Clock> sClock{&wallClockSeconds};

// The host process's name, asked once per loaded module and kept for every later instance.
const char* processName()
{
    static std::once_flag once;
    static std::string name;
    // The returned pointer stays valid for callers because the string is static and is written
    // only inside this one call.
    std::call_once(once, [] { name = KT_MacUtils::getProcessName(); });
    return name.c_str();
}

bool preferenceOn(KT_AudioMan* engine, const char* name)
{
    const AudioPrefEnum* preference = engine->getPreference(name);
    // A preference the engine does not know counts as off.
    return preference && preference->value != 0;
}

} // namespace

// The maps fold several spellings into one target: "Pulse" and "sqr hi-lo" both lead to "square",
// "Saw" and "saw up" both to "saw".
KT_VST3_Processor::KT_VST3_Processor(uint32 pluginCode)
    : waveNameMap{{"sine", "sine"}, {"Triangle", "triangle"}, {"triangle", "triangle"}, {"Saw", "saw"},
          {"saw up", "saw"}, {"Pulse", "square"}, {"sqr hi-lo", "square"}, {"rand glide", "noise"},
          {"Noise", "noise"}}
    , filterNameMap{{"LP 24db", "resonant_lo_pass"}, {"LP 12db", "lo_pass"}, {"HP", "hi_pass"}, {"BP", "band_pass"}}
    , mPluginCode(pluginCode)
{
    mEditorNotices.open(false);
}

KT_VST3_Processor::~KT_VST3_Processor()
{
    // An exception that left a destructor would end the host process, so the whole teardown runs
    // inside the catching wrapper.
    KT_STD::runCatchingExceptions("KT_VST3_Processor::~KT_VST3_Processor", [this] {
        const KT_ModuleLock lock;
        debugPrint("KT_VST3_Processor::~KT_VST3_Processor");
        *mRestartTarget = nullptr;
        // Also covers a host that releases the component without calling terminate. After a
        // terminate, destroyEngine finds a null engine and returns at once.
        shutDown();
        if (mView) {
            // The host may still hold the view: it forgets the component and goes with the host's last release.
            mView->forgetComponent();
            mView->release();
            mView = nullptr;
        }
        mComponentHandler = nullptr;
        mNKSHost = nullptr;
    }); // a stop of the private thread is joined here, with the lock let go
}

FUID KT_VST3_Processor::makeClassUID(uint32 pluginCode)
{
    const auto w = KT_VST3ClassID::words(pluginCode);
    return FUID(w[0], w[1], w[2], w[3]);
}

size_t KT_VST3_Processor::findStateStart(const void* data, size_t length, bool initialRestore)
{
    return KT_StateEnvelope::findStateStart(data, length, initialRestore);
}

std::string KT_VST3_Processor::hostText(const char16* text, size_t maxBytes)
{
    CFIndex units = 0;
    // The bound comes before the read, so a full String128 without a terminating zero is not read
    // past its end.
    while (units < 128 && text[units] != 0)
        ++units;
    CFStringRef string = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text), units);
    // The string starts at full size as a buffer and is cut to the bytes really written further
    // down. 128 units can need up to 384 bytes of UTF-8, so with the limit of 255 used for the
    // host name a long name may be shortened. Units that cannot be converted, such as a lone
    // surrogate, become '?'.
    std::string out(maxBytes, '\0');
    CFIndex used = 0;
    CFStringGetBytes(string, CFRangeMake(0, units), kCFStringEncodingUTF8, '?', false,
        reinterpret_cast<UInt8*>(out.data()), CFIndex(maxBytes), &used);
    CFRelease(string);
    out.resize(size_t(used));
    return out;
}

void KT_VST3_Processor::setClock(Clock clock)
{
    sClock.store(clock ? clock : &wallClockSeconds);
}

int64_t KT_VST3_Processor::sClockNow()
{
    return sClock.load()();
}

// ---- lifecycle ----

tresult KT_VST3_Processor::initialize(FUnknown* context)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::initialize", kInternalError, [&] {
        const KT_ModuleLock lock;
        const tresult result = AudioEffect::initialize(context);
        if (result != kResultOk)
            return result;
        // An instance that fails while it is set up (its engine cannot be made, mostly) is left as it was.
        bool ready = false;
        // Declared only after the base has initialised, so a base that refused is not terminated
        // again. It is destroyed before the lock, so the undoing still runs with the module lock
        // held, and ready outlives it because it is declared earlier.
        const KT_STD::ScopeExit undo([this, &ready] {
            if (!ready)
                KT_STD::runCatchingExceptions("KT_VST3_Processor::initialize, undoing", [this] {
                    shutDown();
                    AudioEffect::terminate();
                });
        });
        readHostName(context);
        createEngine();
        declareBuses();
        askForNKSHost();
        // A host may hand over its handler before initialize. setComponentHandler then found no
        // engine and chose no timer owner, so the choice is made up for here.
        if (mComponentHandler)
            chooseTimerOwner(true);
        ready = true;
        return kResultOk;
    });
}

void KT_VST3_Processor::readHostName(FUnknown* context)
{
    // A host without IHostApplication, or one whose getName fails, keeps this name. In lower case
    // it is no part of "cubase", so such a host is not taken for it.
    std::string name = "Unknown";
    FUnknownPtr<IHostApplication> host(context);
    if (host) {
        String128 text = {};
        if (host->getName(text) == kResultOk)
            name = hostText(text, 255);
    }
    // Changes ASCII letters only; the bytes of multi-byte UTF-8 characters lie outside A to Z and
    // pass through unchanged.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    // Every part of "cubase" counts, the empty name included; "cubase pro" does not.
    mHostIsCubase = std::string("cubase").find(name) != std::string::npos;
}

void KT_VST3_Processor::createEngine()
{
    debugPrint("INIT AudioProcessor %d", int(mPluginCode));
    // Stored in the member straight away, so that if a later step throws, the undo step in
    // initialize finds the engine and destroys it.
    mAudioMan = createAudioMan(mPluginCode);
    mAudioMan->setHostName(processName());
    mAudioMan->setPluginAPI("VST3");
    // The engine timer goes where the timer work runs, whichever thread initialises.
    mAudioMan->setTimerRunLoop(&KT_TimerWork::loop());
    mAudioMan->engage();
    if (KT_ParaMan* paraMan = mAudioMan->getParaMan())
        paraMan->setParameterChangeListener(this);
    const std::string file = mAudioMan->getPresetFileName();
    if (file == "default.z2i" || file == "...")
        mAudioMan->setPresetFileName("initialize");
    mCreationTime = sClockNow();
    // Hooked up after engaging and renaming the preset, so codes the engine raises during those
    // steps do not reach onHostCallback. The parameter listener, by contrast, is already in place
    // by then.
    mAudioMan->setHostCallback(&KT_VST3_Processor::hostCallback, this);
    mPrefixParamNames = preferenceOn(mAudioMan, "PrefixParamNamesWithModule");
    mShortModuleNames = preferenceOn(mAudioMan, "ShortModuleName");
    debugPrint("Created AudioMan at %d", int(mCreationTime));
    debugPrint("/ INIT AudioProcessor %d", int(mPluginCode));
}

void KT_VST3_Processor::declareBuses()
{
    // A plug-in code without a definition is treated as one stereo input and one stereo output.
    // With a definition, a maximum of two channels gives stereo and any other maximum the
    // eight-channel 7.1 arrangement.
    const KT_PluginDefinition* definition = findPluginDefinition(int32_t(mPluginCode));
    const int32 inputs = definition ? definition->inputBusses : 1;
    const int32 channels = definition ? definition->channelsPerBusMax : 2;
    const SpeakerArrangement arrangement = channels == 2 ? SpeakerArr::kStereo : SpeakerArr::k71Cine;
    if (inputs >= 1)
        addAudioInput(u"Audio Input", arrangement, kMain, BusInfo::kDefaultActive);
    // The order of these calls fixes the bus indices: the main input is 0 and the sidechain, where
    // there is one, is 1. setBusArrangements addresses the buses by the same indices.
    if (inputs >= 2)
        addAudioInput(u"Audio Sidechain", arrangement, kAux, BusInfo::kDefaultActive);
    addAudioOutput(u"Audio Output", arrangement, kMain, BusInfo::kDefaultActive);
    addEventInput(u"Midi In", 16, kMain, BusInfo::kDefaultActive);
}

void KT_VST3_Processor::askForNKSHost()
{
    // Hosts without the interface leave the pointer null, and code 4 in onHostCallback then sends
    // nothing. Code 5 asks again, so a host that offers it later is still found.
    FUnknownPtr<nks::INKSHost> host(getHostContext());
    mNKSHost = host;
}

void KT_VST3_Processor::destroyEngine()
{
    if (!mAudioMan)
        return;
    // Unhooked before anything else: the engine's last calls while it goes find no way back to a processor
    // that is closing.
    mAudioMan->setHostCallback(nullptr, nullptr);
    if (KT_ParaMan* paraMan = mAudioMan->getParaMan())
        paraMan->setParameterChangeListener(nullptr);
    // The settings are written only by the last remaining instance, and the count is taken while
    // this engine is still engaged and part of it.
    if (mAudioMan->getNumInstances() == 1)
        mAudioMan->saveMidiSettings();
    mAudioMan->disengage();
    delete mAudioMan;
    // Null is what the other methods test for: getLatencySamples then answers 0 and onHostCallback
    // returns at once.
    mAudioMan = nullptr;
}

void KT_VST3_Processor::shutDown()
{
    // An editor still open goes before the engine it shows.
    if (mView && (mView->isAttached() || mView->getEditorWindow()))
        mView->removed();
    // The timer work stops first, unregistered through the kept reference while the host context is still
    // ours, so no pass runs on the engine while it goes.
    mTimerWork.stop();
    // Dropped only after the stop: the timer work was handed a raw pointer to this adapter, so the
    // reference has to last until it has let go.
    mHostRunLoop = nullptr;
    destroyEngine();
}

tresult KT_VST3_Processor::terminate()
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::terminate", kInternalError, [this] {
        const KT_ModuleLock lock;
        debugPrint("KT_VST3_Processor::terminate");
        shutDown();
        return AudioEffect::terminate();
    }); // a stop of the private thread is joined here, with the lock let go
}

// Looks for a host run loop first at the component handler, then at the host context. Once the
// host's loop owns the timer, further calls change nothing. A private thread does not end the
// search, so a loop that becomes available later, for instance with a new handler, can still take
// over. Without an engine nothing is chosen.
void KT_VST3_Processor::chooseTimerOwner(bool settle)
{
    if (!mAudioMan || mTimerWork.owner() == KT_TimerWork::Owner::HostLoop)
        return;
    IPtr<Linux::IRunLoop> runLoop;
    if (mComponentHandler) {
        FUnknownPtr<Linux::IRunLoop> offered(mComponentHandler.get());
        runLoop = offered;
    }
    if (!runLoop) {
        FUnknownPtr<Linux::IRunLoop> offered(getHostContext());
        runLoop = offered;
    }
    if (runLoop) {
        // owned takes over the reference the new object is born with. If the timer work refuses
        // the loop, the adapter is therefore deleted at the end of this block.
        auto hostLoop = owned(new KT_VST3_HostRunLoop(runLoop));
        if (mTimerWork.useHostLoop(hostLoop.get()) == KT_TimerWork::Owner::HostLoop) {
            mHostRunLoop = hostLoop;
            return;
        }
    }
    // With settle false, a search that finds no loop leaves the present owner as it is.
    if (settle)
        mTimerWork.usePrivateThread();
}

// ---- buses and set-up ----

tresult KT_VST3_Processor::setBusArrangements(
    SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::setBusArrangements", kResultFalse, [&] {
        const KT_ModuleLock lock;
        if (!mAudioMan) {
            debugPrint("AudioMan == NULL in KT_VST3_Processor::setBusArrangements");
            return kResultFalse;
        }
        const KT_ProcessDescription* d = mAudioMan->getPluginConfig();
        const int32 inputBusses = int32(d->inputBusses), outputBusses = int32(d->outputBusses);
        debugPrint("KT_VST3_Processor::setBusArrangements %d %d vs %d %d", numIns, numOuts, inputBusses,
            outputBusses);
        if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
            return kResultFalse;
        // With matching bus counts, every arrangement is checked before the first one is applied,
        // so a refusal leaves no bus half changed. With a range of 1 to 2 channels, a stereo input
        // and a six-channel output are refused together and the input keeps its old arrangement.
        if (numIns == inputBusses && numOuts == outputBusses) {
            auto fits = [d](SpeakerArrangement arrangement) {
                const int32 n = SpeakerArr::getChannelCount(arrangement);
                return n <= int32(d->channelsPerBusMax) && n >= int32(d->channelsPerBusMin);
            };
            for (int32 i = 0; i < numIns; ++i)
                if (!fits(inputs[i]))
                    return kResultFalse;
            for (int32 i = 0; i < numOuts; ++i)
                if (!fits(outputs[i]))
                    return kResultFalse;
            for (int32 i = 0; i < numIns; ++i)
                if (AudioBus* bus = getAudioInput(i))
                    bus->setArrangement(inputs[i]);
            for (int32 i = 0; i < numOuts; ++i)
                if (AudioBus* bus = getAudioOutput(i))
                    bus->setArrangement(outputs[i]);
            return kResultOk;
        }
        // Reached only when the counts differ from the engine's. An engine with outputs accepts
        // one or two of them, an engine without inputs accepts none, and one with inputs accepts
        // at most two.
        if (outputBusses != 0 && numOuts != 1 && numOuts != 2)
            return kResultFalse;
        if (inputBusses == 0 && numIns != 0)
            return kResultFalse;
        if (inputBusses != 0 && numIns > 2)
            return kResultFalse;
        return kResultOk;
    });
}

uint32 KT_VST3_Processor::getLatencySamples()
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::getLatencySamples", uint32(0), [&] {
        const KT_ModuleLock lock;
        if (!mAudioMan)
            return uint32(0);
        const uint32 latency = mAudioMan->getHostLatency();
        // The flag is set when the engine announces a latency change, so only the host's first
        // question after that is logged. The answer itself is read from the engine each time.
        if (mLatencyReported) {
            debugPrint("KT_VST3_Processor::getLatencySamples (%d)", int(latency));
            mLatencyReported = false;
        }
        return latency;
    });
}

tresult KT_VST3_Processor::setupProcessing(ProcessSetup& setup)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::setupProcessing", kInternalError, [&] {
        const KT_ModuleLock lock;
        // Only 32-bit samples are accepted, and the refusal comes before any state is touched.
        if (setup.symbolicSampleSize != kSample32)
            return kResultFalse;
        chooseTimerOwner(true);
        mProcessMode = setup.processMode;
        if (mAudioMan) {
            // Prefetch and offline modes both count as 1; only realtime gives 0.
            mAudioMan->setRenderMode(setup.processMode != kRealtime ? 1 : 0);
            if (KT_ProcessInfo* info = mAudioMan->getProcessInfo()) {
                // The rate and its inverse are kept as float and as double, plus the rate as an
                // integer, so all five fields have to be changed together. At 48000 Hz the sample
                // time is about 0.0000208 s.
                const double rate = setup.sampleRate;
                info->sampleRate = float(rate);
                info->sampleTime = float(1.0 / rate);
                info->sampleRateDouble = rate;
                info->sampleTimeDouble = 1.0 / rate;
                info->sampleRateInt = int32_t(rate);
            }
            // Comes after the mode and the rate are written, so that a reset which reads them
            // finds the new values.
            mAudioMan->reset();
        }
        return AudioEffect::setupProcessing(setup);
    });
}

// ---- interface answers ----

tresult KT_VST3_Processor::setComponentHandler(IComponentHandler* handler)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::setComponentHandler", kInternalError, [&] {
        const KT_ModuleLock lock;
        // A null handler is stored too and releases the old one. Restart flags raised from then on
        // wait until another handler is set.
        if (mComponentHandler.get() != handler)
            mComponentHandler = handler;
        if (handler)
            chooseTimerOwner(true);
        return kResultOk;
    });
}

tresult KT_VST3_Processor::setActive(TBool state)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::setActive", kInternalError, [&] {
        const KT_ModuleLock lock;
        if (state) {
            chooseTimerOwner(true);
            if (mAudioMan)
                mAudioMan->processingStarted();
        } else if (mAudioMan) {
            mAudioMan->processingStopped();
        }
        return AudioEffect::setActive(state);
    });
}

tresult KT_VST3_Processor::setProcessing(TBool state)
{
    // No module lock is taken here, unlike in setActive: a VST 3 host may call this from the audio
    // thread, where waiting for a lock could hold up the block.
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::setProcessing", kInternalError, [&] {
        // Changes keep waiting for the blocks until deactivation; a later thread given this one's id must not
        // apply them directly.
        if (!state && mAudioMan)
            mAudioMan->processingPaused();
        return AudioEffect::setProcessing(state);
    });
}

tresult KT_VST3_Processor::connect(IConnectionPoint* other)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::connect", kInternalError, [&] {
        const KT_ModuleLock lock;
        // A host that connects both faces of a single component must not see the second one refused.
        if (other && other == getPeer())
            return kResultOk;
        return AudioEffect::connect(other);
    });
}

tresult KT_VST3_Processor::disconnect(IConnectionPoint* other)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::disconnect", kInternalError, [&] {
        const KT_ModuleLock lock;
        // The counterpart of the double connect: two connects with the same peer are stored as
        // one, so the first disconnect clears it and the second finds no peer and must still
        // succeed.
        if (other && !getPeer())
            return kResultOk;
        return AudioEffect::disconnect(other);
    });
}

IPlugView* KT_VST3_Processor::createView(FIDString name)
{
    IPlugView* const none = nullptr;
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::createView", none, [&]() -> IPlugView* {
        const KT_ModuleLock lock;
        if (!name || (std::strcmp(name, "editor") != 0 && std::strcmp(name, "Editor") != 0))
            return nullptr;
        // One view serves the component for its whole life. The reference from construction stays
        // with mView until the destructor, and the addRef below gives the host its own, so a host
        // that releases the view does not delete it. A second call returns the same object.
        if (!mView)
            mView = new KT_VST3_ViewInterface(this);
        mView->addRef();
        return mView;
    });
}

bool KT_VST3_Processor::editorTakesTimerWork(KT_HostLoop* editorLoop, double interval)
{
    return mTimerWork.useEditorLoop(editorLoop, interval);
}

void KT_VST3_Processor::editorGivesTimerWorkBack()
{
    mTimerWork.leaveEditorLoop();
}

tresult KT_VST3_Processor::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (queryAs<IEditController>(this, iid, obj) || queryAs<IMidiMapping>(this, iid, obj)
        || queryAs<IUnitInfo>(this, iid, obj) || queryAs<nks::INKS1Plugin>(this, iid, obj)
        || queryAs<nks::INKSMetadataPlugin>(this, iid, obj) || queryAs<IAudioProcessor>(this, iid, obj)
        || queryAs<IProcessContextRequirements>(this, iid, obj) || queryAs<IComponent>(this, iid, obj)
        || queryAs<IConnectionPoint>(this, iid, obj))
        return kResultOk;
    if (FUnknownPrivate::iidEqual(iid, IPluginBase::iid)) {
        // Both the component and the controller carry an IPluginBase; the component's is handed out.
        IPluginBase* base = static_cast<IComponent*>(this);
        // The pointer is handed out by hand here, so the reference the caller will release must be
        // added by hand as well.
        base->addRef();
        *obj = base;
        return kResultOk;
    }
    return AudioEffect::queryInterface(iid, obj);
}

// ---- host callback ----

void KT_VST3_Processor::hostCallback(int32_t code, int32_t value, void* user)
{
    // The user pointer is the this that createEngine passed in; destroyEngine replaces it with
    // null.
    if (user)
        static_cast<KT_VST3_Processor*>(user)->onHostCallback(code, value);
}

void KT_VST3_Processor::onHostCallback(int32_t code, int32_t value)
{
    if (!mAudioMan)
        return;
    switch (code) {
    case KT_HostCode::kParameterChanged:
        engineParameterChanged(value);
        break;
    case KT_HostCode::kAllParametersChanged:
        raiseRestartFlags(kParamValuesChanged);
        break;
    case KT_HostCode::kLatencyChanged:
        debugPrint("%s VST3 telling %s host about latency change on next timer, host should request number of "
                   "latency samples next",
            mAudioMan->getPluginConfig()->sub, mAudioMan->getHostName());
        mLatencyReported = true;
        raiseRestartFlags(kLatencyChanged);
        break;
    case 4:
        if (mNKSHost) {
            // Sends one message per key. The selector joins group 0x4B49 with property 20 (0x14),
            // and the percentage is scaled to 0..15 with integer division: 100 gives 15 and 40
            // gives 6.
            for (int key = 0; key < 128; ++key) {
                const uint8_t bytes[2] = {uint8_t(key), uint8_t(value * 15 / 100)};
                mNKSHost->send(0x4B490014, 2, bytes);
            }
        }
        break;
    case 5: {
        // Asks the host context afresh and replaces the kept pointer only on success. A host
        // without the interface gets no restart request for this code.
        FUnknownPtr<nks::INKSHost> host(getHostContext());
        if (!host) {
            KT_STD::consolePrintf("NKS logging isNKSHost false\n");
            break;
        }
        mNKSHost = host;
        KT_STD::consolePrintf("NKS logging isNKSHost true\n");
        raiseRestartFlags(kParamTitlesChanged);
        break;
    }
    case KT_HostCode::kMidiAssignChanged:
        raiseRestartFlags(kMidiCCAssignmentChanged);
        break;
    case KT_HostCode::kTimerTick:
        if (mView && mView->isAttached())
            mView->applyEngineNotices(mEditorNotices);
        // Without a handler the flags stay set, so they go out on the first tick after one has
        // been given.
        if (mComponentHandler && (mPendingRestartFlags.load() != 0 || mProgramChangeToMark.load()))
            sendPendingRestart();
        break;
    case KT_HostCode::kTitlesChanged:
        raiseRestartFlags(kParamTitlesChanged);
        break;
    default:
        break;
    }
}

void KT_VST3_Processor::sendPendingRestart()
{
    // A host may wait inside restartComponent for its UI thread, or call in from another thread meanwhile; both
    // need the module lock, so the call never goes out under it. One send per hold carries every flag raised.
    if (KT_ModuleLock::heldHere()) {
        // Several ticks can fall within one hold of the lock; the first queues the send and the
        // others return. The flag is read and written with the lock held, here and in the queued
        // function.
        if (mRestartQueued)
            return;
        mRestartQueued = true;
    }
    // The function captures the shared target and not this, because it may run after the instance
    // has gone. The destructor sets the target to null under the lock, which is what the check
    // inside relies on.
    KT_ModuleLock::afterRelease([target = mRestartTarget] {
        Steinberg::IPtr<IComponentHandler> handler;
        uint32 flags = 0;
        bool dirty = false;
        {
            // The lock covers only this inner block. Handler and flags are copied out and the lock
            // is let go before the host is called; the local reference keeps the handler alive
            // even if setComponentHandler replaces it meanwhile.
            const KT_ModuleLock lock;
            KT_VST3_Processor* self = *target;
            if (!self)
                return; // the instance ended before its restart could go out
            self->mRestartQueued = false;
            handler = self->mComponentHandler;
            if (handler) {
                // Reads and clears in one step, so a flag raised just afterwards is kept for the
                // next send. Both values are taken only when there is a handler to receive them.
                flags = self->mPendingRestartFlags.exchange(0);
                dirty = self->mProgramChangeToMark.exchange(false);
            }
        }
        if (handler && flags != 0)
            handler->restartComponent(int32(flags));
        if (handler && dirty)
            markDirty(handler);
    });
}

void KT_VST3_Processor::markDirty(IComponentHandler* handler)
{
    // setDirty belongs to the second handler interface; with hosts that lack it, the program
    // change is simply not marked.
    FUnknownPtr<IComponentHandler2> second(handler);
    if (second)
        second->setDirty(true);
}

// ---- NKS property exchange ----

int64 KT_VST3_Processor::query(uint32 selector, uint64 size, void* data)
{
    return KT_STD::answerCatchingExceptions("KT_VST3_Processor::query", int64(0), [&]() -> int64 {
        const KT_ModuleLock lock;
        // The tag stays in the high half and is compared unshifted, so a selector of 0x4B490014
        // splits into tag 0x4B490000 and property 20.
        const uint32 tag = selector & 0xFFFF0000u;
        const uint32 property = selector & 0xFFFFu;
        if (tag == nks::kTagRead) {
            if (property == 12 || property == 13) {
                if (!data)
                    return 0;
                // Property 12 answers 3 and property 13 answers 0, both as four bytes; property 32
                // below takes eight. These widths match the sizes given in the description.
                const int32 v = property == 12 ? 3 : 0;
                std::memcpy(data, &v, sizeof v);
                return 1;
            }
            if (property == 32) {
                if (!data)
                    return 0;
                const int64 v = 2;
                std::memcpy(data, &v, sizeof v);
                return 1;
            }
            return 0;
        }
        if (tag == nks::kTagDescribe) {
            // Unknown properties are refused first, so a known one answers 1 even when the host
            // passes no buffer for the description.
            if (property != 12 && property != 13 && property != 32)
                return 0;
            if (data) {
                nks::PropertyDescription d{};
                d.size = property == 32 ? 8 : 4;
                // False for property 12 alone, in step with handleNKSNotification, which accepts
                // writes to 13 and 32 only.
                d.supported = property != 12;
                std::memcpy(data, &d, sizeof d);
            }
            return 1;
        }
        if (tag == nks::kTagWrite)
            return handleNKSNotification(property, data, size);
        return 0;
    });
}

int64 KT_VST3_Processor::handleNKSNotification(uint32 property, void* data, uint64 size)
{
    if (!data)
        return 0;
    // The size must match exactly: property 13 sent with 8 bytes matches neither branch and is
    // answered 0. The value is copied out with memcpy because the host's data need not be aligned.
    if (property == 13 && size == 4) {
        int32 mode = 0;
        std::memcpy(&mode, data, sizeof mode);
        KT_STD::consolePrintf("Set the plugin to %s view\n", mode == 1 ? "big" : mode == 2 ? "compact" : "not embedded");
        return 1;
    }
    if (property == 32 && size == 8) {
        int64 version = 0;
        std::memcpy(&version, data, sizeof version);
        KT_STD::consolePrintf("Current nks version of the host is: %lld\n", static_cast<long long>(version));
        return 1;
    }
    return 0;
}
