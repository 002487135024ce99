// A VST 3 host's first steps with the built bundle: find the shared object
// in the bundle, dlopen it, call the module entry, scan the factory, release
// it and leave. Also checks that only the entry symbols are exported.
#include "IAudioProcessor.h"
#include "IComponent.h"
#include "IPluginFactory.h"
#include "IUnitInfo.h"
#include "NKS.h"
#include "VST3HostSession.h"

#include "../KinetoneFrame/runtime/LogCapture.h"

#include <gtest/gtest.h>

#include "ModuleLoading.h"
#include "StateChecks.h"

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
// CLAP entry, the AAX ACF entries, the Audio Unit factories and the Audio Unit render bodies
// (KinetoneAU::ProcessBufferLists16742, KinetoneMD::Render16742).
const std::set<std::string> kEntrySymbols = {"GetPluginFactory", "ModuleEntry", "ModuleExit", "clap_entry", "KinetoneAUFactory",
                                             "KinetoneMDFactory",
                                             "_ZN10KinetoneAU23ProcessBufferLists16742ERjRK15AudioBufferListRS1_j",
                                             "_ZN10KinetoneMD11Render16742ERjRK14AudioTimeStampj",
                                             "_ZN17KT_VST3_Processor12process16742ERN9Steinberg3Vst11ProcessDataE",
                                             "ACFCanUnloadNow", "ACFGetClassFactory", "ACFGetSDKVersion",
                                             "ACFRegisterComponent", "ACFRegisterPlugin", "ACFShutdown", "ACFStartup",
                                             // VST 2: the entry under its names and the exported render body.
                                             "VSTPluginMain", "VSTPluginMain16742", "main",
                                             "_ZN11KT_VST_base21processReplacing16742EPPfS1_i"};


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
    TempHome home; // the engines inside the module write their log and settings here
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
    EXPECT_STREQ(info.url, BRINDLESKY_WEB_ADDRESS);
    EXPECT_STREQ(info.email, BRINDLESKY_SUPPORT_EMAIL);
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

