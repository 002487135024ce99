#pragma once
// The built VST 3 module loaded as hosts load it: dlopen, the module entry and
// the plug-in factory; unloading lets go of them in the opposite order.
#include "IPluginFactory.h"
#include "ModuleLoading.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace vst3_host {

inline std::string modulePath()
{
    const std::filesystem::path bundle = KT_VST3_BUNDLE;
    return (bundle / "Contents" / KT_MODULE_ARCH / (bundle.stem().string() + ".so")).string();
}

struct LoadedModule {
    using ModuleEntryFn = bool (*)(void*);
    using ModuleExitFn = bool (*)();
    using GetFactoryFn = Steinberg::IPluginFactory* (*)();

    /** Loads the module (the built one, or the file at path) and takes its factory (fails the test when any step
        fails). */
    void load(const std::string& path = modulePath())
    {
        handle = dlopen(path.c_str(), kt_test::moduleLoadFlags());
        ASSERT_NE(handle, nullptr) << dlerror();
        auto entry = reinterpret_cast<ModuleEntryFn>(dlsym(handle, "ModuleEntry"));
        exit = reinterpret_cast<ModuleExitFn>(dlsym(handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<GetFactoryFn>(dlsym(handle, "GetPluginFactory"));
        ASSERT_TRUE(entry && exit && getFactory);
        ASSERT_TRUE(entry(handle));
        factory = getFactory();
        ASSERT_NE(factory, nullptr);
    }
    /** Everything a host lets go of before it unloads the module; true when dlclose succeeded. */
    bool unload()
    {
        if (!handle)
            return true;
        if (factory)
            factory->release();
        factory = nullptr;
        if (exit)
            exit();
        const bool closed = dlclose(handle) == 0;
        handle = nullptr;
        return closed;
    }

    void* handle = nullptr;
    ModuleExitFn exit = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
};

} // namespace vst3_host
