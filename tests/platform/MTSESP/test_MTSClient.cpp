/*
 * Checks that a tuning client reports zero retuning without a master and the table's values while
 * a fake master is set.
 */
#include "MTSClient.h"

#include <gtest/gtest.h>

TEST(MTSClient, WithoutTuningLibraryThereIsNoMasterAndNotesStayUntuned)
{
    MTSClient* client = MTS_RegisterClient();
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(MTS_HasMaster(client));
    EXPECT_EQ(MTS_RetuningInSemitones(client, 60, -1), 0.0);
    MTS_DeregisterClient(client);
    EXPECT_FALSE(MTS_HasMaster(nullptr));
    MTS_DeregisterClient(nullptr);
}

TEST(MTSClient, FakeMasterRetunesEachNoteUntilRemoved)
{
    double table[128];
    // Entry i holds i hundredths of a semitone, so note 69 must give 0.69.
    for (int i = 0; i < 128; ++i)
        table[i] = 0.01 * i;
    MTSClient* client = MTS_RegisterClient();
    platform::setFakeTuningMaster(table);
    EXPECT_TRUE(MTS_HasMaster(client));
    EXPECT_DOUBLE_EQ(MTS_RetuningInSemitones(client, 69, -1), 0.69);
    // This note is outside the table's 0 to 127, so it must give 0.0 and not index the table.
    EXPECT_EQ(MTS_RetuningInSemitones(client, static_cast<char>(-3), -1), 0.0);
    platform::setFakeTuningMaster(nullptr);
    EXPECT_FALSE(MTS_HasMaster(client));
    EXPECT_EQ(MTS_RetuningInSemitones(client, 69, -1), 0.0);
    MTS_DeregisterClient(client);
}
