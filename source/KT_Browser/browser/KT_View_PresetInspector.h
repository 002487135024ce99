#pragma once
// The preset inspector: the loaded preset of the "Presets" list with its name,
// file path, bank and author, its description and usage as wrapping text, and
// its tags as small buttons in the collapsible sections "Categories",
// "Features" and "Character". Name and path come from the preset's database
// record, the rest from the engine's "PCore" meta texts. A context click on a
// tag or a tag section opens a menu that adds or removes tags of the loaded
// preset or makes a search from them. The content is one vertical stack of
// sub-controls that scrolls under a bar at the right edge; it is rebuilt
// before a repaint after the preset, the selection or the visibility changed.
// Main thread only.

#include "KT_Layout_ResizePolicy.h"
#include "KT_LayoutClient.h"
#include "KT_ScrollBarHelper.h"
#include "KT_Tags.h"
#include "KT_ViewControl.h"
#include "KT_ViewDelegates.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class KT_View_Header;
class KT_View_Label;
class ModulePresetList;
namespace KT_Layout {
class Stack;
}
namespace KT_Menu {
class Menu;
}
namespace KT_Presets {
struct MetaData;
}

class KT_View_PresetInspector : public KT_ViewControl,
                                public KT_Layout::ResizeSetable,
                                public KT_View_MouseDelegate,
                                public KT_View_MenuDelegate,
                                public KT_EnflateListener,
                                public KT_LayoutClient {
public:
    static constexpr const char* kTypeName = "PresetInspector";
    static constexpr int kMessageVisibilityChanged = 46;
    static constexpr int kMessageTextInputFinished = 68;
    static constexpr int kMessagePresetChanged = 71;
    static constexpr int kMessageControlsBuilt = 75;
    static constexpr int kMessageTagInspectorToggled = 119;
    static constexpr int kMessageSelectionChanged = 127;
    static constexpr int kMessageShowCategory = 197;
    /** The meta-data type of the preset's name (message 68). */
    static constexpr intptr_t kMetaName = 4;
    enum Port { kPortName, kPortPath, kPortAuthor, kPortDescription, kPortUsage, kPortCategory, kPortFeatures,
        kPortCharacter, kPortBank, kPortCount };
    enum Colour { kBackground, kFrame, kHeaderBackground, kHeaderText, kHeaderFrame, kHeaderLine, kTagBackground,
        kTagFrame, kTagText, kNameBackground, kNameText, kPathBackground, kPathText, kAuthorBackground, kAuthorText,
        kScrollbarBackground, kScrollbarFrame, kScrollbarHandle, kColourCount };
    enum Graphic { kGraphicBackground, kTriangleOpen, kTriangleClosed };

    /** Named "PresetInspector", with its ports and slots, a layout client of the editor. [main] */
    KT_View_PresetInspector(KT_ViewMan* viewMan, const KT_Rect* bounds);
    /** Leaves the editor's layout clients. [main] */
    ~KT_View_PresetInspector() override;
    /** Binds the creator to the "PresetInspector" row of the control-type registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** The fifteen own records, then the four resize records. [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    void receiveMessage(KT_Object* sender, int message, int value, void* data) override;
    /** Any engine change of a port refreshes the content before the next repaint. [main] */
    void setParameterValue(int port, const void* value) override;
    void doubleClick(vec2 point, int modifiers) override { mouseDown(point, modifiers); }
    /** Clicks go to the scroll bar; handled when it took them. [main] */
    bool mouseDown(vec2 point, int modifiers) override;
    void mouseDrag(vec2 point, int modifiers) override;
    void mouseUp(vec2 point, int modifiers) override;
    void mouseWheel(float amount, int modifiers) override;
    void draw(KT_Context* context) override;
    void paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
        bool withSiblings) override;
    /** The content's controls are never collected as visible controls. */
    void collectVisibleControls(std::vector<KT_ViewControl*>&, int) override {}
    /** The skin editor's menu: the control's name, the standard items, a separator. [main] */
    bool performEditMenu(vec2 point, bool ownMenu) override;

    // Before each repaint: a pending rebuild or refresh.
    void layout() override { layoutBeforePaint(); }
    void layoutBeforePaint();
    // The tag buttons' mouse delegate: nothing of their own.
    bool mouseDelegate_doubleClick(KT_ViewControl*, vec2, int) override { return false; }
    bool mouseDelegate_mouseDown(KT_ViewControl*, vec2, int) override { return false; }
    bool mouseDelegate_mouseDrag(KT_ViewControl*, vec2) override { return false; }
    bool mouseDelegate_mouseUp(KT_ViewControl*, vec2) override { return false; }
    /** Context clicks on a tag button or a tag section's header: the tag menu. 1 when handled. [main] */
    int menuDelegate_performMenu(KT_ViewControl* control, vec2 point, int modifiers) override;
    /** A section was collapsed or opened: its content follows, the stack is laid out again. [main] */
    void enflateStateChanged(KT_View_Header* header) override;

    /** (Re)builds the content stack; nothing (false) without a database. [main] */
    bool createSubViews();
    /** Shows the loaded preset (or the multiple selection). Nothing while an own tag change runs. [main] */
    void updateContent();
    /** Replaces the tag buttons of a section's flow by one per tag ID. [main] */
    void createButtonsInGroup(KT_View_Header* section, const std::vector<int64_t>& tagIDs,
        const KT_Tags::Description& tags, KT_Tags::Description::NameMode mode, int64_t categoryID);
    /** The tag menu of a category (with a tag: its remove entry first); 0 without a loaded preset. [main] */
    int menuForTag(vec2 position, int modifiers, const std::string& tagName, std::optional<int64_t> tagID,
        int64_t categoryID);
    /** One checkable action per tag of the category, checked when the meta data hold it. [main] */
    void addGroupItemsToMenu(KT_Menu::Menu& menu, const KT_Tags::Description& tags,
        const KT_Presets::MetaData* meta, int64_t categoryID, bool enabled, bool alternativeNames);
    /** A search in the history over all tags of the loaded preset, selected. [main] */
    void handleCreateSearchFromTags();
    /** Shows or hides the categories section after "ShowTagInspector". [main] */
    void applyTagSectionVisibility();
    /** The text a later message 68 of type 4 renames the loaded preset to. [main] */
    void setNameInput(const std::string& text) { nameInput = text; }

    KT_Layout::Stack* getContentStack() const;
    KT_View_Label* getNameLabel() const { return nameLabel; }
    KT_View_Label* getPathLabel() const { return pathLabel; }
    KT_View_Label* getAuthorLabel() const { return authorLabel; }
    KT_View_Label* getBankLabel() const { return bankLabel; }
    KT_View_Header* getDescriptionSection() const { return descriptionSection; }
    KT_View_Header* getUsageSection() const { return usageSection; }
    KT_View_Header* getCategoriesSection() const { return categoriesSection; }
    KT_View_Header* getFeaturesSection() const { return featuresSection; }
    KT_View_Header* getCharacterSection() const { return characterSection; }
    const KT_Rect& getContentRect() const { return contentRect; }
    bool isRebuildPending() const { return rebuildPending; }
    bool isTagColourMode() const { return tagColourMode; }
    ScrollBarHelper& getScrollBar() { return scrollBar; }

    float layoutLineHeight = 16;
    float tagSeparatorLineSize = 1;
    float tagItemSpacing = 4;
    float tagTextMarginH = 2;
    float tagTextMarginV = 2;
    float tagItemHeight = 14;
    float tagFontSize = 9;
    float tagFontVOffset = -2;
    int32_t tagSeparatorLineAlign = 0;
    int32_t headerAlignment = 0;
    int32_t headerTrianglePosition = 0;
    float headerFontSize = 10;
    float headerFontVOffset = -2;
    float headerLineSize = 1;
    float contentFontSize = 10;

