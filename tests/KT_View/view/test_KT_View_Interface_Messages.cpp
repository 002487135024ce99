/*
 * Checks the traffic between the view interface and its surroundings: InterCom messages, meta
 * targets, locks, modulation source usage, preset lists and MIDI learn. A recording interface
 * notes what is sent on its way to the engine, and listening controls note what is delivered back
 * to them. Messages queued in the engine stay there until a poll, which the view manager's update
 * also performs. The fixture builds engine, interface, view manager and controls in that order and
 * takes them down in reverse, since each refers to the one before it.
 */
#include "ViewFixture.h"

#include "KT_DisplayRecord.h"
#include "KT_ModuleInfo.h"
#include "KT_ParameterBounds.h"
#include "KT_PresetListBase.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the messages sent through "iMSG" and answers the two usage words as raw bits.
class RecordingInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    // Notes the call first and then passes it on unchanged, so the engine behaves as it would
    // without the recording. Values are filed under the parameter's short name alone, without its
    // module.
    void view_setParameter(int id, const void* value) override
    {
        // Data parameters other than iMSG are left out below, because their value is a block of
        // bytes and cannot be read as one float.
        const KT_parameter* p = getParamInfo(id, false);
        if (p && std::strcmp(p->shortName, "iMSG") == 0)
            sent.emplace_back(static_cast<const char*>(value));
        else if (p && value && p->kind() != KT_parameter::kKindData)
            values[p->shortName].push_back(*static_cast<const float*>(value));
        KT_Headless_View_Interface::view_setParameter(id, value);
    }
    // Answers the two usage words from the test's own array, so a test sets source bits directly
    // without touching the engine. Negative ids are never matched against the two members and go
    // to the base class.
    const void* getParameterValue(int id) override
    {
        if (id >= 0 && id == mModU1Id)
            return &usage[0];
        if (id >= 0 && id == mModU2Id)
            return &usage[1];
        return KT_Headless_View_Interface::getParameterValue(id);
    }
    using KT_Headless_View_Interface::getParameterValue;

    std::vector<std::string> sent;
    // The values of one parameter stay in sending order, so a test can check a sequence such as
    // select and then deselect.
    std::map<std::string, std::vector<float>> values;
    uint32_t usage[2] = { 0, 0 };
};

// A control that records the InterCom messages and broadcasts it hears.
class ListeningControl : public TestControl {
public:
    ListeningControl(KT_ViewMan* viewMan, const KT_Rect& bounds, RecordingInterface* vi)
        : TestControl(viewMan, bounds)
        , mInterface(vi)
    {
    }
    // Hears messages addressed to this control by name; those for the whole class arrive as
    // message 8 in receiveMessage.
    void receiveCom(const char* subject, const char* text) override
    {
        coms.push_back(std::string(subject) + "|" + text);
    }
    // Message 8 carries no text itself: subject and text must be fetched from the interface while
    // the delivery is running, as they are null again afterwards. Message 36 brings the source's
    // name in data and its state in value, noted as "1+" or "1-". Message 204 is counted as the
    // end of a usage update.
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == 8)
            broadcasts.push_back(std::string(mInterface->getMessageSubject()) + "|" + mInterface->getMessageText());
        if (message == 36)
            sourceFlags.push_back(std::string(static_cast<const char*>(data)) + (value ? "+" : "-"));
        if (message == 204)
            ++usageApplied;
        TestControl::receiveMessage(sender, message, value, data);
    }
    std::vector<std::string> coms;
    std::vector<std::string> broadcasts;
    std::vector<std::string> sourceFlags;
    int usageApplied = 0;

private:
    RecordingInterface* mInterface;
};

