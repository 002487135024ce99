// The control base's context menus: MIDI-learn and lock items, meta-assignment
// submenus, the attach-pane, value-to-string and graphics choices, the
// questions a dragged modulation or meta source asks, and the dispatcher of the
// base's menu commands.

#include "KT_ViewControl.h"
#include "KT_Console.h"

#include "KT_Colour.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_Menu.h"
#include "KT_ObjectHost.h"
#include "KT_UndoObject.h"
#include "KT_ValueToString.h"
#include "KT_ViewControlVisit.h"
#include "KT_ViewMan.h"
#include "KT_View_Interface.h"
#include "KT_View_Pane.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Limits the ports offered in a menu. List indices travel in eight bits of an item id, so this
// must not exceed 256.
constexpr int kMaxMenuParameters = 20;
// Commands fill the low 16 bits of an item id, and handleMenuItem masks them out again.
constexpr int kCommandAssignMeta = 29;
constexpr int kCommandSetValue = 30;
constexpr int kCommandLearn = 31;
constexpr int kCommandUnlearn = 32;
constexpr int kCommandLock = 33;
constexpr int kCommandWheelRaster = 34;
// Used as a complete id rather than passed through menuItemId. It already reaches bit 16, so split
// the usual way it would read as command 0x10 with value 1.
constexpr int kCommandValueToString = 0x10010;

// Takes a non-null parameter. One whose range is a single value is left out, as a controller could
// not change it.
bool isLearnable(const KT_parameter* p)
{
    const int kind = p->kind();
    if (kind == KT_parameter::kKindMeter || kind == KT_parameter::kKindData || kind == KT_parameter::kKindReference)
        return false;
    if (p->flags & (KT_parameter::kNoMidiLearn | KT_parameter::kNoKeyboardOrLearnMenu | KT_parameter::kHidden))
        return false;
    return !(p->max == p->min);
}

// Has no range test, so a parameter with a single value may be lockable without being learnable.
bool isLockable(const KT_parameter* p)
{
    return p->kind() != KT_parameter::kKindMeter
        && !(p->flags & (KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu | KT_parameter::kKeptByPresets));
}

// Accepts null, so ports without a parameter can be passed straight in.
bool isMetaAssignable(const KT_parameter* p)
{
    return p && p->kind() == KT_parameter::kKindContinuous && (p->flags & KT_parameter::kMidiLearnable);
}

// Whether the parameter (with the flag that marks it as taking sources of that family) takes source index.
bool takesSource(const KT_parameter* p, uint32_t familyFlag, int index)
{
    if (!p || !(p->flags & familyFlag) || index < 0)
        return false;
    // Without restrictions any index from 0 up is taken, including those above the 128 that the
    // bit table can describe.
    if (!p->sourcesRestricted)
        return true;
    // The table holds 128 bits in words of 32. Index 37 is bit 5 of word 1, as 37 / 32 = 1 and 37
    // % 32 = 5.
    return index < 128 && ((p->allowedSources[index / 32] >> (index % 32)) & 1u) != 0;
}

// An unset preference counts as off, and so does any text other than exactly "YES".
bool wheelRasterOn(KT_ViewMan* vm)
{
    const char* value = vm->getPreference("All", "MouseWheel Raster", 0);
    return value && std::strcmp(value, "YES") == 0;
}

void toggleWheelRaster(KT_ViewMan* vm)
{
    vm->setPreference("All", "MouseWheel Raster", wheelRasterOn(vm) ? "NO" : "YES", 0, 0, false);
}

// What the MIDI and lock items are made of, the same in both menu forms.
struct LearnScan {
    // How many parameters can be learned; this decides between direct items (one), submenus
    // (several) and no learn items (none).
    int learnable = 0;
    // List index of the last learnable parameter, or -1. When learnable is 1 it names the one to
    // offer.
    int last = -1;
    bool lockable = false;
    // True as soon as one lockable parameter is locked, so the shared lock item then offers to
    // unlock.
    bool locked = false;
};

