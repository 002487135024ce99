#pragma once
// The GUI manager of one open editor: it owns the control tree, the colours,
// graphics and cursors the controls draw with, the object host every GUI object
// of the view registers with, the undo history and the menu table; it creates
// controls by type name through the process-wide control-type registry, reads
// setup scripts and writes them back. All views of one plug-in share an
// instance record with their preference store; the last view of the process
// frees the records and the registry. The window, the painting and the GUI tick
// come from platform subclasses. Main thread only.

#include "KT_Dialog.h"
#include "KT_DialogHost.h"
#include "KT_DisplayRecord.h"
#include "KT_Exec.h"
#include "KT_IViewServices.h"
#include "KT_Object.h"
#include "KT_Rect.h"
#include "KT_ScopeExit.h"
#include "KT_Vec.h"
#include "KT_View_IPreferenceListener.h"

#include "KT_ControlsRegistrar.h"
#include "KT_ProcessDescription.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

class KT_AudioMan;
class KT_Context;
class KT_Cursor;
class KT_Graphic;
class KT_IPreferencesStorage;
class KT_LayoutClient;
class KT_Locale;
class KT_TimerClient;
class KT_ObjectHost;
class KT_PreferencesView;
class KT_View_ControlsRegistrar;
struct KT_ControlTypeRecord;
struct KT_SetupLine;

/** One entry of the view manager's flat menu table (32 bytes). Flags: bits 0-15 the number of the menu the
    entry belongs to (0 the top menu), then the KT_ViewMan::kFlag bits. */
struct KT_MenuItem {
    /** Owned by the table with kFlagCopyText, else borrowed until endMenu. */
    const char* text = nullptr;
    int32_t flags = 0;
    /** The value handed back when chosen; for a submenu entry the submenu's number. */
    int32_t id = 0;
    void* data = nullptr;
    KT_Graphic* icon = nullptr;
    int menuNumber() const { return flags & 0xFFFF; }
};
class KT_UndoObject;
class KT_ViewControl;
namespace KT_Menu {
class Menu;
}
class KT_View_Interface;
namespace KT_ValueToString {
class Converter;
}
namespace KT::Copy {
class Session;
}
namespace KT::Animation {
class Manager;
}
namespace KT_Menu {
class Menu;
}
namespace KT_Tags {
class Description;
}
class KT_MenuTable;
struct KT_parameter;
namespace KT::Paste {
class Session;
}
namespace KT_Dialog {
class Delegate;
}
namespace KT_DragDrop {
class Receiver;
class Session;
class SessionCore;
}
namespace KT_Clipboard {
class Clipboard;
class Initiator;
}

/** One step of arrow-key navigation: the reference bands and, per direction, the nearest control so far. */
struct KT_KeyNavigationSearch {
    enum Direction { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };
    static constexpr float kNoCandidate = 100000;
    /** The band left and right moves measure from. */
    KT_Rect horizontal;
    /** The band up and down moves measure from. */
    KT_Rect vertical;
    /** The control navigation starts from; never a candidate. */
    KT_ViewControl* skip = nullptr;
    KT_ViewControl* best[4] = {};
    float score[4] = { kNoCandidate, kNoCandidate, kNoCandidate, kNoCandidate };
};

/** One plug-in's share of the process: the views of it that are open and their preference store. */
struct KT_ViewInstanceRecord {
    char name[32] = {};
    int count = 0;
    KT_ViewInstanceRecord* next = nullptr;
    KT_PreferencesView* preferences = nullptr;
};

/** A setup script the view can switch to: a plain script of the Scripts folder or a theme's script. */
struct KT_ScriptRecord {
    std::filesystem::path file;
    std::string name;
    int themeIndex = 0;
    bool hasEditorSetup = false;
};

class KT_ViewMan : public KT_Object, public KT_IViewServices, public KT_View_IPreferenceListener, public KT_Dialog::Host {
public:
    static constexpr int kMessageTouchSelect = 79;
    static constexpr int kMaxUndoGroups = 30;
    static constexpr int kMessageScriptLine = 190;
    static constexpr int kMessageWindowDetached = 200;
    static constexpr int kMessageWindowAttached = 201;
    static constexpr int kNumPaths = 10;
    // Path slots.
    static constexpr int kPathScripts = 3;
    static constexpr int kPathImages = 4;
    static constexpr int kPathFonts = 5;
    static constexpr int kPathSetup = 6;
    static constexpr int kPathEditorSetup = 7;
    static constexpr int kPathPreferencesMenu = 8;
    static constexpr int kPathInject = 9;

    /** A view manager over the view interface (may be null in tests of controls alone), with the host's
        two values kept for the platform subclass: takes the control-type registry, builds the interface's
        connections and counts the editor open at the engine ("PCore"/"UI_op"). [main] */
    explicit KT_ViewMan(KT_View_Interface* viewInterface, int64_t hostArg = 0, void* hostData = nullptr);
    /** Runs the tear-down of beforeDelete when the owner did not; logs overlapping construction and
        destruction and destruction during a tick. [main] */
    ~KT_ViewMan() override;
    KT_ViewMan(const KT_ViewMan&) = delete;
    KT_ViewMan& operator=(const KT_ViewMan&) = delete;

    const char* getName() const override { return "ViewMan"; }
    KT_ObjectHost* getObjectHost() override { return mObjectHost; }
    /** Tear-down before deletion: unregisters preferences, releases the instance record (the last view of
        the plug-in writes its preferences), tells the view interface, deletes the tree, graphics and
        colours; the last view manager of the process frees the registry and the instance records. [main] */
    virtual void beforeDelete();
    /** The host view left its window: controls hear message 200; the view's instance count is given back
        (once) and the view interface is told that the view closes. [main] */
    void windowDetached();
    /** The host view entered a window: controls hear message 201; a count given back by windowDetached is
        taken again. [main] */
    void windowAttached();
    /** Brings a new view to a drawn GUI: locale, instance count, built-ins, preferences (read by the
        plug-in's first editor), the module preset list, gamma and GUI scale, images and themes, the root
        pane "editRootControl" over the rectangle (the editor's own tools first when the plug-in enables
        its editor), path defaults, the root view and the skin (editable in editor mode; else fitted: the
        rectangle then holds the size the GUI needs in window pixels), the controls' preferences, the
        engine told, the image load asked for by the process's first view, and edit mode applied. [main] */
    virtual void initialize(KT_Rect& viewRect);
    bool isImageLoadRequested() const { return mImageLoadRequested; }
    /** Copies the engine's description of the plug-in. [main] */
    void setPluginInfo(const KT_ProcessDescription& info) { mPluginInfo = info; }
    const KT_ProcessDescription& getPluginInfo() const { return mPluginInfo; }
    int64_t getHostArg() const { return mHostArg; }
    void* getHostData() const { return mHostData; }
    void setUserFlag(bool on) { mUserFlag = on; }
    bool getUserFlag() const { return mUserFlag; }
    void setInputBlocked(bool on) { mInputBlocked = on; }
    bool isInputBlocked() const { return mInputBlocked; }

