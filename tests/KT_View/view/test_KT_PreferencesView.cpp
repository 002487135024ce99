/*
 * Exercises the preference store against real files below a temporary home directory. The fixture
 * makes one named store for each test and destroys it afterwards. Values go in through
 * setPreference, whose last three arguments are the process description used for writing, the save
 * switch and the notify switch. They come back through lookups, listeners, the text of the default
 * block, or the preferences file read into a second store by StoreReceiver. The stores, the author
 * text and the reading flag are static state shared by the tests, so whatever a test changes there
 * it also puts back.
 */
#include "KT_PreferencesView.h"

#include "KT_Preferences.h"
#include "KT_ProcessDescription.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The capture lives just as long as this call, so the returned text holds what the work logged and
// nothing from before or after it.
std::string logged(const std::function<void()>& work)
{
    LogCapture log;
    work();
    return log.take();
}

struct Heard {
    std::string who, name, value;
    bool operator==(const Heard&) const = default;
};

// Records each notification under its own name in a log shared by reference. Two listeners on one
// log therefore also show the order in which they were told, and the log must outlive them both.
class Listener : public KT_View_IPreferenceListener {
public:
    Listener(const char* name, std::vector<Heard>& log)
        : mName(name)
        , mLog(log)
    {
    }
    void getPreferences(std::vector<KT_PreferenceDeclaration>&) override {}
    void notifyPreferenceChanged(const char* name, const char* value) override
    {
        mLog.push_back({ mName, name, value });
    }
    bool isListeningTo(const char*) override { return true; }

private:
    std::string mName;
    std::vector<Heard>& mLog;
};

// Fills a store from a preferences file, as the view manager's receiver does.
class StoreReceiver : public KT_IPreferencesStorage {
public:
    explicit StoreReceiver(KT_PreferencesView* store)
        : mStore(store)
    {
    }
    void setPreference(const char* type, const char* key, const char* value, int id, int kind, bool store) override
    {
        // No process description is passed on, because the values come from the file and need not
        // be written back to it. Notification stays on.
        mStore->setPreference(type, key, value, id, kind, nullptr, store, true);
    }
    PrefRec* getPreference(const char* type, const char* key, int id) override
    {
        return mStore->findPreference(type, key, id);
    }
    void setAuthor(const char* text) override { author = text; }
    std::string author;

private:
    KT_PreferencesView* mStore;
};

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string defaultsOf(KT_PreferencesView* store)
{
    std::FILE* file = std::tmpfile();
    store->outputDefaults(file);
    // After writing from the start of a new file, the position equals the length of the text, so
    // it sizes the buffer. It must be read before the rewind, which sets it to 0. A store that
    // writes nothing gives an empty string.
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

class PreferenceStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(description.manufacturer, sizeof description.manufacturer, "y-zo");
        std::snprintf(description.sub, sizeof description.sub, "StoreTest");
        store = KT_PreferencesView::getInstance("StoreTest");
        ASSERT_NE(store, nullptr);
    }
    // Destroying the store frees its slot and its name. Otherwise the next test would get the same
    // store back from getInstance, with its old entries.
    void TearDown() override { KT_PreferencesView::destroy(store); }
    // Builds the path from the same manufacturer name that SetUp puts into the description, so the
    // two must change together.
    std::filesystem::path fileOf(const char* sub) const
    {
        return std::filesystem::path(home.path()) / ".local/share/y-zo"
            / (std::string("com.y-zo.") + sub + ".Preferences.txt");
    }

    // Declared before the store and destroyed after TearDown, so the temporary home is in place
    // for the whole life of the store.
    TempHome home;
    KT_ProcessDescription description;
    KT_PreferencesView* store = nullptr;
    std::vector<Heard> heard;
};

} // namespace

TEST_F(PreferenceStore, OneStorePerNameAndAtMostThirtyTwo)
{
    EXPECT_EQ(KT_PreferencesView::getInstance("StoreTest"), store);
    std::vector<KT_PreferencesView*> made;
    KT_PreferencesView* refused = nullptr;
    std::string log;
    // The variable holds each new store just long enough to be listed, then returns to null so the
    // loop goes on. With the fixture's store alone alive, Extra0 to Extra30 take the 31 free
    // slots, and Extra31 gets null and the logged error.
    for (int i = 0; i < KT_PreferencesView::kMaxInstances && !refused; ++i) {
        const std::string name = "Extra" + std::to_string(i);
        log = logged([&] { refused = KT_PreferencesView::getInstance(name.c_str()); });
        if (refused) {
            made.push_back(refused);
            refused = nullptr;
            continue;
        }
        EXPECT_NE(log.find("ERROR more than 32 " + name + " KT_PreferencesView instances!"), std::string::npos);
        break;
    }
    // The refused request does not raise the count.
    EXPECT_EQ(KT_PreferencesView::getNumInstances(), KT_PreferencesView::kMaxInstances);
    for (KT_PreferencesView* view : made)
        KT_PreferencesView::destroy(view);
    // A freed slot takes a new store; a long name is kept at 31 characters.
    KT_PreferencesView* again = KT_PreferencesView::getInstance("0123456789012345678901234567890123456789");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->getPluginName(), "0123456789012345678901234567890");
    KT_PreferencesView::destroy(again);
}

