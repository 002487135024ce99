/*
 * Drives real KT_View_Label objects on the view that ViewFixture sets up, and checks what they
 * store, write out, lay out, draw and send to the engine. Most tests build labels through one
 * helper, feed them by property, bound parameter or message, and then read the result back through
 * getters, written output or recorded drawing calls. A context with a fixed letter width turns
 * line breaks and truncation into plain arithmetic. Dialogs and menus are answered by callbacks
 * that the tests install on the view manager before they open one.
 */
#include "KT_MemoryRecord.h"
#include "KT_RecordingContext.h"
#include "KT_View_Label.h"
#include "KT_Dialog.h"

#include "ViewFixture.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

/** Six units per character. */
class MeasuringContext : public KT_RecordingContext {
public:
    // The width depends on the byte count alone, so expected breaks can be worked out by hand: 40
    // units hold six characters (36), and a seventh would need 42.
    float getTextWidth(const char* text) override { return 6.0f * static_cast<float>(std::strlen(text)); }
};

class Labels : public ViewFixture {
protected:
    // Adds the label to the parent if one is given, otherwise to the view manager itself, and
    // makes it visible. The label is still in edit mode when it is returned, so tests of normal
    // use call setEditState(0) themselves.
    KT_View_Label* label(const KT_Rect& bounds = { 0, 0, 64, 12 }, KT_ViewControl* parent = nullptr)
    {
        auto* l = new KT_View_Label(viewMan.get(), &bounds);
        if (parent)
            parent->addControl(l, -1, false);
        else
            viewMan->addControl(l, nullptr);
        l->setVisible(true, -1, false);
        return l;
    }
};

TEST_F(Labels, ANewLabelShowsItsNameAndListsTheResizeRecordsLast)
{
    KT_View_Label* l = label();
    // The default text contains the label's id, so the expected string is built from getId()
    // instead of being fixed.
    EXPECT_STREQ(l->getText(), ("Label " + std::to_string(l->getId())).c_str());
    EXPECT_STREQ(l->getName(), l->getText());
    EXPECT_EQ(l->getCreator(), &KT_View_Label::create);

    KT_View_Property records[KT_View_Property::kTableSize];
    const int count = l->getProperties(records, KT_View_Property::kTableSize);
    // This has to be an ASSERT: the loop below indexes expected[] by count, and a larger count
    // would read past its twelve entries.
    ASSERT_EQ(count, 12);
    const char* expected[] = { "FontSize", "FontVOffset", "FontAlignment", "FontVAlignment", "clickThrough",
        "text truncation", "user edit", "edit dialog name", "Resize Type H", "Resize Type V", "Weight H",
        "Weight V" };
    for (int i = 0; i < count; ++i)
        EXPECT_STREQ(records[i].name, expected[i]);
    // Index 7 is "edit dialog name" in the list above. A record inserted before it shifts this
    // index as well.
    EXPECT_EQ(records[7].capacity, 64);

    // A fixed name keeps the label's id out of the expected output lines.
    l->setName("Cap");
    // Texts are always written; resize records only away from 0, 0, 100, 100.
    EXPECT_EQ(written([&](std::FILE* f) { l->outputProperties(f); }),
        "\nPROPERTY control='Cap' name='edit dialog name' id='0' value=''");
    // Only the two records changed here join the output. "Resize Type H" and "Weight V" keep their
    // defaults and stay absent, and the weight set as "50" comes back with two decimals as
    // "50.00".
    l->setProperty("Resize Type V", 0, "Flexible");
    l->setProperty("Weight H", 0, "50");
    EXPECT_EQ(l->getResizeTypeV(), KT_Layout::ResizePolicy::kFlexible);
    EXPECT_EQ(written([&](std::FILE* f) { l->outputProperties(f); }),
        "\nPROPERTY control='Cap' name='edit dialog name' id='0' value=''"
        "\nPROPERTY control='Cap' name='Resize Type V' id='0' value='Flexible'"
        "\nPROPERTY control='Cap' name='Weight H' id='0' value='50.00'");
}

