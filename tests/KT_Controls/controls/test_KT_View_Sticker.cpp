// The sticker over the engine's sticker module: text through the dialog, the picture menu, wheel and
// engine names, placement inside its pane, dragging, keys and its setup lines.

#include "KT_FourCC.h"
#include "KT_Graphic.h"
#include "KT_MemoryRecord.h"
#include "KT_MultiFrameGraphic.h"
#include "KT_PngGraphic.h"
#include "KT_RecordingContext.h"
#include "KT_StandardModules.h"
#include "KT_View_Pane.h"
#include "KT_View_Sticker.h"

#include "ViewFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

/** The test engine with the sticker module the product adds. */
class StickerProduct : public KT_HeadlessTestProduct {
public:
    // The base set-up runs first and the sticker module is appended to it. The "Sticker" in its
    // name is what the fixture's findParameter("Sticker", ...) lookups go by.
    void createModules() override
    {
        KT_HeadlessTestProduct::createModules();
        addModule(new KT_StickerData(this, "Sticker: Sticker"));
    }
};

/** Records the editor actions instead of opening folders. */
class ActionViewMan : public KT_Headless_ViewMan {
public:
    using KT_Headless_ViewMan::KT_Headless_ViewMan;
    // A null text is stored as an empty string, because a std::string must not be built from a
    // null pointer.
    void performAction(int32_t code, const char* text) override { actions.emplace_back(code, text ? text : ""); }
    std::vector<std::pair<int32_t, std::string>> actions;
};

/** A picture frame whose loading succeeds or fails as the test says; it notes how it is drawn. */
class FakePng : public KT_PngGraphic {
public:
    // With fails set, the frame still has its file name but reports that it has no image, so a
    // test can place a broken picture at a chosen position in the list.
    FakePng(KT_ViewMan* viewMan, const char* file, bool fails = false)
        : KT_PngGraphic(viewMan, file, 0)
        , mFails(fails)
    {
    }
    bool hasImage() const override { return !mFails; }
    // The sense is the reverse of hasImage(): true is returned for a picture that fails, false for
    // one that loads.
    bool ensureLoaded() override { return mFails; }
    // Does nothing, so no file has to exist for the names the tests use.
    void loadIfNeeded() override {}
    // Keeps the value alone, which is how a test sees which frame position the sticker asked for
    // and how often it drew.
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float value, float, float) override { drawn.push_back(value); }
    std::vector<float> drawn;

private:
    bool mFails;
};

/** A plain graphic that notes its draws (the fallback picture). */
class Plain : public KT_Graphic {
public:
    explicit Plain(KT_ViewMan* viewMan)
        : KT_Graphic(viewMan, 0)
    {
    }
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float value, float, float) override { drawn.push_back(value); }
    std::vector<float> drawn;
};

/** Records the wrapped text calls. */
class WrapContext : public KT_RecordingContext {
public:
    // Notes the text and line height and reports the height of a single line, whatever the text.
    // The rectangle is ignored, so nothing here checks where lines break.
    float drawTextWrapped(const char* text, const KT_Rect*, int, float lineHeight) override
    {
        wrapped.emplace_back(text, lineHeight);
        return lineHeight;
    }
    std::vector<std::pair<std::string, float>> wrapped;
};

