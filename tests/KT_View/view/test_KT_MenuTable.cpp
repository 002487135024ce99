/*
 * Checks a menu table built in memory, covering stepping between selectable entries, lookup by id
 * and typed text, and the static registry, which starts without these tables and is emptied at the
 * end.
 */
#include "KT_MenuTable.h"

#include <gtest/gtest.h>

namespace {

KT_MenuTable table()
{
    return KT_MenuTable("Brindlesky", "Waves",
        { { -1, "Heading" }, { 0, "Sharp" }, { 1, "Sawtooth" }, { -2, "----" }, { 2, "Square" }, { -3, "End" } });
}

} // namespace

TEST(KT_MenuTable, NeighboursSkipWhatCannotBeSelected)
{
    const KT_MenuTable t = table();
    EXPECT_EQ(t.nextEntry(0)->id, 1);
    // Entries with negative ids are headings, separators or the end mark, so the step from 1
    // passes over "----" (-2) and lands on 2.
    EXPECT_EQ(t.nextEntry(1)->id, 2);
    EXPECT_EQ(t.nextEntry(2), nullptr);
    EXPECT_EQ(t.previousEntry(2)->id, 1);
    EXPECT_EQ(t.previousEntry(0), nullptr);
    EXPECT_EQ(t.previousEntry(99), nullptr);
    EXPECT_EQ(t.getEntry(1)->label, "Sawtooth");
    EXPECT_FALSE(t.getEntry(99).has_value());
}

TEST(KT_MenuTable, TypeAheadPicksTheEarliestMatchPosition)
{
    const KT_MenuTable t = table();
    // "sa" matches "Sawtooth" at its second character and "Sharp" at its third.
    EXPECT_EQ(t.findEntryByTypeAhead("sa")->label, "Sawtooth");
    // Equal positions: the earlier entry.
    EXPECT_EQ(t.findEntryByTypeAhead("s")->label, "Sharp");
    // The typed text is matched without regard to case.
    EXPECT_EQ(t.findEntryByTypeAhead("SQ")->label, "Square");
    EXPECT_EQ(t.findEntryByTypeAhead("x"), nullptr);
    EXPECT_EQ(t.findEntryByTypeAhead(""), nullptr);
}

TEST(KT_MenuTable, FindFallsBackToTheOwnersUnnamedTable)
{
    EXPECT_EQ(KT_MenuTable::find("Brindlesky", ""), nullptr);
    KT_MenuTable::registerTable(KT_MenuTable("Brindlesky", "", { { 0, "Default" } }));
    KT_MenuTable::registerTable(table());
    EXPECT_EQ(KT_MenuTable::find("Brindlesky", "Waves")->getMenuName(), "Waves");
    EXPECT_EQ(KT_MenuTable::find("Brindlesky", "Missing")->getMenuName(), "");
    EXPECT_EQ(KT_MenuTable::find("Other", "Waves"), nullptr);
    // The registry is static and outlives the test, so the tables must not stay in it for other
    // tests.
    KT_MenuTable::clearRegistry();
}
