// The module grid's model: the checked copy of the grid block, routing, selection, the client racks with
// their modulator list, and the edits that change a record and send the block back.

#include "KT_View_Grid.h"

#include "KT_EditorControlSetup.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Rack.h"
#include "KT_View_StackedRack.h"
#include "KT_parameter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Keeps an editable copy of the grid block and keeps the client controls in step with it. A block
// enters through setParameterValue, which checks it, copies it into grid, and reports module
// states to the rack and the view interface before it refreshes the client lists. Edits go the
// other way: they change a record in grid, send any selection notices, and end in commit, which
// serialises the whole copy. Selection is held by module name, not by position, so it survives a
// new layout. The flag helpers decode the routing bits that findSource, the channel menu and the
// dump rely on.
constexpr int32_t kGridKinds[] = { KT_View_Grid::kParameterType };
constexpr KT_PortDescriptor kPorts[] = { { 0, "Grid Structure", 1, kGridKinds } };
constexpr char kColourNames[][32] = { "Background", "Border", "Dot", "Line", "Text", "Moduleback", "Moduleborder",
    "Moduleshade", "ModuleSelect", "TextSelect", "TextOff", "ModulebackOff", "SideChainLine", "LineOff", "Number",
    "NumberSelected", "NumberOff", "Line Ch 1", "Line Ch 2", "Line Ch 3", "Line Ch 4" };
constexpr char kGraphicNames[][32] = { "Background", "Module", "Module Selected", "Module Off", "Module Off Selected",
    "Module Empty", "Module Empty Selected", "Pin Input", "Pin Output", "Module Group 1", "Module Group 2",
    "Module Group 3", "Module Group 4" };
constexpr int kModulatorNameLength = 31;

// Copies the bytes instead of casting the pointer, so the block needs no particular alignment. The
// value is taken in the machine's own byte order, as write stores it.
int32_t readInt(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// Flags -------------------------------------------------------------------------------------------------

namespace KT_GridFlags {

int numInputs(uint32_t flags)
{
    // The order of the tests is the precedence: no input beats two inputs, and two beats four.
    // Flags 0xa00000, with both count bits set, therefore give 2.
    if (flags & kNoInput)
        return 0;
    if (flags & kTwoInputs)
        return 2;
    if (flags & kFourInputs)
        return 4;
    return 1;
}

int numOutputs(uint32_t flags)
{
    // The two bits hold the count minus one: 0x3000000 gives 4 and a clear field gives 1.
    // kNoOutput overrides whatever they hold.
    return (flags & kNoOutput) ? 0 : int((flags >> kNumOutputsBit) & 3) + 1;
}

int channelLane(uint32_t field)
{
    switch (field) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    // An empty field or one with several bits set, such as 3, names no single lane.
    default: return -1;
    }
}

int inputSourceLane(uint32_t flags, int input)
{
    // A four-input module reads one lane per pin, so the pin number is the lane and the channel
    // fields are ignored. The number comes back unchecked; callers keep it within 0..3.
    if (flags & kFourInputs)
        return input;
    if (input == 0)
        return channelLane((flags & kInputAChannel) >> 8);
    // Input B's field starts at bit 14: 0x8000 shifts down to 2, which is lane 1.
    if (input == 1)
        return channelLane((flags & kInputBChannel) >> 14);
    return -1;
}

// The side chain has no field of its own; it shares input B's, so changing B's channel moves the
// side chain as well.
int sideChainSourceLane(uint32_t flags)
{
    return channelLane((flags & kInputBChannel) >> 14);
}

} // namespace KT_GridFlags

// The block -----------------------------------------------------------------------------------------------

std::string GridStructure::Object::getName() const
{
    return std::string(name, strnlen(name, kNameBytes));
}

void GridStructure::Object::setName(const std::string& text)
{
    // Clearing all 8 bytes first removes the tail of a longer old name and leaves the last byte
    // zero. Longer text is cut to 7 bytes: "Modulator" is stored as "Modulat".
    std::memset(name, 0, kNameBytes);
    std::memcpy(name, text.data(), std::min<size_t>(text.size(), kNameBytes - 1));
}

