/*
 * Shows the current preset's name, path, bank, author, texts and tags as a scrolling stack of
 * rows, and changes its tags from context menus. createSubViews builds the rows and sections from
 * the tag groups of the preset database, then updateContent fills them, taking the metadata from
 * the engine's "PCore" parameters. Most messages and port values just raise rebuildPending or
 * refreshPending, and layoutBeforePaint does the work. A tag change runs the other way: changeTag
 * writes to the preset list, and the next layoutBeforePaint sends the joined tag names out through
 * a port. The content stack has to be the first child, because every row is added and found
 * through it.
 */
#include "KT_View_PresetInspector.h"

#include "KT_BrowserSearch.h"
#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Layout.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_PresetDatabase.h"
#include "KT_PresetMetaData.h"
#include "KT_PresetQueries.h"
#include "KT_SearchItem.h"
#include "KT_SearchList.h"
#include "KT_StateButton.h"
#include "KT_View_Header.h"
#include "KT_View_Interface.h"
#include "KT_View_Label.h"
#include "KT_View_Property.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"
#include "KT_Text.h"
#include "KT_Unicode.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

constexpr int32_t kTextKinds[] = { 1540 };
constexpr KT_PortDescriptor kPorts[] = {
    { 0, "Name", 1, kTextKinds },
    { 1, "Path", 1, kTextKinds },
    { 2, "Author", 1, kTextKinds },
    { 3, "Description", 1, kTextKinds },
    { 4, "Usage", 1, kTextKinds },
    { 5, "Category", 1, kTextKinds },
    { 6, "Features", 1, kTextKinds },
    { 7, "Character", 1, kTextKinds },
    { 8, "Bank", 1, kTextKinds },
};
// The order matters: addLabelRow and addTextSection are given the slot of a background and read
// the slot after it as the text colour, so each "... Text" name of the name, path and author rows
// must directly follow its "... Background".
constexpr char kColourNames[][32] = { "Background", "Frame", "Header Background", "Header Text", "Header Frame",
    "Header Line", "Tag Background", "Tag Frame", "Tag Text", "Name Background", "Name Text", "Path Background",
    "Path Text", "Author Background", "Author Text", "Scrollbar Background", "Scrollbar Frame",
    "Scrollbar Handle" };
constexpr char kGraphicNames[][32] = { "Background", "Triangle Open", "Triangle Closed" };
constexpr char kAlignNames[][32] = { "left", "center", "right", "" };
constexpr char kTriangleNames[][32] = { "none", "left", "right", "" };
constexpr const char* kPresets = "Presets";
// The header's own slots the inspector fills.
constexpr int kHeaderSlotBackground = 0;
// Colour slots and graphic slots are counted separately, so the 2 used here for the text colour
// does not collide with the 2 used for the open triangle's graphic.
constexpr int kHeaderSlotText = 2;
constexpr int kHeaderSlotLine = 5;
constexpr int kHeaderSlotTriangleOpen = 2;
constexpr int kHeaderSlotTriangleClosed = 3;
// The label's slots: background, text.
constexpr int kLabelSlotBackground = 0;
constexpr int kLabelSlotText = 1;

// Holds only while ItemName has the layout of a 32-character array, which is why the name tables
// above are declared with that width.
const KT_View_Property::ItemName* items(const char (*names)[32])
{
    return reinterpret_cast<const KT_View_Property::ItemName*>(names);
}

// Works on its own copy, so the caller's name keeps its spelling; tag groups are looked up by
// exact name and must not be changed by the display form.
std::string upperCase(std::string text)
{
    KT_STD::toUpperCase(text.data());
    return text;
}

// The comparison is strcmp, so the case of the name counts. The result is null when the database
// describes no such group, and callers then leave that section out.
const KT_Tags::TagGroup* findCategory(const KT_Tags::Description& tags, const char* name)
{
    return tags.findGroupByName(name, &std::strcmp);
}

// Null means that the category has no entry at all. The pointer leads into meta, so it is good
// only as long as meta lives and its map entry stays.
const std::vector<int64_t>* tagsIn(const KT_Presets::MetaData& meta, int64_t categoryID)
{
    const auto it = meta.tagsByCategory.find(categoryID);
    return it == meta.tagsByCategory.end() ? nullptr : &it->second;
}

bool holdsTag(const KT_Presets::MetaData& meta, int64_t categoryID, int64_t tagID)
{
    const std::vector<int64_t>* held = tagsIn(meta, categoryID);
    return held && std::find(held->begin(), held->end(), tagID) != held->end();
}

} // namespace

// Registers as a layout client of the view manager, and the destructor has to take that back, or
// the manager would keep a pointer to a deleted control. No rows are made here; they need the
// preset database and come with createSubViews.
KT_View_PresetInspector::KT_View_PresetInspector(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_PresetInspector>;
    std::snprintf(mName, sizeof mName, "%s", kTypeName);
    KT_ControlClassDescriptor d;
    d.numPorts = int32_t(std::size(kPorts));
    d.portDescriptors = kPorts;
    d.numColours = int32_t(std::size(kColourNames));
    d.colourNames = kColourNames;
    d.numGraphics = int32_t(std::size(kGraphicNames));
    d.graphicNames = kGraphicNames;
    // The descriptor is a local, but the tables it points to are constants with static lifetime,
    // so the names stay valid after the constructor returns.
    initSlots(d);
    if (mView)
        mView->addLayoutClient(this);
}

KT_View_PresetInspector::~KT_View_PresetInspector()
{
    if (mView)
        mView->removeLayoutClient(this);
}

void KT_View_PresetInspector::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_PresetInspector>,
        int(sizeof(KT_View_PresetInspector)), 200, 100, 0, 2);
}

