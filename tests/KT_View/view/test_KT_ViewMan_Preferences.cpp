// The view's own preferences, the view settings and MIDI-learn selection, the edit-mode switch and the text
// input contract, driven through the headless view manager.

#include "ViewFixture.h"

#include "KT_FourCC.h"
#include "KT_PreferencesView.h"
#include "KT_Preferences.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs the work with a log capture in place and returns what it logged. The capture is a local, so
// it covers this one call, and a caller may nest expectations inside the work.
std::string logged(const std::function<void()>& work)
{
    LogCapture log;
    work();
    return log.take();
}

// One inter-com message, held as string copies so that it stays readable after the sender's
// pointers are gone. The defaulted comparison lets a test compare a whole list of messages in one
// expectation, which also pins their order and number.
struct Sent {
    std::string addressee, subject, text;
    bool operator==(const Sent&) const = default;
};

// Stands between the view and the headless interface: it notes each inter-com message and then
// passes it on, so the engine side still reacts as it would without the recording.
class RecordingInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    void sendInterComMessage(const char* addressee, const char* subject, const char* text) override
    {
        // A null argument is stored as an empty string, because building a std::string from a null
        // pointer is undefined.
        sent.push_back({ addressee ? addressee : "", subject ? subject : "", text ? text : "" });
        KT_Headless_View_Interface::sendInterComMessage(addressee, subject, text);
    }
    std::vector<Sent> sent;
};

// A control that records the messages 68 and 79 it receives.
class Recorder : public TestControl {
public:
    using TestControl::TestControl;
    // The text is filled for touch-select messages, whose data is read as a C string. For
    // rename-ended messages the data is whatever pointer the test handed in, such as the address
    // of an int, so it is kept as a pointer and never read as text.
    struct Got {
        int message, value;
        std::string text;
        void* data;
    };
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        if (message == KT_ViewControl::kMessageRenameEnded)
            got.push_back({ message, value, {}, data });
        else if (message == KT_ViewMan::kMessageTouchSelect)
            got.push_back({ message, value, static_cast<const char*>(data), data });
        // Every message goes on to the base class, including the two kinds recorded above.
        TestControl::receiveMessage(sender, message, value, data);
    }
    bool acceptsDoubleClick() override { return acceptsDoubleClicks; }
    std::vector<Got> got;
    bool acceptsDoubleClicks = true;
};

// Swaps the fixture's view manager for one built on a recording interface, so that tests can check
// both the stored preferences and the messages sent to the engine.
class ViewPreferences : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The fixture's own view goes first, so that just one view exists when the test begins.
        viewMan.reset();
        recording = std::make_unique<RecordingInterface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(recording.get());
        KT_ProcessDescription info;
        // The name matters to the skin preference: its stored default is expected to be this text
        // with ".txt" added.
        std::snprintf(info.sub, sizeof info.sub, "PrefsView");
        viewMan->setPluginInfo(info);
    }
    void TearDown() override
    {
        // The view was given a raw pointer to the recording interface, so it has to go first.
        // Tests that have already closed the view are fine here, since resetting an empty
        // unique_ptr does nothing.
        viewMan.reset();
        // The interface in turn was built from the raw engine pointer, so it is released before
        // the base fixture cleans up.
        recording.reset();
        ViewFixture::TearDown();
    }
    // Numbering starts at 0 on each call, so a second call repeats the paths of the first; a
    // different prefix keeps the displayed names apart.
    void addScripts(int count, const std::string& prefix = "Skin ")
    {
        for (int i = 0; i < count; ++i)
            viewMan->addScript("/scripts/skin" + std::to_string(i) + ".txt", prefix + std::to_string(i), 0, false);
    }
    // Keeps the order of the declarations, so comparing the result checks their sequence as well
    // as their presence.
    std::vector<std::string> names(const std::vector<KT_PreferenceDeclaration>& descriptions)
    {
        std::vector<std::string> out;
        for (const auto& d : descriptions)
            out.push_back(d.name);
        return out;
    }
    // Looks the parameter up by name on each call and needs a live view. The result of the search
    // is used unchecked, so the engine must have this parameter.
    int midiParameter() const { return viewMan->getViewInterface()->findParameter("PCore", "MidiC")->ParamID; }
    // Reads the parameter's current value as two 32-bit integers: a parameter id and a command.
    // Learning parameter 12 gives (12, 1), for example. The value stays until the next command, so
    // an unchanged pair is how the tests show that nothing new was sent.
    std::pair<int, int> lastMidiCommand()
    {
        const auto* words = static_cast<const int32_t*>(recording->getParameterValue(midiParameter()));
        return { words[0], words[1] };
    }

    /** A recording control below a root control. */
    Recorder* addRecorder()
    {
        KT_ViewControl* root = make({ 0, 0, 100, 100 });
        auto* control = new Recorder(viewMan.get(), { 0, 0, 10, 10 });
        root->addControl(control, -1, false);
        return control;
    }

    // Belongs to the derived class and would therefore be destroyed before the base fixture's
    // view, which still points to it. TearDown prevents this by resetting the view explicitly.
    std::unique_ptr<RecordingInterface> recording;
};

} // namespace

