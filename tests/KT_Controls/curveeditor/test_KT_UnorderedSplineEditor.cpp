// The curve editor control on a headless editor over the test curve module (descriptor parameter "CurveMD",
// eight curves "Curve1" ... "Curve8", positions "Pos" of eight slots). The editor is 400 x 200 pixels at
// (0, 0); with the default insets of 10 its plot rectangle is (10, 10, 380, 180). Message boxes are answered
// by a scripted answerer.

#include "CurveModuleFixture.h"
#include "GoldenImage.h"
#include "TempFolder.h"
#include "KT_SoftwareContext.h"
#include "KtUnoSplineWaveSample.h"
#include "KT_BuiltinControls.h"
#include "KT_ControlsRegistrar.h"
#include "KT_DragDrop.h"
#include "KT_MessageBox.h"
#include "KT_RecordingContext.h"
#include "KT_UnorderedSplineEditor.h"
#include "KT_View_Palette.h"
#include "KT_View_Property.h"
#include "UNO_ToolCode.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cmath>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace UnoSpline;
namespace TC = ToolCode;
namespace fs = boost::filesystem;

namespace {

/** A straight curve from (0, a) to (1, b). */
Array line(float a, float b)
{
    // First and Last are set by hand because nothing here cleans up the curve. Whatever is not set
    // keeps the default of Array.
    Array c;
    c.numPoints = 2;
    c.Points[0].x = 0, c.Points[0].y = a, c.Points[0].flags = PointFlag_First;
    c.Points[1].x = 1, c.Points[1].y = b, c.Points[1].flags = PointFlag_Last;
    c.morphLogic = 0;
    return c;
}

/** A mono 32-bit float WAV file's bytes; extra is appended after the data chunk. */
std::vector<uint8_t> wavBytes(const std::vector<float>& samples, int rate = 44100)
{
    std::vector<uint8_t> out;
    auto u32 = [&out](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&out](uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    // The samples are copied as they lie in memory further down, which gives a valid file on a
    // little-endian machine.
    const uint32_t dataBytes = uint32_t(samples.size() * 4);
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for
    // the data header make 36, plus the samples.
    tag("RIFF"), u32(36 + dataBytes), tag("WAVE");
    // Format 3 is IEEE float. The damaged-file test patches this header by offset: the chunk size
    // is at byte 16, the format at 20 and the data size at 40.
    tag("fmt "), u32(16), u16(3), u16(1), u32(uint32_t(rate)), u32(uint32_t(rate) * 4), u16(4), u16(32);
    tag("data"), u32(dataBytes);
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    out.insert(out.end(), bytes, bytes + dataBytes);
    return out;
}

// A sine plus a weaker one whose frequency climbs from three to nine times the base over the whole
// length, so successive cycles differ in shape. The sum stays within 1.3 x amplitude, which is
// 1.04 by default.
std::vector<float> sine(int count, double cyclesPerSample, double amplitude = 0.8)
{
    std::vector<float> s;
    s.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        s[size_t(i)] = float(amplitude * std::sin(2 * M_PI * cyclesPerSample * i)
                             + 0.3 * amplitude * std::sin(2 * M_PI * 3 * cyclesPerSample * i * (1 + double(i) / count)));
    return s;
}

/** A controller that records the drag it is given and answers fixed hints. */
class SpyController : public UNO_Curve_BaseController {
public:
    SpyController() : UNO_Curve_BaseController(nullptr) {}
    void mouseDrag(vec2, float x, float y) override { dx = x, dy = y; }
    // Returns the list by reference, so a test can change hints between two hovers.
    const std::vector<UNO_CursorHint>& getCursors(vec2) override { return hints; }
    bool mouseMoved(vec2, vec2&) override { return false; }
    float dx = 0, dy = 0;
    std::vector<UNO_CursorHint> hints;
};

// The editor under test with its engine, a recording draw context and scripted dialogs. Tests set
// up the module's descriptor, curves and positions first and then call assign(), which makes the
// editor read them; changes made directly in the module after that do not reach the editor by
// themselves.
class Editor : public ::testing::Test, public CurveModuleFixture {
protected:
    Editor() : CurveModuleFixture(8 * CurveTestModule::kCurves, "CurveMD") {}

    void SetUp() override
    {
        const KT_Rect bounds { 0, 0, 400, 200 };
        // Handed to the view manager; the fixture keeps a plain pointer and does not delete it.
        ed = new KT_UnorderedSplineEditor(viewMan.get(), &bounds);
        viewMan->addControl(ed, nullptr);
        ed->setVisible(true, -1, false);
        ed->setEditState(0);
        // The module's constructor fills in just its own name and the curve name format, so the
        // curve count and the name of the positions parameter are added here, before any binding.
        module().mDescriptor.numCurves = 8;
        std::snprintf(module().mDescriptor.positionsName, sizeof module().mDescriptor.positionsName, "Pos");
        // The start value tells the curves apart: Curve1 runs from 0 to 1, Curve2 from 0.1 to 0.9,
        // Curve4 from 0.3 to 0.7. Curve6 is about flat, and the two after it fall.
        for (int i = 0; i < CurveTestModule::kCurves; ++i)
            module().mCurves[i] = line(0.1f * float(i), 1.0f - 0.1f * float(i));
        // Keeps a copy of the alert, then presses the button whose label equals pressLabel, or the
        // first button when none matches.
        KT_Dialog::setAlertAnswerer([this](const KT_Dialog::Alert& alert) {
            alerts.push_back(alert);
            for (size_t i = 0; i < alert.buttons.size(); ++i)
                if (alert.buttons[i] == pressLabel)
                    return int(i);
            return 0;
        });
        KT_UnorderedSplineEditor::revealFunction = [this](const std::string& path) {
            revealed.push_back(path);
            return true;
        };
    }
    void TearDown() override
    {
        // Both hooks are static and hold this fixture's address, so they must be gone before the
        // fixture is destroyed.
        KT_Dialog::setAlertAnswerer(nullptr);
        KT_UnorderedSplineEditor::revealFunction = nullptr;
    }

    /** The engine's positions: one entry per position (slots in order), the first selected. */
    void setPositions(std::initializer_list<float> places, int selected = 0)
    {
        // Slots that are not listed stay zero and therefore inactive; an empty list leaves no
        // active curve. The list may not be longer than the block has slots, since the copy below
        // does not check.
        std::vector<uint8_t> block(module().mPositions.size(), 0);
        int i = 0;
        for (float p : places) {
            const CurvePosition entry { p, CurvePosition::kActive | (i == selected ? CurvePosition::kSelected : 0u) };
            std::memcpy(block.data() + 8 * i++, &entry, sizeof entry);
        }
        // The module's memory is written directly, and then the same block is sent through the
        // view interface, so that both sides hold the same positions.
        std::memcpy(module().mPositions.data(), block.data(), block.size());
        if (KT_parameter* positions = param("Pos"))
            viewInterface->extern_setParameter(positions->ParamID, block.data(), false);
    }
    /** Binds the descriptor and the positions as the edit menu's assignment does, then lets a tick run. */
    void assign()
    {
        // The descriptor goes first because the other ports are found through the names it holds.
        // The tick then handles the positions that binding brought in.
        ed->connectParameterPort(0, param("CurveMD"));
        ed->bindCurvePorts();
        ed->timer();
    }
    // An unbound port gives an empty string, so callers can compare the result without a null
    // check.
    const char* boundName(int port) { return ed->getParamInfo(port) ? ed->getParamInfo(port)->shortName : ""; }
    const PaletteItem& item(int id)
    {
        const PaletteItem* found = ed->findItem(id);
        EXPECT_NE(found, nullptr) << id;
        static PaletteItem none;
        return found ? *found : none;
    }
    std::vector<std::string> calls(const char* prefix) const
    {
        std::vector<std::string> out;
        // rfind with start 0 can match at the beginning alone, which makes this a prefix test.
        for (const std::string& c : context.calls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    fs::path exportFolder() const
    {
        // Searches the whole temporary home, so the test does not depend on where the editor
        // places the folder. An empty path means there is none yet.
        for (fs::recursive_directory_iterator it{fs::path(home.path())}, end; it != end; ++it)
            if (it->path().filename() == "Export" && fs::is_directory(it->path()))
                return it->path();
        return {};
    }
    std::vector<fs::path> exportedFiles() const
    {
        std::vector<fs::path> files;
        const fs::path folder = exportFolder();
        if (!folder.empty())
            for (fs::directory_iterator it(folder), end; it != end; ++it)
                files.push_back(it->path());
        return files;
    }
    /** Renders the export of the engine's curves at the positions. */
    std::vector<float> render(std::initializer_list<float> places)
    {
        // Changes to the module's curves must be made before this call, since assign() is what
        // reads them.
        setPositions(places);
        assign();
        std::vector<float> frames;
        std::string reason;
        EXPECT_TRUE(ed->renderWavetable(frames, reason)) << reason;
        return frames;
    }
    static float sampleOf(const std::vector<float>& frames, int frame, int s)
    {
        // Frames lie one after the other: with 2,048 samples per frame, sample 0 of frame 100 is
        // at index 204,800.
        return frames[size_t(frame) * KT_UnorderedSplineEditor::kFrameSamples + size_t(s)];
    }
    std::string writeWav(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const fs::path path = fs::path(home.path()) / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when the path is returned.
        std::ofstream(path.string(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             std::streamsize(bytes.size()));
        return path.string();
    }
    /** Drops a file of clipboard type 22 at the point (as a drop does once preset access is free). */
    bool dropWav(const std::string& path, vec2 point)
    {
        // Goes straight to dropClipboard, because dropCurve refuses everything while preset access
        // is blocked, as it is in this headless editor.
        KT_Clipboard::Clipboard clipboard;
        KT_Clipboard::Item dropped;
        dropped.addFile(path, KT_Clipboard::kWav_Audio);
        clipboard.addItem(std::move(dropped));
        return ed->dropClipboard(clipboard, point);
    }

    KT_UnorderedSplineEditor* ed = nullptr;
    KT_RecordingContext context;
    std::vector<KT_Dialog::Alert> alerts;
    std::string pressLabel = "OK";
    std::vector<std::string> revealed;
};

} // namespace

// --- ports and binding ---

TEST_F(Editor, RefusedCurveBlocksChangeNothing)
{
    LogCapture log;
    // Taken before the bad block is sent, so that the comparison below covers the whole record and
    // not just its points.
    const Array before = ed->editCurve;
    Array wrong = line(0.5f, 0.5f);
    wrong.tag = 0x12345678;
    ed->setParameterValue(KT_UnorderedSplineEditor::kPortEditCurve, &wrong);
    EXPECT_NE(log.take().find("KT_UnorderedSplineEditor::setParameterValue Port 3 is not an Unordered Spline 12345678 vs 553A3A41"),
              std::string::npos);
    EXPECT_EQ(std::memcmp(&before, &ed->editCurve, sizeof before), 0);

    // A block with the tag but an impossible point count is not taken either.
    Array broken = line(0.5f, 0.5f);
    broken.numPoints = 100000;
    ed->setParameterValue(KT_UnorderedSplineEditor::kPortGuide2, &broken);
    // The port for guide 2 is index 1 in the array. Three is the point count a guide starts with,
    // so the refused block left it alone.
    EXPECT_EQ(ed->guideCurves[1].numPoints, 3);

    // The listened curve never changes a working curve.
    const Array listened = line(0.9f, 0.9f);
    const Array morphBefore = ed->morphTarget;
    // This curve is valid, so unlike the two blocks above it is not refused for its contents; it
    // still may not reach the edit curve, the morph target or the guides.
    ed->setParameterValue(KT_UnorderedSplineEditor::kPortListenCurve, &listened);
    EXPECT_EQ(std::memcmp(&before, &ed->editCurve, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&morphBefore, &ed->morphTarget, sizeof morphBefore), 0);
    for (const Array& g : ed->guideCurves)
        EXPECT_EQ(g.numPoints, 3);
}

// The numbering follows the kind of curve that arrives: an envelope switches the simple numbers
// off, and a waveform switches them on again.
TEST_F(Editor, EditCurvePortSetsTheGridNumbering)
{
    Array envelope = line(0, 1);
    envelope.curveFlags = CurveFlag_Envelope;
    ed->setParameterValue(KT_UnorderedSplineEditor::kPortEditCurve, &envelope);
    EXPECT_FALSE(ed->normalGrid.simpleNumbers);
    const Array waveform = line(0, 1);
    ed->setParameterValue(KT_UnorderedSplineEditor::kPortEditCurve, &waveform);
    EXPECT_TRUE(ed->normalGrid.simpleNumbers);
    EXPECT_EQ(ed->editCurve.Points[1].y, 1.0f);
}

TEST_F(Editor, TwoSelectedPositionsLogOnceAndTheNextTickEditsTheFirst)
{
    assign();
    // The second number holds the flags: 3 is active and selected, 1 just active. So slots 1 and 3
    // both claim the selection, and the remaining four slots are unused.
    CurvePosition block[8] = { { 0, 1 }, { 30, 3 }, { 60, 1 }, { 100, 3 } };
    LogCapture log;
    ed->setParameterValue(KT_UnorderedSplineEditor::kPortPositions, block);
    const std::string text = log.take();
    const std::string line = "case SplinePort_Positions: EditSelected != -1";
    ASSERT_NE(text.find(line), std::string::npos);
    // The second search starts one character after the first match, so it finds the line just when
    // it was logged twice.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
    EXPECT_TRUE(ed->positionsChanged);
    ed->timer();
    EXPECT_FALSE(ed->positionsChanged);
    // The first selected slot wins and its right neighbour becomes the morph target. Slots count
    // from 0 and curve names from 1, so slot 1 is Curve2.
    EXPECT_EQ(ed->editCurveIndex, 1);
    EXPECT_EQ(ed->morphTargetIndex, 2);
    EXPECT_STREQ(boundName(KT_UnorderedSplineEditor::kPortEditCurve), "Curve2");
}

TEST_F(Editor, TheLastActiveCurveHasNoMorphTargetAndLeavesMorphing)
{
    setPositions({ 0, 50, 100 });
    assign();
    ed->handleToolCode(TC::Morph, 1);
    ASSERT_EQ(ed->currentController, &ed->morphController);
    // Slot 2 is the last of three active ones, so there is no curve after it to morph to, and
    // morph mode cannot continue.
    ed->selectEditCurve(2, true);
    EXPECT_EQ(ed->morphTargetIndex, -1);
    EXPECT_EQ(ed->currentController, &ed->editController);
    // The selection went to the engine.
    CurvePosition third;
    // Each slot takes 8 bytes, so slot 2 starts at byte 16.
    std::memcpy(&third, module().mPositions.data() + 16, sizeof third);
    EXPECT_TRUE(third.flags & CurvePosition::kSelected);
}

TEST_F(Editor, CurvePortsAreBoundOnlyThroughTheDescriptor)
{
    // No descriptor is bound at this point. The direct connections must be ignored, or a port
    // could show a curve that does not belong to the selected position.
    ed->connectParameterPort(KT_UnorderedSplineEditor::kPortEditCurve, param("Curve3"));
    ed->connectParameterPort(KT_UnorderedSplineEditor::kPortMorphTarget, param("Curve4"));
    EXPECT_EQ(ed->getParamInfo(KT_UnorderedSplineEditor::kPortEditCurve), nullptr);
    EXPECT_EQ(ed->getParamInfo(KT_UnorderedSplineEditor::kPortMorphTarget), nullptr);
    // Port 1 takes the slot count from the block's size (eight here; never more than 32).
    ed->connectParameterPort(KT_UnorderedSplineEditor::kPortPositions, param("Pos"));
    EXPECT_EQ(ed->numPositions, 8);
}

TEST_F(Editor, PositionsBlocksLargerThanTheTablesKeepThirtyTwoSlots)
{
    // A second engine is needed because the block size is fixed at construction: 40 slots of 8
    // bytes are 320 bytes, more than the editor's tables take.
    CurveModuleFixture big(8 * 40, "CurveMD");
    const KT_Rect bounds { 0, 0, 400, 200 };
    auto* other = new KT_UnorderedSplineEditor(big.viewMan.get(), &bounds);
    big.viewMan->addControl(other, nullptr);
    other->connectParameterPort(KT_UnorderedSplineEditor::kPortPositions, big.param("Pos"));
    EXPECT_EQ(other->numPositions, 32);
}

TEST_F(Editor, ListenSwitchRoundsAtOneHalf)
{
    // NaN must count as off. It fails every ordered comparison, so a test written as "not below
    // one half" would switch listening on.
    const struct {
        float value;
        bool on;
    } cases[] = { { 0.5f, true }, { 0.49f, false }, { 1.0f, true }, { 0.0f, false }, { -3.0f, false },
                  { std::numeric_limits<float>::quiet_NaN(), false } };
    for (const auto& c : cases) {
        ed->setParameterValue(KT_UnorderedSplineEditor::kPortListenSwitch, &c.value);
        EXPECT_EQ(ed->listenOn, c.on) << c.value;
    }
}

TEST_F(Editor, TheEditMenuAssignsACompatibleModule)
{
    setPositions({ 0, 100 });
    // Picks the entry by its text, so the order of the menu does not matter; -1 means that nothing
    // was chosen.
    viewMan->setMenuChooser([](std::span<const KT_MenuItem> items) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].text && std::string(items[i].text) == "Curve Module")
                return int(i);
        return -1;
    });
    LogCapture log;
    ed->performEditMenu({ 5, 5 }, true);
    const std::string text = log.take();
    EXPECT_NE(text.find("CompatibleModule: Curve Module"), std::string::npos);
    EXPECT_NE(text.find("Assigning a compatible Module to SplineEditor"), std::string::npos);
    // One menu choice must fill four ports: the descriptor and, through the names in it, the
    // positions, the selected curve and the one after it.
    EXPECT_STREQ(boundName(KT_UnorderedSplineEditor::kPortDescriptor), "CurveMD");
    EXPECT_STREQ(boundName(KT_UnorderedSplineEditor::kPortPositions), "Pos");
    EXPECT_STREQ(boundName(KT_UnorderedSplineEditor::kPortEditCurve), "Curve1");
    EXPECT_STREQ(boundName(KT_UnorderedSplineEditor::kPortMorphTarget), "Curve2");
    // Binding read the engine's curves.
    EXPECT_EQ(ed->editCurve.Points[0].y, 0.0f);
    EXPECT_FLOAT_EQ(ed->morphTarget.Points[0].y, 0.1f);
    // The module offers no switch and no guides: logged, left unbound.
    EXPECT_NE(text.find("ParamInfo == nullptr  "), std::string::npos);
    EXPECT_EQ(ed->getParamInfo(KT_UnorderedSplineEditor::kPortListenSwitch), nullptr);
}

TEST_F(Editor, TheCurveKindIsEnforcedBeforeSending)
{
    // Kind 1 asks for envelopes. It is set before assign(), together with the rest of the
    // descriptor.
    module().mDescriptor.curveKind = 1;
    setPositions({ 0, 100 });
    assign();
    // Both flags are cleared after binding, so the curves are waveforms again when they are sent,
    // whatever binding did to them.
    ed->editCurve.curveFlags &= ~uint32_t(CurveFlag_Envelope);
    ed->morphTarget.curveFlags &= ~uint32_t(CurveFlag_Envelope);
    LogCapture log;
    ed->sendCurves();
    const std::string text = log.take();
    EXPECT_NE(text.find("editCurve is waveform but should be envelope"), std::string::npos);
    EXPECT_NE(text.find("morphTarget is waveform but should be envelope"), std::string::npos);
    // The engine's copies are checked, which shows that the correction happens before the send and
    // not after it.
    EXPECT_TRUE(module().mCurves[0].curveFlags & CurveFlag_Envelope);
    EXPECT_TRUE(module().mCurves[1].curveFlags & CurveFlag_Envelope);
}

TEST_F(Editor, BadDescriptorNamesBindNothing)
{
    // A format with two conversions and names without a terminator are not used.
    std::snprintf(module().mDescriptor.curveNameFormat, sizeof module().mDescriptor.curveNameFormat, "%s", "%s%d");
    // Fills the field to its last byte, so no terminator is left and a plain string read would run
    // on into the next field.
    std::memset(module().mDescriptor.positionsName, 'P', sizeof module().mDescriptor.positionsName);
    setPositions({ 0, 100 });
    assign();
    EXPECT_EQ(ed->getParamInfo(KT_UnorderedSplineEditor::kPortEditCurve), nullptr);
    EXPECT_EQ(ed->getParamInfo(KT_UnorderedSplineEditor::kPortPositions), nullptr);
    // The edit curve still has the three points it was created with, so no engine curve was read.
    EXPECT_EQ(ed->editCurve.numPoints, 3);
}

// --- drawing and input ---

TEST_F(Editor, PlotRectangleAndClip)
{
    // With insets of 10 the plot is 380 x 180. The clip rectangle is the same in both rounds: it
    // lies 2 pixels inside the editor's bounds and does not follow the insets.
    for (float inset : { 0.0f, 10.0f }) {
        std::fill(std::begin(ed->insets), std::end(ed->insets), inset);
        const KT_Rect plot = ed->plotRect();
        EXPECT_EQ(plot.x, inset);
        EXPECT_EQ(plot.w, 400 - 2 * inset);
        EXPECT_EQ(plot.h, 200 - 2 * inset);
        context.clearCalls();
        ed->draw(&context);
        EXPECT_EQ(calls("setClipRect"), std::vector<std::string> { "setClipRect 2 2 396 196" });
    }
}

TEST_F(Editor, WheelZoomKeepsTheAnchoredEndAndStopsAtTheLimits)
{
    // The plot runs from x 10 to 390: the mouse at its left edge anchors visibleFrom.
    ed->lastMovedPoint = { 10, 100 };
    // One step in keeps three quarters of the visible span. The left end is anchored, so 0..1
    // becomes 0..0.75.
    ed->mouseWheel(1, 0);
    EXPECT_EQ(ed->visibleFrom, 0.0f);
    EXPECT_FLOAT_EQ(ed->visibleTo, 0.75f);
    // The anchor is the last hover position unless the mouse is 20 pixels or more away from it.
    ed->lastMovedPoint = { 200, 100 };
    vec2 mouse { 390, 500 }; // below the editor: the wheel goes nowhere, the location is kept
    viewMan->handleMouseWheel(mouse, 0, 0);
    // Set again, so that the hover is at 200 whatever the call above did to it. The mouse at 390
    // is 190 pixels away and therefore becomes the anchor.
    ed->lastMovedPoint = { 200, 100 };
    ed->mouseWheel(1, 0);
    // The right end stays at 0.75 and the span shrinks to 0.75 x 0.75 = 0.5625, which puts the
    // left end at 0.1875.
    EXPECT_FLOAT_EQ(ed->visibleFrom, 0.1875f);
    EXPECT_FLOAT_EQ(ed->visibleTo, 0.75f);
    mouse = { 200, 500 };
    viewMan->handleMouseWheel(mouse, 0, 0);
    // Twenty steps out are far more than needed, so the range must stop at 0..1 and not grow past
    // it.
    for (int i = 0; i < 20; ++i)
        ed->mouseWheel(-1, 0);
    EXPECT_EQ(ed->visibleFrom, 0.0f);
    EXPECT_EQ(ed->visibleTo, 1.0f);
}

TEST_F(Editor, DragMovesInTravelUnits)
{
    SpyController spy;
    ed->currentController = &spy;
    ed->mouseDown({ 100, 100 }, 0);
    ed->mouseDrag({ 300, 100 }, 0);
    // 200 pixels to the right at the default travel of 200 make 1.
    EXPECT_FLOAT_EQ(spy.dx, 1.0f);
    EXPECT_FLOAT_EQ(spy.dy, 0.0f);
    ed->mouseDrag({ 100, 0 }, 0);
    // Measured from the mouse-down and not from the last drag: y goes from 100 up to 0, which is
    // half a travel, and up is positive.
    EXPECT_FLOAT_EQ(spy.dy, 0.5f);
    ed->mouseTravel = 50;
    ed->mouseDrag({ 150, 100 }, 0);
    // The travel is now 50, so 50 pixels are a whole unit.
    EXPECT_FLOAT_EQ(spy.dx, 1.0f);
    ed->mouseUp({ 150, 100 }, 0);
    // The spy is a local object and the editor outlives it, so the pointer has to be put back
    // before the test ends.
    ed->currentController = &ed->editController;
}

TEST_F(Editor, HelpBoxGoesAwayFromTheHover)
{
    SpyController spy;
    ed->currentController = &spy;
    ed->handleToolCode(TC::Help, 1);
    for (int i = 0; i < 3; ++i)
        spy.hints.push_back({ "hint " + std::to_string(i), 0, "UnoSplineWave.Arrow" });
    // Three hints need a box 60 high. Hovering at y 40 puts it at the bottom, from 140 to 200;
    // hovering at 160 puts it at the top.
    const struct {
        float hoverY;
        const char* box;
    } cases[] = { { 40, "fillRect 0 140 400 60" }, { 160, "fillRect 0 0 400 60" } };
    for (const auto& c : cases) {
        ed->mouseExit();
        ed->mouseMoved({ 100, c.hoverY });
        EXPECT_EQ(ed->hintCount, 3);
        context.clearCalls();
        ed->draw(&context);
        const std::vector<std::string> fills = calls("fillRect");
        ASSERT_FALSE(fills.empty());
        // The last filled rectangle is taken, because the box is drawn after the other fills.
        EXPECT_EQ(fills.back(), c.box) << c.hoverY;
        EXPECT_EQ(calls("drawText").size(), 3u);
    }
    // More than ten hints: the first ten are kept.
    spy.hints.resize(14, { "more", 0, "UnoSplineWave.Arrow" });
    ed->mouseMoved({ 100, 40 });
    // The list now has 14 entries, and the editor must stop at ten.
    EXPECT_EQ(ed->hintCount, 10);
    ed->currentController = &ed->editController;
}

TEST_F(Editor, ContextMenuShowsItemsByKind)
{
    std::vector<std::string> shown;
    // Records the texts and answers -1, so no command runs and the curve stays as it is.
    viewMan->setMenuChooser([&shown](std::span<const KT_MenuItem> items) {
        for (const KT_MenuItem& i : items)
            shown.push_back(i.text ? i.text : "");
        return -1;
    });
    // Drawing comes first because the edit controller sets up its commands along with its first
    // colours.
    ed->draw(&context);
    ed->mouseDown({ 200, 100 }, 2);
    // The edit controller's list holds copy and paste entries; codes without an item are left out.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Copy Curve"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Settings"), shown.end());
}

// --- tool codes and palette ---

TEST_F(Editor, NextCurveWhileMorphingNeedsATarget)
{
    // Slot 1 is selected, so it can morph to slot 2. Slot 2 is the last one and has no target.
    setPositions({ 0, 50, 100 }, 1);
    assign();
    ASSERT_EQ(ed->editCurveIndex, 1);
    ed->handleToolCode(TC::Morph, 1);
    ASSERT_EQ(ed->currentController, &ed->morphController);
    ed->handleToolCode(TC::NextCurve, 1);
    // The step to slot 2 is refused, so that morph mode keeps a valid pair. The step back to slot
    // 0 works because slot 1 can be its target.
    EXPECT_EQ(ed->editCurveIndex, 1);
    EXPECT_EQ(ed->currentController, &ed->morphController);
    ed->handleToolCode(TC::PreviousCurve, 1);
    EXPECT_EQ(ed->editCurveIndex, 0);
}

TEST_F(Editor, MorphWithoutAnyOtherCurveIsIgnored)
{
    // With one active curve there is neither a target nor another curve to move to, so the command
    // must change nothing.
    setPositions({ 40 });
    assign();
    ed->handleToolCode(TC::Morph, 1);
    EXPECT_EQ(ed->editCurveIndex, 0);
    EXPECT_EQ(ed->currentController, &ed->editController);
}

// Menu entries 0 to 2 map to 2 minus the value. Whatever lies outside that range, negative values
// included, gives mode 3.
TEST_F(Editor, SqueezeTrimStopMapsMenuIndexToMoveMode)
{
    const struct {
        int value;
        int mode;
    } cases[] = { { 0, 2 }, { 1, 1 }, { 2, 0 }, { 3, 3 }, { 4, 3 }, { -1, 3 } };
    for (const auto& c : cases) {
        ed->handleToolCode(TC::SqueezeTrimStop, c.value);
        EXPECT_EQ(ed->sharedTools.pointTool.moveMode, c.mode) << c.value;
    }
    // The last case left mode 3, and the palette must translate it back to menu value 3.
    ed->updatePaletteItems();
    EXPECT_EQ(item(TC::SqueezeTrimStop).value, 3);
}

TEST_F(Editor, HarmonicGridTogglesTheEditAndShapesGrids)
{
    ed->handleToolCode(TC::HarmonicGrid, 1);
    // The edit and shapes controllers change together, while the morph controller keeps the normal
    // grid.
    EXPECT_EQ(ed->editController.grid, &ed->logGrid);
    EXPECT_EQ(ed->shapesController.grid, &ed->logGrid);
    EXPECT_EQ(ed->morphController.grid, &ed->normalGrid);
    ed->handleToolCode(TC::HarmonicGrid, 1);
    EXPECT_EQ(ed->editController.grid, &ed->normalGrid);
    EXPECT_EQ(ed->shapesController.grid, &ed->normalGrid);
}

TEST_F(Editor, GuideIconsFollowShapeNotFlags)
{
    setPositions({ 0, 100 });
    assign();
    // This first call makes the icons, so the calls below redraw a guide just when its shape has
    // changed.
    ed->updateIcons();
    ASSERT_NE(item(TC::Guide1).icon, nullptr);
    Array& guide = ed->guideCurves[0];
    for (int i = 0; i < guide.numPoints; ++i)
        guide.Points[i].flags |= PointFlag_Selected;
    {
        // The capture has its own scope so that it ends before the second one starts.
        LogCapture log;
        ed->updateIcons();
        EXPECT_EQ(log.take().find("making Icon for Guide1"), std::string::npos);
    }
    guide.Points[1].y = 0.25f;
    LogCapture log;
    ed->updateIcons();
    EXPECT_NE(log.take().find("making Icon for Guide1"), std::string::npos);
    // The snapshot has taken over the new shape, which a later comparison needs in order to find
    // the guide unchanged.
    EXPECT_FLOAT_EQ(ed->guideSnapshots[0].Points[1].y, 0.25f);
}

TEST_F(Editor, CurvesDifferByShapeAndSettings)
{
    const Array base = line(0.2f, 0.8f);
    // Each entry alters one aspect, so a field that the comparison forgets shows up on its own.
    // The last one needs the envelope flag, because the loop counts for envelopes alone.
    const std::function<void(Array&)> changes[] = {
        [](Array& a) { a.Points[1].y = 0.7f; },
        [](Array& a) { a.Points[0].OV.x = 0.1f; },
        [](Array& a) { a.Points[0].x = std::numeric_limits<float>::quiet_NaN(); },
        [](Array& a) { a.numPoints = 1; },
        [](Array& a) { a.morphLogic = 3; },
        [](Array& a) { a.morphEaseIn = 0.5f; },
        [](Array& a) { a.curveFlags = CurveFlag_Envelope, a.loopEnd = 0.5f; },
    };
    for (const auto& change : changes) {
        Array b = base;
        change(b);
        // The answer may depend on which curve comes first, for example when one of them has fewer
        // points or is not an envelope. A difference seen in either order is enough.
        EXPECT_TRUE(KT_UnorderedSplineEditor::curvesDiffer(b, base) || KT_UnorderedSplineEditor::curvesDiffer(base, b));
    }
    Array flagsOnly = base;
    flagsOnly.Points[0].flags |= PointFlag_Selected;
    flagsOnly.loopEnd = 0.5f; // not an envelope: the loop is not compared
    EXPECT_FALSE(KT_UnorderedSplineEditor::curvesDiffer(flagsOnly, base));
}

TEST_F(Editor, PaletteAfterConstruction)
{
    // The stack shows the horizontal selection although the plain one is its head, and the shared
    // rectangle tool must start in the matching state.
    EXPECT_TRUE(item(TC::HSelect).shownInStack);
    EXPECT_FALSE(item(TC::Select).shownInStack);
    EXPECT_TRUE(item(TC::Select).stackHead);
    EXPECT_EQ(ed->sharedTools.selectionRectangle.horizontal, 1);
    for (int code : { TC::Settings, TC::Mold, TC::Tension, TC::EaseIn, TC::ImportMetaData })
        EXPECT_EQ(ed->findItem(code), nullptr) << TC::name(code);
    EXPECT_EQ(ed->normalGrid.divisionsX, 16);
    EXPECT_EQ(ed->normalGrid.divisionsY, 4);
    EXPECT_EQ(ed->getPaletteGroupNames().size(), 13u);
    EXPECT_EQ(std::string(item(TC::ImportTolerance).label), "Tolerance");
    // Import items stay hidden until a wave arrives.
    ed->updatePaletteItems();
    EXPECT_FALSE(item(TC::ImportDo).visible);
    EXPECT_TRUE(item(TC::Edit).selected);
}

TEST_F(Editor, SelectKeysClickTheStackItems)
{
    const KT_Rect bounds { 0, 300, 200, 200 };
    auto* palette = new KT_View_Palette(viewMan.get(), &bounds);
    viewMan->addControl(palette, nullptr);
    palette->attachClient(ed, true);
    EXPECT_TRUE(ed->handleKeyEvent('m', 0));
    // Key m picks the plain rectangle and h the horizontal one. Both the tool's state and the item
    // shown in the stack have to follow.
    EXPECT_EQ(ed->sharedTools.selectionRectangle.horizontal, 0);
    EXPECT_TRUE(item(TC::Select).shownInStack);
    EXPECT_TRUE(ed->handleKeyEvent('h', 0));
    EXPECT_EQ(ed->sharedTools.selectionRectangle.horizontal, 1);
    EXPECT_TRUE(item(TC::HSelect).shownInStack);
    palette->attachClient(ed, false);
}

// --- wavetable export ---

TEST_F(Editor, OneSlotFillsEveryFrame)
{
    // Curve values 0..1 become samples -1..1, so Curve1 starts at -1 and ends at 1. Sample 2047
    // reaches the end exactly, which means that a frame includes both ends of the curve.
    const std::vector<float> frames = render({ 30 });
    for (int f : { 0, 29, 30, 31, 100 }) {
        EXPECT_FLOAT_EQ(sampleOf(frames, f, 0), -1.0f) << f;
        EXPECT_FLOAT_EQ(sampleOf(frames, f, 2047), 1.0f) << f;
    }
}

TEST_F(Editor, TwoSlotsMorphAcrossTheTable)
{
    // Curve1 rises from 0 to 1, Curve2 from 0.1 to 0.9; crossfade morph.
    const std::vector<float> frames = render({ 0, 100 });
    EXPECT_FLOAT_EQ(sampleOf(frames, 0, 0), -1.0f);
    // Frame 100 is Curve2 alone: its start of 0.1 becomes 2 x 0.1 - 1 = -0.8.
    EXPECT_NEAR(sampleOf(frames, 100, 0), -0.8f, 1e-5f);
    // Halfway the value must lie strictly between the two curves; the exact blend is left open.
    const float middle = sampleOf(frames, 50, 0);
    EXPECT_GT(middle, -1.0f);
    EXPECT_LT(middle, -0.8f);
}

TEST_F(Editor, SlotsOnWholeFramesAndEqualFrames)
{
    {
        const std::vector<float> frames = render({ 0, 50, 100 });
        // A slot on a whole frame shows its own curve unmixed, also when it ends one morph and
        // starts the next.
        EXPECT_NEAR(sampleOf(frames, 50, 0), -0.8f, 1e-5f);
        EXPECT_NEAR(sampleOf(frames, 100, 0), -0.6f, 1e-5f);
    }
    {
        const std::vector<float> frames = render({ 10.7f, 20.2f });
        // Positions are cut to whole frames: 10.7 goes to frame 10 and 20.2 to frame 20. After the
        // last slot its curve is held up to frame 100.
        EXPECT_FLOAT_EQ(sampleOf(frames, 10, 0), -1.0f);
        EXPECT_NEAR(sampleOf(frames, 20, 0), -0.8f, 1e-5f);
        EXPECT_NEAR(sampleOf(frames, 100, 0), -0.8f, 1e-5f);
    }
    {
        // Two slots on frame 40: the later one stands; beyond 100 is frame 100.
        const std::vector<float> frames = render({ 40, 40.5f, 250 });
        // 40 and 40.5 share frame 40, where Curve2 replaces Curve1. Position 250 is limited to
        // 100, so Curve3 with its start of 0.2 gives -0.6 there.
        EXPECT_NEAR(sampleOf(frames, 40, 0), -0.8f, 1e-5f);
        EXPECT_NEAR(sampleOf(frames, 100, 0), -0.6f, 1e-5f);
    }
    {
        // A falling pair fills nothing between; a slot below 1 leaves frame 0 silent.
        const std::vector<float> frames = render({ 0.5f });
        EXPECT_EQ(sampleOf(frames, 0, 0), 0.0f);
        EXPECT_FLOAT_EQ(sampleOf(frames, 1, 0), -1.0f);
    }
}

TEST_F(Editor, UnknownMorphLogicUsesPeaksAndValleys)
{
    // Set before render(), which reads the curves. render() itself checks that the export still
    // succeeds with the unknown value.
    module().mCurves[0].morphLogic = 9;
    LogCapture log;
    render({ 0, 100 });
    EXPECT_NE(log.take().find("unknown MorphLogic 9"), std::string::npos);
}

TEST_F(Editor, ExportWritesTheTableAndOffersTheFolder)
{
    setPositions({ 0, 100 });
    assign();
    // Makes the answerer press this button, which leads to the reveal call checked below.
    pressLabel = "Show Export Folder...";
    ASSERT_TRUE(ed->exportWavetable());
    const std::vector<fs::path> files = exportedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("CurveWavetable ", 0), 0u);
    EXPECT_EQ(files[0].extension(), ".wav");
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().title, "Wavetable Exported");
    EXPECT_EQ(alerts.back().text, files[0].string());
    // One call is expected, and with the folder's path, not the file's.
    EXPECT_EQ(revealed, std::vector<std::string> { exportFolder().string() });

    // The data chunk holds 101 frames of 2,048 floats.
    std::ifstream in(files[0].string(), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint32_t dataSize = 0;
    // Chunks start after the 12 bytes of the RIFF header. Each has 8 bytes of name and size, then
    // its content, padded to an even length.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::string(bytes.data() + at, 4) == "data") {
            dataSize = size;
            break;
        }
        at += 8 + size + (size & 1);
    }
    // 101 frames x 2,048 samples x 4 bytes = 827,392.
    EXPECT_EQ(dataSize, 827392u);

    // A second export within the same second keeps the first file.
    ASSERT_TRUE(ed->exportWavetable());
    EXPECT_GE(exportedFiles().size(), 2u);
}

