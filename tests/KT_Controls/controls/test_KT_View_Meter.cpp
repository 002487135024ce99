/*
 * Checks the meter control along the path its data takes: a test writes a value or a block of
 * bytes into the engine, a call of timer() lets the meter fetch it and decide on a redraw, and
 * draw() turns what was fetched into drawing calls. Small subclasses of the meter, the graphic and
 * the recording context note what happens on the way. Tests that are only about geometry skip the
 * engine and hand the value to the meter directly. The rest covers copying, setup lines, the edit
 * menu and creation by type name.
 */
#include "KT_AudioObject.h"
#include "KT_Colour.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_RecordingContext.h"
#include "KT_View_Meter.h"

#include "ViewFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A meter that counts its redraw requests.
class CountingMeter : public KT_View_Meter {
public:
    using KT_View_Meter::KT_View_Meter;
    // Overriding the virtual method also catches requests the meter makes from inside its own
    // timer(). The call is passed on, so the meter behaves as usual.
    void invalidate() override
    {
        ++redraws;
        KT_View_Meter::invalidate();
    }
    // Runs on from the moment of creation; a test sets it to 0 just before the step it wants to
    // observe.
    int redraws = 0;
};

// A graphic that records the rectangles and frame positions it is drawn at.
class Cell : public KT_Graphic {
public:
    Cell(KT_IViewServices* viewMan, float width, float height)
        : KT_Graphic(viewMan, 0)
    {
        setWidth(width);
        setHeight(height);
    }
    // Draws nothing and leaves the context untouched; a test reads the rectangle and the frame
    // position from the list instead.
    void drawFrame(KT_Context*, const KT_Rect& rect, int, int, float value, float, float) override
    {
        drawn.push_back({ rect, value });
    }
    struct Drawn {
        KT_Rect rect;
        float value;
    };
    // In call order and never cleared, so a second draw would append to the first.
    std::vector<Drawn> drawn;
};

// A recording context that also names the colours selected by pointer.
class ColourRecording : public KT_RecordingContext {
public:
    // Covers selection by pointer, where the name is known. A null colour is logged as "none"
    // rather than dereferenced.
    void setColour(KT_Colour* colour) override
    {
        log.push_back(std::string("colour ") + (colour ? colour->getName() : "none"));
        KT_RecordingContext::setColour(colour);
    }
    void fillRect(const KT_Rect& r) override
    {
        char text[96];
        // %g drops trailing zeros, so the expected texts read "50.5" and "1", not "50.500000" and
        // "1.000000".
        std::snprintf(text, sizeof text, "fillRect %g %g %g %g", double(r.x), double(r.y), double(r.w), double(r.h));
        log.push_back(text);
        KT_RecordingContext::fillRect(r);
    }
    // Separate from the base's calls(): it holds colour selections by pointer and filled
    // rectangles, in the order they were made.
    std::vector<std::string> log;
};