TEST_F(Labels, TextsKeepTheirLimits)
{
    KT_View_Label* l = label();
    // 300 characters go in and 254 remain: an unbound label cuts its text silently.
    l->setText(std::string(300, 'x').c_str());
    EXPECT_EQ(std::strlen(l->getText()), 254u);

    l->connectParameterPort(0, param("Text")); // 32 bytes: short text
    EXPECT_FALSE(l->isLongText());
    EXPECT_EQ(l->getTextCapacity(), 32);
    const std::string value = "twenty characters ok plus more than thirty-two";
    // The short text keeps as many characters as its capacity, 32 of 32. The long text further
    // down keeps 63 of 64, so the two limits count differently.
    l->setParameterValue(0, value.c_str());
    EXPECT_EQ(std::string(l->getText()), value.substr(0, 32));

    l->connectParameterPort(0, param("LongTxt")); // 64 bytes: long text
    EXPECT_TRUE(l->isLongText());
    EXPECT_EQ(l->getTextCapacity(), 64);
    l->setParameterValue(0, std::string(100, 'y').c_str());
    EXPECT_EQ(std::string(l->getLongText()), std::string(63, 'y'));

    l->connectParameterPort(0, param("Text")); // a smaller size keeps the buffer, lowers the capacity
    EXPECT_EQ(l->getTextCapacity(), 32);
    EXPECT_FALSE(l->isLongText());
}

TEST_F(Labels, LinesSplitAtBreakRunsAndWrapAtPunctuationAndBlanks)
{
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        { "one\r\ntwo", { "one", "two" } },
        { "\nab", { "", "ab" } },
        { "a\n\n\rb\n", { "a", "b" } },
        { "alpha,beta", { "alpha,", "beta" } }, // 60 wide in 40: the comma stays
        { "alpha beta", { "alpha", "beta" } }, // the blank goes
        { "abcdefghijkl", { "abcdefghijkl" } }, // one word overflows
        { "ab cd ef gh", { "ab cd", "ef gh" } },
    };
    MeasuringContext context;
    for (const auto& c : cases) {
        // A new label for each case, because the lines are computed once and a reused label could
        // answer with those of an earlier text. At six units a letter, "ab cd" takes 30 of the 40
        // units, while "ab cd ef" would take 48 and so breaks before "ef".
        KT_View_Label* l = label({ 0, 0, 40, 12 });
        l->multiLine = true;
        l->setMultiLineText(c.text);
        l->layoutLines(&context);
        EXPECT_EQ(l->getLines(), c.lines) << c.text;
    }

    KT_View_Label* l = label({ 0, 0, 40, 12 });
    l->multiLine = true;
    l->setText("alpha beta");
    l->layoutLines(&context);
    l->changeBounds(false, 0, 0, 200, 0); // computed once: a resize keeps the lines
    l->layoutLines(&context);
    EXPECT_EQ(l->getLines().size(), 2u);
    // Setting the same text again is enough to drop the stored lines. The 60 units of "alpha beta"
    // now fit the widened label, so one line is left.
    l->setText("alpha beta");
    l->layoutLines(&context);
    EXPECT_EQ(l->getLines().size(), 1u);
}

TEST_F(Labels, SetupLinesAndProperties)
{
    KT_View_Label* l = label();
    l->setName("Cap");
    l->setEditState(KT_ViewControl::kEditMode);
    l->setProperty("labeltext", 0, "Hello");
    l->setProperty("parentLabel", 0, "yes");
    l->setProperty("hasShadow", 0, "YES"); // only "yes"
    l->setProperty("clickThrough", 0, "yes");
    l->setProperty("displayTextSize", 0, "12.5");
    l->setProperty("labelTextAlignment", 0, "2");
    EXPECT_STREQ(l->getText(), "Hello");
    EXPECT_EQ(l->getFontSize(), 12.5f);
    EXPECT_EQ(l->getFontAlignment(), 2);
    // Collects the whole setup output. The hasShadow value "YES" was not accepted above, so no
    // line for it stands between parentLabel and clickThrough in the expected tail.
    const std::string text = written([&](std::FILE* f) { l->outputSetup(f); });
    const std::string tail = "\nPROPERTY control='Cap' name='labeltext' id='0' value='Hello'"
                             "\nPROPERTY control='Cap' name='parentLabel' id='0' value='yes'"
                             "\nPROPERTY control='Cap' name='clickThrough' id='0' value='yes'";
    // Guards the subtraction below: with a text shorter than the tail, the unsigned difference
    // would wrap around and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    // rfind with position 0 can match only at the start, so this checks that the output begins
    // with the CONTROL line.
    EXPECT_EQ(text.rfind("\n\nCONTROL type='Label' name='Cap'", 0), 0u);

    // The lock holds against the property setter too: "labeltext" is ignored and "Hello" stays.
    l->setTextLocked(true);
    l->setProperty("labeltext", 0, "Other");
    EXPECT_STREQ(l->getText(), "Hello");

    l->connectParameterPort(0, param("Text")); // a bound label writes no text
    EXPECT_EQ(written([&](std::FILE* f) { l->outputSetup(f); }).find("labeltext"), std::string::npos);
}

