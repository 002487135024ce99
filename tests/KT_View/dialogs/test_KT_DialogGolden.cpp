/*
 * Draws the sample dialogs into a context of fixed size and compares the picture with a stored
 * PNG. The first test also checks that the dialog opens with the focus in a text field, as that is
 * part of what is drawn.
 */
#include "GoldenImage.h"
#include "KtDialogSample.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(DialogGolden, DrawnDialogOverTheEditor)
{
    KtDialogSample::SampleHost host;
    KtDialogSample::build(host);
    ASSERT_TRUE(host.shown);
    ASSERT_TRUE(host.shown->firstResponder);
    EXPECT_EQ(host.shown->firstResponder->kind, KT_Dialog::DrawnControl::Kind::TextField);
    KT_CG_Context context(KtDialogSample::kWidth, KtDialogSample::kHeight);
    KtDialogSample::draw(host, context);
    // The root of the test data comes from the environment; without it the path starts at the
    // working directory.
    const char* data = std::getenv("KT_TEST_DATA");
    EXPECT_TRUE(matchesGolden(context,
        (std::filesystem::path(data ? data : ".") / "data" / "golden" / "dialog_sample.png").string()));
}

// The message box and the open panel are drawn by the same builder: the group beside the sample.
TEST(DialogGolden, MessageBoxAndOpenPanelBesideTheDialog)
{
    KT_CG_Context context(KtDialogSample::kGroupWidth, KtDialogSample::kHeight);
    ASSERT_TRUE(KtDialogSample::drawGroup(context));
    const char* data = std::getenv("KT_TEST_DATA");
    EXPECT_TRUE(matchesGolden(context,
        (std::filesystem::path(data ? data : ".") / "data" / "golden" / "dialogs_group.png").string()));
}
