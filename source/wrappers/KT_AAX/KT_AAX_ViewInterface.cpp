/*
 * Links the plug-in's editor to its effect through the AAX custom-data calls. buildConnections
 * copies the module and parameter tables, connects the base class, registers this view with the
 * effect and fetches the engine's address when both share a process. After that, automatable
 * parameters travel as normalised host values, while other parameters, value texts and the state
 * travel as custom data. Reads go through readData and propertySize, which leave the host's answer
 * in mLastResult for the log.
 */
#include "KT_AAX_ViewInterface.h"
#include "KT_Console.h"

#include "AAX_CEffectGUI.h"
#include "AAX_CEffectParameters.h"
#include "KT_AAX_EffectGUI_Cocoa.h"
#include "KT_AAX_Parameters.h"
#include "KT_FxpProgram.h"
#include "KT_Log.h"
#include "KT_ModuleInfo.h"
#include "KT_PresetListBase.h"
#include "KT_PrivateViewProtocol.h"
#include "KT_ProcessDescription.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace ids = KT_ViewProtocol::AAX;
using KT_ViewProtocol::kModuleRecordSize;
using KT_ViewProtocol::kParameterRecordSize;

// Used twice in hostParameterRequest: as the request number it accepts and as the modifier mask it
// starts from.
constexpr uint32_t kControlOptionCommand = 14;

bool isAutomatable(const KT_parameter& p)
{
    return p.flags & KT_parameter::kAutomatable;
}

// For a data parameter max is the block's capacity in bytes; values below 1 give 0.
int32_t dataSize(const KT_parameter& p)
{
    return int32_t(p.max) > 0 ? int32_t(p.max) : 0;
}

} // namespace

KT_AAX_ViewInterface::KT_AAX_ViewInterface(AAX_CEffectParameters* effect, KT_AAX_EffectGUI_Cocoa* container)
    : mEffect(effect)
    , mContainer(container)
{
    mPatchExtension = "tfx";
}

KT_AAX_ViewInterface::~KT_AAX_ViewInterface()
{
    // The effect holds a pointer to this object, so it must be withdrawn before the object goes,
    // or the effect would be left with a dangling link.
    KT_AAX_ViewInterface::removeNativeConnections();
}

AAX_IViewContainer* KT_AAX_ViewInterface::hostContainer() const
{
    return mContainer ? mContainer->GetViewContainer() : nullptr;
}

bool KT_AAX_ViewInterface::readData(uint32_t id, void* data, uint32_t size) const
{
    uint32_t written = 0;
    mLastResult = mEffect ? mEffect->GetCustomData(id, size, data, &written) : AAX_ERROR_NULL_OBJECT;
    return mLastResult == AAX_SUCCESS;
}

// Asks the effect how large a property is. The same word carries the id in and the size out.
// Failure is -1, so 0 remains a valid answer for an empty property.
int64_t KT_AAX_ViewInterface::propertySize(uint32_t id) const
{
    uint32_t word = id;
    uint32_t written = 0;
    mLastResult = mEffect ? mEffect->GetCustomData(ids::k_PropertySize, sizeof word, &word, &written)
                          : AAX_ERROR_NULL_OBJECT;
    return mLastResult == AAX_SUCCESS ? int64_t(word) : -1;
}

void KT_AAX_ViewInterface::registerWithEffect(bool on)
{
    if (!mEffect)
        return;
    // The effect keeps the link, not this object's own address: the two differ in a class with two bases.
    KT_AAX_ViewLink* link = on ? static_cast<KT_AAX_ViewLink*>(this) : nullptr;
    // The link itself is passed as the data pointer, not the address of a variable holding it. The
    // effect stores it unread, and null withdraws it.
    mEffect->SetCustomData(ids::k_ViewInterface, KT_ViewProtocol::kAddressSize, link);
    mRegistered = on;
}

