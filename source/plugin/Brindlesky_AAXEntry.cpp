// The AAX entry points of the plug-in module: each hands over to the host
// library's side, with the wrapper's description procedure for registration
// and the wrapper's count of live objects for unloading.
#include "AAX_Exports.h"
#include "KT_AAX_Describe.h"

#define KT_EXPORT __attribute__((visibility("default")))

extern "C" {

KT_EXPORT AAX_Result ACFRegisterPlugin(AAX_ICollection* collection)
{
    return AAX_Library::registerPlugin(collection, &GetEffectDescriptions);
}

KT_EXPORT AAX_Result ACFRegisterComponent(AAX_ICollection* collection, uint32_t index)
{
    return AAX_Library::registerComponent(collection, index);
}

KT_EXPORT AAX_Result ACFGetClassFactory(AAX_ICollection* collection, const char* effectID, AAX_CTypeID procID,
                                        void** proc)
{
    return AAX_Library::getClassFactory(collection, effectID, procID, proc);
}

KT_EXPORT AAX_Result ACFCanUnloadNow()
{
    return AAX_Library::canUnloadNow(KT_AAX::liveObjects());
}

KT_EXPORT AAX_Result ACFStartup()
{
    return AAX_Library::startup();
}

KT_EXPORT AAX_Result ACFShutdown()
{
    return AAX_Library::shutdown();
}

KT_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version)
{
    return AAX_Library::getSDKVersion(version);
}

} // extern "C"
