#pragma once
// The list pane of the preset browser: the rows of one preset list in one or
// more columns, laid out vertically (the columns scroll together by rows) or
// horizontally (whole columns scroll sideways), with the selection, favourite
// and junk marks, a scroll bar, mouse and key input, the options menu with its
// rename dialog, drags of the selected presets (the files, or one promised zip
// archive with Shift and Command) and drops into the selected file folder.
// The list belongs to the view interface and is found by name; the selector
// keeps nothing of its rows between calls. Main thread only, except the zip
// promise, which runs when the drop target asks for the archive.

#include "KT_Clipboard.h"
#include "KT_DragDrop.h"
#include "KT_Layout_ResizePolicy.h"
#include "KT_View_PresetSelectorBase.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class KT_Graphic;
class ModulePresetList;
class PresetFolder;
class PresetListItem;

class KT_View_PresetSelector : public KT_View_PresetSelectorBase,
                               public KT_Layout::ResizeSetable,
                               public KT_Clipboard::Initiator,
                               public KT_DragDrop::Receiver {
public:
    static constexpr const char* kTypeName = "PresetSelector";
    enum ScrollType : int { kScrollVertical = 0, kScrollHorizontal = 1, kScrollAuto = 2 };
    // Messages the selector answers or sends.
    static constexpr int kMessagePageShown = 46;
    static constexpr int kMessagePresetChanged = 71;
    static constexpr int kMessagePresetListChanged = 72;
    static constexpr int kMessageFoldersChanged = 73;
    static constexpr int kMessageControlsBuilt = 75;
    static constexpr int kMessageShowFolder = 118;
    static constexpr int kMessageDatabaseState = 123;
    static constexpr int kMessageSelectionChanged = 127;
    /** The skin editor's menu and its column command (count above bit 16). */
    static constexpr int kEditorMenu = 2147483647;
    static constexpr int kCommandColumns = 5;
    /** Keys. */
    static constexpr int kKeyLeft = 28;
    static constexpr int kKeyRight = 29;
    static constexpr int kKeyUp = 30;
    static constexpr int kKeyDown = 31;

    /** Unbound ("Presets", no list yet), vertical, one column. [main] */
    KT_View_PresetSelector(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_PresetSelector() override;
    /** Binds the creator to the "PresetSelector" row of the registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    const char* getModuleName() const override { return listName.c_str(); }
    /** The seven own properties, then the four resize records. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    void setProperty(const char* name, int id, const char* value) override;
    KT_ViewControl* clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy) override;
    /** "Scroll Horizontal" of "All" in the horizontal layout, so that the wheel follows it. */
    void getPreferences(std::vector<KT_PreferenceDeclaration>& declarations) override;
    bool isListeningTo(const char* name) override;
    /** A changed wheel direction redraws. */
    void notifyPreferenceChanged(const char* name, const char* value) override;

    // Binding ------------------------------------------------------------------------------------------
    /** Port 0 with a parameter: shows the list the view interface makes for that module. */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Shows the list of that name and sends the names of the presets it loads to the saver (any control
        with setPortText(int, std::string)); null: no saver. [main] */
    template <class Saver>
    void setModule(const std::string& name, Saver* saver)
    {
        if (saver)
            bindModule(name, saver, [saver](const std::string& text) { return saver->setPortText(0, text); });
        else
            bindModule(name, nullptr, {});
    }
    void setModule(const std::string& name, std::nullptr_t) { bindModule(name, nullptr, {}); }
    /** The saver the selector serves; null when none. */
    KT_ViewControl* getSaver() const { return saver; }
    ModulePresetList* getList() const { return presetList; }
    const std::string& getListName() const { return listName; }

    // Layout ----------------------------------------------------------------------------------------------
    /** The browser's column count; with "auto" two or more columns lay out horizontally. [main] */
    void setColumns(int n) override;
    int getColumns() const { return columns; }
    int getScrollType() const { return scrollType; }
    bool isHorizontal() const { return horizontalLayout != 0; }
    int getFirstVisible() const { return firstVisible; }
    void setFirstVisible(int first) { firstVisible = first; }
    int getColumnLength() const { return columnLength; }
    int getVisibleRows() const { return visibleRows; }
    float getScrollStep() const { return scrollStep; }
    const KT_Rect& getTrackRect() const { return trackRect; }
    const KT_Rect& getThumbRect() const { return thumbRect; }
    /** The file path of the row an options menu is open for; empty when none. */
    const std::string& getMenuRowPath() const { return menuRowPath; }

    /** Scrolls the current preset's row into view; logs when the list does not show it. [main] */
    void makeCurrentPresetVisible();
    /** Scrolls the row of that file into view. [main] */
    void makePresetVisible(const std::string& path);
    /** Whether the row of any of the paths lies in the shown window. [main] */
    bool isAnyPresetVisible(const std::vector<std::string>& paths) const;
    /** The row drawn under the point; null when none. [main] */
    const PresetListItem* itemAt(vec2 point) const;

    void draw(KT_Context* context) override;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;

    // Input -----------------------------------------------------------------------------------------------
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** Signed wheel steps. */
    void mouseWheel(float amount, int modifiers) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool handleKeyEvent(int code, int modifiers) override;
    void timer() override {}
    bool acceptsKeyFocus() override { return true; }
    bool performEditMenu(vec2 point, bool ownMenu) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;

    /** Builds the options menu for the row (null: empty space) and pops it up; the view's answer. [main] */
    int optionsMenu(vec2 point, int modifiers, const PresetListItem* row);
    /** Asks for the row's new name. [main] */
    void handleMenuRename(const PresetListItem& row);
    /** Selects the folder of the current preset in the tree and shows its row. [main] */
    void showCurrentPresetFolder();

    /** What "Show in Finder" calls; the desktop's by default, tests record. */
    using FinderFunction = std::function<bool(const std::string& path)>;
    void setFinderFunction(FinderFunction reveal) { revealFunction = std::move(reveal); }
    /** Copy and paste of preset files through the clipboard; the list's own by default, tests record. */
    struct ClipboardFunctions {
        std::function<void(ModulePresetList&, const std::vector<std::string>&, KT_Clipboard::Clipboard&)> copy;
        std::function<void(ModulePresetList&, PresetFolder*, const KT_Clipboard::Clipboard&)> paste;
        /** The operations a paste into the folder could do (0 none). */
        std::function<int(ModulePresetList&, PresetFolder*, const KT_Clipboard::Clipboard&)> pasteInfo;
    };
    void setClipboardFunctions(ClipboardFunctions functions) { clipboardFunctions = std::move(functions); }

    // Drag source -------------------------------------------------------------------------------------------
    void writeItems(KT_Clipboard::Clipboard* clipboard) override;
    /** Every operation but link. */
    int getAllowedOperations() override;
    void handleDragSessionEnded(const std::vector<std::string>& promisedFiles, int how) override;
    /** The list's module short name (empty without a list). */
    std::string getDragLabel() override;
    std::string getDragModuleName() override { return getDragLabel(); }
    DragLabelStyle getDragLabelStyle(const KT_Clipboard::Item& item, float x, float y) override;
    /** Writes "Presets.zip" (or the first free "Presets N.zip") of the selected presets into the folder;
        nothing when no archive was made. [any] */
    std::optional<KT_Clipboard::Path> writePresetArchive(const KT_Clipboard::Path& folder);

    // Drop target --------------------------------------------------------------------------------------------
    void dragEntered(KT_DragDrop::Session* session) override;
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session* session) override;
    void dragExited(KT_DragDrop::Session* session) override;
    bool handleDrop(KT_DragDrop::Session* session) override;

    // Properties ------------------------------------------------------------------------------------------------
    int32_t labelAlignment = 0;
    int32_t labelVAlignment = 1;
    float fontSize = 11;
    float textVOffset = -2;
    float lineHeight = 16;

private:
    void bindModule(const std::string& name, KT_ViewControl* saverControl,
                    std::function<bool(const std::string&)> sendName);
    /** Looks the list up by listName when none is held. */
    void lookUpList();
    /** The layout the scroll type and the column count give. */
    void deriveLayout();
    /** Whether the list has a database that access 0 does not give. */
    bool databaseUnusable() const;
    /** The list's database is absent or usable for access 1. */
    bool databaseAbsentOrReady() const;
    int rowCount() const;
    /** The vertical layout's column width and column length for the current row count. */
    float verticalColumnWidth() const;
    int verticalColumnLength(int n) const;
    /** Rows per column as the horizontal layout's first step gives them (the old value when none fit). */
    void recomputeVisibleRows();
    /** Scrolls the found row into view; logs when none was found. */
    void revealRow(std::pair<const PresetListItem*, int> found);
    /** Scrolls row i into view and redraws. */
    void revealIndex(int i);
    /** firstVisible clamped as the next layout pass would. */
    void clampFirstVisible();
    void drawVertical(KT_Context* context, int n);
    void drawHorizontal(KT_Context* context, int n);
    void drawCell(KT_Context* context, const PresetListItem& row, const KT_Rect& cell, bool clipText);
    void drawScrollBar(KT_Context* context, const KT_Rect& track, const KT_Rect& thumb, bool horizontal);
    /** Whether the point lies on the scroll track as last drawn (edges included; no track: false). */
    bool isInTrack(vec2 point) const;
    /** A click on the scroll track: whether the click is taken. */
    bool scrollTrackClick(vec2 point);
    void loadRow(const PresetListItem& row);
    /** The saver hears the current preset's name. */
    void updateSaver();
    bool shiftClick(const PresetListItem& row);
    bool stepColumn(int direction);
    bool copySelection(const std::vector<std::string>& paths);
    bool pasteInto(PresetFolder* folder);

    ModulePresetList* presetList = nullptr;
    float scrollStripWidth = 16;
    int thumbDragState = -1;
    vec2 thumbDragAnchor { 0, 0 };
    KT_Rect trackRect { 0, 0, 0, 0 };
    KT_Rect thumbRect { 0, 0, 0, 0 };
    float scrollStep = 0;
    int32_t scrollType = kScrollVertical;
    int horizontalLayout = 0;
    int firstVisible = 0;
    int32_t columns = 1;
    int columnLength = 0;
    int visibleRows = 0;
    std::string listName = "Presets";
    KT_ViewControl* saver = nullptr;
    std::function<bool(const std::string&)> saverText;
    // The list rebuilds its rows at any notification: the menu's row is kept by its file path.
    std::string menuRowPath;
    int shownPage = -1;
    int dragModifiers = 0;
    std::vector<KT_Graphic*> markIcons;
    FinderFunction revealFunction;
    ClipboardFunctions clipboardFunctions;
};
