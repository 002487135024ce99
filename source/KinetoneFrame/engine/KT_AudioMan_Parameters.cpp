// The engine's parameter operations over PCore's table: index checks and the
// published order, values by kind, data parameters, lookups by name (parameters,
// modules, module records, modulation sources) and the attribute operations the
// product uses while the table is fresh.
#include "KT_AudioMan.h"

#include "AudioPrefEnum.h"
#include "KT_AudioObject.h"
#include "KT_InstanceRecs.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_NameCell.h"
#include "KT_ParaMan.h"
#include "KT_ParameterBounds.h"
#include "KT_PreferencesAudio.h"
#include "KT_ProcessInfo.h"
#include "KT_SharedValue.h"
#include "KT_parameter.h"

#include <cmath>
#include <cstring>

namespace {

// A name field holds one name, or with aliases several names each ended by a NUL and the list by an empty
// name; a list whose first name is empty matches nothing.
bool fieldMatches(const char* field, size_t size, bool aliases, const char* text)
{
    // A null name matches nothing, so the lookups built on this report "not found" instead of
    // reaching strlen with null.
    if (!text)
        return false;
    // Equal lengths are required first, so "Env" (3) does not match a field holding "Env1" (4). An
    // empty text matches an empty single name, which the alias form below never does.
    if (!aliases)
        return strnlen(field, size) == std::strlen(text) && std::strncmp(field, text, size) == 0;
    // With the field "ab", NUL, "cde", NUL, NUL the names start at 0 and 3; the next step lands on
    // 7, the empty name, and the loop ends.
    size_t at = 0;
    while (at < size && field[at] != '\0') {
        const size_t length = strnlen(field + at, size - at);
        if (length == std::strlen(text) && std::strncmp(field + at, text, length) == 0)
            return true;
        // Steps over the name and its NUL. If the last name runs to the very end of the field,
        // this lands beyond size and the loop condition stops the scan.
        at += length + 1;
    }
    return false;
}

bool shortNameMatches(const KT_parameter& p, const char* text)
{
    return fieldMatches(p.shortName, sizeof p.shortName, p.hasAliases != 0, text);
}

bool moduleNameMatches(const KT_ModuleInfo& info, const char* text)
{
    return fieldMatches(info.shortNames, sizeof info.shortNames, info.hasAlternatives != 0, text);
}

// Source names the presets of older products use, each pair in both directions.
constexpr const char* kSourceAliases[][2] = {
    { "ArpModulator", "ArpMod" }, { "Pressure", "ATouch" }, { "KeyFollow", "KeyFol" }, { "Voice", "StackVoice" },
    { "ADSR1", "Env1" },          { "ADSR2", "Env2" },      { "ADSR3", "Env3" },        { "ADSR4", "Env4" },
};

} // namespace

// ---- counts and index mapping ----

int KT_AudioMan::getNumParameters(bool published)
{
    // Reporting 0 without a table is what lets the loops and index checks here use mParaMan
    // without testing it: no index passes and no loop body runs.
    if (!mParaMan)
        return 0;
    return published ? mParaMan->getNumPublished() : mParaMan->getParameterCount();
}

int KT_AudioMan::getNumParameters()
{
    return getNumParameters(false);
}

int KT_AudioMan::getPublishedIndex(int internalIndex)
{
    // Gives -1 when there is no table or no record for the index, otherwise whatever published
    // position the record carries.
    const KT_parameter* p = mParaMan ? mParaMan->getParamInfo(internalIndex) : nullptr;
    return p ? p->publishedIndex : -1;
}

int KT_AudioMan::getInternalIndex(int publishedIndex)
{
    const int32_t* table = mParaMan ? mParaMan->getPublishedIndexTable() : nullptr;
    // The bound is the published count, not the full parameter count, because the table has one
    // entry for each published parameter.
    if (!table || publishedIndex < 0 || publishedIndex >= mParaMan->getNumPublished())
        return -1;
    return table[publishedIndex];
}

// The alert must be a format string with exactly one %d, which receives the rejected index.
// Published indices are translated to internal ones before the record is fetched, so callers get
// the same record either way.
KT_parameter* KT_AudioMan::checkedParameter(int index, bool published, const char* alert)
{
    if (index < 0 || index >= getNumParameters(published)) {
        debugPrint(KT_LogLevel::warning, alert, index);
        return nullptr;
    }
    return mParaMan->getParamInfo(published ? getInternalIndex(index) : index);
}

