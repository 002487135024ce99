/*
 * Links the numbered parameters of the audio engine to the controls of a view. Parameter queries
 * go to the engine that getAudioMan() gives, while a table with kSlotsPerParameter port pointers
 * for each parameter, created by buildConnections and filled by connect, records which controls
 * show a parameter. A value enters through view_setParameter or extern_setParameter, has its id
 * resolved, may change the page or LED level, and then goes to the connected controls. The module
 * table must be in place before buildConnections, which sizes the per-module start ids by it, and
 * findParameter finds nothing until those ids exist.
 */
#include "KT_View_Interface.h"
#include "KT_Console.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ModMatrix.h"
#include "KT_ModuleInfo.h"
#include "KT_ViewControl.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"
#include "KT_PresetListBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kSource = "source/KT_View/KT_View_Interface";

// Gives storage for count elements without running constructors, so the caller has to fill it. A
// null result stands for an empty array as well as a failed allocation, which is why callers test
// the pointer before they write.
template <class T>
T* trackedArray(int count)
{
    // A negative count would turn into a huge size in the size_t conversion below.
    if (count <= 0)
        return nullptr;
    return static_cast<T*>(KT_STD::trackedAlloc(sizeof(T) * size_t(count), 16, kSource, __LINE__));
}

void trackedRelease(void* block)
{
    if (block)
        KT_STD::trackedFree(block, kSource, __LINE__);
}

// Whether one of the zero-separated names (or the single name) equals the text.
bool matchesNames(const char* names, size_t capacity, bool aliases, const char* text)
{
    // The length test rejects a text that agrees only as far as the field reaches: with a capacity
    // of 4, the field "ABCD" and the text "ABCDE" compare equal over 4 characters, but 5 is not
    // below 4.
    if (!aliases)
        return std::strncmp(names, text, capacity) == 0 && std::strlen(text) < capacity;
    // Steps from name to name until an empty one or the end of the field. For "LP", zero, "Low",
    // zero, zero the positions are 0, 3 and 7, and the zero at 7 ends the loop. An empty text
    // therefore matches no name here. strnlen keeps the scan inside the field if the last name has
    // no terminator.
    for (size_t at = 0; at < capacity && names[at];) {
        const size_t length = strnlen(names + at, capacity - at);
        if (length == std::strlen(text) && std::strncmp(names + at, text, length) == 0)
            return true;
        at += length + 1;
    }
    return false;
}

// Keeps what stands before the first slash: "Osc/Main" gives "Osc", a name without a slash stays
// whole, and null gives an empty string.
std::string cutAtSlash(const char* name)
{
    std::string text = name ? name : "";
    const size_t slash = text.find('/');
    return slash == std::string::npos ? text : text.substr(0, slash);
}

} // namespace

KT_View_Interface::KT_View_Interface() = default;

// Frees the tables this object allocated. The connection table holds plain pointers, so the ports
// in it are not deleted with it.
KT_View_Interface::~KT_View_Interface()
{
    trackedRelease(mConnections);
    trackedRelease(mFirstParameter);
    trackedRelease(mModules);
    trackedRelease(mAutomationTable);
    freeValueNameList(mModSourceNames);
    releaseModulePresetLists();
}

// Replaces the module table with a zeroed one, which makes earlier KT_ModuleInfo pointers invalid
// and clears the in-use flags. If there is no storage the count becomes 0, so loops up to
// mModuleCount never touch a null table.
void KT_View_Interface::allocateModuleTable(int count)
{
    trackedRelease(mModules);
    mModules = trackedArray<KT_ModuleInfo>(count);
    mModuleCount = mModules ? count : 0;
    // The flags run parallel to mModules: an entry's position in the table is also its position
    // here, as setInUse and isModuleFlagSet rely on.
    mModuleFlags.assign(size_t(mModuleCount), 0);
    if (mModules)
        std::memset(static_cast<void*>(mModules), 0, sizeof(KT_ModuleInfo) * size_t(count));
}

// Takes its size from mNumAutomatable, which has to be set first. Entries start at -1, meaning no
// parameter assigned, and getParameterIdSafe answers -1 for them.
void KT_View_Interface::allocateAutomationTable()
{
    trackedRelease(mAutomationTable);
    mAutomationTable = trackedArray<int>(mNumAutomatable);
    for (int i = 0; mAutomationTable && i < mNumAutomatable; ++i)
        mAutomationTable[i] = -1;
}

