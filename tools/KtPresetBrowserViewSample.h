#pragma once
// The whole preset browser for the snapshot tool and the golden image test:
// a browser of four columns with the folder pane (and the tag filter of the
// search mode, hidden), a preset selector and the inspector, over a scanned
// preset database of a small tree ("Local" with "Bass" and "Keys", "User")
// whose vocabulary has "Categories", "Features" and "Character". The loaded
// preset ("Init") is no file of the tree, so nothing drawn depends on the
// folder the tree is made in. The list is made without an editor, so it may
// outlive the editor that shows it.

#include "KT_CG_Context.h"
#include "KT_Layout.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetDatabase_Impl.h"
#include "KT_View_Interface.h"
#include "KT_View_PresetBrowser.h"
#include "KT_View_PresetInspector.h"
#include "KT_View_PresetSelector.h"
#include "KT_View_TagFilter.h"
#include "KtPresetBrowserSample.h"
#include "PlatformRunLoop.h"

#include <chrono>
#include <fstream>

namespace KtPresetBrowserViewSample {

constexpr int kWidth = 600;
constexpr int kHeight = 240;

/** A selector of the sample: the names of the selected folder's presets, one a row. */
class Selector : public KT_View_PresetSelector {
public:
    using KT_View_PresetSelector::KT_View_PresetSelector;
    const char* getTypeName() const override { return "PresetSelector"; }
    const char* getModuleName() const override { return "Presets"; }
    void draw(KT_Context* context) override
    {
        KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
        auto* list = vi ? dynamic_cast<ModulePresetList*>(vi->getModulePresetList("Presets")) : nullptr;
        if (back) {
            context->setColour(back);
            context->fillRect(mBounds);
        }
        if (!list || !text)
            return;
        context->setColour(text);
        context->setFontSize(11);
        float y = mBounds.y;
        for (const PresetListItem& row : list->getRows()) {
            const KT_Rect line { mBounds.x + 4, y, mBounds.w - 8, 16 };
            context->drawText(row.getName().c_str(), &line, 0, 1);
            y += 16;
        }
    }
    KT_Colour* back = nullptr;
    KT_Colour* text = nullptr;
};

template <class C>
C* named(KT_ViewMan& viewMan, KT_ViewControl* parent, const char* name, const KT_Rect& bounds)
{
    C* c = KtSnapshotGroups::add<C>(viewMan, parent, bounds);
    c->setName(name);
    return c;
}

/** A vertical stack of the browser that stretches its children. */
inline KT_Layout::Stack* column(KT_ViewMan& viewMan, KT_ViewControl* parent, const char* name)
{
    auto* stack = named<KT_Layout::Stack>(viewMan, parent, name, { 0, 0, 100, 100 });
    stack->setColour(nullptr, 0);
    stack->setColour(nullptr, 1);
    stack->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    stack->setResizeTypeV(KT_Layout::ResizePolicy::kFlexible);
    return stack;
}

/** The database over the tree under folder, scanned and ready (null when it did not open). */
inline std::shared_ptr<KT_Presets::Database> openDatabase(const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path root(folder);
    const fs::path presets = root / "Presets";
    const auto write = [](const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    };
    write(root / "Scripts/Sample_Presets.tags", "Favourites: 4\nCategories:\n'Bass: Synth Bass, Sub Bass, Keys: "
                                                "Piano, Organ'\nFeatures:\n'Arp, Gate'\nCharacter:\n'Warm, Cold'\n");
    write(root / "Scripts/Sample.nksmap", "Synth\nNKSVersion=1.5\n");
    for (const char* preset : { "Local/Bass/Sub.z2i", "Local/Bass/Wobble.z2i", "Local/Keys/Rhodes.z2i" })
        write(presets / preset, "/*@Meta\n\nAuthor:\n'Ann'\n\n*/\n#KT=Test\n#cm=main\n");
    fs::create_directories(presets / "User");
    auto db = std::make_shared<KT_Presets::Database>((root / "Sample_Presets.presetsdb").string());
    db->addFolderMapping("/Local", (presets / "Local").string());
    db->addFolderMapping("/User", (presets / "User").string());
    db->open((root / "Scripts/Sample_Presets.tags").string(), (root / "Scripts/Sample.nksmap").string(), false,
        false, false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (db->impl().mScanning && std::chrono::steady_clock::now() < until)
        platform::RunLoop::main().runFor(0.05);
    db->impl().tick();
    return db->getState() == 6 ? db : nullptr;
}

/** The tree, the database and the list in the editor's view interface, and the browser in the root view with
    the loaded preset's meta texts in the engine. The browser. */
inline KT_View_PresetBrowser* build(KT_ViewMan& viewMan, const std::string& folder)
{
    namespace fs = std::filesystem;
    using KtSnapshotGroups::colour;
    const fs::path presets = fs::path(folder) / "Presets";
    std::shared_ptr<KT_Presets::Database> db = openDatabase(folder);

    auto list = std::make_unique<ModulePresetList>(nullptr, "Presets", "main", 0);
    PresetRootFolder* root = list->createRootFolder();
    PresetFolder* local = root->addChild(std::make_unique<PresetDBFolder>("Local", (presets / "Local").string()));
    root->addChild(std::make_unique<PresetDBFolder>("User", (presets / "User").string()));
    list->setDatabase(db);
    local->setExpanded(true);
    list->setDisplayRootFolder(root, false);
    list->setSelectedFolder(root->findDBPathInPresets("/Local/Bass", false), false);
    list->applyPresetChange("Init", ".z2i", 0, false);

    KtPresetBrowserSample::Handing handing;
    handing.list = std::move(list);
    KT_PresetManager::setInstance(&handing);
    viewMan.getViewInterface()->createModulePresetList("Presets", "main", 0, 0);
    KT_PresetManager::setInstance(nullptr);
    KT_View_Interface* vi = viewMan.getViewInterface();
    const std::pair<const char*, const char*> meta[] = { { "MetaA", "Ann" }, { "MetaB", "" },
        { "MetaD", "A deep sub bass with a slow filter sweep." }, { "MetaCat", "Bass:Sub Bass" },
        { "MetaF", "Gate" }, { "MetaCha", "Warm" } };
    for (const auto& [name, value] : meta)
        vi->setStringParameterByName("PCore", name, value);

    auto* browser = KtSnapshotGroups::add<KT_View_PresetBrowser>(viewMan, nullptr, { 0, 0, kWidth, kHeight });
    browser->columns = 4;
    browser->spacing = 2;
    browser->marginH = 4;
    browser->marginV = 4;
    browser->setColour(colour(viewMan, "pvBack", 0xe4e0d8ffu), 0);
    browser->setColour(colour(viewMan, "pvBorder", 0x909090ffu), 1);

    KT_Layout::Stack* managerStack = column(viewMan, browser, "_PresetManagerStack");
    KT_Layout::Stack* managerFrame = column(viewMan, managerStack, "_PresetManagerFrameStack");
    auto* pane = named<KT_View_PresetManager>(viewMan, managerFrame, "_PresetManagerView", { 0, 0, 100, 100 });
    pane->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    pane->setColour(colour(viewMan, "pbBack", 0xf4f1eaffu), 0);
    pane->setColour(colour(viewMan, "pbText", 0x303030ffu), 1);
    pane->setColour(colour(viewMan, "pbHilite", 0x3a6ea5ffu), 2);
    pane->setColour(colour(viewMan, "pbHiliteText", 0xffffffffu), 3);
    KT_Layout::Stack* filterFrame = column(viewMan, managerStack, "_TagFilterFrameStack");
    named<KT_View_TagFilter>(viewMan, filterFrame, "_TagFilterView", { 0, 0, 100, 100 });

    KT_Layout::Stack* selectorStack = column(viewMan, browser, "_PresetSelectorStack");
    auto* selector = named<Selector>(viewMan, selectorStack, "_PresetSelectorView", { 0, 0, 100, 100 });
    selector->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    selector->setResizeTypeV(KT_Layout::ResizePolicy::kFlexible);
    selector->back = colour(viewMan, "psBack", 0xfbfaf7ffu);
    selector->text = colour(viewMan, "psText", 0x303030ffu);

    KT_Layout::Stack* inspectorStack = column(viewMan, browser, "_PresetInspectorStack");
    auto* inspector = named<KT_View_PresetInspector>(viewMan, inspectorStack, "_PresetInspectorView",
        { 0, 0, 100, 100 });
    inspector->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    inspector->setResizeTypeV(KT_Layout::ResizePolicy::kFlexible);
    using I = KT_View_PresetInspector;
    const std::pair<int, uint32_t> inspectorColours[] = { { I::kBackground, 0xfbfaf7ffu },
        { I::kHeaderBackground, 0xd8dde3ffu }, { I::kHeaderText, 0x26303affu }, { I::kHeaderLine, 0x8a949effu },
        { I::kTagBackground, 0xcfe0f5ffu }, { I::kTagFrame, 0x1d5a9cffu }, { I::kTagText, 0x1d3a5cffu },
        { I::kNameText, 0x101010ffu }, { I::kPathText, 0x606060ffu }, { I::kAuthorText, 0x303030ffu },
        { I::kScrollbarBackground, 0xe8e8e8ffu }, { I::kScrollbarFrame, 0x909090ffu },
        { I::kScrollbarHandle, 0x606060ffu } };
    for (const auto& [slot, rgba] : inspectorColours)
        inspector->setColour(colour(viewMan, ("pi" + std::to_string(slot)).c_str(), rgba), slot);

    // The columns and the inspector's content are laid out with a context that measures like the painting one.
    KT_CG_Context measuring(kWidth, kHeight);
    viewMan.setContext(&measuring);
    browser->connectChildren();
    browser->layoutColumns();
    for (KT_Layout::Stack* stack : { managerStack, selectorStack, inspectorStack })
        stack->layout(&measuring, *browser->getPosition());
    inspector->receiveMessage(nullptr, KT_View_PresetInspector::kMessageControlsBuilt, 0, nullptr);
    viewMan.setContext(nullptr);
    return browser;
}

} // namespace KtPresetBrowserViewSample
