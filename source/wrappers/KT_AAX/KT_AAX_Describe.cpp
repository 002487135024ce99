/*
 * Describes the plug-in to an AAX host and supplies the procedures the host calls to create its
 * objects. GetEffectDescriptions makes sure the definition table is filled and walks it;
 * describeEffect then fills one effect per record, with describeComponent run for mono and for
 * stereo. The record index passes through all of these and selects the matching creation
 * procedure. Calls wrapped in KT_AAX_CHECK report a failure and carry on, while a missing
 * component descriptor or meter property map ends that effect.
 */
#include "KT_AAX_Describe.h"

#include "Brindlesky_AudioMan.h"
#include "KT_AAX_EffectGUI_Cocoa.h"
#include "KT_AAX_Parameters.h"
#include "KT_AAX_Render.h"
#include "KT_FourCC.h"
#include "KT_Log.h"
#include "KT_PluginDefinition.h"

#include <cstdio>
#include <array>
#include <atomic>
#include <utility>

namespace {

constexpr int kProcCount = 16;
// In AAX a field index is the position of a pointer in the context structure the render procedure
// receives, so these numbers and that structure's member order must agree.
constexpr AAX_CFieldIndex kFieldBypass = 0;
constexpr AAX_CFieldIndex kFieldMidiIn = 1;
constexpr AAX_CFieldIndex kFieldMidiOut = 2;
constexpr AAX_CFieldIndex kFieldTransport = 3;
constexpr AAX_CFieldIndex kFieldPrivateData = 4;
constexpr AAX_CFieldIndex kFieldAudioIn = 5;
constexpr AAX_CFieldIndex kFieldAudioOut = 6;
constexpr AAX_CFieldIndex kFieldBufferLength = 7;
constexpr AAX_CFieldIndex kFieldMeters = 8;
constexpr AAX_CFieldIndex kFieldSideChain = 9;

struct MeterDescription {
    AAX_CTypeID id;
    const char* name;
    int32_t type;
};

constexpr MeterDescription kMeters[] = {
    { AAX_FourCC("Min "), "Input", 0 },   { AAX_FourCC("MinL"), "LeftIn", 0 },   { AAX_FourCC("MinR"), "RightIn", 0 },
    { AAX_FourCC("MdsO"), "Output", 1 },  { AAX_FourCC("MdsL"), "LeftOut", 1 },  { AAX_FourCC("MdsR"), "RightOut", 1 },
};
// An id listed here also needs its entry in kMeters, which describeEffect registers with the
// effect; a mono component takes two of the six and a stereo one four.
constexpr AAX_CTypeID kMonoMeters[] = { AAX_FourCC("Min "), AAX_FourCC("MdsO") };
constexpr AAX_CTypeID kStereoMeters[] = { AAX_FourCC("MinL"), AAX_FourCC("MinR"), AAX_FourCC("MdsL"), AAX_FourCC("MdsR") };

std::atomic<int> sLiveObjects { 0 };

/** The effect parameters counted while they live, for ACFCanUnloadNow. */
class CountedParameters : public KT_AAX_Parameters {
public:
    // The base constructor runs before the increment, so if it throws, neither counter step
    // happens and the total stays balanced.
    explicit CountedParameters(const KT_PluginDefinition* definition) : KT_AAX_Parameters(definition) { ++sLiveObjects; }
    ~CountedParameters() override { --sLiveObjects; }
};

/** The editor objects likewise. */
class CountedEffectGUI : public KT_AAX_EffectGUI_Cocoa {
public:
    CountedEffectGUI() { ++sLiveObjects; }
    ~CountedEffectGUI() override { --sLiveObjects; }
};

// A creation procedure takes no arguments, so the record index is fixed as the template argument.
// The try block spans the whole body and turns an exception from construction into a logged null.
template <int I>
void* createEffectParameters()
try {
    debugPrint("Create %d", I);
    // The host receives an untyped pointer and converts it back to the AAX base class, so that
    // base's address must be the one returned; with several bases it can differ from the derived
    // object's.
    return static_cast<AAX_CEffectParameters*>(new CountedParameters(&getPluginDefinitions()[I]));
} catch (...) {
    KT_STD::logCurrentException("createEffectParameters");
    return nullptr;
}

template <int... I>
constexpr auto makeProcs(std::integer_sequence<int, I...>)
{
    // The pack expands in order, so entry 3 holds createEffectParameters<3> and the array position
    // equals the record index.
    return std::array<AAX_CCreateProc, sizeof...(I)> { &createEffectParameters<I>... };
}

constexpr auto kCreateProcs = makeProcs(std::make_integer_sequence<int, kProcCount>());

uint32_t category(int32_t kind)
{
    switch (kind) {
    case 0: return AAX_ePlugInCategory_SWGenerators;
    case 1: return AAX_ePlugInCategory_Delay;
    case 2:
    case 7: return AAX_ePlugInCategory_Modulation;
    case 3: return AAX_ePlugInCategory_Reverb;
    case 4:
    case 8: return AAX_ePlugInCategory_Harmonic;
    case 5: return AAX_ePlugInCategory_EQ;
    case 6: return AAX_ePlugInCategory_Dynamics;
    default: return AAX_ePlugInCategory_None;
    }
}

// Evaluates the call once and reports a failure without leaving the function, so later steps still
// run. The do-while makes it a single statement, which the unbraced if and else in
// describeComponent needs.
#define KT_AAX_CHECK(call, text)                                         \
    do {                                                                 \
        if ((call) != AAX_SUCCESS) AAX_ReportAssertion(__FILE__, __LINE__, text); \
    } while (0)

} // namespace