// Checks the declarations the view offers, first with one script and then with many, where a skin
// choice appears in front of the others.
TEST_F(ViewPreferences, TheListedDescriptionsAndTheSkinChoice)
{
    const std::vector<std::string> listed = { "BaseLatencyBuffer16", "SmoothMidiCtrls", "Control A Default",
        "Control B Default", "Graphics Gamma", "MouseWheel Raster", "DefaultUISize", "KeyControl",
        "Text Antialiasing", "NKS Auto Map", "NKS Colour Fit", "PrefixParamNamesWithModule", "ShortModuleName" };
    addScripts(1);
    std::vector<KT_PreferenceDeclaration> one;
    viewMan->getPreferences(one);
    EXPECT_EQ(names(one), listed); // a single script offers no skin choice

    // The prefix alone is longer than the 30 characters an option keeps, so the cut removes the
    // index and the long names all end up as the same 30 letters.
    addScripts(24, std::string(40, 'n'));
    std::vector<KT_PreferenceDeclaration> many;
    viewMan->getPreferences(many);
    // The thirteen listed names plus the skin choice. Since that one comes first, every other
    // entry moves up by one: "Control A Default" is at 2 in the list above and at 3 here.
    ASSERT_EQ(many.size(), 14u);
    const KT_PreferenceDeclaration& skin = many[0];
    EXPECT_STREQ(skin.section, "AllViews");
    EXPECT_STREQ(skin.name, "DefaultSkin");
    // The default is the script added first, from the earlier call with one script.
    EXPECT_STREQ(skin.defaultValue, "Skin 0");
    EXPECT_EQ(skin.kind, 1);
    // More scripts than this were added; the choice stops at twenty options.
    ASSERT_EQ(skin.numOptions, 20);
    EXPECT_STREQ(skin.options[1], (std::string(30, 'n')).c_str()); // cut to 30
    EXPECT_STREQ(skin.options[19], (std::string(30, 'n')).c_str());

    // The controller defaults choose among "None" and the 119 controllers; the gamma among its five names.
    const KT_PreferenceDeclaration& controllerA = many[3];
    ASSERT_EQ(controllerA.numOptions, 120);
    EXPECT_STREQ(controllerA.options[2], "CC 2 Breath");
    // "None" takes index 0, so an option's index equals its controller number: A defaults to
    // controller 2 and B, on the next line, to controller 11.
    EXPECT_STREQ(controllerA.defaultValue, controllerA.options[2]);
    EXPECT_STREQ(many[4].defaultValue, many[4].options[11]);
    EXPECT_EQ(many[5].numOptions, 5);
}

