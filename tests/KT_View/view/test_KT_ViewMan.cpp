// The view manager's object, registries and lookups: the control-type registry
// and its built-in tables, the instance records shared by the views of one
// plug-in, paths, graphic categories, scripts, cursors and the modal blocker.

#include "KT_AudioMan.h"
#include "KT_BuiltinControls.h"
#include "KT_Clipboard.h"
#include "KT_Colour.h"
#include "KT_ControlsRegistrar.h"
#include "KT_Cursor.h"
#include "KT_Graphic.h"
#include "KT_ObjectHost.h"
#include "PlatformPasteboard.h"
#include "KT_Preferences.h"
#include "KT_PreferencesView.h"
#include "KT_ValueToString.h"
#include "KT_View_Label.h"
#include "KT_View_Pane.h"

#include "ViewFixture.h"

#include <cstring>

namespace {

// A graphic that draws nothing.
class Picture : public KT_Graphic {
public:
    // The default name serves tests that reach a picture by pointer; tests that look one up or
    // check sorting and setup text pass their own.
    Picture(KT_ViewMan* viewMan, int theme, const char* name = "Picture")
        : KT_Graphic(viewMan, theme)
    {
        setName(name);
    }
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override { }
    void draw(KT_Context*, const KT_Rect&, float) override { }
};

// Has the shape setControlsRegistrarCreateHook takes, so it runs when a registry is created and
// not for each view. The last argument is the menu group the tests read back as 1, and the null
// creator is why creating a "Sticker" yields null.
void registerSticker(KT_View_ControlsRegistrar* registrar)
{
    registrar->registerControlType(KT_ControlTypeRecord::make("Sticker", 64, 12, 0, nullptr), 0, 1);
}

/** What the log wrote while the work ran. */
std::string logged(const std::function<void()>& work)
{
    // The capture has to exist before the work runs, and its text is taken before it goes out of
    // scope.
    LogCapture log;
    work();
    return log.take();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The callers use long messages that cannot overlap themselves, so they get the
// plain number of lines.
int countOf(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

/** An editor of a plug-in named by its sub name, as a host would open one. */
std::unique_ptr<KT_Headless_ViewMan> openView(KT_View_Interface* vi, const char* sub = "Brindle")
{
    auto view = std::make_unique<KT_Headless_ViewMan>(vi);
    KT_ProcessDescription info;
    // snprintf cuts a sub name that is too long to the size of the field and still ends it with a
    // zero.
    std::snprintf(info.sub, sizeof info.sub, "%s", sub);
    // The plug-in info goes in before the record is taken, because the sub name decides who
    // shares: two "Brindle" views get one record, "Other" gets a different one.
    view->setPluginInfo(info);
    view->holdInstanceRecord();
    return view;
}

} // namespace

// Fixture for tests that need the built-in controls registered on the fixture's view. Several
// tests replace viewMan to make the shared registry go away and be built again, so a test must not
// assume that pointers into the old registry outlive a reset.
class ViewManager : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        viewMan->registerBuiltinControls();
    }
    void TearDown() override
    {
        ViewFixture::TearDown();
        // The hook is a process-wide setting, not part of a view. Left in place, it would put
        // "Sticker" at the head of every registry that later tests build and shift their indices.
        setControlsRegistrarCreateHook(nullptr);
    }
};

TEST_F(ViewManager, TheInitialWindowSizeIsTheRootAtTheGuiScale)
{
    // The odd starting values show that a failing call still writes its result: false comes back,
    // yet the rectangle holds the fallback of 1040 by 410.
    KT_Rect size { 1, 2, 3, 4 };
    LogCapture log;
    EXPECT_FALSE(viewMan->getInitialWindowSize(size)); // no skin yet
    EXPECT_EQ(size, (KT_Rect { 0, 0, 1040, 410 }));
    EXPECT_NE(log.take().find("WARNING: didn't get accurate window resolution"), std::string::npos);

    make({ 5, 6, 300, 120 });
    viewMan->setGuiScale(1.5f);
    EXPECT_TRUE(viewMan->getInitialWindowSize(size));
    // The scale applies to the size and not to the origin: 300 * 1.5 = 450 and 120 * 1.5 = 180,
    // while 5 and 6 stay as they are.
    EXPECT_EQ(size, (KT_Rect { 5, 6, 450, 180 }));
}

TEST_F(ViewManager, TheProductTypeComesFirstThenTheBuiltinTableInOrder)
{
    // A fresh registry, made with the product hook set, as when the engine exists before the first editor.
    viewMan.reset();
    setControlsRegistrarCreateHook(registerSticker);
    // The hook must be set before this constructor runs. The reset above removed the only view and
    // with it the registry, so this view builds a new one and the hook's type goes in ahead of the
    // table.
    viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    viewMan->registerBuiltinControls();

    const KT_ControlTypeRecord* r = viewMan->getControlTypeList();
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "Sticker");
    EXPECT_EQ(r->menuGroup, 1);
    // i counts table rows while r has already moved past the product's record, so list position 1
    // is compared with row 0.
    int i = 0;
    for (r = r->next; r; r = r->next, ++i) {
        // An assertion that ends the test, since a list longer than the table would otherwise make
        // the next line read beyond kRows.
        ASSERT_LT(i, KT_BuiltinControls::kNumRows) << r->name;
        const KT_BuiltinControls::Row& row = KT_BuiltinControls::kRows[i];
        EXPECT_STREQ(r->name, row.name);
        EXPECT_EQ(r->defaultWidth, row.width) << row.name;
        EXPECT_EQ(r->labelFlags, row.labelFlags) << row.name;
        EXPECT_EQ(r->menuGroup, row.menuGroup) << row.name;
        EXPECT_NE(r->creator, nullptr) << row.name;
        EXPECT_GT(r->instanceSize, 0) << row.name;
    }
    // The loop leaves i at the number of rows compared. With 87 rows the last index is 86, which
    // the next check names.
    EXPECT_EQ(i, 87);
    EXPECT_STREQ(KT_BuiltinControls::kRows[86].name, "FilePad");
    // The product's record creates nothing until a view layer binds its creator.
    EXPECT_EQ(viewMan->createControl("Sticker", nullptr), nullptr);
}

