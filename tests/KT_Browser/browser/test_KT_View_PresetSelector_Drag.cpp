// The preset selector as drag source (files, or the promised "Presets.zip") and as drop target.

#include "SelectorFixture.h"

#include "KT_ClipboardTypes.h"
#include "KT_ViewMan.h"
#include "LogCapture.h"

#include <boost/any.hpp>

namespace kt_test {
namespace {

// A directory folder that takes every drop with a copy and reports the files it made.
class TakingFileFolder : public PresetFSFolder {
public:
    using PresetFSFolder::PresetFSFolder;
    // The folder's name in the text lets a test tell this answer from the selector's own refusals,
    // which never reach the folder.
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session&) override
    {
        KT_DragDrop::DropFeedback feedback;
        feedback.text = "Copy to " + getName();
        feedback.operation = KT_Clipboard::kOperationCopy;
        return feedback;
    }
    // Nothing is copied here. The returned paths are what the selector reveals afterwards, so a
    // test must name files the list already has, and an empty result stands for a drop that
    // failed.
    std::vector<std::string> handleDrop(KT_DragDrop::Session&) override { return made; }
    std::vector<std::string> made;
};

// Another list's view as the initiator of a drag.
class OtherInitiator : public KT_Clipboard::Initiator {
public:
    void writeItems(KT_Clipboard::Clipboard*) override {}
    int getAllowedOperations() override { return KT_Clipboard::kOperationCopy; }
    // The selector compares this name with that of its own list to tell its own drags from those
    // of another list's view.
    std::string getDragModuleName() override { return name; }
    std::string name = "Envelope";
};

// Both pointers stay null until make() or the test itself sets them, and the helpers below use
// them without a check.
class SelectorDragTest : public SelectorTest {
protected:
    TestList* list = nullptr;
    KT_View_PresetSelector* selector = nullptr;

    // The painting at the end is required: presses and hit tests work on the layout that a paint
    // computes. The offset (10, 20) is the one that drag() adds to its points.
    void make(int n, const char* scrollType = "vertical", int columns = 1)
    {
        list = &installRows(n, makeFileList());
        selector = &makeSelector({ 10, 20, 300, 160 }, scrollType, columns);
        paint(*selector);
    }
    /** Selects the rows, in that order. */
    void select(std::initializer_list<int> rows)
    {
        // Paths are added one by one after clearing, so the selection keeps the order given by the
        // caller, which is also the order the drag items must have.
        list->clearPresetSelection(false);
        for (int i : rows)
            list->addToPresetSelection(&list->getRows()[size_t(i)], false);
    }
    // The press comes first because its modifiers decide what writeItems() then writes, single
    // files or an archive. In the horizontal layout the point lies in the first visible column, so
    // the row must be there: with nine visible rows, row 12 is pressed at 20 + 16 * 3.5 = 76. In
    // the vertical layout the list must not be scrolled.
    KT_Clipboard::Clipboard drag(int row, int modifiers)
    {
        const vec2 point = selector->isHorizontal() ? vec2 { 20, 20 + 16 * (float(row % selector->getVisibleRows()) + 0.5f) }
                                                    : vec2 { 50, 20 + 16 * (float(row) + 0.5f) };
        EXPECT_TRUE(selector->mouseDown(point, modifiers)) << "a drag starts on a selected row";
        KT_Clipboard::Clipboard clipboard;
        selector->writeItems(&clipboard);
        return clipboard;
    }
    // A missing position gives an empty vector, so a comparison fails with a readable message
    // instead of reading through a null pointer.
    static std::vector<float> position(const KT_Clipboard::Item& item)
    {
        const auto* value = item.userValue<std::vector<float>>(KT_Clipboard::kUD_PathItemPosition);
        return value ? *value : std::vector<float> {};
    }
};

// The drag itself writes no file. The item holds a promise, and the archive is made each time the
// promise is called with a target folder.
TEST_F(SelectorDragTest, ShiftCommandDragPromisesOneArchiveBesideTheTakenNames)
{
    make(5);
    select({ 0, 2, 4 });
    const KT_Clipboard::Clipboard clipboard = drag(2, KT_ViewControl::kModShift | KT_ViewControl::kModCommand);
    ASSERT_EQ(clipboard.getItems().size(), 1u);
    const KT_Clipboard::Item& item = clipboard.getItems().front();
    ASSERT_FALSE(item.getEntries().empty());
    EXPECT_TRUE(item.getEntries()[0].promised) << "the archive is the item's main entry, module names follow";
    EXPECT_EQ(item.getEntries()[0].type, KT_Clipboard::kFolderPacked);
    EXPECT_EQ(*item.userValue<std::string>(KT_Clipboard::kUD_DropName), "Presets.zip");
    EXPECT_EQ(*item.userValue<KT_Clipboard::DropSource>(KT_Clipboard::kUD_DropSource), KT_Clipboard::kInternal);
    EXPECT_EQ(selectedNames(*list), (std::vector<std::string> { "P00", "P02", "P04" })) << "nothing loaded";

    const fs::path target = fs::path(home.path()) / "Desk";
    // Numbering starts at 1 and skips names that exist, so two taken names lead to "Presets
    // 2.zip". That file then counts as taken too, and the second call arrives at 3.
    for (const char* taken : { "Presets.zip", "Presets 1.zip" })
        PresetListTest::write(target / taken, "taken");
    const std::optional<KT_Clipboard::Path> archive = item.getPromisedFile(target.string());
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->filename().string(), "Presets 2.zip");
    EXPECT_EQ(archiveEntries(archive->string()), (std::vector<std::string> { "P00.z2i", "P02.z2i", "P04.z2i" }));