int KT_View_PresetInspector::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // Each record carries the address of a member, so the type given must match the member's own:
    // kFloat for a float, kInt for an int. The numbers after the address are the lower limit, the
    // upper limit and the default. The values are read when rows are made, so rows that exist
    // already keep the old ones until the next rebuild.
    const P own[] = {
        P::make("layout line height", P::kFloat, &layoutLineHeight, 0, 99, 16),
        P::make("tag item spacing", P::kFloat, &tagItemSpacing, 0, 99, 4),
        P::make("tag item height", P::kFloat, &tagItemHeight, 0, 99, 14),
        P::make("tag text marginH", P::kFloat, &tagTextMarginH, 0, 99, 2),
        P::make("tag text marginV", P::kFloat, &tagTextMarginV, 0, 99, 2),
        P::make("tag font size", P::kFloat, &tagFontSize, 0, 99, 9),
        P::make("tag font v offset", P::kFloat, &tagFontVOffset, -50, 50, -2),
        P::make("tag separator line size", P::kFloat, &tagSeparatorLineSize, 0, 99, 1),
        P::make("tag separator line align", P::kInt, &tagSeparatorLineAlign, 0, 2, 0, items(kAlignNames)),
        P::make("header alignment", P::kInt, &headerAlignment, 0, 2, 0, items(kAlignNames)),
        P::make("header triangle position", P::kInt, &headerTrianglePosition, 0, 2, 0, items(kTriangleNames)),
        P::make("header font size", P::kFloat, &headerFontSize, 0, 99, 10),
        P::make("header font v offset", P::kFloat, &headerFontVOffset, -50, 50, -2),
        P::make("header line size", P::kFloat, &headerLineSize, 0, 99, 1),
        P::make("content font size", P::kFloat, &contentFontSize, 0, 99, 10),
    };
    return appendProperties(records, capacity, 0, own, int(std::size(own)));
}

// Looked up anew on each call instead of being kept, so no stale pointer can remain when the list
// goes away. Null without a view manager, without an interface, or when the object found under the
// name is of another class; callers have to test it.
ModulePresetList* KT_View_PresetInspector::list() const
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    return vi ? dynamic_cast<ModulePresetList*>(vi->getModulePresetList(kPresets)) : nullptr;
}

// Relies on the stack being the first child. Null before the first createSubViews and after
// deleteContent.
KT_Layout::Stack* KT_View_PresetInspector::getContentStack() const
{
    return dynamic_cast<KT_Layout::Stack*>(firstChildControl());
}

// ---- Messages -------------------------------------------------------------------------------------

void KT_View_PresetInspector::checkVisibility()
{
    // Compares with the last known state, so repeated messages without a real change cost nothing.
    // Both directions, shown and hidden, ask for a rebuild.
    const bool visible = isVisible(false);
    if (visible != lastVisible) {
        lastVisible = visible;
        rebuildPending = true;
    }
}

// Splits the bounds into content on the left and scroll bar on the right. With x 0, a width of 200
// and a bar 10 wide, the content gets 190 and the bar starts at 190. Recording laidOutBounds is
// what lets draw and paintTree notice a later change of the bounds.
void KT_View_PresetInspector::setUpGeometry()
{
    contentRect = { mBounds.x, mBounds.y, mBounds.w - scrollBarWidth, mBounds.h };
    const KT_Rect bar { mBounds.x + mBounds.w - scrollBarWidth, mBounds.y, scrollBarWidth, mBounds.h };
    scrollBar.setGeometry(contentRect, bar, 1);
    laidOutBounds = mBounds;
}

void KT_View_PresetInspector::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    switch (message) {
    case kMessageVisibilityChanged:
        checkVisibility();
        break;
    case kMessageTextInputFinished: {
        // The pointer carries the meta-data type of the edit; only the name can be edited here.
        if (reinterpret_cast<intptr_t>(data) != kMetaName) {
            debugPrint("unsupported meta data type for text input.");
            break;
        }
        ModulePresetList* presets = list();
        if (!presets)
            break;
        // An empty name or the unchanged one ends the edit here, so the list is never asked for a
        // rename that would do nothing or leave the preset without a name.
        if (nameInput.empty() || nameInput == presets->getCurrentPresetName()) {
            debugPrint("no new name given - current preset rename discarded");
            break;
        }
        // The current preset need not have a row in the list; then there is nothing to rename and
        // the input is dropped.
        if (const PresetListItem* row = presets->findCurrentPresetItem().first)
            presets->renamePreset(*row, nameInput);
        break;
    }
    // Just raises the flag. Several changes before the next paint are thus answered by one rebuild
    // in layoutBeforePaint.
    case kMessagePresetChanged:
        rebuildPending = true;
        break;
    // Tries to build at once, with the geometry first because the rows take their width from
    // contentRect. If the context is not valid yet, createSubViews is not even called; in that
    // case, or if the database cannot be had, the flag leaves the work to layoutBeforePaint.
    case kMessageControlsBuilt: {
        checkVisibility();
        setUpGeometry();
        KT_Context* context = mView ? mView->getContext() : nullptr;
        if (context && context->isValid() && createSubViews()) {
            updateContent();
            relayout();
        } else {
            rebuildPending = true;
        }
        break;
    }
    // The sections stay as they are and just change visibility, so no rebuild is needed, but the
    // rows below have to close or open the gap.
    case kMessageTagInspectorToggled:
        applyTagSectionVisibility();
        relayout();
        break;
    // The data pointer names the list whose selection changed. Comparing it with the own list
    // keeps changes in other lists from causing a rebuild here.
    case kMessageSelectionChanged:
        if (data && data == static_cast<void*>(list()))
            rebuildPending = true;
        break;
    default:
        break;
    }
    // Reached by every case, since the cases leave the switch with break rather than return; the
    // base class must see each message too.
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_View_PresetInspector::setParameterValue(int port, const void* value)
{
    // A new value from outside asks for a full refresh. Setting pendingTagID to -1 replaces a
    // waiting tag push by that refresh, as layoutBeforePaint does one or the other. A port out of
    // range raises no flag but still reaches the base class.
    if (port >= 0 && port < kPortCount) {
        pendingTagID = -1;
        refreshPending = true;
    }
    KT_ViewControl::setParameterValue(port, value);
}

// ---- Content --------------------------------------------------------------------------------------

void KT_View_PresetInspector::deleteContent()
{
    // The order is fixed: move the selection out of the stack, unhook it, delete it, then null the
    // row pointers. Labels and headers live inside the stack and go with it, so a pointer left
    // standing would dangle and the null tests elsewhere would pass wrongly.
    KT_Layout::Stack* stack = getContentStack();
    if (!stack)
        return;
    if (mView) {
        // The editor must not keep pointing into controls that go away.
        const KT_ViewControl* selected = mView->getSelectedControl();
        // The selected control may lie several levels deep, such as a tag button in a flow in a
        // header, so the walk goes up the parents until it meets the stack. The root control takes
        // over the selection then.
        for (const KT_ViewControl* c = selected; c; c = c->parentControl())
            if (c == stack) {
                mView->setSelectedControl(mView->getRootControl(), false);
                break;
            }
        mView->selectControl(nullptr, false);
    }
    stack->remove();
    delete stack;
    nameLabel = pathLabel = authorLabel = bankLabel = nullptr;
    descriptionSection = usageSection = categoriesSection = featuresSection = characterSection = nullptr;
}