const GridStructure::Object* GridStructure::getObject(ModuleCoord c) const
{
    if (c.lane < 0 || c.lane >= kMaxLanes)
        return nullptr;
    if (c.slot == -1)
        return &inputRow[size_t(c.lane)];
    // This must come before the range check: with 16 slots the output row is slot 16, which that
    // check would reject.
    if (c.slot == numSlots)
        return &outputRow[size_t(c.lane)];
    if (c.slot < 0 || c.slot >= kMaxSlots)
        return nullptr;
    // Records run lane by lane within a slot, so slot 2, lane 3 is record 2 * 4 + 3 = 11.
    return &objects[size_t(c.slot * kMaxLanes + c.lane)];
}

GridStructure::Object* GridStructure::getObject(ModuleCoord c)
{
    return const_cast<Object*>(static_cast<const GridStructure*>(this)->getObject(c));
}

// Gives the two edge rows flags that let them pass through the same routing helpers as real
// modules. An input-row record has one output; an output-row record has none and reads its own
// lane, so lane 2 gets channel bit 0x400. Their names stay empty.
void GridStructure::makePseudoRows()
{
    using namespace KT_GridFlags;
    for (int l = 0; l < kMaxLanes; ++l) {
        inputRow[size_t(l)].flags = kActive | kNoInput;
        outputRow[size_t(l)].flags = kActive | kNoOutput | kInputASame | (0x100u << l);
    }
}

bool GridStructure::read(const uint8_t* block, std::string* error)
{
    const int32_t lanes = readInt(block + 4);
    const int32_t slots = readInt(block + 8);
    if (uint32_t(readInt(block)) != kTag) {
        if (error)
            *error = "not a grid block";
        return false;
    }
    // Counts past the 64 records would let routing and drawing reach outside the block.
    if (lanes < 1 || lanes > kMaxLanes || slots < 0 || slots > kMaxSlots) {
        if (error)
            *error = fmt::format("counts out of range: {} lanes, {} slots", lanes, slots);
        return false;
    }
    tag = kTag;
    numLanes = lanes;
    numSlots = slots;
    // All 64 records are taken, including those outside the counts, so write can hand them back
    // unchanged. Record 63 starts at 12 + 63 * 12 = 768 and ends at byte 780, the block's size.
    for (size_t i = 0; i < objects.size(); ++i) {
        const uint8_t* p = block + kObjectsOffset + i * kObjectBytes;
        std::memcpy(objects[i].name, p, kNameBytes);
        std::memcpy(&objects[i].flags, p + kNameBytes, 4);
    }
    return true;
}

std::array<uint8_t, GridStructure::kBytes> GridStructure::write() const
{
    // Must mirror the offsets in read. Names are copied as raw 8-byte fields, so bytes after a
    // terminating zero also survive a round trip.
    std::array<uint8_t, kBytes> block {};
    std::memcpy(block.data(), &tag, 4);
    std::memcpy(block.data() + 4, &numLanes, 4);
    std::memcpy(block.data() + 8, &numSlots, 4);
    for (size_t i = 0; i < objects.size(); ++i) {
        uint8_t* p = block.data() + kObjectsOffset + i * kObjectBytes;
        std::memcpy(p, objects[i].name, kNameBytes);
        std::memcpy(p + kNameBytes, &objects[i].flags, 4);
    }
    return block;
}

// The control ---------------------------------------------------------------------------------------------