TEST_F(Editor, ExportFailuresShowWhyAndWriteNothing)
{
    // No slot is active, so the export must stop before it has anything to write.
    setPositions({});
    assign();
    EXPECT_FALSE(ed->exportWavetable());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().title, "Wavetable Export failed");
    EXPECT_EQ(alerts.back().text, "No active curve to export.");

    setPositions({ 0, 100 });
    assign();
    // A successful export creates the folder, which is how the test learns its path before
    // removing it.
    ASSERT_TRUE(ed->exportWavetable());
    const fs::path folder = exportFolder();
    fs::remove_all(folder);
    if (::geteuid() != 0) {
        // A read-only Export folder (root writes anyway, so only as a user).
        fs::create_directory(folder);
        fs::permissions(folder, fs::owner_read | fs::owner_exe);
        alerts.clear();
        EXPECT_FALSE(ed->exportWavetable());
        // Write access comes back before the checks, so that the folder can be removed even if one
        // of them fails.
        fs::permissions(folder, fs::owner_all);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Wavetable Export failed");
        EXPECT_TRUE(exportedFiles().empty());
        fs::remove_all(folder);
    }
    // "Export" taken by a file: no folder can be made there.
    std::ofstream(folder.string()) << "x";
    alerts.clear();
    EXPECT_FALSE(ed->exportWavetable());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Wavetable Export failed");
    // The file in the way must survive; the export may not delete it to make room for its folder.
    EXPECT_TRUE(fs::is_regular_file(folder));
}

