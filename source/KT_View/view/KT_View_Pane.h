#pragma once
// The container that holds a skin's controls. A pane has up to 32 named layers;
// every child carries a mask of the layers it shows on, so one pane holds
// several pages and shows one at a time. The current layer follows the
// parameter on the "LayerMem" port (a meter is polled on the timer), controller
// pages ("#page<n>" layers), message 79 and buttons that open the pane. A pane
// can collapse ("CollPane"), stay hidden until a control opens it
// ("hideOnInit") and paint through an off-screen bitmap of its own
// ("useOffscreen") so that image-filter children can rewrite what was drawn
// before them. Main thread only.

#include "KT_RootView.h"
#include "KT_ViewControl.h"

#include <memory>
#include <string>

class KT_View_Pane : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Pane";
    static constexpr int kMaxLayers = 32;
    static constexpr int kDefaultSize = 200;
    static constexpr int kNameCell = 32; // a layer name: 31 characters and the terminator
    static constexpr int kMessageLayerApplied = 46;
    static constexpr int kMessageSelectLayerByName = 79;
    /** From a selected control to the pane (value: a layer mask): move it into the pane. */
    static constexpr int kMessageEmbedToLayer = 60;
    /** To the parent of a rack member (data: a module's short name): place the member. */
    static constexpr int kMessageRackPlace = 100;
    static constexpr int kHighlightOff = 32;

    /** A pane with the bounds, named "Pane <id>". [main] */
    KT_View_Pane(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_Pane() override;
    /** The registry's creator. [main] */
    static KT_GuiObject* create(void* viewMan, const float* bounds);

    /** The registry's creator of a collapsible pane ("CollPane"). */
    static KT_GuiObject* createCollapsible(void* viewMan, const float* bounds);
    /** The registry's creator of "RoundedPane": a pane whose graphic is the shared shape "defaultRoundRect",
        made and registered (in the "defaultBackground" and "defaultBorder" colours) when the view has none. */
    static KT_GuiObject* createRounded(void* viewMan, const float* bounds);

    /** "CollPane" when collapsible, else "Pane". */
    const char* getTypeName() const override { return mCollapsible ? "CollPane" : kTypeName; }
    /** Sets the number of layers (1 to 32). [main] */
    void setNumLayers(int count) { mNumLayers = static_cast<uint8_t>(count < 1 ? 1 : count > kMaxLayers ? kMaxLayers : count); }
    /** "layer" names layer id (0 to 31, cut to 31 characters; other ids are ignored) and raises the layer
        count to hold it; "hideOnInit", "movable", "RackMember", "clickThrough", "disableStandardMenu" take
        "YES", "useOffscreen" "YES" or "NO"; the rest as the base. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** The colour slots as the base writes them, then the layer names and the set flags. [main] */
    void outputSetup(std::FILE* file) override;
    /** A layer's name cell (32 characters); null outside 0 to 31. */
    const char* getLayerName(int layer) override;
    bool isHiddenOnInit() const { return mHideOnInit; }

    /** 75: hides a hideOnInit pane no control opened; 79: selects or lights a layer by name; 101: shows the
        layer of a child asking to be revealed; 68: redraws when its current name cell was edited; 60: embeds
        the sending control into the layers of the value. */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** "BlendMode", "Inset", "Radius", "useOffscreen", "keepOffscreenCached", "filtersOnBackground",
        "isAboveOverlays", "Z Layer", "clickThrough", "disableStandardMenu". */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The background of the current layer: fill, graphic, border and the rounded highlight; nothing while
        collapsed. [main] */
    void draw(KT_Context* context) override;
    /** As the base; in edit mode also the pane's name and current layer. [main] */
    void drawOverlay(KT_Context* context) override;
    /** A pane with a "Z Layer" is painted by the view above the tree: its own tree over the context's clip
        (in edit mode also its following siblings, then its children again). [main] */
    void drawOnTop(KT_Context* context) override;
    /** Whether the pane, as an overlay, hides the rectangle: a Z layer, visible, the rectangle inside it and
        an opaque graphic (else an opaque "Background" colour). [main] */
    bool coversRect(const KT_Rect& rect) override;
    /** As the base, except that a clickThrough pane outside edit mode is never found itself. [main] */
    KT_ViewControl* findControlAt(vec2 point, bool relative, KT_ViewControl* best) override;
    /** In edit mode: an in-place entry of the pane's name. [main] */
    void doubleClick(vec2 point, int modifiers) override;
    /** The base's copy, then the layer names and count, RackMember and the collapsible mark. [main] */
    KT_ViewControl* clone(bool withSiblings, KT_ViewControl* parent, float dx, float dy) override;
    /** Stores the graphic for the current layer (slot 0 also serves layers without one). [main] */
    void setGraphic(KT_Graphic* graphic, int index) override;
    /** The current layer's graphic, else the one of slot 0; null without either. */
    KT_Graphic* getLayerGraphic() const;
    /** A meter on "LayerMem" makes the pane a timer client. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port 0 applies the value truncated to a layer. [main] */
    void setParameterValue(int port, const void* value) override;
    /** Polls a meter on "LayerMem" and applies the value rounded to a layer when it changed. [main] */
    void timer() override;
    /** Mask -1 stands for the current layer alone; a child off the shown layer (or under a hidden pane) is
        hidden. [main] */
    void addControl(KT_ViewControl* child, int layers, bool offsetByParent) override;
    /** As the base, but the children follow layer by layer, and a hideOnInit pane ignores what its parent
        passes down its children: only a request to the pane alone shows it. [main] */
    void setVisible(bool visible, int layers, bool withSiblings) override;
    /** Writes the layer to a bound non-meter parameter, then applies it. [main] */
    void selectLayer(int layer) override;
    /** Appends a layer (up to 32) and selects it. [main] */
    void selectNextLayer() override;
    /** Shows the layer that holds the child, unless that hides the selected control; then asks the parent. */
    void revealChild(KT_ViewControl* child) override;
    /** A plain click on a "#page<n>" layer (n not 0) shows that controller page; then forwards the click to
        the parent. A context click is the pane's own menu. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;

    /** The GUI menu of a context click: GUI sizes (disabled past the screen's safe size unless Shift is
        held), "Text Antialiasing" and "Gamma". The pop-up's answer. [main] */
    bool showGuiMenu(vec2 point, int modifiers);
    /** The pane's tools after the base's edit items. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** GUI sizes, antialiasing and gamma of the context menu; the tools of the edit menu. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** Names the control, then its following siblings with their subtrees, then its children, after the
        pane, the first two letters of their type and a running number. [main] */
    static void enumerateChildren(KT_ViewControl* control, const char* paneName, int& counter);
    /** Moves the control, then its following siblings and children, to whole pixels; a width within one of
        the height takes the height. [main] */
    static void integerizeChildren(KT_ViewControl* control);

    /** Moves a control into the pane on the given layers, keeping its place on the editor; refused for
        the pane itself, one of its parents, and while the pane is selected in the UI editor. [main] */
    void embed(KT_ViewControl* control, int layers);
    bool isClickThrough() const { return mClickThrough; }
    bool isAboveOverlays() const { return mIsAboveOverlays; }
    /** The Z layer last reported to the view's overlay list. */
    int getRegisteredZLayer() const { return mRegisteredZ; }

    /** Makes a layer current: 0 when outside the layer count; the old layer's children hide, the new one's
        show; broadcasts message 46 with the layer. [main] */
    void applyLayer(int value);
    /** A button opening or closing the pane (with all its layers for -1); broadcasts message 46. [main] */
    void showPane(bool visible, int layers);
    /** Renames a layer (cut to 31 characters); the current layer is selected again. [main] */
    virtual void setLayerName(int layer, const char* name);
    virtual void setCollapsible() { mCollapsible = true; }
    bool isCollapsible() const { return mCollapsible; }
    bool isCollapsed() const { return mCollapsed; }
    bool wasShownByControl() const { return mShownByControl; }
    /** The highlight layer (0 to 31) or kHighlightOff. */
    uint32_t getHighlight() const { return mHighlight; }

    /** Switches painting through the pane's own off-screen bitmap; its context is made at the next paint or
        bounds change. [main] */
    void setUseOffscreen(bool on);
    /** Drops the cached off-screen image: the next paint draws every child again. [main] */
    void uncache() { mCacheValid = false; }
    bool isCacheValid() const { return mCacheValid; }
    bool usesOffscreen() const { return mUseOffscreen; }
    /** The off-screen context (the pane's size at the GUI scale, origin at the pane's corner) while the pane
        renders off screen; else null. [main] */
    KT_Context* getOffScreenContext() override;
    /** Keeps the off-screen context at the pane's size and position. [main] */
    void boundsChanged() override;
    /** In the pane's blend mode. Off screen and outside edit mode: the background and the children paint
        into the pane's bitmap, which is composited onto the context after the last image-filter or light
        child (the rest paint directly onto the context), or after all of them; with keepOffscreenCached
        the image is kept and the children before the last effect child are not painted again; surfaces
        divide the children into groups with blend modes of their own. Otherwise as the base. [main] */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;

    /** The UI editor's transform and array settings, kept by the editor's root pane. */
    struct EditTransform {
        int arrayCount = 0;
        int offsetX = 0;
        int offsetY = 0;
        int scaleX = 100; // percent
        int scaleY = 100;
    };
    EditTransform& getEditTransform() { return mEditTransform; }

private:
    /** A collapsing pane takes its height from its parent; expanding gives it back. */
    void setCollapsed(bool collapse);
    /** The "#page<n>" number of the current layer; 0 when it names no page. */
    int currentPageNumber() const;
    void selectLayerByName(int value, const char* name);
    /** Keeps the view's overlay list in step with the Z layer. */
    void registerOverlay();
    /** The GUI files (skins) at the top of the GUI menu, with "make default". */
    void addGuiFileItems();
    /** The edit menu's command 26 on a rack member: its first layer takes the module's short name and the
        rack places it. */
    void reassignRackMember(int module);

    char mLayerNames[kMaxLayers][kNameCell] = {};
    // Menu texts the view manager borrows until the menu ends.
    char mSizeTexts[16][48] = {};
    char mRenameText[48] = {};
    uint32_t mHighlight = kHighlightOff;
    bool mShownByControl = false;
    bool mMovable = false;
    bool mRackMember = false;
    bool mCollapsible = false;
    bool mCollapsed = false;
    bool mMouseForwarded = false;
    bool mClickThrough = false;
    bool mDisableStandardMenu = false;
    bool mIsAboveOverlays = false;
    bool mKeepOffscreenCached = true;
    bool mFiltersOnBackground = true;
    bool mPolledValid = false;
    bool mDrawingOnTop = false;
    bool mHoldsDrawingLock = false;
    uint8_t mRegisteredZ = 0;
    int32_t mBlendMode = 1; // "normal"
    float mRadius = 12;
    float mInset = 0;
    KT_Graphic* mLayerGraphics[kMaxLayers] = {}; // entry 0 is graphic slot 0
    int mPolledValue = 0;
    unsigned mAppliedCount = 0;
    void fitOffscreen();
    void paintOffscreen(KT_Context* context, bool drawSelf, bool drawOverlays);
    bool mCacheValid = false;

    bool mHideOnInit = false;
    bool mUseOffscreen = false;
    std::unique_ptr<KT_Context> mOffscreen;
    EditTransform mEditTransform;
};

