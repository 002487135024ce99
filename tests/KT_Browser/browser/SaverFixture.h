#pragma once
// Preset savers over the preset list fixtures: a view interface whose host
// options (NKS, native extension) and module states a test sets, savers in the
// root view, the engine's 64-byte text parameter under the module names a test
// gives it, scripted dialogs and message boxes.

#include "KT_Dialog.h"
#include "KT_View_PresetSaver.h"
#include "PaneFixture.h"

#include <map>

namespace kt_test {

// The host's options and the module states as a test sets them; loaded states are recorded.
class SaverBridge : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    bool nks = false;
    std::string extension = "z2i";
    std::map<std::string, std::string> states;
    std::vector<std::string> loadedStates;

    /** The engine's "PForm" cannot be found. */
    bool hideFormat = false;

    bool canSaveNKS() const override { return nks; }
    KT_parameter* findParameter(const char* moduleName, const char* parameterName) override
    {
        if (hideFormat && std::string(parameterName) == "PForm")
            return nullptr;
        return KT_Headless_View_Interface::findParameter(moduleName, parameterName);
    }
    const std::string& getPatchExtension() const override { return extension; }
    std::vector<uint8_t> getStateInfo(const char* moduleName) override
    {
        const auto state = states.find(moduleName);
        if (state == states.end())
            return KT_Headless_View_Interface::getStateInfo(moduleName);
        return { state->second.begin(), state->second.end() };
    }
    bool setStateInfo(const void* data, int size, const char* moduleName) override
    {
        loadedStates.push_back(std::string(moduleName) + ":" + std::string(static_cast<const char*>(data), size_t(size)));
        return true;
    }
};

template <class Base>
class SaverFixture : public PaneFixture<Base> {
protected:
    using Base::viewMan;
    using Base::vi;
    SaverBridge* bridge = nullptr;
    /** Module parameters made by modulePreset (the savers keep pointers to them). */
    std::vector<std::unique_ptr<KT_parameter>> parameters;
    /** Message boxes as "title|text". */
    std::vector<std::string> boxes;

    void SetUp() override
    {
        PaneFixture<Base>::SetUp();
        bridge = new SaverBridge(&this->engine);
        this->useViewInterface(bridge);
        KT_Dialog::setAnswerer([this](const std::string& title, const std::string& text, int buttons, int) {
            boxes.push_back(title + "|" + text);
            return buttons & -buttons;
        });
        ModuleSettingsClipboard::clear();
    }
    void TearDown() override
    {
        KT_Dialog::setAnswerer({});
        ModuleSettingsClipboard::clear();
        PaneFixture<Base>::TearDown();
    }
    KT_View_PresetSaver& makeSaver(KT_Rect bounds = { 0, 0, 60, 14 }, KT_Headless_ViewMan* editor = nullptr)
    {
        KT_Headless_ViewMan* view = editor ? editor : viewMan.get();
        auto* saver = new KT_View_PresetSaver(view, &bounds);
        view->getRootControl()->addControl(saver, -1, false);
        return *saver;
    }
    /** The engine's "LongTxt" text parameter (at most 64 bytes) under the module's long and short name. */
    KT_parameter* modulePreset(const std::string& longName, const std::string& shortName, float maximum = 64)
    {
        KT_parameter* engineRecord = vi->findParameter("Test", "LongTxt");
        EXPECT_NE(engineRecord, nullptr);
        auto copy = std::make_unique<KT_parameter>(*engineRecord);
        std::snprintf(copy->longName, sizeof copy->longName, "%s", longName.c_str());
        std::snprintf(copy->shortName, sizeof copy->shortName, "%s", shortName.c_str());
        copy->max = maximum;
        parameters.push_back(std::move(copy));
        return parameters.back().get();
    }
    std::string engineText()
    {
        const KT_parameter* p = vi->findParameter("Test", "LongTxt");
        const auto* text = p ? static_cast<const char*>(vi->getParameterValue(p->ParamID)) : nullptr;
        return text ? text : "(none)";
    }
    /** Answers the next dialogs with the button and the name. */
    void answerDialogs(const std::string& button, const std::string& name, KT_Dialog::Values more = {})
    {
        viewMan->setDialogChooser([button, name, more](const std::string&, const KT_Dialog::Values&) {
            KT_Dialog::Values values = more;
            values["NameText"] = name;
            return std::make_pair(button, values);
        });
    }
    /** The menu's top-level actions as "text" or "text (disabled)", separators as "-". */
    static std::vector<std::string> entries(const KT_Menu::Menu& menu)
    {
        std::vector<std::string> out;
        for (const auto& item : menu.getEntries()) {
            if (auto* action = dynamic_cast<const KT_Menu::Action*>(item.get()))
                out.push_back(action->getText() + (action->isEnabled() ? "" : " (disabled)")
                    + (action->isChecked() ? " (checked)" : ""));
            else if (!dynamic_cast<const KT_Menu::Menu*>(item.get()))
                out.push_back("-");
        }
        return out;
    }
    /** The menu a click with the modifiers pops up; empty when none. */
    std::vector<std::string> menuOf(KT_View_PresetSaver& saver, int modifiers, const std::string& pick = {})
    {
        std::vector<std::string> seen;
        this->onMenu([&seen](const KT_Menu::Menu& menu) { seen = entries(menu); },
            pick.empty() ? nullptr : PaneFixture<Base>::choose(pick));
        saver.mouseDown({ 5, 5 }, modifiers);
        viewMan->setMenuChooser({});
        return seen;
    }
};

} // namespace kt_test
