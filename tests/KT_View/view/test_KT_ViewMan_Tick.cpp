/*
 * Drives the view manager's tick, update, by hand and compares what it did with one shared log.
 * The fixture puts in an interface, a view manager, a drawing context and a root control that each
 * push a word to that log when called, so a single vector shows the order across objects. Most
 * tests queue work through requests or messages, run one or more ticks and then read the log, the
 * counters or the recorded message boxes. SetUp has already spent one tick and emptied the log,
 * which matters wherever ticks are counted.
 */
#include "KT_Animation.h"
#include "KT_Clipboard.h"
#include "KT_CocoaClipboard.h"
#include "KT_Dialog.h"
#include "KT_RecordingContext.h"
#include "KT_LayoutClient.h"
#include "KT_TimerClient.h"
#include "KT_PresetListBase.h"
#include "PlatformRunLoop.h"

#include "ViewFixture.h"

#include "KT_HiddenEditors.h"
#include "DrawnQuestions.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

using Log = std::vector<std::string>;

/** Records the tick's calls into the view interface. */
class RecordingInterface : public KT_Headless_View_Interface {
public:
    // The log is held by reference and belongs to the fixture, so it must outlive this object; the
    // same goes for the other logging classes below.
    RecordingInterface(KT_HeadlessTestProduct* engine, Log& log)
        : KT_Headless_View_Interface(engine)
        , mLog(log)
    {
    }
    // These overrides log and do not call the base, so a tick connects and polls nothing for real.
    void connectAll() override { mLog.push_back("connect"); }
    void pollInterComMessages() override { mLog.push_back("poll"); }
    void idleTick() override { mLog.push_back("idle"); }
    void updateModulatorActivity(bool force) override { mLog.push_back(force ? "modulators forced" : "modulators"); }
    KT_PresetListBase* getModulePresetList(const char* name) override
    {
        // Any other name, or a null presets pointer, gives a null list. A test sets the pointer to
        // null to play a product without a "Presets" list.
        return presets && std::strcmp(name, "Presets") == 0 ? presets : nullptr;
    }
    void sendInterComMessage(const char* addressee, const char* subject, const char* text) override
    {
        // The texts are copied into strings, so they can be compared after the call even if the
        // sender's buffers are gone.
        sent.push_back({ addressee, subject, text });
    }
    struct Sent {
        std::string addressee, subject, text;
    };
    std::vector<Sent> sent;
    KT_LeastPresetList* presets = nullptr;

private:
    Log& mLog;
};

class TickViewMan : public KT_Headless_ViewMan {
public:
    TickViewMan(KT_View_Interface* vi, Log& log)
        : KT_Headless_ViewMan(vi)
        , mLog(log)
    {
    }
    // Keys are noted and reported as handled without reaching the base, so a test sees just how
    // the message was decoded.
    int handleKeyEvent(int character, int modifiers) override
    {
        keys.push_back({ character, modifiers });
        return 1;
    }
    bool applyTheme(int index) override
    {
        // Returns false without loading anything: the theme step shows up in the log with its
        // index, but the fixture's root control is not replaced.
        mLog.push_back("theme " + std::to_string(index));
        return false;
    }
    void setGuiScale(float scale) override
    {
        // Counts and then calls the base, so the scale is still applied for real, unlike the
        // overrides above that cut the base off.
        ++scaleCalls;
        KT_Headless_ViewMan::setGuiScale(scale);
    }
    std::vector<std::pair<int, int>> keys;
    int scaleCalls = 0;

private:
    Log& mLog;
};

class LoggingContext : public KT_RecordingContext {
public:
    explicit LoggingContext(Log& log) : mLog(log) {}
    // One "paint" is logged each time drawing begins, so the number of entries is the number of
    // paints.
    void beginDrawing() override { mLog.push_back("paint"); }

private:
    Log& mLog;
};

class LoggingClient : public KT_TimerClient {
public:
    LoggingClient(const char* name, Log& log) : mName(name), mLog(log) {}
    // Logs before running the action, so the client's own entry comes ahead of anything the action
    // causes. The result tells the manager whether to keep the client: false takes it off the list
    // after this tick.
    bool tick() override
    {
        mLog.push_back(mName);
        if (action)
            action();
        return keep;
    }
    bool keep = true;
    std::function<void()> action;

private:
    std::string mName;
    Log& mLog;
};

