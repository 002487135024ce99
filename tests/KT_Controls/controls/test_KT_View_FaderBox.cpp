/*
 * Exercises a box of parallel faders through its public interface: hit testing, mouse edits, the
 * highlighted step, bar geometry, drawing and saved setup. Port 0 carries the step to highlight
 * and port n + 1 carries fader n, so binding port 1 drives fader 0. Mouse results are read back
 * from the engine or the box, while drawing goes to a recording context whose calls are compared
 * as text. The tests call timer() after changing the step parameter, because that is when the box
 * picks up the highlight. The pixel positions build on the fixed bounds set by box().
 */
#include "KT_Colour.h"
#include "KT_RecordingContext.h"
#include "KT_View_FaderBox.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

class FaderBoxes : public ViewFixture {
protected:
    void SetUp() override
    {
        // Creating a "FaderBox16" by name, as the last test does, relies on this registration.
        KT_View_FaderBox::registerType();
        ViewFixture::SetUp();
    }
    /** A 161 x 103 box at (10, 5), visible and out of edit mode. */
    KT_View_FaderBox* box(int count = 16)
    {
        // A border of one pixel leaves an interior of 159 x 101, the two sizes that the expected
        // fractions divide by.
        const KT_Rect bounds { 10, 5, 161, 103 };
        auto* b = new KT_View_FaderBox(viewMan.get(), &bounds, count);
        viewMan->addControl(b, nullptr);
        b->setVisible(true, -1, false);
        b->setEditState(0);
        return b;
    }
    // rgba holds red in the top byte and alpha in the lowest, so 0xe02020ff has a red of 224 / 255
    // = 0.878.
    KT_Colour* colour(const char* name, uint32_t rgba)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    }
};

TEST_F(FaderBoxes, ColumnsAndTheirGapsTakePresses)
{
    KT_View_FaderBox* b = box();
    b->connectParameterPort(1, param("Level"));
    b->connectParameterPort(2, param("Width"));
    struct Case {
        float dx;
        int fader;
    };
    // Columns of 159 / 16 = 9.9375 pixels from x + 1.5; the last pixel of each is a gap.
    const Case cases[] = { { 1.5f, 0 }, { 10, 0 }, { 11, -1 }, { 11.4f, -1 }, { 11.4375f, 1 }, { 20.3f, 1 },
        { 1.4f, -1 }, { 160.9f, -1 }, { 151.0f, 15 } };
    for (const Case& c : cases) {
        float fraction = -1;
        EXPECT_EQ(b->faderAt({ 10 + c.dx, 50 }, fraction), c.fader) << c.dx;
    }
    // The fraction runs from the inner bottom (0) to the inner top (1), clamped.
    ASSERT_TRUE(b->mouseDown({ 10 + 5, 5 + 1 + 101 * 0.25f }, 0));
    EXPECT_FLOAT_EQ(engineValue("Level"), 0.75f);
    b->mouseDrag({ 10 + 5, -50 }, 0);
    EXPECT_FLOAT_EQ(engineValue("Level"), 1);
    b->mouseDrag({ 10 + 11, 200 }, 0); // in the gap: nothing
    EXPECT_FLOAT_EQ(engineValue("Level"), 1);
    // The fader is looked up again at the release point: 15 lies between 11.4375 and 20.375, hence
    // fader 1, and y 200 clamps to the fraction 0.
    b->mouseUp({ 10 + 15, 200 }, 0); // the release applies once more, in fader 1
    EXPECT_FLOAT_EQ(engineValue("Width"), 0);
    EXPECT_FLOAT_EQ(b->getFaderValue(1), 0);

    // Unbound faders still move; Control is left to the context menu.
    b->mouseDown({ 10 + 105, 5 + 1 }, 0);
    float fraction = 0;
    // (105 - 1.5) / 9.9375 is 10.4, so this is fader 10, whose port 11 has no parameter.
    const int unbound = b->faderAt({ 10 + 105, 5 + 1 }, fraction);
    ASSERT_EQ(unbound, 10);
    EXPECT_FLOAT_EQ(b->getFaderValue(unbound), 1);
    EXPECT_FALSE(b->mouseDown({ 10 + 5, 50 }, KT_ViewControl::kModControl));

    // Rows when horizontal: the fraction runs left to right.
    b->setProperty("direction", 0, "horizontal");
    EXPECT_FALSE(b->isVertical());
    EXPECT_EQ(b->faderAt({ 10 + 40, 5 + 1.5f }, fraction), 0);
    // Along the fader the origin is the one-pixel border, 40 - 1 = 39, whereas the rows across it
    // start at 1.5.
    EXPECT_NEAR(fraction, 39.0f / 159, 1e-5);
    EXPECT_EQ(b->faderAt({ 10 + 40, 5 + 1.5f + 101 / 16.0f - 0.5f }, fraction), -1); // past row 0, before row 1
    EXPECT_EQ(b->faderAt({ 10 + 40, 5 + 1.5f + 101 / 16.0f }, fraction), 1);
}

TEST_F(FaderBoxes, TheHiliteStepFollowsThePortModuloTheCount)
{
    KT_View_FaderBox* b = box();
    KT_parameter* step = param("Int");
    // The range must reach below zero for the negative cases to get to the box.
    step->min = -100;
    b->connectParameterPort(0, step);
    // The remainder keeps the sign of the value: 17 % 16 is 1, but -17 % 16 is -1 rather than 15.
    const std::pair<float, int> cases[] = { { 17, 1 }, { 33, 1 }, { 15, 15 }, { -1, -1 }, { -17, -1 }, { 0, 0 } };
    for (auto [value, marked] : cases) {
        engine->setParameterValue(step->ParamID, false, value);
        b->timer();
        EXPECT_EQ(b->getHiliteStep(), marked) << value;
    }
    KT_View_FaderBox* four = box(4);
    four->connectParameterPort(0, step);
    engine->setParameterValue(step->ParamID, false, 6);
    four->timer();
    EXPECT_EQ(four->getHiliteStep(), 2);
    EXPECT_EQ(four->getNumPorts(), 5);
    EXPECT_EQ(four->getCreator(), nullptr); // only the box of sixteen clones through the registry
}

