#include "KT_InstanceRecs.h"
#include "KT_FourCC.h"
#include "KT_PreferencesAudio.h"
#include "KT_ProcessDescription.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

constexpr int32_t kCode = fourCC("yVrn");

TEST(InstanceRecs, CountsPerCodeAndRefusesTheThirtyThirdCode)
{
    KT_InstanceRec* first = KT_InstanceRecs::addInstance(kCode);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(KT_InstanceRecs::addInstance(kCode), first);
    EXPECT_EQ(first->numInstances, 2);
    EXPECT_EQ(KT_InstanceRecs::find(kCode), first);
    EXPECT_EQ(KT_InstanceRecs::find(0), nullptr);

    for (int code = 1; code <= 31; ++code)
        ASSERT_NE(KT_InstanceRecs::addInstance(code), nullptr) << code;
    EXPECT_EQ(KT_InstanceRecs::addInstance(1000), nullptr);
    EXPECT_EQ(KT_InstanceRecs::find(1000), nullptr);
    EXPECT_EQ(KT_InstanceRecs::addInstance(5)->numInstances, 2);
}

TEST(InstanceRecs, ClearAllDestroysPreferencesAndFreesEveryRecord)
{
    TempHome home;
    KT_InstanceRec* r = KT_InstanceRecs::addInstance(kCode);
    KT_ProcessDescription d;
    r->preferences = KT_PreferencesAudio::create(&d);
    r->midiPrograms = new std::vector<KT_MidiProgram>(1);
    r->midiProgramFolder.push_back("/x");
    LogCapture log;
    KT_InstanceRecs::clearAll();
    EXPECT_NE(log.take().find("KT_PreferencesAudio::destroy instance destroyed"), std::string::npos);
    EXPECT_EQ(KT_InstanceRecs::find(kCode), nullptr);
    EXPECT_EQ(r->preferences, nullptr);
    EXPECT_EQ(r->midiPrograms, nullptr);
    EXPECT_TRUE(r->midiProgramFolder.empty());
}

TEST(PreferencesAudioStandIn, OneStorePerProductWithTheEngineDefaults)
{
    KT_ProcessDescription a;
    KT_ProcessDescription b;
    std::snprintf(b.sub, sizeof b.sub, "Other");
    KT_PreferencesAudio* pa = KT_PreferencesAudio::create(&a);
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(KT_PreferencesAudio::create(&a), pa);
    EXPECT_NE(KT_PreferencesAudio::create(&b), pa);

    const AudioPrefStandIn* latency = pa->findPreference("BaseLatencyBuffer16");
    ASSERT_NE(latency, nullptr);
    EXPECT_STREQ(latency->getValueText(), "YES");
    EXPECT_EQ(latency->getEngineProperty(), 1);
    EXPECT_EQ(pa->findPreference("SmoothMidiCtrls")->getValue(), 1);

    EXPECT_EQ(pa->setPreference("BaseLatencyBuffer16", "MAYBE"), nullptr);
    EXPECT_EQ(pa->setPreference("BaseLatency", "NO"), nullptr);
    EXPECT_EQ(pa->setPreference("BaseLatencyBuffer16", "NO")->getValue(), 0);

    std::string name, value, report;
    EXPECT_TRUE(KT_PreferencesAudio::decodeIntercomMessage("SmoothMidiCtrls:SMOOTH", name, value));
    EXPECT_EQ(name, "SmoothMidiCtrls");
    EXPECT_EQ(value, "SMOOTH");
    EXPECT_FALSE(KT_PreferencesAudio::decodeIntercomMessage("no colon", name, value));
    EXPECT_TRUE(pa->getStateReport(report, "BaseLatencyBuffer16"));
    EXPECT_EQ(report, "BaseLatencyBuffer16:NO");
}
