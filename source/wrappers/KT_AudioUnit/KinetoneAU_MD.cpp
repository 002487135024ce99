/*
 * Runs the plug-in's instrument unit: notes and audio buffers come in from the host, and one
 * engine behind mCore renders them. The constructor fits the buses and formats to the engine's
 * description, and Initialize lets processing start only once canInitializeIO accepts the channel
 * counts. StartNote and StopNote keep tallies per note and per channel, which Reset uses to end
 * what is still held. Each render call points the engine's process record at the current buffers
 * and then runs the engine, so those pointers are renewed block by block.
 */
#include "KinetoneAU_MD.h"
#include "KT_Console.h"

#include "AudioComponent.h"
#include "KT_AU_View_Interface.h"
#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"
#include "PlatformCpu.h"

#include <algorithm>
#include <cstdio>

namespace {

// Length of the input and output pointer arrays in the process record. Render16742 clears that
// many entries and checks its extra-bus writes against it.
constexpr UInt32 kSlots = KT_ProcessInfo::kMaxChannels;

// Each pair is (input, output), and a 0 input stands for an instrument played without audio input.
// canInitializeIO matches against these same lists, so a changed pair alters both what hosts are
// told and what is accepted.
constexpr AUChannelInfo kStereoWithInput[] = { { 2, 2 }, { 0, 2 } };
constexpr AUChannelInfo kStereo[] = { { 0, 2 } };
constexpr AUChannelInfo kMonoWithInput[] = { { 0, 1 }, { 1, 1 } };
constexpr AUChannelInfo kMono[] = { { 0, 1 } };

} // namespace

// The engine has to exist before its description can be read, and the bus counts are settled
// before the formats, so that the mono conversion at the end also reaches the added buses.
KinetoneMD::KinetoneMD(AudioComponentInstance instance)
    : KT_AUUnit(KT_AUCore::Kind::MusicDevice, instance, 0, 1, 0)
{
    CreateElements();
    mCore.createEngine("AU MusicDevice");
    mCore.recordCreationTime();
    mCore.audioMan()->setRenderMode(0);
    const KT_ProcessDescription* d = mCore.description();
    if (d->inputBusses >= 2) {
        const OSStatus r = SetBusCount(kAudioUnitScope_Input, d->inputBusses);
        debugPrint("SetBusCount in - err = %d", static_cast<int>(static_cast<int16_t>(r)));
    }
    if (d->outputBusses >= 2) {
        const OSStatus r = SetBusCount(kAudioUnitScope_Output, d->outputBusses);
        debugPrint("SetBusCount out - err = %d", static_cast<int>(static_cast<int16_t>(r)));
    }
    if (d->channelsPerBusMax == 1) {
        const AudioStreamBasicDescription stereo = GetOutput(0)->GetStreamFormat();
        AudioStreamBasicDescription mono = stereo;
        UInt32 bytesPerSample;
        // In a non-interleaved format the bytes per frame already describe one channel.
        // Interleaved stereo floats have 8 bytes per frame, so 8 / 2 gives 4; with no channel
        // count the bits decide, (32 + 7) / 8 = 4.
        if (stereo.mFormatFlags & kAudioFormatFlagIsNonInterleaved)
            bytesPerSample = stereo.mBytesPerFrame;
        else if (stereo.mChannelsPerFrame != 0)
            bytesPerSample = stereo.mBytesPerFrame / stereo.mChannelsPerFrame;
        else
            bytesPerSample = (stereo.mBitsPerChannel + 7) / 8;
        // These fields must change together: one channel, one frame per packet, and therefore
        // equal frame and packet sizes. A leftover stereo byte count would contradict the single
        // channel.
        mono.mChannelsPerFrame = 1;
        mono.mFormatFlags |= kAudioFormatFlagIsNonInterleaved;
        mono.mFramesPerPacket = 1;
        mono.mBytesPerFrame = mono.mBytesPerPacket = bytesPerSample;
        debugPrint("Default Number of channels: %d", 1);
        // The bound is the smaller of the described and the existing buses, because a failed
        // SetBusCount above is only logged and may have left fewer elements.
        for (UInt32 i = 0; i < d->inputBusses && i < Inputs().GetNumberOfElements(); ++i)
            ChangeStreamFormat(kAudioUnitScope_Input, i, stereo, mono);
        for (UInt32 i = 0; i < d->outputBusses && i < Outputs().GetNumberOfElements(); ++i)
            ChangeStreamFormat(kAudioUnitScope_Output, i, stereo, mono);
    }
}