KT_View_Grid::KT_View_Grid(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_FontControl(viewMan, bounds)
{
    setDefaultName(kTypeName);
    mCreator = &KT_EditorControlSetup::create<KT_View_Grid>;
    initSlots(KT_EditorControlSetup::descriptor(kPorts, kColourNames, kGraphicNames));
    // Once is enough: read replaces the counts and the 64 records but leaves the edge rows alone.
    grid.makePseudoRows();
}

void KT_View_Grid::setParameterValue(int port, const void* value)
{
    if (port != 0)
        return;
    // The base class gets the value before any check, so it also sees blocks that are refused
    // below.
    KT_FontControl::setParameterValue(port, value);
    const auto* block = static_cast<const uint8_t*>(value);
    if (!block || uint32_t(readInt(block)) != GridStructure::kTag) {
        debugPrint(KT_LogLevel::error, "ERROR: KT_View_Grid::setParameterValue encountered non-Grid parameter structure!");
        return;
    }
    const KT_parameter* p = mPorts[0].parameter;
    if (!p) {
        debugPrint(KT_LogLevel::error, "ERROR: KT_View_Grid::setParameterValue ( int inNumPort, void* inValue ) value NULL.");
        return;
    }
    // A block of another declared size is not a grid block this editor can read safely.
    if (!(p->max == float(GridStructure::kBytes))) {
        // A NaN maximum also lands here, because it compares unequal to everything. Converting NaN
        // or infinity to int is undefined, so such a size is logged as -1.
        debugPrint(KT_LogLevel::error, "ERROR: KT_View_Grid::setParameterValue: a grid parameter of %d bytes is refused (%d expected)",
            std::isfinite(p->max) ? int(p->max) : -1, GridStructure::kBytes);
        return;
    }
    std::string error;
    if (!grid.read(block, &error)) {
        debugPrint(KT_LogLevel::error, "ERROR: KT_View_Grid::setParameterValue: %s; the block is refused", error.c_str());
        return;
    }
    // A press made on the old layout may now point at a different module, so it is forgotten.
    pressedCoord = {};
    // The loops run to the maximum sizes, not the block's counts, so modules outside the visible
    // grid are reported too, as inactive. With numLanes 2, an active record in lane 3 of a visible
    // slot is sent as off.
    for (int s = 0; s < GridStructure::kMaxSlots; ++s)
        for (int l = 0; l < GridStructure::kMaxLanes; ++l) {
            const GridStructure::Object& o = *grid.getObject({ s, l });
            if (o.isEmpty())
                continue;
            const bool active = (o.flags & KT_GridFlags::kActive) && s < grid.numSlots && l < grid.numLanes;
            const std::string name = o.getName();
            setRackState(name, active ? 1 : 0);
            if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr)
                vi->setModuleFlagByName(name.c_str(), active);
        }
    // Passing the current lane refills the lists with direction 0, since no lane change took
    // place.
    updateClients(currentLane);
    // Works on a copy because deselectModule erases from selection during the loop. The first
    // record bearing the name decides: a hidden module is deselected, while a name not found in
    // the grid stays selected.
    const std::vector<std::string> selected = selection;
    for (const std::string& name : selected)
        for (const GridStructure::Object& o : grid.objects)
            if (!o.isEmpty() && o.getName() == name) {
                if (o.flags & KT_GridFlags::kHidden)
                    deselectModule(name);
                break;
            }
}

void KT_View_Grid::commit()
{
    // Sends the whole block, not just the changed record. Callers therefore finish their changes
    // to the record and the selection first.
    const auto block = grid.write();
    ParameterValueSet(0, block.data());
}

void KT_View_Grid::setRackState(const std::string& name, int state)
{
    if (KT_View_Rack* rack = clientRack.get())
        rack->setModuleState(name.c_str(), state);
}

// Routing -----------------------------------------------------------------------------------------------

