#pragma once
// The base of every control of the editor: a named GUI object in the view
// manager's control tree with absolute bounds, a layer mask, a z-order, named
// colour and graphic slots, parameter ports, listener slots and an edit state
// for the in-place UI editor. Subclasses hand their class descriptor to
// initSlots and override what they need. Main thread only.

#include "KT_ControlsRegistrar.h"
#include "KT_GuiObject.h"
#include "KT_Rect.h"
#include "KT_Vec.h"
#include "KT_ViewControlPort.h"
#include "KT_View_IPreferenceListener.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class KT_Colour;
class KT_Context;
class KT_Graphic;
class KT_MenuTable;
class KT_View_Pane;
namespace KT_Menu {
class Menu;
}
class KT_ViewMan;
class KT_ViewControl;
class View_AbstractButtonActionProvider;
struct KT_MenuItem;
struct KT_parameter;

/** The type's creator as the control-type registry keeps it: (view manager, four floats x, y, width,
    height) to a new control, not yet in any tree. */
using KT_ControlCreator = KT_ControlTypeCreator;

/** Message 50's request: the controls of a type offer themselves to a menu. */
struct KT_TypeMenuRequest {
    char typeName[32];
    KT_ViewControl* current;
    int32_t command;
};

/** Message 52's request: a colour offers itself for a colour slot's menu. */
struct KT_ColourMenuRequest {
    int32_t menu;
    int32_t unused;
    int32_t slot;
};

/** What a control class hands to initSlots. */
struct KT_ControlClassDescriptor {
    int32_t extraFlags = 0;
    int32_t numPorts = 0;
    const KT_PortDescriptor* portDescriptors = nullptr;
    int32_t numListeners = 0;
    const KT_PortDescriptor* listenerDescriptors = nullptr;
    int32_t numColours = 0;
    const char (*colourNames)[32] = nullptr;
    int32_t numGraphics = 0;
    const char (*graphicNames)[32] = nullptr;
    bool timerClient = false;
};

class KT_ViewControl : public KT_GuiObject, public KT_View_IPreferenceListener {
public:
    // Flags word.
    static constexpr int32_t kFlagControl = 0x800;
    static constexpr int32_t kFlagTimerClient = 0x80000;
    static constexpr int32_t kFlagDisplayChain = 0x800000;
    // Edit-state bits.
    static constexpr int32_t kEditDragMove = 0x1;
    static constexpr int32_t kEditDragLeft = 0x2;
    static constexpr int32_t kEditDragTop = 0x4;
    static constexpr int32_t kEditDragRight = 0x8;
    static constexpr int32_t kEditDragBottom = 0x10;
    static constexpr int32_t kEditDragBits = 0x1f;
    static constexpr int32_t kEditMode = 0x10000;
    static constexpr int32_t kEditNotMovable = 0x20000;
    static constexpr int32_t kEditNotSelectable = 0x40000;
    static constexpr int32_t kEditNotResizable = 0x80000;
    static constexpr int32_t kEditSelected = 0x100000;
    static constexpr int32_t kEditInsideSelected = 0x200000;
    static constexpr int32_t kEditClickThrough = 0x800000;
    static constexpr int32_t kEditDisposed = 0x1000000;
    static constexpr int32_t kEditExcluded = 0x2000000;
    // Modifier bits as the view manager passes them.
    static constexpr int kModShift = 1;
    static constexpr int kModControl = 2;
    static constexpr int kModOption = 4;
    static constexpr int kModCommand = 8;
    // Messages the base answers or sends.
    static constexpr int kMessageCollectSelection = 35;
    static constexpr int kMessageAnnounceDisposal = 38;
    static constexpr int kMessageGoingAway = 39;
    static constexpr int kMessagePrototypeBounds = 43;
    static constexpr int kMessagePrototypeGraphic = 44;
    static constexpr int kMessagePrototypeColour = 45;
    static constexpr int kMessageLayerMenu = 48;
    static constexpr int kMessageTypeMenu = 50;
    static constexpr int kMessageContainerMenu = 51;
    static constexpr int kMessageColourMenu = 52;
    static constexpr int kMessageProviderMenu = 53;
    static constexpr int kMessagePortValue = 54;
    static constexpr int kMessageGraphicChanged = 55;
    static constexpr int kMessageColourChanged = 57;
    static constexpr int kMessageRenameEnded = 68;
    static constexpr int kMessagePortOffset = 69;
    static constexpr int kMessagePreferencesChanged = 75;
    static constexpr int kMessageBoundsAgain = 76;
    static constexpr int kMessageReveal = 101;
    static constexpr int kMessageMemoryStatistic = 104;
    static constexpr int kMessageColourEdited = 109;
    /** Broadcast after the UI editor created a control (data: the control). */
    static constexpr int kMessageControlCreated = 202;
    /** The menu tag of the UI editor's menu. */
    static constexpr int kEditMenuTag = 2147483647;

