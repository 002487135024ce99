// Loading and saving setups: the main skin and its error screen, pane templates,
// the default file, themes, the saved layout and its round trip.

#include "KT_Colour.h"
#include "KT_Cursor.h"
#include "KT_DataFolders.h"
#include "KT_PreferencesView.h"
#include "KT_View_Label.h"

#include "SetupFixture.h"

namespace fs = std::filesystem;

// Adds no members of its own: write, read, find, logged and the scripts folder are inherited or
// come with the fixture's header. A new suite name is all it gives, so state shared by these tests
// belongs in the fixture.
class SetupFiles : public SetupFixture { };

TEST_F(SetupFiles, AnEmptySkinShowsTheErrorScreen)
{
    // The file exists but is empty, so this covers a skin that opens and yields no controls; the
    // missing file and the empty path follow further down.
    const std::string path = write("Brindle.txt", "");
    const std::string log = logged([&] { viewMan->loadSetup(path, 0, nullptr); });
    EXPECT_NE(log.find("ALERT Installation Issue: No GUI resources"), std::string::npos);
    EXPECT_EQ(viewMan->getSetupPath(), path);
    // The path is remembered although nothing could be read from it, while the file name stays
    // empty. After a good load, as in the round trip test below, the file name equals the path.
    EXPECT_EQ(viewMan->getSetupFileName(), "");
    KT_ViewControl* pane = find("MsgPane");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->getPosition()->w, 600);
    EXPECT_EQ(pane->getPosition()->h, 400);
    // The cast is unchecked: a missing control would be read through a null pointer, which is why
    // the pane is asserted before the labels are.
    auto text = [&](const char* name) { return std::string(static_cast<KT_View_Label*>(find(name))->getText()); };
    EXPECT_EQ(text("Message"), "Installation Issue: No GUI resources");
    EXPECT_EQ(text("Message2"), "please run the installer again");
    EXPECT_EQ(text("Message3"), "Brindle");
    EXPECT_EQ(viewMan->getErrorPane(), find("Message3"));
    EXPECT_FALSE(pane->isMutable()); // fixed content, never saved

    // Missing file and no path at all end the same way.
    viewMan->clearSetup();
    viewMan->loadSetup((scripts / "Missing.txt").string(), 0, nullptr);
    EXPECT_NE(find("MsgPane"), nullptr);
    viewMan->clearSetup();
    EXPECT_NE(logged([&] { viewMan->loadSetup("", -1, nullptr); }).find("ERROR(KT_ViewMan::loadSetup): view setup path invalid."),
        std::string::npos);
    EXPECT_NE(find("MsgPane"), nullptr);
}

TEST_F(SetupFiles, TheErrorScreenCentresInTheRoot)
{
    // A null message gives the text "unspecified error". The pane is 600 by 400, so landing at
    // 200, 100 means a root of 1000 by 600: (1000 - 600) / 2 = 200 and (600 - 400) / 2 = 100.
    viewMan->loadFallbackSetup(nullptr, true);
    const KT_Rect* b = find("MsgPane")->getPosition();
    EXPECT_EQ(b->x, 200);
    EXPECT_EQ(b->y, 100);
    EXPECT_STREQ(static_cast<KT_View_Label*>(find("Message"))->getText(), "unspecified error");
}

