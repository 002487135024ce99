/*
 * Sends keys, clicks, drags and wheel gestures to a control and checks what arrives in the engine,
 * the display records, the gesture list and the undo history. A control reaches its parameters
 * through numbered ports, so the tests connect a port before sending input. Gestures come in begin
 * and end pairs, which makes the expected list sizes twice the number of parameters touched. Where
 * edits are still being gathered into one step, commitUndo closes them before the history is read.
 */
#include "ViewFixture.h"

#include "KT_Clipboard.h"
#include "KT_MenuTable.h"
#include "KT_UndoObject.h"

using Input = ViewFixture;

namespace {

// Sends one key event per character and turns a newline into 13, the code for Return. "125\n" is
// thus three digits followed by the key that enters them.
void type(KT_ViewControl* control, const char* keys, int modifiers = 0)
{
    for (const char* k = keys; *k; ++k)
        control->dispatchKeyEvent(*k == '\n' ? 13 : *k, modifiers);
}

} // namespace

TEST_F(Input, TypedNumbersAreClampedAndTheSignMovesToTheFront)
{
    TestControl* control = make({ 0, 0, 40, 40 });
    control->connectParameterPort(0, param("Int"));
    type(control, "125\n");
    // 125 lies above the maximum of Int, so 100 is stored.
    EXPECT_FLOAT_EQ(engineValue("Int"), 100);

    control->connectParameterPort(0, param("Float"));
    type(control, "5-\n");
    EXPECT_FLOAT_EQ(engineValue("Float"), -5);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->name, "Float");

    // "-" as the very first key steps down; Return with nothing typed resets to the default.
    type(control, "-");
    // The value was -5, so a plain step on Float is 1. With Shift, as below, it is 0.01.
    EXPECT_FLOAT_EQ(engineValue("Float"), -6);
    type(control, "\n");
    EXPECT_FLOAT_EQ(engineValue("Float"), 0);
    control->dispatchKeyEvent('+', KT_ViewControl::kModShift);
    EXPECT_FLOAT_EQ(engineValue("Float"), 0.01f);

    control->connectParameterPort(0, param("Int"));
    control->dispatchKeyEvent('+', KT_ViewControl::kModOption);
    EXPECT_FLOAT_EQ(engineValue("Int"), 100); // clamped at max
    // The Shift step that is 0.01 on Float is a whole 1 on Int, taking 100 to 99.
    control->dispatchKeyEvent('-', KT_ViewControl::kModShift);
    EXPECT_FLOAT_EQ(engineValue("Int"), 99);

    // One run of key edits is one undo step.
    viewMan->commitUndo();
    EXPECT_GE(viewMan->getUndoHistorySize(), 1);
}

TEST_F(Input, CopyingAnUnassignedReferenceGivesNone)
{
    TestControl* control = make({ 0, 0, 40, 40 });
    control->connectParameterPort(0, param("Ref"));
    EXPECT_TRUE(control->dispatchKeyEvent('c', KT_ViewControl::kModCommand));
    EXPECT_EQ(KT_Clipboard::processClipboard().getString(KT_Clipboard::kText), "none");

    // Pasting module:parameter assigns that parameter; backspace clears it.
    {
        KT_Clipboard::Item item;
        item.addString("Test:Level", KT_Clipboard::kText);
        // The clipboard is shared by the whole process and still holds the "none" copied above, so
        // it is cleared before the new text goes in.
        KT_Clipboard::processClipboard().clear();
        KT_Clipboard::processClipboard().addItem(item);
    }
    EXPECT_TRUE(control->dispatchKeyEvent('v', KT_ViewControl::kModCommand));
    // A reference keeps the ID of its target as its value, and -1 when it has none, as the last
    // check shows.
    EXPECT_FLOAT_EQ(engineValue("Ref"), float(param("Level")->ParamID));
    EXPECT_TRUE(control->dispatchKeyEvent('c', KT_ViewControl::kModCommand));
    EXPECT_EQ(KT_Clipboard::processClipboard().getString(KT_Clipboard::kText), "Test:Level");
    EXPECT_TRUE(control->dispatchKeyEvent(8, 0));
    EXPECT_FLOAT_EQ(engineValue("Ref"), -1);
}

