// The snapshot dial over eight copies of the test module ("Test", "Test2" ...
// "Test8"): ring positions, turns of 336 units, the wheel, re-binding to the
// edited snapshot, copy, paste and interpolation, and the setup lines.

#include "KT_View_SnapshotDial.h"

#include "ViewFixture.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Builds its own engine with eight module copies in place of the base fixture's setup, which it
// does not call. The helpers address a snapshot by its index from 0 to 7, while the module names
// count from 1.
class SnapshotDial : public ViewFixture {
protected:
    void SetUp() override
    {
        // The order matters: the view interface is built on the engine and the view manager on the
        // interface, each through a raw pointer to the one before.
        engine = std::make_unique<KT_HeadlessTestProduct>(0, 8);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        // An odd size puts the centre at 64.5, the value that the ring points are computed from.
        const KT_Rect bounds { 0, 0, 129, 129 };
        dial = new KT_View_SnapshotDial(viewMan.get(), &bounds);
        viewMan->addControl(dial, nullptr);
        dial->setVisible(true, -1, false);
        dial->setEditState(0);
    }
    /** "Float" of the snapshot's copy of the test module. */
    KT_parameter* floatOf(int snapshot)
    {
        // Snapshot 0 is the module without a number, so the number is the index plus one: snapshot
        // 1 is "Test2" and snapshot 7 is "Test8".
        const std::string module = snapshot == 0 ? "Test" : "Test" + std::to_string(snapshot + 1);
        return viewInterface->findParameter(module.c_str(), "Float");
    }
    float valueOf(int snapshot) { return viewInterface->getParameterValue(floatOf(snapshot)->ParamID, false); }
    void set(int snapshot, float value) { engine->setParameterValue(floatOf(snapshot)->ParamID, false, value); }
    /** The table entry "Test:Float" with its copy in "Test2". */
    void addFloatEntry()
    {
        // The first line gives the parameter in snapshot 0, the second its copy in snapshot 1. The
        // distance between the two ids is the stride by which the dial reaches the copies in the
        // other snapshots.
        dial->setProperty("s_parameter", 0, "Test:Float");
        dial->setProperty("s_offset", 0, "Test2:Float");
    }
    /** A point on the ring at snapshot s of 8. */
    static vec2 ring(int s)
    {
        // The angle starts at the top and grows clockwise: s = 2 gives a quarter turn and the
        // point (119.5, 64.5). The radius of 55 lies between the inner limit, 0.54 * 64.5 or about
        // 34.8, and the edge.
        const float a = 2 * std::numbers::pi_v<float> * float(s) / 8;
        return { 64.5f + 55 * std::sin(a), 64.5f - 55 * std::cos(a) };
    }

    KT_View_SnapshotDial* dial = nullptr;
};

TEST_F(SnapshotDial, RingClicksSelectTheSnapshotAndStartNoDrag)
{
    // Makes sure that the engine really has the eighth copy before anything relies on there being
    // eight snapshots.
    ASSERT_NE(floatOf(7), nullptr);
    EXPECT_FALSE(dial->mouseDown({ 126, 64.5f }, 0)); // the right: 2 of 8
    EXPECT_EQ(dial->getEditSnapshot(), 2);
    EXPECT_FALSE(dial->mouseDown({ 64.5f, 3 }, 0)); // the top
    EXPECT_EQ(dial->getEditSnapshot(), 0);
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(dial->ringPosition(ring(s)), s);
    // This point is 24.5 from the centre, inside the limit of about 34.8, and so belongs to no
    // snapshot.
    EXPECT_EQ(dial->ringPosition({ 64.5f, 40 }), -1) << "inside 0.54 of the half width";
    // A press in the centre is taken and begins a drag, unlike the clicks on the ring.
    EXPECT_TRUE(dial->mouseDown({ 64.5f, 60 }, 0));
}

TEST_F(SnapshotDial, ThreeHundredThirtySixPixelsUpAreOneTurn)
{
    struct Case {
        float from, to;
    };
    // A whole turn adds 8 and wraps: 3 goes to 11 and back to 3. Starting from 0 it ends at 8,
    // since the upper end is kept and not folded to 0.
    for (const Case c : { Case { 3, 3 }, Case { 0, 8 }, Case { 7.5f, 7.5f } }) {
        dial->setParameterValue(0, &c.from);
        ASSERT_TRUE(dial->mouseDown({ 64, 64 }, 0));
        dial->mouseDrag({ 64, 64 - 200 }, 0);
        // The release is 136 pixels above the last drag point, so the turn is complete only if the
        // release applies its own movement too.
        dial->mouseUp({ 64, 64 - 336 }, 0);
        EXPECT_NEAR(dial->getValue(), c.to, 1e-3) << c.from;
    }
    EXPECT_EQ(dial->getEditSnapshot(), 0) << "moving the dial selects the nearest snapshot: 7.5 rounds to 8, which is 0";
}

