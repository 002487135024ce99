// The module grid under the user's hands: presses that select and drive the racks, drags that move or swap
// modules, double clicks that switch them, the slot and install menus with their commands, the module
// selector's choice and the drops of module names and module presets.

#include "KT_View_Grid.h"

#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_PresetCompatibility.h"
#include "KT_PresetListBase.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Rack.h"
#include "KT_View_StackedRack.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

using Coord = GridStructure::ModuleCoord;
// The default coordinate stands for no cell. Assigning it to the pressed, hover, pending or anchor
// coordinate clears that state.
constexpr Coord kNone {};
// The modifiers are single bits, so they can be combined with | and masked out one by one.
constexpr int kShift = 1;
constexpr int kControl = 2;
constexpr int kOption = 4;
constexpr int kCommand = 8;

/** A module's first short name, read within its field. */
std::string shortNameOf(const KT_ModuleInfo& info)
{
    // The limit by field size matters when a name fills its field and leaves no terminating zero.
    return std::string(info.shortNames, strnlen(info.shortNames, sizeof info.shortNames));
}

// The display name serves as the key for the preset list, while modules in the grid are matched by
// short name.
std::string displayNameOf(const KT_ModuleInfo& info)
{
    return std::string(info.displayName, strnlen(info.displayName, sizeof info.displayName));
}

int truncated(float value, int count)
{
    // Truncation toward zero, then into the grid; a point far outside (or not a number) lands on an edge.
    const float t = std::trunc(value);
    // Written as a negated comparison so that a NaN, which fails every comparison, is caught
    // together with the negative values.
    if (!(t >= 0))
        return 0;
    // With a count of 4, 2.7 gives 2 and 9.1 gives 3. The conversion to int is reached only below
    // count, so a huge value cannot overflow it. A count of 0 would give -1, which is why callers
    // check numSlots first.
    return t >= float(count) ? count - 1 : int(t);
}

} // namespace

// Hit test ----------------------------------------------------------------------------------------------

Coord KT_View_Grid::cellAtPoint(vec2 point) const
{
    // Counting starts half a gap before the first module, so a point in the gap just before that
    // module still belongs to it. Points outside the grid are drawn to the nearest edge cell.
    const float lane = (point.x - mBounds.x - (marginH - distanceH * 0.5f)) / lanePitch();
    const float slot = (point.y - mBounds.y - (marginV - distanceV * 0.5f)) / slotPitch();
    return { truncated(slot, grid.numSlots), truncated(lane, grid.numLanes) };
}

// For cells inside the grid this equals moduleOrigin, so the grab offset measured from it fits the
// place where the module is drawn.
vec2 KT_View_Grid::cellCorner(Coord cell) const
{
    return { mBounds.x + marginH + float(cell.lane) * lanePitch(),
        mBounds.y + marginV + pinWidth + float(cell.slot) * slotPitch() };
}

// Mouse -------------------------------------------------------------------------------------------------