    // Instances
    /** Live view managers in the process. [main] */
    static int getNumInstances();
    /** Open views of this plug-in (its instance record's count; 0 without a record). [main] */
    int getNumViewsOfPlugin();
    /** Counts the view in its plug-in's instance record (once; beforeDelete gives the count back). [main] */
    void holdInstanceRecord();
    /** This plug-in's instance record, made on first use. [main] */
    KT_ViewInstanceRecord* getPreferencesRecord();
    /** The preference store of this plug-in's instance record (made with the record); null when the
        process holds 32 stores already. [main] */
    KT_PreferencesView* getPreferencesView();
    /** The store of the existing instance record; null with "no Inst rec to provide for prefs" when this
        plug-in has no record yet. [main] */
    KT_PreferencesView* findPreferencesView() const;
    /** The view as a receiver of a preferences file (setPreference, getPreference, setAuthor). [main] */
    KT_IPreferencesStorage* getPreferencesStorage();
    /** The author text shared by every view of the process (126 characters at most). [main] */
    static const char* getAuthor();
    static void setAuthor(const char* text);
    /** The view's preference descriptions: "DefaultSkin" over the first 20 scripts (only with more than one
        script), then the thirteen listed view preferences in their fixed order. [main] */
    void getPreferences(std::vector<KT_PreferenceDeclaration>& descriptions) override;
    /** "DefaultSkin" selects the named script (stored in "GFile") for the next tick, "Graphics Gamma"
        reloads the images, an engine preference goes to the engine ("COM_SET_AUDIO_PREF"). [main] */
    void notifyPreferenceChanged(const char* name, const char* value) override;
    /** True for "DefaultSkin", "Graphics Gamma" and the listed engine preferences. [main] */
    bool isListeningTo(const char* name) override;
    /** Every listed view preference (and the preset list's) is stored with its default when missing, gets
        its choices and, when the view listens to it or it is an engine preference, the view as listener;
        the engine is asked for its engine preferences ("COM_REQUEST_AUDIO_PREF"). [main] */
    void registerViewsPreferenceListeners();
    /** Takes the view out of the listeners of every preference it listens to. [main] */
    void unregisterViewsPreferenceListeners();
    /** Reads this plug-in's preferences file into the store. [main] */
    void loadPreferences();
    /** Shows the pane "preferencesPane", loading the preferences setup (slot 8) first when it is missing;
        false with "preferencesPane still not loaded!!" when it still is. [main] */
    bool addPreferencesPane();
    /** Reads the plug-in's MIDI assignment file into the store's map; logs when there is no path. [main] */
    void loadMidiAssignments();
    /** The view's thirteen listed preference descriptions in their fixed order. [main] */
    static const std::vector<KT_PreferenceDeclaration>& getViewPreferenceDescriptions();
    /** The view's other preference descriptions (not offered by getPreferences). [main] */
    static const std::vector<KT_PreferenceDeclaration>& getUnlistedPreferenceDescriptions();

    // Objects and resources
    int nextId() override { return static_cast<int>(mNextIdCounter++); }
    /** The first colour of exactly that name among the colour list and its elements; the list's head for a
        null name. [main] */
    KT_Colour* findColour(const char* name) override;
    /** Registers the colour (owned) with the object host and appends it to the colour list. [main] */
    void addColour(KT_Colour* colour);
    /** The graphic of that name in the current theme, else in theme 0; null when neither has it. */
    virtual KT_Graphic* findGraphicInTheme(const char* name);
    /** The graphic of that name in the theme; null without graphics. [main] */
    virtual KT_Graphic* findGraphic(const char* name, int theme);
    KT_Graphic* getGraphics() const { return mGraphics; }
    /** Registers the graphic (owned) with the object host and appends it to the graphics list. [main] */
    void addGraphic(KT_Graphic* graphic);
    /** What the UI editor chose last: graphic, colour and the template control. [main] */
    void setLastGraphic(KT_Graphic* graphic) { mLastGraphic = graphic; }
    KT_Graphic* getLastGraphic() const { return mLastGraphic; }
    /** The colour last picked in the UI editor, offered for the next one (none at the start). */
    void setLastColour(KT_Colour* colour) { mLastColour = colour; }
    KT_Colour* getLastColour() const { return mLastColour; }
    void setEditedColour(KT_Colour* colour) { mEditedColour = colour; }
    /** The shape last shown or selected in a shape editor (not owned; it may have gone since). [main] */
    void setCurrentShape(KT_Graphic* shape) { mCurrentShape = shape; }
    KT_Graphic* getCurrentShape() const { return mCurrentShape; }
    KT_Colour* getEditedColour() const { return mEditedColour; }
    void setTemplateControl(KT_ViewControl* control) { mTemplate = control; }
    KT_ViewControl* getTemplateControl() const { return mTemplate; }
    /** Registers a cursor under its name; a name already registered keeps its first cursor. Whether it
        was added. [main] */
    bool addCursor(KT_Cursor&& cursor);
    /** The cursor of that name; null with "ERROR(getCursor(<name>): cursor not found." when none. [main] */
    KT_Cursor* getCursor(const char* name);
    /** The cursor of that name, or null, quietly: for a caller to whom a name without a cursor is normal (the
        cursor editor lists the names the skin uses, defined or not). [main] */
    KT_Cursor* findCursor(const std::string& name);
    KT_Cursor* getDefaultCursor();
    /** Makes the cursor the current one (null for the default cursor); the previous current one. [main] */
    virtual KT_Cursor* setCursor(KT_Cursor* cursor);
    KT_Cursor* setCursorByName(const char* name) { return setCursor(getCursor(name)); }
    KT_Cursor* getCurrentCursor() const { return mCurrentCursor; }
    std::vector<std::string> getCursorNames() const;
    bool areGraphicsEnabled() const { return mGraphicsEnabled; }
    KT_View_Interface* getViewInterface() const { return mViewInterface; }
    /** The view's private engine manager, registered in the view's object host and engaged from
        construction until beforeDelete; null after it. [main] */
    KT_AudioMan* getOwnAudioMan() const { return mOwnAudioMan; }
    bool isBeingDeleted() const { return mBeingDeleted; }

    // Control types
    /** The registry's first control-type record (walk on through next). [main] */
    KT_ControlTypeRecord* getControlTypeList() const;
    /** The instance size of the first record with the creator; 0 when none. [main] */
    int getControlTypeInstanceSize(KT_ControlTypeCreator creator) const;
    /** The built-in colours of this view, the built-in control types (once per registry), the value
        converters and the system cursors. [main] */
    virtual void registerBuiltinControls();

