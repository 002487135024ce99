// The VST 2.4 records as x86-64 Linux hosts lay them out: every size,
// alignment and offset a host reads. A change that moves one fails here.
#include "VST2Records.h"

#include <cstddef>

static_assert(sizeof(VstIntPtr) == 8 && sizeof(void*) == 8, "the records are laid out for 64-bit hosts");
static_assert(kEffectMagic == 0x56737450);
// The first character lands in the highest byte: 'y' 0x79, 'V' 0x56, 'r' 0x72, 'n' 0x6E give
// 0x7956726E, which is 2035708526.
static_assert(vst2FourCC('y', 'V', 'r', 'n') == 2035708526);

static_assert(sizeof(AEffect) == 192 && alignof(AEffect) == 8);
static_assert(offsetof(AEffect, magic) == 0);
// The 4-byte magic is followed by 4 bytes of padding, since a pointer must start on a multiple of
// 8.
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
// Padding again: flags ends at 60, and the next 8-byte field starts at 64.
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
// The reserved tail runs from 136 to 192, 56 bytes. A new field has to be taken out of this tail,
// or the record grows.
static_assert(offsetof(AEffect, future) == 136);

// Each flag is a separate bit, so AudioEffect::setFlag can set or clear one without touching the
// others.
static_assert(effFlagsHasEditor == 1 && effFlagsCanReplacing == 16 && effFlagsProgramChunks == 32);
static_assert(effFlagsIsSynth == 256 && effFlagsNoSoundInStop == 512 && effFlagsCanDoubleReplacing == 4096);

// The generic event and the MIDI event share their size and the offset of deltaFrames, so a reader
// can take the timing before it knows the kind of event.
static_assert(sizeof(VstEvent) == 32 && alignof(VstEvent) == 4);
static_assert(offsetof(VstEvent, deltaFrames) == 8 && offsetof(VstEvent, data) == 16);

static_assert(sizeof(VstMidiEvent) == 32 && alignof(VstMidiEvent) == 4);
static_assert(offsetof(VstMidiEvent, byteSize) == 4);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, flags) == 12);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
// Four message bytes fit between 24 and detune at 28.
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(VstMidiEvent, reserved2) == 31);

// Pointer-sized fields raise the alignment to 8 and the size to 48. Copying a sysex event as a
// 32-byte VstEvent would therefore lose sysexDump at 32.
static_assert(sizeof(VstMidiSysexEvent) == 48 && alignof(VstMidiSysexEvent) == 8);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(offsetof(VstMidiSysexEvent, resvd2) == 40);

// The declared record has room for two event pointers, 16 + 2 * 8 = 32. A longer list continues
// past its end, so sizeof does not give the size of a block with more events.
static_assert(sizeof(VstEvents) == 32 && alignof(VstEvents) == 8);
static_assert(offsetof(VstEvents, reserved) == 8 && offsetof(VstEvents, events) == 16);

static_assert(sizeof(VstTimeInfo) == 88 && alignof(VstTimeInfo) == 8);
static_assert(offsetof(VstTimeInfo, sampleRate) == 8);
static_assert(offsetof(VstTimeInfo, nanoSeconds) == 16);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, barStartPos) == 40);
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 48);
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56);
// The 8-byte fields end here: eight of them fill 0 to 64, then six 4-byte fields bring the size to
// 88 with no padding.
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68);
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72);
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84);
// Seven flags are combined and 0xAE06 has seven bits set, so single-bit flags cannot overlap here.
static_assert((kVstTransportPlaying | kVstTransportCycleActive | kVstPpqPosValid | kVstTempoValid | kVstBarsValid
               | kVstTimeSigValid | kVstClockValid)
              == 0xAE06);

static_assert(sizeof(ERect) == 8 && alignof(ERect) == 2);
// The order is top, left, bottom, right, not x, y, width, height. Swapping two fields would keep
// the size at 8, so only the offsets catch it.
static_assert(offsetof(ERect, left) == 2 && offsetof(ERect, bottom) == 4 && offsetof(ERect, right) == 6);
static_assert(sizeof(VstKeyCode) == 8 && alignof(VstKeyCode) == 4);
static_assert(offsetof(VstKeyCode, virt) == 4 && offsetof(VstKeyCode, modifier) == 5);
// Checking an early and a late key catches an entry inserted or dropped between them, which would
// renumber the later keys.
static_assert(VKEY_F1 == 40 && VKEY_EQUALS == 57);

static_assert(sizeof(VstPinProperties) == 128 && alignof(VstPinProperties) == 4);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, arrangementType) == 68);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(offsetof(VstPinProperties, future) == 80);

static_assert(sizeof(VstSpeakerProperties) == 112 && alignof(VstSpeakerProperties) == 4);
static_assert(offsetof(VstSpeakerProperties, name) == 16);
static_assert(offsetof(VstSpeakerProperties, type) == 80);
static_assert(offsetof(VstSpeakerProperties, future) == 84);
// An 8-byte header and eight speakers of 112 bytes make 8 + 896 = 904.
static_assert(sizeof(VstSpeakerArrangement) == 904 && alignof(VstSpeakerArrangement) == 4);
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);
static_assert(kSpeakerArr30Music == 7 && kSpeakerArr40Music == 11 && kSpeakerArr50 == 14 && kSpeakerArr51 == 15);
static_assert(kSpeakerArr70Music == 21 && kSpeakerArr71Music == 23 && kSpeakerArr81Music == 27);
static_assert(kNumSpeakerArr == 29 && kSpeakerLfe2 == 19);
// Two channels still take the full 904 bytes of the declared record, while ten need 8 + 1120 =
// 1128. The size grows only beyond eight channels.
static_assert(vst2ArrangementBytes(2) == 904 && vst2ArrangementBytes(10) == 8 + 10 * 112);

static_assert(sizeof(VstParameterProperties) == 152 && alignof(VstParameterProperties) == 4);
static_assert(offsetof(VstParameterProperties, label) == 12);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, minInteger) == 80);
static_assert(offsetof(VstParameterProperties, largeStepInteger) == 92);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
// Only 4 bytes separate displayIndex from numParametersInCategory, so 16-bit fields sit here;
// widening one would move the labels after it.
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);
static_assert(offsetof(VstParameterProperties, numParametersInCategory) == 108);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(offsetof(VstParameterProperties, future) == 136);

static_assert(sizeof(VstPatchChunkInfo) == 64);
static_assert(offsetof(VstPatchChunkInfo, numElements) == 12 && offsetof(VstPatchChunkInfo, future) == 16);

static_assert(cMagic == 0x43636E4B && fMagic == 0x4678436B && bankMagic == 0x4678426B);
static_assert(chunkPresetMagic == 0x46504368 && chunkBankMagic == 0x46424368);
// The program name fills the last 28 bytes of the header, from 28 to 56.
static_assert(sizeof(fxProgramHeader) == 56 && offsetof(fxProgramHeader, prgName) == 28);
static_assert(offsetof(fxProgramHeader, numParams) == 24);
static_assert(sizeof(fxBankHeader) == 156 && offsetof(fxBankHeader, currentProgram) == 28);
static_assert(offsetof(fxBankHeader, future) == 32);
// The 4 extra bytes hold the chunk's byte count, so the chunk data starts at 60 in a program file
// and at 160 in a bank file.
static_assert(kFxpChunkOffset == sizeof(fxProgramHeader) + 4 && kFxbChunkOffset == sizeof(fxBankHeader) + 4);
// Program and bank files store their numbers big-endian, so on a little-endian machine the helper
// must reverse the four bytes.
static_assert(vst2BigEndian(0x01020304) == 0x04030201);
