/*
 * Shows the tags of one category as a grid of cells and lets clicks set or remove them on the
 * current preset. setCategory picks the category from the preset list's tag description and
 * decides the layout; a connected parameter can switch it by its name. setParameterValue fills
 * chosenTags from a text value, clicks change chosenTags and pass the same change to the list, and
 * draw lights the cells from it. Drawing and hit testing share cellRect and leftCellTag, so both
 * must keep to the same cell order.
 */
#include "KT_View_PresetTagger.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Tags.h"
#include "KT_View_Interface.h"
#include "KT_View_Property.h"
#include "KT_ViewControlPort.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kPresets = "Presets";
constexpr char kColourNames[][32] = { "Background", "Border", "Text", "BackSelect", "TextSelect" };
constexpr int32_t kTextKinds[] = { KT_parameter::kTypeTextBlock };
constexpr KT_PortDescriptor kPorts[] = { { 0, "meta text", 1, kTextKinds } };

// Which category a meta value holds.
constexpr std::pair<const char*, const char*> kMetaCategories[] = {
    { "MetaCat", KT_Tags::kCategories }, { "MetaF", KT_Tags::kFeatures }, { "MetaCha", KT_Tags::kCharacter } };

// Rounds down to steps of a twentieth: 3.37 becomes 3.35.
float snap(float v) { return std::floor(v * 20) / 20; }

bool contains(const KT_Rect& r, vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

// The names a parameter answers to: its short name, or each name of its NUL-separated list.
std::vector<std::string> namesOf(const KT_parameter& parameter)
{
    const char* field = parameter.shortName;
    // The field has a fixed size and might be filled to the end without a terminator, so each
    // length is bounded by what is left of it.
    const size_t size = sizeof parameter.shortName;
    if (!parameter.hasAliases)
        return { std::string(field, strnlen(field, size)) };
    std::vector<std::string> names;
    // A field of "MetaF", NUL, "MetaCha", NUL, NUL gives two names. An empty name ends the list,
    // and the added 1 steps over the separator.
    for (size_t at = 0; at < size && field[at] != '\0';) {
        const size_t length = strnlen(field + at, size - at);
        names.emplace_back(field + at, length);
        at += length + 1;
    }
    return names;
}

} // namespace

KT_View_PresetTagger::KT_View_PresetTagger(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_PresetTagger>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = 1;
    d.portDescriptors = kPorts;
    d.numColours = kNumColours;
    d.colourNames = kColourNames;
    initSlots(d);
    // This is the category to begin with; connectParameterPort may replace it. It has no effect
    // while no tag description can be reached.
    setCategory(KT_Tags::kCategories);
}

KT_View_PresetTagger::~KT_View_PresetTagger() { setCategory(std::string()); }

void KT_View_PresetTagger::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_PresetTagger>,
        int(sizeof(KT_View_PresetTagger)), 64, 12, 0x1100, 2);
}

int KT_View_PresetTagger::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // The base class fills its records first and these two follow while there is room. They hold
    // the addresses of arrowWidth and rows, so they are good only as long as this control lives.
    int n = KT_FontControl::getProperties(records, capacity);
    const KT_View_Property own[2] = {
        P::make("ArrowWidth", P::kFloat, &arrowWidth, 5, 40, 20),
        P::make("Rows", P::kInt, &rows, 5, 20, 10),
    };
    for (const KT_View_Property& record : own)
        if (n < capacity)
            records[n++] = record;
    return n;
}

ModulePresetList* KT_View_PresetTagger::presetList() const
{
    // The list is looked up at each use and not stored. The result is null without a view, an
    // interface or a list of the right type, and callers have to test for it.
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    return vi ? dynamic_cast<ModulePresetList*>(vi->getModulePresetList(kPresets)) : nullptr;
}

const KT_Tags::Description* KT_View_PresetTagger::description() const
{
    ModulePresetList* list = presetList();
    return list ? list->getTagsDescription() : nullptr;
}

// ---- Category and modes --------------------------------------------------------------------------

