// The tag filter's look: its property table, slots, the style of the headers
// and buttons it makes, painting, scrolling and the UI editor's menu.

#include "KT_View_TagFilter.h"
#include "KT_Console.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Menu.h"
#include "KT_MenuTable.h"
#include "KT_StateButton.h"
#include "KT_View_Header.h"
#include "KT_View_Property.h"
#include "KT_ViewMan.h"
#include "PresetFavouriteFolders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Listed in the order of the Colour enum, because a slot number is also the index of its name:
// kTagTextOn is 12 and entry 12 is "Tag Text On". A new colour needs its entry at the same place
// in both. Each name must fit 31 characters and the terminator.
constexpr char kColourNames[][32] = { "Background", "Frame", "Header Background", "Header Text", "Header Frame",
    "Header Line", "Tag Separator Line", "Tag Background Off", "Tag Frame Off", "Tag Text Off", "Tag Background On",
    "Tag Frame On", "Tag Text On", "Tag Background Delete", "Tag Frame Delete", "Tag Text Delete",
    "Scrollbar Background", "Scrollbar Frame", "Scrollbar Handle", "Tag Background Off alt",
    "Category Background Off VS", "Category Frame VS", "Category Text On", "Category Background On VS" };
// In the order of the Graphic enum, under the same rule as the colour names.
constexpr char kGraphicNames[][32] = { "Background", "Tag Background Off", "Tag Background On", "Tag Delete",
    "Triangle Open", "Triangle Closed" };
// The stored setting is the index into these names, so 0, 1 and 2 mean left, center and right,
// which is why the records below limit it to 0 to 2.
constexpr KT_View_Property::ItemName kAlignNames[] = { "left", "center", "right", "" };
constexpr KT_View_Property::ItemName kTriangleNames[] = { "none", "left", "right", "" };
constexpr int kMenuTagAttachPane = 16;

using Button = KT_StateButton::Control;

// Five-state colours: background, frame and text slot of each state.
constexpr int kFiveStateColours[5][3] = {
    { KT_View_TagFilter::kTagBackgroundOff, KT_View_TagFilter::kTagFrameOff, KT_View_TagFilter::kTagTextOff },
    { KT_View_TagFilter::kTagBackgroundOn, KT_View_TagFilter::kTagFrameOff, KT_View_TagFilter::kTagTextOn },
    { KT_View_TagFilter::kTagBackgroundOff, KT_View_TagFilter::kTagFrameOff, KT_View_TagFilter::kTagTextOn },
    { KT_View_TagFilter::kTagBackgroundOn, KT_View_TagFilter::kCategoryFrameVS, KT_View_TagFilter::kTagTextOn },
    { KT_View_TagFilter::kCategoryBackgroundOffVS, KT_View_TagFilter::kCategoryFrameVS,
        KT_View_TagFilter::kTagTextOn },
};
// Same column order as the five-state table: background, frame, text. Here the "on" state also
// changes its frame, while state 1 of the five-state table keeps the "off" frame.
constexpr int kTwoStateColours[2][3] = {
    { KT_View_TagFilter::kTagBackgroundOff, KT_View_TagFilter::kTagFrameOff, KT_View_TagFilter::kTagTextOff },
    { KT_View_TagFilter::kTagBackgroundOn, KT_View_TagFilter::kTagFrameOn, KT_View_TagFilter::kTagTextOn },
};

} // namespace

KT_View_TagFilter::KT_View_TagFilter(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_TagFilter>;
    setDefaultName(kTypeName);
    // The two name tables and their counts travel together; initSlots takes the array sizes from
    // the enums, not from the tables.
    KT_ControlClassDescriptor d;
    d.numColours = kNumColours;
    d.colourNames = kColourNames;
    d.numGraphics = kNumGraphics;
    d.graphicNames = kGraphicNames;
    initSlots(d);
    if (mView)
        mView->addLayoutClient(this);
}