LearnScan scanParameters(KT_parameter** list, int count)
{
    LearnScan scan;
    for (int i = 0; i < count; ++i) {
        const KT_parameter* p = list[i];
        // Empty entries are skipped but still counted by i, so last is a valid index into the
        // caller's list.
        if (!p)
            continue;
        if (isLearnable(p)) {
            ++scan.learnable;
            scan.last = i;
        }
        if (isLockable(p)) {
            scan.lockable = true;
            scan.locked = scan.locked || (p->flags & KT_parameter::kLocked);
        }
    }
    return scan;
}

// Looks through the target slots of one source for this parameter id; the answer becomes the check
// mark in the assign menus.
bool isMetaAssigned(KT_View_Interface& vi, int source, int slots, int id)
{
    for (int k = 0; k < slots; ++k)
        if (vi.getMetaTarget(source, k) == id)
            return true;
    return false;
}

// The command takes bits 0 to 15 and the value bits 16 to 23; higher bits of the value are cut
// off. Learn (31) for index 3 gives 0x3001F, which handleMenuItem splits back into 31 and 3. Bits
// from 24 up stay free, and addMetaAssignMenu puts the port there.
int menuItemId(int command, int value)
{
    return command | ((value & 0xff) << 16);
}

} // namespace

// MIDI and lock items ------------------------------------------------------------------------------

void KT_ViewControl::addMIDILearnMenuItems(int menu, KT_ViewMan* vm, KT_parameter** list, int count)
{
    // Scanned before vm is tested, which is harmless as the scan reads just the list.
    const LearnScan scan = scanParameters(list, count);
    if (!vm || scan.learnable == 0)
        return;
    // A single candidate gets its two items directly. The parameter travels as the item's data,
    // and handleMenuItem takes the id to learn from there, not from the index in the item id.
    if (scan.learnable == 1) {
        vm->addMenuItem(menu, menuItemId(kCommandLearn, scan.last), vm->translate("MidiLearn").c_str(), nullptr,
            KT_ViewMan::kFlagCopyText, list[scan.last]);
        vm->addMenuItem(menu, menuItemId(kCommandUnlearn, scan.last), vm->translate("MidiUnLearn").c_str(), nullptr,
            KT_ViewMan::kFlagCopyText, list[scan.last]);
        return;
    }
    // With several candidates, each submenu lists them by long name, so the same parameter appears
    // once under learn and once under unlearn.
    const int learn = vm->addSubMenu(menu, vm->translate("MidiLearn").c_str(), nullptr, true);
    const int unlearn = vm->addSubMenu(menu, vm->translate("MidiUnLearn").c_str(), nullptr, true);
    for (int i = 0; i < count; ++i) {
        if (!list[i] || !isLearnable(list[i]))
            continue;
        vm->addMenuItem(learn, menuItemId(kCommandLearn, i), list[i]->longName, nullptr, KT_ViewMan::kFlagCopyText,
            list[i]);
        vm->addMenuItem(unlearn, menuItemId(kCommandUnlearn, i), list[i]->longName, nullptr,
            KT_ViewMan::kFlagCopyText, list[i]);
    }
}

