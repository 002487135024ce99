#pragma once
// The view manager as the control base sees it: object ids, the control tree's
// root, colours and graphics, invalidation, the display records, the UI
// editor's selection and switches, the undo history, page selection, the copy
// and paste sessions and the instance's preferences. This is the narrow first
// form of the editor's view manager; its window, painting and menus come later.
// Main thread only.

#include "KT_DisplayRecord.h"
#include "KT_IViewServices.h"
#include "KT_Object.h"
#include "KT_Rect.h"
#include "KT_Vec.h"
#include "KT_View_IPreferenceListener.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class KT_Graphic;

/** One entry of the view manager's flat menu table. */
struct KT_MenuItem {
    int menu = 0;
    int id = 0;
    std::string text;
    void* icon = nullptr;
    int flags = 0;
    void* data = nullptr;
};
class KT_UndoObject;
class KT_ViewControl;
class KT_View_Interface;
namespace KT_ValueToString {
class Converter;
}
namespace KT::Copy {
class Session;
}
namespace KT::Paste {
class Session;
}

class KT_ViewMan : public KT_Object, public KT_IViewServices {
public:
    static constexpr int kMessageTouchSelect = 79;
    static constexpr int kMaxUndoGroups = 30;

    /** A view manager over the view interface (may be null in tests of controls alone); the interface
        builds its connections here. [main] */
    explicit KT_ViewMan(KT_View_Interface* viewInterface);
    /** Marks itself being deleted, tells the view interface, flushes the undo history and destroys the
        control tree. [main] */
    ~KT_ViewMan() override;
    KT_ViewMan(const KT_ViewMan&) = delete;
    KT_ViewMan& operator=(const KT_ViewMan&) = delete;

    // Objects and resources
    int nextId() override { return static_cast<int>(mNextIdCounter++); }
    KT_Colour* findColour(const char* name) override;
    /** Adds a colour (owned) to the view's colours. [main] */
    void addColour(KT_Colour* colour);
    /** The graphic of that name in the current theme, else in theme 0; null when neither has it. */
    virtual KT_Graphic* findGraphicInTheme(const char* name);
    /** Adds a graphic (owned) to the graphics list. [main] */
    void addGraphic(KT_Graphic* graphic);
    /** The first graphic of the list (the others follow as its siblings); null when none. [main] */
    KT_Graphic* getGraphics() const { return mGraphics; }
    /** The graphics paths by index (0 the skin's own folder). [main] */
    int getNumPaths() const { return static_cast<int>(mGraphicsPaths.size()); }
    const char* getPathName(int index) const;
    void setGraphicsPaths(std::vector<std::string> names) { mGraphicsPaths = std::move(names); }
    /** What the UI editor chose last: graphic, colour and the template control. [main] */
    void setLastGraphic(KT_Graphic* graphic) { mLastGraphic = graphic; }
    KT_Graphic* getLastGraphic() const { return mLastGraphic; }
    void setEditedColour(KT_Colour* colour) { mEditedColour = colour; }
    KT_Colour* getEditedColour() const { return mEditedColour; }
    void setTemplateControl(KT_ViewControl* control) { mTemplate = control; }
    KT_ViewControl* getTemplateControl() const { return mTemplate; }
    bool areGraphicsEnabled() const { return mGraphicsEnabled; }
    KT_View_Interface* getViewInterface() const { return mViewInterface; }
    bool isBeingDeleted() const { return mBeingDeleted; }

    // Control tree
    KT_ViewControl* getRootControl() const { return mRoot; }
    /** A new control of the registered type (null when the type is unknown); not yet in the tree. Only
        "Label" is known to this form. [main] */
    virtual KT_ViewControl* createControl(const char* type, const KT_Rect* bounds);
    /** Registers the control (host for broadcasts); without a parent it becomes the root or joins the
        root's siblings. [main] */
    virtual void addControl(KT_ViewControl* control, KT_ViewControl* parent);
    KT_ViewControl* getKeyCaptureControl() const { return mKeyCapture; }
    /** Schedules the rectangle for repainting. [main] */
    virtual void invalidateRect(const KT_Rect& rect);
    int getInvalidateCount() const { return mInvalidateCount; }
    /** Enters or removes a floating control in the z-ordered list. [main] */
    void setOnTopControl(KT_ViewControl* control, bool add);
    /** The place of the control in the z-ordered list, -1 when not there. [main] */
    int zOrderIndex(const KT_ViewControl* control) const;

