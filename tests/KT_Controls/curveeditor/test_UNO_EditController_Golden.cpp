// The edit controller's overlay (KtCurveEditorSample: loop handles, selection with handles, hover ring, guide,
// grid with labels, selection rectangle 0xFFFFFF20) drawn by the software renderer and compared with a golden
// PNG within GoldenImage.h's default tolerance (channel step 3, 0.2 % of the pixels); KT_UPDATE_GOLDENS=1
// rewrites them.

#include "GoldenImage.h"
#include "KT_SoftwareContext.h"
#include "KtCurveEditorSample.h"
#include "KtCurveModeSample.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(EditControllerGolden, OverlayWithLoopGuideGridHoverAndSelectionRectangle)
{
    KT_SoftwareContext context(KtCurveEditorSample::kWidth, KtCurveEditorSample::kHeight);
    KtCurveEditorSample::draw(context);
    const char* root = std::getenv("KT_TEST_DATA");
    const std::string golden = (std::filesystem::path(root ? root : ".") / "data" / "golden" / "curve_edit_overlay.png").string();
    EXPECT_TRUE(matchesGolden(context, golden));
}

// The shapes controller with a shape dragged over a highlighted cell block and the morph controller with
// match lines, a hovered morph vector and the result (KtCurveModeSample), same tolerance.
TEST(EditControllerGolden, ShapesAndMorphOverlays)
{
    KT_SoftwareContext context(KtCurveModeSample::kWidth, KtCurveModeSample::kHeight);
    KtCurveModeSample::draw(context);
    const char* root = std::getenv("KT_TEST_DATA");
    const std::string golden = (std::filesystem::path(root ? root : ".") / "data" / "golden" / "curve_mode_overlays.png").string();
    EXPECT_TRUE(matchesGolden(context, golden));
}