TEST_F(ViewManager, CreatesControlsByTypeNameWithDefaultOrGivenBounds)
{
    struct Case {
        const char* type;
        float w, h;
    };
    for (const Case& c : { Case { "Knob", 48, 48 }, Case { "Keyboard", 720, 108 }, Case { "Label", 64, 12 },
             Case { "Pane", 200, 200 } }) {
        // A control that is never added to a tree belongs to the caller, hence the unique_ptr.
        std::unique_ptr<KT_ViewControl> control(viewMan->createControl(c.type, nullptr));
        ASSERT_NE(control, nullptr) << c.type;
        // Null bounds place the control at the origin with the default width and height of its
        // type.
        const KT_Rect* b = control->getPosition();
        EXPECT_EQ(b->x, 0) << c.type;
        EXPECT_EQ(b->y, 0) << c.type;
        EXPECT_EQ(b->w, c.w) << c.type;
        EXPECT_EQ(b->h, c.h) << c.type;
        EXPECT_STREQ(control->getTypeName(), c.type);
    }
    const KT_Rect bounds { 10, 20, 30, 40 };
    std::unique_ptr<KT_ViewControl> label(viewMan->createControl("Label", &bounds));
    ASSERT_NE(dynamic_cast<KT_View_Label*>(label.get()), nullptr);
    EXPECT_EQ(label->getPosition()->x, 10);
    EXPECT_EQ(label->getPosition()->h, 40);
    // The temporary unique_ptr lives until the end of the whole expression, so the cast result is
    // compared before the control is deleted.
    EXPECT_NE(dynamic_cast<KT_View_Pane*>(std::unique_ptr<KT_ViewControl>(viewMan->createControl("RoundedPane", nullptr)).get()), nullptr);

    LogCapture log;
    // Type names are matched with regard to case: "Knob" exists, "knob" does not, and a miss gives
    // null and a warning.
    EXPECT_EQ(viewMan->createControl("knob", nullptr), nullptr);
    EXPECT_NE(log.take().find("WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: knob"), std::string::npos);
}

TEST_F(ViewManager, InstanceSizesByCreatorAndTheMemoryStatistic)
{
    KT_ViewControl* pane = viewMan->createControl("Pane", nullptr);
    viewMan->addControl(pane, nullptr);
    KT_ViewControl* knob = viewMan->createControl("Knob", nullptr);
    pane->addControl(knob, -1, false);
    pane->addControl(viewMan->createControl("Label", nullptr), -1, false);
    // The size is looked up by creator function, not by name or by object, so a control's own
    // getCreator() and the static create function of a class both serve as keys. A null creator
    // gives 0.
    EXPECT_EQ(viewMan->getControlTypeInstanceSize(pane->getCreator()), int(sizeof(KT_View_Pane)));
    EXPECT_EQ(viewMan->getControlTypeInstanceSize(&KT_View_Label::create), int(sizeof(KT_View_Label)));
    EXPECT_EQ(viewMan->getControlTypeInstanceSize(nullptr), 0);
    // The concrete class behind "Knob" is not named here, so its size is asked for and then reused
    // in the expected sum.
    const int knobSize = viewMan->getControlTypeInstanceSize(knob->getCreator());
    EXPECT_GT(knobSize, 0);
    // Every control adds its type's size; the sender counts too when it is a control of the tree.
    int total = 0;
    // The message carries a pointer to the running sum, which is why total has to start at 0.
    // Three controls answer: the pane and its two children.
    viewMan->sendMessage(KT_ViewControl::kFlagControl, KT_ViewControl::kMessageMemoryStatistic, 0, &total);
    EXPECT_EQ(total, int(sizeof(KT_View_Pane)) + knobSize + int(sizeof(KT_View_Label)));
}

TEST_F(ViewManager, ASecondEditorLeavesTheRegistryAndTheLastOneFreesIt)
{
    // Kept to show that the second view sees the same list head, so the records are shared and not
    // rebuilt.
    KT_ControlTypeRecord* first = viewMan->getControlTypeList();
    const int count = getControlsRegistrar()->getNumControlTypes();
    {
        LogCapture log;
        auto second = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        second->registerBuiltinControls();
        EXPECT_EQ(second->getControlTypeList(), first);
        EXPECT_EQ(getControlsRegistrar()->getNumControlTypes(), count);
        const std::string text = log.take();
        // Registering again goes through the whole table and refuses each row once, which gives 87
        // messages; the 13 converters are refused in the same way. The number of types stays at
        // count.
        EXPECT_EQ(countOf(text, "control type already registered"), 87);
        EXPECT_EQ(countOf(text, "ValueToStringObject already registered"), 13);
        // Colours belong to each view.
        EXPECT_NE(second->findColour("black"), viewMan->findColour("black"));
        // Two live instances here, one after the scope closes. The fixture's view keeps the
        // registry alive when the second is destroyed.
        EXPECT_EQ(KT_ViewMan::getNumInstances(), 2);
    }
    // The counter runs on for the whole process and does not fall when a registry is freed, so the
    // test compares with this starting value and not with a fixed number.
    const int made = getControlsRegistrarCount();
    viewMan.reset();
    EXPECT_EQ(KT_ViewMan::getNumInstances(), 0);
    LogCapture log;
    // Set while no registry exists, so that the view made next runs it. "Sticker" at the head of
    // the list then proves the registry is new.
    setControlsRegistrarCreateHook(registerSticker);
    viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    EXPECT_EQ(getControlsRegistrarCount(), made + 1);
    EXPECT_NE(log.take().find("KT_View_ControlsRegistrar instanceCounter: " + std::to_string(made + 1)),
        std::string::npos);
    EXPECT_STREQ(viewMan->getControlTypeList()->name, "Sticker");
}