class Meters : public ViewFixture {
protected:
    // The type is registered so that createControl("Meter") can find it, and this happens before
    // the base fixture sets itself up.
    void SetUp() override
    {
        KT_View_Meter::registerType();
        ViewFixture::SetUp();
    }
    // Makes a meter without any parameter. The default of 103 by 16 leaves 101 by 14 inside a
    // one-pixel frame, the numbers the bar and lamp tests calculate with.
    CountingMeter* meter(const KT_Rect& bounds = { 0, 0, 103, 16 }, KT_ViewControl* parent = nullptr)
    {
        auto* m = new CountingMeter(viewMan.get(), &bounds);
        if (parent)
            parent->addControl(m, -1, false);
        else
            viewMan->addControl(m, nullptr);
        // Needed for every test that ticks: an invisible meter does not poll.
        m->setVisible(true, -1, false);
        m->setEditState(0);
        return m;
    }
    CountingMeter* valueMeter(const KT_Rect& bounds = { 0, 0, 103, 16 }, KT_ViewControl* parent = nullptr)
    {
        CountingMeter* m = meter(bounds, parent);
        m->connectParameterPort(KT_View_Meter::kPortValue, param("Meter"));
        return m;
    }
    // The engine writes its meters itself; the editor cannot set them.
    void setMeter(float v)
    {
        // Module index and index in the module lead to the engine's own float, which is
        // overwritten in place. Nothing is announced to the view, so the meter learns of it at its
        // next timer().
        const KT_parameter* p = param("Meter");
        *static_cast<float*>(engine->getModule(p->moduleIndex)->getParameterPointer(p->indexInModule)) = v;
    }
    // Sets the engine's value and ticks; whether the meter asked for a redraw.
    bool tickTo(CountingMeter* m, float v)
    {
        setMeter(v);
        // Cleared right before the tick, so requests from creating or configuring the meter do not
        // count.
        m->redraws = 0;
        m->timer();
        return m->redraws > 0;
    }
    // Builds a graphic of the given number of 10 by 10 cells, named frame00, frame01 and so on,
    // and hands it to the view manager.
    KT_MultiFrameGraphic* strip(int frames)
    {
        auto* g = new KT_MultiFrameGraphic(viewMan.get(), 0);
        for (int i = 0; i < frames; ++i) {
            auto* frame = new Cell(viewMan.get(), 10, 10);
            char name[16];
            std::snprintf(name, sizeof name, "frame%02d", i);
            frame->setName(name);
            g->add(frame);
        }
        viewMan->addGraphic(g);
        return g;
    }
    // The number reads red, green, blue, alpha from the top byte down: 0xff8000ff is selected as
    // 1, 0.501961, 0, 1.
    KT_Colour* colour(const char* name, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    }
    // For this parameter the value is a pointer to a block of bytes. The const is cast away so
    // that a test can change the block in place, as the engine would.
    uint8_t* record() { return static_cast<uint8_t*>(const_cast<void*>(viewInterface->getParameterValue(param("Record")->ParamID))); }
    // Fills the block with eight bytes followed by a 32-bit divisor at offset 8. Bytes not given
    // stay 255: { 50, 255, 100 } with 100 becomes 50, 255, 100, five times 255, then the divisor.
    // More than eight bytes would run into the divisor, so callers must stay within that.
    void writeRecord(std::initializer_list<int> bytes, int32_t divisor)
    {
        uint8_t* r = record();
        std::memset(r, 255, 8);
        int i = 0;
        for (int b : bytes)
            r[i++] = uint8_t(b);
        std::memcpy(r + 8, &divisor, 4);
    }
};

TEST_F(Meters, RedrawsOnlyWhenTheFrameOrTheValueVisiblyChanges)
{
    // With ten frames, 0.51 and 0.54 show the same frame and 0.62 the next. Without frames the
    // inner width of 101 pixels counts: a step of 0.005 is about half a pixel, 0.02 about two.
    const struct {
        int frames;
        float from, to;
        bool redraw;
    } cases[] = {
        { 10, 0.51f, 0.54f, false },
        { 10, 0.51f, 0.62f, true },
        { 0, 0.500f, 0.505f, false },
        { 0, 0.500f, 0.52f, true },
    };
    for (const auto& c : cases) {
        CountingMeter* m = valueMeter();
        if (c.frames)
            m->setGraphic(strip(c.frames), 1);
        tickTo(m, c.from);
        // The second tick proves nothing unless the first value has really become the displayed
        // one.
        ASSERT_FLOAT_EQ(m->getDisplayedValue(), c.from);
        EXPECT_EQ(tickTo(m, c.to), c.redraw) << c.frames << " frames, " << c.from << " to " << c.to;
        // A change too small to see is not taken over either. The next value is compared with the
        // one last shown, so a slow drift adds up until it becomes visible.
        EXPECT_FLOAT_EQ(m->getDisplayedValue(), c.redraw ? c.to : c.from);
    }
}

