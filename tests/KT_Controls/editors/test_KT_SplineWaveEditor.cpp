#include "KT_SplineWaveEditor.h"

#include "GoldenImage.h"
#include "KT_CG_Context.h"
#include "KT_Menu.h"
#include "KT_RecordingContext.h"
#include "KT_SplineWaveData.h"
#include "KtSplineWaveSample.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

using KT_SplineWave::SplineContainer;
using KT_SplineWave::SplineSegment;

namespace {

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// Bounds 420 x 140: the curve area is 400 x 100 from (10, 10), so curve x 1 is 100 pixels and the
// points of the four humps lie at x 10, 110, ..., 410 and y 110.
class SplineWaveTest : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_SplineWaveEditor::registerType();
        ViewFixture::SetUp();
        const KT_Rect bounds { 0, 0, 420, 140 };
        editor = std::make_unique<KT_SplineWaveEditor>(viewMan.get(), &bounds);
    }
    void TearDown() override
    {
        editor.reset();
        ViewFixture::TearDown();
    }
    // A fresh editor for the next case of a table.
    void restart()
    {
        TearDown();
        SetUp();
    }
    SplineContainer& splines() { return editor->getSplines(); }
    const SplineSegment& seg(int i) { return splines().segments[i]; }
    int segments() { return splines().getNumSegments(0); }
    void selectJoint(int point)
    {
        splines().segments[point - 1].selection |= 2;
        splines().segments[point].selection |= 1;
    }

    std::unique_ptr<KT_SplineWaveEditor> editor;
};

} // namespace

TEST_F(SplineWaveTest, NewEditorLogsTheSolverCheckAndHoldsFourHumps)
{
    const KT_Rect bounds { 0, 0, 256, 64 };
    LogCapture log;
    KT_SplineWaveEditor fresh(viewMan.get(), &bounds);
    const std::string text = log.take();
    EXPECT_EQ(countOf(text, "testT "), 5);
    EXPECT_EQ(countOf(text, "X "), 100);
    EXPECT_NE(text.find("X 0.00 -> 0.00 in"), std::string::npos);

    SplineContainer& c = fresh.getSplines();
    ASSERT_EQ(c.getNumSegments(0), 4);
    EXPECT_FLOAT_EQ(c.getCurveLength(0), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const SplineSegment& s = c.segments[i];
        EXPECT_EQ(s.start, (vec2 { float(i), 0 }));
        EXPECT_EQ(s.end, (vec2 { float(i + 1), 0 }));
        EXPECT_EQ(s.handle1, (vec2 { float(i), 1 }));
        EXPECT_EQ(s.handle2, (vec2 { float(i), 1 }));
        EXPECT_EQ(s.kind(), SplineSegment::kFreeHandles);
        EXPECT_EQ(s.isEndOfCurve(), i == 3);
    }
}

TEST_F(SplineWaveTest, RegistryRowCreatesTheEditor)
{
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("SplineWave", nullptr));
    auto* wave = dynamic_cast<KT_SplineWaveEditor*>(made.get());
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(made->getPosition()->w, 256);
    EXPECT_EQ(made->getPosition()->h, 64);
    EXPECT_EQ(std::string(made->getName()).rfind("SplineWave ", 0), 0u);
    EXPECT_EQ(made->getNumPorts(), 2);
    EXPECT_STREQ(made->getColourSlotName(7), "DotSelect");
    EXPECT_STREQ(made->getGraphicSlotName(0), "GSwitchBackground");
}