    // Control tree
    KT_ViewControl* getRootControl() const { return mRoot; }
    /** The root view "root" that holds the loaded skin; null before clearSetup made it. [main] */
    KT_ViewControl* getEditRoot() const { return mEditRootView; }
    /** A new control of the registered type with the bounds, or at (0, 0) with the type's default size;
        not yet in the tree. Null (the registry logs it) when the type is unknown. [main] */
    virtual KT_ViewControl* createControl(const char* type, const KT_Rect* bounds);
    /** Registers the control with the object host; without a parent it becomes the root or the root's last
        sibling (with a parent the caller links it). A timer or display client rebuilds its chain. [main] */
    virtual void addControl(KT_ViewControl* control, KT_ViewControl* parent);
    /** The pane "ModalMessageBlockerPane" over the root's first child, made hidden on first use; null
        while the root has no child. [main] */
    KT_ViewControl* getModalMessageBlocker();
    KT_ViewControl* getKeyCaptureControl() const { return mKeyCapture; }
    /** Offers the control as the nearest one in each direction it lies in from the search's bands (half
        the distance from the band's edge centre to the control's facing edge, strictly smaller wins);
        the control to skip, a hidden one and one that takes no key focus are passed over. [main] */
    void offerKeyNavigationCandidate(KT_KeyNavigationSearch& search, KT_ViewControl* control);
    // Painting and invalidation
    static constexpr int kNumDirtyRects = 8;
    static constexpr int kMaxOnTop = 128;
    /** Adds the rectangle (clipped to the root) to the dirty region of eight slots, merging where the
        union wastes little; under 1 unit wide or high after clipping it is ignored. [main] */
    virtual void invalidateRect(const KT_Rect& rect);
    /** The root's bounds as a dirty rectangle. [main] */
    void invalidateAll();
    int getInvalidateCount() const { return mInvalidateCount; }
    const KT_Rect& getDirtyRect(int slot) const { return mDirtyRects[slot]; }
    bool isDirtyStarted() const { return mDirtyStarted; }
    int getPaintRingIndex() const { return mPaintRingIndex; }
    void setPaintRingIndex(int index) { mPaintRingIndex = index & (kNumDirtyRects - 1); }
    /** Puts the rectangle into the slot as it stands (tests lay out the ring with it). [main] */
    void storeDirtyRect(int slot, const KT_Rect& rect)
    {
        mDirtyRects[slot & (kNumDirtyRects - 1)] = rect;
        mDirtyStarted = true;
    }
    /** Enters the floating control into the z-ordered list (on) or only removes it; the control hears
        of the list (zOrderListChanged). Whether it was added. [main] */
    bool setOnTop(KT_ViewControl* control, bool on, bool notify);
    void setOnTopControl(KT_ViewControl* control, bool on) { setOnTop(control, on, true); }
    /** Switches the covering test off (false) or on. [main] */
    void setCoverTestEnabled(bool on) { mCoverTestEnabled = on; }
    /** Takes the control out of the list; whether it was there. [main] */
    bool removeOnTop(KT_ViewControl* control);
    /** The place of the control in the z-ordered list, -1 when not there. [main] */
    int findOnTop(const KT_ViewControl* control) const;
    int zOrderIndex(const KT_ViewControl* control) const { return findOnTop(control); }
    /** The listed controls in z-order, ended by the first null; null before the first setOnTop. */
    KT_ViewControl* const* getOnTopList() const { return mOnTopList; }
    /** Nests (true) or un-nests the drawing lock; the 0-1 transitions repaint. While it is held the
        on-top list is left out of covering tests and painting. [main] */
    void beginEndDrawingLock(bool begin);
    int getDrawingLockCount() const { return mDrawingLockCount; }
    /** Whether a listed control covers the rectangle (never while the drawing lock is held). [main] */
    bool isCoveredByOnTop(const KT_Rect& rect);
    /** Paints the rectangle, or with null the dirty region one stored rectangle at a time. [main] */
    virtual void paint(const KT_Rect* rect);
    /** paint of the root's bounds; nothing without a root. [main] */
    virtual void repaint();
    /** The area a platform panel covers: left out of painting; input is refused while it is set. */
    void setExcludedRect(const KT_Rect* rect) { mPartialRect = rect ? *rect : KT_Rect {}; }
    const KT_Rect& getExcludedRect() const { return mPartialRect; }
    void setSecondaryRect(const KT_Rect* rect) { mSecondaryRect = rect ? *rect : KT_Rect {}; }
    const KT_Rect& getSecondaryRect() const { return mSecondaryRect; }
    /** While set, redraw requests are cut to the rectangle (a rack keeps its units' moves inside itself);
        null clears it. [main] */
    void setRedrawLimit(const KT_Rect* rect)
    {
        mRedrawLimit = rect ? *rect : KT_Rect {};
        mRedrawLimited = rect != nullptr;
    }
    bool hasRedrawLimit() const { return mRedrawLimited; }
    /** The drawing context of the window (not owned); null while there is none. */
    virtual KT_Context* getContext() { return mContext; }
    void setContext(KT_Context* context) { mContext = context; }
    /** A new off-screen context (the caller owns it) for pictures the size of rect in points, at the GUI
        scale; the software renderer's in this base, the platform's in a platform view manager. [main] */
    virtual KT_Context* createContext(const KT_Rect& rect);
    float getGuiScale() const { return mGuiScale; }
    /** The largest editor size the screen holds, as the host view reports it; false while unknown. [main] */
    bool getSafeSize(int& width, int& height) const
    {
        width = mSafeWidth, height = mSafeHeight;
        return mSafeWidth > 0 && mSafeHeight > 0;
    }
    void setSafeSize(int width, int height) { mSafeWidth = width, mSafeHeight = height; }
    float getInverseGuiScale() const { return mInverseGuiScale; }
    /** Sets the scale and its inverse, gives the context the root's size in device pixels, asks the host
        for that size, tells every object (message 76) and repaints. [main] */
    virtual void setGuiScale(float scale);
    /** The GUI's offset in the host view, kept relative to the root control; the context follows. [main] */
    void setOrigin(float x, float y);
    vec2 getOrigin() const { return { mOriginX, mOriginY }; }
    /** Whether a double click at the window point may start: false while input is blocked, else the answer
        of the control there (not in edit mode), true without one. [main] */
    bool acceptsDoubleClickAt(vec2 windowPoint, int modifiers);
    /** Stores the gamma level's name ("Graphics Gamma"; indices outside 0..4 give "neutral") and reloads
        the graphics' images; the same level again only logs. [main] */
    void setGraphicsGamma(int index);
    /** The stored gamma level 0..4 (by name or number); 2 with an "ALERT!" line for anything else. [main] */
    int getGraphicsGamma() override;
    /** "Convert Units": 0 off, 1 display both, 2 converted only; 0 for anything else. [main] */
    int getConvertUnitsMode();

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
    /** Rebuilds the chains asked for, ticks the timer clients listed when the pass begins (removals wait
        for its end), then walks the timer chain. [main] */
    void runTimers();
    /** Lists the client once; also during a tick (ticked from the next one on). [main] */
    void addTimerClient(KT_TimerClient* client);
    /** Takes the client out; during a tick at the end of the timer pass. [main] */
    void removeTimerClient(KT_TimerClient* client);
    size_t getNumTimerClients() const { return mTimerClients.size(); }
    /** Layout clients lay out before each repaint, in order of addition (twice when added twice). */
    void addLayoutClient(KT_LayoutClient* client);
    /** Takes out every occurrence of the client. [main] */
    void removeLayoutClient(KT_LayoutClient* client);
    void runLayoutClients();
    bool isLayoutRunning() const { return mLayoutRunning; }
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
    /** Switches edit mode: the edit root's first child and its subtree follow when their state differs;
        with an edit root the timer chain is rebuilt and the edit root repainted on every call. Nothing
        without an edit root. [main] */
    void setEditMode(bool on);
    KT_ViewControl* getEditSelection() const { return mEditSelection; }
    void setEditSelection(KT_ViewControl* control) { mEditSelection = control; }
    /** The clone settings: keep the bindings, or bind to parameters that many ids on (17 and more: the
        same name in the next module). [main] */
    bool getCloneKeepsParameters() const { return mCloneKeepsParameters; }
    void setCloneKeepsParameters(bool on) { mCloneKeepsParameters = on; }
    int getCloneParameterOffset() const { return mCloneParameterOffset; }
    void setCloneParameterOffset(int offset) { mCloneParameterOffset = offset; }
    /** The root view's count of selected controls below it; 0 without a root view. [main] */
    int getEditSelectionCount() const;
    /** Whether edits of colours, graphics and bounds go to the controls that follow the edited one: the
        propagation switch is on and at most one control is selected; off while undoing. [main] */
    bool canEditSelection() const;
    void setPropagation(bool on) { mPropagation = on; }
    bool getPropagation() const { return mPropagation; }
    /** The cloning mode, an index into cloningModeNames: 0 no connection, 1 to 16 the parameter that many
        ids on, 17 the same parameter in the next module; it sets the clone settings above. [main] */
    int getCloningMode() const { return mCloningMode; }
    void setCloningMode(int mode);
    /** The mode's storage, which the clone-mode cell edits; it tells the root view after each change. */
    int32_t* getCloningModeStorage() { return &mCloningMode; }
    bool isResizeAllowed() const { return mResizeAllowed; }
    /** Whether the control with the keys draws its focus mark (on at the start). */
    bool showsFocusMarks() const { return mShowsFocusMarks; }
    void setShowsFocusMarks(bool on) { mShowsFocusMarks = on; }
    void setResizeAllowed(bool on) { mResizeAllowed = on; }
    /** What to add to the point to put it on the root view's grid (none while it hides its grid). [main] */
    void snapToGrid(vec2 point, vec2& offset) const;
    KT_ViewControl* getSelectedControl() const { return mSelectedControl; }
    /** The control that takes the running mouse sequence and the keys; any old one with a focus highlight
        is redrawn; with keyboard control the new one shows its value; it shows its bounds hint. [main] */
    void setSelectedControl(KT_ViewControl* control, bool byMouse);
    bool getSelectionFlag() const { return mSelectionByMouse; }
    /** Selects (or deselects) the control in the UI editor; null: nothing stays selected and the hover
        state is reset. Immutable controls are refused with a log line. [main] */
    void selectControl(KT_ViewControl* control, bool select);
    /** Collects the selected controls (not those inside a selected group) into the selection chain. */
    void rebuildEditSelection();
    /** Makes the control the only selected one (null: none). [main] */
    void selectOnly(KT_ViewControl* control);