    /** A control of the view manager with the given bounds (null: empty), invisible, in edit mode, named
        "Control <id>". [main] */
    KT_ViewControl(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Unbinds every port; a control marked for disposal also leaves the timer and display chains and
        announces itself gone (message 39); it leaves the selection chain; the subtree and the following
        siblings go with it. [main] */
    ~KT_ViewControl() override;
    KT_ViewControl(const KT_ViewControl&) = delete;
    KT_ViewControl& operator=(const KT_ViewControl&) = delete;

    /** The messages of the control base (selection, disposal, prototypes, ports, slots, renaming,
        preferences, revealing), then the GUI object's handling. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;

    // Type and ports -------------------------------------------------------------------------------
    /** The type word under which the control-type registry creates the control. [any] */
    virtual const char* getTypeName() const = 0;
    /** Binds the port to the parameter (kind checked, connected at the view interface, current value
        pushed in), or unbinds it for null; a refused binding changes nothing. [main] */
    virtual void connectParameterPort(int port, KT_parameter* parameter);
    /** Rebinds bound ports to the same-named parameter of another module, for the subtree and, with the
        flag, the following siblings. [main] */
    virtual void reassignPorts(int moduleIndex, bool withSiblings);
    virtual int getNumPorts() const { return mNumPorts; }
    /** Descriptor of port i; i must be below getNumPorts. [any] */
    virtual const KT_PortDescriptor* getPortDescriptor(int i) const { return mPorts[i].descriptor; }
    /** The port whose descriptor name equals the text; null when none. [main] */
    virtual KT_ViewControlPort* findPort(const char* name);
    /** Port i; null when out of range. [main] */
    virtual KT_ViewControlPort* getPort(int i);
    /** Asks the parent to reveal this control; nothing without a parent. [main] */
    virtual void requestReveal();
    virtual void addPortListener(int port, bool add);
    /** Pointer to the engine's current value of the port's parameter (the view interface's, overwritten by
        its next call); null out of range or unbound. [main] */
    virtual const void* getPortValue(int port);
    /** The port's cached value while bound to a numeric kind (0, 1, 2, 5); else null. [main] */
    virtual void* getPortValueCache(int port);
    /** Value names of a port for keyboard stepping; null here. [main] */
    virtual KT_MenuTable* getValueNames(int port);
    /** Parameter value to control: caches numeric kinds, tells listeners (message 54), invalidates. [main] */
    virtual void setParameterValue(int port, const void* value);
    /** Control value to parameter: shows it, converts it (curve, rounding) and sends it. [main] */
    virtual void ParameterValueSet(int port, const void* value);
    /** Sends a port value through the view interface, then shows the hint; nothing when unbound. [main] */
    virtual void sendParameterValue(int port, const void* value);
    /** Fills and commits the value hint (display record 0) for a port value. [main] */
    virtual void showValueHint(int port, const void* value);
    /** The curve mapping of a value in the parameter's range (direction 1: the inverse curve), whole
        numbers for integer kinds, two decimals; unchanged when unbound. [main] */
    virtual float toParameterValue(int port, float value, int direction);
    /** The control's button-action provider; null here. [main] */
    virtual View_AbstractButtonActionProvider* getButtonActionProvider() { return nullptr; }
    /** The port's cached value as a float (a meter refreshes it first); 0 and a log line out of range. */
    virtual float getValue(int port);
    virtual float getMinValue(int port);
    virtual float getMaxValue(int port);
    /** The bound parameter; null when unbound, a log line when out of range. [main] */
    virtual KT_parameter* getParamInfo(int port);
    virtual int getNumListeners() const { return mNumListeners; }
    virtual const KT_PortDescriptor* getListenerDescriptor(int i) const { return &mListenerDescriptors[i]; }
    /** Links a listener slot to a provider port (null frees it), counting on both providers. [main] */
    virtual void setListener(int slot, KT_ViewControlPort* provider);
    /** A provider port changed; empty here. [main] */
    virtual void listenerValueChanged(int slot, const void* value);
    /** Index of the listener slot of that name; -1 when none. [main] */
    virtual int findListener(const char* name);

    // Colour and graphic slots -------------------------------------------------------------------
    virtual void setGraphic(KT_Graphic* graphic, int index);
    /** Sets colour slot index; out of range logs and changes nothing; a selected control passes the change
        by slot name to every selected control. [main] */
    virtual void setColour(KT_Colour* colour, int index);
    virtual void setGraphicForSlotName(KT_Graphic* graphic, const char* name);
    virtual void setColourForSlotName(KT_Colour* colour, const char* name);
    virtual const char* getGraphicSlotName(int i) const;
    virtual int getNumGraphicSlots() const { return mNumGraphics; }
    virtual KT_Graphic* getGraphic(int i) const;
    virtual const char* getColourSlotName(int i) const;
    virtual KT_Colour* getColour(int i) const;
    virtual int getNumColourSlots() const { return mNumColours; }
    /** Takes colours and graphics by slot name and equal properties from another control. [main] */
    virtual void copyStyleFrom(KT_ViewControl* other);

    // Input ----------------------------------------------------------------------------------------
    virtual bool acceptsDoubleClick() { return true; }
    virtual void doubleClick(vec2 point, int modifiers);
    /** Whether the control takes the click; false here. [main] */
    virtual bool mouseDown(vec2 point, int modifiers);
    virtual void mouseDrag(vec2 point, int modifiers);
    virtual void mouseUp(vec2 point, int modifiers);
    virtual void mouseCancel();
    /** Passes the wheel to the parent. [main] */
    virtual void mouseWheel(float amount, int modifiers);
    /** Opens a wheel gesture: touches the bound parameters and records their values. [main] */
    virtual void beginWheelGesture();
    /** Ends the wheel gesture: releases the parameters and commits the undo group. [main] */
    virtual void endWheelGesture();
    virtual bool acceptsMouseWheel() { return mWheelEnabled; }
    virtual bool mouseEnter(vec2 point);
    virtual void mouseMoved(vec2 point);
    virtual void mouseExit();
    /** Keyboard editing of the focused port: typing numbers or value names, steps, reset, copy and paste;
        whether the key was used. [main] */
    virtual bool handleKeyEvent(int code, int modifiers);
    /** One tick of the timer chain; empty here. [main] */
    virtual void timer();
    virtual bool isTimerClient() const { return (flags & kFlagTimerClient) != 0; }
    /** Mouse-down from the view manager: in edit mode starts a move or resize, else opens the press (host
        gestures of the automatable ports, undo records) around mouseDown; whether the control takes the
        interaction. A refusal or a throw from mouseDown ends the press at once (the throw goes on). An
        earlier press still open ends first (its host gestures ended, its undo group committed). [main] */
    virtual bool dispatchMouseDown(vec2 point, int modifiers);
    virtual void dispatchMouseDrag(vec2 point, int modifiers);
    /** Mouse-up, also for a press whose release was lost: mouseUp when enabled, then the press ends, whether
        mouseUp returns or throws. [main] */
    virtual void dispatchMouseUp(vec2 point, int modifiers);
    virtual void dispatchDoubleClick(vec2 point, int modifiers);
    /** handleKeyEvent when enabled, else false. [main] */
    virtual bool dispatchKeyEvent(int code, int modifiers);

    // Painting and chains -------------------------------------------------------------------------
    /** Paints the control (when visible and meeting the clip), its overlay, its children and its
        post-overlay; children of a non-container are painted even when it misses the clip; then the
        following siblings on request. [main] */
    virtual void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings);
    /** draw on the control and its subtree (following siblings on request), without tests. [main] */
    virtual void drawTree(KT_Context* context, bool withSiblings);
    /** The keyboard-focus mark outside edit mode; the edit frame, handles and class names in it. [main] */
    virtual void drawOverlay(KT_Context* context);
    /** The lock indicator when visible. [main] */
    virtual void drawPostOverlay(KT_Context* context);
    /** A circle (round focus) or rectangle 1 inside the bounds, filled first on request; null colours
        keep the context's colour. [main] */
    virtual void drawKeyFocus(KT_Context* context, bool fill, KT_Colour* strokeColour, KT_Colour* fillColour);
    /** For the first locked bound parameter: the "Lock" graphic fitted to the rectangle, or the text
        "locked"; nothing for containers. [main] */
    virtual void drawLockIndicator(KT_Context* context, const KT_Rect& rect);
    /** The MIDI-assignment state of the assignable parameters as a focus mark: filled with "CC set" when
        one of them has a MIDI assignment, outlined in "CC select" while one is being learned, else in
        "CC unset"; nothing without assignable parameters. [main] */
    virtual void drawMidiAssignIndicator(KT_Context* context);
    /** The bound parameters that MIDI may be assigned to, in port order. [main] */
    virtual void getAssignableParameters(std::vector<KT_parameter*>& list);
    /** The paint area for redraws: the extent in edit mode, else the paint bounds within a container
        parent. [main] */
    virtual void getClippedBounds(KT_Rect& out);
    /** Visible controls up to the z-order that are what a click at their centre reaches. [main] */
    virtual void collectVisibleControls(std::vector<KT_ViewControl*>& list, int maxZOrder);
    /** Joins or leaves the timer chain; the view manager rebuilds it before its next tick. [main] */
    virtual void setTimerClient(bool on);
    void stopTimer() { setTimerClient(false); }
    /** Appends every timer client not in edit mode, depth first over the subtree and following siblings,
        at the chain's tail. [main] */
    void collectTimerClients(KT_ViewControl**& tail);
    /** Appends every display, depth first, at the chain's tail. [main] */
    void collectDisplayControls(KT_ViewControl**& tail);
    /** Ticks this control and the chain behind it; a control met twice logs "circular timer!". [main] */
    void runTimerChain();
    KT_ViewControl* getTimerNext() const { return mTimerNext; }
    void setTimerNext(KT_ViewControl* next) { mTimerNext = next; }
    KT_ViewControl* getDisplayNext() const { return mDisplayNext; }

