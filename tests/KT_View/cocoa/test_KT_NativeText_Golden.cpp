// The editor's own text controls as drawn on this desktop (kt_snapshot --group
// nativetext) against a golden PNG: fields in a control's colours with a
// selection and an insertion point, and both text-input panels.

#include "GoldenImage.h"
#include "KtNativeTextSample.h"

#include <cstdlib>
#include <filesystem>

TEST(NativeTextGolden, FieldsAndPanelsMatchTheGolden)
{
    KT_CG_Context context(KtNativeTextSample::kWidth, KtNativeTextSample::kHeight);
    KtNativeTextSample::draw(context);
    const char* root = std::getenv("KT_TEST_DATA");
    const std::string golden = (std::filesystem::path(root ? root : ".") / "data" / "golden" / "native_text.png").string();
    // Text is anti-aliased by the system's FreeType: a few edge pixels may round differently.
    EXPECT_TRUE(matchesGolden(context, golden, { 3, 0.002 }));
}
