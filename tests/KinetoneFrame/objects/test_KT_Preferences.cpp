#include "KT_Preferences.h"

#include "AudioPrefEnum.h"
#include "KT_FileLock.h"
#include "LogCapture.h"

#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using kt_test::TestHome;

namespace {

struct Delivered {
    std::string type, key, value;
    int id, kind;
    bool store;
    bool operator==(const Delivered&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Delivered& d)
{
    return out << d.type << "|" << d.key << "|" << d.value << "|" << d.id << "|" << d.kind << "|" << d.store;
}

class Recorder : public KT_IPreferencesStorage {
public:
    void setPreference(const char* type, const char* key, const char* value, int id, int kind, bool store) override
    {
        readingSeen = readingSeen && KT_Preferences::isReading;
        got.push_back({ type, key, value, id, kind, store });
    }
    PrefRec* getPreference(const char*, const char*, int) override { return nullptr; }
    void setAuthor(const char* text) override { authors.push_back(text); }

    std::vector<Delivered> got;
    std::vector<std::string> authors;
    bool readingSeen = true;
};

PrefRec record(const char* type, const char* key, const char* value, int id, int kind)
{
    PrefRec r {};
    std::strncpy(r.type, type, 31);
    std::strncpy(r.key, key, 31);
    std::strncpy(r.value, value, 31);
    r.id = id;
    r.kind = kind;
    return r;
}

class PreferenceFiles : public testing::Test {
protected:
    TestHome mHome;
    KT_Preferences::ProductNames mProduct { "y-zo", "Brindlesky", "Brindlesky" };
    fs::path mFolder = mHome.dataHome / "y-zo";
    fs::path mCurrent = mFolder / "com.y-zo.Brindlesky.Preferences.txt";
    fs::path mOlder = mFolder / "com.y-zo.Brindlesky.UIprefs.txt";

    // Writes the list as the editor's store does: its records linked in order, the current file name.
    void store(std::vector<PrefRec>& list, const char* author)
    {
        for (size_t i = 0; i + 1 < list.size(); ++i)
            list[i].next = &list[i + 1];
        KT_Preferences::writePreferences(KT_Preferences::preferencesFileName(mProduct).c_str(),
                                         list.empty() ? nullptr : list.data(), mProduct, author);
    }
    Recorder readBack()
    {
        Recorder r;
        KT_Preferences::readPreferences(mProduct, &r);
        return r;
    }
};

// A stand-in for a process description: the reader takes the names from its cells.
struct Description {
    char name[32];
    char manufacturer[32];
    char main[32];
    char sub[32];
};

} // namespace

TEST_F(PreferenceFiles, WritesTheDefaultAudioPreferencesAndReadsThemBack)
{
    std::vector<PrefRec> list {
        record("AudioPrefs", MidiControlSmoothing::kKey, "LIGHT", 0, 3),
        record("AudioPrefs", BaseLatency::kKey, BaseLatency::yes().getName().c_str(), 0, 3),
        record("AudioPrefs", ControlADefaultCC::kKey, "CC 2 Breath", 0, 3),
        record("AudioPrefs", ControlBDefaultCC::kKey, "CC 11 Expression", 0, 3),
        record("AudioPrefs", RT_LatencyCompensation::kKey, "NO", 0, 3),
        record("AudioPrefs", PrefixParameterWithModuleName::kKey, "NO", 0, 3),
        record("AudioPrefs", ShortModuleName::kKey, "YES", 0, 3),
        record("AudioPrefs", ShowAlternativeParameterValueStrings::kKey, "off", 0, 3),
        record("MainView", "Scale", "100%", 7, 0),
    };
    store(list, "Someone");
    const std::string text = TestHome::readFile(mCurrent);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "V_PROPERTY name='Author' id='0' value='Someone'\n");
    EXPECT_NE(text.find("V_PROPERTY name='Preference' id='0' value='AudioPrefs:BaseLatencyBuffer16:YES'\n"), std::string::npos);
    EXPECT_NE(text.find("V_PROPERTY name='Preference' id='7' value='MainView:Scale:100%'\n"), std::string::npos);

    LogCapture log;
    const Recorder r = readBack();
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(r.authors, std::vector<std::string> { "Someone" });
    ASSERT_EQ(r.got.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(r.got[i], (Delivered { list[i].type, list[i].key, list[i].value, list[i].id, list[i].kind, false }));
    EXPECT_TRUE(r.readingSeen);
    EXPECT_FALSE(KT_Preferences::isReading);
}

TEST_F(PreferenceFiles, AnyCharacterRoundTrips)
{
    const char* texts[] = {
        "a:b", "x=y", "http://host", "/* c */", "it's", "tab\there", "two\nlines", "cr\rx", "back\\slash",
        "\\:", "trailing\\", ":lead", "1/4", "///", "'", "a b  c", "=:=:'/", "''", "CC 9 ",
    };
    std::vector<PrefRec> list;
    for (const char* t : texts)
        list.push_back(record(t, t, t, 1, 0));
    store(list, "O'Neil: a=b // c");
    const Recorder r = readBack();
    ASSERT_EQ(r.got.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(r.got[i], (Delivered { texts[i], texts[i], texts[i], 1, 0, false })) << i;
    EXPECT_EQ(r.authors, std::vector<std::string> { "O'Neil: a=b // c" });
}

TEST_F(PreferenceFiles, LongestEscapedLineStillFits)
{
    const std::string worst(31, '\'');
    std::vector<PrefRec> list { record(worst.c_str(), worst.c_str(), worst.c_str(), -2147483647 - 1, 0) };
    store(list, "");
    const Recorder r = readBack();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0], (Delivered { worst, worst, worst, -2147483647 - 1, 0, false }));
}

