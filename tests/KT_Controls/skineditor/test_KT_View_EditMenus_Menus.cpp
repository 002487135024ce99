// The value cell's menus: the value menu, the colour menu's order and its last
// picked colour, the graphic and parameter menus and the colour clipboard.

#include "SkinFixture.h"

#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "KT_Graphic.h"
#include "KT_ModuleInfo.h"

namespace {

// The rows stand for the values 8 to 10 that the test binds, so the menu text of value v is
// kNames[v - 8]: 9 gives kNames[1], "nine".
constexpr char kNames[3][32] = { "eight", "nine", "ten" };

} // namespace

class EditMenuMenus : public SkinFixture {
protected:
    // Registers a colour with the view manager and returns the raw pointer for later checks;
    // nothing here deletes it. The second edit flag is the inverse of mutableColour, and passing
    // false is what moves "built in" to the "Standard" submenu below.
    KT_Colour* colour(const char* name, uint32_t rgba, bool mutableColour = true)
    {
        auto* c = new KT_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        c->setEditFlags(true, !mutableColour, false);
        return c;
    }
    // Puts plain text on the clipboard without going through the cell, as if it came from
    // elsewhere. A colour copied earlier through the cell stays available, which the paste test
    // relies on.
    void putText(const std::string& text)
    {
        auto session = viewMan->createCopySession();
        KT_Clipboard::Item item;
        item.addString(text, KT_Clipboard::kText);
        KT::Copy::getClipboard(session).addItem(item);
    }
};

TEST_F(EditMenuMenus, ValueMenuListsTheNamesAndChecksTheValue)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    owner->number = 8;
    KT_View_EditMenus* c = cell();
    c->bindInt(owner, nullptr, &owner->number, kNames, 8, 10);
    // With a name, shown() also picks that entry, so this one call both lists the menu and changes
    // the number from 8 to 9.
    auto items = shown([&] { c->mouseDown({ 12, 12 }, 0); }, "nine");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(owner->number, 9);
    // Opened again without a pick: the check mark has to follow the new value 9, which is entry 1,
    // and leave entry 0.
    items = shown([&] { c->mouseDown({ 12, 12 }, 0); });
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FALSE(items[0].flags & KT_ViewMan::kFlagChecked);
    EXPECT_TRUE(items[1].flags & KT_ViewMan::kFlagChecked);
}

TEST_F(EditMenuMenus, ColourMenuSortsColoursIntoStandardDefaultAndTop)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    // "zeta" is added before "Alpha" so that the sorted order differs from the order of adding.
    colour("zeta", 0x112233FF);
    colour("Alpha", 0x112233FF);
    colour("defaultPanel", 0x445566FF);
    colour("built in", 0x778899FF, false);
    KT_Colour* gradient = colour("ramp", 0x000000FF);
    // The element hangs under its gradient and is not added to the view manager itself. The menu
    // must offer "ramp" but not its element.
    auto* element = new KT_Colour(viewMan.get(), "ramp element", 0xFFFFFFFF);
    element->isElement = true;
    element->setEditFlags(true, false, false);
    gradient->add(element);
    KT_View_EditMenus* c = cell();
    c->bindColourSlot(owner, 0);
    auto items = shown([&] { c->mouseDown({ 12, 12 }, 0); });
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].text, "None");
    EXPECT_TRUE(has(items, "defaultPanel", "Default"));
    EXPECT_TRUE(has(items, "built in", "Standard"));
    EXPECT_TRUE(has(items, "zeta", ""));
    EXPECT_FALSE(has(items, "ramp element"));
    // Collects what lies outside the submenus, without separators and "None". Comparing the whole
    // list checks the order and also fails if a default or built-in colour turns up at the top
    // level.
    std::vector<std::string> topLevel;
    for (const ShownItem& s : items)
        if (s.in.empty() && s.text != "-" && s.text != "None")
            topLevel.push_back(s.text);
    EXPECT_EQ(topLevel, (std::vector<std::string> { "Alpha", "ramp", "zeta" }));
}

TEST_F(EditMenuMenus, ThePickedColourFollowsNoneInEveryCell)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    KT_Colour* picked = colour("picked", 0x10203040);
    KT_View_EditMenus* first = cell("first");
    first->bindColourSlot(owner, 0);
    // Only the pick matters here: it fills slot 0 and makes the colour the view manager's last
    // one, which the second cell then reads.
    shown([&] { first->mouseDown({ 12, 12 }, 0); }, "picked");
    EXPECT_EQ(owner->getColour(0), picked);
    EXPECT_STREQ(first->getDisplayText(), "picked");

    KT_View_EditMenus* second = cell("second");
    second->bindColourSlot(owner, 1);
    // The second cell is bound to another, still empty slot, so the entry after the separator can
    // only come from the shared last colour, not from the cell's own value.
    auto items = shown([&] { second->mouseDown({ 12, 12 }, 0); });
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0].text, "None");
    EXPECT_EQ(items[1].text, "-");
    EXPECT_EQ(items[2].text, "picked");

    // "None" clears more than slot 1: the shared last colour becomes null too.
    shown([&] { second->mouseDown({ 12, 12 }, 0); }, "None");
    EXPECT_EQ(viewMan->getLastColour(), nullptr);
    EXPECT_EQ(owner->getColour(1), nullptr);
}

