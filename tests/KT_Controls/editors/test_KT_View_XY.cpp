/*
 * Checks the XY pad, its setup wizard and the MetaRange strip against the values that reach a
 * headless engine, then the look and the registration of the wider group of pad controls. Mouse
 * events go straight to a control and the result is read back from the engine, so range limits and
 * sending are covered together. Pads and strips meet in the numbered slots: MT holds a target's
 * parameter ID, or -1 for none, and ML and MR hold the two depths. The wizard fills those slots
 * for a pad's two sources, and a strip edits one slot by hand. The wizard tests need an engine
 * with extra filter modules, built at the start.
 */
#include "KT_ControlsRegistrar.h"
#include "KT_View_MetaRange.h"
#include "KT_View_MultiXY.h"
#include "KT_View_Scale4.h"
#include "KT_View_SegmentSelector.h"
#include "KT_View_XY.h"

#include "EditorGolden.h"
#include "KT_Menu.h"
#include "KtXYSample.h"

#include "PadsFixture.h"

#include "KT_AudioObject.h"
#include "KT_ProcessDescription.h"

#include <array>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using CountingXY = SendCounting<KT_View_XY>;

// A 107 x 57 pad (inner travel 100 x 50) at (10, 20) on the first pad's sources.
class XYTest : public PadsFixture {
protected:
    void SetUp() override
    {
        PadsFixture::SetUp();
        // The travel begins 3 units inside the edge, at (13, 23), and ends at (113, 73). One unit
        // of x is therefore worth 2 of the 200-wide range and one unit of y is worth 4.
        pad = add<CountingXY>({ 10, 20, 107, 57 });
        pad->connectParameterPort(0, core("X_2"));
        pad->connectParameterPort(1, core("Y_2"));
    }
    CountingXY* pad = nullptr;
};

} // namespace

TEST_F(XYTest, ClicksJumpTheHandleClampedToTheRange)
{
    // The pad takes its number from the parameters it is bound to, here the pair ending in 2.
    EXPECT_EQ(pad->getPadNumber(), 2);
    // Y runs upwards while the mouse coordinate runs down, so the top edge gives 100. For the
    // centre, (63 - 13) / 100 is half the range, which is 0. The last point misses the pad on both
    // axes and sticks at the nearest ends.
    struct Case {
        vec2 point;
        float x, y;
    } cases[] = {
        { { 13, 23 }, -100, 100 },    // the inner top-left corner
        { { 113, 73 }, 100, -100 },   // the inner bottom-right corner
        { { 63, 48 }, 0, 0 },         // the centre
        { { -50, 500 }, -100, -100 }, // outside: clamped
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(pad->mouseDown(c.point, 0));
        pad->mouseUp(c.point, 0);
        EXPECT_FLOAT_EQ(value(core("X_2")), c.x) << c.point.x;
        EXPECT_FLOAT_EQ(value(core("Y_2")), c.y) << c.point.y;
    }
}

TEST_F(XYTest, HorizontalDragSendsOnlyXAndDoubleClickResets)
{
    pad->mouseDown({ 63, 48 }, 0);
    // The press itself may send both values, so the counters are cleared after it and count the
    // drag events alone.
    pad->sent[0] = pad->sent[1] = 0;
    pad->mouseDrag({ 73, 48 }, 0);
    pad->mouseDrag({ 83, 48 }, 0);
    pad->mouseUp({ 83, 48 }, 0);
    // Each move of 10 units adds 10 / 100 * 200 = 20, which makes 40 in two sends. Y keeps its
    // value and must not be sent again.
    EXPECT_EQ(pad->sent[0], 2);
    EXPECT_EQ(pad->sent[1], 0);
    EXPECT_FLOAT_EQ(value(core("X_2")), 40);
    // The point lies outside the pad; a double click resets both axes without using its position.
    pad->doubleClick({ 0, 0 }, 0);
    EXPECT_FLOAT_EQ(value(core("X_2")), 0);
    EXPECT_FLOAT_EQ(value(core("Y_2")), 0);
}

