// The copy and move commands behind paste and drop: free names, conflict
// modes, the database kept in step, and folders that must not be put into
// themselves or followed through links.
#include "PresetListDatabaseFixture.h"

#include "KT_ClipboardCommand.h"

using namespace kt_test;
using KT_Clipboard_Detail::Command;
using KT_Clipboard_Detail::CommandItem;

namespace {

// The tests rely on the fixture's tree holding Local/Bass/Sub.z2i and Local/Keys/Rhodes.z2i, which
// they use without writing them. makeList() has to run before list or db is used; the test of free
// names works on single items and goes without it.
class ClipboardCommandTest : public PresetListDatabase {
protected:
    fs::path local() const { return presets / "Local"; }
    fs::path user() const { return presets / "User"; }
    // Command takes boost paths while the tests build std::filesystem ones, so each path goes
    // across as a string. The order is kept, and the tests count on it when they index
    // getCommands().
    std::vector<boost::filesystem::path> paths(std::initializer_list<fs::path> list)
    {
        std::vector<boost::filesystem::path> out;
        for (const fs::path& p : list)
            out.emplace_back(p.string());
        return out;
    }
};

// Every name in the table is already taken in the User folder, so uniqueTarget() has to move on to
// a numbered one.
TEST_F(ClipboardCommandTest, FreeNamesCountFromThePlannedTarget)
{
    write(user() / "Pad 07.z2i", "x");
    write(user() / "Pad.z2i", "x");
    fs::create_directories(user() / "Bass");
    fs::create_directories(user() / "Favourites");
    // 200 letters plus " 2.z2i" stay below the 255 bytes that common file systems allow for one
    // name, so only maxNameLength could shorten it.
    const std::string longName(200, 'L');
    write(user() / (longName + ".z2i"), "x");
    struct Case {
        std::string name;
        int kind;
        unsigned long maxNameLength;
        std::string expected;
    };
    // A number at the end is counted on and keeps its width, so "07" becomes "08". A name without
    // a number goes on with 2 for files and folders but with 1 for a database folder.
    const std::vector<Case> cases = {
        { "Pad 07.z2i", CommandItem::kFile, 64, "Pad 08.z2i" },
        { "Pad.z2i", CommandItem::kFile, 64, "Pad 2.z2i" },
        { "Bass", CommandItem::kFolder, 64, "Bass 2" },
        { "Favourites", CommandItem::kDatabaseFolder, 64, "Favourites 1" },
        // No limit rather than no name at all.
        { longName + ".z2i", CommandItem::kFile, 0, longName + " 2.z2i" },
    };
    for (const Case& c : cases) {
        // The payload has to hold the alternative that belongs to the kind: an optional preset ID,
        // a bool or a folder pointer. Each branch builds a Payload itself, since the three types
        // have no common type for the conditional.
        const CommandItem::Payload payload = c.kind == CommandItem::kFile ? CommandItem::Payload(std::optional<int64_t>())
            : c.kind == CommandItem::kFolder                              ? CommandItem::Payload(false)
                                                                          : CommandItem::Payload((PresetFolder*)nullptr);
        CommandItem item("/elsewhere/" + c.name, (user() / c.name).string(), 1, c.kind, false, payload);
        // A finalTarget left from an earlier round must not become the base of the new name. If it
        // did, the results would be numbered after "earlier" and not after the planned target.
        item.finalTarget = (user() / "earlier").string();
        item.uniqueTarget(c.maxNameLength);
        EXPECT_EQ(fs::path(item.finalTarget).filename().string(), c.expected) << c.name;
    }
    // A trailing separator is dropped when a command is made.
    EXPECT_EQ(CommandItem("/a/Bass/", "/b/Bass/", 0, CommandItem::kFolder, false, false).finalTarget, "/b/Bass");
}

TEST_F(ClipboardCommandTest, PlanningMarksSameAndExistingTargets)
{
    makeList();
    write(user() / "Sub.z2i", "x");
    Command command(list.get());
    // The four paths give one case each, in this order: a file whose name is taken, a file whose
    // name is free, a file that already is its own target, and a folder.
    command.addPaths(paths({ local() / "Bass/Sub.z2i", local() / "Keys/Rhodes.z2i", user() / "Sub.z2i", local() / "Keys" }),
                     user().string());
    const auto& c = command.getCommands();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].conflict, CommandItem::kExists);
    EXPECT_TRUE(c[0].presetID());
    EXPECT_EQ(c[1].conflict, CommandItem::kFree);
    EXPECT_EQ(c[2].conflict, CommandItem::kSame);
    EXPECT_EQ(c[3].kind, CommandItem::kFolder);
    EXPECT_TRUE(c[3].folderKnown());
    // The payload of a folder holds no preset ID, so asking for one throws; callers have to look
    // at the kind first.
    EXPECT_THROW(c[3].presetID(), std::bad_variant_access);
    // Only kExists counts as a conflict. The file that is its own target is left out, and the
    // pointers lead into the command's own items rather than to copies.
    EXPECT_EQ(command.getConflicts(), std::vector<CommandItem*>({ &command.getCommands()[0] }));
}

