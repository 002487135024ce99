// The VST 3 component over a small product: lifecycle and buses, arrangements and set-up, the host
// callback's restart flags, parameter identifiers and conversions, units, programs and MIDI mapping, the
// interface faces and the NKS answers.
#include "VST3TestComponent.h"

#include "AudioPrefEnum.h"
#include "IPlugView.h"
#include "KT_ModuleInfo.h"
#include "KT_ModuleLock.h"
#include "KT_ProcessInfo.h"
#include "MemoryStream.h"
#include "NKSMetadata.h"
#include "VST3Strings.h"

#include <cstring>
#include <functional>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Turns the UTF-16 text the component fills in into a std::string that compares directly with a
// literal. The conversion is given the size of the buffer, so a full 128-character name can't run
// past its 256 bytes.
std::string text8(const char16* text)
{
    char out[256];
    str16ToStr8(out, text, sizeof out);
    return out;
}

// Widens byte by byte, which is right for the ASCII literals used here but decodes no UTF-8. The
// cast through unsigned char stops a byte above 0x7F from being sign-extended where char is
// signed: 0xE9 would become 0xFFE9. The result is returned by value and kept in a variable by the
// callers, because getParamValueByString takes a pointer to writable, terminated characters.
std::u16string text16(const char* text)
{
    std::u16string out;
    for (const char* c = text; *c; ++c)
        out += char16_t(static_cast<unsigned char>(*c));
    return out;
}

} // namespace

using VST3Component = ComponentFixture;

// Each media type and direction in the table must have exactly one bus, found at index 0. For the
// event bus the channel count stands for the 16 MIDI channels, not for audio channels.
TEST_F(VST3Component, InitializeDeclaresTheBusesOfTheDefinition)
{
    ASSERT_NE(engine(), nullptr);
    EXPECT_STREQ(engine()->getPluginAPI(), "VST3");
    const struct {
        MediaType type;
        BusDirection dir;
        const char* name;
        int32 channels;
    } expected[] = {
        {kAudio, kInput, "Audio Input", 2},
        {kAudio, kOutput, "Audio Output", 2},
        {kEvent, kInput, "Midi In", 16},
    };
    for (const auto& e : expected) {
        ASSERT_EQ(component->getBusCount(e.type, e.dir), 1) << e.name;
        BusInfo info{};
        ASSERT_EQ(component->getBusInfo(e.type, e.dir, 0, info), kResultOk);
        EXPECT_EQ(text8(info.name), e.name);
        EXPECT_EQ(info.channelCount, e.channels) << e.name;
        EXPECT_EQ(info.busType, kMain);
        // Masked, so that other flags on the bus don't matter to the comparison.
        EXPECT_EQ(info.flags & BusInfo::kDefaultActive, uint32(BusInfo::kDefaultActive));
    }
    EXPECT_EQ(component->getBusCount(kEvent, kOutput), 0);
    SpeakerArrangement arr = 0;
    EXPECT_EQ(component->getBusArrangement(kInput, 0, arr), kResultOk);
    EXPECT_EQ(arr, SpeakerArr::kStereo);
    EXPECT_EQ(component->getBusArrangement(kInput, 1, arr), kResultFalse) << "no sidechain bus";
}

// The comparison ignores case and looks for the host's name inside "Cubase", not the other way
// round. That is why the longer "Cubase Pro" doesn't count as Cubase. Each case needs a new
// component, since the name comes with the context given to initialize.
TEST(KT_VST3_Processor, CubaseIsTheHostWhoseNameIsPartOfCubase)
{
    TempHome home;
    defineSmallProduct();
    const struct {
        const char* name;
        bool cubase;
    } cases[] = {{"Cubase", true}, {"CUBASE", true}, {"Cubase Pro", false}, {"", true}, {"Ardour", false}};
    for (const auto& c : cases) {
        IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication(c.name));
        IPtr<TestComponent> component = owned(new TestComponent);
        ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(host.get())), kResultOk);
        EXPECT_EQ(component->isHostCubase(), c.cubase) << c.name;
        const int32 n = component->getAudioMan()->getNumParameters(true);
        // The 2080 are 130 controller numbers (0 to 129) on 16 channels, listed after the n
        // published parameters. Any host other than Cubase gets one more, the program parameter.
        EXPECT_EQ(component->getParameterCount(), n + 2080 + (c.cubase ? 0 : 1)) << c.name;
        component->terminate();
    }
}

