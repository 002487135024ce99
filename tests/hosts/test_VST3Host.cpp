// A VST 3 host's first steps with the built bundle: find the shared object
// in the bundle, dlopen it, call the module entry, scan the factory, release
// it and leave. Also checks that only the entry symbols are exported.
#include "IAudioProcessor.h"
#include "IComponent.h"
#include "IPluginFactory.h"
#include "VST3HostSession.h"

#include <gtest/gtest.h>

#include "ModuleLoading.h"

#include <dlfcn.h>
#include <elf.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace Steinberg;

namespace {

namespace fs = std::filesystem;

using ModuleEntryFn = bool (*)(void*);
using ModuleExitFn = bool (*)();
using GetFactoryFn = IPluginFactory* (*)();

// The symbols every build of the module must export, and nothing else: the VST 3 entry points, the
// CLAP entry, the Audio Unit factories and the Audio Unit render bodies (KinetoneAU::ProcessBufferLists16742,
// KinetoneMD::Render16742).
const std::set<std::string> kEntrySymbols = {"GetPluginFactory", "ModuleEntry", "ModuleExit", "clap_entry", "KinetoneAUFactory",
                                             "KinetoneMDFactory",
                                             "_ZN10KinetoneAU23ProcessBufferLists16742ERjRK15AudioBufferListRS1_j",
                                             "_ZN10KinetoneMD11Render16742ERjRK14AudioTimeStampj"};

fs::path modulePath()
{
    const fs::path bundle = KT_VST3_BUNDLE;
    // Hosts build this path from the bundle's name.
    return bundle / "Contents" / KT_MODULE_ARCH / (bundle.stem().string() + ".so");
}

// The defined global and weak symbols of an ELF64 shared object's dynamic table.
std::set<std::string> exportedSymbols(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    if (header->e_shoff + header->e_shnum * sizeof(Elf64_Shdr) > image.size())
        return names;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    for (int s = 0; s < header->e_shnum; ++s) {
        if (sections[s].sh_type != SHT_DYNSYM)
            continue;
        const Elf64_Shdr& strings = sections[sections[s].sh_link];
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[s].sh_offset);
        const size_t count = sections[s].sh_size / sizeof(Elf64_Sym);
        for (size_t i = 0; i < count; ++i) {
            const Elf64_Sym& sym = symbols[i];
            const int binding = ELF64_ST_BIND(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            names.insert(image.data() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = dlopen(modulePath().c_str(), kt_test::moduleLoadFlags());
        ASSERT_NE(handle, nullptr) << dlerror();
        entry = reinterpret_cast<ModuleEntryFn>(dlsym(handle, "ModuleEntry"));
        exit = reinterpret_cast<ModuleExitFn>(dlsym(handle, "ModuleExit"));
        getFactory = reinterpret_cast<GetFactoryFn>(dlsym(handle, "GetPluginFactory"));
        ASSERT_TRUE(entry && exit && getFactory) << "entry points missing";
        ASSERT_TRUE(entry(handle));
    }
    void TearDown() override
    {
        if (exit) {
            EXPECT_TRUE(exit());
        }
        if (handle) {
            EXPECT_EQ(dlclose(handle), 0);
        }
    }
    void* handle = nullptr;
    ModuleEntryFn entry = nullptr;
    ModuleExitFn exit = nullptr;
    GetFactoryFn getFactory = nullptr;
};

} // namespace

TEST(VST3HostBundle, SharedObjectSitsWhereHostsLookAndExportsOnlyTheEntryPoints)
{
    const fs::path path = modulePath();
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    EXPECT_EQ(path.parent_path().parent_path().parent_path().extension(), ".vst3");
    EXPECT_EQ(exportedSymbols(path), kEntrySymbols);
}

TEST_F(LoadedModule, EachGetPluginFactoryCallHandsOutOneReference)
{
    IPluginFactory* first = getFactory();
    ASSERT_NE(first, nullptr);
    IPluginFactory* second = getFactory();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);

    // A scan after the last release builds the factory anew.
    IPluginFactory* again = getFactory();
    ASSERT_NE(again, nullptr);
    PFactoryInfo info;
    EXPECT_EQ(again->getFactoryInfo(&info), kResultOk);
    EXPECT_EQ(again->release(), 0u);
}

TEST_F(LoadedModule, FactoryAnswersTheScan)
{
    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "y-zo");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, &obj), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(obj);
    EXPECT_EQ(static_cast<IPluginFactory*>(factory3), factory);

    // Every class offered must describe itself and create an audio component the host can query.
    const int32 count = factory->countClasses();
    EXPECT_GE(count, 0);
    for (int32 i = 0; i < count; ++i) {
        PClassInfo classInfo;
        ASSERT_EQ(factory->getClassInfo(i, &classInfo), kResultOk);
        PClassInfo2 classInfo2;
        ASSERT_EQ(factory3->getClassInfo2(i, &classInfo2), kResultOk);
        EXPECT_EQ(std::memcmp(classInfo.cid, classInfo2.cid, 16), 0);
        if (std::string(classInfo.category) != kVstAudioEffectClass)
            continue;
        void* component = nullptr;
        ASSERT_EQ(factory->createInstance(classInfo.cid, Vst::IComponent::iid, &component), kResultOk);
        void* processor = nullptr;
        EXPECT_EQ(static_cast<Vst::IComponent*>(component)->queryInterface(Vst::IAudioProcessor::iid, &processor),
            kResultOk);
        if (processor)
            static_cast<Vst::IAudioProcessor*>(processor)->release();
        static_cast<Vst::IComponent*>(component)->release();
    }
    PClassInfo none;
    EXPECT_NE(factory->getClassInfo(count, &none), kResultOk);
    factory3->release();
    EXPECT_EQ(factory->release(), 0u);
}

TEST_F(LoadedModule, EveryAudioClassLivesThroughAHostSession)
{
    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    for (int32 i = 0; i < factory->countClasses(); ++i) {
        PClassInfo classInfo;
        ASSERT_EQ(factory->getClassInfo(i, &classInfo), kResultOk);
        if (std::string(classInfo.category) == kVstAudioEffectClass)
            vst3_host::runHostSession(factory, classInfo);
    }
    EXPECT_EQ(factory->release(), 0u);
}