TEST_F(PreferenceStore, OnlyAChangeOfAnExistingPreferenceReachesItsListeners)
{
    Listener first("first", heard), second("second", heard);
    store->setPreference("AllViews", "Skin", "Dark", 0, 1, nullptr, false, true);
    EXPECT_TRUE(heard.empty()); // a new entry has no listeners yet
    // Listeners are attached to an entry and not to a name, so the entry has to exist before
    // anyone can register.
    KT_PreferenceEntry* entry = store->findPreference("AllViews", "Skin", 0);
    ASSERT_NE(entry, nullptr);
    KT_PreferencesView::registerListenerToPreference(entry, &first);
    KT_PreferencesView::registerListenerToPreference(entry, &second);
    KT_PreferencesView::registerListenerToPreference(entry, &first); // once only
    store->setPreference("AllViews", "Skin", "Light", 0, 2, nullptr, false, true);
    // One record per listener, in the order of registration, although the first one registered
    // twice.
    EXPECT_EQ(heard, (std::vector<Heard> { { "first", "Skin", "Light" }, { "second", "Skin", "Light" } }));
    EXPECT_EQ(entry->kind, 1); // an existing entry keeps its kind
    heard.clear();
    // The last argument turns notification off. The value is stored all the same, as the lookup
    // below shows.
    store->setPreference("AllViews", "Skin", "Grey", 0, 1, nullptr, false, false);
    EXPECT_TRUE(heard.empty());
    EXPECT_STREQ(store->getPreferenceValue("AllViews", "Skin", 0), "Grey");
    KT_PreferencesView::unregisterListenerToPreference(entry, &first);
    store->setPreference("AllViews", "Skin", "Dark", 0, 1, nullptr, false, true);
    EXPECT_EQ(heard, (std::vector<Heard> { { "second", "Skin", "Dark" } }));

    const std::string nulls = logged([&] {
        KT_PreferencesView::registerListenerToPreference(nullptr, &first);
        KT_PreferencesView::unregisterListenerToPreference(entry, nullptr);
    });
    EXPECT_NE(nulls.find("registerListenerToPreference: why are you passing NULLs?"), std::string::npos);
    EXPECT_NE(nulls.find("unregisterListenerToPreference: why are you passing NULLs?"), std::string::npos);
}

TEST_F(PreferenceStore, EntriesAreFoundByTypePropertyAndIdWithTextsCut)
{
    // A lookup in a store without entries returns nothing and also leaves a line in the log.
    EXPECT_NE(logged([&] { store->findPreference("A", "B", 0); }).find("NO PREFS LOADED"), std::string::npos);
    store->setPreference("Knob", "Mode", "one", 1, 0, nullptr, false, true);
    store->setPreference("Knob", "Mode", "two", 2, 0, nullptr, false, true);
    // Texts are held in 32 bytes including the terminator, so 31 of these 40 characters remain.
    const std::string forty(40, 'v');
    store->setPreference("Knob", "Long", forty.c_str(), 0, 0, nullptr, false, true);
    EXPECT_STREQ(store->getPreferenceValue("Knob", "Mode", 1), "one");
    EXPECT_STREQ(store->getPreferenceValue("Knob", "Mode", 2), "two");
    EXPECT_EQ(store->getPreferenceValue("Knob", "Mode", 3), nullptr);
    // The type is compared with regard to case.
    EXPECT_EQ(store->getPreferenceValue("knob", "Mode", 1), nullptr);
    EXPECT_EQ(std::string(store->getPreferenceValue("Knob", "Long", 0)), forty.substr(0, 31));
    // Newest first; only stored kinds count.
    store->setPreference("Setup", "Only", "x", 0, 2, nullptr, false, true);
    // The three counted entries are Long, Mode with id 2 and Mode with id 1, in that order. The
    // kind 2 entry is kept apart and has no index here, so index 3 is already past the end.
    ASSERT_EQ(store->getNumPreferences(), 3);
    EXPECT_STREQ(store->getPreferenceAt(0)->key, "Long");
    EXPECT_EQ(store->getPreferenceAt(2)->id, 1);
    EXPECT_EQ(store->getPreferenceAt(3), nullptr);
    EXPECT_EQ(store->getPreferenceAt(-1), nullptr);
    EXPECT_STREQ(store->getPreferenceValue("Setup", "Only", 0), "x"); // the setup list is searched too
}

