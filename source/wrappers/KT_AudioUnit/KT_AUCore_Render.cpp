// The block's musical context and the MIDI the host sends, turned into engine input.
#include "KT_AUCore.h"

#include "KT_AudioMan.h"
#include "KT_ProcessInfo.h"

#include <cmath>
#include <thread>

namespace {
enum EngineEvent { kNote = 0, kPitchBend = 4, kPressure = 6, kAllNotesOff = 8, kSustain = 10 };
constexpr UInt8 kSustainController = 64;
} // namespace

void KT_AUCore::renderWithMusicalContext(uint32_t frames, bool writeCycle) noexcept
{
    KT_ProcessInfo* info = mAudioMan ? mAudioMan->getProcessInfo() : nullptr;
    if (!info)
        return;
    Float64 currentQuarter = 0.0, tempo = 120.0, downBeat = 0.0;
    Float32 numerator = 4.0f;
    UInt32 denominator = 4;
    Boolean playing = false;

    Boolean changed = false, cycling = false;
    Float64 samplePosition = 0.0, cycleStart = 0.0, cycleEnd = 0.0;
    if (mUnit.CallHostTransportState(&playing, &changed, &samplePosition, &cycling, &cycleStart, &cycleEnd) != noErr) {
        playing = false;
        cycling = false;
        cycleStart = cycleEnd = 0.0;
    }
    if (writeCycle) {
        info->loopStartQuarter = cycleStart;
        info->loopEndQuarter = cycleEnd;
        info->loopActive = cycling ? 1 : 0;
    }
    Float64 beat = 0.0, hostTempo = 0.0;
    if (mUnit.CallHostBeatAndTempo(&beat, &hostTempo) == noErr) {
        currentQuarter = beat;
        tempo = hostTempo;
    }
    Float32 hostNumerator = 0.0f;
    UInt32 hostDenominator = 0;
    Float64 hostDownBeat = 0.0;
    if (mUnit.CallHostMusicalTimeLocation(nullptr, &hostNumerator, &hostDenominator, &hostDownBeat) == noErr) {
        numerator = hostNumerator;
        denominator = hostDenominator;
        downBeat = hostDownBeat;
    }
    // A host answering a zero denominator would make the bar infinite: such a bar counts as 4/4.
    info->QuartersPerBar = denominator != 0 ? std::fabs(numerator * 4.0f / static_cast<float>(denominator)) : 4.0f;
    info->numSamples = static_cast<int32_t>(frames);
    info->tempo = tempo;
    setCurrentQuarter(info, playing, currentQuarter, downBeat);
    info->UpBeatQuarter = downBeat;
    mAudioMan->render();
}

OSStatus KT_AUCore::startNote(MusicDeviceGroupID group, NoteInstanceID* outNoteID, UInt32 frame,
                              const MusicDeviceNoteParams& params)
{
    if (!mAudioMan)
        return noErr;
    if (outNoteID)
        *outNoteID = static_cast<NoteInstanceID>(static_cast<int>(params.mPitch));
    mAudioMan->addMidiEventValues(kNote, static_cast<int>(group & 0xF), frame, params.mPitch, params.mVelocity);
    return noErr;
}

OSStatus KT_AUCore::stopNote(MusicDeviceGroupID group, NoteInstanceID noteID, UInt32 frame)
{
    if (!mAudioMan)
        return noErr;
    mAudioMan->addMidiEventValues(kNote, static_cast<int>(group & 0xF), frame, static_cast<float>(noteID & 0xFF), 0.0f);
    return noErr;
}

OSStatus KT_AUCore::controlChange(UInt8 channel, UInt8 controller, UInt8 value, UInt32 frame)
{
    if (!mAudioMan)
        return noErr;
    // The effect plays the sustain pedal itself; the music device leaves every controller to MIDI learn.
    if (mKind == Kind::Effect && controller == kSustainController)
        mAudioMan->addMidiEventValues(kSustain, channel, frame, 64.0f, static_cast<float>(value));
    else
        mAudioMan->midiLearn(channel, controller, value, mKind == Kind::Effect ? 0 : frame);
    return noErr;
}

OSStatus KT_AUCore::pitchWheel(UInt8 channel, UInt8 lsb, UInt8 msb, UInt32 frame)
{
    if (mAudioMan)
        mAudioMan->addMidiEventValues(kPitchBend, channel, frame, 0.0f,
                                      static_cast<float>((msb * 128 + lsb) - 8192) / 8192.0f);
    return noErr;
}

OSStatus KT_AUCore::pressure(UInt8 channel, float key, UInt8 value, UInt32 frame)
{
    if (mAudioMan)
        mAudioMan->addMidiEventValues(kPressure, channel, frame, key, static_cast<float>(value) / 127.0f);
    return noErr;
}

OSStatus KT_AUCore::programChange(UInt8, UInt8 program)
{
    if (!mAudioMan)
        return noErr;
    if (!mAudioMan->setMidiProgram(program))
        return noErr;
    // Hosts send MIDI from their render thread: the present preset's change (a text made and listeners told,
    // which allocates and takes locks) waits there for the main thread's next tick, as the engine's reports do.
    if (std::this_thread::get_id() == mMainThread)
        announcePreset();
    else
        mReports.post(KT_EditorNoticeQueue::kPreset);
    return noErr;
}

void KT_AUCore::allNotesOffEvent()
{
    if (mAudioMan)
        mAudioMan->addMidiEventValues(kAllNotesOff, 0, 0, 0.0f, 0.0f);
}
