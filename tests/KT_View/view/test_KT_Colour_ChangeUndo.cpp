// The colour change record: what counts as a change, and undo and redo of values, name and edit state.

#include "KT_Colour_ChangeUndo.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ColourChangeUndo, OnlyValuesNameAndEditStateAreChanges)
{
    // One row per kind of edit. `what` labels a failing row, `change` is applied after the record
    // is made, and `changed` is what finish() must return.
    struct Case {
        const char* what;
        std::function<void(KT_Colour&)> change;
        bool changed;
    };
    const Case cases[] = {
        { "nothing", [](KT_Colour&) {}, false },
        { "location", [](KT_Colour& c) { c.setLocation(0.5f); }, false },
        { "hue", [](KT_Colour& c) { c.hue = 120; }, false },
        { "element flag", [](KT_Colour& c) { c.isElement = true; }, false },
        { "red", [](KT_Colour& c) { c.red = 0.25f; }, true },
        { "alpha", [](KT_Colour& c) { c.alpha = 0; }, true },
        { "name", [](KT_Colour& c) { c.setName("Other"); }, true },
        { "immutable", [](KT_Colour& c) { c.setEditFlags(true, true, false); }, true },
        { "not editable", [](KT_Colour& c) { c.setEditFlags(false, false, false); }, true },
    };
    // Each row gets a fresh colour and record, so an edit can't leak into the next row. The record
    // has to exist before the edit, since finish() compares against the state found at
    // construction.
    for (const Case& c : cases) {
        KT_Colour colour;
        colour.setName("Sky");
        // Red starts at 0.1 and alpha at 1, so the "red" row (0.25) and the "alpha" row (0) really
        // alter a value.
        colour.setRGBAf(0.1f, 0.2f, 0.3f, 1);
        KT_Colour_ChangeUndo record(&colour, "Change");
        c.change(colour);
        EXPECT_EQ(record.finish(), c.changed) << c.what;
    }
}

TEST(ColourChangeUndo, UndoAndRedoRestoreTheSnapshots)
{
    KT_Colour colour;
    colour.setName("Sky");
    colour.setRGBAf(0.1f, 0.2f, 0.3f, 1);
    colour.setLocation(0.25f);
    KT_Colour_ChangeUndo record(&colour, "Delete Colour");
    colour.setName("- deleted -");
    colour.setRGBAf(0, 0, 0, 0);
    colour.setEditFlags(false, true, false);
    // A new location alone doesn't count as a change, yet the snapshots carry it: undo brings back
    // 0.25 and redo 0.75.
    colour.setLocation(0.75f);
    // finish() takes the after state that redo needs, so it must run once the edits are done and
    // before undo().
    ASSERT_TRUE(record.finish());

    record.undo();
    EXPECT_STREQ(colour.getName(), "Sky");
    EXPECT_FLOAT_EQ(colour.green, 0.2f);
    EXPECT_FLOAT_EQ(colour.alpha, 1);
    EXPECT_FLOAT_EQ(colour.location, 0.25f);
    EXPECT_TRUE(colour.isMutable());
    EXPECT_TRUE(colour.isEditable());

    record.redo();
    EXPECT_STREQ(colour.getName(), "- deleted -");
    EXPECT_FLOAT_EQ(colour.alpha, 0);
    EXPECT_FLOAT_EQ(colour.location, 0.75f);
    EXPECT_FALSE(colour.isMutable());
    EXPECT_FALSE(colour.isEditable());
}

} // namespace