// Follows preferences through registration, change and closing, telling those the engine handles
// from those the view keeps to itself by the messages that are sent.
TEST_F(ViewPreferences, RegistrationStoresDefaultsAndListensToWhatTheViewHandles)
{
    addScripts(3);
    viewMan->registerViewsPreferenceListeners();
    EXPECT_STREQ(viewMan->getPreference("AllViews", "Graphics Gamma", 0), "neutral");
    EXPECT_EQ(viewMan->getPreferenceKind("AudioPrefs", "NKS Auto Map", 0), 3);
    EXPECT_EQ(viewMan->getPreferenceOptions("AllViews", "KeyControl", 0), (std::vector<std::string> { "NO", "YES" }));
    // The stored value comes from the plug-in name set in SetUp, not from the name of one of the
    // three scripts.
    EXPECT_STREQ(viewMan->getPreference("AllViews", "DefaultSkin", 0), "PrefsView.txt");
    std::vector<std::string> requested;
    // Registration asks the engine for eight of the thirteen listed preferences. The five others,
    // such as the gamma and "KeyControl", cause no request.
    for (const Sent& s : recording->sent)
        if (s.subject == "COM_REQUEST_AUDIO_PREF")
            requested.push_back(s.text);
    EXPECT_EQ(requested, (std::vector<std::string> { "BaseLatencyBuffer16", "SmoothMidiCtrls", "Control A Default",
                             "Control B Default", "NKS Auto Map", "NKS Colour Fit", "PrefixParamNamesWithModule",
                             "ShortModuleName" }));

    // An engine preference changed anywhere goes to the engine.
    recording->sent.clear();
    // The message text is name and value joined by a colon. Comparing the whole list also proves
    // that the change is sent exactly once.
    viewMan->setPreference("AudioPrefs", "NKS Auto Map", "7", 0, 3, false);
    EXPECT_EQ(recording->sent, (std::vector<Sent> { { "AudioMan", "COM_SET_AUDIO_PREF", "NKS Auto Map:7" } }));
    recording->sent.clear();
    viewMan->setPreference("AllViews", "KeyControl", "YES", 0, 1, false);
    EXPECT_TRUE(recording->sent.empty());

    // The skin choice: the engine keeps the script's name, the next tick applies it.
    viewMan->setPreference("AllViews", "DefaultSkin", "Skin 2", 0, 1, false);
    const KT_parameter* gfile = recording->findParameter("PCore", "GFile");
    EXPECT_STREQ(static_cast<const char*>(recording->getParameterValue(gfile->ParamID)), "Skin 2");
    // "Skin 2" is the third script added, hence index 2. The index is merely pending at this
    // point, as no tick has run.
    EXPECT_EQ(viewMan->getPendingThemeIndex(), 2);

    // A closed view no longer listens: a second view of the plug-in changes the preferences safely.
    auto other = std::make_unique<KT_Headless_ViewMan>(recording.get());
    // The plug-in description is read from the first view, so this must happen before that view is
    // closed below.
    other->setPluginInfo(viewMan->getPluginInfo());
    other->holdInstanceRecord();
    const std::string closing = logged([&] { viewMan.reset(); });
    EXPECT_NE(closing.find("unregister ViewMan:AllViews:'Graphics Gamma' from prefs"), std::string::npos);
    recording->sent.clear();
    // The second view has not been registered as a listener in this test, so a message here would
    // have to come from a listener the closed view left behind.
    other->setPreference("AudioPrefs", "NKS Auto Map", "NO", 0, 3, false);
    other->setPreference("AllViews", "Graphics Gamma", "dark", 0, 1, false);
    EXPECT_TRUE(recording->sent.empty());
}

// Levels are indices into five names, of which 0 is "brighter", 2 "neutral", 3 "dark" and 4
// "darker". Writing stores the name; reading accepts the name or the index as digits.
TEST_F(ViewPreferences, GammaLevels)
{
    // Nothing stored yet is a first run, no warning.
    const std::string firstRun = logged([&] { EXPECT_EQ(viewMan->getGraphicsGamma(), 2); });
    EXPECT_NE(firstRun.find("getGraphicsGamma(): no gamma stored yet"), std::string::npos) << firstRun;
    EXPECT_EQ(firstRun.find("ALERT"), std::string::npos) << firstRun;
    // The cases run in order on one view and build on each other: the second sets level 3 again
    // and so reaches the branch for an unchanged level. Indices 7 and -1 are outside 0 to 4 and
    // store "neutral".
    struct Case {
        int index;
        const char* stored;
        const char* log;
    } cases[] = {
        { 3, "dark", "graphics Gamma dark" },
        { 3, "dark", "inGamma == graphicsGamma - 3" },
        { 7, "neutral", "inGamma 7" },
        { -1, "neutral", "inGamma -1" },
        { 0, "brighter", "graphics Gamma brighter" },
    };
    for (const Case& c : cases) {
        const std::string log = logged([&] { viewMan->setGraphicsGamma(c.index); });
        EXPECT_STREQ(viewMan->getPreference("AllViews", "Graphics Gamma", 0), c.stored) << c.index;
        EXPECT_NE(log.find(c.log), std::string::npos) << c.index << log;
    }
    EXPECT_EQ(viewMan->getPreferenceKind("AllViews", "Graphics Gamma", 0), 1);
    for (const auto& [stored, index] : std::vector<std::pair<const char*, int>> { { "dark", 3 }, { "3", 3 }, { "darker", 4 } }) {
        viewMan->setPreference("AllViews", "Graphics Gamma", stored, 0, 1, false);
        EXPECT_EQ(viewMan->getGraphicsGamma(), index) << stored;
    }
    // A number out of range and an unknown name are treated alike: the level falls back to 2 and
    // an alert is logged.
    for (const char* stored : { "7", "-1", "bogus" }) {
        viewMan->setPreference("AllViews", "Graphics Gamma", stored, 0, 1, false);
        std::string log = logged([&] { EXPECT_EQ(viewMan->getGraphicsGamma(), 2) << stored; });
        EXPECT_NE(log.find("ALERT! int\tKT_ViewMan::getGraphicsGamma() undefined value"), std::string::npos);
    }
}

