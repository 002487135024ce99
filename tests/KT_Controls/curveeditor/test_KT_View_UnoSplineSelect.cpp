// The curve-set selector on a headless editor over the test curve module: a control of 400 x 120 pixels at
// (0, 0) with the default properties, so the select line runs from x 50 to 350 at y 20 and the previews
// area is (0, 50, 400, 50).

#include "CurveFixture.h"
#include "CurveModuleFixture.h"
#include "KT_BuiltinControls.h"
#include "KT_ControlsRegistrar.h"
#include "KT_DisplayRecord.h"
#include "KT_RecordingContext.h"
#include "KT_View_Property.h"
#include "KT_View_UnoSplineSelect.h"
#include "GoldenImage.h"
#include "KT_SoftwareContext.h"
#include "KtCurveSelectSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

using namespace UnoSpline;

namespace {

struct SlotSpec {
    float position;
    uint32_t flags = CurvePosition::kActive;
};

class Selector : public ::testing::Test, public CurveModuleFixture {
protected:
    void SetUp() override
    {
        const KT_Rect bounds { 0, 0, 400, 120 };
        sel = new KT_View_UnoSplineSelect(viewMan.get(), &bounds);
        viewMan->addControl(sel, nullptr);
        sel->setVisible(true, -1, false);
        sel->setEditState(0);
    }

    void connect()
    {
        sel->connectParameterPort(0, param("Desc"));
        sel->connectParameterPort(1, param("Pos"));
        sel->connectParameterPort(3, param("Morph"));
    }
    /** Writes the engine's positions block (as if the engine changed it). */
    void setPositions(std::initializer_list<SlotSpec> slots, bool settleAfter = true)
    {
        std::vector<uint8_t> block(module().mPositions.size(), 0);
        int i = 0;
        for (const SlotSpec& s : slots) {
            const CurvePosition p { s.position, s.flags };
            std::memcpy(block.data() + 8 * i++, &p, sizeof p);
        }
        std::memcpy(module().mPositions.data(), block.data(), block.size());
        viewInterface->extern_setParameter(param("Pos")->ParamID, block.data(), false);
        if (settleAfter)
            settle();
    }
    std::vector<float> enginePositions(int count)
    {
        std::vector<float> out;
        for (int i = 0; i < count; ++i) {
            CurvePosition p;
            std::memcpy(&p, module().mPositions.data() + 8 * i, sizeof p);
            out.push_back(p.position);
        }
        return out;
    }
    std::vector<float> positions(int count) const
    {
        std::vector<float> out;
        for (int i = 0; i < count; ++i)
            out.push_back(sel->slot(i).position);
        return out;
    }
    void paint()
    {
        context.clearCalls();
        sel->draw(&context);
    }
    std::vector<std::string> calls(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : context.calls()) {
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        }
        return out;
    }
    /** Lets the headless menus choose the entry with the text; collects the texts shown. */
    void choose(const std::string& text)
    {
        viewMan->setMenuChooser([this, text](std::span<const KT_MenuItem> items) {
            shown.clear();
            int found = -1;
            for (size_t i = 0; i < items.size(); ++i) {
                shown.push_back(items[i].text ? items[i].text : "");
                if (found < 0 && items[i].text && text == items[i].text)
                    found = int(i);
            }
            return found;
        });
    }
    /** A paint and enough ticks for the previews to reach their places. */
    void settle()
    {
        sel->draw(&context);
        ticks(12);
        sel->draw(&context);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            sel->timer();
    }

    KT_View_UnoSplineSelect* sel = nullptr;
    KT_RecordingContext context;
    std::vector<std::string> shown;
};

} // namespace