// --- wave import ---

TEST_F(Editor, TheCycleRuleClosesTheCurveUnlessAskedNotTo)
{
    // Four samples give five points when the start is repeated at x 1, a step of 1/4. Without that
    // closing point the four samples span the curve themselves, a step of 1/3.
    const std::vector<float> s = { 0.2f, 0.6f, -0.4f, 0.2f };
    const struct {
        bool ends, phase;
        size_t points;
        float step;
    } cases[] = { { false, false, 5, 0.25f }, { false, true, 4, 1.0f / 3 }, { true, false, 4, 1.0f / 3 } };
    for (const auto& c : cases) {
        ed->importSettings.optimizeEnds = c.ends;
        ed->importSettings.optimizePhase = c.phase;
        const std::vector<vec2> path = ed->cycleToPath(s.data(), 4);
        ASSERT_EQ(path.size(), c.points);
        EXPECT_FLOAT_EQ(path[1].x, c.step);
        // Samples from -1..1 are mapped to 0..1 without scaling to the peak: 0.5 x 0.2 + 0.5 =
        // 0.6.
        EXPECT_FLOAT_EQ(path[0].y, 0.6f);
        if (c.points == 5) {
            EXPECT_EQ(path.back().x, 1.0f);
            EXPECT_EQ(path.back().y, path[0].y);
        }
    }
}

