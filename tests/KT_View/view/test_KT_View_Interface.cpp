/*
 * Drives the view interface against the fixture's test product and checks where a parameter value
 * or a lookup ends up. Values enter either through extern_setParameter, which passes them on to
 * connected controls and the page selection, or directly through the engine, which leaves the
 * controls as they were until a reconnect. Results are read back from the controls, the view
 * manager, the engine's values or the captured log. Refusals are checked by their log text
 * together with the state that must stay unchanged.
 */
#include "ViewFixture.h"

#include "KT_ModuleInfo.h"

#include <string>
#include <vector>

using ViewInterface = ViewFixture;

TEST_F(ViewInterface, TheSeventeenthPortOfAParameterIsRefused)
{
    // Each of the sixteen controls takes one slot of the same parameter, "Float", so the next
    // control finds none left.
    std::vector<TestControl*> controls;
    for (int i = 0; i < 16; ++i) {
        controls.push_back(make({ float(i), 0, 1, 1 }));
        controls.back()->connectParameterPort(0, param("Float"));
    }
    TestControl* extra = make({ 50, 0, 1, 1 });
    {
        LogCapture log;
        extra->connectParameterPort(0, param("Float"));
        const std::string text = log.take();
        EXPECT_NE(text.find("Error: KT_View_Interface::connect, no empty slot found to connect parameter. param: "
                            "Float"),
            std::string::npos);
        EXPECT_NE(text.find("Error: KT_ViewControl::connectParameterPort failed to connect the parameter"),
            std::string::npos);
    }
    // A refused connection leaves the port unbound: it reports no parameter instead of one that
    // would never be updated.
    EXPECT_EQ(extra->getParamInfo(0), nullptr);
    // Binding a port again to its parameter takes no second slot; the first sixteen keep working.
    controls[3]->connectParameterPort(0, param("Float"));
    EXPECT_EQ(viewInterface->getConnectedControls(param("Float")->ParamID, false).size(), 16u);
    const float v = 2;
    // The last argument tells how the id is read: false means a ParamID, true an automation index.
    // One call must reach all sixteen controls.
    viewInterface->extern_setParameter(param("Float")->ParamID, &v, false);
    for (TestControl* c : controls)
        EXPECT_FLOAT_EQ(c->getValue(0), 2);
}

TEST_F(ViewInterface, PageSelectsOnlyWhilePagesAreOn)
{
    // The switch is set directly in the engine, while the page number comes in through the
    // interface, which has to look at the switch at that moment. With PagesOn at 0, page 3 leaves
    // the current page name empty.
    const KT_parameter* page = viewInterface->findParameter("PCore", "PAGE");
    const KT_parameter* pagesOn = viewInterface->findParameter("PCore", "PagesOn");
    ASSERT_TRUE(page && pagesOn);
    make({ 0, 0, 10, 10 }); // pages are selected through the root control
    // Page 4 is used for the second attempt rather than 3, so a late effect of the ignored request
    // could not pass for the new selection.
    const float one = 1, zero = 0, three = 3, four = 4;
    engine->setParameterValue(pagesOn->ParamID, false, zero);
    viewInterface->extern_setParameter(page->ParamID, &three, false);
    EXPECT_EQ(viewMan->getCurrentPageName(), "");
    engine->setParameterValue(pagesOn->ParamID, false, one);
    {
        LogCapture log;
        viewInterface->extern_setParameter(page->ParamID, &four, false);
        EXPECT_NE(log.take().find("touch selecting page '#page4'"), std::string::npos);
    }
    EXPECT_EQ(viewMan->getCurrentPageName(), "#page4");
}

TEST_F(ViewInterface, UnresolvableIdsAreLoggedAndChangeNothing)
{
    TestControl* control = make({ 0, 0, 10, 10 });
    control->connectParameterPort(0, param("Float"));
    const float v = 3;
    LogCapture log;
    // Three ways to fail: an automation index past the automatable count, which resolves to -1, a
    // ParamID that is too large, and a valid ParamID with a null value. Each is logged, and the
    // connected control keeps its 0.
    viewInterface->extern_setParameter(viewInterface->getNumAutomatable() + 5, &v, true);
    viewInterface->extern_setParameter(100000, &v, false);
    viewInterface->extern_setParameter(param("Float")->ParamID, nullptr, false);
    const std::string text = log.take();
    EXPECT_NE(text.find("KT_View_Interface::getParameterIdSafe with numAutomatable paramID"), std::string::npos);
    EXPECT_NE(text.find("KT_View_Interface::extern_setParameter didn't successfully resolve paramID -1"),
        std::string::npos);
    EXPECT_NE(text.find("KT_View_Interface::getParameterIdSafe with excessive paramID 100000"), std::string::npos);
    EXPECT_NE(text.find("KT_View_Interface::extern_setParameter with NULL value"), std::string::npos);
    EXPECT_FLOAT_EQ(control->getValue(0), 0);

    // An automation index that resolves reaches the control.
    const int index = param("Float")->publishedIndex;
    // The same value 3 is used as in the refused calls, so the control's earlier 0 came from the
    // refusal and not from the value.
    viewInterface->extern_setParameter(index, &v, true);
    EXPECT_FLOAT_EQ(control->getValue(0), 3);
}

