/*
 * Checks the process-wide table that keeps one counted record per code. Adding a known code
 * returns the same record with a higher count, while a new code needs a free record and gets null
 * when there is none. Clearing releases what the records hold and makes the codes unknown again.
 */
#include "KT_InstanceRecs.h"
#include "KT_FourCC.h"
#include "KT_PreferencesAudio.h"
#include "KT_ProcessDescription.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

constexpr int32_t kCode = fourCC("yVrn");

namespace {

// The table is one per process: these tests start from an empty one and leave it empty, so the engines of
// later tests in the same process still find room for their code.
class InstanceRecs : public testing::Test {
protected:
    void SetUp() override { KT_InstanceRecs::clearAll(); }
    void TearDown() override { KT_InstanceRecs::clearAll(); }
    TempHome home;
};

} // namespace

TEST_F(InstanceRecs, CountsPerCodeAndRefusesTheThirtyThirdCode)
{
    KT_InstanceRec* first = KT_InstanceRecs::addInstance(kCode);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(KT_InstanceRecs::addInstance(kCode), first);
    EXPECT_EQ(first->numInstances, 2);
    EXPECT_EQ(KT_InstanceRecs::find(kCode), first);
    EXPECT_EQ(KT_InstanceRecs::find(0), nullptr);

    // kCode already takes one record, so codes 1 to 31 bring the table to 32 and 1000 is the first
    // one refused.
    for (int code = 1; code <= 31; ++code)
        ASSERT_NE(KT_InstanceRecs::addInstance(code), nullptr) << code;
    EXPECT_EQ(KT_InstanceRecs::addInstance(1000), nullptr);
    EXPECT_EQ(KT_InstanceRecs::find(1000), nullptr);
    // A full table still counts up a code it already has, since that takes no new record.
    EXPECT_EQ(KT_InstanceRecs::addInstance(5)->numInstances, 2);
}

TEST_F(InstanceRecs, ClearAllDestroysPreferencesAndFreesEveryRecord)
{
    KT_InstanceRec* r = KT_InstanceRecs::addInstance(kCode);
    KT_ProcessDescription d;
    r->preferences = KT_PreferencesAudio::getInstance(&d);
    r->midiPrograms = new std::vector<KT_MidiProgram>(1);
    r->midiProgramFolder.push_back("/x");
    LogCapture log;
    KT_InstanceRecs::clearAll();
    EXPECT_NE(log.take().find("KT_PreferencesAudio::destroy instance destroyed"), std::string::npos);
    EXPECT_EQ(KT_InstanceRecs::find(kCode), nullptr);
    // The record is read through the old pointer, so clearing must reset records in place and not
    // delete them.
    EXPECT_EQ(r->preferences, nullptr);
    EXPECT_EQ(r->midiPrograms.load(), nullptr);
    EXPECT_TRUE(r->midiProgramFolder.empty());
}