// Fixture that runs a sticker against an engine with the sticker module. The helpers read values
// back from the engine side, so a test can tell what was really sent from what the view merely
// shows.
class Sticker : public ViewFixture {
protected:
    // Replaces the set-up of ViewFixture instead of extending it, since both the engine and the
    // view man are special here. The order matters: the interface is built on the engaged engine,
    // the view man on the interface, and root needs the view man.
    void SetUp() override
    {
        engine = std::make_unique<StickerProduct>();
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        // The derived pointer is kept long enough to take the address of its action list. That
        // list lives inside the view man, so actions is valid just as long as viewMan holds this
        // object.
        auto* actionViewMan = new ActionViewMan(viewInterface.get());
        viewMan.reset(actionViewMan);
        actions = &actionViewMan->actions;
        root = make({ 0, 0, 600, 400 });
    }
    KT_parameter* sticker(const char* name) { return viewInterface->findParameter("Sticker", name); }
    // Reads the value as a C string, so it suits the module's text parameters; positions go
    // through enginePosition(). The name must exist, as the lookup result is used without a check.
    const char* engineText(const char* name)
    {
        return static_cast<const char*>(viewInterface->getParameterValue(sticker(name)->ParamID));
    }
    float enginePosition(const char* name) { return engine->getParameterValue(sticker(name)->ParamID, false); }
    // A null parent means root. Tests about placement pass a pane instead, because the sticker is
    // kept inside its parent's edges.
    KT_View_Sticker* place(const KT_Rect& bounds, KT_ViewControl* parent = nullptr)
    {
        return ViewFixture::place<KT_View_Sticker>(bounds, parent ? parent : root);
    }
    /** A background of PNG frames made from the files (sorted by name), in slot 0. */
    KT_MultiFrameGraphic* background(KT_View_Sticker* s, const std::vector<std::pair<const char*, bool>>& files)
    {
        // The graphic is named "Stickers", which the custom folder test later finds again as the
        // last part of the opened path.
        auto* multi = new KT_MultiFrameGraphic(viewMan.get(), 0);
        multi->setName("Stickers");
        for (auto [file, fails] : files)
            multi->add(new FakePng(viewMan.get(), file, fails));
        viewMan->addGraphic(multi);
        s->setGraphic(multi, KT_View_Sticker::kGraphicBackground);
        return multi;
    }
    // The cast is unchecked, so the index must belong to a frame made by background(), not to a
    // Plain added by hand.
    FakePng* frame(KT_MultiFrameGraphic* multi, int i) { return static_cast<FakePng*>(multi->getFrame(i)); }
    // Opens the menu with a control press and returns its entries in order, with " *" behind the
    // checked one. If choose is given, the entry with exactly that text is picked, so it must
    // include suffixes such as "(Format Error)".
    std::vector<std::string> pictureMenu(KT_View_Sticker* s, const char* choose = nullptr)
    {
        std::vector<std::string> texts;
        for (auto& [text, flags] : menuOf([&] { s->mouseDown({ 1, 1 }, KT_ViewControl::kModControl); }, choose))
            texts.push_back(text + ((flags & KT_ViewMan::kFlagChecked) ? " *" : ""));
        return texts;
    }

    TestControl* root = nullptr;
    std::vector<std::pair<int32_t, std::string>>* actions = nullptr;
};

} // namespace

TEST(StickerNames, MenuNamesDropALeadingNumberAndTheExtension)
{
    // One leading group of digits goes together with its underscore, and just the last extension:
    // "2024_04_Sky.v2.png" keeps both "04_" and ".v2". "7_" stays whole, since nothing would be
    // left, and "123.png" keeps its digits because no underscore follows them.
    const std::pair<const char*, const char*> cases[] = {
        { "01_Note.png", "Note" }, { "_Plain.png", "Plain" }, { "7_", "7_" }, { "123.png", "123" },
        { "Clouds", "Clouds" }, { "2024_04_Sky.v2.png", "04_Sky.v2" },
    };
    for (auto [file, shown] : cases)
        EXPECT_EQ(KT_View_Sticker::displayName(file), shown) << file;
}

TEST_F(Sticker, ThePictureMenuListsThePngFramesAndSelectsOne)
{
    // The sticker is 64 wide and 12 high at (10, 10), yet the helper presses at (1, 1):
    // mouseDown() is called directly on the sticker, with no hit test before it.
    KT_View_Sticker* s = place({ 10, 10, 64, 12 });
    s->connectParameterPort(KT_View_Sticker::kPortImageName, sticker("bgidx"));
    KT_MultiFrameGraphic* multi
        = background(s, { { "01_Note.png", false }, { "_Plain.png", false }, { "7_", false }, { "123.png", true }, { "Clouds", false } });
    // A frame that is no PNG graphic. It takes index 4 in the sorted list but gets no menu entry,
    // just a log line; the "Plain" in the expected menu comes from "_Plain.png".
    auto* stray = new Plain(viewMan.get());
    stray->setName("Stray");
    multi->add(stray);
    s->setProperty("imageCustomizable", 0, "YES");
    LogCapture log;
    // Frames in name order: "01_Note", "123", "7_", "Clouds", "Stray", "_Plain".
    const auto menu = pictureMenu(s, "Clouds");
    // "Note" is checked because frame 0 is current before anything is chosen. The broken picture
    // stays listed, with a suffix, so the user can see that it was found.
    EXPECT_EQ(menu, (std::vector<std::string> { "Note *", "123 (Format Error)", "7_", "Clouds", "Plain", "-",
                        "Open custom folder.. " }));
    EXPECT_NE(log.take().find("not a png? how did Stray get here?"), std::string::npos);
    EXPECT_STREQ(engineText("bgidx"), "Clouds");
    // The index counts frames rather than menu texts, with the broken "123" included: 0 "01_Note",
    // 1 "123", 2 "7_", 3 "Clouds".
    EXPECT_EQ(s->getFrameIndex(), 3);
    // A picture that fails to load is refused.
    LogCapture refused;
    pictureMenu(s, "123 (Format Error)");
    EXPECT_NE(refused.take().find("the image 123 has failed to load"), std::string::npos);
    EXPECT_EQ(s->getFrameIndex(), 3);
}

