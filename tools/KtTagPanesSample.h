#pragma once
// The preset browser's tag panes for the snapshot tool and the golden image
// test: a "Presets" list over a tags database made in a scratch folder, a tag
// filter with grouped categories (an open sub-category, chosen tags and their
// delete buttons), one built while the description shows no groups (all
// category tags in one row), and three taggers: the grouped categories with a
// chosen tag of the selected sub-category, the pair category "Character" and
// the plain "Features". Every text uses "DejaVuSans".

#include "KT_CG_Context.h"
#include "KT_Colour.h"
#include "KT_FontControl.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_PresetListBase.h"
#include "KT_StateButton.h"
#include "KT_View_Interface.h"
#include "KT_View_PresetTagger.h"
#include "KT_View_TagFilter.h"
#include "KT_ViewMan.h"
#include "KtSnapshotGroups.h"
#include "ModulePresetList.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace KtTagPanesSample {

constexpr int kWidth = 640;
constexpr int kHeight = 300;

/** Hands the view interface the prepared list once. */
class Handing : public KT_PresetManager {
public:
    std::unique_ptr<ModulePresetList> list;
    KT_PresetListBase* createModulePresetList(KT_ViewMan*, const char*, const char*, int, int) override
    {
        return list.release();
    }
};

/** A preset database named name in folder whose tags come from the definition; opened with no preset
    folders and left when its first scan has ended. */
inline std::shared_ptr<KT_Presets::Database> makeDatabase(const std::string& folder, const std::string& name,
    const std::string& definitions)
{
    namespace fs = std::filesystem;
    const fs::path base = fs::path(folder) / name;
    fs::create_directories(base);
    std::ofstream(base / "Sample.tags") << definitions;
    std::ofstream(base / "Sample.nksmap") << "Synth\nNKSVersion=1.5\n";
    auto db = std::make_shared<KT_Presets::Database>((base / "Sample.presetsdb").string());
    db->open((base / "Sample.tags").string(), (base / "Sample.nksmap").string(), false, false, false);
    while (db->impl().mScanning)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return db;
}

/** Gives every font control below control (and its following siblings) the font and, for state buttons,
    the width of their text in it. */
inline void useFont(KT_ViewControl* control, KT_Context& measure)
{
    for (KT_ViewControl* c = control; c; c = c->nextControl()) {
        if (auto* fc = dynamic_cast<KT_FontControl*>(c)) {
            fc->setProperty("font", 0, "DejaVuSans");
            if (auto* button = dynamic_cast<KT_StateButton::Control*>(c)) {
                measure.setFont(button->getFont());
                button->sizeToText(&measure);
            }
        }
        useFont(c->firstChildControl(), measure);
    }
}

inline void styleFilter(KT_ViewMan& viewMan, KT_View_TagFilter* filter)
{
    using F = KT_View_TagFilter;
    const std::pair<int, uint32_t> colours[] = { { F::kBackground, 0xf4f1eaffu }, { F::kHeaderBackground, 0xd9d4c7ffu },
        { F::kHeaderText, 0x303030ffu }, { F::kHeaderLine, 0x8a8270ffu }, { F::kTagSeparatorLine, 0xb0a890ffu },
        { F::kTagBackgroundOff, 0xffffffffu }, { F::kTagFrameOff, 0x9a9383ffu }, { F::kTagTextOff, 0x303030ffu },
        { F::kTagBackgroundOn, 0x9dbbdaffu }, { F::kTagFrameOn, 0x244a73ffu }, { F::kTagTextOn, 0x1d3d60ffu },
        { F::kTagBackgroundDelete, 0xc0504dffu }, { F::kTagFrameDelete, 0x8c2f2cffu },
        { F::kTagTextDelete, 0xffffffffu }, { F::kScrollbarBackground, 0xe2ddd0ffu },
        { F::kScrollbarFrame, 0x909090ffu }, { F::kScrollbarHandle, 0x606060ffu },
        { F::kTagBackgroundOffAlt, 0xeeeae0ffu }, { F::kCategoryBackgroundOffVS, 0xf2d49bffu },
        { F::kCategoryFrameVS, 0x1d3d60ffu } };
    for (const auto& [slot, rgba] : colours)
        filter->setColour(KtSnapshotGroups::colour(viewMan, ("tf" + std::to_string(slot)).c_str(), rgba), slot);
}