TEST_F(SetupFiles, PaneTemplatesLandInTheGivenPane)
{
    // The labels are nested on purpose: a sits in P1 and b sits in a. Only the direct child needs
    // its parent replaced by the marker; b must go on naming a.
    const std::string skin = write("Brindle.txt",
        "CONTROL type='Pane' name='P1' bounds='0 0 200 100' parent='root'\n"
        "CONTROL type='Label' name='a' bounds='10 10 40 12' parent='P1'\n"
        "CONTROL type='Label' name='b' bounds='10 30 40 12' parent='a'\n"
        "PROPERTY control='a' name='colours' id='0' value='red'\n"
        "CONTROL type='Pane' name='P2' bounds='300 0 200 100' parent='root'\n");
    viewMan->loadSetup(skin, 1, nullptr);
    viewMan->saveSetupAs(find("P1"));
    const std::string templatePath = (scripts / "BrindleP1.txt").string();
    const std::string saved = read(templatePath);
    // The marker takes the place of the saved pane's name. A parent='P1' left in the file would
    // tie the template to the pane it was taken from instead of the one named at load time.
    EXPECT_NE(saved.find("parent='*placeholder*'"), std::string::npos);
    EXPECT_EQ(saved.find("parent='P1'"), std::string::npos);
    EXPECT_NE(saved.find("\n*\t\t\t\t\t Controls                           *"), std::string::npos);
    // The live pane must keep its name through the save, even though the file holds the marker
    // where that name would be.
    EXPECT_STREQ(find("P1")->getName(), "P1");

    // The third argument is the pane name put in place of the marker, so the controls saved from
    // P1 are built a second time under P2. Both labels named a then exist, which is why the copy
    // is reached through P2 and not by find.
    viewMan->loadSetup(templatePath, 1, "P2");
    KT_ViewControl* copy = find("P2")->firstChildControl();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getName(), "a");
    // Positions are held in root coordinates: P2 starts at x 300 and the label's bounds say 10, so
    // 300 + 10 = 310. In P1, which starts at 0, the same line gave 10.
    EXPECT_EQ(copy->getPosition()->x, 310); // relative to the pane it landed in
    EXPECT_EQ(copy->getColour(0), viewMan->findColour("red"));
    EXPECT_EQ(viewMan->getSetupPath(), skin); // a template read does not redirect the next save

    // A file without the marker is refused as a whole when a pane is given: z is not built even
    // though its parent, root, exists, and the setup path stays as it was.
    const std::string plain = write("Plain.txt", "CONTROL type='Label' name='z' parent='root'\n");
    EXPECT_NE(logged([&] { viewMan->loadSetup(plain, 1, "P2"); }).find("'*placeholder*' not found but parent set in loadSetup!"),
        std::string::npos);
    EXPECT_EQ(find("z"), nullptr);
    EXPECT_EQ(viewMan->getSetupPath(), skin);

    // A parent name holding the marker is inserted once per occurrence and not searched again.
    viewMan->loadSetupPlaceholder("CONTROL type='Label' name='w' parent='*placeholder*'", 1, "*placeholder*X");
    // The replacement text holds the marker itself, so a search that started again from the
    // beginning would find it each time and not end.
    ASSERT_NE(find("w"), nullptr);
    // An unknown parent does not lose the control; it is attached to the root instead.
    EXPECT_EQ(find("w")->parentControl(), viewMan->getRootControl()); // no pane of that name

    // Pane names that are no file names are not saved.
    find("P2")->setName("../P3");
    // With its "../" the name would lead out of the scripts folder. The missing file is checked as
    // well as the log, because a message alone does not show that nothing was written.
    EXPECT_NE(logged([&] { viewMan->saveSetupAs(find("../P3")); }).find("not saved"), std::string::npos);
    EXPECT_FALSE(fs::exists(scripts.parent_path() / "P3.txt"));
}

TEST_F(SetupFiles, InjectFile)
{
    // The inner expectation runs inside the logged call, so a single call gives both the return
    // value and the log text. No inject path has been set yet, and that is the failure tested.
    EXPECT_NE(logged([&] { EXPECT_FALSE(viewMan->injectSetup(1, nullptr)); })
                  .find("ERROR(KT_ViewMan::injectSetup): could not load inject file."),
        std::string::npos);
    viewMan->setPath(KT_ViewMan::kPathInject, write("Inject.txt", "CONTROL type='Label' name='i' parent='root'\n"));
    EXPECT_TRUE(viewMan->injectSetup(1, nullptr));
    EXPECT_NE(find("i"), nullptr);
}