void KT_AAX_ViewInterface::resizeHostView(float width, float height)
{
    if (AAX_IViewContainer* container = hostContainer()) {
        AAX_Point size;
        size.vert = height;
        size.horz = width;
        container->SetViewSize(size);
    }
}

// The order matters: tables first, then the base class, then the link to the effect, and the
// engine's address last. If either table's size cannot be had, it returns early, with the base
// class not connected and the effect not given the link.
void KT_AAX_ViewInterface::buildConnections(KT_ViewMan* viewMan)
{
    const int64_t moduleBytes = propertySize(ids::k_ModuleList);
    if (moduleBytes < 0) {
        debugPrint("well... AudioUnitGetProperty( editAU, 100002, 0, 0, NULL, &numModules ) says %d", int(mLastResult));
        return;
    }
    // The effect answers in bytes, so the count is the size divided by the record size.
    const int modules = int(moduleBytes / kModuleRecordSize);
    allocateModuleTable(modules);
    if (modules > 0) {
        if (!readData(ids::k_ModuleList, mModules, uint32_t(modules) * kModuleRecordSize))
            debugPrint("well... AudioUnitGetProperty( editAU, 100002, 0, 0, &ModuleInfo, &size ) says %d",
                int(mLastResult));
        for (uint32_t& flags : mModuleFlags)
            flags |= kModuleInUse;
    }

    const int64_t parameterBytes = propertySize(ids::k_ParamInfoList);
    if (parameterBytes < 0) {
        debugPrint("well... AudioUnitGetProperty( editAU, 100001, 0, 0, NULL, &numParams ) says %d", int(mLastResult));
        return;
    }
    const int n = int(parameterBytes / kParameterRecordSize);
    if (KT_parameterFields* records = allocateParameterCopy(n))
        if (!readData(ids::k_ParamInfoList, records, uint32_t(n) * kParameterRecordSize))
            KT_STD::consolePrintf("well... AudioUnitGetProperty( editAU, 100001, 0, 0, &myAudioMan, &size ) says %d\n",
                int(mLastResult));

    KT_View_Interface::buildConnections(viewMan);

    // Yields the parameter from which the modulator list is built, or null when there is none.
    const KT_parameter* candidate = indexParameterCopy();
    if (mNumAutomatable > 0)
        debugPrint("numAutomatable %d - numParams %d", mNumAutomatable, mNumParameters);
    if (candidate)
        createModulatorList(candidate);

    // From here on the effect can call this view, so the tables have to be in place already.
    registerWithEffect(true);

    int64_t effectProcess = 0;
    mEngine = nullptr;
    // An address from another process would be meaningless here, so the process ids are compared
    // before the pointer is fetched. If they differ, mEngine stays null.
    if (readData(ids::k_ProcessID, &effectProcess, KT_ViewProtocol::kProcessIDSize)
        && effectProcess == int64_t(KT_STD::getProcessID())) {
        KT_AudioMan* address = nullptr;
        if (readData(ids::k_AudioMan, &address, KT_ViewProtocol::kAddressSize))
            mEngine = address;
    }
    if (!mEngine)
        debugPrint(KT_LogLevel::error, "Failed to fetch KT_AudioMan");
}

void KT_AAX_ViewInterface::removeNativeConnections()
{
    // The link is withdrawn before the parameter copy is released, so the effect no longer holds
    // it when the table goes. mRegistered makes a second call skip this step.
    if (mRegistered)
        registerWithEffect(false);
    releaseParameterCopy();
}

