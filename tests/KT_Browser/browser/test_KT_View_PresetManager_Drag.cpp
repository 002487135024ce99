/*
 * Plays the drag and drop side of the preset folder pane: hovering, automatic scrolling, dropping,
 * and dragging a folder out as an item or a file promise. Folders that accept everything stand in
 * for real ones, so a refusal must come from the pane and not from the row. A session carries the
 * pointer position and the clipboard with its initiator, and the pane works out the target row
 * from that position. Time comes from a clock that the tests move by hand, which makes the
 * scrolling repeatable.
 */
#include "PaneFixture.h"

namespace kt_test {
namespace {

// A folder that takes every drop with a copy and makes a file for every promise.
class TakingFolder : public FixedFolder {
public:
    explicit TakingFolder(std::string name)
        : FixedFolder(std::move(name), {})
    {
    }
    // The text contains the folder's name, so a test can tell from the answer which row was asked.
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session&) override
    {
        KT_DragDrop::DropFeedback feedback;
        feedback.text = "Copy to " + getName();
        feedback.operation = KT_Clipboard::kOperationCopy;
        return feedback;
    }
    // Counts the drop and returns a made-up path; no file is written.
    std::vector<std::string> handleDrop(KT_DragDrop::Session&) override
    {
        ++drops;
        return { "/dropped/" + getName() };
    }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before its path is returned.
    std::string fulfillPromise(const KT_Clipboard::Item&, int, const std::string& destination) override
    {
        const std::string path = destination + "/" + getName();
        std::ofstream(path) << "made";
        return path;
    }
    int drops = 0;
};

class PaneDragTest : public PaneDatabaseTest {
protected:
    // The pane's clock reads this value, so for the pane time stands still until a test adds to
    // it.
    std::chrono::steady_clock::time_point now {};