TEST(XYPosition, EqualEndsDrawAtTheStartAndOthersAreNotClamped)
{
    // With equal ends the formula would divide by zero, so 0 is returned. Otherwise a value past
    // the end keeps its true position: (150 + 100) / 200 is 1.25.
    EXPECT_EQ(KT_View_XY::normalised(5, 3, 3), 0.0f);
    EXPECT_FLOAT_EQ(KT_View_XY::normalised(150, -100, 100), 1.25f);
    EXPECT_FLOAT_EQ(KT_View_XY::normalised(0, -100, 100), 0.5f);
}

TEST_F(XYTest, WizardEntriesOnlyInTheirProduct)
{
    auto entries = [&] {
        std::vector<std::string> texts;
        // Opens the menu with a control-click at (20, 30). Taken as a plain click, that would move
        // X to (20 - 13) / 100 * 200 - 100 = -86, which is why X is checked to be 0 afterwards.
        for (auto& [text, flags] : menuOf([&] { pad->mouseDown({ 20, 30 }, KT_ViewControl::kModControl); }))
            texts.push_back(text);
        return texts;
    };
    const std::vector<std::string> plain = entries();
    for (const char* w : { "Filters", "FilterMod", "EnvSpeed", "EnvDyn" })
        EXPECT_EQ(std::count(plain.begin(), plain.end(), w), 0) << w;
    // A Control-click moves nothing.
    EXPECT_FLOAT_EQ(value(core("X_2")), 0);

    // The product is recognised by this field of the engine's configuration, read when the menu
    // opens, so changing it between two menus is enough.
    std::snprintf(engine->getPluginConfig()->sub, sizeof(KT_ProcessDescription::sub), "%s", KT_View_XY::kWizardProduct);
    const std::vector<std::string> wizard = entries();
    ASSERT_GE(wizard.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(wizard.end() - 4, wizard.end()),
        (std::vector<std::string> { "Filters", "FilterMod", "EnvSpeed", "EnvDyn" }));
}

