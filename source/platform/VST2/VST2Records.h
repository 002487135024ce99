#pragma once
// The records that cross the VST 2.4 interface besides AEffect: events, time
// information, the editor rectangle and key code, pin, speaker and parameter
// properties, patch chunk information, and the .fxp/.fxb file headers. Sizes
// and offsets are pinned in VST2ABIChecks.cpp.

#include "VST2Types.h"

// Events ------------------------------------------------------------------------------------------------

enum VstEventTypes : VstInt32 {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

enum VstMidiEventFlags : VstInt32 {
    kVstMidiEventIsRealtime = 1,
};

/** The generic event; read type first and skip types you do not know. */
struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize; // not to be relied on: hosts disagree on what it counts
    VstInt32 deltaFrames; // sample offset into the block
    VstInt32 flags;
    char data[16];
};

struct VstMidiEvent {
    VstInt32 type; // kVstMidiType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags; // kVstMidiEventIsRealtime
    VstInt32 noteLength; // samples, 0 unknown
    VstInt32 noteOffset;
    char midiData[4]; // status, data 1, data 2, 0
    char detune; // -64..63 cents
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent {
    VstInt32 type; // kVstSysExType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

/** A list of numEvents event pointers; declared with two slots, real lists are as long as needed. */
struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

// Time information --------------------------------------------------------------------------------------

/** VstTimeInfo::flags and the request mask of audioMasterGetTime. */
enum VstTimeInfoFlags : VstInt32 {
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos; // quarter notes
    double tempo; // quarters per minute
    double barStartPos; // quarter position of the last bar start
    double cycleStartPos; // quarters
    double cycleEndPos; // quarters
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

// Editor ------------------------------------------------------------------------------------------------

/** The editor's rectangle; note the order top, left, bottom, right. */
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

/** A key as the editor's key operations see it; the host sends its parts as index, value and opt. */
struct VstKeyCode {
    VstInt32 character; // ASCII
    unsigned char virt; // VstVirtualKey
    unsigned char modifier; // VstModifierKey bits
};

enum VstVirtualKey : unsigned char {
    VKEY_BACK = 1, VKEY_TAB, VKEY_CLEAR, VKEY_RETURN, VKEY_PAUSE, VKEY_ESCAPE, VKEY_SPACE, VKEY_NEXT, VKEY_END,
    VKEY_HOME, VKEY_LEFT, VKEY_UP, VKEY_RIGHT, VKEY_DOWN, VKEY_PAGEUP, VKEY_PAGEDOWN, VKEY_SELECT, VKEY_PRINT,
    VKEY_ENTER, VKEY_SNAPSHOT, VKEY_INSERT, VKEY_DELETE, VKEY_HELP, VKEY_NUMPAD0, VKEY_NUMPAD1, VKEY_NUMPAD2,
    VKEY_NUMPAD3, VKEY_NUMPAD4, VKEY_NUMPAD5, VKEY_NUMPAD6, VKEY_NUMPAD7, VKEY_NUMPAD8, VKEY_NUMPAD9,
    VKEY_MULTIPLY, VKEY_ADD, VKEY_SEPARATOR, VKEY_SUBTRACT, VKEY_DECIMAL, VKEY_DIVIDE, VKEY_F1, VKEY_F2,
    VKEY_F3, VKEY_F4, VKEY_F5, VKEY_F6, VKEY_F7, VKEY_F8, VKEY_F9, VKEY_F10, VKEY_F11, VKEY_F12, VKEY_NUMLOCK,
    VKEY_SCROLL, VKEY_SHIFT, VKEY_CONTROL, VKEY_ALT, VKEY_EQUALS
};

enum VstModifierKey : unsigned char {
    MODIFIER_SHIFT = 1,
    MODIFIER_ALTERNATE = 2,
    MODIFIER_COMMAND = 4, // Ctrl on Linux
    MODIFIER_CONTROL = 8,
};

enum VstKnobMode : VstInt32 {
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

// Pins and speakers -------------------------------------------------------------------------------------

enum VstPinPropertiesFlags : VstInt32 {
    kVstPinIsActive = 1,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties {
    char label[kVstMaxLabelLen];
    VstInt32 flags; // VstPinPropertiesFlags
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstSpeakerArrangementType : VstInt32 {
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine,
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine,
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102,
    kNumSpeakerArr,
};

enum VstSpeakerType : VstInt32 {
    kSpeakerM = 0, kSpeakerL, kSpeakerR, kSpeakerC, kSpeakerLfe, kSpeakerLs, kSpeakerRs, kSpeakerLc, kSpeakerRc,
    kSpeakerS, kSpeakerSl, kSpeakerSr, kSpeakerTm, kSpeakerTfl, kSpeakerTfc, kSpeakerTfr, kSpeakerTrl,
    kSpeakerTrc, kSpeakerTrr, kSpeakerLfe2,
    kSpeakerUndefined = 0x7fffffff,
};

struct VstSpeakerProperties {
    float azimuth; // radians
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type; // VstSpeakerType
    char future[28];
};

/** Declared with 8 speakers; a record for n channels takes vst2ArrangementBytes(n) bytes. */
struct VstSpeakerArrangement {
    VstInt32 type; // VstSpeakerArrangementType
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

/** The bytes a speaker arrangement of n channels occupies (never less than the declared record). */
constexpr unsigned long vst2ArrangementBytes(int channels)
{
    const unsigned long needed = 8ul + 112ul * unsigned(channels < 0 ? 0 : channels);
    return needed < sizeof(VstSpeakerArrangement) ? sizeof(VstSpeakerArrangement) : needed;
}

// Parameters and patches --------------------------------------------------------------------------------

enum VstParameterFlags : VstInt32 {
    kVstParameterIsSwitch = 1,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

struct VstParameterProperties {
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags; // VstParameterFlags
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

struct VstPatchChunkInfo {
    VstInt32 version; // 1
    VstInt32 pluginUniqueID;
    VstInt32 pluginVersion;
    VstInt32 numElements; // programs of a bank, parameters of a program
    char future[48];
};

// .fxp and .fxb files -----------------------------------------------------------------------------------
// Every integer and float in these files is big-endian; the headers below give
// the field offsets, the values must be converted with vst2BigEndian.

inline constexpr VstInt32 cMagic = vst2FourCC('C', 'c', 'n', 'K');
inline constexpr VstInt32 fMagic = vst2FourCC('F', 'x', 'C', 'k'); // program of parameter values
inline constexpr VstInt32 bankMagic = vst2FourCC('F', 'x', 'B', 'k'); // bank of programs
inline constexpr VstInt32 chunkPresetMagic = vst2FourCC('F', 'P', 'C', 'h'); // program as an opaque chunk
inline constexpr VstInt32 chunkBankMagic = vst2FourCC('F', 'B', 'C', 'h'); // bank as an opaque chunk

/** The header of an .fxp program file (56 bytes); then the parameter values (FxCk) or the chunk size and
    the chunk (FPCh). */
struct fxProgramHeader {
    VstInt32 chunkMagic; // cMagic
    VstInt32 byteSize; // file size - 8
    VstInt32 fxMagic; // fMagic or chunkPresetMagic
    VstInt32 version; // 1
    VstInt32 fxID; // the plug-in's unique id
    VstInt32 fxVersion;
    VstInt32 numParams;
    char prgName[28];
};

/** The header of an .fxb bank file (156 bytes); then the programs (FxBk) or the chunk size and the chunk
    (FBCh). */
struct fxBankHeader {
    VstInt32 chunkMagic; // cMagic
    VstInt32 byteSize; // file size - 8
    VstInt32 fxMagic; // bankMagic or chunkBankMagic
    VstInt32 version; // 1, or 2 with currentProgram
    VstInt32 fxID;
    VstInt32 fxVersion;
    VstInt32 numPrograms;
    VstInt32 currentProgram;
    char future[124];
};

/** The offset of the chunk bytes in an FPCh program file and in an FBCh bank file. */
inline constexpr int kFxpChunkOffset = 60;
inline constexpr int kFxbChunkOffset = 160;

/** A 32-bit value between host order (little-endian here) and file order, either way. */
constexpr VstInt32 vst2BigEndian(VstInt32 value)
{
    return VstInt32(__builtin_bswap32(uint32_t(value)));
}