TEST_F(SetupFiles, TheDefaultScriptFollowsGFileThenTheDefaultSkinThenTheDefaultFile)
{
    // Each skin holds one label with a name of its own, so the label found afterwards tells which
    // file was read. Skin.txt is not added to the script list, which leaves it without a theme
    // index.
    const std::string dark = write("Dark.txt", "CONTROL type='Label' name='dark' parent='root'\n");
    const std::string light = write("Light.txt", "CONTROL type='Label' name='light' parent='root'\n");
    write("Skin.txt", "CONTROL type='Label' name='plain' parent='root'\n");
    viewMan->addScript(dark, "Dark", 1, false);
    viewMan->addScript(light, "Light", 2, false);

    // Neither: the default file, whose line includes the real skin.
    write("Brindledefault.txt", "INCLUDE filename='Skin.txt'\n");
    viewMan->includeSetup("default");
    EXPECT_NE(find("plain"), nullptr);
    EXPECT_EQ(viewMan->getThemeIndex(), 0);

    viewMan->clearSetup();
    // Brindledefault.txt is still in place, so finding light shows that the preference outranks
    // the file. The view is cleared before each step, or a label from the step before could
    // satisfy find.
    viewMan->setPreference("AllViews", "DefaultSkin", "Light", 0, 1, false);
    viewMan->includeSetup("default");
    EXPECT_NE(find("light"), nullptr);
    EXPECT_EQ(viewMan->getThemeIndex(), 2);

    viewMan->clearSetup();
    // DefaultSkin still says Light here, so finding dark shows that GFile outranks the preference.
    // The setup path then names the script that was picked, not the word default.
    viewInterface->setStringParameterByName("PCore", "GFile", "Dark");
    viewMan->includeSetup("default");
    EXPECT_NE(find("dark"), nullptr);
    EXPECT_EQ(viewMan->getThemeIndex(), 1);
    EXPECT_EQ(viewMan->getSetupPath(), dark);

    // A THEME line switches to a listed theme.
    viewMan->clearSetup();
    // GFile still names Dark, so it is the name in the line, and not the default order, that
    // brings up Light.
    parse("THEME name='Light'");
    EXPECT_NE(find("light"), nullptr);
    EXPECT_EQ(viewMan->getThemeIndex(), 2);
}

TEST_F(SetupFiles, ThemesAreFoundInTheMakersThemesFolder)
{
    // The create flag makes the folder if it is missing, so the test can fill it. A theme is a
    // folder holding Scripts/Brindle.txt, and an EditorSetup.txt beside Scripts sets
    // hasEditorSetup.
    const auto themes = SFindDirectory(22, 1, "y-zo", "KT_PluginComponent", "Brindle", kFolderCreate);
    ASSERT_TRUE(themes);
    const fs::path root = themes->string();
    fs::create_directories(root / "Dark" / "Scripts");
    std::ofstream(root / "Dark" / "Scripts" / "Brindle.txt") << "CONTROL type='Label' name='dark' parent='root'\n";
    std::ofstream(root / "Dark" / "EditorSetup.txt") << "\n";
    fs::create_directories(root / "Bare");
    viewMan->scanScripts();
    EXPECT_TRUE(fs::is_directory(root / "Bare" / "Scripts")); // made, but the theme holds no script
    // Bare gets a Scripts folder from the scan but no list entry, so the one record has to be
    // Dark.
    ASSERT_EQ(viewMan->getNumScripts(), 1);
    const KT_ScriptRecord* dark = viewMan->getScript(0);
    EXPECT_EQ(dark->name, "Dark");
    // List position and theme index are two numberings: the record at position 0 has theme index
    // 1. Index 0 is what the view reports for a skin outside the themes.
    EXPECT_EQ(dark->themeIndex, 1);
    EXPECT_TRUE(dark->hasEditorSetup);
    EXPECT_EQ(dark->file, root / "Dark" / "Scripts" / "Brindle.txt");

    // applyTheme takes the list position, not the theme index: 0 applies Dark and leaves the index
    // at 1. Position 5 lies beyond the one entry, so false comes back.
    EXPECT_TRUE(viewMan->applyTheme(0));
    EXPECT_NE(find("dark"), nullptr);
    EXPECT_EQ(viewMan->getThemeIndex(), 1);
    EXPECT_FALSE(viewMan->applyTheme(5));
}

