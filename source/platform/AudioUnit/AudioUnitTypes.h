/*
 * Supplies the shared names that the unit classes, the component calls and the listeners are
 * written against. A host names a value by property or parameter id, scope and element, and passes
 * the matching record from the lower half as untyped bytes with a size. Each function answers with
 * one of the status codes. Apart from two small constexpr helpers there is no logic here. Several
 * records hold raw pointers or string references, and copying such a record copies only the
 * pointer.
 */
#pragma once
// The Audio Unit version 2 vocabulary: status codes, scopes, property and
// parameter ids, flags and the plain records that cross between a host and a
// unit. Values are the platform's published ones; the records are in-process
// only (no binary layout is promised).

#include "CFBase.h"
#include "CFString.h"

#include <cstdint>

using OSStatus = int32_t;
using OSType = uint32_t;
using UInt32 = uint32_t;
using SInt32 = int32_t;
using SInt16 = int16_t;
using UInt64 = uint64_t;
using Float32 = float;
using Float64 = double;

using AudioUnitPropertyID = UInt32;
using AudioUnitScope = UInt32;
using AudioUnitElement = UInt32;
using AudioUnitParameterID = UInt32;
using AudioUnitParameterValue = Float32;
using AudioUnitRenderActionFlags = UInt32;
using MusicDeviceInstrumentID = UInt32;
using MusicDeviceGroupID = UInt32;
using NoteInstanceID = UInt32;

// Only declared here, so these records can name a unit without knowing its class. AudioUnit and
// AudioComponentInstance are the same pointer type and can be used for one another.
struct OpaqueAudioComponentInstance;
using AudioComponentInstance = OpaqueAudioComponentInstance*;
using AudioUnit = AudioComponentInstance;

/** Four characters as a big-endian number ('aumf'). */
constexpr OSType fourCharCode(const char (&c)[5])
{
    // Going through uint8_t keeps a character above 0x7F from being sign-extended over the higher
    // bytes. 'aumf' gives 0x61756D66. The array size of 5 is four characters and the terminator,
    // so a literal of another length does not compile.
    return (OSType(uint8_t(c[0])) << 24) | (OSType(uint8_t(c[1])) << 16) | (OSType(uint8_t(c[2])) << 8)
        | OSType(uint8_t(c[3]));
}

// Status codes.
inline constexpr OSStatus noErr = 0;
// Failures are negative, and callers compare with noErr instead of testing the sign.
inline constexpr OSStatus kAudio_UnimplementedError = -4;
inline constexpr OSStatus kAudio_FileNotFoundError = -43;
// Also the answer for a null handle and for an exception that is neither a thrown status nor an
// allocation failure.
inline constexpr OSStatus kAudio_ParamError = -50;
inline constexpr OSStatus kAudio_MemFullError = -108;
inline constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
inline constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
inline constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
inline constexpr OSStatus kAudioUnitErr_NoConnection = -10876;
inline constexpr OSStatus kAudioUnitErr_FailedInitialization = -10875;
inline constexpr OSStatus kAudioUnitErr_TooManyFramesToProcess = -10874;
inline constexpr OSStatus kAudioUnitErr_InvalidFile = -10871;
inline constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
// Returned by the MusicDevice calls until the unit has been initialised.
inline constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
inline constexpr OSStatus kAudioUnitErr_InvalidScope = -10866;
inline constexpr OSStatus kAudioUnitErr_PropertyNotWritable = -10865;
inline constexpr OSStatus kAudioUnitErr_CannotDoInCurrentContext = -10863;
inline constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
inline constexpr OSStatus kAudioUnitErr_PropertyNotInUse = -10850;
inline constexpr OSStatus kAudioUnitErr_Initialized = -10849;
inline constexpr OSStatus kAudioUnitErr_InvalidOfflineRender = -10848;

// Component types.
inline constexpr OSType kAudioUnitType_Effect = fourCharCode("aufx");
// An effect that also receives MIDI, as opposed to a plain effect or an instrument.
inline constexpr OSType kAudioUnitType_MusicEffect = fourCharCode("aumf");
inline constexpr OSType kAudioUnitType_MusicDevice = fourCharCode("aumu");

// Scopes.
inline constexpr AudioUnitScope kAudioUnitScope_Global = 0;
// On the input and output scopes the element number is a bus number; the global scope uses element
// 0.
inline constexpr AudioUnitScope kAudioUnitScope_Input = 1;
inline constexpr AudioUnitScope kAudioUnitScope_Output = 2;
inline constexpr AudioUnitScope kAudioUnitScope_Group = 3;

