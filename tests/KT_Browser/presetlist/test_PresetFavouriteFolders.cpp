/*
 * Checks the folders that gather presets by favourite mark: their counts, names and icons, how
 * they are hidden and dragged, and what a drop on them does. Marks live in the database, and the
 * folders read them from there, so the tests set marks first, refresh the counts and then drop
 * presets or favourites files. A drop goes through two steps, the feedback while hovering and the
 * drop itself, which may ask what to do with old marks. The export tests close the circle by
 * writing a file from a folder and reading it back.
 */
#include "PresetListDatabaseFixture.h"

#include "DrawnQuestions.h"
#include "KT_Clipboard.h"
#include "KT_DragDrop.h"
#include "KT_FavouritesFile.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_Menu.h"
#include "PresetFavouriteFolders.h"

#include <fstream>
#include <iterator>

using namespace kt_test;

namespace {

// Sub (in /Local/Bass) carries favourite 2 and Rhodes (in /Local/Keys) is junk.
class FavouriteFolders : public PresetListDatabase {
protected:
    // Both pointers are borrowed: the root folder owns the objects, so they are good only as long
    // as the list's tree is.
    PresetFavouriteParentFolder* favourites = nullptr;
    PresetFavouriteFolder* junk = nullptr;

    // The marks are set before the list is made, and the folders are added last because they hang
    // below the list's root. The parent gets the marks 1 to 3 in order; junk is mark 0 and sits
    // beside the parent, not in it.
    void SetUp() override
    {
        PresetListDatabase::SetUp();
        db->setFavouriteMark(*db->findPresetIDForFile((presets / "Local/Bass/Sub.z2i").string()), 2);
        db->setFavouriteMark(*db->findPresetIDForFile((presets / "Local/Keys/Rhodes.z2i").string()), 0);
        makeList();
        PresetRootFolder* root = list->getRootFolder();
        favourites = static_cast<PresetFavouriteParentFolder*>(root->addChild(std::make_unique<PresetFavouriteParentFolder>()));
        for (int mark = 1; mark < 4; ++mark)
            favourites->addChild(std::make_unique<PresetFavouriteFolder>(mark));
        junk = static_cast<PresetFavouriteFolder*>(root->addChild(std::make_unique<PresetFavouriteFolder>(0)));
    }
    // Turns a mark into its place among the children, so mark(2) is the child at index 1. Only 1
    // to 3 are valid, and the place is not checked.
    PresetFavouriteFolder* mark(int n) { return static_cast<PresetFavouriteFolder*>(favourites->getChildren()[size_t(n - 1)].get()); }
};

} // namespace

TEST_F(FavouriteFolders, MarkFoldersCountAndListTheirPresetsBelowTheDisplayRoot)
{
    EXPECT_EQ(childNames(*favourites), (std::vector<std::string> { "Favourite 1", "Favourite 2", "Favourite 3" }));
    EXPECT_EQ(junk->getName(), "Junk");
    // A star stands for a count not taken yet; refreshCount replaces it with the number, here
    // "(1)" for "Sub".
    EXPECT_EQ(mark(2)->getDisplayName(), "Favourite 2 (*)");
    mark(2)->refreshCount();
    EXPECT_EQ(mark(2)->getDisplayName(), "Favourite 2 (1)");
    ASSERT_EQ(mark(2)->getPresets().size(), 1u);
    EXPECT_EQ(mark(2)->getPresets()[0].getName(), "Sub");
    EXPECT_EQ(mark(1)->getPresetCount(), 0u);
    EXPECT_EQ(junk->getPresetCount(), 1u) << "junk is counted whatever ShowJunk says";
    EXPECT_EQ(mark(2)->getTagID(), std::optional<int64_t>(2));

    list->setDisplayRootFolder(folder("/Local/Keys"), false);
    // The change is passed on to the folders by hand here, which is what makes their counts stale.
    list->getRootFolder()->forEachFolder([](PresetFolder& f) { f.handleDisplayRootChanged(); });
    EXPECT_EQ(mark(2)->getDisplayName(), "Favourite 2 (*)") << "a new display root makes the count stale";
    // "Sub" lies in "/Local/Bass", outside the new display root, and so drops out. "Rhodes" lies
    // inside it, so junk still counts one.
    EXPECT_EQ(mark(2)->getPresetCount(), 0u);
    EXPECT_EQ(junk->getPresetCount(), 1u);

    // Without a database the folders answer with zero and an empty list instead of failing.
    list->setDatabase(nullptr);
    EXPECT_EQ(junk->getPresetCount(), 0u);
    EXPECT_TRUE(junk->getPresets().empty());
}

