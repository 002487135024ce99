/*
 * Tests KT_Colour as a single colour, as a gradient made of child elements and as an item written
 * to a setup file. A colour is the root of its own element list: add() hangs further colours below
 * it, and interpolation, copying, alpha changes and edit flags then work across that list.
 * Components are stored straight, and multiplied by alpha only when bytes for a bitmap are
 * requested. Automatic names draw on a counter shared by the whole process, so the test for them
 * works relative to its current value.
 */
#include "KT_Colour.h"
#include "KT_IViewServices.h"

#include "../../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// The view manager's colour lookup over a plain name table.
class StubViewServices : public KT_IViewServices {
public:
    // Returns null for a name that is not in the table, which marks the name as free for automatic
    // naming. Colours are not entered here by themselves; a test must put them in the map.
    KT_Colour* findColour(const char* name) override
    {
        auto it = mColours.find(name);
        return it == mColours.end() ? nullptr : it->second;
    }
    std::map<std::string, KT_Colour*> mColours;
};

// The stream writes into the buffer, and its text is certain to be there only after fclose has
// flushed it, so the buffer is read last.
std::string setupLine(const KT_Colour& c)
{
    char buffer[256] = {};
    std::FILE* f = fmemopen(buffer, sizeof(buffer), "w");
    c.writeSetup(f);
    std::fclose(f);
    return buffer;
}

void expectRGBA(const KT_Colour& c, float r, float g, float b, float a)
{
    EXPECT_NEAR(c.red, r, 1e-6f);
    EXPECT_NEAR(c.green, g, 1e-6f);
    EXPECT_NEAR(c.blue, b, 1e-6f);
    EXPECT_NEAR(c.alpha, a, 1e-6f);
}

} // namespace

// With three or four digits, each digit d becomes d * 16 + 15: F gives 255, a gives 175, and 0
// gives 15 rather than 0. With six or eight, pairs are read as plain bytes. A missing alpha means
// opaque. Other digit counts leave the colour as it was, which the start value of 0.25 makes
// visible: "0xFF" stops at the x after one digit, and "#FFF" has none.
TEST(KT_Colour, HexTextReadsStraightDigits)
{
    struct Case {
        const char* text;
        float r, g, b, a; // the colour starts as (0.25, 0.25, 0.25, 0.25)
    };
    const float q = 0.25f;
    const Case cases[] = {
        { "F00", 1, 15 / 255.f, 15 / 255.f, 1 },
        { "f00a", 1, 15 / 255.f, 15 / 255.f, 175 / 255.f },
        { "FF000080", 1, 0, 0, 128 / 255.f },
        { "00FF00", 0, 1, 0, 1 },
        { "FF00x", 1, 1, 15 / 255.f, 15 / 255.f }, // reading stops at the first other character
        { "12345", q, q, q, q },
        { "#FFF", q, q, q, q },
        { "0xFF", q, q, q, q },
        { "", q, q, q, q },
    };
    TempHome home;
    for (const Case& c : cases) {
        LogCapture log;
        KT_Colour colour;
        colour.setRGBAf(q, q, q, q);
        colour.setFromHexString(c.text);
        SCOPED_TRACE(c.text);
        expectRGBA(colour, c.r, c.g, c.b, c.a);
        EXPECT_NE(log.take().find(std::string("len of ") + c.text + " = "), std::string::npos);
    }
}

