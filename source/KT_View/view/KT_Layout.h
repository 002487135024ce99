#pragma once
// Layouts: container controls that arrange their children from the children's
// own sizes, visibility and resize policies. The arrangement is lazy: a marked
// layout (or any layout while an edit-state bit is set) runs its pass just
// before it is painted, nested layouts first. The line flow fills lines left to
// right; the stack puts its children one below the other or side by side and
// shares the free length by weight; the spacer is an empty stack item that can
// draw a separator line. Main thread only.

#include "KT_Layout_ResizePolicy.h"
#include "KT_ViewControl.h"

#include <utility>
#include <vector>

namespace KT_Layout {

/** Anything that arranges its children. */
class ILayouter {
public:
    /** Arranges the nested layouts, then the own children; true. [main] */
    virtual bool layout(KT_Context* context, const KT_Rect& clip) = 0;
    /** After the object itself was moved: moves its children to their places relative to it, no size
        changing. [main] */
    virtual void shiftChildrenToOrigin() = 0;

protected:
    ~ILayouter() = default;
};

/** The whole number nearest to v, halves away from zero. */
float nearest(float v);

/** The registry's creator of a layout class: (view manager, x, y, width, height). */
template <class L>
KT_GuiObject* create(void* viewMan, const float* bounds)
{
    const KT_Rect rect { bounds[0], bounds[1], bounds[2], bounds[3] };
    return new L(static_cast<KT_ViewMan*>(viewMan), &rect);
}

/** The base of the container layouts: the needs-layout mark and the pass before painting. */
class Base : public KT_ViewControl, public ILayouter {
public:
    static constexpr int kCreateControlCommand = 1;

    /** A marked, active container control. [main] */
    Base(KT_ViewMan* viewMan, const KT_Rect* bounds);

    /** Runs layout on every direct child that arranges, then doLayout; clears the mark; true. [main] */
    bool layout(KT_Context* context, const KT_Rect& clip) override;
    /** Arranges the direct children. [main] */
    virtual void doLayout(KT_Context* context, const KT_Rect& clip) = 0;
    /** Every direct child, in child order. [main] */
    virtual std::vector<KT_Tree*> getChildList();

    /** Appends the child and marks the layout. [main] */
    void add(KT_Tree* child) override;
    /** Index 0 is used at once; a "create control" entry of the UI editor's menu marks the layout; then
        the control's handling. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** Runs the pass first when visible and marked or in any edit state; then paints as every control. */
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;
    /** False while inactive. [main] */
    bool isVisible(bool forInteraction) const override;
    /** Resize, move and delete edits mark the layout first. [main] */
    void addEditUndo(const char* name, int type, bool withChildren, bool withSiblings) override;
    bool isNamingScope() const override { return true; }
    /** Outside edit mode the layout itself is never hit: clicks go through to what lies behind. [main] */
    KT_ViewControl* findControlAt(vec2 point, bool relative, KT_ViewControl* best) override;
    /** The background graphic (frame 1), the background colour, the border colour (line width 2). */
    void draw(KT_Context* context) override;

    /** Marks this layout and, recursively, its layout children (not layouts inside other containers). */
    void setNeedsLayout();
    /** Direct children that are controls and visible. [main] */
    int countVisibleChildren() const;

    bool isActive() const { return mActive; }
    /** An inactive layout reports itself invisible: neither painted nor laid out. [main] */
    void setActive(bool active) { mActive = active; }
    bool needsLayout() const { return mNeedsLayout; }
    bool fitsToContent() const { return mFitToContent; }
    /** The stack's own length follows its content; for code that builds stacks. [main] */
    void setFitToContent(bool on) { mFitToContent = on; }

    /** Places the control at the box's origin (its subtree moving with it) and gives it the box's size. */
    static void place(KT_ViewControl* control, float x, float y, float w, float h);

protected:
    /** The container layouts' slots: colours "Background" and "Border", graphic "Background". */
    void initLayoutSlots();

    bool mActive = true;
    bool mNeedsLayout = true;
    bool mFitToContent = false;
};

/** Children in lines of a fixed height, left to right; single items or pairs. */
class LineFlow : public Base, public ResizeSetable {
public:
    static constexpr const char* kTypeName = "Layout-LineFlow";
    static constexpr int kNumProperties = 11;