// The kind decides where an entry is written: 0, 1 and 3 go to the preferences file, 2 and 4 to
// the default block.
TEST_F(PreferenceStore, KindsGoToTheFileOrToTheDefaultBlock)
{
    EXPECT_EQ(defaultsOf(store), ""); // no setup preferences: not even the banner
    KT_PreferencesView::setAuthorText("Ann O'Neil");
    store->setPreference("AllViews", "Graphics Gamma", "dark", 0, 1, nullptr, false, true);
    store->setPreference("AudioPrefs", "Number Of Threads", "4", 0, 3, nullptr, false, true);
    store->setPreference("Font", "FontSize", "9", 0, 2, nullptr, false, true);
    store->setPreference("All", "Scroll Horizontal", "inverted", 0, 4, nullptr, false, true);
    // This single saving call writes the whole file, including the entries set before it without
    // the save switch.
    store->setPreference("Odd", "a:b", "c'd", 7, 0, &description, true, true); // the save switch writes

    const std::string file = readFile(fileOf("StoreTest"));
    // Searching backwards from position 0 can match only at the start, so this also proves that
    // the author record comes first. An apostrophe is written as \q because the values stand in
    // apostrophes.
    EXPECT_EQ(file.rfind("V_PROPERTY name='Author' id='0' value='Ann O\\qNeil'\n", 0), 0u) << file;
    EXPECT_NE(file.find("V_PROPERTY name='Preference' id='0' value='AllViews:Graphics Gamma:dark'\n"), std::string::npos);
    // The colon separates type, key and value, so a colon within the key is written as \: and can
    // be told apart when the file is read.
    EXPECT_NE(file.find("V_PROPERTY name='Preference' id='7' value='Odd:a\\:b:c\\qd'\n"), std::string::npos);
    EXPECT_EQ(file.find("FontSize"), std::string::npos);
    EXPECT_EQ(file.find("Scroll Horizontal"), std::string::npos);

    const std::string block = defaultsOf(store);
    const std::string stars(56, '*');
    const std::string blank = "\n*" + std::string(55, ' ') + "*";
    // The newest entry comes first in the block, so the All line stands before the Font line that
    // was set earlier.
    EXPECT_EQ(block, "\n\n/" + stars + blank + "\n*\t\t\t\t\t   Default/Pref Properties           *" + blank + "\n"
            + stars + "/" + "\n\nDEFAULT type='All' property='Scroll Horizontal' id='0' value='inverted'"
            + "\n\nDEFAULT type='Font' property='FontSize' id='0' value='9'");

    // Reading the file back restores the stored entries (engine preferences as kind 3).
    KT_PreferencesView* other = KT_PreferencesView::getInstance("StoreTestCopy");
    ASSERT_NE(other, nullptr);
    StoreReceiver receiver(other);
    KT_Preferences::readPreferences(&description, &receiver);
    EXPECT_EQ(receiver.author, "Ann O'Neil");
    EXPECT_STREQ(other->getPreferenceValue("AllViews", "Graphics Gamma", 0), "dark");
    EXPECT_STREQ(other->getPreferenceValue("Odd", "a:b", 7), "c'd");
    ASSERT_NE(other->findPreference("AudioPrefs", "Number Of Threads", 0), nullptr);
    EXPECT_EQ(other->findPreference("AudioPrefs", "Number Of Threads", 0)->kind, 3);
    // Kind 2 was never written to the file, so the copy cannot know it.
    EXPECT_EQ(other->findPreference("Font", "FontSize", 0), nullptr);
    KT_PreferencesView::destroy(other);
    // The author text belongs to the class and not to a store, so destroying the store would not
    // reset it.
    KT_PreferencesView::setAuthorText("");
}

