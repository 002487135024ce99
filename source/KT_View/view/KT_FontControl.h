#pragma once
// The base of every control that draws text: a font from the process-wide font
// list, a size, horizontal and vertical alignments and a vertical offset, with
// their property records, setup lines and UI-editor menus. The font list is
// scanned from the skin's "Fonts" folder by the first font control and freed
// with the last one. Main thread only.

#include "KT_ViewControl.h"

#include <string>

class KT_Font;

class KT_FontControl : public KT_ViewControl {
public:
    static constexpr int kMenuFont = 23;
    static constexpr int kMenuFontSize = 0x10000 | 23;
    static constexpr int kFontFolderMaxDepth = 8;
    static constexpr int kPathFonts = 5;

    /** Reads the starting alignments, size and offset from the skin defaults ("Font", kind 2); the first
        living font control builds the font list from the view manager's "Fonts" folder. [main] */
    KT_FontControl(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** The last living font control frees the font list. [main] */
    ~KT_FontControl() override;

    virtual void setFont(KT_Font* font) { mFont = font; }
    virtual void setFontSize(float size) { mFontSize = size; }
    virtual float getFontSize() const { return mFontSize; }
    virtual void setFontAlignment(int alignment) { mFontAlignment = alignment; }
    virtual void setFontVAlignment(int alignment) { mFontVAlignment = alignment; }
    virtual void setFontVOffset(float offset) { mFontVOffset = offset; }

    /** "FontSize", "FontVOffset", "FontAlignment", "FontVAlignment": 4. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** The "font" line when a font is set, then the base's records. [main] */
    void outputProperties(std::FILE* file) override;
    /** "font" picks the list's font of that name (the first font for null; null when none and logged);
        every record then goes to the base. [main] */
    void setProperty(const char* name, int id, const char* value) override;
    /** Copies alignments, size and offset into the font-control clone, then sets its font. [main] */
    void copySettingsTo(KT_ViewControl* target) override;
    /** The UI editor's menu with the "Font" and "Font Size" sub-menus. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;
    /** Font and size entries of the UI editor's menu; others go to the base. [main] */
    bool handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item) override;
    /** Copies all five settings, the font too, without calling the target's setFont. [main] */
    void copyFontSettings(KT_FontControl* target) const;

    KT_Font* getFont() const { return mFont; }
    int getFontAlignment() const { return mFontAlignment; }
    int getFontVAlignment() const { return mFontVAlignment; }
    float getFontVOffset() const { return mFontVOffset; }

    /** The first font of the shared list; null when empty. [main] */
    static KT_Font* getFontList() { return sFontList; }
    /** The number of living font controls. [main] */
    static int getFontControlCount() { return sFontControlCount; }
    /** Appends the ".ttf" files of the folder, and of its sub-folders below maxDepth, to the list. [main] */
    static void scanFontFolder(const std::string& folder, int depth, int maxDepth);

protected:
    static constexpr int kAlignCommand = 5;
    /** In edit mode '+' and '-' change the font size (not below 3) and redraw; whether the key was one of
        them. [main] */
    bool handleFontSizeKey(int code);
    /** "align left", "align center" and "align right" (command 5, entries 3 to 5), the current alignment
        ticked, into flat menu 0. [main] */
    void addAlignmentMenuItems();
    /** The same three entries as actions of a menu model (raw texts) that set the alignment. [main] */
    void addAlignmentActions(KT_Menu::Menu* menu);
    /** One of those entries sets its alignment and redraws; whether it was one. [main] */
    bool applyAlignmentMenuItem(const KT_MenuItem* item);
    /** The edit menu of a text control without entries of its own: headed by the name when opened, the
        font entries and the alignment items, popped up when opened. [main] */
    bool performAlignmentEditMenu(vec2 point, bool ownMenu);
    /** The alignment items, else the font control's handling. [main] */
    bool handleAlignmentMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item);
    /** The older text records "labelTextAlignment", "labelTextVAlignment", "displayTextSize" and
        "displayTextVOffset" into the font fields; whether the name was one of them. [main] */
    bool applyFontTextRecord(const char* name, const char* value);
    /** A long text's buffer of capacity zeroed bytes from the tracked allocator in place of old (null or such a
        buffer), made before old is freed. Without memory for it (the allocator has logged that) old is freed as
        well and the answer is null: the control goes on with its short text, and one line says so. [main] */
    char* replaceLongText(char* old, int capacity);

    KT_Font* mFont = nullptr;
    int32_t mFontAlignment = 1;
    int32_t mFontVAlignment = 1;
    float mFontSize = 9.0f;
    float mFontVOffset = -2.0f;

private:
    static KT_Font* sFontList;
    static int sFontControlCount;
};