KinetoneMD::~KinetoneMD()
{
    mCore.destroyEngine("deleting AU MusicDevice", "deleted AU MusicDevice");
}

UInt32 KinetoneMD::SupportedNumChannels(const AUChannelInfo** outInfo)
{
    const KT_ProcessDescription* d = mCore.description();
    // Stereo without input is the fallback, and it also serves when there is no description. The
    // lists are static, so the pointer handed out stays valid after the call; a null outInfo just
    // asks for the count.
    const AUChannelInfo* list = kStereo;
    UInt32 count = 1;
    if (d && d->channelsPerBusMax == 2 && d->inputBusses == 1) {
        list = kStereoWithInput;
        count = 2;
    } else if (d && d->channelsPerBusMax == 1) {
        list = d->inputBusses == 1 ? kMonoWithInput : kMono;
        count = d->inputBusses == 1 ? 2 : 1;
    }
    if (outInfo)
        *outInfo = list;
    return count;
}

// Takes one of two routes. With an active input the input and output counts must match a supported
// pair; without one only the main output's count is tested, since there is no input count to pair
// it with.
bool KinetoneMD::canInitializeIO()
{
    const KT_ProcessDescription* d = mCore.description();
    ausdk::AUInputElement* input = GetInput(0);
    ausdk::AUOutputElement* output = GetOutput(0);
    if (!d || !output)
        return false;
    // Narrowed to the signed 16-bit type of the AUChannelInfo fields, so the counts compare
    // directly with the list entries, negative wildcards included.
    const auto outChannels = static_cast<int16_t>(output->NumberChannels());
    if (input && input->IsActive()) {
        const auto in = static_cast<int16_t>(input->NumberChannels());
        debugPrint("KinetoneMD::canInitializeIO %d %d", static_cast<int>(in), static_cast<int>(outChannels));
        const AUChannelInfo* list = nullptr;
        const UInt32 count = SupportedNumChannels(&list);
        bool pass = false;
        if (count == 0) {
            pass = in == outChannels && in != 0;
        } else {
            // The search ends at the first match. For 1 in and 1 out on the mono list, {0,1} fails
            // on its input and {1,1} passes; for 2 in and 1 out on the stereo list, {2,2} matches
            // the input but not the output, {0,2} fails on the input, and the result is false.
            for (UInt32 i = 0; i < count && !pass; ++i) {
                const int16_t a = list[i].inChannels;
                const int16_t b = list[i].outChannels;
                if (a < 0 && b < 0)
                    pass = (a == -1 && b == -2) || (a == -2 && b == -1) || (a == -1 && b == -1 && in == outChannels);
                else if (a == in || a == -1)
                    pass = b == -1 || b == outChannels;
            }
        }
        if (pass)
            debugPrint("KinetoneMD::canInitializeIO - yes");
        return pass;
    }
    debugPrint("KinetoneMD::Initialize %d %d %d", static_cast<int>(d->channelsPerBusMax),
               static_cast<int>(d->outputBusses), static_cast<int>(d->inputBusses));
    // The stereo demand holds only for a single output bus: a main output of 1 channel is refused
    // with one bus but accepted here with several.
    if (d->channelsPerBusMax == 2 && outChannels != 2 && d->outputBusses == 1)
        return false;
    if (d->channelsPerBusMax == 1 && d->outputBusses != 0) {
        debugPrint("KinetoneMD::Initialize outputChannels %d outputBusses %d", static_cast<int>(outChannels),
                   static_cast<int>(d->outputBusses));
        if (outChannels >= 2) {
            debugPrint("initializing mono plug config with %d channels", static_cast<int>(outChannels));
            return false;
        }
    }
    return true;
}