// Returns false without a database and leaves the present rows untouched, because the test comes
// before deleteContent. On success the rows hold just placeholder texts and the tag sections are
// empty, so callers follow up with updateContent. The order of the add calls is the order of the
// rows from top to bottom.
bool KT_View_PresetInspector::createSubViews()
{
    ModulePresetList* presets = list();
    KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
    if (!db)
        return false;
    deleteContent();
    auto* stack = new KT_Layout::Stack(mView, &contentRect);
    stack->setEditState(0);
    stack->setEditFlags(false, true, false);
    stack->spacing.spacing = 0;
    // The stack takes the height of its rows; scrollContent reads that height as the length to
    // scroll over.
    stack->setFitToContent(true);
    // With no colours of its own the stack lets the background painted by draw show through.
    stack->setColour(nullptr, 0);
    stack->setColour(nullptr, 1);
    // Has to come before the first row, since addLabelRow, addSpacer and addHeader fetch the stack
    // through getContentStack.
    addControl(stack, -1, false);
    stack->boundsForWriting() = contentRect;

    nameLabel = addLabelRow("Name", "name", kNameBackground);
    pathLabel = addLabelRow("Path", "path", kPathBackground);
    bankLabel = addLabelRow("Bank", "bank", kAuthorBackground);
    authorLabel = addLabelRow("Author", "by", kAuthorBackground);
    addSpacer();
    descriptionSection = addTextSection("Description", kAuthorBackground);
    addSpacer();
    usageSection = addTextSection("Usage", kAuthorBackground);
    addSpacer();
    const KT_Tags::Description& tags = db->getTagsDescription();
    // A section exists only if the database describes its group. Otherwise its pointer keeps the
    // null from deleteContent, and the code that fills or hides sections tests for that.
    if (const KT_Tags::TagGroup* category = findCategory(tags, KT_Tags::kCategories)) {
        categoriesSection = addTagSection(*category);
        addSpacer();
    }
    if (const KT_Tags::TagGroup* category = findCategory(tags, KT_Tags::kFeatures)) {
        featuresSection = addTagSection(*category);
        addSpacer();
    }
    if (const KT_Tags::TagGroup* category = findCategory(tags, KT_Tags::kCharacter))
        characterSection = addTagSection(*category);
    applyTagSectionVisibility();
    return true;
}

// Expects the content stack to exist and does not test for it. The given text is a placeholder
// until updateContent writes the real one.
KT_View_Label* KT_View_PresetInspector::addLabelRow(const char* name, const char* text, int colour)
{
    const KT_Rect r { contentRect.x, contentRect.y, contentRect.w, layoutLineHeight };
    auto* label = new KT_View_Label(mView, &r);
    label->setEditState(0);
    label->setEditFlags(false, true, false);
    label->setName(name);
    label->setText(text);
    label->setFontAlignment(0);
    label->setFontVAlignment(1);
    label->setFontSize(contentFontSize);
    label->setColour(getColour(colour), kLabelSlotBackground);
    label->setColour(getColour(colour + 1), kLabelSlotText);
    getContentStack()->addControl(label, -1, false);
    return label;
}

void KT_View_PresetInspector::addSpacer()
{
    // Half a line of empty room: with a line height of 16 the gap is 8.
    const KT_Rect r { contentRect.x, contentRect.y, contentRect.w, layoutLineHeight / 2 };
    auto* spacer = new KT_Layout::Spacer(mView, &r);
    spacer->setEditState(0);
    spacer->setEditFlags(false, true, false);
    spacer->lineSize = 0;
    getContentStack()->addControl(spacer, -1, false);
}

// Hooks the header up to the inspector twice: enflateListener leads to enflateStateChanged when it
// is opened or closed, menuDelegate to menuDelegate_performMenu on a context click. Every header
// starts open, so sections the user had closed are open again after a rebuild.
KT_View_Header* KT_View_PresetInspector::addHeader(const std::string& name)
{
    const KT_Rect r { contentRect.x, contentRect.y, contentRect.w, layoutLineHeight };
    auto* header = new KT_View_Header(mView, &r);
    header->setEditState(0);
    header->setEditFlags(false, true, false);
    header->setName(name.c_str());
    header->setLabelText(upperCase(name));
    header->setColour(getColour(kHeaderBackground), kHeaderSlotBackground);
    header->setColour(getColour(kHeaderText), kHeaderSlotText);
    header->setColour(getColour(kHeaderLine), kHeaderSlotLine);
    header->setGraphic(getGraphic(kTriangleOpen), kHeaderSlotTriangleOpen);
    header->setGraphic(getGraphic(kTriangleClosed), kHeaderSlotTriangleClosed);
    header->setFontAlignment(headerAlignment);
    header->trianglePosition = headerTrianglePosition;
    header->setFontSize(headerFontSize);
    header->setFontVOffset(headerFontVOffset);
    header->titleHeight = layoutLineHeight;
    header->setCollapsed(false);
    header->enflateListener = this;
    header->menuDelegate = this;
    getContentStack()->addControl(header, -1, false);
    return header;
}

// The label is the header's first child, which is where showSectionContent and setSectionText look
// for it. It starts with height 0 and grows in setSectionText once the number of lines is known.
KT_View_Header* KT_View_PresetInspector::addTextSection(const char* name, int colour)
{
    KT_View_Header* header = addHeader(name);
    const KT_Rect r { contentRect.x, contentRect.y + layoutLineHeight, contentRect.w, 0 };
    auto* label = new KT_View_Label(mView, &r);
    label->setEditState(0);
    label->setEditFlags(false, true, false);
    label->setName(name);
    label->setText("");
    label->multiLine = true;
    label->lineHeight = layoutLineHeight;
    label->setFontAlignment(0);
    label->setFontVAlignment(1);
    label->setFontSize(contentFontSize);
    label->setColour(getColour(colour), kLabelSlotBackground);
    label->setColour(getColour(colour + 1), kLabelSlotText);
    header->addControl(label, -1, false);
    return header;
}