TEST_F(PreferenceFiles, OlderUnescapedFilesReadAsBefore)
{
    TestHome::writeFile(mCurrent,
                        "V_PROPERTY name='Author' id='0' value='Old'\n"
                        "V_PROPERTY name='Preference' id='3' value='AudioPrefs:SmoothMidiCtrls:SMOOTH'\n"
                        "V_PROPERTY name='Preference' value='View:key:1/4'\n"
                        "V_PROPERTY name='Preference' id='1' value='View:eq:a=b'\n"
                        "V_PROPERTY name='Preference' id='1' value='View:cut:a//b'\n"
                        "V_PROPERTY name='Preference' id='1' value='View:k:a:b'\n"
                        "V_PROPERTY name='Other' id='1' value='View:k:v'\n"
                        "V_PROPERTY id='1' value='View:k:v'\n"
                        "\n"
                        "SOMETHING else\n");
    LogCapture log;
    const Recorder r = readBack();
    const std::string text = log.take();
    const std::vector<Delivered> expected {
        { "AudioPrefs", "SmoothMidiCtrls", "SMOOTH", 3, 3, false },
        { "View", "key", "1/4", 0, 0, false }, // no id: 0
        { "View", "eq", "a b", 1, 0, false },  // '=' inside quotes reads as a blank
        { "View", "cut", "a", 1, 0, false },   // "//" cuts the line
    };
    EXPECT_EQ(r.got, expected);
    EXPECT_EQ(r.authors, std::vector<std::string> { "Old" });
    EXPECT_NE(text.find("Detected strange number of strings for prefs property 'View:k:a:b'"), std::string::npos);
    EXPECT_NE(text.find("setPreferencesFromText error: expecting \"V_PROPERTY\" got \"\""), std::string::npos);
    EXPECT_NE(text.find("setPreferencesFromText error: expecting \"V_PROPERTY\" got \"SOMETHING\""), std::string::npos);
}

TEST_F(PreferenceFiles, SplitsOnlyAtUnescapedColons)
{
    Recorder r;
    LogCapture log;
    EXPECT_TRUE(KT_Preferences::parsePreferenceValue(4, "a\\:b:key:v", &r));
    EXPECT_TRUE(KT_Preferences::parsePreferenceValue(4, ":t:key:v", &r)); // a leading colon never separates
    EXPECT_FALSE(KT_Preferences::parsePreferenceValue(4, "only:two", &r));
    EXPECT_FALSE(KT_Preferences::parsePreferenceValue(4, "x", &r));
    const std::vector<Delivered> expected { { "a:b", "key", "v", 4, 0, false }, { ":t", "key", "v", 4, 0, false } };
    EXPECT_EQ(r.got, expected);
    EXPECT_NE(log.take().find("Detected strange number of strings for prefs property 'x'"), std::string::npos);
}

TEST_F(PreferenceFiles, ReadsTheOlderNameOnlyWhenTheCurrentFileIsMissingOrEmpty)
{
    TestHome::writeFile(mOlder, "V_PROPERTY name='Preference' id='0' value='AudioPrefs:ShortModuleName:NO'\n");
    Recorder missing = readBack();
    ASSERT_EQ(missing.got.size(), 1u);
    EXPECT_EQ(missing.got[0].value, "NO");

    TestHome::writeFile(mCurrent, "");
    LogCapture log;
    Recorder empty = readBack();
    EXPECT_NE(log.take().find("Can't determine size of file '" + mCurrent.string() + "': "), std::string::npos);
    EXPECT_EQ(empty.got.size(), 1u);

    TestHome::writeFile(mCurrent, "V_PROPERTY name='Preference' id='0' value='AudioPrefs:ShortModuleName:YES'\n");
    Recorder current = readBack();
    ASSERT_EQ(current.got.size(), 1u);
    EXPECT_EQ(current.got[0].value, "YES");

    std::vector<PrefRec> list { record("AudioPrefs", "ShortModuleName", "YES", 0, 3) };
    store(list, "");
    EXPECT_EQ(TestHome::readFile(mOlder), "V_PROPERTY name='Preference' id='0' value='AudioPrefs:ShortModuleName:NO'\n");
}

// One record stored on its own: the rest of the file stays as the reader gives it, from the older file when the
// current one is missing; the result always goes to the current name.
TEST_F(PreferenceFiles, StoringOneRecordKeepsTheRestOfTheFile)
{
    const auto storeLatency = [&](const char* value) {
        KT_Preferences::storePreference(mProduct, "AudioPrefs", BaseLatency::kKey, value, 0);
    };
    storeLatency("YES");
    EXPECT_EQ(TestHome::readFile(mCurrent), "V_PROPERTY name='Author' id='0' value=''\n"
                                            "V_PROPERTY name='Preference' id='0' value='AudioPrefs:BaseLatencyBuffer16:YES'\n");

    fs::remove(mCurrent);
    TestHome::writeFile(mOlder, "V_PROPERTY name='Author' id='0' value='O\\qNeil'\n"
                                "V_PROPERTY name='Preference' id='0' value='AudioPrefs:BaseLatencyBuffer16:NO'\n"
                                "V_PROPERTY name='Preference' id='3' value='MainView:a\\:b:1/4'\n");
    storeLatency("YES");
    const Recorder r = readBack();
    EXPECT_EQ(r.authors, std::vector<std::string> { "O'Neil" });
    const std::vector<Delivered> expected { { "AudioPrefs", BaseLatency::kKey, "YES", 0, 3, false },
                                            { "MainView", "a:b", "1/4", 3, 0, false } };
    EXPECT_EQ(r.got, expected);
    EXPECT_NE(TestHome::readFile(mOlder).find("BaseLatencyBuffer16:NO"), std::string::npos) << "left alone";
}

// The older file is only a source: one that cannot be read (a folder in its place) counts as none, said once, and
// the change is stored in the current file, made for it.
TEST_F(PreferenceFiles, AnOlderFileThatCannotBeReadKeepsNoChangeFromBeingStored)
{
    fs::create_directories(mOlder);
    LogCapture log;
    const Recorder before = readBack();
    KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "dark", 0);
    const Recorder after = readBack();
    const std::string text = log.take();
    EXPECT_FALSE(KT_Preferences::hasOwed(mProduct));
    EXPECT_TRUE(before.got.empty());
    EXPECT_EQ(after.got, (std::vector<Delivered> { { "AllViews", "Graphics Gamma", "dark", 0, 0, false } }));
    EXPECT_EQ(TestHome::readFile(mCurrent),
              "V_PROPERTY name='Author' id='0' value=''\n"
              "V_PROPERTY name='Preference' id='0' value='AllViews:Graphics Gamma:dark'\n");
    const std::string said = "Preferences: can't read the older file '" + mOlder.string() + "': "
        + std::strerror(EISDIR) + "; its records are not taken over";
    const size_t first = text.find(said);
    EXPECT_TRUE(first != std::string::npos && text.find(said, first + 1) == std::string::npos)
        << "said once, not at every read: " << text;
    EXPECT_EQ(text.find("nothing"), std::string::npos) << "neither nothing read nor nothing written: " << text;
    EXPECT_TRUE(fs::is_directory(mOlder)) << "left alone";
}

