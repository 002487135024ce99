#pragma once
// The folder pane over the preset list fixtures: the headless editor, a preset
// manager that hands the view interface the lists a test builds, recording
// contexts, a menu chooser that looks at the menu model while it is up.

#include "KT_Menu.h"
#include "KT_RecordingContext.h"
#include "KT_View_PresetManager.h"
#include "PresetListDatabaseFixture.h"

#include <functional>
#include <regex>

namespace kt_test {

// Makes the list a test prepared (else a plain one) whenever the view interface asks for one.
class HandingManager : public KT_PresetManager {
public:
    std::unique_ptr<TestList> pending;
    std::vector<std::string> made;
    KT_PresetListBase* createModulePresetList(KT_ViewMan* viewMan, const char* module, const char* shortName, int type,
                                              int flags) override
    {
        made.push_back(std::string(module) + "|" + shortName + "|" + std::to_string(type) + "|" + std::to_string(flags));
        if (pending)
            return pending.release();
        auto* list = new TestList(viewMan, module, shortName, type);
        list->createRootFolder();
        return list;
    }
};

template <class Base>
class PaneFixture : public Base {
protected:
    using Base::viewMan;
    using Base::vi;
    HandingManager manager;

    void SetUp() override
    {
        Base::SetUp();
        KT_PresetManager::setInstance(&manager);
    }
    void TearDown() override
    {
        if (vi)
            vi->releaseModulePresetLists();
        KT_PresetManager::setInstance(nullptr);
        Base::TearDown();
    }
    /** Hands the list to the view interface under its module name; the list as the interface holds it. */
    TestList& install(std::unique_ptr<TestList> list)
    {
        const std::string module = list->getModuleName();
        const std::string shortName = list->getShortName();
        const int type = list->getListType();
        manager.pending = std::move(list);
        vi->createModulePresetList(module.c_str(), shortName.c_str(), type, 0);
        auto* held = dynamic_cast<TestList*>(vi->getModulePresetList(module.c_str()));
        EXPECT_NE(held, nullptr);
        if (held && held->getRootFolder())
            held->setDisplayRootFolder(held->getRootFolder(), false);
        return *held;
    }
    /** A "Presets" list of n virtual folders "F0", "F1"... at the top level. */
    std::unique_ptr<TestList> flatList(int n)
    {
        auto list = std::make_unique<TestList>(viewMan.get(), "Presets", "main", 0);
        PresetRootFolder* root = list->createRootFolder();
        for (int i = 0; i < n; ++i)
            root->addChild(std::make_unique<FixedFolder>("F" + std::to_string(i), std::vector<KT_Presets::PresetRecord> {}));
        return list;
    }
    /** A pane in the root view with the bounds, bound to module. */
    KT_View_PresetManager& makePane(KT_Rect bounds = { 0, 0, 200, 100 }, const std::string& module = "Presets")
    {
        auto* pane = new KT_View_PresetManager(viewMan.get(), &bounds);
        viewMan->getRootControl()->addControl(pane, -1, false);
        pane->setModuleName(module);
        return *pane;
    }
    /** The row texts one paint draws, in order. */
    static std::vector<std::string> paintedNames(KT_View_PresetManager& pane)
    {
        KT_RecordingContext context;
        pane.draw(&context);
        std::vector<std::string> names;
        static const std::regex text("drawText '([^']*)'.*");
        std::smatch m;
        for (const std::string& call : context.calls())
            if (std::regex_match(call, m, text))
                names.push_back(m[1]);
        return names;
    }
    static std::vector<std::string> names(std::initializer_list<int> indices)
    {
        std::vector<std::string> out;
        for (int i : indices)
            out.push_back("F" + std::to_string(i));
        return out;
    }
    /** Point at the middle of the row's text (row index counted from the top of the pane). */
    static vec2 rowPoint(const KT_View_PresetManager& pane, int shownRow, float x = 60)
    {
        return { pane.getPosition()->x + x, pane.getPosition()->y + pane.lineHeight * (float(shownRow) + 0.5f) };
    }

    /** The menu model while it is up, handed to look; the chooser then picks the entry (-1 none). */
    void onMenu(std::function<void(const KT_Menu::Menu&)> look, std::function<int(std::span<const KT_MenuItem>)> pick = {})
    {
        viewMan->setMenuChooser([this, look, pick](std::span<const KT_MenuItem> items) {
            if (const KT_Menu::Menu* shown = viewMan->getShownMenu())
                look(*shown);
            return pick ? pick(items) : -1;
        });
    }
    /** Picks the table entry with that text. */
    static std::function<int(std::span<const KT_MenuItem>)> choose(const std::string& text)
    {
        return [text](std::span<const KT_MenuItem> items) {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].text && text == items[i].text)
                    return int(i);
            return -1;
        };
    }
};

using PaneTest = PaneFixture<PresetListTest>;
using PaneDatabaseTest = PaneFixture<PresetListDatabase>;

} // namespace kt_test