TEST_F(Selector, TypePortsPropertiesAndRegistryRow)
{
    EXPECT_STREQ(sel->getTypeName(), "UnoSplineSelect");
    ASSERT_EQ(sel->getNumPorts(), 4);
    const char* names[] = { "Module Descriptor", "Curve Position", "RenderCurve", "CurveMorph" };
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(sel->getPortDescriptor(i)->name, names[i]);
    EXPECT_EQ(sel->getProperties(nullptr, 0), 17);
    std::vector<KT_View_Property> records(17);
    ASSERT_EQ(sel->getProperties(records.data(), 17), 17);
    EXPECT_STREQ(records[0].name, "Legend Height");
    EXPECT_STREQ(records[16].name, "Preview Margin Y");
    EXPECT_EQ(records[5].step, 0.02f);
    EXPECT_EQ(sel->getNumColourSlots(), 10);
    EXPECT_EQ(sel->getNumGraphicSlots(), 7);
    EXPECT_TRUE(sel->isTimerClient());
    const auto row = std::find_if(std::begin(KT_BuiltinControls::kRows), std::end(KT_BuiltinControls::kRows),
                                  [](const KT_BuiltinControls::Row& r) { return std::strcmp(r.name, "UnoSplineSelect") == 0; });
    ASSERT_NE(row, std::end(KT_BuiltinControls::kRows));
    EXPECT_EQ(row->width, 200);
    EXPECT_EQ(row->height, 16);
    EXPECT_EQ(row->labelFlags, 0x1700u);
    EXPECT_EQ(row->menuGroup, 3);
    // Bound, the registry makes selectors of the default size.
    KT_View_UnoSplineSelect::registerType();
    KT_BuiltinControls::registerAll(getControlsRegistrar());
    KT_ViewControl* made = viewMan->createControl("UnoSplineSelect", nullptr);
    ASSERT_NE(dynamic_cast<KT_View_UnoSplineSelect*>(made), nullptr);
    EXPECT_EQ(made->getPosition()->w, 200);
    EXPECT_EQ(made->getPosition()->h, 16);
    viewMan->addControl(made, nullptr);
}

TEST_F(Selector, PositionsIntakeKeepsTwoActiveAndTheHighestSelected)
{
    connect();
    // A block with nothing active shows slots 0 and 1 (not sent back).
    setPositions({});
    EXPECT_TRUE(sel->slot(0).flags & CurvePosition::kActive);
    EXPECT_TRUE(sel->slot(1).flags & CurvePosition::kActive);
    EXPECT_EQ(enginePositions(1), std::vector<float>({ 0 }));
    CurvePosition stored;
    std::memcpy(&stored, module().mPositions.data(), sizeof stored);
    EXPECT_EQ(stored.flags, 0u);
    {
        LogCapture log;
        setPositions({ { 10, 3 }, { 20, 1 }, { 30, 3 } }, false);
        const std::string text = log.take();
        EXPECT_NE(text.find("numSelected > 1"), std::string::npos);
        EXPECT_NE(text.find("selectedCurve 2"), std::string::npos);
    }
    EXPECT_EQ(sel->selectedSlot(), 2);
    EXPECT_FALSE(sel->slot(0).flags & CurvePosition::kSelected);
    for (int i = 0; i < sel->numSlots(); ++i)
        EXPECT_TRUE(sel->isDirty(i)) << i;
    LogCapture log;
    setPositions({ { 10 }, { 20 }, { 30 } }); // nothing selected any more
    EXPECT_NE(log.take().find("selectedCurve -1"), std::string::npos);
    EXPECT_EQ(sel->selectedSlot(), -1);
}

TEST_F(Selector, ALargePositionsBlockKeepsThirtyTwoSlotsAndIsSentWhole)
{
    CurveModuleFixture big(400);
    const KT_Rect bounds { 0, 0, 400, 120 };
    auto* control = new KT_View_UnoSplineSelect(big.viewMan.get(), &bounds);
    big.viewMan->addControl(control, nullptr);
    std::vector<uint8_t> block(400, 0);
    for (int i = 0; i < 50; ++i) {
        const CurvePosition p { float(i), CurvePosition::kActive };
        std::memcpy(block.data() + 8 * i, &p, sizeof p);
    }
    std::memcpy(big.module().mPositions.data(), block.data(), block.size());
    control->connectParameterPort(1, big.param("Pos"));
    EXPECT_EQ(control->numSlots(), 32);
    EXPECT_EQ(control->slot(31).position, 31);
    control->reverseOrder(); // sends the block: the entries past the tables stay as they were
    CurvePosition first, beyond;
    std::memcpy(&first, big.module().mPositions.data(), sizeof first);
    std::memcpy(&beyond, big.module().mPositions.data() + 8 * 40, sizeof beyond);
    EXPECT_EQ(first.position, 100);
    EXPECT_EQ(beyond.position, 40);
}