void KT_View_PresetTagger::setCategory(const std::string& name)
{
    const KT_Tags::Description* tags = description();
    // Without a description the previous category and layout stay as they are, even when the name
    // is empty.
    if (!tags)
        return;
    if (name.empty()) {
        category = nullptr;
        selectedSubGroup = -1;
        return;
    }
    flattenedTags.clear();
    // The name must match exactly, including case. An unknown name leaves no category, and the
    // control then draws no cells and ignores clicks.
    category = tags->findGroupByName(name.c_str(), std::strcmp);
    selectedSubGroup = -1;
    if (!category)
        return;
    const int children = int(tags->getChildCount(*category));
    const int largest = int(tags->getMaxSubGroupSize(*category));
    if (largest == 0) {
        grouped = false;
    } else if (tags->displaysGroups) {
        grouped = true;
        // The row count is raised to fit the longer of the two columns and is not lowered: with 10
        // rows, 6 sub-categories and a largest one of 14 tags, it becomes 14.
        rows = std::max({ rows, children, largest });
    } else {
        // When the groups are not displayed, the tags of all sub-categories are strung together in
        // one list, in the order of the sub-categories.
        for (const KT_Tags::TagGroup* sub : tags->getSubGroups(*category))
            for (const KT_Tags::Tag& tag : sub->tags)
                flattenedTags.push_back(tag.tagID);
    }
}

KT_View_PresetTagger::Mode KT_View_PresetTagger::getMode() const
{
    // Grouped is tested first and so wins over any flattened tags.
    if (grouped)
        return Mode::Grouped;
    return flattenedTags.empty() ? Mode::Plain : Mode::Flattened;
}

int KT_View_PresetTagger::leftCellCount() const
{
    if (!flattenedTags.empty())
        return int(flattenedTags.size());
    const KT_Tags::Description* tags = description();
    return category && tags ? int(tags->getChildCount(*category)) : 0;
}

// Maps a cell to its tag in the order flattened list, the category's own tags, first tag of the
// sub-category. The result -1 means no tag, and clickLeft ignores such a cell.
int64_t KT_View_PresetTagger::leftCellTag(int index) const
{
    if (index < 0)
        return -1;
    if (!flattenedTags.empty())
        return size_t(index) < flattenedTags.size() ? flattenedTags[size_t(index)] : -1;
    if (!category)
        return -1;
    if (!category->tags.empty())
        return size_t(index) < category->tags.size() ? category->tags[size_t(index)].tagID : -1;
    const KT_Tags::Description* tags = description();
    if (!tags)
        return -1;
    const std::vector<const KT_Tags::TagGroup*> subs = tags->getSubGroups(*category);
    // A sub-category without tags stands for no tag.
    if (size_t(index) >= subs.size() || subs[size_t(index)]->tags.empty())
        return -1;
    return subs[size_t(index)]->tags.front().tagID;
}

const KT_Tags::TagGroup* KT_View_PresetTagger::selectedGroup() const
{
    const KT_Tags::Description* tags = description();
    if (!tags || !category || selectedSubGroup < 0)
        return nullptr;
    const std::vector<const KT_Tags::TagGroup*> subs = tags->getSubGroups(*category);
    // The index is checked against the present sub-categories, as it may have been set under a
    // different description.
    return size_t(selectedSubGroup) < subs.size() ? subs[size_t(selectedSubGroup)] : nullptr;
}

// 23 cells in 10 rows need 23 / 10 + 1 = 3 columns. The added 1 also keeps the result from being
// 0, since cellRect divides by it.
int KT_View_PresetTagger::gridColumns() const { return leftCellCount() / std::max(1, int(rows)) + 1; }