TEST_F(Editor, ShortWavesFitOneCurveLongOnesACurveSet)
{
    setPositions({ 0, 100 });
    assign();
    // Exactly 10,000 samples: one cycle, fitted into the curve under the drop point.
    const std::string single = writeWav("single.wav", wavBytes(sine(10000, 1.0 / 10000)));
    ASSERT_TRUE(dropWav(single, { 200, 100 }));
    EXPECT_FALSE(ed->importSettings.multiFrame);
    EXPECT_TRUE(ed->importShown);
    EXPECT_TRUE(ed->waveLoaded);
    EXPECT_GE(ed->editCurve.numPoints, 2);
    {
        const std::vector<float> s = sine(10000, 1.0 / 10000);
        // A fitted single wave is scaled to its peak, so the expected value is 0.5 x sample / peak
        // + 0.5. The tolerance of 0.02 leaves room for the fit, which has fewer points than the
        // wave has samples.
        float peak = 0;
        for (float v : s)
            peak = std::max(peak, std::fabs(v));
        for (int k : { 1000, 2500, 5000, 7500, 9000 })
            EXPECT_NEAR(ed->editCurve.evaluate(true, float(k) / 10000), 0.5f * s[size_t(k)] / peak + 0.5f, 0.02f) << k;
    }
    EXPECT_EQ(ed->importPoint.x, 200);
    ed->updatePaletteItems();
    EXPECT_TRUE(item(TC::ImportDo).visible);
    // The setting for the number of frames makes no sense for a single curve and stays hidden.
    EXPECT_FALSE(item(TC::ImportMaxNumFrames).visible);

    // ImportDo refits the wave with the settings of then into the curve at the drop point.
    ed->handleToolCode(TC::ImportMaxNumPoints, 8);
    ed->handleToolCode(TC::ImportReticulator, 2);
    ed->handleToolCode(TC::ImportDo, 1);
    EXPECT_LE(ed->editCurve.numPoints, 8);

    // 10,001 samples of a pitched sound: the analysis cuts cycles that become the curve set.
    const std::string many = writeWav("many.wav", wavBytes(sine(44100, 220.0 / 44100)));
    ASSERT_TRUE(dropWav(many, { 200, 100 }));
    EXPECT_TRUE(ed->importSettings.multiFrame);
    const std::vector<int> active = ed->activeCurveIndices();
    // How many cycles the analysis picks is left open; at least two must come out, and the last
    // one must sit at the end of the range.
    EXPECT_GE(active.size(), 2u);
    EXPECT_EQ(ed->positions[active.back()].position, 100.0f);
    EXPECT_GE(module().mCurves[1].numPoints, 2);
}

