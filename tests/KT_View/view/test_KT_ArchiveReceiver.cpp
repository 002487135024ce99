// The sound-set drop target: which archives and folders fit the running
// product, what a hovering drag is told, and the jobs a drop starts (install,
// unpack, verify and pack), run to their end on the editor's timer.

#include "KT_ArchiveJobs.h"
#include "KT_ArchiveReceiver.h"
#include "KT_ClipboardTypes.h"
#include "KT_DataFolders.h"
#include "KT_DialogAlerts.h"
#include "KT_DisplayInfo.h"
#include "KT_DragDrop.h"
#include "KT_FileArchive.h"
#include "KT_FileArchive_Install.h"
#include "KT_HiddenEditors.h"
#include "KT_PluginDefinition.h"
#include "PresetsFixture.h"

#include "ViewFixture.h"

#include "DrawnQuestions.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

// One message box request, kept by value so that it can be compared after the job has gone.
struct Box {
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;
};

/** Records the control messages of a sound-set job: the progress handle (63) and installed modules (74). */
class Listener : public TestControl {
public:
    using TestControl::TestControl;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override
    {
        // The data points to a shared pointer. Copying it makes the listener a co-owner, so a test
        // can still ask the progress whether it finished after the receiver and its job are
        // released.
        if (message == 63 && data)
            progress = *static_cast<std::shared_ptr<KT_DisplayInfo::Progress>*>(data);
        // The data is a C string here, copied into the list, so the sender's buffer need not last.
        if (message == 74 && data)
            modules.push_back(static_cast<const char*>(data));
        TestControl::receiveMessage(sender, message, value, data);
    }
    std::shared_ptr<KT_DisplayInfo::Progress> progress;
    std::vector<std::string> modules;
};

/** Stands in for the preset library: records the install's calls. */
class RecordingLibrary : public KT_ArchiveReceiver::PresetLibrary {
public:
    bool installStarting() override
    {
        calls.push_back("starting");
        return startable;
    }
    void afterInstall(KT_FileArchive::InstallThreadContext& job, KT_DisplayInfo::Progress&) override
    {
        // New and replaced presets are counted together, so an install of one preset gives "after
        // 1" whether or not the file was there before.
        calls.push_back("after " + std::to_string(job.newPresetFiles.size() + job.replacedPresetFiles.size()));
    }
    void refresh(const KT_FileArchive::InstallThreadContext& job) override
    {
        // Takes the last installed title, or "-" when the job installed none, since back() on an
        // empty list is undefined.
        calls.push_back("refresh " + (job.installedTitles.empty() ? std::string("-") : job.installedTitles.back()));
    }
    std::map<std::string, std::string> moduleShortNames() const override { return shortNames; }
    std::vector<std::string> calls;
    bool startable = true;
    std::map<std::string, std::string> shortNames;
};

} // namespace