TEST_F(SplineWaveTest, PressesSelectPointsAndJoints)
{
    // Farther than 10 pixels from everything: nothing changes.
    EXPECT_TRUE(editor->mouseDown({ 60, 80 }, 0));
    EXPECT_EQ(editor->getDraggingMode(), KT_SplineWaveEditor::kNone);
    EXPECT_EQ(splines().countSelectedPoints(0), 0);
    EXPECT_TRUE(editor->mouseDown({ 600, 110 }, 0)); // outside the grown curve area
    EXPECT_EQ(editor->getDraggingMode(), KT_SplineWaveEditor::kNone);

    // The joint of segments 1 and 2 sets both bits.
    editor->mouseDown({ 212, 108 }, 0);
    EXPECT_EQ(editor->getDraggingMode(), KT_SplineWaveEditor::kSegmentEnd);
    EXPECT_EQ(editor->getDraggedSegment(), 1);
    EXPECT_EQ(seg(1).selection, 2);
    EXPECT_EQ(seg(2).selection, 1);
    EXPECT_EQ(editor->getSnapshot().segments[1].selection, 2);

    // Another point without Shift replaces the selection; with Shift adds to it.
    editor->mouseDown({ 110, 110 }, 0);
    EXPECT_EQ(splines().countSelectedPoints(0), 1);
    editor->mouseDown({ 210, 110 }, 1);
    EXPECT_EQ(splines().countSelectedPoints(0), 2);
    // Shift on a selected joint clears both of its bits.
    editor->mouseDown({ 210, 110 }, 1);
    EXPECT_EQ(seg(1).selection, 1); // its start (point 1) stays selected
    EXPECT_EQ(seg(2).selection, 0);
    EXPECT_EQ(splines().countSelectedPoints(0), 1);

    // The curve's start and its end.
    editor->mouseDown({ 10, 110 }, 0);
    EXPECT_EQ(editor->getDraggingMode(), KT_SplineWaveEditor::kCurveStart);
    EXPECT_EQ(seg(0).selection, 1);
    editor->mouseDown({ 410, 110 }, 1);
    EXPECT_EQ(editor->getDraggedSegment(), 3);
    EXPECT_TRUE(splines().isPointSelected(0, 4));
    EXPECT_EQ(splines().countSelectedPoints(0), 2);
}

TEST_F(SplineWaveTest, StartPointMovesOnlyVertically)
{
    editor->mouseDown({ 10, 110 }, 0);
    ASSERT_EQ(editor->getDraggingMode(), KT_SplineWaveEditor::kCurveStart);
    editor->mouseDrag({ 80, 60 }, 0);
    EXPECT_EQ(seg(0).start, (vec2 { 0, 0.5f }));
    EXPECT_FLOAT_EQ(seg(0).end.x, 1);
    editor->mouseDrag({ 80, -300 }, 0);
    EXPECT_EQ(seg(0).start, (vec2 { 0, 1 }));
    editor->mouseDrag({ 80, 900 }, 0);
    EXPECT_EQ(seg(0).start, (vec2 { 0, 0 }));
}

TEST_F(SplineWaveTest, HandlesStayWithinTheirSegment)
{
    // Both handles of segment 1 sit at curve (1, 1): the second one wins the press.
    editor->mouseDown({ 110, 10 }, 0);
    ASSERT_EQ(editor->getDraggingMode(), KT_SplineWaveEditor::kHandle2);
    ASSERT_EQ(editor->getDraggedSegment(), 1);
    editor->mouseDrag({ 400, -50 }, 0);
    EXPECT_EQ(seg(1).handle2, (vec2 { 2, 1 }));
    editor->mouseDrag({ 0, 500 }, 0);
    EXPECT_EQ(seg(1).handle2, (vec2 { 1, 0 }));
    EXPECT_EQ(seg(1).handle1, (vec2 { 1, 1 }));
}