TEST_F(Editor, SetCurvesWithOneSlotPutsItAtZero)
{
    CurveModuleFixture one(8, "CurveMD");
    one.module().mDescriptor.numCurves = 8;
    std::snprintf(one.module().mDescriptor.positionsName, sizeof one.module().mDescriptor.positionsName, "Pos");
    const KT_Rect bounds { 0, 0, 400, 200 };
    auto* other = new KT_UnorderedSplineEditor(one.viewMan.get(), &bounds);
    one.viewMan->addControl(other, nullptr);
    other->connectParameterPort(0, one.param("CurveMD"));
    other->bindCurvePorts();
    // A block of 8 bytes holds one slot.
    ASSERT_EQ(other->numPositions, 1);
    // Two curves are offered for one slot. The first takes it at position 0, where spreading
    // positions over "slots minus one" would divide by zero.
    other->setCurves({ line(0, 1), line(1, 0) }, true);
    EXPECT_EQ(other->positions[0].position, 0.0f);
    EXPECT_FLOAT_EQ(one.module().mCurves[0].Points[0].y, 0.0f);
}

// --- damaged input ---

TEST_F(Editor, DamagedWavFilesChangeNothing)
{
    setPositions({ 0, 100 });
    assign();
    const std::vector<uint8_t> good = wavBytes(sine(2000, 1.0 / 2000));
    // Overwrites four bytes of a good file. At offset 20 that covers the format and the channel
    // count behind it, so the case with the unknown format also has zero channels.
    auto withSize = [&good](size_t offset, uint32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    // 3,000 samples take the single-cycle way and 12,000 the analysis of a recording, so a NaN
    // meets both.
    std::vector<float> nan(3000, 0.5f);
    nan[10] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> nanLong(12000, 0.5f);
    nanLong[100] = std::numeric_limits<float>::quiet_NaN();
    // A data size past the end reads the samples the file holds; it is checked apart below.
    {
        const std::string path = writeWav("long.wav", withSize(40, 0x7FFFFFF0));
        EXPECT_NO_THROW(dropWav(path, { 200, 100 }));
        EXPECT_GE(ed->editCurve.numPoints, 2);
    }
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "fmt size past the end", withSize(16, 0x7FFFFFF0) },
        { "empty data", wavBytes({}) },
        { "unknown format", withSize(20, 0x0055) },
        { "truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 30) },
        { "not a wave", std::vector<uint8_t>(64, 'x') },
        { "empty file", {} },
        { "silence", wavBytes(std::vector<float>(12000, 0.0f)) },
        { "NaN in one cycle", wavBytes(nan) },
        { "NaN in a recording", wavBytes(nanLong) },
    };
    for (const auto& c : cases) {
        // The state is taken anew for every case, since the drop above has already loaded a wave
        // and changed the curve.
        const Array edit = ed->editCurve;
        const std::vector<CurvePosition> before(ed->positions, ed->positions + 8);
        Array engine[2] = { module().mCurves[0], module().mCurves[1] };
        const std::string path = writeWav("damaged.wav", c.bytes);
        LogCapture log;
        EXPECT_NO_THROW(dropWav(path, { 200, 100 })) << c.name;
        const std::string text = log.take();
        EXPECT_FALSE(ed->waveLoaded && ed->importShown && text.find("Can't load wavefile") != std::string::npos) << c.name;
        EXPECT_EQ(std::memcmp(&edit, &ed->editCurve, sizeof edit), 0) << c.name;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(module().mCurves[i].numPoints, engine[i].numPoints) << c.name;
            EXPECT_EQ(module().mCurves[i].Points[0].y, engine[i].Points[0].y) << c.name;
        }
        // Just the active flags are compared, so a changed selection would not count as damage.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(ed->positions[i].flags & CurvePosition::kActive, before[size_t(i)].flags & CurvePosition::kActive)
                << c.name;
        EXPECT_FALSE(ed->importShown && !ed->waveLoaded) << c.name;
    }
}