bool KT_View_Grid::mouseDown(vec2 point, int modifiers)
{
    // A movement left over from an earlier drag would keep mouseUp from treating this press as a
    // click.
    dragMoved = false;
    lastMousePoint = point;
    // No slot to press (the hit test would answer slot -1).
    if (grid.numSlots < 1)
        return false;
    const Coord cell = cellAtPoint(point);
    const vec2 corner = cellCorner(cell);
    // draw subtracts this offset from the mouse position, so the floating module keeps the spot
    // where it was grabbed under the pointer.
    grabOffset = { point.x - corner.x, point.y - corner.y };
    GridStructure::Object& record = *grid.getObject(cell);
    const std::string name = record.getName();
    // The plain press on an active module. It also sets the anchor from which a later Shift press
    // selects a range, and drops the group highlight so that its frames disappear.
    auto pressActive = [&] {
        setRackState(name, 2);
        selectModule(name, false);
        anchorCoord = cell;
        updateClients(cell.lane);
        groupHighlight.reset();
        return true;
    };
    // Used by the paths that must not begin a drag. If pressedCoord stayed set, draw would go on
    // showing a floating module.
    auto endPress = [this] {
        pressedCoord = kNone;
        hoverCoord = kNone;
    };
    // In a single lane modifiers play no part and no menu opens. An inactive module can still be
    // pressed and dragged; it just isn't selected.
    if (grid.numLanes == 1) {
        pressedCoord = cell;
        return (record.flags & KT_GridFlags::kActive) ? pressActive() : true;
    }
    KT_View_ModuleSelector* selector = clientModuleSelector.get();
    if (record.isEmpty() || (record.flags & KT_GridFlags::kHidden)) {
        // Control always opens the install menu on a free cell. Without a module selector, the
        // menu is the only way to install there, so a plain press opens it too.
        if ((modifiers & kControl) || !selector) {
            const int result = showInstallModuleMenu(cell, point, unsigned(modifiers));
            endPress();
            return result != 0;
        }
        // A selector opened for dragging stays as it is, and a press on a free cell does nothing.
        if (selector->state == KT_View_ModuleSelector::kDrag) {
            endPress();
            return false;
        }
        // Pressing the waiting cell again cancels the installation.
        if (pendingCoord == cell) {
            pendingCoord = kNone;
            selector->hideAnimated();
        } else {
            // If another cell was already waiting, the selector is on show and only the target
            // changes. Press slot 2, then slot 3: the selector opens once, and the module goes to
            // slot 3.
            const bool wasPending = pendingCoord != kNone;
            pendingCoord = cell;
            if (!wasPending) {
                selector->state = KT_View_ModuleSelector::kInstall;
                selector->showAnimated();
            }
        }
        invalidate();
        endPress();
        return false;
    }
    pressedCoord = cell;
    if (modifiers & kControl) {
        const int result = showSlotMenu(cell, point, unsigned(modifiers));
        endPress();
        return result != 0;
    }
    invalidate();
    // Option is masked out, so pressing with it acts like a plain press.
    const int keys = modifiers & ~kOption;
    if (keys == 0)
        return (record.flags & KT_GridFlags::kActive) ? pressActive() : true;
    // Control was dealt with above. Command toggles one module, with or without Shift; Shift alone
    // selects a range. Both end the press, so a modified press never drags.
    if (keys == kCommand || keys == (kCommand | kShift))
        toggleSelection(cell);
    else if (keys == kShift)
        selectRange(cell);
    endPress();
    return false;
}

void KT_View_Grid::mouseDrag(vec2 point, int)
{
    lastMousePoint = point;
    if (grid.numSlots < 1)
        return;
    hoverCoord = cellAtPoint(point);
    // The mark is never taken back during the drag. Leaving the cell and coming back therefore
    // does not count as a click in mouseUp.
    if (hoverCoord != pressedCoord)
        dragMoved = true;
    invalidate();
}

void KT_View_Grid::mouseUp(vec2 point, int)
{
    using namespace KT_GridFlags;
    lastMousePoint = point;
    GridStructure::Object* pressed = grid.numSlots >= 1 ? grid.getObject(pressedCoord) : nullptr;
    // Besides a missing record, this rejects rows outside the grid, so releasing the mouse after a
    // press that was ended early changes nothing but the drag state.
    if (!pressed || pressedCoord.slot < 0 || pressedCoord.slot >= grid.numSlots) {
        pressedCoord = kNone;
        hoverCoord = kNone;
        dragMoved = false;
        return;
    }
    const Coord target = cellAtPoint(point);
    // Only an unmoved click on a module with kClickToggle switches it. The rack state, the
    // selection and the flag change together, and the commit below passes the flag on.
    if ((pressed->flags & kClickToggle) && target == pressedCoord && !dragMoved) {
        const std::string name = pressed->getName();
        if (pressed->flags & kActive) {
            setRackState(name, 0);
            deselectModule(name);
            pressed->flags &= ~kActive;
        } else {
            setRackState(name, 1);
            selectModule(name, true);
            pressed->flags |= kActive;
        }
    }
    if (grid.numLanes == 1) {
        // The objects between the two slots close the gap the moved one leaves, keeping their order.
        auto at = [this](int slot) { return grid.objects.begin() + slot * GridStructure::kMaxLanes; };
        const int from = pressedCoord.slot;
        const int to = target.slot;
        std::vector<GridStructure::Object> lane;
        for (int s = 0; s < grid.numSlots; ++s)
            lane.push_back(*at(s));
        // With A B C D, moving slot 0 to 2 gives B C A D, and moving slot 3 to 1 gives A D B C. If
        // both slots are equal, nothing is rotated.
        if (from < to)
            std::rotate(lane.begin() + from, lane.begin() + from + 1, lane.begin() + to + 1);
        else if (to < from)
            std::rotate(lane.begin() + to, lane.begin() + from, lane.begin() + from + 1);
        for (int s = 0; s < grid.numSlots; ++s)
            *at(s) = lane[size_t(s)];
    } else if (target != pressedCoord) {
        // With several lanes the two cells simply trade records, whether or not the target holds a
        // module.
        std::swap(*pressed, *grid.getObject(target));
    }
    // This has to be read after the move, when the target cell holds the dragged module.
    GridStructure::Object& landed = *grid.getObject(target);
    // kInputASame ties input A to the module's own lane, so the channel bit is set again for the
    // lane it landed in: lane 2 gives 0x400.
    if (landed.flags & kInputASame)
        landed.flags = (landed.flags & ~kInputAChannel) | (0x100u << target.lane);
    commit();
    pressedCoord = kNone;
    hoverCoord = kNone;
    dragMoved = false;
}