TEST_F(SplineWaveTest, DraggedPointsAreReinsertedOrDeleted)
{
    struct Case {
        const char* name;
        float toX; // where the joint at curve x 2 (pixel 210) is dragged
        int segments;
        float firstEnds[4]; // end x of the segments after the drag
    };
    const Case cases[] = {
        { "within its neighbours", 160, 4, { 1, 1.5f, 3, 4 } },
        { "past its left neighbour", 60, 4, { 0.5f, 1, 3, 4 } },
        { "past its right neighbour", 360, 4, { 1, 3, 3.5f, 4 } },
        { "past the start", -40, 3, { 1, 3, 4, 0 } },
        { "past the end", 460, 3, { 1, 3, 4, 0 } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        restart();
        editor->mouseDown({ 210, 110 }, 0);
        LogCapture log;
        // Each drag restarts from the press: an earlier drag leaves no trace.
        editor->mouseDrag({ 300, 60 }, 0);
        editor->mouseDrag({ k.toX, 110 }, 0);
        const std::string text = log.take();
        ASSERT_EQ(segments(), k.segments);
        EXPECT_FLOAT_EQ(splines().getCurveLength(0), 4);
        for (int i = 0; i < k.segments; ++i) {
            EXPECT_NEAR(seg(i).end.x, k.firstEnds[i], 1e-5f) << i;
            EXPECT_FLOAT_EQ(seg(i).start.x, i == 0 ? 0 : seg(i - 1).end.x) << i;
            EXPECT_EQ(seg(i).start.y, i == 0 ? 0 : seg(i - 1).end.y) << i;
        }
        EXPECT_EQ(text.find("newX < 0.f -0.50") != std::string::npos, k.toX < 0);
    }
}

TEST_F(SplineWaveTest, MovingSelectedPoints)
{
    // Vertical only: the point and both of its neighbouring handles move; y stops at 1.
    selectJoint(2);
    editor->moveSelectedPoints(0, 0.25f);
    EXPECT_EQ(seg(1).end, (vec2 { 2, 0.25f }));
    EXPECT_EQ(seg(2).start, seg(1).end);
    EXPECT_EQ(seg(1).handle2.y, 1.0f);
    editor->moveSelectedPoints(0, 2);
    EXPECT_EQ(seg(1).end.y, 1.0f);

    // Passing a neighbour keeps the point's handles at their offsets from it.
    restart();
    selectJoint(2);
    splines().segments[1].handle2 = { 1.75f, 0.5f };
    splines().segments[2].handle1 = { 2.25f, 0.5f };
    editor->moveSelectedPoints(-1.5f, 0.25f);
    ASSERT_EQ(segments(), 4);
    EXPECT_EQ(seg(0).end, (vec2 { 0.5f, 0.25f }));
    EXPECT_EQ(seg(0).handle2, (vec2 { 0.25f, 0.75f }));
    EXPECT_EQ(seg(1).handle1, (vec2 { 0.75f, 0.75f }));
    EXPECT_FLOAT_EQ(seg(2).start.x, 1);
    EXPECT_FLOAT_EQ(seg(2).end.x, 3);

    // Two adjacent inner points dragged left beyond 0 both disappear.
    restart();
    selectJoint(1);
    selectJoint(2);
    LogCapture log;
    editor->moveSelectedPoints(-2.5f, 0);
    EXPECT_EQ(countOf(log.take(), "newX < 0.f"), 2);
    EXPECT_EQ(segments(), 2);
    EXPECT_FLOAT_EQ(seg(0).end.x, 3);
    EXPECT_FLOAT_EQ(splines().getCurveLength(0), 4);
    EXPECT_EQ(splines().segmentsUsed(), 2);

    // The selected curve start: leftwards only its y, rightwards handle1's y too.
    restart();
    splines().segments[0].selection = 1;
    splines().segments[0].handle1 = { 0, 0.5f };
    editor->moveSelectedPoints(-1, 0.25f);
    EXPECT_EQ(seg(0).start, (vec2 { 0, 0.25f }));
    EXPECT_EQ(seg(0).handle1, (vec2 { 0, 0.5f }));
    editor->moveSelectedPoints(1, 0.25f);
    EXPECT_EQ(seg(0).start, (vec2 { 0, 0.5f }));
    EXPECT_EQ(seg(0).handle1, (vec2 { 0, 0.75f }));
}

TEST_F(SplineWaveTest, ContextMenuDeletesSelectedPoints)
{
    EXPECT_EQ(editor->buildContextMenu()->getNumItems(), 0);
    // A right press opens the menu instead of selecting.
    editor->mouseDown({ 210, 110 }, 2);
    EXPECT_EQ(splines().countSelectedPoints(0), 0);

    // Only the ends: the store refuses both.
    splines().segments[0].selection = 1;
    splines().segments[3].selection = 2;
    auto menu = editor->buildContextMenu();
    ASSERT_EQ(menu->getNumItems(), 1);
    EXPECT_EQ(menu->getEntries()[0]->getText(), "delete selected");
    LogCapture log;
    editor->deleteSelected();
    const std::string text = log.take();
    EXPECT_EQ(segments(), 4);
    EXPECT_NE(text.find("Trying to remove Point 0 of curve"), std::string::npos);
    EXPECT_NE(text.find("Trying to remove last Point of curve with fixed length"), std::string::npos);

    // Two inner points go, through the menu's action.
    selectJoint(1);
    selectJoint(3);
    auto second = editor->buildContextMenu();
    auto* action = dynamic_cast<KT_Menu::Action*>(second->getEntries()[0].get());
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(segments(), 2);
    EXPECT_FLOAT_EQ(seg(0).end.x, 2);
    EXPECT_FLOAT_EQ(splines().getCurveLength(0), 4);
}

TEST_F(SplineWaveTest, DrawingSolvesOncePerPixelColumnWithinTheBuffer)
{
    KT_RecordingContext recorded;
    editor->drawCurve(0, &recorded);
    // Every stroked polyline has the given number of points.
    auto polylines = [&](const std::string& expected) {
        int matching = 0;
        for (const std::string& c : recorded.calls()) {
            if (c.rfind("strokePath ", 0) != 0)
                continue;
            EXPECT_EQ(c, expected);
            ++matching;
        }
        return matching;
    };
    auto count = [&](const std::string& prefix) {
        return std::count_if(recorded.calls().begin(), recorded.calls().end(),
            [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    // 100 pixels per segment: the start, 99 solved columns and the end.
    EXPECT_GE(polylines("strokePath 101 0 3"), 4);
    recorded.clearCalls();
    editor->drawPoints(0, &recorded);
    EXPECT_EQ(count("fillCircle"), 5);
    EXPECT_EQ(count("strokeCircle"), 8);

    // 2,500 pixels per segment: the polyline stops at the buffer's 2,048 points.
    const KT_Rect wide { 0, 0, 10020, 140 };
    KT_SplineWaveEditor wideEditor(viewMan.get(), &wide);
    recorded.clearCalls();
    wideEditor.drawCurve(0, &recorded);
    EXPECT_GE(polylines("strokePath 2048 0 3"), 4);
}

TEST_F(SplineWaveTest, FourHumpsMatchTheGolden)
{
    TearDown();
    ViewFixture::SetUp();
    KtSplineWaveSample::build(*viewMan);
    const int w = KtSplineWaveSample::kWidth, h = KtSplineWaveSample::kHeight;
    KT_CG_Context context(w, h);
    context.setColourRGBA(1, 1, 1, 1);
    context.fillRect({ 0, 0, float(w), float(h) });
    viewMan->getRootControl()->paintTree(&context, { 0, 0, float(w), float(h) }, true, true, true);
    const char* root = std::getenv("KT_TEST_DATA");
    const std::filesystem::path golden = std::filesystem::path(root ? root : ".") / "data" / "golden" / "spline_wave.png";
    // Anti-aliased edges may round a few steps apart; at most 0.2 % of the pixels may differ more.
    EXPECT_TRUE(matchesGolden(context, golden.string(), GoldenTolerance { 3, 0.002 }));
}

TEST_F(SplineWaveTest, RandomGesturesKeepTheCurveWhole)
{
    // Presses, Shift presses and drags anywhere over (and beyond) the editor, deletions now and then: the
    // curve stays joined, starts at 0, keeps its length and its y within 0..1.
    uint32_t state = 12345;
    auto next = [&](int range) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(range));
    };
    auto checkCurve = [&](int step) {
        SCOPED_TRACE(step);
        const int n = segments();
        ASSERT_GE(n, 1);
        ASSERT_EQ(splines().segmentsUsed(), n);
        EXPECT_EQ(seg(0).start.x, 0);
        EXPECT_FLOAT_EQ(seg(n - 1).end.x, 4);
        for (int i = 0; i < n; ++i) {
            const SplineSegment& s = seg(i);
            for (vec2 p : { s.start, s.handle1, s.handle2, s.end })
                ASSERT_TRUE(p.y >= 0 && p.y <= 1) << i;
            ASSERT_LE(s.start.x, s.end.x + 1e-4f) << i;
            if (i > 0) {
                ASSERT_EQ(s.start, seg(i - 1).end) << i;
            }
        }
    };
    const KT_Rect bounds { 0, 0, 420, 140 };
    LogCapture quiet;
    for (int step = 0; step < 400; ++step) {
        // Points only go: a fresh curve now and then keeps the gestures busy.
        if (step % 20 == 0)
            editor = std::make_unique<KT_SplineWaveEditor>(viewMan.get(), &bounds);
        if (next(25) == 0) {
            editor->deleteSelected();
        } else {
            // Presses near the points half of the time, so that drags do something.
            const int n = segments();
            const vec2 pointAt = editor->toScreen(seg(next(n)).end);
            const vec2 press = next(2) ? vec2 { pointAt.x + float(next(9) - 4), pointAt.y + float(next(9) - 4) }
                                       : vec2 { float(next(460) - 20), float(next(180) - 20) };
            editor->mouseDown(press, next(3) == 0 ? 1 : 0);
            for (int d = next(4); d > 0; --d)
                editor->mouseDrag({ float(next(600) - 90), float(next(220) - 40) }, 0);
        }
        checkCurve(step);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(SplineWaveTest, MenusThroughTheViewManager)
{
    std::vector<std::string> texts;
    std::string choose;
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        texts.clear();
        int chosen = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            texts.push_back(items[i].text ? items[i].text : "");
            if (texts.back() == choose)
                chosen = int(i);
        }
        return chosen;
    });
    // The edit menu starts with the control's name.
    editor->performEditMenu({ 5, 5 }, true);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), editor->getName());

    // A right press deletes the selected inner point through the context menu.
    editor->mouseDown({ 210, 110 }, 0);
    choose = "delete selected";
    EXPECT_TRUE(editor->mouseDown({ 300, 60 }, 2));
    EXPECT_EQ(segments(), 3);
    EXPECT_FLOAT_EQ(seg(1).end.x, 3);
}