KT_parameter* KT_AudioMan::getParamInfo(int index, bool published)
{
    // Same check as checkedParameter, but an unknown index also prints a backtrace to show which
    // caller asked for it.
    if (index < 0 || index >= getNumParameters(published)) {
        debugPrint(KT_LogLevel::warning, "ALERT! Something is requesting unknown ParamInfo %d (773)", index);
        KT_STD::printBacktrace();
        return nullptr;
    }
    return mParaMan->getParamInfo(published ? getInternalIndex(index) : index);
}

// ---- values ----

void KT_AudioMan::setParameterValue(int index, bool published, float value)
{
    // The steps run in a fixed order: clamp, round, mark as touched, compare with the current
    // value, and only then write through PCore's table.
    KT_parameter* p = checkedParameter(index, published,
                                       "ALERT! KT_AudioMan::setParameterValue - Something is requesting unknown ParamInfo %d");
    if (!p)
        return;
    // From here on the record's own ParamID is used as the internal index, so it no longer matters
    // whether the caller passed a published one.
    const int internal = p->ParamID;
    const int kind = p->kind();
    if (kind == KT_parameter::kKindMeter)
        return;
    if (kind <= KT_parameter::kKindContinuous2) {
        // NaN has to be refused before clamping: it fails both range comparisons, and it would
        // also fail the equality test further down and be written.
        if (std::isnan(value)) {
            debugPrint(KT_LogLevel::warning, "ALERT! NAN passed to setParameterValue for id: %d", index);
            return;
        }
        // Read once, atomically: the editor may change a meta depth's range meanwhile.
        const KT_ParameterBounds bounds = KT_ParameterBounds::load(*p);
        // Tested before the cap at max changes the value. With min 0 and max 1 at most one limit
        // applies; should min be 5 and max 1, a value of 7 ends at 1 and a value of 3 ends at 5.
        const bool below = value < bounds.min;
        if (value > bounds.max)
            value = bounds.max;
        if (below)
            value = bounds.min;
    }
    if (kind == KT_parameter::kKindInteger || kind == KT_parameter::kKindReference) {
        // Rounds to the nearest whole number with halves going up: 2.5 becomes 3 and -1.5 becomes
        // -1.
        value = std::floor(value + 0.5f);
        // Raised before the comparison with the current value, so setting the same number again
        // still requests a rebuild.
        mModuleListRebuildRequested.store(true, std::memory_order_relaxed);
    }
    // A reference parameter stores 0 here instead of its own index. This too happens even when the
    // value turns out unchanged.
    mLastTouched.store(kind == KT_parameter::kKindReference ? 0 : internal, std::memory_order_relaxed);
    // Compared after clamping and rounding, so 1.8 sent to an integer parameter that already holds
    // 2 goes no further.
    const float current = getParameterValue(internal, false);
    if (current == value)
        return;
    // The sample rate is passed as 0 as long as there is no processInfo.
    mParaMan->setParameterValue(internal, false, value, processInfo ? processInfo->sampleRate : 0.0f);
}

void KT_AudioMan::setParameterValueNormalized(int index, bool published, float x)
{
    const KT_parameter* p = checkedParameter(index, published,
                                             "ALERT! KT_AudioMan::setParameterValue - Something is requesting unknown ParamInfo %d");
    if (!p)
        return;
    // Maps 0..1 linearly onto the range: with min -12 and max 12, x = 0.75 gives -12 + 24 * 0.75 =
    // 6. A range of zero width gives min whatever x is. x is not limited here; setParameterValue
    // clamps the result for the kinds it clamps.
    const float value = p->max == p->min ? p->min : p->min + (p->max - p->min) * x;
    setParameterValue(index, published, value);
}

void KT_AudioMan::setParameterModulation(int, int, int, int, int, float) { }

float KT_AudioMan::getParameterValue(int index, bool published)
{
    // An unknown index reads as 0.0, which a caller cannot tell from a parameter whose value is 0.
    if (index < 0 || index >= getNumParameters(published)) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_AudioMan::getParameterValue - Something is requesting unknown ParamInfo %d", index);
        return 0.0f;
    }
    return mParaMan->getParameterValue(index, published);
}

