/*
 * Checks the menus a control builds and the commands it carries out from them. Menus come in two
 * forms, a flat item list kept by the view manager and a KT_Menu model of nested actions, and
 * helpers turn either form into lines of text that can be compared whole. Commands are started by
 * choosing an item from the pop-up, by triggering an action of the model, or by passing a
 * hand-made item to handleMenuItem. In an item id the low 16 bits hold the command and the bits
 * above hold its argument, such as an index or a port.
 */
#include "ViewFixture.h"

#include "KT_Dialog.h"
#include "KT_Graphic.h"
#include "KT_Menu.h"
#include "KT_ValueToString.h"
#include "KT_ViewMan.h"
#include "KT_View_Pane.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drawing is left empty because these tests need only the name and path index of a graphic.
class PlainGraphic : public KT_Graphic {
public:
    using KT_Graphic::KT_Graphic;
    void drawFrame(KT_Context*, const KT_Rect&, int, int, float, float, float) override { }
};

class Menus : public ViewFixture {
protected:
    // Builds the whole set-up itself and does not call the base version. The order matters: the
    // core sizes are set before engage, the interface takes the engine, the view manager takes the
    // interface, and make comes last.
    void SetUp() override
    {
        engine = std::make_unique<KT_HeadlessTestProduct>();
        engine->setCoreSizes(2, 4); // one XY pad: two axes of four target slots
        engine->engage();
        viewInterface = std::make_unique<KT_Headless_View_Interface>(engine.get());
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        control = make({ 0, 0, 40, 40 });
    }
    /** The context menu of the control: (menu, id, text, flags but the menu number) of every entry, one line
        each. */
    std::vector<std::string> contextMenu()
    {
        // Starts the list afresh, so calling contextMenu repeatedly in one test does not pile up
        // entries.
        viewMan->beginMenu(control, { 0, 0 }, 0);
        control->addMIDIandLockMenu(0);
        return lines();
    }
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (const KT_MenuItem& item : viewMan->getMenuItems()) {
            char line[160];
            // Ids and flags are printed in hex. The low 16 flag bits are masked off because the
            // menu number is already printed in the first column. "0 21 Lock 120000" is therefore
            // menu 0, command 33, with flags 0x120000.
            std::snprintf(line, sizeof line, "%d %x %s %x", item.menuNumber(), unsigned(item.id), item.text,
                unsigned(item.flags & ~0xFFFF));
            out.push_back(line);
        }
        return out;
    }
    /** Chooses the item with that text through the view manager's pop-up. */
    bool choose(const std::string& text)
    {
        // The answer says only that exactly one pop-up was opened. A text that matches nothing
        // makes the chooser return -1, and the result is still true, so callers have to check the
        // effect of the choice as well.
        bool handled = false;
        viewMan->setMenuChooser([&](std::span<const KT_MenuItem> items) {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].text == text)
                    return int(i);
            return -1;
        });
        const int before = viewMan->getPopUpCount();
        viewMan->popUpMenu(0, 0);
        handled = viewMan->getPopUpCount() == before + 1;
        // The chooser refers to the caller's text by reference, so it is removed before this call
        // returns.
        viewMan->setMenuChooser({});
        return handled;
    }
    bool command(int menuTag, int id, void* data = nullptr, int flags = 0)
    {
        // Lives only for the one call below. The menu tag is passed separately, because the same
        // id can mean different commands under different tags.
        KT_MenuItem item { "", flags, id, data, nullptr };
        return control->handleMenuItem({ 0, 0 }, menuTag, 1, &item);
    }
    KT_parameter* core(const char* name) { return viewInterface->findParameter("PCore", name); }

    TestControl* control = nullptr;
};

// Every action of a menu model, with its submenu path: "path/text[x]" where x marks a ticked action.
void flatten(const KT_Menu::Menu& menu, const std::string& path, std::vector<std::string>& out)
{
    for (const auto& entry : menu.getEntries()) {
        // Submenus are walked where they occur, so the lines keep the order of the menu, and each
        // level adds its title to the path, as in "MidiLearn/Int". Entries that are neither
        // submenu nor action become "-".
        if (auto* sub = dynamic_cast<const KT_Menu::Menu*>(entry.get()))
            flatten(*sub, path + sub->getTitle() + "/", out);
        else if (auto* action = dynamic_cast<const KT_Menu::Action*>(entry.get()))
            out.push_back(path + action->getText() + (action->isChecked() ? "[x]" : ""));
        else
            out.push_back(path + "-");
    }
}

