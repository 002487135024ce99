// The node view over a small tree of test nodes: listing depth, drops, the
// folder-into-itself refusal, scrolling, the eye paint and renaming.

#include "SkinFixture.h"

#include "KT_ViewNode.h"
#include "KT_View_NodeView.h"

#include <memory>
#include <string>

namespace {

/** A node of the tests: a name, flags, and a folder when made so. */
class Node : public KT_ViewNode {
public:
    Node(std::string name, bool folder = false)
        : mName(std::move(name))
        , mFolder(folder)
    {
    }
    const char* getName() const override { return mName.c_str(); }
    bool isSelected() const override { return mSelected; }
    void setSelected(bool on) override { mSelected = on; }
    bool isHidden() const override { return mHidden; }
    void setHidden(bool on) override { mHidden = on; }
    bool isExpandable() const override { return mFolder; }
    bool acceptsChildren() const override { return mFolder; }
    bool isCollapsed() const override { return mCollapsed; }
    void setCollapsed(bool on) override { mCollapsed = on; }
    bool canRename() const override { return mFolder; }
    void setName(const char* name) override { mName = name; }
    void notifyChanged() override { ++changes; }
    Node* child(const std::string& name, bool folder = false)
    {
        auto* n = new Node(name, folder);
        add(n);
        return n;
    }
    std::string mName;
    bool mFolder;
    bool mSelected = false;
    bool mHidden = false;
    bool mCollapsed = false;
    int changes = 0;
};

std::string names(KT_Tree* parent)
{
    std::string out;
    for (KT_Tree* t = parent->firstChild; t; t = t->next)
        out += std::string(out.empty() ? "" : " ") + t->getName();
    return out;
}

} // namespace

class NodeView : public SkinFixture {
protected:
    void SetUp() override
    {
        SkinFixture::SetUp();
        // Header 24, rows of 40: five rows for hits in 224 pixels.
        view = place<KT_View_NodeView>({ 100, 50, 240, 224 }, top);
        tree = std::make_unique<Node>("top", true);
        view->setRoot(tree.get());
    }
    void TearDown() override
    {
        view->setRoot(nullptr);
        SkinFixture::TearDown();
    }
    /** The y of the middle of row i (0 the first row under the header) plus a fraction of a row. */
    float rowY(int i, float fraction = 0.5f) const { return 50 + 24 + 40 * (float(i) + fraction); }
    void dragDrop(int from, int to, float fraction)
    {
        ASSERT_TRUE(view->mouseDown({ 200, rowY(from) }, 0));
        view->mouseDrag({ 200, rowY(to, fraction) }, 0);
        view->mouseUp({ 200, rowY(to, fraction) }, 0);
    }
    int total()
    {
        KT_ViewNode* found = nullptr;
        int depth = 0;
        return view->countRows(tree.get(), 0, found, -1, depth);
    }
    KT_View_NodeView* view = nullptr;
    std::unique_ptr<Node> tree;
};

TEST_F(NodeView, ListsAtMostTenLevels)
{
    Node* n = tree.get();
    for (int depth = 0; depth <= 10; ++depth)
        n = n->child("level" + std::to_string(depth), true);
    EXPECT_EQ(total(), 10);
    KT_ViewNode* found = nullptr;
    int depth = -1;
    view->countRows(tree.get(), 0, found, 9, depth);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->getName(), "level9");
    EXPECT_EQ(depth, 9);
}

TEST_F(NodeView, CollapsedFoldersAndInvisibleNodesHideTheirSubtrees)
{
    Node* folder = tree->child("folder", true);
    folder->child("a");
    folder->child("b");
    tree->child("leaf");
    EXPECT_EQ(total(), 4);
    // A click in the fold zone folds the folder.
    EXPECT_FALSE(view->mouseDown({ 100 + 45, rowY(0) }, 0)); // past the eye, inside 0 x 32 + 40 + 10
    EXPECT_TRUE(folder->isCollapsed());
    EXPECT_EQ(total(), 2);
}