KT_View_Header* KT_View_PresetInspector::addTagSection(const KT_Tags::TagGroup& category)
{
    KT_View_Header* header = addHeader(category.name);
    // Replaces the text set by addHeader, which knows just the name; a group without a label keeps
    // its name in capitals.
    header->setLabelText(upperCase(category.label.empty() ? category.name : category.label));
    // Stored explicitly as int64_t because menuDelegate_performMenu reads it back with exactly
    // that type.
    header->setUserData("TagGroupID", int64_t(category.tagGroupID));
    const KT_Rect r { mBounds.x, mBounds.y, contentRect.w, 0 };
    auto* flow = new KT_Layout::LineFlow(mView, &r);
    flow->setEditState(0);
    flow->setEditFlags(false, true, false);
    flow->setName((category.name + "-LineFlow").c_str());
    flow->itemSpacing = tagItemSpacing;
    flow->alignLine = tagSeparatorLineAlign;
    // A line holds one button and the gap to the next line: a button height of 14 and a spacing of
    // 4 give 18.
    flow->lineHeight = tagItemHeight + tagItemSpacing;
    header->addControl(flow, -1, false);
    return header;
}

// Replaces all buttons of a section by new ones, one for each tag in the order given; an empty
// list just clears the section. categoryID is the section's group, not the subgroup a tag sits in,
// so that the menu of a category button can offer the tags of all subgroups.
void KT_View_PresetInspector::createButtonsInGroup(KT_View_Header* section, const std::vector<int64_t>& tagIDs,
    const KT_Tags::Description& tags, KT_Tags::Description::NameMode mode, int64_t categoryID)
{
    KT_ViewControl* flow = section ? section->firstChildControl() : nullptr;
    if (!flow)
        return;
    if (KT_ViewControl* old = flow->firstChildControl()) {
        if (mView) {
            // The same guard as in deleteContent, but for the flow alone: the old buttons are
            // about to be deleted and none of them may stay selected.
            for (const KT_ViewControl* c = mView->getSelectedControl(); c; c = c->parentControl())
                if (c == flow) {
                    mView->setSelectedControl(mView->getRootControl(), false);
                    break;
                }
            mView->selectControl(nullptr, false);
        }
        // Deleting the first child deletes the siblings after it too.
        old->remove();
        delete old;
    }
    KT_Context* context = mView ? mView->getContext() : nullptr;
    for (const int64_t tagID : tagIDs) {
        // The width starts at 0 and is set by sizeToText from the text, font size and margins,
        // hence that call comes after those are set. Without a valid context the button keeps
        // width 0.
        const KT_Rect r { 0, 0, 0, tagItemHeight };
        auto* button = new KT_StateButton::Control(mView, &r);
        button->setEditState(0);
        button->setEditFlags(false, true, false);
        button->text = tags.getTagName(tagID, mode);
        button->setUserData("TagID", int64_t(tagID));
        button->setUserData("TagGroupID", int64_t(categoryID));
        button->setNumStates(2);
        // tagColourMode is set by updateContent before it gets here. Presets other than .z2i files
        // get the header's background for their tags.
        button->setStateColour(0, KT_StateButton::State::kBackground,
            getColour(tagColourMode ? kTagBackground : kHeaderBackground));
        button->setStateColour(0, KT_StateButton::State::kFrame, getColour(kTagFrame));
        button->setStateColour(0, KT_StateButton::State::kText, getColour(kTagText));
        button->mouseDelegate = this;
        button->menuDelegate = this;
        button->marginX = tagTextMarginH;
        button->marginY = tagTextMarginV;
        button->setFontSize(tagFontSize);
        button->setFontVOffset(tagFontVOffset);
        if (context && context->isValid())
            button->sizeToText(context);
        flow->addControl(button, -1, false);
    }
    // The flow is at hand just as a plain control; the cast reaches the layout interface. Without
    // the mark the new buttons would not be arranged into lines.
    if (auto* layout = dynamic_cast<KT_Layout::Base*>(flow))
        layout->setNeedsLayout();
}

// Acts on the categories section alone. Switched off in the list, the section is hidden at once;
// switched on, it is shown only while the author label is visible, which updateContent uses as the
// sign that metadata is displayed. Otherwise it is left as it is.
void KT_View_PresetInspector::applyTagSectionVisibility()
{
    ModulePresetList* presets = list();
    if (categoriesSection && presets) {
        if (!presets->showTagInspector())
            categoriesSection->setVisible(false, -1, false);
        else if (authorLabel && authorLabel->isVisible(false))
            categoriesSection->setVisible(true, -1, false);
    }
}

// Marks first and then lays out at once if that is possible. Without a valid context the mark
// stays set, and paintTree does the layout when it finds it.
void KT_View_PresetInspector::relayout()
{
    KT_Layout::Stack* stack = getContentStack();
    if (!stack)
        return;
    stack->setNeedsLayout();
    KT_Context* context = mView ? mView->getContext() : nullptr;
    if (context && context->isValid())
        stack->layout(context, mBounds);
    invalidate();
}