namespace KT_AAX {

AAX_CCreateProc createEffectParametersProc(int index)
{
    return index >= 0 && index < kProcCount ? kCreateProcs[size_t(index)] : nullptr;
}

void ensureDefinitions()
{
    // A zero code in the first record counts as an unfilled table; otherwise the records already
    // there are left alone.
    if (getPluginDefinitions()[0].pluginCode == 0) Brindlesky_registerDefinitions();
}

int liveObjects()
{
    return sLiveObjects.load();
}

AAX_Result faultResult(const char* call) noexcept
{
    KT_STD::logCurrentException(call);
    return AAX_ERROR_PLUGIN_FAULT;
}

void* createEffectGUI()
try {
    return static_cast<AAX_CEffectGUI*>(new CountedEffectGUI());
} catch (...) {
    KT_STD::logCurrentException("KT_AAX::createEffectGUI");
    return nullptr;
}

void describeComponent(AAX_EStemFormat stemFormat, AAX_IComponentDescriptor* component, int index)
{
    const KT_PluginDefinition& record = getPluginDefinitions()[index];
    // An unknown format is reported but still gets its fields and general properties; the function
    // leaves before adding the native id and render procedure.
    const bool knownFormat = stemFormat == AAX_eStemFormat_Mono || stemFormat == AAX_eStemFormat_Stereo;
    if (!knownFormat)
        AAX_ReportAssertion(__FILE__, __LINE__, "inStemFormat == AAX_eStemFormat_Mono || inStemFormat == AAX_eStemFormat_Stereo");
    const char* check = "err == AAX_SUCCESS";
    KT_AAX_CHECK(component->AddAudioIn(kFieldAudioIn), check);
    KT_AAX_CHECK(component->AddAudioOut(kFieldAudioOut), check);
    KT_AAX_CHECK(component->AddAudioBufferLength(kFieldBufferLength), check);
    // The side-chain port and the property further down depend on this one flag, so both are
    // requested or neither is.
    const bool sideChain = record.inputBusses == 2;
    if (sideChain) KT_AAX_CHECK(component->AddSideChainIn(kFieldSideChain), check);
    if (stemFormat == AAX_eStemFormat_Stereo)
        KT_AAX_CHECK(component->AddMeters(kFieldMeters, kStereoMeters, 4), check);
    else
        KT_AAX_CHECK(component->AddMeters(kFieldMeters, kMonoMeters, 2), check);
    KT_AAX_CHECK(component->AddDataInPort(kFieldBypass, 4, AAX_eDataInPortType_Unbuffered), check);

    // snprintf cuts each name to 31 characters plus the terminator. The longest suffix, " MIDI
    // Transport", takes 15, so a record name of up to 16 characters fits in all three.
    char midiIn[32], midiOut[32], transport[32];
    std::snprintf(midiIn, sizeof midiIn, "%s MIDI In", record.name);
    std::snprintf(midiOut, sizeof midiOut, "%s MIDI Out", record.name);
    std::snprintf(transport, sizeof transport, "%s MIDI Transport", record.name);
    KT_AAX_CHECK(component->AddMIDINode(kFieldMidiIn, AAX_eMIDINodeType_LocalInput, midiIn, 0xFFFF), "err == 0");
    KT_AAX_CHECK(component->AddMIDINode(kFieldMidiOut, AAX_eMIDINodeType_LocalOutput, midiOut, 0xFFFF), "err == 0");
    KT_AAX_CHECK(component->AddMIDINode(kFieldTransport, AAX_eMIDINodeType_Transport, transport, 0xFFFF), "err == 0");

    debugPrint("outDesc.AddPrivateData");
    KT_AAX_CHECK(component->AddPrivateData(kFieldPrivateData, 8, 0), check);
    debugPrint("/ outDesc.AddPrivateData");

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    if (!properties) {
        AAX_ReportAssertion(__FILE__, __LINE__, "properties");
        return;
    }
    const int32_t productCode = fourCC("yVrn");
    KT_AAX_CHECK(properties->AddProperty(AAX_eProperty_ManufacturerID, KT_AAX_Parameters::kManufacturerID), check);
    KT_AAX_CHECK(properties->AddProperty(AAX_eProperty_ProductID, productCode), check);
    KT_AAX_CHECK(properties->AddProperty(AAX_eProperty_InputStemFormat, stemFormat), check);
    KT_AAX_CHECK(properties->AddProperty(AAX_eProperty_OutputStemFormat, stemFormat), check);
    KT_AAX_CHECK(properties->AddProperty(AAX_eProperty_CanBypass, 1), check);
    if (sideChain) KT_AAX_CHECK(properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1), check);
    // Adding the stem format times 8 gives a record's mono and stereo variants different ids. The
    // sum is unsigned because signed overflow would be undefined. Saved sessions refer to these
    // ids, so changing the formula would stop them from finding the plug-in.
    const int32_t nativeID = int32_t(uint32_t(stemFormat) * 8u + uint32_t(record.pluginCode));
    debugPrint("aax NativeID %d", nativeID);
    if (!knownFormat) return;
    KT_AAX_CHECK(properties->AddProperty(AAX_eProperty_PlugInID_Native, nativeID), check);
    const AAX_CProcessProc render = stemFormat == AAX_eStemFormat_Mono ? &renderAudioMono : &renderAudioStereo;
    KT_AAX_CHECK(component->AddProcessProc_Native(render, properties, nullptr, nullptr, nullptr), check);
}