// Sends an edit to the effect by kind: data blocks whole, automatable values through the host so
// it can record them, the rest as raw floats. The base class is told in every case, even for an
// unknown id or a null value.
void KT_AAX_ViewInterface::view_setParameter(int id, const void* value)
{
    const KT_parameter* p = value ? getParamInfo(id, false) : nullptr;
    if (p && mEffect) {
        if (p->kind() == KT_parameter::kKindData) {
            mEffect->SetCustomData(uint32_t(id), uint32_t(dataSize(*p)), value);
        } else {
            float number = 0;
            std::memcpy(&number, value, sizeof number);
            if (isAutomatable(*p)) {
                double normalised = 0;
                // Maps the range to 0..1: with min -12 and max 12, a value of 6 becomes 18 / 24 =
                // 0.75. An empty range would divide by zero, so it stays at 0.
                if (p->max != p->min)
                    normalised = std::clamp((double(number) - p->min) / (double(p->max) - p->min), 0.0, 1.0);
                mEffect->SetParameterNormalizedValue(KT_AAX_Parameters::formatParameterID(p), normalised);
            } else {
                mEffect->SetCustomData(uint32_t(id), sizeof number, &number);
            }
        }
    }
    KT_View_Interface::view_setParameter(id, value);
}

bool KT_AAX_ViewInterface::hostParameterRequest(int index, int request)
{
    // Any other request is left to the caller. This one counts as handled even when there is no
    // parameter or container to act on.
    if (uint32_t(request) != kControlOptionCommand)
        return false;
    const KT_parameter* p = getParamInfo(index, false);
    AAX_IViewContainer* container = hostContainer();
    if (p && container) {
        uint32_t modifiers = kControlOptionCommand;
        container->GetModifiers(&modifiers);
        container->HandleParameterMouseDown(KT_AAX_Parameters::formatParameterID(p), modifiers);
    }
    return true;
}

// The returned pointer refers to storage owned by this view, and later calls reuse it, so callers
// should use or copy the value at once. Null means an unknown parameter or no effect.
const void* KT_AAX_ViewInterface::getParameterValue(int id)
{
    const KT_parameter* p = getParamInfo(id, false);
    if (!p || !mEffect)
        return nullptr;
    if (p->kind() == KT_parameter::kKindData) {
        const uint32_t size = uint32_t(dataSize(*p));
        unsigned char* buffer = valueBuffer(size);
        // After a failed read the buffer may hold an older value, so it is cleared.
        if (!readData(uint32_t(id), buffer, size))
            std::memset(buffer, 0, size);
        return buffer;
    }
    mValueCell = 0;
    if (isAutomatable(*p)) {
        double normalised = 0;
        mEffect->GetParameterNormalizedValue(KT_AAX_Parameters::formatParameterID(p), &normalised);
        // Reverses the mapping in view_setParameter: 0.75 between -12 and 12 gives -12 + 24 * 0.75
        // = 6.
        mValueCell = p->min == p->max ? p->min : float(p->min + (double(p->max) - p->min) * normalised);
    } else if (!readData(uint32_t(id), &mValueCell, sizeof mValueCell)) {
        mValueCell = 0;
    }
    return &mValueCell;
}

// Shared by both value-string calls. The record goes out with index, value and format, and the
// effect writes its result into the same record. A bad index, a null value or a failed read gives
// empty text.
KT_ValueToString::Result KT_AAX_ViewInterface::valueText(uint32_t record, int index,
    const KT_ValueToString::Value* value, int alternative, int flags)
{
    if (!getParamInfo(index, false) || !value)
        return KT_ValueToString::Result("", "");
    KT_ViewProtocol::AAXValueTextRecord text {};
    text.result = KT_ValueToString::Result("", "");
    text.formatFlags = flags;
    text.index = index;
    text.value = *value;
    text.alternativeUnit = alternative;
    if (!readData(record, &text, sizeof text))
        return KT_ValueToString::Result("", "");
    return text.result;
}

KT_ValueToString::Result KT_AAX_ViewInterface::getEngineValueString(int index,
    const KT_ValueToString::Value* value, int flags)
{
    return valueText(ids::k_ValueString, index, value, 0, flags);
}

KT_ValueToString::Result KT_AAX_ViewInterface::getEngineAlternativeValueString(int index,
    const KT_ValueToString::Value* value, int alternative, int flags)
{
    return valueText(ids::k_AlternativeValueString, index, value, alternative, flags);
}