TEST_F(Selector, DescriptorNamesAreCheckedBeforeUse)
{
    struct Case {
        const char* format;
        bool names;
        const char* expected;
    } cases[] = {
        { "Curve%d", true, "Curve3" }, { "C%%%03i", true, "C%003" }, { "%-4uX", true, "3   X" },
        { "%s", false, "" },           { "%d%d", false, "" },        { "%n", false, "" },
        { "Curve", false, "" },        { "%ld", false, "" },
    };
    for (const Case& c : cases) {
        CurveModuleDescriptor d;
        std::snprintf(d.curveNameFormat, sizeof d.curveNameFormat, "%s", c.format);
        char name[32];
        const char* reason = nullptr;
        EXPECT_EQ(curveParameterName(d, 3, name, &reason), c.names) << c.format;
        EXPECT_STREQ(name, c.expected) << c.format;
        EXPECT_EQ(reason != nullptr, !c.names) << c.format;
    }
    CurveModuleDescriptor unended;
    std::memset(unended.curveNameFormat, 'A', sizeof unended.curveNameFormat);
    std::memset(unended.moduleName, 'B', sizeof unended.moduleName);
    char name[32], module[9];
    EXPECT_FALSE(curveParameterName(unended, 1, name));
    EXPECT_FALSE(curveModuleName(unended, module));
    EXPECT_STREQ(module, "");

    // A descriptor that names nothing is logged on arrival and reads no curve.
    CurveModuleDescriptor bad;
    std::snprintf(bad.moduleName, sizeof bad.moduleName, "CurveMD");
    std::snprintf(bad.curveNameFormat, sizeof bad.curveNameFormat, "%%s");
    LogCapture log;
    sel->setParameterValue(0, &bad);
    EXPECT_NE(log.take().find("names no curve parameter"), std::string::npos);
    ticks(20);
    EXPECT_TRUE(sel->previews().empty());
    // A block without the tag is refused.
    uint32_t wrong[47] = { 0x12345678 };
    LogCapture log2;
    sel->setParameterValue(0, wrong);
    EXPECT_NE(log2.take().find("Port 0 is not an ModuleDescriptor"), std::string::npos);
}

TEST_F(Selector, ReadsOneCurvePerFiveTicksWhileBuildingThenDirtyOnesAndTheSelected)
{
    for (int i = 0; i < CurveTestModule::kCurves; ++i)
        module().mCurves[i] = makeCurve({ { 0, 0 }, { 1, float(i) / 8 } });
    connect();
    setPositions({ { 0 }, { 100, 3 } }, false);
    ticks(1);
    EXPECT_EQ(sel->previews().size(), 1u);
    ticks(5);
    EXPECT_EQ(sel->previews().size(), 1u);
    ticks(1);
    EXPECT_EQ(sel->previews().size(), 2u);
    ticks(6 * 6);
    EXPECT_EQ(sel->previews().size(), 8u);
    EXPECT_EQ(sel->renderIndex(), 7);
    // Then, with nothing dirty, the selected curve.
    ticks(6);
    EXPECT_EQ(sel->renderIndex(), 1);
    const std::vector<vec2> straight = { { 0, 0 }, { 1, 0.125f } };
    EXPECT_EQ(sel->previews()[1], straight);
}