    // Mouse and wheel input (KT_ViewMan_Input.cpp); points arrive in window units and are converted in place.
    static constexpr int kRecentParameters = 10;
    /** Window point to GUI point: less the origin, times the inverse scale unless the scale is 1, rounded to
        whole units with halves away from zero. [main] */
    vec2 globalToLocal(vec2 point) const;
    vec2 localToGlobal(vec2 point) const;
    /** Whether the skin has a "MidiLearnPane" below the root (MIDI learn then happens there, not in menus). */
    bool hasMidiLearnPane() const;
    void setOrigin(vec2 origin) { mOrigin = origin; }
    /** Mouse-down: refused while input is blocked, another handler runs, over the platform panel or during a
        theme switch; ends an interrupted sequence; a host may take an automatable parameter's click; the
        UI editor selects, toggles (Shift) and copies (Option) in edit mode; whether the control tracks. */
    virtual bool handleMouseDown(vec2& point, int modifiers);
    virtual void handleMouseDrag(vec2& point);
    virtual void handleMouseUp(vec2& point);
    /** Hover: enter, move and exit of the control under the pointer; ends a lost mouse sequence. [main] */
    virtual void handleMouseMoved(vec2 point);
    /** The window lost the pointer while a press was under way (the platform saw a grab or an unmap take
        it, or the editor forgot the press): its release will not come, so the press ends now, at the last
        mouse point, as a release would end it. A throw from the control is logged and goes no further. [main] */
    void handleMouseLost();
    virtual void handleDoubleClick(vec2& point, int modifiers);
    /** The wheel, its delta cut to a whole number, to the control of the open wheel gesture while the
        pointer stays on it, else to the control under the pointer. [main] */
    virtual void handleMouseWheel(vec2& point, int modifiers, float delta);
    /** The first-port parameter of a recently clicked control, 1 the latest to 10; null outside that or
        when fewer clicks had one. [main] */
    const KT_parameter* getRecentParameterInfo(int countBack) const;
    bool isTracking() const { return mTracking; }
    int getInputPhase() const { return mInputPhase; }
    bool isFirstClickEnabled() const { return mFirstClickEnabled; }
    void setFirstClickEnabled(bool on) { mFirstClickEnabled = on; }
    bool isCloning() const { return mCloning; }
    int64_t getMouseDownCount() const { return mMouseDownCount; }
    KT_ViewControl* getHoveredControl() const { return mHovered; }
    vec2 getLastMousePosition() const { return mLastMouse; }
    vec2 getLastMousePoint() const { return mLastMouse; }
    /** Whether the preference ("AllViews", "KeyControl", 0) holds exactly "YES". [main] */
    bool isKeyControlEnabled();
    // Text input
    static constexpr int kTextInputNone = 0;
    static constexpr int kTextInputInplace = 1;
    static constexpr int kTextInputPanel = 2;
    static constexpr int kTextInputModal = 4;
    /** Opens a text entry over the control for the buffer of size bytes (terminator included); when it
        ends the control receives message 68 with value 0 (taken: the buffer holds the text, cut to whole
        characters below size bytes) or 1 (cancelled: the buffer unchanged) and the data. Ignored while
        another entry is open. Here the dialog "KT_View.TextInput" asks ("OK" takes its "NameText"); its
        answer does nothing once the view or the control is gone. [main] */
    virtual void startTextInputInplace(KT_ViewControl* control, int size, char* buffer, void* data);
    /** Records a text entry of the control (any control: renames go through it) and counts it open; the
        platform opens its panel (multiLine for several lines). It ends through abortTextInput. [main] */
    virtual void openTextInputPanel(KT_ViewControl* control, int size, char* buffer, void* data, int multiLine);
    /** The common end of a text entry: the state is cleared, the target hears message 68 with the
        cancelled flag, the request is forgotten and the open count goes down. [main] */
    virtual void abortTextInput(bool cancelled);
    /** Return and Escape of a modal text entry: the platform ends its own input; here the recorded entry
        ends (committed or cancelled). [main] */
    virtual void commitTextInput(int key, int modifiers);
    virtual void cancelTextInput(int key, int modifiers);
    /** Opens the platform's text editor; nothing here. [main] */
    virtual void openTextEditor() {}
    int getTextInputState() const { return mTextInputState; }
    void setTextInputState(int state) { mTextInputState = state; }
    int getTextInputOpenCount() const { return mTextInputOpenCount; }
    KT_ViewControl* getTextInputTarget() const { return mTextInputTarget; }
    /** A control going away: a text entry of it ends without touching it. [main] */
    void forgetTextInputControl(KT_ViewControl* control);
    /** Copies the text into the buffer of size bytes, cut to whole UTF-8 characters below size. [any] */
    static void copyEnteredText(char* buffer, int size, const std::string& text);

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
    /** The animations of this view, advanced once per tick. [main] */
    KT::Animation::Manager& getAnimationManager() { return *mAnimations; }
    /** The editor tick: reconnect, preset steps, the InterCom poll, queued jobs, the complex-parameter
        refresh, then (inside the tick) animations, a pending theme, modulator activity, the wheel gesture,
        timers, painting of the dirty region, the delayed scale, the image loader and the interface's idle
        tick. A tick that starts inside another does nothing. [main] */
    virtual void update();
    bool isInUpdate() const { return mInUpdate; }
    /** While set, ticks only log "absolutelyNoDrawing". [main] */
    void setAbsolutelyNoDrawing(bool on) { mAbsolutelyNoDrawing = on; }
    /** Preset steps still to load, one per tick: next presets (above 0) or previous ones (below). [main] */
    void setPresetStepCount(int steps) { mPresetStepCount = steps; }
    int getPresetStepCount() const { return mPresetStepCount; }
    /** The id of the parameter naming a changed complex parameter; looked up as "PCore" "updCplx" while
        0. [main] */
    void setRefreshParameterId(int id) { mRefreshParameterId = id; }
    /** The control whose wheel gesture ends 20 ticks after its last wheel event. [main] */
    void setWheelGestureControl(KT_ViewControl* control);
    KT_ViewControl* getWheelGestureControl() const { return mWheelGestureControl; }
    /** Work for the next tick (dialogs the InterCom commands open). [main] */
    KT_Exec::JobList& getJobs() { return mJobs; }
    // Key input (KT_ViewMan_Keys.cpp). Keys: printable characters, 8 Backspace, 9 Tab, 13 Return, 27 Escape,
    // 28 to 31 the arrows left, right, up, down.
    /** A key-down: refused during another handler or a platform panel or a mouse sequence; Command-Z (redo
        with Shift), -u and -r first; with the editor enabled the UI editor's shortcut table takes it;
        else the current control (letters only with keyboard control), arrow navigation, then the key
        receiver. Non-zero when taken. [main] */
    virtual int handleKeyEvent(int key, int modifiers);
    /** The key receiver's answer; 0 without one. [main] */
    int sendKeyToFocus(int key, int modifiers);
    void setKeyControlEnabled(bool on);
    /** Offers every control from the first on, depth first, to the navigation search. [main] */
    void visitControlsForKeyNavigation(KT_ViewControl* first, KT_KeyNavigationSearch& search);
    KT_ViewControl* getKeyAnchorControl() const { return mKeyAnchor; }
    int getLastArrowDirection() const { return mLastArrowDirection; }

    /** Messages 71 (reconnect), 77 (a typed key text) and 129 (is the error screen shown), then the base. */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    // Image loader
    void setPresetDatabaseReady(bool ready) { mPresetDatabaseReady = ready; }
    /** The next tick starts the loader; repaint: the view is repainted once it ends. [main] */
    void requestImageLoad(bool repaint);
    /** The screen's colour profile changed: the next load releases the graphics' images first. [main] */
    void colourProfileChanged();
    bool isImageLoaderBusy() const { return mImageLoaderBusy.load() != 0; }
    /** Held by each pass of the image loader and by the main thread while it adds, unloads or releases
        graphics: the loader walks the view's graphics list. [main, loader] */
    std::recursive_mutex& getGraphicsMutex() { return mGraphicsMutex; }
    /** Waits for a running loader to end. [main] */
    void joinImageLoader();
    /** Makes the name (31 characters at most) the touch selection: the root control tells the controls
        (message 79, value 0 for the old page, 1 for the new); the current page is only selected again.
        Nothing without a root control. [main] */
    void selectPage(const char* name);
    const std::string& getCurrentPageName() const { return mCurrentPage; }
    /** Passes the "LED" parameter value on to the graphics. [main] */
    void setGraphicsLEDLevel(float level);
    float getLEDLevel() const { return mLedLevel; }
    void scheduleModulatorActivityUpdate(bool force);
    /** The text commands of InterCom messages addressed to "ViewMan": audio-preference reports, the
        latency reset, missing wavetables, warnings and the clipboard as text. [main] */
    virtual void receiveCom(const char* subject, const char* text);
    // MIDI-learn selection: the commands go to "PCore" "MidiC" as (id, command) pairs; without that
    // parameter the sending operations do nothing at all.
    static constexpr int kMaxMidiLearnIds = 8;
    /** Forgets the selection (nothing is sent). [main] */
    void clearMidiLearnSelection();
    /** Ends MIDI learn: (-1, 1). [main] */
    void clearMidiLearn();
    /** MIDI learn on this parameter only: (id, 1). [main] */
    void setMidiLearnParameter(int parameterId);
    /** Adds the parameter to MIDI learn (at most eight are remembered): (id, 3). [main] */
    void addMidiLearnParameter(int parameterId);
    /** Removes the parameter's MIDI assignment: (id, 0). [main] */
    void removeMidiAssign(int parameterId);
    /** Removes every MIDI assignment: (0, 4). [main] */
    void clearMidiAssigns();
    /** Selects the parameter alone without telling the engine. [main] */
    void setSingleMidiLearnParameter(int parameterId);
    /** Whether the parameter is in the selection. [main] */
    bool isMidiLearnParameter(int parameterId) const;
    /** The host changed its MIDI-learn controller: the selection is forgotten. [main] */
    virtual void handleMidiLearnChange(const int64_t context[2], int controller);
    /** Shows a changed preset name; nothing without a window. [main] */
    virtual void handlePresetNameChanged() {}
    bool isModulatorUpdatePending() const { return mModulatorUpdatePending; }

