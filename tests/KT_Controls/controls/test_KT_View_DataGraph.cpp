// The data graph's model: which port decides the graph type, the update scheduling with its bursts,
// standby and watchdog, the graph-mode preference and what a new graph writes to a setup script.

#include "DataGraphFixture.h"
#include "KT_RecordingContext.h"

#include <functional>

#include <string>
#include <vector>

namespace {

using DataGraph = DataGraphFixture;

// Each accepted connection replaces the type set by the one before, even though the earlier
// sources stay connected. The steps build on each other: the disconnects at the end rely on scope,
// value and spectrum still being connected.
TEST_F(DataGraph, TheLastSourcePortConnectedDecidesTheGraphType)
{
    LogCapture log;
    GraphProbe* g = graph({ 10, 10, 200, 100 });
    EXPECT_EQ(g->graphType, KT_View_DataGraph::GraphType_NoGraph);

    // A "Plain Spectrum" block of the wrong size is refused and leaves the type.
    g->connectParameterPort(KT_View_DataGraph::kPortScope, gp(GraphModule::kScope));
    g->connectParameterPort(KT_View_DataGraph::kPortSpectrum, gp(GraphModule::kShortSpectrum));
    EXPECT_NE(log.take().find("KT_View_DataGraph::connectParameterPort DataGraph"), std::string::npos);
    EXPECT_EQ(g->getParamInfo(KT_View_DataGraph::kPortSpectrum), nullptr);
    EXPECT_EQ(g->graphType, KT_View_DataGraph::GraphType_ScopeMinMax);
    g->connectParameterPort(KT_View_DataGraph::kPortSpectrum, gp(GraphModule::kSpectrum));
    EXPECT_EQ(g->graphType, KT_View_DataGraph::GraphType_AnalyserSpectrum2048);

    g->connectParameterPort(KT_View_DataGraph::kPortValue, gp(GraphModule::kCurves));
    EXPECT_EQ(g->graphType, KT_View_DataGraph::GraphType_HorizontalPath);
    g->connectParameterPort(KT_View_DataGraph::kPortPoints, gp(GraphModule::kPoints));
    EXPECT_EQ(g->graphType, KT_View_DataGraph::GraphType_PointCloud);
    // A parameter of another kind is refused by the port.
    g->connectParameterPort(KT_View_DataGraph::kPortPoints, nullptr);
    // The port was emptied just before, so a null parameter here shows that the curve block was
    // refused and not that an older connection was kept.
    g->connectParameterPort(KT_View_DataGraph::kPortPoints, gp(GraphModule::kCurves));
    EXPECT_EQ(g->getParamInfo(KT_View_DataGraph::kPortPoints), nullptr);

    // Disconnecting one source keeps the type; the last one gone gives no graph.
    for (int port : { KT_View_DataGraph::kPortValue, KT_View_DataGraph::kPortScope }) {
        // The points port is already empty, so once value and scope are gone the spectrum is the
        // last source. It has to be disconnected after this loop for the NoGraph check to mean
        // anything.
        g->connectParameterPort(port, nullptr);
        EXPECT_NE(g->graphType, KT_View_DataGraph::GraphType_NoGraph);
    }
    g->connectParameterPort(KT_View_DataGraph::kPortSpectrum, nullptr);
    EXPECT_EQ(g->graphType, KT_View_DataGraph::GraphType_NoGraph);
}

// The type can outlive its source: value sets HorizontalPath, then leaves while scope keeps the
// graph from falling back to NoGraph. calculatePath() then throws a const char*, whereas timer(),
// draw() and boundsChanged() are called unguarded and must not let it out.
TEST_F(DataGraph, ADisconnectedSourceAssertsOnEveryPassWithoutEscaping)
{
    GraphProbe* g = graph({ 10, 10, 200, 100 });
    {
        LogCapture log;
        g->connectParameterPort(KT_View_DataGraph::kPortScope, gp(GraphModule::kScope));
        g->connectParameterPort(KT_View_DataGraph::kPortValue, gp(GraphModule::kCurves));
        g->connectParameterPort(KT_View_DataGraph::kPortValue, nullptr);
        for (int i = 0; i < 3; ++i)
            g->timer();
        KT_RecordingContext context;
        g->draw(&context);
        g->boundsChanged();
        EXPECT_THROW(g->calculatePath(), const char*);
        const std::string text = log.take();
        EXPECT_NE(text.find("GraphType == GraphType_HorizontalPath but no parameter"), std::string::npos);
    }

    // With no graph at all the message is throttled: the first time, then once per 101 calls.
    LogCapture log;
    g->connectParameterPort(KT_View_DataGraph::kPortScope, nullptr);
    // 202 is twice the period of 101, so the message falls on calls 1 and 102 and would next come
    // on call 203. calculatePath() runs unguarded here, so unlike the missing-parameter case it
    // must return normally with no graph.
    for (int i = 0; i < 202; ++i)
        g->calculatePath();
    const std::string throttled = log.take();
    EXPECT_EQ(occurrences(throttled, "GraphType_NoGraph"), 2u);
}

class Scheduling : public DataGraphFixture {
protected:
    // The scope gives the graph a type, and "DoUpdate" is the parameter that ticks() changes to
    // request an update.
    void SetUp() override
    {
        DataGraphFixture::SetUp();
        g = graph({ 10, 10, 200, 100 });
        g->connectParameterPort(KT_View_DataGraph::kPortScope, gp(GraphModule::kScope));
        g->connectParameterPort(KT_View_DataGraph::kPortDoUpdate, gp(GraphModule::kDoUpdate));
    }
    /** The ticks (from 1) of the next n ticks that updated the graph; change says on which ticks
        "DoUpdate" gets a new value first. */
    std::vector<int> ticks(int n, const std::function<bool(int)>& change = {})
    {
        std::vector<int> updated;
        for (int t = 1; t <= n; ++t) {
            if (change && change(t))
                setValue(GraphModule::kDoUpdate, value(GraphModule::kDoUpdate) + 0.125f);
            // The count is read after the new value is set, so only an invalidation made by
            // timer() itself marks the tick as updated.
            const int before = viewMan->getInvalidateCount();
            g->timer();
            if (viewMan->getInvalidateCount() != before)
                updated.push_back(t);
        }
        return updated;
    }
    GraphProbe* g = nullptr;
};

TEST_F(Scheduling, EcoUpdatesOncePerChangeOnEverySecondTick)
{
    // graphMode is static: it applies to all data graphs, not just to g.
    KT_View_DataGraph::graphMode = 0;
    g->setProperty("Redraws before Standby", 0, "20");
    // Idle ticks let the updates left over from the connections run out. Their number is even, so
    // the two-tick rhythm keeps its phase and the change on tick 1 is served on tick 2, with no
    // repeat on ticks 4 to 10.
    ticks(200);
    EXPECT_EQ(ticks(10, [](int t) { return t == 1; }), (std::vector<int> { 2 }));
    // A change on every tick still gives one update per two ticks.
    EXPECT_EQ(ticks(8, [](int) { return true; }).size(), 4u);
}

// After the idle ticks one change gives a burst on ticks 1 to 5, then silence until the watchdog
// updates on tick 125, which is 120 ticks after the burst ended. The run of 200 ticks is long
// enough to reach it. No mode is set here, so the burst depends on the mode already in force.
TEST_F(Scheduling, GlowBurstsThenStandsByUntilTheWatchdog)
{
    ticks(300);
    const std::vector<int> updated = ticks(200, [](int t) { return t == 1; });
    // This must stop the test, because the range of five and updated[5] below would read past the
    // end of a shorter list.
    ASSERT_GE(updated.size(), 6u);
    EXPECT_EQ(std::vector<int>(updated.begin(), updated.begin() + 5), (std::vector<int> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(updated[5], 125);
}

TEST_F(Scheduling, AMeterChangeForcesAnUpdateAndAFlatMeterReadsZero)
{
    g->connectParameterPort(KT_View_DataGraph::kPortMeterOn, gp(GraphModule::kMeterOn));
    ticks(300);
    setValue(GraphModule::kMeterOn, 1);
    // A meter change gives a single update on the very next tick, not the five-tick burst that a
    // "DoUpdate" change starts in glow.
    EXPECT_EQ(ticks(3), (std::vector<int> { 1 }));
    EXPECT_FLOAT_EQ(g->meterOnPosition, 0.5f);
    g->connectParameterPort(KT_View_DataGraph::kPortMeterOn, gp(GraphModule::kFlatMeter));
    ticks(1);
    // Comparing with 0 also rules out NaN, which is unequal to everything.
    EXPECT_EQ(g->meterOnPosition, 0);
}

TEST_F(DataGraph, ANewGraphWritesOnlyTheTwoChangedProperties)
{
    GraphProbe* g = graph({ 0, 0, 128, 128 });
    const std::string text = written([&](std::FILE* f) { g->outputProperties(f); });
    std::vector<std::string> lines;
    // Stepping one character past each match keeps find() from returning the same one again. On a
    // last line without a newline the length becomes huge and substr() stops at the end of the
    // text.
    for (size_t at = 0; (at = text.find("PROPERTY", at)) != std::string::npos; ++at)
        lines.push_back(text.substr(at, text.find('\n', at) - at));
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_NE(lines[0].find("name='Poly Yoff' id='0' value='1.20'"), std::string::npos);
    EXPECT_NE(lines[1].find("name='Point Threshold' id='0' value='5.00'"), std::string::npos);
    // With 1 and 10 set, nothing is written any more, so these are the values the output compares
    // with. A new graph starts at 1.20 and 5.00 instead, which is why it writes both.
    g->setProperty("Poly Yoff", 0, "1");
    g->setProperty("Point Threshold", 0, "10");
    EXPECT_EQ(written([&](std::FILE* f) { g->outputProperties(f); }).find("PROPERTY"), std::string::npos);
}

TEST_F(DataGraph, TheGraphModePreference)
{
    LogCapture quiet;
    GraphProbe* g = graph({ 0, 0, 128, 128 });
    std::vector<KT_PreferenceDeclaration> declarations;
    g->getPreferences(declarations);
    ASSERT_EQ(declarations.size(), 1u);
    EXPECT_STREQ(declarations[0].section, "DataGraph");
    EXPECT_STREQ(declarations[0].name, "Graph Mode");
    EXPECT_STREQ(declarations[0].defaultValue, "glow");
    EXPECT_EQ(declarations[0].numOptions, 3); // no oscilloscope: "eco", "fast", "glow"

    struct Case {
        const char* text;
        int glowFunction;
        int mode;
    };
    // The order of the cases matters. "Glow" matches no mode name, so the 11 left by the case
    // before it stays. The glow function turns glow from 2 into 11 but leaves eco at 0, and "fire"
    // is accepted although this graph does not offer it.
    for (const Case& c : { Case { "fire", 0, 3 }, Case { "glow", 1, 11 }, Case { "Glow", 0, 11 }, Case { "glow", 0, 2 },
             Case { "eco", 1, 0 } }) {
        // The property has to be set before readGraphMode(), which combines it with the preference
        // text.
        g->setProperty("Glow Function", 0, std::to_string(c.glowFunction).c_str());
        viewMan->setPreference("DataGraph", "Graph Mode", c.text, 0, 1, false);
        g->readGraphMode();
        EXPECT_EQ(KT_View_DataGraph::graphMode, c.mode) << c.text;
    }
}

TEST_F(DataGraph, ATundrelGraphDefaultsToFastAndAScopeGraphOffersFiveModes)
{
    // info is a local copy, so the changed name takes effect only through setPluginInfo(), which
    // runs before the graph is created.
    KT_ProcessDescription info = viewMan->getPluginInfo();
    std::snprintf(info.main, sizeof info.main, "Tundrel3");
    viewMan->setPluginInfo(info);
    {
        GraphProbe* g = graph({ 0, 0, 128, 128 });
        // The scope connection raises the number of options from three to five, so it must come
        // before getPreferences().
        g->connectParameterPort(KT_View_DataGraph::kPortScope, gp(GraphModule::kScope));
        std::vector<KT_PreferenceDeclaration> declarations;
        g->getPreferences(declarations);
        EXPECT_STREQ(declarations[0].defaultValue, "fast");
        EXPECT_EQ(declarations[0].numOptions, 5);
    }
}

} // namespace