const KT_parameter* KT_View_Interface::getParamInfo(int index, bool published)
{
    KT_AudioMan* engine = getAudioMan();
    return engine ? engine->getParamInfo(index, published) : nullptr;
}

bool KT_View_Interface::setParameterRange(int id, float min, float max, float def)
{
    KT_AudioMan* engine = getAudioMan();
    return engine && engine->setParameterRangeById(id, min, max, def);
}

int KT_View_Interface::getNumParameters()
{
    if (KT_AudioMan* engine = getAudioMan())
        return engine->getNumParameters();
    KT_STD::consolePrintf("KT_View_Interface::getNumParameters() failed...\n");
    return 0;
}

int KT_View_Interface::getNumPublishedParameters(bool published)
{
    if (KT_AudioMan* engine = getAudioMan())
        return engine->getNumParameters(published);
    KT_STD::consolePrintf("KT_View_Interface::getNumParameters() failed...\n");
    return 0;
}

// With an engine its count is used, which need not equal the size of the local table; code that
// indexes by module must still check against mModuleCount.
int KT_View_Interface::getNumModules()
{
    if (KT_AudioMan* engine = getAudioMan())
        return engine->getNumModules();
    return mModuleCount;
}

// Compares the stored moduleIndex, not the array position, so the entries may stand in another
// order. In a freshly zeroed table, index 0 finds the first entry.
const KT_ModuleInfo* KT_View_Interface::getModuleInfo(int moduleIndex)
{
    for (int i = 0; i < mModuleCount; ++i)
        if (mModules[i].moduleIndex == moduleIndex)
            return &mModules[i];
    return nullptr;
}

// Looks the name up among the short names, including alternatives where the module has them;
// findModule is the search by display name.
const KT_ModuleInfo* KT_View_Interface::findModuleInfo(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < mModuleCount; ++i)
        if (matchesNames(mModules[i].shortNames, sizeof mModules[i].shortNames, mModules[i].hasAlternatives, name))
            return &mModules[i];
    return nullptr;
}

// Reads the pointer form's result as one float, so it suits number parameters and not data blocks.
// A null pointer gives 0.
float KT_View_Interface::getParameterValue(int index, bool)
{
    const void* value = getParameterValue(index);
    return value ? *static_cast<const float*>(value) : 0.0f;
}

void KT_View_Interface::setParameterValue(int, bool, float)
{
}

// A data parameter is shown as its text. Other kinds are read as a float, rounded where the
// parameter holds whole numbers, and passed to getValueString.
KT_ValueToString::Result KT_View_Interface::getParameterValueString(int index, int flags)
{
    const KT_parameter* p = getParamInfo(index, false);
    if (!p)
        return {};
    if (p->kind() == KT_parameter::kKindData) {
        const char* block = static_cast<const char*>(getParameterValue(index));
        // For a data parameter, max is the block's size in bytes. It bounds the scan, so a block
        // without a terminating zero is read no further than its end, and a negative max counts as
        // 0.
        const size_t length = block ? strnlen(block, size_t(std::max(0.0f, p->max))) : 0;
        return KT_ValueToString::Result(std::string(block ? block : "", length).c_str(), "");
    }
    float value = getParameterValue(index, false);
    // Rounds to the nearest whole number before formatting, with halves going up: 2.6 and 2.5 both
    // become 3, and 2.4 becomes 2.
    if (p->kind() == KT_parameter::kKindInteger || p->kind() == KT_parameter::kKindReference)
        value = std::floor(value + 0.5f);
    const KT_ValueToString::Value tagged = KT_ValueToString::Value::fromFloat(value);
    return getValueString(index, &tagged, flags);
}

KT_ValueToString::Result KT_View_Interface::getValueString(int index, const KT_ValueToString::Value* value,
    int flags)
{
    const KT_parameter* p = getParamInfo(index, false);
    if (!p || p->kind() == KT_parameter::kKindData)
        return {};
    // Unit 10 is left to getEngineValueString; the other units are converted by convertByUnit.
    if (p->unit == 10)
        return getEngineValueString(index, value, flags);
    return KT_ValueToString::convertByUnit(this, p, value, flags);
}