OSStatus KinetoneMD::Initialize()
{
    // A missing engine and an unsupported channel layout give the host the same error, and both
    // leave before the engine is touched.
    if (!mCore.audioMan() || !canInitializeIO())
        return kAudioUnitErr_FormatNotSupported;
    debugPrint("Happy To Initialize! mMaxFramesPerSlice : %d", static_cast<int>(GetMaxFramesPerSlice()));
    // The engine gets its rate first and is reset second, so it starts clean at the new rate.
    // processingStarted waits for the base class to succeed, because a refused unit will not be
    // rendering.
    mCore.setSampleRate(GetOutput(0)->GetStreamFormat().mSampleRate);
    mCore.audioMan()->reset();
    const OSStatus status = MusicDeviceBase::Initialize();
    if (status == noErr)
        mCore.processingStarted();
    return status;
}

OSStatus KinetoneMD::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                        const AudioStreamBasicDescription& previous,
                                        const AudioStreamBasicDescription& format)
{
    const KT_ProcessDescription* d = mCore.description();
    const UInt32 channels = format.mChannelsPerFrame;
    const UInt32 max = d ? d->channelsPerBusMax : 2;
    if (scope == kAudioUnitScope_Output && channels != previous.mChannelsPerFrame) {
        // Reached only when the channel count changes, so a new sample rate alone is not refused
        // here. A mono engine takes at most 1 channel and a stereo one exactly 2; without a
        // description max is 2 and the stereo rule applies.
        const bool refused = (max == 1 && d && d->outputBusses != 0) ? channels > 1 : channels != 2;
        if (refused)
            return kAudioUnitErr_InvalidParameter;
    }
    if (scope == kAudioUnitScope_Input) {
        const UInt32 inputs = d ? d->inputBusses : 0;
        bool refused;
        if (max == 1 && inputs == 1)
            refused = channels > 1;
        else if (max == 2 && inputs == 1)
            refused = channels != 0 && channels != 2;
        else
            refused = channels != 0;
        if (refused)
            return kAudioUnitErr_InvalidParameter;
    }
    return MusicDeviceBase::ChangeStreamFormat(scope, element, previous, format);
}

Float64 KinetoneMD::GetLatency()
{
    const KT_ProcessDescription* d = mCore.description();
    const Float64 rate = GetOutput(0)->GetStreamFormat().mSampleRate;
    // The description is tested first, so without one the engine is not asked; 480 samples at
    // 48000 Hz give 0.01 seconds.
    return d && rate > 0 ? mCore.audioMan()->getHostLatency() / rate : 0.0;
}

OSStatus KinetoneMD::Reset(AudioUnitScope, AudioUnitElement)
{
    mCore.setSampleRate(GetOutput(0)->GetStreamFormat().mSampleRate);
    for (int channel = 0; channel < kChannels; ++channel)
        for (int note = 0; note < kNotes; ++note)
            for (int held = mNoteCounts[channel][note]; held > 0; --held)
                StopNote(static_cast<MusicDeviceGroupID>(channel), static_cast<NoteInstanceID>(note), 0);
    // A consistency check after the stops: both tallies should now be zero. Anything left is only
    // logged, and the engine is reset either way.
    bool notesLeft = false, channelsLeft = false;
    for (int channel = 0; channel < kChannels; ++channel) {
        channelsLeft = channelsLeft || mSounding[channel] != 0;
        for (int note = 0; note < kNotes; ++note)
            notesLeft = notesLeft || mNoteCounts[channel][note] != 0;
    }
    if (notesLeft)
        debugPrint(KT_LogLevel::warning, "KinetoneMD::Reset mismatches left Over Notes");
    if (channelsLeft)
        debugPrint(KT_LogLevel::warning, "KinetoneMD::Reset mismatches left Over Notes in channels");
    if (KT_AudioMan* engine = mCore.audioMan())
        engine->reset();
    return noErr;
}

OSStatus KinetoneMD::Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames)
{
    Render16742(flags, timeStamp, frames);
    return noErr;
}