TEST_F(FaderBoxes, BarsGrowFromTheZeroLineAndAMarkedEmptyBarShowsOnePixel)
{
    KT_View_FaderBox* b = box();
    KT_parameter* bipolar = param("Float");
    bipolar->min = -1;
    bipolar->max = 1;
    // Four ports share one parameter, yet each fader holds its own value, set below through the
    // box and not through the engine.
    b->connectParameterPort(1, bipolar);
    b->connectParameterPort(2, bipolar);
    b->connectParameterPort(3, bipolar);
    b->connectParameterPort(4, bipolar);
    const float zero = 0, half = 0.5f, minusHalf = -0.5f;
    b->setParameterValue(1, &zero);
    b->setParameterValue(2, &zero);
    b->setParameterValue(3, &half);
    b->setParameterValue(4, &minusHalf);
    const KT_Rect cell = b->cellOf(0);
    const float top = cell.y + 1, height = cell.h - 2;
    // On a range of -1 to 1 the value 0 lies halfway up the interior.
    const float mid = top + height / 2;

    EXPECT_FLOAT_EQ(b->barOf(0).h, 0); // unmarked at 0: empty
    KT_parameter* step = param("Int");
    b->connectParameterPort(0, step);
    engine->setParameterValue(step->ParamID, false, 1);
    b->timer();
    ASSERT_EQ(b->getHiliteStep(), 1);
    const KT_Rect marked = b->barOf(1);
    // Fader 1 has the value 0 and would be empty like fader 0; the mark gives it one pixel,
    // centred on the zero line.
    EXPECT_FLOAT_EQ(marked.h, 1);
    EXPECT_FLOAT_EQ(marked.y, mid - 0.5f);
    const KT_Rect up = b->barOf(2);
    EXPECT_FLOAT_EQ(up.y + up.h, mid);
    // 0.5 out of a range of 2 is a quarter of the interior height.
    EXPECT_FLOAT_EQ(up.h, height / 4);
    EXPECT_FLOAT_EQ(b->barOf(3).y, mid); // negative values hang below the zero line

    KT_RecordingContext context;
    b->setColour(colour("fbValue", 0x20a020ff), 2);
    b->setColour(colour("fbHilite", 0xe02020ff), 3);
    b->draw(&context);
    const auto& calls = context.calls();
    char markedCall[96];
    // The text has to match the recorder's number format exactly, since the call is looked up by
    // string equality.
    std::snprintf(markedCall, sizeof markedCall, "fillRect %g %g %g %g", double(marked.x), double(marked.y),
        double(marked.w), double(marked.h));
    const auto at = std::find(calls.begin(), calls.end(), std::string(markedCall));
    ASSERT_NE(at, calls.end()) << markedCall;
    ASSERT_NE(at, calls.begin());
    EXPECT_EQ((at - 1)->rfind("setColourRGBA 0.87", 0), 0u) << *(at - 1); // the "Hilite" colour
    int fills = 0;
    for (const std::string& c : calls)
        fills += c.rfind("fillRect", 0) == 0;
    // The three are the marked pixel of fader 1 and the bars of faders 2 and 3.
    EXPECT_EQ(fills, 3); // fader 0's empty bar is not filled; 4 to 15 are unbound at 0 on 0..1

    // A zero-width range draws no bar rather than dividing by zero.
    bipolar->min = bipolar->max = 1;
    b->connectParameterPort(5, bipolar);
    EXPECT_FLOAT_EQ(b->barOf(4).h, 0);
    bipolar->min = -10;
    bipolar->max = 10;
}

TEST_F(FaderBoxes, DirectionSetupAndTheEditMenu)
{
    KT_View_FaderBox* b = box();
    b->setName("Steps");
    std::string lines = written([&](std::FILE* f) { b->outputSetup(f); });
    EXPECT_NE(lines.find("\nPROPERTY control='Steps' name='direction' id='0' value='vertical'"), std::string::npos)
        << lines;
    // An unknown word is accepted as horizontal, and is saved as 'horizontal' rather than as it
    // was given.
    b->setProperty("direction", 0, "sideways");
    EXPECT_FALSE(b->isVertical());
    lines = written([&](std::FILE* f) { b->outputSetup(f); });
    EXPECT_NE(lines.find("value='horizontal'"), std::string::npos);

    // Stays -1 if the menu has no "vertical" entry, so the later check for 0 proves that the entry
    // was there and unticked.
    int checked = -1;
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].text && std::string(items[i].text) == "vertical") {
                checked = (items[i].flags & KT_ViewMan::kFlagChecked) != 0;
                return int(i);
            }
        return -1;
    });
    b->performEditMenu({ 20, 20 }, true);
    // The chooser refers to a local variable, so it is removed before the test returns.
    viewMan->setMenuChooser({});
    EXPECT_EQ(checked, 0);
    EXPECT_TRUE(b->isVertical());

    KT_ViewControl* made = viewMan->createControl("FaderBox16", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "FaderBox16");
    EXPECT_EQ(made->getPosition()->w, 161);
    EXPECT_EQ(made->getPosition()->h, 103);
    EXPECT_EQ(made->getNumPorts(), 17);
    EXPECT_TRUE(made->isTimerClient());
    // The control was never handed to addControl, so the test frees it.
    delete made;
}

} // namespace
