/*
 * Stacks child controls from top to bottom in named units, where a unit is one bit of a child's
 * layer mask, and scrolls the stack when it is taller than the rack. Menus, messages and mouse
 * input mostly change state only: the shown-units mask, the scroll offset and the approach factor.
 * The timer then runs the layout pass, which moves the children towards their places, hides those
 * outside the rack and measures the content height. Scrolling and the thumb rely on the height
 * from the latest pass. Drawing opens a clip that is closed only after the overlay stage, so both
 * halves have to run as a pair.
 */
#include "KT_View_Rack.h"

#include "KT_BuiltinControls.h"
#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_View_ScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The order must match the Colour enum below, whose values serve as slot numbers.
constexpr char kColourNames[][32] = { "Background", "Border", "ScrollBorder", "ScrollBar" };
constexpr char kGraphicNames[][32] = { "RackBackground" };
enum Colour { kBackground = 0, kBorder, kScrollBorder, kScrollBar };
constexpr int kCommandSetting = 5;

} // namespace

KT_View_Rack::KT_View_Rack(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_Rack>;
    setDefaultName(kTypeName);
    KT_ControlClassDescriptor d;
    d.numColours = 4;
    d.colourNames = kColourNames;
    d.numGraphics = 1;
    d.graphicNames = kGraphicNames;
    // The timer drives the layout; without it a unit shown, hidden or scrolled would not move to
    // its new place.
    d.timerClient = true;
    initSlots(d);
    mIsContainer = true;
    // All units get a default name below, but none counts as a layer until it is named or receives
    // a child. findUnit("RackUnit 3") therefore gives 2 from the start.
    mNumLayers = 0;
    for (int i = 0; i < kMaxUnits; ++i)
        std::snprintf(mUnitNames[i], kNameCell, "RackUnit %d", i + 1);
}

void KT_View_Rack::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_Rack>, int(sizeof(KT_View_Rack)), 200,
        400, 0, 1);
}

// Runs the change with redrawing limited to the rack's bounds, so children moved or hidden beyond
// its edges cause no redraw there. It ends by setting a null limit and not an earlier one, so
// calls should not be nested. Without a view the change still runs.
template <class F>
void KT_View_Rack::limited(F&& change)
{
    if (mView)
        mView->setRedrawLimit(&mBounds);
    change();
    if (mView)
        mView->setRedrawLimit(nullptr);
}

// Units -------------------------------------------------------------------------------------------

int KT_View_Rack::findUnit(const char* name) const
{
    if (!name)
        return -1;
    // Searches all units, including those beyond mNumLayers, and the first of two equal names
    // wins. Stored names are cut to fit their cell, so a longer name does not match its own
    // shortened copy.
    for (int i = 0; i < kMaxUnits; ++i)
        if (std::strncmp(mUnitNames[i], name, kNameCell) == 0)
            return i;
    return -1;
}

void KT_View_Rack::setUnitName(int unit, const char* name)
{
    if (unit < 0 || unit >= kMaxUnits) {
        debugPrint("KT_View_Rack: no unit %d for '%s'", unit, name ? name : "");
        return;
    }
    std::snprintf(mUnitNames[unit], kNameCell, "%s", name ? name : "");
    // Naming a unit makes the layer count reach it: naming unit 4 in an empty rack gives 5 layers.
    // The count is not lowered here.
    if (mNumLayers < unit + 1)
        mNumLayers = uint8_t(unit + 1);
}

const char* KT_View_Rack::getLayerName(int unit)
{
    return unit >= 0 && unit < kMaxUnits ? mUnitNames[unit] : nullptr;
}

void KT_View_Rack::selectLayer(int unit)
{
    // The number is kept as a byte and later used as a shift count for the layer mask, so callers
    // have to pass a valid unit index.
    mCurrentLayer = uint8_t(unit);
    sendMessage(kFlagControl, 46, unit, nullptr);
    invalidate();
}

