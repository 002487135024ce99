#pragma once
// The shape editor: a skin-editing control that shows one shape of the shape
// family at three sizes and values (value 0 on the left, the listened value in
// the centre, value 1 on the right), lists the shape's parameters, which the
// mouse drags or the wheel steps, and its colour slots, which colour menus and
// companion colour views fill; it creates new shapes of every class and steps
// through the existing ones by name. Main thread only.

#include "KT_ViewControl.h"

#include <memory>
#include <string>

class KT_Shape;
namespace KT_Menu {
class Menu;
}

class KT_View_ShapeView : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "ShapeEditView";
    enum Listener { kValue = 0, kPreviewWidth, kPreviewHeight, kPrevGraphic, kNextGraphic };
    static constexpr int kMessageGraphicChanged = 55;
    static constexpr int kMessageColourView = 108; // to a colour view: index, colour (or null)
    static constexpr int kMessageColourChosen = 109; // from a colour view: index, colour
    // From a colour: add yourself to each slot's submenu, numbered from the int the pointer holds.
    static constexpr int kMessageAddSlotItems = 58;
    // From a shape: add yourself to the menu whose number the pointer holds.
    static constexpr int kMessageAddShapeItem = 59;
    // Commands of the menus (low 16 bits; the value above them).
    static constexpr int kCommandCreate = 5;
    static constexpr int kCommandShowShape = 17;
    static constexpr int kCommandSlotColour = 18;
    static constexpr int kCommandNative = 100, kCommandSupersize = 101, kCommandBenchmark = 102;
    static constexpr int kCommandTolerance = 110;
    static constexpr int kCommandBackground = 200;

    /** Registers the creator with the control registry's "ShapeEditView" row. [main] */
    static void registerType();
    static KT_GuiObject* create(void* viewMan, const float* bounds);
    /** Named "ShapeView <id>", showing no shape ("shape lab"). [main] */
    KT_View_ShapeView(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_ShapeView() override;

    const char* getTypeName() const override { return kTypeName; }
    /** 55 about the shown shape redraws; 58 and 59 add the sending colour (shape) to the menu being built;
        109 puts a colour view's colour into the shown shape's slot; then the control's handling. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** The value, preview width and height, and previous or next shape. [main] */
    void listenerValueChanged(int slot, const void* value) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    bool mouseEnter(vec2) override { return true; }
    void mouseMoved(vec2 point) override;
    void mouseExit() override;
    void draw(KT_Context* context) override;
    /** The layout of the squares and strips; the off-screen context follows the size. [main] */
    void boundsChanged() override;
    /** Puts the colour into slot index of the shown shape and remembers it as the last chosen one. [main] */
    void setEditedColour(KT_Colour* colour, int index) override;
    /** The commands of the view's table entries (menu 0): show a shape (17), a slot's colour (18), and
        create, drawing options, tolerance and background square ((n << 16) | 5); else the control's. An
        entry's shape, colour or graphic counts only while the view manager still lists it. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;

    /** Sends every colour view "*i*Col_Co1" to "*i*Col_Co16" its slot's colour (message 108). [main] */
    virtual void updateColourViews();
    /** Shows the shape (null: none) and makes it the view's current shape. [main] */
    void showShape(KT_Shape* shape);
    /** The next (previous) editable, mutable shape by name, ignoring case; the first when the shown one is
        the last or none. [main] */
    void showNextShape();
    void showPreviousShape();
    /** A new shape of the class of a "Create new" command (1 to 10), registered and shown; null for other
        numbers. [main] */
    KT_Shape* createShape(int kind);

    /** The menu of colour slot s: "None", the last chosen colour, "Standard", "Default", the colours. */
    std::unique_ptr<KT_Menu::Menu> buildColourMenu(int slot);
    /** The context menu: create, the slots' colour menus, the shapes, backgrounds and drawing options. */
    std::unique_ptr<KT_Menu::Menu> buildContextMenu();
    /** Pops the menu up at the point through the view manager, the view owning it; popUpMenu's answer. [main] */
    virtual int showMenuAt(vec2 point, std::unique_ptr<KT_Menu::Menu> menu);

    /** A property value as the parameter strip shows it: float "%f", int "%d", text, "Yes"/"No". */
    static std::string formatPropertyValue(const KT_View_Property& record);

    KT_Shape* getShape() const { return mShape; }
    int getParameterCount() const { return mParameterCount; }
    float getPreviewSize() const { return mSize; }
    const KT_Rect& getSquare(int i) const { return mSquares[i < 0 ? 0 : (i > 2 ? 2 : i)]; }
    const KT_Rect& getParameterStrip() const { return mParameterStrip; }
    const KT_Rect& getColourStrip() const { return mColourStrip; }
    /** The centre preview's rectangle for the current preview factors. [main] */
    KT_Rect centreRect() const;
    int getHoveredSlot() const { return mHoveredSlot; }
    int getDraggedParameter() const { return mDraggedParameter; }
    int getToleranceIndex() const { return mToleranceIndex; }
    bool isNativeDrawing() const { return mNative; }

private:
    /** Column of a strip of n columns under x. */
    static int column(const KT_Rect& strip, int n, float x);
    static bool inside(const KT_Rect& r, vec2 p);
    void showStep(bool forward);
    void colourChosen(int slot, KT_Colour* colour);
    void runToggle(int command);
    void fillColourItems(KT_Menu::Menu& menu, int slot, bool byNameOnly);
    void drawPreviews(KT_Context* target);
    void drawStrips(KT_Context* context);

    KT_Shape* mShape = nullptr;
    KT_Graphic* mBackgroundSquare = nullptr;
    float mValue = 0, mPreviewWidth = 0, mPreviewHeight = 0;
    int mParameterCount = 0;
    int mHoveredSlot = -1;
    int mDraggedParameter = -1;
    vec2 mLastMouse { 0, 0 };
    std::unique_ptr<KT_Context> mOffscreen;
    bool mNative = false, mSupersize = false, mBenchmark = false;
    int mToleranceIndex = 2;
    KT_Rect mSquares[3] {};
    KT_Rect mParameterStrip {}, mColourStrip {};
    float mSize = 0;
    bool mDrawingPreviews = false;
};