TEST_F(FavouriteFolders, HidingDraggingAndRemovingMarks)
{
    junk->setHidden(true);
    EXPECT_TRUE(list->hideJunkFolder());
    EXPECT_TRUE(junk->isHidden());
    mark(3)->setHidden(true);
    EXPECT_TRUE(mark(3)->isHidden());
    // Hiding mark 3 sets a flag on that folder alone; the list's setting for all favourites
    // follows the parent.
    EXPECT_FALSE(list->hideFavouritesFolder()) << "another mark keeps its own flag";
    favourites->setHidden(true);
    EXPECT_TRUE(list->hideFavouritesFolder());

    // The parent starts a drag only when bit 1 is among the flags: 0 and 8 are refused, 9 is
    // accepted. A mark folder, in contrast, can also be dragged plainly, with a wider set of
    // operations.
    EXPECT_FALSE(favourites->canStartDrag(0));
    EXPECT_FALSE(favourites->canStartDrag(8));
    EXPECT_TRUE(favourites->canStartDrag(1 | 8));
    EXPECT_EQ(favourites->getDragOperationMask(0), 5);
    EXPECT_EQ(mark(2)->getDragOperationMask(0), 52);
    EXPECT_EQ(mark(2)->getDragOperationMask(2), 5);

    KT_Menu::Menu menu;
    mark(2)->addRecycleMenuItem(&menu, nullptr, 0);
    auto& action = static_cast<KT_Menu::Action&>(*menu.getEntries().front());
    EXPECT_EQ(action.getText(), "Remove All Favourite 2 Marks");
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    const std::string sub = (presets / "Local/Bass/Sub.z2i").string();
    // Removing a mark is written as mark -1, and the call names the one preset that carries mark
    // 2.
    EXPECT_EQ(list->metaDataCalls, (std::vector<std::string> { "mark -1 " + sub }));
    // The text belongs to another mark and is ignored. Only the folder's own menu text in the next
    // line adds a second call.
    mark(2)->handleFolderMenuItem("Remove All Favourite 3 Marks", {});
    mark(2)->handleFolderMenuItem(mark(2)->getRecycleMenuItemName(), {});
    EXPECT_EQ(list->metaDataCalls, (std::vector<std::string> { "mark -1 " + sub, "mark -1 " + sub }));
}

// The graphics are added from the least to the most preferred name, so each new one has to win
// over those already there.
TEST_F(FavouriteFolders, TheMarkIconPrefersSvgThenUpperCaseThenTheBareName)
{
    auto graphic = [&](const char* name) {
        // Handed to the view manager straight away and not deleted here.
        auto* g = new KT_MultiFrameGraphic(viewMan.get(), 0);
        g->setName(name);
        viewMan->addGraphic(g);
        return g;
    };
    // With no graphic of a fitting name the result is null, so a caller has to be ready for a mark
    // without an icon.
    EXPECT_EQ(KT_Presets::favouriteIcon(5, viewMan.get()), nullptr);
    KT_Graphic* bare = graphic("FavIcon-5");
    EXPECT_EQ(KT_Presets::favouriteIcon(5, viewMan.get()), bare);
    KT_Graphic* upper = graphic("FavIcon-5.SVG");
    EXPECT_EQ(KT_Presets::favouriteIcon(5, viewMan.get()), upper);
    KT_Graphic* svg = graphic("FavIcon-5.svg");
    EXPECT_EQ(KT_Presets::favouriteIcon(5, viewMan.get()), svg);
    KT_Graphic* junkIcon = graphic("JunkIcon");
    EXPECT_EQ(junk->getIcon(viewMan.get(), false), junkIcon) << "a mark's icon is drawn even when icons are not wanted";
}

