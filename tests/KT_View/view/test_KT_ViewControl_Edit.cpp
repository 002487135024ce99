/*
 * Exercises undo and redo of deletions, moves, resizes and parameter changes, along with the
 * record groups and history that carry them. Most cases take the same path: a record is created
 * before the edit, the edit is made, commitUndo closes the group, and undo or redo then walks it.
 * That order matters, because a record needs the state from before the edit to tell whether
 * anything changed. The helper classes report through references to variables of the test, which
 * lets a case compare the exact order of walks or see when a control is destroyed.
 */
#include "ViewFixture.h"

#include "KT_Graphic.h"
#include "KT_UndoObject.h"
#include "KT_ViewControl_Undo.h"

#include <cmath>
#include <string>
#include <vector>

using Edit = ViewFixture;

namespace {

/** A record that writes its name into a journal on each walk. */
class JournalRecord : public KT_UndoObject {
public:
    // With changes false, finish() reports that nothing happened. Alone in a group such a record
    // leaves no step in the history, but beside a record that did change it is still walked. The
    // journal is held by reference and touched only by undo and redo, so a record may outlast the
    // vector only if nobody walks it afterwards.
    JournalRecord(const char* name, std::vector<std::string>& journal, bool changes = true)
        : KT_UndoObject(name)
        , mJournal(journal)
        , mChanges(changes)
    {
    }
    bool finish() override { return mChanges; }
    void undo() override { mJournal.push_back(std::string("undo ") + getName()); }
    void redo() override { mJournal.push_back(std::string("redo ") + getName()); }

private:
    std::vector<std::string>& mJournal;
    bool mChanges;
};

/** A graphic that draws nothing. */
class Picture : public KT_Graphic {
public:
    // The name is what matters here: the button test registers pictures under names and checks
    // which one a button ends up with.
    Picture(KT_ViewMan* viewMan, const char* name)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
    }
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override { }
    void draw(KT_Context*, const KT_Rect&, float) override { }
};

/** Notes whether edits were broadcast while it was undone. */
class BroadcastProbe : public KT_UndoObject {
public:
    BroadcastProbe(KT_ViewMan* viewMan, std::vector<bool>& seen)
        : KT_UndoObject("probe")
        , mViewMan(viewMan)
        , mSeen(seen)
    {
    }
    bool finish() override { return true; }
    // Samples the flag at the very moment of the walk, since by the time viewMan->undo() returns
    // it has been switched back.
    void undo() override { mSeen.push_back(mViewMan->canEditSelection()); }

private:
    KT_ViewMan* mViewMan;
    std::vector<bool>& mSeen;
};

/** A test control that reports its destruction. */
class WatchedControl : public TestControl {
public:
    WatchedControl(KT_ViewMan* viewMan, const KT_Rect& bounds, bool& gone)
        : TestControl(viewMan, bounds)
        , mGone(gone)
    {
    }
    // Writes through the reference on destruction, so the flag has to live longer than the
    // control, including one that is destroyed only in the fixture's teardown.
    ~WatchedControl() override { mGone = true; }

private:
    bool& mGone;
};

} // namespace

TEST_F(Edit, DeleteUndoAndRedoRestoreTheTreePosition)
{
    TestControl* parent = make({ 0, 0, 100, 100 });
    TestControl* first = make({ 0, 0, 10, 10 }, parent);
    TestControl* middle = make({ 20, 0, 10, 10 }, parent);
    TestControl* last = make({ 40, 0, 10, 10 }, parent);

    // Deleting with undo takes the control out of the sibling chain without freeing it. That is
    // why middle can still be read below: it is marked disposed and has no parent.
    middle->deleteWithUndo();
    viewMan->commitUndo();
    EXPECT_EQ(first->next, last);
    EXPECT_TRUE(middle->isDisposed());
    EXPECT_EQ(middle->parent, nullptr);
    viewMan->undo();
    EXPECT_EQ(first->next, middle);
    EXPECT_EQ(middle->next, last);
    EXPECT_EQ(middle->parent, parent);
    EXPECT_FALSE(middle->isDisposed());
    viewMan->redo();
    EXPECT_EQ(first->next, last);

    // The parent's first child comes back first; a parent left without children takes it as its only child.
    viewMan->undo();
    // Now the head of the list is deleted, where there is no previous sibling to insert after and
    // the parent's firstChild has to be set instead.
    first->deleteWithUndo();
    viewMan->commitUndo();
    EXPECT_EQ(parent->firstChild, middle);
    viewMan->undo();
    EXPECT_EQ(parent->firstChild, first);
    EXPECT_EQ(first->next, middle);
}

