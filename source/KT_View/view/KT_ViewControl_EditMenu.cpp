// The UI editor's menu of a control: what it can create, bind, colour, layer,
// size and arrange. The chosen items come back to handleMenuItem as the editor
// commands.

#include "KT_ViewControl.h"

#include "KT_Colour.h"
#include "KT_ControlsRegistrar.h"
#include "KT_Graphic.h"
#include "KT_ModuleInfo.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// These numbers take the low 16 bits of an item's id, and itemId puts a slot, module or layer
// above them. Where a choice needs more, the item carries an object: the type record for
// kCreateControl, the parameter for kBindPort, the graphic for kSizeToFit. No command is 0, the id
// given to titles and separators.
enum Command {
    kCreateControl = 1,
    kRename = 2,
    kModuleControls = 3,
    kSetGraphic = 4,
    kBindPort = 6,
    kSelectModule = 7,
    kSelectChildren = 8,
    kLock = 11,
    kOrder = 12,
    kSelectLayer = 13,
    kNewLayer = 14,
    kLayerMask = 15,
    kSetColour = 18,
    kMarkTemplate = 19,
    kStyleFromTemplate = 20,
    kSizeFromTemplate = 21,
    kSizeToFit = 25,
    kReassignChildren = 26,
};

// Large parameter menus list one module at a time.
constexpr int kMaxFullParameterItems = 100;
constexpr int kCheckable = KT_ViewMan::kFlagCheckable;
constexpr int kChecked = KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagChecked;

// The value sits in bits 16 to 23: kSelectLayer (13) with layer 2 gives 0x2000D. Values have to
// stay within 0 to 255, as 256 would come out as 0.
int itemId(int command, int value)
{
    return command | ((value & 0xff) << 16);
}

void separator(KT_ViewMan* vm, int menu)
{
    vm->addMenuItem(menu, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
}

// A slot's submenu: "None", then the choice made last (when there is one), each closed by a separator.
int slotMenu(KT_ViewMan* vm, int parent, const char* title, int id, KT_GuiObject* last)
{
    // The items here share one id, so the attached object tells them apart: null for "None",
    // otherwise the thing to set. The caller adds further choices to the returned submenu.
    const int menu = vm->addSubMenu(parent, title, 0, false);
    vm->addMenuItem(menu, id, "None", nullptr, 0, nullptr);
    separator(vm, menu);
    if (last) {
        vm->addMenuItem(menu, id, last->getName(), nullptr, 0, last);
        separator(vm, menu);
    }
    return menu;
}

// Falls back on shortNames when the display name is empty. The module must not be null.
const char* moduleName(const KT_ModuleInfo* module)
{
    return module->displayName[0] ? module->displayName : module->shortNames;
}

// The parameters a port may take, per module: not internal, of a kind the port accepts.
std::vector<std::vector<KT_parameter*>> acceptableByModule(KT_View_Interface* vi, const KT_ViewControlPort& port)
{
    // The result has an entry for each module, empty or not, so callers can index it by module
    // number. Within a module the parameters are in ID order.
    std::vector<std::vector<KT_parameter*>> perModule(size_t(std::max(0, vi->getNumModules())));
    const int n = vi->getNumParameters();
    for (int id = 0; id < n; ++id) {
        auto* p = const_cast<KT_parameter*>(vi->getParamInfo(id, false));
        if (!p || (p->flags & KT_parameter::kInternal) || !port.acceptsKind(p->type))
            continue;
        // A parameter whose module index is outside the module list is left out rather than
        // written beyond the vector.
        if (p->moduleIndex >= 0 && size_t(p->moduleIndex) < perModule.size())
            perModule[size_t(p->moduleIndex)].push_back(p);
    }
    return perModule;
}

} // namespace

void KT_ViewControl::addEditMenuItems(KT_Menu::Menu*, vec2, int) {}

// False means there is no view, and then endEditMenu must not be called, since it uses mView
// unchecked when ownMenu is true. With ownMenu false no menu is begun, and items go into the one
// the caller has already begun.
bool KT_ViewControl::beginEditMenu(vec2 point, bool ownMenu)
{
    if (!mView)
        return false;
    if (ownMenu) {
        mView->beginMenu(this, point, kEditMenuTag);
        mView->addMenuItem(0, 0, getName(), nullptr, 0, nullptr);
    }
    return true;
}

