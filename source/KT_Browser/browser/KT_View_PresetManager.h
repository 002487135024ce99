#pragma once
// The folder pane of the preset browser: the folder tree of one preset list as
// indented rows (triangle, icon, name), a highlighted selection and a scroll
// bar. It selects, opens and closes folders, makes one the display root, runs
// the folder context menu and its dialogs, copies and pastes presets, drags
// folders out, produces their promised content and takes drops. It keeps no
// copy of the tree: every paint, click and key asks the list for its rows, and
// the folders it remembers (pressed, menu, drop target, a dialog's, a drag's)
// are kept by tree path and found again at each use, since the list rebuilds
// its tree at any notification. Main thread only.

#include "KT_Clipboard.h"
#include "KT_DragDrop.h"
#include "KT_Layout_ResizePolicy.h"
#include "KT_ViewControl.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;
class PresetFileFolder;
class PresetFolder;

class KT_View_PresetManager : public KT_ViewControl,
                              public KT_Layout::ResizeSetable,
                              public KT_Clipboard::Initiator,
                              public KT_DragDrop::Receiver,
                              public KT_Clipboard::Promiser {
public:
    static constexpr const char* kTypeName = "PresetManager";
    // Messages the pane handles or sends.
    static constexpr int kMessageFoldersChanged = 73;
    static constexpr int kMessageContentInstalled = 74;
    static constexpr int kMessageControlsBuilt = 75;
    static constexpr int kMessagePresetListChanged = 72;
    static constexpr int kMessagePresetChanged = 71;
    static constexpr int kMessageFolderUp = 112;
    static constexpr int kMessageTopLevel = 113;
    static constexpr int kMessageFolderSelected = 117;
    static constexpr int kMessageScrollToSelection = 118;
    static constexpr int kMessageDatabaseReady = 121;
    /** Keys of the key table. */
    static constexpr int kKeyReturn = 13;
    static constexpr int kKeyUp = 30;
    static constexpr int kKeyDown = 31;
    /** A right edge this wide takes no double-clicks (the scroll column). */
    static constexpr float kDoubleClickDeadZone = 16;
    /** The drop zones at the top and bottom edge that scroll a hovering drag. */
    static constexpr float kAutoScrollZone = 5.28f;
    /** The auto-scroll's step interval in seconds. */
    static constexpr double kAutoScrollStep = 0.1;

    /** A pane of the view manager, unbound, a timer client. [main] */
    KT_View_PresetManager(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_PresetManager() override;
    /** Binds the creator to the "PresetManager" row of the registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** The eight pane properties, then the four resize records. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;

    /** Stores the module name and binds the list the view interface holds for it (none for an empty name),
        noting whether its database was accessible; invalidates. [main] */
    void setModuleName(const std::string& name);
    const std::string& getModuleName() const { return moduleName; }
    /** The bound list; null when none. */
    ModulePresetList* getList() const { return list; }

    /** Port 0 with a parameter: the list of the parameter's module is made (or found, logged) and bound. */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** amount in whole rows, positive upwards. */
    void mouseWheel(float amount, int modifiers) override;
    bool handleKeyEvent(int code, int modifiers) override;
    void timer() override;
    void draw(KT_Context* context) override;
    bool acceptsKeyFocus() override { return true; }
    /** Binds "Presets" the first time the pane becomes visible without a module; rebuilds the folders of a
        bound list whenever its visibility changes. */
    void setVisible(bool visible, int layers, bool withSiblings) override;
    KT_ViewControl* clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    // Menu and dialogs ------------------------------------------------------------------------------
    /** Builds and pops up the folder context menu for the folder (null: below the last row); whether an entry
        ran. [main] */
    bool performContextMenu(vec2 position, int modifiers, PresetFolder* folder);
    /** Asks for the name of a new subfolder of the directory folder. [main] */
    void createFolder(PresetFileFolder* folder);
    /** Asks for the folder's new name. [main] */
    void renameFolder(PresetFolder* folder);
    /** What "Open in Finder" and "Show in Finder" call (show, reveal); the desktop's by default, tests
        record. */
    using FinderFunction = std::function<bool(const std::string& path)>;
    void setFinderFunctions(FinderFunction show, FinderFunction reveal);
    /** The clock of the auto-scroll steps; tests give their own. */
    void setClock(std::function<std::chrono::steady_clock::time_point()> source) { clock = std::move(source); }

    // Drag source ------------------------------------------------------------------------------------
    void writeItems(KT_Clipboard::Clipboard* clipboard) override;
    int getAllowedOperations() override;
    /** The drag ended (how 0: moved out of the editor): the list's hook hears it. */
    void handleDragSessionEnded(const std::vector<std::string>& promisedFiles, int how) override;
    /** The list's module short name: preset drop targets take drags of their own module only. */
    std::string getDragModuleName() override;
    DragLabelStyle getDragLabelStyle(const KT_Clipboard::Item& item, float x, float y) override;
    /** The drag label as the pane describes the dragged folder: the empty record when it has none. */
    struct DragLabel {
        int kind = 0;
        float width = 0;
        float height = 0;
        KT_Rect iconRect { 0, 0, 0, 0 };
        KT_Graphic* icon = nullptr;
        KT_Rect textRect { 0, 0, 0, 0 };
        std::string text;
        float textSize = 0;
        float textVOffset = 0;
    };
    DragLabel describeDragLabel(const KT_Clipboard::Item& item);

    // Promiser ---------------------------------------------------------------------------------------
    /** Produces the dragged folder's content in the folder; engaged (possibly empty when the user stopped)
        while the dragged folder still exists, nothing when it is gone. */
    std::optional<KT_Clipboard::Path> promiseFile(const KT_Clipboard::Item& item, KT_Clipboard::Type type,
                                                  const KT_Clipboard::Path& folder) override;
    std::optional<KT_Clipboard::Bytes> promiseData(const KT_Clipboard::Item&, KT_Clipboard::Type) override { return {}; }
    std::optional<std::string> promiseString(const KT_Clipboard::Item&, KT_Clipboard::Type) override { return {}; }

    // Drop target ------------------------------------------------------------------------------------
    void dragEntered(KT_DragDrop::Session* session) override;
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session* session) override;
    void dragExited(KT_DragDrop::Session* session) override;
    bool handleDrop(KT_DragDrop::Session* session) override;

    // Properties --------------------------------------------------------------------------------------
    float lineHeight = 16;
    float textSize = 11;
    float textYCorrection = 3;
    float scrollbarWidth = 16;
    float rowIndent = 16;
    float textDistance = 12;
    int32_t textAlignment = 0;
    int32_t textVAlignment = 1;
    /** Double-clicking a row makes its folder the display root; the browser switches it on. */
    bool doubleClickEnabled = false;

    // State a test or the browser reads ----------------------------------------------------------------
    int getFirstRow() const { return firstRow; }
    void setFirstRow(int row) { firstRow = row; }
    int getVisibleRows() const { return visibleRows; }
    int getRowCount() const { return rowCount; }
    int getDragKind() const { return dragKind; }
    int getAutoScroll() const { return autoScroll; }
    bool isDatabaseUnavailable() const { return databaseUnavailable; }
    const std::string& getLastPromisedPath() const { return lastPromisedPath; }
    PresetFolder* getPressedFolder() const { return resolve(pressedPath); }
    PresetFolder* getMenuFolder() const { return resolve(menuPath); }
    PresetFolder* getDropTargetFolder() const { return resolve(dropTargetPath); }
    /** The width of the row area: the control's width less "Scrollbar Width". */
    float getListWidth() const;
    const KT_Rect& getThumbRect() const { return thumbRect; }
    const KT_Rect& getTrackRect() const { return trackRect; }
    /** Brings the selected folder's row into the shown rows. [main] */
    void scrollToSelection();

private:
    void recomputeVisibleRows();
    /** The row index under the window y. */
    int rowIndexAt(float y) const;
    /** Binds the list the view interface holds for moduleName and notes its database. */
    void bindList();
    /** Whether the list has a database (ready or not). */
    bool listHasDatabase() const;
    /** The list's database is absent or ready (access 1). */
    bool databaseAbsentOrReady() const;
    /** A folder of the list's tree by its tree path; null when gone or not set. */
    PresetFolder* resolve(const std::optional<std::string>& path) const;
    static std::optional<std::string> pathOf(const PresetFolder* folder);
    bool rowClick(vec2 point, int modifiers);
    bool scrollColumnClick(vec2 point, int modifiers);
    bool startFolderDrag(vec2 point, int modifiers);
    void expandFolder(PresetFolder* folder);
    void collapseFolder(PresetFolder* folder);
    bool moveSelection(int step);
    bool copyPresets();
    bool pastePresets();
    void drawScrollBar(KT_Context* context, float offset);

    ModulePresetList* list = nullptr;
    std::string moduleName;
    bool databaseUnavailable = false;
    float textVOffset = -2;
    int rowCount = 0;
    int firstRow = 0;
    int visibleRows = 0;
    bool scrollDragActive = false;
    vec2 dragAnchor { 0, 0 };
    KT_Rect trackRect { 0, 0, 0, 0 };
    KT_Rect thumbRect { 0, 0, 0, 0 };
    float pixelsPerRow = 0;
    std::optional<std::string> dropTargetPath;
    std::optional<std::string> pressedPath;
    std::optional<std::string> menuPath;
    /** The folder a drag started from; its promise is made from it. */
    std::optional<std::string> dragPath;
    bool mouseButtonDown = false;
    std::chrono::steady_clock::time_point stepTime {};
    int autoScroll = 0;
    int dragKind = 0;
    std::string lastPromisedPath;
    bool visibleBefore = false;
    FinderFunction showFunction;
    FinderFunction revealFunction;
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
};