    // Drawing hooks --------------------------------------------------------------------------------
    virtual const KT_Rect* getPaintBounds() { return &mBounds; }
    virtual void draw(KT_Context* context);
    virtual void drawOnTop(KT_Context* context);
    virtual bool coversRect(const KT_Rect& rect);
    /** Schedules the control's area for repainting while it is visible; outside edit mode nothing for an empty
        area or one a floating control covers (unless this control or an ancestor floats). [main] */
    virtual void invalidate();
    virtual bool hasFocusHighlight() const { return mFocusHighlight; }
    virtual bool hasRoundFocus() const { return false; }
    /** Whether the keyboard may focus the control: port 0 bound to an editable number. [main] */
    virtual bool acceptsKeyFocus();
    /** Shows the value hint of port 0's engine value. [main] */
    virtual void showFocusValue();
    /** When true at registration the view manager hands every key to this control first. [main] */
    virtual bool capturesKeyboard() { return false; }
    virtual KT_Context* getOffScreenContext() { return nullptr; }

    // Tree, visibility and geometry ---------------------------------------------------------------
    /** Shows or hides the control on the layers it shares with the mask (children follow), the following
        siblings too with the flag; then invalidates. [main] */
    virtual void setVisible(bool visible, int layers, bool withSiblings);
    /** The visible flag; for interaction also false while excluded (edit-state bit 25). [main] */
    virtual bool isVisible(bool forInteraction) const;
    virtual void revealChild(KT_ViewControl* child);
    /** When not visible, asks the parent to reveal it (message 101). [main] */
    virtual void reveal();
    /** Moves the control and its subtree (following siblings, selected controls on request). [main] */
    virtual void moveBy(bool withSiblings, bool withSelected, float dx, float dy);
    /** Moves the origin onto the point. [main] */
    virtual void moveByVector(vec2 point, bool withSelected);
    /** Gives the control a new size, its position kept (layouts size their children). [main] */
    void setSize(float width, float height);
    /** Changes the size alone: no redraw, no bounds notification (a collapsing pane resizes its parent). */
    void resizeInPlace(float width, float height) { mBounds.w = width, mBounds.h = height; }
    /** Moves the edges outward by the amounts (no size below 6), the selected controls too on request. */
    virtual void changeBounds(bool withSelected, float left, float top, float right, float bottom);
    /** Scales sizes and child offsets. [main] */
    virtual void scaleBy(bool withSiblings, bool withSelected, float sx, float sy);
    /** After every change of position or size; empty here. [main] */
    virtual void boundsChanged();
    /** Sends a message from every selected control, from this one on, to the target. [main] */
    virtual void selectionMessage(KT_Object* target, int message, int value, void* data);
    virtual void zOrderListChanged(KT_ViewControl** list);
    virtual void preferencesRefreshed();
    /** The control a click at the point reaches (best: the best earlier sibling so far). [main] */
    virtual KT_ViewControl* findControlAt(vec2 point, bool relative, KT_ViewControl* best);
    virtual KT_ViewControl* findPreviousSiblingAt(vec2 point);
    /** The first control overlapping the rectangle, deepest first. [main] */
    virtual KT_ViewControl* intersects(const KT_Rect& rect, bool relative);
    /** Adds a child on the given layers (offsetByParent: its bounds were relative to this control). */
    virtual void addControl(KT_ViewControl* child, int layers, bool offsetByParent);
    /** Shows the text on the control's attached label; nothing without one. [main] */
    virtual void setLabelText(const char* text);
    /** Creates the attached label: the control's name, a child placed by code >> 8 (horizontal x 6 +
        vertical, as moveTo), in edit mode and visible; nothing when the view manager makes no label. */
    virtual void createLabel(int code);
    /** The attached label's text (a non-container whose first child is a label), or a label's own text;
        null otherwise. [main] */
    virtual const char* getLabel();
    virtual void setLayerMask(int mask) { mLayerMask = mask; }
    virtual int getLayerMask() const { return mLayerMask; }
    virtual bool isContainer() const { return mIsContainer; }
    /** Whether the setup reader resolves names inside this control first (layout containers, racks, the
        root view). [main] */
    virtual bool isNamingScope() const { return false; }
    virtual int getNumLayers() const { return mNumLayers; }
    virtual int getCurrentLayer() const { return mCurrentLayer; }
    virtual void selectLayer(int layer);
    virtual const char* getLayerName(int layer);
    virtual void selectNextLayer();
    virtual int getZOrder() const { return mZOrder; }
    virtual void setZOrder(int z) { mZOrder = z; }
    /** Adds the origin to the position, the subtree becoming absolute. [main] */
    virtual void translate(vec2 origin);
    /** Aligns the control against the rectangle (code: horizontal x 6 + vertical). [main] */
    virtual void moveTo(const KT_Rect& rect, int alignment, bool withSelected);
    /** The bounds (hit tests, invalidation and layout read these). [any] */
    virtual const KT_Rect* getPosition() const { return &mBounds; }
    /** The bounds for writing directly, no resize operation running (animations size with it). [main] */
    KT_Rect& boundsForWriting() { return mBounds; }
    /** Copies the bounds; floating controls may answer a larger area. [main] */
    virtual void getBounds(KT_Rect& out) const { out = mBounds; }
    virtual float getRelativeX() const;
    virtual float getRelativeY() const;
    /** The bounds, united with rect and the following siblings when accumulating; in edit mode with the
        children. [main] */
    virtual void getExtent(KT_Rect& rect, bool accumulate);