KT_ValueToString::Result KT_View_Interface::getParameterAlternativeValueString(int index, int alternative,
    int flags)
{
    const KT_parameter* p = getParamInfo(index, false);
    // Data parameters and unknown ids have no alternative text, so the ordinary string is
    // returned, which is empty for an unknown id.
    if (!p || p->kind() == KT_parameter::kKindData)
        return getParameterValueString(index, flags);
    float value = getParameterValue(index, false);
    if (p->kind() == KT_parameter::kKindInteger || p->kind() == KT_parameter::kKindReference)
        value = std::floor(value + 0.5f);
    const KT_ValueToString::Value tagged = KT_ValueToString::Value::fromFloat(value);
    return getAlternativeValueString(index, &tagged, alternative, flags);
}

KT_ValueToString::Result KT_View_Interface::getAlternativeValueString(int index,
    const KT_ValueToString::Value* value, int alternative, int flags)
{
    const KT_parameter* p = getParamInfo(index, false);
    if (!p || p->kind() == KT_parameter::kKindData)
        return {};
    return getEngineAlternativeValueString(index, value, alternative, flags);
}

void KT_View_Interface::resizeHostView(float, float)
{
}

void KT_View_Interface::viewManClosing()
{
}

void KT_View_Interface::buildNativeConnections()
{
    KT_STD::consolePrintf("WTF 1?!?\n");
}

void KT_View_Interface::removeNativeConnections()
{
    KT_STD::consolePrintf("WTF 2?!?\n");
}

// Leaves id as it was when the parameter is not found, so a value from an earlier lookup or the
// initial one stays.
void KT_View_Interface::lookUpAndLog(const char* name, int& id, const char* logFormat)
{
    if (const KT_parameter* p = findParameter("PCore", name)) {
        id = p->ParamID;
        if (logFormat)
            debugPrint(logFormat, id);
    }
}

// Starts the connection table afresh for viewMan. All earlier connections are forgotten, so ports
// must go through connect again afterwards. The named lookups come last because findParameter
// needs the start ids computed here.
void KT_View_Interface::buildConnections(KT_ViewMan* viewMan)
{
    mViewMan = viewMan;
    const int n = getNumParameters();
    trackedRelease(mConnections);
    mConnections = trackedArray<KT_ViewControlPort*>(n * kSlotsPerParameter);
    // Stays 0 without a table, so a range check against this count also keeps code away from a
    // null mConnections.
    mNumConnectionParameters = mConnections ? n : 0;
    for (int i = 0; i < n * kSlotsPerParameter && mConnections; ++i)
        mConnections[i] = nullptr;

    trackedRelease(mFirstParameter);
    mFirstParameter = trackedArray<int>(mModuleCount);
    for (int m = 0; m < mModuleCount && mFirstParameter; ++m)
        mFirstParameter[m] = -1;
    mMetaParameterCount = 0;
    // Runs downwards so that the last write for a module is its lowest id: a module with the
    // parameters 5, 6 and 9 gets 9, then 6, then 5.
    for (int id = n - 1; id >= 0; --id) {
        const KT_parameter* p = getParamInfo(id, false);
        if (!p)
            continue;
        if (mFirstParameter && p->moduleIndex >= 0 && p->moduleIndex < mModuleCount)
            mFirstParameter[p->moduleIndex] = id;
        mMetaParameterCount += p->kind() == KT_parameter::kKindContinuous2;
    }
    mMetaTargetSlots = 0;
    if (mMetaParameterCount > 0) {
        // Counts the parameters without a gap from MT11 on, up to MT116. If MT11 and MT12 exist
        // and MT13 does not, the result is 2, even if MT14 exists.
        for (int k = 1; k <= 16; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "MT1%d", k);
            if (!findParameter("PCore", name))
                break;
            mMetaTargetSlots = k;
        }
    }
    lookUpAndLog("ModU1", mModU1Id, nullptr);
    lookUpAndLog("ModU2", mModU2Id, nullptr);
    lookUpAndLog("LED", mLedId, "LEDParam %d");
    lookUpAndLog("PAGE", mPageId, "PAGEParam %d");
    lookUpAndLog("PagesOn", mPagesOnId, "PagesOn %d");
}

