// The root view: edit background, grid and snapping, the bottom button strip,
// the root edit menu and the binding of the tool windows' setting cells.

#include "KT_RootView.h"

#include "KT_Context.h"
#include "KT_DisplayRecord.h"
#include "KT_EditCell.h"
#include "KT_GuiObject.h"
#include "KT_Log.h"
#include "KT_NumberText.h"
#include "KT_ViewMan.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One entry of the spacing menu. The menu item carries the entry's address as its data, so entries
// must outlive the menu.
struct GridChoice {
    float value;
    char text[8];
};

// 8px .. 32px in steps of one pixel.
const GridChoice* gridSpacingChoices()
{
    // Filled once, on the first call, and static because menu items point into it. Entry i stands
    // for 8 + i pixels: entry 0 reads "8px", entry 24 "32px".
    static GridChoice choices[25] = {};
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 25; ++i) {
            choices[i].value = float(8 + i);
            std::snprintf(choices[i].text, sizeof choices[i].text, "%dpx", 8 + i);
        }
        made = true;
    }
    return choices;
}

constexpr const char* kLabels[KT_RootView::kNumButtons] = { "Toggle EditMode", "Grid", "ColourLab", "ShapeLab",
    "Inspector", "Display", "XForm", "TreeView", "Cursors", "GraphicsLab" };
// Paired with kLabels by index, so both must be reordered together: button 1, "Grid", sends 'g'.
// 27 is the Escape character.
constexpr int32_t kKeys[KT_RootView::kNumButtons] = { 27, 'g', 'c', 's', 'i', 'd', 'x', 't', 'k', 'p' };

constexpr int32_t kFloatKinds[] = { 1 };
constexpr int32_t kIntKinds[] = { 0 };
constexpr KT_PortDescriptor kListeners[] = {
    { 0, "Gamma", 1, kFloatKinds },
    { 1, "FontGamma", 1, kFloatKinds },
    { 2, "FontWeight", 1, kFloatKinds },
    { 3, "FontRenderer", 1, kFloatKinds },
    { 4, "FontFace", 1, kFloatKinds },
    { 5, "GridSize", 1, kIntKinds },
};

enum Command { kShowGrid = 1, kGridSpacing = 2, kSave = 3, kToggleEditMode = 5, kCloning = 6, kHistory = 7,
    kLiveScale = 8, kFirstClick = 9, kKeyItem = 10 };

int tag(int command)
{
    // The command sits in the upper 16 bits and the kind in the lower ones: kSave gives (3 << 16)
    // | 5, or 0x30005. handleMenuItem takes the two apart again.
    return (command << 16) | KT_RootView::kMenuKindControlSpecific;
}

// Key texts the view manager turns into key events: "@" adds Command; 8 is Backspace.
struct KeyItem {
    const char* label;
    const char* key;
};
constexpr KeyItem kToolKeys[] = { { "Inspector", "i" }, { "ColurLab", "c" }, { "TreeView", "t" },
    { "Transform", "x" }, { "ShapeLab", "s" }, { "Cursors", "k" } };
constexpr KeyItem kEditKeys[] = { { "Undo", "@u" }, { "Redo", "@r" }, { "Delete Selection", "\b" }, { "+", "+" },
    { "-", "-" } };

} // namespace

const char cloningModeNames[19][32] = { "empty instance", "Param +1", "Param +2", "Param +3", "Param +4", "Param +5", "Param +6", "Param +7", "Param +8", "Param +9", "Param +10", "Param +11", "Param +12", "Param +13", "Param +14", "Param +15", "Param +16", "next Module", "eek" };

KT_RootView::KT_RootView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
    , buttonLabels(std::begin(kLabels), std::end(kLabels))
    , buttonKeys(std::begin(kKeys), std::end(kKeys))
{
    setName("root");
    mIsContainer = true;
    KT_ControlClassDescriptor d;
    d.numListeners = int32_t(std::size(kListeners));
    d.listenerDescriptors = kListeners;
    initSlots(d);
    // Never dragged or resized by a click in edit state; its edit background shows from the start.
    setEditState(getEditState() | kEditMode | kEditNotMovable | kEditNotResizable | kEditRootBit);
}