class InterfaceMessages : public ::testing::Test {
protected:
    // Control names matter here: "Child" is the addressee of a message in one of the tests, and
    // the root is the control through which usage changes are sent to the others.
    void SetUp() override
    {
        engine = std::make_unique<KT_HeadlessTestProduct>();
        engine->setCoreSizes(2, 4); // one XY pad: two axes of four target slots
        engine->engage();
        vi = std::make_unique<RecordingInterface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(vi.get());
        root = add("Root");
        child = add("Child", root);
    }
    // The view manager was built on a raw pointer to the interface, and the interface on one to
    // the engine, so they go in this order before the engine is disengaged.
    void TearDown() override
    {
        viewMan.reset();
        vi.reset();
        engine->disengage();
    }
    // Hands the new control to its parent or, without one, to the view manager; the returned
    // pointer is for looking only and must not be deleted.
    ListeningControl* add(const char* name, KT_ViewControl* parent = nullptr)
    {
        auto* c = new ListeningControl(viewMan.get(), { 0, 0, 10, 10 }, vi.get());
        c->setName(name);
        if (parent)
            parent->addControl(c, -1, false);
        else
            viewMan->addControl(c, nullptr);
        return c;
    }
    KT_parameter* param(const char* module, const char* name) { return vi->findParameter(module, name); }
    // The qualified call bypasses the override in RecordingInterface and returns the value as a
    // float.
    float value(const char* module, const char* name)
    {
        return vi->KT_View_Interface::getParameterValue(param(module, name)->ParamID, false);
    }

    // Declared first and therefore destroyed last, so the home folder outlives the engine and the
    // views.
    TempHome home;
    std::unique_ptr<KT_HeadlessTestProduct> engine;
    std::unique_ptr<RecordingInterface> vi;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
    ListeningControl* root = nullptr;
    ListeningControl* child = nullptr;
};

} // namespace

TEST_F(InterfaceMessages, OverlongSubjectOrAddresseeRefusesTheMessage)
{
    const std::string long33(33, 's');
    const std::string ok32(32, 'a');
    const char* subjectRefused = "this subject string will explode in your face";
    const char* addresseeRefused = "this addressee string will explode in your face";
    struct Case {
        std::string addressee, subject;
        // The limit is 32 characters for both parts. In the first case both are 33 long and just
        // the subject is reported, which fixes the order of the checks: subject first, then
        // addressee.
        const char* logged;
    } cases[] = {
        { long33, long33, subjectRefused },
        { "PCore", long33, subjectRefused },
        { long33, "lock Parameter", addresseeRefused },
    };
    for (const Case& c : cases) {
        LogCapture log;
        vi->sendInterComMessage(c.addressee.c_str(), c.subject.c_str(), "1");
        const std::string text = log.take();
        EXPECT_NE(text.find(c.logged), std::string::npos) << c.subject;
        // Comparing the pointers is enough, as the cases hold these same two pointers; the other
        // refusal must not appear in the log.
        EXPECT_EQ(text.find(c.logged == subjectRefused ? addresseeRefused : subjectRefused), std::string::npos);
    }
    EXPECT_TRUE(vi->sent.empty());
    vi->sendInterComMessage(ok32.c_str(), ok32.c_str(), "text");
    ASSERT_EQ(vi->sent.size(), 1u);
    // Exactly 32 characters still pass. The parts are joined as \@ addressee, \# subject and \+
    // text.
    EXPECT_EQ(vi->sent[0], "\\@" + ok32 + "\\#" + ok32 + "\\+text");

    // The message is cut to the parameter's 511 bytes, terminator included.
    vi->sendInterComMessage("PCore", "x", std::string(600, 't').c_str());
    // The frame around "PCore" and "x" takes 12 characters, so 498 of the 600 t characters are
    // kept, and the terminator makes 511 bytes.
    EXPECT_EQ(vi->sent.back().size(), 510u);
}

TEST_F(InterfaceMessages, PollDeliversByClassViewManagerAndName)
{
    // Addressees form a comma-separated list. Although this one also names ViewControl, the view
    // manager takes the message and no control hears a broadcast of it.
    engine->messageToInterCom("ViewMan,ViewControl", "toViewMan", "a");
    engine->messageToInterCom("ViewControl", "toControls", "b");
    engine->messageToInterCom("Child,Nobody", "toChild", "c");
    LogCapture log;
    viewMan->update();
    const std::string text = log.take();

    ASSERT_EQ(viewMan->receivedComs.size(), 1u);
    EXPECT_EQ(viewMan->receivedComs[0], std::make_pair(std::string("toViewMan"), std::string("a")));
    // Only the class broadcast reaches the controls, which read the message from the interface meanwhile.
    EXPECT_EQ(root->broadcasts, std::vector<std::string> { "toControls|b" });
    EXPECT_EQ(child->broadcasts, std::vector<std::string> { "toControls|b" });
    // The name "Child" is matched to the control; "Nobody" matches none and is passed over without
    // a log entry.
    EXPECT_EQ(child->coms, std::vector<std::string> { "toChild|c" });
    EXPECT_TRUE(root->coms.empty());
    EXPECT_EQ(text.find("Nobody"), std::string::npos);
    // Subject and text exist just for the time of a delivery, so nothing may hold on to these
    // pointers after the poll.
    EXPECT_EQ(vi->getMessageSubject(), nullptr);
    EXPECT_EQ(vi->getMessageText(), nullptr);
    EXPECT_FLOAT_EQ(value("iCom", "MSGqd"), 0);
}