void KT_AAX_ViewInterface::setParameterGesture(int id, bool begin)
{
    const KT_parameter* p = getParamInfo(id, false);
    // Gestures go only to parameters whose edits view_setParameter sends through the host as
    // normalised values.
    if (!p || !mEffect || !isAutomatable(*p) || p->kind() == KT_parameter::kKindData)
        return;
    const char* hostId = KT_AAX_Parameters::formatParameterID(p);
    // A touch tells the host that an edit has begun, and it lasts until the matching release.
    if (begin)
        mEffect->TouchParameter(hostId);
    else
        mEffect->ReleaseParameter(hostId);
}

void KT_AAX_ViewInterface::getProcessDescription(KT_ProcessDescription& out)
{
    if (!readData(ids::k_ProcessDescription, &out, KT_ViewProtocol::kProcessDescriptionSize))
        KT_STD::consolePrintf("unable to retrieve plugin info...\n");
}

void KT_AAX_ViewInterface::presentPresetChanged()
{
    const KT_parameter* file = findParameter("PCore", "PFile");
    KT_PresetListBase* list = file ? getModulePresetList("Presets") : nullptr;
    if (!list)
        return;
    const char* block = static_cast<const char*>(getParameterValue(file->ParamID));
    // The block need not end in a zero byte, so the search stops at its capacity, or at 255
    // characters if that is less.
    const size_t capacity = std::min<size_t>(255, size_t(dataSize(*file)));
    const std::string text = block ? std::string(block, strnlen(block, capacity)) : std::string();
    debugPrint("KT_AAX_ViewInterface::presentPresetChanged() 1 %s", text.c_str());
    KT_PresetFileName::Split split;
    // A text that cannot be split into name and extension leaves the list as it was.
    if (KT_PresetFileName::splitVST2(text, split))
        list->presentPresetChanged(split.name.c_str(), split.extension.c_str());
}

// The module selection must enclose both the size query and the read, because the query is what
// makes the effect build and keep the state. A failed size query gives an empty vector, a failed
// read one filled with zeros.
std::vector<uint8_t> KT_AAX_ViewInterface::getStateInfo(const char* moduleName)
{
    const bool perModule = selectStateModule(moduleName, true);
    const int64_t size = propertySize(ids::k_State); // prepares the state
    debugPrint("State size %d", int(size));
    std::vector<uint8_t> state(size_t(std::max<int64_t>(size, 0)), 0);
    if (!state.empty() && !readData(ids::k_State, state.data(), uint32_t(state.size())))
        std::fill(state.begin(), state.end(), 0);
    if (perModule)
        resetStateModule();
    return state;
}

// Loads a state and then brings the controls up to date. The refresh runs whether or not the load
// worked, so the view shows what the effect really holds; the result tells only about the load.
bool KT_AAX_ViewInterface::setStateInfo(const void* data, int size, const char* moduleName)
{
    bool loaded = false;
    if (mEffect && data && size > 0) {
        const bool perModule = selectStateModule(moduleName, false);
        loaded = mEffect->SetCustomData(ids::k_State, uint32_t(size), data) == AAX_SUCCESS;
        if (perModule)
            resetStateModule();
    }
    constexpr uint32_t kNotShown = KT_parameter::kInternal | KT_parameter::kNoKeyboardOrLearnMenu;
    for (int i = 0; i < mNumParameters; ++i) {
        const KT_parameter* p = getParamInfo(i, false);
        // Meters and parameters flagged as internal or kept out of the menu are not refreshed.
        if (!p || p->kind() == KT_parameter::kKindMeter || (p->flags & kNotShown))
            continue;
        // The value is passed on at once, since the next round of the loop reuses the storage
        // behind the pointer.
        if (const void* value = getParameterValue(i))
            extern_setParameter(i, value, false);
    }
    return loaded;
}

void KT_AAX_ViewInterface::extern_setParameter(int index, float value, bool published)
{
    // Passes the address of the local copy, which is valid only during this call.
    extern_setParameter(index, static_cast<const void*>(&value), published);
}