// A writer's own changes go over the file's records; what it only holds (a default, a value it read earlier) is
// added where the file has none and never goes over what another writer stored since.
TEST_F(PreferenceFiles, AMergeReplacesOnlyTheChangedRecordsAndKeepsTheOthers)
{
    TestHome::writeFile(mCurrent, "V_PROPERTY name='Author' id='0' value='Ann'\n"
                                  "V_PROPERTY name='Preference' id='0' value='AudioPrefs:BaseLatencyBuffer16:YES'\n"
                                  "V_PROPERTY name='Preference' id='0' value='AllViews:Graphics Gamma:neutral'\n"
                                  "V_PROPERTY name='Preference' id='2' value='Other:Process:kept'\n");
    const PrefRec latency = record("AudioPrefs", BaseLatency::kKey, "NO", 0, 3); // read before the engine's switch
    const PrefRec gamma = record("AllViews", "Graphics Gamma", "dark", 0, 1);    // the writer's change
    const PrefRec wheel = record("All", "MouseWheel Raster", "YES", 0, 1);       // a default the file lacks
    EXPECT_TRUE(KT_Preferences::mergePreferences(mProduct, { { &latency, false }, { &gamma, true }, { &wheel, false } },
                                                 nullptr));
    const Recorder r = readBack();
    const std::vector<Delivered> expected {
        { "AudioPrefs", BaseLatency::kKey, "YES", 0, 3, false },
        { "AllViews", "Graphics Gamma", "dark", 0, 0, false },
        { "Other", "Process", "kept", 2, 0, false },
        { "All", "MouseWheel Raster", "YES", 0, 0, false },
    };
    EXPECT_EQ(r.got, expected);
    EXPECT_EQ(r.authors, std::vector<std::string> { "Ann" }) << "no author given: the file's stays";

    // Nothing to change: the file is left as it is (not even replaced by the same text).
    struct stat before {}, after {};
    ASSERT_EQ(stat(mCurrent.c_str(), &before), 0);
    EXPECT_TRUE(KT_Preferences::mergePreferences(mProduct, { { &gamma, true }, { &latency, false } }, "Ann"));
    ASSERT_EQ(stat(mCurrent.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    EXPECT_TRUE(KT_Preferences::mergePreferences(mProduct, {}, "Bo"));
    EXPECT_EQ(readBack().authors, std::vector<std::string> { "Bo" });
}

TEST_F(PreferenceFiles, CutsLinesAt255Characters)
{
    const std::string head = "V_PROPERTY name='Preference' id='1' value='T:K:";
    const std::string line = head + std::string(300, 'v') + "'\n";
    TestHome::writeFile(mCurrent, line);
    const Recorder r = readBack();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].value.size(), 255 - head.size());
}