int KT_View_TagFilter::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // Each record holds the address of the live member, so a value set through the table lands
    // directly in the field. The last numbers are minimum, maximum and default; the defaults
    // repeat the member initialisers in the header, so change both together.
    const KT_View_Property own[kNumProperties] = {
        P::make("layout line height", P::kFloat, &layoutLineHeight, 0, 99, 16),
        P::make("tag item spacing", P::kFloat, &tagItemSpacing, 0, 99, 4),
        P::make("tag item height", P::kFloat, &tagItemHeight, 0, 99, 14),
        P::make("tag text marginH", P::kFloat, &tagTextMarginH, 0, 99, 2),
        P::make("tag text marginV", P::kFloat, &tagTextMarginV, 0, 99, 2),
        // The table's default (2) is not the starting value (9): a setup therefore always holds the size
        // unless it was set to 2.
        P::make("tag font size", P::kFloat, &tagFontSize, 0, 99, 2),
        P::make("tag font v offset", P::kFloat, &tagFontVOffset, -50, 50, -2),
        P::make("tag separator line size", P::kFloat, &tagSeparatorLineSize, 0, 99, 1),
        P::make("tag separator line align", P::kInt, &tagSeparatorLineAlign, 0, 2, 0, kAlignNames),
        P::make("header alignment", P::kInt, &headerAlignment, 0, 2, 0, kAlignNames),
        P::make("header triangle position", P::kInt, &headerTrianglePosition, 0, 2, 0, kTriangleNames),
        P::make("header font size", P::kFloat, &headerFontSize, 0, 99, 10),
        P::make("header font v offset", P::kFloat, &headerFontVOffset, -50, 50, -2),
        P::make("header line size", P::kFloat, &headerLineSize, 0, 99, 1),
    };
    return appendProperties(records, capacity, 0, own, kNumProperties);
}

// ---- Styles --------------------------------------------------------------------------------------

void KT_View_TagFilter::styleHeader(KT_View_Header* header)
{
    // Header slots are found by name, so these strings must match the slot names that
    // KT_View_Header uses.
    header->setColourForSlotName(mColours[kHeaderBackground], "Background");
    header->setColourForSlotName(mColours[kHeaderText], "Text");
    header->setColourForSlotName(mColours[kHeaderLine], "Line");
    header->setGraphicForSlotName(mGraphics[kGraphicTriangleOpen], "Triangle enflated");
    header->setGraphicForSlotName(mGraphics[kGraphicTriangleClosed], "Triangle deflated");
    // The header receives the current values here; a later change of a setting shows only once the
    // header is styled again.
    header->setFontAlignment(headerAlignment);
    header->trianglePosition = headerTrianglePosition;
    header->setFontSize(headerFontSize);
    header->setFontVOffset(headerFontVOffset);
}

// Call this after the button's label and "TagID" are set: the ID decides between text and icon,
// and the closing size step measures what is there.
void KT_View_TagFilter::styleButton(KT_StateButton::Control* button, bool fiveStates, bool keyable)
{
    button->setEditState(0);
    const int states = fiveStates ? 5 : 2;
    button->setNumStates(states);
    for (int state = 0; state < states; ++state) {
        // A state picks one row of slot numbers. State 3 of a five-state button gives
        // kTagBackgroundOn, kCategoryFrameVS and kTagTextOn.
        const int* slots = fiveStates ? kFiveStateColours[state] : kTwoStateColours[state];
        button->setStateColour(state, KT_StateButton::State::kBackground, mColours[slots[0]]);
        button->setStateColour(state, KT_StateButton::State::kFrame, mColours[slots[1]]);
        button->setStateColour(state, KT_StateButton::State::kText, mColours[slots[2]]);
    }
    button->mouseDelegate = this;
    button->menuDelegate = this;
    // With a null key delegate the button still reports clicks to the pane, but no keys.
    button->keyDelegate = keyable ? this : nullptr;
    button->marginX = tagTextMarginH;
    button->marginY = tagTextMarginV;
    button->setFontVOffset(tagFontVOffset);
    button->setFontSize(tagFontSize);
    // Tag IDs 0 to 9999 are shown as a favourites icon instead of text: 9999 gets an icon, 10000
    // keeps its label. The range check also keeps the cast to int lossless. A button without a
    // "TagID" is left as it is.
    if (const int64_t* tag = button->userValue<int64_t>("TagID"); tag && *tag >= 0 && *tag <= 9999) {
        button->displayMode = Button::kIconMode;
        KT_Graphic* icon = KT_Presets::favouriteIcon(int(*tag), mView);
        // Both states share the icon, so on and off differ only by their colours.
        button->setStateGraphic(0, 0, icon);
        button->setStateGraphic(1, 0, icon);
    }
    // The height is fixed first and the width kept; sizeToText comes last so that margins, font
    // and display mode are already in place.
    button->setSize(button->getPosition()->w, tagItemHeight);
    button->sizeToText(mView ? mView->getContext() : nullptr);
}