bool KT_ViewControl::endEditMenu(bool ownMenu)
{
    if (ownMenu)
        return mView->popUpMenu(0, 0) != 0;
    return true;
}

// Returns true without a view, and otherwise what endEditMenu reports. Outside edit mode a menu of
// its own still opens, with just the control's name from here.
bool KT_ViewControl::performEditMenu(vec2 point, bool ownMenu)
{
    if (!beginEditMenu(point, ownMenu))
        return true;
    if (mView->isEditMode())
        addEditorMenuItems();
    return endEditMenu(ownMenu);
}

void KT_ViewControl::addEditorMenuItems()
{
    KT_ViewMan* vm = mView;
    KT_View_Interface* vi = vm->getViewInterface();
    // Without a view interface the count is 0, which keeps the module loops below from touching
    // the null vi.
    const int modules = vi ? vi->getNumModules() : 0;

    if (isContainer()) {
        const int create = vm->addSubMenu(0, "create control", 0, false);
        bool anyType = false;
        auto addTypes = [&](int menu, int category) {
            // The items share the id kCreateControl, and the type record attached to each says
            // what to create. Groups 0 and 1 go straight into the menu, 2 to 6 into the submenus
            // below; a record with another group isn't listed.
            for (KT_ControlTypeRecord* r = vm->getControlTypeList(); r; r = r->next)
                if (r->menuGroup == category) {
                    vm->addMenuItem(menu, kCreateControl, r->name, nullptr, 0, r);
                    anyType = true;
                }
        };
        addTypes(create, 0);
        separator(vm, create);
        addTypes(create, 1);
        static constexpr struct {
            const char* title;
            int category;
        } kGroups[] = { { "Curves and Graphs", 3 }, { "Browsing", 2 }, { "Layout", 4 }, { "Other", 5 },
            { "UI Editor", 6 } };
        for (const auto& group : kGroups)
            addTypes(vm->addSubMenu(create, group.title, 0, false), group.category);
        if (anyType)
            separator(vm, create);
        const int moduleMenu = vm->addSubMenu(create, "module", 0, false);
        for (int m = 0; m < modules; ++m)
            if (const KT_ModuleInfo* module = vi->getModuleInfo(m))
                vm->addMenuItem(moduleMenu, itemId(kModuleControls, m), moduleName(module), nullptr, 0, nullptr);
        separator(vm, create);
        const int reassign = vm->addSubMenu(create, "reassign children", 0, false);
        for (int m = 0; m < modules; ++m)
            if (const KT_ModuleInfo* module = vi->getModuleInfo(m))
                vm->addMenuItem(reassign, itemId(kReassignChildren, m), moduleName(module), nullptr, 0, nullptr);
    }

    // addParameterMenu uses the view interface unchecked, so vi has to be tested here.
    if (getNumPorts() > 0 && vi)
        addParameterMenu(modules);

    if (getNumListeners() > 0) {
        const int listeners = vm->addSubMenu(0, "Listeners", 0, false);
        for (int slot = 0; slot < getNumListeners(); ++slot) {
            // This method puts no items into a listener's submenu. It sends the submenu's number
            // by address, along with the slot, for the message's receivers to work with.
            int32_t menu = vm->addSubMenu(listeners, getListenerDescriptor(slot)->name, 0, false);
            sendMessage(kFlagControl, kMessageProviderMenu, slot, &menu);
        }
    }

    if (getNumGraphicSlots() > 0) {
        const int graphics = vm->addSubMenu(0, "Graphics", 0, false);
        for (int slot = 0; slot < getNumGraphicSlots(); ++slot) {
            const int menu = slotMenu(vm, graphics, getGraphicSlotName(slot), itemId(kSetGraphic, slot),
                vm->getLastGraphic());
            vm->addGraphicsMenu(menu, itemId(kSetGraphic, slot));
        }
    }

    if (getNumColourSlots() > 0)
        addColourMenu();

    const int layerMask = vm->addSubMenu(0, "LayerMask", 0, false);
    KT_ViewControl* parent = parentControl();
    for (int layer = 0; layer < 32; ++layer) {
        // The mask refers to the parent's layers, so the names come from the parent. Without a
        // name, bit 0 appears as "Layer 1".
        const char* name = parent ? parent->getLayerName(layer) : nullptr;
        const std::string title = name && name[0] ? std::string(name) : "Layer " + std::to_string(layer + 1);
        // title dies at the end of each pass, before the menu is shown, so the item has to copy
        // its text. A tick marks a bit that is set in the mask.
        vm->addMenuItem(layerMask, itemId(kLayerMask, layer), title.c_str(), nullptr,
            KT_ViewMan::kFlagCopyText | ((getLayerMask() >> layer) & 1 ? kChecked : kCheckable), nullptr);
    }
    separator(vm, layerMask);
    // 32 is one past the last layer number, which sets this item apart from the single layers.
    vm->addMenuItem(layerMask, itemId(kLayerMask, 32), "all layers", nullptr, 0, nullptr);

    if (getNumLayers() > 0) {
        separator(vm, 0);
        const int layers = vm->addSubMenu(0, "Layers", 0, false);
        vm->addMenuItem(layers, kNewLayer, "Create New", nullptr, 0, nullptr);
        separator(vm, layers);
        for (int layer = 0; layer < getNumLayers(); ++layer) {
            const char* name = getLayerName(layer);
            vm->addMenuItem(layers, itemId(kSelectLayer, layer), name ? name : "", nullptr, 0, nullptr);
        }
    }

    bool anyGraphic = false;
    for (int slot = 0; slot < getNumGraphicSlots(); ++slot)
        anyGraphic = anyGraphic || getGraphic(slot);
    if (anyGraphic) {
        const int fit = vm->addSubMenu(0, "size to fit", 0, false);
        // The id holds no slot; the graphic itself is attached to the item, and empty slots are
        // skipped.
        for (int slot = 0; slot < getNumGraphicSlots(); ++slot)
            if (KT_Graphic* graphic = getGraphic(slot))
                vm->addMenuItem(fit, kSizeToFit, graphic->getName(), nullptr, 0, graphic);
    }

    separator(vm, 0);
    vm->addMenuItem(0, kMarkTemplate, "mark as template", nullptr, 0, nullptr);
    if (KT_ViewControl* templ = vm->getTemplateControl()) {
        const std::string style = std::string("style from ") + templ->getName();
        const std::string size = std::string("size from ") + templ->getName();
        vm->addMenuItem(0, kStyleFromTemplate, style.c_str(), nullptr, KT_ViewMan::kFlagCopyText, templ);
        vm->addMenuItem(0, kSizeFromTemplate, size.c_str(), nullptr, KT_ViewMan::kFlagCopyText, templ);
    }

    separator(vm, 0);
    vm->addMenuItem(0, itemId(kOrder, 0), "bring to front", nullptr, 0, nullptr);
    vm->addMenuItem(0, itemId(kOrder, 1), "send to back", nullptr, 0, nullptr);
    // A control that can't be selected gets no lock item. For the others the tick shows whether it
    // is barred from moving.
    if (!(mEditState & kEditNotSelectable))
        vm->addMenuItem(0, kLock, "locked", nullptr, (mEditState & kEditNotMovable) ? kChecked : kCheckable, nullptr);
    vm->addMenuItem(0, kRename, "Rename Control", nullptr, 0, nullptr);
    if (firstChildControl())
        vm->addMenuItem(0, kSelectChildren, "Select Children", nullptr, 0, nullptr);
}