TEST_F(Selector, PreviewPathsRunOverTheCurvesExtent)
{
    // Straight and flat segments add their end only; x runs 0..1 whatever the curve's extent.
    Array c = makeCurve({ { 0, 0 }, { 2, 1 }, { 4, 1 } });
    EXPECT_EQ(KT_View_UnoSplineSelect::buildPreviewPath(c), std::vector<vec2>({ { 0, 0 }, { 0.5f, 1 }, { 1, 1 } }));
    c.Points[0].OV = { 0.1f, 0.9f }; // a curved first segment: sampled
    const std::vector<vec2> curved = KT_View_UnoSplineSelect::buildPreviewPath(c);
    EXPECT_GT(curved.size(), 3u);
    EXPECT_LE(curved.size(), 3u + 15u);
    EXPECT_EQ(curved.back(), vec2(1, 1));
    // A curve whose points share one x divides by nothing.
    const Array flat = makeCurve({ { 0, 0 }, { 0, 1 } });
    const std::vector<vec2> none = KT_View_UnoSplineSelect::buildPreviewPath(flat);
    for (const vec2& p : none)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(Selector, LegendAndSelectLineStyles)
{
    sel->legendDivisions = 3;
    paint();
    std::vector<std::string> texts;
    for (const std::string& c : calls("drawText '"))
        texts.push_back(c.substr(10, c.find('\'', 10) - 10));
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
              std::vector<std::string>({ "0", "33.333332", "66.666664", "100" }));
    // Before any descriptor every preview shows its index.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 4, texts.end()), std::vector<std::string>({ "1", "0" }));

    sel->selectLineStyle = 2;
    paint();
    // The line's band (SelectLine Y 20 below the legend's 10) leaves 10 pixels on each side: the marks end at
    // the legend's lower edge instead of running through its numbers.
    EXPECT_EQ(calls("drawLine 50 10 50 14 2").size(), 1u);
    EXPECT_EQ(calls("drawLine 150 10 150 14 2").size(), 1u);
    for (const std::string& c : calls("drawLine"))
        EXPECT_GE(std::stof(c.substr(c.find(' ', 9) + 1)), 10.0f) << c;
    EXPECT_EQ(calls("fillCircle").size(), 101u + 2u);
    // With room, long marks (8 R = 16 pixels) at 0, 50 and 100 and short ones (12 pixels) between.
    sel->selectLineY = 40;
    sel->computeGeometry();
    paint();
    EXPECT_EQ(calls("drawLine 50 14 50 24 2").size(), 1u);
    EXPECT_EQ(calls("drawLine 350 14 350 24 2").size(), 1u);
    EXPECT_EQ(calls("drawLine 150 18 150 24 2").size(), 1u);
    sel->selectLineY = 20;
    sel->computeGeometry();

    sel->selectLineStyle = 3;
    paint();
    std::vector<std::string> rings = calls("strokeCircle");
    EXPECT_EQ(rings, std::vector<std::string>({ "strokeCircle 50 20 3 2", "strokeCircle 149 20 3 2",
                                                 "strokeCircle 248 20 3 2", "strokeCircle 347 20 3 2" }));
}

TEST_F(Selector, PreviewsShareTheAreaOrCentreUnderTheirDots)
{
    CurvePosition block[32] = { { 0, 1 }, { 30, 1 }, { 60, 1 }, { 100, 1 } };
    sel->setParameterValue(1, block);
    sel->maxPreviewsWidth = 200;
    sel->minPreviewsWidth = 150;
    sel->computeGeometry();
    sel->layoutPreviews({ 0, 50, 400, 50 });
    const float expected[] = { 0, 83.333336f, 166.66667f, 250 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(sel->previewTargetX(i), expected[i], 1e-3f) << i;
        EXPECT_EQ(sel->previewTargetWidth(i), 150);
    }
    sel->maxPreviewsWidth = 100;
    CurvePosition apart[32] = { { 0, 1 }, { 50, 1 }, { 100, 1 } };
    sel->setParameterValue(1, apart);
    sel->computeGeometry();
    sel->layoutPreviews({ 0, 50, 400, 50 });
    // Centred under the dots (50, 200, 350) whatever the minimum width, the first held at the control's
    // left edge, the last at its right edge less the width.
    const float centred[] = { 0, 150, 300 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sel->previewTargetX(i), centred[i], 1e-3f) << i;
        EXPECT_EQ(sel->previewTargetWidth(i), 100);
    }
    // Two curves at one place are laid out in slot order and pushed apart.
    CurvePosition twins[32] = { { 50, 1 }, { 50, 1 } };
    sel->setParameterValue(1, twins);
    sel->computeGeometry();
    sel->layoutPreviews({ 0, 50, 400, 50 });
    EXPECT_LT(sel->previewTargetX(0), sel->previewTargetX(1));
    EXPECT_GE(sel->previewTargetX(1) - sel->previewTargetX(0), 99.0f);
    // The animation halves the distance per tick and snaps within half a pixel.
    for (int i = 0; i < 12; ++i)
        sel->timer();
    EXPECT_EQ(sel->previewRect(0).x, sel->previewTargetX(0));
}

class SelectorEditing : public Selector {
protected:
    void SetUp() override
    {
        Selector::SetUp();
        for (int i = 0; i < CurveTestModule::kCurves; ++i)
            module().mCurves[i] = makeCurve({ { 0, 0.2f }, { 1, 0.2f } });
        module().mCurves[2] = makeCurve({ { 0, 0.8f }, { 1, 0.8f } });
        connect();
        setPositions({ { 0 }, { 20, 3 }, { 100 } });
    }
    vec2 dot(float position) const { return { 50 + 3 * position, 20 }; }
};