TEST_F(NodeView, DropsGoBeforeAfterOrIntoFolders)
{
    struct Case {
        const char* name;
        float fraction;
        const char* topOrder;
        const char* folderOrder;
    };
    // Rows: 0 full (folder: c1 c2 listed as rows 1, 2), 3 x, 4 empty (folder).
    const Case cases[] = {
        { "upper half of a folder: before it", 0.25f, "x full empty", "c1 c2" },
        { "lower half of a folder with children: before its first child", 0.75f, "full empty", "x c1 c2" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tree = std::make_unique<Node>("top", true);
        view->setRoot(tree.get());
        Node* full = tree->child("full", true);
        full->child("c1");
        full->child("c2");
        Node* x = tree->child("x");
        tree->child("empty", true);
        dragDrop(3, 0, k.fraction);
        EXPECT_EQ(names(tree.get()), k.topOrder);
        EXPECT_EQ(names(full), k.folderOrder);
        EXPECT_EQ(x->changes, 1);
    }
    // The lower half of an empty folder: its only child.
    tree = std::make_unique<Node>("top", true);
    view->setRoot(tree.get());
    Node* x = tree->child("x");
    Node* empty = tree->child("empty", true);
    dragDrop(0, 1, 0.75f);
    EXPECT_EQ(names(tree.get()), "empty");
    EXPECT_EQ(names(empty), "x");
    EXPECT_EQ(x->parent, empty);
}

TEST_F(NodeView, AFolderNeverDropsIntoItsOwnSubtree)
{
    Node* outer = tree->child("outer", true);
    Node* inner = outer->child("inner", true);
    inner->child("deep");
    tree->child("after");
    LogCapture log;
    dragDrop(0, 2, 0.75f); // onto "deep", three levels into the dragged folder
    EXPECT_NE(log.take().find("Collision: on same!"), std::string::npos);
    EXPECT_EQ(names(tree.get()), "outer after");
    EXPECT_EQ(names(outer), "inner");
    EXPECT_EQ(outer->changes, 0);
    EXPECT_TRUE(view->canDrop(tree.get(), outer));
}

TEST_F(NodeView, WheelStopsAtTheTopAndPullsBackPastTheEnd)
{
    for (int i = 0; i < 8; ++i)
        tree->child("n" + std::to_string(i));
    view->mouseWheel(3, 0);
    EXPECT_EQ(view->firstRow, 0);
    view->mouseWheel(-2, 0);
    EXPECT_EQ(view->firstRow, 2);
    view->mouseWheel(-10, 0); // eight nodes, five rows: the last five fill the view
    EXPECT_EQ(view->firstRow, 3);
}

TEST_F(NodeView, EyeColumnPaintHidesEveryNodePassed)
{
    Node* a = tree->child("a");
    Node* b = tree->child("b");
    Node* c = tree->child("c");
    EXPECT_TRUE(view->mouseDown({ 110, rowY(0) }, 0));
    EXPECT_TRUE(a->isHidden());
    view->mouseDrag({ 110, rowY(1) }, 0);
    view->mouseDrag({ 110, rowY(2) }, 0);
    view->mouseUp({ 110, rowY(2) }, 0);
    EXPECT_TRUE(b->isHidden());
    EXPECT_TRUE(c->isHidden());
    // Pressing a closed eye opens it and paints open eyes.
    EXPECT_TRUE(view->mouseDown({ 110, rowY(1) }, 0));
    view->mouseDrag({ 110, rowY(2) }, 0);
    EXPECT_FALSE(b->isHidden());
    EXPECT_FALSE(c->isHidden());
    EXPECT_TRUE(a->isHidden());
}

TEST_F(NodeView, RenameOnlyOutsideEditModeAndCutToWholeCharacters)
{
    // 30 bytes of ASCII then a two-byte character: 32 bytes with the terminator would not fit.
    Node* folder = tree->child(std::string(30, 'n') + "\xc3\xa9", true);
    view->doubleClick({ 200, rowY(0) }, 0);
    ASSERT_TRUE(view->isRenaming());
    EXPECT_EQ(std::string(view->nameBuffer), std::string(30, 'n'));
    std::strcpy(view->nameBuffer, "renamed");

    view->setEditState(KT_ViewControl::kEditMode);
    view->receiveMessage(viewMan.get(), KT_ViewControl::kMessageRenameEnded, 0, nullptr);
    EXPECT_NE(folder->mName, "renamed");
    view->setEditState(0);
    view->receiveMessage(viewMan.get(), KT_ViewControl::kMessageRenameEnded, 0, nullptr);
    EXPECT_EQ(folder->mName, "renamed");
}

TEST_F(NodeView, WithoutATopNodePressesDoNothing)
{
    view->setRoot(nullptr);
    EXPECT_FALSE(view->mouseDown({ 200, 60 }, 0));
    EXPECT_FALSE(view->mouseDown({ 200, rowY(1) }, 0));
    view->mouseUp({ 200, rowY(1) }, 0);
    view->doubleClick({ 200, rowY(0) }, 0);
    EXPECT_FALSE(view->isRenaming());
}