std::optional<KT_View_Grid::PinRef> KT_View_Grid::findSource(PinRef input, int c, bool effect) const
{
    using namespace KT_GridFlags;
    // The channel c being read is separate from the lane the input's module stands in; a channel
    // outside the four lanes has no source.
    if (c < 0 || c >= GridStructure::kMaxLanes)
        return std::nullopt;
    const int s = std::clamp(input.coord.slot, -1, grid.numSlots);
    const int l = input.coord.lane;
    const int lanes = std::clamp(grid.numLanes, 1, GridStructure::kMaxLanes);
    // The search walks backwards through the processing order: right to left within a slot, then
    // up a slot. With 4 lanes, an input at slot 2, lane 3 reading channel 0 tries lanes 2, 1 and 0
    // of slot 2, then slot 1 from lane 3. If the channel is not to the left of the module, nothing
    // in its own slot is tried and the search starts one slot up.
    int slot = c < l ? s : s - 1;
    int lane = c < l ? l - 1 : lanes - 1;
    for (; slot >= 0; --slot, lane = lanes - 1)
        for (; lane >= 0; --lane) {
            // Inactive modules are passed over, so the signal comes from the next active one
            // further back. The output row can be met here when the input lies in it, but it has
            // no outputs and never matches.
            const GridStructure::Object* o = grid.getObject({ slot, lane });
            if (!o || !(o->flags & kActive))
                continue;
            const int outputs = numOutputs(o->flags);
            // A module with four outputs feeds channel c from pin c whatever lane it stands in.
            // One with a single output feeds just its own lane, and other output counts are no
            // source here.
            if (outputs == 4)
                return PinRef { { slot, lane }, c };
            if (lane == c && outputs == 1)
                return PinRef { { slot, lane }, 0 };
        }
    // When no module feeds the channel, an effect reads the grid's own input row; otherwise the
    // input stays unconnected.
    if (effect)
        return PinRef { { -1, c }, 0 };
    return std::nullopt;
}

// Selection ---------------------------------------------------------------------------------------------

void KT_View_Grid::clearSelection()
{
    // Receivers get a pointer into the stored name, so they must not change selection while this
    // loop runs.
    for (const std::string& selected : selection)
        sendMessage(kFlagControl, kMessageSelection, 0, const_cast<char*>(selected.c_str()));
    selection.clear();
}

void KT_View_Grid::appendSelection(const std::string& name)
{
    // The name is stored before the notice, so a receiver that calls isSelected already gets true.
    selection.push_back(name);
    sendMessage(kFlagControl, kMessageSelection, 1, const_cast<char*>(selection.back().c_str()));
}

void KT_View_Grid::selectModule(const std::string& name, bool additive)
{
    // An additive request counts only with multiselection on; otherwise the new name replaces the
    // selection, and an empty name just clears it. The name must not refer to an element of
    // selection, since clearing destroys those strings before the append.
    if (!(additive && multiselection))
        clearSelection();
    if (!name.empty())
        appendSelection(name);
}

void KT_View_Grid::deselectModule(const std::string& name)
{
    const auto it = std::find(selection.begin(), selection.end(), name);
    if (it == selection.end())
        return;
    // The copy keeps the text valid even if name refers to the element about to be erased. The
    // notice goes out while the module still counts as selected.
    const std::string removed = *it;
    sendMessage(kFlagControl, kMessageSelection, 0, const_cast<char*>(removed.c_str()));
    selection.erase(std::find(selection.begin(), selection.end(), removed));
}

bool KT_View_Grid::isSelected(const std::string& name) const
{
    return std::find(selection.begin(), selection.end(), name) != selection.end();
}

// Clients -----------------------------------------------------------------------------------------------

