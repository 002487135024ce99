/*
 * Runs the plug-in's effect unit on top of one engine, which the methods reach through mCore. The
 * constructor builds the engine and sizes the input buses from its description; Initialize then
 * checks the channel counts in force, hands over the sample rate and resets the engine before the
 * base class initialises. SupportedNumChannels and ChangeStreamFormat take their limits from the
 * same description.
 */
#include "KinetoneAU.h"

#include "AudioComponent.h"
#include "KT_AU_View_Interface.h"
#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ProcessDescription.h"

#include <cstdint>

namespace {

// Pairs (input, output) with the main input only, and with a sidechain.
constexpr AUChannelInfo kMainOnly[] = { { 1, 1 },   { 1, 2 },   { 2, 2 },   { 3, 3 },   { 4, 4 },   { 5, 5 },
                                        { 6, 6 },   { 7, 7 },   { 8, 8 },   { 9, 9 },   { 10, 10 }, { 11, 11 },
                                        { 12, 12 }, { 13, 13 }, { 14, 14 }, { 15, 15 }, { 16, 16 }, { 100, 100 } };
// Order matters in both tables: SupportedNumChannels reports a leading run, so pairs must stay
// sorted by input count, then by output count. A large pair placed early would end the run too
// soon.
constexpr AUChannelInfo kWithSidechain[] = { { 1, 0 },   { 1, 1 },   { 1, 2 },   { 2, 0 },   { 2, 2 },   { 3, 0 },
                                             { 3, 3 },   { 4, 0 },   { 4, 4 },   { 5, 0 },   { 5, 5 },   { 6, 0 },
                                             { 6, 6 },   { 7, 0 },   { 7, 7 },   { 8, 0 },   { 8, 8 },   { 9, 0 },
                                             { 9, 9 },   { 10, 10 }, { 11, 11 }, { 12, 12 }, { 13, 13 }, { 14, 14 },
                                             { 15, 15 }, { 16, 16 }, { 100, 100 } };

} // namespace

KinetoneAU::KinetoneAU(AudioComponentInstance instance)
    : KT_AUUnit(KT_AUCore::Kind::Effect, instance, true)
{
    // The input scope needs its elements before SetBusCount below can change their number.
    CreateElements();
    mCore.createEngine("AU MIDIEffect");
    const KT_ProcessDescription* d = mCore.description();
    if (d->inputBusses >= 2) {
        const OSStatus result = SetBusCount(kAudioUnitScope_Input, d->inputBusses);
        debugPrint("SetBusCount - %d", static_cast<int>(static_cast<int16_t>(result)));
    }
    mCore.recordCreationTime();
}

KinetoneAU::~KinetoneAU()
{
    mCore.destroyEngine("deleting AU MIDIEffect", "deleted AU MIDIEffect");
}

OSStatus KinetoneAU::Initialize()
{
    const KT_ProcessDescription* d = mCore.description();
    if (!d)
        return kAudioUnitErr_FailedInitialization;
    const UInt32 in = GetInput(0)->NumberChannels();
    const UInt32 out = GetOutput(0)->NumberChannels();
    // In-place processing reuses the input buffers as output, which cannot work when the counts
    // differ, as with 1 in and 2 out.
    if (in != out)
        SetProcessesInPlace(false);
    const UInt32 max = d->channelsPerBusMax;
    if (out == 0 || out > max)
        return kAudioUnitErr_FailedInitialization;
    // The output is already held to 1..max, so this bounds the input by max as well. With a max of
    // 2, 1 in and 2 out passes, while 2 in and 1 out fails.
    if (in == 0 || in > out)
        return kAudioUnitErr_FailedInitialization;
    if (d->inputBusses >= 2) {
        ausdk::AUInputElement* sidechain = GetInput(1);
        // A name set earlier, by the host or by a previous Initialize, is kept.
        if (sidechain && !sidechain->HasName())
            sidechain->SetName(CFSTR("External Sidechain"));
    }
    // The rate goes in before the reset, so the engine restarts at the rate it will run at.
    mCore.setSampleRate(GetOutput(0)->GetStreamFormat().mSampleRate);
    mCore.audioMan()->reset();
    const OSStatus status = AUMIDIEffectBase::Initialize();
    // The base class can still refuse, and then the engine must not be told that processing has
    // started.
    if (status == noErr)
        mCore.processingStarted();
    return status;
}