    // Menus (KT_ViewMan_Menus.cpp)
    using MenuItem = KT_MenuItem;
    static constexpr int kMenuTableSize = 16384;
    static constexpr int kMaxMenuItems = kMenuTableSize - 1;
    static constexpr int kMaxSubMenus = 255;
    static constexpr int kModelMenuTag = 37;
    static constexpr int kFlagSubMenu = 0x10000;
    static constexpr int kFlagCheckable = 0x20000;
    static constexpr int kFlagChecked = 0x40000;
    static constexpr int kFlagSeparator = 0x80000;
    static constexpr int kFlagCopyText = 0x100000;
    static constexpr int kFlagAllSelected = 0x200000;
    static constexpr int kFlagDisabled = 0x400000;
    static constexpr int kFlagAlternate = 0x800000;
    static constexpr int kFlagHasAlternate = 0x1000000;
    /** Starts a menu for the owner control (may be null) at the position: entry 0 "MainMenu" carries the
        top menu's id; no separator may come first. Texts an unended menu owned are freed. [main] */
    virtual void beginMenu(KT_ViewControl* owner, vec2 position, int menuId);
    bool isMenuOpen() const { return mMenuOpen; }
    /** Appends an entry to the menu (0 or a submenu number); a separator first or right after a separator
        is dropped (0). With kFlagCopyText the table keeps a copy of at most 63 characters, else the text
        must live until endMenu. A full table warns and overwrites its last entry. The index. [main] */
    virtual int addMenuItem(int menu, int id, const char* text, KT_Graphic* icon, int flags, void* data);
    /** Appends a submenu entry to the parent menu; its number (1 to 255: a full count warns and reuses
        255). copyText as in addMenuItem. [main] */
    virtual int addSubMenu(int parent, const char* title, KT_Graphic* icon, bool copyText);
    /** Only logs: the table is not sorted. [main] */
    virtual void sortMenus();
    /** Builds the model into menu 0 (tag 37, one counter for the tree), keeps it until endMenu and pops
        the table up (n handed on); popUpMenu's answer. [main] */
    virtual int showMenu(KT_Menu::Menu&& menu, int n);
    /** beginMenu (no owner, the position, id 0), then showMenu. [main] */
    virtual int showMenuAt(vec2 position, int n, KT_Menu::Menu&& menu);
    /** Shows the table with the entry of that index under the mouse (0 none) and hands the choice to
        performMenu. Here, without a window, nothing is shown: the menu ends and the answer is 0. [main] */
    virtual int popUpMenu(int selectedIndex, int n);
    /** The choice (index 0 and entry 0 when nothing was chosen): a held model performs the entry's id
        first; then every selected control for an entry that applies to all of them (when the owner is
        selected), then the owner itself. Whether it was handled. [main] */
    virtual bool performMenu(KT_ViewControl* owner, vec2 position, int menuId, int index, const KT_MenuItem* entry);
    /** Frees the owned texts (logged), closes the menu and deletes the held model. [main] */
    virtual void endMenu();
    /** The menu table registered for this plug-in's sub name and the menu name; null when none. [main] */
    KT_MenuTable* findMenuTable(const char* menuName);
    /** Entries 1 to the item count. [main] */
    std::span<const KT_MenuItem> getMenuItems() const;
    /** The table entry at the index (0 the top menu); entry 0 for an index outside the table. [main] */
    const KT_MenuItem& getMenuEntry(int index) const;
    int getMenuItemCount() const { return mMenuItemCount; }
    int getSubMenuCount() const { return mSubMenuCount; }
    KT_ViewControl* getMenuOwner() const { return mMenuControl; }
    vec2 getMenuPosition() const { return mMenuPoint; }
    /** The model being shown; null when none. */
    KT_Menu::Menu* getShownMenu() const { return mShownMenu.get(); }

    // Editor actions (KT_ViewMan_Actions.cpp)
    struct ActionRecord {
        int32_t code;
        char name[32];
    };
    /** The 25 built-in actions with their names, made once for the process. [any] */
    static const std::vector<ActionRecord>& getBuiltinActions();
    /** Carries out the action of the four-character code with its text (meaning by code; may be null):
        preset steps, undo, the UI editor's transform, array and align, preset-list and browser commands,
        web pages and folders, MIDI assignments and MPE values. Unknown codes do nothing. [main] */
    virtual void performAction(int32_t code, const char* text);
    /** Adds every built-in action to the menu with the id; the record is the entry's data. [main] */
    virtual void addActionMenuItems(int menu, int id);
    /** The tag vocabulary of the "Presets" list; null without one. [main] */
    const KT_Tags::Description* getTagsDescription();
    /** The maker's pages the web actions open. */
    void setHomePage(std::string url) { mHomePage = std::move(url); }
    void setSubmissionPage(std::string url) { mSubmissionPage = std::move(url); }
    const std::string& getHomePage() const { return mHomePage; }
    /** The modifier word of the last input event. */
    int getLastModifiers() const { return mLastModifiers; }
    void setLastModifiers(int modifiers) { mLastModifiers = modifiers; }
    /** Whether the UI editor's selection holds more than one control. [main] */
    bool hasMultipleEditSelection() const;

    /** The text in the editor's locale; the text itself before the locale is made (initialize). [main] */
    std::string translate(const char* text) override;
    /** The editor's locale; null before initialize. */
    KT_Locale* getLocale() const { return mLocale.get(); }
    /** The selected locale's archive (its "dialogs" folder); null without a locale or archive. [main] */
    std::unique_ptr<KT_FileArchive::Reader> getDialogReader() override;
    /** Shows the named dialog of the locale archive over the editor view; the callback runs once when the
        user ends it. Whether it is up (not when the archive, the description or an editor view is missing,
        each logged). [main] */
    virtual bool showDialog(const char* name, KT_Dialog::Callback callback, const KT_Dialog::Values& arguments);

    /** The older name of openTextInputPanel. [main] */
    void requestTextInput(KT_ViewControl* control, int maxLength, char* buffer, void* data, int flags)
    {
        openTextInputPanel(control, maxLength, buffer, data, flags);
    }
    /** Creates and binds a control for every parameter of the module under the control; nothing in this
        form. [main] */
    virtual void createControlsForModule(KT_ViewControl* control, int moduleIndex);

    // Value converters
    /** The registered converter of that name; null when none. [main] */
    const KT_ValueToString::Converter* findValueToStringObject(const char* name) const;
    /** Adds a converter (not owned) to those the setup script names, before the registry's. [main] */
    void addValueToStringObject(const KT_ValueToString::Converter* converter);
    /** The converters the setup script can name: those added here, then the registry's, in registration
        order, one per name. [main] */
    std::vector<const KT_ValueToString::Converter*> getValueToStringObjects() const;
    /** Hands the converter (owned) to the registry, which keeps the first of each name. [main] */
    void registerValueToStringObject(KT_ValueToString::Converter* converter);

    /** Scans an image folder into the graphics of the theme; nothing here (the window layer reads images). */
    virtual void loadImages(const std::string& folder, int themeIndex);
    /** The GUI scale; 1 until the view settings set it. [main] */
    bool isDrawingSwitchedOff() const { return mAbsolutelyNoDrawing; }