// Finds a module by its display name, ignoring a slash and what follows it in the name asked for.
// The lengths must agree too, so "Osc" does not find "Osc1".
const KT_ModuleInfo* KT_View_Interface::findModule(const char* name)
{
    if (!mModules || !name)
        return nullptr;
    const std::string cut = cutAtSlash(name);
    for (int i = 0; i < mModuleCount; ++i)
        if (strnlen(mModules[i].displayName, sizeof mModules[i].displayName) == cut.size()
            && std::strncmp(mModules[i].displayName, cut.c_str(), cut.size()) == 0)
            return &mModules[i];
    return nullptr;
}

// Counts the parameters of the given kinds, leaving out internal ones, and resizes perModule to
// one entry per module.
int KT_View_Interface::countParametersByKind(std::vector<int>& perModule, const std::vector<int>& kinds)
{
    perModule.assign(size_t(std::max(0, getNumModules())), 0);
    int total = 0;
    const int n = getNumParameters();
    for (int id = 0; id < n; ++id) {
        const KT_parameter* p = getParamInfo(id, false);
        if (!p || (p->flags & KT_parameter::kInternal))
            continue;
        bool listed = false;
        for (int kind : kinds)
            listed = listed || kind == p->kind();
        if (!listed)
            continue;
        // A parameter whose module index lies outside the list still adds to the total, so the
        // total can be larger than the sum of the entries.
        if (p->moduleIndex >= 0 && size_t(p->moduleIndex) < perModule.size())
            ++perModule[size_t(p->moduleIndex)];
        ++total;
    }
    return total;
}

// module must point into mModules, as its distance from the start selects the flag. Null passes
// straight through, so the callers can hand over a failed search and return null themselves.
KT_ModuleInfo* KT_View_Interface::setInUse(const KT_ModuleInfo* module, bool on)
{
    if (!module)
        return nullptr;
    const size_t index = size_t(module - mModules);
    if (index < mModuleFlags.size())
        mModuleFlags[index] = on ? (mModuleFlags[index] | kModuleInUse) : (mModuleFlags[index] & ~kModuleInUse);
    return const_cast<KT_ModuleInfo*>(module);
}

KT_ModuleInfo* KT_View_Interface::setModuleFlagByName(const char* shortName, bool on)
{
    return setInUse(findModuleInfo(shortName), on);
}

KT_ModuleInfo* KT_View_Interface::setModuleFlag(const char* longName, bool on)
{
    return setInUse(findModule(longName), on);
}

bool KT_View_Interface::isModuleFlagSet(const char* shortName)
{
    const KT_ModuleInfo* module = findModuleInfo(shortName);
    // An unknown name gets an index one past the last flag, which the test below turns into false.
    const size_t index = module ? size_t(module - mModules) : mModuleFlags.size();
    return index < mModuleFlags.size() && (mModuleFlags[index] & kModuleInUse) != 0;
}

// Sends the current engine values to the controls of one module, or of all modules when module is
// negative. Meters, hidden blocks and internal parameters are skipped, as are parameters that no
// control shows.
void KT_View_Interface::connectModuleParameters(int module)
{
    const int n = getNumParameters();
    for (int id = 0; id < n; ++id) {
        const KT_parameter* p = getParamInfo(id, false);
        if (!p || (module >= 0 && p->moduleIndex != module))
            continue;
        if (p->type == KT_parameter::kTypeHiddenBlock || p->kind() == KT_parameter::kKindMeter
            || (p->flags & KT_parameter::kInternal))
            continue;
        if (hasConnectedControl(id))
            extern_setParameter(id, getParameterValue(id), false);
    }
}

// Passes the value to the connected controls, then shows a hint at the first one and, for
// parameters flagged so, asks the view manager to reconnect. The value must stay readable for the
// whole call.
void KT_View_Interface::view_setParameter(int id, const void* value)
{
    const KT_parameter* p = getParamInfo(id, false);
    extern_setParameter(id, value, false);
    if (mConnections && id >= 0 && id < mNumConnectionParameters) {
        // Only slot 0 gets the hint. If its port has been taken out, no hint appears, even with
        // ports in later slots, until connect fills slot 0 again.
        KT_ViewControlPort* primary = mConnections[id * kSlotsPerParameter];
        if (primary && primary->owner && primary->descriptor)
            primary->owner->showValueHint(primary->descriptor->index, value);
    }
    if (p && (p->flags & 0x2000) && mViewMan) {
        debugPrint("KT_View_Interface::view_setParameter 1 currentSuffix %s", "");
        mViewMan->requestReconnect();
        debugPrint("KT_View_Interface::view_setParameter 2 currentSuffix %s", "");
    }
}

