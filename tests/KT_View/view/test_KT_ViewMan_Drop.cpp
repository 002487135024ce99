// The view manager's modal handler and drop target: the handler of the dialog
// that is up gets the keys and ends before the view does; a drag carrying sound
// sets gets an archive receiver, whose job asks its questions on the editor's
// timer, blocks preset access while it runs and releases the receiver once it
// has ended.

#include "KT_ArchiveJobs.h"
#include "KT_ArchiveReceiver.h"
#include "KT_ClipboardTypes.h"
#include "KT_Dialog.h"
#include "KT_DialogRecordingDelegate.h"
#include "KT_DragDrop.h"
#include "KT_PresetListBase.h"
#include "PresetsFixture.h"

#include "ViewFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;

// Writes its keys and its end into a log that belongs to the test. It holds the log by reference,
// so the handler has to be gone before the test's local log is.
class RecordingHandler : public KT_Dialog::RecordingDelegate {
public:
    RecordingHandler(Log& log, std::string name, KT_ViewMan* viewMan)
        : mLog(log)
        , mName(std::move(name))
        , mViewMan(viewMan)
    {
    }
    ~RecordingHandler() override
    {
        // Asks the view manager for its root while being destroyed, so the view manager must still
        // be usable then. The suffix appears only if the controls went first, which lets a plain
        // "destroyed" prove the order.
        mLog.push_back(mName + " destroyed" + (mViewMan->getRootControl() ? "" : " after the tree"));
    }
    // Return closes the dialog: the handler releases itself and returns at once.
    bool handleKeyEvent(unsigned key, unsigned modifiers) override
    {
        // Logged before the release below, because that call destroys this object and its members
        // with it. After it only the constant may be returned.
        mLog.push_back(mName + " key " + std::to_string(key) + " " + std::to_string(modifiers));
        if (key == 13) {
            mViewMan->releaseModalHandler();
            return true;
        }
        // 'x' plays the key that the handler does not want, so a test can see the refusal come
        // back to the caller.
        return key != 'x';
    }

private:
    Log& mLog;
    std::string mName;
    KT_ViewMan* mViewMan;
};

} // namespace

class ModalHandler : public ViewFixture { };

TEST_F(ModalHandler, TheHeldHandlerTakesTheKeysUntilItIsReleased)
{
    Log log;
    make({ 0, 0, 100, 100 });
    // With no handler held there is nothing to cancel and nobody to take the key.
    EXPECT_FALSE(viewMan->cancelOperation());
    EXPECT_FALSE(viewMan->handleModalKey('a', 0));

    auto a = std::make_unique<RecordingHandler>(log, "A", viewMan.get());
    // The pointer is saved first, because a is empty once it has been moved into the view manager,
    // which owns the handler from then on.
    KT_Dialog::Delegate* first = a.get();
    EXPECT_EQ(viewMan->setModalHandler(std::move(a)), first);
    EXPECT_TRUE(viewMan->isInputBlocked());
    // Only one handler is held at a time: setting B destroys A, and input stays blocked for B.
    KT_Dialog::Delegate* second = viewMan->setModalHandler(std::make_unique<RecordingHandler>(log, "B", viewMan.get()));
    EXPECT_EQ(viewMan->getModalHandler(), second);
    EXPECT_EQ(log, Log { "A destroyed" });

    log.clear();
    LogCapture capture;
    // Blocked input sends the key to the handler together with its modifiers, which is logged as
    // "B key 97 8".
    viewMan->handleKeyEvent('a', 8);
    EXPECT_NE(capture.take().find("handleKeyEventDuringModal..."), std::string::npos);
    EXPECT_FALSE(viewMan->handleModalKey('x', 0));
    // Cancelling reaches the handler as Escape, key 27 without modifiers. The result is the
    // handler's own answer, true for anything but 'x'.
    EXPECT_TRUE(viewMan->cancelOperation());
    EXPECT_EQ(log, (Log { "B key 97 8", "B key 120 0", "B key 27 0" }));

    // Return: the handler releases itself from inside its key operation.
    log.clear();
    EXPECT_TRUE(viewMan->handleModalKey(13, 0));
    EXPECT_EQ(log, (Log { "B key 13 0", "B destroyed" }));
    EXPECT_EQ(viewMan->getModalHandler(), nullptr);
    EXPECT_FALSE(viewMan->isInputBlocked());
    log.clear();
    viewMan->handleKeyEvent('a', 0); // input is no longer blocked: the handler is not asked
    viewMan->releaseModalHandler(); // nothing held: only unblocks
    EXPECT_TRUE(log.empty());

    // A handler still up when the view closes ends before the tree does.
    viewMan->setModalHandler(std::make_unique<RecordingHandler>(log, "C", viewMan.get()));
    // The view manager is closed inside the test because C still writes to the local log, which is
    // gone by the time the fixture is torn down.
    viewMan.reset();
    EXPECT_EQ(log, Log { "C destroyed" });
}