TEST_F(Input, NamedValuesAreTypedAhead)
{
    KT_MenuTable names("Brindlesky", "Modes", { { 0, "Off" }, { 1, "Low" }, { 2, "Mid" }, { 3, "Max" } });
    TestControl* control = make({ 0, 0, 40, 40 });
    control->valueNames = &names;
    control->connectParameterPort(0, param("Int"));
    // "mi" is enough to pick "Mid", and Return enters its number, 2, rather than its place in the
    // typed text.
    type(control, "mi\n");
    EXPECT_FLOAT_EQ(engineValue("Int"), 2);
    type(control, "ma");
    // The matched name is shown while typing is still going on; the engine value is checked only
    // after Return.
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "Max");
    type(control, "\n");
    EXPECT_FLOAT_EQ(engineValue("Int"), 3);
    // No name starts with "q", so the display shows a placeholder instead of a name.
    type(control, "q");
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "?!?");
}

TEST_F(Input, DisabledControlsSwallowTheClickAndStillEndTheirGestures)
{
    TestControl* control = make({ 0, 0, 40, 40 });
    control->connectParameterPort(0, param("Float"));
    control->setEnabled(false);
    // The press counts as handled although the control is disabled, and it still opens a gesture.
    // The release must close it, giving two entries with the second an end. Keys, in contrast, are
    // not taken.
    EXPECT_TRUE(control->dispatchMouseDown({ 5, 5 }, 0));
    control->dispatchMouseUp({ 5, 5 }, 0);
    ASSERT_EQ(viewInterface->gestures.size(), 2u);
    EXPECT_FALSE(viewInterface->gestures[1].begin);
    EXPECT_FALSE(control->dispatchKeyEvent('1', 0));

    // A control that refuses the click ends its gestures at once.
    control->setEnabled(true);
    control->acceptClick = false;
    EXPECT_FALSE(control->dispatchMouseDown({ 5, 5 }, 0));
    // The refused press adds both a begin and an end within the one call, so 2 + 2 = 4 without any
    // release.
    EXPECT_EQ(viewInterface->gestures.size(), 4u);
    EXPECT_FALSE(control->isMouseDown());
}

TEST_F(Input, WholeStateParametersRecordAPresetStep)
{
    TestControl* control = make({ 0, 0, 40, 40 });
    control->connectParameterPort(0, param("Preset"));
    control->connectParameterPort(1, param("Level"));
    control->dispatchMouseDown({ 5, 5 }, 0);
    // Going from y 5 to y 3 is two units up, which raises Preset from 0 to 2.
    control->dispatchMouseDrag({ 5, 3 }, 0);
    control->dispatchMouseUp({ 5, 3 }, 0);
    ASSERT_EQ(viewMan->getUndoHistorySize(), 1);
    const KT_UndoObject* group = viewMan->getUndoHistory();
    EXPECT_STREQ(group->getName(), "preset");
    EXPECT_EQ(group->firstChild, nullptr); // the loop stopped at the whole-state port
    EXPECT_FLOAT_EQ(engineValue("Preset"), 2);
    viewMan->undo();
    EXPECT_FLOAT_EQ(engineValue("Preset"), 0);
    // Undoing a whole-state step does more than write back the old value: it also asks for a
    // reconnect.
    EXPECT_TRUE(viewMan->isReconnectRequested());
}

TEST_F(Input, WheelGesturesTouchEveryParameterAndRecordOneStep)
{
    TestControl* control = make({ 0, 0, 40, 40 });
    control->connectParameterPort(0, param("Int"));
    control->connectParameterPort(1, param("Level"));
    control->setWheelEnabled(true);
    control->beginWheelGesture();
    const float v = 60;
    control->ParameterValueSet(0, &v);
    control->endWheelGesture();
    // Both connected parameters get a begin and an end, 2 x 2 = 4, although only port 0 is given a
    // new value.
    EXPECT_EQ(viewInterface->gestures.size(), 4u);
    ASSERT_EQ(viewMan->getUndoHistorySize(), 1);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "Wheel Parameter");
    viewMan->undo();
    EXPECT_FLOAT_EQ(engineValue("Int"), 50);
}

