/*
 * Drives the multi-stage envelope editor with synthetic mouse gestures, menu choices and incoming
 * records, and checks both the editor's own record and the engine's copy. Records come in through
 * setParameterValue; edits change the current record and are sent on to the engine's "MSEG1"
 * parameter, which engineRecord reads back. Gestures run as press, drag, release, and the drag
 * state set by the press decides what the drag changes. Modifier bits are 1 for Shift, 2 for
 * Control, 4 for Option and 8 for Command. Later tests feed out-of-range and damaged records,
 * which may be drawn but must not be edited.
 */
#include "KT_View_MultiStage.h"

#include "EditorGolden.h"
#include "KT_AudioObject.h"
#include "KT_CG_Context.h"
#include "KT_RecordingContext.h"
#include "KtMultiStageSample.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class Editor : public KT_View_MultiStage {
public:
    Editor(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_View_MultiStage(viewMan, &bounds)
    {
    }
};

// Bounds 170 x 128: the graph area is 160 x 100 from (5, 12); 16 visible units make 10 pixels a unit,
// so time t lies at x = 5 + 10 t and level v at y = 112 - 100 v.
class MultiStageTest : public ViewFixture {
protected:
    void SetUp() override
    {
        KT_View_MultiStage::registerType();
        engine = std::make_unique<KT_HeadlessTestProduct>(0, 1, true);
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        ms = make<Editor>({ 0, 0, 170, 128 });
        // Port 0 carries the envelope under test and port 4 the playing phase; the other ports
        // stay unbound.
        ms->connectParameterPort(0, envParam("MSEG1"));
        ms->connectParameterPort(4, envParam("Phase1"));
        // The engine's record starts as zeros: it takes a fresh editor's envelope.
        const KT_MultiStageEnvelope fresh = KT_View_MultiStage(viewMan.get(), ms->getPosition()).envelope(0);
        // The value sent is a copy, because the editor it was read from was a temporary that ended
        // with its statement.
        ms->ParameterValueSet(0, &fresh);
    }
    KT_parameter* envParam(const char* name) { return viewInterface->findParameter("Env", name); }
    // A reference to the editor's live record: writing through it changes the envelope without a
    // gesture and without telling the engine.
    KT_MultiStageEnvelope& env() { return ms->current(); }
    KT_MultiStageEnvelope engineRecord()
    {
        KT_MultiStageEnvelope e;
        // Copied out by value, so a later edit does not change a record already fetched.
        std::memcpy(&e, engine->getParameterValueComplex(envParam("MSEG1")->ParamID), sizeof e);
        return e;
    }
    // For example at(3, 0) is the pixel (35, 112), and at(16, 0) is x 165, the right edge of the
    // graph area.
    static vec2 at(float t, float v) { return { 5 + 10 * t, 112 - 100 * v }; }
    // Delivers a record the way a parameter change does, which also unpacks its settings word.
    void receive(const KT_MultiStageEnvelope& e) { ms->setParameterValue(0, &e); }
    std::vector<std::string> menuTexts(vec2 point, int modifiers)
    {
        std::vector<std::string> texts;
        viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
            for (const KT_MenuItem& item : items)
                texts.push_back(item.text ? item.text : "");
            // Choosing -1 leaves the envelope alone. An empty list returned from here means that
            // the click opened no menu at all.
            return -1;
        });
        ms->mouseDown(point, modifiers);
        viewMan->setMenuChooser(nullptr);
        return texts;
    }
    void choose(const std::string& text, vec2 point, int modifiers)
    {
        // A text the menu does not offer picks -1 and changes nothing without an error, so a test
        // must check the effect of its command.
        viewMan->setMenuChooser([text](std::span<const KT_MenuItem> items) {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].text && text == items[i].text)
                    return int(i);
            return -1;
        });
        ms->mouseDown(point, modifiers);
        viewMan->setMenuChooser(nullptr);
    }
    static bool has(const std::vector<std::string>& list, const char* text)
    {
        return std::find(list.begin(), list.end(), text) != list.end();
    }
    KT_View_MultiStage* ms = nullptr;
};

// In envelope terms this is time 9.5 and level 0.82. It is also below the header, which ends at y
// 12, so a press here reaches neither a marker nor a point.
const vec2 kEmpty { 100, 30 }; // far from every point and segment of a flat envelope

} // namespace

