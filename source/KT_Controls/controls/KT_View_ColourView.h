#pragma once
// The editor's colour editor: a swatch of the colour it edits (a named colour
// of the view manager, or a gradient whose child colours are its further
// elements), four listener slots through which other controls drive and follow
// red, green, blue and alpha, and the messages that tell the editor about
// selections (108, 109) and changes (57). Its context menu creates, copies,
// renames and deletes colours and exchanges them with the clipboard as
// hexadecimal text; every value, name or state change goes to the undo history.
// In main-editor mode it shows draggable handles for a gradient's elements, a
// palette of every editable colour beside itself and one row of channel
// sliders per element. Main thread only.

#include "KT_PaletteClient.h"
#include "KT_ViewControl.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class KT_ColourSwatch;
class KT_Colour_ChangeUndo;

class KT_View_ColourView : public KT_ViewControl, public iPaletteClient {
public:
    static constexpr const char* kTypeName = "ColourView";
    enum { kSlotRed = 0, kSlotGreen, kSlotBlue, kSlotAlpha, kNumListenerSlots };
    // Messages.
    static constexpr int kMessageColourOffered = 58;  // data: the int menu number; sender: the colour
    static constexpr int kMessageColourSelected = 108; // value -1 from a view; >= 0 a control asking for 109
    static constexpr int kMessageColourChosen = 109;   // to the linked control: its value, the colour
    // Menu commands.
    static constexpr int kCommandSelectColour = 18;
    static constexpr int kCommandReference = 7;
    static constexpr int kCommandMainEditor = 65541;
    static constexpr int kTextRequestRename = 32;
    // Palette item ids.
    enum { kItemEditable = 0, kItemDefault, kItemFull, kItemAlpha, kItemSingle, kItemGradient, kItemMini,
        kItemLabels, kNumToggleItems };
    static constexpr int kItemNewColour = 99;
    static constexpr int kFirstColourItem = 100;
    static constexpr int kNumColourItems = 256;
    /** Sliders of the edit mode: a row of five per element, 18 pixels apart, up to row 16. */
    static constexpr int kSlidersPerRow = 5;
    static constexpr int kMaxSliderRows = 16;
    static constexpr float kSliderSpacing = 18;
    static constexpr int kWheelSkipLimit = 300;

    /** Opens the palette swatches' menu on a right click. */
    class ColourPaletteMousing final : public iPaletteMouseHandler {
    public:
        ColourPaletteMousing(KT_ViewMan* viewMan, KT_View_ColourView* view)
            : mViewMan(viewMan)
            , mView(view)
        {
        }
        /** A right click (modifier 2) on a colour item. [main] */
        bool acceptsMouseDown(vec2 point, int modifiers, PaletteItem* item) override;
        /** The swatch menu: "Copy Hex", "Paste Hex" (one "Paste Element n" per element of a gradient),
            "Delete" for a mutable colour; never keeps the mouse. [main] */
        bool handleMouseDown(vec2 point, int modifiers, PaletteItem* item) override;
        void handleMouseDrag(vec2) override {}
        void handleMouseUp(vec2) override {}

    private:
        KT_ViewMan* mViewMan;
        KT_View_ColourView* mView;
    };

    KT_View_ColourView(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_ColourView() override;
    /** Binds the creator to the "ColourView" row of the control-type registry. [main] */
    static void registerType();

    // Control base ------------------------------------------------------------------------------------
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Slots 0 to 3 set red, green, blue or alpha of the edited colour; then a redraw. [main] */
    void listenerValueChanged(int slot, const void* value) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    /** The next (positive) or previous colour of the view manager's list, wrapping to the first. [main] */
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2) override { return true; }
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    void timer() override {}
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** The base's lines, then "editColour" and "MainEditor". [main] */
    void outputProperties(std::FILE* file) override;
    /** "editColour" (a colour name) and "MainEditor" (any value turns the mode on). [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** With a colour selects it (palette refreshed); null makes, registers and selects a new one. [main] */
    void setEditedColour(KT_Colour* colour, int index) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;
    void addEditMenuItems(KT_Menu::Menu* menu, vec2 point, int modifiers) override;

    // Palette client -----------------------------------------------------------------------------------
    /** Fills the colour items from the current colours and the filter and size flags. [main] */
    void setupPaletteItems() override;
    void paletteItemClicked(int id, int value, int modifiers) override;
    /** Creates the palette beside the view once, unless the skin has one ("*i*ColPalette"). [main] */
    void createPalette(float x, float y, float width, float height);

    // Colours ------------------------------------------------------------------------------------------
    /** Makes the colour (null: none) the edited one and tells the editor. [main] */
    void selectColour(KT_Colour* colour, bool refreshPalette);
    /** Pushes the edited colour to the listening controls, the value display and the editor; in main-editor
        mode lays out the workbench. Nothing without an edited colour. [main] */
    void syncEditedColour();
    /** Hue, saturation and value of the colour, its elements and the colours after it. [main] */
    static void refreshHSV(KT_Colour* colour);
    /** "RGBA: " and the packed value in hexadecimal, each channel taken within 0 to 1. [any] */
    static std::string displayValue(const KT_Colour& colour);