TEST_F(SplineWaveTest, MissedPressKeepsSelectionAndSnapshot)
{
    editor->mouseDown({ 210, 110 }, 0);
    editor->mouseDrag({ 160, 60 }, 0);
    const SplineContainer before = splines();
    const SplineContainer snapshot = editor->getSnapshot();
    editor->mouseDown({ 160, 80 }, 0);
    EXPECT_EQ(editor->getDraggingMode(), KT_SplineWaveEditor::kNone);
    EXPECT_EQ(std::memcmp(&before, &splines(), sizeof before), 0);
    EXPECT_EQ(std::memcmp(&snapshot, &editor->getSnapshot(), sizeof snapshot), 0);
    // A drag after the missed press changes nothing either.
    editor->mouseDrag({ 30, 30 }, 0);
    EXPECT_EQ(std::memcmp(&before, &splines(), sizeof before), 0);
}

namespace {

using CountingEditor = SendCounting<KT_SplineWaveEditor>;

// The editor of SplineWaveTest with its ports bound to the plot module's 1024-byte "Data" block and to
// the test module's "Int".
class SplineWavePorts : public ViewFixture {
protected:
    void SetUp() override
    {
        startWith(std::make_unique<KT_HeadlessTestProduct>(0, 1, true));
        const KT_Rect bounds { 0, 0, 420, 140 };
        editor = std::make_unique<CountingEditor>(viewMan.get(), &bounds);
        block = viewInterface->findParameter("Plot", "Data");
        ASSERT_NE(block, nullptr);
        editor->connectParameterPort(0, block);
        editor->connectParameterPort(1, param("Int"));
    }
    void TearDown() override
    {
        editor.reset();
        ViewFixture::TearDown();
    }
    /** The curve the engine's block holds. */
    KT_SplineWave::DecodedCurve stored()
    {
        return KT_SplineWave::decodeCurve(viewInterface->getParameterValue(block->ParamID), size_t(block->max));
    }
    /** A block of the parameter's size holding the curve of the store. */
    std::vector<uint8_t> blockOf(const SplineContainer& c)
    {
        std::vector<uint8_t> bytes = KT_SplineWave::encodeCurve(c, 0);
        bytes.resize(size_t(block->max), 0);
        return bytes;
    }
    SplineContainer& splines() { return editor->getSplines(); }
    std::unique_ptr<CountingEditor> editor;
    KT_parameter* block = nullptr;
};

} // namespace