// Fills the existing rows from the current preset. It does nothing while changeTag has refreshes
// suppressed. Each row is tested for null, as the call may come when no rows could be built.
void KT_View_PresetInspector::updateContent()
{
    ModulePresetList* presets = list();
    if (suppressRefresh || !presets)
        return;
    // From two selected presets on there is no single one to describe, so the name row says so,
    // the path is emptied, and the author and bank rows are hidden.
    if (presets->getSelectedPresetPaths().size() >= 2) {
        if (nameLabel)
            nameLabel->setText("[Multiple Selection]");
        if (pathLabel)
            pathLabel->setText("");
        for (KT_View_Label* label : { authorLabel, bankLabel })
            if (label)
                label->setVisible(false, -1, false);
        relayout();
        return;
    }
    tagColourMode = false;
    bool inspectable = true;
    KT_Presets::Database* db = presets->getDatabase(0);
    const std::optional<int64_t> presetID = presets->getCurrentPresetID();
    // An ID means that the preset is known to the database, which then supplies name and path.
    // Without one, a loaded preset can still be inspected, because the metadata comes from the
    // engine.
    if (presetID && db) {
        if (nameLabel) {
            const std::unique_ptr<KT_Presets::PresetRecord> record = db->getPreset(*presetID);
            if (!record)
                return;
            nameLabel->setText(record->name.c_str());
            // Of the presets with a database record, just the .z2i files have their metadata
            // shown. Others still get their name and path, but inspectable turns false, so the
            // branch further down hides the author and bank rows and the section contents.
            tagColourMode = record->extension == ".z2i";
            inspectable = tagColourMode;
            if (pathLabel)
                pathLabel->setText((record->fsPath.empty() ? record->name : record->fsPath + "/" + record->name
                    + record->extension).c_str());
        } else if (pathLabel) {
            pathLabel->setText("[Loaded]");
        }
    } else {
        // Without any preset loaded (no name, or the list's "..." for none) there is nothing to describe: no
        // "[Loaded]", no "[no Bank]" or "[no Author]" placeholders standing for a preset that is not there.
        std::string name = presets->getCurrentPresetName();
        if (name == "...")
            name.clear();
        if (name.empty())
            inspectable = false;
        if (nameLabel)
            nameLabel->setText(name.c_str());
        if (pathLabel)
            pathLabel->setText(name.empty() ? "" : "[Loaded]");
    }
    if (authorLabel && bankLabel) {
        std::optional<KT_Presets::MetaData> meta;
        // meta stays empty if the preset cannot be inspected, there is no database, or the engine
        // cannot be reached. All three end in the same view: no author, no bank, no section
        // contents.
        if (inspectable && db)
            meta = metaDataFromEngine();
        // Has to come before showMetaData, which calls applyTagSectionVisibility, and that looks
        // at the author label to decide whether the categories section may be shown.
        authorLabel->setVisible(meta.has_value(), -1, false);
        bankLabel->setVisible(meta.has_value(), -1, false);
        if (meta)
            showMetaData(*meta);
        else
            for (KT_View_Header* section :
                { descriptionSection, usageSection, categoriesSection, featuresSection, characterSection })
                showSectionContent(section, false);
    }
    relayout();
}

// Reads what the engine holds now, not what the database has stored. No result without a database
// or an interface, since the tag names in the texts can be turned into IDs only with the
// database's tag description; a parameter that is missing just yields an empty text.
std::optional<KT_Presets::MetaData> KT_View_PresetInspector::metaDataFromEngine()
{
    ModulePresetList* presets = list();
    KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!db || !vi)
        return std::nullopt;
    const auto text = [vi](const char* name) {
        const KT_parameter* p = vi->findParameter("PCore", name);
        const char* value = p ? static_cast<const char*>(vi->getParameterValue(p->ParamID)) : nullptr;
        // The engine ends every text block it holds, which may run on past the parameter's size (a field read
        // from a file holds what the file held): shown cut to the size, before the letter reaching past it.
        if (!value)
            return std::string();
        const std::string_view whole(value);
        // The parameter's max is its size in bytes. With a max of 8, "abcdefgé" needs 9 bytes, as
        // the last letter takes two, and is cut to the 7 of "abcdefg" rather than in the middle of
        // the letter. A negative max counts as 0, because its conversion to size_t would be
        // undefined.
        return std::string(whole.substr(0, KT_STD::utf8PrefixWithin(whole, size_t(std::max(0.0f, p->max)))));
    };
    KT_Presets::MetaData meta;
    meta.author = text("MetaA");
    meta.bank = text("MetaB");
    meta.description = text("MetaD");
    meta.usage = text("MetaH");
    const KT_Tags::Description& tags = db->getTagsDescription();
    const std::string categories = text("MetaCat");
    // Category tags are filed under the ID of their subgroup, not of the categories group itself;
    // showMetaData gathers them again over the subgroups. A tag for which no subgroup is found is
    // left out.
    if (const KT_Tags::TagGroup* category = findCategory(tags, KT_Tags::kCategories); category && !categories.empty())
        for (const int64_t tagID : tags.tagIDsFromList(categories, *category))
            if (const KT_Tags::TagGroup* sub = tags.findSubGroupForTag(tagID))
                meta.tagsByCategory[sub->tagGroupID].push_back(tagID);
    // These two groups have no subgroup step: their tags are filed directly under the group's own
    // ID. An empty text makes no entry, so tagsIn then returns null.
    const std::pair<const char*, const char*> plain[] = { { "MetaF", KT_Tags::kFeatures },
        { "MetaCha", KT_Tags::kCharacter } };
    for (const auto& [parameter, name] : plain) {
        const std::string value = text(parameter);
        if (const KT_Tags::TagGroup* category = findCategory(tags, name); category && !value.empty())
            meta.tagsByCategory[category->tagGroupID] = tags.tagIDsFromList(value, *category);
    }
    return meta;
}

// Hides or shows just the content, so the header of an empty section stays in place. A section the
// user has closed stays closed even when new content arrives. A null section is passed over.
void KT_View_PresetInspector::showSectionContent(KT_View_Header* section, bool filled)
{
    if (KT_ViewControl* content = section ? section->firstChildControl() : nullptr)
        content->setVisible(filled && !section->isCollapsed(), -1, false);
}

// The height follows from the text: three lines at a line height of 16 make 48. The width is set
// before layoutLines breaks the text into lines, and the lines are counted after it; in another
// order the height would belong to an earlier text or width.
void KT_View_PresetInspector::setSectionText(KT_View_Header* section, const std::string& text)
{
    showSectionContent(section, !text.empty());
    auto* label = section ? dynamic_cast<KT_View_Label*>(section->firstChildControl()) : nullptr;
    if (!label)
        return;
    label->setMultiLineText(text);
    label->boundsForWriting().w = contentRect.w;
    KT_Context* context = mView ? mView->getContext() : nullptr;
    if (context && context->isValid())
        label->layoutLines(context);
    label->resizeInPlace(label->getPosition()->w, float(label->getLines().size()) * layoutLineHeight);
}

