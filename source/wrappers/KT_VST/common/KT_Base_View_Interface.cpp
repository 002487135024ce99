/*
 * Keeps copies of the engine's parameter and module records for the editor and moves values,
 * states and change notices between the engine, the controls and the preset lists.
 * buildConnections fills the copies, and getParamInfo, which most other methods start from,
 * answers out of them. The engine is fetched anew through getAudioMan in each method that needs
 * it, and its absence gives an empty result or no action. Loading a state for a module wraps the
 * engine call in a pair of selectModuleForState calls.
 */
#include "KT_Base_View_Interface.h"

#include "KT_AudioMan.h"
#include "KT_EditorNoticeQueue.h"
#include "KT_FxpProgram.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_PresetListBase.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewMan.h"

#include <cstring>

KT_Base_View_Interface::KT_Base_View_Interface()
{
    debugPrint("KT_Base_View_Interface::KT_Base_View_Interface()");
    mPatchExtension = "fxp";
}

KT_Base_View_Interface::~KT_Base_View_Interface()
{
    debugPrint("KT_Base_View_Interface::~KT_Base_View_Interface()");
    mInterfaceMarker = 0;
}

const KT_parameter* KT_Base_View_Interface::getParamInfo(int index, bool published)
{
    // A published index is first translated to a parameter id: if entry 3 of the automation table
    // holds 17, index 3 gives record 17. A negative table entry is then caught by the range check
    // below.
    if (published) {
        if (!mAutomationTable || index < 0 || index >= mNumAutomatable)
            return nullptr;
        index = mAutomationTable[index];
    }
    if (index < 0 || size_t(index) >= mParamTable.size())
        return nullptr;
    // Points into the table, so it must not be kept across buildConnections, which clears and
    // refills it.
    return &mParamTable[size_t(index)];
}

void KT_Base_View_Interface::buildConnections(KT_ViewMan* viewMan)
{
    KT_AudioMan* engine = getAudioMan();
    mParamTable.clear();
    mNumAutomatable = 0;
    allocateModuleTable(engine ? engine->getNumModules() : 0);
    for (int i = 0; i < mModuleCount; ++i) {
        if (const KT_ModuleInfo* m = engine->getModuleInfo(i))
            mModules[i] = *m;
        mModuleFlags[size_t(i)] |= kModuleInUse;
    }
    // Without an engine this is 0, so the parameter loops have nothing to do and the table stays
    // empty.
    const int n = engine ? engine->getNumParameters() : 0;
    const KT_parameter* selector = nullptr;
    mParamTable.reserve(size_t(n > 0 ? n : 0));
    for (int id = 0; id < n; ++id) {
        const KT_parameter* p = engine->getParamInfo(id, false);
        // A missing record gets a blank one, because the position in the table is the id: with id
        // 2 left out, record 3 would land in slot 2.
        mParamTable.push_back(p ? *p : KT_parameter("", "", KT_parameter::kKindContinuous, 0, 0, 0, 0));
        if (!p)
            continue;
        if (p->flags & KT_parameter::kAutomatable)
            ++mNumAutomatable;
        // The modulation source names come from the integer source selector with the widest range.
        if (p->kind() == KT_parameter::kKindInteger && (p->flags & KT_parameter::kModSource) && p->max > p->min
            && (!selector || p->max - p->min > selector->max - selector->min))
            selector = p;
    }
    KT_View_Interface::buildConnections(viewMan);
    // The count of automatable parameters has to be complete by now, as it is the upper limit for
    // published indices in the loop below.
    allocateAutomationTable();
    // Builds the reverse of publishedIndex: a parameter with id 17 and published index 3 puts 17
    // into entry 3. Data blocks and indices out of range get no entry.
    for (int id = 0; id < int(mParamTable.size()); ++id) {
        const KT_parameter& p = mParamTable[size_t(id)];
        if ((p.flags & KT_parameter::kAutomatable) && p.kind() != KT_parameter::kKindData
            && p.publishedIndex >= 0 && p.publishedIndex < mNumAutomatable)
            mAutomationTable[p.publishedIndex] = id;
    }
    // This is the engine's own record, not the copy in the table. Of several equally wide
    // selectors the one with the lowest id was kept, as only a wider range replaces it.
    if (selector)
        createModulatorList(selector);
    if (viewMan)
        viewMan->handlePresetNameChanged();
}

