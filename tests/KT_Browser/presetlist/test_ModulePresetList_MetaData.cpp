// Tags with their exclusivity rules and the category limit, author and bank
// renames, the favourites import, stepping across folders and the count
// refresh, over a scanned database.
#include "PresetListDatabaseFixture.h"

#include "KT_ArchiveJobs.h"
#include "KT_Clipboard.h"
#include "KT_Dialog.h"
#include "KT_DragDrop.h"
#include "PresetTagFolders.h"
#include "KT_PresetMetaData.h"
#include "KT_ProcessDescription.h"
#include "KT_Tags.h"
#include "PresetMetaDataFolders.h"

#include <cstring>

using namespace kt_test;

namespace {

// Pairs in "Character", two sub-categories of seven tags in "Categories".
class TaggedDatabase : public PresetListDatabase {
protected:
    std::vector<std::string> shown;
    std::vector<std::string> asked;
    std::string answer = "Cancel";

    std::string tagDefinitions() const override
    {
        return "Favourites: 5\nCategories:\n'Bass: B1, B2, B3, B4, B5, B6, B7, Lead: L1, L2, L3, L4, L5, L6, L7'\n"
               "Character:\n'Warm, Cold, Bright, Dark'\n";
    }
    void SetUp() override
    {
        PresetListDatabase::SetUp();
        KT_Dialog::setAnswerer([this](const std::string& title, const std::string& text, int buttons, int) {
            shown.push_back(title + "|" + text);
            return buttons & -buttons;
        });
        answerQuestions(asked, answer);
        makeList();
    }
    void TearDown() override
    {
        KT_Dialog::setAnswerer(nullptr);
        KT_FileArchive::setMessageBoxFunction(nullptr);
        PresetListDatabase::TearDown();
    }
    int64_t tag(const char* category, const char* name) { return tagID(category, name); }
    int64_t id(const std::string& relative) { return *db->findPresetIDForFile((presets / relative).string()); }
    std::vector<int64_t> tagsOf(int64_t presetID)
    {
        std::vector<int64_t> all;
        const auto meta = db->getMetaData(presetID);
        for (const auto& [category, ids] : meta->tagsByCategory)
            all.insert(all.end(), ids.begin(), ids.end());
        std::sort(all.begin(), all.end());
        return all;
    }
};

TEST_F(TaggedDatabase, PairsAndSubCategoriesExcludeTheirOtherTags)
{
    const int64_t sub = id("Local/Bass/Sub.z2i");
    ASSERT_TRUE(list->addTag(sub, tag("Character", "Warm"), 1));
    ASSERT_TRUE(list->addTag(sub, tag("Character", "Cold"), 1));
    ASSERT_TRUE(list->addTag(sub, tag("Character", "Cold"), 1));
    EXPECT_EQ(tagsOf(sub), std::vector<int64_t> { tag("Character", "Cold") });
    // Mode 1 rewrites the file's header after each change.
    EXPECT_EQ(list->rewritten, (std::vector<int64_t> { sub, sub, sub }));

    // The first tag of a sub-category stands for all of it.
    const int64_t first = db->getTagsDescription().findGroupForTag(tag("Bass", "B2"))->tags.front().tagID;
    ASSERT_TRUE(list->addTag(sub, tag("Bass", "B2"), 0));
    ASSERT_TRUE(list->addTag(sub, tag("Bass", "B3"), 0));
    ASSERT_TRUE(list->addTag(sub, first, 0));
    EXPECT_EQ(tagsOf(sub), (std::vector<int64_t> { first, tag("Character", "Cold") }));
    ASSERT_TRUE(list->addTag(sub, tag("Bass", "B4"), 0));
    EXPECT_EQ(tagsOf(sub), (std::vector<int64_t> { tag("Bass", "B4"), tag("Character", "Cold") }));
}

TEST_F(TaggedDatabase, TheEleventhCategoryTagIsRefused)
{
    const int64_t sub = id("Local/Bass/Sub.z2i");
    const int64_t rhodes = id("Local/Keys/Rhodes.z2i");
    for (const char* name : { "B2", "B3", "B4", "B5", "B6", "B7" })
        for (int64_t preset : { sub, rhodes })
            ASSERT_TRUE(list->addTag(preset, tag("Bass", name), 0)) << name;
    for (const char* name : { "L2", "L3", "L4", "L5" })
        for (int64_t preset : { sub, rhodes })
            ASSERT_TRUE(list->addTag(preset, tag("Lead", name), 0)) << name;
    EXPECT_FALSE(list->addTag(sub, tag("Lead", "L6"), 2));
    EXPECT_EQ(shown, std::vector<std::string> { "Tag could not be set!|Preset exceeded maximum number of category tags." });
    // Character is no sub-category of "Categories": never limited.
    EXPECT_TRUE(list->addTag(sub, tag("Character", "Dark"), 0));

    shown.clear();
    const std::vector<std::string> both
        = { (presets / "Local/Bass/Sub.z2i").string(), (presets / "Local/Keys/Rhodes.z2i").string() };
    EXPECT_EQ(list->addTagToPresets(both, tag("Lead", "L7")), 2);
    EXPECT_EQ(shown, std::vector<std::string> { "Tag could not be set!|Some presets exceeded maximum number of "
                                                "category tags." });
    shown.clear();
    EXPECT_EQ(list->addTagToPresets({ both[0] }, tag("Lead", "L7")), 1);
    EXPECT_EQ(shown, std::vector<std::string> { "Tag could not be set!|Preset exceeded maximum number of category tags." });
}

TEST_F(TaggedDatabase, AFavouritesFileOfAnotherProductLeavesEveryMark)
{
    const int64_t sub = id("Local/Bass/Sub.z2i");
    const int64_t rhodes = id("Local/Keys/Rhodes.z2i");
    KT_ProcessDescription description {};
    vi->getProcessDescription(description);
    const std::string file = home.path() + "/Marks.yzo-fav";
    db->setFavouriteMark(sub, 3);
    ASSERT_FALSE(db->writeFavouritesFile(file, description.manufacturer, description.main, description.sub, 3));
    const std::string foreign = home.path() + "/Foreign.yzo-fav";
    ASSERT_FALSE(db->writeFavouritesFile(foreign, description.manufacturer, description.main, "Other", 3));

    db->setFavouriteMark(sub, 2);
    db->setFavouriteMark(rhodes, 3);
    list->importFavourites(foreign, true, std::nullopt, std::nullopt);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Error during importing Favourites file|", 0), 0u);
    EXPECT_EQ(db->getFavouriteMark(sub), 2);
    EXPECT_EQ(db->getFavouriteMark(rhodes), 3);

    // Replacing mark 3 clears only mark 3, then applies the file's.
    list->importFavourites(file, true, 3, 3);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(db->getFavouriteMark(sub), 3);
    EXPECT_FALSE(db->getFavouriteMark(rhodes));
}

TEST_F(TaggedDatabase, SteppingCrossesFoldersAndWraps)
{
    write(presets / "Local/Bass/Wobble.z2i", mainPreset("A"));
    db->addPreset((presets / "Local/Bass/Wobble.z2i").string(), 0, false);
    list->setSelectedFolder(folder("/Local/Bass"), false);
    list->loadPreset(*list->findPresetItemByPath((presets / "Local/Bass/Wobble.z2i").string()));
    // The last of Bass: the next folder with presets is Keys.
    EXPECT_EQ(list->loadNextPreset(), 0);
    EXPECT_EQ(list->getCurrentPresetName(), "Rhodes");
    EXPECT_EQ(list->getSelectedFolderPath(), "/Local/Keys");
    // Back into Bass at its last row.
    EXPECT_EQ(list->loadPreviousPreset(), 1);
    EXPECT_EQ(list->getCurrentPresetName(), "Wobble");
    EXPECT_EQ(list->loadPreviousPreset(), 0);
    EXPECT_EQ(list->getCurrentPresetName(), "Sub");
    // The very first preset: previous wraps to the last preset of the tree.
    EXPECT_EQ(list->loadPreviousPreset(), -1);
    EXPECT_EQ(list->getCurrentPresetName(), "Rhodes");

    // While the database opens, stepping does nothing.
    db->impl().mState = 1;
    const std::vector<std::string> loads = list->loads;
    EXPECT_EQ(list->loadNextPreset(), -1);
    EXPECT_EQ(list->loads, loads);
    db->impl().mState = 6;
}

TEST_F(TaggedDatabase, TheCountRefreshStopsAfterItsTimeSlice)
{
    for (const char* name : { "A", "B", "C", "D" })
        fs::create_directories(presets / "Local" / name);
    list->rebuildDBFolders();
    db->refreshFolders();
    list->handlePresetFoldersChanged(db.get(), true);
    // Every call of the clock takes 6 ms.
    auto now = std::chrono::steady_clock::time_point();
    list->setCountRefreshClock([&] {
        now += std::chrono::milliseconds(6);
        return now;
    });
    std::vector<PresetFolder*> shownFolders;
    list->getRootFolder()->forEachFolder([&](PresetFolder& f) {
        // The display root itself is no row of the folder manager.
        if (f.isRoot())
            return;
        f.setCountStale();
        if (f.getName() != "D") {
            f.setShown(true);
            shownFolders.push_back(&f);
        }
    });
    list->setCountRefreshState(1);
    ASSERT_TRUE(list->refreshFolderCounts(true));
    // Two refreshes fit: the second ends 12 ms after the start.
    const auto stale = [&] {
        return std::count_if(shownFolders.begin(), shownFolders.end(), [](PresetFolder* f) { return f->isCountStale(); });
    };
    const auto left = stale();
    EXPECT_GT(left, 0);
    EXPECT_EQ(list->getCountRefreshState(), 2);
    while (list->refreshFolderCounts(true)) {
    }
    EXPECT_EQ(stale(), 0);
    // D is not shown and stays stale; the refresh has nothing more to do.
    EXPECT_TRUE(folder("/Local/D")->isCountStale());
    EXPECT_FALSE(list->refreshFolderCounts(true));
    EXPECT_EQ(list->getCountRefreshState(), 2);
}

// A refresh left waiting for hidden stale folders runs on every editor tick: while no folder changes it walks
// no tree and reads no clock; a shown folder made stale, or a hidden one shown, gets its count at the next call.
TEST_F(TaggedDatabase, AWaitingCountRefreshDoesNoWorkUntilAFolderChanges)
{
    for (const char* name : { "A", "B", "C", "D" })
        fs::create_directories(presets / "Local" / name);
    list->rebuildDBFolders();
    db->refreshFolders();
    list->handlePresetFoldersChanged(db.get(), true);
    int clockReads = 0;
    list->setCountRefreshClock([&] {
        ++clockReads;
        return std::chrono::steady_clock::time_point();
    });
    list->getRootFolder()->forEachFolder([&](PresetFolder& f) {
        f.setCountStale();
        f.setShown(f.getName() != "D");
    });
    list->setCountRefreshState(1);
    ASSERT_TRUE(list->refreshFolderCounts(true));
    ASSERT_TRUE(folder("/Local/D")->isCountStale());
    ASSERT_FALSE(folder("/Local/A")->isCountStale());

    const int readsWhenWaiting = clockReads;
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_FALSE(list->refreshFolderCounts(true));
    EXPECT_EQ(clockReads, readsWhenWaiting) << "an idle call visited the folders";
    EXPECT_EQ(list->getCountRefreshState(), 2);

    folder("/Local/A")->setCountStale();
    EXPECT_TRUE(list->refreshFolderCounts(true));
    EXPECT_FALSE(folder("/Local/A")->isCountStale());

    folder("/Local/D")->setShown(true);
    EXPECT_TRUE(list->refreshFolderCounts(true));
    EXPECT_FALSE(folder("/Local/D")->isCountStale());
    EXPECT_EQ(list->getCountRefreshState(), 0);
}

} // namespace

