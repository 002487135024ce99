#pragma once
// The preset browser's list pane for the snapshot tool and the golden image
// test: a "Presets" list whose selected folder holds sixteen presets (two
// selected, favourites and junk among them) shown by two selectors, one in
// the vertical layout with two columns and its scroll bar, one in the
// horizontal layout scrolled by a column. The list is made without an editor
// timer, so it may outlive the editor that shows it.

#include "KT_Colour.h"
#include "KT_PresetListBase.h"
#include "KT_View_Interface.h"
#include "KT_View_PresetSelector.h"
#include "KT_ViewMan.h"
#include "KtSnapshotGroups.h"
#include "ModulePresetList.h"
#include "PresetFolder.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace KtPresetSelectorSample {

constexpr int kWidth = 420;
constexpr int kHeight = 130;

/** A folder of the tree that lists the fixture presets. */
class SampleFolder : public PresetFolder {
public:
    SampleFolder(std::string name, std::string directory)
        : PresetFolder(std::move(name))
        , mDirectory(std::move(directory))
    {
    }
    std::vector<PresetListItem> getPresets() override
    {
        static const char* const kNames[] = { "Analog Echo", "Bounce", "Crystal Taps", "Dub Siren", "Echo Chamber",
            "Frosted", "Granular Haze", "Hall of Mirrors", "Ice Ping", "Jet Lag", "Kinetic", "Long Tail", "Mono Slap",
            "Night Drive", "Offbeat", "Ping Pong" };
        std::vector<PresetListItem> rows;
        int i = 0;
        for (const char* name : kNames) {
            KT_Presets::PresetRecord record { 100 + i, name, ".z2i", mDirectory, "/Sample", -1 };
            if (i == 2 || i == 9)
                record.favourite = 1;
            if (i == 5)
                record.favourite = 0;
            rows.emplace_back(std::make_unique<KT_Presets::PresetRecord>(record), this);
            ++i;
        }
        return rows;
    }
    std::string getTypeName() const override { return "Sample"; }

private:
    std::string mDirectory;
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

inline void colour(KT_ViewMan& viewMan, KT_View_PresetSelector* selector)
{
    selector->setColour(KtSnapshotGroups::colour(viewMan, "psBack", 0xf4f1eaffu), 0);
    selector->setColour(KtSnapshotGroups::colour(viewMan, "psText", 0x303030ffu), 1);
    selector->setColour(KtSnapshotGroups::colour(viewMan, "psHilite", 0x3a6ea5ffu), 2);
    selector->setColour(KtSnapshotGroups::colour(viewMan, "psHiliteText", 0xffffffffu), 3);
    selector->setColour(KtSnapshotGroups::colour(viewMan, "psScrollBorder", 0x909090ffu), 4);
    selector->setColour(KtSnapshotGroups::colour(viewMan, "psScrollBar", 0x606060ffu), 5);
    selector->setColour(KtSnapshotGroups::colour(viewMan, "psFavText", 0x8a5a00ffu), 6);
    selector->setColour(KtSnapshotGroups::colour(viewMan, "psFavBack", 0xf6e3b0ffu), 8);
    selector->setColour(KtSnapshotGroups::colour(viewMan, "psJunkText", 0x9a9a9affu), 10);
}

/** The list in the editor's view interface and the two selectors in the root view; the vertical one. */
inline KT_View_PresetSelector* build(KT_ViewMan& viewMan, const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path directory = fs::path(folder) / "Presets" / "Sample";
    fs::create_directories(directory);

    auto list = std::make_unique<ModulePresetList>(nullptr, "Presets", "main", 0);
    PresetRootFolder* root = list->createRootFolder();
    PresetFolder* sample = root->addChild(std::make_unique<SampleFolder>("Sample", directory.string()));
    list->setDisplayRootFolder(root, false);
    list->setSelectedFolder(sample, false);
    const auto& rows = list->getRows();
    list->addToPresetSelection(&rows[1], false);
    list->addToPresetSelection(&rows[2], false);

    Handing handing;
    handing.list = std::move(list);
    KT_PresetManager::setInstance(&handing);
    viewMan.getViewInterface()->createModulePresetList("Presets", "main", 0, 0);
    KT_PresetManager::setInstance(nullptr);

    auto* vertical = KtSnapshotGroups::add<KT_View_PresetSelector>(viewMan, nullptr, { 10, 10, 200, 112 });
    vertical->setProperty("Columns", 0, "2");
    colour(viewMan, vertical);
    auto* horizontal = KtSnapshotGroups::add<KT_View_PresetSelector>(viewMan, nullptr, { 220, 10, 190, 112 });
    horizontal->setProperty("ScrollType", 0, "horizontal");
    horizontal->setProperty("Columns", 0, "2");
    horizontal->setFirstVisible(1);
    colour(viewMan, horizontal);
    for (KT_View_PresetSelector* s : { vertical, horizontal })
        s->receiveMessage(nullptr, KT_View_PresetSelector::kMessageControlsBuilt, 0, nullptr);
    return vertical;
}

} // namespace KtPresetSelectorSample