// Brindlesky through the order a host runs, from a clean build of the bundle: the scan's class record, then
// one instance with its parameters, MIDI mapping, units, processing, state and NKS metadata.
TEST_F(LoadedModule, BrindleskyAnswersAHostInItsOrder)
{
    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo factoryInfo;
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "y-zo");
    ASSERT_EQ(factory->countClasses(), 1);
    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, &obj), kResultOk);
    IPtr<IPluginFactory2> factory2 = owned(static_cast<IPluginFactory2*>(obj));
    PClassInfo2 info;
    ASSERT_EQ(factory2->getClassInfo2(0, &info), kResultOk);
    EXPECT_STREQ(info.category, kVstAudioEffectClass);
    EXPECT_STREQ(info.name, "Brindlesky");
    EXPECT_STREQ(info.subCategories, "Fx|y-zo");
    EXPECT_STREQ(info.version, BRINDLESKY_VERSION_TEXT);
    EXPECT_STREQ(info.sdkVersion, "VST 3.7.8");
    EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
    EXPECT_EQ(info.classFlags, uint32(kSimpleModeSupported));
    EXPECT_EQ(std::memcmp(info.cid + 12, "yVrn", 4), 0);

    {
    ASSERT_EQ(factory->createInstance(info.cid, Vst::IComponent::iid, &obj), kResultOk);
    IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(obj));
    IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication("Ardour"));
    ASSERT_EQ(component->initialize(static_cast<Vst::IHostApplication*>(host.get())), kResultOk);
    FUnknownPtr<Vst::IEditController> controller(component.get());
    ASSERT_TRUE(controller);
    const std::pair<Vst::BusDirection, const char*> audio[] = {{Vst::kInput, "Audio Input"}, {Vst::kOutput, "Audio Output"}};
    for (const auto& [dir, name] : audio) {
        ASSERT_EQ(component->getBusCount(Vst::kAudio, dir), 1);
        Vst::BusInfo bus{};
        ASSERT_EQ(component->getBusInfo(Vst::kAudio, dir, 0, bus), kResultOk);
        char text[128];
        str16ToStr8(text, bus.name, sizeof text);
        EXPECT_STREQ(text, name);
        EXPECT_EQ(bus.channelCount, 2);
    }
    Vst::BusInfo midi{};
    ASSERT_EQ(component->getBusInfo(Vst::kEvent, Vst::kInput, 0, midi), kResultOk);
    EXPECT_EQ(midi.channelCount, 16);

    // Parameters: the published list, 2080 controller parameters and the program change.
    const int32 count = controller->getParameterCount();
    ASSERT_GT(count, 2081);
    const int32 n = count - 2081;
    Vst::ParameterInfo param{};
    ASSERT_EQ(controller->getParameterInfo(n, param), kResultOk);
    EXPECT_EQ(param.id, 200000u);
    ASSERT_EQ(controller->getParameterInfo(n + 2080, param), kResultOk);
    EXPECT_EQ(param.id, 400001u);
    EXPECT_EQ(param.flags, Vst::ParameterInfo::kIsProgramChange);
    for (int32 i = 0; i < n; ++i) {
        ASSERT_EQ(controller->getParameterInfo(i, param), kResultOk);
        EXPECT_EQ(param.id, Vst::ParamID(i)) << "published parameters are numbered by position";
    }
    FUnknownPtr<Vst::IMidiMapping> mapping(component.get());
    ASSERT_TRUE(mapping);
    Vst::ParamID cc = 0;
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 2, 7, cc), kResultOk);
    EXPECT_EQ(cc, 200114u);
    FUnknownPtr<Vst::IUnitInfo> units(component.get());
    ASSERT_TRUE(units);
    EXPECT_GT(units->getUnitCount(), 1);

    // The state begins with the program line; short states are refused, empty ones accepted.
    IPtr<MemoryStream> saved = owned(new MemoryStream);
    ASSERT_EQ(component->getState(saved.get()), kResultOk);
    const std::string blob(saved->getData(), size_t(saved->getSize()));
    EXPECT_EQ(blob.rfind("#pgm=", 0), 0u);
    EXPECT_NE(blob.find("\n#KT="), std::string::npos);
    IPtr<vst3_host::ReadOnlySubStream> five = owned(new vst3_host::ReadOnlySubStream("#pgm=", 5));
    EXPECT_EQ(component->setState(five.get()), kInvalidArgument);
    IPtr<vst3_host::ReadOnlySubStream> none = owned(new vst3_host::ReadOnlySubStream(nullptr, 0));
    EXPECT_EQ(component->setState(none.get()), kResultOk);
    // A damaged state is refused and leaves the state as it was.
    for (const auto& [what, bytes] : kt_test::damagedStates(blob)) {
        SCOPED_TRACE(what);
        IPtr<vst3_host::ReadOnlySubStream> damaged
            = owned(new vst3_host::ReadOnlySubStream(bytes.data(), int32(bytes.size())));
        EXPECT_EQ(component->setState(damaged.get()), kResultFalse);
        IPtr<MemoryStream> after = owned(new MemoryStream);
        ASSERT_EQ(component->getState(after.get()), kResultOk);
        EXPECT_EQ(std::string(after->getData(), size_t(after->getSize())), blob);
    }
    EXPECT_EQ(kt_test::damagedStates(blob).size(), 4u);

    // NKS metadata through the component's NKS face.
    FUnknownPtr<nks::INKSMetadataPlugin> nksMetadata(component.get());
    ASSERT_TRUE(nksMetadata);
    IPtr<MemoryStream> metadata = owned(new MemoryStream);
    EXPECT_EQ(nksMetadata->writeMetadata(metadata.get()), kResultOk);
    EXPECT_GT(metadata->getSize(), 0);

    EXPECT_EQ(component->terminate(), kResultOk);
    }
    factory2 = nullptr;
    EXPECT_EQ(factory->release(), 0u);
}