TEST_F(Labels, KeysResizeTheFontOnlyInEditMode)
{
    KT_View_Label* l = label();
    // The lower limit is tested on the size before the step, not after it: 3 stays at 3, but 3.5
    // is still above 3 and goes down to 2.5. The key counts as handled even when the size does not
    // change.
    const struct {
        float size;
        int key;
        float expected;
    } cases[] = { { 3, '-', 3 }, { 3.5f, '-', 2.5f }, { 9, '+', 10 } };
    for (const auto& c : cases) {
        l->setFontSize(c.size);
        EXPECT_TRUE(l->handleKeyEvent(c.key, 0));
        EXPECT_EQ(l->getFontSize(), c.expected);
    }
    EXPECT_FALSE(l->handleKeyEvent('x', 0));
    l->setEditState(0);
    EXPECT_FALSE(l->handleKeyEvent('+', 0));
}

TEST_F(Labels, AClickThroughLabelIsHitOnlyInEditMode)
{
    // The same point is tried twice, and only the edit state differs between the two calls.
    KT_View_Label* l = label({ 0, 0, 64, 12 });
    l->setProperty("clickThrough", 0, "yes");
    EXPECT_EQ(l->findControlAt({ 5, 5 }, false, nullptr), l);
    l->setEditState(0);
    EXPECT_EQ(l->findControlAt({ 5, 5 }, false, nullptr), nullptr);
}

TEST_F(Labels, ThePressGoesToTheParentWhileItTakesIt)
{
    // The label lies over the lower part of the knob, so the press at (5, 35) is inside both. The
    // label's return value follows the knob's acceptClick.
    TestControl* knob = make({ 0, 0, 40, 40 });
    KT_View_Label* l = label({ 0, 30, 40, 10 }, knob);
    l->setEditState(0);
    knob->acceptClick = false;
    EXPECT_FALSE(l->mouseDown({ 5, 35 }, 0));
    knob->acceptClick = true;
    EXPECT_TRUE(l->mouseDown({ 5, 35 }, 0));
}

TEST_F(Labels, AttachedLabels)
{
    TestControl* knob = make({ 100, 100, 40, 40 });
    knob->setName("Cutoff");
    knob->createLabel(0x1700); // centred below
    auto* l = dynamic_cast<KT_View_Label*>(knob->firstChildControl());
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->getText(), "Cutoff");
    EXPECT_TRUE(l->isParentLabel());
    EXPECT_TRUE(l->isEditModeOn());
    // The label is 64 wide and the knob 40, so centring it gives 100 - 12 = 88. Its top sits on
    // the knob's lower edge, 100 + 40 = 140.
    EXPECT_EQ(l->getPosition()->x, 100 + (40 - 64) / 2.0f);
    EXPECT_EQ(l->getPosition()->y, 140);
    EXPECT_STREQ(knob->getLabel(), "Cutoff");
    EXPECT_STREQ(l->getLabel(), "Cutoff");

    knob->connectParameterPort(0, param("Int")); // the first bound port names the label
    EXPECT_STREQ(knob->getLabel(), param("Int")->longName);
    knob->setLabelText("Resonance");
    EXPECT_STREQ(l->getText(), "Resonance");

    // A subclass is needed to set the member mIsContainer from inside. For such a container
    // setLabelText changes nothing and getLabel returns null, while the attached label goes on
    // showing the control's name.
    class Box : public TestControl {
    public:
        Box(KT_ViewMan* v, const KT_Rect& r)
            : TestControl(v, r)
        {
            mIsContainer = true;
        }
    };
    auto* box = new Box(viewMan.get(), KT_Rect { 0, 0, 100, 100 });
    viewMan->addControl(box, nullptr);
    box->createLabel(0);
    box->setLabelText("ignored");
    EXPECT_EQ(box->getLabel(), nullptr);
    EXPECT_STREQ(static_cast<KT_View_Label*>(box->firstChildControl())->getText(), box->getName());
}