void KT_View_Grid::doubleClick(vec2 point, int modifiers)
{
    lastMousePoint = point;
    // The negated comparisons also reject NaN sizes, and they keep the divisions below from
    // dividing by zero.
    if (grid.numSlots < 1 || !(mBounds.w > 0) || !(mBounds.h > 0))
        return;
    // Here the whole area is divided evenly, without margins or pitches as in cellAtPoint: at 250
    // of a width of 400 with 4 lanes, the value 2.5 gives lane 2.
    const int lane = truncated((point.x - mBounds.x) * float(grid.numLanes) / mBounds.w, grid.numLanes);
    const int slot = truncated((point.y - mBounds.y) * float(grid.numSlots) / mBounds.h, grid.numSlots);
    toggleModule(*grid.getObject({ slot, lane }), (modifiers & kCommand) != 0);
}

// Selection ---------------------------------------------------------------------------------------------

void KT_View_Grid::selectRange(Coord cell)
{
    if (!multiselection)
        return;
    // Without an anchor the range is the cell itself.
    const Coord anchor = anchorCoord == kNone ? cell : anchorCoord;
    // The smaller and larger coordinates are sorted out first, so the rectangle works in every
    // direction. Anchor slot 3, lane 0 and cell slot 1, lane 2 cover slots 1 to 3 in lanes 0 to 2.
    for (int s = std::min(anchor.slot, cell.slot); s <= std::max(anchor.slot, cell.slot); ++s)
        for (int l = std::min(anchor.lane, cell.lane); l <= std::max(anchor.lane, cell.lane); ++l) {
            const GridStructure::Object* o = grid.getObject({ s, l });
            // Inactive modules inside the rectangle are passed over, and those already selected
            // are not selected a second time.
            if (o && (o->flags & KT_GridFlags::kActive) && !isSelected(o->getName()))
                selectModule(o->getName(), true);
        }
    // The range's end becomes the new anchor, so the next Shift press starts from here.
    anchorCoord = cell;
    updateClients(cell.lane);
}

void KT_View_Grid::toggleSelection(Coord cell)
{
    const GridStructure::Object& o = *grid.getObject(cell);
    // An inactive module leaves the selection unchanged, but the clients are still updated for its
    // lane.
    if (o.flags & KT_GridFlags::kActive) {
        if (isSelected(o.getName())) {
            deselectModule(o.getName());
        } else {
            selectModule(o.getName(), true);
            // The anchor moves only when a module is added; removing one leaves it where it was.
            anchorCoord = cell;
        }
    }
    updateClients(cell.lane);
}

// Installing --------------------------------------------------------------------------------------------