TEST_F(SetupFiles, AChosenThemeReplacesTheSkinOnTheNextTick)
{
    const std::string light = write("Light.txt", "CONTROL type='Label' name='light' parent='root'\n");
    viewMan->addScript(write("Dark.txt", "CONTROL type='Label' name='dark' parent='root'\n"), "Dark", 1, false);
    viewMan->addScript(light, "Light", 2, false);
    viewMan->loadSetup(write("Brindle.txt", "CONTROL type='Label' name='plain' parent='root'\n"), 0, nullptr);
    viewMan->update();

    // The argument is a list position: 1 is the second script added, Light, whose theme index is
    // 2. The call just records the request; the next update carries it out.
    viewMan->selectTheme(1);
    EXPECT_NE(find("plain"), nullptr); // nothing changes before the tick
    viewMan->update();
    // The value -1 stands for no request. It must be back after the tick, or the theme would be
    // loaded again on the one after.
    EXPECT_EQ(viewMan->getPendingThemeIndex(), -1);
    EXPECT_EQ(find("plain"), nullptr);
    EXPECT_NE(find("light"), nullptr);
    EXPECT_EQ(viewMan->getThemeIndex(), 2);
    EXPECT_EQ(viewMan->getSetupPath(), light);
    // Drawing has to be on again however the theme step ends, after a swap as here and after the
    // refused position 7 below.
    EXPECT_FALSE(viewMan->isDrawingSwitchedOff());

    // A position outside the list ends the request and keeps the skin.
    viewMan->selectTheme(7);
    viewMan->update();
    EXPECT_EQ(viewMan->getPendingThemeIndex(), -1);
    EXPECT_NE(find("light"), nullptr);
    EXPECT_FALSE(viewMan->isDrawingSwitchedOff());
}

TEST_F(SetupFiles, MakingTheDefaultFile)
{
    const std::string defaultFile = (scripts / "Brindledefault.txt").string();
    // The current setup is the default file itself. Writing an INCLUDE of it would make the file
    // include itself, so the call is refused and the old line stays.
    viewMan->setPath(KT_ViewMan::kPathSetup, defaultFile);
    write("Brindledefault.txt", "INCLUDE filename='Skin.txt'\n");
    EXPECT_NE(logged([&] { viewMan->makeDefaultTheme(); }).find("Couldn't make default: Editor opened on default theme..."),
        std::string::npos);
    EXPECT_EQ(read(defaultFile), "INCLUDE filename='Skin.txt'\n");

    // Theme index 0 marks a script outside the themes, so the default is written as an INCLUDE of
    // its file name, while the preference stores the bare name Other.
    viewMan->addScript("Other.txt", "Other", 0, false);
    viewMan->setPath(KT_ViewMan::kPathSetup, write("Other.txt", "\n"));
    viewMan->makeDefaultTheme();
    EXPECT_EQ(read(defaultFile), "INCLUDE filename='Other.txt'\n");
    EXPECT_STREQ(viewMan->getPreference("AllViews", "DefaultSkin", 0), "Other");
    std::string name;
    EXPECT_TRUE(viewMan->readDefaultScriptName(name));
    EXPECT_EQ(name, "Other");

    // Theme scripts can share one file name, Brindle.txt here, so the file name would not tell
    // them apart. With a theme index above 0 the default is therefore written as a THEME line with
    // the theme's name.
    viewMan->addScript("/themes/Dark/Scripts/Brindle.txt", "Dark", 1, false);
    viewMan->setThemeIndex(1);
    viewMan->makeDefaultTheme();
    EXPECT_EQ(read(defaultFile), "THEME name='Dark'\n");
    EXPECT_TRUE(viewMan->readDefaultScriptName(name));
    EXPECT_EQ(name, "Dark");

    // No script in the list has theme index 7, so there is nothing to write. The index stays at 7
    // for the next call, where the missing scripts path has to be reported all the same.
    viewMan->setThemeIndex(7);
    EXPECT_NE(logged([&] { viewMan->makeDefaultTheme(); }).find("Not a valid script, can't make default"), std::string::npos);
    viewMan->clearPath(KT_ViewMan::kPathScripts);
    EXPECT_NE(logged([&] { viewMan->makeDefaultTheme(); }).find("Not a valid script path, can't make default"),
        std::string::npos);
}