void KT_ViewControl::addMIDIandLockMenuItems(int menu, KT_ViewMan* vm, KT_parameter** list, int count)
{
    if (!vm)
        return;
    const LearnScan scan = scanParameters(list, count);
    // One item locks or unlocks for the whole control, so it carries no parameter. Its check mark
    // is also the state that handleMenuItem reads to decide which way to switch.
    if (scan.lockable)
        vm->addMenuItem(menu, kCommandLock, vm->translate(scan.locked ? "Locked" : "Lock").c_str(), nullptr,
            KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagCopyText | (scan.locked ? KT_ViewMan::kFlagChecked : 0),
            nullptr);
    // Where the view manager has its own learn pane, the menu ends after the lock item: the learn
    // items and the wheel setting are both left out.
    if (vm->hasMidiLearnPane() || scan.learnable == 0)
        return;
    if (scan.lockable)
        vm->addMenuItem(menu, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    addMIDILearnMenuItems(menu, vm, list, count);
    // Sets the wheel item apart from what came before. A lone learn and unlearn pair without a
    // lock item gets no line.
    if (scan.lockable || scan.learnable > 1)
        vm->addMenuItem(menu, 0, "-", nullptr, KT_ViewMan::kFlagSeparator, nullptr);
    // The value 1 in the id is required: handleMenuItem switches the setting just for that value.
    vm->addMenuItem(menu, menuItemId(kCommandWheelRaster, 1), vm->translate("MouseWheel is rastered").c_str(),
        nullptr, KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagCopyText | (wheelRasterOn(vm) ? KT_ViewMan::kFlagChecked : 0),
        nullptr);
}

// Builds the same choices as addMIDIandLockMenuItems in the other menu type. Here each action
// carries its own function, so a choice does not go through handleMenuItem. The actions keep vm
// and control as plain pointers, and both have to live as long as the menu.
void KT_ViewControl::addMIDIandLockMenu(KT_Menu::Menu* menu, KT_ViewMan* vm, KT_ViewControl* control,
    KT_parameter** list, int count)
{
    if (!menu || !vm)
        return;
    const LearnScan scan = scanParameters(list, count);
    if (scan.lockable) {
        // Copied into the action, so the choice does the opposite of what the menu showed, even if
        // the lock state has changed since it was built.
        const bool locked = scan.locked;
        KT_Menu::Action* lock = menu->addAction(locked ? "Locked" : "Lock", false, [control, locked] {
            if (control)
                control->toggleLock(!locked);
        });
        lock->setChecked(locked);
    }
    if (vm->hasMidiLearnPane() || scan.learnable == 0)
        return;
    if (scan.lockable)
        menu->addSeparator();
    auto learnActions = [vm](KT_Menu::Menu* into, const char* text, const KT_parameter* p, bool learn) {
        // The action keeps the id rather than the parameter pointer, so it does not depend on the
        // parameter still existing when it is chosen.
        const int id = p->ParamID;
        into->addAction(text, false, [vm, id, learn] { learn ? vm->setMidiLearnParameter(id) : vm->removeMidiAssign(id); });
    };
    if (scan.learnable == 1) {
        learnActions(menu, "MidiLearn", list[scan.last], true);
        learnActions(menu, "MidiUnLearn", list[scan.last], false);
        if (scan.lockable)
            menu->addSeparator();
    } else {
        KT_Menu::Menu* learn = menu->addSubMenu("MidiLearn", false);
        KT_Menu::Menu* unlearn = menu->addSubMenu("MidiUnLearn", false);
        for (int i = 0; i < count; ++i) {
            if (!list[i] || !isLearnable(list[i]))
                continue;
            learnActions(learn, list[i]->longName, list[i], true);
            learnActions(unlearn, list[i]->longName, list[i], false);
        }
        menu->addSeparator();
    }
    // The preference is read again when the action runs, so it flips the setting of that moment,
    // while the check mark shows the one at the time of building.
    KT_Menu::Action* wheel = menu->addAction("MouseWheel is rastered", false, [vm] { toggleWheelRaster(vm); });
    wheel->setChecked(wheelRasterOn(vm));
}

// Ports without a parameter go in as null entries, so a list index is also a port number. The menu
// builders skip the nulls.
std::vector<KT_parameter*> KT_ViewControl::collectMenuParameters()
{
    std::vector<KT_parameter*> list;
    for (int port = 0; port < std::min(getNumPorts(), kMaxMenuParameters); ++port)
        list.push_back(mPorts[port].parameter);
    return list;
}

void KT_ViewControl::addMIDIandLockMenu(int menu)
{
    std::vector<KT_parameter*> list = collectMenuParameters();
    addMIDIandLockMenuItems(menu, mView, list.data(), static_cast<int>(list.size()));
}

void KT_ViewControl::addMIDIandLockMenuToMenu(KT_Menu::Menu* menu)
{
    std::vector<KT_parameter*> list = collectMenuParameters();
    addMIDIandLockMenu(menu, mView, this, list.data(), static_cast<int>(list.size()));
}

void KT_ViewControl::addAssignableMIDILearnMenu(int menu)
{
    std::vector<KT_parameter*> list;
    getAssignableParameters(list);
    // This list comes from the control's assignable parameters, so its indices need not be port
    // numbers. That works because the learn items carry the parameter itself. Entries past the
    // twentieth are not offered.
    if (list.size() > size_t(kMaxMenuParameters))
        list.resize(size_t(kMaxMenuParameters));
    addMIDILearnMenuItems(menu, mView, list.data(), static_cast<int>(list.size()));
}

// Meta assignment ---------------------------------------------------------------------------------------

std::vector<KT_ViewControl::MetaChoices> KT_ViewControl::collectMetaChoices()
{
    std::vector<MetaChoices> out;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    // The reset also returns how many sources there are, and getNextMetaName then hands out their
    // names in turn. Without a view interface or without sources the result is empty, and the
    // menus get no "assign to" entry.
    const int sources = vi ? vi->resetMetaIterator() : 0;
    if (sources == 0)
        return out;
    const int slots = vi->getNumMetaTargets();
    for (int port = 0; port < getNumPorts(); ++port) {
        const KT_parameter* p = mPorts[port].parameter;
        if (!isMetaAssignable(p))
            continue;
        // The port is stored because ports that cannot be assigned are skipped, so a position in
        // the result is not a port number.
        MetaChoices choices { port, {} };
        for (int j = 0; j < sources; ++j)
            choices.sources.push_back({ vi->getNextMetaName(), isMetaAssigned(*vi, j, slots, p->ParamID) });
        out.push_back(std::move(choices));
    }
    return out;
}

void KT_ViewControl::addMetaAssignMenu(int menu)
{
    for (const MetaChoices& choices : collectMetaChoices()) {
        // mView needs no test: collectMetaChoices returns an empty list when there is no view, and
        // the loop body is then not reached.
        const int sub = mView->addSubMenu(menu, mView->translate("assign to").c_str(), nullptr, true);
        for (size_t j = 0; j < choices.sources.size(); ++j)
            mView->addMenuItem(sub, menuItemId(kCommandAssignMeta, int(j)) | (choices.port << 24),
                choices.sources[j].first.c_str(), nullptr,
                KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagCopyText
                    | (choices.sources[j].second ? KT_ViewMan::kFlagChecked : 0),
                nullptr);
    }
}

// Both menu forms end here. The port is checked again, since the control's ports may have changed
// while the menu was open. A missing view interface still gives true, with nothing assigned.
bool KT_ViewControl::assignMetaFromMenu(int port, int source)
{
    if (port >= getNumPorts()) {
        debugPrint("AssignMeta Parameter Port exceeded");
        return false;
    }
    const KT_parameter* p = mPorts[port].parameter;
    if (!p) {
        debugPrint("AssignMeta Parameter Port empty");
        return false;
    }
    if (KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr)
        vi->assignMetaTarget(source, p->ParamID, -1);
    return true;
}

void KT_ViewControl::addMetaAssignMenu(KT_Menu::Menu* menu)
{
    if (!menu)
        return;
    for (const MetaChoices& choices : collectMetaChoices()) {
        KT_Menu::Menu* sub = menu->addSubMenu("assign to", true);
        for (size_t j = 0; j < choices.sources.size(); ++j) {
            const int port = choices.port, source = int(j);
            // The action holds this control by pointer, so the control has to outlive the menu.
            KT_Menu::Action* action = sub->addAction(choices.sources[j].first.c_str(), true,
                [this, port, source] { assignMetaFromMenu(port, source); });
            action->setChecked(choices.sources[j].second);
        }
    }
}

// Attach pane, value to string, graphics --------------------------------------------------------------

void KT_ViewControl::addAttachPaneMenu(KT_Menu::Menu* menu, KT_View_Pane** target)
{
    if (!target)
        return;
    // The action writes through target when it is chosen, possibly long after this call, so the
    // pointer it refers to must still exist then.
    addAttachPaneActions(this, menu, [target](KT_View_Pane* pane) { *target = pane; }, *target);
}

// The choice is delivered through choose, so a caller can store the pane however it likes. Each
// action keeps its own copy of that function.
void addAttachPaneActions(KT_ViewControl* control, KT_Menu::Menu* menu,
    const std::function<void(KT_View_Pane*)>& choose, KT_View_Pane* current)
{
    if (!menu || !control)
        return;
    // Added before the host is looked at, so a control without a host shows the submenu empty
    // rather than not at all.
    KT_Menu::Menu* sub = menu->addSubMenu("Attach Pane", true);
    if (!control->host)
        return;
    for (int i = 0; i < control->host->getCount(); ++i) {
        auto* pane = dynamic_cast<KT_View_Pane*>(control->host->getEntries()[i].object);
        // Leaves out objects that are not panes, the control itself, panes already disposed of and
        // those with one layer or none.
        if (!pane || pane == control || pane->isDisposed() || pane->getNumLayers() <= 1)
            continue;
        KT_Menu::Action* action = sub->addAction(pane->getName(), true, [control, pane, choose] {
            choose(pane);
            // Follows choose, so the control is redrawn with the new pane in place.
            control->invalidate();
        });
        action->setChecked(current == pane);
    }
}

void KT_ViewControl::addValueToStringEditMenu(KT_Menu::Menu* menu)
{
    if (!menu || !mView || getNumPorts() == 0)
        return;
    KT_Menu::Menu* sub = menu->addSubMenu("Value To String", true);
    KT_ViewControlPort& port = mPorts[0];
    // Opening the menu already changes the port: one without a converter gets "generic", so that
    // this entry can show as checked.
    if (!port.converter)
        port.converter = mView->findValueToStringObject("generic");
    for (const KT_ValueToString::Converter* converter : mView->getValueToStringObjects()) {
        KT_Menu::Action* action = sub->addAction(converter->getName().c_str(), true, [this, converter] {
            mPorts[0].converter = converter;
            invalidate();
        });
        // Converters are compared by name, so a different object with the same name also counts as
        // the current one.
        action->setChecked(port.converter && port.converter->getName() == converter->getName());
    }
}

// Works for any port, while the edit menu above is tied to port 0. An invalid port or a missing
// view adds nothing, and noneId is the caller's own id for the "None" item.
void KT_ViewControl::addValueToStringMenu(int port, const char* title, int noneId)
{
    KT_ViewControlPort* record = getPort(port);
    if (!record || !mView)
        return;
    const int sub = mView->addSubMenu(0, title, 0, false);
    mView->addMenuItem(sub, noneId, "None", nullptr,
        KT_ViewMan::kFlagCheckable | (record->converter ? 0 : KT_ViewMan::kFlagChecked), nullptr);
    for (const KT_ValueToString::Converter* converter : mView->getValueToStringObjects()) {
        const bool current = record->converter && record->converter->getName() == converter->getName();
        // All converters share one item id; the pointer in the item's data tells them apart. The
        // cast is needed because item data is not const, so a handler should treat the object as
        // const again.
        mView->addMenuItem(sub, kCommandValueToString, converter->getName().c_str(), nullptr,
            KT_ViewMan::kFlagCheckable | KT_ViewMan::kFlagCopyText | (current ? KT_ViewMan::kFlagChecked : 0),
            const_cast<KT_ValueToString::Converter*>(converter));
    }
}

void KT_ViewControl::addGraphicsMenu(KT_Menu::Menu* menu, const std::function<void(KT_Graphic*)>& callback,
    KT_Graphic* current, bool enabled)
{
    if (!menu || !mView)
        return;
    // Choosing "none" calls back with a null pointer, so the callback has to accept one.
    KT_Menu::Action* none = menu->addAction("none", true, [callback] { callback(nullptr); });
    none->setEnabled(enabled);
    none->setChecked(current == nullptr);
    const int paths = mView->getNumPaths();
    std::vector<std::unique_ptr<KT_Menu::Menu>> groups;
    // One group per path from index 1, so path i sits in groups[i - 1]. Path 0 has no group, and
    // its graphics are left out below.
    for (int i = 1; i < paths; ++i)
        groups.push_back(std::make_unique<KT_Menu::Menu>(mView, mView->getPathName(i), true, nullptr, 2));
    for (KT_Tree* node = mView->getGraphics(); node; node = node->next) {
        auto* graphic = static_cast<KT_Graphic*>(node);
        const int path = graphic->getPathIndex();
        if (!graphic->isEditable() || path < 1 || path >= paths)
            continue;
        KT_Menu::Action* action
            = groups[size_t(path - 1)]->addAction(graphic->getName(), true, [callback, graphic] { callback(graphic); });
        // A graphic that has children is represented by the first of them, any other by itself.
        action->setIcon(graphic->firstChild ? static_cast<KT_Graphic*>(graphic->firstChild) : graphic);
        action->setEnabled(enabled);
        action->setChecked(graphic == current);
    }
    // Has to wait until the groups are filled, as sorting breaks the link between path number and
    // position. Titles are compared in lower case; the cast to unsigned char is needed because
    // tolower is undefined for negative values other than EOF.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        std::string x = a->getTitle(), y = b->getTitle();
        for (char& c : x)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : y)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return x < y;
    });
    for (auto& group : groups) {
        group->sort(false);
        // The menu takes over each group's contents, leaving an emptied object behind in the
        // vector. Groups without a graphic are added as well.
        menu->addSubMenu(std::move(*group));
    }
}