TEST_F(Meters, ARunningLightRedrawsWhenItGoesOnOrOffAndWhileDimming)
{
    KT_Colour* lamp = colour("Lamp", 0xff8000ff);
    // Step and range of 0.25 make the lamp's window 0.25 to 0.5: 0.1 and 0.6 lie outside, 0.3 and
    // 0.4 inside. Dimming fades towards the upper end, so at 0.4 the alpha is (0.5 - 0.4) / 0.25 =
    // 0.4.
    const struct {
        float from, to;
        bool dimming, redraw, lit;
    } cases[] = {
        { 0.1f, 0.3f, false, true, true },
        { 0.3f, 0.4f, false, false, true },
        { 0.3f, 0.4f, true, true, true },
        { 0.4f, 0.6f, false, true, false },
    };
    for (const auto& c : cases) {
        CountingMeter* m = valueMeter();
        m->setColour(lamp, 2);
        m->setProperty("RunningLight", 0, "Yes");
        m->setProperty("runningStep", 0, "0.25");
        m->setProperty("runningRange", 0, "0.25");
        if (c.dimming)
            m->setProperty("Dimming", 0, "Yes");
        // Only brings the lamp to its starting state; the redraw this may cause is of no interest.
        tickTo(m, c.from);
        EXPECT_EQ(tickTo(m, c.to), c.redraw) << c.from << " to " << c.to << (c.dimming ? " dimming" : "");
        // Unlike a plain meter, a lamp takes over the new value even when no redraw is needed, as
        // from 0.3 to 0.4 without dimming.
        EXPECT_FLOAT_EQ(m->getDisplayedValue(), c.to);

        KT_RecordingContext context;
        m->draw(&context);
        // Lit: the inner rectangle in the lamp's colour, faded across the window with "Dimming".
        const std::vector<std::string> expected = c.lit
            ? std::vector<std::string> { c.dimming ? "setColourRGBA 1 0.501961 0 0.4" : "setColourRGBA 1 0.501961 0 1",
                  "fillRect 1 1 101 14" }
            : std::vector<std::string> {};
        std::vector<std::string> calls;
        for (const std::string& call : context.calls())
            if (call.rfind("fillPath", 0) != 0) // the rectangle's own path
                calls.push_back(call);
        EXPECT_EQ(calls, expected) << c.to;
    }
}

TEST_F(Meters, DuplicatingALampBuildsTheNextLampOfTheRow)
{
    CountingMeter* first = valueMeter();
    first->setProperty("RunningLight", 0, "Yes");
    first->setProperty("runningRange", 0, "0.25");
    first->setProperty("direction", 0, "vertical");
    first->setProperty("Dimming", 0, "Yes");
    first->setProperty("ModuleUpdate", 0, "Yes");
    // Gets no parameter of its own, so the binding found on it below must come from the copying.
    CountingMeter* next = meter();
    first->copySettingsTo(next);
    EXPECT_TRUE(next->isRunningLight());
    // The copy's window begins one range further on, where the first lamp's ends, so repeated
    // copying gives a row without gaps.
    EXPECT_FLOAT_EQ(next->getRunningStep(), 0.25f);
    EXPECT_FLOAT_EQ(next->getRunningRange(), 0.25f);
    EXPECT_EQ(next->getParamInfo(0), param("Meter"));
    EXPECT_TRUE(next->isVertical());
    EXPECT_TRUE(next->isDimming());
    // The one setting of the lamp that stays behind: the copy does not re-deliver the module's
    // parameters a second time.
    EXPECT_FALSE(next->hasModuleUpdate());

    // A plain meter passes its look on, not its binding.
    CountingMeter* plain = meter();
    plain->connectParameterPort(0, param("Meter"));
    CountingMeter* copy = meter();
    plain->copySettingsTo(copy);
    EXPECT_EQ(copy->getParamInfo(0), nullptr);
    EXPECT_FALSE(copy->isRunningLight());
}

TEST_F(Meters, ModuleUpdateRedeliversTheModulesOtherParametersOnAChange)
{
    CountingMeter* m = valueMeter();
    m->setProperty("ModuleUpdate", 0, "Yes");
    TestControl* intControl = make({ 0, 20, 10, 10 });
    intControl->connectParameterPort(0, param("Int"));
    TestControl* hiddenControl = make({ 0, 40, 10, 10 });
    hiddenControl->connectParameterPort(0, param("Level"));
    // Set on the parameter itself and after connecting, so the control stays bound and it is the
    // flag alone that keeps the new value from it.
    param("Level")->flags |= KT_parameter::kHidden;

    // The engine moves without telling the editor.
    engine->setParameterValue(param("Int")->ParamID, false, 7);
    engine->setParameterValue(param("Level")->ParamID, false, 0.9f);
    // The meter already stands at 0, so this tick finds no change and the control keeps its old 50
    // although the engine holds 7.
    tickTo(m, 0.0f);
    EXPECT_FLOAT_EQ(intControl->getValue(0), 50) << "an unchanged meter value re-delivers nothing";
    // The move to 0.3 sets off the delivery: 7 arrives, while the hidden Level stays at 0.5
    // despite the engine's 0.9.
    tickTo(m, 0.3f);
    EXPECT_FLOAT_EQ(intControl->getValue(0), 7);
    EXPECT_FLOAT_EQ(hiddenControl->getValue(0), 0.5f) << "hidden parameters are left alone";
    EXPECT_FLOAT_EQ(m->getDisplayedValue(), 0.3f);
}