void KT_View_Rack::selectNextLayer()
{
    // A 33rd unit would have no bit in a layer mask: the last unit takes further children.
    if (mNumLayers < kMaxUnits)
        ++mNumLayers;
    selectLayer(mNumLayers - 1);
}

// A layer mask of -1 asks for a new unit. With two layers in use, selectNextLayer makes unit 2
// current and the child gets mask 4. The child is placed at once only if the rack is visible and
// the unit is shown; otherwise it stays hidden until a later layout pass or setVisible reveals it.
void KT_View_Rack::addControl(KT_ViewControl* child, int layers, bool offsetByParent)
{
    if (!child)
        return;
    if (layers == -1) {
        selectNextLayer();
        layers = int(1u << mCurrentLayer);
    }
    KT_ViewControl::addControl(child, layers, offsetByParent);
    if (mVisible && (uint32_t(layers) & mShownUnits))
        layoutUnits();
    else
        child->setVisible(false, -1, false);
}

void KT_View_Rack::setUnitState(const char* name, int mode)
{
    // A change of units starts with a quick approach of 0.75; layoutUnits goes back to 0.35 once
    // everything stands still.
    mApproach = 0.75f;
    const int unit = findUnit(name);
    if (unit < 0)
        return;
    const uint32_t bit = 1u << unit;
    switch (mode) {
    case kShow:
        // Showing and hiding only change the mask. The next timer pass closes or opens the gap and
        // sets the visibility of the children.
        mShownUnits |= bit;
        invalidate();
        break;
    case kHide:
        mShownUnits &= ~bit;
        invalidate();
        break;
    case kSelect:
        // The old name is sent with 0 before it is overwritten, then the new one with 1. Selecting
        // the same unit again sends nothing but still scrolls it into view.
        if (std::strncmp(mSelectedName, mUnitNames[unit], kNameCell) != 0) {
            if (mSelectedName[0])
                sendMessage(kFlagControl, kMessageSelectName, 0, mSelectedName);
            std::snprintf(mSelectedName, kNameCell, "%s", mUnitNames[unit]);
            sendMessage(kFlagControl, kMessageSelectName, 1, mSelectedName);
        }
        if (mScrollMode != kScrollNone)
            bringIntoView(unit);
        break;
    default: break;
    }
}

float KT_View_Rack::limitOffset(float offset) const
{
    // Offsets run from 0 (top) down to rack height minus content height. For 1000 points of
    // content in a rack of 400 the range is -600 to 0, so -700 becomes -600. The content has to be
    // taller than the rack: with 300 in 400 the lower limit would be +100.
    return std::max(std::min(offset, 0.0f), mBounds.h - mContentHeight);
}

void KT_View_Rack::bringIntoView(int unit)
{
    const uint32_t bit = 1u << unit;
    // The members are collected first because makeFirst changes the order of the child list, which
    // would upset a walk still in progress.
    std::vector<KT_ViewControl*> members;
    for (KT_ViewControl* c = firstChildControl(); c; c = c->nextControl())
        if (uint32_t(c->getLayerMask()) & bit)
            members.push_back(c);
    for (KT_ViewControl* c : members) {
        const KT_Rect* p = c->getPosition();
        if (mScrollMode == kSelectedOnTop) {
            mScrollOffset = 0;
            c->makeFirst();
            invalidate();
        } else if (mScrollMode == kAutoScroll) {
            // A child that is fully in view causes no scrolling.
            if (mBounds.y <= p->y && p->y + p->h <= mBounds.y + mBounds.h)
                continue;
            if (mContentHeight > mBounds.h) {
                // Centres the child. With the rack at y 0 and 400 high, a child of height 100 at y
                // 700 and offset 0 gives 150 - 700 = -550, which puts it at 150. limitOffset then
                // keeps the stack from running past its end.
                mScrollOffset = limitOffset((mBounds.h - p->h) * 0.5f + (mBounds.y - p->y) + mScrollOffset);
                invalidate();
            }
        }
    }
}

