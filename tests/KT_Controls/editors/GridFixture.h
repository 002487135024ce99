/*
 * Surrounds a KT_View_Grid with test doubles on a headless view manager: a block built by block()
 * goes in through take(), and the outcome is read from lists the doubles fill. The interface
 * answers lookups of modules, parameters and preset lists from containers that a test fills first,
 * while the racks and the preset list note calls instead of acting on them. SetUp leaves the racks
 * unlinked, so link() has to come before a block whose effect on them is tested.
 */
#pragma once
// The module grid's test fixture: a view interface with modules, modulation sources and preset lists, racks
// that record what they are told, and a grid whose selection notices and commits are recorded.

#include "KT_View_Grid.h"

#include "KT_Menu.h"
#include "KT_ModuleInfo.h"
#include "KT_PresetListBase.h"
#include "KT_RecordingContext.h"
#include "KT_ViewMan.h"
#include "KT_View_Rack.h"
#include "KT_View_StackedRack.h"
#include "KT_parameter.h"

#include "GridBlock.h"
#include "ViewFixture.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Far above the ids addSource hands out, which count up from 0, so the grid's own parameter is not
// mistaken for a modulation source.
constexpr int kGridId = 7201;
using Coord = GridStructure::ModuleCoord;
using namespace KT_GridFlags;

/** Modules by name, modulation-source parameters whose values name modulators, and the module flags the
    grid sets. */
class ModuleInterface : public KT_Headless_View_Interface {
public:
    using KT_Headless_View_Interface::KT_Headless_View_Interface;
    const KT_ModuleInfo* findModuleInfo(const char* name) override { return lookUp(name); }
    const KT_ModuleInfo* findModule(const char* name) override { return lookUp(name); }
    // Matches the moduleIndex given to addModule, not the position in the vector, so indices may
    // have gaps. The pointer goes into modules and a later addModule can invalidate it.
    const KT_ModuleInfo* getModuleInfo(int index) override
    {
        for (const KT_ModuleInfo& m : modules)
            if (m.moduleIndex == index)
                return &m;
        return nullptr;
    }
    // The map keeps ownership; a module without an entry gives null.
    KT_PresetListBase* getModulePresetList(const char* name) override
    {
        const auto it = presetLists.find(name);
        return it != presetLists.end() ? it->second.get() : nullptr;
    }
    KT_ModuleInfo* setModuleFlagByName(const char* name, bool on) override
    {
        flags.push_back(std::string(name) + (on ? " on" : " off"));
        return nullptr;
    }
    int getNumParameters() override { return int(params.size()); }
    const KT_parameter* getParamInfo(int index, bool) override
    {
        return index >= 0 && index < int(params.size()) ? &params[size_t(index)] : nullptr;
    }
    using KT_Headless_View_Interface::getParameterValue; // the stored-value form stays callable beside this one
    // An id is also the position in values, as addSource assigns it; ids past the end, the grid's
    // 7201 among them, read 0.
    float getParameterValue(int id, bool) override { return id < int(values.size()) ? values[size_t(id)] : 0; }
    KT_ValueToString::Result getValueString(int id, const KT_ValueToString::Value* value, int) override
    {
        // An id without names gets an empty list here, so its text becomes "?" below.
        const auto& names = valueNames[id];
        // Truncates: a value of 1.9 shows the name at index 1.
        const int v = int(value->floatValue);
        return KT_ValueToString::Result(v < int(names.size()) ? names[size_t(v)].c_str() : "?", "");
    }

    void addModule(const char* name, int index, const char* displayName = "")
    {
        // Zeroed first, and strncpy stops one short of the array, so a name that is too long is
        // cut but still terminated.
        KT_ModuleInfo m {};
        std::strncpy(m.shortNames, name, sizeof m.shortNames - 1);
        std::strncpy(m.displayName, displayName, sizeof m.displayName - 1);
        m.moduleIndex = index;
        modules.push_back(m);
    }
    /** A modulation source of the module, set to value, whose value texts are the names. */
    void addSource(int module, const char* shortName, float value, std::vector<std::string> names)
    {
        KT_parameter p(shortName, shortName, KT_parameter::kKindInteger, 0, 0, 8, 0);
        // Taken before the push, so the id equals the index the parameter and its value get in
        // params and values; the three must grow together.
        p.ParamID = int(params.size());
        p.moduleIndex = module;
        p.flags = KT_parameter::kModSource;
        valueNames[p.ParamID] = std::move(names);
        params.push_back(p);
        values.push_back(value);
    }

    std::vector<KT_ModuleInfo> modules;
    std::vector<KT_parameter> params;
    std::vector<float> values;
    std::map<int, std::vector<std::string>> valueNames;
    std::vector<std::string> flags;
    std::map<std::string, std::unique_ptr<KT_PresetListBase>> presetLists;

private:
    // Compares the whole stored name, case included; of two modules with the same name the first
    // added wins.
    const KT_ModuleInfo* lookUp(const char* name)
    {
        for (const KT_ModuleInfo& m : modules)
            if (std::strcmp(m.shortNames, name) == 0)
                return &m;
        return nullptr;
    }
};