TEST_F(Meters, BarsStartAtTheScalesZero)
{
    colour("Bar", 0x00ff00ff);
    // The inner area is 101 by 14 and starts at 1, 1. On a scale from -1 to 1 zero sits in the
    // middle, at x = 51.5; a value of 0.5 covers a quarter of the scale, 25.25 pixels, to the
    // right, and -0.5 as much to the left, from 26.25. Vertically zero lies at y = 8: positive
    // values rise 3.5 pixels to 4.5, negative ones hang down from 8.
    const struct {
        float min, max, value;
        bool vertical;
        const char* bar; // null: no bar
    } cases[] = {
        { 0, 1, 0.5f, false, "fillRect 1 1 50.5 14" },
        { -1, 1, 0.5f, false, "fillRect 51.5 1 25.25 14" },
        { -1, 1, -0.5f, false, "fillRect 26.25 1 25.25 14" },
        { -1, 1, 0, false, nullptr },
        { -1, 1, 0.5f, true, "fillRect 1 4.5 101 3.5" },
        { -1, 1, -0.5f, true, "fillRect 1 8 101 3.5" },
        { 0.5f, 0.5f, 0.5f, false, nullptr }, // a scale without width
    };
    for (const auto& c : cases) {
        // All cases share this parameter, so its range is set before the next meter is connected
        // to it.
        KT_parameter* p = param("Meter");
        p->min = c.min;
        p->max = c.max;
        CountingMeter* m = valueMeter();
        m->setColour(viewMan->findColour("Bar"), 2);
        if (c.vertical)
            m->setProperty("direction", 0, "vertical");
        m->setParameterValue(0, &c.value);
        ColourRecording context;
        m->draw(&context);
        const std::vector<std::string> expected
            = c.bar ? std::vector<std::string> { "colour Bar", c.bar } : std::vector<std::string> {};
        // Where no bar is due the log must be empty: not even the colour is selected.
        EXPECT_EQ(context.log, expected) << c.min << ".." << c.max << " at " << c.value;
    }
}

TEST_F(Meters, AHandleRidesTheValue)
{
    auto* handle = new Cell(viewMan.get(), 20, 10);
    viewMan->addGraphic(handle);
    CountingMeter* m = valueMeter({ 0, 0, 100, 10 });
    // Slot 2 takes the handle, while the frames of a strip go into slot 1.
    m->setGraphic(handle, 2);
    const float value = 0.25f;
    m->setParameterValue(0, &value);
    KT_RecordingContext context;
    m->draw(&context);
    ASSERT_EQ(handle->drawn.size(), 1u);
    // The handle keeps its width of 20, which leaves 100 - 20 = 80 pixels of travel; a quarter of
    // that puts its left edge at 20 and keeps it inside the meter at both ends of the scale.
    EXPECT_EQ(handle->drawn[0].rect, (KT_Rect { 20, 0, 20, 10 }));
    EXPECT_FLOAT_EQ(handle->drawn[0].value, 0.25f);
}