namespace {

// Renaming an author across presets: a taken name asks to merge, and every preset whose value changed gets its
// file's header rewritten, inside the display root or not.
TEST_F(TaggedDatabase, RenamingAnAuthorMergesOnlyWhenAskedAndRewritesEveryChangedHeader)
{
    write(presets / "User/Pluck.z2i", mainPreset("A"));
    db->addPreset((presets / "User/Pluck.z2i").string(), 0, false);
    const int64_t sub = id("Local/Bass/Sub.z2i");
    const int64_t rhodes = id("Local/Keys/Rhodes.z2i");
    const int64_t pluck = id("User/Pluck.z2i");
    auto* authors = static_cast<PresetAuthorParentFolder*>(
        list->getRootFolder()->addChild(std::make_unique<PresetAuthorParentFolder>("Author")));
    authors->rebuildChildren();
    list->setDisplayRootFolder(folder("/Local"), false);
    list->setSelectedFolder(folder("/Author/A"), false);
    const auto author = [&](int64_t presetID) { return db->getMetaData(presetID)->author; };

    // B exists: "Cancel" changes nothing.
    answer = "Cancel";
    EXPECT_FALSE(list->ModulePresetList::renameMetaDataValue(1, "A", "B"));
    EXPECT_EQ(asked, std::vector<std::string> { "Same Author|There is already a Author named 'B'|Cancel|Merge" });
    EXPECT_EQ(author(sub), "A");
    EXPECT_TRUE(list->rewritten.empty());

    // "Merge": every A becomes B, Pluck (outside the display root) too, and each changed file is rewritten.
    answer = "Merge";
    EXPECT_TRUE(list->ModulePresetList::renameMetaDataValue(1, "A", "B"));
    EXPECT_EQ(author(sub), "B");
    EXPECT_EQ(author(pluck), "B");
    EXPECT_EQ(author(rhodes), "B");
    std::vector<int64_t> rewritten = list->rewritten;
    std::sort(rewritten.begin(), rewritten.end());
    std::vector<int64_t> changed = { sub, pluck };
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(rewritten, changed);
    EXPECT_EQ(list->getSelectedFolderPath(), "/Author/B");

    // A new name asks nothing; the header on disk carries it.
    asked.clear();
    list->rewritten.clear();
    list->rewriteReally = true;
    EXPECT_TRUE(list->ModulePresetList::renameMetaDataValue(1, "B", "Carol"));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(author(rhodes), "Carol");
    std::ifstream in(presets / "User/Pluck.z2i");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Author:\n'Carol'"), std::string::npos) << text;
    EXPECT_NE(text.find("#KT=Test\n#cm=main\n"), std::string::npos) << text;

    // Not a renamable field, or no ready database: nothing.
    EXPECT_FALSE(list->ModulePresetList::renameMetaDataValue(2, "Carol", "Dan"));
    db->impl().mState = 3;
    EXPECT_FALSE(list->ModulePresetList::renameMetaDataValue(1, "Carol", "Dan"));
    db->impl().mState = 6;
    EXPECT_EQ(author(rhodes), "Carol");
}

} // namespace