class TimerControl : public TestControl {
public:
    TimerControl(KT_ViewMan* v, const KT_Rect& r, Log& log) : TestControl(v, r), mLog(log) {}
    // The name is read at the time of the call, so a control can be renamed after it was made.
    void timer() override { mLog.push_back(std::string("timer ") + getName()); }
    void endWheelGesture() override { ++wheelEnds; }
    int wheelEnds = 0;

private:
    Log& mLog;
};

class Tick : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The base set up its own manager and interface. The manager goes first because it points
        // to the interface, which is replaced next.
        viewMan.reset();
        auto vi = std::make_unique<RecordingInterface>(engine.get(), log);
        // The plain pointer is taken before ownership moves to the base's member, which knows the
        // object just by its base type; view is kept the same way below.
        recording = vi.get();
        viewInterface = std::move(vi);
        auto vm = std::make_unique<TickViewMan>(viewInterface.get(), log);
        view = vm.get();
        viewMan = std::move(vm);
        presets = std::make_unique<KT_LeastPresetList>(viewMan.get(), "Presets", "Presets", 0, 0);
        recording->presets = presets.get();
        root = new TimerControl(viewMan.get(), { 0, 0, 400, 300 }, log);
        viewMan->addControl(root, nullptr);
        root->setVisible(true, -1, false);
        root->setEditState(0);
        viewMan->setContext(&context);
        viewMan->update(); // settles what building the tree asked for
        log.clear();
        // Answers each box at once with button 1, so none is drawn. Whether a tick was running is
        // noted at that moment, as it could not be told afterwards.
        KT_Dialog::setAnswerer([this](const std::string& title, const std::string& text, int buttons, int style) {
            boxes.push_back({ title, text, buttons, style, view->isInUpdate() });
            return 1;
        });
    }
    void TearDown() override
    {
        // Both are undone while the fixture is whole: the answerer is shared by the process and
        // captures this object, and the manager holds a pointer to the context member.
        KT_Dialog::setAnswerer(nullptr);
        viewMan->setContext(nullptr);
        ViewFixture::TearDown();
    }
    struct Box {
        std::string title, text;
        int buttons, style;
        bool inUpdate;
    };
    Log log;
    std::vector<Box> boxes;
    LoggingContext context { log };
    RecordingInterface* recording = nullptr;
    TickViewMan* view = nullptr;
    std::unique_ptr<KT_LeastPresetList> presets;
    TimerControl* root = nullptr;
};

/** Counts preset loads into the log. */
class LoggingPresets : public KT_LeastPresetList {
public:
    LoggingPresets(KT_ViewMan* v, Log& log) : KT_LeastPresetList(v, "Presets", "Presets", 0, 0), mLog(log) {}
    // Logs the step and loads nothing, which places preset loading among the other entries. The
    // fixture's own list counts instead of logging.
    int loadNextPreset() override
    {
        mLog.push_back("next preset");
        return -1;
    }

private:
    Log& mLog;
};