TEST_F(ViewPreferences, ConvertUnitsAndIntegerPreferences)
{
    EXPECT_EQ(viewMan->getConvertUnitsMode(), 0);
    // The match is exact, including case: "Display both" with a capital counts as unknown and
    // gives mode 0, just as "off" does.
    for (const auto& [value, mode] : std::vector<std::pair<const char*, int>> {
             { "display both", 1 }, { "converted only", 2 }, { "off", 0 }, { "Display both", 0 } }) {
        viewMan->setPreference("All", "Convert Units", value, 0, 3, false);
        EXPECT_EQ(viewMan->getConvertUnitsMode(), mode) << value;
    }
    // Reading a missing preference also creates it: the default 7 is returned, stored as text and
    // given the kind passed last. From then on the stored value wins, which is why 12 is returned
    // later although the default is still 7.
    EXPECT_EQ(viewMan->getPreferenceInt("Knob", "Steps", 0, 7, 1), 7);
    EXPECT_STREQ(viewMan->getPreference("Knob", "Steps", 0), "7");
    EXPECT_EQ(viewMan->getPreferenceKind("Knob", "Steps", 0), 1);
    viewMan->setPreference("Knob", "Steps", "12", 0, 1, false);
    EXPECT_EQ(viewMan->getPreferenceInt("Knob", "Steps", 0, 7, 1), 12);
    EXPECT_FLOAT_EQ(viewMan->getPreferenceFloat("Knob", "Depth", 0, 0.5f, 1), 0.5f);
    // The new default of 0.9 has no effect, since the read before it has already stored 0.5.
    EXPECT_FLOAT_EQ(viewMan->getPreferenceFloat("Knob", "Depth", 0, 0.9f, 1), 0.5f);
}

// Each step compares the view's remembered selection with the last command the engine received,
// because some calls change one without the other.
TEST_F(ViewPreferences, MidiLearnSelection)
{
    const int first = 12;
    viewMan->setMidiLearnParameter(first);
    EXPECT_EQ(lastMidiCommand(), std::make_pair(12, 1));
    EXPECT_TRUE(viewMan->isMidiLearnParameter(12));
    EXPECT_FALSE(viewMan->isMidiLearnParameter(13));
    // Together with parameter 12 these eight ids make nine, one more than the view remembers. It
    // keeps 12 and 20 to 26, while 27 still reaches the engine.
    for (int id = 20; id < 28; ++id)
        viewMan->addMidiLearnParameter(id);
    EXPECT_EQ(lastMidiCommand(), std::make_pair(27, 3)); // the ninth is sent, not remembered
    EXPECT_TRUE(viewMan->isMidiLearnParameter(26));
    EXPECT_FALSE(viewMan->isMidiLearnParameter(27));
    viewMan->clearMidiLearn();
    // Clearing reuses the learn command 1 with the id -1, whereas removing an assignment, below,
    // sends its id with command 0.
    EXPECT_EQ(lastMidiCommand(), std::make_pair(-1, 1));
    EXPECT_FALSE(viewMan->isMidiLearnParameter(12));
    viewMan->removeMidiAssign(5);
    EXPECT_EQ(lastMidiCommand(), std::make_pair(5, 0));
    viewMan->clearMidiAssigns();
    EXPECT_EQ(lastMidiCommand(), std::make_pair(0, 4));
    // The editor action does the same and forgets the learn selection.
    viewMan->setMidiLearnParameter(first);
    viewMan->performAction(fourCC("rmaM"), nullptr);
    EXPECT_EQ(lastMidiCommand(), std::make_pair(0, 4));
    EXPECT_FALSE(viewMan->isMidiLearnParameter(first));

    // The host's change of its learn controller forgets the selection and tells the engine nothing.
    viewMan->setSingleMidiLearnParameter(9);
    // Still the pair left by the action above: this way of selecting changes the view's memory and
    // sends no command.
    EXPECT_EQ(lastMidiCommand(), std::make_pair(0, 4));
    EXPECT_TRUE(viewMan->isMidiLearnParameter(9));
    const int64_t context[2] = { 0, 0 };
    viewMan->handleMidiLearnChange(context, 3);
    EXPECT_FALSE(viewMan->isMidiLearnParameter(9));
    EXPECT_EQ(lastMidiCommand(), std::make_pair(0, 4));
}

