#include "KT_FourCC.h"
#include "KT_PluginDefinition.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

const char* const kTestFeatures[] = { "audio-effect", "bbd", "analogue", "delay", "modeless", nullptr };

// The product's record, as a product registers it when it starts.
KT_PluginDefinition testProductDefinition()
{
    KT_PluginDefinition record;
    record.type = KT_PluginDefinition::kDelay;
    record.pluginCode = fourCC("yVrn");
    record.unused0 = 1;
    record.name = "Brindlesky";
    record.manufacturerCode = fourCC("ZEvA");
    record.makerName = "y-zo";
    record.inputBusses = 1;
    record.channelsPerBusMax = 2;
    record.channelsPerBusMin = 2;
    record.outputBusses = 1;
    record.editorWidth = 1040;
    record.editorHeight = 410;
    record.version = KT_VersionInfo(0x10002);
    record.description = "Stereo delay with colour stages";
    record.features = kTestFeatures;
    return record;
}

KT_PluginDefinition recordWithCode(const char* name, int32_t code)
{
    KT_PluginDefinition record;
    record.name = name;
    record.pluginCode = code;
    return record;
}

// The table is one per process: each test starts from empty records and gives back what the process held,
// so tests that run after these in the same process still find their products.
class PluginDefinitions : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kMaxPluginDefinitions; ++i) {
            mSaved[i] = getPluginDefinitions()[i];
            setPluginDefinition(i, KT_PluginDefinition {});
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < kMaxPluginDefinitions; ++i)
            setPluginDefinition(i, mSaved[i]);
    }

private:
    KT_PluginDefinition mSaved[kMaxPluginDefinitions];
};

} // namespace

TEST(FourCC, FirstCharacterIsTheMostSignificantByte)
{
    EXPECT_EQ(fourCC("yVrn"), 0x7956726e);
    EXPECT_EQ(fourCC("ZEvA"), 0x5a457641);
    EXPECT_EQ(fourCC("\xff\0\0\0"), static_cast<int32_t>(0xff000000u));
}

TEST_F(PluginDefinitions, EmptyRecordsHoldNoProduct)
{
    const KT_PluginDefinition* table = getPluginDefinitions();
    for (int i = 0; i < kMaxPluginDefinitions; ++i) {
        EXPECT_EQ(table[i].pluginCode, 0);
        EXPECT_STREQ(table[i].name, "");
        EXPECT_STREQ(table[i].makerName, "");
        EXPECT_STREQ(table[i].description, "");
        EXPECT_STREQ(table[i].supportAddress, "");
        EXPECT_EQ(table[i].version.text, "0.0.0");
        EXPECT_EQ(table[i].features, nullptr);
    }
    EXPECT_EQ(findPluginDefinition(fourCC("yVrn")), nullptr);
}

TEST_F(PluginDefinitions, RegisteredProductIsFoundByCodeAndName)
{
    ASSERT_TRUE(setPluginDefinition(0, testProductDefinition()));

    const KT_PluginDefinition* byCode = findPluginDefinition(fourCC("yVrn"));
    ASSERT_NE(byCode, nullptr);
    EXPECT_EQ(byCode, getPluginDefinitions());
    EXPECT_STREQ(byCode->name, "Brindlesky");
    EXPECT_STREQ(byCode->makerName, "y-zo");
    EXPECT_EQ(byCode->manufacturerCode, fourCC("ZEvA"));
    EXPECT_EQ(byCode->editorWidth, 1040);
    EXPECT_EQ(byCode->editorHeight, 410);
    EXPECT_EQ(byCode->version.major, 1);
    EXPECT_EQ(byCode->version.minor, 0);
    EXPECT_EQ(byCode->version.patch, 2);
    EXPECT_EQ(byCode->version.text, "1.0.2");
    EXPECT_STREQ(byCode->features[4], "modeless");
    EXPECT_EQ(byCode->features[5], nullptr);

    EXPECT_EQ(findPluginDefinitionByName("Brindlesky"), byCode);
    EXPECT_EQ(findPluginDefinitionByName("brindlesky"), nullptr);
    EXPECT_EQ(findPluginDefinitionByName(""), nullptr);
    EXPECT_EQ(findPluginDefinitionByName(nullptr), nullptr);
    EXPECT_EQ(findPluginDefinition(0), nullptr);
    EXPECT_EQ(findPluginDefinition(fourCC("xxxx")), nullptr);
}

TEST_F(PluginDefinitions, ScanStopsAtTheFirstEmptyRecord)
{
    ASSERT_TRUE(setPluginDefinition(0, testProductDefinition()));
    ASSERT_TRUE(setPluginDefinition(2, recordWithCode("Hidden", fourCC("hidn"))));
    EXPECT_EQ(findPluginDefinition(fourCC("hidn")), nullptr);
    EXPECT_EQ(findPluginDefinitionByName("Hidden"), nullptr);
}

TEST_F(PluginDefinitions, FullTableIsScannedToItsEnd)
{
    static char names[kMaxPluginDefinitions][8];
    for (int i = 0; i < kMaxPluginDefinitions; ++i) {
        std::snprintf(names[i], sizeof(names[i]), "P%02d", i);
        ASSERT_TRUE(setPluginDefinition(i, recordWithCode(names[i], 1000 + i)));
    }
    EXPECT_EQ(findPluginDefinition(1000 + kMaxPluginDefinitions - 1), getPluginDefinitions() + 31);
    EXPECT_EQ(findPluginDefinitionByName("P31"), getPluginDefinitions() + 31);
    EXPECT_EQ(findPluginDefinition(0), nullptr);
    EXPECT_EQ(findPluginDefinition(999), nullptr);
}

TEST_F(PluginDefinitions, IndexOutsideTheTableIsRefused)
{
    TempHome home;
    LogCapture capture;
    EXPECT_FALSE(setPluginDefinition(kMaxPluginDefinitions, testProductDefinition()));
    EXPECT_FALSE(setPluginDefinition(-1, testProductDefinition()));
    EXPECT_NE(capture.take().find("setPluginDefinition"), std::string::npos);
    EXPECT_EQ(findPluginDefinition(fourCC("yVrn")), nullptr);
}

TEST(VersionInfo, SplitsThePackedNumber)
{
    struct Case {
        uint32_t packed;
        int major, minor, patch;
        const char* text;
    };
    const Case cases[] = {
        { 0x10002, 1, 0, 2, "1.0.2" },
        { 0, 0, 0, 0, "0.0.0" },
        { 0x0a0b0c, 10, 11, 12, "10.11.12" },
        { 0xffffff, 255, 255, 255, "255.255.255" },
        { 0x7f010203, 1, 2, 3, "1.2.3" }, // bits above 23 are not part of the version
    };
    for (const Case& c : cases) {
        const KT_VersionInfo version(c.packed);
        EXPECT_EQ(version.major, c.major);
        EXPECT_EQ(version.minor, c.minor);
        EXPECT_EQ(version.patch, c.patch);
        EXPECT_EQ(version.text, c.text);
    }
    EXPECT_EQ(KT_VersionInfo().text, "0.0.0");
}