TEST_F(SetupFiles, ASavedSetupHasItsSectionsInOrderAndReadsBackTheSame)
{
    // The skin puts at least one line into each section the saved file can have, plus a cursor
    // that no control uses, which should drop out on saving.
    const std::string skin = write("Brindle.txt",
        "DEFAULT type='AllViews' property='Skin' id='0' value='Dark'\n"
        "COLOUR name='panel' rgba='202020ff'\n"
        "GRAPHIC name='Stack' path='8' type='stack'\n"
        "CURSOR name='Unused' graphic='Stack' hotspot='1.00, 1.00'\n"
        "CONTROL type='Pane' name='Main' bounds='0.00 0.00 300.00 200.00' parent='root' layerMask='ffffffff'\n"
        "PROPERTY control='Main' name='colours' id='0' value='panel'\n"
        "CONTROL type='Label' name='Title' bounds='10.00 10.00 100.00 12.00' parent='Main' layerMask='1'\n"
        "CONTROL type='Knob' name='Time' bounds='10.00 40.00 48.00 48.00' parent='Main' layerMask='ffffffff'\n"
        "PARAMETER control='Time' port='Value' module='Test' parameter='Float'\n"
        "V_PROPERTY name='ObjectInstance' id='0' value='5'\n");
    viewMan->loadSetup(skin, 1, nullptr);
    EXPECT_EQ(viewMan->getSetupFileName(), skin);
    viewMan->saveGuiScript();
    const std::string first = read(skin);

    const std::vector<std::string> order = { "DEFAULT type='AllViews' property='Skin' id='0' value='Dark'",
        "   Colours      ", "COLOUR name='panel' rgba='202020ff'", " Graphics     ", "GRAPHIC name='Stack' path='8' type='stack'",
        "Cursors", " Controls ", "CONTROL type='Pane' name='Main'", "CONTROL type='Label' name='Title'",
        "CONTROL type='Knob' name='Time'", "Properties" };
    // The search for each piece starts where the one before it ended, so this checks the order and
    // not just the presence: a section written too early is not found. The assertion stops at the
    // first miss, as at would be meaningless after it.
    size_t at = 0;
    for (const std::string& piece : order) {
        const size_t found = first.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << first;
        at = found + piece.size();
    }
    EXPECT_EQ(first.find("Unused"), std::string::npos); // no control uses the cursor
    EXPECT_EQ(first.find("COLOUR name='black'"), std::string::npos); // fixed built-ins are not written
    const std::string end = "\n\nV_PROPERTY name='ObjectInstance' id='0' value='5'";
    // Without this check a file shorter than the expected end would make the unsigned subtraction
    // below wrap round, and substr would throw instead of failing the test.
    ASSERT_GE(first.size(), end.size());
    EXPECT_EQ(first.substr(first.size() - end.size()), end);

    // Load what was saved into a fresh view and save it again: the same file, but for the order of the
    // DEFAULT lines (the store lists its newest preference first).
    viewMan.reset();
    viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    // The new manager has had none of the fixture's preparation, so that part is run again before
    // the skin is loaded.
    SetUp2();
    viewMan->loadSetup(skin, 1, nullptr);
    viewMan->saveGuiScript();
    // Sorts the DEFAULT lines among the places they already hold and leaves the others where they
    // are. Lines D2, x, D1 become D1, x, D2, so a DEFAULT line that moved to another section would
    // still show as a difference.
    const auto sortDefaults = [](const std::string& text) {
        std::vector<std::string> lines;
        std::vector<size_t> at;
        std::vector<std::string> defaults;
        size_t start = 0;
        // The second half of the condition takes in a last line without a newline. For "a\nb",
        // start goes 0, 2, 4: the line b is cut at the text's size, 3, and 4 is past it, so the
        // loop ends.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos || start <= text.size(); start = end + 1) {
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            if (lines.back().rfind("DEFAULT ", 0) == 0) {
                at.push_back(lines.size() - 1);
                defaults.push_back(lines.back());
            }
        }
        std::sort(defaults.begin(), defaults.end());
        for (size_t i = 0; i < at.size(); ++i)
            lines[at[i]] = defaults[i];
        std::string joined;
        for (const std::string& line : lines)
            joined += line + "\n";
        return joined;
    };
    EXPECT_EQ(sortDefaults(read(skin)), sortDefaults(first));
}