TEST_F(SelectorEditing, DraggingPushesNeighboursOneUnitBackAndStopsAtTheEnds)
{
    struct Case {
        float from, other, to;
        float pushed;
    } cases[] = {
        { 20, 40, 40, 39 }, // dragged right onto the other
        { 60, 40, 40, 41 }, // dragged left
    };
    for (const Case& c : cases) {
        setPositions({ { c.other }, { c.from, 3 }, { 100 } });
        EXPECT_TRUE(sel->mouseDown({ dot(c.from).x, 5 }, 0)); // above the line: no curve hit, moves the selected
        sel->mouseDrag({ dot(c.to).x, 5 }, 0);
        EXPECT_EQ(sel->slot(1).position, c.to);
        EXPECT_EQ(sel->slot(0).position, c.pushed) << c.from << " -> " << c.to;
        // Back to the press point: the snapshot again.
        sel->mouseDrag({ dot(c.from).x, 5 }, 0);
        EXPECT_EQ(sel->slot(0).position, c.other);
        sel->mouseDrag({ dot(c.to).x, 5 }, 0);
        sel->mouseUp({ dot(c.to).x, 5 }, 0);
        EXPECT_EQ(enginePositions(2), std::vector<float>({ c.pushed, c.to }));
    }
    // Pushed against an end a curve stays there and pushes no further.
    setPositions({ { 100 }, { 50, 3 }, { 99.5f } });
    sel->pushAside(1, 100.5f, 1);
    EXPECT_EQ(positions(3), std::vector<float>({ 100, 100, 99.5f }));
    // A chain at one place moves along.
    setPositions({ { 40 }, { 20, 3 }, { 39.5f } });
    sel->pushAside(0, 39, -1);
    EXPECT_EQ(positions(3), std::vector<float>({ 39, 20, 38 }));
}

TEST_F(SelectorEditing, KeysNudgeSelectAndPassOn)
{
    setPositions({ { 0 }, { 20, 3 }, { 100 }, { 20.5f } });
    EXPECT_TRUE(sel->handleKeyEvent(43, 1)); // Shift "+"
    EXPECT_NEAR(sel->slot(1).position, 20.01f, 1e-4f);
    EXPECT_NEAR(sel->slot(3).position, 20.51f, 1e-4f); // within 1: along by the same step
    EXPECT_EQ(sel->slot(0).position, 0);
    EXPECT_NEAR(enginePositions(4)[3], 20.51f, 1e-4f);
    // Undo restores the positions of before the nudge.
    viewMan->commitUndo();
    viewMan->undo();
    EXPECT_EQ(enginePositions(4), std::vector<float>({ 0, 20, 100, 20.5f }));
    EXPECT_EQ(positions(4), std::vector<float>({ 0, 20, 100, 20.5f }));

    // Option+Left walks down the position order; on the leftmost curve it goes to the base.
    EXPECT_TRUE(sel->handleKeyEvent(28, 4));
    EXPECT_EQ(sel->selectedSlot(), 0);
    sel->handleKeyEvent(28, 4);
    EXPECT_EQ(sel->selectedSlot(), 0);
    EXPECT_TRUE(sel->handleKeyEvent(29, 4));
    EXPECT_EQ(sel->selectedSlot(), 1);

    // Return sets the morph position to the selected curve.
    EXPECT_TRUE(sel->handleKeyEvent(13, 0));
    EXPECT_EQ(engine->getParameterValue(param("Morph")->ParamID, false), 20);
    KT_DisplayRecord* record = viewMan->getDisplayRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "CurveMorph");

    // Delete keeps two curves at least.
    EXPECT_TRUE(sel->handleKeyEvent(8, 0));
    EXPECT_EQ(sel->selectedSlot(), 0); // the lowest position
    EXPECT_TRUE(sel->handleKeyEvent(8, 0));
    EXPECT_TRUE(sel->handleKeyEvent(8, 0));
    int active = 0;
    for (int i = 0; i < sel->numSlots(); ++i)
        active += (sel->slot(i).flags & CurvePosition::kActive) != 0;
    EXPECT_EQ(active, 2);
}

TEST_F(SelectorEditing, UnusedKeysGoToTheEditorSharingTheDescriptorAndParent)
{
    class KeyTaker : public KT_View_UnoSplineSelect {
    public:
        using KT_View_UnoSplineSelect::KT_View_UnoSplineSelect;
        bool handleKeyEvent(int key, int) override { return got.push_back(key), true; }
        std::vector<int> got;
    };
    const KT_Rect bounds { 0, 200, 100, 50 };
    auto* other = new KeyTaker(viewMan.get(), &bounds);
    viewMan->addControl(other, nullptr);
    EXPECT_FALSE(sel->handleKeyEvent('a', 0)); // not connected yet
    other->connectParameterPort(0, param("Desc"));
    EXPECT_TRUE(sel->handleKeyEvent('a', 0));
    EXPECT_EQ(other->got, std::vector<int>({ 'a' }));
}