TEST_F(Editor, DamagedScriptsChangeNothing)
{
    setPositions({ 0, 100 });
    assign();
    const kt_test::TempFolder elsewhere("kt_spline_export");
    const std::string outside = (elsewhere / "out.wav").string(); // absolute: never written
    // In order: a value that is missing, a number too large for an integer together with a path
    // that climbs out of the folder, coordinates that are NaN, and an export to an absolute path.
    const std::string scripts[] = {
        "FitCurve MaxPoints=",
        "FitCurve \nMaxPoints 9999999999999999999\nImport \"../../etc/passwd\"",
        "// y-zo Bezier Curve\n// Version 1.0\nPX nan nan",
        "FitCurve MaxPoints 5\nExport \"" + outside + "\"",
    };
    for (const std::string& script : scripts) {
        const Array edit = ed->editCurve;
        KT_Clipboard::Clipboard clipboard;
        KT_Clipboard::Item item;
        item.addString(script, KT_Clipboard::Type(23));
        clipboard.addItem(std::move(item));
        bool taken = true;
        EXPECT_NO_THROW(taken = ed->dropClipboard(clipboard, { 200, 100 })) << script;
        // A script may be taken or refused. When refused it must leave the curve untouched; in
        // both cases the curve must keep at least two points.
        if (!taken) {
            EXPECT_EQ(std::memcmp(&edit, &ed->editCurve, sizeof edit), 0) << script;
        }
        EXPECT_GE(ed->editCurve.numPoints, 2) << script;
    }
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(Editor, DropsWaitForPresetAccessAndShowTheirFeedback)
{
    // The headless editor has no preset database: preset access is blocked and drops are refused.
    ASSERT_TRUE(viewMan->isPresetAccessBlocked());
    const Array edit = ed->editCurve;
    KT_DragDrop::Session session;
    session.getClipboard().addItem(KT_Clipboard::Item().addString("50", KT_Clipboard::Type(23)));
    session.getClipboard().setOperations(KT_DragDrop::kOperationGeneric);
    session.setPoint(200, 100);
    // The feedback describes what the drop would do, even though the drop itself is refused below.
    const KT_DragDrop::DropFeedback feedback = ed->dragUpdated(&session);
    EXPECT_EQ(feedback.text, "Load Curve");
    EXPECT_EQ(feedback.operation, 1);
    EXPECT_FALSE(ed->dropCurve(&session));
    EXPECT_EQ(std::memcmp(&edit, &ed->editCurve, sizeof edit), 0);
}

// The three editors of kt_snapshot --group unosplinewave (edit, shapes and morph mode, each with its palette),
// drawn by the software renderer and compared with a golden PNG within GoldenImage.h's default tolerance
// (channel step 3, 0.2 % of the pixels); KT_UPDATE_GOLDENS=1 rewrites it.
TEST_F(Editor, GoldenOfTheThreeModesWithTheirPalettes)
{
    ed->setVisible(false, -1, false); // only the sample's editors show
    KtUnoSplineWaveSample::build(*viewMan);
    const int w = KtUnoSplineWaveSample::kWidth, h = KtUnoSplineWaveSample::kHeight;
    KT_SoftwareContext image(w, h);
    // A white ground is painted first, so pixels that no control covers have a defined colour in
    // the comparison.
    image.setColourRGBA(1, 1, 1, 1);
    image.fillRect({ 0, 0, float(w), float(h) });
    viewMan->getRootControl()->paintTree(&image, { 0, 0, float(w), float(h) }, true, true, true);
    // Without the variable the golden image is looked for below the current directory.
    const char* root = std::getenv("KT_TEST_DATA");
    const std::string golden = (std::filesystem::path(root ? root : ".") / "data" / "golden" / "curve_editor_modes.png").string();
    EXPECT_TRUE(matchesGolden(image, golden));
}

TEST_F(Editor, AMorphThatFailsEndsTheExport)
{
    // A 128-point plateau then a 128-point floor, against the reverse: the peaks-and-valleys morph needs more
    // than 256 matches and throws.
    Array& high = module().mCurves[0];
    Array& low = module().mCurves[1];
    high = low = Array();
    // Both curves use the full capacity of 256 points, with x = i / 255, so that the last point
    // lies exactly at 1.
    for (int i = 0; i < Array::kCapacity; ++i) {
        high.Points[i].x = low.Points[i].x = float(i) / float(Array::kCapacity - 1);
        high.Points[i].y = i < 128 ? 1.0f : 0.0f;
        low.Points[i].y = i < 128 ? 0.0f : 1.0f;
    }
    high.numPoints = low.numPoints = Array::kCapacity;
    // Set on the curve in the first slot, the one the morph starts from.
    high.morphLogic = 4;
    setPositions({ 0, 100 });
    assign();
    // The exception has to be caught inside the export and become a failed result with a message,
    // since a caller expects no throw.
    EXPECT_NO_THROW(EXPECT_FALSE(ed->exportWavetable()));
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().title, "Wavetable Export failed");
    EXPECT_TRUE(exportedFiles().empty());
}