TEST_F(InterfaceMessages, AReplyQueuedDuringDeliveryWaitsForTheNextPoll)
{
    class Replier : public ListeningControl {
    public:
        using ListeningControl::ListeningControl;
        // Queues a new message from inside the delivery. Answering "ping" alone keeps the reply
        // "pong" from causing a further one.
        void receiveCom(const char* subject, const char* text) override
        {
            ListeningControl::receiveCom(subject, text);
            if (std::strcmp(subject, "ping") == 0)
                engine->messageToInterCom("Replier", "pong", "");
        }
        KT_AudioMan* engine = nullptr;
    };
    auto* replier = new Replier(viewMan.get(), { 0, 0, 1, 1 }, vi.get());
    replier->setName("Replier");
    // Must be set before the first poll, because the reply is sent through this pointer.
    replier->engine = engine.get();
    root->addControl(replier, -1, false);
    engine->messageToInterCom("Replier", "ping", "");
    vi->pollInterComMessages();
    // The poll handles what was queued when it began: ping now, pong on the next call. Otherwise
    // two controls answering each other could keep a single poll running.
    EXPECT_EQ(replier->coms, std::vector<std::string> { "ping|" });
    vi->pollInterComMessages();
    EXPECT_EQ(replier->coms, (std::vector<std::string> { "ping|", "pong|" }));
}

TEST_F(InterfaceMessages, MetaTargetsTakeTheLowestFreeSlotAndUnassignTheirOwn)
{
    ASSERT_EQ(vi->getNumMetaTargets(), 4);
    const int a = param("Test", "Level")->ParamID;
    const int b = param("Test", "Float")->ParamID;
    // Slot 2 already holds another target; slots 1, 3, 4 are free.
    vi->assignMetaTarget(0, param("Test", "Depth")->ParamID, 1);
    // Slot -1 leaves the choice to the interface: a parameter already on this axis is unassigned,
    // otherwise the lowest free slot is taken. Level gets index 0, and Float skips index 1, held
    // by Depth, and gets index 2, which the display counts from one as TargetX3.
    vi->assignMetaTarget(0, a, -1);
    EXPECT_EQ(vi->getMetaTarget(0, 0), a);
    vi->assignMetaTarget(0, b, -1);
    EXPECT_EQ(vi->getMetaTarget(0, 2), b);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "XY1 TargetX3 -> Float");

    // The ranges follow the assigned parameter: Float runs -10..10 and stands at 0.
    EXPECT_FLOAT_EQ(param("PCore", "ML13")->max, 20);
    // Float is 20 wide, so the upper depth may go to 20 and the lower to -20. The depths start at
    // the distance from the current 0 to each end, 10 and -10.
    EXPECT_FLOAT_EQ(param("PCore", "MR13")->min, -20);
    EXPECT_FLOAT_EQ(value("PCore", "ML13"), 10);
    EXPECT_FLOAT_EQ(value("PCore", "MR13"), -10);

    // Level is still at index 0, so assigning it again with -1 takes it off; the other axis has
    // nothing at that place either way.
    vi->assignMetaTarget(0, a, -1);
    EXPECT_EQ(vi->getMetaTarget(0, 0), -1);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "XY1 TargetX1 unassigned");
    EXPECT_EQ(vi->getMetaTarget(1, 0), -1);

    // A full axis changes nothing and shows no hint.
    const int held[4] = { b, param("Test", "Depth")->ParamID, param("Test", "Width")->ParamID, b };
    for (int s = 0; s < 4; ++s)
        vi->assignMetaTarget(1, held[s], s);
    // The number of writes to MT21 so far; a refused assignment must not add one, not even with
    // the old value.
    const int commits = int(vi->values["MT21"].size());
    viewMan->getDisplayRecord(0)->setValue("untouched");
    vi->assignMetaTarget(1, a, -1);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(vi->getMetaTarget(1, s), held[s]);
    EXPECT_EQ(int(vi->values["MT21"].size()), commits);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "untouched");
    // A slot outside the four of an axis reads as unassigned, -1.
    EXPECT_EQ(vi->getMetaTarget(0, 9), -1);
}

