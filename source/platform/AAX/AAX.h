#pragma once
// The AAX platform model: result codes, type ids, property ids, stem formats,
// notification codes, the text type, MIDI packets and the plug-in chunk record.
// It models what an AAX plug-in sees of its host library on Linux; no binary
// compatibility with any other implementation is aimed at.

#include <cstddef>
#include <cstdint>
#include <string>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CFieldIndex = int32_t;
using AAX_CPropertyValue = int32_t;
using AAX_CParamID = const char*;

/** Result codes. */
inline constexpr AAX_Result AAX_SUCCESS = 0;
inline constexpr AAX_Result AAX_ERROR_INVALID_PARAMETER_ID = -20001;
inline constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;
inline constexpr AAX_Result AAX_ERROR_INVALID_CHUNK_INDEX = -20006;
inline constexpr AAX_Result AAX_ERROR_INVALID_FIELD_INDEX = -20025;
inline constexpr AAX_Result AAX_ERROR_INVALID_ARGUMENT = -20011;
inline constexpr AAX_Result AAX_ERROR_UNIMPLEMENTED = -20015;
inline constexpr AAX_Result AAX_ERROR_PLUGIN_FAULT = -20099; // the plug-in failed inside the call

/** A four-character code, first character in the most significant byte. */
constexpr AAX_CTypeID AAX_FourCC(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
        uint32_t(uint8_t(c[3]));
}

/** Property ids of component property maps and meter property maps. */
enum AAX_EProperty : int32_t {
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_SupportsSideChainInput = 116,
    AAX_eProperty_Meter_Type = 200,
    AAX_eProperty_Meter_Orientation = 201,
};

/** Channel layouts of a component's input and output. */
enum AAX_EStemFormat : int32_t {
    AAX_eStemFormat_None = 0,
    AAX_eStemFormat_Mono = 1,
    AAX_eStemFormat_Stereo = 0x10002,
};

/** Plug-in categories. */
enum AAX_EPlugInCategory : uint32_t {
    AAX_ePlugInCategory_None = 0,
    AAX_ePlugInCategory_EQ = 1,
    AAX_ePlugInCategory_Dynamics = 2,
    AAX_ePlugInCategory_Reverb = 8,
    AAX_ePlugInCategory_Delay = 16,
    AAX_ePlugInCategory_Modulation = 32,
    AAX_ePlugInCategory_Harmonic = 64,
    AAX_ePlugInCategory_SWGenerators = 2048,
};

/** Procedure ids of an effect's creation procedures. */
enum AAX_EProcPtrID : uint32_t {
    AAX_eProcPtrID_Create_EffectParameters = 0,
    AAX_eProcPtrID_Create_EffectGUI = 1,
};

/** MIDI node kinds. */
enum AAX_EMIDINodeType : int32_t {
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global = 2,
    AAX_eMIDINodeType_Transport = 3,
};

/** Data-in port buffering. */
enum AAX_EDataInPortType : int32_t {
    AAX_eDataInPortType_Buffered = 0,
    AAX_eDataInPortType_Unbuffered = 1,
};

/** Parameter kinds as the host shows them. */
enum AAX_EParameterType : int32_t {
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1,
};

/** Where a parameter update came from. */
enum AAX_EUpdateSource : int32_t {
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
};

/** Notification types the host sends to the effect parameters. */
enum AAX_ENotificationEvent : AAX_CTypeID {
    AAX_eNotificationEvent_EnteringOfflineMode = AAX_FourCC("AXof"),
    AAX_eNotificationEvent_ExitingOfflineMode = AAX_FourCC("AXox"),
    AAX_eNotificationEvent_PresetOpened = AAX_FourCC("AXpo"),
    AAX_eNotificationEvent_SessionBeingOpened = AAX_FourCC("AXso"),
    AAX_eNotificationEvent_ASPreviewState = AAX_FourCC("ASPv"),
    AAX_eNotificationEvent_ASProcessingState = AAX_FourCC("AXPr"),
    AAX_eNotificationEvent_DelayCompensationState = AAX_FourCC("AXdc"),
    AAX_eNotificationEvent_GUIClosed = AAX_FourCC("AXgc"),
    AAX_eNotificationEvent_GUIOpened = AAX_FourCC("AXgo"),
    AAX_eNotificationEvent_InsertPositionChanged = AAX_FourCC("AXip"),
    AAX_eNotificationEvent_SignalLatencyChanged = AAX_FourCC("AXsl"),
    AAX_eNotificationEvent_SessionPathChanged = AAX_FourCC("AXsp"),
    AAX_eNotificationEvent_TrackNameChanged = AAX_FourCC("AXtn"),
    AAX_eNotificationEvent_TrackPositionChanged = AAX_FourCC("AXtp"),
    AAX_eNotificationEvent_TrackUIDChanged = AAX_FourCC("AXtu"),
};

/** The host's text type. */
class AAX_CString {
public:
    AAX_CString() = default;
    AAX_CString(const char* text) : mText(text ? text : "") {}
    void Set(const char* text) { mText = text ? text : ""; }
    const char* Get() const { return mText.c_str(); }
    uint32_t Length() const { return uint32_t(mText.size()); }
    bool operator==(const AAX_CString& other) const { return mText == other.mText; }
    bool operator==(const char* other) const { return other && mText == other; }
    const std::string& StdString() const { return mText; }

private:
    std::string mText;
};

/** One MIDI packet of a MIDI node's buffer (16 bytes). */
struct AAX_CMidiPacket {
    uint32_t mTimestamp;
    uint32_t mLength;
    uint8_t mData[4];
    bool mIsImmediate;
};
static_assert(sizeof(AAX_CMidiPacket) == 16);

/** A MIDI node's buffer: the packet count and the packets. */
struct AAX_CMidiStream {
    uint32_t mBufferSize;
    AAX_CMidiPacket* mBuffer;
};

/** The state chunk the host stores: a 56-byte header and the data. */
struct AAX_SPlugInChunk {
    int32_t fSize;
    int32_t fVersion;
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    unsigned char fName[32];
    char fData[1];
};
static_assert(offsetof(AAX_SPlugInChunk, fData) == 56);

/** The number of header bytes before a chunk's data. */
inline constexpr uint32_t AAX_kChunkHeaderSize = offsetof(AAX_SPlugInChunk, fData);

/** A native render procedure: the first and one past the last instance context pointer. */
using AAX_CProcessProc = void (*)(void* const instancesBegin[], const void* instancesEnd);

/** A creation procedure registered under a procedure id; returns the new object. */
using AAX_CCreateProc = void* (*)();

/** The host library's assertion report: source location and the text of the failed check. [any] */
void AAX_ReportAssertion(const char* file, int line, const char* text);
/** Replaces where assertion reports go (null restores writing them to standard error). [main] */
void AAX_SetAssertionHandler(void (*handler)(const char* file, int line, const char* text));

/** Reports text through the host's assertion report when the condition fails. */
#define AAX_ASSERT(cond)                                         \
    do {                                                         \
        if (!(cond)) AAX_ReportAssertion(__FILE__, __LINE__, #cond); \
    } while (0)