TEST_F(Sticker, AnEngineNameChoosesTheFrameAndAnEmptyOneTheFirstThatLoads)
{
    KT_View_Sticker* s = place({ 10, 10, 64, 12 });
    KT_MultiFrameGraphic* multi = background(s, { { "a.png", true }, { "b.png", false }, { "c.png", false } });
    auto* fallback = new Plain(viewMan.get());
    viewMan->addGraphic(fallback);
    s->setGraphic(fallback, KT_View_Sticker::kGraphicFallback);
    // No port is connected in this test; the value is handed to the view directly, the way a
    // change from the engine would arrive.
    s->setParameterValue(KT_View_Sticker::kPortImageName, "c.png");
    EXPECT_EQ(s->getFrameIndex(), 2);
    KT_RecordingContext context;
    s->draw(&context);
    EXPECT_EQ(frame(multi, 2)->drawn.size(), 1u); // value 2 / (3 - 1) picks the last frame
    LogCapture log;
    // An empty name searches from the front: "a.png" fails and is logged, so "b.png" at index 1 is
    // taken.
    s->setParameterValue(KT_View_Sticker::kPortImageName, "");
    EXPECT_NE(log.take().find("Background Image a.png can not be loaded"), std::string::npos);
    EXPECT_EQ(s->getFrameIndex(), 1);
    // A name that matches no frame gives index -1 instead of keeping the previous picture, and
    // drawing then turns to the fallback graphic.
    s->setParameterValue(KT_View_Sticker::kPortImageName, "gone.png");
    EXPECT_EQ(s->getFrameIndex(), -1);
    s->draw(&context);
    // Comparing the whole list also proves that the earlier draw, with "c.png" chosen, left the
    // fallback alone: there is one entry, not two.
    EXPECT_EQ(fallback->drawn, std::vector<float> { 1.0f });
}

TEST_F(Sticker, ABackgroundOfOneFrameIsDrawnAtValueZero)
{
    // The draw value is the index divided by the frame count less one, which for a single frame
    // would be 0 / 0. The expected 0 shows that this case is handled apart.
    KT_View_Sticker* s = place({ 10, 10, 64, 12 });
    auto* single = new FakePng(viewMan.get(), "one.png");
    auto* multi = new KT_MultiFrameGraphic(viewMan.get(), 0);
    multi->add(single);
    viewMan->addGraphic(multi);
    s->setGraphic(multi, KT_View_Sticker::kGraphicBackground);
    KT_RecordingContext context;
    s->draw(&context);
    EXPECT_EQ(single->drawn, std::vector<float> { 0.0f });
}

TEST_F(Sticker, TheWheelSkipsPicturesThatDoNotLoadAndTurnsAtTheEnd)
{
    KT_View_Sticker* s = place({ 10, 10, 64, 12 });
    s->connectParameterPort(KT_View_Sticker::kPortImageName, sticker("bgidx"));
    background(s, { { "a.png", false }, { "b.png", true }, { "c.png", false }, { "d.png", true } });
    s->setParameterValue(KT_View_Sticker::kPortImageName, "a.png");
    // From "a.png" at index 0 one step up would land on the broken "b.png", so the wheel goes on
    // to "c.png" at index 2. The engine receives the full file name, not the shortened menu name.
    s->mouseWheel(1, 0);
    EXPECT_STREQ(engineText("bgidx"), "c.png");
    EXPECT_EQ(s->getFrameIndex(), 2);
    // "d" fails: the stepping turns at the end and comes back to "c", where it stops.
    s->mouseWheel(1, 0);
    EXPECT_EQ(s->getFrameIndex(), 2);
    // Downwards the same skipping applies: from index 2 past the broken index 1 to index 0.
    s->mouseWheel(-1, 0);
    EXPECT_STREQ(engineText("bgidx"), "a.png");
}

