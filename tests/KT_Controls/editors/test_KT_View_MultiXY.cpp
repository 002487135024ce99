/*
 * Checks a pad view with several draggable handles by connecting its ports to parameters, feeding
 * it mouse events and reading the parameters back. The fixture holds one pad whose fixed size
 * turns values into known pixels, so the positions in the tests can be worked out by hand. Where a
 * test sets an X, Y, state or focus parameter itself, it connects the port again before it looks
 * at the view. The command menu is built from 32-byte records, given either as raw bytes to a
 * static builder or through the "Menu" parameter.
 */
#include "KT_View_MultiXY.h"

#include "KT_DisplayRecord.h"
#include "KT_Menu.h"

#include "PadsFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Command = KT_Commands::Command;

/** Triggers every action of the menu and its submenus. */
void triggerAll(const KT_Menu::Menu& menu)
{
    // An entry that is neither an action nor a submenu matches neither cast and is skipped. That
    // is why the 0x2000 record further down adds an entry to its menu but no callback.
    for (const auto& entry : menu.getEntries()) {
        if (auto* action = dynamic_cast<KT_Menu::Action*>(entry.get()))
            action->trigger();
        else if (auto* sub = dynamic_cast<KT_Menu::Menu*>(entry.get()))
            triggerAll(*sub);
    }
}

// A 120 x 120 pad at (0, 0): handle radius 10, travel 100 x 100 from 10 to 110 for -100 ... 100.
class MultiXYTest : public PadsFixture {
protected:
    void SetUp() override
    {
        PadsFixture::SetUp();
        // A value v lies at pixel 60 + v / 2 across and 60 - v / 2 down, since y grows upward. An
        // X of 24 puts the centre at 72, and one pixel of travel is worth two units.
        xy = add<KT_View_MultiXY>({ 0, 0, 120, 120 });
    }
    void bindHandle(int i, bool state = false)
    {
        // Handles count from 0 but parameter names from 1, so handle 5 uses "X6", "Y6" and
        // "State6".
        const std::string n = std::to_string(i + 1);
        xy->connectParameterPort(xy->xPort(i), pads(("X" + n).c_str()));
        xy->connectParameterPort(xy->yPort(i), pads(("Y" + n).c_str()));
        // A handle needs no state port to be drawn, hit or dragged; at() leaves it out too.
        if (state)
            xy->connectParameterPort(xy->statePort(i), pads(("State" + n).c_str()));
    }
    void at(int i, float x, float y)
    {
        const std::string n = std::to_string(i + 1);
        set(pads(("X" + n).c_str()), x);
        set(pads(("Y" + n).c_str()), y);
        xy->connectParameterPort(xy->xPort(i), pads(("X" + n).c_str()));
        xy->connectParameterPort(xy->yPort(i), pads(("Y" + n).c_str()));
    }
    // Reads the parameter and not the view, so an expectation on x() or y() shows that the view
    // wrote its value through the port.
    float x(int i) { return value(pads(("X" + std::to_string(i + 1)).c_str())); }
    float y(int i) { return value(pads(("Y" + std::to_string(i + 1)).c_str())); }
    /** Writes named-command records into the "Menu" block. */
    void records(const std::vector<std::pair<Command, std::string>>& list)
    {
        uint8_t block[KT_HeadlessPadsProduct::kMenuBytes] {};
        // A record is a 4-byte word in the machine's byte order followed by 28 bytes of text.
        // Shorter texts end in the zeros of the block, a text of 28 has no terminator. The list
        // must fit the block: 256 bytes take eight records.
        for (size_t r = 0; r < list.size(); ++r) {
            std::memcpy(block + 32 * r, &list[r].first, 4);
            std::memcpy(block + 32 * r + 4, list[r].second.data(), std::min<size_t>(list[r].second.size(), 28));
        }
        viewInterface->view_setParameter(pads("Menu")->ParamID, block);
    }
    KT_View_MultiXY* xy = nullptr;
};

} // namespace

