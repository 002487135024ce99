// The view interface's module preset lists, the reaction to a preset change,
// the engine state of a module and the rack-device patch export.

#include "KT_View_Interface.h"
#include "KT_Console.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_NumberText.h"
#include "KT_PresetListBase.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Both strings go into the exported XML without escaping, so a new value must not hold characters
// that XML reserves, such as & or <.
constexpr const char* kDeviceName = "Fenwort T";
constexpr const char* kDeviceProductId = "com.yzo.fenwort-t";

struct PatchRow {
    std::string module;
    std::string shortName;
    std::string property;
};

// The tremolo module's parameters as the rack device names them.
const std::vector<PatchRow>& patchTable()
{
    // Built once, on the first call, and shared by reference afterwards. The 13 fixed rows and the
    // 11 * 16 gate steps make 189 rows, and the export writes them in this order.
    static const std::vector<PatchRow> table = [] {
        std::vector<PatchRow> rows = {
            { "Trem1", "TBase", "TimeBase" }, { "Trem1", "TUnits", "TimeUnits" }, { "Trem1", "Phase", "Phase" },
            { "Trem1", "Stereo", "ChannelOffset" }, { "Trem1", "Sym", "Symmetry" }, { "Trem1", "Scale", "Scale" },
            { "Trem1", "Wave", "Wave" }, { "Trem1", "Vmod", "GainLaw" }, { "Trem1", "Vol", "Vol" },
            { "Trem1", "Del", "Delay" }, { "Trem1", "Filt", "Filter" }, { "Trem1", "Gen", "Generator" },
            { "Trem1", "Stp", "Steps" },
        };
        for (int g = 1; g <= 11; ++g) {
            const std::string gate = std::to_string(g);
            for (int s = 1; s <= 16; ++s) {
                const std::string step = std::to_string(s);
                // For g = 2 and s = 16 the short name is G2S16 and the property Gate2Step16. The
                // short name must match the parameter's exactly, since the export looks it up by
                // that text.
                rows.push_back({ "Trem1", std::string("G").append(gate).append("S").append(step),
                    std::string("Gate").append(gate).append("Step").append(step) });
            }
        }
        return rows;
    }();
    return table;
}

} // namespace

// A list that the manager could not make leaves no entry, so the other methods need no null check
// on kept lists. Each entry also remembers the view manager it was made for, which
// releaseModulePresetListsOf goes by.
void KT_View_Interface::createModulePresetList(const char* moduleName, const char* shortName, int type, int flags)
{
    if (KT_PresetListBase* list
        = KT_PresetManager::getInstance().createModulePresetList(mViewMan, moduleName, shortName, type, flags))
        mPresetLists.push_back({ list, mViewMan });
}

// Gives the oldest list with this module name, or null for a null, empty or unknown name. The
// interface still owns the list, so the pointer is good only until one of the release methods
// runs.
KT_PresetListBase* KT_View_Interface::getModulePresetList(const char* moduleName)
{
    if (!moduleName || !*moduleName)
        return nullptr;
    for (const KeptPresetList& kept : mPresetLists)
        if (kept.list->getModuleName() == moduleName)
            return kept.list;
    return nullptr;
}

void KT_View_Interface::releaseModulePresetLists()
{
    while (!mPresetLists.empty()) {
        delete mPresetLists.back().list;
        mPresetLists.pop_back();
    }
}

void KT_View_Interface::releaseModulePresetListsOf(const KT_ViewMan* viewMan)
{
    const auto madeFor = [viewMan](const KeptPresetList& kept) { return kept.viewMan == viewMan; };
    // Takes the newest matching list first and searches again from the end after each removal:
    // erasing invalidates the iterators, and a list's destructor may have changed the table too.
    for (auto last = std::find_if(mPresetLists.rbegin(), mPresetLists.rend(), madeFor); last != mPresetLists.rend();
         last = std::find_if(mPresetLists.rbegin(), mPresetLists.rend(), madeFor)) {
        // The pointer is copied because erase drops the entry that holds it. A reverse iterator's
        // base() lies one element further on, so std::next(last).base() is the forward iterator of
        // this very entry.
        KT_PresetListBase* list = last->list;
        // Out of the table first: a list's destructor may reach back into the interface.
        mPresetLists.erase(std::next(last).base());
        delete list;
    }
}