namespace {

TEST_F(FavouriteFolders, DropsMarkPresetsOrMergeAnotherMarkFolder)
{
    KT_DragDrop::Session session;
    // Stores the feedback in the session first, because the text for the user is put together
    // there and not by the folder.
    const auto shown = [&](const KT_DragDrop::DropFeedback& feedback) {
        session.setFeedback(feedback);
        return session.getString();
    };
    // Each drag starts with an empty clipboard. The private operation set here is the one the
    // merge is expected to come back with.
    const auto start = [&] {
        session.getClipboard().clear();
        session.getClipboard().setOperations(KT_DragDrop::kOperationPrivateA);
    };
    const std::string sub = (presets / "Local/Bass/Sub.z2i").string();

    // One other mark folder: merged.
    start();
    mark(2)->addClipboardItem(session.getClipboard(), nullptr, 0);
    KT_DragDrop::DropFeedback feedback = mark(3)->getDropOperation(session);
    EXPECT_EQ(feedback.operation, KT_DragDrop::kOperationPrivateA);
    EXPECT_EQ(shown(feedback), "Merge Favourite 2 With Favourite 3");
    // The drop returns the presets it marked, and a single metadata call carries the new mark.
    EXPECT_EQ(mark(3)->handleDrop(session), std::vector<std::string> { sub });
    EXPECT_EQ(list->metaDataCalls, std::vector<std::string> { "mark 3 " + sub });
    // The folder on itself is marked, not merged.
    EXPECT_EQ(shown(mark(2)->getDropOperation(session)), "Mark As Favourite 2");

    // Files the tree knows, and a directory of the tree.
    start();
    KT_Clipboard::Item file;
    file.addFile(sub, KT_Clipboard::kZ2IPreset);
    file.addModuleInfo(*list);
    session.getClipboard().addItem(std::move(file));
    // This file lies outside the folder tree and must not count among the valid items.
    KT_Clipboard::Item outside;
    outside.addFile(home.path() + "/Elsewhere/X.z2i", KT_Clipboard::kZ2IPreset);
    session.getClipboard().addItem(std::move(outside));
    KT_Clipboard::Item keys;
    keys.addFile((presets / "Local/Keys").string(), KT_Clipboard::kFolder);
    session.getClipboard().addItem(std::move(keys));
    feedback = junk->getDropOperation(session);
    // Three items are on the clipboard, and two count: the known file and the directory.
    EXPECT_EQ(feedback.validItems, 2);
    EXPECT_EQ(shown(feedback), "Mark As Junk");
    list->metaDataCalls.clear();
    // The directory is resolved to the preset in it, so "Rhodes" is returned next to "Sub". Both
    // are marked in one call.
    EXPECT_EQ(junk->handleDrop(session), (std::vector<std::string> { sub, (presets / "Local/Keys/Rhodes.z2i").string() }));
    EXPECT_EQ(list->metaDataCalls.size(), 1u);

    // A favourites file is no set of presets to mark.
    start();
    KT_Clipboard::Item favouritesFile;
    favouritesFile.addFile(home.path() + "/Marks.yzo-fav", KT_Clipboard::kFavourites);
    session.getClipboard().addItem(std::move(favouritesFile));
    // Such a file is imported, not marked, and this drag allows only the private operation, so the
    // feedback refuses it and the drop changes nothing.
    EXPECT_EQ(junk->getDropOperation(session).text, "Not Allowed");
    EXPECT_TRUE(junk->handleDrop(session).empty());
}

} // namespace