// Turns an id or an automation index into a valid parameter id, or -1. Automation index 3 with 17
// in the table gives 17, provided the engine has more than 17 parameters.
int KT_View_Interface::getParameterIdSafe(int id, bool isAutomationIndex)
{
    if (id < 0) {
        debugPrint("KT_View_Interface::getParameterIdSafe with paramID %d", id);
        return -1;
    }
    if (isAutomationIndex) {
        if (!mAutomationTable) {
            debugPrint("KT_View_Interface::getParameterIdSafe no automatable table available!");
            return -1;
        }
        if (id >= mNumAutomatable) {
            debugPrint("KT_View_Interface::getParameterIdSafe with numAutomatable paramID %d (>=%d)", id,
                mNumAutomatable);
            return -1;
        }
        id = mAutomationTable[id];
    }
    // Checked after the translation, so that ids read from the automation table are tested as well
    // as those passed in directly.
    if (id >= getNumParameters()) {
        debugPrint("KT_View_Interface::getParameterIdSafe with excessive paramID %d", id);
        return -1;
    }
    // Reached with a negative id only by way of the table, where -1 marks an unassigned entry.
    if (id < 0) {
        debugPrint("KT_View_Interface::getParameterIdSafe with paramID %d after resolving to automatable ID", id);
        return -1;
    }
    return id;
}

std::vector<std::pair<KT_ViewControl*, const KT_PortDescriptor*>> KT_View_Interface::getConnectedControls(int id,
    bool isAutomationIndex)
{
    std::vector<std::pair<KT_ViewControl*, const KT_PortDescriptor*>> out;
    if (!mViewMan || mViewMan->isBeingDeleted()) {
        debugPrint(KT_LogLevel::warning, "KT_View_Interface::getConnectedControls: cannot set parameter because ViewMan is null or about "
                   "do be deleted!");
        return out;
    }
    const int resolved = getParameterIdSafe(id, isAutomationIndex);
    // The table keeps the parameter count of the last buildConnections, so an id the engine
    // accepts can still lie beyond it.
    if (resolved < 0 || resolved >= mNumConnectionParameters) {
        debugPrint("KT_View_Interface::getConnectedControls didn't successfully resolve paramID %d", resolved);
        return out;
    }
    for (int k = 0; k < kSlotsPerParameter; ++k) {
        KT_ViewControlPort* port = mConnections[resolved * kSlotsPerParameter + k];
        // Empty slots may lie between used ones, because connect clears a slot without moving the
        // later ports up.
        if (!port)
            continue;
        if (!port->owner || !port->descriptor)
            break;
        out.emplace_back(port->owner, port->descriptor);
    }
    return out;
}

// Applies the side effects of the LED and page parameters on the view. An id that was not found at
// build time is negative and matches nothing.
void KT_View_Interface::touchSelectPage(int id, const float* value)
{
    if (!mViewMan || !value)
        return;
    if (id == mLedId && id >= 0)
        mViewMan->setGraphicsLEDLevel(*value);
    if (id == mPageId && id >= 0) {
        // Pages follow the parameter if there is no PagesOn parameter, or if its value is exactly
        // 1.
        if (mPagesOnId < 0 || getParameterValue(mPagesOnId, false) == 1.0f) {
            char page[32];
            // The cast drops the fraction, so 3.0 and 3.7 both select "#page3".
            std::snprintf(page, sizeof page, "#page%d", static_cast<int>(*value));
            debugPrint("touch selecting page '%s'", page);
            mViewMan->selectPage(page);
        }
    }
}