// One step of the animated layout. Each child's place is the sum of the heights above it plus the
// scroll offset, not the position of its neighbour, so children still on the move do not disturb
// one another.
void KT_View_Rack::layoutUnits()
{
    const float previous = mContentHeight;
    // Uses the height measured by the pass before, since this pass knows its own only at the end.
    const bool scrolling = mBounds.h < previous;
    float y = mBounds.y + mScrollOffset;
    bool moved = false;
    for (KT_ViewControl* c = firstChildControl(); c; c = c->nextControl()) {
        // A child of a hidden unit is made invisible and takes no room, so the units below move
        // up.
        if (!(uint32_t(c->getLayerMask()) & mShownUnits)) {
            if (c->isVisible(true))
                limited([c] { c->setVisible(false, -1, false); });
            continue;
        }
        const KT_Rect* p = c->getPosition();
        const float targetX = mBounds.x + (scrolling ? 0 : kShift);
        float dy = y - p->y;
        const float dx = targetX - p->x;
        if (dy != 0 || dx != 0) {
            // Distances over 10 points are covered in part, shorter ones in one go. At 0.35 a
            // distance of 100 shrinks to 65, 43, 28, 19, 13 and 9, and the next pass closes it.
            // Without the short-distance rule the truncated steps would fade to 0 before the child
            // arrived.
            if (dy > 10 || dy < -10)
                dy *= mApproach;
            // Horizontal moves are made in full at once; vertical ones are cut to whole points.
            limited([c, dx, dy] { c->moveBy(false, false, dx, std::trunc(dy)); });
            moved = true;
        }
        y += p->h;
        // Children that lie wholly above or below the rack are hidden; one that just touches an
        // edge still counts as overlapping.
        const bool overlaps = mBounds.y <= p->y + p->h && p->y <= mBounds.y + mBounds.h;
        if (overlaps != c->isVisible(true))
            limited([c, overlaps] { c->setVisible(overlaps, -1, false); });
    }
    if (!moved)
        mApproach = 0.35f;
    // Taking off the start position and the offset leaves the sum of the shown heights: three
    // units of 150 give 450 at any scroll position.
    mContentHeight = y - mBounds.y - mScrollOffset;
    if (mContentHeight <= mBounds.h) {
        mScrollOffset = 0;
        if (previous <= mBounds.h)
            return;
    } else {
        // When units are hidden while the stack is scrolled far down, the offset is pulled back:
        // at -600, with 700 points left in a rack of 400, it becomes -300. Without this an empty
        // area would remain below the last unit.
        mScrollOffset = std::max(mScrollOffset, mBounds.h - mContentHeight);
        // Going on past this test means the content has just crossed the rack's height in one
        // direction or the other.
        if (previous > mBounds.h)
            return;
    }
    // The scroll bar appeared or went: the units step aside for it or take its room back.
    float shift;
    if (mContentHeight <= mBounds.h) {
        shift = kShift;
        if (!mScrollBarHidden)
            invalidate();
        mScrollBarHidden = true;
    } else {
        shift = -kShift;
        if (mScrollBarHidden)
            invalidate();
        mScrollBarHidden = false;
    }
    // The shift equals the change in targetX that the next pass will work out from the new height.
    if (KT_ViewControl* first = firstChildControl())
        limited([first, shift] { first->moveBy(true, false, shift, 0); });
}

void KT_View_Rack::setVisible(bool visible, int layers, bool withSiblings)
{
    // The rack's own flag changes only if it lies on one of the given layers; the children are
    // brought into line in either case.
    if (mLayerMask & layers) {
        mVisible = visible;
        mEditState &= ~kEditSelected;
    }
    if (KT_ViewControl* first = firstChildControl()) {
        // Hidden units are switched off first and shown units follow the rack, so showing the rack
        // does not bring back a hidden unit. The order matters for a child on both kinds of unit:
        // the second call decides.
        first->setVisible(false, int(~mShownUnits), true);
        first->setVisible(mVisible, int(mShownUnits), true);
    }
    if (withSiblings)
        if (KT_ViewControl* sibling = nextControl())
            sibling->setVisible(visible, layers, true);
    invalidate();
}