const void* KT_AudioMan::getParameterValueComplex(int index)
{
    const KT_parameter* p = checkedParameter(
        index, false, "ALERT! KT_AudioMan::getParameterValueComplex - Something is requesting unknown ParamInfo %d");
    // Only data parameters have a complex value; for other kinds the answer is null, without a log
    // line.
    if (!p || p->kind() != KT_parameter::kKindData)
        return nullptr;
    KT_AudioObject* module = getModule(p->moduleIndex);
    if (!module)
        return nullptr;
    // A direct pointer from the module takes precedence; getParameterData is asked only when there
    // is none.
    if (const void* pointer = module->getParameterPointer(p->indexInModule))
        return pointer;
    return module->getParameterData(p->indexInModule);
}

void KT_AudioMan::setParameterValueComplex(int index, const void* data, int length)
{
    // Only the index is checked here, not the kind, and it is always an internal index. A write
    // that passes the check always requests a rebuild, without comparing old and new contents.
    if (!checkedParameter(index, false,
                          "ALERT! KT_AudioMan::setParameterValueComplex - Something is requesting unknown ParamInfo %d"))
        return;
    mParaMan->setParameterValueComplex(index, data, length);
    mModuleListRebuildRequested.store(true, std::memory_order_relaxed);
}

int KT_AudioMan::getValueStrings(int index, const KT_NameCell** names)
{
    // Cleared first, so the caller never keeps a stale pointer when the count comes back as 0.
    if (names)
        *names = nullptr;
    return mParaMan && names ? mParaMan->getValueStrings(index, names) : 0;
}

// ---- parameters by name ----

KT_parameter* KT_AudioMan::findParameter(const char* moduleName, const char* parameterName)
{
    // The module is resolved by its short names, not by its display name. An unknown module
    // returns null silently; only a missing parameter is logged below.
    const int module = findModuleIndex(moduleName);
    if (module == -1)
        return nullptr;
    for (int i = 0; i < getNumParameters(false); ++i) {
        KT_parameter* p = mParaMan->getParamInfo(i);
        // The first match in table order wins if two parameters of the module share a name or an
        // alias.
        if (p && p->moduleIndex == module && shortNameMatches(*p, parameterName))
            return p;
    }
    debugPrint(KT_LogLevel::warning, "ALERT! KT_AudioMan::findParameter can't find %s:%s", moduleName, parameterName ? parameterName : "");
    return nullptr;
}

KT_parameter* KT_AudioMan::findParameter(int moduleIndex, const char* parameterName)
{
    // Lets callers pass on a failed module lookup (-1) directly; it returns null without a log
    // line.
    if (moduleIndex < 0)
        return nullptr;
    for (int i = 0; i < getNumParameters(false); ++i) {
        KT_parameter* p = mParaMan->getParamInfo(i);
        if (p && p->moduleIndex == moduleIndex && shortNameMatches(*p, parameterName))
            return p;
    }
    debugPrint(KT_LogLevel::warning, "ALERT! KT_AudioMan::findParameter can't find Module ID %d:%s", moduleIndex,
               parameterName ? parameterName : "");
    return nullptr;
}

// Searches across all modules, so a short name used by several of them gives the one that comes
// first in the table. A miss is not logged.
KT_parameter* KT_AudioMan::findParameterByName(const char* parameterName)
{
    for (int i = 0; i < getNumParameters(false); ++i) {
        KT_parameter* p = mParaMan->getParamInfo(i);
        if (p && shortNameMatches(*p, parameterName))
            return p;
    }
    return nullptr;
}

int KT_AudioMan::findParameterIndex(int moduleIndex, int indexInModule)
{
    // Turns a module's own numbering into the table index by a linear search, so the cost grows
    // with the number of parameters.
    for (int i = 0; i < getNumParameters(false); ++i) {
        const KT_parameter* p = mParaMan->getParamInfo(i);
        if (p && p->moduleIndex == moduleIndex && p->indexInModule == indexInModule)
            return i;
    }
    return -1;
}

int KT_AudioMan::getParameterID(const char* moduleName, const char* parameterName)
{
    // findParameter stays silent about an unknown module, so the alert below is the only trace of
    // that case.
    if (const KT_parameter* p = findParameter(moduleName, parameterName))
        return p->ParamID;
    debugPrint(KT_LogLevel::warning, "ALERT: can't find param %s %s", moduleName ? moduleName : "", parameterName ? parameterName : "");
    return -1;
}

// ---- modules ----