TEST_F(SplineWavePorts, FinishedEditsAreSentAndTheBlocksCurveReplacesTheOwn)
{
    // An empty block leaves the four humps.
    EXPECT_EQ(splines().getNumSegments(0), 4);
    // A press and release on a point without a move sends nothing; a drag sends once, at the release.
    editor->mouseDown({ 210, 110 }, 0);
    editor->mouseUp({ 210, 110 }, 0);
    EXPECT_EQ(editor->sent[0], 0);
    editor->mouseDown({ 210, 110 }, 0);
    editor->mouseDrag({ 260, 60 }, 0);
    editor->mouseDrag({ 250, 60 }, 0);
    EXPECT_EQ(editor->sent[0], 0);
    editor->mouseUp({ 250, 60 }, 0);
    EXPECT_EQ(editor->sent[0], 1);
    KT_SplineWave::DecodedCurve curve = stored();
    ASSERT_EQ(curve.segments.size(), 4u);
    EXPECT_EQ(curve.segments[1].end, splines().segments[1].end);
    EXPECT_EQ(curve.segments[2].handle1, splines().segments[2].handle1);
    EXPECT_FLOAT_EQ(curve.segments[1].end.y, 0.5f);
    // Coming back from the engine, the own edit keeps the selection.
    EXPECT_EQ(splines().countSelectedPoints(0), 1);

    // A deletion is sent as well.
    editor->deleteSelected();
    EXPECT_EQ(editor->sent[0], 2);
    EXPECT_EQ(stored().segments.size(), 3u);

    // A preset or the host brings a curve of two segments: it replaces the editor's.
    SplineSegment two[2];
    two[0].end = { 1, 1 };
    two[1].start = { 1, 1 };
    two[1].end = { 3, 0 };
    two[1].flags = SplineSegment::kFreeHandles;
    auto other = std::make_unique<SplineContainer>();
    other->insertCurve(0, two, 2);
    const std::vector<uint8_t> bytes = blockOf(*other);
    viewInterface->view_setParameter(block->ParamID, bytes.data());
    viewInterface->extern_setParameter(block->ParamID, bytes.data(), false);
    EXPECT_EQ(splines().getNumSegments(0), 2);
    EXPECT_FLOAT_EQ(splines().getCurveLength(0), 3);
    EXPECT_EQ(editor->getDraggingMode(), KT_SplineWaveEditor::kNone);
    EXPECT_EQ(splines().countSelectedPoints(0), 0);
}