// Another writer renames its replacement over the file just after this process opened it: the read gives one
// file's records, all of them, and counts as a read, whether the replacement is shorter or longer.
TEST_F(PreferenceFiles, AFileReplacedAfterItWasOpenedReadsAsOneWholeFile)
{
    const auto file = [](const std::string& value, std::vector<Delivered>& records) {
        std::string text;
        records.clear();
        for (int i = 0; i < 20; ++i) {
            text += "V_PROPERTY name='Preference' id='" + std::to_string(i) + "' value='View:k:" + value + "'\n";
            records.push_back({ "View", "k", value, i, 0, false });
        }
        return text;
    };
    struct Replacer {
        fs::path from, to;
        bool replaced = false;
        static void hook(KT_Preferences::LockStage stage, void* context)
        {
            auto* self = static_cast<Replacer*>(context);
            std::error_code ec;
            if (stage == KT_Preferences::LockStage::opened && !self->replaced)
                self->replaced = (fs::rename(self->from, self->to, ec), !ec);
        }
    };
    const struct {
        const char* what;
        std::string value;
    } cases[] = { { "the replacement shorter", "new" }, { "the replacement longer", "a much longer new value" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Delivered> opened, replacement;
        TestHome::writeFile(mCurrent, file("the opened value", opened));
        TestHome::writeFile(mFolder / "theirs.tmp", file(c.value, replacement));
        Replacer replacer { mFolder / "theirs.tmp", mCurrent };
        LogCapture log;
        KT_Preferences::setLockStageHook(&Replacer::hook, &replacer);
        const Recorder r = readBack();
        KT_Preferences::setLockStageHook(nullptr, nullptr);
        EXPECT_TRUE(replacer.replaced);
        EXPECT_EQ(log.take().find("can't read"), std::string::npos) << "read, nothing failed";
        EXPECT_TRUE(r.got == opened || r.got == replacement) << testing::PrintToString(r.got);
    }
}

TEST_F(PreferenceFiles, WriteFailuresLeaveTheFileAlone)
{
    std::vector<PrefRec> none;
    LogCapture log;
    store(none, "A");
    EXPECT_EQ(TestHome::readFile(mCurrent), "V_PROPERTY name='Author' id='0' value='A'\n");
    EXPECT_NE(log.take().find("myPrefRec == NULL"), std::string::npos);

    // A folder where the file should be: nothing is replaced, and no temporary file stays behind.
    fs::remove(mCurrent);
    fs::create_directories(mCurrent / "inner");
    std::vector<PrefRec> list { record("AudioPrefs", "ShortModuleName", "YES", 0, 3) };
    LogCapture failed;
    store(list, "A");
    EXPECT_NE(failed.take().find("Can't store UI Preferences"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(mCurrent / "inner"));
    for (const auto& entry : fs::directory_iterator(mFolder)) // the folder and the writers' lock file only
        EXPECT_TRUE(entry.path() == mCurrent || entry.path().string() == mCurrent.string() + ".lock") << entry.path();
}

TEST_F(PreferenceFiles, ReadsThroughAProcessDescription)
{
    TestHome::writeFile(mCurrent, "V_PROPERTY name='Preference' id='0' value='AudioPrefs:ShortModuleName:NO'\n");
    Description description {};
    std::strcpy(description.manufacturer, "y-zo");
    std::strcpy(description.main, "Brindlesky");
    std::strcpy(description.sub, "Brindlesky");
    EXPECT_EQ(KT_Preferences::preferencesFileName(&description), "com.y-zo.Brindlesky.Preferences.txt");
    Recorder r;
    KT_Preferences::readPreferences(&description, &r);
    EXPECT_EQ(r.got.size(), 1u);
}

TEST_F(PreferenceFiles, NoControllerRoundTripsUnderBothSpellings)
{
    std::vector<PrefRec> list {
        record("AudioPrefs", ControlADefaultCC::kKey, "None", 0, 3), // the controller menu's text
        record("AudioPrefs", ControlBDefaultCC::kKey, "none", 0, 3), // the member's own name
    };
    store(list, "");
    const Recorder r = readBack();
    ASSERT_EQ(r.got.size(), 2u);
    const AudioPrefEnum* a = ControlADefaultCC::find(r.got[0].value.c_str());
    const AudioPrefEnum* b = ControlBDefaultCC::find(r.got[1].value.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->value, 0);
    EXPECT_EQ(b->value, 0);
    EXPECT_EQ(a, &ControlADefaultCC::member(0));
}

// Records and authors the reader could not take back whole: the empty type (a control the setup script does not
// name), and authors whose escaped form is longer than the 255 bytes of an ordinary line.
TEST_F(PreferenceFiles, WhatTheWriterIsGivenReadsBack)
{
    std::string multibyte; // 63 two-byte characters, each followed by a colon: 189 bytes, 252 escaped
    for (int i = 0; i < 63; ++i)
        multibyte += "\xC3\xA9:";
    const struct {
        const char* what;
        std::vector<PrefRec> records;
        std::string author;
    } cases[] = {
        { "empty type", { record("", "Size", "3", 4, 0), record("View", "k", "v", 1, 0) }, "" },
        { "empty type and key", { record("", "", "x", 0, 0) }, "" },
        { "empty key and value", { record("View", "", "", 2, 0) }, "" },
        { "everything empty", { record("", "", "", 0, 0) }, "" },
        { "126 '='", { record("View", "k", "v", 1, 0) }, std::string(126, '=') },
        { "126 ':'", {}, std::string(126, ':') },
        { "126 quotes", {}, std::string(126, '\'') },
        { "multibyte name", {}, multibyte },
    };
    for (const auto& c : cases) {
        std::vector<PrefRec> list = c.records;
        LogCapture log;
        store(list, c.author.c_str());
        const Recorder r = readBack();
        EXPECT_EQ(log.take().find("strange number"), std::string::npos) << c.what;
        ASSERT_EQ(r.got.size(), list.size()) << c.what;
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(r.got[i], (Delivered { list[i].type, list[i].key, list[i].value, list[i].id, 0, false }))
                << c.what;
        EXPECT_EQ(r.authors, std::vector<std::string> { c.author }) << c.what;
    }
}

// Random texts of every byte but zero, the empty text among them: whatever the writer is given reads back.
TEST_F(PreferenceFiles, RandomRecordsAndAuthorsReadBack)
{
    std::mt19937 random(20261217);
    const std::string special = ":'=\\/*\t\n\r 0qes";
    const auto text = [&](size_t maxLength) {
        std::string t(random() % (maxLength + 1), ' ');
        for (char& c : t)
            c = random() % 2 ? special[random() % special.size()] : char(1 + random() % 255);
        return t;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<PrefRec> list;
        for (int i = int(random() % 4); i >= 0; --i)
            list.push_back(record(text(31).c_str(), text(31).c_str(), text(31).c_str(), int(random()), 0));
        const std::string author = text(126);
        store(list, author.c_str());
        const Recorder r = readBack();
        ASSERT_EQ(r.got.size(), list.size()) << round;
        for (size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(r.got[i], (Delivered { list[i].type, list[i].key, list[i].value, list[i].id,
                                             std::string(list[i].type) == "AudioPrefs" ? 3 : 0, false }))
                << round;
        ASSERT_EQ(r.authors, std::vector<std::string> { author }) << round;
    }
}

// An author longer than the author line holds is cut at the end of a character; the merge compares with what it
// can write, so the same author again leaves the file alone.
TEST_F(PreferenceFiles, AnAuthorTooLongForItsLineIsCutAtAWholeCharacter)
{
    std::string author;
    for (int i = 0; i < 200; ++i)
        author += "\xC3\xA9="; // 3 bytes, 4 escaped
    ASSERT_TRUE(KT_Preferences::mergePreferences(mProduct, {}, author.c_str()));
    const Recorder r = readBack();
    ASSERT_EQ(r.authors.size(), 1u);
    const std::string& got = r.authors[0];
    std::string expected;
    for (int i = 0; i < 117; ++i)
        expected += "\xC3\xA9=";
    EXPECT_EQ(got, expected + "\xC3\xA9") << "the longest whole-character start whose escaped form fits";
    EXPECT_LE(TestHome::readFile(mCurrent).find('\n'), 511u);

    struct stat before {}, after {};
    ASSERT_EQ(stat(mCurrent.c_str(), &before), 0);
    EXPECT_TRUE(KT_Preferences::mergePreferences(mProduct, {}, author.c_str()));
    ASSERT_EQ(stat(mCurrent.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// A lock file held by a process that stopped while it held it (as a debugger or job control stops one).
class StoppedLockHolder {
public:
    explicit StoppedLockHolder(const fs::path& lockFile)
    {
        fs::create_directories(lockFile.parent_path());
        mChild = fork();
        if (mChild == 0) {
            KT_FileLock lock(lockFile.string());
            if (!lock.lock())
                _exit(1);
            raise(SIGSTOP);
            _exit(0);
        }
        int status = 0;
        stopped = mChild > 0 && waitpid(mChild, &status, WUNTRACED) == mChild && WIFSTOPPED(status);
    }
    ~StoppedLockHolder() { end(); }
    void end()
    {
        if (mChild <= 0)
            return;
        kill(mChild, SIGKILL);
        waitpid(mChild, nullptr, 0);
        mChild = -1;
    }

    bool stopped = false;

private:
    pid_t mChild = -1;
};

// One byte from one process to another, both ends closed with the object (a child that ends closes its own).
class Signal {
public:
    Signal() { mOk = pipe(mFds) == 0; }
    ~Signal()
    {
        for (int fd : mFds)
            if (fd >= 0)
                close(fd);
    }
    bool ok() const { return mOk; }
    // Each process keeps only the end it uses, so a peer that ends early is seen as an end of file.
    void keepSendingEnd() { closeEnd(0); }
    void keepReceivingEnd() { closeEnd(1); }
    bool send()
    {
        const char byte = 1;
        return write(mFds[1], &byte, 1) == 1;
    }
    bool receive()
    {
        char byte = 0;
        return read(mFds[0], &byte, 1) == 1;
    }

private:
    void closeEnd(int end)
    {
        close(mFds[end]);
        mFds[end] = -1;
    }
    int mFds[2] = { -1, -1 };
    bool mOk = false;
};

// A writer held once it holds the lock and has read the file, as a busy machine holds one: it tells that it is
// there and goes on when told to.
struct HeldWriter {
    Signal* held;
    Signal* go;
    bool done = false;

    static void hook(KT_Preferences::LockStage stage, void* context)
    {
        auto* self = static_cast<HeldWriter*>(context);
        if (stage != KT_Preferences::LockStage::holding || self->done)
            return;
        self->done = true;
        self->held->send();
        self->go->receive();
    }
};

// Runs body in a child process, which ends with 0 when body returns true.
pid_t inChild(const std::function<bool()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body() ? 0 : 1);
    return child;
}

bool endedWell(pid_t child)
{
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What the timer does until nothing is owed any longer (the other writers end their writes in time).
bool tickUntilStored(const KT_Preferences::ProductNames& product)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        KT_Preferences::storeOwed();
        if (!KT_Preferences::hasOwed(product))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string valueOf(const Recorder& r, const std::string& type, const std::string& key)
{
    std::string value = "(none)";
    int seen = 0;
    for (const Delivered& d : r.got)
        if (d.type == type && d.key == key) {
            value = d.value;
            ++seen;
        }
    return seen > 1 ? "(" + std::to_string(seen) + " records)" : value;
}

// Two processes store their own records and one shared record while the other's writer holds the lock past
// the short wait: every record of both reaches the file, none of them ever written without the lock. Ours changes
// the shared record while the other's writer is held, and the other changes it after that, once it goes on: the
// other's change is the later one and stays, though ours is written after it.
TEST_F(PreferenceFiles, TwoProcessesStoringWhileTheHolderIsSlowedKeepEveryRecord)
{
    constexpr int kRecords = 40;
    const auto storeAll = [&](const char* type, int from) {
        for (int i = from; i < kRecords; ++i)
            KT_Preferences::storePreference(mProduct, type, std::to_string(i).c_str(), "v", 0);
    };
    Signal held, go, sharedStored;
    ASSERT_TRUE(held.ok() && go.ok() && sharedStored.ok());
    LogCapture log;
    const pid_t child = inChild([&] {
        held.keepSendingEnd();
        go.keepReceivingEnd();
        sharedStored.keepSendingEnd();
        HeldWriter writer { &held, &go };
        KT_Preferences::setLockStageHook(&HeldWriter::hook, &writer);
        storeAll("Child", kRecords - 1); // its last record first; held in it until told to go on
        KT_Preferences::storePreference(mProduct, "Shared", "key", "Child", 0);
        if (KT_Preferences::hasOwed(mProduct) || !sharedStored.send())
            return false;
        for (int i = 0; i < kRecords - 1; ++i)
            KT_Preferences::storePreference(mProduct, "Child", std::to_string(i).c_str(), "v", 0);
        return tickUntilStored(mProduct);
    });
    ASSERT_GE(child, 0);
    held.keepReceivingEnd();
    go.keepSendingEnd();
    sharedStored.keepReceivingEnd();
    ASSERT_TRUE(held.receive()) << "the child holds the lock, its first record merged";

    const auto before = KT_Preferences::processLockCounts();
    KT_Preferences::storePreference(mProduct, "Parent", "0", "v", 0);
    KT_Preferences::storePreference(mProduct, "Shared", "key", "Parent", 0);
    EXPECT_EQ(KT_Preferences::processLockCounts().waitedOut - before.waitedOut, 2u);
    const Recorder owed = readBack();
    EXPECT_EQ(valueOf(owed, "Parent", "0"), "v") << "in effect in this process at once";
    EXPECT_EQ(valueOf(owed, "Shared", "key"), "Parent");
    ASSERT_TRUE(go.send());
    ASSERT_TRUE(sharedStored.receive()) << "the child stored its later change of the shared record";
    storeAll("Parent", 1);
    EXPECT_TRUE(endedWell(child));
    EXPECT_TRUE(tickUntilStored(mProduct));
    const std::string text = log.take();

    const Recorder r = readBack();
    int parent = 0, other = 0;
    for (const Delivered& d : r.got) {
        parent += d.type == "Parent";
        other += d.type == "Child";
    }
    EXPECT_EQ(parent, kRecords);
    EXPECT_EQ(other, kRecords);
    EXPECT_EQ(valueOf(r, "Shared", "key"), "Child") << "the change made last";
    EXPECT_NE(text.find("Preferences: another writer stored Shared:key (id 0) = 'Child' in "
                        "'com.y-zo.Brindlesky.Preferences.txt' after this process changed it to 'Parent'; the later "
                        "change stays"),
              std::string::npos)
        << text;
    EXPECT_TRUE(fs::exists(mCurrent.string() + ".lock")) << "the lock file stays for the next writer";
}

// Ours changes a record while a stopped process holds the lock, and the change is owed. Once that holder is gone,
// another process stores a change of the same record: the later change, which our tick leaves in the file, saying
// why ours gave way; this process reads the other's value from then on.
TEST_F(PreferenceFiles, AnOwedChangeGivesWayToALaterChangeAnotherProcessStored)
{
    KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "neutral", 0);
    // The other process starts before ours owes anything: it shares nothing with ours but the file.
    Signal start, stored;
    ASSERT_TRUE(start.ok() && stored.ok());
    const pid_t other = inChild([&] {
        start.keepReceivingEnd();
        stored.keepSendingEnd();
        if (!start.receive())
            return false;
        KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "bright", 0);
        return !KT_Preferences::hasOwed(mProduct) && stored.send();
    });
    ASSERT_GE(other, 0);
    start.keepSendingEnd();
    stored.keepReceivingEnd();
    {
        StoppedLockHolder holder(mCurrent.string() + ".lock");
        ASSERT_TRUE(holder.stopped);
        LogCapture owing;
        KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "dark", 0);
        owing.take();
        ASSERT_TRUE(KT_Preferences::hasOwed(mProduct));
        EXPECT_EQ(valueOf(readBack(), "AllViews", "Graphics Gamma"), "dark") << "in effect here while owed";
    } // killed
    ASSERT_TRUE(start.send());
    ASSERT_TRUE(stored.receive()) << "the other process stored its change";
    EXPECT_TRUE(endedWell(other));

    LogCapture log;
    KT_Preferences::storeOwed(); // the engine's tick
    const std::string text = log.take();
    EXPECT_FALSE(KT_Preferences::hasOwed(mProduct));
    EXPECT_NE(text.find("Preferences: another writer stored AllViews:Graphics Gamma (id 0) = 'bright' in "
                        "'com.y-zo.Brindlesky.Preferences.txt' after this process changed it to 'dark'; the later "
                        "change stays"),
              std::string::npos)
        << text;
    const std::string file = TestHome::readFile(mCurrent);
    EXPECT_NE(file.find("value='AllViews:Graphics Gamma:bright'"), std::string::npos) << file;
    EXPECT_EQ(valueOf(readBack(), "AllViews", "Graphics Gamma"), "bright");
}

// An owed change gives way only to a later change of its own record in the file (here the file replaced as another
// writer replaces it): a different value or the record's removal stays; a change of another record, or the file
// holding our value, does not stop ours; a change this process makes after the other's goes over it. The reader
// follows the file before any tick; the tick stores what is left.
TEST_F(PreferenceFiles, AnOwedChangeGivesWayOnlyToALaterChangeOfItsRecord)
{
    const std::string author = "V_PROPERTY name='Author' id='0' value='Someone'\n";
    const auto gamma = [](const char* value) {
        return std::string("V_PROPERTY name='Preference' id='0' value='AllViews:Graphics Gamma:") + value + "'\n";
    };
    const std::string width = "V_PROPERTY name='Preference' id='2' value='Pane:Width:500'\n";
    struct Case {
        const char* name;
        std::string theirs;    // the file as the other writer leaves it
        const char* oursAfter; // a change this process makes after that, or none
        const char* gamma;     // the record then, read here before the tick and from the file after it
        bool gaveWay;          // the log says "dark" gave way
    };
    const Case cases[] = {
        { "another value stored", author + gamma("bright"), nullptr, "bright", true },
        { "the record removed", author + width, nullptr, "(none)", true },
        { "another record changed", author + gamma("neutral") + width, nullptr, "dark", false },
        { "our value stored", author + gamma("dark"), nullptr, "dark", false },
        { "ours changed again after theirs", author + gamma("bright"), "dim", "dim", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome::writeFile(mCurrent, author + gamma("neutral"));
        StoppedLockHolder holder(mCurrent.string() + ".lock");
        ASSERT_TRUE(holder.stopped);
        LogCapture log;
        KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "dark", 0);
        ASSERT_TRUE(KT_Preferences::hasOwed(mProduct));
        const fs::path replacement = mFolder / "theirs.tmp";
        TestHome::writeFile(replacement, c.theirs);
        fs::rename(replacement, mCurrent);
        if (c.oursAfter)
            KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", c.oursAfter, 0);
        const Recorder here = readBack();
        holder.end();
        KT_Preferences::storeOwed();
        const std::string text = log.take();
        EXPECT_FALSE(KT_Preferences::hasOwed(mProduct));
        EXPECT_EQ(valueOf(here, "AllViews", "Graphics Gamma"), c.gamma) << "read here while owed";
        const Recorder stored = readBack();
        EXPECT_EQ(valueOf(stored, "AllViews", "Graphics Gamma"), c.gamma) << "the file after the tick";
        EXPECT_EQ(valueOf(stored, "Pane", "Width"), c.theirs.find(width) == std::string::npos ? "(none)" : "500");
        EXPECT_EQ(text.find("after this process changed it to 'dark'; the later change stays") != std::string::npos,
                  c.gaveWay)
            << text;
    }
}

// A write that met a stopped holder remembers nothing of it: once that holder is gone, a new holder's ordinary
// write is waited for, and the records of both stay.
TEST_F(PreferenceFiles, AfterAStoppedHolderAnOrdinaryHolderIsWaitedForAndBothRecordsStay)
{
    // The other process starts before ours owes anything: it shares nothing with ours but the file.
    Signal start, held, go;
    ASSERT_TRUE(start.ok() && held.ok() && go.ok());
    const pid_t child = inChild([&] {
        start.keepReceivingEnd();
        held.keepSendingEnd();
        go.keepReceivingEnd();
        if (!start.receive())
            return false;
        HeldWriter writer { &held, &go };
        KT_Preferences::setLockStageHook(&HeldWriter::hook, &writer);
        KT_Preferences::storePreference(mProduct, "Theirs", "record", "1", 0);
        return tickUntilStored(mProduct);
    });
    ASSERT_GE(child, 0);
    start.keepSendingEnd();
    held.keepReceivingEnd();
    go.keepSendingEnd();

    LogCapture log;
    {
        StoppedLockHolder stopped(mCurrent.string() + ".lock");
        ASSERT_TRUE(stopped.stopped);
        KT_Preferences::storePreference(mProduct, "Ours", "first", "1", 0);
    } // killed
    ASSERT_TRUE(start.send());
    ASSERT_TRUE(held.receive()) << "the new holder has read the file";

    // The holder lets go once our write waits for it.
    struct Release {
        Signal* go;
        bool sent = false;
        static void hook(KT_Preferences::LockStage stage, void* context)
        {
            auto* self = static_cast<Release*>(context);
            if (stage == KT_Preferences::LockStage::waiting && !self->sent)
                self->sent = self->go->send();
        }
    } release { &go };
    KT_Preferences::setLockStageHook(&Release::hook, &release);
    KT_Preferences::storePreference(mProduct, "Ours", "second", "2", 0);
    KT_Preferences::setLockStageHook(nullptr, nullptr);
    EXPECT_TRUE(release.sent) << "the write waited for the holder";
    if (!release.sent)
        go.send();
    EXPECT_TRUE(endedWell(child));
    EXPECT_TRUE(tickUntilStored(mProduct));
    log.take();

    const Recorder r = readBack();
    EXPECT_EQ(valueOf(r, "Ours", "first"), "1");
    EXPECT_EQ(valueOf(r, "Ours", "second"), "2");
    EXPECT_EQ(valueOf(r, "Theirs", "record"), "1");
}

// While another process holds the lock, writes change nothing in the file: their changes are owed, in effect in
// this process, each write waits again, and the next tick after the holder lets go stores them.
TEST_F(PreferenceFiles, AWriteThatCouldNotTakeTheLockIsStoredAtTheNextTickAfterTheHolderLetsGo)
{
    KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "neutral", 0);
    const std::string stored = TestHome::readFile(mCurrent);
    StoppedLockHolder holder(mCurrent.string() + ".lock");
    ASSERT_TRUE(holder.stopped);

    const auto before = KT_Preferences::processLockCounts();
    LogCapture log;
    KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "dark", 0);
    KT_Preferences::storePreference(mProduct, "Pane", "Width", "300", 2);
    const std::string text = log.take();
    EXPECT_NE(text.find("another writer still holds the lock of 'com.y-zo.Brindlesky.Preferences.txt'"),
              std::string::npos) << text;
    EXPECT_EQ(KT_Preferences::processLockCounts().waitedOut - before.waitedOut, 2u) << "each write waited";
    EXPECT_EQ(TestHome::readFile(mCurrent), stored) << "nothing written without the lock";
    const Recorder owed = readBack();
    EXPECT_EQ(valueOf(owed, "AllViews", "Graphics Gamma"), "dark");
    EXPECT_EQ(valueOf(owed, "Pane", "Width"), "300");

    KT_Preferences::storeOwed(); // a tick while it is still held
    EXPECT_EQ(TestHome::readFile(mCurrent), stored);
    EXPECT_TRUE(KT_Preferences::hasOwed(mProduct));

    holder.end();
    KT_Preferences::storeOwed();
    EXPECT_FALSE(KT_Preferences::hasOwed(mProduct));
    const Recorder r = readBack();
    const std::vector<Delivered> expected { { "AllViews", "Graphics Gamma", "dark", 0, 0, false },
                                            { "Pane", "Width", "300", 2, 0, false } };
    EXPECT_EQ(r.got, expected);

    // A value the file holds already needs no lock: no wait, no write.
    const auto had = KT_Preferences::processLockCounts();
    const PrefRec same = record("AllViews", "Graphics Gamma", "dark", 0, 1);
    EXPECT_TRUE(KT_Preferences::mergePreferences(mProduct, { { &same, true } }, nullptr));
    const auto unchanged = KT_Preferences::processLockCounts();
    EXPECT_EQ(unchanged.taken, had.taken);
    EXPECT_EQ(unchanged.waitedOut, had.waitedOut);
}

// What is still owed when the process ends gets one last try; when the lock is still held then, the log names
// every record it could not store.
TEST_F(PreferenceFiles, TheLastTryAtTheProcessEndNamesTheRecordsNotStored)
{
    KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "neutral", 0);
    const std::string stored = TestHome::readFile(mCurrent);
    StoppedLockHolder holder(mCurrent.string() + ".lock");
    ASSERT_TRUE(holder.stopped);
    const fs::path childLog = mHome.root() / "child.log";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(childLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0)
            _exit(2);
        KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "dark", 0);
        KT_Preferences::storePreference(mProduct, "Pane", "Width", "300", 2);
        std::exit(0); // the process's end, its static objects' included
    }
    EXPECT_TRUE(endedWell(child));
    const std::string text = TestHome::readFile(childLog);
    EXPECT_NE(text.find("Preferences: another writer still holds the lock of 'com.y-zo.Brindlesky.Preferences.txt'; "
                        "not stored: AllViews:Graphics Gamma (id 0) = 'dark', Pane:Width (id 2) = '300'"),
              std::string::npos)
        << text;
    EXPECT_EQ(TestHome::readFile(mCurrent), stored);
}