// Properties.
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ClassInfo = 0;
// Its value is an AudioUnitConnection, set on the unit that receives the audio.
inline constexpr AudioUnitPropertyID kAudioUnitProperty_MakeConnection = 1;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_SampleRate = 2;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterList = 3;
// The element argument carries the parameter id here, and the value is an AudioUnitParameterInfo.
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterInfo = 4;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_CPULoad = 6;
// Set separately for each scope and bus, with an AudioStreamBasicDescription as value.
inline constexpr AudioUnitPropertyID kAudioUnitProperty_StreamFormat = 8;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ElementCount = 11;
// Given in seconds as a Float64, not in samples: 441 samples at 44100 Hz is 0.01.
inline constexpr AudioUnitPropertyID kAudioUnitProperty_Latency = 12;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_SupportedNumChannels = 13;
// The largest frame count a single render call may ask for; a host sets it before initialising the
// unit.
inline constexpr AudioUnitPropertyID kAudioUnitProperty_MaximumFramesPerSlice = 14;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterValueStrings = 16;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_TailTime = 20;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_BypassEffect = 21;
// Its value is an AURenderCallbackStruct. The callback and a connection are two ways to feed the
// same input bus.
inline constexpr AudioUnitPropertyID kAudioUnitProperty_SetRenderCallback = 23;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_FactoryPresets = 24;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_RenderQuality = 26;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_HostCallbacks = 27;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_CurrentPreset = 28;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_InPlaceProcessing = 29;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ElementName = 30;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_CocoaUI = 31;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterStringFromValue = 33;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ParameterClumpName = 35;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_PresentPreset = 36;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_OfflineRender = 37;
inline constexpr AudioUnitPropertyID kAudioUnitProperty_ShouldAllocateBuffer = 51;
// Properties particular to instruments start at 1000, clear of the general ids above.
inline constexpr AudioUnitPropertyID kMusicDeviceProperty_InstrumentCount = 1000;

// Render action flags.
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PreRender = 1u << 2;
// Each flag is a separate bit, so test with & and not with ==; several can be set in one call.
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_PostRender = 1u << 3;
inline constexpr AudioUnitRenderActionFlags kAudioUnitRenderAction_OutputIsSilence = 1u << 4;

// Parameter units and flags.
using AudioUnitParameterUnit = UInt32;
inline constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_Generic = 0;
inline constexpr AudioUnitParameterUnit kAudioUnitParameterUnit_Indexed = 1;
using AudioUnitParameterOptions = UInt32;
// Tells the reader of the parameter info that it must release cfNameString. Without this bit the
// string is only borrowed.
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_CFNameRelease = 1u << 4;
// clumpID has a meaning only when this bit is set.
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_HasClump = 1u << 20;
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21;
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsHighResolution = 1u << 23;
// Says that cfNameString is filled in and is to be preferred to the fixed char name.
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_HasCFNameString = 1u << 27;
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsReadable = 1u << 30;
// The unsigned literal matters: bit 31 does not fit in a signed 32-bit int.
inline constexpr AudioUnitParameterOptions kAudioUnitParameterFlag_IsWritable = 1u << 31;
// Used as a desired length to ask for a name without shortening.
inline constexpr SInt32 kAudioUnitParameterName_Full = -1;
inline constexpr UInt32 kAudioUnitClumpID_System = 0;

// Stream formats: linear PCM, 32-bit float, non-interleaved is what units here use.
inline constexpr OSType kAudioFormatLinearPCM = fourCharCode("lpcm");
inline constexpr UInt32 kAudioFormatFlagIsFloat = 1u << 0;
inline constexpr UInt32 kAudioFormatFlagIsPacked = 1u << 3;
// With this bit each channel has its own AudioBuffer. Float, packed and non-interleaved together
// are 1 + 8 + 32 = 41.
inline constexpr UInt32 kAudioFormatFlagIsNonInterleaved = 1u << 5;

struct AudioStreamBasicDescription {
    Float64 mSampleRate = 0;
    OSType mFormatID = 0;
    UInt32 mFormatFlags = 0;
    UInt32 mBytesPerPacket = 0;
    UInt32 mFramesPerPacket = 0;
    // For non-interleaved audio this counts one channel only: 32-bit float gives 4 bytes for mono
    // and stereo alike, while mChannelsPerFrame still tells the true count.
    UInt32 mBytesPerFrame = 0;
    UInt32 mChannelsPerFrame = 0;
    UInt32 mBitsPerChannel = 0;
    UInt32 mReserved = 0;
};

/** The canonical format of units here: 32-bit float, non-interleaved, the given rate and channels. */
AudioStreamBasicDescription makeCanonicalFormat(Float64 sampleRate, UInt32 channels);

struct AudioBuffer {
    // Channels interleaved within this one buffer, so 1 for non-interleaved audio.
    UInt32 mNumberChannels;
    // In bytes, not frames: 512 frames of one float channel take 2048.
    UInt32 mDataByteSize;
    // May be null when passed to AudioUnitRender; the unit then puts in a pointer to its own
    // buffer.
    void* mData;
};

