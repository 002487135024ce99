#include "KT_ObjectHost.h"
#include "KT_Tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int sDestroyed = 0;

class Node : public KT_Tree {
public:
    explicit Node(std::string name_)
        : name(std::move(name_))
    {
    }
    ~Node() override { ++sDestroyed; }
    const char* getName() const override { return name.c_str(); }
    std::string name;
};

// Names of a sibling list, from its first node.
std::string names(KT_Tree* first)
{
    std::string out;
    for (KT_Tree* node = first; node; node = node->next) {
        if (!out.empty())
            out += ",";
        out += node->getName();
    }
    return out;
}

// root
//   a
//     a1
//     a2
//   b
//     b1
//   c
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sDestroyed = 0;
        root = new Node("root");
        a = add(root, "a");
        a1 = add(a, "a1");
        a2 = add(a, "a2");
        b = add(root, "b");
        b1 = add(b, "b1");
        c = add(root, "c");
    }
    void TearDown() override { delete root; }

    static Node* add(KT_Tree* parent, const char* name)
    {
        Node* node = new Node(name);
        parent->add(node);
        return node;
    }

    Node* root;
    Node *a, *a1, *a2, *b, *b1, *c;
};

} // namespace

TEST_F(TreeTest, AddAppendsChildrenInOrder)
{
    EXPECT_EQ(names(root->firstChild), "a,b,c");
    EXPECT_EQ(root->getNumChildren(), 3);
    EXPECT_EQ(a->getNumChildren(), 2);
    EXPECT_EQ(c->getNumChildren(), 0);
    EXPECT_EQ(c->parent, root);
    EXPECT_EQ(c->prev, b);
    EXPECT_EQ(a->prev, nullptr);
    EXPECT_EQ(a2->parent, a);
    EXPECT_STREQ(KT_Tree().getName(), "Tree Object");
}

TEST_F(TreeTest, FindByNameSearchesPreOrderAndOnlyFollowingSiblings)
{
    EXPECT_EQ(root->findByName("b1"), b1);
    EXPECT_EQ(root->findByName("root"), root);
    EXPECT_EQ(root->findByName("zz"), nullptr);
    EXPECT_EQ(b->findByName("c"), c);
    EXPECT_EQ(b->findByName("a1"), nullptr);
    EXPECT_EQ(b->findByName("b"), b);

    Node* twin = add(b1, "a2"); // a second "a2", later in pre-order
    EXPECT_EQ(root->findByName("a2"), a2);
    EXPECT_EQ(b->findByName("a2"), twin);
}

TEST_F(TreeTest, FindByNamePrefix)
{
    add(c, "abc");
    struct Case {
        const char* name;
        size_t length;
        const char* found; // null for none
    };
    const Case cases[] = {
        { "a", 0, "a" }, { "a2", 0, "a2" }, { "b1", 0, "b1" }, { "ab", 0, "abc" },
        { "abcd", 0, nullptr }, // node names shorter than the length match only when they end together
        { "bx", 1, "b" }, { "zz", 0, nullptr }, { "roo", 0, "root" },
    };
    for (const Case& cs : cases) {
        KT_Tree* node = root->findByNamePrefix(cs.name, cs.length);
        EXPECT_STREQ(node ? node->getName() : nullptr, cs.found) << cs.name;
    }
}

TEST_F(TreeTest, DeletingANodeDeletesItsSubTreeAndTheSiblingsAfterIt)
{
    b->remove(); // detach b (and its child); c stays in the tree
    EXPECT_EQ(names(root->firstChild), "a,c");
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(b->firstChild, b1);
    delete b;
    EXPECT_EQ(sDestroyed, 2);

    // a owns c as its next sibling: deleting a takes a1, a2 and c with it.
    root->firstChild = nullptr;
    delete a;
    EXPECT_EQ(sDestroyed, 2 + 4);
}