TEST_F(ViewInterface, LooksUpModulesAndParametersByEveryName)
{
    EXPECT_NE(viewInterface->findParameter("Test", "Level"), nullptr);
    // Parameter names are matched with case: "Level" is found, "level" is not.
    EXPECT_EQ(viewInterface->findParameter("Test", "level"), nullptr);
    EXPECT_EQ(viewInterface->findParameter("Nope", "Level"), nullptr);
    // A module is also found by its display name, and the part from the slash on is ignored: "Test
    // Module/with a tail" gives the module whose short name is "Test".
    const KT_ModuleInfo* module = viewInterface->findModule("Test Module/with a tail");
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(module->shortNames, "Test");
    EXPECT_TRUE(viewInterface->isModuleFlagSet("Test"));
    // The flag is cleared through the display name and read through the short name, so both must
    // lead to the same module entry.
    viewInterface->setModuleFlag("Test Module", false);
    EXPECT_FALSE(viewInterface->isModuleFlagSet("Test"));

    // The selection keeps the name without its tail, "Test Module", and the index reported is the
    // one in the module's own record.
    viewInterface->moduleSelected("Test Module/x", 7);
    EXPECT_EQ(viewInterface->getSelectedModuleName(), "Test Module");
    EXPECT_EQ(viewInterface->getSelectedModuleIndex(), module->moduleIndex);
}

TEST_F(ViewInterface, StringParametersAreSentZeroFilled)
{
    const KT_parameter* text = param("Text");
    // Forty characters do not fit the parameter's 32 bytes: 31 are kept, followed by the
    // terminator.
    std::string longText(40, 'x');
    viewInterface->setStringParameterById(text->ParamID, "abc");
    viewInterface->setStringParameterByName("Test", "Text", longText);
    const char* stored = static_cast<const char*>(viewInterface->getParameterValue(text->ParamID));
    EXPECT_EQ(std::string(stored), std::string(31, 'x'));
    // Writing a short text over the long one shows the zero filling: if just "ab" and its
    // terminator were sent, x characters would remain behind them. The comparison therefore covers
    // all 32 bytes, 2 letters and 30 zeros, and not just the C string.
    viewInterface->setStringParameterById(text->ParamID, "ab");
    stored = static_cast<const char*>(viewInterface->getParameterValue(text->ParamID));
    EXPECT_EQ(std::string(stored, 32), std::string("ab") + std::string(30, '\0'));
}

TEST_F(ViewInterface, TheTickReconnectsAndChecksChangedDataBlocks)
{
    TestControl* control = make({ 0, 0, 10, 10 });
    control->connectParameterPort(0, param("Float"));
    // A value set straight in the engine does not reach the control, which still shows 0. The
    // requested reconnect is carried out by the next update(), which fetches the 4 and clears the
    // request.
    engine->setParameterValue(param("Float")->ParamID, false, 4);
    EXPECT_FLOAT_EQ(control->getValue(0), 0);
    viewMan->requestReconnect();
    viewMan->update();
    EXPECT_FLOAT_EQ(control->getValue(0), 4);
    EXPECT_FALSE(viewMan->isReconnectRequested());
}

TEST_F(ViewInterface, CountsAndTextsOfTheTestModule)
{
    std::vector<int> perModule;
    const int total = viewInterface->countParametersByKind(perModule, { 1 });
    const KT_ModuleInfo* test = viewInterface->findModuleInfo("Test");
    ASSERT_NE(test, nullptr);
    // Stops the test before the vector is indexed with a module index it does not cover.
    ASSERT_LT(size_t(test->moduleIndex), perModule.size());
    EXPECT_EQ(perModule[size_t(test->moduleIndex)], 4); // Float, Level, Depth and Width
    EXPECT_GE(total, 2);

    viewInterface->setStringParameterById(param("Text")->ParamID, "words");
    EXPECT_EQ(viewInterface->getParameterValueString(param("Text")->ParamID, 0).getValue(), "words");
    // With no data to format the text is empty, even though the parameter itself holds "words".
    EXPECT_EQ(viewInterface->getValueString(param("Text")->ParamID, nullptr, 0).getValue(), "");

    LogCapture log;
    // No control has been made in this test, so Level, which is automatable, is reported as having
    // none.
    viewInterface->checkAutomatableParameters();
    EXPECT_NE(log.take().find("WARNING: Automatable Parameter w/o UI Control: Test:Level"), std::string::npos);
}

TEST_F(ViewInterface, WithoutAPagesSwitchEveryPageIsSelected)
{
    class NoPagesSwitch : public KT_Headless_View_Interface {
    public:
        using KT_Headless_View_Interface::KT_Headless_View_Interface;
        // Hides the parameter "PagesOn" of any module and passes other lookups on, which makes the
        // interface act as if the product had no such switch.
        KT_parameter* findParameter(const char* module, const char* name) override
        {
            return std::string(name) == "PagesOn" ? nullptr : KT_Headless_View_Interface::findParameter(module, name);
        }
    };
    // A second interface and view manager on the fixture's engine. The view manager is declared
    // last and so goes first, while the interface it points to still exists.
    NoPagesSwitch vi(engine.get());
    KT_Headless_ViewMan vm(&vi);
    vm.addControl(new TestControl(&vm, { 0, 0, 10, 10 }), nullptr);
    // Looked up through the fixture's interface, because vi would answer null. The switch is then
    // really off in the engine, yet page 5 is selected: a switch that cannot be found counts as
    // on.
    const KT_parameter* pagesOn = viewInterface->findParameter("PCore", "PagesOn");
    engine->setParameterValue(pagesOn->ParamID, false, 0);
    const float five = 5;
    vi.extern_setParameter(vi.findParameter("PCore", "PAGE")->ParamID, &five, false);
    EXPECT_EQ(vm.getCurrentPageName(), "#page5");
}