TEST_F(ViewManager, BoundCreatorsHoldForRebuiltRegistriesAndExtraTypesFollowTheTable)
{
    // Static so that the lambda below can reach it without a capture; a lambda that captures could
    // not be turned into a plain function pointer.
    static int made;
    made = 0; // a repeated run of the test program counts afresh
    struct Knob : TestControl {
        using TestControl::TestControl;
        const char* getTypeName() const override { return "Knob"; }
    };
    // b points at four floats in the order x, y, w, h. The caller owns the new control.
    auto create = [](void* vm, const float* b) -> KT_GuiObject* {
        ++made;
        return new Knob(static_cast<KT_ViewMan*>(vm), KT_Rect { b[0], b[1], b[2], b[3] });
    };
    // "Knob" already has a table row, so the binding supplies only the creator and the instance
    // size, and the row keeps its 48 by 48 default.
    KT_BuiltinControls::bind("Knob", create, int(sizeof(Knob)));
    // "StateButton" has no table row, so the binding brings its own default size and the type is
    // appended after the table.
    KT_BuiltinControls::bind("StateButton", create, int(sizeof(Knob)), 26, 12, 0x1700, 1);
    viewMan.reset(); // the next view builds a new registry
    viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    viewMan->registerBuiltinControls();
    std::unique_ptr<KT_ViewControl> knob(viewMan->createControl("Knob", nullptr));
    EXPECT_NE(dynamic_cast<Knob*>(knob.get()), nullptr);
    EXPECT_EQ(knob->getPosition()->w, 48); // the table's size, not the binding's
    const KT_ControlTypeRecord* r = viewMan->getControlTypeList();
    int index = 0;
    while (r->next) {
        r = r->next;
        ++index;
    }
    EXPECT_STREQ(r->name, "StateButton");
    // index is 0 at the first record. The 87 table rows fill positions 0 to 86, so the extra type
    // sits at 87.
    EXPECT_EQ(index, 87);
    std::unique_ptr<KT_ViewControl> button(viewMan->createControl("StateButton", nullptr));
    // One call for the knob and one for the button: both types went through the bound creator.
    EXPECT_EQ(made, 2);
    // Unbound, the row makes placeholders again (for the other tests too).
    KT_BuiltinControls::bind("Knob", nullptr, 0);
    // Bindings outlast a registry, so both are taken back before the next one is built; otherwise
    // later tests would get this test's local class.
    KT_BuiltinControls::bind("StateButton", nullptr, 0);
    // Both controls were made with this view manager, so they are destroyed before it is.
    knob.reset();
    button.reset();
    viewMan.reset();
    viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    std::unique_ptr<KT_ViewControl> placeholder(viewMan->createControl("Knob", nullptr));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(dynamic_cast<Knob*>(placeholder.get()), nullptr);
    // The count stands still at 2, which shows that the placeholder did not come from the old
    // creator.
    EXPECT_EQ(made, 2);
}

TEST_F(ViewManager, BuiltinColoursConvertersAndCursors)
{
    struct Case {
        const char* name;
        std::array<float, 4> rgba;
        bool mutableColour;
    };
    // Expected components are written as bytes over 255, as in 128 / 255.0f, about 0.502. The
    // tolerance below absorbs rounding in the conversion.
    for (const Case& c : { Case { "trans black", { 0, 0, 0, 128 / 255.0f }, false },
             Case { "CC select", { 0, 1, 0, 1 }, true }, Case { "greyC0", { 192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1 }, false },
             Case { "WireC2", { 128 / 255.0f, 128 / 255.0f, 1, 1 }, true } }) {
        KT_Colour* colour = viewMan->findColour(c.name);
        ASSERT_NE(colour, nullptr) << c.name;
        const auto rgba = colour->getRGBA();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rgba[size_t(i)], c.rgba[size_t(i)], 1e-6) << c.name;
        EXPECT_EQ(colour->isMutable(), c.mutableColour) << c.name;
        EXPECT_TRUE(colour->isEditable()) << c.name;
    }
    // A null name falls back to black, whereas an unknown name gives null. "Black" is unknown
    // because case counts.
    EXPECT_STREQ(viewMan->findColour(nullptr)->getName(), "black");
    EXPECT_EQ(viewMan->findColour("Black"), nullptr);

    for (const char* name : { "generic", "ratio", "msec", "dbval", "onoff", "bipolarUnipolar" })
        EXPECT_NE(viewMan->findValueToStringObject(name), nullptr) << name;
    // A duplicate is refused and freed (LeakSanitizer watches this).
    auto* again = new KT_ValueToString::BooleanConverter("onoff", "no", "yes");
    // Registration hands the object over even when it is refused, so after this call again may be
    // used only as an address to compare and must not be dereferenced.
    viewMan->registerValueToStringObject(again);
    EXPECT_NE(viewMan->findValueToStringObject("onoff"), again);

    const std::vector<std::string> names = viewMan->getCursorNames();
    // Ends the test if the list has the wrong length.
    ASSERT_EQ(names.size(), 12u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    KT_Cursor* arrow = viewMan->getDefaultCursor();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->isDefault());
    EXPECT_TRUE(arrow->isSystemCursor());
    // setCursor returns the cursor that was in force before. It is null here because the default
    // was active, and the next call returns the crosshair set by this one.
    EXPECT_EQ(viewMan->setCursor(viewMan->getCursor("System.Crosshair")), nullptr);
    EXPECT_EQ(viewMan->setCursor(arrow)->getName(), "System.Crosshair");
    EXPECT_EQ(viewMan->getCurrentCursor(), nullptr); // the default shows as none
    LogCapture log;
    EXPECT_EQ(viewMan->getCursor("Hand"), nullptr);
    EXPECT_NE(log.take().find("ERROR(getCursor(Hand): cursor not found."), std::string::npos);
}