// Covers how a window position finds the control that decides about double clicks, and which
// messages a page change sends down the tree.
TEST_F(ViewPreferences, DoubleClicksAndPages)
{
    auto* root = new Recorder(viewMan.get(), { 0, 0, 200, 200 });
    viewMan->addControl(root, nullptr);
    root->setVisible(true, -1, false);
    root->setEditState(0);
    auto* target = new Recorder(viewMan.get(), { 11, 11, 2, 2 });
    root->addControl(target, -1, false);
    target->setVisible(true, -1, false);
    target->setEditState(0);
    target->acceptsDoubleClicks = false;
    viewMan->setGuiScale(2);
    viewMan->setOrigin(10, 10);
    // The origin is taken off before dividing by the scale: (31 - 10) / 2 is 10.5, which rounds to
    // 11, the first unit of the target at 11 to 13. For 29 the result is 9.5, rounded to 10, so
    // the root answers instead.
    EXPECT_FALSE(viewMan->acceptsDoubleClickAt({ 31, 31 }, 0)); // (10.5, 10.5) rounds away from zero
    EXPECT_TRUE(viewMan->acceptsDoubleClickAt({ 29, 29 }, 0));  // (9.5, 9.5) lies beside the target
    target->setEditState(KT_ViewControl::kEditMode);
    // In edit mode the target's own refusal no longer counts.
    EXPECT_TRUE(viewMan->acceptsDoubleClickAt({ 31, 31 }, 0));
    viewMan->setInputBlocked(true);
    // This point maps to (45, 45), where the root would accept, so the refusal comes from the
    // blocked input alone.
    EXPECT_FALSE(viewMan->acceptsDoubleClickAt({ 100, 100 }, 0));
    viewMan->setInputBlocked(false);

    viewMan->selectPage("#page1");
    viewMan->selectPage("#page2");
    // Drops the messages of the first two selections, so that the counts below start with the
    // repeated one.
    target->got.clear();
    viewMan->selectPage("#page2");
    // Selecting the current page again sends one message with value 1 and no message for leaving
    // it. A real change sends two: value 0 with the old name, then value 1 with the new one.
    ASSERT_EQ(target->got.size(), 1u);
    EXPECT_EQ(target->got[0].value, 1);
    EXPECT_EQ(target->got[0].text, "#page2");
    viewMan->selectPage(std::string(40, 'p').c_str());
    // The forty characters are cut to 31 when the name is stored.
    EXPECT_EQ(viewMan->getCurrentPageName(), std::string(31, 'p'));
    ASSERT_EQ(target->got.size(), 3u);
    EXPECT_EQ(target->got[1].value, 0);
    EXPECT_EQ(target->got[1].text, "#page2");
    EXPECT_TRUE(root->got.empty()); // the root control sends, it does not hear itself
}

