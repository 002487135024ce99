#pragma once
// Messages between connected objects, attribute lists, the stream's
// attributes and the host application.
#include "FUnknown.h"

namespace Steinberg::Vst {

using AttrID = const char*;

class IAttributeList : public FUnknown {
public:
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    /** string: NUL-terminated. */
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    /** sizeInBytes: the buffer's size in bytes, not characters. */
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;

    VST3_DECLARE_IID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

class IMessage : public FUnknown {
public:
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    virtual IAttributeList* getAttributes() = 0;

    VST3_DECLARE_IID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

class IConnectionPoint : public FUnknown {
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;

    VST3_DECLARE_IID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

/** Asked for on a state stream; hosts that do not offer it are common. */
class IStreamAttributes : public FUnknown {
public:
    virtual tresult getFileName(String128 name) = 0;
    virtual IAttributeList* getAttributes() = 0;

    VST3_DECLARE_IID(0xD6CE2FFC, 0xEFAF4B8C, 0x9E74F1BB, 0x12DA44B4);
};

/** Keys of a preset stream's attribute list. */
namespace PresetAttributes {
/** The preset file's full path; ask with a buffer of 1024 characters (2048 bytes). */
inline constexpr AttrID kFilePathStringType = "FilePathString";
inline constexpr AttrID kStateType = "StateType";
inline constexpr AttrID kName = "Name";
inline constexpr AttrID kFileName = "FileName";
inline constexpr AttrID kPlugInName = "PlugInName";
inline constexpr AttrID kPlugInCategory = "PlugInCategory";
} // namespace PresetAttributes

namespace StateType {
inline constexpr CString kProject = "Project";
inline constexpr CString kDefault = "Default";
inline constexpr CString kTrackPreset = "TrackPreset";
} // namespace StateType

class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    /** Creates a host object (IMessage, IAttributeList when cid and iid are that interface's id). */
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;

    VST3_DECLARE_IID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

} // namespace Steinberg::Vst
