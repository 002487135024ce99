// The tag filter (grouped, and built without groups) and three taggers over a tags database, compared with a
// golden PNG: the group kt_snapshot --group tagpanes writes.

#include "GroupGolden.h"
#include "KtTagPanesSample.h"

TEST(TagPanesGolden, FiltersAndTaggersOverATagsDatabase)
{
    EXPECT_TRUE(groupMatchesGolden(KtTagPanesSample::kWidth, KtTagPanesSample::kHeight, false, "tag_panes.png",
        [](KT_ViewMan& viewMan, const std::string& folder) { KtTagPanesSample::build(viewMan, folder); }));
}