namespace {

/** A module of continuous parameters (range and value given) and 32-byte text blocks. */
class WizardModule : public KT_AudioObject {
public:
    struct Param {
        const char* name;
        float min, max, value; // a text block when min and max are both 0
    };
    WizardModule(KT_AudioMan* owner, const char* name, std::vector<Param> params)
        : KT_AudioObject(owner, name)
        , mSpecs(std::move(params))
        , mTexts(mSpecs.size())
    {
        // The parameters are built once and the vector is not grown again, which matters because
        // getOwnParameterInfo hands out pointers into it. For a text block the maximum is 32, the
        // size of its array.
        for (const Param& p : mSpecs) {
            const bool text = p.min == 0 && p.max == 0;
            mParams.emplace_back(p.name, p.name, text ? KT_parameter::kTypeTextBlock : KT_parameter::kKindContinuous,
                0, p.min, text ? 32.0f : p.max, p.value);
        }
        configure(0, int(mParams.size()), 0, 0, 0);
    }
    int getParamStructSize() override { return 16; }
    // Four bytes are counted for text blocks too, although their text lives elsewhere. That keeps
    // the offset of parameter i at 4 * i, as getParameterPointer computes it.
    int getParamValuesSize() override { return 4 * int(mParams.size()); }
    KT_parameter* getOwnParameterInfo(int i) override
    {
        return i >= 0 && i < int(mParams.size()) ? &mParams[size_t(i)] : nullptr;
    }
    void* getParameterPointer(int i) override
    {
        if (i < 0 || i >= int(mParams.size()))
            return nullptr;
        // Text parameters point into their own 32-byte array, the others into the engine's value
        // block, for which null is returned while there is none.
        if (mParams[size_t(i)].kind() == KT_parameter::kKindData)
            return mTexts[size_t(i)].data();
        return paramValues ? paramValues + 4 * i : nullptr;
    }

private:
    // Must stay declared before mTexts: members are initialised in declaration order, and mTexts
    // takes its size from mSpecs after the constructor's argument has been moved into it.
    std::vector<Param> mSpecs;
    std::vector<std::array<char, 32>> mTexts;
    std::vector<KT_parameter> mParams;
};

/** The pads' engine with four filters (resonance 0 ... 100 at 20, cutoff 0 ... 1000 at 500) and the module
    "TMas" with the second pad's label and title. */
class WizardProduct : public KT_HeadlessPadsProduct {
public:
    void createModules() override
    {
        KT_HeadlessPadsProduct::createModules();
        // Lookups use the part of a module's name before the colon, so "VCF1: Filter 1" is found
        // as "VCF1". The base class has already added the pads' own modules by now.
        for (int i = 1; i <= 4; ++i) {
            names.push_back("VCF" + std::to_string(i) + ": Filter " + std::to_string(i));
            addModule(new WizardModule(this, names.back().c_str(), { { "Res", 0, 100, 20 }, { "Cut", 0, 1000, 500 } }));
        }
        addModule(new WizardModule(this, "TMas: Master", { { "XY2L", 0, 0, 0 }, { "XY2T", 0, 0, 0 } }));
    }
    std::vector<std::string> names;
};

/** Pad 2 (sources 3 and 4) in the wizard's product. */
class XYWizardTest : public PadsFixture {
protected:
    void SetUp() override
    {
        // The base SetUp is not called; startWith takes its place and takes over the product. The
        // configuration is written before the move, while the local pointer still owns it.
        auto product = std::make_unique<WizardProduct>();
        std::snprintf(product->getPluginConfig()->sub, sizeof(KT_ProcessDescription::sub), "%s",
            KT_View_XY::kWizardProduct);
        startWith(std::move(product));
        pad = add<KT_View_XY>({ 0, 0, 107, 107 });
        pad->connectParameterPort(0, core("X_2"));
        pad->connectParameterPort(1, core("Y_2"));
    }
    // Returns what the wizard prints, since its log lines are the visible sign of modules and
    // targets it has passed over.
    std::string run(int wizard)
    {
        testing::internal::CaptureStdout();
        pad->runXYWizard(wizard);
        return testing::internal::GetCapturedStdout();
    }
    // Joins the part, the source and the slot into a parameter name: "MT", 3 and 1 give "MT31".
    float meta(const char* part, int source, int slot)
    {
        return value(core((part + std::to_string(source) + std::to_string(slot)).c_str()));
    }
    std::string text(const char* name)
    {
        const KT_parameter* p = viewInterface->findParameter("TMas", name);
        return static_cast<const char*>(viewInterface->getParameterValue(p->ParamID));
    }
    // Slots store their target as a float, so the ID is converted here to compare like with like.
    float id(const char* module, const char* name)
    {
        return float(viewInterface->findParameter(module, name)->ParamID);
    }
    KT_View_XY* pad = nullptr;
};

} // namespace

TEST_F(XYWizardTest, FiltersFillTheFirstSlotsOfBothSourcesAndClearTheRest)
{
    set(core("MT38"), id("VCF1", "Cut")); // an earlier assignment the wizard replaces
    const std::string out = run(0);
    // Filter k goes to slot k on both axes, resonance on source 3 (X) and cutoff on source 4 (Y).
    for (int k = 1; k <= 4; ++k) {
        const std::string module = "VCF" + std::to_string(k);
        EXPECT_EQ(meta("MT", 3, k), id(module.c_str(), "Res")) << k;
        EXPECT_EQ(meta("MT", 4, k), id(module.c_str(), "Cut")) << k;
        // Resonance at 20 of 0 ... 100: up 50 %, down 100 % stopped at 0.
        EXPECT_FLOAT_EQ(meta("ML", 3, k), 50) << k;
        EXPECT_FLOAT_EQ(meta("MR", 3, k), -20) << k;
        // Cutoff at 500 of 0 ... 1000: the depths reach beyond the slots' default -100 ... 100.
        EXPECT_FLOAT_EQ(meta("ML", 4, k), 500) << k;
        EXPECT_FLOAT_EQ(meta("MR", 4, k), -500) << k;
    }
    // Slot 8 of source 3 held a target before the run. Finding -1 there shows that the slots
    // beyond the four filters are cleared, not just left unused.
    for (int k = 5; k <= 8; ++k) {
        EXPECT_EQ(meta("MT", 3, k), -1) << k;
        EXPECT_EQ(meta("MT", 4, k), -1) << k;
    }
    EXPECT_EQ(meta("MT", 1, 1), -1); // the other pads' sources are untouched
    EXPECT_EQ(text("XY2L"), "Filters");
    EXPECT_EQ(text("XY2T"), "Cutoff & Resonance");
    EXPECT_NE(out.find("XY Setup: XY2 TargetX1 - XY2 Right1 - XY2 Left1 -> Res\n"), std::string::npos) << out;
    EXPECT_NE(out.find("setting MT31 to "), std::string::npos) << out;
}