    // Timer and display chains
    /** The timer chain is built anew before the next tick. [main] */
    void requestTimerChainRebuild() { mTimerRebuildRequested = true; }
    bool isTimerChainRebuildRequested() const { return mTimerRebuildRequested; }
    /** The display chain is built anew before the next tick (a display left). [main] */
    void requestDisplayChainRebuild() { mDisplayRebuildRequested = true; }
    /** Links the timer clients not in edit mode in tree order. [main] */
    void rebuildTimerChain();
    /** Links the displays in tree order; the chain ends at its last member. [main] */
    void rebuildDisplayChain();
    /** Rebuilds the chains asked for, then ticks the timer chain. [main] */
    void runTimers();
    KT_ViewControl* getTimerChainHead() const { return mTimerHead; }
    KT_ViewControl* getDisplayChainHead() const { return mDisplayHead; }

    // Display records
    KT_DisplayRecord* getDisplayRecord(int index);
    /** Stores the state; the display chain's head hears of it (message 61). [main] */
    void commitDisplayRecord(int index, int state);
    void setDisplayChainHead(KT_ViewControl* head) { mDisplayHead = head; }
    bool isValueHintSuppressed() const { return mValueHintSuppressed; }
    void setValueHintSuppressed(bool on) { mValueHintSuppressed = on; }

    // UI editor
    bool isEditMode() const { return mEditMode; }
    /** Switches edit mode; the root's first child follows. [main] */
    void setEditMode(bool on);
    KT_ViewControl* getEditSelection() const { return mEditSelection; }
    void setEditSelection(KT_ViewControl* control) { mEditSelection = control; }
    /** Whether edits of colours, graphics and bounds go to the controls that follow the edited one: the
        propagation switch is on and at most one control is selected; off while undoing. [main] */
    bool canEditSelection() const;
    void setPropagation(bool on) { mPropagation = on; }
    bool isResizeAllowed() const { return mResizeAllowed; }
    void setResizeAllowed(bool on) { mResizeAllowed = on; }
    /** What to add to the point to put it on the grid (none while the grid is 0). [main] */
    void snapToGrid(vec2 point, vec2& offset) const;
    void setGrid(float grid) { mGrid = grid; }
    KT_ViewControl* getSelectedControl() const { return mSelectedControl; }
    void setSelectedControl(KT_ViewControl* control, bool byMouse);
    vec2 getLastMousePosition() const { return mLastMouse; }
    /** Whether the preference ("AllViews", "KeyControl", 0) holds exactly "YES". [main] */
    bool isKeyControlEnabled();

    // Undo history
    /** Adds the record (owned) to the open group, or opens a group with it; the record captures its
        state before the change. [main] */
    void addUndo(KT_UndoObject* record);
    /** Closes the open group: kept in the history when it changed something (undone groups after the
        last done one go, at most 30 groups stay), else destroyed. Clears both gesture flags. [main] */
    void commitUndo();
    void undo();
    void redo();
    /** Destroys the open group and the history. [main] */
    void flushUndo();
    bool hasUndoGroupOpen() const { return mOpenUndo != nullptr; }
    /** Number of groups in the history, done or undone. [main] */
    int getUndoHistorySize() const;
    const KT_UndoObject* getUndoHistory() const { return mHistory; }
    virtual void updateUndoButtons();
    /** Set once a run of key edits has recorded its step; commitUndo clears it. */
    bool moveGestureOpen = false;
    /** Set once a wheel movement has recorded its step; commitUndo clears it. */
    bool parameterGesturePending = false;