TEST_F(Labels, EditMenuFlagsAndAlignment)
{
    KT_View_Label* l = label();
    int picked = -1;
    std::vector<KT_MenuItem> shown;
    // The chooser returns an index into the items, not an item's id, and holds picked by
    // reference. The first call, with -1, therefore only records the menu; the loop then finds the
    // index, and the second call chooses it.
    viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
        shown.assign(items.begin(), items.end());
        return picked;
    });
    l->performEditMenu({ 0, 0 }, true);
    for (size_t i = 0; i < shown.size(); ++i)
        if (std::string(shown[i].text) == "align right")
            picked = static_cast<int>(i);
    ASSERT_GE(picked, 0);
    EXPECT_EQ(shown[static_cast<size_t>(picked)].id, 0x50005);
    l->performEditMenu({ 0, 0 }, true);
    EXPECT_EQ(l->getFontAlignment(), 2);
    picked = -1;
    l->performEditMenu({ 0, 0 }, true);
    const auto right = std::find_if(shown.begin(), shown.end(), [](auto& i) { return std::string(i.text) == "align right"; });
    ASSERT_NE(right, shown.end());
    EXPECT_TRUE(right->flags & KT_ViewMan::kFlagChecked);
}

TEST_F(Labels, DrawingTruncatesAndCachesTheText)
{
    MeasuringContext context;
    // Draws the label and returns the first text found between quotes in the recorded calls;
    // "drawText '" is ten characters long, hence the offsets. A text that contains a quote itself
    // would be cut short here.
    auto drawnText = [&](KT_View_Label* l) {
        context.clearCalls();
        l->draw(&context);
        for (const std::string& line : context.calls())
            if (line.rfind("drawText '", 0) == 0)
                return line.substr(10, line.find('\'', 10) - 10);
        return std::string("(none)");
    };
    KT_View_Label* plain = label({ 0, 0, 40, 12 });
    plain->setText("short");
    EXPECT_EQ(drawnText(plain), "short");
    EXPECT_EQ(context.calls()[0], "setFont none");
    EXPECT_EQ(context.calls()[1], "setFontSize 9");

    // A bound text too wide for 0.9 x 40 = 36 units (6 characters) ends in dots.
    KT_View_Label* bound = label({ 0, 0, 40, 12 });
    bound->connectParameterPort(0, param("Text"));
    bound->setParameterValue(0, "abcdefghij");
    EXPECT_EQ(drawnText(bound), "abc...");

    // Left truncation is cached until the text changes, even across a resize.
    KT_View_Label* left = label({ 0, 0, 40, 12 });
    left->setProperty("text truncation", 0, "left");
    left->setText("abcdefghij");
    const std::string first = drawnText(left);
    EXPECT_EQ(first.rfind("...", 0), 0u);
    // Only the leading dots and the last letters are checked, so the test does not fix how many
    // letters survive on the left.
    EXPECT_EQ(first.substr(first.size() - 2), "ij");
    left->changeBounds(false, 0, 0, 200, 0);
    EXPECT_EQ(drawnText(left), first);
    left->setText("abcdefghij");
    EXPECT_EQ(drawnText(left), "abcdefghij");
}

} // namespace

namespace {

/** A label whose measured text height a test can set. */
class MeasuredLabel : public KT_View_Label {
public:
    using KT_View_Label::KT_View_Label;
    // Lets a test choose the height the label slides towards without laying out or drawing any
    // text first.
    void setMeasuredHeight(float h) { mMeasuredHeight = h; }
};

} // namespace

TEST_F(Labels, MetaDisplayComposesThePresetTextsInOrder)
{
    KT_View_Label* l = label();
    l->setProperty("metaDisplay", 0, "yes");
    ASSERT_NE(l->getLongText(), nullptr);
    EXPECT_STREQ(l->getLongText(), "- no information available -");
    EXPECT_EQ(l->getTextCapacity(), 4096);

    // MetaA is set before MetaD, yet MetaD comes first in the result: the order is fixed by the
    // label, with a blank line between the texts. Empty texts are left out together with their
    // blank line.
    viewInterface->setStringParameterByName("PCore", "MetaA", "Someone");
    viewInterface->setStringParameterByName("PCore", "MetaD", "C:\\new\rrepeats");
    l->receiveMessage(nullptr, 'G', 0, nullptr);
    // The engine holds the texts as typed: a backslash is shown as one, not read as an escape again.
    EXPECT_STREQ(l->getLongText(), "C:\\new\rrepeats\n\nSomeone");

    viewInterface->setStringParameterByName("PCore", "MetaCha", "dark");
    viewInterface->setStringParameterByName("PCore", "MetaH", "pads");
    l->receiveMessage(nullptr, 'G', 0, nullptr);
    EXPECT_STREQ(l->getLongText(), "C:\\new\rrepeats\n\npads\n\nSomeone\n\ndark");

    // An author longer than its room of 126 bytes loses whole letters.
    std::string letters;
    for (int i = 0; i < 42; ++i)
        letters += "\xE2\x82\xAC"; // 126 bytes
    // The letter "a" shifts the three-byte characters by one. Of the 127 bytes 126 would fit, but
    // that cut falls inside the last character, so it is dropped whole: 1 + 41 * 3 = 124 bytes
    // remain.
    viewInterface->setStringParameterByName("PCore", "MetaA", ("a" + letters).c_str());
    l->receiveMessage(nullptr, 'G', 0, nullptr);
    EXPECT_EQ(std::string(l->getLongText()), "C:\\new\rrepeats\n\npads\n\na" + letters.substr(0, 123) + "\n\ndark");

    // Without the meta display switched on, a loaded preset changes nothing.
    KT_View_Label* plain = label();
    plain->receiveMessage(nullptr, 'G', 0, nullptr);
    EXPECT_EQ(plain->getLongText(), nullptr);
}