TEST_F(Editor, AToolCodeOfTheControllerIsOneUndoStep)
{
    setPositions({ 0, 100 });
    assign();
    ed->draw(&context); // the controller sets up its commands with its first colours
    viewMan->setMenuChooser([](std::span<const KT_MenuItem>) { return -1; });
    ed->mouseDown({ 200, 100 }, 2); // a context click away from the points: the operations act on the curve
    // Taken from the engine and not from the editor, because undo has to restore what the engine
    // holds.
    const Array before = module().mCurves[0];
    ed->handleToolCode(TC::SelectAll, 1);
    ed->handleToolCode(TC::FlipY, 1);
    // Makes sure the flip reached the engine; otherwise the undo check below would pass without
    // testing anything.
    ASSERT_NE(module().mCurves[0].Points[0].y, before.Points[0].y);
    // Closes the open step. A single undo must then bring back both points.
    viewMan->commitUndo();
    viewMan->undo();
    EXPECT_EQ(module().mCurves[0].Points[0].y, before.Points[0].y);
    EXPECT_EQ(module().mCurves[0].Points[1].y, before.Points[1].y);
}

TEST_F(Editor, DroppedCurveTextMakesOneCurveOrACurveSet)
{
    setPositions({ 0, 50, 100 });
    assign();
    // The text goes in as type 23, the clipboard's text entry, and is dropped in the middle of the
    // plot.
    auto drop = [this](const std::string& text) {
        KT_Clipboard::Clipboard clipboard;
        clipboard.addItem(KT_Clipboard::Item().addString(text, KT_Clipboard::Type(23)));
        return ed->dropClipboard(clipboard, { 200, 100 });
    };
    Array one = line(0.25f, 0.75f);
    ASSERT_TRUE(drop(one.curveToText(false, 1)));
    EXPECT_FLOAT_EQ(ed->editCurve.evaluate(true, 0.0f), 0.25f);
    // The engine has to receive the dropped curve as well, not just the editor's working copy.
    EXPECT_FLOAT_EQ(module().mCurves[0].Points[1].y, 0.75f);

    Array two = line(0.9f, 0.1f);
    LogCapture log;
    ASSERT_TRUE(drop(one.curveToText(false, 1) + "\n" + two.curveToText(false, 2)));
    EXPECT_NE(log.take().find("Set of Curves! - 2"), std::string::npos);
    // Two curves fill the first two slots, 0 and 100; the third is no longer in use.
    EXPECT_EQ(ed->activeCurveIndices(), (std::vector<int> { 0, 1 }));
    // This slot was at 50. A set is spread evenly over its own number of curves, so the second of
    // two moves to 100.
    EXPECT_EQ(ed->positions[1].position, 100.0f);
    EXPECT_FLOAT_EQ(module().mCurves[1].Points[0].y, 0.9f);
    EXPECT_EQ(ed->editCurveIndex, 0);
}