// Uses the author and bank labels without a test; updateContent calls it only after checking both.
// Author, bank and the two texts need no database, the tag sections do.
void KT_View_PresetInspector::showMetaData(const KT_Presets::MetaData& meta)
{
    ModulePresetList* presets = list();
    KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
    authorLabel->setText(("by " + (meta.author.empty() ? std::string("[no Author]") : meta.author)).c_str());
    bankLabel->setText(("in " + (meta.bank.empty() ? std::string("[no Bank]") : meta.bank)).c_str());
    setSectionText(descriptionSection, meta.description);
    setSectionText(usageSection, meta.usage);
    if (!db)
        return;
    const KT_Tags::Description& tags = db->getTagsDescription();
    if (categoriesSection) {
        applyTagSectionVisibility();
        if (const KT_Tags::TagGroup* category = findCategory(tags, KT_Tags::kCategories)) {
            std::vector<int64_t> ids;
            // Goes through the groups in the description's order, so buttons of one subgroup stand
            // together, whatever order the tags had in the engine's text. Two tags in one subgroup
            // and one in the next give three buttons in a single section.
            for (const auto& group : tags.groups)
                if (group->isSubGroupOf(category->tagGroupID))
                    if (const std::vector<int64_t>* held = tagsIn(meta, group->tagGroupID))
                        ids.insert(ids.end(), held->begin(), held->end());
            // Where the description displays its groups, a button's name is qualified; otherwise
            // the tag's alternative name is used.
            createButtonsInGroup(categoriesSection, ids, tags,
                tags.displaysGroups ? KT_Tags::Description::Qualified : KT_Tags::Description::Alternative,
                category->tagGroupID);
            showSectionContent(categoriesSection, !ids.empty());
        }
    }
    const std::pair<KT_View_Header*, const char*> plain[] = { { featuresSection, KT_Tags::kFeatures },
        { characterSection, KT_Tags::kCharacter } };
    for (const auto& [section, name] : plain) {
        const KT_Tags::TagGroup* category = findCategory(tags, name);
        if (!section || !category)
            continue;
        const std::vector<int64_t>* held = tagsIn(meta, category->tagGroupID);
        // Also called with an empty list when the preset has no such tags, or the buttons of the
        // preset shown before would remain.
        createButtonsInGroup(section, held ? *held : std::vector<int64_t> {}, tags, KT_Tags::Description::Plain,
            category->tagGroupID);
        showSectionContent(section, held && !held->empty());
    }
}

// Handles one kind of request per pass. A possible rebuild comes first and includes a full
// refresh; otherwise a waiting refresh is done, even while a rebuild still waits for its database.
// With nothing done it returns early and saves the layout.
void KT_View_PresetInspector::layoutBeforePaint()
{
    KT_Context* context = mView ? mView->getContext() : nullptr;
    // A rebuild asked for before the preset database can be read (it is opening, or another instance still
    // holds it) stays asked for, or the inspector would stay empty until the preset changed.
    if (rebuildPending && context && context->isValid() && createSubViews()) {
        rebuildPending = false;
        updateContent();
    } else if (refreshPending) {
        // Cleared before the work, so that a request raised during it stays for the next pass
        // instead of being wiped out.
        refreshPending = false;
        if (pendingTagID == -1) {
            updateContent();
        } else {
            // A change made by changeTag is sent out instead of being displayed here. The tag ID
            // is used up afterwards, so the next refresh is a full one again.
            pushTagList(pendingTagID);
            pendingTagID = -1;
        }
    } else {
        return;
    }
    relayout();
}

// ---- Tag menu -------------------------------------------------------------------------------------------

int KT_View_PresetInspector::menuDelegate_performMenu(KT_ViewControl* control, vec2 point, int modifiers)
{
    // Serves two kinds of controls: tag buttons, whose menu can also remove the clicked tag, and
    // headers of tag sections, whose menu cannot. The result 1 marks the click as handled, even if
    // menuForTag found nothing to show.
    if (auto* button = dynamic_cast<KT_StateButton::Control*>(control)) {
        if (!button->hasUserData("TagID") || !button->hasUserData("TagGroupID"))
            return 0;
        // The buttons are made here with int64 values: another type is a fault, not a user's input.
        const int64_t tagID = button->getUserData<int64_t>("TagID");
        const int64_t categoryID = button->getUserData<int64_t>("TagGroupID");
        menuForTag(point, modifiers, button->text, tagID, categoryID);
        return 1;
    }
    auto* header = dynamic_cast<KT_View_Header*>(control);
    // Description and usage headers have this delegate too but carry no "TagGroupID", so they are
    // kept out here and get 0.
    if (header && (header == categoriesSection || header == featuresSection || header == characterSection)) {
        menuForTag(point, modifiers, "", std::nullopt, header->getUserData<int64_t>("TagGroupID"));
        return 1;
    }
    return 0;
}

// Needs a current preset with a database ID; a preset that is merely loaded gets no menu. Without
// tagID the remove item and its separator are left out.
int KT_View_PresetInspector::menuForTag(vec2 position, int modifiers, const std::string& tagName,
    std::optional<int64_t> tagID, int64_t categoryID)
{
    ModulePresetList* presets = list();
    if (!presets || !presets->getCurrentPresetID() || !mView)
        return 0;
    KT_Menu::Menu menu(mView);
    // The items that change or search something are enabled only if getDatabase(1) gives a
    // database. The entries themselves are built from getDatabase(0), so the menu can still be
    // opened and read when they are disabled.
    const bool ready = presets->getDatabase(1) != nullptr;
    if (tagID) {
        // The actions run later than this code, so they capture the ID by value; a reference to
        // the local would be dead by then.
        const int64_t id = *tagID;
        KT_Menu::Action* remove = menu.addAction(presets->fillText("Remove Tag '{tagName}'", { { "tagName", tagName } }),
            true, [this, id] { changeTag(id, false); });
        remove->setEnabled(ready);
        menu.addSeparator();
    }
    KT_Menu::Action* search = menu.addAction("Create Search from Tags", [this] {
        handleCreateSearchFromTags();
        if (mView)
            mView->setSelectedControl(nullptr, false);
    });
    search->setEnabled(ready);
    menu.addSeparator();
    KT_Presets::Database* db = presets->getDatabase(0);
    // The check marks come from the database's record, as that is what addTag and removeTag
    // change, while the rows show the engine's values.
    const std::unique_ptr<KT_Presets::MetaData> meta = db ? db->getMetaData(*presets->getCurrentPresetID()) : nullptr;
    const KT_Tags::Description* tags = db ? &db->getTagsDescription() : nullptr;
    const KT_Tags::TagGroup* category = tags ? tags->findGroup(categoryID) : nullptr;
    if (tags && category) {
        // A group with subgroups becomes either one submenu for each, titled with the count of
        // tags held, such as "Bass (2)", or one flat list in which the alternative names are used.
        // A group without subgroups is listed directly.
        if (tags->hasSubGroups(categoryID)) {
            for (const KT_Tags::TagGroup* sub : tags->getSubGroups(*category)) {
                if (tags->displaysGroups) {
                    const std::vector<int64_t>* held = meta ? tagsIn(*meta, sub->tagGroupID) : nullptr;
                    const std::string title = sub->name + " (" + std::to_string(held ? held->size() : 0) + ")";
                    KT_Menu::Menu* subMenu = menu.addSubMenu(title, true);
                    addGroupItemsToMenu(*subMenu, *tags, meta.get(), sub->tagGroupID, ready, false);
                } else {
                    addGroupItemsToMenu(menu, *tags, meta.get(), sub->tagGroupID, ready, true);
                }
            }
        } else {
            addGroupItemsToMenu(menu, *tags, meta.get(), categoryID, ready, false);
        }
    }
    return mView->showMenuAt(position, modifiers, std::move(menu));
}

