/*
 * Pins down the byte layout and construction rules of the 264-byte parameter record. The layout
 * tests build a record, copy it with copyRecords into a plain byte array and read fields back by
 * offset, so a moved or resized member fails here. The other tests cover name cutting, the unit
 * tables, the modifiers and the assertion on modulation sources. Messages are checked by creating
 * a LogCapture before the call that logs and taking its text afterwards.
 */
#include "KT_parameter.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The log opens its output on the first message; keep it away from the real home folder.
class ParameterTest : public ::testing::Test {
protected:
    TempHome home;
};

// Copies the bytes out instead of casting the pointer, so neither alignment nor aliasing matters.
// T must be trivially copyable, and the caller must keep offset + sizeof(T) inside the buffer.
template <typename T> T readAt(const unsigned char* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

// The range is half open: from is checked, to is not. An empty range gives true.
bool allZero(const unsigned char* bytes, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

} // namespace

TEST_F(ParameterTest, FreshRecordHasItsDefaultsAtTheFixedOffsets)
{
    const KT_parameter p("Freq", "Frequency", KT_parameter::kKindContinuous, 4, 20.0f, 20000.0f, 1000.0f);
    // Stops the test on a mismatch, because the buffer below holds exactly 264 bytes and every
    // offset after it assumes this size.
    ASSERT_EQ(sizeof(p), 264u);
    unsigned char bytes[264];
    // The last argument counts records, not bytes.
    KT_parameter::copyRecords(reinterpret_cast<KT_parameter*>(bytes), &p, 1);

    EXPECT_EQ(readAt<int32_t>(bytes, 0), 0); // ParamID
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 4), "Freq");
    // "Freq" fills bytes 4 to 7, so the zero run starts with its terminator at byte 8 and reaches
    // the long name at 36.
    EXPECT_TRUE(allZero(bytes, 4 + 4, 36));
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 36), "Frequency");
    // The nine letters end at byte 44. The long name holds up to 59 characters and a terminator,
    // which takes it to byte 96, and the reserved bytes follow up to 104.
    EXPECT_TRUE(allZero(bytes, 36 + 9, 104)); // rest of the long name and the reserved 8 bytes
    EXPECT_EQ(readAt<int32_t>(bytes, 104), 4); // unit
    EXPECT_TRUE(allZero(bytes, 108, 144)); // alternatives and their count
    // The text is not passed in; the constructor derives it from unit 4.
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 144), "Hz");
    EXPECT_TRUE(allZero(bytes, 146, 176));
    EXPECT_EQ(readAt<int32_t>(bytes, 176), 1); // type
    EXPECT_EQ(readAt<float>(bytes, 180), 20.0f);
    EXPECT_EQ(readAt<float>(bytes, 184), 20000.0f);
    EXPECT_EQ(readAt<float>(bytes, 188), 1000.0f);
    EXPECT_EQ(readAt<float>(bytes, 192), 0.5f); // curve
    EXPECT_EQ(readAt<uint32_t>(bytes, 196), 0u); // flags
    // The module index starts at -1 rather than 0, since 0 is a valid module number.
    EXPECT_EQ(readAt<int32_t>(bytes, 200), -1); // moduleIndex
    EXPECT_TRUE(allZero(bytes, 204, 220)); // indexInModule, publishedIndex, automationID, flags2
    // Sixteen bytes of 0xff are four 32-bit words with all bits set, so a fresh record has no
    // source bit cleared.
    for (size_t i = 220; i < 236; ++i)
        EXPECT_EQ(bytes[i], 0xff) << "allowedSources byte " << i;
    EXPECT_TRUE(allZero(bytes, 236, 264)); // flags bytes, padding and reserved fields
}

TEST_F(ParameterTest, FieldsLandAtTheirOffsets)
{
    // The fields get different values from here on, so two swapped members would show up as a
    // wrong number instead of passing unnoticed.
    KT_parameter p("a", "b", 0, 0, 0.0f, 1.0f, 0.0f);
    p.ParamID = 11;
    p.alternatives[7] = 12;
    p.numAlternatives = 13;
    p.flags = 0x1234;
    p.indexInModule = 14;
    p.publishedIndex = 15;
    p.automationID = 16;
    p.flags2 = 0x20;
    p.allowedSources[3] = 17;
    p.sourcesRestricted = 1;
    p.hasAliases = 1;
    unsigned char bytes[264];
    KT_parameter::copyRecords(reinterpret_cast<KT_parameter*>(bytes), &p, 1);

    EXPECT_EQ(readAt<int32_t>(bytes, 0), 11);
    // Element 7 of an array of 4-byte integers starts 7 * 4 = 28 bytes after the array's offset of
    // 108.
    EXPECT_EQ(readAt<int32_t>(bytes, 108 + 28), 12);
    EXPECT_EQ(readAt<int32_t>(bytes, 140), 13);
    EXPECT_EQ(readAt<uint32_t>(bytes, 196), 0x1234u);
    EXPECT_EQ(readAt<int32_t>(bytes, 204), 14);
    EXPECT_EQ(readAt<int32_t>(bytes, 208), 15);
    EXPECT_EQ(readAt<int32_t>(bytes, 212), 16);
    EXPECT_EQ(readAt<uint32_t>(bytes, 216), 0x20u);
    // Element 3 lies at 220 + 3 * 4 = 232, the last word before the single-byte flags at 236 and
    // 237.
    EXPECT_EQ(readAt<uint32_t>(bytes, 232), 17u);
    EXPECT_EQ(bytes[236], 1);
    EXPECT_EQ(bytes[237], 1);
}

