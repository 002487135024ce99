#pragma once
// The module grid: the modules of a modular patch in lanes (audio channels,
// columns) and slots (processing positions, rows). The whole layout arrives in
// one 780-byte data parameter, the grid block; the control keeps a checked
// copy, tells the engine and its client racks which modules are present,
// active and selected, and sends edited blocks back. Main thread only.

#include "KT_DragDrop.h"
#include "KT_FontControl.h"
#include "KT_View_Groups.h"
#include "KT_View_ModuleSelector.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class KT_View_Rack;
class KT_View_StackedRack;
namespace KT_Menu {
class Menu;
}

/** The grid block exchanged with the engine, read and written field by field. */
struct GridStructure {
    static constexpr uint32_t kTag = 0x47524944; // 'GRID'
    static constexpr int kMaxLanes = 4;
    static constexpr int kMaxSlots = 16;
    static constexpr int kBytes = 780;
    static constexpr int kObjectsOffset = 12;
    static constexpr int kObjectBytes = 12;
    static constexpr int kNameBytes = 8;

    struct ModuleCoord {
        int32_t slot = -1;
        int32_t lane = -1;
        bool operator==(const ModuleCoord&) const = default;
    };

    /** One module record: a name of at most 7 characters (empty: no module) and its flag word. */
    struct Object {
        char name[kNameBytes] {};
        uint32_t flags = 0;
        /** The name, read within its 8 bytes whether or not a zero ends it. */
        std::string getName() const;
        void setName(const std::string& text);
        bool isEmpty() const { return name[0] == 0; }
    };

    uint32_t tag = 0;
    int32_t numLanes = kMaxLanes;
    int32_t numSlots = kMaxSlots;
    std::array<Object, kMaxSlots * kMaxLanes> objects {};

    /** The record of a slot and lane; slot -1 is the grid's input row and slot numSlots its output row
        (records of the editor's own). Null outside. */
    const Object* getObject(ModuleCoord coord) const;
    Object* getObject(ModuleCoord coord);
    /** Reads a block of kBytes; false (nothing changed) for another tag or counts outside 1..4 lanes and
        0..16 slots. */
    bool read(const uint8_t* block, std::string* error);
    /** The block as the engine keeps it. */
    std::array<uint8_t, kBytes> write() const;

private:
    std::array<Object, kMaxLanes> inputRow {};
    std::array<Object, kMaxLanes> outputRow {};
    friend class KT_View_Grid;
    void makePseudoRows();
};

/** Flag bits of a module record. */
namespace KT_GridFlags {
constexpr uint32_t kActive = 0x1;
constexpr uint32_t kHidden = 0x2;
constexpr uint32_t kGenerator = 0x4;
constexpr uint32_t kAdd = 0x8;
constexpr uint32_t kNoInput = 0x10;
constexpr uint32_t kNoOutput = 0x20;
constexpr uint32_t kMultiChannelIn = 0x40;
constexpr uint32_t kInputAChannel = 0xf00;
constexpr uint32_t kInputASame = 0x1000;
constexpr uint32_t kSideChain = 0x2000;
constexpr uint32_t kInputBChannel = 0x3c000;
constexpr uint32_t kInputBSame = 0x40000;
constexpr uint32_t kClickToggle = 0x80000;
constexpr uint32_t kNumberedName = 0x100000;
constexpr uint32_t kTwoInputs = 0x200000;
constexpr uint32_t kFourInputs = 0x800000;
constexpr int kNumOutputsBit = 24;

int numInputs(uint32_t flags);
int numOutputs(uint32_t flags);
/** The lane a one-hot channel field names, -1 for any other pattern. */
int channelLane(uint32_t field);
/** The lane input i reads; -1 for none. */
int inputSourceLane(uint32_t flags, int input);
/** The lane the side-chain input reads; -1 for none. */
int sideChainSourceLane(uint32_t flags);
} // namespace KT_GridFlags

