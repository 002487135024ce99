/*
 * Builds a column of collapsible sections with tag buttons from the tag description of the
 * "Presets" list, and keeps two lists: the chosen tags and the sub-categories chosen as a whole. A
 * click, or Return on a button, ends in one handler per button type, which changes the lists and
 * then passes them to the delegate. Rows that depend on the choice are not refilled in the
 * handler: it sets request flags, and layout() does the work, because refilling deletes buttons
 * and the clicked one may be among them. A full rebuild waits in the same way until the
 * description can be read and the context is valid. Buttons carry their type and ID as user data,
 * which the handlers, the state updates and the focus handling all read back.
 */
#include "KT_View_TagFilter.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_PresetListBase.h"
#include "KT_StateButton.h"
#include "KT_Tags.h"
#include "KT_View_Header.h"
#include "KT_View_Interface.h"
#include "KT_ViewMan.h"
#include "KT_Text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr const char* kPresets = "Presets";
constexpr const char* kLineFlowSuffix = "-LineFlow";
constexpr const char* kSubCategoriesRow = "SubCategories";
constexpr const char* kSelectedTagsRow = "SelectedCategoryTags";
constexpr int kCommandAlone = 8;
constexpr int kReturn = 13;

using Button = KT_StateButton::Control;
using ItemType = KT_View_TagFilter::ItemType;

// Takes its argument by value and changes that copy in place, so the caller's string stays as it
// was.
std::string upperCase(std::string text)
{
    KT_STD::toUpperCase(text.data());
    return text;
}

// Null both for a null button and for a button without a "Type" entry, so a handler can pass on
// the result of a failed cast unchecked.
const ItemType* typeOf(const Button* button) { return button ? button->userValue<ItemType>("Type") : nullptr; }

// Gives -1 when the button has no entry under that key. Unlike typeOf, it needs a non-null button.
int64_t idOf(const Button* button, const char* key)
{
    const int64_t* id = button->userValue<int64_t>(key);
    return id ? *id : -1;
}

// Every state button below start (start included), children before siblings.
template <class F>
void forEachButton(KT_ViewControl* start, F&& f)
{
    // The walk begins at the first child of start, and a null start visits nothing. The next
    // sibling is read after the callback has run, so the callback must not unlink or delete the
    // button it is given.
    for (KT_ViewControl* c = start ? start->firstChildControl() : nullptr; c; c = c->nextControl()) {
        if (auto* button = dynamic_cast<Button*>(c))
            f(button);
        forEachButton(c, f);
    }
}

// Deletes every child of the row; a child is unlinked first so that its siblings survive.
void deleteChildren(KT_ViewControl* row)
{
    // The first child is read anew on each turn, because the previous one no longer exists. A null
    // row ends the loop at once.
    while (KT_ViewControl* child = row ? row->firstChildControl() : nullptr) {
        child->remove();
        delete child;
    }
}

// Climbs the parent chain and counts a control as inside itself. A null control is inside nothing.
bool isInside(const KT_ViewControl* control, const KT_ViewControl* ancestor)
{
    for (const KT_ViewControl* c = control; c; c = c->parentControl())
        if (c == ancestor)
            return true;
    return false;
}

} // namespace

// The view must not keep a layout client that no longer exists. Without a view there is nothing to
// sign off from.
KT_View_TagFilter::~KT_View_TagFilter()
{
    if (mView)
        mView->removeLayoutClient(this);
}

void KT_View_TagFilter::registerType()
{
    KT_BuiltinControls::bind(
        kTypeName, &KT_BuiltinControls::create<KT_View_TagFilter>, int(sizeof(KT_View_TagFilter)), 200, 100, 0, 2);
}

// Looks the description up on each call instead of storing it, so callers must be ready for null:
// the view, its interface, the list or the database may be absent at that moment.
const KT_Tags::Description* KT_View_TagFilter::description() const
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    KT_PresetListBase* list = vi ? vi->getModulePresetList(kPresets) : nullptr;
    return list ? list->getTagsDescription() : nullptr;
}