TEST_F(Meters, MultiMeterLinesSitAtTheirShareOfTheDivisor)
{
    KT_Colour* first = colour("First", 0xff0000ff);
    KT_Colour* third = colour("Third", 0x0000ffff);
    // A line is one pixel wide, so a width of 101 leaves 100 pixels of travel and a byte equal to
    // the divisor still lands inside, at 100.
    CountingMeter* m = meter({ 0, 0, 101, 16 });
    m->setColour(first, 2);
    m->setColour(third, 4);
    m->connectParameterPort(KT_View_Meter::kPortMultiMeter, param("Record"));
    // Each byte has its own colour, the first in slot 2 and the third in slot 4. The 255 between
    // them means no line, so nothing is drawn for it. 50 of 100 gives x = 50.
    writeRecord({ 50, 255, 100 }, 100);
    m->timer();
    ColourRecording context;
    m->draw(&context);
    EXPECT_EQ(context.log, (std::vector<std::string> { "colour First", "fillRect 50 0 1 16", "colour Third",
                               "fillRect 100 0 1 16" }));

    // Without a divisor the lines sit as for 254, and each draw says so.
    writeRecord({ 127 }, 0);
    // A quiet record is read on every fifth tick, so six ticks are enough for a read wherever the
    // countdown stands.
    for (int tick = 0; tick < 6; ++tick)
        m->timer();
    // Must exist before draw(), which writes the message. The line itself still appears: 127 / 254
    // * 100 = 50.
    LogCapture log;
    ColourRecording again;
    m->draw(&again);
    EXPECT_NE(log.take().find("div not set - 0"), std::string::npos);
    EXPECT_EQ(again.log, (std::vector<std::string> { "colour First", "fillRect 50 0 1 16" }));
}

TEST_F(Meters, AQuietRecordIsReadOnEveryFifthTickAChangingOneOnEvery)
{
    CountingMeter* m = meter();
    m->connectParameterPort(KT_View_Meter::kPortMultiMeter, param("Record"));
    writeRecord({ 1 }, 100);
    m->timer(); // read: changed
    // A change keeps the countdown at 0, so the very next tick reads again; the first read without
    // a change starts the pause.
    EXPECT_EQ(m->getPollCountdown(), 0);
    m->timer(); // read: quiet
    EXPECT_EQ(m->getPollCountdown(), KT_View_Meter::kQuietPollTicks);
    writeRecord({ 2 }, 100);
    for (int tick = 0; tick < 4; ++tick) {
        m->redraws = 0;
        m->timer();
        // The engine already holds 2; the cache shows that these ticks did not look.
        EXPECT_EQ(m->getCachedBytes()[0], 1) << "not read on tick " << tick;
        EXPECT_EQ(m->redraws, 0);
    }
    m->timer(); // the fifth
    EXPECT_EQ(m->getCachedBytes()[0], 2);
    EXPECT_EQ(m->redraws, 1);
    EXPECT_FLOAT_EQ(m->getDisplayedValue(), 0) << "a record is no displayed value";

    // An invisible meter does not poll.
    writeRecord({ 3 }, 100);
    // The last read found a change, so the next tick would read at once. That the cache keeps 2 is
    // therefore due to the meter being invisible and not to the countdown.
    m->setVisible(false, -1, false);
    m->timer();
    EXPECT_EQ(m->getCachedBytes()[0], 2);
}

TEST_F(Meters, SurroundCellsShowTheHighNibbleAboveAndTheLowBelow)
{
    auto* cells = new Cell(viewMan.get(), 4, 4);
    viewMan->addGraphic(cells);
    CountingMeter* m = meter({ 0, 0, 57, 16 });
    m->setGraphic(cells, 1);
    m->connectParameterPort(KT_View_Meter::kPortSurroundVU, param("Record"));
    // Each nibble is shown as a share of 15: 0xF0 gives 1 above and 0 below, 0x5A gives 5 / 15 and
    // 10 / 15. The other six bytes stay 255 and are drawn too, which makes sixteen cells.
    writeRecord({ 0xF0, 0x5A }, 0);
    m->timer();
    KT_RecordingContext context;
    m->draw(&context);
    ASSERT_EQ(cells->drawn.size(), 16u);
    // A cell takes half the meter's height, 8 pixels, not the graphic's own 4. Cells come in
    // pairs, upper then lower, and the next byte follows 8 pixels to the right.
    EXPECT_EQ(cells->drawn[0].rect, (KT_Rect { 0, 0, 8, 8 }));
    EXPECT_FLOAT_EQ(cells->drawn[0].value, 1.0f);
    EXPECT_EQ(cells->drawn[1].rect, (KT_Rect { 0, 8, 8, 8 }));
    EXPECT_FLOAT_EQ(cells->drawn[1].value, 0.0f);
    EXPECT_EQ(cells->drawn[2].rect, (KT_Rect { 8, 0, 8, 8 }));
    EXPECT_FLOAT_EQ(cells->drawn[2].value, 5.0f / 15.0f);
    EXPECT_FLOAT_EQ(cells->drawn[3].value, 10.0f / 15.0f);
}