void KT_View_Grid::installModuleAt(GridStructure::Object& record, Coord cell)
{
    using namespace KT_GridFlags;
    if (grid.numSlots < 1)
        return;
    // A coordinate outside the grid is brought to the nearest cell, so the empty coordinate's slot
    // -1 becomes slot 0.
    const int lane = std::clamp(cell.lane, 0, grid.numLanes - 1);
    const int slot = std::clamp(cell.slot, 0, grid.numSlots - 1);
    GridStructure::Object& target = *grid.getObject({ slot, lane });
    // Both records are copied before either is written, because the module may already sit in the
    // target cell.
    GridStructure::Object moved = record;
    // The module becomes visible and active, and its input A is set to the lane it lands in: lane
    // 1 gives 0x200. The other flags stay with it.
    moved.flags = (record.flags & ~(kActive | kHidden | kInputAChannel)) | kActive | (0x100u << lane);
    const GridStructure::Object former = target;
    // The displaced record goes to the place the module came from, with its flags unchanged. The
    // target is written last, so if both are the same cell the new flags win.
    record = former;
    target = moved;
    const std::string name = moved.getName();
    commit();
    selectModule(name, false);
}

void KT_View_Grid::moduleChosen(int index)
{
    if (KT_View_ModuleSelector* selector = clientModuleSelector.get()) {
        // Only a selector opened for an installation is closed. One opened for dragging stays,
        // ready for the next module.
        if (selector->state == KT_View_ModuleSelector::kInstall)
            selector->hideAnimated();
        KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
        const KT_ModuleInfo* info = index >= 0 && vi ? vi->getModuleInfo(index) : nullptr;
        if (info) {
            const std::string name = shortNameOf(*info);
            // Every record is searched, not just hidden ones, so choosing a module that is already
            // visible moves it to the waiting cell.
            const auto found = std::find_if(grid.objects.begin(), grid.objects.end(),
                [&](const GridStructure::Object& o) { return !o.isEmpty() && o.getName() == name; });
            if (found != grid.objects.end())
                installModuleAt(*found, pendingCoord);
        }
    }
    // Cleared even if nothing was installed. Otherwise the next press on that cell would be taken
    // as a cancellation.
    pendingCoord = kNone;
    invalidate();
}

// Menus -------------------------------------------------------------------------------------------------

int KT_View_Grid::showSlotMenu(Coord cell, vec2 point, unsigned modifiers)
{
    using namespace KT_GridFlags;
    if (!mView || !grid.getObject(cell))
        return 0;
    GridStructure::Object& record = *grid.getObject(cell);
    // A copy taken while the menu is built; it decides which entries appear and which are checked.
    const uint32_t flags = record.flags;
    KT_Menu::Menu menu(mView, 0);
    const int lanes = grid.numLanes;
    auto channels = [&](int input, const char* prefix) {
        std::array<std::string, 4> texts;
        for (int j = 0; j < 4; ++j)
            texts[size_t(j)] = fmt::format("{} {}", prefix, j + 1);
        addChannelMenu(menu, lanes, input, cell.lane, texts, record);
        menu.addSeparator();
    };
    // With one lane there is no channel to choose, and modules with four inputs or none get no
    // channel entries either. The number 0 or 1 tells addChannelMenu whether the first input or
    // the second input or side chain is meant.
    if (lanes >= 2 && !(flags & kNoInput)) {
        if (flags & kTwoInputs) {
            channels(0, "InputA");
            channels(1, "InputB");
        } else if (!(flags & kFourInputs)) {
            channels(0, "Input");
            if (flags & kSideChain)
                channels(1, "SideChain");
        }
    }
    // The record is found again by its cell when chosen: a block taken meanwhile replaces the copy's records.
    menu.addAction("active", false, [this, cell] {
        if (GridStructure::Object* o = grid.getObject(cell))
            toggleModule(*o, false);
    })->setChecked((flags & kActive) != 0);
    if (!(flags & kHidden)) {
        menu.addSeparator();
        menu.addAction("remove", false, [this, cell] {
            if (GridStructure::Object* o = grid.getObject(cell))
                hideModule(*o);
        });
    }
    if (clientStackedRack) {
        // Two groups of three choices, each checked while its member holds the choice's number.
        auto choices = [&](std::array<const char*, 3> texts, int32_t KT_View_Grid::*member) {
            menu.addSeparator();
            for (int i = 0; i < 3; ++i)
                menu.addAction(texts[size_t(i)], true, [this, member, i] {
                    this->*member = i;
                    updateClients(currentLane);
                })->setChecked(this->*member == i);
        };
        choices({ "Show all Modules", "Show Modules in Lane", "Show Modules of Selection" }, &KT_View_Grid::viewMode);
        choices({ "Modulators unsorted", "Modulators Alpha. order", "Modulators View order" },
            &KT_View_Grid::modulatorOrder);
        // The entry follows the selector's state: hidden offers to show it, kDrag offers to hide
        // it. While it is open for an installation, neither appears.
        if (KT_View_ModuleSelector* selector = clientModuleSelector.get()) {
            if (selector->state == KT_View_ModuleSelector::kHidden) {
                menu.addSeparator();
                menu.addAction("Show Module Selector", true, [this] {
                    if (KT_View_ModuleSelector* s = clientModuleSelector.get()) {
                        // The state is set before the selector is shown, as in mouseDown. kDrag is
                        // what makes mouseDown leave presses on free cells alone.
                        s->state = KT_View_ModuleSelector::kDrag;
                        s->showAnimated();
                    }
                });
            } else if (selector->state == KT_View_ModuleSelector::kDrag) {
                menu.addSeparator();
                menu.addAction("Hide Module Selector", true, [this] {
                    if (KT_View_ModuleSelector* s = clientModuleSelector.get())
                        s->hideAnimated();
                });
            }
        }
        menu.addSeparator();
        // The text goes through "%s" because a percent sign in a module name would otherwise be
        // read as a format.
        menu.addAction("Dump DSP Modules", true, [this] { debugPrint("%s", dumpModulators().c_str()); });
    }
    return mView->showMenuAt(point, int(modifiers), std::move(menu));
}