TEST_F(XYWizardTest, InactiveModulesAreSkippedAndWithNoneActiveNothingChanges)
{
    // The filters that remain close up instead of leaving a gap: VCF3 moves to slot 2, VCF4 to
    // slot 3, and slot 4 stays empty.
    viewInterface->setModuleFlagByName("VCF2", false);
    std::string out = run(0);
    EXPECT_NE(out.find("XY Wizard: Module inactive: VCF2\n"), std::string::npos) << out;
    EXPECT_EQ(meta("MT", 3, 2), id("VCF3", "Res"));
    EXPECT_EQ(meta("MT", 4, 3), id("VCF4", "Cut"));
    EXPECT_EQ(meta("MT", 3, 4), -1);

    for (const char* m : { "VCF1", "VCF3", "VCF4" })
        viewInterface->setModuleFlagByName(m, false);
    const float kept = meta("MT", 3, 1);
    set(core("MT35"), id("VCF1", "Res"));
    // Another wizard is run with all four filters off. The hand-made target in slot 5 would be
    // wiped if clearing came before the check that there is something to assign, and the label
    // would change too.
    out = run(1);
    EXPECT_EQ(meta("MT", 3, 1), kept);
    EXPECT_EQ(meta("MT", 3, 5), id("VCF1", "Res")); // not cleared
    EXPECT_EQ(text("XY2L"), "Filters");
}

TEST_F(XYWizardTest, MissingTargetsAreSkippedAndAnUnboundPadOrAnotherProductChangesNothing)
{
    // The envelope wizards find no envelope modules.
    std::string out = run(2);
    EXPECT_NE(out.find("XY Wizard: Module inactive: ENV1\n"), std::string::npos) << out;
    EXPECT_EQ(meta("MT", 3, 1), -1);

    // An unbound pad has no sources.
    auto* loose = add<KT_View_XY>({ 0, 0, 107, 107 });
    testing::internal::CaptureStdout();
    // Captured by hand because run() always uses the bound pad.
    loose->runXYWizard(0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("XY Wizard: Meta out of range..."), std::string::npos) << out;
    EXPECT_EQ(meta("MT", 3, 1), -1);

    // The wizards are numbered 0 to 3, so 4 is the first number without one. With another product
    // name even number 0 is refused.
    EXPECT_NE(run(4).find("NO WIZARD SELECTED"), std::string::npos);
    std::snprintf(engine->getPluginConfig()->sub, sizeof(KT_ProcessDescription::sub), "%s", "Other");
    EXPECT_NE(run(0).find("NO WIZARD SELECTED"), std::string::npos);
    EXPECT_EQ(meta("MT", 3, 1), -1);
}

TEST_F(XYWizardTest, TheMenuEntryRunsItsWizard)
{
    menuOf([&] { pad->mouseDown({ 20, 30 }, KT_ViewControl::kModControl); }, "FilterMod");
    // FilterMod targets "FM1"/"FM2", which the filters here lack: nothing is assigned, nothing cleared.
    EXPECT_EQ(meta("MT", 3, 1), -1);
    EXPECT_EQ(text("XY2L"), "");
    // The same menu path with a wizard that does find its targets, so the empty result above
    // cannot be blamed on the menu.
    menuOf([&] { pad->mouseDown({ 20, 30 }, KT_ViewControl::kModControl); }, "Filters");
    EXPECT_EQ(meta("MT", 3, 1), id("VCF1", "Res"));
}