// Memory running out as a label grows its long text: the old buffer goes with it and the label shows its short
// text; later texts, a loaded preset, drawing and the editor's close touch nothing freed.
TEST_F(Labels, ALongTextWithoutMemoryLeavesTheShortText)
{
    KT_View_Label* bound = label({ 0, 0, 100, 12 });
    bound->connectParameterPort(0, param("LongTxt")); // a long text of 64 bytes
    // Works on a copy, so the raised size does not reach the parameter that other code shares. The
    // copy lives until the end of the test, after viewMan is reset.
    KT_parameter larger = *param("LongTxt");
    larger.max = 128;
    LogCapture log;
    // The failure is armed just around the call under test and switched off straight after it, so
    // that the log, the view and later texts get their memory.
    KT_MemoryRecord::failAllocation(1);
    EXPECT_NO_THROW(bound->connectParameterPort(0, &larger));
    KT_MemoryRecord::failAllocation(0);
    EXPECT_NE(log.take().find("keeps its short text: no memory for 128 bytes"), std::string::npos);
    EXPECT_EQ(bound->getLongText(), nullptr);
    bound->setParameterValue(0, "still shown");
    EXPECT_STREQ(bound->getText(), "still shown");

    // The meta panel gets its buffer with the next loaded preset.
    KT_View_Label* panel = label({ 0, 20, 100, 12 });
    panel->connectParameterPort(0, param("LongTxt"));
    KT_MemoryRecord::failAllocation(1);
    // The meta display needs a larger buffer than the 64 bytes it has, so this call allocates and
    // fails. The property stays on all the same, which is why the next 'G' message can fetch the
    // buffer and fill it.
    EXPECT_NO_THROW(panel->setProperty("metaDisplay", 0, "yes"));
    KT_MemoryRecord::failAllocation(0);
    EXPECT_EQ(panel->getLongText(), nullptr);
    viewInterface->setStringParameterByName("PCore", "MetaA", "Someone");
    panel->receiveMessage(nullptr, 'G', 0, nullptr);
    ASSERT_NE(panel->getLongText(), nullptr);
    EXPECT_STREQ(panel->getLongText(), "Someone");
    panel->setParameterValue(0, "typed");
    EXPECT_STREQ(panel->getLongText(), "typed");

    MeasuringContext context;
    bound->draw(&context);
    panel->draw(&context);
    viewMan.reset(); // the editor closes
}

TEST_F(Labels, TheMetaPanelSlidesOpenSixteenAtATime)
{
    TestControl* panel = make({ 0, 0, 100, 20 });
    const KT_Rect bounds { 0, 0, 100, 12 };
    auto* l = new MeasuredLabel(viewMan.get(), &bounds);
    panel->addControl(l, -1, false);
    l->setVisible(true, -1, false);
    l->setProperty("metaDisplay", 0, "yes");
    l->setMeasuredHeight(50);
    l->setTimerClient(true);
    // Each tick adds 16 and the last one stops at the measured height: 12, 28, 44, then 50 instead
    // of 60. The panel keeps the 8 units it had over the label at the start (20 - 12).
    const float heights[] = { 28, 44, 50 };
    for (float h : heights) {
        l->timer();
        EXPECT_FLOAT_EQ(l->getPosition()->h, h);
        EXPECT_FLOAT_EQ(panel->getPosition()->h, h + 8);
    }
    // At the full height the label gives up its timer, and one more tick changes nothing.
    EXPECT_FALSE(l->isTimerClient());
    l->timer();
    EXPECT_FLOAT_EQ(l->getPosition()->h, 50);
}