namespace {

// Favourites files dropped on the mark folders and on "Favourites": Sub carries mark 2.
class FavouritesImport : public FavouriteFolders {
protected:
    // The base sets up the marks and the database first. The process description is fetched here
    // because writing a favourites file needs its three codes.
    void SetUp() override
    {
        FavouriteFolders::SetUp();
        answerQuestions(asked, answer);
        vi->getProcessDescription(description);
    }
    // The function that answers questions works on this fixture's members, so it is taken out
    // before they are gone.
    void TearDown() override
    {
        KT_FileArchive::setMessageBoxFunction(nullptr);
        FavouriteFolders::TearDown();
    }
    // Writes the marks as they are at the time of the call, so the order of writing files and
    // changing marks matters in the tests. Without a mark, all marks go into one file. The write
    // returns something that tests as false on success.
    std::string favouritesFile(const std::string& name, std::optional<int> mark)
    {
        const std::string file = home.path() + "/" + name + ".yzo-fav";
        EXPECT_FALSE(db->writeFavouritesFile(file, description.manufacturer, description.main, description.sub, mark));
        return file;
    }
    // Refills the one shared session and returns it by reference, so the result of one call is
    // overwritten by the next.
    KT_DragDrop::Session& drag(const std::string& file)
    {
        session.getClipboard().clear();
        session.getClipboard().setOperations(KT_DragDrop::kOperationGeneric | KT_DragDrop::kOperationCopy);
        KT_Clipboard::Item item;
        item.addFile(file, KT_Clipboard::kFavourites);
        session.getClipboard().addItem(std::move(item));
        return session;
    }
    std::string shown(PresetFolder& target, const std::string& file)
    {
        const KT_DragDrop::DropFeedback feedback = target.getDropOperation(drag(file));
        session.setFeedback(feedback);
        // Adds " [1]" when the feedback offers the generic operation, so that one string covers
        // both the text and the operation.
        return session.getString() + (feedback.operation == KT_DragDrop::kOperationGeneric ? " [1]" : "");
    }
    // Brings the counts of the marks 1 to 3 up to date after marks were changed directly in the
    // database. Junk is not a child of the parent and is left out.
    void countMarks()
    {
        for (const auto& child : favourites->getChildren())
            static_cast<PresetFavouriteFolder*>(child.get())->refreshCount();
    }
    // Works only for a file the database knows, since the ID is used unchecked. No value means no
    // mark, while 0 means junk.
    std::optional<int> markOf(const char* path) { return db->getFavouriteMark(*db->findPresetIDForFile((presets / path).string())); }

