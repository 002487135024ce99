/*
 * Exercises parameters, their manager, the base effect parameters and the description recorder
 * through their public calls, with no host present. A parameter joins a taper delegate, which maps
 * between real and normalized values, with a display delegate, which turns values into text, and
 * the tests drive both. For registration, a describe callback fills a recorded collection, which
 * is then inspected and searched by effect name and procedure selector.
 */
#include "AAX_CEffectParameters.h"
#include "AAX_Description.h"
#include "AAX_Exports.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PlatformAAX, ChunkDataFollowsTheFiftySixByteHeader)
{
    // The 64 bytes leave eight after offset 56, so the one-byte write below stays inside the
    // buffer.
    alignas(8) unsigned char bytes[64] = {};
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes);
    chunk->fData[0] = 'x';
    EXPECT_EQ(bytes[56], 'x');
    // The first character goes into the highest byte: 'y' is 0x79 and 'o', the last, is 0x6F.
    EXPECT_EQ(AAX_FourCC("y-zo"), 0x792D7A6Fu);
    EXPECT_EQ(uint32_t(AAX_eNotificationEvent_SessionBeingOpened), AAX_FourCC("AXso"));
}

TEST(PlatformAAX, DelegatesMapValuesBothWays)
{
    AAX_CParameter<int32_t> state("3", "States", 2, AAX_CStateTaperDelegate<int32_t>(0, 3),
                                  AAX_CNumberDisplayDelegate<int32_t>(2, 0), true);
    // The range 0 to 3 has three steps, so the default 2 normalizes to 2/3 and a normalized 1.0
    // comes back as 3.
    EXPECT_DOUBLE_EQ(state.GetNormalizedValue(), 2.0 / 3.0);
    state.UpdateNormalizedValue(1.0);
    EXPECT_EQ(state.GetValue(), 3);
    state.SetValueWithInt32(9);
    EXPECT_EQ(state.GetValue(), 3) << "the taper keeps values in range";

    AAX_CParameter<float> linear("a", "Level", 0.25f, AAX_CLinearTaperDelegate<float>(0.0f, 1.0f),
                                 AAX_CNumberDisplayDelegate<float>(2, 0), true);
    AAX_CString text;
    linear.GetValueString(32, &text);
    // 0.25 has an exact binary form, so two decimals show it without any rounding.
    EXPECT_STREQ(text.Get(), "0.25");
    linear.GetNormalizedValueString(0.5, 32, &text);
    EXPECT_STREQ(text.Get(), "0.50");

    AAX_CParameter<bool> bypass("MasterBypassID", "Master Bypass", false, AAX_CBinaryTaperDelegate<bool>(),
                                AAX_CBinaryDisplayDelegate<bool>("bypass", "on"), true);
    bypass.GetValueString(32, &text);
    EXPECT_STREQ(text.Get(), "bypass");
    bypass.UpdateNormalizedValue(1.0);
    bool on = false;
    EXPECT_TRUE(bypass.GetValueAsBool(&on));
    EXPECT_TRUE(on);
}

TEST(PlatformAAX, ManagerFindsByIndexAndIdentifier)
{
    AAX_CParameterManager manager;
    manager.AddParameter(new AAX_CParameter<float>("0", "A", 0.0f, AAX_CLinearTaperDelegate<float>(0, 1),
                                                   AAX_CNumberDisplayDelegate<float>(), true));
    // A null parameter is dropped, not stored: the count stays 1 and index 1 stays out of range.
    manager.AddParameter(nullptr);
    EXPECT_EQ(manager.NumParameters(), 1);
    EXPECT_EQ(manager.GetParameterByID("0"), manager.GetParameter(0));
    EXPECT_EQ(manager.GetParameterByID("1"), nullptr);
    EXPECT_EQ(manager.GetParameter(1), nullptr);
    EXPECT_EQ(manager.GetParameterByID(nullptr), nullptr);
}

TEST(PlatformAAX, BaseEffectParametersAnswerNeutrally)
{
    AAX_CEffectParameters effect;
    EXPECT_EQ(effect.Initialize(nullptr), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(effect.SetParameterNormalizedValue("none", 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
    AAX_CTypeID id = 0;
    EXPECT_EQ(effect.GetChunkIDFromIndex(0, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
}

namespace {
AAX_Result describeOne(AAX_ICollection* collection)
{
    AAX_IEffectDescriptor* effect = collection->NewDescriptor();
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    component->AddAudioIn(5);
    effect->AddComponent(component);
    // The same descriptor is emptied and reused, so AddComponent must have copied its fields;
    // otherwise field 5 would be gone from the first recorded component.
    component->Clear();
    component->AddAudioOut(6);
    effect->AddComponent(component);
    // Static, so the address registered below is still valid when the lookup returns it after this
    // function has ended.
    static int marker = 0;
    effect->AddProcPtr(&marker, AAX_eProcPtrID_Create_EffectParameters);
    return collection->AddEffect("one", effect);
}
} // namespace

TEST(PlatformAAX, RecorderKeepsEachComponentAsAdded)
{
    AAX_RecordedCollection collection;
    ASSERT_EQ(AAX_Library::registerPlugin(&collection, describeOne), AAX_SUCCESS);
    ASSERT_EQ(collection.effects.size(), 1u);
    const AAX_RecordedEffect& effect = *collection.effects[0].second;
    ASSERT_EQ(effect.components.size(), 2u);
    EXPECT_NE(effect.components[0].findField(5), nullptr);
    EXPECT_EQ(effect.components[0].findField(6), nullptr);
    EXPECT_NE(effect.components[1].findField(6), nullptr);
    void* proc = nullptr;
    EXPECT_EQ(AAX_Library::getClassFactory(&collection, "one", AAX_eProcPtrID_Create_EffectParameters, &proc),
              AAX_SUCCESS);
    EXPECT_NE(proc, nullptr);
    // An unknown effect name is reported with the same error as a null collection.
    EXPECT_EQ(AAX_Library::getClassFactory(&collection, "two", AAX_eProcPtrID_Create_EffectParameters, &proc),
              AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(AAX_Library::registerPlugin(nullptr, describeOne), AAX_ERROR_NULL_OBJECT);
}