std::vector<std::string> flatten(const KT_Menu::Menu& menu)
{
    std::vector<std::string> out;
    flatten(menu, "", out);
    return out;
}

} // namespace

TEST_F(Menus, MidiAndLockItemsFollowTheLearnableParameters)
{
    // One learnable parameter: plain items carrying its list index.
    control->connectParameterPort(0, param("Int"));
    // The hex ids are the commands used further down: 1f is 31 (learn), 20 is 32 (unlearn), 21 is
    // 33 (lock) and 22 is 34 (wheel raster).
    EXPECT_EQ(contextMenu(), (std::vector<std::string> { "0 21 Lock 120000", "0 0 - 80000", "0 1f MidiLearn 100000",
                                 "0 20 MidiUnLearn 100000", "0 0 - 80000", "0 10022 MouseWheel is rastered 120000" }));
    EXPECT_EQ(viewMan->getMenuItems()[2].data, param("Int"));

    // Two: submenus listing them by long name.
    control->connectParameterPort(1, param("Float"));
    // The first column now ties items to submenus 1 and 2. Float is the second in the list, so its
    // index 1 goes into the upper half of the id: 1001f is index 1 with command 31.
    EXPECT_EQ(contextMenu(), (std::vector<std::string> { "0 21 Lock 120000", "0 0 - 80000", "0 1 MidiLearn 110000",
                                 "0 2 MidiUnLearn 110000", "1 1f Int 100000", "2 20 Int 100000", "1 1001f Float 100000",
                                 "2 10020 Float 100000", "0 0 - 80000", "0 10022 MouseWheel is rastered 120000" }));

    // The wheel item is ticked only for exactly "YES"; a locked parameter shows "Locked" ticked.
    param("Float")->flags |= KT_parameter::kLocked;
    for (const char* text : { "yes", "YES" }) {
        viewMan->setPreference("All", "MouseWheel Raster", text, 0, 0, false);
        const std::vector<std::string> menu = contextMenu();
        EXPECT_EQ(menu.front(), "0 21 Locked 160000");
        // The second character tells "YES" from "yes". The ticked form differs by 0x40000: 160000
        // against 120000.
        EXPECT_EQ(menu.back(), std::string("0 10022 MouseWheel is rastered ") + (text[1] == 'E' ? "160000" : "120000"));
    }
}

TEST_F(Menus, MetersAndTheMidiLearnPaneLeaveLittle)
{
    control->connectParameterPort(0, param("Meter"));
    // A meter leaves the menu wholly empty, without even a lock item.
    EXPECT_TRUE(contextMenu().empty());

    control->connectParameterPort(0, param("Int"));
    TestControl* pane = make({ 100, 0, 10, 10 });
    // The pane is a separate control and not a parent of this one. That one with this name exists
    // is enough to drop the learn and wheel items.
    pane->setName("MidiLearnPane");
    EXPECT_EQ(contextMenu(), std::vector<std::string> { "0 21 Lock 120000" });
}

