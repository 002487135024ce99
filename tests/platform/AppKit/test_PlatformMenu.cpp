/*
 * Builds menus from a flat table of entries, then changes which entries show while Option is held,
 * first by direct calls to a tracker and then through a delegate driven by a run loop. All the
 * tests share one table, and an item's tag is its entry's index there. So tag 4 finds the entry
 * shown only with Option, and tag 7 the one that Option hides.
 */
#include "PlatformMenu.h"
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

std::vector<MenuTableEntry> sampleTable()
{
    // The second field mixes flags with the number of the menu an entry belongs to. "More" opens
    // menu 7 through its third field, and "Inner" and "Expert" carry 7 to land in it. A row
    // inserted in the middle shifts the tags after it and breaks the lookups below.
    return {
        {}, // entry 0 is not shown
        { "Copy", 0, 0, nullptr },
        { "More", kMenuOpensSubmenu, 7, nullptr },
        { "Inner", 7, 0, nullptr },
        { "Expert", 7 | kMenuOptionOnly, 0, nullptr },
        { nullptr, kMenuSeparator, 0, nullptr },
        { nullptr, kMenuChecked | kMenuDisabled, 0, nullptr },
        { "Simple", kMenuHiddenWithOption, 0, nullptr },
        { "Orphan", 9, 0, nullptr }, // menu 9 was never opened
    };
}

} // namespace

TEST(PlatformMenu, BuildsTheTreeFromTheFlatTable)
{
    const std::vector<MenuTableEntry> table = sampleTable();
    // Entry 3 is "Inner", so the item to place has to be found inside the submenu and not at the
    // root.
    BuiltMenu built = buildMenuFromTable(table, 3);
    Menu& root = *built.root;
    EXPECT_EQ(root.title(), "y-zo Menu");
    EXPECT_FALSE(root.autoenablesItems);
    // Nine rows leave six root items: row 0 is dropped, and rows 3 and 4 move into the submenu of
    // "More".
    ASSERT_EQ(root.items().size(), 6u);
    EXPECT_EQ(root.items()[0]->title(), "Copy");
    EXPECT_EQ(root.items()[0]->tag, 1);
    ASSERT_TRUE(root.items()[1]->submenu);
    const Menu& sub = *root.items()[1]->submenu;
    ASSERT_EQ(sub.items().size(), 2u);
    EXPECT_EQ(sub.items()[0]->title(), "Inner");
    EXPECT_TRUE(sub.items()[1]->hidden) << "Option-only entries start hidden";
    EXPECT_TRUE(root.items()[2]->isSeparator());
    // Without the separator flag a null title still makes an item, with placeholder text, and its
    // check and disabled flags apply.
    EXPECT_EQ(root.items()[3]->title(), "<nullptr>");
    EXPECT_TRUE(root.items()[3]->on);
    EXPECT_FALSE(root.items()[3]->enabled);
    EXPECT_FALSE(root.items()[4]->hidden);
    EXPECT_EQ(root.items()[5]->title(), "Orphan") << "an entry of an unopened menu goes to the root";
    EXPECT_EQ(built.itemToPlace, sub.items()[0].get()) << "the selected entry, placed under the pointer";
    EXPECT_EQ(root.findItemWithTag(4), sub.items()[1].get()) << "searched depth-first in the submenus";
    // The same tag gives null here because this lookup stays on the menu's own level.
    EXPECT_EQ(root.itemWithTag(4), nullptr);
    EXPECT_EQ(buildMenuFromTable(table, 0).itemToPlace, nullptr);
}

TEST(PlatformMenu, OptionShowsOptionOnlyEntriesAndHidesTheOthersAndReleaseReverses)
{
    const std::vector<MenuTableEntry> table = sampleTable();
    BuiltMenu built = buildMenuFromTable(table, 0);
    Menu& root = *built.root;
    MenuItem* expert = root.findItemWithTag(4);
    MenuItem* simple = root.findItemWithTag(7);
    MenuOptionTracker tracker;
    const int layouts = root.layoutCount();
    // A new tracker assumes Option is up, which matches the state the menu was built in.
    EXPECT_FALSE(tracker.update(root, table, false)) << "no change, nothing applied";
    EXPECT_EQ(root.layoutCount(), layouts);

    EXPECT_TRUE(tracker.update(root, table, true));
    EXPECT_FALSE(expert->hidden);
    EXPECT_TRUE(simple->hidden);
    EXPECT_GT(root.layoutCount(), layouts) << "the open menu lays itself out anew";
    EXPECT_EQ(root.items().back()->title(), "Orphan") << "the last item is back in place";

    EXPECT_TRUE(tracker.update(root, table, false));
    EXPECT_TRUE(expert->hidden);
    EXPECT_FALSE(simple->hidden);
}

TEST(PlatformMenu, TheDelegateAppliesOptionBeforeEachWaitWhileTheMenuTracks)
{
    const std::vector<MenuTableEntry> table = sampleTable();
    BuiltMenu built = buildMenuFromTable(table, 0);
    MenuItem* expert = built.root->findItemWithTag(4);
    bool option = false;
    // The lambda reads the variable by reference, so the test can press and release Option while
    // the loop runs.
    MenuDelegate delegate(table, [&] { return option; });
    delegate.menuWillOpen(built.root);
    ASSERT_TRUE(delegate.isObserving());
    EXPECT_TRUE(expert->hidden);

    // The menu's nested loop: a tracking timer presses Option, the next wait sees it applied.
    RunLoop& loop = RunLoop::current();
    int ticks = 0;
    bool shownBeforeWait = false;
    RunLoopTimer press(RunLoop::now(), 0.01, [](RunLoopTimer&, void* ctx) { ++*static_cast<int*>(ctx); }, &ticks);
    loop.addTimer(press, RunLoopMode::EventTracking);
    // Option goes down at tick 1 and the result is read from tick 3 on. The passes in between let
    // the delegate's observer run, whichever of the two observers is called first.
    RunLoopObserver check([&] {
        if (ticks == 1)
            option = true;
        if (ticks >= 3) {
            shownBeforeWait = !expert->hidden;
            loop.stop();
        }
    });
    loop.addObserver(check, RunLoopMode::EventTracking);
    // The observer normally stops this run after a few ticks; the 60 seconds only bound a failing
    // run, which leaves shownBeforeWait false.
    loop.runFor(60.0, RunLoopMode::EventTracking);
    EXPECT_TRUE(shownBeforeWait);
    option = false;
    // The observers run before a wait; a pass that overruns a short run's end has none, so pump a while.
    const double deadline = RunLoop::now() + 60;
    while (!expert->hidden && RunLoop::now() < deadline)
        loop.runFor(0.02, RunLoopMode::EventTracking);
    EXPECT_TRUE(expert->hidden) << "released: hidden again";
    loop.removeTimer(press, RunLoopMode::EventTracking);

    delegate.menuDidClose();
    EXPECT_FALSE(delegate.isObserving());
    // Pressing Option again after the close would reveal the entry in the next run if the delegate
    // were still observing.
    option = true;
    loop.runFor(0.02, RunLoopMode::EventTracking);
    EXPECT_TRUE(expert->hidden) << "closed: no more updates";
}
