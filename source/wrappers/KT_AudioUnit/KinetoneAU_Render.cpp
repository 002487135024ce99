// The effect's render: buffers into the engine's process record, one engine render per host block,
// and the MIDI the host sends.
#include "KinetoneAU.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"

#include <algorithm>

namespace {

// Sets the number of slots takeBuffers writes on each call, so an array passed to it must hold at
// least this many pointers.
constexpr UInt32 kChannels = KT_ProcessInfo::kMaxChannels;

// Points slots 0..n-1 at the buffers, clears the rest; a single channel is given to both slots 0 and 1.
void takeBuffers(float** slots, const AudioBufferList& list, UInt32 n)
{
    // The element's channel count may exceed the buffers present or the slots available, so the
    // smallest of the three wins. With zero, every slot ends up null.
    n = std::min({ n, list.mNumberBuffers, kChannels });
    for (UInt32 i = 0; i < n; ++i)
        slots[i] = static_cast<float*>(list.mBuffers[i].mData);
    // Clearing the rest keeps a pointer from an earlier, wider block from being read or written
    // after its buffer is gone.
    for (UInt32 i = n; i < kChannels; ++i)
        slots[i] = nullptr;
    // This has to follow the clearing loop, which would wipe slot 1 again. For mono outputs both
    // slots then name the same buffer.
    if (n == 1)
        slots[1] = slots[0];
}

} // namespace

OSStatus KinetoneAU::Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames)
{
    ausdk::AUInputElement* main = GetInput(0);
    if (!main || !main->IsActive())
        return kAudioUnitErr_NoConnection;
    const KT_ProcessDescription* d = mCore.description();
    // The base class's Render pulls the main input but not this second bus, so it is pulled first
    // and its buffer list is filled by the time ProcessBufferLists16742 reads it.
    if (d && d->inputBusses >= 2) {
        ausdk::AUInputElement* sidechain = GetInput(1);
        if (sidechain && sidechain->IsActive()) {
            // A copy is passed so that flags the sidechain's source sets, such as silence, don't
            // leak into the main render.
            AudioUnitRenderActionFlags pullFlags = flags;
            sidechain->PullInput(pullFlags, timeStamp, 1, frames);
        }
    }
    const OSStatus result = AUMIDIEffectBase::Render(flags, timeStamp, frames);
    if (result != noErr)
        debugPrint(KT_LogLevel::error, "error %d", static_cast<int>(result));
    return result;
}

OSStatus KinetoneAU::ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& in,
                                        AudioBufferList& out, UInt32 frames)
{
    ProcessBufferLists16742(flags, in, out, frames);
    return noErr;
}

void KinetoneAU::ProcessBufferLists16742(AudioUnitRenderActionFlags& flags, const AudioBufferList& in,
                                         AudioBufferList& out, UInt32 frames) noexcept
{
    // The output may sound although the input is silent, and a host may skip a buffer marked as
    // silence.
    flags &= ~kAudioUnitRenderAction_OutputIsSilence;
    KT_AudioMan* engine = mCore.audioMan();
    KT_ProcessInfo* info = engine ? engine->getProcessInfo() : nullptr;
    if (!info)
        return;
    const KT_ProcessDescription* d = engine->getPluginConfig();
    if (d->inputBusses >= 2) {
        ausdk::AUInputElement* sidechain = GetInput(1);
        if (sidechain && sidechain->IsActive())
            takeBuffers(info->sideChains, sidechain->GetBufferList(), sidechain->NumberChannels());
    }
    takeBuffers(info->inputs, in, GetInput(0)->NumberChannels());
    takeBuffers(info->outputs, out, out.mNumberBuffers);
    mCore.renderWithMusicalContext(frames, true);
}

OSStatus KinetoneAU::HandleAllNotesOff(UInt8 channel)
{
    // No record of held notes is consulted: all 128 note numbers get a note-off at the start of
    // the block, with the number serving as the instance ID.
    for (UInt32 note = 0; note < 128; ++note)
        StopNote(channel, note, 0);
    return noErr;
}