    // Paths and files
    /** The path of slot 0 to 9 (3 scripts, 4 images, 5 fonts, 6 the main setup); empty when none. [main] */
    const std::string& getPath(int index) const;
    /** Sets slot 0 to 9; other indices are refused with a log line. [main] */
    void setPath(int index, const std::string& path);
    void clearPath(int index) { setPath(index, std::string()); }
    /** Base joined with the folder name, made when missing; stored in the slot, which is cleared (with a
        log line) when the folder cannot be made. [main] */
    void createFolder(const std::string& base, const char* name, int index);
    /** Opens the slot's file ("wb+" for writing, else "rb"); null with a log line when the slot is empty,
        null when it cannot be opened. [main] */
    std::FILE* openFile(int index, bool write);
    /** The graphic categories ("no path", "Shapes", ... "Cursors" unless set otherwise): their number, the
        index of a name (0 when none), the name ("no path" outside the table). [main] */
    int getNumPaths() const { return static_cast<int>(mGraphicsPaths.size()); }
    int findPath(const char* name) const;
    const char* getPathName(int index) const;
    void setGraphicsPaths(std::vector<std::string> names) { mGraphicsPaths = std::move(names); }
    /** Submenus of the categories 1 to 9 under the menu and one item per editable graphic, by name. [main] */
    void addGraphicsMenu(int menu, int itemValue);

    // Scripts and themes
    /** Appends a record unless one with an equal file exists. [main] */
    void addScript(const std::filesystem::path& file, const std::string& name, int themeIndex, bool hasEditorSetup);
    const KT_ScriptRecord* getScript(int index) const;
    const KT_ScriptRecord* findScript(const char* name) const;
    int getNumScripts() const { return static_cast<int>(mScripts.size()); }
    /** The next tick applies the theme at that list position; the tree stops listening to preferences. */
    void selectTheme(int index);
    int getPendingThemeIndex() const { return mPendingThemeIndex; }
    int getThemeIndex() const { return mThemeIndex; }
    void setThemeIndex(int index) { mThemeIndex = index; }


    // Clipboard
    /** The live copy session, else a new one: its commit replaces the clipboard and publishes it on the general
        pasteboard. [main] */
    std::shared_ptr<KT::Copy::Session> createCopySession();
    /** The live paste session, else a new one, which first reads the general pasteboard when another program
        changed it since this editor last wrote or read it. [main] */
    std::shared_ptr<KT::Paste::Session> createPasteSession();
    /** The general pasteboard's change count as this editor last saw it (0 before its first copy or paste). */
    long getPasteboardChangeCount() const { return *mPasteboardChangeCount; }
    void storePasteboardChangeCount(long count) { *mPasteboardChangeCount = count; }
    /** The entry types the clipboard's items hold, ascending and each once; only those in wanted unless it is
        empty. [main] */
    virtual std::vector<int> getClipboardTypes(const std::vector<int>& wanted = {}) const;

    // Modal handler
    /** Takes over the handler of the dialog that is up (the one held before is destroyed) and blocks
        mouse and key input; the handler now held. [main] */
    KT_Dialog::Delegate* setModalHandler(std::unique_ptr<KT_Dialog::Delegate> handler) override;
    /** Destroys the held handler, if any, and unblocks input. A handler may call it from its own key
        operation and must touch nothing of itself afterwards. [main] */
    void releaseModalHandler() override;
    KT_Dialog::Delegate* getModalHandler() const { return mModalHandler.get(); }
    /** A key while input is blocked: the modal handler's answer; not taken without one. [main] */
    virtual bool handleModalKey(int key, int modifiers);
    /** A click at a point of the editor view (its own units, origin bottom left) while a dialog is up: the
        modal handler's answer; not taken without one. [main] */
    virtual bool handleModalMouseDown(float x, float y);
    /** The wheel over a point of the editor view (same units) while a dialog is up: the modal handler's
        answer. [main] */
    bool handleModalScrollWheel(float x, float y, float delta);
    /** The host's cancel command: Escape to the modal handler (its answer); false without one. [main] */
    bool cancelOperation();
    /** The editor's view opened: from now on this instance's message boxes, questions of its archive jobs and
        open panels are drawn over it, modal to it (the first editor open installs the jobs' hooks). [main] */
    void editorOpened();
    /** The editor's view closed: its questions get the safe answer (the last editor closing removes the
        hooks). Safe to call when not open. [main] */
    void editorClosed();
    /** Whether this instance's editor view is open (questions are drawn over it). [main] */
    bool isEditorOpen() const { return mEditorOpen; }

    // Drops
    /** Chooses the drop target for a drag that enters from outside: an archive receiver when the drag
        carries sound sets (it hears dragEntered), else none. A receiver whose archive job still runs
        stays. [main] */
    void prepareDropReceiver(KT_DragDrop::Session* session);
    /** Destroys the drop target (a running archive job is stopped and joined). [main] */
    void releaseDropReceiver();
    /** A control starts dragging the initiator's items from the GUI point: the platform arms its drag and
        the new session replaces the current one. None here (no platform to drag with). [main] */
    virtual KT_DragDrop::Session* beginDragSession(KT_Clipboard::Initiator* initiator, vec2 point);
    /** A drag from elsewhere entered the view over the platform's session core: a new session replaces the
        current one and the drop target is chosen for it. None here. [main] */
    virtual KT_DragDrop::Session* beginDropSession(KT_DragDrop::SessionCore* core);
    /** The current drag session (the last one begun); null when none. */
    KT_DragDrop::Session* getDragSession() const { return mDragSession.get(); }
    /** Forgets the current drag session (its core goes away). [main] */
    void releaseDragSession();
    KT_DragDrop::Receiver* getDropReceiver() const { return mDropReceiver.get(); }
    /** A hovering drag: the drop target, else the control under the point when it takes drops, answers;
        the control left hears dragExited, the one entered dragEntered; where none takes drops the feedback
        refuses. The operation the session then holds. [main] */
    virtual int dragUpdated(KT_DragDrop::Session* session);
    /** The drop: the drop target's or the receiving control's answer; 0 without one. [main] */
    virtual int performDrop(KT_DragDrop::Session* session);
    /** The drag left the view: the receivers hear it, the session's feedback is cleared and no control
        tracks the mouse any more. [main] */
    virtual void dragExited(KT_DragDrop::Session* session);
    /** A drag this view started has ended at the window point: nothing tracks, the hover is found anew.
        [main] */
    virtual void dragSessionEnded(KT_DragDrop::Session* session, vec2 endPoint);
    /** The window's first size: (0, 0, 1040, 410) without a root control or an engine (logged, false),
        else the root control's place with its size at the GUI scale (true). [main] */
    bool getInitialWindowSize(KT_Rect& size);
    /** Appends one item per path whose type is known (by the plug-in's sub-product name), in order: a file
        entry of that type, drop source 0 (from outside), and the product and module as sub-product and
        short-module-type texts when they are not empty. Paths of unknown type are skipped. [main] */
    virtual void addFilesToClipboard(const std::vector<std::string>& paths, KT_Clipboard::Clipboard& clipboard);
    /** Whether the drop target is an archive receiver whose job has not ended. [main] */
    bool isArchiveJobRunning() const;
    /** Whether the "Presets" list is missing or has no preset database ready (access 1). [main] */
    bool isPresetDatabaseUnavailable() const;
    /** Preset files are not to be touched: an archive job runs or the preset database is not ready. */
    bool isPresetAccessBlocked() const { return isArchiveJobRunning() || isPresetDatabaseUnavailable(); }

