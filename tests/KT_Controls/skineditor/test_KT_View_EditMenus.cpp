// The value cell: binding, commit and refresh, mouse and wheel, drops, the
// edit-state rename message and an owner going away.

#include "SkinFixture.h"

#include "KT_Colour.h"
#include "KT_View_Property.h"

#include <cstring>

namespace {

// Exercises the value cell over each kind of target it can be bound to: integers, texts, colour
// components, colour slots and property records. A test binds a cell to a field of its own or of
// an owner, acts on it with clicks, drags, the wheel or a drop, and checks both the field and the
// shown text. Changes made behind the cell's back reach its text only through a refresh, which the
// tests trigger with timer or a message. This table gives the two names for a switch, whose index
// is the stored value.
constexpr char kOffOn[2][32] = { "off", "on" };

} // namespace

using EditMenus = SkinFixture;

TEST_F(EditMenus, SwitchCellShowsItsNameAndTogglesWithoutAMenu)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    owner->number = 1;
    KT_View_EditMenus* c = cell();
    c->bindInt(owner, "show Grid", &owner->number, kOffOn, 0, 1);
    EXPECT_EQ(c->shownText(), "on");
    // The press returns false and opens no menu: with two values the click itself is the whole
    // change.
    auto items = shown([&] { EXPECT_FALSE(c->mouseDown({ 12, 12 }, 0)); });
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(owner->number, 0);
    EXPECT_EQ(c->shownText(), "off");
    c->mouseDown({ 12, 12 }, 0);
    EXPECT_EQ(owner->number, 1);
    // One message for each of the two clicks, so the owner hears every commit.
    EXPECT_EQ(owner->count(KT_View_EditMenus::kMessageValueCommitted), 2);
}

TEST_F(EditMenus, IntegerDragStepsPerFivePixelsFromTheLastStep)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    owner->number = 10;
    KT_View_EditMenus* c = cell();
    c->bindInt(owner, nullptr, &owner->number, nullptr, 0, 100);
    EXPECT_TRUE(c->mouseDown({ 20, 100 }, 0));
    struct Step {
        float y;
        int expected;
    };
    // Every step taken moves the reference to the pointer. From 100 to 88 is 12 pixels, two steps,
    // and 88 becomes the reference. 85 is only 3 away and changes nothing, though it is 15 from
    // the press; 83 is 5 away and gives 13; going back to 100 is 17 pixels, three steps down to
    // 10.
    for (const Step& s : { Step { 88, 12 }, Step { 85, 12 }, Step { 83, 13 }, Step { 100, 10 } }) {
        c->mouseDrag({ 20, s.y }, 0);
        EXPECT_EQ(owner->number, s.expected) << s.y;
    }
}

TEST_F(EditMenus, CommitClampsMaximumFirstThenMinimum)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    KT_View_EditMenus* c = cell();
    struct Case {
        int low, high, start, wheel, stored;
    };
    // 30 + 5 is cut to 32 and 9 - 5 is raised to 8. In the last case 6 is first cut to 4 and then
    // raised to 8; clamping in the other order would end at 4. A wheel move of 0 still commits,
    // which is what applies the range there.
    const Case cases[] = {
        { 8, 32, 30, 5, 32 },
        { 8, 32, 9, -5, 8 },
        { 8, 4, 6, 0, 8 }, // a range upside down ends at the minimum
    };
    for (const Case& k : cases) {
        owner->number = k.start;
        c->bindInt(owner, nullptr, &owner->number, nullptr, k.low, k.high);
        c->mouseWheel(float(k.wheel), 0);
        EXPECT_EQ(owner->number, k.stored) << k.low << ".." << k.high << " from " << k.start;
    }
}