// The two outputs treat 0.5 * 255 = 127.5 differently: the hex text rounds it to 128, written 80,
// while the bytes cut it to 127.
TEST(KT_Colour, PremultipliedBytesAndStraightHexString)
{
    KT_Colour c;
    c.setRGBAf(1, 0, 0, 0.5f);
    EXPECT_EQ(c.getHexString(), "FF000080");
    EXPECT_EQ(c.getRGBA8(), (KT_Colour::Bytes { 127, 0, 0, 127 }));

    // Copy then paste gives the colour back, transparent ones included.
    const char* texts[] = { "FF000080", "33669900", "00000000", "FFFFFFFF", "12345678", "80FF0001" };
    // The text holds straight components, so 33669900 keeps its red, green and blue although its
    // alpha is 0; multiplied values would all have become 0.
    for (const char* text : texts) {
        KT_Colour pasted;
        pasted.setFromHexString(text);
        EXPECT_EQ(pasted.getHexString(), text);
        KT_Colour again;
        again.setFromHexString(pasted.getHexString().c_str());
        expectRGBA(again, pasted.red, pasted.green, pasted.blue, pasted.alpha);
    }

    // Reading a pixel divides by its alpha, 64 / 128 = 0.5 for red, so an alpha of 0 needs its own
    // path and gives all zeros.
    const uint8_t clear[4] = { 0, 0, 0, 0 };
    KT_Colour fromPixel(clear);
    expectRGBA(fromPixel, 0, 0, 0, 0);
    const uint8_t half[4] = { 64, 0, 32, 128 };
    KT_Colour fromHalf(half);
    expectRGBA(fromHalf, 64 / 128.f, 0, 32 / 128.f, 128 / 255.f);
}

// The rgba value is printed as a hex number without leading zeros, so opaque black appears as 'ff'
// and not as eight digits. Location is absent until one is set.
TEST(KT_Colour, SetupLines)
{
    StubViewServices view;
    KT_Colour white(&view, "white", 0xFFFFFFFF);
    EXPECT_EQ(setupLine(white), "\n\nCOLOUR name='white' rgba='ffffffff'");
    KT_Colour black(&view, "black", 0x000000FF);
    EXPECT_EQ(setupLine(black), "\n\nCOLOUR name='black' rgba='ff'");
    black.setLocation(0.5f);
    EXPECT_EQ(setupLine(black), "\n\nCOLOUR name='black' rgba='ff' location='0.500000'");

    // Created with new because add() hands it to the parent; the test does not delete it. The
    // parent's name in the line also comes from that link.
    auto* element = new KT_Colour(&view, "stop", 0xFF000080);
    element->isElement = true;
    element->setLocation(0.25f);
    white.add(element);
    EXPECT_EQ(setupLine(*element), "\n\nCOL_ELEMENT name='stop' parent='white' rgba='ff000080' location='0.250000'");
    white.writeSetup(nullptr); // nothing, no crash
}

// Both messages go to the same stream, and the final text holds one line. That shows that the
// first, sent while the second edit flag made the colour immutable, wrote nothing.
TEST(KT_Colour, SetupMessageWritesOnlyMutableColours)
{
    StubViewServices view;
    KT_Colour c(&view, "grey", 0x808080FF);
    EXPECT_EQ(c.getFlags() & KT_Colour::kFlagColour, KT_Colour::kFlagColour);
    char buffer[128] = {};
    std::FILE* f = fmemopen(buffer, sizeof(buffer), "w");
    c.setEditFlags(true, true, false);
    EXPECT_FALSE(c.isModifiable());
    c.receiveMessage(nullptr, KT_Colour::kMessageWriteSetup, 0, f);
    c.setEditFlags(true, false, false);
    c.receiveMessage(nullptr, KT_Colour::kMessageWriteSetup, 0, f);
    std::fclose(f);
    EXPECT_STREQ(buffer, "\n\nCOLOUR name='grey' rgba='808080ff'");
}