// The plugin code fills the last four of the 16 bytes, most significant byte first: 'y' 'V' 'r'
// 'n' is 79 56 72 6E. The same number must show in all three forms of the identifier: the raw
// bytes, the fourth long and the end of the registry string.
TEST(KT_VST3_Processor, ClassIdEndsInThePluginCode)
{
    const FUID id = KT_VST3_Processor::makeClassUID(uint32(fourCC("yVrn")));
    TUID bytes;
    id.toTUID(bytes);
    EXPECT_EQ(std::memcmp(bytes + 12, "yVrn", 4), 0);
    EXPECT_EQ(id.getLong4(), 0x7956726Eu);
    // The registry form has 38 characters, braces and dashes included, so 40 leaves room for the
    // terminator.
    char registry[40];
    id.toRegistryString(registry);
    EXPECT_NE(std::string(registry).find("7956726E}"), std::string::npos) << registry;
}

// Two components live in the same process, and only the terminate that leaves none behind may
// save. The count is kept in the test because terminate takes the engine away (getAudioMan is null
// afterwards), and with it the engine's own counter.
TEST(KT_VST3_Processor, TerminateSavesMidiSettingsOnlyForTheLastInstance)
{
    TempHome home;
    defineSmallProduct();
    int saves = 0;
    IPtr<TestComponent> first = owned(new TestComponent);
    IPtr<TestComponent> second = owned(new TestComponent);
    // Must come before initialize: createAudioMan hands the pointer to the engine as it creates
    // it, and a later change here wouldn't reach that engine.
    first->saves = second->saves = &saves;
    ASSERT_EQ(first->initialize(nullptr), kResultOk);
    ASSERT_EQ(second->initialize(nullptr), kResultOk);
    EXPECT_FALSE(first->isHostCubase()) << "no host application: the name is Unknown";
    first->terminate();
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(first->getAudioMan(), nullptr);
    second->terminate();
    EXPECT_EQ(saves, 1);
}

