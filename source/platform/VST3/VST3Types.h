#pragma once
// Base types and result codes of the VST 3 binary interface on x86-64 Linux
// (System V calling convention, natural alignment, no packing).
#include <cstdint>

namespace Steinberg {

using int8 = char;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using FIDString = const char8*;
using CString = const char8*;
/** An interface or class identifier: 16 bytes, the four 32-bit words each stored most significant byte first. */
using TUID = char[16];

// Linux values (not the HRESULT-style values of Windows). Hosts treat anything but 0 as failure.
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;

namespace Vst {

using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TQuarterNotes = double;
using TSamples = int64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using Sample32 = float;
using Sample64 = double;
using String128 = TChar[128];
using NoteExpressionTypeID = uint32;
using NoteExpressionValue = double;

/** The identifier that names no parameter. */
inline constexpr ParamID kNoParamId = 0xFFFFFFFFu;

enum MediaTypes : int32 { kAudio = 0, kEvent = 1, kNumMediaTypes };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };

} // namespace Vst
} // namespace Steinberg