// Walks through the states in which the switch has no effect, no edit root and then an empty one,
// before it is tried on a real skin.
TEST_F(ViewPreferences, EditModeSwitchesTheSkinBelowTheEditRoot)
{
    viewMan->setEditMode(true); // no edit root yet
    EXPECT_FALSE(viewMan->isEditMode());
    make({ 0, 0, 400, 300 });
    // This is the call that provides the edit root; it needs the root control made just before.
    viewMan->clearSetup();
    KT_ViewControl* editRoot = viewMan->getEditRoot();
    ASSERT_NE(editRoot, nullptr);
    viewMan->setEditMode(true); // an empty edit root: only the chain is rebuilt
    EXPECT_FALSE(viewMan->isEditMode());

    TestControl* skin = make({ 0, 0, 100, 100 }, editRoot);
    // Placed one level below the skin to show that the switch reaches deeper controls and not just
    // the direct children of the edit root.
    TestControl* knob = make({ 10, 10, 20, 20 }, skin);
    viewMan->setEditMode(true);
    EXPECT_TRUE(viewMan->isEditMode());
    EXPECT_TRUE(skin->isEditModeOn());
    EXPECT_TRUE(knob->isEditModeOn());
    // Sets the request flag by hand, so that its being cleared proves the rebuild took place even
    // though edit mode was already on.
    viewMan->requestTimerChainRebuild();
    viewMan->setEditMode(true); // no change of state, but the chain is rebuilt
    EXPECT_FALSE(viewMan->isTimerChainRebuildRequested());
    viewMan->setEditMode(false);
    EXPECT_FALSE(viewMan->isEditMode());
    EXPECT_FALSE(knob->isEditModeOn());
}

// Runs the text entry with scripted answers first, then with an answer held back to see what
// happens while a dialog is open and after its control has gone.
TEST_F(ViewPreferences, InPlaceTextInputThroughTheDialog)
{
    Recorder* control = addRecorder();
    // The message is the value the control should receive, 0 for OK and 1 for Cancel, with -1
    // standing for no message. Size counts the terminator: with size 4, "abcdef" leaves "abc".
    struct Case {
        const char* button;
        std::optional<std::string> typed;
        int size;
        const char* buffer;
        int message;
    } cases[] = {
        { "OK", "Cutoff", 32, "Cutoff", 0 },
        { "Cancel", "Ignored", 32, "old", 1 },
        { "OK", "abcdef", 4, "abc", 0 },
        { "OK", std::nullopt, 32, "old", -1 }, // no text value: neither buffer nor control touched
    };
    for (const Case& c : cases) {
        // The chooser answers within the start call, so the entry is still marked as open while it
        // is asked, and the result can be checked as soon as the call returns.
        viewMan->setDialogChooser([&](const std::string& name, const KT_Dialog::Values& arguments) {
            EXPECT_EQ(name, "KT_View.TextInput");
            EXPECT_EQ(arguments.at("NameText"), "old");
            EXPECT_EQ(arguments.at("NameSize"), std::to_string(c.size));
            EXPECT_EQ(viewMan->getTextInputState(), KT_ViewMan::kTextInputInplace);
            KT_Dialog::Values results;
            if (c.typed)
                results["NameText"] = *c.typed;
            return std::make_pair(std::string(c.button), results);
        });
        char buffer[32] = "old";
        control->got.clear();
        // Its address serves as a token: the control must get back the very pointer that was
        // passed in, whatever it points to.
        int marker = 0;
        viewMan->startTextInputInplace(control, c.size, buffer, &marker);
        EXPECT_STREQ(buffer, c.buffer) << c.button;
        EXPECT_EQ(viewMan->getTextInputState(), KT_ViewMan::kTextInputNone);
        if (c.message < 0) {
            EXPECT_TRUE(control->got.empty());
            continue;
        }
        ASSERT_EQ(control->got.size(), 1u);
        EXPECT_EQ(control->got[0].value, c.message);
        EXPECT_EQ(control->got[0].data, &marker);
    }

    // While one entry is open a second one is refused.
    viewMan->setDialogChooser(nullptr);
    char buffer[8] = "x";
    const int shown = viewMan->dialogCount;
    viewMan->startTextInputInplace(control, 8, buffer, nullptr);
    viewMan->startTextInputInplace(control, 8, buffer, nullptr);
    EXPECT_EQ(viewMan->dialogCount, shown + 1);
    // Copied so that the test can give the answer later, after the control is deleted.
    KT_Dialog::Callback answer = viewMan->lastDialogCallback;
    // The control goes before the answer: nothing is written or sent.
    control->remove(); // unlinked from the tree, then gone
    delete control;
    answer("OK", { { "NameText", "late" } });
    EXPECT_STREQ(buffer, "x");
    EXPECT_EQ(viewMan->getTextInputState(), KT_ViewMan::kTextInputNone);
}