TEST_F(EditMenuMenus, PasteTakesHexOnlyForASixOrEightDigitText)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    KT_Colour* source = colour("source", 0x336699FF);
    KT_Colour* target = colour("target", 0x000000FF);
    KT_View_EditMenus* c = cell();
    c->setColourChannel(owner, source, iColourChannelSlider::kRed);
    // The press with the control modifier opens the menu holding "copy" and "paste". Copying needs
    // the cell bound to the source; it is bound to the target afterwards, so the pasted values
    // can't be the cell's own.
    shown([&] { c->mouseDown({ 12, 12 }, KT_ViewControl::kModControl); }, "copy");
    viewMan->commitUndo();
    ASSERT_TRUE(KT_View_EditMenus::hasCopiedColour());
    c->setColourChannel(owner, target, iColourChannelSlider::kRed);
    struct Case {
        const char* text;
        uint32_t expected; // 0xRRGGBBAA
    };
    // Six digits get full alpha, so "ff8000" becomes 0xFF8000FF, while eight digits carry their
    // own: "00ff0080" ends with alpha 0x80. Any other text falls back to the copied 0x336699FF.
    const Case cases[] = {
        { "ff8000", 0xFF8000FF },
        { "hello", 0x336699FF },      // a word: the copied colour
        { "ff8000ab12", 0x336699FF }, // ten digits would be read only in part
        { "112233445566", 0x336699FF },
        { "00ff0080", 0x00FF0080 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Back to opaque black before each case. No case expects black, so a paste that changes
        // nothing fails instead of passing on the previous result.
        target->setRGBA(0x000000FF);
        putText(k.text);
        auto items = shown([&] { c->mouseDown({ 12, 12 }, KT_ViewControl::kModControl); }, "paste");
        viewMan->commitUndo();
        EXPECT_TRUE(has(items, "paste"));
        // Each channel is one byte of the expected value scaled to 0..1: for 0xFF8000FF green is
        // 0x80, 128 / 255 = 0.502. The tolerance is just above one 8-bit step (1 / 255 = 0.0039),
        // so rounding to bytes passes.
        EXPECT_NEAR(target->red, float((k.expected >> 24) & 0xff) / 255.0f, 0.004);
        EXPECT_NEAR(target->green, float((k.expected >> 16) & 0xff) / 255.0f, 0.004);
        EXPECT_NEAR(target->blue, float((k.expected >> 8) & 0xff) / 255.0f, 0.004);
        EXPECT_NEAR(target->alpha, float(k.expected & 0xff) / 255.0f, 0.004);
    }
}

TEST_F(EditMenuMenus, GraphicMenuIsTheOwnersAndSetsItsSlot)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    KT_View_EditMenus* c = cell();
    c->bindGraphicSlot(owner, 0);
    EXPECT_STREQ(c->getDisplayText(), " . ");
    auto items = shown([&] { c->mouseDown({ 12, 12 }, 0); });
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].text, "None");
    // Slot 3 gets no menu from this owner: the press returns false and no entries are shown.
    c->bindGraphicSlot(owner, 3);
    EXPECT_TRUE(shown([&] { EXPECT_FALSE(c->mouseDown({ 12, 12 }, 0)); }).empty());

    // The copied graphic is offered right after "None" and goes into the slot.
    struct Picture : KT_Graphic {
        using KT_Graphic::KT_Graphic;
        void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override { }
    };
    auto* copied = new Picture(viewMan.get(), 0);
    copied->setName("Copied Knob");
    viewMan->addGraphic(copied);
    viewMan->setLastGraphic(copied);
    // Back to slot 0, because slot 3 opens no menu.
    c->bindGraphicSlot(owner, 0);
    items = shown([&] { c->mouseDown({ 12, 12 }, 0); }, "Copied Knob");
    // The size is asserted first so that reading items[2] stays in range.
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[2].text, "Copied Knob");
    EXPECT_EQ(owner->getGraphic(0), copied);
}

TEST_F(EditMenuMenus, ParameterMenuListsTheModulesFittingParameters)
{
    auto* owner = make<Holder>({ 0, 0, 5, 5 }, top);
    KT_View_EditMenus* c = cell();
    c->bindParameterPort(owner, 0);
    const KT_ModuleInfo* module = viewInterface->getModuleInfo(param("Float")->moduleIndex);
    ASSERT_NE(module, nullptr);
    // Two steps in this order: the first menu picks the module by its display name, and the second
    // then lists that module's parameters, where "Float" is picked.
    shown([&] { c->mouseDown({ 12, 12 }, 0); }, module->displayName);
    auto items = shown([&] { c->mouseDown({ 12, 12 }, 0); }, "Float");
    // The title of the group an entry sits in is matched by its prefix only, since the rest of it
    // varies with the module.
    bool moduleTitle = false;
    for (const ShownItem& s : items)
        moduleTitle |= s.in.rfind("Module: ", 0) == 0;
    EXPECT_TRUE(moduleTitle);
    EXPECT_TRUE(has(items, "Float", ""));
    EXPECT_EQ(owner->getParamInfo(0), param("Float"));
    // The cell's text is read after a timer tick, and only its end part ": Float" is looked for,
    // not what precedes it.
    c->timer();
    EXPECT_NE(std::string(c->getDisplayText()).find(": Float"), std::string::npos) << c->getDisplayText();
}