int KT_AudioMan::getNumModules()
{
    // Without records the count is 0 whatever moduleCount holds, which keeps the loops over
    // mModuleInfos from indexing a null array.
    return mModuleInfos ? moduleCount : 0;
}

int KT_AudioMan::findModuleIndex(const char* name)
{
    for (int i = 0; i < getNumModules(); ++i) {
        if (moduleNameMatches(mModuleInfos[i], name))
            return i;
    }
    return -1;
}

const char* KT_AudioMan::getModuleName(int moduleIndex)
{
    // Asks the live module, not the records, so it depends on processInfo and not on mModuleInfos.
    KT_AudioObject* module = getModule(moduleIndex);
    return module ? module->getName() : nullptr;
}

KT_ModuleInfo* KT_AudioMan::getModuleInfo(int moduleIndex)
{
    // Points into the record array itself: changes made through the result are changes to the
    // engine's records.
    if (moduleIndex < 0 || moduleIndex >= getNumModules())
        return nullptr;
    return &mModuleInfos[moduleIndex];
}

KT_ModuleInfo* KT_AudioMan::findModuleInfo(const char* name)
{
    for (int i = 0; i < getNumModules(); ++i) {
        if (moduleNameMatches(mModuleInfos[i], name))
            return &mModuleInfos[i];
    }
    return nullptr;
}

KT_ModuleInfo* KT_AudioMan::findModuleInfoByFullName(const char* name)
{
    if (!name)
        return nullptr;
    // Compares the display name exactly, including case, and ignores the short names that
    // findModuleInfo uses.
    for (int i = 0; i < getNumModules(); ++i) {
        const KT_ModuleInfo& info = mModuleInfos[i];
        if (strnlen(info.displayName, sizeof info.displayName) == std::strlen(name)
            && std::strncmp(info.displayName, name, sizeof info.displayName) == 0)
            return &mModuleInfos[i];
    }
    return nullptr;
}

KT_AudioObject* KT_AudioMan::getModule(int index)
{
    // The bound is processInfo's module count, which is separate from the record count of
    // getNumModules. The entry itself is returned unchecked, so callers test the result for null.
    if (!processInfo || !processInfo->modules || index < 0 || index >= processInfo->numModules)
        return nullptr;
    return processInfo->modules[index];
}

KT_AudioObject* KT_AudioMan::findModule(const char* name)
{
    if (!mainCircuit || !name)
        return nullptr;
    // With records present, each one is tested for both its display name and its short names, so
    // an earlier module's short name wins over a later module's display name.
    if (mModuleInfos) {
        for (int i = 0; i < getNumModules(); ++i) {
            const KT_ModuleInfo& info = mModuleInfos[i];
            const bool fullName = strnlen(info.displayName, sizeof info.displayName) == std::strlen(name)
                && std::strncmp(info.displayName, name, sizeof info.displayName) == 0;
            // The position of the record is also the index under which the main circuit finds the
            // module.
            if (fullName || moduleNameMatches(info, name))
                return mainCircuit->findByIndex(i);
        }
    }
    if (KT_AudioObject* module = mainCircuit->findByFullName(name))
        return module;
    // With records the short names have already been tried, so the search ends. A name with a
    // colon is accepted only as a full name.
    if (mModuleInfos || std::strchr(name, ':'))
        return nullptr;
    // Before the records exist: a module that answers to the short name, in tree order.
    KT_AudioObject* stack[256];
    int depth = 0;
    stack[depth++] = mainCircuit;
    while (depth > 0) {
        KT_AudioObject* module = stack[--depth];
        if (module->matchesName(name))
            return module;
        // The sibling is pushed before the child so that the child is popped first: a module's
        // whole subtree is searched before its next sibling. When 256 entries are waiting, no more
        // are pushed.
        if (KT_AudioObject* next = module->getNextModule(); next && depth < 256)
            stack[depth++] = next;
        if (KT_AudioObject* child = module->getFirstChildModule(); child && depth < 256)
            stack[depth++] = child;
    }
    return nullptr;
}