// Compares the short name, not the module name that getModulePresetList uses, and does not stop at
// the first match: several lists with the same short name are all reloaded.
void KT_View_Interface::refreshModulePresetLists(const char* name)
{
    if (!name)
        return;
    for (const KeptPresetList& kept : mPresetLists)
        if (kept.list->getShortName() == name)
            kept.list->updateFromDatabase();
}

// Returns the module name of the tuning list and makes the list on first use. When it exists
// already, the given parameter is not bound to it.
std::string KT_View_Interface::attachTuningPresetList(KT_parameter* parameter)
{
    if (KT_PresetListBase* list = getModulePresetList("Tuning"))
        return list->getModuleName();
    // The parameter's max, cut to an integer, goes in as the flags argument. Without a parameter
    // this is 0, and the list is made but stays unbound.
    KT_PresetListBase* list = KT_PresetManager::getInstance().createModulePresetList(mViewMan, "Tuning", "Tuning",
        KT_PresetListBase::kTypeTuning, parameter ? static_cast<int>(parameter->max) : 0);
    if (!list)
        return "not applicable";
    mPresetLists.push_back({ list, mViewMan });
    if (parameter)
        list->bindTuneParameter(parameter->ParamID);
    return list->getModuleName();
}

// Leaves the buffer untouched when the interface, the PFile parameter or the buffer itself is
// missing, so a caller that reads it afterwards has to clear it first, as presentPresetChanged
// does.
void KT_View_Interface::getPresetnameFromState(KT_ViewMan* viewMan, char* buffer, int size, bool keepExtension)
{
    KT_View_Interface* vi = viewMan ? viewMan->getViewInterface() : nullptr;
    const KT_parameter* file = vi ? vi->findParameter("PCore", "PFile") : nullptr;
    if (!file || !buffer || size <= 0)
        return;
    const char* text = static_cast<const char*>(vi->getParameterValue(file->ParamID));
    const size_t capacity = size_t(std::max(0.0f, file->max));
    // Bounded twice: by the parameter's max, as the text may fill it without a terminator, and by
    // the buffer less one byte for the zero. With size 256, a text of 300 characters keeps 255.
    const size_t length = text ? std::min(strnlen(text, capacity), size_t(size - 1)) : 0;
    if (length)
        std::memcpy(buffer, text, length);
    buffer[length] = 0;
    debugPrint("KT_View_Interface::getPresetnameFromState %s", buffer);
    if (keepExtension || length < 5)
        return;
    // Cuts at the last dot, so "Bass.v2.z2i" becomes "Bass.v2". The search starts at the second
    // character, which keeps a name that merely begins with a dot from becoming empty. Names under
    // five characters were returned whole above.
    if (char* dot = std::strrchr(buffer + 1, '.'))
        *dot = 0;
}