TEST_F(Sticker, TheDialogSendsTheTypedTextCutToTheModulesBlock)
{
    KT_View_Sticker* s = place({ 10, 10, 64, 12 });
    s->connectParameterPort(KT_View_Sticker::kPortText, sticker("stkrTxt"));
    // The capacity includes the terminating zero, so 16 characters of text fit.
    EXPECT_EQ(s->getTextCapacity(), 17);
    s->doubleClick({ 1, 1 }, 0);
    EXPECT_EQ(viewMan->dialogCount, 0); // text editing is off
    s->setProperty("textEditable", 0, "YES");
    s->doubleClick({ 1, 1 }, KT_ViewControl::kModControl);
    EXPECT_EQ(viewMan->dialogCount, 0); // a right double click
    // The chooser plays the user: it returns the button pressed and the dialog's values, and the
    // answer has arrived by the time doubleClick() returns.
    viewMan->setDialogChooser([](const std::string&, const KT_Dialog::Values&) {
        return std::make_pair(std::string("Edit"), KT_Dialog::Values { { "NameText", "abcdefghijklmnopqrst" } });
    });
    s->doubleClick({ 1, 1 }, 0);
    EXPECT_EQ(viewMan->lastDialogName, "KT_View_Sticker.edit");
    // The dialog's own limit is 32, larger than the module's block of 17 bytes, so the cut must
    // happen after the answer: of the 20 letters typed, "a" to "p" remain.
    EXPECT_EQ(viewMan->lastDialogArguments["NameSize"], "32");
    EXPECT_EQ(viewMan->lastDialogArguments["TitleText"], "Sticker Name");
    EXPECT_STREQ(engineText("stkrTxt"), "abcdefghijklmnop");
    // The view shows the same cut text as the engine holds, so the two do not drift apart.
    EXPECT_STREQ(s->getText(), "abcdefghijklmnop");

    // An answer that comes after the sticker went finds nobody.
    const KT_Dialog::Callback late = viewMan->lastDialogCallback;
    s->remove();
    delete s;
    late("Edit", { { "NameText", "late" } });
    EXPECT_STREQ(engineText("stkrTxt"), "abcdefghijklmnop");
}

TEST_F(Sticker, ALargerTextBlockUsesTheLongDialogAndWrappedLines)
{
    KT_View_Sticker* s = place({ 10, 10, 100, 60 });
    s->setProperty("FontSize", 0, "10");
    s->setProperty("textEditable", 0, "YES");
    // The title is deliberately 100 characters long; 63 of them are expected to reach the dialog.
    s->setProperty("edit dialog name", 0, std::string(100, 't').c_str());
    s->connectParameterPort(KT_View_Sticker::kPortText, sticker("bgidx")); // a 64-byte text block
    viewMan->setDialogChooser([](const std::string&, const KT_Dialog::Values&) {
        return std::make_pair(std::string("Edit"), KT_Dialog::Values { { "NameText", "a note on two lines" } });
    });
    s->doubleClick({ 1, 1 }, 0);
    EXPECT_EQ(viewMan->lastDialogName, "KT_View_Sticker.editLong");
    // For this block the dialog's limit equals the block size of 64, unlike the 32 of the short
    // dialog.
    EXPECT_EQ(viewMan->lastDialogArguments["NameSize"], "64");
    EXPECT_EQ(viewMan->lastDialogArguments["TitleText"], std::string(63, 't'));
    EXPECT_STREQ(engineText("bgidx"), "a note on two lines");
    WrapContext context;
    s->draw(&context);
    ASSERT_EQ(context.wrapped.size(), 1u);
    // The text goes out whole in one call, leaving the breaking of lines to the context. With a
    // font size of 10 the line height passed is 15.
    EXPECT_EQ(context.wrapped[0], std::make_pair(std::string("a note on two lines"), 15.0f));
}