TEST_F(Tick, StepsRunInOrder)
{
    LoggingPresets steps(viewMan.get(), log);
    recording->presets = &steps;
    LoggingClient client("client", log);
    viewMan->addTimerClient(&client);
    root->setName("root");
    root->setTimerClient(true);
    viewMan->requestReconnect();
    viewMan->setPresetStepCount(1);
    // The job returns Done, so it runs once. The text it logs also tells whether the update flag
    // was set: the expected plain "job" means that jobs run before the tick marks itself as
    // running.
    viewMan->getJobs().add({ [this](KT_ViewMan* v) {
                                log.push_back(v->isInUpdate() ? "job in update" : "job");
                                return KT_Exec::Repeat::Done;
                            },
        nullptr, 0 });
    viewMan->scheduleModulatorActivityUpdate(true);
    viewMan->selectTheme(2);
    // Each reading of the clock moves it on by 10 ms, so the animation advances without any real
    // waiting.
    int64_t milliseconds = 0;
    viewMan->getAnimationManager().setClock([&] {
        milliseconds += 10;
        return KT::Animation::Clock::time_point {} + std::chrono::milliseconds(milliseconds);
    });
    // The callback is expected to run with progress 0 when it is added, logging "added"; that
    // entry is thrown away by the clear before the tick.
    viewMan->getAnimationManager().add(KT::Animation::create(
        root, [this](KT_ViewControl*, float p) { log.push_back(p == 0 ? "added" : "animate"); },
        [](float x) { return x; }, nullptr, nullptr));
    viewMan->invalidateRect({ 0, 0, 10, 10 });
    log.clear();
    viewMan->update();
    // The order is a contract between the steps. Connecting comes ahead of whatever uses the
    // connections, jobs run outside the update flag, the theme is dealt with before clients and
    // timers, and painting follows all of them so that it shows their changes.
    EXPECT_EQ(log, (Log { "connect", "next preset", "poll", "job", "animate", "theme 2", "modulators forced",
                       "client", "timer root", "paint", "idle" }));
    // Nothing asked for: only the standing steps.
    log.clear();
    viewMan->removeTimerClient(&client);
    root->setTimerClient(false);
    viewMan->update();
    // The reconnect, the preset step, the job, the theme and the modulator update were each used
    // up by the first tick. The animation has not ended, so it is still there.
    EXPECT_EQ(log, (Log { "poll", "animate", "paint", "idle" }));
}

TEST_F(Tick, WithoutDrawingOrConnectionATickChangesNothing)
{
    viewMan->requestReconnect();
    bool ran = false;
    viewMan->getJobs().add({ [&](KT_ViewMan*) {
                                ran = true;
                                return KT_Exec::Repeat::Done;
                            },
        nullptr, 0 });
    // With drawing switched off the tick must return before its first step, so not even "poll" or
    // "idle" is logged.
    viewMan->setAbsolutelyNoDrawing(true);
    LogCapture capture;
    viewMan->update();
    EXPECT_NE(capture.take().find("absolutelyNoDrawing"), std::string::npos);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(ran);
    // The request has to survive the refused tick, as does the job. The tick after drawing is back
    // on picks them up.
    EXPECT_TRUE(viewMan->isReconnectRequested());
    viewMan->setAbsolutelyNoDrawing(false);
    viewMan->update();
    EXPECT_TRUE(ran);
}

TEST_F(Tick, PresetStepsLoadOnePresetPerTick)
{
    // Three steps over four ticks give 1, 2, 3 and 3: one preset a tick, and nothing more once the
    // count is used up.
    viewMan->setPresetStepCount(3);
    for (int tick = 1; tick <= 4; ++tick) {
        viewMan->update();
        EXPECT_EQ(presets->nextCount, std::min(tick, 3));
    }
    // A negative count steps backwards. From -2 it takes two ticks to reach 0, and the third loads
    // nothing.
    viewMan->setPresetStepCount(-2);
    for (int tick = 0; tick < 3; ++tick)
        viewMan->update();
    EXPECT_EQ(presets->previousCount, 2);
    // Without a "Presets" list the steps are dropped all the same.
    recording->presets = nullptr;
    viewMan->setPresetStepCount(1);
    viewMan->update();
    // The count must reach 0 even without a list, or the steps would be carried out later, when a
    // list turns up.
    EXPECT_EQ(viewMan->getPresetStepCount(), 0);
}

TEST_F(Tick, TimerClientsOfAPassAndTheirRemoval)
{
    LoggingClient a("a", log), b("b", log), c("c", log), late("late", log);
    viewMan->addTimerClient(&a);
    viewMan->addTimerClient(&b);
    viewMan->addTimerClient(&a); // listed once
    viewMan->addTimerClient(&c);
    a.keep = false;
    // a takes c out and adds another: c is still ticked in this pass, the new one from the next on.
    a.action = [&] {
        viewMan->removeTimerClient(&c);
        viewMan->addTimerClient(&late);
    };
    viewMan->runTimers();
    // Because c is ticked after it was taken out, a client removed during a pass has to stay alive
    // until that pass ends.
    EXPECT_EQ(log, (Log { "a", "b", "c" }));
    log.clear();
    viewMan->runTimers();
    // a went because its tick returned false, c because it was removed. The late client comes
    // after b, as new ones are put at the end.
    EXPECT_EQ(log, (Log { "b", "late" }));
    EXPECT_EQ(viewMan->getNumTimerClients(), 2u);
    viewMan->removeTimerClient(&c); // not listed: ignored
    EXPECT_EQ(viewMan->getNumTimerClients(), 2u);
}