TEST_F(Meters, TheEnginesLevelsRecordFeedsASurroundMeter)
{
    KT_parameter* levels = nullptr;
    // Searches by short name because the module is not known beforehand, and stops at the first
    // hit. The loop sees const information; findParameter supplies the pointer that can be
    // connected.
    for (int i = 0; i < viewInterface->getNumParameters() && !levels; ++i) {
        const KT_parameter* p = viewInterface->getParamInfo(i, false);
        if (p && std::strcmp(p->shortName, "Levels") == 0)
            if (const KT_ModuleInfo* module = viewInterface->getModuleInfo(p->moduleIndex))
                levels = viewInterface->findParameter(module->shortNames, "Levels");
    }
    ASSERT_NE(levels, nullptr);
    CountingMeter* m = meter();
    m->connectParameterPort(KT_View_Meter::kPortSurroundVU, levels);
    // Makes sure the port took the parameter; otherwise the comparison of bytes below would not be
    // about this record.
    ASSERT_EQ(m->getParamInfo(KT_View_Meter::kPortSurroundVU), levels);
    m->timer();
    const auto* block = static_cast<const uint8_t*>(viewInterface->getParameterValue(levels->ParamID));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(m->getCachedBytes(), block, 8), 0);
}

TEST_F(Meters, SettingsGoOutAsSetupLinesAndComeBack)
{
    CountingMeter* m = valueMeter();
    m->setName("Lamp");
    const std::string plain = written([&](std::FILE* f) { m->outputSetup(f); });
    // The direction is written even for a meter left as it was, while a flag gets a line only once
    // it is on.
    EXPECT_NE(plain.find("\nPROPERTY control='Lamp' name='direction' id='0' value='horizontal'"), std::string::npos);
    EXPECT_EQ(plain.find("RunningLight"), std::string::npos);

    for (const char* name : { "ModuleUpdate", "Dimming", "RunningLight" })
        m->setProperty(name, 0, "No"); // any value switches a flag on
    m->setProperty("direction", 0, "vertical");
    m->setProperty("runningStep", 0, "0.5");
    m->setProperty("runningRange", 0, "0.125");
    m->setProperty("runningRange", 0, "wide"); // not a number: unchanged
    const std::string full = written([&](std::FILE* f) { m->outputSetup(f); });
    // Step and range go out with two decimals, so 0.125 is written as 0.12 while the meter itself
    // keeps 0.125.
    EXPECT_NE(full.find("\nPROPERTY control='Lamp' name='direction' id='0' value='vertical'"
                        "\nPROPERTY control='Lamp' name='ModuleUpdate' id='0' value='Yes'"
                        "\nPROPERTY control='Lamp' name='Dimming' id='0' value='Yes'"
                        "\nPROPERTY control='Lamp' name='RunningLight' id='0' value='Yes'"
                        "\nPROPERTY control='Lamp' name='runningStep' id='0' value='0.50'"
                        "\nPROPERTY control='Lamp' name='runningRange' id='0' value='0.12'"),
        std::string::npos)
        << full;
    EXPECT_FLOAT_EQ(m->getRunningRange(), 0.125f);
}

