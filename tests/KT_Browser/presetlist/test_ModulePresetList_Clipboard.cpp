// The preset list's clipboard operations: presets put on a clipboard, what a
// paste could do, and copies and moves from a clipboard with the conflict
// question, the failure box and the report of refused items.
#include "PresetListDatabaseFixture.h"

#include "KT_Clipboard.h"
#include "KT_ClipboardPathHelper.h"
#include "KT_Dialog.h"
#include "KT_DragDrop.h"
#include "TempFolder.h"

using namespace kt_test;
using namespace KT_Clipboard;

namespace {

// Adds to the database fixture everything a paste can reach outside the list: a scripted answer to
// questions, a recorder for message boxes and a private parent folder for promised and unpacked
// files. Tests change the answer member before a call to choose the button.
class PresetListClipboardTest : public PresetListDatabase {
protected:
    // The base set-up comes first because the view manager and the database it provides are used
    // by the lines after it. The answer is changed by tests after this point and still takes
    // effect, so the question handler has to read the member when it is asked.
    void SetUp() override
    {
        PresetListDatabase::SetUp();
        setProduct(*viewMan, "Test", "Test");
        makeList();
        answerQuestions(asked, answer);
        setPromiseFolderParent(promiseParent.string());
    }
    // The message box function and the promise folder are global settings, so they are reset here;
    // otherwise later tests would inherit a path whose temporary folder is gone.
    void TearDown() override
    {
        KT_FileArchive::setMessageBoxFunction(nullptr);
        setPromiseFolderParent({});
        PresetListDatabase::TearDown();
    }
    fs::path local() const { return presets / "Local"; }
    fs::path user() const { return presets / "User"; }
    PresetFolder* userFolder() { return folder("/User"); }
    // The type is given by the caller and not derived from the path, which lets a test label any
    // file as a preset, a folder, an archive or text.
    static Item fileItem(const fs::path& path, Type type)
    {
        Item item;
        item.addFile(path.string(), type);
        return item;
    }
    static Item presetItem(const fs::path& path) { return fileItem(path, kZ2IPreset); }

