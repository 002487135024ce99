/*
 * Exercises the engine side of a product's preferences, from the table that owns the instances to
 * the engine properties that end up being set. Stored values go from a written file through
 * readStoredPreferences into the instance, and loadPreferences then carries them to the engine.
 * MIDI assignment edits arrive as a subject and a text; an accepted edit changes the map, rewrites
 * its file, raises a version number and queues notices. Instances and the version number outlive a
 * single test, so the tests either compare against a starting value or replace the instance first.
 */
#include "KT_PreferencesAudio.h"

#include "AudioPrefEnum.h"
#include "KT_AudioMan.h"
#include "KT_InstanceRecs.h"
#include "KT_InterComObject.h"
#include "KT_MIDIAssign.h"
#include "KT_ObjectHost.h"
#include "KT_Preferences.h"
#include "KT_ProcessDescription.h"
#include "LogCapture.h"

#include "../../support/FakeParameterProvider.h"
#include "../../support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

using kt_test::TestHome;

namespace {

// The tests vary sub and keep main fixed, so sub is what makes two descriptions count as different
// products. snprintf cuts a long name to the array and still terminates it.
KT_ProcessDescription product(const char* sub, bool modSources = true, bool synth = false)
{
    KT_ProcessDescription d;
    std::snprintf(d.main, sizeof d.main, "Brindlesky");
    std::snprintf(d.sub, sizeof d.sub, "%s", sub);
    d.hasModSources = modSources;
    d.isSynth = synth;
    return d;
}

// Lists the preferences in index order as "key=value name", so comparing two lists checks the
// order and the number of entries as well as the values.
std::vector<std::string> held(const KT_PreferencesAudio& p)
{
    std::vector<std::string> out;
    for (int i = 0; i < p.getNumPreferences(); ++i)
        out.push_back(p.getPreference(i)->getPreferenceName() + "=" + p.getPreference(i)->getName());
    return out;
}

bool contains(const std::string& log, const std::string& text)
{
    return log.find(text) != std::string::npos;
}

} // namespace

TEST(PreferencesAudio, OneInstancePerProductAndAtMostThirtyTwo)
{
    TestHome home;
    // Earlier tests of the same process may hold instances: this one fills the table from where it stands
    // and gives back every instance it made.
    const KT_ProcessDescription a = product("Brindlesky");
    KT_PreferencesAudio* first = KT_PreferencesAudio::getInstance(&a);
    ASSERT_NE(first, nullptr);
    // Asking again with the same description finds the existing instance instead of taking another
    // slot.
    EXPECT_EQ(KT_PreferencesAudio::getInstance(&a), first);
    EXPECT_STREQ(first->getName(), "Preferences");
    std::vector<KT_PreferencesAudio*> made;
    // The loop is bounded by the live count, not by i, because the number of free slots depends on
    // what other tests left. i only keeps the names apart: "Other1", "Other2" and so on.
    for (int i = 1; KT_PreferencesAudio::getInstanceCount() < KT_PreferencesAudio::kMaxInstances; ++i) {
        const KT_ProcessDescription other = product(("Other" + std::to_string(i)).c_str());
        KT_PreferencesAudio* instance = KT_PreferencesAudio::getInstance(&other);
        ASSERT_NE(instance, nullptr);
        EXPECT_NE(instance, first);
        made.push_back(instance);
    }
    EXPECT_EQ(KT_PreferencesAudio::getInstanceCount(), 32);

    const KT_ProcessDescription late = product("Late");
    LogCapture log;
    // With 32 slots taken, an unknown product gets a null pointer and a logged error that names
    // its sub, here "Late". Callers must therefore be ready for null.
    EXPECT_EQ(KT_PreferencesAudio::getInstance(&late), nullptr);
    EXPECT_TRUE(contains(log.take(), "ERROR more than 32 Late KT_PreferencesAudio instances!"));

    LogCapture destroyed;
    // first is left out of made, so it is destroyed here and not a second time in the loop at the
    // end.
    KT_PreferencesAudio::destroy(first);
    const std::string text = destroyed.take();
    EXPECT_TRUE(contains(text, "KT_PreferencesAudio::destroy instance destroyed"));
    // The count is logged after the slot is given back: 32 - 1 = 31.
    EXPECT_TRUE(contains(text, "instanceCount after destruction: 31"));
    KT_PreferencesAudio* lateInstance = KT_PreferencesAudio::getInstance(&late);
    EXPECT_NE(lateInstance, nullptr); // the freed slot
    // EXPECT_NE does not end the test, so a null pointer can get into the list; the clean-up loop
    // skips it.
    made.push_back(lateInstance);
    for (KT_PreferencesAudio* instance : made)
        if (instance)
            KT_PreferencesAudio::destroy(instance);
}

