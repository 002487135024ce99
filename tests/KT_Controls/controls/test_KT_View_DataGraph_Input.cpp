// What the user does with a data graph: peak markers (pinning, moving, erasing), hover read-outs, the
// context menu, "Copy Peaks", the wheel, dropped WAV files and modulation sources on the scope inputs.

#include "DataGraphFixture.h"
#include "KT_Clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using G = KT_View_DataGraph;

/** A log-frequency spectrum curve (20 Hz to 20 kHz) on a graph at (0, 0) whose level 0 lies on the
    bottom edge and one level unit is 1 % of the height. */
class Spectral : public DataGraphFixture {
protected:
    GraphProbe* spectral(float width, float height)
    {
        GraphProbe* g = graph({ 0, 0, width, height });
        g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
        g->hasSpectrum = true;
        g->minFrequency = 20;
        g->maxFrequency = 20000;
        for (int c = 0; c < 4; ++c) {
            g->curveOffset[c] = 0;
            g->curveScale[c] = 0.01f;
        }
        std::snprintf(g->curveName[0], 32, "Out");
        return g;
    }
    static float xOf(GraphProbe* g, float f)
    {
        return g->getPosition()->w * std::log(f / 20) / std::log(1000.0f);
    }
    /** Peaks (tops at y) at the frequencies, each stretch dipping below the bottom. */
    static void peaks(GraphProbe* g, int curve, const std::vector<float>& frequencies, float y = 50)
    {
        auto& p = g->curvePoints[curve];
        const float bottom = g->getPosition()->h;
        p.clear();
        p.push_back({ 0, bottom + 50 });
        for (float f : frequencies) {
            const float x = xOf(g, f);
            p.insert(p.end(), { { x - 1, y + 100 }, { x, y }, { x + 1, y + 100 }, { x + 2, bottom + 50 } });
        }
    }
};

TEST_F(Spectral, CopyPeaksOfTwoMarkersGivesTheExactText)
{
    GraphProbe* g = spectral(1000, 200);
    g->markers[0] = { { 100, 3 }, { 200.5f, 1.5f } };
    EXPECT_EQ(g->peaksText(), "Spectral Peaks Fundamental 1.0 = 100Hz\nGraph Out (2 peaks)\n1,3\n2.005000114440918,1.5\n");
    g->copyPeaks();
    EXPECT_EQ(KT_Clipboard::processClipboard().getString(KT_Clipboard::kText).value_or(""), g->peaksText());
    // Without a spectrum there is nothing to copy.
    g->hasSpectrum = false;
    EXPECT_EQ(g->peaksText(), "");
}

TEST_F(Spectral, TheFundamentalIsVotedFromTheCurvesTops)
{
    GraphProbe* g = spectral(1000, 200);
    peaks(g, 0, { 100, 200, 300, 450 });
    const std::string text = g->peaksText();
    float fundamental = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "Spectral Peaks Fundamental 1.0 = %fHz", &fundamental), 1) << text;
    EXPECT_NEAR(fundamental, 100, 1);
    EXPECT_NE(text.find("Graph Out (4 peaks)\n"), std::string::npos);
    EXPECT_NE(text.find("\n1,75\n"), std::string::npos) << text; // level of y 50: 150 px / 2 px per unit

    // Two peaks vote nothing: F is 1 and the ratios are the frequencies.
    peaks(g, 0, { 100, 200 });
    EXPECT_EQ(g->peaksText().rfind("Spectral Peaks Fundamental 1.0 = 1Hz\n", 0), 0u);
    // Without dips below the bottom the whole curve is one stretch: its highest top.
    auto& p = g->curvePoints[0];
    p = { { 10, 150 }, { 20, 100 }, { 30, 150 }, { 40, 80 }, { 50, 150 } };
    EXPECT_NE(g->peaksText().find("(1 peaks)\n"), std::string::npos);
    EXPECT_NE(g->peaksText().find(",60\n"), std::string::npos);
}

TEST_F(Spectral, ClicksPinMoveAndEraseMarkers)
{
    GraphProbe* g = spectral(1000, 200);
    peaks(g, 0, { 1000 });
    const vec2 top { xOf(g, 1000), 50 };
    // A click near the top pins a marker on it.
    EXPECT_TRUE(g->mouseDown({ top.x + 20, top.y }, 0));
    ASSERT_EQ(g->markers[0].size(), 1u);
    const float frequency = g->markers[0][0].frequency;
    EXPECT_NEAR(frequency, 1000, 1);
    EXPECT_FLOAT_EQ(g->markers[0][0].level, 75);
    // The top rises; a click beside it pins at the same frequency, which moves the marker.
    g->curvePoints[0][2].y = 40;
    g->mouseDown({ top.x + 20, 40 }, 0);
    g->pruneMarkers();
    ASSERT_EQ(g->markers[0].size(), 1u);
    EXPECT_FLOAT_EQ(g->markers[0][0].level, 80);
    // 5.9 pixels from the marker (now at y 40) erases it; the next tick removes it.
    g->mouseDown({ top.x, 40 + 5.9f }, 0);
    EXPECT_EQ(g->markers[0][0].frequency, -1);
    g->pruneMarkers();
    EXPECT_TRUE(g->markers[0].empty());
    // 6 pixels away (a hair more: the placement rounds) is a click on the curve: it pins at the top, moving the marker there.
    g->markers[0] = { { frequency, 80 } };
    g->mouseDown({ top.x, 40 + 6.01f }, 0);
    ASSERT_EQ(g->markers[0].size(), 1u);
    EXPECT_EQ(g->markers[0][0].frequency, frequency);
}