namespace {

// A 207-wide strip (travel 200) on source 2 (Y_1), slot 3; "MetaRangeBackground" unset.
class MetaRangeTest : public PadsFixture {
protected:
    void SetUp() override
    {
        PadsFixture::SetUp();
        // The counter is static and shared by the strips, so a count left by an earlier test would
        // shift the double-click cycle.
        KT_View_MetaRange::setDoubleClickCounter(0);
        range = add<KT_View_MetaRange>({ 0, 0, 207, 20 });
        bind(range, 23);
    }
    // The number is the source digit followed by the slot digit: 23 is slot 3 of source 2. Port 0
    // takes the upper depth, port 1 the lower one and port 2 the target.
    void bind(KT_View_MetaRange* r, int slot)
    {
        const std::string n = std::to_string(slot);
        r->connectParameterPort(0, core(("ML" + n).c_str()));
        r->connectParameterPort(1, core(("MR" + n).c_str()));
        r->connectParameterPort(2, core(("MT" + n).c_str()));
    }
    // A null parameter is passed on as -1, the mark for no target. The index goes to the strip as
    // an arriving value, not as an edit sent by it.
    void target(KT_View_MetaRange* r, const KT_parameter* p)
    {
        const float index = p ? float(p->ParamID) : -1.0f;
        r->setParameterValue(KT_View_MetaRange::kParam, &index);
    }
    void depths(KT_View_MetaRange* r, float upper, float lower)
    {
        r->ParameterValueSet(KT_View_MetaRange::kUpper, &upper);
        r->ParameterValueSet(KT_View_MetaRange::kLower, &lower);
    }
    KT_View_MetaRange* range = nullptr;
};

} // namespace

TEST_F(MetaRangeTest, TargetsSetBothDepthRangesHereAndInTheEngine)
{
    EXPECT_EQ(range->getSource(), core("Y_1"));
    struct Case {
        const char* name;
        float width;
        bool bipolar;
    } cases[] = { { "Level", 1, false }, { "Bi", 100, true }, { "Uni", 110, false } };
    // A new target must change the limits in the strip and in the engine's parameter info alike,
    // to minus and plus the width, with 0 as the default.
    for (const Case& c : cases) {
        KT_parameter* t = std::strcmp(c.name, "Level") == 0 ? param("Level") : pads(c.name);
        target(range, t);
        EXPECT_EQ(range->getTarget(), t) << c.name;
        EXPECT_EQ(range->isBipolar(), c.bipolar) << c.name;
        EXPECT_EQ(range->getUpperMin(), -c.width) << c.name;
        EXPECT_EQ(range->getLowerMax(), c.width) << c.name;
        for (const char* depth : { "ML23", "MR23" }) {
            EXPECT_EQ(core(depth)->min, -c.width) << depth;
            EXPECT_EQ(core(depth)->max, c.width) << depth;
            EXPECT_EQ(core(depth)->defaultValue, 0) << depth;
        }
    }
    // The engine clamps against the new bounds.
    target(range, param("Level"));
    // Well above the limit of 1 that Level sets, so reading back 1 proves that the engine uses the
    // new bounds.
    float far = 5;
    range->ParameterValueSet(KT_View_MetaRange::kUpper, &far);
    EXPECT_FLOAT_EQ(value(core("ML23")), 1);

    // No target: both ranges back to -100 ... 100, cached depths 0, nothing sent.
    set(core("ML23"), 0.5f);
    target(range, nullptr);
    EXPECT_EQ(range->getTarget(), nullptr);
    EXPECT_EQ(range->getUpperMax(), 100);
    EXPECT_EQ(range->getUpper(), 0);
    EXPECT_FLOAT_EQ(value(core("ML23")), 0.5f);
}

TEST_F(MetaRangeTest, TrianglesDragCoarseAndFine)
{
    target(range, param("Level")); // depths -1 ... 1, centre at x 103.5
    depths(range, 0, 0);
    set(param("Level"), 0.5f);
    range->timer();
    // A click at the Upper triangle (top edge at the centre) grabs it; a coarse drag maps the travel.
    ASSERT_TRUE(range->mouseDown({ 103.5f, 1 }, 0));
    // The coarse drag works from the absolute position: (153 - 3) / 200 is 0.75 of the travel, and
    // -1 + 0.75 * 2 gives 0.5.
    range->mouseDrag({ 153, 1 }, 0);
    EXPECT_FLOAT_EQ(value(core("ML23")), 0.5f);
    // Shift: 100 units right raise a depth by 1.0 (clamped to its range).
    depths(range, -0.5f, 0);
    // At depth -0.5 the triangle stands a quarter of the way along, 3.5 + 50 = 53.5, so that is
    // where it has to be grabbed. Moving 100 units then adds 1.0 and ends at 0.5.
    ASSERT_TRUE(range->mouseDown({ 53.5f, 2 }, KT_ViewControl::kModShift));
    range->mouseDrag({ 153.5f, 2 }, 0);
    EXPECT_NEAR(value(core("ML23")), 0.5f, 1e-5);
    // Away from both triangles and without a target graphic nothing is hit.
    EXPECT_FALSE(range->mouseDown({ 10, 10 }, 0));
}