TEST(PreferencesAudio, DefaultsFollowTheDescription)
{
    TestHome home;
    // Both flags flip between the two cases. The first list has eight entries; the second lacks
    // Control A Default, Control B Default and RT Latency Compensation and so has five.
    struct Case {
        bool modSources, synth;
        std::vector<std::string> held;
    };
    const Case cases[] = {
        { true, false,
          { "SmoothMidiCtrls=LIGHT", "BaseLatencyBuffer16=YES", "Control A Default=CC 2 Breath",
            "Control B Default=CC 11 Expression", "RT Latency Compensation=NO", "PrefixParamNamesWithModule=NO",
            "ShortModuleName=YES", "Convert Units=off" } },
        { false, true,
          { "SmoothMidiCtrls=LIGHT", "BaseLatencyBuffer16=YES", "PrefixParamNamesWithModule=NO", "ShortModuleName=YES",
            "Convert Units=off" } },
    };
    int n = 0;
    for (const Case& c : cases) {
        // The names "P0" and "P1" give each case an instance of its own. With a shared name the
        // second case would get the first one's instance, built from the other flags.
        const KT_ProcessDescription d = product(("P" + std::to_string(n++)).c_str(), c.modSources, c.synth);
        const KT_PreferencesAudio* p = KT_PreferencesAudio::getInstance(&d);
        EXPECT_EQ(held(*p), c.held);
        EXPECT_EQ(p->findPreference("Control A Default") != nullptr, c.modSources);
        // findPreference answers null for a key the instance does not hold, so its result needs a
        // check before use unless the key is known to be there.
        EXPECT_EQ(p->findPreference("NKS Auto Map"), nullptr);
        EXPECT_EQ(p->findPreference("BaseLatencyBuffer16"), &BaseLatency::yes()); // compared by identity
    }
    // The controller defaults exist even when the first product declares no modulation sources.
    EXPECT_EQ(ControlADefaultCC::members().size(), 120u);
}

TEST(PreferencesAudio, SettingAndReportingPreferences)
{
    TestHome home;
    const KT_ProcessDescription d = product("Brindlesky");
    KT_PreferencesAudio* p = KT_PreferencesAudio::getInstance(&d);
    // The value is looked up by its name, and the matching member is returned: "SMOOTH" is member
    // 2, whose value is also 2.
    EXPECT_EQ(p->setPreference("SmoothMidiCtrls", "SMOOTH"), &MidiControlSmoothing::member(2));
    EXPECT_EQ(p->findPreference("SmoothMidiCtrls")->value, 2);

    LogCapture log;
    // A name without a match returns null and leaves the earlier value in place, which the check
    // for 2 after the log confirms.
    EXPECT_EQ(p->setPreference("SmoothMidiCtrls", "smooth"), nullptr); // names are case-sensitive
    EXPECT_EQ(p->setPreference("No Such Key", "YES"), nullptr);
    const std::string text = log.take();
    EXPECT_TRUE(contains(text, "KT_AudioMan::setPreference called but didn't find matching preference value for "
                               "\"smooth\""));
    EXPECT_FALSE(contains(text, "\"YES\"")); // an unknown key is silent
    EXPECT_EQ(p->findPreference("SmoothMidiCtrls")->value, 2);

    std::string state;
    // The state is written as "key:value name", the same form decodeIntercomMessage splits below.
    // A key that is not held gives false.
    EXPECT_TRUE(p->getPreferenceState(state, "SmoothMidiCtrls"));
    EXPECT_EQ(state, "SmoothMidiCtrls:SMOOTH");
    EXPECT_FALSE(p->getPreferenceState(state, "HQ Default"));

    std::string left, right;
    // The split is at the colon, and blanks inside either half survive: "Convert Units:display
    // both" gives "Convert Units" and "display both".
    EXPECT_TRUE(KT_PreferencesAudio::decodeIntercomMessage("Convert Units:display both", left, right));
    EXPECT_EQ(left, "Convert Units");
    EXPECT_EQ(right, "display both");
    LogCapture noColon;
    EXPECT_FALSE(KT_PreferencesAudio::decodeIntercomMessage("Convert Units", left, right));
    EXPECT_TRUE(contains(noColon.take(), "error: KT_PreferencesAudio::decodeIntercomMessage no delimiter ':' found"));
}