// Without metadata the items still appear, but unchecked and disabled. Choosing an item turns
// around the state captured when the menu was built: a checked tag is removed, an unchecked one
// added.
void KT_View_PresetInspector::addGroupItemsToMenu(KT_Menu::Menu& menu, const KT_Tags::Description& tags,
    const KT_Presets::MetaData* meta, int64_t categoryID, bool enabled, bool alternativeNames)
{
    const KT_Tags::TagGroup* category = tags.findGroup(categoryID);
    if (!category)
        return;
    for (const KT_Tags::Tag& tag : category->tags) {
        const bool checked = meta && holdsTag(*meta, categoryID, tag.tagID);
        const int64_t id = tag.tagID;
        KT_Menu::Action* action = menu.addAction(alternativeNames ? tag.getDisplayName() : tag.name, true,
            [this, id, checked] { changeTag(id, !checked); });
        action->setCheckable();
        action->setChecked(checked);
        action->setEnabled(meta && enabled);
    }
}

// Writes the change to the preset list and leaves the rest to layoutBeforePaint. Nothing happens
// for a preset without a database ID.
void KT_View_PresetInspector::changeTag(int64_t tagID, bool add)
{
    ModulePresetList* presets = list();
    const std::optional<int64_t> presetID = presets ? presets->getCurrentPresetID() : std::nullopt;
    if (!presetID)
        return;
    // Makes updateContent return at once if it is called during the change. Rebuilding the rows
    // then would show the engine's tags, which do not include the change yet.
    suppressRefresh = true;
    if (add)
        presets->addTag(*presetID, tagID, 2);
    else
        presets->removeTag(*presetID, tagID, 2);
    suppressRefresh = false;
    // Set after the change, so that pushTagList reads the new state from the database in the next
    // layoutBeforePaint.
    refreshPending = true;
    pendingTagID = tagID;
}

// Sends the complete tag list of the changed tag's category, since the port takes one joined text
// and not a single addition or removal. The tag serves just to find the category, which is why it
// works the same for a tag that has been removed.
void KT_View_PresetInspector::pushTagList(int64_t tagID)
{
    ModulePresetList* presets = list();
    KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
    const std::optional<int64_t> presetID = presets ? presets->getCurrentPresetID() : std::nullopt;
    if (!db || !presetID)
        return;
    const KT_Tags::Description& tags = db->getTagsDescription();
    const KT_Tags::TagGroup* category = tags.findGroupForTag(tagID);
    if (!category)
        return;
    const std::unique_ptr<KT_Presets::MetaData> meta = db->getMetaData(*presetID);
    std::vector<int64_t> ids;
    const auto collect = [&ids, &meta](int64_t categoryID) {
        if (const std::vector<int64_t>* held = meta ? tagsIn(*meta, categoryID) : nullptr)
            ids.insert(ids.end(), held->begin(), held->end());
    };
    // All subgroups of one parent share the category port, so their tags have to go out together.
    // If one subgroup holds two tags and its sibling one, the text has three names; sending just
    // the changed subgroup would drop the others.
    if (category->isSubGroup()) {
        for (const auto& group : tags.groups)
            if (group->isSubGroupOf(category->parentID))
                collect(group->tagGroupID);
    } else {
        collect(category->tagGroupID);
    }
    const std::string joined = tags.joinTagNames(ids);
    // Being a subgroup decides first, then the name: a top-level group called Features goes to its
    // own port, another top-level group to the character port.
    const int port = category->isSubGroup() ? kPortCategory
        : category->name == KT_Tags::kFeatures ? kPortFeatures
                                               : kPortCharacter;
    ParameterValueSet(port, joined.c_str());
}

void KT_View_PresetInspector::handleCreateSearchFromTags()
{
    ModulePresetList* presets = list();
    KT_Presets::Database* db = presets ? presets->getDatabase(0) : nullptr;
    const std::optional<int64_t> presetID = presets ? presets->getCurrentPresetID() : std::nullopt;
    // The search history is tested along with the database because the new search is stored in it.
    if (!db || !presetID || !db->getSearchHistory())
        return;
    const std::unique_ptr<KT_Presets::MetaData> meta = db->getMetaData(*presetID);
    std::vector<int64_t> tagIDs;
    // Collects the tags of all categories into one list, whichever section's menu the command came
    // from. A preset without metadata yields a search without tags.
    if (meta)
        for (const auto& [categoryID, ids] : meta->tagsByCategory)
            tagIDs.insert(tagIDs.end(), ids.begin(), ids.end());
    if (meta && !meta->tagsByCategory.empty()) {
        // Looks at the first category with an entry and announces it only if it is a subgroup; the
        // message carries the group's ID and the module name. The cast is there just because
        // message data is not const.
        const KT_Tags::TagGroup* first = db->getTagsDescription().findGroup(meta->tagsByCategory.begin()->first);
        if (first && first->isSubGroup())
            sendMessage(0, kMessageShowCategory, int(first->tagGroupID),
                const_cast<char*>(presets->getModuleName().c_str()));
    }
    // No path means that the search is not restricted. It gets one, the display root's path with
    // "*" added, only when the user has made a folder other than the root folder the display root.
    std::optional<std::string> path;
    if (presets->getDisplayRootFolder() != presets->getRootFolder())
        path = presets->getDisplayRootPath() + "*";
    const auto item = db->getSearchHistory()->addSearch("", tagIDs, {}, path);
    KT_BrowserSearch::selectSearchFolder(*presets, item.get());
}

// ---- Sections, scrolling, drawing -----------------------------------------------------------------------