// A.z2i is taken in User, and the first number to try for it is 2, which is also the name of the
// second, free file. The free file goes first and keeps "A 2", so the conflicting one ends up as
// "A 3".
TEST_F(ClipboardCommandTest, KeepBothCopiesTheFreeFileBeforeRenamingTheOther)
{
    makeList();
    write(local() / "Bass/A.z2i", mainPreset("A"));
    write(local() / "Bass/A 2.z2i", mainPreset("A"));
    write(user() / "A.z2i", mainPreset("old"));
    Command command(list.get());
    command.addPaths(paths({ local() / "Bass/A.z2i", local() / "Bass/A 2.z2i" }), user().string());
    ASSERT_EQ(command.getConflicts().size(), 1u);
    command.copy(KT_Clipboard_Detail::KeepBoth);
    // Had the conflicting one gone first it would have taken "A 2" and the free one would have failed.
    EXPECT_EQ(namesIn(user()), std::vector<std::string>({ "A 2.z2i", "A 3.z2i", "A.z2i" }));
    EXPECT_TRUE(command.getCommands()[0].ok);
    EXPECT_TRUE(command.getCommands()[1].ok);
    // The items stay in the order they were added, whatever order they are copied in, so index 0
    // is still A.z2i.
    EXPECT_EQ(fs::path(command.getCommands()[0].finalTarget).filename(), "A 3.z2i");
}

TEST_F(ClipboardCommandTest, SkipLeavesConflictsUntouchedAndStillCopiesOntoItself)
{
    makeList();
    write(user() / "Sub.z2i", mainPreset("old"));
    write(user() / "Own.z2i", mainPreset("own"));
    // Both passes work on the same folders, copy first. The names checked after the loop are
    // therefore the sum of the two: one new file from the copy and none from the move.
    for (const bool moving : { false, true }) {
        Command command(list.get());
        command.addPaths(paths({ local() / "Bass/Sub.z2i", user() / "Own.z2i" }), user().string());
        moving ? command.move(KT_Clipboard_Detail::Skip) : command.copy(KT_Clipboard_Detail::Skip);
        const CommandItem& conflicting = command.getCommands()[0];
        // A skipped item counts as done, not as failed, and its finalTarget stays the planned one.
        // In the moving pass its source must still be there as well.
        EXPECT_TRUE(conflicting.ok);
        EXPECT_EQ(conflicting.finalTarget, conflicting.target);
        EXPECT_TRUE(fs::exists(local() / "Bass/Sub.z2i"));
    }
    std::ifstream in(user() / "Sub.z2i");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("old"), std::string::npos);
    // The copy onto itself was made under a new name; the move onto itself did nothing.
    EXPECT_EQ(namesIn(user()), std::vector<std::string>({ "Own 2.z2i", "Own.z2i", "Sub.z2i" }));
}

// The existing folder is replaced as a whole and not merged: Old.z2i is gone afterwards, and the
// copy is named "Bass" and not "Bass 2".
TEST_F(ClipboardCommandTest, ReplaceTrashesTheExistingFolderAndCopiesUnderItsOwnName)
{
    makeList();
    write(user() / "Bass/Old.z2i", mainPreset("old"));
    Command command(list.get());
    command.addPaths(paths({ local() / "Bass" }), user().string());
    command.copy(KT_Clipboard_Detail::Replace);
    EXPECT_TRUE(command.getCommands()[0].ok);
    EXPECT_EQ(namesIn(user() / "Bass"), std::vector<std::string>({ "Sub.z2i" }));
}

