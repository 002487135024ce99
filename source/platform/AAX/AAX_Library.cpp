/*
 * Passes a collection to the plug-in's description procedure and later finds registered procedures
 * in what it recorded. Only the start flag persists between calls here; the other answers come
 * from the arguments.
 */
#include "AAX_Description.h"
#include "AAX_Exports.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<int> sStarted { 0 };
}

namespace AAX_Library {

AAX_Result registerPlugin(AAX_ICollection* collection, AAX_DescribeProc describe)
{
    if (!collection || !describe) return AAX_ERROR_NULL_OBJECT;
    return describe(collection);
}

AAX_Result registerComponent(AAX_ICollection*, uint32_t)
{
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result getClassFactory(AAX_ICollection* collection, const char* effectID, AAX_CTypeID procID, void** proc)
{
    // Checked first because every later failure still writes null through this pointer.
    if (!proc) return AAX_ERROR_NULL_OBJECT;
    *proc = nullptr;
    // The cast gives null both for a null collection and for one of another class, so one test
    // covers both.
    auto* recorded = dynamic_cast<AAX_RecordedCollection*>(collection);
    if (!recorded || !effectID) return AAX_ERROR_NULL_OBJECT;
    for (const auto& [id, effect] : recorded->effects) {
        if (id == effectID) {
            *proc = effect->procPtr(procID);
            return *proc ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
        }
    }
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result canUnloadNow(int liveObjects)
{
    // A negative count also gives 0.
    return liveObjects > 0 ? 1 : 0;
}

AAX_Result startup()
{
    sStarted = 1;
    return AAX_SUCCESS;
}

AAX_Result shutdown()
{
    sStarted = 0;
    return AAX_SUCCESS;
}

AAX_Result getSDKVersion(uint64_t* version)
{
    if (!version) return AAX_ERROR_NULL_OBJECT;
    *version = AAX_kSDKVersion;
    return AAX_SUCCESS;
}

bool isStarted()
{
    return sStarted != 0;
}

} // namespace AAX_Library