// Without a view the text comes back untranslated, and null becomes an empty string, so the result
// can be used without a test.
std::string KT_ViewControl::translate(const char* text)
{
    return mView ? mView->translate(text) : std::string(text ? text : "");
}

// Modulation and meta sources -----------------------------------------------------------------------

bool KT_ViewControl::anyPortTakes(uint32_t familyFlag, int index)
{
    for (int port = 0; port < getNumPorts(); ++port)
        if (takesSource(getParamInfo(port), familyFlag, index))
            return true;
    return false;
}

// Kind 0 stands for modulation sources and kind 1 for meta sources, so each accept function
// refuses the other's. This one answers whether a drop would be taken and changes nothing.
bool KT_ViewControl::acceptsModSource(int kind, const char* name, const int* sourceRecord)
{
    if (kind != 0)
        return false;
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    // An index in the record wins over the name. It also lets this work without a view interface,
    // which is needed just for the name lookup.
    int index = sourceRecord && *sourceRecord >= 0 ? *sourceRecord : -1;
    if (index < 0 && vi && name && vi->getModSourceNames())
        for (int i = 0; i < vi->getModSourceCount() && index < 0; ++i)
            if (std::strncmp(vi->getModSourceNames()[i], name, 32) == 0)
                index = i;
    return index >= 0 && anyPortTakes(KT_parameter::kModSource, index);
}