// Leaves this process `spare` file descriptors beyond those open now, until end(): every open after those fails
// with EMFILE, as in a host that has used up its descriptors. It stops root too, where a permission change does not.
class DescriptorLimit {
public:
    ~DescriptorLimit() { end(); }
    bool begin(int spare)
    {
        if (mSet || getrlimit(RLIMIT_NOFILE, &mBefore) != 0)
            return false;
        const int lowest = open("/dev/null", O_RDONLY); // the next open takes the lowest free descriptor
        if (lowest < 0)
            return false;
        close(lowest);
        rlimit limit = mBefore;
        limit.rlim_cur = rlim_t(lowest + spare);
        mSet = setrlimit(RLIMIT_NOFILE, &limit) == 0;
        return mSet;
    }
    void end()
    {
        if (mSet)
            setrlimit(RLIMIT_NOFILE, &mBefore);
        mSet = false;
    }

private:
    rlimit mBefore {};
    bool mSet = false;
};

// A file of records that are not the one a test changes, and what a test checks at its end.
class UnreadablePreferenceFiles : public PreferenceFiles {
protected:
    void SetUp() override
    {
        TestHome::writeFile(mCurrent, "V_PROPERTY name='Author' id='0' value='Ann'\n"
                                      "V_PROPERTY name='Preference' id='0' value='AllViews:Graphics Gamma:neutral'\n"
                                      "V_PROPERTY name='Preference' id='2' value='Pane:Width:500'\n"
                                      "V_PROPERTY name='Preference' id='0' value='AudioPrefs:BaseLatencyBuffer16:YES'\n");
    }