TEST(PreferencesAudio, TheStoredFileFillsThePreferences)
{
    TestHome home;
    const KT_ProcessDescription d = product("Brindlesky");
    // Written as the editor's store writes it: engine and editor records in one list.
    PrefRec records[7] {};
    const char* rows[7][3] = {
        { "AudioPrefs", "SmoothMidiCtrls", "SMOOTH" },
        { "AudioPrefs", "BaseLatencyBuffer16", "NO" },
        { "AudioPrefs", "Control A Default", "CC 9 " },   // the controller name keeps its blank
        { "AudioPrefs", "Control B Default", "None" },    // the controller menus' text for no controller
        { "AudioPrefs", "ShortModuleName", "MAYBE" },     // no such member
        { "AudioPrefs", "NKS Auto Map", "YES" },          // not held by the engine
        { "MainView", "ShortModuleName", "NO" },          // an editor preference of the same key
    };
    // writePreferences is handed just the first record and has to reach the others through next.
    // Each record points at its neighbour, and the one at i = 6 gets null to end the chain.
    for (int i = 0; i < 7; ++i) {
        std::strcpy(records[i].type, rows[i][0]);
        std::strcpy(records[i].key, rows[i][1]);
        std::strcpy(records[i].value, rows[i][2]);
        records[i].id = i;
        records[i].next = i + 1 < 7 ? &records[i + 1] : nullptr;
    }
    // The last argument ends up as the Author property on the first line of the file, which is
    // checked below.
    KT_Preferences::writePreferences(KT_Preferences::preferencesFileName(&d).c_str(), records, &d, "me");
    const std::string file = TestHome::readFile(home.dataHome / "y-zo/com.y-zo.Brindlesky.Preferences.txt");
    EXPECT_EQ(file.substr(0, file.find('\n')), "V_PROPERTY name='Author' id='0' value='me'");

    KT_PreferencesAudio* p = KT_PreferencesAudio::getInstance(&d);
    // The capture has to start before the file is read, since the warnings checked below are
    // logged during that call.
    LogCapture log;
    p->readStoredPreferences();
    const std::string text = log.take();
    EXPECT_EQ(p->findPreference("SmoothMidiCtrls")->value, 2);
    EXPECT_EQ(p->findPreference("BaseLatencyBuffer16"), &BaseLatency::no());
    // The stored text "CC 9 " has to match with its trailing blank, and the member found has the
    // value 9.
    EXPECT_EQ(p->findPreference("Control A Default")->value, 9);
    // The file says "None" while the engine's member is called "none", so this text is matched
    // although names are otherwise case-sensitive.
    EXPECT_EQ(p->findPreference("Control B Default")->getName(), "none");
    // Two records carry this key and neither may take effect: "MAYBE" names no member, and the
    // "NO" belongs to the type MainView. The default YES therefore stays.
    EXPECT_EQ(p->findPreference("ShortModuleName"), &ShortModuleName::yes()); // the editor's record is not ours
    // A value that fits no member is reported twice, first for the value and then for the key, and
    // the order of the two lines is part of the check.
    const size_t value = text.find("Warning! AudioPreferenceExtractor::setPreference didn't find matching preference "
                                   "value for \"MAYBE\"");
    const size_t key = text.find("Warning! AudioPreferenceExtractor::setPreference didn't find matching preference "
                                 "for \"ShortModuleName\"");
    // npos is the largest size_t, so without these asserts a missing key warning would still
    // satisfy the order comparison below.
    ASSERT_NE(value, std::string::npos) << text;
    ASSERT_NE(key, std::string::npos) << text;
    EXPECT_LT(value, key);
    EXPECT_TRUE(contains(text, "didn't find matching preference for \"NKS Auto Map\""));
}

