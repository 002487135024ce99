// The slot of every interface operation, as hosts index the vtable, and
// calls into the helper objects through raw slots from plain pointers.
#include "AudioEffect.h"
#include "CPluginFactory.h"
#include "IEditController.h"
#include "IEvents.h"
#include "IParameterChanges.h"
#include "IPlugView.h"
#include "IUnitInfo.h"
#include "MemoryStream.h"
#include "NKS.h"
#include "VST3TestSupport.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_test::callSlot;
using vst3_test::slotOf;

namespace {

// expected is the zero-based position in the vtable, where each virtual method takes one
// pointer-sized place.
struct SlotCase {
    const char* name;
    std::ptrdiff_t actual;
    int expected;
};

// The preprocessor turns both names into text and the adjacent literals join, giving for example
// "IComponent::setActive". The method must not be overloaded in I, or taking its address would be
// ambiguous.
#define SLOT(I, method, n) SlotCase{#I "::" #method, slotOf(&I::method), n}

// Numbers continue through the base interfaces. FUnknown fills 0 to 2, so an interface directly on
// it starts at 3; one on IPluginBase, which adds 3 and 4, starts at 5. A virtual method or
// destructor put in the middle of an interface moves all that follow, and a host, which knows only
// positions, would then call the wrong method.
const SlotCase kSlots[] = {
    SLOT(FUnknown, queryInterface, 0), SLOT(FUnknown, addRef, 1), SLOT(FUnknown, release, 2),
    SLOT(IPluginBase, initialize, 3), SLOT(IPluginBase, terminate, 4),
    SLOT(IPluginFactory, getFactoryInfo, 3), SLOT(IPluginFactory, countClasses, 4),
    SLOT(IPluginFactory, getClassInfo, 5), SLOT(IPluginFactory, createInstance, 6),
    SLOT(IPluginFactory2, getClassInfo2, 7), SLOT(IPluginFactory3, getClassInfoUnicode, 8),
    SLOT(IPluginFactory3, setHostContext, 9),
    SLOT(IComponent, getControllerClassId, 5), SLOT(IComponent, setIoMode, 6), SLOT(IComponent, getBusCount, 7),
    SLOT(IComponent, getBusInfo, 8), SLOT(IComponent, getRoutingInfo, 9), SLOT(IComponent, activateBus, 10),
    SLOT(IComponent, setActive, 11), SLOT(IComponent, setState, 12), SLOT(IComponent, getState, 13),
    SLOT(IAudioProcessor, setBusArrangements, 3), SLOT(IAudioProcessor, getBusArrangement, 4),
    SLOT(IAudioProcessor, canProcessSampleSize, 5), SLOT(IAudioProcessor, getLatencySamples, 6),
    SLOT(IAudioProcessor, setupProcessing, 7), SLOT(IAudioProcessor, setProcessing, 8),
    SLOT(IAudioProcessor, process, 9), SLOT(IAudioProcessor, getTailSamples, 10),
    SLOT(IProcessContextRequirements, getProcessContextRequirements, 3),
    SLOT(IAudioPresentationLatency, setAudioPresentationLatencySamples, 3),
    SLOT(IConnectionPoint, connect, 3), SLOT(IConnectionPoint, disconnect, 4), SLOT(IConnectionPoint, notify, 5),
    SLOT(IMessage, getMessageID, 3), SLOT(IMessage, setMessageID, 4), SLOT(IMessage, getAttributes, 5),
    SLOT(IParameterChanges, getParameterCount, 3), SLOT(IParameterChanges, getParameterData, 4),
    SLOT(IParameterChanges, addParameterData, 5),
    SLOT(IParamValueQueue, getParameterId, 3), SLOT(IParamValueQueue, getPointCount, 4),
    SLOT(IParamValueQueue, getPoint, 5), SLOT(IParamValueQueue, addPoint, 6),
    SLOT(IEventList, getEventCount, 3), SLOT(IEventList, getEvent, 4), SLOT(IEventList, addEvent, 5),
    SLOT(IEditController, setComponentState, 5), SLOT(IEditController, setState, 6),
    SLOT(IEditController, getState, 7), SLOT(IEditController, getParameterCount, 8),
    SLOT(IEditController, getParameterInfo, 9), SLOT(IEditController, getParamStringByValue, 10),
    SLOT(IEditController, getParamValueByString, 11), SLOT(IEditController, normalizedParamToPlain, 12),
    SLOT(IEditController, plainParamToNormalized, 13), SLOT(IEditController, getParamNormalized, 14),
    SLOT(IEditController, setParamNormalized, 15), SLOT(IEditController, setComponentHandler, 16),
    SLOT(IEditController, createView, 17),
    SLOT(IEditController2, setKnobMode, 3), SLOT(IEditController2, openHelp, 4),
    SLOT(IEditController2, openAboutBox, 5),
    SLOT(IComponentHandler, beginEdit, 3), SLOT(IComponentHandler, performEdit, 4),
    SLOT(IComponentHandler, endEdit, 5), SLOT(IComponentHandler, restartComponent, 6),
    SLOT(IComponentHandler2, setDirty, 3), SLOT(IComponentHandler2, requestOpenEditor, 4),
    SLOT(IComponentHandler2, startGroupEdit, 5), SLOT(IComponentHandler2, finishGroupEdit, 6),
    SLOT(IMidiMapping, getMidiControllerAssignment, 3),
    SLOT(IUnitInfo, getUnitCount, 3), SLOT(IUnitInfo, getUnitInfo, 4), SLOT(IUnitInfo, getProgramListCount, 5),
    SLOT(IUnitInfo, getProgramListInfo, 6), SLOT(IUnitInfo, getProgramName, 7), SLOT(IUnitInfo, getProgramInfo, 8),
    SLOT(IUnitInfo, hasProgramPitchNames, 9), SLOT(IUnitInfo, getProgramPitchName, 10),
    SLOT(IUnitInfo, getSelectedUnit, 11), SLOT(IUnitInfo, selectUnit, 12), SLOT(IUnitInfo, getUnitByBus, 13),
    SLOT(IUnitInfo, setUnitProgramData, 14),
    SLOT(IUnitHandler, notifyUnitSelection, 3), SLOT(IUnitHandler, notifyProgramListChange, 4),
    SLOT(IHostApplication, getName, 3), SLOT(IHostApplication, createInstance, 4),
    SLOT(IBStream, read, 3), SLOT(IBStream, write, 4), SLOT(IBStream, seek, 5), SLOT(IBStream, tell, 6),
    SLOT(ISizeableStream, getStreamSize, 3), SLOT(ISizeableStream, setStreamSize, 4),
    SLOT(IStreamAttributes, getFileName, 3), SLOT(IStreamAttributes, getAttributes, 4),
    SLOT(IAttributeList, setInt, 3), SLOT(IAttributeList, getInt, 4), SLOT(IAttributeList, setFloat, 5),
    SLOT(IAttributeList, getFloat, 6), SLOT(IAttributeList, setString, 7), SLOT(IAttributeList, getString, 8),
    SLOT(IAttributeList, setBinary, 9), SLOT(IAttributeList, getBinary, 10),
    SLOT(IPlugView, isPlatformTypeSupported, 3), SLOT(IPlugView, attached, 4), SLOT(IPlugView, removed, 5),
    SLOT(IPlugView, onWheel, 6), SLOT(IPlugView, onKeyDown, 7), SLOT(IPlugView, onKeyUp, 8),
    SLOT(IPlugView, getSize, 9), SLOT(IPlugView, onSize, 10), SLOT(IPlugView, onFocus, 11),
    SLOT(IPlugView, setFrame, 12), SLOT(IPlugView, canResize, 13), SLOT(IPlugView, checkSizeConstraint, 14),
    SLOT(IPlugFrame, resizeView, 3), SLOT(IPlugViewContentScaleSupport, setContentScaleFactor, 3),
    SLOT(Linux::IRunLoop, registerEventHandler, 3), SLOT(Linux::IRunLoop, unregisterEventHandler, 4),
    SLOT(Linux::IRunLoop, registerTimer, 5), SLOT(Linux::IRunLoop, unregisterTimer, 6),
    SLOT(Linux::IEventHandler, onFDIsSet, 3), SLOT(Linux::ITimerHandler, onTimer, 3),
    SLOT(nks::INKS1Plugin, query, 3), SLOT(nks::INKSMetadataPlugin, writeMetadata, 3), SLOT(nks::INKSHost, send, 3),
};

// The two audio buses differ in width, 2 and 6 channels, so an answer taken from the wrong
// direction shows.
class TwoBusEffect : public AudioEffect {
public:
    TwoBusEffect()
    {
        addAudioInput(u"Audio Input", SpeakerArr::kStereo);
        addAudioOutput(u"Audio Output", SpeakerArr::k51);
        addEventInput(u"Midi In", 16);
    }
    // A number that can hardly be a default, so reading 77 through a slot proves the call reached
    // this override.
    uint32 getLatencySamples() override { return 77; }
};

} // namespace