    // Engine road
    /** Every control is connected anew at the next tick. [main] */
    void requestReconnect() { mReconnectRequested = true; }
    bool isReconnectRequested() const { return mReconnectRequested; }
    /** The editor tick: a requested reconnect, the InterCom poll, the "updCplx" check, then the interface's
        idle tick. */
    virtual void update();
    /** Makes the name the touch selection, announcing it to the controls (message 79). [main] */
    void selectPage(const char* name);
    const std::string& getCurrentPageName() const { return mCurrentPage; }
    /** Passes the "LED" parameter value on to the graphics. [main] */
    void setGraphicsLEDLevel(float level);
    float getLEDLevel() const { return mLedLevel; }
    void scheduleModulatorActivityUpdate(bool force);
    /** The text-command handler of InterCom messages addressed to "ViewMan"; nothing here. [main] */
    virtual void receiveCom(const char* subject, const char* text);
    /** Starts or ends MIDI learn for the parameter: "PCore" "MidiC" gets (id, 1) or (id, 0). [main] */
    virtual void midiLearn(int parameterId);
    virtual void midiUnlearn(int parameterId);
    /** Whether the parameter is among the current MIDI-learn targets. [main] */
    virtual bool isMidiLearnTarget(int parameterId) const;
    /** The host changed its MIDI-learn controller: the learn state is reset. [main] */
    virtual void handleMidiLearnChange(const int64_t context[2], int controller);
    /** Shows a changed preset name; nothing without a window. [main] */
    virtual void handlePresetNameChanged() {}
    bool isModulatorUpdatePending() const { return mModulatorUpdatePending; }

    // Menus
    using MenuItem = KT_MenuItem;
    struct SubMenu {
        int parent = 0;
        std::string title;
        int64_t userValue = 0;
    };
    static constexpr int kMaxMenuItems = 16383;
    static constexpr int kMaxSubMenus = 255;
    static constexpr int kFlagSubMenu = 0x10000;
    static constexpr int kFlagCheckable = 0x20000;
    static constexpr int kFlagChecked = 0x40000;
    static constexpr int kFlagSeparator = 0x80000;
    static constexpr int kFlagCopyText = 0x100000;
    static constexpr int kFlagAllSelected = 0x200000;
    static constexpr int kFlagDisabled = 0x400000;
    /** Starts a flat menu for the control; its top level is menu 0. [main] */
    void beginMenu(KT_ViewControl* control, vec2 point, int menuNumber);
    /** Appends an item to menu (0 or a submenu number); a separator right after a separator is dropped;
        texts keep 63 characters; the entry number. [main] */
    int addMenuItem(int menu, int id, const char* text, void* icon, int flags, void* data);
    /** A new submenu of the parent menu; its number (1 up). [main] */
    int addSubMenu(int parent, const char* title, int64_t userValue, bool copy);
    const std::vector<MenuItem>& getMenuItems() const { return mMenuItems; }
    /** Shows the menu built since beginMenu and hands the choice to performMenu (logging a choice nobody
        handled); the menu ends. Without a window nothing is chosen. 0. [main] */
    virtual int popUpMenu();
    /** The chosen entry (index: entry number + 1; 0 none) to the control, or to every selected control when
        the entry applies to all of them and the control is selected; whether any handled it. [main] */
    bool performMenu(KT_ViewControl* control, int menuNumber, int chosenIndex, const MenuItem* item);

    /** The text in the current locale; the text itself here. [main] */
    virtual std::string translate(const char* text) { return text ? text : ""; }

    // Value converters
    /** The registered converter of that name; null when none. [main] */
    const KT_ValueToString::Converter* findValueToStringObject(const char* name) const;
    /** Adds a converter (not owned) to those the setup script names. [main] */
    void addValueToStringObject(const KT_ValueToString::Converter* converter);
    /** The registered converters in registration order. [main] */
    const std::vector<const KT_ValueToString::Converter*>& getValueToStringObjects() const { return mConverters; }

    // Resource folders
    /** The resource folder of the kind (3 scripts, 4 images, 5 fonts); empty when none is set. [main] */
    const std::string& getPath(int kind) const;
    void setPath(int kind, const std::string& path) { mPaths[kind] = path; }
    const std::vector<SubMenu>& getSubMenus() const { return mSubMenus; }