TEST_F(Tick, ATimerChainCycleIsCut)
{
    auto* a = new TimerControl(viewMan.get(), { 0, 0, 10, 10 }, log);
    auto* b = new TimerControl(viewMan.get(), { 0, 0, 10, 10 }, log);
    a->setName("a");
    b->setName("b");
    root->addControl(a, -1, false);
    root->addControl(b, -1, false);
    for (TimerControl* c : { a, b }) {
        c->setEditState(0);
        c->setTimerClient(true);
    }
    viewMan->update();
    // The chain leads from a to b, so pointing b back at a closes a ring. Without the cut, the
    // walk would go round without end; with it, each control is still called once in that tick.
    b->setTimerNext(a);
    log.clear();
    LogCapture capture;
    viewMan->update();
    EXPECT_NE(capture.take().find("circular timer!"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), "timer a"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "timer b"), 1);
}

TEST_F(Tick, AWheelGestureEndsOnTheTwentiethQuietTick)
{
    viewMan->setWheelGestureControl(root);
    // Runs ticks 1 to 19, which must leave the gesture open; the next update is the twentieth.
    for (int tick = 1; tick < 20; ++tick)
        viewMan->update();
    EXPECT_EQ(root->wheelEnds, 0);
    viewMan->update();
    EXPECT_EQ(root->wheelEnds, 1);
    // The control is forgotten once its gesture has ended, so the twenty-first tick does not end
    // it a second time.
    EXPECT_EQ(viewMan->getWheelGestureControl(), nullptr);
    viewMan->update();
    EXPECT_EQ(root->wheelEnds, 1);
}

TEST_F(Tick, TheScaleIsAppliedAgainOnTheFifthTick)
{
    // SetUp ran the first tick.
    for (int tick = 2; tick <= 6; ++tick) {
        viewMan->update();
        // Ticks 2, 3 and 4 expect no call, tick 5 the first one, and tick 6 still one: the scale
        // is applied once and not on each tick from there on.
        EXPECT_EQ(view->scaleCalls, tick >= 5 ? 1 : 0) << tick;
    }
}

TEST_F(Tick, TheImageLoaderRunsOnceReadyAndTheNextTickRepaints)
{
    // The request waits while the database is not ready. It is not dropped: the later tick starts
    // the loader without being asked again.
    viewMan->requestImageLoad(true);
    viewMan->update();
    EXPECT_FALSE(viewMan->isImageLoaderBusy()); // the database is not ready
    viewMan->setPresetDatabaseReady(true);
    viewMan->update();
    // The loader works on its own thread. Joining it makes the busy check and the paint count
    // independent of how fast it runs.
    viewMan->joinImageLoader();
    EXPECT_FALSE(viewMan->isImageLoaderBusy());
    log.clear();
    viewMan->update();
    EXPECT_EQ(std::count(log.begin(), log.end(), "paint"), 1);
    EXPECT_TRUE(viewMan->isDirtyStarted());
    // The product is 0 as soon as either side is, so this accepts an empty rectangle of any shape.
    EXPECT_EQ(viewMan->getDirtyRect(0).w * viewMan->getDirtyRect(0).h, 0); // painted
}