TEST_F(SnapshotDial, TheWheelStepsOneSnapshotOrOneUnit)
{
    float v = 7;
    dial->setParameterValue(0, &v);
    dial->mouseWheel(1, 0);
    EXPECT_NEAR(dial->getValue(), 8, 1e-4) << "N is the same place as 0";
    // From 8 a further step would be 9, which wraps to 1.
    dial->mouseWheel(1, 0);
    EXPECT_NEAR(dial->getValue(), 1, 1e-4);
    // With shift a step is one of the 336 units of a turn, 8 / 336 or about 0.024 of a snapshot.
    dial->mouseWheel(1, KT_ViewControl::kModShift);
    EXPECT_NEAR(dial->getValue(), 1 + 8.0f / 336, 1e-4);
}

TEST_F(SnapshotDial, WithoutAutoSelectMovingTheDialKeepsTheEditedSnapshot)
{
    dial->setAutoSelect(false);
    dial->mouseDown({ 64, 64 }, 0);
    // 100 pixels move the dial by 100 * 8 / 336, about 2.38. With auto select on, that would have
    // chosen snapshot 2.
    dial->mouseDrag({ 64, 64 - 100 }, 0);
    EXPECT_EQ(dial->getEditSnapshot(), 0);
    EXPECT_GT(dial->getValue(), 2);
}

TEST_F(SnapshotDial, ADoubleClickInTheCentreReturnsToZero)
{
    float v = 5;
    dial->setParameterValue(0, &v);
    dial->selectEditSnapshot(5);
    dial->doubleClick({ 64, 64 }, 0);
    EXPECT_EQ(dial->getValue(), 0);
    EXPECT_EQ(dial->getEditSnapshot(), 0);
    // On the ring a double click goes to the snapshot under the pointer and sets both the dial and
    // the edited snapshot.
    dial->doubleClick(ring(3), 0);
    EXPECT_EQ(dial->getValue(), 3);
    EXPECT_EQ(dial->getEditSnapshot(), 3);
}

TEST_F(SnapshotDial, ControlsReBindToTheEditedSnapshot)
{
    addFloatEntry();
    // The control starts on snapshot 0's parameter, which is in the dial's table; that entry is
    // what lets the dial find the matching parameter of another snapshot.
    TestControl* control = make({ 200, 0, 20, 20 });
    control->connectParameterPort(1, floatOf(0));
    dial->selectEditSnapshot(2);
    ASSERT_NE(control->getParamInfo(1), nullptr);
    EXPECT_EQ(control->getParamInfo(1)->ParamID, floatOf(2)->ParamID);
    // Going back shows that a control is also recognised by its parameter in snapshot 2, not just
    // by the base one in the table.
    dial->selectEditSnapshot(0);
    EXPECT_EQ(control->getParamInfo(1)->ParamID, floatOf(0)->ParamID);
}

TEST_F(SnapshotDial, InterpolationWrapsAndFillsTheSnapshotsStrictlyBetween)
{
    addFloatEntry();
    set(6, 4);
    set(1, -2);
    set(7, 9);
    set(0, 9);
    // A plain click makes 6 the edited snapshot. The control click on 1 then makes that the
    // partner and opens the menu, from which the interpolation is chosen.
    dial->mouseDown(ring(6), 0);
    LogCapture log;
    const auto entries = menuOf([&] { dial->mouseDown(ring(1), KT_ViewControl::kModControl); }, "Interpolate <-");
    const std::string text = log.take();
    EXPECT_EQ(dial->getPartner(), 1);
    EXPECT_NE(text.find("interpolate Snapshotdial counter clockwise 6 - 1"), std::string::npos);
    EXPECT_NE(text.find("interpolating for step 7 with factor 0.33\n"), std::string::npos);
    EXPECT_NE(text.find("interpolating for step 0 with factor 0.67\n"), std::string::npos);
    // From 4 in snapshot 6 to -2 in snapshot 1 there are three steps of -2, by way of 7 and 0: 4 -
    // 6 / 3 = 2 and 4 - 6 * 2 / 3 = 0. Both held 9 before, so the results must have been written,
    // and the end point keeps its 4.
    EXPECT_NEAR(valueOf(7), 2, 1e-3);
    EXPECT_NEAR(valueOf(0), 0, 1e-3);
    EXPECT_NEAR(valueOf(6), 4, 1e-3);

    dial->selectEditSnapshot(2);
    dial->setPartner(3);
    LogCapture adjacent;
    dial->interpolate(2, 3, false);
    EXPECT_NE(adjacent.take().find("two adjacent steps, nothing to interpolate"), std::string::npos);
}