TEST_F(Edit, AnOnlyChildComesBackWithItsParentLink)
{
    TestControl* parent = make({ 0, 0, 100, 100 });
    TestControl* only = make({ 0, 0, 10, 10 }, parent);
    only->deleteWithUndo();
    viewMan->commitUndo();
    EXPECT_EQ(parent->firstChild, nullptr);
    viewMan->undo();
    EXPECT_EQ(parent->firstChild, only);
    EXPECT_EQ(only->parent, parent);
}

TEST_F(Edit, DoneDeleteRecordsOwnTheirControlUndoneOnesLeaveIt)
{
    TestControl* parent = make({ 0, 0, 100, 100 });
    // Static: the fixture's teardown destroys b after this body has returned.
    static bool goneA, goneB;
    // Statics keep their values if the test is repeated in one process, so both flags are reset at
    // the start of the body.
    goneA = goneB = false;
    auto* a = new WatchedControl(viewMan.get(), { 0, 0, 10, 10 }, goneA);
    auto* b = new WatchedControl(viewMan.get(), { 20, 0, 10, 10 }, goneB);
    parent->addControl(a, -1, false);
    parent->addControl(b, -1, false);

    a->deleteWithUndo();
    viewMan->commitUndo();
    b->deleteWithUndo();
    viewMan->commitUndo();
    viewMan->undo(); // b is back in the tree, its record undone
    // Flushing destroys both records. The one for a is still done, so it owns the detached control
    // and frees it; the one for b is undone, so the tree owns b and it must survive.
    viewMan->flushUndo();
    EXPECT_TRUE(goneA);
    EXPECT_FALSE(goneB);
    EXPECT_EQ(parent->firstChild, b);
}

// A skin reload or a rebuilt pane deletes controls behind the history's back: the records that name them
// skip their steps on those controls and keep the rest (a parameter value still comes back).
TEST_F(Edit, RecordsOfAControlDeletedOutsideUndoSkipIt)
{
    TestControl* parent = make({ 0, 0, 100, 100 });
    make({ 0, 0, 10, 10 }, parent);
    TestControl* knob = make({ 20, 0, 10, 10 }, parent);
    KT_parameter* level = param("Level");
    const float start = engineValue("Level");
    // Created before the value is set, so that it holds the starting value. It names the knob as
    // well as the parameter, which is what the deletion below puts to the test.
    viewMan->addUndo(new KT_ViewControl_ParameterUndo(viewMan.get(), "Change Parameter", level, knob));
    // Picks a value that is sure to differ from the start: 0.5 becomes 0.25, anything else becomes
    // 0.5. An equal value would make no step, and the history would hold one entry instead of two.
    engine->setParameterValue(level->ParamID, false, start == 0.5f ? 0.25f : 0.5f);
    viewMan->commitUndo();
    knob->addEditUndo("move", 1, false, false);
    knob->moveBy(false, false, 5, 6);
    viewMan->commitUndo();
    ASSERT_EQ(viewMan->getUndoHistorySize(), 2);

    // Destroys the knob directly while two committed records still name it. Steps are undone
    // newest first, so the move comes before the value.
    delete knob;
    viewMan->undo(); // the move
    viewMan->undo(); // the value
    EXPECT_EQ(engineValue("Level"), start);
    // Nothing is compared after these two calls; the point is that redo also gets past the missing
    // knob.
    viewMan->redo();
    viewMan->redo();

    // The parent and the previous sibling of a deleted control go away while the deletion is done: undo
    // has nowhere to put it back, and the record still frees it.
    static bool gone;
    gone = false;
    TestControl* box = make({ 0, 0, 50, 50 });
    TestControl* before = make({ 0, 0, 10, 10 }, box);
    auto* victim = new WatchedControl(viewMan.get(), { 20, 0, 10, 10 }, gone);
    box->addControl(victim, -1, false);
    victim->deleteWithUndo();
    viewMan->commitUndo();
    EXPECT_EQ(box->firstChild, before);
    // The victim was already detached, so deleting the box destroys only the box and its remaining
    // child. The record is left with a control whose old parent and old previous sibling are both
    // gone.
    delete box;
    viewMan->undo();
    EXPECT_FALSE(gone);
    EXPECT_EQ(victim->parent, nullptr);
    // Normally an undone record leaves its control to the tree, as with b in the test above. Here
    // undo could not put the victim back, so the record is still its only owner and has to free
    // it.
    viewMan->flushUndo();
    EXPECT_TRUE(gone);
}