TEST_F(SplineWavePorts, ADamagedBlockIsLoggedAndKeepsTheCurve)
{
    std::vector<uint8_t> bytes = blockOf(splines());
    bytes[6] = 200; // 200 segments promised, 4 given
    LogCapture log;
    editor->setParameterValue(0, bytes.data());
    EXPECT_NE(log.take().find("holds no readable curve"), std::string::npos);
    EXPECT_EQ(splines().getNumSegments(0), 4);
    EXPECT_FLOAT_EQ(splines().getCurveLength(0), 4);
}

TEST_F(SplineWavePorts, ABlockTooSmallForTheCurveGetsNothing)
{
    KT_parameter* small = param("LongTxt"); // 64 bytes, the four humps need 140
    editor->connectParameterPort(0, small);
    LogCapture log;
    editor->mouseDown({ 210, 110 }, 0);
    editor->mouseDrag({ 250, 60 }, 0);
    editor->mouseUp({ 250, 60 }, 0);
    EXPECT_EQ(editor->sent[0], 0);
    EXPECT_NE(log.take().find("does not fit"), std::string::npos);
}

TEST_F(SplineWavePorts, ZoomShowsAPartAroundTheCentre)
{
    struct Case {
        float zoom, start, end;
    } cases[] = { { 2, 0.25f, 0.75f }, { 4, 0.375f, 0.625f }, { 1, 0, 1 }, { 0, 0, 1 }, { -3, 0, 1 } };
    for (const Case& c : cases) {
        viewInterface->view_setParameter(param("Int")->ParamID, &c.zoom);
        viewInterface->extern_setParameter(param("Int")->ParamID, &c.zoom, false);
        EXPECT_FLOAT_EQ(editor->getVisibleStart(), c.start) << c.zoom;
        EXPECT_FLOAT_EQ(editor->getVisibleEnd(), c.end) << c.zoom;
    }
    // At zoom 2 the curve's x 1 (a quarter of its length) sits at the left edge of the curve area, and a
    // press there hits the joint.
    const float two = 2;
    editor->setParameterValue(1, &two);
    EXPECT_FLOAT_EQ(editor->toScreen({ 1, 0 }).x, 10);
    EXPECT_FLOAT_EQ(editor->toScreen({ 3, 0 }).x, 410);
    editor->mouseDown({ 12, 110 }, 0);
    EXPECT_EQ(editor->getDraggingMode(), KT_SplineWaveEditor::kSegmentEnd);
    EXPECT_EQ(editor->getDraggedSegment(), 0);
}