void KT_View_Rack::timer()
{
    // A hidden rack is not laid out; its children catch up after it is shown again.
    if (isVisible(true))
        layoutUnits();
}

// Messages ----------------------------------------------------------------------------------------

void KT_View_Rack::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // The data is read as a name only in the cases that expect one; for other messages the pointer
    // is merely passed on to the base.
    const char* name = static_cast<const char*>(data);
    switch (message) {
    case kMessageUnitState:
        // Checked here although setUnitState looks the name up too: that method sets the approach
        // speed before its own lookup, so an unknown name would change the speed.
        if (findUnit(name) >= 0)
            setUnitState(name, value);
        break;
    // The answer to "embed to Layer": the sender is the control to take in and the value is the
    // layer mask. The rack refuses itself, and takes nothing in while it is selected, as it may
    // then be part of what is being moved.
    case kMessageEmbedReply: {
        auto* control = dynamic_cast<KT_ViewControl*>(sender);
        debugPrint("KT_Message_PaneEmbedToLayerReply from %s", control ? control->getName() : "?");
        if (control && control != this && !isSelected()) {
            const float before = control->getPosition()->x;
            // Marks the old place for redrawing while the control still belongs to its former
            // parent.
            control->invalidate();
            control->remove();
            addControl(control, value, false);
            debugPrint("KT_Message_PaneEmbedToLayerReply %s - %f %f", control->getName(), double(before),
                double(control->getPosition()->x));
        }
        break;
    }
    case kMessageRenameEnded: invalidate(); break;
    case kMessagePreferencesChanged:
        if (mHideOnInit)
            setVisible(false, -1, false);
        break;
    case kMessageSelectName:
        // Value 1 announces a selection and 0 the end of one, so only the former scrolls.
        if (value >= 1 && mScrollMode != kScrollNone)
            if (const int unit = findUnit(name); unit >= 0)
                bringIntoView(unit);
        break;
    case kMessageAssignUnit:
        if (auto* control = dynamic_cast<KT_ViewControl*>(sender))
            if (const int unit = findUnit(name); unit >= 0)
                control->setLayerMask(int(1u << unit));
        break;
    default: break;
    }
    // The base receives every message, also those handled above.
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

// Input -------------------------------------------------------------------------------------------

bool KT_View_Rack::mouseDown(vec2 point, int modifiers)
{
    if (modifiers & kModControl) {
        if (!mView)
            return false;
        mView->beginMenu(this, point, 0);
        const int check = KT_ViewMan::kFlagCheckable;
        mView->addMenuItem(0, kMenuAutoScroll, "auto scroll", nullptr,
            check | (mScrollMode == kAutoScroll ? KT_ViewMan::kFlagChecked : 0), nullptr);
        mView->addMenuItem(0, kMenuSelectedOnTop, "selected on top", nullptr,
            check | (mScrollMode == kSelectedOnTop ? KT_ViewMan::kFlagChecked : 0), nullptr);
        return mView->popUpMenu(0, 0) != 0;
    }
    // Starting point for the first step of mouseDrag.
    mLastMouse = point;
    // Takes the press only on the strip at the right edge, and only when there is something to
    // scroll. Approach 1 makes the units follow the drag without lag.
    if (point.x - mBounds.x - mBounds.w > -kScrollBarWidth && mContentHeight > mBounds.h) {
        mApproach = 1;
        return true;
    }
    return false;
}

void KT_View_Rack::mouseDrag(vec2 point, int)
{
    if (mBounds.h > 0) {
        // Turns thumb movement into content movement. With 1000 points of content in a rack of
        // 400, dragging down by 10 changes the offset by -25, which draw scales back to 10 points
        // of thumb. The height test above prevents a division by zero.
        const float offset = std::trunc(mScrollOffset - (mContentHeight / mBounds.h) * (point.y - mLastMouse.y));
        mScrollOffset = limitOffset(offset);
        invalidate();
        // Set again on each drag, because a layout pass that finds nothing to move puts it back to
        // 0.35.
        mApproach = 1;
    }
    mLastMouse = point;
}