// The copy gets a database row of its own, so the mark does not come along with the ID and has to
// be set again for the new one.
TEST_F(ClipboardCommandTest, ACopiedFavouriteKeepsItsMarkUnderItsNewID)
{
    makeList();
    const int64_t source = *db->findPresetIDForFile((local() / "Bass/Sub.z2i").string());
    db->setFavouriteMark(source, 1);
    Command command(list.get());
    command.addPaths(paths({ local() / "Bass/Sub.z2i" }), user().string());
    EXPECT_TRUE(command.copy(KT_Clipboard_Detail::None));
    const std::optional<int64_t> copy = db->findPresetIDForFile((user() / "Sub.z2i").string());
    ASSERT_TRUE(copy);
    EXPECT_NE(*copy, source);
    EXPECT_EQ(db->getFavouriteMark(*copy), 1);
}

// A copy whose mark the library does not take (here every new mark row fails) is kept and the missing mark said once.
TEST_F(ClipboardCommandTest, ACopiedFavouriteWhoseMarkIsRefusedIsReported)
{
    makeList();
    for (const char* name : { "Bass/Sub.z2i", "Keys/Rhodes.z2i" })
        ASSERT_TRUE(db->setFavouriteMark(*db->findPresetIDForFile((local() / name).string()), 1));
    // The trigger is made after the two source marks are set, because it would refuse those too.
    // RAISE(ABORT) fails the insert with an error, and as a TEMP trigger it is not stored in the
    // library's own file.
    KT_Sqlite::execute(db->getSqliteDatabase(), "CREATE TEMP TRIGGER refuseMarks BEFORE INSERT ON main.tagMap "
                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Boxes boxes;
    Command command(list.get());
    command.addPaths(paths({ local() / "Bass/Sub.z2i", local() / "Keys/Rhodes.z2i" }), user().string());
    EXPECT_TRUE(command.copy(KT_Clipboard_Detail::None));
    KT_Sqlite::execute(db->getSqliteDatabase(), "DROP TRIGGER temp.refuseMarks;");
    EXPECT_EQ(namesIn(user()), (std::vector<std::string> { "Rhodes.z2i", "Sub.z2i" })) << "the copies stay";
    const std::optional<int64_t> copy = db->findPresetIDForFile((user() / "Sub.z2i").string());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(db->getFavouriteMark(*copy));
    // Two marks were refused, yet there is one box for the whole command.
    EXPECT_EQ(boxes.shown, (std::vector<std::string> { "Pasting presets failed!|The presets were copied without their "
                                                       "favourite marks: the preset library could not take them now." }));
}

// Sub.z2i finds its name free and Rhodes.z2i finds it taken. Both keep their IDs, so what the
// database holds under an ID stays with the preset; for the renamed one the name in the database
// follows the new file name without its extension.
TEST_F(ClipboardCommandTest, AMoveKeepsThePresetIDAndARenamedTargetRenamesIt)
{
    makeList();
    const int64_t sub = *db->findPresetIDForFile((local() / "Bass/Sub.z2i").string());
    const int64_t rhodes = *db->findPresetIDForFile((local() / "Keys/Rhodes.z2i").string());
    write(user() / "Rhodes.z2i", mainPreset("there"));
    db->addPresetsInFolder(user().string());
    Command command(list.get());
    command.addPaths(paths({ local() / "Bass/Sub.z2i", local() / "Keys/Rhodes.z2i" }), user().string());
    EXPECT_TRUE(command.move(KT_Clipboard_Detail::KeepBoth));
    EXPECT_FALSE(fs::exists(local() / "Bass/Sub.z2i"));
    EXPECT_EQ(db->findPresetIDForFile((user() / "Sub.z2i").string()), sub);
    EXPECT_EQ(db->getPreset(sub)->dbPath, "/User");
    EXPECT_EQ(db->findPresetIDForFile((user() / "Rhodes 2.z2i").string()), rhodes);
    EXPECT_EQ(db->getPreset(rhodes)->name, "Rhodes 2");
}

// The selection is checked as a database path, "/User/Keys", and not as a path on disk.
TEST_F(ClipboardCommandTest, AMovedFolderIsSelected)
{
    makeList();
    Command command(list.get());
    command.addPaths(paths({ local() / "Keys" }), user().string());
    EXPECT_TRUE(command.move(KT_Clipboard_Detail::None));
    EXPECT_TRUE(fs::exists(user() / "Keys/Rhodes.z2i"));
    EXPECT_EQ(list->getSelectedFolderPath(), "/User/Keys");
}

// Empty and Tree/Hollow hold no files, so they arrive only if folders are made for their own sake
// and not just on the way to a file.
TEST_F(ClipboardCommandTest, AnEmptyFolderIsCopiedAndNestedFoldersComeAlong)
{
    makeList();
    fs::create_directories(local() / "Empty");
    write(local() / "Tree/Inner/Deep/P.z2i", mainPreset("p"));
    fs::create_directories(local() / "Tree/Hollow");
    Command command(list.get());
    command.addPaths(paths({ local() / "Empty", local() / "Tree" }), user().string());
    EXPECT_TRUE(command.copy(KT_Clipboard_Detail::None));
    EXPECT_TRUE(fs::is_directory(user() / "Empty"));
    EXPECT_TRUE(fs::is_directory(user() / "Tree/Hollow"));
    EXPECT_TRUE(fs::exists(user() / "Tree/Inner/Deep/P.z2i"));
    EXPECT_TRUE(db->findPresetIDForFile((user() / "Tree/Inner/Deep/P.z2i").string()));
}

TEST_F(ClipboardCommandTest, AFolderIsNeverPutIntoItself)
{
    for (const bool withDatabase : { true, false }) {
        std::unique_ptr<TestList> plain;
        // plain owns the list without a database and has to live as long as target points to it;
        // in the other pass it stays null.
        ModulePresetList* target = withDatabase ? &makeList() : (plain = makeFileList()).get();
        for (const bool moving : { false, true }) {
            Command command(target);
            command.addPaths(paths({ local() / "Keys" }), (local() / "Keys").string());
            // Bass/Sub does not exist as a folder, only Sub.z2i does, so the refusal has to come
            // from comparing the paths. Otherwise Bass would be copied into a part of itself.
            command.addPaths(paths({ local() / "Bass" }), (local() / "Bass/Sub").string());
            moving ? command.move(KT_Clipboard_Detail::None) : command.copy(KT_Clipboard_Detail::None);
            // Onto itself is a copy beside it; into a folder below it is refused.
            EXPECT_FALSE(command.getCommands()[1].ok) << withDatabase << moving;
            EXPECT_FALSE(fs::exists(local() / "Bass/Sub/Bass"));
            // The passes share one tree, and an earlier one may have changed where Keys stands, so
            // either place will do. What matters is that Rhodes.z2i is never lost.
            EXPECT_TRUE(fs::exists(local() / "Keys/Rhodes.z2i") || fs::exists(local() / "Keys 2/Rhodes.z2i"));
        }
    }
}

TEST_F(ClipboardCommandTest, ALinkToAFolderIsNotFollowedWhenAFolderIsExpanded)
{
    makeList();
    write(local() / "Loop/P.z2i", mainPreset("p"));
    // The link leads back to the folder that holds it, so following it would go round without end.
    // The copy leaves the link itself out too.
    fs::create_directory_symlink(local() / "Loop", local() / "Loop/Again");
    Command command(list.get());
    command.addPaths(paths({ local() / "Loop" }), user().string());
    EXPECT_TRUE(command.copy(KT_Clipboard_Detail::None));
    EXPECT_EQ(namesIn(user() / "Loop"), std::vector<std::string>({ "P.z2i" }));
}

TEST_F(ClipboardCommandTest, ADatabaseFolderIsCopiedAsAFolderOfItsPresets)
{
    makeList();
    const int64_t sub = *db->findPresetIDForFile((local() / "Bass/Sub.z2i").string());
    const int64_t rhodes = *db->findPresetIDForFile((local() / "Keys/Rhodes.z2i").string());
    // The two presets come from different folders on disk but land side by side in one new folder.
    FixedFolder favourites("Favourites", { *db->getPreset(sub), *db->getPreset(rhodes) });
    // An existing Favourites folder is reported as a conflict, yet even with mode None the copy
    // goes beside it as "Favourites 1" and does not fail.
    fs::create_directories(user() / "Favourites");
    Command command(list.get());
    command.addDatabaseFolder(&favourites, user().string());
    ASSERT_EQ(command.getConflicts().size(), 1u);
    EXPECT_TRUE(command.copy(KT_Clipboard_Detail::None));
    EXPECT_EQ(namesIn(user() / "Favourites 1"), std::vector<std::string>({ "Rhodes.z2i", "Sub.z2i" }));
    // Without a database there is nothing to list: the command fails.
    std::unique_ptr<TestList> plain = makeFileList();
    Command none(plain.get());
    none.addDatabaseFolder(&favourites, user().string());
    none.copy(KT_Clipboard_Detail::None);
    EXPECT_FALSE(none.getCommands()[0].ok);
}

} // namespace