KT_Rect KT_View_PresetTagger::cellRect(int column, int index) const
{
    // A setup may hold any row count; a grid needs at least one row.
    const int rowCount = std::max(1, int(rows));
    const float height = mBounds.h / float(rowCount);
    float width = 0;
    float x = mBounds.x;
    int row = index;
    if (grouped) {
        // The two columns share what the arrow leaves: 220 wide with an arrow of 20 gives columns
        // of 100, and the right one starts at 120. Only this layout uses the column argument.
        width = (mBounds.w - arrowWidth) / 2;
        x += float(column) * width + (column == 1 ? arrowWidth : 0);
    } else if (category && category->mode == 1) {
        // In mode 1 the cells lie in pairs, two to a row: index 5 is the right cell of row 2.
        width = mBounds.w / 2;
        x += float(index % 2) * width;
        row = index / 2;
    } else {
        // Otherwise the cells run down each column first: with 10 rows, index 23 is in column 2,
        // row 3.
        width = mBounds.w / float(gridColumns());
        x += float(index / rowCount) * width;
        row = index % rowCount;
    }
    const float y = mBounds.y + float(row) * height;
    return { snap(x), snap(y), snap(width), snap(height) };
}

// ---- Engine value --------------------------------------------------------------------------------

void KT_View_PresetTagger::connectParameterPort(int port, KT_parameter* parameter)
{
    // The category is set before the base class connects the port, so that a value arriving
    // through it is read against the right tags. If several names match, the last match stays.
    if (port == 0 && parameter)
        for (const std::string& name : namesOf(*parameter))
            for (const auto& [meta, categoryName] : kMetaCategories)
                if (name == meta)
                    setCategory(categoryName);
    KT_FontControl::connectParameterPort(port, parameter);
}

void KT_View_PresetTagger::setParameterValue(int port, const void* value)
{
    KT_FontControl::setParameterValue(port, value);
    if (port != 0 || !category)
        return;
    // The value replaces the whole choice. Null, an empty text or a missing description leaves
    // nothing chosen.
    chosenTags.clear();
    const char* text = static_cast<const char*>(value);
    const KT_Tags::Description* tags = description();
    if (text && *text && tags)
        chosenTags = tags->tagIDsFromList(text, *category);
}

// ---- Clicks --------------------------------------------------------------------------------------

bool KT_View_PresetTagger::isChosen(int64_t tag) const
{
    return std::find(chosenTags.begin(), chosenTags.end(), tag) != chosenTags.end();
}

// The result tells whether the tag was chosen, and callers use it to leave the preset alone when
// there was nothing to remove.
bool KT_View_PresetTagger::removeChosen(int64_t tag)
{
    const auto at = std::find(chosenTags.begin(), chosenTags.end(), tag);
    if (at == chosenTags.end())
        return false;
    chosenTags.erase(at);
    return true;
}

// New tags are appended, so the click methods restore ascending order afterwards. isChosen
// searches one by one and does not depend on it.
void KT_View_PresetTagger::sortChosen() { std::sort(chosenTags.begin(), chosenTags.end()); }

void KT_View_PresetTagger::addToPreset(const std::optional<int64_t>& preset, int64_t tag)
{
    ModulePresetList* list = presetList();
    // Without a current preset the tag stays chosen in this control and is written nowhere.
    if (!preset || !list)
        return;
    // The list answers a refusal in mode 2 with the message "Tag could not be set!" itself; the cell only
    // has to go off again.
    if (!list->addTagPlain(*preset, tag, 2))
        removeChosen(tag);
}

void KT_View_PresetTagger::removeFromPreset(const std::optional<int64_t>& preset, int64_t tag, int mode)
{
    if (ModulePresetList* list = presetList(); preset && list)
        list->removeTag(*preset, tag, mode);
}