void KT_ViewControl::addParameterMenu(int modules)
{
    KT_ViewMan* vm = mView;
    KT_View_Interface* vi = vm->getViewInterface();
    const int parameters = vm->addSubMenu(0, "Parameters", 0, false);
    // Gives the module only if it exists and its flag is set, otherwise null, so a test of the
    // result also filters the menus below.
    auto listed = [&](int m) {
        const KT_ModuleInfo* module = vi->getModuleInfo(m);
        return module && vi->isModuleFlagSet(module->shortNames) ? module : nullptr;
    };
    auto addParameter = [&](int menu, int port, KT_parameter* p) {
        // The id holds just the port, and the parameter goes along as the item's object. The tick
        // marks the parameter bound to the port now.
        vm->addMenuItem(menu, itemId(kBindPort, port), p->longName, nullptr,
            p == mPorts[port].parameter ? kChecked : kCheckable, p);
    };
    // Judged by modules times ports, not by the number of parameters: 20 modules and 5 ports make
    // 100 and are listed in full, while 6 ports make 120 and switch to one module at a time.
    const bool full = modules * getNumPorts() <= kMaxFullParameterItems;
    int selected = sEditMenuSetting;
    if (!full) {
        // The remembered number may come from a larger module list, so one out of range goes back
        // to 0. Module 0 exists here, because with no modules the product is 0 and the full form
        // is used.
        if (selected < 0 || selected >= modules)
            selected = sEditMenuSetting = 0;
        const KT_ModuleInfo* module = vi->getModuleInfo(selected);
        const std::string title = std::string("Module: ") + (module ? moduleName(module) : "");
        vm->addMenuItem(parameters, 0, title.c_str(), nullptr, KT_ViewMan::kFlagCopyText, nullptr);
    }
    for (int port = 0; port < getNumPorts(); ++port) {
        // Built anew for each port, since ports accept different kinds. Indexing it with m relies
        // on modules being the same count that the interface reports.
        const auto perModule = acceptableByModule(vi, mPorts[port]);
        const char* portName = getPortDescriptor(port)->name;
        bool any = false;
        for (int m = 0; m < modules; ++m)
            any = any || ((full || m == selected) && listed(m) && !perModule[size_t(m)].empty());
        // A port with nothing to offer in the modules on show stays visible as a disabled item
        // instead of opening an empty submenu.
        if (!any) {
            vm->addMenuItem(parameters, 0, portName, nullptr, KT_ViewMan::kFlagDisabled, nullptr);
            continue;
        }
        const int portMenu = vm->addSubMenu(parameters, portName, 0, false);
        for (int m = 0; m < modules; ++m) {
            const KT_ModuleInfo* module = listed(m);
            if (!module || perModule[size_t(m)].empty() || !(full || m == selected))
                continue;
            // In the full form each module gets its own submenu; with one module chosen the extra
            // level is dropped and its parameters go directly under the port.
            const int into = full ? vm->addSubMenu(portMenu, moduleName(module), 0, false) : portMenu;
            for (KT_parameter* p : perModule[size_t(m)])
                addParameter(into, port, p);
        }
    }
    if (full)
        return;
    separator(vm, parameters);
    const int select = vm->addSubMenu(parameters, "Select Module", 0, false);
    for (int m = 0; m < modules; ++m)
        if (const KT_ModuleInfo* module = listed(m))
            vm->addMenuItem(select, itemId(kSelectModule, m), moduleName(module), nullptr,
                m == selected ? kChecked : kCheckable, nullptr);
}

