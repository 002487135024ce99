/*
 * Tests the folders for one tag, for untagged presets and for duplicate names: what they list and
 * count, and which notifications make a count stale. The setup adds two presets with the same
 * name, gives the base fixture's presets their tags by ID and then builds the folders by hand
 * under the list's root. The tests read the folders, move the display root or send a notification,
 * then read again.
 */
#include "PresetListDatabaseFixture.h"

#include "PresetTagFolders.h"

using namespace kt_test;

namespace {

// Sorted, so the comparisons don't depend on the order a folder delivers; equal names are all
// kept, as the two Twins require.
std::vector<std::string> rowNames(std::vector<PresetListItem> rows)
{
    std::vector<std::string> names;
    for (const PresetListItem& row : rows)
        names.push_back(row.getName());
    std::sort(names.begin(), names.end());
    return names;
}

// Sub (/Local/Bass) carries tag 20000 of the second category and 10000 of the first; Rhodes (/Local/Keys) only
// 10001; two presets named Twin in Bass and Keys.
class TagFolders : public PresetListDatabase {
protected:
    PresetTagFolder* tag = nullptr;
    PresetUntaggedFolder* untagged = nullptr;
    PresetDoubleNameFolder* doubles = nullptr;

    void SetUp() override
    {
        // Written before the base setup, so that the database knows both files when it is filled.
        write(presets / "Local/Bass/Twin.z2i", mainPreset("T"));
        write(presets / "Local/Keys/Twin.z2i", mainPreset("T"));
        PresetListDatabase::SetUp();
        // The result is an optional that is used unchecked; the base fixture must provide both Sub
        // and Rhodes.
        const int64_t sub = *db->findPresetIDForFile((presets / "Local/Bass/Sub.z2i").string());
        const int64_t rhodes = *db->findPresetIDForFile((presets / "Local/Keys/Rhodes.z2i").string());
        db->addTag(sub, 20000);
        db->addTag(sub, 10000);
        db->addTag(rhodes, 10001);
        makeList();
        PresetRootFolder* root = list->getRootFolder();
        auto tags = std::make_unique<TagsParentFolder>();
        tag = static_cast<PresetTagFolder*>(tags->addChild(std::make_unique<PresetTagFolder>(20000, "Deep")));
        untagged = static_cast<PresetUntaggedFolder*>(tags->addChild(std::make_unique<PresetUntaggedFolder>()));
        // Moving the parent into the root passes on ownership, not the object, so the pointers to
        // its children stay valid.
        root->addChild(std::move(tags));
        doubles = static_cast<PresetDoubleNameFolder*>(root->addChild(std::make_unique<PresetDoubleNameFolder>()));
    }
};

} // namespace

TEST_F(TagFolders, EachFolderCountsAndListsItsPresets)
{
    EXPECT_EQ(rowNames(tag->getPresets()), (std::vector<std::string> { "Sub" }));
    EXPECT_EQ(tag->getPresetCount(), 1u);
    EXPECT_EQ(tag->getTagID(), std::optional<int64_t>(20000));
    // Tags of the first category (10000 to 19999) leave a preset untagged.
    EXPECT_EQ(rowNames(untagged->getPresets()), (std::vector<std::string> { "Rhodes", "Twin", "Twin" }));
    // Rhodes with its 10001 and both Twins; only Sub has a tag outside the first category.
    EXPECT_EQ(untagged->getPresetCount(), 3u);
    EXPECT_EQ(rowNames(doubles->getPresets()), (std::vector<std::string> { "Twin", "Twin" }));
    EXPECT_EQ(doubles->getPresetCount(), 2u);

    list->setDisplayRootFolder(folder("/Local/Keys"), false);
    // Sub lies in Bass, outside the new root, which leaves Rhodes and one Twin for the untagged
    // folder.
    EXPECT_EQ(tag->getPresetCount(), 0u);
    EXPECT_EQ(untagged->getPresetCount(), 2u);
    EXPECT_EQ(rowNames(doubles->getPresets()), (std::vector<std::string> { "Twin" }))
        << "inside the display root, duplicated anywhere";

    // Without a database the folders answer with nothing.
    list->setDatabase(nullptr);
    EXPECT_EQ(doubles->getPresetCount(), 0u);
    EXPECT_TRUE(untagged->getPresets().empty());
}

TEST_F(TagFolders, NotificationsMenusAndHiding)
{
    // Counted first, since a count never taken could not show whether a notification made it
    // stale.
    doubles->refreshCount();
    doubles->handleTagsChanged(false);
    EXPECT_FALSE(doubles->isCountStale()) << "tags do not change names";
    doubles->handleMetaDataChanged(1);
    EXPECT_FALSE(doubles->isCountStale());
    doubles->handleMetaDataChanged(4);
    // Back to the star: field 4 made the count stale, field 1 did not.
    EXPECT_EQ(doubles->getDisplayName(), "Duplicate Names (*)");
    tag->refreshCount();
    tag->handleTagsChanged(false);
    EXPECT_TRUE(tag->isCountStale());

    EXPECT_EQ(tag->getPresetMenuItems(), "Remove Tag 'Deep'");
    // Kept in a variable because the menu handler is given pointers into it.
    const auto rows = tag->getPresets();
    tag->handlePresetMenuItem({ &rows.front() });
    EXPECT_EQ(list->metaDataCalls, (std::vector<std::string> { "untag 20000 mode 2 Sub" }));

    PresetFolder* tags = list->getRootFolder()->find("Tags");
    tags->setHidden(true);
    EXPECT_TRUE(list->hideTagsFolder());
    doubles->setHidden(true);
    EXPECT_TRUE(list->hideDuplicateNamesFolder());
    EXPECT_FALSE(untagged->canStartDrag(0));
    EXPECT_FALSE(doubles->canStartDrag(0));
    EXPECT_TRUE(tag->canStartDrag(0));

    // No preset has tag 30099, while Sub has 10000, so only the second child has something to
    // show.
    tag->addChild(std::make_unique<PresetTagFolder>(30099, "Empty Here"));
    tag->addChild(std::make_unique<PresetTagFolder>(10000, "Full"));
    // The counts are taken before asking which children are shown, as that choice depends on them.
    for (const auto& child : tag->getChildren())
        child->refreshCount();
    ASSERT_EQ(tag->getShownChildren().size(), 1u) << "children without presets are not shown";
    EXPECT_EQ(tag->getShownChildren()[0]->getName(), "Full");
}