TEST(Cursors, SystemAndCustomCursors)
{
    Picture picture(nullptr, 0, "HandPic");
    // Index 12 names no cursor, so the name is the bare prefix "System.". The object still counts
    // as a system cursor, which this double negative asserts.
    EXPECT_FALSE(KT_Cursor::createSystemCursor(12).isSystemCursor() == false);
    EXPECT_EQ(KT_Cursor::createSystemCursor(12).getName(), "System.");
    EXPECT_EQ(KT_Cursor::createSystemCursor(1).getName(), "System.DragMove");
    // The prefix "System." alone does not make a cursor the default one, and neither does an empty
    // cursor.
    EXPECT_FALSE(KT_Cursor(std::string("System.Arrow2"), &picture, { 0, 0 }, { 0, 0 }, false).isDefault());
    EXPECT_FALSE(KT_Cursor().isDefault());

    KT_Cursor system = KT_Cursor::createSystemCursor(0);
    system.setHotspot({ 5, 5 });
    // A system cursor ignores a graphic given to it and stays a system cursor. It also writes no
    // setup line, as the empty string below shows.
    system.setGraphic(&picture);
    EXPECT_EQ(system.getGraphic(), nullptr);
    EXPECT_TRUE(system.isSystemCursor());
    EXPECT_EQ(written([&](std::FILE* f) { system.outputSetup(f); }), "");

    // The two pairs are the hotspot and the size. A size of 0 by 0 leaves the size part out of the
    // setup line; once setSize has given 16 by 16, the line includes it with two decimals.
    KT_Cursor hand(std::string("Hand"), &picture, { 3, 4 }, { 0, 0 }, false);
    EXPECT_FALSE(hand.isSystemCursor());
    EXPECT_EQ(written([&](std::FILE* f) { hand.outputSetup(f); }),
        "CURSOR name='Hand' graphic='HandPic' hotspot='3.00, 4.00'\n");
    hand.setSize({ 16, 16 }, true);
    EXPECT_EQ(hand.getSize().x, 16);
    hand.setHotspot({ 1, 2 });
    EXPECT_EQ(written([&](std::FILE* f) { hand.outputSetup(f); }),
        "CURSOR name='Hand' graphic='HandPic' hotspot='1.00, 2.00' size='16.00, 16.00'\n");

    LogCapture log;
    // Without a graphic the cursor object still exists, but the constructor logs an error and
    // nothing is written to the setup.
    KT_Cursor none(std::string("None"), nullptr, { 0, 0 }, { 0, 0 }, false);
    EXPECT_NE(log.take().find("ERROR(Cursor::Impl): Could not create Cursor without graphic."), std::string::npos);
    EXPECT_EQ(written([&](std::FILE* f) { none.outputSetup(f); }), "");
}

TEST_F(ViewManager, CursorsAreRegisteredOncePerName)
{
    auto* a = new Picture(viewMan.get(), 0);
    viewMan->addGraphic(a);
    EXPECT_TRUE(viewMan->addCursor(KT_Cursor(std::string("Hand"), a, { 1, 1 }, { 0, 0 }, false)));
    EXPECT_FALSE(viewMan->addCursor(KT_Cursor(std::string("Hand"), a, { 9, 9 }, { 0, 0 }, false)));
    // The first registration wins: the hotspot stays at 1 and is not replaced by the 9 of the
    // refused cursor.
    EXPECT_EQ(viewMan->getCursor("Hand")->getHotspot().x, 1);
}

TEST_F(ViewManager, PathsCategoriesAndFiles)
{
    EXPECT_EQ(viewMan->getNumPaths(), 10);
    EXPECT_STREQ(viewMan->getPathName(9), "Cursors");
    // Ten paths use the indices 0 to 9, so 10 and -1 are the nearest values outside on either
    // side.
    EXPECT_STREQ(viewMan->getPathName(10), "no path");
    EXPECT_STREQ(viewMan->getPathName(-1), "no path");
    EXPECT_EQ(viewMan->findPath("Stickers"), 6);
    // A miss returns 0, which is also a valid index, so a caller cannot tell an unknown name from
    // the first path by the result alone.
    EXPECT_EQ(viewMan->findPath("stickers"), 0);

    // Setting an index outside the table changes nothing, and reading it back gives an empty
    // string.
    viewMan->setPath(10, "/tmp");
    EXPECT_EQ(viewMan->getPath(10), "");
    EXPECT_NE(logged([&] { EXPECT_EQ(viewMan->openFile(6, false), nullptr); })
                  .find("ERROR(KT_ViewMan::openFile): path(6) not defined."),
        std::string::npos);

    // std::string cannot be built from a null pointer, so HOME must be set by the time this line
    // runs.
    const std::string base = std::getenv("HOME");
    EXPECT_NE(logged([&] { viewMan->createFolder(base, "Scripts", 3); }).find("created Scripts folder at"),
        std::string::npos);
    EXPECT_EQ(viewMan->getPath(3), base + "/Scripts");
    EXPECT_TRUE(std::filesystem::is_directory(base + "/Scripts"));
    // A folder that already exists is accepted without a message.
    EXPECT_EQ(logged([&] { viewMan->createFolder(base, "Scripts", 3); }).find("created"), std::string::npos);
    // Only the last folder is made, not its missing parents, so this call fails. It also empties
    // path 3, which held the folder from the earlier success.
    EXPECT_NE(logged([&] { viewMan->createFolder(base + "/missing/deeper", "Scripts", 3); })
                  .find("ERROR: could not create Scripts folder at"),
        std::string::npos);
    EXPECT_EQ(viewMan->getPath(3), "");

    // This path names a file and not a folder. openFile's flag chooses writing when true and
    // reading when false, and the caller closes the stream.
    viewMan->setPath(6, base + "/Skin.txt");
    std::FILE* out = viewMan->openFile(6, true);
    ASSERT_NE(out, nullptr);
    std::fputs("x", out);
    std::fclose(out);
    std::FILE* in = viewMan->openFile(6, false);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::fgetc(in), 'x');
    std::fclose(in);
}