// Here the whole view goes before the answer arrives, not just the control, so the callback must
// cope without either.
TEST_F(ViewPreferences, ClosingTheEditorWhileTheTextDialogIsOpen)
{
    Recorder* control = addRecorder();
    char buffer[16] = "name";
    viewMan->startTextInputInplace(control, 16, buffer, nullptr);
    // The copy is essential: the original is a member of the view and is destroyed with it.
    KT_Dialog::Callback answer = viewMan->lastDialogCallback;
    ASSERT_TRUE(answer);
    viewMan.reset();
    answer("OK", { { "NameText", "late" } }); // the view and its controls are gone
    EXPECT_STREQ(buffer, "name");
}

// Covers the entry panel, which differs from the dialog in that it stays open until it is aborted
// or a chooser answers for it.
TEST_F(ViewPreferences, PanelEntriesEndThroughAbort)
{
    Recorder* control = addRecorder();
    EXPECT_NE(logged([&] { viewMan->abortTextInput(true); }).find("KT_ViewMan::abortTextInput called"),
        std::string::npos); // nothing open: only the state is reset
    EXPECT_TRUE(control->got.empty());

    char buffer[16] = "name";
    int marker = 0;
    viewMan->openTextInputPanel(control, 16, buffer, &marker, 0);
    EXPECT_EQ(viewMan->getTextInputTarget(), control);
    EXPECT_EQ(viewMan->getTextInputOpenCount(), 1);
    viewMan->abortTextInput(false);
    // Aborting with false ends the entry with value 0, the value an accepted entry reports, and
    // hands back the caller's pointer. The target and the open count are cleared as well.
    ASSERT_EQ(control->got.size(), 1u);
    EXPECT_EQ(control->got[0].value, 0);
    EXPECT_EQ(control->got[0].data, &marker);
    EXPECT_EQ(viewMan->getTextInputTarget(), nullptr);
    EXPECT_EQ(viewMan->getTextInputOpenCount(), 0);

    // The scripted chooser answers a panel at once, cut to whole characters.
    viewMan->textChooser = [](KT_ViewControl*, const char*) -> std::optional<std::string> { return "ab\xc3\xa9"; };
    char small[4] = "";
    viewMan->openTextInputPanel(control, 4, small, nullptr, 1);
    EXPECT_STREQ(small, "ab");
    // Looks at the newest message, because the one from the aborted panel is still in the list.
    EXPECT_EQ(control->got.back().value, 0);
    EXPECT_EQ(viewMan->getTextInputOpenCount(), 0);

    // Without a text chooser the dialog chooser answers through the text dialog.
    viewMan->textChooser = nullptr;
    // The panel's size reaches the dialog as text, and the answer is still cut to it: "xyzw"
    // becomes "xyz".
    viewMan->setDialogChooser([](const std::string&, const KT_Dialog::Values& arguments) {
        EXPECT_EQ(arguments.at("NameSize"), "4");
        return std::make_pair(std::string("OK"), KT_Dialog::Values { { "NameText", "xyzw" } });
    });
    viewMan->openTextInputPanel(control, 4, small, nullptr, 0);
    EXPECT_STREQ(small, "xyz");
    EXPECT_EQ(viewMan->getTextInputOpenCount(), 0);
    // Takes the chooser away so that the next panel stays open long enough for its control to be
    // deleted.
    viewMan->setDialogChooser(nullptr);

    // A control that goes while its panel is open is not told afterwards.
    viewMan->openTextInputPanel(control, 16, buffer, nullptr, 0);
    control->remove(); // unlinked from the tree, then gone
    delete control;
    // The control has been deleted, so its messages can't be inspected any more; the test relies
    // on the abort running through and the open count returning to zero.
    viewMan->abortTextInput(true);
    EXPECT_EQ(viewMan->getTextInputOpenCount(), 0);
}
