#pragma once
// Parent, child and sibling links for KT_Object: the module tree of an engine
// and the graphic and control trees of the editor. A node owns its first child
// and its next sibling, so deleting a node deletes its whole sub-tree and all
// siblings after it (it does not unlink itself first; `remove` does that).

#include "KT_Object.h"

#include <cstddef>

class KT_Tree : public KT_Object {
public:
    /** An unlinked, unregistered node. [main] */
    KT_Tree();
    /** Copies the object part (registering with its host); the copy is unlinked. [main] */
    KT_Tree(const KT_Tree& other);
    /** Assigns the object part only; the links of this node stay. [main] */
    KT_Tree& operator=(const KT_Tree& other);
    /** Deletes the children (with their sub-trees); a linked node then unlinks itself, an unlinked head
        deletes the siblings after it. [main] */
    ~KT_Tree() override;

    /** Moves this node, its sub-tree and all siblings after it to the new host; nothing when the host is
        the current one. [main] */
    void setHost(KT_ObjectHost* newHost) override;
    const char* getName() const override;

    /** Appends a node (unlinked, without siblings) after the last sibling of this node; it takes that
        sibling's parent and host. [main] */
    virtual void addSibling(KT_Tree* node);
    /** Appends an unlinked child at the end of this node's child list; it takes this node's host. [main] */
    virtual void add(KT_Tree* child);
    /** The number of nodes in the child list. [any] */
    virtual int getNumChildren();
    /** Pre-order search of this node, its sub-tree and its following siblings for the first node whose
        name equals name byte for byte; null when none does. [any] */
    virtual KT_Tree* findByName(const char* name);
    /** The same walk; a node matches when the first length characters of the names agree (length 0: the
        whole of name). [any] */
    virtual KT_Tree* findByNamePrefix(const char* name, size_t length);

    /** Unlinks the node from its parent and siblings; the caller now owns it, with its children. [main] */
    void remove();
    /** Moves the node to right after sibling, in sibling's list. [main] */
    void insertAfter(KT_Tree* sibling);
    /** Moves the node to right before sibling, in sibling's list. [main] */
    void insertBefore(KT_Tree* sibling);
    /** Moves the node to the front of its sibling list, the others keeping their order. [main] */
    void makeFirst();
    /** Moves the node to the end of its sibling list, the others keeping their order. [main] */
    void makeLast();
    /** The first node of the top level of the tree this node is in. [any] */
    KT_Tree* getRoot();

    KT_Tree* prev = nullptr;
    KT_Tree* next = nullptr;
    KT_Tree* parent = nullptr;
    KT_Tree* firstChild = nullptr;
};