std::string KT_View_Grid::dumpModulators()
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    std::string text = "Dump DSP Modules:";
    for (int s = 0; s < grid.numSlots; ++s)
        for (int l = 0; l < grid.numLanes; ++l) {
            const GridStructure::Object& o = *grid.getObject({ s, l });
            if (o.isEmpty() || (o.flags & KT_GridFlags::kHidden))
                continue;
            std::vector<std::string> modulators;
            // A module without info is still listed, just with no modulators after the colon.
            if (const KT_ModuleInfo* info = vi ? vi->findModuleInfo(o.getName().c_str()) : nullptr)
                collectModulators(info->moduleIndex, modulators, std::nullopt);
            text += fmt::format("\n{} [{}, {}]{}:", o.getName(), s, l,
                (o.flags & KT_GridFlags::kActive) ? "" : " (off)");
            for (const std::string& m : modulators)
                text += " " + m;
        }
    return text;
}

int KT_View_Grid::showInstallModuleMenu(Coord cell, vec2 point, unsigned modifiers)
{
    if (!mView)
        return 0;
    KT_View_Interface* vi = mView->getViewInterface();
    struct Candidate {
        // The module index, by which the menu is sorted.
        int key;
        // A position in grid.objects, not a pointer, so the action looks up the record at the
        // moment it is chosen.
        size_t record;
    };
    std::vector<Candidate> candidates;
    // All stored records are searched, also those beyond the visible slots and lanes, since a
    // hidden module may lie there.
    for (size_t i = 0; i < grid.objects.size(); ++i) {
        const GridStructure::Object& o = grid.objects[i];
        if (o.isEmpty() || !(o.flags & KT_GridFlags::kHidden))
            continue;
        if (const KT_ModuleInfo* info = vi ? vi->findModuleInfo(o.getName().c_str()) : nullptr)
            candidates.push_back({ info->moduleIndex, i });
    }
    // Records with equal keys keep their order in the grid.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
    KT_Menu::Menu menu(mView, 0);
    for (const Candidate& c : candidates)
        menu.addAction(grid.objects[c.record].getName(), true,
            [this, record = c.record, cell] { installModuleAt(grid.objects[record], cell); });
    return mView->showMenuAt(point, int(modifiers), std::move(menu));
}