// The button is not attached to any parent here; the caller has to insert it into the control
// tree, which then deletes it. It skips styleButton, so a low tag ID does not replace the delete
// graphic with a favourites icon.
KT_StateButton::Control* KT_View_TagFilter::makeDeleteButton(int64_t tagID)
{
    const KT_Rect bounds { 0, 0, tagItemHeight, tagItemHeight };
    auto* button = new Button(mView, &bounds);
    button->setEditState(0);
    button->setUserData("Type", DeleteTag);
    button->setUserData("TagID", tagID);
    button->setStateGraphic(0, 0, mGraphics[kGraphicTagDelete]);
    button->setStateColour(0, KT_StateButton::State::kBackground, mColours[kTagBackgroundDelete]);
    button->setStateColour(0, KT_StateButton::State::kFrame, mColours[kTagFrameDelete]);
    button->setStateColour(0, KT_StateButton::State::kText, mColours[kTagTextDelete]);
    // Without a delete graphic the button would have no mark at all, so it shows a letter instead.
    if (!mGraphics[kGraphicTagDelete])
        button->text.assign(1, 'X');
    button->mouseDelegate = this;
    button->menuDelegate = this;
    button->keyDelegate = this;
    return button;
}

// ---- Geometry and painting ------------------------------------------------------------------------

void KT_View_TagFilter::updateGeometry(bool force)
{
    // Called on every paint, so unchanged bounds must end here; otherwise the content would be
    // marked for layout each time. With bounds 200 wide the content gets 184 and the bar the last
    // 16.
    const bool matches = contentRect == KT_Rect { mBounds.x, mBounds.y, mBounds.w - kScrollBarWidth, mBounds.h };
    if (matches && !force)
        return;
    contentRect = { mBounds.x, mBounds.y, mBounds.w - kScrollBarWidth, mBounds.h };
    const KT_Rect bar { mBounds.x + mBounds.w - kScrollBarWidth, mBounds.y, kScrollBarWidth, mBounds.h };
    scrollBar.setGeometry(contentRect, bar, kScrollBarWidth);
    // Only the width changes. The old height stays until the next layout, which the mark requests
    // because rows may wrap differently at the new width.
    if (contentStack) {
        const KT_Rect* box = contentStack->getPosition();
        KT_Layout::Base::place(contentStack, box->x, box->y, contentRect.w, box->h);
        contentStack->setNeedsLayout();
    }
}

void KT_View_TagFilter::followScroll()
{
    if (!contentStack)
        return;
    // The height goes to the bar before its position is read, so the position used below belongs
    // to the current content.
    scrollBar.setContentSize(contentStack->getPosition()->h);
    // Scrolling down moves the stack up: with the content rectangle at y 100 and a position of 30,
    // the stack starts at 70.
    const float top = contentRect.y - scrollBar.getPosition();
    const KT_Rect box = *contentStack->getPosition();
    if (box.y == top && box.x == contentRect.x)
        return;
    // The size is kept, so no new layout is needed; the second call takes the children along with
    // the moved stack.
    KT_Layout::Base::place(contentStack, contentRect.x, top, box.w, box.h);
    contentStack->shiftChildrenToOrigin();
}

void KT_View_TagFilter::draw(KT_Context* context)
{
    if (!contentStack || !context)
        return;
    // Repeated here for a draw that does not come through paintTree; after paintTree it finds
    // nothing changed. followScroll must run before the children are painted, or they would appear
    // at the old scroll position.
    updateGeometry(false);
    followScroll();
    context->saveState();
    context->setClipRect(contentRect);
    // The graphic is placed by the full bounds but clipped to the content rectangle. The colour is
    // filled over it, so an opaque colour hides the graphic.
    if (KT_Graphic* background = mGraphics[kGraphicBackground])
        background->draw(context, mBounds, 1);
    if (KT_Colour* colour = mColours[kBackground]) {
        context->setColour(colour);
        context->fillRect(contentRect);
    }
    // The clip has to end before the bar is drawn, since the bar lies outside the content
    // rectangle.
    context->restoreState();
    scrollBar.draw(context, mColours[kScrollbarBackground], mColours[kScrollbarFrame], mColours[kScrollbarHandle]);
}

