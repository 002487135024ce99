/*
 * Checks that ToolCode::name gives each listed code its text and an empty text for 128, -1 and
 * 100000, and that Count comes directly after ExportWav, the last named code.
 */
#include "UNO_ToolCode.h"

#include <gtest/gtest.h>

#include <string>

TEST(ToolCodes, NamesByCodeAndNoneBeyondTheTable)
{
    const struct {
        int code;
        const char* name;
    } cases[] = {
        { 0, "Nothing" }, { ToolCode::Edit, "Edit" }, { 44, "ExpoForm" }, { ToolCode::ExpoForm, "ExpoForm" },
        { 98, "ArrowTool" }, { 105, "HandleRotate" }, { 127, "ExportWav" }, { 128, "" }, { -1, "" }, { 100000, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(ToolCode::name(c.code)), c.name) << c.code;
    EXPECT_EQ(int(ToolCode::ExportWav), 127);
    EXPECT_EQ(int(ToolCode::Count), 128);
}
