#pragma once
// A graphic composed afresh on every draw from a tree of layers: folders paint
// their children into an off-screen buffer and composite it into their parent,
// image elements draw another graphic (an image, a shape, a filter) into their
// folder's buffer with their own opacity and blend mode. Within a folder the
// first child is the top layer. The tree is rebuilt from GR_PROPERTY lines and
// written back as such. Main thread only.

#include "KT_Graphic.h"
#include "KT_ViewNode.h"

#include <memory>

class KT_ViewMan;
class KT_View_StackGraphic;

/** The editor of a stack (the graphic control): its layers call it after every change, through the node
    listener they hold. */
class iView_StackController : public KT_ViewNodeListener {
public:
    virtual void StackHasChanged() = 0;
    void nodeChanged() override { StackHasChanged(); }
};

class KT_View_StackElement : public KT_ViewNode, public iView_PropertyInterface {
public:
    static constexpr int kNameSize = 32;

    const char* getName() const override { return mName; }
    bool isSelected() const override { return mSelected; }
    /** Selecting deselects every selected ancestor and all descendants (siblings keep theirs); then the
        listener is told. [main] */
    void setSelected(bool selected) override;
    /** Clears the selection of this element, its following siblings and all their descendants. [main] */
    void deselectAll() override;
    bool isHidden() const override { return mHidden; }
    void setHidden(bool hidden) override;
    KT_Rect getBounds() const override { return mBounds; }
    void setBounds(const KT_Rect& bounds) { mBounds = bounds; }
    void notifyChanged() override;
    /** Copies at most 31 characters; null gives an empty name. [main] */
    void setName(const char* name) override;
    void moveBy(float dx, float dy) override;
    /** Width and height each stay at least 1. [main] */
    void resizeBy(float dw, float dh) override;
    void setListener(KT_ViewNodeListener* listener) { mListener = listener; }
    KT_ViewNodeListener* getListener() const { return mListener; }

    /** Paints this element's following siblings, last first, then this element: within a sibling list the
        first element ends up on top. target null: the root, which composes into its own buffer. [main] */
    void paint(KT_Context* target, float value);
    virtual bool isFolder() const { return false; }
    virtual bool isImage() const { return false; }
    /** Readies the element for drawing a stack of that rectangle's size; only folders act. [main] */
    virtual void prepare(KT_ViewMan*, const KT_Rect&) {}
    /** Opacity, Blendmode and Name. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Applies one property line (name and value text) to the element's records. [main] */
    virtual void applyProperty(const char* name, const char* value);
    /** Writes the element's GR_PROPERTY lines with id as its id. [main] */
    virtual void writeSetup(std::FILE* file, KT_View_StackGraphic* stack, int id) = 0;

    float getOpacity() const { return mOpacity; }
    void setOpacity(float opacity) { mOpacity = opacity; }
    int getBlendMode() const { return mBlendMode; }
    void setBlendMode(int mode) { mBlendMode = mode; }
    int getCreateId() const { return mCreateId; }
    void setCreateId(int id) { mCreateId = id; }
    KT_View_StackElement* nextElement() const;
    KT_View_StackElement* firstChildElement() const;
    KT_View_StackElement* parentElement() const;

protected:
    /** A new element named "Element <n>" by the count of elements made so far. */
    KT_View_StackElement();
    virtual void paintSelf(KT_Context* target, float value) = 0;
    /** The creation, Parent and Bounds lines, then the records. */
    void writeCommonLines(std::FILE* file, KT_View_StackGraphic* stack, int id, const char* kind, const char* value);

    KT_Rect mBounds { 0, 0, 100, 100 };
    KT_ViewNodeListener* mListener = nullptr;
    float mOpacity = 100;
    int32_t mBlendMode = 1;
    int mCreateId = 0;
    bool mSelected = false;
    bool mHidden = false;
    char mName[kNameSize] = {};
};

class KT_View_StackFolder : public KT_View_StackElement {
public:
    KT_View_StackFolder();
    ~KT_View_StackFolder() override;