inline KT_View_TagFilter* addFilter(KT_ViewMan& viewMan, const KT_Rect& bounds)
{
    auto* filter = KtSnapshotGroups::add<KT_View_TagFilter>(viewMan, nullptr, bounds);
    styleFilter(viewMan, filter);
    filter->receiveMessage(nullptr, KT_View_TagFilter::kMessageRelayout, 0, nullptr);
    return filter;
}

inline KT_View_PresetTagger* addTagger(KT_ViewMan& viewMan, const KT_Rect& bounds, const char* category,
    const char* meta, int rows)
{
    auto* tagger = KtSnapshotGroups::add<KT_View_PresetTagger>(viewMan, nullptr, bounds);
    tagger->rows = rows;
    tagger->setCategory(category);
    tagger->setFontSize(10);
    tagger->setColour(KtSnapshotGroups::colour(viewMan, "tgBack", 0xffffffffu), KT_View_PresetTagger::kBackground);
    tagger->setColour(KtSnapshotGroups::colour(viewMan, "tgBorder", 0x9a9383ffu), KT_View_PresetTagger::kBorder);
    tagger->setColour(KtSnapshotGroups::colour(viewMan, "tgText", 0x303030ffu), KT_View_PresetTagger::kText);
    tagger->setColour(KtSnapshotGroups::colour(viewMan, "tgOn", 0x3a6ea5ffu), KT_View_PresetTagger::kBackSelect);
    tagger->setColour(KtSnapshotGroups::colour(viewMan, "tgOnText", 0xffffffffu), KT_View_PresetTagger::kTextSelect);
    tagger->setParameterValue(0, meta);
    return tagger;
}

/** The databases under folder, the list in the editor's view interface and the panes in the root view. */
inline void build(KT_ViewMan& viewMan, const std::string& folder)
{
    const std::string categories = "'Bass: Synth Bass, Sub Bass, Lead: Mono, Poly, Pad: Warm Pad, Choir'\n"
                                   "Features:\n'Arp, Gate, Sequenced'\nCharacter:\n'Warm, Cold, Bright, Dark'\n";
    auto grouped = makeDatabase(folder, "grouped", "Favourites: 4\nCategories:\n" + categories);
    auto flat = makeDatabase(folder, "flat", "Favourites: 4\nCategoriesHidden:\n" + categories);

    auto list = std::make_unique<ModulePresetList>(nullptr, "Presets", "main", 0);
    ModulePresetList* presets = list.get();
    presets->setDatabase(flat);
    Handing handing;
    handing.list = std::move(list);
    KT_PresetManager::setInstance(&handing);
    viewMan.getViewInterface()->createModulePresetList("Presets", "main", 0, 0);
    KT_PresetManager::setInstance(nullptr);

    // The panes measure their buttons with the editor's context while they build.
    KT_CG_Context measure(kWidth, kHeight);
    KT_Context* before = viewMan.getContext();
    viewMan.setContext(&measure);

    // Built while the description shows no groups; the description changes afterwards, the buttons stay.
    KT_View_TagFilter* plain = addFilter(viewMan, { 230, 10, 210, 280 });
    plain->setFilterTags({ 20001, 50001 }, {}); // Sub Bass, Gate

    presets->setDatabase(grouped);
    KT_View_TagFilter* filter = addFilter(viewMan, { 10, 10, 210, 280 });
    filter->setFilterTags({ 20002, 50000, 60002 }, {}); // Sub Bass, Arp, Bright
    filter->receiveMessage(nullptr, KT_View_TagFilter::kMessageShowCategory, 2, nullptr);
    filter->layout();

    addTagger(viewMan, { 450, 10, 180, 120 }, "Categories", "Lead:Mono", 10);
    addTagger(viewMan, { 450, 140, 180, 60 }, "Character", "Cold, Bright", 5);
    addTagger(viewMan, { 450, 210, 180, 60 }, "Features", "Arp", 5);

    useFont(viewMan.getRootControl()->firstChildControl(), measure);
    for (KT_View_TagFilter* f : { plain, filter })
        if (f->getContentStack())
            f->getContentStack()->setNeedsLayout();
    viewMan.setContext(before);
}

} // namespace KtTagPanesSample