int KT_RootView::getEditSelectionCount() const
{
    // The lambda takes itself as a parameter so that it can recurse: the loop walks the siblings,
    // the call goes down to the children. Descendants of a selected control are still visited, and
    // kEditInsideSelected keeps them out of the sum, so a selected group with two such children
    // counts as 1.
    auto count = [](auto& self, const KT_ViewControl* c) -> int {
        int n = 0;
        for (; c; c = c->nextControl()) {
            const int state = c->getEditState();
            if ((state & kEditSelected) && !(state & kEditInsideSelected))
                ++n;
            n += self(self, c->firstChildControl());
        }
        return n;
    };
    return count(count, firstChildControl());
}

void KT_RootView::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    // Cases that break also reach the base class below; those that return end here.
    switch (message) {
    case 41:
        // No CONTROL line for the root, yet its listener connections belong to the skin.
        if (!(getEditState() & kEditMode))
            debugPrint("RootControl outputs properties anyway :-p");
        // For this message, data must be the open FILE to write to.
        outputProperties(static_cast<std::FILE*>(data));
        return;
    case kMessageToolWindowShown:
        bindToolCells();
        break;
    case kMessageToggleGrid:
        toggleGrid();
        break;
    case kMessageCellChanged:
        // The cloning mode lives in the view manager, so its cell is recognised by the address of
        // its storage and the value is passed on. The cells bound in bindToolCells point at fields
        // of this view, for which the redraw is enough.
        if (mView && data == mView->getCloningModeStorage())
            mView->setCloningMode(*static_cast<int32_t*>(data));
        invalidate();
        return;
    default:
        break;
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

void KT_RootView::listenerValueChanged(int, const void*)
{
    // Neither slot nor value is looked at: a change on any listener of kListeners just causes a
    // redraw.
    invalidate();
}

void KT_RootView::toggleGrid()
{
    showGrid = !showGrid;
    // The record is optional. Without a view or a record the grid still toggles and redraws, and
    // only the texts are left out.
    KT_DisplayRecord* record = mView ? mView->getDisplayRecord(0) : nullptr;
    if (record) {
        record->source = this;
        record->setName(showGrid ? "Grid ON" : "Grid OFF");
    }
    invalidate();
    if (record) {
        const std::string text = std::string("pix: ").append(KT_STD::DecimalText(gridSpacing, 0).view());
        record->setValue(text.c_str());
        mView->commitDisplayRecord(0, 1);
    }
}

void KT_RootView::bindToolCells()
{
    // Static, so that the names outlive this call should a cell keep the pointer.
    static const char onOff[2][32] = { "off", "on" };
    struct Row {
        const char* name;
        const char* label;
        int32_t* field;
        int minimum;
        int maximum;
        const char (*names)[32];
    };
    const Row rows[] = {
        { "*i*GridMenu", "Grid px", &gridSpacing, 8, 32, nullptr },
        { "*i*GridSwitch", "show Grid", &showGrid, 0, 1, onOff },
        { "*i*TF_x", nullptr, &transformX, -100, 100, nullptr },
        { "*i*TF_y", nullptr, &transformY, -100, 100, nullptr },
        { "*i*TF_w", nullptr, &transformW, 25, 400, nullptr },
        { "*i*TF_h", nullptr, &transformH, 25, 400, nullptr },
        { "*i*CloneArray", nullptr, &cloneArrayCount, 2, 16, nullptr },
    };
    // A name that finds no object, or one that is not an int cell, is passed over. The whole list
    // runs again each time a tool window is shown, so cells that appear later get bound then.
    for (const Row& row : rows)
        if (auto* cell = dynamic_cast<iEditIntCell*>(KT_GuiObject::findByName(this, row.name)))
            cell->bindInt(this, row.label, row.field, row.names, row.minimum, row.maximum);
}

int KT_RootView::buttonAt(vec2 p) const
{
    const int n = int(buttonKeys.size());
    if (n == 0)
        return -1;
    const KT_Rect& r = mBounds;
    // Rounded down to whole pixels: a width of 805 with ten buttons gives 80 each, and the last 5
    // pixels belong to no button. At 80 pixels from the left, buttons 0 and 1 both match and 0
    // wins.
    const float b = std::floor(r.w / float(n));
    // With a top of 0 and a height of 600, the strip covers y from 576 to 600, both included.
    if (p.y < r.y + r.h - kStripHeight || p.y > r.y + r.h)
        return -1;
    for (int i = 0; i < n; ++i) {
        const float left = r.x + float(i) * b;
        if (p.x >= left && p.x <= left + b)
            return i;
    }
    return -1;
}

bool KT_RootView::mouseDown(vec2 point, int)
{
    debugPrint("KT_RootView::mouseDown");
    const int button = buttonAt(point);
    if (button >= 0) {
        debugPrint("Yay: %s", buttonLabels[size_t(button)]);
        // A strip click takes the same path as the key press, with no modifiers.
        if (mView)
            mView->handleKeyEvent(buttonKeys[size_t(button)], 0);
    } else {
        sendMessage(0, kMessageBackgroundClick, 0, nullptr);
    }
    return false;
}

bool KT_RootView::performEditMenu(vec2 point, bool ownMenu)
{
    if (!mView)
        return true;
    KT_ViewMan* vm = mView;
    // Without ownMenu the items are added to a menu the caller has already begun and will pop up
    // itself; the true at the end then says nothing about a choice.
    if (ownMenu) {
        vm->beginMenu(this, point, kEditMenuTag);
        vm->addMenuItem(0, 0, "root", nullptr, 0, nullptr);
    }
    // Passes false because a menu is already begun at this point, so the base class items join it.
    KT_ViewControl::performEditMenu(point, false);
    auto check = [](bool on) { return KT_ViewMan::kFlagCheckable | (on ? KT_ViewMan::kFlagChecked : 0); };
    auto separator = [vm] { vm->addMenuItem(0, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr); };

    separator();
    vm->addMenuItem(0, tag(kShowGrid), "show Grid", nullptr, check(showGrid != 0), nullptr);
    const int spacing = vm->addSubMenu(0, "Grid Spacing", nullptr, false);
    const GridChoice* choices = gridSpacingChoices();
    // The exact float comparison works because both sides are small whole numbers. A spacing
    // inside 8..32 therefore checks exactly one entry.
    for (int i = 0; i < 25; ++i)
        vm->addMenuItem(spacing, tag(kGridSpacing), choices[i].text, nullptr,
            check(choices[i].value == float(gridSpacing)), const_cast<GridChoice*>(&choices[i]));
    vm->addMenuItem(0, tag(kHistory), "Construction History", nullptr, check(vm->getPropagation()), nullptr);
    vm->addMenuItem(0, tag(kLiveScale), "Live Scale", nullptr, check(vm->isResizeAllowed()), nullptr);
    vm->addMenuItem(0, tag(kFirstClick), "First Click", nullptr, check(vm->isFirstClickEnabled()), nullptr);
    separator();
    const int cloning = vm->addSubMenu(0, "Cloning", nullptr, false);
    // The address of the name is the item's data, and handleMenuItem finds the mode by that
    // address. Pass the table's own row here, not a copy of the text.
    for (int i = 0; i < kNumCloningModes; ++i)
        vm->addMenuItem(cloning, tag(kCloning), cloningModeNames[i], nullptr, check(i == vm->getCloningMode()),
            const_cast<char*>(cloningModeNames[i]));
    separator();
    if (vm->isEditMode()) {
        vm->addMenuItem(0, tag(kSave), "save changes", nullptr, 0, nullptr);
        separator();
        vm->addMenuItem(0, tag(kToggleEditMode), "check out", nullptr, 0, nullptr);
    } else {
        vm->addMenuItem(0, tag(kToggleEditMode), "back to edit", nullptr, 0, nullptr);
    }
    separator();
    for (const KeyItem& k : kToolKeys)
        vm->addMenuItem(0, tag(kKeyItem), k.label, nullptr, 0, const_cast<char*>(k.key));
    separator();
    for (const KeyItem& k : kEditKeys)
        vm->addMenuItem(0, tag(kKeyItem), k.label, nullptr, 0, const_cast<char*>(k.key));
    // Only the call that began the menu pops it up.
    if (ownMenu)
        return vm->popUpMenu(0, 0) != 0;
    return true;
}

bool KT_RootView::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // Index 0 counts as handled without a look at the item, which may be null.
    if (chosenIndex == 0)
        return true;
    // Items of another kind or another menu belong to the base class. The null checks here also
    // cover the uses of item and mView below.
    if (menuTag != kEditMenuTag || !item || (item->id & 0xffff) != kMenuKindControlSpecific || !mView)
        return KT_ViewControl::handleMenuItem(point, menuTag, chosenIndex, item);
    KT_ViewMan* vm = mView;
    switch ((item->id >> 16) & 0xffff) {
    // Flips the flag directly, so unlike toggleGrid it writes nothing to the display record.
    case kShowGrid:
        showGrid = !showGrid;
        invalidate();
        break;
    case kGridSpacing:
        if (item->data) {
            gridSpacing = int32_t(static_cast<const GridChoice*>(item->data)->value);
            // A new spacing with the grid hidden changes nothing on screen.
            if (showGrid)
                invalidate();
        }
        break;
    case kSave:
        vm->saveGuiScript();
        break;
    case kToggleEditMode:
        vm->setEditMode(!vm->isEditMode());
        break;
    case kCloning:
        for (int i = 0; i < kNumCloningModes; ++i) {
            // Compares addresses, not text; the matching row's index is the mode.
            if (item->data == cloningModeNames[i]) {
                debugPrint("cloning mode %s", cloningModeNames[i]);
                vm->setCloningMode(i);
                invalidate();
            }
        }
        break;
    case kHistory:
        vm->setPropagation(!vm->getPropagation());
        break;
    case kLiveScale:
        vm->setResizeAllowed(!vm->isResizeAllowed());
        break;
    case kFirstClick:
        vm->setFirstClickEnabled(!vm->isFirstClickEnabled());
        break;
    case kKeyItem:
        // The match on "i" only adds a log line. Each key text, this one included, goes out
        // through the message below.
        if (item->data && std::strcmp(static_cast<const char*>(item->data), "i") == 0)
            debugPrint("fake inspector i pressed");
        sendMessage(0, kMessageKeyText, 0, item->data);
        break;
    default:
        break;
    }
    return true;
}

