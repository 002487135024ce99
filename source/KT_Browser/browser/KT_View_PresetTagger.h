#pragma once
// A grid of tag cells with which the user sets and removes the tags of one tag
// category ("Categories", "Features" or "Character") on the current preset.
// Its port follows the engine's meta value of that category ("MetaCat",
// "MetaF", "MetaCha"); a click toggles a tag and, with a current preset in the
// "Presets" list, writes the change to the preset database, which rewrites the
// preset file and the engine's meta value (flowing back into the port). A
// category whose sub-categories hold several tags is shown flattened, or, when
// the description displays groups, as a column of sub-categories beside the
// tags of the selected one. Main thread only.

#include "KT_FontControl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KT_Tags {
class Description;
class TagGroup;
}
class ModulePresetList;

class KT_View_PresetTagger : public KT_FontControl {
public:
    static constexpr const char* kTypeName = "PresetTagger";
    /** Broadcast when a grouped tagger is shown or hidden (value: shown; data: the tagger). */
    static constexpr int kMessageTaggerShown = 196;
    enum Colour : int { kBackground = 0, kBorder, kText, kBackSelect, kTextSelect, kNumColours };

    /** Rows 10, arrow width 20, the category "Categories" (when the database exists). [main] */
    KT_View_PresetTagger(KT_ViewMan* viewMan, const KT_Rect* bounds);
    ~KT_View_PresetTagger() override;
    /** Binds the creator of the "PresetTagger" row of the registry. [main] */
    static void registerType();

    const char* getTypeName() const override { return kTypeName; }
    /** The font control's records, then "ArrowWidth" and "Rows". [main] */
    int getProperties(KT_View_Property* records, int capacity) override;
    /** Port 0 bound to "MetaCat", "MetaF" or "MetaCha" shows that category; then the base. [main] */
    void connectParameterPort(int port, KT_parameter* parameter) override;
    /** Port 0: the chosen tags become the tags the meta text names within the category. [main] */
    void setParameterValue(int port, const void* value) override;
    /** Toggles the tag of the cell under the point (grouped: the first click opens a sub-category). */
    bool mouseDown(vec2 point, int modifiers) override;
    void doubleClick(vec2 point, int modifiers) override { mouseDown(point, modifiers); }
    void mouseDrag(vec2, int) override {}
    void mouseUp(vec2, int) override {}
    void draw(KT_Context* context) override;
    /** A grouped tagger tells the browser (message 196 from the root) when it is shown or hidden. [main] */
    void setVisible(bool visible, int layers, bool withSiblings) override;

    /** Shows the category of that name (empty: none). Nothing changes without the "Presets" list's
        database. [main] */
    virtual void setCategory(const std::string& name);

    enum class Mode { Plain, Flattened, Grouped };
    Mode getMode() const;
    const KT_Tags::TagGroup* getCategory() const { return category; }
    const std::vector<int64_t>& getChosenTags() const { return chosenTags; }
    int getSelectedSubGroup() const { return selectedSubGroup; }
    /** The number of cells of the left (or only) column. */
    int leftCellCount() const;
    /** The tag of a left cell; -1 for none. */
    int64_t leftCellTag(int index) const;
    /** The rectangle of cell index in column 0 (left or only) or 1 (grouped: right). */
    KT_Rect cellRect(int column, int index) const;
    /** The number of columns the plain or flattened grid divides its width into. */
    int gridColumns() const;

    int32_t rows = 10;
    float arrowWidth = 20;

private:
    ModulePresetList* presetList() const;
    const KT_Tags::Description* description() const;
    const KT_Tags::TagGroup* selectedGroup() const;
    bool isChosen(int64_t tag) const;
    bool removeChosen(int64_t tag);
    void sortChosen();
    void clickLeft(vec2 point, const std::optional<int64_t>& preset);
    void clickRight(vec2 point, const std::optional<int64_t>& preset);
    /** Adds the tag to the preset (mode 2); a refusal takes it out of the chosen tags again. */
    void addToPreset(const std::optional<int64_t>& preset, int64_t tag);
    void removeFromPreset(const std::optional<int64_t>& preset, int64_t tag, int mode);
    void drawCell(KT_Context* context, const KT_Rect& rect, bool on, const std::string& label);

    const KT_Tags::TagGroup* category = nullptr;
    std::vector<int64_t> chosenTags;
    std::vector<int64_t> flattenedTags;
    bool grouped = false;
    int selectedSubGroup = -1;
};