void KT_View_Rack::mouseUp(vec2, int) {}

void KT_View_Rack::mouseWheel(float amount, int)
{
    // The limit on the offset only makes sense for content taller than the rack, so the wheel does
    // nothing otherwise.
    if (mContentHeight <= mBounds.h)
        return;
    mScrollOffset = limitOffset(amount * kWheelStep + mScrollOffset);
    invalidate();
    mApproach = 1;
    if (mView)
        mView->setWheelGestureControl(this);
}

bool KT_View_Rack::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    // The low 16 bits hold the command, the upper 16 the index of the setting.
    const int command = item->id & 0xffff;
    const int index = int(unsigned(item->id) >> 16);
    if (command != kCommandSetting)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    // Tag 0 is the menu from mouseDown. The tag has to be tested before the index, because index 1
    // is auto scroll there and movable in the edit menu.
    if (menuTag == 0) {
        // Both modes share one variable, so choosing one replaces the other, and choosing the
        // active one turns scrolling to units off.
        if (index == 1)
            mScrollMode = mScrollMode == kAutoScroll ? kScrollNone : kAutoScroll;
        else if (index == 2)
            mScrollMode = mScrollMode == kSelectedOnTop ? kScrollNone : kSelectedOnTop;
        return true;
    }
    if (menuTag != kEditMenuTag)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    switch (index) {
    case 1: mMovable = !mMovable; break;
    case 2:
        // Passes the current unit's mask to the selection; receiveMessage reads it back as the
        // value of the reply and moves the replying control in.
        if (KT_ViewControl* selection = mView ? mView->getEditSelection() : nullptr)
            selection->selectionMessage(this, kMessageEmbedReply, int(1u << mCurrentLayer), nullptr);
        break;
    case 3: mHideOnInit = !mHideOnInit; break;
    case 4:
        if (mView && mCurrentLayer < kMaxUnits)
            mView->openTextInputPanel(this, kNameCell, mUnitNames[mCurrentLayer], mUnitNames[mCurrentLayer], 0);
        break;
    default: break;
    }
    return true;
}

bool KT_View_Rack::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    KT_ViewControl::performEditMenu(point, false);
    // Embedding needs a control to embed, so the line is offered only while there is an edit
    // selection.
    if (mView->getEditSelection()) {
        mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
        const int selection = mView->addSubMenu(0, "Selection", nullptr, false);
        mView->addMenuItem(selection, kMenuEmbed, "embed to Layer", nullptr, 0, nullptr);
    }
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    static char renameText[48]; // the view borrows the text until the menu ends
    // The modulo keeps the index inside the name table; a text longer than the buffer is cut.
    std::snprintf(renameText, sizeof renameText, "rename %s", mUnitNames[mCurrentLayer % kMaxUnits]);
    mView->addMenuItem(0, kMenuRename, renameText, nullptr, 0, nullptr);
    mView->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    const int check = KT_ViewMan::kFlagCheckable;
    mView->addMenuItem(0, kMenuMovable, "movable", nullptr, check | (mMovable ? KT_ViewMan::kFlagChecked : 0), nullptr);
    mView->addMenuItem(
        0, kMenuHideOnInit, "hideOnInit", nullptr, check | (mHideOnInit ? KT_ViewMan::kFlagChecked : 0), nullptr);
    return endEditMenu(ownMenu);
}

// Setup -------------------------------------------------------------------------------------------

void KT_View_Rack::outputSetup(std::FILE* file)
{
    KT_ViewControl::outputSetup(file);
    if (!file)
        return;
    // Ids count from 0, so a default third unit is written as id 2 with "RackUnit 3". Reading the
    // lines back through setUnitName also restores the layer count.
    for (int i = 0; i < mNumLayers && i < kMaxUnits; ++i)
        std::fprintf(file, "\nPROPERTY control='%s' name='layer' id='%d' value='%s'", getName(), i, mUnitNames[i]);
    // The three switches are written only when they differ from their starting state, which
    // setProperty relies on.
    if (mMovable)
        std::fprintf(file, "\nPROPERTY control='%s' name='movable' id='0' value='YES'", getName());
    if (mHideOnInit)
        std::fprintf(file, "\nPROPERTY control='%s' name='hideOnInit' id='0' value='YES'", getName());
    if (!mAllowSwapping)
        std::fprintf(file, "\nPROPERTY control='%s' name='allowSwapping' id='0' value='NO'", getName());
}