TEST_F(InterfaceMessages, MetaNamesWalkThePadAxesOnceAround)
{
    const int count = vi->resetMetaIterator();
    std::vector<std::string> names;
    // One call more than the count, so the last name must equal the first: the iterator starts
    // over after three names instead of ending.
    for (int i = 0; i < count + 1; ++i)
        names.push_back(vi->getNextMetaName());
    ASSERT_EQ(count, 3); // two pad coordinates and the test module's axis
    EXPECT_EQ(names.back(), names.front());
    EXPECT_NE(std::find(names.begin(), names.end(), "Axis"), names.end());
    vi->resetMetaIterator();
    // Resetting brings the iterator back to the first name from wherever it stood.
    EXPECT_EQ(vi->getNextMetaName(), names.front());
}

TEST_F(InterfaceMessages, LockingSendsOnlyChangesAndSkipsWhatCannotLock)
{
    root->connectParameterPort(0, param("Test", "Int"));
    {
        LogCapture log;
        // Goes through the control's ports: Int on port 0 is locked, while the unconnected port 1
        // is logged and passed over.
        root->toggleLock(true);
        const std::string text = log.take();
        EXPECT_NE(text.find("LOCKING Int"), std::string::npos);
        EXPECT_NE(text.find("Port 1 empty"), std::string::npos);
    }
    const std::string id = std::to_string(param("Test", "Int")->ParamID);
    EXPECT_TRUE(param("Test", "Int")->flags & KT_parameter::kLocked);
    // Int is already locked, so this second call sends nothing. That leaves one lock and one
    // unlock message, each with the ParamID in decimal as its text.
    root->toggleLock(true);
    root->toggleLock(false);
    EXPECT_EQ(vi->sent, (std::vector<std::string> { "\\@PCore,GC1\\#lock Parameter\\+" + id,
                            "\\@PCore,GC1\\#unlock Parameter\\+" + id }));
    EXPECT_FALSE(param("Test", "Int")->flags & KT_parameter::kLocked);

    child->connectParameterPort(0, param("Test", "Ref"));
    // With this flag set, Ref is refused: the log says so, and the number of sent messages stays
    // at 2.
    param("Test", "Ref")->flags |= KT_parameter::kKeptByPresets;
    LogCapture log;
    child->toggleLock(true);
    EXPECT_NE(log.take().find("CAN NOT LOCK Ref"), std::string::npos);
    EXPECT_EQ(vi->sent.size(), 2u);
}

TEST_F(InterfaceMessages, SourceUsageWordsSplitAtTwentyThree)
{
    // The count of 30 includes index 0, so the highest source is 29; the name list ends with an
    // empty string at index 30.
    ASSERT_EQ(vi->getModSourceCount(), 30);
    EXPECT_STREQ(vi->getModSourceNames()[29], "29");
    EXPECT_STREQ(vi->getModSourceNames()[30], "");
    vi->usage[0] = 0x7fffff; // sources 1..23
    vi->usage[1] = 0x3f;     // sources 24..29
    // With true, all sources in use are reported at once. The first word covers 23 sources, so
    // entry 22 is source 23, and entry 23 is source 24, the lowest bit of the second word.
    vi->updateModulationSourceUsage(true);
    EXPECT_TRUE(root->sourceFlags.empty()); // the root sends, the others hear
    ASSERT_EQ(child->sourceFlags.size(), 29u);
    EXPECT_EQ(child->sourceFlags.front(), "1+");
    EXPECT_EQ(child->sourceFlags[22], "23+");
    EXPECT_EQ(child->sourceFlags[23], "24+");
    EXPECT_EQ(child->sourceFlags.back(), "29+");
    EXPECT_EQ(child->usageApplied, 1);

    // Afterwards only the bits that changed are processed.
    child->sourceFlags.clear();
    // Clearing bit 0 switches source 1 off. It is the single valid change, so one flag message
    // follows, while the closing message 204 comes once per update as before.
    vi->usage[0] = 0x7ffffe;
    vi->usage[1] = 0x3f | 0x40; // bit 6 would be source 30, beyond the list
    vi->updateModulationSourceUsage(false);
    EXPECT_EQ(child->sourceFlags, std::vector<std::string> { "1-" });
    EXPECT_EQ(child->usageApplied, 2);
}