namespace {

TEST_F(TaggedDatabase, DroppedPresetsGetATagAddedOrTheirCategoryChanged)
{
    write(presets / "Local/Bass/Wobble.z2i", mainPreset("A"));
    db->addPreset((presets / "Local/Bass/Wobble.z2i").string(), 0, false);
    const std::vector<std::string> files = { (presets / "Local/Bass/Sub.z2i").string(),
                                             (presets / "Local/Keys/Rhodes.z2i").string(),
                                             (presets / "Local/Bass/Wobble.z2i").string() };
    auto tags = std::make_unique<TagsParentFolder>();
    auto* l2 = static_cast<PresetTagFolder*>(tags->addChild(std::make_unique<PresetTagFolder>(tag("Lead", "L2"), "L2")));
    auto* untagged = static_cast<PresetUntaggedFolder*>(tags->addChild(std::make_unique<PresetUntaggedFolder>()));
    list->getRootFolder()->addChild(std::move(tags));
    KT_DragDrop::Session session;
    // What the pane shows for the feedback.
    const auto shown = [&](const KT_DragDrop::DropFeedback& feedback) {
        session.setFeedback(feedback);
        return session.getString();
    };
    const auto drag = [&](int modifiers) {
        session.getClipboard().clear();
        session.getClipboard().setOperations(KT_DragDrop::kOperationPrivateA | KT_DragDrop::kOperationPrivateB);
        session.setModifierFlags(modifiers);
        for (const std::string& file : files) {
            KT_Clipboard::Item item;
            item.addFile(file, KT_Clipboard::kZ2IPreset);
            item.addModuleInfo(*list);
            session.getClipboard().addItem(std::move(item));
        }
    };

    // One of three carries the tag: two to add, and only adding is offered.
    ASSERT_TRUE(list->addTag(id("Local/Bass/Sub.z2i"), tag("Lead", "L2"), 0));
    drag(KT_DragDrop::kModifierOption);
    KT_DragDrop::DropFeedback feedback = l2->getDropOperation(session);
    EXPECT_EQ(feedback.validItems, 2);
    EXPECT_EQ(feedback.operation, KT_DragDrop::kOperationPrivateB);
    EXPECT_EQ(shown(feedback), "Add Tag L2");

    // None carries it: Option asks for the change, which first takes every tag of the sibling sub-categories.
    db->removeTag(id("Local/Bass/Sub.z2i"), tag("Lead", "L2"));
    ASSERT_TRUE(list->addTag(id("Local/Keys/Rhodes.z2i"), tag("Bass", "B3"), 0));
    ASSERT_TRUE(list->addTag(id("Local/Keys/Rhodes.z2i"), tag("Character", "Warm"), 0));
    drag(0);
    EXPECT_EQ(l2->getDropOperation(session).operation, KT_DragDrop::kOperationPrivateB);
    drag(KT_DragDrop::kModifierOption);
    feedback = l2->getDropOperation(session);
    EXPECT_EQ(feedback.validItems, 3);
    EXPECT_EQ(feedback.operation, KT_DragDrop::kOperationPrivateA);
    EXPECT_EQ(shown(feedback), "Change Tag To L2");
    EXPECT_EQ(l2->handleDrop(session), files);
    EXPECT_EQ(tagsOf(id("Local/Keys/Rhodes.z2i")), (std::vector<int64_t> { tag("Lead", "L2"), tag("Character", "Warm") }));

    // All carry it now.
    feedback = l2->getDropOperation(session);
    EXPECT_EQ(feedback.validItems, 0);
    EXPECT_EQ(feedback.operation, KT_DragDrop::kOperationNone);
    EXPECT_EQ(shown(feedback), "Presets have already Tag L2");

    // "[no Tags]" takes every category tag away; the first category's ("Favourites") marks are no tags here.
    feedback = untagged->getDropOperation(session);
    EXPECT_EQ(feedback.validItems, 3);
    EXPECT_EQ(shown(feedback), "Remove All Tags");
    EXPECT_EQ(untagged->handleDrop(session), files);
    for (const std::string& file : files)
        EXPECT_TRUE(tagsOf(*db->findPresetIDForFile(file)).empty()) << file;
    EXPECT_EQ(untagged->getDropOperation(session).text, "Not Allowed");
}

} // namespace
