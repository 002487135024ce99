// The VST 3 entry points of the plug-in module: module entry and exit, and
// the factory hosts ask for the module's classes.
#include "CPluginFactory.h"
#include "KT_VST3_Processor_yVrn.h"
#include "ModuleEntry.h"

using namespace Steinberg;

namespace {

// The module handle is kept by moduleEnter for later use (resource lookup).
bool onModuleEntry(void*) { return true; }

bool onModuleExit() { return true; }

} // namespace

extern "C" {

VST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle) { return moduleEnter(sharedLibraryHandle, onModuleEntry); }

VST3_EXPORT bool ModuleExit() { return moduleLeave(onModuleExit); }

VST3_EXPORT IPluginFactory* GetPluginFactory()
{
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    try {
        gPluginFactory = new CPluginFactory(
            PFactoryInfo("y-zo", BRINDLESKY_WEB_ADDRESS, BRINDLESKY_SUPPORT_EMAIL, PFactoryInfo::kUnicode));
    } catch (...) {
        return nullptr;
    }
    // The creation reference goes to the caller.
    Brindlesky_registerVST3Classes(*gPluginFactory);
    return gPluginFactory;
}

} // extern "C"