    // Clipboard
    /** The open copy session, or a new one; its items reach the clipboard when the last handle goes. */
    std::shared_ptr<KT::Copy::Session> createCopySession();
    std::shared_ptr<KT::Paste::Session> createPasteSession();

    // Preferences
    /** The stored value text; null when none. [main] */
    const char* getPreference(const char* section, const char* name, int id);
    /** Stores a value text under (section, name, id) with its kind and tells the preference's listeners of
        a changed value; save writes the preferences file (never in this form). [main] */
    void setPreference(const char* section, const char* name, const char* value, int id, int kind, bool save);
    /** Copies the declaration's choices into the stored preference; logs a preference that does not
        exist. [main] */
    void setPreferenceGUIInfo(const char* section, const char* name, int id, const KT_PreferenceDeclaration& d);
    void registerListenerToPreference(const char* section, const char* name, int id,
        KT_View_IPreferenceListener* listener);
    void unregisterListenerToPreference(const char* section, const char* name, int id,
        KT_View_IPreferenceListener* listener);
    /** The stored kind, -1 when there is no such preference. [main] */
    int getPreferenceKind(const char* section, const char* name, int id) const;
    std::vector<std::string> getPreferenceOptions(const char* section, const char* name, int id) const;
    int getPreferenceInt(const char* type, const char* property, int id, int fallback, int kind);
    float getPreferenceFloat(const char* type, const char* property, int id, float fallback, int kind);

protected:
    KT_View_Interface* mViewInterface = nullptr;
    bool mBeingDeleted = false;
    unsigned mNextIdCounter = 0;
    KT_ViewControl* mRoot = nullptr;
    KT_ViewControl* mKeyCapture = nullptr;
    KT_ViewControl* mSelectedControl = nullptr;
    KT_ViewControl* mEditSelection = nullptr;
    KT_ViewControl* mDisplayHead = nullptr;
    KT_ViewControl* mTimerHead = nullptr;
    bool mTimerRebuildRequested = false;
    bool mDisplayRebuildRequested = false;
    std::vector<KT_ViewControl*> mOnTop;
    std::vector<std::unique_ptr<KT_Colour>> mColours;
    KT_Graphic* mGraphics = nullptr;
    int mTheme = 0;
    std::vector<std::string> mGraphicsPaths;
    KT_Graphic* mLastGraphic = nullptr;
    KT_Colour* mEditedColour = nullptr;
    KT_ViewControl* mTemplate = nullptr;
    bool mGraphicsEnabled = true;
    int mInvalidateCount = 0;
    KT_DisplayRecord mDisplayRecords[2];
    bool mValueHintSuppressed = false;
    bool mEditMode = false;
    bool mPropagation = false;
    bool mUndoing = false;
    bool mResizeAllowed = true;
    float mGrid = 0;
    vec2 mLastMouse;
    KT_UndoObject* mOpenUndo = nullptr;
    KT_UndoObject* mHistory = nullptr;
    bool mReconnectRequested = false;
    std::string mCurrentPage;
    float mLedLevel = 0;
    bool mModulatorUpdatePending = false;
    bool mModulatorUpdateForced = false;
    std::vector<int> mMidiLearnTargets;
    KT_ViewControl* mMenuControl = nullptr;
    int mMenuNumber = 0;
    std::vector<MenuItem> mMenuItems;
    std::vector<SubMenu> mSubMenus;
    vec2 mMenuPoint;
    std::map<int, std::string> mPaths;
    std::vector<const KT_ValueToString::Converter*> mConverters;
    std::weak_ptr<KT::Copy::Session> mCopySession;
    std::weak_ptr<KT::Paste::Session> mPasteSession;
    struct Preference {
        std::string value;
        int kind = 0;
        std::vector<std::string> options;
        std::vector<KT_View_IPreferenceListener*> listeners;
    };
    using PreferenceKey = std::tuple<std::string, std::string, int>;
    static PreferenceKey keyOf(const char* section, const char* name, int id);
    std::map<PreferenceKey, Preference> mPreferences;
};