TEST_F(Tick, AudioPreferenceReports)
{
    struct Case {
        const char* subject;
        const char* text;
        const char* key;
        // When this is null, nothing may be stored under the key, whether the report was ignored
        // or could not be parsed.
        const char* stored; // null: nothing stored
        bool parseError;
    };
    // A key or a value of 64 characters is already too long, and the report is then refused, not
    // cut. The strings are named variables because the table keeps pointers into them.
    const std::string longKey(64, 'k');
    const std::string longKeyReport = longKey + ":v";
    const std::string longValue = "K:" + std::string(64, 'v');
    // The first colon separates key and value, so "Mode:a:b" stores "a:b" under Mode. The subject
    // has to match in full and in case: with a 1 added, or in small letters, the report is passed
    // over without a parse error.
    const Case cases[] = {
        { "COM_AUDIO_PREF_STATE_REPORT", "Latency:High", "Latency", "High", false },
        { "COM_AUDIO_PREF_STATE_REPORT", "Mode:a:b", "Mode", "a:b", false },
        { "COM_AUDIO_PREF_STATE_REPORT1", "Other:x", "Other", nullptr, false },
        { "com_audio_pref_state_report", "Other:x", "Other", nullptr, false },
        { "COM_AUDIO_PREF_STATE_REPORT", "NoColon", "NoColon", nullptr, true },
        { "COM_AUDIO_PREF_STATE_REPORT", longKeyReport.c_str(), longKey.c_str(), nullptr, true },
        { "COM_AUDIO_PREF_STATE_REPORT", longValue.c_str(), "K", nullptr, true },
    };
    for (const Case& c : cases) {
        LogCapture capture;
        viewMan->receiveCom(c.subject, c.text);
        const std::string logged = capture.take();
        const char* stored = viewMan->getPreference("AudioPrefs", c.key, 0);
        if (c.stored) {
            ASSERT_NE(stored, nullptr) << c.text;
            EXPECT_STREQ(stored, c.stored);
        } else {
            EXPECT_EQ(stored, nullptr) << c.text;
        }
        EXPECT_EQ(logged.find("KT_ViewMan::receiveCom failed to parse") != std::string::npos, c.parseError) << c.text;
    }
}

TEST_F(Tick, DialogCommandsOpenOnTheNextTickOutsideIt)
{
    viewMan->receiveCom("COM_LATENCY_EMERGENCY", "reset");
    viewMan->receiveCom("COM_LATENCY_EMERGENCY", "reset");
    // The preference is stored as the message arrives; just the box waits for the next tick.
    EXPECT_STREQ(viewMan->getPreference("AudioPrefs", "BaseLatencyBuffer16", 0), "YES");
    EXPECT_TRUE(boxes.empty());
    viewMan->receiveCom("COM_WAVETABLE_MISSING", "abc.wav");
    viewMan->receiveCom("COM_WARNING_DIALOG", "Disk {full}");
    viewMan->update();
    // Four messages give four boxes in the order sent. The two equal latency reports are not
    // merged.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].title, "Base Latency Reset");
    EXPECT_EQ(boxes[0].text,
        "'Base Latency' was reset to the default setting of '16 samples' due to your host sending irregular buffer "
        "sizes.\n\nFor more information refer to the manual section Configuration > Other > Base Latency\n");
    EXPECT_EQ(boxes[0].buttons, 1);
    EXPECT_EQ(boxes[0].style, 0);
    // The box opens outside the update. An open box runs an event loop of its own, so opening it
    // in the middle of a tick would leave that tick half done while the box is up.
    EXPECT_FALSE(boxes[0].inUpdate);
    EXPECT_EQ(boxes[1].title, "Base Latency Reset");
    EXPECT_EQ(boxes[2].title, "File Missing");
    EXPECT_EQ(boxes[2].text, "Wavetable file 'abc.wav' could not be found in preset or wavetable directory. Maybe it "
                             "was moved or renamed.\nPlease check wavetable settings.");
    EXPECT_EQ(boxes[3].title, "Warning");
    EXPECT_EQ(boxes[3].text, "Disk {full}"); // shown as sent, no formatting
    EXPECT_EQ(boxes[3].style, 4);
    viewMan->update();
    EXPECT_EQ(boxes.size(), 4u);
}