bool KT_ViewControl::acceptsMetaSource(int kind, const char* name, const int* sourceRecord)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (kind != 1 || !vi)
        return false;
    // Resolves record and name through the interface, so unlike acceptsModSource it needs one in
    // every case.
    const int index = vi->findModSourceIndex(name, sourceRecord);
    return index >= 0 && anyPortTakes(KT_parameter::kMidiLearnable, index);
}

// The first port that takes the source receives its index as the parameter value, and later ports
// are left alone. An unknown source has a negative index, which takesSource refuses, so nothing is
// set.
void KT_ViewControl::assignModSource(int kind, const char* name, const int* sourceRecord)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (kind != 0 || !vi)
        return;
    const int index = vi->findModSourceIndex(name, sourceRecord);
    for (int port = 0; port < getNumPorts(); ++port) {
        const KT_parameter* p = getParamInfo(port);
        if (takesSource(p, KT_parameter::kModSource, index)) {
            const float value = static_cast<float>(index);
            vi->view_setParameter(p->ParamID, &value);
            return;
        }
        // Tested second, so a parameter that takes both families is set as a modulation target.
        // One that takes just the meta family ends the search with a log entry.
        if (takesSource(p, KT_parameter::kMidiLearnable, index)) {
            debugPrint("%s doesn't know how to actually handle %s", getName(), name ? name : "");
            return;
        }
    }
}