    // Runs body in a child process whose log goes to childLog; check() there names what failed in that log.
    pid_t inLoggedChild(const std::function<void()>& body)
    {
        return inChild([&] {
            const int fd = open(mChildLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0)
                return false;
            body();
            return mChecked;
        });
    }
    void check(bool condition, const char* what)
    {
        if (!condition)
            std::fprintf(stderr, "FAILED: %s\n", what);
        mChecked = mChecked && condition;
    }

    // The failed read named with its reason, never taken for another writer's removal; then every record stored.
    void expectStoredWithEveryRecord(const std::string& log)
    {
        EXPECT_NE(log.find("can't read '" + mCurrent.string() + "': " + std::strerror(EMFILE)), std::string::npos) << log;
        EXPECT_EQ(log.find("the later change stays"), std::string::npos) << "no change gave way: " << log;
        const Recorder r = readBack();
        EXPECT_EQ(r.authors, std::vector<std::string> { "Ann" });
        const std::vector<Delivered> expected {
            { "AllViews", "Graphics Gamma", "dark", 0, 0, false },
            { "Pane", "Width", "500", 2, 0, false },
            { "AudioPrefs", BaseLatency::kKey, "YES", 0, 3, false },
        };
        EXPECT_EQ(r.got, expected);
    }

    const fs::path mChildLog = mHome.root() / "child.log";
    bool mChecked = true;
};