AAX_Result describeEffect(AAX_IEffectDescriptor* effect, int index)
{
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    if (!component) return AAX_ERROR_NULL_OBJECT;
    const KT_PluginDefinition& record = getPluginDefinitions()[index];
    const char* check = "err == AAX_SUCCESS";
    KT_AAX_CHECK(effect->AddName(record.name), check);
    debugPrint("AAX processCategory %d", record.type);
    KT_AAX_CHECK(effect->AddCategory(category(record.type)), check);

    // One descriptor serves both formats, so it is cleared before each fill; otherwise the stereo
    // fields would be added on top of the mono ones.
    KT_AAX_CHECK(component->Clear(), check);
    describeComponent(AAX_eStemFormat_Mono, component, index);
    KT_AAX_CHECK(effect->AddComponent(component), check);
    KT_AAX_CHECK(component->Clear(), check);
    describeComponent(AAX_eStemFormat_Stereo, component, index);
    KT_AAX_CHECK(effect->AddComponent(component), check);

    AAX_CCreateProc create = createEffectParametersProc(index);
    if (!create) {
        debugPrint(KT_LogLevel::error, "AAX: Invalid indexInPlugDef %d", index);
        create = createEffectParametersProc(0);
    }
    debugPrint("iProcPtr %X", unsigned(reinterpret_cast<uintptr_t>(create) & 0xFFFFFFFFu));
    KT_AAX_CHECK(effect->AddProcPtr(reinterpret_cast<void*>(create), AAX_eProcPtrID_Create_EffectParameters), check);
    debugPrint("Describing KT_AAX_EffectGUI_...");
    KT_AAX_CHECK(effect->AddProcPtr(reinterpret_cast<void*>(&createEffectGUI), AAX_eProcPtrID_Create_EffectGUI), check);

    for (const MeterDescription& meter : kMeters) {
        AAX_IPropertyMap* properties = effect->NewPropertyMap();
        if (!properties) return AAX_ERROR_NULL_OBJECT;
        KT_AAX_CHECK(properties->AddProperty(AAX_eProperty_Meter_Type, meter.type), check);
        KT_AAX_CHECK(properties->AddProperty(AAX_eProperty_Meter_Orientation, 0), check);
        KT_AAX_CHECK(effect->AddMeterDescription(meter.id, meter.name, properties), check);
    }
    return AAX_SUCCESS;
}

} // namespace KT_AAX

AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
try {
    debugPrint("GetEffectDescriptions()");
    if (!collection) return AAX_ERROR_NULL_OBJECT;
    KT_AAX::ensureDefinitions();
    const KT_PluginDefinition* records = getPluginDefinitions();
    AAX_Result result = AAX_SUCCESS;
    // A null or empty name ends the walk, so records must be contiguous. The count limit is tested
    // first to keep the index inside the table.
    for (int i = 0; i < kMaxPluginDefinitions && records[i].name && records[i].name[0]; ++i) {
        AAX_IEffectDescriptor* effect = collection->NewDescriptor();
        if (!effect) {
            result = AAX_ERROR_NULL_OBJECT;
            continue;
        }
        result = KT_AAX::describeEffect(effect, i);
        // An effect whose description failed is not handed to the collection, and the walk goes on
        // with the next record.
        if (result != AAX_SUCCESS) continue;
        char effectID[64];
        std::snprintf(effectID, sizeof effectID, "com.y-zo.%s.aax.effect.id", records[i].name);
        debugPrint("%d - %s", i, effectID);
        KT_AAX_CHECK(collection->AddEffect(effectID, effect), "err == AAX_SUCCESS");
    }
    collection->SetManufacturerName("y-zo");
    collection->AddPackageName("Brindlesky");
    collection->SetPackageVersion(1);
    debugPrint("GetEffectDescriptions() Done!");
    return result;
} catch (...) {
    return KT_AAX::faultResult("GetEffectDescriptions");
}
