#pragma once
// The graphic control ("GraphicControl"): the edit-mode editor of stack
// graphics. It paints the edited stack at its own size through a kept
// off-screen picture, offers a menu to make or pick a stack and to add
// folders, image layers and effect layers, moves and resizes the selected
// layers with the mouse, and shows two rows of values it lets the user drag or
// wheel: the selection's x, y, w, h and the stack's "value" along the top, the
// single selected layer's properties along the bottom. A node view named in
// its clientNodeView property lists the stack's layers. The stack and its
// layers belong to the view manager's graphics; the control owns only its
// picture. Main thread only.

#include "KT_ViewControl.h"
#include "KT_View_Property.h"
#include "KT_View_StackGraphic.h"

#include <memory>

class KT_View_NodeView;

class KT_ViewGraphicControl : public KT_ViewControl, public iView_StackController {
public:
    static constexpr const char* kTypeName = "GraphicControl";
    static constexpr float kRowHeight = 40;
    static constexpr int kNumGlobals = 5;
    // Drag modes.
    static constexpr int kDragLayerProperty = 0;
    static constexpr int kDragMove = 1;
    static constexpr int kDragResize = 2;
    static constexpr int kDragUniformResize = 3;
    static constexpr int kDragGlobalProperty = 4;
    // Menu commands (kind 5 values; kind 4 carries a graphic, kind 16 a node view).
    static constexpr int kCommandGraphic = 4;
    static constexpr int kCommandStack = 5;
    static constexpr int kCommandAttachNodeView = 16;
    static constexpr int kNewStack = 500;
    static constexpr int kNewFolder = 501;
    static constexpr int kChooseStack = 502;
    static constexpr int kAddEffect = 503;

    /** Binds the type's creator to its registry row (128 x 128). [main] */
    static void registerType();

    KT_ViewGraphicControl(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_ViewGraphicControl() override;

    /** A graphic changed (message 55): repaint, then the base's handling. */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    const char* getTypeName() const override { return kTypeName; }
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2, int) override {}
    void mouseWheel(float amount, int modifiers) override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** Resizes the picture and the stack; the base's handling is not wanted here. */
    void boundsChanged() override;
    /** The base's lines, then blendMode unless it is 0 ("selected"). */
    void outputSetup(std::FILE* file) override;
    /** The base's lines, then clientNodeView when one is linked. */
    void outputProperties(std::FILE* file) override;
    void setProperty(const char* name, int id, const char* value) override;
    /** The base's items, then "Attach NodeView" with every node view of the skin. */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    /** x, y, w, h: the union of the selected image layers; then the five records of the top row. [main] */
    virtual void rebuildGlobalProperties();
    virtual void drawGlobalProperties(KT_Context* context);
    virtual void drawLayerProperties(KT_Context* context);
    /** A layer of the edited stack changed: repaint. [main] */
    void StackHasChanged() override;

    /** Makes the stack the edited one, sized to the control; the node view lists its layers. [main] */
    void editStack(KT_View_StackGraphic* stack);
    KT_View_StackGraphic* getStack() const { return mStack; }
    KT_View_NodeView* getClientNodeView() const;
    void setClientNodeView(KT_View_NodeView* view);
    int getBlendMode() const { return mBlendMode; }
    int getDragMode() const { return mDragMode; }
    int getNumLayerProperties() const { return mNumLayerProperties; }
    const KT_View_Property& getGlobalProperty(int i) const { return mGlobals[i]; }
    float getStackValue() const { return mValue; }
    KT_Context* getPicture() const { return mOffscreen.get(); }
    /** The text a row shows for the record's value. [main] */
    static std::string valueText(const KT_View_Property& record);

private:
    void openContextMenu(vec2 point);
    /** Inserts the new layer into the stack, makes this control its controller and selects it alone. */
    void attachLayer(KT_View_StackElement* layer);
    void addImageLayer(KT_Graphic* graphic);
    /** The single selected layer's table, refilled when that layer is not the one it was filled for;
        false (and the layer forgotten) without one. */
    bool refreshLayerTable();
    /** The column of a row of count columns under x; -1 outside. */
    int columnAt(float x, int count) const;
    void moveSelected(float dx, float dy);
    void resizeSelected(float dw, float dh, bool centred);
    void drawRow(KT_Context* context, const KT_View_Property* records, int count, float top);

    KT_View_StackGraphic* mStack = nullptr;
    KT_ControlRef<KT_View_NodeView> mClientNodeView; // borrowed: a deleted node view unlinks itself
    vec2 mLastPoint;
    int mDragMode = 0;
    int mBlendMode = 1;
    std::unique_ptr<KT_Context> mOffscreen;
    KT_View_Property mLayerProperties[KT_View_Property::kTableSize];
    int mNumLayerProperties = 0;
    KT_View_StackElement* mTableLayer = nullptr;
    int mDraggedLayerProperty = -1;
    KT_View_Property mGlobals[kNumGlobals];
    int mNumGlobals = 0;
    int mDraggedGlobal = -1;
    float mX = 0;
    float mY = 0;
    float mW = 0;
    float mH = 0;
    float mValue = 0;
};