void KinetoneMD::Render16742(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames) noexcept
{
    // The flag may arrive set, and leaving it set would tell the host to treat the engine's sound
    // as silence.
    flags &= ~kAudioUnitRenderAction_OutputIsSilence;
    KT_AudioMan* engine = mCore.audioMan();
    KT_ProcessInfo* info = engine ? engine->getProcessInfo() : nullptr;
    if (!info)
        return;
    const KT_ProcessDescription* d = engine->getPluginConfig();
    const UInt32 max = d->channelsPerBusMax;
    // Pointers from the previous block may no longer be valid, so every slot starts as null and
    // only buffers of this block are filled in.
    std::fill(info->outputs, info->outputs + kSlots, nullptr);
    std::fill(info->inputs, info->inputs + kSlots, nullptr);
    // Lives until the method returns, so it also spans the engine render at the end.
    platform::DenormalsOff denormalsOff;

    ausdk::AUInputElement* input = GetInput(0);
    if (d->inputBusses != 0 && input && input->IsActive()) {
        // Works on a copy, so that a silent input marks only the pull and not this unit's own
        // output. After a failed or silent pull the input slots stay null.
        AudioUnitRenderActionFlags pullFlags = flags;
        if (input->PullInput(pullFlags, timeStamp, 0, frames) == noErr
            && !(pullFlags & kAudioUnitRenderAction_OutputIsSilence)) {
            const AudioBufferList& list = input->GetBufferList();
            const UInt32 channels = input->NumberChannels();
            if (channels < list.mNumberBuffers)
                KT_STD::consolePrintf("ARRRGH! theInput->NumberChannels() = %d, inBuffer.mNumberBuffers = %d\n",
                            static_cast<int>(channels), static_cast<int>(list.mNumberBuffers));
            // The smaller count keeps the reads inside both the buffer list and the element's
            // channels. A single channel feeds both input slots, so a stereo engine hears mono
            // input on both sides; nothing is copied, only pointers are set.
            const UInt32 n = std::min(channels, list.mNumberBuffers);
            if (n == 2) {
                info->inputs[0] = static_cast<float*>(list.mBuffers[0].mData);
                info->inputs[1] = static_cast<float*>(list.mBuffers[1].mData);
            } else if (n == 1) {
                info->inputs[0] = info->inputs[1] = static_cast<float*>(list.mBuffers[0].mData);
            }
        }
    }

    AudioBufferList& main = GetOutput(0)->GetBufferList();
    const UInt32 e = main.mNumberBuffers;
    UInt32 next;
    if (max == 2) {
        if (e == 1) {
            // With one host buffer, left and right share the same memory, so both slots have a
            // valid target.
            info->outputs[0] = info->outputs[1] = static_cast<float*>(main.mBuffers[0].mData);
        } else if (e >= 2) {
            info->outputs[0] = static_cast<float*>(main.mBuffers[0].mData);
            info->outputs[1] = static_cast<float*>(main.mBuffers[1].mData);
        }
        next = 2;
    } else {
        next = 1;
        if (max == 1 && e >= 1) {
            if (e > 1)
                debugPrint(KT_LogLevel::warning, "ALERT! KinetoneMD::AUMDRender numOutChannels is %d", static_cast<int>(e));
            info->outputs[0] = static_cast<float*>(main.mBuffers[0].mData);
        }
    }
    for (UInt32 k = 1; k < d->outputBusses; ++k) {
        // Each extra bus has a fixed place, whether or not earlier ones are in use. In stereo the
        // main output takes slots 0 and 1, bus 1 starts at 2 and bus 2 at 2 + 1 * 2 = 4; in mono
        // they start at 1 and 2.
        const UInt32 base = next + (k - 1) * max;
        if (base > kSlots - 1)
            break;
        for (UInt32 s = base; s < std::min(base + max, kSlots); ++s)
            info->outputs[s] = nullptr;
        ausdk::AUOutputElement* bus = GetOutput(k);
        if (!bus || bus->NumberChannels() == 0)
            continue;
        AudioBufferList* list = nullptr;
        // The method is noexcept, so an exception escaping from here would end the host's process.
        try {
            list = &bus->PrepareBuffer(frames);
        } catch (...) {
            continue; // a bus that does not allocate its own buffers gives the engine none
        }
        // Limited to max so that a bus with more buffers cannot spill into the next bus's slots. A
        // bus with fewer leaves its remaining slots null.
        const UInt32 copy = std::min(list->mNumberBuffers, max);
        for (UInt32 c = 0; c < copy && base + c < kSlots; ++c)
            info->outputs[base + c] = static_cast<float*>(list->mBuffers[c].mData);
    }
    // Repeated for every block, ahead of the engine render, so the engine works at the output's
    // current rate.
    mCore.setSampleRate(GetOutput(0)->GetStreamFormat().mSampleRate);
    mCore.renderWithMusicalContext(frames, false);
}