namespace {

/** Hears how a text entry ended: 0 taken, 1 cancelled. */
class EntryOwner : public TestControl {
public:
    using TestControl::TestControl;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        // Only the end of an entry is kept. All messages still go on to the base class.
        if (message == kMessageRenameEnded)
            ended.push_back(value);
        TestControl::receiveMessage(sender, message, value, data);
    }
    std::vector<int> ended;
};

} // namespace

// Return takes an in-place or panel entry; Escape cancels those and the modal one; other keys stay with it.
TEST_F(ModalHandler, TextEntriesEndOnReturnAndEscape)
{
    struct Case {
        // The state the entry is put into, the key sent, and whether handleKeyEvent is expected to
        // report the key as taken.
        int state;
        int key;
        bool taken;
        int ended; // -1: the entry stays open
    };
    const Case cases[] = {
        { KT_ViewMan::kTextInputInplace, 13, true, 0 },
        { KT_ViewMan::kTextInputPanel, 13, true, 0 },
        { KT_ViewMan::kTextInputModal, 13, false, -1 },
        { KT_ViewMan::kTextInputInplace, 27, true, 1 },
        { KT_ViewMan::kTextInputPanel, 27, true, 1 },
        { KT_ViewMan::kTextInputModal, 27, true, 1 },
        { KT_ViewMan::kTextInputPanel, 'a', false, -1 },
        { KT_ViewMan::kTextInputNone, 13, false, -1 },
    };
    make({ 0, 0, 100, 100 });
    auto* owner = make<EntryOwner>({ 0, 0, 50, 50 });
    char buffer[16] = "name";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " key " << c.key);
        // The owner is shared by all cases, so whatever it heard while the previous entry was
        // closed is dropped here.
        owner->ended.clear();
        viewMan->openTextInputPanel(owner, sizeof buffer, buffer, nullptr, 0);
        // The entry is opened the same way each time and then put into the state under test, so
        // the cases differ in nothing but state and key.
        viewMan->setTextInputState(c.state);
        // Blocks input without a handler, so the key takes the modal route and finds only the text
        // entry there.
        viewMan->setInputBlocked(true);
        EXPECT_EQ(viewMan->handleKeyEvent(c.key, 0), c.taken ? 1 : 0);
        if (c.ended < 0) {
            EXPECT_TRUE(owner->ended.empty());
            EXPECT_EQ(viewMan->getTextInputState(), c.state);
            // An entry that outlived its key is closed by hand, otherwise the next case would open
            // a second one on top of it.
            viewMan->abortTextInput(true);
        } else {
            EXPECT_EQ(owner->ended, std::vector<int> { c.ended });
            EXPECT_EQ(viewMan->getTextInputState(), KT_ViewMan::kTextInputNone);
            EXPECT_EQ(viewMan->getTextInputOpenCount(), 0);
        }
        viewMan->setInputBlocked(false);
    }

    // A dialog that is up comes first: its Return does not end the entry below it.
    Log log;
    viewMan->openTextInputPanel(owner, sizeof buffer, buffer, nullptr, 0);
    viewMan->setTextInputState(KT_ViewMan::kTextInputPanel);
    owner->ended.clear();
    viewMan->setModalHandler(std::make_unique<RecordingHandler>(log, "D", viewMan.get()));
    // The true comes from D, which releases itself on Return. The owner hears nothing and the
    // entry keeps its state.
    EXPECT_TRUE(viewMan->handleModalKey(13, 0));
    EXPECT_TRUE(owner->ended.empty());
    EXPECT_EQ(viewMan->getTextInputState(), KT_ViewMan::kTextInputPanel);
    // The dialog is gone: the next Return takes the entry.
    EXPECT_TRUE(viewMan->handleModalKey(13, 0));
    // This Return was passed straight to handleModalKey, so it reached the entry although D's
    // release had already unblocked input.
    EXPECT_EQ(owner->ended, std::vector<int> { 0 });
}