namespace {

// An engine and its message module in one object registry, the product's preferences and a provider with module
// "Delay" (parameters Time and Fdbk).
class AssignmentMessages : public testing::Test {
protected:
    AssignmentMessages()
    {
        mProvider.addModule("Delay", 5, "Delay", false);
        mProvider.addParameter("Time", 4, "Delay Time", 0);
        mProvider.addParameter("Fdbk", 4, "Feedback", 0);
        mEngine.setHost(&mObjects);
        mCom.setHost(&mObjects);
        // The lambda captures nothing and reaches mCodes through the user pointer, so each host
        // code is appended to the fixture's list.
        mEngine.setHostCallback(
            [](int32_t code, int32_t, void* user) { static_cast<std::vector<int>*>(user)->push_back(code); }, &mCodes);
        // A product's preferences live for the whole process: an earlier test's instance would bring its
        // assignments along, so each test starts from a new one and ends it.
        if (KT_PreferencesAudio* earlier = KT_PreferencesAudio::getInstance(&mDescription))
            KT_PreferencesAudio::destroy(earlier);
        mPreferences = KT_PreferencesAudio::getInstance(&mDescription);
        // Asking for the map here makes it exist before the first message. A change that arrives
        // without a map is refused, as a later test shows.
        mPreferences->getMidiAssignMap();
    }
    ~AssignmentMessages() override
    {
        KT_PreferencesAudio::destroy(mPreferences);
        // The message module and the engine leave the registry before the members are destroyed,
        // in the reverse of the order in which they joined.
        mCom.setHost(nullptr);
        mEngine.setHost(nullptr);
    }

    // Passes both the message module, which carries the notices, and the parameter provider, which
    // resolves names such as Delay:Time. The tests for a missing provider call receiveCom
    // directly.
    void send(const char* subject, const char* text) { mPreferences->receiveCom(subject, text, &mCom, &mProvider); }
    // Empties the transmit queue: every read takes the next message until a null pointer comes. A
    // second call therefore returns just what was queued since the first.
    std::vector<std::string> queued()
    {
        std::vector<std::string> out;
        // The lock is held for the whole drain and released when the function returns.
        KT_InterComPollLock poll;
        while (const char* m = static_cast<const char*>(mCom.getParameterData(KT_InterComObject::kParamTransmit)))
            out.push_back(m);
        return out;
    }
    std::string file() { return TestHome::readFile(mHome.dataHome / "y-zo/com.y-zo.Brindlesky.midiassign.txt"); }
    MidiAssignMap& map() { return *mPreferences->getMidiAssignMap(); }

    TestHome mHome;
    KT_ProcessDescription mDescription = product("Brindlesky");
    kt_test::FakeParameterProvider mProvider;
    // Declared ahead of mEngine and mCom, so it is destroyed after them; both are given a pointer
    // to it as their host.
    KT_ObjectHost mObjects { 8 };
    KT_AudioMan mEngine;
    KT_InterComObject mCom { &mEngine, "iCom: InterCom", 64, 512 };
    std::vector<int> mCodes;
    KT_PreferencesAudio* mPreferences = nullptr;
};

} // namespace

TEST_F(AssignmentMessages, EachEditIsWrittenAndAnnouncedWithTheNextVersion)
{
    // The version belongs to the class and not to one map, so it keeps rising through the process.
    // The test measures steps from this reading instead of expecting fixed numbers.
    const int version = MidiAssignMap::getFileVersion();
    // The number after the first colon is the controller and the text after '=' is
    // module:parameter. What follows "//" repeats the names in their long form.
    send("ADD_MIDI_ASSIGN", "1:7=Delay:Time, normal, 0, Continuous7bit, No //Delay:Delay Time\n");
    ASSERT_EQ(map().getNumberOfMIDIassigns(), 1);
    EXPECT_EQ(map().getAssigns()[0].flag1, 1);
    EXPECT_EQ(MidiAssignMap::getFileVersion(), version + 1);
    EXPECT_TRUE(contains(file(), "1:7=Delay:Time, normal, 0, Continuous7bit, No")) << file();
    const std::string v = std::to_string(version + 1);
    // One edit queues three notices, one for each receiver named after "\@". All carry the new
    // version as their text, so a receiver can tell which state of the file is meant.
    EXPECT_EQ(queued(), (std::vector<std::string> { "\\@Preferences\\#MIDI_ASSIGN_MAP_CHANGED\\+" + v,
                                                    "\\@MidiLearnPane\\#MIDI_ASSIGN_MAP_CHANGED\\+" + v,
                                                    "\\@MidiAssignMenu\\#MIDI_ASSIGN_MAP_CHANGED\\+" + v }));
    EXPECT_EQ(mCodes, (std::vector<int> { KT_HostCode::kMidiAssignChanged }));

    // The number before "->" is the index of the entry to replace, and the rest has the same form
    // as an added one. Fdbk was added second to the provider and so becomes parameter 1; the final
    // "Yes" becomes pageBound 1.
    send("SINGLE_MIDI_ASSIGN_CHANGED", "0->2:74=Delay:Fdbk, normal, 0, Continuous7bit, Yes //Delay:Feedback\n");
    EXPECT_EQ(map().getAssigns()[0].controller, 74);
    EXPECT_EQ(map().getAssigns()[0].parameter, 1);
    EXPECT_EQ(map().getAssigns()[0].pageBound, 1);
    EXPECT_EQ(MidiAssignMap::getFileVersion(), version + 2);
    EXPECT_TRUE(contains(file(), "2:74=Delay:Fdbk")) << file();

    // A deletion carries the index alone. The file is written again without the entry, so an empty
    // map also reaches the disk.
    send("SINGLE_MIDI_ASSIGN_DELETED", "0");
    EXPECT_EQ(map().getNumberOfMIDIassigns(), 0);
    EXPECT_EQ(MidiAssignMap::getFileVersion(), version + 3);
    EXPECT_FALSE(contains(file(), "Delay:Fdbk"));
    // The queue was emptied after the first edit, so the change and the deletion leave 2 x 3 = 6
    // notices. mCodes is not cleared and has one code for each of the three edits.
    EXPECT_EQ(queued().size(), 6u);
    EXPECT_EQ(mCodes.size(), 3u);
}

