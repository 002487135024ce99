/*
 * Checks the folder tree itself, without a preset list: paths and depths, walking in display
 * order, visibility, searching and preset counts. Most tests start from the same small Tree, whose
 * mix of expanded and collapsed folders makes the two walking modes give different answers, and
 * then change flags or children and ask again. Parents own their children through unique_ptr, so
 * the raw pointers used throughout are valid as long as the folder stays attached.
 */
#include "PresetFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Adds a type name and nothing else, so the tests see the behaviour of the base class.
class Folder : public PresetFolder {
public:
    using PresetFolder::PresetFolder;
    std::string getTypeName() const override { return "Test"; }
};

class CountFolder : public PresetFolderWithCountInName {
public:
    using PresetFolderWithCountInName::PresetFolderWithCountInName;
    uint32_t getPresetCount() override { return count; }
    std::string getTypeName() const override { return "Count"; }
    // Set by the tests directly; a new value reaches the display name through refreshCount.
    uint32_t count = 0;
};

// Returns a borrowed pointer, since the parent owns the new folder.
PresetFolder* add(PresetFolder* parent, const std::string& name, bool expanded = false)
{
    PresetFolder* f = parent->addChild(std::make_unique<Folder>(name));
    f->setExpanded(expanded);
    return f;
}

// / (expanded) - A (expanded): A1 (collapsed, with A1x), A2 (expanded, with A2x) - B (collapsed, with B1) - C
struct Tree {
    // Members are initialised in declaration order, so the root must stay first and a parent must
    // be declared before its children.
    PresetRootFolder root { nullptr };
    PresetFolder* a = add(&root, "A", true);
    PresetFolder* a1 = add(a, "A1");
    PresetFolder* a1x = add(a1, "A1x");
    PresetFolder* a2 = add(a, "A2", true);
    PresetFolder* a2x = add(a2, "A2x");
    PresetFolder* b = add(&root, "B");
    PresetFolder* b1 = add(b, "B1");
    PresetFolder* c = add(&root, "C");
};

// Joins the names with commas, which lets one string comparison check both content and order.
std::string names(const std::vector<PresetFolder*>& folders)
{
    std::string text;
    for (const PresetFolder* f : folders)
        text += (text.empty() ? "" : ",") + f->getName();
    return text;
}

} // namespace

TEST(PresetFolder, AttachingAPreparedSubtreeComputesDepthsAndPaths)
{
    PresetRootFolder root(nullptr);
    // The subtree is put together from the bottom up while detached, so attaching Local must
    // update Bass and Soft as well as Local itself.
    auto local = std::make_unique<Folder>("Local");
    auto bass = std::make_unique<Folder>("Bass");
    bass->addChild(std::make_unique<Folder>("Soft"));
    local->addChild(std::move(bass));
    EXPECT_EQ(local->getFirstChild()->getFirstChild()->getTreePath(), "") << "no root above yet";
    PresetFolder* attached = root.addChild(std::move(local));
    PresetFolder* soft = attached->getFirstChild()->getFirstChild();
    EXPECT_EQ(soft->getTreePath(), "/Local/Bass/Soft");
    EXPECT_EQ(soft->getDepth(), 3);
    EXPECT_EQ(attached->getTreePath(), "/Local");
    EXPECT_EQ(root.getTreePath(), "/");
    EXPECT_TRUE(root.isExpanded());
    EXPECT_EQ(root.findDBPathInPresets("/Local/Bass/Soft"), soft);
    EXPECT_EQ(root.findDBPathInPresets("/"), &root);
}

TEST(PresetFolder, DisplayOrderFollowsExpansion)
{
    Tree t;
    // Forward through the shown rows, then the ends.
    std::vector<PresetFolder*> shown;
    // The walk starts after the root, so the root is not among the shown rows. A1x and B1 are
    // missing because their parents are collapsed.
    for (PresetFolder* f = t.root.getNext(false); f; f = f->getNext(false))
        shown.push_back(f);
    EXPECT_EQ(names(shown), "A,A1,A2,A2x,B,C");
    EXPECT_EQ(t.a1->getNext(true), t.a1x) << "ignoreCollapsed enters a collapsed folder";
    EXPECT_EQ(t.b->getNext(false), t.c);
    EXPECT_EQ(t.c->getNext(false), nullptr);

    EXPECT_EQ(t.a->getPrevious(false), nullptr) << "first child of the root";
    EXPECT_EQ(t.a1->getPrevious(false), t.a) << "first child answers its parent";
    // Going back from B reaches A, then its last child A2, then A2x, since A and A2 are both
    // expanded.
    EXPECT_EQ(t.b->getPrevious(false), t.a2x) << "deepest last descendant of an expanded sibling";
    EXPECT_EQ(t.a2->getPrevious(false), t.a1) << "stops at a collapsed folder";
    // With ignoreCollapsed the step back descends into A1 and ends at A1x, where the plain step
    // stops at A1.
    EXPECT_EQ(t.a2->getPrevious(true), t.a1x);
    EXPECT_EQ(t.c->getPrevious(false), t.b);
    EXPECT_EQ(t.c->getPrevious(true), t.b1);

    t.b->setHidden(true);
    EXPECT_EQ(t.a2x->getNext(false), t.b) << "hidden folders are not skipped";
}

