// The VST 3 entry points of the plug-in module: module entry and exit, and
// the factory hosts ask for the module's classes.
#include "CPluginFactory.h"
#include "KT_Log.h"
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
    IPluginFactory* const none = nullptr;
    return KT_STD::answerCatchingExceptions("GetPluginFactory", none, []() -> IPluginFactory* {
        if (gPluginFactory) {
            gPluginFactory->addRef();
            return gPluginFactory;
        }
        // Published only once its classes are in: a registration that throws leaves no factory behind.
        IPtr<CPluginFactory> factory = owned(new CPluginFactory(
            PFactoryInfo("y-zo", BRINDLESKY_WEB_ADDRESS, BRINDLESKY_SUPPORT_EMAIL, PFactoryInfo::kUnicode)));
        Brindlesky_registerVST3Classes(*factory);
        // The creation reference goes to the caller.
        gPluginFactory = factory.take();
        return gPluginFactory;
    });
}

} // extern "C"
