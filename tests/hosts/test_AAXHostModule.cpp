// An AAX host loading the built module: the entry points by name, the
// registration into the host's collection, one instance created through the
// class factory and released, and the unload check.
#include "AAXHostObjects.h"

#include "AAX_CEffectParameters.h"
#include "AAX_Description.h"
#include "AAX_Exports.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A bundle path ending in Name.vst3 gives Name.vst3/Contents/<arch>/Name.so, since stem() drops
// only the last extension.
fs::path modulePath()
{
    const fs::path bundle = KT_VST3_BUNDLE;
    return bundle / "Contents" / KT_MODULE_ARCH / (bundle.stem().string() + ".so");
}

// A missing name comes back as null, so test the result before calling it. Nothing checks F
// against the real signature; a wrong F compiles and fails only at the call.
template <class F>
F entry(void* module, const char* name)
{
    return reinterpret_cast<F>(dlsym(module, name));
}

} // namespace

TEST(AAXHostModule, RegistersCreatesAndUnloads)
{
    TempHome home;
    // RTLD_NOW resolves the module's functions at load, so an unresolved one fails here with
    // dlerror's text and not halfway through the test.
    void* module = dlopen(modulePath().c_str(), RTLD_LOCAL | RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto startup = entry<AAX_Result (*)()>(module, "ACFStartup");
    auto shutdown = entry<AAX_Result (*)()>(module, "ACFShutdown");
    auto registerPlugin = entry<AAX_Result (*)(AAX_ICollection*)>(module, "ACFRegisterPlugin");
    auto registerComponent = entry<AAX_Result (*)(AAX_ICollection*, uint32_t)>(module, "ACFRegisterComponent");
    auto factory = entry<AAX_Result (*)(AAX_ICollection*, const char*, AAX_CTypeID, void**)>(module, "ACFGetClassFactory");
    auto canUnload = entry<AAX_Result (*)()>(module, "ACFCanUnloadNow");
    auto version = entry<AAX_Result (*)(uint64_t*)>(module, "ACFGetSDKVersion");
    ASSERT_TRUE(startup && shutdown && registerPlugin && registerComponent && factory && canUnload && version);

    EXPECT_EQ(startup(), AAX_SUCCESS);
    uint64_t sdk = 0;
    EXPECT_EQ(version(&sdk), AAX_SUCCESS);
    EXPECT_EQ(sdk, AAX_kSDKVersion);
    {
        // The block ends the collection's life before shutdown and dlclose, while the module's
        // code is still mapped.
        AAX_RecordedCollection collection;
        ASSERT_EQ(registerPlugin(&collection), AAX_SUCCESS);
        ASSERT_EQ(collection.effects.size(), 1u);
        EXPECT_EQ(collection.effects[0].first, "com.y-zo.Brindlesky.aax.effect.id");
        EXPECT_EQ(registerComponent(&collection, 0), AAX_ERROR_UNIMPLEMENTED);

        // The class factory hands back a creation function as void*, not an object; the instance
        // exists only once that pointer is cast back and called.
        void* create = nullptr;
        ASSERT_EQ(factory(&collection, "com.y-zo.Brindlesky.aax.effect.id", AAX_eProcPtrID_Create_EffectParameters,
                          &create),
                  AAX_SUCCESS);
        auto* instance = static_cast<AAX_CEffectParameters*>(reinterpret_cast<AAX_CCreateProc>(create)());
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(canUnload(), 1) << "an instance lives";
        // The instance is deleted by hand before the block ends, so the controller it was
        // initialised with outlives it.
        HostController controller;
        EXPECT_EQ(instance->Initialize(&controller), AAX_SUCCESS);
        int32_t count = 0;
        instance->GetNumberOfParameters(&count);
        EXPECT_GT(count, 1);
        EXPECT_EQ(instance->Uninitialize(), AAX_SUCCESS);
        delete instance;
        // The answer falls from 1 to 0 only because the delete comes first; swapping the two lines
        // would fail the check.
        EXPECT_EQ(canUnload(), 0);
    }
    EXPECT_EQ(shutdown(), AAX_SUCCESS);
    dlclose(module);
}