const void* KT_Base_View_Interface::getParameterValue(int id)
{
    KT_AudioMan* engine = getAudioMan();
    const KT_parameter* p = getParamInfo(id, false);
    if (engine && p && p->kind() == KT_parameter::kKindData)
        return engine->getParameterValueComplex(id);
    // All numbers share this one variable, so a returned pointer holds its value only until the
    // next call for a number. With no engine or a negative id the caller reads 0 rather than
    // getting a null pointer.
    mValueScratch = 0;
    if (engine && id >= 0)
        mValueScratch = engine->getParameterValue(id, false);
    return &mValueScratch;
}

KT_ValueToString::Result KT_Base_View_Interface::getEngineValueString(int index,
    const KT_ValueToString::Value* value, int flags)
{
    KT_AudioMan* engine = getAudioMan();
    return engine ? engine->getValueString(index, value, flags) : KT_ValueToString::Result();
}

KT_ValueToString::Result KT_Base_View_Interface::getEngineAlternativeValueString(int index,
    const KT_ValueToString::Value* value, int alternative, int flags)
{
    KT_AudioMan* engine = getAudioMan();
    return engine ? engine->getAlternativeValueString(index, value, alternative, flags) : KT_ValueToString::Result();
}

void KT_Base_View_Interface::getProcessDescription(KT_ProcessDescription& out)
{
    // Without an engine, out keeps what the caller put there.
    if (KT_AudioMan* engine = getAudioMan())
        out = *engine->getPluginConfig();
}

// A returned record means that a number was set and stands in number. Null means that nothing was
// done or that a data block was passed on; number is then untouched.
const KT_parameter* KT_Base_View_Interface::applyToEngine(int id, const void* value, float& number)
{
    KT_AudioMan* engine = getAudioMan();
    const KT_parameter* p = value ? getParamInfo(id, false) : nullptr;
    if (!engine || !p)
        return nullptr;
    if (p->kind() == KT_parameter::kKindData) {
        engine->setParameterValueComplex(id, value, int(p->max));
        return nullptr;
    }
    // The value arrives as an untyped pointer; copying its bytes makes no demand on its alignment.
    std::memcpy(&number, value, sizeof number);
    engine->setParameterValue(id, false, number);
    return p;
}

std::string KT_Base_View_Interface::presetFileText()
{
    KT_AudioMan* engine = getAudioMan();
    const KT_parameter* file = findParameter("PCore", "PFile");
    if (!engine || !file)
        return {};
    const char* text = static_cast<const char*>(engine->getParameterValueComplex(file->ParamID));
    // For a data block, max is its capacity. It bounds the search for the terminator, so a text
    // that fills the whole block is not read past its end; a max of 0 or less gives an empty text.
    const size_t capacity = file->max > 0 ? size_t(file->max) : 0;
    return text ? std::string(text, strnlen(text, capacity)) : std::string();
}

std::string KT_Base_View_Interface::currentPresetName()
{
    KT_PresetListBase* list = getModulePresetList("Presets");
    return list ? list->getCurrentPresetName() : std::string();
}

void KT_Base_View_Interface::presentPresetFileWithDot()
{
    KT_PresetListBase* list = getModulePresetList("Presets");
    if (!list || !findParameter("PCore", "PFile"))
        return;
    KT_PresetFileName::Split split;
    // A file name that cannot be split leaves the list showing what it did.
    if (KT_PresetFileName::splitWithDot(presetFileText(), split))
        list->presentPresetChanged(split.name.c_str(), split.extension.c_str());
}

bool KT_Base_View_Interface::loadStateForModule(const void* data, int size, const char* moduleName)
{
    KT_AudioMan* engine = getAudioMan();
    if (!engine || !data || size <= 0)
        return false;
    // The module must be selected before the engine takes the state, and the selector is set back
    // whether or not the load worked.
    selectModuleForState(moduleName, true);
    const bool loaded = engine->setStateInfo(data, size, false);
    selectModuleForState(moduleName, false);
    // Marked after a failed load as well; only the return value tells the two apart.
    markHostStateDirty();
    return loaded;
}