TEST_F(EditMenus, ColourComponentsScaleByTheirRange)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    KT_Colour* colour = new KT_Colour(viewMan.get(), "edited", 0x336699FF);
    viewMan->addColour(colour);
    KT_View_EditMenus* c = cell();

    colour->alpha = 0.5f;
    c->setColourChannel(owner, colour, iColourChannelSlider::kAlpha);
    // 0.5 * 255 is 127.5, shown rounded as 128. One wheel step then stores 129 / 255, so the
    // commit starts from the rounded number and not from the old alpha.
    EXPECT_EQ(c->value, 128);
    c->mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(colour->alpha, 129.0f / 255.0f);

    colour->updateHSV();
    colour->hue = 180;
    // Component 5 is the hue, which runs to 360 and is stored unscaled, so 180 shows as 180 and a
    // wheel step gives 181.
    c->bindColourComponent(owner, colour, 5);
    EXPECT_EQ(c->value, 180);
    EXPECT_EQ(c->maximum, 360);
    c->mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(colour->hue, 181.0f);

    // The refresh follows the colour when someone else changes it.
    colour->hue = 90;
    c->timer();
    EXPECT_EQ(c->value, 90);
    // Horizontal drags: one unit per pixel.
    c->mouseDown({ 10, 12 }, 0);
    c->mouseDrag({ 25, 40 }, 0);
    // The pointer went 15 to the right, so 90 becomes 105; the 28 pixels downwards count for
    // nothing.
    EXPECT_FLOAT_EQ(colour->hue, 105.0f);
    // The drag was sent straight to the cell and never got a mouse up, so the change is committed
    // to the undo history by hand.
    viewMan->commitUndo();
}

TEST_F(EditMenus, ColourComponentDragUndoesInOneStep)
{
    KT_Colour* colour = new KT_Colour(viewMan.get(), "edited", 0x808080FF);
    viewMan->addColour(colour);
    const float red = colour->red;
    KT_View_EditMenus* c = cell();
    c->setColourChannel(top, colour, iColourChannelSlider::kRed);
    vec2 down { 20, 15 };
    // The events go through the view manager this time, so that the press and release enclose the
    // drag as they do for a user.
    ASSERT_TRUE(viewMan->handleMouseDown(down, 0));
    vec2 drag { 40, 15 };
    viewMan->handleMouseDrag(drag);
    vec2 up { 60, 15 };
    viewMan->handleMouseDrag(up);
    viewMan->handleMouseUp(up);
    EXPECT_NEAR(colour->red, red + 40.0f / 255.0f, 1e-5);
    // One undo must pass over both moves, 20 units each, and land on the value from before the
    // press.
    viewMan->undo();
    EXPECT_FLOAT_EQ(colour->red, red);
    viewMan->redo();
    EXPECT_NEAR(colour->red, red + 40.0f / 255.0f, 1e-5);
}

TEST_F(EditMenus, TextIsShownCutTo62Characters)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    char buffer[100];
    std::memset(buffer, 'a', 80);
    buffer[80] = 0;
    KT_View_EditMenus* c = cell();
    c->bindText(owner, buffer, sizeof buffer, "Control");
    // Only the display is cut. The buffer keeps its 80 letters, and the cell was told its real
    // size.
    EXPECT_EQ(std::string(c->getDisplayText()), std::string(62, 'a'));
    std::strcpy(buffer, "renamed");
    c->timer();
    EXPECT_STREQ(c->getDisplayText(), "renamed");
}

TEST_F(EditMenus, RenameMessageInEditStateOnlyRedraws)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    char name[32] = "first";
    KT_View_EditMenus* c = cell();
    c->bindText(owner, name, 32, nullptr);
    // The buffer is changed directly, so the cell goes on showing its old copy until something
    // makes it read the name again.
    std::strcpy(name, "second");
    c->setEditState(KT_ViewControl::kEditMode);
    c->receiveMessage(owner, KT_ViewControl::kMessageRenameEnded, 0, nullptr);
    EXPECT_STREQ(c->getDisplayText(), "first");
    c->setEditState(0);
    c->receiveMessage(owner, KT_ViewControl::kMessageRenameEnded, 0, nullptr);
    EXPECT_STREQ(c->getDisplayText(), "second");
}

TEST_F(EditMenus, FloatPropertyDecimalsFollowTheStepAndDoubleClickResets)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    float amount = 0.25f;
    KT_View_EditMenus* c = cell();
    struct Case {
        float step;
        const char* text;
    };
    // Both texts have one decimal more than the step: 0.001 gives four and 0.1 gives two.
    for (const Case& k : { Case { 0.001f, "0.2500" }, Case { 0.1f, "0.25" } }) {
        KT_View_Property record = KT_View_Property::make("Amount", KT_View_Property::kFloat, &amount, 0, 1, 0.5f);
        record.step = k.step;
        c->bindProperty(owner, record);
        EXPECT_EQ(c->shownText(), k.text);
    }
    c->mouseWheel(2, 0);
    // The step left over from the last case is 0.1, so two wheel steps add 0.2 to 0.25. Ten more
    // would pass 1 and stop at the maximum, and the double click restores the default of 0.5 given
    // to make.
    EXPECT_FLOAT_EQ(amount, 0.45f);
    c->mouseWheel(10, 0);
    EXPECT_FLOAT_EQ(amount, 1.0f);
    c->doubleClick({ 12, 12 }, 0);
    EXPECT_FLOAT_EQ(amount, 0.5f);

    bool flag = false;
    c->bindProperty(owner, KT_View_Property::make("Flag", KT_View_Property::kBool, &flag, 0, 1, 0));
    EXPECT_EQ(c->shownText(), "NO");
    c->mouseDown({ 12, 12 }, 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(c->shownText(), "YES");
}

