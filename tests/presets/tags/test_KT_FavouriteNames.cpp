/*
 * Checks the functions that turn a favourite mark into its name, number text and icon name, and
 * the parser that turns a name back into a mark. Both directions run through tables of cases, and
 * a last loop joins them, so a change to the naming has to be made on both sides.
 */
#include "KT_FavouriteNames.h"

#include <gtest/gtest.h>

namespace {

TEST(KT_FavouriteNames, MarksToTexts)
{
    struct Case {
        int mark;
        const char* name;
        const char* number;
        const char* icon;
    };
    // Marks -1 and 0 have names of their own and no number, 1 to 98 are numbered, and values
    // outside -1 to 98 give "?" with an empty icon name.
    const Case cases[] = {
        { -1, "None", "", "FavIcon-None" },     { 0, "Junk", "", "JunkIcon" },
        { 1, "Favourite 1", "1", "FavIcon-1" }, { 5, "Favourite 5", "5", "FavIcon-5" },
        { 12, "Favourite 12", "12", "FavIcon-12" }, { 98, "Favourite 98", "98", "FavIcon-98" },
        { 99, "?", "?", "" },                   { -2, "?", "?", "" },
        { 120, "?", "?", "" },                  { 250, "?", "?", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KT_Presets::favouriteName(c.mark), c.name) << c.mark;
        EXPECT_EQ(KT_Presets::favouriteNumberText(c.mark), c.number) << c.mark;
        EXPECT_EQ(KT_Presets::favouriteIconName(c.mark), c.icon) << c.mark;
    }
}

TEST(KT_FavouriteNames, NamesToMarks)
{
    struct Case {
        const char* name;
        int mark;
    };
    const Case cases[] = {
        { "Junk", 0 },
        { "junk", -1 },
        { "Junk ", -1 },
        { "Favourite 1", 1 },
        { "Favourite 7", 7 },
        { "Favourite 99", 99 }, // one beyond the last named mark is still read
        { "Favourite 100", -1 },
        { "Favourite 0", -1 },
        { "Favourite x", -1 },
        { "Favourite 12abc", 12 },
        { "Favourite_3", 3 }, // the separator is skipped whatever it is
        { "Favourite  4", 4 }, // leading blanks are read over, as atoi does
        { "Favourite -3", -1 },
        { "Favourite", -1 },
        { "Favourite ", -1 },
        { "My Favourite 3", -1 },
        { "Favourite 4294967297", -1 }, // too long to be a mark, not wrapped round into one
        { "", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KT_Presets::parseFavouriteName(c.name), c.mark) << '"' << c.name << '"';
    // Each named mark must survive the round trip, for example 7 to "Favourite 7" and back to 7.
    for (int mark = 0; mark <= 98; ++mark)
        EXPECT_EQ(KT_Presets::parseFavouriteName(KT_Presets::favouriteName(mark)), mark);
}

} // namespace