int KT_AudioMan::getModSourceIndex(const char* name)
{
    const KT_ModSourceInfo* sources = mParaMan ? mParaMan->getModSourceRecords() : nullptr;
    // Before the source records exist every name gives 0, the same answer as for an unknown
    // source, so callers that need the real index must wait until the records are there.
    if (!sources) {
        debugPrint("can't not find modSource %s yet", name ? name : "");
        return 0;
    }
    if (!name)
        return 0;
    const int count = mParaMan->getNumModSources();
    // Returns -1 for a miss, unlike the method itself, so that a match at index 0 can be told from
    // no match.
    auto find = [&](const char* text) {
        for (int i = 0; i < count; ++i) {
            if (strnlen(sources[i].name, sizeof sources[i].name) == std::strlen(text)
                && std::strncmp(sources[i].name, text, sizeof sources[i].name) == 0)
                return i;
        }
        return -1;
    };
    // The name as given is tried first; the aliases are consulted only when no source has that
    // exact name.
    if (const int found = find(name); found >= 0)
        return found;
    // Longer names are cut to 39 characters. The buffer must also hold every name in
    // kSourceAliases, since one of them is copied over it below.
    char translated[40];
    std::strncpy(translated, name, sizeof translated - 1);
    translated[sizeof translated - 1] = '\0';
    for (const auto& pair : kSourceAliases) {
        if (std::strcmp(translated, pair[0]) == 0) {
            std::strcpy(translated, pair[1]);
            // Leaving the loop here matters: "ADSR1" has just become "Env1", and the next test
            // would match that and turn it back.
            break;
        }
        if (std::strcmp(translated, pair[1]) == 0) {
            std::strcpy(translated, pair[0]);
            break;
        }
    }
    const int found = find(translated);
    return found >= 0 ? found : 0;
}

void KT_AudioMan::markHostModulatableParameters(bool withVoices)
{
    // Starts at 1, so parameter 0 is never marked. The pass only adds flags and never clears them.
    for (int i = 1; i < getNumParameters(false); ++i) {
        KT_parameter* p = mParaMan->getParamInfo(i);
        if (!p)
            continue;
        const int kind = p->kind();
        if ((p->flags & KT_parameter::kAutomatable) && (p->flags & KT_parameter::kMidiLearnable)
            && (kind == KT_parameter::kKindContinuous || kind == KT_parameter::kKindContinuous2)) {
            p->flags2 |= KT_parameter::kHostModulatable;
            // Without withVoices no module is looked up, so kMultiVoice is not set. With it, the
            // module needs at least two voices.
            const KT_AudioObject* module = withVoices ? getModule(p->moduleIndex) : nullptr;
            if (module && module->numVoices >= 2)
                p->flags2 |= KT_parameter::kMultiVoice;
        }
    }
}

// ---- attribute operations ----

KT_parameter* KT_AudioMan::attributeTarget(const char* module, const char* parameter, const char* alert)
{
    // The alert must take two %s, the module and the parameter. A missing parameter is logged
    // twice, by findParameter and here; a missing module only here.
    KT_parameter* p = findParameter(module, parameter);
    if (!p)
        debugPrint(KT_LogLevel::warning, alert, module ? module : "", parameter ? parameter : "");
    return p;
}

void KT_AudioMan::makeParameterPresetOnly(const char* module, const char* parameter)
{
    // Takes the parameter away from automation and MIDI learn but leaves kHidden alone, unlike
    // hideParameter.
    if (KT_parameter* p = attributeTarget(module, parameter, "ALERT! KT_AudioMan::makeParameterPresetOnly couldn't find %s %s")) {
        p->flags &= ~(KT_parameter::kAutomatable | KT_parameter::kMidiLearnable);
        p->flags |= KT_parameter::kNoMidiLearn | KT_parameter::kInternal;
    }
}

void KT_AudioMan::hideParameter(const char* module, const char* parameter)
{
    if (KT_parameter* p = attributeTarget(module, parameter, "ALERT! KT_AudioMan::hideParameter couldn't hide %s %s")) {
        // The learnable flag is cleared and kNoMidiLearn is set as well; the two are separate bits
        // and are kept consistent here by hand.
        p->flags &= ~(KT_parameter::kAutomatable | KT_parameter::kMidiLearnable);
        p->flags |= KT_parameter::kHidden | KT_parameter::kNoMidiLearn;
    }
}

void KT_AudioMan::hideParameterFromHostModulation(const char* module, const char* parameter)
{
    KT_parameter* p = attributeTarget(module, parameter,
                                      "ALERT! KT_AudioMan::hideParameterFromHostModulation couldn't hide %s %s");
    if (!p)
        return;
    // Both names can be printed directly, because a null name never matches and so no parameter
    // would have been found. The message is only a note. Call this after
    // markHostModulatableParameters, which would otherwise set the flag again.
    if (!(p->flags2 & KT_parameter::kHostModulatable))
        debugPrint("Trying to make %s:%s not host modulatable, but it wasn't anyway", module, parameter);
    p->flags2 &= ~KT_parameter::kHostModulatable;
}