void KT_View_Grid::updateClients(int lane)
{
    // Without a stacked rack nothing happens at all: the modulator rack is not refilled and
    // currentLane keeps its old value.
    KT_View_StackedRack* stacked = clientStackedRack.get();
    if (!stacked)
        return;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    std::vector<std::string> names;
    std::vector<std::string> modulators;
    int direction = 0;
    auto activeInside = [this](int s, int l) -> const GridStructure::Object* {
        const GridStructure::Object* o = grid.getObject({ s, l });
        return o && !o->isEmpty() && (o->flags & KT_GridFlags::kActive) ? o : nullptr;
    };
    // Gathers the modulators of the listed modules, then those of VCA1, whether or not it is
    // listed. The lane filter applies to that last VCA1 pass alone.
    auto collectAll = [&](std::optional<int> vcaFilter) {
        if (!vi)
            return;
        for (const std::string& name : names)
            if (const KT_ModuleInfo* info = vi->findModuleInfo(name.c_str()))
                collectModulators(info->moduleIndex, modulators, std::nullopt);
        if (const KT_ModuleInfo* vca = vi->findModuleInfo("VCA1"))
            collectModulators(vca->moduleIndex, modulators, vcaFilter);
    };
    // Mode 0 lists the active modules of the whole grid, mode 1 those of one lane, mode 2 those
    // that are selected. Any other mode records the lane and leaves both racks as they are.
    switch (viewMode) {
    case 0:
        for (int s = 0; s < grid.numSlots; ++s)
            for (int l = 0; l < grid.numLanes; ++l)
                if (const auto* o = activeInside(s, l))
                    names.push_back(o->getName());
        collectAll(std::nullopt);
        break;
    case 1:
        if (lane >= 0 && lane < grid.numLanes)
            for (int s = 0; s < grid.numSlots; ++s)
                if (const auto* o = activeInside(s, lane))
                    names.push_back(o->getName());
        collectAll(lane);
        // Going from lane 0 to lane 2 gives 2, and going back gives 1. It stays 0 when either lane
        // is -1. This needs the old currentLane, which is why that is updated last.
        if (lane != currentLane && lane != -1 && currentLane != -1)
            direction = currentLane < lane ? 2 : 1;
        break;
    case 2:
        // With nothing selected both racks are emptied; not even VCA1's modulators are listed.
        if (!selection.empty()) {
            for (int s = 0; s < grid.numSlots; ++s)
                for (int l = 0; l < grid.numLanes; ++l)
                    if (const auto* o = activeInside(s, l); o && isSelected(o->getName()))
                        names.push_back(o->getName());
            collectAll(std::nullopt);
        }
        break;
    default:
        currentLane = lane;
        return;
    }
    if (KT_View_StackedRack* mod = clientModRack.get())
        mod->showItems(sortedModulators(std::move(modulators)), direction);
    stacked->showItems(names, direction);
    currentLane = lane;
}

void KT_View_Grid::collectModulators(int moduleIndex, std::vector<std::string>& list, std::optional<int> filter)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (!vi)
        return;
    // Parameters are walked by index but read by ParamID, so the matching ids are gathered first
    // and resolved in a second pass.
    std::vector<int> ids;
    const int count = vi->getNumParameters();
    for (int i = 0; i < count; ++i) {
        const KT_parameter* p = vi->getParamInfo(i, false);
        if (!p || p->moduleIndex != moduleIndex || !(p->flags & KT_parameter::kModSource))
            continue;
        if (filter) {
            const size_t n = strnlen(p->shortName, sizeof p->shortName);
            // The last character of the short name is the lane number counted from 1: filter 1
            // keeps names ending in '2'. Names shorter than two characters never match.
            if (n < 2 || p->shortName[n - 1] != char('1' + *filter))
                continue;
        }
        ids.push_back(p->ParamID);
    }
    for (int id : ids) {
        const float value = vi->getParameterValue(id, false);
        // Zero means no source is chosen, and fractions below 1 truncate to zero as well. The
        // finite test comes first because converting NaN or infinity to int is undefined.
        if (!std::isfinite(value) || int(value) == 0)
            continue;
        KT_ValueToString::Value v;
        v.tag = KT_ValueToString::Value::kFloat;
        v.floatValue = value;
        // The parameter's display text is the modulator's name; it is also the key used to look up
        // that modulator's module.
        const KT_ValueToString::Result text = vi->getValueString(id, &v, 0);
        const std::string name(text.value, strnlen(text.value, kModulatorNameLength));
        // This check also ends the recursion. If A is modulated by B and B by A, A is already in
        // the list when it turns up again and is not followed. For that to work, the name must be
        // added before the recursive call.
        if (std::find(list.begin(), list.end(), name) != list.end())
            continue;
        list.push_back(name);
        if (const KT_ModuleInfo* info = vi->findModule(name.c_str()))
            collectModulators(info->moduleIndex, list, std::nullopt);
    }
}