TEST(VST3VtableSlots, EveryOperationSitsInItsSlot)
{
    // EXPECT and not ASSERT, so one run lists all the slots that moved.
    for (const SlotCase& c : kSlots)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(VST3VtableSlots, HostCallsThroughRawSlotsReachTheComponentFaces)
{
    // Held as a plain pointer with the one reference from new, because the test does the releasing
    // itself and checks each count.
    auto* effect = new TwoBusEffect;
    void* component = nullptr;
    // The effect reaches FUnknown by several base classes, so a direct cast would be ambiguous;
    // going through FObject picks one path. Slot 0 is queryInterface, which hands back the
    // component face with a reference added.
    ASSERT_EQ(callSlot<tresult>(static_cast<FUnknown*>(static_cast<FObject*>(effect)), 0, IComponent::iid, &component),
        kResultOk);
    // With several bases each face has its own address inside the object. The void pointer must
    // hold exactly the address this cast computes, or the later slot calls would go through
    // another vtable.
    EXPECT_EQ(component, static_cast<IComponent*>(effect));
    // Slot 7 of the component face is getBusCount and slot 8 is getBusInfo.
    EXPECT_EQ(callSlot<int32>(component, 7, kAudio, kOutput), 1);
    EXPECT_EQ(callSlot<int32>(component, 7, kEvent, kInput), 1);
    BusInfo info{};
    EXPECT_EQ(callSlot<tresult>(component, 8, kAudio, kOutput, int32(0), &info), kResultOk);
    // The 5.1 mask has six bits set, so the bus reports six channels.
    EXPECT_EQ(info.channelCount, 6);
    EXPECT_EQ(info.direction, kOutput);
    EXPECT_EQ(std::u16string(info.name), u"Audio Output");

    void* processor = nullptr;
    // Asking one face for another must work too, since a host may hold nothing but the component.
    // This takes the third reference.
    ASSERT_EQ(callSlot<tresult>(component, 0, IAudioProcessor::iid, &processor), kResultOk);
    EXPECT_EQ(processor, static_cast<IAudioProcessor*>(effect));
    EXPECT_EQ(callSlot<tresult>(processor, 5, int32(kSample32)), kResultTrue);
    // The effect as built here declines 64-bit samples.
    EXPECT_EQ(callSlot<tresult>(processor, 5, int32(kSample64)), kResultFalse);
    EXPECT_EQ(callSlot<uint32>(processor, 6), 77u);
    SpeakerArrangement arr = 0;
    // Slot 4 reads back the arrangement given to addAudioInput in the constructor.
    EXPECT_EQ(callSlot<tresult>(processor, 4, kInput, int32(0), &arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);

    // All faces share one count. It stands at 3, from new and the two queries, so a release
    // through the processor leaves 2 and two through the component bring it to 0.
    EXPECT_EQ(callSlot<uint32>(processor, 2), 2u);
    EXPECT_EQ(callSlot<uint32>(component, 2), 1u);
    // effect, component and processor all dangle after this call, so any new check has to go above
    // the releases.
    EXPECT_EQ(callSlot<uint32>(component, 2), 0u); // deleted here
}

TEST(VST3VtableSlots, StreamAndFactoryAnswerThroughRawSlots)
{
    auto* stream = new MemoryStream;
    // callSlot reads the vtable at the address it is given, so the pointer must be converted to
    // the interface whose slots are meant.
    IBStream* face = stream;
    char text[] = "state";
    int32 written = 0;
    // Five bytes are written, without the terminator of the literal.
    EXPECT_EQ(callSlot<tresult>(face, 4, text, int32(5), &written), kResultOk);
    EXPECT_EQ(written, 5);
    int64 pos = -1;
    // seek takes a 64-bit offset. The cast matters because a bare 1 would be passed as an int,
    // which does not match the real signature.
    EXPECT_EQ(callSlot<tresult>(face, 5, int64(1), int32(IBStream::kIBSeekSet), &pos), kResultOk);
    EXPECT_EQ(pos, 1);
    // The zero fill ends the string, as the read delivers only the four letters.
    char back[8] = {};
    int32 read = 0;
    // Eight bytes are asked for, but only 5 - 1 = 4 remain. A short read still succeeds and
    // reports the real number.
    EXPECT_EQ(callSlot<tresult>(face, 3, back, int32(8), &read), kResultOk);
    EXPECT_EQ(read, 4);
    EXPECT_STREQ(back, "tate");
    // Reading moved the position on from 1 by the four bytes delivered.
    EXPECT_EQ(callSlot<tresult>(face, 6, &pos), kResultOk);
    EXPECT_EQ(pos, 5);
    stream->release();

    auto* factory = new CPluginFactory(PFactoryInfo("y-zo", "", "", PFactoryInfo::kUnicode));
    IPluginFactory* f = factory;
    // No class has been registered, so the count is zero.
    EXPECT_EQ(callSlot<int32>(f, 4), 0);
    PFactoryInfo info;
    EXPECT_EQ(callSlot<tresult>(f, 3, &info), kResultOk);
    EXPECT_STREQ(info.vendor, "y-zo");
    // Slot 9 is setHostContext of IPluginFactory3. It can be reached from an IPluginFactory
    // pointer because each factory interface extends the one before, so all their slots lie in one
    // vtable. The cast gives the null argument the pointer type of the real parameter.
    EXPECT_EQ(callSlot<tresult>(f, 9, static_cast<FUnknown*>(nullptr)), kNotImplemented);
    // Nothing else took a reference, so this release drops the one from new and ends the factory.
    EXPECT_EQ(callSlot<uint32>(f, 2), 0u);
}