// Runs the receiver against a preset list whose readiness the tests switch, a recording preset
// library and a recording message box. A test builds a sound set, fills a drag session with drag,
// lets the view manager choose the receiver with enter, drops, and then ticks runUntilReleased
// until the job is done and the receiver gone.
class ArchiveReceiver : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The base set-up has built a view manager over a plain interface. It must go before that
        // interface is replaced below, because it holds a pointer to it.
        viewMan.reset();
        auto vi = std::make_unique<PresetsInterface>(engine.get());
        // The plain pointer is kept because viewInterface owns the object under its base type,
        // which has no presets field.
        presetsInterface = vi.get();
        viewInterface = std::move(vi);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        presets = std::make_unique<PresetsList>(viewMan.get());
        // From here on the interface finds a "Presets" list with a ready database, without which
        // drops are blocked.
        presetsInterface->presets = presets.get();
        KT_ProcessDescription info;
        std::strcpy(info.main, "Prod");
        std::strcpy(info.sub, "S");
        info.Version = 0x010200; // 1.2.0
        viewMan->setPluginInfo(info);
        // The listener sits inside another control, so the job's messages have to get below the
        // root controls to be recorded.
        listener = make<Listener>({ 0, 0, 50, 50 }, make({ 0, 0, 100, 100 }));
        sets = fs::path(home.path()) / "Sets";
        fs::create_directories(sets);
        // Each receiver gets the same library, so its calls gather in one list and a test can set
        // the short names before the drop.
        KT_ArchiveReceiver::setPresetLibraryFactory([this](KT_ViewMan*) { return library; });
        // Records the box and replies at once with the answer field, so a job that asks is not
        // held up by a user.
        KT_FileArchive::setMessageBoxFunction([this](KT_ViewMan*, const std::string& message,
                                                  const std::string& informative, const std::vector<std::string>& buttons, int) {
            boxes.push_back({ message, informative, buttons });
            return answer;
        });
    }
    void TearDown() override
    {
        // The functions set for the tests capture the fixture or a test's locals and are not tied
        // to either's lifetime, so they are cleared before the fixture goes.
        KT_ArchiveReceiver::setPresetLibraryFactory({});
        KT_FileArchive::setMessageBoxFunction({});
        KT_Dialog::setOpenPanelAnswerer({});
        // The view manager goes first, while the preset list and the interface it can reach still
        // exist. The base tear-down resets it once more, which does nothing on an empty pointer.
        viewMan.reset();
        presets.reset();
        ViewFixture::TearDown();
    }

    // The extra text is pasted in as raw JSON members after a comma, so it must hold at least one
    // member and no trailing comma.
    static std::string manifest(const std::string& extra = R"("main_product": "Prod", "sub_product": ["S"])")
    {
        return R"({"type": "yzo-soundset", "title": "Warm Pads", )" + extra + "}";
    }
    /** A sound-set folder holding the manifest and one preset. */
    fs::path folderSet(const std::string& name, const std::string& config)
    {
        // The preset lies under Presets/S because "S" is the fixture's sub-product and the one the
        // default manifest names.
        const fs::path folder = sets / name;
        fs::create_directories(folder / "Presets" / "S");
        std::ofstream(folder / "config.json") << config;
        std::ofstream(folder / "Presets" / "S" / "x.z2i") << "preset";
        return folder;
    }
    /** A sound-set archive of the entries (name, bytes). */
    fs::path archiveSet(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const fs::path file = sets / (name + ".yzo-soundset");
        std::unique_ptr<KT_FileArchive::Writer> writer = KT_FileArchive::createWriter(KT_FileArchive::SoundSet);
        EXPECT_TRUE(writer->create(file.string()));
        for (const auto& [entry, bytes] : entries) {
            // A name ending in '/' becomes a folder entry, added without the slash. The names must
            // not be empty, as back() reads the last character.
            if (entry.back() == '/')
                EXPECT_TRUE(writer->addDirectory(entry.substr(0, entry.size() - 1)));
            else
                EXPECT_TRUE(writer->addBuffer(entry, bytes.data(), bytes.size(), false)); // entries live until close
        }
        EXPECT_TRUE(writer->close());
        return file;
    }
    fs::path goodArchive(const std::string& name = "Pads")
    {
        return archiveSet(name, { { "config.json", manifest() }, { "Presets/", "" }, { "Presets/S/", "" },
                                    { "Presets/S/x.z2i", "preset" } });
    }
    /** A drag from outside carrying the paths as plain entries of the type, move and copy allowed. */
    void drag(KT_DragDrop::Session& session, const std::vector<fs::path>& paths, int type, int modifiers = 0)
    {
        for (const fs::path& path : paths) {
            KT_Clipboard::Item item;
            item.addFile(path.string(), static_cast<KT_Clipboard::Type>(type));
            session.getClipboard().addItem(item);
        }
        // All three operations are offered, so the operation a test sees back is the receiver's
        // choice and not a limit set by the drag's source.
        session.getClipboard().setOperations(KT_DragDrop::kOperationGeneric | KT_DragDrop::kOperationMove
            | KT_DragDrop::kOperationCopy);
        session.setModifierFlags(modifiers);
    }
    KT_ArchiveReceiver* enter(KT_DragDrop::Session& session)
    {
        // The view manager picks the receiver from what the session carries. The answer is null
        // both when it picked none and when it picked one of another class, which is why the tests
        // assert on it before they go on.
        viewMan->prepareDropReceiver(&session);
        return dynamic_cast<KT_ArchiveReceiver*>(viewMan->getDropReceiver());
    }
    /** Runs the view's timer until the drop receiver is gone (at most a minute). */
    bool runUntilReleased()
    {
        // The time limit turns a job that never ends into a failed test instead of a hanging one.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (viewMan->getDropReceiver()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // The receiver follows its job on the timer, and the yield lets the worker thread get
            // on between two ticks. Without these calls the receiver would stay, even with the
            // work done.
            viewMan->runTimers();
            std::this_thread::yield();
        }
        return true;
    }
    fs::path installedPreset() const
    {
        // The place where the archive's entry Presets/S/x.z2i ends up: the folder found here takes
        // the place of the leading Presets.
        return SFindDirectory(1, 0, "y-zo", "Prod", "S", kFolderComposeOnly)->string() + "/S/x.z2i";
    }

    // Not an owner: the object belongs to viewInterface and goes with it.
    PresetsInterface* presetsInterface = nullptr;
    std::unique_ptr<PresetsList> presets;
    Listener* listener = nullptr;
    fs::path sets;
    std::shared_ptr<RecordingLibrary> library = std::make_shared<RecordingLibrary>();
    std::vector<Box> boxes;
    std::string answer = "OK";
};