bool KT_View_Grid::handleSlotCommand(const KT_MenuItem* item)
{
    using namespace KT_GridFlags;
    // The id holds two numbers: the command in the low 16 bits and the choice in the upper 16.
    const int command = item ? item->id & 0xFFFF : 0;
    auto* record = item ? static_cast<GridStructure::Object*>(item->data) : nullptr;
    // Only a record of this grid is edited: the item's data is a pointer from outside.
    const auto index = record ? record - grid.objects.data() : -1;
    if (command != kCommandSlot || index < 0 || index >= std::ssize(grid.objects)) {
        pressedCoord = kNone;
        return true;
    }
    GridStructure::Object& o = grid.objects[size_t(index)];
    // The unsigned shift brings no sign bits down, so v lies between 0 and 65535.
    const int v = int(uint32_t(item->id) >> 16);
    // If no cell is pressed, the lane follows from the record's position, because each slot takes
    // up kMaxLanes entries.
    const int ownLane = pressedCoord.lane >= 0 ? pressedCoord.lane : int(index % GridStructure::kMaxLanes);
    // Values below the lane count choose a fixed channel and end the tie to the own lane. With 4
    // lanes, 2 sets 0x400, while 4, the lane count itself, restores the tie.
    if (v >= 0 && v < grid.numLanes) {
        o.flags = (o.flags & ~(kInputAChannel | kInputASame)) | (0x100u << v);
        commit();
    } else if (v == grid.numLanes) {
        o.flags = (o.flags & ~kInputAChannel) | kInputASame | (0x100u << std::clamp(ownLane, 0, 3));
        commit();
    } else if (v >= 50 && v <= 53) {
        // Only the four lanes: a larger value would shift past the 4-bit channel field.
        o.flags = (o.flags & ~kInputBChannel) | (0x4000u << (v - 50));
        commit();
    } else if (v == 10) {
        o.flags = (o.flags & ~kActive) | kHidden;
        commit();
    } else if (v == 11) {
        toggleModule(o, false);
    } else if (v >= 100 && grid.numLanes > 0) {
        installModuleAt(o, { (v - 100) / grid.numLanes, (v - 100) % grid.numLanes });
    }
    pressedCoord = kNone;
    return true;
}

// Drops -------------------------------------------------------------------------------------------------

namespace {

bool onePresetFile(KT_DragDrop::Session* session)
{
    KT_Clipboard::Query query;
    query.kind = KT_Clipboard::kFileKind;
    query.types = { KT_Clipboard::kModulePreset };
    // Several presets at once are turned down, since one cell can take only one.
    return session->getClipboard().countItems(query) == 1;
}

/** A dragged module preset over a visible module: the module, its preset list, the file and how the file
    scans for that list. */
struct PresetDrop {
    const KT_ModuleInfo* info = nullptr;
    // Borrowed from the view interface. In a drop that presetDropOnto returns, info and list are
    // both set.
    KT_PresetListBase* list = nullptr;
    std::string path;
    // The callers test for 0, which makes them treat the drop as a module replacement; other
    // values just load the preset.
    int kind = -1;
};

std::optional<PresetDrop> presetDropOnto(KT_ViewMan* viewMan, KT_DragDrop::Session* session,
    const GridStructure::Object& record)
{
    KT_View_Interface* vi = viewMan ? viewMan->getViewInterface() : nullptr;
    // A hidden record shows no module in its cell, so there is nothing to load the preset into.
    if (!vi || (record.flags & KT_GridFlags::kHidden))
        return std::nullopt;
    PresetDrop drop;
    drop.info = vi->findModuleInfo(record.getName().c_str());
    drop.list = drop.info ? vi->getModulePresetList(displayNameOf(*drop.info).c_str()) : nullptr;
    const std::optional<KT_Clipboard::Path> path = session->getClipboard().getPath(KT_Clipboard::kModulePreset);
    if (!drop.list || !path)
        return std::nullopt;
    drop.path = path->string();
    const auto& plugin = viewMan->getPluginInfo();
    const std::string product(plugin.sub, strnlen(plugin.sub, sizeof plugin.sub));
    // This scan runs on each drag update over a suitable module and once more at the drop, so its
    // cost is felt while dragging.
    drop.kind = KT_Parser::scanFileForProduct(drop.path, product, drop.list->getShortName(), false, true).kind;
    return drop;
}

} // namespace