void KT_View_Rack::setProperty(const char* name, int id, const char* value)
{
    // Each switch can be set in one direction only: movable and hideOnInit by YES, allowSwapping
    // by NO. With another value the property falls through to the base.
    const bool yes = value && std::strcmp(value, "YES") == 0;
    if (name && std::strcmp(name, "layer") == 0)
        return setUnitName(id, value);
    if (name && std::strcmp(name, "movable") == 0 && yes)
        mMovable = true;
    else if (name && std::strcmp(name, "hideOnInit") == 0 && yes)
        mHideOnInit = true;
    else if (name && std::strcmp(name, "allowSwapping") == 0 && value && std::strcmp(value, "NO") == 0)
        mAllowSwapping = false;
    else
        KT_ViewControl::setProperty(name, id, value);
}

// Drawing -----------------------------------------------------------------------------------------

void KT_View_Rack::drawRackBackground(KT_ViewControl* rack, KT_Context* context, const KT_Rect& b)
{
    // The clip stays set on return, so the caller has to save the context state before and restore
    // it later.
    context->setClipRect(b);
    if (KT_Graphic* graphic = rack->getGraphic(0))
        graphic->draw(context, b, 0);
    // Fills over the graphic, so an opaque background colour covers it. An empty slot skips its
    // step.
    if (KT_Colour* back = rack->getColour(kBackground)) {
        context->setColour(back);
        context->fillRect(b);
    }
    if (KT_Colour* border = rack->getColour(kBorder)) {
        context->setColour(border);
        context->strokeRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1 }, 0.8f);
    }
}

void KT_View_Rack::draw(KT_Context* context)
{
    // The state is left open on purpose: what is drawn up to drawPostOverlay stays clipped to the
    // rack. mClipSaved records that a restore is owed.
    context->saveState();
    mClipSaved = true;
    drawRackBackground(this, context, mBounds);
    const KT_Rect& b = mBounds;
    if (KT_Colour* frame = getColour(kScrollBorder)) {
        context->setColour(frame);
        context->strokeRect({ b.x + b.w - kScrollBarWidth + 0.5f, b.y + 0.5f, kScrollBarWidth, b.h - 1 }, 0.8f);
    }
    KT_Colour* bar = getColour(kScrollBar);
    if (bar && mContentHeight > b.h) {
        // The visible share sets both the length and the place of the thumb. For 400 of 1000
        // points it is 0.4: the thumb is 158.8 long, and an offset of -250 puts it 100 points
        // below the top position.
        const float share = b.h / mContentHeight;
        ScrollBarHelper::drawThumb(context, bar,
            { b.x + b.w - kScrollBarWidth + 1.5f, b.y + 1.5f - share * mScrollOffset, 10, (b.h - 3) * share }, 1, 0);
    }
}

void KT_View_Rack::drawOverlay(KT_Context* context)
{
    KT_ViewControl::drawOverlay(context);
    if (!isEditModeOn())
        return;
    char text[64];
    // Layers are shown counted from 1, while mCurrentLayer counts from 0.
    std::snprintf(text, sizeof text, "%s - Layer %d", getName(), mCurrentLayer + 1);
    context->setFontSize(12);
    context->setColourRGBA(0, 0, 0.4f, 0.2f);
    context->drawText(text, &mBounds, 1, 1);
}

void KT_View_Rack::drawPostOverlay(KT_Context* context)
{
    // Restores only what draw has saved, and once only, so the saves and restores of the context
    // stay balanced even if draw did not run.
    if (mClipSaved) {
        context->restoreState();
        mClipSaved = false;
    }
    KT_ViewControl::drawPostOverlay(context);
}
