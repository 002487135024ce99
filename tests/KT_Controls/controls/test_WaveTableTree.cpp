/*
 * Scans small temporary folders into a wavetable tree and checks which files it keeps, how it
 * orders them and how it turns them into menus. A tree is a chain of siblings with a first child
 * each, so the tests walk it with firstChildNode and nextNode. Menu items are collected in a view
 * manager without an interface and compared by text, flags and parent menu. A test must create its
 * files before the scan, since the tree reflects the folder at that moment.
 */
#include "KT_ViewMan.h"
#include "LogCapture.h"
#include "TempFolder.h"
#include "WaveTableTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class WaveTableFolder : public testing::Test {
protected:
    // Creates missing parent folders first. The stream is a temporary and closes at the end of the
    // statement, so the file is on disk before a scan begins.
    void touch(const std::string& relative)
    {
        fs::create_directories((fs::path(root) / relative).parent_path());
        std::ofstream(fs::path(root) / relative) << "x";
    }
    // Lists direct children only, in the order of their links, so it shows the sorting as well as
    // the content.
    static std::vector<std::string> children(const WaveTableTree& node)
    {
        std::vector<std::string> names;
        for (const WaveTableTree* c = node.firstChildNode(); c; c = c->nextNode())
            names.push_back(c->name);
        return names;
    }
    // Must be declared before root, which is initialised from it.
    const kt_test::TempFolder temp { "kt_wttree" };
    const std::string root = temp.string();
    LogCapture quiet;
};

TEST_F(WaveTableFolder, FilesBeforeFoldersAndOnlyWavetableFiles)
{
    touch("b.wav");
    touch("A.qzm");
    touch("x/y.WAV");
    touch("z.Wav");
    touch("notes/notes.txt");
    touch("empty/deeper/readme.md");
    touch("c.QZM");
    WaveTableTree tree;
    // The start value of -1 shows whether the scan really wrote the counts.
    int folders = -1, files = -1;
    tree.scan(root, true, &folders, &files);
    EXPECT_EQ(tree.name, root);
    EXPECT_STREQ(tree.getName(), "Wavetables");
    const std::vector<std::string> names = children(tree);
    // Three files and "x". The folders "notes" and "empty" hold no wavetable at any depth and are
    // left out, and so is z.Wav: an extension counts in lower or upper case, not mixed.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.back(), "x");
    // The files come first, in the locale's collation (the "C" locale orders by bytes).
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end() - 1),
              (std::vector<std::string> { "A.qzm", "b.wav", "c.QZM" }));
    // Only "x" counts as a folder, not the root. The fourth file is y.WAV inside it.
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(files, 4);
    // Three steps pass the three files and reach the folder behind them.
    const WaveTableTree* x = tree.firstChildNode()->nextNode()->nextNode()->nextNode();
    EXPECT_TRUE(x->isFolder);
    EXPECT_STREQ(x->getName(), "x");
    EXPECT_EQ(children(*x), std::vector<std::string> { "y.WAV" });
}

TEST_F(WaveTableFolder, NamesCompareInDecomposedForm)
{
    // U+00E9 and e + U+0301 are the same name once decomposed: neither sorts before the other.
    EXPECT_FALSE(WaveTableTree::compareNames("caf\xC3\xA9", "cafe\xCC\x81"));
    EXPECT_FALSE(WaveTableTree::compareNames("cafe\xCC\x81", "caf\xC3\xA9"));
    EXPECT_TRUE(WaveTableTree::compareNames("a", "b"));
    EXPECT_FALSE(WaveTableTree::compareNames("b", "a"));
    // A name that cannot be decoded sorts neither before nor after another, so the comparison is
    // false both ways.
    EXPECT_FALSE(WaveTableTree::compareNames("\xFF", "a")); // not UTF-8
    EXPECT_FALSE(WaveTableTree::compareNames("a", "\xFF"));
}

TEST_F(WaveTableFolder, LinkLoopsAreLeftOut)
{
    touch("a/t.wav");
    // The link points back at its own parent folder, so following it would never end. Neither
    // count may include it.
    fs::create_directory_symlink(fs::path(root) / "a", fs::path(root) / "a" / "loop");
    WaveTableTree tree;
    int folders = 0, files = 0;
    tree.scan(root, true, &folders, &files);
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(files, 1);
    WaveTableTree missing;
    // The counts still hold 1 and 1 here, so the zero sum proves that a failed scan resets them.
    missing.scan(root + "/does-not-exist", true, &folders, &files);
    EXPECT_EQ(missing.firstChild, nullptr);
    EXPECT_EQ(folders + files, 0);
}

TEST_F(WaveTableFolder, MenusMarkTheCurrentNode)
{
    touch("one.wav");
    touch("sub/two.wav");
    touch("sub/inner/three.qzm");
    WaveTableTree tree;
    // Both counts are optional and may be null.
    tree.scan(root, true, nullptr, nullptr);
    WaveTableTree* sub = tree.firstChildNode()->nextNode();
    ASSERT_EQ(sub->name, "sub");
    WaveTableTree* two = sub->firstChildNode();
    ASSERT_EQ(two->name, "two.wav");

    KT_ViewMan vm(nullptr);
    // Called on the first child, it also covers the siblings behind it and goes down into their
    // folders. The current node is passed in, so that its entry can be marked.
    tree.firstChildNode()->addMenuItems(0, &vm, two, true);
    int checked = 0;
    for (const auto& item : vm.getMenuItems()) {
        // The mask drops the low 16 bits, so just the upper part of the flags is compared. One
        // single item may carry the mark.
        if ((item.flags & ~0xFFFF) == WaveTableTree::kCurrentEntryFlags) {
            ++checked;
            EXPECT_EQ(item.data, two);
            EXPECT_STREQ(item.text, "two.wav");
        } else if (item.data) {
            EXPECT_EQ(item.flags & ~0xFFFF, WaveTableTree::kEntryFlags);
            EXPECT_EQ(item.id, WaveTableTree::kEntryKind);
        }
    }
    EXPECT_EQ(checked, 1);
    ASSERT_EQ(vm.getSubMenuCount(), 2); // sub and sub/inner
    std::vector<std::pair<std::string, int>> subMenus; // title, parent menu
    for (const auto& item : vm.getMenuItems())
        if (item.flags & KT_ViewMan::kFlagSubMenu)
            subMenus.emplace_back(item.text, item.menuNumber());
    // The title "sub" sits in menu 0, the top one, and "inner" in menu 1, the menu opened by
    // "sub".
    EXPECT_EQ(subMenus, (std::vector<std::pair<std::string, int>> { { "sub", 0 }, { "inner", 1 } }));

    KT_ViewMan folders(nullptr);
    tree.firstChildNode()->addFolderMenus(0, &folders, two, true);
    std::vector<std::string> texts;
    for (const auto& item : folders.getMenuItems())
        texts.push_back(std::string(item.text) + ((item.flags & ~0xFFFF) == WaveTableTree::kCurrentEntryFlags ? "*" : ""));
    // Files are left out and folders listed with their depth flattened. The mark goes to "sub"
    // because it directly holds the current file.
    EXPECT_EQ(texts, (std::vector<std::string> { "sub*", "inner" }));

    KT_ViewMan fileItems(nullptr);
    // Stays on one level: two.wav inside "sub" is not listed. No current node is given here.
    tree.firstChildNode()->addFileItems(0, &fileItems, nullptr, true);
    ASSERT_EQ(fileItems.getMenuItems().size(), 1u);
    EXPECT_STREQ(fileItems.getMenuItems()[0].text, "one.wav");
}

} // namespace