// The root counts as element 0 and takes part as black at location 0. At 0.1, halfway between it
// and red at 0.2, red is therefore 0.5. Past the last element its colour is held, as at 0.9, and
// before the root the root's colour is, as at -1. The last argument scales the alpha of the
// result.
TEST(KT_Colour, GradientIsInterpolatedBetweenTheElementsAroundAPosition)
{
    StubViewServices view;
    KT_Colour g(&view, "GRADIENT");
    EXPECT_EQ(std::strncmp(g.getName(), "Gradient ", 9), 0);
    auto* red = new KT_Colour(&view, "red", 0xFF0000FF);
    red->setLocation(0.2f);
    auto* blue = new KT_Colour(&view, "blue", 0x0000FFFF);
    blue->setLocation(0.8f);
    g.add(red);
    g.add(blue);
    ASSERT_TRUE(g.isGradient());
    EXPECT_EQ(g.getNumElements(), 3);
    EXPECT_EQ(g.getElement(0), &g);
    EXPECT_EQ(g.getElement(2), blue);
    EXPECT_EQ(g.getElement(5), nullptr);

    struct Case {
        float position;
        float r, b;
    };
    const Case cases[] = { { 0.5f, 0.5f, 0.5f }, { 0.1f, 0.5f, 0 }, { 0.9f, 0, 1 }, { -1, 0, 0 }, { 0.8f, 0, 1 } };
    for (const Case& c : cases) {
        KT_Colour at;
        at.setFromColourAt(g, c.position, 0.5f);
        SCOPED_TRACE(c.position);
        expectRGBA(at, c.r, 0, c.b, 0.5f);
    }
    EXPECT_EQ(g.getRGBA8At(0.9f), (KT_Colour::Bytes { 0, 0, 255, 255 }));

    // Changes the stored alpha of the elements as well as of the root, so it is not undone by
    // selecting another position.
    g.multiplyAlpha(0.5f);
    EXPECT_FLOAT_EQ(blue->alpha, 0.5f);
    EXPECT_TRUE(g.hasTransparency(false));
}

// At 0.25 the neighbours are the root at 0 and green at 0.5, halfway, hence green 0.5. Which of
// two elements at the same location is picked depends on the order of the add() calls, so
// reordering them changes the picture.
TEST(KT_Colour, EqualLocationsPickTheLaterAboveAndTheEarlierBelow)
{
    KT_Colour g;
    auto* a = new KT_Colour(nullptr, "a", 0xFF0000FF);
    auto* b = new KT_Colour(nullptr, "b", 0x00FF00FF);
    a->setLocation(0.5f);
    b->setLocation(0.5f);
    g.add(a);
    g.add(b);
    KT_Colour below, above;
    below.setFromColourAt(g, 0.25f, 1); // between the root (black) and the later element
    expectRGBA(below, 0, 0.5f, 0, 1);
    above.setFromColourAt(g, 0.75f, 1); // nothing above: the earlier element
    expectRGBA(above, 1, 0, 0, 1);
}

// Every construction advances the counter, even with a given name, which is what ends the loop
// below. If the counter's name is taken, a free one is looked for from 1, and the counter still
// moves on by one, so the next colour gets the following number.
TEST(KT_Colour, AutomaticNamesSkipTakenNamesAndCountOn)
{
    // The counter is process-wide: work from wherever it stands (5 in a fresh process).
    while (KT_Colour::colourCounter() < 5)
        KT_Colour named(nullptr, "x");
    KT_Colour existing(nullptr, "existing");
    const int counter = KT_Colour::colourCounter();
    const std::string taken = "Colour " + std::to_string(counter);
    StubViewServices view;
    view.mColours[taken] = &existing;

    TempHome home;
    LogCapture log;
    KT_Colour first(&view, nullptr);
    KT_Colour second(&view, nullptr);
    EXPECT_STREQ(first.getName(), "Colour 1");
    EXPECT_EQ(second.getName(), "Colour " + std::to_string(counter + 1));
    EXPECT_EQ(KT_Colour::colourCounter(), counter + 2);
    EXPECT_NE(log.take().find("Colour '" + taken + "' already exists!"), std::string::npos);
    EXPECT_FALSE(first.temporary);
}