TEST(PresetFolder, AncestorsCountsAndVisibility)
{
    Tree t;
    EXPECT_EQ(t.a2x->getAncestorAtDepth(0), &t.root);
    EXPECT_EQ(t.a2x->getAncestorAtDepth(1), t.a);
    EXPECT_EQ(t.a2x->getAncestorAtDepth(3), t.a2x);
    // A2x has depth 3, so a request for depth 7 answers the folder itself rather than null.
    EXPECT_EQ(t.a2x->getAncestorAtDepth(7), t.a2x);

    // The eight are A, A1, A1x, A2, A2x, B, B1 and C; the root does not count itself. Leaving out
    // A1x and B1 gives six.
    EXPECT_EQ(t.root.countDescendants(true), 8u);
    EXPECT_EQ(t.root.countDescendants(false), 6u) << "A's four shown rows, B, C";
    EXPECT_EQ(t.b->countDescendants(false), 1u) << "the folder's own expansion is not consulted";

    t.root.setExpanded(false);
    EXPECT_TRUE(t.a->isVisible()) << "a collapsed root does not matter";
    // A1x is out of sight because A1 is collapsed, whatever the state of the root.
    EXPECT_FALSE(t.a1x->isVisible());
    EXPECT_TRUE(t.a2x->isVisible());
    // Hiding A hides its whole subtree, even though A2x carries no hidden flag of its own.
    t.a->setHidden(true);
    EXPECT_FALSE(t.a2x->isVisible());
    EXPECT_TRUE(t.a2x->isHiddenInTree());

    // Expansion goes all the way up: A1 was collapsed from the start and the root was collapsed
    // above.
    t.a1x->expandParents();
    EXPECT_TRUE(t.a1->isExpanded());
    EXPECT_TRUE(t.root.isExpanded());
}

TEST(PresetFolder, ForEachVisitsParentsFirstAndSiblingsLastToFirst)
{
    Tree t;
    std::string order;
    t.root.forEachFolder([&](PresetFolder& f) {
        order += f.getName() + " ";
        // Adding a child during the visit is allowed. Cnew comes right after C in the result, so
        // the children of a folder are read after the callback has run on it.
        if (&f == t.c)
            f.addChild(std::make_unique<Folder>("Cnew"));
    });
    EXPECT_EQ(order, "/ C Cnew B B1 A A2 A2x A1 A1x ");
}

TEST(PresetFolder, SearchTestsChildrenFirstAndNeverItself)
{
    Tree t;
    // A2x is deeper than C, but findFolderIf tests every direct child first.
    t.a2x->addChild(std::make_unique<Folder>("C"));
    EXPECT_EQ(t.root.find("C"), t.c);
    EXPECT_EQ(t.a->findFolderIf([](const PresetFolder& f) { return f.getName() == "A"; }), nullptr);
    // Both A1x and A2x have three characters; A1x wins because the subtree of A1 is searched
    // first.
    EXPECT_EQ(t.a->findFolderIf([](const PresetFolder& f) { return f.getName().size() == 3; }), t.a1x)
        << "subtrees in child order";
    EXPECT_TRUE(t.a->contains(t.a2x));
    EXPECT_FALSE(t.a->contains(t.b1));

    // fileFoldersOnly skips a virtual Bass but still searches below it.
    PresetFolder* virtualBass = add(&t.root, "Bass");
    // The directory need not exist, as the searches compare stored names and paths.
    PresetFolder* fileBass = virtualBass->addChild(std::make_unique<PresetFSFolder>("Bass", "/nonexistent/Bass"));
    EXPECT_EQ(t.root.find("Bass", false), virtualBass);
    EXPECT_EQ(t.root.find("Bass", true), fileBass);
    EXPECT_EQ(t.root.findFSPathInPresets("/nonexistent/Bass"), fileBass);
    EXPECT_EQ(t.root.findDBPathInPresets("/Bass/Bass", true), fileBass);
    // The path leads to the virtual folder, which is refused when file folders are required.
    EXPECT_EQ(t.root.findDBPathInPresets("/Bass", true), nullptr);
}

TEST(PresetFolder, CountInNameShowsAStarUntilCounted)
{
    PresetRootFolder root(nullptr);
    auto* pads = static_cast<CountFolder*>(root.addChild(std::make_unique<CountFolder>("Pads")));
    EXPECT_EQ(pads->getDisplayName(), "Pads (*)");
    // An uncounted folder reports no presets, so the star does not mean that some were found.
    EXPECT_FALSE(pads->containsPresets());
    pads->count = 12;
    pads->refreshCount();
    EXPECT_EQ(pads->getDisplayName(), "Pads (12)");
    EXPECT_TRUE(pads->containsPresets());

    pads->count = 0;
    pads->refreshCount();
    EXPECT_FALSE(pads->containsPresets());
    // Pads itself has a count of 0 at this point, so a true answer can come only from Inner.
    auto* inner = static_cast<CountFolder*>(pads->addChild(std::make_unique<CountFolder>("Inner")));
    inner->count = 1;
    inner->refreshCount();
    EXPECT_TRUE(pads->containsPresets()) << "a child holding presets counts";
}

TEST(PresetFolder, RemovingAChildDestroysItsSubtree)
{
    Tree t;
    // From here on t.a1 and t.a1x point to destroyed folders and must not be used.
    t.a->removeChild(t.a1);
    EXPECT_EQ(names(t.a->getShownChildren()), "A2");
    EXPECT_EQ(t.root.find("A1x"), nullptr);
    // Eight descendants less A1 and A1x leaves six.
    EXPECT_EQ(t.root.countDescendants(true), 6u);
}
