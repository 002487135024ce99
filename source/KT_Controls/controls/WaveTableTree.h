#pragma once
// The tree of wavetable files that the wavetable selector offers in its menus:
// every subfolder that holds wavetable files is a folder node, every ".wav",
// ".WAV", ".qzm" or ".QZM" file a file node. A node's children are its files,
// then its folders, each sorted by name (Unicode NFD, then the global
// locale's collation). Built and read on the main thread.
#include "KT_Tree.h"

#include <string>

class KT_ViewMan;

class WaveTableTree : public KT_Tree {
public:
    /** Menu entry flags: a selectable entry, and the checked entry of the current node. */
    static constexpr int kEntryFlags = 0x20000;
    static constexpr int kCurrentEntryFlags = 0x60000;
    /** The menu entry kind of a node's entry (it carries the node as its data). */
    static constexpr int kEntryKind = 5;

    WaveTableTree();
    ~WaveTableTree() override;

    /** "Wavetables" for a node without parent, else the folder or file name. [any] */
    const char* getName() const override;

    /** Fills this node from a folder: as the root (name := the path, counts := 0 first) or as a folder node
        (name := the last component). [main] Folders without wavetable files anywhere below, unreadable
        entries and folders met again through a link loop are left out; counts (when given) grow by the
        folders and files kept. */
    void scan(const std::string& folder, bool isRoot, int* folderCount, int* fileCount);

    /** Whether a sorts before b: both in NFD, compared by the global locale's collation. [any] False when
        either is not valid UTF-8. */
    static bool compareNames(const std::string& a, const std::string& b);

    /** One entry per node (a folder with children becomes a submenu of its entries); with siblings, the
        nodes after this one too. [main] */
    void addMenuItems(int menu, KT_ViewMan* viewMan, const WaveTableTree* current, bool withSiblings);
    /** A flat list of every folder with children, depth first; a folder is checked when it holds current. */
    void addFolderMenus(int menu, KT_ViewMan* viewMan, const WaveTableTree* current, bool withSiblings);
    /** An entry for each file node of the chain; folders are skipped. */
    void addFileItems(int menu, KT_ViewMan* viewMan, const WaveTableTree* current, bool withSiblings);

    WaveTableTree* firstChildNode() const { return static_cast<WaveTableTree*>(firstChild); }
    WaveTableTree* nextNode() const { return static_cast<WaveTableTree*>(next); }

    std::string name;
    bool isFolder = false;

private:
    struct Visited;
    void scanFolder(const std::string& folder, int* folderCount, int* fileCount, Visited& visited);
};