    // Each question is stored as one string: title, text and then the buttons in order, separated
    // by "|". The button order is therefore part of what the tests check.
    std::vector<std::string> asked;
    std::string answer = "Keep Both";
    // Declared before promiseParent on purpose: members are initialised in the order of
    // declaration, and promiseParent takes its value from this one.
    const TempFolder promiseTemp { "kt_clip_promise" };
    const fs::path promiseParent = promiseTemp.path();
    Boxes boxes;
};

TEST_F(PresetListClipboardTest, CopyToClipboardTypesEachPresetByItsFile)
{
    Clipboard clipboard;
    // The type follows the extension: .z2i and .fxp have types of their own, while an extension
    // the list does not know, such as .abc, ends up as kPatch.
    list->copyToClipboard({ (local() / "Bass/Sub.z2i").string(), (local() / "Keys/Other.fxp").string(),
                            (local() / "Keys/Unknown.abc").string() },
                          clipboard);
    ASSERT_EQ(clipboard.getItems().size(), 3u);
    EXPECT_EQ(clipboard.getItems()[0].getEntries().front().type, kZ2IPreset);
    EXPECT_EQ(clipboard.getItems()[1].getEntries().front().type, kVST2Preset);
    EXPECT_EQ(clipboard.getItems()[2].getEntries().front().type, kPatch);
    // The module information lets another list judge the item without reading the file.
    EXPECT_EQ(clipboard.getItems()[0].checkCompatibility(*list), 0);
}

TEST_F(PresetListClipboardTest, NothingHappensWhileTheDatabaseIsNotReady)
{
    // This database replaces the one the fixture made ready. The item and the target folder are
    // valid, so the empty results below can come only from the state of the database.
    auto closed = std::make_shared<Database>(home.path() + "/Closed.presetsdb");
    list->setDatabase(closed);
    Clipboard clipboard;
    clipboard.addItem(presetItem(local() / "Bass/Sub.z2i"));
    Clipboard target;
    list->copyToClipboard({ (local() / "Bass/Sub.z2i").string() }, target);
    EXPECT_TRUE(target.getItems().empty());
    EXPECT_EQ(list->getClipboardPasteInfo(userFolder(), clipboard).operations, 0);
    EXPECT_EQ(list->getClipboardPasteInfo(userFolder(), clipboard).itemCount, 0);
    EXPECT_TRUE(list->copyFromClipboard(userFolder(), clipboard).empty());
    EXPECT_TRUE(list->moveFromClipboard(userFolder(), clipboard).empty());
    // The three checks from here on show that the refusal is silent and complete: nothing arrives,
    // the source stays, and no question is asked.
    EXPECT_TRUE(fs::is_empty(user()));
    EXPECT_TRUE(fs::exists(local() / "Bass/Sub.z2i"));
    EXPECT_TRUE(asked.empty());
}

TEST_F(PresetListClipboardTest, PasteInfoCountsWhatAPasteCouldDo)
{
    struct Case {
        const char* name;
        std::vector<std::pair<fs::path, Type>> items;
        int operations;
    };
    write(user() / "Here.z2i", mainPreset("h"));
    write(presets / "Bank.zip", "zip");
    // The expected numbers are bit sets: 1 is unpack, 2 is move and 4 is copy. A preset already in
    // the folder loses the move bit and keeps 4, since it can still be duplicated there. An
    // archive brings only 1, so an archive with a plain folder gives 1 | 2 | 4 = 7, and an
    // unusable item adds nothing.
    const std::vector<Case> cases = {
        { "elsewhere on the volume", { { local() / "Bass/Sub.z2i", kZ2IPreset } }, 2 | 4 },
        { "already in the folder", { { user() / "Here.z2i", kZ2IPreset } }, 4 },
        { "the folder itself", { { user(), kFolder } }, 4 },
        { "only packed folders", { { presets / "Bank.zip", kFolderPacked } }, 1 },
        { "packed and plain", { { presets / "Bank.zip", kFolderPacked }, { local() / "Keys", kFolder } }, 1 | 2 | 4 },
        { "nothing usable", { { presets / "x.txt", kText } }, 0 },
    };
    for (const Case& c : cases) {
        Clipboard clipboard;
        for (const auto& [path, type] : c.items)
            clipboard.addItem(fileItem(path, type));
        EXPECT_EQ(list->getClipboardPasteInfo(userFolder(), clipboard).operations, c.operations) << c.name;
    }
    // One item of each kind: the destination folder itself, a preset already inside it and a
    // preset from elsewhere on the same volume. Each raises a different counter by one, and
    // itemCount is their sum, 3.
    Clipboard both;
    both.addItem(fileItem(user(), kFolder));
    both.addItem(presetItem(user() / "Here.z2i"));
    both.addItem(presetItem(local() / "Bass/Sub.z2i"));
    const ModulePresetList::ClipboardPasteInfo info = list->getClipboardPasteInfo(userFolder(), both);
    EXPECT_EQ(info.itemCount, 3);
    EXPECT_EQ(info.destinationFolderCount, 1);
    EXPECT_EQ(info.alreadyInFolderCount, 1);
    EXPECT_EQ(info.sameVolumeCount, 1);
    // Only file folders take pastes.
    EXPECT_EQ(list->getClipboardPasteInfo(folder("/Saved"), both).itemCount, 0);
}

TEST_F(PresetListClipboardTest, AnItemOfAnotherModuleEndsTheAnalysis)
{
    Clipboard clipboard;
    clipboard.addItem(presetItem(local() / "Bass/Sub.z2i"));
    // The item points at a proper main preset; only the added string names another module. The
    // count stays 1 although the third item would fit, because the analysis ends at the first
    // foreign one instead of stepping over it.
    Item lfo = presetItem(local() / "Keys/Rhodes.z2i");
    lfo.addString("LFO", kShortModuleType);
    clipboard.addItem(std::move(lfo));
    clipboard.addItem(presetItem(local() / "Keys/Rhodes.z2i"));
    EXPECT_EQ(list->getClipboardPasteInfo(userFolder(), clipboard).itemCount, 1);
}

TEST_F(PresetListClipboardTest, OneConflictAsksWithoutSkipAndAFreeOneAddsSkipFirst)
{
    write(user() / "Sub.z2i", mainPreset("old"));
    Clipboard one;
    one.addItem(presetItem(local() / "Bass/Sub.z2i"));
    // "Keep Both" leaves the old Sub.z2i alone and gives the copy the next free number. The
    // returned path is the name actually written, not the one asked for.
    EXPECT_EQ(list->copyFromClipboard(userFolder(), one), std::vector<std::string>({ (user() / "Sub 2.z2i").string() }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Preset exists error!|Preset 'Sub.z2i' already exists at '/User'.|Replace|Keep Both|Stop");

    // Sub.z2i still conflicts, but Rhodes.z2i does not, so there is something left to do after
    // skipping. That is what brings in the Skip button; with a single conflicting item it would
    // mean the same as Stop.
    Clipboard two;
    two.addItem(presetItem(local() / "Bass/Sub.z2i"));
    two.addItem(presetItem(local() / "Keys/Rhodes.z2i"));
    answer = "Skip";
    EXPECT_EQ(list->copyFromClipboard(userFolder(), two), std::vector<std::string>({ (user() / "Rhodes.z2i").string() }));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "Preset exists error!|Preset 'Sub.z2i' already exists at '/User'.|Skip|Replace|Keep Both|Stop");
}

TEST_F(PresetListClipboardTest, SeveralConflictsAreCountedAsItemsAndStopChangesNothing)
{
    // Existing folders of the same name count as conflicts just like an existing file. Bass, Keys
    // and Sub.z2i make three, and since the kinds are mixed the question speaks of items and not
    // of presets.
    write(user() / "Bass/x.z2i", mainPreset("x"));
    write(user() / "Keys/x.z2i", mainPreset("x"));
    write(user() / "Sub.z2i", mainPreset("x"));
    Clipboard clipboard;
    clipboard.addItem(fileItem(local() / "Bass", kFolder));
    clipboard.addItem(fileItem(local() / "Keys", kFolder));
    clipboard.addItem(presetItem(local() / "Bass/Sub.z2i"));
    answer = "Stop";
    // Copy and move run against the same clipboard and must behave alike on Stop. Each asks once
    // for all three conflicts, hence two questions in total after the loop.
    for (const bool moving : { false, true }) {
        const auto before = namesIn(user());
        EXPECT_TRUE((moving ? list->moveFromClipboard(userFolder(), clipboard)
                            : list->copyFromClipboard(userFolder(), clipboard))
                        .empty());
        EXPECT_EQ(namesIn(user()), before);
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Items exist error!|3 items already exist at '/User'.|Replace|Keep Both|Stop");
    EXPECT_TRUE(fs::exists(local() / "Bass/Sub.z2i"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PresetListClipboardTest, AnotherProductsPresetIsMarkedAndReportedNotCopied)
{
    // The file's own header names the product Other, while the fixture set the view manager to
    // Test. The refused item does not stop the paste: the second item is still copied and its path
    // returned.
    write(presets / "in/Other.z2i", "#KT=Other\n#cm=main\n");
    Clipboard clipboard;
    clipboard.addItem(presetItem(presets / "in/Other.z2i"));
    clipboard.addItem(presetItem(local() / "Bass/Sub.z2i"));
    EXPECT_EQ(list->copyFromClipboard(userFolder(), clipboard), std::vector<std::string>({ (user() / "Sub.z2i").string() }));
    EXPECT_FALSE(fs::exists(user() / "Other.z2i"));
    // The reason for a refusal is stored on the clipboard item itself, so a caller can look up
    // after the paste which items were left out and why.
    const Error* error = clipboard.getItems()[0].userValue<Error>(kUD_ClipboardError);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, kIncompatibleProduct);
    EXPECT_EQ(boxes.shown, std::vector<std::string>({ "Can not Copy all Files!|Contains incompatible product files." }));
}

TEST_F(PresetListClipboardTest, AFailedCopyIsReportedOnce)
{
    // The item's module information passes it; the file behind it is gone by the time it is copied.
    fs::create_symlink(presets / "nowhere.z2i", local() / "Bass/Gone.z2i");
    Clipboard clipboard;
    Item item = presetItem(local() / "Bass/Gone.z2i");
    item.addModuleInfo(*list);
    clipboard.addItem(std::move(item));
    EXPECT_TRUE(list->copyFromClipboard(userFolder(), clipboard).empty());
    EXPECT_EQ(boxes.shown, std::vector<std::string>({ "Can not Copy!|'Gone' could not be copied." }));
}

TEST_F(PresetListClipboardTest, APromisedPresetIsCopiedAndItsTemporaryFolderRemoved)
{
    Clipboard clipboard;
    Item item;
    // The callback receives the temporary folder, creates the file there and returns its path. It
    // runs only when the paste needs the file, so the item has no path beforehand.
    item.addPromisedFile(
        [](Item&, const Path& folder) -> std::optional<Path> {
            write(fs::path(folder.string()) / "Made.z2i", mainPreset("m"));
            return folder / "Made.z2i";
        },
        kZ2IPreset);
    clipboard.addItem(std::move(item));
    EXPECT_EQ(list->copyFromClipboard(userFolder(), clipboard), std::vector<std::string>({ (user() / "Made.z2i").string() }));
    // A pasted file must be in the database when the call returns, without waiting for a
    // file-system event.
    EXPECT_TRUE(db->findPresetIDForFile((user() / "Made.z2i").string()));
    // The temporary folder is created below the promise parent, so an empty parent proves that the
    // folder itself was removed and not just the file in it.
    EXPECT_TRUE(fs::is_empty(promiseParent));
}

TEST_F(PresetListClipboardTest, APackedFolderIsUnpackedAndCopiedAsItsFolder)
{
    const std::string text = mainPreset("z");
    const std::vector<char> bytes(text.begin(), text.end()); // read by the writer when it closes
    {
        // The inner block ends the writer's life before the archive is used. The data is read only
        // in close(), so the archive is complete once that has succeeded.
        std::unique_ptr<KT_FileArchive::Writer> writer = KT_FileArchive::createWriter(KT_FileArchive::Zip);
        ASSERT_TRUE(writer && writer->create((presets / "Bank.zip").string()));
        writer->addDirectory("Bank");
        writer->addData("Bank/Lead.z2i", bytes, false);
        ASSERT_TRUE(writer->close());
    }
    // Starts like a zip file but holds no valid archive, so it is recognised by type and fails
    // only when unpacked.
    write(presets / "Broken.zip", "PK\x03\x04 not really");
    Clipboard clipboard;
    clipboard.addItem(fileItem(presets / "Bank.zip", kFolderPacked));
    clipboard.addItem(fileItem(presets / "Broken.zip", kFolderPacked));
    // The result names the unpacked folder and not the archive or the presets in it, yet the
    // preset inside is registered too, as the database check below shows.
    EXPECT_EQ(list->copyFromClipboard(userFolder(), clipboard), std::vector<std::string>({ (user() / "Bank").string() }));
    EXPECT_EQ(namesIn(user()), std::vector<std::string>({ "Bank" }));
    EXPECT_TRUE(db->findPresetIDForFile((user() / "Bank/Lead.z2i").string()));
    // The damaged archive unpacks to nothing, is refused and reported; the unpacked copies are gone.
    EXPECT_TRUE(clipboard.getItems()[1].hasUserData(kUD_ClipboardError));
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(fs::is_empty(promiseParent));
}

TEST_F(PresetListClipboardTest, PromisedFilesAreNotMovedAndPlainOnesAre)
{
    Clipboard clipboard;
    Item promised;
    // This callback returns a path without creating a file. That is enough, because a move refuses
    // promised items, logs the refusal and goes on with the next item.
    promised.addPromisedFile([](Item&, const Path& f) -> std::optional<Path> { return f / "x.z2i"; }, kZ2IPreset);
    clipboard.addItem(std::move(promised));
    clipboard.addItem(presetItem(local() / "Bass/Sub.z2i"));
    LogCapture log;
    EXPECT_EQ(list->moveFromClipboard(userFolder(), clipboard), std::vector<std::string>({ (user() / "Sub.z2i").string() }));
    EXPECT_NE(log.take().find("ERROR[ModulePresetList::moveFromClipboard]: Can not move promised files."),
              std::string::npos);
    EXPECT_FALSE(fs::exists(local() / "Bass/Sub.z2i"));
    EXPECT_TRUE(fs::exists(user() / "Sub.z2i"));
}

TEST_F(PresetListClipboardTest, ADirectoryFolderNamesWhatADropWouldDo)
{
    using namespace KT_DragDrop;
    // Inputs are the items, the operations the source allows and the modifier keys; expected are
    // the text shown, the chosen operation and the number of valid items. A move is preferred when
    // both are allowed, and Option turns it into a copy.
    struct Case {
        const char* name;
        std::vector<std::pair<fs::path, Type>> items;
        int allowed;
        int modifiers;
        std::string shown;
        int operation;
        int count;
    };
    write(user() / "Here.z2i", mainPreset("h"));
    write(presets / "Bank.zip", "zip");
    const std::vector<Case> cases = {
        { "from elsewhere on the volume", { { local() / "Bass/Sub.z2i", kZ2IPreset } }, 2 | 4, 0, "Move To User", 2, 1 },
        { "Option copies", { { local() / "Bass/Sub.z2i", kZ2IPreset } }, 2 | 4, kModifierOption, "Copy To User", 4, 1 },
        { "the source only copies", { { local() / "Bass/Sub.z2i", kZ2IPreset } }, 4, 0, "Copy To User", 4, 1 },
        { "already here, Option", { { user() / "Here.z2i", kZ2IPreset } }, 2 | 4, kModifierOption, "Duplicate", 4, 1 },
        { "already here", { { user() / "Here.z2i", kZ2IPreset } }, 2 | 4, 0, "Not Allowed", 0, 0 },
        { "the folder on itself", { { user(), kFolder } }, 2 | 4, 0, "Not Allowed", 0, 0 },
        { "only archives", { { presets / "Bank.zip", kFolderPacked } }, 1 | 2 | 4, 0, "Unpack Into User", 1, 0 },
        { "an archive and a preset",
          { { presets / "Bank.zip", kFolderPacked }, { local() / "Bass/Sub.z2i", kZ2IPreset } },
          1 | 2 | 4, kModifierOption, "Copy And Unpack To User", 4, 2 },
        { "nothing usable", { { presets / "x.txt", kText } }, 2 | 4, 0, "Not Allowed", 0, 0 },
    };
    // The feedback has to be stored in the session before getString() is asked, because the text
    // is made from it. A new session for each case keeps modifiers and items from carrying over.
    for (const Case& c : cases) {
        Session session;
        session.getClipboard().setOperations(c.allowed);
        session.setModifierFlags(c.modifiers);
        for (const auto& [path, type] : c.items)
            session.getClipboard().addItem(fileItem(path, type));
        const DropFeedback feedback = userFolder()->getDropOperation(session);
        session.setFeedback(feedback);
        EXPECT_EQ(session.getString(), c.shown) << c.name;
        EXPECT_EQ(feedback.operation, c.operation) << c.name;
        // Archives on their own count 0 valid items, but together with a preset they are counted,
        // giving 2. A caller can't use a zero count alone to decide that a drop is refused; the
        // operation tells.
        EXPECT_EQ(feedback.validItems, c.count) << c.name;
    }
}

TEST_F(PresetListClipboardTest, ADropOnADirectoryFolderMovesOrCopiesByTheChosenOperation)
{
    using namespace KT_DragDrop;
    Session session;
    session.getClipboard().setOperations(KT_DragDrop::kOperationMove | KT_DragDrop::kOperationCopy);
    session.getClipboard().addItem(presetItem(local() / "Bass/Sub.z2i"));
    // As in a real drag, the folder first says what it would do, that answer is stored, and
    // handleDrop() then carries out the stored operation.
    session.setFeedback(userFolder()->getDropOperation(session));
    ASSERT_EQ(session.getOperation(), KT_DragDrop::kOperationMove);
    EXPECT_EQ(userFolder()->handleDrop(session), std::vector<std::string>({ (user() / "Sub.z2i").string() }));
    EXPECT_FALSE(fs::exists(local() / "Bass/Sub.z2i"));

    session.getClipboard().clear();
    // The allowed operations are set again after clear(), so the second drop does not depend on
    // whether clearing the clipboard keeps them.
    session.getClipboard().setOperations(KT_DragDrop::kOperationMove | KT_DragDrop::kOperationCopy);
    session.getClipboard().addItem(presetItem(local() / "Keys/Rhodes.z2i"));
    session.setModifierFlags(kModifierOption);
    session.setFeedback(userFolder()->getDropOperation(session));
    ASSERT_EQ(session.getOperation(), KT_DragDrop::kOperationCopy);
    EXPECT_EQ(userFolder()->handleDrop(session), std::vector<std::string>({ (user() / "Rhodes.z2i").string() }));
    EXPECT_TRUE(fs::exists(local() / "Keys/Rhodes.z2i"));

    // A refused drop does nothing.
    session.getClipboard().clear();
    session.getClipboard().addItem(presetItem(local() / "Keys/Rhodes.z2i"));
    // Without feedback the session carries no chosen operation. The clipboard still holds a usable
    // item, so the empty result shows that handleDrop() does not work out an operation for itself.
    session.clearFeedback();
    EXPECT_TRUE(userFolder()->handleDrop(session).empty());
    EXPECT_EQ(namesIn(user()), std::vector<std::string>({ "Rhodes.z2i", "Sub.z2i" }));
}

} // namespace
