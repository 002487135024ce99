#pragma once
// Checks a tool's answer for one hit code: the cursor name and the hint (null for none).

#include "UNO_Edit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

inline void expectHint(Abstract_UNO_Edit& tool, int hitCode, const char* cursor, const char* hint)
{
    std::string cursorName = "unset";
    const char* answer = tool.getHint(hitCode, cursorName);
    EXPECT_EQ(cursorName, cursor) << "hit code " << hitCode;
    if (hint)
        EXPECT_STREQ(answer, hint) << "hit code " << hitCode;
    else
        EXPECT_EQ(answer, nullptr) << "hit code " << hitCode;
}

/** One row of a table of expected hints. */
struct HintCase {
    Abstract_UNO_Edit* tool;
    int code;
    const char* cursor;
    const char* hint; // null: none
};

inline void expectHints(std::initializer_list<HintCase> cases)
{
    for (const HintCase& c : cases)
        expectHint(*c.tool, c.code, c.cursor, c.hint);
}
