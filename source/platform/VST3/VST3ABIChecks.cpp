// Compile-time checks of every record's size, alignment and field offsets
// against the binary interface on x86-64 Linux. A failure here means a host
// would read our records at the wrong places.
#include "IAudioProcessor.h"
#include "IBStream.h"
#include "IComponent.h"
#include "IEditController.h"
#include "IEvents.h"
#include "IMessage.h"
#include "IParameterChanges.h"
#include "IPlugView.h"
#include "IPluginFactory.h"
#include "IUnitInfo.h"
#include "NKS.h"
#include "ProcessContext.h"

#include <cstddef>
#include <type_traits>

namespace Steinberg {

#define VST3_CHECK_SIZE(T, size, align) \
    static_assert(sizeof(T) == (size), #T " size"); \
    static_assert(alignof(T) == (align), #T " alignment"); \
    static_assert(std::is_standard_layout_v<T>, #T " layout")
#define VST3_CHECK_AT(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "::" #field " offset")

static_assert(sizeof(tresult) == 4 && sizeof(TBool) == 1 && sizeof(char16) == 2 && sizeof(TUID) == 16);
static_assert(sizeof(FIDString) == 8 && sizeof(Vst::String128) == 256 && sizeof(Vst::ParamID) == 4);
static_assert(sizeof(Vst::ParamValue) == 8 && sizeof(Vst::TSamples) == 8 && sizeof(Vst::CtrlNumber) == 2);
static_assert(sizeof(Vst::SpeakerArrangement) == 8 && sizeof(Vst::MediaType) == 4);

// An interface is only its vtable pointer.
static_assert(sizeof(FUnknown) == 8 && sizeof(Vst::IComponent) == 8 && sizeof(Vst::IEditController) == 8);
static_assert(!std::has_virtual_destructor_v<FUnknown> && !std::has_virtual_destructor_v<Vst::IComponent>);
static_assert(!std::has_virtual_destructor_v<Vst::IAudioProcessor> && !std::has_virtual_destructor_v<IPlugView>);

VST3_CHECK_SIZE(PFactoryInfo, 452, 4);
VST3_CHECK_AT(PFactoryInfo, vendor, 0);
VST3_CHECK_AT(PFactoryInfo, url, 64);
VST3_CHECK_AT(PFactoryInfo, email, 320);
VST3_CHECK_AT(PFactoryInfo, flags, 448);

VST3_CHECK_SIZE(PClassInfo, 116, 4);
VST3_CHECK_AT(PClassInfo, cid, 0);
VST3_CHECK_AT(PClassInfo, cardinality, 16);
VST3_CHECK_AT(PClassInfo, category, 20);
VST3_CHECK_AT(PClassInfo, name, 52);

VST3_CHECK_SIZE(PClassInfo2, 440, 4);
VST3_CHECK_AT(PClassInfo2, cid, 0);
VST3_CHECK_AT(PClassInfo2, cardinality, 16);
VST3_CHECK_AT(PClassInfo2, category, 20);
VST3_CHECK_AT(PClassInfo2, name, 52);
VST3_CHECK_AT(PClassInfo2, classFlags, 116);
VST3_CHECK_AT(PClassInfo2, subCategories, 120);
VST3_CHECK_AT(PClassInfo2, vendor, 248);
VST3_CHECK_AT(PClassInfo2, version, 312);
VST3_CHECK_AT(PClassInfo2, sdkVersion, 376);

VST3_CHECK_SIZE(PClassInfoW, 696, 4);
VST3_CHECK_AT(PClassInfoW, cid, 0);
VST3_CHECK_AT(PClassInfoW, cardinality, 16);
VST3_CHECK_AT(PClassInfoW, category, 20);
VST3_CHECK_AT(PClassInfoW, name, 52);
VST3_CHECK_AT(PClassInfoW, classFlags, 180);
VST3_CHECK_AT(PClassInfoW, subCategories, 184);
VST3_CHECK_AT(PClassInfoW, vendor, 312);
VST3_CHECK_AT(PClassInfoW, version, 440);
VST3_CHECK_AT(PClassInfoW, sdkVersion, 568);

namespace Vst {

VST3_CHECK_SIZE(BusInfo, 276, 4);
VST3_CHECK_AT(BusInfo, mediaType, 0);
VST3_CHECK_AT(BusInfo, direction, 4);
VST3_CHECK_AT(BusInfo, channelCount, 8);
VST3_CHECK_AT(BusInfo, name, 12);
VST3_CHECK_AT(BusInfo, busType, 268);
VST3_CHECK_AT(BusInfo, flags, 272);

VST3_CHECK_SIZE(RoutingInfo, 12, 4);
VST3_CHECK_AT(RoutingInfo, busIndex, 4);
VST3_CHECK_AT(RoutingInfo, channel, 8);

VST3_CHECK_SIZE(ProcessSetup, 24, 8);
VST3_CHECK_AT(ProcessSetup, processMode, 0);
VST3_CHECK_AT(ProcessSetup, symbolicSampleSize, 4);
VST3_CHECK_AT(ProcessSetup, maxSamplesPerBlock, 8);
VST3_CHECK_AT(ProcessSetup, sampleRate, 16);

VST3_CHECK_SIZE(AudioBusBuffers, 24, 8);
VST3_CHECK_AT(AudioBusBuffers, numChannels, 0);
VST3_CHECK_AT(AudioBusBuffers, silenceFlags, 8);
VST3_CHECK_AT(AudioBusBuffers, channelBuffers32, 16);
VST3_CHECK_AT(AudioBusBuffers, channelBuffers64, 16);

VST3_CHECK_SIZE(ProcessData, 80, 8);
VST3_CHECK_AT(ProcessData, processMode, 0);
VST3_CHECK_AT(ProcessData, symbolicSampleSize, 4);
VST3_CHECK_AT(ProcessData, numSamples, 8);
VST3_CHECK_AT(ProcessData, numInputs, 12);
VST3_CHECK_AT(ProcessData, numOutputs, 16);
VST3_CHECK_AT(ProcessData, inputs, 24);
VST3_CHECK_AT(ProcessData, outputs, 32);
VST3_CHECK_AT(ProcessData, inputParameterChanges, 40);
VST3_CHECK_AT(ProcessData, outputParameterChanges, 48);
VST3_CHECK_AT(ProcessData, inputEvents, 56);
VST3_CHECK_AT(ProcessData, outputEvents, 64);
VST3_CHECK_AT(ProcessData, processContext, 72);

VST3_CHECK_SIZE(Chord, 4, 2);
VST3_CHECK_AT(Chord, rootNote, 1);
VST3_CHECK_AT(Chord, chordMask, 2);
VST3_CHECK_SIZE(FrameRate, 8, 4);
VST3_CHECK_AT(FrameRate, flags, 4);

VST3_CHECK_SIZE(ProcessContext, 112, 8);
VST3_CHECK_AT(ProcessContext, state, 0);
VST3_CHECK_AT(ProcessContext, sampleRate, 8);
VST3_CHECK_AT(ProcessContext, projectTimeSamples, 16);
VST3_CHECK_AT(ProcessContext, systemTime, 24);
VST3_CHECK_AT(ProcessContext, continousTimeSamples, 32);
VST3_CHECK_AT(ProcessContext, projectTimeMusic, 40);
VST3_CHECK_AT(ProcessContext, barPositionMusic, 48);
VST3_CHECK_AT(ProcessContext, cycleStartMusic, 56);
VST3_CHECK_AT(ProcessContext, cycleEndMusic, 64);
VST3_CHECK_AT(ProcessContext, tempo, 72);
VST3_CHECK_AT(ProcessContext, timeSigNumerator, 80);
VST3_CHECK_AT(ProcessContext, timeSigDenominator, 84);
VST3_CHECK_AT(ProcessContext, chord, 88);
VST3_CHECK_AT(ProcessContext, smpteOffsetSubframes, 92);
VST3_CHECK_AT(ProcessContext, frameRate, 96);
VST3_CHECK_AT(ProcessContext, samplesToNextClock, 104);

VST3_CHECK_SIZE(NoteOnEvent, 20, 4);
VST3_CHECK_AT(NoteOnEvent, pitch, 2);
VST3_CHECK_AT(NoteOnEvent, tuning, 4);
VST3_CHECK_AT(NoteOnEvent, velocity, 8);
VST3_CHECK_AT(NoteOnEvent, length, 12);
VST3_CHECK_AT(NoteOnEvent, noteId, 16);
VST3_CHECK_SIZE(NoteOffEvent, 16, 4);
VST3_CHECK_AT(NoteOffEvent, pitch, 2);
VST3_CHECK_AT(NoteOffEvent, velocity, 4);
VST3_CHECK_AT(NoteOffEvent, noteId, 8);
VST3_CHECK_AT(NoteOffEvent, tuning, 12);
VST3_CHECK_SIZE(DataEvent, 16, 8);
VST3_CHECK_AT(DataEvent, type, 4);
VST3_CHECK_AT(DataEvent, bytes, 8);
VST3_CHECK_SIZE(PolyPressureEvent, 12, 4);
VST3_CHECK_AT(PolyPressureEvent, pressure, 4);
VST3_CHECK_AT(PolyPressureEvent, noteId, 8);
VST3_CHECK_SIZE(NoteExpressionValueEvent, 16, 8);
VST3_CHECK_AT(NoteExpressionValueEvent, noteId, 4);
VST3_CHECK_AT(NoteExpressionValueEvent, value, 8);
VST3_CHECK_SIZE(NoteExpressionTextEvent, 24, 8);
VST3_CHECK_AT(NoteExpressionTextEvent, textLen, 8);
VST3_CHECK_AT(NoteExpressionTextEvent, text, 16);
VST3_CHECK_SIZE(ChordEvent, 16, 8);
VST3_CHECK_AT(ChordEvent, bassNote, 2);
VST3_CHECK_AT(ChordEvent, mask, 4);
VST3_CHECK_AT(ChordEvent, textLen, 6);
VST3_CHECK_AT(ChordEvent, text, 8);
VST3_CHECK_SIZE(ScaleEvent, 16, 8);
VST3_CHECK_AT(ScaleEvent, mask, 2);
VST3_CHECK_AT(ScaleEvent, textLen, 4);
VST3_CHECK_AT(ScaleEvent, text, 8);
VST3_CHECK_SIZE(LegacyMIDICCOutEvent, 4, 1);
VST3_CHECK_AT(LegacyMIDICCOutEvent, channel, 1);
VST3_CHECK_AT(LegacyMIDICCOutEvent, value, 2);
VST3_CHECK_AT(LegacyMIDICCOutEvent, value2, 3);

VST3_CHECK_SIZE(Event, 48, 8);
VST3_CHECK_AT(Event, busIndex, 0);
VST3_CHECK_AT(Event, sampleOffset, 4);
VST3_CHECK_AT(Event, ppqPosition, 8);
VST3_CHECK_AT(Event, flags, 16);
VST3_CHECK_AT(Event, type, 18);
VST3_CHECK_AT(Event, noteOn, 24);
VST3_CHECK_AT(Event, noteOff, 24);
VST3_CHECK_AT(Event, data, 24);
VST3_CHECK_AT(Event, polyPressure, 24);
VST3_CHECK_AT(Event, noteExpressionText, 24);
VST3_CHECK_AT(Event, midiCCOut, 24);

VST3_CHECK_SIZE(ParameterInfo, 792, 8);
VST3_CHECK_AT(ParameterInfo, id, 0);
VST3_CHECK_AT(ParameterInfo, title, 4);
VST3_CHECK_AT(ParameterInfo, shortTitle, 260);
VST3_CHECK_AT(ParameterInfo, units, 516);
VST3_CHECK_AT(ParameterInfo, stepCount, 772);
VST3_CHECK_AT(ParameterInfo, defaultNormalizedValue, 776);
VST3_CHECK_AT(ParameterInfo, unitId, 784);
VST3_CHECK_AT(ParameterInfo, flags, 788);

VST3_CHECK_SIZE(UnitInfo, 268, 4);
VST3_CHECK_AT(UnitInfo, parentUnitId, 4);
VST3_CHECK_AT(UnitInfo, name, 8);
VST3_CHECK_AT(UnitInfo, programListId, 264);

VST3_CHECK_SIZE(ProgramListInfo, 264, 4);
VST3_CHECK_AT(ProgramListInfo, name, 4);
VST3_CHECK_AT(ProgramListInfo, programCount, 260);

} // namespace Vst

VST3_CHECK_SIZE(ViewRect, 16, 4);
VST3_CHECK_AT(ViewRect, top, 4);
VST3_CHECK_AT(ViewRect, right, 8);
VST3_CHECK_AT(ViewRect, bottom, 12);

static_assert(sizeof(nks::PropertyDescription) == 16 && offsetof(nks::PropertyDescription, supported) == 8);

} // namespace Steinberg