// The two limits differ. A short name of 8 characters is stored whole but already logged, and one
// of 9 is cut to 8. A long name of 59 characters passes silently, and one of 60 is cut to 59 and
// logged.
TEST_F(ParameterTest, NamesAreCutAndOverLongOnesLogged)
{
    struct Case {
        std::string shortName;
        std::string longName;
        std::string storedShort;
        std::string storedLong;
        bool shortMessage;
        bool longMessage;
    };
    const std::string long59(59, 'L');
    const std::string long60(60, 'M');
    const Case cases[] = {
        { "Seven77", "x", "Seven77", "x", false, false },
        { "Eight888", "x", "Eight888", "x", true, false },
        { "Nine99999", "x", "Nine9999", "x", true, false },
        { "s", long59, "s", long59, false, false },
        { "s", long60, "s", long60.substr(0, 59), false, true },
        { "", "", "", "", false, false },
    };
    for (const Case& c : cases) {
        // Created before the record and anew for each case, so the messages of one constructor
        // call cannot count for another.
        LogCapture capture;
        const KT_parameter p(c.shortName.c_str(), c.longName.c_str(), 1, 0, 0.0f, 1.0f, 0.5f);
        const std::string log = capture.take();
        EXPECT_EQ(std::string(p.shortName), c.storedShort) << c.shortName;
        EXPECT_EQ(std::string(p.longName), c.storedLong) << c.longName;
        EXPECT_EQ(log.find("Error! short name is too long!") != std::string::npos, c.shortMessage) << c.shortName;
        EXPECT_EQ(log.find("Error! long name is too long!") != std::string::npos, c.longMessage) << c.longName;
        // Starts at the terminator: the unused tail of the field has to be zero as well, because
        // whole records are compared byte by byte elsewhere.
        for (size_t i = c.storedShort.size(); i < sizeof(p.shortName); ++i)
            EXPECT_EQ(p.shortName[i], 0) << c.shortName;
    }
}

TEST_F(ParameterTest, UnitTablesReadAsTabulated)
{
    struct Case {
        int unit;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        { 0, "Generic", "" }, { 1, "Ratio", ":1" }, { 2, "Mix", "" }, { 3, "Percent", "%" },
        { 4, "Hertz", "Hz" }, { 5, "Milliseconds", "ms" }, { 6, "Decibel", "dB" },
        { 7, "InchPerSecond", "" }, { 8, "", "" }, { 9, "Balace", "" }, { 10, "Custom", "" },
        { 11, "", "" }, { -1, "", "" },
    };
    // Unit 8 has an empty name inside the table's range, while 11 and -1 lie outside it and also
    // give empty strings rather than an error.
    for (const Case& c : cases) {
        EXPECT_EQ(KT_parameter::getUnitName(c.unit), c.name) << c.unit;
        const KT_parameter p("u", "unit", 1, c.unit, 0.0f, 1.0f, 0.0f);
        EXPECT_STREQ(p.unitText, c.text) << c.unit;
        // Empty names are left out of the round trip, since several units share them and the
        // reverse lookup of an empty string gives no unit.
        if (c.name[0] != 0) {
            EXPECT_EQ(KT_parameter::getUnitFromName(c.name), c.unit);
        }
    }
}

// The lookup compares the whole name including case, with the spelling held in the table. Anything
// else gives nullopt, not a default unit.
TEST_F(ParameterTest, UnitFromNameMatchesExactly)
{
    EXPECT_EQ(KT_parameter::getUnitFromName("Balace"), 9);
    EXPECT_EQ(KT_parameter::getUnitFromName("Hertz"), 4);
    EXPECT_EQ(KT_parameter::getUnitFromName("Balance"), std::nullopt);
    EXPECT_EQ(KT_parameter::getUnitFromName("hertz"), std::nullopt);
    EXPECT_EQ(KT_parameter::getUnitFromName(""), std::nullopt);
}