TEST_F(ViewManager, GraphicsAreFoundInTheCurrentThemeThenThemeZero)
{
    auto add = [&](const char* name, int theme) {
        auto* g = new Picture(viewMan.get(), theme, name);
        viewMan->addGraphic(g);
        return g;
    };
    KT_Graphic* base = add("Face", 0);
    KT_Graphic* themed = add("Face", 2);
    KT_Graphic* only = add("Back", 0);
    // With theme 2 current, "Face" exists in both themes and the themed one wins, while "Back"
    // exists only in theme 0 and is found there.
    viewMan->setThemeIndex(2);
    EXPECT_EQ(viewMan->findGraphicInTheme("Face"), themed);
    EXPECT_EQ(viewMan->findGraphicInTheme("Back"), only);
    viewMan->setThemeIndex(0);
    EXPECT_EQ(viewMan->findGraphicInTheme("Face"), base);
    EXPECT_EQ(viewMan->findGraphicInTheme("None"), nullptr);

    // The graphics menu: category submenus, graphics sorted by name without regard to case.
    only->setPathIndex(3);
    add("apple", 0);
    viewMan->beginMenu(nullptr, { 0, 0 }, 1);
    viewMan->addGraphicsMenu(0, 7);
    std::vector<std::string> texts;
    for (const auto& item : viewMan->getMenuItems())
        texts.push_back(item.text);
    // Nine category submenus plus four graphics make 13 entries. The assertion keeps texts[8] and
    // the range from index 9 inside the vector.
    ASSERT_GE(texts.size(), 13u);
    EXPECT_EQ(texts[0], "Shapes");
    EXPECT_EQ(texts[8], "Cursors");
    // Comparing bytes would put "Back" and "Face" before "apple". Both "Face" graphics are listed,
    // since the menu does not filter by the current theme.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 9, texts.end()),
        (std::vector<std::string> { "apple", "Back", "Face", "Face" }));
    // Entry 10 is the second graphic after the nine submenus. Its path index of 3 becomes its menu
    // number.
    EXPECT_EQ(viewMan->getMenuItems()[10].menuNumber(), 3); // "Back" in "Panes"
}

TEST_F(ViewManager, ScriptsAndThemes)
{
    viewMan->addScript("Skin.txt", "Skin", 0, false);
    // The path identifies a script, so the same path under another name is ignored: the count ends
    // at 2 and "Other" is not found.
    viewMan->addScript("Skin.txt", "Other", 0, false);
    viewMan->addScript("/themes/Dark/Scripts/Brindle.txt", "Dark", 1, true);
    EXPECT_EQ(viewMan->getNumScripts(), 2);
    EXPECT_EQ(viewMan->getScript(2), nullptr);
    EXPECT_EQ(viewMan->getScript(-1), nullptr);
    EXPECT_EQ(viewMan->findScript("Dark")->themeIndex, 1);
    EXPECT_EQ(viewMan->findScript("Other"), nullptr);
    // The choice is stored as the pending theme index, and this is the value the test checks.
    viewMan->selectTheme(1);
    EXPECT_EQ(viewMan->getPendingThemeIndex(), 1);
}

TEST_F(ViewManager, TheModalMessageBlockerIsMadeOnce)
{
    auto* root = new KT_View_Pane(viewMan.get(), nullptr);
    viewMan->addControl(root, nullptr);
    // A root without children has no skin to cover, so there is no blocker yet.
    EXPECT_EQ(viewMan->getModalMessageBlocker(), nullptr);
    const KT_Rect skin { 0, 0, 300, 200 };
    // This child has to be in place first: the blocker takes its width of 300 from it, as the root
    // was made without bounds.
    root->addControl(new KT_View_Pane(viewMan.get(), &skin), -1, false);
    KT_ViewControl* blocker = viewMan->getModalMessageBlocker();
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(viewMan->getModalMessageBlocker(), blocker);
    EXPECT_STREQ(blocker->getName(), "ModalMessageBlockerPane");
    EXPECT_EQ(blocker->parentControl(), root);
    // The blocker starts hidden, so asking for it has no visible effect until it is shown.
    EXPECT_FALSE(blocker->isVisible(false));
    EXPECT_EQ(blocker->getZOrder(), 40);
    EXPECT_EQ(blocker->getColour(0), viewMan->findColour("trans black"));
    EXPECT_EQ(blocker->getPosition()->w, 300);
    EXPECT_TRUE(static_cast<KT_View_Pane*>(blocker)->isHiddenOnInit());
}

