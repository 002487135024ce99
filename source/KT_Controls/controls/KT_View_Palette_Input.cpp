// The palette's mouse, wheel, hover and key handling, its stack and choice
// pop-ups, the drag of an item out onto another control and the edit-mode menu.

#include "KT_View_Palette.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_DisplayRecord.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ViewControlVisit.h"
#include "KT_ViewMan.h"

#include <algorithm>

namespace {

// Aliases for the view manager's menu flags. kMarked carries the checkable flag as well as the
// checked one, so a marked line and an unmarked kCheckable line differ in the tick only.
constexpr int kSeparatorFlag = KT_ViewMan::kFlagSeparator;
constexpr int kCheckable = KT_ViewMan::kFlagCheckable;
constexpr int kMarked = KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked;
constexpr int kCopyText = KT_ViewMan::kFlagCopyText;

// Packs a setting into a menu id: the command in the low 16 bits, the setting above them. Setting
// 4 gives 0x00040005, which handleMenuItem splits back into command 5 and value 4.
int itemId(int setting)
{
    return KT_View_Palette::kCommandSetting | (setting << 16);
}

// All four edges count as inside, so a point on the border shared by two cells lies in both. The
// callers take the first match in list order.
bool contains(const KT_Rect& r, vec2 p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

} // namespace

int KT_View_Palette::hitTest(vec2 point) const
{
    for (size_t i = 0; i < mItems.size(); ++i) {
        const PaletteItem& item = *mItems[i];
        // Stack members that are not the shown one are passed over, so a stack answers with the
        // member it shows and not with the first one in the list.
        if (!item.visible || (item.inStack() && !item.shownInStack))
            continue;
        if (contains({ item.x, item.y, item.width, item.height }, point))
            return int(i);
    }
    return -1;
}

// The order of the tests decides who gets the press: the item's own mouse handler, then the stack
// pop-up, then the action of the item's type. What the press leaves behind (mPressedIndex,
// mPressedId, mHandlerTracking, mDraggingOut) tells mouseDrag and mouseUp how to go on. False
// means the press was not taken.
bool KT_View_Palette::mouseDown(vec2 point, int modifiers)
{
    iPaletteClient* client = mClients[0];
    if (!client)
        return false;
    // Cleared before the hit test, so a press that misses or is refused leaves no item for a later
    // drag to act on.
    mPressedIndex = -1;
    const int index = hitTest(point);
    mMouseDown = point;
    if (index < 0)
        return false;
    PaletteItem& item = *mItems[size_t(index)];
    if (!item.available) {
        debugPrint("Click, but item not available: %s", item.label);
        return false;
    }
    // A handler that accepts the press but does not start tracking ends it here with false; the
    // stack and type actions below are not tried.
    if (item.mouseHandler && item.mouseHandler->acceptsMouseDown(mMouseDown, modifiers, &item)) {
        mHandlerTracking = item.mouseHandler->handleMouseDown(mMouseDown, modifiers, &item);
        if (!mHandlerTracking)
            return false;
        mPressedIndex = index;
        return true;
    }
    // A context click opens the stack's pop-up anywhere on the cell, a plain click only on its
    // arrow square. The result is false when the menu call returns 0.
    if (item.inStack() && ((modifiers & kContextClick) || contains(arrowSquare(item), point)))
        return openStackPopUp(index, point, modifiers, true) != 0;
    switch (item.type) {
    case PaletteItem::kGroupHead: return false;
    case PaletteItem::kToggle:
    // Sends the state the click asks for, 0 for a selected item and 1 for an unselected one. The
    // selected flag itself is not changed here.
    case PaletteItem::kSelectableToggle: client->paletteItemClicked(item.id, item.selected ? 0 : 1, modifiers); break;
    case PaletteItem::kChoice:
        if (item.choices)
            return openItemMenu(index, point, modifiers) != 0;
        break;
    case PaletteItem::kMomentary:
        // A non-negative mPressedId marks a momentary press: mouseDrag ignores all movement while
        // it is set, and mouseUp clears it.
        mPressedId = item.id;
        client->paletteItemClicked(item.id, 1, modifiers);
        invalidate();
        break;
    // Nothing is reported on the press itself; the value changes once mouseDrag has covered enough
    // distance from mMouseDown.
    case PaletteItem::kInteger: mPressedIndex = index; break;
    default: break;
    }
    mDraggingOut = false;
    // Comes after the type's action, so a draggable toggle is also clicked. For a draggable
    // integer the drag out wins, because mouseDrag tests mDraggingOut before it steps the value.
    if (item.draggable) {
        mPressedIndex = index;
        mDraggingOut = true;
        mOverlayShown = false;
    }
    return true;
}

void KT_View_Palette::mouseDrag(vec2 point, int)
{
    if (mPressedId >= 0)
        return;
    PaletteItem* item = itemAt(mPressedIndex);
    if (mHandlerTracking) {
        if (item && item->mouseHandler)
            item->mouseHandler->handleMouseDrag(point);
        return;
    }
    if (mDraggingOut) {
        dragOut(point);
        return;
    }
    if (!item)
        return;
    // Ten points per step; the anchor follows in whole steps, so the rest carries over to the next drag.
    int count = 0;
    // Moving up raises the value. From an anchor at y 100, a drag to y 75 takes two steps (anchor
    // 90, then 80) and leaves 5 points over. The comparison is strict, so exactly 10 points make
    // no step yet.
    while (mMouseDown.y - point.y < -10) {
        mMouseDown.y += 10;
        --count;
    }
    while (mMouseDown.y - point.y > 10) {
        mMouseDown.y -= 10;
        ++count;
    }
    if (count == 0)
        return;
    // The anchor has moved on even when the value is held at its limit, so a drag in the other
    // direction takes effect without first winding back the surplus. The client is called for each
    // drag that makes a step, also when the limited value stays the same.
    item->value = std::max(std::min(item->value + count, item->max), item->min);
    if (iPaletteClient* client = mClients[0])
        client->paletteItemClicked(item->id, item->value, 0);
    invalidate();
}

void KT_View_Palette::mouseUp(vec2 point, int)
{
    // A momentary item reports only its press, as value 1. The release clears the id and redraws
    // without calling the client.
    if (mPressedId >= 0) {
        mPressedId = -1;
        invalidate();
        return;
    }
    if (mHandlerTracking) {
        PaletteItem* item = itemAt(mPressedIndex);
        if (item && item->mouseHandler)
            item->mouseHandler->handleMouseUp(point);
        // Tracking ends even if the item can no longer be found, so the next drag is not sent to a
        // handler by mistake.
        mHandlerTracking = false;
    }
    // dropOut finds the dragged item through mPressedIndex, so the index must be cleared after it.
    if (mDraggingOut)
        dropOut(point);
    mPressedIndex = -1;
}

void KT_View_Palette::mouseWheel(float amount, int)
{
    if (!mView)
        return;
    // The wheel event brings no position, so the item is looked up under the view's last known
    // mouse point.
    const int index = hitTest(mView->getLastMousePoint());
    if (index < 0)
        return;
    PaletteItem& item = *mItems[size_t(index)];
    if (!item.available) {
        debugPrint("MouseWheel, but item not available: %s", item.label);
        return;
    }
    if (item.type != PaletteItem::kChoice && item.type != PaletteItem::kInteger)
        return;
    // The cast drops the fraction: an amount of 1.8 adds 1, and -1.8 takes off 1. The sum is then
    // held between the item's min and max.
    item.value = std::max(std::min(item.value + int(amount), item.max), item.min);
    if (iPaletteClient* client = mClients[0])
        client->paletteItemClicked(item.id, item.value, 0);
    invalidate();
}

bool KT_View_Palette::mouseEnter(vec2)
{
    return true;
}

// Looks for an item other than the hovered one, so movement within the same cell finds nothing and
// neither restarts the hover phase nor repeats the hint. A move into a gap keeps the old mHovered
// until another item is hit or the mouse leaves.
void KT_View_Palette::mouseMoved(vec2 point)
{
    PaletteItem* hit = nullptr;
    for (PaletteItem* item : mItems) {
        if (item == mHovered || !item->visible || (item->inStack() && !item->shownInStack))
            continue;
        if (contains({ item->x, item->y, item->width, item->height }, point)) {
            hit = item;
            break;
        }
    }
    if (!hit)
        return;
    mHovered = hit;
    // Headings, inert items and separators become the hovered item, which ends the hover of the
    // one before, but they get no phase restart and no hint.
    if (hit->type == PaletteItem::kGroupHead || hit->type == PaletteItem::kInert || hit->type == PaletteItem::kSeparator)
        return;
    hit->hoverPhase = 0;
    showDisplayHint(*hit);
}

void KT_View_Palette::showDisplayHint(const PaletteItem& item)
{
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    if (!record)
        return;
    // validGroup must hold before the group number is used as an index into mGroupHeads; an item
    // without a valid group shows an empty name.
    const char* group = validGroup(item) ? mGroupHeads[size_t(item.group)].label : "";
    record->setName(mView->translate(group).c_str());
    record->setValue(mView->translate(item.label).c_str());
    mView->commitDisplayRecord(0, 1);
}

void KT_View_Palette::mouseExit()
{
    // Without this, coming back onto the same item would not count as a new hover, since
    // mouseMoved skips mHovered.
    mHovered = nullptr;
}

bool KT_View_Palette::handleKeyEvent(int code, int modifiers)
{
    debugPrint("KT_View_Palette::handleKeyEvent ( UInt32 inCharCode, UInt32 inModifiers )");
    // Keys go to the client in slot 0 only; with that slot empty the key is reported as not
    // handled.
    iPaletteClient* client = mClients[0];
    return client ? client->paletteKeyEvent(code, modifiers) : false;
}

// Dragging an item out ---------------------------------------------------------------------------

iInternalPaletteDrag* KT_View_Palette::dropTargetAt(vec2 point, bool& accepts)
{
    // Set first, so a caller that gets no target also reads false.
    accepts = false;
    KT_ViewControl* root = mView ? mView->getRootControl() : nullptr;
    KT_ViewControl* under = root ? root->findControlAt(point, false, nullptr) : nullptr;
    // The cast of a null pointer gives null, so a missing view, a missing root and a point over no
    // control all end in the same "Nope..." branch.
    auto* target = dynamic_cast<iInternalPaletteDrag*>(under);
    const PaletteItem* item = itemAt(mPressedIndex);
    if (!target) {
        debugPrint("Nope...");
        return nullptr;
    }
    accepts = item && target->acceptsPaletteDrop(item->dragKind, point);
    debugPrint(accepts ? "Yo..." : "Nay...");
    // The target is returned even when it refuses the item, so a caller has to test accepts as
    // well as the pointer.
    return target;
}

void KT_View_Palette::dragOut(vec2 point)
{
    if (!itemAt(mPressedIndex) || !mView)
        return;
    bool accepts = false;
    dropTargetAt(point, accepts);
    // The old rectangle must be invalidated before mDragRect is overwritten, or the image at the
    // previous position would stay on screen.
    if (mOverlayShown)
        mView->invalidateRect(mDragRect);
    // The image grows from 32 to 40 points over a target that would take the item. It is centred
    // on the pointer: at (100, 100) with size 40 the rectangle starts at (80, 80).
    const float size = accepts ? 40.0f : 32.0f;
    mDragRect = { point.x - size / 2, point.y - size / 2, size, size };
    // Registers the palette on top once per drag. mDragRect has to be set by then, because
    // getBounds hands it to the on-top list.
    if (!mOverlayShown) {
        mView->setOnTop(this, true, true);
        mOverlayShown = true;
    }
    mView->invalidateRect(mDragRect);
}

// Also runs for a press on a draggable item that never moved, as mDraggingOut is set at mouse
// down; there is then no overlay to take down.
void KT_View_Palette::dropOut(vec2 point)
{
    PaletteItem* item = itemAt(mPressedIndex);
    if (!mView)
        return;
    if (item) {
        bool accepts = false;
        iInternalPaletteDrag* target = dropTargetAt(point, accepts);
        if (target && accepts)
            target->dropPaletteItem(item->dragObject, item->dragKind, point);
    }
    if (mOverlayShown) {
        mView->setOnTop(this, false, true);
        mOverlayShown = false;
        mView->invalidateRect(mDragRect);
    }
}

void KT_View_Palette::drawOnTop(KT_Context* context)
{
    const PaletteItem* item = itemAt(mPressedIndex);
    if (!context || !item || !mOverlayShown)
        return;
    if (item->icon) {
        debugPrint("Tyring to draw this...");
        item->icon->draw(context, mDragRect, 1);
        return;
    }
    // An item without an icon is dragged as its label, in orange.
    context->setColourRGBA(1, 136.0f / 255.0f, 0, 1);
    context->drawText(item->label, &mDragRect, 1, 1);
}

// Pop-ups ----------------------------------------------------------------------------------------

int KT_View_Palette::openStackPopUp(int index, vec2 point, int modifiers, bool flag)
{
    if (!mView)
        return 0;
    KT_Menu::Menu menu(mView);
    // Members that are not available are left out of the menu, while separators are kept. The
    // lambda holds a bare item pointer, which selectStackItem looks up again before using it.
    for (int m : getStackMembers(index)) {
        PaletteItem* member = mItems[size_t(m)];
        if (member->type == PaletteItem::kSeparator)
            menu.addSeparator();
        else if (member->available)
            menu.addAction(member->label, true, [this, member, flag] { selectStackItem(member, flag); });
    }
    return mView->showMenuAt(point, modifiers, std::move(menu));
}

void KT_View_Palette::selectStackItem(PaletteItem* item, bool flag)
{
    // The pointer is compared with the list before it is read, so a member that has left the list
    // since the menu was built is ignored.
    const auto found = std::find(mItems.begin(), mItems.end(), item);
    if (!item || found == mItems.end())
        return;
    for (int m : getStackMembers(int(found - mItems.begin()))) {
        PaletteItem* member = mItems[size_t(m)];
        debugPrint("%s", member->label);
        member->shownInStack = false;
        // A selection anywhere in the stack passes to the new member: if one member was selected,
        // the client gets 1 even when the caller passed false.
        if (member->selected)
            flag = true;
    }
    // Set after the loop has cleared every listed member, which leaves a single one shown, and
    // before the client call, so the client already sees the new member in place.
    item->shownInStack = true;
    if (iPaletteClient* client = mClients[0])
        client->paletteItemClicked(item->id, flag ? 1 : 0, 0);
    invalidate();
}

int KT_View_Palette::openItemMenu(int index, vec2 point, int modifiers)
{
    PaletteItem* item = itemAt(index);
    if (!item || !item->choices || !mView)
        return 0;
    KT_Menu::Menu menu(mView);
    // The list of choices ends at the first empty string, and the position in the list is the
    // value: picking the third line stores and reports 2. The action keeps the item pointer, so
    // the item must still exist when the line is chosen.
    for (int i = 0; item->choices[i][0]; ++i) {
        KT_Menu::Action* action = menu.addAction(item->choices[i], true, [this, item, i] {
            item->value = i;
            if (iPaletteClient* client = mClients[0])
                client->paletteItemClicked(item->id, i, 0);
            invalidate();
        });
        action->setChecked(i == item->value);
    }
    return mView->showMenuAt(point, modifiers, std::move(menu));
}

// Edit menu --------------------------------------------------------------------------------------

std::vector<KT_View_Palette*> KT_View_Palette::findEmptyPalettes()
{
    std::vector<KT_View_Palette*> empties;
    visitViewControls(mView ? mView->getRootControl() : nullptr, [&](KT_ViewControl* control) {
        auto* palette = dynamic_cast<KT_View_Palette*>(control);
        // The palette whose menu is open is visited like the others; it is left out only because
        // it has items when a heading was hit.
        if (palette && !palette->isDisposed() && palette->mItems.empty())
            empties.push_back(palette);
    });
    return empties;
}

bool KT_View_Palette::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    // The base adds its lines with false; the caller's ownMenu goes to endEditMenu once this
    // palette's lines are in.
    KT_ViewControl::performEditMenu(point, false);
    KT_ViewMan* vm = mView;
    if (mGroupHeads.size() >= 2) {
        vm->addMenuItem(0, 0, "-", nullptr, kSeparatorFlag, nullptr);
        const int groups = vm->addSubMenu(0, "Show Groups", nullptr, false);
        for (PaletteItem& head : mGroupHeads) {
            // The group number is taken modulo 32 to stay within the mask, so groups 1 and 33
            // share bit 1. handleMenuItem flips the same bit.
            const bool shown = (mVisibleGroups & (1u << (uint32_t(head.group) % 32u))) != 0;
            // The line carries a pointer to the head, so mGroupHeads must not be rebuilt while the
            // menu is open.
            vm->addMenuItem(groups, itemId(kSettingShowGroup), head.label, nullptr, shown ? kMarked : kCheckable, &head);
        }
    }
    if (PaletteItem* item = itemAt(hitTest(point))) {
        vm->addMenuItem(0, 0, "-", nullptr, kSeparatorFlag, nullptr);
        vm->addMenuItem(0, 0, item->label, nullptr, 0, nullptr);
        // All lines of one submenu share the same id. The choice is told by its text, which
        // handleMenuItem parses back, so the name functions and the parse functions must agree.
        const auto addChoices = [&](const char* title, int setting, int count, const char* (*name)(int32_t),
                                    int32_t current) {
            const int sub = vm->addSubMenu(0, title, nullptr, false);
            for (int i = 0; i < count; ++i)
                vm->addMenuItem(sub, itemId(setting), name(i), nullptr, kCopyText | (i == current ? kMarked : 0), item);
        };
        const int type = item->type;
        if (type == PaletteItem::kToggle || type == PaletteItem::kSelectableToggle || type == PaletteItem::kChoice
            || type == PaletteItem::kInteger)
            addChoices("Label", kSettingLabel, 4, &PaletteItem::labelPositionName, item->labelPosition);
        addChoices("Align", kSettingAlign, 4, &PaletteItem::valueAlignmentName, item->valueAlignment);
        addChoices("Span Columns", kSettingColumns, 9, &PaletteItem::dimensionName, item->columnSpan);
        addChoices("Span Rows", kSettingRows, 9, &PaletteItem::dimensionName, item->rowSpan);
        if (type == PaletteItem::kGroupHead) {
            // A satellite line's data pointer holds the target palette, so the group to move is
            // remembered here until the line is chosen.
            mGroupToMove = item->group;
            const std::vector<KT_View_Palette*> empties = findEmptyPalettes();
            if (!empties.empty()) {
                const int sub = vm->addSubMenu(0, "Move Group To Empty Palette:", nullptr, false);
                for (KT_View_Palette* palette : empties)
                    vm->addMenuItem(sub, itemId(kSettingSatellite), palette->getName(), nullptr, 0,
                        static_cast<KT_ViewControl*>(palette));
            }
        }
    }
    vm->addMenuItem(0, 0, "-", nullptr, kSeparatorFlag, nullptr);
    const int clients = vm->addSubMenu(0, "Palette Clients", nullptr, false);
    int visited = 0, found = 0;
    visitViewControls(vm->getRootControl(), [&](KT_ViewControl* control) {
        ++visited;
        auto* client = dynamic_cast<iPaletteClient*>(control);
        if (!client || control->isDisposed())
            return;
        ++found;
        // The line carries the KT_ViewControl pointer and not the client pointer: handleMenuItem
        // casts the void pointer back to KT_ViewControl first, and the two may differ in address.
        vm->addMenuItem(clients, kCommandClient, control->getName(), nullptr, isClient(client) ? kMarked : kCheckable,
            control);
    });
    debugPrint("Palette_MenuMaker visitied %d controls, found %d Palettes", visited, found);
    return endEditMenu(ownMenu);
}