TEST_F(PreferenceStore, NoFileIsWrittenWhileAPreferencesFileIsRead)
{
    // The flag is global and must be cleared again, or the second call below would write no file
    // either.
    KT_Preferences::isReading = true;
    store->setPreference("AllViews", "KeyControl", "YES", 0, 1, &description, true, true);
    KT_Preferences::isReading = false;
    EXPECT_FALSE(std::filesystem::exists(fileOf("StoreTest")));
    // The value has to differ here. The first call already put YES into the store, and setting YES
    // again would count as no change and save nothing.
    store->setPreference("AllViews", "KeyControl", "NO", 0, 1, &description, true, true);
    EXPECT_TRUE(std::filesystem::exists(fileOf("StoreTest")));
}

// Only a change is saved: a value set again as it stands (an editor opening sets many) writes no file; a new
// preference or another value does.
TEST_F(PreferenceStore, TheSaveSwitchWritesOnlyWhatChanged)
{
    const auto setAndCheckWritten = [&](const char* key, const char* value) {
        // Removing the file first makes its existence afterwards proof that this very call wrote
        // it.
        std::filesystem::remove(fileOf("StoreTest"));
        store->setPreference("AllViews", key, value, 0, 1, &description, true, true);
        return std::filesystem::exists(fileOf("StoreTest"));
    };
    EXPECT_TRUE(setAndCheckWritten("KeyControl", "YES")) << "a new preference";
    EXPECT_FALSE(setAndCheckWritten("KeyControl", "YES")) << "the same value again";
    EXPECT_TRUE(setAndCheckWritten("KeyControl", "NO")) << "another value";
    // A change is judged for each key by itself, so YES is new here although KeyControl has held
    // it.
    EXPECT_TRUE(setAndCheckWritten("Graphics Gamma", "YES")) << "another preference with a value seen before";
    EXPECT_STREQ(store->getPreferenceValue("AllViews", "KeyControl", 0), "NO");
}

// The editor's store was read when the editor opened; the engine stored the latency switch after that, and a
// store standing for another process stored a record of its own. The store's change and its close (the whole
// store written) keep both.
TEST_F(PreferenceStore, AStoreReadBeforeTheEngineStoredTheSwitchWritesOnlyItsOwnChange)
{
    const auto product = KT_Preferences::ProductNames::of(description);
    // These calls write records straight to the product's file without passing through a store,
    // which lets them play the engine's part.
    KT_Preferences::storePreference(product, "AudioPrefs", "BaseLatencyBuffer16", "NO", 0);
    KT_Preferences::storePreference(product, "AllViews", "Graphics Gamma", "neutral", 0);
    StoreReceiver receiver(store);
    KT_Preferences::readPreferences(&description, &receiver);
    ASSERT_STREQ(store->getPreferenceValue("AudioPrefs", "BaseLatencyBuffer16", 0), "NO");
    // Neither saved nor given a description, so this NO exists in the store's memory alone and
    // must not reach the file as a change.
    store->setPreference("AllViews", "KeyControl", "NO", 0, 1, nullptr, false, true); // a default

    KT_Preferences::storePreference(product, "AudioPrefs", "BaseLatencyBuffer16", "YES", 0); // the engine
    KT_PreferencesView* other = KT_PreferencesView::getInstance("StoreTestOtherProcess");
    ASSERT_NE(other, nullptr);
    other->setPreference("AllViews", "KeyControl", "YES", 0, 1, &description, true, true);
    KT_PreferencesView::destroy(other);

    // The store still holds NO for both the latency switch and KeyControl. Its own change is
    // Graphics Gamma alone, so that is the one record it may replace.
    store->setPreference("AllViews", "Graphics Gamma", "dark", 0, 1, &description, true, true);
    store->writePreferencesFile(&description); // the last editor's close
    const std::string file = readFile(fileOf("StoreTest"));
    EXPECT_NE(file.find("value='AudioPrefs:BaseLatencyBuffer16:YES'"), std::string::npos) << file;
    EXPECT_NE(file.find("value='AllViews:Graphics Gamma:dark'"), std::string::npos) << file;
    EXPECT_NE(file.find("value='AllViews:KeyControl:YES'"), std::string::npos) << file;
    // Either stale NO written from memory, by the change or by the close, would show up here.
    EXPECT_EQ(file.find(":NO'"), std::string::npos) << file;

    // Its own change stays its own: set again after another writer, it goes over that writer's record.
    KT_Preferences::storePreference(product, "AllViews", "Graphics Gamma", "bright", 0);
    store->setPreference("AllViews", "Graphics Gamma", "neutral", 0, 1, &description, true, true);
    EXPECT_NE(readFile(fileOf("StoreTest")).find("value='AllViews:Graphics Gamma:neutral'"), std::string::npos);
}