TEST_F(Sticker, ATextBlockTooLargeForTheMemoryLeftKeepsTheShortText)
{
    KT_View_Sticker* s = place({ 10, 10, 100, 60 });
    s->setProperty("FontSize", 0, "10");
    s->setProperty("textEditable", 0, "YES");
    s->connectParameterPort(KT_View_Sticker::kPortText, sticker("bgidx")); // a long text of 64 bytes
    // A copy is enlarged, so the module's own parameter keeps its 64 bytes. The copy is a local of
    // the test and stays alive while the sticker is bound to it.
    KT_parameter larger = *sticker("bgidx");
    larger.max = 128;
    LogCapture log;
    // The failure is armed directly before the second connect and cleared directly after, so the
    // text setting and the drawing below allocate normally.
    KT_MemoryRecord::failAllocation(1);
    s->connectParameterPort(KT_View_Sticker::kPortText, &larger);
    KT_MemoryRecord::failAllocation(0);
    EXPECT_NE(log.take().find("keeps its short text"), std::string::npos);
    s->setParameterValue(KT_View_Sticker::kPortText, "still shown");
    // The answer is "Cancel" because the test is just after which dialog opens; the shown text
    // stays as it was.
    viewMan->setDialogChooser([](const std::string&, const KT_Dialog::Values&) {
        return std::make_pair(std::string("Cancel"), KT_Dialog::Values {});
    });
    s->doubleClick({ 1, 1 }, 0);
    // The short dialog shows that the sticker went back to its short text and did not keep using
    // the earlier 64-byte one.
    EXPECT_EQ(viewMan->lastDialogName, "KT_View_Sticker.edit");
    WrapContext context;
    s->draw(&context);
    EXPECT_TRUE(context.wrapped.empty()); // the short text, on one line
}

TEST_F(Sticker, TheEnginesResetPositionKeepsTheSetupPlaceInsideThePane)
{
    auto* pane = ViewFixture::place<KT_View_Pane>({ 100, 100, 200, 100 }, root);
    // The setup place sticks out on purpose: 280 + 64 = 344, while the pane ends at 100 + 200 =
    // 300. The height fits, as 150 + 12 = 162 lies above the pane's bottom at 200.
    KT_View_Sticker* s = place({ 280, 150, 64, 12 }, pane);
    s->setProperty("movable", 0, "YES");
    s->setTimerClient(true);
    // Not placed yet: a layer switch that shows the siblings keeps it hidden.
    s->setVisible(true, -1, true);
    EXPECT_FALSE(s->isVisible(false));
    s->timer();
    EXPECT_TRUE(s->isTimerClient()); // the position ports are not bound: it keeps waiting
    s->connectParameterPort(KT_View_Sticker::kPortX, sticker("posx"));
    s->connectParameterPort(KT_View_Sticker::kPortY, sticker("posy"));
    // A position of -1 means that none is stored. The sticker then starts from its setup bounds,
    // not from the pane's corner.
    EXPECT_EQ(enginePosition("posx"), -1);
    s->timer();
    // The x is pulled back to 236 so that the right edge meets 300; the y needs no change. Once
    // placed, the sticker becomes visible and gives up the timer.
    EXPECT_EQ(s->getPosition()->x, 300 - 64);
    EXPECT_EQ(s->getPosition()->y, 150);
    EXPECT_TRUE(s->isPositioned());
    EXPECT_TRUE(s->isVisible(false));
    EXPECT_FALSE(s->isTimerClient());
}

TEST_F(Sticker, AStoredPositionIsRelativeToThePaneAndADragKeepsItInside)
{
    auto* pane = ViewFixture::place<KT_View_Pane>({ 100, 100, 200, 100 }, root);
    KT_View_Sticker* s = place({ 100, 100, 64, 12 }, pane);
    s->setProperty("movable", 0, "YES");
    s->connectParameterPort(KT_View_Sticker::kPortX, sticker("posx"));
    s->connectParameterPort(KT_View_Sticker::kPortY, sticker("posy"));
    const float x = 30, y = 20;
    // The values are written to the engine alone; the sticker moves when timer() reads them
    // through the bound ports. Relative to the pane's corner at (100, 100), 30 and 20 become 130
    // and 120.
    viewInterface->view_setParameter(sticker("posx")->ParamID, &x);
    viewInterface->view_setParameter(sticker("posy")->ParamID, &y);
    s->timer();
    EXPECT_EQ(s->getPosition()->x, 130);
    EXPECT_EQ(s->getPosition()->y, 120);
    // A drag far to the right ends on the pane's right edge and stores the position relative to the pane.
    EXPECT_TRUE(s->mouseDown({ 135, 125 }, 0));
    // The press at (135, 125) grabs the sticker 5 pixels inside its corner on both axes. The y
    // becomes 140.6 - 5 = 135.6, rounded to 136, while the x of 530.4 is held at 236. Less the
    // pane's 100 each, 136 and 36 are stored.
    s->mouseDrag({ 535.4f, 140.6f }, 0);
    EXPECT_EQ(s->getPosition()->x, 300 - 64);
    EXPECT_EQ(s->getPosition()->y, 136);
    EXPECT_EQ(enginePosition("posx"), 136);
    EXPECT_EQ(enginePosition("posy"), 36);

    // A sticker wider than its pane: placement puts its left edge on the pane's, a drag its right edge.
    s->boundsForWriting().w = 250;
    s->timer();
    EXPECT_EQ(s->getPosition()->x, 100);
    s->mouseDown({ 110, 125 }, 0);
    // The pointer moves 20 to the left, which would give 80. The result is 50 all the same, since
    // the right edge is held at 300.
    s->mouseDrag({ 90, 125 }, 0);
    EXPECT_EQ(s->getPosition()->x, 300 - 250);
}