TEST_F(Meters, TheEditMenuTogglesTheFourSettings)
{
    CountingMeter* m = valueMeter();
    m->setProperty("Dimming", 0, "Yes");
    std::vector<KT_MenuItem> shown;
    std::vector<std::string> texts;
    // Stands in for the user: it receives the items and returns the index of the chosen one, or -1
    // for none. Texts are copied into strings, as an item holds just a pointer, and null becomes
    // an empty text. Recording ends at the chosen item, so the texts run up to RunningLight.
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        shown.assign(items.begin(), items.end());
        for (size_t i = 0; i < items.size(); ++i) {
            texts.push_back(items[i].text ? items[i].text : "");
            if (texts.back() == "RunningLight")
                return int(i);
        }
        return -1;
    });
    m->performEditMenu({ 1, 1 }, true);
    EXPECT_TRUE(m->isRunningLight());
    // Guards the step back by five below, which needs at least that many texts; the sixth is the
    // meter's name at the top.
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts.front(), m->getName());
    const std::vector<std::string> tail(texts.end() - 5, texts.end());
    EXPECT_EQ(tail, (std::vector<std::string> { "-", "vertical", "ModuleUpdate", "Dimming", "RunningLight" }));
    const KT_MenuItem& dimming = shown[shown.size() - 2];
    // The upper half of the id carries the setting, 3 for Dimming as the third of the four, and
    // the lower half the command, 5.
    EXPECT_EQ(dimming.id, 0x30005);
    // The mask drops the lower 16 bits of the flags. Dimming was switched on above, so it is
    // checked, while vertical, three items from the end, is only checkable.
    EXPECT_EQ(dimming.flags & ~0xFFFF, KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked);
    EXPECT_EQ(shown[shown.size() - 4].flags & ~0xFFFF, KT_ViewMan::kFlagCheckable);
    EXPECT_EQ(shown[shown.size() - 5].flags & KT_ViewMan::kFlagSeparator, KT_ViewMan::kFlagSeparator);

    // Values outside 1 to 4 of the command change nothing.
    KT_MenuItem stray;
    // The same command 5 as the real items, but with setting 5. It is still reported as handled,
    // so it goes no further, and both flags stay on.
    stray.id = 0x50005;
    EXPECT_TRUE(m->handleMenuItem({ 0, 0 }, KT_ViewControl::kEditMenuTag, 3, &stray));
    EXPECT_TRUE(m->isRunningLight());
    EXPECT_TRUE(m->isDimming());
}

TEST_F(Meters, TheRegistryMakesMetersAtTheirDefaultSize)
{
    // The new control is not added to the view manager, so the test deletes it itself at the end.
    KT_ViewControl* control = viewMan->createControl("Meter", nullptr);
    ASSERT_NE(dynamic_cast<KT_View_Meter*>(control), nullptr);
    EXPECT_EQ(control->getPosition()->w, 103);
    EXPECT_EQ(control->getPosition()->h, 16);
    // A meter only displays: it does not take a click inside its area.
    EXPECT_FALSE(control->mouseDown({ 1, 1 }, 0));
    delete control;
}

TEST_F(Meters, InTheUIEditorTheTogglesFollowTheBaseItems)
{
    // A skin below the edit root, so that the edit-mode switch reaches it.
    make({ 0, 0, 400, 400 });
    viewMan->clearSetup();
    CountingMeter* m = valueMeter({ 0, 0, 103, 16 }, make({ 0, 0, 300, 300 }, viewMan->getEditRoot()));
    // Switched on after the meter is in place below the skin, so that the change reaches it too.
    viewMan->setEditMode(true);
    std::vector<std::string> texts;
    auto chooseText = [&](const std::string& wanted) {
        texts.clear();
        // The chooser stays installed after chooseText has returned, so it keeps its own copy of
        // the wanted text; texts belongs to the test and can be held by reference. Unlike the
        // chooser above it goes through all items before returning, so the last text is really the
        // menu's last.
        viewMan->setMenuChooser([&texts, wanted](std::span<const KT_MenuItem> items) {
            int chosen = -1;
            for (size_t i = 0; i < items.size(); ++i) {
                texts.push_back(items[i].text ? items[i].text : "");
                if (chosen < 0 && texts.back() == wanted)
                    chosen = int(i);
            }
            return chosen;
        });
    };
    chooseText("ModuleUpdate");
    m->performEditMenu({ 1, 1 }, true);
    EXPECT_TRUE(m->hasModuleUpdate());
    const auto at = [&](const char* text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
    EXPECT_LT(at("Rename Control"), at("vertical"));
    EXPECT_EQ(texts.back(), "RunningLight");

    // The base's own commands still reach the base.
    viewMan->textChooser = [](KT_ViewControl*, const char*) { return std::optional<std::string>("Peak Lamp"); };
    // The new name comes from textChooser, which answers in place of the text prompt. ModuleUpdate
    // must still be on afterwards, which shows that the rename did not toggle it.
    chooseText("Rename Control");
    m->performEditMenu({ 1, 1 }, true);
    EXPECT_STREQ(m->getName(), "Peak Lamp");
    EXPECT_TRUE(m->hasModuleUpdate());
}

} // namespace