    bool isExpandable() const override { return true; }
    bool isCollapsed() const override { return mCollapsed; }
    void setCollapsed(bool collapsed) override { mCollapsed = collapsed; }
    bool acceptsChildren() const override { return true; }
    bool isFolder() const override { return true; }
    bool canRename() const override { return true; }
    /** Makes or resizes the buffer for the rectangle at the GUI scale, clears it, and covers the whole
        stack: the bounds become the rectangle at the origin. [main] */
    void prepare(KT_ViewMan* viewMan, const KT_Rect& rect) override;
    void writeSetup(std::FILE* file, KT_View_StackGraphic* stack, int id) override;
    /** The paint buffer; null until prepared. [main] */
    KT_Context* getBuffer() const { return mBuffer.get(); }

protected:
    void paintSelf(KT_Context* target, float value) override;

private:
    std::unique_ptr<KT_Context> mBuffer;
    bool mCollapsed = false;
};

class KT_View_StackImage : public KT_View_StackElement {
public:
    bool isImage() const override { return true; }
    /** The element's records, then its graphic's. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The element's own records by name; any other name goes to the graphic's reader. [main] */
    void applyProperty(const char* name, const char* value) override;
    void writeSetup(std::FILE* file, KT_View_StackGraphic* stack, int id) override;
    /** Takes the graphic (not owned) and its name; with a rectangle also its size, centred in an area of
        the rectangle's size at the origin. [main] */
    void setGraphic(KT_Graphic* graphic, const KT_Rect* rect);
    KT_Graphic* getGraphic() const { return mGraphic; }

protected:
    void paintSelf(KT_Context* target, float value) override;

private:
    KT_Graphic* mGraphic = nullptr;
};

class KT_View_StackGraphic : public KT_Graphic {
public:
    static constexpr int32_t kClassStack = 3;
    static constexpr int kMaxElements = 256; // elements a setup text may make in one stack
    static constexpr int kMaxDepth = 32;     // folder nesting a setup text may build

    /** Empty (no root), named "Stack 1", or "Stack <n>" with the first number the view knows no graphic of.
        [main] */
    KT_View_StackGraphic(KT_IViewServices* viewMan, int pathIndex);
    ~KT_View_StackGraphic() override;

    const char* getTypeName() const override { return "stack"; }
    /** Composes the tree (see paint); the angle is not used. [main] */
    void drawFrame(KT_Context* context, const KT_Rect& rect, int, int, float value, float angle,
        float alpha) override;
    void draw(KT_Context* context, const KT_Rect& rect, float value) override;
    /** Composes the tree with the value and draws the root's buffer into rect. A stack not prepared for
        rect's size (or the GUI scale) is prepared first; one without elements logs and draws nothing; a
        stack that is already being composed (it holds itself through other stacks) draws nothing. [main] */
    void paint(KT_Context* context, const KT_Rect& rect, float value);
    /** Every element's lines, numbered 1, 2, ... in pre-order. [main] */
    void writeSetupSecondPass(std::FILE* file) override;
    /** The graphic's lines, then one element line: Folder and Image lines make elements, Parent, Bounds
        and records apply to the element made last (see the log lines for refused lines). [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** Marks the graphics of the image elements used as well, so the image loader loads them. [main] */
    void markUsed(KT_GuiObject* control) override;

    /** Gives every folder a buffer for the rectangle's size (the bounds at the origin). [main] */
    void prepare(const KT_Rect& rect);
    /** The selected element when exactly one is selected; else null. [main] */
    KT_View_StackElement* getSelectedElement();
    /** Links a new, unlinked element (now owned by the stack): before the single selected element, else as
        the root's first child. Without a root a folder becomes the root; an image gets a new root folder.
        In a prepared stack the new folders are prepared too. [main] */
    void insertElement(KT_View_StackElement* element);
    /** Stacks are composed on every draw: these only log their names. [main] */
    void setNumFrames();
    void bake();

    KT_View_StackElement* getRoot() const { return mRoot; }
    KT_View_StackElement* getCurrentElement() const { return mCurrent; }
    const KT_Rect& getPreparedBounds() const { return mPrepared; }
    bool isPrepared() const { return mPreparedScale > 0; }

private:
    void makeElement(const char* kind, int id, const char* value);
    void placeCurrent(const char* parentName);
    int countElements() const;
    KT_ViewMan* editorViewMan() const;

    KT_View_StackElement* mRoot = nullptr;
    std::unique_ptr<KT_View_StackElement> mPending; // the element read last while it has no parent
    KT_View_StackElement* mCurrent = nullptr;
    int mCreationId = 0;
    KT_Rect mPrepared {};
    float mPreparedScale = 0;
    bool mPainting = false;
    bool mLoggedEmpty = false;
};