// An index that is found must pass the parameter's source restrictions. With a source that cannot
// be resolved, the first parameter carrying the flag is returned without looking at them.
KT_parameter* KT_ViewControl::findMetaTargetParameter(int kind, const char* name, const int* sourceRecord)
{
    KT_View_Interface* vi = mView ? mView->getViewInterface() : nullptr;
    if (kind != 1 || !vi)
        return nullptr;
    const int index = vi->findModSourceIndex(name, sourceRecord);
    for (int port = 0; port < getNumPorts(); ++port) {
        KT_parameter* p = getParamInfo(port);
        if (index >= 0 ? takesSource(p, KT_parameter::kMidiLearnable, index)
                       : (p && (p->flags & KT_parameter::kMidiLearnable)))
            return p;
    }
    return nullptr;
}

// The dispatcher ------------------------------------------------------------------------------------------

bool KT_ViewControl::handleMenuItem(vec2 point, int menuTag, int chosenIndex, const KT_MenuItem* item)
{
    // Index 0 means that no item was chosen. That counts as handled, so it is answered before
    // item, which may then be null, is looked at.
    if (chosenIndex == 0)
        return true;
    if (!item)
        return false;
    // Undoes menuItemId: 0x3001F gives command 31 and value 3.
    const int command = item->id & 0xffff;
    const int value = (item->id >> 16) & 0xff;
    if (menuTag == 0) {
        // The cast is right just for commands whose items carry a parameter; the cases for the
        // others do not use it.
        auto* parameter = static_cast<KT_parameter*>(item->data);
        switch (command) {
        case kCommandAssignMeta:
            return assignMetaFromMenu((item->id >> 24) & 0xff, value);
        case kCommandSetValue:
            if (parameter && mView && mView->getViewInterface()) {
                debugPrint("setting Param %d to %d", parameter->ParamID, value);
                // The value comes from eight bits of the id, so this command can set whole numbers
                // from 0 to 255.
                const float number = static_cast<float>(value);
                mView->getViewInterface()->view_setParameter(parameter->ParamID, &number);
            }
            return false;
        case kCommandLearn:
        case kCommandUnlearn:
            if (parameter && mView)
                command == kCommandLearn ? mView->setMidiLearnParameter(parameter->ParamID)
                                         : mView->removeMidiAssign(parameter->ParamID);
            return true;
        case kCommandLock:
            // The mark shows the state before the click: a checked item unlocks, an unchecked one
            // locks.
            toggleLock((item->flags & KT_ViewMan::kFlagChecked) == 0);
            invalidate();
            return true;
        case kCommandWheelRaster:
            if (value == 1 && mView)
                toggleWheelRaster(mView);
            return false;
        default:
            return false;
        }
    }
    // Everything with the edit menu's tag goes on with the same split id; other tags are not
    // handled here and give false.
    if (menuTag == kEditMenuTag)
        return handleEditCommand(point, command, value, item);
    return false;
}