TEST_F(ArchiveReceiver, TheManifestMustFitTheProduct)
{
    struct Case {
        const char* what;
        const char* main; // the product's main name
        std::string config;
        bool fits;
        // A part of the log to look for. An empty text is found at position 0 of any log, so rows
        // with "" make no demand on it.
        const char* logged;
    };
    // The log gives versions as whole numbers with one byte for each part: 1.2.0 is 0x010200 =
    // 66048 and 1.2.1 is 0x010201 = 66049. An equal version fits, a greater minimum does not.
    const Case cases[] = {
        { "own product", "Prod", manifest(), true, "" },
        { "one of several sub-products", "Prod", manifest(R"("main_product": "Prod", "sub_product": ["T", "S"])"), true, "" },
        { "equal minimum version", "Prod",
            manifest(R"("main_product": "Prod", "sub_product": ["S"], "min_product_version": "1.2.0")"), true, "" },
        { "greater minimum version", "Prod",
            manifest(R"("main_product": "Prod", "sub_product": ["S"], "min_product_version": "1.2.1")"), false,
            "ERROR: product version 66048 is smaller than required value 66049 in soundset 'Warm Pads' key "
            "'min_product_version'." },
        { "no main product", "Prod", manifest(R"("sub_product": ["S"])"), false,
            "ERROR: soundset 'Warm Pads' hasn't required key 'main_product'." },
        { "another product", "Prod", manifest(R"("main_product": "Other", "sub_product": ["S"])"), false,
            "ERROR: soundset 'Warm Pads' product Other not compatible with product Prod." },
        { "no sub-product", "Prod", manifest(R"("main_product": "Prod")"), false,
            "ERROR: soundset 'Warm Pads' hasn't required key 'sub_product'." },
        { "other sub-products", "Prod", manifest(R"("main_product": "Prod", "sub_product": ["T", "U"])"), false,
            "ERROR: subproduct S not compatible with soundset 'Warm Pads' subproducts 'T, U'." },
        { "Tundrel2 only, in TundrelHZ", "TundrelHZ",
            manifest(R"("main_product": "Tundrel2", "sub_product": ["Tundrel2"])"), true,
            "NOTE: found TundrelHZ compatible soundset" },
        { "Tundrel2 and more, in TundrelHZ", "TundrelHZ",
            manifest(R"("main_product": "Tundrel2", "sub_product": ["Tundrel2", "S"])"), false,
            "ERROR: can only install Tundrel2 only soundsets in TundrelHZ. Soundset 'Warm Pads' has subproduts "
            "'Tundrel2, S'." },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the main name changes from row to row; the sub-product "S" and version 1.2.0 stay
        // as the fixture set them.
        KT_ProcessDescription info = viewMan->getPluginInfo();
        std::strcpy(info.main, c.main);
        viewMan->setPluginInfo(info);
        // Each row gets its own folder, Set0, Set1 and so on, so no row reads the manifest of
        // another.
        const fs::path folder = folderSet("Set" + std::to_string(n++), c.config);
        KT_ArchiveReceiver receiver(viewMan.get());
        LogCapture log;
        EXPECT_EQ(receiver.checkFolders({ folder.string() }), c.fits);
        const std::string text = log.take();
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        if (!c.fits) {
            EXPECT_NE(text.find("does not conform to plugin."), std::string::npos);
        }
        // The title is known for refused sets too, so a message can name what did not fit.
        EXPECT_EQ(receiver.getName(), "Warm Pads");
    }
}

