// The modular views' snapshot group drawn by the snapshot tool matches its golden picture.

#include "KtModularSample.h"

#include "EditorGolden.h"
#include "ViewFixture.h"

namespace {

class ModularGroup : public ViewFixture {};

TEST_F(ModularGroup, MatchesItsGolden)
{
    KtModularSample::build(*viewMan);
    EXPECT_TRUE(treeMatchesGolden(*viewMan, KtModularSample::kWidth, KtModularSample::kHeight, "modular.png"));
}

} // namespace