// A control the setup script does not name stores its preference under the empty type, and the save dialog
// gives the author as typed: both come back at the next start, and a store that read them writes nothing new.
TEST_F(PreferenceStore, UnnamedControlsAndLongAuthorsComeBack)
{
    std::string emoji, accents = "a";
    for (int i = 0; i < 50; ++i)
        emoji += "\xF0\x9F\x8E\xB8"; // 4 bytes each
    for (int i = 0; i < 80; ++i)
        accents += "\xC3\xA9";
    // At most 126 bytes are kept, and no character is split. For 4-byte characters that gives 31 x
    // 4 = 124. For one letter followed by 2-byte characters it gives 1 + 62 x 2 = 125, since one
    // more would need 127.
    const struct {
        std::string typed, kept;
    } authors[] = {
        { std::string(126, '='), std::string(126, '=') },
        { std::string(126, ':'), std::string(126, ':') },
        { emoji, emoji.substr(0, 124) },     // whole characters below the 127 bytes the store holds
        { accents, accents.substr(0, 125) },
    };
    store->setPreference("", "Size", "3", 0, 0, &description, true, true);
    for (const auto& a : authors) {
        KT_PreferencesView::setAuthorText(a.typed.c_str());
        EXPECT_EQ(KT_PreferencesView::getAuthorText(), a.kept);
        store->writePreferencesFile(&description);

        // A store under another name starts without entries, so everything it holds afterwards
        // came from the file.
        KT_PreferencesView* next = KT_PreferencesView::getInstance("StoreTestNextStart");
        ASSERT_NE(next, nullptr);
        StoreReceiver receiver(next);
        KT_Preferences::readPreferences(&description, &receiver);
        EXPECT_EQ(receiver.author, a.kept);
        EXPECT_STREQ(next->getPreferenceValue("", "Size", 0), "3");
        struct stat before {}, after {};
        ASSERT_EQ(stat(fileOf("StoreTest").c_str(), &before), 0);
        next->writePreferencesFile(&description);
        ASSERT_EQ(stat(fileOf("StoreTest").c_str(), &after), 0);
        // The same inode number before and after shows that the file was not replaced by a new
        // one.
        EXPECT_EQ(before.st_ino, after.st_ino) << "not rewritten";
        // Must go before the next round, or getInstance would return this store with its entries
        // instead of an empty one.
        KT_PreferencesView::destroy(next);
    }
    KT_PreferencesView::setAuthorText("");
}

TEST_F(PreferenceStore, ChoicesAreCopiedIntoTheEntry)
{
    static constexpr char kChoices[][32] = { "NO", "YES" };
    KT_PreferenceDescriptor d;
    std::snprintf(d.section, sizeof d.section, "AllViews");
    d.options = kChoices;
    d.numOptions = 2;
    // Without an entry there is nowhere to put the choices, so the call logs the descriptor's
    // section and returns.
    EXPECT_NE(logged([&] { KT_PreferencesView::setPreferenceUIInf(nullptr, &d); })
                  .find("can't set description because preference is null: AllViews"),
        std::string::npos);
    store->setPreference("AllViews", "KeyControl", "NO", 0, 1, nullptr, false, true);
    KT_PreferenceEntry* entry = store->findPreference("AllViews", "KeyControl", 0);
    EXPECT_EQ(entry->uiType, KT_PreferenceEntry::kNoChoices);
    // A null descriptor leaves the entry as it was.
    KT_PreferencesView::setPreferenceUIInf(entry, nullptr);
    EXPECT_EQ(entry->uiType, KT_PreferenceEntry::kNoChoices);
    KT_PreferencesView::setPreferenceUIInf(entry, &d);
    EXPECT_EQ(entry->uiType, KT_PreferenceEntry::kChoices);
    ASSERT_EQ(entry->optionCount(), 2);
    EXPECT_STREQ(entry->options[1].text, "YES");
}

TEST_F(PreferenceStore, MessagesAndTheMidiMap)
{
    EXPECT_STREQ(store->getName(), "Preferences");
    EXPECT_NE(logged([&] { store->receiveMessage(nullptr, KT_PreferencesView::kMessagePing, 0, nullptr); })
                  .find("got the message! Host= "),
        std::string::npos);
    MidiAssignMap* map = store->getMidiAssignMap();
    EXPECT_NE(map, nullptr);
    EXPECT_EQ(store->getMidiAssignMap(), map);
    store->loadMidiAssignMap((std::filesystem::path(home.path()) / "missing.txt").c_str(), nullptr);
    // A file that cannot be found leaves the same map object in place, so pointers handed out
    // earlier stay usable.
    EXPECT_EQ(store->getMidiAssignMap(), map);
}