// Deleting a node that is still in its list (a control deleted without remove first) frees its own
// sub-tree only: its neighbours stay alive and linked around the gap.
TEST_F(TreeTest, DeletingALinkedNodeUnlinksItAndKeepsItsNeighbours)
{
    struct Case {
        const char* victim;
        int destroyed;
        const char* left; // root's children afterwards
    };
    const Case cases[] = { { "a", 3, "b,c" }, { "b", 2, "a,c" }, { "c", 1, "a,b" }, { "a2", 1, "a,b,c" } };
    for (const Case& cs : cases) {
        TearDown();
        SetUp();
        delete root->findByName(cs.victim);
        EXPECT_EQ(sDestroyed, cs.destroyed) << cs.victim;
        EXPECT_EQ(names(root->firstChild), cs.left) << cs.victim;
        EXPECT_EQ(root->firstChild->prev, nullptr) << cs.victim;
        if (KT_Tree* left = root->findByName("a")) {
            EXPECT_EQ(names(left->firstChild), std::string(cs.victim) == "a2" ? "a1" : "a1,a2") << cs.victim;
        }
    }
    // A top-level node after the root belongs to the root's list the same way.
    Node* top2 = new Node("top2");
    Node* top3 = new Node("top3");
    root->addSibling(top2);
    root->addSibling(top3);
    sDestroyed = 0;
    delete top2;
    EXPECT_EQ(sDestroyed, 1);
    EXPECT_EQ(names(root), "root,top3");
    EXPECT_EQ(top3->prev, root);
}

TEST_F(TreeTest, RemoveOfTheFirstChildPromotesItsSibling)
{
    a->remove();
    EXPECT_EQ(root->firstChild, b);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->getNumChildren(), 2);
    delete a;
}

TEST_F(TreeTest, InsertBeforeAndAfter)
{
    c->insertBefore(a);
    EXPECT_EQ(names(root->firstChild), "c,a,b");
    EXPECT_EQ(c->parent, root);
    c->insertAfter(b);
    EXPECT_EQ(names(root->firstChild), "a,b,c");
    a1->insertAfter(c); // moves a1 to the top level
    EXPECT_EQ(names(root->firstChild), "a,b,c,a1");
    EXPECT_EQ(a1->parent, root);
    EXPECT_EQ(names(a->firstChild), "a2");
    EXPECT_EQ(c->next, a1);
    EXPECT_EQ(a1->prev, c);
}

TEST_F(TreeTest, MakeFirstAndMakeLastKeepTheOthersInOrder)
{
    Node* d = add(root, "d");
    struct Step {
        KT_Tree* node;
        bool first;
        const char* order;
    };
    const Step steps[] = {
        { c, true, "c,a,b,d" }, { c, true, "c,a,b,d" }, { a, false, "c,b,d,a" },
        { a, false, "c,b,d,a" }, { d, true, "d,c,b,a" }, { b, false, "d,c,a,b" },
    };
    for (const Step& s : steps) {
        if (s.first)
            s.node->makeFirst();
        else
            s.node->makeLast();
        EXPECT_EQ(names(root->firstChild), s.order);
    }
    EXPECT_EQ(root->firstChild->prev, nullptr);
}

TEST_F(TreeTest, GetRootWalksUpAndBack)
{
    EXPECT_EQ(b1->getRoot(), root);
    EXPECT_EQ(root->getRoot(), root);
    Node* top2 = new Node("top2");
    root->addSibling(top2);
    EXPECT_EQ(top2->prev, root);
    EXPECT_EQ(top2->parent, nullptr);
    EXPECT_EQ(top2->getRoot(), root);
}

TEST_F(TreeTest, SetHostMovesTheSubTreeAndTheFollowingSiblings)
{
    KT_ObjectHost host(64);
    b->setHost(&host);
    EXPECT_EQ(b->host, &host);
    EXPECT_EQ(b1->host, &host);
    EXPECT_EQ(c->host, &host);
    EXPECT_EQ(a->host, nullptr);
    EXPECT_EQ(root->host, nullptr);
    EXPECT_EQ(host.getCount(), 3);

    root->setHost(&host);
    EXPECT_EQ(host.getCount(), 7); // b's part was already there and stays registered once
    Node* late = add(a1, "late");
    EXPECT_EQ(late->host, &host);
    EXPECT_EQ(host.getCount(), 8);

    delete root;
    root = nullptr;
    EXPECT_EQ(host.getCount(), 0);
}

TEST(Tree, LongSiblingListsAreDeletedWithoutDeepNesting)
{
    sDestroyed = 0;
    KT_Tree* parent = new KT_Tree;
    KT_Tree* last = nullptr;
    for (int i = 0; i < 200000; ++i) {
        auto* node = new Node("n");
        if (last) {
            last->next = node; // append in constant time
            node->prev = last;
            node->parent = parent;
        } else {
            parent->add(node);
        }
        last = node;
    }
    delete parent;
    EXPECT_EQ(sDestroyed, 200000);
}
