#pragma once
// The controller face: parameters, their texts and values, the host's
// component handler and the editor view; and the host's handler itself.
#include "IPluginBase.h"

namespace Steinberg {
class IBStream;
class IPlugView;
namespace Vst {

/** One parameter's description. 792 bytes. */
struct ParameterInfo {
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };

    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    /** 0 continuous, 1 toggle, n: n + 1 discrete values. */
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    /** 0: the root unit. */
    UnitID unitId;
    int32 flags;
};

/** Flags of IComponentHandler::restartComponent. */
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
    kParamIDMappingChanged = 1 << 11,
};

/** The host's side of parameter edits; every call on the main thread. */
class IComponentHandler : public FUnknown {
public:
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;

    VST3_DECLARE_IID(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

class IComponentHandler2 : public FUnknown {
public:
    virtual tresult setDirty(TBool state) = 0;
    virtual tresult requestOpenEditor(FIDString name) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;

    VST3_DECLARE_IID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
};

/** The name createView is asked for. */
inline constexpr FIDString kEditor = "editor";

class IEditController : public IPluginBase {
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    /** Sets a value from the host; must not call back into the component handler. */
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    /** Null on teardown. */
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    /** A view with one reference for the caller, or null. */
    virtual IPlugView* createView(FIDString name) = 0;

    VST3_DECLARE_IID(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

enum KnobModes : int32 { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

class IEditController2 : public FUnknown {
public:
    virtual tresult setKnobMode(int32 mode) = 0;
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;

    VST3_DECLARE_IID(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
};

/** Controller numbers beyond the 128 MIDI controllers. */
enum ControllerNumbers : int16 {
    kAfterTouch = 128,
    kPitchBend = 129,
    // Only for legacy MIDI output events:
    kCtrlProgramChange = 130,
    kCtrlPolyPressure = 131,
    kCtrlQuarterFrame = 132,
};

class IMidiMapping : public FUnknown {
public:
    /** The parameter a MIDI controller drives: kResultTrue with id, else kResultFalse. [main] */
    virtual tresult getMidiControllerAssignment(
        int32 busIndex, int16 channel, CtrlNumber midiControllerNumber, ParamID& id) = 0;

    VST3_DECLARE_IID(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
};

} // namespace Vst
} // namespace Steinberg