// A control whose key-focus answer the test sets.
class FocusControl : public TestControl {
public:
    using TestControl::TestControl;
    bool acceptsKeyFocus() override { return focus; }
    // True by default, so a control can take the focus unless a test case turns it off.
    bool focus = true;
};

TEST_F(ViewManager, ArrowNavigationKeepsTheNearestCandidateOfEachDirection)
{
    using S = KT_KeyNavigationSearch;
    auto add = [&](const KT_Rect& r, bool visible = true, bool focus = true) {
        auto* c = new FocusControl(viewMan.get(), r);
        viewMan->addControl(c, nullptr);
        c->setVisible(visible, -1, false);
        c->setEditState(0);
        c->focus = focus;
        return c;
    };
    // The current control at (100, 100, 40, 20); both bands are its own rectangle.
    FocusControl* current = add({ 100, 100, 40, 20 });
    struct Case {
        const char* what;
        KT_Rect bounds;
        bool visible, focus;
        int direction; // -1: no direction takes it
        float score;
    };
    // In these cases the score is half the gap between facing edges. Left: 100 - (20 + 30) = 50,
    // score 25. Up: 100 - (40 + 20) = 40, score 20. Right: 200 - (100 + 40) = 60, score 30. Down:
    // 150 - (100 + 20) = 30, score 15. The hidden and the unfocusable control are only 10 away and
    // would win if they were allowed.
    const Case cases[] = {
        { "left, 50 away", { 20, 100, 30, 20 }, true, true, S::kLeft, 25 },
        { "farther left", { 0, 100, 10, 20 }, true, true, -1, 0 },
        { "equally near left, offered later", { 20, 110, 30, 20 }, true, true, -1, 0 },
        { "nearer left but hidden", { 60, 100, 30, 20 }, false, true, -1, 0 },
        { "nearer left without key focus", { 70, 100, 20, 20 }, true, false, -1, 0 },
        { "up, its bottom 40 above", { 100, 40, 40, 20 }, true, true, S::kUp, 20 },
        { "right, 60 away", { 200, 95, 20, 20 }, true, true, S::kRight, 30 },
        { "down, 30 below, straddling the centre", { 90, 150, 100, 10 }, true, true, S::kDown, 15 },
        { "diagonal: no row or column shared", { 300, 300, 10, 10 }, true, true, -1, 0 },
    };
    S search;
    search.horizontal = *current->getPosition();
    search.vertical = *current->getPosition();
    // The current control is offered as well, just below; skip keeps it from becoming its own
    // neighbour.
    search.skip = current;
    viewMan->offerKeyNavigationCandidate(search, current);
    std::vector<FocusControl*> made;
    // The order of the cases matters: on equal scores the earlier candidate stays, so the second
    // control at a distance of 50 does not replace the first.
    for (const Case& c : cases) {
        made.push_back(add(c.bounds, c.visible, c.focus));
        viewMan->offerKeyNavigationCandidate(search, made.back());
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Rows without a direction have no slot of their own to check. They count as rejected
        // because each slot still holds the expected winner.
        if (cases[i].direction < 0)
            continue;
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(search.best[cases[i].direction], made[i]);
        EXPECT_FLOAT_EQ(search.score[cases[i].direction], cases[i].score);
    }

    // The bands differ once the anchor is elsewhere: the horizontal band takes the anchor's rows.
    S row;
    // This band covers y from 200 to 220. inRow spans 210 to 230 and shares it, while the earlier
    // winner on the right spans 95 to 115 and no longer does.
    row.horizontal = { 100, 200, 40, 20 };
    row.vertical = *current->getPosition();
    row.skip = current;
    FocusControl* inRow = add({ 200, 210, 20, 20 });
    for (FocusControl* c : made)
        viewMan->offerKeyNavigationCandidate(row, c);
    viewMan->offerKeyNavigationCandidate(row, inRow);
    EXPECT_EQ(row.best[S::kRight], inRow);
    EXPECT_EQ(row.best[S::kLeft], nullptr);
    // A direction that found nothing keeps its starting score along with its null pointer.
    EXPECT_EQ(row.score[S::kLeft], S::kNoCandidate);
}

TEST_F(ViewManager, TheGraphicsMenuTakesEditableGraphicsWithTheirIconsAndTheItemValue)
{
    auto graphic = [&](const char* name, int path, bool editable = true) {
        auto* g = new Picture(viewMan.get(), 0, name);
        g->setPathIndex(path);
        // Clearing the flag is what keeps "fixed" out of the menu, although it is added to the
        // view like the others.
        if (!editable)
            g->flags &= ~KT_GuiObject::kFlagEditable;
        viewMan->addGraphic(g);
        return g;
    };
    Picture* zeta = graphic("zeta", 1);
    Picture* alpha = graphic("Alpha", 1);
    Picture* push = graphic("Push", 2);
    Picture* top = graphic("top", 0);
    Picture* lost = graphic("lost", 12); // outside the table: the menu itself
    graphic("fixed", 2, false);
    auto* frame = new Picture(viewMan.get(), 0, "frame");
    frame->flags &= ~KT_GuiObject::kFlagEditable;
    push->add(frame); // the first child is the icon

    viewMan->beginMenu(nullptr, { 0, 0 }, 1);
    viewMan->addGraphicsMenu(0, 7);
    std::vector<KT_MenuItem> items;
    // Submenu entries and graphics share one list, so the submenus are filtered out by flag before
    // the graphics are compared by position.
    for (const KT_MenuItem& item : viewMan->getMenuItems())
        if (!(item.flags & KT_ViewMan::kFlagSubMenu)) // the nine category submenus' own entries
            items.push_back(item);
    EXPECT_EQ(viewMan->getMenuItems().size(), 9 + items.size());
    struct Expected {
        Picture* graphic;
        int menu;
        KT_Graphic* icon;
    };
    // Sorted without regard to case: Alpha, lost, Push, top, zeta. A graphic without children is
    // its own icon, while "Push" shows its child. "lost" has path index 12, which matches no
    // category, so it lands in menu 0.
    const Expected expected[] = { { alpha, 1, alpha }, { lost, 0, lost }, { push, 2, frame }, { top, 0, top },
        { zeta, 1, zeta } };
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].graphic->getName());
        EXPECT_STREQ(items[i].text, expected[i].graphic->getName());
        EXPECT_EQ(items[i].menuNumber(), expected[i].menu);
        // The 7 is the second argument of addGraphicsMenu, so each graphic's item reports the same
        // id and the data pointer tells them apart.
        EXPECT_EQ(items[i].id, 7);
        EXPECT_EQ(items[i].icon, expected[i].icon);
        EXPECT_EQ(items[i].data, expected[i].graphic);
    }
    viewMan->endMenu();
}