void KT_AudioMan::hideParameterFromMIDILearn(const char* module, const char* parameter)
{
    // Automation and visibility stay as they are; only MIDI learn is withdrawn.
    if (KT_parameter* p = attributeTarget(module, parameter, "ALERT! KT_AudioMan::hideParameterFromMIDILearn couldn't hide %s %s")) {
        p->flags &= ~KT_parameter::kMidiLearnable;
        p->flags |= KT_parameter::kNoMidiLearn;
    }
}

void KT_AudioMan::makeParameterInternal(const char* module, const char* parameter, bool keepMidiLearn)
{
    if (KT_parameter* p = attributeTarget(module, parameter, "ALERT! KT_AudioMan::makeParameterInternal couldn't find %s %s")) {
        p->flags |= KT_parameter::kHidden | KT_parameter::kInternal;
        p->flags &= ~KT_parameter::kAutomatable;
        // With keepMidiLearn the parameter stays learnable by MIDI although it is hidden and no
        // longer automatable.
        if (!keepMidiLearn)
            p->flags &= ~KT_parameter::kMidiLearnable;
    }
}

void KT_AudioMan::makeParameterInternal(const char* module, const char* parameter)
{
    // This overload only sets kHidden; automation, MIDI learn and kInternal keep their state.
    if (KT_parameter* p = attributeTarget(module, parameter, "ALERT! KT_AudioMan::makeParameterInternal couldn't find %s %s"))
        p->flags |= KT_parameter::kHidden;
}

void KT_AudioMan::hideModuleParameters(const char* module)
{
    // An unknown module is ignored without a log line. Otherwise the flags of every parameter of
    // the module change in one pass.
    const int index = findModuleIndex(module);
    if (index < 0)
        return;
    for (int i = 0; i < getNumParameters(false); ++i) {
        KT_parameter* p = mParaMan->getParamInfo(i);
        if (p && p->moduleIndex == index) {
            p->flags &= ~(KT_parameter::kAutomatable | KT_parameter::kMidiLearnable);
            p->flags |= KT_parameter::kHidden;
        }
    }
}

void KT_AudioMan::setParameterAutomationID(const char* module, const char* parameter, int id)
{
    KT_parameter* p = findParameter(module, parameter);
    if (!p) {
        debugPrint(KT_LogLevel::warning, "Couldn't find parameter %s on module %s.", parameter ? parameter : "", module ? module : "");
        return;
    }
    // Stores the ID without checking whether another parameter already uses it.
    p->automationID = id;
}

void KT_AudioMan::setParameterRange(const char* module, const char* parameter, float min, float max, float def)
{
    // Plain writes to the three fields, with no check that min is below max or that the default
    // lies between them. Once other threads read the range, setParameterRangeById is the one that
    // stores it for them.
    if (KT_parameter* p = attributeTarget(module, parameter, "KT_AudioMan::setParameterRange couldn't find %s %s")) {
        p->min = min;
        p->max = max;
        p->defaultValue = def;
    }
}

void KT_AudioMan::setParameterRange(const char* module, const char* parameter, float min, float max)
{
    // The default is kept, so it can lie outside the new range unless the caller sets it too.
    if (KT_parameter* p = attributeTarget(module, parameter, "KT_AudioMan::setParameterRange couldn't find %s %s")) {
        p->min = min;
        p->max = max;
    }
}

bool KT_AudioMan::setParameterRangeById(int id, float min, float max, float def)
{
    // Takes an internal index instead of names and reports failure to the caller. An unknown id
    // also prints the backtrace from getParamInfo.
    KT_parameter* p = getParamInfo(id, false);
    if (!p) {
        debugPrint(KT_LogLevel::warning, "KT_AudioMan::setParameterRangeById couldn't find %d", id);
        return false;
    }
    // The audio thread and the host's threads clamp against these fields while the editor changes them.
    KT_ParameterBounds::store(*p, min, max, def);
    return true;
}