void KT_Base_View_Interface::editorEdited(int id)
{
    const KT_parameter* p = getParamInfo(id, false);
    if (!p)
        return;
    // A meter does not count here even if it is flagged automatable.
    const bool hostKnows = (p->flags & KT_parameter::kAutomatable) && p->kind() != KT_parameter::kKindMeter;
    // The preset's name goes into the state the host saves: the editor names it only for what the user did
    // (a preset saved, renamed or stepped to).
    const KT_parameter* presetName = hostKnows ? nullptr : findParameter("PCore", "PFile");
    if (hostKnows || (presetName && presetName->ParamID == id))
        markHostStateDirty();
}

void KT_Base_View_Interface::selectModuleForState(const char* moduleName, bool select)
{
    KT_AudioMan* engine = getAudioMan();
    KT_PresetListBase* list = moduleName ? getModulePresetList(moduleName) : nullptr;
    // Everything but a per-module list is passed over, a null name included, so callers can make
    // both calls of the pair without checking first.
    if (!engine || !list || list->getListType() != KT_PresetListBase::kTypeModule)
        return;
    const KT_parameter* selMod = findParameter("PCore", "SelMod");
    if (!selMod)
        return;
    if (!select) {
        // The selector goes back to 0, whatever it held before the pair.
        engine->setParameterValue(selMod->ParamID, false, 0.0f);
        return;
    }
    // An unknown module name leaves the selector as it is.
    if (const KT_ModuleInfo* module = findModule(moduleName))
        engine->setParameterValue(selMod->ParamID, false, float(module->moduleIndex));
}

std::vector<uint8_t> KT_Base_View_Interface::getNativePatch(const char*)
{
    KT_AudioMan* engine = getAudioMan();
    if (!engine)
        return {};
    int length = 0;
    const char* state = engine->getStateInfo(length, false, nullptr);
    // The length is checked before the cast below, where a negative one would turn into a huge
    // size.
    if (!state || length <= 0)
        return {};
    return KT_FxpProgram::make(uint32_t(engine->getPluginID()), engine->getNumParameters(true), currentPresetName(),
        state, size_t(length));
}

void KT_Base_View_Interface::applyEngineNotices(KT_EditorNoticeQueue& queue)
{
    // These notices are only noted while the queue is drained and acted on once afterwards, so ten
    // preset notices refresh the list a single time.
    bool presetChanged = false;
    bool programNamed = false;
    bool selectionChanged = false;
    const bool refreshAll = queue.take([&](const KT_EditorNoticeQueue::Notice& notice) {
        switch (notice.code) {
        case KT_EditorNoticeQueue::kParameter:
            // Unknown ids are skipped. The value is read now rather than taken from the notice,
            // and through the virtual getParameterValue, so a bridge that still holds an edited
            // value shows that one.
            if (getParamInfo(notice.value, false))
                if (const void* value = getParameterValue(notice.value))
                    extern_setParameter(notice.value, value, false);
            break;
        case KT_EditorNoticeQueue::kPreset: presetChanged = true; break;
        case KT_EditorNoticeQueue::kProgramName: programNamed = true; break;
        case KT_EditorNoticeQueue::kModuleSelection:
            selectionChanged = selectionChanged || affectsModulationDisplay(getParamInfo(notice.value, false));
            break;
        default: break;
        }
    });
    // A true result from take runs each refresh below except the program name, which needs its own
    // notice.
    if (refreshAll)
        refreshAllControls();
    // The usage words follow the engine's selectors: read them only now that it has applied the edit.
    if (selectionChanged || refreshAll)
        updateModulationSourceUsage(false);
    if (presetChanged || refreshAll)
        presentPresetChanged();
    if (programNamed) {
        const std::string name = hostProgramName();
        // An empty name from the host does not wipe the one on display.
        if (!name.empty())
            externSetPresetName(name.c_str());
    }
}

void KT_Base_View_Interface::refreshAllControls()
{
    // Any one of these flags is enough to leave a parameter out of the refresh.
    constexpr uint32_t kNotShown = KT_parameter::kHidden | KT_parameter::kNoKeyboardOrLearnMenu
        | KT_parameter::kInternal;
    for (int id = 0; id < getNumParameters(); ++id) {
        const KT_parameter* p = getParamInfo(id, false);
        if (!p || p->kind() == KT_parameter::kKindMeter || (p->flags & kNotShown))
            continue;
        // Like a parameter notice, this takes the value from getParameterValue, so edits still on
        // their way are not overwritten on screen by older engine values.
        if (const void* value = getParameterValue(id))
            extern_setParameter(id, value, false);
    }
}