/** A child of an off-screen pane that starts a compositing group: the children from it up to the next
    surface are drawn in its blend mode by switching the target's mode ("switch blendmode"), through a
    buffer of its own ("offscreen buffer") or straight onto the editor's context ("live drawing"). It
    paints its graphic over the whole parent. Main thread only. */
class KT_View_Surface : public KT_ViewControl {
public:
    static constexpr const char* kTypeName = "Surface";
    static constexpr int32_t kFlagSurface = 0x20000;
    enum Compositing : int32_t { kSwitchBlendMode = 0, kOffscreenBuffer = 1, kLiveDrawing = 2 };

    KT_View_Surface(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_Surface() override;
    static KT_GuiObject* create(void* viewMan, const float* bounds);

    const char* getTypeName() const override { return kTypeName; }
    /** "BlendMode", "compositing", "keepOffscreenCached". */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The parent's bounds (its own without a parent): a surface paints over its whole parent. */
    const KT_Rect* getPaintBounds() override;
    /** The graphic over the parent's bounds. [main] */
    void draw(KT_Context* context) override;
    KT_Context* getOffScreenContext() override { return mOffscreen.get(); }
    /** Keeps a context at the parent's size and position. [main] */
    void boundsChanged() override;
    /** A buffer at the parent's bounds; none without a parent (logged). [main] */
    virtual void addOffScreenContext();

    int getCompositing() const { return mCompositing; }
    int getBlendMode() const { return mBlendMode; }
    bool keepsCache() const { return mKeepOffscreenCached; }
    bool mCacheValid = false;

private:
    std::unique_ptr<KT_Context> mOffscreen;
    int32_t mCompositing = kSwitchBlendMode;
    int32_t mBlendMode = 0; // "selected"
    bool mKeepOffscreenCached = true;
};