void KT_View_PresetTagger::clickLeft(vec2 point, const std::optional<int64_t>& preset)
{
    const int cells = leftCellCount();
    for (int i = 0; i < cells; ++i) {
        if (!contains(cellRect(0, i), point))
            continue;
        if (grouped && i != selectedSubGroup) {
            // The first click on another sub-category only opens it.
            selectedSubGroup = i;
            break;
        }
        // A sub-category without tags can be opened, but clicking it again changes nothing.
        const int64_t tag = leftCellTag(i);
        if (tag == -1)
            break;
        const KT_Tags::TagGroup* open = grouped ? selectedGroup() : nullptr;
        // The first tag of the open sub-category stands for the sub-category itself, so the
        // specific ones start at 1. They are returned as a copy because the callers erase from
        // chosenTags while going through them.
        auto specificChosen = [&]() {
            std::vector<int64_t> chosen;
            if (open)
                for (size_t k = 1; k < open->tags.size(); ++k)
                    if (isChosen(open->tags[k].tagID))
                        chosen.push_back(open->tags[k].tagID);
            return chosen;
        };
        if (!isChosen(tag)) {
            const std::vector<int64_t> specific = specificChosen();
            if (!specific.empty()) {
                // Its specific tags go; the sub-category itself is chosen by the next click.
                for (int64_t t : specific) {
                    removeChosen(t);
                    removeFromPreset(preset, t, 2);
                }
            } else {
                // The tag is chosen before addToPreset runs, since that call takes it out again if
                // the list refuses it.
                chosenTags.push_back(tag);
                if (category && category->mode == 1) {
                    // In mode 1 two opposite tags exclude each other. The partner leaves the
                    // choice and the preset before the new tag is added.
                    const int64_t partner = KT_Tags::TagGroup::oppositeTag(tag);
                    if (removeChosen(partner))
                        removeFromPreset(preset, partner, 0);
                }
                addToPreset(preset, tag);
            }
        } else {
            removeChosen(tag);
            // Switching off a sub-category takes its specific tags with it, so that none stays
            // behind without it.
            for (int64_t t : specificChosen()) {
                removeChosen(t);
                removeFromPreset(preset, t, 0);
            }
            removeFromPreset(preset, tag, 2);
        }
        sortChosen();
    }
}

void KT_View_PresetTagger::clickRight(vec2 point, const std::optional<int64_t>& preset)
{
    // Without an open sub-category there is no right column to hit.
    const KT_Tags::TagGroup* open = grouped ? selectedGroup() : nullptr;
    if (!open || open->tags.empty())
        return;
    const int64_t first = open->tags.front().tagID;
    // Cell i shows tag i + 1, because the first tag is on the left. Writing the test as i + 1 <
    // size avoids an unsigned size - 1.
    for (size_t i = 0; i + 1 < open->tags.size(); ++i) {
        if (!contains(cellRect(1, int(i)), point))
            continue;
        const int64_t tag = open->tags[i + 1].tagID;
        if (isChosen(tag)) {
            removeChosen(tag);
            removeFromPreset(preset, tag, 2);
            // When the last specific tag goes, the general one takes its place. With tags 10, 11
            // and 12 and only 11 chosen, a click on 11 leaves 10 chosen.
            const bool othersLeft = std::any_of(open->tags.begin() + 1, open->tags.end(),
                [this](const KT_Tags::Tag& t) { return isChosen(t.tagID); });
            if (!othersLeft) {
                chosenTags.push_back(first);
                sortChosen();
                addToPreset(preset, first);
            }
        } else {
            chosenTags.push_back(tag);
            // A specific tag replaces the general one: with 10 chosen, a click on 12 removes 10
            // and adds 12.
            if (removeChosen(first))
                removeFromPreset(preset, first, 0);
            addToPreset(preset, tag);
            sortChosen();
        }
    }
}

bool KT_View_PresetTagger::mouseDown(vec2 point, int)
{
    if (category) {
        ModulePresetList* list = presetList();
        // The preset is read once, so both halves of the click write to the same one. Without a
        // preset the cells still change, but nothing is stored.
        const std::optional<int64_t> preset = list ? list->getCurrentPresetID() : std::nullopt;
        clickLeft(point, preset);
        clickRight(point, preset);
    }
    invalidate();
    return false;
}

// ---- Drawing -------------------------------------------------------------------------------------

void KT_View_PresetTagger::setVisible(bool visible, int layers, bool withSiblings)
{
    KT_FontControl::setVisible(visible, layers, withSiblings);
    // The root control hears of showing and hiding only in the grouped layout.
    if (!grouped || !mView)
        return;
    if (KT_ViewControl* root = mView->getRootControl())
        root->sendMessage(0, kMessageTaggerShown, visible ? 1 : 0, this);
}

