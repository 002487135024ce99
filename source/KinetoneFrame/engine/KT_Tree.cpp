#include "KT_Tree.h"

#include <cstring>

namespace {

// True while a previous sibling or the parent's child list holds the node. Checked from the holder's side: a
// back link left behind by hand-made unlinking does not count.
bool isLinked(const KT_Tree& node)
{
    if (node.prev)
        return node.prev->next == &node;
    return node.parent && node.parent->firstChild == &node;
}

} // namespace

KT_Tree::KT_Tree() = default;

KT_Tree::KT_Tree(const KT_Tree& other)
    : KT_Object(other)
{
}

KT_Tree& KT_Tree::operator=(const KT_Tree& other)
{
    KT_Object::operator=(other);
    return *this;
}

KT_Tree::~KT_Tree()
{
    // Each child unlinks itself as it goes, so this walks the list without nesting one destructor call per
    // sibling.
    while (firstChild) {
        KT_Tree* child = firstChild;
        delete child;
        if (firstChild == child) // its links did not name this node, so it took its siblings with it
            firstChild = nullptr;
    }
    if (isLinked(*this)) {
        // Someone else owns this node: leave the list whole and free nothing beside it.
        remove();
        return;
    }
    // The head of a list that nobody else holds owns the siblings after it.
    while (next) {
        KT_Tree* sibling = next;
        delete sibling;
        if (next == sibling) // the same, for a sibling whose back link named another node
            next = nullptr;
    }
}

void KT_Tree::setHost(KT_ObjectHost* newHost)
{
    if (newHost == host)
        return;
    KT_Object::setHost(newHost);
    if (firstChild)
        firstChild->setHost(newHost);
    if (next)
        next->setHost(newHost);
}

const char* KT_Tree::getName() const
{
    return "Tree Object";
}

void KT_Tree::addSibling(KT_Tree* node)
{
    KT_Tree* last = this;
    while (last->next)
        last = last->next;
    last->next = node;
    node->prev = last;
    node->parent = last->parent;
    if (last->host)
        node->setHost(last->host);
}

void KT_Tree::add(KT_Tree* child)
{
    if (firstChild) {
        firstChild->addSibling(child);
        return;
    }
    firstChild = child;
    child->parent = this;
    if (host)
        child->setHost(host);
}

int KT_Tree::getNumChildren()
{
    int children = 0;
    for (KT_Tree* child = firstChild; child; child = child->next)
        ++children;
    return children;
}

namespace {

template <typename Match> KT_Tree* findInTree(KT_Tree* start, Match match)
{
    for (KT_Tree* node = start; node; node = node->next) {
        const char* nodeName = node->getName();
        if (nodeName && match(nodeName))
            return node;
        if (KT_Tree* found = findInTree(node->firstChild, match))
            return found;
    }
    return nullptr;
}

} // namespace

KT_Tree* KT_Tree::findByName(const char* name)
{
    if (!name)
        return nullptr;
    return findInTree(this, [name](const char* nodeName) { return std::strcmp(nodeName, name) == 0; });
}

KT_Tree* KT_Tree::findByNamePrefix(const char* name, size_t length)
{
    if (!name)
        return nullptr;
    if (length == 0)
        length = std::strlen(name);
    return findInTree(this,
                      [name, length](const char* nodeName) { return std::strncmp(nodeName, name, length) == 0; });
}

void KT_Tree::remove()
{
    if (prev)
        prev->next = next;
    else if (parent && parent->firstChild == this)
        parent->firstChild = next;
    if (next)
        next->prev = prev;
    prev = nullptr;
    next = nullptr;
    parent = nullptr;
}

void KT_Tree::insertAfter(KT_Tree* sibling)
{
    if (!sibling || sibling == this)
        return;
    remove();
    prev = sibling;
    next = sibling->next;
    parent = sibling->parent;
    if (next)
        next->prev = this;
    sibling->next = this;
}

void KT_Tree::insertBefore(KT_Tree* sibling)
{
    if (!sibling || sibling == this)
        return;
    remove();
    prev = sibling->prev;
    next = sibling;
    parent = sibling->parent;
    if (prev)
        prev->next = this;
    else if (parent)
        parent->firstChild = this;
    sibling->prev = this;
}

void KT_Tree::makeFirst()
{
    while (prev)
        prev->insertAfter(this);
}

void KT_Tree::makeLast()
{
    while (next)
        next->insertBefore(this);
}

KT_Tree* KT_Tree::getRoot()
{
    KT_Tree* node = this;
    for (;;) {
        if (node->parent)
            node = node->parent;
        else if (node->prev)
            node = node->prev;
        else
            return node;
    }
}