TEST_F(SelectorEditing, ContextMenusOfferByPlace)
{
    setPositions({ { 0 }, { 50, 3 }, { 100 } });
    choose("");
    sel->mouseDown(dot(50), 2);
    EXPECT_EQ(shown, std::vector<std::string>({ "Delete Curve", "Distribute Evenly", "Reverse Order" }));
    sel->mouseDown(dot(25), 2);
    EXPECT_EQ(shown, std::vector<std::string>({ "Add Empty Curve", "Add Morphed Curve", "Duplicate Selected",
                                                "Paste From Clipboard", "-", "Distribute Evenly", "Reverse Order" }));

    choose("Distribute Evenly");
    setPositions({ { 0 }, { 30, 3 }, { 90 } });
    sel->mouseDown(dot(10), 2);
    EXPECT_EQ(enginePositions(3), std::vector<float>({ 0, 50, 100 }));
    choose("Reverse Order");
    setPositions({ { 0 }, { 30, 3 }, { 100 } });
    sel->mouseDown(dot(10), 2);
    EXPECT_EQ(enginePositions(3), std::vector<float>({ 100, 70, 0 }));
}

TEST_F(SelectorEditing, NewCurvesAreMorphedCopiedOrDefault)
{
    module().mCurves[1] = makeCurve({ { 0, 0.6f }, { 1, 0.6f } });
    setPositions({ { 0 }, { 100, 3 } });
    choose("Add Morphed Curve");
    {
        LogCapture log;
        sel->mouseDown(dot(50), 2);
        EXPECT_NE(log.take().find("between 0 and 1"), std::string::npos);
    }
    // Halfway between a curve at 0.2 and one at 0.6, into the first free slot, selected.
    ASSERT_EQ(module().mCurves[2].numPoints, 2);
    EXPECT_NEAR(module().mCurves[2].Points[0].y, 0.4f, 1e-5f);
    EXPECT_NEAR(module().mCurves[2].Points[1].y, 0.4f, 1e-5f);
    EXPECT_EQ(sel->selectedSlot(), 2);
    EXPECT_TRUE(sel->slot(2).flags & CurvePosition::kActive);
    EXPECT_EQ(sel->slot(2).position, 50);
    EXPECT_EQ(enginePositions(3)[2], 50);

    // Right of all curves: a copy of the rightmost.
    setPositions({ { 0 }, { 60, 3 } });
    sel->mouseDown(dot(80), 2);
    EXPECT_EQ(sel->selectedSlot(), 2);
    EXPECT_EQ(::positions(module().mCurves[2]), std::vector<vec2>({ { 0, 0.6f }, { 1, 0.6f } }));

    // An unknown morph type of the left neighbour is logged and morphed with peaks and valleys.
    module().mCurves[0].morphLogic = 9;
    setPositions({ { 0 }, { 100, 3 } });
    LogCapture log;
    sel->mouseDown(dot(50), 2);
    EXPECT_NE(log.take().find("unknown MorphLogic 9"), std::string::npos);
    EXPECT_NEAR(module().mCurves[2].Points[0].y, 0.4f, 1e-5f);

    // An extended module's new empty curve.
    module().mDescriptor.curveKind = 1;
    sel->connectParameterPort(0, param("Desc"));
    setPositions({ { 0 }, { 100, 3 } });
    choose("Add Empty Curve");
    sel->mouseDown(dot(30), 2);
    const Array& extended = module().mCurves[2];
    EXPECT_EQ(::positions(extended), std::vector<vec2>({ { 0, 0 }, { 1, 1 }, { 3, 0.5f }, { 4, 0 } }));
    EXPECT_EQ(extended.loopStart, 3);
    EXPECT_EQ(extended.loopEnd, 3);
    EXPECT_TRUE(extended.curveFlags & CurveFlag_Envelope);
}