OSStatus KinetoneMD::StartNote(MusicDeviceInstrumentID, MusicDeviceGroupID group, NoteInstanceID* outNoteInstanceID,
                               UInt32 frame, const MusicDeviceNoteParams& params)
{
    const OSStatus result = KT_AUUnit::StartNote(0, group, outNoteInstanceID, frame, params);
    // The fraction is cut off, so a pitch of 60.5 is tallied as note 60. A pitch outside the note
    // range still goes to the base class but is not tallied.
    const int note = static_cast<int>(params.mPitch);
    if (note >= 0 && note < kNotes) {
        const int channel = static_cast<int>(group & 0xF);
        // The tally stops at its maximum instead of wrapping to 0, which would make Reset believe
        // that nothing is held.
        if (mNoteCounts[channel][note] < UINT16_MAX)
            ++mNoteCounts[channel][note];
        ++mSounding[channel];
    }
    return result;
}

OSStatus KinetoneMD::StopNote(MusicDeviceGroupID group, NoteInstanceID noteInstanceID, UInt32 frame)
{
    const OSStatus result = KT_AUUnit::StopNote(group, noteInstanceID, frame);
    // The low byte of the instance ID is read as the note number, so 0x3C means note 60. It can
    // reach 255, hence the range test before the table is used.
    const int note = static_cast<int>(noteInstanceID & 0xFF);
    const int channel = static_cast<int>(group & 0xF);
    if (note < kNotes && mNoteCounts[channel][note] > 0)
        --mNoteCounts[channel][note];
    // Both tallies have their own floor at zero, so a stop without a matching start cannot push
    // either below it.
    if (mSounding[channel] > 0)
        --mSounding[channel];
    return result;
}

// The channel is ignored: the engine gets one event for all notes. The tallies stay as they are,
// and later StopNote calls still bring them down.
OSStatus KinetoneMD::HandleAllNotesOff(UInt8)
{
    mCore.allNotesOffEvent();
    return noErr;
}

OSStatus KinetoneMD::HandleAllSoundOff(UInt8 channel)
{
    debugPrint("Y_ZO HandleAllSoundOff");
    // Sends one stop for every note of the channel, whatever its tally, unlike Reset, which
    // repeats a stop as often as the note is held. The engine reset that follows is not limited to
    // this channel.
    for (UInt32 note = 0; note < kNotes; ++note)
        StopNote(channel, note, 0);
    mCore.allNotesOffEvent();
    if (KT_AudioMan* engine = mCore.audioMan())
        engine->reset();
    return noErr;
}

OSStatus KinetoneMD::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* out)
{
    // The base class does the work; this override only adds a log line for the bypass property and
    // passes the result on unchanged.
    const OSStatus result = KT_AUUnit::GetProperty(id, scope, element, out);
    if (id == kAudioUnitProperty_BypassEffect)
        debugPrint("GetProperty kAudioUnitProperty_BypassEffect -> %d", static_cast<int>(result));
    return result;
}

OSStatus KinetoneMD::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* data, UInt32 size)
{
    const OSStatus result = KT_AUUnit::SetProperty(id, scope, element, data, size);
    if (id == kAudioUnitProperty_BypassEffect)
        debugPrint("SetProperty kAudioUnitProperty_BypassEffect -> %d", static_cast<int>(result));
    return result;
}

// C linkage keeps the exported name unmangled, so the system can find the factory under the name
// the bundle registers.
extern "C" void* KinetoneMDFactory(const AudioComponentDescription* description)
{
    // A host that asks for the editor finds the factory and the view its bridge.
    KT_CocoaViewInterface::install();
    return ausdk::AUBaseFactory<KinetoneMD>::Factory(description);
}