// Brings a value to the view: the id is resolved, numbers are copied, page and LED effects run,
// and then each connected control is set. Does nothing while the view manager is absent or being
// deleted.
void KT_View_Interface::extern_setParameter(int id, const void* value, bool isAutomationIndex)
{
    if (!mViewMan || mViewMan->isBeingDeleted())
        return;
    if (!value) {
        debugPrint("KT_View_Interface::extern_setParameter with NULL value");
        return;
    }
    const int resolved = getParameterIdSafe(id, isAutomationIndex);
    if (resolved < 0) {
        debugPrint("KT_View_Interface::extern_setParameter didn't successfully resolve paramID %d", resolved);
        return;
    }
    const KT_parameter* p = getParamInfo(resolved, false);
    if (!p) {
        debugPrint("KT_View_Interface::extern_setParameter with inParamInfo NULL %d", resolved);
        return;
    }
    // A number is copied first: the caller's pointer may be the pointer form's member, which the page
    // check below overwrites.
    float number = 0;
    // Data blocks are passed on by the caller's pointer, since their length varies, and must stay
    // valid until the controls have been set.
    if (p->kind() != KT_parameter::kKindData) {
        std::memcpy(&number, value, sizeof number);
        value = &number;
    }
    if (affectsModulationDisplay(p))
        mViewMan->scheduleModulatorActivityUpdate(false);
    touchSelectPage(resolved, static_cast<const float*>(value));
    // The controls are looked up after the page change, so the list reflects the connections that
    // exist then. The index passed is the control's own port index, not the parameter id.
    for (auto& [control, descriptor] : getConnectedControls(resolved, false))
        control->setParameterValue(descriptor->index, value);
}

bool KT_View_Interface::hostParameterRequest(int, int)
{
    return false;
}

// With this answer the float form gives 0, and extern_setParameter logs the null and returns.
const void* KT_View_Interface::getParameterValue(int)
{
    return nullptr;
}

void KT_View_Interface::setParameterGesture(int, bool)
{
}

// Moves a port to the row of parameter id, or takes it out. Disconnecting goes by port->parameter
// and ignores id. port->parameter is read but not set here, so it must still name the old
// parameter at the time of the call.
bool KT_View_Interface::connect(KT_ViewControlPort* port, int id, bool connectIt)
{
    if (!port || !mConnections)
        return !connectIt;
    auto takeOut = [&](int from) {
        if (from < 0 || from >= mNumConnectionParameters)
            return;
        for (int k = 0; k < kSlotsPerParameter; ++k)
            if (mConnections[from * kSlotsPerParameter + k] == port) {
                mConnections[from * kSlotsPerParameter + k] = nullptr;
                return;
            }
    };
    if (port->parameter)
        takeOut(port->parameter->ParamID);
    if (!connectIt)
        return true;
    if (id < 0 || id >= mNumConnectionParameters)
        return false;
    // The port may already stand in this row without port->parameter saying so; clearing it first
    // keeps it from taking two slots and being set twice.
    takeOut(id);
    for (int k = 0; k < kSlotsPerParameter; ++k) {
        KT_ViewControlPort*& slot = mConnections[id * kSlotsPerParameter + k];
        if (!slot) {
            slot = port;
            return true;
        }
    }
    // All slots of the row are taken. The port has already left its old row, so after this failure
    // it is not connected there either.
    const KT_parameter* p = getParamInfo(id, false);
    debugPrint(KT_LogLevel::error, "Error: KT_View_Interface::connect, no empty slot found to connect parameter. param: %s",
        p ? p->longName : "");
    return false;
}

// Finds a parameter by the short names or aliases of its module and itself. Works only after
// buildConnections has filled mFirstParameter.
KT_parameter* KT_View_Interface::findParameter(const char* moduleName, const char* parameterName)
{
    if (!moduleName || !parameterName)
        return nullptr;
    const int modules = getNumModules();
    int moduleIndex = -1;
    for (int i = 0; i < modules && moduleIndex < 0; ++i) {
        const KT_ModuleInfo* m = getModuleInfo(i);
        if (m && matchesNames(m->shortNames, sizeof m->shortNames, m->hasAlternatives, moduleName))
            moduleIndex = i;
    }
    // The module count above may come from the engine, while mFirstParameter has mModuleCount
    // entries, so the index is checked against that too.
    if (moduleIndex < 0 || !mFirstParameter || moduleIndex >= mModuleCount)
        return nullptr;
    const int first = mFirstParameter[moduleIndex];
    const int n = getNumParameters();
    if (first < 0 || n <= 0)
        return nullptr;
    // Starts at the module's lowest id, where a match is likely to be near, and wraps round to
    // cover every id once: with 10 parameters and a start of 7 the order is 7, 8, 9, 0 and on to
    // 6.
    for (int step = 0; step < n; ++step) {
        const int id = (first + step) % n;
        const KT_parameter* p = getParamInfo(id, false);
        if (p && p->moduleIndex == moduleIndex
            && matchesNames(p->shortName, sizeof p->shortName, p->hasAliases, parameterName))
            return const_cast<KT_parameter*>(p);
    }
    return nullptr;
}

