#pragma once
// The preset browser's folder pane for the snapshot tool and the golden image
// test: a "Presets" list over a small preset tree on disk ("Local" with "Bass"
// and "Keys", "User") and a virtual "Favourites" folder with two marks, shown
// in a pane that scrolls (a selected row, open and closed triangles, the
// scroll track and thumb). The list is made without an editor timer, so it
// may outlive the editor that shows it.

#include "KT_Colour.h"
#include "KT_PresetListBase.h"
#include "KT_View_Interface.h"
#include "KT_View_PresetManager.h"
#include "KT_ViewMan.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"
#include "KtSnapshotGroups.h"

#include <filesystem>
#include <memory>
#include <string>

namespace KtPresetBrowserSample {

constexpr int kWidth = 220;
constexpr int kHeight = 120;

/** A folder of its own kind: a virtual folder of the tree. */
class VirtualFolder : public PresetFolder {
public:
    using PresetFolder::PresetFolder;
    std::string getTypeName() const override { return "Virtual"; }
};

/** Hands the view interface the prepared list once. */
class Handing : public KT_PresetManager {
public:
    std::unique_ptr<ModulePresetList> list;
    KT_PresetListBase* createModulePresetList(KT_ViewMan*, const char*, const char*, int, int) override
    {
        return list.release();
    }
};

/** The tree's directories under folder, the list in the editor's view interface, and the pane in the
    root view. The pane. */
inline KT_View_PresetManager* build(KT_ViewMan& viewMan, const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path presets = fs::path(folder) / "Presets";
    for (const char* sub : { "Local/Bass", "Local/Keys", "User" })
        fs::create_directories(presets / sub);

    auto list = std::make_unique<ModulePresetList>(nullptr, "Presets", "main", 0);
    PresetRootFolder* root = list->createRootFolder();
    auto* local = static_cast<PresetFileFolder*>(
        root->addChild(std::make_unique<PresetFSFolder>("Local", (presets / "Local").string())));
    local->scanSubfolders();
    local->setExpanded(true);
    root->addChild(std::make_unique<PresetFSFolder>("User", (presets / "User").string()));
    PresetFolder* favourites = root->addChild(std::make_unique<VirtualFolder>("Favourites"));
    favourites->addChild(std::make_unique<VirtualFolder>("Good"));
    favourites->addChild(std::make_unique<VirtualFolder>("Great"));
    favourites->setExpanded(true);
    list->setDisplayRootFolder(root, false);
    list->setSelectedFolder(local->find("Keys"), false);

    Handing handing;
    handing.list = std::move(list);
    KT_PresetManager::setInstance(&handing);
    viewMan.getViewInterface()->createModulePresetList("Presets", "main", 0, 0);
    KT_PresetManager::setInstance(nullptr);

    auto* pane = KtSnapshotGroups::add<KT_View_PresetManager>(viewMan, nullptr, { 10, 10, 200, 100 });
    pane->setColour(KtSnapshotGroups::colour(viewMan, "pbBack", 0xf4f1eaffu), 0);
    pane->setColour(KtSnapshotGroups::colour(viewMan, "pbText", 0x303030ffu), 1);
    pane->setColour(KtSnapshotGroups::colour(viewMan, "pbHilite", 0x3a6ea5ffu), 2);
    pane->setColour(KtSnapshotGroups::colour(viewMan, "pbHiliteText", 0xffffffffu), 3);
    pane->setColour(KtSnapshotGroups::colour(viewMan, "pbScrollBorder", 0x909090ffu), 4);
    pane->setColour(KtSnapshotGroups::colour(viewMan, "pbScrollBar", 0x606060ffu), 5);
    pane->setModuleName("Presets");
    return pane;
}

} // namespace KtPresetBrowserSample