void KT_ViewControl::addColourMenu()
{
    KT_ViewMan* vm = mView;
    std::vector<KT_Colour*> colours;
    // A null name is used to get the start of the colour list. Nodes that aren't colours and
    // colours excluded from lists are passed over.
    for (KT_Tree* node = vm->findColour(nullptr); node; node = node->next)
        if (auto* colour = dynamic_cast<KT_Colour*>(node); colour && !colour->excludedFromLists)
            colours.push_back(colour);
    // Ignores case, and colours with equal names keep their order in the list. Sorting once here
    // serves the menus of all slots.
    std::stable_sort(colours.begin(), colours.end(),
        [](const KT_Colour* a, const KT_Colour* b) { return strcasecmp(a->getName(), b->getName()) < 0; });
    const int menu = vm->addSubMenu(0, "Colours", 0, false);
    for (int slot = 0; slot < getNumColourSlots(); ++slot) {
        const int own = slotMenu(vm, menu, getColourSlotName(slot), itemId(kSetColour, slot), vm->getEditedColour());
        const int standard = vm->addSubMenu(own, "Standard", 0, false);
        const int defaults = vm->addSubMenu(own, "Default", 0, false);
        for (KT_Colour* colour : colours) {
            const char* name = colour->getName();
            int into = own;
            // The name is tested before mutability, so an immutable colour whose name starts with
            // "default" goes under Default, not Standard. The prefixes are case-sensitive, unlike
            // the sorting. Mutable colours with other names stay in the slot's own menu.
            if (std::strncmp(name, "default", 7) == 0 || std::strncmp(name, "WireC", 5) == 0)
                into = defaults;
            else if (!colour->isMutable())
                into = standard;
            vm->addMenuItem(into, itemId(kSetColour, slot), name, nullptr,
                getColour(slot) == colour ? kChecked : kCheckable, colour);
        }
    }
}
