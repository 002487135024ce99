#pragma once
// The value cell of the skin editor's tool windows ("EditMenus"): shows and
// edits one value that belongs to some other object (an integer, a colour or
// graphic slot of a control, the parameter at a control's port, a text buffer,
// a component of a colour, a layer, or a property record). The cell keeps no
// copy of most values: it reads and writes the bound storage, polls it on the
// view timer and tells its owner after every change. Its owner is held so that
// it reads as gone once that control is deleted; the cell then drops the
// binding instead of touching freed storage. Main thread only.

#include "KT_ColourChannelSlider.h"
#include "KT_EditCell.h"
#include "KT_InspectorRow.h"
#include "KT_PaletteClient.h"
#include "KT_ViewControl.h"
#include "KT_View_Property.h"

#include <array>
#include <cstdint>
#include <vector>

class KT_Colour;

class KT_View_EditMenus : public KT_ViewControl,
                          public iInternalPaletteDrag,
                          public iEditIntCell,
                          public KT_InspectorRow,
                          public iColourChannelSlider {
public:
    static constexpr const char* kTypeName = "EditMenus";
    enum Mode : int32_t {
        k_EditmenuMode_Int = 0,
        k_EditmenuMode_ColourSlot = 1,
        k_EditmenuMode_GraphicSlot = 2,
        k_EditmenuMode_Parameter = 3,
        k_EditmenuMode_Text = 4,
        k_EditmenuMode_ColourComponent = 6,
        k_EditmenuMode_Layer = 7,
        k_EditmenuMode_Property = 8,
    };
    /** Sent to the owner after every commit (pointer: the bound integer). */
    static constexpr int kMessageValueCommitted = 110;
    static constexpr int kMenuKindValue = 27;
    static constexpr int kMenuKindControlSpecific = 5;

    /** Binds the type's creator to its registry row (64 x 12). [main] */
    static void registerType();

    KT_View_EditMenus(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_EditMenus() override;

    const char* getTypeName() const override { return kTypeName; }
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2, int) override {}
    void mouseWheel(float amount, int modifiers) override;
    /** Takes changes of the bound storage, only while visible. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    void copySettingsTo(KT_ViewControl* target) override;
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    bool performEditMenu(vec2 point, bool ownMenu) override;

    // Binders.
    void bindProperty(KT_ViewControl* owner, const KT_View_Property& record) override;
    void bindInt(KT_ViewControl* owner, const char* label, int32_t* value, const char (*names)[32], int minimum,
        int maximum) override;
    void bindColourSlot(KT_ViewControl* owner, int index);
    void bindColourComponent(KT_ViewControl* owner, KT_Colour* colour, int component);
    void bindGraphicSlot(KT_ViewControl* owner, int index);
    void bindParameterPort(KT_ViewControl* owner, int index);
    void bindLayer(KT_ViewControl* owner, int index);
    void bindText(KT_ViewControl* owner, char* buffer, int capacity, const char* label);
    /** Rebuilds the shown text of the slot, parameter and text modes. [main] */
    void updateText();
    /** Clamps, stores and announces the value. [main] */
    void commitValue();
    /** Only a colour-slot cell takes a "Colour". */
    bool acceptsPaletteDrop(const char* kind, vec2 point) override;
    void dropPaletteItem(void* object, const char* kind, vec2 point) override;
    /** The value menu's items into the open menu. [main] */
    void addValueMenuItems();

    // The inspector's and colour view's ways in.
    void bindColourSlot(KT_ViewControl* control, int slot, int count) override;
    void bindGraphicSlot(KT_ViewControl* control, int slot, int count) override;
    void bindPort(KT_ViewControl* control, int port, int count) override;
    void bindName(KT_ViewControl* control, char* name, const char* label) override;
    void setColourChannel(KT_ViewControl* owner, KT_Colour* colour, int channel) override;

    /** The owner, or null when unbound or deleted. */
    KT_ViewControl* getOwner() const { return owner.get(); }
    const char* getDisplayText() const { return displayText; }
    /** The text the cell draws now (value name, number or shown text); empty for the graphic modes. */
    std::string shownText();
    /** Whether a colour was copied in this process (the "paste" item shows from then on). */
    static bool hasCopiedColour();

    bool iterate = false;
    int32_t menuMode = k_EditmenuMode_Int;
    KT_ControlRef<KT_ViewControl> owner;
    void* referencePointer = nullptr;
    char* text = nullptr;
    int32_t textCapacity = 64;
    int32_t slotIndex = 0;
    int32_t* boundInt = nullptr;
    float* boundFloat = nullptr;
    int32_t textAlign = 1;
    int32_t textVAlign = 1;
    float fontSize = 9.0f;
    float textYOffset = -2.0f;
    int32_t minimum = 0;
    int32_t maximum = 16;
    int32_t value = 0;
    char displayText[64] = {};
    std::vector<std::array<char, 32>> valueNames;
    vec2 dragStart { 0, 0 };
    KT_View_Property property;
    bool hsv = false;
    int32_t component = 0;

private:
    /** The owner; a binding whose owner was deleted is dropped first. */
    KT_ViewControl* liveOwner();
    void unbind();
    void refresh();
    KT_Colour* boundColour() const;
    bool openColourMenu(vec2 point);
    bool openGraphicMenu(vec2 point);
    bool openParameterMenu(vec2 point);
    bool openCopyPasteMenu(vec2 point);
    void copyColour();
    void pasteColour();
    void drawColourStrip(KT_Context* context);
    bool mBound = false;
};