// The engine's messages reach the user over the open editor; without one they are logged with the "OK" taken.
TEST_F(Tick, TheEnginesMessagesAreDrawnOverTheOpenEditor)
{
    // The fixture's answerer would take each question before it was drawn, so it is removed for
    // this test.
    KT_Dialog::setAnswerer(nullptr);
    {
        // Plays the user at the editor for the length of this block. Once it is gone no editor is
        // open, and the last message below is logged instead.
        kt_test::DrawnQuestions user(*viewMan);
        user.press = "OK";
        viewMan->receiveCom("COM_LATENCY_EMERGENCY", "reset");
        viewMan->receiveCom("COM_WAVETABLE_MISSING", "abc.wav");
        viewMan->receiveCom("COM_WARNING_DIALOG", "Disk full");
        viewMan->update();
        ASSERT_EQ(user.boxes.size(), 3u);
        EXPECT_EQ(user.boxes[0].title, "Base Latency Reset");
        EXPECT_EQ(user.boxes[1].title, "File Missing");
        // Finding the text at position 0, with the search held to that position, is a test for the
        // beginning; the rest of the message is not compared here.
        EXPECT_EQ(user.boxes[1].text().rfind("Wavetable file 'abc.wav' could not be found in preset or wavetable "
                                             "directory.",
                      0),
            0u);
        EXPECT_EQ(user.boxes[2].title, "Warning");
        EXPECT_EQ(user.boxes[2].text(), "Disk full");
        for (const auto& box : user.boxes)
            EXPECT_EQ(box.buttons, std::vector<std::string> { "OK" });
        // No box may stay behind as modal handler, or it would go on taking the editor's input.
        EXPECT_EQ(viewMan->getModalHandler(), nullptr);
    }
    LogCapture capture;
    viewMan->receiveCom("COM_WARNING_DIALOG", "Disk full");
    viewMan->update();
    const std::string logged = capture.take();
    EXPECT_NE(logged.find("no editor open to ask \"Disk full\"; answered \"OK\""), std::string::npos) << logged;
}

// Messages drained in one tick with nobody standing in for the user: each waits for the one before it to be
// dismissed, none is replaced unseen. A hidden editor keeps them until it is shown again.
TEST_F(Tick, TheEnginesMessagesOfOneTickAreEachSeenInTurn)
{
    KT_Dialog::setAnswerer(nullptr);
    viewMan->openHostView();
    const auto shownTitle = [&] {
        const KT_Dialog::DrawnBox* box = viewMan->getDialogBox();
        return box ? box->title : std::string("(none)");
    };
    // The editor is hidden before the messages arrive, so the tick drains them while nothing can
    // be shown. They have to be kept and not answered on the user's behalf.
    KT_HiddenEditors::setHidden(*viewMan, true);
    viewMan->receiveCom("COM_LATENCY_EMERGENCY", "reset");
    viewMan->receiveCom("COM_WAVETABLE_MISSING", "abc.wav");
    viewMan->receiveCom("COM_WARNING_DIALOG", "Disk full");
    viewMan->update();
    EXPECT_EQ(shownTitle(), "(none)") << "nothing is shown in a hidden editor";
    KT_HiddenEditors::setHidden(*viewMan, false);
    viewMan->update();
    std::vector<std::string> seen;
    // Dismissing one box brings up the next without a tick from this loop. The limit of 5 ends the
    // loop if boxes keep coming, and the comparison below then fails.
    while (viewMan->getDialogBox() && seen.size() < 5) {
        seen.push_back(shownTitle());
        ASSERT_TRUE(kt_test::pressOnBox(*viewMan, "OK"));
    }
    EXPECT_EQ(seen, (std::vector<std::string> { "Base Latency Reset", "File Missing", "Warning" }));
    // Input has to be free again after the last box, not after the first.
    EXPECT_FALSE(viewMan->isInputBlocked());
    viewMan->closeHostView();
}