TEST_F(MultiStageTest, FreshEnvelopesAndTheRegistryRow)
{
    KT_View_MultiStage fresh(viewMan.get(), ms->getPosition());
    for (int e = 0; e < KT_View_MultiStage::kEnvelopes; ++e) {
        const KT_MultiStageEnvelope& r = fresh.envelope(e);
        // Sixteen segments use points 0 to 16; the record has room for 33 points, one more than
        // its 32 segments.
        EXPECT_EQ(r.numSegments, 16);
        EXPECT_EQ(r.loopStart, 4);
        EXPECT_EQ(r.loopEnd, 12);
        EXPECT_EQ(r.settings, 0u);
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(r.points[i].time, float(i));
            EXPECT_EQ(r.points[i].level, 0);
            EXPECT_EQ(r.points[i].curveB, -0.3f);
        }
        EXPECT_EQ(r.points[32].curveB, 0);
    }
    EXPECT_EQ(fresh.getDragMode(), 1);
    // The factory hands over a raw pointer, owned here. Given no bounds, the control takes its
    // default width of 200.
    std::unique_ptr<KT_ViewControl> made(viewMan->createControl("MultiStage", nullptr));
    ASSERT_NE(dynamic_cast<KT_View_MultiStage*>(made.get()), nullptr);
    EXPECT_EQ(made->getPosition()->w, 200);
    EXPECT_EQ(made->getNumPorts(), 16);
    EXPECT_STREQ(made->getColourSlotName(13), "Fill");
}

