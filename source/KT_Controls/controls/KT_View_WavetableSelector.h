#pragma once
// Chooses the wavetable file an engine module plays: two lines of text
// (normally the folder and the file name of the current wavetable), a click
// pops up a menu of the wavetable folder's tree, and buttons linked to its
// listener slots step to the previous or next file or folder. The choice goes
// to the engine as a wavetable file record on the "Wavetable File" data
// parameter; the engine's loading progress comes back on "Wavetable Status".
// The folder tree is one process-wide tree that every selector shares, built
// on first use and rebuilt on request or when new content was installed. Main
// thread only.

#include "KT_FontControl.h"
#include "KT_WaveFileRecord.h"

#include <string>

class WaveTableTree;

class KT_View_WavetableSelector : public KT_FontControl {
public:
    static constexpr const char* kTypeName = "WavetableSelector On-Off";
    enum Port : int { kPortFile = 0, kPortStatus = 1 };
    enum Listener : int { kPrevFolder = 0, kNextFolder, kPrevTable, kNextTable };
    /** The command of the selector's menu items; the value in bits 16 on: 0 a node (the item's data),
        2 refresh, 3 show in the file manager, 4 unload. */
    static constexpr int kMenuCommand = 5;
    static constexpr int kMenuRefresh = 0x20005;
    static constexpr int kMenuShowFolder = 0x30005;
    static constexpr int kMenuUnload = 0x40005;
    /** Sent to every object after a sound-set was installed: the tree is rebuilt. */
    static constexpr int kMessageContentInstalled = 199;
    /** Trees above these counts switch the menu to a folder list and a file list. */
    static constexpr int kLargeTreeFolders = 120;
    static constexpr int kLargeTreeFiles = 8000;
    /** Longest path and display line kept (bytes, terminator excluded). */
    static constexpr size_t kMaxPath = 511;
    static constexpr size_t kMaxLine = 127;

    KT_View_WavetableSelector(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_WavetableSelector() override;
    /** Binds the creator to the "WavetableSelector On-Off" row of the control-type registry. [main] */
    static void registerType();

    /** Message 199 rebuilds the shared tree; everything else (renaming's message 68 too) goes to the
        base. [main] */
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** None: the font properties stay out of the inspector. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    const char* getTypeName() const override { return kTypeName; }
    /** Port 0: takes the record (at most the parameter's size), derives the full path, redraws. [main] */
    void setParameterValue(int port, const void* value) override;
    /** A pressed button (value not 0) steps: 0 previous folder, 1 next folder, 2 previous file, 3 next
        file, with an undo step. [main] */
    void listenerValueChanged(int slot, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override { mouseDown(point, modifiers); }
    /** Pops up the tree's menu with the fixed items; false when there is nothing to choose from. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    /** True unless port 0's parameter is hidden. [main] */
    bool mouseEnter(vec2 point) override;
    /** Follows the engine's loading progress; at 1 the record is read again. [main] */
    void timer() override;
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    void draw(KT_Context* context) override;
    /** A change of visibility forgets a chosen folder. [main] */
    void setVisible(bool visible, int layers, bool withSiblings) override;

    /** Sends a file record for a path relative to the wavetable folder; paths without a wavetable
        extension are ignored. [main] */
    virtual void selectFile(const std::string& relativePath);
    /** The two display lines from the record and the full path. [main] */
    virtual void updateTexts();

    /** Builds the shared tree when there is none, or anew with force. [main] */
    void buildWaveTableTree(bool force);
    /** Steps to the next or previous file, or to the next folder's first or the previous folder's last
        file, wrapping at the ends. [main] */
    void stepWavetable(bool byFolder, bool previous);
    /** The node of the subtree (and its following siblings) whose full path is the path; null when none. */
    static WaveTableTree* findWaveTableNode(WaveTableTree* node, const std::string& fullPath);
    /** The node's path: the root's name, then "/" and each name below it. */
    static std::string getFullPath(const WaveTableTree* node);
    /** The path below the root (empty for the root). */
    static std::string getRelativePath(const WaveTableTree* node);
    /** The shared tree; null before it was first needed. [main] */
    static WaveTableTree* getSharedTree();
    static bool isLargeTree();
    /** Frees the shared tree and clears the large-tree flag (the process end, tests). [main] */
    static void releaseSharedTree();

    const KT_WaveFileRecord& getRecord() const { return mRecord; }
    const std::string& getFullPathText() const { return mFullPath; }
    const std::string& getLine1() const { return mLine1; }
    const std::string& getLine2() const { return mLine2; }
    bool hasChosenFolder() const { return mHasChosenFolder; }
    const std::string& getChosenFolderName() const { return mChosenFolderName; }

private:
    /** The node the full path names, the root when none; null without a tree. */
    WaveTableTree* currentNode();
    /** Whether the node is part of the shared tree now. */
    static bool inTree(const WaveTableTree* node);
    void setFullPath(const std::string& path);
    void sendRecord(const KT_WaveFileRecord& record);
    void drawLine(KT_Context* context, std::string text, const KT_Rect& box);

    KT_WaveFileRecord mRecord {};
    std::string mFullPath;
    std::string mLine1;
    std::string mLine2;
    bool mHasChosenFolder = false;
    std::string mChosenFolderPath;
    std::string mChosenFolderName;
    float mLastProgress = 0;
};