std::vector<std::string> KT_View_Grid::sortedModulators(std::vector<std::string> collected) const
{
    // Order 1 sorts by character code. Order 2 follows modulatorViewOrder and drops names missing
    // from it: B, A, C with the view order A, B becomes A, B. Other values keep the order of
    // discovery.
    if (modulatorOrder == 1) {
        std::sort(collected.begin(), collected.end());
    } else if (modulatorOrder == 2) {
        std::vector<std::string> ordered;
        for (const std::string& name : modulatorViewOrder)
            if (std::find(collected.begin(), collected.end(), name) != collected.end())
                ordered.push_back(name);
        return ordered;
    }
    return collected;
}

// Edits -------------------------------------------------------------------------------------------------

void KT_View_Grid::toggleModule(GridStructure::Object& record, bool additive)
{
    // Hidden modules cannot be switched from here; they would otherwise become active while still
    // marked hidden.
    if (record.isEmpty() || (record.flags & KT_GridFlags::kHidden))
        return;
    const std::string name = record.getName();
    if (record.flags & KT_GridFlags::kActive) {
        setRackState(name, 0);
        deselectModule(name);
        record.flags &= ~KT_GridFlags::kActive;
    } else {
        setRackState(name, 1);
        // The flag is set before the selection notice, so a receiver that looks at the grid finds
        // the module active.
        record.flags |= KT_GridFlags::kActive;
        selectModule(name, additive);
    }
    commit();
}

void KT_View_Grid::hideModule(GridStructure::Object& record)
{
    const std::string name = record.getName();
    // Clears the active bit and sets the hidden one, while the name, place and routing stay in the
    // record: 0x1101 becomes 0x1102.
    record.flags = (record.flags & ~3u) | KT_GridFlags::kHidden;
    deselectModule(name);
    if (KT_View_Groups::Control* groups = clientGroups.get())
        groups->removeModuleFromGroups(name);
    commit();
}

void KT_View_Grid::addChannelMenu(KT_Menu::Menu& menu, int count, int input, int ownLane,
    const std::array<std::string, 4>& texts, GridStructure::Object& record)
{
    using namespace KT_GridFlags;
    const uint32_t flags = record.flags;
    const bool four = (flags & kFourInputs) != 0;
    // True for four inputs with neither the two-input nor the no-input bit set, the same case in
    // which numInputs returns 4. Then "same" is ticked and no lane item is.
    const bool fixed = (flags & 0xa00010) == 0x800000;
    const int laneA = channelLane((flags & kInputAChannel) >> 8);
    const int laneB = channelLane((flags & kInputBChannel) >> 14);
    // The block may have moved (a new one taken) before the choice: find the record again by its place.
    const auto index = &record - grid.objects.data();
    const bool inGrid = index >= 0 && index < std::ssize(grid.objects);
    // Wraps a change into a menu action that logs the record before and after it and then commits.
    // The action captures this, so the grid must outlive the menu. For a record outside the array
    // it just commits.
    auto edit = [this, index, inGrid](auto&& change) {
        return [this, index, inGrid, change] {
            if (inGrid) {
                GridStructure::Object& o = grid.objects[size_t(index)];
                std::fputs(dumpModule(o).c_str(), stderr);
                change(o);
                std::fputs(dumpModule(o).c_str(), stderr);
            }
            commit();
        };
    };
    for (int j = 0; j < std::min(count, 4); ++j) {
        // The ticks reflect the flags at the time the menu is built. Inputs beyond the first two
        // get no tick, and choosing one of their items changes no flags.
        bool marked = false;
        if (input == 0)
            marked = (four ? j == 0 : laneA == j) && !(flags & kInputASame) && !fixed;
        else if (input == 1)
            marked = (four || laneB >= 0) && j == (four ? 1 : laneB) && !fixed && !(flags & kInputBSame);
        KT_Menu::Action* item = menu.addAction(texts[size_t(j)], true, edit([input, j](GridStructure::Object& o) {
            if (input == 0)
                o.flags = (o.flags & ~0x1f00u) | (0x100u << j);
            else if (input == 1)
                o.flags = (o.flags & ~0x7c000u) | (0x4000u << j);
        }));
        item->setCheckable();
        item->setChecked(marked);
    }
    const bool sameMarked = fixed || (input == 1 && (flags & kInputBSame)) || (input == 0 && (flags & kInputASame));
    KT_Menu::Action* same = menu.addAction("same", edit([input, ownLane](GridStructure::Object& o) {
        // The own lane is written as well as the "same" bit, because inputSourceLane looks only at
        // the channel field. For input 0 in lane 1 this gives 0x1200. The clamp keeps the shifted
        // bit inside the field.
        const int lane = std::clamp(ownLane, 0, 3);
        if (input == 0)
            o.flags = (o.flags & ~0x1f00u) | kInputASame | (0x100u << lane);
        else if (input == 1)
            o.flags = (o.flags & ~0x7c000u) | kInputBSame | (0x4000u << lane);
    }));
    same->setCheckable();
    same->setChecked(sameMarked);
}