TEST_F(Edit, UndoingAMoveRestoresTheOriginOnly)
{
    TestControl* control = make({ 10, 20, 30, 40 });
    control->addEditUndo("move", 1, false, false);
    control->moveBy(false, false, 5, 6);
    // The last four numbers are how far the left, top, right and bottom edges move outwards. Here
    // the 30 by 40 box becomes 40 by 50 with its origin unchanged.
    control->changeBounds(false, 0, 0, 10, 10); // not the move record's business
    viewMan->commitUndo();
    viewMan->undo();
    // The origin returns from (15, 26) to (10, 20), while the new size of 40 by 50 stays, since a
    // record made with 1 restores the position alone.
    EXPECT_EQ(*control->getPosition(), (KT_Rect { 10, 20, 40, 50 }));

    // A record made with 0 covers the whole box, so its undo brings back the size too.
    control->addEditUndo("resize", 0, false, false);
    control->changeBounds(false, 3, 4, 5, 6);
    viewMan->commitUndo();
    viewMan->undo();
    EXPECT_EQ(*control->getPosition(), (KT_Rect { 10, 20, 40, 50 }));
    viewMan->redo();
    // Growing { 10, 20, 40, 50 } by 3, 4, 5 and 6 gives x 10 - 3 = 7, y 20 - 4 = 16, width 40 + 3
    // + 5 = 48 and height 50 + 4 + 6 = 60.
    EXPECT_EQ(*control->getPosition(), (KT_Rect { 7, 16, 48, 60 }));
}

TEST_F(Edit, EditUndoOnTheSelectionHeadRecordsEverySelectedControl)
{
    TestControl* a = make({ 0, 0, 10, 10 });
    TestControl* b = make({ 20, 0, 10, 10 });
    a->setNextSelected(b);
    // Called on the head only. The record for b comes from following the selection link, so the
    // link must be set before this call.
    a->addEditUndo("move", 1, false, false);
    a->moveBy(false, false, 1, 0);
    b->moveBy(false, false, 1, 0);
    viewMan->commitUndo();
    viewMan->undo();
    EXPECT_FLOAT_EQ(a->getPosition()->x, 0);
    EXPECT_FLOAT_EQ(b->getPosition()->x, 20);
    a->setNextSelected(nullptr);
}

TEST_F(Edit, EditModeAndDisposalReachTheSubtree)
{
    TestControl* parent = make({ 0, 0, 100, 100 });
    TestControl* child = make({ 0, 0, 10, 10 }, parent);
    TestControl* sibling = make({ 200, 0, 10, 10 });
    // Disposal goes down to the children but not across to the following siblings, whereas edit
    // mode below reaches both.
    parent->setDisposeFlag(true, false);
    EXPECT_TRUE(child->isDisposed());
    EXPECT_FALSE(sibling->isDisposed());
    parent->setDisposeFlag(false, false);
    parent->setEditMode(true);
    EXPECT_TRUE(child->isEditModeOn());
    EXPECT_TRUE(sibling->isEditModeOn()); // following siblings too
}

TEST(KT_UndoObject, GroupsUndoHeadFirstThenTheirRecordsInOrder)
{
    std::vector<std::string> journal;
    auto* head = new JournalRecord("head", journal);
    head->add(new JournalRecord("one", journal));
    // This record reports no change, yet finishAll is true because others in the group did change,
    // and the record then stays in the group and is walked with it.
    head->add(new JournalRecord("two", journal, false));
    EXPECT_TRUE(head->finishAll(true));
    head->undoAll(true);
    head->redoAll(true);
    // Both directions run head first and then in order of adding. Undo does not reverse the order
    // inside a group, so records in one group must not depend on being undone last to first.
    EXPECT_EQ(journal, (std::vector<std::string> { "undo head", "undo one", "undo two", "redo head", "redo one",
                           "redo two" }));
    EXPECT_TRUE(head->isDone());

    // lastDone and firstUndone over a chain of three groups, the last one undone.
    head->addSibling(new JournalRecord("second", journal));
    auto* third = new JournalRecord("third", journal);
    head->addSibling(third);
    // Undoes the third group alone, which leaves the chain as done, done, undone. The boundary
    // therefore lies between "second" and "third".
    third->undoAll(true);
    EXPECT_STREQ(head->lastDone()->getName(), "second");
    EXPECT_EQ(head->firstUndone(), third);
    delete head;

    KT_UndoObject longName("a record name that is far longer than thirty-one characters");
    // Names are cut to 31 characters, so two long names that differ only after that point read the
    // same.
    EXPECT_EQ(std::string(longName.getName()).size(), 31u);
}