    // The promise reads the selection when it runs; a file gone by then is logged and left out.
    fs::remove(rowPath(2));
    // The list is not refreshed after the removal, so row 2 is still selected and the archive has
    // to cope with a path that leads nowhere.
    LogCapture log;
    const std::optional<KT_Clipboard::Path> again = item.getPromisedFile(target.string());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->filename().string(), "Presets 3.zip");
    EXPECT_EQ(archiveEntries(again->string()), (std::vector<std::string> { "P00.z2i", "P04.z2i" }));
    EXPECT_NE(log.take().find("ERROR: Could not add file '" + rowPath(2) + "' to archive"), std::string::npos);
}

// Selected rows can come from different directories, but an archive has one flat level. The second
// "Lead.z2i" therefore gets a number, so that it does not replace the first.
TEST_F(SelectorDragTest, ArchiveKeepsFilesOfOneNameAndMakesNothingWhereItCannotWrite)
{
    const fs::path a = presets / "Local/Keys", b = presets / "User";
    PresetListTest::write(a / "Lead.z2i", "A");
    PresetListTest::write(b / "Lead.z2i", "B");
    std::vector<KT_Presets::PresetRecord> favourites { { 1, "Lead", ".z2i", a.string(), "/Local/Keys", 1 },
        { 2, "Lead", ".z2i", b.string(), "/User", 1 } };
    // The favourites folder is used because its records can point to any directory, here two files
    // of the same name.
    list = &install(makeFileList(favourites));
    list->setSelectedFolder(list->getRootFolder()->find("Favourites"), false);
    list->selectAllPresets(false);
    selector = &makeSelector({ 0, 0, 300, 160 });
    const std::optional<KT_Clipboard::Path> archive = selector->writePresetArchive(home.path());
    ASSERT_TRUE(archive);
    EXPECT_EQ(archiveEntries(archive->string()), (std::vector<std::string> { "Lead 2.z2i", "Lead.z2i" }));

    LogCapture log;
    // Neither level of this path exists, so the archive cannot be created. The result must be
    // empty, with a line in the log.
    const fs::path nowhere = fs::path(home.path()) / "missing" / "folder";
    EXPECT_FALSE(selector->writePresetArchive(nowhere.string()));
    EXPECT_NE(log.take().find("ERROR: could not create zip archive at"), std::string::npos);
    EXPECT_FALSE(fs::exists(nowhere / "Presets.zip"));
}

// The press is on row 1, the second of the selection, and must neither reorder nor reduce it: the
// items come out as 4, 1, 3.
TEST_F(SelectorDragTest, PlainDragCarriesEachSelectedFileInSelectionOrder)
{
    make(6);
    select({ 4, 1, 3 });
    const KT_Clipboard::Clipboard clipboard = drag(1, 0);
    ASSERT_EQ(clipboard.getItems().size(), 3u);
    const std::vector<int> order { 4, 1, 3 };
    // The expected type is computed the same way for any file, with kPatch where the path's type
    // is not known.
    const KT_Clipboard::Type expected
        = KT_Clipboard::typeForPath(rowPath(0), KT_Clipboard::kPatch).value_or(KT_Clipboard::kPatch);
    const vec2 origin = viewMan->localToGlobal({ 0, 0 });
    for (size_t k = 0; k < 3; ++k) {
        const KT_Clipboard::Item& item = clipboard.getItems()[k];
        EXPECT_EQ(item.getPath(), KT_Clipboard::Path(rowPath(order[k])));
        EXPECT_EQ(item.getEntries()[0].type, expected);
        EXPECT_EQ(*item.userValue<KT_Clipboard::DropSource>(KT_Clipboard::kUD_DropSource), KT_Clipboard::kInternal);
        EXPECT_EQ(position(item), (std::vector<float> { origin.x, origin.y })) << "vertical: the editor's origin";
    }
    EXPECT_EQ(selector->getAllowedOperations(), 55);
    EXPECT_EQ(selector->getDragLabel(), "main");
    EXPECT_EQ(selector->getDragLabelStyle(clipboard.getItems()[0], 0, 0).fontSize, selector->fontSize);
}