TEST_F(SnapshotDial, CopyAndPasteMoveAWholeSnapshot)
{
    addFloatEntry();
    set(1, 3.5f);
    set(4, -1);
    LogCapture quiet;
    auto entries = menuOf([&] { dial->mouseDown(ring(1), KT_ViewControl::kModControl); }, "Copy");
    ASSERT_GE(entries.size(), 2u);
    // The entries show the menu as it stood when it opened, before the chosen Copy took effect, so
    // Paste is still disabled in them.
    EXPECT_NE(entries[1].second & KT_ViewMan::kFlagDisabled, 0) << "nothing to paste before a copy";
    menuOf([&] { dial->mouseDown(ring(4), KT_ViewControl::kModControl); }, "Paste");
    EXPECT_NEAR(valueOf(4), 3.5f, 1e-4);
}

TEST_F(SnapshotDial, AnEntryWithoutAliasReachesOnlySnapshotZero)
{
    // Without the second property the entry has no stride, so there is no way from the base
    // parameter to its copy in snapshot 1, and copying that snapshot puts nothing in the scrap
    // book.
    dial->setProperty("s_parameter", 0, "Test:Float");
    set(1, 2);
    LogCapture log;
    dial->copySnapshot(1);
    EXPECT_EQ(log.take().find("scrapBook["), std::string::npos);
}

TEST_F(SnapshotDial, SetupLinesNameTheParametersAndBadOnesAreIgnored)
{
    LogCapture log;
    addFloatEntry();
    // Three lines that must be refused: index 64 is one past the last entry, -1 is below the
    // first, and the last name has no colon between module and parameter.
    dial->setProperty("s_parameter", 64, "Test:Int");
    dial->setProperty("s_parameter", -1, "Test:Int");
    dial->setProperty("s_parameter", 3, "TestInt");
    EXPECT_NE(log.take().find("ignored"), std::string::npos);
    EXPECT_EQ(dial->getEntryCount(), 1);
    dial->setProperty("s_parameter", 2, "Test:Nothing");
    // The count covers the highest index used, so it becomes 3 although entry 1 was never set and
    // entry 2 stays free.
    EXPECT_EQ(dial->getEntryCount(), 3);
    EXPECT_EQ(dial->getEntry(2).base, -1) << "a name that is not found leaves the entry free";

    char* text = nullptr;
    size_t size = 0;
    // The stream allocates the buffer itself; pointer and size can be relied on only after the
    // stream is closed, and the buffer must then be freed by the caller.
    std::FILE* file = open_memstream(&text, &size);
    dial->outputSetup(file);
    std::fclose(file);
    const std::string written(text);
    std::free(text);
    EXPECT_NE(written.find("name='s_parameter' id='0' value='Test:Float'"), std::string::npos) << written;
    EXPECT_NE(written.find("name='s_offset' id='0' value='Test2:Float'"), std::string::npos) << written;
}

TEST_F(SnapshotDial, TheTableHoldsSixtyFourEntriesAndStaysPacked)
{
    LogCapture log;
    // Even entries get the id of "Float" and odd ones the id after it, so the last entry, 63,
    // differs from entry 0, which is removed below.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(dial->addEntry(floatOf(0)->ParamID + i % 2));
    EXPECT_FALSE(dial->addEntry(floatOf(0)->ParamID));
    EXPECT_NE(log.take().find("ALERT! Trying to assign more than 64 snapshot parameters"), std::string::npos);
    dial->removeEntry(0);
    EXPECT_EQ(dial->getEntryCount(), 63);
    EXPECT_EQ(dial->getEntry(0).base, floatOf(0)->ParamID + 1) << "the last entry takes the removed one's place";
    EXPECT_EQ(dial->getEntry(63).base, -1);
}

TEST_F(SnapshotDial, AnAliasThatBreaksTheCommonStrideIsReported)
{
    addFloatEntry();
    dial->setProperty("s_parameter", 1, "Test:Int");
    // Capturing starts only now, so the text holds what setting the alias logs and nothing from
    // the two entries made before.
    LogCapture log;
    dial->setAlias(1, floatOf(2)->ParamID); // a stride other than the first entry's
    const std::string text = log.take();
    EXPECT_NE(text.find("Largest common offsets:"), std::string::npos);
    EXPECT_NE(text.find("WARNING! Snapshot offset seems off"), std::string::npos);
}

} // namespace
