#pragma once
// The favourites branch of the folder tree: "Favourites" with one folder per
// favourite mark, and the "Junk" folder (mark 0) below the root. Each mark
// folder lists and counts the presets carrying its mark below the display
// root. Main thread.

#include "PresetFolder.h"

/** The icon of a mark ("FavIcon-5.svg", then ".SVG", then the bare name) from the view manager; null when none. [main] */
namespace KT_Presets {
KT_Graphic* favouriteIcon(int mark, KT_ViewMan* viewManager);
}

/** The presets carrying one favourite mark (0 junk). */
class PresetFavouriteFolder : public PresetFolderWithCountInName {
public:
    explicit PresetFavouriteFolder(int mark);
    int getMark() const { return mMark; }

    /** Shift: a favourites file of the mark, promised as "<name>.yzo-fav"; Shift+Command: the folder packed;
        a plain drag: the folder's presets. */
    void addClipboardItem(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Promiser* promiser, int dragKind) override;
    /** A favourites file of the mark, or the folder's presets; false when nothing was written. */
    bool exportContent(const KT_Clipboard::Item& item, int type, const std::string& destination) override;
    /** Generic and copy (5) for an exported file or archive, else the base's mask. */
    int getDragOperationMask(int dragKind) const override { return dragKind != 0 ? 5 : PresetFolder::getDragOperationMask(dragKind); }
    /** Mark 0 follows the list's "Hide Junk Folder"; the other marks keep a flag of their own. */
    void setHidden(bool hidden) override;
    bool isHidden() const override;
    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    bool canRecycle() const override { return true; }
    /** "Remove All {FavouriteType} Marks" filled with the mark's name, translated. */
    std::string getRecycleMenuItemName() const override;
    void addRecycleMenuItem(KT_Menu::Menu* menu, vecT<float>* position, unsigned modifiers) override;
    void handleFolderMenuItem(const std::string& text, const std::vector<std::string>& arguments) override;
    uint32_t getPresetCount() override;
    std::vector<PresetListItem> getPresets() override;
    std::optional<int64_t> getTagID() const override { return mMark; }
    std::string getTypeName() const override { return "Favourite"; }
    /** Dropped presets and folders the tree knows: "Mark As {favouriteType}"; one other mark folder: "Merge ...
        With ..."; a favourites file of one mark: "Import {archive}" or "Import {favouriteTypeFrom} to
        {favouriteTypeTo}". */
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session& session) override;
    /** Gives the dropped presets (folders descended into) this mark, or imports a dropped favourites file of one
        mark into this mark, asking first while the mark has presets. */
    std::vector<std::string> handleDrop(KT_DragDrop::Session& session) override;

private:
    void removeMarks();
    /** The query limit and tag of the mark; none without a list or a vocabulary. */
    std::optional<int64_t> markTag() const;

    mutable std::string mRecycleText;
    int mMark;
};

/** "Favourites": the parent of the mark folders; dragged only with Shift. */
class PresetFavouriteParentFolder : public PresetFolder {
public:
    PresetFavouriteParentFolder();
    int getDragOperationMask(int) const override { return 5; }
    /** Shift: a favourites file of every mark; Shift+Command: the mark folders packed; nothing else. */
    void addClipboardItem(KT_Clipboard::Clipboard& clipboard, KT_Clipboard::Promiser* promiser, int dragKind) override;
    /** A favourites file of every mark; false for anything else. */
    bool exportContent(const KT_Clipboard::Item& item, int type, const std::string& destination) override;
    /** Follows the list's "Hide Favourites Folder". */
    void setHidden(bool hidden) override;
    bool isHidden() const override;
    KT_Graphic* getIcon(KT_ViewMan* viewManager, bool wanted) override;
    bool canStartDrag(int modifiers) const override { return (modifiers & 1) != 0; }
    std::string getTypeName() const override { return "Favourites"; }
    /** A dropped favourites file: "Import Favourites", unless it holds only junk. */
    KT_DragDrop::DropFeedback getDropOperation(KT_DragDrop::Session& session) override;
    /** Imports a dropped favourites file, asking first while marks have presets. No paths. */
    std::vector<std::string> handleDrop(KT_DragDrop::Session& session) override;
};
