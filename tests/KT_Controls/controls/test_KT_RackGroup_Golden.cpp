// Racks, a layer selector, a radio group, a control link and a GUI size switch drawn off-screen and
// compared with a golden PNG (see GoldenImage.h for the tolerance): the group kt_snapshot --group racks
// writes.

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KtRackGroup.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path testData()
{
    const char* root = std::getenv("KT_TEST_DATA");
    return fs::path(root ? root : ".");
}

class RackGroup : public ViewFixture {};

} // namespace

TEST_F(RackGroup, RacksSelectorsLinkAndSizeSwitch)
{
    KtRackGroup::build(*viewMan);
    const int w = KtRackGroup::kWidth, h = KtRackGroup::kHeight;
    KT_CG_Context context(w, h);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(w), float(h) });
    viewMan->getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
    EXPECT_TRUE(matchesGolden(context, (testData() / "data" / "golden" / "rack_group.png").string()));
}