TEST_F(Menus, ContextCommandsLockLearnAndToggle)
{
    control->connectParameterPort(0, param("Int"));
    control->connectParameterPort(1, param("Float"));
    contextMenu();
    EXPECT_TRUE(choose("Lock"));
    // One choice locks the parameters on all connected ports, not just the one on port 0.
    EXPECT_TRUE(param("Int")->flags & KT_parameter::kLocked);
    EXPECT_TRUE(param("Float")->flags & KT_parameter::kLocked);
    // The menu has to be built again, since the item now reads "Locked" and is searched for by its
    // text.
    contextMenu();
    EXPECT_TRUE(choose("Locked"));
    EXPECT_FALSE(param("Int")->flags & KT_parameter::kLocked);
    EXPECT_FALSE(param("Float")->flags & KT_parameter::kLocked);

    EXPECT_TRUE(command(0, 31, param("Float")));
    EXPECT_TRUE(viewMan->isMidiLearnParameter(param("Float")->ParamID));
    EXPECT_TRUE(command(0, 32, param("Float")));
    EXPECT_FALSE(viewMan->isMidiLearnParameter(param("Float")->ParamID));

    // Commands 30 and 34 act but answer false.
    EXPECT_FALSE(command(0, 30 | (7 << 16), param("Int")));
    EXPECT_FLOAT_EQ(engineValue("Int"), 7);
    EXPECT_FALSE(command(0, 34 | (1 << 16)));
    EXPECT_STREQ(viewMan->getPreference("All", "MouseWheel Raster", 0), "YES");
    // The same id as two lines above now gives the opposite result, so the command toggles the
    // stored preference and does not read the wanted state from the id.
    EXPECT_FALSE(command(0, 34 | (1 << 16)));
    EXPECT_STREQ(viewMan->getPreference("All", "MouseWheel Raster", 0), "NO");
    EXPECT_FALSE(command(0, 99));
    // Command 31 worked under tag 0, but tag 5 is not one this control answers.
    EXPECT_FALSE(command(5, 31, param("Int")));
    EXPECT_TRUE(control->handleMenuItem({ 0, 0 }, 0, 0, nullptr));
}

TEST_F(Menus, MenuModelFormMakesTheSameChoices)
{
    control->connectParameterPort(0, param("Int"));
    control->connectParameterPort(1, param("Float"));
    viewMan->setPreference("All", "MouseWheel Raster", "YES", 0, 0, false);
    KT_Menu::Menu menu(viewMan.get());
    control->addMIDIandLockMenuToMenu(&menu);
    EXPECT_EQ(flatten(menu), (std::vector<std::string> { "Lock", "-", "MidiLearn/Int", "MidiLearn/Float",
                                 "MidiUnLearn/Int", "MidiUnLearn/Float", "-", "MouseWheel is rastered[x]" }));
    menu.findAction("Lock")->trigger();
    EXPECT_TRUE(param("Int")->flags & KT_parameter::kLocked);
    menu.findSubMenu("MidiLearn")->findAction("Float")->trigger();
    EXPECT_TRUE(viewMan->isMidiLearnParameter(param("Float")->ParamID));
    menu.findAction("MouseWheel is rastered")->trigger();
    EXPECT_STREQ(viewMan->getPreference("All", "MouseWheel Raster", 0), "NO");

    // Texts and ticks belong to the moment a model is built. A second model is needed to see the
    // lock made through the first one.
    KT_Menu::Menu locked(viewMan.get());
    control->addMIDIandLockMenuToMenu(&locked);
    EXPECT_EQ(flatten(locked).front(), "Locked[x]");
    locked.findAction("Locked")->trigger();
    EXPECT_FALSE(param("Int")->flags & KT_parameter::kLocked);
}

TEST_F(Menus, MetaAssignmentListsEverySourceAndTicksTheAssignedOnes)
{
    param("Float")->flags |= KT_parameter::kMidiLearnable;
    control->connectParameterPort(1, param("Float"));
    control->connectParameterPort(0, param("Int")); // not a continuous parameter: no submenu
    // Source 1 now targets Float, so its entry, items[2], ends in the ticked 160000 while that of
    // source 0 ends in 120000.
    viewInterface->assignMetaTarget(1, param("Float")->ParamID, 2);
    viewMan->beginMenu(control, { 0, 0 }, 0);
    control->addMetaAssignMenu(0);
    const std::vector<std::string> items = lines();
    ASSERT_EQ(items.size(), 4u); // the submenu and three sources
    EXPECT_EQ(items[0], "0 1 assign to 110000");
    // The id packs three things: port 1 in the top byte, source 0 in the middle and command 0x1d,
    // which is 29, at the bottom. Only the first 11 characters are compared, so the rest of the
    // source's name is left open.
    EXPECT_EQ(items[1].substr(0, 11), "1 100001d X");
    EXPECT_EQ(items[1].substr(items[1].size() - 6), "120000");
    EXPECT_EQ(items[2].substr(items[2].size() - 6), "160000");

    // Choosing source 0 takes the first free slot of axis 0; a bad port is refused with a log line.
    EXPECT_TRUE(command(0, 29 | (1 << 24)));
    EXPECT_EQ(viewInterface->getMetaTarget(0, 0), param("Float")->ParamID);
    LogCapture log;
    EXPECT_FALSE(command(0, 29 | (7 << 24)));
    // Port 0 is a valid number but now holds no parameter, which gives a different log line from
    // port 7, which is out of range.
    control->connectParameterPort(0, nullptr);
    EXPECT_FALSE(command(0, 29));
    const std::string text = log.take();
    EXPECT_NE(text.find("AssignMeta Parameter Port exceeded"), std::string::npos);
    EXPECT_NE(text.find("AssignMeta Parameter Port empty"), std::string::npos);

    KT_Menu::Menu menu(viewMan.get());
    control->addMetaAssignMenu(&menu);
    const std::vector<std::string> actions = flatten(menu);
    // With port 0 emptied, only the submenu for port 1 remains, with one action per source. The
    // first is ticked because of the command run above.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].back(), ']');
    auto* assign = static_cast<KT_Menu::Menu*>(menu.getEntries()[0].get());
    // Triggering a ticked source takes the assignment away, so the slot reads -1 again.
    static_cast<KT_Menu::Action*>(assign->getEntries()[0].get())->trigger(); // assigned: now cleared
    EXPECT_EQ(viewInterface->getMetaTarget(0, 0), -1);
}