TEST_F(MetaRangeTest, EqualDistancePicksLowerAndTheTargetGraphicDragsInverted)
{
    target(range, pads("Bi")); // -100 ... 100 depths, both at 0: triangles at x 103.5, top and bottom
    depths(range, 0, 0);
    EXPECT_EQ(range->hitTest({ 103.5f, 10 }), KT_View_MetaRange::kNone); // equal but 10 away
    // At height 16 the middle is 8 from both triangles, near enough to hit, and the tie goes to
    // the lower one. At height 20 the distance of 10 was too far.
    range->boundsForWriting() = { 0, 0, 207, 16 };
    EXPECT_EQ(range->hitTest({ 103.5f, 8 }), KT_View_MetaRange::kLowerTriangle);
    EXPECT_EQ(range->hitTest({ 103.5f, 3 }), KT_View_MetaRange::kUpperTriangle);

    // A 20 x 10 graphic: at target 0 (t = 0.5) it spans x 93.5 ... 113.5.
    range->setGraphic(KtKeyboardSample::box(*viewMan, "slider", 20, 10, 0xFFFFFFFF, 0), KT_View_MetaRange::kBiPolar);
    // Tall enough to put y 30 well out of reach of both triangles, so that a hit there can come
    // from the graphic alone.
    range->boundsForWriting() = { 0, 0, 207, 60 };
    ASSERT_EQ(range->hitTest({ 95, 30 }), KT_View_MetaRange::kTargetGraphic);
    ASSERT_TRUE(range->mouseDown({ 95, 30 }, KT_ViewControl::kModShift));
    range->mouseDrag({ 195, 30 }, 0);
    EXPECT_NEAR(value(pads("Bi")), -1, 1e-5); // 100 units right lower the target by 1.0
    range->timer();
    ASSERT_TRUE(range->mouseDown({ 95, 30 }, 0));
    range->mouseDrag({ 75, 30 }, 0); // 20 left of 200 travel: +10 on a width of 100
    // The drag starts from the -1 left by the fine drag, and adding 10 makes 9.
    EXPECT_NEAR(value(pads("Bi")), 9, 1e-4);
}

TEST_F(MetaRangeTest, DoubleClicksCycleThroughSharedCounter)
{
    auto* second = add<KT_View_MetaRange>({ 0, 30, 207, 20 });
    bind(second, 24);
    set(param("Level"), 0.25f);
    target(range, param("Level"));
    target(second, param("Level"));
    // The ticks come after Level is set to 0.25, because the double clicks below compute their
    // depths from that value.
    range->timer();
    second->timer();
    range->doubleClick({ 0, 0 }, 0); // counter 0: defaults
    EXPECT_FLOAT_EQ(value(core("ML23")), 0);
    EXPECT_FLOAT_EQ(value(core("MR23")), 0);
    second->doubleClick({ 0, 0 }, 0); // counter 1 continues on the other control
    // From 0.25, one end of the source takes Level down by 0.25 to 0 and the other up by 0.75 to
    // 1, so the pair spans the whole range. The third click swaps the two depths.
    EXPECT_FLOAT_EQ(value(core("ML24")), -0.25f);
    EXPECT_FLOAT_EQ(value(core("MR24")), 0.75f);
    range->doubleClick({ 0, 0 }, 0); // counter 2: the other way
    EXPECT_FLOAT_EQ(value(core("ML23")), 0.75f);
    EXPECT_FLOAT_EQ(value(core("MR23")), -0.25f);
    EXPECT_EQ(KT_View_MetaRange::getDoubleClickCounter(), 0);
    // Without a target the cycle starts again at the defaults (0 once the target is gone).
    range->doubleClick({ 0, 0 }, 0);
    target(second, nullptr);
    second->doubleClick({ 0, 0 }, 0);
    EXPECT_FLOAT_EQ(value(core("ML24")), 0);
    EXPECT_FLOAT_EQ(value(core("MR24")), 0);
    // The first click after the cycle moved the counter to 1. Without a target the second click
    // starts over at the defaults and leaves it at 1 again, not at 2.
    EXPECT_EQ(KT_View_MetaRange::getDoubleClickCounter(), 1);
}