OSStatus KinetoneAU::Reset(AudioUnitScope, AudioUnitElement)
{
    mCore.setSampleRate(GetOutput(0)->GetStreamFormat().mSampleRate);
    if (KT_AudioMan* engine = mCore.audioMan())
        engine->reset();
    return noErr;
}

UInt32 KinetoneAU::SupportedNumChannels(const AUChannelInfo** outInfo)
{
    const KT_ProcessDescription* d = mCore.description();
    const UInt32 max = d ? d->channelsPerBusMax : 0;
    UInt32 count = 0;
    if (d && d->inputBusses == 2) {
        if (outInfo)
            *outInfo = kWithSidechain;
        constexpr UInt32 n = sizeof kWithSidechain / sizeof kWithSidechain[0];
        if (max != 0) {
            // The inner test is needed because pairs with 0 outputs pass the loop's own test
            // whatever their input count. With a max of 2 the run takes {1,0}, {1,1}, {1,2}, {2,0}
            // and {2,2}, then breaks at {3,0}, giving 5.
            while (count < n && static_cast<UInt32>(kWithSidechain[count].outChannels) <= max) {
                ++count;
                if (count >= n || static_cast<UInt32>(kWithSidechain[count].inChannels) > max)
                    break;
            }
        }
        return count;
    }
    if (outInfo)
        *outInfo = kMainOnly;
    constexpr UInt32 n = sizeof kMainOnly / sizeof kMainOnly[0];
    // Stops at the first pair with both sides above max: a max of 2 gives 3 pairs, ending before
    // {3,3}. Without a description max is 0 and the count is 0.
    while (count < n
           && !(static_cast<UInt32>(kMainOnly[count].inChannels) > max
                && static_cast<UInt32>(kMainOnly[count].outChannels) > max))
        ++count;
    return count;
}

OSStatus KinetoneAU::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                        const AudioStreamBasicDescription& previous,
                                        const AudioStreamBasicDescription& format)
{
    if (IsInitialized())
        return kAudioUnitErr_Initialized;
    const KT_ProcessDescription* d = mCore.description();
    const UInt32 max = d ? d->channelsPerBusMax : 0;
    const UInt32 channels = format.mChannelsPerFrame;
    // A format that keeps its channel count, such as a pure sample rate change, skips both
    // refusals and goes to the base class.
    const bool changes = channels != previous.mChannelsPerFrame;
    const bool outside = channels == 0 || channels > max;
    if (scope == kAudioUnitScope_Output && changes && (outside || !d || element >= d->outputBusses))
        return kAudioUnitErr_InvalidParameter;
    if (scope == kAudioUnitScope_Input && changes && outside && d && element < d->inputBusses)
        return kAudioUnitErr_InvalidParameter;
    return AUMIDIEffectBase::ChangeStreamFormat(scope, element, previous, format);
}

Float64 KinetoneAU::GetLatency()
{
    const KT_ProcessDescription* d = mCore.description();
    if (!d)
        return 0.0;
    const uint32_t samples = mCore.audioMan()->getHostLatency();
    debugPrint("%s picks up latency from %s AU, which says it's %d samples", mCore.audioMan()->getHostName(), d->sub,
               static_cast<int>(samples));
    const Float64 rate = GetOutput(0)->GetStreamFormat().mSampleRate;
    // Samples become seconds, so 480 samples at 48000 Hz give 0.01; the test keeps an unset rate
    // from dividing by zero.
    return rate > 0 ? samples / rate : 0.0;
}

extern "C" void* KinetoneAUFactory(const AudioComponentDescription* description)
{
    // A host that asks for the editor finds the factory and the view its bridge.
    KT_CocoaViewInterface::install();
    return ausdk::AUBaseFactory<KinetoneAU>::Factory(description);
}