TEST_F(Sticker, FontSizeKeysInEditModeOnly)
{
    KT_View_Sticker* s = place({ 10, 10, 64, 12 });
    s->setFontSize(5);
    EXPECT_FALSE(s->handleKeyEvent('-', 0));
    s->setEditState(KT_ViewControl::kEditMode);
    // Four steps down from 5 stop at the minimum of 3. The key still counts as handled at the
    // minimum, so it is not passed on as unused.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(s->handleKeyEvent('-', 0));
    EXPECT_EQ(s->getFontSize(), 3);
    EXPECT_TRUE(s->handleKeyEvent('+', 0));
    EXPECT_EQ(s->getFontSize(), 4);
    EXPECT_FALSE(s->handleKeyEvent('x', 0));
}

TEST_F(Sticker, SetupLinesAndEditMenuSettings)
{
    KT_View_Sticker* s = place({ 10, 10, 64, 12 });
    s->setName("Note");
    // Each value is given as text, as a setup line would carry it, and is compared below in the
    // form in which it is written back.
    for (auto [name, value] : { std::pair { "movable", "YES" }, { "textEditable", "YES" }, { "textOffsetX", "2.5" },
             { "textOffsetY", "-3" }, { "imageCustomizable", "YES" }, { "stickerTextAlignment", "2" } })
        s->setProperty(name, 0, value);
    const std::string text = written([&](std::FILE* f) { s->outputProperties(f); });
    // Numbers come back with six decimals. The flag is expected under both "movable" and
    // "Movable", and the names differ in case, so dropping either line breaks this check.
    for (const char* line : { "name='movable' id='0' value='YES'", "name='textEditable' id='0' value='YES'",
             "name='textOffsetX' id='0' value='2.500000'", "name='textOffsetY' id='0' value='-3.000000'",
             "name='imageCustomizable' id='0' value='YES'", "name='Movable' id='0' value='YES'" })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(s->getFontAlignment(), 2);
    // Other values leave the flags as they are.
    s->setProperty("movable", 0, "NO");
    EXPECT_TRUE(s->isMovable());
    // The edit menu toggles them.
    s->setEditState(KT_ViewControl::kEditMode);
    // The entries are those the menu showed when it opened, before the choice took effect, so
    // their check marks describe the earlier state.
    const auto entries = menuOf([&] { s->performEditMenu({ 1, 1 }, true); }, "movable");
    EXPECT_FALSE(s->isMovable());
    const auto align = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.first == "align right"; });
    // Must stop the test when the entry is missing, because the next line dereferences the
    // iterator.
    ASSERT_NE(align, entries.end());
    EXPECT_TRUE(align->second & KT_ViewMan::kFlagChecked);
}

TEST_F(Sticker, OpenCustomFolderJoinsOnlyPlainNames)
{
    KT_View_Sticker* s = place({ 10, 10, 64, 12 });
    s->setProperty("imageCustomizable", 0, "YES");
    KT_MultiFrameGraphic* multi = background(s, { { "a.png", false } });
    multi->setPathIndex(viewMan->findPath("Stickers"));
    viewMan->setPath(KT_ViewMan::kPathImages, home.path());
    pictureMenu(s, "Open custom folder.. ");
    ASSERT_EQ(actions->size(), 1u);
    EXPECT_EQ(actions->back().first, fourCC("_dir"));
    EXPECT_EQ(actions->back().second, home.path() + "/Stickers/Stickers");
    // The graphic's name becomes part of a folder path, and ".." would lead out of the images
    // folder. The action count staying at 1 shows that no folder is opened for it.
    multi->setName("..");
    pictureMenu(s, "Open custom folder.. ");
    EXPECT_EQ(actions->size(), 1u);
}
