// The step editor's model: its type and properties, the engine's step data and
// counts (in bounds whatever the engine sends), the hover hint, the timer and the
// drawing by step mode.

#include "GenericStepFixture.h"

#include "KT_DisplayRecord.h"
#include "KT_RecordingContext.h"
#include "KT_View_Property.h"

#include <algorithm>

namespace {

/** Keeps the points of every stroked path. */
class PathRecorder : public KT_RecordingContext {
public:
    // Copies the points before forwarding, so the call still appears in the recorded text as well.
    void strokePath(const vec2* points, int count, bool closed, float width) override
    {
        paths.emplace_back(points, points + count);
        KT_RecordingContext::strokePath(points, count, closed, width);
    }
    std::vector<std::vector<vec2>> paths;
};

// Counts the calls that begin with prefix. A trailing space in the prefix ends the number:
// "fillPath 7 " does not match a call with 70 points.
size_t countOf(const std::vector<std::string>& calls, const std::string& prefix)
{
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

class GenericSteps : public GenericStepFixture {};

TEST_F(GenericSteps, TheRegistryMakesItAtItsSizeAndItOffersThreeProperties)
{
    G::registerType();
    KT_ViewControl* made = viewMan->createControl("GenericStep", nullptr);
    ASSERT_NE(dynamic_cast<G*>(made), nullptr);
    EXPECT_STREQ(made->getTypeName(), "GenericStep");
    EXPECT_EQ(made->getPosition()->w, 132);
    EXPECT_EQ(made->getPosition()->h, 68);
    KT_View_Property records[KT_View_Property::kTableSize];
    ASSERT_EQ(made->getProperties(records, KT_View_Property::kTableSize), 3);
    struct Row {
        const char* name;
        float min, max, def;
    };
    const Row rows[] = { { "line width", 1, 10, 1 }, { "dot size", 3, 10, 5 }, { "dot shape", 0, 1, 0 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(records[i].name, rows[i].name);
        EXPECT_EQ(records[i].minimum, rows[i].min) << rows[i].name;
        EXPECT_EQ(records[i].maximum, rows[i].max) << rows[i].name;
        EXPECT_EQ(records[i].defaultValue, rows[i].def) << rows[i].name;
    }
    // The two item names of "dot shape" match its range of 0 to 1.
    EXPECT_EQ(KT_View_Property::countItems(records[2].itemNames), 2);
    delete made;
}

TEST_F(GenericSteps, ANewEditorShowsTheSharedGeneratorsPatternAndResetsTheTool)
{
    // The draw mode is shared by all editors. It starts at another value here so that the reset to
    // Erase by the new editor can be seen.
    G::modifierDrawMode = G::Warp;
    // Puts the shared random generator into a known state, which makes the first steps repeatable.
    // Anything that drew from it before the editor is made would shift the expected values.
    KT_FastRandom::store({});
    G* g = make(nullptr);
    EXPECT_NEAR(g->getStep(0), -0.0091586f, 1e-6);
    EXPECT_NEAR(g->getStep(1), -0.4224617f, 1e-6);
    EXPECT_NEAR(g->getStep(2), 0.2520497f, 1e-6);
    EXPECT_EQ(g->getNumSteps(), 16);
    EXPECT_EQ(g->getStepMode(), G::Bars);
    EXPECT_EQ(G::modifierDrawMode, G::Erase);
}

TEST_F(GenericSteps, StepCountsComeFromTheTableOrThePlainCountWithinTheArrays)
{
    struct Case {
        const char* parameter;
        float value;
        bool table;
        int steps;
    };
    const Case cases[] = {
        { "NumSteps", 11, true, 16 },    // maximum 17: an index into the table
        { "NumSteps", 17, true, 128 },
        { "NumSteps", 0, true, 2 },
        { "Table20", 20, true, 128 },    // an index past the table stops at its end
        { "Table20", -3, true, 2 },
        { "Count16", 12, false, 12 },    // maxima 16 and 32 are plain counts
        { "Count32", 32, false, 32 },
        { "Count255", 200, false, 128 }, // a count past the step arrays stops at 128
        { "Count255", 0, false, 0 },
    };
    // A new editor per case keeps one count from carrying over to the next. Whether the value is
    // an index or a count is already settled by binding, before the engine sends it.
    for (const Case& c : cases) {
        G* g = make();
        bind(g, G::kPortNumSteps, c.parameter);
        EXPECT_EQ(g->isStepsFromTable(), c.table) << c.parameter;
        engineValue(g, G::kPortNumSteps, c.value);
        EXPECT_EQ(g->getNumSteps(), c.steps) << c.parameter << " " << c.value;
    }
}

TEST_F(GenericSteps, TheBlockSizeGivesTheCountAndValuesArriveClamped)
{
    struct Case {
        const char* block;
        int steps;
    };
    // "Big" has at least 600 bytes, room for 150 floats, but the count stops at 128.
    for (const Case c : { Case { "Steps", 16 }, Case { "Steps32", 32 }, Case { "Big", 128 }, Case { "Tiny", 0 } })
        EXPECT_EQ(make(c.block)->getNumSteps(), c.steps) << c.block;

    G* g = make();
    load(g, { 0.5f, 1.5f, -7.0f });
    // Steps are limited to -1 to 1, so 1.5 arrives as 1 and -7 as -1.
    EXPECT_EQ(steps(g, 0, 3), (std::vector<float> { 0.5f, 1.0f, -1.0f }));

    // In table mode the block's size leaves the count alone.
    G* table = make(nullptr);
    // The count parameter is bound first, so the block of 32 steps meets an editor already in
    // table mode and the count stays 16.
    bind(table, G::kPortNumSteps, "NumSteps");
    bind(table, G::kPortSteps, "Steps32");
    EXPECT_EQ(table->getNumSteps(), 16);
}

TEST_F(GenericSteps, ABlockLargerThanTheArraysIsReadAndWrittenOnlyWhereTheStepsAre)
{
    // The pattern makes every byte that gets overwritten stand out. 128 floats take 512 bytes, so
    // index 512 is the first byte that must survive.
    std::fill(seq->big.begin(), seq->big.end(), 0x11);
    G* g = make("Big");
    EXPECT_EQ(g->getNumSteps(), 128);
    g->resetSteps();
    float first;
    std::memcpy(&first, seq->big.data(), 4);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(seq->big[512], 0x11) << "the tail past 128 values is kept";
    EXPECT_EQ(seq->big[599], 0x11);
}

TEST_F(GenericSteps, WithoutStepsNothingIsDrawnHoveredOrEdited)
{
    G* g = make("Tiny");
    ASSERT_EQ(g->getNumSteps(), 0);
    KT_DisplayRecord* record = viewMan->getDisplayRecord(0);
    // A marker text: if the hover wrote to the display record, this name would be gone.
    record->setName("before");
    g->mouseMoved({ 60, 30 });
    EXPECT_STREQ(record->name, "before");
    EXPECT_EQ(g->getHoverStep(), -1);
    EXPECT_FALSE(g->mouseDown({ 60, 30 }, 0));
    // With a line colour set, the absence of lines comes from the step count and not from a
    // missing colour.
    g->setColour(colour("line", 0xffffffff), G::kLine);
    KT_RecordingContext context;
    g->draw(&context);
    EXPECT_EQ(countOf(context.calls(), "drawLine"), 0u);
}

TEST_F(GenericSteps, MoreStepsThanPixelsStillMapEveryPointToAStep)
{
    G* g = make("Big");
    ASSERT_EQ(g->getNumSteps(), 128);
    // Step widths are whole pixels, so 122 / 128 gives 0. Points are then mapped at one step per
    // pixel from x = 5: 60 gives step 55 and 131 gives step 126.
    ASSERT_EQ(g->stepWidth(), 0.0f) << "122 pixels for 128 steps";
    g->mouseMoved({ 60, 30 });
    EXPECT_EQ(g->getHoverStep(), 55);
    g->mouseMoved({ 131, 30 });
    EXPECT_EQ(g->getHoverStep(), 126);
    EXPECT_TRUE(g->mouseDown({ 60, 34 }, 0));
    g->mouseUp({ 60, 34 }, 0);
    // y 34 is the middle of the 68 pixel height, where the value is 0.
    EXPECT_EQ(g->getStep(55), 0.0f);
}

TEST_F(GenericSteps, HoverShowsTheStepNumberAndValueAndLimitsTheStep)
{
    G* g = make();
    load(g, { 0.75f, 0.25f });
    KT_DisplayRecord* record = viewMan->getDisplayRecord(0);
    g->mouseMoved(at(1, 0));
    EXPECT_STREQ(record->name, "Step Value");
    // The hint counts steps from 1 and shows the value as a percentage, so step 1 with 0.25 reads
    // "#2=25.00".
    EXPECT_STREQ(record->value, "#2=25.00");
    EXPECT_EQ(record->source, viewInterface->getModuleInfo(param("Steps")->moduleIndex));
    EXPECT_EQ(g->getHoverStep(), 1);
    // x 0 lies left of the first step and is limited to step 0. Sixteen steps of 7 pixels end at
    // 117, so x 131 below is limited to step 15.
    g->mouseMoved({ 0, 30 });
    EXPECT_STREQ(record->value, "#1=75.00");
    g->mouseMoved({ 131, 30 });
    EXPECT_EQ(g->getHoverStep(), 15);
    g->mouseExit();
    EXPECT_EQ(g->getHoverStep(), -1);
}

TEST_F(GenericSteps, TheTimerFollowsThePlayingStepAndTheWaveSwitch)
{
    G* g = make();
    bind(g, G::kPortMeter, "Meter");
    bind(g, G::kPortWaveMode, "WaveMode");
    // A WaveMode of 1 selects the step display and 0 the wave display. Both inputs are only looked
    // at in timer(), so each change is followed by a call.
    setEngine("WaveMode", 1);
    setEngine("Meter", 5.7f);
    g->timer();
    // The fraction of the meter value is dropped: 5.7 is step 5.
    EXPECT_EQ(g->getMeterStep(), 5);
    EXPECT_TRUE(g->isStepDisplayOn());
    setEngine("Meter", 40); // above the maximum: the minimum
    g->timer();
    EXPECT_EQ(g->getMeterStep(), 0);
    setEngine("WaveMode", 0);
    g->timer();
    EXPECT_FALSE(g->isStepDisplayOn());
}

TEST_F(GenericSteps, StairsFillTwoPointsPerStepAndLinesCloseOnTheFirstValue)
{
    G* g = make();
    load(g, { 0.5f, -0.5f, 1, 0 });
    // With four steps the width is 122 / 4 = 30 whole pixels.
    engineValue(g, G::kPortNumSteps, 4);
    for (const char* slot : { "Fill", "Line", "Dot" })
        g->setColourForSlotName(colour((std::string("test ") + slot).c_str(), 0x808080ff), slot);

    engineValue(g, G::kPortStepMode, G::Stairs);
    KT_RecordingContext stairs;
    g->draw(&stairs);
    EXPECT_EQ(countOf(stairs.calls(), "fillPath 10 "), 1u) << "2n + 2 points";
    // Four steps give 1 + 8 + 1 = 10 lines.
    EXPECT_EQ(countOf(stairs.calls(), "drawLine"), 1u + 2 * 4 + 1) << "centre line, riser and tread per step, last riser";

    engineValue(g, G::kPortStepMode, G::Lines);
    PathRecorder lines;
    g->draw(&lines);
    EXPECT_EQ(countOf(lines.calls(), "fillPath 7 "), 1u) << "n + 3 points";
    ASSERT_EQ(lines.paths.size(), 1u);
    // The stroke has n + 1 points. The extra one repeats the first value, so the curve ends at the
    // height where it started, at x = 125.5.
    ASSERT_EQ(lines.paths[0].size(), 5u);
    EXPECT_EQ(lines.paths[0].back().y, lines.paths[0].front().y);
    EXPECT_EQ(lines.paths[0].back().x, 5 + 4 * 30 + 0.5f) << "one step past the last";
}

TEST_F(GenericSteps, AnUnknownModeIsLoggedAndTheWaveDisplayWinsWhenSwitchedOn)
{
    G* g = make();
    g->setColourForSlotName(colour("dot", 0xff0000ff), "Dot");
    // 3 is not a known step mode: the draw logs it and fills no dots. The mode stays set for the
    // second half, where the wave display is drawn regardless of it.
    engineValue(g, G::kPortStepMode, 3);
    {
        LogCapture log;
        KT_RecordingContext context;
        g->draw(&context);
        EXPECT_NE(log.take().find("unknown step mode in generic Step view"), std::string::npos);
        EXPECT_EQ(countOf(context.calls(), "fillRect"), 0u);
    }
    bind(g, G::kPortMeter, "Meter");
    bind(g, G::kPortWaveMode, "WaveMode");
    setEngine("WaveMode", 0);
    KT_RecordingContext context;
    for (float phase : { 0.2f, 0.5f }) {
        setEngine("Meter", phase);
        g->timer();
        // Clearing in each round leaves only the calls of the second draw. The editor itself
        // remembers the needle from phase 0.2.
        context.clearCalls();
        g->draw(&context);
    }
    // The centre line, one older needle at 0.7 of the dot's alpha, the newest one.
    EXPECT_EQ(countOf(context.calls(), "drawLine"), 3u);
    // The needles span the 16 steps of 7 pixels, 112 in all, and not the full 122: 5 + 0.2 * 112 +
    // 0.5 = 27.9.
    EXPECT_EQ(countOf(context.calls(), "drawLine 27.9 "), 1u) << "the older needle at phase 0.2";
    EXPECT_EQ(countOf(context.calls(), "setColourRGBA 1 0 0 0.7"), 1u);
}

TEST_F(GenericSteps, AMeterColourWinsOverTheSelectionColour)
{
    G* g = make();
    engineValue(g, G::kPortStepMode, G::Stairs);
    g->setColourForSlotName(colour("dot", 0x0000ffff), "Dot");
    g->setColourForSlotName(colour("sel", 0x00ff00ff), "SelectDot");
    // A stride of 16 over 16 steps selects a single step, which is why the selection colour is
    // expected just once.
    g->selectEvery(16);
    KT_RecordingContext plain;
    g->draw(&plain);
    EXPECT_EQ(countOf(plain.calls(), "setColourRGBA 0 1 0 1"), 1u) << "the selected step without a meter colour";
    g->setColourForSlotName(colour("meter", 0xff0000ff), "Meter");
    KT_RecordingContext metered;
    g->draw(&metered);
    const auto& calls = metered.calls();
    const auto selected = std::find(calls.begin(), calls.end(), "setColourRGBA 0 1 0 1");
    ASSERT_NE(selected, calls.end());
    // The selection colour is set first and the meter colour directly after it, so the later one
    // applies to the dot. The order of these two steps in the drawing decides which colour wins.
    EXPECT_EQ(*(selected + 1), "setColourRGBA 1 0 0 1");
}

} // namespace