TEST_F(MultiStageTest, ReceivingAnEnvelopeUnpacksTheSettingsWord)
{
    // The word packs the drag mode in the lowest byte, the unit snap in the next and the value
    // snap in the third. In the second case the extra mask sets the top bit of the upper three
    // bytes, yet both snaps still read 127, so only seven bits of them count.
    KT_MultiStageEnvelope e = env();
    struct Case {
        uint32_t settings;
        int dragMode;
        float unitSnap, valueSnap;
    } cases[] = {
        { 2 | 4 << 8 | 24 << 16, 2, 4, 24 },
        { 7 | 127 << 8 | 127 << 16 | 0x80808000u, 2, 127, 127 }, // a mode above 2 reads as 2
        { 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        e.settings = c.settings;
        receive(e);
        EXPECT_EQ(ms->getDragMode(), c.dragMode);
        EXPECT_EQ(ms->getUnitSnap(), c.unitSnap);
        EXPECT_EQ(ms->getValueSnap(), c.valueSnap);
    }
    // A snap chosen in the menu writes the word back whole.
    receive(e);
    choose("Unit snap 4", kEmpty, 2);
    // The last case left the word at 0, so drag mode and value snap add nothing: 4 << 8 is the
    // whole word.
    EXPECT_EQ(env().settings, 4u << 8);
    EXPECT_EQ(engineRecord().settings, 4u << 8);

    // A null value changes nothing and says so on standard output.
    testing::internal::CaptureStdout();
    ms->setParameterValue(0, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("value NULL"), std::string::npos);
    // Phase ports carry no envelope.
    const float phase = 3;
    // The float is a phase, not a record. Copying it into the envelope would damage the segment
    // count checked next.
    ms->setParameterValue(4, &phase);
    EXPECT_EQ(env().numSegments, 16);
}

TEST_F(MultiStageTest, CopiesAtMostTheParameterSizeAndTheRecord)
{
    for (float size : { 100.0f, 560.0f, 100000.0f }) {
        // The engine's record of that id arrives on binding: 560 bytes.
        KT_parameter p("Rec", "Rec", 0x504, 0, 0, size, 0);
        // The borrowed id ties this parameter to the real record while its size differs, which is
        // the one thing under test.
        p.ParamID = envParam("MSEG1")->ParamID;
        ms->connectParameterPort(0, &p);
        // The sizes give 100, 560 and 560 bytes: the smaller of parameter and record sets the
        // limit. With 100000 the editor must stop at 560 or run off both.
        const size_t bytes = std::min<size_t>(size_t(size), 560);
        std::vector<uint8_t> block(bytes, 0x11); // exactly as long as the engine's block: ASan sees overreads
        ms->setParameterValue(0, block.data());
        const auto* record = reinterpret_cast<const uint8_t*>(&env());
        EXPECT_EQ(record[bytes - 1], 0x11);
        // With size 100, byte 99 is overwritten and byte 100 must keep its old value.
        if (bytes < 560) {
            EXPECT_NE(record[bytes], 0x11);
        }
        // The parameter p dies at the end of this pass, so the port goes back to the lasting one
        // first. The overwritten record is then replaced with a fresh one.
        ms->connectParameterPort(0, envParam("MSEG1"));
        receive(KT_View_MultiStage(viewMan.get(), ms->getPosition()).envelope(0));
    }
}

TEST_F(MultiStageTest, UnitSnapRoundsADraggedPointUnlessShiftIsHeld)
{
    KT_MultiStageEnvelope e = env();
    e.settings = 4 << 8; // drag mode 0: only the dragged point moves
    // The record is received anew in both passes, so the second drag starts from time 3 again.
    for (int shift : { 0, 1 }) {
        receive(e);
        ASSERT_TRUE(ms->mouseDown(at(3, 0), shift));
        EXPECT_EQ(ms->getDragState(), KT_View_MultiStage::kPointMove);
        // The drag itself passes no modifiers: Shift is read when the button goes down and holds
        // for the whole gesture.
        ms->mouseDrag(at(2.37f, 0.5f), 0);
        if (shift) {
            EXPECT_NEAR(env().points[3].time, 2.37f, 1e-4);
        } else {
            // Snap 4 means quarters of a unit: 2.37 * 4 = 9.48, rounded to 9, and 9 / 4 = 2.25.
            EXPECT_EQ(env().points[3].time, 2.25f);
        }
        EXPECT_EQ(env().points[4].time, 4);
        // Checked before the button is released, since the engine is to follow during the drag and
        // not only at its end.
        EXPECT_EQ(engineRecord().points[3].time, env().points[3].time);
        ms->mouseUp(at(2.37f, 0.5f), 0);
        EXPECT_EQ(ms->getDragState(), KT_View_MultiStage::kNone);
        EXPECT_EQ(ms->getSelectedPoint(), -1);
    }
}

TEST_F(MultiStageTest, PointDragLimits)
{
    // Point 0 stays at time 0; in drag mode 1 a middle point carries the later ones, piled at 128.
    KT_MultiStageEnvelope chained = env();
    chained.settings = 1;
    receive(chained);
    ms->mouseDown(at(0, 0), 0);
    ms->mouseDrag(at(5, 1), 0);
    EXPECT_EQ(env().points[0].time, 0);
    EXPECT_EQ(env().points[0].level, 1);
    ms->mouseUp(at(5, 1), 0);
    ms->mouseDown(at(10, 0), 0);
    ms->mouseDrag(at(125, 0), 0);
    EXPECT_EQ(env().points[10].time, 125);
    // Point 10 moves by 115 and the later ones by the same amount: point 11 goes to 126, while
    // point 16 would reach 131 and stops at 128.
    EXPECT_EQ(env().points[11].time, 126);
    EXPECT_EQ(env().points[16].time, 128);
    ms->mouseUp(at(125, 0), 0);
}

TEST_F(MultiStageTest, CommandClicksAddAndRemovePoints)
{
    KT_MultiStageEnvelope e = env();
    e.numSegments = 32;
    e.points[32] = { 32, 0, 0, -0.3f };
    receive(e);
    // Thirty-two segments fill the record, so there is no room for another point and the click
    // must leave the count alone.
    EXPECT_FALSE(ms->mouseDown(at(5.5f, 0.8f), 8));
    EXPECT_EQ(env().numSegments, 32);

    e.numSegments = 31;
    receive(e);
    EXPECT_FALSE(ms->mouseDown(at(5.5f, 0.8f), 8));
    EXPECT_EQ(env().numSegments, 32);
    // The new point goes in between times 5 and 6 as number 6, and the later ones move up by one
    // place. The loop end behind it moves along from 12 to 13, while the loop start before it
    // stays at 4.
    EXPECT_EQ(env().points[6].time, 5.5f);
    EXPECT_NEAR(env().points[6].level, 0.8f, 1e-5);
    EXPECT_EQ(env().points[6].curveB, -0.3f);
    EXPECT_EQ(env().points[32].time, 31); // the 33rd point
    EXPECT_EQ(env().loopStart, 4);
    EXPECT_EQ(env().loopEnd, 13);
    EXPECT_EQ(engineRecord().numSegments, 32);

    // A Command-click on a point removes it and starts the erase drag; on point 0 it only sends.
    EXPECT_TRUE(ms->mouseDown(at(12, 0), 8)); // point 13 now
    // The insertion had shifted numbers by one, so the point at time 12 is number 13, also the
    // loop end. Removing it brings the loop end back to 12.
    EXPECT_EQ(env().numSegments, 31);
    EXPECT_EQ(env().loopEnd, 12);
    EXPECT_EQ(ms->getDragState(), KT_View_MultiStage::kErase);
    ms->mouseDrag(at(14, 0), 0); // erases point 14 on the way
    EXPECT_EQ(env().numSegments, 30);
    ms->mouseUp(at(14, 0), 0);
    EXPECT_TRUE(ms->mouseDown(at(0, 0), 8));
    // The first point is the fixed start of the envelope: the press is accepted but the count
    // stays.
    EXPECT_EQ(env().numSegments, 30);
    ms->mouseUp(at(0, 0), 0);

    // With one segment nothing is removed.
    e.numSegments = 1;
    // The loop is shrunk to fit the single segment. Otherwise the record would be out of range and
    // refused for that reason instead of for its length.
    e.loopStart = 0;
    e.loopEnd = 1;
    receive(e);
    EXPECT_FALSE(ms->mouseDown(at(1, 0), 8));
    EXPECT_EQ(env().numSegments, 1);
}

TEST_F(MultiStageTest, MenusOfferTheirItems)
{
    std::vector<std::string> texts = menuTexts(kEmpty, 2);
    EXPECT_TRUE(has(texts, "Double Size"));
    EXPECT_TRUE(has(texts, "Half Size"));
    // The envelope clipboard is shared by every editor of the process: "Paste" is offered exactly when it holds one.
    EXPECT_EQ(has(texts, "Paste"), KT_View_MultiStage::isClipboardFilled());
    // The fresh settings word has no snap in it, so there is nothing to quantise to.
    EXPECT_FALSE(has(texts, "Quantise to Snap"));
    KT_MultiStageEnvelope e = env();
    e.points[16].time = 70;
    receive(e);
    // An envelope ending at 70 would double to 140, beyond the limit of 128, so the command is not
    // offered.
    EXPECT_FALSE(has(menuTexts(kEmpty, 2), "Double Size"));

    // A Control-click on a segment bends instead (points 20 pixels apart leave the segments' middles free).
    receive(e);
    choose("Unit Spacing", kEmpty, 2);
    // Unit Spacing first brings the end back from 70 to 16; only then does doubling fit. Segment 0
    // now runs from 0 to 2, with its middle at time 1.
    choose("Double Size", kEmpty, 2);
    EXPECT_TRUE(menuTexts(at(1, 0.02f), 2).empty());
    EXPECT_EQ(ms->getDragState(), KT_View_MultiStage::kBend);
    // The press began a bend, so it needs its release before the next menu is opened.
    ms->mouseUp(at(1, 0.02f), 0);
    choose("Unit Spacing", kEmpty, 2);

    // The point menu: point 4 is the loop start.
    texts = menuTexts(at(4, 0), 2);
    EXPECT_EQ(texts, (std::vector<std::string> { "remove point", "loop start" }));
    choose("loop end", at(14, 0), 2);
    EXPECT_EQ(env().loopEnd, 14);
    EXPECT_EQ(engineRecord().loopEnd, 14);
    choose("remove point", at(14, 0), 2);
    // The removed point was the loop end, which falls back to the point before it.
    EXPECT_EQ(env().loopEnd, 13);
    EXPECT_EQ(env().numSegments, 15);
}

TEST_F(MultiStageTest, EnvelopeCommands)
{
    choose("Copy", kEmpty, 2);
    EXPECT_TRUE(KT_View_MultiStage::isClipboardFilled());
    choose("Upside Down", kEmpty, 2);
    // Levels are mirrored, so the flat line at 0 is now at 1, or y 12. That is still 18 pixels
    // from kEmpty, so the menu clicks below keep missing it.
    EXPECT_EQ(env().points[3].level, 1);
    choose("Half Size", kEmpty, 2);
    EXPECT_EQ(env().points[16].time, 8);
    choose("Even Spacing", kEmpty, 2);
    // Even Spacing keeps the length: 8 units over 16 segments are 0.5 each, so point 5 is at 2.5.
    // Unit Spacing then sets whole units and the length changes to 16.
    EXPECT_EQ(env().points[5].time, 2.5f);
    choose("Unit Spacing", kEmpty, 2);
    EXPECT_EQ(env().points[5].time, 5);
    choose("Pointer fine", kEmpty, 2);
    EXPECT_EQ(ms->getPointerMode(), 2);

    // Paste brings back the copy, settings word included; the shown snaps stay until it is selected again.
    choose("Value snap 24", kEmpty, 2);
    choose("Paste", kEmpty, 2);
    EXPECT_EQ(env().points[3].level, 0);
    EXPECT_EQ(env().settings, 0u);
    // The record's word is 0 after pasting, yet the editor still works with the snap chosen
    // before. The quantising below relies on it.
    EXPECT_EQ(ms->getValueSnap(), 24);
    EXPECT_EQ(engineRecord().points[3].level, 0);

    env().points[3].time = 2.9f;
    env().points[3].level = 0.52f;
    choose("Unit snap 4", kEmpty, 2);
    choose("Quantise to Snap", kEmpty, 2);
    // Time 2.9 * 4 = 11.6 rounds to 12, and 12 / 4 = 3. Level 0.52 * 24 = 12.48 rounds to 12, and
    // 12 / 24 = 0.5.
    EXPECT_EQ(env().points[3].time, 3);
    EXPECT_EQ(env().points[3].level, 0.5f);
}

TEST_F(MultiStageTest, BendsAndTheirReset)
{
    // Points 20 pixels apart: a click on segment 2 without moving resets its curve values; the others keep
    // theirs.
    choose("Double Size", kEmpty, 2);
    // Segment 2 now runs from time 4 to 6, so time 5 is its middle, 10 pixels from either point.
    // Level 0.02 puts the press 2 pixels above the line.
    ASSERT_TRUE(ms->mouseDown(at(5, 0.02f), 0));
    EXPECT_EQ(ms->getSelectedSegment(), 2);
    ms->mouseUp(at(5, 0.02f), 0);
    EXPECT_EQ(env().points[2].curveB, 0);
    EXPECT_EQ(env().points[3].curveB, -0.3f);
    EXPECT_EQ(ms->getSelectedSegment(), -1);
    // Moving up raises B; with Option every segment takes the bend.
    ASSERT_TRUE(ms->mouseDown(at(11, 0.02f), 4));
    EXPECT_EQ(ms->getSelectedSegment(), 5);
    ms->mouseDrag({ at(11, 0).x, at(11, 0).y - 20 }, 0);
    // The press was at y 110 and the drag ends at y 92. A pixel is worth 0.01, so B goes from -0.3
    // to -0.12.
    EXPECT_NEAR(env().points[0].curveB, -0.3f + 0.18f, 1e-5); // from segment 5's B, 18 pixels up
    EXPECT_NEAR(env().points[15].curveB, -0.12f, 1e-5);
    ms->mouseUp({ 0, 0 }, 0);
    // The release at (0, 0) does not bend again: only the drag positions count.
    EXPECT_NEAR(engineRecord().points[9].curveB, -0.12f, 1e-5);
}

TEST_F(MultiStageTest, ZoomStopsAtItsLimits)
{
    ms->mouseDown(kEmpty, 0);
    EXPECT_EQ(ms->getDragState(), KT_View_MultiStage::kViewScroll);
    // Both drags belong to one press. Moving up shows more time, moving down less, and the huge
    // distances make sure the limits of 128 and 1 are hit.
    ms->mouseDrag({ kEmpty.x, kEmpty.y - 4000 }, 0);
    EXPECT_EQ(ms->getViewLength(), 128);
    EXPECT_EQ(ms->getViewStart(), 0);
    ms->mouseDrag({ kEmpty.x, kEmpty.y + 4000 }, 0);
    EXPECT_EQ(ms->getViewLength(), 1);
    ms->mouseUp(kEmpty, 0);
    ms->doubleClick(kEmpty, 0);
    // A double-click fits the view to the envelope's length again, here 16 units.
    EXPECT_EQ(ms->getViewLength(), 16);
    EXPECT_EQ(ms->getSpan(), 16);
    // Less than half a pixel a unit keeps the previous span.
    auto* narrow = make<Editor>({ 0, 0, 60, 100 });
    narrow->current().points[16].time = 128;
    narrow->doubleClick({ 0, 0 }, 0);
    EXPECT_EQ(narrow->getViewLength(), 128);
    // The graph area is 10 pixels narrower than the control, so 50 pixels serve 128 units, about
    // 0.39 each. The view length follows, but the span stays at 16.
    EXPECT_EQ(narrow->getSpan(), 16);
}

TEST_F(MultiStageTest, LoopMarkersInTheHeader)
{
    // The press at y 5 is in the header, 3 pixels left of the loop start at x 45.
    EXPECT_TRUE(ms->mouseDown({ at(4, 0).x - 3, 5 }, 0));
    EXPECT_EQ(ms->getDragState(), KT_View_MultiStage::kLoopStartDrag);
    ms->mouseDrag({ at(6.5f, 0).x, 5 }, 0);
    // Markers sit on whole points: dragging to 6.5 gives 6, not 7.
    EXPECT_EQ(env().loopStart, 6);
    ms->mouseUp({ 0, 0 }, 0);
    KT_MultiStageEnvelope e = env();
    // With both markers on the same point, the side of the press decides: right of x 85 takes the
    // end, left of it the start. So the loop can be opened either way.
    e.loopStart = e.loopEnd = 8;
    receive(e);
    ms->mouseDown({ at(8, 0).x + 2, 5 }, 0);
    EXPECT_EQ(ms->getDragState(), KT_View_MultiStage::kLoopEndDrag);
    ms->mouseUp({ 0, 0 }, 0);
    ms->mouseDown({ at(8, 0).x - 2, 5 }, 0);
    EXPECT_EQ(ms->getDragState(), KT_View_MultiStage::kLoopStartDrag);
    ms->mouseUp({ 0, 0 }, 0);
}

TEST_F(MultiStageTest, PhaseFollowsTheMeterByThePointerThreshold)
{
    auto setPhase = [&](float v) {
        // Writes the value straight into the module's storage, as a running engine would, without
        // notifying the editor. The editor sees it only when its timer polls.
        const KT_parameter* p = envParam("Phase1");
        *static_cast<float*>(engine->getModule(p->moduleIndex)->getParameterPointer(p->indexInModule)) = v;
        ms->timer();
        return ms->getShownPhase();
    };
    EXPECT_EQ(setPhase(2), 2);
    // The step from 2 to 2.05 is under the threshold, so the old phase stays shown. The same value
    // is taken once the pointer is set to fine.
    EXPECT_EQ(setPhase(2.05f), 2); // coarse: 0.1
    choose("Pointer fine", kEmpty, 2);
    EXPECT_EQ(setPhase(2.05f), 2.05f);
    choose("Pointer off", kEmpty, 2);
    // Switched off, the pointer keeps the last phase it showed, however far the meter moves.
    EXPECT_EQ(setPhase(5), 2.05f);
}

TEST_F(MultiStageTest, ARecordOutOfRangeIsDrawnButNeverEdited)
{
    KT_MultiStageEnvelope e = env();
    e.numSegments = 40;
    receive(e);
    testing::internal::CaptureStdout();
    // Records drawing calls as text, so the amount of drawing can be counted without a bitmap.
    KT_RecordingContext rec;
    ms->draw(&rec);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("oh - env[ 0 ].numSegments 40"), std::string::npos);
    const auto count = [&](const char* prefix) {
        // rfind from position 0 matches only at the start of a call's text, so the name is not
        // found inside another call's arguments.
        return std::count_if(rec.calls().begin(), rec.calls().end(),
            [prefix](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("strokeCurrentPath"), 4);
    EXPECT_EQ(count("fillRect"), 5);

    struct Bad {
        // The rows break one rule at a time: more than 32 segments, a negative count, a loop end
        // past the last point, a negative loop start, and a loop start past the loop end.
        int n, start, end;
    } bad[] = { { 40, 4, 12 }, { -1, 0, 0 }, { 16, 4, 17 }, { 16, -1, 12 }, { 16, 40, 12 } };
    for (const Bad& b : bad) {
        e.numSegments = b.n;
        e.loopStart = b.start;
        e.loopEnd = b.end;
        receive(e);
        for (const char* command : { "Upside Down", "Half Size", "Unit Spacing", "Even Spacing", "Unit snap 4" })
            choose(command, kEmpty, 2);
        // Plain, Command and Option presses are each tried on a point, on empty space and on a
        // loop marker. On a good record these would move, add, remove or bend.
        for (int modifiers : { 0, 8, 4 }) {
            ms->mouseDown(at(3, 0), modifiers);
            ms->mouseDrag(at(9, 1), 0);
            ms->mouseUp(at(9, 1), 0);
            ms->mouseDown(kEmpty, modifiers);
            ms->mouseUp(kEmpty, 0);
            ms->mouseDown({ at(4, 0).x - 3, 5 }, 0);
            ms->mouseDrag({ at(9, 0).x, 5 }, 0);
            ms->mouseUp({ 0, 0 }, 0);
        }
        // The whole record is compared, settings word included, so the refused snap choice must
        // not have written either.
        EXPECT_EQ(std::memcmp(&env(), &e, sizeof e), 0) << b.n << " " << b.start << " " << b.end;
        rec.clearCalls();
        // Drawing has to survive the bad record once more after the gestures; the earlier calls
        // are dropped to keep the log short.
        ms->draw(&rec);
    }
}

TEST_F(MultiStageTest, DamagedRecordsNeverReadOrWriteOutside)
{
    std::mt19937 random(11);
    KT_MultiStageEnvelope good = env();
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bytes(sizeof good);
        std::memcpy(bytes.data(), &good, sizeof good);
        for (int flips = 0; flips < 6; ++flips)
            bytes[random() % bytes.size()] ^= uint8_t(1 << (random() % 8));
        // Every third round cuts the record short. Adding 1 keeps the length between 1 and the
        // full size, so there is at least one byte to copy.
        const size_t length = round % 3 == 0 ? random() % bytes.size() + 1 : bytes.size();
        bytes.resize(length);
        // The parameter states exactly the length of the buffer, so the editor has no reason to
        // read beyond it.
        KT_parameter p("Rec", "Rec", 0x504, 0, 0, float(length), 0);
        p.ParamID = envParam("MSEG1")->ParamID;
        ms->connectParameterPort(0, &p);
        ms->setParameterValue(0, bytes.data());
        ms->connectParameterPort(0, envParam("MSEG1"));
        // Taken after the port is back on its lasting parameter, so it holds what the gestures
        // below really start from.
        const KT_MultiStageEnvelope before = env();
        KT_RecordingContext rec;
        ms->draw(&rec);
        const vec2 where { float(random() % 170), float(random() % 128) };
        // Four modifier bits at random, with the Control bit cleared, since a Control-click would
        // open a menu.
        const int modifiers = int(random() % 16) & ~2;
        ms->mouseDown(where, modifiers);
        ms->mouseDrag({ where.x + 13, where.y - 7 }, 0);
        ms->mouseUp({ where.x + 13, where.y - 7 }, 0);
        ms->doubleClick(where, 0);
        ms->draw(&rec);
        // For records that fail the editor's own check, no gesture may change a byte. For editable
        // ones changes are expected, and the round only has to finish without touching foreign
        // memory.
        if (!before.isEditable()) {
            EXPECT_EQ(std::memcmp(&before, &env(), sizeof before), 0) << round;
        }
        // Puts the good record back so that damage does not pile up over the rounds.
        receive(good);
    }
}

TEST_F(MultiStageTest, EditorWithALoopMatchesTheGolden)
{
    // Rebuilds engine and view manager so that the picture starts from a known state; the sample
    // is then built into the new view manager.
    TearDown();
    SetUp();
    // The fixture's editor would otherwise be drawn into the compared picture too.
    ms->setVisible(false, -1, false);
    KtMultiStageSample::build(*viewMan);
    EXPECT_TRUE(treeMatchesGolden(*viewMan, KtMultiStageSample::kWidth, KtMultiStageSample::kHeight, "multistage.png"));
}