TEST_F(ParameterTest, CopyingANonIntegerModulationSourceFailsTheAssertion)
{
    KT_parameter continuous("Src", "Source", KT_parameter::kKindContinuous, 0, 0.0f, 10.0f, 0.0f);
    // Set on the field directly, so nothing is checked yet; the check runs when the record is
    // copied.
    continuous.flags |= KT_parameter::kModSource;
    LogCapture capture;
    // The assertion throws a plain C string, which is why the handler takes const char*. Reaching
    // the line after the copy means that nothing was thrown.
    try {
        const KT_parameter copy(continuous);
        ADD_FAILURE() << "no assertion";
    } catch (const char* text) {
        EXPECT_NE(std::strstr(text, "ModSources must be integers!"), nullptr) << text;
    }
    EXPECT_NE(capture.take().find("Assert failed at "), std::string::npos);

    KT_parameter integer("Src", "Source", KT_parameter::kKindInteger, 0, 0.0f, 10.0f, 0.0f);
    integer.flags |= KT_parameter::kModSource;
    // A second capture keeps this case apart from the failure logged above, so an empty text
    // proves that copying an integer source logs nothing.
    LogCapture silent;
    const KT_parameter copy(integer);
    EXPECT_EQ(silent.take(), "");
    EXPECT_EQ(copy.flags, KT_parameter::kModSource);
}

TEST_F(ParameterTest, WithFlagsOnANonIntegerModulationSourceThrowsAfterSettingTheBit)
{
    KT_parameter p("Src", "Source", KT_parameter::kKindContinuous, 0, 0.0f, 1.0f, 0.0f);
    LogCapture capture;
    EXPECT_THROW(p.withFlags(KT_parameter::kModSource), const char*);
    // The bit stays set after the throw, so code that catches the exception must not treat the
    // record as unchanged.
    EXPECT_EQ(p.flags, KT_parameter::kModSource);
}

TEST_F(ParameterTest, ModifiersChangeTheRecordAndReturnACopy)
{
    KT_parameter p("Time", "Time Base", 0, 0, 0.0f, 20.0f, 8.0f);
    const KT_parameter withFlags = p.withFlags(0x84);
    EXPECT_EQ(withFlags.flags, 0x84u);
    EXPECT_EQ(p.flags, 0x84u);

    const KT_parameter withFlags2 = p.withFlags2(KT_parameter::kHostModulatable);
    EXPECT_EQ(withFlags2.flags2, KT_parameter::kHostModulatable);
    // The earlier flags are still there because withFlags changed p itself and not just the copy
    // it returned.
    EXPECT_EQ(withFlags2.flags, 0x84u);

    const KT_parameter withId = p.withIntField(42);
    EXPECT_EQ(withId.automationID, 42);
    EXPECT_EQ(p.automationID, 42);
}

TEST_F(ParameterTest, StaticTablesAreDeclaredOneExpressionPerEntry)
{
    // Each modifier works on the temporary record and returns it by value, so calls can be chained
    // in an initialiser. The entry marked as a modulation source must have the integer kind, or
    // building the table would throw.
    static const KT_parameter table[] = {
        KT_parameter("TBase", "Time Base", 0, 0, 0.0f, 20.0f, 8.0f).withFlags(KT_parameter::kAutomatable),
        KT_parameter("Mix", "Dry/Wet", 1, 3, 0.0f, 100.0f, 50.0f)
            .withFlags(KT_parameter::kAutomatable | KT_parameter::kSmoothed)
            .withIntField(7),
        KT_parameter("ModSrc", "Source", 0, 0, 0.0f, 23.0f, 0.0f).withFlags(KT_parameter::kModSource),
    };
    EXPECT_EQ(table[0].flags, KT_parameter::kAutomatable);
    EXPECT_EQ(table[0].defaultValue, 8.0f);
    EXPECT_EQ(table[1].flags, KT_parameter::kAutomatable | KT_parameter::kSmoothed);
    EXPECT_EQ(table[1].automationID, 7);
    EXPECT_STREQ(table[1].unitText, "%");
    EXPECT_EQ(table[2].kind(), KT_parameter::kKindInteger);

    // All three start as entry 0, so entries 1 and 2 can match the table only if copyRecords
    // really copied three records.
    KT_parameter copies[3] = { table[0], table[0], table[0] };
    KT_parameter::copyRecords(copies, table, 3);
    EXPECT_EQ(std::memcmp(static_cast<const void*>(copies), static_cast<const void*>(table), sizeof(table)), 0);
}

TEST_F(ParameterTest, KindIsTheLowByteOfTheType)
{
    const KT_parameter hidden("Keys", "Key State", KT_parameter::kTypeHiddenBlock, 0, 0.0f, 128.0f, 0.0f);
    const KT_parameter text("Text", "Text", KT_parameter::kTypeTextBlock, 0, 0.0f, 64.0f, 0.0f);
    EXPECT_EQ(hidden.kind(), KT_parameter::kKindData);
    EXPECT_EQ(text.kind(), KT_parameter::kKindData);
    // 260 is 256 + 4 and 1540 is 6 * 256 + 4, so both have the low byte 4 and share one kind,
    // while the higher bits tell them apart.
    EXPECT_EQ(hidden.type, 260);
    EXPECT_EQ(text.type, 1540);
}