void KT_View_Interface::presentPresetChanged()
{
    KT_PresetListBase* list = getModulePresetList("Presets");
    if (!list || list->getCurrentPresetName().empty()) {
        debugPrint("KT_View_Interface::presentPresetChanged - NULL");
        return;
    }
    const std::string current = list->getCurrentPresetName();
    debugPrint("KT_View_Interface::presentPresetChanged - '%s'", current.c_str());
    // Any other name means that the list shows a real preset already. Just these two placeholders
    // lead on to the name stored in the engine state.
    if (current != "..." && current != "initialize")
        return;
    char stored[256] = {};
    getPresetnameFromState(mViewMan, stored, sizeof stored, false);
    if (!*stored)
        return;
    debugPrint("KT_View_Interface::presentPresetChanged stored preset: '%s'", stored);
    if (current == "initialize") {
        debugPrint("would normally return here... wrong?");
        return;
    }
    // Moves past the last separator of either kind: "Bank/Sub\Lead" gives "Lead". The extension is
    // handed to the list separately.
    const char* name = stored;
    for (const char* c = stored; *c; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    debugPrint("KT_View_Interface::presentPresetChanged settingpreset to '%s'", name);
    list->presentPresetChanged(name, ".z2i");
}

// The result says whether the list is of the module type, not whether the selection worked: it is
// true even if the module or SelMod was not found. getStateInfo then resets the selection in those
// cases as well.
bool KT_View_Interface::selectStateModule(const char* moduleName, bool logged)
{
    KT_PresetListBase* list = getModulePresetList(moduleName);
    if (!list || list->getListType() != KT_PresetListBase::kTypeModule)
        return false;
    const KT_parameter* select = findParameter("PCore", "SelMod");
    if (const KT_ModuleInfo* module = findModule(moduleName)) {
        if (logged)
            KT_STD::consolePrintf("setting ModuleSelect %f - %s\n", static_cast<double>(module->moduleIndex), moduleName);
        if (select) {
            const float index = static_cast<float>(module->moduleIndex);
            view_setParameter(select->ParamID, &index);
        } else if (logged) {
            KT_STD::consolePrintf("findParameter ( PCore, SelMod ) FAILED\n");
        }
    } else if (logged) {
        KT_STD::consolePrintf("KT_View_Interface::getStateInfo module %s not found\n", moduleName);
    }
    return true;
}

void KT_View_Interface::resetStateModule()
{
    if (const KT_parameter* select = findParameter("PCore", "SelMod")) {
        const float none = 0;
        view_setParameter(select->ParamID, &none);
    }
}

// Selects the module, reads the engine's text and puts the selection back to 0, in that order. The
// bytes are copied before the reset, so the result does not depend on what the engine does with
// its text afterwards. Without an engine the result is empty.
std::vector<uint8_t> KT_View_Interface::getStateInfo(const char* moduleName)
{
    const bool perModule = selectStateModule(moduleName, true);
    std::vector<uint8_t> state;
    if (KT_AudioMan* engine = getAudioMan()) {
        int length = 1000;
        const char* text = engine->getStateInfo(length, false, nullptr);
        if (text && length > 0)
            state.assign(text, text + length);
    }
    if (perModule)
        resetStateModule();
    return state;
}

void KT_View_Interface::midiLearnChanged(int controller)
{
    if (mViewMan)
        mViewMan->handleMidiLearnChange(mMidiLearnContext, controller);
}

std::vector<uint8_t> KT_View_Interface::exportJukeboxPatch()
{
    const int numParameters = getNumParameters();
    std::string text = "<?xml version=\"1.0\"?>\n<JukeboxPatch version=\"1.0\" >\n";
    text += "\t<DeviceNameInEnglish>\n\t\t";
    text += kDeviceName;
    text += "\n\t</DeviceNameInEnglish>\n";
    text += "\t<Properties deviceProductID=\"";
    text += kDeviceProductId;
    text += "\"  deviceVersion=\"0.0\" >\n";
    text += "\t\t<Object name=\"custom_properties\" >\n";
    const auto& table = patchTable();
    // The table is cut to the number of parameters: with 100 parameters the first 100 rows are
    // looked up. A negative count gives no rows instead of a huge unsigned number.
    const size_t rows = std::min(table.size(), size_t(std::max(0, numParameters)));
    for (size_t r = 0; r < rows; ++r) {
        const PatchRow& row = table[r];
        const KT_parameter* p = findParameter(row.module.c_str(), row.shortName.c_str());
        // One missing parameter gives up the whole export; callers see an empty vector, not a
        // partial patch.
        if (!p) {
            debugPrint(KT_LogLevel::warning, "can't find %s:%s", row.module.c_str(), row.shortName.c_str());
            return {};
        }
        const float value = KT_View_Interface::getParameterValue(p->ParamID, false);
        char number[64];
        if (p->kind() == KT_parameter::kKindInteger) {
            // Counts from the parameter's minimum. The 0.1 lifts a float just below a whole number
            // before the cut: 4.95 with minimum 2 gives 3.05 and is written as 3, not 2.
            std::snprintf(number, sizeof number, "%d", static_cast<int>(value + 0.1f - p->min));
        } else if (p->kind() == KT_parameter::kKindContinuous) {
            const float range = p->max - p->min;
            // Scales to 0..1: 6 in a range of -12 to 12 gives 18 / 24 = 0.75. An empty range is
            // written as 0 to avoid dividing by zero.
            const float normal = range == 0 ? 0.0f : std::clamp((value - p->min) / range, 0.0f, 1.0f);
            std::snprintf(number, sizeof number, "%s", KT_STD::DecimalText(normal, 6).c_str());
        } else {
            // Parameters of other kinds leave no entry and do not stop the export.
            continue;
        }
        text += "\t\t\t<Value property=\"" + row.property + "\"  type=\"number\" >\n\t\t\t\t";
        text += number;
        text += "\n\t\t\t</Value>\n";
    }
    text += "\t\t</Object>\n\t</Properties>\n</JukeboxPatch>";
    debugPrint("%s", text.c_str());
    return std::vector<uint8_t>(text.begin(), text.end());
}