void KT_AudioMan::makeAutomatable(const char* module, const char* parameter, int id)
{
    if (KT_parameter* p = attributeTarget(module, parameter, "KT_AudioMan::makeAutomatable Couldn't find param object %s %s")) {
        p->flags |= KT_parameter::kAutomatable;
        // A negative id keeps the automation ID the parameter already has.
        if (id >= 0)
            p->automationID = id;
    }
}

void KT_AudioMan::makeNotAutomatable(const char* module, const char* parameter)
{
    // The automation ID is kept, so a later makeAutomatable with a negative id brings the
    // parameter back under the same one.
    if (KT_parameter* p = attributeTarget(module, parameter, "KT_AudioMan::makeAutomatable Couldn't find param object %s %s"))
        p->flags &= ~KT_parameter::kAutomatable;
}

void KT_AudioMan::setDefaultModulation(const char* module, const char* parameter, const char* source)
{
    // The default of such a parameter is a source index stored as a float. An unknown source, or a
    // call before the source records exist, therefore stores 0.
    if (KT_parameter* p = attributeTarget(module, parameter, "KT_AudioMan::setDefaultModulation Couldn't find param object %s %s"))
        p->defaultValue = float(getModSourceIndex(source));
}

void KT_AudioMan::increaseMaxValue(const char* module, const char* parameter, int n)
{
    // Relative to the current maximum, so repeated calls add up: a maximum of 4 raised twice by 2
    // becomes 8.
    if (KT_parameter* p = attributeTarget(module, parameter, "KT_AudioMan::increaseMaxValue Couldn't find param object %s %s"))
        p->max += float(n);
}

void KT_AudioMan::setParameterDefault(KT_AudioObject* module, const char* parameter, float value)
{
    // A null module is ignored silently; otherwise the lookup goes through the module's short
    // name.
    if (module)
        setParameterDefault(module->getShortName(), parameter, value);
}

void KT_AudioMan::setParameterDefault(const char* module, const char* parameter, float value)
{
    if (KT_parameter* p = attributeTarget(module, parameter, "KT_AudioMan::setParameterDefault Couldn't find param object %s %s"))
        p->defaultValue = value;
}

void KT_AudioMan::setParameterDefaultAsMaximum(const char* module, const char* parameter, float value)
{
    if (KT_parameter* p = attributeTarget(module, parameter, "KT_AudioMan::setParameterDefault Couldn't find param object %s %s"))
        p->max = value;
}

// ---- what PCore asks of its engine ----

bool KT_AudioMan::getPreferenceValue(const char* key, int& value)
{
    const KT_InstanceRec* record = getInstanceRecord();
    const AudioPrefEnum* preference = record && record->preferences ? record->preferences->findPreference(key)
                                                                    : nullptr;
    // On failure value is left untouched, so a caller can put its fallback there before asking.
    if (!preference)
        return false;
    value = preference->value;
    return true;
}

void* KT_AudioMan::getCoreParameterStorage(const char* shortName)
{
    struct Entry {
        const char* name;
        void* storage;
    };
    // Except for ModGrps, each entry is the address of a member of this engine, so the pointers
    // must not outlive it. They are untyped: the caller has to know what each name stores.
    const Entry entries[] = {
        { "MidiLed", &mMidiActivity }, { "ChanMet", &mChannelMeter }, { "inVU", &mMeterDb[0] },
        { "inPeak", &mMeterDb[1] },    { "outVU", &mMeterDb[2] },     { "outPeak", &mMeterDb[3] },
        { "ModGrps", mModuleGroups },  { "EditorW", &mEditorSize[0] }, { "EditorH", &mEditorSize[1] },
    };
    for (const Entry& entry : entries) {
        if (shortName && std::strcmp(shortName, entry.name) == 0)
            return entry.storage;
    }
    return nullptr;
}

float KT_AudioMan::getInputLevel(int channel)
{
    // -1 marks a channel outside 0..kMeterChannels-1, so it can be told from a level of 0.
    return channel >= 0 && channel < kMeterChannels ? KT_Shared::load(mInputLevels[channel]) : -1.0f;
}

float KT_AudioMan::getOutputLevel(int channel)
{
    return channel >= 0 && channel < kMeterChannels ? KT_Shared::load(mOutputLevels[channel]) : -1.0f;
}

void KT_AudioMan::requestModulationUpdate()
{
    // Only raises the flag that integer, reference and data changes raise too; nothing is rebuilt
    // during the call.
    mModuleListRebuildRequested.store(true, std::memory_order_relaxed);
}