TEST_F(Edit, ParameterRecordsCountNanAsAChangeAndEmptyBlocksNever)
{
    KT_parameter* level = param("Level");
    auto* record = new KT_ViewControl_ParameterUndo(viewMan.get(), "Change Parameter", level, nullptr);
    engine->setParameterValue(level->ParamID, false, std::nanf(""));
    // Asks the engine what it did with the NaN instead of assuming it, and the history sizes
    // expected below follow from the answer.
    const bool nanAccepted = std::isnan(engine->getParameterValue(level->ParamID, false));
    viewMan->addUndo(record);
    viewMan->commitUndo();
    // The engine refuses NaN, so the value did not change and the step vanishes; a NaN that got through
    // would have made one.
    EXPECT_EQ(viewMan->getUndoHistorySize(), nanAccepted ? 1 : 0);

    KT_parameter* text = param("Text");
    const float savedMax = text->max;
    // A maximum of zero gives the text parameter an empty block, with nothing to compare, so
    // finish() has to report no change.
    text->max = 0;
    auto* block = new KT_ViewControl_ParameterUndo(viewMan.get(), "Change Parameter", text, nullptr);
    EXPECT_FALSE(block->finish());
    delete block;
    // The parameter belongs to the engine side and is used again below, so its maximum is put back
    // before the next record is made.
    text->max = savedMax;

    auto* changed = new KT_ViewControl_ParameterUndo(viewMan.get(), "Change Parameter", text, nullptr);
    viewMan->addUndo(changed);
    viewInterface->setStringParameterById(text->ParamID, "new");
    viewMan->commitUndo();
    // One step more than the count checked earlier, whichever way the engine treated the NaN.
    EXPECT_EQ(viewMan->getUndoHistorySize(), nanAccepted ? 2 : 1);
    viewMan->undo();
    EXPECT_STREQ(static_cast<const char*>(viewInterface->getParameterValue(text->ParamID)), "");
    viewMan->redo();
    EXPECT_STREQ(static_cast<const char*>(viewInterface->getParameterValue(text->ParamID)), "new");
}

TEST_F(Edit, TheHistoryKeepsThirtyGroupsAndANewStepDropsTheUndoneOnes)
{
    std::vector<std::string> journal;
    for (int i = 0; i < 35; ++i) {
        viewMan->addUndo(new JournalRecord(std::to_string(i).c_str(), journal));
        viewMan->commitUndo();
    }
    EXPECT_EQ(viewMan->getUndoHistorySize(), 30);
    // Groups "0" to "34" are committed and the limit is 30, so the five oldest are dropped and "5"
    // becomes the head.
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "5");
    viewMan->undo();
    viewMan->undo();
    viewMan->addUndo(new JournalRecord("new", journal));
    viewMan->commitUndo();
    // Two undos leave 28 done groups. The new step discards the two undone ones and adds itself:
    // 28 + 1 = 29.
    EXPECT_EQ(viewMan->getUndoHistorySize(), 29);
    // A group in which nothing changed is thrown away at commit, so the count stays at 29.
    viewMan->addUndo(new JournalRecord("nothing", journal, false));
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), 29);
}

TEST_F(Edit, ANanBoxCountsAsAChange)
{
    TestControl* control = make({ 10, 20, 30, 40 });
    control->addEditUndo("move", 1, false, false);
    // Every ordered comparison with NaN is false, so a check that asks only whether the difference
    // exceeds some limit would miss this move. The step has to be counted all the same.
    control->moveBy(false, false, std::nanf(""), 0);
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
}

TEST_F(Edit, UndoingEverythingThenANewGestureLeavesOnlyTheNewStep)
{
    std::vector<std::string> journal;
    for (const char* name : { "a", "b", "c" }) {
        viewMan->addUndo(new JournalRecord(name, journal));
        viewMan->commitUndo();
    }
    for (int i = 0; i < 4; ++i)
        viewMan->undo(); // the fourth finds nothing
    EXPECT_EQ(journal, (std::vector<std::string> { "undo c", "undo b", "undo a" }));
    // All three groups are undone at this point, so the new step replaces the whole history,
    // including its head, instead of being linked behind a done group.
    viewMan->addUndo(new JournalRecord("d", journal));
    // No commit lies between the two calls, so "e" joins the group headed by "d". The history
    // counts groups, not records, hence the size of 1.
    viewMan->addUndo(new JournalRecord("e", journal)); // same gesture
    viewMan->commitUndo();
    ASSERT_EQ(viewMan->getUndoHistorySize(), 1);
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "d");
    journal.clear();
    viewMan->undo();
    viewMan->redo();
    viewMan->redo(); // nothing undone any more
    EXPECT_EQ(journal, (std::vector<std::string> { "undo d", "undo e", "redo d", "redo e" }));
}