// A change owed while another process held the lock meets a file it cannot read at the tick: the change stays owed,
// nothing is written and the reader gives nothing (no empty file in place of the real one); the first tick that
// reads the file stores the change beside every other record.
TEST_F(UnreadablePreferenceFiles, AFileThatCannotBeReadAtTheTickKeepsTheOwedChangeUntilItReadsAgain)
{
    const pid_t child = inLoggedChild([&] {
        {
            StoppedLockHolder holder(mCurrent.string() + ".lock");
            check(holder.stopped, "a stopped holder");
            KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "dark", 0);
        } // killed: the next tick gets the lock
        check(KT_Preferences::hasOwed(mProduct), "owed while the lock was held");
        const std::string before = TestHome::readFile(mCurrent);
        Recorder whileUnreadable;
        DescriptorLimit limit;
        check(limit.begin(0), "the descriptor limit");
        KT_Preferences::storeOwed();
        KT_Preferences::readPreferences(mProduct, &whileUnreadable);
        KT_Preferences::storeOwed();
        limit.end();
        check(KT_Preferences::hasOwed(mProduct), "still owed after the failed reads");
        check(whileUnreadable.got.empty(), "a failed read delivers nothing");
        check(TestHome::readFile(mCurrent) == before, "nothing written while the file cannot be read");
        KT_Preferences::storeOwed();
        check(!KT_Preferences::hasOwed(mProduct), "stored at the first tick that reads the file");
    });
    EXPECT_TRUE(endedWell(child)) << TestHome::readFile(mChildLog);
    const std::string log = TestHome::readFile(mChildLog);
    expectStoredWithEveryRecord(log);
    const std::string kept = "nothing is written, the changes are kept";
    const size_t first = log.find(kept);
    EXPECT_TRUE(first != std::string::npos && log.find(kept, first + 1) == std::string::npos)
        << "named once, not at every tick: " << log;
}

