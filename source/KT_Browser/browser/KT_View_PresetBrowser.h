#pragma once
// The container a skin places around the preset views. It finds the views and
// buttons the skin put inside it by their names ("_PresetManagerView",
// "_SearchTextInput", ...), wires them to each other and to the "Presets"
// preset list, divides its width into the column stacks of the folder tree,
// the preset list and the inspector, switches between the directory and the
// search mode, turns typing in the search field and changes of the tag filter
// into searches of the database's search history, and shows the database
// state in an indicator. Any child may be absent. Main thread only.

#include "KT_View_TagFilter.h"
#include "KT_View_TextInput.h"
#include "KT_ViewControl.h"
#include "KT_ViewDelegates.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class KT_View_Button;
class KT_View_Label;
class KT_View_PresetInspector;
class KT_View_PresetManager;
class KT_View_PresetSelector;
class ModulePresetList;
namespace KT_Layout {
class Stack;
}
namespace KT_StateButton {
class Control;
}
namespace KT_Presets {
struct SearchItem;
}

class KT_View_PresetBrowser : public KT_ViewControl,
                              public KT_TagFilterDelegate,
                              public KT_TextInputDelegate,
                              public KT_View_MenuDelegate,
                              public KT_View_ProgressDelegate {
public:
    static constexpr const char* kTypeName = "PresetBrowser";
    static constexpr int kMessageVisibilityChanged = 46;
    static constexpr int kMessagePresetChanged = 71;
    static constexpr int kMessagePresetListChanged = 72;
    static constexpr int kMessageFoldersChanged = 73;
    static constexpr int kMessageControlsBuilt = 75;
    static constexpr int kMessageRestore = 114;
    static constexpr int kMessageSearchListsChanged = 115;
    static constexpr int kMessageLeaveSearch = 116;
    static constexpr int kMessageFolderSelected = 117;
    static constexpr int kMessageTagInspectorToggled = 119;
    static constexpr int kMessageDatabaseReady = 121;
    static constexpr int kMessageDatabaseBusy = 122;
    static constexpr int kMessageScanNeeded = 123;
    static constexpr int kMessageDirectoryMode = 124;
    static constexpr int kMessageSearchMode = 125;
    static constexpr int kMessageSearchModeFresh = 126;
    static constexpr int kMessageTaggerShown = 196;
    static constexpr int kMessageShowCategory = 197;

    /** A browser named "PresetBrowser", in directory mode, a timer client. [main] */
    KT_View_PresetBrowser(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_PresetBrowser() override;
    /** Binds the creators of the "PresetBrowser", "PresetManager", "PresetInspector", "PresetSelector",
        "TagFilter" and "PresetTagger" rows of the registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** "columns", "spacing", "margin H", "margin V" and nothing else. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    void doubleClick(vec2 point, int modifiers) override { mouseDown(point, modifiers); }
    /** Clicks on the display path label: a context click opens the path menu, a click selects the display
        root. Never handled. */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    void mouseWheel(float, int) override {}
    void timer() override;
    void draw(KT_Context* context) override;
    /** Becoming visible captures the restore point, becoming hidden drops it. */
    void setVisible(bool visible, int layers, bool withSiblings) override;
    /** The skin editor's menu: the control's name, the standard items, a separator. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    int menuDelegate_performMenu(KT_ViewControl* control, vec2 point, int modifiers) override;
    void tagFilterChanged(const std::vector<int64_t>& tags, const std::vector<int64_t>& categories) override;
    void textInputDelegate_textEnded(KT_View_TextInput* control, const std::string& text, bool ended) override;
    /** The search field's text input ended (ended: without being confirmed). [main] */
    void textInputChanged(KT_ViewControl* control, const std::string& text, bool ended);
    /** 0 without the list, 1 without an accessible database, else the scan's progress. */
    float getProgress(KT_ViewControl* control) override;

    /** Makes a search in the history, the current search and its folder the selection. [main] */
    void startNewSearch(const std::string& text, const std::vector<int64_t>& tags,
                        const std::vector<int64_t>& categories, const std::optional<std::string>& searchPath);
    /** The display root path's menu: the path's components from the last up to "/". [main] */
    void performPathMenu(vec2 position, int modifiers);
    /** Looks the named children up again and wires them. [main] */
    void connectChildren();
    /** Spans of the column stacks; laid out at the next draw. [main] */
    void updateLayout();
    /** The search path of a new search: none at "/", else the display root's path and "*". */
    std::optional<std::string> searchPath() const;

    int32_t columns = 1;
    float spacing = 0;
    float marginH = 0;
    float marginV = 0;
    float rowGrid = 16;

    bool isDirectoryMode() const { return directoryMode; }
    bool isSearchMode() const { return searchMode; }
    const std::shared_ptr<KT_Presets::SearchItem>& getCurrentSearch() const { return currentSearch; }
    bool isSearchAdopted() const { return searchAdopted; }
    /** The column stacks with their spans, left to right. */
    struct ColumnEntry {
        int span;
        KT_Layout::Stack* stack;
    };
    const std::vector<ColumnEntry>& getColumnEntries() const { return columnEntries; }
    bool isSaveSuspended() const { return saveSuspended; }
    /** Lays the columns out over the bounds now. */
    void layoutColumns();

private:
    ModulePresetList* list() const;
    void enterDirectoryMode();
    void enterSearchMode();
    void clearCurrentSearch();
    void adoptSelectedSearch(const char* text);
    void updateSearchText();
    void updateDisplayPath();
    void updateJunkButton();
    void updateTagInspectorButton();
    void updateRestoreLabel();
    void updateViewMenuButtons(bool inspectorShown);
    void setIndicator(const char* text, int state, bool searchEnabled);
    void markManagerStack();

    bool directoryMode = true;
    bool searchMode = false;
    bool layoutDirty = false;
    bool connected = false;
    bool saveSuspended = false;
    std::vector<ColumnEntry> columnEntries;
    std::shared_ptr<KT_Presets::SearchItem> currentSearch;
    bool searchAdopted = false;
    int newSearchDepth = 0;
    float lastProgress = -1;

    KT_Layout::Stack* managerStack = nullptr;
    KT_Layout::Stack* selectorStack = nullptr;
    KT_Layout::Stack* inspectorStack = nullptr;
    KT_Layout::Stack* managerFrameStack = nullptr;
    KT_Layout::Stack* tagFilterFrameStack = nullptr;
    KT_Layout::Stack* displayRootStack = nullptr;
    KT_View_Button* directoryButton = nullptr;
    KT_View_Button* searchButton = nullptr;
    KT_View_Button* viewMenuButtonPS = nullptr;
    KT_View_Button* viewMenuButtonPI = nullptr;
    KT_View_PresetManager* managerView = nullptr;
    KT_View_TagFilter* tagFilter = nullptr;
    KT_View_PresetSelector* selectorView = nullptr;
    KT_View_PresetInspector* inspectorView = nullptr;
    KT_View_Button* showEmptyFoldersButton = nullptr;
    KT_View_Button* showJunkButton = nullptr;
    KT_View_Button* showTagInspectorButton = nullptr;
    KT_View_Button* restoreButton = nullptr;
    KT_View_Label* restoreLabel = nullptr;
    KT_View_Button* folderUpButton = nullptr;
    KT_View_Button* clearFolderButton = nullptr;
    KT_View_Label* displayPathLabel = nullptr;
    KT_View_TextInput* searchField = nullptr;
    KT_StateButton::Control* indicator = nullptr;
};