TEST_F(Editor, TypePropertiesCursorsAndRegistryRow)
{
    EXPECT_STREQ(ed->getTypeName(), "UnoSplineWave");
    ASSERT_EQ(ed->getNumPorts(), 9);
    EXPECT_STREQ(ed->getPortDescriptor(8)->name, "Pre Listen Switch");
    EXPECT_EQ(ed->getNumColourSlots(), 26);
    EXPECT_STREQ(ed->getColourSlotName(25), "X_Meter");
    EXPECT_EQ(ed->getNumGraphicSlots(), 5);
    EXPECT_TRUE(ed->isTimerClient());
    // The buffer has room for exactly the 19 records that are asked for.
    std::vector<KT_View_Property> records(19);
    ASSERT_EQ(ed->getProperties(records.data(), 19), 19);
    EXPECT_STREQ(records[0].name, "Left Inset");
    EXPECT_STREQ(records[10].name, "Grid X Label Alignment");
    EXPECT_STREQ(records[18].name, "Mouse Travel");
    EXPECT_EQ(records[18].step, 10.0f);
    const std::vector<std::string> cursors = ed->getCursorNames();
    ASSERT_EQ(cursors.size(), 26u);
    EXPECT_EQ(cursors.front(), "UnoSplineWave.Arrow");
    EXPECT_EQ(cursors.back(), "UnoSplineWave.MoveRegionRight");
    // The type is registered here and again through registerAll, so the creation below also shows
    // that registering twice does no harm.
    KT_UnorderedSplineEditor::registerType();
    KT_BuiltinControls::registerAll(getControlsRegistrar());
    KT_ViewControl* made = viewMan->createControl("UnoSplineWave", nullptr);
    ASSERT_NE(dynamic_cast<KT_UnorderedSplineEditor*>(made), nullptr);
    // Created without bounds, so the control takes its default size.
    EXPECT_EQ(made->getPosition()->w, 256);
    EXPECT_EQ(made->getPosition()->h, 64);
    // Hands the new control to the view manager, as SetUp does with the editor.
    viewMan->addControl(made, nullptr);
}