private:
    ModulePresetList* list() const;
    /** The geometry of content and bar from the bounds. */
    void setUpGeometry();
    void checkVisibility();
    void deleteContent();
    KT_View_Label* addLabelRow(const char* name, const char* text, int colour);
    KT_View_Header* addHeader(const std::string& name);
    KT_View_Header* addTextSection(const char* name, int colour);
    KT_View_Header* addTagSection(const KT_Tags::TagGroup& category);
    void addSpacer();
    /** The meta data of the loaded state from the engine's "PCore" texts; none without a description. */
    std::optional<KT_Presets::MetaData> metaDataFromEngine();
    void showMetaData(const KT_Presets::MetaData& meta);
    void setSectionText(KT_View_Header* section, const std::string& text);
    /** Shows the section's content only when it holds something (and the section is open): an empty
        section shrinks to its title. */
    static void showSectionContent(KT_View_Header* section, bool filled);
    void changeTag(int64_t tagID, bool add);
    /** Sends the preset's tags of the tag's category (or of its parent's sub-categories) to the engine. */
    void pushTagList(int64_t tagID);
    void relayout();
    /** Places the stack under the scroll position; the headers put their content below them again. */
    void scrollContent();

    KT_Rect contentRect {};
    KT_Rect laidOutBounds {};
    ScrollBarHelper scrollBar { ScrollBarHelper::kVertical, ScrollBarHelper::kIfRequired, ScrollBarHelper::kNextToView,
        ScrollBarHelper::kSquare };
    float scrollBarWidth = 16;
    KT_View_Label* nameLabel = nullptr;
    KT_View_Label* pathLabel = nullptr;
    KT_View_Label* authorLabel = nullptr;
    KT_View_Label* bankLabel = nullptr;
    KT_View_Header* descriptionSection = nullptr;
    KT_View_Header* usageSection = nullptr;
    KT_View_Header* categoriesSection = nullptr;
    KT_View_Header* featuresSection = nullptr;
    KT_View_Header* characterSection = nullptr;
    bool rebuildPending = false;
    bool suppressRefresh = false;
    bool refreshPending = false;
    int64_t pendingTagID = -1;
    bool lastVisible = false;
    bool tagColourMode = true;
    std::string nameInput;
};