TEST(MultiXYHint, SignsMagnitudesAndOneDecimal)
{
    EXPECT_EQ(KT_View_MultiXY::hintText(-3, 0.5f), "-03.0/+00.5");
    EXPECT_EQ(KT_View_MultiXY::hintText(100, 12.34f), "+100.0/+12.3");
    // The sign is taken before rounding: -0.04 shows as zero but keeps its minus, while a plain 0
    // gets a plus.
    EXPECT_EQ(KT_View_MultiXY::hintText(0, -0.04f), "+00.0/-00.0");
}

TEST_F(MultiXYTest, StatesFollowPortsFocusAndDisabling)
{
    bindHandle(0, true);
    bindHandle(1, true);
    EXPECT_EQ(xy->handleState(2), KT_View_MultiXY::kAbsent); // unbound
    EXPECT_EQ(xy->handleState(8), KT_View_MultiXY::kAbsent);
    EXPECT_EQ(xy->handleState(0), KT_View_MultiXY::kNormal);
    // Port 0 carries the focused handle as its zero-based index, so a Focus of 1 means the handle
    // on "X2" and "Y2".
    xy->connectParameterPort(0, pads("Focus"));
    set(pads("Focus"), 1);
    xy->connectParameterPort(0, pads("Focus"));
    EXPECT_EQ(xy->handleState(1), KT_View_MultiXY::kHighlighted);
    set(pads("State1"), 0);
    bindHandle(0, true);
    EXPECT_EQ(xy->handleState(0), KT_View_MultiXY::kHighlighted); // off without "Allow Disable"
    xy->setProperty("Allow Disable", 0, "YES");
    // No port has changed since the check above; the property alone turns a switched-off handle
    // from highlighted into disabled.
    EXPECT_EQ(xy->handleState(0), KT_View_MultiXY::kDisabled);
    // Draw order: by state, then index descending; the focused one on top.
    bindHandle(2);
    bindHandle(3);
    // Handle 0 is disabled and drawn first, 3 and 2 follow in descending index, and 1 has the
    // focus and comes last.
    EXPECT_EQ(xy->getDrawOrder(), (std::vector<int> { 0, 3, 2, 1 }));
}