TEST_F(SelectorDragTest, HorizontalDragPositionsPointAtTheRowsIcon)
{
    // 30 rows do not fit into two columns of ten, so the bar takes a row and there are four
    // columns of nine.
    make(30, "horizontal", 2);
    selector->setFirstVisible(1);
    paint(*selector);
    // The position below depends on this count: at nine rows to a column row 12 is in column 1 at
    // row 3, at ten it would be at row 2.
    ASSERT_EQ(selector->getVisibleRows(), 9);
    select({ 12 });
    const KT_Clipboard::Clipboard clipboard = drag(12, 0);
    ASSERT_EQ(clipboard.getItems().size(), 1u);
    // Column 1 of the list, shown first: x = 10 + 1 * 150 + 8 - 150, y = 20 + 3 * 16 + 8.
    const vec2 expected = viewMan->localToGlobal({ 18, 76 });
    EXPECT_EQ(position(clipboard.getItems()[0]), (std::vector<float> { expected.x, expected.y }));
}

// Drops need the preset database: without it the editor blocks preset access.
TEST_F(SelectorDatabaseTest, DropsGoOnlyToASelectedFileFolderAndRevealTheNewFile)
{
    for (int i = 0; i < 30; ++i)
        PresetListTest::write(presets / "Drop" / (rowName(i) + ".z2i"), "x");
    // The list is put together by hand so that "Local" can be a folder that accepts drops. Its
    // folders and database are set before it is installed and its rows are read.
    auto made = std::make_unique<TestList>(viewMan.get(), "Presets", "main", 0);
    PresetRootFolder* root = made->createRootFolder();
    auto* local = static_cast<TakingFileFolder*>(
        root->addChild(std::make_unique<TakingFileFolder>("Local", (presets / "Drop").string())));
    root->addChild(std::make_unique<FixedFolder>("Favourites", std::vector<KT_Presets::PresetRecord> {}));
    made->setDatabase(db);
    TestList* list = &install(std::move(made));
    list->setSelectedFolder(list->getRootFolder()->find("Local"), false);
    ASSERT_EQ(list->getRows().size(), 30u);
    KT_View_PresetSelector* selector = &makeSelector({ 0, 0, 300, 160 });
    paint(*selector);

    KT_DragDrop::Session session;
    const KT_Clipboard::Type type = *KT_Clipboard::typeForPath(rowPath(0), KT_Clipboard::kPatch);
    session.getClipboard().addItem(KT_Clipboard::Item().addFile(rowPath(0), type));
    EXPECT_FALSE(viewMan->isPresetAccessBlocked());
    // Entering only sets the refusal as a starting value. The folder is first asked when the drag
    // is updated.
    selector->dragEntered(&session);
    EXPECT_EQ(session.getFeedback().text, "Not Allowed");
    EXPECT_EQ(selector->dragUpdated(&session).text, "Copy to Local") << "files from outside go to the folder";

    OtherInitiator other;
    // Until here the clipboard had no initiator, which counts as a drag from outside. With one,
    // its name decides: "Envelope" is refused, "main", the name this list was made with, is
    // accepted.
    session.getClipboard().setInitiator(&other);
    EXPECT_EQ(selector->dragUpdated(&session).operation, 0) << "a drag from another list's view";
    other.name = "main";
    EXPECT_EQ(selector->dragUpdated(&session).operation, KT_Clipboard::kOperationCopy);

    local = static_cast<TakingFileFolder*>(list->getRootFolder()->find("Local"));
    // P27 is already a row of the list, so it can be revealed. As the last of ten visible rows it
    // puts the start at 27 - 10 + 1 = 18.
    local->made = { (presets / "Drop/P27.z2i").string() };
    EXPECT_TRUE(selector->handleDrop(&session));
    EXPECT_TRUE(selector->isAnyPresetVisible(local->made)) << "the new file is scrolled into view";
    EXPECT_EQ(selector->getFirstVisible(), 18);
    local->made.clear();
    EXPECT_FALSE(selector->handleDrop(&session)) << "a drop that made nothing";

    // The favourites are records and not a directory, so the selector refuses both the feedback
    // and the drop.
    list->setSelectedFolder(list->getRootFolder()->find("Favourites"), false);
    EXPECT_EQ(selector->dragUpdated(&session).operation, 0) << "not a file folder";
    EXPECT_FALSE(selector->handleDrop(&session));
}

} // namespace
} // namespace kt_test