// The answer depends on the number of buses and on the channels in each. Mono input has one
// channel and is refused until the engine's minimum is lowered to 1, while three output buses are
// refused although each is plain stereo.
TEST_F(VST3Component, BusArrangementsFollowTheEngineLimits)
{
    SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
    SpeakerArrangement outs3[3] = {stereo, stereo, stereo};
    EXPECT_EQ(component->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    EXPECT_EQ(component->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse) << "below channelsPerBusMin";
    EXPECT_EQ(component->setBusArrangements(&stereo, 1, outs3, 3), kResultFalse);
    // Changing the live configuration is enough to let the same call through, so the limit is read
    // from the engine when the host asks and not kept from initialize.
    engine()->getPluginConfig()->channelsPerBusMin = 1;
    EXPECT_EQ(component->setBusArrangements(&mono, 1, &stereo, 1), kResultOk);
    // Starts at 0, which is not the value of kMono, so a call that failed without writing would
    // show in the comparison below.
    SpeakerArrangement arr = 0;
    component->getBusArrangement(kInput, 0, arr);
    EXPECT_EQ(arr, SpeakerArr::kMono);
}

// A refused set-up must leave the engine as it was, so the rate is compared with the one read
// before the call. An accepted one has to update the float rate, the integer rate and the seconds
// per sample together, since the process record holds all three.
TEST_F(VST3Component, SetupProcessingRefusesDoublesAndSetsTheRate)
{
    KT_ProcessInfo* info = engine()->getProcessInfo();
    const float before = info->sampleRate;
    ProcessSetup doubles{kRealtime, kSample64, 512, 96000.0};
    EXPECT_EQ(component->setupProcessing(doubles), kResultFalse);
    EXPECT_EQ(info->sampleRate, before);
    // Offline differs from the refused set-up in sample size as well as in mode; the mode is what
    // turns the engine's render mode to 1.
    ProcessSetup offline{kOffline, kSample32, 512, 96000.0};
    EXPECT_EQ(component->setupProcessing(offline), kResultOk);
    EXPECT_EQ(info->sampleRate, 96000.0f);
    EXPECT_EQ(info->sampleRateInt, 96000);
    EXPECT_DOUBLE_EQ(info->sampleTimeDouble, 1.0 / 96000.0);
    EXPECT_EQ(engine()->getRenderMode(), 1);
}

// Notifications only add bits to a pending set, and the tick sends the set as one restart and
// empties it. Here kLatencyChanged (8) and kParamValuesChanged (4) go out together as "restart
// 12", and the second tick finds nothing left to send.
TEST_F(VST3Component, RestartFlagsGoOutOnTheEngineTick)
{
    engine()->notifyHost(KT_HostCode::kLatencyChanged, 0);
    engine()->notifyHost(KT_HostCode::kAllParametersChanged, 0);
    EXPECT_TRUE(handler->calls.empty()) << "nothing before the tick";
    engine()->notifyHost(KT_HostCode::kTimerTick, 0);
    engine()->notifyHost(KT_HostCode::kTimerTick, 0);
    ASSERT_EQ(handler->calls.size(), 1u);
    EXPECT_EQ(handler->calls[0], "restart " + std::to_string(kLatencyChanged | kParamValuesChanged));
    // No tick follows these two, so their bits can still be read as pending: 32 and 16, together
    // 48.
    engine()->notifyHost(KT_HostCode::kMidiAssignChanged, 0);
    engine()->notifyHost(KT_HostCode::kTitlesChanged, 0);
    EXPECT_EQ(component->getPendingRestartFlags(), uint32(kMidiCCAssignmentChanged | kParamTitlesChanged));
}

// A tick under the module lock doesn't call the host; it leaves the restart to be sent when the
// lock is released. Both ticks in the hold end in one call with the union of their flags.
TEST_F(VST3Component, ARestartRaisedUnderTheModuleLockGoesOutOnceItIsLetGo)
{
    {
        const KT_ModuleLock lock; // as every timer pass holds it
        engine()->notifyHost(KT_HostCode::kLatencyChanged, 0);
        engine()->notifyHost(KT_HostCode::kTimerTick, 0);
        engine()->notifyHost(KT_HostCode::kAllParametersChanged, 0);
        engine()->notifyHost(KT_HostCode::kTimerTick, 0);
        EXPECT_TRUE(handler->calls.empty()) << "nothing goes out while the lock is held";
    }
    // No tick comes between the end of the scope and this check: letting go of the lock is itself
    // what sends the restart.
    ASSERT_EQ(handler->calls.size(), 1u);
    EXPECT_EQ(handler->calls[0], "restart " + std::to_string(kLatencyChanged | kParamValuesChanged));
    // An instance that ends inside the same hold sends nothing afterwards.
    {
        // The component is terminated while its restart still waits, so the release has to drop
        // that restart instead of calling on behalf of an instance that is gone. The handler
        // outlives the component in the fixture, which lets the count be read afterwards, and stop
        // in TearDown then finds no component and does nothing.
        const KT_ModuleLock lock;
        engine()->notifyHost(KT_HostCode::kTitlesChanged, 0);
        engine()->notifyHost(KT_HostCode::kTimerTick, 0);
        stop();
    }
    EXPECT_EQ(handler->calls.size(), 1u);
}

// Index and identifier are built from the same offset, controller * 16 + channel counted from 0:
// the index adds it to n, the identifier to 200000. Controller 128 on channel 16 gives 128 * 16 +
// 15 = 2063, hence 202063. Titles count channels from 1. The program parameter follows the last
// controller and has its own identifier, 400001.
TEST_F(VST3Component, ControllerAndProgramParametersAreListedAfterThePublishedOnes)
{
    const struct {
        int32 index;
        ParamID id;
        const char* title;
        int32 flags;
    } cases[] = {
        {n, 200000, "CC 0, CH 1", 0},
        {n + 2063, 202063, "CC 128, CH 16", 0},
        {n + 2079, 202079, "CC 129, CH 16", 0},
        {n + 2080, 400001, "Program", ParameterInfo::kIsProgramChange},
    };
    for (const auto& c : cases) {
        ParameterInfo info{};
        ASSERT_EQ(component->getParameterInfo(c.index, info), kResultOk) << c.title;
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(text8(info.title), c.title);
        EXPECT_EQ(info.stepCount, 127);
        EXPECT_EQ(info.flags, c.flags);
    }
    // With the program parameter at n + 2080, n + 2081 is the first index past the end. Under
    // Cubase that parameter is missing, so the end moves down by one.
    ParameterInfo info{};
    EXPECT_EQ(component->getParameterInfo(n + 2081, info), kInvalidArgument);
    EXPECT_EQ(component->getParameterInfo(-1, info), kInvalidArgument);
    restart("Cubase");
    EXPECT_EQ(component->getParameterInfo(n + 2080, info), kInvalidArgument);
}

// Two numberings meet here. The engine's param and getParamInfo work with the engine index, while
// the host's index and identifier are both the record's publishedIndex. Mixing them up would reach
// another parameter wherever the two differ.
TEST_F(VST3Component, PublishedParametersDescribeTheEngineRecords)
{
    ASSERT_GE(n, 2);
    const int level = engine()->param("Gain", "Level");
    const KT_parameter* record = engine()->getParamInfo(level);
    ASSERT_NE(record, nullptr);
    ParameterInfo info{};
    ASSERT_EQ(component->getParameterInfo(record->publishedIndex, info), kResultOk);
    EXPECT_EQ(info.id, ParamID(record->publishedIndex));
    EXPECT_EQ(text8(info.title), "Level");
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    // Unit 0 is the root, so a module's unit is its index plus one.
    EXPECT_EQ(info.unitId, record->moduleIndex + 1);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.5);
    // The plain value is twice the normalized one for this parameter: 0.25 gives 0.5, and 0.75
    // below sets 1.5 in the engine. A plain 3.0 lies above the top of the range and is held at
    // 1.0.
    EXPECT_DOUBLE_EQ(component->normalizedParamToPlain(info.id, 0.25), 0.5);
    EXPECT_DOUBLE_EQ(component->plainParamToNormalized(info.id, 3.0), 1.0);

    // A stepped parameter with value names shows the name of its step.
    const KT_parameter* mode = engine()->getParamInfo(engine()->param("Gain", "Mode"));
    ASSERT_NE(mode, nullptr);
    String128 text{};
    ASSERT_EQ(component->getParamStringByValue(ParamID(mode->publishedIndex), 0.99, text), kResultOk);
    EXPECT_EQ(text8(text), "High");
    // The four names are Off, Low, Mid and High, so 0.5 sits between the two middle ones and must
    // come out as Mid. Truncating 0.5 * 3 = 1.5 to a step would show Low instead.
    ASSERT_EQ(component->getParamStringByValue(ParamID(mode->publishedIndex), 0.5, text), kResultOk);
    EXPECT_EQ(text8(text), "Mid");

    EXPECT_EQ(component->setParamNormalized(info.id, 0.75), kResultOk);
    EXPECT_FLOAT_EQ(engine()->getParameterValue(level, false), 1.5f);
    // The value comes back through the engine's float, so it is compared with a tolerance.
    EXPECT_NEAR(component->getParamNormalized(info.id), 0.75, 1e-6);
    EXPECT_EQ(component->setParamNormalized(99999, 0.5), kInvalidArgument);
    EXPECT_EQ(component->getParamStringByValue(99999, 0.5, text), kInvalidArgument);
}