// copyFrom fits the target's list to the source's length and reuses what remains. Going from four
// elements to two keeps the last one, with its address and its location of 0.3, and only its
// colour is replaced. The copy constructor instead creates new elements of its own.
TEST(KT_Colour, CopiesKeepTheirOwnElements)
{
    KT_Colour two;
    two.add(new KT_Colour(nullptr, "x", 0x00FF00FF));
    KT_Colour four;
    for (float l : { 0.1f, 0.2f, 0.3f }) {
        auto* e = new KT_Colour(nullptr, "e", 0xFFFFFFFF);
        e->setLocation(l);
        four.add(e);
    }
    KT_Colour* third = four.getElement(3);
    four.copyFrom(two, true);
    ASSERT_EQ(four.getNumElements(), 2);
    EXPECT_EQ(four.getElement(1), third);
    EXPECT_FLOAT_EQ(third->location, 0.3f);
    expectRGBA(*third, 0, 1, 0, 1);

    StubViewServices view;
    KT_Colour copy(two, &view);
    EXPECT_STREQ(copy.getName(), "Copy of plain colour");
    ASSERT_EQ(copy.getNumElements(), 2);
    EXPECT_STREQ(copy.getElement(1)->getName(), "Copy of x");
    EXPECT_TRUE(KT_Colour::isSameRGBA(*copy.getElement(1), *two.getElement(1)));
    EXPECT_FALSE(copy.temporary);

    // Names are cut at 31 characters; "Copy of " in front of a name that is already full pushes
    // out its end.
    KT_Colour longName(nullptr, "abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_EQ(std::strlen(longName.getName()), 31u);
    KT_Colour longCopy(longName, nullptr);
    EXPECT_EQ(std::strlen(longCopy.getName()), 31u);
}

// updateHSV derives the HSV fields from RGB, adjustHSV changes only those, and applyHSV writes
// them back. Hue wraps, 30 - 40 becoming 350, where blue is a sixth of the value: 0.5 / 6.
TEST(KT_Colour, HsvAdjustmentsAndTint)
{
    KT_Colour c;
    c.setRGBAf(1, 0.5f, 0, 1);
    c.updateHSV();
    EXPECT_FLOAT_EQ(c.hue, 30);
    EXPECT_FLOAT_EQ(c.saturation, 1);
    EXPECT_FLOAT_EQ(c.value, 1);
    c.adjustHSV(-40, 0, -0.5f);
    EXPECT_FLOAT_EQ(c.hue, 350);
    c.applyHSV();
    expectRGBA(c, 0.5f, 0, 0.5f / 6, 1);

    KT_Colour e;
    e.setRGBAf(0.25f, 0.5f, 0.75f, 0.5f);
    e.applyAdjustments(3, 0, 0, 0, 0, 0); // exposure 3 doubles, clamped to 1
    expectRGBA(e, 0.5f, 1, 1, 0.5f);
    KT_Colour g;
    g.setRGBAf(0.5f, 0.5f, 0.5f, 1);
    g.applyAdjustments(0, 0, -1, 0, 0, 0); // exponent 999.99...: nearly black
    EXPECT_LT(g.red, 1e-6f);

    // The tint colour's alpha is its strength: at 0 nothing changes, and a default colour, which
    // is opaque black, turns the target black while leaving the target's alpha alone.
    KT_Colour t;
    t.setRGBAf(0.2f, 0.4f, 0.6f, 1);
    KT_Colour none;
    none.setRGBAf(1, 0, 0, 0);
    t.tint(none);
    expectRGBA(t, 0.2f, 0.4f, 0.6f, 1);
    KT_Colour black;
    t.tint(black);
    expectRGBA(t, 0, 0, 0, 1);
}

// The third argument decides whether later siblings are reached too. After the second call the
// sibling still has the immutable flag from the first, since clearing starts at child and goes
// only downwards.
TEST(KT_Colour, EditFlagsReachChildrenAndLaterSiblings)
{
    KT_Colour root;
    auto* child = new KT_Colour();
    auto* grandChild = new KT_Colour();
    root.add(child);
    child->add(grandChild);
    auto* sibling = new KT_Colour();
    child->addSibling(sibling);
    root.setEditFlags(true, true, true);
    for (KT_Colour* c : { &root, child, grandChild, sibling }) {
        EXPECT_TRUE(c->isEditable());
        EXPECT_FALSE(c->isMutable());
    }
    // Without the sibling switch the bits still reach the whole subtree, but not the later sibling.
    child->setEditFlags(false, false, false);
    EXPECT_TRUE(child->isMutable());
    EXPECT_TRUE(grandChild->isMutable());
    EXPECT_FALSE(sibling->isMutable());
}