// The file reads when a write begins, but no longer once the write has the lock (descriptors used up while it
// waited): the write refuses rather than replace the file with its own records alone, keeps its change owed, and
// the next tick stores it beside every other record.
TEST_F(UnreadablePreferenceFiles, AReadThatFailsUnderTheLockLeavesEveryOtherRecord)
{
    const pid_t child = inLoggedChild([&] {
        StoppedLockHolder holder(mCurrent.string() + ".lock");
        check(holder.stopped, "a stopped holder");
        DescriptorLimit limit;
        // The holder goes while the write waits; the write's lock file takes the one descriptor left, so its read
        // under the lock fails. Were the write to replace the file, it would have descriptors again to do so.
        struct Stages {
            StoppedLockHolder* holder;
            DescriptorLimit* limit;
            bool limited = false;
            static void hook(KT_Preferences::LockStage stage, void* context)
            {
                auto* self = static_cast<Stages*>(context);
                if (stage == KT_Preferences::LockStage::waiting) {
                    self->holder->end();
                    self->limited = self->limit->begin(1);
                } else if (stage == KT_Preferences::LockStage::holding) {
                    self->limit->end();
                }
            }
        } stages { &holder, &limit };
        const std::string before = TestHome::readFile(mCurrent);
        KT_Preferences::setLockStageHook(&Stages::hook, &stages);
        KT_Preferences::storePreference(mProduct, "AllViews", "Graphics Gamma", "dark", 0);
        KT_Preferences::setLockStageHook(nullptr, nullptr);
        limit.end();
        check(stages.limited, "the descriptor limit while the write waited");
        check(TestHome::readFile(mCurrent) == before, "nothing written after the failed read");
        check(KT_Preferences::hasOwed(mProduct), "the change owed");
        KT_Preferences::storeOwed();
        check(!KT_Preferences::hasOwed(mProduct), "stored at the next tick");
    });
    EXPECT_TRUE(endedWell(child)) << TestHome::readFile(mChildLog);
    expectStoredWithEveryRecord(TestHome::readFile(mChildLog));
}
