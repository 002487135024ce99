// The assorted widgets' snapshot group drawn by the snapshot tool matches its golden picture.

#include "KtAssortedSample.h"

#include "EditorGolden.h"
#include "ViewFixture.h"

namespace {

class AssortedGroup : public ViewFixture {};

TEST_F(AssortedGroup, MatchesItsGolden)
{
    KtAssortedSample::build(*viewMan);
    EXPECT_TRUE(treeMatchesGolden(*viewMan, KtAssortedSample::kWidth, KtAssortedSample::kHeight, "assorted.png"));
}

} // namespace