TEST_F(InterfaceMessages, ModSourceIndexFromRecordOrName)
{
    const int inRange = 7, outOfRange = 30;
    // A record value inside 0..29 wins over the name, so 7 is returned although the name says 12.
    // The value 30 is one past the end, and the name decides instead.
    EXPECT_EQ(vi->findModSourceIndex("12", &inRange), 7);
    EXPECT_EQ(vi->findModSourceIndex("12", &outOfRange), 12);
    EXPECT_EQ(vi->findModSourceIndex("nope", nullptr), -1);
    EXPECT_EQ(vi->findModSourceIndex(nullptr, nullptr), -1);

    LogCapture log;
    // Building the list a second time is logged but still done: the count changes from 30 to the 4
    // entries of this parameter.
    vi->createModulatorList(param("Test", "Preset"));
    EXPECT_NE(log.take().find("createModulatorList probably called multiple times"), std::string::npos);
    EXPECT_EQ(vi->getModSourceCount(), 4);
}

TEST_F(InterfaceMessages, PresentPresetChangedAppliesTheStoredNameOnlyForAnUnnamedList)
{
    vi->createModulePresetList("Presets", "Presets", KT_PresetListBase::kTypeModule, 0);
    auto* list = static_cast<KT_LeastPresetList*>(vi->getModulePresetList("Presets"));
    ASSERT_NE(list, nullptr);
    // List names must match in full: neither the empty name nor the beginning "Preset" finds
    // "Presets".
    EXPECT_EQ(vi->getModulePresetList(""), nullptr);
    EXPECT_EQ(vi->getModulePresetList("Preset"), nullptr);
    // The stored name holds folder, preset and extension. When it is applied, the folder is
    // dropped and the rest split into "My Preset" and ".z2i".
    vi->setStringParameterByName("PCore", "PFile", "Folder/My Preset.z2i");

    struct Case {
        const char* current;
        bool applied;
        const char* logged;
    } cases[] = {
        { "", false, "KT_View_Interface::presentPresetChanged - NULL" },
        { "Lead", false, "KT_View_Interface::presentPresetChanged - 'Lead'" },
        { "initialize", false, "would normally return here... wrong?" },
        { "...", true, "settingpreset to 'My Preset'" },
    };
    for (const Case& c : cases) {
        list->currentPresetName = c.current;
        // Cleared before every case, so a preset applied in one round cannot count for the next.
        list->pending = false;
        LogCapture log;
        vi->presentPresetChanged();
        EXPECT_NE(log.take().find(c.logged), std::string::npos) << c.current;
        EXPECT_EQ(list->pending, c.applied) << c.current;
    }
    EXPECT_EQ(list->pendingName, "My Preset");
    EXPECT_EQ(list->pendingExtension, ".z2i");

    // An empty stored name changes nothing.
    vi->setStringParameterByName("PCore", "PFile", "");
    // The list still shows "...", the one name that let the stored preset through above, so it is
    // the empty stored name that stops it now.
    list->pending = false;
    vi->presentPresetChanged();
    EXPECT_FALSE(list->pending);
}

TEST_F(InterfaceMessages, StoredPresetNameCutsItsExtension)
{
    struct Case {
        const char* stored;
        bool keep;
        // The buffer size includes the terminator: with 5, "Long Name.z2i" becomes the four
        // letters "Long".
        int size;
        const char* expected;
    } cases[] = {
        { "Folder/Lead.z2i", false, 256, "Folder/Lead" },
        { "Folder/Lead.z2i", true, 256, "Folder/Lead.z2i" },
        { ".z2i", false, 256, ".z2i" },    // shorter than five characters
        { ".hidden", false, 256, ".hidden" }, // the dot at the start does not count
        { "a.b.c", false, 256, "a.b" },
        { "Long Name.z2i", true, 5, "Long" },
    };
    for (const Case& c : cases) {
        vi->setStringParameterByName("PCore", "PFile", c.stored);
        char buffer[256];
        // Reads the name through the view manager, so each case first stores its own text in
        // PFile.
        KT_View_Interface::getPresetnameFromState(viewMan.get(), buffer, c.size, c.keep);
        EXPECT_STREQ(buffer, c.expected) << c.stored;
    }
}