TEST_F(Spectral, MarkersOfLaterCurvesAreHitWhereTheFirstCurvesScalePlacesThem)
{
    GraphProbe* g = spectral(1000, 200);
    g->curveOffset[1] = 0.5f;
    g->curveScale[1] = 0.02f;
    g->markers[1] = { { 1000, 50 } };
    // Curve 0 places level 50 at y = 200 - 50 x 2 = 100.
    g->mouseDown({ xOf(g, 1000), 103 }, 0);
    EXPECT_EQ(g->markers[1][0].frequency, -1);
}

TEST_F(Spectral, HoverReadOutsNeedALargeGraph)
{
    GraphProbe* small = spectral(799, 500);
    peaks(small, 0, { 440 });
    small->mouseMoved({ xOf(small, 440), 50 });
    EXPECT_EQ(small->hoverPoint.x, -1);
    auto entries = menuOf([&] { small->mouseDown({ 10, 10 }, 2); });
    std::vector<std::string> texts;
    for (const auto& e : entries)
        texts.push_back(e.first);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Copy Peaks"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Hover Peaks"), texts.end());

    GraphProbe* g = spectral(1000, 500);
    peaks(g, 0, { 440 });
    g->mouseMoved({ xOf(g, 440) + 3, 60 });
    EXPECT_FLOAT_EQ(g->hoverPoint.x, xOf(g, 440));
    float hovered = 0;
    EXPECT_EQ(std::sscanf(g->hoverText[0], "%f Hz", &hovered), 1);
    EXPECT_NEAR(hovered, 440, 0.5);
    EXPECT_NE(std::string(g->hoverText[0]).find(" Hz (A"), std::string::npos) << g->hoverText[0];
    EXPECT_EQ(std::string(g->hoverText[2]), "90.0dB");
    // "Hover Closest" on a curve without tops: the "max @" texts come from (-1, 2000).
    g->curvePoints[0] = { { 100, 300 }, { 200, 200 }, { 300, 100 } };
    entries = menuOf([&] { g->mouseDown({ 10, 10 }, 2); }, "Hover Closest");
    g->mouseMoved({ 205, 205 });
    EXPECT_FLOAT_EQ(g->hoverPoint.x, 200);
    EXPECT_EQ(std::string(g->hoverText[1]).rfind("max @ ", 0), 0u);
    g->mouseExit();
    EXPECT_EQ(g->hoverPoint.x, -1);
}

TEST_F(DataGraphFixture, TheHoverPointLiesOnTheDrawnCurveInEveryGraphMode)
{
    // A spectrum ribbon with one top on a graph away from the editor's corner: eco and fast draw it in place,
    // glow, fire and wind into a picture of their own that is then placed there.
    GraphProbe* g = graph({ 100, 50, 1000, 500 });
    g->connectParameterPort(G::kPortValue, gp(GraphModule::kCurves));
    g->setProperty("PolygonLine", 0, "4");
    constexpr int n = 200, top = 80;
    curveRecord(1, n, [](int, int s) { return s == top ? 0.8f : 0.2f; }, 3);
    put<float>(144, 0.0f);      // curve 0's offset
    put<float>(160, 0.01f);     // and scale
    put<float>(208, 20000.0f);  // the highest frequency
    put<float>(212, 20.0f);     // the lowest
    const float step = 999.0f / float(n - 1);
    const vec2 drawn { 100.5f + float(top) * step, 50.5f + 499 * (1 - 0.8f) };
    std::string peaksFast;
    for (int mode : { 0, 1, 2, 3, 4 }) {
        SCOPED_TRACE(G::graphModeNames[mode]);
        G::graphMode = mode;
        g->calculatePath();
        ASSERT_TRUE(g->hasSpectrum);
        g->mouseMoved(drawn + vec2 { 3, 4 });
        EXPECT_NEAR(g->hoverPoint.x, drawn.x, 1e-3);
        EXPECT_NEAR(g->hoverPoint.y, drawn.y, 1e-3);
        float hovered = 0;
        EXPECT_EQ(std::sscanf(g->hoverText[0], "%f Hz", &hovered), 1);
        EXPECT_NEAR(hovered, g->frequencyAt(drawn.x), 0.01);
        g->mouseExit();
        // The peaks a copy lists are the same in every mode.
        if (mode == 0)
            peaksFast = g->peaksText();
        EXPECT_EQ(g->peaksText(), peaksFast);
    }
    EXPECT_NE(peaksFast.find("(1 peaks)"), std::string::npos) << peaksFast;
}