    // Edit state -----------------------------------------------------------------------------------
    /** Enters or leaves edit mode here, in the subtree and on the following siblings. [main] */
    virtual void setEditMode(bool on);
    virtual void setEditState(int state) { mEditState = state; }
    virtual int getEditState() const { return mEditState; }
    virtual void printSelection();
    virtual KT_ViewControl* getNextSelected() const { return mNextSelected; }
    virtual bool isSelected() const { return (mEditState & kEditSelected) != 0; }
    /** Walks the subtree and the following siblings: clears the marks first on request, selects the target
        (refreshing the inspector), sets the inside mark below a selected control, and appends every
        selected control that is not inside another one at the chain's tail. [main] */
    virtual void setSelection(KT_ViewControl**& tail, KT_ViewControl* target, bool insideSelected, bool clearFirst);
    /** Shows this control in the skin editor's colour, graphic, parameter and property panels. [main] */
    virtual void updateInspector();
    /** A copy made by the control's creator at its relative position plus the offset, in the parent (null:
        this control's parent): slots, edit state, edit flags, properties, bindings (by the view manager's
        clone settings), children and class settings; it takes over the selection and has this control as
        its prototype. With siblings the following siblings are copied too, and the controls selected
        after this one always. Null when the control cannot be made. [main] */
    virtual KT_ViewControl* clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy);
    /** Appends every control of exactly that type name, this one first, then the subtree and the
        following siblings. [main] */
    virtual void collectControlsOfType(const char* typeName, std::vector<KT_ViewControl*>& list);
    /** The nearest ancestor of type "Rack"; null when an ancestor without type name comes first. [main] */
    KT_ViewControl* findParentRack() const;
    /** In edit mode: the bounds hint (display record 1). [main] */
    virtual void showBoundsHint();
    /** Records edit undo steps (0 resize, 1 move, 4 delete) for this control, its descendants or
        following siblings on request, and every selected control after it. [main] */
    virtual void addEditUndo(const char* name, int type, bool withChildren, bool withSiblings);
    /** Records the deletion; the control leaves the tree when the step is committed. [main] */
    virtual void deleteWithUndo();
    /** Sets or clears the disposal mark of the subtree (and the following siblings on request). [main] */
    virtual void setDisposeFlag(bool on, bool withSiblings);
    virtual void setPrototype(KT_ViewControl* prototype) { mPrototype = prototype; }
    virtual KT_ViewControl* getPrototype() const { return mPrototype; }
    /** Called by setProperty after a property record was applied; empty here. [main] */
    virtual void propertyChanged(const char* name);
    virtual int getLastModifiers() const { return mLastModifiers; }
    virtual bool acceptsMidiLearnClick() { return false; }
    void getPreferences(std::vector<KT_PreferenceDeclaration>& declarations) override;
    void notifyPreferenceChanged(const char* name, const char* value) override;
    bool isListeningTo(const char* name) override;
    /** Stores the defaults of the declared preferences that have no value yet (kind 0 per control, 1
        otherwise), lists each declaration once in registered, hands the choices to the view manager and
        listens where the control asks to; then the subtree, the following siblings with the flag. [main] */
    virtual void registerPreferences(bool withSiblings, std::vector<KT_PreferenceDeclaration>& registered);
    /** Stops listening to the declared preferences, logging each; the subtree and siblings likewise. */
    virtual void unregisterPreferences(bool withSiblings);
    virtual bool isEnabled() const { return mEnabled; }
    virtual void setEnabled(bool enabled);

    // Setup script and menus ------------------------------------------------------------------------
    /** The CONTROL record, the colour and graphic slot records and the PARAMETER records of the bound
        ports; a control without a type name only notes itself on standard output. [main] */
    virtual void outputSetup(std::FILE* file);
    /** outputSetup here and over the subtree of a mutable control, then over the following siblings. */
    virtual void outputSetupTree(std::FILE* file);
    /** Applies one PARAMETER record: binds the named port to the module's parameter with the named value
        converter (none for null); a wrong port or missing parameter is logged and changes nothing. [main] */
    virtual void connectParameter(const char* port, const char* module, const char* parameter,
        const char* valueString);
    /** The prototype record, the listener records and the property table's records (numbers and booleans
        only when not default, texts always); nothing without a file. [main] */
    virtual void outputProperties(std::FILE* file);
    /** outputProperties here and over the subtree of a mutable control, then over the following
        siblings. [main] */
    virtual void outputPropertiesTree(std::FILE* file);
    /** Applies one PROPERTY record: a colour or graphic slot, the table's entries of that name, or (in edit
        mode) the prototype; then propertyChanged. [main] */
    virtual void setProperty(const char* name, int id, const char* value);
    /** Locks or unlocks every lockable parameter bound to the control through the view interface (an
        unbound port or one that cannot lock is logged and skipped), then invalidates. [main] */
    virtual void toggleLock(bool lock);
    /** Copies the subclass's settings into its clone; nothing here. [main] */
    virtual void copySettingsTo(KT_ViewControl* target);
    /** The UI editor's menu (in edit mode only): create control, parameters, listeners, graphics, colours,
        layer mask, layers, size to fit, template, order, lock, rename and select children. With ownMenu the
        menu is opened with the control's name and popped up, and its result returned; else true. [main] */
    virtual bool performEditMenu(vec2 point, bool ownMenu);
    /** The control's own items of the UI editor's menu as actions of a menu model; none here. [main] */
    virtual void addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers);
    /** A chosen entry of a menu the control opened (index 0: none chosen): the context commands (menu 0)
        and the UI editor's commands (kEditMenuTag); whether it was used. [main] */
    virtual bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item);
    /** The lock, MIDI-learn and wheel items of the first 20 ports' parameters into a flat menu. [main] */
    virtual void addMIDIandLockMenu(int menu);
    /** The same items as actions of a menu model. [main] */
    virtual void addMIDIandLockMenuToMenu(KT_Menu::Menu* menu);
    /** Whether a dragged modulation source (kind 0) fits a port's parameter. [main] */
    virtual bool acceptsModSource(int kind, const char* name, const int* sourceRecord);
    /** Whether a dragged meta source (kind 1) fits a port's parameter. [main] */
    virtual bool acceptsMetaSource(int kind, const char* name, const int* sourceRecord);
    /** Sets the first port parameter that takes the modulation source to its index. [main] */
    virtual void assignModSource(int kind, const char* name, const int* sourceRecord);
    /** The port parameter a meta source would drive; null when none. [main] */
    virtual KT_parameter* findMetaTargetParameter(int kind, const char* name, const int* sourceRecord);
    /** setColour, and the view manager remembers the colour as the edited one. [main] */
    virtual void setEditedColour(KT_Colour* colour, int index);

    // Menu building blocks -------------------------------------------------------------------------
    /** Lock item, then (unless the editor has a "MidiLearnPane" or nothing is learnable) the MIDI-learn
        items and the wheel item, into flat menu `menu`. [main] */
    static void addMIDIandLockMenuItems(int menu, KT_ViewMan* viewMan, KT_parameter** list, int count);
    /** The same decisions as actions of a menu model; the lock actions call the control's toggleLock. */
    static void addMIDIandLockMenu(KT_Menu::Menu* menu, KT_ViewMan* viewMan, KT_ViewControl* control,
        KT_parameter** list, int count);
    /** "MidiLearn" and "MidiUnLearn" items (or submenus for several parameters), no separators. [main] */
    static void addMIDILearnMenuItems(int menu, KT_ViewMan* viewMan, KT_parameter** list, int count);
    /** The MIDI-learn items of getAssignableParameters. [main] */
    void addAssignableMIDILearnMenu(int menu);
    /** An "assign to" submenu of the meta sources for every meta-assignable port. [main] */
    void addMetaAssignMenu(int menu);
    void addMetaAssignMenu(KT_Menu::Menu* menu);
    /** "Attach Pane": the host's other panes with two layers or more; a choice stores the pane. [main] */
    void addAttachPaneMenu(KT_Menu::Menu* menu, KT_View_Pane** target);
    /** "Value To String": the registered converters for port 0 (generic when it has none). [main] */
    void addValueToStringEditMenu(KT_Menu::Menu* menu);
    /** A submenu of the converters for one port: "None" (noneId), then each converter (command 16). */
    void addValueToStringMenu(int port, const char* title, int noneId);
    /** "none", then the editable graphics grouped by path (path 0 left out), sorted. [main] */
    void addGraphicsMenu(KT_Menu::Menu* menu, const std::function<void(KT_Graphic*)>& callback,
        KT_Graphic* current, bool enabled);
    /** The view manager's translation of the text. [main] */
    std::string translate(const char* text);
    static int getEditMenuSetting() { return sEditMenuSetting; }
    static void setEditMenuSetting(int setting) { sEditMenuSetting = setting; }

    // Non-virtual ---------------------------------------------------------------------------------
    /** Records a "Change Parameter" step for the port; false when the port's parameter takes none. */
    bool addParameterUndo(int port);
    /** The edit-mode handle at the point: 0 top-left ... 7 left middle, -1 in the body or outside. [any] */
    static int handleAt(const KT_Rect& bounds, vec2 point);
    /** The drag bits of handle 0 to 7. [any] */
    static int handleDragBits(int handle);
    KT_ViewMan* getViewManager() const { return mView; }
    void setNextSelected(KT_ViewControl* next) { mNextSelected = next; }
    KT_ViewControl* parentControl() const;
    /** The cell other controls' references read this control through; it is cleared when the control is
        deleted. Made on first use. [main] */
    const std::shared_ptr<KT_ViewControl*>& lifeAnchor();
    KT_ViewControl* nextControl() const;
    KT_ViewControl* firstChildControl() const;
    bool isEditModeOn() const { return (mEditState & kEditMode) != 0; }
    bool isDisposed() const { return (mEditState & kEditDisposed) != 0; }
    bool isMouseDown() const { return mMouseIsDown; }
    bool isWheelGestureOpen() const { return mWheelGestureOpen; }
    KT_ControlCreator getCreator() const { return mCreator; }
    void setWheelEnabled(bool enabled) { mWheelEnabled = enabled; }
    void setKeyFocusPort(int port) { mKeyFocusPort = static_cast<uint8_t>(port); }
    /** Clears the keyboard typing shared by all controls. [main] */
    static void resetTyping();
    /** Records the control whose name the in-place editor is about to change, with its name now; message
        68 then checks the new name. [main] */
    static void beginRenaming(KT_ViewControl* control);