TEST_F(InterfaceMessages, PresetListsAreKeptRefreshedAndReleased)
{
    vi->createModulePresetList("Delay/Main", "Delay/Main ", KT_PresetListBase::kTypeModule, 0);
    vi->createModulePresetList("Presets", "Presets", KT_PresetListBase::kTypeModule, 0);
    // A refresh for "Delay" reaches "Delay/Main", whose name continues after the slash, and leaves
    // "Presets" alone.
    vi->refreshModulePresetLists("Delay");
    EXPECT_EQ(static_cast<KT_LeastPresetList*>(vi->getModulePresetList("Delay/Main"))->updateCount, 1);
    EXPECT_EQ(static_cast<KT_LeastPresetList*>(vi->getModulePresetList("Presets"))->updateCount, 0);

    KT_parameter* tuning = param("Test", "Preset");
    EXPECT_EQ(vi->attachTuningPresetList(tuning), "Tuning");
    auto* list = static_cast<KT_LeastPresetList*>(vi->getModulePresetList("Tuning"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->type, KT_PresetListBase::kTypeTuning);
    // The list is bound to the parameter right after the one passed in, ParamID + 1.
    EXPECT_EQ(list->boundParameter, tuning->ParamID + 1);
    EXPECT_TRUE(list->bound);
    EXPECT_EQ(list->flags, 3);
    // Attaching again for the same parameter is allowed and gives the same list name.
    EXPECT_EQ(vi->attachTuningPresetList(tuning), "Tuning");

    // Deletes the lists, so the pointer in list must not be used from here on.
    vi->releaseModulePresetLists();
    EXPECT_EQ(vi->getModulePresetList("Presets"), nullptr);
}

// A list holds the view manager it was made for, as the browser's lists do (they leave its timer when they
// go): each view manager's lists go with it, while it is whole, even when its owner deletes it without
// releasing them, and another view manager's lists stay.
TEST_F(InterfaceMessages, PresetListsMadeForAViewManagerGoWithIt)
{
    struct HoldingList : KT_LeastPresetList {
        // Keeps a reference to the manager's log, which therefore has to outlive every list,
        // including those deleted together with a view manager.
        HoldingList(KT_ViewMan* owner, const char* name, std::vector<std::string>& gone)
            : KT_LeastPresetList(owner, name, name, kTypeModule, 0), goneLog(gone)
        {
        }
        // Reads its view manager, as a browser list does when it goes (a freed one shows under the sanitizer).
        ~HoldingList() override { goneLog.push_back(moduleName + (viewMan->getViewInterface() ? "" : " unbound")); }
        std::vector<std::string>& goneLog;
    };
    struct Manager : KT_PresetManager {
        // Receives the view manager the list is made for and passes it to the list; the returned
        // object is handed over to the caller.
        KT_PresetListBase* createModulePresetList(KT_ViewMan* owner, const char* name, const char*, int, int) override
        {
            return new HoldingList(owner, name, gone);
        }
        std::vector<std::string> gone;
    } manager;
    KT_PresetManager::setInstance(&manager);
    // The instance is global, so it is reset however the test ends. Being declared after manager,
    // this guard runs before manager is destroyed, and the global pointer never refers to a dead
    // object.
    struct Restore {
        ~Restore() { KT_PresetManager::setInstance(nullptr); }
    } restore;

    vi->createModulePresetList("First", "First", KT_PresetListBase::kTypeModule, 0);
    auto second = std::make_unique<KT_Headless_ViewMan>(vi.get()); // the interface now makes lists for it
    vi->createModulePresetList("Second", "Second", KT_PresetListBase::kTypeModule, 0);

    // Deletes the first view manager while the interface and the second one live on: "First" must
    // go with it and "Second" must still be found.
    viewMan.reset(); // no release by its owner
    EXPECT_EQ(manager.gone, std::vector<std::string> { "First" });
    EXPECT_EQ(vi->getModulePresetList("First"), nullptr);
    EXPECT_NE(vi->getModulePresetList("Second"), nullptr);

    // beforeDelete already releases the lists, while the view manager can still be read. The
    // deletion that follows finds nothing left, so the log stays at two entries.
    second->beforeDelete();
    EXPECT_EQ(manager.gone, (std::vector<std::string> { "First", "Second" }));
    second.reset();
    EXPECT_EQ(manager.gone.size(), 2u) << "each list goes once";
}

TEST_F(InterfaceMessages, StateOfAModuleListSelectsTheModuleWhileReading)
{
    const KT_ModuleInfo* test = vi->findModuleInfo("Test");
    ASSERT_NE(test, nullptr);
    // The list is registered under the module's display name, the same name getStateInfo is asked
    // for; that match makes the interface select the module.
    vi->createModulePresetList(test->displayName, "Test", KT_PresetListBase::kTypeModule, 0);
    const std::vector<uint8_t> state = vi->getStateInfo(test->displayName);
    EXPECT_FALSE(state.empty());
    // SelMod first gets the module's index and then 0 again, so the selection lasts just for the
    // reading.
    EXPECT_EQ(vi->values["SelMod"], (std::vector<float> { float(test->moduleIndex), 0.0f }));
    // Without a list the state is read as it is.
    vi->values.clear();
    EXPECT_FALSE(vi->getStateInfo("Presets").empty());
    // The lookup creates an empty entry if SelMod was never sent, so empty here means that no
    // module was selected.
    EXPECT_TRUE(vi->values["SelMod"].empty());
}

TEST_F(InterfaceMessages, MidiLearnGoesThroughTheCommandParameter)
{
    const int id = param("Test", "Int")->ParamID;
    viewMan->setMidiLearnParameter(id);
    EXPECT_TRUE(viewMan->isMidiLearnParameter(id));
    // Ends the learning state and sends the command through MidiC, whose data is read as 32-bit
    // integers: the learned parameter's id first, then 1.
    vi->midiLearnChanged(7);
    EXPECT_FALSE(viewMan->isMidiLearnParameter(id));
    const int32_t* words = static_cast<const int32_t*>(vi->getParameterValue(param("PCore", "MidiC")->ParamID));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[0], id);
    EXPECT_EQ(words[1], 1);
}