// The new control gets its type's default size, with its corner at the clicked point relative to
// this control: a click at 130/70 in a control at 100/50 places it at 30/20.
void KT_ViewControl::createChildControl(vec2 point, const KT_ControlTypeRecord* type)
{
    if (!type || !type->creator || !mView)
        return;
    const float box[4] = { point.x - mBounds.x, point.y - mBounds.y, type->defaultWidth, type->defaultHeight };
    KT_GuiObject* object = type->creator(static_cast<void*>(mView), box);
    // The creator returns a general object. If it is not a control it cannot be added, so it is
    // deleted here rather than leaked.
    auto* made = dynamic_cast<KT_ViewControl*>(object);
    if (!made) {
        delete object;
        return;
    }
    addControl(made, -1, true);
    made->setEditMode(true);
    made->setVisible(true, -1, false);
    invalidate();
    // Six bits of the type's flags, 8 to 13, describe the label; if none is set, no label is made.
    if (const int label = int(type->labelFlags & 0x3f00))
        made->createLabel(label);
    // Sent last, so that receivers find the child added, in edit mode and with its label.
    sendMessage(kFlagControl, kMessageControlCreated, 0, made);
}

// Returns false just for a command it does not know. The type behind item->data depends on the
// command, so each cast must match what the code that built the menu stored there.
bool KT_ViewControl::handleEditCommand(vec2 point, int command, int value, const KT_MenuItem* item)
{
    switch (command) {
    case 1:
        createChildControl(point, static_cast<const KT_ControlTypeRecord*>(item->data));
        return true;
    case 2:
        KT_STD::consolePrintf("KT_EditMenuCmd_RenameControl, ok\n");
        beginRenaming(this);
        // The size works as a limit because mName is an array in the object; were it a pointer,
        // sizeof would give the pointer's size.
        if (mView)
            mView->openTextInputPanel(this, static_cast<int>(sizeof mName), mName, mName, 0);
        return true;
    case 3:
        if (mView)
            mView->createControlsForModule(this, value);
        return true;
    case 4:
        setGraphic(static_cast<KT_Graphic*>(item->data), value);
        if (mView)
            mView->setLastGraphic(static_cast<KT_Graphic*>(item->data));
        return true;
    case 6:
        connectParameterPort(value, static_cast<KT_parameter*>(item->data));
        return true;
    case 7:
        sEditMenuSetting = value;
        return true;
    case 8:
        for (KT_ViewControl* child = firstChildControl(); child && mView; child = child->nextControl())
            if (child->isVisible(false))
                mView->selectControl(child, true);
        return true;
    case 11:
        // Flips the flag, so the same command locks the position and frees it again.
        // dispatchMouseDown then refuses moves and resizes.
        mEditState ^= kEditNotMovable;
        return true;
    case 12:
        if (value == 1)
            makeFirst();
        else
            makeLast();
        invalidate();
        return true;
    case 13:
        selectLayer(value);
        return true;
    case 14:
        selectNextLayer();
        return true;
    case 15:
        // Values from 32 up lie beyond the mask's bits and mean all layers, as -1 has every bit
        // set.
        if (value >= 32) {
            setLayerMask(-1);
        } else {
            const int mask = getLayerMask() ^ (1 << value);
            // An empty mask is ignored, so the control stays on at least one layer. With mask 5,
            // switching layer 0 leaves 4; switching layer 2 after that would give 0 and changes
            // nothing.
            if (mask != 0)
                setLayerMask(mask);
        }
        return true;
    case 18:
        setEditedColour(static_cast<KT_Colour*>(item->data), value);
        return true;
    case 19:
        if (mView)
            mView->setTemplateControl(this);
        return true;
    case 20:
        // Choosing the control itself as the model is skipped.
        if (item->data && item->data != this)
            copyStyleFrom(static_cast<KT_ViewControl*>(item->data));
        return true;
    // Both commands take a target size, from another control or from a graphic, and share the
    // resize below.
    case 21:
    case 25: {
        float width = 0, height = 0;
        if (!item->data)
            return true;
        if (command == 21) {
            const KT_Rect* other = static_cast<KT_ViewControl*>(item->data)->getPosition();
            width = other->w;
            height = other->h;
        } else {
            auto* graphic = static_cast<KT_Graphic*>(item->data);
            width = graphic->getWidth();
            height = graphic->getHeight();
        }
        // The step is recorded before the change and committed right after it, so the resize can
        // be undone on its own.
        addEditUndo(command == 21 ? "size from template" : "size to fit", 0, false, false);
        // Just the right and bottom edges move, by the difference in size: going from width 100 to
        // 80 passes -20. The first argument makes selected controls change along with this one.
        changeBounds(true, 0, 0, width - mBounds.w, height - mBounds.h);
        if (mView)
            mView->commitUndo();
        return true;
    }
    case 22:
        return true;
    case 24:
        setListener(value, static_cast<KT_ViewControlPort*>(item->data));
        return true;
    case 26:
        if (KT_ViewControl* first = firstChildControl())
            first->reassignPorts(value, true);
        return true;
    default:
        return false;
    }
}

void KT_ViewControl::setEditedColour(KT_Colour* colour, int index)
{
    // The control takes the colour first, so the inspector refresh that follows can already read
    // it; the view is told last.
    setColour(colour, index);
    updateInspector();
    if (mView)
        mView->setEditedColour(colour);
}