std::string KT_View_Grid::dumpModule(const GridStructure::Object& o)
{
    using namespace KT_GridFlags;
    const uint32_t f = o.flags;
    const int inputs = numInputs(f);
    const bool fourRule = (f & kFourInputs) && !(f & kTwoInputs) && !(f & kNoInput);
    const int laneA = channelLane((f & kInputAChannel) >> 8);
    const int laneB = channelLane((f & kInputBChannel) >> 14);
    std::string text = fmt::format("'{}' ({}): Inputs: {} Outputs: {} Sidechain: {}\n", o.getName(),
        static_cast<const void*>(&o), inputs, numOutputs(f), (f & kSideChain) ? "true" : "false");
    for (int i = 0; i < inputs; ++i) {
        // Prints -1 when the channel field does not name exactly one lane.
        const int source = (f & kFourInputs) ? i : i == 1 ? laneB : i == 0 ? laneA : -1;
        const bool same = fourRule || (i == 1 && (f & kInputBSame)) || (i == 0 && (f & kInputASame));
        text += fmt::format("input #{} -> {}{}\n", i, source, same ? " (Same)" : "");
    }
    if (f & kSideChain)
        text += fmt::format("side chain -> {}{}\n", laneB, fourRule || (f & kInputBSame) ? " (Same)" : "");
    text += fmt::format("Flags[{}]: ", f);
    // Names exist for bits 0 to 6; higher ones print their value with nothing after the colon,
    // such as "4096:" for bit 12.
    static constexpr const char* kNames[] = { "KT_Grid_Active", "KT_Grid_Hidden", "KT_Grid_Generator", "KT_Grid_Add",
        "KT_Grid_NoInput", "KT_Grid_NoOutput", "KT_Grid_MultiChannelIn" };
    // Bits 24 and 25 are the output count, so a module with four outputs shows both as separate
    // entries.
    for (int bit = 0; bit <= 25; ++bit) {
        if (bit == 22 || !(f & (1u << bit)))
            continue;
        text += fmt::format("{}:{} ", 1u << bit, bit < int(std::size(kNames)) ? kNames[bit] : "");
    }
    return text;
}

// Delegates ---------------------------------------------------------------------------------------------

void KT_View_Grid::groupsChanged()
{
    invalidate();
}

void KT_View_Grid::selectGroup(int index)
{
    // The old selection and highlight go first, even when there is no groups view or the index is
    // negative.
    clearSelection();
    groupHighlight.reset();
    KT_View_Groups::Control* groups = clientGroups.get();
    if (!groups)
        return;
    if (index >= 0) {
        // The highlight is kept even for an index past the last group; in that case nothing is
        // selected.
        groupHighlight = index;
        if (index < int(groups->getGroups().size()))
            for (const std::string& name : groups->getGroups()[size_t(index)].elements)
                appendSelection(name);
    }
    // In view mode 2 the racks list the selected modules, so they must be refilled after the
    // selection has changed.
    updateClients(currentLane);
    invalidate();
}

void KT_View_Grid::clearGroupSelection()
{
    selectGroup(-1);
}
