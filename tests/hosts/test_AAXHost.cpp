// An AAX host playing its part with the wrapper in process: it collects the
// effect descriptions, creates the effect parameters through the registered
// procedure, initialises them, resets the private data, renders through the
// registered render procedure with a built context array, saves and restores
// chunks (size before data, as hosts do), reads and writes the editor's custom
// data and sends notifications.
#include "DamagedStates.h"
#include "AAXHostObjects.h"

#include "AAX_CEffectGUI.h"
#include "AAX_CEffectParameters.h"
#include "AAX_Description.h"
#include "Brindlesky_AudioMan.h"
#include "KT_AAX_Describe.h"
#include "KT_AAX_Parameters.h"
#include "KT_AAX_Render.h"
#include "KT_AAX_ViewLink.h"
#include "KT_FourCC.h"
#include "KT_NameCell.h"
#include "KT_ParaMan.h"
#include "KT_PluginDefinition.h"
#include "KT_ProcessDescription.h"
#include "KT_PrivateViewProtocol.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"

#include "LogCapture.h"
#include "UnsmoothedParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// The chunk id used for saving and restoring below; GetChunkIDFromIndex must return the same one
// for index 0.
constexpr AAX_CTypeID kChunkID = AAX_FourCC("y-zo");

// Gives null for an index the component does not describe, which is how the tests check that a
// field is absent.
const AAX_RecordedField* field(const AAX_RecordedComponent& component, AAX_CFieldIndex index)
{
    return component.findField(index);
}

// A missing property is recorded as a failure and the test goes on, since a function that returns
// a value cannot use ASSERT. The value starts at -1, so nothing uninitialised is compared
// afterwards.
int32_t property(const AAX_RecordedPropertyMap& map, AAX_EProperty id)
{
    AAX_CPropertyValue value = -1;
    EXPECT_TRUE(map.GetProperty(id, &value)) << "property " << id;
    return value;
}

// Plays the editor's end of the link. It keeps the changed indices in order of arrival, counts
// preset notices and notes the calling thread of both kinds of call. Nothing here is locked, so a
// test must not let two threads report to it at the same time.
class ViewLinkProbe : public KT_AAX_ViewLink {
public:
    void extern_setParameter(int index, float, bool) override
    {
        changed.push_back(index);
        threads.push_back(std::this_thread::get_id());
    }
    void presentPresetChanged() override
    {
        ++presets;
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<int> changed;
    int presets = 0;
    std::vector<std::thread::id> threads;
};

// Builds a new wrapper instance for each test, as gtest constructs the fixture anew every time, so
// parameter values and posted packets do not carry over. Tests act as the host through instance
// and look behind it through params and engine.
class AAXHost : public ::testing::Test {
protected:
    // Each step needs the one before: the description supplies the create procedure, that makes
    // the instance, Initialize prepares it, and ResetFieldData stores the engine's address in
    // privateData. If an ASSERT fails here, gtest skips the test body but still runs TearDown.
    void SetUp() override
    {
        ASSERT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
        ASSERT_EQ(collection.effects.size(), 1u);
        effect = collection.effects[0].second;
        auto create = reinterpret_cast<AAX_CCreateProc>(effect->procPtr(AAX_eProcPtrID_Create_EffectParameters));
        ASSERT_NE(create, nullptr);
        instance.reset(static_cast<AAX_CEffectParameters*>(create()));
        params = static_cast<KT_AAX_Parameters*>(instance.get());
        // Packets posted for the bypass land in bypassValue, the same integer the render context
        // points at, so a posted bypass takes effect at the next render.
        controller.bypassField = &bypassValue;
        ASSERT_EQ(instance->Initialize(&controller), AAX_SUCCESS);
        // Field 4 is described as private data of 8 bytes, the size of the one pointer kept in it.
        ASSERT_EQ(instance->ResetFieldData(4, &privateData, sizeof privateData), AAX_SUCCESS);
        engine = params->getAudioMan();
        ASSERT_NE(engine, nullptr);
        // The field stores a KT_AudioMan pointer, so the engine is converted to that base before
        // the addresses are compared.
        ASSERT_EQ(privateData, static_cast<KT_AudioMan*>(engine));
    }
    void TearDown() override
    {
        // The instance is null when SetUp stopped before creating it. Otherwise it is
        // uninitialised before it is destroyed, while the controller it was given still exists.
        if (instance)
            instance->Uninitialize();
        instance.reset();
    }

    /** The first published parameter of a kind that passes the test, or -1. */
    template <class Pred>
    int findPublished(Pred pred)
    {
        // The argument true selects the numbering of published parameters; with false the same
        // calls count all the engine's parameters. An index found here must therefore be used with
        // true.
        for (int k = 0; k < engine->getNumParameters(true); ++k) {
            const KT_parameter* info = engine->getParamInfo(k, true);
            if (info && pred(*info))
                return k;
        }
        return -1;
    }
    int continuousParameter()
    {
        // Kinds 0 and 5 are the stepped ones, as StepsAndTypesFollowTheEngineKinds shows, so these
        // two kinds can take a value such as the middle of the range. The result is -1 when there
        // is none, which callers assert against before using it.
        return findPublished([](const KT_parameter& p) { return p.kind() == 1 || p.kind() == 2; });
    }

    /** Renders one block of the stereo (or mono) component with the host's buffers. */
    void render(int samples, bool stereo = true)
    {
        KT_AAX_AlgorithmContext context = block(samples, &privateData);
        // The render procedure takes a begin and an end pointer over an array of contexts, so a
        // single instance is passed as the array and the array plus one.
        void* instances[1] = { &context };
        renderProcedure(stereo)(instances, instances + 1);
    }
    /** The render procedure of the stereo (or mono) component. */
    AAX_CProcessProc renderProcedure(bool stereo = true)
    {
        // Follows the order in which the effect describes its components: mono at 0, stereo at 1.
        const AAX_RecordedComponent& component = effect->components[stereo ? 1 : 0];
        EXPECT_EQ(component.processes.size(), 1u);
        return component.processes[0].proc;
    }
    /** One instance's context for a block of the host's buffers, its engine read through engineField. */
    KT_AAX_AlgorithmContext block(int samples, KT_AudioMan** engineField)
    {
        // The context points at members of the fixture and copies nothing. Two contexts made one
        // after the other therefore share buffers, MIDI nodes and block length, and both see the
        // values of the later call.
        blockLength = samples;
        for (int c = 0; c < 2; ++c) {
            // Input keeps the samples a test put there and gains zeros only where it grows, so a
            // test may fill it before render. Output is cleared in full, so samples of an earlier
            // block cannot be mistaken for new ones.
            input[c].resize(size_t(samples), 0.0f);
            output[c].assign(size_t(samples), 0.0f);
            inputPointers[c] = input[c].data();
            outputPointers[c] = output[c].data();
        }
        KT_AAX_AlgorithmContext context {};
        context.masterBypass = &bypassValue;
        context.midiIn = &midiIn;
        context.midiOut = &midiOut;
        context.transport = &transportNode;
        // A pointer to the engine pointer: the algorithm looks the engine up through this field,
        // so a test can swap or remove the engine by changing what the field points at.
        context.engine = engineField;
        context.inputs = inputPointers;
        context.outputs = outputPointers;
        context.bufferLength = &blockLength;
        return context;
    }