    // Commands -----------------------------------------------------------------------------------------
    void newColour();
    void newGradient();
    void duplicateColour();
    /** Asks for a new name of the edited colour; the entered name replaces it as one undo step. [main] */
    void renameColour();
    /** Marks a mutable colour and its elements deleted (transparent black, immutable, not editable). [main] */
    void deleteColour(KT_Colour* colour);
    void addGradientElement(float location);
    /** Reorders the edited gradient's values by location (stable); no undo step. [main] */
    void sortGradientElements();
    void copyHex(KT_Colour* colour);
    void pasteHex(KT_Colour* colour);
    int performContextMenu(vec2 point, int modifiers);

    // Handles ------------------------------------------------------------------------------------------
    /** Whether a gradient is edited in main-editor mode with the mouse inside. [main] */
    bool isHandleMode() const;
    /** The rectangle that maps locations: the bounds, inset for the handles in handle mode. [main] */
    KT_Rect getStrip() const;
    /** The location of the point over the strip, within 0 to 1. [main] */
    float locationAt(vec2 point) const;
    /** The handle centres in handle mode; empty otherwise. [main] */
    const std::vector<vec2>& layoutElementHandles();
    /** The nearest handle strictly within radius + 4 (the lowest index on ties), -1 when none. [main] */
    int hitHandle(vec2 point);

    KT_Colour* getEditedColour() const { return mEditedColour; }
    KT_ViewControl* getLinkedControl() const { return mLinkedControl.get(); }
    int getLinkId() const { return mLinkId; }
    bool isMainEditor() const { return mMainEditor; }
    void setMainEditor(bool on) { mMainEditor = on; }
    bool isHsvMode() const { return mHsvMode; }
    int getHoverElement() const { return mHoverElement; }
    int getDragElement() const { return mDragElement; }
    bool isMouseInside() const { return mMouseInside; }
    bool largeSwatches() const { return mLargeSwatches; }
    bool showsLabels() const { return mShowLabels; }
    /** The six filters in item order: editable, default, full, alpha, single, gradient. */
    std::array<bool, 6> getFilters() const
    {
        return { mFilterEditable, mFilterDefault, mFilterFull, mFilterAlpha, mFilterSingle, mFilterGradient };
    }
    ColourPaletteMousing* getPaletteMousing() const { return mPaletteMousing.get(); }
    /** The colours the menus list: registered, mutable, editable, not elements, sorted by name. [main] */
    std::vector<KT_Colour*> listedColours() const;
    /** Whether the name starts with "default" or "WireC" (case-sensitive). [any] */
    static bool isDefaultName(const char* name);

private:
    void buildPaletteItems();
    bool listenerConnected(int slot) const;
    /** Message 108 with the colour, unless slot 0 is connected or main-editor mode is on. */
    void announceSelection(KT_Colour* colour);
    void tellLinkedControl(KT_Colour* colour);
    void commitDisplay(KT_Colour* colour);
    void layoutWorkbench();
    KT_Colour* wheelStep(KT_Colour* from, int direction) const;
    KT_ColourSwatch* swatchFor(PaletteItem& item);
    void sizeSwatch(PaletteItem& item);
    void drawElementHandles(KT_Context* context);
    /** Applies a confirmed rename: refused (logged) for names holding "'". */
    void finishRename(bool cancelled);

    vec2 mMenuPoint;
    KT_Colour* mEditedColour = nullptr;
    KT_ControlRef<KT_ViewControl> mLinkedControl;
    int mLinkId = 0;
    bool mHsvMode = false;
    bool mMainEditor = false;
    bool mFilterEditable = false;
    bool mFilterDefault = false;
    bool mFilterFull = false;
    bool mFilterAlpha = false;
    bool mFilterSingle = false;
    bool mFilterGradient = false;
    bool mLargeSwatches = true;
    bool mShowLabels = true;
    bool mMouseInside = false;
    vec2 mMousePoint;
    int mHoverElement = -1;
    int mDragElement = -1;
    std::vector<vec2> mHandleCentres;
    float mHandleRadius = 6;
    float mHandleLineWidth = 1.5f;
    std::unique_ptr<ColourPaletteMousing> mPaletteMousing;
    std::vector<std::unique_ptr<KT_ColourSwatch>> mSwatches;
    // A rename in progress: the colour, its record (handed over once the name is entered) and the buffer.
    KT_Colour* mRenamed = nullptr;
    std::unique_ptr<KT_Colour_ChangeUndo> mRenameUndo;
    char mRenameBuffer[32] = {};
};