    /** "Presets" over the ready database with the folders T0 to T9 that take drops. */
    TestList& installTakingList(const std::string& module = "Presets", const std::string& shortName = "main")
    {
        auto taking = std::make_unique<TestList>(viewMan.get(), module, shortName, 0);
        PresetRootFolder* root = taking->createRootFolder();
        for (int i = 0; i < 10; ++i)
            root->addChild(std::make_unique<TakingFolder>("T" + std::to_string(i)));
        taking->setDatabase(db);
        return install(std::move(taking));
    }
    // Installs the hand-moved clock and paints once, so that the rows are laid out before a test
    // points at them. The clock refers to the fixture, not to a copy of the time.
    KT_View_PresetManager& makeDragPane(const std::string& module = "Presets")
    {
        KT_View_PresetManager& pane = makePane({ 0, 0, 200, 100 }, module);
        pane.setClock([this] { return now; });
        paintedNames(pane);
        return pane;
    }
    // Moves the session's pointer to x 20 and the given y, then returns the pane's answer. With 16
    // high rows and no scrolling, y 24 is row 1 and y 40 is row 2.
    static KT_DragDrop::DropFeedback hover(KT_View_PresetManager& pane, KT_DragDrop::Session& session, float y)
    {
        session.setPoint(20, y);
        return pane.dragUpdated(&session);
    }
};

TEST_F(PaneDragTest, HoveringAtTheTopScrollsUpOnlyWhenThereIsRoom)
{
    installTakingList();
    KT_View_PresetManager& pane = makeDragPane();
    KT_DragDrop::Session session;
    pane.dragEntered(&session);
    EXPECT_EQ(session.getFeedback().text, "Not Allowed");

    // y 3 is in the edge zone that can scroll up, but the first row is 0, so the row under the
    // pointer is asked instead.
    KT_DragDrop::DropFeedback answer = hover(pane, session, 3);
    EXPECT_EQ(answer.text, "Copy to T0") << "at the top of the list the row answers";
    EXPECT_EQ(pane.getDropTargetFolder()->getName(), "T0");
    EXPECT_EQ(pane.getAutoScroll(), 0);

    // With three rows hidden above, the same point now scrolls, and while it does so no drop is
    // offered.
    pane.setFirstRow(3);
    answer = hover(pane, session, 3);
    EXPECT_EQ(answer.text, "Not Allowed");
    EXPECT_EQ(answer.operation, 0);
    EXPECT_EQ(pane.getAutoScroll(), 1);
    // One row per tenth of a second until the top.
    std::vector<int> rows;
    // Ticks come 60 ms apart, so a step falls on every second one: 60 is too early, 120 moves from
    // 3 to 2, 240 to 1 and 360 to 0. The ticks after that check that it stops at the top.
    for (int tick = 0; tick < 12; ++tick) {
        now += std::chrono::milliseconds(60);
        pane.timer();
        rows.push_back(pane.getFirstRow());
    }
    EXPECT_EQ(rows, (std::vector<int> { 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0 }));

    // At the bottom edge the pane scrolls down, and leaving forgets the target and the scrolling.
    answer = hover(pane, session, 100 - 3);
    // The first row is 0 again and four of the ten rows are hidden below, so there is room to
    // scroll down.
    EXPECT_EQ(pane.getAutoScroll(), 2);
    pane.dragExited(&session);
    EXPECT_EQ(pane.getAutoScroll(), 0);
    EXPECT_EQ(pane.getDropTargetFolder(), nullptr);
}

TEST_F(PaneDragTest, DragsOfAnotherModuleAreRefused)
{
    installTakingList();
    installTakingList("Delay", "Delay");
    KT_View_PresetManager& presetsPane = makeDragPane();
    KT_View_PresetManager& delayPane = makeDragPane("Delay");
    KT_DragDrop::Session session;
    // The initiator is the pane where the drag began. The Delay pane belongs to another module, so
    // T1 is refused although it would accept.
    session.getClipboard().setInitiator(&delayPane);
    EXPECT_EQ(hover(presetsPane, session, 24).text, "Not Allowed");
    EXPECT_EQ(presetsPane.getDropTargetFolder(), nullptr);
    session.getClipboard().setInitiator(&presetsPane);
    EXPECT_EQ(hover(presetsPane, session, 24).text, "Copy to T1");
    // From outside the plug-in (no initiator) the row decides.
    session.getClipboard().setInitiator(nullptr);
    EXPECT_EQ(hover(presetsPane, session, 40).text, "Copy to T2");
}

TEST_F(PaneDragTest, DropGoesToTheRowUnderThePoint)
{
    TestList& taking = installTakingList();
    KT_View_PresetManager& pane = makeDragPane();
    KT_DragDrop::Session session;
    // No hover comes before the drop, so the target has to come from the session's own point: y 40
    // is row 2. The later y of 400 is below the pane and hits no row.
    session.setPoint(20, 40);
    EXPECT_TRUE(pane.handleDrop(&session));
    // The cast holds because the root's children were all made as TakingFolder.
    EXPECT_EQ(static_cast<TakingFolder*>(taking.getRootFolder()->find("T2"))->drops, 1);
    session.setPoint(20, 400);
    EXPECT_FALSE(pane.handleDrop(&session));
}

TEST_F(PaneDragTest, ADraggedFolderWritesItsItemWithThePositionOfItsRow)
{
    installTakingList();
    KT_View_PresetManager& pane = makeDragPane();
    // The press comes first because it picks the folder that writeItems puts on the clipboard.
    ASSERT_TRUE(pane.mouseDown(rowPoint(pane, 2), 0));
    KT_Clipboard::Clipboard clipboard;
    pane.writeItems(&clipboard);
    ASSERT_EQ(clipboard.getItems().size(), 1u);
    const auto* position = clipboard.getItems()[0].userValue<std::vector<float>>(KT_Clipboard::kUD_PathItemPosition);
    ASSERT_NE(position, nullptr);
    // The item carries a global position: x is where the text of a depth 1 row begins, 16 + 12 =
    // 28, and y is the middle of row 2, 32 + 8 = 40.
    const vec2 expected = viewMan->localToGlobal({ 1 * 16 + 12, 2 * 16 + 8 });
    EXPECT_EQ(*position, (std::vector<float> { expected.x, expected.y }));
    EXPECT_EQ(pane.getAllowedOperations(), 52);
    // The drag reports the list's short name, not "Presets", the name the pane was bound with.
    EXPECT_EQ(pane.getDragModuleName(), "main");
}

TEST_F(PaneDragTest, APromiseComesFromTheDraggedFolderAndNothingOnceItIsGone)
{
    TestList& taking = installTakingList();
    KT_View_PresetManager& pane = makeDragPane();
    const fs::path drop = fs::path(home.path()) / "Drop";
    fs::create_directories(drop);
    const KT_Clipboard::Path destination(drop.string());
    ASSERT_TRUE(pane.mouseDown(rowPoint(pane, 1), 0));
    KT_Clipboard::Item item;
    // A row clicked after the drag began (one that starts no drag) does not change what the promise makes.
    taking.getRootFolder()->find("T3")->setDraggable(false);
    EXPECT_FALSE(pane.mouseDown(rowPoint(pane, 3), 0));
    // The pressed folder and the dragged folder are kept apart: the press on T3 changes the first,
    // while the promise still belongs to T1.
    EXPECT_EQ(pane.getPressedFolder()->getName(), "T3");
    auto made = pane.promiseFile(item, KT_Clipboard::kFolder, destination);
    ASSERT_TRUE(made);
    EXPECT_EQ(fs::path(made->string()).filename(), "T1");
    EXPECT_EQ(pane.getLastPromisedPath(), made->string());
    // The file from the first promise is deleted so that the check for it below can detect a new
    // one.
    fs::remove(drop / "T1");
    // Once T1 has left the tree, the promise must come back empty instead of using the folder that
    // was dragged.
    taking.getRootFolder()->removeChild(taking.getRootFolder()->find("T1"));
    EXPECT_FALSE(pane.promiseFile(item, KT_Clipboard::kFolder, destination));
    EXPECT_FALSE(fs::exists(drop / "T1"));
    EXPECT_FALSE(pane.promiseData(item, KT_Clipboard::kFolder));
}

TEST_F(PaneDragTest, BlockedPresetAccessRefusesEveryDrop)
{
    installTakingList("Delay", "Delay");
    KT_View_PresetManager& pane = makeDragPane("Delay");
    // No "Presets" list with a ready database: preset files are not to be touched.
    KT_DragDrop::Session session;
    // T1 would answer with a copy, so an operation of 0 shows that the pane refused before asking
    // the row.
    EXPECT_EQ(hover(pane, session, 24).operation, 0);
    session.setPoint(20, 24);
    EXPECT_FALSE(pane.handleDrop(&session));
}

} // namespace
} // namespace kt_test
