/*
 * Connects an editor directly to an engine in the same process and writes down what a host would
 * have been told. buildConnections has to run first, as it fills the module, automation and
 * source-name tables from the engine. After that, edits pass through view_setParameter to the
 * engine, then to the recording, then to the base class, and reads come straight from the engine.
 * With no engine the calls still work but yield empty results.
 */
#include "KT_Headless_View_Interface.h"

#include "KT_AudioMan.h"
#include "KT_ModuleInfo.h"
#include "KT_ProcessDescription.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <cstring>

KT_Headless_View_Interface::KT_Headless_View_Interface(KT_AudioMan* engine)
    : mEngine(engine)
{
}

void KT_Headless_View_Interface::buildConnections(KT_ViewMan* viewMan)
{
    const int modules = mEngine ? mEngine->getNumModules() : 0;
    allocateModuleTable(modules);
    // A module is marked in use even when the engine gives no record for it, in which case its
    // entry is not filled here.
    for (int i = 0; i < mModuleCount; ++i) {
        if (const KT_ModuleInfo* m = mEngine->getModuleInfo(i))
            mModules[i] = *m;
        mModuleFlags[size_t(i)] |= kModuleInUse;
    }
    const int n = mEngine ? mEngine->getNumParameters() : 0;
    mNumAutomatable = 0;
    // Counted before the tables are built, because the count is the upper bound for the automation
    // indices stored below.
    for (int id = 0; id < n; ++id)
        if (const KT_parameter* p = mEngine->getParamInfo(id, false); p && (p->flags & KT_parameter::kAutomatable))
            ++mNumAutomatable;
    KT_View_Interface::buildConnections(viewMan);
    allocateAutomationTable();
    for (int id = 0; id < n; ++id) {
        const KT_parameter* p = mEngine->getParamInfo(id, false);
        // Data blocks were counted above but get no entry here. The range test keeps a published
        // index outside the count from writing past the table: with three automatable parameters
        // only 0 to 2 are accepted.
        if (p && (p->flags & KT_parameter::kAutomatable) && p->kind() != KT_parameter::kKindData
            && p->publishedIndex >= 0 && p->publishedIndex < mNumAutomatable)
            mAutomationTable[p->publishedIndex] = id;
    }
    // The modulation source names come from the integer source selector with the widest range.
    const KT_parameter* selector = nullptr;
    for (int id = 0; id < n; ++id) {
        const KT_parameter* p = mEngine->getParamInfo(id, false);
        // The strict comparison keeps the first of equally wide selectors. A span of 31 replaces
        // one of 29, but a second span of 31 changes nothing.
        if (p && p->kind() == KT_parameter::kKindInteger && (p->flags & KT_parameter::kModSource) && p->max > p->min
            && (!selector || p->max - p->min > selector->max - selector->min))
            selector = p;
    }
    if (selector)
        createModulatorList(selector);
}

void KT_Headless_View_Interface::view_setParameter(int id, const void* value)
{
    // A null value or an unknown id skips engine and recording and goes only to the base call at
    // the end.
    const KT_parameter* p = mEngine && value ? mEngine->getParamInfo(id, false) : nullptr;
    if (p) {
        if (p->kind() == KT_parameter::kKindData) {
            // For data blocks the maximum is the size in bytes, so value must point to at least
            // that many.
            mEngine->setParameterValueComplex(id, value, static_cast<int>(p->max));
        } else {
            // Everything that is not a data block is read as a float, integer kinds included.
            const float v = *static_cast<const float*>(value);
            mEngine->setParameterValue(id, false, v);
            if (p->flags & KT_parameter::kAutomatable) {
                const float range = p->max - p->min;
                // Scaled to the parameter's range: 5 in -10 to 10 is recorded as 0.75. An empty
                // range gives 0 instead of dividing by zero.
                automation.push_back({ p->publishedIndex, range != 0 ? (v - p->min) / range : 0.0f });
            }
        }
    }
    KT_View_Interface::view_setParameter(id, value);
}

const void* KT_Headless_View_Interface::getParameterValue(int id)
{
    const KT_parameter* p = mEngine ? mEngine->getParamInfo(id, false) : nullptr;
    if (!p)
        return nullptr;
    if (p->kind() == KT_parameter::kKindData)
        return mEngine->getParameterValueComplex(id);
    // One member serves all plain values, so the next such read overwrites what an earlier
    // returned pointer shows. Copy the value before asking for another.
    mValue = mEngine->getParameterValue(id, false);
    return &mValue;
}

KT_ValueToString::Result KT_Headless_View_Interface::getEngineValueString(int index,
    const KT_ValueToString::Value* value, int flags)
{
    return mEngine ? mEngine->getValueString(index, value, flags) : KT_ValueToString::Result();
}

KT_ValueToString::Result KT_Headless_View_Interface::getEngineAlternativeValueString(int index,
    const KT_ValueToString::Value* value, int alternative, int flags)
{
    return mEngine ? mEngine->getAlternativeValueString(index, value, alternative, flags) : KT_ValueToString::Result();
}

void KT_Headless_View_Interface::setParameterGesture(int id, bool begin)
{
    const KT_parameter* p = mEngine ? mEngine->getParamInfo(id, false) : nullptr;
    // Gestures on other parameters are dropped. The record holds the parameter id, whereas
    // automation holds the published index.
    if (p && (p->flags & KT_parameter::kAutomatable))
        gestures.push_back({ id, begin });
}

void KT_Headless_View_Interface::getProcessDescription(KT_ProcessDescription& out)
{
    // Without an engine out keeps what the caller put in it.
    if (mEngine)
        out = *mEngine->getPluginConfig();
}

void KT_Headless_View_Interface::resizeHostView(float width, float height)
{
    resizes.emplace_back(width, height);
}

void KT_Headless_View_Interface::nativePresetChanged(int preset)
{
    // Recorded even when no view manager is attached; the reconnect is requested before the name
    // change is handled.
    presetChanges.push_back(preset);
    if (mViewMan) {
        mViewMan->requestReconnect();
        mViewMan->handlePresetNameChanged();
    }
}

bool KT_Headless_View_Interface::setStateInfo(const void* data, int size, const char*)
{
    // Missing or empty data gives false without asking the engine. The module name is not used.
    return mEngine && data && size > 0 && mEngine->setStateInfo(data, size, false);
}

std::vector<uint8_t> KT_Headless_View_Interface::getNativePatch(const char*)
{
    // Returns the "Presets" state whatever name is passed.
    return getStateInfo("Presets");
}