// These parameters have no engine record behind them; the component converts them itself on a
// scale of 0 to 127. Shown as text, 0.5 is 63.5 rounded to 64, and the text "64" turns back into
// 64 / 127.
TEST_F(VST3Component, MidiParameterConversions)
{
    EXPECT_DOUBLE_EQ(component->normalizedParamToPlain(400001, 1.0), 127.0);
    String128 text{};
    ASSERT_EQ(component->getParamStringByValue(200001, 0.5, text), kResultOk);
    EXPECT_EQ(text8(text), "64");
    std::u16string input = text16("64");
    ParamValue v = -1;
    ASSERT_EQ(component->getParamValueByString(400001, input.data(), v), kResultOk);
    EXPECT_DOUBLE_EQ(v, 64.0 / 127.0);
    // Text that isn't a number is refused and leaves the caller's value untouched, so v still
    // holds the result of the parse before.
    std::u16string junk = text16("loud");
    EXPECT_EQ(component->getParamValueByString(200000, junk.data(), v), kInvalidArgument);
    EXPECT_DOUBLE_EQ(v, 64.0 / 127.0);

    // The program goes to the engine once per change.
    EXPECT_EQ(component->setParamNormalized(400001, 5.0 / 127.0), kResultOk);
    EXPECT_EQ(component->setParamNormalized(400001, 5.0 / 127.0), kResultOk);
    EXPECT_EQ(engine()->programs, std::vector<int>{5});
    // RecordingEngine::setMidiProgram returns false for every program, yet the parameter reads
    // back as 5 / 127: the component keeps what the host set, whether or not the engine took it.
    EXPECT_DOUBLE_EQ(component->getParamNormalized(400001), 5.0 / 127.0);
    EXPECT_EQ(component->getPendingRestartFlags(), 0u) << "no restart from the controller side";

    // The offset in the identifier is taken apart again: 2064 = 129 * 16 + 0 is pitch bend on the
    // first channel, and 2048 + 3 = 128 * 16 + 3 is channel pressure on the fourth. Pressure
    // belongs to no single key, so its event has -1 where a note number would be.
    component->setParamNormalized(202064, 1.0);
    component->setParamNormalized(202048 + 3, 0.5);
    ASSERT_EQ(engine()->midi.size(), 2u);
    EXPECT_EQ(engine()->midi[0].type, 4);
    EXPECT_FLOAT_EQ(engine()->midi[0].second, 1.0f);
    EXPECT_EQ(engine()->midi[1].type, 6);
    EXPECT_EQ(engine()->midi[1].channel, 3);
    EXPECT_FLOAT_EQ(engine()->midi[1].first, -1.0f);
    EXPECT_DOUBLE_EQ(component->getParamNormalized(202064), 1.0);
}