// Four selectors, one per select-line style, with four previews (the second hovered and enlarged, the
// third selected), drawn by the software renderer and compared with a golden PNG within GoldenImage.h's
// default tolerance (channel step 3, 0.2 % of the pixels); KT_UPDATE_GOLDENS=1 rewrites it.
TEST_F(Selector, GoldenOfEverySelectLineStyle)
{
    sel->setVisible(false, -1, false); // only the sample's selectors show
    KtCurveSelectSample::build(*viewMan);
    KT_SoftwareContext image(KtCurveSelectSample::kWidth, KtCurveSelectSample::kHeight);
    image.setColourRGBA(0.15f, 0.15f, 0.17f, 1);
    image.fillRect({ 0, 0, float(KtCurveSelectSample::kWidth), float(KtCurveSelectSample::kHeight) });
    viewMan->getRootControl()->paintTree(&image, { 0, 0, float(KtCurveSelectSample::kWidth), float(KtCurveSelectSample::kHeight) },
                                         true, true, true);
    const char* root = std::getenv("KT_TEST_DATA");
    const std::string golden = (std::filesystem::path(root ? root : ".") / "data" / "golden" / "curve_select_styles.png").string();
    EXPECT_TRUE(matchesGolden(image, golden));
}

TEST_F(SelectorEditing, HoverScrubAndDoubleClickOverThePreviews)
{
    setPositions({ { 0 }, { 20, 3 }, { 100 } });
    auto centre = [this](int i) {
        const KT_Rect& r = sel->previewRect(i);
        return vec2 { r.x + r.w / 2, r.y + r.h / 2 };
    };
    // Hover: the preview comes to the front, enlarged, and shows its curve's position.
    sel->mouseMoved(centre(2));
    EXPECT_EQ(sel->frontSlot(), 2);
    EXPECT_TRUE(sel->isFrontEnlarged());
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->name, "Curve");
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->value, "100.000000");
    sel->mouseExit();
    EXPECT_EQ(sel->frontSlot(), 1);
    EXPECT_FALSE(sel->isFrontEnlarged());

    // Scrubbing selects what lies under the pointer; the positions go out on release only.
    EXPECT_TRUE(sel->mouseDown(centre(0), 0));
    EXPECT_EQ(sel->selectedSlot(), 0);
    CurvePosition stored;
    sel->mouseDrag(centre(2), 0);
    EXPECT_EQ(sel->selectedSlot(), 2);
    std::memcpy(&stored, module().mPositions.data() + 16, sizeof stored);
    EXPECT_FALSE(stored.flags & CurvePosition::kSelected);
    EXPECT_EQ(positions(3), std::vector<float>({ 0, 20, 100 })); // nothing moves
    sel->mouseUp(centre(2), 0);
    std::memcpy(&stored, module().mPositions.data() + 16, sizeof stored);
    EXPECT_TRUE(stored.flags & CurvePosition::kSelected);
    EXPECT_EQ(sel->frontSlot(), 2);

    // A double click on a preview sets the morph position to its curve.
    sel->doubleClick(centre(1), 0);
    EXPECT_EQ(engine->getParameterValue(param("Morph")->ParamID, false), 20);
    EXPECT_STREQ(viewMan->getDisplayRecord(0)->name, "CurveMorph");
}

TEST_F(SelectorEditing, APresetChangeReadsEveryCurveAgain)
{
    ticks(200);
    for (int i = 0; i < sel->numSlots(); ++i)
        ASSERT_FALSE(sel->isDirty(i) && i < CurveTestModule::kCurves) << i;
    auto change = [this](const char* name, const Array& curve) {
        viewInterface->view_setParameter(param(name)->ParamID, &curve);
    };
    // Curve1 changes while the render port is bound elsewhere: the preview waits for the next read.
    change("Curve1", makeCurve({ { 0, 1 }, { 1, 1 } }));
    sel->receiveMessage(nullptr, 71, 0, nullptr);
    EXPECT_TRUE(sel->isDirty(0));
    ticks(1);
    EXPECT_EQ(sel->previews()[0], std::vector<vec2>({ { 0, 1 }, { 1, 1 } }));
    // With nothing dirty that can be read, the selected curve is read again and its port stays bound, so its
    // changes arrive.
    ticks(20);
    EXPECT_EQ(sel->renderIndex(), 1);
    change("Curve2", makeCurve({ { 0, 0.5f }, { 1, 0.5f } }));
    ticks(12);
    EXPECT_EQ(sel->previews()[1], std::vector<vec2>({ { 0, 0.5f }, { 1, 0.5f } }));
}