TEST_F(Input, EditModePressesGrabHandlesOrMove)
{
    TestControl* control = make({ 100, 100, 40, 40 });
    control->setEditState(KT_ViewControl::kEditMode);
    EXPECT_TRUE(control->dispatchMouseDown({ 102, 102 }, 0));
    // The drag bits read 6 for the top-left handle, which handleAt numbers 0, so the two
    // numberings must not be mixed.
    EXPECT_EQ(control->getEditState() & KT_ViewControl::kEditDragBits, 6);
    // Dragging the top-left handle by (-5, -3) grows the control to the left and up.
    control->dispatchMouseDrag({ 97, 99 }, 0);
    // The offset is 97 - 102 = -5 and 99 - 102 = -3. Position takes it and size takes its
    // opposite, so the bottom-right corner stays at 140, 140.
    EXPECT_EQ(*control->getPosition(), (KT_Rect { 95, 97, 45, 43 }));
    EXPECT_STREQ(viewMan->getDisplayRecord(1)->value, "x/y 95/97 w/h 45x43");
    control->dispatchMouseUp({ 97, 99 }, 0);
    EXPECT_EQ(control->getEditState() & KT_ViewControl::kEditDragBits, 0);
    // The drag must be committed before the history shows it as a step.
    viewMan->commitUndo();
    ASSERT_EQ(viewMan->getUndoHistorySize(), 1);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "resize");
    viewMan->undo();
    EXPECT_EQ(*control->getPosition(), (KT_Rect { 100, 100, 40, 40 }));

    // The centre of the 100 to 140 square is clear of the handles, so the press starts a move.
    // With kEditNotMovable set, the same press is refused.
    EXPECT_TRUE(control->dispatchMouseDown({ 120, 120 }, 0));
    EXPECT_EQ(control->getEditState() & KT_ViewControl::kEditDragBits, KT_ViewControl::kEditDragMove);
    control->setEditState(KT_ViewControl::kEditMode | KT_ViewControl::kEditNotMovable);
    EXPECT_FALSE(control->dispatchMouseDown({ 120, 120 }, 0));
}

TEST(KT_ViewControl, HandlesAreTestedCentresFirst)
{
    const KT_Rect r { 0, 0, 40, 40 };
    struct Case {
        vec2 point;
        int handle;
    };
    // Handles run clockwise from the top-left corner, 0 to 7, ending at the middle of the left
    // edge. Inside points away from the border and points outside the rectangle both give -1.
    for (const Case& c : { Case { { 2, 2 }, 0 }, Case { { 20, 2 }, 1 }, Case { { 38, 2 }, 2 }, Case { { 38, 20 }, 3 },
             Case { { 38, 38 }, 4 }, Case { { 20, 38 }, 5 }, Case { { 2, 38 }, 6 }, Case { { 2, 20 }, 7 },
             Case { { 20, 20 }, -1 }, Case { { 50, 50 }, -1 } })
        EXPECT_EQ(KT_ViewControl::handleAt(r, c.point), c.handle) << c.point.x << "," << c.point.y;
    // Small controls have 5-unit handles; their middle bands reach into the corner bands and win there.
    EXPECT_EQ(KT_ViewControl::handleAt({ 0, 0, 12, 12 }, { 6, 6 }), -1);
    EXPECT_EQ(KT_ViewControl::handleAt({ 0, 0, 12, 12 }, { 1, 1 }), 0);
    // This point is within 5 units of both the left and the top edge, yet the left middle handle 7
    // wins over corner 0 because centres are tested first.
    EXPECT_EQ(KT_ViewControl::handleAt({ 0, 0, 12, 12 }, { 4, 4 }), 7);
}

TEST_F(Input, AWheelOnANoUndoParameterTouchesItButRecordsNothing)
{
    TestControl* control = make({ 0, 0, 40, 40 });
    KT_parameter* level = param("Level");
    // The flags belong to the parameter and not to the control, so they are kept here and written
    // back once the gesture is over.
    const uint32_t savedFlags = level->flags;
    level->flags |= 0x20000000u;
    control->connectParameterPort(1, level);
    control->setWheelEnabled(true);
    control->beginWheelGesture();
    const float v = 0.9f;
    control->ParameterValueSet(1, &v);
    control->endWheelGesture();
    level->flags = savedFlags;
    // One connected parameter gives one begin and one end. The value still reaches the engine;
    // only the history stays empty.
    EXPECT_EQ(viewInterface->gestures.size(), 2u);
    EXPECT_EQ(viewMan->getUndoHistorySize(), 0);
    EXPECT_FLOAT_EQ(engineValue("Level"), 0.9f);
}