void KT_View_PresetInspector::enflateStateChanged(KT_View_Header*)
{
    // Ignores which header changed and brings all of them in line. The test compares visible with
    // collapsed, so equal values are the mismatch: open but hidden, or closed but shown.
    KT_Layout::Stack* stack = getContentStack();
    if (!stack)
        return;
    for (KT_ViewControl* c = stack->firstChildControl(); c; c = c->nextControl()) {
        auto* header = dynamic_cast<KT_View_Header*>(c);
        KT_ViewControl* content = header ? header->firstChildControl() : nullptr;
        if (content && content->isVisible(false) == header->isCollapsed())
            content->setVisible(!header->isCollapsed(), -1, false);
    }
    relayout();
}

// Moves the whole stack up by the scroll position: with the content at y 10 and a position of 40
// the stack goes to y -30. draw calls it each time, so the early return for an unmoved stack
// matters.
void KT_View_PresetInspector::scrollContent()
{
    KT_Layout::Stack* stack = getContentStack();
    if (!stack)
        return;
    // Has to come before the position is read, so that the bar knows the present height after rows
    // have grown or closed.
    scrollBar.setContentSize(stack->getPosition()->h);
    const float y = contentRect.y - scrollBar.getPosition();
    if (stack->getPosition()->y == y)
        return;
    KT_Layout::Base::place(stack, contentRect.x, y, contentRect.w, stack->getPosition()->h);
    // place moves only the stack itself. The rows have to follow it, and then the section contents
    // follow their headers, so the shift is done on both levels.
    stack->shiftChildrenToOrigin();
    for (KT_ViewControl* c = stack->firstChildControl(); c; c = c->nextControl())
        if (auto* header = dynamic_cast<KT_View_Header*>(c))
            header->shiftChildrenToOrigin();
}

void KT_View_PresetInspector::draw(KT_Context* context)
{
    KT_Layout::Stack* stack = getContentStack();
    // paintTree has already dealt with a changed width, so within a paint it is a move or a new
    // height that is caught here. Neither needs new rows, just new geometry and another layout.
    if (stack && mBounds != laidOutBounds) {
        setUpGeometry();
        stack->boundsForWriting() = contentRect;
        stack->setNeedsLayout();
    }
    scrollContent();
    context->saveState();
    // The graphic is drawn over the full bounds but cut to the content area, so it keeps its scale
    // and leaves the strip of the scroll bar free. The bar itself is drawn after restoreState, as
    // it lies outside this clip.
    context->setClipRect(contentRect);
    if (KT_Graphic* graphic = getGraphic(kGraphicBackground))
        graphic->draw(context, mBounds, 1);
    if (KT_Colour* back = getColour(kBackground)) {
        context->setColour(back);
        context->fillRect(contentRect);
    }
    context->restoreState();
    scrollBar.draw(context, getColour(kScrollbarBackground), getColour(kScrollbarFrame), getColour(kScrollbarHandle));
}

// Paints in a fixed order: the inspector itself, its overlay, the content stack, then the post
// overlay, so that the rows lie above the background. Layout comes before all of it.
void KT_View_PresetInspector::paintTree(KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays,
    bool withSiblings)
{
    if (!context)
        return;
    if (isVisible(true)) {
        // The rows are made as wide as the content is then; a skin's layout stack may size the inspector only
        // later, in the paint that shows it. A new width makes them anew before any of them is painted.
        if (getContentStack() && mBounds.w != laidOutBounds.w) {
            // setUpGeometry records the new bounds, so this happens once for each new width and
            // not in every paint. If the database is missing, createSubViews leaves the old rows
            // standing and the layout fits what there is.
            setUpGeometry();
            createSubViews();
            updateContent();
            relayout();
        }
        KT_Layout::Stack* stack = getContentStack();
        // In edit mode the layout is redone in every paint, whether or not it is marked as needed.
        if (stack && (stack->needsLayout() || isEditModeOn()))
            stack->layout(context, clip);
        if (drawSelf) {
            context->saveState();
            draw(context);
            context->restoreState();
        }
        if (drawOverlays)
            drawOverlay(context);
        if (stack) {
            context->saveState();
            // Rows scrolled out of view still exist at positions above or below the content area;
            // the clip keeps them from being painted over the scroll bar and neighbouring
            // controls.
            context->setClipRect(contentRect);
            stack->paintTree(context, clip, drawSelf, drawOverlays, false);
            context->restoreState();
        }
        if (drawOverlays)
            drawPostOverlay(context);
    }
    // Outside the visibility test, because a hidden inspector must not stop the controls after it
    // from being painted. The stack is painted with siblings off, as it is the inspector's own
    // content.
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->paintTree(context, clip, drawSelf, drawOverlays, true);
}

// Counts as handled only if the click paged the scroll bar or grabbed its handle. Grabbing alone
// moves nothing, hence the separate comparison of positions before asking for a repaint.
bool KT_View_PresetInspector::mouseDown(vec2 point, int)
{
    const float before = scrollBar.getPosition();
    bool grabbed = false;
    const bool paged = scrollBar.mouseDown(point, &grabbed);
    if (scrollBar.getPosition() != before)
        invalidate();
    return paged || grabbed;
}

void KT_View_PresetInspector::mouseDrag(vec2 point, int)
{
    // Drags count only after mouseDown has grabbed the handle, so a drag begun elsewhere does not
    // scroll.
    if (scrollBar.isDragging() && scrollBar.mouseDrag(point))
        invalidate();
}

void KT_View_PresetInspector::mouseUp(vec2 point, int)
{
    if (scrollBar.isDragging() && scrollBar.mouseUp(point))
        invalidate();
}

void KT_View_PresetInspector::mouseWheel(float amount, int)
{
    // At either end of the content the wheel leaves the position unchanged, and then no repaint is
    // asked for.
    const float before = scrollBar.getPosition();
    scrollBar.mouseWheel(int(amount));
    if (scrollBar.getPosition() != before)
        invalidate();
}

bool KT_View_PresetInspector::performEditMenu(vec2 point, bool ownMenu)
{
    // When there is no menu to fill, the call still reports true and adds no items.
    if (!beginEditMenu(point, ownMenu))
        return true;
    // The base class gets false, since the menu is begun and ended here and its items are to go
    // into the same one, ahead of the separator.
    KT_ViewControl::performEditMenu(point, false);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    return endEditMenu(ownMenu);
}