TEST_F(Labels, AnEndedEntrySendsTheTextOfABoundLabelOutsideEditMode)
{
    KT_View_Label* l = label();
    l->connectParameterPort(0, param("Text"));
    l->setEditState(0);
    l->setText("typed");
    l->receiveMessage(nullptr, 'D', 0, nullptr);
    EXPECT_STREQ(static_cast<const char*>(viewInterface->getParameterValue(param("Text")->ParamID)), "typed");

    // The same message in edit mode leaves the engine's value alone, so "typed" from the first
    // half is still there.
    l->setEditMode(true);
    l->setText("not sent");
    l->receiveMessage(nullptr, 'D', 1, nullptr);
    EXPECT_STREQ(static_cast<const char*>(viewInterface->getParameterValue(param("Text")->ParamID)), "typed");
}

TEST_F(Labels, TheEditDialogEditsTheBoundTextOrInEditModeTheLabelsOwn)
{
    std::string answer = "Edit";
    std::string typed;
    // answer and typed are captured by reference, so each later assignment changes the reply to
    // the next dialog without installing a new chooser.
    viewMan->setDialogChooser([&](const std::string&, const KT_Dialog::Values&) {
        return std::make_pair(answer, KT_Dialog::Values { { "NameText", typed } });
    });
    KT_View_Label* l = label({ 0, 0, 100, 12 });
    l->setEditState(0);
    l->doubleClick({ 1, 1 }, 0); // unbound: no dialog
    EXPECT_EQ(viewMan->dialogCount, 0);

    l->connectParameterPort(0, param("LongTxt"));
    l->setProperty("edit dialog name", 0, "Preset Notes");
    typed = std::string(80, 'n');
    l->doubleClick({ 1, 1 }, 0);
    EXPECT_EQ(viewMan->lastDialogName, "KT_View_Label.editLong");
    EXPECT_EQ(viewMan->lastDialogArguments["TitleText"], "Preset Notes");
    EXPECT_EQ(viewMan->lastDialogArguments["NameSize"], "64");
    // Of the 80 characters typed, 63 reach the engine: the reply is cut to the bound size of 64
    // with its terminating zero.
    EXPECT_EQ(std::string(static_cast<const char*>(viewInterface->getParameterValue(param("LongTxt")->ParamID))),
        std::string(63, 'n'));

    answer = "Cancel";
    typed = "ignored";
    l->doubleClick({ 1, 1 }, 0);
    EXPECT_EQ(std::string(l->getLongText()), std::string(63, 'n'));

    // In edit mode the label's own text, at most 31 characters, whatever is bound.
    answer = "Edit";
    typed = std::string(40, 'e');
    l->setEditMode(true);
    l->doubleClick({ 1, 1 }, 0);
    EXPECT_EQ(viewMan->lastDialogName, "KT_View_Label.edit");
    EXPECT_EQ(viewMan->lastDialogArguments["TitleText"], "Label Name");
    EXPECT_EQ(std::string(l->getText()), std::string(31, 'e'));
}

TEST_F(Labels, AnEditDialogAnsweredAfterTheLabelWentChangesNothing)
{
    // No chooser: the dialog stays up, as a drawn one does while the editor runs on.
    viewMan->setDialogChooser(nullptr);
    const KT_Rect bounds { 0, 0, 100, 12 };
    // This label is not added to the view, so the test itself may delete it while its dialog is
    // still open.
    auto* l = new KT_View_Label(viewMan.get(), &bounds);
    l->connectParameterPort(0, param("LongTxt"));
    l->setEditState(0);
    l->doubleClick({ 1, 1 }, 0);
    ASSERT_EQ(viewMan->lastDialogName, "KT_View_Label.editLong");
    ASSERT_TRUE(viewMan->lastDialogCallback);
    const std::string before = static_cast<const char*>(viewInterface->getParameterValue(param("LongTxt")->ParamID));
    delete l;
    // Runs the stored callback by hand once the label is gone. It must notice this by itself,
    // since nobody cancels it, and leave the engine's value as it was.
    viewMan->lastDialogCallback("Edit", { { "NameText", "late" } });
    EXPECT_EQ(std::string(static_cast<const char*>(viewInterface->getParameterValue(param("LongTxt")->ParamID))), before);
}