class RecordingRack : public KT_View_Rack {
public:
    using KT_View_Rack::KT_View_Rack;
    // Does not call the base class, so the rack's own state stays as it was; an entry reads like
    // "Name=1".
    void setUnitState(const char* name, int mode) override { states.push_back(std::string(name) + "=" + std::to_string(mode)); }
    std::vector<std::string> states;
};

class RecordingStack : public KT_View_StackedRack {
public:
    using KT_View_StackedRack::KT_View_StackedRack;
    // Entry i of shown and entry i of directions belong to the same call.
    void showItems(const std::vector<std::string>& keys, int direction) override
    {
        shown.push_back(keys);
        directions.push_back(direction);
    }
    std::vector<std::vector<std::string>> shown;
    std::vector<int> directions;
};

/** A module's preset list that records the files it loads. */
class LoadingPresetList : public KT_LeastPresetList {
public:
    using KT_LeastPresetList::KT_LeastPresetList;
    // Reports success without opening the file, so paths in tests need not exist.
    bool loadPath(const std::string& path) override
    {
        loaded.push_back(path);
        return true;
    }
    std::vector<std::string> loaded;
};

/** A grid whose selection notifications and commits are recorded. */
class GridProbe : public KT_View_Grid {
public:
    using KT_View_Grid::KT_View_Grid;
    void ParameterValueSet(int port, const void* value) override
    {
        // Only port 0, which SetUp binds to the grid's parameter, counts as a commit; all ports
        // still reach the base class.
        if (port == 0)
            ++commits;
        KT_View_Grid::ParameterValueSet(port, value);
    }
    int commits = 0;
    void sendMessage(int mask, int message, int value, void* data) override
    {
        // Only for this message is data read as text, a module name marked "+" when value is
        // non-zero and "-" when it is 0.
        if (message == kMessageSelection)
            notices.push_back((value ? "+" : "-") + std::string(static_cast<const char*>(data)));
        KT_View_Grid::sendMessage(mask, message, value, data);
    }
    std::vector<std::string> notices;
};

struct Record {
    int slot, lane;
    const char* name;
    uint32_t flags;
};

// The index steps by 4 per slot whatever lanes says: slot 2, lane 1 is record 9, at byte 12 + 9 *
// 12 = 120. The default 780 bytes hold 64 records, so slots run from 0 to 15. Another tag makes a
// block with a foreign code.
std::vector<uint8_t> block(int lanes, int slots, std::initializer_list<Record> records, uint32_t tag = GridStructure::kTag)
{
    std::vector<GridBlockRecord> placed;
    for (const Record& r : records)
        placed.push_back({ r.slot * 4 + r.lane, r.name, r.flags });
    return gridBlockOf(lanes, slots, placed, tag);
}

class Grids : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The view manager points to the old interface, so it goes before that interface is
        // replaced.
        viewMan.reset();
        auto vi = std::make_unique<ModuleInterface>(engine.get());
        // The raw pointer is kept before the move, since viewInterface only has the base type and
        // tests need the containers.
        modules = vi.get();
        viewInterface = std::move(vi);
        viewMan = std::make_unique<KT_Headless_ViewMan>(viewInterface.get());
        viewMan->setContext(&context);
        root = make({ 0, 0, 800, 600 });
        grid = place<GridProbe>({ 0, 0, 400, 320 }, root);
        rack = place<RecordingRack>({ 400, 0, 100, 100 }, root);
        stack = place<RecordingStack>({ 400, 100, 100, 100 }, root);
        modRack = place<RecordingStack>({ 400, 200, 100, 100 }, root);
        parameter.ParamID = kGridId;
        grid->getPort(0)->parameter = &parameter;
    }
    void TearDown() override
    {
        // The context is a member of this fixture and is destroyed before the base class's
        // members, so the view manager must let go of it here.
        viewMan->setContext(nullptr);
        ViewFixture::TearDown();
    }
    void link()
    {
        grid->clientRack.reset(rack);
        grid->clientStackedRack.reset(stack);
        grid->clientModRack.reset(modRack);
    }
    void take(const std::vector<uint8_t>& b) { grid->setParameterValue(0, b.data()); }
    // Dereferences the result directly, so slot and lane must lie inside the grid.
    GridStructure::Object& at(int slot, int lane) { return *grid->grid.getObject({ slot, lane }); }

    // The maximum of 780 is the block's size in bytes, the same as gridBlockOf's default.
    KT_parameter parameter { "Grid", "Grid Structure", KT_View_Grid::kParameterType, 0, 0, 780, 1 };
    KT_RecordingContext context;
    ModuleInterface* modules = nullptr;
    TestControl* root = nullptr;
    GridProbe* grid = nullptr;
    RecordingRack* rack = nullptr;
    RecordingStack* stack = nullptr;
    RecordingStack* modRack = nullptr;
};

} // namespace