// Rows are found by the name makeLineFlow gave them: "SubCategories" is searched as
// "SubCategories-LineFlow". The suffix must be the same in both places. Null comes back before the
// first build and for a name that belongs to no line flow.
KT_Layout::LineFlow* KT_View_TagFilter::getRow(const char* name) const
{
    if (!contentStack)
        return nullptr;
    const std::string full = std::string(name) + kLineFlowSuffix;
    return dynamic_cast<KT_Layout::LineFlow*>(contentStack->findByName(full.c_str()));
}

// ---- Lists -------------------------------------------------------------------------------------

void KT_View_TagFilter::insertSorted(std::vector<int64_t>& list, int64_t id)
{
    if (std::find(list.begin(), list.end(), id) != list.end())
        return;
    list.push_back(id);
    std::sort(list.begin(), list.end());
}

// Returns whether the ID was there, which clickSubGroup uses to tell the delegate only about a
// real change.
bool KT_View_TagFilter::removeFrom(std::vector<int64_t>& list, int64_t id)
{
    const auto at = std::find(list.begin(), list.end(), id);
    if (at == list.end())
        return false;
    list.erase(at);
    return true;
}

bool KT_View_TagFilter::isChosenTag(int64_t tag) const
{
    return std::find(chosenTags.begin(), chosenTags.end(), tag) != chosenTags.end();
}

bool KT_View_TagFilter::isChosenSubGroup(int64_t group) const
{
    return std::find(chosenSubGroups.begin(), chosenSubGroups.end(), group) != chosenSubGroups.end();
}

bool KT_View_TagFilter::hasChosenTagIn(const KT_Tags::TagGroup& group) const
{
    return std::any_of(chosenTags.begin(), chosenTags.end(), [&group](int64_t t) { return group.containsTagID(t); });
}

// Called by the click handlers only. setFilterTags and clearFilterTags stay silent, so a choice
// set from outside is not echoed back to the delegate.
void KT_View_TagFilter::tellDelegate()
{
    if (delegate)
        delegate->tagFilterChanged(chosenTags, chosenSubGroups);
}

// The lists are taken as given, neither sorted nor checked for duplicates. updateButtons deletes
// and recreates the buttons of the selected tags row at once, so no pointer to one of them may be
// held across this call. The address tests skip copying a list onto itself when a caller passes
// back the references it got from tellDelegate.
void KT_View_TagFilter::setFilterTags(const std::vector<int64_t>& tags, const std::vector<int64_t>& categories)
{
    if (&tags != &chosenTags)
        chosenTags = tags;
    if (&categories != &chosenSubGroups)
        chosenSubGroups = categories;
    updateButtons();
    markContent();
    invalidate();
}

// Also forgets which sub-category is open, which setFilterTags leaves alone.
void KT_View_TagFilter::clearFilterTags()
{
    chosenTags.clear();
    chosenSubGroups.clear();
    openSubGroup.reset();
    updateButtons();
    markContent();
    invalidate();
}

// ---- Messages and visibility ---------------------------------------------------------------------

void KT_View_TagFilter::requestRefresh(bool subGroupRowToo)
{
    refreshRequest = true;
    if (subGroupRowToo)
        subGroupRowRequest = true;
}