TEST_F(ViewManager, CopyAndPasteSessionsAreSharedWhileAHandleLives)
{
    // The clipboard belongs to the process, so whatever an earlier test left there has to go
    // first.
    KT_Clipboard::processClipboard().clear();
    auto a = viewMan->createCopySession();
    auto b = viewMan->createCopySession();
    EXPECT_EQ(a, b);
    KT_Clipboard::Item item;
    item.addString("knob", KT_Clipboard::kText);
    KT::Copy::getClipboard(a).addItem(item);
    // Dropping one of two handles publishes nothing. The items reach the process clipboard when
    // the last handle, b, is released.
    a.reset();
    EXPECT_FALSE(KT_Clipboard::processClipboard().getString(KT_Clipboard::kText)); // b still holds it
    b.reset();
    EXPECT_EQ(KT_Clipboard::processClipboard().getString(KT_Clipboard::kText), "knob");
    // With all handles gone, the next call starts a new, empty session instead of reviving the old
    // one.
    auto fresh = viewMan->createCopySession();
    EXPECT_TRUE(KT::Copy::getClipboard(fresh).getItems().empty());
    fresh.reset(); // nothing added: the clipboard stays

    auto p = viewMan->createPasteSession();
    EXPECT_EQ(viewMan->createPasteSession(), p);
    EXPECT_EQ(KT::Paste::getClipboard(p).getString(KT_Clipboard::kText), "knob");
    KT_Clipboard::processClipboard().clear();
}

TEST_F(ViewManager, CopiesReachTheGeneralPasteboardAndForeignCopiesAreReadOnce)
{
    platform::Pasteboard& general = platform::Pasteboard::general();
    KT_Clipboard::processClipboard().clear();
    {
        // The inner scope ends the copy: the session is published when this handle is destroyed,
        // so the pasteboard can be checked right after the brace.
        auto copy = viewMan->createCopySession();
        KT::Copy::getClipboard(copy).addItem(KT_Clipboard::Item().addString("knob", KT_Clipboard::kText));
    }
    ASSERT_EQ(general.pasteboardItems().size(), 1u);
    EXPECT_EQ(general.pasteboardItems()[0]->stringForType(platform::kPasteboardTypeString), "knob");
    // After its own copy the view's recorded count is level with the pasteboard's.
    EXPECT_EQ(viewMan->getPasteboardChangeCount(), general.changeCount());

    general.clearContents();
    auto foreign = std::make_shared<platform::PasteboardItem>();
    foreign->setString(platform::kPasteboardTypeString, "from elsewhere");
    general.writeObjects({ foreign });
    // The session handle is a temporary that ends with this statement, so the paste further down
    // opens a new session.
    EXPECT_EQ(KT::Paste::getClipboard(viewMan->createPasteSession()).getString(KT_Clipboard::kText), "from elsewhere");
    // Read once: what the editor adds now stays for the next paste.
    KT_Clipboard::processClipboard().addItem(KT_Clipboard::Item().addString("later", KT_Clipboard::kJSON));
    EXPECT_EQ(KT::Paste::getClipboard(viewMan->createPasteSession()).getString(KT_Clipboard::kJSON), "later");
    KT_Clipboard::processClipboard().clear();
    general.clearContents();
}

TEST_F(ViewManager, ClipboardTypesAreTheEntryTypesOnTheClipboard)
{
    KT_Clipboard::processClipboard().clear();
    EXPECT_TRUE(viewMan->getClipboardTypes().empty());
    KT_Clipboard::Item first;
    first.addString("a", KT_Clipboard::kText);
    first.addFile("/tmp/x", KT_Clipboard::kFolder);
    KT_Clipboard::Item second;
    second.addString("b", KT_Clipboard::kText);
    // A promised file counts by its type even though this callback delivers no file.
    second.addPromisedFile([](KT_Clipboard::Item&, const KT_Clipboard::Path&) { return std::nullopt; },
                          KT_Clipboard::kSoundset);
    {
        auto session = viewMan->createCopySession();
        KT::Copy::getClipboard(session).addItem(first);
        KT::Copy::getClipboard(session).addItem(second);
    }
    // Text is in both items but is listed once, and the result is in ascending order.
    EXPECT_EQ(viewMan->getClipboardTypes(), (std::vector<int> { 2, 19, 23 }));
    // The argument works as a filter: 4 is asked for but not on the clipboard, so it drops out.
    EXPECT_EQ(viewMan->getClipboardTypes({ 23, 4 }), (std::vector<int> { 23 }));
    EXPECT_TRUE(viewMan->getClipboardTypes({ 4 }).empty());
    KT_Clipboard::processClipboard().clear();
}

