/*
 * Runs an effect with one input and one output bus: Initialize checks the channel counts of both,
 * then each Render pulls the input, may hand its buffers to the output, and either copies or
 * processes them. The bypass and in-place flags can be changed through the property calls, and
 * Render reads them afresh for each block. Properties other than these two go to AUBase.
 */
#include "AUEffectBase.h"

#include <algorithm>
#include <cstring>

namespace ausdk {

AUEffectBase::AUEffectBase(AudioComponentInstance instance, bool inProcessesInPlace)
    : AUBase(instance, 1, 1)
    , mProcessesInPlace(inProcessesInPlace)
{
}

// One matching pair is enough. {-1, -2} and {-2, -1} accept any counts, {-1, -1} needs equal ones,
// and a single -1 frees just its own side: {-1, 2} takes 1 in and 2 out but not 2 in and 1 out.
bool AUEffectBase::ChannelPairAllowed(const AUChannelInfo* pairs, UInt32 count, SInt16 in, SInt16 out)
{
    if (count == 0 || !pairs)
        return in == out;
    for (UInt32 i = 0; i < count; ++i) {
        const SInt16 a = pairs[i].inChannels;
        const SInt16 b = pairs[i].outChannels;
        // A {-1, -1} pair with 1 in and 2 out fails here without ending the search, so a later {1,
        // 2} can still allow it.
        if (a < 0 && b < 0) {
            if ((a == -1 && b == -2) || (a == -2 && b == -1) || (a == -1 && b == -1 && in == out))
                return true;
        } else if (a == -1 || a == in) {
            if (b == -1 || b == out)
                return true;
        }
    }
    return false;
}

OSStatus AUEffectBase::Initialize()
{
    const AUChannelInfo* pairs = nullptr;
    const UInt32 count = SupportedNumChannels(&pairs);
    const auto in = static_cast<SInt16>(GetStreamFormat(kAudioUnitScope_Input, 0).mChannelsPerFrame);
    const auto out = static_cast<SInt16>(GetStreamFormat(kAudioUnitScope_Output, 0).mChannelsPerFrame);
    if (!ChannelPairAllowed(pairs, count, in, out))
        return kAudioUnitErr_FormatNotSupported;
    // Reached only with an allowed pair, so the base is not initialised for a refused format.
    return AUBase::Initialize();
}

OSStatus AUEffectBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                       UInt32& size, bool& writable)
{
    if (id == kAudioUnitProperty_BypassEffect || id == kAudioUnitProperty_InPlaceProcessing) {
        if (scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        size = sizeof(UInt32);
        writable = true;
        return noErr;
    }
    return AUBase::GetPropertyInfo(id, scope, element, size, writable);
}

OSStatus AUEffectBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   void* outData)
{
    if (id == kAudioUnitProperty_BypassEffect || id == kAudioUnitProperty_InPlaceProcessing) {
        const UInt32 v = id == kAudioUnitProperty_BypassEffect ? mBypassEffect : mProcessesInPlace;
        std::memcpy(outData, &v, sizeof v);
        return noErr;
    }
    return AUBase::GetProperty(id, scope, element, outData);
}

OSStatus AUEffectBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   const void* data, UInt32 size)
{
    if (id == kAudioUnitProperty_BypassEffect || id == kAudioUnitProperty_InPlaceProcessing) {
        if (!data || size < sizeof(UInt32))
            return kAudio_ParamError;
        UInt32 v;
        // Copied bytewise because the caller's pointer carries no type or alignment; any non-zero
        // value then counts as on.
        std::memcpy(&v, data, sizeof v);
        if (id == kAudioUnitProperty_BypassEffect)
            mBypassEffect = v != 0;
        else
            mProcessesInPlace = v != 0;
        return noErr;
    }
    return AUBase::SetProperty(id, scope, element, data, size);
}

OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames)
{
    AUInputElement* input = GetInput(0);
    AUOutputElement* output = GetOutput(0);
    if (!input || !output)
        return kAudioUnitErr_NoConnection;
    // The pull works on a copy, so flag changes it makes reach neither ProcessBufferLists nor the
    // caller.
    AudioUnitRenderActionFlags pullFlags = flags;
    const OSStatus pulled = input->PullInput(pullFlags, timeStamp, 0, frames);
    if (pulled != noErr)
        return pulled;
    const bool sameChannels = input->NumberChannels() == output->NumberChannels();
    // Comes after the pull so that the output is given the pulled data. Where both lists then
    // point at the same memory, the copy loops skip those buffers, since memcpy must not be given
    // overlapping ranges.
    if (mProcessesInPlace && sameChannels && output->WillAllocateBuffer())
        output->SetBufferList(input->GetBufferList());
    if (mBypassEffect) {
        AudioBufferList& out = output->GetBufferList();
        const AudioBufferList& in = input->GetBufferList();
        for (UInt32 i = 0; i < std::min(in.mNumberBuffers, out.mNumberBuffers); ++i)
            if (in.mBuffers[i].mData && out.mBuffers[i].mData && in.mBuffers[i].mData != out.mBuffers[i].mData)
                std::memcpy(out.mBuffers[i].mData, in.mBuffers[i].mData,
                            std::min(in.mBuffers[i].mDataByteSize, out.mBuffers[i].mDataByteSize));
        return noErr;
    }
    return ProcessBufferLists(flags, input->GetBufferList(), output->GetBufferList(), frames);
}

OSStatus AUEffectBase::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList& in,
                                          AudioBufferList& out, UInt32 frames)
{
    // Counts one float per frame in each buffer: 512 frames copy 2048 bytes.
    for (UInt32 i = 0; i < std::min(in.mNumberBuffers, out.mNumberBuffers); ++i)
        if (in.mBuffers[i].mData && out.mBuffers[i].mData && in.mBuffers[i].mData != out.mBuffers[i].mData)
            std::memcpy(out.mBuffers[i].mData, in.mBuffers[i].mData, frames * sizeof(float));
    return noErr;
}

} // namespace ausdk