// Meaningful only once the controls have connected; before that, every automatable parameter is
// reported.
void KT_View_Interface::checkAutomatableParameters()
{
    const int n = getNumParameters();
    for (int id = 0; id < n; ++id) {
        const KT_parameter* p = getParamInfo(id, false);
        if (!p || !(p->flags & KT_parameter::kAutomatable) || hasConnectedControl(id))
            continue;
        const KT_ModuleInfo* m = getModuleInfo(p->moduleIndex);
        debugPrint(KT_LogLevel::warning, "WARNING: Automatable Parameter w/o UI Control: %s:%s", m ? m->shortNames : "", p->shortName);
    }
}

bool KT_View_Interface::hasConnectedControl(int id)
{
    if (!mConnections || id < 0 || id >= mNumConnectionParameters)
        return false;
    for (int k = 0; k < kSlotsPerParameter; ++k)
        if (mConnections[id * kSlotsPerParameter + k])
            return true;
    return false;
}

bool KT_View_Interface::selectsModules(const KT_parameter& p)
{
    // Read once, so that both tests below judge the same flags.
    const uint32_t flags = p.loadFlags(); // called on the audio thread too
    return (p.kind() == KT_parameter::kKindInteger && (flags & KT_parameter::kModSource)) || (flags & 0x40);
}

// True also for the parameters ModU1 and ModU2, whose ids buildConnections looks up.
bool KT_View_Interface::affectsModulationDisplay(const KT_parameter* p)
{
    if (!p)
        return false;
    return selectsModules(*p) || p->ParamID == mModU1Id || p->ParamID == mModU2Id;
}

void KT_View_Interface::getProcessDescription(KT_ProcessDescription&)
{
}

// Takes the same path as a change of the page parameter: page 3 is sent as 3.0, and
// touchSelectPage then selects "#page3" if pages are on. Without a page parameter nothing happens.
void KT_View_Interface::selectPage(int page)
{
    if (mPageId < 0)
        return;
    const float value = static_cast<float>(page);
    view_setParameter(mPageId, &value);
}

// Remembers the module by the part of its name before the slash. The index is updated only when
// the module is found, so it is meaningful only while the stored name is not empty.
void KT_View_Interface::moduleSelected(const char* name, int64_t value)
{
    if (!name) {
        mSelectedModuleName.clear();
        mSelectedModuleValue = 0;
        return;
    }
    mSelectedModuleValue = value;
    if (const KT_ModuleInfo* m = findModule(name)) {
        const std::string cut = cutAtSlash(name);
        debugPrint("module selected: %s as %s", name, cut.c_str());
        mSelectedModuleName = cut;
        mSelectedModuleIndex = m->moduleIndex;
    } else {
        mSelectedModuleName.clear();
    }
}

void KT_View_Interface::idleTick()
{
}

void KT_View_Interface::externSetPresetName(const char*)
{
}

void KT_View_Interface::setStringParameter(const KT_parameter* p, const std::string& text)
{
    if (!p)
        return;
    // For a string parameter, max is the size of its block, including the terminating zero.
    const int size = static_cast<int>(p->max);
    if (size <= 0)
        return;
    std::vector<char> block(size_t(size), 0);
    // Copies at most size - 1 bytes, so the last byte stays zero: with a size of 8, "Overdrive"
    // becomes "Overdri" and a zero.
    std::memcpy(block.data(), text.data(), std::min(text.size(), size_t(size - 1)));
    view_setParameter(p->ParamID, block.data());
}

void KT_View_Interface::setStringParameterById(int id, const std::string& text)
{
    // Sent as a zero-filled block of the parameter's size, so no byte past the text reaches the engine.
    setStringParameter(getParamInfo(id, false), text);
}

void KT_View_Interface::setStringParameterByName(const char* moduleName, const char* parameterName,
    const std::string& text)
{
    setStringParameter(findParameter(moduleName, parameterName), text);
}

// Without an engine the call has no effect.
void KT_View_Interface::setInstanceFlag(bool on)
{
    // Not "0Instnc" through view_setParameter: that path reaches the engine's storage only at the audio
    // thread's next block while it processes (so before, during or after the save), tells the host of a
    // change, and would leave the instance out of a host's project save made meanwhile.
    if (KT_AudioMan* engine = getAudioMan())
        engine->setInstanceFlag(on);
}