TEST_F(AssignmentMessages, BadEditsChangeNothing)
{
    // A single entry makes index 0 the one valid index, so 1 and -1 in the cases below lie just
    // outside on either side.
    send("ADD_MIDI_ASSIGN", "1:7=Delay:Time, normal, 0, Continuous7bit, No\n");
    // Drops the notices of the valid edit, otherwise the check for an empty queue would fail on
    // the first case.
    queued();
    const int version = MidiAssignMap::getFileVersion();
    // A null logged means that the case makes no claim about the log; the checks on map, version
    // and queue still apply to it.
    struct Case {
        const char* subject;
        const char* text;
        bool withProvider;
        const char* logged;
    };
    const Case cases[] = {
        { "SINGLE_MIDI_ASSIGN_CHANGED", "1->2:74=Delay:Fdbk, normal, 0, Encoder64, No", true,
          "ERROR: KT_PreferencesAudio::receiveCom -> wtf are you sending me?" },
        { "SINGLE_MIDI_ASSIGN_CHANGED", "-1->2:74=Delay:Fdbk, normal, 0, Encoder64, No", true,
          "ERROR: KT_PreferencesAudio::receiveCom -> wtf are you sending me?" },
        { "SINGLE_MIDI_ASSIGN_CHANGED", "0 2:74=Delay:Fdbk", true,
          "ERROR: KT_PreferencesAudio::receiveCom no delimiter '->' found" },
        { "SINGLE_MIDI_ASSIGN_CHANGED", "0->2:74=Delay:Fdbk, normal, 0, Encoder64, No", false,
          "ERROR: KT_PreferencesAudio::receiveCom -> no parameter provider set, can't update midi assign" },
        { "ADD_MIDI_ASSIGN", "2:74=Delay:Fdbk, normal, 0, Encoder64, No", false,
          "ERROR: KT_PreferencesAudio::receiveCom -> no parameter provider set, can't update midi assign" },
        { "SINGLE_MIDI_ASSIGN_DELETED", "1", true, nullptr },
        { "SINGLE_MIDI_ASSIGN_DELETED", "x", true, nullptr },
        { "SINGLE_MIDI_ASSIGN_DELETED", "0", false, nullptr },
        { "SOMETHING_ELSE", "0", true, nullptr },
    };
    for (const Case& c : cases) {
        LogCapture log;
        mPreferences->receiveCom(c.subject, c.text, &mCom, c.withProvider ? &mProvider : nullptr);
        const std::string text = log.take();
        if (c.logged) {
            EXPECT_TRUE(contains(text, c.logged)) << c.subject << " " << c.text << "\n" << text;
        }
        // A refused edit must leave no trace: the entry keeps controller 7, the version stands
        // still and no receiver is told to reload.
        EXPECT_EQ(map().getNumberOfMIDIassigns(), 1) << c.text;
        EXPECT_EQ(map().getAssigns()[0].controller, 7) << c.text;
        EXPECT_EQ(MidiAssignMap::getFileVersion(), version) << c.text;
        EXPECT_TRUE(queued().empty()) << c.text;
    }

    LogCapture log;
    // Without a message module there is nowhere to queue a notice, so the call logs the reason and
    // returns.
    mPreferences->sendUpdateMessage(nullptr);
    EXPECT_TRUE(contains(log.take(), "KT_PreferencesAudio::sendUpdateMessage: can't send message because intercom "
                                     "pointer is NULL!"));
}