namespace {

// A job whose worker does what the test gives it and then ends; finalize is counted.
class TestJob : public KT_FileArchive::ThreadContext {
public:
    // The counter is optional. A test that passes one has to keep it alive as long as the job.
    explicit TestJob(int* finalized = nullptr) : mFinalized(finalized) {}
    void finalize() override
    {
        if (mFinalized)
            ++*mFinalized;
    }
    /** Runs the work on a worker thread of the job; the job ends when it returns. */
    void start(std::function<void(TestJob&)> work)
    {
        // The work is copied into the thread, but the job is captured as a plain pointer and must
        // outlive the worker. Finished is set after the work has returned, so a test that sees
        // this state can also see everything the work wrote.
        thread = std::make_unique<std::thread>([this, work] {
            work(*this);
            state = Finished;
        });
    }
    /** Worker side: waits until the flag is set or the job is cancelled. */
    void waitFor(const std::atomic<bool>& flag)
    {
        // Cancelling ends the wait as well. Without that, a receiver closed before the flag is set
        // would wait forever for this worker.
        while (!flag.load() && !isCancelled())
            std::this_thread::yield();
    }

private:
    int* mFinalized;
};

/** Waits (at most ten seconds) until the job is in the state. */
bool reaches(const KT_FileArchive::ThreadContext& job, int state)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The state is looked at before the clock, so a job that is already there succeeds at once.
    // This suits states that last: a question stays open until it is answered or withdrawn, and
    // Finished is the last state that start() sets.
    while (job.state.load() != state) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

class Drops : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The view manager made by the base fixture was built on the old interface, so it has to
        // go before that interface is replaced.
        viewMan.reset();
        auto vi = std::make_unique<PresetsInterface>(engine.get());
        // Ownership moves to viewInterface in the next step. This pointer keeps access to the
        // members that only the derived type has.
        presetsInterface = vi.get();
        viewInterface = std::move(vi);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        presets = std::make_unique<PresetsList>(viewMan.get());
        presetsInterface->presets = presets.get();
        // Strings and Pads get a manifest, Loose stays without one. The tests below tell valid
        // sound set folders from others by this.
        sets = fs::path(home.path()) / "Sets";
        for (const char* name : { "Strings", "Pads" }) {
            fs::create_directories(sets / name);
            std::ofstream(sets / name / "config.json") << "{}";
        }
        fs::create_directories(sets / "Loose");
    }
    void TearDown() override
    {
        // The view manager is closed first, while the list that the interface points to still
        // exists.
        viewMan.reset();
        presets.reset();
        ViewFixture::TearDown();
    }
    /** A session whose clipboard holds one item per entry: (path, type, promised). */
    struct EntrySpec {
        std::string path;
        int type;
        bool promised;
    };
    void fill(KT_DragDrop::Session& session, const std::vector<EntrySpec>& entries)
    {
        for (const EntrySpec& e : entries) {
            KT_Clipboard::Item item;
            const auto type = static_cast<KT_Clipboard::Type>(e.type);
            // A promised file has no path yet, so the entry's path is ignored. Its callback
            // returns nothing, which means the promise could not be kept if it were called in.
            if (e.promised)
                item.addPromisedFile([](KT_Clipboard::Item&, const KT_Clipboard::Path&) { return std::nullopt; }, type);
            else
                item.addFile(e.path, type);
            session.getClipboard().addItem(item);
        }
    }
    std::string set(const char* name) { return (sets / name).string(); }
    /** A sound-set drag made the view's receiver, holding the job. */
    KT_ArchiveReceiver* receiverWith(std::shared_ptr<KT_FileArchive::ThreadContext> job)
    {
        // The session ends with this function while the receiver stays, so the receiver must not
        // depend on it afterwards.
        KT_DragDrop::Session session;
        fill(session, { { set("Pads.yzo-soundset"), KT_Clipboard::kSoundset, false } });
        viewMan->prepareDropReceiver(&session);
        // Gives null when the view made no receiver or one of another kind; the job is then
        // dropped and the caller gets the null.
        auto* receiver = dynamic_cast<KT_ArchiveReceiver*>(viewMan->getDropReceiver());
        if (receiver)
            receiver->setJob(std::move(job));
        return receiver;
    }

    PresetsInterface* presetsInterface = nullptr;
    std::unique_ptr<PresetsList> presets;
    fs::path sets;
};

