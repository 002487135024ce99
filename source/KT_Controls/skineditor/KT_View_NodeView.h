#pragma once
// The node view ("NodeView"): a tree of KT_ViewNode objects as a scrolling
// list of rows in depth-first order (at most ten levels), with an eye, an
// indentation, a fold triangle for folders, an icon, the name and the child
// count. Painting across rows hides, shows, selects or deselects; a drag moves
// the one active node before or after another or into a folder; a double click
// renames; the right column opens a node as the new top, the header's up square
// goes back. The view owns no nodes. Main thread only.

#include "KT_View_RowList.h"

class KT_ViewNode;

class KT_View_NodeView : public KT_View_RowList {
public:
    static constexpr const char* kTypeName = "NodeView";
    static constexpr int kMaxDepth = 9;

    /** Binds the type's creator to its registry row (240 x 240). [main] */
    static void registerType();

    KT_View_NodeView(KT_ViewMan* viewMan, const KT_Rect* bounds);

    /** The rename answer (68) outside edit mode; everything else goes to the base. */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    const char* getTypeName() const override { return kTypeName; }
    void doubleClick(vec2 point, int modifiers) override;
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void draw(KT_Context* context) override;

    /** False when the target, or one of its ancestors below the top node, is the dragged node; always true
        for the top node itself. [main] */
    virtual bool canDrop(KT_ViewNode* target, KT_ViewNode* dragged);
    /** Lists the node's children from the first row. [main] */
    virtual void setRoot(KT_ViewNode* node);

    /** The listed node at the offset from the top of the rows, with its depth; null past the list. [main] */
    KT_ViewNode* nodeAtRow(int& depth, float y);
    /** The rows listed below the node (depth of its children given); the one at index, with its depth. */
    int countRows(KT_ViewNode* node, int depth, KT_ViewNode*& found, int index, int& foundDepth);
    /** Sets the selection of every listed descendant of the node. [main] */
    void setSelectionRecursive(KT_ViewNode* node, bool selected, bool includeHidden);

    KT_ViewNode* getTopNode() const { return topNode; }
    KT_ViewNode* getActiveNode() const { return activeNode; }
    bool isRenaming() const { return renaming; }

    int indent = 32;
    KT_ViewNode* topNode = nullptr;
    KT_ViewNode* activeNode = nullptr;
    char nameBuffer[32] = {};
    bool renaming = false;

protected:
    void lookUpTop() override;

private:
    void endGesture();
    void drop(KT_ViewNode* target);
};