TEST(PreferencesAudio, AChangeBeforeTheMapExistsIsRefused)
{
    TestHome home;
    const KT_ProcessDescription d = product("Brindlesky");
    KT_PreferencesAudio* p = KT_PreferencesAudio::getInstance(&d);
    kt_test::FakeParameterProvider provider;
    LogCapture log;
    // Nothing in this test asks for the map first, so even index 0 is refused, with the same
    // message as an index out of range.
    p->receiveCom("SINGLE_MIDI_ASSIGN_CHANGED", "0->1:1=none, none, 0, Encoder64, No", nullptr, &provider);
    EXPECT_TRUE(contains(log.take(), "wtf are you sending me?"));
}

namespace {

// Fills in the same main and sub as product("Brindlesky"), so that the preferences found through
// the engine's configuration read the file the test writes for that product.
class Engine : public KT_AudioMan {
public:
    Engine()
        : KT_AudioMan(nullptr, 2, 0)
    {
        std::snprintf(description.main, sizeof description.main, "Brindlesky");
        std::snprintf(description.sub, sizeof description.sub, "Brindlesky");
        setPluginID(0x7956726e);
    }
};

} // namespace

TEST(PreferencesAudio, TheEngineAppliesTheStoredPreferencesAndForwardsAssignmentEdits)
{
    TestHome home;
    const KT_ProcessDescription d = product("Brindlesky");
    PrefRec records[2] {};
    std::strcpy(records[0].type, "AudioPrefs");
    std::strcpy(records[0].key, "BaseLatencyBuffer16");
    std::strcpy(records[0].value, "NO");
    // The second record's next stays null from the zeroing above and ends the list.
    records[0].next = &records[1];
    std::strcpy(records[1].type, "AudioPrefs");
    std::strcpy(records[1].key, "SmoothMidiCtrls");
    std::strcpy(records[1].value, "SMOOTH");
    KT_Preferences::writePreferences(KT_Preferences::preferencesFileName(&d).c_str(), records, &d, "");

    Engine engine;
    // Starting from 1 makes the later 0 meaningful: it can only come from the stored "NO".
    engine.setEngineProperty(KT_AudioMan::kPropertyBaseLatency, 1);
    KT_PreferencesAudio* preferences = KT_PreferencesAudio::getInstance(engine.getPluginConfig());
    // The engine reaches its preferences through the instance record, so the pointer has to be set
    // before loadPreferences. The file must be read before that too, or the engine would get the
    // values from before the read.
    engine.getInstanceRecord()->preferences = preferences;
    preferences->readStoredPreferences();
    engine.loadPreferences();
    EXPECT_EQ(engine.getEngineProperty(KT_AudioMan::kPropertyBaseLatency), 0);
    EXPECT_EQ(engine.getEngineProperty(KT_AudioMan::kPropertyMidiSmoothing), 2);
    EXPECT_EQ(engine.getPreference("SmoothMidiCtrls"), &MidiControlSmoothing::member(2));

    // Setting through the engine changes the property and the held preference together, with no
    // further loadPreferences.
    engine.setPreference("BaseLatencyBuffer16", "YES");
    EXPECT_EQ(engine.getEngineProperty(KT_AudioMan::kPropertyBaseLatency), 1);
    EXPECT_EQ(engine.getPreference("BaseLatencyBuffer16"), &BaseLatency::yes());

    // The message module hands "Preferences" messages to the product's preferences, with the engine as the
    // parameter provider.
    KT_InterComObject com(&engine, "iCom: InterCom", 64, 512);
    const int version = MidiAssignMap::getFileVersion();
    LogCapture log;
    // In the raw message "\@" leads the receiver, "\#" the subject and "\+" the text. The module
    // splits these and passes the last two on to receiveCom.
    com.setParameterComplex(KT_InterComObject::kParamMessage,
                            "\\@Preferences\\#ADD_MIDI_ASSIGN\\+1:7=none, none, 0, Encoder64, No", 0);
    const std::string text = log.take();
    // The number is the instance's slot, which depends on what earlier tests of the process hold.
    EXPECT_TRUE(std::regex_search(text, std::regex("KT_PreferencesAudio::receiveCom [0-9]+, ADD_MIDI_ASSIGN 1:7=none")))
        << text;
    // An assignment to "none, none" still counts as an entry and raises the version by one.
    EXPECT_EQ(preferences->getMidiAssignMap()->getNumberOfMIDIassigns(), 1);
    EXPECT_EQ(MidiAssignMap::getFileVersion(), version + 1);
}