void KT_View_TagFilter::paintTree(
    KT_Context* context, const KT_Rect& clip, bool drawSelf, bool drawOverlays, bool withSiblings)
{
    if (!context)
        return;
    if (isVisible(true)) {
        // The content takes this paint's width before it is arranged, so the scroll bar below hears the
        // height of that width and not the one of a former, narrower box.
        updateGeometry(false);
        // In an edit state the content is arranged on every paint, even when it is not marked.
        if (contentStack && (contentStack->needsLayout() || getEditState() != 0))
            contentStack->layout(context, clip);
        if (drawSelf)
            draw(context);
        if (drawOverlays)
            drawOverlay(context);
        if (KT_ViewControl* child = firstChildControl()) {
            context->saveState();
            context->setClipRect(mBounds);
            // The intersection of the clip and the pane. A clip from 0 to 100 and a pane from 40
            // to 240 give x 40 and width 60; without overlap the width or height becomes 0 instead
            // of negative.
            KT_Rect inner = clip;
            const float right = std::min(clip.x + clip.w, mBounds.x + mBounds.w);
            const float bottom = std::min(clip.y + clip.h, mBounds.y + mBounds.h);
            inner.x = std::max(clip.x, mBounds.x);
            inner.y = std::max(clip.y, mBounds.y);
            inner.w = std::max(0.0f, right - inner.x);
            inner.h = std::max(0.0f, bottom - inner.y);
            // Only the first child is called; passing true for the siblings makes it hand the
            // paint on to the rest.
            child->paintTree(context, inner, drawSelf, drawOverlays, true);
            context->restoreState();
        }
        if (drawOverlays)
            drawPostOverlay(context);
    }
    // Outside the visibility test, so a hidden pane still passes the paint on, with the clip it
    // was given.
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->paintTree(context, clip, drawSelf, drawOverlays, true);
}

// ---- Scrolling -----------------------------------------------------------------------------------

bool KT_View_TagFilter::mouseDown(vec2 point, int)
{
    // Two outcomes count as taken: a click that moved the position, which needs a redraw, and a
    // grab of the handle, which moves nothing until the drag.
    bool grabbed = false;
    const bool paged = scrollBar.mouseDown(point, &grabbed);
    if (paged) {
        followScroll();
        invalidate();
    }
    return paged || grabbed;
}

void KT_View_TagFilter::mouseDrag(vec2 point, int)
{
    // The drag test comes first, so a drag that did not start on the bar leaves the content alone.
    if (scrollBar.isDragging() && scrollBar.mouseDrag(point)) {
        followScroll();
        invalidate();
    }
}

void KT_View_TagFilter::mouseUp(vec2 point, int)
{
    if (scrollBar.isDragging() && scrollBar.mouseUp(point)) {
        followScroll();
        invalidate();
    }
}

void KT_View_TagFilter::mouseWheel(float amount, int)
{
    // The delta is rounded to whole steps, halves away from zero: 1.5 becomes 2, -1.5 becomes -2
    // and 0.4 becomes 0. No redraw follows when the bar reports no change.
    if (!scrollBar.mouseWheel(int(std::lround(amount))))
        return;
    followScroll();
    invalidate();
}

// ---- UI editor menu -------------------------------------------------------------------------------

bool KT_View_TagFilter::performEditMenu(vec2 point, bool ownMenu)
{
    // When the menu does not begin, the call still counts as handled and endEditMenu is not
    // reached.
    if (!beginEditMenu(point, ownMenu))
        return true;
    if (mView->isEditMode())
        addEditorMenuItems();
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    return endEditMenu(ownMenu);
}

bool KT_View_TagFilter::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0)
        return true;
    // Only the low 16 bits of the ID carry the tag: 0x30010 masks to 0x10, which is 16 and
    // matches. The null test on the item must stay ahead of the mask.
    if (menuTag == kEditMenuTag && item && (item->id & 0xffff) == kMenuTagAttachPane) {
        KT_STD::consolePrintf("adding clientPane to %s\n", getName());
        KT_STD::consolePrintf("done adding clientPane to %s\n", getName());
        invalidate();
        return true;
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