TEST_F(Menus, AttachPaneOffersOnlyPanesWithLayers)
{
    auto pane = [&](const char* name, int layers) {
        auto* p = new KT_View_Pane(viewMan.get(), nullptr);
        p->setName(name);
        p->setNumLayers(layers);
        viewMan->addControl(p, nullptr);
        return p;
    };
    pane("Single", 1);
    KT_View_Pane* first = pane("Rack", 3);
    KT_View_Pane* second = pane("Tabs", 2);
    // Tabs has enough layers to be offered, but a pane marked for disposal is left out. "Single"
    // is missing because it has just one layer.
    second->setDisposeFlag(true, false);
    KT_View_Pane* target = first;
    KT_Menu::Menu menu(viewMan.get());
    // The menu gets the address of target, because its action writes the chosen pane there. The
    // variable therefore has to live as long as the menu can be triggered.
    control->addAttachPaneMenu(&menu, &target);
    EXPECT_EQ(flatten(menu), std::vector<std::string> { "Attach Pane/Rack[x]" });
    // Cleared after the menu was built, so the check below can pass only if the action itself
    // stores the pane.
    target = nullptr;
    menu.findSubMenu("Attach Pane")->findAction("Rack")->trigger();
    EXPECT_EQ(target, first);
}

TEST_F(Menus, ValueToStringChoices)
{
    KT_ValueToString::Converter generic("generic");
    KT_ValueToString::Converter percent("percent");
    viewMan->addValueToStringObject(&generic);
    viewMan->addValueToStringObject(&percent);
    control->connectParameterPort(1, param("Float"));

    viewMan->beginMenu(control, { 0, 0 }, 0);
    control->addValueToStringMenu(1, "Display", 77);
    // "None" carries the id handed in, 77 or 0x4d, and is ticked while no converter is chosen.
    // Both converters have the same id 10010, so the id alone cannot tell them apart.
    EXPECT_EQ(lines(), (std::vector<std::string> { "0 1 Display 10000", "1 4d None 60000", "1 10010 generic 120000",
                           "1 10010 percent 120000" }));

    // The model form starts port 0 on the generic converter.
    KT_Menu::Menu menu(viewMan.get());
    control->addValueToStringEditMenu(&menu);
    EXPECT_EQ(flatten(menu), (std::vector<std::string> { "Value To String/generic[x]", "Value To String/percent" }));
    menu.findSubMenu("Value To String")->findAction("percent")->trigger();
    EXPECT_EQ(control->getPort(0)->converter, &percent);
}