bool KT_View_Palette::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    if (chosenIndex == 0 || !item)
        return true;
    if (menuTag == kEditMenuTag) {
        const int command = item->id & 0xFFFF;
        // The shift is done unsigned, so an id with its top bit set does not turn into a negative
        // setting.
        const int value = int(uint32_t(item->id) >> 16);
        if (command == kCommandSetting && value >= kSettingShowGroup && value <= kSettingSatellite) {
            const char* text = item->text ? item->text : "";
            auto* target = static_cast<PaletteItem*>(item->data);
            switch (value) {
            case kSettingShowGroup:
                // Flips one bit and keeps the others: with mask 0xFFFFFFFF, group 2 gives
                // 0xFFFFFFFB, and choosing it again brings the group back.
                if (target)
                    mVisibleGroups ^= 1u << (uint32_t(target->group) % 32u);
                break;
            case kSettingLabel:
                // A text that does not parse gives a negative number and leaves the item as it
                // was; the same holds for the alignment and the spans below.
                if (target && PaletteItem::parseLabelPosition(text) >= 0)
                    target->labelPosition = PaletteItem::parseLabelPosition(text);
                break;
            case kSettingAlign:
                if (target && PaletteItem::parseValueAlignment(text) >= 0)
                    target->valueAlignment = PaletteItem::parseValueAlignment(text);
                break;
            case kSettingColumns:
            case kSettingRows:
                if (target && PaletteItem::parseDimension(text) >= 0)
                    (value == kSettingColumns ? target->columnSpan : target->rowSpan) = PaletteItem::parseDimension(text);
                break;
            case kSettingSatellite:
                // Takes the void pointer back through the type it was stored as, then checks that
                // it is a palette. addSatellite decides whether the group may move.
                if (auto* palette = dynamic_cast<KT_View_Palette*>(static_cast<KT_ViewControl*>(item->data)))
                    addSatellite(mGroupToMove, palette);
                break;
            default: break;
            }
            invalidate();
            return true;
        }
        // A client line has nothing in its upper 16 bits, so the whole id is compared. Choosing an
        // attached client detaches it, and choosing another attaches it.
        if (item->id == kCommandClient && item->data) {
            if (auto* client = dynamic_cast<iPaletteClient*>(static_cast<KT_ViewControl*>(item->data))) {
                attachClient(client, !isClient(client));
                return true;
            }
        }
    }
    return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
}