    LineFlow(KT_ViewMan* viewMan, const KT_Rect* bounds);

    const char* getTypeName() const override { return kTypeName; }
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Fills lines from the top and sets the height to the lines used (0 with nothing visible or a width
        below 1). The width is kept. [main] */
    void doLayout(KT_Context* context, const KT_Rect& clip) override;
    /** Moves all children so that the first sits at the corner plus the margins. [main] */
    void shiftChildrenToOrigin() override;
    /** One line of single items from first; the first item of the next line (null: none). An item wider
        than the layout takes a line alone. [main] */
    virtual KT_ViewControl* measureLine(KT_ViewControl* first, float lineY);
    /** One line of pairs; a last item without partner is neither measured nor placed. [main] */
    virtual KT_ViewControl* layoutLine(KT_ViewControl* first, float lineY);
    virtual KT_Colour* colourAt(int index) { return mColours[index]; }
    virtual KT_Graphic* graphicAt(int index) { return mGraphics[index]; }

    float lineHeight = 16;
    float marginH = 0;
    float marginV = 0;
    float itemSpacing = 0;
    int32_t lineFlowMode = 0;
    int32_t alignLine = 1;
    int32_t alignItemV = 1;

private:
    float lineStart(float used) const;
    float itemY(float lineY, float height) const;
};

/** The stack's spacing record: margins, gap and the alignment across the direction. */
struct StackSpacing {
    float marginH = 0;
    float marginV = 0;
    float spacing = 0;
    int32_t crossAlign = 1;
};

/** Children one below the other (vertical) or side by side (horizontal). */
class Stack : public Base, public ResizeSetable {
public:
    static constexpr const char* kTypeName = "Layout-Stack";
    static constexpr int kNumProperties = 9;
    static constexpr int kVertical = 0;
    static constexpr int kHorizontal = 1;

    Stack(KT_ViewMan* viewMan, const KT_Rect* bounds);

    const char* getTypeName() const override { return kTypeName; }
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Sizes the flexible children by weight, places all visible ones and, when fitting, takes the
        content's length. Nothing without visible children. [main] */
    void doLayout(KT_Context* context, const KT_Rect& clip) override;
    /** Only the placing step: no size changes. [main] */
    void shiftChildrenToOrigin() override;
    virtual KT_Colour* colourAt(int index) { return mColours[index]; }
    virtual KT_Graphic* graphicAt(int index) { return mGraphics[index]; }

    int32_t orientation = kVertical;
    StackSpacing spacing;

private:
    /** Sizes along the direction (axis 0: widths, 1: heights), then places; the end of the content. */
    float size(int axis, int visible);
    /** Places the visible children along the axis; the end of the last one plus the margin. */
    float placeChildren(int axis);
};

/** An empty stack item with an optional background and separator line. */
class Spacer : public KT_ViewControl, public ResizeSetable {
public:
    static constexpr const char* kTypeName = "Layout-Spacer";
    static constexpr int kNumProperties = 6;

    Spacer(KT_ViewMan* viewMan, const KT_Rect* bounds);

    const char* getTypeName() const override { return kTypeName; }
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The background colour, then the line across the longer side at lineAlign. [main] */
    void draw(KT_Context* context) override;
    KT_ViewControl* findControlAt(vec2 point, bool relative, KT_ViewControl* best) override;

    float lineSize = 1;
    int32_t lineAlign = 1;
};

/** Weights and spacing of the weighted share. */
struct WeightSpacing {
    float spacing = 0;
    float marginH = 0;
    float marginV = 0;
};

/** Divides the span's width among the layouts by weight: a weight above 0 activates and marks its layout
    and gives it weight units and the gaps inside them (each width floored); weight 0 deactivates it and
    keeps its box. Nothing for an empty list or a weight sum of 0. [main] */
void distributeByWeight(const WeightSpacing& spacing, const std::vector<std::pair<int, Base*>>& columns,
    const KT_Rect& span);

} // namespace KT_Layout