TEST_F(SetupFiles, InitializeCountsTheViewAndFitsTheRootToTheSkin)
{
    // The fixture's view goes first, so that the two opened below are the ones counted.
    viewMan.reset();
    // The scripts path is set before initialize, which loads the skin from there. The rectangle is
    // changed by that call to the skin's size, so it is handed back with the view.
    auto open = [&] {
        auto view = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        view->setPluginInfo(info());
        view->setPath(KT_ViewMan::kPathScripts, scripts.string());
        KT_Rect rect { 0, 0, 800, 600 };
        view->initialize(rect);
        return std::make_pair(std::move(view), rect);
    };
    write("Brindle.txt", "CONTROL type='Pane' name='Main' bounds='20 30 300 200' parent='root'\n"
                         "CONTROL type='Label' name='x' bounds='250 190 100 20' parent='Main'\n");
    auto [a, rect] = open();
    // The root takes the furthest reach of the controls, measured from the pane: 250 + 100 = 350
    // against the pane's 300, and 190 + 20 = 210 against 200. The pane's own offset of 20, 30 does
    // not count, as it is moved to the origin.
    EXPECT_EQ(rect.w, 350); // the label reaches 50 beyond the pane
    EXPECT_EQ(rect.h, 210);
    EXPECT_EQ(a->getRootControl()->getPosition()->w, 350);
    KT_ViewControl* main = static_cast<KT_ViewControl*>(KT_GuiObject::findByName(a->getRootControl(), "Main"));
    EXPECT_EQ(main->getPosition()->x, 0);
    EXPECT_FALSE(main->isEditModeOn());
    auto second = open();
    EXPECT_EQ(a->getNumViewsOfPlugin(), 2);
    // A view of another plug-in keeps the process's records alive while these close.
    auto keeper = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
    // The preferences file lies under the test's home folder, and its name is joined from the
    // manufacturer and the plug-in's sub code.
    const std::filesystem::path file = std::filesystem::path(home.path()) / ".local/share"
        / info().manufacturer / (std::string("com.") + info().manufacturer + "." + info().sub + ".Preferences.txt");
    std::filesystem::remove(file); // written by the preferences the opening saved
    // Closing one of the two views must not write the file. Then a is the plug-in's last view, and
    // its beforeDelete writes it.
    second.first.reset();
    EXPECT_FALSE(std::filesystem::exists(file));
    a->beforeDelete();
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(SetupFiles, TheEditSelectionCountComesFromTheRootView)
{
    EXPECT_EQ(viewMan->getEditSelectionCount(), 0) << "no skin, no root view";
    const std::string skin = write("Brindle.txt",
        "CONTROL type='Pane' name='P1' bounds='0 0 200 100' parent='root'\n"
        "CONTROL type='Label' name='a' bounds='10 10 40 12' parent='P1'\n"
        "CONTROL type='Label' name='b' bounds='10 30 40 12' parent='a'\n"
        "CONTROL type='Pane' name='P2' bounds='300 0 200 100' parent='root'\n");
    viewMan->loadSetup(skin, 1, nullptr);
    ASSERT_NE(viewMan->getEditRoot(), nullptr);
    EXPECT_EQ(viewMan->getEditSelectionCount(), 0);
    // The new flags are added to the edit state already there, so selecting a control does not
    // clear its other bits.
    const auto select = [&](const char* name, int extra) {
        KT_ViewControl* c = find(name);
        c->setEditState(c->getEditState() | KT_ViewControl::kEditSelected | extra);
    };
    select("P2", 0);
    select("a", 0);
    select("b", KT_ViewControl::kEditInsideSelected); // moves with a, not counted twice
    // Three controls carry the selected flag, but b lies inside the selected a, which leaves P2
    // and a. The count is read before the chain is rebuilt, so it cannot depend on that call.
    EXPECT_EQ(viewMan->getEditSelectionCount(), 2);
    viewMan->rebuildEditSelection();
    int chain = 0;
    for (KT_ViewControl* c = viewMan->getEditSelection(); c; c = c->getNextSelected())
        ++chain;
    EXPECT_EQ(chain, 2) << "the same count as the selection chain";
    viewMan->clearSetup();
    EXPECT_EQ(viewMan->getEditSelectionCount(), 0);
}