    std::vector<unsigned char> saveChunk()
    {
        uint32_t size = 0;
        EXPECT_EQ(instance->GetChunkSize(kChunkID, &size), AAX_SUCCESS);
        // The queried size covers the text and its closing zero but not the header, which is added
        // here. The 0xEE filling makes a byte that GetChunk left alone visible.
        std::vector<unsigned char> bytes(AAX_kChunkHeaderSize + size, 0xEE);
        // Depends on the size query just made; without it GetChunk refuses, as
        // ChunkWithoutSizeQueryWritesNothingBeyondTheHeader shows.
        EXPECT_EQ(instance->GetChunk(kChunkID, reinterpret_cast<AAX_SPlugInChunk*>(bytes.data())), AAX_SUCCESS);
        return bytes;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    TempHome home;
    AAX_RecordedCollection collection;
    // Points at what collection recorded, as params points at the object instance owns, so neither
    // is released by the fixture.
    AAX_RecordedEffect* effect = nullptr;
    HostController controller;
    std::unique_ptr<AAX_CEffectParameters> instance;
    KT_AAX_Parameters* params = nullptr;
    Brindlesky_AudioMan* engine = nullptr;
    KT_AudioMan* privateData = nullptr;
    int32_t bypassValue = 0;
    int32_t blockLength = 0;
    HostTransport transport;
    HostMidiNode midiIn, midiOut, transportNode;
    std::vector<float> input[2], output[2];
    float* inputPointers[2] = {};
    float* outputPointers[2] = {};
};

} // namespace

// ---- description -----------------------------------------------------------------------------------------

TEST_F(AAXHost, DescribesOneDelayEffectWithMonoAndStereoComponents)
{
    EXPECT_EQ(collection.effects[0].first, "com.y-zo.Brindlesky.aax.effect.id");
    EXPECT_EQ(collection.manufacturer, "y-zo");
    ASSERT_EQ(collection.packages.size(), 1u);
    EXPECT_EQ(collection.packages[0], "Brindlesky");
    EXPECT_EQ(collection.packageVersion, 1u);
    ASSERT_EQ(effect->names.size(), 1u);
    EXPECT_EQ(effect->names[0], "Brindlesky");
    EXPECT_EQ(effect->category, 16u);
    ASSERT_EQ(effect->components.size(), 2u);

    // Holds what differs between the two components; the other values in the loop are the same for
    // both.
    struct Expect {
        int32_t stem;
        uint32_t nativeID;
        std::vector<AAX_CTypeID> meters;
    };
    // Must stay in the order of the effect's components, mono first. Mono carries one input and
    // one output meter, stereo two of each.
    const Expect expected[] = {
        { AAX_eStemFormat_Mono, 0x79567276u, { AAX_FourCC("Min "), AAX_FourCC("MdsO") } },
        { AAX_eStemFormat_Stereo, 0x795E727Eu,
          { AAX_FourCC("MinL"), AAX_FourCC("MinR"), AAX_FourCC("MdsL"), AAX_FourCC("MdsR") } },
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const AAX_RecordedComponent& component = effect->components[size_t(i)];
        ASSERT_EQ(component.processes.size(), 1u);
        const AAX_RecordedPropertyMap& map = component.processes[0].properties;
        // Property values are signed while four-character codes are unsigned, so the value is
        // converted before the comparison.
        EXPECT_EQ(uint32_t(property(map, AAX_eProperty_ManufacturerID)), AAX_FourCC("ZEvA"));
        EXPECT_EQ(uint32_t(property(map, AAX_eProperty_ProductID)), AAX_FourCC("yVrn"));
        EXPECT_EQ(property(map, AAX_eProperty_InputStemFormat), expected[i].stem);
        EXPECT_EQ(property(map, AAX_eProperty_OutputStemFormat), expected[i].stem);
        EXPECT_EQ(property(map, AAX_eProperty_CanBypass), 1);
        EXPECT_EQ(uint32_t(property(map, AAX_eProperty_PlugInID_Native)), expected[i].nativeID);
        // Passing null as the destination asks only whether the property is there.
        EXPECT_FALSE(map.GetProperty(AAX_eProperty_SupportsSideChainInput, nullptr));

        // Field indices follow the order of the members in KT_AAX_AlgorithmContext, from the
        // bypass at 0 to the buffer length at 7, with the meters after them. Moving a member
        // without its description would hand the algorithm the wrong pointer.
        ASSERT_NE(field(component, 8), nullptr);
        EXPECT_EQ(field(component, 8)->ids, expected[i].meters);
        EXPECT_EQ(field(component, 0)->kind, "dataInPort");
        // Four bytes, the size of the int32_t that the context's masterBypass points at.
        EXPECT_EQ(field(component, 0)->a, 4);
        EXPECT_EQ(field(component, 0)->b, uint32_t(AAX_eDataInPortType_Unbuffered));
        EXPECT_EQ(field(component, 1)->name, "Brindlesky MIDI In");
        EXPECT_EQ(field(component, 2)->name, "Brindlesky MIDI Out");
        EXPECT_EQ(field(component, 3)->name, "Brindlesky MIDI Transport");
        EXPECT_EQ(field(component, 3)->a, AAX_eMIDINodeType_Transport);
        EXPECT_EQ(field(component, 3)->b, 0xFFFFu);
        EXPECT_EQ(field(component, 4)->kind, "privateData");
        // Eight bytes hold one engine pointer, which ResetFieldData fills in.
        EXPECT_EQ(field(component, 4)->a, 8);
        EXPECT_EQ(field(component, 5)->kind, "audioIn");
        EXPECT_EQ(field(component, 6)->kind, "audioOut");
        EXPECT_EQ(field(component, 7)->kind, "bufferLength");
        EXPECT_EQ(field(component, 9), nullptr) << "no side chain for one input bus";
    }

    const std::pair<const char*, int32_t> meters[] = { { "Input", 0 },  { "LeftIn", 0 },  { "RightIn", 0 },
                                                       { "Output", 1 }, { "LeftOut", 1 }, { "RightOut", 1 } };
    ASSERT_EQ(effect->meters.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(effect->meters[i].name, meters[i].first);
        EXPECT_EQ(property(effect->meters[i].properties, AAX_eProperty_Meter_Type), meters[i].second);
        EXPECT_EQ(property(effect->meters[i].properties, AAX_eProperty_Meter_Orientation), 0);
    }
    EXPECT_EQ(effect->procPtr(AAX_eProcPtrID_Create_EffectGUI), reinterpret_cast<void*>(&KT_AAX::createEffectGUI));
    // The count is taken first and compared relatively, because the fixture's own instance may
    // already be part of it.
    const int live = KT_AAX::liveObjects();
    std::unique_ptr<AAX_CEffectGUI> gui(static_cast<AAX_CEffectGUI*>(KT_AAX::createEffectGUI()));
    EXPECT_NE(gui, nullptr);
    EXPECT_EQ(KT_AAX::liveObjects(), live + 1) << "an editor keeps the module loaded";
    gui.reset();
    EXPECT_EQ(KT_AAX::liveObjects(), live);
}

// Puts a second effect at record 1 and another at record 16. The walk over the table ends at the
// first empty record, so record 16 is not reached by GetEffectDescriptions and has to be described
// by a direct call.
TEST(AAXDescription, SideChainRecordsAndCategoriesAndFallbackProcedure)
{
    TempHome home;
    // Has to run before record 0 is copied as the pattern for the new ones.
    Brindlesky_registerDefinitions();
    // The table is the process's: the records added here go again, or later tests describe three effects.
    struct Restore {
        // Both copies are made when restore is constructed, before the table is changed. The
        // destructor puts them back even when an ASSERT leaves the test early.
        KT_PluginDefinition second = getPluginDefinitions()[1];
        KT_PluginDefinition sixteenth = getPluginDefinitions()[16];
        ~Restore()
        {
            setPluginDefinition(1, second);
            setPluginDefinition(16, sixteenth);
        }
    } restore;
    // Starts from a complete record, so the added effects differ from the first one just in the
    // members assigned below.
    KT_PluginDefinition record = getPluginDefinitions()[0];
    record.name = "Second";
    record.pluginCode = fourCC("ySec");
    record.type = 7;
    record.inputBusses = 2;
    ASSERT_TRUE(setPluginDefinition(1, record));
    record.name = "Third";
    record.type = 9;
    record.inputBusses = 1;
    ASSERT_TRUE(setPluginDefinition(16, record));

    AAX_RecordedCollection collection;
    ASSERT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
    ASSERT_EQ(collection.effects.size(), 2u) << "record 2 is empty: the table ends there";
    const AAX_RecordedEffect& second = *collection.effects[1].second;
    EXPECT_EQ(collection.effects[1].first, "com.y-zo.Second.aax.effect.id");
    // Type 7 is described as category 32, while the plug-in's own record gives 16 in the fixture's
    // description test.
    EXPECT_EQ(second.category, 32u);
    for (const AAX_RecordedComponent& component : second.components) {
        // The second input bus of this record adds field 9 and the matching property to both the
        // mono and the stereo component.
        ASSERT_NE(component.findField(9), nullptr);
        EXPECT_EQ(component.findField(9)->kind, "sideChainIn");
        EXPECT_EQ(property(component.processes[0].properties, AAX_eProperty_SupportsSideChainInput), 1);
    }
    // A create procedure is called without arguments and so cannot be told which effect is meant;
    // each table index therefore needs a procedure of its own.
    EXPECT_EQ(second.procPtr(AAX_eProcPtrID_Create_EffectParameters),
              reinterpret_cast<void*>(KT_AAX::createEffectParametersProc(1)));

    AAX_RecordedEffect beyond;
    LogCapture log;
    // Index 16 is answered with success and a log line. The category stays 0 and the create
    // procedure is the one of index 0, so the host still gets a procedure it can call.
    EXPECT_EQ(KT_AAX::describeEffect(&beyond, 16), AAX_SUCCESS);
    EXPECT_NE(log.take().find("AAX: Invalid indexInPlugDef 16"), std::string::npos);
    EXPECT_EQ(beyond.category, 0u);
    EXPECT_EQ(beyond.procPtr(AAX_eProcPtrID_Create_EffectParameters),
              reinterpret_cast<void*>(KT_AAX::createEffectParametersProc(0)));

    AAX_RecordedEffect noComponents;
    // Each failure is tried on a fresh descriptor, so the second call cannot fail because of what
    // the first one left behind.
    noComponents.failNewComponent = true;
    EXPECT_EQ(KT_AAX::describeEffect(&noComponents, 0), AAX_ERROR_NULL_OBJECT);
    AAX_RecordedEffect noMeterMaps;
    noMeterMaps.failNewPropertyMap = true;
    EXPECT_EQ(KT_AAX::describeEffect(&noMeterMaps, 0), AAX_ERROR_NULL_OBJECT);
}

// A collection that runs out of memory as it grows (the library side allocates each descriptor) is a fault the
// host is answered with, not a throw into it.
TEST(AAXDescription, ACollectionThatRunsOutOfMemoryIsAFaultNotAThrow)
{
    TempHome home;
    class FullCollection : public AAX_RecordedCollection {
    public:
        // Throws where the wrapper asks for the descriptor of its first effect, so the exception
        // starts inside the collection and passes through the wrapper's code.
        AAX_IEffectDescriptor* NewDescriptor() override { throw std::bad_alloc(); }
    } full;
    LogCapture log;
    // Starts as success, so the later comparison can hold only if the call really returned the
    // fault code.
    AAX_Result result = AAX_SUCCESS;
    try {
        result = GetEffectDescriptions(&full);
    } catch (...) {
        FAIL() << "the throw left GetEffectDescriptions into the host";
    }
    EXPECT_EQ(result, AAX_ERROR_PLUGIN_FAULT);
    const std::string text = log.take();
    EXPECT_NE(text.find("GetEffectDescriptions: caught exception: std::bad_alloc"), std::string::npos) << text;
}

// ---- parameters ------------------------------------------------------------------------------------------

TEST(AAXParameterIDs, HexadecimalBothWays)
{
    EXPECT_EQ(KT_AAX_Parameters::parameterID(0), "0");
    // The id is lower-case hexadecimal without a prefix: 26 is 1 * 16 + 10, hence 1a.
    EXPECT_EQ(KT_AAX_Parameters::parameterID(26), "1a");
    EXPECT_EQ(KT_AAX_Parameters::parameterID(255), "ff");
    // Parsing accepts both cases and stops at the first character that is no hex digit, so 10x
    // gives 16, and text without a leading digit gives 0, as null does. Values above 0x7fffffff
    // give -1: 80000000 is the first of them, and 1000000001 would wrap round to 1 if just the low
    // 32 bits were kept.
    const std::pair<const char*, int> cases[] = { { "1A", 26 }, { "1a", 26 }, { "ff", 255 }, { "10x", 16 },
                                                  { "xyz", 0 },  { "", 0 },   { nullptr, 0 },
                                                  { "7fffffff", 0x7fffffff }, { "80000000", -1 },
                                                  { "1000000001", -1 } };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(KT_AAX_Parameters::parseParameterID(text), value) << (text ? text : "null");
}

TEST_F(AAXHost, MasterBypassComesFirstAndEveryPublishedParameterFollowsByID)
{
    const AAX_CParameterManager& manager = instance->ParameterManager();
    // The bypass takes index 0 and meters are left out, so a host index does not match a published
    // index. The loop below therefore looks parameters up by id.
    AAX_IParameter* bypass = manager.GetParameter(0);
    ASSERT_NE(bypass, nullptr);
    EXPECT_STREQ(bypass->Identifier().Get(), "MasterBypassID");
    EXPECT_STREQ(bypass->Name().Get(), "Master Bypass");
    EXPECT_EQ(bypass->GetNumberOfSteps(), 2u);
    EXPECT_EQ(bypass->GetType(), AAX_eParameterType_Discrete);
    AAX_CString text;
    // Read before any change, so this is the text of the initial value; the next call asks for the
    // text of 1.0 without setting it.
    EXPECT_EQ(instance->GetParameterValueString("MasterBypassID", &text, 32), AAX_SUCCESS);
    EXPECT_STREQ(text.Get(), "bypass");
    EXPECT_EQ(instance->GetParameterStringFromValue("MasterBypassID", 1.0, &text, 32), AAX_SUCCESS);
    EXPECT_STREQ(text.Get(), "on");

    // Begins at 1 for the bypass and grows with each parameter found, so the final count also
    // rules out extra host parameters.
    int expected = 1;
    for (int k = 0; k < engine->getNumParameters(true); ++k) {
        const KT_parameter* info = engine->getParamInfo(k, true);
        ASSERT_NE(info, nullptr);
        AAX_IParameter* parameter = manager.GetParameterByID(KT_AAX_Parameters::parameterID(k).c_str());
        if (info->kind() == KT_parameter::kKindMeter) {
            EXPECT_EQ(parameter, nullptr) << "meters have no host parameter";
            continue;
        }
        ASSERT_NE(parameter, nullptr) << k;
        EXPECT_STREQ(parameter->Name().Get(), info->longName);
        EXPECT_TRUE(parameter->Automatable());
        ++expected;
    }
    EXPECT_EQ(manager.NumParameters(), expected);
    // The report was made during SetUp. The last one counts, as a host goes by the most recent
    // latency it was told.
    ASSERT_FALSE(controller.latencies.empty());
    EXPECT_EQ(controller.latencies.back(), int32_t(engine->getPluginConfig()->latencySamples));
}

TEST_F(AAXHost, StepsAndTypesFollowTheEngineKinds)
{
    const AAX_CParameterManager& manager = instance->ParameterManager();
    int checked = 0;
    for (int k = 0; k < engine->getNumParameters(true); ++k) {
        const KT_parameter* info = engine->getParamInfo(k, true);
        AAX_IParameter* parameter = manager.GetParameterByID(KT_AAX_Parameters::parameterID(k).c_str());
        // Meters have no host parameter and are passed over.
        if (!parameter)
            continue;
        SCOPED_TRACE(info->longName);
        const int kind = info->kind();
        if (kind == 0 || kind == 5) {
            // Whole values including both ends: a range from 0 to 3 gives 4 steps. The cast goes
            // through int32_t first, because converting a negative float straight to an unsigned
            // type is undefined.
            EXPECT_EQ(parameter->GetNumberOfSteps(), uint32_t(int32_t(info->max - info->min + 1.0f)));
            EXPECT_EQ(parameter->GetType(), AAX_eParameterType_Discrete);
            const KT_NameCell* names = nullptr;
            const int count = engine->getValueStrings(k, &names, true);
            int32_t value = 0;
            parameter->GetValueAsInt32(&value);
            // Names are stored from the minimum upwards, so with a minimum of 1 the value 2 uses
            // names[1]. The check is skipped when the list is too short for the current value.
            if (count > 0 && value - int32_t(info->min) < count) {
                AAX_CString text;
                parameter->GetValueString(64, &text);
                EXPECT_STREQ(text.Get(), names[value - int32_t(info->min)].text);
            }
        } else {
            // A hundred steps per unit of the range, cut to a whole number: 0 to 2.5 gives 250.
            EXPECT_EQ(parameter->GetNumberOfSteps(), uint32_t(int32_t((info->max - info->min) * 100.0f)));
        }
        ++checked;
    }
    // Keeps the test from passing when the loop found no parameter to look at.
    EXPECT_GT(checked, 0);
}

TEST_F(AAXHost, HostChangesReachTheEngineAndTheBypassGoesToTheAlgorithm)
{
    const int k = continuousParameter();
    ASSERT_GE(k, 0);
    const KT_parameter* info = engine->getParamInfo(k, true);
    const std::string id = KT_AAX_Parameters::parameterID(k);
    int32_t changes = 0;
    ASSERT_EQ(instance->SetParameterNormalizedValue(id.c_str(), 0.5), AAX_SUCCESS);
    // The normalised value maps linearly to the engine's range: with a range from -20 to 20, 0.5
    // gives 0.
    EXPECT_FLOAT_EQ(engine->getParameterValue(k, true), info->min + (info->max - info->min) * 0.5f);
    instance->GetNumberOfChanges(&changes);
    // SetUp leaves the counter at 0, and one host change adds one.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(instance->SetParameterNormalizedValue("zz-unknown", 0.5), AAX_ERROR_INVALID_PARAMETER_ID);

    const float before = engine->getParameterValue(k, true);
    ASSERT_EQ(instance->SetParameterNormalizedValue("MasterBypassID", 1.0), AAX_SUCCESS);
    // The bypass is handled in the wrapper and leaves the engine's parameter as it was. It is kept
    // as a pending change until GenerateCoefficients posts it.
    EXPECT_EQ(engine->getParameterValue(k, true), before);
    EXPECT_TRUE(params->isBypassChanged());
    // Makes the controller turn the packet down; the pending flag has to survive that, or the
    // bypass would be lost for the algorithm.
    controller.refusePackets = true;
    EXPECT_EQ(instance->GenerateCoefficients(), AAX_ERROR_NULL_OBJECT);
    EXPECT_TRUE(params->isBypassChanged()) << "a failed post is retried";
    controller.refusePackets = false;
    EXPECT_EQ(instance->GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_FALSE(params->isBypassChanged());
    EXPECT_EQ(bypassValue, 1);
    // The refused attempt left no entry, so there is a single post, and it went to field 0, the
    // bypass port.
    ASSERT_EQ(controller.posts.size(), 1u);
    EXPECT_EQ(controller.posts[0], 0);
    EXPECT_EQ(instance->GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ(controller.posts.size(), 1u) << "nothing to post without a change";
}

TEST_F(AAXHost, EngineChangesAndPresetLoadsReachTheHostAndTheEditor)
{
    const int k = continuousParameter();
    ASSERT_GE(k, 0);
    const KT_parameter* info = engine->getParamInfo(k, true);
    AAX_IParameter* parameter = instance->ParameterManager().GetParameterByID(KT_AAX_Parameters::parameterID(k).c_str());
    // Setting the engine's value does not tell the host by itself; the callback on the next line
    // carries it over. Code 1 reports one parameter by its engine index, which is why ParamID is
    // passed and not the published index k.
    engine->setParameterValue(k, true, info->max);
    KT_AAX_Parameters::audioManHostCallback(1, info->ParamID, params);
    EXPECT_DOUBLE_EQ(parameter->GetNormalizedValue(), 1.0);

    ViewLinkProbe probe;
    // Registers the editor by pointer, 8 bytes long. A size of 0 with null takes the registration
    // back.
    ASSERT_EQ(instance->SetCustomData(KT_ViewProtocol::AAX::k_ViewInterface, 8, &probe), AAX_SUCCESS);
    // The host parameter stands at 1.0 at this point, so the drop to 0.0 shows that code 2
    // refreshed it without naming a parameter.
    engine->setParameterValue(k, true, info->min);
    KT_AAX_Parameters::audioManHostCallback(2, 0, params);
    EXPECT_DOUBLE_EQ(parameter->GetNormalizedValue(), 0.0);
    EXPECT_EQ(probe.presets, 1);
    // The probe is a local that is gone before TearDown runs, so it has to be unregistered within
    // the test.
    ASSERT_EQ(instance->SetCustomData(KT_ViewProtocol::AAX::k_ViewInterface, 0, nullptr), AAX_SUCCESS);
    KT_AAX_Parameters::audioManHostCallback(2, 0, params);
    EXPECT_EQ(probe.presets, 1);
}

// Changes reported away from the main thread (the render thread for MIDI-driven changes) wait for the
// engine's next tick on the main thread: the editor registered then hears of them, no one else.
TEST_F(AAXHost, EditorHearsOfOtherThreadsChangesOnlyAtTheMainThreadsTick)
{
    // Collects the engine parameters that have no published index, leaving out those of the data
    // kind. They are gathered in ascending order, which the comparison with the sorted refresh
    // relies on.
    int hidden = -1;
    std::vector<int> allHidden;
    for (int i = 0; i < engine->getNumParameters(false); ++i) {
        const KT_parameter* info = engine->getParamInfo(i, false);
        if (info && info->kind() != KT_parameter::kKindData && info->publishedIndex < 0) {
            allHidden.push_back(i);
            if (hidden < 0) hidden = i;
        }
    }
    ASSERT_GE(hidden, 0) << "the plug-in has engine parameters without a host parameter";
    const std::thread::id mainThread = std::this_thread::get_id();
    // Sends the given number of parameter reports and one preset report from a second thread. It
    // joins before returning, so the reports are complete before the next tick and the probe is
    // not used by two threads at once.
    const auto reportElsewhere = [&](int reports) {
        std::thread reporter([&] {
            for (int r = 0; r < reports; ++r) KT_AAX_Parameters::audioManHostCallback(1, hidden, params);
            KT_AAX_Parameters::audioManHostCallback(2, 0, params);
        });
        reporter.join();
    };

    ViewLinkProbe probe;
    ASSERT_EQ(instance->SetCustomData(KT_ViewProtocol::AAX::k_ViewInterface, 8, &probe), AAX_SUCCESS);
    KT_AAX_Parameters::audioManHostCallback(1, hidden, params);
    EXPECT_EQ(probe.changed, std::vector<int>{hidden}) << "on the main thread the editor hears at once";
    probe.changed.clear();
    // Forgets the call just made from the test itself, so the thread check further down covers the
    // delivery at the tick alone.
    probe.threads.clear();

    reportElsewhere(1);
    EXPECT_TRUE(probe.changed.empty());
    EXPECT_EQ(probe.presets, 0);
    // Runs on the test's thread, which delivers the waiting reports there; the recorded thread ids
    // confirm it.
    engine->timerTick();
    EXPECT_EQ(probe.changed, std::vector<int>{hidden});
    EXPECT_EQ(probe.presets, 1);
    for (std::thread::id id : probe.threads) EXPECT_EQ(id, mainThread);

    // More reports than the queue holds: one full refresh of every engine-only parameter.
    probe = {};
    reportElsewhere(1000);
    engine->timerTick();
    // The order of a refresh and repeated indices do not matter here, so the list is sorted and
    // stripped of duplicates before it is compared.
    std::vector<int> refreshed = probe.changed;
    std::sort(refreshed.begin(), refreshed.end());
    refreshed.erase(std::unique(refreshed.begin(), refreshed.end()), refreshed.end());
    EXPECT_EQ(refreshed, allHidden);
    // The preset report is delivered once, even though the parameter reports overflowed.
    EXPECT_EQ(probe.presets, 1);

    // An editor that left before the tick gets nothing, and nothing waits for the next one.
    probe = {};
    reportElsewhere(1);
    ASSERT_EQ(instance->SetCustomData(KT_ViewProtocol::AAX::k_ViewInterface, 0, nullptr), AAX_SUCCESS);
    engine->timerTick();
    ASSERT_EQ(instance->SetCustomData(KT_ViewProtocol::AAX::k_ViewInterface, 8, &probe), AAX_SUCCESS);
    // The same probe is registered again by now, so a report kept back by the previous tick would
    // arrive here.
    engine->timerTick();
    EXPECT_TRUE(probe.changed.empty());
    EXPECT_EQ(probe.presets, 0);
    ASSERT_EQ(instance->SetCustomData(KT_ViewProtocol::AAX::k_ViewInterface, 0, nullptr), AAX_SUCCESS);
}

TEST_F(AAXHost, ResetFieldDataRefusesOtherFieldsAndSetsTheRate)
{
    // Starts as null, so any write by the refused call would show.
    KT_AudioMan* slot = nullptr;
    EXPECT_EQ(instance->ResetFieldData(3, &slot, 8), AAX_ERROR_INVALID_FIELD_INDEX);
    EXPECT_EQ(slot, nullptr);
    // These values come from SetUp, where the instance was initialised and reset with the
    // controller's rate; the refused call has no part in them.
    EXPECT_EQ(engine->getProcessInfo()->sampleRateInt, 48000);
    EXPECT_FLOAT_EQ(engine->getProcessInfo()->sampleTime, 1.0f / 48000.0f);
}

// ---- rendering -------------------------------------------------------------------------------------------

// AAX tells the effect parameters of no stop of the render: the host rebuilds the algorithm's data
// (ResetFieldData) before it renders again and uninitialises the effect at the end. A change that waited for a
// block of the earlier algorithm goes into the modules at that reset; afterwards changes wait for the new
// algorithm's blocks.
TEST_F(AAXHost, AChangeWaitingForABlockGoesInWhenTheHostResetsTheAlgorithm)
{
    KT_ParaMan* core = engine->getParaMan();
    ASSERT_NE(core, nullptr);
    EXPECT_TRUE(core->handsOver()) << "the algorithm may render on another thread from the reset on";
    // A smoothed parameter may approach its target over several blocks, which would rule out the
    // exact comparisons below. The index counts engine parameters, so it goes with false.
    const int index = kt_test::firstUnsmoothedContinuous(*engine);
    ASSERT_GE(index, 0);
    const KT_parameter* p = engine->getParamInfo(index, false);
    // Takes whichever end of the range the parameter is not at, so the new value is sure to differ
    // from the current one.
    const float value = core->getBlock()->values[index] == p->max ? p->min : p->max;
    // Renders away from the thread that sets the parameter, as a host does, and joins at once so
    // that the test itself has no race.
    std::thread([&] { render(64); }).join();
    engine->setParameterValue(index, false, value);
    // getBlock shows the values the modules work with, which may lag behind what setParameterValue
    // was given.
    EXPECT_NE(core->getBlock()->values[index], value) << "waits for the next block";

    ASSERT_EQ(instance->ResetFieldData(4, &privateData, sizeof privateData), AAX_SUCCESS);
    EXPECT_EQ(core->getBlock()->values[index], value);
    EXPECT_TRUE(core->handsOver());
    std::thread([&] { render(64); }).join();
    // A further block must not bring back the older value.
    EXPECT_EQ(core->getBlock()->values[index], value);
}

// The engine's bypass line reads before it writes, so it adds one sample to the reported latency.
TEST_F(AAXHost, BypassedStereoOutputIsTheInputDelayedByTheLatency)
{
    ASSERT_EQ(instance->SetParameterNormalizedValue("MasterBypassID", 1.0), AAX_SUCCESS);
    ASSERT_EQ(instance->GenerateCoefficients(), AAX_SUCCESS);
    // Setting the parameter is not enough for the algorithm: the value reaches the context through
    // the packet posted by GenerateCoefficients.
    ASSERT_EQ(bypassValue, 1);
    const int latency = int(engine->getPluginConfig()->latencySamples);
    constexpr int kBlock = 64;
    std::vector<float> left, right;
    for (int block = 0; block < 8; ++block) {
        // block() keeps existing input samples, so without this the impulses of the first block
        // would be repeated in the following ones.
        input[0].assign(kBlock, 0.0f);
        input[1].assign(kBlock, 0.0f);
        if (block == 0) {
            // Different positions, levels and signs on the two channels make swapped or mixed
            // channels visible.
            input[0][3] = 1.0f;
            input[1][5] = -0.5f;
        }
        render(kBlock);
        left.insert(left.end(), output[0].begin(), output[0].end());
        right.insert(right.end(), output[1].begin(), output[1].end());
    }
    // Eight blocks of 64 give 512 samples, so both delayed impulses fall inside the recording just
    // as long as the latency is at most 506.
    ASSERT_LT(size_t(latency + 5), left.size());
    // Every sample is compared, so the output must be silent apart from the impulse. With a
    // latency of 32, for example, the left one has to appear at sample 35 and the right one at 37.
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_FLOAT_EQ(left[i], i == size_t(3 + latency) ? 1.0f : 0.0f) << i;
        EXPECT_FLOAT_EQ(right[i], i == size_t(5 + latency) ? -0.5f : 0.0f) << i;
    }
}

TEST_F(AAXHost, MidiPassesThroughAndTransportFillsTheProcessRecord)
{
    // A note on, a note off and a controller message, at three different times within the 32
    // samples of the block.
    midiIn.packets = { { 0, 3, { 0x90, 60, 100, 0 }, false },
                       { 8, 3, { 0x80, 60, 0, 0 }, false },
                       { 16, 3, { 0xB0, 1, 64, 0 }, false } };
    // Gives the transport node something to answer with.
    transportNode.transport = &transport;
    // This tempo does not reach the engine as it stands: the process record is expected to hold
    // 120.0.
    transport.tempo = 5.0;
    transport.ticksPerQuarter = 0;
    transport.numerator = 6;
    transport.denominator = 8;
    transport.looping = true;
    transport.loopStart = 384;
    transport.loopEnd = 768;
    render(32);
    ASSERT_EQ(midiOut.posted.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(midiOut.posted[i].mTimestamp, midiIn.packets[i].mTimestamp);
        // Compares the fourth byte too, although these messages use three.
        EXPECT_EQ(std::memcmp(midiOut.posted[i].mData, midiIn.packets[i].mData, 4), 0);
    }
    const KT_ProcessInfo* info = engine->getProcessInfo();
    EXPECT_DOUBLE_EQ(info->tempo, 120.0);
    // Quarters per bar are numerator * 4 / denominator, so 6/8 gives 3.
    EXPECT_FLOAT_EQ(info->QuartersPerBar, 3.0f);
    EXPECT_DOUBLE_EQ(info->loopStartQuarter, 2.0) << "0 ticks per quarter counts as 192";
    // 768 ticks divided by 192 are 4 quarters, as 384 are 2 for the loop start.
    EXPECT_DOUBLE_EQ(info->loopEndQuarter, 4.0);
    EXPECT_EQ(info->loopActive, 1);

    transport.denominator = 0;
    transport.numerator = 3;
    render(32);
    // With 3 over 0 the result is 3 * 4 / 1 = 12, and no division by zero takes place.
    EXPECT_FLOAT_EQ(engine->getProcessInfo()->QuartersPerBar, 12.0f) << "a denominator of 0 counts as 1";
}

// A block whose engine throws (a failed assertion's text) stays inside the render procedure: logged, and the
// host's other instances of the same call still render.
TEST_F(AAXHost, AnInstanceWhoseBlockThrowsLeavesTheOtherInstancesRendering)
{
    // Throws a plain character pointer, which a handler for std::exception would not catch, so the
    // render procedure has to handle this type as well.
    class FailingEngine : public Brindlesky_AudioMan {
    public:
        FailingEngine()
            : Brindlesky_AudioMan(fourCC("yVrn"))
        {
        }
        void render() override { throw "Assert failed: the block"; }
    } failing;
    failing.engage();
    // A field of its own leads the first context to the failing engine, while the second one uses
    // the fixture's.
    KT_AudioMan* failingData = &failing;
    midiIn.packets = { { 0, 3, { 0x90, 60, 100, 0 }, false } };
    KT_AAX_AlgorithmContext first = block(64, &failingData);
    KT_AAX_AlgorithmContext second = block(64, &privateData);
    // The failing instance comes first: a procedure that gave up at the throw would leave the
    // second one without its block.
    void* instances[2] = { &first, &second };
    LogCapture log;
    try {
        renderProcedure()(instances, instances + 2);
    } catch (...) {
        ADD_FAILURE() << "the throw left the render procedure into the host";
    }
    failing.disengage();
    EXPECT_EQ(midiOut.posted.size(), 2u) << "each instance passed its MIDI on";
    const std::string text = log.take();
    EXPECT_NE(text.find("KT_AAX render: caught exception: Assert failed: the block"), std::string::npos) << text;
    render(64);
    // One packet per rendered instance: two from the joint call and one from this single render,
    // which shows the fixture's instance still works.
    EXPECT_EQ(midiOut.posted.size(), 3u);
}

TEST_F(AAXHost, MonoComponentFeedsHostChannelZeroAndRendersWithoutEngineSilently)
{
    render(64, false);
    // The engine's slot 1 receives the host's channel 0 in the mono component, for input and
    // output alike.
    EXPECT_EQ(engine->getProcessInfo()->inputs[1], inputPointers[0]);
    EXPECT_EQ(engine->getProcessInfo()->outputs[1], outputPointers[0]);

    // Empties the field the algorithm reads its engine from, so the next block runs without one.
    privateData = nullptr;
    // The input is all ones, so input copied through to the output would fail the check.
    input[0].assign(16, 1.0f);
    render(16);
    for (float x : output[0])
        EXPECT_EQ(x, 0.0f);
}

// ---- chunk -----------------------------------------------------------------------------------------------

TEST_F(AAXHost, ChunkCarriesHeaderAndTextWithItsZero)
{
    int32_t chunks = 0;
    EXPECT_EQ(instance->GetNumberOfChunks(&chunks), AAX_SUCCESS);
    // One chunk means index 0 is the valid one; index 1 is answered with an error.
    EXPECT_EQ(chunks, 1);
    AAX_CTypeID id = 0;
    EXPECT_EQ(instance->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
    EXPECT_EQ(id, kChunkID);
    EXPECT_EQ(instance->GetChunkIDFromIndex(1, &id), -20006);

    std::vector<unsigned char> bytes = saveChunk();
    const auto* chunk = reinterpret_cast<const AAX_SPlugInChunk*>(bytes.data());
    // Checked with ASSERT because the size is used below to index into the bytes.
    ASSERT_GT(chunk->fSize, 0);
    EXPECT_EQ(bytes.size(), AAX_kChunkHeaderSize + size_t(chunk->fSize) + 1) << "room for the text and its zero";
    EXPECT_EQ(chunk->fVersion, 1);
    EXPECT_EQ(chunk->fManufacturerID, AAX_FourCC("ZEvA"));
    EXPECT_EQ(chunk->fProductID, AAX_FourCC("yVrn"));
    EXPECT_EQ(chunk->fPlugInID, uint32_t(engine->getPluginID()));
    EXPECT_EQ(chunk->fChunkID, kChunkID);
    // The byte that follows the text would still be 0xEE from saveChunk if the wrapper had not
    // closed the text.
    EXPECT_EQ(bytes[56 + size_t(chunk->fSize)], 0);
    EXPECT_GT(std::strlen(chunk->fData), 0u);
    EXPECT_LE(std::strlen(chunk->fData), size_t(chunk->fSize)) << "the engine may pad its text with zeros";
    // rfind with position 0 looks at the start alone, so npos says that the text does not begin
    // with this header.
    EXPECT_EQ(std::string(chunk->fData).rfind("#pgm=", 0), std::string::npos);

    // Other chunk ids are answered and ignored.
    uint32_t size = 77;
    EXPECT_EQ(instance->GetChunkSize(AAX_FourCC("abcd"), &size), AAX_SUCCESS);
    EXPECT_EQ(size, 77u);
}

TEST_F(AAXHost, ChunkWithoutSizeQueryWritesNothingBeyondTheHeader)
{
    // There is room for the header and nothing more, so any text written would run past the end of
    // the vector.
    std::vector<unsigned char> bytes(AAX_kChunkHeaderSize, 0xEE);
    LogCapture log;
    EXPECT_EQ(instance->GetChunk(kChunkID, reinterpret_cast<AAX_SPlugInChunk*>(bytes.data())), AAX_ERROR_INVALID_ARGUMENT);
    // The header still states a length of 0, so whoever reads the chunk finds no data announced.
    EXPECT_EQ(reinterpret_cast<const AAX_SPlugInChunk*>(bytes.data())->fSize, 0);
    EXPECT_NE(log.take().find("stateInfoCache"), std::string::npos);
}

TEST_F(AAXHost, SetChunkRestoresEveryHostParameterAndComparesByHostChanges)
{
    const int k = continuousParameter();
    ASSERT_GE(k, 0);
    const std::string id = KT_AAX_Parameters::parameterID(k);
    AAX_IParameter* parameter = instance->ParameterManager().GetParameterByID(id.c_str());
    // The saved state holds 0.25; the later steps move to 0.75 so that a restore can be told from
    // no change.
    ASSERT_EQ(instance->SetParameterNormalizedValue(id.c_str(), 0.25), AAX_SUCCESS);
    std::vector<unsigned char> saved = saveChunk();
    const auto* chunk = reinterpret_cast<const AAX_SPlugInChunk*>(saved.data());

    bool equal = true;
    ASSERT_EQ(instance->SetParameterNormalizedValue(id.c_str(), 0.75), AAX_SUCCESS);
    EXPECT_EQ(instance->CompareActiveChunk(chunk, &equal), AAX_SUCCESS);
    // The host has changed a parameter since the chunk was saved, so the active state no longer
    // counts as equal.
    EXPECT_FALSE(equal);

    ASSERT_EQ(instance->SetChunk(kChunkID, chunk), AAX_SUCCESS);
    // The state travels as text, so the value may come back slightly rounded.
    EXPECT_NEAR(parameter->GetNormalizedValue(), 0.25, 1e-4);
    const KT_parameter* info = engine->getParamInfo(k, true);
    // The engine is checked as well as the host parameter, because a restore has to reach both.
    // The tolerance is scaled to the range, so it equals the normalised one.
    EXPECT_NEAR(engine->getParameterValue(k, true), info->min + (info->max - info->min) * 0.25f,
                (info->max - info->min) * 1e-4f);
    instance->CompareActiveChunk(chunk, &equal);
    EXPECT_TRUE(equal);
    ASSERT_EQ(instance->SetParameterNormalizedValue("MasterBypassID", 1.0), AAX_SUCCESS);
    instance->CompareActiveChunk(chunk, &equal);
    EXPECT_TRUE(equal) << "the bypass is no state change";

    std::vector<unsigned char> broken(saved);
    // Only the length in the header is spoilt; the data behind it is intact, so the refusal must
    // come from checking the size.
    reinterpret_cast<AAX_SPlugInChunk*>(broken.data())->fSize = -5;
    EXPECT_EQ(instance->SetChunk(kChunkID, reinterpret_cast<AAX_SPlugInChunk*>(broken.data())), AAX_ERROR_INVALID_ARGUMENT);

    // A damaged chunk is refused whole: the parameter keeps the value it has.
    ASSERT_EQ(instance->SetParameterNormalizedValue(id.c_str(), 0.75), AAX_SUCCESS);
    const auto damaged = kt_test::damagedStates(std::string(chunk->fData, size_t(chunk->fSize)));
    // Fixes the number of variants, so the loop cannot pass by having nothing to try.
    ASSERT_EQ(damaged.size(), 4u);
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        // Builds a chunk from the intact header, the damaged text and a closing zero. The length
        // written into the header leaves that zero out: 100 bytes of text give an fSize of 100 and
        // 101 bytes after the header.
        std::vector<unsigned char> copy(saved.begin(), saved.begin() + AAX_kChunkHeaderSize);
        copy.insert(copy.end(), bytes.begin(), bytes.end());
        copy.push_back(0);
        reinterpret_cast<AAX_SPlugInChunk*>(copy.data())->fSize = int32_t(bytes.size());
        EXPECT_EQ(instance->SetChunk(kChunkID, reinterpret_cast<AAX_SPlugInChunk*>(copy.data())),
            AAX_ERROR_INVALID_ARGUMENT);
        // The chunk was saved at 0.25, so a partly applied state could show up as a move away from
        // 0.75.
        EXPECT_NEAR(parameter->GetNormalizedValue(), 0.75, 1e-4);
    }
}

// ---- notifications ---------------------------------------------------------------------------------------

TEST_F(AAXHost, NotificationsSetTheLoadContextAndTheRenderMode)
{
    EXPECT_EQ(params->getLoadContext(), 0);
    LogCapture log;
    EXPECT_EQ(instance->NotificationReceived(AAX_eNotificationEvent_SessionBeingOpened, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(params->getLoadContext(), 2);
    std::vector<unsigned char> saved = saveChunk();
    // SetChunk writes the current load context into its log line, which is how the 2 set by the
    // opening session can be seen there.
    EXPECT_EQ(instance->SetChunk(kChunkID, reinterpret_cast<AAX_SPlugInChunk*>(saved.data())), AAX_SUCCESS);
    const std::string text = log.take();
    EXPECT_NE(text.find("KT_AAX_Parameters::NotificationReceived(AAX_eNotificationEvent_SessionBeingOpened, size:0)"),
              std::string::npos);
    EXPECT_NE(text.find("KT_AAX_Parameters::SetChunk (2)"), std::string::npos) << "an initial restore";

    EXPECT_EQ(instance->NotificationReceived(AAX_eNotificationEvent_PresetOpened, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(params->getLoadContext(), 1);
    EXPECT_EQ(instance->NotificationReceived(AAX_eNotificationEvent_TrackNameChanged, nullptr, 4), AAX_SUCCESS);
    // A notification that has nothing to do with loading leaves the context as the preset set it.
    EXPECT_EQ(params->getLoadContext(), 1);

    EXPECT_EQ(instance->NotificationReceived(AAX_eNotificationEvent_EnteringOfflineMode, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(engine->getRenderMode(), 1);
    EXPECT_EQ(instance->NotificationReceived(AAX_eNotificationEvent_ExitingOfflineMode, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(engine->getRenderMode(), 0);

    LogCapture unknown;
    // A type the wrapper does not know is logged by its four characters instead of a name.
    instance->NotificationReceived(AAX_FourCC("wxyz"), nullptr, 2);
    EXPECT_NE(unknown.take().find("NotificationReceived(wxyz, size:2)"), std::string::npos);
}

// ---- custom data -----------------------------------------------------------------------------------------

namespace {
uint32_t sizeOf(AAX_CEffectParameters& instance, uint32_t id)
{
    // The same four bytes serve both ways: the wrapper reads the id from them and overwrites it
    // with the size.
    uint32_t value = id, written = 0;
    EXPECT_EQ(instance.GetCustomData(KT_ViewProtocol::AAX::k_PropertySize, 4, &value, &written), AAX_SUCCESS);
    EXPECT_EQ(written, 4u);
    return value;
}
} // namespace

TEST_F(AAXHost, KeptStateIsReadTwiceAndOutlivesLaterStateRequests)
{
    std::vector<char> early(16, 'x');
    // Any value the call would not write by itself; it must still be there afterwards, because a
    // read before the size query returns success without delivering anything.
    uint32_t written = 99;
    LogCapture log;
    EXPECT_EQ(instance->GetCustomData(KT_ViewProtocol::AAX::k_State, 16, early.data(), &written), AAX_SUCCESS);
    EXPECT_NE(log.take().find("can not get k_State prior to size query"), std::string::npos);
    EXPECT_EQ(written, 99u);

    // The size query is what captures the state. Later reads hand out that copy and do not use it
    // up, so it can be fetched twice.
    const uint32_t size = sizeOf(*instance, KT_ViewProtocol::AAX::k_State);
    ASSERT_GT(size, 0u);
    std::vector<char> first(size), second(size);
    EXPECT_EQ(instance->GetCustomData(KT_ViewProtocol::AAX::k_State, size, first.data(), &written), AAX_SUCCESS);
    EXPECT_EQ(written, size);
    // Other state requests of this thread reuse the engine's text buffer; the kept text is our own.
    saveChunk();
    int length = 0;
    engine->getStateInfo(length, false, "#pgm=another header that changes the engine's buffer");
    EXPECT_EQ(instance->GetCustomData(KT_ViewProtocol::AAX::k_State, size, second.data(), &written), AAX_SUCCESS);
    EXPECT_EQ(first, second);

    // One byte too short: the read is refused as a whole and the buffer keeps its filling, so no
    // cut-off state is handed over.
    std::vector<char> small(size - 1, 'q');
    EXPECT_EQ(instance->GetCustomData(KT_ViewProtocol::AAX::k_State, size - 1, small.data(), &written), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(small, std::vector<char>(size - 1, 'q'));
}

TEST_F(AAXHost, RecordsAreCheckedAgainstTheHostsSizes)
{
    using namespace KT_ViewProtocol::AAX;
    // The editor's lists cover all engine parameters, not just the published ones, hence false.
    const uint32_t n = uint32_t(engine->getNumParameters(false));
    EXPECT_EQ(sizeOf(*instance, k_ParamInfoList), n * 264);
    EXPECT_EQ(sizeOf(*instance, k_ModuleList), uint32_t(engine->getNumModules()) * 72);
    EXPECT_EQ(sizeOf(*instance, k_ValueString), 308u);
    EXPECT_EQ(sizeOf(*instance, k_ProcessDescription), 1240u);
    EXPECT_EQ(sizeOf(*instance, k_AudioMan), 8u);
    // Ids other than the named requests are taken as engine parameter indices, and one outside the
    // range has the size 0.
    EXPECT_EQ(sizeOf(*instance, 999999), 0u) << "no such parameter";

    std::vector<unsigned char> list(n * 264);
    uint32_t written = 0;
    EXPECT_EQ(instance->GetCustomData(k_ParamInfoList, uint32_t(list.size()), list.data(), &written), AAX_SUCCESS);
    EXPECT_EQ(written, n * 264);
    // The second record starts at byte 264 and opens with its index. Reading a 1 there confirms
    // both the record length and the order.
    int32_t index1 = -1;
    std::memcpy(&index1, list.data() + 264, 4);
    EXPECT_EQ(index1, 1);
    // Room for one record, which is too little for the whole list; the filling shows that not even
    // the first record is written.
    std::vector<unsigned char> shortList(264, 0xAB);
    written = 0;
    EXPECT_EQ(instance->GetCustomData(k_ParamInfoList, 264, shortList.data(), &written), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(shortList, std::vector<unsigned char>(264, 0xAB));

    KT_ProcessDescription description;
    EXPECT_EQ(instance->GetCustomData(k_ProcessDescription, sizeof description, &description, &written), AAX_SUCCESS);
    EXPECT_STREQ(description.sub, "Brindlesky");
    KT_AudioMan* address = nullptr;
    EXPECT_EQ(instance->GetCustomData(k_AudioMan, 8, &address, &written), AAX_SUCCESS);
    EXPECT_EQ(address, static_cast<KT_AudioMan*>(engine));

    written = 0;
    EXPECT_EQ(instance->GetCustomData(k_ValueString, 0, nullptr, &written), AAX_SUCCESS);
    EXPECT_EQ(written, 308u) << "a null record is answered with its size";

    const int k = continuousParameter();
    // Value requests count engine parameters, so the published index k is translated to ParamID
    // first.
    const int global = engine->getParamInfo(k, true)->ParamID;
    // Cleared to zero, so the result text is empty until the wrapper fills it in.
    KT_ViewProtocol::AAXValueTextRecord record {};
    record.index = global;
    record.value = KT_ValueToString::Value::fromFloat(engine->getParameterValue(global, false));
    EXPECT_EQ(instance->GetCustomData(k_ValueString, sizeof record, &record, &written), AAX_SUCCESS);
    EXPECT_EQ(written, 308u);
    EXPECT_STRNE(record.result.value, "");
    EXPECT_EQ(record.index, global) << "the request fields are left as they came";

    float value = 0.0f;
    EXPECT_EQ(sizeOf(*instance, uint32_t(global)), 4u);
    EXPECT_EQ(instance->GetCustomData(uint32_t(global), 4, &value, &written), AAX_SUCCESS);
    EXPECT_EQ(value, engine->getParameterValue(global, false));
    EXPECT_EQ(instance->GetCustomData(999999, 4, &value, &written), AAX_ERROR_INVALID_PARAMETER_ID);

    const float before = engine->getParameterValue(global, false);
    // Half the size of a float: the length is checked before the value is taken, so the parameter
    // must not move.
    const uint16_t half = 0xFFFF;
    EXPECT_EQ(instance->SetCustomData(uint32_t(global), 2, &half), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(engine->getParameterValue(global, false), before);
    const float maximum = engine->getParamInfo(global, false)->max;
    EXPECT_EQ(instance->SetCustomData(uint32_t(global), 4, &maximum), AAX_SUCCESS);
    EXPECT_EQ(engine->getParameterValue(global, false), maximum);
}

TEST_F(AAXHost, StateWrittenByTheEditorIsLoadedAndRepublished)
{
    const int k = continuousParameter();
    const std::string id = KT_AAX_Parameters::parameterID(k);
    AAX_IParameter* parameter = instance->ParameterManager().GetParameterByID(id.c_str());
    // The state is saved with the parameter at 0.0 and written back after it was moved to 1.0, the
    // far end of its range.
    ASSERT_EQ(instance->SetParameterNormalizedValue(id.c_str(), 0.0), AAX_SUCCESS);
    const uint32_t size = sizeOf(*instance, KT_ViewProtocol::AAX::k_State);
    std::vector<char> state(size);
    uint32_t written = 0;
    ASSERT_EQ(instance->GetCustomData(KT_ViewProtocol::AAX::k_State, size, state.data(), &written), AAX_SUCCESS);
    ASSERT_EQ(instance->SetParameterNormalizedValue(id.c_str(), 1.0), AAX_SUCCESS);
    ASSERT_EQ(instance->SetCustomData(KT_ViewProtocol::AAX::k_State, size, state.data()), AAX_SUCCESS);
    // Looks at the host's parameter and not at the engine's, which shows that loading the editor's
    // state also publishes the new values to the host.
    EXPECT_NEAR(parameter->GetNormalizedValue(), 0.0, 1e-4);
}
