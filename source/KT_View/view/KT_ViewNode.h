#pragma once
// A node of the trees that the skin editor's node view lists: the tree links,
// a name, visibility and selection, a hidden flag, bounds and a change
// listener. The operations answer for a plain leaf here; node kinds override
// what they show differently. Main thread only.

#include "KT_Rect.h"
#include "KT_Tree.h"

class KT_Graphic;

/** Told after every change of a node it listens to. */
class KT_ViewNodeListener {
public:
    virtual ~KT_ViewNodeListener() = default;
    virtual void nodeChanged() = 0;
};

class KT_ViewNode : public KT_Tree {
public:
    virtual bool isNodeVisible() const { return true; }
    virtual bool isSelected() const { return false; }
    virtual void setSelected(bool) {}
    virtual bool isHidden() const { return false; }
    virtual void setHidden(bool) {}
    /** The icon the node view shows; null: its default item icon. */
    virtual KT_Graphic* getIcon() { return nullptr; }
    /** A second text the node view shows beside the name; null: none. */
    virtual const char* getNodeExtra() { return nullptr; }
    virtual KT_Rect getBounds() const { return {}; }
    virtual void touch() {}
    virtual bool isExpandable() const { return false; }
    virtual bool isCollapsed() const { return false; }
    virtual void setCollapsed(bool) {}
    virtual void notifyChanged() {}
    /** Whether a node may be selected together with one of its ancestors. */
    virtual bool allowsNestedSelection() const { return false; }
    virtual bool acceptsChildren() const { return false; }
    virtual void setName(const char*) {}
    /** Whether a double click in the node view may give the node a new name. */
    virtual bool canRename() const { return false; }
    /** Clears the selection of this node, its following siblings and all their descendants. */
    virtual void deselectAll()
    {
        for (KT_Tree* t = this; t; t = t->next) {
            auto* node = dynamic_cast<KT_ViewNode*>(t);
            if (!node)
                continue;
            node->setSelected(false);
            if (auto* child = dynamic_cast<KT_ViewNode*>(node->firstChild))
                child->deselectAll();
        }
    }
    virtual void moveBy(float, float) {}
    virtual void resizeBy(float, float) {}
};