void KT_View_TagFilter::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    switch (message) {
    case kMessageRefresh:
        updateSubGroupStates();
        updateRowVisibility();
        markContent();
        invalidate();
        break;
    case kMessageRelayout: {
        // Runs the cheap refresh first, so that states and row visibility are right even if the
        // rebuild below has to wait. The nested call hands the refresh message to the base class
        // too; the relayout message follows at the end.
        receiveMessage(this, kMessageRefresh, 0, nullptr);
        updateGeometry(true);
        KT_Context* context = mView ? mView->getContext() : nullptr;
        if (context && context->isValid() && rebuildContent()) {
            // Built now: a rebuild still asked for would only throw the same content away again.
            rebuildRequest = false;
            markContent();
            invalidate();
        } else {
            rebuildRequest = true;
        }
        break;
    }
    // Opens the sub-category whose ID is the value. Repeating the message for the one already open
    // does nothing, whereas a second click on its button closes it. Without a grouped row the ID
    // is only remembered, and a later rebuild picks it up.
    case kMessageShowCategory:
        if (!openSubGroup || *openSubGroup != value) {
            openSubGroup = value;
            if (groupedRow)
                requestRefresh(true);
        }
        break;
    default:
        break;
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_View_TagFilter::setVisible(bool visible, int layers, bool withSiblings)
{
    const bool before = isVisible(false);
    KT_ViewControl::setVisible(visible, layers, withSiblings);
    // Only the change from hidden to visible goes on; showing a visible filter again or hiding it
    // needs no update.
    if (before || !isVisible(false))
        return;
    updateSubGroupTagStates();
    updateCategoryActiveTagsButtons();
    invalidate();
    enflateStateChanged(nullptr);
}

void KT_View_TagFilter::layout()
{
    if (refreshRequest) {
        // The flags are lowered before the work, so a request made during it survives for the next
        // pass. The sub-category row is refilled before the states are set, because new buttons do
        // not yet show which tags are chosen. The early return leaves a rebuild that is also
        // pending for a later pass.
        refreshRequest = false;
        if (subGroupRowRequest) {
            subGroupRowRequest = false;
            rebuildSubGroupRow();
        }
        updateSubGroupStates();
        updateSubGroupTagStates();
        updateCategoryActiveTagsButtons();
        markContent();
        invalidate();
        return;
    }
    KT_Context* context = mView ? mView->getContext() : nullptr;
    // Until the preset database can be read (it is opening, or another instance still holds it) there are no
    // tags to build from: the rebuild stays asked for, or the filter would stay empty while the editor is open.
    if (rebuildRequest && context && context->isValid() && rebuildContent()) {
        rebuildRequest = false;
        markContent();
        invalidate();
    }
}

void KT_View_TagFilter::markContent()
{
    if (contentStack)
        contentStack->setNeedsLayout();
}

void KT_View_TagFilter::layoutContentNow()
{
    if (contentStack && mView)
        contentStack->layout(mView->getContext(), mBounds);
}

// ---- Building ------------------------------------------------------------------------------------

KT_View_Header* KT_View_TagFilter::makeHeader(const KT_Tags::TagGroup& category)
{
    const KT_Rect bounds { contentRect.x, contentRect.y, contentRect.w, layoutLineHeight };
    auto* header = new KT_View_Header(mView, &bounds);
    header->setEditState(0);
    header->titleHeight = layoutLineHeight;
    header->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    header->setLabelText(upperCase(category.label.empty() ? category.name : category.label));
    header->setCollapsed(false);
    header->enflateListener = this;
    header->keyDelegate = this;
    styleHeader(header);
    return header;
}

// Starts with height 0 and grows with its rows, because the stack fits its content.
KT_Layout::Stack* KT_View_TagFilter::makeSectionStack(KT_View_Header* header)
{
    const KT_Rect bounds { contentRect.x, contentRect.y, contentRect.w, 0 };
    auto* inner = new KT_Layout::Stack(mView, &bounds);
    inner->setEditState(0);
    inner->setFitToContent(true);
    inner->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    header->addControl(inner, -1, false);
    return inner;
}

KT_Layout::LineFlow* KT_View_TagFilter::makeLineFlow(const char* name, bool pairs)
{
    const KT_Rect bounds { mBounds.x, mBounds.y, contentRect.w, 0 };
    auto* flow = new KT_Layout::LineFlow(mView, &bounds);
    flow->setEditState(0);
    flow->setName(std::string(name) + kLineFlowSuffix);
    flow->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    flow->lineHeight = layoutLineHeight;
    flow->itemSpacing = tagItemSpacing;
    flow->alignLine = tagSeparatorLineAlign;
    flow->lineFlowMode = pairs ? 1 : 0;
    return flow;
}

KT_Layout::Spacer* KT_View_TagFilter::makeSeparator()
{
    const KT_Rect bounds { contentRect.x, contentRect.y, contentRect.w, layoutLineHeight };
    auto* spacer = new KT_Layout::Spacer(mView, &bounds);
    spacer->setEditState(0);
    spacer->setResizeTypeH(KT_Layout::ResizePolicy::kFlexible);
    spacer->lineSize = tagSeparatorLineSize;
    spacer->lineAlign = 1;
    spacer->setColour(mColours[kTagSeparatorLine], 1);
    return spacer;
}

// The ID goes in as int64_t and the type as ItemType. Both must stay exactly so: the focus code
// reads them with boost::any_cast, which gives null for any other type, even another integer.
KT_StateButton::Control* KT_View_TagFilter::makeButton(ItemType type, const char* label, int64_t id)
{
    const KT_Rect bounds { 0, 0, 10, tagItemHeight };
    auto* button = new Button(mView, &bounds);
    button->setUserData("Type", type);
    button->setUserData(type == SubGroup ? "SubGroupID" : "TagID", id);
    button->text = label;
    return button;
}

void KT_View_TagFilter::buildPlainSection(
    const KT_Tags::Description& tags, const KT_Tags::TagGroup& category, int nameMode)
{
    KT_View_Header* header = makeHeader(category);
    // In mode 1 the tags exclude each other in twos. Each button then stores its opposite's ID,
    // which clickTag uses to switch the other one off, and odd IDs get the alternative background.
    const bool pairs = category.mode == 1;
    KT_Layout::LineFlow* row = makeLineFlow(category.name.c_str(), pairs);
    header->addControl(row, -1, false);
    for (const KT_Tags::Tag& tag : category.tags) {
        if (tag.tagID == 0)
            continue;
        const std::string label = tags.getTagName(tag.tagID, KT_Tags::Description::NameMode(nameMode));
        Button* button = makeButton(Tag, label.c_str(), tag.tagID);
        if (pairs)
            button->setUserData("PairTagID", KT_Tags::TagGroup::oppositeTag(tag.tagID));
        styleButton(button, false, true);
        if (pairs && (tag.tagID & 1))
            button->setStateColour(0, KT_StateButton::State::kBackground, mColours[kTagBackgroundOffAlt]);
        row->addControl(button, -1, false);
    }
    plainRows.push_back(row);
    contentStack->addControl(header, -1, false);
}

void KT_View_TagFilter::buildGroupedCategories(const KT_Tags::Description& tags, const KT_Tags::TagGroup& categories)
{
    KT_View_Header* header = makeHeader(categories);
    KT_Layout::Stack* inner = makeSectionStack(header);
    groupedRow = makeLineFlow(categories.name.c_str(), categories.mode == 1);
    subGroupSeparator = makeSeparator();
    subGroupRow = makeLineFlow(kSubCategoriesRow, false);
    selectedTagsSeparator = makeSeparator();
    // Laid out in pairs because each tag button is followed by its own delete button.
    selectedTagsRow = makeLineFlow(kSelectedTagsRow, true);
    for (KT_ViewControl* c : std::initializer_list<KT_ViewControl*> {
             groupedRow, subGroupSeparator, subGroupRow, selectedTagsSeparator, selectedTagsRow })
        inner->addControl(c, -1, false);
    for (const KT_Tags::TagGroup* sub : tags.getSubGroups(categories)) {
        Button* button = makeButton(SubGroup, sub->name.c_str(), sub->tagGroupID);
        styleButton(button, true, true);
        groupedRow->addControl(button, -1, false);
    }
    contentStack->addControl(header, -1, false);
    // These rows start empty. rebuildSubGroupRow shows the first two once a sub-category is open,
    // and updateCategoryActiveTagsButtons the last two once a tag of a sub-category is chosen.
    for (KT_ViewControl* c : std::initializer_list<KT_ViewControl*> {
             subGroupSeparator, subGroupRow, selectedTagsSeparator, selectedTagsRow })
        c->setVisible(false, -1, false);
}

// Without displayed groups, the tags of all sub-categories share one row and act as plain tags:
// their type is Tag, so a click goes to clickTag and never touches the chosen sub-categories.
void KT_View_TagFilter::buildFlatCategories(const KT_Tags::Description& tags, const KT_Tags::TagGroup& categories)
{
    KT_View_Header* header = makeHeader(categories);
    KT_Layout::Stack* inner = makeSectionStack(header);
    flatRow = makeLineFlow(categories.name.c_str(), categories.mode == 1);
    inner->addControl(flatRow, -1, false);
    for (const KT_Tags::TagGroup* sub : tags.getSubGroups(categories))
        for (const KT_Tags::Tag& tag : sub->tags) {
            const std::string label = tags.getTagName(tag.tagID, KT_Tags::Description::Alternative);
            Button* button = makeButton(Tag, label.c_str(), tag.tagID);
            styleButton(button, true, true);
            flatRow->addControl(button, -1, false);
        }
    contentStack->addControl(header, -1, false);
}

// Returns false with the old content untouched when there is no description; the caller then keeps
// its request. Otherwise a section is made for each category the description has, and a missing
// one is left out.
bool KT_View_TagFilter::rebuildContent()
{
    const KT_Tags::Description* tags = description();
    if (!tags)
        return false;
    // The new stack exists before the old one goes: a stack that cannot be made leaves the old one in place.
    auto* rebuilt = new KT_Layout::Stack(mView, &contentRect);
    if (contentStack) {
        contentStack->remove();
        delete contentStack;
    }
    // These rows belonged to the old stack. Those that the chosen build path does not make must be
    // null, since the update methods test them to learn whether the grouped or the flat form is in
    // use.
    groupedRow = subGroupRow = selectedTagsRow = flatRow = nullptr;
    subGroupSeparator = selectedTagsSeparator = nullptr;
    plainRows.clear();

    contentStack = rebuilt;
    contentStack->setEditState(0);
    contentStack->setEditFlags(false, true, false);
    contentStack->orientation = KT_Layout::Stack::kVertical;
    contentStack->spacing.spacing = layoutLineHeight;
    contentStack->setFitToContent(true);
    addControl(contentStack, -1, false);

    if (const KT_Tags::TagGroup* categories = tags->findGroupByName(KT_Tags::kCategories, std::strcmp)) {
        if (tags->displaysGroups)
            buildGroupedCategories(*tags, *categories);
        else
            buildFlatCategories(*tags, *categories);
    }
    const std::pair<const char*, int> plain[] = { { KT_Tags::kFeatures, KT_Tags::Description::Plain },
        { KT_Tags::kCharacter, KT_Tags::Description::Plain },
        { KT_Tags::kFavourites, KT_Tags::Description::Alternative } };
    for (const auto& [name, mode] : plain)
        if (const KT_Tags::TagGroup* category = tags->findGroupByName(name, std::strcmp))
            buildPlainSection(*tags, *category, mode);
    layoutContentNow();
    if (!chosenTags.empty() || !chosenSubGroups.empty()) {
        updateButtons();
        requestRefresh(true);
    } else if (openSubGroup) {
        // The open sub-category survives the rebuild; so must its row.
        requestRefresh(true);
    }
    return true;
}

// ---- Button states -------------------------------------------------------------------------------

void KT_View_TagFilter::updateButtons()
{
    for (KT_Layout::LineFlow* row : plainRows)
        forEachButton(row, [this](Button* b) { b->setState(isChosenTag(idOf(b, "TagID")) ? 1 : 0); });
    forEachButton(flatRow, [this](Button* b) { b->setState(isChosenTag(idOf(b, "TagID")) ? 1 : 0); });
    updateSubGroupStates();
    // A hidden row is skipped: layout() refills it and sets its states when a sub-category opens.
    if (subGroupRow && subGroupRow->isVisible(false))
        updateSubGroupTagStates();
    updateCategoryActiveTagsButtons();
    invalidate();
}

void KT_View_TagFilter::updateSubGroupStates()
{
    const KT_Tags::Description* tags = description();
    forEachButton(groupedRow, [&](Button* b) {
        const int64_t id = idOf(b, "SubGroupID");
        // Adds 1 for chosen as a whole, 2 for holding a chosen tag and 4 for open. Sums up to 3
        // are the state itself; above that 2 is taken off, so 4, 5 and 6 become 2, 3 and 4, and 7
        // is held at 4. An open sub-category with nothing chosen thus shares state 2 with a closed
        // one that holds a chosen tag.
        int d = isChosenSubGroup(id) ? 1 : 0;
        if (const KT_Tags::TagGroup* group = tags ? tags->findGroup(id) : nullptr; group && hasChosenTagIn(*group))
            d += 2;
        if (openSubGroup && *openSubGroup == id)
            d += 4;
        // Open, chosen as a whole and holding a chosen tag (only setFilterTags makes that) shows as open with
        // a chosen tag: there is no sixth state.
        b->setState(d <= 3 ? d : std::min(d - 2, 4));
    });
}

void KT_View_TagFilter::updateSubGroupTagStates()
{
    forEachButton(subGroupRow, [this](Button* b) { b->setState(isChosenTag(idOf(b, "TagID")) ? 1 : 0); });
}

void KT_View_TagFilter::updateCategoryActiveTagsButtons()
{
    if (!selectedTagsRow)
        return;
    const KT_Tags::Description* tags = description();
    std::vector<const KT_Tags::TagGroup*> subs;
    if (tags)
        if (const KT_Tags::TagGroup* categories = tags->findGroupByName(KT_Tags::kCategories, std::strcmp))
            subs = tags->getSubGroups(*categories);
    std::vector<int64_t> active;
    if (!subs.empty()) {
        // Keeps only chosen tags between the first sub-category's lowest ID and the last one's
        // highest, which leaves out features and other plain tags. This relies on the
        // sub-categories coming in ascending ID order.
        const int64_t first = subs.front()->minTagID;
        const int64_t last = subs.back()->maxTagID;
        for (int64_t t : chosenTags)
            if (t >= first && t <= last)
                active.push_back(t);
    }

    // The keyboard focus may sit on a button about to be deleted: remember what it stood for.
    std::optional<std::map<std::string, boost::any>> focus;
    if (mView)
        if (auto* selected = dynamic_cast<Button*>(mView->getSelectedControl()); selected && isInside(selected, this)) {
            // The user data is copied because the button may be gone when it is needed. The
            // selection is dropped before the deletion, so the view does not point at a deleted
            // control.
            focus = selected->userData;
            mView->setSelectedControl(nullptr, false);
        }

    deleteChildren(selectedTagsRow);
    const bool shown = !active.empty();
    selectedTagsRow->setVisible(shown, -1, false);
    if (selectedTagsSeparator)
        selectedTagsSeparator->setVisible(shown, -1, false);
    if (shown) {
        // Tags appear by sub-category and, within each, by ascending ID. A chosen ID the
        // description no longer knows gets no button but stays in the chosen list.
        for (const KT_Tags::TagGroup* sub : subs) {
            std::vector<int64_t> inside;
            for (int64_t t : active)
                if (sub->containsTagID(t))
                    inside.push_back(t);
            std::sort(inside.begin(), inside.end());
            for (int64_t t : inside) {
                if (!tags->findTag(t))
                    continue;
                const std::string label = tags->getTagName(t, KT_Tags::Description::Qualified);
                Button* button = makeButton(SelectedCategoryTag, label.c_str(), t);
                styleButton(button, false, false);
                button->setState(1);
                selectedTagsRow->addControl(button, -1, false);
                selectedTagsRow->addControl(makeDeleteButton(t), -1, false);
            }
        }
    }
    if (!focus || !mView)
        return;

    const auto rememberedType = focus->find("Type");
    const ItemType* type
        = rememberedType == focus->end() ? nullptr : boost::any_cast<ItemType>(&rememberedType->second);
    if (!type)
        return;
    const char* key = *type == SubGroup ? "SubGroupID" : "TagID";
    const auto rememberedID = focus->find(key);
    const int64_t* id = rememberedID == focus->end() ? nullptr : boost::any_cast<int64_t>(&rememberedID->second);
    Button* match = nullptr;
    Button* firstSubGroup = nullptr;
    forEachButton(this, [&](Button* b) {
        const ItemType* t = typeOf(b);
        if (!t)
            return;
        if (*t == SubGroup && !firstSubGroup)
            firstSubGroup = b;
        // The focus returns to a button of the same type and ID. A selected tag button is never
        // matched and so loses the focus. A delete button whose tag has just been removed has no
        // successor, so the first sub-category button takes the focus instead.
        if (!match && id && *t == *type && *t != SelectedCategoryTag && idOf(b, key) == *id)
            match = b;
    });
    if (!match && *type == DeleteTag)
        match = firstSubGroup;
    if (match)
        mView->setSelectedControl(match, false);
}

// Leaves the states of the new buttons to updateSubGroupTagStates, which must run afterwards, as
// layout() does.
void KT_View_TagFilter::rebuildSubGroupRow()
{
    updateSubGroupStates();
    if (!subGroupRow)
        return;
    deleteChildren(subGroupRow);
    const bool open = openSubGroup.has_value();
    subGroupRow->setVisible(open, -1, false);
    if (subGroupSeparator)
        subGroupSeparator->setVisible(open, -1, false);
    if (!open)
        return;
    const KT_Tags::Description* tags = description();
    const KT_Tags::TagGroup* group = tags ? tags->findGroup(*openSubGroup) : nullptr;
    if (!group)
        return;
    for (const KT_Tags::Tag& tag : group->tags) {
        const std::string label = tags->getTagName(tag.tagID, KT_Tags::Description::Plain);
        Button* button = makeButton(SubGroupTag, label.c_str(), tag.tagID);
        styleButton(button, false, true);
        subGroupRow->addControl(button, -1, false);
    }
}

void KT_View_TagFilter::updateRowVisibility()
{
    const bool open = openSubGroup.has_value();
    if (subGroupRow)
        subGroupRow->setVisible(open, -1, false);
    if (subGroupSeparator)
        subGroupSeparator->setVisible(open, -1, false);
    if (!selectedTagsRow)
        return;
    // A sub-category chosen as a whole is enough to show the row here; otherwise a chosen tag in
    // one of the sub-categories is needed.
    bool active = !chosenSubGroups.empty();
    if (const KT_Tags::Description* tags = description(); tags && !active)
        if (const KT_Tags::TagGroup* categories = tags->findGroupByName(KT_Tags::kCategories, std::strcmp))
            for (const KT_Tags::TagGroup* sub : tags->getSubGroups(*categories))
                active = active || hasChosenTagIn(*sub);
    selectedTagsRow->setVisible(active, -1, false);
    if (selectedTagsSeparator)
        selectedTagsSeparator->setVisible(active, -1, false);
}

// ---- Clicks --------------------------------------------------------------------------------------

bool KT_View_TagFilter::mouseDelegate_mouseDown(KT_ViewControl* control, vec2, int modifiers)
{
    auto* button = dynamic_cast<Button*>(control);
    const ItemType* type = typeOf(button);
    if (!type)
        return false;
    switch (*type) {
    case Tag:
        clickTag(button);
        break;
    case SubGroup:
        clickSubGroup(button, modifiers);
        break;
    case SubGroupTag:
        clickSubGroupTag(button);
        break;
    case SelectedCategoryTag:
        break;
    case DeleteTag:
        clickDeleteTag(button);
        break;
    }
    return false;
}

void KT_View_TagFilter::clickTag(Button* button)
{
    const int64_t tag = idOf(button, "TagID");
    if (isChosenTag(tag)) {
        removeFrom(chosenTags, tag);
        button->setState(0);
    } else {
        insertSorted(chosenTags, tag);
        button->setState(1);
        // Choosing one tag of a pair drops the other from the list and from its button, so clicks
        // never leave both chosen. The delegate is told once, after both changes.
        if (const int64_t* partner = button->userValue<int64_t>("PairTagID"); partner && isChosenTag(*partner)) {
            removeFrom(chosenTags, *partner);
            // The partner is found by its ID: a row that skips a tag has no partner beside every button.
            forEachButton(button->parentControl(), [&](Button* b) {
                if (b != button && idOf(b, "TagID") == *partner)
                    b->setState(0);
            });
        }
    }
    tellDelegate();
    invalidate();
}

void KT_View_TagFilter::clickSubGroup(Button* button, int modifiers)
{
    const int64_t group = idOf(button, "SubGroupID");
    // A click on the open sub-category closes it. The delegate hears of it only if the
    // sub-category was chosen as a whole; chosen tags inside it stay chosen.
    if (openSubGroup && *openSubGroup == group) {
        openSubGroup.reset();
        if (removeFrom(chosenSubGroups, group))
            tellDelegate();
    } else {
        openSubGroup = group;
        // With {1} chosen, opening 3 by a plain click leaves {3}, and with exactly kCommandAlone
        // {1, 3}. Any further modifier makes it a plain click. Chosen tags are kept either way.
        if (modifiers != kCommandAlone)
            chosenSubGroups.clear();
        const KT_Tags::Description* tags = description();
        const KT_Tags::TagGroup* category = tags ? tags->findGroup(group) : nullptr;
        // A sub-category that already holds a chosen tag is narrowed to that tag, so it is opened
        // but not added as a whole.
        const bool holdsChosenTag = category && hasChosenTagIn(*category);
        if (!holdsChosenTag)
            insertSorted(chosenSubGroups, group);
        tellDelegate();
    }
    requestRefresh(true);
    invalidate();
}

// Call this after the tag has left chosenTags, or hasChosenTagIn would still find it. With 11 and
// 12 chosen in the open sub-category, removing 11 changes nothing more; removing 12 as well makes
// the sub-category chosen as a whole again. A tag of a closed sub-category has no such effect.
void KT_View_TagFilter::reinsertOpenSubGroup(int64_t removedTag)
{
    const KT_Tags::Description* tags = description();
    const KT_Tags::TagGroup* category = tags ? tags->findGroupForTag(removedTag) : nullptr;
    if (!category || !openSubGroup || category->tagGroupID != *openSubGroup)
        return;
    if (!hasChosenTagIn(*category))
        insertSorted(chosenSubGroups, *openSubGroup);
}

void KT_View_TagFilter::clickSubGroupTag(Button* button)
{
    const int64_t tag = idOf(button, "TagID");
    if (!isChosenTag(tag)) {
        insertSorted(chosenTags, tag);
        const KT_Tags::Description* tags = description();
        // The first tag chosen inside a sub-category replaces the choice of the whole, so clicks
        // keep a sub-category from being chosen both ways.
        if (const KT_Tags::TagGroup* category = tags ? tags->findGroupForTag(tag) : nullptr)
            removeFrom(chosenSubGroups, category->tagGroupID);
    } else {
        removeFrom(chosenTags, tag);
        reinsertOpenSubGroup(tag);
    }
    tellDelegate();
    requestRefresh(false);
    markContent();
    invalidate();
}

void KT_View_TagFilter::clickDeleteTag(Button* button)
{
    const int64_t tag = idOf(button, "TagID");
    removeFrom(chosenTags, tag);
    reinsertOpenSubGroup(tag);
    tellDelegate();
    // The clicked button sits in the row that will be refilled, so the refill has to wait for
    // layout().
    requestRefresh(false);
}

// ---- Keys and headers ----------------------------------------------------------------------------

bool KT_View_TagFilter::keyDelegate_handleKeyEvent(KT_ViewControl* control, int key, int modifiers)
{
    if (auto* header = dynamic_cast<KT_View_Header*>(control)) {
        // The key counts as handled even when the section is already in the wanted state.
        if (key == '-') {
            if (!header->isCollapsed())
                header->setCollapsed(true);
            return true;
        }
        if (key == '+') {
            if (header->isCollapsed())
                header->setCollapsed(false);
            return true;
        }
        if (key == kReturn) {
            header->setCollapsed(!header->isCollapsed());
            return true;
        }
        return false;
    }
    // Return on a button acts as a click with the same modifiers, so it can also add a
    // sub-category to those already chosen.
    if (key == kReturn)
        return mouseDelegate_mouseDown(control, vec2 {}, modifiers);
    return false;
}

// Ignores which header changed and brings all sections in line, which is why setVisible can pass
// null. A header's first child is its row or inner stack, and its visibility is set only where it
// differs from the collapsed state.
void KT_View_TagFilter::enflateStateChanged(KT_View_Header*)
{
    if (contentStack) {
        for (KT_ViewControl* c = contentStack->firstChildControl(); c; c = c->nextControl()) {
            auto* header = dynamic_cast<KT_View_Header*>(c);
            KT_ViewControl* content = header ? header->firstChildControl() : nullptr;
            if (!content)
                continue;
            const bool shown = !header->isCollapsed();
            if (content->isVisible(false) != shown)
                content->setVisible(shown, -1, false);
        }
        contentStack->setNeedsLayout();
        layoutContentNow();
    }
    invalidate();
    updateRowVisibility();
}
