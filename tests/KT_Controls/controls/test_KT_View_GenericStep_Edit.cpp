// The step editor's edits: the pattern operations (each one undo step), drawing,
// lines and the modifier-draw tools with the mouse, and selection painting.

#include "GenericStepFixture.h"

#include "KT_ViewControl_Undo.h"

#include <cmath>

namespace {

class GenericStepEdits : public GenericStepFixture {
protected:
    // Returns a copy, so a snapshot taken before an edit keeps its values while the engine's array
    // changes.
    std::vector<float> engineSteps(int count) { return { seq->steps, seq->steps + count }; }
};

// A fatal gtest assertion can only stand in a function returning void. When the sizes differ it
// leaves just this helper, before want is indexed with got's size, and the calling test goes on.
void expectNear(const std::vector<float>& got, const std::vector<float>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << what << " step " << i;
}

TEST_F(GenericStepEdits, EachOperationGivesItsPatternAndOneUndoStep)
{
    struct Case {
        const char* name;
        int steps;
        std::vector<float> before;
        std::function<void(G*)> run;
        std::vector<float> after;
    };
    // Turns a shape name into its menu code by its place in names, 50 for Ramp up to 55 for
    // Quadric. The item id carries the code in its upper half and command 5 in the lower, so
    // Triangle sends 51 << 16 | 5.
    const auto shape = [](const char* name) {
        return [name](G* g) {
            for (int code = 50; code <= 55; ++code) {
                static const char* names[] = { "Ramp", "Triangle", "Sine", "Cosine", "Root", "Quadric" };
                if (std::string(names[code - 50]) == name) {
                    KT_MenuItem item;
                    item.id = code << 16 | 5;
                    g->handleMenuItem({}, 0, 1, &item);
                }
            }
        };
    };
    // An expected list may be longer than the step count, to show what happens past the last
    // active step. The ramp over 5 steps starts again with -1 at step 5, while reverse over 3
    // steps leaves step 3 alone. Quantise 4 rounds to quarters, so 0.2 becomes 0.25 and -0.9
    // becomes -1. Soften spreads a lone 1 as 0.2, 0.6, 0.2, which keeps the sum.
    const Case cases[] = {
        { "ramp", 5, {}, shape("Ramp"), { -1, -0.5f, 0, 0.5f, 1, -1 } },
        { "triangle", 4, {}, shape("Triangle"), { -1, 0, 1, 0, -1 } },
        { "cosine", 4, {}, shape("Cosine"), { -1, 0, 1, 0 } },
        { "quantise 4", 16, { 0.1f, 0.2f, -0.9f }, [](G* g) { g->quantiseSteps(4); }, { 0, 0.25f, -1 } },
        { "soften", 16, { 0, 0, 0, 0, 0, 1 }, [](G* g) { g->softenSteps(); }, { 0, 0, 0, 0, 0.2f, 0.6f, 0.2f, 0 } },
        { "normalize", 2, { 0.2f, 0.4f }, [](G* g) { g->normalizeSteps(); }, { -1, 1 } },
        { "unipolar", 2, { 0.2f, 0.4f }, [](G* g) { g->makeUnipolar(); }, { 0, 1 } },
        { "reverse", 3, { 0.1f, 0.2f, 0.3f }, [](G* g) { g->reverseSteps(); }, { 0.3f, 0.2f, 0.1f, 0 } },
        { "invert", 3, { 0.1f, -0.2f }, [](G* g) { g->invertSteps(); }, { -0.1f, 0.2f } },
        { "straighten", 4, { 0, 0.9f, -0.9f, 0.3f }, [](G* g) { g->straightenSteps(); }, { 0, 0.1f, 0.2f, 0.3f } },
        { "reset", 16, { 0.5f, 0.5f }, [](G* g) { g->resetSteps(); }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        G* g = make();
        load(g, c.before);
        engineValue(g, G::kPortNumSteps, float(c.steps));
        // Taken once the pattern and the step count are both in place, since this is the state
        // undo has to bring back.
        const std::vector<float> engineBefore = engineSteps(16);
        // The set-up must not count: the check below expects exactly one history entry, that of
        // the operation itself.
        viewMan->flushUndo();
        c.run(g);
        viewMan->commitUndo();
        expectNear(steps(g, 0, int(c.after.size())), c.after, c.name);
        expectNear(engineSteps(int(c.after.size())), c.after, std::string(c.name) + " in the engine");
        EXPECT_EQ(viewMan->getUndoHistorySize(), 1) << c.name;
        viewMan->undo();
        // Compared without a tolerance: undo has to restore the very same floats, where
        // calculating backwards could miss by a rounding error.
        EXPECT_EQ(engineSteps(16), engineBefore) << c.name << " undone";
    }
}

TEST_F(GenericStepEdits, ASelectionLimitsOperationsExceptQuantising)
{
    G* g = make();
    load(g, { 0.1f, 0.1f, 0.1f, 0.1f });
    // Pressing and releasing on the same step with Shift selects step 1 and does not draw in it,
    // so it still holds 0.1 for the inversion.
    g->mouseDown(at(1, 0), KT_ViewControl::kModShift);
    g->mouseUp(at(1, 0), 0);
    ASSERT_TRUE(g->hasSelection());
    g->invertSteps();
    EXPECT_EQ(steps(g, 0, 3), (std::vector<float> { 0.1f, -0.1f, 0.1f }));
    // 0.1 is 0.4 of a quarter and rounds to 0, as does the selected -0.1. If the selection counted
    // here, steps 0 and 2 would still hold 0.1.
    g->quantiseSteps(4);
    EXPECT_EQ(steps(g, 0, 3), (std::vector<float> { 0, 0, 0 })) << "unselected steps are quantised too";
}

TEST_F(GenericStepEdits, FlatPatternsAndTooFewStepsLeaveTheValues)
{
    G* g = make();
    load(g, { 0.3f, 0.3f });
    engineValue(g, G::kPortNumSteps, 2);
    // The smallest and largest values are equal, so there is no range to stretch to -1 .. 1 and
    // 0.3 has to stay.
    g->normalizeSteps();
    EXPECT_TRUE(viewMan->hasUndoGroupOpen()) << "a flat pattern still records";
    EXPECT_EQ(steps(g, 0, 2), (std::vector<float> { 0.3f, 0.3f }));
    // Closes the group normalizeSteps opened; otherwise the check after straightenSteps would find
    // that one still open.
    viewMan->commitUndo();

    engineValue(g, G::kPortNumSteps, 1);
    g->straightenSteps();
    EXPECT_FALSE(viewMan->hasUndoGroupOpen()) << "one step: no record, nothing sent";

    g->resetSteps();
    viewMan->commitUndo();
    // An all-zero pattern has no peak to scale up to 1, so zeros have to come out, while the step
    // count still goes from 1 to 128.
    g->spectralize();
    viewMan->commitUndo();
    EXPECT_EQ(g->getNumSteps(), 128);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(g->getStep(i), 0.0f) << i;
}

TEST_F(GenericStepEdits, SpectralizeMakesAPeakOfOneFromTheHarmonics)
{
    G* g = make();
    load(g, { 0.5f, 0, 0.25f });
    g->spectralize();
    float peak = 0;
    for (int i = 0; i < 128; ++i) {
        // The absolute value is used because the peak may be a negative step, and the margin of
        // 1e-6 allows for rounding in the scaling.
        ASSERT_LE(std::fabs(g->getStep(i)), 1.0f + 1e-6f);
        peak = std::max(peak, std::fabs(g->getStep(i)));
    }
    EXPECT_NEAR(peak, 1.0f, 1e-5);
}

TEST_F(GenericStepEdits, DrawingFillsAStraightLineAndGoesOnFromTheClampedValue)
{
    G* g = make();
    ASSERT_TRUE(g->dispatchMouseDown(at(2, 0), 0));
    // A single drag event jumps from step 2 to step 6, so the steps between must be filled in: a
    // rise of 1 over 4 steps adds 0.25 each.
    g->dispatchMouseDrag(at(6, 1), 0);
    expectNear(steps(g, 2, 5), { 0, 0.25f, 0.5f, 0.75f, 1 }, "line");
    g->dispatchMouseUp(at(6, 1), 0);
    EXPECT_EQ(viewMan->getUndoHistorySize(), 1) << "the base's record only";
    expectNear(engineSteps(7), steps(g, 0, 7), "sent");

    load(g, {});
    g->mouseDown(at(1, 3), 0);
    EXPECT_EQ(g->getStep(1), 1.0f);
    // The drag counts as a movement of -3 from the clamped 1, not as the absolute height 0. The
    // line therefore heads for -2 at step 7, falls by 0.5 per step and is held at -1 from step 5
    // on.
    g->mouseDrag(at(7, 0), 0);
    expectNear(steps(g, 1, 7), { 1, 0.5f, 0, -0.5f, -1, -1, -1 }, "from above the top");
    g->mouseUp(at(7, 0), 0);
}

TEST_F(GenericStepEdits, OptionDrawsALineThatGivesStepsOutsideBack)
{
    G* g = make();
    load(g, { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f });
    g->mouseDown(at(1, 0), KT_ViewControl::kModOption);
    // Option comes with the press only, so the tool chosen there must stay in force while the
    // drags report no modifier. This first line puts 0, 0.25, 0.5, 0.75, 1 into steps 1 to 5.
    g->mouseDrag(at(5, 1), 0);
    // The line now ends at step 3 as 0, 0.5, 1. Steps 4 and 5 return to 0.5, which needs the
    // values from before the press.
    g->mouseDrag(at(3, 1), 0);
    expectNear(steps(g, 0, 6), { 0.5f, 0, 0.5f, 1, 0.5f, 0.5f }, "the range shrank");
    g->mouseUp(at(3, 1), 0);
}

TEST_F(GenericStepEdits, TheModifierToolsShiftFineTuneScaleAndErase)
{
    G* g = make();
    std::vector<float> pattern(16, 0.0f);
    pattern[2] = 0.9f;
    pattern[5] = -0.4f;
    pattern[9] = 0.5f;
    load(g, pattern);

    G::modifierDrawMode = G::Shift;
    g->mouseDown(at(4, 0), KT_ViewControl::kModCommand);
    // No drag event comes in between, so the release itself has to apply the movement of two steps
    // to the left and 0.2 up.
    g->mouseUp(at(2, 0.2f), 0);
    for (int k = 0; k < 16; ++k) {
        // Step k takes the value two places to its right, counted round the 16 steps. A sum above
        // 1 comes back in at the bottom by subtracting the range's width of 2, so 0.9 + 0.2 = 1.1
        // gives -0.9.
        float want = pattern[size_t((k + 2) % 16)] + 0.2f;
        if (want > 1)
            want -= 2;
        EXPECT_NEAR(g->getStep(k), want, 1e-5) << "shift, step " << k;
    }
    EXPECT_NEAR(g->getStep(0), -0.9f, 1e-5) << "0.9 pushed above 1 comes back from -1";

    load(g, { 0.5f, 0.25f });
    G::modifierDrawMode = G::Fine;
    g->mouseDown(at(0, -1), KT_ViewControl::kModCommand);
    // Moving by 2 adds only 0.02, a hundredth of the way. Steps away from the mouse move too, such
    // as step 2, which load had set to 0.
    g->mouseUp(at(0, 1), 0);
    expectNear(steps(g, 0, 3), { 0.52f, 0.27f, 0.02f }, "fine");

    load(g, { 0.5f, 0.25f });
    G::modifierDrawMode = G::Scale;
    g->mouseDown(at(0, 0), KT_ViewControl::kModCommand);
    g->mouseUp(at(0, -0.5f), 0);
    expectNear(steps(g, 0, 2), { 0.25f, 0.125f }, "scale");

    // The modes 7 and -2 have to act as Erase does: steps 1 and 2, which the mouse passes, become
    // 0 and their neighbours stay.
    for (int mode : { int(G::Erase), 7, -2 }) {
        load(g, { 0.5f, 0.5f, 0.5f, 0.5f });
        G::modifierDrawMode = mode;
        g->mouseDown(at(1, 0), KT_ViewControl::kModCommand);
        g->mouseUp(at(2, 0), 0);
        expectNear(steps(g, 0, 4), { 0.5f, 0, 0, 0.5f }, "erase " + std::to_string(mode));
    }

    load(g, { 0.1f, 0.2f, 0.3f, 0.4f });
    G::modifierDrawMode = G::Mirror;
    g->mouseDown(at(0, 0), KT_ViewControl::kModCommand);
    // Steps 0 to 2 are reversed and negated, while step 3 lies outside the drag and keeps 0.4.
    g->mouseUp(at(2, 0), 0);
    expectNear(steps(g, 0, 4), { -0.3f, -0.2f, -0.1f, 0.4f }, "mirror");
}

TEST_F(GenericStepEdits, AWarpMovesTheGrabbedSampleAndLeavesASingleValue)
{
    G* g = make();
    load(g, { -1, -0.5f, 0, 0.5f, 1 });
    engineValue(g, G::kPortNumSteps, 5);
    G::modifierDrawMode = G::Warp;
    LogCapture quiet;
    g->mouseDown(at(2, 0, 24), KT_ViewControl::kModCommand);
    g->mouseUp(at(2, 0, 24), 0);
    expectNear(steps(g, 0, 5), { -1, -0.5f, 0, 0.5f, 1 }, "no movement, no change");

    // One selected step: the warp has no phase to move and the value stays.
    g->mouseDown(at(3, 0, 24), KT_ViewControl::kModShift);
    g->mouseUp(at(3, 0, 24), 0);
    g->mouseDown(at(3, 0.5f, 24), KT_ViewControl::kModCommand);
    g->mouseUp(at(1, -0.5f, 24), 0);
    // A selection of one step spans no distance, and dividing by that zero would leave NaN or
    // infinity in the pattern.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(std::isfinite(g->getStep(i)));
    EXPECT_EQ(g->getStep(3), 0.5f);
}

TEST_F(GenericStepEdits, ShiftClicksSelectAndDeselectAndAPlainClickClearsTheSelection)
{
    G* g = make();
    g->mouseDown(at(3, 0), KT_ViewControl::kModShift);
    g->mouseUp(at(3, 0), 0);
    EXPECT_TRUE(g->hasSelection());
    EXPECT_TRUE(g->isStepSelected(3));
    EXPECT_FALSE(g->isStepSelected(2));

    g->mouseDown(at(5, 0), KT_ViewControl::kModShift);
    // Dragging on after a Shift press selects the steps passed, 5 to 7, and adds them to step 3
    // instead of replacing it.
    g->mouseDrag(at(7, 0), 0);
    g->mouseUp(at(7, 0), 0);
    for (int i : { 3, 5, 6, 7 })
        EXPECT_TRUE(g->isStepSelected(i)) << i;

    // A click on an unselected step that is dragged away keeps the selection ...
    g->mouseDown(at(10, 0.5f), 0);
    g->mouseUp(at(12, 0.5f), 0);
    EXPECT_TRUE(g->hasSelection());
    EXPECT_NE(g->getStep(10), 0.5f) << "unselected steps keep their values";
    // ... one released where it started clears it.
    g->mouseDown(at(10, 0.5f), 0);
    g->mouseUp(at(10, 0.5f), 0);
    EXPECT_FALSE(g->hasSelection());

    // Over 16 steps this selects step 0 alone, so one Shift click on it empties the selection.
    g->selectEvery(16);
    g->mouseDown(at(0, 0), KT_ViewControl::kModShift);
    g->mouseUp(at(0, 0), 0);
    EXPECT_FALSE(g->isStepSelected(0));
    EXPECT_FALSE(g->hasSelection()) << "deselecting the last one";
}

TEST_F(GenericStepEdits, BarsGrabThePlayingStepAndTheWheelNeverEdits)
{
    G* g = make();
    load(g, {});
    bind(g, G::kPortMeter, "Meter");
    setEngine("Meter", 4);
    g->timer();
    g->mouseDown(at(4, 0.5f), 0);
    // The column moves to 9 but the height still goes to step 4, the one the meter reports. The
    // press was in column 4 as well, so only this drag tells the playing step from the step under
    // the mouse.
    g->mouseDrag(at(9, 0.75f), 0);
    g->mouseUp(at(9, 0.75f), 0);
    EXPECT_EQ(g->getStep(4), 0.75f);
    EXPECT_EQ(g->getStep(9), 0.0f);
    g->mouseWheel(3, 0);
    EXPECT_EQ(g->getStep(4), 0.75f);
}

} // namespace