void KT_View_PresetTagger::drawCell(KT_Context* context, const KT_Rect& rect, bool on, const std::string& label)
{
    KT_Colour* offBack = mColours[kBackground] ? mColours[kBackground] : mView->findColour("grey");
    KT_Colour* border = mColours[kBorder] ? mColours[kBorder] : mView->findColour("black");
    KT_Colour* offText = mColours[kText] ? mColours[kText] : mView->findColour("white");
    // Each colour has a fallback: the plain ones a named colour, the selected ones the plain
    // colour. With no select colours set, a chosen cell looks like any other.
    KT_Colour* onBack = mColours[kBackSelect] ? mColours[kBackSelect] : offBack;
    KT_Colour* onText = mColours[kTextSelect] ? mColours[kTextSelect] : offText;
    context->setColour(on ? onBack : offBack);
    context->fillRect(rect);
    if (border) {
        context->setColour(border);
        // Half a unit of inset keeps the line of width 1 inside the cell: x 10 and width 50 give a
        // stroke from 10.5 to 59.5.
        context->strokeRect({ rect.x + 0.5f, rect.y + 0.5f, rect.w - 1, rect.h - 1 }, 1);
    }
    context->setColour(on ? onText : offText);
    const KT_Rect textRect { rect.x, rect.y + mFontVOffset, rect.w, rect.h };
    context->drawText(label.c_str(), &textRect, mFontAlignment, mFontVAlignment);
}

void KT_View_PresetTagger::draw(KT_Context* context)
{
    if (!context || !mView)
        return;
    context->setFont(mFont);
    context->setFontSize(mFontSize);
    const KT_Tags::Description* tags = description();
    if (!category || !tags)
        return;
    const std::vector<const KT_Tags::TagGroup*> subs = tags->getSubGroups(*category);
    KT_Colour* border = mColours[kBorder] ? mColours[kBorder] : mView->findColour("black");
    const int cells = leftCellCount();
    for (int i = 0; i < cells; ++i) {
        const int64_t tag = leftCellTag(i);
        bool on = isChosen(tag);
        // A sub-category is lit when any of its tags is chosen, not just its first, so a choice
        // shows even while the right column displays another one.
        if (grouped && size_t(i) < subs.size())
            on = on || std::any_of(subs[size_t(i)]->tags.begin(), subs[size_t(i)]->tags.end(),
                           [this](const KT_Tags::Tag& t) { return isChosen(t.tagID); });
        std::string label;
        if (!flattenedTags.empty())
            label = tags->getTagName(tag, KT_Tags::Description::Alternative);
        else if (const KT_Tags::Tag* t = tags->findTag(tag))
            label = t->name;
        const KT_Rect rect = cellRect(0, i);
        drawCell(context, rect, on, label);
        // While nothing is open, the first lit cell opens itself. This comes before the arrow
        // test, so the arrow and the right column appear in the same pass; later passes leave the
        // index alone.
        if (on && selectedSubGroup < 0)
            selectedSubGroup = i;
        if (grouped && i == selectedSubGroup && border) {
            // The triangle stands on the right edge of the cell and points into the gap that
            // cellRect leaves between the columns: from 100 to 120 with an arrow width of 20.
            const vec2 arrow[3] = { { rect.x + rect.w, rect.y }, { rect.x + rect.w, rect.y + rect.h },
                { rect.x + rect.w + arrowWidth, rect.y + rect.h / 2 } };
            context->setColour(border);
            context->fillPath(arrow, 3, nullptr);
        }
    }
    // This is read after the loop, because the loop may just have opened a sub-category.
    const KT_Tags::TagGroup* open = grouped ? selectedGroup() : nullptr;
    if (!open)
        return;
    for (size_t i = 0; i + 1 < open->tags.size(); ++i) {
        const KT_Tags::Tag& tag = open->tags[i + 1];
        drawCell(context, cellRect(1, int(i)), isChosen(tag.tagID), tag.name);
    }
}