TEST_F(Tick, AMessageBoxFromAJobKeepsTheTickFromReEntering)
{
    using platform::RunLoop;
    using platform::RunLoopMode;
    using platform::RunLoopTimer;
    // The view timer ticks the editor in the default mode; the engine's timer runs in the common modes.
    struct Counts {
        // The timer callbacks receive their state as a plain pointer, so what they need is
        // gathered in this struct, which must outlive both timers.
        TickViewMan* view;
        int viewFires = 0, engineFires = 0;
    } counts { view };
    RunLoopTimer viewTimer(RunLoop::now(), 0.002, [](RunLoopTimer&, void* c) {
        auto* counts = static_cast<Counts*>(c);
        ++counts->viewFires;
        counts->view->update();
    }, &counts);
    RunLoopTimer engineTimer(RunLoop::now(), 0.002, [](RunLoopTimer&, void* c) {
        ++static_cast<Counts*>(c)->engineFires;
    }, &counts);
    RunLoop& loop = RunLoop::current();
    // The mode decides who runs while the box is up. The box holds the loop in a mode that leaves
    // out the default timers, so the editor is not ticked, while the common one goes on firing.
    ASSERT_TRUE(loop.addTimer(viewTimer, RunLoopMode::Default));
    ASSERT_TRUE(loop.addTimer(engineTimer, RunLoopMode::Common));

    int viewFiresAtOpen = -1, engineFiresAtOpen = -1;
    size_t polls = 0;
    bool answered = false;
    KT_Dialog::setAnswerer([&](const std::string& title, const std::string&, int, int) {
        // The answerer is asked again as long as it returns 0. The first call notes how far both
        // timers and the polls had got; the later ones compare with that.
        if (viewFiresAtOpen < 0) {
            viewFiresAtOpen = counts.viewFires;
            engineFiresAtOpen = counts.engineFires;
            polls = std::count(log.begin(), log.end(), "poll");
            boxes.push_back({ title, "", 0, 0, view->isInUpdate() });
        }
        // No tick ran its steps while the box was up.
        EXPECT_EQ(counts.viewFires, viewFiresAtOpen);
        EXPECT_EQ(size_t(std::count(log.begin(), log.end(), "poll")), polls);
        // The box is kept open until the engine timer has fired three more times. If it opened at
        // 10 fires, it closes at 13, which proves that the loop was running and the view timer was
        // held back.
        answered = counts.engineFires >= engineFiresAtOpen + 3;
        return answered ? 1 : 0;
    });
    viewMan->receiveCom("COM_WARNING_DIALOG", "Disk full");
    // At most 6000 turns of 0.01 s, about a minute, so a box that does not open fails the test
    // instead of hanging it.
    for (int i = 0; i < 6000 && !answered; ++i)
        loop.runFor(0.01, RunLoopMode::Default);
    ASSERT_TRUE(answered);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Warning");
    EXPECT_FALSE(boxes[0].inUpdate);
    EXPECT_GE(counts.engineFires, engineFiresAtOpen + 3);

    // The view timer goes on once the box is closed.
    const int firesAfter = counts.viewFires;
    for (int i = 0; i < 6000 && counts.viewFires == firesAfter; ++i)
        loop.runFor(0.01, RunLoopMode::Default);
    EXPECT_GT(counts.viewFires, firesAfter);
    EXPECT_EQ(boxes.size(), 1u);
    // Both timers are local and point at the local counts, so they are taken out of the loop
    // before this scope ends.
    loop.removeTimer(viewTimer, RunLoopMode::Default);
    loop.removeTimer(engineTimer, RunLoopMode::Common);
}