class KT_View_Grid : public KT_FontControl,
                     public KT_View_ModuleSelector::Delegate,
                     public KT_DragDrop::Receiver,
                     public KT_View_Groups::Delegate {
public:
    static constexpr const char* kTypeName = "Grid";
    static constexpr int32_t kParameterType = 0x504;
    static constexpr int kMessageSelection = 79;

    /** A pin: a module coordinate and an input or output number. */
    struct PinRef {
        GridStructure::ModuleCoord coord;
        int pin = 0;
        bool operator==(const PinRef&) const = default;
    };

    /** Edit-menu commands of the "Attach" submenus. */
    static constexpr int kCommandAttach = 16;
    static constexpr int kCommandAttachModRack = 28;
    static constexpr int kMessageLayerShown = 46;
    static constexpr int kMessagePresetChanged = 71;
    static constexpr int kMessageViewInitialized = 75;
    static constexpr int kMessageModulesChanged = 204;

    KT_View_Grid(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Binds the creator to the "Grid" row of the registry (200 × 100). [main] */
    static void registerType();
    const char* getTypeName() const override { return kTypeName; }

    /** The grid's own 16 records (no font records). [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The control writer, "ModuleWitdh" and "ModuleHeight" always, then one line per linked client. [main] */
    void outputProperties(std::FILE* file) override;
    /** The control reader; the five client names are looked up in the whole control tree. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** The control's entries and the six "Attach" submenus. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** Attach commands 16 and 28 of the edit menu; other items as the control. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** 46 re-lays out the modulation rack, 71 ends the selection, 75 sizes automatically and reads the
        modulation rack's order, 204 updates the clients; then the control. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;

    /** Port 0: takes a grid block (see the class comment); other ports do nothing. [main] */
    void setParameterValue(int port, const void* value) override;

    /** The source of an input (pin reference of the input, the lane it reads); none when nothing feeds it.
        [main] */
    std::optional<PinRef> findSource(PinRef input, int sourceLane, bool isEffect) const;

    void selectModule(const std::string& name, bool additive);
    void deselectModule(const std::string& name);
    using KT_ViewControl::isSelected; // the base's forms stay callable beside this one
    bool isSelected(const std::string& name) const;
    /** Refills the stacked rack and the modulator rack for the view mode and lane. [main] */
    void updateClients(int lane);
    /** Appends the modulators of a module (depth first, first seen), with an optional lane filter. [main] */
    void collectModulators(int moduleIndex, std::vector<std::string>& list, std::optional<int> laneFilter);
    void toggleModule(GridStructure::Object& record, bool additive);
    void hideModule(GridStructure::Object& record);
    /** The channel items of one input: the texts, then "same", checked from the record's flags now. [main] */
    void addChannelMenu(KT_Menu::Menu& menu, int count, int input, int ownLane,
        const std::array<std::string, 4>& texts, GridStructure::Object& record);
    /** Sends the edited copy to the engine (and back through setParameterValue). [main] */
    void commit();

    // The module selector and the groups view: their delegate operations.
    void moduleChosen(int index) override;
    void groupsChanged() override;
    const std::vector<std::string>& getSelectedModules() override { return selection; }
    void selectGroup(int index) override;
    void clearGroupSelection() override;
    std::optional<int> getSelectedGroup() override { return groupHighlight; }

    // Layout and drawing.
    float lanePitch() const { return moduleWidth + distanceH; }
    float slotPitch() const { return moduleHeight + 2 * pinWidth + distanceV; }
    /** The top-left corner of a module's body; slot -1 sits above the control, slot numSlots at its
        bottom edge. [main] */
    vec2 moduleOrigin(GridStructure::ModuleCoord coord) const;
    KT_Rect moduleBody(GridStructure::ModuleCoord coord) const;
    /** The outer end of pin i of n on a module at origin. [main] */
    vec2 pinPosition(vec2 origin, int i, int n, bool input) const;
    /** The background, edge pins, modules, wires and the floating dragged module. [main] */
    void draw(KT_Context* context) override;

    // Mouse, menus and drops: presses select, drags move (one lane) or swap (several lanes), a double click
    // switches a module, Control-clicks open the slot or install menu, module names and module presets drop
    // onto cells. A grid without slots takes no press, drag or drop.
    static constexpr int kCommandSlot = 5;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void doubleClick(vec2 point, int modifiers) override;
    /** The cell under a point, clamped into the grid. [main] */
    GridStructure::ModuleCoord cellAtPoint(vec2 point) const;
    /** The top-left corner of a cell as the hit test sees it. [main] */
    vec2 cellCorner(GridStructure::ModuleCoord cell) const;
    /** The channel items, "active", "remove", the client views and "Dump DSP Modules"; the pop-up's answer.
        [main] */
    int showSlotMenu(GridStructure::ModuleCoord cell, vec2 point, unsigned modifiers);
    /** One item per hidden module the engine knows, in engine order; the pop-up's answer. [main] */
    int showInstallModuleMenu(GridStructure::ModuleCoord cell, vec2 point, unsigned modifiers);
    /** With Multiselection: adds the active modules between the anchor and the cell. [main] */
    void selectRange(GridStructure::ModuleCoord cell);
    void toggleSelection(GridStructure::ModuleCoord cell);
    /** Puts the record's module, active and reading its new lane, into the cell; the cell's former record
        takes the record's place. Commits. [main] */
    void installModuleAt(GridStructure::Object& record, GridStructure::ModuleCoord cell);
    /** Command 5 of a slot item (tag 0): the item's data is a record of this grid. [main] */
    bool handleSlotCommand(const KT_MenuItem* item);
    /** The modulators of every visible module, one line each, as "Dump DSP Modules" logs them. [main] */
    std::string dumpModulators();
    void dragEntered(KT_DragDrop::Session*) override {}
    KT_DragDrop::DropFeedback dragUpdated(KT_DragDrop::Session* session) override;
    void dragExited(KT_DragDrop::Session* session) override;
    bool handleDrop(KT_DragDrop::Session* session) override;

    /** The dump of a record's flags, as written before and after a channel edit. [main] */
    static std::string dumpModule(const GridStructure::Object& record);

    GridStructure grid;
    std::vector<std::string> selection;
    bool multiselection = false;
    int32_t viewMode = 0;
    int32_t currentLane = -1;
    int32_t modulatorOrder = 2;
    std::vector<std::string> modulatorViewOrder;
    GridStructure::ModuleCoord pressedCoord, anchorCoord, hoverCoord, pendingCoord;
    bool dragMoved = false;
    vec2 grabOffset {};
    vec2 lastMousePoint {};
    bool isEffect = false;

    // Geometry (drawing and hit tests).
    float moduleWidth = -1;
    float moduleHeight = -1;
    float distanceH = 8;
    float distanceV = 6;
    float marginH = 0;
    float marginV = 0;
    float pinHeight = 0;
    float pinWidth = 0;
    float pinDistance = 0;
    float textFontSize = 0;
    int32_t textAlign = 1;
    float numberWidth = 0;
    float numberFontSize = 0;
    float targetFrameSize = 1;
    float labelInsetX = 2;
    float labelInsetY = 2;
    std::optional<int32_t> groupHighlight;

    KT_ControlRef<KT_View_Rack> clientRack;
    KT_ControlRef<KT_View_StackedRack> clientStackedRack;
    KT_ControlRef<KT_ViewControl> clientPane;
    KT_ControlRef<KT_View_StackedRack> clientModRack;
    KT_ControlRef<KT_View_ModuleSelector> clientModuleSelector;
    KT_ControlRef<KT_View_Groups::Control> clientGroups;

private:
    /** Look types of drawModule. */
    enum Look { kLookNormal = 0, kLookEmptyPlace = 1, kLookFloating = 2 };
    void drawModules(KT_Context* context);
    void drawModule(KT_Context* context, const KT_Rect& body, GridStructure::ModuleCoord coord, int look);
    void drawLabel(KT_Context* context, const KT_Rect& rect, const GridStructure::Object& record, KT_Colour* text,
        KT_Colour* number);
    void drawPins(KT_Context* context, const KT_Rect& body, GridStructure::ModuleCoord coord,
        const GridStructure::Object& record);
    void drawConnections(KT_Context* context);
    void drawCurve(KT_Context* context, vec2 p0, vec2 p1, float bulge, KT_Colour* colour);
    /** The side-chain source of a record, with the grid input for an effect. */
    std::optional<PinRef> sideChainSource(GridStructure::ModuleCoord coord, const GridStructure::Object& record) const;
    /** Whether the highlighted group lists the module; false when the groups view has no such group. */
    bool inHighlightedGroup(const std::string& name) const;

    /** Links a client named in a setup line; false when none of the five names. */
    bool linkClient(const char* name, const char* value);
    /** Sends the deselect notice for every selected name, then empties the selection. */
    void clearSelection();
    /** Appends the name and sends its select notice. */
    void appendSelection(const std::string& name);
    void setRackState(const std::string& name, int state);
    std::vector<std::string> sortedModulators(std::vector<std::string> collected) const;
};
