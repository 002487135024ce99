// The image filters' test skin as kt_snapshot --group filters draws it (a pane rendering off screen under
// each filter), compared with a golden PNG (see GoldenImage.h for the tolerance). The noise pane repeats
// only while nothing in the test process draws from the C library's `random` before the first noise.

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KtFilterSample.h"

#include "ViewFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path testData()
{
    const char* root = std::getenv("KT_TEST_DATA");
    return fs::path(root ? root : ".");
}

class FilterGroup : public ViewFixture {
protected:
    void SetUp() override
    {
        KtFilterSample::registerTypes();
        ViewFixture::SetUp();
    }
};

} // namespace

TEST_F(FilterGroup, APaneUnderEachFilterOfTheTestSkin)
{
    LogCapture quiet;
    KT_ViewControl* root = KtFilterSample::build(*viewMan);
    int filters = 0;
    for (KT_ViewControl* pane = root->firstChildControl(); pane; pane = pane->nextControl()) {
        EXPECT_NE(pane->getOffScreenContext(), nullptr) << pane->getName();
        for (KT_ViewControl* c = pane->firstChildControl(); c; c = c->nextControl())
            filters += (c->getFlags() & KT_View_GraphicFilter::kFlagImageFilter) != 0;
    }
    EXPECT_EQ(filters, 4);

    KT_CG_Context context(KtFilterSample::kWidth, KtFilterSample::kHeight);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(KtFilterSample::kWidth), float(KtFilterSample::kHeight) });
    root->paintTree(&context, { 0, 0, float(KtFilterSample::kWidth), float(KtFilterSample::kHeight) }, true, true,
        false);
    quiet.take();
    EXPECT_TRUE(matchesGolden(context, (testData() / "data" / "golden" / "filter_group.png").string()));
}
