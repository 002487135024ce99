#include "ViewFixture.h"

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

/** A test control that reports its destruction. */
class WatchedControl : public TestControl {
public:
    WatchedControl(KT_ViewMan* viewMan, const KT_Rect& bounds, bool& gone)
        : TestControl(viewMan, bounds)
        , mGone(gone)
    {
    }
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
    viewMan->flushUndo();
    EXPECT_TRUE(goneA);
    EXPECT_FALSE(goneB);
    EXPECT_EQ(parent->firstChild, b);
}

TEST_F(Edit, UndoingAMoveRestoresTheOriginOnly)
{
    TestControl* control = make({ 10, 20, 30, 40 });
    control->addEditUndo("move", 1, false, false);
    control->moveBy(false, false, 5, 6);
    control->changeBounds(false, 0, 0, 10, 10); // not the move record's business
    viewMan->commitUndo();
    viewMan->undo();
    EXPECT_EQ(*control->getPosition(), (KT_Rect { 10, 20, 40, 50 }));

    control->addEditUndo("resize", 0, false, false);
    control->changeBounds(false, 3, 4, 5, 6);
    viewMan->commitUndo();
    viewMan->undo();
    EXPECT_EQ(*control->getPosition(), (KT_Rect { 10, 20, 40, 50 }));
    viewMan->redo();
    EXPECT_EQ(*control->getPosition(), (KT_Rect { 7, 16, 48, 60 }));
}

TEST_F(Edit, EditUndoOnTheSelectionHeadRecordsEverySelectedControl)
{
    TestControl* a = make({ 0, 0, 10, 10 });
    TestControl* b = make({ 20, 0, 10, 10 });
    a->setNextSelected(b);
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
    head->add(new JournalRecord("two", journal, false));
    EXPECT_TRUE(head->finishAll(true));
    head->undoAll(true);
    head->redoAll(true);
    EXPECT_EQ(journal, (std::vector<std::string> { "undo head", "undo one", "undo two", "redo head", "redo one",
                           "redo two" }));
    EXPECT_TRUE(head->isDone());

    // lastDone and firstUndone over a chain of three groups, the last one undone.
    head->addSibling(new JournalRecord("second", journal));
    auto* third = new JournalRecord("third", journal);
    head->addSibling(third);
    third->undoAll(true);
    EXPECT_STREQ(head->lastDone()->getName(), "second");
    EXPECT_EQ(head->firstUndone(), third);
    delete head;

    KT_UndoObject longName("a record name that is far longer than thirty-one characters");
    EXPECT_EQ(std::string(longName.getName()).size(), 31u);
}

TEST_F(Edit, ParameterRecordsCountNanAsAChangeAndEmptyBlocksNever)
{
    KT_parameter* level = param("Level");
    auto* record = new KT_ViewControl_ParameterUndo(viewMan.get(), "Change Parameter", level, nullptr);
    engine->setParameterValue(level->ParamID, false, std::nanf(""));
    const bool nanAccepted = std::isnan(engine->getParameterValue(level->ParamID, false));
    viewMan->addUndo(record);
    viewMan->commitUndo();
    // The engine refuses NaN, so the value did not change and the step vanishes; a NaN that got through
    // would have made one.
    EXPECT_EQ(viewMan->getUndoHistorySize(), nanAccepted ? 1 : 0);

    KT_parameter* text = param("Text");
    const float savedMax = text->max;
    text->max = 0;
    auto* block = new KT_ViewControl_ParameterUndo(viewMan.get(), "Change Parameter", text, nullptr);
    EXPECT_FALSE(block->finish());
    delete block;
    text->max = savedMax;

    auto* changed = new KT_ViewControl_ParameterUndo(viewMan.get(), "Change Parameter", text, nullptr);
    viewMan->addUndo(changed);
    viewInterface->setStringParameterById(text->ParamID, "new");
    viewMan->commitUndo();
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
    EXPECT_STREQ(viewMan->getUndoHistory()->getName(), "5");
    viewMan->undo();
    viewMan->undo();
    viewMan->addUndo(new JournalRecord("new", journal));
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), 29);
    viewMan->addUndo(new JournalRecord("nothing", journal, false));
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), 29);
}

TEST_F(Edit, ANanBoxCountsAsAChange)
{
    TestControl* control = make({ 10, 20, 30, 40 });
    control->addEditUndo("move", 1, false, false);
    control->moveBy(false, false, std::nanf(""), 0);
    viewMan->commitUndo();
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1);
}