    // Setup scripts
    /** Reads a setup script of length bytes (a zero byte follows them); editable marks what it creates as
        part of the setup being edited. Bad lines are skipped. [main] */
    virtual void parseGuiScript(const char* text, int length, bool editable);
    /** Sends a line starting with "." to every object (message 190). [main] */
    void broadcastScriptLine(KT_SetupLine& line);
    /** Reads a setup file (editable -1 with an empty path: the main setup, editable); with a placeholder
        parent every "*placeholder*" of the text names that parent. A missing or empty file shows the error
        screen. [main] */
    virtual void loadSetup(const std::string& path, int editable, const char* placeholderParent);
    /** loadSetup of the inject file (slot 9); false with a log line without one. [main] */
    bool injectSetup(int editable, const char* placeholderParent);
    /** Reads a script in memory, with the placeholder rule of loadSetup. [main] */
    void loadSetupPlaceholder(const std::string& text, int editable, const char* placeholderParent);
    /** Reads a script of the Scripts folder, or the default script for "default". [main] */
    virtual void includeSetup(const char* fileName);
    /** The script to show: GFile's entry, else the "DefaultSkin" preference's, else the default file;
        its theme index. [main] */
    int selectScriptFromPreference(std::string& path);
    /** Lists the themes of the maker's themes folder. [main] */
    void scanScripts();
    /** Replaces the GUI by the script-list entry at the position; false when there is none. [main] */
    virtual bool applyTheme(int index);
    /** Writes the default file naming the current theme or the loaded script. [main] */
    void makeDefaultTheme();
    /** Removes the loaded skin and makes a new, empty root view. [main] */
    virtual void clearSetup();
    /** Writes the whole setup to the file it came from. [main] */
    virtual void saveGuiScript();
    /** Writes a pane's content as a template beside the setup file. [main] */
    virtual void saveSetupAs(KT_ViewControl* pane);
    /** One V_PROPERTY line: "ObjectInstance", "Author" or "Preference". [main] */
    void setViewProperty(const char* name, int id, const char* value);
    /** The error screen with the reason (null: "unspecified error"), centred on request. [main] */
    virtual void loadFallbackSetup(const char* reason, bool centre);
    /** One control per visible parameter of the module laid out in rows in the container. [main] */
    void createParameterControls(KT_ViewControl* container, int moduleIndex);
    const std::string& getSetupFileName() const { return mSetupName; }
    const std::string& getSetupPath() const { return mSetupPath; }
    void setSetupPath(const std::string& path) { mSetupPath = path; }
    const KT_ScriptRecord* findScriptForPreference() const;
    /** The name of the entry the default file designates; false when none. [main] */
    bool readDefaultScriptName(std::string& name) const;
    std::string getScriptNameForFile(const std::filesystem::path& file) const;
    static std::string fileNamePart(const std::string& path);
    KT_ViewControl* getErrorPane() const { return mErrorPane; }
    int getObjectInstance() const { return mObjectInstance; }
    bool isEditorMode() const { return mEditorMode; }
    void setEditorMode(bool on) { mEditorMode = on; }

    // Preferences
    /** The stored value text; null when none or without an instance record. [main] */
    const char* getPreference(const char* section, const char* name, int id);
    /** Stores a value text under (section, name, id) with its kind in the plug-in's preference store and
        tells the preference's listeners of a changed value; save writes the preferences file. [main] */
    void setPreference(const char* section, const char* name, const char* value, int id, int kind, bool save);
    /** As setPreference without telling the listeners. [main] */
    void setPreferenceSilently(const char* section, const char* name, const char* value, int id, int kind,
        bool save);
    /** The stored text, or the default stored (saved) and returned. [main] */
    const char* getPreferenceOrDefault(const char* section, const char* name, int id, const char* fallback,
        int kind);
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
    /** Wraps the core in a new drag session that replaces (and deletes) the current one; nothing hovers
        any more and the cursor goes back to the default. The new session. [main] */
    KT_DragDrop::Session* replaceDragSession(KT_DragDrop::SessionCore* core);
    /** Gives the view's count back to its instance record; the last view of the plug-in writes the
        preferences. */
    void releaseInstanceRecord();
    /** The tear-down of beforeDelete, once. */
    void tearDown();
    void freeOnTopLists();
    // The UI editor's actions on the selection, the submission page and the MPE settings.
    void transformSelection();
    /** 'xarr': the edit root's array count less two copies of the selection, each one the prototype's step
        further on; the last copy becomes the current control. */
    void arraySelection();
    void alignSelection(int alignment);
    void submitPreset();
    void setAllParametersForMpe();
    bool isInPartialRect(vec2 point) const;
    KT_ViewControl* hitTest(vec2 point);
    void endOpenWheelGesture();
    /** The input phase, the modifiers and the converted point of a mouse-down or wheel event. */
    void takePointerEvent(vec2& point, int modifiers, int phase);
    /** Whether a point event is refused: over the platform panel, during a theme switch or with drawing off. */
    bool isRefusedDuringSetup(vec2 point);
    /** A copy of the editor selection for an Option-drag, in place and selected instead of the original;
        null without a selection or when the control cannot be made. */
    virtual KT_ViewControl* cloneSelection();
    int keyEvent(int key, int modifiers);
    int editorKey(int key, int modifiers);
    /** One arrow step from the current control: the nearest candidate in the direction, measured from the
        run's anchor row or column. */
    void navigate(int key, int modifiers);
    /** The selector of the "Presets" list takes the keys: 1, or 0 when the view has none. */
    int jumpToPresetSelector();
    KT_ViewControl* findPane(const char* name);
    /** Hides a visible pane; else puts it last among its siblings, shows it and (raise) sets z-order 100.
        Whether it is now shown. */
    bool togglePane(KT_ViewControl* pane, bool raise);
    /** Offers the control's name for editing (the UI editor's rename command). */
    void renameInEditor(KT_ViewControl* control);
    /** Frees the owned texts of entries 0 to the item count (each logged when log is set). */
    void freeMenuTexts(bool log);
    /** The next entry's index: the item count grows, a full table warns and reuses its last entry. */
    int nextMenuIndex();
    /** The loader thread's body: after 500 ms, passes 10 ms apart in which the used graphics without an
        image load theirs (message 128, at most ten per pass), until a pass loads none or the view stops
        it; then the next tick repaints when that was asked for. */
    virtual void imageLoaderThread();
    void startImageLoader();
    /** Paints one rectangle: the pieces around the excluded area, else the rectangle snapped outwards to
        device pixels; the dirty form keeps the context state and clip around each step. */
    void paintRect(KT_Context* context, const KT_Rect& rect, bool dirtyForm);
    void drawOnTopControls(KT_Context* context, const KT_Rect& overlapTest, const KT_Rect& area, bool dirtyForm);
    /** This plug-in's instance record, null when none exists. */
    const KT_ViewInstanceRecord* findInstanceRecord() const;
    /** The default path of a slot: the Scripts folder joined with the file, when the slot is empty. */
    void setScriptPathDefault(int index, const char* fileName);
    /** The default file's path: the Scripts folder joined with the sub name and "default.txt". */
    std::string defaultFilePath() const;
    /** loadSetup of a file the editor itself adds (not editable), only when it exists; the main setup's
        path and name stay. Whether it was read. */
    bool loadOptionalSetup(const std::string& path, const char* placeholderParent);
    /** The GUI scale of a starting view: the engine's own step (GScale + 5 into the table) unless GScSet
        says the instance has none, then the "DefaultUISize" preference; unchanged without either. */
    void applyInitialGuiScale();
    /** Seconds since the view was made, for the start-up timing lines. */
    double secondsSinceStart() const;
    /** Moves the root view's first child to the origin and sizes the root and root view to its extent. */
    void fitToSkin(float originX, float originY, KT_Rect* viewRect);
    /** Whether the include or alternative file name stays inside the Scripts folder. */
    static bool isSafeScriptName(const char* fileName);
    /** Points the reader's last control and current scope at the root control. */
    void resetScriptReader();
    /** Clears the reader's references (a view going away). */
    static void forgetScriptReader();
    /** A vector-shape graphic of the type for the theme (the shape factory's); null for other types. */
    virtual KT_Graphic* createShapeGraphic(const char* type, int theme);
    KT_ViewControl* findScriptTarget(const char* name, bool inScope);
    void readControlLine(KT_SetupLine& line, bool editable);
    void readPropertyLine(KT_SetupLine& line);
    void readParameterLine(KT_SetupLine& line);
    void readListenerLine(KT_SetupLine& line);
    void readColourLine(KT_SetupLine& line, bool editable, bool element);
    void readGraphicLine(KT_SetupLine& line, bool editable);
    void readGraphicPropertyLine(KT_SetupLine& line);
    void readCursorLine(KT_SetupLine& line);
    void readDefaultLine(KT_SetupLine& line);
    void readIncludeLine(KT_SetupLine& line);
    void readAlternativeLine(KT_SetupLine& line);
    void readThemeLine(KT_SetupLine& line);
    /** The script the engine's "GFile" names; null when none. */
    const KT_ScriptRecord* findEngineScript() const;
    /** The "DefaultSkin" value to store when there is none: the engine's script, else the default file's
        or an existing script's name, else the sub name followed by ".txt". */
    std::string defaultSkinName();
    /** The DEFAULT lines of the preference defaults a setup gave (kind 2), after their banner. */
    void writePreferenceDefaults(std::FILE* file);
    class PreferencesBridge;