TEST_F(ArchiveReceiver, DamagedOrMissingArchivesAreRefused)
{
    std::ofstream(sets / "Broken.yzo-soundset") << "not a zip";
    // Stays empty: a folder without config.json is not taken for a sound set.
    const fs::path loose = sets / "Loose";
    fs::create_directories(loose);
    {
        const fs::path whole = goodArchive("Whole");
        std::ifstream in(whole, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // Keeps the first half of the bytes, so the file starts like a whole archive and lacks its
        // end. The block closes the reading stream before the rows below run.
        std::ofstream(sets / "Cut.yzo-soundset", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // The JSON breaks off after the key, so parsing fails before a product can be compared.
    const fs::path badManifest = folderSet("Bad Manifest", "{\"main_product\": ");
    // The manifest is valid JSON, but its values are numbers. A main product that is not a string
    // is treated like a missing key, as the logged text shows.
    const fs::path wrongTypes = archiveSet("Wrong Types", { { "config.json", R"({"main_product": 7, "sub_product": 8})" } });
    struct Case {
        const char* what;
        bool folders;
        fs::path path;
        const char* logged;
    };
    const Case cases[] = {
        { "damaged archive", false, sets / "Broken.yzo-soundset", "ERROR: reader could not open path" },
        { "no such archive", false, sets / "Gone.yzo-soundset", "ERROR: reader could not open path" },
        { "unknown kind", false, sets / "x.txt", "ERROR: no reader for path" },
        { "folder without manifest", true, loose, "is not an archive." },
        { "cut archive", false, sets / "Cut.yzo-soundset", "ERROR: reader could not open path" },
        { "damaged manifest", true, badManifest, "does not conform to plugin." },
        { "manifest values of other types", false, wrongTypes, "hasn't required key 'main_product'." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new receiver for each row keeps the name and result of one check out of the next.
        KT_ArchiveReceiver receiver(viewMan.get());
        LogCapture log;
        const std::vector<boost::filesystem::path> paths { c.path.string() };
        EXPECT_FALSE(c.folders ? receiver.checkFolders(paths) : receiver.checkArchives(paths));
        EXPECT_NE(log.take().find(c.logged), std::string::npos);
    }
    KT_ArchiveReceiver receiver(viewMan.get());
    // With nothing to check there is nothing to refuse, so an empty list passes both checks.
    EXPECT_TRUE(receiver.checkArchives({}));
    EXPECT_TRUE(receiver.checkFolders({}));
    // Without a title the file name names it.
    const fs::path untitled = archiveSet("Untitled Set", { { "config.json", R"({"main_product": "Prod", "sub_product": "S"})" } });
    // The sub-product is a plain string here instead of a list, and that fits as well.
    EXPECT_TRUE(receiver.checkArchives({ untitled.string() }));
    EXPECT_EQ(receiver.getName(), "Untitled Set");
}

TEST_F(ArchiveReceiver, HoveringTellsWhatTheDropWouldDo)
{
    const fs::path archive = goodArchive();
    const fs::path folder = folderSet("Keys", manifest());
    const fs::path foreign
        = archiveSet("Foreign", { { "config.json", manifest(R"("main_product": "Other", "sub_product": ["S"])") } });
    struct Case {
        const char* what;
        fs::path path;
        int type;
        int modifiers;
        // The text keeps its %1; the title to put there travels separately in the feedback's
        // argument.
        const char* text;
        int operation;
    };
    using namespace KT_DragDrop;
    // Shift changes what is done, and Option changes the operation shown: an archive is installed
    // or unpacked, a folder installed or packed, and Option turns the move into a copy.
    const Case cases[] = {
        { "archive", archive, KT_Clipboard::kSoundset, 0, "install '%1'", kOperationMove },
        { "archive with Option", archive, KT_Clipboard::kSoundset, kModifierOption, "install '%1'", kOperationCopy },
        { "archive with Shift", archive, KT_Clipboard::kSoundset, kModifierShift, "unpack '%1'", kOperationMove },
        { "folder", folder, KT_Clipboard::kFolder, 0, "install '%1'", kOperationMove },
        { "folder with Shift", folder, KT_Clipboard::kFolder, kModifierShift, "pack '%1'", kOperationMove },
        { "another product's archive", foreign, KT_Clipboard::kSoundset, 0, "'%1' not compatible", kOperationNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        drag(session, { c.path }, c.type, c.modifiers);
        KT_ArchiveReceiver* receiver = enter(session);
        // Another product's archive gets a receiver too, because the refusal has to be told while
        // hovering.
        ASSERT_NE(receiver, nullptr);
        EXPECT_EQ(viewMan->dragUpdated(&session), c.operation);
        EXPECT_EQ(session.getFeedback().text, c.text);
        EXPECT_EQ(session.getFeedback().argument, "Warm Pads");
    }

    // A promised archive is taken but not recognised.
    Session promised;
    KT_Clipboard::Item item;
    // The promise delivers no file, so there is no manifest to read and the set has neither a
    // title nor a product to compare.
    item.addPromisedFile([](KT_Clipboard::Item&, const KT_Clipboard::Path&) { return std::nullopt; }, KT_Clipboard::kSoundset);
    promised.getClipboard().addItem(item);
    ASSERT_NE(enter(promised), nullptr);
    viewMan->dragUpdated(&promised);
    EXPECT_EQ(promised.getFeedback().text, "Not Allowed");
    LogCapture log;
    // performDrop answers 0 for a refused drop and 1 once a job has been started.
    EXPECT_EQ(viewMan->performDrop(&promised), 0);
    EXPECT_NE(log.take().find("ERROR: on drop archive rejected."), std::string::npos);
}

TEST_F(ArchiveReceiver, AScanInProgressBlocksHoverAndDrop)
{
    KT_DragDrop::Session session;
    drag(session, { goodArchive() }, KT_Clipboard::kSoundset);
    ASSERT_NE(enter(session), nullptr);
    // The database becomes unready after the receiver was chosen, so hover and drop must each ask
    // again instead of relying on the state at entry.
    presets->ready = false;
    EXPECT_EQ(viewMan->dragUpdated(&session), 0);
    EXPECT_EQ(session.getFeedback().text, "blocked during preset scan");
    LogCapture log;
    EXPECT_EQ(viewMan->performDrop(&session), 0);
    EXPECT_NE(log.take().find("ERROR: on drop blocked."), std::string::npos);
    // The block comes before the library is told of an install and before a file is written.
    EXPECT_TRUE(library->calls.empty());
    EXPECT_FALSE(fs::exists(installedPreset()));
}

TEST_F(ArchiveReceiver, AnInstallWithoutErrorsRefreshesTheListAndSelectsTheTitle)
{
    // Besides the preset the archive holds a file in the module folder Echo, whose name is to
    // reach the controls as message 74.
    const fs::path archive = archiveSet("Pads", { { "config.json", manifest() }, { "Presets/S/x.z2i", "preset" },
                                                    { "Modules/Echo/a", "module" } });
    KT_DragDrop::Session session;
    drag(session, { archive }, KT_Clipboard::kSoundset);
    KT_ArchiveReceiver* receiver = enter(session);
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(viewMan->performDrop(&session), 1);
    // The worker may be done before this line runs, so a finished job is accepted as well as a
    // running one.
    EXPECT_TRUE(viewMan->isArchiveJobRunning() || receiver->getJob()->state.load() == KT_FileArchive::ThreadContext::Finished);
    ASSERT_NE(listener->progress, nullptr); // the displays were handed the job's progress
    ASSERT_TRUE(runUntilReleased());
    EXPECT_TRUE(boxes.empty());
    // The order matters: the library is told first, then handles the files, and the list is
    // refreshed last. "after 1" counts the one preset; the module's file is not among the preset
    // files.
    EXPECT_EQ(library->calls, (std::vector<std::string> { "starting", "after 1", "refresh Warm Pads" }));
    EXPECT_EQ(listener->modules, std::vector<std::string> { "Echo" });
    // The receiver has gone by now; the listener's shared pointer keeps the progress alive for
    // this question.
    EXPECT_TRUE(listener->progress->isFinished());
    std::ifstream in(installedPreset());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "preset");
    EXPECT_EQ(viewMan->getNumTimerClients(), 0u); // the receiver left the timer
}

TEST_F(ArchiveReceiver, ErrorsAndBackedUpFilesAreReportedOnce)
{
    // A replaced preset the user had changed is backed up; a file where a folder must go counts an error.
    fs::create_directories(installedPreset().parent_path());
    std::ofstream(installedPreset()) << "user edit";
    std::ofstream(installedPreset().parent_path() / "Sub") << "in the way";
    const fs::path archive = archiveSet("Pads", { { "config.json", manifest() }, { "Presets/S/x.z2i", "preset" },
                                                    { "Presets/S/Sub/y.z2i", "blocked" } });
    KT_DragDrop::Session session;
    drag(session, { archive }, KT_Clipboard::kSoundset);
    ASSERT_NE(enter(session), nullptr);
    EXPECT_EQ(viewMan->performDrop(&session), 1);
    ASSERT_TRUE(runUntilReleased());
    // The count is asserted before the boxes are indexed, and a failure prints the first message
    // if there is one.
    ASSERT_EQ(boxes.size(), 2u) << (boxes.empty() ? "" : boxes[0].message);
    EXPECT_EQ(boxes[0].message, "Error During Installation!");
    // rfind with position 0 matches only at the start, so this compares the beginning and leaves
    // open the wording of the error itself.
    EXPECT_EQ(boxes[0].informative.rfind("1 errors during install, first error: ", 0), 0u) << boxes[0].informative;
    EXPECT_EQ(boxes[1].message, "Installation completed");
    EXPECT_EQ(boxes[1].informative, "Some modified files were found and have been backed up");
    EXPECT_EQ(boxes[1].buttons, (std::vector<std::string> { "OK", "Show Backups..." }));
    // The errors do not keep the list from being refreshed with the new title.
    EXPECT_EQ(library->calls.back(), "refresh Warm Pads");
}

// With the editor open the jobs' questions and the install's report are drawn over it (the editor installed the
// jobs' hook); each answer is done.
TEST_F(ArchiveReceiver, QuestionsAndReportsAreDrawnOverTheOpenEditor)
{
    // Takes the fixture's recorder away, so that questions go to the editor. The boxes list must
    // then stay empty, which is checked after the install.
    KT_FileArchive::setMessageBoxFunction({});
    kt_test::DrawnQuestions user(*viewMan);
    // Both boxes of the install offer this button, so one setting answers the error note and the
    // backup question.
    user.press = "OK";
    fs::create_directories(installedPreset().parent_path());
    std::ofstream(installedPreset()) << "user edit";
    std::ofstream(installedPreset().parent_path() / "Sub") << "in the way";
    const fs::path archive = archiveSet("Pads", { { "config.json", manifest() }, { "Presets/S/x.z2i", "preset" },
                                                    { "Presets/S/Sub/y.z2i", "blocked" } });
    {
        KT_DragDrop::Session session;
        drag(session, { archive }, KT_Clipboard::kSoundset);
        ASSERT_NE(enter(session), nullptr);
        EXPECT_EQ(viewMan->performDrop(&session), 1);
        ASSERT_TRUE(runUntilReleased());
    }
    ASSERT_EQ(user.boxes.size(), 2u);
    EXPECT_EQ(user.boxes[0].title, "Error During Installation!");
    EXPECT_EQ(user.boxes[1].title, "Installation completed");
    EXPECT_EQ(user.boxes[1].text(), "Some modified files were found and have been backed up");
    EXPECT_EQ(user.boxes[1].buttons, (std::vector<std::string> { "OK", "Show Backups..." }));
    EXPECT_TRUE(boxes.empty()) << "nothing went past the editor";

    // The unpack's target exists: the worker's question waits on its own thread and is drawn on the timer.
    const fs::path good = goodArchive("Good");
    for (const char* press : { "Skip", "Replace" }) {
        SCOPED_TRACE(press);
        user.boxes.clear();
        user.press = press;
        fs::remove_all(sets / "Good");
        // The target is made anew and empty in each round. It has to exist for the question to be
        // asked, and a preset left by an earlier round would spoil the check below.
        fs::create_directories(sets / "Good");
        KT_DragDrop::Session session;
        drag(session, { good }, KT_Clipboard::kSoundset, KT_DragDrop::kModifierShift);
        ASSERT_NE(enter(session), nullptr);
        EXPECT_EQ(viewMan->performDrop(&session), 1);
        ASSERT_TRUE(runUntilReleased());
        ASSERT_EQ(user.boxes.size(), 1u);
        EXPECT_EQ(user.boxes[0].buttons, (std::vector<std::string> { "Replace", "Skip" }));
        // Both sides are truth values: the preset must be there after "Replace" and must be
        // missing after "Skip".
        EXPECT_EQ(fs::exists(sets / "Good" / "Presets" / "S" / "x.z2i"), std::string(press) == "Replace");
    }
}

// The editor closing while the unpack's question is drawn and waited for: the question takes the safe answer,
// the existing folder stays as it is.
TEST_F(ArchiveReceiver, TheEditorClosingUnderAWaitingQuestionReplacesNothing)
{
    KT_FileArchive::setMessageBoxFunction({});
    viewMan->openHostView();
    const fs::path archive = goodArchive();
    fs::create_directories(sets / "Pads");
    // A file of the user's own in the target shows whether the folder was touched.
    std::ofstream(sets / "Pads" / "mine.txt") << "mine";
    std::vector<std::string> asked;
    KT_Dialog::setAlertAnswerer([&](const KT_Dialog::Alert& alert) {
        // The answerer acts while a box is drawn over the editor. Closing the editor takes that
        // box away, so the title is recorded once.
        if (viewMan->getDialogBox()) {
            asked.push_back(alert.title);
            viewMan->closeHostView(); // the user closes the editor rather than answer
        }
        // The answer is the index of a button, so -1 presses none of them.
        return -1;
    });
    KT_DragDrop::Session session;
    drag(session, { archive }, KT_Clipboard::kSoundset, KT_DragDrop::kModifierShift);
    ASSERT_NE(enter(session), nullptr);
    EXPECT_EQ(viewMan->performDrop(&session), 1);
    ASSERT_TRUE(runUntilReleased());
    // The answerer captures locals of this test, so it is removed before they go out of scope.
    KT_Dialog::setAlertAnswerer({});
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(fs::exists(sets / "Pads" / "Presets"));
    std::ifstream in(sets / "Pads" / "mine.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
}

// The report of an install over the editor when nobody stands in for the user: the error note stays up and the
// question after it waits until it is dismissed, so both are seen.
TEST_F(ArchiveReceiver, AnInstallsErrorIsSeenBeforeItsBackupQuestion)
{
    KT_FileArchive::setMessageBoxFunction({});
    viewMan->openHostView();
    fs::create_directories(installedPreset().parent_path());
    std::ofstream(installedPreset()) << "user edit";
    std::ofstream(installedPreset().parent_path() / "Sub") << "in the way";
    const fs::path archive = archiveSet("Pads", { { "config.json", manifest() }, { "Presets/S/x.z2i", "preset" },
                                                    { "Presets/S/Sub/y.z2i", "blocked" } });
    kt_test::NestedLoopUser user(*viewMan);
    {
        KT_DragDrop::Session session;
        drag(session, { archive }, KT_Clipboard::kSoundset);
        ASSERT_NE(enter(session), nullptr);
        EXPECT_EQ(viewMan->performDrop(&session), 1);
        ASSERT_TRUE(runUntilReleased());
    }
    // Both titles in this order show that the second box did not take the place of the first.
    EXPECT_EQ(user.titles, (std::vector<std::string> { "Error During Installation!", "Installation completed" }));
    EXPECT_EQ(viewMan->getDialogBox(), nullptr);
    viewMan->closeHostView();
}

// A hidden editor: the job's question waits (nothing is drawn for nobody to see) until the editor is shown
// again, then it is asked; closed while hidden, the job stops and nothing is replaced.
TEST_F(ArchiveReceiver, AHiddenEditorsJobAsksOnceItIsShownAgain)
{
    KT_FileArchive::setMessageBoxFunction({});
    const fs::path archive = goodArchive();
    // The first round goes on to show the editor again, the second closes it while hidden. Both
    // start with an empty target folder, so that the question comes up.
    for (const bool showAgain : { true, false }) {
        SCOPED_TRACE(showAgain ? "shown again" : "closed while hidden");
        fs::remove_all(sets / "Pads");
        fs::create_directories(sets / "Pads");
        viewMan->openHostView();
        std::vector<bool> askedWhileHidden;
        KT_Dialog::setAlertAnswerer([&](const KT_Dialog::Alert&) {
            // Records whether the editor was hidden at the moment of asking. The list thus tells
            // two things: how often it was asked, by its length, and when, by its values.
            askedWhileHidden.push_back(KT_HiddenEditors::isHidden(viewMan.get()));
            return 0; // "Replace"
        });
        KT_DragDrop::Session session;
        drag(session, { archive }, KT_Clipboard::kSoundset, KT_DragDrop::kModifierShift);
        KT_ArchiveReceiver* receiver = enter(session);
        ASSERT_NE(receiver, nullptr);
        // Hidden before the drop, so the job cannot ask in the short time before.
        KT_HiddenEditors::setHidden(*viewMan, true);
        EXPECT_EQ(viewMan->performDrop(&session), 1);
        // A weak pointer, so that the test does not keep the job alive itself and expired() tells
        // when the receiver has let it go.
        std::weak_ptr<KT_FileArchive::ThreadContext> job = receiver->getJob();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The worker sets the Question state on its own thread. The loop waits for it while
        // ticking the editor, which must not answer, and the assertion after it catches a wait
        // that ran out.
        while (job.lock()->state.load() != KT_FileArchive::ThreadContext::Question && std::chrono::steady_clock::now() < end)
            viewMan->runTimers();
        ASSERT_EQ(job.lock()->state.load(), KT_FileArchive::ThreadContext::Question);
        // Twenty more ticks give the editor ample chance to ask; the job must still be waiting
        // after them.
        for (int i = 0; i < 20; ++i)
            viewMan->runTimers();
        EXPECT_TRUE(askedWhileHidden.empty());
        EXPECT_EQ(job.lock()->state.load(), KT_FileArchive::ThreadContext::Question) << "still waiting";
        if (showAgain) {
            KT_HiddenEditors::setHidden(*viewMan, false);
            ASSERT_TRUE(runUntilReleased());
            // Asked exactly once, and with the editor visible.
            EXPECT_EQ(askedWhileHidden, std::vector<bool> { false });
            EXPECT_TRUE(fs::exists(sets / "Pads" / "Presets" / "S" / "x.z2i"));
        } else {
            viewMan->closeHostView();
            viewMan->releaseDropReceiver(); // as the editor's tear-down does
            // Releasing the receiver ends the waiting job and gives it up, though its question was
            // not put to the user.
            EXPECT_TRUE(job.expired());
            EXPECT_TRUE(askedWhileHidden.empty());
            EXPECT_FALSE(fs::exists(sets / "Pads" / "Presets"));
            // Takes the hidden mark back, as the other round did when it showed the editor again.
            KT_HiddenEditors::setHidden(*viewMan, false);
        }
        viewMan->closeHostView();
        KT_Dialog::setAlertAnswerer({});
    }
}

// With no editor open the unpack's question gets its safe answer: the existing folder is kept as it is.
TEST_F(ArchiveReceiver, WithoutAnEditorTheUnpackKeepsTheExistingFolder)
{
    // Neither the recorder nor an open editor is there to take the question.
    KT_FileArchive::setMessageBoxFunction({});
    const fs::path archive = goodArchive();
    fs::create_directories(sets / "Pads");
    std::ofstream(sets / "Pads" / "mine.txt") << "mine";
    KT_DragDrop::Session session;
    drag(session, { archive }, KT_Clipboard::kSoundset, KT_DragDrop::kModifierShift);
    ASSERT_NE(enter(session), nullptr);
    // Starts before the drop, so that the answer logged while the job runs is caught.
    LogCapture capture;
    EXPECT_EQ(viewMan->performDrop(&session), 1);
    ASSERT_TRUE(runUntilReleased());
    EXPECT_NE(capture.take().find("answered 'Skip'"), std::string::npos);
    EXPECT_FALSE(fs::exists(sets / "Pads" / "Presets"));
    std::ifstream in(sets / "Pads" / "mine.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
}

TEST_F(ArchiveReceiver, ShiftUnpacksAnArchiveBesideItself)
{
    const fs::path archive = goodArchive();
    KT_DragDrop::Session session;
    drag(session, { archive }, KT_Clipboard::kSoundset, KT_DragDrop::kModifierShift);
    ASSERT_NE(enter(session), nullptr);
    EXPECT_EQ(viewMan->performDrop(&session), 1);
    ASSERT_TRUE(runUntilReleased());
    // The new folder is named after the archive file, Pads, and not after the title in the
    // manifest.
    EXPECT_TRUE(fs::exists(sets / "Pads" / "Presets" / "S" / "x.z2i"));
    EXPECT_TRUE(library->calls.empty()); // an unpack does not touch the preset library
    EXPECT_FALSE(fs::exists(installedPreset()));
}

TEST_F(ArchiveReceiver, ClosingTheEditorWhileAnUnpackAsksEndsTheJob)
{
    // The unpack's target exists: the job asks whether to replace it and waits on the timer.
    const fs::path archive = goodArchive();
    fs::create_directories(sets / "Pads");
    KT_DragDrop::Session session;
    drag(session, { archive }, KT_Clipboard::kSoundset, KT_DragDrop::kModifierShift);
    KT_ArchiveReceiver* receiver = enter(session);
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(viewMan->performDrop(&session), 1);
    std::weak_ptr<KT_FileArchive::ThreadContext> job = receiver->getJob();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits by yielding and runs no timer. A tick would pass the question to the fixture's
    // recorder, which would answer it, and the job would no longer be waiting when the editor
    // goes.
    while (job.lock()->state.load() != KT_FileArchive::ThreadContext::Question && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    ASSERT_EQ(job.lock()->state.load(), KT_FileArchive::ThreadContext::Question);
    // Stands for the editor closing: the view manager takes its receiver, and with it the job,
    // along.
    viewMan.reset();
    EXPECT_TRUE(job.expired()); // answered "Stop", joined here, released
    // The recorder is still installed, so an empty list shows that the question was not put to it
    // on the way out.
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(fs::exists(sets / "Pads" / "Presets"));
}

TEST_F(ArchiveReceiver, TheFileDialogInstallsAFittingArchiveAndReportsOneThatDoesNot)
{
    const fs::path archive = goodArchive();
    const fs::path foreign
        = archiveSet("Foreign Set", { { "config.json", manifest(R"("main_product": "Other", "sub_product": ["S"])") } });
    std::vector<std::string> asked;
    fs::path choice;
    // Called for each folder the panel shows. The first call opens the sets' folder and notes the
    // message, so asked grows by one for each dialog; the second picks the file.
    KT_Dialog::setOpenPanelAnswerer([&](const KT_Dialog::OpenPanel& panel) -> std::optional<fs::path> {
        // The panel starts at home (no Downloads here): open the sets' folder, then pick.
        if (panel.folder != sets) {
            asked.push_back(panel.message);
            // An empty choice cancels the dialog in its first folder.
            return choice.empty() ? std::nullopt : std::optional<fs::path>(sets);
        }
        return choice;
    });

    KT_ArchiveReceiver::installSoundsetFromFileDialog(viewMan.get()); // cancelled
    EXPECT_EQ(asked, std::vector<std::string> { "Select yzo Soundset" });
    EXPECT_EQ(viewMan->getDropReceiver(), nullptr);

    choice = foreign;
    KT_ArchiveReceiver::installSoundsetFromFileDialog(viewMan.get());
    // The archive is checked before a job starts, so no receiver stays behind.
    EXPECT_EQ(viewMan->getDropReceiver(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, "Error During Installation!");
    // The message gives the file's name, although the manifest's title is "Warm Pads".
    EXPECT_EQ(boxes[0].informative, "Soundarchive 'Foreign Set' not compatible");

    boxes.clear();
    choice = archive;
    KT_ArchiveReceiver::installSoundsetFromFileDialog(viewMan.get());
    // A fitting archive takes the same way as a drop: the receiver stays with the view manager
    // until its job is done.
    ASSERT_NE(viewMan->getDropReceiver(), nullptr);
    ASSERT_TRUE(runUntilReleased());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::exists(installedPreset()));

    // Refused with a message, and no dialog, while the database is not ready.
    presets->ready = false;
    asked.clear();
    KT_ArchiveReceiver::installSoundsetFromFileDialog(viewMan.get());
    // The readiness is asked before the panel opens, so the user is not made to pick a file in
    // vain.
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, "Error During Installation!");
}

TEST_F(ArchiveReceiver, TheRescanProgressOfNoFilesIsComplete)
{
    // The total comes first, then the number done. A total of 0 gives 100 instead of a division by
    // zero, and 1 of 4 gives 25.
    EXPECT_EQ(KT_ArchiveReceiver::rescanProgress(0, 0), 100.0f);
    EXPECT_EQ(KT_ArchiveReceiver::rescanProgress(4, 1), 25.0f);
}

TEST_F(ArchiveReceiver, ShiftOnAFolderVerifiesItsPresetsByContentAndModuleNamesAndPacksIt)
{
    // The sub-product's definition says what its presets are; slot 0 is put back at the end.
    const KT_PluginDefinition saved = getPluginDefinitions()[0];
    // Restoring in a destructor also works when an assertion leaves the test early. The record is
    // a reference, so saved must be declared before restore and thereby outlive it.
    struct Restore {
        const KT_PluginDefinition& record;
        ~Restore() { setPluginDefinition(0, record); }
    } restore { saved };
    KT_PluginDefinition pads;
    pads.type = KT_PluginDefinition::kInstrument;
    pads.pluginCode = 0x50616473;
    pads.name = "Pads";
    ASSERT_TRUE(setPluginDefinition(0, pads));
    KT_ProcessDescription info = viewMan->getPluginInfo();
    // The sub-product must match the definition's name, the manifest, the folder under Presets and
    // the #KT line of the presets, which all say Pads.
    std::strcpy(info.sub, "Pads");
    viewMan->setPluginInfo(info);
    const fs::path folder = sets / "Keys";
    fs::create_directories(folder / "Presets" / "Pads" / "Bank");
    // The minimum version "1.2" has two parts and must still fit the product's 1.2.0.
    std::ofstream(folder / "config.json")
        << R"({"type":"yzo-soundset","manufacturer":"y-zo","main_product":"Prod","sub_product":["Pads"],)"
           R"("min_product_version":"1.2","title":"Keys","author":"Jane","revision":1})";
    std::ofstream(folder / "Presets" / "Pads" / "Bank" / "Warm.z2i")
        << "/*@Meta\n\nAuthor:\n'Jane'\n\nBank:\n'Factory'\n\n*/\n#KT=Pads\n#cm=main\nbody";
    // A module preset, judged by the short name the preset manager knows for its folder.
    fs::create_directories(folder / "Modules" / "Echo Unit" / "Bank");
    std::ofstream(folder / "Modules" / "Echo Unit" / "Bank" / "Tape.z2i") << "#KT=Pads\n#cm=Echo\nbody";
    // The folder is called Echo Unit while its preset says #cm=Echo. This entry links the two, and
    // the report is checked below for the complaint about an unknown short name.
    library->shortNames = { { "Echo Unit", "Echo" } };

    KT_DragDrop::Session session;
    drag(session, { folder }, KT_Clipboard::kFolder, KT_DragDrop::kModifierShift);
    ASSERT_NE(enter(session), nullptr);
    EXPECT_EQ(viewMan->dragUpdated(&session), KT_DragDrop::kOperationMove);
    EXPECT_EQ(session.getFeedback().text, "pack '%1'");
    EXPECT_EQ(viewMan->performDrop(&session), 1);
    ASSERT_TRUE(runUntilReleased());
    // The archive and its log are written beside the folder and take its name.
    EXPECT_TRUE(fs::exists(sets / "Keys.yzo-soundset"));
    EXPECT_TRUE(fs::exists(sets / "Keys.yzo-soundset-log.txt"));
    std::ifstream in(sets / "Keys.yzo-soundset-log.txt");
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(report.find("passed"), std::string::npos) << report;
    EXPECT_EQ(report.find("could not determine module shortname"), std::string::npos) << report;
    // Packing asks the library for short names, which is not recorded, but starts no install
    // there.
    EXPECT_TRUE(library->calls.empty());
}