TEST_F(DataGraphFixture, TheContextMenuSetsAndStoresTheGraphMode)
{
    GraphProbe* g = graph({ 0, 0, 100, 100 });
    auto entries = menuOf([&] { g->mouseDown({ 10, 10 }, 2); }, "eco");
    ASSERT_EQ(entries.size(), 3u); // no oscilloscope: three modes, no spectrum items
    EXPECT_EQ(G::graphMode, 0);
    EXPECT_STREQ(viewMan->getPreference("DataGraph", "Graph Mode", 0), "eco");
    g->connectParameterPort(G::kPortScope, gp(GraphModule::kScope));
    entries = menuOf([&] { g->mouseDown({ 10, 10 }, 2); }, "wind");
    EXPECT_EQ(entries.size(), 5u);
    EXPECT_EQ(G::graphMode, 4);
}

TEST_F(DataGraphFixture, TheWheelStepsItsParameterWithinRange)
{
    GraphProbe* g = graph({ 0, 0, 100, 100 });
    g->connectParameterPort(G::kPortWheel, gp(GraphModule::kWheel));
    g->mouseWheel(1, 0);
    EXPECT_EQ(value(GraphModule::kWheel), 3);
    g->mouseWheel(1, 0);
    EXPECT_EQ(value(GraphModule::kWheel), 3);
    g->mouseWheel(-0.5f, 0);
    EXPECT_EQ(value(GraphModule::kWheel), 2);
}

TEST_F(DataGraphFixture, DroppedWavFilesSendTheirPathsToTheEngine)
{
    LogCapture log;
    GraphProbe* g = graph({ 0, 0, 100, 100 });
    KT_DragDrop::Session session;
    KT_Clipboard::Item a, b;
    a.addFile("/tmp/one.wav", KT_Clipboard::kWav_Audio);
    b.addFile("/tmp/" + std::string(600, 'x') + ".wav", KT_Clipboard::kWav_Audio);
    session.getClipboard().addItem(a);
    session.getClipboard().setOperations(KT_DragDrop::kOperationGeneric);
    // Without the "Sample Path" port nothing is offered or taken.
    EXPECT_EQ(g->dragUpdated(&session).text, "Not Allowed");
    EXPECT_FALSE(g->handleDrop(&session));
    g->connectParameterPort(G::kPortSamplePath, gp(GraphModule::kPath));
    const KT_DragDrop::DropFeedback feedback = g->dragUpdated(&session);
    EXPECT_EQ(feedback.text, "Load Sample");
    EXPECT_EQ(feedback.operation, KT_DragDrop::kOperationGeneric);

    session.getClipboard().addItem(b);
    EXPECT_TRUE(g->handleDrop(&session));
    const std::string text = log.take();
    EXPECT_NE(text.find("Drop: /tmp/one.wav"), std::string::npos);
    EXPECT_NE(text.find("Drop: /tmp/xxx"), std::string::npos);
    // The long path was sent last, cut to 510 characters.
    EXPECT_EQ(std::strlen(data().path), 510u);
    EXPECT_EQ(std::string(data().path).substr(0, 8), "/tmp/xxx");

    // No WAV files, or the preset database not ready: refused.
    KT_DragDrop::Session other;
    KT_Clipboard::Item textItem;
    textItem.addString("hello", KT_Clipboard::kText);
    other.getClipboard().addItem(textItem);
    EXPECT_FALSE(g->handleDrop(&other));
    presets->ready = false;
    EXPECT_FALSE(g->handleDrop(&session));
}

TEST_F(DataGraphFixture, ScopeSourcesFillEmptyInputsFirstThenRotate)
{
    LogCapture quiet;
    GraphProbe* g = graph({ 0, 0, 100, 100 });
    for (int i = 0; i < 4; ++i) {
        g->connectParameterPort(G::kPortScopeSource1 + i, gp(GraphModule::kSrc1 + i));
        setValue(GraphModule::kSrc1 + i, 1);
    }
    setValue(GraphModule::kSrc3, 0);
    g->assignScopeSource(5);
    EXPECT_EQ(value(GraphModule::kSrc3), 5);
    // All inputs in use: five sources go to inputs 1, 2, 3, 4, 1.
    const int expected[] = { GraphModule::kSrc1, GraphModule::kSrc2, GraphModule::kSrc3, GraphModule::kSrc4, GraphModule::kSrc1 };
    for (int i = 0; i < 5; ++i) {
        g->assignScopeSource(i % 2 ? 2 : 3);
        EXPECT_EQ(value(expected[i]), i % 2 ? 2 : 3) << i;
    }
    g->assignScopeSource(-1);
    EXPECT_TRUE(g->acceptsModSource(0, "LFO1", nullptr));
}

} // namespace