KT_DragDrop::DropFeedback KT_View_Grid::dragUpdated(KT_DragDrop::Session* session)
{
    // Returned unchanged wherever the drag is not accepted.
    KT_DragDrop::DropFeedback feedback;
    if (!session || grid.numSlots < 1)
        return feedback;
    const vec2 point { session->getX(), session->getY() };
    if (const std::optional<std::string> dragged = session->getClipboard().getString(KT_Clipboard::kShortModuleName)) {
        // Without a module selector nothing would install the name: the drop is refused, so is the hover.
        if (!clientModuleSelector)
            return feedback;
        // Kept between calls: when a module name is dropped, handleDrop installs at this cell and
        // does not work out the position again.
        pendingCoord = cellAtPoint(point);
        const GridStructure::Object& o = *grid.getObject(pendingCoord);
        session->selectOperation(feedback, KT_DragDrop::kOperationGeneric, false);
        feedback.validItems = 1;
        if (o.flags & KT_GridFlags::kHidden) {
            feedback.text = "Install Module {module}";
            feedback.argument = *dragged;
            feedback.argumentName = "module";
        } else {
            feedback.text = fmt::format("Replace Module {} with {}", o.getName(), *dragged);
        }
        invalidate();
        return feedback;
    }
    if (!onePresetFile(session))
        return feedback;
    pendingCoord = cellAtPoint(point);
    const GridStructure::Object& o = *grid.getObject(pendingCoord);
    if (const std::optional<PresetDrop> drop = presetDropOnto(mView, session, o)) {
        session->selectOperation(feedback, KT_DragDrop::kOperationGeneric, false);
        feedback.validItems = 1;
        // The file name is shown without folder and extension: "Warm.ext" appears as "Load preset
        // Warm".
        feedback.text = drop->kind != 0
            ? fmt::format("Load preset {}", KT_Clipboard::Path(drop->path).stem().string())
            : fmt::format("Replace Module {} with {}", o.getName(), "module");
    }
    invalidate();
    return feedback;
}

void KT_View_Grid::dragExited(KT_DragDrop::Session*)
{
    // Once the drag has left, no cell may stay marked, or the next press there would count as a
    // cancellation in mouseDown.
    pendingCoord = kNone;
}

bool KT_View_Grid::handleDrop(KT_DragDrop::Session* session)
{
    if (!session || grid.numSlots < 1 || !mView)
        return false;
    KT_View_Interface* vi = mView->getViewInterface();
    if (const std::optional<std::string> dragged = session->getClipboard().getString(KT_Clipboard::kShortModuleName)) {
        const KT_ModuleInfo* info = vi ? vi->findModuleInfo(dragged->c_str()) : nullptr;
        // Without a module selector the name would only hide the cell's module in this copy, never committed:
        // the copy would part from the engine's.
        if (!info || !clientModuleSelector)
            return false;
        // Hiding comes first, because moduleChosen swaps this record into the dropped module's old
        // place and commits. The replaced module then arrives there hidden and is offered again by
        // the install menu.
        if (GridStructure::Object* o = grid.getObject(pendingCoord); o && (o->flags & KT_GridFlags::kActive))
            o->flags = (o->flags & ~KT_GridFlags::kActive) | KT_GridFlags::kHidden;
        moduleChosen(info->moduleIndex);
        return true;
    }
    if (!onePresetFile(session))
        return false;
    // Unlike a module name, a preset takes its cell from the drop position itself.
    pendingCoord = cellAtPoint({ session->getX(), session->getY() });
    GridStructure::Object& o = *grid.getObject(pendingCoord);
    if (const std::optional<PresetDrop> drop = presetDropOnto(mView, session, o)) {
        // A preset of the cell's own module replaces the module afresh first; that needs the selector's
        // install, else the hide would stay in this copy only.
        if (drop->kind == 0 && clientModuleSelector) {
            if (o.flags & KT_GridFlags::kActive)
                o.flags = (o.flags & ~KT_GridFlags::kActive) | KT_GridFlags::kHidden;
            // The install finds the module by name, clears the hidden flag just set, commits and
            // selects it. It has to come before loadPath, so that the preset is loaded after the
            // module has been replaced.
            moduleChosen(drop->info->moduleIndex);
        }
        drop->list->loadPath(drop->path);
    }
    invalidate();
    return false;
}