TEST_F(MultiXYTest, HitTestTakesTopmostWithinARadiusElseNearestWithinOnePointFour)
{
    at(0, 0, 0);  // centre (60, 60)
    at(1, 24, 0); // centre (72, 60)
    // With a radius of 10 the outer reach is 14. The point (72, 48) is 12 from handle 1 but about
    // 17 from handle 0, and (49, 60) is 11 from handle 0 but 23 from handle 1.
    struct Case {
        vec2 point;
        int handle;
    } cases[] = {
        { { 66, 60 }, 0 },  // within one radius of both: topmost (lower index) at once
        { { 72, 48 }, 1 },  // 12 from handle 1, beyond 1.4 radii of 0
        { { 60, 47 }, 0 },  // 13 from handle 0: between 1 and 1.4 radii still grabs
        { { 60, 45 }, -1 }, // 15: too far
        { { 49, 60 }, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(xy->findHandleAt(c.point), c.handle) << c.point.x << "," << c.point.y;
    // Neither within a radius: the nearer of two within 1.4 radii.
    at(1, 40, 0); // centre (80, 60)
    // The distances are about 11.8 and 12.6, both between 10 and 14, so the index no longer
    // decides. The next point is the mirror image.
    EXPECT_EQ(xy->findHandleAt({ 69.5f, 53 }), 0);
    EXPECT_EQ(xy->findHandleAt({ 70.5f, 53 }), 1);
}

TEST_F(MultiXYTest, DragsLandOnWholeUnitsOrHundredthsAndShowTheHint)
{
    at(0, 0, 0);
    // The press is 2 pixels right of and 1 below the centre. Travel is measured from this point,
    // so the handle does not jump to the pointer.
    ASSERT_TRUE(xy->mouseDown({ 62, 61 }, 0));
    ASSERT_TRUE(xy->isDragging());
    xy->mouseDrag({ 62.7f, 56 }, 0); // 0.7 px right = 1.4 units, 5 px up = 10 units
    EXPECT_FLOAT_EQ(x(0), 1);
    EXPECT_FLOAT_EQ(y(0), 10);
    // The release still moves the handle. Its y is back at the height of the press, which gives
    // the 0 in the hint below.
    xy->mouseUp({ 2000, 61 }, 0);   // clamped
    EXPECT_FLOAT_EQ(x(0), 100);
    EXPECT_FALSE(xy->isDragging());
    KT_DisplayRecord* hint = viewMan->getDisplayRecord(0);
    EXPECT_STREQ(hint->name, "X/Y1");
    EXPECT_STREQ(hint->value, "+100.0/+00.0");

    at(0, 0, 0);
    // Shift counts at the press: the drag passes no modifier and still moves in hundredths. Each
    // pixel is then worth 0.01, so 13.3 pixels land on 0.13.
    xy->mouseDown({ 60, 60 }, KT_ViewControl::kModShift);
    xy->mouseDrag({ 73.3f, 52 }, 0);
    EXPECT_NEAR(x(0), 0.13f, 1e-5);
    EXPECT_NEAR(y(0), 0.08f, 1e-5);
    // A double click resets to the defaults, with an undo step.
    xy->mouseUp({ 73.3f, 52 }, 0);
    // Closes the undo step of the drag before counting, so that the difference below belongs to
    // the double click alone.
    viewMan->commitUndo();
    const int before = viewMan->getUndoHistorySize();
    xy->doubleClick({ 61, 61 }, 0);
    viewMan->commitUndo();
    EXPECT_FLOAT_EQ(x(0), 0);
    EXPECT_FLOAT_EQ(y(0), 0);
    EXPECT_EQ(viewMan->getUndoHistorySize(), before + 1);
}

TEST_F(MultiXYTest, ClicksWithoutAHitAndDisabledHandles)
{
    EXPECT_TRUE(xy->mouseDown({ 5, 5 }, 0)); // no handle at all: handled, nothing else
    xy->connectParameterPort(0, pads("Focus"));
    at(5, 0, 0);
    EXPECT_TRUE(xy->mouseDown({ 5, 5 }, 0)); // the only handle becomes current and focused
    EXPECT_EQ(xy->getCurrentHandle(), 5);
    EXPECT_FLOAT_EQ(value(pads("Focus")), 5);
    // The press was about 78 pixels from the handle at (60, 60), so it selects the handle without
    // grabbing it.
    EXPECT_FALSE(xy->isDragging());

    xy->setProperty("Allow Disable", 0, "YES");
    bindHandle(5, true);
    set(pads("State6"), 0);
    bindHandle(5, true);
    xy->mouseDown({ 60, 60 }, 0);
    EXPECT_FALSE(xy->isDragging());
    set(pads("X6"), 40);
    bindHandle(5, true);
    // An X of 40 puts the centre at (80, 60). The click is right on the handle, so only the
    // disabled state can keep the value.
    xy->doubleClick({ 80, 60 }, 0);
    EXPECT_FLOAT_EQ(x(5), 40); // disabled: no reset
}

TEST_F(MultiXYTest, WheelWalksToTheNextNormalHandle)
{
    xy->connectParameterPort(0, pads("Focus"));
    for (int i : { 0, 2, 3, 6 })
        bindHandle(i, true);
    set(pads("State4"), 0);
    bindHandle(3, true);
    xy->mouseWheel(1, 0); // focus 0 -> 2 (1 absent)
    EXPECT_FLOAT_EQ(value(pads("Focus")), 2);
    xy->mouseWheel(1, 0); // 3 is highlighted (switched off): skipped
    EXPECT_FLOAT_EQ(value(pads("Focus")), 6);
    xy->mouseWheel(1, 0); // wraps
    EXPECT_FLOAT_EQ(value(pads("Focus")), 0);
    xy->mouseWheel(-1, 0);
    EXPECT_FLOAT_EQ(value(pads("Focus")), 6);
    // A single normal handle: nothing to walk to.
    for (int i : { 0, 2 })
        xy->connectParameterPort(xy->xPort(i), nullptr);
    // Losing the X port is enough to drop handles 0 and 2, though their Y and state ports stay
    // connected. Handle 3 is still off, which leaves 6 alone.
    xy->mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(value(pads("Focus")), 6);
}

TEST(MultiXYCommands, RecordWalkBuildsSubmenusAndStopsAtTheRoot)
{
    auto record = [](Command word, const char* text) {
        std::vector<uint8_t> r(32, 0);
        std::memcpy(r.data(), &word, 4);
        std::memcpy(r.data() + 4, text, std::min<size_t>(std::strlen(text), 28));
        return r;
    };
    // A 0x8000 word ends the walk before anything is added. In the submenu case "Sub" and "After"
    // are the two root entries, while "A", "B" and "After" call back. In the last case closes
    // without an open submenu leave "Two" in the root.
    struct Case {
        const char* name;
        std::vector<std::pair<Command, const char*>> records;
        int rootItems; // entries of the root menu
        int chosen;    // actions that call back, after triggering each leaf
    } cases[] = {
        { "end first", { { 0x8000, "x" }, { 1, "y" } }, 0, 0 },
        { "flat", { { 1, "One" }, { 0x2000, "" }, { 2, "Two" } }, 3, 2 },
        { "submenu closed by one", { { 0x0800, "Sub" }, { 3, "A" }, { 0x0104, "B" }, { 5, "After" } }, 2, 3 },
        { "too many closes", { { 0x0701, "One" }, { 2, "Two" } }, 2, 2 },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        for (auto& [word, text] : c.records) {
            const auto r = record(word, text);
            bytes.insert(bytes.end(), r.begin(), r.end());
        }
        KT_Menu::Menu menu;
        std::vector<Command> called;
        KT_View_MultiXY::addMenusFromNamedCommands(menu, bytes.data(), int(c.records.size()),
            [&](Command word, const std::string&) { called.push_back(word); });
        EXPECT_EQ(menu.getNumItems(), c.rootItems) << c.name;
        triggerAll(menu);
        EXPECT_EQ(int(called.size()), c.chosen) << c.name;
    }
    // The submenu holds the entries up to the one that closes it.
    std::vector<uint8_t> bytes;
    for (auto [word, text] : std::vector<std::pair<Command, const char*>> { { 0x0800, "Sub" }, { 3, "A" },
             { 0x0104, "B" }, { 5, "After" } }) {
        const auto r = record(word, text);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    KT_Menu::Menu nested;
    KT_View_MultiXY::addMenusFromNamedCommands(nested, bytes.data(), 4, [](Command, const std::string&) {});
    ASSERT_NE(nested.findSubMenu("Sub"), nullptr);
    // "A" and "B": the record that closes a submenu is itself still added to it.
    EXPECT_EQ(nested.findSubMenu("Sub")->getNumItems(), 2);
    EXPECT_NE(nested.findAction("After"), nullptr);
    // A text without a terminator is read within its 28 bytes.
    std::vector<uint8_t> full(64, 'x');
    const Command word = 7, end = 0x8000;
    std::memcpy(full.data(), &word, 4);
    std::memcpy(full.data() + 32, &end, 4);
    KT_Menu::Menu menu;
    std::string text;
    KT_View_MultiXY::addMenusFromNamedCommands(menu, full.data(), 2, [&](Command, const std::string& t) { text = t; });
    triggerAll(menu);
    EXPECT_EQ(text, std::string(28, 'x'));
}

TEST_F(MultiXYTest, ContextMenuSendsTheChosenCommandWord)
{
    bindHandle(0, true);
    // The last two ports are the record block and, after it, the parameter that receives the
    // chosen word.
    xy->connectParameterPort(xy->getNumPorts() - 2, pads("Menu"));
    xy->connectParameterPort(xy->getNumPorts() - 1, pads("Cmd"));
    xy->setProperty("Allow Disable", 0, "YES");
    records({ { 0x00010003, "Reset" }, { 0x0800, "More" }, { 0x0109, "Deep" }, { 0x8000, "" } });
    const auto entries = menuOf([&] { xy->mouseDown({ 5, 5 }, KT_ViewControl::kModControl); }, "Deep");
    std::vector<std::string> texts;
    for (auto& e : entries)
        texts.push_back(e.first);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Enable XY1"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Reset"), texts.end());
    uint32_t sent = 0;
    // The parameter holds four raw bytes and not a float. The word arrives whole, including the
    // bit that closed the submenu.
    std::memcpy(&sent, viewInterface->getParameterValue(pads("Cmd")->ParamID), 4);
    EXPECT_EQ(sent, 0x0109u);
    // Unchecking "Enable XY1" switches the handle off.
    menuOf([&] { xy->mouseDown({ 5, 5 }, KT_ViewControl::kModControl); }, "Enable XY1");
    EXPECT_FLOAT_EQ(value(pads("State1")), 0);
}

TEST_F(MultiXYTest, CommandsRefusedForUnboundWrongKindAndWrongSize)
{
    LogCapture log;
    const int last = xy->getNumPorts() - 1;
    xy->setName("Pad");
    xy->callCommand(last, 0x00020001, "Go");
    xy->connectParameterPort(last, pads("Cmd5"));
    // The log shows the low half of the word before the high half, so 0x00020001 reads 1:2.
    xy->callCommand(last, 0x00020001, "Go");
    const std::string text = log.take();
    EXPECT_NE(text.find("ERROR:[callCommand] Control 'Pad' called for Command 1:2:'Go', but port not set."),
        std::string::npos);
    EXPECT_NE(text.find("ERROR:[callCommand] Control 'Pad' called for Command 1:2:'Go', size of complex parameter "
                        "is 5, expected 4."),
        std::string::npos);
    const uint8_t* bytes = static_cast<const uint8_t*>(viewInterface->getParameterValue(pads("Cmd5")->ParamID));
    EXPECT_EQ(bytes[0], 0);
}

TEST(MultiXYCommands, DamagedRecordListsStayWithinTheirBytes)
{
    // Random words and texts, no terminators: each walk reads count x 32 bytes and nothing more (the
    // address sanitizer watches the copy), and every submenu it opens is closed again by the menu.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return uint8_t(seed >> 24);
    };
    for (int round = 0; round < 200; ++round) {
        const int count = round % 9;
        // The buffer has exactly the size of its records, so a read past the last one leaves the
        // allocation. Counts run from 0 to 8, the empty list included.
        std::vector<uint8_t> bytes(size_t(count) * 32);
        for (uint8_t& b : bytes)
            b = next();
        KT_Menu::Menu menu;
        int calls = 0;
        KT_View_MultiXY::addMenusFromNamedCommands(menu, bytes.data(), count,
            [&](Command, const std::string& text) {
                EXPECT_LE(text.size(), 28u);
                ++calls;
            });
        triggerAll(menu);
        EXPECT_LE(calls, count);
    }
}

TEST_F(MultiXYTest, MenuBlockSizesThatAreNoWholeRecordCountOnlyWholeOnes)
{
    // "Menu" holds 256 bytes; a declared size of 40 gives one record, below 32 none.
    records({ { 1, "First" }, { 2, "Second" } });
    // A copy with the same ParamID still leads to the 256-byte block, while its max can declare
    // another size.
    KT_parameter shorter = *pads("Menu");
    for (auto [size, entries] : std::vector<std::pair<float, int>> { { 40, 1 }, { 31, 0 }, { -5, 0 } }) {
        shorter.max = size;
        xy->connectParameterPort(xy->getNumPorts() - 2, &shorter);
        KT_Menu::Menu menu;
        xy->addMenuItemsFromPort(menu, xy->getNumPorts() - 2, xy->getNumPorts() - 1);
        EXPECT_EQ(menu.getNumItems(), entries) << size;
    }
    // The view was given the address of a local, so the port is disconnected before that local
    // goes out of scope.
    xy->connectParameterPort(xy->getNumPorts() - 2, nullptr);
}