namespace {

// Brindlesky's components as a host holds them, their state saved and restored through the host's streams.
class VST3State : public LoadedModule {
protected:
    void SetUp() override
    {
        LoadedModule::SetUp();
        factory = getFactory();
        ASSERT_NE(factory, nullptr);
        ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    }
    void TearDown() override
    {
        for (const IPtr<Vst::IComponent>& component : components)
            EXPECT_EQ(component->terminate(), kResultOk);
        components.clear();
        if (factory) {
            EXPECT_EQ(factory->release(), 0u);
        }
        LoadedModule::TearDown();
    }
    Vst::IComponent* make()
    {
        void* obj = nullptr;
        EXPECT_EQ(factory->createInstance(info.cid, Vst::IComponent::iid, &obj), kResultOk);
        components.push_back(owned(static_cast<Vst::IComponent*>(obj)));
        EXPECT_EQ(components.back()->initialize(static_cast<Vst::IHostApplication*>(host.get())), kResultOk);
        return components.back().get();
    }
    static std::string save(Vst::IComponent* component)
    {
        IPtr<MemoryStream> saved = owned(new MemoryStream);
        EXPECT_EQ(component->getState(saved.get()), kResultOk);
        return std::string(saved->getData(), size_t(saved->getSize()));
    }
    static bool load(Vst::IComponent* component, const std::string& bytes)
    {
        IPtr<vst3_host::ReadOnlySubStream> stream
            = owned(new vst3_host::ReadOnlySubStream(bytes.data(), int64(bytes.size())));
        return component->setState(stream.get()) == kResultOk;
    }

    IPluginFactory* factory = nullptr;
    PClassInfo info;
    IPtr<vst3_host::HostApplication> host = owned(new vst3_host::HostApplication("Ardour"));
    std::vector<IPtr<Vst::IComponent>> components;
};

} // namespace

// Two binary sections, as a damaged project or two states joined hold them: the last that decodes gives the data
// blocks, and a later one that fails neither frees nor overwrites what an earlier one gave.
TEST_F(VST3State, AStateWithTwoBinarySectionsHoldsTheDataOfTheLastThatDecodes)
{
    Vst::IComponent* component = make();
    kt_test::expectTheWinningSectionLoads(
        save(component), [&](const std::string& bytes) { return load(component, bytes); },
        [&] { return save(component); });
}

// A refused state puts back all it read, the preset's texts and program with the values; also one refused for
// want of memory.
TEST_F(VST3State, ARefusedStateLeavesThePresetsTextsAsTheyWere)
{
    const auto loadAndSave = [&] {
        Vst::IComponent* component = make();
        return std::pair<kt_test::StateLoad, kt_test::StateSave>(
            [component](const std::string& bytes) { return load(component, bytes); },
            [component] { return save(component); });
    };
    const auto [restore, saved] = loadAndSave();
    const std::string state = saved();
    kt_test::expectRefusedStatesChangeNothing(state, restore, saved);
    for (const IPtr<Vst::IComponent>& component : components)
        EXPECT_EQ(component->terminate(), kResultOk);
    components.clear(); // the child makes its own
    kt_test::expectAStateBeyondTheMemoryLeftChangesNothing(state, loadAndSave);
}

// Texts a preset file brings (the host hands its text over as a state), longer than an older meta block keeps:
// whole in the host's save, and whole again in the save of a fresh component the host restores from it.
TEST_F(VST3State, APresetsLongTextsLastThroughTheHostsSaveAndRestore)
{
    for (const auto& [what, texts] : kt_test::longMetaTexts()) {
        SCOPED_TRACE(what);
        Vst::IComponent* loader = make();
        const std::string state = kt_test::withMetaBlock(save(loader), kt_test::metaLines(texts));
        ASSERT_TRUE(load(loader, state.substr(state.find('\n') + 1)));
        const std::string saved = save(loader);
        kt_test::expectMetaTexts(saved, texts);
        Vst::IComponent* restored = make();
        ASSERT_TRUE(load(restored, saved));
        kt_test::expectMetaTexts(save(restored), texts);
    }
}