TEST_F(Menus, GraphicsMenuGroupsByPathAndSorts)
{
    // A graphic's path index selects one of these names, so 1 is "Knobs" and 2 is "Buttons".
    viewMan->setGraphicsPaths({ "Base", "Knobs", "Buttons" });
    auto graphic = [&](const char* name, int path) {
        auto* g = new PlainGraphic(viewMan.get(), 0);
        g->setName(name);
        g->setPathIndex(path);
        viewMan->addGraphic(g);
        return g;
    };
    // Index 0 keeps a graphic out of the menu, and so does an index past the end of the path list,
    // as with "lost" at 7.
    graphic("hidden", 0);
    graphic("zeta", 1);
    KT_Graphic* alpha = graphic("Alpha", 1);
    graphic("Push", 2);
    graphic("lost", 7);
    KT_Graphic* chosen = nullptr;
    // Choosing "none" passes null, which is also what chosen starts with. This flag is what proves
    // that the callback ran.
    bool called = false;
    KT_Menu::Menu menu(viewMan.get());
    control->addGraphicsMenu(
        &menu,
        [&](KT_Graphic* g) {
            chosen = g;
            called = true;
        },
        alpha, true);
    // Submenus are sorted by title and not by path index, so "Buttons" comes before "Knobs".
    // Within "Knobs", "Alpha" moves ahead of "zeta" although it was added later.
    EXPECT_EQ(flatten(menu), (std::vector<std::string> { "none", "Buttons/Push", "Knobs/Alpha[x]", "Knobs/zeta" }));
    menu.findAction("none")->trigger();
    EXPECT_TRUE(called);
    EXPECT_EQ(chosen, nullptr);
    menu.findSubMenu("Knobs")->findAction("Alpha")->trigger();
    EXPECT_EQ(chosen, alpha);
}

TEST_F(Menus, ModulationAndMetaSourcesFollowFlagsAndMasks)
{
    KT_parameter* source = param("Source");
    KT_parameter* level = param("Level");
    control->connectParameterPort(0, source); // takes modulation sources
    control->connectParameterPort(1, level);
    level->flags |= KT_parameter::kMidiLearnable; // takes meta sources
    source->sourcesRestricted = 1;
    // All mask bits are cleared first, so that bit 5 of word 0 is the only one left and source 5
    // the only one allowed.
    std::memset(source->allowedSources, 0, sizeof source->allowedSources);
    source->allowedSources[0] = 1u << 5;

    const int five = 5, six = 6;
    EXPECT_TRUE(control->acceptsModSource(0, nullptr, &five));
    EXPECT_FALSE(control->acceptsModSource(0, nullptr, &six));
    // A source can be given as text or through a pointer to its number. Text that holds a number
    // is taken as that number; a name that is not known is refused.
    EXPECT_TRUE(control->acceptsModSource(0, "5", nullptr));
    EXPECT_FALSE(control->acceptsModSource(0, "unknown", nullptr));
    EXPECT_FALSE(control->acceptsModSource(1, nullptr, &five));
    EXPECT_TRUE(control->acceptsMetaSource(1, nullptr, &six));
    EXPECT_FALSE(control->acceptsMetaSource(1, "unknown", nullptr));
    EXPECT_EQ(control->findMetaTargetParameter(1, nullptr, &six), level);
    // The lookup gives the parameter on the port even for a source that acceptsMetaSource has just
    // refused, so finding a target does not mean the source is valid.
    EXPECT_EQ(control->findMetaTargetParameter(1, "unknown", nullptr), level);
    EXPECT_EQ(control->findMetaTargetParameter(0, nullptr, &six), nullptr);

    control->assignModSource(0, nullptr, &five);
    // Assigning writes the number of the source as the parameter's value.
    EXPECT_FLOAT_EQ(engineValue("Source"), 5);
    // Source 6 is refused by the selector; the meta-only port met next says so and nothing is set.
    LogCapture log;
    control->assignModSource(0, "6", nullptr);
    EXPECT_NE(log.take().find("doesn't know how to actually handle 6"), std::string::npos);
    EXPECT_FLOAT_EQ(engineValue("Source"), 5);
}

