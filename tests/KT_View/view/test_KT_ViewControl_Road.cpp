/*
 * Follows a mouse drag from the control through the view manager to the engine and the host, then
 * back through undo and redo. Mouse down opens a gesture and an undo group, the drags change the
 * value, and mouse up closes both, so the calls have to come in that order.
 */
#include "ViewFixture.h"

#include "KT_UndoObject.h"

// Press, drag and release on a control bound to an automatable float: the host sees one gesture with the
// automation values between; the engine keeps the value; one undo step restores it.
TEST_F(ViewFixture, DragEditsTheEngineInsideOneGestureAndOneUndoStep)
{
    TestControl* control = make({ 0, 0, 40, 40 });
    KT_parameter* p = param("Float");
    ASSERT_NE(p, nullptr);
    control->connectParameterPort(0, p);
    // Drops whatever was recorded so far, so the two entries checked below belong to the drag.
    viewInterface->gestures.clear();

    ASSERT_TRUE(control->dispatchMouseDown({ 20, 20 }, 0));
    control->dispatchMouseDrag({ 20, 18 }, 0);
    control->dispatchMouseDrag({ 20, 15 }, 0);
    control->dispatchMouseUp({ 20, 15 }, 0);

    ASSERT_EQ(viewInterface->gestures.size(), 2u);
    EXPECT_TRUE(viewInterface->gestures[0].begin);
    EXPECT_FALSE(viewInterface->gestures[1].begin);
    EXPECT_EQ(viewInterface->gestures[0].id, p->ParamID);
    ASSERT_EQ(viewInterface->automation.size(), 2u);
    EXPECT_EQ(viewInterface->automation[0].index, p->publishedIndex);
    // Moving up by 2 and by 5 gives the values 2 and 5, which fits a range of -10 to 10: 12 / 20 =
    // 0.6 and 15 / 20 = 0.75.
    EXPECT_FLOAT_EQ(viewInterface->automation[0].normalized, 0.6f);
    EXPECT_FLOAT_EQ(viewInterface->automation[1].normalized, 0.75f);
    EXPECT_FLOAT_EQ(engineValue("Float"), 5.0f);
    EXPECT_FLOAT_EQ(control->getValue(0), 5.0f);

    ASSERT_EQ(viewMan->getUndoHistorySize(), 1);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "Change Parameter");
    viewMan->undo();
    EXPECT_FLOAT_EQ(engineValue("Float"), 0.0f);
    EXPECT_FLOAT_EQ(control->getValue(0), 0.0f);
    viewMan->redo();
    EXPECT_FLOAT_EQ(engineValue("Float"), 5.0f);
}

TEST_F(ViewFixture, DraggingBackToTheStartLeavesNoUndoStep)
{
    TestControl* control = make({ 0, 0, 40, 40 });
    control->connectParameterPort(0, param("Float"));
    control->dispatchMouseDown({ 20, 20 }, 0);
    control->dispatchMouseDrag({ 20, 17 }, 0);
    // The pointer is back at its starting height, so the value equals the one at mouse down and
    // the group is dropped on release, not left open.
    control->dispatchMouseDrag({ 20, 20 }, 0);
    control->dispatchMouseUp({ 20, 20 }, 0);
    EXPECT_EQ(viewMan->getUndoHistorySize(), 0);
    EXPECT_FALSE(viewMan->hasUndoGroupOpen());
}