TEST_F(Edit, AMoveGestureIsClosedByUndoAndAnOpenOneIsNot)
{
    std::vector<std::string> journal;
    viewMan->addUndo(new JournalRecord("moves", journal));
    // With this flag set, undo first closes the open group and then undoes it, which is why the
    // journal shows "undo moves" although commitUndo was never called.
    viewMan->moveGestureOpen = true;
    viewMan->undo();
    EXPECT_EQ(journal, (std::vector<std::string> { "undo moves" }));
    EXPECT_FALSE(viewMan->hasUndoGroupOpen());
    // Makes "moves" a done step again, so that the next undo has something committed to reach past
    // the open group.
    viewMan->redo();
    // Without the move flag the open group stays open: undo reaches the last committed step.
    viewMan->addUndo(new JournalRecord("open", journal));
    journal.clear();
    viewMan->undo();
    EXPECT_EQ(journal, (std::vector<std::string> { "undo moves" }));
    EXPECT_TRUE(viewMan->hasUndoGroupOpen());
}

TEST_F(Edit, EditBroadcastingIsOffWhileAGroupedStepIsUndone)
{
    std::vector<bool> seen;
    std::vector<std::string> journal;
    // Switches broadcasting on for the test. Otherwise the probes would read false whether or not
    // undo turns it off.
    viewMan->setPropagation(true);
    viewMan->addUndo(new BroadcastProbe(viewMan.get(), seen));
    viewMan->commitUndo();
    // The first group holds a single record and this one holds two, so the probe is walked both
    // alone and as the head of a group.
    viewMan->addUndo(new BroadcastProbe(viewMan.get(), seen));
    viewMan->addUndo(new JournalRecord("more", journal));
    viewMan->commitUndo();
    viewMan->undo();
    viewMan->undo();
    EXPECT_EQ(seen, (std::vector<bool> { false, false }));
    // The switch is off only during the walk; once undo has returned, the earlier setting is back.
    EXPECT_TRUE(viewMan->canEditSelection());
}

TEST_F(Edit, TheUndoAndRedoButtonsShowWhatCanBeDone)
{
    std::vector<std::string> journal;
    TestControl* root = make({ 0, 0, 400, 300 });
    TestControl* undoButton = make({ 0, 0, 20, 20 }, root);
    undoButton->setName("UndoButton");
    TestControl* redoButton = make({ 30, 0, 20, 20 }, root);
    redoButton->setName("RedoButton");
    auto* own = new Picture(viewMan.get(), "Own");
    auto* undoHighlight = new Picture(viewMan.get(), "UndoHighlight");
    viewMan->addGraphic(own);
    viewMan->addGraphic(undoHighlight);
    // Both buttons start with the same plain picture, so a switch to the highlight, a removal and
    // no change at all can be told apart.
    undoButton->setGraphic(own, 0);
    redoButton->setGraphic(own, 0);

    viewMan->addUndo(new JournalRecord("a", journal));
    viewMan->commitUndo();
    // With one step done and none undone, the undo button gets the picture registered as
    // "UndoHighlight" and the redo button loses its own.
    EXPECT_EQ(undoButton->getGraphic(0), undoHighlight);
    EXPECT_EQ(redoButton->getGraphic(0), nullptr);
    // A gesture that changed nothing leaves the buttons as they were.
    viewMan->addUndo(new JournalRecord("nothing", journal, false));
    viewMan->commitUndo();
    EXPECT_EQ(undoButton->getGraphic(0), undoHighlight);
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
    // Redo possible, but without "RedoHighlight" the button keeps its graphic.
    redoButton->setGraphic(own, 0);
    viewMan->undo();
    // The only step is now undone, so nothing is left to undo and the highlight is removed. The
    // redo button should light up, but no picture named "RedoHighlight" was added, so it keeps
    // what it had.
    EXPECT_EQ(undoButton->getGraphic(0), nullptr);
    EXPECT_EQ(redoButton->getGraphic(0), own);
}