TEST_F(Menus, EditorCommands)
{
    const int menu = TestControl::kEditMenuTag;
    // Layer mask: a bit toggles, the last bit stays, 32 or more sets every bit.
    control->setLayerMask(0x3);
    EXPECT_TRUE(command(menu, 15 | (0 << 16)));
    EXPECT_EQ(control->getLayerMask(), 0x2);
    // Bit 1 is the last one set, and clearing it would leave 0, a mask with no layer. The command
    // still answers true, so the return value does not tell whether the mask changed.
    EXPECT_TRUE(command(menu, 15 | (1 << 16)));
    EXPECT_EQ(control->getLayerMask(), 0x2);
    EXPECT_TRUE(command(menu, 15 | (40 << 16)));
    EXPECT_EQ(control->getLayerMask(), -1);

    // Sending to the back and bringing to the front reorder the siblings.
    TestControl* parent = control;
    TestControl* a = make({ 0, 0, 5, 5 }, parent);
    TestControl* b = make({ 0, 0, 5, 5 }, parent);
    // A 1 in the upper half sends the control to the back, making it the first child. The plain id
    // 12 brings it to the front, the end of the list, so a becomes first again.
    KT_MenuItem item { "", 0, 12 | (1 << 16), nullptr, nullptr };
    EXPECT_TRUE(b->handleMenuItem({ 0, 0 }, menu, 1, &item));
    EXPECT_EQ(parent->firstChildControl(), b);
    item.id = 12;
    EXPECT_TRUE(b->handleMenuItem({ 0, 0 }, menu, 1, &item));
    EXPECT_EQ(parent->firstChildControl(), a);

    // Size from template: an undo step that brings back the old size.
    TestControl* templ = make({ 0, 0, 70, 30 });
    control->setEditMode(true);
    EXPECT_TRUE(command(menu, 21, templ));
    EXPECT_FLOAT_EQ(control->getPosition()->w, 70);
    EXPECT_FLOAT_EQ(control->getPosition()->h, 30);
    viewMan->undo();
    EXPECT_FLOAT_EQ(control->getPosition()->w, 40);
    // Without a template in the data the command still counts as handled.
    EXPECT_TRUE(command(menu, 21, nullptr));

    EXPECT_TRUE(command(menu, 19));
    EXPECT_EQ(viewMan->getTemplateControl(), control);
    // The upper half of the id is the port, here 1, and the data is the parameter to connect to
    // it.
    EXPECT_TRUE(command(menu, 6 | (1 << 16), param("Float")));
    EXPECT_EQ(control->getParamInfo(1), param("Float"));
    for (int unused : { 5, 9, 10, 16, 17, 23, 99 })
        EXPECT_FALSE(command(menu, unused)) << unused;
}

TEST_F(Menus, RenameOpensTheTextInputAndChecksTheNewName)
{
    const int menu = TestControl::kEditMenuTag;
    control->setName("Knob One");
    control->setEditMode(true);
    make({ 100, 0, 10, 10 })->setName("Taken");
    std::string answer = "OK", typed;
    int asked = 0;
    // Returning no value plays the part of Cancel. The counter shows that each command asks once.
    viewMan->textChooser = [&](KT_ViewControl* target, const char*) -> std::optional<std::string> {
        ++asked;
        EXPECT_EQ(target, control);
        if (answer != "OK")
            return std::nullopt;
        return typed;
    };
    // Kept in a variable because the last table row holds a pointer into its text.
    const std::string longName(40, 'x');
    struct Case {
        const char* button;
        const char* typed;
        const char* name;
    } cases[] = {
        { "OK", "Cutoff", "Cutoff" },
        { "OK", "Taken", "Cutoff" }, // another control has it
        { "OK", "ab", "Cutoff" },    // too short
        { "Cancel", "Ignored", "Cutoff" },
        { "OK", longName.c_str(), nullptr },
    };
    // The rows build on each other: the first sets "Cutoff", and the next three expect it to
    // survive. A null name skips the check for the long text, whose result is tested after the
    // loop.
    for (const Case& c : cases) {
        answer = c.button;
        typed = c.typed;
        const int before = asked;
        EXPECT_TRUE(command(menu, 2));
        EXPECT_EQ(asked, before + 1);
        // The input has to be closed again however it ended, whether accepted, refused or
        // cancelled.
        EXPECT_EQ(viewMan->getTextInputOpenCount(), 0);
        if (c.name) {
            EXPECT_STREQ(control->getName(), c.name) << c.typed;
        }
    }
    // Forty characters are cut to 31, which with the ending zero fills 32 bytes.
    EXPECT_EQ(std::string(control->getName()), std::string(31, 'x'));
}