TEST_F(Tick, TheClipboardAsText)
{
    struct Case {
        size_t length;
        size_t sent;
        bool logged;
    };
    // The process clipboard is what is read here: tests that ran before may have left the general pasteboard
    // changed since this editor's stored count, and the first paste would then read that instead.
    viewMan->storePasteboardChangeCount(KT_Cocoa::Clipboard::getChangeCount());
    // 959 characters go through whole and unlogged, 960 are cut to 959 with a log entry, and an
    // empty clipboard still gets a reply, with empty text, so the asker is not left waiting.
    for (const Case& c : { Case { 959, 959, false }, Case { 960, 959, true }, Case { 0, 0, false } }) {
        KT_Clipboard::processClipboard().clear();
        if (c.length) {
            KT_Clipboard::Item item;
            item.addString(std::string(c.length, 'a'), KT_Clipboard::kText);
            KT_Clipboard::processClipboard().addItem(item);
        }
        recording->sent.clear();
        LogCapture capture;
        // The text of the request names who asked, and it becomes the addressee of the reply.
        viewMan->receiveCom("REQUEST_STRING_FROM_CLIPBOARD", "Browser");
        EXPECT_EQ(capture.take().find("Will cut after 959 chars") != std::string::npos, c.logged) << c.length;
        ASSERT_EQ(recording->sent.size(), 1u);
        EXPECT_EQ(recording->sent[0].addressee, "Browser");
        EXPECT_EQ(recording->sent[0].subject, "STRING_FROM_CLIPBOARD_PASTED");
        EXPECT_EQ(recording->sent[0].text.size(), c.sent);
    }
    KT_Clipboard::processClipboard().clear();
    viewMan->receiveCom("COPY_STRING_TO_CLIPBOARD", "copied text");
    EXPECT_EQ(KT_Clipboard::processClipboard().getString(KT_Clipboard::kText), "copied text");
    // The clipboard belongs to the process, so text left here would be seen by tests that run
    // later.
    KT_Clipboard::processClipboard().clear();
}

TEST_F(Tick, ObjectMessages)
{
    std::string keyText = "^@x";
    // The two leading marks are taken off and turned into modifier bits, 0x9 being 8 + 1, and the
    // x that is left is the key. The same message without text must not produce a key, so one
    // entry is expected.
    viewMan->receiveMessage(nullptr, 77, 0, keyText.data());
    viewMan->receiveMessage(nullptr, 77, 0, nullptr);
    EXPECT_EQ(view->keys, (std::vector<std::pair<int, int>> { { 'x', 0x9 } }));
    viewMan->receiveMessage(nullptr, 71, 0, nullptr);
    EXPECT_TRUE(viewMan->isReconnectRequested());
    // Starting from -1 shows that the message wrote its answer through the pointer, since 0 is the
    // expected result.
    int32_t shown = -1;
    viewMan->receiveMessage(nullptr, 129, 0, &shown);
    EXPECT_EQ(shown, 0);
}

TEST_F(Tick, DisplayRecords)
{
    KT_DisplayRecord* record = viewMan->getDisplayRecord(0);
    ASSERT_NE(record, nullptr);
    // Text over 31 characters is cut to 31 and the call returns 0, although something was stored.
    // Text of exactly 31 fits and its length is returned, so 0 must not be read as nothing
    // changed.
    EXPECT_EQ(record->setValue(std::string(40, 'v')), 0);
    EXPECT_EQ(std::string(record->value), std::string(31, 'v'));
    EXPECT_EQ(record->setValue(std::string(31, 'w')), 31);
    // No display chain: the state is only stored.
    viewMan->commitDisplayRecord(0, 5);
    EXPECT_EQ(record->state, 5);
    EXPECT_EQ(viewMan->getDisplayRecord(2), nullptr);
}

TEST_F(Tick, LayoutClientsRunInOrderOfAddition)
{
    struct Client : KT_LayoutClient {
        Client(const char* n, Log& l, KT_ViewMan* v) : name(n), log(l), view(v) {}
        // Adds " outside" to the name if the running flag is not set during the call, so the plain
        // names expected below check the flag as well as the order.
        void layout() override { log.push_back(name + (view->isLayoutRunning() ? "" : " outside")); }
        std::string name;
        Log& log;
        KT_ViewMan* view;
    };
    Client a("a", log, viewMan.get()), b("b", log, viewMan.get());
    viewMan->addLayoutClient(&a);
    viewMan->addLayoutClient(&b);
    // Unlike timer clients, a layout client added twice is listed twice and runs twice. One
    // removal takes out both entries, as the second run shows.
    viewMan->addLayoutClient(&a);
    viewMan->runLayoutClients();
    EXPECT_EQ(log, (Log { "a", "b", "a" }));
    viewMan->removeLayoutClient(&a);
    log.clear();
    viewMan->runLayoutClients();
    EXPECT_EQ(log, (Log { "b" }));
    EXPECT_FALSE(viewMan->isLayoutRunning());
}

} // namespace