TEST_F(EditMenus, OnlyAColourSlotCellTakesAColourDrop)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    KT_Colour* colour = new KT_Colour(viewMan.get(), "dropped", 0xFF0000FF);
    viewMan->addColour(colour);
    KT_View_EditMenus* c = cell();
    c->bindColourSlot(owner, 1);
    EXPECT_FALSE(c->acceptsPaletteDrop("Graphic", { 0, 0 }));
    // The drop is made although it was refused, so dropPaletteItem has to check the kind itself
    // and leave the slot empty.
    c->dropPaletteItem(colour, "Graphic", { 0, 0 });
    EXPECT_EQ(owner->getColour(1), nullptr);
    ASSERT_TRUE(c->acceptsPaletteDrop("Colour", { 0, 0 }));
    c->dropPaletteItem(colour, "Colour", { 0, 0 });
    EXPECT_EQ(owner->getColour(1), colour);
    EXPECT_STREQ(c->getDisplayText(), "dropped");

    c->bindInt(owner, nullptr, &owner->number, nullptr, 0, 5);
    // Binding to an integer replaces the slot binding completely, so the cell stops accepting
    // colours.
    EXPECT_FALSE(c->acceptsPaletteDrop("Colour", { 0, 0 }));
    c->bindColourSlot(owner, 7);
    // A slot that yields no colour shows this placeholder, and a press on it opens no menu.
    EXPECT_STREQ(c->getDisplayText(), " . ");
    EXPECT_TRUE(shown([&] { EXPECT_FALSE(c->mouseDown({ 12, 12 }, 0)); }).empty());
}

TEST_F(EditMenus, ACellWhoseOwnerIsDeletedUnbinds)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    KT_View_EditMenus* c = cell();
    c->bindInt(owner, nullptr, &owner->number, nullptr, 0, 10);
    // The owner leaves the view before it is deleted, yet the cell still holds a pointer into it,
    // so the deletion has to reach the cell.
    owner->remove();
    delete owner;
    c->timer(); // would read the freed integer
    c->mouseWheel(1, 0);
    EXPECT_EQ(c->getOwner(), nullptr);
    EXPECT_EQ(c->boundInt, nullptr);
}

TEST_F(EditMenus, IterateIsToggledWrittenAndRead)
{
    KT_View_EditMenus* c = cell("stepper");
    shown([&] { c->performEditMenu({ 12, 12 }, true); }, "iterate");
    EXPECT_TRUE(c->iterate);
    EXPECT_NE(written([&](std::FILE* f) { c->outputProperties(f); })
                  .find("\nPROPERTY control='stepper' name='iterate' id='1' value='yes'"),
        std::string::npos);
    KT_View_EditMenus* other = cell("other");
    other->setProperty("iterate", 1, "no");
    // The property turns the flag on by being present, whatever its value, even "no". That is why
    // a cell with the flag off writes no line at all, as the end of the test checks.
    EXPECT_TRUE(other->iterate);
    shown([&] { c->performEditMenu({ 12, 12 }, true); }, "iterate");
    EXPECT_EQ(written([&](std::FILE* f) { c->outputProperties(f); }).find("iterate"), std::string::npos);
}

TEST_F(EditMenus, ScriptsCreateTheSkinEditorsControlsByTypeName)
{
    struct Case {
        const char* type;
        float width, height;
    };
    for (const Case& k : { Case { "EditMenus", 64, 12 }, Case { "NodeView", 240, 240 }, Case { "TreeGraph", 24, 24 } }) {
        KT_ViewControl* made = viewMan->createControl(k.type, nullptr);
        ASSERT_NE(made, nullptr) << k.type;
        EXPECT_STREQ(made->getTypeName(), k.type);
        EXPECT_FLOAT_EQ(made->getPosition()->w, k.width);
        EXPECT_FLOAT_EQ(made->getPosition()->h, k.height);
        // The control was created without a parent, so the test owns it and must delete it.
        delete made;
    }
}