/** A list of buffers; room for more than one is made by allocating past the end. */
struct AudioBufferList {
    // The real number of entries. Loop up to this count, not to the declared array size of 1.
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[1];
};

/** Bytes an AudioBufferList of n buffers takes. */
constexpr size_t audioBufferListSize(UInt32 n)
{
    // One buffer is already part of the struct. With 8-byte pointers the list takes 24 bytes and
    // each further buffer 16, so n = 2 gives 40. The test on n keeps n - 1 from wrapping round at
    // 0, which also gives 24.
    return sizeof(AudioBufferList) + (n > 1 ? (n - 1) * sizeof(AudioBuffer) : 0);
}

// mSampleTime may be relied on only when this bit is set in mFlags. A default-made time stamp has
// no bits set, so its zeros are not a position.
inline constexpr UInt32 kAudioTimeStampSampleTimeValid = 1u << 0;
struct AudioTimeStamp {
    Float64 mSampleTime = 0;
    UInt64 mHostTime = 0;
    Float64 mRateScalar = 0;
    UInt32 mFlags = 0;
};

// Serves both as a component's identity and as a search pattern, where a zero type, subtype or
// manufacturer matches anything.
struct AudioComponentDescription {
    OSType componentType = 0;
    OSType componentSubType = 0;
    OSType componentManufacturer = 0;
    UInt32 componentFlags = 0;
    UInt32 componentFlagsMask = 0;
};

/** One supported pair of input and output channel counts (-1, -2: wildcards). */
struct AUChannelInfo {
    // A pair of -1 and -1 means any count as long as both sides are equal; -1 with -2 allows any
    // mix. 0 on the input side describes a unit without audio input.
    SInt16 inChannels;
    SInt16 outChannels;
};

using AURenderCallback = OSStatus (*)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                      const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                      AudioBufferList* ioData);
struct AURenderCallbackStruct {
    AURenderCallback inputProc;
    // Handed back unchanged as the callback's first argument, so it must stay valid as long as the
    // callback is installed.
    void* inputProcRefCon;
};

// Describes a pull: the destination unit, on which the property is set, renders sourceOutputNumber
// of the source to fill its own destInputNumber.
struct AudioUnitConnection {
    AudioUnit sourceAudioUnit;
    UInt32 sourceOutputNumber;
    UInt32 destInputNumber;
};

// The host's musical-context callbacks; each may be null.
using HostCallback_GetBeatAndTempo = OSStatus (*)(void* inHostUserData, Float64* outCurrentBeat,
                                                  Float64* outCurrentTempo);
using HostCallback_GetMusicalTimeLocation = OSStatus (*)(void* inHostUserData, UInt32* outDeltaSampleOffsetToNextBeat,
                                                         Float32* outTimeSig_Numerator,
                                                         UInt32* outTimeSig_Denominator,
                                                         Float64* outCurrentMeasureDownBeat);
using HostCallback_GetTransportState = OSStatus (*)(void* inHostUserData, Boolean* outIsPlaying,
                                                    Boolean* outTransportStateChanged,
                                                    Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                    Float64* outCycleStartBeat, Float64* outCycleEndBeat);
struct HostCallbackInfo {
    // Passed as the first argument to each of the three callbacks.
    void* hostUserData;
    HostCallback_GetBeatAndTempo beatAndTempoProc;
    HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
    HostCallback_GetTransportState transportStateProc;
};

struct AUPreset {
    // Factory presets count from 0 up; a negative number marks a user's own preset, which is known
    // by its name.
    SInt32 presetNumber;
    CFStringRef presetName;
};

struct AudioUnitParameterInfo {
    // Fixed at 52 bytes with the terminator, so longer names are available only through
    // cfNameString.
    char name[52];
    CFStringRef unitName;
    UInt32 clumpID;
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
};

struct AudioUnitParameterStringFromValue {
    AudioUnitParameterID inParamID;
    // Null asks for the text of the parameter's current value instead of a given one.
    const AudioUnitParameterValue* inValue;
    CFStringRef outString;
};

struct AudioUnitParameterNameInfo {
    UInt32 inID;
    // The caller fills in the id and this length, and the unit answers in outName.
    SInt32 inDesiredLength;
    CFStringRef outName;
};

/** Where the unit's editor lives: the view bundle's location (a path string here) and its factory class. */
struct AudioUnitCocoaViewInfo {
    CFStringRef mCocoaAUViewBundleLocation;
    CFStringRef mCocoaAUViewClass[1];
};

struct MusicDeviceNoteParams {
    // Counts the values that follow, so pitch and velocity make 2.
    UInt32 argCount;
    // A MIDI note number with a fraction: 60.5 is a quarter tone above note 60.
    Float32 mPitch;
    Float32 mVelocity;
};
