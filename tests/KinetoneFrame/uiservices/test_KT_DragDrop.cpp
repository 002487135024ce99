/*
 * Exercises a drag session: which operation it settles on, how its text is put together, when the
 * display is told of a change, and what leaving, clearing and resetting keep. Some tests reach
 * into the session's core to lower mInfoTextUpdated by hand, so that a raised flag can only come
 * from the steps that follow.
 */
#include "KT_DragDrop.h"

#include <gtest/gtest.h>

using namespace KT_DragDrop;

TEST(DragDropSession, SelectOperationPrefersByDefaultAndModifiers)
{
    struct Case {
        // Bit masks, of which only the bits set in both count: 3 offered against 1|4 allowed
        // leaves 1, generic.
        int offered, allowed, modifiers;
        // Decides when no modifier does: 7 against 6 leaves copy and move, and true takes move.
        // Option turns that into copy; Command takes move even when this is false.
        bool moveIsDefault;
        int expected;
    };
    const Case cases[] = {
        { 7, 6, 0, true, kOperationMove },
        { 7, 6, kModifierOption, true, kOperationCopy },
        { 7, 6, 0, false, kOperationCopy },
        { 7, 6, kModifierCommand, false, kOperationMove },
        { 7, 6, kModifierCommand, true, kOperationMove },
        { 15, 8, 0, true, kOperationNone }, // link is never chosen
        { 48, 48, 0, false, kOperationPrivateA },
        { 48, 48, 0, true, kOperationPrivateB },
        { 1, 1, kModifierOption | kModifierCommand, true, kOperationGeneric },
        { 3, 1 | 4, 0, true, kOperationGeneric }, // copy allowed but not offered
        { 6, 0, 0, true, kOperationNone },
    };
    for (const Case& c : cases) {
        Session session;
        session.getClipboard().setOperations(c.allowed);
        session.setModifierFlags(c.modifiers);
        DropFeedback feedback;
        // The choice is reported three ways, and all must agree: the return value, the feedback
        // passed in and the session's own operation.
        EXPECT_EQ(session.selectOperation(feedback, c.offered, c.moveIsDefault), c.expected)
            << c.offered << "/" << c.allowed << " keys " << c.modifiers;
        EXPECT_EQ(feedback.operation, c.expected);
        EXPECT_EQ(session.getOperation(), c.expected);
    }
}

TEST(DragDropSession, DisplayTextPutsTheArgumentInPlace)
{
    struct Case {
        const char* text;
        const char* argument;
        // Empty selects the %1 form, of which only the first is replaced; a name selects the
        // {name} form.
        const char* argumentName;
        const char* expected;
    };
    const Case cases[] = {
        { "install '%1'", "Pads", "", "install 'Pads'" },
        { "%1 into %1", "Pads", "", "Pads into %1" },
        { "no argument", "Pads", "", "no argument" },
        { "copy to {folder}", "Bass", "folder", "copy to Bass" },
        { "100% into {folder", "Bass", "folder", "100% into {folder" }, // refused by the formatter: as it stands
    };
    for (const Case& c : cases) {
        Session session;
        session.setFeedback({ 1, c.text, c.argument, c.argumentName, kOperationCopy });
        EXPECT_EQ(session.getString(), c.expected) << c.text;
    }
}

TEST(DragDropSession, FeedbackChangesAreMarkedForTheDisplay)
{
    Session session;
    SessionCore& core = *session.getCore();
    session.setFeedback({ 1, "", "a", "", kOperationCopy });
    EXPECT_TRUE(core.mInfoTextUpdated) << "the text changed from the refusing one";
    core.mInfoTextUpdated = false;
    // The new argument is stored all the same; only the flag stays down, as the visible text has
    // not changed.
    session.setFeedback({ 1, "", "b", "", kOperationCopy });
    EXPECT_FALSE(core.mInfoTextUpdated) << "an empty text shows no argument";
    EXPECT_EQ(session.getFeedback().argument, "b");
    session.setFeedback({ 1, "move to %1", "b", "", kOperationMove });
    core.mInfoTextUpdated = false;
    session.setFeedback({ 1, "move to %1", "c", "", kOperationMove });
    EXPECT_TRUE(core.mInfoTextUpdated) << "same text, other argument";

    core.mInfoTextUpdated = false;
    // Entry feedback is kept apart from the current feedback, so clearing the latter must leave
    // it.
    session.setEntryFeedback({ 2, "entered", "", "", kOperationCopy });
    session.clearFeedback();
    EXPECT_TRUE(core.mInfoTextUpdated);
    EXPECT_EQ(session.getFeedback().text, "Not Allowed");
    EXPECT_EQ(session.getFeedback().argument, "");
    EXPECT_EQ(session.getOperation(), kOperationNone);
    EXPECT_EQ(session.getEntryFeedback().text, "entered");
}

TEST(DragDropSession, LeavingTheEditorCountsEveryItemAndEmptiesTheText)
{
    Session session;
    for (int i = 0; i < 3; ++i)
        session.getClipboard().addItem(KT_Clipboard::Item().addString("x", KT_Clipboard::kText));
    session.setFeedback({ 1, "copy %1", "Pads", "", kOperationCopy });
    session.setUserFlag(true);
    session.getCore()->mInfoTextUpdated = false;
    // The count comes from the three clipboard items and replaces the 1 in the feedback above. The
    // text becomes empty here, not the refusing one that clearing or a reset brings back.
    EXPECT_EQ(session.resetFeedbackOnExit(), 3);
    EXPECT_EQ(session.getFeedback().validItems, 3);
    EXPECT_EQ(session.getString(), "");
    EXPECT_EQ(session.getOperation(), kOperationNone);
    EXPECT_TRUE(session.getCore()->mInfoTextUpdated);

    session.getCore()->reset();
    EXPECT_TRUE(session.getClipboard().getItems().empty());
    EXPECT_EQ(session.getFeedback().text, "Not Allowed");
    EXPECT_TRUE(session.getUserFlag()) << "the user flag survives a reset";
}

TEST(DragDropSession, BeginDragAsksTheInitiatorForItemsAndOperations)
{
    // The clipboard is given the address of this object, so it is declared before the session and
    // outlives it.
    struct Source : KT_Clipboard::Initiator {
        void writeItems(KT_Clipboard::Clipboard* clipboard) override
        {
            clipboard->addItem(KT_Clipboard::Item().addFile("/p/Lead.z2i", KT_Clipboard::kZ2IPreset));
        }
        int getAllowedOperations() override { return kOperationMove | kOperationCopy; }
    } source;
    Session session;
    session.getClipboard().setInitiator(&source);
    // Pulls the data from the initiator: writeItems fills the clipboard, and getAllowedOperations
    // supplies its operation mask.
    session.getCore()->beginDrag();
    EXPECT_EQ(session.getClipboard().getItems().size(), 1u);
    EXPECT_EQ(session.getClipboard().getOperations(), kOperationMove | kOperationCopy);
}
