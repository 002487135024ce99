#pragma once
// What a palette and the controls that fill it share: the item record a client
// fills and the palette reads and animates, the client interface through which
// the palette asks for items and reports their use, the optional mouse handler
// of an item, and the interface of a control that takes items dragged out of a
// palette. Main thread only.

#include "KT_Vec.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class KT_Graphic;
class KT_View_Palette;
class iPaletteMouseHandler;

/** One cell of a palette, filled by its client; the palette updates its layout fields and animation. */
struct PaletteItem {
    enum Type : int32_t {
        kPlain = 0,
        kGroupHead = 1,
        kInert = 2,
        kToggle = 3,
        kSelectableToggle = 4,
        kChoice = 5,
        kMomentary = 6,
        kInteger = 7,
        kSeparator = 8,
    };
    /** Spans: 0 the palette's default, else 1 to 8 cells. */
    enum Dimension : int32_t { kDefault = 0, kOne, kTwo, kThree, kFour, kFive, kSix, kSeven, kEight };
    enum LabelPosition : int32_t { kLabelDefault = 0, kLabelTop, kLabelMiddle, kLabelBottom };
    enum ValueAlignment : int32_t { kAlignDefault = 0, kAlignLeft, kAlignCentre, kAlignRight };
    using Name = char[32];

    int32_t id = 0;
    int32_t group = 0;
    char label[32] = {};
    bool visible = false;
    bool available = false;
    bool selected = false;
    bool stackHead = false;
    bool stackMember = false;
    bool shownInStack = false;
    int32_t type = kPlain;
    /** Choice names in 32-character cells, ended by an empty name (not owned). */
    const Name* choices = nullptr;
    int32_t min = 0;
    int32_t max = 0;
    int32_t value = 0;
    int32_t columnSpan = kDefault;
    int32_t rowSpan = kDefault;
    int32_t labelPosition = kLabelDefault;
    int32_t valueAlignment = kAlignDefault;
    // The cell's rectangle as drawn (animated) and where layout wants it.
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float targetX = 0;
    float targetY = 0;
    float fade = 0;
    float hoverPhase = 0;
    /** Looked up by name at the first draw and kept (not owned). */
    KT_Graphic* icon = nullptr;
    /** What a drop target receives when the item is dragged out (not owned). */
    void* dragObject = nullptr;
    const char* dragKind = nullptr;
    bool draggable = false;
    iPaletteMouseHandler* mouseHandler = nullptr;

    /** Sets the label, cut to 31 characters. [any] */
    void setLabel(const char* text);
    bool inStack() const { return stackHead || stackMember; }

    /** "Default", "One" ... "Eight"; "" outside the table. [any] */
    static const char* dimensionName(int32_t dimension);
    /** "Default", "Top", "Middle", "Bottom"; "" outside. [any] */
    static const char* labelPositionName(int32_t position);
    /** "Default", "Left", "Center", "Right"; "" outside. [any] */
    static const char* valueAlignmentName(int32_t alignment);
    /** The dimension of that name; -1 when the text names none. [any] */
    static int32_t parseDimension(const char* text);
    static int32_t parseLabelPosition(const char* text);
    static int32_t parseValueAlignment(const char* text);
};

/** The owner of a palette's items: supplies them and their group names and hears their use. */
class iPaletteClient {
public:
    iPaletteClient() = default;
    /** Detaches from the palette, which then forgets the items it had from this client. [main] */
    virtual ~iPaletteClient();
    iPaletteClient(const iPaletteClient&) = delete;
    iPaletteClient& operator=(const iPaletteClient&) = delete;

    /** Whether the palette writes the client into the setup script; true here. [main] */
    virtual bool isPaletteEnabled() { return true; }
    /** Fills the item list on first use; later calls refresh visible, available, selected and value of
        the records already handed out. The list must not move while a palette shows it. [main] */
    virtual void setupPaletteItems() = 0;
    /** setupPaletteItems, then the item list. [main] */
    virtual std::deque<PaletteItem>& getPaletteItems();
    /** An item was used: toggles report 1 or 0, values their new value. [main] */
    virtual void paletteItemClicked(int id, int value, int modifiers) = 0;
    virtual bool isPaletteItemActive() { return true; }
    virtual const std::vector<std::string>& getPaletteGroupNames() { return mPaletteGroupNames; }
    virtual KT_View_Palette* getPalette() { return mPalette; }
    /** A key the palette passed on; whether it was used (false here). [main] */
    virtual bool paletteKeyEvent(int code, int modifiers);

    /** Records the palette (connect) or forgets it; connecting to another palette first leaves the old
        one's client slots. [main] */
    void setPalette(KT_View_Palette* palette, bool connect);
    /** Lays the attached palette out again and redraws it. [main] */
    void refreshPalette();
    /** The records as they are, without asking for a refresh. [main] */
    std::deque<PaletteItem>& paletteItems() { return mPaletteItems; }
    std::vector<std::string>& paletteGroupNames() { return mPaletteGroupNames; }

protected:
    friend class KT_View_Palette;
    KT_View_Palette* mPalette = nullptr;
    /** A deque: appending keeps the records the palette points at where they are. */
    std::deque<PaletteItem> mPaletteItems;
    std::vector<std::string> mPaletteGroupNames;
};

/** Takes over the mouse of an item that points to it. */
class iPaletteMouseHandler {
public:
    /** Whether the handler takes this click. [main] */
    virtual bool acceptsMouseDown(vec2 point, int modifiers, PaletteItem* item) = 0;
    /** The click; true asks for the following drag and release. [main] */
    virtual bool handleMouseDown(vec2 point, int modifiers, PaletteItem* item) = 0;
    virtual void handleMouseDrag(vec2 point) = 0;
    virtual void handleMouseUp(vec2 point) = 0;

protected:
    ~iPaletteMouseHandler() = default;
};

/** A control that accepts items dragged out of a palette. */
class iInternalPaletteDrag {
public:
    /** Whether a drop of that kind at the point would be taken. [main] */
    virtual bool acceptsPaletteDrop(const char* kind, vec2 point) = 0;
    virtual void dropPaletteItem(void* object, const char* kind, vec2 point) = 0;

protected:
    ~iInternalPaletteDrag() = default;
};