protected:
    /** Takes the class descriptor: flags, colour and graphic slots filled with the "default<slot>" objects,
        unbound ports, free listener slots. [main] */
    void initSlots(const KT_ControlClassDescriptor& descriptor);
    /** Message 53: offers this control's ports that fit the sender's listener slot as menu items. */
    void offerPortsToListener(KT_ViewControl* listener, int slot, int menu);
    /** Message 75: hands every declared preference that has a value to the control, then refreshes it. */
    void refreshPreferences();
    /** Whether the port index is in range; else logs the message (port, name) with a backtrace. */
    bool portInRange(int port, const char* message);
    /** Fills display record 1 with the bounds and commits it with the state. */
    void commitBoundsHint(bool state);
    /** Edit-mode drag: moves or resizes the selected controls. */
    void editDrag(vec2 point);
    /** The keyboard editing of integer and float parameters without value names. */
    bool handleNumberKey(int code, int modifiers, KT_parameter* parameter);
    bool handleNamedValueKey(int code, int modifiers, KT_parameter* parameter, KT_MenuTable* names);
    bool handleReferenceKey(int code, int modifiers, KT_parameter* parameter);
    /** Applies a keyboard value through ParameterValueSet, recording the run's undo step first. */
    void applyKeyValue(KT_parameter* parameter, float value);
    void setGestures(bool begin, bool automatableOnly);
    /** The one end of every press: the host gestures dispatchMouseDown began end, the control is no longer
        mouse down and the view manager's undo group is committed (dropped when nothing changed). Nothing
        when no press is open, so a press ends once however many ways try to end it. */
    void endPress();
    /** The parameters of the first 20 ports, null for unbound ones. */
    std::vector<KT_parameter*> collectMenuParameters();
    /** Command 29: the meta assignment of a port's parameter to a source; false (logged) for a bad port. */
    bool assignMetaFromMenu(int port, int source);
    /** The UI editor's commands of handleMenuItem. */
    bool handleEditCommand(vec2 point, int command, int value, const KT_MenuItem* item);
    /** The start of every performEditMenu: with ownMenu a new UI editor menu headed by the control's name.
        False without a view manager: there is no menu to add to. */
    bool beginEditMenu(vec2 point, bool ownMenu);
    /** The end of every performEditMenu: with ownMenu the menu pops up and whether an entry was chosen
        is answered; true otherwise. */
    bool endEditMenu(bool ownMenu);
    /** The items of performEditMenu in edit mode. */
    void addEditorMenuItems();
    /** "Parameters": per port the acceptable parameters by module, one module at a time when the menu
        would grow too large. */
    void addParameterMenu(int modules);
    /** "Colours": per slot the view manager's colours, sorted, in "Standard", "Default" or the slot's
        menu. */
    void addColourMenu();
    /** Command 1: a control of the registered type at the point, as this control's last child. */
    void createChildControl(vec2 point, const KT_ControlTypeRecord* type);
    /** The meta sources (name, whether one of its slots targets the port's parameter) of one port. */
    struct MetaChoices {
        int port;
        std::vector<std::pair<std::string, bool>> sources;
    };
    /** The meta choices of every meta-assignable port; none without meta sources. */
    std::vector<MetaChoices> collectMetaChoices();
    /** Whether any port's parameter takes source index of the family (flag 0x10 modulation, 0x8 meta). */
    bool anyPortTakes(uint32_t familyFlag, int index);
    static inline int sEditMenuSetting = 0;

    KT_ViewMan* mView = nullptr;
    int mInvalidateCount = 0;
    KT_Rect mBounds;
    int mLayerMask = -1;
    uint8_t mNumLayers = 0;
    uint8_t mCurrentLayer = 0;
    uint8_t mKeyFocusPort = 0;
    bool mFocusHighlight = false;
    bool mMouseIsDown = false;
    /** The parameters whose host gesture the open press began, to end just those. */
    std::vector<int> mPressGestures;
    bool mWheelGestureOpen = false;
    bool mInDoubleClick = false;
    bool mWheelEnabled = false;
    bool mVisible = false;
    bool mInTimer = false;
    bool mIsContainer = false;
    KT_ViewControl* mTimerNext = nullptr;
    KT_ViewControl* mDisplayNext = nullptr;
    vec2 mMouseDownPoint;
    int mLastModifiers = 0;
    int mZOrder = 0;
    const char (*mGraphicSlotNames)[32] = nullptr;
    KT_Graphic** mGraphics = nullptr;
    const char (*mColourSlotNames)[32] = nullptr;
    KT_Colour** mColours = nullptr;
    KT_ViewControlPort* mPorts = nullptr;
    KT_ViewControlPort** mListeners = nullptr;
    const KT_PortDescriptor* mListenerDescriptors = nullptr;
    uint8_t mNumGraphics = 0;
    uint8_t mNumColours = 0;
    uint8_t mNumPorts = 0;
    uint8_t mNumListeners = 0;
    KT_ViewControl* mNextSelected = nullptr;
    int mEditState = kEditMode;
    KT_Rect mDragStartBounds;
    KT_ControlCreator mCreator = nullptr;
    KT_ViewControl* mPrototype = nullptr;
    bool mEnabled = true;
    std::shared_ptr<KT_ViewControl*> mAnchor;
};

/** A reference to another control (a client pane, a master) that reads as null once that control is
    deleted, as every control is when the skin is reloaded. Main thread only. */
template <class T>
class KT_ControlRef {
public:
    KT_ControlRef() = default;
    KT_ControlRef(T* control) { reset(control); }
    void reset(T* control = nullptr)
    {
        if (control)
            mAnchor = control->lifeAnchor();
        else
            mAnchor.reset();
    }
    T* get() const { return mAnchor && *mAnchor ? static_cast<T*>(*mAnchor) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::shared_ptr<KT_ViewControl*> mAnchor;
};