    KT_ProcessDescription description {};
    KT_DragDrop::Session session;
    std::vector<std::string> asked;
    // The cautious reply is the default: a question a test did not expect changes no marks.
    std::string answer = "Stop";
    Boxes boxes;
};

TEST_F(FavouritesImport, TheFeedbackNamesTheFilesMarksAndTheTarget)
{
    const std::string two = favouritesFile("Two", 2);
    const std::string junkOnly = favouritesFile("Junk", 0);
    // "Rhodes" goes from junk to mark 3 only after the junk file is written. The file with all
    // marks then holds the marks 2 and 3, which the ASSERT makes sure of.
    db->setFavouriteMark(*db->findPresetIDForFile((presets / "Local/Keys/Rhodes.z2i").string()), 3);
    const std::string all = favouritesFile("All", std::nullopt);
    ASSERT_GT(KT_Presets::readFavouritesFileHeader(all).marks.size(), 1u);
    const std::string damaged = home.path() + "/Damaged.yzo-fav";
    write(damaged, "{\"Favourite 2\": [ broken");

    struct Case {
        const char* name;
        PresetFolder* target;
        std::string file;
        std::string shown;
    };
    // A mark folder takes a file with one mark, its own or another. The parent also takes several,
    // but no file that holds nothing but junk, and a damaged file is refused by both.
    const std::vector<Case> cases = {
        { "its own mark", mark(2), two, "Import Favourite 2 [1]" },
        { "another mark", mark(3), two, "Import Favourite 2 to Favourite 3 [1]" },
        { "one mark on the parent", favourites, two, "Import Favourites [1]" },
        { "several marks on a mark", mark(3), all, "Not Allowed" },
        { "several marks on the parent", favourites, all, "Import Favourites [1]" },
        { "junk only on the parent", favourites, junkOnly, "Not Allowed" },
        { "a damaged file", favourites, damaged, "Not Allowed" },
        { "a damaged file on a mark", mark(2), damaged, "Not Allowed" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(*c.target, c.file), c.shown) << c.name;
}

TEST_F(FavouritesImport, AMarkFolderAsksOnlyWhileItHasPresets)
{
    const std::string two = favouritesFile("Two", 2);
    countMarks();
    // Mark 3 is empty: merged at once.
    EXPECT_TRUE(mark(3)->handleDrop(drag(two)).empty());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(markOf("Local/Bass/Sub.z2i"), 3);

    // Gives mark 2 a preset that is not in the file, so that replacing and merging lead to
    // different results.
    db->setFavouriteMark(*db->findPresetIDForFile((presets / "Local/Keys/Rhodes.z2i").string()), 2);
    countMarks();
    answer = "Replace";
    mark(2)->handleDrop(drag(two));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Import Favourite 2|What to do with old Favourites?|Replace|Merge|Stop");
    // Mark 2 is replaced by the file's: Rhodes loses it, Sub gets it back.
    EXPECT_EQ(markOf("Local/Bass/Sub.z2i"), 2);
    EXPECT_FALSE(markOf("Local/Keys/Rhodes.z2i"));
}

TEST_F(FavouritesImport, TheParentOffersReplaceAllWhileOtherMarksHavePresets)
{
    const std::string two = favouritesFile("Two", 2);
    // "Sub" moves to mark 1, so mark 2, the one in the file, is empty. The question still comes
    // because another mark holds a preset.
    db->setFavouriteMark(*db->findPresetIDForFile((presets / "Local/Bass/Sub.z2i").string()), 1);
    countMarks();
    answer = "Stop";
    favourites->handleDrop(drag(two));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Import Favourite 2|What to do with old Favourites?|Replace All|Replace Fav 2|Merge|Stop");
    EXPECT_EQ(markOf("Local/Bass/Sub.z2i"), 1) << "Stop changes nothing";

    // Both presets now carry mark 2 and no other mark is in use, so "Replace All" would do the
    // same as "Replace Fav 2" and is not offered.
    db->setFavouriteMark(*db->findPresetIDForFile((presets / "Local/Keys/Rhodes.z2i").string()), 2);
    db->setFavouriteMark(*db->findPresetIDForFile((presets / "Local/Bass/Sub.z2i").string()), 2);
    countMarks();
    answer = "Replace Fav 2";
    favourites->handleDrop(drag(two));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "Import Favourite 2|What to do with old Favourites?|Replace Fav 2|Merge|Stop");
    EXPECT_EQ(markOf("Local/Bass/Sub.z2i"), 2);
    EXPECT_FALSE(markOf("Local/Keys/Rhodes.z2i"));

    // With "Rhodes" on mark 3 the two replies differ again. "Replace All" takes that mark away
    // although the file does not mention it.
    db->setFavouriteMark(*db->findPresetIDForFile((presets / "Local/Keys/Rhodes.z2i").string()), 3);
    countMarks();
    answer = "Replace All";
    favourites->handleDrop(drag(two));
    EXPECT_EQ(asked.back(), "Import Favourite 2|What to do with old Favourites?|Replace All|Replace Fav 2|Merge|Stop");
    EXPECT_EQ(markOf("Local/Bass/Sub.z2i"), 2);
    EXPECT_FALSE(markOf("Local/Keys/Rhodes.z2i"));
}

TEST_F(FavouritesImport, ADamagedFileIsReportedAndChangesNoMark)
{
    const std::string good = favouritesFile("Good", 2);
    std::string text;
    {
        std::ifstream in(good, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The binary sample is built with its length because it begins with a zero byte and would
    // otherwise come out empty. The length of 8 includes the terminating zero.
    const std::vector<std::pair<const char*, std::string>> damagedFiles = {
        { "empty", "" },
        { "cut short", text.substr(0, text.size() / 2) },
        { "not an object", "[1, 2, 3]" },
        { "binary", std::string("\0\xff\x01PK\x03\x04", 8) },
    };
    countMarks();
    const std::string damaged = home.path() + "/Damaged.yzo-fav";
    for (const auto& [name, bytes] : damagedFiles) {
        write(damaged, bytes);
        boxes.shown.clear();
        LogCapture log;
        for (PresetFolder* target : std::vector<PresetFolder*> { favourites, mark(2) }) {
            EXPECT_EQ(target->getDropOperation(drag(damaged)).operation, 0) << name;
            // The drop is made although the feedback refused it, so the reading code has to cope
            // with the bad file by itself.
            EXPECT_TRUE(target->handleDrop(drag(damaged)).empty()) << name;
        }
        EXPECT_NE(log.take().find("ERROR: Can't read Favourites file"), std::string::npos) << name;
        // Two boxes for two targets: the drop reports the file once, and hovering over the folder
        // opens no box.
        EXPECT_EQ(boxes.shown, std::vector<std::string>(2, "Import Favourites|Can't import Favourites file")) << name;
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(markOf("Local/Bass/Sub.z2i"), 2);
    EXPECT_EQ(markOf("Local/Keys/Rhodes.z2i"), 0);
}

} // namespace

namespace {

TEST_F(FavouritesImport, ShiftDragsExportAFavouritesFileThatImportsBack)
{
    KT_Clipboard::Clipboard clipboard;
    // With 1 as the last argument, both kinds of folder put a favourites file on the clipboard.
    // With 0, the parent adds nothing, so two items result from three calls.
    mark(2)->addClipboardItem(clipboard, nullptr, 1);
    favourites->addClipboardItem(clipboard, nullptr, 1);
    favourites->addClipboardItem(clipboard, nullptr, 0);
    ASSERT_EQ(clipboard.getItems().size(), 2u) << "the parent gives nothing to a plain drag";
    // References into the clipboard, so nothing may be added to it while they are in use.
    const KT_Clipboard::Item& markItem = clipboard.getItems()[0];
    const KT_Clipboard::Item& allItem = clipboard.getItems()[1];
    // The entry is a promise: at this point no file exists, and fulfillPromise writes it later
    // into the folder it is given.
    EXPECT_TRUE(markItem.getEntries().front().promised);
    EXPECT_EQ(markItem.getEntries().front().type, KT_Clipboard::kFavourites);
    EXPECT_EQ(*markItem.userValue<std::string>(KT_Clipboard::kUD_DropName), "Favourite 2.yzo-fav");
    EXPECT_EQ(markItem.checkCompatibility(*list), 0);

    const fs::path out = fs::path(home.path()) / "Out";
    fs::create_directories(out);
    const std::string made = mark(2)->fulfillPromise(markItem, KT_Clipboard::kFavourites, out.string());
    EXPECT_EQ(made, (out / "Favourite 2.yzo-fav").string());
    EXPECT_EQ(KT_Presets::readFavouritesFileHeader(made).marks, std::vector<int> { 2 });
    const std::string all = favourites->fulfillPromise(allItem, KT_Clipboard::kFavourites, out.string());
    EXPECT_EQ(all, (out / "Favourites.yzo-fav").string());
    EXPECT_GT(KT_Presets::readFavouritesFileHeader(all).marks.size(), 1u);

    // A taken name asks; "Keep Both" numbers the file before its extension.
    answer = "Keep Both";
    // The first 2 in the new name is the mark, the second is the number added to find a free name.
    EXPECT_EQ(mark(2)->fulfillPromise(markItem, KT_Clipboard::kFavourites, out.string()),
              (out / "Favourite 2 2.yzo-fav").string());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "File already exists|At '" + out.string() + "' File 'Favourite 2.yzo-fav' already exists|Replace|Keep Both|Stop");

    // Dropped on an empty mark, the file moves its presets there.
    countMarks();
    // Imports the file just exported. It was made from mark 2, and the empty mark 3 takes it
    // without a question.
    mark(3)->handleDrop(drag(made));
    EXPECT_EQ(markOf("Local/Bass/Sub.z2i"), 3);
}

// Exporting onto an existing favourites file asks over the open editor; without one the file is kept.
TEST_F(FavouritesImport, ExportOntoAnExistingFileAsksOverTheEditorAndKeepsItWithoutOne)
{
    // Takes out the function installed by SetUp, which would otherwise answer before the question
    // could reach the editor.
    KT_FileArchive::setMessageBoxFunction(nullptr);
    KT_Clipboard::Clipboard clipboard;
    mark(2)->addClipboardItem(clipboard, nullptr, 1);
    const KT_Clipboard::Item& item = clipboard.getItems()[0];
    const fs::path out = fs::path(home.path()) / "Out";
    const fs::path existing = out / "Favourite 2.yzo-fav";
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each case gives the button to press, the path returned, and whether the old file is replaced
    // or a second one is written. "Stop" and the missing editor end alike: an empty path and the
    // old file untouched.
    const struct {
        const char* press; // "" for no editor
        std::string result;
        bool replaced;
        bool keptBoth;
    } cases[] = {
        { "Replace", existing.string(), true, false },
        { "Keep Both", (out / "Favourite 2 2.yzo-fav").string(), false, true },
        { "Stop", "", false, false },
        { "", "", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        // Starts each case with nothing but the old file, so a numbered copy from "Keep Both"
        // cannot show up in the next one.
        fs::remove_all(out);
        fs::create_directories(out);
        std::ofstream(existing, std::ios::binary) << "OLD";
        std::string made;
        if (*c.press) {
            // Stands in for the user only within this block. The case with an empty text never
            // creates it, and so runs without an open editor.
            DrawnQuestions user(*viewMan);
            user.press = c.press;
            made = mark(2)->fulfillPromise(item, KT_Clipboard::kFavourites, out.string());
            ASSERT_EQ(user.boxes.size(), 1u);
            EXPECT_EQ(user.boxes[0].title, "File already exists");
            EXPECT_EQ(user.boxes[0].text(), "At '" + out.string() + "' File 'Favourite 2.yzo-fav' already exists");
            EXPECT_EQ(user.boxes[0].buttons, (std::vector<std::string> { "Replace", "Keep Both", "Stop" }));
        } else {
            LogCapture log;
            made = mark(2)->fulfillPromise(item, KT_Clipboard::kFavourites, out.string());
            // With nobody to ask, the question is settled as "Stop" and logged, so the export
            // neither waits nor overwrites.
            EXPECT_NE(log.take().find("answered 'Stop'"), std::string::npos);
        }
        EXPECT_EQ(made, c.result);
        // A replaced file must be a readable favourites file with mark 2, which says more than a
        // changed content would.
        if (c.replaced)
            EXPECT_EQ(KT_Presets::readFavouritesFileHeader(existing.string()).marks, std::vector<int> { 2 });
        else
            EXPECT_EQ(read(existing), "OLD");
        // Checked in all cases: the numbered file may exist after "Keep Both" and after no other
        // reply.
        EXPECT_EQ(fs::exists(out / "Favourite 2 2.yzo-fav"), c.keptBoth);
    }
}

} // namespace