TEST_F(Drops, AnArchiveReceiverIsMadeForSoundSetArchivesOrFoldersWithAManifest)
{
    using KT_Clipboard::kFolder;
    using KT_Clipboard::kSoundset;
    struct Case {
        const char* what;
        std::vector<EntrySpec> entries;
        // accepted says whether a receiver is made at all. recognised says whether the content is
        // already known to be a sound set, and folderDrop whether it comes as folders.
        bool accepted, recognised, folderDrop;
    };
    // No archive file is created on disk, so the first case passes on the type of its entry. A
    // promised archive is accepted but not yet recognised. A folder has to be there with its
    // manifest, and one bad folder refuses the whole drag.
    const Case cases[] = {
        { "an archive", { { set("Pads.yzo-soundset"), kSoundset, false } }, true, true, false },
        { "a promised archive", { { "", kSoundset, true } }, true, false, false },
        { "two folders with a manifest", { { set("Strings"), kFolder, false }, { set("Pads"), kFolder, false } },
            true, true, true },
        { "one of two folders without a manifest",
            { { set("Strings"), kFolder, false }, { set("Loose"), kFolder, false } }, false, false, false },
        { "a folder that is not there", { { set("Gone"), kFolder, false } }, false, false, false },
        { "only a promised folder", { { "", kFolder, true } }, false, false, false },
        { "a plain file", { { set("Strings/config.json"), 1, false } }, false, false, false },
        { "nothing", {}, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KT_DragDrop::Session session;
        fill(session, c.entries);
        EXPECT_EQ(KT_ArchiveReceiver::canAccept(&session), c.accepted);
        viewMan->prepareDropReceiver(&session);
        auto* receiver = dynamic_cast<KT_ArchiveReceiver*>(viewMan->getDropReceiver());
        // Fatal, because the checks below use the receiver. Refused drags must leave none, not
        // even the one from the case before.
        ASSERT_EQ(receiver != nullptr, c.accepted);
        if (!receiver)
            continue;
        EXPECT_EQ(receiver->isRecognised(), c.recognised);
        EXPECT_EQ(receiver->isFolderDrop(), c.folderDrop);
        // Three accepted drags in a row still leave one timer client, so a replaced receiver takes
        // its registration with it.
        EXPECT_EQ(viewMan->getNumTimerClients(), 1u);
    }
    EXPECT_EQ(viewMan->getNumTimerClients(), 0u); // the last drag replaced the receiver by none
}

TEST_F(Drops, PresetAccessIsBlockedWithoutADatabaseOrWhileAnArchiveJobRuns)
{
    // Declared first so that they are destroyed last: the workers read both flags by reference.
    std::atomic<bool> release { false };
    std::atomic<bool> go { false };
    EXPECT_FALSE(viewMan->isPresetAccessBlocked());
    // Both a list that is not ready and a missing list count as no database.
    presets->ready = false;
    EXPECT_TRUE(viewMan->isPresetDatabaseUnavailable());
    EXPECT_TRUE(viewMan->isPresetAccessBlocked());
    presetsInterface->presets = nullptr;
    EXPECT_TRUE(viewMan->isPresetDatabaseUnavailable());
    presetsInterface->presets = presets.get();

    // Hovering a receiver that is not the view's: the scan, then its own job.
    KT_DragDrop::Session session;
    KT_ArchiveReceiver loose(viewMan.get());
    // ready is still false from above, so the scan is given as the reason. Once it is true, the
    // empty session is simply not allowed.
    EXPECT_EQ(loose.dragUpdated(&session).text, "blocked during preset scan");
    presets->ready = true;
    EXPECT_EQ(loose.dragUpdated(&session).text, "Not Allowed");
    auto own = std::make_shared<TestJob>();
    own->start([&](TestJob& self) { self.waitFor(release); });
    loose.setJob(own);
    EXPECT_TRUE(loose.isJobRunning());
    EXPECT_FALSE(viewMan->isArchiveJobRunning()); // not the view's receiver
    const KT_DragDrop::DropFeedback busy = loose.dragUpdated(&session);
    EXPECT_EQ(busy.text, "operation in progress");
    EXPECT_EQ(busy.operation, 0);
    // Lets the worker of the loose receiver end, which is not needed any more.
    release = true;

    // The view's receiver with a running job blocks access and stays through the next drag.
    auto job = std::make_shared<TestJob>();
    job->start([&](TestJob& self) { self.waitFor(go); });
    // The job is passed as a copy, so the test keeps its own share to wait for it and join it
    // later.
    KT_ArchiveReceiver* receiver = receiverWith(job);
    ASSERT_NE(receiver, nullptr);
    EXPECT_TRUE(viewMan->isArchiveJobRunning());
    EXPECT_TRUE(viewMan->isPresetAccessBlocked());
    // The loose receiver said "operation in progress" with its own job running. This one is the
    // view's, so its job also blocks preset access, and the answer is "Not Allowed".
    EXPECT_EQ(receiver->dragUpdated(&session).text, "Not Allowed");
    LogCapture capture;
    EXPECT_FALSE(receiver->handleDrop(&session));
    EXPECT_NE(capture.take().find("ERROR: on drop blocked."), std::string::npos);
    KT_DragDrop::Session other;
    // Strings has a manifest, so this drag would normally get a receiver of its own. The running
    // job keeps the present one in place, and the empty drag after it does not remove it either.
    fill(other, { { set("Strings"), KT_Clipboard::kFolder, false } });
    viewMan->prepareDropReceiver(&other);
    EXPECT_EQ(viewMan->getDropReceiver(), receiver);
    KT_DragDrop::Session none;
    viewMan->prepareDropReceiver(&none);
    EXPECT_EQ(viewMan->getDropReceiver(), receiver);

    go = true;
    ASSERT_TRUE(reaches(*job, KT_FileArchive::ThreadContext::Finished));
    job->thread->join(); // the worker has ended: no job runs any more
    EXPECT_FALSE(viewMan->isArchiveJobRunning());
    // No timers run in this test, so it is the next drag that clears the receiver of the finished
    // job.
    viewMan->prepareDropReceiver(&none);
    EXPECT_EQ(viewMan->getDropReceiver(), nullptr);
}

TEST_F(Drops, TheJobAsksOnTheTimerAndTheFinishedJobReleasesTheReceiver)
{
    std::atomic<bool> finish { false };
    int finalized = 0;
    // Starts as the id of no thread, so the comparison below fails if the question was never
    // asked.
    std::thread::id askedOn;
    KT_ViewMan* askedWith = nullptr;
    bool answered = false;
    auto job = std::make_shared<TestJob>(&finalized);
    job->start([&](TestJob& self) {
        // The worker stops here until the question has run on the timer. The result goes into
        // answered, which the test reads only after it has seen Finished.
        answered = self.runOnGuiAndWait([&](KT_ViewMan* v) {
            askedOn = std::this_thread::get_id();
            askedWith = v;
        });
        self.waitFor(finish);
    });
    std::weak_ptr<TestJob> watch = job;
    // The job is moved into the receiver in the next step, so the test watches it through a plain
    // pointer. That is good only until the receiver lets go, and its last use comes before the
    // second timer run.
    TestJob* raw = job.get();
    ASSERT_NE(receiverWith(std::move(job)), nullptr);
    ASSERT_TRUE(reaches(*raw, KT_FileArchive::ThreadContext::Question));
    // Runs the question on the test's own thread with the view manager as its argument. The job
    // then waits for finish, so the receiver must still be there.
    viewMan->runTimers();
    EXPECT_EQ(askedOn, std::this_thread::get_id());
    EXPECT_EQ(askedWith, viewMan.get());
    EXPECT_NE(viewMan->getDropReceiver(), nullptr);

    finish = true;
    ASSERT_TRUE(reaches(*raw, KT_FileArchive::ThreadContext::Finished));
    // This tick finds the job finished and drops the receiver, and the job goes with it.
    viewMan->runTimers();
    EXPECT_TRUE(answered);
    EXPECT_EQ(viewMan->getDropReceiver(), nullptr);
    EXPECT_TRUE(watch.expired()); // joined and released with the receiver
    EXPECT_EQ(finalized, 1);
    // One more tick without the receiver must not finalize again or bring a timer client back.
    viewMan->runTimers();
    EXPECT_EQ(viewMan->getNumTimerClients(), 0u);
}

TEST_F(Drops, ClosingTheEditorWhileTheJobWaitsForAnAnswerEndsIt)
{
    auto job = std::make_shared<TestJob>();
    std::atomic<int> answer { -1 };
    // The question itself does nothing; what counts is whether runOnGuiAndWait reports it as
    // answered. The initial -1 would show that the worker never got that far.
    job->start([&](TestJob& self) { answer = self.runOnGuiAndWait([](KT_ViewMan*) { }) ? 1 : 0; });
    std::weak_ptr<TestJob> watch = job;
    TestJob* raw = job.get();
    ASSERT_NE(receiverWith(std::move(job)), nullptr);
    ASSERT_TRUE(reaches(*raw, KT_FileArchive::ThreadContext::Question));
    // No timer has run, so the question is still open. The answer can be read right after this
    // without waiting, because closing the view ends the worker and destroys the job first; raw is
    // invalid from here on.
    viewMan.reset();
    EXPECT_EQ(answer.load(), 0); // withdrawn: the job takes it as "Stop"
    EXPECT_TRUE(watch.expired());
}

class AddFilesToClipboard : public ViewFixture { };

TEST_F(AddFilesToClipboard, SkipsUnknownTypesAndKeepsTheOrder)
{
    const kt_test::TempFolder temp("kt_add_files_to_clipboard");
    const std::filesystem::path& dir = temp.path();
    std::filesystem::create_directories(dir / "folder");
    // The stream is a temporary and closes at the end of its statement, so the file is complete
    // before its path is returned.
    auto file = [&](const char* name, const char* content) {
        std::ofstream(dir / name) << content;
        return (dir / name).string();
    };
    // Five paths of which three survive: unknown.txt has no known type and gone.wav was never
    // written. The empty b.wav and the garbage in a.tun show that the type comes from the name and
    // not from the content.
    const std::vector<std::string> paths { file("b.wav", ""), file("unknown.txt", "x"),
        file("a.tun", "garbage"), (dir / "gone.wav").string(), (dir / "folder").string() };
    KT_Clipboard::Clipboard clipboard;
    viewMan->addFilesToClipboard(paths, clipboard);
    // Fatal, since the loop below reads exactly three items.
    ASSERT_EQ(clipboard.getItems().size(), 3u);
    struct Expect {
        std::string path;
        int type;
        // The preset module the file belongs to. Only the tuning file names one; for the others
        // the item must hold no such string at all.
        std::optional<std::string> module;
    } expected[] = {
        { paths[0], KT_Clipboard::kWav_Audio, std::nullopt },
        { paths[2], KT_Clipboard::kTune, "Tuning" },
        { paths[4], KT_Clipboard::kFolder, std::nullopt },
    };
    for (size_t i = 0; i < 3; ++i) {
        const KT_Clipboard::Item& item = clipboard.getItems()[i];
        SCOPED_TRACE(expected[i].path);
        ASSERT_FALSE(item.getEntries().empty());
        // Checked before the value is read, because boost::get throws if the entry holds something
        // other than a path.
        EXPECT_EQ(item.getEntries()[0].kind, KT_Clipboard::kFileKind);
        EXPECT_EQ(boost::get<KT_Clipboard::Path>(item.getEntries()[0].value).string(), expected[i].path);
        EXPECT_EQ(item.getEntries()[0].type, expected[i].type);
        // Files added this way are marked as coming from outside the program.
        EXPECT_EQ(*item.userValue<KT_Clipboard::DropSource>(KT_Clipboard::kUD_DropSource), KT_Clipboard::kExternal);
        EXPECT_EQ(item.getString(KT_Clipboard::kShortModuleType), expected[i].module);
        EXPECT_FALSE(item.getString(KT_Clipboard::kSubProduct)) << "no product in these files";
    }
}