TEST_F(ViewManager, NamesIdsAndTheObjectHost)
{
    // Ids are checked from the very first value, which needs a view on which nobody has called
    // nextId yet.
    auto fresh = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    EXPECT_STREQ(fresh->getName(), "ViewMan");
    EXPECT_EQ(fresh->nextId(), 0);
    EXPECT_EQ(fresh->nextId(), 1);
    EXPECT_EQ(fresh->nextId(), 2);
    EXPECT_STREQ(fresh->getObjectHost()->getHostName(), "ViewHost");
    EXPECT_EQ(fresh->getObjectHost()->getCapacity(), 10000);
    // Compared for equality and not by mask, so a new view must carry no other flag.
    EXPECT_EQ(fresh->flags, KT_Object::kFlagViewManager);
}

TEST_F(ViewManager, TheViewsOwnEngineIsEngagedUntilBeforeDelete)
{
    auto fresh = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    KT_AudioMan* own = fresh->getOwnAudioMan();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, viewInterface->getAudioMan());
    EXPECT_EQ(own->getEngineState(), KT_AudioMan::kStateEngaged);
    EXPECT_EQ(own->host, fresh->getObjectHost()) << "registered in the view's object host";
    // beforeDelete lets the engine go while the view object is still alive, so the getter must
    // return null from here on.
    fresh->beforeDelete();
    EXPECT_EQ(fresh->getOwnAudioMan(), nullptr);
    fresh.reset();

    // A view deleted without beforeDelete still lets its engine go (LeakSanitizer).
    auto dropped = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    EXPECT_NE(dropped->getOwnAudioMan(), nullptr);
    dropped.reset();
}

// Fixture for tests that check exact numbers of views and records, so the view made by the base
// fixture has to be gone before they start.
class ViewInstances : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        viewMan.reset(); // the views of these tests are opened by hand
    }
};

TEST_F(ViewInstances, TwoViewsOfOnePluginShareARecordAndTheLastOneWritesThePreferences)
{
    auto a = openView(viewInterface.get());
    auto b = openView(viewInterface.get());
    EXPECT_EQ(a->getPreferencesRecord(), b->getPreferencesRecord());
    EXPECT_EQ(a->getNumViewsOfPlugin(), 2);
    auto other = openView(viewInterface.get(), "Other");
    EXPECT_NE(other->getPreferencesRecord(), a->getPreferencesRecord());
    // Three views, but only two records, since a and b use the same one.
    EXPECT_EQ(KT_ViewMan::getNumInstances(), 3);

    a->setPreference("AllViews", "Colour", "Dark", 0, 1, false);
    // The value was set through a and is read through b, which works because it lives in the
    // shared record.
    EXPECT_STREQ(b->getPreference("AllViews", "Colour", 0), "Dark");
    // The last view of the plug-in writes the preferences file of its maker and sub names.
    const std::filesystem::path file = std::filesystem::path(home.path()) / ".local/share/y-zo/com.y-zo.Brindle.Preferences.txt";

    const std::string closing = logged([&] {
        // Detaching already takes the view out of the plug-in's count, and its destruction must
        // not take it out again: b still sees 1 afterwards, not 0.
        a->windowDetached(); // the host view left its window, then the editor closes
        a->beforeDelete();
        a.reset();
    });
    EXPECT_NE(closing.find("Records Still existing: 1"), std::string::npos);
    // b is still open, so nothing has been written yet. The file appears once b is reset.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(b->getNumViewsOfPlugin(), 1);
    b.reset();
    EXPECT_TRUE(std::filesystem::exists(file));
    // The Brindle record outlives its last view: its destructor is logged here, when the last view
    // of all closes.
    EXPECT_NE(logged([&] { other.reset(); }).find("~KT_ViewInstanceRecord for Brindle"), std::string::npos);
    EXPECT_EQ(KT_ViewMan::getNumInstances(), 0);
}

TEST_F(ViewInstances, AViewBackInAWindowCountsAgain)
{
    auto a = openView(viewInterface.get());
    auto b = openView(viewInterface.get());
    a->windowDetached();
    // Detaching twice lowers the count once, from 2 to 1; attaching twice below likewise raises it
    // once, back to 2.
    a->windowDetached();
    EXPECT_EQ(b->getNumViewsOfPlugin(), 1);
    a->windowAttached();
    a->windowAttached();
    EXPECT_EQ(b->getNumViewsOfPlugin(), 2);
    // A view destroyed while still attached leaves the count on its own, without a call to
    // windowDetached.
    a.reset();
    EXPECT_EQ(b->getNumViewsOfPlugin(), 1);
}

TEST_F(ViewInstances, TheViewAsAPreferencesFileReceiver)
{
    auto a = openView(viewInterface.get());
    KT_IPreferencesStorage* storage = a->getPreferencesStorage();
    storage->setPreference("AudioPrefs", "Oversample", "2", 0, 3, false);
    // The lookup returns the stored record, with the kind of 3 given above as well as the text. An
    // unknown key gives null.
    const PrefRec* record = storage->getPreference("AudioPrefs", "Oversample", 0);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->value, "2");
    EXPECT_EQ(record->kind, 3);
    EXPECT_EQ(storage->getPreference("AudioPrefs", "Missing", 0), nullptr);
    // Set through one view's storage but read from the class: the author is shared by all views.
    storage->setAuthor("someone");
    EXPECT_STREQ(KT_ViewMan::getAuthor(), "someone");
    // The author outlives the view, so it is cleared for the tests that follow.
    KT_ViewMan::setAuthor("");
}