// Unit 0 is the root and unit i + 1 stands for module i, which is why unit 3 is compared with
// module 2. Only the root carries the program list; module units answer -1 for theirs.
TEST_F(VST3Component, UnitsProgramsAndMidiMapping)
{
    const int modules = engine()->getNumModules();
    ASSERT_GT(modules, 2);
    EXPECT_EQ(component->getUnitCount(), modules + 1);
    UnitInfo unit{};
    ASSERT_EQ(component->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(text8(unit.name), "Root");
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_EQ(unit.programListId, 0);
    ASSERT_EQ(component->getUnitInfo(3, unit), kResultOk);
    EXPECT_EQ(unit.id, 3);
    EXPECT_EQ(unit.parentUnitId, 0);
    EXPECT_EQ(unit.programListId, -1);
    // The unit's name follows a preference, so the expected text is chosen by the same setting
    // instead of relying on its default.
    const AudioPrefEnum* shortNames = engine()->getPreference("ShortModuleName");
    const KT_ModuleInfo* module = engine()->getModuleInfo(2);
    EXPECT_EQ(text8(unit.name), shortNames && shortNames->value ? module->shortNames : module->displayName);
    EXPECT_EQ(component->getUnitInfo(modules + 1, unit), kInvalidArgument);

    ProgramListInfo list{};
    ASSERT_EQ(component->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(text8(list.name), "program");
    EXPECT_EQ(list.programCount, 128);
    EXPECT_EQ(component->getProgramListInfo(1, list), kInvalidArgument);
    String128 name{};
    ASSERT_EQ(component->getProgramName(0, 7, name), kResultOk);
    EXPECT_EQ(text8(name), "Program 7");
    // Only the root can be selected; a module's unit is refused although getUnitInfo knows it.
    EXPECT_EQ(component->selectUnit(0), kResultOk);
    EXPECT_EQ(component->selectUnit(2), kInvalidArgument);

    ParamID id = 0;
    // Channel 2 and controller 7 give 200000 + 7 * 16 + 2 = 200114. kPitchBend is 129, so on
    // channel 0 it gives 202064, the identifier that the conversions turn into a pitch bend event.
    ASSERT_EQ(component->getMidiControllerAssignment(0, 2, 7, id), kResultOk);
    EXPECT_EQ(id, 200114u);
    ASSERT_EQ(component->getMidiControllerAssignment(0, 0, kPitchBend, id), kResultOk);
    EXPECT_EQ(id, 202064u);

    // Under Cubase, matched here in lower case, the program list calls are answered as not
    // implemented. The root unit nevertheless goes on naming list 0.
    restart("cubase");
    EXPECT_EQ(component->getProgramListCount(), 0);
    EXPECT_EQ(component->getProgramListInfo(0, list), kNotImplemented);
    EXPECT_EQ(component->getProgramName(0, 7, name), kNotImplemented);
    ASSERT_EQ(component->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.programListId, 0);
}

// With several interface bases, each face may have its own address in the object. COM identity
// requires that asking any of them for FUnknown gives the same pointer, so that a host can tell
// two faces belong to one object.
TEST_F(VST3Component, AnswersEveryFaceAndNoOther)
{
    FUnknown* self = nullptr;
    {
        void* obj = nullptr;
        ASSERT_EQ(component->queryInterface(FUnknown::iid, &obj), kResultOk);
        self = static_cast<FUnknown*>(obj);
        // Gives back the reference queryInterface added. The pointer stays valid for the
        // comparisons because the fixture still holds the component.
        self->release();
    }
    const TUID* faces[] = {&IEditController::iid, &IMidiMapping::iid, &IUnitInfo::iid, &nks::INKS1Plugin::iid,
        &nks::INKSMetadataPlugin::iid, &IAudioProcessor::iid, &IProcessContextRequirements::iid, &IComponent::iid,
        &IPluginBase::iid, &IConnectionPoint::iid};
    for (const TUID* iid : faces) {
        void* obj = nullptr;
        ASSERT_EQ(component->queryInterface(*iid, &obj), kResultOk);
        FUnknown* face = static_cast<FUnknown*>(obj);
        void* back = nullptr;
        ASSERT_EQ(face->queryInterface(FUnknown::iid, &back), kResultOk);
        EXPECT_EQ(back, self) << "one identity for every face";
        static_cast<FUnknown*>(back)->release();
        face->release();
    }
    // Starts as a non-null value to prove that a refused query clears the pointer and doesn't just
    // leave it alone.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(component->queryInterface(IPlugView::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(component->createView("view"), nullptr);
    EXPECT_TRUE(component->isTypeOf("AudioEffect"));
    EXPECT_STREQ(component->isA(), "KT_VST3_Processor");
}

// The case of the two letters picks the operation: 'N','I' reads a value, 'N','i' describes the
// property and 'n','i' writes it. A query returns 1 when it is answered, and 0 for a null buffer,
// a wrong size or an unknown selector.
TEST_F(VST3Component, NKSPropertiesAndNotifications)
{
    int32 i32 = -1;
    int64 i64 = -1;
    EXPECT_EQ(component->query(nks::makeSelector('N', 'I', 12), 4, &i32), 1);
    EXPECT_EQ(i32, 3);
    EXPECT_EQ(component->query(nks::makeSelector('N', 'I', 13), 4, &i32), 1);
    EXPECT_EQ(i32, 0);
    EXPECT_EQ(component->query(nks::makeSelector('N', 'I', 32), 8, &i64), 1);
    EXPECT_EQ(i64, 2);
    EXPECT_EQ(component->query(nks::makeSelector('N', 'I', 32), 8, nullptr), 0);
    nks::PropertyDescription d{};
    EXPECT_EQ(component->query(nks::makeSelector('N', 'i', 12), sizeof d, &d), 1);
    EXPECT_EQ(d.size, 4u);
    // A property can be described as unsupported and still be readable, as number 12 was above.
    EXPECT_FALSE(d.supported);
    EXPECT_EQ(component->query(nks::makeSelector('N', 'i', 32), sizeof d, &d), 1);
    EXPECT_EQ(d.size, 8u);
    EXPECT_TRUE(d.supported);
    EXPECT_EQ(component->query(nks::makeSelector('X', 'X', 1), 0, nullptr), 0);

    int32 mode = 2;
    // The capture spans both writes, so the single line expected also shows that the one refused
    // for its size of 8 printed nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(component->query(nks::makeSelector('n', 'i', 13), 4, &mode), 1);
    EXPECT_EQ(component->query(nks::makeSelector('n', 'i', 13), 8, &mode), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Set the plugin to compact view\n");
    EXPECT_EQ(component->query(nks::makeSelector('N', 'I', 13), 4, &i32), 1);
    EXPECT_EQ(i32, 0) << "the written view mode is not stored";
}

// The bytes in the stream are decoded again and compared with the structure the component kept, so
// writing and reading must agree on every compared field. Entries are keyed by publishedIndex, the
// same number the host uses as parameter identifier.
TEST_F(VST3Component, NKSMetadataDescribesThePublishedParameters)
{
    EXPECT_EQ(component->writeMetadata(nullptr), kResultFalse);
    IPtr<MemoryStream> stream = owned(new MemoryStream);
    ASSERT_EQ(component->writeMetadata(stream.get()), kResultOk);
    std::vector<uint8_t> bytes(stream->getData(), stream->getData() + stream->getSize());
    nks::metadata::v1::Metadata decoded;
    ASSERT_TRUE(nks::metadata::deserialize(bytes, decoded));
    ASSERT_NE(component->getLastMetadata(), nullptr);
    EXPECT_EQ(decoded, *component->getLastMetadata());

    const KT_parameter* mode = engine()->getParamInfo(engine()->param("Gain", "Mode"));
    const KT_parameter* level = engine()->getParamInfo(engine()->param("Gain", "Level"));
    const auto& info = decoded.parameterDescriptiveInfo;
    ASSERT_TRUE(info.count(uint32_t(mode->publishedIndex)));
    const auto& m = info.at(uint32_t(mode->publishedIndex));
    EXPECT_EQ(m.type, 3);
    EXPECT_EQ(m.style, 5);
    // A parameter with value names lists one for each step, in step order; Level has none and
    // reports a count of 0.
    EXPECT_EQ(m.valueCount, 4);
    EXPECT_EQ(m.displayValues, (std::vector<std::string>{"Off", "Low", "Mid", "High"}));
    const auto& l = info.at(uint32_t(level->publishedIndex));
    EXPECT_EQ(l.type, 0);
    EXPECT_EQ(l.style, 1);
    EXPECT_EQ(l.valueCount, 0);
    EXPECT_TRUE(decoded.parameterNavigation.groups.empty());
}

// The queue keeps notices only while an editor is open. The first change is therefore dropped, not
// saved up for an editor that opens later, while those made after open(true) wait until they are
// taken.
TEST_F(VST3Component, ChangesFromTheHostWaitForTheOpenEditorsTick)
{
    KT_EditorNoticeQueue& notices = component->editorNotices();
    const int level = engine()->param("Gain", "Level");
    const KT_parameter* record = engine()->getParamInfo(level);
    ASSERT_NE(record, nullptr);
    std::vector<std::pair<int32_t, int32_t>> seen;
    // Empties the queue into seen, replacing what the previous call found. The returned flag
    // doesn't say whether notices came: it is false both for the empty queue and for the one that
    // delivers two.
    const auto take = [&] {
        seen.clear();
        return notices.take([&](const KT_EditorNoticeQueue::Notice& n) { seen.emplace_back(n.code, n.value); });
    };
    const auto has = [&](int32_t code, int32_t value) {
        return std::find(seen.begin(), seen.end(), std::make_pair(code, value)) != seen.end();
    };
    component->setParamNormalized(ParamID(record->publishedIndex), 0.25);
    EXPECT_FALSE(take());
    EXPECT_TRUE(seen.empty()) << "nothing waits while no editor is open";

    notices.open(true);
    component->setParamNormalized(ParamID(record->publishedIndex), 0.75);
    component->setParamNormalized(400001, 9.0 / 127.0);
    EXPECT_FALSE(take());
    EXPECT_TRUE(has(KT_EditorNoticeQueue::kParameter, level)) << "by engine index";
    EXPECT_TRUE(has(KT_EditorNoticeQueue::kPreset, 0)) << "a program change";
    notices.open(false);
}

// Whatever the engine throws under an entry the host calls, a failed assertion's text included, stays inside it:
// one log line names the entry (a state's reading, the engine's load that takes it), and the host gets the entry's
// failure. The instance goes on afterwards.
TEST_F(VST3Component, AThrowUnderAHostsCallIsLoggedOnceAndAnsweredAsTheFailure)
{
    // The editor only gets as far as the engine with a host that lends a run loop.
    IPtr<vst3_host::HostRunLoop> loop = owned(new vst3_host::HostRunLoop);
    // Replaces the fixture's handler before the view is created, so that the view has the run loop
    // available when it is attached.
    IPtr<vst3_host::ComponentHandler> loopHandler = owned(new vst3_host::ComponentHandler(loop));
    ASSERT_EQ(component->setComponentHandler(loopHandler.get()), kResultOk);
    IPlugView* view = component->createView("editor");
    ASSERT_NE(view, nullptr);
    // The state has to be saved while no fault is set. Its product line is then changed to the
    // foreign name, which sends the reading through the adapter whose begin throws the reading
    // fault.
    IPtr<MemoryStream> saved = owned(new MemoryStream);
    ASSERT_EQ(component->getState(saved.get()), kResultOk);
    const std::string foreign = foreignState(std::string(saved->getData(), size_t(saved->getSize())));
    IPtr<MemoryStream> metadata = owned(new MemoryStream);
    ProcessData block{};
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    String128 text{};
    // Each row calls one entry and says whether it gave its failure answer. Entries without a
    // result code use a neutral value: 0 for a count or a parameter value, and the input itself
    // (0.25) for a conversion. The log prefix is made from the entry's name unless the row gives
    // its own, as setState does because the engine logs that failure.
    const struct {
        const char* entry;
        std::function<bool()> answersTheFailure;
        std::string caught = std::string(entry) + ": caught exception: "; // the line that names it
    } rows[] = {
        {"KT_VST3_Processor::setState", [&] {
             IPtr<vst3_host::ReadOnlySubStream> stream
                 = owned(new vst3_host::ReadOnlySubStream(foreign.data(), int64(foreign.size())));
             // Takes over the fault the loop below has set, so the reading throws the same text
             // that the log is searched for. It is cleared straight after the call, before the
             // answer is judged.
             engine()->readingFault = engine()->fault;
             const tresult answer = component->setState(stream.get());
             engine()->readingFault = nullptr;
             return answer == kResultFalse;
         }, "ERROR: KT_AudioMan::setStateInfo - "},
        {"KT_VST3_Processor::getParameterCount", [&] { return component->getParameterCount() == 0; }},
        {"KT_VST3_Processor::getParameterInfo", [&] {
             ParameterInfo info{};
             return component->getParameterInfo(0, info) == kInternalError;
         }},
        {"KT_VST3_Processor::getParamNormalized", [&] { return component->getParamNormalized(0) == 0.0; }},
        {"KT_VST3_Processor::normalizedParamToPlain",
            [&] { return component->normalizedParamToPlain(0, 0.25) == 0.25; }},
        {"KT_VST3_Processor::getParamStringByValue",
            [&] { return component->getParamStringByValue(0, 0.5, text) == kInternalError; }},
        {"KT_VST3_Processor::setParamNormalized",
            [&] { return component->setParamNormalized(0, 0.5) == kInternalError; }},
        {"KT_VST3_Processor::getUnitCount", [&] { return component->getUnitCount() == 0; }},
        {"KT_VST3_Processor::writeMetadata",
            [&] { return component->writeMetadata(metadata.get()) == kResultFalse; }},
        {"KT_VST3_Processor::setBusArrangements",
            [&] { return component->setBusArrangements(&stereo, 1, &stereo, 1) == kResultFalse; }},
        {"KT_VST3_Processor::setupProcessing",
            [&] { return component->setupProcessing(setup) == kInternalError; }},
        {"KT_VST3_Processor::process", [&] { return component->process(block) == kInternalError; }},
        {"KT_VST3_ViewInterface::attached", [&] {
             return view->attached(reinterpret_cast<void*>(uintptr_t(0x1234)), kPlatformTypeX11EmbedWindowID)
                 == kResultFalse;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        // A new capture for each row, so the count below covers this entry alone.
        LogCapture log;
        engine()->fault = "the engine failed";
        bool failed = false;
        // An exception that got through is recorded as a failure of this row; the fault is still
        // cleared afterwards and the remaining rows run.
        try {
            failed = row.answersTheFailure();
        } catch (...) {
            ADD_FAILURE() << "the throw left the entry into the host";
        }
        // Cleared before the checks, because the next row, the calls after the loop and the
        // teardown all need an engine that works.
        engine()->fault = nullptr;
        EXPECT_TRUE(failed);
        const std::string logged = log.take();
        size_t lines = 0;
        // Counts occurrences of the thrown text and moves on by one character after each hit, so a
        // failure logged at two levels would give 2.
        for (size_t at = logged.find("the engine failed"); at != std::string::npos;
             at = logged.find("the engine failed", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << logged;
        EXPECT_NE(logged.find(row.caught + "the engine failed"), std::string::npos) << logged;
    }

    // The instance goes on.
    EXPECT_EQ(component->getParameterCount(), n + 2081);
    // The same block that was answered with kInternalError in the loop is now accepted, so the
    // earlier throw left nothing behind that blocks processing.
    EXPECT_EQ(component->process(block), kResultOk);
    EXPECT_EQ(component->writeMetadata(metadata.get()), kResultOk);
    // The view can be removed even though attaching it failed. createView handed over a raw
    // pointer with a reference, so the test has to release it itself.
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
}