void KT_RootView::drawOverlay(KT_Context* context)
{
    if (!(getEditState() & kEditMode))
        return;
    // The half-pixel inset centres the 1 pixel outline on pixels inside the bounds: bounds of 0,
    // 0, 100, 50 give 0.5, 0.5, 99, 49.
    const KT_Rect r { mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1, mBounds.h - 1 };
    context->setColourRGBA8(0xE0E0E0FF);
    context->fillRect(r);
    context->setColourRGBA8(0x0000FF60);
    context->strokeRect(r, 1.0f);
}

void KT_RootView::drawPostOverlay(KT_Context* context)
{
    // The spacing check also guards the divisions below against zero.
    if (!(getEditState() & kEditMode) || !showGrid || gridSpacing <= 0)
        return;
    const KT_Rect& r = mBounds;
    const float s = float(gridSpacing);
    const int columns = int(r.w / s);
    const int rows = int(r.h / s);
    // Every fourth line is drawn more opaque, which at a spacing of 20 marks each 80 pixels.
    auto colour = [context](int i) { context->setColourRGBA8(i % 4 == 0 ? 0xA080FF80 : 0xA080FF30); };
    for (int i = 1; i < columns; ++i) {
        colour(i);
        const float x = r.x + 0.5f + float(i) * s;
        context->drawLine({ x, r.y + 0.5f }, { x, r.y + r.h + 0.5f }, 1.0f);
    }
    for (int i = 1; i < rows; ++i) {
        colour(i);
        const float y = r.y + 0.5f + float(i) * s;
        context->drawLine({ r.x + 0.5f, y }, { r.x + r.w + 0.5f, y }, 1.0f);
    }
}

bool KT_RootView::snapToGrid(vec2 point, vec2& offset) const
{
    if (!showGrid || gridSpacing <= 0)
        return false;
    const float s = float(gridSpacing);
    bool snapped = false;
    // The remainder keeps the sign of the coordinate. With a spacing of 20, x = 47 leaves 7 and
    // the offset -7 leads to 40; x = 50 leaves 10 and does not snap; x = -3 leaves -3 and the
    // offset 3 leads to 0. At a spacing of 8 the remainder is below 8 for any point, so each one
    // snaps.
    const float rx = point.x - std::trunc(point.x / s) * s;
    if (std::fabs(rx) < 8.0f) {
        offset.x = -rx;
        snapped = true;
    }
    // The axes are independent: when only one snaps, the other part of offset keeps what the
    // caller put there, so it must be set before the call.
    const float ry = point.y - std::trunc(point.y / s) * s;
    if (std::fabs(ry) < 8.0f) {
        offset.y = -ry;
        snapped = true;
    }
    return snapped;
}