    KT_View_Interface* mViewInterface = nullptr;
    int64_t mHostArg = 0;
    void* mHostData = nullptr;
    KT_ObjectHost* mObjectHost = nullptr;
    KT_View_ControlsRegistrar* mRegistrar = nullptr;
    std::unique_ptr<PreferencesBridge> mPreferencesBridge;
    std::unique_ptr<KT::Animation::Manager> mAnimations;
    KT_ProcessDescription mPluginInfo;
    bool mTornDown = false;
    bool mInUpdate = false;
    bool mHoldsInstanceCount = false;
    bool mRetakeOnAttach = false;
    bool mUserFlag = false;
    bool mInputBlocked = false;
    bool mAbsolutelyNoDrawing = false;
    bool mEditorMode = false;
    int mUiOpenCount = 0;
    int mRefreshParameterId = 0;
    int mObjectInstance = 0;
    std::map<std::string, KT_Cursor> mCursors;
    KT_Cursor* mCurrentCursor = nullptr;
    KT_Colour* mColoursHead = nullptr;
    KT_ViewControl* mEditRootView = nullptr;
    KT_ViewControl* mErrorPane = nullptr;
    KT_AudioMan* mOwnAudioMan = nullptr;
    std::string mPathSlots[kNumPaths];
    std::vector<KT_ScriptRecord> mScripts;
    int mPendingThemeIndex = -1;
    std::string mSetupPath;
    std::string mSetupName;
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
    int mSafeWidth = 0;
    int mSafeHeight = 0;
    KT_ViewControl** mOnTopList = nullptr;
    KT_ViewControl** mOnTopScratch = nullptr;
    KT_Rect mDirtyRects[kNumDirtyRects];
    bool mDirtyStarted = false;
    int mPaintRingIndex = 0;
    int mDrawingLockCount = 0;
    KT_Rect mPartialRect;
    KT_Rect mSecondaryRect;
    KT_Rect mRedrawLimit;
    bool mRedrawLimited = false;
    KT_Context* mContext = nullptr;
    float mGuiScale = 1;
    float mInverseGuiScale = 1;
    bool mFirstDrawPending = true;
    int mPresetStepCount = 0;
    KT_ViewControl* mWheelGestureControl = nullptr;
    int mWheelGestureCountdown = 0;
    int mScaleReapplyCountdown = 5;
    std::vector<KT_TimerClient*> mTimerClients;
    std::vector<KT_TimerClient*> mTimerRemovals;
    bool mTimerTicking = false;
    std::vector<KT_LayoutClient*> mLayoutClients;
    bool mLayoutRunning = false;
    KT_Exec::JobList mJobs;
    std::thread mLoaderThread;
    std::recursive_mutex mGraphicsMutex;
    std::atomic<int> mImageLoaderBusy { 0 };
    std::atomic<bool> mRepaintAfterImageLoad { false };
    std::atomic<bool> mRepaintRequested { false };
    bool mImageLoadRequested = false;
    bool mImageLoadRequestDefault = true;
    std::unique_ptr<KT_Locale> mLocale;
    bool mPresetDatabaseReady = false;
    int mColourProfileUpdates = 0;
    int64_t mLifeWatchStart = 0;
    bool mCoverTestEnabled = true;
    KT_Graphic* mGraphics = nullptr;
    int mThemeIndex = 0;
    KT_Graphic* mCurrentShape = nullptr;
    std::vector<std::string> mGraphicsPaths;
    KT_Graphic* mLastGraphic = nullptr;
    KT_Colour* mLastColour = nullptr;
    KT_Colour* mEditedColour = nullptr;
    KT_ViewControl* mTemplate = nullptr;
    bool mCloneKeepsParameters = false;
    int mCloneParameterOffset = 0;
    bool mGraphicsEnabled = true;
    int mInvalidateCount = 0;
    KT_DisplayRecord mDisplayRecords[2];
    bool mValueHintSuppressed = false;
    bool mEditMode = false;
    bool mPropagation = false;
    bool mUndoing = false;
    bool mResizeAllowed = true;
    bool mShowsFocusMarks = true;
    int32_t mCloningMode = 0;
    vec2 mLastMouse;
    KT_UndoObject* mOpenUndo = nullptr;
    KT_UndoObject* mHistory = nullptr;
    bool mReconnectRequested = false;
    std::string mCurrentPage;
    float mLedLevel = 0;
    bool mModulatorUpdatePending = false;
    bool mModulatorUpdateForced = false;
    int mMidiLearnIds[kMaxMidiLearnIds] = { -1 };
    int mNumMidiLearnIds = 0;
    float mOriginX = 0;
    float mOriginY = 0;
    struct TextInputSession;
    std::shared_ptr<TextInputSession> mTextInputSession;
    int mTextInputState = kTextInputNone;
    int mTextInputOpenCount = 0;
    KT_ViewControl* mTextInputTarget = nullptr;
    int mTextInputSize = 0;
    char* mTextInputBuffer = nullptr;
    void* mTextInputData = nullptr;
    KT_ViewControl* mMenuControl = nullptr;
    std::unique_ptr<KT_MenuItem[]> mMenuTable;
    int mMenuItemCount = 0;
    int mSubMenuCount = 0;
    bool mMenuOpen = false;
    bool mLastMenuItemWasSeparator = false;
    std::unique_ptr<KT_Menu::Menu> mShownMenu;
    vec2 mMenuPoint;
    std::string mHomePage;
    std::string mSubmissionPage;
    int mLastModifiers = 0;
    vec2 mOrigin;
    bool mTracking = false;
    /** The one way a press the view manager tracks ends, whether its release came or was lost: tracking
        ends, the control's dispatchMouseUp at the point (GUI units) ends the control's press, and the undo
        group is committed, also when the control throws (the throw goes on). */
    void endPress(vec2 point);
    /** A tracked press whose release was lost (the next press or a move came first, the pointer was lost)
        ends through endPress; what the control throws is logged and stops nothing after it. */
    void endLostPress(vec2 point);
    /** A tracked press that started a platform drag ends through endPress when the drag leaves it behind (it
        ends, leaves the view, or hovers over another control): the platform keeps the release. What the
        control throws is logged. */
    void endDraggedPress(vec2 point);
    /** Raises the flag for the scope and lowers it however the scope ends, a control's throw included: a
        handler that failed leaves no later event refused. */
    [[nodiscard]] static auto busyScope(bool& busy)
    {
        busy = true;
        return KT_STD::ScopeExit([&busy] { busy = false; });
    }
    /** Resets the input phase on every way out of a handler. */
    [[nodiscard]] auto phaseScope()
    {
        return KT_STD::ScopeExit([this] { mInputPhase = 0; });
    }
    /** A pointer or key handler is at work (busyScope): the events that arrive meanwhile are refused. */
    bool mKeyEventBusy = false;
    int mInputPhase = 0;
    bool mSelectionByMouse = false;
    KT_ViewControl* mHovered = nullptr;
    vec2 mLastHover { -1, -1 };
    bool mHoverAccepted = false;
    const KT_parameter* mRecentParameters[kRecentParameters] = {};
    uint32_t mRecentCount = 0;
    int64_t mMouseDownCount = 0;
    bool mDragSelecting = false;
    bool mDragSelectAdds = false;
    bool mFirstClickEnabled = false;
    bool mCloning = false;
    int mLastArrowDirection = 0;
    KT_ViewControl* mKeyAnchor = nullptr;
    std::vector<const KT_ValueToString::Converter*> mConverters;
    std::weak_ptr<KT::Copy::Session> mCopySession;
    std::weak_ptr<KT::Paste::Session> mPasteSession;
    // Shared with the sessions, which may outlive the editor.
    std::shared_ptr<long> mPasteboardChangeCount = std::make_shared<long>(0);
    std::unique_ptr<KT_Dialog::Delegate> mModalHandler;
    bool mEditorOpen = false;
    std::unique_ptr<KT_DragDrop::Receiver> mDropReceiver;
    std::unique_ptr<KT_DragDrop::Session> mDragSession;
};