TEST_F(MetaRangeTest, TypedSlotNumberBindsInEditMode)
{
    auto* fresh = add<KT_View_MetaRange>({ 0, 30, 207, 20 });
    fresh->setEditState(KT_ViewControl::kEditMode);
    // Two digits are needed, source then slot. "89" fails because the slots end at 8, while "87"
    // is slot 7 of source 8.
    struct Case {
        const char* text;
        const char* upper; // null: nothing bound
    } cases[] = { { "9", nullptr }, { "89", nullptr }, { "x", nullptr }, { "23", "ML23" }, { "87", "ML87" } };
    for (const Case& c : cases) {
        // Unbinds the ports so that a name bound in an earlier round cannot pass for the result of
        // this one.
        fresh->connectParameterPort(0, nullptr);
        fresh->connectParameterPort(2, nullptr);
        int asked = 0;
        viewMan->textChooser = [&](KT_ViewControl* control, const char*) -> std::optional<std::string> {
            // Counts a request only when it comes from this strip, then answers with the case's
            // text in place of a dialog.
            asked += control == fresh;
            return std::string(c.text);
        };
        fresh->doubleClick({ 0, 0 }, 0);
        EXPECT_EQ(asked, 1);
        const KT_parameter* bound = fresh->getParamInfo(0);
        if (c.upper) {
            ASSERT_NE(bound, nullptr) << c.text;
            EXPECT_STREQ(bound->shortName, c.upper);
            // Skipping the two letters of "ML23" leaves "23", so the target port must follow the
            // same slot as the depth.
            EXPECT_STREQ(fresh->getParamInfo(2)->shortName, ("MT" + std::string(c.upper + 2)).c_str());
        } else {
            EXPECT_EQ(bound, nullptr) << c.text;
        }
    }
}

namespace {
class XYGroupTest : public PadsFixture {};
} // namespace

TEST_F(XYGroupTest, PadsScalesAndSelectorMatchTheGolden)
{
    KtXYSample::build(*viewMan);
    EXPECT_TRUE(treeMatchesGolden(*viewMan, KtXYSample::kWidth, KtXYSample::kHeight, "xy.png"));
}

namespace {
// The five controls bound into the registry before the editor fills it.
class PadRegistryTest : public PadsFixture {
protected:
    void SetUp() override
    {
        // The types are registered before the base SetUp builds the view, so they are already in
        // the registry when the rest is filled in.
        KT_View_XY::registerType();
        KT_View_MetaRange::registerType();
        KT_View_MultiXY::registerType();
        KT_View_Scale4::registerType();
        KT_View_SegmentSelector::registerType();
        PadsFixture::SetUp();
    }
};
} // namespace

TEST_F(PadRegistryTest, TypeNamesCreateTheirControlsAtTheirDefaultSizes)
{
    struct Case {
        const char* name;
        float width, height;
    } cases[] = { { "XY", 167, 167 }, { "MetaRange", 167, 167 }, { "MultiXY", 128, 128 }, { "Scale4", 132, 68 },
        { "SegmentSelector", 256, 64 } };
    for (const Case& c : cases) {
        KT_ControlTypeRecord* record = getControlsRegistrar()->findControlTypeInfo(c.name);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->defaultWidth, c.width) << c.name;
        EXPECT_EQ(record->defaultHeight, c.height) << c.name;
        const float bounds[4] = { 0, 0, c.width, c.height };
        // The creator takes x, y, width and height as four floats and returns a more general type,
        // hence the cast. No parent is given, so the test deletes the control itself.
        auto* control = dynamic_cast<KT_ViewControl*>(record->creator(viewMan.get(), bounds));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_STREQ(control->getTypeName(), c.name);
        delete control;
    }
}