// The audio thread clamps a meta depth against its bounds while the editor assigns the slot's target and
// so moves those bounds (run under ThreadSanitizer by tools/run-tsan-tests.sh).
using MetaTargetBounds = InterfaceMessages;

TEST_F(MetaTargetBounds, AssignedWhileAnotherThreadClampsTheDepths)
{
    KT_parameter* upper = param("PCore", "ML11");
    KT_parameter* lower = param("PCore", "MR11");
    const int targets[2] = { param("Test", "Level")->ParamID, param("Test", "Float")->ParamID };
    // Both are atomic because the two threads share them without a lock.
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 };
    std::thread audio([&] {
        // Goes on after done until at least one read has succeeded, so the count below cannot be
        // zero merely because the thread started late.
        while (!done.load() || reads.load() == 0) {
            // Loads minimum and maximum together; a pair mixed from two assignments could have its
            // maximum below its minimum, and such a pair is not counted.
            const KT_ParameterBounds up = KT_ParameterBounds::load(*upper);
            const KT_ParameterBounds down = KT_ParameterBounds::load(*lower);
            if (up.max >= up.min && down.max >= down.min)
                reads.fetch_add(1);
        }
    });
    // Alternating targets changes the bounds on every pass. The last pass, i = 199, is odd and
    // leaves Float assigned, which the final checks build on.
    for (int i = 0; i < 200; ++i)
        vi->assignMetaTarget(0, targets[i % 2], 0);
    done = true;
    // Joined before the checks, so the thread has stopped using the parameters and the counter is
    // final.
    audio.join();
    EXPECT_GT(reads.load(), 0);
    // The last target, Float, runs -10..10: the depths may span its width either way.
    EXPECT_FLOAT_EQ(KT_ParameterBounds::load(*upper).max, 20);
    EXPECT_FLOAT_EQ(KT_ParameterBounds::load(*lower).min, -20);
}
